// B-curve definitions of the host's spline tools: point constraints are
// turned into the definition of a B-curve that passes through them, and the
// definition into an exact kernel B-curve and a curve object of the work
// part. Positions in part units.
#pragma once
#include "vemo/types.h"

// A point the curve must pass through. A slope or curvature at the point is
// not among what this host's conversion fits: their types must stay 0.
struct BCURVE_point_constraint_s {
    double point[3];
    int slopeType;      // 0: none
    double slope[3];
    int curvatureType;  // 0: none
    double curvature[3];
};

// The definition of a non-rational B-curve (part units): degree, control
// points (3 doubles each), knots with multiplicities, and whether it is
// periodic. Host memory: free with BCURVE_free_bcdf.
struct BCURVE_definition_s {
    int degree;
    int n_poles;
    double* poles;
    int n_knots;
    double* knots;
    int* multiplicities;
    bool periodic;
};

// Codes of the conversion (host/modeling).
enum {
    BCURVE_ERR_TOO_FEW_POINTS = 641901,  // fewer points than the degree needs
    BCURVE_ERR_BAD_DEGREE = 641902,      // a degree below 1, or a periodic degree other than 3
    BCURVE_ERR_CONSTRAINT = 641903,      // a slope or curvature constraint, or coincident neighbouring points
    BCURVE_ERR_FAILED = 641904           // no curve through the points could be found
};

// The B-curve of the degree through the points in their order, parameterised
// by chord length (0 at the first point, 1 at the last): open curves take
// end knots of multiplicity degree + 1 and inner knots averaged from the
// points' parameters; a periodic curve (degree 3, the first point not
// repeated at the end) closes smoothly through the first point. At least
// degree + 1 points (3 for a periodic one). 0 and the definition, or a
// BCURVE_ERR_ code with none.
int BCURVE_convert_to_bcdf(int n, const BCURVE_point_constraint_s* constraints, int degree, bool periodic,
                           BCURVE_definition_s** definition);
void BCURVE_free_bcdf(BCURVE_definition_s* definition);
// A free kernel B-curve (kernel units of the work part) exactly of the
// definition: 0 and the curve, or the kernel's code.
int BCURVE_create_exact_bcurve(const BCURVE_definition_s* definition, tag_t* kernelCurve);
// A curve object of the work part over the whole of the kernel B-curve
// (taken over). With `displayed` false the curve is made blanked
// (DISP_blank): a construction curve a tool evaluates but does not show.
int BCURVE_create_curve_object(tag_t kernelCurve, bool displayed, tag_t* curve);

// The same steps under the names the drafting tools call them by.
// The definition of the B-curve of the degree through `n` points (3 doubles
// each, part units), open or periodic: as BCURVE_convert_to_bcdf with
// position constraints only.
int BCDF_create_df_from_pts(const double* points, int n, int degree, int periodic, BCURVE_definition_s** definition);
// The exact kernel B-curve of the definition: as BCURVE_create_exact_bcurve.
int BCEV_create_exact(const BCURVE_definition_s* definition, tag_t* kernelCurve);
// A shown curve object of the work part over the whole kernel B-curve
// (taken over): as BCURVE_create_curve_object.
int BC_generate_eid(tag_t kernelCurve, tag_t* curve);
