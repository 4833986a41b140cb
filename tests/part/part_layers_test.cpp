// Layer categories and layer states, and the layers of objects: kept with
// the part through saving, loading and undo.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <vector>

#include "error_code.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

class Layers : public ::testing::Test {
protected:
    void TearDown() override { PART_close_all(); }
    std::string path(const char* name) const {
        std::string p = ::testing::TempDir() + name;
        std::remove(p.c_str());
        return p;
    }
};

TEST_F(Layers, CategoriesAndStatesAreKeptWithThePartAndUndone) {
    std::string file = path("layers.prt");
    PART_part* p = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    int states[PART_LAYER_LAST_USER];
    LAYER_ask_all_states(p, states);
    for (int s : states) ASSERT_EQ(s, LAYER_STATE_SELECTABLE);

    unsigned int mask[LAYER_MASK_WORDS] = {};
    mask[(200 - 1) / 32] |= 1u << ((200 - 1) % 32);
    tag_t c = LAYER_create_category(p, "GRID", mask, "grid planes");
    EXPECT_EQ(LAYER_ask_category_tag(p, "GRID"), c);
    EXPECT_EQ(LAYER_ask_category_tag(p, "grid"), NULL_TAG);
    EXPECT_EQ(CodeOf([&] { LAYER_create_category(p, "GRID", mask, ""); }), PART_ERR_CATEGORY_EXISTS);

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "layers");
    states[199] = LAYER_STATE_HIDDEN;
    LAYER_set_all_states(p, states);
    LAYER_create_category(p, "TEMP", mask, "");
    UNDO_ZAN_undo_to_mark(mark, "layers");
    UNDO_ZAN_delete_mark(mark, "layers");
    LAYER_ask_all_states(p, states);
    EXPECT_EQ(states[199], LAYER_STATE_SELECTABLE);
    EXPECT_EQ(LAYER_ask_category_tag(p, "TEMP"), NULL_TAG);

    states[199] = LAYER_STATE_VISIBLE;
    states[0] = LAYER_STATE_HIDDEN;
    LAYER_set_all_states(p, states);
    states[5] = 7;
    EXPECT_EQ(CodeOf([&] { LAYER_set_all_states(p, states); }), PART_ERR_BAD_LAYER);
    PART_save(p);
    PART_close(p);

    p = PART_open(file.c_str());
    LAYER_ask_all_states(p, states);
    EXPECT_EQ(states[0], LAYER_STATE_HIDDEN);
    EXPECT_EQ(states[5], LAYER_STATE_SELECTABLE);
    EXPECT_EQ(states[199], LAYER_STATE_VISIBLE);
    tag_t loaded = LAYER_ask_category_tag(p, "GRID");
    std::string name, description;
    unsigned int read[LAYER_MASK_WORDS] = {};
    ASSERT_TRUE(LAYER_ask_category_info(loaded, &name, read, &description));
    EXPECT_EQ(name, "GRID");
    EXPECT_EQ(description, "grid planes");
    for (int i = 0; i < LAYER_MASK_WORDS; ++i) EXPECT_EQ(read[i], mask[i]) << i;
    EXPECT_FALSE(LAYER_ask_category_info(OM_ask_object_tag(p), &name, read, &description));
}

// The layer of each object, asked among many, through undo of its setting,
// of the object's deletion and of its making, and in the reopened part.
TEST_F(Layers, EachObjectKeepsItsLayerThroughUndoDeletionAndReopening) {
    std::string file = path("object_layers.prt");
    PART_part* p = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    std::vector<tag_t> sets;
    for (int i = 0; i < 300; ++i) sets.push_back(PART_create_ref_set(p, ("S" + std::to_string(i)).c_str(), nullptr, nullptr));
    auto layerOf = [](int i) { return 1 + (i * 7) % 256; };
    for (int i = 0; i < 300; i += 2) PART_set_layer(sets[i], layerOf(i));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(PART_ask_layer(sets[i]), i % 2 ? 1 : layerOf(i)) << i;
    PART_set_layer(sets[10], 200);  // set again: the same object, a new layer
    EXPECT_EQ(PART_ask_layer(sets[10]), 200);

    // Layers set and objects made under a mark are undone with it.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "layers");
    PART_set_layer(sets[1], 30);
    PART_set_layer(sets[10], 31);
    tag_t made = PART_create_ref_set(p, "MADE", nullptr, nullptr);
    PART_set_layer(made, 32);
    EXPECT_EQ(PART_ask_layer(sets[1]), 30);
    EXPECT_EQ(PART_ask_layer(made), 32);
    UNDO_ZAN_undo_to_mark(mark, "layers");
    EXPECT_EQ(PART_ask_layer(sets[1]), 1);
    EXPECT_EQ(PART_ask_layer(sets[10]), 200);
    PART_set_layer(sets[3], 33);  // takes the place the undone object had
    EXPECT_EQ(PART_ask_layer(sets[3]), 33);
    EXPECT_EQ(PART_ask_layer(sets[1]), 1);
    UNDO_ZAN_delete_mark(mark, "layers");

    // An object deleted and brought back by undo has its layer again, also
    // when the layers were looked up anew in between (the inner undo leaves
    // a place that no longer holds what it held).
    mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "delete");
    OCC_delete_ref_set(sets[4]);
    int inner = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "inner");
    PART_set_layer(sets[5], 34);
    UNDO_ZAN_undo_to_mark(inner, "inner");
    EXPECT_EQ(PART_ask_layer(sets[5]), 1);
    UNDO_ZAN_delete_mark(inner, "inner");
    UNDO_ZAN_undo_to_mark(mark, "delete");
    UNDO_ZAN_delete_mark(mark, "delete");
    EXPECT_EQ(PART_ask_layer(sets[4]), layerOf(4));
    PART_set_layer(sets[4], 35);
    EXPECT_EQ(PART_ask_layer(sets[4]), 35);

    PART_save(p);
    PART_close(p);
    p = PART_open(file.c_str());
    std::vector<tag_t> reopened;
    for (int i = 0; i < 300; ++i) reopened.push_back(OCC_find_ref_set_by_name(p, ("S" + std::to_string(i)).c_str()));
    for (int i = 0; i < 300; ++i) {
        const int expected = i == 3 ? 33 : i == 4 ? 35 : i == 10 ? 200 : i % 2 ? 1 : layerOf(i);
        EXPECT_EQ(PART_ask_layer(reopened[i]), expected) << i;
    }
    EXPECT_EQ(OCC_find_ref_set_by_name(p, "MADE"), NULL_TAG);
}

}  // namespace
