// The delete-seam tool on seams laid by planes across decks: a picked curve
// takes its plane out of the seam, the seam goes with its last definition,
// a curve of another feature only brings that feature up to date, and the
// user's work part stays.
#include <algorithm>
#include <vector>

#include "bdtools_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_DeleteSeamBuilder_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"

using namespace Vemo;
using Ship::BasicDesign::Seam;
using ShipJA::BasicDesign::DeleteSeamBuilder;

namespace {

class DeleteSeamTool : public BdTools::ToolsTest {
public:
    DeleteSeamBuilder* NewDeleteSeam(const std::vector<tag_t>& curves) {
        DeleteSeamBuilder* b = ShipJA::BasicDesign::DeleteSeamBuilderFactory::Create(m_part);
        for (tag_t c : curves) b->GetSeams()->Add(c);
        return b;
    }
    static int PlaneCount(FEATURE_RECORD* seam) {
        return static_cast<Seam*>(seam->GetParms())->GetDefinitionPlanesLength();
    }
    static bool Rebuilt(FEATURE_RECORD* record) {
        const std::vector<tag_t>& rebuilt = Update::AskLastReport().rebuilt;
        return std::find(rebuilt.begin(), rebuilt.end(), OM_ask_object_tag(record)) != rebuilt.end();
    }
};

// Two planes make the seam; deleting a curve of one leaves the other plane
// and its curves; deleting a curve of the last one deletes the seam with
// its curves.
TEST_F(DeleteSeamTool, ACurveTakesItsPlaneOutAndTheLastPlaneTakesTheSeam) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    FEATURE_RECORD* seam = SeamByPlanes(deck, Seam::Erection, {500, 1500});
    const tag_t seamTag = OM_ask_object_tag(seam);
    const std::vector<tag_t> before = SeamCurves(seam);
    ASSERT_GE(before.size(), 2u);
    ASSERT_EQ(PlaneCount(seam), 2);

    DeleteSeamBuilder* first = NewDeleteSeam({before.front()});
    EXPECT_EQ(first->validate_nothrow(), 0);
    EXPECT_EQ(first->commit(), NULL_TAG);
    ASSERT_TRUE(Alive(seam, seamTag));
    EXPECT_EQ(PlaneCount(seam), 1);
    const std::vector<tag_t> after = SeamCurves(seam);
    EXPECT_FALSE(after.empty());
    EXPECT_LT(after.size(), before.size());
    JAX_destroy_builder(first);

    DeleteSeamBuilder* last = NewDeleteSeam({after.front()});
    last->commit();
    EXPECT_FALSE(Alive(seam, seamTag));
    for (tag_t curve : after) EXPECT_EQ(OM::TAG_ask_pointer_of_tag(curve), nullptr) << "curve " << curve;
    JAX_destroy_builder(last);
}

// Curves of two seams are handled feature by feature; a curve that another
// feature made brings only that feature up to date; objects no feature made
// are passed over. The user's work part is the work part afterwards.
TEST_F(DeleteSeamTool, EachFeatureIsHandledOnceAndOtherCurvesOnlyUpdateTheirFeature) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    FEATURE_RECORD* one = SeamByPlanes(deck, Seam::Erection, {500});
    FEATURE_RECORD* two = SeamByPlanes(deck, Seam::Straking, {700, 1500});
    const tag_t oneTag = OM_ask_object_tag(one), twoTag = OM_ask_object_tag(two);
    const double a[3] = {0, 0, 6000}, b[3] = {100, 0, 6000};
    const tag_t deckCurve = CURVE_create_line(a, b);
    es_dcurve_create_link_rec(deckCurve, OM_ask_object_tag(deck));
    const tag_t loose = CURVE_create_line(a, b);
    const std::vector<tag_t> oneCurves = SeamCurves(one), twoCurves = SeamCurves(two);
    ASSERT_FALSE(oneCurves.empty());
    ASSERT_FALSE(twoCurves.empty());
    PART_part* user = UserPart();

    DeleteSeamBuilder* tool = NewDeleteSeam({twoCurves.front(), loose, deckCurve, oneCurves.front()});
    tool->commit();

    EXPECT_EQ(CONTEXT_ask_work_part(), user);
    EXPECT_FALSE(Alive(one, oneTag)) << "its only plane went";
    ASSERT_TRUE(Alive(two, twoTag));
    EXPECT_EQ(PlaneCount(two), 1);
    EXPECT_TRUE(Rebuilt(deck)) << "the deck's own curve asks for an update only";
    EXPECT_NE(OM::TAG_ask_pointer_of_tag(deckCurve), nullptr);
    JAX_destroy_builder(tool);
}

// Nothing picked: nothing changes, and the update still runs.
TEST_F(DeleteSeamTool, AnEmptySelectionChangesNothing) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    FEATURE_RECORD* seam = SeamByPlanes(deck, Seam::Erection, {500});
    DeleteSeamBuilder* tool = NewDeleteSeam({});
    tool->commit();
    EXPECT_TRUE(Alive(seam, OM_ask_object_tag(seam)));
    EXPECT_EQ(PlaneCount(seam), 1);
    JAX_destroy_builder(tool);
}

}  // namespace
