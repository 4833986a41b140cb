// Copies of loaded parts (PART_copy_part) that have not been written yet. A
// copy is written to its file when it is first saved, as a created part is:
// a session that never saves it leaves no file behind.
#pragma once

#include <vector>

#include "vemo/part.h"

// The loaded copies that have not been written to their files yet, in load
// order.
std::vector<PART_part*> PART_ask_unwritten_copies();
