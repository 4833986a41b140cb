// The ship collection: the creators of the module's builders for a part, and
// the enumerator of the part's ship features. The collection is the part
// itself: every member gets the part's tag as its object.
#include <algorithm>
#include <vector>

#include "ship/no/ind/ShipJA_Cutout2Builder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CustomBracketBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_KnuckledProfilesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_VentHolesMarkingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ShipDesignPreferencesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_DeckBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_GenericPlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_HullBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_LongitudinalBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EdgeReinforcementBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PillarSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_TransverseBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CompareModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipSectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CopyPasteNewBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RemoveSplitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_DeleteSeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_DisplaySolidBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EditStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EditWeldingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ReverseSplitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SplitProfilePlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_FeaturesToTagBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ManufacturingOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateChamferBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ReferenceLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelInsulationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelCollarPlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_WeldCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_VentilationHoles2Builder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PillarBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PillarParms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_QualifySketchBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SetModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CuttingSideFacesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ManufacturingPreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RebaseBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ManufacturingDataBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ExcessMaterialBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelDistributionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipAttributeHolder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipContainerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipCoordinatesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipFeatureConverter_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InverseBendingLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RollingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShellTemplateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShellExpansionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TraceLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipIntersectionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_UpdateLibraryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_YFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ZFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_collection_jam.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/known_errors.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

const char kShipCollectionSource[] = "src/ship/no/ind/jax_features_ship_collection";

// The part of a collection tag, 0 giving null; wrong tags are refused, and
// stopped at with this file's location while checking.
PART_part* PartOfCollection(tag_t tag) {
    if (RDEBUG_ask_check_level() > 0)
        tag = OM::OM_check_tag_class(kShipCollectionSource, __LINE__, tag, PART_partClassId);
    return SHIP_UTILS_ask_object_of_class<PART_part>(tag, PART_partClassId, "PART_part");
}

// A builder needs a part to work in: a collection of no part makes none.
PART_part* CollectionPart(tag_t part) {
    if (part == NULL_TAG) ERROR_raise(kShipCollectionSource, __LINE__, 3520011, "Part is NULL, cannot do operation");
    return PartOfCollection(part);
}

// The older ship feature classes that do not derive from the module's
// feature parameters.
const char* const kOlderShipFeatures[] = {
    "Vemo::Ship::Bracket",       "Vemo::Ship::Cutout",          "Vemo::Ship::EndCut",
    "Vemo::Ship::ExcessMaterial", "Vemo::Ship::Intersections",   "Vemo::Ship::MarkingLine",
    "Vemo::Ship::Profile",       "Vemo::Ship::ProfileCutout",   "Vemo::Ship::ShellExpansion",
    "Vemo::Ship::ShipSection",   "Vemo::Ship::SteelCollarPlate", "Vemo::Ship::SteelSupport",
    "Vemo::Ship::SteelVentHoles", "Vemo::Ship::TraceLines",      "Vemo::Ship::WeldCut",
};

// The feature record of a tag for a builder to edit; 0 creates.
FEATURE_RECORD* RecordToEdit(tag_t feature) {
    if (feature == NULL_TAG) return nullptr;
    return SHIP_UTILS_ask_object_of_class<FEATURE_RECORD>(feature, FEATURE_RECORDClassId, "FEATURE_RECORD");
}

// Group A: a part is required; the builder edits the feature of the tag or
// creates a new one.
template <typename Factory>
int CreateFeatureBuilder(tag_t object, tag_t feature, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = Factory::Create(PART_ask_cm_part_of_part_p(part), RecordToEdit(feature))->ask_tag();
    return 0;
}

// Group B with a factory's object(): the builder edits the feature of the
// tag or creates a new one, in the collection's part (the work part for a
// collection of none).
template <typename Factory>
int CreateObjectBuilder(tag_t object, tag_t feature, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = Factory::object(part ? PART_ask_cm_part_of_part_p(part) : nullptr, RecordToEdit(feature))->ask_tag();
    return 0;
}

}  // namespace

// Whether a record is a ship feature: its parameters are the module's
// feature parameters, or exactly one of the older ship feature classes.
bool JAX_FEATURE_is_ship_feature(const FEATURE_RECORD* record) {
    FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    if (!parms) return false;
    int cls = parms->GetClassId();
    if (OM::IsSubClass(cls, Ship::FeatureParmsClassId)) return true;
    // Their identifiers are looked up once, on first use.
    static const std::vector<int> older = [] {
        std::vector<int> ids;
        for (const char* name : kOlderShipFeatures) ids.push_back(OM::OM_ask_class_id(name));
        return ids;
    }();
    return std::any_of(older.begin(), older.end(), [cls](int id) { return id != 0 && id == cls; });
}

int JAX_FEATURE_create_features_to_mark_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::FeaturesToTagBuilderFactory::Create(part)->ask_tag();
    return 0;
}

// The walk continues from the record in the location: each call costs the
// records it passes over, so listing a ship's features is linear.
int JAX_ShipCollection_enumerate(tag_t collection, tag_t* feature, void*) {
    PART_part* part = PartOfCollection(collection);
    if (!part) {
        *feature = NULL_TAG;
        return 0;
    }
    tag_t record = *feature;
    ES_cycle_frecs(collection, &record);
    while (record != NULL_TAG && !JAX_FEATURE_is_ship_feature(FREC_ask_frec_of_object(record)))
        ES_cycle_frecs(collection, &record);
    *feature = record;
    return 0;
}

// The preferences are the run's, not a part's: the builder is made with the
// collection's part, and without one where there is none.
int JAX_FEATURE_create_ship_design_preferences_builder(tag_t object, tag_t* builder) {
    *builder = ShipJA::BasicDesign::ShipDesignPreferencesBuilderFactory::Create(PartOfCollection(object))->ask_tag();
    return 0;
}

int JAX_FEATURE_create_compare_mode_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::CompareModeBuilderFactory::Create(part)->ask_tag();
    return 0;
}

// The copy works in the collection's part; the component tag names the
// occurrence that bounds the assembly walks (null for none).
int JAX_FEATURE_create_copy_paste_new_builder(tag_t object, tag_t userworkocc, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    *builder = ShipJA::CopyPasteNewBuilderFactory::Create(part, OCC_ask_part_occ_object(userworkocc))->ask_tag();
    return 0;
}

// The split and its removal work in the collection's part.
int JAX_FEATURE_create_split_profile_plate_builder(tag_t object, tag_t* builder) {
    *builder = ShipJA::SplitProfilePlateBuilderFactory::Create(PartOfCollection(object))->ask_tag();
    return 0;
}

// The basic-design tools work in the collection's part.
int JAX_FEATURE_create_edit_stock_builder(tag_t object, tag_t* builder) {
    *builder = ShipJA::BasicDesign::EditStockBuilderFactory::Create(PartOfCollection(object))->ask_tag();
    return 0;
}

int JAX_FEATURE_create_edit_welding_builder(tag_t object, tag_t* builder) {
    *builder = ShipJA::BasicDesign::EditWeldingBuilderFactory::Create(PartOfCollection(object))->ask_tag();
    return 0;
}

int JAX_FEATURE_create_delete_seam_builder(tag_t object, tag_t* builder) {
    *builder = ShipJA::BasicDesign::DeleteSeamBuilderFactory::Create(PartOfCollection(object))->ask_tag();
    return 0;
}

int JAX_FEATURE_create_display_solid_builder(tag_t object, tag_t* builder) {
    *builder = ShipJA::BasicDesign::DisplaySolidBuilderFactory::Create(PartOfCollection(object))->ask_tag();
    return 0;
}

// The splitting structure goes to the builder as it came.
int JAX_FEATURE_create_reverse_split_builder(tag_t object, tag_t splitting, tag_t* builder) {
    *builder =
        ShipJA::BasicDesign::ReverseSplitBuilderFactory::Create(PartOfCollection(object), splitting)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_remove_split_builder(tag_t object, tag_t* builder) {
    *builder = ShipJA::RemoveSplitBuilderFactory::Create(PartOfCollection(object))->ask_tag();
    return 0;
}

// The standard-part builder works in the collection's part; a placed
// standard part's component opens it for editing that part (null: a new one).
int JAX_FEATURE_create_standard_part_framework_builder(tag_t object, tag_t stdpartocc, tag_t* builder) {
    *builder = ShipJA::StandardPartFrameworkBuilderFactory::Create(PartOfCollection(object), stdpartocc)->ask_tag();
    return 0;
}

// The qualify-sketch builder belongs to no part: it opens the sketch part itself.
int JAX_FEATURE_create_qualify_sketch_builder(tag_t, tag_t* builder) {
    *builder = ShipJA::QualifySketchBuilderFactory::Create(nullptr)->ask_tag();
    return 0;
}

// Group B: the builder works in the collection's part, editing the feature
// of the tag or loading anew.
int JAX_FEATURE_create_update_ship_library_builder(tag_t object, tag_t updateShipLibrary, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    *builder = ShipJA::UpdateLibraryBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                         RecordToEdit(updateShipLibrary))
                   ->ask_tag();
    return 0;
}

int JAX_FEATURE_create_excess_material_builder(tag_t object, tag_t excessMaterial, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ExcessMaterialBuilderFactory>(object, excessMaterial, builder);
}

int JAX_FEATURE_create_steel_distribution_builder(tag_t object, tag_t steelDistribution, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::SteelDistributionBuilderFactory>(object, steelDistribution, builder);
}

// Plates are prepared by the plate preparation builder now: this creator
// makes nothing and says so.
int JAX_FEATURE_create_ship_flat_pattern_builder(tag_t, tag_t, tag_t* builder) {
    if (builder) *builder = NULL_TAG;
    ERROR_note(__FILE__, __LINE__, MODL_ERR_FEATURE_GONE,
               "Function has been obsoleted, please use JAX_FEATURE_create_plate_preparation_builder.");
    return MODL_ERR_FEATURE_GONE;
}

int JAX_FEATURE_create_profile_builder(tag_t object, tag_t profile, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ProfileBuilderFactory>(object, profile, builder);
}

int JAX_FEATURE_create_profile_cutout_builder(tag_t object, tag_t profileCutout, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ProfileCutoutBuilderFactory>(object, profileCutout, builder);
}

int JAX_FEATURE_create_cutout2_builder(tag_t object, tag_t cutout2, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::Cutout2BuilderFactory>(object, cutout2, builder);
}

int JAX_FEATURE_create_end_cut_builder(tag_t object, tag_t endCut, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::EndCutBuilderFactory>(object, endCut, builder);
}

int JAX_FEATURE_create_ship_end_cut_builder(tag_t object, tag_t shipEndCut, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ShipEndCutBuilderFactory>(object, shipEndCut, builder);
}

int JAX_FEATURE_create_custom_bracket_builder(tag_t object, tag_t customBracket, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::CustomBracketBuilderFactory>(object, customBracket, builder);
}

int JAX_FEATURE_create_steel_collar_plate_builder(tag_t object, tag_t steelCollarPlate, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::SteelCollarPlateBuilderFactory>(object, steelCollarPlate, builder);
}

int JAX_FEATURE_create_weld_cut_builder(tag_t object, tag_t weldCut, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::WeldCutBuilderFactory>(object, weldCut, builder);
}

int JAX_FEATURE_create_steel_support_builder(tag_t object, tag_t steelSupport, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::SteelSupportBuilderFactory>(object, steelSupport, builder);
}

int JAX_FEATURE_create_steel_vent_holes_builder(tag_t object, tag_t steelVentHoles, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::SteelVentHolesBuilderFactory>(object, steelVentHoles, builder);
}

int JAX_FEATURE_create_ventilation_holes2_builder(tag_t object, tag_t ventilationHoles2, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::VentilationHoles2BuilderFactory>(object, ventilationHoles2, builder);
}

int JAX_FEATURE_create_ship_profile_cutout_builder(tag_t object, tag_t profileCutout, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ShipProfileCutoutBuilderFactory>(object, profileCutout, builder);
}

int JAX_FEATURE_create_ship_cutout_builder(tag_t object, tag_t shipCutout, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::CutoutBuilderFactory>(object, shipCutout, builder);
}

int JAX_FEATURE_create_main_dimensions_builder(tag_t object, tag_t mainDimensions, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::MainDimensionsBuilderFactory>(object, mainDimensions, builder);
}

int JAX_FEATURE_create_trans_frame_builder(tag_t object, tag_t transframe, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::TransFrameBuilderFactory>(object, transframe, builder);
}

int JAX_FEATURE_create_z_frame_builder(tag_t object, tag_t transframe, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ZFrameBuilderFactory>(object, transframe, builder);
}

int JAX_FEATURE_create_y_frame_builder(tag_t object, tag_t transframe, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::YFrameBuilderFactory>(object, transframe, builder);
}

int JAX_FEATURE_create_it_frames_builder(tag_t object, tag_t itframe, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ItFramesBuilderFactory>(object, itframe, builder);
}

int JAX_FEATURE_create_insert_frames_builder(tag_t object, tag_t insertframes, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::InsertFramesBuilderFactory>(object, insertframes, builder);
}

// The insert-sheet tool works in the collection's part (the work part for a
// collection of no part).
int JAX_FEATURE_create_insert_sheet_body_builder(tag_t object, tag_t insertSheetBody, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    *builder = ShipJA::InsertSheetBodyBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                             RecordToEdit(insertSheetBody))
                   ->ask_tag();
    return 0;
}

// The plate builder edits only a plate; another feature is refused before a
// builder is made for it.
int JAX_FEATURE_create_plate_builder(tag_t object, tag_t plate, tag_t* builder) {
    FEATURE_RECORD* record = RecordToEdit(plate);
    if (record && !dynamic_cast<Ship::PlateParms*>(record->GetParms()))
        ERROR_raise("src/ship/no/ind/automation/jax_features_ship_collection", __LINE__, 690000, "Invalid Plate Parms");
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::PlateBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr, record)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_stiffener_builder(tag_t object, tag_t stiffener, tag_t* builder) {
    FEATURE_RECORD* record = RecordToEdit(stiffener);
    if (record && !dynamic_cast<Ship::StiffenerParms*>(record->GetParms()))
        ERROR_raise("src/ship/no/ind/automation/jax_features_ship_collection", __LINE__, 690034, nullptr);
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder =
        ShipJA::StiffenerBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr, record)->ask_tag();
    return 0;
}

// The plate chamfer builder edits only a plate chamfer; another feature is
// refused before a builder is made for it.
int JAX_FEATURE_create_plate_chamfer_builder(tag_t object, tag_t plateChamfer, tag_t* builder) {
    FEATURE_RECORD* record = RecordToEdit(plateChamfer);
    if (record && !dynamic_cast<Ship::PlateChamfer*>(record->GetParms()))
        ERROR_raise(kShipCollectionSource, __LINE__, 690000, "Invalid Plate Chamfer Parms");
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder =
        ShipJA::PlateChamferBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr, record)->ask_tag();
    return 0;
}

// The steel insulation builder edits only a steel insulation.
int JAX_FEATURE_create_steel_insulation_builder(tag_t object, tag_t steelInsulation, tag_t* builder) {
    FEATURE_RECORD* record = RecordToEdit(steelInsulation);
    if (record && !dynamic_cast<Ship::SteelInsulation*>(record->GetParms()))
        ERROR_raise(kShipCollectionSource, __LINE__, 3685815, nullptr);
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::SteelInsulationBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr, record)
                   ->ask_tag();
    return 0;
}

// The pillar builder edits only a pillar.
int JAX_FEATURE_create_pillar_builder(tag_t object, tag_t pillar, tag_t* builder) {
    FEATURE_RECORD* record = RecordToEdit(pillar);
    if (record && !dynamic_cast<Ship::PillarParms*>(record->GetParms()))
        ERROR_raise(kShipCollectionSource, __LINE__, FEATURE_ERR_PARMS_OF_OTHER_CLASS, nullptr);
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder =
        ShipJA::PillarBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr, record)->ask_tag();
    return 0;
}

// Group B: the builder works in the collection's part, or the work part.
int JAX_FEATURE_create_ship_intersections_builder(tag_t object, tag_t intersectionSheets, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::ShipIntersectionsBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                               RecordToEdit(intersectionSheets))
                   ->ask_tag();
    return 0;
}

int JAX_FEATURE_create_bulk_heads_builder(tag_t object, tag_t bulkhead, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::BulkHeadsBuilderFactory>(object, bulkhead, builder);
}

int JAX_FEATURE_create_decks_builder(tag_t object, tag_t decks, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::DecksBuilderFactory>(object, decks, builder);
}

int JAX_FEATURE_create_ship_section_builder(tag_t object, tag_t shipSection, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ShipSectionBuilderFactory>(object, shipSection, builder);
}

int JAX_FEATURE_create_ship_attribute_holder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::ShipAttributeHolderFactory::Create(part)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_frame_bar_out_builder(tag_t object, tag_t frameBarOut, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::FrameBarOutBuilderFactory>(object, frameBarOut, builder);
}

int JAX_FEATURE_create_manufacturing_out_builder(tag_t object, tag_t manufacturingOut, tag_t* builder) {
    return CreateFeatureBuilder<ShipJA::ManufacturingOutBuilderFactory>(object, manufacturingOut, builder);
}

int JAX_FEATURE_create_ship_container_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::ShipContainerBuilderFactory::Create(part)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_set_mode_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::SetModeBuilderFactory::Create(part)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_marking_line_design_builder(tag_t object, tag_t markingLine, tag_t* builder) {
    // Only a marking-line design feature can be edited by this builder.
    if (markingLine && !ShipJA::MarkingLineDesignBuilder::IsMarkingLineFeature(RecordToEdit(markingLine)))
        ERROR_raise(kShipCollectionSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    return CreateFeatureBuilder<ShipJA::MarkingLineDesignBuilderFactory>(object, markingLine, builder);
}

int JAX_FEATURE_create_marking_line_builder(tag_t object, tag_t markingLine, tag_t* builder) {
    // Only an older marking-line feature can be edited by this builder.
    if (markingLine) {
        FEATURE_RECORD* record = RecordToEdit(markingLine);
        if (!record || !dynamic_cast<Ship::MarkingLine*>(record->GetParms()))
            ERROR_raise(kShipCollectionSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    }
    return CreateFeatureBuilder<ShipJA::MarkingLineBuilderFactory>(object, markingLine, builder);
}

int JAX_FEATURE_create_cutting_side_faces_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::CuttingSideFacesBuilderFactory::Create(part)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_rebase_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::RebaseBuilderFactory::Create(part)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_manufacturing_data_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::ManufacturingDataBuilderFactory::Create(part)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_ship_feature_converter(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::ShipFeatureConverterFactory::Create(part)->ask_tag();
    return 0;
}

int JAX_FEATURE_create_ship_coordinates_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::ShipCoordinatesBuilderFactory::Create(part)->ask_tag();
    return 0;
}

// Group C: the preparation of the components of the collection's part (a
// builder needs a part to work in).
int JAX_FEATURE_create_manufacturing_preparation_builder(tag_t object, tag_t* builder) {
    PART_part* part = CollectionPart(object);
    *builder = ShipJA::ManufacturingPreparationBuilderFactory::Create(part)->ask_tag();
    return 0;
}

// Group B: a plate preparation builder for the collection's part (the work
// part without one), editing the given feature or creating one.
int JAX_FEATURE_create_plate_preparation_builder(tag_t object, tag_t platePreparation, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::PlatePreparationBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                              RecordToEdit(platePreparation))
                   ->ask_tag();
    return 0;
}

// Group B: a shell expansion builder for the collection's part (the work
// part without one), editing the given feature or creating one.
int JAX_FEATURE_create_shell_expansion_builder(tag_t object, tag_t shellExpansion, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::ShellExpansionBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                            RecordToEdit(shellExpansion))
                   ->ask_tag();
    return 0;
}

int JAX_FEATURE_create_trace_lines_builder(tag_t object, tag_t traceLines, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::TraceLinesBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                        RecordToEdit(traceLines))
                   ->ask_tag();
    return 0;
}

// Group B: a reference line builder for the collection's part (the work
// part without one), editing the given feature (of either generation) or
// creating features, one per part of the faces.
int JAX_FEATURE_create_reference_line_builder(tag_t object, tag_t referenceLine, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::ReferenceLineBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                           RecordToEdit(referenceLine))
                   ->ask_tag();
    return 0;
}

int JAX_FEATURE_create_profile_list_builder(tag_t object, tag_t profileList, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::ProfileListBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                         RecordToEdit(profileList))
                   ->ask_tag();
    return 0;
}

// Group B: an inverse-bending-lines builder for the collection's part (the
// work part without one), editing the given feature or creating features.
int JAX_FEATURE_create_inverse_bending_lines_builder(tag_t object, tag_t inverseBendingLines, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::InverseBendingLinesBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                                 RecordToEdit(inverseBendingLines))
                   ->ask_tag();
    return 0;
}

// Group B: a knuckled-profiles builder for the collection's part (the work
// part without one); it makes no feature, so a given feature is only handed
// on as the record it was made on.
int JAX_FEATURE_create_knuckled_profiles_builder(tag_t object, tag_t knuckledProfiles, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::KnuckledProfilesBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                              RecordToEdit(knuckledProfiles))
                   ->ask_tag();
    return 0;
}

// Group B: a vent-hole marking builder for the collection's part (the work
// part without one); it makes no feature, so a given feature is only handed
// on as the record it was made on.
int JAX_FEATURE_create_vent_holes_marking_builder(tag_t object, tag_t ventHolesMarking, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::VentHolesMarkingBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                              RecordToEdit(ventHolesMarking))
                   ->ask_tag();
    return 0;
}

// Group B: a rolling-line builder for the collection's part (the work part
// without one), editing the given feature or creating one.
int JAX_FEATURE_create_rolling_line_builder(tag_t object, tag_t rollingLine, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::RollingLineBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                         RecordToEdit(rollingLine))
                   ->ask_tag();
    return 0;
}

// Group B: a shell-template builder for the collection's part (the work part
// without one), editing the given feature or creating one.
int JAX_FEATURE_create_shell_template_builder(tag_t object, tag_t shellTemplate, tag_t* builder) {
    PART_part* part = PartOfCollection(object);
    if (!part) part = CONTEXT_ask_work_part();
    *builder = ShipJA::ShellTemplateBuilderFactory::Create(part ? PART_ask_cm_part_of_part_p(part) : nullptr,
                                                           RecordToEdit(shellTemplate))
                   ->ask_tag();
    return 0;
}

int JAX_FEATURE_create_plate_system_builder(tag_t object, tag_t plateSystem, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::PlateSystemBuilderFactory>(object, plateSystem, builder);
}

int JAX_FEATURE_create_profile_system_builder(tag_t object, tag_t profileSystem, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::ProfileSystemBuilderFactory>(object, profileSystem, builder);
}

int JAX_FEATURE_create_stiffener_system_builder(tag_t object, tag_t stiffenerSystem, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::StiffenerSystemBuilderFactory>(object, stiffenerSystem, builder);
}

int JAX_FEATURE_create_edge_reinforcement_builder(tag_t object, tag_t edgeReinforcement, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::EdgeReinforcementBuilderFactory>(object, edgeReinforcement, builder);
}

int JAX_FEATURE_create_seam_builder(tag_t object, tag_t seam, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::SeamBuilderFactory>(object, seam, builder);
}

int JAX_FEATURE_create_pillar_system_builder(tag_t object, tag_t pillarSystem, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::PillarSystemBuilderFactory>(object, pillarSystem, builder);
}

int JAX_FEATURE_create_sub_systems_builder(tag_t object, tag_t subSystems, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::SubSystemsBuilderFactory>(object, subSystems, builder);
}

int JAX_FEATURE_create_hull_builder(tag_t object, tag_t hull, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::HullBuilderFactory>(object, hull, builder);
}

int JAX_FEATURE_create_deck_builder(tag_t object, tag_t deck, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::DeckBuilderFactory>(object, deck, builder);
}

int JAX_FEATURE_create_transverse_bulkhead_builder(tag_t object, tag_t transverseBulkhead, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::TransverseBulkheadBuilderFactory>(object, transverseBulkhead,
                                                                                       builder);
}

int JAX_FEATURE_create_longitudinal_bulkhead_builder(tag_t object, tag_t longitudinalBulkhead, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::LongitudinalBulkheadBuilderFactory>(object, longitudinalBulkhead,
                                                                                         builder);
}

int JAX_FEATURE_create_generic_plate_system_builder(tag_t object, tag_t genericPlateSystem, tag_t* builder) {
    return CreateObjectBuilder<ShipJA::BasicDesign::GenericPlateSystemBuilderFactory>(object, genericPlateSystem,
                                                                                       builder);
}
