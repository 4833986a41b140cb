// Standard-part instances: a library model placed in the assembly, marked,
// showing its reference set, found again and removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_fixture.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

class StdPartInstances : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // The folder carries the running test's name, so tests do not meet each other's files.
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        lib = folder + "/lib";
        // Both models are saved and closed before the ship exists, so a placement has to load them
        // from their files.
        Model("valve", true);
        Model("plain", false);
        ship = PART_create_part(folder + "/ship.prt", PART_UNITS_METRIC);
        // One known folder is put in the search list, so a test can see whether a placement left
        // an entry of its own behind.
        ASSY_set_search_directories({"/yard/library"}, {false});
    }
    void TearDown() override {
        // The parts are closed before their folder is deleted. The search list does not belong to
        // a part and has to be emptied separately.
        PART_close_all();
        ASSY_set_search_directories({}, {});
        std::filesystem::remove_all(folder);
    }
    // A saved library model with one box, and the reference set "STDPART"
    // when asked.
    void Model(const char* name, bool stdPartSet) {
        PART_part* model = PART_create_part(lib + "/" + name + ".prt", PART_UNITS_METRIC);
        FEATURE_RECORD* box = ShipFx::MakeBox(model, 10, 20, 30);
        // The update builds the box; its body is asked for only after that.
        UPDATE_do_update();
        if (stdPartSet) {
            double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            tag_t set = PART_create_ref_set(model, "STDPART", origin, matrix);
            (void)set;
        }
        // A failed assertion here leaves only this helper, before the save, and the test body
        // still goes on.
        ASSERT_NE(FREC_ask_body(box), NULL_TAG);
        PART_save(model);
        PART_close(model);
    }
    // The tag is asked anew on each call because a test may reopen the assembly and give ship
    // another part.
    tag_t Ship() const { return OM_ask_object_tag(ship); }
    // The mark counts only when all of it is right: the attribute exists as a string, holds the
    // expected value, is locked and sits in the expected category.
    static bool Marked(tag_t object) {
        Attr::UserAttribute a;
        return Attr::GetUserAttribute(object, "VUZ_TYPE", Attr::TYPE_STRING, &a) &&
               a.value.GetString().str() == "StandardPart" && a.locked && a.category.str() == "Standard Part";
    }
    std::string folder, lib;
    PART_part* ship = nullptr;
};

TEST_F(StdPartInstances, APlacedModelIsMarkedAndShowsItsStandardPartSet) {
    tag_t valve = SHIP_STDPART_UTILS_create_std_part(Ship(), (lib + "/valve.prt").c_str());
    tag_t plain = SHIP_STDPART_UTILS_create_std_part(Ship(), (lib + "/plain.prt").c_str());
    ASSERT_NE(valve, NULL_TAG);
    ASSERT_NE(plain, NULL_TAG);
    // Loading and placing the models must not leave one of them as the work part.
    EXPECT_EQ(CONTEXT_ask_work_part(), ship);
    EXPECT_EQ(ASSY_ask_component_ref_set_name(valve).str(), "STDPART");
    EXPECT_EQ(ASSY_ask_component_ref_set_name(plain).str(), "Entire Part");

    // Two placements from one folder leave the search list as it was.
    std::vector<std::string> folders;
    std::vector<bool> deep;
    ASSY_ask_search_directories(&folders, &deep);
    EXPECT_EQ(folders, std::vector<std::string>{"/yard/library"});
    ASSY_assy_options_t options;
    ASSY_ask_assy_options(&options);
    EXPECT_EQ(options.fields[0], 0);

    // The mark is read on the part that the instance places and on that part's solid body, not on
    // the instance. The ship stays unmarked.
    PART_part* valvePart = OCC_ask_child_part_of_instance(valve);
    ASSERT_NE(valvePart, nullptr);
    EXPECT_TRUE(Marked(OM_ask_object_tag(valvePart)));
    std::vector<tag_t> bodies = OBJ_ask_objects_of_type(valvePart, OBJ_TYPE_SOLID_BODY);
    ASSERT_FALSE(bodies.empty());
    EXPECT_TRUE(Marked(bodies.front()));
    EXPECT_FALSE(Marked(OM_ask_object_tag(ship)));

    EXPECT_TRUE(SHIP_STDPART_UTILS_set_reference_set(plain, true));  // no such set: the whole part
    EXPECT_EQ(ASSY_ask_component_ref_set_name(plain).str(), "Entire Part");
    SHIP_STDPART_UTILS_set_reference_set(valve, false);
    EXPECT_EQ(ASSY_ask_component_ref_set_name(valve).str(), "Entire Part");
    SHIP_STDPART_UTILS_set_reference_set(valve, true);
    EXPECT_EQ(ASSY_ask_component_ref_set_name(valve).str(), "STDPART");
    // Without an instance there is nothing to switch, and the call answers false instead of
    // falling back.
    EXPECT_FALSE(SHIP_STDPART_UTILS_set_reference_set(NULL_TAG, true));

    std::vector<tag_t> found;
    SHIP_STDPART_UTILS_ask_all_standard_parts(Ship(), found);
    EXPECT_EQ(found.size(), 2u);
    std::vector<tag_t> occs;
    SHIP_STDPART_UTILS_get_all_occs_of_instance(valve, occs, true);
    // The valve is placed once, so it has one occurrence, and that occurrence leads back to the
    // part the instance places.
    ASSERT_EQ(occs.size(), 1u);
    EXPECT_EQ(OCC_ask_part_of_part_occ(occs[0]), valvePart);
}

// A missing file and a missing assembly both give the null tag. The checks after them make sure
// that a failed placement cleans up: no component, the old search list and the old work part.
TEST_F(StdPartInstances, AModelThatCannotBeLoadedPlacesNothing) {
    EXPECT_EQ(SHIP_STDPART_UTILS_create_std_part(Ship(), (lib + "/absent.prt").c_str()), NULL_TAG);
    EXPECT_EQ(SHIP_STDPART_UTILS_create_std_part(NULL_TAG, (lib + "/valve.prt").c_str()), NULL_TAG);
    EXPECT_TRUE(ASSY_ask_components(ship).empty());
    std::vector<std::string> folders;
    ASSY_ask_search_directories(&folders, nullptr);
    EXPECT_EQ(folders, std::vector<std::string>{"/yard/library"});
    EXPECT_EQ(CONTEXT_ask_work_part(), ship);
}

// The part's own bodies come with those of its components, also when it
// has none (they were left out then).
TEST_F(StdPartInstances, SolidBodiesOfAPartIncludeItsOwn) {
    FEATURE_RECORD* own = ShipFx::MakeBox(ship, 1, 1, 1);
    UPDATE_do_update();
    std::vector<tag_t> bodies;
    SHIP_STDPART_UTILS_ask_all_solid_bodies(Ship(), bodies);
    // Before anything is placed the list holds exactly the ship's own body.
    EXPECT_EQ(bodies, std::vector<tag_t>{FREC_ask_body(own)});
    tag_t valve = SHIP_STDPART_UTILS_create_std_part(Ship(), (lib + "/valve.prt").c_str());
    // The list is emptied so that the second answer is judged alone, whether or not the call adds
    // to what it is given.
    bodies.clear();
    SHIP_STDPART_UTILS_ask_all_solid_bodies(Ship(), bodies);
    ASSERT_EQ(bodies.size(), 2u);
    // The component's body comes first, as an occurrence under the valve's part occurrence, and
    // the ship's own body follows as itself.
    EXPECT_TRUE(OCC_is_occurrence(bodies[0]));
    EXPECT_EQ(OCC_ask_part_occ(bodies[0]), OCC_ask_part_occ_of_instance(valve));
    EXPECT_EQ(bodies[1], FREC_ask_body(own));
}

// Removing a standard part whose file exists suppresses its features; one
// never saved is closed.
TEST_F(StdPartInstances, RemovalSuppressesASavedPartAndClosesAnUnsavedOne) {
    tag_t valve = SHIP_STDPART_UTILS_create_std_part(Ship(), (lib + "/valve.prt").c_str());
    PART_part* valvePart = OCC_ask_child_part_of_instance(valve);
    // This part is never saved, so no file stands behind it; that is what sends its removal down
    // the other branch.
    PART_part* fresh = PART_create_part(folder + "/fresh.prt", PART_UNITS_METRIC);
    ShipFx::MakeBox(fresh, 2, 2, 2);
    tag_t freshInstance = NULL_TAG;
    // The placement is a 4 x 4 matrix written row by row, with the shift in the fourth column;
    // this one leaves the part where it was modelled.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, fresh, "", "", -1, identity, &freshInstance), 0);
    // The ship is made the work part again after the modelling in the other part.
    CONTEXT_set_work_part(ship);

    SHIP_STDPART_UTILS_remove_instance(valve, true);
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(valvePart)))
        EXPECT_TRUE(FREC_is_suppressed(r));
    // The valve's part stays loaded with its features suppressed, while the unsaved part can no
    // longer be found by name. Both instances leave the assembly.
    EXPECT_EQ(PART_ask_part_of_name("valve"), valvePart);

    SHIP_STDPART_UTILS_remove_instance(freshInstance, true);
    EXPECT_EQ(PART_ask_part_of_name("fresh"), nullptr);
    EXPECT_TRUE(ASSY_ask_components(ship).empty());
    EXPECT_FALSE(UPDATE_lock());
}

// A placed model renamed to a file of its own is saved there: the library
// file is never written, and the assembly finds the part by its new name.
TEST_F(StdPartInstances, ARenamedPlacementLeavesTheLibraryModelAlone) {
    const std::string library = lib + "/valve.prt";
    // Time and size are taken before the placement, so a write to the library file at any later
    // step shows up.
    const auto before = std::filesystem::last_write_time(library);
    const auto size = std::filesystem::file_size(library);
    tag_t valve = SHIP_STDPART_UTILS_create_std_part(Ship(), library.c_str());
    PART_part* placed = OCC_ask_child_part_of_instance(valve);
    // The placed part is itself what is loaded from this path, so renaming it to that same path is
    // refused.
    EXPECT_EQ(PART_rename_part(placed, library.c_str()), PART_ERR_ALREADY_LOADED);
    ASSERT_EQ(PART_rename_part(placed, (folder + "/S100_D3_PL121.prt").c_str()), 0);
    EXPECT_EQ(ASSY_ask_component_part_name(valve).str(), "S100_D3_PL121");
    OCC_set_name(valve, "S100_D3_PL121_VALVE_GATE_DN100");  // 30 characters
    EXPECT_EQ(ASSY_ask_component_instance_name(valve).str(), "S100_D3_PL121_VALVE_GATE_DN100");
    // One more digit makes the name 31 characters long. The call throws, and the name set before
    // must survive.
    EXPECT_THROW(OCC_set_name(valve, "S100_D3_PL121_VALVE_GATE_DN1000"), Error::Exception);
    EXPECT_EQ(ASSY_ask_component_instance_name(valve).str(), "S100_D3_PL121_VALVE_GATE_DN100");
    PART_save(placed);
    PART_save(ship);
    EXPECT_EQ(std::filesystem::last_write_time(library), before);
    EXPECT_EQ(std::filesystem::file_size(library), size);
    // Everything is closed so that the reopening reads the saved files. The old part pointers are
    // dead after this, and ship is assigned again below.
    PART_close_all();

    PART_load_status_s status;
    ship = PART_open_assembly((folder + "/ship.prt").c_str(), PART_COMPONENTS_FULLY_LOADED, &status);
    PART_free_load_status(&status);
    std::vector<tag_t> found;
    // The part is found again by what was saved with it: the search is given only the reopened
    // ship, and the one hit carries the new name.
    SHIP_STDPART_UTILS_ask_all_standard_parts(Ship(), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(PART_ask_name(OCC_ask_part_of_part_occ(found[0])).str(), "S100_D3_PL121");
}

// Renaming a placed model with components: the part takes the new file,
// each component part "<new name>_<suffix>" (its "SHIP_STD_COMP_SUFFIX", else
// its own name), numbered from 0 when that name is taken; the library's
// files stay as they were.
TEST_F(StdPartInstances, RenamingGivesComponentsNamesOfTheirOwn) {
    // Only "flange" gets the suffix attribute, so one component takes its suffix from there and
    // the other falls back to its own name.
    for (const char* name : {"flange", "web"}) {
        PART_part* p = PART_create_part(lib + "/" + name + ".prt", PART_UNITS_METRIC);
        ShipFx::MakeBox(p, 5, 5, 5);
        UPDATE_do_update();
        // The name is a plain character pointer; it is wrapped in a string so that the text is
        // compared and not the address.
        if (std::string(name) == "flange")
            Attr::SetUserAttribute(OM_ask_object_tag(p), "Standard Part", "SHIP_STD_COMP_SUFFIX",
                                   Attr::Value(UString("FL")));
        PART_save(p);
    }
    PART_part* bracket = PART_create_part(lib + "/bracket.prt", PART_UNITS_METRIC);
    // The components are created by part name while "flange" and "web" are still loaded.
    ASSY_create_component(bracket, "flange", nullptr);
    ASSY_create_component(bracket, "web", nullptr);
    PART_save(bracket);
    PART_close(bracket);
    // The components are closed as well, so that placing the bracket has to load them from the
    // library folder.
    PART_close(PART_ask_part_of_name("flange"));
    PART_close(PART_ask_part_of_name("web"));
    CONTEXT_set_work_part(ship);
    { std::ofstream(folder + "/S100_D3_PL121_web.prt") << "taken"; }
    const auto libraryTime = std::filesystem::last_write_time(lib + "/bracket.prt");

    tag_t placed = SHIP_STDPART_UTILS_create_std_part(Ship(), (lib + "/bracket.prt").c_str());
    ASSERT_NE(placed, NULL_TAG);
    ASSERT_NE(PART_ask_part_of_name("flange"), nullptr) << "components load through the model's folder";
    SHIP_STDPART_UTILS_rename_std_part(placed, (folder + "/S100_D3_PL121.prt").c_str());

    EXPECT_EQ(ASSY_ask_component_part_name(placed).str(), "S100_D3_PL121");
    EXPECT_EQ(ASSY_ask_component_instance_name(placed).str(), "S100_D3_PL121");
    ASSERT_NE(PART_ask_part_of_name("S100_D3_PL121_FL"), nullptr);
    // "web" has no suffix, so its first choice is "S100_D3_PL121_web". The text file written above
    // already holds that file name, so the number 0 is added.
    ASSERT_NE(PART_ask_part_of_name("S100_D3_PL121_web0"), nullptr);
    EXPECT_EQ(PART_ask_part_of_name("flange"), nullptr);
    std::vector<std::string> folders;
    ASSY_ask_search_directories(&folders, nullptr);
    EXPECT_EQ(folders, std::vector<std::string>{"/yard/library"});

    // Saving every loaded part would touch the library if one of them still pointed there; the
    // bracket's unchanged time and the new "FL" file show where the saves went.
    for (PART_part* p : PART_ask_loaded_parts()) PART_save(p);
    EXPECT_EQ(std::filesystem::last_write_time(lib + "/bracket.prt"), libraryTime);
    EXPECT_TRUE(std::filesystem::exists(folder + "/S100_D3_PL121_FL.prt"));
    char* name = SHIP_STDPART_UTILS_get_part_name(placed);
    EXPECT_STREQ(name, "S100_D3_PL121");
    // The name is handed over as allocated memory, and the caller frees it.
    SM_free(name);
}

}  // namespace
