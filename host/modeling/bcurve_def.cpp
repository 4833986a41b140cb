// Splines through points: B-curve definitions fitted to point constraints and
// the kernel curves and curve objects made from them.
#include "vemo/bcurve_def.h"

#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace {

using Vemo::Modeling::Distance;

// The non-zero basis functions of degree p at u in the knot vector U (span
// i): N[0..p] for N_{i-p..i}.
void basis(int i, double u, int p, const std::vector<double>& U, std::vector<double>& N) {
    // Builds the functions degree by degree in place: N[0] starts as 1, and each pass j turns the
    // j values of the degree below into j + 1. With p = 1 and u = 0.25 in the span [0, 1] the
    // result is {0.75, 0.25}; the values add up to 1.
    N.assign(p + 1, 0.0);
    std::vector<double> left(p + 1), right(p + 1);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[i + 1 - j];
        right[j] = U[i + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double denominator = right[r + 1] + left[j - r];
            double t = denominator != 0.0 ? N[r] / denominator : 0.0;
            N[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        N[j] = saved;
    }
}

int span(int n, int p, double u, const std::vector<double>& U) {
    // The end of the range lies in no half-open span, so it is given to the last one.
    if (u >= U[n + 1]) return n;
    int low = p, high = n + 1, mid = (low + high) / 2;
    while (u < U[mid] || u >= U[mid + 1]) {
        if (u < U[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// Solves A x = b in place for the columns of b (Gaussian elimination with
// partial pivoting); false for a singular system.
bool solve(std::vector<double>& A, int n, std::vector<double>& b, int columns) {
    // A is n x n and b n x columns, both row by row. The largest remaining entry of column k
    // becomes the pivot, and one below 1e-14 in size counts as singular. A is overwritten on the
    // way.
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int r = k + 1; r < n; ++r)
            if (std::fabs(A[r * n + k]) > std::fabs(A[pivot * n + k])) pivot = r;
        if (std::fabs(A[pivot * n + k]) < 1e-14) return false;
        if (pivot != k) {
            for (int c = 0; c < n; ++c) std::swap(A[k * n + c], A[pivot * n + c]);
            for (int c = 0; c < columns; ++c) std::swap(b[k * columns + c], b[pivot * columns + c]);
        }
        for (int r = k + 1; r < n; ++r) {
            double f = A[r * n + k] / A[k * n + k];
            if (f == 0.0) continue;
            for (int c = k; c < n; ++c) A[r * n + c] -= f * A[k * n + c];
            for (int c = 0; c < columns; ++c) b[r * columns + c] -= f * b[k * columns + c];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        for (int c = 0; c < columns; ++c) {
            double s = b[k * columns + c];
            for (int j = k + 1; j < n; ++j) s -= A[k * n + j] * b[j * columns + c];
            b[k * columns + c] = s / A[k * n + k];
        }
    }
    return true;
}

// The definition and its three arrays come from SM_calloc and belong to the caller, who gives them
// back through BCURVE_free_bcdf. Poles are stored as x, y, z in turn.
BCURVE_definition_s* newDefinition(int degree, int nPoles, int nKnots, bool periodic) {
    auto* d = static_cast<BCURVE_definition_s*>(SM_calloc(1, sizeof(BCURVE_definition_s)));
    d->degree = degree;
    d->n_poles = nPoles;
    d->poles = static_cast<double*>(SM_calloc(3 * nPoles, sizeof(double)));
    d->n_knots = nKnots;
    d->knots = static_cast<double*>(SM_calloc(nKnots, sizeof(double)));
    d->multiplicities = static_cast<int*>(SM_calloc(nKnots, sizeof(int)));
    d->periodic = periodic;
    return d;
}

// Global interpolation of an open curve: chord-length parameters, averaged
// knots, one linear system for the control points.
BCURVE_definition_s* interpolateOpen(const std::vector<const double*>& q, int p) {
    const int n = static_cast<int>(q.size()) - 1;
    std::vector<double> t(n + 1, 0.0);
    double total = 0.0;
    // total must not be zero; BCURVE_convert_to_bcdf sees to that by refusing neighbouring points
    // that coincide.
    for (int k = 1; k <= n; ++k) total += Distance(q[k], q[k - 1]);
    for (int k = 1; k < n; ++k) t[k] = t[k - 1] + Distance(q[k], q[k - 1]) / total;
    // Set outright, because a summed value could miss 1 by rounding and fall short of the end
    // knot.
    t[n] = 1.0;
    // The first and last p + 1 knots are 0 and 1, so the curve starts and ends at the outer
    // points. Each inner knot is the mean of p parameters: for five points with t = 0, 0.25, 0.5,
    // 0.75, 1 and p = 3, U[4] = (0.25 + 0.5 + 0.75) / 3 = 0.5.
    std::vector<double> U(n + p + 2, 0.0);
    for (int j = 1; j <= n - p; ++j) {
        double s = 0.0;
        for (int i = j; i <= j + p - 1; ++i) s += t[i];
        U[j + p] = s / p;
    }
    for (int j = n + 1; j <= n + p + 1; ++j) U[j] = 1.0;
    std::vector<double> A((n + 1) * (n + 1), 0.0), b(3 * (n + 1));
    std::vector<double> N;
    for (int k = 0; k <= n; ++k) {
        const int s = span(n, p, t[k], U);
        basis(s, t[k], p, U, N);
        // Row k states that the curve at t[k] meets point k; only the poles s - p to s have a say
        // there.
        for (int j = 0; j <= p; ++j) A[k * (n + 1) + s - p + j] = N[j];
        for (int c = 0; c < 3; ++c) b[3 * k + c] = q[k][c];
    }
    if (!solve(A, n + 1, b, 3)) return nullptr;
    // Distinct knots with their multiplicities.
    std::vector<double> knots;
    std::vector<int> mult;
    // Knots no more than 1e-14 apart are counted as one. The nine knots of the five-point example
    // become 0, 0.5, 1 with multiplicities 4, 1, 4.
    for (double u : U) {
        if (!knots.empty() && u - knots.back() <= 1e-14)
            ++mult.back();
        else {
            knots.push_back(u);
            mult.push_back(1);
        }
    }
    BCURVE_definition_s* d = newDefinition(p, n + 1, static_cast<int>(knots.size()), false);
    std::copy(b.begin(), b.end(), d->poles);
    std::copy(knots.begin(), knots.end(), d->knots);
    std::copy(mult.begin(), mult.end(), d->multiplicities);
    return d;
}

// A periodic cubic through the points (Open CASCADE's interpolation), with
// chord-length parameters scaled to end at 1.
BCURVE_definition_s* interpolatePeriodic(const std::vector<const double*>& q) {
    const int n = static_cast<int>(q.size());
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
    for (int k = 0; k < n; ++k) points->SetValue(k + 1, gp_Pnt(q[k][0], q[k][1], q[k][2]));
    double total = 0.0;
    // The index modulo n adds the chord from the last point back to the first. The corners of a
    // unit square give a total of 4 and the parameters 0, 0.25, 0.5, 0.75, 1.
    for (int k = 1; k <= n; ++k) total += Distance(q[k % n], q[k - 1]);
    // One parameter more than points: the last closes the curve at 1.
    Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, n + 1);
    double at = 0.0;
    for (int k = 0; k < n; ++k) {
        params->SetValue(k + 1, at);
        at += Distance(q[(k + 1) % n], q[k]) / total;
    }
    params->SetValue(n + 1, 1.0);
    GeomAPI_Interpolate interpolation(points, params, true, 1e-12);
    interpolation.Perform();
    if (!interpolation.IsDone()) return nullptr;
    Handle(Geom_BSplineCurve) c = interpolation.Curve();
    BCURVE_definition_s* d = newDefinition(c->Degree(), c->NbPoles(), c->NbKnots(), true);
    for (int i = 1; i <= c->NbPoles(); ++i) {
        gp_Pnt p = c->Pole(i);
        d->poles[3 * (i - 1)] = p.X();
        d->poles[3 * (i - 1) + 1] = p.Y();
        d->poles[3 * (i - 1) + 2] = p.Z();
    }
    for (int i = 1; i <= c->NbKnots(); ++i) {
        d->knots[i - 1] = c->Knot(i);
        d->multiplicities[i - 1] = c->Multiplicity(i);
    }
    return d;
}

}  // namespace

// Returns 0 or an error code; once the pointers pass the first test, a failure leaves *definition
// null. A definition handed out belongs to the caller.
int BCURVE_convert_to_bcdf(int n, const BCURVE_point_constraint_s* constraints, int degree, bool periodic,
                           BCURVE_definition_s** definition) {
    if (!definition || (n > 0 && !constraints)) return ERROR_NULL_PTR;
    *definition = nullptr;
    // The periodic fit takes no degree and yields a cubic, so a periodic request for another
    // degree is refused.
    if (degree < 1 || (periodic && degree != 3)) return BCURVE_ERR_BAD_DEGREE;
    if (n < (periodic ? 3 : degree + 1)) return BCURVE_ERR_TOO_FEW_POINTS;
    std::vector<const double*> q;
    for (int i = 0; i < n; ++i) {
        // Slopes and curvatures are read by neither fit, so a constraint that asks for one is
        // refused rather than dropped.
        if (constraints[i].slopeType != 0 || constraints[i].curvatureType != 0) return BCURVE_ERR_CONSTRAINT;
        for (double x : constraints[i].point)
            if (!std::isfinite(x)) return BCURVE_ERR_CONSTRAINT;
        // Coinciding neighbours would get the same parameter and so two equal rows in the open
        // curve's system.
        if (i > 0 && Distance(constraints[i].point, constraints[i - 1].point) <= 1e-12) return BCURVE_ERR_CONSTRAINT;
        q.push_back(constraints[i].point);
    }
    // A periodic curve closes by itself, so the first point must not be repeated at the end.
    if (periodic && Distance(q.front(), q.back()) <= 1e-12) return BCURVE_ERR_CONSTRAINT;
    try {
        *definition = periodic ? interpolatePeriodic(q) : interpolateOpen(q, degree);
    } catch (const Standard_Failure&) {
        *definition = nullptr;
    }
    return *definition ? 0 : BCURVE_ERR_FAILED;
}

void BCURVE_free_bcdf(BCURVE_definition_s* definition) {
    if (!definition) return;
    SM_free(definition->poles);
    SM_free(definition->knots);
    SM_free(definition->multiplicities);
    SM_free(definition);
}

int BCURVE_create_exact_bcurve(const BCURVE_definition_s* definition, tag_t* kernelCurve) {
    if (!definition || !kernelCurve) return ERROR_NULL_PTR;
    *kernelCurve = NULL_TAG;
    const double scale = Vemo::Modeling::WorkKernelScale();
    // The poles are scaled in a copy, so the definition keeps its own units; knots are parameters
    // and stay as they are. The copy has to live until QG_BCURVE_create returns, as sf only points
    // to it.
    std::vector<double> poles(definition->poles, definition->poles + 3 * definition->n_poles);
    for (double& x : poles) x *= scale;
    QG_BCURVE_sf_t sf{};
    sf.degree = definition->degree;
    sf.n_vertices = definition->n_poles;
    sf.vertex_dim = 3;
    sf.is_rational = false;
    sf.vertex = poles.data();
    sf.form = QG_BCURVE_form_unset;
    sf.n_knots = definition->n_knots;
    sf.knot_mult = definition->multiplicities;
    sf.knots = definition->knots;
    sf.knot_type = QG_knot_unset;
    sf.is_periodic = definition->periodic;
    sf.is_closed = definition->periodic;
    sf.self_intersecting = false;
    try {
        QG_BCURVE_create(&sf, kernelCurve);
    } catch (Vemo::Error::Exception& e) {
        // Here the error leaves as a return code, so the exception is acknowledged and goes no
        // further.
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

int BCURVE_create_curve_object(tag_t kernelCurve, bool displayed, tag_t* curve) {
    if (!curve) return ERROR_NULL_PTR;
    *curve = NULL_TAG;
    try {
        QG_INTERVAL_t whole{};
        QG_CURVE_ask_interval(kernelCurve, &whole);
        *curve = CURVE_create_from_kernel(kernelCurve, whole.value);
        if (!displayed) DISP_blank(*curve);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

int BCDF_create_df_from_pts(const double* points, int n, int degree, int periodic, BCURVE_definition_s** definition) {
    if (!definition || (n > 0 && !points)) return ERROR_NULL_PTR;
    // A negative n gives an empty list, which BCURVE_convert_to_bcdf then refuses.
    std::vector<BCURVE_point_constraint_s> constraints(n > 0 ? static_cast<std::size_t>(n) : 0u);
    for (int i = 0; i < n; ++i) {
        BCURVE_point_constraint_s& c = constraints[static_cast<std::size_t>(i)];
        // Cleared constraints carry no slope or curvature type, which the conversion insists on.
        c = BCURVE_point_constraint_s{};
        for (int k = 0; k < 3; ++k) c.point[k] = points[3 * i + k];
    }
    return BCURVE_convert_to_bcdf(n, constraints.data(), degree, periodic != 0, definition);
}

int BCEV_create_exact(const BCURVE_definition_s* definition, tag_t* kernelCurve) {
    return BCURVE_create_exact_bcurve(definition, kernelCurve);
}

int BC_generate_eid(tag_t kernelCurve, tag_t* curve) { return BCURVE_create_curve_object(kernelCurve, true, curve); }
