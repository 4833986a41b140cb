// Vent-hole points and frames.
#include "ship/no/ind/core/ship_utils_vent_holes.h"

#include "ship/no/ind/core/Ship_SmFreeGuard.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/rules/shipzr_sheets_and_chains.h"
#include "vemo/curve_join.h"
#include "vemo/sc.h"
#include "vemo/update.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace {
const char* const kUtilsVentHolesSource = "src/ship/no/ind/ship_utils_vent_holes";
// The first code has a second role: raised inside the main routine's try block, it ends the call
// without holes instead of reaching the caller.
enum { kVentHoleInvalidPlacement = 3685060, kVentHoleZeroSpacing = 3685403 };

// The parameter of the curve at an arc length from its start (bisection on
// the kernel's length; the curve's own parameter when it runs by length).
double ParameterAtLength(tag_t curve, const QG_INTERVAL_t& interval, double total, double s) {
    // Lengths outside the curve are clamped to its ends, which leaves the bisection a target
    // strictly between them. This also absorbs the small overshoot that HoleLengths lets through.
    if (s <= 0.0) return interval.value[0];
    if (s >= total) return interval.value[1];
    double lo = interval.value[0], hi = interval.value[1];
    // Stops after 60 halvings or once the bracket is narrow relative to the parameter's size. On a
    // curve over [0, 10] that runs by length, s = 3 narrows the bracket to [0, 5], then [2.5, 5],
    // and so on towards 3.
    for (int i = 0; i < 60 && hi - lo > 1e-12 * (1.0 + std::fabs(hi)); ++i) {
        double mid = 0.5 * (lo + hi), len = 0.0;
        // The length is measured from the curve's start and not from lo, because s counts from the
        // start as well.
        QG_INTERVAL_t part = {{interval.value[0], mid}};
        QG_CURVE_find_length(curve, part, &len);
        (len < s ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}
}  // namespace

namespace Vemo {
namespace Ship {
namespace VentHoleLayout {

// All lengths share one unit and count along the path from its start; f is the start limit's
// distance from the start and g the end limit's distance from the end. Holes outside the limits
// are dropped and not replaced, so the result can be shorter than the number requested.
std::vector<double> HoleLengths(double L, double f, double g, const Spacing& s) {
    int n = s.requested;
    if (n < 0)
        ERROR_raisef(kUtilsVentHolesSource, __LINE__, kVentHoleInvalidPlacement,
                     "The requested number of vent holes (%d) is negative.", n);
    std::vector<double> lengths;
    // A request for no holes returns before the spacing is looked at, so a zero spacing is no
    // error then.
    if (n == 0) return lengths;
    double first = 0.0, step = 0.0;
    int count = n;
    // Fixed spacing: with L = 100, f = 10, g = 20, a start offset of 5 and a spacing of 30, four
    // holes fall at 15, 45, 75 and 105, and the last is dropped because the end limit is at 80.
    // The test is written as "not greater than zero" so that a spacing that is no number is
    // refused too.
    if (!s.distributed) {
        // The step divides the free length: a step that is not positive
        // would give no end to the row.
        if (!(s.spacing > 0.0)) ERROR_raise(kUtilsVentHolesSource, __LINE__, kVentHoleZeroSpacing, nullptr);
        first = f + s.startOffset;
        step = s.spacing;
    } else if (s.centred) {
        // Each hole sits in the middle of its own equal share, and the offsets play no part. With
        // L = 100, f = g = 10 and four holes, the step is 20 and the holes fall at 20, 40, 60 and
        // 80.
        step = (L - g - f) / n;
        first = f + step / 2;
    } else {
        first = f + s.startOffset;
        // The first and last holes sit on the offsets. With L = 100, f = g = 10, a start offset of
        // 5, an end offset of 15 and four holes, the row runs from 15 to 75 in steps of 20.
        double last = L - (g + s.endOffset);
        // A single hole goes to the first position; the step of 0 avoids dividing by n - 1 = 0.
        step = n == 1 ? 0.0 : (last - first) / (n - 1);
    }
    // Never past the end limit, never before the path's start.
    const double end = L - g, slack = 1e-9 * (1.0 + std::fabs(L));
    for (int j = 0; j < count; ++j) {
        double at = first + j * step;
        // The slack keeps a hole that should lie exactly on a limit but misses it through
        // rounding.
        if (at > end + slack || at < -slack) continue;
        lengths.push_back(at);
    }
    return lengths;
}

// Appends three numbers per hole to each of the three vectors without clearing them. The curve and
// the sheet are in kernel units, and the sheet must still exist, because its normal orients the
// frames.
void PointsAndFrames(tag_t curve, tag_t sheet, const std::vector<double>& lengths, double angle,
                     std::vector<double>* points, std::vector<double>* firstAxes, std::vector<double>* secondAxes) {
    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(curve, &interval);
    double total = 0.0;
    QG_CURVE_find_length(curve, interval, &total);
    double toPart = Units::KernelToPart();
    for (double s : lengths) {
        double t = ParameterAtLength(curve, interval, total, s);
        double p[3], tangent[3];
        QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
        double m[3] = {0, 0, 1};
        MODL_ask_sheet_normal(sheet, p, m);
        // The first axis points back along the path and the second is tangent cross normal, which
        // makes a right-handed frame with the normal. For tangent (1, 0, 0) and normal (0, 0, 1)
        // they are (-1, 0, 0) and (0, -1, 0). The angle then turns the pair.
        double x[3] = {-tangent[0], -tangent[1], -tangent[2]}, y[3];
        K::Cross(tangent, m, y);
        SHIP_STEEL_rotate_vectors_by_angle(angle, x, y, m);
        // Only the points are scaled back to part units; the axes are directions.
        for (int i = 0; i < 3; ++i) {
            points->push_back(p[i] * toPart);
            firstAxes->push_back(x[i]);
            secondAxes->push_back(y[i]);
        }
    }
}

}  // namespace VentHoleLayout
}  // namespace Ship
}  // namespace Vemo

tag_t STEEL_VENT_HOLES_find_face_closest_to_point(const double point[3], int count, const tag_t* faces) {
    if (count <= 0 || !faces) return NULL_TAG;
    // A single face is the answer without being measured or tested for being alive.
    if (count == 1) return faces[0];
    double position[3];
    Vemo::Ship::Units::ToKernel(point, position);
    tag_t best = NULL_TAG;
    double bestDistance = 0.0;
    for (int i = 0; i < count; ++i) {
        tag_t face = K::Of(faces[i]);
        if (!K::Alive(face)) continue;
        tag_t surf = NULL_TAG;
        // The distance is taken to the surface the face lies on, with the point converted to
        // kernel units above.
        QG_FACE_ask_surf(face, &surf);
        int result = 0;
        QG_range_1_t range{};
        QG_GEOM_range_vector(surf, position, nullptr, &result, &range);
        if (result != QG_range_result_found) continue;
        // The strict comparison keeps the earlier face on a tie. The caller's own tag is given
        // back, not the kernel face; if no face could be measured the result stays 0.
        if (!best || range.distance < bestDistance) {
            best = faces[i];
            bestDistance = range.distance;
        }
    }
    return best;
}

tag_t SHIP_UTILS_make_wire_body_from_edges(int count, const tag_t* edges) {
    // Edge lengths come in kernel units, so the part's distance tolerance is converted before the
    // two are compared. An edge without a curve measures 0 and falls out too.
    double tolerance = MODL_ask_distance_tolerance() * Vemo::Ship::Units::PartToKernel();
    std::vector<tag_t> kept;
    for (int i = 0; i < count; ++i)
        if (K::EdgeLength(edges[i]) > tolerance) kept.push_back(edges[i]);
    tag_t body = NULL_TAG;
    QG_make_wire_body_o_t options{};
    options.o_t_version = 1;
    options.tolerance = 1e-5;
    try {
        QG_EDGE_make_wire_body(static_cast<int>(kept.size()), kept.data(), &options, &body, nullptr, nullptr, nullptr);
        return body;
    } catch (Vemo::Error::Exception& e) {
        // Only the failure to form a wire from these edges leads on to the second way; any other
        // error goes to the caller.
        if (e.askCode() != QG_ERROR_wire_from_edges) throw;
        e.Acknowledge();
    }
    // The edges as curves: every edge, each over its interval.
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < count; ++i) {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(edges[i], &curve);
        // A skipped edge adds to neither list, which keeps curves and intervals matched by index
        // for the call below.
        if (!curve) continue;
        QG_INTERVAL_t iv;
        QG_EDGE_find_interval(edges[i], &iv);
        curves.push_back(curve);
        intervals.push_back(iv);
    }
    options.tolerance = 1e-6;
    QG_CURVE_make_wire_body(static_cast<int>(curves.size()), curves.data(), intervals.data(), &options, &body, nullptr,
                            nullptr, nullptr);
    return body;
}

namespace {

// Each entity is tested just before it is deleted, so a tag listed twice, or one whose entity has
// already gone, does no harm. The emptied list can be filled again.
void DeleteVentHoleEntities(std::vector<tag_t>& entities) {
    for (tag_t e : entities)
        if (K::Alive(e)) QG_ENTITY_delete(1, &e);
    entities.clear();
}

// Kernel curves of host curves over their intervals, joined; 0 when they do
// not join within the tolerance (kernel units).
tag_t JoinHostCurves(const std::vector<tag_t>& hostCurves, double tolerance) {
    std::vector<tag_t> kernel;
    std::vector<QG_INTERVAL_t> intervals;
    for (tag_t h : hostCurves) {
        tag_t k = CURVE_ask_kernel_curve(h);
        // One curve without a kernel curve fails the whole join, since leaving it out would open a
        // gap in the chain.
        if (!k) return NULL_TAG;
        double iv[2];
        CURVE_ask_interval(h, iv);
        kernel.push_back(k);
        intervals.push_back(QG_INTERVAL_t{{iv[0], iv[1]}});
    }
    tag_t joined = NULL_TAG;
    try {
        CURVE_join_curves(static_cast<int>(kernel.size()), kernel.data(), intervals.data(), tolerance, &joined);
    } catch (Vemo::Error::Exception& e) {
        // A failed join is an expected answer here: the error is settled and 0 returned, so that
        // the caller can close the gaps and try again.
        e.Acknowledge();
        return NULL_TAG;
    }
    return joined;
}

// A B-curve copy of a curve over the interval, turned when asked.
tag_t BCurveCopy(tag_t curve, const QG_INTERVAL_t& interval, bool reversed) {
    tag_t b = NULL_TAG;
    double achieved = 0;
    // The copy belongs to the caller, who must delete it; the source curve is left alone. When it
    // is turned, the unturned copy in between is deleted here.
    QG_CURVE_make_bcurve(curve, interval, nullptr, &b, &achieved);
    if (!reversed) return b;
    tag_t r = NULL_TAG;
    QG_CURVE_make_curve_reversed(b, &r);
    QG_ENTITY_delete(1, &b);
    return r;
}

// An arc-length approximation of the curve over its interval, and its length.
tag_t Approximate(tag_t curve, double* length) {
    QG_INTERVAL_t iv;
    QG_CURVE_ask_interval(curve, &iv);
    QG_CURVE_make_approx_o_t o{};
    o.o_t_version = 1;
    o.approx_type = QG_approx_arc_length;
    o.tolerance = 1e-5;
    tag_t approx = NULL_TAG;
    double achieved = 0;
    QG_CURVE_make_approx(curve, iv, &o, &approx, &achieved);
    // The approximation runs by arc length, so the width of its interval is the length: [0, 250]
    // means 250 kernel units. The caller relies on this to read parameters as distances along the
    // path, and has to delete the result.
    QG_INTERVAL_t a;
    QG_CURVE_ask_interval(approx, &a);
    *length = a.value[1] - a.value[0];
    return approx;
}

}  // namespace

// Joins kernel curves by way of temporary host curves. The plain join comes first; only when it
// fails are the gaps closed and the join repeated, and only then is the result laid onto the
// sheet. The caller owns the returned curve.
tag_t SHIP_UTILS_combine_offset_curves(const tag_t* curves, int count, bool closed, tag_t sheet) {
    std::vector<tag_t> hostCurves;
    for (int i = 0; i < count; ++i) {
        QG_INTERVAL_t iv;
        QG_CURVE_ask_interval(curves[i], &iv);
        double range[2] = {iv.value[0], iv.value[1]};
        if (tag_t h = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(curves[i], range)) hostCurves.push_back(h);
    }
    // Each join here allows twice the modelling distance tolerance between neighbours, converted
    // to kernel units.
    const double tolerance = 2.0 * MODL_ask_distance_tolerance() * Vemo::Ship::Units::PartToKernel();
    tag_t joined = JoinHostCurves(hostCurves, tolerance);
    bool imprint = false;
    if (!joined && !hostCurves.empty()) {
        // Works on the host curves in the list, so the second join sees the closed chain.
        SHIPZR_close_curve_chain_gaps(hostCurves, closed);
        joined = JoinHostCurves(hostCurves, tolerance);
        imprint = true;
    }
    // Logged before the result is tested, so the temporary host curves are removed even when the
    // error below is raised.
    for (tag_t h : hostCurves) UPDATE_log_object_to_delete(h);
    if (!joined)
        ERROR_raisef(kUtilsVentHolesSource, __LINE__, MODL_ERR_COMBINE_OFFSET_CURVES,
                     "In %s: Unable to combine offset curves %d.", kUtilsVentHolesSource,
                     MODL_ERR_COMBINE_OFFSET_CURVES);
    if (imprint && sheet) {
        // The joined chain may leave the sheet where gaps were closed: lay it
        // onto a copy of the sheet and join what the imprint made.
        tag_t copy = NULL_TAG;
        try {
            // Imprinting adds edges to a body, so it is done on a copy and the caller's sheet
            // keeps its topology.
            QG_ENTITY_copy(sheet, &copy);
            int n = 0;
            tag_t* edges = nullptr;
            QG_BODY_imprint_curves_normal(copy, 1, &joined, 0.001, &n, &edges);
            std::vector<tag_t> pieces;
            for (int i = 0; i < n; ++i) {
                tag_t c = NULL_TAG;
                QG_EDGE_ask_curve(edges[i], &c);
                if (!c) continue;
                QG_INTERVAL_t iv;
                QG_EDGE_find_interval(edges[i], &iv);
                double range[2] = {iv.value[0], iv.value[1]};
                if (tag_t h = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(c, range)) pieces.push_back(h);
            }
            SM_free(edges);
            // The first join is given up only once the imprinted pieces have joined; otherwise it
            // remains the result.
            if (tag_t again = JoinHostCurves(pieces, tolerance)) {
                QG_ENTITY_delete(1, &joined);
                joined = again;
            }
            for (tag_t h : pieces) UPDATE_log_object_to_delete(h);
        } catch (Vemo::Error::Exception& e) {
            // Reported and not passed on, because a joined curve is already in hand and laying it
            // onto the sheet only refines it.
            ERROR_report(e);
        }
        if (K::Alive(copy)) QG_ENTITY_delete(1, &copy);
    }
    return joined;
}

tag_t SHIP_UTILS_combine_bcurves(int count, const tag_t* curves, bool closed, tag_t sheet) {
    try {
        QG_BCURVE_combine_o_t o{};
        o.o_t_version = 1;
        tag_t joined = NULL_TAG;
        QG_BCURVE_combine(count, curves, &o, &joined);
        return joined;
    } catch (Vemo::Error::Exception& e) {
        // Any failure of the direct combination falls through to the slower join, which can also
        // close gaps.
        e.Acknowledge();
    }
    return SHIP_UTILS_combine_offset_curves(curves, count, closed, sheet);
}

// The faces become a sheet, the path is imprinted on it and offset sideways, the offset edges are
// joined into one curve running by length, and the holes are spread along that curve. A step that
// yields nothing leaves the count at 0 and the arrays null. The arrays hold three numbers per hole
// and are the caller's to free.
void STEEL_VENT_HOLES_get_points_and_frames(int faceCount, const tag_t* faces, tag_t path, double sideOffset,
                                            bool side, int requested, double startOffset, double endOffset,
                                            bool distributed, bool centred, double spacing, tag_t startLimit,
                                            tag_t endLimit, double angle, int* count, double** points,
                                            double** firstAxes, double** secondAxes) {
    *count = 0;
    *points = *firstAxes = *secondAxes = nullptr;
    // Lengths are converted to kernel units once, here; the angle and the hole count are not
    // lengths and stay as given.
    const double s = Vemo::Ship::Units::PartToKernel();
    Vemo::Ship::VentHoleLayout::Spacing layout;
    layout.requested = requested;
    layout.startOffset = startOffset * s;
    layout.endOffset = endOffset * s;
    layout.distributed = distributed;
    layout.centred = centred;
    layout.spacing = spacing * s;
    // Bad counts and spacings are the caller's error, not a missing placement.
    Vemo::Ship::VentHoleLayout::HoleLengths(1.0, 0.0, 0.0, layout);

    std::vector<tag_t> temporary;  // kernel entities deleted on every path
    tag_t limits[2] = {NULL_TAG, NULL_TAG};
    // Index 0 is the start limit and index 1 the end limit. A limit that is not given stays 0 and
    // later counts as lying at the path's own end.
    for (int i = 0; i < 2; ++i) {
        tag_t limit = i == 0 ? startLimit : endLimit;
        if (!limit) continue;
        SHIP_UTILS_ask_qg_geometry_of_entity(K::Prototype(limit), &limits[i]);
        if (limits[i]) temporary.push_back(limits[i]);
    }
    tag_t sheet = NULL_TAG, wire = NULL_TAG;
    try {
        std::vector<tag_t> kernelFaces;
        for (int i = 0; i < faceCount; ++i) {
            tag_t k = K::Of(faces[i]);
            // This raises the code that the handler below turns into a result without holes.
            if (K::ClassOf(k) != QG_CLASS_face)
                ERROR_raisef(kUtilsVentHolesSource, __LINE__, kVentHoleInvalidPlacement,
                             "The placement face %u was invalid.", faces[i]);
            kernelFaces.push_back(k);
        }
        QG_FACE_make_sheet_body(static_cast<int>(kernelFaces.size()), kernelFaces.data(), &sheet);
        SHIPZR_fill_sheet_holes(sheet);

        // The path as kernel curves; it consists of edges when a member stands for one.
        std::vector<tag_t> pathCurves;
        bool ofEdges = false;
        for (tag_t m : SC_section_ask_all_members(path)) {
            tag_t edge = SC_ask_edge_of_member(m);
            // Remembers whether the path uses edges at all, since only then may the offset be
            // tried on the other side.
            ofEdges = ofEdges || edge != NULL_TAG;
            tag_t curve = NULL_TAG;
            QG_INTERVAL_t iv{};
            if (edge) {
                tag_t ke = K::Of(edge);
                QG_EDGE_ask_curve(ke, &curve);
                if (curve) QG_EDGE_find_interval(ke, &iv);
            } else if ((curve = CURVE_ask_kernel_curve(m))) {
                double range[2];
                CURVE_ask_interval(m, range);
                iv = QG_INTERVAL_t{{range[0], range[1]}};
            }
            // B-curve copies over the exact interval are collected, so they can be deleted after
            // the imprint without touching the curves of the part.
            if (curve) pathCurves.push_back(BCurveCopy(curve, iv, false));
        }
        double pathStart[3] = {0, 0, 0};
        tag_t startMember = NULL_TAG;
        double startPart[3];
        // The section's own start point takes precedence; failing that, the first curve's start is
        // used. The point decides both the offset side and the direction in which the holes are
        // counted.
        if (SC_section_ask_start(path, &startMember, startPart)) {
            Vemo::Ship::Units::ToKernel(startPart, pathStart);
        } else if (!pathCurves.empty()) {
            QG_INTERVAL_t iv;
            QG_CURVE_ask_interval(pathCurves.front(), &iv);
            QG_CURVE_eval(pathCurves.front(), iv.value[0], 0, pathStart);
        }
        const double tol = MODL_ask_distance_tolerance() * s;
        int nImprinted = 0;
        tag_t* imprinted = nullptr;
        if (!pathCurves.empty())
            QG_BODY_imprint_curves_normal(sheet, static_cast<int>(pathCurves.size()), pathCurves.data(), tol,
                                          &nImprinted, &imprinted);
        // Frees the array when the block is left, by an exception as well, and so has to stand
        // before the calls that may raise.
        Vemo::Ship::SmFreeGuard imprintedGuard(imprinted);
        // The imprint has left its edges in the sheet, so the copies are no longer needed.
        DeleteVentHoleEntities(pathCurves);

        if (nImprinted > 0) {
            double a[3], ta[3], b[3], tb[3];
            QG_EDGE_find_end_tangents(imprinted[0], a, ta, b, tb);
            // If the first imprinted edge ends at the path's start, it runs against the path and
            // left and right change places. With `side` true, an edge along the path is offset to
            // the right and an edge against it to the left.
            bool against = K::Distance(b, pathStart) <= 2 * tol;
            int sideToken = (side != against) ? QG_offset_side_right : QG_offset_side_left;
            std::vector<tag_t> firstOffsets;
            // No offset puts the holes on the guide itself: the imprinted
            // edges are the path (offsetting by nothing makes no new edge).
            if (std::fabs(sideOffset * s) <= tol) firstOffsets.assign(imprinted, imprinted + nImprinted);
            // The second attempt takes the opposite side and is made only for a path that uses
            // edges, and only when the first gave no offset edge.
            for (int attempt = 0; attempt < 2 && firstOffsets.empty(); ++attempt) {
                if (attempt == 1 && !ofEdges) break;
                int token = attempt == 0 ? sideToken
                                         : (sideToken == QG_offset_side_left ? QG_offset_side_right : QG_offset_side_left);
                int n = 0;
                tag_t* made = nullptr;
                QG_TRACK_r_t tracking{};
                try {
                    QG_EDGE_offset_on_body(nImprinted, imprinted, token, sideOffset * s, nullptr, &n, &made,
                                           &tracking, nullptr);
                    // One edge is taken from each tracking record, the first product, and records
                    // without products are passed over.
                    for (int r = 0; r < tracking.n_track_records; ++r)
                        if (tracking.track_records[r].n_product_topols > 0)
                            firstOffsets.push_back(tracking.track_records[r].product_topols[0]);
                } catch (Vemo::Error::Exception& e) {
                    if (e.askCode() == kVentHoleInvalidPlacement) throw;
                    e.Acknowledge();  // no offset to this side
                }
                // Reached after a settled error too, so each attempt releases its array and its
                // tracking record before the next one.
                SM_free(made);
                QG_TRACK_r_f(&tracking);
            }
            if (!firstOffsets.empty())
                wire = SHIP_UTILS_make_wire_body_from_edges(static_cast<int>(firstOffsets.size()), firstOffsets.data());
        }

        if (wire) {
            // Orientation is spread from the first edge along the wire so that the edges run one
            // way, and the edges are then read again.
            std::vector<tag_t> chain = K::BodyEdges(wire);
            if (!chain.empty()) QG_EDGE_propagate_orientation(chain.front());
            chain = K::BodyEdges(wire);
            std::vector<tag_t> pieces;
            for (tag_t e : chain) {
                tag_t curve = NULL_TAG;
                QG_INTERVAL_t iv;
                logical sense = 1;
                // A curve may run against its edge; such a piece is copied reversed, so that the
                // pieces follow the wire's direction when they are joined.
                QG_EDGE_ask_geometry(e, 1, &curve, nullptr, nullptr, &iv, &sense);
                if (curve) pieces.push_back(BCurveCopy(curve, iv, !sense));
            }
            tag_t joined = pieces.size() == 1 ? pieces.front()
                                              : SHIP_UTILS_combine_bcurves(static_cast<int>(pieces.size()),
                                                                           pieces.data(), false, sheet);
            // With one piece, the piece is the joined curve itself. The test keeps it from being
            // listed here as well as below.
            for (tag_t p : pieces)
                if (p != joined) temporary.push_back(p);
            temporary.push_back(joined);
            double length = 0.0;
            tag_t approx = Approximate(joined, &length);
            temporary.push_back(approx);
            int res = 0;
            QG_range_1_t r{};
            QG_GEOM_range_vector(approx, pathStart, nullptr, &res, &r);
            // The start point must be nearest to the first half of the curve. With a length of 100
            // and the nearest parameter at 98, the curve runs backwards, and a reversed copy is
            // approximated anew.
            if (res == QG_range_result_found && r.end.parameters[0] > length / 2) {
                tag_t reversed = NULL_TAG;
                QG_CURVE_make_curve_reversed(joined, &reversed);
                temporary.push_back(reversed);
                approx = Approximate(reversed, &length);
                temporary.push_back(approx);
            }
            // Needs the curve in its final direction. Parameters are distances here, so a start
            // limit at 10 gives f = 10, and with a length of 100 an end limit at 85 gives g = 15.
            double f = limits[0] ? SHIP_UTILS_ask_closest_parameter(limits[0], approx) : 0.0;
            double g = limits[1] ? length - SHIP_UTILS_ask_closest_parameter(limits[1], approx) : 0.0;
            std::vector<double> lengths = Vemo::Ship::VentHoleLayout::HoleLengths(length, f, g, layout);
            std::vector<double> p, x, y;
            Vemo::Ship::VentHoleLayout::PointsAndFrames(approx, sheet, lengths, angle, &p, &x, &y);
            *count = static_cast<int>(lengths.size());
            // Without holes the three arrays stay null and nothing is allocated.
            if (*count > 0) {
                auto copy = [](const std::vector<double>& v) {
                    // The host's allocator is used because the arrays outlive this call and are
                    // released with SM_free.
                    auto* out = static_cast<double*>(SM_alloc(v.size() * sizeof(double)));
                    std::copy(v.begin(), v.end(), out);
                    return out;
                };
                *points = copy(p);
                *firstAxes = copy(x);
                *secondAxes = copy(y);
            }
        }
    } catch (Vemo::Error::Exception& e) {
        // The sheet and the wire join the list only here and at the normal end, since both are
        // still in use while the block runs. They are deleted before the error is passed on.
        if (sheet) temporary.push_back(sheet);
        if (wire) temporary.push_back(wire);
        DeleteVentHoleEntities(temporary);
        // A negative hole count carries the same code, but it was raised before the try block and
        // so still reaches the caller.
        if (e.askCode() != kVentHoleInvalidPlacement) throw;
        ERROR_report(e);  // an invalid placement face: no holes
        return;
    }
    if (sheet) temporary.push_back(sheet);
    if (wire) temporary.push_back(wire);
    DeleteVentHoleEntities(temporary);
}
