// The steel distribution builder: the user's choices as the parameters of
// one child rule instance of the yard's part distribution rule.
#include "ship/no/ind/ShipJA_SteelDistributionBuilder_SchemaRegistrant.h"

#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/attr.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/klink.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/rule.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Turns the selected steel bodies and the user's choices into the parameters of a child rule
// instance, and reads such an instance back for editing. The name chain found from the feature
// record decides the path: an empty chain means a new instance, any other an edit that keeps the
// instance's name, class and version. On a commit the previous bodies are read first, then the
// assembly part is opened, then the instance is made, and last the dropped bodies lose their
// attributes. The order matters, because the old body list has to be read before the instance is
// made again.
const char kDistributionSource[] = "src/ship/no/ind/ShipJA_SteelDistributionBuilder";
const char kDistributionLegacyClass[] = "orvo_ship_part_distribution_01";
const char kDistributionClass[] = "orvo_ship_part_distribution_02";

// A text as a string of the rule language's value syntax: quoted, a quote
// or a backslash in it escaped, so that it stays text.
std::string distributionQuoted(const std::string& text) {
    // If quoting gives null, a pair of quotes is returned, so the parameter is still a string in
    // the rule's syntax.
    char* quoted = SHIPZR_quote_string(text.c_str());
    std::string out = quoted ? quoted : "\"\"";
    SM_free(quoted);
    return out;
}

// The rule of the instance named by the format ("%svalidBodies:") filled
// with the instance chain.
struct DistributionRule {
    // Owned by this object and freed in its destructor. Copying is deleted because two copies
    // would free the same text.
    TEXT_s* text;
    DistributionRule(const std::string& chain, const char* format) : text(TEXT_create(FormatC(format, chain.c_str()).c_str())) {}
    ~DistributionRule() { TEXT_free(text); }
    DistributionRule(const DistributionRule&) = delete;
    DistributionRule& operator=(const DistributionRule&) = delete;
};

// The format has to hold exactly one %s, which takes the chain. A failed read or a null value
// gives an empty string, and the error is cleared so that a missing attribute does not disturb the
// caller.
std::string distributionString(const std::string& chain, const char* format) {
    DistributionRule rule(chain, format);
    char* value = nullptr;
    std::string out;
    if (SHIPZR_ask_zr_string(rule.text, &value) == 0 && value) out = value;
    SM_free(value);
    KBL_clear_error();
    return out;
}

// Reads the bodies the instance itself reports. A failed read gives an empty list, which the
// callers cannot tell from an instance without bodies.
std::vector<tag_t> distributionObjects(const std::string& chain) {
    DistributionRule rule(chain, "%svalidBodies:");
    int count = 0;
    tag_t* tags = nullptr;
    std::vector<tag_t> out;
    if (SHIPZR_ask_zr_objs_list(rule.text, &count, &tags) == 0)
        for (int i = 0; i < count; ++i) out.push_back(tags[i]);
    SM_free(tags);
    KBL_clear_error();
    return out;
}

// The name chain ("root:distribution1:") of the instance that drives the
// record; empty for a record without one.
std::string distributionChain(FEATURE_RECORD* record) {
    if (!record) return std::string();
    IM::Instance* instance = ZR_ask_instance_of_object(OM_ask_object_tag(record));
    return instance ? instance->AskNameChain() : std::string();
}

std::string distributionText(const UString& text) { return text.utf8_str() ? text.utf8_str() : ""; }

}  // namespace

void SteelDistributionBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    // The selection list is created while the owning part's partition is current, and before the
    // record is read, because ConvertFrecToBuilderData adds bodies to it.
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    OM::SetReferencedObject(this, m_steelBodiesAttId, static_cast<OM::Object*>(SELECT_create_object_list()));
    if (record) ConvertFrecToBuilderData(record);
}

char* SteelDistributionBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SteelDistributionBuilder");
}

void SteelDistributionBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    const std::string chain = distributionChain(record);
    if (chain.empty()) return;
    for (tag_t body : distributionObjects(chain)) m_steelBodies->Add(body);
    // Returns a text the caller has to free, which is done below right after its setter has
    // returned.
    auto text = [&](const char* format) {
        const std::string value = distributionString(chain, format);
        TEXT_s* t = TEXT_create(value.c_str());
        return t;
    };
    TEXT_s* t = text("%stopAssySearchName:");
    SetAssemblyPart(t);
    TEXT_free(t);
    SetTemplateCategoryName(UString(distributionString(chain, "%sjvTemplateCategoryName:")));
    SetTemplateName(UString(distributionString(chain, "%sjvTemplateName:")));
    SetItemType(UString(distributionString(chain, "%sjvItemType:")));
    t = text("%sdescription:");
    SetFeatureName(t);
    TEXT_free(t);
    {
        DistributionRule rule(chain, "%screateSubComponent:");
        bool sub = false;
        // The flag is set only after a successful read; otherwise the builder keeps the value it
        // had.
        if (SHIPZR_ask_zr_boolean(rule.text, &sub) == 0) SetSubComponent(sub);
        KBL_clear_error();
    }
    t = text("%sSectionNumber:");
    SetSectionNumber(t);
    TEXT_free(t);
    t = text("%sProject:");
    SetSaProject(t);
    TEXT_free(t);
}

// Names and values are parallel lists: entry i of one belongs to entry i of the other, which is
// why both are filled through "add" alone.
SteelDistributionBuilder::Parameters SteelDistributionBuilder::BuildParameters(int version) const {
    Parameters p;
    auto add = [&](const char* name, const std::string& value) {
        p.names.push_back(name);
        p.values.push_back(value);
    };
    add("orvoVersion", FormatC("%d", version));
    // Builds a list in the rule's syntax: two bodies give "{a,b}" and an empty selection gives
    // "{}". The comma goes before every body but the first.
    std::string bodies = "{";
    for (int i = 0; i < m_steelBodies->GetSize(); ++i) {
        // The body texts go in unquoted, since they are references to objects and not strings.
        char* text = ZR_get_hostpointer_rule_text(m_steelBodies->GetObject(i), false);
        if (i) bodies += ",";
        bodies += text ? text : "";
        SM_free(text);
    }
    add("bodies", bodies + "}");
    std::string assembly = distributionText(GetAssemblyPart());
    const bool managed = ZANMGR_is_active();
    if (managed && !assembly.empty()) {
        char* cli = nullptr;
        // The name is replaced only when the conversion succeeds; otherwise it is passed as the
        // user gave it.
        if (ZANMGR_convert_to_cli_name(assembly.c_str(), &cli) == 0 && cli) assembly = cli;
        SM_free(cli);
    }
    add("topAssyPartName", distributionQuoted(assembly));
    // Without product-data management there is no template to pass on.
    add("jvTemplateCategoryName", distributionQuoted(managed ? distributionText(GetTemplateCategoryName()) : ""));
    add("jvTemplateName", distributionQuoted(managed ? distributionText(GetTemplateName()) : ""));
    add("jvItemType", distributionQuoted(managed ? distributionText(GetItemType()) : ""));
    add("Description", distributionQuoted(distributionText(GetFeatureName())));
    add("SectionNumber", distributionQuoted(distributionText(GetSectionNumber())));
    add("Project", distributionQuoted(distributionText(GetSaProject())));
    // Unquoted, because the rule takes a boolean here and not a string.
    add("createSubComponent", m_subComponent ? "true" : "false");
    return p;
}

int SteelDistributionBuilder::commit_feature(FEATURE_RECORD** record) {
    // The caller's record pointer takes precedence over the builder's own record. If it points to
    // null, the commit makes a new instance.
    FEATURE_RECORD* editing = record ? *record : get_frec();
    const std::string chain = distributionChain(editing);
    // Bodies distributed before and no longer selected lose what the
    // distribution gave them.
    std::set<tag_t> dropped;
    // Used for a new instance, and for an edited one whose version cannot be read.
    int version = 1;
    if (!chain.empty()) {
        for (tag_t b : distributionObjects(chain)) dropped.insert(b);
        DistributionRule rule(chain, "%sorvoVersion:");
        int v = 0;
        if (SHIPZR_ask_zr_integer(rule.text, &v) == 0) version = v;
        KBL_clear_error();
    }
    // What remains are the bodies that were distributed before and are not selected now: with A, B
    // and C before and B, C and D selected, only A stays in the set.
    for (tag_t b : m_steelBodies->GetObjects()) dropped.erase(b);

    const std::string assembly = distributionText(GetAssemblyPart());
    if (!assembly.empty()) {
        std::string file = assembly;
        if (ZANMGR_is_active()) {
            char* managed = nullptr;
            if (ZANMGR_decode_cli_part_file(assembly.c_str(), &managed) == 0 && managed) file = managed;
            SM_free(managed);
        }
        // Three cases: a fully loaded part needs nothing, a partly loaded one is completed, and
        // one not in the session is opened quietly.
        PART_part* part = PART_ask_part_of_filename(file.c_str());
        PART_load_status_s status;
        int code = 0;
        if (part && !PART_is_fully_loaded(part)) {
            PART_ensure_parts_fully_loaded(1, &part, &status);
            code = status.failed && status.n_parts > 0 ? status.statuses[0] : 0;
        } else if (!part) {
            part = PART_open_quiet(file.c_str(), &status);
            // A status code counts as a failure only when no part came back, so a part that opened
            // with a reported status is accepted.
            code = !part && status.n_parts > 0 ? status.statuses[0] : 0;
            // Without this, a failed open that reports no status would pass as success.
            if (!part && !code) code = PART_ERR_INVALID_PART;
        }
        PART_free_load_status(&status);
        // The rule would distribute into nothing: nothing is made.
        if (code) return code;
        // Editing with subcomponents also needs the assembly recorded in the instance. It is
        // completed only if it is already in the session, and its load status does not stop the
        // commit.
        if (m_subComponent && !chain.empty()) {
            std::string recorded = distributionString(chain, "%sassyFileName:");
            if (ZANMGR_is_active() && !recorded.empty()) {
                char* managed = nullptr;
                if (ZANMGR_decode_cli_part_file(recorded.c_str(), &managed) == 0 && managed) recorded = managed;
                SM_free(managed);
            }
            PART_part* top = recorded.empty() ? nullptr : PART_ask_part_of_filename(recorded.c_str());
            if (top && !PART_is_fully_loaded(top)) {
                PART_load_status_s topStatus;
                PART_ensure_parts_fully_loaded(1, &top, &topStatus);
                PART_free_load_status(&topStatus);
            }
        }
    }

    Parameters p = BuildParameters(version);
    // The pointers refer to the strings inside p, so p must stay alive and unchanged until the
    // child rule call has returned.
    std::vector<char*> names, values;
    for (std::string& n : p.names) names.push_back(&n[0]);
    for (std::string& v : p.values) values.push_back(&v[0]);
    PART_part* work = CONTEXT_ask_work_part();
    const tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
    std::string name, ruleClass;
    if (!chain.empty()) {
        // "root:<name>:" gives the name; a chain too short gives none.
        name = chain.size() < 7 ? std::string() : chain.substr(5, chain.size() - 6);
        if (name.size() > 132) name.resize(132);
        TEXT_s* rule = TEXT_create(chain.c_str());
        // An edited instance keeps the class it was made with, whatever the environment variable
        // now says.
        TEXT_s* cls = SHIPZR_ask_instance_class(rule);
        TEXT_free(rule);
        if (cls) {
            char* locale = UString(cls).ToLocale();
            ruleClass = locale ? locale : "";
            SM_free(locale);
            TEXT_free(cls);
        }
    } else {
        char* next = SHIPZR_get_next_rule_name(kDistributionLegacyClass, "Distribution");
        name = next ? next : "";
        SM_free(next);
        // Setting the environment variable, to whatever value, selects the older class for new
        // instances.
        ruleClass = ENV_translate_variable("RAREVIRE_DISTIBUTION_LEGACY") ? kDistributionLegacyClass : kDistributionClass;
    }
    char* made = nullptr;
    // Creating and editing share this call; an edit passes the existing name, so the instance is
    // made again under it.
    const int code = SHIPZR_create_zr_child_rule(workTag, "root:", name.c_str(), ruleClass.c_str(),
                                                 static_cast<int>(names.size()), names.data(), values.data(), &made);
    SM_free(made);
    // Returns before the attributes are touched, so bodies dropped from the selection keep them
    // when the rule fails.
    if (code) return code;
    if (chain.empty()) UPDATE_do_update();
    for (tag_t body : dropped) {
        // The attributes are deleted on the prototype body, so an occurrence is first traced back
        // to it.
        const tag_t prototype = OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body;
        // A body may no longer exist once the instance has been made again; a tag without an
        // object is skipped.
        if (!prototype || !OM::TAG_ask_pointer_of_tag(prototype)) continue;
        Attr::DeleteUserAttribute(prototype, "SA_PART_ID", Attr::TYPE_STRING);
        Attr::DeleteUserAttribute(prototype, "SA_COMPONENT_PART", Attr::TYPE_STRING);
        UPDATE_log_object_to_update(prototype);
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
