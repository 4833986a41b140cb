// Parts, files and product-data management through the rule engine, with
// the store off and on.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plate_fixtures.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "zr_functions_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a store folder of its own, but the store stays off until the test calls StoreOn,
// so one fixture serves both cases.
class ZrParts : public ZrFx::Functions {
protected:
    void SetUp() override {
        Functions::SetUp();
        // The process id keeps test programs running side by side apart, and the serial keeps the
        // tests within one program apart. The first test of process 4711 gets a folder ending in
        // _4711_1.
        static int serial = 0;
        m_store = ::testing::TempDir() + "zr_parts_store_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        // Process ids come round again, so a folder of the same name may remain from an earlier
        // run. The tests expect numbering to begin at 000001 and need an empty store for that.
        fs::remove_all(m_store);
        fs::create_directories(m_store + "/folders/Hull");
        // The types are spelled and ordered as the tests expect them: Plate is matched whatever
        // the case, and Assembly is the type given for an empty or unknown name.
        std::ofstream(m_store + "/item_types") << "Assembly\nPlate\n";
    }
    void TearDown() override {
        // The variable belongs to the whole process. Left set, it would leave the store switched
        // on for the next test, which may count on it being off.
        unsetenv("KEELFORM_PDM_DIR");
        Functions::TearDown();
    }
    void StoreOn() { setenv("KEELFORM_PDM_DIR", m_store.c_str(), 1); }
    std::string m_store;
};

TEST_F(ZrParts, WithoutTheStoreNumbersAreRefusedAndPartsAnswerByFile) {
    double o[3] = {0, 0, 0};
    tag_t point = POINT_create(o);
    const std::string file = PART_ask_filename_of_part(m_part);
    struct Case {
        const char* function;
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {"SHIPZR_get_jv_part_number", {Str("plate")}, "(none)"},
        {"SHIPZR_get_jv_part_rev", {Str("P1")}, "(none)"},
        {"SHIPZR_set_jv_default_folder", {Str("/vault/Hull")}, "false"},
        {"SHIPZR_get_jv_open_version", {Str("@DB/P1/A")}, "\"@DB/P1/A\""},
        {"SHIPZR_get_object_part_name", {Ptr(point)}, "\"" + file + "\""},
        {"SHIPZR_get_object_part_name", {"1"}, "\"\""},
        {"SHIPZR_get_work_part_path", {}, "\"" + fs::path(file).parent_path().string() + "\""},
        {"SHIPZR_is_part_loaded", {Str(file)}, "true"},
        {"SHIPZR_is_part_loaded", {Str(file + ".other")}, "false"},
        {"SHIPZR_is_part_open", {Str(file)}, "true"},
        {"SHIPZR_is_part_open", {Str("nothing_loaded")}, "false"},
        {"SHIPZR_is_part_open", {"3"}, "false"},
    };
    // Str makes a rule-language string, so the bare 1 and 3 in the table are numbers, passed to
    // show the answer to an argument of the wrong kind.
    for (const Case& c : cases) EXPECT_EQ(Call(c.function, c.args), c.expected) << c.function;
}

TEST_F(ZrParts, APartlyLoadedPartIsOpenButNotLoaded) {
    const std::string folder = fs::path(PART_ask_filename_of_part(m_part)).parent_path().string();
    const std::string child = folder + "/zr_partly_child.prt", assembly = folder + "/zr_partly_assembly.prt";
    fs::remove(child);
    fs::remove(assembly);
    // The child is saved before the assembly names it as a component, so its file is on disk when
    // the assembly is opened again.
    PART_save(PART_create_part(child.c_str(), PART_UNITS_METRIC));
    Vemo::PART_part* top = PART_create_part(assembly.c_str(), PART_UNITS_METRIC);
    ASSY_add_component(top, "zr_partly_child");
    PART_save(top);
    // Both parts are still in memory from being created. Closing everything makes the next open
    // read the files, and m_part has to be set anew because the fixture's own part is closed too.
    PART_close_all();
    m_part = PART_open_assembly(assembly.c_str(), PART_COMPONENTS_PARTLY_LOADED, nullptr);
    // Guards the test itself: were the child fully loaded, the two answers below would say nothing
    // about partly loaded parts.
    ASSERT_FALSE(PART_is_fully_loaded(PART_ask_part_of_filename(child.c_str())));
    EXPECT_EQ(Call("SHIPZR_is_part_loaded", {Str(child)}), "false");
    EXPECT_EQ(Call("SHIPZR_is_part_open", {Str(child)}), "true");
    EXPECT_EQ(Call("SHIPZR_is_part_loaded", {Str(assembly)}), "true");
}

TEST_F(ZrParts, AnObjectGivesItselfAndTheLeafNameOfItsPart) {
    double o[3] = {0, 0, 0};
    tag_t point = POINT_create(o);
    const std::string leaf = fs::path(PART_ask_filename_of_part(m_part)).filename().string();
    EXPECT_EQ(Call("SHIPZR_get_proto_and_part_name", {Ptr(point), "true"}), "{" + Ptr(point) + ", \"" + leaf + "\"}");
    EXPECT_EQ(Call("SHIPZR_get_proto_and_part_name", {Str("no object"), "false"}), "{}");
    // The tag's text stays the same after the delete, so the next call passes a pointer to an
    // object that is gone and gets an empty list.
    Vemo::OM::OM_delete_object(TAG_ask_pointer_of_tag(point));
    EXPECT_EQ(Call("SHIPZR_get_proto_and_part_name", {Ptr(point), "false"}), "{}");
}

TEST_F(ZrParts, TheStoreGivesNumbersOfItsOwnTypesAndRevisionsInTurn) {
    StoreOn();
    struct Case {
        const char* function;
        std::string arg;
        std::string expected;
    } cases[] = {
        {"SHIPZR_get_jv_part_number", Str("pLaTe"), "\"Plate000001\""},  // the store's own spelling
        {"SHIPZR_get_jv_part_number", Str(""), "\"Assembly000001\""},    // the default type
        {"SHIPZR_get_jv_part_number", Str("Hull"), "\"Assembly000002\""},
        {"SHIPZR_get_jv_part_rev", Str("P1"), "\"A\""},
        {"SHIPZR_get_jv_part_rev", Str("P1"), "\"B\""},
        {"SHIPZR_get_jv_part_rev", Str(std::string(34, 'N')), "(none)"},  // longer than its field
        {"SHIPZR_get_jv_open_version", Str("plate.prt"), "\"plate.prt\""},
        {"SHIPZR_get_jv_open_version", Str("@DB/NEW/A"), "\"@DB/NEW/A\""},
        {"SHIPZR_get_jv_open_version", Str("@DB/NEW/A"), "\"@DB/NEW/B\""},
        {"SHIPZR_set_jv_default_folder", Str("/vault/Hull/"), "true"},
        {"SHIPZR_set_jv_default_folder", Str("/vault/Deck"), "false"},
    };
    // The rows share one store and must run in this order. "Hull" is no item type, so it falls
    // back to Assembly and takes 000002 after the empty name took 000001; asking again for P1
    // moves from A to B.
    for (const Case& c : cases) EXPECT_EQ(Call(c.function, {c.arg}), c.expected) << c.function << " " << c.arg;
    EXPECT_EQ(Call("SHIPZR_set_jv_part_desc", {Str("Plate000001"), Str("Bottom plate")}), "true");
    EXPECT_EQ(Call("SHIPZR_set_jv_part_desc", {Str(std::string(34, 'N')), Str("too long")}), "false");
}

TEST_F(ZrParts, ANumberIsReservedOncePerChangeOfTheInstanceNotPerRead) {
    StoreOn();
    ASSERT_EQ(Call("SHIPZR_get_jv_part_number", {Str("Plate")}), "\"Plate000001\"");
    // Call leaves its instance in the part, and this chain reads the result of that same instance
    // again.
    const std::string rule = "root:" + LastInstance() + ":r:";
    EXPECT_EQ(Eval(rule), "\"Plate000001\"");
    EXPECT_EQ(Eval(rule), "\"Plate000001\"");
    // A new instance takes the next number. Had either read above reserved one, this would be
    // Plate000003 or higher.
    EXPECT_EQ(Call("SHIPZR_get_jv_part_number", {Str("Plate")}), "\"Plate000002\"");
}

}  // namespace
