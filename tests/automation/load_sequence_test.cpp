// What the module announces to the automation layer when the host loads it,
// before the host calls anything: for each built class in binding-file order
// the creator method that makes it, its file initializer and, for a class
// with members, its class initializer; unloading destroys the initializers in
// the reverse order. The module is loaded here as the host loads it (dlopen),
// so that it can be unloaded again.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "automation_table_rows.h"
#include "vemo/jam.h"
#include "vemo/jam_registration_log.h"

namespace {

struct LoadedClass {
    std::string name;
    bool members = false;
};

TEST(ModuleLoadSequence, InitializersAndCreatorNamesStandInBindingFileOrderAndUnloadDestroysThemInReverse) {
    using namespace AutomationTableRows;
    const std::string dir = KEELFORM_AUTOMATION_TABLES;
    std::vector<LoadedClass> classes;
    for (const Row& r : ClassesInBindingFileOrder(dir))
        if (r[kClassBuilt] == "1") classes.push_back(LoadedClass{r[kClassName], r[kClassMembers] != "0"});
    ASSERT_GT(classes.size(), 100u);
    std::multimap<std::string, std::string> creators;  // created class -> "creator CLASS.METHOD"
    for (const Row& r : Read(dir, "ship_collection_creators.tsv"))
        if (r[4] == "1" && r[7] == "1") creators.emplace(r[2], "creator " + r[1] + "." + r[0]);

    std::vector<std::string> expected, initializers;
    for (const LoadedClass& c : classes) {
        auto range = creators.equal_range(c.name);
        for (auto it = range.first; it != range.second; ++it) expected.push_back(it->second);
        initializers.push_back("file initializer " + c.name);
        expected.push_back(initializers.back());
        if (!c.members) continue;
        initializers.push_back("class initializer " + c.name);
        expected.push_back(initializers.back());
    }

    std::size_t before = Vemo::JAM::AskRegistrationLog().size();
    void* module = dlopen(KEELFORM_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    std::vector<std::string> log = Vemo::JAM::AskRegistrationLog();
    // Nothing but the announcements: no class is registered before a call.
    std::vector<std::string> loaded(log.begin() + static_cast<long>(before), log.end());
    EXPECT_EQ(loaded, expected);

    for (const LoadedClass& c : classes) {
        auto* journalled = Vemo::JAM::ClassInitializer::GetJournalledInterface(c.name.c_str());
        auto* unjournalled = Vemo::JAM::ClassInitializer::GetUnjournalledInterface(c.name.c_str());
        EXPECT_TRUE(Vemo::JAM::HasFileInitializer(c.name.c_str())) << c.name;
        EXPECT_EQ(journalled != nullptr, c.members) << c.name;
        EXPECT_EQ(unjournalled != nullptr, c.members) << c.name;
        if (c.members) {
            EXPECT_NE(journalled, unjournalled) << c.name;
        }
    }

    before = Vemo::JAM::AskRegistrationLog().size();
    ASSERT_EQ(dlclose(module), 0) << dlerror();
    log = Vemo::JAM::AskRegistrationLog();
    std::vector<std::string> unloaded(log.begin() + static_cast<long>(before), log.end());
    std::vector<std::string> reversed;
    for (auto it = initializers.rbegin(); it != initializers.rend(); ++it) reversed.push_back("~" + *it);
    EXPECT_EQ(unloaded, reversed);
    for (const LoadedClass& c : classes) {
        EXPECT_FALSE(Vemo::JAM::HasFileInitializer(c.name.c_str())) << c.name;
        EXPECT_EQ(Vemo::JAM::ClassInitializer::GetJournalledInterface(c.name.c_str()), nullptr) << c.name;
    }
}

}  // namespace
