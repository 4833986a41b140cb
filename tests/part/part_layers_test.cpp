// Layer categories and layer states: kept with the part through saving,
// loading and undo.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "error_code.h"
#include "vemo/om.h"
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

}  // namespace
