// The standard-part item builder: one instance's selections, configuration
// record and parameters, and the placing, linking, updating and removing of
// that instance.
#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/stdparts/Ship_StdPartPlacement.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_attribute.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/tooling.h"
#include "vemo/update_report.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Location reported with the errors raised or passed on by this builder.
const char* const kItemBuilderSource = "src/ship/no/ind/ShipJA_StandardPartItemBuilder";
const int kFailedToOpenStdPart = 3685255;  // "Failed to open standard part."

// The message list and the usage record are reached through untyped pointers. These casts restore
// the type, which delete needs in order to run the right destructor.
std::vector<UString>* ItemMessages(void* p) { return static_cast<std::vector<UString>*>(p); }
Ship::StandardPartSelectionUsage* ItemUsage(void* p) { return static_cast<Ship::StandardPartSelectionUsage*>(p); }

std::string ItemUpper(const std::string& text) {
    std::string s = text;
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Gives the builder its five object selections and two plane selections and starts it without an
// instance or parameters.
void StandardPartItemBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    const OM::AttributeId* objects[] = {&m_firstObjectAttId, &m_secondObjectAttId, &m_thirdObjectAttId,
                                        &m_fourthObjectAttId, &m_fifthObjectAttId};
    for (const OM::AttributeId* att : objects) OM::SetReferencedObject(this, *att, SELECT_OBJECTFactory::Create(part));
    OM::SetReferencedSubObject(this, m_firstPlaneAttId, SELECT_OBJECTFactory::Create(part));
    OM::SetReferencedSubObject(this, m_secondPlaneAttId, SELECT_OBJECTFactory::Create(part));
    // PrepareLinkingGeometry and UpdateReferences dereference this list without a test, so
    // InitCreate has to run before them.
    m_warningMessages = new std::vector<UString>();
    SetStdPartInst(NULL_TAG);
    SetParamNameCount(0);
    SetParamValueCount(0);
    SetExpTagCount(0);
}

// The messages and the usage record belong to the builder and are freed in either case, so they
// come before the early return for a dialog's selections.
void StandardPartItemBuilder::implement_destroy() {
    delete ItemMessages(m_warningMessages);
    m_warningMessages = nullptr;
    delete ItemUsage(m_selectionUsage);
    m_selectionUsage = nullptr;
    // Selections a dialog holds stay with the dialog.
    if (m_isUIBound) return;
    const OM::AttributeId* objects[] = {&m_firstObjectAttId, &m_secondObjectAttId, &m_thirdObjectAttId,
                                        &m_fourthObjectAttId, &m_fifthObjectAttId};
    for (const OM::AttributeId* att : objects) {
        OM::Object* selection = OM::OM_ask_object(this, *att);
        if (!selection) continue;
        // The reference is cleared before the object is deleted, so the builder does not point at
        // a deleted selection.
        OM::SetReferencedObject(this, *att, static_cast<OM::Object*>(nullptr));
        OM_delete_object(selection);
    }
}

char* StandardPartItemBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

int StandardPartItemBuilder::validate_nothrow() { return 0; }

// Committing creates nothing; the instance is made by CreateStdPart.
tag_t StandardPartItemBuilder::commit() { return NULL_TAG; }

// Valid indices are 0 to 4. Others give null, which callers have to test for, as a configuration
// may list more interactions than there are selections.
SELECT_OBJECT* StandardPartItemBuilder::ObjectSelection(int index) const {
    switch (index) {
        case 0: return m_firstObject;
        case 1: return m_secondObject;
        case 2: return m_thirdObject;
        case 3: return m_fourthObject;
        case 4: return m_fifthObject;
        default: return nullptr;
    }
}

SELECT_OBJECT* StandardPartItemBuilder::PlaneSelection(int index) const {
    switch (index) {
        case 0: return m_firstPlane;
        case 1: return m_secondPlane;
        default: return nullptr;
    }
}

// Null stands both for an empty selection and for an index out of range.
tag_t StandardPartItemBuilder::GetObjSel(int index) const {
    SELECT_OBJECT* s = ObjectSelection(index);
    return s ? s->GetValue() : NULL_TAG;
}

// An index out of range is ignored without an error.
void StandardPartItemBuilder::SetObjSel(int index, tag_t object) {
    if (SELECT_OBJECT* s = ObjectSelection(index)) s->SetValue(object);
}

tag_t StandardPartItemBuilder::GetPlaneSel(int index) const {
    SELECT_OBJECT* s = PlaneSelection(index);
    return s ? s->GetValue() : NULL_TAG;
}

void StandardPartItemBuilder::SetPlaneSel(int index, tag_t plane) {
    if (SELECT_OBJECT* s = PlaneSelection(index)) s->SetValue(plane);
}

// Object interactions map in record order onto the object selections,
// plane interactions onto the plane selections.
SELECT_OBJECT* StandardPartItemBuilder::SelectionOfInteraction(int interaction) const {
    // Without a configuration, or for an index outside the record, there is no selection to give.
    if (!m_stdConfig || interaction < 0 || interaction >= m_stdConfig->nSelConfig) return nullptr;
    const int kind = m_stdConfig->pSelConfig[interaction].nSelType;
    int ordinal = 0;
    // Counts the earlier interactions of the same kind. In the order object, plane, object,
    // interaction 2 finds one object before it and maps to object selection 1, while interaction 1
    // maps to plane selection 0.
    for (int i = 0; i < interaction; ++i)
        if (m_stdConfig->pSelConfig[i].nSelType == kind) ++ordinal;
    return kind == 1 ? PlaneSelection(ordinal) : ObjectSelection(ordinal);
}

// Ready means that each configured interaction has a selection with a value. A configuration
// without interactions is ready at once; a missing configuration is not.
bool StandardPartItemBuilder::IsSelectionReady() const {
    if (!m_stdConfig) return false;
    for (int i = 0; i < m_stdConfig->nSelConfig; ++i) {
        SELECT_OBJECT* s = SelectionOfInteraction(i);
        if (!s || !s->GetValue()) return false;
    }
    return true;
}

// One filled selection of either sort is enough here, and no configuration is needed, unlike in
// IsSelectionReady.
bool StandardPartItemBuilder::IsBuilderInitialized() const {
    for (int i = 0; i < kObjectSelections; ++i)
        if (GetObjSel(i)) return true;
    for (int i = 0; i < kPlaneSelections; ++i)
        if (GetPlaneSel(i)) return true;
    return false;
}

// Takes over the reference's configuration and its selected objects. Without a full copy,
// interactions not marked reusable are skipped and keep what this item had selected.
void StandardPartItemBuilder::SetData(const StandardPartItemBuilder* reference, bool fullCopy) {
    if (!reference) return;
    // The configuration has to come first, because SelectionOfInteraction uses it to find this
    // item's selections in the loop below.
    SetStdConfig(reference->GetStdConfig());
    if (!m_stdConfig) return;
    for (int i = 0; i < m_stdConfig->nSelConfig; ++i) {
        if (!fullCopy && !m_stdConfig->pSelConfig[i].bReusable) continue;
        SELECT_OBJECT* mine = SelectionOfInteraction(i);
        SELECT_OBJECT* theirs = reference->SelectionOfInteraction(i);
        if (mine && theirs) mine->SetValue(theirs->GetValue());
    }
}

// Discards the usage gathered so far and starts a new record. PrepareLinkingGeometry, by contrast,
// keeps a record that exists.
void StandardPartItemBuilder::IntializeSelectionUsage() {
    if (!m_stdConfig) return;
    delete ItemUsage(m_selectionUsage);
    m_selectionUsage = Ship::SHIP_STDPART_UTILS_create_selection_usage(m_stdConfig);
}

Ship::StandardPartSelectionUsage* StandardPartItemBuilder::GetSelectionUsage() const {
    return ItemUsage(m_selectionUsage);
}

std::vector<UString>* StandardPartItemBuilder::GetWarningMessages() const { return ItemMessages(m_warningMessages); }

void StandardPartItemBuilder::ClearWarningMessages() const {
    if (auto* m = ItemMessages(m_warningMessages)) m->clear();
}

// Hands over the present value of each selection, empty ones included, slot by slot.
// CollectDirtyInput later asks about changes by the same slot numbers.
void StandardPartItemBuilder::SynchInput() {
    for (int i = 0; i < kObjectSelections; ++i) {
        const tag_t t = GetObjSel(i);
        UpdateSelectionObjs(i, &t, 1);
    }
    for (int i = 0; i < kPlaneSelections; ++i) {
        const tag_t t = GetPlaneSel(i);
        UpdateSelectionPlanes(i, &t, 1);
    }
}

// Marks the names of changed interactions as dirty; CheckSpreadsheetInput then uses these marks to
// decide which inputs to read, so it belongs after this call.
void StandardPartItemBuilder::CollectDirtyInput() {
    if (!m_stdConfig) return;
    int objects = 0, planes = 0;
    for (int i = 0; i < m_stdConfig->nSelConfig; ++i) {
        const auto& interaction = m_stdConfig->pSelConfig[i];
        if (interaction.nSelType == 1) {
            const tag_t t = GetPlaneSel(planes);
            if (IsSelectionPlanesChange(planes, &t, 1)) AddDirtyInput(interaction.strName);
            // The counter moves on whether or not the plane changed, so the next plane interaction
            // meets its own selection.
            ++planes;
        } else {
            const tag_t t = GetObjSel(objects);
            if (IsSelectionObjsChange(objects, &t, 1)) AddDirtyInput(interaction.strName);
            ++objects;
        }
    }
}

// Tries the selected objects first and the placed part second. The output may be null when just
// the answer matters; otherwise it is cleared at the start and on success receives a copy that the
// caller has to free.
bool StandardPartItemBuilder::LookupRegistration(TEXT_p_t* out) const {
    if (out) *out = nullptr;
    if (!m_stdConfig) return false;
    tag_t objects[kObjectSelections];
    for (int i = 0; i < kObjectSelections; ++i) objects[i] = GetObjSel(i);
    UString attribute;
    bool found = Ship::SHIP_STDPART_UTILS_lookup_registration(m_stdConfig, objects, attribute);
    // The fallback needs a placed instance, since it searches the part behind it instead of the
    // selections.
    if (!found && m_stdPartInst) {
        PART_part* part = OCC_ask_child_part_of_instance(m_stdPartInst);
        if (part) found = Ship::SHIP_STDPART_UTILS_lookup_registration(m_stdConfig, OM_ask_object_tag(part), attribute);
    }
    if (found && out) *out = attribute.copy();
    return found;
}

// Gathers the names, values and descriptions that the selections and the part's attributes supply
// to the spreadsheet. It needs a placed instance and a configuration, and returns true when no
// interaction had to be checked.
bool StandardPartItemBuilder::CheckSpreadsheetInput(std::vector<UString>* names, std::vector<UString>* values,
                                                    std::vector<UString>* descriptions, bool force) const {
    if (!m_stdPartInst || !m_stdConfig) return false;
    PART_part* part = OCC_ask_child_part_of_instance(m_stdPartInst);
    if (!part) return false;
    bool result = true;
    for (int i = 0; i < m_stdConfig->nSelConfig; ++i) {
        const auto& interaction = m_stdConfig->pSelConfig[i];
        if (!interaction.bSpreadsheet) continue;
        // With force set, inputs are read even if CollectDirtyInput has not marked them.
        if (!force && !IsInputDirty(interaction.strName)) continue;
        SELECT_OBJECT* s = SelectionOfInteraction(i);
        result = Ship::SHIP_STDPART_UTILS_check_spreadsheet_input(&interaction, s ? s->GetValue() : NULL_TAG, names,
                                                                  values, descriptions);
    }
    // The part's attributes are read on each call that gets this far, whether or not a selection
    // changed.
    Ship::SHIP_STDPART_UTILS_check_spreadsheet_attr_input(m_stdConfig, OM_ask_object_tag(part), names, values,
                                                          descriptions);
    return result;
}

// Passes the selections as plain arrays together with the usage record. UpdateReferences works
// with the same record, so the geometry is prepared before the references are updated.
bool StandardPartItemBuilder::PrepareLinkingGeometry() {
    if (!m_stdConfig) return false;
    if (!m_selectionUsage) m_selectionUsage = Ship::SHIP_STDPART_UTILS_create_selection_usage(m_stdConfig);
    tag_t objects[kObjectSelections], planes[kPlaneSelections];
    for (int i = 0; i < kObjectSelections; ++i) objects[i] = GetObjSel(i);
    for (int i = 0; i < kPlaneSelections; ++i) planes[i] = GetPlaneSel(i);
    return Ship::SHIP_STDPART_UTILS_prepare_linking_geometries(m_stdConfig, ItemUsage(m_selectionUsage), objects,
                                                               planes, *ItemMessages(m_warningMessages));
}

// Const applies to the builder's own members; the references of the placed instance and the
// warning list may still change.
bool StandardPartItemBuilder::UpdateReferences(bool update) const {
    return Ship::SHIP_STDPART_UTILS_update_references(m_stdPartInst, ItemUsage(m_selectionUsage),
                                                      *ItemMessages(m_warningMessages), update);
}

// Moves the instance's current feature with update reports switched off and tells from the failure
// pool whether the update worked.
bool StandardPartItemBuilder::SetCurrentFeature(bool toEnd) const {
    const bool showReports = CM_update_get_show_report_preference();
    CM_update_set_show_report_preference(false);
    // Emptied beforehand, so that failures from earlier updates are not taken for failures of this
    // one.
    Diagnostic::ResetUpdateFailurePool();
    try {
        Ship::SHIP_STDPART_UTILS_set_current_feature(m_stdPartInst, toEnd);
    } catch (Error::Exception& e) {
        // The user's report preference is restored here as well, because Rethrow leaves the method
        // before the normal restore is reached.
        CM_update_set_show_report_preference(showReports);
        e.SetLocation(kItemBuilderSource, __LINE__);
        e.Rethrow();
    }
    CM_update_set_show_report_preference(showReports);
    if (!Diagnostic::AskUpdateFailurePool().empty()) {
        // The failures are answered by the return value, so they are removed and do not stay for
        // the next reader of the pool.
        Diagnostic::ResetUpdateFailurePool();
        return false;
    }
    return true;
}

// Appends to the given lists without clearing them, so callers pass empty ones. Null lists are
// skipped, and shorter ones are padded to the number of names: with three names and two tags, the
// third tag is null.
void StandardPartItemBuilder::GetParameters(std::vector<UString>* names, std::vector<UString>* values,
                                            std::vector<tag_t>* tags, std::vector<int>* statuses) const {
    const int n = GetParamNameCount();
    for (int i = 0; i < n; ++i) {
        if (names) names->push_back(GetParamName(i));
        if (values) values->push_back(i < GetParamValueCount() ? GetParamValue(i) : UString());
        if (tags) tags->push_back(i < GetExpTagCount() ? GetExpTag(i) : NULL_TAG);
        if (statuses) statuses->push_back(i < GetParamStatusCount() ? GetParamStatus(i) : 0);
    }
}

// The names set the length of all four lists, so one index means the same parameter in each.
// Missing values become empty, missing tags null and missing statuses 0; surplus entries are
// ignored.
void StandardPartItemBuilder::SetParameters(const std::vector<UString>& names, const std::vector<UString>& values,
                                            const std::vector<tag_t>& tags, const std::vector<int>& statuses) {
    const int n = static_cast<int>(names.size());
    SetParamNameCount(n);
    SetParamValueCount(n);
    SetExpTagCount(n);
    SetParamStatusCount(n);
    for (int i = 0; i < n; ++i) {
        SetParamName(i, names[i]);
        SetParamValue(i, i < static_cast<int>(values.size()) ? values[i] : UString());
        SetExpTag(i, i < static_cast<int>(tags.size()) ? tags[i] : NULL_TAG);
        SetParamStatus(i, i < static_cast<int>(statuses.size()) ? statuses[i] : 0);
    }
}

// Gives the index of the first name that matches without regard to case, or -1. The name must not
// be null.
int StandardPartItemBuilder::FindParameter(const char* name) const {
    for (int i = 0; i < GetParamNameCount(); ++i)
        if (!strcasecmp(GetParamName(i).utf8_str(), name)) return i;
    return -1;
}

// Ties the spreadsheet data to the placed part and updates the model from it. Nothing happens
// without data, an instance or parameters.
void StandardPartItemBuilder::UpdateModel(Tooling::KRUSpreadsheetData* data, bool setCurrent) const {
    if (!data || !m_stdPartInst || GetParamNameCount() == 0) return;
    PART_part* part = OCC_ask_child_part_of_instance(m_stdPartInst);
    if (!part) return;
    data->SetAssociatedObjects({OM_ask_object_tag(part)});
    std::vector<UString> names;
    std::vector<tag_t> tags;
    GetParameters(&names, nullptr, &tags, nullptr);
    // The mapping comes before the update, so that the data knows which expression of this part
    // belongs to each parameter.
    data->MapParameterAndExpression(names, tags);
    data->ResetParameterStatus();
    data->UpdateModel(setCurrent);
    // Moves the part to its last feature again once the update is done.
    if (setCurrent) SetCurrentFeature(true);
}

// Links each parameter to the expression whose name begins with the parameter's name, ignoring
// case. Of several the shortest wins: for "D1", "D1_X" is chosen over "D10_A". A parameter without
// a match keeps the tag it had.
void StandardPartItemBuilder::SetExpMapping(const std::vector<tag_t>& expressions) {
    std::vector<std::string> upperNames;
    for (tag_t t : expressions) {
        auto* e = t ? dynamic_cast<EXP_expression*>(TAG_ask_pointer_of_tag(t)) : nullptr;
        // A tag that gives no expression still takes a place in the list, so that index k stands
        // for the same entry in both lists.
        upperNames.push_back(ItemUpper(e ? EXP_ask_name(e) : ""));
    }
    for (int i = 0; i < GetParamNameCount(); ++i) {
        const std::string parameter = ItemUpper(GetParamName(i).str());
        int best = -1;
        for (std::size_t k = 0; k < upperNames.size(); ++k) {
            const std::string& n = upperNames[k];
            if (n.size() >= 256 || n.compare(0, parameter.size(), parameter) != 0) continue;
            // The comparison is strict, so of two equally short names the earlier one stays.
            if (best < 0 || n.size() < upperNames[best].size()) best = static_cast<int>(k);
        }
        if (best >= 0) SetExpTag(i, expressions[best]);
    }
}

// Places the model file in the target part and links the item's parameters to the new part's
// expressions. A failure to open raises an error, so the method returns just on success.
bool StandardPartItemBuilder::CreateStdPart(const char* modelFile) {
    PART_part* target = Ship::StdPartTargetPart();
    const tag_t instance =
        Ship::SHIP_STDPART_UTILS_create_std_part(target ? OM_ask_object_tag(target) : NULL_TAG, modelFile);
    if (!instance) ERROR_raise(kItemBuilderSource, __LINE__, kFailedToOpenStdPart, modelFile ? modelFile : "");
    SetStdPartInst(instance);
    std::vector<tag_t> expressions;
    if (PART_part* part = OCC_ask_child_part_of_instance(instance))
        for (EXP_expression* e : EXP_ask_exps_of_part(OM_ask_object_tag(part))) expressions.push_back(OM_ask_object_tag(e));
    // Works on the parameters the item already holds. They have to be set before the part is
    // created, or there is nothing to link.
    SetExpMapping(expressions);
    return true;
}

void StandardPartItemBuilder::RenameStdPart(const char* name) const {
    if (name) Ship::SHIP_STDPART_UTILS_rename_std_part(m_stdPartInst, name);
}

// The parameter object leaves its group while the instance still exists, since GetStdObjTag finds
// it through the instance. The stored tag is cleared last, so later calls see the item as not
// placed.
void StandardPartItemBuilder::RemoveInstance() {
    if (const tag_t apo = GetStdObjTag()) {
        if (const tag_t group = Ship::StdPartGroupOf(apo)) Tooling::APO_DeleteAssocParamObjFromGroup(group, apo);
    }
    Ship::SHIP_STDPART_UTILS_remove_instance(m_stdPartInst, true);
    SetStdPartInst(NULL_TAG);
}

void StandardPartItemBuilder::SaveSpreadsheetData(tag_t apo) const {
    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    GetParameters(&names, &values, &tags, &statuses);
    // Clears bit 0x40 in the copies about to be saved, so 0x41 is stored as 0x01. The item's own
    // statuses keep the bit.
    for (int& s : statuses) s &= ~0x40;
    Ship::SHIP_STDPART_UTILS_save_spreadsheetdata(names, values, tags, statuses, apo);
}

// Null when the item has not been placed or its part cannot be found; RemoveInstance relies on
// this to skip the group step.
tag_t StandardPartItemBuilder::GetStdObjTag() const {
    if (!m_stdPartInst) return NULL_TAG;
    PART_part* part = Ship::StdPartPartOf(m_stdPartInst);
    return part ? Tooling::APO_GetShipStdPartParamInPart(part) : NULL_TAG;
}

// Adds the part's marked weld edges to the list, which is not cleared first. A null object, or one
// without a part, leaves the list unchanged.
void StandardPartItemBuilder::RetrieveWeldEdge(tag_t object, std::vector<tag_t>& edges) {
    PART_part* part = object ? Ship::StdPartPartOf(object) : nullptr;
    if (!part) return;
    for (tag_t entity : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY)) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(entity, &type, &subtype);
        // The solid body type covers more than edges, so the subtype is checked before the
        // attribute is read.
        if (subtype != OBJ_SUBTYPE_EDGE) continue;
        if (Ship::SHIP_UTILS_HasAttributeValue(entity, "MK_TYPE", "WELD_EDGE", false)) edges.push_back(entity);
    }
}

}  // namespace ShipJA
}  // namespace Vemo
