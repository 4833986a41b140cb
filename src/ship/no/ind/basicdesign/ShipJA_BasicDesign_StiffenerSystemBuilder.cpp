// The stiffener-system builder: its inputs and defaults, conversion to and
// from the feature, validation, the split into one feature per definition
// element and ship structure (clones in the structure's part) and the stock
// lent to a preview.
#include "ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlanePair_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/basicdesign/ship_profile_system_stock.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/commit_services.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_attribute.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/update.h"
#include "vemo/weld.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Splits one set of stiffener inputs into design elements, each pairing a ship structure with one
// curve loop, plane, offset step or whole point set. Elements are numbered structure by structure,
// and GetDesignElement and ImplementCloneBuilder must divide an index the same way. A clone holds
// the inputs of a single element, which ImplementConvertBuilderDataToParms writes to feature
// parms; index -1 writes the full inputs for a preview instead. Lists have to exist before
// conversion or cloning fills them, and CreateDefaults runs after both because it supplies just
// what is still null.
const char kStiffenerSystemBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder";
using Ship::BasicDesign::StiffenerSystem;
namespace BDU = Ship::BasicDesign::Utils;

// Codes raised by ImplementValidateBuilderData: an edit whose curves do not hold exactly one loop,
// an offset count below 1, and fewer than two entries in both the plane pair list and the point
// list.
const int kCurvesNotOneLoop = 3686321;
const int kOffsetNumberTooSmall = 3686322;
const int kTooFewPoints = 3686323;

template <typename T>
T* StiffenerObjectOf(tag_t tag) {
    // A zero tag and an object of another class both give null, so callers test the result instead
    // of the class first.
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

tag_t StiffenerTagOf(const OM::Object* object) { return object ? OM_ask_object_tag(object) : NULL_TAG; }

// An occurrence's prototype; any other object itself.
tag_t StiffenerPrototype(tag_t object) {
    const tag_t prototype = object ? OCC_ask_prototype(object) : NULL_TAG;
    return prototype ? prototype : object;
}

// The object a clone in the work part uses for one of the source's.
tag_t StiffenerInWorkPart(tag_t object) {
    if (!object) return object;
    const tag_t prototype = StiffenerPrototype(object);
    // A prototype that already lives in the work part is used directly; one from another part has
    // to be mapped into it, since the clone's inputs belong in the work part.
    if (PART_ask_part_of_object(prototype) == CONTEXT_ask_work_part()) return prototype;
    return Ship::CpdUtils(__FILE__)->MapObjectIntoElement(prototype);
}

// The point an item of the point list stands for; 0 when it holds none.
tag_t StiffenerPointOfItem(tag_t item) {
    double at[3];
    // The coordinates are discarded: the call serves to tell whether the item is a point.
    return item && POINT_ask(item, at) ? item : NULL_TAG;
}

// Restores the update lock state however the stock step ends.
class StiffenerUpdateLock {
public:
    // Keeps the state UPDATE_lock returns, which the destructor sets again. An exception from the
    // stock commit therefore cannot leave the lock state changed.
    StiffenerUpdateLock() : m_state(UPDATE_lock()) {}
    ~StiffenerUpdateLock() { UPDATE_set_lock_state(m_state); }

private:
    bool m_state;
};

}  // namespace

char* StiffenerSystemBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.StiffenerSystemBuilder");
}

// The index is ignored: every design element makes the same class of feature.
int StiffenerSystemBuilder::GetFeatureParmsClass(int) const { return StiffenerSystem::ThisClassId; }

Ship::BasicDesign::ProfileSystem* StiffenerSystemBuilder::CreateFeatureParms() {
    return Ship::BasicDesign::StiffenerSystemFactory::Create();
}

PlanePairBuilder* StiffenerSystemBuilder::CreatePlanePairBuilder() {
    // Pairs are made in the builder's own part, or in the work part while the builder has none.
    return PlanePairBuilderFactory::Create(ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part());
}

// --- creation ---------------------------------------------------------------------------------

void StiffenerSystemBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    // The order below matters: the base class first, then the lists that the conversion appends
    // to, then the weld builder, then the feature's data, and the defaults for whatever is left.
    ProfileSystemBuilder::init_object(part, record);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    CreateLists(owner);
    {
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        auto* manager = static_cast<JAM::WeldManager_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
        // Without a weld manager or a part the builder goes on with no weld builder, so m_weld can
        // be null and implement_destroy checks for that.
        if (manager && owner) {
            const tag_t weld =
                manager->CreateCharacteristicsBuilder(OM_ask_object_tag(owner), StiffenerTagOf(record), GetWeldType());
            SetWeld(reinterpret_cast<WeldJA::CharacteristicsBuilder*>(OM::TAG_ask_pointer_of_tag(weld)));
        }
    }
    // The conversion raises on parms of another class, so it is called only when the record really
    // holds a stiffener system. A new builder has no record and skips it.
    if (record && dynamic_cast<StiffenerSystem*>(FREC_ask_parms_of_frec(record)))
        ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    // Curves, distances and the angle taken from a feature are in place by now and are kept; those
    // the feature holds as null get a new object here.
    CreateDefaults();
}

void StiffenerSystemBuilder::CreateLists(PART_part* owner) {
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    // These setters replace the lists without looking at the old ones, so this has to run before
    // anything is added to them.
    SetShipStructure(SELECT_create_object_list());
    SetProjectionDirection(PROJDIR_create(owner));
    SetPlanes(SELECT_create_object_list());
    SetPlaneList(UICOMPJA_list_create(owner));
    SetPlanePairList(UICOMPJA_list_create(owner));
    SetPointList(UICOMPJA_list_create(owner));
}

void StiffenerSystemBuilder::CreateDefaults() {
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    // Each input is made only while it is null. That lets init_object and ImplementCloneBuilder
    // both end with this method without losing a value they have set.
    if (!m_stockData) SetStockData(StiffenerStockBuilderFactory::Create(owner, nullptr));
    if (!m_curves) {
        const tag_t section = SC_create_section();
        const double distance = MODL_ask_distance_tolerance();
        // The second tolerance is 95 percent of the distance tolerance, so it stays just below it:
        // a distance tolerance of 0.01 gives 0.0095.
        SC_section_set_tolerances(section, distance, 0.95 * distance, MODL_ask_angle_tolerance());
        SetCurves(StiffenerObjectOf<SC_section>(section));
    }
    // Every missing distance gets its own zero expression in the part's default length unit. One
    // shared expression would make a change to one distance move the others.
    auto length = [&]() {
        return EXP_create_sys_exp_with_units_all_errors(ownerTag, "0",
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    };
    if (!m_offsetDistance) SetOffsetDistance(length());
    if (!m_offsetSpacing) SetOffsetSpacing(length());
    if (!m_offsetDistanceStart) SetOffsetDistanceStart(length());
    if (!m_offsetSpacingStart) SetOffsetSpacingStart(length());
    if (!m_offsetDistanceEnd) SetOffsetDistanceEnd(length());
    if (!m_offsetSpacingEnd) SetOffsetSpacingEnd(length());
    if (!m_orientationAngle)
        SetOrientationAngle(EXP_create_sys_exp_with_units_all_errors(
            ownerTag, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
}

// --- design elements ----------------------------------------------------------------------------

void StiffenerSystemBuilder::AskSelectedPlanes(std::vector<tag_t>& planes) const {
    // The directly selected planes come first and the plane list after them. The clone picks its
    // plane by position in this sequence, so the order must be the same on every call.
    if (m_planes)
        for (tag_t p : m_planes->GetObjects()) planes.push_back(p);
    // Entries of the plane list that give no plane are left out, so they neither count as elements
    // nor shift a clone onto an empty plane.
    for (int i = 0; m_planeList && i < m_planeList->GetCount(); ++i)
        if (const tag_t plane = GetPlaneFromList(m_planeList, i)) planes.push_back(plane);
}

int StiffenerSystemBuilder::AskElementsPerStructure() const {
    switch (m_type) {
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Curves:
            // Every loop of the section makes its own stiffener, so a section with three loops
            // gives three elements on each structure; no section gives none.
            return m_curves ? static_cast<int>(SC_section_ask_loops(StiffenerTagOf(m_curves)).size()) : 0;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Planes: {
            std::vector<tag_t> planes;
            AskSelectedPlanes(planes);
            return static_cast<int>(planes.size());
        }
        case JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes: return m_offsetNumber;
        // All points or plane pairs together define a single stiffener, so their number does not
        // change the element count.
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Points: return 1;
        default: return 0;
    }
}

int StiffenerSystemBuilder::GetNumberOfDesignElements() const {
    if (!m_shipStructure) return 0;
    // The count is returned negated, and the methods here that need it negate it again. Three
    // planes on two structures give -6; no structure or no plane gives 0.
    return -(AskElementsPerStructure() * m_shipStructure->GetSize());
}

tag_t StiffenerSystemBuilder::GetDesignElement(int index) const {
    const int n = -GetNumberOfDesignElements();
    const int s = m_shipStructure ? m_shipStructure->GetSize() : 0;
    // With n above zero and a multiple of s, n / s is at least 1, so the division below cannot be
    // by zero.
    if (n <= 0 || s <= 0 || index < 0) return NULL_TAG;
    // Elements run through all of one structure before the next. With 6 elements on 2 structures
    // each has 3, so index 4 falls on structure 1, and index 6 gives 2, which is past the end.
    const int structure = index / (n / s);
    if (structure >= s) return NULL_TAG;
    // The part comes from the body behind the selected occurrence, not from the assembly in which
    // it was picked. A structure with no body gives no part.
    const tag_t body = BDU::AskZanEidOfTaggedObject(StiffenerPrototype(m_shipStructure->GetObject(structure)));
    PART_part* part = body ? PART_ask_part_of_object(body) : nullptr;
    return part ? OM_ask_object_tag(part) : NULL_TAG;
}

// --- conversion ----------------------------------------------------------------------------------

void StiffenerSystemBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    // Null parms raise an error, while parms of another class are left untouched without one.
    if (!given)
        ERROR_raise(kStiffenerSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Ship Basic Design Stiffener System Parms are NULL.");
    auto* parms = dynamic_cast<StiffenerSystem*>(given);
    if (!parms) return;
    // Index -1 stands for the preview, which takes the full selection and borrows the stock; any
    // other index writes a feature that takes over its stock.
    const bool preview = index == -1;
    FEATURE_RECORD* record = parms->AskRecord();
    parms->SetType(m_type);

    if (m_stockData) {
        StiffenerUpdateLock lock;
        if (!preview) {
            // The stock is committed before it is asked for, so the feature gets an object that
            // carries the current inputs.
            m_stockData->commit();
            Ship::StiffenerStock* stock = m_stockData->GetStiffenerStockObject();
            parms->SetStock(stock, NULL_TAG, record);
            if (stock) {
                // The stock now belongs to the feature. The stock builder lets go of the plate
                // stock and then the stiffener stock, so that destroying it does not touch what
                // the feature uses.
                if (m_stockData->GetPlateStockData()) m_stockData->GetPlateStockData()->SetPlateStockObject(nullptr);
                m_stockData->SetStiffenerStockObject(nullptr);
            }
        } else {
            // A preview gets the builder's own stock on loan; PostCreatePreview takes it out of
            // the parms again.
            m_stockData->CommitForPreview(IsEditing());
            parms->SetStiffenerStock(m_stockData->GetStiffenerStockObject());
        }
    }

    const std::vector<tag_t> structures = m_shipStructure ? m_shipStructure->GetObjects() : std::vector<tag_t>();
    // The count is reset first so that structures from an earlier conversion do not remain behind
    // a shorter list.
    parms->SetNumShipStructures(0);
    // A preview refers to the selected bodies themselves, while a feature refers to the object
    // that stores each body for its record.
    for (std::size_t i = 0; i < structures.size(); ++i)
        parms->SetNthShipStructure(static_cast<int>(i), preview ? structures[i]
                                                                : BDU::AskStoringTaggedObjectOfSolid(
                                                                      record, false, structures[i]));

    parms->SetSwitchSide(m_switchSide);
    parms->SetReverse(m_reverse);
    parms->SetOrientationMethod(m_orientationMethod);
    parms->SetOrientationAngle(m_orientationAngle);
    // The vector is written only for the method that reads it; with another method the parms keep
    // the vector they had.
    if (m_orientationMethod == JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods_Vector)
        parms->SetOrientationVector(m_orientationVector);

    // Only curves and points are projected, so the other types leave the projection settings
    // alone.
    if (m_type == JA_STIFFENER_SYSTEM_BUILDER_Types_Curves || m_type == JA_STIFFENER_SYSTEM_BUILDER_Types_Points) {
        const int projection = m_projectionDirection ? m_projectionDirection->GetType() : PROJDIR_TYPE_NONE;
        parms->SetProjectionType(projection);
        // The direction is passed on for the along type alone; for every other type the vector is
        // cleared, so none is left from an earlier setting.
        parms->SetProjectionVector(projection == PROJDIR_TYPE_ALONG
                                       ? StiffenerObjectOf<DIRR>(m_projectionDirection->GetDirection())
                                       : nullptr);
    }

    switch (m_type) {
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Curves: parms->SetCurves(m_curves); break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Planes: {
            std::vector<tag_t> planes;
            AskSelectedPlanes(planes);
            // The preview fills the plane list with every plane, whereas a feature has one plane.
            // Clearing the list first also empties it for the feature.
            parms->SetNumPlanes(0);
            if (preview) {
                for (std::size_t i = 0; i < planes.size(); ++i) parms->SetNthPlane(static_cast<int>(i), planes[i]);
            } else {
                // A clone holds at most one plane, so the first is its whole input.
                parms->SetPlane(planes.empty() ? NULL_TAG
                                               : BDU::AskStoringTaggedObjectOfSolid(record, false, planes.front()));
            }
            break;
        }
        case JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes:
            parms->SetOffsetSpacingMode(m_offsetSpacingMode);
            parms->SetMeasureAlongMode(m_measureAlongMode);
            parms->SetOffsetDistance(m_offsetDistance);
            parms->SetOffsetDistanceStart(m_offsetDistanceStart);
            parms->SetOffsetDistanceEnd(m_offsetDistanceEnd);
            parms->SetOffsetPlane(m_offsetPlane);
            // The count and the spacings matter only to the preview, which shows all offsets at
            // once. A clone has already added its share of the spacing to its distances.
            if (preview) {
                parms->SetOffsetNumber(m_offsetNumber);
                parms->SetOffsetSpacing(m_offsetSpacing);
                parms->SetOffsetSpacingStart(m_offsetSpacingStart);
                parms->SetOffsetSpacingEnd(m_offsetSpacingEnd);
            }
            break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Points: {
            const std::vector<tag_t> pairs = m_planePairList ? m_planePairList->GetItems() : std::vector<tag_t>();
            if (!pairs.empty()) {
                parms->SetNumPlanePairs(0);
                int n = 0;
                for (tag_t item : pairs) {
                    auto* pair = StiffenerObjectOf<PlanePairBuilder>(item);
                    // Pairs with a missing plane are skipped, and n advances only for stored
                    // pairs, which keeps the indices without gaps: if the second of three is
                    // incomplete, the others are stored as 0 and 1.
                    if (!pair || !pair->GetPlane1() || !pair->GetPlane2()) continue;
                    auto* made = dynamic_cast<Ship::BasicDesign::PlanePair*>(
                        OM_create_object(Ship::BasicDesign::PlanePair::ThisClassId));
                    made->SetPlane1(pair->GetPlane1());
                    made->SetPlane2(pair->GetPlane2());
                    parms->SetNthPlanePair(n++, made);
                }
            }
            const std::vector<tag_t> points = m_pointList ? m_pointList->GetItems() : std::vector<tag_t>();
            if (!points.empty()) {
                parms->SetNumPoints(0);
                int n = 0;
                // Items that are not points are passed over in the same way, so the stored points
                // are numbered from 0 without gaps.
                for (tag_t item : points)
                    if (const tag_t point = StiffenerPointOfItem(item)) parms->SetNthPoint(n++, point);
            }
            break;
        }
        default: break;
    }
    parms->SetEndCutStart(m_endCutStart);
    parms->SetEndCutEnd(m_endCutEnd);
}

void StiffenerSystemBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    if (!given)
        ERROR_raise(kStiffenerSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Ship Basic Design Stiffener System parms are NULL.");
    auto* parms = dynamic_cast<StiffenerSystem*>(given);
    if (!parms)
        ERROR_raise(kStiffenerSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Invalid Stiffener Feature Parms.");
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    SetType(static_cast<JA_STIFFENER_SYSTEM_BUILDER_Types>(parms->GetType()));
    // A stored structure whose body can no longer be found is left out of the selection.
    for (int i = 0; i < parms->GetNumShipStructures(); ++i)
        if (const tag_t body = BDU::AskZanEidOfTaggedObject(parms->GetNthShipStructure(i))) m_shipStructure->Add(body);
    // The default stock builder cannot take on an existing stock, so it is replaced. It is
    // detached before it is destroyed so that the builder never refers to a destroyed object.
    if (StiffenerStockBuilder* old = m_stockData) {
        SetStockData(nullptr);
        JAX_destroy_builder(old);
    }
    SetStockData(StiffenerStockBuilderFactory::Create(owner, parms->GetStiffenerStock()));
    SetSwitchSide(parms->GetSwitchSide());
    SetReverse(parms->GetReverse());
    SetCurves(parms->GetCurves());
    m_projectionDirection->SetType(parms->GetProjectionType());
    if (parms->GetProjectionVector()) m_projectionDirection->SetDirection(StiffenerTagOf(parms->GetProjectionVector()));
    if (const tag_t plane = parms->GetPlane()) {
        // Datum planes and planes that are not smart objects go back to the selection, smart
        // planes to the plane list. Each plane goes to one of the two, since AskSelectedPlanes
        // would count it twice otherwise.
        if (StiffenerObjectOf<DPLANE>(plane) || (StiffenerObjectOf<PLANE>(plane) && !SO_is_smart_object(plane)))
            m_planes->Add(plane);
        else if (StiffenerObjectOf<PLANE>(plane))
            AddPlaneToList(m_planeList, plane);
    }
    SetOffsetPlane(parms->GetOffsetPlane());
    SetOffsetSpacingMode(static_cast<JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes>(parms->GetOffsetSpacingMode()));
    SetOffsetDistance(parms->GetOffsetDistance());
    SetOffsetDistanceStart(parms->GetOffsetDistanceStart());
    SetOffsetDistanceEnd(parms->GetOffsetDistanceEnd());
    SetMeasureAlongMode(static_cast<JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes>(parms->GetMeasureAlongMode()));
    // A feature is one element and its distance already includes its offset step, so an edit
    // starts from a count of 1.
    SetOffsetNumber(1);
    if (parms->GetNumPlanePairs() > 0) {
        SetPointMethod(JA_STIFFENER_SYSTEM_BUILDER_PointMethods_Planes);
        for (int i = 0; i < parms->GetNumPlanePairs(); ++i) {
            const Ship::BasicDesign::PlanePair* pair = parms->GetNthPlanePair(i);
            if (!pair) continue;
            PlanePairBuilder* item = CreatePlanePairBuilder();
            item->SetPlane1(pair->GetPlane1());
            item->SetPlane2(pair->GetPlane2());
            m_planePairList->Append(item->ask_tag());
        }
    }
    if (parms->GetNumPoints() > 0) {
        // Set after the plane pair method, so the points method wins when a feature holds both.
        SetPointMethod(JA_STIFFENER_SYSTEM_BUILDER_PointMethods_Points);
        for (int i = 0; i < parms->GetNumPoints(); ++i) m_pointList->Append(parms->GetNthPoint(i));
    }
    SetEndCutStart(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(parms->GetEndCutStart()));
    SetEndCutEnd(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(parms->GetEndCutEnd()));
    SetOrientationMethod(static_cast<JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods>(parms->GetOrientationMethod()));
    SetOrientationVector(parms->GetOrientationVector());
    SetOrientationAngle(parms->GetOrientationAngle());
}

// --- validation -----------------------------------------------------------------------------------

void StiffenerSystemBuilder::ImplementValidateBuilderData() {
    ValidateBoundaries();
    auto raise = [](int line, int code) { ERROR_raise(kStiffenerSystemBuilderSource, line, code, nullptr); };
    // The enumerations the features take are checked before any element is
    // made: a value out of range refuses the commit with nothing written.
    using Ship::BasicDesign::StiffenerSystem;
    // The checks take the limits from the feature's attributes, so the builder and the feature
    // cannot disagree on the permitted values.
    ProfileStock::CheckRange(StiffenerSystem::m_offsetSpacingModeAttId, m_offsetSpacingMode);
    ProfileStock::CheckRange(StiffenerSystem::m_measureAlongModeAttId, m_measureAlongMode);
    ProfileStock::CheckRange(StiffenerSystem::m_endCutStartAttId, m_endCutStart);
    ProfileStock::CheckRange(StiffenerSystem::m_endCutEndAttId, m_endCutEnd);
    ProfileStock::CheckRange(StiffenerSystem::m_orientationMethodAttId, m_orientationMethod);
    if (m_stockData)
        if (int code = m_stockData->validate_nothrow()) raise(__LINE__, code);
    // A direction is checked only when something is to be projected; with type none a missing
    // direction is no error.
    if (m_projectionDirection && m_projectionDirection->GetType() != PROJDIR_TYPE_NONE)
        if (int code = m_projectionDirection->CheckDirection()) raise(__LINE__, code);
    switch (m_type) {
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Curves:
            // An existing feature can hold only one loop, so an edit with two loops is refused. A
            // new builder may have several, since each loop becomes a feature of its own.
            if (IsEditing() && AskElementsPerStructure() != 1) raise(__LINE__, kCurvesNotOneLoop);
            break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes:
            if (m_offsetNumber < 1) raise(__LINE__, kOffsetNumberTooSmall);
            break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Points: {
            const int pairs = m_planePairList ? m_planePairList->GetCount() : 0;
            const int points = m_pointList ? m_pointList->GetCount() : 0;
            // Either list is enough by itself: two points with no pairs pass, but one point and
            // one pair are refused.
            if (pairs < 2 && points < 2) raise(__LINE__, kTooFewPoints);
            break;
        }
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Planes: break;
        default:
            ERROR_raise(kStiffenerSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Invalid stiffener system type.");
    }
}

// --- clones ----------------------------------------------------------------------------------------

void StiffenerSystemBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<StiffenerSystemBuilder*>(given);
    if (!source)
        ERROR_raise(kStiffenerSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    // The generic commit makes the clone without this level's initialisation:
    // its empty lists are made here, the defaults it still lacks at the end.
    PART_part* work = CONTEXT_ask_work_part();
    CreateLists(work);
    SetType(static_cast<JA_STIFFENER_SYSTEM_BUILDER_Types>(source->m_type));
    // With no elements there is nothing to share out, and the division below would have a zero
    // divisor, so the clone just gets its defaults.
    const int n = -source->GetNumberOfDesignElements();
    if (!source->m_shipStructure || n <= 0) {
        CreateDefaults();
        return;
    }
    const int s = source->m_shipStructure->GetSize();
    const int perStructure = n / s;
    // The remainder selects the loop, plane or offset step and the quotient selects the structure.
    // With 3 elements per structure, index 4 gives k = 1 on structure 1, in line with
    // GetDesignElement.
    const int k = index % perStructure;
    const int structure = index / perStructure;
    const tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
    CPD::ICPDUtils* cpd = Ship::CpdUtils(__FILE__);

    SetSwitchSide(source->m_switchSide);
    SetReverse(source->m_reverse);
    m_shipStructure->Clear();
    // The clone keeps just the one structure of its element, so its own conversion writes a single
    // structure.
    if (const tag_t t = StiffenerInWorkPart(source->m_shipStructure->GetObject(structure))) m_shipStructure->Add(t);

    StiffenerStockBuilder* stock = nullptr;
    // The stock is copied, not shared, because each feature takes over the stock it is given. If
    // the source has none, CreateDefaults makes one at the end.
    if (source->m_stockData) source->m_stockData->CloneToWorkOcc(&stock);
    SetStockData(stock);

    SetOrientationMethod(static_cast<JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods>(source->m_orientationMethod));
    if (EXP_expression* angle = source->m_orientationAngle) {
        // From here implement_destroy only lets go of the angle and the weld builder, so
        // destroying the clone leaves the source's objects in place.
        m_sharesSourceObjects = true;
        SetOrientationAngle(PART_ask_part_of_object(StiffenerTagOf(angle)) == work
                                ? angle
                                : StiffenerObjectOf<EXP_expression>(cpd->MapObjectIntoElement(StiffenerTagOf(angle))));
    }
    if (source->m_orientationMethod == JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods_Vector)
        SetOrientationVector(StiffenerInWorkPart(source->m_orientationVector));

    if (m_type == JA_STIFFENER_SYSTEM_BUILDER_Types_Curves || m_type == JA_STIFFENER_SYSTEM_BUILDER_Types_Points) {
        const int projection = source->m_projectionDirection->GetType();
        m_projectionDirection->SetType(projection);
        // A direction is copied just for the two types that use one; for the others the clone
        // keeps the direction it was made with.
        if (projection == PROJDIR_TYPE_VECTOR || projection == PROJDIR_TYPE_ALONG)
            m_projectionDirection->SetDirection(StiffenerInWorkPart(source->m_projectionDirection->GetDirection()));
    }
    switch (m_type) {
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Curves:
            // Copies loop k alone, so every clone has a section with a single loop.
            if (source->m_curves)
                SetCurves(StiffenerObjectOf<SC_section>(cpd->CopySectionLoop(StiffenerTagOf(source->m_curves), k, 0, 0)));
            break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Planes: {
            std::vector<tag_t> planes;
            source->AskSelectedPlanes(planes);
            m_planes->Clear();
            // The clone's single plane goes into the selection even if the source had it in the
            // plane list; AskSelectedPlanes reads both.
            if (k < static_cast<int>(planes.size())) m_planes->Add(StiffenerInWorkPart(planes[k]));
            break;
        }
        case JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes: {
            SetOffsetSpacingMode(
                static_cast<JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes>(source->m_offsetSpacingMode));
            SetMeasureAlongMode(static_cast<JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes>(source->m_measureAlongMode));
            // Missing expressions count as 0. The results are written as plain numbers into new
            // expressions in the work part, so a clone's distance does not refer to the source's
            // expressions.
            auto value = [](EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; };
            auto made = [&](double v) {
                return EXP_create_sys_exp_with_units_all_errors(
                    workTag, EXP_format_value(v).utf8_str(), UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
            };
            if (source->m_offsetSpacingMode == JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Single) {
                // The step is added to the first distance: with distance 100 and spacing 50,
                // clones 0, 1 and 2 get 100, 150 and 200.
                SetOffsetDistance(made(value(source->m_offsetDistance) + k * value(source->m_offsetSpacing)));
            } else if (source->m_offsetSpacingMode == JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Double) {
                // Start and end advance separately, so the offsets may fan out: a start of 100
                // with spacing 50 and an end of 120 with spacing 60 give 200 and 240 for k = 2.
                SetOffsetDistanceStart(
                    made(value(source->m_offsetDistanceStart) + k * value(source->m_offsetSpacingStart)));
                SetOffsetDistanceEnd(made(value(source->m_offsetDistanceEnd) + k * value(source->m_offsetSpacingEnd)));
            }
            SetOffsetPlane(StiffenerInWorkPart(source->m_offsetPlane));
            break;
        }
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Points: {
            for (tag_t item : source->m_planePairList->GetItems()) {
                auto* pair = StiffenerObjectOf<PlanePairBuilder>(item);
                if (!pair || !pair->GetPlane1() || !pair->GetPlane2()) continue;
                const tag_t p1 = StiffenerInWorkPart(pair->GetPlane1()), p2 = StiffenerInWorkPart(pair->GetPlane2());
                // A pair counts only with both planes, so it is dropped when either has no
                // counterpart in the work part.
                if (!p1 || !p2) continue;
                PlanePairBuilder* copy = PlanePairBuilderFactory::Create(work);
                copy->SetPlane1(p1);
                copy->SetPlane2(p2);
                m_planePairList->Append(copy->ask_tag());
            }
            // Every point is copied whatever the index, because the point set as a whole is one
            // element.
            for (tag_t item : source->m_pointList->GetItems())
                if (const tag_t point = StiffenerPointOfItem(item)) m_pointList->Append(StiffenerInWorkPart(point));
            break;
        }
        default: break;
    }
    if (m_weld != source->m_weld) {
        // The clone's own weld builder gives way to the source's.
        if (m_weld) UPDATE_log_object_to_delete(StiffenerTagOf(reinterpret_cast<const OM::Object*>(m_weld)));
        // Without this flag, destroying the clone would log the source's weld builder for deletion
        // while other clones still need it.
        m_sharesSourceObjects = true;
        SetWeld(source->m_weld);
    }
    SetEndCutStart(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(source->m_endCutStart));
    SetEndCutEnd(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(source->m_endCutEnd));
    // Fills what the source did not supply, such as the distances the chosen spacing mode does not
    // use, which become zero.
    CreateDefaults();
}

// --- commit, preview, destruction -------------------------------------------------------------------

void StiffenerSystemBuilder::PostCreatePreview(Ship::BasicDesign::ProfileSystem* given) {
    auto* parms = dynamic_cast<StiffenerSystem*>(given);
    if (!parms || !parms->GetStiffenerStock()) return;
    // For a new system the sketch reference is cleared before the stock goes back to the builder;
    // during an edit the stock keeps it.
    if (!IsEditing()) parms->GetStiffenerStock()->SetSpreadsheetSketchFeature(NULL_TAG);
    // The stock was lent: it stays the builder's.
    OM::ReleaseSubObject(parms, StiffenerSystem::m_stiffenerStockAttId);
}

void StiffenerSystemBuilder::PostCreate(FEATURE_RECORD* record) {
    // A clone holds its source's weld builder, so the features made from one set of inputs all
    // receive the same weld settings.
    ProfileStock::ApplyWeld(StiffenerTagOf(reinterpret_cast<const OM::Object*>(m_weld)), record);
}

void StiffenerSystemBuilder::PostProcess() {
    // The library choice is reset only after creation; an edit leaves it as it is.
    if (!IsEditing()) ProfileStock::ResetLibraryChoice(m_stockData);
}

void StiffenerSystemBuilder::implement_destroy() {
    // The stock builder is the builder's own (a clone's is its own copy).
    if (StiffenerStockBuilder* stock = m_stockData) {
        // The field is cleared before the stock builder is destroyed, so it never refers to a
        // destroyed object.
        SetStockData(nullptr);
        JAX_destroy_builder(stock);
    }
    // What a clone shares with its source stays with the source; the weld
    // builder the builder made goes with it.
    if (m_sharesSourceObjects) {
        // Setting both to null drops the references and deletes nothing.
        SetWeld(nullptr);
        SetOrientationAngle(nullptr);
    } else if (m_weld) {
        // The tag is read before the field is cleared, since it is still needed to log the weld
        // builder for deletion.
        const tag_t weld = StiffenerTagOf(reinterpret_cast<const OM::Object*>(m_weld));
        SetWeld(nullptr);
        UPDATE_log_object_to_delete(weld);
    }
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
