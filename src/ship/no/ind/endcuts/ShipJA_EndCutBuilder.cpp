// The end-cut builder: its checks of the selection, the commit that makes
// one end cut per profile end through clones in the work part, the creation
// of one end cut with its web and toe sketch features, the edit of an
// existing one, and the previews.
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/selection.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

namespace K = Ship::Kernel;

// Turns picked profile faces, a limit, angles and two library sketches into end cuts, and previews
// them as kernel bodies. On a create, commit_feature takes the faces one by one: CloneToWorkOcc
// fills a clone of the builder in the work part, and the clone's CreateOneFrec makes the record
// with a web and a toe sketch as slaves. An edit writes to the existing record through
// TransferBuilderDataToFrec, the counterpart of ConvertFrecToBuilderData. The web comes before the
// toe throughout, and slaves are read by that position. Previews drive the same sketches but cut
// bodies directly, without an end-cut record.
const char* const kEndCutBuilderSource = "src/ship/no/ind/ShipJA_EndCutBuilder";
// Radians per degree. The expressions stay in degrees, and the factor is applied only where values
// enter an EndCutData: 45 becomes about 0.7854.
const double kEndCutDegToRad = 0.01745329251994328;
// This code and the next three are results of validate_nothrow, where 0 means that the selection
// is accepted.
const int kTwoFacesOfOneBody = 3686155;
const int kNotAnEndCutFace = 3686157;
const int kEndCutEdgeNotOnFace = 3686152;
const int kPlacementNotAnEnd = 3686160;
const int kManufacturingMark = 3;
const char* const kWebContext = "Endcut_Web";
const char* const kToeContext = "Endcut_Toe";

bool EndCutIsFace(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    // The type alone only says that the object belongs to a solid body. The subtype is needed to
    // tell a face from an edge or the body itself.
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE;
}

// A missing expression counts as 0, so no tilt, shear or offset needs no special case in the
// callers.
double EndCutValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

bool HasString(tag_t object, const char* title, const std::string& value) {
    return Ship::SHIP_UTILS_HasAttributeValue(object, title, value.c_str(), false);
}

CPD::ICPDUtils* EndCutCpd() { return Ship::CpdUtils(kEndCutBuilderSource); }

// The objects a sketch sub-builder imported, in its order.
std::vector<tag_t> Imported(SteelFeatureSpreadsheetBuilder* sketch) {
    // A missing sub-builder gives the same empty list as one that imported nothing, so callers
    // need only test for empty.
    if (!sketch) return {};
    int n = 0;
    tag_t* tags = nullptr;
    sketch->GetImportedSketches(&n, &tags);
    return K::Take(n, tags);
}

// Lets the end-cut record drive a sub-builder's library sketch; the
// straight-cut flag of the sketch's data.
bool UpdateSketchOf(SteelFeatureSpreadsheetBuilder* sketch, const Ship::EndCutData& data) {
    // The order matters: the data is fetched after the restore, and cached only after UpdateSketch
    // has changed it, so that the cache takes in the changes.
    sketch->RestoreKRUData();
    // Without spreadsheet data the answer stays true, the same value DriveSketches gives for a
    // missing sketch.
    bool straight = true;
    if (Tooling::KRUSpreadsheetData* kru = sketch->GetKRUData()) {
        data.UpdateSketch(kru);
        straight = Ship::EndCutData::IsStraightCut(kru);
    }
    sketch->CacheKRUData();
    return straight;
}

}  // namespace

char* EndCutBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// --- creation and its data --------------------------------------------------------------

void EndCutBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(part, record);
    // Without an owning part the current partition serves, so the selection objects can still be
    // created.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_placementFacesAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_placementEdgeAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_referenceFaceAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_limitGeometryAttId, SELECT_create_object());
    // The reference holds the builder as an object; the generated setter
    // would store the address of its interface part instead.
    OM::SetReferencedObject(this, m_previewGeneratorAttId, static_cast<OM::Object*>(this));
    SetSelectionType(JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge);
    if (record) {
        SetClonedBuilderFlag(true);
        // This also makes the two sketch sub-builders from the record's slaves. The return below
        // is needed because the rest of the method would replace them, and the record's
        // expressions, with fresh ones.
        ConvertFrecToBuilderData(record);
        return;
    }
    SetClonedBuilderFlag(false);
    SetManufacturingEndCutFlag(false);
    CreateSubBuilders(part, nullptr, nullptr, Ship::CustomerDefault("PMAN_Ship_Number").c_str());
    tag_t partTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    // Angles in degrees, lengths in the part's own unit.
    const UNIT_unit* angle = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    // A fresh clone is created this way too, and CloneToWorkOcc then copies into these five
    // expressions, so each of them has to exist after a create.
    SetTiltAngle(EXP_create_sys_exp_with_units_all_errors(partTag, "0", angle));
    SetShearAngle(EXP_create_sys_exp_with_units_all_errors(partTag, "0", angle));
    SetOffset(EXP_create_sys_exp_with_units_all_errors(partTag, "0", length));
    SetDraftOffset(EXP_create_sys_exp_with_units_all_errors(partTag, "0", length));
    SetDraftAngle(EXP_create_sys_exp_with_units_all_errors(partTag, "0", angle));
}

// A null web or toe opens a sub-builder for a new sketch, and a slave record opens it on that
// sketch. The two share ship number and registration file and differ in their context name.
void EndCutBuilder::CreateSubBuilders(CM_part* part, FEATURE_RECORD* web, FEATURE_RECORD* toe,
                                      const char* shipNumber) {
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    OM::SetReferencedSubObject(this, m_webSketchDataAttId,
                               SteelFeatureSpreadsheetBuilderFactory::Create(part, web, kWebContext, shipNumber,
                                                                             registration.c_str()));
    OM::SetReferencedSubObject(this, m_toeSketchDataAttId,
                               SteelFeatureSpreadsheetBuilderFactory::Create(part, toe, kToeContext, shipNumber,
                                                                             registration.c_str()));
}

void EndCutBuilder::implement_destroy() {
    // The sketch sub-builders are this builder's own: they go with it, and
    // their spreadsheet data with them.
    OM::SetReferencedSubObject(this, m_webSketchDataAttId, nullptr);
    OM::SetReferencedSubObject(this, m_toeSketchDataAttId, nullptr);
    // Expressions now belong to the features a clone or an edit made.
    if (!EndCutCpd()->IsCollaborativeModeActive() || GetClonedBuilderFlag()) return;
    for (EXP_expression* e : {GetTiltAngle(), GetShearAngle(), GetOffset(), GetDraftOffset(), GetDraftAngle()})
        if (e) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    // The references are dropped only after the loop, which still needs the getters to find what
    // to delete.
    SetTiltAngle(nullptr);
    SetShearAngle(nullptr);
    SetOffset(nullptr);
    SetDraftOffset(nullptr);
    SetDraftAngle(nullptr);
}

// At most one of the two results is non-zero. The limit type decides, so a plane left from an
// earlier choice has no effect once the type is changed.
void EndCutBuilder::AskLimits(unsigned* plane, unsigned* object) const {
    *plane = GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_Plane ? m_plane : 0;
    *object = GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_NeatTrim && m_limitGeometry
                  ? m_limitGeometry->GetValue()
                  : 0;
}

// Returns null for an index out of range, an object that is not a face, or a face whose kernel
// entity is gone. Callers differ in what they do then: a create raises an error, an edit keeps the
// stored placement, and the preview skips the face.
tag_t EndCutBuilder::FindPlacementFace(int index) const {
    if (!m_placementFaces || index < 0 || index >= m_placementFaces->GetSize()) return NULL_TAG;
    tag_t face = K::Prototype(m_placementFaces->GetObject(index));
    if (!face || !EndCutIsFace(face)) return NULL_TAG;
    return K::Alive(TOPOL_ask_kernel_entity(face)) ? face : NULL_TAG;
}

// In face-and-edge mode a picked edge wins and is returned whatever the face is. That it lies on
// the face is checked in validate_nothrow, not here.
tag_t EndCutBuilder::FindPlacementEdge(tag_t face) const {
    if (GetSelectionType() == JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge && m_placementEdge &&
        m_placementEdge->GetValue())
        return K::Prototype(m_placementEdge->GetValue());
    if (!face) return NULL_TAG;
    // The edge across which the base line's face lies.
    for (tag_t edge : FACE_ask_edges(face))
        for (tag_t other : EDGE_ask_faces(edge))
            if (other != face && Ship::SHIP_UTILS_HasAttributeValue(other, "MK_TYPE", "BASELINE", false)) return edge;
    return NULL_TAG;
}

// Three attributes must match the customer defaults and VUZ_SIZE2 must be absent.
// InheritParametersFromEndcutFace reads VUZ_SIZE2 as the toe size, so a face that already records
// a toe section does not pass.
bool EndCutBuilder::IsAValidEndCutFace(unsigned face) {
    UString size2;
    return HasString(face, "VUZ_TYPE", Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut")) &&
           HasString(face, "VUZ_SIZE", Ship::CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_size")) &&
           HasString(face, "VUZ_PARAMETER",
                     Ship::CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_value")) &&
           !Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_SIZE2", &size2);
}

bool EndCutBuilder::IsAValidEndCutFaceWithContext(unsigned face) {
    if (!IsAValidEndCutFace(face)) return false;
    // The context is compared on the whole body, and web and toe must both agree. If either
    // sub-builder is missing, the answer is false.
    tag_t body = TOPOL_ask_body(face);
    return m_webSketchData && m_toeSketchData && m_webSketchData->DoesEntityUseSameContextAttribute(body) &&
           m_toeSketchData->DoesEntityUseSameContextAttribute(body);
}

bool EndCutBuilder::HasBodyGotMoldFaces(unsigned body) {
    if (!body) return false;
    bool molding = false, opposing = false;
    // The two marks may sit on different faces, so both flags are gathered over the whole body
    // before they are combined.
    for (tag_t face : BODY_ask_faces(body)) {
        molding = molding || Ship::SHIP_UTILS_HasAttributeValue(face, "MK_TYPE", "MOLDINGLINE", true);
        opposing = opposing || Ship::SHIP_UTILS_HasAttributeValue(face, "MK_TYPE", "OPPOSINGMOLDINGLINE", true);
    }
    return molding && opposing;
}

// --- checks -------------------------------------------------------------------------------

int EndCutBuilder::validate_nothrow() {
    // An edit the host runs in its own mode is not checked again.
    if (get_mode() == MODE_EDIT) return 0;
    // A limit type whose object has not been picked counts as unlimited, so Plane without a plane
    // skips the test for repeated bodies.
    const bool limited = (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_Plane && m_plane) ||
                         (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_NeatTrim && m_limitGeometry &&
                          m_limitGeometry->GetValue());
    const int n = m_placementFaces ? m_placementFaces->GetSize() : 0;
    if (limited) {
        // All faces share the one plane or trim object, and under it a body may appear only once.
        // Faces on bodies 7, 8 and 7 are refused at the third.
        std::vector<tag_t> bodies;
        for (int i = 0; i < n; ++i) {
            tag_t body = TOPOL_ask_body(K::Prototype(m_placementFaces->GetObject(i)));
            if (!body) continue;
            for (tag_t b : bodies)
                if (b == body) return kTwoFacesOfOneBody;
            bodies.push_back(body);
        }
    }
    if (GetSelectionType() == JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes) {
        // An empty selection passes in this mode because the loop does not run. In the other mode
        // a missing first face is reported as not loaded.
        for (int i = 0; i < n; ++i) {
            tag_t face = K::Prototype(m_placementFaces->GetObject(i));
            // Loading is tested before the attributes are read, so that an unloaded face is
            // reported as such and not as a face of the wrong kind.
            if (!face || !TAG_ask_pointer_of_tag(face) || !TOPOL_ask_kernel_entity(face)) return MODL_ERR_FACE_NOT_LOADED;
            if (!IsAValidEndCutFace(face)) return kNotAnEndCutFace;
        }
        return 0;
    }
    tag_t face = n > 0 ? K::Prototype(m_placementFaces->GetObject(0)) : NULL_TAG;
    if (!face || !TAG_ask_pointer_of_tag(face) || !TOPOL_ask_kernel_entity(face)) return MODL_ERR_FACE_NOT_LOADED;
    tag_t edge = m_placementEdge ? K::Prototype(m_placementEdge->GetValue()) : NULL_TAG;
    if (!edge || !TAG_ask_pointer_of_tag(edge) || !TOPOL_ask_kernel_entity(edge)) return MODL_ERR_EDGE_NOT_FOUND;
    const std::vector<tag_t> edges = FACE_ask_edges(face);
    // Face and edge were both taken to their prototypes above. An occurrence picked in an assembly
    // would not be found among the edges of the prototype face.
    if (std::find(edges.begin(), edges.end(), edge) == edges.end()) return kEndCutEdgeNotOnFace;
    return SHIP_ENDCUT_UTILS_is_section_face(face) ? kPlacementNotAnEnd : 0;
}

// --- commit -------------------------------------------------------------------------------

int EndCutBuilder::commit_feature(FEATURE_RECORD** record) {
    // The mark covers the whole commit. If the second of three faces fails, the end cut already
    // made for the first is taken back too.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "EndCutBuilder commit");
    // The clones this commit makes. An undo frees an object it takes back
    // without its destroy hook, which alone releases the spreadsheet data of
    // a clone's sketch sub-builders: a failed commit destroys them first.
    std::vector<tag_t> clones;
    try {
        bool created = false;
        // The caller's record comes first, then the builder's own. Only when both are null does
        // the commit create end cuts.
        FEATURE_RECORD* edited = record ? *record : nullptr;
        if (!edited) edited = get_frec();
        if (!edited) {
            // Noted before the loop and set again after it, because the steps for a face may leave
            // another part as the work part.
            PART_part* work = CONTEXT_ask_work_part();
            const int n = m_placementFaces ? m_placementFaces->GetSize() : 0;
            for (int i = 0; i < n; ++i) {
                tag_t face = FindPlacementFace(i);
                // Asked before the face is tested, which is fine for a null face: the result is
                // then the picked edge or null.
                tag_t edge = FindPlacementEdge(face);
                if (!face || !SHIP_UTILS_loadPartOfObject(face))
                    ERROR_raise(kEndCutBuilderSource, __LINE__, MODL_ERR_FACE_NOT_LOADED,
                                "Part of face could not be loaded");
                PART_part* facePart = PART_ask_part_of_object(face);
                // Set before the clone is created, and again for each face, since the faces can
                // belong to different parts.
                EndCutCpd()->SetCreationPart(facePart ? OM_ask_object_tag(facePart) : NULL_TAG);
                EndCutBuilder* clone =
                    EndCutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
                // Noted at once, before filling the clone or building its record can throw, so
                // that the handler below is able to destroy it.
                clones.push_back(OM_ask_object_tag(clone));
                // The pointer is already set, so CloneToWorkOcc fills this clone. One it created
                // itself would be missing from the list above.
                CloneToWorkOcc(face, edge, &clone);
                FEATURE_RECORD* made = clone->CreateOneFrec(face, edge);
                // Overwritten on each pass: after three faces the caller holds the record of the
                // third.
                if (record) *record = made;
                // The clone is only queued here. The single update after the loop deals with all
                // the clones and new end cuts together.
                UPDATE_log_object_to_delete(OM_ask_object_tag(clone));
                created = true;
            }
            if (work) CONTEXT_set_work_part_quiet(work);
            UPDATE_do_update();
        } else {
            auto* parms = dynamic_cast<Ship::EndCutParms*>(edited->GetParms());
            if (!parms) ERROR_raise(kEndCutBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
            tag_t context = NULL_TAG;
            // Without a usable face the record keeps its placement, and context stays null, so the
            // sketches keep theirs as well.
            if (tag_t face = FindPlacementFace(0)) {
                tag_t edge = FindPlacementEdge(face);
                tag_t faceRef = MOD_UI_ask_ref_of_disp_entity(face);
                parms->SetPlacementFace(static_cast<FACE_REFERENCE*>(TAG_ask_pointer_of_tag(faceRef)));
                parms->SetPlacementEdge(
                    static_cast<EDGE_REFERENCE*>(TAG_ask_pointer_of_tag(MOD_UI_ask_ref_of_disp_entity(edge))));
                if (tag_t bref = CM_reference_ask_bref(faceRef)) context = BREF_ask_zaneid_of_bref(bref);
            }
            std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(edited);
            // Slave 0 is the web and slave 1 the toe, as CreateOneFrec attached them. With any
            // other number the positions would mean nothing, so the sketches are left alone.
            if (slaves.size() == 2) {
                SteelFeatureSpreadsheetBuilder* sketches[] = {m_webSketchData, m_toeSketchData};
                for (int i = 0; i < 2; ++i) {
                    if (!sketches[i]) continue;
                    if (context) sketches[i]->SetContextEntity(context);
                    FEATURE_RECORD* slave = slaves[i];
                    // The existing slave is passed in, where CreateOneFrec passes null to have a
                    // new record made.
                    if (int code = sketches[i]->commit_feature(&slave))
                        ERROR_raise(kEndCutBuilderSource, __LINE__, code, nullptr);
                }
            }
            TransferBuilderDataToFrec(edited);
            // An edit only logs the record and leaves the update to whoever runs the commit,
            // unlike the create branch, which updates at once.
            UPDATE_log_object_to_update(OM_ask_object_tag(edited));
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
        if (created) {
            // Cleared only after a create has succeeded. A failed commit leaves the sketch choices
            // in place for another try.
            if (m_webSketchData) m_webSketchData->ClearBuilderData();
            if (m_toeSketchData) m_toeSketchData->ClearBuilderData();
        }
    } catch (std::exception& caught) {
        // Converted before the clean-up starts, so that the error thrown at the end is the one
        // that caused the failure.
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kEndCutBuilderSource, __LINE__);
        // Clones are looked up by tag and cast, so one that no longer exists is passed over.
        for (tag_t t : clones)
            if (auto* clone = dynamic_cast<EndCutBuilder*>(TAG_ask_pointer_of_tag(t))) JAX_destroy_builder(clone);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        throw e;
    }
    return 0;
}

// The caller may hand in a clone to fill or a null one to have it created in the work part. A null
// address is an error, as there would be nowhere to return it.
void EndCutBuilder::CloneToWorkOcc(unsigned face, unsigned edge, EndCutBuilder** clone) {
    if (!clone) ERROR_raise(kEndCutBuilderSource, __LINE__, ERROR_NULL_PTR, nullptr);
    if (!*clone) *clone = EndCutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    EndCutBuilder* c = *clone;
    CPD::ICPDUtils* cpd = EndCutCpd();
    // Marks the clone's expressions as belonging to the end cut it is about to make. Without the
    // flag, destroying the clone in collaborative mode would delete expressions the new record
    // uses.
    c->SetClonedBuilderFlag(true);
    c->m_placementFaces->Clear();
    c->m_placementFaces->Add(face);
    // The clone keeps the face-and-edge mode from InitCreate. An edge that the original found
    // through the BASELINE mark is therefore a picked edge for the clone.
    c->m_placementEdge->SetValue(edge);
    c->m_webSketchData->Copy(m_webSketchData);
    c->m_toeSketchData->Copy(m_toeSketchData);
    c->SetLimitType(GetLimitType());
    // The plane may have been picked in another part, so the clone gets its counterpart in the
    // work part. The trim object is treated the same way.
    if (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_Plane) c->SetPlane(cpd->MapObjectToWorkContext(m_plane));
    if (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_NeatTrim)
        c->m_limitGeometry->SetValue(cpd->MapObjectToWorkContext(m_limitGeometry->GetValue()));
    // Values are copied into the clone's own five expressions because CreateOneFrec hands those to
    // its record. Sharing the original's would tie the end cuts of several faces to one set.
    EXP_expression* target = c->GetTiltAngle();
    cpd->CopyExpression(GetTiltAngle(), target);
    target = c->GetShearAngle();
    cpd->CopyExpression(GetShearAngle(), target);
    target = c->GetOffset();
    cpd->CopyExpression(GetOffset(), target);
    c->SetDraftType(GetDraftType());
    target = c->GetDraftOffset();
    cpd->CopyExpression(GetDraftOffset(), target);
    target = c->GetDraftAngle();
    cpd->CopyExpression(GetDraftAngle(), target);
    c->SetManufacturingEndCutFlag(GetManufacturingEndCutFlag());
}

FEATURE_RECORD* EndCutBuilder::CreateOneFrec(unsigned face, unsigned edge) {
    tag_t faceRef = MOD_UI_ask_ref_of_disp_entity(face);
    tag_t edgeRef = MOD_UI_ask_ref_of_disp_entity(edge);
    unsigned plane = 0, object = 0;
    AskLimits(&plane, &object);
    // Only the face is required. In attribute mode no edge may have been found, and a null edge
    // entity is then passed on below.
    if (!faceRef) ERROR_raise(kEndCutBuilderSource, __LINE__, MODL_ERR_FACE_NOT_LOADED, "No face reference found");

    // Kernel entities go in with angles in radians and the offset in kernel units. A tilt of 30
    // degrees arrives as about 0.5236.
    Ship::EndCutData data(static_cast<int>(TOPOL_ask_kernel_entity(face)),
                          static_cast<int>(edge ? TOPOL_ask_kernel_entity(edge) : NULL_TAG),
                          EndCutValueOf(GetTiltAngle()) * kEndCutDegToRad,
                          EndCutValueOf(GetShearAngle()) * kEndCutDegToRad,
                          EndCutValueOf(GetOffset()) * Ship::Units::PartToKernel(), plane, object);

    // The body reference behind the face leads to the body being cut, which serves both as the
    // context of the sketches and as the home of the new record. Without one, context stays null.
    tag_t bref = CM_reference_ask_bref(faceRef);
    tag_t context = bref ? BREF_ask_zaneid_of_bref(bref) : NULL_TAG;
    SteelFeatureSpreadsheetBuilder* sketches[] = {m_webSketchData, m_toeSketchData};
    for (SteelFeatureSpreadsheetBuilder* sketch : sketches) {
        // The context is set before the import, and the imported sketch is driven before the
        // commit further down, so that the slave is made with its adapted dimensions.
        sketch->SetContextEntity(context);
        sketch->ImportSketch();
        if (!Imported(sketch).empty()) UpdateSketchOf(sketch, data);
    }
    // Null entries make the sub-builders create new records. Both must exist before the end cut
    // takes them as slaves.
    FEATURE_RECORD* slaves[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
        if (int code = sketches[i]->commit_feature(&slaves[i]))
            ERROR_raise(kEndCutBuilderSource, __LINE__, code, nullptr);

    tag_t body = context;
    // The record goes into the part that holds the body, which need not be the work part. The work
    // part is used only when no body is known.
    PART_part* bodyPart = body ? PART_ask_part_of_object(body) : CONTEXT_ask_work_part();
    FEATURE_RECORD* record = nullptr;
    if (int code = CM_create_frec(PART_ask_cm_part_of_part_p(bodyPart), Ship::EndCutParmsClassId, &record))
        ERROR_raise(kEndCutBuilderSource, __LINE__, code, nullptr);
    auto* parms = static_cast<Ship::EndCutParms*>(record->GetParms());
    // Either the user's flag or a mark on the body itself is enough to make this a manufacturing
    // cut.
    if (GetManufacturingEndCutFlag() ||
        (body && Ship::SHIP_UTILS_HasAttributeValue(body, "MK_TYPE", "ManufacturingBody", false)))
        parms->SetFeatureMfgDesignModeTag(kManufacturingMark);
    FREC_set_name(record, parms->GetName().str().c_str());
    parms->SetPlacementEdge(static_cast<EDGE_REFERENCE*>(TAG_ask_pointer_of_tag(edgeRef)));
    parms->SetPlacementFace(static_cast<FACE_REFERENCE*>(TAG_ask_pointer_of_tag(faceRef)));
    TransferBuilderDataToFrec(record);
    for (FEATURE_RECORD* slave : slaves) {
        // The web is attached first. commit_feature and ConvertFrecToBuilderData tell web from toe
        // by this position alone, so the order must not change.
        FREC_add_slave_feature(record, slave, false);
        // The sketches show as part of the end cut, not on their own.
        FREC_set_slave_flags(slave, FREC_ask_slave_flags(slave) & ~FREC_SLAVE_FLAG_SHOWN);
    }
    // Placement, limit, expressions and slaves must be on the record by now, as applying it below
    // builds the cut from them.
    if (int code = CM_include_frec(record, true)) ERROR_raise(kEndCutBuilderSource, __LINE__, code, nullptr);
    // The end cut's first result, on the profile as it is now.
    if (int code = CM_apply_frec(record, true)) ERROR_raise(kEndCutBuilderSource, __LINE__, code, nullptr);
    return record;
}

void EndCutBuilder::TransferBuilderDataToFrec(FEATURE_RECORD* record) {
    auto* parms = static_cast<Ship::EndCutParms*>(record->GetParms());
    // Type and object are read before SetLimitType overwrites the type, because the link made
    // below depends on what the record held before.
    const JA_END_CUT_BUILDER_LimitTypes previousType = parms->GetLimitType();
    const tag_t previousObject = parms->GetLimitObject();
    parms->SetLimitType(GetLimitType());
    // For a limit type that uses no object this null goes to the record, and so clears a plane or
    // trim object stored earlier.
    tag_t limit = NULL_TAG;
    if (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_Plane) {
        limit = m_plane;
    } else if (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_NeatTrim) {
        tag_t selected = m_limitGeometry ? m_limitGeometry->GetValue() : NULL_TAG;
        // Only an edit links the selection, since on a create CloneToWorkOcc has already mapped it
        // to the work part. The previous object is offered for reuse only if it was a trim object
        // too, so that a stored plane is not mistaken for one.
        if (get_mode() == MODE_EDIT)
            limit = EndCutCpd()->LinkObjectForFeature(
                selected, previousType == JA_END_CUT_BUILDER_LimitTypes_NeatTrim ? previousObject : NULL_TAG);
        else
            limit = selected;
    }
    parms->SetLimitObject(limit);
    parms->SetTiltAngle(GetTiltAngle());
    parms->SetShearAngle(GetShearAngle());
    parms->SetOffset(GetOffset());
    parms->SetDraftType(GetDraftType());
    parms->SetDraftOffset(GetDraftOffset());
    parms->SetDraftAngle(GetDraftAngle());
}

void EndCutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    // A null record and a record of another class end in the same error, before any selection is
    // cleared.
    auto* parms = dynamic_cast<Ship::EndCutParms*>(record ? record->GetParms() : nullptr);
    if (!parms) ERROR_raise(kEndCutBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    m_placementFaces->Clear();
    if (parms->GetPlacementFace()) m_placementFaces->Add(OM_ask_object_tag(parms->GetPlacementFace()));
    m_placementEdge->SetValue(parms->GetPlacementEdge() ? OM_ask_object_tag(parms->GetPlacementEdge()) : NULL_TAG);
    // The type is set first because the branches below read it back. Unlinking turns the stored
    // limit into something that can be selected, the reverse of the linking on commit.
    SetLimitType(parms->GetLimitType());
    if (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_Plane)
        SetPlane(EndCutCpd()->UnlinkObjectForSelection(parms->GetLimitObject()));
    else if (GetLimitType() == JA_END_CUT_BUILDER_LimitTypes_NeatTrim)
        m_limitGeometry->SetValue(EndCutCpd()->UnlinkObjectForSelection(parms->GetLimitObject()));
    SetTiltAngle(parms->GetTiltAngle());
    SetShearAngle(parms->GetShearAngle());
    SetOffset(parms->GetOffset());
    SetDraftType(parms->GetDraftType());
    SetDraftOffset(parms->GetDraftOffset());
    SetDraftAngle(parms->GetDraftAngle());
    std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    std::string shipNumber;
    // The ship number comes from the web sketch, so that an end cut made for another ship keeps
    // its own. The customer default steps in when none is found there.
    if (slaves.size() == 2)
        if (auto* web = dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(slaves[0]->GetParms()))
            shipNumber = web->GetShipNumber().str();
    if (shipNumber.empty()) shipNumber = Ship::CustomerDefault("PMAN_Ship_Number");
    const bool two = slaves.size() == 2;
    // Comes last because it needs the ship number. With any number of slaves other than two, both
    // sub-builders open empty, as for a new end cut.
    CreateSubBuilders(record->GetPart(), two ? slaves[0] : nullptr, two ? slaves[1] : nullptr, shipNumber.c_str());
}

namespace {

// The numeric value of a parameter that goes to one of the builder's own
// expressions. Face attributes come from model files: only a plain number
// becomes a formula (the note an end cut writes after values a neat trim
// found is dropped); a formula naming other expressions is refused.
std::string InheritedNumber(const UString& value) {
    // Drops the note and the blanks, then demands that what is left be one number. "12.5
    // (APPROXIMATE)" has 18 characters and the note 13, so the text is cut at 5 to "12.5 " and
    // trimmed to "12.5".
    std::string text = value.str();
    static const char kApproximate[] = "(APPROXIMATE)";
    // sizeof counts the closing zero, hence the minus 1. A text shorter than the note gives npos,
    // because the unsigned subtraction would wrap round.
    const std::size_t note = text.size() >= sizeof kApproximate - 1
                                 ? text.size() - (sizeof kApproximate - 1)
                                 : std::string::npos;
    if (note != std::string::npos && Ship::EqualIgnoringCase(text.substr(note), kApproximate)) text.erase(note);
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::istringstream in(text);
    // The classic locale reads a point as the decimal sign. Under a locale with a decimal comma,
    // "12.5" would stop at 12 and be refused.
    in.imbue(std::locale::classic());
    double number = 0;
    in >> number;
    // Reading must succeed and also reach the end of the text, so "12.5 mm" and "12.5+p1" are
    // refused and not cut short to 12.5.
    if (text.empty() || in.fail() || !in.eof())
        ERROR_raisef(kEndCutBuilderSource, __LINE__, Exp::EXP_ERR_SYNTAX, "'%s' is not a number", value.utf8_str());
    // The text is returned rather than the number read from it, so its digits reach the formula
    // unchanged.
    return text;
}

// The sub-builders' live spreadsheet data is plain memory that undo does not
// reach: a copy of each, put back when the inheritance fails.
struct InheritedSheetCopy {
    SteelFeatureSpreadsheetBuilder* sketch = nullptr;
    std::unique_ptr<Tooling::KRUSpreadsheetData> data;
    // A missing sub-builder, or one without data, leaves the copy empty, and PutBack then does
    // nothing.
    explicit InheritedSheetCopy(SteelFeatureSpreadsheetBuilder* s) : sketch(s) {
        if (Tooling::KRUSpreadsheetData* live = s ? s->GetKRUData() : nullptr)
            data = std::make_unique<Tooling::KRUSpreadsheetData>(*live);
    }
    void PutBack() const {
        Tooling::KRUSpreadsheetData* live = sketch ? sketch->GetKRUData() : nullptr;
        // The contents are assigned into the live object rather than swapping the object, so
        // pointers to it stay valid.
        if (live && data) *live = *data;
    }
};

}  // namespace

void EndCutBuilder::InheritParametersFromEndcutFace(tag_t face) {
    // The checks go from cheap to specific: asking the type of a null or deleted object must not
    // happen, so both are ruled out before the face test.
    if (face == NULL_TAG) OM::ThrowBadObjectError(nullptr, "face");
    if (!OBJ_is_alive(face)) OM::ThrowDeletedTagError(face, "face");
    if (!EndCutIsFace(face)) ERROR_raisef(kEndCutBuilderSource, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not a face", face);

    UString webSize, toeSize;
    // The two halves are independent. A face with VUZ_SIZE alone changes the web and leaves the
    // toe as it is, and the reverse holds for VUZ_SIZE2.
    const bool web = Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_SIZE", &webSize);
    const bool toe = Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_SIZE2", &toeSize);
    if (!web && !toe) return;

    // All or nothing: a value refused part way leaves the builder and both
    // sketch sub-builders as they were.
    const InheritedSheetCopy copies[] = {InheritedSheetCopy(m_webSketchData), InheritedSheetCopy(m_toeSketchData)};
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "InheritParametersFromEndcutFace");
    try {
        if (web) InheritEndOfFace(face, m_webSketchData, webSize, "VUZ_PARAMETER", true);
        if (toe) InheritEndOfFace(face, m_toeSketchData, toeSize, "VUZ_PARAMETER2", false);
    } catch (...) {
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        // Runs after the undo, because PutBack asks each sub-builder for its data again and should
        // find the restored one.
        for (const InheritedSheetCopy& c : copies) c.PutBack();
        throw;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
}

void EndCutBuilder::InheritEndOfFace(tag_t face, SteelFeatureSpreadsheetBuilder* sketch, const UString& size,
                                     const char* parameterTitle, bool web) {
    if (!sketch) return;
    const int index = sketch->FindSectionType(size);
    // A section the sub-builder does not know is passed over without an error, and its present
    // section stays.
    if (index < 0) return;
    sketch->SetSectionType(index);
    // The section is chosen before the reset and the parameters are written after it. A later
    // reset would wipe the inherited values.
    sketch->ResetBuilderData();
    UString list;
    // Without a parameter list the new section stands with the data it has after the reset.
    if (!Ship::SHIP_UTILS_GetAttributeValue(face, parameterTitle, &list)) return;
    std::vector<UString> names, values;
    SHIP_ENDCUT_UTILS_parse_parameter_string(list.utf8_str(), names, values);
    // One flag for each name, true while nobody has claimed it. The web branch clears those that
    // go to the builder's own expressions.
    std::vector<bool> pending(names.size(), true);

    if (web) {
        // The parameters the labels name are the builder's own values, in
        // this order of precedence; the others belong to the section.
        const struct {
            const char* label;
            EXP_expression* expression;
        } own[] = {{"PMAN_Steel_Features_end_cut_tilt_angle_attr_label", GetTiltAngle()},
                   {"PMAN_Steel_Features_end_cut_shear_angle_attr_label", GetShearAngle()},
                   {"PMAN_Steel_Features_end_cut_offset_attr_label", GetOffset()},
                   {"PMAN_Steel_Features_end_cut_taper_angle_attr_label", GetDraftAngle()},
                   {"PMAN_Steel_Features_end_cut_taper_offset_attr_label", GetDraftOffset()}};
        std::string labels[5];
        for (int k = 0; k < 5; ++k) labels[k] = Ship::CustomerDefault(own[k].label);
        // Logs the builder's state before it changes, so that the undo in
        // InheritParametersFromEndcutFace can bring the old limit type back.
        OM::OM__log(this);
        // With this type AskLimits reports neither plane nor trim object, so the inherited offset
        // is not overridden by an earlier limit.
        SetLimitType(JA_END_CUT_BUILDER_LimitTypes_Value);
        PART_part* work = CONTEXT_ask_work_part();
        const tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
        // Bounded by both lists, so a name without a value is not looked up.
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
            // An unset label names nothing, and an item without a name is
            // nobody's: an end cut written without labels lists its values
            // under empty names.
            const std::string name = names[i].str();
            if (name.empty()) continue;
            for (int k = 0; k < 5; ++k) {
                // The first matching label takes the value and ends the search. If tilt and shear
                // had the same label, the value would go to the tilt.
                if (labels[k].empty() || !own[k].expression || !Ship::EqualIgnoringCase(name, labels[k])) continue;
                // InheritedNumber may throw here after earlier expressions were already changed.
                // The caller's undo mark takes those changes back.
                EXP_edit_exp(workTag, own[k].expression, InheritedNumber(values[i]).c_str());
                pending[i] = false;
                break;
            }
        }
    }
    // Writes only the items still pending. For the toe that is the whole list, and for the web it
    // is what the builder's own expressions did not claim.
    SHIP_ENDCUT_UTILS_update_spreadsheet_parameters(sketch->GetKRUData(), names, values, pending);
    sketch->CacheKRUData();
}

// --- previews ------------------------------------------------------------------------------

namespace {

// The sketch of the first sketch feature (or sketch) among a sub-builder's
// imported objects; 0 without one.
unsigned FirstSketch(const std::vector<tag_t>& imported) {
    for (tag_t t : imported) {
        // An imported tag can be the sketch itself or its feature. The first is returned as it is,
        // while the second has to be asked for its sketch.
        if (SKETCH_ask_feature(t)) return t;
        if (FEATURE_RECORD* r = FREC_ask_frec_of_object(t))
            if (SKET_is_a_sketch_frec(r)) return SKETCH_ask_sketch_of_feature(t);
    }
    return 0;
}

}  // namespace

EndCutBuilder::PreviewValues EndCutBuilder::AskPreviewValues() const {
    PreviewValues v;
    // The same conversions as in CreateOneFrec, so that a preview and the committed cut start from
    // equal numbers. They are done once for all faces.
    v.tilt = EndCutValueOf(GetTiltAngle()) * kEndCutDegToRad;
    v.shear = EndCutValueOf(GetShearAngle()) * kEndCutDegToRad;
    v.offset = EndCutValueOf(GetOffset()) * Ship::Units::PartToKernel();
    AskLimits(&v.plane, &v.object);
    // Previews run without a clone, so nothing has mapped the limit to another part. The
    // prototypes are what the kernel work can use.
    v.plane = K::Prototype(v.plane);
    v.object = K::Prototype(v.object);
    return v;
}

// Lets the record drive the imported sketches: the straight-cut flags of
// the web and the toe (true without a sketch).
void EndCutBuilder::DriveSketches(const Ship::EndCutData& data, bool straight[2]) {
    SteelFeatureSpreadsheetBuilder* sketches[] = {m_webSketchData, m_toeSketchData};
    for (int i = 0; i < 2; ++i) {
        // Goes on to CreateSketchTool together with the null sketch that FirstSketch finds when
        // nothing was imported.
        straight[i] = true;
        if (sketches[i] && !Imported(sketches[i]).empty()) straight[i] = UpdateSketchOf(sketches[i], data);
    }
}

void EndCutBuilder::CutPreviewEnd(Ship::EndCutData& data, tag_t body, const bool straight[2]) {
    std::vector<tag_t> faces;
    // Starts the list of cut faces that the subtraction, draft and clearance below are given in
    // turn.
    data.ApplyEndTreatments(faces);
    const unsigned sketches[] = {FirstSketch(Imported(m_webSketchData)), FirstSketch(Imported(m_toeSketchData))};
    std::vector<tag_t> tools;
    try {
        for (int i = 0; i < 2; ++i)
            if (int tool = data.CreateSketchTool(sketches[i], straight[i])) tools.push_back(static_cast<tag_t>(tool));
    } catch (Error::Exception& e) {
        e.SetLocation(kEndCutBuilderSource, __LINE__);
        // A failure on the toe would strand the web's tool: until the subtraction, this vector is
        // the only place that knows its tag.
        for (tag_t t : tools)
            if (K::Alive(t)) QG_ENTITY_delete(1, &t);
        throw;
    }
    SHIP_ENDCUT_UTILS_boolean_tools(body, tools, SHIP_ENDCUT_UTILS_subtract, faces);
    // Draft and clearance shape the faces of the finished cut, so they have to follow the
    // subtraction of the sketch tools.
    data.AddDraft(faces, GetDraftType(), EndCutValueOf(GetDraftOffset()), EndCutValueOf(GetDraftAngle()));
    data.AddClearance(faces);
}

void EndCutBuilder::PreviewBody(int* count, int** bodies) {
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    // The outputs already read as empty here, so an early return or an error leaves the caller
    // with count 0 and no list to free.
    const PreviewValues v = AskPreviewValues();
    const int n = m_placementFaces ? m_placementFaces->GetSize() : 0;
    // The edge picked belongs to the one face picked with it.
    const tag_t pickedEdge = n == 1 && GetSelectionType() == JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge &&
                                     m_placementEdge && m_placementEdge->GetValue()
                                 ? TOPOL_ask_kernel_entity(K::Prototype(m_placementEdge->GetValue()))
                                 : NULL_TAG;
    // One copy per profile body, in the order of the profile bodies' tags:
    // the ends of one profile are cut on the same copy.
    std::map<tag_t, tag_t> copies;
    try {
        for (int i = 0; i < n; ++i) {
            const tag_t face = FindPlacementFace(i);
            // A face that cannot be cut at the moment is left out, and the others are still
            // previewed, whereas a create raises an error for it.
            if (!face) continue;
            tag_t kernelFace = TOPOL_ask_kernel_entity(face);
            auto record = [&] {
                // kernelFace is captured by reference, so calling this again after a rebuild uses
                // the face entity found then.
                return std::make_unique<Ship::EndCutData>(static_cast<int>(kernelFace), static_cast<int>(pickedEdge),
                                                          v.tilt, v.shear, v.offset, v.plane, v.object);
            };
            std::unique_ptr<Ship::EndCutData> data = record();
            bool straight[2];
            DriveSketches(*data, straight);
            // Driving the sketches may have built the profile again.
            if (!K::Alive(kernelFace)) {
                kernelFace = TOPOL_ask_kernel_entity(face);
                if (!K::Alive(kernelFace)) continue;
                // The first record still names the dead entity and must not be used. The straight
                // flags stay valid because they come from the sketches, not from the face.
                data = record();
            }
            tag_t body = NULL_TAG;
            QG_FACE_ask_body(kernelFace, &body);
            // The first lookup of a body adds an entry of 0, and the reference stores the new copy
            // straight into the map. The handler below can then delete it if a later step throws.
            tag_t& copy = copies[body];
            if (!copy) copy = static_cast<tag_t>(data->MakePreviewCopy());
            // The record was made from the original profile's face. It has to be moved to the copy
            // before cutting, or the cut would be aimed at the real body.
            data->FindTopolOnPreviewBody(static_cast<int>(copy));
            CutPreviewEnd(*data, copy, straight);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kEndCutBuilderSource, __LINE__);
        // On an error no copy is handed out, so all that still exist are deleted here. A failed
        // cut may have used one up already, hence the test.
        for (const auto& c : copies)
            if (K::Alive(c.second)) QG_ENTITY_delete(1, &c.second);
        throw;
    }
    std::vector<tag_t> made;
    for (const auto& c : copies)
        if (K::Alive(c.second)) {
            // Done only after the last face, because two ends of one profile are cut on the same
            // copy.
            SHIP_ENDCUT_ATTR_remove_all(c.second);
            made.push_back(c.second);
        }
    // Leaves the outputs empty rather than allocating a list of size zero.
    if (made.empty()) return;
    *bodies = static_cast<int*>(SM_alloc(made.size() * sizeof(int)));
    for (std::size_t i = 0; i < made.size(); ++i) (*bodies)[i] = static_cast<int>(made[i]);
    *count = static_cast<int>(made.size());
}

// Cuts the body of sideFace itself, not a copy as PreviewBody does, so the caller must pass faces
// of a body that is meant to be changed. The five faces come from the caller and nothing is looked
// up in the selection.
void EndCutBuilder::QGPreviewBody(int sideFace, int baseFace, int shearFace, int moldingFace, int opposingFace) {
    const PreviewValues v = AskPreviewValues();
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(static_cast<tag_t>(sideFace), &body);
    Ship::EndCutData data(sideFace, baseFace, shearFace, moldingFace, opposingFace, v.tilt, v.shear, v.offset, v.plane,
                          v.object);
    bool straight[2];
    DriveSketches(data, straight);
    CutPreviewEnd(data, body, straight);
    // The cut may leave nothing of the body, so it is tested before its attributes are removed.
    if (K::Alive(body)) SHIP_ENDCUT_ATTR_remove_all(body);
}

}  // namespace ShipJA
}  // namespace Vemo
