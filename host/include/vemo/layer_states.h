// The layer-state table of the displayed part as modules read and write it:
// one number per user layer, layer 1 first, in the numbering modules use
// (host/part/README.md has the table of how each maps onto the part's own
// layer states):
//   0 hidden, 1 shown only (not selectable), 2 selectable, 3 the work layer.
// The table is the root part's (CONTEXT_ask_user_root_part_p), or the work
// part's while no root part is set.
#pragma once

enum {
    BASE_LAYER_STATE_HIDDEN = 0,
    BASE_LAYER_STATE_VISIBLE = 1,
    BASE_LAYER_STATE_SELECTABLE = 2,
    BASE_LAYER_STATE_WORK = 3
};

// The 256 states, layer 1 first; exactly one layer, the part's work layer,
// reads 3. Raises PART_ERR_INVALID_PART when there is neither a root nor a
// work part.
void base_Layer_AskStates(int states[256]);
// Writes the table back: 0, 1 and 2 become the part's hidden, visible and
// selectable states; the layer given 3 becomes the work layer (selectable).
// Without a 3 the work layer stays as it is, and stays selectable whatever
// its entry says. Raises PART_ERR_BAD_LAYER, changing nothing, for a value
// outside 0..3 or for more than one 3, and PART_ERR_INVALID_PART as above.
// Logged for undo with the part.
void base_Layer_SetStates(const int states[256]);
