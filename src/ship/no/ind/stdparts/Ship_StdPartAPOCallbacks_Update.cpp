// The end of the host's update for placed standard parts: each part queued
// while the update ran is checked against what it was placed on, and the
// listing window tells the designer what happened to it.
#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "ship/no/ind/stdparts/Ship_StdPartInteractionHint.h"
#include "ship/no/ind/stdparts/Ship_StdPartShowInformation.h"
#include "ship/no/ind/stdparts/Ship_StdPartScopes.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/link.h"
#include "vemo/listwin.h"
#include "vemo/nat.h"
#include "vemo/object_asleep.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/pdm.h"
#include "vemo/text.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"
#include "vemo/update.h"
#include "vemo/update_report.h"

namespace Vemo {
namespace Ship {

namespace {

using Parser = StandardPartXMLConfigParser;

std::string TakeText(char* text) {
    std::string s = text ? text : "";
    SM_free(text);
    return s;
}

// The part occurrence of the part in the root assembly (the root's own for
// the root part); NULL_TAG when the root assembly does not use the part.
tag_t OccurrenceInRootAssembly(PART_part* part) {
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root || !part) return NULL_TAG;
    if (root == part) return ASSY_ask_root_part_occ(root);
    const std::vector<tag_t> occs = OCC_ask_occs_of_part_in_assy(root, part);
    return occs.empty() ? NULL_TAG : occs.front();
}

// The deck number of the part placed through the occurrence: the system
// name of the part that holds it, without the ship number before it.
UString FindDeckNumber(tag_t partOcc, const UString& shipNo) {
    auto* root = dynamic_cast<ModuleRoot*>(Part::AskShipModuleRoot());
    Context* context = root ? root->GetShipContext() : nullptr;
    const tag_t component = partOcc ? OCC_ask_component(partOcc) : NULL_TAG;
    PART_part* parent = component ? OCC_ask_parent_part_of_instance(component) : nullptr;
    if (!context || !parent) return UString();
    const std::string system = context->GetContainerSystem(parent).str();
    const std::string ship = shipNo.str();
    std::string upper = system, prefix = ship;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.compare(0, prefix.size(), prefix) != 0 || upper.size() < prefix.size()) return UString(system);
    std::string rest = system.substr(ship.size());
    if (!rest.empty() && rest[0] == '_') rest.erase(0, 1);
    return UString(rest);
}

// One parameter of a placed part: its name, value, the expression it drives
// (NULL_TAG when none) and its status.
struct SpreadSheetParameter {
    UString name, value;
    tag_t expression = NULL_TAG;
    int status = 0;
};

// The parameters of a placed part, each name once (names compared ignoring
// case), in the order they were first set.
class SpreadSheetParameterList {
public:
    virtual ~SpreadSheetParameterList() = default;
    void Clear() { m_entries.clear(); }
    // A name listed already takes the new value only.
    void Set(const UString& name, const UString& value, tag_t expression, int status) {
        if (SpreadSheetParameter* e = Find(name)) {
            e->value = value;
            return;
        }
        m_entries.push_back({name, value, expression, status});
    }
    SpreadSheetParameter* Find(const UString& name) {
        for (SpreadSheetParameter& e : m_entries)
            if (EqualIgnoringCase(e.name.str(), name.str())) return &e;
        return nullptr;
    }
    void AppendNames(std::vector<UString>& out) const {
        for (const SpreadSheetParameter& e : m_entries) out.push_back(e.name);
    }
    void AppendValues(std::vector<UString>& out) const {
        for (const SpreadSheetParameter& e : m_entries) out.push_back(e.value);
    }
    void AppendExpressions(std::vector<tag_t>& out) const {
        for (const SpreadSheetParameter& e : m_entries) out.push_back(e.expression);
    }
    void AppendStatuses(std::vector<int>& out) const {
        for (const SpreadSheetParameter& e : m_entries) out.push_back(e.status);
    }
    std::vector<SpreadSheetParameter>& Entries() { return m_entries; }
    const std::vector<SpreadSheetParameter>& Entries() const { return m_entries; }

    // The parameters stored on the part of the parameter object.
    void ReadFromPart(tag_t apo) {
        std::vector<UString> names, values;
        std::vector<tag_t> tags;
        std::vector<int> statuses;
        SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses);
        for (std::size_t i = 0; i < names.size(); ++i) Set(names[i], values[i], tags[i], statuses[i]);
    }

private:
    std::vector<SpreadSheetParameter> m_entries;
};

// The rule inputs of a placed part when its rules run without a dialog: the
// enum choices stored for it under their cached names, and its stored
// parameters. A name set again takes the later value.
class PersistentObjectBinding : public IStdInteractionUIBinding {
public:
    PersistentObjectBinding(const Parser::_StdConfigInfo* record, const UString enumValues[2],
                            const SpreadSheetParameterList& stored) {
        for (int i = 0; record && i < record->nEnumConfig && i < 2; ++i) {
            const Parser::_StdEnumConfig& config = record->pEnumConfig[i];
            for (int u = 0; u < config.nEnumUsage; ++u)
                for (int c = 0; c < config.pEnumUsage[u].nCachedValue; ++c) {
                    const Parser::_StdCachedValue& cached = config.pEnumUsage[u].pCachedValue[c];
                    for (int l = 0; l < cached.nListValue; ++l)
                        if (!cached.pListValue[l].strCachedName.empty())
                            Set(cached.pListValue[l].strCachedName.str(), enumValues[i].str());
                }
        }
        for (const SpreadSheetParameter& p : stored.Entries()) Set(p.name.str(), p.value.str());
    }
    void Set(const std::string& name, const std::string& value) {
        m_values.erase(std::remove_if(m_values.begin(), m_values.end(),
                                      [&](const std::pair<std::string, std::string>& v) { return v.first == name; }),
                       m_values.end());
        m_values.emplace_back(name, value);
    }
    char* GetRuleInputValue(const char* name) const override {
        for (const auto& v : m_values)
            if (name && v.first == name) return SM_string_copy(v.second.c_str());
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_values;
};

// Spreadsheet data made through "Tooling.ToolingSession" ends through
// "Tooling.SpreadsheetData".
struct SheetDataRelease {
    void operator()(Tooling::KRUSpreadsheetData* data) const {
        if (data) Tooling::AskSpreadsheetDataInterface()->Release(data);
    }
};
using SheetData = std::unique_ptr<Tooling::KRUSpreadsheetData, SheetDataRelease>;

SheetData ConstructSheetData() {
    Tooling::KRUSpreadsheetData* data = nullptr;
    if (int code = Tooling::AskToolingSessionInterface()->ConstructSpreadsheetData(&data))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return SheetData(data);
}

// A value set by name through "Tooling.SpreadsheetData"; its code raised.
void EditSheetValue(Tooling::KRUSpreadsheetData* data, bool key, const UString& name, const UString& value) {
    const Tooling::SpreadsheetDataInterface* sheet = Tooling::AskSpreadsheetDataInterface();
    TEXT_p_t n = name.copy(), v = value.copy();
    const int code = key ? sheet->EditKeyParameter(data, n, v) : sheet->EditParameter(data, n, v);
    TEXT_free(n);
    TEXT_free(v);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

// The host's update lock released for the scope, its state restored after.
class UpdateUnlockedScope {
public:
    UpdateUnlockedScope() : m_locked(UPDATE_lock()) { UPDATE_set_lock_state(false); }
    ~UpdateUnlockedScope() { UPDATE_set_lock_state(m_locked); }
    UpdateUnlockedScope(const UpdateUnlockedScope&) = delete;
    UpdateUnlockedScope& operator=(const UpdateUnlockedScope&) = delete;

private:
    bool m_locked;
};

// One standard part waiting for its update, with what its update reads of
// the part, its registration and its configuration.
class DirtyAssoParamObjImpl : public StdPartAPOCallbacks::DirtyAssoParamObj {
public:
    explicit DirtyAssoParamObjImpl(tag_t apo);
    ~DirtyAssoParamObjImpl() override = default;

    // False when the part has a link that is broken and suppressed: its
    // update cannot follow what the link lost.
    virtual bool IsUpdatable() const;
    bool Update(std::vector<UString>& messages);

    PART_part* Part() const { return m_part; }
    bool IsProcessed() const { return m_processed; }
    void TakeUpdateFailures() {
        for (const Diagnostic::UpdateFailure& f : Diagnostic::TakeUpdateFailuresOfPart(m_part))
            m_updateFailures.push_back(f);
    }
    // The part's failures, taken from the host at the end of the update,
    // given back to the host's report.
    void ReportUpdateFailures() const;

private:
    void ResolveSelections();
    bool CheckMissingReferences(std::vector<UString>& messages) const;
    void AddLinkSources();
    tag_t FindLinkSourceSelection(tag_t link) const;
    void FindConfigAttribute();
    int CompareConfigAttribute() const;
    void LoadSpreadsheetData();
    void ReplacePart();
    bool UpdateReferences();
    void CollectCurrentParameters();
    void MapExpressions();
    void FindChangedInputs();
    std::vector<const Parser::_stdInferRule*> SelectInferenceRules(int stage) const;
    bool ApplyStageRules(int stage);
    void RebuildModel();
    void WriteBack(std::vector<UString>& messages);
    tag_t Instance() const;
    UString InstanceName() const;
    tag_t SelectedOfRecord(int record) const;

    PART_part* m_part = nullptr;
    UString m_shipNo, m_deckNo;
    std::unique_ptr<StandardPartSpreadsheetData> m_registration;
    std::unique_ptr<Parser> m_configuration;
    SheetData m_data;
    UString m_type, m_subType, m_leafType;
    tag_t m_selections[Tooling::APO_NUM_SELECTIONS] = {};
    tag_t m_planes[Tooling::APO_NUM_PLANES] = {};
    const Parser::_StdConfigInfo* m_record = nullptr;
    UString m_storedConfigAttr, m_currentConfigAttr;
    UString m_enumValues[2];
    SpreadSheetParameterList m_stored;
    tag_t m_initialApo = NULL_TAG;
    std::unique_ptr<StdPartInteractionHint> m_hint;
    bool m_processed = false;
    std::vector<Diagnostic::UpdateFailure> m_updateFailures;
    std::vector<tag_t> m_expressions;
    SpreadSheetParameterList m_current;

    std::unique_ptr<PersistentObjectBinding> m_binding;
    std::set<std::string> m_changedInputs;
    bool m_replaced = false;
    UString m_oldName;            // the replaced instance's name
    tag_t m_oldInstance = NULL_TAG;
    std::vector<UString> m_warnings;  // of the reference update
};

// The host's update with the update lock released, the lock restored after.
void UpdateUnlocked() {
    UpdateUnlockedScope unlocked;
    UPDATE_do_update();
}

// A reference the host cannot give (its part not loaded, its object gone
// for good) reads 0; one asleep is kept, so that what took its place can be
// found by what it carried.
tag_t KnownObject(tag_t tag) { return tag && (OBJ_is_alive(tag) || OBJ_is_asleep(tag)) ? tag : NULL_TAG; }

DirtyAssoParamObjImpl::DirtyAssoParamObjImpl(tag_t apo)
    : DirtyAssoParamObj(apo), m_initialApo(apo), m_hint(CreateStdPartInteractionHint()) {
    m_part = PART_ask_part_of_object(apo);
    m_shipNo = SHIP_STDPART_UTILS_read_ship_no();
    m_deckNo = FindDeckNumber(OccurrenceInRootAssembly(m_part), m_shipNo);
    if (m_deckNo.empty()) m_deckNo = UString("L1");
    m_registration.reset(SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&m_shipNo));
    m_configuration.reset(SHIP_STDPART_UTILS_ReadStdPartConfiguration());
    m_data = ConstructSheetData();
    m_type = UString(TakeText(Tooling::APO_GetPartTypeParam(apo)));
    m_subType = UString(TakeText(Tooling::APO_GetPartSubtypeParam(apo)));
    m_leafType = UString(TakeText(Tooling::APO_GetPartSubSubtypeParam(apo)));
    const std::vector<tag_t> selections = Tooling::APO_GetSelectionParam(apo);
    for (std::size_t i = 0; i < selections.size() && i < Tooling::APO_NUM_SELECTIONS; ++i)
        m_selections[i] = KnownObject(selections[i]);
    const std::vector<tag_t> planes = Tooling::APO_GetSelectionPlaneParam(apo);
    for (std::size_t i = 0; i < planes.size() && i < Tooling::APO_NUM_PLANES; ++i)
        m_planes[i] = KnownObject(planes[i]);
    m_record = m_configuration->GetStdPartSelInfo(m_type, m_subType, m_leafType);
    m_storedConfigAttr = UString(TakeText(Tooling::APO_GetConfigAttribute1(apo)));
    for (int i = 0; m_record && i < m_record->nEnumConfig && i < 2; ++i)
        m_enumValues[i] = UString(TakeText(Tooling::APO_GetPartItemEnumParam(apo, i)));
}

bool DirtyAssoParamObjImpl::IsUpdatable() const {
    if (!m_part) return false;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (FERREL_is_extraction(r) && FREC_is_suppressed(r) && FERREL_is_link_broken(OM_ask_object_tag(r)))
            return false;
    return true;
}

tag_t DirtyAssoParamObjImpl::Instance() const {
    const tag_t occ = OccurrenceInRootAssembly(m_part);
    return occ ? OCC_ask_component(occ) : NULL_TAG;
}

// The selected tag of a selection record: object and plane selections each
// counted by their own ordinal.
tag_t DirtyAssoParamObjImpl::SelectedOfRecord(int record) const {
    int object = 0, plane = 0;
    for (int s = 0; s < record; ++s) (m_record->pSelConfig[s].nSelType == 1 ? plane : object)++;
    if (m_record->pSelConfig[record].nSelType == 1) return plane < Tooling::APO_NUM_PLANES ? m_planes[plane] : NULL_TAG;
    return object < Tooling::APO_NUM_SELECTIONS ? m_selections[object] : NULL_TAG;
}

// An object selection whose object was replaced in the model (a face made
// again, a body rebuilt) takes the object the hint finds by the
// selection's attribute filters; the parameter object keeps it.
void DirtyAssoParamObjImpl::ResolveSelections() {
    if (!m_record) return;
    int ordinal = 0;
    for (int s = 0; s < m_record->nSelConfig; ++s) {
        const Parser::_StdConfigRecord& selection = m_record->pSelConfig[s];
        if (selection.nSelType != 0) continue;
        const int i = ordinal++;
        if (i >= Tooling::APO_NUM_SELECTIONS || !m_selections[i] || !selection.pAttrFilter) continue;
        int count = 0;
        SEL_filter_triple_s* triples = nullptr;
        if (!Parser::AskFilterTriples(selection.strEntityType[0], count, &triples)) continue;
        struct Free {
            SEL_filter_triple_s* t;
            ~Free() { SM_free(t); }
        } freeTriples{triples};
        m_hint->SetFilters(i, *selection.pAttrFilter);
        for (int k = 0; k < count; ++k) {
            const tag_t found = m_hint->FindObject(i, m_selections[i], triples[k]);
            if (!found) continue;
            if (found != m_selections[i]) {
                m_selections[i] = found;
                Tooling::APO_AddSelectionObject(GetApo(), i, found);
            }
            break;
        }
    }
}

// Re-points the part's links at its selections when they copy something
// else; whether it did.
bool DirtyAssoParamObjImpl::UpdateReferences() {
    const tag_t instance = Instance();
    if (!instance || !m_record) return false;
    StdPartWorkPartScope work(OCC_ask_parent_part_of_instance(instance));
    std::unique_ptr<StandardPartSelectionUsage> usage(SHIP_STDPART_UTILS_create_selection_usage(m_record));
    if (!SHIP_STDPART_UTILS_prepare_linking_geometries(m_record, usage.get(), m_selections, m_planes, m_warnings))
        return false;
    if (!SHIP_STDPART_UTILS_is_references_changed(instance, usage.get())) return false;
    SHIP_STDPART_UTILS_update_references(instance, usage.get(), m_warnings, false);
    SHIP_STDPART_UTILS_set_current_feature(instance, true);
    return true;
}

UString DirtyAssoParamObjImpl::InstanceName() const {
    const tag_t component = Instance();
    if (component) {
        const UString user = ASSY_ask_component_instance_name(component);
        if (!user.empty()) return user;
    }
    return m_part ? PART_ask_name(m_part) : UString();
}

bool DirtyAssoParamObjImpl::CheckMissingReferences(std::vector<UString>& messages) const {
    if (!m_record) return false;
    int missing = 0;
    for (int s = 0; s < m_record->nSelConfig; ++s) {
        const tag_t selected = SelectedOfRecord(s);
        // A face lost in a rebuild is asleep: it is there to be asked, but
        // no longer part of the model.
        const tag_t prototype = selected && OCC_is_occurrence(selected) ? OCC_ask_prototype(selected) : selected;
        if (prototype && OBJ_is_alive(prototype) && !OBJ_is_asleep(prototype)) continue;
        if (!missing)
            messages.emplace_back(FormatC(nat110("Standard Part %s has missing references, which may be caused by the "
                                                 "reference geometry type changes during the update."),
                                          InstanceName().utf8_str()));
        ++missing;
        messages.emplace_back(
            FormatC(nat110("The missing reference #%d is %s."), missing, m_record->pSelConfig[s].strName.utf8_str()));
    }
    return missing > 0;
}

// The selected object a link of the part copies, by the selection records
// in order; NULL_TAG when it copies none of them.
tag_t DirtyAssoParamObjImpl::FindLinkSourceSelection(tag_t link) const {
    const tag_t placedOcc = OccurrenceInRootAssembly(m_part);
    for (int s = 0; s < m_record->nSelConfig; ++s) {
        const Parser::_StdConfigRecord& selection = m_record->pSelConfig[s];
        const tag_t selected = SelectedOfRecord(s);
        if (!selected) continue;
        if (selection.nSelType == 1) {
            if (SHIP_STDPART_UTILS_is_link_source_geom(link, selected, placedOcc)) return selected;
            continue;
        }
        for (int u = 0; u < selection.nUsage; ++u) {
            const Parser::_StdSelUsageInfo& usage = selection.pUsage[u];
            if (!usage.strDestination.empty() && !EqualIgnoringCase(usage.strDestination.str(), "Template")) continue;
            if (EqualIgnoringCase(usage.strFromName.str(), "any")) {
                if (SHIP_STDPART_UTILS_is_link_source_geom(link, selected, placedOcc)) return selected;
                continue;
            }
            tag_t object = selected;
            int type = OBJ_TYPE_NONE, subtype = 0;
            OBJ_ask_type_and_subtype(OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object, &type, &subtype);
            if (type == OBJ_TYPE_FEATURE)
                if (FEATURE_RECORD* r = FREC_ask_frec_of_object(object)) object = FREC_ask_body(r);
            if (SHIP_STDPART_UTILS_is_link_source_geom(link, object, placedOcc)) return selected;
            OBJ_ask_type_and_subtype(OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object, &type, &subtype);
            if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) continue;
            const tag_t body = OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
            const tag_t bodyOcc = OCC_is_occurrence(object) ? OCC_ask_part_occ(object) : NULL_TAG;
            std::vector<tag_t> pieces;
            if (EqualIgnoringCase(usage.strValueType.str(), "face")) pieces = BODY_ask_faces(body);
            if (EqualIgnoringCase(usage.strFromName.str(), "edge")) {
                const std::vector<tag_t> edges = BODY_ask_edges(body);
                pieces.insert(pieces.end(), edges.begin(), edges.end());
            }
            for (tag_t piece : pieces) {
                const tag_t seen = bodyOcc ? OCC_find_occurrence(bodyOcc, piece) : piece;
                if (seen && SHIP_STDPART_UTILS_is_link_source_geom(link, seen, placedOcc)) return selected;
            }
        }
    }
    return NULL_TAG;
}

// A changed link of the part stands for the selection it copies.
void DirtyAssoParamObjImpl::AddLinkSources() {
    if (!m_record) return;
    const std::set<tag_t> changed = GetChangedObjects();
    for (tag_t object : changed) {
        if (PART_ask_part_of_object(object) != m_part || !SHIP_STDPART_UTILS_is_ferrel_link_feature(object)) continue;
        if (const tag_t source = FindLinkSourceSelection(object)) AddChangedObject(source);
    }
}

// The configuration attribute as the selections give it now, else as the
// placed part's own expressions give it.
void DirtyAssoParamObjImpl::FindConfigAttribute() {
    UString attribute;
    if (SHIP_STDPART_UTILS_lookup_registration(m_record, m_selections, attribute) ||
        SHIP_STDPART_UTILS_lookup_registration(m_record, OM_ask_object_tag(m_part), attribute))
        m_currentConfigAttr = attribute;
}

// 0: the attribute is as stored; 1: it changed but the part keeps its
// model; 2: the part must be replaced by another model.
int DirtyAssoParamObjImpl::CompareConfigAttribute() const {
    if ((m_storedConfigAttr.empty() && m_currentConfigAttr.empty()) ||
        EqualIgnoringCase(m_storedConfigAttr.str(), m_currentConfigAttr.str()))
        return 0;
    if (m_currentConfigAttr.empty() ||
        !m_registration->IsModelFileChangedByConfigAttr(m_type, m_subType, m_leafType, m_storedConfigAttr,
                                                        m_currentConfigAttr))
        return 1;
    return 2;
}

// The data file of the part's registration row becomes the spreadsheet
// data's. Without a current attribute the row is the one the part was
// placed with.
void DirtyAssoParamObjImpl::LoadSpreadsheetData() {
    const UString attribute = m_currentConfigAttr.empty() ? m_storedConfigAttr : m_currentConfigAttr;
    const int row = m_registration->GetActiveRow(m_type, m_subType, m_leafType, attribute);
    if (row < 0)
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_REGISTRATION, "%s %s %s %s %s", ERROR_decode(STDPART_ERR_REGISTRATION),
                     m_type.utf8_str(), m_subType.utf8_str(), m_leafType.utf8_str(), attribute.utf8_str());
    char* file = nullptr;
    m_registration->GetDataFile(row, &file);
    const std::string dataFile = TakeText(file);
    if (dataFile.empty()) return;
    TEXT_p_t text = UString(dataFile).copy();
    const int code = Tooling::AskSpreadsheetDataInterface()->SetDataFile(m_data.get(), text);
    TEXT_free(text);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

// The part is placed again from the model its new configuration attribute
// registers, named as a new standard part beside the old one, linked to the
// same selections; the entry follows the new part. A new part that cannot
// be named is taken away again, and the library model is never written.
void DirtyAssoParamObjImpl::ReplacePart() {
    char* model = nullptr;
    if (int code = SHIP_STDPART_UTILS_get_model_file_name(m_registration.get(), m_type, m_subType, m_leafType,
                                                          m_currentConfigAttr, &model))
        ERROR_raisef(__FILE__, __LINE__, code, "%s %s", ERROR_decode(code), m_currentConfigAttr.utf8_str());
    const std::string modelFile = TakeText(model);
    const tag_t oldInstance = Instance();
    PART_part* parent = oldInstance ? OCC_ask_parent_part_of_instance(oldInstance) : nullptr;
    if (!parent) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The placed part has no parent.");
    StdPartWorkPartScope work(parent);
    UpdateUnlockedScope unlocked;
    const std::vector<PART_part*> loadedBefore = PART_ask_loaded_parts();
    const tag_t instance = SHIP_STDPART_UTILS_create_std_part(OM_ask_object_tag(parent), modelFile.c_str());
    if (!instance)
        ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_REGISTRATION, "%s %s", ERROR_decode(STDPART_ERR_REGISTRATION),
                     modelFile.c_str());
    PART_part* placed = OCC_ask_child_part_of_instance(instance);
    try {
        const char* registered = m_registration->GetPartName(m_type);
        const std::string plate = registered && *registered ? registered : m_type.str();
        const std::string folder = [&] {
            const std::string file = PART_ask_filename_of_part(m_part);
            const std::size_t slash = file.rfind('/');
            return slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
        }();
        char* name = nullptr;
        SHIP_STDPART_UTILS_generate_std_part_name(folder.c_str(), m_shipNo.utf8_str(), m_deckNo.utf8_str(),
                                                  plate.c_str(), true, &name);
        const std::string newName = TakeText(name);
        if (RTENV_ask_zanmanager_active())
            SHIP_STDPART_UTILS_rename_part_in_jv(instance, newName.c_str(), plate.c_str());
        else
            SHIP_STDPART_UTILS_rename_std_part(instance, newName.c_str());
    } catch (...) {
        // The library model was loaded for this placement alone: it goes
        // with the instance, unsaved and unchanged on disk.
        SHIP_STDPART_UTILS_remove_instance(instance, false);
        if (placed && std::find(loadedBefore.begin(), loadedBefore.end(), placed) == loadedBefore.end())
            PART_close(placed);
        throw;
    }
    SHIP_STDPART_UTILS_set_current_feature(instance, true);
    std::unique_ptr<StandardPartSelectionUsage> usage(SHIP_STDPART_UTILS_create_selection_usage(m_record));
    if (SHIP_STDPART_UTILS_prepare_linking_geometries(m_record, usage.get(), m_selections, m_planes, m_warnings))
        SHIP_STDPART_UTILS_update_references(instance, usage.get(), m_warnings, false);
    m_oldName = InstanceName();
    m_oldInstance = oldInstance;
    m_part = placed;
    SetApo(Tooling::APO_CreateShipStdPartObj(placed));
    m_replaced = true;
}

// The spreadsheet data's parameters in order, each name once: the user
// value, else the current value, with the parameter's status.
void DirtyAssoParamObjImpl::CollectCurrentParameters() {
    m_current.Clear();
    for (int p = 0; p < m_data->GetNumParameters(); ++p) {
        const Tooling::KRUParameterValue* v = m_data->GetParameter(p);
        m_current.Set(v->GetParameterName(), v->GetUserValue().empty() ? v->GetCurrentValue() : v->GetUserValue(),
                      NULL_TAG, v->GetParameterStatus());
    }
}

// Each parameter drives the part's expression of its name (ignoring case).
void DirtyAssoParamObjImpl::MapExpressions() {
    for (SpreadSheetParameter& p : m_current.Entries())
        for (tag_t t : m_expressions) {
            const auto* exp = dynamic_cast<const EXP_expression*>(OM::TAG_ask_pointer_of_tag(t));
            if (exp && EqualIgnoringCase(EXP_ask_name(exp), p.name.str())) {
                p.expression = t;
                break;
            }
        }
}

void DirtyAssoParamObjImpl::FindChangedInputs() {
    m_changedInputs.clear();
    if (!m_record) return;
    const std::set<tag_t>& changed = GetChangedObjects();
    for (int s = 0; s < m_record->nSelConfig; ++s) {
        const tag_t selected = SelectedOfRecord(s);
        if (selected && changed.count(selected)) m_changedInputs.insert(m_record->pSelConfig[s].strName.str());
    }
}

// The rules of the stage that the changed inputs drive: a rule without
// drivers always; a negated list when some changed input is none of its
// drivers; otherwise when one of its drivers changed.
std::vector<const Parser::_stdInferRule*> DirtyAssoParamObjImpl::SelectInferenceRules(int stage) const {
    std::vector<const Parser::_stdInferRule*> rules;
    for (int r = 0; m_record && r < m_record->nInferRule; ++r) {
        const Parser::_stdInferRule& rule = m_record->pInferRule[r];
        if (rule.nUpdateStage != stage) continue;
        std::size_t driving = 0;
        for (const UString& d : rule.updateDrivers) driving += m_changedInputs.count(d.str());
        const bool selected = rule.updateDrivers.empty() ||
                              (rule.bNegateDrivers ? driving != m_changedInputs.size() : driving > 0);
        if (selected) rules.push_back(&rule);
    }
    return rules;
}

// Runs the stage (0 before the model is rebuilt, 1 after) and applies its
// results to the spreadsheet data; whether a result differs from what the
// part stores.
bool DirtyAssoParamObjImpl::ApplyStageRules(int stage) {
    SpreadSheetParameterList stored;
    stored.ReadFromPart(m_initialApo);
    std::vector<UString> names, values, descriptions;
    const tag_t part = OM_ask_object_tag(m_part);
    if (stage == 1) {
        const std::vector<const Parser::_stdInferRule*> rules = SelectInferenceRules(1);
        if (!rules.empty())
            if (int code = SHIP_STDPART_UTILS_apply_smart_rule(rules, m_record, part, m_binding.get(), m_selections,
                                                               m_planes, &names, &values, &descriptions))
                ERROR_raise(__FILE__, __LINE__, code, SHIP_STDPART_UTILS_smart_rule_failure(code).c_str());
    } else {
        for (int s = 0; m_record && s < m_record->nSelConfig; ++s) {
            const Parser::_StdConfigRecord& selection = m_record->pSelConfig[s];
            if (selection.bSpreadsheet && m_changedInputs.count(selection.strName.str()))
                SHIP_STDPART_UTILS_check_spreadsheet_input(&selection, SelectedOfRecord(s), &names, &values,
                                                           &descriptions);
        }
        SHIP_STDPART_UTILS_check_spreadsheet_attr_input(m_record, part, &names, &values, &descriptions);
    }
    bool changed = m_replaced && SHIP_STDPART_UTILS_check_rule_result(m_data.get(), names, values);
    if (stage == 0) {
        // The data starts from what the part stores: its keys first (they
        // choose the row), then the values the designer may set.
        for (int pass = 0; pass < 2; ++pass)
            for (int p = 0; p < m_data->GetNumParameters(); ++p) {
                const Tooling::KRUParameterValue* v = m_data->GetParameter(p);
                const bool key = v->IsKeyPara();
                if (key != (pass == 0) || (!key && v->HasHiddenValue())) continue;
                const SpreadSheetParameter* s = stored.Find(v->GetParameterName());
                if (s && SHIP_STDPART_UTILS_is_kru_parameter_value_valid(m_data.get(), p, s->value))
                    EditSheetValue(m_data.get(), key, v->GetParameterName(), s->value);
            }
    }
    try {
        SHIP_STDPART_UTILS_apply_parameters(m_data.get(), names, values);
    } catch (Error::Exception& e) {
        if (e.askCode() != STDPART_ERR_INVALID_PARAMETER) throw;
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.askText().c_str());
        e.Acknowledge();
    }
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        int index = -1;
        for (int p = 0; p < m_data->GetNumParameters() && index < 0; ++p)
            if (EqualIgnoringCase(m_data->GetParameter(p)->GetParameterName().str(), names[i].str())) index = p;
        if (index >= 0 && !SHIP_STDPART_UTILS_is_kru_parameter_value_valid(m_data.get(), index, values[i])) continue;
        const SpreadSheetParameter* s = stored.Find(names[i]);
        if (s && !SHIP_STDPART_UTILS_are_values_equals(s->value, values[i])) changed = true;
    }
    return changed;
}

// The part's expressions take the spreadsheet data's values and the part
// is built again.
void DirtyAssoParamObjImpl::RebuildModel() {
    UpdateUnlockedScope unlocked;
    m_data->SetAssociatedObjects(m_expressions);
    std::vector<UString> names;
    std::vector<tag_t> tags;
    m_current.AppendNames(names);
    m_current.AppendExpressions(tags);
    m_data->MapParameterAndExpression(names, tags);
    m_data->ResetParameterStatus();
    if (int code = m_data->UpdateModel(true)) {
        const std::vector<UString>& errors = m_data->GetErrors();
        ERROR_raise(__FILE__, __LINE__, code, errors.empty() ? nullptr : errors.back().utf8_str());
    }
}

// The parameter object written again from what the update found, the
// parameters saved, and the listing told which of them kept their values.
void DirtyAssoParamObjImpl::WriteBack(std::vector<UString>& messages) {
    const UString name = InstanceName();
    if (m_replaced)
        messages.emplace_back(FormatC(nat110("Standard part  %s is replaced to  %s due to configuration attribute changed."),
                                      m_oldName.utf8_str(), name.utf8_str()));
    else
        messages.emplace_back(FormatC(nat110("Standard part  %s is updated due to parameter changed."), name.utf8_str()));

    const tag_t apo = GetApo();
    Tooling::APO_FlushAllParams(apo);
    int link = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (SHIP_STDPART_UTILS_is_ferrel_link_feature(OM_ask_object_tag(r)))
            Tooling::APO_AddLinkRef(apo, link++, OM_ask_object_tag(r));
    Tooling::APO_AddPartTypeParam(apo, m_type.utf8_str());
    Tooling::APO_AddSubPartTypeParam(apo, m_subType.utf8_str());
    Tooling::APO_AddSubSubPartTypeParam(apo, m_leafType.utf8_str());
    for (int i = 0; i < Tooling::APO_NUM_SELECTIONS; ++i)
        if (m_selections[i] && OBJ_is_alive(m_selections[i])) Tooling::APO_AddSelectionObject(apo, i, m_selections[i]);
    for (int i = 0; i < Tooling::APO_NUM_PLANES; ++i)
        if (m_planes[i] && OBJ_is_alive(m_planes[i])) Tooling::APO_AddSelectionPlane(apo, i, m_planes[i]);
    for (int i = 0; m_record && i < m_record->nEnumConfig && i < 2; ++i)
        if (!m_enumValues[i].empty()) Tooling::APO_AddPartItemEnumParam(apo, i, m_enumValues[i].utf8_str());
    const UString& attribute = m_replaced ? m_currentConfigAttr : m_storedConfigAttr;
    if (!attribute.empty()) Tooling::APO_AddConfigAttribute1(apo, attribute.utf8_str());

    CollectCurrentParameters();
    MapExpressions();
    for (SpreadSheetParameter& p : m_current.Entries())
        if (const SpreadSheetParameter* s = m_stored.Find(p.name)) p.status = s->status;
    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    m_current.AppendNames(names);
    m_current.AppendValues(values);
    m_current.AppendExpressions(tags);
    m_current.AppendStatuses(statuses);
    SHIP_STDPART_UTILS_save_spreadsheetdata(names, values, tags, statuses, apo);

    SpreadSheetParameterList saved;
    saved.ReadFromPart(apo);
    std::vector<UString> lines;
    for (const SpreadSheetParameter& old : m_stored.Entries())
        if (const SpreadSheetParameter* now = saved.Find(old.name))
            lines.emplace_back(old.name.str() + (EqualIgnoringCase(old.value.str(), now->value.str())
                                                     ? nat110(":    Retained parameters.")
                                                     : nat110(":    Default parameter.")));
    if (!lines.empty()) {
        messages.emplace_back(nat110("Update Parameters:"));
        messages.insert(messages.end(), lines.begin(), lines.end());
    }
    if (!m_warnings.empty()) {
        messages.emplace_back(nat110("Warnings:"));
        messages.insert(messages.end(), m_warnings.begin(), m_warnings.end());
    }
}

bool DirtyAssoParamObjImpl::Update(std::vector<UString>& messages) {
    if (!IsUpdatable()) return false;
    m_processed = true;
    ResolveSelections();
    // The designer is told which references are gone; the part stays as it
    // was until they are chosen again.
    if (CheckMissingReferences(messages)) return true;
    AddLinkSources();
    FindConfigAttribute();
    const bool replace = CompareConfigAttribute() == 2;
    LoadSpreadsheetData();
    m_stored.ReadFromPart(m_initialApo);
    m_binding.reset(new PersistentObjectBinding(m_record, m_enumValues, m_stored));

    bool referencesChanged = false;
    if (replace)
        ReplacePart();
    else
        referencesChanged = UpdateReferences();

    m_expressions.clear();
    for (EXP_expression* e : EXP_ask_exps_of_part(OM_ask_object_tag(m_part))) m_expressions.push_back(OM_ask_object_tag(e));
    CollectCurrentParameters();
    MapExpressions();
    FindChangedInputs();

    if (m_replaced) {
        SHIP_STDPART_UTILS_set_current_feature(m_oldInstance, true);
        SHIP_STDPART_UTILS_remove_instance(m_oldInstance, false);
    }
    bool updated = false;
    if (ApplyStageRules(0) || m_replaced) {
        updated = true;
        RebuildModel();
        if (m_replaced) SHIP_STDPART_UTILS_set_current_feature(Instance(), true);
    }
    const bool post = ApplyStageRules(1);
    if (post) {
        updated = true;
        RebuildModel();
    } else {
        if (m_replaced) UpdateUnlocked();
        if (!updated) {
            // The links follow the selections: a part whose links copy
            // something else now is rebuilt on what it was placed on.
            if (referencesChanged)
                UpdateUnlocked();
            else if (!m_replaced)
                ReportUpdateFailures();
            return false;
        }
    }
    WriteBack(messages);
    if (!post && !referencesChanged && !m_replaced) ReportUpdateFailures();
    return true;
}

void DirtyAssoParamObjImpl::ReportUpdateFailures() const {
    Diagnostic::ResetUpdateFailurePool();
    for (const Diagnostic::UpdateFailure& f : m_updateFailures) Diagnostic::RecordUpdateFailure(f.record, f.code);
    if (CM_update_get_show_report_preference()) Diagnostic::ShowUpdateFailureReport();
}

int g_endCallbackId = 0;

}  // namespace

bool StdPartAPOCallbacks::UnderMark(const std::function<bool()>& work) {
    int mark = 0;
    try {
        mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), FormatC(nat110("Failed  to set mark = code %d"), e.askCode()).c_str());
        e.Acknowledge();
        return false;
    }
    bool result = false;
    try {
        result = work();
    } catch (Error::Exception& e) {
        if (e.askCode()) UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.askText().c_str());
        e.Acknowledge();
        return false;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    return result;
}

StdPartAPOCallbacks::DirtyAssoParamObj* StdPartAPOCallbacks::CreateEntry(tag_t apo) {
    return new DirtyAssoParamObjImpl(apo);
}

void StdPartAPOCallbacks::RegisterUpdateEndCallback() {
    if (!g_endCallbackId) g_endCallbackId = UPDATE_add_end_cb(&StdPartAPOCallbacks::OnUpdateEnd, GetInstance());
}

void StdPartAPOCallbacks::RemoveUpdateEndCallback() {
    if (g_endCallbackId) UPDATE_remove_end_cb(g_endCallbackId);
    g_endCallbackId = 0;
}

void StdPartAPOCallbacks::OnUpdateEnd(void* client) {
    auto* self = static_cast<StdPartAPOCallbacks*>(client);
    if (self) self->ProcessQueue();
}

void StdPartAPOCallbacks::ProcessQueue() {
    if (!m_queue.empty()) {
        CM_update_set_show_report_preference(s_savedShowReport);
        for (DirtyAssoParamObj* e : m_queue) {
            auto* entry = static_cast<DirtyAssoParamObjImpl*>(e);
            if (!entry->IsProcessed()) entry->TakeUpdateFailures();
        }
        if (CM_update_get_show_report_preference()) Diagnostic::ShowUpdateFailureReport();
    }
    if (m_running) return;
    m_running = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_running};
    std::vector<UString> messages;
    bool updated = false;
    // A part's update may update the model again: the parts that update
    // queues join this loop, and the part being updated stays queued (and
    // gathers what changes meanwhile) until it is done.
    while (!m_queue.empty()) {
        auto* entry = static_cast<DirtyAssoParamObjImpl*>(m_queue.front());
        bool done = false;
        try {
            // A part the root assembly does not use is dropped quietly.
            done = UnderMark([&] { return OccurrenceInRootAssembly(entry->Part()) ? entry->Update(messages) : false; });
        } catch (...) {
            m_queue.pop_front();
            delete entry;
            throw;
        }
        m_queue.pop_front();
        delete entry;
        updated = done || updated;
    }
    if (!updated) return;
    StdPartShowInformation(nat110("Standard part framework is triggered to update part."));
    if (messages.empty()) return;
    const bool wasOpen = BASE_LISTWIN_is_open();
    if (!wasOpen) BASE_LISTWIN_open_device();
    for (const UString& m : messages) base_ListWin_AddLine(m.utf8_str());
    if (!wasOpen) BASE_LISTWIN_close_device();
}

}  // namespace Ship
}  // namespace Vemo
