// Ordering curves into a chain by their ends.
#include <algorithm>
#include <cmath>
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "modeling_internal.h"

namespace {

// Sorts curves into end-to-end runs by comparing the points at their two parameter limits, and
// also finds the box around curves and the distance from a point to a curve. Both sorts read the
// ends of the whole input first, then grow a chain from a curve with a free end by taking an
// unused curve that meets the open end. CURVE_order_chain rewrites the caller's array as one
// sequence with direction flags; CURVE_sort_into_chains leaves its input alone and appends
// separate chains to the output.
struct CurveEnds {
    double start[3];
    double end[3];
};

// The bound is inclusive, so a tolerance of 0 still joins ends that coincide exactly.
bool meet(const double a[3], const double b[3], double tolerance) {
    double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= tolerance;
}

bool curveEndsOf(tag_t curve, CurveEnds* ends) {
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], ends->start, nullptr);
    EVC_evaluate(evaluator, 0, limits[1], ends->end, nullptr);
    EVC_free(evaluator);
    return true;
}

}  // namespace

int CURVE_order_chain(double tolerance, int count, tag_t* curves, int mode, bool* reversed, tag_t* replacement) {
    if (replacement) *replacement = NULL_TAG;
    if (mode != 1 || count < 0 || (count > 0 && (!curves || !reversed))) return ERROR_INVALID_ARGUMENT;
    // Ends keep the index of the input curve and are read before the array is rewritten, so a
    // curve without an evaluator fails the call with the caller's order intact.
    std::vector<CurveEnds> ends(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        if (!curveEndsOf(curves[i], &ends[i])) return MODL_ERR_NO_EVALUATOR;
    // Whether an end of curve i meets an end of any other curve.
    auto touched = [&](int i, const double p[3]) {
        // A closed curve's start lies on its own end; without skipping j == i it would count as
        // touched by itself.
        for (int j = 0; j < count; ++j)
            if (j != i && (meet(p, ends[j].start, tolerance) || meet(p, ends[j].end, tolerance))) return true;
        return false;
    };
    // These defaults serve a closed loop, where no end is free: curve 0 then leads, running
    // forward.
    int first = 0;
    bool firstReversed = false;
    for (int i = 0; i < count; ++i) {
        if (!touched(i, ends[i].start)) {
            first = i;
            firstReversed = false;
            break;
        }
        // With curve 0 from x = 5 to 10 and curve 1 from 5 to 0, curve 0's start is shared but its
        // end at 10 is free. It leads reversed, is left at 5, and curve 1 follows forward: the
        // flags are true, false.
        if (!touched(i, ends[i].end)) {
            first = i;
            firstReversed = true;
            break;
        }
    }
    std::vector<int> order;
    std::vector<bool> flags, used(static_cast<std::size_t>(count), false);
    if (count > 0) {
        order.push_back(first);
        flags.push_back(firstReversed);
        used[first] = true;
    }
    // Starting from count > 0 keeps back() off an empty order.
    for (bool grown = count > 0; grown;) {
        grown = false;
        const CurveEnds& last = ends[order.back()];
        const double* at = flags.back() ? last.start : last.end;
        // The scan stops at the first match, so where several curves meet the open end the lowest
        // index wins.
        for (int j = 0; j < count && !grown; ++j) {
            if (used[j]) continue;
            bool forward = meet(at, ends[j].start, tolerance);
            if (forward || meet(at, ends[j].end, tolerance)) {
                order.push_back(j);
                flags.push_back(!forward);
                used[j] = true;
                grown = true;
            }
        }
    }
    // Curves the chain never reached follow in their input order, unreversed, and the call still
    // returns 0.
    for (int j = 0; j < count; ++j)
        if (!used[j]) {
            order.push_back(j);
            flags.push_back(false);
        }
    // The array is permuted in place, so the tags have to be read from a copy.
    std::vector<tag_t> given(curves, curves + count);
    for (int i = 0; i < count; ++i) {
        curves[i] = given[order[i]];
        reversed[i] = flags[i];
    }
    return 0;
}

int CURVE_sort_into_chains(int n, const tag_t* curves, double tolerance, std::vector<std::vector<tag_t>>* chains) {
    if (n < 0 || (n > 0 && !curves) || !chains) return ERROR_INVALID_ARGUMENT;
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    // The session precision is in kernel units; dividing by the scale brings it to part units,
    // where it is the least tolerance used.
    tolerance = std::max(tolerance, precision / Vemo::Modeling::WorkKernelScale());
    std::vector<CurveEnds> ends(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!curveEndsOf(curves[i], &ends[i])) return MODL_ERR_NO_EVALUATOR;
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    // Whether a point meets an end of an unsorted curve other than i.
    auto touched = [&](int i, const double p[3]) {
        for (int j = 0; j < n; ++j)
            if (j != i && !used[j] && (meet(p, ends[j].start, tolerance) || meet(p, ends[j].end, tolerance)))
                return true;
        return false;
    };
    std::vector<std::vector<tag_t>> out;
    // Each pass uses up at least its first curve, so the count reaches zero.
    for (int left = n; left > 0;) {
        int first = -1;
        bool firstReversed = false;
        for (int i = 0; i < n && first < 0; ++i) {
            if (used[i]) continue;
            if (!touched(i, ends[i].start)) {
                first = i;
            } else if (!touched(i, ends[i].end)) {
                first = i;
                firstReversed = true;
            }
        }
        // With unused curves left but no free end among them, the rest are closed loops or
        // branches, and the first unused one starts the chain.
        if (first < 0)
            for (int i = 0; i < n && first < 0; ++i)
                if (!used[i]) first = i;
        std::vector<tag_t> chain{curves[first]};
        used[first] = true;
        --left;
        const double* at = firstReversed ? ends[first].start : ends[first].end;
        for (bool grown = true; grown;) {
            grown = false;
            for (int j = 0; j < n && !grown; ++j) {
                if (used[j]) continue;
                const bool forward = meet(at, ends[j].start, tolerance);
                if (forward || meet(at, ends[j].end, tolerance)) {
                    chain.push_back(curves[j]);
                    used[j] = true;
                    --left;
                    // The open end moves to the far end of the curve just added: its end if it was
                    // met at its start, otherwise its start.
                    at = forward ? ends[j].end : ends[j].start;
                    grown = true;
                }
            }
        }
        out.push_back(chain);
    }
    // Chains are appended to what the caller already holds, and only once the whole input is
    // sorted.
    chains->insert(chains->end(), out.begin(), out.end());
    return 0;
}

int GEN_QGTPAD_order_curves(double tolerance, int count, tag_t* curves, bool* reversed, tag_t* replacement) {
    return CURVE_order_chain(tolerance, count, curves, 1, reversed, replacement);
}

std::vector<std::vector<tag_t>> SC_sort_wireframes(const std::vector<tag_t>& curves, double tolerance) {
    // A wireframe may hold entities without a curve: they belong to no chain.
    std::vector<tag_t> kept;
    // CURVE_sort_into_chains rejects the whole set for one curve without an evaluator, so such
    // entities are filtered out beforehand.
    for (tag_t c : curves) {
        CurveEnds e;
        if (curveEndsOf(c, &e)) kept.push_back(c);
    }
    std::vector<std::vector<tag_t>> chains;
    CURVE_sort_into_chains(static_cast<int>(kept.size()), kept.data(), tolerance, &chains);
    return chains;
}

int GEN_QGTPAD_get_curves_box(int count, const tag_t* curves, double box[6]) {
    if (count <= 0 || !curves || !box) return ERROR_INVALID_ARGUMENT;
    const double toPart = 1.0 / Vemo::Modeling::WorkKernelScale();
    double all[6];
    for (int i = 0; i < count; ++i) {
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(curves[i], &evaluator) != 0 || !evaluator) return MODL_ERR_NO_EVALUATOR;
        double limits[2];
        EVC_ask_curve_limits(evaluator, limits);
        EVC_free(evaluator);
        tag_t kernelCurve = NULL_TAG;
        if (pxcvpr1(curves[i], &kernelCurve) != 0 || !kernelCurve) return MODL_ERR_NO_EVALUATOR;
        QG_BOX_t b{};
        QG_INTERVAL_t interval{{limits[0], limits[1]}};
        // The kernel curve is deleted on both paths, so an exception from the box call passes
        // through without leaving it behind.
        try {
            QG_CURVE_find_box(kernelCurve, interval, &b);
        } catch (...) {
            QG_ENTITY_delete(1, &kernelCurve);
            throw;
        }
        QG_ENTITY_delete(1, &kernelCurve);
        for (int k = 0; k < 3; ++k) {
            const double lo = b.coord[k] * toPart, hi = b.coord[k + 3] * toPart;
            // The first curve seeds the box, as the array starts uninitialised.
            all[k] = i == 0 ? lo : std::min(all[k], lo);
            all[k + 3] = i == 0 ? hi : std::max(all[k + 3], hi);
        }
    }
    // The caller's box is written only after the last curve has succeeded.
    std::copy(all, all + 6, box);
    return 0;
}

int s392(const double position[3], tag_t curve, double* distance) {
    if (!position || !distance) return ERROR_INVALID_ARGUMENT;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return MODL_ERR_NO_EVALUATOR;
    double t = 0, closest[3];
    const int code = EVC_ask_closest_point(evaluator, position, &t, closest);
    EVC_free(evaluator);
    if (code != 0) return code;
    *distance = std::sqrt((position[0] - closest[0]) * (position[0] - closest[0]) +
                          (position[1] - closest[1]) * (position[1] - closest[1]) +
                          (position[2] - closest[2]) * (position[2] - closest[2]));
    return 0;
}
