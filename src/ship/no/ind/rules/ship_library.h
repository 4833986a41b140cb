// The template library: section sketches written as records of the rule
// instance "root:orvo_ship_template_lib:" of the template part (the component
// part marked MK_PART_TYPE = "LIB_PART"), the queries on those records, the
// feature sets of the feature-kind libraries, loading library parts, and
// placing a record's curves as a section.
//
// Record: {"<id>", {<curve item>, ...}[, {"MK_SIZE", <number>}][, {"MK_PART_ID", "<text>"}]}
// Line item: {zan_line, {x,y,z}, {x,y,z},101,257,"<role>"}
// Arc item: {zan_arc, r, start°, end°, {centre}, {x dir}, {y dir},101,257,"<role>"}
// Coordinates are in the sketch's own frame, part units. Ids are
// "<type>_<size>" and compare exactly.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Layer of the construction geometry the library leaves in a part.
enum { SHIP_LIBRARY_LAYER = 257 };
// "Failed to find sketches in the current ship libraries. ..."
enum { SHIP_LIBRARY_ERR_NO_SKETCH = 3685059 };

// ---- Template part ---------------------------------------------------------------------
// Makes the template part's occurrence the work occurrence without telling
// the user interface; returns the work occurrence before the call. Without a
// template part the work occurrence stays.
KEELFORM_EXPORT tag_t SHIP_LIBRARY_set_lib_template_as_work_occ();
// The template part's occurrence, or the work occurrence without one.
KEELFORM_EXPORT tag_t SHIP_LIBRARY_get_lib_template_occ();

// ---- Record queries (the template part's records, work occurrence restored) -----
KEELFORM_EXPORT bool SHIP_LIBRARY_sketch_exists(const char* library, const char* sketch);
// The record's MK_SIZE number; 0 without record, element or a number in it.
KEELFORM_EXPORT double SHIP_LIBRARY_get_mk_size_attribute(const char* library, const char* sketch);
// A host copy of the record's MK_PART_ID text (SM_free), or null.
KEELFORM_EXPORT void SHIP_LIBRARY_get_mk_part_id_attribute(const char* library, const char* sketch, char** partId);

// ---- Feature sets of the feature-kind libraries -------------------------------------
// "CutoutLib" -> "RAREVIRE_CUTOUT_LIB" ...; "" for another name.
KEELFORM_EXPORT Vemo::UString SHIP_LIBRARY_feature_set_name(const char* library);

// ---- Record extents and flip (no geometry made) ---------------------------------------
// Extents of a record in its own frame: lines by their end points, arcs by
// the extreme points of the quadrants they pass (0, 90, 180 and 270 degrees
// after the arc's own rotation); the first point sets them, later ones move
// them only by more than the distance tolerance. 0, or
// SHIP_LIBRARY_ERR_NO_SKETCH when the library does not evaluate or holds no
// record of that id; the outputs are written only on success.
KEELFORM_EXPORT int SHIP_LIBRARY_get_fixed_lib_section_dimensions(const char* library, const char* sketch,
                                                                  double* xMin, double* xMax, double* yMin,
                                                                  double* yMax);
// Width and height of the record and whether it is flipped; the same codes,
// nothing written without a record.
KEELFORM_EXPORT int SHIP_LIBRARY_get_fixed_lib_range(const char* library, const char* sketch, double* width,
                                                     double* height, bool* flipped);
// Flipped: the base line runs from the corner it shares with the molding
// line towards negative x.
KEELFORM_EXPORT bool SHIP_LIBRARY_sketch_is_flipped(const char* library, const Vemo::UString& sketch);

namespace Vemo {
namespace Ship {
namespace Library {

// Text of one record. `curves` are the items written with CurveItem.
std::string RecordText(const std::string& id, const std::vector<std::string>& curves, const double* size,
                       const char* partId);
// One curve item of a sketch member (line or arc with a radius above the
// distance tolerance; empty for any other member), with ",101,257" when
// `withLayer`, and its MK_TYPE role.
std::string CurveItem(tag_t member, bool withLayer);

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo
