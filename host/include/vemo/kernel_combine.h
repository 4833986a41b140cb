// Bodies put side by side into one body, for showing several bodies as one
// (a structure's solids in one preview).
#pragma once
#include "vemo/types.h"

// One new body made of copies of the bodies (at least one), side by side:
// the pieces of a compound body become pieces of the new body, nothing is
// united. The bodies stay as they are; the new body has no attributes.
// Raises as every kernel call does for a missing or dead body.
int QG_BODY_combine_copies(int n_bodies, const tag_t* bodies, tag_t* combined);
