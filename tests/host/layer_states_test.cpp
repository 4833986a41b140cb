// The modules' layer-state table over the displayed part's own layer
// states: each number read and written as the mapping says, the work layer
// as 3, the refusals that change nothing, undo, and the table kept with the
// saved part.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vemo/error.h"
#include "vemo/layer_states.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

class LayerStates : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_path = ::testing::TempDir() + "layer_states.prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        // The layer table calls take no part argument and work on the displayed part, so one has
        // to be set before they are used.
        CONTEXT_set_user_root_part(m_part);
    }
    void TearDown() override { PART_close_all(); }

    // Returns the code a table was refused with, or 0 when it was taken.
    static int CodeOf(const int states[256]) {
        try {
            base_Layer_SetStates(states);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return e.askCode();
        }
        return 0;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
};

TEST_F(LayerStates, EachNumberMapsOntoThePartsOwnStateAndBack) {
    // Entry i holds layer i + 1, which is why layer numbers are lowered by 1 when used as an
    // index.
    int states[256];
    base_Layer_AskStates(states);
    // A new part: every layer selectable, layer 1 the work layer.
    EXPECT_EQ(states[0], BASE_LAYER_STATE_WORK);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(states[i], BASE_LAYER_STATE_SELECTABLE) << "layer " << i + 1;

    struct Row {
        int layer, written, own, read;
    } rows[] = {
        {10, BASE_LAYER_STATE_HIDDEN, LAYER_STATE_HIDDEN, BASE_LAYER_STATE_HIDDEN},
        {11, BASE_LAYER_STATE_VISIBLE, LAYER_STATE_VISIBLE, BASE_LAYER_STATE_VISIBLE},
        {12, BASE_LAYER_STATE_SELECTABLE, LAYER_STATE_SELECTABLE, BASE_LAYER_STATE_SELECTABLE},
        {70, BASE_LAYER_STATE_WORK, LAYER_STATE_SELECTABLE, BASE_LAYER_STATE_WORK},
        // The former work layer given 0 once another layer is the work layer.
        {1, BASE_LAYER_STATE_HIDDEN, LAYER_STATE_HIDDEN, BASE_LAYER_STATE_HIDDEN},
    };
    // Layer 1 is still marked as the work layer in the table just read; its row replaces that
    // mark, leaving 70 as the only one, since two would be refused. The part keeps its work layer
    // apart from the states, so 70 is selectable in its own states but reads back as the work
    // layer.
    for (const Row& r : rows) states[r.layer - 1] = r.written;
    base_Layer_SetStates(states);
    EXPECT_EQ(PART_ask_work_layer(m_part), 70);
    int own[256], back[256];
    LAYER_ask_all_states(m_part, own);
    base_Layer_AskStates(back);
    for (const Row& r : rows) {
        EXPECT_EQ(own[r.layer - 1], r.own) << "layer " << r.layer;
        EXPECT_EQ(back[r.layer - 1], r.read) << "layer " << r.layer;
    }

    // Saved and reopened, the table reads the same.
    PART_save(m_part);
    PART_close_all();
    m_part = PART_open(m_path.c_str());
    // Closing the parts took the displayed one away, so the reopened part has to be set again
    // before the table can be read.
    CONTEXT_set_user_root_part(m_part);
    int reopened[256];
    base_Layer_AskStates(reopened);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(reopened[i], back[i]) << "layer " << i + 1;
}

TEST_F(LayerStates, TheWorkLayerIsNeverHidden) {
    int states[256];
    base_Layer_AskStates(states);
    states[0] = BASE_LAYER_STATE_HIDDEN;  // the work layer, no other named
    // The table now names no work layer, which is accepted: layer 1 stays the work layer and its
    // hidden entry is stored as selectable.
    base_Layer_SetStates(states);
    int own[256];
    LAYER_ask_all_states(m_part, own);
    EXPECT_EQ(PART_ask_work_layer(m_part), 1);
    EXPECT_EQ(own[0], LAYER_STATE_SELECTABLE);
    base_Layer_AskStates(states);
    EXPECT_EQ(states[0], BASE_LAYER_STATE_WORK);
}

TEST_F(LayerStates, RefusedTablesChangeNothing) {
    int states[256];
    base_Layer_AskStates(states);
    // Hiding layer 5 makes the table differ from a new part's, so a refusal that reset the states
    // would show.
    states[4] = BASE_LAYER_STATE_HIDDEN;
    base_Layer_SetStates(states);

    struct Row {
        const char* what;
        int layer, value;
    } rows[] = {{"below 0", 9, -1}, {"above 3", 9, 4}, {"a second work layer", 9, BASE_LAYER_STATE_WORK}};
    for (const Row& r : rows) {
        int bad[256];
        base_Layer_AskStates(bad);
        // This is a valid change ahead of the bad entry for layer 9: if entries were written while
        // being checked, layer 3 would come back hidden. In the last row layer 9 is bad because
        // layer 1 is still marked as the work layer too.
        bad[2] = BASE_LAYER_STATE_HIDDEN;
        bad[r.layer - 1] = r.value;
        EXPECT_EQ(CodeOf(bad), PART_ERR_BAD_LAYER) << r.what;
        int after[256];
        base_Layer_AskStates(after);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(after[i], states[i]) << r.what << ", layer " << i + 1;
    }
}

TEST_F(LayerStates, AWriteIsUndoneWithThePart) {
    int before[256], states[256];
    base_Layer_AskStates(before);
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "layers");
    std::copy(before, before + 256, states);
    // The write moves the work layer from 1 to 70 and hides layer 6, so the undo has to bring back
    // both the work layer and the states.
    states[0] = BASE_LAYER_STATE_SELECTABLE;
    states[69] = BASE_LAYER_STATE_WORK;
    states[5] = BASE_LAYER_STATE_HIDDEN;
    base_Layer_SetStates(states);
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, "layers"), 0);
    UNDO_ZAN_delete_mark(mark, "layers");
    int after[256];
    base_Layer_AskStates(after);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(after[i], before[i]) << "layer " << i + 1;
}

TEST(LayerStatesWithoutParts, ThereIsNoTableToRead) {
    // With no part open there is no displayed part, so the read must raise an error instead of
    // filling the array with defaults.
    PART_close_all();
    int states[256];
    int code = 0;
    try {
        base_Layer_AskStates(states);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    EXPECT_EQ(code, PART_ERR_INVALID_PART);
}

}  // namespace
