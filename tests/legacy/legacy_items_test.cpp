// The list items of the earlier build: what their factories store, what
// their accessors read and write, and the automation names they go by.
#include "jax_legacy_builders.h"
#include "legacy_fixture.h"
#include "vemo/om.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::ShipJA;
using LegacyFx::LegacyRules;
using LegacyFx::Text;

namespace {

// Copies the text and frees it, so the caller's handle is dead afterwards. A null handle reads
// "(null)", which keeps it apart from an empty text.
std::string taken(TEXT_p_t text) {
    std::string s = text ? TEXT_ask_utf8(text) : "(null)";
    TEXT_free(text);
    return s;
}

// The name comes back as memory the caller owns, so it is copied before SM_free releases it.
std::string journalName(const JAX_BASE_BUILDER* item) {
    char* name = item->ask_journal_class_name();
    std::string s = name;
    SM_free(name);
    return s;
}

}  // namespace

TEST_F(LegacyRules, ItemsKeepWhatTheyWereMadeWithAndTheirAccessorsChangeIt) {
    auto* bulkhead = BulkHeadListItemBuilderFactory::Create(m_part, Text("BH_A"), 1250.5, Text("FR10"), true);
    EXPECT_EQ(bulkhead->GetBulkHeadName().str(), "BH_A");
    EXPECT_DOUBLE_EQ(bulkhead->GetBulkHeadCoord(), 1250.5);
    TEXT_p_t frame = nullptr;
    ASSERT_EQ(JAX_BULKHEAD_LIST_ITEM_BUILDER_get_frame_name(bulkhead, &frame), 0);
    EXPECT_EQ(taken(frame), "FR10");
    ASSERT_EQ(JAX_BULKHEAD_LIST_ITEM_BUILDER_set_frame_name(bulkhead, Text("FR12")), 0);
    // taken() freed the first text, so `frame` is fetched again before it is read; the getter
    // fills the same variable with a new handle.
    ASSERT_EQ(JAX_BULKHEAD_LIST_ITEM_BUILDER_get_frame_name(bulkhead, &frame), 0);
    EXPECT_EQ(taken(frame), "FR12");
    EXPECT_EQ(journalName(bulkhead), "Features.BulkHeadListItemBuilder");

    // A frame name made empty stays empty.
    auto* unnamed = BulkHeadListItemBuilderFactory::Create(m_part, Text("X"), 0.0, Text(""), false);
    ASSERT_EQ(JAX_BULKHEAD_LIST_ITEM_BUILDER_get_frame_name(unnamed, &frame), 0);
    EXPECT_EQ(taken(frame), "");

    auto* range = ItFrameListItemBuilderFactory::Create(m_part, Text("FR20"), Text("FR30"), 4, false);
    EXPECT_EQ(range->GetStartFrameName().str(), "FR20");
    EXPECT_EQ(range->GetEndFrameName().str(), "FR30");
    EXPECT_EQ(range->GetNItFrames(), 4);
    EXPECT_EQ(journalName(range), "Features.ItFrameListItemBuilder");

    auto* row = TransFrameListItemBuilderFactory::Create(m_part, 10, 700.0, false);
    // Only the spacing is changed. The end frame still has to read 10 below, which shows that the
    // setter leaves its neighbour alone.
    ASSERT_EQ(JAX_TRANS_FRAME_LIST_ITEM_BUILDER_set_spacing(row, 650.25), 0);
    // Both start at 0, a value not expected from either getter, so one that returned 0 without
    // filling its output would be caught.
    double spacing = 0.0;
    int end = 0;
    ASSERT_EQ(JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_spacing(row, &spacing), 0);
    ASSERT_EQ(JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_end_frame(row, &end), 0);
    EXPECT_DOUBLE_EQ(spacing, 650.25);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(journalName(row), "Features.TransFrameListItemBuilder");
}

// The factory keeps directions 0, 1 and 2 and turns others, here 5 and -1, into 0. The setter does
// no such check: 5 goes in and 5 comes out, so code that reads the direction cannot count on the
// range 0 to 2.
TEST_F(LegacyRules, ADeckItemMadeWithAnUnknownDirectionIsPlusButTheAccessorStoresAnyValue) {
    const struct {
        int made;
        int held;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}};
    for (const auto& c : cases) {
        auto* deck = DeckListItemBuilderFactory::Create(m_part, Text("D"), 10.0, c.made, false);
        EXPECT_EQ(deck->GetNormalDir(), c.held) << "made with " << c.made;
    }
    auto* deck = DeckListItemBuilderFactory::Create(m_part, Text("MAIN"), 2500.0, 0, false);
    ASSERT_EQ(JAX_DECK_LIST_ITEM_BUILDER_set_normal_dir(deck, 5), 0);
    int direction = 0;
    ASSERT_EQ(JAX_DECK_LIST_ITEM_BUILDER_get_normal_dir(deck, &direction), 0);
    EXPECT_EQ(direction, 5);
    EXPECT_EQ(journalName(deck), "Features.DeckListItemBuilder");
}

// A null builder raises an exception and does not come back as a non-zero result. One getter and
// one setter, of different builders, stand for the rest.
TEST_F(LegacyRules, AccessorsRefuseANullBuilder) {
    double value = 0.0;
    EXPECT_THROW(JAX_TRANS_FRAME_LIST_ITEM_BUILDER_get_spacing(nullptr, &value), Error::Exception);
    EXPECT_THROW(JAX_BULKHEADS_BUILDER_set_auto_name_toggle(nullptr, true), Error::Exception);
}
