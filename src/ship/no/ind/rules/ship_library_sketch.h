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

// Replaces the curves of a section in place, so that the section keeps its
// own curve objects (and everything built on them) and outputs the new
// geometry. When the section already outputs curves identical to the new
// ones, the new curves are logged for delete and nothing else changes.
// Otherwise the section must be one rule of at least one curve (else it is
// left as it is): existing curve i takes the geometry of new curve i (the
// existing curve whose "SA_LEGACY_CURVE_INDEX" is i is moved to place i
// first) and the new curve is logged for delete; further new curves join as
// they are, further existing ones are logged for delete. With a key curve
// (a new curve, or the existing one that took its geometry) the section
// starts there at the help point.
KEELFORM_EXPORT void SHIP_LIBRARY_edit_dumb_section(tag_t section, const std::vector<tag_t>& curves, tag_t keyCurve,
                                                    const double helpPoint[3]);
// Whether the section outputs exactly as many curves as given, each
// identical to one of them.
KEELFORM_EXPORT bool SHIP_LIBRARY_section_is_identical(tag_t section, const std::vector<tag_t>& curves);

