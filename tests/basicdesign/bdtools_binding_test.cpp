// The tools through journals: the ship collection makes each tool, the
// journal reaches its selections and sub-builders by property, commits and
// destroys it, and what the commit did is read back from the model.
#include <string>
#include <vector>

#include "bdtools_fixture.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/body_topology.h"
#include "vemo/display.h"
#include "vemo/journal.h"

using namespace Vemo;

namespace {

class ToolJournals : public BdTools::ToolsTest {
public:
    // Journal text names an existing object by its tag after a hash, so tag 42 is written as #42.
    static std::string Tag(tag_t tag) { return "#" + std::to_string(tag); }
    static Journal::ReplayResult Run(const std::string& text) { return Journal::ReplayText(text, "tools.jou"); }
};

// Deck starts with 10 mm of S235 at offset 0, so the expected 18, S355 and 6 all differ from the
// starting values and cannot pass unless the commit wrote them. The deck is picked by one face of
// its body, and the results are read from the deck's own parameters.
TEST_F(ToolJournals, AJournalGivesADeckANewStockThroughTheEditStockTool) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    const tag_t face = BODY_ask_faces(FREC_ask_body(deck)).front();
    const Journal::ReplayResult r = Run(
        "$b = Features.ShipCollection(@work).CreateEditStockBuilder()\n"
        "$s = $b.ShipStructure\n"
        "$s.Add(object=" + Tag(face) + ")\n"
        "$p = $b.PlateStock\n"
        "$p.MaterialName = \"S355\"\n"
        "$t = $p.Thickness\n"
        "$t.Value = 18\n"
        "$o = $b.Offset\n"
        "$o.Value = 6\n"
        "$b.Commit()\n"
        "$b.Destroy()\n");
    // A failed replay ends the test here with the journal's message, before the deck is compared.
    ASSERT_EQ(r.code, 0) << r.message;
    auto* parms = DeckOf(deck);
    EXPECT_DOUBLE_EQ(SHIP_UTILS_EvaluateExpressionRHS(parms->GetStock()->GetThickness()), 18.0);
    EXPECT_EQ(parms->GetStock()->GetMaterialName().str(), "S355");
    EXPECT_DOUBLE_EQ(SHIP_UTILS_EvaluateExpressionRHS(parms->GetOffset()), 6.0);
}

// One plane at x = 1000 crosses the deck halfway along its 0 to 2000 length. The journal picks a
// curve of the resulting seam, not the seam feature itself.
TEST_F(ToolJournals, AJournalDeletesASeamByItsOnlyCurve) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    FEATURE_RECORD* seam = SeamByPlanes(deck, Vemo::Ship::BasicDesign::Seam::Erection, {1000});
    // The tag is read while the seam still exists, since Alive needs it after the commit, when the
    // record must no longer be dereferenced.
    const tag_t seamTag = OM_ask_object_tag(seam);
    const std::vector<tag_t> curves = SeamCurves(seam);
    // Taking front() of an empty vector is undefined, so the test stops here if the seam has no
    // curves.
    ASSERT_FALSE(curves.empty());
    const Journal::ReplayResult r = Run(
        "$b = Features.ShipCollection(@work).CreateDeleteSeamBuilder()\n"
        "$s = $b.Seams\n"
        "$s.Add(object=" + Tag(curves.front()) + ")\n"
        "$b.Commit()\n"
        "$b.Destroy()\n");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_FALSE(Alive(seam, seamTag));
}

// Tools with nothing picked commit without changing the model: no preview
// is shown, no feature changes, and each builder can be destroyed.
TEST_F(ToolJournals, ToolsWithNothingPickedCommitAndGo) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    // The count is taken after the deck is built and compared after the loop, so previews that
    // were already there do not matter.
    const std::size_t previews = DSS_PREVIEW_ask_bodies().size();
    const char* creators[] = {"CreateEditStockBuilder", "CreateDeleteSeamBuilder", "CreateEditWeldingBuilder",
                              "CreateDisplaySolidBuilder"};
    for (const char* creator : creators) {
        const Journal::ReplayResult r = Run(std::string("$b = Features.ShipCollection(@work).") + creator +
                                            "()\n"
                                            "$b.Commit()\n"
                                            "$b.Destroy()\n");
        // A non-fatal check lets the remaining tools run after one fails, and the creator's name
        // tells which it was.
        EXPECT_EQ(r.code, 0) << creator << ": " << r.message;
    }
    EXPECT_EQ(DSS_PREVIEW_ask_bodies().size(), previews);
    // 10 is the default thickness of Deck, so the stock must have come through all four commits
    // unchanged.
    EXPECT_DOUBLE_EQ(SHIP_UTILS_EvaluateExpressionRHS(DeckOf(deck)->GetStock()->GetThickness()), 10.0);
}

}  // namespace
