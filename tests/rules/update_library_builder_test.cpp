// The update-library builder: a commit loads the picked library part into the
// work part and shows the sketches it refused; without a file, or editing a
// feature, it loads nothing and shows nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ship/no/ind/ShipJA_UpdateLibraryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "example_library.h"
#include "ship/no/ind/rules/ship_library.h"
#include "shipzr_fixture.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/status_area.h"

using namespace Vemo;
using ShipJA::UpdateLibraryBuilder;

namespace {

// Each test begins with m_part as the work part and with the system log and status area cleared,
// because a commit is judged by what it leaves in those shared places.
class UpdateLibrary : public ShipZrTest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        KEELFORM_init_zanqkun();
        CONTEXT_set_work_part(m_part);
        Error::ClearSystemLog();
        StatusArea::Clear();
    }
    // A profile library part; the fixture's part is the work part again.
    std::string Library(bool withRefused) {
        // The flag is part of the file name, so the two kinds of library do not overwrite each
        // other: false writes update_library_0.prt, true writes update_library_1.prt.
        const std::string path = ::testing::TempDir() + "update_library_" + std::to_string(withRefused) + ".prt";
        ExampleLibrary::Write(path, withRefused);
        CONTEXT_set_work_part(m_part);
        return path;
    }
    // Sets up a builder on the current m_part. An empty path stands for no file, and a null edited
    // means no feature is being edited. The caller ends with JAX_destroy_builder.
    UpdateLibraryBuilder* Builder(const std::string& path, FEATURE_RECORD* edited = nullptr) {
        UpdateLibraryBuilder* b = ShipJA::UpdateLibraryBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), edited);
        b->SetFileBrowser(path.c_str());
        b->SetShipLibType(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Profile);
        b->SetAssemblyOptions(JA_UPDATE_SHIP_LIBRARY_BUILDER_ShipLibAssemblyOption_WorkPart);
        return b;
    }
    // Joins the lines without a separator, so one find covers the whole log.
    static std::string Log() {
        std::string all;
        for (const std::string& line : Error::AskSystemLog()) all += line;
        return all;
    }
};

TEST_F(UpdateLibrary, ACommitLoadsTheLibraryAndShowsTheRefusedSketches) {
    UpdateLibraryBuilder* b = Builder(Library(true));
    EXPECT_EQ(b->validate_nothrow(), 0);
    EXPECT_EQ(JAX_commit_builder(b), NULL_TAG) << "loading makes no feature";
    // A refused sketch does not stop the rest: the two usable ones are loaded and only OPEN_1 is
    // absent.
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", "L_90x9"));
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", "FB_100x10"));
    EXPECT_FALSE(SHIP_LIBRARY_sketch_exists("ProfileLib", "OPEN_1"));
    EXPECT_EQ(StatusArea::Ask(), "Invalid sketches: OPEN_1; NOSIZE");
    EXPECT_NE(Log().find("The following sketches failed to load: OPEN_1; NOSIZE"), std::string::npos) << Log();
    JAX_destroy_builder(b);
}

TEST_F(UpdateLibrary, CommitsThatRefuseNothingShowNothing) {
    struct Case {
        const char* name;
        std::string path;
        bool loads;
        bool editing;
    } cases[] = {
        {"no file", "", false, false},
        {"every sketch usable", Library(false), true, false},
        {"editing a feature", Library(true), false, true},
    };
    // The serial keeps the part files apart, so a sketch loaded by one case cannot satisfy or
    // spoil the check of the next.
    int serial = 0;
    for (const Case& c : cases) {
        // Each case loads into a part of its own.
        const std::string own = ::testing::TempDir() + "update_library_user_" + std::to_string(++serial) + ".prt";
        // A part left by an earlier run is removed before one of the same name is created.
        std::remove(own.c_str());
        // Builder() reads m_part, so the member itself is replaced, not only the work part.
        m_part = PART_create_part(own.c_str(), PART_UNITS_METRIC);
        CONTEXT_set_work_part(m_part);
        StatusArea::Clear();
        Error::ClearSystemLog();
        FEATURE_RECORD* edited = c.editing ? ExampleLibrary::Sketch("EDITED_1", {{0, 0}, {1, 0}, {1, 1}}, true) : nullptr;
        UpdateLibraryBuilder* b = Builder(c.path, edited);
        b->commit();
        // One usable sketch stands for the load. The editing case has the library with refused
        // sketches, so a load there would show up in this check and in the two below.
        EXPECT_EQ(SHIP_LIBRARY_sketch_exists("ProfileLib", "FB_100x10"), c.loads) << c.name;
        EXPECT_EQ(StatusArea::Ask(), "") << c.name;
        EXPECT_EQ(Log().find("failed to load"), std::string::npos) << c.name;
        JAX_destroy_builder(b);
    }
}

TEST_F(UpdateLibrary, TheBuilderIsKnownByItsAutomationClass) {
    UpdateLibraryBuilder* b = Builder("");
    char* name = b->ask_journal_class_name();
    EXPECT_STREQ(name, "Features.ShipDesign.UpdateShipLibraryBuilder");
    // The name is handed over to the caller, who frees it with SM_free.
    SM_free(name);
    JAX_destroy_builder(b);
}

}  // namespace
