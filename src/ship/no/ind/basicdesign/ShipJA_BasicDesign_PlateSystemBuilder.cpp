// The plate-system builder: the inputs all plate-system kinds share, their
// conversion to and from the feature, validation in its fixed order, clones
// for design elements, the region body and the preview sheets.
#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"

#include <exception>

#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_boundary_edges.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/commit_services.h"
#include "vemo/occurrence.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/kernel_types.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/smart_object.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/weld.h"
#include "vemo/point_feature.h"
#include "vemo/select_region_list.h"
#include "vemo/jam_list.h"
#include "ship/no/ind/ja_features_ship_design_plate_system_builder_jam.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Holds the inputs common to plate systems and moves them between the builder, the feature and the
// preview. init_object makes the sub-builders, then loads an edited feature or sets defaults. A
// preview checks the inputs, writes them to temporary parms and builds sheets under an undo mark,
// so a failure leaves no trace. Region picks live on a hidden region body and are carried as plain
// points whenever that body or the list is renewed. Clones share some objects with their source,
// recorded in m_sharesSourceObjects, which destruction obeys.
const char kPlateSystemBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder";
using Ship::BasicDesign::PlateSystem;
namespace BDU = Ship::BasicDesign::Utils;

// Codes of the module's table.
const int kInvalidTightness = 3686275;
// The validation adds the slot number to this code: slot 0 raises 3686276 and slot 5 raises
// 3686281, just below the boundary code. A code inserted between them would break this.
const int kInvalidPrimaryDirection = 3686276;  // the five other directions follow in slot order
const int kInvalidPlateBoundary = 3686282;
const int kPlateSheetBodyNotCreated = 3686312;

PlateSystem* PlateSystemParms(Ship::FeatureParms* parms, int line) {
    // The line is passed in so that an error is reported at the caller's place and not here. Null
    // parms and parms of another class raise different texts.
    return PlateSystemBuilder::CheckedParms<PlateSystem>(parms, "Ship BasicDesign Plate System parms are NULL.",
                                                         "Parms are not for a Ship BasicDesign Plate System.",
                                                         kPlateSystemBuilderSource, line);
}

template <typename T>
T* ObjectOf(tag_t tag) {
    // Also serves as a class test: the result is null for a null tag as well as for an object of a
    // different class.
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}


// The part an object lives in; null for none.
PART_part* PartOfObject(tag_t object) { return object ? PART_ask_part_of_object(object) : nullptr; }


JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType Direction(int value) {
    return static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(value);
}

}  // namespace

void PlateSystemBuilder::RaiseCode(int line, int code) { ERROR_raise(kPlateSystemBuilderSource, line, code, nullptr); }

char* PlateSystemBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PlateSystemBuilder");
}

int PlateSystemBuilder::GetFeatureParmsClass(int) const { return PlateSystem::ThisClassId; }

tag_t PlateSystemBuilder::TagOfObject(const OM::Object* object) { return object ? OM_ask_object_tag(object) : NULL_TAG; }

tag_t PlateSystemBuilder::WeldTag() const { return TagOfObject(reinterpret_cast<const OM::Object*>(m_weld)); }

void PlateSystemBuilder::AddEmptyFaceCollector() {
    // An empty collector gives the boundary list a place for picked faces from the start.
    // AskBoundaryFaceCollector finds it by its class, so its position in the list does not matter.
    const tag_t collector = SC_create_face_collector();
    SC_set_option(collector, SC_OPTION_OTHER_PARTS_PASSIVE, true);
    SC_set_option(collector, SC_OPTION_NON_MODELING_OWNER, true);
    m_boundarySheets->Add(collector);
}

void PlateSystemBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    FeatureParmsBuilder::init_object(part, record);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // What is created below is placed in the owning part's partition, so that it is undone
    // together with that part.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;

    SetBoundarySheets(SELECT_create_object_list());
    SetProjectionDirection(PROJDIR_create(owner));
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    // Without a weld manager or an owning part there is no weld builder; PostCreate then applies
    // no weld characteristics.
    if (manager && ownerTag) {
        const tag_t weld = manager->CreateCharacteristicsBuilder(ownerTag, NULL_TAG, GetWeldType());
        SetWeld(reinterpret_cast<WeldJA::CharacteristicsBuilder*>(OM::TAG_ask_pointer_of_tag(weld)));
    }
    SetThicknessDirectionBuilder(ThicknessDirectionBuilderFactory::Create(owner, nullptr));
    SetRegions(ModlUtilsJA::SelectRegionListFactory::object(owner));

    // The class comes from a virtual call, so a kind with its own parms class skips the load here,
    // and the region setup below as well.
    if (record && GetFeatureParmsClass(0) == PlateSystem::ThisClassId)
        ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    // These defaults are for creation. In an edit the section, offset and stock come from the
    // feature, and making them here would replace the loaded ones.
    if (!record) {
        if (!AskBoundaryFaceCollector()) AddEmptyFaceCollector();
        const tag_t section = SC_create_section();
        const double distance = MODL_ask_distance_tolerance();
        // The first tolerance is kept at 95 percent of the distance tolerance, a little tighter
        // than the second: 0.01 gives 0.0095.
        SC_section_set_tolerances(section, 0.95 * distance, distance, MODL_ask_angle_tolerance());
        SetBoundarySection(ObjectOf<SC_section>(section));
        SetOffset(EXP_create_sys_exp_with_units_all_errors(ownerTag, "0",
                                                          UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
        PlateStockBuilder* stock = PlateStockBuilderFactory::Create(owner, Ship::PlateStockFactory::Create(ownerTag));
        stock->SetInEditMode(false);
        SetPlateStockBuilder(stock);
    }
    // Has to wait until the section is known, whether loaded from the feature or just made.
    ReferSectionToProjection();
    // Comes after the load because it runs a whole preview, which validates and reads the stock,
    // thickness direction and boundaries.
    if (record && GetFeatureParmsClass(0) == PlateSystem::ThisClassId) InitRegionSelectDataFromParms(record);
    if (m_stock) m_stock->SetHideTwoSidedOption(true);
}

void PlateSystemBuilder::ReferSectionToProjection() {
    // The projection direction uses the section as its reference, so this must be repeated
    // whenever the section is exchanged. Nothing happens while either one is missing.
    if (m_boundarySection && m_projectionDirection) m_projectionDirection->SetReference(TagOfObject(m_boundarySection));
}

// --- Conversion -----------------------------------------------------------------------

void PlateSystemBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    PlateSystem* parms = PlateSystemParms(given, __LINE__);
    // The feature keeps boundary faces and boundary sheets apart, the builder keeps both in one
    // list. The opposite conversion separates them again by the class of the entries.
    if (SC_collector* faces = parms->GetBoundaryFaces()) m_boundarySheets->Add(TagOfObject(faces));
    for (int i = 0; i < parms->GetNumBoundarySheets(); ++i)
        m_boundarySheets->Add(BDU::AskUsingTagFromParmsToBuilder(parms->GetNthBoundarySheet(i)));
    SetBoundarySection(parms->GetBoundarySection());
    m_projectionDirection->SetType(parms->GetProjectionType());
    if (parms->GetProjectionVector())
        m_projectionDirection->SetDirection(
            BDU::AskUsingTagFromParmsToBuilder(TagOfObject(parms->GetProjectionVector())));
    SetBoundaryPlane(NULL_TAG);
    // The builder has room for one plane: it takes the first stored plane whose tag still leads to
    // an object and stays null if there is none.
    for (int i = 0; i < parms->GetNumBoundaryPlanes(); ++i)
        if (OM::TAG_ask_pointer_of_tag(parms->GetNthBoundaryPlane(i))) {
            SetBoundaryPlane(parms->GetNthBoundaryPlane(i));
            break;
        }
    SetOffset(parms->GetOffset());
    // Setting the count to 0 first removes points from an earlier load before the feature's points
    // are written.
    SetRegionsPointCount(0);
    for (int i = 0; i < parms->GetRegionsPointCount(); ++i) {
        Math::Point3 p;
        parms->GetNthRegionsPoint(i, p);
        SetNthRegionsPoint(i, p);
    }
    m_thicknessDirection->ConvertParmsToBuilderData(parms->GetThicknessDirection());
    Ship::PlateStock* stock = parms->GetStock();
    bool made = false;
    // A feature without stock is given a new one, so that both sides refer to the same object. The
    // flag remembers this, because a stock just made is not an edited one.
    if (!stock) {
        PART_part* owner = ask_owning_part();
        stock = Ship::PlateStockFactory::Create(owner ? OM_ask_object_tag(owner) : NULL_TAG);
        parms->SetStock(stock);
        made = true;
    }
    // An existing stock builder is reloaded in place, so references held to it stay good;
    // otherwise a new one is made and put into edit mode if the feature brought its own stock.
    if (m_stock) {
        m_stock->ConvertObjectToBuilder(stock);
    } else {
        PlateStockBuilder* builder = PlateStockBuilderFactory::Create(ask_owning_part(), stock);
        builder->SetInEditMode(!made);
        SetPlateStockBuilder(builder);
    }
    m_stock->SetHideTwoSidedOption(true);
    SetTightness(parms->GetTightness());
    SetPrimary(parms->GetPrimary());
    SetPrimaryOnReference(parms->GetPrimaryOnReference());
    SetSecondary1(parms->GetSecondary1());
    SetSecondary1OnReference(parms->GetSecondary1OnReference());
    SetSecondary2(parms->GetSecondary2());
    SetSecondary2OnReference(parms->GetSecondary2OnReference());
}

void PlateSystemBuilder::ImplementConvertBuilderDataToParms(int element, Ship::FeatureParms* given) {
    PlateSystem* parms = PlateSystemParms(given, __LINE__);
    // Element -1 is a preview. It leaves the builder's boundaries untouched and stores selected
    // sheets for temporary use; other elements write for a real feature.
    const bool preview = element == -1;
    FEATURE_RECORD* record = parms->AskOwningRecord();
    // A kind that does not use boundary regions must not save boundaries picked earlier, for
    // instance before its type was changed. This empties the builder itself, not just the feature.
    if (!preview && !AskBoundaryRegionUsed()) ClearBoundaryObjects();

    // Boundaries: the face collector of the list is the feature's boundary
    // faces, every other entry a boundary sheet.
    parms->SetBoundaryFaces(nullptr);
    parms->SetNumBoundarySheets(0);
    int sheets = 0;
    for (tag_t object : m_boundarySheets->GetObjects()) {
        // The collector takes no sheet number, so a list of sheet, collector, sheet is stored as
        // sheets 0 and 1.
        if (auto* collector = ObjectOf<SC_collector>(object)) {
            parms->SetBoundaryFaces(collector);
            continue;
        }
        tag_t stored = object;
        if (element == 0 && IsEditing()) stored = BDU::CloneFerrelObjectForEdit(stored);
        stored = BDU::AskStoringTaggedObjectOfSolid(record, preview, stored);
        // The preview works on the picked sheet directly, so the part that holds it has to be
        // loaded before any geometry is asked for.
        if (preview) SHIP_UTILS_loadPartOfObject(stored);
        parms->SetNthBoundarySheet(sheets++, stored);
    }
    parms->SetBoundarySection(m_boundarySection);
    const int type = m_projectionDirection ? m_projectionDirection->GetType() : PROJDIR_TYPE_NONE;
    parms->SetProjectionType(type);
    // A direction object is stored just for the two types that use one; for another type a
    // leftover direction would still tie the feature to an object it does not need.
    parms->SetProjectionVector(type == PROJDIR_TYPE_VECTOR || type == PROJDIR_TYPE_ALONG
                                   ? ObjectOf<DIRR>(m_projectionDirection->GetDirection())
                                   : nullptr);
    parms->SetNumBoundaryPlanes(0);
    if (m_boundaryPlane) parms->SetNthBoundaryPlane(0, m_boundaryPlane);
    parms->SetOffset(m_offset);

    // The thickness side: a feature that had a direction remembers whether
    // an edit turned the side against the one it was created with.
    bool hadDirection = parms->GetThicknessDirection() != nullptr;
    bool oldReverse = false, oldCentred = false;
    // The old side must be read now, because the conversion below overwrites the thickness
    // direction it is computed from.
    if (hadDirection) {
        Math::Point3 point;
        Math::Vector3 normal;
        parms->GetMoldFaceInfo(&point, &normal);
        double direction[3];
        parms->GetOffsetDirection(&point, &normal, direction, &oldReverse, &oldCentred);
    }
    Ship::ThicknessDirection* thickness = parms->GetThicknessDirection();
    m_thicknessDirection->ConvertBuilderDataToParms(&thickness);
    parms->SetThicknessDirection(thickness);
    Math::Point3 point;
    Math::Vector3 normal;
    bool replaced = false;
    if (hadDirection && GetMoldFaceInfo(&point, &normal, &replaced)) {
        // On a new mould face the old side has no meaning to compare with, so the present side
        // counts as the created one.
        if (replaced) {
            parms->SetReversedFromCreatedOrientation(false);
        } else {
            double direction[3];
            bool reverse = false, centred = false;
            parms->GetOffsetDirection(&point, &normal, direction, &reverse, &centred);
            // The flag is toggled when the side differs from the one before this edit: a first
            // flip sets it, a flip back clears it. Centred plates have no side, so a change to or
            // from centred leaves the flag alone.
            if (!centred && !oldCentred && reverse != oldReverse)
                parms->SetReversedFromCreatedOrientation(!parms->IsReversedFromCreatedOrientation());
        }
    }

    // The stock builder must write its values out first; the object fetched on the next line would
    // otherwise still hold the earlier thickness.
    m_stock->commit();
    parms->SetStock(m_stock->GetPlateStockObject());
    parms->SetTightness(static_cast<PlateSystem::TightnessSettings>(m_tightness));
    parms->SetPrimary(Direction(m_primary));
    parms->SetPrimaryOnReference(Direction(m_primaryOnReference));
    parms->SetSecondary1(Direction(m_secondary1));
    parms->SetSecondary1OnReference(Direction(m_secondary1OnReference));
    parms->SetSecondary2(Direction(m_secondary2));
    parms->SetSecondary2OnReference(Direction(m_secondary2OnReference));

    // Region points are replaced as a whole: with the count at 0 no point of an earlier, longer
    // list is left.
    parms->SetRegionsPointCount(0);
    for (int i = 0; i < GetRegionsPointCount(); ++i) {
        Math::Point3 p;
        GetNthRegionsPoint(i, p);
        parms->SetNthRegionsPoint(i, p);
    }
    // A builder without a feature record is creating, and the parms are marked so.
    if (!get_frec()) parms->SetIsCreate(true);
}

// --- Validation -----------------------------------------------------------------------

tag_t PlateSystemBuilder::AskBoundaryFaceCollector() const {
    if (!m_boundarySheets) return NULL_TAG;
    for (tag_t object : m_boundarySheets->GetObjects())
        if (ObjectOf<SC_collector>(object)) return object;
    return NULL_TAG;
}

bool PlateSystemBuilder::IsSingleValidTrimmingBoundry() const {
    // Two or more entries count as a boundary without a look inside them. A single entry counts if
    // it is a sheet or a collector that holds faces. The empty collector every new builder starts
    // with is therefore no boundary by itself, and the section and then the plane decide.
    const std::vector<tag_t> objects = m_boundarySheets ? m_boundarySheets->GetObjects() : std::vector<tag_t>();
    if (objects.size() > 1) return true;
    if (objects.size() == 1) {
        if (!ObjectOf<SC_collector>(objects[0])) return true;
        if (!SC_ask_faces(objects[0]).empty()) return true;
    }
    if (m_boundarySection && !SC_section_ask_output(TagOfObject(m_boundarySection)).empty()) return true;
    return m_boundaryPlane != NULL_TAG;
}

int PlateSystemBuilder::ValidateBoundaryObjects() const {
    if (!AskEmptyBoundaryAllowed() && !IsSingleValidTrimmingBoundry()) return kInvalidPlateBoundary;
    return 0;
}

void PlateSystemBuilder::ImplementValidateBuilderData() {
    // The order of checks is fixed and the first failure raises: boundaries, projection,
    // thickness, tightness, then the six directions. A kind that does not use boundary regions
    // skips the first two.
    if (AskBoundaryRegionUsed()) {
        if (int code = ValidateBoundaryObjects()) RaiseCode(__LINE__, code);
        if (m_projectionDirection && m_projectionDirection->GetType() != PROJDIR_TYPE_NONE)
            if (int code = m_projectionDirection->CheckDirection()) RaiseCode(__LINE__, code);
    }
    // The plate system's own check of its stock, before any sheet is made:
    // a plate no thicker than the tolerance would be committed without a
    // solid, one beyond the model's size would never be built.
    if (m_stock)
        if (int code = m_stock->ValidateThickness(m_distanceTolerance)) RaiseCode(__LINE__, code);
    // The cast turns a negative value into a very large one, so a single comparison accepts 0 to 3
    // and rejects both sides.
    if (static_cast<unsigned>(m_tightness) > 3u) RaiseCode(__LINE__, kInvalidTightness);
    const int directions[6] = {m_primary,    m_primaryOnReference, m_secondary1,
                               m_secondary1OnReference, m_secondary2, m_secondary2OnReference};
    // The slot number becomes part of the code: a bad m_secondary1 is slot 2 and raises 3686276 +
    // 2 = 3686278.
    for (int i = 0; i < 6; ++i)
        if (!ValidateStiffenerDirection(directions[i])) RaiseCode(__LINE__, kInvalidPrimaryDirection + i);
}

// --- Clone ----------------------------------------------------------------------------

void PlateSystemBuilder::ImplementCloneBuilder(int, ShipJA::FeatureParmsBuilder* given) {
    // Copies the inputs into a clone whose feature will live in the work part. Objects already
    // there are used as they are, and others are mapped in. The thickness and weld builders are
    // shared, while the stock is copied.
    auto* source = dynamic_cast<PlateSystemBuilder*>(given);
    if (!source)
        ERROR_raise(kPlateSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    PART_part* work = CONTEXT_ask_work_part();
    CPD::ICPDUtils* cpd = Ship::CpdUtils(__FILE__);
    auto inWork = [](tag_t object) { return ObjectForWorkPart(object); };
    // Set before the first object is taken over, so a clone that fails part-way and is destroyed
    // also leaves the source's objects alone.
    m_sharesSourceObjects = true;

    // The clone's own list and options (the generic commit makes it without
    // this level's initialisation); the objects taken from the source.
    {
        OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
        if (!m_boundarySheets) SetBoundarySheets(SELECT_create_object_list());
        if (!m_projectionDirection) SetProjectionDirection(PROJDIR_create(work));
    }
    m_boundarySheets->Clear();
    // Sheets are brought into the work part, but the collector is passed on as it is.
    // implement_destroy of the clone therefore must not delete it.
    for (tag_t object : source->m_boundarySheets->GetObjects())
        m_boundarySheets->Add(ObjectOf<SC_collector>(object) ? object : inWork(object));
    SetBoundaryPlane(inWork(source->m_boundaryPlane));
    if (SC_section* section = source->m_boundarySection) {
        const tag_t sectionTag = TagOfObject(section);
        // A section of the work part is shared, and one from elsewhere with curves in it is
        // mapped. An empty one has nothing to map, so a new empty section with the source's
        // tolerances takes its place.
        if (PartOfObject(sectionTag) == work) {
            SetBoundarySection(section);
        } else if (!SC_section_ask_output(sectionTag).empty()) {
            SetBoundarySection(ObjectOf<SC_section>(cpd->MapObjectIntoElement(sectionTag)));
        } else {
            const tag_t empty = SC_create_section();
            const double distance = source->GetDistanceTolerance();
            SC_section_set_tolerances(empty, 0.95 * distance, distance, source->GetAngleTolerance());
            SetBoundarySection(ObjectOf<SC_section>(empty));
        }
    }
    m_projectionDirection->SetType(source->m_projectionDirection->GetType());
    const int type = source->m_projectionDirection->GetType();
    // The direction is copied for just the two types that use one, the same rule as when the
    // feature is written.
    if (type == PROJDIR_TYPE_VECTOR || type == PROJDIR_TYPE_ALONG)
        m_projectionDirection->SetDirection(inWork(source->m_projectionDirection->GetDirection()));
    ReferSectionToProjection();
    SetThicknessDirectionBuilder(source->m_thicknessDirection);
    SetWeld(source->m_weld);
    if (EXP_expression* offset = source->m_offset) {
        const tag_t offsetTag = TagOfObject(offset);
        SetOffset(PartOfObject(offsetTag) == work ? offset
                                                  : ObjectOf<EXP_expression>(cpd->MapObjectIntoElement(offsetTag)));
    }
    // The stock goes through an object of its own: the source's values are written to it and a new
    // stock builder reads them. Committing or changing the clone's stock then does not touch the
    // source's.
    Ship::PlateStock* stock = Ship::PlateStockFactory::Create(work ? OM_ask_object_tag(work) : NULL_TAG);
    source->m_stock->ConvertBuilderToObject(stock);
    PlateStockBuilder* stockBuilder = PlateStockBuilderFactory::Create(work, stock);
    stockBuilder->SetHideTwoSidedOption(true);
    SetPlateStockBuilder(stockBuilder);
    SetTightness(source->m_tightness);
    SetPrimary(Direction(source->m_primary));
    SetPrimaryOnReference(Direction(source->m_primaryOnReference));
    SetSecondary1(Direction(source->m_secondary1));
    SetSecondary1OnReference(Direction(source->m_secondary1OnReference));
    SetSecondary2(Direction(source->m_secondary2));
    SetSecondary2OnReference(Direction(source->m_secondary2OnReference));
    // The points are copied, not the picks: the region list is bound to the source's preview body,
    // and the feature needs just the coordinates.
    SetRegionsPointCount(0);
    for (int i = 0; i < source->GetRegionsPointCount(); ++i) {
        Math::Point3 p;
        source->GetNthRegionsPoint(i, p);
        SetNthRegionsPoint(i, p);
    }
}

// --- Inputs ---------------------------------------------------------------------------

void PlateSystemBuilder::SetRegionPoints(int count, const Math::Point3* points) {
    // A null pointer is accepted together with a count of 0, which is what an empty vector may
    // pass. That call clears the points.
    if (count < 0 || (count > 0 && !points))
        ERROR_raise(kPlateSystemBuilderSource, __LINE__, ERROR_NULL_PTR, "The region points are missing.");
    SetRegionsPointCount(0);
    for (int i = 0; i < count; ++i) SetNthRegionsPoint(i, points[i]);
}

void PlateSystemBuilder::ClearBoundaryObjects() {
    // The collector is remembered before the list is cleared, then emptied and put back, so the
    // list keeps one collector that a face selection can go on filling.
    const tag_t collector = AskBoundaryFaceCollector();
    m_boundarySheets->Clear();
    if (collector) {
        SC_collector_reset(collector);
        m_boundarySheets->Add(collector);
    }
    m_projectionDirection->SetType(PROJDIR_TYPE_NONE);
    m_projectionDirection->SetDirection(NULL_TAG);
    if (m_boundarySection) SC_section_reset(TagOfObject(m_boundarySection));
    SetBoundaryPlane(NULL_TAG);
}

void PlateSystemBuilder::ProcessDirOnSectionUpdate() {
    if (!m_projectionDirection) return;
    // Acts when exactly one of direction and section is present. A direction alone projects along
    // it; a section alone becomes the reference and supplies its default. With both or neither the
    // present setting stays.
    if (m_projectionDirection->GetDirection() && !m_boundarySection)
        m_projectionDirection->SetType(PROJDIR_TYPE_ALONG);
    else if (!m_projectionDirection->GetDirection() && m_boundarySection) {
        ReferSectionToProjection();
        m_projectionDirection->ApplySectionDefault();
    }
}

bool PlateSystemBuilder::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal, bool* replaced) const {
    *point = {0, 0, 0};
    *normal = {0, 0, 1};
    *replaced = false;
    return true;
}

// --- The mould-face pattern of the kinds ------------------------------------------------

std::vector<tag_t> PlateSystemBuilder::SelectedPlanes(const SELECT_OBJECT_list* planes,
                                                      const UICOMPJA_list* list) const {
    // Selected planes come first, listed ones after them: with two selected and three listed, the
    // listed ones have indexes 2 to 4. Code that picks a plane by index depends on this order, and
    // null list entries take no index.
    std::vector<tag_t> out = planes ? planes->GetObjects() : std::vector<tag_t>();
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (const tag_t plane = GetPlaneFromList(list, i)) out.push_back(plane);
    return out;
}

void PlateSystemBuilder::PutPlaneIntoSelection(tag_t plane, SELECT_OBJECT_list* planes, UICOMPJA_list* list) {
    // Datum planes and planes that are not smart objects go to the selection, and smart planes go
    // to the list as items. An object of neither class, or a null tag, is put nowhere.
    if (ObjectOf<DPLANE>(plane) || (ObjectOf<PLANE>(plane) && !SO_is_smart_object(plane))) {
        if (planes) planes->Add(plane);
    } else if (ObjectOf<PLANE>(plane)) {
        AddPlaneToList(list, plane);
    }
}

bool PlateSystemBuilder::SheetMoldFaceInfo(tag_t sheet, tag_t storedSheet, Math::Point3* point,
                                           Math::Vector3* normal, bool* replaced) const {
    if (!sheet) return false;
    // The flag is raised here but not cleared, so the caller sets it to false beforehand. The
    // stored object is led back to its entity first, because the two forms have different tags
    // even for the same sheet.
    if (IsEditing() && (!storedSheet || BDU::AskZanEidOfTaggedObject(storedSheet) != sheet)) *replaced = true;
    *point = BDU::AskEntityBoundingBoxCentre(sheet, false);
    const tag_t kernel = SOLID_ask_kernel_body(sheet);
    if (!kernel) return false;
    const double k = Ship::Units::PartToKernel();
    // The kernel is asked in its own units, while the returned point stays in part units. With a
    // factor of 0.001, for example, a centre at 2500 is asked for at 2.5.
    const double at[3] = {point->x * k, point->y * k, point->z * k};
    double n[3];
    // If no normal can be had the method fails, and the callers here then leave the created
    // orientation as it is.
    if (!MODL_ask_sheet_normal(kernel, at, n)) return false;
    *normal = {n[0], n[1], n[2]};
    return true;
}

bool PlateSystemBuilder::PlaneMoldFaceInfo(tag_t plane, tag_t storedPlane, Math::Point3* point,
                                           Math::Vector3* normal, bool* replaced) const {
    if (!plane) return false;
    // The comparison uses the prototype: a plane picked in an assembly is an occurrence with
    // another tag, and comparing it directly would report a replacement where nothing changed.
    if (IsEditing() && (!storedPlane || storedPlane != PrototypeOf(plane))) *replaced = true;
    BDU::GetPlaneOriginAndNormal(plane, *point, *normal);
    return true;
}

tag_t PlateSystemBuilder::StoringSelectedObject(FEATURE_RECORD* record, tag_t object) {
    return BDU::AskStoringTaggedObjectOfSolid(record, false, object);
}

tag_t PlateSystemBuilder::ModelEntityOf(tag_t stored) { return BDU::AskZanEidOfTaggedObject(stored); }

bool PlateSystemBuilder::SheetOrPlanesToClone(int index, int type, tag_t sourceSheet,
                                              const std::vector<tag_t>& sourcePlanes, SELECT_OBJECT* sheet,
                                              SELECT_OBJECT_list* planes) {
    // Type 0 clones the sheet and type 1 the one plane of this index. For other types false tells
    // the caller to copy its own inputs. An index out of range adds no plane but still returns
    // true.
    if (type == 0) sheet->SetValue(ObjectForWorkPart(sourceSheet));
    if (type == 1 && index >= 0 && index < static_cast<int>(sourcePlanes.size()))
        planes->Add(ObjectForWorkPart(sourcePlanes[index]));
    return type == 0 || type == 1;
}

tag_t PlateSystemBuilder::PrototypeOf(tag_t object) {
    const tag_t prototype = object ? OCC_ask_prototype(object) : NULL_TAG;
    // An object that is no occurrence has no prototype and stands for itself, so the result is
    // null just for a null tag.
    return prototype ? prototype : object;
}

tag_t PlateSystemBuilder::ObjectForWorkPart(tag_t object) {
    if (!object) return object;
    const tag_t prototype = PrototypeOf(object);
    // An occurrence of something in the work part is replaced by the original there, which avoids
    // a link from the part to itself. Objects of other parts are mapped in.
    if (PartOfObject(prototype) == CONTEXT_ask_work_part()) return prototype;
    return Ship::CpdUtils(__FILE__)->MapObjectIntoElement(prototype);
}

Ship::FeatureParms* PlateSystemBuilder::EditedParms() const {
    FEATURE_RECORD* record = get_frec();
    // Null while creating, since there is no feature record yet.
    return record ? dynamic_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)) : nullptr;
}

// --- Previews -------------------------------------------------------------------------

int PlateSystemBuilder::RunUnderMark(const char* name, const std::function<void()>& step) {
    // Runs a step so that it either succeeds or leaves the model as it was, and turns exceptions
    // into a returned code. The previews and the region body rely on this.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, name);
    int code = 0;
    try {
        step();
    } catch (const Error::Exception& e) {
        code = e.askCode();
    } catch (const std::exception&) {
        code = ERROR_INTERNAL;
    }
    // On failure the model goes back to the mark before the mark is deleted; after deletion there
    // would be nothing left to return to.
    if (code) UNDO_ZAN_undo_to_mark(mark, name);
    UNDO_ZAN_delete_mark(mark, name);
    // A failed local operation of the kernel is reported as the module's own code for a sheet that
    // could not be made.
    return code == QG_ERROR_local_op_failed ? kPlateSheetBodyNotCreated : code;
}

PlateSystem* PlateSystemBuilder::CreateTemporaryParms() {
    // The object is made from the class of the actual kind, so a preview runs that kind's own body
    // creation.
    auto* parms = dynamic_cast<PlateSystem*>(OM_create_object(GetFeatureParmsClass(0)));
    if (!parms)
        ERROR_raise(kPlateSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Parms are not for a Ship BasicDesign Plate System.");
    try {
        ConvertBuilderDataToParms(-1, parms);
    } catch (...) {
        // A failed conversion hands the caller nothing to delete, so the half-filled object is
        // removed here before the error goes on.
        DeleteTemporaryParms(parms);
        throw;
    }
    return parms;
}

void PlateSystemBuilder::DeleteTemporaryParms(PlateSystem* parms) {
    if (!parms) return;
    // The stock is the builder's: it outlives the temporary feature.
    OM::ReleaseSubObject(parms, PlateSystem::m_stockAttId);
    OM::OM_delete_object(parms);
}

void PlateSystemBuilder::ConvertQGBodyToArray(const std::vector<int>& bodies, int* count, int** array) {
    if (!count || !array) {
        // A caller that passes no outputs cannot take the sheets over, so they are deleted here.
        // This is how the call from InitRegionSelectDataFromParms leaves no loose kernel bodies.
        for (int body : bodies) {
            tag_t t = static_cast<tag_t>(body);
            if (t) QG_ENTITY_delete(1, &t);
        }
        return;
    }
    *count = static_cast<int>(bodies.size());
    *array = nullptr;
    if (bodies.empty()) return;
    *array = static_cast<int*>(SM_alloc(bodies.size() * sizeof(int)));
    for (size_t i = 0; i < bodies.size(); ++i) (*array)[i] = bodies[i];
}

void PlateSystemBuilder::UpdateObjectToPreviewMoldFaceArray(PlateSystem* parms, tag_t face) const {
    // Resetting the count drops faces of an earlier preview before the one face is stored.
    parms->SetNumPreviewMoldFaces(0);
    parms->SetNthPreviewMoldFace(0, face);
}

void PlateSystemBuilder::UpdateObjectsToPreviewMoldFaceArray(PlateSystem* parms,
                                                             const std::vector<tag_t>& faces) const {
    parms->SetNumPreviewMoldFaces(0);
    for (size_t i = 0; i < faces.size(); ++i) parms->SetNthPreviewMoldFace(static_cast<int>(i), faces[i]);
}

// --- Region picks ---------------------------------------------------------------------

std::vector<Math::Point3> PlateSystemBuilder::PickedPoints() const {
    std::vector<Math::Point3> points;
    if (!m_regions) return points;
    for (tag_t point : m_regions->GetPoints()) {
        double p[3];
        // A point that cannot be read is left out, so there may be fewer results than picks.
        if (POINT_ask(point, p)) points.push_back({p[0], p[1], p[2]});
    }
    return points;
}

void PlateSystemBuilder::DropRegions(tag_t body) {
    if (!m_regions) return;
    // The points are collected before the regions go, because afterwards the list no longer knows
    // them. A null body means the whole list is cleared.
    const std::vector<tag_t> points = m_regions->GetPoints(body);
    if (body) {
        m_regions->RemoveRegionsOnBody(body);
    } else if (int code = XJA_OBJECT_LIST_clear(m_regions)) {
        RaiseCode(__LINE__, code);
    }
    // A pick's point sleeps only while its region is in the list: then it is
    // woken and deleted, so that no sleeping point is left in the part (an
    // undo of the step that dropped it brings it back with its region).
    for (tag_t point : points) {
        OM::Object* object = OM::TAG_ask_pointer_of_tag(point);
        if (!object) continue;
        // A sleeping object is woken before it is deleted.
        if (RM_ask_sleep_state(point)) CM_wake_entity(point);
        OM::OM_delete_object(object);
    }
}

void PlateSystemBuilder::AddRegionsAt(tag_t body, const std::vector<Math::Point3>& points) {
    if (!m_regions || !body) return;
    // The given points replace the regions on this body and are not added to them, so repeating
    // the call does not double the picks.
    DropRegions(body);
    PART_part* part = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    for (const Math::Point3& p : points) {
        const double at[3] = {p.x, p.y, p.z};
        tag_t point = NULL_TAG, region = NULL_TAG;
        if (int code = XJA_POINT_COLLECTION_create_point(part, at, &point)) RaiseCode(__LINE__, code);
        // The point is put to sleep before its region is made, which keeps it out of the user's
        // sight; DropRegions is the counterpart that wakes and deletes it.
        RM_set_sleep_state(point, 1);
        if (int code = XJA_PART_create_region(part, point, body, &region)) RaiseCode(__LINE__, code);
        if (int code = XJA_OBJECT_LIST_append(m_regions, region)) RaiseCode(__LINE__, code);
    }
}

void PlateSystemBuilder::AddRegionPointsFromBuilder(tag_t body) {
    std::vector<Math::Point3> points;
    for (int i = 0; i < GetRegionsPointCount(); ++i) {
        Math::Point3 p;
        GetNthRegionsPoint(i, p);
        points.push_back(p);
    }
    AddRegionsAt(body, points);
}

void PlateSystemBuilder::AddRegionPointFromParms(PlateSystem* parms) {
    std::vector<Math::Point3> points;
    // Null parms give no points, and the regions on the preview body are then cleared.
    for (int i = 0; parms && i < parms->GetRegionsPointCount(); ++i) {
        Math::Point3 p;
        parms->GetNthRegionsPoint(i, p);
        points.push_back(p);
    }
    AddRegionsAt(m_previewZanBody, points);
}

void PlateSystemBuilder::AddRegionPointToParms(PlateSystem* parms) {
    // The feature's points are replaced by the present picks, so with no picks it ends up with
    // none.
    const std::vector<Math::Point3> points = PickedPoints();
    parms->SetRegionsPointCount(0);
    for (size_t i = 0; i < points.size(); ++i) parms->SetNthRegionsPoint(static_cast<int>(i), points[i]);
}

void PlateSystemBuilder::SyncRegionPointsToBuilder(tag_t body) {
    // Without a body there can be no picks, and the stored points are kept instead of being
    // overwritten with an empty set.
    if (!body) return;
    const std::vector<Math::Point3> points = PickedPoints();
    SetRegionPoints(static_cast<int>(points.size()), points.data());
}

void PlateSystemBuilder::RemoveRegionPointFromTargetBody(tag_t body) {
    if (body) DropRegions(body);
}

void PlateSystemBuilder::SyncRegionPointsFromParms(PlateSystem* parms) {
    // The old picks are removed before the feature's points are set as new regions on the same
    // preview body.
    RemoveRegionPointFromTargetBody(m_previewZanBody);
    AddRegionPointFromParms(parms);
}

void PlateSystemBuilder::GetRegionPointsFromSelectRegionList(int* count, Math::Point3** points) const {
    const std::vector<Math::Point3> picked = PickedPoints();
    *count = static_cast<int>(picked.size());
    *points = nullptr;
    if (picked.empty()) return;
    *points = static_cast<Math::Point3*>(SM_alloc(picked.size() * sizeof(Math::Point3)));
    for (size_t i = 0; i < picked.size(); ++i) (*points)[i] = picked[i];
}

void PlateSystemBuilder::InitRegionSelectDataFromParms(FEATURE_RECORD* record) {
    DropRegions(NULL_TAG);
    // Run for its side effect: it makes the region body on which the stored points are placed
    // next. If it fails and there is no such body, the next step places nothing.
    PreviewBody(nullptr, nullptr);
    AddRegionPointFromParms(dynamic_cast<PlateSystem*>(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record))));
}

int PlateSystemBuilder::CreateRegionBody(tag_t* body) {
    if (!body) return ERROR_NULL_PTR;
    *body = NULL_TAG;
    // An existing body is reused as long as its tag still leads to an object; after an undo the
    // tag may be dead, and a new body is made.
    if (m_previewZanBody && OM::TAG_ask_pointer_of_tag(m_previewZanBody)) {
        *body = m_previewZanBody;
        return 0;
    }
    tag_t made = NULL_TAG;
    const int code = RunUnderMark("Create Region Body", [&] {
        ValidateBuilderData();
        PlateSystem* parms = CreateTemporaryParms();
        const int partition = UNDO_ZAN_ask_current_partition();
        try {
            // The sheet is made in a kernel partition of its own, and the former partition is
            // restored on both the normal and the failing path, so that later modelling does not
            // land in this one.
            UNDO_ZAN_set_current_partition(UNDO_ZAN_create_partition("Create Region Body"));
            int sheet = 0;
            parms->CreateBody(nullptr, 0, &sheet);
            // A creation that reports no error but yields no sheet is treated as a failure, which
            // also undoes what was made so far.
            if (!sheet) RaiseCode(__LINE__, kPlateSheetBodyNotCreated);
            PART_part* part = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
            made = SOLID_create_free_body(part, static_cast<tag_t>(sheet));
            UNDO_ZAN_set_current_partition(partition);
        } catch (...) {
            UNDO_ZAN_set_current_partition(partition);
            DeleteTemporaryParms(parms);
            throw;
        }
        DeleteTemporaryParms(parms);
        SetPreviewZanBody(made);
        // The region body is there to carry picks, so it is hidden from display.
        DISP_blank(made);
    });
    if (code == 0) *body = made;
    return code;
}

void PlateSystemBuilder::DeletePreviewZanBody() {
    if (m_previewQGBody) {
        tag_t kernel = static_cast<tag_t>(m_previewQGBody);
        int type = 0;
        // The type is asked just to learn whether the kernel still knows the body: an undo may
        // have removed it, and deleting a dead tag would fail.
        if (QG_BODY_ask_type(kernel, &type) == 0) QG_ENTITY_delete(1, &kernel);
        SetPreviewQGBody(0);
    }
    const tag_t body = m_previewZanBody;
    // The member is cleared before the update runs, so nothing called from the update finds the
    // body that is being deleted.
    SetPreviewZanBody(NULL_TAG);
    if (body && OM::TAG_ask_pointer_of_tag(body)) {
        UPDATE_log_object_to_delete(body);
        UPDATE_do_update();
    }
}

void PlateSystemBuilder::UpdateTargetBodies(bool) {
    // The regions refer to the body and are dropped first; the body then goes through the exported
    // call.
    DropRegions(NULL_TAG);
    if (int code = XJA_PLATE_SYSTEM_BUILDER_DeleteRegionBody(this)) RaiseCode(__LINE__, code);
}

int PlateSystemBuilder::PreviewBody(int* count, int** bodies) {
    // Set at the start so that a failing preview returns no sheets and a null array.
    if (count) *count = 0;
    if (bodies) *bodies = nullptr;
    std::vector<int> sheets;
    const int code = RunUnderMark("Apply for preview", [&] {
        ValidateBuilderData();
        // The picks survive edits of the other inputs: the region body is
        // made only when there is none.
        if (m_previewZanBody && OM::TAG_ask_pointer_of_tag(m_previewZanBody)) {
            ClearBuilderRegionPoints();
        } else {
            tag_t made = NULL_TAG;
            if (int failed = XJA_PLATE_SYSTEM_BUILDER_CreateRegionBody(this, &made)) RaiseCode(__LINE__, failed);
        }
        PlateSystem* parms = CreateTemporaryParms();
        try {
            parms->CreateBodies(sheets);
            if (m_previewZanBody && !sheets.empty()) {
                // A kernel copy of the region body with the boundaries
                // imprinted, on which regions are picked.
                tag_t copy = NULL_TAG;
                // If the copy fails the sheets are still previewed, just without new targets for
                // picking regions.
                if (QG_ENTITY_copy(SOLID_ask_kernel_body(m_previewZanBody), &copy) == 0 && copy) {
                    if (m_previewQGBody) {
                        tag_t old = static_cast<tag_t>(m_previewQGBody);
                        QG_ENTITY_delete(1, &old);
                    }
                    SetPreviewQGBody(static_cast<int>(copy));
                    // The regions belong to the former targets and must go before SetTargets names
                    // the new copy and its imprinted bodies.
                    DropRegions(NULL_TAG);
                    std::vector<int> imprinted;
                    parms->ImprintBoundaryObjects(get_frec(), static_cast<int>(copy), imprinted);
                    m_regions->SetTargets(m_previewZanBody, copy, std::vector<tag_t>(imprinted.begin(), imprinted.end()));
                    if (GetRegionsPointCount() > 0) {
                        AddRegionPointsFromBuilder(m_previewZanBody);
                        // Hands the picks to the temporary feature before TrimSheets below, which
                        // works from the parms and not from the region list.
                        AddRegionPointToParms(parms);
                    }
                }
            }
            if (!sheets.empty()) {
                std::vector<int> edges;
                parms->TrimSheets(nullptr, sheets, edges);
                // Trimming may leave the parms with other points than the picks, so the regions
                // are made again from the parms to show what was used.
                SyncRegionPointsFromParms(parms);
            }
        } catch (...) {
            DeleteTemporaryParms(parms);
            throw;
        }
        DeleteTemporaryParms(parms);
    });
    if (code) {
        // The sheets made before the failure went with the undo.
        return code;
    }
    ConvertQGBodyToArray(sheets, count, bodies);
    return 0;
}

void PlateSystemBuilder::PreApply() {
    // The picks are saved as the builder's points before the region body
    // goes, through the journalled call, so that a journal replays them.
    const std::vector<Math::Point3> points = PickedPoints();
    if (int code = XJA_PLATE_SYSTEM_BUILDER_SetRegionPoints(this, static_cast<int>(points.size()), points.data()))
        RaiseCode(__LINE__, code);
    // Drops the regions and the region body, so it must follow the saving of the points above.
    UpdateTargetBodies(true);
}

// --- Commit and destruction ----------------------------------------------------------

void PlateSystemBuilder::PostCreate(FEATURE_RECORD* record) {
    // Without a feature, or without a weld builder, there is nothing to attach the characteristics
    // to. The feature itself is marked first, then its bounding edges.
    if (!record || !WeldTag()) return;
    BDU::ApplyWeldCharacteristics(WeldTag(), {OM_ask_object_tag(record)});
    // Every body's edges that bound it: all edges of a solid, the outer loop
    // of a sheet.
    std::vector<tag_t> edges;
    if (const tag_t body = FREC_ask_kernel_body(record)) {
        int count = 0;
        tag_t* found = nullptr;
        SHIP_UTILS_get_body_boundary_edges(body, SHIP_BOUNDARY_LARGEST_LOOP, &count, &found);
        // The kernel's edges as the host's.
        for (int i = 0; i < count; ++i)
            if (const tag_t edge = TOPOL_ask_object_of_kernel(found[i])) edges.push_back(edge);
        SM_free(found);
    }
    if (!edges.empty()) BDU::ApplyWeldCharacteristics(WeldTag(), edges);
}

void PlateSystemBuilder::PostProcess() { PostCreate(get_frec()); }

void PlateSystemBuilder::implement_destroy() {
    // What a clone shares with its source stays with the source.
    if (m_sharesSourceObjects) {
        // Detached first, so that the destruction of a clone does not reach the thickness and weld
        // builders the source still uses.
        SetThicknessDirectionBuilder(nullptr);
        SetWeld(nullptr);
    }
    // The collector and section a feature took over stay with the feature.
    auto kept = [&](tag_t object) {
        // For a clone the answer is yes for everything. Otherwise an object is kept when a feature
        // holds it directly, or when the outermost owner of a holder is a feature.
        if (m_sharesSourceObjects) return true;
        for (OM::Object* holder : OM::OM_ask_holders(object))
            if (dynamic_cast<Ship::FeatureParms*>(holder) ||
                dynamic_cast<Ship::FeatureParms*>(OM::OM_ask_top_object(holder)))
                return true;
        return false;
    };
    // Asked before the list is detached below, since the collector is found by searching that
    // list.
    const tag_t collector = AskBoundaryFaceCollector();
    if (m_boundarySheets) {
        SELECT_OBJECT_list* list = m_boundarySheets;
        // The member is cleared before the list is logged for deletion, so the builder does not
        // keep a pointer to it.
        SetBoundarySheets(nullptr);
        UPDATE_log_object_to_delete(TagOfObject(list));
    }
    if (collector && !kept(collector)) UPDATE_log_object_to_delete(collector);
    if (SC_section* section = m_boundarySection) {
        SetBoundarySection(nullptr);
        if (!kept(TagOfObject(section))) UPDATE_log_object_to_delete(TagOfObject(section));
    }
    // The picks go with the builder (a clone shares the source's).
    if (!m_sharesSourceObjects) DropRegions(NULL_TAG);
    // Runs for clones too; the clone step does not copy the source's preview body, so the source's
    // stays.
    DeletePreviewZanBody();
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
