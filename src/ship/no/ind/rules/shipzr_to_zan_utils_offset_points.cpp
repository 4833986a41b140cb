// Rule-callable offset curves: points along a line that runs on a support at
// a distance from given curves, with its ends extended or trimmed, and
// points with a frame each (the line's tangent and the support's normal).
//
// Both functions build their geometry afresh on every call and delete it
// before they return. A curve chain the host cannot join (671074) reaches
// the engine; the points-and-frames function hands every failure on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/rules/shipzr_offset_curves.h"
#include "ship/no/ind/rules/shipzr_sheets_and_chains.h"
#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"

using namespace Vemo;
namespace ZrCall = Vemo::Ship::ZrCall;
namespace OffsetCurves = Vemo::Ship::OffsetCurves;
namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// Stamped into the exceptions that SHIPZR_get_points_and_frames passes on, as the place they came
// from.
const char* const kOffsetPointsSource = "rules/shipzr_to_zan_utils_offset_points";

// Whether the wire's chain closes: two edges share both ends, or, with more,
// the last edge meets the first.
bool isClosed(const std::vector<tag_t>& edges) {
    // A single edge is treated as open, whatever its ends.
    if (edges.size() < 2) return false;
    tag_t first[2], last[2];
    QG_EDGE_ask_vertices(edges.front(), first);
    QG_EDGE_ask_vertices(edges.back(), last);
    auto in = [&](tag_t v) { return v == last[0] || v == last[1]; };
    // Two edges in an open chain already share one vertex, so both must match: A-B with B-C is
    // open, A-B with B-A is closed. With three edges A-B, B-C and C-A, the shared A between the
    // first and the last is enough.
    return edges.size() == 2 ? in(first[0]) && in(first[1]) : in(first[0]) || in(first[1]);
}

// The edges of a closed wire put in order so that the chain starts at the
// vertex nearest to the position (kernel units) and leaves it along the
// direction; edges turned on the way are turned in the wire too.
std::vector<tag_t> startClosedChain(tag_t wire, const std::vector<tag_t>& edges, const double position[3],
                                    const double direction[3]) {
    std::vector<tag_t> vertices = K::List(QG_BODY_ask_vertices, wire);
    if (vertices.empty()) return edges;
    int result = 0;
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(static_cast<int>(vertices.size()), vertices.data(), position, nullptr, &result,
                                &range);
    if (result != QG_range_result_found) return edges;
    int n = 0;
    tag_t* at = nullptr;
    logical* starts = nullptr;
    QG_VERTEX_ask_oriented_edges(vertices[range.index], &n, &at, &starts);
    // The arrays are copied and freed at once, so that the return below has nothing to release.
    std::vector<tag_t> meeting(at, at + n);
    std::vector<logical> startsThere(starts, starts + n);
    SM_free(at);
    SM_free(starts);
    if (meeting.size() < 2) return edges;
    // The edge that runs into the vertex, and the one that runs on from it.
    const bool firstRunsIn = !startsThere[0];
    // Only the first edge's flag is read and the second is taken to run the other way. That holds
    // when the edges run head to tail, so the wire must go through OrientWire before this function
    // is called.
    tag_t into = firstRunsIn ? meeting[0] : meeting[1];
    tag_t onward = firstRunsIn ? meeting[1] : meeting[0];
    double s[3], ts[3], e[3], te[3];
    QG_EDGE_find_end_tangents(into, s, ts, e, te);
    std::vector<tag_t> order = edges;
    // The tangent at the end of the incoming edge shows which way the chain passes the vertex. If
    // it agrees with the wanted direction, a rotation is enough: a, b, c, d with c running on
    // becomes c, d, a, b.
    if (K::Dot(te, direction) > 0) {
        auto it = std::find(order.begin(), order.end(), onward);
        if (it != order.end()) std::rotate(order.begin(), it, order.end());
        return order;
    }
    // Against the wanted direction the chain is walked backwards, starting with the edge that used
    // to run in: a, b, c, d with b running in is reversed to d, c, b, a and then rotated to b, a,
    // d, c.
    std::reverse(order.begin(), order.end());
    auto it = std::find(order.begin(), order.end(), into);
    if (it != order.end()) std::rotate(order.begin(), it, order.end());
    // Turning the first edge and spreading its orientation makes the edges themselves run the way
    // the new order does.
    QG_EDGE_reverse(order.front());
    QG_EDGE_propagate_orientation(order.front());
    return order;
}

void offsetExtendedCurvePoints(const ZrCall::Frame& call) {
    call.SetEmptyList();
    ZRK_list_s* support = nullptr;
    ZRK_list_s* inputs = nullptr;
    double distance = 0, startExtension = 0, endExtension = 0, reference[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    bool side = false;
    if (!call.List(1, &support) || !call.List(2, &inputs) || !call.Number(3, &distance) || !call.Boolean(4, &side) ||
        !call.Number(5, &startExtension) || !call.Number(6, &endExtension) || !call.Point(7, reference) ||
        !call.Vector(8, direction))
        return;
    // The first tolerance is compared with the rule's own numbers in part units; the second goes
    // into the kernel work.
    const double s = Units::PartToKernel(), tol = MODL_ask_distance_tolerance(), ktol = OffsetCurves::Tolerance();
    // Owns the geometry handed to Keep until the function is left, by return or by exception, so
    // results must be copied into values before then.
    OffsetCurves::Temporaries temporaries;
    tag_t sheet = temporaries.Keep(OffsetCurves::SupportSheet(support, true));
    if (!sheet) return;
    bool fromEdge = false;
    std::vector<tag_t> curves = OffsetCurves::InputCurves(inputs, &fromEdge);
    std::vector<tag_t> imprinted = OffsetCurves::Imprint(sheet, curves);
    if (imprinted.empty()) return;

    tag_t wire = NULL_TAG;
    if (std::fabs(distance) > tol) {
        bool chosen = OffsetCurves::ChooseSide(imprinted, reference, side);
        std::vector<tag_t> offsets = OffsetCurves::Offset(imprinted, chosen, distance * s, 0.2 * ktol);
        if (!offsets.empty()) {
            wire = temporaries.Keep(SHIPZR_make_wire_from_edges(static_cast<int>(offsets.size()), offsets.data()));
            DSS_TEMP_display_lithon(wire, 0, -1, 100, 1, 1);
        }
    }
    // Used for a distance within tolerance and also when the offset gave no edges: the line then
    // runs along the imprinted curves themselves.
    if (!wire)
        wire = temporaries.Keep(SHIPZR_make_wire_from_edges(static_cast<int>(imprinted.size()), imprinted.data()));
    if (!K::Alive(wire)) return;

    std::vector<tag_t> edges = K::BodyEdges(wire);
    const bool closed = isClosed(edges);
    OffsetCurves::OrientWire(wire);
    double referenceKernel[3];
    Units::ToKernel(reference, referenceKernel);
    // A closed chain gets its start and direction here, before joining. An open one already has
    // two ends, and the one nearest to the reference is chosen further down, after the
    // approximation.
    if (closed) edges = startClosedChain(wire, edges, referenceKernel, direction);
    tag_t joined = temporaries.Keep(OffsetCurves::JoinEdges(edges, closed, sheet));
    if (!joined) return;
    double length = 0;
    tag_t curve = temporaries.Keep(OffsetCurves::Approximate(joined, &length));
    if (!closed) curve = OffsetCurves::StartNearest(curve, referenceKernel, &length, temporaries);

    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(curve, &interval);
    // The sign selects the operation at each end: above the tolerance the line is extended, below
    // its negative it is trimmed further down, and in between it is left alone. An extension of 50
    // at the start with -20 at the end does one of each.
    if (startExtension > tol || endExtension > tol) {
        QG_BCURVE_extend_o_t options{};
        options.o_t_version = 2;
        options.start_kind = QG_extension_natural;
        options.start_bound = startExtension > tol ? QG_extend_bound_distance : QG_extend_bound_none;
        options.start_distance = startExtension > tol ? startExtension * s : 0.0;
        options.end_kind = QG_extension_natural;
        options.end_bound = endExtension > tol ? QG_extend_bound_distance : QG_extend_bound_none;
        options.end_distance = endExtension > tol ? endExtension * s : 0.0;
        options.update = QG_extension_update_default;
        QG_BCURVE_extend_r_t extended{};
        QG_BCURVE_extend(curve, &options, &extended);
        // The interval is read again because the longer curve has new limits; with the old ones
        // the points would stop where the line ended before.
        if (extended.status != QG_BCURVE_extend_not_extended && extended.curve) {
            curve = temporaries.Keep(extended.curve);
            extended.curve = NULL_TAG;  // kept above
            QG_CURVE_ask_interval(curve, &interval);
        }
        QG_BCURVE_extend_r_f(&extended);
    }
    // The distance is taken straight off the parameter, so this relies on the curve's parameter
    // advancing with its length in kernel units. Trimming comes after extending, so it acts on the
    // final interval.
    if (startExtension < -tol) interval.value[0] += std::fabs(startExtension) * s;
    if (endExtension < -tol) interval.value[1] -= std::fabs(endExtension) * s;
    // Trimmed past each other there is no piece of the line left.
    if (!(interval.value[1] > interval.value[0])) return;

    double ends[2][3], tangents[2][3];
    for (int i = 0; i < 2; ++i) {
        double p[3];
        QG_CURVE_eval_with_tangent(curve, interval.value[i], 0, p, tangents[i]);
        Units::ToPart(p, ends[i]);
    }
    double pieceLength = 0;
    QG_CURVE_find_length(curve, interval, &pieceLength);
    // The last bound follows the length of the piece, so a piece 200 long has chords of at most
    // 10, and length alone does not raise the number of points.
    QG_CURVE_output_vectors_o_t chords{0, 10 * ktol, 0.5, pieceLength * 0.05};
    int n = 0;
    double* vectors = nullptr;
    double* params = nullptr;
    QG_CURVE_output_vectors(curve, interval, &chords, &n, &vectors, &params);
    SM_free(params);
    ZrCall::Values points(call.Instance());
    for (int i = 0; i < n; ++i) {
        double p[3];
        Units::ToPart(vectors + 3 * i, p);
        points.Point(p);
    }
    SM_free(vectors);
    ZrCall::Values data(call.Instance());
    // The end data forms the first of two inner lists and the points the second. These tangents
    // are not scaled, because they serve as directions.
    data.Point(ends[0]).Vector(tangents[0]).Point(ends[1]).Vector(tangents[1]);
    ZrCall::Values result(call.Instance());
    result.List(data).List(points);
    call.Set(result.Make());
}

// The kernel geometry of the first object of a list argument; 0 for none.
tag_t limitGeometry(const ZrCall::Frame& call, int position, OffsetCurves::Temporaries& temporaries) {
    ZRK_list_s* list = nullptr;
    // A missing or empty list is not an error here: null tells pointsAndFrames that there is no
    // limit at that end.
    if (!call.List(position, &list)) return NULL_TAG;
    std::vector<tag_t> tags = ZrCall::ListToTags(list);
    if (tags.empty()) return NULL_TAG;
    tag_t geometry = NULL_TAG;
    SHIPZR_make_qg_geometry_of_object(K::Prototype(tags.front()), &geometry);
    return temporaries.Keep(geometry);
}

void pointsAndFrames(const ZrCall::Frame& call) {
    call.SetEmptyList();
    ZRK_list_s* support = nullptr;
    ZRK_list_s* inputs = nullptr;
    double distance = 0, startDistance = 0, endDistance = 0, spacing = 0, reference[3] = {0, 0, 0};
    int requested = 0;
    bool side = false, fitted = false;
    if (!call.List(1, &support) || !call.List(2, &inputs) || !call.Number(3, &distance) || !call.Boolean(4, &side) ||
        !call.Integer(5, &requested) || !call.Number(6, &startDistance) || !call.Number(7, &endDistance) ||
        !call.Boolean(8, &fitted) || !call.Number(9, &spacing) || !call.Point(10, reference))
        return;
    const double s = Units::PartToKernel(), tol = MODL_ask_distance_tolerance(), ktol = OffsetCurves::Tolerance();
    OffsetCurves::Temporaries temporaries;
    tag_t startLimit = limitGeometry(call, 12, temporaries);
    tag_t endLimit = limitGeometry(call, 13, temporaries);
    tag_t sheet = temporaries.Keep(OffsetCurves::SupportSheet(support, false));
    if (!sheet) return;
    bool fromEdge = false;
    std::vector<tag_t> curves = OffsetCurves::InputCurves(inputs, &fromEdge);
    std::vector<tag_t> imprinted = OffsetCurves::Imprint(sheet, curves);
    tag_t wire = NULL_TAG;
    if (!imprinted.empty()) {
        bool chosen = OffsetCurves::ChooseSide(imprinted, reference, side);
        std::vector<tag_t> offsets = OffsetCurves::Offset(imprinted, chosen, distance * s, ktol);
        // When the chosen side yields nothing, the opposite side is tried, but only for input that
        // came from an edge. If that fails too there is no wire and the list stays empty; the
        // imprinted curves are not used instead.
        if (offsets.empty() && fromEdge) offsets = OffsetCurves::Offset(imprinted, !chosen, distance * s, ktol);
        if (!offsets.empty())
            wire = temporaries.Keep(SHIPZR_make_wire_from_edges(static_cast<int>(offsets.size()), offsets.data()));
    }
    if (!K::Alive(wire)) return;

    OffsetCurves::OrientWire(wire);
    // The chain is joined as an open one even if its ends meet, so its start is settled by
    // StartNearest below.
    tag_t joined = temporaries.Keep(OffsetCurves::JoinEdges(K::BodyEdges(wire), false, sheet));
    if (!joined) return;
    double length = 0, referenceKernel[3];
    Units::ToKernel(reference, referenceKernel);
    tag_t curve = temporaries.Keep(OffsetCurves::Approximate(joined, &length));
    curve = OffsetCurves::StartNearest(curve, referenceKernel, &length, temporaries);

    const double tStart = startLimit ? SHIP_UTILS_ask_closest_parameter(startLimit, curve) : 0.0;
    // Measured back from the end of the line: on a length of 100, a limit met at 90 gives 10.
    // Without a limit it is 0 and the line counts to its end.
    const double rEnd = endLimit ? length - SHIP_UTILS_ask_closest_parameter(endLimit, curve) : 0.0;
    int n = requested;
    const double u0 = startDistance * s + tStart;
    double step = 0;
    if (fitted) {
        // Fewer than two points cannot be spread between two ends.
        if (n < 2) return;
        // The points divide what remains between the two ends. With length 100, start and end
        // distances of 5, an end limit leaving 10 and 5 points, the step is (100 - 20) / 4 = 20,
        // giving 5, 25, 45, 65 and 85, the last lying 5 before the limit.
        step = (length - (endDistance * s + rEnd + u0)) / (n - 1);
    } else {
        step = spacing * s;
        // Spacing within tolerance skips the division, and the requested count stands.
        if (std::fabs(spacing) > tol) {
            // Counts the points that fit, the first included: with length 100, a start at 10 and a
            // step of 20, 5.5 is cut to 5, the last point at 90. A request for 3 stays 3, and a
            // start far past the end gives a negative number, which becomes 0.
            double fit = std::trunc((length - u0) / step + 1);
            if (fit < n) n = static_cast<int>(std::max(fit, 0.0));
        }
    }
    ZrCall::Values list(call.Instance());
    for (int j = 0; j < n; ++j) {
        double t = u0 + j * step, p[3], tangent[3], near[3], normal[3] = {0, 0, 0};
        QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
        // The sheet supplies the normal at its position nearest to the point; that nearest
        // position itself is not used.
        SMD_qg_body_find_near_pos(sheet, p, near, normal);
        double point[3];
        Units::ToPart(p, point);
        ZrCall::Values frame(call.Instance());
        frame.Point(point).Vector(tangent).Vector(normal);
        list.List(frame);
    }
    call.Set(list.Make());
}

}  // namespace

// Both are rule-callable, with traps of their own.
[[maybe_unused]] static const bool g_offsetPointsListed =
    ZrCall::ListRuleFunction("SHIPZR_get_offset_extended_curve_points") &&
    ZrCall::ListRuleFunction("SHIPZR_get_points_and_frames");

extern "C" __attribute__((visibility("default"))) void SHIPZR_get_offset_extended_curve_points(
    IM::Instance* instance, void* arguments, ZRK_value_s* result) {
    const ZrCall::Frame call(instance, arguments, result);
    try {
        offsetExtendedCurvePoints(call);
    } catch (Error::Exception& e) {
        // Only a chain that cannot be joined is the rule's to hear of.
        if (e.askCode() == MODL_ERR_COMBINE_OFFSET_CURVES || ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        // A failure swallowed here leaves the empty list set at the start as the result, since the
        // real one is set in the last step.
        e.Acknowledge();
    }
}

extern "C" __attribute__((visibility("default"))) void SHIPZR_get_points_and_frames(IM::Instance* instance,
                                                                                     void* arguments,
                                                                                     ZRK_value_s* result) {
    const ZrCall::Frame call(instance, arguments, result);
    try {
        pointsAndFrames(call);  // its geometry is deleted on the way out
    } catch (Error::Exception& e) {
        // The bare throw below passes on the same exception object, so the location set here
        // travels with it.
        e.SetLocation(kOffsetPointsSource, __LINE__);
        throw;
    } catch (std::exception& caught) {
        // Standard exceptions are turned into the host's own kind, so the engine receives a host
        // error from either branch.
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kOffsetPointsSource, __LINE__);
        throw e;
    }
}
