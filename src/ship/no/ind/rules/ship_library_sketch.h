// Template-library helpers on sketches and their section curves: the extent
// of a sketch and the chain order of copied section curves.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// Smallest and largest coordinates (sketch coordinates, part units) of the
// sketch's non-reference lines (their end points) and arcs (the box of the
// whole circle) along its x and y axes. The first line or arc sets all four;
// later ones replace an extreme only when they lie beyond it by more than the
// distance tolerance; other kinds of member are ignored. Returns 3685058
// ("Found unhandled sketch curve.", all four 0) when every member is of
// another kind or there are none; 0 otherwise.
KEELFORM_EXPORT int SHIP_LIBRARY_get_sketch_dimensions(tag_t sketch, double* minX, double* maxX, double* minY,
                                                       double* maxY);
// Puts the curves (curves of the part) into one chain at the distance
// tolerance that begins with the start curve; when the second entry is then
// not the given second curve, the entries after the first are reversed.
// Curves that do not join the chain keep their order after it. Nothing
// happens for an empty list.
KEELFORM_EXPORT void SHIP_LIBRARY_sortSectionCurves(std::vector<tag_t>& curves, tag_t startCurve, tag_t secondCurve);
