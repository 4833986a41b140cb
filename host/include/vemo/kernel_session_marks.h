// What the kernel session made since a point in time: an operation that
// makes and drops bodies of its own finds them without listing every body
// the session holds.
#pragma once

#include "vemo/types.h"

// The highest tag the session has given: every entity made after this call
// takes a tag above it.
int QG_SESSION_ask_mark(tag_t* mark);

// The live bodies whose tags lie above the mark (made since it was taken), in
// tag order; the array is freed with SM_free.
int QG_SESSION_ask_bodies_since(tag_t mark, int* n_bodies, tag_t** bodies);
