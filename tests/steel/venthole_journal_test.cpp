// The vent-hole example journal run by `keelform run`: the saved part holds
// one steel vent holes feature with four holes along the guide, and its
// plate has lost the four 40 x 20 x 10 prisms, before and after an update of
// the reopened part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Finds the plate by size alone: the largest volume among the part's solid bodies. The start value
// of -1 comes back when no body qualifies, so a part without solids can't match an expected
// volume.
double VentJournalLargestSolidMm3(PART_part* part) {
    double largest = -1;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part))) {
        const tag_t t = OM_ask_object_tag(o);
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) continue;
        // A body object with no kernel body has nothing to measure and is skipped.
        if (const tag_t k = SOLID_ask_kernel_body(t)) largest = std::max(largest, PlateFx::VolumeMm3(k));
    }
    return largest;
}

TEST(VentHoleJournal, APlateBesideAFlatBarLosesFourHoles) {
    const std::string part = ::testing::TempDir() + "steel_cuts.prt";
    // A part left by an earlier run must not stand in for this run's output if the journal saves
    // nothing.
    std::remove(part.c_str());
    // The single quotes keep paths with spaces whole in the shell; only standard output is
    // dropped, so error text still shows.
    const std::string run = std::string("'") + KEELFORM_APP + "' run '" + KEELFORM_EXAMPLES_DIR +
                            "/steel_cuts.jou' --part '" + part + "' >/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);

    KEELFORM_init_zanqkun();
    PART_part* saved = PART_open(part.c_str());
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    std::vector<Ship::SteelVentHoles*> rows;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (auto* v = dynamic_cast<Ship::SteelVentHoles*>(r->GetParms())) rows.push_back(v);
    // Must stop the test here on a mismatch, since rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0]->GetNumVentOrigins(), 4);
    const double xs[4] = {50, 150, 250, 350};
    for (int i = 0; i < 4; ++i) {
        Math::Point3 o;
        rows[0]->GetVentOrigin(i, o);
        EXPECT_NEAR(o.x, xs[i], 1e-6) << i;
        // Accepts either side of the line y = 100: a hole at y = 80 or y = 120 passes.
        EXPECT_NEAR(std::fabs(o.y - 100), 20, 1e-4) << i;
        EXPECT_NEAR(o.z, 10, 1e-6) << i;
    }
    // 4,000,000 less 4 x 8,000 leaves 3,968,000 mm3, checked to within 4 mm3.
    const double plate = 1000.0 * 400 * 10, cut = 4 * 40.0 * 20 * 10;
    EXPECT_NEAR(VentJournalLargestSolidMm3(saved), plate - cut, 1e-6 * plate);
    // Marks each listed record so the update has work to do; otherwise the second measurement
    // could merely repeat the saved state.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved))) FREC_mark_out_of_date(r);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(VentJournalLargestSolidMm3(saved), plate - cut, 1e-6 * plate);
    PART_close_all();
}

}  // namespace
