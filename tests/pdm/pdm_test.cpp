// The folder store of product-data management: off without its folder,
// items and revisions, datasets whose named references are files, exports to
// unique temporary files, imports renamed into place, and names that could
// leave the store refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace fs = std::filesystem;
using Vemo::PDM::Dataset;
using Vemo::PDM::ReferenceFile;

namespace {

// A file that cannot be opened gives an empty string, so a lost file fails the comparison of
// contents instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test an empty store of its own. The store is found through one environment variable
// and the folder for exports through another, so both are set before the first call and unset
// again, leaving the store inactive for tests without this fixture.
class PdmStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name together keep runs at the same time, and tests of
        // one run, out of each other's folders.
        dir = fs::temp_directory_path() / ("pdm_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "store");
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "work");
        setenv("KEELFORM_PDM_DIR", (dir / "store").c_str(), 1);
        setenv("ZANII_TMP_DIR", (dir / "tmp").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KEELFORM_PDM_DIR");
        unsetenv("ZANII_TMP_DIR");
        fs::remove_all(dir);
    }
    // Writes a source file for an import. It lies outside store and tmp, so it never enters their
    // file counts, and using the same leaf again overwrites the earlier content.
    std::string work(const std::string& leaf, const std::string& content) const {
        std::string p = (dir / "work" / leaf).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // Counts regular files at any depth and ignores folders. Comparing counts before and after a
    // refused call shows whether it left or lost a file, though not whether a file's content
    // changed.
    std::size_t filesIn(const fs::path& folder) const {
        std::size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) ++n;
        return n;
    }
    fs::path dir;
};

// Runs without the fixture, so that no store is set up. The refused calls must also leave the
// output pointer null.
TEST(PdmInactive, EveryCallAnswersNotActive) {
    unsetenv("KEELFORM_PDM_DIR");
    EXPECT_FALSE(ZANMGR_is_active());
    char* out = nullptr;
    EXPECT_EQ(ZANMGR_decode_cli_part_file("@DB/a/A", &out), PDM_ERR_NOT_ACTIVE);
    EXPECT_EQ(ZANMGR_create_item("a", "Part", "A"), PDM_ERR_NOT_ACTIVE);
    EXPECT_EQ(ZANMGR_export_named_ref("a", "A", "d", "excel", "d", nullptr, ".xlsx", &out), PDM_ERR_NOT_ACTIVE);
    EXPECT_EQ(out, nullptr);
    setenv("KEELFORM_PDM_DIR", "/nonexistent/keelform/pdm", 1);
    EXPECT_FALSE(ZANMGR_is_active()) << "a folder that is not there is no store";
    unsetenv("KEELFORM_PDM_DIR");
}

TEST_F(PdmStoreTest, ItemsRevisionsAndNumbers) {
    ASSERT_TRUE(ZANMGR_is_active());
    ASSERT_EQ(ZANMGR_create_item("hull-001", "ShipPart", "A"), 0);
    EXPECT_EQ(ZANMGR_create_item("hull-001", "ShipPart", "A"), PDM_ERR_ITEM_EXISTS);
    // The item already came with revision A from its creation, so this adds the second one, and
    // the list gives them in the order they were made.
    ASSERT_EQ(ZANMGR_create_revision("hull-001", "B"), 0);
    std::vector<std::string> revisions;
    ASSERT_EQ(ZANMGR_list_part_revisions("hull-001", &revisions), 0);
    EXPECT_EQ(revisions, (std::vector<std::string>{"A", "B"}));
    std::string type;
    EXPECT_EQ(ZANMGR_ask_part_tag("hull-001", &type), 0);
    EXPECT_EQ(type, "ShipPart");
    EXPECT_EQ(ZANMGR_ask_part_tag("hull-002", &type), PDM_ERR_NO_ITEM);
    EXPECT_EQ(ZANMGR_create_revision("hull-002", "A"), PDM_ERR_NO_ITEM);

    // Numbers are counted separately for each type and padded to six digits: Plate gets 000001 and
    // 000002, while Profile starts at 000001 again.
    std::string first, second, other;
    ASSERT_EQ(ZANMGR_assign_part_number("Plate", &first), 0);
    ASSERT_EQ(ZANMGR_assign_part_number("Plate", &second), 0);
    ASSERT_EQ(ZANMGR_assign_part_number("Profile", &other), 0);
    EXPECT_EQ(first, "Plate000001");
    EXPECT_EQ(second, "Plate000002");
    EXPECT_EQ(other, "Profile000001");
}

TEST_F(PdmStoreTest, ManagedAndCommandLineNames) {
    char* managed = nullptr;
    // The prefix is accepted in lower case and given back as @DB, so the names that come out have
    // one spelling.
    ASSERT_EQ(ZANMGR_decode_cli_part_file("@db/lib-007/C", &managed), 0);
    EXPECT_STREQ(managed, "@DB/lib-007/C");
    std::string item, revision, type, name;
    ASSERT_EQ(ZANMGR_decode_part_filename(managed, &item, &revision, &type, &name), 0);
    EXPECT_EQ(item, "lib-007");
    EXPECT_EQ(revision, "C");
    // A name of item and revision only names no dataset, so the type comes back empty rather than
    // left as it was.
    EXPECT_EQ(type, "");
    // The names returned through char** belong to the caller and are released with SM_free, before
    // the variable is used again.
    SM_free(managed);

    ASSERT_EQ(ZANMGR_encode_part_filename("lib-007", "C", "datasheet", "toe.xlsx", &managed), 0);
    EXPECT_STREQ(managed, "@DB/lib-007/C/datasheet/toe.xlsx");
    char* cli = nullptr;
    ASSERT_EQ(ZANMGR_convert_to_cli_name(managed, &cli), 0);
    EXPECT_STREQ(cli, "@DB/lib-007/C/datasheet/toe.xlsx");
    ASSERT_EQ(ZANMGR_decode_part_filename(cli, &item, &revision, &type, &name), 0);
    EXPECT_EQ(type, "datasheet");
    EXPECT_EQ(name, "toe.xlsx");
    SM_free(managed);
    SM_free(cli);

    // One character over the limit, the shortest item name that must be refused.
    const std::string longItem(PDM_MAX_ITEM_ID + 1, 'x');
    // After the prefix a name has two pieces or four; one piece or three is no managed name. The
    // pieces themselves are judged first: @DB/a//C also has three, but its empty middle makes it a
    // bad name instead. Dot-dot, a backslash and a control character are bad in the same way.
    struct {
        std::string text;
        int code;
    } refused[] = {
        {"lib-007/C", PDM_ERR_NOT_MANAGED_NAME},
        {"@DB/lib-007", PDM_ERR_NOT_MANAGED_NAME},
        {"@DB/a/b/c", PDM_ERR_NOT_MANAGED_NAME},
        {"@DB/../C", PDM_ERR_BAD_NAME},
        {"@DB/a/C/datasheet/..", PDM_ERR_BAD_NAME},
        {"@DB/a//C", PDM_ERR_BAD_NAME},
        {"@DB/a\\b/C", PDM_ERR_BAD_NAME},
        {"@DB/a\nb/C", PDM_ERR_BAD_NAME},
        {"@DB/" + longItem + "/C", PDM_ERR_NAME_TOO_LONG},
    };
    for (const auto& r : refused) {
        // The pointer still holds an address that was freed above. Clearing it in each round lets
        // the next check prove that a refused name sets no output.
        managed = nullptr;
        EXPECT_EQ(ZANMGR_decode_cli_part_file(r.text.c_str(), &managed), r.code) << r.text;
        EXPECT_EQ(managed, nullptr) << r.text;
    }
    EXPECT_EQ(ZANMGR_encode_part_filename(longItem.c_str(), "C", nullptr, nullptr, &managed), PDM_ERR_NAME_TOO_LONG);
}

TEST_F(PdmStoreTest, ImportedFileExportsToAUniqueTemporaryFile) {
    ASSERT_EQ(ZANMGR_create_item("mat", "Document", "A"), 0);
    // The import creates the dataset as well: nothing but the item existed before, and the listing
    // below finds one dataset with the type and relation given here.
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("mat", "A", "DOCRA_datasheet", "MSExcel", "materials",
                                            {{"excel", "materials", work("m.xlsx", "first")}}),
              0);
    std::vector<Dataset> datasets;
    ASSERT_EQ(ZANMGR_list_datasets("mat", "A", &datasets), 0);
    ASSERT_EQ(datasets.size(), 1u);
    EXPECT_EQ(datasets[0].name, "materials");
    EXPECT_EQ(datasets[0].type, "MSExcel");
    EXPECT_EQ(datasets[0].relation, "DOCRA_datasheet");
    ASSERT_EQ(datasets[0].references.size(), 1u);
    EXPECT_EQ(datasets[0].references[0].type, "excel");

    char* a = nullptr;
    char* b = nullptr;
    // The same reference is exported twice without a file name, and each export must get its own
    // file, so two users of one reference cannot overwrite each other.
    ASSERT_EQ(ZANMGR_export_named_ref("mat", "A", "materials", "excel", "materials", nullptr, ".xlsx", &a), 0);
    ASSERT_EQ(ZANMGR_export_named_ref("mat", "A", "materials", "excel", "materials", nullptr, ".xlsx", &b), 0);
    EXPECT_STRNE(a, b);
    // The folder comes from ZANII_TMP_DIR and the extension from the argument, not from the stored
    // file.
    EXPECT_EQ(fs::path(a).parent_path(), dir / "tmp");
    EXPECT_EQ(fs::path(a).extension(), ".xlsx");
    EXPECT_EQ(readFile(a), "first");

    // Uploading a changed file replaces the reference; the export of before
    // keeps what it had.
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("mat", "A", "DOCRA_datasheet", "MSExcel", "materials",
                                            {{"excel", "materials", work("m.xlsx", "second, longer")}}),
              0);
    ASSERT_EQ(ZANMGR_list_datasets("mat", "A", &datasets), 0);
    EXPECT_EQ(datasets.size(), 1u) << "the same dataset, not a second one";
    char* c = nullptr;
    ASSERT_EQ(ZANMGR_export_named_ref("mat", "A", "materials", "excel", "materials", nullptr, ".xlsx", &c), 0);
    EXPECT_EQ(readFile(c), "second, longer");
    EXPECT_EQ(readFile(a), "first");
    // This frees the path strings only; the exported files stay until TearDown removes the folder.
    SM_free(a);
    SM_free(b);
    SM_free(c);
}

TEST_F(PdmStoreTest, FailuresLeaveNoFileBehind) {
    ASSERT_EQ(ZANMGR_create_item("mat", "Document", "A"), 0);
    ASSERT_EQ(ZANMGR_ORVO_import_named_refs("mat", "A", "DOCRA_datasheet", "MSExcel", "materials",
                                            {{"excel", "materials", work("m.xlsx", "kept")}}),
              0);
    // The count with one good import in place; the failed imports below must come back to exactly
    // this number.
    std::size_t stored = filesIn(dir / "store");
    // The first four cases go one level deeper each, from item to revision to dataset to
    // reference, and each level has its own code. The last three get PDM_ERR_BAD_NAME and not a
    // code for something not found, so names are checked before anything is looked up.
    struct {
        const char* what;
        const char* item;
        const char* revision;
        const char* dataset;
        const char* refType;
        const char* refName;
        int code;
    } exports[] = {
        {"dead item", "gone", "A", "materials", "excel", "materials", PDM_ERR_NO_ITEM},
        {"no revision", "mat", "Z", "materials", "excel", "materials", PDM_ERR_NO_REVISION},
        {"no dataset", "mat", "A", "other", "excel", "materials", PDM_ERR_NO_DATASET},
        {"no reference", "mat", "A", "materials", "excel", "other", PDM_ERR_NO_REFERENCE},
        {"path in the item", "../mat", "A", "materials", "excel", "materials", PDM_ERR_BAD_NAME},
        {"path in the reference", "mat", "A", "materials", "excel", "../../mat/type", PDM_ERR_BAD_NAME},
        {"dot-dot dataset", "mat", "A", "..", "A", "datasets", PDM_ERR_BAD_NAME},
    };
    for (const auto& e : exports) {
        // Declared afresh for each case, so a null afterwards shows that this failed export handed
        // out no path.
        char* out = nullptr;
        EXPECT_EQ(ZANMGR_export_named_ref(e.item, e.revision, e.dataset, e.refType, e.refName, nullptr, ".xlsx", &out),
                  e.code)
            << e.what;
        EXPECT_EQ(out, nullptr) << e.what;
    }
    EXPECT_EQ(filesIn(dir / "tmp"), 0u) << "a failed export left a file";

    // An import from a file that is not there changes nothing in the store.
    EXPECT_EQ(ZANMGR_ORVO_import_named_refs("mat", "A", "DOCRA_datasheet", "MSExcel", "materials",
                                            {{"excel", "materials", (dir / "work" / "absent.xlsx").string()}}),
              PDM_ERR_IO);
    // Here the source file exists and only the reference name is bad, so the refusal comes from
    // the slash in it and not from reading the file.
    EXPECT_EQ(ZANMGR_ORVO_import_named_refs("mat", "A", "DOCRA_datasheet", "MSExcel", "materials",
                                            {{"excel", "a/b", work("m.xlsx", "x")}}),
              PDM_ERR_BAD_NAME);
    EXPECT_EQ(filesIn(dir / "store"), stored);
    char* out = nullptr;
    // Equal file counts would not notice an overwritten file, so the first content is exported and
    // compared as well.
    ASSERT_EQ(ZANMGR_export_named_ref("mat", "A", "materials", "excel", "materials", nullptr, ".xlsx", &out), 0);
    EXPECT_EQ(readFile(out), "kept");
    SM_free(out);
}

TEST_F(PdmStoreTest, FoldersListTheirContentsInOrderAndNestByColons) {
    fs::create_directories(dir / "store/folders/alice/Grids");
    // A folder keeps its listing in .contents, one entry to a line, with the kind and the name
    // separated by a tab. The order of the lines is the order of the entries, and a kind such as
    // form is reported as OTHER.
    std::ofstream(dir / "store/folders/alice/.contents") << "item\thull-001\nform\tnotes\nfolder\tGrids\n";
    std::vector<Vemo::PDM::FolderEntry> entries;
    ASSERT_EQ(ZANMGR_list_folder_contents("alice", &entries), 0);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, Vemo::PDM::FolderEntry::PART_ITEM);
    EXPECT_EQ(entries[0].name, "hull-001");
    EXPECT_EQ(entries[1].kind, Vemo::PDM::FolderEntry::OTHER);
    EXPECT_EQ(entries[2].kind, Vemo::PDM::FolderEntry::FOLDER);
    // A subfolder is given with its whole path, alice:Grids, so it can be passed straight back to
    // list the next level. Items keep their bare name.
    EXPECT_EQ(entries[2].name, "alice:Grids");
    ASSERT_EQ(ZANMGR_list_folder_contents("alice:Grids", &entries), 0);
    EXPECT_TRUE(entries.empty()) << "a folder without contents is empty";

    std::string found;
    EXPECT_EQ(ZANMGR_find_container("alice:Grids", &found), 0);
    EXPECT_EQ(found, "alice:Grids");
    struct Case {
        const char* name;
        int code;
    } refused[] = {{"alice:Hulls", PDM_ERR_NO_FOLDER}, {"alice::Grids", PDM_ERR_BAD_NAME},
                   {"alice:..", PDM_ERR_BAD_NAME}, {"alice:", PDM_ERR_BAD_NAME}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZANMGR_find_container(c.name, &found), c.code);
        EXPECT_EQ(ZANMGR_list_folder_contents(c.name, &entries), c.code);
    }
    // A subfolder the listing names must be there.
    std::ofstream(dir / "store/folders/alice/Grids/.contents") << "folder\tGone\n";
    // One entry that leads nowhere fails the whole listing; it is not skipped.
    EXPECT_EQ(ZANMGR_list_folder_contents("alice:Grids", &entries), PDM_ERR_NO_FOLDER);
}

TEST_F(PdmStoreTest, TheUserAndTheUserRootFolder) {
    setenv("KEELFORM_PDM_USER", "alice", 1);
    std::string user, root;
    ASSERT_EQ(ZANMGR_ask_user_id(&user), 0);
    EXPECT_EQ(user, "alice");
    // Asking for the user's root folder does not create it: until someone makes it, the answer is
    // PDM_ERR_NO_FOLDER.
    EXPECT_EQ(ZANMGR_ask_user_root_folder(&root), PDM_ERR_NO_FOLDER);
    fs::create_directories(dir / "store/folders/alice");
    ASSERT_EQ(ZANMGR_ask_user_root_folder(&root), 0);
    EXPECT_EQ(root, "alice");
    // The user id becomes a folder name, so a colon, which would read as nesting, and a path are
    // refused. A variable that is set but empty is refused too, whereas an unset one falls back to
    // the login name.
    for (const char* bad : {"", "a:b", "../x"}) {
        setenv("KEELFORM_PDM_USER", bad, 1);
        EXPECT_EQ(ZANMGR_ask_user_id(&user), PDM_ERR_NO_USER) << bad;
    }
    unsetenv("KEELFORM_PDM_USER");
    EXPECT_EQ(ZANMGR_ask_user_id(&user), 0) << "the login name of the process";
    EXPECT_FALSE(user.empty());
}

TEST_F(PdmStoreTest, APartItemNamesTheFileOfItsLastRevision) {
    ASSERT_EQ(ZANMGR_create_item("grid-01", "ShipPart", "A"), 0);
    ASSERT_EQ(ZANMGR_create_revision("grid-01", "B"), 0);
    char* managed = nullptr;
    // The item has revisions A and B, and a part number alone leads to the last, B.
    ASSERT_EQ(ZANMGR_convert_part_number_to_name("grid-01", &managed), 0);
    EXPECT_STREQ(managed, "@DB/grid-01/B");
    char* spec = nullptr;
    // The part file is named after the item and lies in the folder of its revision, so each
    // revision has a grid-01.prt of its own.
    ASSERT_EQ(ZANMGR_decode_part_file_spec(managed, &spec), 0);
    EXPECT_EQ(std::string(spec), (dir / "store/items/grid-01/B/grid-01.prt").string());
    SM_free(managed);
    SM_free(spec);
    managed = nullptr;
    EXPECT_EQ(ZANMGR_convert_part_number_to_name("grid-02", &managed), PDM_ERR_NO_ITEM);
    EXPECT_EQ(managed, nullptr);
    // A four-piece name is a good managed name, but it means a dataset's file and not a part, so
    // it is refused here.
    EXPECT_EQ(ZANMGR_decode_part_file_spec("@DB/grid-01/B/Text/notes", &spec), PDM_ERR_NOT_MANAGED_NAME);
    EXPECT_EQ(ZANMGR_decode_part_file_spec("@DB/grid-01/..", &spec), PDM_ERR_BAD_NAME);
}

// An item a failed command made goes again; an item that holds anything, or
// that anyone could have reached since, is refused and stays whole.
TEST_F(PdmStoreTest, OnlyAnItemNothingUsesIsDeleted) {
    // The calls follow the order in which a command makes an item: number, revision, then the item
    // itself. Deleting it straight away must succeed, as nothing has been put into it.
    std::string number, revision;
    ASSERT_EQ(ZANMGR_assign_part_number("Plate", &number), 0);
    ASSERT_EQ(ZANMGR_assign_part_rev(number.c_str(), "Plate", &revision), 0);
    ASSERT_EQ(ZANMGR_create_item(number.c_str(), "Plate", revision.c_str()), 0);
    ASSERT_EQ(ZANMGR_delete_item(number.c_str()), 0);
    EXPECT_EQ(ZANMGR_ask_part_tag(number.c_str(), nullptr), PDM_ERR_NO_ITEM);
    EXPECT_FALSE(fs::exists(dir / "store/items" / number));
    // The revision counter kept for this item goes with it. The number counter of the type stays,
    // so after Plate000001 is deleted the next Plate gets a different number.
    EXPECT_FALSE(fs::exists(dir / "store/revision_counters" / number));
    EXPECT_EQ(filesIn(dir / "store/items"), 0u) << "nothing is left beside the items";
    // Its number is not given again.
    std::string next;
    ASSERT_EQ(ZANMGR_assign_part_number("Plate", &next), 0);
    EXPECT_NE(next, number);

    struct Case {
        const char* what;
        // Brings the item into use in one particular way. The lambdas capture nothing, so they fit
        // a plain function pointer and get the store and the item as arguments.
        void (*use)(const fs::path& store, const std::string& item);
    };
    const Case inUse[] = {
        {"its part file", [](const fs::path& s, const std::string& i) { std::ofstream(s / "items" / i / "A" / (i + ".prt")) << "x"; }},
        {"a dataset's file",
         [](const fs::path& s, const std::string& i) {
             fs::create_directories(s / "items" / i / "A" / "spec" / "excel");
             std::ofstream(s / "items" / i / "A" / "spec" / "excel" / "spec") << "x";
         }},
        {"a later revision", [](const fs::path&, const std::string& i) { ZANMGR_create_revision(i.c_str(), "B"); }},
        {"a folder listing it",
         [](const fs::path& s, const std::string& i) {
             // The listing lies one level down in another user's folder, and the item is on its
             // second line. Finding it takes a search through nested folders and past the first
             // entry.
             fs::create_directories(s / "folders" / "bob" / "Hull");
             std::ofstream(s / "folders" / "bob" / "Hull" / ".contents") << "folder\tx\nitem\t" << i << "\n";
         }},
    };
    int n = 0;
    for (const Case& c : inUse) {
        SCOPED_TRACE(c.what);
        // Refused items stay in the store, so each case needs a name of its own; they run from
        // used-1 to used-4.
        const std::string item = "used-" + std::to_string(++n);
        ASSERT_EQ(ZANMGR_create_item(item.c_str(), "Plate", "A"), 0);
        c.use(dir / "store", item);
        // Counted after the use has written its files and before the deletion, so an equal count
        // afterwards means that the refused deletion removed nothing.
        const std::size_t files = filesIn(dir / "store");
        EXPECT_EQ(ZANMGR_delete_item(item.c_str()), PDM_ERR_ITEM_IN_USE);
        EXPECT_EQ(ZANMGR_ask_part_tag(item.c_str(), nullptr), 0);
        EXPECT_EQ(filesIn(dir / "store"), files);
        // Clears away the listing so that it cannot affect a later case. For cases that made no
        // folders this does nothing.
        fs::remove_all(dir / "store/folders");
    }

    EXPECT_EQ(ZANMGR_delete_item("no-such-item"), PDM_ERR_NO_ITEM);
    EXPECT_EQ(ZANMGR_delete_item("../items"), PDM_ERR_BAD_NAME);
    EXPECT_EQ(ZANMGR_delete_item(""), PDM_ERR_BAD_NAME);
    // used-1 is still on disk, but the setting is read again on each call, so without it the
    // answer is that no store is active, not that the item is in use.
    unsetenv("KEELFORM_PDM_DIR");
    EXPECT_EQ(ZANMGR_delete_item("used-1"), PDM_ERR_NOT_ACTIVE);
}

}  // namespace
