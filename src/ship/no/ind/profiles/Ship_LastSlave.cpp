// The last slave of a profile: the attributes of the profile's body.
#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/body_topology.h"
#include "vemo/sc.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_display.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/profile.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/swept.h"

namespace Vemo {
namespace Ship {


namespace {

// What an end face says of its end: its parameter and size texts.
struct EndTexts {
    std::string parameter, size;
};

// Returns the value by copy, so that the label and identifier texts below can be joined in one
// expression.
std::string LastSlaveCustomerDefault(const char* key) {
    std::string value;
    ReadCustomerDefault(key, &value);
    return value;
}

double LastSlaveValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

// The end's texts: the end cut's library sketch, or a square end; a taper
// adds its angle and offset.
EndTexts TextsOfEnd(bool endCut, tag_t sketch, bool taper, const EXP_expression* angle,
                    const EXP_expression* offset) {
    // Both texts start empty and stay so for an end cut without a sketch. A square end reads both
    // from the customer defaults instead.
    EndTexts t;
    if (endCut) {
        // The parameter text comes from the sketch's feature record and the size text from an
        // attribute on the sketch itself, so either can be filled without the other.
        if (FEATURE_RECORD* s = sketch ? FREC_ask_frec_of_object(sketch) : nullptr)
            t.parameter = SHIP_LIBRARY_get_sketch_attrib_string(s).str();
        UString name;
        if (sketch && SHIP_UTILS_GetAttributeValue(sketch, "SKETCH_NAME", &name)) t.size = name.str();
    } else {
        t.parameter = LastSlaveCustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_value");
        t.size = LastSlaveCustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_size");
    }
    // The taper is appended to whatever the parameter text holds by now, so this has to come after
    // the cut and square cases. The format pads to five characters: an angle of 30 gives "30.00"
    // and an offset of 5 gives " 5.00".
    if (taper)
        t.parameter += ", " + LastSlaveCustomerDefault("PMAN_Steel_Features_end_cut_taper_angle_attr_label") + " = " +
                       FormatC("%5.2f", LastSlaveValueOf(angle)) + ", " +
                       LastSlaveCustomerDefault("PMAN_Steel_Features_end_cut_taper_offset_attr_label") + " = " +
                       FormatC("%5.2f", LastSlaveValueOf(offset));
    return t;
}

// The type text is the same for both ends; only the size and the parameter tell one end from the
// other.
void StampFace(tag_t face, const EndTexts& t) {
    SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE",
                                        LastSlaveCustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut").c_str());
    SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", t.size.c_str());
    SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER", t.parameter.c_str());
}

void StampTopFaces(tag_t feature, const EndTexts& t) {
    // An empty slot or a tag without a record stamps nothing, so callers can pass optional
    // features unchecked.
    FEATURE_RECORD* r = feature ? FREC_ask_frec_of_object(feature) : nullptr;
    if (!r) return;
    for (tag_t face : FREC_ask_top_faces(r)) StampFace(face, t);
}

void StampFaces(const std::vector<tag_t>& faces, const EndTexts& t) {
    for (tag_t face : faces) StampFace(face, t);
}

// A side face takes the role of the section curve it was made from, on the
// face and on its kernel face.
void MarkRole(tag_t face, tag_t kernelFace, const char* role) {
    // The two tags are handled separately: a null face can still have its kernel face marked, and
    // the other way round. An empty role overwrites the one held.
    if (face) SHIP_UTILS_Set_Attr_Value_No_Update(face, "MK_TYPE", role);
    logical live = false;
    // The kernel attribute is read and written only when the query succeeds and reports a live
    // entity, since a tag kept by the feature may no longer name one.
    if (kernelFace && QG_ENTITY_is(kernelFace, &live) == 0 && live) {
        // The text read back belongs to this function. It is compared before it is freed, and an
        // equal role is not written again.
        char* held = SHIP_UTILS_get_qg_attr_value(kernelFace, "RAREVIRE/MK_TYPE", 0);
        const bool same = held && std::string(held) == role;
        SM_free(held);
        if (!same) SHIP_UTILS_set_qg_type_attr(kernelFace, "RAREVIRE/MK_TYPE", 0, role);
    }
}

// Layer 257 cannot be made visible: a profile's frames are kept out of sight.
constexpr int kFrameLayer = 257;

}  // namespace

Profile* LastSlave::AskProfile() const {
    // Element 7 exists only when the list has at least eight entries, so the count is tested
    // before the slot is read.
    if (GetFeatureTagsCount() <= 7 || !GetFeatureTags(7)) return nullptr;
    FEATURE_RECORD* r = FREC_ask_frec_of_object(GetFeatureTags(7));
    FEATURE_PARMS* p = r ? r->GetParms() : nullptr;
    // The static_cast holds only because the class check comes first; parameters of any other
    // class give null.
    return p && OM::IsSubClass(p->GetClassId(), ProfileClassId) ? static_cast<Profile*>(p) : nullptr;
}

// Fills the map from curve to role by asking the library about the same section, with the same
// sizes and at the same frame the body was built with. A plate is described by its height and
// width, a library profile by a name joined as type_size. The callers choose the key to suit their
// body: curve tags for extrudes, places for sweeps.
void LastSlave::SectionRoles(tag_t section, bool keyByTag, SHIP_LIBRARY_curve_role_map_t& map) const {
    if (GetSectionType() == 0) {
        // For type 1 the section kind is the belt alignment plus one, so alignment 2 becomes kind
        // 3; other types pass their own number as the kind.
        SHIP_LIBRARY_get_plate_section_curve_to_attr_map(
            section, LastSlaveValueOf(GetPlateHeight()), LastSlaveValueOf(GetPlateWidth()), GetCoordSystem(),
            GetType() == 1 ? GetBeltAlignment() + 1 : GetType(), map, keyByTag);
        return;
    }
    const std::string name = FormatC("%s_%s", GetProfileType(), GetProfileSize());
    Profile* p = AskProfile();
    if (p && p->GetOrientType() == 1 && p->GetCsysElementsCount() == 1) {
        // One user frame: the section stands at the frame turned onto the guide.
        Math::Point3 o;
        Math::Vector3 x, y;
        // Asks for the start of the curve-length trace (where is 0) and for the section's frame,
        // not an end cut's, so the angle of rotation is included.
        p->ReOrientCsys(GetCoordSystem(), 0, false, &o, &x, &y);
        const double origin[3] = {o.x, o.y, o.z}, xd[3] = {x.x, x.y, x.z}, yd[3] = {y.x, y.y, y.z};
        // This frame is needed only for the library call. It is deleted on the normal path and,
        // before the exception goes on, on the failing one, so none is left in the part.
        const tag_t frame = CSYS_create(origin, xd, yd);
        try {
            SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, "ProfileLib", name.c_str(), frame, map,
                                                               keyByTag);
        } catch (...) {
            OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(frame));
            throw;
        }
        OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(frame));
        return;
    }
    // All other cases use the slave's own coordinate system as it stands.
    SHIP_LIBRARY_get_profile_section_curve_to_attr_map(section, GetType() == 1 ? "BeltLib" : "ProfileLib",
                                                       name.c_str(), GetCoordSystem(), map, keyByTag);
}

void LastSlave::MoveFramesToHiddenLayer() const {
    Profile* p = AskProfile();
    if (!p) return;
    // The two end-cut frames are moved for each orientation; the section frame joins them only for
    // orientation 0. With other orientations it is left on its layer.
    std::vector<tag_t> frames = {p->GetStartECCoordSystem(), p->GetEndECCoordSystem()};
    if (p->GetOrientType() == 0) frames.push_back(p->GetCoordSystem());
    std::vector<tag_t> entities;
    for (tag_t frame : frames) {
        // Unset frames and tags that no longer lead to an object are skipped, so the layer call
        // gets live entities.
        if (!frame || !OM::TAG_ask_pointer_of_tag(frame)) continue;
        entities.push_back(frame);
        // A frame that is a feature also shows display entities of its own, and these must move
        // with it or they would stay visible.
        if (FEATURE_RECORD* r = FREC_ask_frec_of_object(frame))
            for (tag_t e : MOD_UI_ask_disp_entity_of_frec(r)) entities.push_back(e);
    }
    if (entities.empty()) return;
    // A nonzero code from the move is raised as an error, which ends the stamping that called it.
    if (int code = ES_layer_move_entity(static_cast<int>(entities.size()), entities.data(), kFrameLayer))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

char* LastSlave::ask_name_prefix() const {
    char* name = nullptr;
    // Goes through the virtual AskName, so an override there changes the prefix as well.
    AskName(&name);
    return name;
}

void LastSlave::AskName(char** name) const {
    if (name) *name = SM_string_copy("LastSlave");
}

// Gives the first section of the profile, or NULL_TAG when there is no profile or it has no
// section builder. The builder test must come first because front() needs a list that is not
// empty.
tag_t LastSlave::GetSectionFromCMProfile(CM_profile* profile) {
    if (!profile || !CMP_has_section_builder(profile)) return NULL_TAG;
    return CMP_ask_section_builder(profile).front();
}

// The feature list is read by position: 0 is the body, 1 to 3 are the start's cut, divide and
// taper, 4 to 6 the same for the end, and 7 is the profile. The solid is named and stamped first,
// then the faces made by the end features, then the body's own side faces and caps, and last the
// frames are moved. Changing the order in which the list is filled would put texts on the wrong
// end.
void LastSlave::SetSlaveAttrs() {
    // Without a frame or a body feature the call does nothing at all, and the frames stay on their
    // layers too.
    if (!GetCoordSystem() || GetFeatureTagsCount() == 0 || !GetFeatureTags(0)) return;
    // The body feature and the features of both ends must be listed.
    if (GetFeatureTagsCount() < 7) OM::ThrowIndexOutOfRange(6, 0, GetFeatureTagsCount() - 1);
    FEATURE_RECORD* body = FREC_ask_frec_of_object(GetFeatureTags(0));
    const tag_t solid = body ? FREC_ask_body(body) : NULL_TAG;
    // A body feature that has no solid ends the work here, before anything is written.
    if (!solid) return;
    OBJ_set_name(solid, GetNameAttrib());
    // A plate has its width as size, written with six decimals: 200 becomes "200.000000". A
    // library profile has its size and type texts instead.
    if (GetSectionType() == 0) {
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_TYPE", SheetTypeIdentifier().c_str());
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_SIZE",
                                     FormatC("%f", SHIP_UTILS_EvaluateExpressionRHS(GetPlateWidth())).c_str());
    } else {
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_TYPE", ProfileTypeIdentifier().c_str());
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_SIZE", GetProfileSize());
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_PARAMETER", GetProfileType());
        // The kernel body holds both texts under one attribute title, the profile type at index 0
        // and the size at index 1, whereas the solid has a separate attribute for each.
        if (tag_t kernel = FREC_ask_kernel_body(body)) {
            SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 0, GetProfileType());
            SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 1, GetProfileSize());
        }
    }
    // The faces each end's features made tell how the end is cut: an end
    // cut's own faces only where an extrude has its library sketch.
    auto stampEnd = [&](int cut, int divide, int taper, tag_t sketch, const EndTexts& t) {
        if (GetFeatureTags(cut) && (!GetUseExtrude() || sketch)) StampTopFaces(GetFeatureTags(cut), t);
        // The divide feature's faces are stamped only beside a cut or a taper; a divide alone does
        // not count as a treated end. Empty slots passed on here are ignored by StampTopFaces.
        if (GetFeatureTags(cut) || GetFeatureTags(taper)) {
            StampTopFaces(GetFeatureTags(taper), t);
            StampTopFaces(GetFeatureTags(divide), t);
        }
    };
    // Both ends' texts are made before any stamping because they are used twice: for the end
    // features' faces and, further down, for the body's caps.
    const EndTexts start = TextsOfEnd(GetFeatureTags(1) != NULL_TAG, GetSlaveStartECSketch(),
                                      GetFeatureTags(3) != NULL_TAG, GetStartTaperAngle(), GetStartTaperOffset());
    const EndTexts end = TextsOfEnd(GetFeatureTags(4) != NULL_TAG, GetSlaveEndECSketch(),
                                    GetFeatureTags(6) != NULL_TAG, GetEndTaperAngle(), GetEndTaperOffset());
    stampEnd(1, 2, 3, GetSlaveStartECSketch(), start);
    stampEnd(4, 5, 6, GetSlaveEndECSketch(), end);
    // The side faces take their curves' roles; an end without an end cut
    // stamps the body's own cap there.
    if (GetUseExtrude() && SWEEP_is_an_extruded_frec(body)) {
        // An older extruded feature keeps its section in its profile; its
        // side face of lateral label i was swept from output curve i. A side
        // whose curve has lost its role loses the role it was given.
        const tag_t section = GetSectionFromCMProfile(SWEEP_ask_profile(body));
        // Without a section the map and the curve list stay empty, the loop over the labels does
        // not run, and only the caps can still be stamped.
        SHIP_LIBRARY_curve_role_map_t map;
        std::vector<tag_t> curves;
        if (section) {
            SectionRoles(section, true, map);
            // The chains are joined in output order, because the index into this flat list is what
            // pairs a curve with its label.
            for (const std::vector<tag_t>& chain : SC_section_ask_output(section))
                curves.insert(curves.end(), chain.begin(), chain.end());
        }
        const std::vector<int> labels = SWEEP_ask_lateral_labels(body);
        // The loop stops at the shorter of the two lists, so a label without a curve is left
        // alone.
        for (std::size_t i = 0; i < labels.size() && i < curves.size(); ++i) {
            auto role = map.find(static_cast<unsigned int>(curves[i]));
            for (tag_t face : EXTRUDE_SHEET_ask_faces_of_label(body, labels[i])) {
                UString held;
                if (role != map.end())
                    MarkRole(face, TOPOL_ask_kernel_entity(face), role->second.utf8_str());
                else if (SHIP_UTILS_GetAttributeValue(face, "MK_TYPE", &held))
                    MarkRole(face, TOPOL_ask_kernel_entity(face), "");
            }
        }
        // A cap is stamped only where no cut feature is listed for that end; otherwise the cut's
        // own faces were dealt with by stampEnd.
        if (!GetFeatureTags(1)) StampFaces(EXTRUDE_SHEET_ask_faces_of_label(body, SWEEP_LABEL_START), start);
        if (!GetFeatureTags(4)) StampFaces(EXTRUDE_SHEET_ask_faces_of_label(body, SWEEP_LABEL_END), end);
    } else if (GetUseExtrude() && EXTRUDE_is_sheet_extrusion(body)) {
        // A newer extrude: the sides swept from lines take their roles.
        SHIP_LIBRARY_curve_role_map_t map;
        // Keys are curve tags here because each lateral label names the curve it was swept from,
        // so no matching by index is needed.
        SectionRoles(EXTRUDE_ask_section(EXTRUDE_ask_parms(body)), true, map);
        for (const EXTRUDE_lateral_label_s& l : EXTRUDE_SHEET_ask_lateral_labels(body)) {
            auto role = map.find(static_cast<unsigned int>(l.curve));
            // Sides from curves other than lines, and from curves without a role, keep the
            // attributes they have.
            if (role == map.end() || OBJ_ask_type(l.curve) != OBJ_TYPE_LINE) continue;
            for (tag_t face : EXTRUDE_SHEET_ask_faces_of_label(body, l.label))
                MarkRole(face, TOPOL_ask_kernel_entity(face), role->second.utf8_str());
        }
        if (!GetFeatureTags(1)) StampFaces(EXTRUDE_SHEET_ask_faces_of_label(body, EXTRUDE_LABEL_START_CAP), start);
        if (!GetFeatureTags(4)) StampFaces(EXTRUDE_SHEET_ask_faces_of_label(body, EXTRUDE_LABEL_END_CAP), end);
    } else if (!GetUseExtrude() && SWEPT_is_swept(body)) {
        // The nodes give the sweep's faces with their labels and kernel faces, so no lookup by
        // label is needed here.
        const std::vector<SWEPT_face_node_s> nodes = SWEPT_ask_face_nodes(body);
        const std::vector<tag_t> sections = SWEPT_ask(body).sections;
        SHIP_LIBRARY_curve_role_map_t map;
        // Keyed by place from 1, since a sweep's label tells the curve's place in the section and
        // not its tag. The first section serves for the whole sweep.
        if (!nodes.empty() && !sections.empty()) SectionRoles(sections.front(), false, map);
        for (const SWEPT_face_node_s& n : nodes) {
            // The cap labels are taken out first, so that they are not read as a curve's place
            // below. The caps get their end's texts whether or not a cut feature is listed.
            if (n.label == SWEPT_LABEL_START || n.label == SWEPT_LABEL_END) {
                if (n.face) StampFace(n.face, n.label == SWEPT_LABEL_START ? start : end);
                continue;
            }
            // The remainder drops the path part of the label and leaves the place: 3 *
            // SWEPT_LABEL_PATH_STEP + 2 looks up key 2.
            auto role = map.find(static_cast<unsigned int>(n.label % SWEPT_LABEL_PATH_STEP));
            if (role != map.end()) MarkRole(n.face, n.kernelFace, role->second.utf8_str());
        }
    }
    // Reached for each kind of body, even one that matched no branch above.
    MoveFramesToHiddenLayer();
}

}  // namespace Ship
}  // namespace Vemo
