// Template-library helpers on sketches and their section curves: the extent
// of a sketch and the chain order of copied section curves.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// Smallest and largest coordinates (sketch coordinates, part units) of the
// end points of the sketch's non-reference members along its x and y axes;
// all four start at 0, and a coordinate replaces the current extreme only
// when it lies beyond it by more than the distance tolerance. Returns 0.
KEELFORM_EXPORT int SHIP_LIBRARY_get_sketch_dimensions(tag_t sketch, double* minX, double* maxX, double* minY,
                                                       double* maxY);
// Puts the curves (curves of the part) into one chain at the distance
// tolerance that begins with the start curve; when the second entry is then
// not the given second curve, the entries after the first are reversed.
// Curves that do not join the chain keep their order after it. Nothing
// happens for an empty list.
KEELFORM_EXPORT void SHIP_LIBRARY_sortSectionCurves(std::vector<tag_t>& curves, tag_t startCurve, tag_t secondCurve);
