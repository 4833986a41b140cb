// Implementation functions of "Features.ShipDesign.StandardPartFrameworkBuilder"
// and "Features.ShipDesign.StandardPartItemBuilder": the steps of placing
// standard parts as the dialog and journals drive them.
#include <strings.h>

#include <algorithm>
#include <functional>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_standard_part_framework_builder_jam.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_design_standard_part_item_builder_jam.h"
#include "ship/no/ind/stdparts/Ship_StdPartPlacement.h"
#include "ship/no/ind/stdparts/Ship_StdPartScallopCheck.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/jam.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

using Vemo::UString;
using Vemo::ShipJA::StandardPartFrameworkBuilder;
using Vemo::ShipJA::StandardPartItemBuilder;

namespace {

// Given with __LINE__ to every error raised here and to the catch in AddStandardPart, so a report
// points to this source.
const char* const kJaxSource = "src/ship/no/ind/automation/jax_features_ship_design_standard_part_framework_builder";
// These are the codes given to ERROR_raise. The quoted text is the general message, and the string
// passed at the raise names the particular cause.
const int kDataFileNotSet = 3685268;     // "Failed to set the spreadsheet datafile:"
const int kRegistrationError = 3685261;  // "Registration file error:"
const int kNameFormat = 3685273;         // "The standard part name format is invalid."
const int kParametersSaved = 3685276;    // "Standard part parameters are not saved correctly."
const int kConfigurationError = 3685267;  // "Standard part configuration error:"
// The highest index AddStandardPart tries when looking for a free name: 999999 is still tried,
// 1000000 raises the error.
const int kLastIndex = 999999;

// Compares without regard to case, so "Bolt" and "BOLT" are the same. strcasecmp gives 0 for equal
// texts, hence the negation. Callers that skip equal values therefore also skip a change of case
// alone.
bool SameText(const UString& a, const UString& b) { return !strcasecmp(a.utf8_str(), b.utf8_str()); }

UString TextOf(const TEXT_s* t) { return UString(t); }

// A null array or a count of zero gives an empty list, so callers need not test the array
// themselves.
std::vector<UString> TextsOf(const TEXT_s* const* texts, int count) {
    std::vector<UString> out;
    for (int i = 0; texts && i < count; ++i) out.push_back(TextOf(texts[i]));
    return out;
}

// A host-memory array of new texts, null for none.
TEXT_s** HostTexts(const std::vector<UString>& texts) {
    if (texts.empty()) return nullptr;
    // The array comes from SM_alloc and each entry is a text of its own. Releasing the result
    // takes TEXT_free for every entry and then SM_free for the array, as UpdateSpreadsheetData
    // does.
    auto** out = static_cast<TEXT_s**>(SM_alloc(texts.size() * sizeof(TEXT_s*)));
    for (std::size_t i = 0; i < texts.size(); ++i) out[i] = texts[i].copy();
    return out;
}

// The items take the spreadsheet data's values and their placed parts
// follow them.
void FollowSpreadsheetData(StandardPartFrameworkBuilder* object) {
    // Only the listed items are visited; with an empty list nothing happens. CacheKRUData has to
    // come before UpdateModel, so that the item already holds the new values when its part is
    // updated.
    for (StandardPartItemBuilder* item : object->GetItems()) {
        object->CacheKRUData(item, false);
        item->UpdateModel(object->GetStdPartParamInput(), false);
        item->SynchInput();
    }
}

// One method here reaches another through this interface, not by a direct call. Being the
// unjournalled one, it keeps the inner call from being recorded as a step of its own beside the
// outer call.
Features_ShipDesign_StandardPartFrameworkBuilder_Interface* SelfCalls() {
    auto* self = static_cast<Features_ShipDesign_StandardPartFrameworkBuilder_Interface*>(
        Vemo::JAM::ClassInitializer::GetUnjournalledInterface(StandardPartFrameworkBuilder::kJournalClass));
    if (!self) ERROR_raise(kJaxSource, __LINE__, ERROR_NULL_PTR, StandardPartFrameworkBuilder::kJournalClass);
    return self;
}

// Turns a nonzero return code into a raised error. Callers that hold memory free it before they
// come here, since control does not return to them after a raise.
void Check(int code) {
    if (code) ERROR_raise(kJaxSource, __LINE__, code, nullptr);
}

// The item builder a method works on: a program may pass none, which is
// refused before anything changes rather than followed.
StandardPartItemBuilder* RequireItemBuilder(StandardPartItemBuilder* item) {
    if (!item) ERROR_raise(kJaxSource, __LINE__, ERROR_NULL_PTR, "null ptr");
    return item;
}

// The key flag chooses between EditKeyParameter and EditParameter, which are separate calls of the
// spreadsheet interface.
void SetSpreadsheetValue(Vemo::Tooling::KRUSpreadsheetData* data, const UString& name, const UString& value, bool key) {
    // The interface takes TEXT_p_t arguments, so both strings are copied for the call and freed
    // right after it, whether or not the edit was accepted.
    TEXT_p_t n = name.copy();
    TEXT_p_t v = value.copy();
    const auto* sheet = Vemo::Tooling::AskSpreadsheetDataInterface();
    const int code = key ? sheet->EditKeyParameter(data, n, v) : sheet->EditParameter(data, n, v);
    TEXT_free(n);
    TEXT_free(v);
    (void)code;  // a refused edit leaves its message among the data's errors
}

// Sets the parameter of the name in every listed item that has one, each
// item's own index, and in the spreadsheet data for the first item.
template <class ValueOf>
void SetParameterInItems(StandardPartFrameworkBuilder* object, const char* name, ValueOf valueOf,
                         const std::function<void(StandardPartItemBuilder*)>& before,
                         const std::function<void(StandardPartItemBuilder*)>& after) {
    // The loop runs over its own copy of the list, so the callbacks and the model updates they
    // start cannot disturb the iteration.
    const std::vector<StandardPartItemBuilder*> items = object->GetItems();
    for (std::size_t n = 0; n < items.size(); ++n) {
        StandardPartItemBuilder* item = items[n];
        const int index = item->FindParameter(name);
        // An item without the parameter is passed over completely: neither callback runs for it.
        if (index < 0) continue;
        if (before) before(item);
        // The new value is worked out from this item's old one. Two items holding "1" and "-1" are
        // thus flipped to "-1.000000" and "1.000000" and do not end up with one common value.
        const UString value = valueOf(item->GetParamValue(index));
        item->SetParamValue(index, value);
        // The sheet is shared by the items, so it is written once, for position 0 in the list. It
        // is written ahead of the second callback because that callback may run UpdateModel with
        // this same data.
        if (n == 0) SetSpreadsheetValue(object->GetStdPartParamInput(), item->GetParamName(index), value, false);
        if (after) after(item);
    }
}

}  // namespace

// --- Properties -------------------------------------------------------------

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_PartCategory(const StandardPartFrameworkBuilder* object, TEXT_s** parttype) {
    *parttype = object->GetPartCategory().copy();
    return 0;
}

// Category, type and subtype form three levels, and a new category makes the two lower choices
// meaningless, so both are emptied.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_PartCategory(StandardPartFrameworkBuilder* object, const TEXT_s* parttype) {
    const UString text = TextOf(parttype);
    // Setting the same category again must not lose the type and subtype already chosen. A
    // category that is still empty does not take this exit, so the lower levels are cleared even
    // when empty is set over empty.
    if (!object->GetPartCategory().empty() && SameText(object->GetPartCategory(), text)) return 0;
    object->SetPartCategory(text);
    object->SetPartType(UString());
    object->SetPartSubType(UString());
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_PartType(const StandardPartFrameworkBuilder* object, TEXT_s** partsubtype) {
    *partsubtype = object->GetPartType().copy();
    return 0;
}

// The middle level works like the category but clears only the subtype; the category above it
// stays.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_PartType(StandardPartFrameworkBuilder* object, const TEXT_s* partsubtype) {
    const UString text = TextOf(partsubtype);
    if (!object->GetPartType().empty() && SameText(object->GetPartType(), text)) return 0;
    object->SetPartType(text);
    object->SetPartSubType(UString());
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_PartSubType(const StandardPartFrameworkBuilder* object,
                                                        TEXT_s** partleaftype) {
    *partleaftype = object->GetPartSubType().copy();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_PartSubType(StandardPartFrameworkBuilder* object,
                                                        const TEXT_s* partleaftype) {
    // Nothing lies below the subtype, so it is stored without comparing it with the old one.
    object->SetPartSubType(TextOf(partleaftype));
    return 0;
}

// This is the item GetDataFile fills first and then copies to the listed items.
// UpdateSpreadsheetData also works on it when the list is empty.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_StandardPartItem(const StandardPartFrameworkBuilder* object,
                                                             StandardPartItemBuilder** stdpartitembuilder) {
    *stdpartitembuilder = object->GetStandardPartItemBuilder();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_StandardPartList(const StandardPartFrameworkBuilder* object,
                                                             Vemo::UICOMPJA_list** stdpartlist) {
    *stdpartlist = object->GetStandardPartList();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_StandardPartGroupOption(const StandardPartFrameworkBuilder* object,
                                                                    bool* stdpartgroupoption) {
    *stdpartgroupoption = object->GetStandardPartGroupOption();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_StandardPartGroupOption(StandardPartFrameworkBuilder* object,
                                                                    bool stdpartgroupoption) {
    object->SetStandardPartGroupOption(stdpartgroupoption);
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_FirstCompartment(const StandardPartFrameworkBuilder* object,
                                                             TEXT_s** firstoption) {
    *firstoption = object->GetFirstCompartmentOption().copy();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_FirstCompartment(StandardPartFrameworkBuilder* object,
                                                             const TEXT_s* firstoption) {
    object->SetFirstCompartmentOption(TextOf(firstoption));
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_SecondCompartment(const StandardPartFrameworkBuilder* object,
                                                              TEXT_s** secondoption) {
    *secondoption = object->GetSecondCompartmentOption().copy();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_SecondCompartment(StandardPartFrameworkBuilder* object,
                                                              const TEXT_s* secondoption) {
    object->SetSecondCompartmentOption(TextOf(secondoption));
    return 0;
}

// The caller changes the thickness through this expression. The items do not see the change until
// UpdateThickness reads the expression's right-hand side.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_Thickness(const StandardPartFrameworkBuilder* object,
                                                      Vemo::EXP_expression** thicknessinput) {
    *thicknessinput = object->GetThickness();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_ReverseDirection(const StandardPartFrameworkBuilder* object,
                                                             bool* reversedirectionoption) {
    *reversedirectionoption = object->GetReverseDirection();
    return 0;
}

// Only the flag is stored here. The sign of the items' "Thickness_Direction" parameter is changed
// by FlipThicknessDirection.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_ReverseDirection(StandardPartFrameworkBuilder* object,
                                                             bool reversedirectionoption) {
    object->SetReverseDirection(reversedirectionoption);
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_WeldCharacteristics(const StandardPartFrameworkBuilder* object,
                                                                Vemo::WeldJA::CharacteristicsBuilder** stdpartcharbuilder) {
    *stdpartcharbuilder = object->GetWeldCharacteristics();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_get_ConfigAttribute(const StandardPartFrameworkBuilder* object,
                                                            TEXT_s** pstrconfigattr) {
    *pstrconfigattr = object->GetConfigAttribute().copy();
    return 0;
}

// A value set here lasts until GetDataFile runs with updateconfiguration, which replaces it with
// the result of the registration lookup.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_set_ConfigAttribute(StandardPartFrameworkBuilder* object,
                                                            const TEXT_s* strconfigattr) {
    object->SetConfigAttribute(TextOf(strconfigattr));
    return 0;
}

// --- Methods ------------------------------------------------------------------

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_SetView(tag_t object) {
    // This method receives a tag where the others receive the builder, so the tag is first
    // resolved to an object of the expected class.
    auto* builder = SHIP_UTILS_ask_object_of_tag<StandardPartFrameworkBuilder>(
        object, StandardPartFrameworkBuilder::ThisClassId, "Vemo::ShipJA::StandardPartFrameworkBuilder");
    // The builder's own code is returned, so unlike most functions here this one can answer with
    // something other than zero.
    return builder->SetView();
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_GetStandardPartName(StandardPartFrameworkBuilder* object,
                                                            char** strstdpartname, bool bfullname) {
    // The name is asked for with index 1, whereas AddStandardPart starts from the index of each
    // item. Whatever the call leaves in this variable is not passed back.
    int index = 1;
    object->GetStandardPartName(*strstdpartname, bfullname, index);
    return 0;
}

// A missing model file is not an error here: the caller gets an empty text. AddStandardPart, which
// cannot go on without the file, raises an error in the same situation.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_GetModelFile(StandardPartFrameworkBuilder* object, TEXT_s** strmodelfile) {
    char* file = nullptr;
    object->GetModelFile(&file);
    *strmodelfile = TEXT_create(file ? file : "");
    // The text was made from the characters, so the host string can be released now.
    if (file) SM_free(file);
    return 0;
}

// Loads the data file into the spreadsheet data and spreads the outcome. The current item is
// filled from the new data, values found earlier are laid over it, and the listed items then
// receive its parameters. With updateconfiguration the configuration record is renewed before all
// this.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_GetDataFile(StandardPartFrameworkBuilder* object, bool updateconfiguration) {
    StandardPartItemBuilder* templ = object->GetStandardPartItemBuilder();
    const std::vector<StandardPartItemBuilder*> items = object->GetItems();
    if (updateconfiguration) {
        // The current item takes the record first: its registration lookup
        // below needs it, and new items copy it.
        auto* record = const_cast<Vemo::Ship::StandardPartXMLConfigParser::_StdConfigInfo*>(object->GetCurrentStdRecord());
        templ->SetStdConfig(record);
        for (StandardPartItemBuilder* item : items) {
            item->SetStdConfig(record);
            // Runs after SetStdConfig so that the selection usage is set up with the new record
            // and not with the previous one.
            item->IntializeSelectionUsage();
        }
        // Starts as null so that the lookup may leave it unset. If it is set, it is freed only
        // after the configuration attribute has been made from it.
        TEXT_p_t attr = nullptr;
        templ->LookupRegistration(&attr);
        object->SetConfigAttribute(UString(attr));
        if (attr) TEXT_free(attr);
    }
    // These lists keep the values found before the data file is set. They cannot be applied yet,
    // because filling the current item from the new file would overwrite them.
    std::vector<UString> names, values;
    std::vector<int> statuses;
    const bool found = object->InitialSpreadsheetData(names, values, statuses);
    // A classification the registration has no record of has no data file:
    // saying so tells why.
    if (object->GetRegistrationRow() < 0)
        ERROR_raise(kJaxSource, __LINE__, kRegistrationError, "Cannot find the record in registration.");
    char* path = nullptr;
    object->GetDataFile(&path);
    // A null path stops the method before the spreadsheet data is touched. The configuration steps
    // above have been carried out by then if they were asked for.
    if (!path) ERROR_raise(kJaxSource, __LINE__, kDataFileNotSet, "data file not found");
    TEXT_p_t file = TEXT_create(path);
    SM_free(path);
    // The code is kept and not checked at once, so that the text is freed before Check can raise.
    const int code = Vemo::Tooling::AskSpreadsheetDataInterface()->SetDataFile(object->GetStdPartParamInput(), file);
    TEXT_free(file);
    Check(code);
    object->CacheKRUData(templ, true);
    if (found) {
        // Matching goes by name, not by position, because the two lists may be ordered
        // differently. A name the current item does not have is dropped.
        for (std::size_t k = 0; k < names.size(); ++k)
            for (int i = 0; i < templ->GetParamNameCount(); ++i)
                if (SameText(templ->GetParamName(i), names[k])) {
                    templ->SetParamValue(i, values[k]);
                    // The status list may be shorter than the names; a value without a status gets
                    // 0.
                    templ->SetParamStatus(i, k < statuses.size() ? statuses[k] : 0);
                }
        // The values were changed only in the item, so they are now written back to the
        // spreadsheet data; otherwise the two would disagree.
        object->RestoreKRUData(templ);
    }
    std::vector<UString> tNames, tValues;
    std::vector<int> tStatuses;
    templ->GetParameters(&tNames, &tValues, nullptr, &tStatuses);
    // With no parameters to hand on, the items keep what they have and are not emptied.
    if (!tNames.empty())
        for (StandardPartItemBuilder* item : items) {
            // Each item keeps pointing at its own placed part's expressions.
            std::vector<tag_t> own;
            // The tags are gathered first because the call below passes NULL_TAG for every
            // parameter and would otherwise lose them. Empty tags are left out.
            for (int i = 0; i < item->GetExpTagCount(); ++i)
                if (item->GetExpTag(i)) own.push_back(item->GetExpTag(i));
            item->SetParameters(tNames, tValues, std::vector<tag_t>(tNames.size(), NULL_TAG), tStatuses);
            // An item with no expressions yet, such as one not placed, has nothing to map back.
            if (!own.empty()) item->SetExpMapping(own);
        }
    object->ClearWarningMessages();
    return 0;
}

// Writes the given values into the spreadsheet data in two passes, key parameters first, and then
// lets the items and their parts follow. UpdateSpreadsheetData works the other way round, from an
// item to the data.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_ModifySpreadsheetData(StandardPartFrameworkBuilder* object,
                                                              const TEXT_s* const* strparamname,
                                                              const TEXT_s* const* strparamvalue, int count) {
    Vemo::Tooling::KRUSpreadsheetData* data = object->GetStdPartParamInput();
    const std::vector<UString> names = TextsOf(strparamname, count), values = TextsOf(strparamvalue, count);
    if (data) {
        std::vector<Vemo::Tooling::KRUParameterValue> list;
        data->GetParameterNameValues(&list);
        // Only key parameters whose value really differs are edited. Names are compared without
        // case, and the edit uses the parameter's own spelling and not the caller's.
        for (std::size_t k = 0; k < names.size(); ++k)
            for (const auto& p : list)
                if (p.IsKeyPara() && !p.HasHiddenValue() && SameText(p.GetParameterName(), names[k]) &&
                    !Vemo::Ship::SHIP_STDPART_UTILS_are_values_equals(p.GetCurrentValue(), values[k]))
                    SetSpreadsheetValue(data, p.GetParameterName(), values[k], true);
        // The list is a snapshot taken before the key edits. It is read again so that the second
        // pass compares with the values as they stand after those edits.
        list.clear();
        data->GetParameterNameValues(&list);
        for (std::size_t k = 0; k < names.size(); ++k)
            for (const auto& p : list) {
                // Keys were dealt with above. Hidden parameters and those with status bit 32 are
                // left alone, so a value given for one of them has no effect here.
                if (p.IsKeyPara() || p.HasHiddenValue() || (p.GetParameterStatus() & 32)) continue;
                if (!SameText(p.GetParameterName(), names[k])) continue;
                if (!Vemo::Ship::SHIP_STDPART_UTILS_are_values_equals(p.GetCurrentValue(), values[k]))
                    SetSpreadsheetValue(data, p.GetParameterName(), values[k], false);
                // The status is read afresh because p still shows the state before the edit. The
                // bits are added to it: 4 becomes 0xC4, and a parameter no longer found counts as
                // 0. This happens even when the value was already equal and no edit was made.
                const auto* now = data->FindParameter(p.GetParameterName());
                data->SetParameterStatus(p.GetParameterName(), (now ? now->GetParameterStatus() : 0) | 0xC0);
            }
    }
    FollowSpreadsheetData(object);
    // SetSpreadsheetValue does not report refused edits, so their messages are collected here,
    // after all edits have been tried.
    object->TakeSpreadsheetErrors();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_UpdateSpreadsheetData(StandardPartFrameworkBuilder* object,
                                                              const TEXT_s* const* strparamname,
                                                              const TEXT_s* const* strparamvalue,
                                                              const int* pnparamstatus, int count) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_FRAMEWORK_BUILDER_UpdateSpreadsheetData");
    const std::vector<StandardPartItemBuilder*> items = object->GetItems();
    // The first listed item stands for all of them. With an empty list the values are kept in the
    // current item instead.
    StandardPartItemBuilder* target = items.empty() ? object->GetStandardPartItemBuilder() : items.front();
    bool needsCheck = false;
    for (int k = 0; k < count; ++k) {
        const int i = target->FindParameter(TextOf(strparamname[k]).utf8_str());
        if (i < 0) continue;
        const UString value = TextOf(strparamvalue[k]);
        // A value that is already there, apart from case, is skipped together with its status, so
        // a new status alone is not stored.
        if (SameText(target->GetParamValue(i), value)) continue;
        target->SetParamValue(i, value);
        const int status = pnparamstatus ? pnparamstatus[k] : 0;
        target->SetParamStatus(i, status);
        // True when bit 2 or bit 4 is set: a status of 4 or 6 asks for the check, a status of 8
        // does not. One such parameter is enough.
        if (status & 6) needsCheck = true;
    }
    // Without items there is no placed part to update, so the work ends with the current item's
    // values.
    if (items.empty()) return 0;
    Vemo::Tooling::KRUSpreadsheetData* data = object->GetStdPartParamInput();
    target->SetCurrentFeature(false);
    // The spreadsheet data takes the item's new values before UpdateModel is given that data; in
    // the other order the part would be updated with the old ones.
    object->RestoreKRUData(target);
    target->UpdateModel(data, false);
    auto* self = SelfCalls();
    // The check is made only for an item that has an instance, and after its model was updated, so
    // that it sees the new values.
    if (needsCheck && target->GetStdPartInst()) {
        std::vector<UString> names, values;
        target->CheckSpreadsheetInput(&names, &values, nullptr, true);
        if (!names.empty()) {
            // The interface takes arrays of texts, so the vectors are converted. The names and the
            // values each need their own release below.
            TEXT_s** n = HostTexts(names);
            TEXT_s** v = HostTexts(values);
            const int code = self->STANDARD_PART_FRAMEWORK_BUILDER_ModifySpreadsheetData(
                object, n, v, static_cast<int>(names.size()));
            for (std::size_t i = 0; i < names.size(); ++i) {
                TEXT_free(n[i]);
                TEXT_free(v[i]);
            }
            SM_free(n);
            SM_free(v);
            // Raised only now, because an error before the loop above would leave both arrays
            // unreleased.
            Check(code);
        }
    }
    // The other items take over the spreadsheet data, including what the check changed. The target
    // is left out because its values are where the data came from.
    for (StandardPartItemBuilder* item : items)
        if (item != target) object->CacheKRUData(item, false);
    Check(self->STANDARD_PART_FRAMEWORK_BUILDER_UpdateModel(object));
    // The current item is brought into line last, when the data has its final values.
    object->CacheKRUData(object->GetStandardPartItemBuilder(), false);
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_UpdateModel(StandardPartFrameworkBuilder* object) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_FRAMEWORK_BUILDER_UpdateModel");
    // Every listed item is updated, with the second argument true. The updates inside the larger
    // operations above pass false there.
    for (StandardPartItemBuilder* item : object->GetItems()) item->UpdateModel(object->GetStdPartParamInput(), true);
    return 0;
}

// Places a part for each listed item that has none yet: create the instance, find it a name, link
// its geometry, then update it from the spreadsheet data. The order matters because naming may
// still fail, and the later steps are then not begun.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart(StandardPartFrameworkBuilder* object) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_FRAMEWORK_BUILDER_AddStandardPart");
    try {
        char* model = nullptr;
        if (!object->GetModelFile(&model) || !model)
            ERROR_raise(kJaxSource, __LINE__, kRegistrationError, "Model file not found");
        // Moved into a std::string at once, so the host memory is freed before the loop, where
        // errors can be raised.
        const std::string modelFile = model;
        SM_free(model);
        for (StandardPartItemBuilder* item : object->GetItems()) {
            // An item that already has an instance is left as it is, so calling the method again
            // places only the newly added items.
            if (item->GetStdPartInst()) continue;
            const bool created = item->CreateStdPart(modelFile.c_str());
            // The index is tried out in a local variable; the item's own is changed only after a
            // name has been accepted.
            int index = item->GetPartIndex();
            try {
                // In this mode a single name is built and used without a retry; the search for a
                // free number belongs to the other branch.
                if (RTENV_ask_zanmanager_active()) {
                    char* name = nullptr;
                    object->GetStandardPartName(name, true, index);
                    const std::string n = name ? name : "";
                    if (name) SM_free(name);
                    object->RenameStandardPartInJV(item->GetStdPartInst(), n.c_str());
                } else {
                    bool renamed = false;
                    // Each name that is taken raises the index by one. If an item starts at 3 and
                    // the names for 3 and 4 are refused, the next try uses 5. Errors other than
                    // the two for a taken name end the search at once.
                    while (!renamed) {
                        if (index > kLastIndex)
                            ERROR_raise(kJaxSource, __LINE__, kNameFormat, "No free standard part name is left.");
                        char* name = nullptr;
                        object->GetStandardPartName(name, true, index);
                        // Copied so that the host string is already freed if the rename throws.
                        const std::string n = name ? name : "";
                        if (name) SM_free(name);
                        try {
                            item->RenameStdPart(n.c_str());
                            renamed = true;
                        } catch (Vemo::Error::Exception& e) {
                            // A name some other part took meanwhile: the next one.
                            if (e.askCode() != PART_ERR_ALREADY_LOADED && e.askCode() != PART_ERR_FILE_EXISTS) throw;
                            ++index;
                        }
                    }
                }
            } catch (...) {
                // An instance that cannot be named is not left behind.
                item->RemoveInstance();
                // The original error goes on to the caller. Items placed earlier in this loop are
                // not taken back here.
                throw;
            }
            // A shifted index is stored in the item and flagged; an item that got its first name
            // keeps its flag untouched.
            if (index != item->GetPartIndex()) {
                item->SetPartIndex(index);
                item->SetIndexChanged(true);
            }
            if (created) {
                item->SetCurrentFeature(false);
                // References are updated only if the geometry to link could be prepared. The whole
                // step applies to a newly created part, not to one for which CreateStdPart
                // returned false.
                if (item->PrepareLinkingGeometry()) item->UpdateReferences(false);
            }
            // The item's warnings move up to the framework builder and are then cleared, so a
            // later call does not report them twice.
            for (const UString& m : *item->GetWarningMessages()) object->GetWarningMessages()->push_back(m);
            item->ClearWarningMessages();
            item->UpdateModel(object->GetStdPartParamInput(), false);
        }
    } catch (Vemo::Error::Exception& e) {
        // The same exception continues with its code kept; only the location is set to this
        // method.
        e.SetLocation(kJaxSource, __LINE__);
        e.Rethrow();
    }
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_RunSmartRule(StandardPartFrameworkBuilder* object,
                                                     StandardPartItemBuilder* pitembuilder, int stage, int* count,
                                                     TEXT_s*** ppstrparamname, TEXT_s*** ppstrparamvalue,
                                                     TEXT_s*** ppstrparamdescription) {
    *count = 0;
    *ppstrparamname = *ppstrparamvalue = *ppstrparamdescription = nullptr;
    // Comes after the outputs are zeroed, so a refused call leaves the caller a count of 0 and
    // null arrays.
    RequireItemBuilder(pitembuilder);
    // The changed inputs of both builders are collected before the rule runs and reset at the end.
    // If the rule raises an error, the reset is not reached.
    object->CollectDirtyInput();
    pitembuilder->CollectDirtyInput();
    std::vector<UString> names, values, descriptions;
    // Only this stage hands the rule the checked parameters to start from; for any other stage the
    // lists begin empty.
    if (stage == JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage_PreUpdate) {
        pitembuilder->CheckSpreadsheetInput(&names, &values, &descriptions, false);
        const auto* keyed = object->GetKeyInParameters();
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
            std::string key = names[i].str();
            // The map is searched by lower-case names: UpdateThickness stores "thickness", and a
            // parameter called "Thickness" has to find it. The cast to unsigned char is needed
            // because tolower is undefined for negative character values. A value found there
            // takes the place of the checked one.
            for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            auto it = keyed->find(key);
            if (it != keyed->end()) values[i] = it->second;
        }
    }
    // Without a configuration record there is no rule to run: an empty
    // answer would pass for a rule that has nothing to say.
    if (!object->ApplySmartRule(pitembuilder, static_cast<JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage>(stage),
                                names, values, descriptions))
        ERROR_raise(kJaxSource, __LINE__, kConfigurationError,
                    "The item has no configuration record, so it has no smart rule to run.");
    *count = static_cast<int>(names.size());
    // For an empty result the arrays stay null. Otherwise shorter lists are filled up with empty
    // texts, so the caller can read count entries from each of the three.
    if (*count > 0) {
        values.resize(names.size());
        descriptions.resize(names.size());
        *ppstrparamname = HostTexts(names);
        *ppstrparamvalue = HostTexts(values);
        *ppstrparamdescription = HostTexts(descriptions);
    }
    object->ResetDirtyInput();
    pitembuilder->ResetDirtyInput();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_CheckSpreadsheetInput(StandardPartFrameworkBuilder* object,
                                                              StandardPartItemBuilder* pitembuilder, int* count,
                                                              TEXT_s*** ppstrparamname, TEXT_s*** ppstrparamvalue) {
    (void)object;
    // Refused before the update check and before any output is written. The framework builder
    // takes no part in the work.
    RequireItemBuilder(pitembuilder);
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_FRAMEWORK_BUILDER_CheckSpreadsheetInput");
    std::vector<UString> names, values;
    // The last argument is true here and in UpdateSpreadsheetData, but false when RunSmartRule
    // prepares its input. Values keyed in by the user are not laid over the result.
    pitembuilder->CheckSpreadsheetInput(&names, &values, nullptr, true);
    // Gives both arrays the same length, so that one count serves for the two.
    values.resize(names.size());
    *count = static_cast<int>(names.size());
    *ppstrparamname = HostTexts(names);
    *ppstrparamvalue = HostTexts(values);
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_EndRunSmartRule(StandardPartFrameworkBuilder* object,
                                                        StandardPartItemBuilder* pitembuilder) {
    RequireItemBuilder(pitembuilder);
    // Both builders take their present input as the known state, which closes the run begun with
    // RunSmartRule.
    object->SynchInput();
    pitembuilder->SynchInput();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_ApplySmartRuleResult(StandardPartFrameworkBuilder* object, int count,
                                                             const TEXT_s* const* pstrparamname,
                                                             const TEXT_s* const* pstrparamvalue) {
    // The results reach the items and their placed parts at once, so that a
    // commit stores them; a result that cannot be applied (a parameter the
    // data does not have, a value its expression cannot take) leaves the
    // data, the items and the parts as they were.
    Vemo::Tooling::KRUSpreadsheetData* data = object->GetStdPartParamInput();
    // The undo mark below covers the model, while this copy covers the spreadsheet data. Both are
    // needed to bring everything back together.
    const Vemo::Tooling::KRUSpreadsheetData before = data ? *data : Vemo::Tooling::KRUSpreadsheetData();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr);
    try {
        object->SetRuleResult(TextsOf(pstrparamname, count), TextsOf(pstrparamvalue, count));
        FollowSpreadsheetData(object);
    } catch (...) {
        if (data) *data = before;
        // The mark is undone first and then deleted, so that no mark is left behind on the failing
        // path either.
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        throw;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    // Reached only after success, so the messages collected here are those of edits that were
    // refused without raising an error.
    object->TakeSpreadsheetErrors();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_RemoveInstance(StandardPartFrameworkBuilder* object,
                                                       StandardPartItemBuilder* itembuilder) {
    const tag_t instance = RequireItemBuilder(itembuilder)->GetStdPartInst();
    Vemo::PART_part* part = instance ? OCC_ask_child_part_of_instance(instance) : nullptr;
    // Without an instance, or without a part behind it, there is nothing to detach and the call
    // succeeds. RemoveInstance is not called in that case.
    if (!part) return 0;
    if (Vemo::Tooling::KRUSpreadsheetData* data = object->GetStdPartParamInput()) {
        std::vector<tag_t> objects = data->GetAssociatedObjects();
        // The part's tag is taken out while the part can still be found through its instance, so
        // the data no longer lists a part that is being removed.
        objects.erase(std::remove(objects.begin(), objects.end(), OM_ask_object_tag(part)), objects.end());
        data->SetAssociatedObjects(objects);
    }
    // The item numbers are gathered before the removal, because afterwards the occurrences that
    // lead to them are gone. This needs both the managed mode and a list to put them in.
    if (RTENV_ask_zanmanager_active() && object->GetJvPartNumbers()) {
        std::vector<tag_t> occs;
        Vemo::Ship::SHIP_STDPART_UTILS_get_all_occs_of_instance(instance, occs, false);
        for (tag_t occ : occs) {
            Vemo::PART_part* p = OCC_ask_part_of_part_occ(occ);
            std::string item, revision, type, name, itemType;
            // An occurrence without a part, or with a file name that does not decode, is skipped
            // and does not stop the removal.
            if (!p || ZANMGR_decode_part_filename(PART_ask_filename_of_part(p), &item, &revision, &type, &name)) continue;
            // Only an item for which the lookup returns 0 is added. The item type is fetched
            // because the call takes it, but it is not used further.
            if (ZANMGR_ask_part_tag(item.c_str(), &itemType) == 0) object->GetJvPartNumbers()->emplace_back(item);
        }
    }
    // Comes last, since every step above starts from the instance.
    itembuilder->RemoveInstance();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_FlipThicknessDirection(StandardPartFrameworkBuilder* object, bool bupdatemodel) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_FRAMEWORK_BUILDER_FlipThicknessDirection");
    Vemo::Tooling::KRUSpreadsheetData* data = object->GetStdPartParamInput();
    SetParameterInItems(
        object, "Thickness_Direction",
        [](const UString& old) {
            char text[64];
            // The number is negated and written with six decimals: "1" becomes "-1.000000", and a
            // second flip gives "1.000000". Text that is not a number is read as 0 by atof.
            std::snprintf(text, sizeof text, "%f", -std::atof(old.utf8_str()));
            return UString(text);
        },
        nullptr, [&](StandardPartItemBuilder* item) {
            // Without bupdatemodel only the values change, and the placed parts wait for a later
            // UpdateModel.
            if (bupdatemodel) item->UpdateModel(data, true);
        });
    return 0;
}

// Gives every item that has a "Thickness" parameter the text of the thickness expression. The same
// text is also kept under the lower-case key "thickness", even if no item has the parameter, so
// that a later RunSmartRule before an update prefers it to the checked value.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_UpdateThickness(StandardPartFrameworkBuilder* object, bool bupdatemodel) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_FRAMEWORK_BUILDER_UpdateThickness");
    Vemo::Tooling::KRUSpreadsheetData* data = object->GetStdPartParamInput();
    // The right-hand side is taken as text, so a formula is passed on as written and not as its
    // result.
    const UString thickness(EXP_ask_rhs(object->GetThickness()));
    SetParameterInItems(
        object, "Thickness", [&](const UString&) { return thickness; },
        [&](StandardPartItemBuilder* item) {
            // The feature setting is switched before the value changes and switched back after the
            // update. Both halves depend on the same flag, so they always occur as a pair.
            if (bupdatemodel) item->SetCurrentFeature(false);
        },
        [&](StandardPartItemBuilder* item) {
            if (!bupdatemodel) return;
            item->UpdateModel(data, false);
            item->SetCurrentFeature(true);
        });
    (*object->GetKeyInParameters())["thickness"] = thickness;
    return 0;
}

// Makes a new item, either bare with the current configuration record or as a copy of a reference
// item. It is only returned; this method does not add it to the builder's list.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_CreateStandardPartItem(StandardPartFrameworkBuilder* object,
                                                               StandardPartItemBuilder* refbuilder,
                                                               StandardPartItemBuilder** newbuilder) {
    *newbuilder = nullptr;
    std::vector<UString> names, values;
    std::vector<int> statuses;
    if (refbuilder) {
        // A reference whose lists disagree would make a half-filled item.
        refbuilder->GetParameters(&names, nullptr, nullptr, nullptr);
        // Values and statuses are matched to names by position, so all three counts have to agree.
        // The test precedes the creation, so a refused reference leaves no new item behind.
        if (refbuilder->GetParamStatusCount() != refbuilder->GetParamNameCount() ||
            refbuilder->GetParamValueCount() != refbuilder->GetParamNameCount())
            ERROR_raise(kJaxSource, __LINE__, kParametersSaved, "The reference item's parameter lists differ in length.");
        names.clear();
        refbuilder->GetParameters(&names, &values, nullptr, &statuses);
    }
    StandardPartItemBuilder* item = Vemo::ShipJA::StandardPartItemBuilderFactory::Create(CONTEXT_ask_work_part());
    if (!refbuilder) {
        // Without a reference there are no parameters to copy, and the item gets only the record.
        item->SetStdConfig(const_cast<Vemo::Ship::StandardPartXMLConfigParser::_StdConfigInfo*>(object->GetCurrentStdRecord()));
    } else {
        // The second argument tells SetData whether the reference is the builder's current item or
        // another one.
        item->SetData(refbuilder, refbuilder == object->GetStandardPartItemBuilder());
        // The tags are all NULL_TAG because the reference's expressions belong to its own placed
        // part and the new item must not point at them.
        if (!names.empty()) item->SetParameters(names, values, std::vector<tag_t>(names.size(), NULL_TAG), statuses);
    }
    *newbuilder = item;
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_PostUpdate(StandardPartFrameworkBuilder* object) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_FRAMEWORK_BUILDER_PostUpdate");
    object->ResetCurrentFeature();
    return 0;
}

int JAX_STANDARD_PART_FRAMEWORK_BUILDER_ResetRuleInputCache(StandardPartFrameworkBuilder* object) {
    object->ResetInputCache();
    return 0;
}

// The zero does not mean that no interference was found; it only says that the check came to its
// end.
int JAX_STANDARD_PART_FRAMEWORK_BUILDER_CheckInterference(StandardPartFrameworkBuilder* object) {
    object->CheckInterference();
    return 0;
}

// --- Item builder ---------------------------------------------------------------

int JAX_STANDARD_PART_ITEM_BUILDER_get_FirstObject(const StandardPartItemBuilder* object, Vemo::SELECT_OBJECT** firstobject) {
    *firstobject = object->GetFirstObject();
    return 0;
}

// The selection object is passed out by pointer without a copy, as for the other objects and the
// planes of the item.
int JAX_STANDARD_PART_ITEM_BUILDER_get_SecondObject(const StandardPartItemBuilder* object,
                                                    Vemo::SELECT_OBJECT** secondobject) {
    *secondobject = object->GetSecondObject();
    return 0;
}

int JAX_STANDARD_PART_ITEM_BUILDER_get_ThirdObject(const StandardPartItemBuilder* object, Vemo::SELECT_OBJECT** thirdobject) {
    *thirdobject = object->GetThirdObject();
    return 0;
}

int JAX_STANDARD_PART_ITEM_BUILDER_get_FourthObject(const StandardPartItemBuilder* object,
                                                    Vemo::SELECT_OBJECT** fourthobject) {
    *fourthobject = object->GetFourthObject();
    return 0;
}

int JAX_STANDARD_PART_ITEM_BUILDER_get_FifthObject(const StandardPartItemBuilder* object, Vemo::SELECT_OBJECT** fifthobject) {
    *fifthobject = object->GetFifthObject();
    return 0;
}

int JAX_STANDARD_PART_ITEM_BUILDER_get_FirstPlane(const StandardPartItemBuilder* object, Vemo::SELECT_OBJECT** firstplanesel) {
    *firstplanesel = object->GetFirstPlane();
    return 0;
}

int JAX_STANDARD_PART_ITEM_BUILDER_get_SecondPlane(const StandardPartItemBuilder* object,
                                                   Vemo::SELECT_OBJECT** secondplanesel) {
    *secondplanesel = object->GetSecondPlane();
    return 0;
}

int JAX_STANDARD_PART_ITEM_BUILDER_UpdateReferences(StandardPartItemBuilder* object, bool btoupdategeometry) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_ITEM_BUILDER_UpdateReferences");
    // Set before the geometry is touched, in the same order as in AddStandardPart.
    object->SetCurrentFeature(false);
    // The result is not used here: the references are updated afterwards in either case, while
    // AddStandardPart makes that depend on it.
    if (btoupdategeometry) object->PrepareLinkingGeometry();
    object->UpdateReferences(false);
    return 0;
}

// The text written to the pointer is the caller's to release; GetDataFile uses TEXT_free for it.
int JAX_STANDARD_PART_ITEM_BUILDER_LookupRegistration(StandardPartItemBuilder* object, TEXT_s** pstrconfigattr) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_ITEM_BUILDER_LookupRegistration");
    object->LookupRegistration(pstrconfigattr);
    return 0;
}

// Makes the given geometry the chosen one where the item has several candidates. Geometry that is
// a candidate nowhere changes nothing, and the call still succeeds.
int JAX_STANDARD_PART_ITEM_BUILDER_SetOptionalGeometry(StandardPartItemBuilder* object, tag_t selectedgeometry) {
    Vemo::Ship::StandardPartSelectionUsage* usage = object->GetSelectionUsage();
    if (!usage) return 0;
    for (int i = 0; i < usage->GetSize(); ++i) {
        const std::vector<tag_t>& candidates = *usage->GetEntityVector(i);
        // With one candidate or none there is no choice to make, so the entry is passed over even
        // if it holds this geometry.
        if (candidates.size() < 2) continue;
        if (std::find(candidates.begin(), candidates.end(), selectedgeometry) == candidates.end()) continue;
        usage->SetSelEntity(i, selectedgeometry);
        // Only the first matching entry is set. With the candidates {A}, {A, B} and {B, C},
        // choosing B sets the second entry and leaves the third alone.
        break;
    }
    return 0;
}

int JAX_STANDARD_PART_ITEM_BUILDER_CheckScallopSize(StandardPartItemBuilder* object, bool* retstatus) {
    JAUTL_UPDATE__ensure_update_protected("JAX_STANDARD_PART_ITEM_BUILDER_CheckScallopSize");
    // The outcome of the check is in retstatus; the zero returned below does not depend on it.
    Vemo::Ship::CheckScallopSize(object->GetStdPartInst(), retstatus);
    return 0;
}
