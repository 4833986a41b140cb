// Geometric toolbox of the end cut and the profile cutout: faces of bodies
// marked with the end-cut temporary attribute, planes, face rotations and
// moves, the boolean of tool bodies with a profile, and the parameter texts
// written on end-cut faces with the spreadsheet values they drive.
//
// Lengths and points are kernel units unless a function says otherwise;
// angles are radians. Face lists belong to the caller and are appended to,
// never cleared.
#pragma once
#include <map>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class FEATURE_RECORD;
namespace Tooling {
class KRUSpreadsheetData;
}
}  // namespace Vemo

// Appends every face of a live body in the kernel's order; a dead body adds none.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_ask_body_faces(tag_t body, std::vector<tag_t>& faces);
// Flags every face of the body to go after a subtracting tool boolean.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_mark_faces_for_deletion(tag_t body);
// Writes the tool label and sketch curve on every face of the body.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_label_body_faces(tag_t body, int toolLabel, tag_t sketchCurve);
// A new kernel plane through the point with the normalised normal as axis;
// its reference direction is the part of `reference` perpendicular to the
// axis, or one the kernel chooses when that part vanishes.
KEELFORM_EXPORT tag_t SHIP_ENDCUT_UTILS_create_plane(const double point[3], const double normal[3],
                                                     const double reference[3]);

// The object's real user attribute of that title; without one, its string
// attribute of that title evaluated as a formula of the work part. `found`
// tells whether either was there (0 when not). Not scaled.
KEELFORM_EXPORT double SHIP_ENDCUT_UTILS_ask_number_attribute(tag_t object, const char* title, bool* found);
// The sketch curve's "SP_CLEARANCE" in kernel units; false (value 0) when it has none.
KEELFORM_EXPORT bool SHIP_ENDCUT_UTILS_ask_clearance(tag_t sketchCurve, double* clearance);

// Turns the face of its body by the angle about the axis, its neighbours
// following. A null face or an angle of zero leaves the body alone. A
// rotation the kernel cannot make, or one that consumes a neighbour,
// raises 3686158.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_rotate_face(tag_t face, double angle, const double axisPoint[3],
                                                   const double axisDirection[3]);
// Moves the faces together by the distance along the direction, within the
// part's distance tolerance. A move the kernel cannot make, or one that
// consumes a face next to the moved ones, raises the kernel's code
// (820900 when the kernel answered without one). No faces or a zero
// distance do nothing.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_translate_faces(int count, const tag_t* faces, double distance,
                                                       const double direction[3]);
// Whether the host face is one of the profile's long faces, swept from a
// curve of its section: it carries the curve's role ("MK_TYPE"). An end of
// the profile carries none; only an end can be cut.
KEELFORM_EXPORT bool SHIP_ENDCUT_UTILS_is_section_face(tag_t hostFace);
// Applies the kernel transform to the body; a null tag of either does nothing.
// The transform stays.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_transform_body(tag_t body, tag_t transform);

// A solid block for a flange: the quad through the first corner, the first
// corner moved by width along the width direction, the second corner moved
// the same and the second corner, extruded along the extrusion direction by
// ten times the depth, every face labelled with the tool label and sketch
// curve. When the curve has a clearance, the face nearest the quad's centre
// is marked as clearance face. Zero width or depth make nothing (0).
KEELFORM_EXPORT tag_t SHIP_ENDCUT_UTILS_create_flange_tool(const double firstCorner[3], const double secondCorner[3],
                                                           const double widthDirection[3],
                                                           const double extrusionDirection[3], double width,
                                                           double depth, int toolLabel, tag_t sketchCurve);

// Bevels the edge the two faces share, when they share exactly one, both
// are alive and neither the distance (part units, along the first face) nor
// the angle (degrees, between the first face and the bevel) is zero: the
// chamfer's distances are fitted to the angle the faces make, the chamfer
// is stopped where the first face runs on smoothly into its neighbours (not
// for a flange face, tool label 30), and the bevel faces are appended. An
// edge between faces that run on smoothly raises 670390; a chamfer the
// kernel cannot make raises 3686154.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_add_bevel(tag_t firstFace, tag_t secondFace, double distance, double angle,
                                                 std::vector<tag_t>& faces);
// Fits the chamfer distances on the edge (kernel units; the first along the
// first face, the second along the other) to the angle the faces make, so
// that the bevel keeps its angle (radians) against the first face, and turns
// them into the kernel's chamfer ranges, the first for the face of the
// edge's first fin. Faces that run on smoothly, or an angle the host cannot
// measure, raise 670390.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_fix_chamfer_offsets(tag_t firstFace, double bevelAngle, tag_t edge,
                                                           double& secondDistance, double& firstDistance);
// Appends planes that stop a bevel of the face where the face runs on
// smoothly: one at each end, on the other face, of every smooth edge of the
// face, across the edge and facing the middle of the face. The planes are
// the caller's to delete.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_create_bevel_limit_planes(std::vector<tag_t>& planes, tag_t face,
                                                                 tag_t otherFace);
// Makes the chamfers set on the body, kept in front of the planes, and
// appends the bevel faces in the kernel's order; a chamfer the kernel cannot
// make raises 3686154.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_fix_blends(const std::vector<tag_t>& planes, std::vector<tag_t>& faces,
                                                  tag_t body);

// Deletes the face from its body under an undo mark. With `heal` the
// opening is closed by a new face on the plane of its boundary (the
// replacement of an end face); without, the neighbours grow over it (a face
// a tool left). A deletion the kernel refuses is undone and dropped, the
// body left as it was; only errors the host says must go on are raised.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_delete_face(tag_t face, bool heal);
// Replaces the face by a new face of its own in the same place: the new face
// takes the old one's tool label and sketch curve and the record's host face
// label 1, and is returned; 0 when no new face could be made (the old face
// then stays).
KEELFORM_EXPORT tag_t SHIP_ENDCUT_UTILS_replace_face(tag_t face, const Vemo::FEATURE_RECORD* record);

// Inputs of SHIP_ENDCUT_UTILS_create_flange_trim_tools (kernel units).
struct SHIP_ENDCUT_UTILS_flange_trim_data_t {
    tag_t firstFace;         // a face of the profile body (the molding face)
    tag_t secondFace;        // the other face (the opposing face)
    double point[3];         // on the cutting plane
    double firstVector[3];   // the plane's reference direction
    double secondVector[3];  // with the first, spans the plane
    double orientation[3];   // the side of the plane that is kept
    double extension;        // how far the faces are carried on past their edges
    int toolLabel;
    tag_t sketchCurve;
    tag_t* tools;            // two slots, cleared by the caller
};
// Trim tools of a flange along the profile's own faces: a copy of the
// profile (without the host's data) is cut by the plane through the point
// spanned by the two vectors, keeping the side the orientation points to
// (faces the cut makes are clearance faces when the curve has a clearance),
// and grown by five times the distance tolerance; each face, cut at the
// plane, made a b-surface sheet facing as the face does and carried on by
// the extension, cuts its own grown copy, and the piece in front of it
// (the nearest to the point when there are several) becomes that slot's
// tool, labelled on every face. A slot whose piece cannot be had stays 0;
// nothing else is left behind.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_create_flange_trim_tools(SHIP_ENDCUT_UTILS_flange_trim_data_t* data);
// The sheet made again on a b-surface over its first face (the input sheet
// deleted; kept when its surface cannot be converted), turned to face as
// the reference face does at the point. Returns the sheet.
KEELFORM_EXPORT tag_t SHIP_ENDCUT_UTILS_make_bsurface_sheet(tag_t sheet, tag_t referenceFace, const double point[3]);
// A wire body of the curves of the sketch's feature (a sketch or its
// feature), in the sketch's own axes in kernel units, and for each of its
// edges the sketch curve it came from (entries added to the map). Points
// and construction curves are left out. A feature without curves raises
// 3686151; a curve the host cannot convert raises 690027.
KEELFORM_EXPORT tag_t SHIP_ENDCUT_UTILS_create_sketch_wire_body(tag_t sketch, std::map<tag_t, tag_t>& curveOfEdge);
// A line of the part (a part's tag) from start to end (part units), made
// through the host's curve collection.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_create_line(tag_t part, const double start[3], const double end[3],
                                                   tag_t* line);

// Boolean kinds of SHIP_ENDCUT_UTILS_boolean_tools.
enum SHIP_ENDCUT_UTILS_boolean_kind { SHIP_ENDCUT_UTILS_subtract, SHIP_ENDCUT_UTILS_unite };
// Subtracts or unites the live tools with a live target and appends the
// target's new faces. In a subtraction, new faces flagged to go after the
// boolean are deleted (those still alive after their deletion are appended
// last). A subtraction that leaves nothing raises MODL_ERR_SUBTRACT_EMPTY; a
// boolean the kernel refuses deletes the given tools and raises its error
// again; one it answers without success changes nothing more.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_boolean_tools(tag_t target, const std::vector<tag_t>& tools,
                                                     SHIP_ENDCUT_UTILS_boolean_kind kind, std::vector<tag_t>& faces);

// Splits "name = value, name = value" at every comma into trimmed names and
// values, appended in order. An item without "=" gives its trimmed text as
// name and " " as value; an empty item (after a trailing comma) gives an
// empty name. A text without a comma is one item.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_parse_parameter_string(const char* text, std::vector<Vemo::UString>& names,
                                                              std::vector<Vemo::UString>& values);
// Writes each value whose changed flag is set into the sheet that owns its
// name, the main sheet's parameters first and each further sheet's after
// them, a later sheet owning a name before an earlier one: first into the
// sheet holding it as key parameter, then into the one holding it as
// ordinary parameter. Names without a flag and names no sheet holds change
// nothing; null data changes nothing.
KEELFORM_EXPORT void SHIP_ENDCUT_UTILS_update_spreadsheet_parameters(Vemo::Tooling::KRUSpreadsheetData* data,
                                                                     const std::vector<Vemo::UString>& names,
                                                                     const std::vector<Vemo::UString>& values,
                                                                     const std::vector<bool>& changed);
