// The update-library builder: a commit loads the picked library part into the
// work part and shows the sketches it refused; without a file, or editing a
// feature, it loads nothing and shows nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_UpdateLibraryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/ship_library.h"
#include "shipzr_fixture.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/status_area.h"

using namespace Vemo;
using ShipJA::UpdateLibraryBuilder;

namespace {

struct Pt {
    double x, y;
};

class UpdateLibrary : public ShipZrTest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        KEELFORM_init_zanqkun();
        CONTEXT_set_work_part(m_part);
        Error::ClearSystemLog();
        StatusArea::Clear();
    }
    // A sketch feature of the work part whose lines join the points in turn.
    static FEATURE_RECORD* Sketch(const char* name, const std::vector<Pt>& pts, bool closed,
                                  const std::vector<const char*>& roles = {}) {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const tag_t sketch = SKETCH_create(o, x, y);
        OBJ_set_name(sketch, name);
        const std::size_t n = closed ? pts.size() : pts.size() - 1;
        for (std::size_t i = 0; i < n; ++i) {
            const double s[2] = {pts[i].x, pts[i].y}, e[2] = {pts[(i + 1) % pts.size()].x, pts[(i + 1) % pts.size()].y};
            const tag_t line = SKETCH_add_line(sketch, s, e, false);
            if (i < roles.size() && roles[i]) Ship::SHIP_UTILS_SetAttributeValue(line, "MK_TYPE", roles[i]);
        }
        return SKETCH_create_feature(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), sketch);
    }
    // A profile library part, saved and closed; the fixture's part is the
    // work part again.
    std::string Library(bool withRefused) {
        const std::string path = ::testing::TempDir() + "update_library_" + std::to_string(withRefused) + ".prt";
        std::remove(path.c_str());
        PART_part* lib = PART_create_part(path.c_str(), PART_UNITS_METRIC);
        CONTEXT_set_work_part(lib);
        Sketch("L_90x9", {{0, 0}, {90, 0}, {90, 9}, {9, 9}, {9, 90}, {0, 90}}, true,
               {"BASELINE", nullptr, nullptr, nullptr, nullptr, "MOLDINGLINE"});
        Sketch("FB_100x10", {{0, 0}, {10, 0}, {10, 100}, {0, 100}}, true);
        if (withRefused) {
            Sketch("OPEN_1", {{0, 0}, {10, 0}, {10, 10}}, false);
            Sketch("NOSIZE", {{0, 0}, {10, 0}, {10, 10}}, true);
        }
        PART_save(lib);
        PART_close(lib);
        CONTEXT_set_work_part(m_part);
        return path;
    }
    UpdateLibraryBuilder* Builder(const std::string& path, FEATURE_RECORD* edited = nullptr) {
        UpdateLibraryBuilder* b = ShipJA::UpdateLibraryBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), edited);
        b->SetFileBrowser(path.c_str());
        b->SetShipLibType(JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Profile);
        b->SetAssemblyOptions(JA_UPDATE_SHIP_LIBRARY_BUILDER_ShipLibAssemblyOption_WorkPart);
        return b;
    }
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
    int serial = 0;
    for (const Case& c : cases) {
        // Each case loads into a part of its own.
        const std::string own = ::testing::TempDir() + "update_library_user_" + std::to_string(++serial) + ".prt";
        std::remove(own.c_str());
        m_part = PART_create_part(own.c_str(), PART_UNITS_METRIC);
        CONTEXT_set_work_part(m_part);
        StatusArea::Clear();
        Error::ClearSystemLog();
        FEATURE_RECORD* edited = c.editing ? Sketch("EDITED_1", {{0, 0}, {1, 0}, {1, 1}}, true) : nullptr;
        UpdateLibraryBuilder* b = Builder(c.path, edited);
        b->commit();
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
    SM_free(name);
    JAX_destroy_builder(b);
}

}  // namespace
