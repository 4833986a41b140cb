/*
 * Loads two shared libraries beside the test program and gives each test a fresh metric part to
 * run rules in. SetUp sets the rule path, then NewPart leaves an empty part in m_part as the work
 * part; the rule helpers reach its instance manager through PartTag. TearDown closes the parts
 * before it drops the rule registrations and the variable.
 */
#include "legacy_fixture.h"

#include <strings.h>

#include <link.h>

#include <cstdio>
#include <cstdlib>

#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/rule_registry.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace LegacyFx {

namespace {

BesideLibrary besideLoad(const char* path) {
    BesideLibrary lib;
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // library's symbols out of the global lookup, so LegacySymbol has to go through the handle.
    lib.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) return lib;
    struct link_map* map = nullptr;
    if (dlinfo(lib.handle, RTLD_DI_LINKMAP, &map) == 0 && map) lib.address = map->l_ld;
    return lib;
}

}  // namespace

const BesideLibrary& BesideModule() {
    static BesideLibrary lib = besideLoad(KEELFORM_MODULE_LIBRARY);
    return lib;
}

const BesideLibrary& BesideLegacy() {
    static BesideLibrary lib = [] {
        // Forces the load order even when a test asks for the legacy library first. The static's
        // initialiser runs once, so later calls only return the stored result.
        BesideModule();
        return besideLoad(KEELFORM_LEGACY_LIBRARY);
    }();
    return lib;
}

std::string FileOfAddress(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

void LegacyRules::SetUp() {
    setenv("KEELFORM_RULE_PATH", KEELFORM_LEGACY_RULES, 1);
    NewPart();
}

void LegacyRules::NewPart() {
    PART_close_all();
    static int serial = 0;
    // The counter lives as long as the process, so the parts are legacy_1.prt, legacy_2.prt and so
    // on across tests. It restarts at 1 in the next run, hence the removal of a leftover file.
    m_path = ::testing::TempDir() + "legacy_" + std::to_string(++serial) + ".prt";
    std::remove(m_path.c_str());
    m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(m_part);
    KBL_clear_error();
}

void LegacyRules::TearDown() {
    PART_close_all();
    Rule::ClearRegistrations();
    unsetenv("KEELFORM_RULE_PATH");
    KBL_clear_error();
}

std::string LegacyRules::Eval(const std::string& chain) {
    IM::InstanceManager* m = IM_ask_instance_manager(PartTag());
    if (!m) return "no manager";
    TEXT_p_t t = TEXT_create(chain.c_str());
    TEXT_s* out = nullptr;
    int code = KBL_evaluate_rule(m, t, &out);
    TEXT_free(t);
    // The code is already held in a local, so clearing the error state here does not lose it.
    KBL_clear_error();
    if (code) return "error " + std::to_string(code);
    std::string s = out ? TEXT_ask_utf8(out) : "(none)";
    TEXT_free(out);
    return s;
}

IM::Instance* LegacyRules::Instance(const char* chain) {
    IM::InstanceManager* m = IM_ask_instance_manager(PartTag());
    IM::Instance* i = m ? KBL_ask_part_from_name_chain(m, chain) : nullptr;
    KBL_clear_error();
    return i;
}

std::vector<std::string> LegacyRules::Parameters(const char* chain, const std::vector<std::string>& candidates) {
    std::vector<std::string> given = KBL_ask_instance_parameter_names(Instance(chain));
    std::vector<std::string> names;
    // Looping over the candidates outside keeps their order and spelling in the result; the break
    // stops a name given twice from being listed twice.
    for (const std::string& c : candidates)
        for (const std::string& g : given)
            if (!strcasecmp(c.c_str(), g.c_str())) {
                names.push_back(c);
                break;
            }
    return names;
}

int LegacyRules::CountOfClass(const char* ruleClass) {
    IM::InstanceManager* m = IM_ask_instance_manager(PartTag());
    if (!m) return 0;
    int count = 0;
    IM::Instance** list = nullptr;
    KBL_ask_instances_of_class(m, ruleClass, &count, &list);
    SM_free(list);
    return count;
}

FEATURE_RECORD* LegacyRules::RuleFeature(const char* chain) {
    IM::Instance* i = Instance(chain);
    return i ? ZR_create_feature(Cm(), i) : nullptr;
}

int LegacyRules::CreateByHand(const char* name, const char* ruleClass,
                              const std::vector<std::pair<std::string, std::string>>& params) {
    std::vector<TEXT_p_t> names, values;
    for (const auto& p : params) {
        names.push_back(TEXT_create(p.first.c_str()));
        values.push_back(TEXT_create(p.second.c_str()));
    }
    TEXT_p_t parent = TEXT_create("root:"), n = TEXT_create(name), c = TEXT_create(ruleClass);
    int code = KBL_create_child_rule(PartTag(), parent, n, c, static_cast<int>(params.size()), names.data(),
                                     values.data(), nullptr);
    for (TEXT_p_t t : names) TEXT_free(t);
    for (TEXT_p_t t : values) TEXT_free(t);
    TEXT_free(parent);
    TEXT_free(n);
    TEXT_free(c);
    KBL_clear_error();
    return code;
}

void LegacyRules::Reopen() {
    PART_save(m_part);
    PART_close_all();
    // Closing the parts ends the life of the old m_part, so the pointer must be replaced before a
    // helper uses it again.
    m_part = PART_open(m_path.c_str());
    ASSERT_NE(m_part, nullptr);
    CONTEXT_set_work_part(m_part);
}

}  // namespace LegacyFx
