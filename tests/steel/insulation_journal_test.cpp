// The example insulation journal replayed from the source tree as
// `keelform run` replays it with the example's customer defaults: the saved
// part holds one insulation on the deck, 50 thick on the deck and 150 high
// up the bar, with its volume, box and quantities as reopened from the file,
// and brought up to date it gives the same layer and quantities.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// What a user sees of the part's insulation.
struct InsulationSeen {
    int count = 0;
    int profiles = 0;  // bodies the layer climbs
    double volume = 0;  // mm3, of the layer's bodies
    std::array<double, 6> box{};  // mm, of the layer's body
    std::string material;
    double thickness = 0, height = 0;
    std::vector<double> quantities;  // "VUZ_AREA", "VUZ_VOLUME", "VUZ_MASS" of the body
};

double Quantity(tag_t body, const char* title) {
    Attr::UserAttribute a;
    if (Attr::GetUserAttribute(body, title, Attr::TYPE_REAL, &a)) return a.value.GetReal();
    if (Attr::GetUserAttribute(body, title, Attr::TYPE_STRING, &a)) return std::atof(a.value.GetString().str().c_str());
    return -1;
}

InsulationSeen InsulationOf(PART_part* part) {
    InsulationSeen seen;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        auto* p = dynamic_cast<Ship::SteelInsulation*>(r->GetParms());
        if (!p) continue;
        ++seen.count;
        seen.material = p->GetMaterialName().str();
        seen.profiles = p->GetNumProfileBodies();
        seen.thickness = EXP_ask_value_of_exp(p->GetThickness());
        seen.height = EXP_ask_value_of_exp(p->GetInsulationHeight());
        seen.volume = PlateFx::VolumeMm3(FREC_ask_kernel_body(r));
        seen.box = PlateFx::BoxMm(FREC_ask_kernel_body(r));
        const tag_t body = FREC_ask_body(r);
        for (const char* title : {"VUZ_AREA", "VUZ_VOLUME", "VUZ_MASS"}) seen.quantities.push_back(Quantity(body, title));
    }
    return seen;
}

class InsulationJournal : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("insulation.defaults", "insulation_example"); }
};

TEST_F(InsulationJournal, SavesTheLayerThatReopensAndUpdatesToTheSame) {
    PART_part* work = PlateFx::NewPart(m_folder + "/insulation.prt");
    const Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/insulation.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(UPDATE_do_update(), 0);
    const InsulationSeen made = InsulationOf(work);
    ASSERT_EQ(made.count, 1);
    EXPECT_EQ(made.material, "Rockwool");
    EXPECT_EQ(made.thickness, 50);
    EXPECT_EQ(made.height, 150);
    EXPECT_EQ(made.profiles, 1) << "the bar standing on the deck";
    ASSERT_GT(made.volume, 0);
    ASSERT_EQ(made.quantities.size(), 3u);
    EXPECT_NEAR(made.quantities[1], made.volume, 1e-6 * made.volume);
    EXPECT_NEAR(made.quantities[2], made.volume * 1.2e-07, 1e-6 * made.volume * 1.2e-07);
    PART_save(work);

    PART_close_all();
    PART_part* saved = PART_open(m_folder + "/insulation.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    // What the file holds: the layer 50 thick over the deck's 2000 x 1000
    // but for the bar's foot, and the bar's sides and top covered up to
    // 150 above the deck.
    const InsulationSeen reopened = InsulationOf(saved);
    ASSERT_EQ(reopened.count, 1);
    EXPECT_NEAR(reopened.volume, 111100000, 1e-6 * 111100000);
    const std::array<double, 6> box = {0, 0, 10, 2000, 1000, 160};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(reopened.box[i], box[i], 1e-6) << "box coordinate " << i;
    ASSERT_EQ(reopened.quantities.size(), 3u);
    EXPECT_NEAR(reopened.quantities[0], 2202000, 1e-6 * 2202000) << "the insulated area";
    EXPECT_NEAR(reopened.quantities[1], 111100000, 1e-6 * 111100000);
    EXPECT_NEAR(reopened.quantities[2], 111100000 * 1.2e-07, 1e-6 * 111100000 * 1.2e-07);
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Ship::SteelInsulation*>(f->GetParms())) FREC_mark_out_of_date(f);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const InsulationSeen updated = InsulationOf(saved);
    ASSERT_EQ(updated.count, 1);
    EXPECT_NEAR(updated.volume, made.volume, 1e-6 * made.volume);
    EXPECT_EQ(updated.material, made.material);
    EXPECT_EQ(updated.profiles, 1);
    ASSERT_EQ(updated.quantities.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(updated.quantities[i], made.quantities[i], 1e-6 * std::abs(made.quantities[i])) << i;
}

}  // namespace
