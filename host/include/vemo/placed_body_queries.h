// Bodies of a part gone through one by one, and the box and edge midpoint of
// an object where the assembly places it (as vemo/assembly_geometry.h does
// for faces).
#pragma once
#include <cstddef>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

// The axis-aligned box of a body, face or edge (an occurrence where the
// assembly places it): minimum x, y, z, then maximum x, y, z, in the part
// units of the frame (the root part's for an occurrence). The box holds the
// object; for a turned occurrence it is the box of its placed own box. 0, or
// FERREL_ERR_NO_GEOMETRY for a tag without kernel topology (the box
// untouched).
int PX_ask_box(tag_t object, double box[6]);

// The point at the middle of the edge's interval, placed and in units as
// PX_ask_box. 0, or FERREL_ERR_NO_GEOMETRY for a tag that is no edge with
// kernel geometry.
int PX_edge_ask_midpoint(tag_t edge, double point[3]);

// A walk through the bodies (solid and sheet) a part holds when the walk
// starts, in the part's order. A body deleted during the walk is passed
// over; bodies made during it are not visited.
struct BODY_cycle_s {
    std::vector<tag_t> bodies;
    std::size_t next = 0;
};
// Raises PART_ERR_INVALID_PART for a null part.
void StartCycleBodiesInPart(const Vemo::PART_part* part, BODY_cycle_s* cycle);
// The next live body; NULL_TAG at the end.
tag_t GetNextBodyInPart(BODY_cycle_s* cycle);
