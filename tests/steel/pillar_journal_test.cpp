// The README's pillar journal run by `keelform run` on a copy of the part
// the grid journal saves, with the grid's customer defaults: the saved part
// reopens with one pillar of the library's 100 x 100 section standing on the
// tank top at FR4 and LY_0_A and reaching the tween deck.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_PillarParms_SchemaRegistrant.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

class PillarJournalFixture : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("ship_grid.defaults", "pillar_example"); }
};

TEST_F(PillarJournalFixture, OnePillarFromTheTankTopToTheTweenDeck) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("pillar.prt"));
    const std::string run = std::string("KEELFORM_DEFAULTS='") + KEELFORM_EXAMPLES_DIR + "/ship_grid.defaults' '" +
                            KEELFORM_APP + "' run examples/pillar.jou --part build/examples/pillar.prt >/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);

    PART_part* saved = PART_open(m_folder + "/build/examples/pillar.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    std::vector<FEATURE_RECORD*> pillars;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Ship::PillarParms*>(r->GetParms())) pillars.push_back(r);
    ASSERT_EQ(pillars.size(), 1u);
    FEATURE_RECORD* pillar = pillars.front();
    EXPECT_TRUE(FREC_ask_tool_bodies(pillar).empty()) << "one body, no pieces beside it";
    const tag_t body = FREC_ask_kernel_body(pillar);
    ASSERT_NE(body, NULL_TAG);

    const double volume = 100.0 * 100.0 * 1200.0;
    EXPECT_NEAR(PlateFx::VolumeMm3(body), volume, 1e-6 * volume);
    const std::array<double, 6> box = PlateFx::BoxMm(body);
    const std::array<double, 6> expected = {2750, -50, 0, 2850, 50, 1200};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-6 * 2850) << i;

    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    ASSERT_EQ(n, 6);
    for (int i = 0; i < n; ++i) {
        FEATURE_RECORD* owner = nullptr;
        int piece = 0;
        EXPECT_EQ(FREF_ask_face_label_of_face(faces[i], &owner, &piece), Ship::PillarParms::kFirstFaceLabel + i);
        EXPECT_EQ(owner, pillar);
    }
    SM_free(faces);
}

}  // namespace
