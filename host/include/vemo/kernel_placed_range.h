// Ranges between topologies of bodies placed by transforms, for measuring
// objects of different parts where an assembly puts them.
#pragma once
#include "vemo/kernel_types.h"

// QG_TOPOL_range of the two topologies, each where its transform (null tag:
// none) puts it: the ends give positions in that placed frame and name the
// topologies themselves, not their faces, edges or vertices.
int QG_TOPOL_range_transformed(tag_t topol1, tag_t transf1, tag_t topol2, tag_t transf2,
                               const QG_TOPOL_range_o_t* options, int* result, QG_range_2_t* range);
