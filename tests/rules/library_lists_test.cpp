// Type and size menus of the template library: exclusion files, the
// filtering readers and the loaded test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "shipzr_fixture.h"
#include "vemo/sm.h"

using Vemo::UString;

namespace {

// Each test gets a folder of exclusion files, which the readers find through RAREVIRE_CONFIG_DIR.
// Write puts a file there and Excluded reads the names back in file order, while LoadProfiles
// creates the rule whose lists the menu tests read. Only the variable is cleared after a test: the
// folder and its files stay on disk, so a test has to write the files it depends on.
class LibraryLists : public ShipZrTest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        m_dir = ::testing::TempDir() + "exclusions";
        std::filesystem::create_directories(m_dir);
        setenv("RAREVIRE_CONFIG_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("RAREVIRE_CONFIG_DIR");
        BridgeFixture::TearDown();
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a reader opens it. A second Write to the same name replaces the old text.
    void Write(const char* file, const std::string& text) { std::ofstream(m_dir + "/" + file) << text; }
    std::vector<std::string> Excluded(int kind) {
        std::vector<UString> names;
        SHIPZR_get_excluded_sketch_set(kind, names);
        std::vector<std::string> out;
        for (const UString& n : names) out.push_back(n.str());
        return out;
    }
    void LoadProfiles(const char* records) {
        ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                         {{"newProfiles", records}, {"newProfiles?", "true"}}),
                  0);
    }
    std::string m_dir;
};

TEST_F(LibraryLists, ExclusionLinesGiveTheirSecondWordWhole) {
    // At 300 characters the name would show up any fixed-size word buffer; the third word on its
    // line has to be dropped.
    const std::string longName(300, 'X');
    Write("ProfileExclusions.dat",
          "EXCLUDE FB\nEXCLUDE HP_100x10\nEXCLUDE fb\n#EXCLUDE HP\n# EXCLUDE HP\nEXCLUDE\nINCLUDE L\n"
          "EXCLUDE " + longName + " trailing\n");
    // The second word counts even behind a hash sign: "#EXCLUDE HP" gives HP, and "# EXCLUDE HP"
    // gives EXCLUDE, because the lone # is the first word there. A bare EXCLUDE and the INCLUDE
    // line add nothing.
    const std::vector<std::string> expected = {"FB", "HP_100x10", "fb", "HP", "EXCLUDE", longName};
    EXPECT_EQ(Excluded(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Profile), expected);
    Write("BeltExclusions.dat", "EXCLUDE BT\n");
    EXPECT_EQ(Excluded(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Belt), std::vector<std::string>{"BT"});
    // Kinds without a file, a missing file and a missing folder add nothing.
    EXPECT_TRUE(Excluded(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_WeldOnEdge).empty());
    EXPECT_TRUE(Excluded(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Support).empty());
    // ProfileExclusions.dat is still on disk, so the empty answer comes from the unset variable
    // alone.
    unsetenv("RAREVIRE_CONFIG_DIR");
    EXPECT_TRUE(Excluded(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Profile).empty());
    // The set is appended to, not replaced.
    std::vector<UString> names = {"kept"};
    setenv("RAREVIRE_CONFIG_DIR", m_dir.c_str(), 1);
    SHIPZR_get_excluded_sketch_set(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Belt, names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(SHIPZR_is_sketch_excluded(names, "kept"));
    // The set holds BT, so this shows that names are compared with their letter case.
    EXPECT_FALSE(SHIPZR_is_sketch_excluded(names, "bt"));
}

TEST_F(LibraryLists, FilteredTypesKeepTheirSizeSlotsInOrder) {
    LoadProfiles("{{\"FB_100x10\", {}}, {\"HP_100x10\", {}}, {\"HP_200x9\", {}}, {\"L_90x9\", {}}, {\"L_80x8\", {}}}");
    // HP drops a whole type with both its sizes, while L_80x8 drops one size and leaves the type L
    // in the menu.
    const std::vector<UString> names = {"HP", "L_80x8"};
    TEXT_p_t types = TEXT_create("root:orvo_ship_template_lib:profileTypes:");
    int count = -1;
    char** kept = nullptr;
    bool* flags = nullptr;
    ASSERT_EQ(SHIPZR_ask_valid_options_list(types, names, &count, &kept, &flags), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(kept[0], "FB");
    EXPECT_STREQ(kept[1], "L");
    // The flags have one entry for each type before filtering (FB, HP, L), but kept has only the
    // two that remain. So flags[2] belongs to kept[1], and the two arrays must not be read with
    // the same index.
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_TRUE(flags[2]);

    TEXT_p_t sizes = TEXT_create("root:orvo_ship_template_lib:profileSizes:");
    int* counts = nullptr;
    char*** lists = nullptr;
    // The size lists still have a slot for HP. The flags from the first call let the reader skip
    // it, so that lists[k] belongs to kept[k]; L is left with 90x9 out of 90x9 and 80x8.
    ASSERT_EQ(SHIPZR_ask_zr_valid_string_list_of_lists(sizes, names, flags, kept, &counts, &lists), 0);
    ASSERT_EQ(counts[0], 1);
    EXPECT_STREQ(lists[0][0], "100x10");
    ASSERT_EQ(counts[1], 1);
    EXPECT_STREQ(lists[1][0], "90x9");
    // The caller owns every level. Strings go before the array that points to them, and counts has
    // to outlive this loop.
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < counts[k]; ++j) SM_free(lists[k][j]);
        SM_free(lists[k]);
        SM_free(kept[k]);
    }
    SM_free(lists);
    SM_free(counts);
    SM_free(kept);
    SM_free(flags);

    // An element that is no string is flagged false and makes the answer -1;
    // the flags are still handed out.
    ASSERT_EQ(Create("root:", "odd", "test_values", {{"objects", "{\"A\", 5, \"B\"}"}}), 0);
    TEXT_p_t odd = TEXT_create("root:odd:objects:");
    ASSERT_EQ(SHIPZR_ask_valid_options_list(odd, {}, &count, &kept, &flags), -1);
    // A and B are still counted and allocated although the call answered -1, so the caller has to
    // free them on this path too.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_TRUE(flags[2]);
    SM_free(kept[0]);
    SM_free(kept[1]);
    SM_free(kept);
    SM_free(flags);
    TEXT_free(odd);
    TEXT_free(types);
    TEXT_free(sizes);
}

TEST_F(LibraryLists, ALibraryIsLoadedWhenItsListHoldsRecords) {
    EXPECT_FALSE(SHIPZR_is_library_loaded("profileLib"));
    LoadProfiles("{{\"FB_100x10\", {}}}");
    EXPECT_TRUE(SHIPZR_is_library_loaded("profileLib"));
    // The library name is accepted with either case of its first letter.
    EXPECT_TRUE(SHIPZR_is_library_loaded(UString("ProfileLib")));
    EXPECT_FALSE(SHIPZR_is_library_loaded("beltLib"));
}

}  // namespace
