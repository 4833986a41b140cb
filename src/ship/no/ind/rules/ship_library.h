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
#include <unordered_map>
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

// ---- Loading library parts ----------------------------------------------------------
// Library options are the values of JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type.
// Sketch kinds (profile, belt, support, support cap) write records of the
// template-library rule; feature kinds (cutout, end cut, weld cuts, bracket)
// copy the library's sketch features into the library's feature set.
//
// The library part named by the customer default
// "PMAN_Steel_Features_Libraries_part_<stem>_{MU,EU}_WIN" of the work part's
// units, loaded into the template part unless the library is there already;
// returns the number of records written (0 for a feature kind, an empty
// default, a file that cannot be opened, or on failure).
KEELFORM_EXPORT int SHIP_LIBRARY_get_default_part_sketches(int option);
// The same from the conversion library $RAREVIRE_DIR/data/Convert<Stem>_{mm,inch}.prt
// into the work part, whether loaded already or not.
KEELFORM_EXPORT int SHIP_LIBRARY_get_75_conversion_part_sketches(int option);
// Loads the given library part into the work part (assembly option 0), every
// loaded part of its assembly (1), or those of them that hold the library
// already (2). `invalidList` receives the object names of the sketches that
// were rejected, separated by "; " (sketch kinds).
KEELFORM_EXPORT void SHIP_LIBRARY_update_part_sketches(const char* path, int option, int assemblyOption,
                                                       Vemo::UString& invalidList);

// ---- Placing library sections -------------------------------------------------------
// Curve roles of a placed section: key the output curve's tag, or its 1-based
// position among the section's output curves; value the role text.
typedef std::unordered_map<unsigned int, Vemo::UString> SHIP_LIBRARY_curve_role_map_t;

// Creates the record's curves in the work part (layer 257), placed in the
// frame of the csys (a coordinate system, or a feature that made one), and
// puts them into the section: an empty section is filled, starting at the
// molding line's free end (else at the first line's start) and running away
// from the frame's y (else against the first line); a section with curves is
// edited in place (SHIP_LIBRARY_edit_dumb_section). Width and height are the
// record's extents. Raises 3685059 for a missing record or one that gives no
// curve; a library that does not evaluate leaves everything untouched.
KEELFORM_EXPORT void SHIP_LIBRARY_get_fixed_lib_section(tag_t section, const char* library, const char* sketch,
                                                        tag_t csys, double* width, double* height);
// The same in the frame of an origin and x and y directions.
KEELFORM_EXPORT void SHIP_LIBRARY_get_fixed_lib_section_via_vectors(tag_t section, const char* library,
                                                                    const char* sketch, const double xDir[3],
                                                                    const double yDir[3], const double origin[3],
                                                                    double* width, double* height);
// The roles of the record's lines on the section's output lines placed in
// the csys frame; returns whether the record is flipped.
KEELFORM_EXPORT bool SHIP_LIBRARY_get_profile_section_curve_to_attr_map(tag_t section, const char* library,
                                                                        const char* sketch, tag_t csys,
                                                                        SHIP_LIBRARY_curve_role_map_t& map,
                                                                        bool keyByTag);
// A plate section of height h and thickness t in the frame: option 1 centred
// on the origin along x (-h/2..h/2 by 0..t), 2 and above 0..h by 0..t, 0 and
// below 0..t by 0..h.
KEELFORM_EXPORT void SHIP_LIBRARY_get_plate_section(tag_t section, double height, double thickness, tag_t csys,
                                                    int option);
KEELFORM_EXPORT void SHIP_LIBRARY_get_plate_section_via_vectors(tag_t section, double height, double thickness,
                                                                const double xDir[3], const double yDir[3],
                                                                const double origin[3], int option);
// The side of length h is the molding line, the side of length t at the
// origin the base line.
KEELFORM_EXPORT void SHIP_LIBRARY_get_plate_section_curve_to_attr_map(tag_t section, double height, double thickness,
                                                                      tag_t csys, int option,
                                                                      SHIP_LIBRARY_curve_role_map_t& map,
                                                                      bool keyByTag);
// The section's output curve that joins the ends of the curve (a library
// sketch curve in its sketch's coordinates, or a curve of a part) placed in
// the csys frame; NULL_TAG when none does.
KEELFORM_EXPORT tag_t SHIP_LIBRARY_get_translated_output_curve(tag_t curve, tag_t section, tag_t csys);

namespace Vemo {
namespace Ship {
namespace Library {

// Text of one record. `curves` are the items written with CurveItem.
KEELFORM_EXPORT std::string RecordText(const std::string& id, const std::vector<std::string>& curves, const double* size,
                       const char* partId);
// One curve item of a sketch member (line or arc with a radius above the
// distance tolerance; empty for any other member), with ",101,257" when
// `withLayer`, and its MK_TYPE role.
std::string CurveItem(tag_t member, bool withLayer);

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo
