// The standard-part framework builder: its state, its creation for a new
// standard part or for editing a placed one, and the queries and
// bookkeeping the dialog and the automation operations use before commit.
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/ja_features_ship_design_standard_part_framework_builder_jam.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "ship/no/ind/stdparts/Ship_StdPartPlacement.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "ship/no/ind/stdparts/Ship_StandardPartInterferenceCheck.h"
#include "vemo/assy_options.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/jam.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_attribute.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/tooling.h"
#include "vemo/weld.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char* const kFrameworkSource = "src/ship/no/ind/ShipJA_StandardPartFrameworkBuilder";
const int kRegistrationError = 3685261;   // "Registration file error:"
const int kFailedToUpdateModel = 3685275;  // "Failed to update model: "

using Ship::StandardPartSpreadsheetData;
using Ship::StandardPartXMLConfigParser;

// The builder keeps its lists as untyped pointers, and every use or delete has to go through the
// right cast. Null stays null, so callers can test the result.
std::vector<UString>* Messages(void* p) { return static_cast<std::vector<UString>*>(p); }

bool SameNoCase(const UString& a, const UString& b) { return !strcasecmp(a.utf8_str(), b.utf8_str()); }

// Takes over the host text: it is copied and freed, so the caller must not use the pointer again.
// Null becomes an empty string.
UString TakeHostText(char* text) {
    UString s(text ? text : "");
    if (text) SM_free(text);
    return s;
}

// The members of the group of the part's parameter object whose stored
// parameters equal the object's own, the object first.
std::vector<tag_t> StandardPartGroupMemberSearch(PART_part* part) {
    std::vector<tag_t> members;
    const tag_t apo = part ? Tooling::APO_GetShipStdPartParamInPart(part) : NULL_TAG;
    if (!apo) return members;
    const tag_t group = Ship::StdPartGroupOf(apo);
    members.push_back(apo);
    // An object outside any group is still a valid result, as a single member.
    if (!group) return members;
    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    Ship::SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses);
    // Parameters are matched by name through this index, so two members with the same parameters
    // in a different order still count as equal.
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < names.size(); ++i) index.emplace(names[i].str(), i);
    for (tag_t other : Tooling::APO_GetGroupMembers(group)) {
        if (other == apo) continue;
        std::vector<UString> n2, v2;
        std::vector<tag_t> t2;
        std::vector<int> s2;
        Ship::SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(other, n2, v2, t2, s2);
        // Unequal counts cannot match. Without this test a member holding only some of the
        // parameters, all equal, would be accepted.
        if (n2.size() != names.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < n2.size() && same; ++k) {
            auto it = index.find(n2[k].str());
            same = it != index.end() && Ship::SHIP_STDPART_UTILS_are_values_equals(v2[k], values[it->second]);
        }
        if (same) members.push_back(other);
    }
    return members;
}

// The component of the parent part whose child part holds the object.
tag_t InstanceOfMemberIn(PART_part* parent, tag_t apo) {
    PART_part* memberPart = PART_ask_part_of_object(apo);
    if (!parent || !memberPart) return NULL_TAG;
    // Returns the first component that uses the member's part; when the same part is placed
    // several times in the parent, the later components are not considered.
    for (tag_t component : ASSY_ask_components(parent))
        if (OCC_ask_child_part_of_instance(component) == memberPart) return component;
    return NULL_TAG;
}

}  // namespace

// Builds the state shared by both uses, then branches: a nonzero placedPart loads a placed part
// for editing, while 0 starts from the first registered type. The order matters, since the later
// steps read the ship number, the registration data and the warning list set up earlier.
void StandardPartFrameworkBuilder::InitCreate(PART_part* part, unsigned int placedPart) {
    try {
        init_builder(part);
        PART_part* owning = ask_owning_part();
        const tag_t owningTag = owning ? OM_ask_object_tag(owning) : NULL_TAG;

        std::vector<tag_t> edges;
        StandardPartItemBuilder::RetrieveWeldEdge(placedPart, edges);
        auto* weld = static_cast<JAM::WeldManager_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
        if (weld) {
            // Only the first weld edge found seeds the characteristics builder; without edges it
            // starts from a null tag.
            const tag_t characteristics = weld->CreateCharacteristicsBuilder(
                owningTag, edges.empty() ? NULL_TAG : edges.front(), WELD_CHARACTERISTICS_USER_ATTRIBUTES);
            OM::SetReferencedObject(this, m_weldCharacteristicsAttId, OM::TAG_ask_pointer_of_tag(characteristics));
        }

        OM::SetReferencedObject(this, m_standardPartListAttId, UICOMPJA_listFactory::object(owning));
        OM::SetReferencedSubObject(
            this, m_thicknessAttId,
            EXP_create_sys_exp_with_units_all_errors(owningTag, "0", UNIT_ask_default_unit_obj_for_measure(0)));
        // The list exists only while the manager is active, so GetJvPartNumbers returns null in
        // other sessions and its callers must test for that.
        if (RTENV_ask_zanmanager_active()) m_jvPartNumbers = new std::vector<UString>();

        OM::SetReferencedObject(this, m_standardPartItemAttId, StandardPartItemBuilderFactory::Create(CONTEXT_ask_work_part()));
        // Must exist before the loading below, because GetCurrentStdRecord and
        // TakeSpreadsheetErrors append their messages without testing for null.
        m_warningMessages = new std::vector<UString>();
        m_keyInParameters = new KeyInMap(2);
        GetKeyInParameters()->max_load_factor(1.0f);
        m_stdPartParameters = new Tooling::KRUSpreadsheetData();

        // The ship number comes first: the deck lookup takes it as input and
        // ReadStdPartRegistrationData reads it from the builder.
        SetShipNo(Ship::SHIP_STDPART_UTILS_read_ship_no());
        UString deck;
        Ship::SHIP_STDPART_UTILS_read_deck_no(GetShipNo(), deck);
        SetDeckNo(deck.empty() ? UString("L1") : deck);

        ReadStdPartRegistrationData();
        m_stdXMLConfigParser = Ship::SHIP_STDPART_UTILS_ReadStdPartConfiguration();

        if (placedPart) {
            // Sets the category, types and config attribute from the placed part. GetDataFile
            // below needs them to find its registration row, so it cannot run earlier.
            LoadFromPartOcc(placedPart);
            const std::vector<StandardPartItemBuilder*> items = GetItems();
            StandardPartItemBuilder* reference = items.empty() ? nullptr : items.front();
            // The template item takes over the configuration of the first loaded item, which
            // CollectDirtyInput later uses to name the enum inputs.
            if (reference) m_standardPartItem->SetStdConfig(reference->GetStdConfig());
            char* file = nullptr;
            GetDataFile(&file);
            // The pointer is tested and not the return value, because GetDataFile returns true
            // even when it finds no file.
            if (file) {
                TEXT_p_t text = TEXT_create(file);
                SM_free(file);
                const int code = Tooling::AskSpreadsheetDataInterface()->SetDataFile(m_stdPartParameters, text);
                TEXT_free(text);
                // The code is raised only after both the host text and the TEXT object are freed,
                // since raising leaves this block at once.
                if (code) ERROR_raise(kFrameworkSource, __LINE__, code, nullptr);
                if (reference) RestoreKRUData(reference);
            } else {
                // Without the spreadsheet, the parameters are rebuilt from those stored on the
                // first item. Each gets a single cell holding its stored value, so a stored 12
                // becomes both the one choice and the current value.
                GetWarningMessages()->emplace_back("Parameter spreadsheet file is not found for the current standard part type.");
                if (reference) {
                    if (reference->GetParamNameCount() == 0)
                        ERROR_raise(kFrameworkSource, __LINE__, kRegistrationError,
                                    "There is no standard part parameter to be edited.");
                    std::vector<UString> names, values;
                    std::vector<tag_t> tags;
                    std::vector<int> statuses;
                    reference->GetParameters(&names, &values, &tags, &statuses);
                    m_stdPartParameters->ClearData();
                    for (std::size_t i = 0; i < names.size(); ++i) {
                        Tooling::KRUParameterValue* p = m_stdPartParameters->AddParameter(names[i], statuses[i]);
                        p->AppendCell(Tooling::KRUSpreadSheetCell(values[i]));
                        p->SetValue(values[i]);
                    }
                    // Runs after all parameters are added, so that the names it links to
                    // expression tags are present.
                    m_stdPartParameters->MapParameterAndExpression(names, tags);
                }
            }
        } else if (GetRegData()) {
            // A new part starts with the first entry at each of the three levels of the
            // classification.
            UString type, subType, leafType;
            GetRegData()->GetTypeString(0, 0, 0, type, subType, leafType);
            SetPartCategory(type);
            SetPartType(subType);
            SetPartSubType(leafType);
        }
        // Comes last so that the values loaded above become the baseline; CollectDirtyInput then
        // reports only what changes afterwards.
        SynchInput();
    } catch (Error::Exception& e) {
        e.SetLocation(kFrameworkSource, __LINE__);
        e.Rethrow();
    }
}

// Frees the plain C++ state first, then the model objects the builder owns. Each pointer is nulled
// after its delete, and the getters are used because they give the real type, without which no
// destructor would run.
void StandardPartFrameworkBuilder::implement_destroy() {
    delete GetConfigParser();
    m_stdXMLConfigParser = nullptr;
    delete GetRegData();
    m_regData = nullptr;
    delete GetWarningMessages();
    m_warningMessages = nullptr;
    delete m_stdPartParameters;
    m_stdPartParameters = nullptr;
    delete GetKeyInParameters();
    m_keyInParameters = nullptr;
    delete GetJvPartNumbers();
    m_jvPartNumbers = nullptr;
    if (auto* records = static_cast<Ship::StandardPartInterferences*>(m_stdPartInterference)) {
        // The records release what they hold before the container itself is deleted.
        Ship::DeleteStandardPartInterferences(*records);
        delete records;
    }
    m_stdPartInterference = nullptr;
    // Ends the registrations made by LoadStdPartInstanceParams, which would otherwise outlive the
    // builder.
    Ship::StdPartAPOCallbacks::GetInstance()->ClearIgnoredObjects();
    // The template and listed items, the weld characteristics builder and
    // the thickness expression live and die with the builder: a dismissed
    // builder leaves nothing in the part.
    std::vector<OM::Object*> owned(1, GetStandardPartItemBuilder());
    for (StandardPartItemBuilder* item : GetItems()) owned.push_back(item);
    owned.push_back(OM::OM_ask_object(this, m_weldCharacteristicsAttId));
    std::sort(owned.begin(), owned.end());
    // Sorting brings equal pointers together so that unique can drop them; an object reached by
    // two routes is then deleted once.
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    // An object counts as alive only if its tag still leads back to the same pointer. The test is
    // made right before each delete, as the list was gathered before the first one.
    auto alive = [](OM::Object* object) { return object && TAG_ask_pointer_of_tag(OM_ask_object_tag(object)) == object; };
    for (OM::Object* object : owned)
        if (alive(object)) OM::OM_delete_object(object);
    if (alive(GetThickness())) EXP_delete_exp(GetThickness());
}

char* StandardPartFrameworkBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

int StandardPartFrameworkBuilder::validate_nothrow() { return 0; }

std::vector<StandardPartItemBuilder*> StandardPartFrameworkBuilder::GetItems() const {
    std::vector<StandardPartItemBuilder*> items;
    if (!m_standardPartList) return items;
    // Tags that do not resolve to an item builder are left out, so a position in this result need
    // not match the position in the list itself.
    for (tag_t t : m_standardPartList->GetItems())
        if (auto* item = dynamic_cast<StandardPartItemBuilder*>(TAG_ask_pointer_of_tag(t))) items.push_back(item);
    return items;
}

tag_t StandardPartFrameworkBuilder::GetWeldCharacteristicsTag() const {
    OM::Object* weld = OM::OM_ask_object(this, m_weldCharacteristicsAttId);
    return weld ? OM_ask_object_tag(weld) : NULL_TAG;
}

StandardPartSpreadsheetData* StandardPartFrameworkBuilder::GetRegData() const {
    return static_cast<StandardPartSpreadsheetData*>(m_regData);
}

StandardPartXMLConfigParser* StandardPartFrameworkBuilder::GetConfigParser() const {
    return static_cast<StandardPartXMLConfigParser*>(m_stdXMLConfigParser);
}

std::vector<UString>* StandardPartFrameworkBuilder::GetWarningMessages() const { return Messages(m_warningMessages); }

StandardPartFrameworkBuilder::KeyInMap* StandardPartFrameworkBuilder::GetKeyInParameters() const {
    return static_cast<KeyInMap*>(m_keyInParameters);
}

std::vector<UString>* StandardPartFrameworkBuilder::GetJvPartNumbers() const { return Messages(m_jvPartNumbers); }

const Ship::StandardPartInterferences* StandardPartFrameworkBuilder::GetInterferenceRecords() const {
    return static_cast<const Ship::StandardPartInterferences*>(m_stdPartInterference);
}

bool StandardPartFrameworkBuilder::ReadStdPartRegistrationData() {
    UString ship = GetShipNo();
    delete GetRegData();
    // Nulled before the read: should the read raise, implement_destroy finds null and not the
    // deleted object. The data belongs to the ship number at the time of the call, so another ship
    // needs another call.
    m_regData = nullptr;
    m_regData = Ship::SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&ship);
    return true;
}

// Looks up the configuration of the current classification and also stores it on the template
// item, although the method is const. A failed lookup is not passed on: it becomes a warning, and
// the item's configuration is set to null along with the returned record.
const StandardPartXMLConfigParser::_StdConfigInfo* StandardPartFrameworkBuilder::GetCurrentStdRecord() const {
    const StandardPartXMLConfigParser::_StdConfigInfo* record = nullptr;
    try {
        if (GetConfigParser()) record = GetConfigParser()->GetStdPartSelInfo(GetPartCategory(), GetPartType(), GetPartSubType());
    } catch (Error::Exception& e) {
        const int code = e.askCode();
        const std::string& message = e.askText();
        // A code with a known message gets that text in front of the exception's own; otherwise
        // the exception's text stands alone. The combined line is cut at 2047 characters.
        if (ERROR_has_message(code)) {
            char line[2048];
            std::snprintf(line, sizeof line, "%s %s", ERROR_decode(code), message.c_str());
            GetWarningMessages()->emplace_back(line);
        } else {
            GetWarningMessages()->emplace_back(message);
        }
        record = nullptr;
    }
    if (m_standardPartItem)
        m_standardPartItem->SetStdConfig(const_cast<StandardPartXMLConfigParser::_StdConfigInfo*>(record));
    return record;
}

int StandardPartFrameworkBuilder::GetRegistrationRow() const {
    const Ship::StandardPartSpreadsheetData* registration = GetRegData();
    if (!registration) return -1;
    const int row =
        registration->GetActiveRow(GetPartCategory(), GetPartType(), GetPartSubType(), GetConfigAttribute());
    // The active row is checked against the current type and subtype, and -1 is returned when it
    // belongs to another classification, so callers only have to test for a negative row.
    return registration->IsRowOfClassification(row, GetPartType(), GetPartSubType()) ? row : -1;
}

// A missing row is no error here: the file stays null and the result is still true. A returned
// text is host memory that the caller frees.
bool StandardPartFrameworkBuilder::GetDataFile(char** file) const {
    *file = nullptr;
    const int row = GetRegistrationRow();
    if (row >= 0) GetRegData()->GetDataFile(row, file);
    return true;
}

bool StandardPartFrameworkBuilder::GetModelFile(char** file) const {
    const int row = GetRegistrationRow();
    // Unlike GetDataFile, a missing row raises, so callers need a registered classification.
    if (row < 0) ERROR_raise(kFrameworkSource, __LINE__, kRegistrationError, "Cannot find the record in registration.");
    return GetRegData()->GetModelFile(row, file);
}

// Tells how far a new config attribute reaches: 0 for no effect, 1 when the data file is affected,
// 2 when the model file changes as well. Case is ignored, so going from "A" to "a" gives 0.
int StandardPartFrameworkBuilder::CheckConfigAttr(UString newAttr) const {
    const UString current = GetConfigAttribute();
    if ((current.empty() && newAttr.empty()) || SameNoCase(current, newAttr)) return 0;
    // Clearing a set attribute counts as 1 without asking the registration, and therefore also
    // when no registration data is loaded.
    if (newAttr.empty()) return 1;
    if (!GetRegData()) return 0;
    if (!GetRegData()->IsDataFileChangedByConfigAttr(GetPartCategory(), GetPartType(), GetPartSubType(), current, newAttr))
        return 0;
    return GetRegData()->IsModelFileChangedByConfigAttr(GetPartCategory(), GetPartType(), GetPartSubType(), current,
                                                        newAttr)
               ? 2
               : 1;
}

void StandardPartFrameworkBuilder::SetRuleResult(const std::vector<UString>& names,
                                                 const std::vector<UString>& values) const {
    // Changes the parameter values although the method is const, because only the pointer to them
    // is a member.
    Ship::SHIP_STDPART_UTILS_apply_parameters(m_stdPartParameters, names, values);
}

// Maps index 0 and 1 to the two compartment options; any other index reads as empty, which
// GetRuleInputValue may meet for a record with more enums.
UString StandardPartFrameworkBuilder::GetEnumSel(int index) const {
    if (index == 0) return GetFirstCompartmentOption();
    if (index == 1) return GetSecondCompartmentOption();
    return UString();
}

void StandardPartFrameworkBuilder::SetEnumFromString(int index, const char* text) {
    if (!text) return;
    if (index == 0) SetFirstCompartmentOption(text);
    if (index == 1) SetSecondCompartmentOption(text);
}

void StandardPartFrameworkBuilder::LoadFromPartOcc(tag_t placed) {
    PART_part* parent = OCC_ask_parent_part_of_instance(placed);
    if (!parent) return;
    // Finds the matching group members, with the part's own parameter object in front, so the
    // common parameters are taken from the part being edited.
    const std::vector<tag_t> members = StandardPartGroupMemberSearch(Ship::StdPartPartOf(placed));
    if (members.empty()) return;
    LoadStdPartCommonParams(members.front());
    // Depends on the number of matching members and not on how many get an item: with three
    // matches of which one has a component here, the option is still on.
    SetStandardPartGroupOption(members.size() > 1);
    for (tag_t member : members) {
        const tag_t instance = InstanceOfMemberIn(parent, member);
        // A member whose part is not placed in this parent gets no item.
        if (!instance) continue;
        StandardPartItemBuilder* item = LoadStdPartInstanceParams(member);
        if (!item) continue;
        // Sets the item's own baseline once its parameters and selections are loaded, so the
        // loaded values do not count as changes.
        item->SynchInput();
        m_standardPartList->Append(OM_ask_object_tag(item));
        item->SetStdPartInst(instance);
    }
}

void StandardPartFrameworkBuilder::LoadStdPartCommonParams(tag_t apo) {
    if (!apo) return;
    SetPartCategory(TakeHostText(Tooling::APO_GetPartTypeParam(apo)));
    SetPartType(TakeHostText(Tooling::APO_GetPartSubtypeParam(apo)));
    SetPartSubType(TakeHostText(Tooling::APO_GetPartSubSubtypeParam(apo)));
    // A null attribute leaves the current one in place, whereas the three type texts above turn
    // into empty strings.
    if (char* attr = Tooling::APO_GetConfigAttribute1(apo)) SetConfigAttribute(TakeHostText(attr));
    for (int i = 0; i < 2; ++i) {
        char* value = Tooling::APO_GetPartItemEnumParam(apo, i);
        SetEnumFromString(i, value);
        if (value) SM_free(value);
    }
}

// Creates one item for a parameter object and fills it with the stored selections and parameters.
// The item is not yet listed or tied to a component; LoadFromPartOcc does both.
StandardPartItemBuilder* StandardPartFrameworkBuilder::LoadStdPartInstanceParams(tag_t apo) {
    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    Ship::SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses);
    TakeSpreadsheetErrors();
    if (!apo) return nullptr;
    auto* self = static_cast<Features_ShipDesign_StandardPartFrameworkBuilder_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface(kJournalClass));
    StandardPartItemBuilder* item = nullptr;
    if (!self) ERROR_raise(kFrameworkSource, __LINE__, ERROR_NULL_PTR, kJournalClass);
    if (const int code = self->STANDARD_PART_FRAMEWORK_BUILDER_CreateStandardPartItem(this, nullptr, &item))
        ERROR_raise(kFrameworkSource, __LINE__, code, nullptr);
    // Stays registered as ignored until implement_destroy clears the whole set.
    Ship::StdPartAPOCallbacks::GetInstance()->AddIgnoredObject(apo);
    const std::vector<tag_t> objects = Tooling::APO_GetSelectionParam(apo);
    // Takes at most five objects, and two planes below. Empty or unloaded ones are skipped without
    // closing the gap, so the object stored at index 3 stays selection 3 even when index 2 is
    // missing.
    for (int i = 0; i < static_cast<int>(objects.size()) && i < 5; ++i)
        if (objects[i] && TAG_ask_tag_loaded(objects[i])) item->SetObjSel(i, objects[i]);
    const std::vector<tag_t> planes = Tooling::APO_GetSelectionPlaneParam(apo);
    for (int i = 0; i < static_cast<int>(planes.size()) && i < 2; ++i)
        if (planes[i] && TAG_ask_tag_loaded(planes[i])) item->SetPlaneSel(i, planes[i]);
    item->SetParameters(names, values, tags, statuses);
    return item;
}

void StandardPartFrameworkBuilder::TakeSpreadsheetErrors() const {
    if (!m_stdPartParameters) return;
    // Moves the errors into the warning list; clearing them afterwards keeps a second call from
    // reporting the same ones again.
    for (const UString& e : m_stdPartParameters->GetErrors()) GetWarningMessages()->push_back(e);
    m_stdPartParameters->ClearErrors();
}

// Takes the current parameter values and both enum selections as the baseline for change
// detection. The old entries are cleared first, so parameters of a previously chosen type do not
// linger.
void StandardPartFrameworkBuilder::SynchInput() {
    ClearAllParameters();
    if (m_stdPartParameters)
        for (int i = 0; i < m_stdPartParameters->GetNumParameters(); ++i) {
            const Tooling::KRUParameterValue* p = m_stdPartParameters->GetParameter(i);
            UpdateParameter(p->GetParameterName(), p->GetCurrentValue());
        }
    for (int i = 0; i < 2; ++i) UpdateEnum(i, GetEnumSel(i));
}

// Compares the present input with the baseline from SynchInput and records the names that differ.
// If a parameter was 10 at the baseline and is now 12, its name is added; the baseline itself is
// not moved.
void StandardPartFrameworkBuilder::CollectDirtyInput() {
    if (m_stdPartParameters)
        for (int i = 0; i < m_stdPartParameters->GetNumParameters(); ++i) {
            const Tooling::KRUParameterValue* p = m_stdPartParameters->GetParameter(i);
            if (IsParameterChanged(p->GetParameterName(), p->GetCurrentValue())) AddDirtyInput(p->GetParameterName());
        }
    const StandardPartXMLConfigParser::_StdConfigInfo* record =
        m_standardPartItem ? m_standardPartItem->GetStdConfig() : nullptr;
    // Enum inputs get their names from the template item's configuration, so without one only
    // parameter changes are recorded.
    if (!record) return;
    for (int i = 0; i < record->nEnumConfig && i < 2; ++i)
        if (IsEnumChanged(i, GetEnumSel(i))) AddDirtyInput(record->pEnumConfig[i].strName);
}

void StandardPartFrameworkBuilder::ResetInputCache() {
    // The items keep caches of their own and are reset together with the builder's.
    for (StandardPartItemBuilder* item : GetItems()) item->ResetCache();
    ResetCache();
}

// Looks the name up among the enum inputs first and the spreadsheet parameters second, so an enum
// wins when both use it. The lookup goes through GetCurrentStdRecord and may therefore add a
// warning and change the template item's configuration. The returned text is host memory for the
// caller to free.
char* StandardPartFrameworkBuilder::GetRuleInputValue(const char* name) const {
    const StandardPartXMLConfigParser::_StdConfigInfo* record = GetCurrentStdRecord();
    if (!record || !name) return nullptr;
    for (int i = 0; i < record->nEnumConfig; ++i) {
        const auto& e = record->pEnumConfig[i];
        for (int u = 0; u < e.nEnumUsage; ++u)
            for (int c = 0; c < e.pEnumUsage[u].nCachedValue; ++c) {
                const auto& cached = e.pEnumUsage[u].pCachedValue[c];
                // The name may match, ignoring case, any cached name listed for the enum. The
                // answer is the enum's current selection and not the cached value.
                for (int l = 0; l < cached.nListValue; ++l)
                    if (!strcasecmp(cached.pListValue[l].strCachedName.utf8_str(), name))
                        return SM_string_copy(GetEnumSel(i).utf8_str());
            }
    }
    if (!m_stdPartParameters) return nullptr;
    const Tooling::KRUParameterValue* p = m_stdPartParameters->FindParameter(name);
    return p ? SM_string_copy(p->GetCurrentValue().utf8_str()) : nullptr;
}

void StandardPartFrameworkBuilder::ClearWarningMessages() const {
    if (GetWarningMessages()) GetWarningMessages()->clear();
}

void StandardPartFrameworkBuilder::ResetCurrentFeature() const {
    for (StandardPartItemBuilder* item : GetItems()) {
        // An item that fails but has no placed component is passed over; the first failing item
        // with a component raises, and the items after it are not handled.
        if (item->SetCurrentFeature(true) || !item->GetStdPartInst()) continue;
        char* name = Ship::SHIP_STDPART_UTILS_get_part_name(item->GetStdPartInst());
        // Copied into a string so that the host text can be freed before raising, which does not
        // return here.
        const std::string text = name ? name : "";
        if (name) SM_free(name);
        ERROR_raise(kFrameworkSource, __LINE__, kFailedToUpdateModel, text.c_str());
    }
}

}  // namespace ShipJA
}  // namespace Vemo
