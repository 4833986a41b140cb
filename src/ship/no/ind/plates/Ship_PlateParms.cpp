// The plate feature: its names, validation, parents, expressions, deletion
// and the manufacturing data of a plate body handed over without an update.
// Body creation is in Ship_PlateParms_body.cpp, the attributes written after
// an update in Ship_PlateParms_attributes.cpp.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/smart_object.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// ImplementDeleteParms and the other methods do not consult this number; Create puts it on a new
// record, so records made earlier keep the version they were given.
const int kRecordVersion = 2;
const int kBoundaryNotClosed = 3685206;
const int kBodyNotValid = 3685211;
const int kMoldFaceNotValid = 3685215;
// ValidateParms compares with a strict less-than, so a tolerance of exactly 1e-10 passes, while
// zero and negative ones are refused.
const double kSmallestTolerance = 1e-10;

// A null collector and a collector whose stored member list is empty count alike as having no
// input.
bool CollectorHasMembers(const SC_collector* collector) {
    return collector && !SC_ask_stored_members(OM_ask_object_tag(collector)).empty();
}

// Only a non-null entry counts, so a list of three null collectors is no boundary. Whether the
// collector found has members is not asked here.
bool HasOffsetBoundary(const PlateBoundaryList* list) {
    if (!list) return false;
    for (int j = 0; j < list->GetNumOffsetBoundaryObjs(); ++j)
        if (list->GetNthOffsetBoundaryObjs(j)) return true;
    return false;
}

// Tags that no longer resolve to an object are left out of the set.
void InsertIfObject(OM::Set* set, tag_t tag) {
    if (tag && OM::TAG_ask_pointer_of_tag(tag)) set->Insert(tag);
}

// Takes the base object type because it serves both the mould-face collectors and the boundary
// section. The collector goes in beside its own parents, so a change of either reaches the plate.
void AddCollectorWithParents(OM::Set* set, const OM::Object* collector) {
    if (!collector) return;
    tag_t tag = OM_ask_object_tag(collector);
    SC_add_parents_to_set(tag, set);
    set->Insert(tag);
}

}  // namespace

char* PlateParms::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.Plate"); }

char* PlateParms::ask_name_prefix() const { return SM_string_copy("Plate"); }

// The answer is false only for a null pointer; the plate always has a tolerance to give.
bool PlateParms::ask_distance_tolerance_if_exists(double* tolerance) const {
    if (!tolerance) return false;
    *tolerance = m_distanceTolerance;
    return true;
}

bool PlateParms::update_distance_tolerance(double tolerance) {
    SetDistanceTolerance(tolerance);
    return true;
}

void PlateParms::Create(FEATURE_RECORD* record) { FREC_set_version(record, kRecordVersion); }

// The checks run in a fixed order and the first failure decides the code. A created plate with a
// filled mould face, no boundary section, an offset list of null entries and no body boundary
// returns 3685206, even if its tolerance is also too small.
int PlateParms::ValidateParms() const {
    if (m_plateType == JA_PLATE_BUILDER_types_Create) {
        if (!CollectorHasMembers(m_moldFace)) return kMoldFaceNotValid;
        // One of the three kinds of boundary is enough: a section, a non-null offset collector or
        // a body reference.
        if (!m_curveBoundary && !HasOffsetBoundary(m_facePlaneBoundaryObjects) && GetNumOfBodyBoundary() == 0)
            return kBoundaryNotClosed;
    } else {
        if (!m_adoptionBody) return kBodyNotValid;
        if (!CollectorHasMembers(m_adoptionBodiesMoldFace)) return kMoldFaceNotValid;
    }
    // A plate without a stock passes this step. A non-zero code from the stock is handed on
    // unchanged, ahead of the tolerance check.
    if (m_plateStock)
        if (int code = m_plateStock->ValidateThickness(m_distanceTolerance)) return code;
    return m_distanceTolerance < kSmallestTolerance ? MODL_ERR_TOLERANCE_TOO_SMALL : 0;
}

// Answers only for a record whose parameters are this very object; for another record the set is
// left as it was. The plate type selects which inputs count, so inputs of the other type that are
// still stored add no parents.
void PlateParms::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    if (!record || !parents || record->GetParms() != this) return;
    if (m_plateType == JA_PLATE_BUILDER_types_Create) {
        AddCollectorWithParents(parents, m_moldFace);
        AddCollectorWithParents(parents, m_curveBoundary);
        if (m_facePlaneBoundaryObjects)
            for (int j = 0; j < m_facePlaneBoundaryObjects->GetNumOffsetBoundaryObjs(); ++j)
                AddCollectorWithParents(parents, m_facePlaneBoundaryObjects->GetNthOffsetBoundaryObjs(j));
        // The stored references themselves become parents, whereas ImplementAskUiParents resolves
        // them to bodies first.
        for (int j = 0; j < GetNumOfBodyBoundary(); ++j) InsertIfObject(parents, GetNthBodyBoundary(j));
    } else {
        InsertIfObject(parents, m_adoptionBody);
        // Here only the collector's parents are inserted, not the collector itself, unlike the
        // collectors of a created plate.
        if (m_adoptionBodiesMoldFace) SC_add_parents_to_set(OM_ask_object_tag(m_adoptionBodiesMoldFace), parents);
    }
    // The direction is used by both plate types, so it stands outside the branch. A vector that is
    // not a smart object adds nothing.
    if (m_vectorTag && SO_is_smart_object(m_vectorTag)) {
        parents->Insert(m_vectorTag);
        // Mode 3 asks for the parents under the record-edit flags; every other mode uses the plain
        // record flags.
        const int flags = mode == 3 ? SO_PARENTS_FOR_RECORD_EDIT : SO_PARENTS_FOR_RECORD;
        // The host answers records for parents that features made.
        for (tag_t parent : SO_ask_parents_for_frec(m_vectorTag, record, flags)) InsertIfObject(parents, parent);
    }
}

// Builds the labelled list the user sees, appending to the caller's count and array. Null and dead
// objects are dropped in the shared lambda, so the calls below need not test for them.
void PlateParms::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    auto add = [&](tag_t object, const char* label) {
        if (object && OM::TAG_ask_pointer_of_tag(object)) CMCP_append_parent_select(parents, count, object, label);
    };
    if (m_plateType == JA_PLATE_BUILDER_types_Create) {
        if (m_moldFace) add(OM_ask_object_tag(m_moldFace), "Mold Face");
        if (m_curveBoundary) add(OM_ask_object_tag(m_curveBoundary), "Boundary Curve");
        if (m_facePlaneBoundaryObjects)
            for (int j = 0; j < m_facePlaneBoundaryObjects->GetNumOffsetBoundaryObjs(); ++j) {
                SC_collector* c = m_facePlaneBoundaryObjects->GetNthOffsetBoundaryObjs(j);
                // An offset collector without members is not listed, while the mould face and
                // boundary curve are listed whether or not they hold any.
                if (CollectorHasMembers(c)) add(OM_ask_object_tag(c), "Boundary Face or Plane");
            }
        for (int j = 0; j < GetNumOfBodyBoundary(); ++j)
            add(PlateUtil_AskBodyOfReference(GetNthBodyBoundary(j)), "Body Boundary");
    } else {
        if (m_adoptionBody) add(PlateUtil_AskBodyOfReference(m_adoptionBody), "Adopt Body");
        if (m_adoptionBodiesMoldFace) add(OM_ask_object_tag(m_adoptionBodiesMoldFace), "Mold Face");
    }
}

// Expressions and descriptions are pushed in pairs, and entry i of one describes entry i of the
// other. A new expression needs its description at the same place, or all later labels shift.
void PlateParms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                  std::vector<UString>& descriptions) const {
    // The name pointers are the prefix and suffix some features put around
    // their names; the plate's names stand alone.
    if (m_plateStock && !m_plateStock->GetFlagRestrictThicknessToMaterial()) {
        // A thickness restricted to the material is not offered as an expression.
        exps.push_back(m_plateStock->GetThickness());
        descriptions.emplace_back("Plate Thickness");
    }
    // An adopted plate stops here, so the stock thickness is the one expression it can offer.
    if (m_plateType != JA_PLATE_BUILDER_types_Create) return;
    exps.push_back(m_moldFaceOffset);
    descriptions.emplace_back("Mold Face Offset");
    // The opposite thickness is listed only while the stock thickens to two sides, even if the
    // expression exists.
    if (m_plateStock && m_plateStock->GetThickenOption() == JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided) {
        exps.push_back(m_plateStock->GetOppositeThickness());
        descriptions.emplace_back("Opposite Thickness");
    }
    if (m_facePlaneBoundaryObjects)
        for (int j = 0; j < m_facePlaneBoundaryObjects->GetNumDistanceExps(); ++j) {
            exps.push_back(m_facePlaneBoundaryObjects->GetNthDistanceExps(j));
            // The number is the zero-based index: with two offsets the labels end in 0 and 1.
            descriptions.emplace_back(FormatC(TEXT_translate("Boundary Offset %d"), j));
        }
}

// Each input is detached from the plate before its object is logged for deletion, with a local
// pointer keeping hold of it after the member is cleared. The objects go through the update's
// delete log and are not destroyed here.
void PlateParms::ImplementDeleteParms(const FEATURE_RECORD* record) {
    if (!record) return;
    if (SC_collector* c = m_moldFace) {
        SetMoldFace(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(c));
    }
    if (EXP_expression* e = m_moldFaceOffset) {
        SetMoldFaceOffset(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    }
    if (SC_section* s = m_curveBoundary) {
        SetCurveBoundary(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(s));
    }
    if (SC_collector* c = m_adoptionBodiesMoldFace) {
        SetAdoptionBodiesMoldFace(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(c));
    }
    // The list's collectors and offsets are not logged here; PlateBoundaryList::implement_destroy
    // logs them when the list itself is destroyed.
    if (m_facePlaneBoundaryObjects) SetFacePlaneBoundaryObjects(nullptr);
    // The stock stays attached and loses only its two thickness expressions. They are logged
    // first, because the setters below clear the pointers they are read from.
    if (PlateStock* stock = m_plateStock) {
        for (EXP_expression* e : {stock->GetThickness(), stock->GetOppositeThickness()})
            if (e) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
        stock->SetThickness(nullptr);
        stock->SetOppositeThickness(nullptr);
    }
    if (m_plateRegionData) SetPlateRegionData(nullptr);
}

void PlateParms::ImplementProcessBodyInformationNoUpdate(PART_part* part, tag_t body) {
    if (!body) return;
    // An existing name is kept; the default sheet identifier is written only when the body has no
    // string of this title. The preparation attributes below are assigned either way.
    if (!Attr::HasUserAttribute(body, "VUZ_NAME", Attr::TYPE_STRING))
        Attr::SetUserAttribute(body, "Plate Attributes", "VUZ_NAME",
                               Attr::Value(ManPrepUtils::AskDefaultTypeIdentifier(MANPPREP_Body_type_sheet)));
    ManPrepUtils::AssignFeatureBodyManPrepAttributes(part, body, MANPPREP_Body_type_sheet);
}

void PlateParms::implement_get_navigator_substructure(std::vector<OM::Object*>& children) const {
    // What the plate owns shows below it: its boundaries, stock and region.
    for (OM::Object* o : {static_cast<OM::Object*>(m_facePlaneBoundaryObjects),
                          static_cast<OM::Object*>(m_plateStock), static_cast<OM::Object*>(m_plateRegionData)})
        if (o) children.push_back(o);
}

void PlateBoundaryList::implement_check_validity(OM_check_control_s* control) {
    // The three lists run in step: entry j of each belongs to boundary j.
    const int n = GetNumOffsetBoundaryObjs();
    // A mismatch is reported, not repaired: three collectors with three offsets and two flip flags
    // give one report naming all three counts.
    if (GetNumDistanceExps() != n || GetNumFlipFlags() != n)
        OM_check_report(control, this, &m_offsetBoundaryObjsAttId, 5,
                        FormatC("The boundary list of %s holds %d collectors, %d offsets and %d flip flags",
                                OM::OM_ask_debug_name(OM::OM_ask_top_object(this)).c_str(), n, GetNumDistanceExps(),
                                GetNumFlipFlags())
                            .c_str());
}

void PlateBoundaryList::implement_destroy() {
    // The collectors and offsets serve this list alone: they go with it, at
    // the next update (deleting them now would empty the lists being
    // destroyed).
    for (int j = 0; j < GetNumOffsetBoundaryObjs(); ++j)
        if (SC_collector* c = GetNthOffsetBoundaryObjs(j)) UPDATE_log_object_to_delete(OM_ask_object_tag(c));
    // The offsets are walked by their own count, so each is logged even if the lists have fallen
    // out of step.
    for (int j = 0; j < GetNumDistanceExps(); ++j)
        if (EXP_expression* e = GetNthDistanceExps(j)) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
}

}  // namespace Ship
}  // namespace Vemo
