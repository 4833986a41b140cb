// The README's whole-deck journal run as a user runs it, through `keelform
// run`, on a copy of the grid journal's part: after the deck, five stiffener
// systems cut by the longitudinal frames LY_-2_A .. LY_2_A, limited by FR0
// and FR10, flat bars of S235 150 x 12. The saved part reopens and updates
// into five traces on the deck with their stock attributes and one flat-bar
// solid each; a second update keeps the curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::BasicDesign::StiffenerSystem;

namespace {

// Tests the parameter object of each feature record in the part. dynamic_cast gives null for any
// other feature type, so the features that build the deck drop out. The result keeps the order of
// the record list, which need not be the order of the frames across the deck.
std::vector<FEATURE_RECORD*> StiffenerSystems(PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (dynamic_cast<StiffenerSystem*>(r->GetParms())) out.push_back(r);
    return out;
}

// The static_cast is unchecked, so the record must be one that StiffenerSystems returned.
std::vector<tag_t> CurvesOf(FEATURE_RECORD* r) {
    std::vector<tag_t> curves;
    static_cast<StiffenerSystem*>(r->GetParms())->GetAllCurves(curves);
    return curves;
}

class WholeDeckStiffeners : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("whole_deck.defaults", "whole_deck_stiffeners"); }
};

TEST_F(WholeDeckStiffeners, FiveFlatBarsAlongTheLongitudinalFramesFromFrameZeroToFrameTen) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("whole_deck.prt"));
    const AppTest::Outcome run =
        AppTest::keelform({"run", "examples/whole_deck.jou", "--part", "build/examples/whole_deck.prt"},
                          {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;

    PART_part* saved = PART_open(m_folder + "/build/examples/whole_deck.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    std::vector<FEATURE_RECORD*> systems = StiffenerSystems(saved);
    ASSERT_EQ(systems.size(), 5u);
    // Marking each system out of date makes the update compute it again in this session, so the
    // checks below look at recomputed geometry and not just at what was loaded from the file.
    for (FEATURE_RECORD* s : systems) FREC_mark_out_of_date(s);
    ASSERT_EQ(UPDATE_do_update(), 0);

    std::vector<tag_t> before;
    std::vector<double> ys;
    for (FEATURE_RECORD* s : systems) {
        const std::vector<tag_t> curves = CurvesOf(s);
        ASSERT_EQ(curves.size(), 1u);
        // The array holds one end point in 0..2 and the other in 3..5. Equal y at both ends, with
        // z at 1200, means that the trace runs along x.
        const auto e = PlateFx::CurveEnds(curves[0]);
        SCOPED_TRACE(e[1]);
        EXPECT_NEAR(e[1], e[4], 0.01);
        EXPECT_NEAR(e[2], 1200, 0.01);
        EXPECT_NEAR(e[5], 1200, 0.01);
        // The smaller and the larger x are compared, so a trace drawn in either direction passes.
        EXPECT_NEAR(std::min(e[0], e[3]), 0, 0.01);
        EXPECT_NEAR(std::max(e[0], e[3]), 6500, 0.01);
        Attr::UserAttribute mark;
        EXPECT_TRUE(Attr::GetUserAttribute(curves[0], "ProfileSystem", Attr::TYPE_INTEGER, &mark));
        EXPECT_EQ(PlateFx::HostString(curves[0], "VUZ_MATERIAL"), "S235");
        ys.push_back(e[1]);
        before.push_back(curves[0]);

        std::vector<int> solids;
        static_cast<StiffenerSystem*>(s->GetParms())->GetSolidBodies(solids);
        ASSERT_EQ(solids.size(), 1u);
        // Length by height by thickness: 6500 x 150 x 12 = 11,700,000 cubic millimetres. The
        // tolerance is relative and comes to 11.7 cubic millimetres.
        const double volume = 6500.0 * 150 * 12;
        EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), volume, 1e-6 * volume);
        const auto box = PlateFx::BoxMm(static_cast<tag_t>(solids[0]));
        // The box keeps its minimum in 0..2 and its maximum in 3..5. The bar stands from 1210 to
        // 1360, which is its height of 150 and begins 10 above the trace.
        EXPECT_NEAR(box[2], 1210, 1e-6 * 1360);
        EXPECT_NEAR(box[5], 1360, 1e-6 * 1360);
        EXPECT_NEAR(box[0], 0, 1e-6 * 6500);
        EXPECT_NEAR(box[3], 6500, 1e-6 * 6500);
        // The bar may lie on either side of its trace or across it, as long as it stays within 12
        // of it. The width check below then fixes the thickness itself.
        EXPECT_GE(box[1], e[1] - 12 - 1e-6);
        EXPECT_LE(box[4], e[1] + 12 + 1e-6);
        EXPECT_NEAR(box[4] - box[1], 12, 1e-6 * 12);
    }
    // Only the y values are sorted. The list of earlier curves keeps the order of the systems,
    // because the last loop compares the two index by index.
    std::sort(ys.begin(), ys.end());
    const double expected[5] = {-2000, -1000, 0, 1000, 2000};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(ys[i], expected[i], 0.01);

    // The comparison after this update is by tag, so a curve that was deleted and drawn again in
    // the same place would fail.
    for (FEATURE_RECORD* s : systems) FREC_mark_out_of_date(s);
    ASSERT_EQ(UPDATE_do_update(), 0);
    for (std::size_t i = 0; i < systems.size(); ++i) EXPECT_EQ(CurvesOf(systems[i]), std::vector<tag_t>{before[i]});
}

}  // namespace
