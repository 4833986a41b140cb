// The profile cutout feature: what it depends on, the tool its body creation
// makes from its slave's library sketch, the subtraction and the cutting
// texts of its apply, and the row of the library spreadsheet that its
// validation keeps in step with the profile's size.
#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"

#include <iterator>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cut_together.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/smdf_boolean.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

namespace K = Kernel;

const char* const kProfileCutoutParmsSource = "src/ship/no/ind/Ship_ProfileCutoutParms";
const int kTargetNotAlive = 3686574;
const int kProfileNotAlive = 3686575;
const int kCannotCreate = 3686577;
const char* const kProfileCutoutPerformanceFlag = "Ship_ProfileCutout_performance";
const char* const kParmsContextTitle = "ProfileCutoutContext";

void DeleteProfileTool(tag_t tool) { QG_ENTITY_delete(1, &tool); }

bool IsBref(const OM::Object* o) { return o && o->GetClassId() == BREF_referenceClassId; }

// The body reference behind the target: the target itself, or the one of
// the body whose face a face reference names.
tag_t TargetBref(const OM::Object* target) {
    if (!target) return NULL_TAG;
    tag_t t = OM_ask_object_tag(target);
    return IsBref(target) ? t : CM_reference_ask_bref(t);
}

// The record that builds the body a body reference stands for; null when none.
FEATURE_RECORD* RootRecordOf(tag_t bref) {
    tag_t body = bref ? BREF_ask_zaneid_of_bref(bref) : NULL_TAG;
    return body ? FREC_ask_frec_of_object(body) : nullptr;
}

// The update's timer while checking is on; stopped however the update ends.
class PerformanceScope {
public:
    explicit PerformanceScope(tag_t record) : m_record(record) {
        if (RDEBUG_ask_check_level() < 1 || !RDEBUG_is_token_on(kProfileCutoutPerformanceFlag)) return;
        ERROR_lprintf("Dumping to PERF file : %s\n", kProfileCutoutPerformanceFlag);
        m_monitor.reset(new Debug::PerformanceMonitor(kProfileCutoutPerformanceFlag));
    }
    ~PerformanceScope() {
        if (m_monitor) m_monitor->Stop(m_record);
    }

private:
    tag_t m_record;
    std::unique_ptr<Debug::PerformanceMonitor> m_monitor;
};

bool ParmsEqualNoCase(const UString& a, const UString& b) { return EqualIgnoringCase(a.str(), b.str()); }

// The tools a record's body creation made already holding every piece of
// the target they cut loose, against the target as it stood then, by record.
// A cut from a target that nothing cut since the tool was made skips the
// second search for loose pieces, the costliest step after the cut itself on
// a plate with many holes; a cut of the target drops the entries of the
// tools made before it.
struct ToolWithPieces {
    tag_t tool = NULL_TAG;
    tag_t target = NULL_TAG;
};
std::unordered_map<tag_t, ToolWithPieces>& toolsWithPieces() {
    static std::unordered_map<tag_t, ToolWithPieces> tools;
    return tools;
}

// Whether the record's tool holds its loose pieces for the target as it is
// now; the record's entry goes either way.
bool TakeToolHoldsPieces(tag_t record, tag_t tool, tag_t target) {
    auto& tools = toolsWithPieces();
    auto it = tools.find(record);
    if (it == tools.end()) return false;
    const bool holds = tool && it->second.tool == tool && it->second.target == target;
    tools.erase(it);
    return holds;
}

// The target was cut: no tool made before holds its pieces for it any more.
void ForgetToolsOfTarget(tag_t target) {
    auto& tools = toolsWithPieces();
    for (auto it = tools.begin(); it != tools.end();)
        it = it->second.target == target ? tools.erase(it) : std::next(it);
}

// The record's hole made: its faces named, its texts given, the tools'
// temporary attribute taken off the target.
void FinishProfileCut(FEATURE_RECORD* record, tag_t target, const std::vector<tag_t>& newFaces) {
    FREC_add_entities_to_feature_tag(record, newFaces);
    std::vector<int> unread;
    static_cast<ProfileCutoutParms*>(record->GetParms())->AssignAttributes(unread, record);
    if (K::Alive(target)) ProfileCutoutMaker::DeleteTempQGAttribute(target);
}

// One cutout's tool cut from the target, as its own apply makes it; a
// subtraction that fails, whatever the kernel's reason, leaves the target as
// it was and raises the cutout's code.
void CutOneProfileCutout(FEATURE_RECORD* record, tag_t target, const std::vector<tag_t>& tools) {
    const tag_t tool = tools.size() == 1 ? tools[0] : NULL_TAG;
    const bool holdsPieces = TakeToolHoldsPieces(OM_ask_object_tag(record), tool, target);
    const double tolerance = static_cast<ProfileCutoutParms*>(record->GetParms())->GetDistanceTolerance();
    SMDF_boolean_state_s state;
    std::vector<tag_t> newFaces;
    bool cut = false;
    try {
        if (!K::Alive(tool)) ERROR_raise(kProfileCutoutParmsSource, __LINE__, kCannotCreate, nullptr);
        SMDF_prepare_body_for_boolean(record, tool, &state);
        cut = ProfileCutoutMaker::AddOrSubtractFromTarget(target, {tool}, QG_boolean_subtract, tolerance, newFaces,
                                                          !holdsPieces);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        cut = false;
    }
    SMDF_cleanup_after_boolean(record, &state);
    for (tag_t t : tools)
        if (t != tool && K::Alive(t)) QG_ENTITY_delete(1, &t);
    if (!cut) {
        if (K::Alive(target)) ProfileCutoutMaker::DeleteTempQGAttribute(target);
        ERROR_raise(kProfileCutoutParmsSource, __LINE__, kCannotCreate, nullptr);
    }
    ForgetToolsOfTarget(target);
    FinishProfileCut(record, target, newFaces);
}

// The tools of several cutouts on one target cut in one boolean, each
// cutout getting the faces its own tool made. False (the update then puts
// the target back and cuts them one by one) when the faces cannot be told
// apart or the target would fall into pieces: a piece cut loose by holes
// together goes with the cutouts, which only their own cuts tell.
bool CutProfileCutoutsTogether(tag_t target, const std::vector<FEATURE_RECORD*>& records,
                               const std::vector<std::vector<tag_t>>& tools) {
    std::vector<std::vector<tag_t>> made;
    if (!MODL_cut_tools_together(target, tools, &made)) return false;
    ForgetToolsOfTarget(target);
    for (std::size_t i = 0; i < records.size(); ++i) {
        toolsWithPieces().erase(OM_ask_object_tag(records[i]));
        FinishProfileCut(records[i], target, made[i]);
    }
    return true;
}

}  // namespace

char* ProfileCutoutParms::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }

char* ProfileCutoutParms::ask_name_prefix() const { return SM_string_copy("Profile Cutout"); }

tag_t ProfileCutoutParms::AskTargetEntity() const {
    return m_targetObject ? MOD_UI_disp_entity_of_ref(OM_ask_object_tag(m_targetObject)) : NULL_TAG;
}

tag_t ProfileCutoutParms::AskProfileEntity() const {
    return m_profileBody ? MOD_UI_disp_entity_of_ref(OM_ask_object_tag(m_profileBody)) : NULL_TAG;
}

SteelFeatureSpreadsheetParms* ProfileCutoutParms::AskSpreadsheetSlave(const FEATURE_RECORD* record) {
    std::vector<FEATURE_RECORD*> slaves;
    ProfileCutoutMaker::GetSlaveFeatures(record, slaves);
    if (slaves.size() != 1) return nullptr;
    return dynamic_cast<SteelFeatureSpreadsheetParms*>(slaves[0]->GetParms());
}

// --- dependencies ------------------------------------------------------------------

void ProfileCutoutParms::ImplementGetParents(const FEATURE_RECORD* record, int, OM::Set* parents) const {
    if (!parents || !record || !record->GetParms() ||
        !OM::IsSubClass(record->GetParms()->GetClassId(), ProfileCutoutParmsClassId))
        return;
    if (m_profileBody) {
        tag_t bref = OM_ask_object_tag(m_profileBody);
        parents->Insert(bref);
        if (FEATURE_RECORD* root = RootRecordOf(bref)) parents->Insert(OM_ask_object_tag(root));
    }
    if (!m_targetObject) return;
    tag_t target = OM_ask_object_tag(m_targetObject);
    parents->Insert(target);
    if (!AskTargetEntity()) return;
    FEATURE_RECORD* owner = IsBref(m_targetObject) ? RootRecordOf(target) : FREF_ask_frec_of_fref(target);
    if (owner) parents->Insert(OM_ask_object_tag(owner));
}

void ProfileCutoutParms::ImplementAskBodyParents(const FEATURE_RECORD*, OM::Set* parents) const {
    if (!parents) return;
    if (tag_t bref = TargetBref(m_targetObject)) parents->Insert(bref);
}

void ProfileCutoutParms::ImplementAskUiParents(const FEATURE_RECORD*, int* count,
                                               CMCP_parent_select_c** parents) const {
    if (!parents || !count) return;
    *parents = nullptr;
    *count = 0;
    if (tag_t target = AskTargetEntity()) CMCP_append_parent_select(parents, count, target, "Target Object");
    if (tag_t profile = AskProfileEntity()) CMCP_append_parent_select(parents, count, profile, "Profile Body");
}

void ProfileCutoutParms::ImplementPostLoad(FEATURE_RECORD* record) {
    if (m_profileBody) BREF_add_usedby_frec_to_bref(OM_ask_object_tag(m_profileBody), record);
    // A face target names a body the cutout does not use as a whole.
    if (m_targetObject && ProfileCutoutMaker::IsSolidBody(AskTargetEntity()))
        BREF_add_usedby_frec_to_bref(OM_ask_object_tag(m_targetObject), record);
}

void ProfileCutoutParms::implement_ask_more_dependees(int, DependeeCallback callback, void* userData) {
    FEATURE_RECORD* record = AskOwningRecord();
    if (!record) return;
    std::vector<FEATURE_RECORD*> slaves;
    ProfileCutoutMaker::GetSlaveFeatures(record, slaves);
    if (slaves.size() != 1) return;
    tag_t slave = OM_ask_object_tag(slaves[0]);
    UPDATE_log_object_to_update(slave);
    if (callback) callback(slave, 0, userData);
}

// --- the update ----------------------------------------------------------------------

int ProfileCutoutParms::CreateBody(const FEATURE_RECORD* constRecord, int, int* body) {
    if (body) *body = 0;
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    PerformanceScope monitor(OM_ask_object_tag(record));
    try {
        const tag_t target = AskTargetEntity();
        const tag_t kernelTarget = target ? TOPOL_ask_kernel_entity(target) : NULL_TAG;
        if (!K::Alive(kernelTarget)) ERROR_raise(kProfileCutoutParmsSource, __LINE__, kTargetNotAlive, nullptr);
        const tag_t profile = AskProfileEntity();
        const tag_t kernelProfile = profile ? TOPOL_ask_kernel_entity(profile) : NULL_TAG;
        if (!K::Alive(kernelProfile)) ERROR_raise(kProfileCutoutParmsSource, __LINE__, kProfileNotAlive, nullptr);
        SteelFeatureSpreadsheetParms* slave = AskSpreadsheetSlave(record);
        const tag_t sketch = slave ? slave->GetSketchTag() : NULL_TAG;

        // A face target is handed over as the face: the maker cuts the body
        // it belongs to at that face.
        ProfileCutoutMaker maker(kernelTarget, kernelProfile, sketch);
        maker.SetTolerances(m_distanceTolerance, m_angularTolerance);
        std::vector<tag_t> tools;
        maker.CreateToolBodies(tools);
        if (tools.size() != 1) {
            for (tag_t t : tools)
                if (K::Alive(t)) QG_ENTITY_delete(1, &t);
            ERROR_raise(kProfileCutoutParmsSource, __LINE__, kCannotCreate, nullptr);
        }
        maker.LabelToolBody(tools[0], record);
        toolsWithPieces().erase(OM_ask_object_tag(record));
        if (maker.ToolHoldsLoosePieces())
            toolsWithPieces()[OM_ask_object_tag(record)] = ToolWithPieces{tools[0], maker.GetTargetBody()};
        // The tool waits for the apply as a body object of the record's part.
        FREC_set_tool_body(record, SOLID_create_free_body(CM_ask_part(record->GetPart()), tools[0]));
    } catch (Error::Exception& e) {
        e.SetLocation(kProfileCutoutParmsSource, __LINE__);
        throw;
    }
    return 0;
}

int ProfileCutoutParms::ApplyFeature(const FEATURE_RECORD* constRecord, int, int, int, OM::Set*) {
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    const tag_t toolObject = FREC_ask_tool_body(record);
    const tag_t tool = toolObject ? SOLID_ask_kernel_body(toolObject) : NULL_TAG;
    FREC_set_tool_body(record, NULL_TAG);
    // The kernel tool is the boolean's now; its holder goes.
    if (toolObject) OM_delete_object(TAG_ask_pointer_of_tag(toolObject));

    const tag_t bref = TargetBref(m_targetObject);
    const tag_t target = bref ? BREF_ask_wqtag_of_bref(bref) : NULL_TAG;
    if (!K::Alive(tool) || !K::Alive(target)) {
        if (K::Alive(tool)) DeleteProfileTool(tool);
        toolsWithPieces().erase(OM_ask_object_tag(record));
        if (K::Alive(target)) ProfileCutoutMaker::DeleteTempQGAttribute(target);
        ERROR_raise(kProfileCutoutParmsSource, __LINE__, kCannotCreate, nullptr);
    }
    // An update cuts the cutouts that follow one another on one plate
    // together; the cut waits for the walk then.
    if (!UPDATE_defer_cut(record, target, {tool}, &CutOneProfileCutout, &CutProfileCutoutsTogether))
        CutOneProfileCutout(record, target, {tool});
    return 0;
}

void ProfileCutoutParms::AssignAttributes(const std::vector<int>&, const FEATURE_RECORD* constRecord) {
    FEATURE_RECORD* record = const_cast<FEATURE_RECORD*>(constRecord);
    SteelFeatureSpreadsheetParms* slave = AskSpreadsheetSlave(record);
    if (!slave) return;
    char* typeText = PMAN_ask_string("PMAN_Ship_Feature_Identifier_Profile_Cutout");
    const std::string type = typeText ? typeText : "";
    SM_free(typeText);
    const std::string size = slave->GetSketchTag() ? slave->GetSectionType().str() : std::string();
    std::vector<SteelSpreadsheetData*> objectAttributes;
    slave->GetSpreadsheetObjectAttributes(objectAttributes);

    SHIP_UTILS_process_bulletin_board(record);
    for (tag_t face : FREC_ask_top_faces(record)) {
        if (!face) continue;
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE", type.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", size.c_str());
        for (SteelSpreadsheetData* a : objectAttributes) {
            if (!a) continue;
            Attr::Value value(a->GetPropertyValue());
            value.SetLocked(true);
            value.SetLockedNow();
            Attr::SetUserAttribute(face, "Object Attributes", a->GetPropertyName().utf8_str(), value);
        }
    }
}

// --- the library row that fits the profile ------------------------------------------

void ProfileCutoutParms::ValidateAndUpdateParameters(std::vector<UString>& names, std::vector<UString>& values,
                                                     Tooling::KRUSpreadsheetData* spreadsheet) {
    const tag_t profile = AskProfileEntity();
    std::vector<UString> categories, titles, attributeValues;
    ProfileCutoutMaker::GetEntityAttributes(profile, categories, titles, attributeValues);
    UString context;
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (EqualIgnoringCase(titles[i].str(), kParmsContextTitle)) {
            context = UString(std::string(kParmsContextTitle) + "=" + attributeValues[i].str());
            break;
        }
    UString profileParameters;
    ProfileCutoutMaker::ConstructProfileParameters(profile, context, profileParameters);
    // Built from the profile alone, the text always equals the profile as it
    // is now and no change of size would ever be seen. The slave's key
    // values say which size its row was chosen for: the text records those.
    std::vector<UString> refTitles, keyTitles;
    ProfileCutoutMaker::GetAllProfileRefParameterKeyTitles(refTitles);
    ProfileCutoutMaker::GetAllProfileCutoutParameterKeyTitles(keyTitles);
    std::string recorded = context.str();
    bool keyed = false;
    for (std::size_t t = 0; t < refTitles.size() && t < keyTitles.size(); ++t) {
        std::string value;
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (ParmsEqualNoCase(names[i], keyTitles[t])) {
                value = values[i].str();
                keyed = true;
                break;
            }
        recorded += "," + refTitles[t].str() + "=" + value;
    }
    if (keyed) profileParameters = UString(recorded);
    ProfileCutoutMaker::SynchronizeZanAttributes(profile);

    SteelFeatureSpreadsheetParms* slave = AskSpreadsheetSlave(AskOwningRecord());
    if (!slave) return;
    PROFILECUTOUT_SPREADSHEET_PARAMETERS search;
    search.found = false;
    search.profileParameters = profileParameters;
    search.spreadsheetData = spreadsheet;
    search.profileBody = profile;
    search.spreadsheetFeature = slave;
    ProfileCutoutMaker::FindNewProfileCutoutParameters(search);
    // A search that saw a change but accepted no row has nothing to offer:
    // the cutout keeps the row it has rather than losing every value.
    if (!search.found || search.names.empty()) return;

    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        for (std::size_t j = 0; j < search.names.size(); ++j) {
            if (!ParmsEqualNoCase(names[i], search.names[j])) continue;
            if (!ParmsEqualNoCase(values[i], search.values[j])) values[i] = search.values[j];
            break;
        }
    slave->WriteSpreadsheetProperties(search.names, search.values);
    if (tag_t sketch = slave->GetSketchTag())
        ProfileCutoutMaker::UpdateSketch(sketch, TOPOL_ask_kernel_entity(profile), search.names, search.values);
}

}  // namespace Ship
}  // namespace Vemo
