// The seam journal run as a user runs it, through `keelform run`, on a copy
// of the grid journal's part: the whole tween deck and a scantling seam at
// the transverse frames FR4 and FR8. The saved part reopens and updates into
// one seam curve across the deck at each frame, and the deck's sub-systems
// feature into three sub-plates between them whose areas add up to the deck's;
// the one between the frames, edited by the journal, keeps its own 12 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "bdtools_fixture.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::BasicDesign::Seam;

namespace {

class SeamJournal : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("whole_deck.defaults", "seam_journal"); }
};

TEST_F(SeamJournal, AScantlingSeamAtTwoFramesCrossesTheTweenDeckAtEach) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("seams.prt"));
    const AppTest::Outcome run = AppTest::keelform({"run", "examples/seams.jou", "--part", "build/examples/seams.prt"},
                                                   {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;

    PART_part* saved = PART_open(m_folder + "/build/examples/seams.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    std::vector<FEATURE_RECORD*> seams;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Seam*>(r->GetParms())) seams.push_back(r);
    ASSERT_EQ(seams.size(), 1u);
    FREC_mark_out_of_date(seams[0]);
    ASSERT_EQ(UPDATE_do_update(), 0);

    auto* seam = static_cast<Seam*>(seams[0]->GetParms());
    EXPECT_EQ(seam->GetType(), Seam::Scantling);
    std::vector<tag_t> curves;
    seam->GetAllCurves(curves);
    ASSERT_EQ(curves.size(), 2u);
    std::vector<double> xs;
    for (tag_t c : curves) {
        const auto e = PlateFx::CurveEnds(c);
        EXPECT_NEAR(e[0], e[3], 0.01);
        EXPECT_NEAR(e[2], 1200, 0.01);
        EXPECT_NEAR(e[5], 1200, 0.01);
        // From one side of the deck to the other.
        EXPECT_GT(std::fabs(e[4] - e[1]), 1000);
        xs.push_back(e[0]);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 2800, 0.01);
    EXPECT_NEAR(xs[1], 5300, 0.01);

    // The deck (x -500 .. 30000, y -2500 .. 2500) in three strips: up to FR4,
    // between the frames and beyond FR8.
    FEATURE_RECORD* split = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Ship::BasicDesign::SubSystems*>(r->GetParms())) split = r;
    ASSERT_NE(split, nullptr);
    std::vector<double> areas;
    for (Ship::BasicDesign::SubSystem* piece : static_cast<Ship::BasicDesign::SubSystems*>(split->GetParms())->GetSubSystems()) {
        auto* plate = dynamic_cast<Ship::BasicDesign::SubPlate*>(piece);
        ASSERT_NE(plate, nullptr);
        const double area = BdTools::PieceAreaMm2(plate, split);
        areas.push_back(area);
        // The strip between the frames has its own 12 mm, the others the
        // deck's 10 mm.
        const bool between = std::fabs(area - 2500.0 * 5000) < 1;
        EXPECT_EQ(plate->GetPlateStock() != nullptr, between) << area;
        if (between) {
            EXPECT_NEAR(EXP_ask_value_of_exp(plate->GetPlateStock()->GetThickness()), 12, 1e-9);
        }
        const double volume = BdTools::SolidVolumeMm3(plate);
        const double thickness = between ? 12 : 10;
        EXPECT_NEAR(volume, area * thickness, area * thickness * 1e-6) << area;
    }
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_NEAR(areas[0], 2500.0 * 5000, 1);
    EXPECT_NEAR(areas[1], 3300.0 * 5000, 1);
    EXPECT_NEAR(areas[2], 24700.0 * 5000, 1);
    EXPECT_NEAR(areas[0] + areas[1] + areas[2], 30500.0 * 5000, 1);
}

}  // namespace
