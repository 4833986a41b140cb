// Samples of curves, the curves fitted through them, and the host's default
// curve tolerances.
#include "vemo/curve_sample.h"

#include <algorithm>
#include <cmath>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"

namespace {

// Turns a curve into a list of points dense enough for a chord tolerance and fits a spline back
// through such a list. OPTCRV_ask_discrete_curv_with_post_process cuts the parameter range into
// equal pieces and SampleRefine halves each where needed; the sample it returns goes to
// OPTCRV_curvsamp_fit_bcurve and is released with OPTCRV_curvsamp_free. Points stay in the
// evaluator's units until the fit scales them for the kernel.
double SampleGap(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

curvsamp_point_s SampleAt(EVC_p_t evaluator, double t) {
    curvsamp_point_s p{};
    p.param = t;
    EVC_evaluate(evaluator, 0, t, p.point, nullptr);
    return p;
}

// Splits [a, b] until every chord lies within the tolerance of the curve at
// its middle (at most 20 levels deep).
void SampleRefine(EVC_p_t evaluator, const curvsamp_point_s& a, const curvsamp_point_s& b, double tolerance, int depth,
            std::vector<curvsamp_point_s>& out) {
    const curvsamp_point_s m = SampleAt(evaluator, 0.5 * (a.param + b.param));
    const double chordMid[3] = {0.5 * (a.point[0] + b.point[0]), 0.5 * (a.point[1] + b.point[1]),
                                0.5 * (a.point[2] + b.point[2])};
    // The depth limit ends the recursion even if the tolerance is never met, as with a tolerance
    // of 0 on a bent curve.
    if (depth < 20 && SampleGap(m.point, chordMid) > tolerance) {
        SampleRefine(evaluator, a, m, tolerance, depth + 1, out);
        SampleRefine(evaluator, m, b, tolerance, depth + 1, out);
        return;
    }
    // Only the far point is added, since the near one is already in the list; neighbouring pieces
    // then share it once.
    out.push_back(b);
}

}  // namespace

// At most five values are written. With a distance tolerance of 0.01 the third, used as the
// longest piece, is 1.
int OPTCRV_ask_tols(int n, double* tolerances) {
    if (!tolerances) return ERROR_NULL_PTR;
    const double d = MODL_ask_distance_tolerance();
    const double defaults[5] = {d, MODL_ask_angle_tolerance(), 100 * d, d, 0};
    for (int i = 0; i < std::min(n, 5); ++i) tolerances[i] = defaults[i];
    return 0;
}

int EVM_make_qg_curve_implicit_to_orvo_curve(tag_t kernelCurve, EVC_p_t* evaluator) {
    return EVC_initialize_kernel_curve(kernelCurve, evaluator);
}

curvsamp_s* OPTCRV_ask_discrete_curv_with_post_process(EVC_p_t evaluator, const double tolerances[5], int flags) {
    if (!evaluator || !tolerances) return nullptr;
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    double length = 0;
    EVC_ask_arc_length(evaluator, limits[0], limits[1], &length);
    const double chord = tolerances[2] > 0 ? tolerances[2] : length;
    // A length of 10 with pieces of at most 3 gives 4 pieces. The 1e-9 keeps rounding noise in an
    // exact ratio from adding one, and a curve of zero length still gets 1.
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / std::max(chord, 1e-12) - 1e-9)));
    auto* sample = new curvsamp_s;
    std::vector<curvsamp_point_s>& pts = sample->points;
    pts.push_back(SampleAt(evaluator, limits[0]));
    for (int i = 1; i <= pieces; ++i) {
        const curvsamp_point_s b = SampleAt(evaluator, limits[0] + (limits[1] - limits[0]) * i / pieces);
        // This is a copy because SampleRefine appends to the same vector, and a reference into it
        // could dangle once it grows.
        const curvsamp_point_s a = pts.back();
        SampleRefine(evaluator, a, b, tolerances[0], 0, pts);
    }
    if (flags) {
        std::vector<curvsamp_point_s> kept;
        for (const auto& p : pts)
            if (kept.empty() || SampleGap(p.point, kept.back().point) > tolerances[0]) kept.push_back(p);
        // Thinning may have dropped the last point, so the last one kept is replaced by it and the
        // sample still finishes at the curve's end.
        if (kept.size() > 1 && SampleGap(kept.back().point, pts.back().point) > 0) kept.back() = pts.back();
        pts.swap(kept);
    }
    sample->first = 0;
    sample->last = static_cast<int>(pts.size()) - 1;
    return sample;
}

void OPTCRV_curvsamp_free(curvsamp_s* sample) { delete sample; }

int OPTCRV_curvsamp_fit_bcurve(const curvsamp_s* sample, const double tolerances[5], int option, tag_t* curve) {
    if (!sample || !tolerances || !curve) return ERROR_NULL_PTR;
    *curve = NULL_TAG;
    // The indices are inclusive, so a difference below 1 means fewer than two points.
    if (option != OPTCRV_FIT_INTERPOLATE || sample->last - sample->first < 1) return ERROR_INVALID_ARGUMENT;
    const double toKernel = Vemo::Modeling::WorkKernelScale();
    std::vector<double> positions;
    for (int i = sample->first; i <= sample->last; ++i)
        for (int k = 0; k < 3; ++k) positions.push_back(sample->points[i].point[k] * toKernel);
    tag_t bcurve = NULL_TAG;
    try {
        QG_BCURVE_create_spline(sample->last - sample->first + 1,
                                reinterpret_cast<const double(*)[3]>(positions.data()), nullptr, &bcurve);
    } catch (Vemo::Error::Exception& e) {
        // Kernel exceptions stop here and become return codes, with the output tag left at
        // NULL_TAG.
        e.Acknowledge();
        return e.askCode();
    }
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(bcurve, &interval);
    *curve = CURVE_create_from_kernel(bcurve, interval.value);
    return 0;
}

int CopyLithonEntity(tag_t entity, tag_t* copy) {
    if (!copy) return ERROR_NULL_PTR;
    *copy = NULL_TAG;
    try {
        QG_ENTITY_copy(entity, copy);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}
