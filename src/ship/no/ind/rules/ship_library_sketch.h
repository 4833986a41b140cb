// Template-library helpers on sketches and their section curves: the extent
// of a sketch and the chain order of copied section curves.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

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

// The sketch's non-reference lines and arcs as a curve list of library
// records ("{<item>,...}", items without their layer numbers), in the
// sketch's own frame; a host string (SM_free).
KEELFORM_EXPORT void SHIP_LIBRARY_get_sketch_curves(tag_t sketch, char** text);
// The labelled dimensions of the sketch (expressions with a comment other
// than "REF" in any case), in order: "{{"<label>",<value>} ,...}".
KEELFORM_EXPORT Vemo::UString SHIP_LIBRARY_get_sketch_exps(tag_t sketch);
// "<label> = <value>" ("%5.2f") of those dimensions joined by ", "; empty
// for no record or one that is no sketch feature.
KEELFORM_EXPORT Vemo::UString SHIP_LIBRARY_get_sketch_attrib_string(const Vemo::FEATURE_RECORD* record);
// Hides every expression of the sketch features; shows the labelled ones of
// the feature again.
KEELFORM_EXPORT void SHIP_LIBRARY_hide_sketch_expressions(int count, Vemo::FEATURE_RECORD* const* records);
KEELFORM_EXPORT void SHIP_LIBRARY_show_sketch_expressions(const Vemo::FEATURE_RECORD* record);
// The largest y (from 0) of the end points of the sketch's non-reference
// lines in model coordinates; `xMin` is lowered to the smallest x below it.
// A value moves only by more than the distance tolerance.
KEELFORM_EXPORT double SHIP_LIBRARY_get_sketch_yMaz_and_xMin(tag_t sketch, double* xMin);

// Whether the sketch's non-reference members form a usable section: more
// than one loop only when allowed, every loop closed unless the test is
// skipped (no loop at all is usable).
KEELFORM_EXPORT bool SHIP_LIBRARY_validate_sketch(tag_t sketch, bool allowSeveralLoops, bool skipClosedTest);
// A new section of the work part (the caller deletes it) holding the
// non-reference members of the feature's sketch as one curves rule; NULL_TAG
// for a record without a sketch.
KEELFORM_EXPORT tag_t SHIP_LIBRARY_get_section_from_sketch(const Vemo::FEATURE_RECORD* record);

// Brings the feature's sketch up to date with the measurements that drive
// it: every expression whose formula (up to its comment) names a smart object
// of the work part has that object's smart parents and then the object
// evaluated; then the sketch is updated (its expressions and its feature).
KEELFORM_EXPORT void SHIP_LIBRARY_update_sketch(tag_t sketchFeature);
