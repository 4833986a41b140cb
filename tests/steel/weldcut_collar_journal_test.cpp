// The weld-cut and collar-plate journal run as a user runs it, through
// `keelform run`: a plate crossed by a flat bar gets a 6 x 6 weld cut at one
// of its corners and a collar plate where the bar passes through it. The
// saved part is opened again, updated and measured.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_SteelCollarPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_WeldCut_SchemaRegistrant.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

class WeldCollarJournal : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("ship_grid.defaults", "weld_collar_journal"); }
};

template <class Parms>
std::vector<Parms*> WeldCollarJouOfClass(PART_part* part) {
    std::vector<Parms*> out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (auto* p = dynamic_cast<Parms*>(r->GetParms())) out.push_back(p);
    return out;
}

TEST_F(WeldCollarJournal, CornerWeldCutAndCollarPlateOnTheReopenedPart) {
    const AppTest::Outcome run = AppTest::keelform(
        {"run", "examples/steel_cuts_weld_collar.jou", "--part", "build/examples/steel_cuts_weld_collar.prt"}, {});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("saved "), std::string::npos) << run.out << run.err;

    PART_part* saved = PART_open(m_folder + "/build/examples/steel_cuts_weld_collar.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    ASSERT_EQ(UPDATE_do_update(), 0);

    // The collar plate: 40 x 30, 10 thick, on the plate's face at y = 510,
    // stamped with its part identifier.
    const std::vector<Ship::SteelCollarPlate*> collars = WeldCollarJouOfClass<Ship::SteelCollarPlate>(saved);
    ASSERT_EQ(collars.size(), 1u);
    const tag_t collar = collars[0]->AskOwningBody();
    ASSERT_NE(collar, NULL_TAG);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(collar)), 40.0 * 30.0 * 10.0, 1e-6);
    const std::array<double, 6> box = PlateFx::BoxMm(SOLID_ask_kernel_body(collar));
    EXPECT_NEAR(box[1], 510, 1e-6);
    EXPECT_NEAR(box[4], 520, 1e-6);
    EXPECT_EQ(PlateFx::HostString(collar, "VUZ_TYPE_PART_ID"), "CP-01");

    // The weld cut: the 6 x 6 square is centred on the picked point (195,
    // 500, 300) of the top edge, 5 from the corner; whatever its turn, the
    // edge halves it: half of it lies in the plate, cut through the plate's
    // 10 of thickness.
    const std::vector<Ship::WeldCut*> cuts = WeldCollarJouOfClass<Ship::WeldCut>(saved);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(cuts[0]->GetPlacementThickness(), 10.0, 1e-9);
    FEATURE_RECORD* extrude = FREC_ask_frec_of_object(cuts[0]->GetSlaveExtrude());
    ASSERT_NE(extrude, nullptr);
    tag_t plate = NULL_TAG;
    EXTRUDE_SHEET_ask_boolean(extrude, nullptr, nullptr, &plate);
    ASSERT_NE(plate, NULL_TAG);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 400.0 * 10.0 * 400.0 - 36.0 / 2 * 10.0, 1e-6);
    for (tag_t face : FREC_ask_top_faces(extrude)) EXPECT_NE(PlateFx::HostString(face, "MK_TYPE"), "<none>");
}

}  // namespace
