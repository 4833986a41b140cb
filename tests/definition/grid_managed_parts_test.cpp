// Grid parts that are not loaded, found in the folders of product-data
// management: the folder a path names below the user's folder, subfolders,
// parts opened quietly, and failures that end the search with their code.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "grid_fixture.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/attr.h"
#include "vemo/om.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace fs = std::filesystem;
using namespace Vemo;

namespace {

// A store whose user "alice" has in her root folder a part "Loose" of grid
// "Grid-B", an older grid part "Old" of "Grid-A" and a subfolder "Grids"
// with the grid part "ShipGrid" of "Grid-A", made through the builders.
class ManagedGridParts : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        store = fs::path(::testing::TempDir()) / ("grid_pdm_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(store);
        fs::create_directories(store / "folders/alice/Grids");
        setenv("KEELFORM_PDM_DIR", store.c_str(), 1);
        setenv("KEELFORM_PDM_USER", "alice", 1);
        work = GridFx::NewPart("designer_" + std::to_string(::getpid()));
        storePart("Loose", "Grid-B", false);
        storePart("Old", "Grid-A", false);
        storePart("ShipGrid", "Grid-A", true);
        list("alice", "item\tLoose\nitem\tOld\nfolder\tGrids\n");
        list("alice:Grids", "item\tShipGrid\n");
        CONTEXT_set_work_part(work);
    }
    void TearDown() override {
        PART_close_all();
        unsetenv("KEELFORM_PDM_DIR");
        unsetenv("KEELFORM_PDM_USER");
        fs::remove_all(store);
    }

    std::string fileOf(const char* item) {
        char* managed = nullptr;
        char* spec = nullptr;
        EXPECT_EQ(ZANMGR_convert_part_number_to_name(item, &managed), 0);
        EXPECT_EQ(ZANMGR_decode_part_file_spec(managed, &spec), 0);
        std::string file = spec ? spec : "";
        SM_free(managed);
        SM_free(spec);
        return file;
    }
    // A managed part of the grid id, saved under its item and closed.
    void storePart(const char* item, const char* gridId, bool withGrid) {
        ASSERT_EQ(ZANMGR_create_item(item, "ShipPart", "A"), 0);
        PART_part* p = PART_create_part(fileOf(item), PART_UNITS_METRIC);
        CONTEXT_set_work_part(p);
        if (withGrid)
            ASSERT_EQ(GridFx::MakeMainDimensions([&](ShipJA::MainDimensionsBuilder* b) {
                          UString id(gridId);
                          b->SetGridID(id);
                      }),
                      0);
        else
            Attr::SetUserAttribute(OM_ask_object_tag(p), "", "SA_COMPONENT_GRID_ID", Attr::Value(UString(gridId)));
        PART_save(p);
        PART_close(p);
    }
    void list(const char* container, const std::string& lines) {
        std::string path = container;
        for (char& c : path)
            if (c == ':') c = '/';
        std::ofstream(store / "folders" / path / ".contents") << lines;
    }
    std::set<std::string> names(const std::set<tag_t>& parts) {
        std::set<std::string> out;
        for (tag_t t : parts) out.insert(PART_ask_name(static_cast<PART_part*>(TAG_ask_pointer_of_tag(t))).str());
        return out;
    }

    fs::path store;
    PART_part* work = nullptr;
};

TEST_F(ManagedGridParts, TheFolderAPathNamesIsSearchedAndItsGridPartsOpenedQuietly) {
    // "Old" was saved before part attributes were kept readable without a
    // load: it is still found.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fileOf("Old").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE part_attributes;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    struct Case {
        const char* path;  // null for none
        std::set<std::string> found;
    } cases[] = {{"Home/Grids", {"ShipGrid"}},
                 {"home\\Grids\\", {"ShipGrid"}},
                 {nullptr, {"Old", "ShipGrid"}},
                 {"Home/Hulls", {"Old", "ShipGrid"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        UString id("grid-a"), path(c.path ? c.path : "");
        std::set<tag_t> parts;
        EXPECT_EQ(Ship::SHIP_UTILS_LoadGridPart(id, c.path ? &path : nullptr, parts), 0);
        EXPECT_EQ(names(parts), c.found);
        EXPECT_EQ(id.str(), "grid-a");
        EXPECT_EQ(CONTEXT_ask_work_part(), work);
        for (tag_t t : parts) EXPECT_TRUE(PART_is_fully_loaded(static_cast<PART_part*>(TAG_ask_pointer_of_tag(t))));
        PART_close_all();
        work = GridFx::NewPart("designer_again");
    }
    // Once loaded, the grid part answers the frame queries.
    UString id("Grid-A"), path("Home/Grids");
    std::set<tag_t> parts;
    ASSERT_EQ(Ship::SHIP_UTILS_LoadGridPart(id, &path, parts), 0);
    Ship::SHIP_CSYS_s csys;
    Ship::SHIP_frame_s* frames = nullptr;
    int count = 0;
    ASSERT_EQ(Ship::SHIP_UTILS_GetMainDimensionsInformation(id, csys, &frames, &count), 0);
    EXPECT_EQ(count, 14);
    SM_free(frames);
}

TEST_F(ManagedGridParts, AnIdNoPartHoldsFindsNothingAndLoadsNothing) {
    struct Case {
        const char* id;
        const char* pdm;  // null: product-data management off
        int code;
    } cases[] = {{"Grid-C", "on", 0}, {"", "on", 0}, {"Grid-A", nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (!c.pdm) unsetenv("KEELFORM_PDM_DIR");
        UString id(c.id);
        std::set<tag_t> parts;
        EXPECT_EQ(Ship::SHIP_UTILS_LoadGridPart(id, nullptr, parts), c.code);
        EXPECT_TRUE(parts.empty());
        EXPECT_EQ(id.str(), c.id);
        EXPECT_EQ(PART_ask_loaded_parts().size(), 1u);
    }
    // An empty id is answered by the first loaded grid part, without a search.
    setenv("KEELFORM_PDM_DIR", store.c_str(), 1);
    UString id;
    std::set<tag_t> parts;
    Attr::SetUserAttribute(OM_ask_object_tag(work), "", "SA_COMPONENT_GRID_ID", Attr::Value(UString("Local")));
    ASSERT_EQ(Ship::SHIP_UTILS_LoadGridPart(id, nullptr, parts), 0);
    EXPECT_EQ(id.str(), "Local");
    EXPECT_EQ(parts, std::set<tag_t>{OM_ask_object_tag(work)});
    EXPECT_EQ(PART_ask_loaded_parts().size(), 1u);
    // Without a root folder of the user there is nothing to search.
    setenv("KEELFORM_PDM_USER", "bob", 1);
    UString other("Grid-A");
    EXPECT_EQ(Ship::SHIP_UTILS_LoadGridPart(other, nullptr, parts), PDM_ERR_NO_FOLDER);
}

TEST_F(ManagedGridParts, ABrokenItemEndsTheSearchWithItsCodeAndNothingHalfLoaded) {
    std::string damaged = fileOf("ShipGrid");
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        int code;
    } cases[] = {
        {"an item the store does not hold", [&] { list("alice:Grids", "item\tGhost\nitem\tShipGrid\n"); },
         PDM_ERR_NO_ITEM},
        {"a part file that is no part file", [&] {
             list("alice:Grids", "item\tShipGrid\n");
             std::ofstream(damaged, std::ios::trunc) << "not a part";
         },
         PART_ERR_NOT_A_PART_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        UString id("Grid-A"), path("Home/Grids");
        std::set<tag_t> parts;
        EXPECT_EQ(Ship::SHIP_UTILS_find_managed_grid_parts(id, UString("alice:Grids"), parts), c.code);
        EXPECT_EQ(Ship::SHIP_UTILS_LoadGridPart(id, &path, parts), c.code);
        EXPECT_TRUE(parts.empty());
        EXPECT_EQ(PART_ask_loaded_parts().size(), 1u);
        EXPECT_EQ(CONTEXT_ask_work_part(), work);
    }
}

}  // namespace
