// The earlier build's automation bindings, reached as the host reaches them:
// the exports of its own library loaded beside the module (the program holds
// the same classes itself, without bindings), on builders its factories make.
// A suite of its own: its first test sees classes no call has initialised.
#include <algorithm>
#include <string>
#include <vector>

#include "jax_legacy_builders.h"
#include "legacy_fixture.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/jam_list.h"
#include "vemo/jam_registration_log.h"
#include "vemo/journal.h"
#include "vemo/om.h"
#include "vemo/om_library.h"

using namespace Vemo;
using LegacyFx::LegacySymbol;
using LegacyFx::Text;

namespace {

// The library's factories and exports, as pointers of their own types.
template <class Builder>
Builder* bindMake(const char* factory) {
    // The export is looked up by name, so the pointer type written here must match the factory's
    // real signature; the compiler cannot check it against the library.
    auto create = LegacySymbol<Builder* (*)(CM_part*, FEATURE_RECORD*)>(factory);
    // EXPECT only records the failure, because ASSERT cannot be used in a function that returns a
    // value. The null check on the next line then keeps the pointer from being called.
    EXPECT_NE(create, nullptr) << factory;
    // A null feature record asks for a builder of a new feature; the edit tests pass the record of
    // an existing feature in its place. A caller gets null when the factory is not found, so the
    // tests check the builder before they use it.
    return create ? create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr) : nullptr;
}

// The string is the mangled form of Vemo::Ship::BulkHeadsBuilderFactory::Create(CM_part*,
// FEATURE_RECORD*). Each name stands behind its length, such as 23 for BulkHeadsBuilderFactory, so
// another namespace, class name or parameter type needs another string. The sibling functions
// below follow the same pattern.
Ship::BulkHeadsBuilder* bindBulkHeads() {
    return bindMake<Ship::BulkHeadsBuilder>("_ZN4Vemo4Ship23BulkHeadsBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
}
Ship::DecksBuilder* bindDecks() {
    return bindMake<Ship::DecksBuilder>("_ZN4Vemo4Ship19DecksBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
}
Ship::ItFramesBuilder* bindItFrames() {
    return bindMake<Ship::ItFramesBuilder>("_ZN4Vemo4Ship22ItFramesBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
}
Ship::FrameBarOutBuilder* bindFrameBarOut() {
    return bindMake<Ship::FrameBarOutBuilder>(
        "_ZN4Vemo4Ship25FrameBarOutBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
}
Ship::TransFrameBuilder* bindTransFrame() {
    return bindMake<Ship::TransFrameBuilder>(
        "_ZN4Vemo4Ship24TransFrameBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
}

// Calls an export of the shape int(const Object*, Value*), with both types deduced from the
// arguments. The lookup goes by name alone, so a pointer to the wrong class or value type still
// compiles and calls the export through a wrong signature.
template <class Object, class Value>
int bindGet(const char* name, const Object* object, Value* value) {
    auto get = LegacySymbol<int (*)(const Object*, Value*)>(name);
    EXPECT_NE(get, nullptr) << name;
    // The tests expect 0 or a named error code, so -1 for an export that was not found also fails
    // the caller's own check.
    return get ? get(object, value) : -1;
}

// Value is deduced from the argument and becomes part of the signature called: 5 calls the export
// with an int, true with a bool. A Text helper must therefore be cast to const TEXT_s* by the
// caller, or the export would be called with the helper object itself.
template <class Object, class Value>
int bindSet(const char* name, Object* object, Value value) {
    auto set = LegacySymbol<int (*)(Object*, Value)>(name);
    EXPECT_NE(set, nullptr) << name;
    return set ? set(object, value) : -1;
}

// A text getter's value as a string; the fresh text is freed.
template <class Object>
std::string bindText(const char* name, const Object* object) {
    TEXT_s* text = nullptr;
    EXPECT_EQ(bindGet(name, object, &text), 0) << name;
    // A null text becomes "(null)", which keeps it apart from an empty text in the comparisons.
    // The characters are copied into the string here, before the text they belong to is freed.
    std::string out = text ? TEXT_ask_utf8(text) : "(null)";
    TEXT_free(text);
    return out;
}

// Makes an item through the builder's export but does not append it, so the builder's list stays
// as it was. The true passed at the end is the argument that a journal calls isseed.
ShipJA::BulkHeadListItemBuilder* bindNewBulkhead(const Ship::BulkHeadsBuilder* b, const char* name, double z,
                                                 const char* frame) {
    auto create = LegacySymbol<int (*)(const Ship::BulkHeadsBuilder*, const TEXT_s*, double, const TEXT_s*, bool,
                                       ShipJA::BulkHeadListItemBuilder**)>(
        "XJA_BULKHEADS_BUILDER_create_new_bulkhead_list_item");
    // The pointer starts as null so that a call that hands out nothing is caught by the callers'
    // null checks.
    ShipJA::BulkHeadListItemBuilder* item = nullptr;
    EXPECT_EQ(create(b, Text(name), z, Text(frame), true, &item), 0);
    return item;
}

// The direction is a plain int, so that tests can pass values outside the enumeration, such as 5
// or -1.
ShipJA::DeckListItemBuilder* bindNewDeck(const Ship::DecksBuilder* b, const char* name, double z, int direction) {
    auto create = LegacySymbol<int (*)(const Ship::DecksBuilder*, const TEXT_s*, double, int, bool,
                                       ShipJA::DeckListItemBuilder**)>("XJA_DECKS_BUILDER_create_new_deck_list_item");
    ShipJA::DeckListItemBuilder* item = nullptr;
    EXPECT_EQ(create(b, Text(name), z, direction, false, &item), 0);
    return item;
}

// The registration log from a mark on.
std::vector<std::string> bindLogSince(std::size_t mark) {
    std::vector<std::string> log = JAM::AskRegistrationLog();
    // The mark is capped at the log's size, because an iterator past the end would be undefined
    // behaviour. A mark of 5 on a log of 3 lines gives an empty result.
    return std::vector<std::string>(log.begin() + std::min(mark, log.size()), log.end());
}

// Where the first line starting with the text stands (the end when none does).
std::size_t bindLineAt(const std::vector<std::string>& lines, const std::string& start) {
    // Searching backwards from position 0 can match only at the start of a line, so this is a
    // prefix test. The iterator difference is the line's index, or lines.size() when nothing
    // matches; tests rely on that, as an absent line then compares greater than each line found.
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }) -
           lines.begin();
}

std::size_t bindCount(const std::vector<std::string>& lines, const std::string& start) {
    // A prefix may cover several lines: "create class" alone counts the creation of each class,
    // while a full class name narrows it to one.
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// What the print function of the object's class prints.
std::string bindPrinted(const void* object, const char* cls, const char* label) {
    // A cast from void* adjusts no address, so the object passed in must have its OM::Object part
    // at its very start. The same holds in bindTagText.
    tag_t tag = OM::OM_ask_object_tag(static_cast<const OM::Object*>(object));
    // The print call takes only a tag and a label, so the class has to be set on the tag
    // beforehand.
    JAM::SetObjectClass(tag, cls);
    // Output left from earlier calls is taken and dropped here, so that the string returned below
    // holds this one print.
    JAM::Autotest::TakeOutput();
    JAM_test_print_object(tag, label);
    return JAM::Autotest::TakeOutput();
}

// Builds the object's name as the print shows it: class "Features.DecksBuilder" with tag 12 gives
// "Features.DecksBuilder(#12)". The tag differs from run to run, so expected texts are put
// together with this function.
std::string bindTagText(const char* cls, const void* object) {
    return std::string(cls) + "(#" + std::to_string(OM::OM_ask_object_tag(static_cast<const OM::Object*>(object))) + ")";
}

}  // namespace

// Adds two things to the rule fixture: a check that the library could be loaded, and an end to any
// journal recording after each test.
class LegacyBindings : public LegacyFx::LegacyRules {
protected:
    void SetUp() override {
        LegacyRules::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test looks up symbols
        // without a loaded library. The loader's own message is printed as the reason.
        ASSERT_NE(LegacyFx::BesideLegacy().handle, nullptr) << dlerror();
    }
    void TearDown() override {
        // An ASSERT that fails between the start and the stop of a recording leaves the test at
        // once. Stopping here as well keeps the recording from running on into the next test.
        Journal::StopRecording();
        LegacyRules::TearDown();
    }
};

TEST_F(LegacyBindings, AUnitsFirstCallRegistersTheItemClassTheListClassAndItsOwnClassThenAnswers) {
    // Nothing has asked for the decks unit yet: its first call registers it,
    // the item unit it depends on first.
    // (Asking the host about the class would register it: the log tells.)
    ASSERT_EQ(bindCount(bindLogSince(0), "create class Features.DecksBuilder"), 0u);
    ASSERT_EQ(bindCount(bindLogSince(0), "create class Features.DeckListItemBuilder"), 0u);
    Ship::DecksBuilder* decks = bindDecks();
    ASSERT_NE(decks, nullptr);
    // The mark is taken after the factory has made the builder, so the lines that follow come from
    // the first binding call and not from the factory.
    std::size_t mark = JAM::AskRegistrationLog().size();
    UICOMPJA_list* list = nullptr;
    ASSERT_EQ(bindGet("XJA_DECKS_BUILDER_get_deck_list", decks, &list), 0);
    EXPECT_EQ(list, decks->GetDeckList());
    std::vector<std::string> log = bindLogSince(mark);
    std::size_t item = bindLineAt(log, "create class Features.DeckListItemBuilder : OrvoObject");
    std::size_t listClass = bindLineAt(log, "lookup template DeckListItemBuilderList");
    std::size_t own = bindLineAt(log, "create class Features.DecksBuilder : Features.FeatureBuilder");
    // The three comparisons work as a chain. A line that was not logged has the position
    // log.size(), so the last check against the size proves that all three lines are there, and
    // the first two prove their order.
    EXPECT_LT(item, listClass);
    EXPECT_LT(listClass, own);
    EXPECT_LT(own, log.size());
    // The host is asked about the classes only from here on, after the log was copied, because
    // asking would itself register them. The member names are compared letter by letter, and the
    // print test below looks for Nuetral in the same spelling.
    EXPECT_EQ(JAM::AskEnumMembers("Features.DeckListItemBuilder.DatumDir"),
              (std::vector<std::pair<std::string, int>>{{"Plus", 0}, {"Minus", 1}, {"Nuetral", 2}}));
    JAM::ClassDescription list_ = JAM::DescribeClass("DeckListItemBuilderList");
    EXPECT_TRUE(list_.isTemplate);
    EXPECT_EQ(list_.templateName, "ObjectList");
    EXPECT_EQ(list_.elementName, "");
    JAM::ClassDescription d = JAM::DescribeClass("Features.DecksBuilder");
    EXPECT_TRUE(d.created);
    EXPECT_EQ(d.superclass, "Features.FeatureBuilder");
    EXPECT_TRUE(d.hasPrintFunction);
    EXPECT_TRUE(d.hasInitialisationFunction);
    // Fatal, because the next lines read element 0.
    ASSERT_EQ(d.accessors.size(), 1u);
    EXPECT_EQ(d.accessors[0].property, "DeckList");
    EXPECT_TRUE(d.accessors[0].isPtr && d.accessors[0].flag);
    // List items register no initialisation function.
    EXPECT_FALSE(JAM::DescribeClass("Features.DeckListItemBuilder").hasInitialisationFunction);

    // Later calls register nothing again; the list is the builder's own every time.
    mark = JAM::AskRegistrationLog().size();
    UICOMPJA_list* again = nullptr;
    ASSERT_EQ(bindGet("XJA_DECKS_BUILDER_get_deck_list", decks, &again), 0);
    EXPECT_EQ(again, list);
    // The prefix names no class, so a second registration of any class, the item's included, would
    // be counted.
    EXPECT_EQ(bindCount(bindLogSince(mark), "create class"), 0u);

    // An item unit the host initialised first is not initialised again by the
    // first call of its builder's unit.
    JAM::FileInitializer::Initialize("BulkHeadListItemBuilder");
    // Confirms the starting point of this part: the item class exists before its builder's unit
    // has had its first call.
    ASSERT_TRUE(JAM::DescribeClass("Features.BulkHeadListItemBuilder").created);
    Ship::BulkHeadsBuilder* bulkheads = bindBulkHeads();
    mark = JAM::AskRegistrationLog().size();
    // Starts as the opposite of the expected value, so that a getter that writes nothing is
    // noticed.
    bool toggle = true;
    ASSERT_EQ(bindGet("XJA_BULKHEADS_BUILDER_get_auto_name_toggle", bulkheads, &toggle), 0);
    EXPECT_FALSE(toggle);
    log = bindLogSince(mark);
    EXPECT_EQ(bindCount(log, "create class Features.BulkHeadListItemBuilder"), 0u);
    EXPECT_EQ(bindCount(log, "create class Features.BulkHeadsBuilder : Features.FeatureBuilder"), 1u);
    // The list class is looked up even though the item class already exists. An absent lookup line
    // would stand at log.size() and fail the comparison.
    EXPECT_LT(bindLineAt(log, "lookup template BulkHeadListItemBuilderList"),
              bindLineAt(log, "create class Features.BulkHeadsBuilder"));
}

TEST_F(LegacyBindings, ACreationMethodMakesANewItemEachTimeAndLeavesTheListsAlone) {
    Ship::BulkHeadsBuilder* b = bindBulkHeads();
    ASSERT_NE(b, nullptr);
    ShipJA::BulkHeadListItemBuilder* first = bindNewBulkhead(b, "ENGINE_ROOM_FWD", 3700.0, "FR5");
    ShipJA::BulkHeadListItemBuilder* second = bindNewBulkhead(b, "COLLISION", 28000.0, "FR40");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(b->GetBulkHeadList()->GetCount(), 0);
    // Items of the library's own class, in the builder's part.
    int legacyItem = OM::OM_ask_class_id_of_library("Vemo::ShipJA::BulkHeadListItemBuilder", LegacyFx::BesideLegacy().address);
    // The program and the library both hold a class of this name, so the id is asked for with an
    // address inside the library. An item made by the program's own class would have another id.
    EXPECT_EQ(first->GetClassId(), legacyItem);
    EXPECT_EQ(bindText("XJA_BULKHEAD_LIST_ITEM_BUILDER_get_bulk_head_name", second), "COLLISION");
    EXPECT_EQ(bindText("XJA_BULKHEAD_LIST_ITEM_BUILDER_get_frame_name", second), "FR40");
    double z = 0;
    ASSERT_EQ(bindGet("XJA_BULKHEAD_LIST_ITEM_BUILDER_get_bulk_head_coord", first, &z), 0);
    // An exact comparison is right here: 3700.0 has an exact binary form and passes through
    // creation and getter without arithmetic.
    EXPECT_EQ(z, 3700.0);

    // Both frame lists of a frame builder stay as they were too, and are two lists.
    Ship::TransFrameBuilder* frames = bindTransFrame();
    // The signature is written out because the creation export fits neither bindGet nor bindSet.
    // The double passed as 700.0 is the value that get_spacing reads back at the end of the test.
    auto createRow = LegacySymbol<int (*)(const Ship::TransFrameBuilder*, int, double, bool,
                                          ShipJA::TransFrameListItemBuilder**)>(
        "XJA_TRANS_FRAME_BUILDER_create_new_trans_frame_list_item");
    ShipJA::TransFrameListItemBuilder* row = nullptr;
    ASSERT_EQ(createRow(frames, 10, 700.0, false, &row), 0);
    ASSERT_NE(row, nullptr);
    UICOMPJA_list *pos = nullptr, *neg = nullptr;
    ASSERT_EQ(bindGet("XJA_TRANS_FRAME_BUILDER_get_trans_frame_pos_list", frames, &pos), 0);
    ASSERT_EQ(bindGet("XJA_TRANS_FRAME_BUILDER_get_trans_frame_neg_list", frames, &neg), 0);
    EXPECT_NE(pos, neg);
    // Counts are not negative, so a sum of 0 shows that both lists are empty.
    EXPECT_EQ(pos->GetCount() + neg->GetCount(), 0);
    double spacing = 0;
    ASSERT_EQ(bindGet("XJA_TRANS_FRAME_LIST_ITEM_BUILDER_get_spacing", row, &spacing), 0);
    EXPECT_EQ(spacing, 700.0);
}

TEST_F(LegacyBindings, ADeckItemsDirectionIsPlusUnlessMadeMinusOrNeutralAndTheSetterStoresAnyValue) {
    Ship::DecksBuilder* b = bindDecks();
    ASSERT_NE(b, nullptr);
    // Creation keeps 1 and 2 and turns other values into 0, so 5 and -1 both read as 0. The setter
    // does no such mapping: the loop sets 5 on each item and reads 5 back.
    const struct {
        int made, reads;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        ShipJA::DeckListItemBuilder* item = bindNewDeck(b, "DK", 1200.0, c.made);
        ASSERT_NE(item, nullptr);
        // No case expects -7, so a getter that returns 0 without writing a value fails the
        // comparison.
        int direction = -7;
        ASSERT_EQ(bindGet("XJA_DECK_LIST_ITEM_BUILDER_get_normal_dir", item, &direction), 0);
        EXPECT_EQ(direction, c.reads);
        ASSERT_EQ(bindSet("XJA_DECK_LIST_ITEM_BUILDER_set_normal_dir", item, 5), 0);
        ASSERT_EQ(bindGet("XJA_DECK_LIST_ITEM_BUILDER_get_normal_dir", item, &direction), 0);
        EXPECT_EQ(direction, 5);
    }
}

TEST_F(LegacyBindings, AnUnsetGridIdReadsAsAFreshEmptyTextAndASecondSetReplacesTheFirst) {
    Ship::FrameBarOutBuilder* b = bindFrameBarOut();
    ASSERT_NE(b, nullptr);
    // Both texts are held at the same time on purpose. If the first were freed before the second
    // read, the second could get the same address and the comparison of the pointers would prove
    // nothing.
    TEXT_s* first = nullptr;
    TEXT_s* second = nullptr;
    ASSERT_EQ(bindGet("XJA_FRAME_BAR_OUT_BUILDER_get_grid_id", b, &first), 0);
    ASSERT_EQ(bindGet("XJA_FRAME_BAR_OUT_BUILDER_get_grid_id", b, &second), 0);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "each read is a copy the caller frees";
    EXPECT_STREQ(TEXT_ask_utf8(first), "");
    TEXT_free(first);
    TEXT_free(second);
    // The cast fixes the deduced type as const TEXT_s*, which is the parameter type of the export.
    ASSERT_EQ(bindSet("XJA_FRAME_BAR_OUT_BUILDER_set_grid_id", b, static_cast<const TEXT_s*>(Text("GRID_A"))), 0);
    ASSERT_EQ(bindSet("XJA_FRAME_BAR_OUT_BUILDER_set_grid_id", b, static_cast<const TEXT_s*>(Text("GRID_B"))), 0);
    EXPECT_EQ(bindText("XJA_FRAME_BAR_OUT_BUILDER_get_grid_id", b), "GRID_B");
}

TEST_F(LegacyBindings, ValuesAreJournalledUnderTheirDeclaredNamesBothFrameNamesAndBothFileNamesAlike) {
    Ship::ItFramesBuilder* ranges = bindItFrames();
    Ship::FrameBarOutBuilder* output = bindFrameBarOut();
    ASSERT_TRUE(ranges && output);
    // Recording starts after both builders are made, so the journal holds the creation of the item
    // and the setters and getters called from here on.
    Journal::StartRecording(nullptr);
    auto create = LegacySymbol<int (*)(const Ship::ItFramesBuilder*, const TEXT_s*, const TEXT_s*, int, bool,
                                       ShipJA::ItFrameListItemBuilder**)>(
        "XJA_ITFRAMES_BUILDER_create_new_itframe_list_item");
    ShipJA::ItFrameListItemBuilder* range = nullptr;
    ASSERT_EQ(create(ranges, Text("FR1"), Text("FR3"), 2, false, &range), 0);
    // This read is needed for the journal as much as for its value: the ".StartFrameName ->" line
    // searched for below comes from it. The same goes for the other three bindText calls.
    EXPECT_EQ(bindText("XJA_ITFRAME_LIST_ITEM_BUILDER_get_start_frame_name", range), "FR1");
    EXPECT_EQ(bindText("XJA_ITFRAME_LIST_ITEM_BUILDER_get_end_frame_name", range), "FR3");
    ASSERT_EQ(bindSet("XJA_FRAME_BAR_OUT_BUILDER_set_output_file", output, static_cast<const TEXT_s*>(Text("bars.xml"))),
              0);
    ASSERT_EQ(bindSet("XJA_FRAME_BAR_OUT_BUILDER_set_config_file", output, static_cast<const TEXT_s*>(Text("cfg.xml"))),
              0);
    EXPECT_EQ(bindText("XJA_FRAME_BAR_OUT_BUILDER_get_output_file", output), "bars.xml");
    EXPECT_EQ(bindText("XJA_FRAME_BAR_OUT_BUILDER_get_config_file", output), "cfg.xml");
    // The recording is closed before its text is read.
    Journal::StopRecording();
    std::string journal = Journal::RecordedText();
    // The arguments appear under the names the method declares, in the order of the call, with
    // texts in quotes and the bool as a word.
    EXPECT_NE(journal.find("CreateNewItframeListItem(startframename=\"FR1\", endframename=\"FR3\", nitframes=2, "
                           "isseed=false)"),
              std::string::npos)
        << journal;
    // A value read is journalled as member, arrow, declared name and value. Both frame members
    // declare framename and both file members filename, so only the member's name tells the two
    // lines of a pair apart.
    for (const char* read : {".StartFrameName -> framename=\"FR1\"", ".EndFrameName -> framename=\"FR3\"",
                             ".OutputFile -> filename=\"bars.xml\"", ".ConfigFile -> filename=\"cfg.xml\""})
        EXPECT_NE(journal.find(read), std::string::npos) << read << "\n" << journal;
}

namespace {
// Ignores the object and prints a fixed value, so that "custom = 99" in the output proves that
// this function ran.
void bindCustomPrint(const tag_t*, const char*, int) { JAM_test_print_param_int(99, "custom", 0); }
}  // namespace

TEST_F(LegacyBindings, ACustomPrintFunctionWithAnOptionOtherThanZeroReplacesTheDump) {
    Ship::DecksBuilder* b = bindDecks();
    ASSERT_NE(b, nullptr);
    ShipJA::DeckListItemBuilder* item = bindNewDeck(b, "TANK_TOP", 0.0, 1);
    ASSERT_NE(item, nullptr);
    const char* cls = "Features.DeckListItemBuilder";
    const std::string frame = std::string("deck ") + bindTagText(cls, item) + " {\n";
    // The dump gives way only when a function is registered and the option is not 0. Option 1
    // without a function keeps the dump, option 0 with a function prints both, and -3 shows that
    // negative options count as well.
    const struct {
        bool custom;
        int option;
        bool dump;
    } cases[] = {{false, 0, true}, {false, 1, true}, {true, 0, true}, {true, 1, false}, {true, -3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.custom) + " " + std::to_string(c.option));
        JAM_test_register_custom_print_fn(cls, c.custom ? bindCustomPrint : nullptr);
        JAM_test_set_custom_print_option(cls, c.option);
        std::string out = bindPrinted(item, cls, "deck");
        // The opening line and the closing brace are expected in each case, so the custom function
        // replaces only what stands between them.
        EXPECT_EQ(out.rfind(frame, 0), 0u) << out;
        EXPECT_EQ(out.substr(out.size() - 2), "}\n") << out;
        std::size_t dump = out.find("GetDeckName {");
        std::size_t custom = out.find("custom = 99");
        EXPECT_EQ(dump != std::string::npos, c.dump) << out;
        EXPECT_EQ(custom != std::string::npos, c.custom) << out;
        // Only the case {true, 0} prints both parts, so it alone can show their order.
        if (c.dump && c.custom) {
            EXPECT_LT(dump, custom) << "the dump comes before the custom output";
        }
        if (c.dump) {
            EXPECT_NE(out.find("normalDir"), std::string::npos) << out;
        }
    }
    // The function and the option are registered under the class name and not on the item, so they
    // would outlast this test and change the next one, which prints the same class.
    JAM_test_register_custom_print_fn(cls, nullptr);
    JAM_test_set_custom_print_option(cls, 0);
}

TEST_F(LegacyBindings, ADirectionNoMemberNamesPrintsAsInvalidAndThePrintGoesOn) {
    Ship::DecksBuilder* b = bindDecks();
    ShipJA::DeckListItemBuilder* item = bindNewDeck(b, "TWEEN_DECK", 1200.0, 2);
    ASSERT_NE(item, nullptr);
    const char* cls = "Features.DeckListItemBuilder";
    // The print with a valid direction is taken first and serves as the reference; the same item
    // is printed again after the change, so its tag and other values are equal in both texts.
    std::string valid = bindPrinted(item, cls, "deck");
    EXPECT_NE(valid.find("DatumDir.Nuetral"), std::string::npos) << valid;
    // The setter stores any number, which is how a direction without a member name gets into the
    // item.
    ASSERT_EQ(bindSet("XJA_DECK_LIST_ITEM_BUILDER_set_normal_dir", item, 7), 0);
    std::string invalid = bindPrinted(item, cls, "deck");
    EXPECT_EQ(invalid.find("DatumDir."), std::string::npos) << invalid;
    // The two prints differ in that one value's line only: what comes after it is printed alike.
    std::size_t at = invalid.find("normalDir");
    ASSERT_NE(at, std::string::npos) << invalid;
    // From the label to the end of its line is the one stretch that may differ. The number 7 must
    // appear in it, so the invalid value is still shown.
    std::size_t end = invalid.find('\n', at);
    EXPECT_NE(invalid.substr(at, end - at).find('7'), std::string::npos) << invalid;
    std::size_t validEnd = valid.find('\n', valid.find("normalDir"));
    // Comparing the text from the line's end onwards shows that the invalid value did not cut the
    // print short.
    EXPECT_EQ(invalid.substr(end), valid.substr(validEnd));
    // The part before the label must be equal too, which limits the difference to the value's own
    // line.
    EXPECT_EQ(invalid.substr(0, at), valid.substr(0, valid.find("normalDir")));
}

TEST_F(LegacyBindings, TheFrameBuildersPrintIsItsGettersInTheClassesOrderUnderTheirLabels) {
    Ship::TransFrameBuilder* b = bindTransFrame();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(bindSet("XJA_TRANS_FRAME_BUILDER_set_attrib_name", b, static_cast<const TEXT_s*>(Text("FR"))), 0);
    // The name and the negate flag are set so that their lines carry recognisable values. The
    // attribute reference is left unset and is expected as an empty text in quotes.
    ASSERT_EQ(bindSet("XJA_TRANS_FRAME_BUILDER_set_negate_frame", b, 1), 0);
    const char* cls = "Features.TransFrameBuilder";
    // Both lists print as objects of the class the print names, the first
    // under its label as the class gives it.
    EXPECT_EQ(bindPrinted(b, cls, "frames"), "frames " + bindTagText(cls, b) +
                                                 " {\n"
                                                 "  GetTransFramePosList {\n"
                                                 "    tramsFramePosList = Features.TransFrameListItemBuilderList(object)\n"
                                                 "  }\n"
                                                 "  GetTransFrameNegList {\n"
                                                 "    transFrameNegList = Features.TransFrameListItemBuilderList(object)\n"
                                                 "  }\n"
                                                 "  GetAttribName {\n"
                                                 "    attribName = \"FR\"\n"
                                                 "  }\n"
                                                 "  GetAttribRef {\n"
                                                 "    attribRef = \"\"\n"
                                                 "  }\n"
                                                 "  GetNegateFrame {\n"
                                                 "    negateFrame = 1\n"
                                                 "  }\n"
                                                 "}\n");
}

// A journal makes the earlier build's builders through the host's feature
// collection and drives them through their members to a commit.
TEST_F(LegacyBindings, AJournalMakesFillsAndCommitsTheBuildersThroughTheCollection) {
    // Items enter a list only through Append; the creation methods leave it alone. $i is appended
    // before $j, and the coordinate of $j is changed from 250 to 300 before the commit. $k is made
    // with direction 1 and then set to Plus by its member name.
    Journal::ReplayResult r = Journal::ReplayText(
        "$b = Features.FeatureCollection(@work).CreateBulkHeadsBuilder()\n"
        "$i = $b.CreateNewBulkheadListItem(bulkheadname=\"ENGINE_ROOM_FWD\", zcoord=3700, framename=\"FR5\", "
        "isseed=false)\n"
        "$j = $b.CreateNewBulkheadListItem(bulkheadname=\"AFT_PEAK\", zcoord=250, framename=\"FR1\", isseed=false)\n"
        "$j.BulkHeadCoord = 300\n"
        "$list = $b.BulkHeadList\n"
        "$list.Append(object=$i)\n"
        "$list.Append(object=$j)\n"
        "$b.Commit()\n"
        "$d = Features.FeatureCollection(@work).CreateDecksBuilder()\n"
        "$k = $d.CreateNewDeckListItem(deckname=\"MAIN_DECK\", zcoord=2500, normaldir=1, isseed=false)\n"
        "$k.NormalDir = Plus\n"
        "$decks = $d.DeckList\n"
        "$decks.Append(object=$k)\n"
        "$d.Commit()\n",
        "legacy.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    // The first pass reads the part as committed, the second after it was saved and reopened, so
    // the values must also survive storage.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "reopened" : "written");
        // FR1 comes first although it was appended second, as the commit sorts by frame number.
        // Its 300.0 shows that the value set after creation is the one written.
        EXPECT_EQ(Eval("root:BulkHeads:newBulkHeadList:"),
                  "{{\"FR1\", 300.0, \"AFT_PEAK\"}, {\"FR5\", 3700.0, \"ENGINE_ROOM_FWD\"}}");
        EXPECT_EQ(Eval("root:Decks:numDecks:"), "1");
        if (!pass) Reopen();
    }
}

// An object getter hands out the builder's own object, the same one on
// every call.
template <class Builder, class Value>
void expectOwnObject(const char* getter, const Builder* builder, Value* own) {
    SCOPED_TRACE(getter);
    // Without this check a getter that handed out null would match a null member and pass.
    ASSERT_NE(own, nullptr);
    for (int call = 0; call < 2; ++call) {
        // The pointer is reset for each call, so the second call cannot pass on the value left by
        // the first.
        Value* value = nullptr;
        ASSERT_EQ(bindGet(getter, builder, &value), 0);
        EXPECT_EQ(value, own);
    }
}

// The selection and collector getters hand out the builder's own object, the
// same one on every call; the hide flag is stored as set.
TEST_F(LegacyBindings, ObjectGettersHandOutTheBuildersOwnObjectsEveryTime) {
    auto* sheet = bindMake<Ship::InsertSheetBodyBuilder>(
        "_ZN4Vemo4Ship29InsertSheetBodyBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
    auto* dims = bindMake<Ship::MainDimensionsBuilder>(
        "_ZN4Vemo4Ship28MainDimensionsBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
    auto* marking = bindMake<ShipJA::MarkingLineBuilder>(
        "_ZN4Vemo6ShipJA25MarkingLineBuilderFactory6CreateEPNS_7CM_partEPNS_14FEATURE_RECORDE");
    // One fatal check for all three builders, as the lines below call methods on each of them.
    ASSERT_TRUE(sheet && dims && marking);
    // Each getter is called through its own type: the builder's class and the
    // class of the object it hands out.
    expectOwnObject("XJA_INSERT_SHEET_BODY_BUILDER_get_frame_plane", sheet, sheet->GetFramePlane());
    expectOwnObject("XJA_INSERT_SHEET_BODY_BUILDER_get_frame_sheet", sheet, sheet->GetFrameSheet());
    expectOwnObject("XJA_MAIN_DIMENSIONS_BUILDER_get_ship_body", dims, dims->GetShipBody());
    expectOwnObject("XJA_MARKING_LINE_BUILDER_get_cutting_side_faces", marking, marking->GetCuttingSideFaces());
    // The checks above compare each getter with its own member only; this one rules out that both
    // members are the same object.
    EXPECT_NE(sheet->GetFramePlane(), sheet->GetFrameSheet());
    // No builder, or nowhere to put the value: the host's null-pointer code, no crash.
    SELECT_OBJECT* none = nullptr;
    // A bare nullptr would give the template nothing to deduce, so the casts supply the types. The
    // two calls leave out one pointer each, so each check stands on its own.
    EXPECT_EQ(bindGet("XJA_MAIN_DIMENSIONS_BUILDER_get_ship_body", static_cast<const Ship::MainDimensionsBuilder*>(nullptr),
                      &none),
              ERROR_NULL_PTR);
    EXPECT_EQ(bindGet("XJA_MAIN_DIMENSIONS_BUILDER_get_ship_body", dims, static_cast<SELECT_OBJECT**>(nullptr)), ERROR_NULL_PTR);
    // Storing true and then false shows that the flag can also be cleared, and starting the read
    // value as the opposite makes sure that the getter writes it.
    for (bool hide : {true, false}) {
        ASSERT_EQ(bindSet("XJA_MARKING_LINE_BUILDER_set_hide_original", marking, hide), 0);
        bool read = !hide;
        ASSERT_EQ(bindGet("XJA_MARKING_LINE_BUILDER_get_hide_original", marking, &read), 0);
        EXPECT_EQ(read, hide);
    }
    // Its builders are made by the collection's creators as well.
    Journal::ReplayResult r = Journal::ReplayText(
        "$s = Features.FeatureCollection(@work).CreateInsertSheetBodyBuilder()\n"
        "$plane = $s.FramePlane\n"
        "$m = Features.FeatureCollection(@work).CreateMarkingLineBuilder()\n"
        "$m.HideOriginal = true\n"
        "$faces = $m.CuttingSideFaces\n",
        "objects.jou");
    // A code of 0 means that each line of the journal ran, including the reads of the object
    // members and the setting of HideOriginal.
    EXPECT_EQ(r.code, 0) << r.message;
}
