// Geometric kernel (QG_): modelling operations.
//
// Every operation here follows the conventions of vemo/kernel.h and carries
// tags and attributes through its history (host/kernel/README.md):
// - an operation that changes a body in place keeps the tags of the faces,
//   edges and vertices it leaves untouched or only modifies; a split entity
//   keeps its tag on its first piece, every further piece gets a new tag with
//   a copy of its attributes; merged entities keep the first one's tag;
// - entities the operation makes from others (a face swept from a profile
//   edge, the side faces of a thickened sheet) take a copy of their source's
//   attributes whose definitions allow the new entity's class;
// - on any failure the input bodies stay exactly as they were.
//
// Tracking and result records are optional outputs (null: not wanted). They
// are set empty on entry, so that freeing them after a failure is safe, and
// are freed with QG_TRACK_r_f and QG_RESULT_r_f.
#pragma once
#include "vemo/kernel_types.h"

// ---------------------------------------------------------------------------
// Tracking: what each operation did to the entities it touched.
enum {
    QG_TRACK_delete = 21500,  // the original entities are gone, no product
    QG_TRACK_modify = 21501,  // the originals became the products (moved, split or merged)
    QG_TRACK_create = 21502   // the products were made from the originals (swept, imprinted, thickened)
};

typedef struct QG_TRACK_record_s {
    int track;  // QG_TRACK_*
    int n_original_topols;
    tag_t* original_topols;
    int n_product_topols;
    tag_t* product_topols;
} QG_TRACK_record_t;

typedef struct QG_TRACK_r_s {
    int n_track_records;
    QG_TRACK_record_t* track_records;
} QG_TRACK_r_t;

// Frees the arrays of a tracking record and empties it.
int QG_TRACK_r_f(QG_TRACK_r_t* tracking);

// Result of an operation: its status token (the success token of the
// operation, or a tolerated variant of it) and the entities the status is
// about (empty on plain success).
typedef struct QG_RESULT_r_s {
    int status;
    int n_topols;
    tag_t* topols;
} QG_RESULT_r_t;

int QG_RESULT_r_f(QG_RESULT_r_t* results);

// ---------------------------------------------------------------------------
// Booleans.
enum {
    QG_boolean_intersect = 15901,
    QG_boolean_subtract = 15902,
    QG_boolean_unite = 15903
};
enum {
    QG_boolean_result_success = 21650,
    QG_boolean_result_repaired = 21651  // success; the result needed healing to be valid
};

typedef struct QG_BODY_boolean_o_s {
    int o_t_version;   // 1
    int function;      // QG_boolean_*; 0: unite
    double tolerance;  // gap the operation closes; 0: the session precision
} QG_BODY_boolean_o_t;

// Unites, subtracts or intersects the tools with the target. The target is
// changed in place and keeps its tag; the tools are consumed (deleted). The
// bodies of the result are handed out, the target first (when the result
// falls apart, further pieces are new bodies; a subtraction that removes the
// whole target deletes it and hands out none). A boolean in which no tool
// meets the target raises QG_ERROR_boolean_failed. Options may be null
// (unite, session precision).
int QG_BODY_boolean(tag_t target, int n_tools, const tag_t* tools, const QG_BODY_boolean_o_t* options,
                    int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);
// The unite and the intersection with default options.
int QG_BODY_unite_bodies(tag_t target, int n_tools, const tag_t* tools, int* n_bodies, tag_t** bodies);
int QG_BODY_intersect_bodies(tag_t target, int n_tools, const tag_t* tools, int* n_bodies, tag_t** bodies);

// ---------------------------------------------------------------------------
// Copies with tracking.
typedef struct QG_ENTITY_copy_o_s {
    int o_t_version;           // 1
    int n_track_classes;       // 0: faces, edges and vertices
    const int* track_classes;  // QG_CLASS_face, _edge, _vertex
} QG_ENTITY_copy_o_t;

// QG_ENTITY_copy (vemo/kernel.h) that also tells, for a body, what each
// tagged face, edge or vertex of the given classes became in the copy: one
// modify record per original naming its copy. Other entities are copied as
// QG_ENTITY_copy copies them, with no records. Options may be null.
int QG_ENTITY_copy_2(tag_t entity, const QG_ENTITY_copy_o_t* options, tag_t* copy, QG_TRACK_r_t* tracking);

// ---------------------------------------------------------------------------
// Wire bodies.
typedef struct QG_make_wire_body_o_s {
    int o_t_version;         // 1 or 2
    double tolerance;        // ends closer than this are joined; 0: the session precision
    logical allow_disjoint;  // several separate chains make one body (else QG_ERROR_wire_from_edges)
    logical allow_branches;  // three or more edges may meet at a vertex
} QG_make_wire_body_o_t;

// A wire body of the curves over their intervals (the curves are copied;
// each edge runs with its curve). Ends within the tolerance (options null:
// 10 times the session precision) share a vertex; curves that do not make
// one chain raise QG_ERROR_wire_from_edges. The edges are handed out in the
// body's order with the index of the curve each came from (outputs may be
// null).
int QG_CURVE_make_wire_body(int n_curves, const tag_t* curves, const QG_INTERVAL_t* intervals,
                            const QG_make_wire_body_o_t* options, tag_t* body, int* n_edges, tag_t** edges,
                            int** edge_index);
// A wire body of copies of the edges (each running as the edge runs in its
// body, with a copy of its attributes); tracking: one create record per edge.
int QG_EDGE_make_wire_body(int n_edges, const tag_t* edges, const QG_make_wire_body_o_t* options, tag_t* body,
                           int* n_new_edges, tag_t** new_edges, QG_TRACK_r_t* tracking);
// Splits a body into its connected pieces: the body keeps the first piece,
// the others are new bodies (copies of the attributes); all are handed out,
// the body first.
int QG_BODY_disjoin(tag_t body, int* n_bodies, tag_t** bodies);
// Turns an edge of a wire body to run the other way.
int QG_EDGE_reverse(tag_t edge);
// Turns the edges of the edge's chain so that each runs on from the one
// before, through vertices where two edges meet.
int QG_EDGE_propagate_orientation(tag_t edge);

// ---------------------------------------------------------------------------
// Extrusion and sweeps.
enum {
    QG_local_status_ok = 21450,        // a local operation succeeded
    QG_local_status_repaired = 21451   // it succeeded; the result needed healing to be valid
};
enum {
    QG_extrude_bound_distance = 21850  // a bound at a distance from the profile
};

typedef struct QG_BODY_extrude_o_s {
    int o_t_version;        // 1 to 4
    int start_bound;        // QG_extrude_bound_distance (0 the same)
    double start_distance;  // how far the body reaches behind the profile (against the direction)
    int end_bound;
    double end_distance;    // how far it reaches ahead of the profile (along the direction)
} QG_BODY_extrude_o_t;

// A new body made by moving the profile (a sheet, wire or point body) along
// the direction: a sheet gives a solid, a wire a sheet. Options null: from
// the profile to the end of the direction vector; else the direction is
// taken as a unit vector and the body spans from start_distance behind the
// profile to end_distance ahead. Faces and edges made from profile entities
// take copies of their attributes (side faces from edges, the end faces from
// the profile's faces); tracking: one create record per made entity. Status
// QG_local_status_ok (or _repaired).
int QG_BODY_extrude(tag_t profile, const double direction[3], const QG_BODY_extrude_o_t* options, tag_t* body,
                    QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);

enum {
    QG_sweep_alignment_single = 21520,   // one profile
    QG_sweep_alignment_matched = 21521,  // several profiles matched through their vertices
    QG_sweep_twist_none = 21570,
    QG_sweep_twist_at_vertices = 21571,  // twist angles given at path vertices
    QG_sweep_ok = 21580,
    QG_sweep_ok_repaired = 21593,        // the swept body needed healing to be valid
    QG_sweep_lock_faces = 23600,         // the profile keeps its angle to the normals of faces
    QG_sweep_lock_direction = 23601      // the profile keeps its angle to a fixed direction
};

typedef struct QG_BODY_make_swept_body_o_s {
    int o_t_version;    // 1
    double tolerance;   // 0: 10 times the session precision
    int alignment;      // 0 or QG_sweep_alignment_*: taken from the number of profiles
    int lock_type;      // 0: the profile follows the path without twisting; QG_sweep_lock_*
    int n_lock_faces;
    const tag_t* lock_faces;
    double lock_direction[3];
    int twist_type;     // 0 or QG_sweep_twist_*
    int n_twist_vertices;
    const tag_t* twist_vertices;  // vertices of the path
    const double* twist_angles;   // radians, about the path's tangent, one per vertex
    const tag_t* profile_vertices;  // null, or per profile the vertex matched with the next profile's
} QG_BODY_make_swept_body_o_t;

// A new body made by sweeping the profiles along the path (a wire body whose
// edges make one chain; corners are mitred). Profile i lies at path vertex i
// (path_vertices null: where it lies nearest the path). Wire profiles give a
// sheet, sheet profiles (one face, no holes) a solid with end faces. Every
// face swept from a profile edge, every edge swept from a profile vertex and
// every edge across the sweep at a path vertex takes a copy of the profile
// entity's attributes and is reported as created from it and the path edge
// or vertex; end faces come from the profile faces and the path's end
// vertices. The swept body takes a copy of the first profile body's
// attributes. Faults raise QG_ERROR_sweep_*: a profile that is not one chain
// or crosses itself, a path with a gap or a branch, profiles that cannot be
// held to the lock faces, or no valid body. Status QG_sweep_ok (or
// _ok_repaired).
int QG_BODY_make_swept_body(int n_profiles, const tag_t* profiles, tag_t path, const tag_t* path_vertices,
                            const QG_BODY_make_swept_body_o_t* options, tag_t* body, QG_TRACK_r_t* tracking,
                            QG_RESULT_r_t* results);

// Turns closed chains of a wire body into planar faces in place (the body
// becomes a sheet; its edges and vertices keep their tags). Each given edge
// names the chain through it: with shared_loop[i] = -1 (or shared_loop
// null) the chain bounds a new face whose normal follows the chain, as the
// edge runs when senses[i] is true, by the right hand; shared_loop[i] = j
// makes the chain a hole of edge j's face. new_faces (may be null) receives
// the face of each given edge. Chains that are not planar raise
// QG_ERROR_unsupported.
int QG_EDGE_make_faces_from_wire(int n_edges, const tag_t* edges, const logical* senses, const int* shared_loop,
                                 tag_t* new_faces);
// Every face of this kernel carries its surface from the start (faces made
// from wires get their plane then): this checks that the face has one and,
// with local_check, that the face is valid on it (QG_ERROR_local_op_failed
// otherwise). check_result: QG_local_status_ok.
int QG_FACE_attach_surf_fitting(tag_t face, logical local_check, int* check_result);

// ---------------------------------------------------------------------------
// Offsets and thickening.
typedef struct QG_BODY_offset_o_s {
    int o_t_version;   // 1 to 12
    double tolerance;  // 0: the session precision
} QG_BODY_offset_o_t;

// Moves every face of a sheet or solid body by the distance along its
// normal, in place (a solid grows or shrinks, its neighbouring faces meet
// again); every face, edge and vertex keeps its tag on its offset image.
// A distance that reaches a face's centre of curvature raises
// QG_ERROR_offset_collapses; one that cannot be made QG_ERROR_local_op_failed.
int QG_BODY_offset(tag_t body, double distance, const QG_BODY_offset_o_t* options, QG_TRACK_r_t* tracking,
                   QG_RESULT_r_t* results);
// Moves faces of one body, each by its own distance along its normal; their
// neighbours extend or shrink to meet them. Tags stay as for QG_BODY_offset.
int QG_FACE_offset(int n_faces, const tag_t* faces, const double* distances, const QG_BODY_offset_o_t* options,
                   QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);

enum {
    QG_thicken_approach_join = 22150,   // faces offset and joined where they meet (default)
    QG_thicken_approach_simple = 22151  // every face offset on its own and the gaps closed: the retry
};

typedef struct QG_BODY_thicken_o_s {
    int o_t_version;   // 1 to 10
    double tolerance;  // 0: the session precision
    int approach;      // 0 or QG_thicken_approach_*
} QG_BODY_thicken_o_t;

// Turns a sheet into a solid in place, reaching `front` along the faces'
// normals and `back` against them (front + back must be positive; either may
// be negative to set the slab off the sheet): one sided (back 0), two sided,
// or symmetric (front = back). The sheet's faces, edges and vertices move to
// the front side and keep their tags and attributes; the faces on the back
// side and the side faces are new, with copies of the attributes of the face
// or boundary edge each comes from. Tracking: one create record per back
// face (from its sheet face) and per side face (from its sheet edge), and
// nothing else, so that the faces still carrying the sheet's tags are the
// front faces. A thickness that collapses a face raises
// QG_ERROR_offset_collapses; a thickening Open CASCADE cannot make
// QG_ERROR_local_op_failed.
int QG_BODY_thicken(tag_t sheet, double front, double back, const QG_BODY_thicken_o_t* options,
                    QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);

// ---------------------------------------------------------------------------
// Imprints: new edges on a body's faces, splitting the faces they cross (the
// first piece of a split face keeps its tag, every piece has its
// attributes). Each new edge gets a copy of the attributes of the entity it
// was made from (curve, face, plane) that allow edges; tracking: a create
// record per new edge (originals: a face it lies on, then that entity) and
// modify or delete records for what was split. Curves that meet no face
// make no edge (not a failure); a failed computation raises
// QG_ERROR_imprint_failed and leaves the body as it was. Tolerances: 0 is
// the session precision; the new edges are handed out (outputs may be null).

typedef struct QG_imprint_o_s {
    int o_t_version;   // 1 to 6
    double tolerance;  // 0: 10 times the session precision
} QG_imprint_o_t;

// Curves (over their whole intervals; infinite ones cut to the body's box)
// projected onto the body's faces along the faces' normals.
int QG_BODY_imprint_curves_normal(tag_t body, int n_curves, const tag_t* curves, double tolerance, int* n_new_edges,
                                  tag_t** new_edges);
// Curves projected onto the body along the direction (ahead of the curves only).
int QG_BODY_imprint_curves_vector(tag_t body, int n_curves, const tag_t* curves, const double direction[3],
                                  double tolerance, int* n_new_edges, tag_t** new_edges);
// Curves over the given intervals projected along the faces' normals onto
// the body, or onto some of its faces only.
int QG_BODY_imprint_cus_normal(tag_t body, int n_curves, const tag_t* curves, const QG_INTERVAL_t* intervals,
                               const QG_imprint_o_t* options, int* n_new_edges, tag_t** new_edges,
                               QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);
int QG_FACE_imprint_cus_normal(int n_faces, const tag_t* faces, int n_curves, const tag_t* curves,
                               const QG_INTERVAL_t* intervals, const QG_imprint_o_t* options, int* n_new_edges,
                               tag_t** new_edges, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);
// Where the faces (of another body) cross the body's faces.
int QG_BODY_imprint_faces(tag_t body, int n_faces, const tag_t* faces, double tolerance, int* n_new_edges,
                          tag_t** new_edges, QG_TRACK_r_t* tracking);
// Where the faces (of any bodies but this one) cross the body's faces, all
// in one split.
int QG_BODY_imprint_faces_of_bodies(tag_t body, int n_faces, const tag_t* faces, double tolerance, int* n_new_edges,
                                    tag_t** new_edges);
// Where the plane crosses the body's faces.
int QG_BODY_imprint_plane(tag_t body, tag_t plane, double tolerance, int* n_new_edges, tag_t** new_edges,
                          QG_TRACK_r_t* tracking);
// Splits a face along the line of constant u (QG_PARAM_u) or v at the
// parameter, which must lie inside the face's parameter box; the new edge
// is handed out (may be null).
int QG_FACE_split_at_param(tag_t face, double param, int direction, tag_t* new_edge, QG_TRACK_r_t* tracking);

// ---------------------------------------------------------------------------
// Sections.
typedef struct QG_section_o_s {
    int o_t_version;   // 1 or 2
    double tolerance;  // 0: the session precision
} QG_section_o_t;

// Cuts the body by the sheet (consumed) and keeps what lies in front of it,
// on the side its faces' normals point to; the body keeps its tag on the
// first piece kept, further pieces are new bodies (all handed out, the body
// first). The faces cut along the sheet take copies of the attributes of the
// sheet faces they lie on (a modify record from each). Nothing in front: the
// body is deleted and no body handed out.
int QG_BODY_section_with_sheet(tag_t body, tag_t sheet, const QG_section_o_t* options, int* n_bodies, tag_t** bodies,
                               QG_TRACK_r_t* tracking);
// The same with a surface (not consumed), taken round the body.
int QG_BODY_section_with_surf(tag_t body, tag_t surf, const QG_section_o_t* options, int* n_bodies, tag_t** bodies,
                              QG_TRACK_r_t* tracking);
// Cross sections of a solid: the parts of each tool sheet (unchanged) inside
// it, as new sheet bodies (one per connected piece, in tool order) with
// copies of the tool faces' attributes. Their boundary edges are made from
// the solid's faces: a create record per edge (original: the solid's face)
// and a copy of that face's attributes that allow edges.
int QG_BODY_make_section(tag_t target, int n_tools, const tag_t* tools, const QG_section_o_t* options, int* n_bodies,
                         tag_t** bodies, QG_TRACK_r_t* tracking);
// The same with surfaces taken round the solid.
int QG_BODY_make_section_with_surfs(tag_t body, int n_surfs, const tag_t* surfs, const QG_section_o_t* options,
                                    int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking);

// ---------------------------------------------------------------------------
// Sheets and topology.

// A new sheet body of copies of faces of one body that share edges (each
// face, edge and vertex with a copy of its attributes). Faces that make
// more than one sheet, or lie in different bodies, raise
// QG_ERROR_sheet_from_faces.
int QG_FACE_make_sheet_body(int n_faces, const tag_t* faces, tag_t* body);
// One new sheet body per group of the faces that share edges in one body.
int QG_FACE_make_sheet_bodies(int n_faces, const tag_t* faces, int* n_bodies, tag_t** bodies);
// A sheet body of one face on the surface over the parameter box (u low, v
// low, u high, v high), which must lie in the surface's range.
int QG_SURF_make_sheet_body(tag_t surf, QG_UVBOX_t uvbox, tag_t* body);

typedef struct QG_BODY_sew_bodies_o_s {
    int o_t_version;     // 1 to 6
    logical keep_sheets; // a sewn closed shell stays a sheet (else it becomes a solid)
} QG_BODY_sew_bodies_o_t;

// Sews sheets whose edges meet within the tolerance. Each group sewn
// together becomes one body: the first of them in the given order keeps its
// tag and changes in place, the others are consumed (their faces, edges and
// vertices carried over with their attributes); a closed group becomes a
// solid. Sheets sewn to no other are left as they were. The sewn and the
// unsewn bodies are handed out (outputs may be null).
int QG_BODY_sew_bodies(int n_bodies, const tag_t* bodies, double tolerance, const QG_BODY_sew_bodies_o_t* options,
                       int* n_sewn, tag_t** sewn, int* n_unsewn, tag_t** unsewn);
// Sews a sheet's own laminar edges that meet within the tolerance (a seam
// left open by an earlier sew at a smaller gap). The body keeps its tag and
// changes in place only when an edge was sewn (*sewn, may be null); closed
// all round, it becomes a solid.
int QG_BODY_sew_own_edges(tag_t body, double tolerance, logical* sewn);
// Turns a sheet over: every face's normal reverses; tags stay.
int QG_BODY_reverse_orientation(tag_t body);
// Fills holes of sheet faces: the loops (each a hole) go with their edges.
int QG_LOOP_delete_from_sheet_body(int n_loops, const tag_t* loops);

enum {
    QG_FACE_heal_grow = 24410,  // the neighbours of a solid's faces grow to close the gap (default)
    QG_FACE_heal_none = 24411,  // the faces go and leave an opening (a solid becomes a sheet)
    QG_FACE_heal_cap = 24412    // each opening is closed by a new face on the plane of its boundary
};

typedef struct QG_FACE_delete_o_s {
    int o_t_version;  // 1 or 2
    int heal;         // 0 or QG_FACE_heal_*
} QG_FACE_delete_o_t;

// Deletes faces of one body. A solid's neighbouring faces grow over the gap
// (Open CASCADE's defeaturing; QG_ERROR_local_op_failed when they cannot),
// unless told to leave an opening or to cap it: a cap is a new face (a new
// tag, no attributes; tracking: a create record from the deleted face) on
// the plane of the deleted face's outer boundary, within the same boundary
// and facing as it did, so that the neighbours stay as they were; a
// boundary that is not planar raises QG_ERROR_local_op_failed. A sheet
// loses the faces.
int QG_FACE_delete(int n_faces, const tag_t* faces, const QG_FACE_delete_o_t* options, QG_TRACK_r_t* tracking,
                   QG_RESULT_r_t* results);
// Merges the body's faces that lie on one surface and edges that lie on one
// curve, and drops vertices no longer needed: a merged face or edge keeps
// the oldest tag and its attributes.
int QG_TOPOL_delete_redundant(tag_t topol);
// Deletes edges of one body: edges of a wire, edges inside a face (ending
// inside it or used twice by it), and edges between two faces on one
// surface, which become one face. Edges that bound a face or lie between
// faces on different surfaces: QG_ERROR_unsupported.
int QG_EDGE_delete(int n_edges, const tag_t* edges);
// Cuts a wire body at a vertex: the edge gets a vertex of its own there.
// When the wire falls apart the body keeps the first piece and the others
// become new bodies; all are handed out, the body first.
int QG_VERTEX_remove_edge(tag_t vertex, tag_t edge, int* n_bodies, tag_t** bodies);

// ---------------------------------------------------------------------------
// Local operations on faces, and extension of sheets and surfaces.
typedef struct QG_local_o_s {
    int o_t_version;   // 1 or 2
    double tolerance;  // 0: the session precision
} QG_local_o_t;

// Replaces faces of a solid by the surfaces of sheets (sheet i, one face
// reaching across the body where face i goes; the sheets stay as they are):
// the neighbours are extended or cut back to the new surface (only where the
// face moves through: material beside the face that the new surface merely
// crosses stays), each face keeps its tag on its new face (the first tracking record is the first
// face's, modify, to its new faces). Failures raise
// QG_ERROR_local_op_failed with the body unchanged.
int QG_FACE_replace_with_sheet(int n_faces, const tag_t* faces, const tag_t* sheets, const QG_local_o_t* options,
                               QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);
// Moves faces of a solid each by its transform, the neighbours extended or
// cut back to meet them (tags as for QG_FACE_replace_with_sheet).
int QG_FACE_transform(int n_faces, const tag_t* faces, const tag_t* transfs, const QG_local_o_t* options,
                      QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);

enum {
    QG_extend_bound_none = 23080,
    QG_extend_bound_distance = 23081,  // by a distance
    QG_extend_bound_surface = 23082    // up to a surface
};

typedef struct QG_BODY_extend_o_s {
    int o_t_version;     // 1 to 9
    int bound;           // 0 or QG_extend_bound_distance: by `distance`; QG_extend_bound_surface: to bound_surface
    double distance;
    tag_t bound_surface;
} QG_BODY_extend_o_t;

// Extends a sheet across boundary edges, in place: by the distance, or until
// it meets the surface. Faces and edges keep their tags (an extended edge on
// its new place); a face can be extended when it is planar with straight
// edges (its other edges are lengthened along their lines to meet) or when
// its edges lie on the sides of its parameter box; anything else raises
// QG_ERROR_extend_failed with the sheet unchanged.
int QG_BODY_extend(tag_t body, int n_edges, const tag_t* edges, const QG_BODY_extend_o_t* options,
                   QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);

typedef struct QG_SURF_extend_o_s {
    int o_t_version;  // 1 or 2
} QG_SURF_extend_o_t;

// Extends a free bounded surface (a B-surface) in place so that it reaches
// across the box (low x, y, z, high x, y, z); infinite and closed surfaces
// reach everywhere already. Attached surfaces: QG_ERROR_geometry_attached.
int QG_SURF_extend(tag_t surf, const QG_BOX_t* box, const QG_SURF_extend_o_t* options);

// ---------------------------------------------------------------------------
// Edges and vertices.

// Splits the edge where the point lies on it (within the edge's tolerance,
// at least 10 times the session precision; else QG_ERROR_not_on_geometry):
// the piece at the start of the edge's direction keeps the tag, the other
// piece is the new edge (both with the attributes); the new vertex lies
// between them. A point at an end gives that vertex and no new edge.
int QG_EDGE_imprint_point(tag_t edge, tag_t point, tag_t* new_vertex, tag_t* new_edge);
// Splits the edge in two at the middle of its interval (the new vertex can
// be moved with QG_VERTEX_attach_points).
int QG_EDGE_euler_split(tag_t edge, tag_t* new_edge, tag_t* new_vertex);
// Gives edges of a wire copies of the curves; each edge's vertices must lie
// on its curve.
int QG_EDGE_attach_curves(int n_edges, const tag_t* edges, const tag_t* curves);
// Moves vertices of a wire to the points, each edge at a moved vertex
// trimmed or lengthened on its own curve (the point must lie on it).
int QG_VERTEX_attach_points(int n_vertices, const tag_t* vertices, const tag_t* points);

enum {
    QG_offset_side_left = 23170,   // by the right hand about the face normal from the edge's direction
    QG_offset_side_right = 23171,
    QG_offset_on_body_ok = 23180
};

typedef struct QG_EDGE_offset_on_body_o_s {
    int o_t_version;   // 1 or 2
    double tolerance;  // 0: 10 times the session precision
} QG_EDGE_offset_on_body_o_t;

// Offsets edges of a body within its faces by the distance to one side, and
// imprints the offsets as new edges (with copies of the edges' attributes).
// Tracking: one create record per edge whose offset made edges (original:
// the edge; products: the new edges). Status QG_offset_on_body_ok.
int QG_EDGE_offset_on_body(int n_edges, const tag_t* edges, int side, double distance,
                           const QG_EDGE_offset_on_body_o_t* options, int* n_new_edges, tag_t** new_edges,
                           QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);

// ---------------------------------------------------------------------------
// Curves.
enum {
    QG_extension_natural = 22750,  // the curve runs on, curvature continuous
    QG_extension_linear = 22751,   // straight on along the end tangent
    QG_extension_soft = 22753,     // as natural
    QG_extension_update_default = 23450,
    QG_BCURVE_extend_ok = 23070,
    QG_BCURVE_extend_not_extended = 23073  // nothing was extended (no end asked, a closed curve)
};

typedef struct QG_BCURVE_extend_o_s {
    int o_t_version;  // 1 or 2
    int start_kind;   // QG_extension_* (0: natural)
    int start_bound;  // QG_extend_bound_none / _distance (0: none)
    double start_distance;
    int end_kind;
    int end_bound;
    double end_distance;
    int update;       // 0 or QG_extension_update_default
} QG_BCURVE_extend_o_t;

typedef struct QG_BCURVE_extend_r_s {
    int status;   // QG_BCURVE_extend_ok or _not_extended
    tag_t curve;  // the new, extended B-curve (the caller owns it), or null
} QG_BCURVE_extend_r_t;

// A new B-curve: the B-curve run on beyond its ends by the distances (the
// old one stays). The new curve's interval reaches further at the extended
// ends.
int QG_BCURVE_extend(tag_t bcurve, const QG_BCURVE_extend_o_t* options, QG_BCURVE_extend_r_t* results);
int QG_BCURVE_extend_r_f(QG_BCURVE_extend_r_t* results);

typedef struct QG_BCURVE_combine_o_s {
    int o_t_version;   // 1
    double tolerance;  // 0: 10 times the session precision
} QG_BCURVE_combine_o_t;

// A new B-curve of the B-curves joined end to end in the given order (each
// turned round where it meets the chain the other way); a gap wider than
// the tolerance raises QG_ERROR_curve_failed.
int QG_BCURVE_combine(int n_bcurves, const tag_t* bcurves, const QG_BCURVE_combine_o_t* options, tag_t* bcurve);
// The parameters of the knots where the B-curve's tangent turns by more than
// the angle (0: the angular precision).
int QG_BCURVE_find_g1_discontinuity(tag_t bcurve, double angle_tolerance, int* n_params, double** params);

// Interpolating B-curves through points.
enum {
    QG_BCURVE_spline_end_free = 18511,       // no derivative given at the end
    QG_BCURVE_spline_param_chord = 18520     // parameters by chord length, from 0 to 1
};

typedef struct QG_BCURVE_spline_o_s {
    int o_t_version;      // 1
    int start_condition;  // QG_BCURVE_spline_end_free (0 the same)
    int end_condition;    // QG_BCURVE_spline_end_free (0 the same)
    int parameterisation; // QG_BCURVE_spline_param_chord (0 the same)
} QG_BCURVE_spline_o_t;

// A new cubic B-curve through the positions in order, its parameter running
// from 0 at the first to 1 at the last by chord length. Fewer than two
// positions, or two successive ones closer than the session precision, raise
// QG_ERROR_curve_failed. Options may be null.
int QG_BCURVE_create_spline(int n_positions, const double (*positions)[3], const QG_BCURVE_spline_o_t* options,
                            tag_t* bcurve);

enum {
    QG_approx_arc_length = 22120,        // parameter along the length, tangent continuous
    QG_approx_arc_length_smooth = 22129  // parameter along the length, curvature continuous
};

typedef struct QG_CURVE_make_approx_o_s {
    int o_t_version;   // 1
    int approx_type;   // QG_approx_* (0: smooth)
    double tolerance;  // 0: 10 times the session precision
} QG_CURVE_make_approx_o_t;

// A new B-curve within the tolerance of the curve over the interval whose
// parameter is the length along it from 0; achieved: the largest deviation.
int QG_CURVE_make_approx(tag_t curve, QG_INTERVAL_t interval, const QG_CURVE_make_approx_o_t* options, tag_t* approx,
                         double* achieved);

// ---------------------------------------------------------------------------
// Blends.

// Sets a chamfer on an edge between two faces: range1 on the face of the
// edge's first fin, range2 on the other. A range is the chamfer's offset from
// the other face: how far from that face's surface the chamfer meets this
// face (faces at a right angle: the distance along the face from the edge;
// at another angle the distance along the face is the range divided by the
// sine of the angle between the faces). It is made by QG_BODY_fix_blends.
int QG_EDGE_set_blend_chamfer(tag_t edge, double range1, double range2);
// Whether a chamfer is set on the edge and waits for the body's blends to be
// fixed, and its ranges (0 when none is set; range outputs may be null).
int QG_EDGE_ask_blend_chamfer(tag_t edge, logical* is_set, double* range1, double* range2);

// The angle (radians) within which edges continue each other tangentially
// for the blend fix's chains.
#define QG_blend_chain_angle 0.008726646259971648

typedef struct QG_BODY_fix_blends_o_s {
    int o_t_version;  // 1 or 2
} QG_BODY_fix_blends_o_t;

// Makes the chamfers set on the body's edges (Open CASCADE's chamfer, which
// carries a chamfer on along edges that continue tangentially). The
// chamfered edges go; each chamfer face gets a create record from its edge
// and is handed out, those of the edges set first, then those of the edges
// the chamfers ran on along. Limits are planes (plane surfaces or planar faces, a
// face's normal turned with the face; anything else raises
// QG_ERROR_unsupported): the chamfers are kept only on the side every
// limit's normal points to, and end in a face on the limit where they would
// run on behind it. Chamfers set on edges of one tangent chain (within
// QG_blend_chain_angle) must have the same ranges, else
// QG_ERROR_blend_inconsistent; a chamfer between faces that meet
// tangentially, or one that cannot be made or stopped, raises
// QG_ERROR_blend_failed. Either leaves the body unchanged (the chamfers
// stay set). Status QG_local_status_ok.
int QG_BODY_fix_blends(tag_t body, int n_limits, const tag_t* limits, const QG_BODY_fix_blends_o_t* options,
                       int* n_blend_faces, tag_t** blend_faces, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);

// The edge and the edges of its body that run on from it tangentially: at
// a vertex where two edges meet with tangents within the angle tolerance
// (radians), the chain goes on (a chamfer carries on along such edges). The
// edge comes first, the others in the order they are reached. The array is
// host memory (SM_free).
int QG_EDGE_find_g1_edges(tag_t edge, double angle_tolerance, int* n_edges, tag_t** edges);

// The area of faces and of the faces of bodies taken together, with a bound
// of the error of the integration (the sum of each face's estimated error).
// `accuracy` in [0, 1] (1 the most accurate); error_bound may be null.
int QG_TOPOL_eval_area(int n_topols, const tag_t* topols, double accuracy, double* area, double* error_bound);
