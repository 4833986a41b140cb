// Extending a flat sheet past its free edges.
#pragma once
#include "vemo/kernel_types.h"

// A new sheet: a flat sheet (every face on one plane, facing one way, every
// edge straight) with its free edges moved outward in the plane by the
// distance and the edges between faces run on to meet them, as moving the
// walls of a thin slab of the sheet out by the distance would make it.
// Every face, edge and vertex of the new sheet is the image of one of the
// sheet's, with a copy of its attributes; the sheet is left as it was.
// Other sheets (curved faces or edges, an edge between faces ending at a
// corner of the rim, several ending at one vertex of a straight run of it)
// raise QG_ERROR_unsupported; a distance that folds the sheet over raises
// QG_ERROR_failed.
int QG_BODY_extend_flat_sheet(tag_t sheet, double distance, tag_t* extended);
