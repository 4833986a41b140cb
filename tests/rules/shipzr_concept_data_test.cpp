// Concept data of the rule-based ship definition: list entries, frame-type
// lists, datum names, grid attributes and layer categories on datum
// features, and string attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "shipzr_fixture.h"
#include "vemo/attr.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/object.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Exercises the bridge calls that read and write concept data against rule instances made in a
// part of the test's own. A test creates an instance below the root, calls the bridge with a rule
// reference or an instance name, and reads the effect back from the part: set members, object
// names, layer states or string attributes. The fixture counts finished updates, which separates a
// call that changed the model from one that found nothing to do. Strings and arrays the bridge
// hands out belong to the caller and are released with SM_free.
std::string attribute(tag_t object, const char* title) {
    char* value = nullptr;
    bool found = SHIPZR_get_string_attribute(object, title, &value);
    // A failed lookup becomes "(none)", which keeps an absent attribute apart from one whose text
    // is empty.
    std::string out = found ? value : "(none)";
    // Freed after a failed lookup as well, because the call then hands out an allocated empty
    // string.
    SM_free(value);
    return out;
}

// Not reset between tests, so a test sets it to 0 right before the call it measures.
int g_updates = 0;

class ShipZrConceptData : public ShipZrTest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        ASSERT_EQ(Create("root:", "values", "test_values"), 0);
        m_updateCb = UPDATE_add_end_cb([](void*) { ++g_updates; }, nullptr);
    }
    void TearDown() override {
        // Removed before the parts close, so the callback does not stay registered for the next
        // test.
        UPDATE_remove_end_cb(m_updateCb);
        BridgeFixture::TearDown();
    }
    int m_updateCb = 0;
};

TEST_F(ShipZrConceptData, EntriesOfDeckBulkheadAndFrameLists) {
    TEXT_p_t decks = TEXT_create("root:values:decks:");
    double position = -1;
    char* name = nullptr;
    int index = -1;
    ASSERT_EQ(SHIPZR_ask_nth_deck_list(decks, 1, &position, &name, &index), 0);
    EXPECT_EQ(position, 1000.0);
    EXPECT_STREQ(name, "DECK_A");
    EXPECT_EQ(index, 2);
    SM_free(name);
    ASSERT_EQ(SHIPZR_ask_nth_deck_list(decks, 2, &position, &name, &index), 0);
    EXPECT_EQ(position, 2000.0);
    EXPECT_EQ(index, 0);
    SM_free(name);
    // An entry beyond the list gives nothing and is no success.
    name = nullptr;
    // Set to a value a successful read would not leave, so the checks below show that the failed
    // call wrote no position.
    position = -1;
    EXPECT_EQ(SHIPZR_ask_nth_deck_list(decks, 3, &position, &name, &index), -1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(position, -1);
    TEXT_free(decks);

    TEXT_p_t bulkheads = TEXT_create("root:values:bulkheads:");
    char* text = nullptr;
    ASSERT_EQ(SHIPZR_ask_nth_bulkhead_list(bulkheads, 1, &name, &position, &text), 0);
    EXPECT_STREQ(name, "BH1");
    EXPECT_EQ(position, 500.0);
    EXPECT_STREQ(text, "FR10");
    SM_free(name);
    SM_free(text);
    TEXT_free(bulkheads);

    TEXT_p_t frames = TEXT_create("root:values:frames:");
    char *start = nullptr, *end = nullptr;
    int value = 0;
    ASSERT_EQ(SHIPZR_ask_nth_frame_list(frames, 1, &start, &end, &value), 0);
    EXPECT_STREQ(start, "FR0");
    EXPECT_STREQ(end, "FR20");
    EXPECT_EQ(value, 20);
    SM_free(start);
    SM_free(end);
    TEXT_free(frames);

    TEXT_p_t notList = TEXT_create("root:values:integer:");
    // A rule that is no list and a list whose entry has the wrong shape both answer -1. The
    // pointers in start and end were released above, so after these calls they must be neither
    // read nor freed.
    EXPECT_EQ(SHIPZR_ask_nth_frame_list(notList, 1, &start, &end, &value), -1);
    TEXT_free(notList);
    TEXT_p_t wrongEntry = TEXT_create("root:values:list:");
    EXPECT_EQ(SHIPZR_ask_nth_frame_list(wrongEntry, 1, &start, &end, &value), -1);
    TEXT_free(wrongEntry);
}

TEST_F(ShipZrConceptData, FrameTypeListsFillOneSlotPerInnerListAndCutLongTexts) {
    TEXT_p_t rule = TEXT_create("root:values:frameTypes:");
    int count = 0;
    char **types = nullptr, **others = nullptr;
    // The result -1 does not mean empty output here: four slots are still handed out and have to
    // be freed.
    EXPECT_EQ(SHIPZR_ask_zr_frame_type_lists(rule, &count, &types, &others), -1);
    TEXT_free(rule);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(types[0], "TF");
    EXPECT_STREQ(others[0], "700");
    EXPECT_STREQ(types[1], "WEB");
    // In UTF-8 the ä takes two bytes, so "Länge_" is 7 bytes and the whole text 7 + 125 = 132.
    // With the closing zero that fills a buffer of 133.
    std::string cut = "Länge_" + std::string(125, 'x');
    EXPECT_EQ(std::string(types[2]), cut);
    EXPECT_EQ(std::string(others[1]), cut);
    EXPECT_STREQ(types[3], "");
    for (int i = 0; i < count; ++i) {
        SM_free(types[i]);
        SM_free(others[i]);
    }
    SM_free(types);
    SM_free(others);

    // The 7 shows which call writes: the basic frames leave the count and the arrays as they were,
    // the TF types set the count to 0.
    count = 7;
    types = others = nullptr;
    SHIPZR_get_basic_frames(5, &count, &types, &others);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(types, nullptr);
    SHIPZR_get_tf_types(&count, &types, &others);
    EXPECT_EQ(count, 0);
}

TEST_F(ShipZrConceptData, DatumNamesOfEachSystem) {
    std::vector<char*> names;
    // The 5 must survive the first call, which finds no names and leaves the count alone rather
    // than setting it to 0.
    int count = 5;
    SHIPZR_get_frame_names(2, &count, names);
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(Create("Root:", "TransverseFrames", "test_values"), 0);
    SHIPZR_get_frame_names(0, &count, names);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0], "D1");
    // The vector holds bare pointers, so its destructor would not release the strings.
    for (char* n : names) SM_free(n);
}

TEST_F(ShipZrConceptData, DatumFeaturesGetNamesAttributesAndTheGridSetOnce) {
    tag_t grid = PART_create_ref_set(m_part, "GSD_GRID", nullptr, nullptr);
    FEATURE_RECORD* a = ShipFx::MakeBox(m_part, 10, 10, 10);
    FEATURE_RECORD* b = ShipFx::MakeBox(m_part, 5, 5, 5, 20);
    tag_t bodyA = ShipFx::BodyOf(a), bodyB = ShipFx::BodyOf(b);
    REFSET_add_members(grid, 1, &bodyA);
    const double at[3] = {0, 0, 0};
    tag_t stale = POINT_create(at);  // a member that is gone
    REFSET_add_members(grid, 1, &stale);
    OM_delete_object(TAG_ask_pointer_of_tag(stale));
    // The list names features, while the set receives their bodies.
    std::string objects = "{" + Pointer(OM_ask_object_tag(a)) + ", " + Pointer(OM_ask_object_tag(b)) + "}";
    ASSERT_EQ(Create("root:", "grid", "test_values", {{"objects", objects}}), 0);

    // Only A's body is in the set already: nothing added, no update.
    g_updates = 0;
    std::string onlyA = "{" + Pointer(OM_ask_object_tag(a)) + "}";
    // Making the instance again under the same name gives it another list, so one call can be
    // tried first with A alone and then with both.
    ASSERT_EQ(Create("root:", "grid", "test_values", {{"objects", onlyA}}), 0);
    SHIPZR_add_datum_attributes("grid", "objects", "GRIDOWNER");
    EXPECT_EQ(g_updates, 0);
    EXPECT_EQ(REFSET_ask_members(grid), std::vector<tag_t>{bodyA});

    ASSERT_EQ(Create("root:", "grid", "test_values", {{"objects", objects}}), 0);
    SHIPZR_add_datum_attributes("grid", "objects", "GRIDOWNER");
    // Naming two features and adding a body still costs one update, not one for each.
    EXPECT_EQ(g_updates, 1);
    EXPECT_EQ(REFSET_ask_members(grid), (std::vector<tag_t>{bodyA, bodyB}));
    EXPECT_EQ(OBJ_ask_name(OM_ask_object_tag(a)).str(), "GRIDOWNER");
    EXPECT_EQ(OBJ_ask_name(OM_ask_object_tag(b)).str(), "GRIDOWNER");
    // The list of names has one name: the second body keeps none.
    EXPECT_EQ(OBJ_ask_name(bodyA).str(), "D1");
    EXPECT_EQ(OBJ_ask_name(bodyB).str(), "");
    EXPECT_EQ(attribute(OM_ask_object_tag(a), "GSDDIR"), "X");
    EXPECT_EQ(attribute(bodyA, "GSDNAME"), "D1");
    // Attributes are set apart from object names: B's body gets GSDNAME D2 although it stays
    // unnamed.
    EXPECT_EQ(attribute(bodyB, "GSDNAME"), "D2");
    EXPECT_EQ(attribute(bodyB, "GSDDIR"), "(none)");
}

TEST_F(ShipZrConceptData, MainDimensionPlanesGetTheirGridAttributes) {
    tag_t grid = PART_create_ref_set(m_part, "GSD_GRID", nullptr, nullptr);
    FEATURE_RECORD* app = ShipFx::MakeBox(m_part, 1, 1, 1);
    FEATURE_RECORD* fpp = ShipFx::MakeBox(m_part, 1, 1, 1, 10);
    FEATURE_RECORD* x = ShipFx::MakeBox(m_part, 1, 1, 1, 20);
    ASSERT_EQ(Create("root:", "md", "test_md", {{"APP", "0.0"}, {"FPP", "150.26"}}), 0);
    // Made below root:md:, so md has to exist first.
    ASSERT_EQ(Create("root:md:", "Main_Planes", "test_md_planes",
                     {{"MainPlane_app", Pointer(OM_ask_object_tag(app))},
                      {"MainPlane_fpp", Pointer(OM_ask_object_tag(fpp))},
                      {"MainPlane_x", Pointer(OM_ask_object_tag(x))}}),
              0);
    g_updates = 0;
    SHIPZR_add_md_attributes("md");
    EXPECT_EQ(g_updates, 1);
    EXPECT_EQ(REFSET_ask_members(grid).size(), 3u);
    tag_t appTag = OM_ask_object_tag(app);
    EXPECT_EQ(OBJ_ask_name(appTag).str(), "MainDimensions");
    EXPECT_EQ(OBJ_ask_name(ShipFx::BodyOf(app)).str(), "APP");
    EXPECT_EQ(attribute(appTag, "GSDNAME"), "APP");
    EXPECT_EQ(attribute(appTag, "GSDNUMBER"), "APP");
    EXPECT_EQ(attribute(appTag, "GSDDIMENSION"), "0.0");
    EXPECT_EQ(attribute(appTag, "GSDDIR"), "X");
    // The 150.26 given for FPP is written with one decimal.
    EXPECT_EQ(attribute(ShipFx::BodyOf(fpp), "GSDDIMENSION"), "150.3");
    tag_t xTag = OM_ask_object_tag(x);
    // The number matches the suffix of the parameter name MainPlane_x, in capitals.
    EXPECT_EQ(attribute(xTag, "GSDNUMBER"), "X");
    EXPECT_EQ(attribute(xTag, "GSDNAME"), "(none)");
    EXPECT_EQ(attribute(xTag, "GSDDIR"), "(none)");
}

struct LayerCase {
    const char* what;
    // Kept as text because it goes into the rule parameter as it stands; the test converts it only
    // to index the states.
    const char* layer;
    int initialState;
    bool madeCategory;
    int finalState;
};

TEST_F(ShipZrConceptData, LayerCategoriesAreMadeOnceAndAHiddenLayerBecomesVisible) {
    const LayerCase cases[] = {
        {"hidden layer", "200", LAYER_STATE_HIDDEN, true, LAYER_STATE_VISIBLE},
        {"selectable layer", "201", LAYER_STATE_SELECTABLE, true, LAYER_STATE_SELECTABLE},
        {"layer 0", "0", LAYER_STATE_HIDDEN, false, LAYER_STATE_HIDDEN},
        {"layer 257", "257", LAYER_STATE_HIDDEN, false, LAYER_STATE_HIDDEN},
        {"layer -1", "-1", LAYER_STATE_HIDDEN, false, LAYER_STATE_HIDDEN},
    };
    int serial = 0;
    for (const LayerCase& c : cases) {
        // A new category and instance name for each case keep one case from finding what another
        // made.
        std::string category = "CAT" + std::to_string(++serial);
        int states[PART_LAYER_LAST_USER];
        // All states are read first so that writing them back changes one layer and leaves the
        // rest.
        LAYER_ask_all_states(m_part, states);
        int layer = std::atoi(c.layer);
        // Layer n has slot n - 1, so 0, -1 and 257 must not be used as an index.
        if (layer >= 1 && layer <= 256) {
            states[layer - 1] = c.initialState;
            LAYER_set_all_states(m_part, states);
        }
        std::string name = "layered" + std::to_string(serial);
        ASSERT_EQ(Create("root:", name.c_str(), "test_layered",
                         {{"categoryName", "\"" + category + "\""}, {"categoryLayer", c.layer}}),
                  0);
        SHIPZR_add_layer_category(name.c_str());
        tag_t made = LAYER_ask_category_tag(m_part, category.c_str());
        EXPECT_EQ(made != NULL_TAG, c.madeCategory) << c.what;
        LAYER_ask_all_states(m_part, states);
        if (layer >= 1 && layer <= 256) {
            EXPECT_EQ(states[layer - 1], c.finalState) << c.what;
        }
        if (made) {
            unsigned int mask[LAYER_MASK_WORDS] = {};
            LAYER_ask_category_info(made, nullptr, mask, nullptr);
            unsigned int expected[LAYER_MASK_WORDS] = {};
            // Layers count from 1 and a word holds 32 of them: layer 200 gives 199 / 32 = word 6
            // and 199 % 32 = bit 7.
            expected[(layer - 1) / 32] = 1u << ((layer - 1) % 32);
            for (int w = 0; w < LAYER_MASK_WORDS; ++w) EXPECT_EQ(mask[w], expected[w]) << c.what;
            // A second call finds the category and makes no other.
            SHIPZR_add_layer_category(name.c_str());
            EXPECT_EQ(LAYER_ask_category_tag(m_part, category.c_str()), made);
        }
    }
}

TEST_F(ShipZrConceptData, StringAttributesAreWrittenAndReadBack) {
    tag_t set = PART_create_ref_set(m_part, "S", nullptr, nullptr);
    EXPECT_EQ(attribute(set, "MK_TYPE"), "(none)");
    // Starting from null shows that the empty string comes from the failed call itself.
    char* empty = nullptr;
    EXPECT_FALSE(SHIPZR_get_string_attribute(set, "MK_TYPE", &empty));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    SM_free(empty);
    SHIPZR_set_string_attribute(set, "MK_TYPE", "BASELINE");
    EXPECT_EQ(attribute(set, "MK_TYPE"), "BASELINE");
    TEXT_p_t attributes = TEXT_create("root:values:attributeList:");
    EXPECT_EQ(SHIPZR_add_zr_attribute_list(attributes, 1, set), 0);
    EXPECT_EQ(attribute(set, "GSDDIR"), "X");
    EXPECT_EQ(SHIPZR_add_zr_attribute_list(attributes, 3, set), -1);
    TEXT_free(attributes);
}

}  // namespace
