// The pillar-system builder: its inputs and defaults, conversion to and from
// the feature, validation, the split into one feature per pair of
// intersecting structures or per point pair (each from a clone carrying its
// pair and the limits its pillars reach), the section from the
// steel-feature library and the first pillar a preview finds.
#include "ship/no/ind/ShipJA_BasicDesign_PillarSystemBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PointPair_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/jam.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Turns the pillar inputs, either intersecting ship structures or point pairs, into pillar-system
// features and back. init_object makes the empty lists, fills them from an edited feature and then
// adds whatever default is still missing. For a commit, the design-element count says how many
// features there are, ImplementCloneBuilder copies one pair into a fresh builder and
// ImplementConvertBuilderDataToParms writes a builder to its feature. The section sub-builder in
// m_stockData takes part in these steps and is owned by this builder. A preview converts with
// index -1, which takes a sketch from the section instead of committing it.
const char kPillarSystemBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_PillarSystemBuilder";
// These codes are raised by ImplementValidateBuilderData. The first two go out without a text; the
// zero-length one carries a message that names the pair.
const int kTooFewIntersectingStructures = 3686324;
const int kNoPointPair = 3686747;
const int kZeroLengthPointPair = 3686748;
const char kPillarSteelType[] = "Pillar";
using Ship::BasicDesign::PillarSystem;
namespace BDU = Ship::BasicDesign::Utils;

template <typename T>
T* PillarBuilderObjectOf(tag_t tag) {
    // A null tag and an object of another class both give null, so a caller needs one test for the
    // two cases.
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

tag_t PillarBuilderTagOf(const OM::Object* object) { return object ? OM_ask_object_tag(object) : NULL_TAG; }

PART_part* PillarBuilderOwner(const JAX_BASE_BUILDER* builder) {
    // A builder that has no owning part yet works in the current work part, so lists, defaults and
    // point pairs end up in the same part.
    return builder->ask_owning_part() ? builder->ask_owning_part() : CONTEXT_ask_work_part();
}

// A new section sub-builder of the pillar context, editing the spreadsheet
// feature when one is given.
SteelFeatureSpreadsheetBuilder* PillarSectionBuilder(PART_part* owner, FEATURE_RECORD* spreadsheet,
                                                    const std::string& shipNumber) {
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    CM_part* cm = owner ? PART_ask_cm_part_of_part_p(owner) : nullptr;
    return SteelFeatureSpreadsheetBuilderFactory::Create(cm, spreadsheet, kPillarSteelType, shipNumber.c_str(),
                                                        registration.c_str());
}

// The last imported object that is a sketch feature (its tag), 0 for none.
tag_t PillarLastImportedSketch(const SteelFeatureSpreadsheetBuilder* section) {
    int count = 0;
    tag_t* tags = nullptr;
    section->GetImportedSketches(&count, &tags);
    tag_t sketch = NULL_TAG;
    // Counting down and stopping at the first sketch passes over other objects imported after it:
    // for sketch, sketch, curve the tag at index 1 is returned.
    for (int i = count - 1; i >= 0 && !sketch; --i) {
        FEATURE_RECORD* record = FREC_ask_frec_of_object(tags[i]);
        if (record && SKET_is_a_sketch_frec(record)) sketch = tags[i];
    }
    // The array was handed over by GetImportedSketches and is freed here; the tag to return was
    // copied out before.
    SM_free(tags);
    return sketch;
}

}  // namespace

char* PillarSystemBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PillarSystemBuilder");
}

int PillarSystemBuilder::GetFeatureParmsClass(int) const { return PillarSystem::ThisClassId; }

Ship::BasicDesign::ProfileSystem* PillarSystemBuilder::CreateFeatureParms() {
    return Ship::BasicDesign::PillarSystemFactory::Create();
}

PointPairBuilder* PillarSystemBuilder::CreatePointPairBuilder() {
    return PointPairBuilderFactory::Create(PillarBuilderOwner(this));
}

// --- creation ---------------------------------------------------------------------------------

void PillarSystemBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    ProfileSystemBuilder::init_object(part, record);
    PART_part* owner = PillarBuilderOwner(this);
    // The lists must exist before the conversion below, which adds structures and pairs to them
    // without testing for null.
    CreateLists(owner);
    if (record && dynamic_cast<PillarSystem*>(FREC_ask_parms_of_frec(record)))
        ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    // Runs after the conversion because it fills just what is still null: an edited feature keeps
    // its own angle and section, a new one gets the defaults.
    CreateDefaults(owner);
    SetFoundFirstPillar(false);
}

void PillarSystemBuilder::CreateLists(PART_part* owner) {
    // The scope makes the new lists belong to the partition of the owning part; without a part the
    // current partition is used.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetIntersectingShipStructure(SELECT_create_object_list());
    SetLimitingShipStructure(SELECT_create_object_list());
    SetPointPairList(UICOMPJA_list_create(owner));
}

void PillarSystemBuilder::CreateDefaults(PART_part* owner) {
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    // An angle that is already set is left alone. The default is the expression "0" in the part's
    // default angle unit, so the user can edit it like an entered one.
    if (!m_orientationAngle)
        SetOrientationAngle(EXP_create_sys_exp_with_units_all_errors(
            owner ? OM_ask_object_tag(owner) : NULL_TAG, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
    if (!m_stockData) SetStockData(PillarSectionBuilder(owner, nullptr, Ship::CustomerDefault("PMAN_Ship_Number")));
}

// --- design elements and clones ----------------------------------------------------------------

int PillarSystemBuilder::GetNumberOfDesignElements() const {
    switch (m_type) {
        case JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure: {
            const int n = m_intersectingShipStructure ? m_intersectingShipStructure->GetSize() : 0;
            // The count is negative: 4 structures give -(4 * 3 / 2) = -6 and 3 point pairs give
            // -3. A single structure forms no pair and gives 0.
            return n >= 1 ? -(n * (n - 1) / 2) : 0;
        }
        case JA_PILLAR_SYSTEM_BUILDER_Types_Points: return m_pointPairList ? -m_pointPairList->GetCount() : 0;
        default: return 0;
    }
}

void PillarSystemBuilder::DecodeStructurePair(int index, int* k, int* j) {
    // Pairs are numbered row by row, row k holding its k partners 0 to k - 1: index 0 is (1, 0), 1
    // is (2, 0), 2 is (2, 1), 3 is (3, 0). For index 5 the loop stops at row 3, since 4 * 3 / 2 =
    // 6 is above 5, and j = 5 - 3 = 2. Indexes count from 0; the caller rejects negative ones.
    int row = 1;
    while ((row + 1) * row / 2 <= index) ++row;
    *k = row;
    *j = index - row * (row - 1) / 2;
}

void PillarSystemBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    // The clone takes type, section and angle from the source whole, but of the structures or
    // point pairs just the one pair that belongs to the index. References are linked into the work
    // part, where the clone's feature is made.
    auto* source = dynamic_cast<PillarSystemBuilder*>(given);
    if (!source)
        ERROR_raise(kPillarSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    // The generic commit makes the clone without this level's initialisation:
    // its lists are made here, its defaults at the end.
    PART_part* work = CONTEXT_ask_work_part();
    CreateLists(work);
    SetType(source->m_type);

    if (SteelFeatureSpreadsheetBuilder* from = source->m_stockData) {
        // The clone gets a section sub-builder of its own with no spreadsheet feature behind it.
        // cascade_destroy destroys the sub-builder a builder holds, so sharing the source's would
        // leave the source with a destroyed one.
        SteelFeatureSpreadsheetBuilder* section =
            PillarSectionBuilder(work, nullptr, Ship::CustomerDefault("PMAN_Ship_Number"));
        SetStockData(section);
        section->Copy(from);
    }
    if (EXP_expression* angle = source->m_orientationAngle) {
        if (PART_ask_part_of_object(PillarBuilderTagOf(angle)) == work) {
            // Each feature of the commit turns its own pillars: with one
            // expression shared, editing one system's angle would turn them all.
            OM::PartitionScope scope(PART_ask_partition(work));
            // The right-hand side is copied rather than the value, so an angle entered as a
            // formula keeps its formula, in a unit of the same measure.
            SetOrientationAngle(EXP_create_sys_exp_with_units_all_errors(
                OM_ask_object_tag(work), EXP_ask_rhs(angle),
                UNIT_ask_default_unit_obj_for_measure(EXP_ask_unit_type(angle))));
        } else {
            // An angle from another part cannot simply be rebuilt from its text, as that may name
            // expressions of its own part; it goes through the copy service instead.
            EXP_expression* copied = nullptr;
            Ship::CpdUtils(kPillarSystemBuilderSource)->CopyExpression(angle, copied);
            SetOrientationAngle(copied);
        }
    }

    if (m_type == JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure) {
        SetDirection(Ship::LinkIntoWorkPart(source->m_direction));
        const int n = source->m_intersectingShipStructure ? source->m_intersectingShipStructure->GetSize() : 0;
        int k = 0, j = 0;
        DecodeStructurePair(index, &k, &j);
        // Testing k is enough, because j is smaller than k. An index past the last pair leaves
        // both structure lists of the clone empty.
        if (index >= 0 && k < n) {
            const tag_t structureK = source->m_intersectingShipStructure->GetObject(k);
            const tag_t structureJ = source->m_intersectingShipStructure->GetObject(j);
            m_intersectingShipStructure->Add(Ship::LinkIntoWorkPart(structureK));
            m_intersectingShipStructure->Add(Ship::LinkIntoWorkPart(structureJ));
            // Only the limits this pair's pillars reach go with the clone.
            const std::vector<tag_t> selected = source->m_limitingShipStructure
                                                    ? source->m_limitingShipStructure->GetObjects()
                                                    : std::vector<tag_t>();
            std::vector<tag_t> limiting;
            // This list keeps the order of the selected objects, entry for entry, so that a hit on
            // an entity can be led back to the object the user selected.
            for (tag_t s : selected) limiting.push_back(BDU::AskZanEidOfTaggedObject(s));
            double tolerances[2] = {source->m_distanceTolerance, source->m_angleTolerance};
            std::vector<Math::Point3> feet;
            // The feet are the points where the two structures of this pair meet, found with the
            // source's direction and tolerances. They are computed from the source's objects,
            // before anything is linked.
            PillarSystem::GetIntersectionPoints(BDU::AskZanEidOfTaggedObject(structureK),
                                                BDU::AskZanEidOfTaggedObject(structureJ), limiting,
                                                source->m_direction, tolerances, feet);
            std::vector<tag_t> reached;
            for (const Math::Point3& foot : feet) {
                tag_t hit = NULL_TAG;
                Math::Point3 end;
                // Each foot is projected along the direction to the limits. A foot that reaches
                // none adds no limit, but does not stop the search for the others.
                if (!PillarSystem::FindProjectPointToLimitting(&foot, &end, limiting, source->m_direction, tolerances,
                                                               &hit))
                    continue;
                const auto at = std::find(limiting.begin(), limiting.end(), hit);
                if (at == limiting.end()) continue;
                const tag_t object = selected[at - limiting.begin()];
                // Several feet often end on the same structure, for instance three pillars under
                // one deck; it is added once, in the order of first hit.
                if (std::find(reached.begin(), reached.end(), object) == reached.end()) reached.push_back(object);
            }
            for (tag_t object : reached) m_limitingShipStructure->Add(Ship::LinkIntoWorkPart(object));
        }
    } else if (m_type == JA_PILLAR_SYSTEM_BUILDER_Types_Points) {
        const std::vector<tag_t> items =
            source->m_pointPairList ? source->m_pointPairList->GetItems() : std::vector<tag_t>();
        // The index counts incomplete pairs too, matching GetNumberOfDesignElements, which uses
        // the plain list count. For an incomplete pair the clone's list stays empty.
        if (index >= 0 && index < static_cast<int>(items.size())) {
            auto* pair = PillarBuilderObjectOf<PointPairBuilder>(items[index]);
            if (pair && pair->GetPoint1() && pair->GetPoint2()) {
                PointPairBuilder* copy = PointPairBuilderFactory::Create(work);
                copy->SetPoint1(Ship::LinkIntoWorkPart(pair->GetPoint1()));
                copy->SetPoint2(Ship::LinkIntoWorkPart(pair->GetPoint2()));
                m_pointPairList->Append(copy->ask_tag());
            }
        }
    }
    // Comes last so that it supplies an angle or section just where the source had none to copy.
    CreateDefaults(work);
}

// --- conversion ----------------------------------------------------------------------------------

void PillarSystemBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    if (!given)
        ERROR_raise(kPillarSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Ship Basic Design Stiffener System Parms are NULL.");
    auto* parms = dynamic_cast<PillarSystem*>(given);
    if (!parms)
        ERROR_raise(kPillarSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Invalid Pillar System Feature Parms.");
    // Index -1 marks a preview: objects are stored as selected and the section is not committed.
    // Other indexes prepare a real feature, whose references go through its record.
    const bool preview = index == -1;
    FEATURE_RECORD* record = parms->AskRecord();
    parms->SetType(m_type);

    // A section sub-builder without the pillar sections of the ship has no
    // sketch to give: the feature is left without stock data, which its
    // model check reports, and makes its axes without solids.
    if (m_stockData && m_stockData->IsSteelTypeValid()) {
        if (m_stockData->ImportSketch() || m_stockData->GetObjectCount() > 0) {
            m_stockData->RestoreKRUData();
            m_stockData->CacheKRUData();
        }
        if (preview) {
            // A preview refers straight to the sketch, so it leaves no spreadsheet feature behind.
            // Without an imported sketch the temporary system has no stock.
            if (const tag_t sketch = PillarLastImportedSketch(m_stockData)) parms->SetStockData(sketch);
        } else {
            // The section feature is built with the pillar system's own
            // update, not on its own in the middle of a commit.
            FEATURE_RECORD* spreadsheet = m_stockData->get_frec();
            const bool wasLocked = UPDATE_lock();
            // The lock is set just when it was not held before, so an outer holder keeps its lock.
            // Both the normal path and the exception path release it; otherwise updates would stay
            // blocked after a failed commit.
            if (!wasLocked) UPDATE_set_lock_state(true);
            int code = 0;
            try {
                code = m_stockData->commit_feature(&spreadsheet);
            } catch (...) {
                if (!wasLocked) UPDATE_set_lock_state(false);
                throw;
            }
            if (!wasLocked) UPDATE_set_lock_state(false);
            // A returned error is raised after the lock is released, so the release does not
            // depend on how the commit failed.
            if (code) ERROR_raise(kPillarSystemBuilderSource, __LINE__, code, nullptr);
            if (spreadsheet) parms->SetStock(nullptr, OM_ask_object_tag(spreadsheet), record);
        }
    }

    parms->SetOrientationAngle(m_orientationAngle);

    if (m_type == JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure) {
        auto store = [&](SELECT_OBJECT_list* list, auto setCount, auto setNth) {
            // The count is set to 0 before the entries are written. An edit that drops from five
            // structures to two would otherwise keep the last three in the feature.
            const std::vector<tag_t> objects = list ? list->GetObjects() : std::vector<tag_t>();
            (parms->*setCount)(0);
            for (std::size_t i = 0; i < objects.size(); ++i)
                (parms->*setNth)(static_cast<int>(i),
                                 preview ? objects[i] : BDU::AskStoringTaggedObjectOfSolid(record, false, objects[i]));
        };
        store(m_intersectingShipStructure, &PillarSystem::SetNumIntersectingShipStructures,
              &PillarSystem::SetNthIntersectingShipStructure);
        store(m_limitingShipStructure, &PillarSystem::SetNumLimitingShipStructures,
              &PillarSystem::SetNthLimitingShipStructure);
        parms->SetDirection(m_direction);
    } else if (m_type == JA_PILLAR_SYSTEM_BUILDER_Types_Points) {
        // Old pairs are dropped first and complete ones renumbered without gaps: with pair 1 of 0,
        // 1, 2 missing a point, pairs 0 and 2 are stored as 0 and 1.
        parms->SetNumPointPairs(0);
        int n = 0;
        const std::vector<tag_t> items = m_pointPairList ? m_pointPairList->GetItems() : std::vector<tag_t>();
        for (tag_t item : items) {
            auto* pair = PillarBuilderObjectOf<PointPairBuilder>(item);
            if (!pair || !pair->GetPoint1() || !pair->GetPoint2()) continue;
            // The feature gets point-pair objects of its own; the builder's list items are input
            // objects and stay with the builder.
            auto* made = dynamic_cast<Ship::BasicDesign::PointPair*>(
                OM_create_object(Ship::BasicDesign::PointPair::ThisClassId));
            made->SetPoint1(pair->GetPoint1());
            made->SetPoint2(pair->GetPoint2());
            parms->SetNthPointPair(n++, made);
        }
    }
}

void PillarSystemBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    if (!given)
        ERROR_raise(kPillarSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Ship Basic Design Stiffener System parms are NULL.");
    auto* parms = dynamic_cast<PillarSystem*>(given);
    if (!parms)
        ERROR_raise(kPillarSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Invalid Pillar System Feature Parms.");
    PART_part* owner = PillarBuilderOwner(this);
    SetType(parms->GetType());

    if (FEATURE_RECORD* record = parms->AskRecord()) {
        FEATURE_RECORD* spreadsheet = nullptr;
        // The section feature is found among the slaves of the pillar feature by the class of its
        // parms; the search stops at the first one.
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
            if (dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(slave->GetParms())) {
                spreadsheet = slave;
                break;
            }
        std::string shipNumber;
        if (spreadsheet)
            shipNumber = static_cast<Ship::SteelFeatureSpreadsheetParms*>(spreadsheet->GetParms())->GetShipNumber().str();
        // Without a spreadsheet, or with one that holds no ship number, the customer default
        // decides which ship's sections are offered.
        if (shipNumber.empty()) shipNumber = Ship::CustomerDefault("PMAN_Ship_Number");
        SteelFeatureSpreadsheetBuilder* old = m_stockData;
        // The new sub-builder is set before the old one is destroyed, so m_stockData does not
        // point to a destroyed builder in between.
        SetStockData(PillarSectionBuilder(owner, spreadsheet, shipNumber));
        if (old) JAX_destroy_builder(old);
    }
    // This can set a null angle; init_object calls CreateDefaults afterwards, which then makes the
    // zero expression.
    SetOrientationAngle(parms->GetOrientationAngle());

    if (parms->GetType() == JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure) {
        // Stored references are turned back into model entities for the selection. One that no
        // longer leads to an entity is left out, so the list may be shorter than the feature's.
        for (int i = 0; i < parms->GetNumIntersectingShipStructures(); ++i)
            if (const tag_t entity = BDU::AskZanEidOfTaggedObject(parms->GetNthIntersectingShipStructure(i)))
                m_intersectingShipStructure->Add(entity);
        for (int i = 0; i < parms->GetNumLimitingShipStructures(); ++i)
            if (const tag_t entity = BDU::AskZanEidOfTaggedObject(parms->GetNthLimitingShipStructure(i)))
                m_limitingShipStructure->Add(entity);
        SetDirection(parms->GetDirection());
    } else if (parms->GetType() == JA_PILLAR_SYSTEM_BUILDER_Types_Points) {
        for (int i = 0; i < parms->GetNumPointPairs(); ++i) {
            const Ship::BasicDesign::PointPair* pair = parms->GetNthPointPair(i);
            if (!pair) continue;
            // The item is made in the builder's part and joins the list once both points are set.
            PointPairBuilder* item = CreatePointPairBuilder();
            item->SetPoint1(pair->GetPoint1());
            item->SetPoint2(pair->GetPoint2());
            m_pointPairList->Append(item->ask_tag());
        }
    }
}

// --- validation -----------------------------------------------------------------------------------

void PillarSystemBuilder::ImplementValidateBuilderData() {
    // Boundaries are checked first, then the section, then the inputs of the chosen type. The
    // first failure raises, so this order decides which message the user sees.
    ValidateBoundaries();
    if (m_stockData)
        if (int code = m_stockData->validate_nothrow()) ERROR_raise(kPillarSystemBuilderSource, __LINE__, code, nullptr);
    switch (m_type) {
        case JA_PILLAR_SYSTEM_BUILDER_Types_Points: {
            // No pair would commit one empty system; a pair whose points
            // coincide a system whose pillar has no length. A pair still
            // missing a point makes its feature, which says it places
            // nothing.
            const std::vector<tag_t> items = m_pointPairList ? m_pointPairList->GetItems() : std::vector<tag_t>();
            if (items.empty()) ERROR_raise(kPillarSystemBuilderSource, __LINE__, kNoPointPair, nullptr);
            for (std::size_t i = 0; i < items.size(); ++i) {
                auto* pair = PillarBuilderObjectOf<PointPairBuilder>(items[i]);
                double a[3], b[3];
                // A pair whose points cannot be read is passed over here, since there is no length
                // to measure.
                if (!pair || !POINT_ask(pair->GetPoint1(), a) || !POINT_ask(pair->GetPoint2(), b)) continue;
                const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                // A length equal to the tolerance is refused too: with a tolerance of 0.01, points
                // 0.01 apart fail and points 0.02 apart pass. The message counts pairs from 1.
                if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= m_distanceTolerance)
                    ERROR_raisef(kPillarSystemBuilderSource, __LINE__, kZeroLengthPointPair,
                                 "The two points of point pair %zu lie at one place: its pillar would have no length.",
                                 i + 1);
            }
            return;
        }
        case JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure:
            // Two structures are the fewest that form a pair; with one the element count would be
            // 0.
            if (!m_intersectingShipStructure || m_intersectingShipStructure->GetSize() < 2)
                ERROR_raise(kPillarSystemBuilderSource, __LINE__, kTooFewIntersectingStructures, nullptr);
            return;
        default:
            ERROR_raise(kPillarSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Invalid pillar system type.");
    }
}

// --- preview, commit, destruction -------------------------------------------------------------------

void PillarSystemBuilder::UpdateFirstPillarInfoWithParms(PillarSystem* parms) {
    if (!parms) return;
    Math::Point3 start{0, 0, 0};
    Math::Vector3 direction{0, 0, 1};
    const bool found = parms->GetFirstPillarInfo(&start, &direction);
    // The flag is cleared when nothing was found, while the old coordinates stay in the fields.
    // GetFirstPillarInfo tests the flag and so does not hand out those stale values.
    SetFoundFirstPillar(found);
    if (!found) return;
    // The arrays below are written directly, not through setters, so the object is logged for undo
    // by hand first, unless it is flagged as not logged.
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    const double s[3] = {start.x, start.y, start.z}, d[3] = {direction.x, direction.y, direction.z};
    std::copy(s, s + 3, m_firstPillarStartPoint);
    std::copy(d, d + 3, m_firstPillarDirection);
}

bool PillarSystemBuilder::GetFirstPillarInfo(Math::Point3* start, Math::Vector3* direction) const {
    // On false the outputs keep what the caller put in them. Either output may be null when the
    // caller wants just the other.
    if (!m_foundFirstPillar) return false;
    if (start) *start = {m_firstPillarStartPoint[0], m_firstPillarStartPoint[1], m_firstPillarStartPoint[2]};
    if (direction) *direction = {m_firstPillarDirection[0], m_firstPillarDirection[1], m_firstPillarDirection[2]};
    return true;
}

void PillarSystemBuilder::PostCreatePreview(Ship::BasicDesign::ProfileSystem* given) {
    // Parms of another class become null in the cast, and the earlier result is then left as it
    // was.
    UpdateFirstPillarInfoWithParms(dynamic_cast<PillarSystem*>(given));
}

void PillarSystemBuilder::PostProcess() {
    // When a feature was edited the choice stays as it is.
    if (!IsEditing() && m_stockData) m_stockData->ClearBuilderData();
}

void PillarSystemBuilder::cascade_destroy() {
    if (SteelFeatureSpreadsheetBuilder* section = m_stockData) {
        // The member is cleared before the sub-builder is destroyed, so the base class teardown
        // that follows finds no pointer to it.
        SetStockData(nullptr);
        JAX_destroy_builder(section);
    }
    ProfileSystemBuilder::cascade_destroy();
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
