// Files across product-data management: spreadsheets stored as datasets,
// smart-rule files and datasets fetched into local files, and the path of
// the registration workbook, on a store the test fills.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ship/no/ind/core/ship_utils_pdm.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace fs = std::filesystem;

namespace {

// Runs the data-management helpers against a store in a temporary directory: spreadsheets and rule
// files go in as datasets of an item's revision and are fetched back as local files, whose content
// is compared. The fixture points environment variables at the store and at the directory for
// fetched files; unsetting the store's variable in mid-test gives the case without data
// management. Each test starts with the item "rules" in revisions A and B. Returned paths belong
// to the caller and are released with SM_free.
std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as empty, so comparing it with the expected content fails
    // instead of crashing.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ShipPdmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs that overlap from sharing a directory.
        dir = fs::temp_directory_path() / ("ship_pdm_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "store");
        fs::create_directories(dir / "tmp");
        setenv("KEELFORM_PDM_DIR", (dir / "store").c_str(), 1);
        setenv("ZANII_TMP_DIR", (dir / "tmp").c_str(), 1);
        file = (dir / "list.xlsx").string();
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before it is imported.
        std::ofstream(file) << "profile list";
        ASSERT_EQ(ZANMGR_create_item("rules", "Document", "A"), 0);
        // Revision B is made second and so is the last one, which is used when a call names no
        // revision.
        ASSERT_EQ(ZANMGR_create_revision("rules", "B"), 0);
    }
    void TearDown() override {
        unsetenv("KEELFORM_PDM_DIR");
        unsetenv("ZANII_TMP_DIR");
        fs::remove_all(dir);
    }
    // Counts the entries directly in the directory for fetched files, to notice leftovers.
    std::size_t tmpFiles() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir / "tmp"), fs::directory_iterator()));
    }
    fs::path dir;
    std::string file;
};

TEST_F(ShipPdmTest, SpreadsheetStoredUnderTheLastRevisionAndFetchedBack) {
    // No revision is given, so the dataset must land in B; the empty list for A further down
    // confirms it.
    ASSERT_EQ(CreateJVExcelDataSet(file.c_str(), "Profiles", "rules", nullptr, nullptr), 0);
    std::vector<Vemo::PDM::Dataset> datasets;
    ASSERT_EQ(ZANMGR_list_datasets("rules", "B", &datasets), 0);
    ASSERT_EQ(datasets.size(), 1u);
    EXPECT_EQ(datasets[0].type, "MSExcel");
    EXPECT_EQ(datasets[0].relation, "DOCRA_datasheet");
    ASSERT_EQ(ZANMGR_list_datasets("rules", "A", &datasets), 0);
    EXPECT_TRUE(datasets.empty());

    char* path = nullptr;
    ASSERT_EQ(SHIP_UTILS_export_managed_dataset("@DB/rules/B", "MSExcel", &path), 0);
    EXPECT_EQ(readFile(path), "profile list");
    EXPECT_EQ(fs::path(path).extension(), "") << "the reference is named after the dataset";
    SM_free(path);
    // Revision A exists but holds no dataset. The next call fails with another code, as its name
    // lacks the "@DB/" prefix.
    EXPECT_EQ(SHIP_UTILS_export_managed_dataset("@DB/rules/A", "MSExcel", &path), 943011);
    EXPECT_EQ(SHIP_UTILS_export_managed_dataset("rules/B", "MSExcel", &path), 943006);
    // The pointer freed above has been replaced by null, so a failed export does not hand back a
    // stale path.
    EXPECT_EQ(path, nullptr);

    // No item of this name exists, yet the code is the one for length and not for a missing item:
    // the length is checked before the lookup.
    const std::string longItem(43, 'i');
    EXPECT_EQ(CreateJVExcelDataSet(file.c_str(), "Profiles", longItem.c_str(), "A", nullptr), PDM_ERR_NAME_TOO_LONG)
        << "a long item id is refused, not cut to another item's id";
    EXPECT_EQ(CreateJVExcelDataSet(file.c_str(), "Profiles", "rules", std::string(33, 'r').c_str(), nullptr),
              PDM_ERR_NAME_TOO_LONG);
}

// A part is saved and opened by its managed name, in the file the store keeps
// for the revision; as the work part, its spreadsheets go under its own item
// revision when no item is named.
TEST_F(ShipPdmTest, APartByItsManagedNameTakesTheSpreadsheetsOfItsRevision) {
    ASSERT_EQ(ZANMGR_create_item("hull", "Document", "A"), 0);
    Vemo::PART_part* made = PART_create_part("@DB/hull/A", PART_UNITS_METRIC);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(PART_ask_name(made).str(), "hull/A");
    Vemo::Attr::SetUserAttribute(OM_ask_object_tag(made), "", "HULL_NO", Vemo::Attr::Value(Vemo::UString("7")));
    PART_save(made);
    const fs::path stored = dir / "store" / "items" / "hull" / "A" / "hull.prt";
    EXPECT_TRUE(fs::exists(stored)) << "saved into the store";
    // Closing first makes the open below read the stored file and not find the part in memory.
    PART_close_all();

    // The prefix is accepted in lower case, and the part's name comes out the same.
    Vemo::PART_part* opened = PART_open("@db/hull/A");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(PART_ask_name(opened).str(), "hull/A");
    Vemo::Attr::UserAttribute held;
    ASSERT_TRUE(Vemo::Attr::GetUserAttribute(OM_ask_object_tag(opened), "HULL_NO", Vemo::Attr::TYPE_STRING, &held));
    EXPECT_EQ(held.value.GetString().str(), "7");
    // The call below names neither item nor revision, so both are taken from the work part: "hull"
    // and "A".
    CONTEXT_set_work_part(opened);
    ASSERT_EQ(CreateJVExcelDataSet(file.c_str(), "Profiles", nullptr, nullptr, nullptr), 0);
    std::vector<Vemo::PDM::Dataset> datasets;
    ASSERT_EQ(ZANMGR_list_datasets("hull", "A", &datasets), 0);
    ASSERT_EQ(datasets.size(), 1u);
    EXPECT_EQ(datasets[0].name, "Profiles");
    EXPECT_EQ(datasets[0].type, "MSExcel");
    PART_close_all();

    // Names the store cannot resolve are refused with its code, not written.
    const std::pair<const char*, int> refused[] = {
        {"@DB/hull/Z", PDM_ERR_NO_REVISION}, {"@DB/keel/A", PDM_ERR_NO_ITEM}};
    for (const auto& [name, code] : refused) {
        try {
            // Opening reports failure by an exception, so reaching the next line is itself the
            // failure. "hull" has no revision Z, and "keel" was never created.
            PART_open(name);
            ADD_FAILURE() << name << " opened";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), code) << name;
        }
    }
    unsetenv("KEELFORM_PDM_DIR");
    try {
        // Revision B was never created either, but without a store the code for the inactive store
        // is the one expected. Both calls are inside the try, so either may raise it.
        PART_save(PART_create_part("@DB/hull/B", PART_UNITS_METRIC));
        ADD_FAILURE() << "saved without a store";
    } catch (const Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), PDM_ERR_NOT_ACTIVE);
    }
    PART_close_all();
}

TEST_F(ShipPdmTest, SmartRuleFileFetchedIntoATemporaryXmlFile) {
    std::string rule = (dir / "rule.xml").string();
    std::ofstream(rule) << "<rules/>";
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("rules", "A", "DOCRA_datasheet", "Text", "smart", {{"Text", "smart", rule}}),
              0);
    char* path = nullptr;
    // The file goes to the temporary directory with an .xml extension, whatever the dataset is
    // called.
    ASSERT_EQ(ZANMGR_fetch_smart_rule_file("@DB/rules/A", &path), 0);
    EXPECT_EQ(fs::path(path).parent_path(), dir / "tmp");
    EXPECT_EQ(fs::path(path).extension(), ".xml");
    EXPECT_EQ(readFile(path), "<rules/>");
    SM_free(path);

    // One code covers every name that leads to no rule file, a null name included; only a
    // malformed name has a code of its own.
    struct {
        const char* spec;
        int code;
    } failing[] = {
        {"@DB/rules/B", 3685330},   // no datasets
        {"@DB/rules/Z", 3685330},   // no such revision
        {"@DB/gone/A", 3685330},    // a dead item
        {nullptr, 3685330},
        {"@DB/../A", PDM_ERR_BAD_NAME},
    };
    // Counted after the first fetch, as SM_free released only the path string and not the fetched
    // file.
    std::size_t before = tmpFiles();
    for (const auto& f : failing) {
        // The address of a local serves as a recognizable value that is not null. It is only
        // compared, never read through, and a failing fetch must leave it in place.
        char* out = reinterpret_cast<char*>(&before);
        EXPECT_EQ(ZANMGR_fetch_smart_rule_file(f.spec, &out), f.code) << (f.spec ? f.spec : "(null)");
        EXPECT_EQ(out, reinterpret_cast<char*>(&before)) << "the out value is untouched";
    }
    // A first dataset without a "Text" reference.
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("rules", "B", "DOCRA_datasheet", "MSExcel", "sheet", {{"excel", "sheet", file}}),
              0);
    EXPECT_EQ(ZANMGR_fetch_smart_rule_file("@DB/rules/B", &path), 3685330);
    EXPECT_EQ(tmpFiles(), before) << "no fetched or half-written file left";

    unsetenv("KEELFORM_PDM_DIR");
    char* out = nullptr;
    // Without a store the code differs from the one for a missing rule file, so a caller can tell
    // the two apart.
    EXPECT_EQ(ZANMGR_fetch_smart_rule_file("@DB/rules/A", &out), 3685329);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ShipPdmTest, RegistrationWorkbookPath) {
    unsetenv("KEELFORM_PDM_DIR");
    setenv("KEELFORM_TEST_YARD", "/yard", 1);
    // With no store the path comes from this setting, with the environment variable in it
    // replaced: "/yard" and "/reg/Steel.xlsx" give the result below.
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "${KEELFORM_TEST_YARD}/reg/Steel.xlsx");
    EXPECT_EQ(Vemo::Ship::Utils::GetSteelFeatureRegistrationFileName().str(), "/yard/reg/Steel.xlsx");

    setenv("KEELFORM_PDM_DIR", (dir / "store").c_str(), 1);
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("rules", "A", "DOCRA_datasheet", "MSExcel", "registration",
                                            {{"excel", "registration.xlsx", file}}),
              0);
    // With the store active this setting counts instead; it names a revision, whose workbook is
    // fetched into a temporary file.
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_JV", "@DB/rules/A");
    std::string fetched = Vemo::Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    EXPECT_EQ(fs::path(fetched).parent_path(), dir / "tmp");
    EXPECT_EQ(fs::path(fetched).extension(), ".xlsx");
    EXPECT_EQ(readFile(fetched), "profile list");
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_JV", "@DB/gone/A");
    // The plain path is still set, but a failed fetch does not fall back on it: the result is an
    // empty name.
    EXPECT_EQ(Vemo::Ship::Utils::GetSteelFeatureRegistrationFileName().str(), "");
    // TearDown does not touch these settings, so the test clears both itself to keep them from
    // reaching later tests.
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_JV", "");
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
}

}  // namespace
