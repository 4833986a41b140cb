// The main job: the example grid journal replayed on a new part, the saved
// part opened again. Its main dimensions start where a main dimensions
// builder starts, whether made in code or from a journal, so the ship runs
// aft to x = -500 and keeps its aft frames FR-1 and FR-2; the frame table
// lists every frame the part holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/journal.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "text_pattern.h"

using namespace Vemo;

namespace {

std::string ReadMainJobFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MainJob : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KEELFORM_DEFAULTS", KEELFORM_EXAMPLES_DIR "/ship_grid.defaults", 1);
        PMAN_reset();
        KEELFORM_init_zanqkun();
        PART_close_all();
        folder = ::testing::TempDir() + "main_job_" + std::to_string(::getpid());
        // The journal names its files from the top of the source tree.
        ASSERT_EQ(std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "/build/examples' && ln -s '" +
                               KEELFORM_EXAMPLES_DIR + "' '" + folder + "/examples' && '" +
                               KEELFORM_MAKE_REGISTRATION + "' '" + folder +
                               "/build/examples/ship_registration.xlsx' >/dev/null")
                                  .c_str()),
                  0);
        ASSERT_NE(getcwd(before, sizeof before), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        PART_close_all();
        unsetenv("KEELFORM_DEFAULTS");
        PMAN_reset();
        EXPECT_EQ(chdir(before), 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string folder;
    char before[4096] = {0};
};

// The x of the frame plane of each GSDNUMBER of a feature, in its order.
std::vector<std::pair<std::string, double>> FramesOf(FEATURE_RECORD* record) {
    std::vector<tag_t> frames;
    static_cast<Ship::ConceptParms*>(record->GetParms())->GetAllFrames(frames);
    std::vector<std::pair<std::string, double>> out;
    for (tag_t f : frames) {
        double o[3], n[3];
        GridFx::Plane(f, o, n);
        out.emplace_back(OBJ_ask_name(DATUM_ask_plane_of_feature(f)).str(), o[0]);
    }
    return out;
}

TEST_F(MainJob, TheSavedGridRunsAftToXMinWithItsAftFrames) {
    PART_create_part(folder + "/ship_grid.prt", PART_UNITS_METRIC);
    Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/ship_grid.jou");
    ASSERT_EQ(r.code, 0) << r.message;

    PART_close_all();
    PART_part* saved = PART_open(folder + "/ship_grid.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);

    // X_MIN where a new builder puts it; the rest as the journal set it.
    const std::vector<FEATURE_RECORD*> md = GridFx::Features("MainDimensions");
    ASSERT_EQ(md.size(), 1u);
    const std::vector<std::pair<std::string, double>> limits = FramesOf(md[0]);
    ASSERT_GE(limits.size(), 5u);
    EXPECT_EQ(limits[3].first, "X_MIN");
    EXPECT_NEAR(limits[3].second, -500, 500e-6);
    EXPECT_EQ(limits[4].first, "X_MAX");
    EXPECT_NEAR(limits[4].second, 30000, 30000e-6);

    // FR-2 .. FR10: the aft frames 250 apart down to X_MIN, five 700 apart
    // forward of the origin, then 600 apart.
    const std::vector<FEATURE_RECORD*> tf = GridFx::Features("TransverseFrames");
    ASSERT_EQ(tf.size(), 1u);
    std::vector<std::pair<std::string, double>> frames = FramesOf(tf[0]);
    std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::vector<std::pair<std::string, double>> expected = {
        {"FR-2", -500}, {"FR-1", -250}, {"FR0", 0},     {"FR1", 700},   {"FR2", 1400}, {"FR3", 2100}, {"FR4", 2800},
        {"FR5", 3500},  {"FR6", 4100},  {"FR7", 4700},  {"FR8", 5300},  {"FR9", 5900}, {"FR10", 6500}};
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames[i].first, expected[i].first);
        EXPECT_NEAR(frames[i].second, expected[i].second, 1e-6 * std::max(1.0, std::fabs(expected[i].second)))
            << expected[i].first;
    }

    // The frame table's transverse rows: every frame with its identifier,
    // position and name, then the inter-transverse planes between them.
    const std::string table = ReadMainJobFile(folder + "/build/examples/ship_grid_frames.xml");
    const std::size_t from = table.find("<TRANSVERSALFRAMES>"), to = table.find("</TRANSVERSALFRAMES>");
    ASSERT_NE(from, std::string::npos) << table;
    ASSERT_NE(to, std::string::npos);
    const std::string rows = table.substr(from, to - from);
    const TestText::Pattern record(
        "<IDENTIFIER>([^<]*)</IDENTIFIER>\\s*<ABS_POSITION>([^<]*)</ABS_POSITION>\\s*<FRAME_NAME>([^<]*)</FRAME_NAME>");
    std::vector<std::string> listed;
    for (const auto& found : record.allIn(rows)) listed.push_back(found[1] + " " + found[2] + " " + found[3]);
    std::vector<std::string> wanted;
    for (const auto& [name, x] : expected) {
        char position[32];
        std::snprintf(position, sizeof position, "%.3f", x);
        wanted.push_back("TF" + name.substr(2) + " " + position + " " + name);
    }
    for (const char* between : {"ITF1 933.333 FR1_1/3", "ITF2 1166.667 FR1_2/3", "ITF3 1633.333 FR2_1/3",
                                "ITF4 1866.667 FR2_2/3", "ITF5 3800.000 FR5_1/2"})
        wanted.push_back(between);
    EXPECT_EQ(listed, wanted) << rows;
}

// A main dimensions builder made from a journal starts as one made in code.
TEST_F(MainJob, AJournalsMainDimensionsBuilderStartsWithTheBuildersDefaults) {
    PART_create_part(folder + "/defaults.prt", PART_UNITS_METRIC);
    Journal::ReplayResult r = Journal::ReplayText(
        "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n"
        "$md.Commit()\n$md.Destroy()\n",
        "defaults.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    const std::vector<FEATURE_RECORD*> fromJournal = GridFx::Features("MainDimensions");
    ASSERT_EQ(fromJournal.size(), 1u);
    const std::vector<std::pair<std::string, double>> journalPlanes = FramesOf(fromJournal[0]);

    PART_create_part(folder + "/code.prt", PART_UNITS_METRIC);
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    const std::vector<std::pair<std::string, double>> codePlanes = FramesOf(GridFx::Features("MainDimensions").at(0));
    ASSERT_EQ(journalPlanes.size(), codePlanes.size());
    for (std::size_t i = 0; i < codePlanes.size(); ++i) {
        EXPECT_EQ(journalPlanes[i].first, codePlanes[i].first);
        EXPECT_NEAR(journalPlanes[i].second, codePlanes[i].second, 1e-9) << codePlanes[i].first;
    }
    ASSERT_GE(codePlanes.size(), 4u);
    EXPECT_EQ(codePlanes[3].first, "X_MIN");
    EXPECT_NEAR(codePlanes[3].second, -500, 500e-6);
}

}  // namespace
