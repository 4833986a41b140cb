// Joining a chain of kernel curves into one B-curve.
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>

#include "../kernel/kernel_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_edges.h"
#include "vemo/curve_join.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/sm.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "modeling_internal.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Vemo;

// Joins curves into one B-curve and makes curve objects from curves or edges. CURVE_join_curves
// works on kernel curves that already stand in chain order and raises on failure. JoinPieces sits
// above it: it orders part objects, takes kernel copies with their limits, turns the copies that
// run against the chain, tests corners and passes the result down, turning raised errors into
// codes. The entries for joining, combining and edges check their arguments, fill a JoinRule and
// call it. Tolerances arrive in part units and are multiplied by WorkKernelScale on the way to the
// kernel; the edge precision query divides by the same scale.
int CURVE_join_curves(int n, const tag_t* curves, const QG_INTERVAL_t* intervals, double tolerance,
                      tag_t* joined) {
    static const char* fn = "CURVE_join_curves";
    Kernel::ExpectPtr(fn, joined, "joined");
    *joined = NULL_TAG;
    if (n <= 0 || !curves || !intervals)
        ERROR_raisef(__FILE__, __LINE__, CURVE_ERR_JOIN_FAILED, "%s: no curves to join", fn);
    // Check every argument before anything is made.
    std::vector<Handle(Geom_BSplineCurve)> pieces;
    for (int i = 0; i < n; ++i) {
        Kernel::Expect(fn, curves[i], QG_CLASS_curve, "curve");
        const Handle(Geom_Curve)& c = Kernel::CurveOf(fn, curves[i]);
        Kernel::ExpectInterval(fn, c, intervals[i]);
    }
    try {
        for (int i = 0; i < n; ++i) {
            const Handle(Geom_Curve)& c = Kernel::CurveOf(fn, curves[i]);
            // Trimming confines the conversion to the interval; a bare line has no ends and could
            // not become a B-curve.
            Handle(Geom_TrimmedCurve) t = new Geom_TrimmedCurve(c, intervals[i].value[0], intervals[i].value[1]);
            pieces.push_back(GeomConvert::CurveToBSplineCurve(t));
        }
        // The first piece is taken as it stands and so fixes the direction of the result. The
        // count test above guarantees that pieces[0] exists.
        GeomConvert_CompCurveToBSplineCurve chain(pieces[0]);
        for (int i = 1; i < n; ++i) {
            // Read again on each pass, because the piece added before moved the end.
            gp_Pnt end = chain.BSplineCurve()->EndPoint();
            Handle(Geom_BSplineCurve) next = pieces[i];
            // A piece is turned only when its start misses the chain's end and its own end meets
            // it. With a tolerance of 0.01, a start 5 away and an end 0.002 away mean a turn. If
            // both ends are near, the piece stays as given.
            if (next->StartPoint().Distance(end) > tolerance && next->EndPoint().Distance(end) <= tolerance) {
                // Reverse works in place and the handle shares its curve with pieces[i], so the
                // turn is made on a copy.
                next = Handle(Geom_BSplineCurve)::DownCast(next->Copy());
                next->Reverse();
            }
            // The start is measured again after a possible turn. Add can also attach a piece at
            // the chain's other end, so this test keeps the chain growing at its end.
            if (next->StartPoint().Distance(end) > tolerance || !chain.Add(next, tolerance, true))
                ERROR_raisef(__FILE__, __LINE__, CURVE_ERR_JOIN_FAILED,
                             "%s: curve %d does not meet the end of the curves before it within %g", fn, i, tolerance);
        }
        *joined = Kernel::CreateCurve(chain.BSplineCurve());
    } catch (const Standard_Failure& e) {
        // Failures of the geometry library, such as a trim it refuses, leave here under the same
        // code as a gap between pieces.
        ERROR_raisef(__FILE__, __LINE__, CURVE_ERR_JOIN_FAILED, "%s: %s", fn, e.GetMessageString());
    }
    return 0;
}

namespace {

// Free kernel copies, deleted when the holder goes.
struct KernelCopies {
    // A null slot holds nothing. CurveOfPiece relies on this to hand its copy on by clearing the
    // slot.
    std::vector<tag_t> tags;
    ~KernelCopies() {
        for (tag_t& t : tags)
            if (t) QG_ENTITY_delete(1, &t);
    }
};

}  // namespace

namespace {

// How a chain of pieces is joined.
struct JoinRule {
    double gap = 0;          // part units
    double smoothAngle = 0;  // degrees; 0: joins may make corners
    double accuracy = 0;     // kernel units; 0: every kind of curve is taken as it is
    bool firstDirection = false;  // the joined curve runs the way the first given curve runs
};

// A kernel curve of a kind a join or a curve object keeps exactly (lines,
// conics, B-curves), or else a B-curve within the accuracy of the piece over
// the interval, replacing the copy (its interval then the new curve's).
int KeepableCurve(tag_t* copy, QG_INTERVAL_t* interval, double accuracy) {
    // Written as a negated comparison so that a NaN accuracy also leaves the copy and its interval
    // untouched.
    if (!(accuracy > 0)) return 0;
    GeomAdaptor_Curve kind(Kernel::CurveOf("KeepableCurve", *copy));
    // Offset curves and curves of no known type are the two kinds that get fitted; any other kind
    // returns unchanged.
    if (kind.GetType() != GeomAbs_OffsetCurve && kind.GetType() != GeomAbs_OtherCurve) return 0;
    tag_t fitted = NULL_TAG;
    if (int code = Vemo::Modeling::FitSmoothCurve(*copy, *interval, accuracy, &fitted)) return code;
    // The old copy goes only after the fit has succeeded. On a failed fit the slot still names the
    // old copy, so the caller's holder deletes it.
    QG_ENTITY_delete(1, copy);
    *copy = fitted;
    QG_CURVE_ask_interval(fitted, interval);
    return 0;
}

// One new curve of the work part of the pieces, put into chain order first.
int JoinPieces(int n, const tag_t* curves, const JoinRule& rule, tag_t* joined) {
    // Ordering happens in this copy. The caller's array stays as it was, and its first entry is
    // needed again below to find the direction.
    std::vector<tag_t> order(curves, curves + n);
    std::vector<char> reversedFlags(n, 0);
    {
        // A plain bool array, because std::vector<bool> cannot supply a bool pointer. The empty
        // parentheses start every flag at false.
        std::unique_ptr<bool[]> reversed(new bool[n]());
        tag_t replacement = NULL_TAG;
        if (int code = CURVE_order_chain(rule.gap, n, order.data(), 1, reversed.get(), &replacement)) return code;
        for (int i = 0; i < n; ++i) reversedFlags[i] = reversed[i];
    }
    // The factor from part units to kernel units; the gap needs it, while the rule's accuracy is
    // already in kernel units.
    const double toKernel = Vemo::Modeling::WorkKernelScale();
    // Copies of the pieces, each running with the chain (a piece that runs
    // against it is turned: t on the turned copy is low + high - t).
    KernelCopies copies;
    std::vector<QG_INTERVAL_t> intervals;
    try {
        for (int i = 0; i < n; ++i) {
            EVC_p_t evaluator = nullptr;
            if (int code = EVC_initialize(order[i], &evaluator)) return code;
            double limits[2] = {0, 0};
            EVC_ask_curve_limits(evaluator, limits);
            EVC_free(evaluator);
            tag_t k = NULL_TAG;
            if (int code = pxcvpr1(order[i], &k)) return code;
            // Handed to the holder at once, so that any return or exception from here on deletes
            // the copy.
            copies.tags.push_back(k);
            QG_INTERVAL_t interval{{limits[0], limits[1]}};
            // This comes before the turn: a fit replaces both curve and interval, and the turn
            // below must work with the new pair.
            if (int code = KeepableCurve(&copies.tags.back(), &interval, rule.accuracy)) return code;
            if (reversedFlags[i]) {
                QG_INTERVAL_t whole{};
                // The turn mirrors parameters about the copy's whole interval, not about the part
                // of it that the piece uses.
                QG_CURVE_ask_interval(copies.tags.back(), &whole);
                tag_t turned = NULL_TAG;
                QG_CURVE_make_curve_reversed(copies.tags.back(), &turned);
                QG_ENTITY_delete(1, &copies.tags.back());
                copies.tags.back() = turned;
                const double sum = whole.value[0] + whole.value[1];
                // The two ends change places so that low stays below high. On a curve over [0,
                // 10], a piece over [2, 5] gives the sum 10 and becomes [5, 8] on the turned copy.
                interval = QG_INTERVAL_t{{sum - interval.value[1], sum - interval.value[0]}};
            }
            intervals.push_back(interval);
        }
        if (rule.smoothAngle > 0) {
            // Each join: the end tangent of one piece against the start
            // tangent of the next.
            const double cosine = std::cos(rule.smoothAngle * 0.01745329251994328);
            // There are n - 1 joins between neighbours, so a single piece passes untested.
            for (int i = 0; i + 1 < n; ++i) {
                double a[6], b[6];
                // One derivative is asked for: the point fills the first three numbers and the
                // tangent the last three.
                QG_CURVE_eval(copies.tags[i], intervals[i].value[1], 1, a);
                QG_CURVE_eval(copies.tags[i + 1], intervals[i + 1].value[0], 1, b);
                double la = std::sqrt(a[3] * a[3] + a[4] * a[4] + a[5] * a[5]);
                double lb = std::sqrt(b[3] * b[3] + b[4] * b[4] + b[5] * b[5]);
                // A tangent without length has no direction to compare, and the division below
                // would fail on it.
                if (!(la > 0) || !(lb > 0)) return CURVE_ERR_JOIN_FAILED;
                if ((a[3] * b[3] + a[4] * b[4] + a[5] * b[5]) / (la * lb) < cosine) return CURVE_ERR_JOIN_FAILED;
            }
        }
        tag_t k = NULL_TAG;
        // The result is not tested because trouble in the join is raised, and the catch below
        // makes a code of it.
        CURVE_join_curves(n, copies.tags.data(), intervals.data(), rule.gap * toKernel, &k);
        // The first given curve is looked up by its tag, as ordering may have moved it. If it now
        // stands at position 2 and reversedFlags[2] is set, the chain runs against it and the
        // whole joined curve is turned.
        const auto first = std::find(order.begin(), order.end(), curves[0]);
        if (rule.firstDirection && first != order.end() && reversedFlags[first - order.begin()]) {
            tag_t turned = NULL_TAG;
            QG_CURVE_make_curve_reversed(k, &turned);
            QG_ENTITY_delete(1, &k);
            k = turned;
        }
        // Asked after the possible turn, so that the limits belong to the curve that is handed
        // over.
        QG_INTERVAL_t whole{};
        QG_CURVE_ask_interval(k, &whole);
        *joined = CURVE_create_from_kernel(k, whole.value);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// The kernel's precision in part units of the work part.
double PrecisionInPartUnits() {
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    // Division, because the scale leads from part units to kernel units. With a scale of 0.001, a
    // kernel precision of 1e-8 is 1e-5 in part units.
    return precision / Vemo::Modeling::WorkKernelScale();
}

}  // namespace

int CRV_JOIN_create_joined_curve(int n, const tag_t* curves, int joinType, const double tolerances[2],
                                 tag_t* joined) {
    if (!joined) return ERROR_NULL_PTR;
    *joined = NULL_TAG;
    // Both tolerances must be positive even for a general join, which does not use the second. The
    // negated comparisons refuse NaN too.
    if (n <= 0 || !curves || !tolerances || !(tolerances[0] > 0) || !(tolerances[1] > 0) ||
        (joinType != CRV_JOIN_TYPE_SMOOTH && joinType != CRV_JOIN_TYPE_GENERAL))
        return ERROR_INVALID_ARGUMENT;
    JoinRule rule;
    rule.gap = tolerances[0];
    // For a general join the angle stays 0, which switches the corner test in JoinPieces off.
    if (joinType == CRV_JOIN_TYPE_SMOOTH) rule.smoothAngle = tolerances[1];
    return JoinPieces(n, curves, rule, joined);
}

int CURVE_combine_curves(int n, const tag_t* curves, int option, double tolerance, tag_t* combined) {
    if (!combined) return ERROR_NULL_PTR;
    *combined = NULL_TAG;
    if (n <= 0 || !curves || (option != CURVE_COMBINE_JOIN && option != CURVE_COMBINE_JOIN_FIRST_DIRECTION) ||
        !(tolerance > 0))
        return ERROR_INVALID_ARGUMENT;
    JoinRule rule;
    // The gap is not allowed below the kernel's own precision: a tolerance of 1e-9 against a
    // precision of 1e-5 works as 1e-5.
    rule.gap = std::max(tolerance, PrecisionInPartUnits());
    rule.firstDirection = option == CURVE_COMBINE_JOIN_FIRST_DIRECTION;
    return JoinPieces(n, curves, rule, combined);
}

namespace {

// The curve object of one piece: its kernel curve kept as it is, or within
// the accuracy (kernel units).
int CurveOfPiece(tag_t object, double accuracy, tag_t* curve) {
    EVC_p_t evaluator = nullptr;
    if (int code = EVC_initialize(object, &evaluator)) return code;
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(evaluator, limits);
    EVC_free(evaluator);
    KernelCopies copy;
    // The slot exists before the copy is made, so the holder has the tag from the moment it is
    // filled.
    copy.tags.push_back(NULL_TAG);
    if (int code = pxcvpr1(object, &copy.tags[0])) return code;
    QG_INTERVAL_t interval{{limits[0], limits[1]}};
    if (int code = KeepableCurve(&copy.tags[0], &interval, accuracy)) return code;
    *curve = CURVE_create_from_kernel(copy.tags[0], interval.value);
    copy.tags[0] = NULL_TAG;  // the curve object owns it now
    return 0;
}

// The arc length (part units) of an edge over its interval.
int EdgeLength(tag_t edge, double* length) {
    EVC_p_t evaluator = nullptr;
    if (int code = EVC_initialize(edge, &evaluator)) return code;
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(evaluator, limits);
    // The code is kept rather than returned directly, so the evaluator is freed on failure as
    // well.
    const int code = EVC_ask_arc_length(evaluator, limits[0], limits[1], length);
    EVC_free(evaluator);
    return code;
}

// NaN fails the comparisons with zero, while infinity passes them and is stopped by isfinite.
bool ValidTolerances(const double tolerances[2]) {
    return tolerances && tolerances[0] > 0 && tolerances[1] > 0 && std::isfinite(tolerances[0]) &&
           std::isfinite(tolerances[1]);
}

}  // namespace

int CURVE_create_from_edges(int n_edges, const tag_t* edges, int join, const double tolerances[2],
                            std::vector<tag_t>* curves) {
    if (!curves) return ERROR_NULL_PTR;
    if (n_edges <= 0 || !edges || !ValidTolerances(tolerances) ||
        (join != CURVE_EDGES_SEPARATE && join != CURVE_EDGES_JOINED))
        return ERROR_INVALID_ARGUMENT;
    // Only the accuracy is scaled here. The first tolerance stays in part units, because it is
    // compared with edge lengths in part units.
    const double accuracy = tolerances[1] * Vemo::Modeling::WorkKernelScale();
    std::vector<tag_t> kept;
    // All edges are measured before any curve is made, so a refusal in this loop leaves nothing to
    // undo.
    for (int i = 0; i < n_edges; ++i) {
        double length = 0;
        try {
            if (int code = EdgeLength(edges[i], &length)) return code;
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            return e.askCode();
        }
        // With a tolerance of 0.01, an edge 0.005 long is left out of a joined curve but makes a
        // separate request fail. An edge exactly 0.01 long counts as too short.
        if (length > tolerances[0])
            kept.push_back(edges[i]);
        else if (join == CURVE_EDGES_SEPARATE)
            return CURVE_ERR_EDGE_TOO_SHORT;
    }
    if (kept.empty()) return CURVE_ERR_EDGE_TOO_SHORT;
    if (join == CURVE_EDGES_JOINED) {
        JoinRule rule;
        // Leaving out a short edge parts its neighbours by no more than its length, so a gap of at
        // least the same tolerance still bridges it.
        rule.gap = std::max(tolerances[0], PrecisionInPartUnits());
        rule.accuracy = accuracy;
        tag_t joined = NULL_TAG;
        const int code = JoinPieces(static_cast<int>(kept.size()), kept.data(), rule, &joined);
        // The general join failure is renamed, so that callers learn that the edges form no chain.
        if (code == CURVE_ERR_JOIN_FAILED) return CURVE_ERR_EDGES_NO_CHAIN;
        if (code) return code;
        curves->push_back(joined);
        return 0;
    }
    std::vector<tag_t> made;
    for (tag_t edge : kept) {
        tag_t curve = NULL_TAG;
        int code = 0;
        try {
            code = CurveOfPiece(edge, accuracy, &curve);
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            code = e.askCode();
        }
        if (code) {
            // The curves made for earlier edges are removed again, so the caller gets either all
            // of them or none.
            for (tag_t c : made) OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(c));
            return code;
        }
        made.push_back(curve);
    }
    // Appended, so whatever the caller's list already holds stays in front.
    curves->insert(curves->end(), made.begin(), made.end());
    return 0;
}

int CURVE_create_from_edge(tag_t edge, const double tolerances[2], tag_t* curve) {
    if (!curve) return ERROR_NULL_PTR;
    *curve = NULL_TAG;
    std::vector<tag_t> made;
    // Success with one separate edge means exactly one curve, which makes made[0] valid below.
    if (int code = CURVE_create_from_edges(1, &edge, CURVE_EDGES_SEPARATE, tolerances, &made)) return code;
    *curve = made[0];
    return 0;
}

int MODL_ask_max_edge_precision(tag_t body, double* precision) {
    if (!precision) return ERROR_NULL_PTR;
    *precision = 0;
    tag_t kernel = body;
    // A kernel body is used directly. Anything else is taken as a part object and resolved through
    // its prototype to the kernel body.
    if (Vemo::Modeling::KernelClassOf(body) != QG_CLASS_body) {
        const tag_t prototype = Vemo::Modeling::PrototypeOf(body);
        int type = 0, subtype = 0;
        if (prototype) OBJ_ask_type_and_subtype(prototype, &type, &subtype);
        if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return ERROR_INVALID_ARGUMENT;
        kernel = TOPOL_ask_kernel_entity(prototype);
        // A body object that has no kernel body behind it is no error; its precision stays 0.
        if (Vemo::Modeling::KernelClassOf(kernel) != QG_CLASS_body) return 0;
    }
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(kernel, &n, &edges);
    // Starting from 0 makes a body without edges report 0.
    double largest = 0;
    for (int i = 0; i < n; ++i) {
        double p = 0;
        QG_EDGE_ask_precision(edges[i], &p);
        largest = std::max(largest, p);
    }
    SM_free(edges);
    *precision = largest / Vemo::Modeling::WorkKernelScale();
    return 0;
}
