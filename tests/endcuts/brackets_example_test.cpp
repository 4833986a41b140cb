// The brackets example journal from the source tree: it builds a floor and a
// wall plate, commits the custom bracket builder in the corner between them
// and the cutout builder placing a rectangle on the floor; the saved part
// holds the bracket with its sketch copy and extrusion, its body a
// 12 thick triangle 300 x 200 stamped for the parts list, and the cutout
// with its sketch copy and extrusion, the floor having lost the rectangle,
// also after reloading and updating it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;

namespace {

constexpr double kFloorMm3 = 1000.0 * 1000 * 10;
constexpr double kHoleMm3 = 100.0 * 60 * 10;
constexpr double kBracketMm3 = 300.0 * 200 / 2 * 12;

// What the work part holds: slaves of the bracket and of the cutout, the
// bracket's body and the floor's volume.
struct Seen {
    std::vector<std::size_t> bracketSlaves, cutoutSlaves;
    tag_t bracketBody = NULL_TAG;
    double floorVolume = 0;
};

Seen SeenInWorkPart() {
    Seen seen;
    for (FEATURE_RECORD* b : SteelFx::RecordsOfClass(Vemo::Ship::BracketClassId)) {
        seen.bracketSlaves.push_back(FREC_ask_slave_features(b).size());
        seen.bracketBody = static_cast<Vemo::Ship::Bracket*>(b->GetParms())->AskOwningBody();
    }
    for (FEATURE_RECORD* c : SteelFx::RecordsOfClass(Vemo::Ship::CutoutClassId))
        seen.cutoutSlaves.push_back(FREC_ask_slave_features(c).size());
    // The floor is the part's first feature.
    FEATURE_RECORD* floor = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    seen.floorVolume = PlateFx::VolumeMm3(FREC_ask_kernel_body(floor));
    return seen;
}

class BracketsExample : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        dir = fs::temp_directory_path() / ("brackets_example_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        PART_close_all();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(BracketsExample, TheJournalPutsTheBracketInTheCornerAndCutsTheHole) {
    const std::string file = (dir / "brackets.prt").string();
    PlateFx::NewPart(file);
    const Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/brackets.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_save(CONTEXT_ask_work_part());
    PART_close_all();

    ASSERT_NE(PART_open(file), nullptr);
    const Seen saved = SeenInWorkPart();
    // The sketch copy and the extrusion: a sketch without a reference angle
    // gets no measure of the planes.
    EXPECT_EQ(saved.bracketSlaves, (std::vector<std::size_t>{2}));
    EXPECT_EQ(saved.cutoutSlaves, (std::vector<std::size_t>{2}));
    EXPECT_NEAR(saved.floorVolume, kFloorMm3 - kHoleMm3, 1e-6 * kFloorMm3);
    ASSERT_NE(saved.bracketBody, NULL_TAG);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(saved.bracketBody)), kBracketMm3, 1e-6 * kBracketMm3);
    // In the corner: on the floor, against the wall, 20 from the heel point.
    QG_BOX_t box{};
    QG_TOPOL_find_box(SOLID_ask_kernel_body(saved.bracketBody), &box);
    const double lo[3] = {box.coord[0] * 1000, box.coord[1] * 1000, box.coord[2] * 1000};
    const double hi[3] = {box.coord[3] * 1000, box.coord[4] * 1000, box.coord[5] * 1000};
    EXPECT_NEAR(lo[0], 0, 1e-6);
    EXPECT_NEAR(hi[0], 300, 1e-6);
    EXPECT_NEAR(lo[2], 0, 1e-6);
    EXPECT_NEAR(hi[2], 200, 1e-6);
    EXPECT_NEAR(hi[1] - lo[1], 12, 1e-6);
    EXPECT_NEAR(std::min(std::fabs(lo[1] - 520), std::fabs(hi[1] - 480)), 0, 1e-6);
    EXPECT_EQ(PlateFx::HostString(saved.bracketBody, "VUZ_NAME"), "PLATE");
    EXPECT_EQ(PlateFx::HostString(saved.bracketBody, "VUZ_SIZE"), "12.000000");

    FEATURE_RECORD* floor = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    FREC_mark_out_of_date(floor);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const Seen updated = SeenInWorkPart();
    EXPECT_NEAR(updated.floorVolume, saved.floorVolume, 1e-3);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(updated.bracketBody)), kBracketMm3, 1e-6 * kBracketMm3);
}

}  // namespace
