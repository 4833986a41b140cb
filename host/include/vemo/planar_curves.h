// Curves in a plane: projecting a curve into a plane, telling a straight
// curve, the inflection points of a planar curve, offsets within a plane and
// the blend of two B-curves. The services that make curve objects make them
// in the work part over the parameter range [0, 1] (0 the start, 0.5 the
// middle by parameter, 1 the end), whatever range the geometry came with, so
// that callers may evaluate boundaries at 0, 0.5 and 1.
#pragma once
#include "vemo/kernel_types.h"

// Host code of the planar curve services (block 641000..641999 of host/modeling).
enum { CRV_ERR_PLANAR_CURVE = 641402 };  // the curve could not be projected, offset or blended

// Host codes that callers of the curve and face services raise with texts
// of their own when a step built on them fails (each has a table text).
enum {
    MODL_ERR_NO_MARKED_FACES = 670016,      // faces marked with an attribute are missing
    MODL_ERR_TRIM_PARAMETERS = 671067,      // two trim parameters of a curve coincide
    MODL_ERR_NO_ISO_CURVE = 671276,         // no iso-parameter curve on a face
    MODL_ERR_PROJECT_CURVE = 670416,        // a curve that cannot be projected onto a plane
    MODL_ERR_SWEEP_ABSORBED = 670966,       // a sweep that failed inside the kernel
    MODL_ERR_NOTHING_TO_JOIN = 671469,      // no curves to join
    MODL_ERR_NO_COMMON_EDGES = 674887,      // faces that share no edge
    MODL_ERR_NO_CURVE_EVALUATOR = 674359,   // a curve evaluator that cannot be initialised
    MODL_ERR_JOIN_SEVERAL = 674503,         // curves that join into more than one piece
    MODL_ERR_NO_HOST_CURVES = 674259,       // edges that give too few curve objects
    MODL_ERR_SECTION_PIECES = 672089,       // a cut that leaves more than one piece
    MODL_ERR_OFFSET_EVALUATOR = 1321,       // no evaluator on an offset curve
    MODL_ERR_PROJECTED_EVALUATOR = 1327     // no evaluator on a projected curve
};

// A new curve object (part units, over [0, 1]) projecting the curve object
// (or host edge, edge reference) along the normal onto the plane through the
// origin (part units). 0, MODL_ERR_NO_EVALUATOR for an object without a
// curve, MODL_ERR_BAD_VECTOR for a zero normal, CRV_ERR_PLANAR_CURVE when no
// projection can be made (a curve along the normal).
int CRV_project_entity_onto_plane(tag_t curve, const double origin[3], const double normal[3], tag_t* projected);

// Whether the curve object is straight: every point of it within the
// tolerance (part units) of the chord between its ends, and the ends farther
// apart than the tolerance. 0, MODL_ERR_NO_EVALUATOR.
int CRV_is_entity_linear(tag_t curve, double tolerance, bool* linear);

// The inflection points of a curve object seen in the plane of the matrix
// (rows x, y, z by the host's convention: the curve is projected along z and
// read in x and y). Only parameters within [low, high] per cent of the
// curve's parameter range count (0 and 100: the whole curve). A new host
// array (SM_free) of the curve's parameters in ascending order, null when
// there is none. 0, MODL_ERR_NO_EVALUATOR, MODL_ERR_BAD_VECTOR for a matrix
// without a z row, CRV_ERR_PLANAR_CURVE when the curve cannot be read in
// the plane.
int CRV_PROPS_calc_inflection_pts(tag_t curve, const double matrix[9], double low, double high, int* n_params,
                                  double** params);

// A new curve object (part units, over [0, 1]) offset from the curve object
// within the plane of the normal by the distance (part units): a positive
// distance moves it along normal x tangent, a negative one against it. Mode
// 100 approximates the exact offset curve within the distance tolerance;
// mode 1 fits a B-curve through offset points at most one per distance
// tolerance apart along the curve, the fallback for curves whose exact
// offset cannot be approximated. The angle tolerance (degrees) bounds the
// turn between neighbouring tangents of the approximation. 0,
// ERROR_INVALID_ARGUMENT for another mode or tolerances that are not
// positive, MODL_ERR_NO_EVALUATOR, MODL_ERR_BAD_VECTOR, CRV_ERR_PLANAR_CURVE
// when no offset results.
int DIE_ADD_offset_curve_2d(tag_t curve, double distance, const double normal[3], double distance_tolerance,
                            double angle_tolerance, int mode, tag_t* offset);

// A new free B-curve (kernel units) over [0, 1] blending two B-curves at the
// fraction (0 the first, 1 the second): both are taken over [0, 1] by their
// own parameters, raised to one degree and one knot vector, and their poles
// (and weights) are blended. 0, ERROR_INVALID_ARGUMENT for a fraction
// outside [0, 1], QG_ERROR_wrong_class for curves that are no B-curves.
int SMD_qg_bcurve_convex_comb(tag_t bcurve1, tag_t bcurve2, double fraction, tag_t* blended);

// Vectors and planes: whether two vectors are perpendicular, the cosine of
// the angle between them being at most the tolerance in size (a zero vector
// is perpendicular to nothing); whether a point lies on a plane (origin and
// normal) within the tolerance. Both answer 0 with the result set.
int VEC3_is_perpendicular(const double a[3], const double b[3], double tolerance, int* result);
int PLN3_is_point_on_plane(const double origin[3], const double normal[3], const double point[3], double tolerance,
                           int* result);

// The host's surface tolerance: parameters of surfaces and lengths along
// them closer than this are taken as equal.
double srfc1();

// A new curve object (part units, over [0, 1]) offset from the curve object
// in the plane of the normal by the distance (part units), made as the
// offset of the curve's wire in that plane: a positive distance moves it
// along normal x tangent, a negative one against it; the pieces the offset
// makes (arcs round corners) are joined into one B-curve within the
// distance tolerance. 0, ERROR_INVALID_ARGUMENT for a zero distance or a
// tolerance that is not positive, MODL_ERR_NO_EVALUATOR, MODL_ERR_BAD_VECTOR,
// CRV_ERR_PLANAR_CURVE (vemo/planar_curves.h) when no offset results.
int ZAZUVO_UTILS_create_offset_curve(tag_t curve, double distance, const double normal[3], double distance_tolerance,
                                     double angle_tolerance, tag_t* offset);

// Joins curve objects (or host edges, edge references) into as few curves as
// their ends allow: they are sorted into chains (CURVE_sort_into_chains)
// within the distance tolerance (part units) and each chain is joined into
// one new curve object of the work part over [0, 1]. Mode 2 joins at
// corners too; mode 1 needs every join smooth within the angle tolerance
// (degrees). A new host array (SM_free) of the joined curves, one per chain
// in chain order. 0, ERROR_INVALID_ARGUMENT for another mode, no curves or
// tolerances that are not positive, or the code of the first chain that
// cannot be joined (nothing is made then).
int CRV_JOIN_auto_join_curves(int n, const tag_t* curves, double distance_tolerance, double angle_tolerance, int mode,
                              int* n_joined, tag_t** joined);
// A new curve object of the work part over [0, 1] for the piece of the
// curve object (or host edge, edge reference) between its parameters t0 and
// t1 (t0 < t1, within its limits). 0, MODL_ERR_NO_EVALUATOR,
// ERROR_INVALID_ARGUMENT for a range that is empty or leaves the limits.
int CRV_create_unit_piece(tag_t curve, double t0, double t1, tag_t* piece);
// A new curve object of the work part with the same geometry and parameter
// range as the curve object (or host edge, edge reference). 0,
// MODL_ERR_NO_EVALUATOR.
int GEN_QGTPAD_curve_copy(tag_t curve, tag_t* copy);

// The rotation whose z row is the unit z given, whose y row is the unit part
// of y perpendicular to z, and whose x row is y cross z; false (matrix
// untouched) for a zero z or a y that is zero or along z.
bool MTX3_init_y_z(const double y[3], const double z[3], double matrix[9]);
