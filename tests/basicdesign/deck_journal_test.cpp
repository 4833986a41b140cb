// The README's whole-deck journal: on a copy of the part the grid journal
// saves, one deck plate system on the tween deck bounded by the main
// dimensions' limit planes, one region point, S235 10 mm. The saved part
// reopens with the deck's trimmed, labelled sheet and its plate data; an
// update gives it its thick solid beside the model and the deck's display
// preferences.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
namespace BDU = Vemo::Ship::BasicDesign::Utils;

namespace {

std::vector<FEATURE_RECORD*> Decks(PART_part* part) {
    std::vector<FEATURE_RECORD*> decks;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (dynamic_cast<Ship::BasicDesign::Deck*>(r->GetParms())) decks.push_back(r);
    return decks;
}

double AmountOf(tag_t topol) {
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &topol, 0.99, nullptr, &amount, &mass, centre, nullptr, nullptr);
    return amount;
}

class WholeDeckJournal : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("whole_deck.defaults", "whole_deck"); }
};

TEST_F(WholeDeckJournal, OneDeckOverTheWholeTweenDeckWithItsPlateDataSolidAndDisplay) {
    // The grid part as the README makes it, saved, then copied.
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("whole_deck.prt"));
    PART_part* copy = PART_open(m_folder + "/build/examples/whole_deck.prt");
    ASSERT_NE(copy, nullptr);
    CONTEXT_set_work_part(copy);
    const Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/whole_deck.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_save(copy);
    PART_close_all();

    PART_part* saved = PART_open(m_folder + "/build/examples/whole_deck.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    std::vector<FEATURE_RECORD*> decks = Decks(saved);
    ASSERT_EQ(decks.size(), 1u);
    FEATURE_RECORD* deck = decks.front();
    const tag_t body = FREC_ask_body(deck);
    const tag_t sheet = FREC_ask_kernel_body(deck);
    ASSERT_NE(sheet, NULL_TAG);

    // One face of 30500 x 5000 at z = 1200: x -500 .. 30000, y -2500 .. 2500.
    const std::vector<tag_t> faces = PlateFx::KernelFaces(sheet);
    ASSERT_EQ(faces.size(), 1u);
    const double area = 30500.0 * 5000.0;
    EXPECT_NEAR(AmountOf(faces[0]) * 1e6, area, 1e-6 * area);
    const std::array<double, 6> box = PlateFx::BoxMm(sheet);
    const std::array<double, 6> expected = {-500, -2500, 1200, 30000, 2500, 1200};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-6 * 30000) << i;
    FEATURE_RECORD* labelled = nullptr;
    int piece = 0;
    EXPECT_EQ(FREF_ask_face_label_of_face(faces[0], &labelled, &piece), 10000);
    EXPECT_EQ(labelled, deck);
    UString type;
    ASSERT_TRUE(BDU::AskBodyTypeAttribute(static_cast<int>(sheet), type));
    EXPECT_EQ(type.str(), "Deck");
    EXPECT_EQ(PlateFx::HostString(body, "VUZ_MATERIAL"), "S235");
    EXPECT_EQ(PlateFx::HostString(body, "VUZ_SIZE"), "10.000000");
    const tag_t face = BODY_ask_faces(body).front();
    Attr::UserAttribute moulding;
    ASSERT_TRUE(Attr::GetUserAttribute(face, "MK_TYPE", Attr::TYPE_STRING, &moulding));
    EXPECT_EQ(moulding.value.GetString().str(), "MOLDINGLINE");
    EXPECT_EQ(moulding.category.str(), "Plate Attributes");
    EXPECT_TRUE(moulding.locked);

    // An update builds the plate's solid beside the model: 10 mm upwards
    // from the mould face.
    FREC_mark_out_of_date(deck);
    ASSERT_EQ(UPDATE_do_update(), 0);
    auto* parms = dynamic_cast<Ship::BasicDesign::Deck*>(deck->GetParms());
    std::vector<int> solids;
    parms->GetSolidBodies(solids);
    ASSERT_EQ(solids.size(), 1u);
    const double volume = area * 10;
    EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), volume, 1e-6 * volume);
    const std::array<double, 6> solidBox = PlateFx::BoxMm(static_cast<tag_t>(solids[0]));
    EXPECT_NEAR(solidBox[2], 1200, 1e-6);
    EXPECT_NEAR(solidBox[5], 1210, 1e-6);
    EXPECT_EQ(DISPLAY_ask_color(FREC_ask_body(deck)), 130);
    EXPECT_EQ(PART_ask_layer(FREC_ask_body(deck)), 21);
}

}  // namespace
