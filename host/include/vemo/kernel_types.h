// Geometric kernel: tokens, codes and records of the QG_ interface.
//
// Every kernel entity is an integer tag (tag_t, 0 = none). Lengths are metres.
// Tokens are plain integers so that callers can store them and compare them
// with the values other components hand over; each group below is a code
// table documented in host/kernel/README.md.
#pragma once
#include "vemo/types.h"

// ---------------------------------------------------------------------------
// Entity classes (QG_ENTITY_ask_class). The x000 values are abstract classes
// that QG_CLASS_is_subclass accepts as the super-class.
enum {
    QG_CLASS_null = 0,
    QG_CLASS_point = 2001,
    QG_CLASS_transf = 2002,
    QG_CLASS_attdef = 2003,
    QG_CLASS_attrib = 2004,

    QG_CLASS_curve = 3000,
    QG_CLASS_line = 3001,
    QG_CLASS_circle = 3002,
    QG_CLASS_ellipse = 3003,
    QG_CLASS_bcurve = 3004,
    QG_CLASS_trcurve = 3005,
    QG_CLASS_offset_curve = 3006,  // also hyperbolas and parabolas: "other curves"

    QG_CLASS_surf = 4000,
    QG_CLASS_plane = 4001,
    QG_CLASS_cyl = 4002,
    QG_CLASS_cone = 4003,
    QG_CLASS_sphere = 4004,
    QG_CLASS_torus = 4005,
    QG_CLASS_bsurf = 4006,
    QG_CLASS_offset = 4007,
    QG_CLASS_swept = 4008,  // surfaces of linear extrusion
    QG_CLASS_spun = 4009,   // surfaces of revolution

    QG_CLASS_topol = 5000,
    QG_CLASS_vertex = 5001,
    QG_CLASS_edge = 5002,
    QG_CLASS_loop = 5003,
    QG_CLASS_face = 5004,
    QG_CLASS_shell = 5005,
    QG_CLASS_body = 5006,
    QG_CLASS_fin = 5007
};

// Body types (QG_BODY_ask_type).
enum {
    QG_BODY_type_solid = 5601,
    QG_BODY_type_sheet = 5602,
    QG_BODY_type_wire = 5603,
    QG_BODY_type_acorn = 5604,  // points only
    QG_BODY_type_general = 5605,
    QG_BODY_type_empty = 5606
};

// Loop types (QG_LOOP_ask_type). 5416..5418 are reserved for loops whose
// kind cannot be told for sure; this kernel always tells.
enum {
    QG_LOOP_type_vertex = 5410,   // a single vertex (the apex of a cone)
    QG_LOOP_type_wire = 5411,     // not reported by faces (reserved)
    QG_LOOP_type_outer = 5412,
    QG_LOOP_type_inner = 5413,
    QG_LOOP_type_winding = 5414,  // goes once round a periodic surface
    QG_LOOP_type_inner_sing = 5415,
    QG_LOOP_type_likely_outer = 5416,
    QG_LOOP_type_likely_inner = 5417,
    QG_LOOP_type_unclear = 5418
};

// Attribute definition classes (behaviour groups; stored and reported, every
// class follows the same history rules in this kernel).
enum {
    QG_ATTDEF_class_01 = 5801,
    QG_ATTDEF_class_02 = 5802,
    QG_ATTDEF_class_03 = 5803,
    QG_ATTDEF_class_04 = 5804,
    QG_ATTDEF_class_05 = 5805,
    QG_ATTDEF_class_06 = 5806,
    QG_ATTDEF_class_07 = 5807
};

// Attribute field types.
enum {
    QG_ATTRIB_field_integer = 5901,
    QG_ATTRIB_field_real = 5902,
    QG_ATTRIB_field_string = 5903,
    QG_ATTRIB_field_vector = 5904  // triples of reals
};

// Results of the range (minimum distance) queries.
enum {
    QG_range_result_found = 18270,
    QG_range_result_none = 18271,   // nothing within the bound
    QG_range_result_failed = 18272  // the distance could not be computed
};
// Range options.
enum {
    QG_range_bound_none = 18260,
    QG_range_bound_upper = 18261,    // only distances up to bound_distance
    QG_range_search_global = 22820,  // the least distance over all pairs (default)
    QG_range_search_first = 22821,   // the first pair of array elements within the bound
    QG_range_inside_test_yes = 23760,  // report whether the position is inside a solid
    QG_range_inside_test_no = 23761
};

// Parameter descriptions (QG_CURVE_ask_param, QG_SURF_ask_params).
enum {
    QG_PARAM_bound_infinite = 18000,  // the parameter runs to infinity
    QG_PARAM_bound_open = 18001,      // the geometry may be extended past this end
    QG_PARAM_bound_closed = 18002,    // a hard end (the apex of a cone, a pole)
    QG_PARAM_form_open = 18020,
    QG_PARAM_form_closed = 18021,
    QG_PARAM_form_periodic = 18022,
    QG_PARAM_periodic_yes = 18040,
    QG_PARAM_periodic_no = 18041
};

// Directions of a surface's parameters: u and v.
enum {
    QG_PARAM_u = 22070,
    QG_PARAM_v = 22071
};

// Piecewise representations of B-curves.
enum {
    QG_BCURVE_piecewise_bezier = 18500,
    QG_BCURVE_piecewise_polynomial = 18501  // not supported: raises QG_ERROR_unsupported
};

// B-curve forms and knot types in standard forms.
enum {
    QG_BCURVE_form_unset = 18600,
    QG_BCURVE_form_arbitrary = 18601,
    QG_knot_unset = 18610,
    QG_knot_non_uniform = 18611,
    QG_knot_uniform = 18612
};

// Mass-property options.
enum {
    QG_mass_no = 14000,
    QG_mass_amount = 14001,        // amount only (length, area or volume)
    QG_mass_amount_mass = 14002,   // amount and mass (density 1)
    QG_mass_c_of_g_no = 14004,
    QG_mass_c_of_g_yes = 14005,
    QG_mass_m_of_i_no = 14006,
    QG_mass_m_of_i_yes = 14007,
    QG_mass_periphery_no = 14008,
    QG_mass_periphery_yes = 14009
};

// Clash classes of QG_TOPOL_clash records.
enum {
    QG_CLASH_exists = 0,          // a clash exists; topologies were not asked for
    QG_CLASH_interferes = 1,      // the interiors of the two topologies intersect
    QG_CLASH_a_in_b = 2,          // the target lies inside the tool
    QG_CLASH_touches = 3,         // they touch at points or along edges only
    QG_CLASH_abuts = 4,           // coincident faces, material on opposite sides
    QG_CLASH_abuts_no_class = 5,  // coincident faces, sides not told
    QG_CLASH_abuts_same_side = 6, // coincident faces, material on the same side
    QG_CLASH_b_in_a = 7           // the tool lies inside the target
};

// Where a point lies relative to a face or a body.
enum {
    QG_TOPOL_class_inside = 19000,
    QG_TOPOL_class_outside = 19001,
    QG_TOPOL_class_on = 19002  // on the boundary within the tolerance
};

// Part units for the part-to-kernel scale pair.
enum {
    QG_UNITS_metre = 1,
    QG_UNITS_millimetre = 2,
    QG_UNITS_inch = 3
};

// ---------------------------------------------------------------------------
// Error codes: every kernel failure raises a host error with one of these
// codes (decoded by the host's error system).
enum {
    QG_ERROR_base = 820000,
    QG_ERROR_block_size = 10000,
    QG_ERROR_not_an_entity = 820001,     // dead tag or no kernel entity at all
    QG_ERROR_wrong_class = 820002,       // entity of the wrong class for the call
    QG_ERROR_null_argument = 820003,     // required pointer or array missing
    QG_ERROR_bad_count = 820004,         // negative count or empty list where one is needed
    QG_ERROR_bad_option = 820005,        // unknown option version or token
    QG_ERROR_bad_parameter = 820006,     // parameter outside the curve's or surface's interval
    QG_ERROR_bad_value = 820007,         // zero vector, negative size, non-finite number...
    QG_ERROR_bad_tolerance = 820008,
    QG_ERROR_not_same_body = 820009,     // topologies of different bodies where one is needed
    QG_ERROR_mixed_dimensions = 820010,  // mass properties of topologies of different dimension
    QG_ERROR_geometry_attached = 820011, // geometry owned by topology cannot be deleted alone
    QG_ERROR_not_on_geometry = 820012,   // position not on the curve or surface
    QG_ERROR_no_geometry = 820013,       // the topology has no curve or surface
    QG_ERROR_unsupported = 820014,       // valid request this kernel does not carry out
    QG_ERROR_failed = 820015,            // the geometric computation failed
    QG_ERROR_degenerate = 820016,        // degenerate input geometry
    QG_ERROR_attdef_exists = 820020,     // a definition of that name exists already
    QG_ERROR_attdef_bad = 820021,        // bad definition: name, class, owners or fields
    QG_ERROR_attrib_bad_owner = 820022,  // the definition does not allow this owner class
    QG_ERROR_attrib_bad_field = 820023,  // field index out of range or of another type
    QG_ERROR_blob_corrupt = 820030,      // a blob that cannot be read or is damaged
    QG_ERROR_blob_attdef_mismatch = 820031,  // a stored definition differs from the session's
    QG_ERROR_sheet_from_faces = 820547,  // faces that cannot be made into one sheet
    QG_ERROR_local_op_failed = 820900,   // a local operation found no valid result
    QG_ERROR_offset_collapses = 820901,  // an offset or thickness larger than a face's radius of curvature
    QG_ERROR_blend_failed = 820920,      // blends that cannot be made
    QG_ERROR_blend_inconsistent = 820921,  // chamfers of one tangent chain with different ranges
    QG_ERROR_imprint_failed = 820930,    // curves, faces or a plane that cannot be imprinted
    QG_ERROR_section_failed = 820940,    // a body that cannot be cut or sectioned
    QG_ERROR_curve_failed = 820950,      // curves that cannot be joined or approximated
    QG_ERROR_sweep_profile_bad = 820910, // a profile is not one chain, crosses itself, or mixes kinds
    QG_ERROR_sweep_path_bad = 820911,    // the path is not one chain of edges (a gap or a branch)
    QG_ERROR_sweep_lock_faces = 820912,  // the profile cannot be held to the lock faces or direction
    QG_ERROR_sweep_failed = 820913,      // the sweep found no valid body
    QG_ERROR_boolean_failed = 821041,    // a boolean that found no valid result
    QG_ERROR_wire_from_edges = 825134,   // edges that cannot be made into one wire
    QG_ERROR_extend_failed = 825150      // a sheet or surface that cannot be extended
};

// ---------------------------------------------------------------------------
// Records.

typedef struct QG_INTERVAL_s {
    double value[2];  // low, high
} QG_INTERVAL_t;

typedef struct QG_UVBOX_s {
    double param[4];  // u low, v low, u high, v high
} QG_UVBOX_t;

typedef struct QG_BOX_s {
    double coord[6];  // low x, y, z, high x, y, z
} QG_BOX_t;

// A right-handed frame: location, axis (z) and reference direction (x).
typedef struct QG_AXIS2_sf_s {
    double location[3];
    double axis[3];
    double ref_direction[3];
} QG_AXIS2_sf_t;

// A non-aligned box: its frame followed by the limits measured in that frame.
typedef struct QG_NABOX_s {
    QG_AXIS2_sf_t basis_set;
    double box[6];
} QG_NABOX_t;

typedef struct QG_TOPOL_find_nabox_o_s {
    int o_t_version;     // 1
    logical have_basis;  // true: the box in basis_set; false: the kernel picks a tight frame
    QG_AXIS2_sf_t basis_set;
} QG_TOPOL_find_nabox_o_t;

// Parameter description of a curve, or of one direction of a surface.
typedef struct QG_PARAM_sf_s {
    QG_INTERVAL_t range;
    int s_bound;  // QG_PARAM_bound_*
    int e_bound;
    int form;     // QG_PARAM_form_*
    int periodic; // QG_PARAM_periodic_*
} QG_PARAM_sf_t;

// One end of a range: where the minimum lies on one of the two sides.
typedef struct QG_range_end_s {
    int type;          // class of the entity below (vertex, edge, face, curve, surface, point)
    tag_t entity;      // the topology or geometry where the end lies
    double vector[3];  // the position
    double parameters[2];  // curve parameter, or surface (u, v); zero for a vertex or point
} QG_range_end_t;

// Range to a position. `inside` (byte 57) is set by the inside test when the
// position lies inside a solid body; `distance` is then its distance to the
// body's boundary.
typedef struct QG_range_1_s {
    double distance;
    QG_range_end_t end;
    unsigned char exact;   // the distance is within the tolerance of the true minimum
    unsigned char inside;
} QG_range_1_t;

typedef struct QG_range_2_s {
    double distance;
    QG_range_end_t ends[2];
} QG_range_2_t;

// Range results of the array queries: which given entity each end belongs to.
typedef struct QG_range_array_1_s {
    QG_range_1_t range;
    int index;  // index into the given array
} QG_range_array_1_t;

typedef struct QG_range_array_2_s {
    QG_range_2_t range;
    int index[2];  // indices into the first and second arrays
} QG_range_array_2_t;

typedef struct QG_TOPOL_range_o_s {
    int o_t_version;        // 1 to 3
    int bound;              // QG_range_bound_*
    double bound_distance;  // with QG_range_bound_upper
    double tolerance;       // accuracy of the distance; 0: the session precision
    int search;             // QG_range_search_*; 0: global
    int inside_test;        // QG_range_inside_test_*; 0: no
} QG_TOPOL_range_o_t;

typedef struct QG_GEOM_range_o_s {
    int o_t_version;        // 1
    int bound;
    double bound_distance;
    double tolerance;
    logical have_limit[2];  // limit the first / second geometry to...
    double limit[2][4];     // ...a curve interval (first two values) or a uv box
} QG_GEOM_range_o_t;

// Mass properties. With a null option record: amount, mass and centre.
typedef struct QG_TOPOL_eval_mass_props_o_s {
    int o_t_version;  // 1 or 2
    int mass;         // QG_mass_no / _amount / _amount_mass
    int c_of_g;       // QG_mass_c_of_g_*
    int m_of_i;       // QG_mass_m_of_i_*
    int periphery;    // QG_mass_periphery_*; 0: no
} QG_TOPOL_eval_mass_props_o_t;

// Clash options, laid out in words: version, clash limit, tolerance (two
// words), then one byte per logical option.
typedef struct QG_TOPOL_clash_o_s {
    int o_t_version;     // 1 or 2
    int max_clashes;     // 0: no limit
    double tolerance;    // 0: the session precision
    unsigned char find_all;     // report every clashing pair (else stop at the first)
    unsigned char want_topols;  // name the clashing faces/edges (else the bodies, class 0)
    unsigned char reserved[2];
} QG_TOPOL_clash_o_t;

typedef struct QG_TOPOL_clash_s {
    int clash_type;  // QG_CLASH_*
    tag_t topols[2]; // target topology, tool topology
} QG_TOPOL_clash_t;

// Polyline output of a curve. A zero value leaves that limit out.
typedef struct QG_CURVE_output_vectors_o_s {
    int o_t_version;       // 0 or 1
    double chord_tol;      // largest distance between chord and curve
    double chord_ang;      // largest angle between successive chords (radians)
    double chord_length;   // longest chord
} QG_CURVE_output_vectors_o_t;

typedef struct QG_CURVE_make_bcurve_o_s {
    int o_t_version;  // 1
    double tolerance; // 0: the session precision
    logical force_non_rational;
    logical force_cubic;
} QG_CURVE_make_bcurve_o_t;

typedef struct QG_SURF_make_bsurf_o_s {
    int o_t_version;  // 1
    double tolerance;
    logical force_non_rational;
    logical force_cubic;
} QG_SURF_make_bsurf_o_t;

// B-curve standard form. Vertices are x, y, z (and the weight w when
// vertex_dim is 4; positions are not multiplied by the weight). Knots are the
// distinct knot values with their multiplicities.
typedef struct QG_BCURVE_sf_s {
    int degree;
    int n_vertices;
    int vertex_dim;  // 3, or 4 when rational
    logical is_rational;
    double* vertex;
    int form;        // QG_BCURVE_form_*
    int n_knots;
    int* knot_mult;
    double* knots;
    int knot_type;   // QG_knot_*
    logical is_periodic;
    logical is_closed;
    logical self_intersecting;
} QG_BCURVE_sf_t;

// Piecewise form: n_segments segments of (degree + 1) vertices each, in order.
typedef struct QG_BCURVE_piecewise_sf_s {
    int degree;
    int n_vertices;   // n_segments * (degree + 1)
    int vertex_dim;   // 3, or 4 when rational
    double* coeffs;
    int representation;  // QG_BCURVE_piecewise_*
} QG_BCURVE_piecewise_sf_t;

// Properties of an attribute definition.
typedef struct QG_ATTDEF_sf_s {
    const char* name;
    int attdef_class;     // QG_ATTDEF_class_*
    int n_owner_types;
    const int* owner_types;  // entity classes that may carry it
    int n_field_types;
    const int* field_types;  // QG_ATTRIB_field_*
    const char* const* field_names;  // optional: n_field_types names
} QG_ATTDEF_sf_t;
