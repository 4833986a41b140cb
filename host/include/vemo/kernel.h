// Geometric kernel (QG_): entities, topology and geometry queries, ranges,
// boxes, mass properties, clashes and simple creation.
//
// Conventions of every function here:
// - The result is 0 on success. A failure raises a host error
//   (Vemo::Error::Exception) with a QG_ERROR_* code and a text; dead or
//   wrong-class tags, null required pointers, negative counts and parameters
//   outside an interval are failures, never silent zeros.
// - Arrays handed out (tag_t** and similar) are host memory (SM_alloc) that
//   the caller frees with SM_free; where the array pointer itself is null only
//   the count is returned.
// - Lengths are metres; angles radians. Vectors are double[3].
// - Sub-entities of a body (faces, edges, vertices, loops, fins, shells) get
//   their tags when first asked for; a face or edge keeps its tag for as long
//   as operations leave its shape untouched.
#pragma once
#include "vemo/kernel_types.h"

// --- Session and entities ---------------------------------------------------

// Linear precision of the kernel (metres).
int QG_SESSION_ask_precision(double* precision);
// Angular precision (radians).
int QG_SESSION_ask_angle_precision(double* precision);

// The session's live bodies, and its free geometry (curves, surfaces and
// points that belong to no topology), in tag order. The kernel holds one
// partition, the session's own: these list everything it holds.
int QG_SESSION_ask_bodies(int* n_bodies, tag_t** bodies);
int QG_SESSION_ask_geoms(int* n_geoms, tag_t** geoms);

// Whether the tag is a live kernel entity (any class); never raises for a tag.
int QG_ENTITY_is(tag_t entity, logical* is_entity);
int QG_ENTITY_ask_class(tag_t entity, int* entity_class);
// Whether `entity_class` is `super_class` or one of its kinds (3001 of 3000).
int QG_CLASS_is_subclass(int entity_class, int super_class, logical* is_subclass);
// Deletes bodies, free geometry, transforms, attributes and attribute
// definitions (with all their attributes). Sub-topology and geometry owned by
// topology are refused (QG_ERROR_wrong_class / QG_ERROR_geometry_attached).
int QG_ENTITY_delete(int n_entities, const tag_t* entities);
// Copies a body (new tags, attributes copied onto the new entities), a free or
// attached curve, surface or point (the copy is free), or a transform.
int QG_ENTITY_copy(tag_t entity, tag_t* copy);

// --- Bodies -----------------------------------------------------------------

int QG_BODY_ask_type(tag_t body, int* body_type);
int QG_BODY_ask_faces(tag_t body, int* n_faces, tag_t** faces);
int QG_BODY_ask_edges(tag_t body, int* n_edges, tag_t** edges);
int QG_BODY_ask_vertices(tag_t body, int* n_vertices, tag_t** vertices);
int QG_BODY_ask_loops(tag_t body, int* n_loops, tag_t** loops);
int QG_BODY_ask_shells(tag_t body, int* n_shells, tag_t** shells);
// The extreme point of the body in direction 1, ties broken by directions 2
// and 3: the position and the topology (vertex, edge or face) it lies on.
int QG_BODY_find_extreme(tag_t body, const double direction1[3], const double direction2[3],
                         const double direction3[3], double position[3], tag_t* topol);
// Moves the body by the transform in place; its entities keep their tags and
// attributes. `tolerance` is accepted for the interface (rigid motions and
// uniform scales are exact).
int QG_BODY_transform(tag_t body, tag_t transf, double tolerance);

// The body a topology (face, edge, vertex, loop, fin, shell) belongs to; a
// body answers itself.
int QG_TOPOL_ask_body(tag_t topol, tag_t* body);
// The position (from 0) of a face, edge, vertex or shell in its body's kernel
// order, as QG_BODY_ask_faces (_edges, _vertices, _shells) list them; other
// topologies raise QG_ERROR_wrong_class.
int QG_TOPOL_ask_index_in_body(tag_t topol, int* index);

// --- Faces ------------------------------------------------------------------

int QG_FACE_ask_body(tag_t face, tag_t* body);
int QG_FACE_ask_edges(tag_t face, int* n_edges, tag_t** edges);
int QG_FACE_ask_vertices(tag_t face, int* n_vertices, tag_t** vertices);
int QG_FACE_ask_loops(tag_t face, int* n_loops, tag_t** loops);
int QG_FACE_ask_surf(tag_t face, tag_t* surf);
// The surface and whether the face's normal agrees with it.
int QG_FACE_ask_oriented_surf(tag_t face, tag_t* surf, logical* orientation);
// Edges the two faces share (each once), in the first face's order.
int QG_FACE_find_edges_common(tag_t face1, tag_t face2, int* n_edges, tag_t** edges);
// Tight parameter box of the face: u low, v low, u high, v high.
int QG_FACE_find_uvbox(tag_t face, QG_UVBOX_t* uvbox);
// Where the position lies relative to the face (QG_TOPOL_class_*), with the
// session precision; the position is projected onto the face's surface first
// and must lie within `tolerance` of it to be inside or on.
int QG_FACE_contains_vector(tag_t face, const double vector[3], double tolerance, int* topol_class);

// --- Edges, fins, loops, vertices ---------------------------------------------

// The edge's curve; a null tag for an edge without one (a degenerate edge).
int QG_EDGE_ask_curve(tag_t edge, tag_t* curve);
int QG_EDGE_ask_faces(tag_t edge, int* n_faces, tag_t** faces);
int QG_EDGE_ask_fins(tag_t edge, int* n_fins, tag_t** fins);
// Start and end vertex in the edge's direction (the same vertex twice for a
// closed edge).
int QG_EDGE_ask_vertices(tag_t edge, tag_t vertices[2]);
// Curve, curve class, end positions (in the edge's direction), the interval
// on the curve (when asked) and the sense (true when the edge runs with its
// curve). `curve` is null and the class 0 for an edge without a curve.
int QG_EDGE_ask_geometry(tag_t edge, logical want_interval, tag_t* curve, int* curve_class,
                         double ends[2][3], QG_INTERVAL_t* interval, logical* sense);
// The same, giving the nominal curve of an edge with a large tolerance: every
// edge of this kernel carries its nominal curve, so both give the same.
int QG_EDGE_ask_geometry_nmnl(tag_t edge, logical want_interval, tag_t* curve, int* curve_class,
                              double ends[2][3], QG_INTERVAL_t* interval, logical* sense);
// End positions and unit tangents in the edge's direction.
int QG_EDGE_find_end_tangents(tag_t edge, double start[3], double start_tangent[3], double end[3],
                              double end_tangent[3]);
// The edge's interval on its curve (low < high).
int QG_EDGE_find_interval(tag_t edge, QG_INTERVAL_t* interval);
// True when the edge has exactly two fins and the normals of its faces agree
// within the angle all along it.
int QG_EDGE_is_smooth(tag_t edge, double angle_tolerance, logical* is_smooth);
// The edge's precision: how far its curve may lie from its faces and its
// vertices (kernel units, at least the session precision).
int QG_EDGE_ask_precision(tag_t edge, double* precision);
// The vertex of the edge at the position, or the edge when the position lies
// on its interior, or a null tag (within the edge's tolerance, at least the
// session precision).
int QG_EDGE_contains_vector(tag_t edge, const double vector[3], tag_t* topol);

// A fin is an edge's use in a loop of a face. Its curve is the edge's curve.
int QG_FIN_ask_curve(tag_t fin, tag_t* curve);
int QG_FIN_ask_edge(tag_t fin, tag_t* edge);
int QG_FIN_ask_face(tag_t fin, tag_t* face);
int QG_FIN_ask_loop(tag_t fin, tag_t* loop);
// True when the fin runs with its edge.
int QG_FIN_is_positive(tag_t fin, logical* is_positive);

int QG_LOOP_ask_fins(tag_t loop, int* n_fins, tag_t** fins);
int QG_LOOP_ask_face(tag_t loop, tag_t* face);
int QG_LOOP_ask_type(tag_t loop, int* loop_type);

int QG_VERTEX_ask_point(tag_t vertex, tag_t* point);
// The edges at the vertex with one flag each: true when the edge starts there.
int QG_VERTEX_ask_oriented_edges(tag_t vertex, int* n_edges, tag_t** edges, logical** orientations);

// --- Geometry -------------------------------------------------------------------

int QG_POINT_create(const double position[3], tag_t* point);
int QG_POINT_ask(tag_t point, double position[3]);

int QG_LINE_create(const double location[3], const double direction[3], tag_t* line);
int QG_PLANE_create(const QG_AXIS2_sf_t* basis_set, tag_t* plane);
int QG_CIRCLE_create(const QG_AXIS2_sf_t* basis_set, double radius, tag_t* circle);

// Standard form of a B-curve; the arrays of the form are host memory.
int QG_BCURVE_ask(tag_t bcurve, QG_BCURVE_sf_t* sf);
int QG_BCURVE_create(const QG_BCURVE_sf_t* sf, tag_t* bcurve);
int QG_BCURVE_ask_piecewise(tag_t bcurve, int representation, QG_BCURVE_piecewise_sf_t* sf);
int QG_BCURVE_create_piecewise(const QG_BCURVE_piecewise_sf_t* sf, tag_t* bcurve);
// A trimmed curve: its basis curve and the interval on it.
int QG_TRCURVE_ask(tag_t trcurve, tag_t* basis_curve, QG_INTERVAL_t* interval);

// The curve's natural interval; infinite curves give +-1e8 on the open ends.
int QG_CURVE_ask_interval(tag_t curve, QG_INTERVAL_t* interval);
int QG_CURVE_ask_param(tag_t curve, QG_PARAM_sf_t* param);
// Position and n_derivs derivatives at t: (n_derivs + 1) vectors.
int QG_CURVE_eval(tag_t curve, double t, int n_derivs, double* p);
// Position, derivatives, and the unit tangent at t.
int QG_CURVE_eval_with_tangent(tag_t curve, double t, int n_derivs, double* p, double tangent[3]);
int QG_CURVE_find_length(tag_t curve, QG_INTERVAL_t interval, double* length);
// Least radius of curvature over the interval: the radius, how many places
// reach it (0 for a straight curve, radius then 0) and the parameter of the first.
int QG_CURVE_find_min_radius(tag_t curve, QG_INTERVAL_t interval, double* radius, int* n_radii,
                             double* t);
// Polyline of the curve over the interval: positions (and parameters when asked).
int QG_CURVE_output_vectors(tag_t curve, QG_INTERVAL_t interval, const QG_CURVE_output_vectors_o_t* options,
                            int* n_vectors, double** vectors, double** params);
// Parameter of the position on the curve (the nearest point when it is off
// the curve by less than the session precision, else QG_ERROR_not_on_geometry).
int QG_CURVE_parameterise_vector(tag_t curve, const double vector[3], double* t);
// A B-curve of the curve over the interval, within the tolerance.
int QG_CURVE_make_bcurve(tag_t curve, QG_INTERVAL_t interval, const QG_CURVE_make_bcurve_o_t* options,
                         tag_t* bcurve, double* achieved_tolerance);
// A copy of the curve running the other way; the parameter t of the copy is
// the parameter (low + high - t) of the original.
int QG_CURVE_make_curve_reversed(tag_t curve, tag_t* reversed);

int QG_SURF_ask_uvbox(tag_t surf, QG_UVBOX_t* uvbox);
int QG_SURF_ask_params(tag_t surf, QG_PARAM_sf_t params[2]);
// Position and derivatives at (u, v): p holds (n_u_derivs + 1) * (n_v_derivs + 1)
// vectors, vector j * (n_u_derivs + 1) + i being d^(i+j)/du^i dv^j (so P, Su, Sv,
// Suv for one derivative each way). With triangular set only the vectors with
// i + j <= max(n_u_derivs, n_v_derivs) are computed; the others are zero.
int QG_SURF_eval(tag_t surf, double u, double v, int n_u_derivs, int n_v_derivs, logical triangular,
                 double* p);
// Position, derivatives as QG_SURF_eval (square set) and the unit normal.
int QG_SURF_eval_with_normal(tag_t surf, double u, double v, int n_u_derivs, int n_v_derivs,
                             logical triangular, double* p, double normal[3]);
// Parameters of the position on the surface (within the session precision).
int QG_SURF_parameterise_vector(tag_t surf, const double vector[3], double uv[2]);
// A new free curve along the surface at a constant parameter: the line of
// constant u (direction QG_PARAM_u, the curve running along v) or of
// constant v (QG_PARAM_v, running along u), over the surface's whole range
// in the running direction (an infinite direction gives +-1e8, as
// QG_CURVE_ask_interval tells). Its parameter is the surface's running
// parameter. The constant must lie in the surface's range.
int QG_SURF_make_curve_isoparam(tag_t surf, double param, int direction, tag_t* curve);
int QG_SURF_make_bsurf(tag_t surf, QG_UVBOX_t uvbox, const QG_SURF_make_bsurf_o_t* options, tag_t* bsurf,
                       double* achieved_tolerance);

// Whether two curves or two surfaces (or two points) occupy the same place
// within the session precision.
int QG_GEOM_is_coincident(tag_t geom1, tag_t geom2, logical* is_coincident);
// Least distance between two geometries (points, curves, surfaces).
int QG_GEOM_range(tag_t geom1, tag_t geom2, const QG_GEOM_range_o_t* options, int* result,
                  QG_range_2_t* range);
int QG_GEOM_range_vector(tag_t geom, const double vector[3], const QG_GEOM_range_o_t* options, int* result,
                         QG_range_1_t* range);

// --- Topology ranges, boxes, mass properties, clashes ------------------------

int QG_TOPOL_range(tag_t topol1, tag_t topol2, const QG_TOPOL_range_o_t* options, int* result,
                   QG_range_2_t* range);
int QG_TOPOL_range_vector(tag_t topol, const double vector[3], const QG_TOPOL_range_o_t* options,
                          int* result, QG_range_1_t* range);
int QG_TOPOL_range_array(int n_topols1, const tag_t* topols1, int n_topols2, const tag_t* topols2,
                         const QG_TOPOL_range_o_t* options, int* result, QG_range_array_2_t* range);
int QG_TOPOL_range_array_vector(int n_topols, const tag_t* topols, const double vector[3],
                                const QG_TOPOL_range_o_t* options, int* result, QG_range_array_1_t* range);

// Axis-aligned box of a topology, tight on its geometry.
int QG_TOPOL_find_box(tag_t topol, QG_BOX_t* box);
// Axis-aligned box of the curve over the interval, tight on its geometry.
int QG_CURVE_find_box(tag_t curve, QG_INTERVAL_t interval, QG_BOX_t* box);
// Box of the topologies in a given frame, or in a tight frame of the
// kernel's choice; transforms (one per topology, null tags allowed, or a null
// array) move the topologies first.
int QG_TOPOL_find_nabox(int n_topols, const tag_t* topols, const tag_t* transfs,
                        const QG_TOPOL_find_nabox_o_t* options, QG_NABOX_t* nabox);

// Mass properties of topologies of one dimension taken together: length of
// edges, area of faces or sheet bodies, volume of solid bodies (density 1).
// `accuracy` in [0, 1] (1 the most accurate). Outputs may be null when not
// wanted; m_of_i is the 3x3 inertia tensor about the centre of gravity and
// periphery the boundary measure (perimeter of faces, area of solids).
int QG_TOPOL_eval_mass_props(int n_topols, const tag_t* topols, double accuracy,
                             const QG_TOPOL_eval_mass_props_o_t* options, double* amount, double* mass,
                             double c_of_g[3], double m_of_i[9], double* periphery);

// Clash test of target bodies against tool bodies (transform arrays may be
// null; each transform tag may be null).
int QG_TOPOL_clash(int n_targets, const tag_t* targets, const tag_t* target_transfs, int n_tools,
                   const tag_t* tools, const tag_t* tool_transfs, const QG_TOPOL_clash_o_t* options,
                   int* n_clashes, QG_TOPOL_clash_t** clashes);

// Where the position lies relative to a solid body (QG_TOPOL_class_*).
int QG_BODY_contains_vector(tag_t body, const double vector[3], int* topol_class);
// Faces of the bodies hit by the ray from `origin` along `direction`, nearest
// first (equal distances in the order of the bodies, then of their faces),
// with the hit positions (3 per hit) and distances along the ray. A positive
// `max_faces` keeps the nearest that many; the search then looks only as far
// along the ray as it must.
int QG_BODY_pick_faces(int n_bodies, const tag_t* bodies, const double origin[3], const double direction[3],
                       int max_faces, int* n_picked, tag_t** faces, double** points, double** distances);

// --- Vectors and transforms -----------------------------------------------------

// Unit vector of `vector`; QG_ERROR_bad_value for a zero vector.
int QG_VECTOR_normalise(const double vector[3], double unit[3]);
// A unit vector perpendicular to `vector`: the part of `reference` that is
// perpendicular to it when `reference` is given and not parallel, else one the
// kernel chooses.
int QG_VECTOR_perpendicular(const double vector[3], const double* reference, double perpendicular[3]);
int QG_VECTOR_is_parallel(const double vector1[3], const double vector2[3], logical* is_parallel);

// A transform from a 4x4 matrix in rows (the last row 0 0 0 1; the 3x3 part
// any invertible matrix). A 3x3 part that is no rotation times a uniform
// scale (a scale by other factors along the axes, diag(l, w, 1, 1)) makes a
// general transform: QG_BODY_transform and QG_CURVE_make_transformed take it
// (planes stay planes, straight edges lines); the kernel's other calls that
// place shapes by a transform refuse it with QG_ERROR_bad_value.
int QG_TRANSF_create(const double matrix[4][4], tag_t* transf);
// Whether a transform keeps angles (a rotation times a uniform scale, with a
// translation).
int QG_TRANSF_is_similarity(tag_t transf, logical* is_similarity);
int QG_TRANSF_ask(tag_t transf, double matrix[4][4]);
// Rotation by `angle` about the axis through `position` along `direction`.
int QG_TRANSF_create_rotation(const double position[3], const double direction[3], double angle,
                              tag_t* transf);

// --- Creation of bodies ----------------------------------------------------------

// Solid block x by y by z: centred on the location in x and y, from the
// location along the axis in z; x along the reference direction.
int QG_BODY_create_solid_block(double x, double y, double z, const QG_AXIS2_sf_t* basis_set, tag_t* body);
// Solid cylinder from the location along the axis.
int QG_BODY_create_solid_cyl(double radius, double height, const QG_AXIS2_sf_t* basis_set, tag_t* body);
// Solid or sheet swept from planar profile curves along a vector: the curves
// (each over its interval) must form closed loops in one plane, giving a
// solid (an outer loop and any holes), or one open chain, giving a sheet.
int QG_BODY_create_prism(int n_curves, const tag_t* curves, const QG_INTERVAL_t* intervals,
                         const double path[3], tag_t* body);
// Circular sheet in the plane of the basis set.
int QG_BODY_create_sheet_circle(double radius, const QG_AXIS2_sf_t* basis_set, tag_t* body);
// Rectangular sheet x by y centred on the location, x along the reference direction.
int QG_BODY_create_sheet_rectangle(double x, double y, const QG_AXIS2_sf_t* basis_set, tag_t* body);
// Planar polygon sheet through the vertices in order; its normal follows the
// order (right hand).
int QG_BODY_create_sheet_planar(int n_vertices, const double (*vertices)[3], tag_t* body);
