// Ranges between a topology and a free geometry, for measuring where a line
// (or a surface, a curve, a point) meets a body without making the geometry
// a body first.
#pragma once
#include "vemo/kernel_types.h"

// Least distance between a topology and a geometry: a point, a curve over
// its whole interval (an unbounded line as far as 1e8 each way) or a
// surface. The first end lies on the topology (naming the face, edge or
// vertex it lies on), the second on the geometry, with its parameters.
int QG_TOPOL_range_geom(tag_t topol, tag_t geom, const QG_TOPOL_range_o_t* options, int* result,
                        QG_range_2_t* range);
