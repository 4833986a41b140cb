// Where the registration and the configuration come from: files named by
// the customer defaults, or datasets of the product-data store whose local
// copies are removed once read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../core/ship_fixture.h"
#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_fixture.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/pdm.h"

namespace fs = std::filesystem;
using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// The fixture path is fixed at build time by the KEELFORM_FIXTURES macro; the tests only read from
// this folder.
const std::string kConfigFolder = std::string(KEELFORM_FIXTURES) + "/stdpart_config";

// The defaults and environment variables the tests set belong to the whole process, so TearDown
// resets every one of them, including those a given test did not touch.
class StdPartSources : public ::testing::Test {
protected:
    void SetUp() override {
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        workbook = StdPartFx::WriteRegistrationWorkbook(folder);
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        part = PART_create_part(folder + "/work.prt", PART_UNITS_METRIC);
    }
    void TearDown() override {
        PART_close_all();
        // The two source switches go back to "0", reading from files, while the names below are
        // emptied.
        for (const char* key : {"PMAN_Ship_StandardPartFramework_Configuration_retrieveFrom",
                                "PMAN_Ship_StandardPartFramework_Registration_retrieveFrom"})
            PMAN_set_builtin(key, "0");
        for (const char* key : {"PMAN_Ship_Number", "PMAN_Ship_StandardPartFramework_Configuration_WIN",
                                "PMAN_Ship_StandardPartFramework_Configuration_JV",
                                "PMAN_Ship_StandardPartFramework_Registration_WIN",
                                "PMAN_Ship_StandardPartFramework_Registration_JV"})
            PMAN_set_builtin(key, "");
        // This variable is what makes the store manage parts; left set, it would put later tests
        // in the same process into managed mode.
        unsetenv("KEELFORM_PDM_DIR");
        unsetenv("ZANII_TMP_DIR");
        unsetenv("STDPART_TEST_CONFIG");
        fs::remove_all(folder);
    }
    std::string folder, workbook;
    PART_part* part = nullptr;
};

TEST_F(StdPartSources, TheConfigurationFileWithEnvironmentReferences) {
    setenv("STDPART_TEST_CONFIG", kConfigFolder.c_str(), 1);
    // The default keeps the variable reference as text, and the reader expands it when it opens
    // the file. The variable must therefore be set before the reading, not before the default.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", "$STDPART_TEST_CONFIG/configuration.xml");
    std::unique_ptr<StandardPartXMLConfigParser> parser(SHIP_STDPART_UTILS_ReadStdPartConfiguration());
    EXPECT_EQ(parser->GetConfigCount(), 8);
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", (folder + "/absent.xml").c_str());
    // The delete frees the parser should the reading succeed against expectation.
    EXPECT_THROW(delete SHIP_STDPART_UTILS_ReadStdPartConfiguration(), Error::Exception);
}

// Both come from datasets while the store manages the parts; the exported
// copies do not outlive the reading, and a missing item names its reference.
TEST_F(StdPartSources, ManagedDatasetsAreReadAndTheirCopiesRemoved) {
    fs::create_directories(folder + "/store");
    // Exported copies go to a folder of their own, so that a leftover copy shows up as a folder
    // that is not empty.
    fs::create_directories(folder + "/tmp");
    setenv("KEELFORM_PDM_DIR", (folder + "/store").c_str(), 1);
    setenv("ZANII_TMP_DIR", (folder + "/tmp").c_str(), 1);
    // An assertion, not an expectation, because the remaining steps have no meaning unless the
    // store is active.
    ASSERT_TRUE(RTENV_ask_zanmanager_active());
    ASSERT_EQ(ZANMGR_create_item("stdcfg", "Document", "A"), 0);
    // The configuration is stored as a "Text" dataset and the registration as "MSExcel", each with
    // one named file. The item ids and revision "A" reappear in the "@DB/<item>/<revision>"
    // references below.
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("stdcfg", "A", "DOCRA_datasheet", "Text", "configuration",
                                            {{"Text", "configuration.xml", kConfigFolder + "/configuration.xml"}}),
              0);
    ASSERT_EQ(ZANMGR_create_item("stdreg", "Document", "A"), 0);
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("stdreg", "A", "DOCRA_datasheet", "MSExcel", "registration",
                                            {{"excel", "registration.xlsx", workbook}}),
              0);

    // With "1" the source is the dataset named by the _JV default; the _WIN default is not set in
    // this test.
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_retrieveFrom", "1");
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_JV", "@DB/stdcfg/A");
    std::unique_ptr<StandardPartXMLConfigParser> parser(SHIP_STDPART_UTILS_ReadStdPartConfiguration());
    EXPECT_EQ(parser->GetConfigCount(), 8);
    EXPECT_TRUE(fs::is_empty(folder + "/tmp")) << "the exported configuration is removed once read";

    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_retrieveFrom", "1");
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_JV", "@DB/stdreg/A");
    UString ship("100");
    std::unique_ptr<StandardPartSpreadsheetData> data(SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&ship));
    EXPECT_EQ(data->RowCount(), 11);
    EXPECT_TRUE(fs::is_empty(folder + "/tmp")) << "the exported registration is removed once read";
    // The workbook has no rows for ship 300, so the reading fails after the dataset has been
    // exported. The copy must be removed on that path as well.
    UString other("300");
    EXPECT_THROW(delete SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&other), Error::Exception);
    EXPECT_TRUE(fs::is_empty(folder + "/tmp")) << "also when the reading fails";

    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_JV", "@DB/none/A");
    try {
        delete SHIP_STDPART_UTILS_ReadStdPartConfiguration();
        // Reports the failure without throwing, so the catch below does not swallow it.
        ADD_FAILURE() << "a missing item was read";
    } catch (Error::Exception& e) {
        EXPECT_NE(e.askText().find("Cannot open JV file @DB/none/A."), std::string::npos) << e.askText();
    }
}

// With the store managing parts, a placed part becomes the item of its id
// at revision "A", its component the item "<id>_<suffix>"; saved, both are
// in the store and open again by their managed names.
TEST_F(StdPartSources, APlacedPartBecomesAnItemAtRevisionA) {
    fs::create_directories(folder + "/store");
    setenv("KEELFORM_PDM_DIR", (folder + "/store").c_str(), 1);
    PART_part* valve = PART_create_part(folder + "/valve.prt", PART_UNITS_METRIC);
    PART_part* seat = PART_create_part(folder + "/seat.prt", PART_UNITS_METRIC);
    // The suffix is read from this attribute of the component's part: id "VALVE001" and suffix
    // "ST" give the item "VALVE001_ST".
    Attr::SetUserAttribute(OM_ask_object_tag(seat), "Standard Part", "SHIP_STD_COMP_SUFFIX", Attr::Value(UString("ST")));
    ASSY_create_component(valve, "seat", nullptr);
    // The identity matrix places the part without rotation or offset.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t instance = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(part, valve, "", "", -1, identity, &instance), 0);

    // An empty id is refused and the instance stays usable, as the successful call on it right
    // after shows.
    EXPECT_FALSE(SHIP_STDPART_UTILS_rename_part_in_jv(instance, "", "Gate valve"));
    ASSERT_TRUE(SHIP_STDPART_UTILS_rename_part_in_jv(instance, "VALVE001", "Gate valve"));
    // The part objects stay the same; it is their names in the session that change to the managed
    // ones.
    EXPECT_STREQ(PART_ask_filename_of_part(valve), "@DB/VALVE001/A");
    EXPECT_STREQ(PART_ask_filename_of_part(seat), "@DB/VALVE001_ST/A");
    EXPECT_EQ(ASSY_ask_component_instance_name(instance).str(), "VALVE001");
    std::vector<std::string> revisions;
    ASSERT_EQ(ZANMGR_list_part_revisions("VALVE001", &revisions), 0);
    EXPECT_EQ(revisions, std::vector<std::string>{"A"});
    // Both parts are saved before everything is closed, so that what is opened next has to come
    // from the store.
    PART_save(seat);
    PART_save(valve);
    PART_close_all();

    PART_part* reopened = PART_open("@DB/VALVE001/A");
    Attr::UserAttribute desc;
    // The description passed to the renaming is kept in this attribute and survives saving and
    // reopening.
    ASSERT_TRUE(Attr::GetUserAttribute(OM_ask_object_tag(reopened), "DB_PART_DESC", Attr::TYPE_STRING, &desc));
    EXPECT_EQ(desc.value.GetString().str(), "Gate valve");
    // The component's name is given without the "@DB/" prefix. Using at(0) makes a lost component
    // fail with an exception instead of reading past the end.
    EXPECT_EQ(ASSY_ask_component_part_name(ASSY_ask_components(reopened).at(0)).str(), "VALVE001_ST/A");
    // Without the variable the store no longer manages parts, and renaming reports false even for
    // an id that is not empty.
    unsetenv("KEELFORM_PDM_DIR");
    EXPECT_FALSE(SHIP_STDPART_UTILS_rename_part_in_jv(instance, "VALVE002", ""));
}

// Removing a placed part while the store manages parts: a part that is an
// item of the store is kept with its features suppressed, one the store has
// no item of is closed.
TEST_F(StdPartSources, RemovingAManagedItemSuppressesItAndClosesAPartOfNoItem) {
    fs::create_directories(folder + "/store");
    setenv("KEELFORM_PDM_DIR", (folder + "/store").c_str(), 1);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PART_part* valve = PART_create_part(folder + "/valve.prt", PART_UNITS_METRIC);
    // The box gives the part a feature that can be suppressed.
    ShipFx::MakeBox(valve, 2, 2, 2);
    tag_t instance = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(part, valve, "", "", -1, identity, &instance), 0);
    ASSERT_TRUE(SHIP_STDPART_UTILS_rename_part_in_jv(instance, "VALVE001", "Gate valve"));
    ASSERT_EQ(ZANMGR_ask_part_tag("VALVE001", nullptr), 0);
    // This part is placed like the valve but not renamed, so the store has no item for it.
    PART_part* fresh = PART_create_part(folder + "/fresh.prt", PART_UNITS_METRIC);
    ShipFx::MakeBox(fresh, 2, 2, 2);
    tag_t freshInstance = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(part, fresh, "", "", -1, identity, &freshInstance), 0);
    CONTEXT_set_work_part(part);

    SHIP_STDPART_UTILS_remove_instance(instance, true);
    // The kept part is still open under its managed name and is the same object as before.
    EXPECT_EQ(PART_ask_part_of_name("VALVE001/A"), valve);
    // Guards the loop below, which would pass without testing anything if the part had no
    // features.
    ASSERT_FALSE(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(valve)).empty());
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(valve)))
        EXPECT_TRUE(FREC_is_suppressed(r));
    SHIP_STDPART_UTILS_remove_instance(freshInstance, true);
    EXPECT_EQ(PART_ask_part_of_name("fresh"), nullptr);
    // Both instances have left the assembly, although the valve's part itself is still open.
    EXPECT_TRUE(ASSY_ask_components(part).empty());
}

}  // namespace
