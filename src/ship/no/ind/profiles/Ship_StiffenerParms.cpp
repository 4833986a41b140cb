// The stiffener feature: its stored inputs, how it names itself, what it
// depends on, and how its update fills the stiffener maker and labels the
// faces of the body.
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"

#include <string>
#include <vector>

#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_set.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// The limit method that older parts stored for a square cut.
const int kLegacySquareCut = 3;
// Parts saved at this version or before store their references and limit
// methods the older way.
const int kLastLegacyPartVersion = 48;
// The host's anchor-point code, for the warning of a stock's anchor point
// that no section sketch holds.
const int kAnchorPointMissing = MODL_ERR_ANCHOR_POINT;

// An empty slot counts as 0.0, so PopulateMaker can pass every offset, clearance, limit value and
// angle without first asking whether the feature ever filled it.
double StiffenerParmsValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

// A null pointer is refused here, and parameters of a derived class are accepted. Methods that are
// handed a record use this to make sure it holds stiffener parameters before they go on.
bool IsStiffener(const FEATURE_PARMS* parms) {
    return parms && OM::IsSubClass(parms->GetClassId(), StiffenerParmsClassId);
}

}  // namespace

char* StiffenerParms::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }

// Every type other than Stiffener is shown as an edge reinforcement. ask_name_prefix makes the
// same choice, so a new type has to be handled in both.
const char* StiffenerParms::ask_icon() const {
    return m_type != JA_STIFFENER_BUILDER_types_Stiffener ? "orvo_ship_edge_reinforcement" : "orvo_ship_stiffener";
}

char* StiffenerParms::ask_name_prefix() const {
    return SM_string_copy(m_type != JA_STIFFENER_BUILDER_types_Stiffener ? "Edge Reinforcement" : "Stiffener");
}

// --- geometry references ------------------------------------------------------

tag_t StiffenerParms::ReferenceOf(tag_t object) {
    // Turns an object into the form the feature stores. Null stays null, so clearing a geometry
    // works through the same setters.
    if (!object) return object;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    tag_t reference = NULL_TAG;
    if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE) {
        // An existing reference is taken before a new one is made, so setting the same face twice
        // does not ask for a second reference. One is created only if the face has a kernel entity
        // behind it; edges follow the same rule.
        reference = FACEREF_ask_reference_of_face(object);
        if (!reference && TOPOL_ask_kernel_entity(object)) reference = FACEREF_create(object);
    } else if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_EDGE) {
        reference = EDGEREF_ask_reference_of_edge(object);
        if (!reference && TOPOL_ask_kernel_entity(object)) reference = EDGEREF_create(object);
    } else if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY) {
        // A body's reference is only looked up, not created. Without one, the body's own tag is
        // stored.
        reference = BREF_ask_bref_of_eidbody(object);
    } else if (type == OBJ_TYPE_DATUM_PLANE) {
        reference = DATUM_ask_fref_of_plane(object);
        if (!reference) reference = DATUM_create_fref(object);
    }
    // Objects of other kinds, and those that got no reference, are stored as themselves.
    // ObjectOfReference returns such tags unchanged, so storing and reading back still match.
    return reference ? reference : object;
}

// The reverse of ReferenceOf. The stored tag carries no note of its kind, so each kind is tried in
// turn, and a tag that none of them resolves is returned as it is.
tag_t StiffenerParms::ObjectOfReference(tag_t stored) {
    if (!stored) return stored;
    tag_t plane = NULL_TAG;
    if (DATUM_is_a_datum_fref(stored, &plane)) return plane;
    if (tag_t face = FACEREF_ask_face(stored)) return face;
    if (tag_t edge = EDGEREF_ask_edge(stored)) return edge;
    if (SHIP_UTILS_isTagSubClass(stored, BREF_referenceClassId)) return BREF_ask_zaneid_of_bref(stored);
    return stored;
}

// The members hold what ReferenceOf returns, not the object itself. Code that needs the live
// object must go through the getters below rather than read the member.
void StiffenerParms::SetPlacementGeometry(tag_t object) { SetPlacementGeomRefTag(ReferenceOf(object)); }
void StiffenerParms::SetPathGeometry(tag_t object) { SetPathGeomRefTag(ReferenceOf(object)); }
void StiffenerParms::SetStartLimitGeometry(tag_t object) { SetStartLimitGeomRefTag(ReferenceOf(object)); }
void StiffenerParms::SetEndLimitGeometry(tag_t object) { SetEndLimitGeomRefTag(ReferenceOf(object)); }
tag_t StiffenerParms::GetPlacementGeometry() const { return ObjectOfReference(m_placementGeometry); }
tag_t StiffenerParms::GetPathGeometry() const { return ObjectOfReference(m_pathGeometry); }
tag_t StiffenerParms::GetStartLimitGeometry() const { return ObjectOfReference(m_startLimitGeometry); }
tag_t StiffenerParms::GetEndLimitGeometry() const { return ObjectOfReference(m_endLimitGeometry); }

// --- feature operations ---------------------------------------------------------

void StiffenerParms::ImplementGetParents(const FEATURE_RECORD* record, int, OM::Set* parents) const {
    if (!parents || !record || !IsStiffener(record->GetParms())) return;
    auto add = [&](tag_t t) {
        if (t) parents->Insert(t);
    };
    // A collector or section stands for what it holds: the bodies of its
    // faces and edges and its curves, whose changes the stiffener follows
    // (a bar on a plate's face stays on it when the plate gets thicker).
    auto addWithHeld = [&](tag_t t) {
        // Collectors and sections are added themselves as well as what they hold, so a change to
        // the holder counts too.
        if (!t) return;
        if (SHIP_UTILS_isTagSubClass(t, SC_collectorClassId) || SHIP_UTILS_isTagSubClass(t, SC_sectionClassId))
            SC_add_parents_to_set(t, parents);
        add(t);
    };
    addWithHeld(GetPlacementGeometry());
    addWithHeld(GetPathGeometry());
    // A limit set by value may still have geometry stored from an earlier choice; that geometry is
    // not made a parent. PopulateMaker passes limit geometry under the same condition, and the two
    // must stay in step, or the body would depend on an object that is not among its parents.
    if (GetStartLimitMethod() != JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) add(GetStartLimitGeometry());
    if (GetEndLimitMethod() != JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) add(GetEndLimitGeometry());
    // The orientation inputs follow the same rule: the vector or the coordinate system elements
    // become parents only under the method that uses them.
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_Vector) add(m_orientVector);
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS)
        for (int i = 0; i < GetOrientCsysLength(); ++i) add(GetOrientCsysElement(i));
}

void StiffenerParms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                      std::vector<UString>& descriptions) const {
    // A slot the feature never filled has nothing to show.
    auto add = [&](EXP_expression* e, const char* label) {
        // Skipping here, before either push, keeps the two vectors the same length, so each
        // description stays at the index of its expression.
        if (!e) return;
        exps.push_back(e);
        descriptions.emplace_back(label);
    };
    // A missing stock shows no plate values, just as PopulateMaker treats a missing stock as a
    // profile section.
    if (m_stiffenerStock && m_stiffenerStock->GetSectionType() != JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile) {
        PlateStock* plate = m_stiffenerStock->GetPlateStockObject();
        add(plate ? plate->GetThickness() : nullptr, "Plate Thickness");
        add(m_stiffenerStock->GetPlateHeight(), "Plate Height");
    }
    add(m_faceOffset, "Placement Geometry Offset");
    add(m_pathOffset, "Path Offset");
    // Each end shows at most one expression, chosen by its method. A start by value with an end by
    // square cut lists "Start Limit Value" and "End Limit"; other methods list nothing for that
    // end.
    if (GetStartLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_Value)
        add(m_startLimitValue, "Start Limit Value");
    else if (GetStartLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut)
        add(m_startSquareCutClearance, "Start Limit");
    if (GetEndLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_Value)
        add(m_endLimitValue, "End Limit Value");
    else if (GetEndLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut)
        add(m_endSquareCutClearance, "End Limit");
    // With a datum coordinate system the mounting angle is not passed to the maker, so it is not
    // shown either.
    if (GetOrientType() != JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS) add(m_mountingAngle, "Mounting Angle");
}

void StiffenerParms::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (count) *count = 0;
    if (parents) *parents = nullptr;
}

void StiffenerParms::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}

void StiffenerParms::ImplementDeleteParms(const FEATURE_RECORD* record) {
    // The path section is the feature's own; the curves it chains are not.
    if (!record) return;
    // The stored tag is tested directly: a path kept as a face or edge reference is no section and
    // is left alone. The section is logged for the update to delete rather than deleted here.
    if (SHIP_UTILS_isTagSubClass(m_pathGeometry, SC_sectionClassId)) UPDATE_log_object_to_delete(m_pathGeometry);
}

void StiffenerParms::ImplementPartConvert(FEATURE_RECORD* record, int version) {
    // Version 48 is still converted, 49 and later are left as they are.
    if (!record || !IsStiffener(record->GetParms()) || version > kLastLegacyPartVersion) return;
    auto convert = [](tag_t stored, void (StiffenerParms::*set)(unsigned int), StiffenerParms* self) {
        // Resolving first and then asking for the reference again brings either form, plain object
        // or reference, to the one stored today. The setter runs only if the tag differs, so
        // running the conversion again changes nothing that is already converted.
        tag_t now = ReferenceOf(ObjectOfReference(stored));
        if (now != stored) (self->*set)(now);
    };
    convert(m_placementGeometry, &StiffenerParms::SetPlacementGeomRefTag, this);
    convert(m_pathGeometry, &StiffenerParms::SetPathGeomRefTag, this);
    convert(m_startLimitGeometry, &StiffenerParms::SetStartLimitGeomRefTag, this);
    convert(m_endLimitGeometry, &StiffenerParms::SetEndLimitGeomRefTag, this);
    // The members are compared with the old stored number before any other code reads them as a
    // limit method.
    if (m_startLimitMethod == kLegacySquareCut) SetStartLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut);
    if (m_endLimitMethod == kLegacySquareCut) SetEndLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut);
}

// --- the update -------------------------------------------------------------------

void StiffenerParms::PopulateMaker(const FEATURE_RECORD* record, StiffenerMaker* maker) const {
    maker->SetType(GetType());
    StiffenerStock* stock = m_stiffenerStock;
    // Because a missing stock counts as Profile, the Plate branch below can use the stock without
    // testing it.
    const JA_STIFFENER_STOCK_BUILDER_StockSectionType section =
        stock ? stock->GetSectionType() : JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile;
    maker->SetSectionType(section);
    if (section == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate) {
        PlateStock* plate = stock->GetPlateStockObject();
        // A stock without a plate gives thickness 0.0.
        maker->SetPlateThicknessValue(StiffenerParmsValueOf(plate ? plate->GetThickness() : nullptr));
        maker->SetPlateHeightValue(StiffenerParmsValueOf(stock->GetPlateHeight()));
    } else {
        std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
        // Raising here keeps slaves[0] below from being read out of an empty list.
        if (slaves.empty()) ERROR_raise(__FILE__, __LINE__, MODL_ERR_SECTION_SKETCH, nullptr);
        // The first slave is the spreadsheet feature that imported the
        // section; its sketches are searched for the stock's anchor point.
        const UString anchor = stock ? stock->GetAnchorPoint() : UString();
        bool found = false;
        for (FEATURE_RECORD* sketch : FREC_ask_slave_features(slaves[0])) {
            if (!SKET_is_a_sketch_frec(sketch)) continue;
            const tag_t feature = OM_ask_object_tag(sketch);
            // The sketch is set before its points are searched, so the maker has a section even if
            // the anchor is nowhere. With three sketches and the anchor in the second, the loop
            // stops at the second; with no match, the third one stays set.
            maker->SetProfileSketch(feature);
            tag_t point = NULL_TAG;
            if (!SHIP_UTILS_findAnchorPointTagByName(feature, anchor, &point) || !point) continue;
            double p[3] = {0, 0, 0};
            SKETCH_ask_point(point, p);
            maker->SetAnchorPoint(Math::Vector3{p[0], p[1], p[2]});
            found = true;
            break;
        }
        // The body is still built, anchored at the section's origin; the
        // user is told which point was missed.
        if (!found && !anchor.empty()) {
            // A stock that names no anchor point gets no warning, since nothing was missed.
            const std::string text = "The anchor point \"" + std::string(anchor.str()) +
                                     "\" is in no section sketch; the section is anchored at its origin.";
            // The cast serves only to attach the warning; the record comes in as const.
            FREC_log_diagnostic(const_cast<FEATURE_RECORD*>(record), kAnchorPointMissing, text.c_str(),
                                Diagnostic::TYPE_WARNING);
        }
    }

    maker->SetPlacementGeometry(GetPlacementGeometry());
    maker->SetFaceReverseDirection(GetFaceReverseDirection());
    maker->SetMountingMethod(GetMountingMethod());
    maker->SetEdgeReinforcementAlignment(GetEdgeReinforcementAlignment());
    maker->SetFaceOffsetValue(StiffenerParmsValueOf(m_faceOffset));

    const tag_t path = GetPathGeometry();
    maker->SetPathGeometry(path);
    maker->SetPathOffsetValue(StiffenerParmsValueOf(m_pathOffset));
    maker->SetPathReverseDirection(GetPathReverseDirection());
    maker->SetFlipPathDatum(GetFlipPathDatum());
    // Only a section with loops can give a start point and direction; for any other path the
    // maker's reference values are not touched.
    if (SHIP_UTILS_isTagSubClass(path, SC_sectionClassId) && !SC_section_ask_loops(path).empty()) {
        tag_t member = NULL_TAG;
        double point[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
        // Both questions must succeed before either value is set, so the maker does not get a
        // direction without its point. The member is an output the call fills and is not used
        // further.
        if (SC_section_ask_start(path, &member, point) && SC_section_ask_start_direction(path, direction)) {
            maker->SetReferenceDir(Math::Vector3{direction[0], direction[1], direction[2]});
            maker->SetReferencePoint(Math::Point3{point[0], point[1], point[2]});
        }
    }

    maker->SetStartLimitMethod(GetStartLimitMethod());
    if (GetStartLimitMethod() != JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) {
        maker->SetStartLimitGeometry(GetStartLimitGeometry());
        // The clearance is passed for every method other than Value, and is 0.0 if its slot is
        // empty.
        maker->SetStartSquareCutClearance(StiffenerParmsValueOf(m_startSquareCutClearance));
    } else {
        maker->SetStartLimitValue(StiffenerParmsValueOf(m_startLimitValue));
    }
    maker->SetEndLimitMethod(GetEndLimitMethod());
    if (GetEndLimitMethod() != JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) {
        maker->SetEndLimitGeometry(GetEndLimitGeometry());
        maker->SetEndSquareCutClearance(StiffenerParmsValueOf(m_endSquareCutClearance));
    } else {
        maker->SetEndLimitValue(StiffenerParmsValueOf(m_endLimitValue));
    }

    maker->SetOrientType(GetOrientType());
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_Vector) maker->SetOrientVector(m_orientVector);
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS) {
        // The elements are appended to the maker's own vector, so filling the same maker twice
        // would double them. CreateBody uses a new maker for each body.
        std::vector<tag_t>* csys = maker->GetOrientCsys();
        for (int i = 0; i < GetOrientCsysLength(); ++i) csys->push_back(GetOrientCsysElement(i));
    } else {
        maker->SetMountingAngle(StiffenerParmsValueOf(m_mountingAngle));
    }

    maker->SetDistanceTolerance(GetDistanceTolerance());
    maker->SetAngularTolerance(GetAngularTolerance());
    maker->SetAlgorithmVersion(GetAlgorithmVersion());
}

// Gives each face of the body a label on the record. Labels the maker attached, such as 1 and 2 on
// the end caps, are kept; the rest are numbered from kFirstFreeLabel. Faces carrying 1, none, 2,
// none get 1, kFirstFreeLabel, 2, kFirstFreeLabel + 1. That constant must stay above the maker's
// own labels, or two faces could share one.
void StiffenerParms::LabelBodyFaces(const FEATURE_RECORD* record, tag_t kernelBody) {
    int next = kFirstFreeLabel;
    for (tag_t face : Kernel::BodyFaces(kernelBody)) {
        int label = 0;
        // A label of zero counts as none. The counter moves only when a number is used, so the
        // free labels have no gaps.
        if (!StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kLabel, label) || !label) label = next++;
        FREF_set_face_label_of_face(face, record, label);
    }
}

int StiffenerParms::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    // The output is cleared first, so an error return or an exception leaves the caller with no
    // body.
    if (body) *body = 0;
    if (!record || !IsStiffener(record->GetParms())) return FEATURE_ERR_PARMS_OF_OTHER_CLASS;
    StiffenerMaker maker;
    PopulateMaker(record, &maker);
    // From here until the output is set, the body belongs to this method alone.
    const tag_t made = static_cast<tag_t>(maker.CreateQgBody());
    // The body reaches the record through the output: the feature manager
    // makes it the record's body, which applying the feature then reads.
    try {
        LabelBodyFaces(record, made);
    } catch (...) {
        // No record knows the body yet, so it is deleted here before the exception goes on;
        // otherwise it would stay behind in the kernel.
        tag_t doomed = made;
        QG_ENTITY_delete(1, &doomed);
        throw;
    }
    if (body) *body = static_cast<int>(made);
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
