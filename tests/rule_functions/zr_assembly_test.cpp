// The master body of a reference set among the bodies a rule holds.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "zr_functions_fixture.h"

namespace {

using ZrAssembly = ZrFx::Functions;

// The answer is the 1-based position of the master in the list handed over, as rule text. The
// stages share one part and build on each other: no set, then a set holding the second body, then
// the same set emptied, so their order matters.
TEST_F(ZrAssembly, TheMasterIsTheMemberOrBecomesTheOnlyMember) {
    tag_t first = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10); });
    tag_t second = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10, 20); });
    const std::string both = "{" + Ptr(first) + ", " + Ptr(second) + "}";
    // No set of that name anywhere: the first object; nothing made.
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), both}), "1");
    // The lookup must not create the set as a side effect; the next stages rely on the name still
    // being free.
    EXPECT_EQ(OCC_find_ref_set_by_name(m_part, "MASTER"), NULL_TAG);
    // No objects: 1, and nothing is read or changed.
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), "{}"}), "1");
    // The set is created at the part's origin with an unrotated 3x3 matrix.
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t set = PART_create_ref_set(m_part, "MASTER", origin, identity);
    // Only the second body goes in, so the answer "2" can come from membership alone and not from
    // the fallback to the first object.
    REFSET_add_members(set, 1, &second);
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), both}), "2");
    // A set without any of them: the first object of its part becomes its only member.
    REFSET_remove_members(set, 1, &second);
    // The list is turned round here: `second` now stands first, so "1" means the position in this
    // list and not the order in which the bodies were made.
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), "{" + Ptr(second) + ", " + Ptr(first) + "}"}),
              "1");
    // The call changes the set this time: the body it answered with has been added, and `first`
    // stays out.
    EXPECT_EQ(REFSET_ask_members(set), std::vector<tag_t>{second});
    // A bare 3 is a number and not a string, so it names no set. The answer falls back to 1
    // instead of an error.
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {"3", both}), "1");
}


// An assembly part beside the work part, the work part left as it was.
class ZrAssemblies : public ZrFx::Functions {
protected:
    // The base fixture must run first, since the folder of the assembly is taken from its m_part.
    // The body is made before the assembly part exists.
    void SetUp() override {
        Functions::SetUp();
        m_body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10); });
        // The process id keeps test processes running side by side apart, and the serial keeps the
        // tests within one process apart. Both matter because the functions under test find the
        // assembly by this name.
        static int serial = 0;
        m_assemblyName = "zr_assembly_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        const std::string folder = std::filesystem::path(PART_ask_filename_of_part(m_part)).parent_path().string();
        m_assembly = PART_create_part(folder + "/" + m_assemblyName + ".prt", PART_UNITS_METRIC);
        // Creating a part may move the work part, so it is put back explicitly. The tests compare
        // against m_part after their calls to show that the functions restore it too.
        CONTEXT_set_work_part(m_part);
    }
    // The placements of the components of the assembly, in order.
    std::vector<std::vector<double>> Placements() const {
        std::vector<std::vector<double>> out;
        for (tag_t c : ASSY_ask_components(m_assembly)) {
            // Sixteen values make a 4x4 matrix stored row by row, with the translation at indices
            // 3, 7 and 11.
            std::vector<double> m(16);
            ASSY_ask_component_placement(c, m.data());
            out.push_back(m);
        }
        return out;
    }
    // The source object the link tests pass to the rule functions, and the member they expect in
    // the published set.
    tag_t m_body = NULL_TAG;
    std::string m_assemblyName;
    Vemo::PART_part* m_assembly = nullptr;
};

// One assembly goes through growing, repeating, shrinking, refusing and emptying. Each call states
// the complete list of wanted placements, and the number of components is brought into line with
// it.
TEST_F(ZrAssemblies, LinkedComponentsFollowThePlacementsRelativeToTheFirst) {
    // A placement is a list of an origin, an X direction and a Y direction. The first lies off the
    // origin on purpose, so that absolute and relative results differ.
    const std::string p1 = "{" + Pt(100, 0, 0) + ", " + Vec(1, 0, 0) + ", " + Vec(0, 1, 0) + "}";
    const std::string p2 = "{" + Pt(1100, 0, 0) + ", " + Vec(1, 0, 0) + ", " + Vec(0, 1, 0) + "}";
    // X points along +Y and Y along -X, a quarter turn about Z.
    const std::string p3 = "{" + Pt(100, 2000, 0) + ", " + Vec(0, 1, 0) + ", " + Vec(-1, 0, 0) + "}";
    // The names and the body stay fixed, so repeated calls address the same set and the same
    // linked part, and only the placements vary.
    auto link = [&](const std::string& placements) {
        return Call("SHIPZR_create_linked_components",
                    {Str("PUBLISHED"), Str("PUBLISHED"), Ptr(m_body), Str(m_assemblyName), placements});
    };
    ASSERT_EQ(link("{" + p1 + ", " + p2 + ", " + p3 + "}"), "true");
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    // The set publishes the body; the linked part carries a copy of it.
    tag_t set = OCC_find_ref_set_by_name(m_part, "PUBLISHED");
    ASSERT_NE(set, NULL_TAG);
    EXPECT_EQ(REFSET_ask_members(set), std::vector<tag_t>{m_body});
    Vemo::PART_part* linked = PART_ask_part_of_name("PUBLISHED");
    ASSERT_NE(linked, nullptr);
    std::vector<std::vector<double>> placed = Placements();
    ASSERT_EQ(placed.size(), 3u);
    // The first placement is the reference, so its component sits at the identity although its
    // origin is at x = 100.
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Relative to the first origin, 1100 - 100 gives 1000 at index 3, the X translation.
    const std::vector<double> second = {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The axes are the columns: X is (0, 1, 0) and Y is (-1, 0, 0). The origin difference (100 -
    // 100, 2000 - 0, 0) puts 2000 at index 7.
    const std::vector<double> third = {0, -1, 0, 0, 1, 0, 0, 2000, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(placed[0][i], identity[i], 1e-9) << i;
        EXPECT_NEAR(placed[1][i], second[i], 1e-9) << i;
        EXPECT_NEAR(placed[2][i], third[i], 1e-9) << i;
    }
    // The same placements again: nothing new.
    EXPECT_EQ(link("{" + p1 + ", " + p2 + ", " + p3 + "}"), "true");
    EXPECT_EQ(Placements().size(), 3u);
    // Two placements: the third component goes.
    EXPECT_EQ(link("{" + p1 + ", " + p2 + "}"), "true");
    placed = Placements();
    ASSERT_EQ(placed.size(), 2u);
    // The component left beside the reference is the one 1000 along X, so the one removed was the
    // turned one and not just any of the three.
    EXPECT_NEAR(placed[1][3], 1000, 1e-9);
    // A placement of another shape changes nothing; no placements remove all.
    EXPECT_EQ(link("{" + Pt(0, 0, 0) + "}"), "false");
    // A lone point lacks the two directions. The call is refused before it touches the two
    // components already there.
    EXPECT_EQ(Placements().size(), 2u);
    EXPECT_EQ(link("{}"), "true");
    EXPECT_EQ(Placements().size(), 0u);
}

TEST_F(ZrAssemblies, NewPartsAreAddedOnceAndRemovedAgain) {
    // The process id keeps the name distinct between test processes, which matters as a part
    // already loaded under this name would not be added.
    const std::string part = "zr_new_component_" + std::to_string(getpid());
    EXPECT_EQ(Call("SHIPZR_add_part_to_assy", {Str(m_assemblyName), Str(part), Str("Plate"), Str("")}), "true");
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    std::vector<tag_t> components = ASSY_ask_components(m_assembly);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(ASSY_ask_component_instance_name(components[0]).str(), part);
    // Loaded already: nothing more is added.
    EXPECT_EQ(Call("SHIPZR_add_part_to_assy", {Str(m_assemblyName), Str(part), Str("Plate"), Str("")}), "true");
    EXPECT_EQ(ASSY_ask_components(m_assembly).size(), 1u);
    // `left` is the number of components expected after the call. The cases run in order on one
    // assembly, so the removal that succeeds has to come last.
    struct Case {
        std::vector<std::string> args;
        const char* result;
        std::size_t left;
    } cases[] = {
        {{Str("no_such_assembly"), Str(part)}, "false", 1},
        {{"3", Str(part)}, "false", 1},
        {{Str(m_assemblyName), Str(part)}, "true", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("SHIPZR_remove_part_from_assy", c.args), c.result) << c.args[0];
        EXPECT_EQ(ASSY_ask_components(m_assembly).size(), c.left) << c.args[0];
    }
    EXPECT_TRUE(ASSY_ask_component_names(m_assembly).empty());
}


TEST_F(ZrAssemblies, ALinkedPartIsPlacedOnceAndItsComponentsDeleted) {
    // Built from the unique assembly name because the linked part takes this name as well and is
    // looked up by it among the parts of the session.
    const std::string setName = m_assemblyName + "_pub";
    // Both parameters are finished rule text, so a caller can pass a quoted string or, to provoke
    // a refusal, a bare number.
    auto link = [&](const std::string& set, const std::string& assembly) {
        return Call("SHIPZR_create_linked_part", {Str("LINKED"), set, Ptr(m_body), assembly, Str("")});
    };
    ASSERT_EQ(link(Str(setName), Str(m_assemblyName)), "true");
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    tag_t set = OCC_find_ref_set_by_name(m_part, setName.c_str());
    ASSERT_NE(set, NULL_TAG);
    EXPECT_EQ(REFSET_ask_members(set), std::vector<tag_t>{m_body});
    // Without product-data management the linked part takes the set's name.
    Vemo::PART_part* linked = PART_ask_part_of_name(setName.c_str());
    ASSERT_NE(linked, nullptr);
    std::vector<std::vector<double>> placed = Placements();
    ASSERT_EQ(placed.size(), 1u);
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Compared without a tolerance: a single linked part is placed at exactly the identity.
    EXPECT_EQ(placed[0], identity);
    // The set exists now: the same linked part, already placed once.
    EXPECT_EQ(link(Str(setName), Str(m_assemblyName)), "true");
    EXPECT_EQ(Placements().size(), 1u);
    // The same pointer shows that the repeated call reused the loaded part and did not make
    // another of that name.
    EXPECT_EQ(PART_ask_part_of_name(setName.c_str()), linked);
    // The last two cases are the same call twice. The first removes the component, the second
    // finds none left and still answers true, whereas an unknown part name answers false.
    struct Case {
        std::vector<std::string> args;
        const char* result;
        std::size_t left;
    } cases[] = {
        {{Str("no_such_assembly"), Str(setName)}, "false", 1},
        {{Str(m_assemblyName), Str("no_such_part")}, "false", 1},
        {{Str(m_assemblyName), "3"}, "false", 1},
        {{Str(m_assemblyName), Str(setName)}, "true", 0},
        {{Str(m_assemblyName), Str(setName)}, "true", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("SHIPZR_delete_linked_components", c.args), c.result) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(Placements().size(), c.left) << c.args[0] << " " << c.args[1];
    }
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    // Placed again after the delete; a set name that is no string or an
    // unknown assembly changes nothing.
    EXPECT_EQ(link(Str(setName), Str(m_assemblyName)), "true");
    // Deleting the components does not block a later link: the count goes from 0 back to 1.
    EXPECT_EQ(Placements().size(), 1u);
    EXPECT_EQ(link("3", Str(m_assemblyName)), "false");
    EXPECT_EQ(link(Str(setName), Str("no_such_assembly")), "false");
    EXPECT_EQ(Placements().size(), 1u);
}

// The same functions with product-data management on: new parts are new
// revisions of the named items.
class ZrManagedAssemblies : public ZrAssemblies {
protected:
    // The base set-up comes first because it makes the name the store is called after, and because
    // the assembly itself must be created as a plain file before the management is switched on.
    void SetUp() override {
        ZrAssemblies::SetUp();
        m_store = ::testing::TempDir() + m_assemblyName + "_store";
        // Leftovers of an earlier run with the same process id would already hold items, and the
        // tests count on new ones starting at revision A.
        std::filesystem::remove_all(m_store);
        std::filesystem::create_directories(m_store);
        // The variable belongs to the whole process, so TearDown has to take it away or later
        // tests would run managed as well.
        setenv("KEELFORM_PDM_DIR", m_store.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KEELFORM_PDM_DIR");
        ZrAssemblies::TearDown();
    }
    std::string m_store;
};

TEST_F(ZrManagedAssemblies, NewPartsAreNewRevisionsOfTheirItems) {
    const std::string item = "ZRP" + std::to_string(getpid());
    EXPECT_EQ(Call("SHIPZR_add_part_to_assy", {Str(m_assemblyName), Str(item), Str("Deck plate"), Str("aft")}),
              "true");
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    std::string number, revision, description;
    // These values show what the call handed over for the new part: its third argument arrives as
    // the number and its fourth as the description.
    ZANMGR_ask_new_part_statics(&number, &revision, &description);
    EXPECT_EQ(number, "Deck plate");
    EXPECT_EQ(description, "aft");
    // A managed file name joins the item and its revision; the first revision of a new item is A.
    const std::string managed = "@DB/" + item + "/A";
    Vemo::PART_part* made = PART_ask_part_of_filename(managed.c_str());
    ASSERT_NE(made, nullptr);
    std::vector<tag_t> components = ASSY_ask_components(m_assembly);
    ASSERT_EQ(components.size(), 1u);
    // The instance is named after the bare item, without the prefix and the revision.
    EXPECT_EQ(ASSY_ask_component_instance_name(components[0]).str(), item);
    // The command-line name of the assembly is decoded before the part is looked up.
    EXPECT_EQ(Call("SHIPZR_remove_part_from_assy", {Str(m_assemblyName), Str(managed)}), "true");
    EXPECT_TRUE(ASSY_ask_components(m_assembly).empty());
}

TEST_F(ZrManagedAssemblies, ALinkedPartIsANewRevisionNamedFromTheSource) {
    // This must be set before the link is made: the call passes no such text itself, and "Girder"
    // is expected below as the number of the new part.
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(m_body, "SA_NAME", Vemo::UString("Girder"));
    const std::string item = "ZRL" + std::to_string(getpid());
    const std::string setName = m_assemblyName + "_pub";
    auto link = [&] {
        return Call("SHIPZR_create_linked_part",
                    {Str(item), Str(setName), Ptr(m_body), Str(m_assemblyName), Str("linked girder")});
    };
    ASSERT_EQ(link(), "true");
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    std::string number, revision, description;
    ZANMGR_ask_new_part_statics(&number, &revision, &description);
    EXPECT_EQ(number, "Girder");
    EXPECT_EQ(description, "linked girder");
    // The part is found under the item given as first argument, not under the set's name as it is
    // without management.
    Vemo::PART_part* linked = PART_ask_part_of_filename(("@DB/" + item + "/A").c_str());
    ASSERT_NE(linked, nullptr);
    ASSERT_EQ(Placements().size(), 1u);
    // Found again by its item: placed once still.
    EXPECT_EQ(link(), "true");
    EXPECT_EQ(Placements().size(), 1u);
    // A bare item names its loaded revision.
    EXPECT_EQ(Call("SHIPZR_delete_linked_components", {Str(m_assemblyName), Str(item)}), "true");
    EXPECT_TRUE(Placements().empty());
}

}  // namespace
