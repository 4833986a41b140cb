// Non-associative trimming of a chain of curves at points, and the division
// of a section into its connected chains.
#include "vemo/trim_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "modeling_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace {

// Trims a chain of curves at points, splits a section into one section per chain, and turns a
// curve around. Trimming lays the curves end to end and measures positions as arc length from the
// chain's start, so points and pieces share one scale. Points become positions, positions become
// ranges to keep, and ranges become parameter intervals of the single curves, which are then
// shortened, split or logged for deletion. The evaluators and limits must be set up before any of
// these conversions. The other two functions work on their own and change the object they are
// given.
struct TrcrvEvaluator {
    EVC_p_t e = nullptr;
    ~TrcrvEvaluator() {
        if (e) EVC_free(e);
    }
};

// One member of the chain: its limits, its length and where it starts along
// the chain (part units).
struct TrcrvPiece {
    tag_t curve = NULL_TAG;
    // True where the chain runs from the curve's high limit to its low one; lengths measured from
    // the low limit must then be flipped.
    bool reversed = false;
    double limits[2] = {0, 0};
    double length = 0;
    double start = 0;
    // Held by pointer so that exactly one owner frees the evaluator, even when pieces are moved in
    // a vector.
    std::unique_ptr<TrcrvEvaluator> eval;
};

// The parameters may come in either order; the length is measured from the lower to the higher.
double trcrvLengthBetween(const TrcrvPiece& p, double t0, double t1) {
    double l = 0;
    EVC_ask_arc_length(p.eval->e, std::min(t0, t1), std::max(t0, t1), &l);
    return l;
}

// The chain position of parameter t of the piece.
double trcrvChainPosition(const TrcrvPiece& p, double t) {
    // For a reversed piece of length 10 starting at 20, a point 3 from the low limit lies at 20 +
    // (10 - 3) = 27.
    double fromLow = trcrvLengthBetween(p, p.limits[0], t);
    return p.start + (p.reversed ? p.length - fromLow : fromLow);
}

// The parameter at `along` part units from the piece's low limit.
double trcrvParameterAt(const TrcrvPiece& p, double along) {
    // Lengths at or beyond the ends snap to the exact limits, so an untrimmed end keeps its
    // parameter without rounding.
    if (along <= 0) return p.limits[0];
    if (along >= p.length) return p.limits[1];
    double lo = p.limits[0], hi = p.limits[1];
    // Halves the interval, relying on arc length growing with the parameter. On limits [0, 1] with
    // an even length of 10, a length of 2.5 moves hi to 0.5, then to 0.25, and lo closes in on it.
    // The count bounds the loop where rounding stops the interval from shrinking further.
    for (int i = 0; i < 100 && hi - lo > 1e-14 * std::max(1.0, std::fabs(hi)); ++i) {
        double mid = 0.5 * (lo + hi);
        (trcrvLengthBetween(p, p.limits[0], mid) < along ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The piece's parameter interval of the chain range [a, b] (a <= b).
void trcrvIntervalOf(const TrcrvPiece& p, double a, double b, double interval[2]) {
    // A reversed piece gives its interval high end first: start 20, length 10 and range [22, 25]
    // yield lengths 8 and 5. The caller puts them in order.
    double la = a - p.start, lb = b - p.start;  // along the chain from the piece's chain start
    if (p.reversed) {
        la = p.length - la;
        lb = p.length - lb;
    }
    interval[0] = trcrvParameterAt(p, la);
    interval[1] = trcrvParameterAt(p, lb);
}

// The chain position of the spot on the chain nearest the point, which need not lie on a curve.
// Pieces that cannot answer are skipped, and of equally near ones the first wins.
double trcrvPositionOfPoint(const std::vector<TrcrvPiece>& pieces, const double point[3]) {
    double best = std::numeric_limits<double>::max(), at = 0;
    for (const TrcrvPiece& p : pieces) {
        double t = 0, closest[3];
        if (EVC_ask_closest_point(p.eval->e, point, &t, closest) != 0) continue;
        double d = std::hypot(closest[0] - point[0], closest[1] - point[1], closest[2] - point[2]);
        if (d < best) {
            best = d;
            at = trcrvChainPosition(p, t);
        }
    }
    return at;
}

void trcrvSetInterval(tag_t curve, const double interval[2]) {
    tag_t copy = NULL_TAG;
    // The object is given a copy of its curve, with the interval doing the trimming.
    QG_ENTITY_copy(CURVE_ask_kernel_curve(curve), &copy);
    Vemo::Modeling::SetCurveGeometry(curve, copy, interval);
}

}  // namespace

int TRCRV_create_non_assoc_curves(int count, const tag_t* curves, int option, const double* startPoint,
                                  const double* endPoint, bool reverse, double tolerance, std::vector<tag_t>* deleted,
                                  std::vector<tag_t>* created) {
    // One point is enough, as the missing one stands for an end of the chain.
    if (option != TRCRV_OPTION_BETWEEN_POINTS || count <= 0 || !curves || (!startPoint && !endPoint))
        return ERROR_INVALID_ARGUMENT;
    std::vector<tag_t> order(curves, curves + count);
    // A plain array because std::vector<bool> cannot hand out a bool pointer; the trailing
    // parentheses start the flags at false.
    std::unique_ptr<bool[]> reversed(new bool[static_cast<std::size_t>(count)]());
    if (int rc = CURVE_order_chain(tolerance, count, order.data(), 1, reversed.get(), nullptr)) return rc;
    // The chain runs the way the first given curve runs: the start point
    // is then at the start the caller means.
    const std::size_t firstAt = static_cast<std::size_t>(std::find(order.begin(), order.end(), curves[0]) - order.begin());
    if (firstAt < order.size() && reversed[firstAt]) {
        // Turning the chain round takes both steps: the sequence is reversed and each flag is
        // inverted. With A given first, C, B, A all reversed becomes A, B, C all forward.
        std::reverse(order.begin(), order.end());
        std::reverse(reversed.get(), reversed.get() + count);
        for (int i = 0; i < count; ++i) reversed[static_cast<std::size_t>(i)] = !reversed[static_cast<std::size_t>(i)];
    }
    std::vector<TrcrvPiece> pieces(static_cast<std::size_t>(count));
    double total = 0;
    for (int i = 0; i < count; ++i) {
        TrcrvPiece& p = pieces[static_cast<std::size_t>(i)];
        p.curve = order[static_cast<std::size_t>(i)];
        p.reversed = reversed[static_cast<std::size_t>(i)];
        // This loop changes no curve, so a return from here leaves the chain as it was.
        if (!CURVE_ask_kernel_curve(p.curve)) return MODL_ERR_NO_EVALUATOR;
        p.eval = std::make_unique<TrcrvEvaluator>();
        if (EVC_initialize(p.curve, &p.eval->e) != 0) return MODL_ERR_NO_EVALUATOR;
        EVC_ask_curve_limits(p.eval->e, p.limits);
        p.length = trcrvLengthBetween(p, p.limits[0], p.limits[1]);
        p.start = total;
        total += p.length;
    }
    double s1 = startPoint ? trcrvPositionOfPoint(pieces, startPoint) : 0;
    double s2 = endPoint ? trcrvPositionOfPoint(pieces, endPoint) : total;
    // Points given against the chain's direction are accepted; the range between them is the same.
    if (s1 > s2) std::swap(s1, s2);
    std::vector<std::pair<double, double>> keep;
    // On a chain of length 30 with points at 5 and 12, the plain call keeps [5, 12] and the
    // reverse call [0, 5] and [12, 30]. In reverse, a side whose point is missing is not kept.
    if (!reverse) {
        keep.emplace_back(s1, s2);
    } else {
        if (startPoint) keep.emplace_back(0.0, s1);
        if (endPoint) keep.emplace_back(s2, total);
    }
    for (TrcrvPiece& p : pieces) {
        std::vector<std::pair<double, double>> parts;
        for (auto [a, b] : keep) {
            double lo = std::max(a, p.start), hi = std::min(b, p.start + p.length);
            // A piece outside the range gives a negative width and drops out here, together with
            // slivers no longer than the tolerance.
            if (hi - lo > tolerance) parts.emplace_back(lo, hi);
        }
        // Nothing of this curve is kept: it is put to sleep and logged for deletion, not deleted
        // on the spot.
        if (parts.empty()) {
            RM_set_sleep_state(p.curve, 1);
            UPDATE_log_object_to_delete(p.curve);
            if (deleted) deleted->push_back(p.curve);
            continue;
        }
        for (std::size_t k = 0; k < parts.size(); ++k) {
            double interval[2];
            trcrvIntervalOf(p, parts[k].first, parts[k].second, interval);
            if (interval[0] > interval[1]) std::swap(interval[0], interval[1]);
            if (k == 0) {
                // A curve kept in full is left alone, so its geometry is not replaced for nothing.
                if (std::fabs(interval[0] - p.limits[0]) > 1e-12 || std::fabs(interval[1] - p.limits[1]) > 1e-12)
                    trcrvSetInterval(p.curve, interval);
            } else {
                // Reached when the cut falls inside one curve and leaves two parts: the given
                // curve keeps the first along the chain, and this one becomes a new curve.
                tag_t copy = NULL_TAG;
                QG_ENTITY_copy(CURVE_ask_kernel_curve(p.curve), &copy);
                tag_t piece = CURVE_create_from_kernel(copy, interval);
                if (created) created->push_back(piece);
            }
        }
    }
    return 0;
}

// The section keeps its first chain and the returned new sections take one further chain each.
// With at most one chain nothing is changed and the result is empty.
std::vector<tag_t> SC_section_divide_into_chains(tag_t section) {
    std::vector<std::vector<tag_t>> chains = SC_section_ask_output(section);
    if (chains.size() <= 1) return {};
    double tolerances[3], own[3];
    // Both sets of tolerances are read before the reset. Those of rule 0 are used for the new rule
    // in every resulting section.
    SC_section_ask_rule_tolerances(section, 0, tolerances);
    SC_section_ask_tolerances(section, own);
    SC_section_reset(section);
    SC_section_set_tolerances(section, own[0], own[1], own[2]);
    SC_section_add_curves_rule(section, chains[0], tolerances[0], tolerances[1], tolerances[2], nullptr);
    std::vector<tag_t> further;
    for (std::size_t i = 1; i < chains.size(); ++i) {
        tag_t s = SC_create_section();
        SC_section_set_tolerances(s, own[0], own[1], own[2]);
        SC_section_add_curves_rule(s, chains[i], tolerances[0], tolerances[1], tolerances[2], nullptr);
        further.push_back(s);
    }
    return further;
}

// Turns the curve object round in place; its tag stays the same while its geometry and interval
// are replaced.
void CURVE_reverse_direction(tag_t curve) {
    tag_t kernel = CURVE_is_curve(curve) ? CURVE_ask_kernel_curve(curve) : NULL_TAG;
    if (!kernel) Vemo::Modeling::Raise(MODL_ERR_NOT_A_CURVE, "CURVE_reverse_direction: %u is no curve", curve);
    double interval[2];
    CURVE_ask_interval(curve, interval);
    tag_t reversed = NULL_TAG;
    QG_CURVE_make_curve_reversed(kernel, &reversed);
    // The copy's parameters of the original's ends, found on the copy itself
    // so that whatever parametrisation the reversal chose is followed.
    double ends[2][3];
    // The ends are taken crosswise: the old end becomes the new start. If the reversal maps t to
    // -t, the interval [0, 2] becomes [-2, 0], still in rising order.
    QG_CURVE_eval(kernel, interval[1], 0, ends[0]);
    QG_CURVE_eval(kernel, interval[0], 0, ends[1]);
    double reversedInterval[2];
    QG_CURVE_parameterise_vector(reversed, ends[0], &reversedInterval[0]);
    QG_CURVE_parameterise_vector(reversed, ends[1], &reversedInterval[1]);
    Vemo::Modeling::SetCurveGeometry(curve, reversed, reversedInterval);
}
