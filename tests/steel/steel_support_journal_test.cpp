// The README's steel-support journal run as a user runs it, through
// `keelform run`, on a copy of the grid journal's part: one HEB 100 support
// from the tank top to the tween deck where FR4 meets the centre line, a
// PL 20 cap at its foot and a PL 30 cap under the deck, each 20 thick, named
// "PROFILE" of "S235". The saved part is opened again and measured.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_SteelSupport_SchemaRegistrant.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// What a user measures of one extrusion of the support.
struct SupportJouBody {
    tag_t body = NULL_TAG;
    double volume = 0;
    std::array<double, 6> box{};
};

SupportJouBody SupportJouMeasure(tag_t extrude) {
    SupportJouBody m;
    FEATURE_RECORD* r = extrude ? FREC_ask_frec_of_object(extrude) : nullptr;
    if (!r) return m;
    const std::vector<tag_t> bodies = EXTRUDE_SHEET_ask_bodies(r);
    if (bodies.size() != 1) return m;
    m.body = bodies.front();
    m.volume = PlateFx::VolumeMm3(SOLID_ask_kernel_body(m.body));
    m.box = PlateFx::BoxMm(SOLID_ask_kernel_body(m.body));
    return m;
}

bool SupportJouNear(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); }

class SteelSupportJournal : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("steel_support.defaults", "steel_support_journal"); }
};

TEST_F(SteelSupportJournal, OneCappedSupportFromTheTankTopToTheTweenDeckNamedAndOfItsMaterial) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("steel_support.prt"));
    const AppTest::Outcome run =
        AppTest::keelform({"run", "examples/steel_support.jou", "--part", "build/examples/steel_support.prt"},
                          {{"KEELFORM_DEFAULTS", "examples/steel_support.defaults"},
                           {"RAREVIRE_CONFIG_DIR", "examples/support_config"}});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("saved "), std::string::npos) << run.out << run.err;

    PART_part* saved = PART_open(m_folder + "/build/examples/steel_support.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    std::vector<FEATURE_RECORD*> supports;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Ship::SteelSupport*>(r->GetParms())) supports.push_back(r);
    ASSERT_EQ(supports.size(), 1u);
    auto* p = static_cast<Ship::SteelSupport*>(supports[0]->GetParms());
    EXPECT_STREQ(p->GetSupportType(), "HEB");
    EXPECT_STREQ(p->GetSupportSize(), "100");
    // Three extrusions, one body each: the main member and both caps.
    EXPECT_EQ(FREC_ask_slave_features(supports[0]).size(), 3u);

    // HEB 100 is 2480 mm2; PL 20 is 150 x 150, PL 30 180 x 180; the caps lie
    // inside the 1200 between the decks.
    struct SupportJouPiece {
        const char* what;
        tag_t extrude;
        double z0, z1, area, width;
    } parts[] = {{"main", p->GetSlaveMainExtrude(), 20, 1180, 2480, 100},
                 {"start cap", p->GetSlaveStartExtrude(), 0, 20, 150 * 150, 150},
                 {"end cap", p->GetSlaveEndExtrude(), 1180, 1200, 180 * 180, 180}};
    for (const SupportJouPiece& c : parts) {
        SCOPED_TRACE(c.what);
        const SupportJouBody m = SupportJouMeasure(c.extrude);
        ASSERT_NE(m.body, NULL_TAG);
        EXPECT_TRUE(SupportJouNear(m.volume, c.area * (c.z1 - c.z0))) << m.volume;
        EXPECT_TRUE(SupportJouNear(m.box[2], c.z0)) << m.box[2];
        EXPECT_TRUE(SupportJouNear(m.box[5], c.z1)) << m.box[5];
        // Centred where FR4 (x = 2800) meets the centre line.
        EXPECT_TRUE(SupportJouNear((m.box[0] + m.box[3]) / 2, 2800)) << m.box[0] << " " << m.box[3];
        EXPECT_TRUE(SupportJouNear((m.box[1] + m.box[4]) / 2, 0)) << m.box[1] << " " << m.box[4];
        EXPECT_TRUE(SupportJouNear(m.box[3] - m.box[0], c.width)) << m.box[0] << " " << m.box[3];
        EXPECT_EQ(PlateFx::HostString(m.body, "VUZ_NAME"), "PROFILE");
        EXPECT_EQ(PlateFx::HostString(m.body, "VUZ_MATERIAL"), "S235");
    }
}

}  // namespace
