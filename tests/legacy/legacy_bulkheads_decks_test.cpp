// The bulkheads, decks and inter-transverse frames builders of the earlier
// build: the instances they write (read back through the rule engine, also
// from the saved and reopened part), their edit mode, and their failures.
#include <cstdio>
#include <cstdlib>

#include "jax_legacy_builders.h"
#include "legacy_fixture.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/om.h"
#include "vemo/rule_value.h"

using namespace Vemo;
using namespace Vemo::ShipJA;
using LegacyFx::LegacyRules;
using LegacyFx::Text;

namespace {

// Creates the item and appends it, as creation alone does not put it into the list. ASSERT works
// here because the function returns nothing, but a failure leaves only this helper and the calling
// test goes on.
void addBulkhead(Ship::BulkHeadsBuilder* b, const char* name, double position, const char* frame) {
    BulkHeadListItemBuilder* item = nullptr;
    ASSERT_EQ(JAX_BULKHEADS_BUILDER_create_new_bulkhead_list_item(b, Text(name), position, Text(frame), false, &item), 0);
    b->GetBulkHeadList()->Append(item->ask_tag());
}

// Same steps as for a bulkhead. The directions used here are 0, 1 and 2, which are written to the
// part as "1", "2" and "3".
void addDeck(Ship::DecksBuilder* b, const char* name, double height, int direction) {
    DeckListItemBuilder* item = nullptr;
    ASSERT_EQ(JAX_DECKS_BUILDER_create_new_deck_list_item(b, Text(name), height, direction, false, &item), 0);
    b->GetDeckList()->Append(item->ask_tag());
}

// Turns the list into comparable lines of frame, position and name, in list order. std::to_string
// prints six decimals, so -50.0 at FR2 named BH_1 gives "FR2|-50.000000|BH_1".
std::vector<std::string> bulkheadsOf(Ship::BulkHeadsBuilder* b) {
    std::vector<std::string> out;
    // The list holds tags, so each one is turned back into its object before its values can be
    // read.
    for (tag_t t : b->GetBulkHeadList()->GetItems()) {
        auto* i = static_cast<BulkHeadListItemBuilder*>(OM::TAG_ask_pointer_of_tag(t));
        out.push_back(i->GetFrameName().str() + "|" + std::to_string(i->GetBulkHeadCoord()) + "|" +
                      i->GetBulkHeadName().str());
    }
    return out;
}

const std::vector<std::string> kCommon = {"orvoVersion", "categoryLayer", "categoryName"};

// Every parameter a writer of the earlier build may pass, so that a test sees
// which ones an instance holds.
const std::vector<std::string> kAll = {"orvoVersion",  "categoryLayer",    "categoryName", "newBulkHeadList",
                                       "newDeckList",  "newFrameList"};

// The common names come first and the builder's own after them, the same order as in kAll. The
// results are compared as vectors, so the order counts.
std::vector<std::string> withCommon(std::vector<std::string> own) {
    std::vector<std::string> all = kCommon;
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

}  // namespace

TEST_F(LegacyRules, BulkheadsAreSortedByFrameNumberAndNamedAutomatically) {
    auto* b = Ship::BulkHeadsBuilderFactory::Create(Cm(), nullptr);
    // The bulkheads are added in the order FR10, FR2, FR5, so neither the order of adding nor a
    // sort by text, which would put FR10 first, gives the expected result.
    addBulkhead(b, "aft", 100.25, "FR10");
    addBulkhead(b, "mid", -50.0, "FR2");
    addBulkhead(b, "fore", 300.0, "FR5");
    ASSERT_EQ(JAX_BULKHEADS_BUILDER_set_auto_bulk_head_name(b, Text("BH")), 0);
    ASSERT_EQ(JAX_BULKHEADS_BUILDER_set_auto_name_toggle(b, true), 0);
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "reopened" : "written");
        // Asking for the names in kAll also shows that the instance holds no deck list and no
        // frame list.
        EXPECT_EQ(Parameters("root:BulkHeads:", kAll), withCommon({"newBulkHeadList"}));
        EXPECT_EQ(Eval("root:BulkHeads:orvoVersion:"), "2");
        EXPECT_EQ(Eval("root:BulkHeads:categoryLayer:"), "205");
        EXPECT_EQ(Eval("root:BulkHeads:categoryName:"), "\"SHIP_GRID\"");
        // Sorting comes before naming: "mid" at FR2 was added second and becomes BH_1, while "aft"
        // at FR10 was added first and becomes BH_3. The positions stay with their frames.
        EXPECT_EQ(Eval("root:BulkHeads:newBulkHeadList:"),
                  "{{\"FR2\", -50.0, \"BH_1\"}, {\"FR5\", 300.0, \"BH_2\"}, {\"FR10\", 100.25, \"BH_3\"}}");
        EXPECT_EQ(Eval("root:BulkHeads:numBulkHeads:"), "3");
        EXPECT_EQ(CountOfClass("orvo_ship_parameter"), 1);
        if (!pass) Reopen();
    }

    // The edit reads the automatic names back as plain names; naming is not
    // stored.
    auto* edit = Ship::BulkHeadsBuilderFactory::Create(Cm(), RuleFeature("root:BulkHeads:"));
    // The entries come back in the sorted order in which they were written, with the given names
    // replaced for good.
    EXPECT_EQ(bulkheadsOf(edit), (std::vector<std::string>{"FR2|-50.000000|BH_1", "FR5|300.000000|BH_2",
                                                           "FR10|100.250000|BH_3"}));
    EXPECT_FALSE(edit->GetAutoNameToggle());
    EXPECT_EQ(edit->GetAutoBulkHeadName().str(), "");
    ASSERT_EQ(edit->commit_feature(nullptr), 0);
    EXPECT_EQ(Eval("root:BulkHeads:numBulkHeads:"), "3");
    // Still one instance after the second commit, so an edit changes the existing feature and adds
    // none beside it.
    EXPECT_EQ(CountOfClass("orvo_ship_bulkheads_01"), 1);
}

TEST_F(LegacyRules, ANameHoldingQuotesAndBackslashesStaysOneText) {
    // Written without escaping, this name would end its entry and begin another one, and the count
    // below would be 2. The backslash in the frame name tests the other character that needs
    // escaping.
    const char* name = "A\"},{\"X";
    const char* frame = "FR\\1";
    auto* b = Ship::BulkHeadsBuilderFactory::Create(Cm(), nullptr);
    addBulkhead(b, name, 10.0, frame);
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    EXPECT_EQ(Eval("root:BulkHeads:numBulkHeads:"), "1");
    Reopen();
    auto* edit = Ship::BulkHeadsBuilderFactory::Create(Cm(), RuleFeature("root:BulkHeads:"));
    // The edit reads the texts from the reopened part, so they must come back unchanged after
    // writing, saving and parsing.
    EXPECT_EQ(bulkheadsOf(edit), (std::vector<std::string>{std::string(frame) + "|10.000000|" + name}));
}

TEST_F(LegacyRules, AnEmptyListIsWrittenClosed) {
    auto* b = Ship::BulkHeadsBuilderFactory::Create(Cm(), nullptr);
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    // A list without entries must still be a complete list value, so that the count below can be
    // worked out from it as 0.
    EXPECT_EQ(Eval("root:BulkHeads:newBulkHeadList:"), "{}");
    EXPECT_EQ(Eval("root:BulkHeads:numBulkHeads:"), "0");
    auto* d = Ship::DecksBuilderFactory::Create(Cm(), nullptr);
    ASSERT_EQ(d->commit_feature(nullptr), 0);
    EXPECT_EQ(Eval("root:Decks:newDeckList:"), "{}");
    auto* it = Ship::ItFramesBuilderFactory::Create(Cm(), nullptr);
    ASSERT_EQ(it->commit_feature(nullptr), 0);
    EXPECT_EQ(Eval("root:InterTransverseFrames:newFrameList:"), "{}");
}

TEST_F(LegacyRules, DecksAreSortedByHeightWithTheirDirectionAsText) {
    auto* d = Ship::DecksBuilderFactory::Create(Cm(), nullptr);
    // The heights are added as 2500, 0 and 1200.125 to show the sorting, and the three directions
    // are all used once.
    addDeck(d, "MAIN", 2500.0, 1);
    addDeck(d, "TANK", 0.0, 0);
    addDeck(d, "MID", 1200.125, 2);
    ASSERT_EQ(d->commit_feature(nullptr), 0);
    Reopen();
    EXPECT_EQ(Parameters("root:Decks:", kAll), withCommon({"newDeckList"}));
    EXPECT_EQ(Eval("root:Decks:orvoVersion:"), "2");
    EXPECT_EQ(Eval("root:Decks:categoryLayer:"), "206");
    // The direction is written as a quoted number one higher than its value: MAIN was made with 1
    // and is written as "2", MID with 2 and written as "3".
    EXPECT_EQ(Eval("root:Decks:newDeckList:"),
              "{{0.0, \"TANK\", 1, \"1\"}, {1200.125, \"MID\", 1, \"3\"}, {2500.0, \"MAIN\", 1, \"2\"}}");
    EXPECT_EQ(Eval("root:Decks:numDecks:"), "3");

    auto* edit = Ship::DecksBuilderFactory::Create(Cm(), RuleFeature("root:Decks:"));
    std::vector<std::string> decks;
    for (tag_t t : edit->GetDeckList()->GetItems()) {
        auto* i = static_cast<DeckListItemBuilder*>(OM::TAG_ask_pointer_of_tag(t));
        decks.push_back(i->GetDeckName().str() + "|" + std::to_string(i->GetDeckCoord()) + "|" +
                        std::to_string(i->GetNormalDir()));
    }
    // Reading takes the one off again, so "3" becomes 2 and the items hold the directions they
    // were made with.
    EXPECT_EQ(decks, (std::vector<std::string>{"TANK|0.000000|0", "MID|1200.125000|2", "MAIN|2500.000000|1"}));

    // Automatic names follow the sorted order.
    ASSERT_EQ(JAX_DECKS_BUILDER_set_auto_deck_name(edit, Text("DK")), 0);
    ASSERT_EQ(JAX_DECKS_BUILDER_set_auto_name_toggle(edit, true), 0);
    ASSERT_EQ(edit->commit_feature(nullptr), 0);
    // Only the names change in this edit; heights, directions and order stay as they were stored.
    EXPECT_EQ(Eval("root:Decks:newDeckList:"),
              "{{0.0, \"DK_1\", 1, \"1\"}, {1200.125, \"DK_2\", 1, \"3\"}, {2500.0, \"DK_3\", 1, \"2\"}}");
}

TEST_F(LegacyRules, ADeckDirectionOutsideTheEnumerationWritesNothing) {
    auto* d = Ship::DecksBuilderFactory::Create(Cm(), nullptr);
    addDeck(d, "TANK", 0.0, 0);
    // The deck is made with a valid direction and changed afterwards, because creation turns
    // unknown values into 0, as the bindings tests show, while the setter stores them.
    addDeck(d, "ODD", 100.0, 0);
    // The list is still in the order of adding before the commit, so index 1 is the second deck.
    auto* odd = static_cast<DeckListItemBuilder*>(OM::TAG_ask_pointer_of_tag(d->GetDeckList()->GetItem(1)));
    ASSERT_EQ(JAX_DECK_LIST_ITEM_BUILDER_set_normal_dir(odd, 5), 0);
    try {
        d->commit_feature(nullptr);
        // Reached only when the commit does not throw, so a silent success fails the test.
        FAIL() << "the commit succeeded";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_INVALID_ARGUMENT);
        // The message has to name the deck at fault, so that a user can find it in a longer list.
        EXPECT_NE(e.askText().find("\"ODD\""), std::string::npos) << e.askText();
    }
    // Neither the decks instance nor the parameter instance that a successful commit brings may be
    // left, although the first deck of the list was valid.
    EXPECT_EQ(CountOfClass("orvo_ship_decks_01"), 0);
    EXPECT_EQ(CountOfClass("orvo_ship_parameter"), 0);
}

TEST_F(LegacyRules, AnEditWritesTheStoredVersionOrTheNewOneWhenItCannotBeRead) {
    // A stored version is kept; an instance whose version cannot be read
    // gets the new-instance version, never 0.
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {{"7", "7"}, {nullptr, "2"}, {"\"x\"", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        std::vector<std::pair<std::string, std::string>> params{{"newBulkHeadList", "{{\"FR1\", 0.0, \"B\"}}"}};
        // A null entry stands for an instance that has no version parameter at all; "\"x\"" stands
        // for one that holds a text where a number is needed.
        if (c.stored) params.push_back({"orvoVersion", c.stored});
        // Each case needs a part of its own, as all of them create an instance of the same name.
        NewPart();
        ASSERT_EQ(CreateByHand("BulkHeads", "orvo_ship_bulkheads_01", params), 0);
        auto* edit = Ship::BulkHeadsBuilderFactory::Create(Cm(), RuleFeature("root:BulkHeads:"));
        ASSERT_EQ(edit->commit_feature(nullptr), 0);
        EXPECT_EQ(Eval("root:BulkHeads:orvoVersion:"), c.written);
        // The list must come through the edit unchanged, whichever version is written.
        EXPECT_EQ(Eval("root:BulkHeads:newBulkHeadList:"), "{{\"FR1\", 0.0, \"B\"}}");
    }
}

TEST_F(LegacyRules, AnUnreadableEntryIsLeftOutOfAnEdit) {
    ASSERT_EQ(CreateByHand("Decks", "orvo_ship_decks_01",
                           {{"orvoVersion", "2"}, {"newDeckList", "{{0.0, \"A\", 1, \"1\"}, 7, {10.0, \"B\", 1, \"2\"}}"}}),
              0);
    auto* edit = Ship::DecksBuilderFactory::Create(Cm(), RuleFeature("root:Decks:"));
    // The bare 7 is not an entry of values and is dropped, so the entry after it moves up to index
    // 1. Its direction "2" reads as 1.
    ASSERT_EQ(edit->GetDeckList()->GetCount(), 2);
    auto* second = static_cast<DeckListItemBuilder*>(OM::TAG_ask_pointer_of_tag(edit->GetDeckList()->GetItem(1)));
    EXPECT_EQ(second->GetDeckName().str(), "B");
    EXPECT_EQ(second->GetNormalDir(), 1);
}

TEST_F(LegacyRules, InterTransverseRangesKeepTheirListOrder) {
    auto* it = Ship::ItFramesBuilderFactory::Create(Cm(), nullptr);
    // The ranges are added with falling frame numbers, and the last one starts and ends at the
    // same frame.
    for (auto r : {std::make_tuple("FR20", "FR30", 4), std::make_tuple("FR10", "FR20", 3),
                   std::make_tuple("FR7", "FR7", 1)}) {
        ItFrameListItemBuilder* item = nullptr;
        ASSERT_EQ(JAX_ITFRAMES_BUILDER_create_new_itframe_list_item(it, Text(std::get<0>(r)), Text(std::get<1>(r)),
                                                                    std::get<2>(r), false, &item),
                  0);
        it->GetItFrameList()->Append(item->ask_tag());
    }
    ASSERT_EQ(it->commit_feature(nullptr), 0);
    Reopen();
    EXPECT_EQ(Parameters("root:InterTransverseFrames:", kAll), withCommon({"newFrameList"}));
    EXPECT_EQ(Eval("root:InterTransverseFrames:orvoVersion:"), "2");
    EXPECT_EQ(Eval("root:InterTransverseFrames:categoryLayer:"), "204");
    // Unlike bulkheads and decks, ranges are not sorted: FR20 stays in front of FR10 and FR7.
    EXPECT_EQ(Eval("root:InterTransverseFrames:newFrameList:"),
              "{{\"FR20\", \"FR30\", 4}, {\"FR10\", \"FR20\", 3}, {\"FR7\", \"FR7\", 1}}");
    auto* edit = Ship::ItFramesBuilderFactory::Create(Cm(), RuleFeature("root:InterTransverseFrames:"));
    std::vector<std::string> ranges;
    for (tag_t t : edit->GetItFrameList()->GetItems()) {
        auto* i = static_cast<ItFrameListItemBuilder*>(OM::TAG_ask_pointer_of_tag(t));
        ranges.push_back(i->GetStartFrameName().str() + "-" + i->GetEndFrameName().str() + ":" +
                         std::to_string(i->GetNItFrames()));
    }
    EXPECT_EQ(ranges, (std::vector<std::string>{"FR20-FR30:4", "FR10-FR20:3", "FR7-FR7:1"}));
}

TEST_F(LegacyRules, AClassMissingFromTheRulePathFailsTheCommitAndLeavesThePartAsItWas) {
    // The last argument lets setenv replace a value that is already there.
    setenv("KEELFORM_RULE_PATH", "/nonexistent-folder", 1);
    // Changing the variable alone does not touch rule files that are already loaded; the reload
    // makes the new path count.
    KBL_reload_rule_files();
    // The builder and its item can still be made without the rule class, so the failure comes at
    // the commit.
    auto* b = Ship::BulkHeadsBuilderFactory::Create(Cm(), nullptr);
    addBulkhead(b, "B", 1.0, "FR1");
    try {
        b->commit_feature(nullptr);
        FAIL() << "the commit succeeded";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), KBL_ERR_UNKNOWN_CLASS);
        EXPECT_FALSE(e.askText().empty());
    }
    // The failed commit must leave no instance behind, neither of the bulkheads nor of the
    // parameter class.
    EXPECT_EQ(Instance("root:BulkHeads:"), nullptr);
    EXPECT_EQ(CountOfClass("orvo_ship_parameter"), 0);
}

// The bulkheads and decks the conversion test of the newer build converts (a
// CTest fixture runs this with KEELFORM_LEGACY_WALLS_PART set); the builders
// are gone, as the host destroys them after their commits.
TEST_F(LegacyRules, WritesTheBulkheadsAndDecksTheConversionReads) {
    const char* path = std::getenv("KEELFORM_LEGACY_WALLS_PART");
    // An ordinary run of the suite does not set the variable, so the test is skipped there and
    // writes no file.
    if (!path) GTEST_SKIP() << "KEELFORM_LEGACY_WALLS_PART names no part to write";
    auto* b = Ship::BulkHeadsBuilderFactory::Create(Cm(), nullptr);
    // The later frame is added first and has the lower position, so the result can only come from
    // sorting by frame number.
    addBulkhead(b, "MID", -50.0, "TF5");
    addBulkhead(b, "AFT", 100.0, "TF2");
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    auto* d = Ship::DecksBuilderFactory::Create(Cm(), nullptr);
    addDeck(d, "MAIN_DECK", 2500.0, 1);
    addDeck(d, "TANK_TOP", 0.0, 0);
    ASSERT_EQ(d->commit_feature(nullptr), 0);
    // The builders are deleted before the part is saved, so the file is written with the committed
    // features and no builder open.
    OM_delete_object(b);
    OM_delete_object(d);
    // A file from an earlier run is removed first, so that a save that fails cannot leave old data
    // for the conversion to read.
    std::remove(path);
    PART_save_as(m_part, path);
    // Fixes the data the conversion relies on; a change to the names, frames or positions here
    // changes its input as well.
    EXPECT_EQ(Eval("root:BulkHeads:newBulkHeadList:"), "{{\"TF2\", 100.0, \"AFT\"}, {\"TF5\", -50.0, \"MID\"}}");
}

// The frame range the conversion test of the newer build converts (a CTest
// fixture runs this with KEELFORM_LEGACY_RANGES_PART set).
TEST_F(LegacyRules, WritesTheFrameRangeTheConversionReads) {
    const char* path = std::getenv("KEELFORM_LEGACY_RANGES_PART");
    if (!path) GTEST_SKIP() << "KEELFORM_LEGACY_RANGES_PART names no part to write";
    auto* it = Ship::ItFramesBuilderFactory::Create(Cm(), nullptr);
    ItFrameListItemBuilder* item = nullptr;
    ASSERT_EQ(JAX_ITFRAMES_BUILDER_create_new_itframe_list_item(it, Text("TF1"), Text("TF3"), 2, false, &item), 0);
    it->GetItFrameList()->Append(item->ask_tag());
    ASSERT_EQ(it->commit_feature(nullptr), 0);
    // As with the walls part, the builder goes before the save and the old file is removed before
    // the new one is written.
    OM_delete_object(it);
    std::remove(path);
    PART_save_as(m_part, path);
    // One range from TF1 to TF3 with the count 2 is the whole input of the range conversion.
    EXPECT_EQ(Eval("root:InterTransverseFrames:newFrameList:"), "{{\"TF1\", \"TF3\", 2}}");
}
