// The end of the host's update for placed standard parts: each part queued
// while the update ran is checked against what it was placed on, and the
// listing window tells the designer what happened to it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "ship/no/ind/stdparts/Ship_StdPartScopes.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/link.h"
#include "vemo/listwin.h"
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
    bool CheckMissingReferences(std::vector<UString>& messages) const;
    bool UpdateReferences();
    tag_t Instance() const;
    UString InstanceName() const;

    PART_part* m_part = nullptr;
    UString m_shipNo, m_deckNo;
    std::unique_ptr<StandardPartSpreadsheetData> m_registration;
    std::unique_ptr<Parser> m_configuration;
    UString m_type, m_subType, m_leafType;
    tag_t m_selections[Tooling::APO_NUM_SELECTIONS] = {};
    tag_t m_planes[Tooling::APO_NUM_PLANES] = {};
    const Parser::_StdConfigInfo* m_record = nullptr;
    UString m_storedConfigAttr, m_currentConfigAttr;
    UString m_enumValues[2];
    tag_t m_initialApo = NULL_TAG;
    bool m_processed = false;
    std::vector<Diagnostic::UpdateFailure> m_updateFailures;
    std::vector<UString> m_warnings;  // of the reference update
};

// The host's update with the update lock released, the lock restored after.
void UpdateUnlocked() {
    const bool locked = UPDATE_lock();
    UPDATE_set_lock_state(false);
    try {
        UPDATE_do_update();
    } catch (...) {
        UPDATE_set_lock_state(locked);
        throw;
    }
    UPDATE_set_lock_state(locked);
}

DirtyAssoParamObjImpl::DirtyAssoParamObjImpl(tag_t apo) : DirtyAssoParamObj(apo), m_initialApo(apo) {
    m_part = PART_ask_part_of_object(apo);
    m_shipNo = SHIP_STDPART_UTILS_read_ship_no();
    m_deckNo = FindDeckNumber(OccurrenceInRootAssembly(m_part), m_shipNo);
    if (m_deckNo.empty()) m_deckNo = UString("L1");
    m_registration.reset(SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&m_shipNo));
    m_configuration.reset(SHIP_STDPART_UTILS_ReadStdPartConfiguration());
    m_type = UString(TakeText(Tooling::APO_GetPartTypeParam(apo)));
    m_subType = UString(TakeText(Tooling::APO_GetPartSubtypeParam(apo)));
    m_leafType = UString(TakeText(Tooling::APO_GetPartSubSubtypeParam(apo)));
    // A reference the host cannot give (its object deleted, its part not
    // loaded) reads 0.
    const std::vector<tag_t> selections = Tooling::APO_GetSelectionParam(apo);
    for (std::size_t i = 0; i < selections.size() && i < Tooling::APO_NUM_SELECTIONS; ++i)
        m_selections[i] = OBJ_is_alive(selections[i]) ? selections[i] : NULL_TAG;
    const std::vector<tag_t> planes = Tooling::APO_GetSelectionPlaneParam(apo);
    for (std::size_t i = 0; i < planes.size() && i < Tooling::APO_NUM_PLANES; ++i)
        m_planes[i] = OBJ_is_alive(planes[i]) ? planes[i] : NULL_TAG;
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

// Re-points the part's links at its selections when they copy something
// else; whether it did.
bool DirtyAssoParamObjImpl::UpdateReferences() {
    const tag_t instance = Instance();
    if (!instance || !m_record) return false;
    StdPartWorkPartScope work(OCC_ask_parent_part_of_instance(instance));
    StandardPartSelectionUsage usage;
    usage.Init(m_record);
    if (!SHIP_STDPART_UTILS_prepare_linking_geometries(m_record, &usage, m_selections, m_planes, m_warnings))
        return false;
    if (!SHIP_STDPART_UTILS_is_references_changed(instance, &usage)) return false;
    SHIP_STDPART_UTILS_update_references(instance, &usage, m_warnings, false);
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
    int object = 0, plane = 0, missing = 0;
    for (int s = 0; s < m_record->nSelConfig; ++s) {
        const Parser::_StdConfigRecord& selection = m_record->pSelConfig[s];
        tag_t selected = NULL_TAG;
        if (selection.nSelType == 1) {
            selected = plane < Tooling::APO_NUM_PLANES ? m_planes[plane] : NULL_TAG;
            ++plane;
        } else {
            selected = object < Tooling::APO_NUM_SELECTIONS ? m_selections[object] : NULL_TAG;
            ++object;
        }
        const tag_t prototype = selected && OCC_is_occurrence(selected) ? OCC_ask_prototype(selected) : selected;
        if (prototype && OBJ_is_alive(prototype)) continue;
        if (!missing)
            messages.emplace_back(FormatC("Standard Part %s has missing references, which may be caused by the "
                                          "reference geometry type changes during the update.",
                                          InstanceName().utf8_str()));
        ++missing;
        messages.emplace_back(FormatC("The missing reference #%d is %s.", missing, selection.strName.utf8_str()));
    }
    return missing > 0;
}

bool DirtyAssoParamObjImpl::Update(std::vector<UString>& messages) {
    if (!IsUpdatable()) return false;
    m_processed = true;
    // The designer is told which references are gone; the part stays as it
    // was until they are chosen again.
    if (CheckMissingReferences(messages)) return true;
    // The links follow the selections: a part whose links copy something
    // else now is rebuilt on what it was placed on.
    if (UpdateReferences()) {
        UpdateUnlocked();
        return false;
    }
    ReportUpdateFailures();
    return false;
}

void DirtyAssoParamObjImpl::ReportUpdateFailures() const {
    Diagnostic::ResetUpdateFailurePool();
    for (const Diagnostic::UpdateFailure& f : m_updateFailures) Diagnostic::RecordUpdateFailure(f.record, f.code);
    if (CM_update_get_show_report_preference()) Diagnostic::ShowUpdateFailureReport();
}

// Runs the work under an undo mark: a failure takes the model back to the
// mark; the mark goes in every case. A mark that cannot be set is noted and
// nothing runs.
template <typename Work>
bool UnderMark(Work work) {
    int mark = 0;
    try {
        mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), FormatC("Failed  to set mark = code %d", e.askCode()).c_str());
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
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        e.Acknowledge();
        return false;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    return result;
}

bool ProcessEntry(DirtyAssoParamObjImpl& entry, std::vector<UString>& messages) {
    return UnderMark([&] { return OccurrenceInRootAssembly(entry.Part()) ? entry.Update(messages) : false; });
}

int g_endCallbackId = 0;

}  // namespace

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
            done = ProcessEntry(*entry, messages);
        } catch (...) {
            m_queue.pop_front();
            delete entry;
            throw;
        }
        m_queue.pop_front();
        delete entry;
        updated = done || updated;
    }
    if (!updated || messages.empty()) return;
    const bool wasOpen = BASE_LISTWIN_is_open();
    if (!wasOpen) BASE_LISTWIN_open_device();
    for (const UString& m : messages) base_ListWin_AddLine(m.utf8_str());
    if (!wasOpen) BASE_LISTWIN_close_device();
}

}  // namespace Ship
}  // namespace Vemo
