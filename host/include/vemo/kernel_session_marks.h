// What the kernel session made since a point in time: an operation that
// makes and drops bodies of its own finds them without listing every body
// the session holds.
#pragma once

#include <cstdint>

#include "vemo/types.h"

// The highest tag the session has given: every entity made after this call
// takes a tag above it.
int QG_SESSION_ask_mark(tag_t* mark);

// The live bodies whose tags lie above the mark (made since it was taken), in
// tag order; the array is freed with SM_free.
int QG_SESSION_ask_bodies_since(tag_t mark, int* n_bodies, tag_t** bodies);

// A count that moves whenever a body is made, given another shape, deleted,
// or given back or taken away by undo: a reader that keeps what it worked
// out from bodies asks which of them moved since, instead of asking each.
int QG_SESSION_ask_body_revision(std::uint64_t* revision);

// The bodies (dead ones too) made, given another shape, deleted, or given
// back or taken away by undo since QG_SESSION_ask_body_revision answered
// `revision`, in tag order; the array is freed with SM_free.
int QG_SESSION_ask_bodies_revised_since(std::uint64_t revision, int* n_bodies, tag_t** bodies);
