// The modules' layer-state table over the part's own layer states.
#include "vemo/layer_states.h"

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Converts between the modules' table of layer states, where being the work layer is a state of
// its own, and the part's data, where the work layer is kept apart from the states. Both
// directions act on the user root part, or on the work part when there is no root. Reading folds
// the work layer into the table, and writing takes it out again.
PART_part* layerStatePart() {
    PART_part* part = CONTEXT_ask_user_root_part_p();
    if (!part) part = CONTEXT_ask_work_part();
    if (!part) ERROR_raise(__FILE__, __LINE__, PART_ERR_INVALID_PART, "There is no displayed part for the layer states");
    return part;
}

}  // namespace

void base_Layer_AskStates(int states[256]) {
    PART_part* part = layerStatePart();
    int own[PART_LAYER_LAST_USER];
    LAYER_ask_all_states(part, own);
    const int work = PART_ask_work_layer(part);
    for (int layer = PART_LAYER_FIRST; layer <= PART_LAYER_LAST_USER; ++layer) {
        int state = BASE_LAYER_STATE_HIDDEN;
        // Tested first because the work layer is reported as such whatever state the part stores
        // for it.
        if (layer == work)
            state = BASE_LAYER_STATE_WORK;
        else if (own[layer - 1] == LAYER_STATE_SELECTABLE)
            state = BASE_LAYER_STATE_SELECTABLE;
        else if (own[layer - 1] == LAYER_STATE_VISIBLE)
            state = BASE_LAYER_STATE_VISIBLE;
        states[layer - 1] = state;
    }
}

void base_Layer_SetStates(const int states[256]) {
    PART_part* part = layerStatePart();
    int work = 0;
    for (int layer = PART_LAYER_FIRST; layer <= PART_LAYER_LAST_USER; ++layer) {
        // The whole table is checked before anything is stored, so a bad entry leaves the part
        // unchanged.
        const int state = states[layer - 1];
        if (state < BASE_LAYER_STATE_HIDDEN || state > BASE_LAYER_STATE_WORK)
            ERROR_raisef(__FILE__, __LINE__, PART_ERR_BAD_LAYER, "Layer %d: %d is no layer state", layer, state);
        if (state == BASE_LAYER_STATE_WORK) {
            if (work)
                ERROR_raisef(__FILE__, __LINE__, PART_ERR_BAD_LAYER, "Layers %d and %d cannot both be the work layer",
                             work, layer);
            work = layer;
        }
    }
    if (!work) work = PART_ask_work_layer(part);
    int own[PART_LAYER_LAST_USER];
    for (int layer = PART_LAYER_FIRST; layer <= PART_LAYER_LAST_USER; ++layer) {
        const int state = states[layer - 1];
        // The work layer is stored as selectable even against the table: with work layer 5, no
        // work entry and layer 5 hidden, own[4] still becomes selectable.
        if (layer == work || state == BASE_LAYER_STATE_SELECTABLE || state == BASE_LAYER_STATE_WORK)
            own[layer - 1] = LAYER_STATE_SELECTABLE;
        else if (state == BASE_LAYER_STATE_VISIBLE)
            own[layer - 1] = LAYER_STATE_VISIBLE;
        else
            own[layer - 1] = LAYER_STATE_HIDDEN;
    }
    LAYER_set_all_states(part, own);
    if (PART_ask_work_layer(part) != work) PART_set_work_layer(part, work);
}
