// The ship context: the container part follows the parts the user works in,
// and parts are told apart as containers, candidates and ship parts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Each test runs in a process of its own, and several at once: each writes
// its configuration file in a folder of its own.
std::string configDir() { return ::testing::TempDir() + "ship_context_config_" + std::to_string(getpid()); }

class ContextTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the folder and the variable are in place
    // when SetUp first reaches the ship context.
    static void SetUpTestSuite() {
        // The component-type title names the key whose value is the title:
        // here the first line holding "COMPONENT_TYPE" is that key's own.
        std::string dir = configDir();
        std::system(("mkdir -p " + dir).c_str());
        std::ofstream(dir + "/rarevire_manufacturing_config.dat") << "# ship settings\n"
                                                                  << "COMPONENT_TYPE COMPONENT_TYPE\n";
        // The last argument replaces a value that the variable may already have in the user's
        // environment.
        setenv("RAREVIRE_CONFIG_DIR", dir.c_str(), 1);
    }
    static void TearDownTestSuite() { std::system(("rm -rf " + configDir()).c_str()); }
    void SetUp() override {
        KEELFORM_init_zanqkun();
        Ship::Context::ResetCachedSettings();
        context = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot())->GetShipContext();
        // The context is reached through the module root and not created here, so the container
        // and the system name are put back to known values for each test.
        context->SetContainerPart(nullptr);
        context->SetSystemName(UString("System001"));
        root = PART_create_part(path("assembly.prt").c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }
    std::string path(const char* name) const { return ::testing::TempDir() + name; }
    // The part is created under the name with ".prt" and added to the assembly under the bare
    // name, so both must come from the same string. The assembly part must already exist.
    PART_part* component(const char* name) {
        PART_part* p = PART_create_part(path((std::string(name) + ".prt").c_str()).c_str(), PART_UNITS_METRIC);
        ASSY_add_component(root, name);
        return p;
    }
    void mark(PART_part* p, const char* title, const char* value) {
        Attr::SetUserAttribute(OM_ask_object_tag(p), "Orvo Ship", title, Attr::Value(UString(value)));
    }
    Ship::Context* context = nullptr;
    PART_part* root = nullptr;
};

TEST_F(ContextTest, WorkPartsCarryingTheAttributeBecomeTheContainer) {
    PART_part* hull = component("hull");
    PART_part* deck = component("deck");
    // The attribute is set before the part becomes the work part, since it is the change of work
    // part that makes the context look at it. The attribute's value then becomes the system name.
    mark(hull, "SHIP_CONTAINER", "Tanker");
    CONTEXT_set_work_part(hull);
    EXPECT_EQ(context->GetContainerPart(), hull);
    EXPECT_EQ(context->GetSystemName().str(), "Tanker");
    context->SetSystemName(UString("Renamed"));
    CONTEXT_set_work_part(hull);  // already the container: nothing changes
    EXPECT_EQ(context->GetSystemName().str(), "Renamed");
    CONTEXT_set_work_part(deck);  // no attribute: nothing changes
    EXPECT_EQ(context->GetContainerPart(), hull);
    // Closing the container empties the stored pointer, so nothing is left pointing at a closed
    // part. The system name is kept separately and survives.
    PART_close(hull);
    EXPECT_EQ(context->GetContainerPart(), nullptr);
    EXPECT_EQ(context->GetSystemName().str(), "Renamed");
}

TEST_F(ContextTest, CandidatesAreWritableOrdinaryPartsAndValidOnesLieInTheAssembly) {
    PART_part* plain = component("plain");
    PART_part* readOnly = component("readonly");
    PART_part* piece = component("piece");
    PART_part* shipPart = component("steel");
    PART_part* typed = component("typed");
    PART_part* outside = PART_create_part(path("outside.prt").c_str(), PART_UNITS_METRIC);
    // Each part from here on gets a single property that rules it out, so a failing row of the
    // table points to one rule.
    PART_set_read_only(readOnly, true);
    PART_set_enforce_piece_part(piece, true);
    mark(shipPart, "VUZ_TYPE", "PLATE");
    mark(typed, "COMPONENT_TYPE", "x");  // the configured component-type title
    struct Case {
        PART_part* part;
        bool candidate;
        // The outside part is the one row where the two answers differ: it could be a container by
        // its own properties, but it isn't a component of the assembly.
        bool valid;
    } cases[] = {{plain, true, true},     {readOnly, false, false}, {piece, false, false},
                 {shipPart, false, false}, {typed, false, false},    {outside, true, false}};
    for (const Case& c : cases) {
        UString name = PART_ask_name(c.part);
        EXPECT_EQ(context->IsContainerCandidate(OM_ask_object_tag(c.part)), c.candidate) << name.str();
        EXPECT_EQ(context->IsValidContainerPart(c.part), c.valid) << name.str();
    }
    EXPECT_TRUE(context->IsShipPart(typed));
    ASSY_add_component(root, "plain");  // a part used twice is listed once
    std::vector<tag_t> found;
    context->FindCandidateContainerParts(found);
    // The assembly part itself comes first, followed by the plain component once, although it was
    // added twice. The other four components are ruled out, and the outside part isn't reached
    // because it isn't in the assembly.
    EXPECT_EQ(found, (std::vector<tag_t>{OM_ask_object_tag(root), OM_ask_object_tag(plain)}));
}

TEST_F(ContextTest, MarkingWritesALockedAttributeOnValidPartsOnly) {
    PART_part* hull = component("hull");
    // The code starts at 0, so a call that raises nothing fails the comparison below.
    int code = 0;
    try {
        context->MarkAsContainerPart(nullptr);
    } catch (Error::Exception& e) {
        code = e.askCode();
    }
    EXPECT_EQ(code, 3686421);
    // The name is set before the marking because the attribute is written with the system name of
    // that moment.
    context->SetSystemName(UString("Bulker"));
    context->MarkAsContainerPart(hull);
    Attr::UserAttribute a;
    ASSERT_TRUE(Attr::GetUserAttribute(OM_ask_object_tag(hull), "SHIP_CONTAINER", Attr::TYPE_STRING, &a));
    EXPECT_EQ(a.value.GetString().str(), "Bulker");
    EXPECT_EQ(a.category.str(), "Orvo Ship");
    EXPECT_TRUE(a.locked);
    EXPECT_TRUE(context->IsContainerPart(hull));
    // The same question asked by tag instead of by pointer; the null tag is answered with false
    // and raises nothing.
    EXPECT_TRUE(context->IsContainerPart(OM_ask_object_tag(hull)));
    EXPECT_FALSE(context->IsContainerPart(NULL_TAG));
    EXPECT_EQ(context->GetContainerSystem(hull).str(), "Bulker");
    EXPECT_EQ(context->GetContainerPart(), nullptr);  // the caller stores the part
}

TEST_F(ContextTest, AContainerThatTurnedReadOnlyIsNoLongerValidButStaysStored) {
    PART_part* hull = component("hull");
    context->SetContainerPart(hull);
    PART_part* found = nullptr;
    EXPECT_TRUE(context->HasValidContainer(&found));
    EXPECT_EQ(found, hull);
    // On success the title is a string that the caller must release with SM_free. On failure the
    // pointer is set to null, which matters here because it still holds the address freed after
    // the first call.
    char* title = nullptr;
    EXPECT_TRUE(context->GetContainerNameForTitle(&title));
    EXPECT_STREQ(title, "  Container Part:hull.prt");
    SM_free(title);
    PART_set_read_only(hull, true);
    // The output still holds the hull from the first call, so the null below shows that a failed
    // check clears it.
    EXPECT_FALSE(context->HasValidContainer(&found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(context->GetContainerPart(), hull);
    EXPECT_FALSE(context->GetContainerNameForTitle(&title));
    EXPECT_EQ(title, nullptr);
}

}  // namespace
