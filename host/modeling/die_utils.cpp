// Lengths of curves and edges for the die-design utilities, and the
// lengthening, trimming and re-sampling of profile curves.
#include "vemo/die_utils.h"

#include "modeling_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling_measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Measures curves and edges, and lengthens, trims, refits or turns round profile curves. Lengths
// and tolerances come in part units, while geometry is worked in kernel units, so values are
// multiplied by the work scale on the way in and divided by it on the way out. Extension and
// trimming replace the geometry of the curve they are given, whereas smoothing creates new curves.
// These three turn the Vemo exceptions raised during their work into return codes; the length
// measurement lets them through.
int ZAZUVO_UTILS_length(int count, const tag_t* entities, double* length) {
    if (!length || (count > 0 && !entities)) return ERROR_NULL_PTR;
    *length = 0;
    // Summed apart from the output, so a failure on a later entity leaves `length` at 0 rather
    // than at a partial sum.
    double total = 0;
    for (int i = 0; i < count; ++i) {
        EVC_p_t evaluator = nullptr;
        if (int code = EVC_initialize(entities[i], &evaluator)) return code;
        double limits[2] = {0, 0};
        EVC_ask_curve_limits(evaluator, limits);
        EVC_free(evaluator);
        // The evaluator's parameters are those of the whole kernel curve.
        tag_t curve = NULL_TAG;
        if (int code = pxcvpr1(entities[i], &curve)) return code;
        double piece = 0;
        try {
            QG_CURVE_find_length(curve, QG_INTERVAL_t{{limits[0], limits[1]}}, &piece);
        } catch (...) {
            // The kernel curve from `pxcvpr1` is deleted here as well as on the normal path, so a
            // failed measurement doesn't leave it behind.
            QG_ENTITY_delete(1, &curve);
            throw;
        }
        QG_ENTITY_delete(1, &curve);
        total += piece / Vemo::Modeling::WorkKernelScale();
    }
    *length = total;
    return 0;
}

// --- Extension, trimming and smoothing of profile curves ----------------------------

namespace {

using Vemo::Modeling::Cross;
using Vemo::Modeling::Dot;

// Deletes the collected kernel entities on every way out of the scope, passing over those that are
// no longer alive.
struct KernelTemps {
    std::vector<tag_t> tags;
    ~KernelTemps() {
        for (tag_t& t : tags)
            if (Vemo::Modeling::KernelAlive(t)) QG_ENTITY_delete(1, &t);
    }
};

// The curve's kernel curve (not copied) and interval; false for no curve.
bool curveOf(tag_t curve, tag_t* kernel, QG_INTERVAL_t* interval) {
    *kernel = CURVE_ask_kernel_curve(curve);
    if (!*kernel) return false;
    CURVE_ask_interval(curve, interval->value);
    return true;
}

int codeOf(Vemo::Error::Exception& e) {
    e.Acknowledge();
    return e.askCode();
}

// Parameters in [t0, t1] where the kernel curve crosses the plane (kernel
// units), found on a fine sampling and refined by bisection.
std::vector<double> crossings(tag_t curve, double t0, double t1, const double origin[3], const double normal[3]) {
    // The interval is cut into 512 equal steps. Two crossings within one step cancel out and go
    // unseen, as does a touch without a change of sign unless a sample lands on it exactly.
    const int samples = 512;
    auto side = [&](double t) {
        double p[3];
        QG_CURVE_eval(curve, t, 0, p);
        double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        return Dot(d, normal);
    };
    std::vector<double> out;
    double a = t0, fa = side(a);
    if (fa == 0.0) out.push_back(a);
    for (int i = 1; i <= samples; ++i) {
        double b = t0 + (t1 - t0) * i / samples, fb = side(b);
        if (fb == 0.0) {
            // A zero at the previous sample has already been recorded, so the step leaving it must
            // not report the same crossing again.
            out.push_back(b);
        } else if ((fa < 0) != (fb < 0) && fa != 0.0) {
            double lo = a, hi = b, flo = fa;
            // Eighty halvings shrink the step to the limit of double precision, so no separate
            // convergence test is needed.
            for (int k = 0; k < 80; ++k) {
                double m = (lo + hi) / 2, fm = side(m);
                if ((fm < 0) == (flo < 0)) {
                    lo = m;
                    flo = fm;
                } else {
                    hi = m;
                }
            }
            out.push_back((lo + hi) / 2);
        }
        a = b;
        fa = fb;
    }
    return out;
}

}  // namespace

int ZAZUVO_UTILS_extend_curve_linearly_in_plane(tag_t curve, double length, bool atEnd, const double normal[3]) {
    if (!(length > 0) || !normal) return ERROR_INVALID_ARGUMENT;
    tag_t kernel = NULL_TAG;
    QG_INTERVAL_t interval{};
    if (!curveOf(curve, &kernel, &interval)) return MODL_ERR_NOT_A_CURVE;
    const double scale = Vemo::Modeling::WorkKernelScale();
    try {
        KernelTemps temps;
        double p[6];
        const double t = atEnd ? interval.value[1] : interval.value[0];
        QG_CURVE_eval(kernel, t, 1, p);
        // Outward along the curve at this end, turned into the plane.
        double out[3] = {atEnd ? p[3] : -p[3], atEnd ? p[4] : -p[4], atEnd ? p[5] : -p[5]};
        double n[3] = {normal[0], normal[1], normal[2]};
        const double nn = Dot(n, n);
        if (nn > 0)
            for (int i = 0; i < 3; ++i) out[i] -= Dot(out, n) / nn * n[i];
        const double l = std::sqrt(Dot(out, out));
        // With almost no length left there is no direction to extend in. The negated test also
        // catches NaN, and the curve has not been changed yet.
        if (!(l > 1e-12)) return ZAZUVO_ERR_NO_EXTENSION;
        const double reach = length * scale;
        for (double& x : out) x /= l;
        // The straight piece runs towards the curve at the start, away from
        // it at the end, so that the pieces follow on.
        double location[3], direction[3];
        for (int i = 0; i < 3; ++i) {
            // For a start at x = 0 with outward direction -x and a reach of 5, the line begins at
            // x = -5 and runs along +x, ending where the curve begins.
            location[i] = atEnd ? p[i] : p[i] + reach * out[i];
            direction[i] = atEnd ? out[i] : -out[i];
        }
        tag_t line = NULL_TAG;
        QG_LINE_create(location, direction, &line);
        temps.tags.push_back(line);
        const tag_t pieces[2] = {atEnd ? kernel : line, atEnd ? line : kernel};
        // The direction has unit length, so the line's parameter is distance and the interval ends
        // at the reach itself.
        const QG_INTERVAL_t lineInterval{{0.0, reach}};
        const QG_INTERVAL_t intervals[2] = {atEnd ? interval : lineInterval, atEnd ? lineInterval : interval};
        tag_t joined = NULL_TAG;
        CURVE_join_curves(2, pieces, intervals, 1e-9, &joined);
        QG_INTERVAL_t whole{};
        // The joined curve has its own parameters, so its interval is asked afresh instead of
        // being derived from the old one.
        QG_CURVE_ask_interval(joined, &whole);
        Vemo::Modeling::SetCurveGeometry(curve, joined, whole.value);
    } catch (Vemo::Error::Exception& e) {
        return codeOf(e);
    }
    return 0;
}

int ZAZUVO_UTILS__trim_profile_extn(tag_t curve, tag_t startPlane, tag_t endPlane) {
    tag_t kernel = NULL_TAG;
    QG_INTERVAL_t interval{};
    if (!curveOf(curve, &kernel, &interval)) return MODL_ERR_NOT_A_CURVE;
    const double scale = Vemo::Modeling::WorkKernelScale();
    // An end without a plane keeps its present limit.
    double t[2] = {interval.value[0], interval.value[1]};
    const tag_t planes[2] = {startPlane, endPlane};
    try {
        for (int e = 0; e < 2; ++e) {
            if (!planes[e]) continue;
            double origin[3], normal[3];
            if (!DPLANE_ask(planes[e], origin, normal)) return ERROR_INVALID_ARGUMENT;
            // The plane's origin is in part units and the curve in kernel units; the normal only
            // gives a direction and needs no scaling.
            for (double& x : origin) x *= scale;
            const std::vector<double> found = crossings(kernel, interval.value[0], interval.value[1], origin, normal);
            if (found.empty()) return ZAZUVO_ERR_NO_CROSSING;
            // Crossings come in rising parameter order, and both planes search the untrimmed
            // interval. If each plane crosses at 2, 5 and 9, the start moves to 2 and the end to
            // 9, which keeps the longest piece.
            t[e] = e == 0 ? found.front() : found.back();
        }
        // Refuses planes that would leave nothing or swap the ends, such as a start at 7 with an
        // end at 3.
        if (!(t[1] - t[0] > 1e-12)) return ZAZUVO_ERR_NO_CROSSING;
        tag_t copy = NULL_TAG;
        // `kernel` still belongs to the curve, so the new geometry is built on a copy.
        QG_ENTITY_copy(kernel, &copy);
        Vemo::Modeling::SetCurveGeometry(curve, copy, t);
    } catch (Vemo::Error::Exception& e) {
        return codeOf(e);
    }
    return 0;
}

int ZAZUVO_UTILS_curve_smooth(int count, const tag_t* curves, double tolerance, tag_t* smoothed) {
    if (count < 0 || (count > 0 && (!curves || !smoothed)) || !(tolerance > 0)) return ERROR_INVALID_ARGUMENT;
    const double scale = Vemo::Modeling::WorkKernelScale();
    std::vector<tag_t> made;
    try {
        for (int c = 0; c < count; ++c) {
            tag_t kernel = NULL_TAG;
            QG_INTERVAL_t interval{};
            if (!curveOf(curves[c], &kernel, &interval)) return MODL_ERR_NOT_A_CURVE;
            tag_t fitted = NULL_TAG;
            if (int code = Vemo::Modeling::FitSmoothCurve(kernel, interval, tolerance * scale, &fitted)) return code;
            QG_INTERVAL_t whole{};
            QG_CURVE_ask_interval(fitted, &whole);
            made.push_back(CURVE_create_from_kernel(fitted, whole.value));
        }
    } catch (Vemo::Error::Exception& e) {
        return codeOf(e);
    }
    // The output is written only once every curve has been fitted, so an error leaves the caller's
    // array untouched.
    std::copy(made.begin(), made.end(), smoothed);
    return 0;
}

void SMD_qg_bcurve_align(tag_t reference, tag_t* curve, bool* kept) {
    double r[2][3], c[2][3];
    for (int e = 0; e < 2; ++e) {
        QG_INTERVAL_t ri{}, ci{};
        QG_CURVE_ask_interval(reference, &ri);
        QG_CURVE_ask_interval(*curve, &ci);
        QG_CURVE_eval(reference, ri.value[e], 0, r[e]);
        QG_CURVE_eval(*curve, ci.value[e], 0, c[e]);
    }
    auto dist = [](const double* a, const double* b) {
        double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        return std::sqrt(Dot(d, d));
    };
    // Compares the gaps between ends paired as they stand with those paired crosswise. For a
    // reference from 0 to 10 and a curve from 10 to 0, that is 20 against 0, so the curve is
    // turned. Equal sums, as for closed curves whose ends coincide, keep it.
    const bool turn = dist(r[0], c[0]) + dist(r[1], c[1]) > dist(r[0], c[1]) + dist(r[1], c[0]);
    if (kept) *kept = !turn;
    if (!turn) return;
    tag_t reversed = NULL_TAG;
    // The reversed curve is made before the old one is deleted; afterwards the old tag is dead and
    // the caller must use the one written back.
    QG_CURVE_make_curve_reversed(*curve, &reversed);
    QG_ENTITY_delete(1, curve);
    *curve = reversed;
}
