// Match marks: where a reference (grid) line crosses a stiffener, a short
// line across the stiffener's footprint on the plate and up its web.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "ship/no/ind/marking/ShipCurve_utils.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkSteps {

namespace {

const char kMatchSource[] = "src/ship/no/ind/marking/Ship_MarkingLineDesignData_match.cpp";

using Scratch = KernelTemporaries;

// The kernel's own precision, in kernel units. Callers add it to the converted distance tolerance,
// so that the search bound is not zero when the tolerance is.
double Precision() {
    double p = 0.0;
    QG_SESSION_ask_precision(&p);
    return p;
}

// The faces of a kernel copy of the stiffener: the base faces, and the web's
// moulding-line faces brought to the base when they do not reach it.
struct StiffenerFaces {
    // The faces belong to `copy`, which the caller's Scratch deletes, so these tags must not be
    // used after that Scratch ends.
    tag_t copy = NULL_TAG;
    std::set<tag_t> base, side;
};

bool TakeFaces(tag_t body, int kind, double dS, Scratch& scratch, StiffenerFaces& f) {
    using namespace MarkingLineUtils;
    // A stiffener of another component is taken where the work part sees it.
    f.copy = CopyBodyInWorkPart(body);
    // Kept before the test, so the copy is deleted on the early returns as well. All later
    // measuring is done on this copy and not on the stiffener itself.
    scratch.Keep(f.copy);
    if (!f.copy) return false;
    // The faces are recognised by attributes found on the copy. A canted profile whose copy has no
    // "MOLDINGLINE" faces falls back to its cutting-side faces, while for the other kind the web
    // comes from the moulding-side search.
    if (kind == 2) {
        f.base = GetFacesByKernelAttribute(f.copy, "RAREVIRE/MK_CANTED_QG_TEMP", "CANTEDBASELINE");
        f.side = GetFacesByKernelAttribute(f.copy, "RAREVIRE/MK_TYPE", "MOLDINGLINE");
        if (f.side.empty()) f.side = GetCuttingSideFaces(f.copy);
    } else {
        f.base = GetFacesByKernelAttribute(f.copy, "RAREVIRE/MK_QG_TEMP", "BASELINE");
        const double none[3] = {0, 0, 0};
        f.side = GetMouldingSideFaces(f.copy, none);
    }
    // When the web faces already reach the base within the tolerance they are kept. Otherwise they
    // are replaced by the faces found touching on the way to the base, and if none is found the
    // set becomes empty and the method returns false.
    if (!f.side.empty() && !f.base.empty() &&
        !SHIP_UTILS_entity_sets_within_distance(f.side, f.base, dS * Units::PartToKernel())) {
        std::set<tag_t> touching;
        SHIP_UTILS_find_touching_faces(f.side, f.base, 10, &touching);
        f.side = touching;
    }
    return !f.side.empty() && !f.base.empty();
}

// A kernel wire over the host curve's interval (its one edge), or 0.
tag_t WireOf(tag_t curve, Scratch& scratch) {
    // The result is the edge and not the wire body. The body is deleted with the Scratch, so the
    // edge lives no longer than that. Callers pass a null result on to RangeTo, which answers
    // false, or skip the curve.
    const tag_t k = CURVE_ask_kernel_curve(curve);
    if (!k) return NULL_TAG;
    double interval[2];
    CURVE_ask_interval(curve, interval);
    QG_INTERVAL_t iv{{interval[0], interval[1]}};
    tag_t wire = NULL_TAG;
    QG_CURVE_make_wire_body(1, &k, &iv, nullptr, &wire, nullptr, nullptr, nullptr);
    scratch.Keep(wire);
    const std::vector<tag_t> edges = K::BodyEdges(wire);
    return edges.empty() ? NULL_TAG : edges[0];
}

// Least distance between an entity and a set; false when none within the
// bound (bound <= 0: none). A kernel error counts as none.
bool RangeTo(tag_t entity, const std::vector<tag_t>& set, double bound, QG_range_array_2_t* out) {
    if (!entity || set.empty()) return false;
    QG_TOPOL_range_o_t o{};
    o.o_t_version = 1;
    // The bound is in kernel units. Callers pass 0 when they want the nearest distance however far
    // it is, since a literal upper bound of 0 would leave out everything but contact.
    o.bound = bound > 0 ? QG_range_bound_upper : QG_range_bound_none;
    o.bound_distance = bound;
    int res = 0;
    try {
        QG_TOPOL_range_array(1, &entity, static_cast<int>(set.size()), set.data(), &o, &res, out);
    } catch (Error::Exception& e) {
        e.SetLocation(kMatchSource, __LINE__);
        ERROR_report(e);
        return false;
    }
    // On success ends[0] lies on the entity and ends[1] on the set's member at index[1]. On false
    // the callers must not read `out`.
    return res == QG_range_result_found;
}

// The kernel calls want a contiguous array. The set's order is kept, so an index the kernel
// returns can be looked up in the same vector.
std::vector<tag_t> V(const std::set<tag_t>& s) { return std::vector<tag_t>(s.begin(), s.end()); }

// Faces next to the web that stand at the base at another angle than the
// base itself: the stiffener's ends.
std::vector<tag_t> EndFaces(const StiffenerFaces& f, double bound, double aT) {
    // Walks from the web faces over their edges to the faces on the other side. The neighbours can
    // include the base itself, which the normal test below sorts out.
    std::set<tag_t> around;
    for (tag_t s : f.side)
        for (tag_t e : K::FaceEdges(s))
            for (tag_t g : K::EdgeFaces(e))
                if (!f.side.count(g)) around.insert(g);
    std::vector<tag_t> ends;
    const std::vector<tag_t> base = V(f.base);
    for (tag_t g : around) {
        QG_range_array_2_t r{};
        if (!RangeTo(g, base, bound, &r)) continue;
        double ng[3], nb[3];
        QGP_FACE_evaluate_normal(g, r.range.ends[0].vector, ng);
        QGP_FACE_evaluate_normal(base[r.index[1]], r.range.ends[1].vector, nb);
        // Parallel normals give a dot product of 1 and a difference of 0, so a base face measured
        // against itself is no end. A face square to the base gives 0 and a difference of 1, which
        // is far beyond the tolerance.
        if (std::fabs(K::Dot(ng, nb) - 1.0) > aT) ends.push_back(g);
    }
    return ends;
}

bool PassesMatchPointTest(tag_t lineEdge, const StiffenerFaces& f, double allowance, double dS, double aT) {
    const double s0 = Units::PartToKernel();
    const double bound = Precision() + dS * s0;
    QG_range_array_2_t r{};
    if (!RangeTo(lineEdge, V(f.base), bound, &r)) return false;
    for (tag_t end : EndFaces(f, bound, aT)) {
        const std::vector<tag_t> one{end};
        if (!RangeTo(lineEdge, one, allowance * s0 + dS * s0, &r)) return false;
    }
    return true;
}

// The footprint outline of the web on the base, as host curves.
std::vector<tag_t> Footprint(const StiffenerFaces& f, double dS, Scratch& scratch) {
    double G = 0.0, Ttan = 0.0;
    GetAdjacentPlateDefaults(&G, &Ttan);
    const double s0 = Units::PartToKernel();
    std::vector<tag_t> curves;
    // Each web face is intersected with each base face, with the gap and tolerance in kernel
    // units. The kernel curves go to the Scratch, and the host curves made from them are the
    // caller's to delete.
    for (tag_t s : f.side)
        for (tag_t b : f.base) {
            std::vector<tag_t> c;
            MarkingLineUtils::IntersectFacesCreateCurves(s, b, G * s0, dS * s0, c);
            for (tag_t k : c) curves.push_back(scratch.Keep(k));
        }
    std::vector<tag_t> host;
    MarkingLineUtils::CreateSimplifiedCurves(static_cast<int>(curves.size()), curves.data(), dS, host);
    return host;
}

double ArcLength(tag_t curve) {
    EVC_p_t e = nullptr;
    double length = 0.0;
    // A curve whose evaluator cannot be set up counts as length 0, so MatchPoint's walk passes
    // over it unless it is the last of the chain.
    if (EVC_initialize(curve, &e) == 0 && e) {
        double limits[2];
        EVC_ask_curve_limits(e, limits);
        EVC_ask_arc_length(e, limits[0], limits[1], &length);
        EVC_free(e);
    }
    return length;
}

// The point at arc length s along the curve (part units) and at the
// mirrored parameter.
void PointsAt(tag_t curve, double s, double p[3], double mirrored[3]) {
    EVC_p_t e = nullptr;
    EVC_initialize(curve, &e);
    double limits[2];
    EVC_ask_curve_limits(e, limits);
    double length = 0.0;
    EVC_ask_arc_length(e, limits[0], limits[1], &length);
    // The length becomes a share held between 0 and 1, which is then applied to the parameter
    // range. On a curve 200 long, s = 50 gives a share of 0.25: the point a quarter of the way
    // through the parameters, and the mirrored one at three quarters. A curve of no length gives
    // its two ends.
    const double f = length > 0 ? std::max(0.0, std::min(1.0, s / length)) : 0.0;
    const double t = limits[0] + f * (limits[1] - limits[0]);
    const double tm = limits[0] + (1.0 - f) * (limits[1] - limits[0]);
    double d[3];
    EVC_evaluate(e, 0, t, p, d);
    EVC_evaluate(e, 0, tm, mirrored, d);
    EVC_free(e);
}

double DistanceToLines(const double p[3], const std::set<tag_t>& lines, Scratch& scratch) {
    double k[3];
    Units::ToKernel(p, k);
    // The distances are in kernel units and serve only for comparing points with each other. When
    // no line can be measured the result stays 1e19, so two such points tie.
    double best = 1e19;
    for (tag_t l : lines) {
        const tag_t edge = WireOf(l, scratch);
        if (!edge) continue;
        int res = 0;
        QG_range_1_t r{};
        QG_TOPOL_range_vector(edge, k, nullptr, &res, &r);
        if (res == QG_range_result_found) best = std::min(best, r.distance);
    }
    return best;
}

// Where the mark goes on the footprint: a point at the allowance from
// either end of the outline chain, the one nearer the reference lines
// (part units). False without a footprint.
bool MatchPoint(const StiffenerFaces& f, const std::set<tag_t>& lines, double allowance, double dS, double out[3],
                Scratch& scratch) {
    std::vector<tag_t> chain = Footprint(f, dS, scratch);
    if (chain.empty()) return false;
    // The walk below adds up lengths from curve to curve, so the outline has to be in chain order
    // first.
    MarkingLineUtils::SortCurves(chain.data(), static_cast<int>(chain.size()));
    double total = 0.0;
    std::vector<double> lengths;
    for (tag_t c : chain) lengths.push_back(ArcLength(c)), total += lengths.back();
    auto at = [&](double s, double p[3], double m[3]) {
        size_t i = 0;
        while (i + 1 < chain.size() && s > lengths[i]) s -= lengths[i++];
        // The loop above takes off whole curves until the rest of s falls on one. With lengths 100
        // and 60, s = 120 becomes 20 on the second curve. The last curve takes any excess, and
        // PointsAt clamps it, so an allowance longer than the chain ends at an end point.
        PointsAt(chain[i], s, p, m);
    };
    // Index 0 holds the point measured in the curve's own direction and index 1 the mirrored one.
    double a[2][3], b[2][3];
    at(allowance, a[0], a[1]);
    at(total - allowance, b[0], b[1]);
    auto better = [&](const double* x, const double* y) {
        // the later candidate wins a tie
        return DistanceToLines(x, lines, scratch) < DistanceToLines(y, lines, scratch) - 1e-10 ? x : y;
    };
    const double* winner;
    // On a single curve the mirrored points are the same two points in reverse, so comparing one
    // from each end is enough. In a longer chain a curve may run against the walk, so all four
    // points compete.
    if (chain.size() == 1)
        winner = better(a[0], b[0]);
    else
        winner = better(better(a[0], a[1]), better(b[0], b[1]));
    for (int i = 0; i < 3; ++i) out[i] = winner[i];
    // The outline served for measuring only. The chosen point has been copied out by now, so its
    // host curves can go.
    for (tag_t c : chain) UPDATE_log_object_to_delete(c);
    return true;
}

// The nearest face of the set to the point (part units): its unit normal.
void NearestNormal(const std::set<tag_t>& faces, const double p[3], double n[3]) {
    double k[3], closest[3];
    Units::ToKernel(p, k);
    const std::vector<tag_t> v = V(faces);
    QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(v.size()), v.data(), k, closest, n);
}

// Makes a host curve from points in part units. In this file it is passed straight to
// ClipLineToSheets, which deletes it.
tag_t Line(const double a[3], const double b[3]) { return CURVE_create_line(a, b); }

std::vector<tag_t> SheetsOf(const std::vector<tag_t>& faces, Scratch& scratch) {
    int n = 0;
    tag_t* bodies = nullptr;
    MarkingLineUtils::MakeTangentSheetBodies(static_cast<int>(faces.size()), faces.data(),
                                             MODL_ask_distance_tolerance(), &n, &bodies);
    // The tags are copied before the kernel's array is freed. The sheets themselves live until the
    // Scratch ends, so they must be used before then.
    std::vector<tag_t> out(bodies, bodies + n);
    SM_free(bodies);
    for (tag_t b : out) scratch.Keep(b);
    return out;
}

// The angle (radians) between the line and the outline where they come
// nearest.
double AngleToOutline(tag_t lineEdge, const std::vector<tag_t>& outline, Scratch& scratch) {
    double best = 0.0, nearest = 1e19;
    for (tag_t c : outline) {
        const tag_t e = WireOf(c, scratch);
        if (!e) continue;
        int res = 0;
        QG_range_2_t r{};
        QG_TOPOL_range(lineEdge, e, nullptr, &res, &r);
        // Only a strictly nearer curve replaces the answer, so the first of several equally near
        // curves counts.
        if (res != QG_range_result_found || r.distance >= nearest) continue;
        nearest = r.distance;
        double t1[3], t2[3];
        QGP_EDGE_EvalTangentAtPoint(lineEdge, r.ends[0].vector, t1);
        QGP_EDGE_EvalTangentAtPoint(e, r.ends[1].vector, t2);
        // The absolute value ignores which way the curves run, so the angle lies between 0 and a
        // right angle: a line square across the outline gives about 1.5708. The cap at 1 keeps a
        // dot product rounded slightly above 1 from making acos undefined. With no measurable
        // outline the result is 0.
        best = std::acos(std::min(1.0, std::fabs(K::Dot(t1, t2))));
    }
    return best;
}

}  // namespace

// Takes over the line: whatever the clipping finds, a line that is not null is logged for deletion
// at the end, and the caller must not use it afterwards.
void ClipLineToSheets(tag_t line, const std::vector<tag_t>& sheets, double tol, std::vector<tag_t>& out) {
    if (!line) return;
    const double s0 = Units::PartToKernel();
    const double reach = (tol > 1e-10 ? tol : MODL_ask_distance_tolerance()) * s0;
    Scratch scratch;
    const tag_t lineEdge = WireOf(line, scratch);
    std::vector<tag_t> pieces;
    for (tag_t sheet : sheets) {
        if (!lineEdge) break;
        // The imprint adds edges to the body it works on, so it is done on a copy and the sheet
        // passed in keeps its shape.
        tag_t copy = NULL_TAG;
        QG_ENTITY_copy(sheet, &copy);
        scratch.Keep(copy);
        const tag_t k = CURVE_ask_kernel_curve(line);
        double interval[2];
        CURVE_ask_interval(line, interval);
        tag_t trimmed = NULL_TAG;
        // The kernel curve is cut to the line's own interval first, so that the imprint does not
        // follow the curve past the line's ends.
        if (CRTRCU(k, interval[0], interval[1], &trimmed) != 0 || !trimmed) continue;
        scratch.Keep(trimmed);
        int n = 0;
        tag_t* edges = nullptr;
        try {
            QG_BODY_imprint_curves_normal(copy, 1, &trimmed, reach, &n, &edges);
        } catch (Error::Exception& e) {
            // A sheet the line only touches (it would project to a point)
            // holds no piece of it.
            e.SetLocation(kMatchSource, __LINE__);
            ERROR_report(e);
            SM_free(edges);
            continue;
        }
        // Only the pieces the line itself covers: an imprint projects, so an
        // edge away from the line is no piece of it.
        for (int i = 0; i < n; ++i) {
            double mid[3];
            QGP_EDGE_get_mid_point(edges[i], mid);
            int res = 0;
            QG_range_1_t r{};
            QG_TOPOL_range_vector(lineEdge, mid, nullptr, &res, &r);
            // The edge's midpoint stands for the whole edge. It has to lie within `reach` of the
            // line's own edge, the same distance that was given to the imprint.
            if (res != QG_range_result_found || r.distance > reach) continue;
            tag_t curve = NULL_TAG;
            QGP_EDGE_ask_curve(edges[i], &curve);
            if (curve) pieces.push_back(scratch.Keep(curve));
        }
        SM_free(edges);
    }
    // The pieces of all sheets are turned into host curves in one call, after the loop. They are
    // still held by the Scratch here, which deletes the kernel curves only when the function
    // returns.
    MarkingLineUtils::CreateSimplifiedCurves(static_cast<int>(pieces.size()), pieces.data(),
                                             MODL_ask_distance_tolerance(), out);
    UPDATE_log_object_to_delete(line);
}

int CheckReferenceLines(tag_t body, std::set<tag_t>& lines, int profileKind, double dS, double aT) {
    if (lines.empty()) return 0;
    Scratch scratch;
    StiffenerFaces f;
    if (!TakeFaces(body, profileKind, dS, scratch, f)) {
        // Without usable base and web faces no line can be judged, so the set is emptied to agree
        // with the result 0.
        lines.clear();
        return 0;
    }
    const double s0 = Units::PartToKernel();
    const double bound = Precision() + dS * s0;
    const std::vector<tag_t> all = K::BodyFaces(f.copy);
    double planeNormal[3] = {0, 0, 0};
    bool onePlane = false;
    // The parallel test needs one normal for the whole web, so it is made only when the web is a
    // single planar face. Otherwise nearness alone decides.
    if (f.side.size() == 1) {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(*f.side.begin(), &surf);
        int cls = 0;
        QG_ENTITY_ask_class(surf, &cls);
        if (cls == QG_CLASS_plane) {
            double p[3];
            QGP_FACE_evaluate_default_normal(*f.side.begin(), p, planeNormal);
            onePlane = true;
        }
    }
    std::set<tag_t> crossing;
    for (tag_t line : lines) {
        const tag_t edge = WireOf(line, scratch);
        QG_range_array_2_t r{};
        // Measured against all faces of the copy and not just the base, so a line that meets the
        // stiffener anywhere stays in the running.
        if (!RangeTo(edge, all, bound, &r)) continue;
        if (onePlane) {
            tag_t k = NULL_TAG;
            double interval[2];
            CURVE_ask_interval(line, interval);
            if (CRTRCU(CURVE_ask_kernel_curve(line), interval[0], interval[1], &k) != 0 || !k) continue;
            scratch.Keep(k);
            double v[3];
            bool parallel;
            if (ShipCurve_IsStraight(k)) {
                ShipCurve_AskChord(k, v);
                K::Unitise(v, 0.0);
                // A straight line parallel to the web plane is square to its normal, which gives a
                // dot product near 0. With aT = 0.01 a line within 0.01 radians of the plane is
                // dropped, while one at 30 degrees to it gives 0.5 and stays.
                parallel = std::fabs(K::Dot(v, planeNormal)) <= std::sin(aT);
            } else {
                ShipCurve_AskPlaneNormal(k, v);
                K::Unitise(v, 0.0);
                // For a curved line the normal of its own plane is compared, so the test turns
                // round: a dot product near 1 means that plane is parallel to the web. With aT =
                // 0.01 the limit is about 0.99995.
                parallel = std::fabs(K::Dot(v, planeNormal)) >= std::cos(aT);
            }
            if (parallel) continue;
        }
        crossing.insert(line);
    }
    // The set is replaced after the loop because the loop iterates over it.
    lines = crossing;
    if (lines.empty()) return 0;
    const double allowance = ReadLengthDefault("PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance");
    // One passing line settles the result as 1. The lines that failed stay in the set, and
    // MakeStiffenerMatchMark repeats the test to pick its candidates.
    for (tag_t line : lines)
        if (PassesMatchPointTest(WireOf(line, scratch), f, allowance, dS, aT)) return 1;
    return 2;
}

// The point comes from the footprint and the reference lines, and the direction from the web's
// normal there. The mark is a line through that point across the stiffener, clipped to the cutting
// faces.
void MakePlateMatchMark(tag_t body, const std::vector<tag_t>& cuttingFaces, const std::set<tag_t>& lines,
                        int profileKind, double dS, std::vector<tag_t>& out) {
    Scratch scratch;
    StiffenerFaces f;
    const double Lc = ReadLengthDefault("PMAN_Ship_Manufacturing_Match_Marking_Line_Cutting_Side_Face_Length");
    if (!TakeFaces(body, profileKind, dS, scratch, f)) return;
    const double allowance = ReadLengthDefault("PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance");
    double P[3];
    if (!MatchPoint(f, lines, allowance, dS, P, scratch)) return;
    double n[3], k[3], closest[3];
    Units::ToKernel(P, k);
    const std::vector<tag_t> side = V(f.side);
    tag_t web = NULL_TAG;
    QGP_FACE_eval_closest_pt_normal_on_faces_2(static_cast<int>(side.size()), side.data(), k, closest, n, &web);
    tag_t opposite = NULL_TAG;
    // The thickness is measured from the web face nearest to the point and converted, because the
    // lengths from the defaults are in part units.
    const double t = SHIP_UTILS_get_plate_thickness(web, &opposite) * Units::KernelToPart();
    double a[3], b[3];
    // P lies on one side of the web, so the line goes Lc outwards and Lc plus the thickness the
    // other way. With Lc = 50 and t = 10 it runs from 50 to -60 along the normal, leaving 50
    // visible on both sides of the stiffener.
    for (int i = 0; i < 3; ++i) a[i] = P[i] + Lc * n[i], b[i] = P[i] - (Lc + t) * n[i];
    ClipLineToSheets(Line(a, b), SheetsOf(cuttingFaces, scratch), dS, out);
}

void MakeStiffenerMatchMark(tag_t body, const std::set<tag_t>& lines, int profileKind, double dS, double aT,
                            std::vector<tag_t>& out, tag_t* used) {
    *used = NULL_TAG;
    Scratch scratch;
    StiffenerFaces f;
    if (!TakeFaces(body, profileKind, dS, scratch, f)) return;
    const double s0 = Units::PartToKernel();
    const double allowance = ReadLengthDefault("PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance");
    std::vector<tag_t> candidates;
    // The lines are tried in tag order, and the first that passes is the starting choice below.
    for (tag_t line : lines)
        if (PassesMatchPointTest(WireOf(line, scratch), f, allowance, dS, aT)) candidates.push_back(line);
    tag_t chosen = candidates.empty() ? NULL_TAG : candidates.front();
    if (candidates.size() > 1) {
        // With several candidates, the one crossing the outline most squarely wins, and angles
        // that are equal within the tolerance are decided by the nearer end face. Both need the
        // footprint or the ends, which are computed only in this case.
        std::vector<tag_t> outline = Footprint(f, dS, scratch);
        const std::vector<tag_t> ends = EndFaces(f, Precision() + dS * s0, aT);
        auto endDistance = [&](tag_t line) {
            QG_range_array_2_t r{};
            return RangeTo(WireOf(line, scratch), ends, 0, &r) ? r.range.distance : 1e19;
        };
        double bestAngle = AngleToOutline(WireOf(chosen, scratch), outline, scratch);
        for (size_t i = 1; i < candidates.size(); ++i) {
            const double angle = AngleToOutline(WireOf(candidates[i], scratch), outline, scratch);
            // With aT = 0.01, an angle of 1.57 beats 1.40 outright, whereas 1.57 against 1.565 is
            // a tie that goes to the distance from the ends. Without end faces a tie keeps the
            // earlier line.
            bool wins = angle > bestAngle + aT;
            if (!wins && std::fabs(angle - bestAngle) <= aT && !ends.empty())
                wins = endDistance(candidates[i]) < endDistance(chosen) - 1e-10;
            if (wins) chosen = candidates[i], bestAngle = angle;
        }
        for (tag_t c : outline) UPDATE_log_object_to_delete(c);
    }
    const double Lp = ReadLengthDefault("PMAN_Ship_Manufacturing_Match_Marking_Line_Profile_Length");
    double P[3];
    if (chosen) {
        QG_range_array_2_t r{};
        // The bound of 0 asks for the nearest point at any distance. ends[1] is the point on the
        // web face, so the mark starts on the web and not on the line itself.
        if (!RangeTo(WireOf(chosen, scratch), V(f.side), 0, &r)) return;
        Units::ToPart(r.range.ends[1].vector, P);
    } else if (!MatchPoint(f, lines, allowance, dS, P, scratch)) {
        return;
    }
    double n[3];
    NearestNormal(f.base, P, n);
    double end[3];
    // The base face's normal points out of the stiffener, so going against it leads from P up the
    // web by the profile length.
    for (int i = 0; i < 3; ++i) end[i] = P[i] - Lp * n[i];
    // The web faces are a kernel copy's, without host faces to group them
    // by: the kernel makes the sheets of them directly.
    const std::vector<tag_t> side = V(f.side);
    int count = 0;
    tag_t* sheets = nullptr;
    QG_FACE_make_sheet_bodies(static_cast<int>(side.size()), side.data(), &count, &sheets);
    std::vector<tag_t> webSheets(sheets, sheets + count);
    SM_free(sheets);
    for (tag_t s : webSheets) scratch.Keep(s);
    // The line is clipped to the web sheets, so a profile length greater than the web's height
    // leaves just the part that lies on the web. The used line is reported after this, and the
    // early returns above leave it NULL_TAG.
    ClipLineToSheets(Line(P, end), webSheets, dS, out);
    *used = chosen;
}

}  // namespace MarkSteps
}  // namespace Ship
}  // namespace Vemo
