// Geometric kernel (QG_): extreme points of faces and edges, the same search
// as QG_BODY_find_extreme (vemo/kernel.h) on one face or one edge. Results
// and failures follow the conventions of vemo/kernel.h.
#pragma once
#include "vemo/kernel_types.h"

// The point of the face (edge) furthest along direction 1, ties broken along
// directions 2 and 3 (within 1e-6 m), and the vertex, edge or face it lies on.
int QG_FACE_find_extreme(tag_t face, const double direction1[3], const double direction2[3],
                         const double direction3[3], double position[3], tag_t* topol);
int QG_EDGE_find_extreme(tag_t edge, const double direction1[3], const double direction2[3],
                         const double direction3[3], double position[3], tag_t* topol);
