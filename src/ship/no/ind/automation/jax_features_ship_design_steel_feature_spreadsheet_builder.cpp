// Implementation functions of "Features.ShipDesign.SteelFeatureSpreadsheetBuilder".
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_steel_feature_spreadsheet_builder_jam.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::UString;
using Vemo::ShipJA::SteelFeatureSpreadsheetBuilder;

// Every operation that changes the builder is refused while an update runs:
// called back from inside an update it would change what the update
// rebuilds. The guard comes before anything changes.

int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetContextEntity(SteelFeatureSpreadsheetBuilder* object,
                                                           tag_t contextentity) {
    // The guard receives the name of the operation as text, so the string has to be changed along
    // with the function if that is renamed.
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetContextEntity");
    object->SetContextEntity(contextentity);
    return 0;
}

// The number of attributes and their texts arrive in separate calls: this one passes the count,
// and SetPossibleContextAttribute then passes one text for each index. Changing the count here
// supplies no texts.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttributeCount(SteelFeatureSpreadsheetBuilder* object,
                                                                           int count) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttributeCount");
    object->SetPossibleContextAttributeCount(count);
    return 0;
}

// The index is handed to the builder without being compared with the count given earlier, so the
// caller must keep the two consistent.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute(SteelFeatureSpreadsheetBuilder* object,
                                                                      int index, const TEXT_s* attribute) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute");
    object->SetPossibleContextAttribute(index, UString(attribute));
    return 0;
}

int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_get_SectionType(const SteelFeatureSpreadsheetBuilder* object, int* index) {
    *index = object->GetSectionType();
    return 0;
}

// Takes the index as given, without the lookup that SetSectionType does by name. It suits an index
// already obtained from get_SectionType; a caller that holds only a section name should use the
// other function.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_set_SectionType(SteelFeatureSpreadsheetBuilder* object, int index) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_set_SectionType");
    object->SetSectionType(index);
    return 0;
}

// Selects by name in three steps: the guard, the lookup of the index, then the same index setter
// that set_SectionType uses. The lookup comes before the store, so an unknown name leaves the
// current section in place.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSectionType(SteelFeatureSpreadsheetBuilder* object,
                                                         const TEXT_s* sectionType) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSectionType");
    // A name that no available section type has (a cap's section offered
    // as a pillar's, a size the library lacks) is refused: keeping the
    // previous section would build members of a section nobody asked for.
    const UString wanted(sectionType);
    const int index = object->FindSectionType(wanted);
    // Index 0 is a valid match, so only negative results are refused. The raise has to leave the
    // function, because the next statement stores the index and a negative one must not reach the
    // builder. The message gives the current steel type as well as the name, since the same name
    // may exist for another type.
    if (index < 0)
        ERROR_raisef(__FILE__, __LINE__, SHIP_LIBRARY_ERR_NO_SKETCH,
                     "The ship library has no %s section named \"%s\".", object->GetSteelType().utf8_str(),
                     wanted.utf8_str());
    object->SetSectionType(index);
    return 0;
}

int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_ImportSketch(SteelFeatureSpreadsheetBuilder* object) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_ImportSketch");
    object->ImportSketch();
    return 0;
}

// Reads without the update guard, unlike ImportSketch. The builder fills both outputs itself, so
// count tells how many tags may be read.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_GetImportedSketches(SteelFeatureSpreadsheetBuilder* object, int* count,
                                                              tag_t** tags) {
    object->GetImportedSketches(count, tags);
    return 0;
}

// Shares EditParameterValue with edit_parameter; the final true is what marks the edit as one to a
// primary parameter. Name and value both travel as text, so a number has to be written out by the
// caller.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_edit_primary_parameter(SteelFeatureSpreadsheetBuilder* object,
                                                                 const TEXT_s* name, const TEXT_s* value) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_edit_primary_parameter");
    object->EditParameterValue(UString(name), UString(value), true);
    return 0;
}

// The same edit with false as the last argument, so the two entry points must keep opposite flags
// or they would do the same thing.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_edit_parameter(SteelFeatureSpreadsheetBuilder* object, const TEXT_s* name,
                                                         const TEXT_s* value) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_edit_parameter");
    object->EditParameterValue(UString(name), UString(value), false);
    return 0;
}

// Builds a new array from SM_alloc holding the pointers that GetParameter returns. With three
// parameters and 8-byte pointers it allocates 24 bytes and fills indexes 0 to 2. The array passes
// to the caller, as nothing here frees it.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_get_parameter_values(SteelFeatureSpreadsheetBuilder* object, int* count,
                                                               Vemo::Tooling::KRUParameterValue*** parameters) {
    *count = 0;
    *parameters = nullptr;
    Vemo::Tooling::KRUSpreadsheetData* data = object->GetKRUData();
    // Having no spreadsheet data and having data without parameters look the same to the caller:
    // count 0 and a null array, both set above, with nothing allocated.
    if (!data || data->GetNumParameters() == 0) return 0;
    *count = data->GetNumParameters();
    *parameters = static_cast<Vemo::Tooling::KRUParameterValue**>(
        SM_alloc(static_cast<std::size_t>(*count) * sizeof(Vemo::Tooling::KRUParameterValue*)));
    for (int i = 0; i < *count; ++i) (*parameters)[i] = data->GetParameter(i);
    return 0;
}

// The result can be null when the builder holds no data, the case get_parameter_values tests for,
// so a caller must check before using it.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_GetSpreadsheetData(SteelFeatureSpreadsheetBuilder* object,
                                                             Vemo::Tooling::KRUSpreadsheetData** data) {
    *data = object->GetKRUData();
    return 0;
}

// Passes on the pointer itself, not a copy made here, and is guarded because it replaces what
// GetSpreadsheetData and get_parameter_values read.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSpreadsheetData(SteelFeatureSpreadsheetBuilder* object,
                                                             Vemo::Tooling::KRUSpreadsheetData* data) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSpreadsheetData");
    object->AttachKRUData(data);
    return 0;
}

int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_ResetBuilderData(SteelFeatureSpreadsheetBuilder* object) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_ResetBuilderData");
    object->ResetBuilderData();
    return 0;
}

// Guarded like RestoreSpreadsheetData, its counterpart: storing the cache also counts as changing
// the builder, even though it takes no new input.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_CacheSpreadsheetData(SteelFeatureSpreadsheetBuilder* object) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_CacheSpreadsheetData");
    object->CacheKRUData();
    return 0;
}

int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_RestoreSpreadsheetData(SteelFeatureSpreadsheetBuilder* object) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_RestoreSpreadsheetData");
    object->RestoreKRUData();
    return 0;
}

int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_GetAvailableSectionTypes(SteelFeatureSpreadsheetBuilder* object,
                                                                   int* count, TEXT_s*** types) {
    *count = object->GetAvailableSectionTypes(types);
    return 0;
}

// The text is made with copy(), so the caller receives a record of its own and not a pointer into
// the builder's string.
int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_get_SteelFeatureType(const SteelFeatureSpreadsheetBuilder* object,
                                                               TEXT_s** type) {
    *type = object->GetSteelType().copy();
    return 0;
}

int JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_set_SteelFeatureType(SteelFeatureSpreadsheetBuilder* object,
                                                               const TEXT_s* type) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STEEL_FEATURE_SPREADSHEET_BUILDER_set_SteelFeatureType");
    UString wanted(type);
    // The comparison is with the last used type, not with what get_SteelFeatureType returns, and
    // ignores case. If the last used type is "Pillar", asking for "pillar" changes nothing; a
    // different name runs ResetSteelType. Skipping the reset spares the builder's current settings
    // when the same type is set again.
    if (!Vemo::Ship::EqualIgnoringCase(wanted.str(), object->GetLastUsedSteelType().str()))
        object->ResetSteelType(wanted);
    return 0;
}
