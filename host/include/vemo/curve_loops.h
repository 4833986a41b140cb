// Chaining curves into loops: curves whose ends meet within a tolerance are
// joined end to end. A chain that closes is a loop, one that does not an open
// chain; curves where three or more ends meet (a branch) belong to neither
// and are left over. A closed curve (a full circle) is a loop of its own.
// Sketch curves and curve objects are taken by their end points in model
// coordinates.
#pragma once
#include <vector>

#include "vemo/types.h"

struct MODL_loops_s {
    std::vector<std::vector<tag_t>> closed;  // each in chain order
    std::vector<std::vector<tag_t>> open;    // each in chain order, from one free end
    std::vector<tag_t> leftover;
};

// Raises MODL_ERR_NOT_A_CURVE for a tag that is neither a sketch curve nor a
// curve object (points included).
void MODL_build_loops(const std::vector<tag_t>& curves, double tolerance, MODL_loops_s* loops);
