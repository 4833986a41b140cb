// The work layer of the work part, asked and changed without the part at hand.
#pragma once

// The work part's work layer (0 without a work part), and a change of it
// (a user layer 1..256; nothing happens without a work part). 0, or
// ERROR_INVALID_ARGUMENT for another layer.
int base_Layer_AskWork(int* layer);
int base_Layer_ChangeWork(int layer);
