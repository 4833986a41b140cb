// The README's pillar-system journal run by `keelform run` on a copy of the
// part the grid journal saves: each of its two point pairs gives a pillar
// system feature whose solid is the library's 100 x 100 section from the
// pair's foot to its head. A system keeps its axes in the file and makes its
// solids again on update, so the reopened part is updated before measuring.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "vemo/feature.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

class PillarSystemJournalFixture : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("ship_grid.defaults", "pillar_system_example"); }
};

TEST_F(PillarSystemJournalFixture, TwoPointPairsGiveTwoPillarsFromTheTankTop) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("pillar_system.prt"));
    const std::string run = std::string("KEELFORM_DEFAULTS='") + KEELFORM_EXAMPLES_DIR + "/ship_grid.defaults' '" +
                            KEELFORM_APP +
                            "' run examples/pillar_system.jou --part build/examples/pillar_system.prt >/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);

    PART_part* saved = PART_open(m_folder + "/build/examples/pillar_system.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    std::vector<Ship::BasicDesign::PillarSystem*> systems;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (auto* s = dynamic_cast<Ship::BasicDesign::PillarSystem*>(r->GetParms())) systems.push_back(s);
    ASSERT_EQ(systems.size(), 2u);
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Ship::BasicDesign::PillarSystem*>(r->GetParms())) FREC_mark_out_of_date(r);
    ASSERT_EQ(UPDATE_do_update(), 0);

    const struct {
        double x, height;
    } expected[] = {{2800, 1200}, {5600, 900}};
    for (std::size_t i = 0; i < systems.size(); ++i) {
        SCOPED_TRACE("pillar " + std::to_string(i));
        std::vector<int> bodies;
        systems[i]->GetSolidBodies(bodies);
        ASSERT_EQ(bodies.size(), 1u);
        const tag_t body = static_cast<tag_t>(bodies[0]);
        const double volume = 100.0 * 100.0 * expected[i].height;
        EXPECT_NEAR(PlateFx::VolumeMm3(body), volume, 1e-6 * volume);
        const std::array<double, 6> box = PlateFx::BoxMm(body);
        const std::array<double, 6> want = {expected[i].x - 50, -50, 0, expected[i].x + 50, 50, expected[i].height};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], want[k], 1e-6 * 5650) << k;
    }
}

// A point pair still missing its second point makes a pillar system that
// places nothing: the run keeps it, as the journal asked, and says so.
TEST_F(PillarSystemJournalFixture, ARunSaysWhichSystemPlacesNoPillar) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("pillar_warning.prt"));
    {
        std::ofstream journal("pillar_warning.jou");
        journal << "$psb = Features.ShipCollection(@work).CreatePillarSystemBuilder(pillarsystem=null)\n"
                   "$psb.Type = Points\n"
                   "$pairs = $psb.PointPairList\n"
                   "$foot = PointCollection(@work).CreatePoint(coordinates=(2800, 0, 0))\n"
                   "$half = $psb.CreatePointPairBuilder()\n"
                   "$half.Point1 = $foot\n"
                   "$pairs.Append(object=$half)\n"
                   "$stock = $psb.StockData\n"
                   "$stock.SetSectionType(strsectiontype=\"SHS_100\")\n"
                   "$pillars = $psb.Commit()\n"
                   "$psb.Destroy()\n";
    }
    const std::string run = std::string("KEELFORM_DEFAULTS='") + KEELFORM_EXAMPLES_DIR + "/ship_grid.defaults' '" +
                            KEELFORM_APP +
                            "' run pillar_warning.jou --part build/examples/pillar_warning.prt >/dev/null 2>warning.txt";
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream in("warning.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("warning 3686746: The system places no member: its definition gives no trace curve."),
              std::string::npos)
        << err;
}

}  // namespace
