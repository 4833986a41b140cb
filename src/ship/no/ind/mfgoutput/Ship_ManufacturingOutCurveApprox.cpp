// Contour and marking curves as `Line` and `Arc` elements of the cutting
// output: the approximation by records, arc pieces, the clockwise flag and
// the curve-level attributes of every written segment.
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutCurveApprox.h"

#include <cmath>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutConfig.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutState.h"
#include "vemo/curve_simplify.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace MfgOut {

namespace K = Vemo::Ship::Kernel;

namespace {

// Used to lift the results of atan2, which lie between minus and plus half a turn, to a positive
// angle, so that sweeps and senses can be compared without a sign.
const double kTwoPi = 6.283185307179586;

// Gives the model-space point in part units. The plate transformation is left to approxCoordinate
// and ToPlate, so tolerances, arc tests and edge searches all work on untransformed model points.
void approxEval(tag_t curve, double t, double out[3]) {
    double p[3];
    QG_CURVE_eval(curve, t, 0, p);
    const double s = Units::KernelToPart();
    for (int i = 0; i < 3; ++i) out[i] = p[i] * s;
}

// An interval that is empty, runs backwards or holds a NaN fails the first test and counts as
// length 0. The thresholds compared with the result (minStep, distanceTolerance) are in part
// units, hence the scaling in both branches.
double approxLength(tag_t curve, double t0, double t1) {
    if (!(t1 > t0)) return 0.0;
    double length = 0;
    try {
        QG_CURVE_find_length(curve, QG_INTERVAL_t{{t0, t1}}, &length);
        return length * Units::KernelToPart();
    } catch (Error::Exception& e) {
        // The chord stands in for a length the kernel cannot measure.
        e.Acknowledge();
        Log(FormatReal(t0).insert(0, "Curve length taken as chord at").c_str(), 0);
        double a[3], b[3];
        approxEval(curve, t0, a);
        approxEval(curve, t1, b);
        return K::Distance(a, b);
    }
}

// Looks through one level of trimming, so that a trimmed line or circle is treated as a line or
// circle. Callers go on evaluating the trimmed curve itself, because their interval belongs to it
// and not to the basis.
int approxClass(tag_t curve) {
    int cls = 0;
    QG_ENTITY_ask_class(curve, &cls);
    if (cls == QG_CLASS_trcurve) {
        tag_t basis = 0;
        QG_INTERVAL_t iv;
        QG_TRCURVE_ask(curve, &basis, &iv);
        QG_ENTITY_ask_class(basis, &cls);
    }
    return cls;
}

// Takes a model point and writes plate coordinates. This is the step where segments leave model
// space, so callers must not pass points that ToPlate has already converted.
void approxCoordinate(XML_node_t parent, const char* name, const double model[3]) {
    RunState& s = State();
    double x = 0, y = 0;
    ToPlate(model, &x, &y);
    XML_node_t point = XML_create_element(s.out, name);
    for (const auto& axis : {std::make_pair("X", x), std::make_pair("Y", y)}) {
        XML_node_t c = XML_create_element(s.out, axis.first);
        XML_append_child(c, XML_create_text(s.out, FormatReal(axis.second).c_str()));
        XML_append_child(point, c);
    }
    XML_append_child(parent, point);
}

// The element of a segment with its Property copies, filled at the curve
// level from the marking curve or the solid edge under the segment.
XML_node_t approxSegmentElement(const CurveRef& curve, bool isMarking, bool isArc, const double a[3],
                                const double b[3]) {
    RunState& s = State();
    // A marking curve brings its own object. A contour has none, and the solid's edge is looked up
    // from the middle of the chord between a and b; when no edge lies near enough the object stays
    // 0.
    tag_t object = curve.levelObject;
    if (!object) {
        double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        object = SolidEdgeNear(m);
    }
    const Subtype sub = isMarking ? SubMarkingOnly : SubLoopsOnly;
    // The level has to be filled before the templates are copied, since the copies take over the
    // values as they stand, and reset afterwards so that the next segment does not inherit them.
    // The templates for the kind of segment come first, then those for curves in general.
    FillLevel("curve_level", false, {object});
    XML_node_t e = XML_create_element(s.out, isArc ? "Arc" : "Line");
    CopyProperties(e, isArc ? DestArc : DestLine, sub);
    CopyProperties(e, DestCurve, sub);
    ResetLevel("curve_level");
    return e;
}

void approxWriteLine(XML_node_t element, const CurveRef& curve, bool isMarking, const double a[3], const double b[3]) {
    // Written as a negated comparison so that a NaN distance is refused as well. A refused line
    // adds no element to the output and leaves only the log entry with the curve's tag.
    if (!(K::Distance(a, b) > State().lengthTolerance)) {
        Log("Line has zero length", static_cast<int>(curve.curve));
        return;
    }
    XML_node_t e = approxSegmentElement(curve, isMarking, false, a, b);
    approxCoordinate(e, "StartPoint", a);
    approxCoordinate(e, "EndPoint", b);
    XML_append_child(element, e);
}

// An arc about the centre in the plane of the unit axes x and y, from angle
// e to angle f, written in its pieces.
void approxWriteArc(XML_node_t element, const CurveRef& curve, bool isMarking, const double centre[3],
                    const double x[3], const double y[3], double radius, double e, double f) {
    const RunState& s = State();
    const int tag = static_cast<int>(curve.curve);
    // Both angle checks only log; the arc is still written. The second limit is a full turn plus
    // 1e-10, which lets a complete circle with rounding noise pass without a message.
    if (e > f) Log("Negative arc angle determined for curve", tag);
    if (f - e > 6.283185307279586) Log("Very large arc angle determined for curve", tag);
    const int n = ArcPieces(f - e, s.maxArcAngle);
    auto at = [&](double angle, double out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = centre[k] + radius * (std::cos(angle) * x[k] + std::sin(angle) * y[k]);
    };
    for (int i = 1; i <= n; ++i) {
        // The end of piece i and the start of piece i + 1 come from the same expression, so
        // neighbours share their joint exactly and no error adds up. With e = 0, f = 3 and n = 3
        // the pieces are 0 to 1, 1 to 2 and 2 to 3.
        const double a = (e * (n - i + 1) + f * (i - 1)) / n;
        const double b = (e * (n - i) + f * i) / n;
        double pa[3], pb[3], pm[3];
        at(a, pa);
        at(b, pb);
        at(0.5 * (a + b), pm);
        // The length tested is that of one piece, not of the whole arc: radius 2 and a piece of
        // 0.1 rad give 0.2, which becomes a line when smallArcLength is 0.5. A setting of 1e-10 or
        // less switches this off.
        if (s.smallArcLength > 1e-10 && radius * (b - a) < s.smallArcLength) {
            approxWriteLine(element, curve, isMarking, pa, pb);
            continue;
        }
        XML_node_t arc = approxSegmentElement(curve, isMarking, true, pa, pb);
        approxCoordinate(arc, "StartPoint", pa);
        approxCoordinate(arc, "EndPoint", pb);
        approxCoordinate(arc, "CenterPoint", centre);
        // The sense of rotation is judged after the plate transformation, because that may look at
        // the arc's plane from either side. All four points must therefore be converted before
        // ClockwiseFlag sees them.
        double ps[2], pe[2], pmid[2], pc[2];
        ToPlate(pa, &ps[0], &ps[1]);
        ToPlate(pb, &pe[0], &pe[1]);
        ToPlate(pm, &pmid[0], &pmid[1]);
        ToPlate(centre, &pc[0], &pc[1]);
        XML_node_t cw = XML_create_element(s.out, "Clockwise");
        XML_append_child(cw, XML_create_text(s.out, ClockwiseFlag(ps, pmid, pe, pc)));
        XML_append_child(arc, cw);
        XML_append_child(element, arc);
    }
}

// A line or an arc through three points; three collinear points are a line.
void approxWriteThreePoint(XML_node_t element, const CurveRef& curve, bool isMarking, bool isArc,
                           const double a[3], const double m[3], const double b[3]) {
    double centre[3], normal[3];
    // The middle point matters only for an arc. The centre and normal are filled by CircleThrough
    // during this test, so they may be used only after it has passed.
    if (!isArc || CircleThrough(a, m, b, centre, normal) == kCollinear) {
        approxWriteLine(element, curve, isMarking, a, b);
        return;
    }
    double x[3] = {a[0] - centre[0], a[1] - centre[1], a[2] - centre[2]};
    double v[3] = {b[0] - centre[0], b[1] - centre[1], b[2] - centre[2]};
    // The radius has to be read before x is made a unit vector. With x pointing at the start, the
    // arc begins at angle 0.
    const double radius = K::Length(x);
    K::Unitise(x, 0.0);
    double y[3];
    // The normal of CircleThrough follows the travel from a over m to b, so with this y a growing
    // angle runs in that same direction and the sweep can be kept positive.
    K::Cross(normal, x, y);
    double c[3];
    K::Cross(x, v, c);
    // The length of v is a common factor of both arguments and cancels out. An end a quarter turn
    // behind the start gives -1.5708, which the next step turns into 4.7124, three quarters of a
    // turn forward.
    double sweep = std::atan2(K::Dot(c, normal), K::Dot(x, v));
    if (sweep <= 0) sweep += kTwoPi;
    approxWriteArc(element, curve, isMarking, centre, x, y, radius, 0.0, sweep);
}

// A circle of the kernel over the curve's interval, in its running direction.
void approxWriteHostArc(XML_node_t element, const CurveRef& curve, bool isMarking) {
    const double t0 = curve.interval.value[0], t1 = curve.interval.value[1];
    // A reversed curve starts at the upper end of its interval; the frame below is built at that
    // point so that the arc again begins at angle 0.
    const double ts = curve.reversed ? t1 : t0;
    double p[9];
    QG_CURVE_eval(curve.curve, ts, 2, p);
    const double s = Units::KernelToPart();
    // On a circle parametrised by angle the second derivative points from
    // the position to the centre with the radius as its length.
    double centre[3], x[3], normal[3];
    for (int k = 0; k < 3; ++k) centre[k] = (p[k] + p[6 + k]) * s;
    for (int k = 0; k < 3; ++k) x[k] = -p[6 + k];
    const double radius = K::Length(x) * s;
    K::Unitise(x, 0.0);
    // First derivative cross second derivative is the axis about which the parameter turns
    // counter-clockwise. Negating it for a reversed curve makes the positive sweep run against the
    // parameter.
    K::Cross(p + 3, p + 6, normal);
    K::Unitise(normal, 0.0);
    if (curve.reversed)
        for (double& c : normal) c = -c;
    double y[3];
    K::Cross(normal, x, y);
    // The parameter is the angle, so the interval's width is the sweep in radians for either
    // direction of travel.
    approxWriteArc(element, curve, isMarking, centre, x, y, radius, 0.0, t1 - t0);
}

}  // namespace

// Rounds the quotient to the nearest count, with an exact half going down and at least one piece:
// for a limit of 1, a sweep of 3.6 gives 4, 3.5 gives 3 and 0.2 gives 1. A piece can thus be
// somewhat wider than maxArcAngle. A limit within the length tolerance of zero means no splitting.
int ArcPieces(double sweep, double maxArcAngle) {
    if (!(std::fabs(maxArcAngle) > State().lengthTolerance)) return 1;
    const double q = std::fabs(sweep) / std::fabs(maxArcAngle);
    int n = static_cast<int>(q);
    if (n == 0) n = 1;
    if (q - std::floor(q) > 0.5) ++n;
    return n;
}

int CircleThrough(const double start[3], const double mid[3], const double end[3], double centre[3],
                  double normal[3]) {
    const double a[3] = {mid[0] - start[0], mid[1] - start[1], mid[2] - start[2]};
    const double b[3] = {end[0] - mid[0], end[1] - mid[1], end[2] - mid[2]};
    // The cross product of the two chords vanishes when the points lie on a line or two neighbours
    // coincide, which is what the failing Unitise reports. The centre is left unset in that case.
    K::Cross(a, b, normal);
    if (!K::Unitise(normal, State().lengthTolerance)) return kCollinear;
    // Each bisector: through the chord's middle, perpendicular to the chord
    // in the plane; the centre is where they meet.
    double m1[3], m2[3], d1[3], d2[3];
    for (int k = 0; k < 3; ++k) m1[k] = (start[k] + mid[k]) / 2, m2[k] = (mid[k] + end[k]) / 2;
    K::Cross(normal, a, d1);
    K::Cross(normal, b, d2);
    // m1 + s d1 = m2 + t d2, closest points of the two lines.
    const double w[3] = {m1[0] - m2[0], m1[1] - m2[1], m1[2] - m2[2]};
    // For start (1,0), mid (0,1) and end (-1,0) the directions are d1 = (-1,-1) and d2 = (1,-1),
    // with w = (1,0). That gives den = 4 and sParam = 0.5, and m1 (0.5,0.5) plus half of d1 is the
    // centre (0,0).
    const double aa = K::Dot(d1, d1), bb = K::Dot(d1, d2), cc = K::Dot(d2, d2), dd = K::Dot(d1, w),
                 ee = K::Dot(d2, w);
    const double den = aa * cc - bb * bb;
    if (!(std::fabs(den) > 0)) return kCollinear;
    const double sParam = (bb * ee - cc * dd) / den;
    for (int k = 0; k < 3; ++k) centre[k] = m1[k] + sParam * d1[k];
    return 0;
}

const char* ClockwiseFlag(const double start[2], const double mid[2], const double end[2], const double centre[2]) {
    const double tol = State().distanceTolerance;
    const double dx = start[0] - end[0], dy = start[1] - end[1];
    // Start and end at one place give no direction to read, so the answer is "0" without looking
    // at the middle.
    if (dx * dx + dy * dy <= tol * tol) return "0";
    double u[2] = {start[0] - centre[0], start[1] - centre[1]};
    double v[2] = {end[0] - centre[0], end[1] - centre[1]};
    const double lu = std::hypot(u[0], u[1]), lv = std::hypot(v[0], v[1]);
    if (lu > 0) u[0] /= lu, u[1] /= lu;
    if (lv > 0) v[0] /= lv, v[1] /= lv;
    double cross = u[0] * v[1] - u[1] * v[0];
    double angle = std::atan2(cross, u[0] * v[0] + u[1] * v[1]);
    if (angle < 0) angle += kTwoPi;
    // A negative cross product fits both a short clockwise arc and a counter-clockwise one of more
    // than half a turn. From (1,0) to (0,-1) about the origin, a middle at (0.7,-0.7) gives a
    // negative cross and "1", one at (-0.7,0.7) a positive cross and "0". Only the sign is used,
    // so the new v needs no unit length.
    if (std::fabs(cross) <= 1e-10 || angle > 3.141592653589793) {
        // The end alone cannot tell the sense: the middle can.
        v[0] = mid[0] - centre[0];
        v[1] = mid[1] - centre[1];
        cross = u[0] * v[1] - u[1] * v[0];
    }
    return cross < 0 ? "1" : "0";
}

std::vector<Segment> Approximate(const CurveRef& ref) {
    const RunState& s = State();
    std::vector<Segment> out;
    const tag_t curve = ref.curve;
    const double t0 = ref.interval.value[0], t1 = ref.interval.value[1];
    const int cls = approxClass(curve);
    auto record = [&](double a, double b, bool arc) {
        Segment seg;
        seg.isArc = arc ? 1 : 0;
        approxEval(curve, a, seg.start);
        approxEval(curve, b, seg.end);
        approxEval(curve, 0.5 * (a + b), seg.mid);
        return seg;
    };
    if (cls == QG_CLASS_line) {
        out.push_back(record(t0, t1, false));
        return out;
    }
    if (cls == QG_CLASS_circle) {
        double p[6];
        QG_CURVE_eval(curve, t0, 1, p);
        // On a circle parametrised by angle the first derivative is as long as the radius. Circles
        // above largeRadius drop through to the polyline below.
        const double radius = K::Length(p + 3) * Units::KernelToPart();
        if (radius <= s.largeRadius) {
            Segment whole = record(t0, t1, true);
            const double lt = s.lengthTolerance;
            double d[3] = {whole.start[0] - whole.end[0], whole.start[1] - whole.end[1], whole.start[2] - whole.end[2]};
            // A closed circle has no three distinct points in one record, so CircleThrough could
            // not recover it. Two halves, each with its own middle, can be rebuilt.
            if (K::Dot(d, d) < lt * lt) {
                const double tm = 0.5 * (t0 + t1);
                Segment first = record(t0, tm, true), second = record(tm, t1, true);
                approxEval(curve, t0 + 0.25 * (t1 - t0), first.mid);
                approxEval(curve, t0 + 0.75 * (t1 - t0), second.mid);
                out.push_back(first);
                out.push_back(second);
            } else {
                out.push_back(whole);
            }
            return out;
        }
    }
    // Any other curve, and arcs of a large radius: records over the kernel's
    // polyline, each at least minstep long.
    const double length = approxLength(curve, t0, t1);
    std::vector<double> ts;
    // A curve no longer than minStep becomes one record, and one within the distance tolerance
    // none at all. The empty result makes WriteCurve return false.
    if (length <= s.minStep) {
        if (length > s.distanceTolerance) ts = {t0, t1};
    } else {
        const double p2k = Units::PartToKernel();
        // The two lengths are handed over in kernel units, while atol goes in unscaled.
        QG_CURVE_output_vectors_o_t options{1, s.tolerance * p2k, s.atol, s.maxStep * p2k};
        int n = 0;
        double* vectors = nullptr;
        double* params = nullptr;
        QG_CURVE_output_vectors(curve, ref.interval, &options, &n, &vectors, &params);
        std::vector<double> vs(params, params + n);
        SM_free(vectors);
        SM_free(params);
        if (vs.size() > 2) {
            // A short last span moves the vertex before it half-way back.
            const std::size_t m = vs.size();
            const double last = approxLength(curve, vs[m - 2], vs[m - 1]);
            const double before = approxLength(curve, vs[m - 3], vs[m - 2]);
            // With vertices at 0, 0.6, 0.95 and 1 on a curve measured by its parameter, the last
            // span of 0.05 is under a quarter of 0.35, so 0.95 moves to 0.8 and the last two spans
            // become equal.
            if (last < 2 * s.minStep || last < 0.25 * before) vs[m - 2] = 0.5 * (vs[m - 3] + vs[m - 1]);
        }
        ts.push_back(vs.front());
        std::size_t k = 0;
        // Joins short spans until a record reaches minStep. With minStep 1 and vertices at lengths
        // 0, 0.4, 0.8, 1.3, 5 and 9, the first record runs from 0 to 1.3, followed by 1.3 to 5 and
        // 5 to 9. Each round moves k forward, so the loop ends.
        while (k + 1 < vs.size()) {
            const double rest = approxLength(curve, vs[k], vs.back());
            std::size_t reach = k + 1;
            if (rest > s.minStep) {
                double span = approxLength(curve, vs[k], vs[reach]);
                while (span < s.minStep && span > s.distanceTolerance && reach + 1 < vs.size() - 1) {
                    ++reach;
                    span = approxLength(curve, vs[k], vs[reach]);
                }
                // A remainder too short for a record of its own joins this one.
                if (reach + 1 < vs.size() && approxLength(curve, vs[reach], vs.back()) < s.minStep) reach = vs.size() - 1;
            }
            ts.push_back(vs[reach]);
            k = reach;
        }
        // Pins the last record to the exact end of the interval, whatever parameter the kernel's
        // polyline finished with.
        ts.back() = t1;
    }
    // Records over [start, end], each after the first joined to the end of
    // the one before. On a closed curve a record after the first that starts
    // exactly at 1.0 has come round and would start at 0: that start is a
    // discrepancy of the approximation. Only such a start can differ from
    // the end before it, so no point is evaluated for the check; the first
    // record starts where the curve does.
    std::vector<std::pair<double, double>> records;
    int closed = -1;  // not yet known
    for (std::size_t i = 0; i + 1 < ts.size(); ++i) {
        if (i > 0 && ts[i] == 1.0) {
            if (closed < 0) {
                double first[3], last[3];
                approxEval(curve, t0, first);
                approxEval(curve, t1, last);
                const double gap[3] = {first[0] - last[0], first[1] - last[1], first[2] - last[2]};
                // The gap is squared, so 1e-8 stands for a distance of 1e-4 in part units.
                closed = K::Dot(gap, gap) <= 1e-8 ? 1 : 0;
            }
            if (closed) LogSystemOnly("Curve approx discrepencey", static_cast<int>(i));
        }
        records.emplace_back(ts[i], ts[i + 1]);
    }
    for (const auto& r : records) {
        Segment seg = record(r.first, r.second, false);
        double d1[3] = {seg.end[0] - seg.start[0], seg.end[1] - seg.start[1], seg.end[2] - seg.start[2]};
        double d2[3] = {seg.mid[0] - seg.start[0], seg.mid[1] - seg.start[1], seg.mid[2] - seg.start[2]};
        K::Unitise(d1, 0.0);
        K::Unitise(d2, 0.0);
        double c[3];
        K::Cross(d1, d2, c);
        // With both vectors of unit length, the cross product is the sine of the angle between the
        // chord and the line to the middle point. For a quarter circle that angle is 22.5 degrees
        // and the value about 0.38; a straight record gives 0.
        seg.isArc = K::Length(c) > s.ptol ? 1 : 0;
        out.push_back(seg);
    }
    return out;
}

void WriteSegments(XML_node_t element, const CurveRef& curve, bool isMarking, bool forward,
                   const std::vector<Segment>& segments) {
    const std::size_t n = segments.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Running backwards needs both changes: the records in reverse order and each one's ends
        // swapped. The middle point serves either direction.
        const Segment& seg = segments[forward ? i : n - 1 - i];
        const double* a = forward ? seg.start : seg.end;
        const double* b = forward ? seg.end : seg.start;
        approxWriteThreePoint(element, curve, isMarking, seg.isArc != 0, a, seg.mid, b);
    }
}

// Entry point for contours and markings. The simplification algorithm writes lines and circles
// directly from the kernel curve and other curves from simplified pieces; otherwise Approximate
// makes records for WriteSegments. Both routes meet in the line and arc writers above.
bool WriteCurve(XML_node_t element, const CurveRef& curve, bool isMarking) {
    const RunState& s = State();
    if (!curve.curve || !K::IsSubclass(curve.curve, QG_CLASS_curve)) {
        Log("Invalid curve type", static_cast<int>(curve.curve));
        return false;
    }
    const int cls = approxClass(curve.curve);
    if (s.algorithm == QG_SIMPLIFY_ALGORITHM) {
        const double t0 = curve.interval.value[0], t1 = curve.interval.value[1];
        if (cls == QG_CLASS_line) {
            double a[3], b[3];
            approxEval(curve.curve, curve.reversed ? t1 : t0, a);
            approxEval(curve.curve, curve.reversed ? t0 : t1, b);
            approxWriteLine(element, curve, isMarking, a, b);
            return true;
        }
        if (cls == QG_CLASS_circle) {
            approxWriteHostArc(element, curve, isMarking);
            return true;
        }
        std::vector<QG_SIMPLIFY_piece_s> pieces;
        // The tolerance goes in and the pieces come back in kernel units. Each point must be
        // scaled before the writers compare it with part-unit tolerances.
        QG_CURVE_simplify(curve.curve, curve.interval, s.tolerance * Units::PartToKernel(), &pieces);
        if (pieces.empty()) return false;
        const double k2p = Units::KernelToPart();
        const std::size_t n = pieces.size();
        for (std::size_t i = 0; i < n; ++i) {
            const QG_SIMPLIFY_piece_s& p = pieces[curve.reversed ? n - 1 - i : i];
            double a[3], m[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = (curve.reversed ? p.end[k] : p.start[k]) * k2p;
                m[k] = p.mid[k] * k2p;
                b[k] = (curve.reversed ? p.start[k] : p.end[k]) * k2p;
            }
            approxWriteThreePoint(element, curve, isMarking, p.is_arc != 0, a, m, b);
        }
        return true;
    }
    const std::vector<Segment> segments = Approximate(curve);
    if (segments.empty()) return false;
    WriteSegments(element, curve, isMarking, !curve.reversed, segments);
    return true;
}

tag_t SolidEdgeNear(const double position[3]) {
    const RunState& s = State();
    const tag_t body = K::Of(s.solid);
    if (!body) return 0;
    const std::vector<tag_t> edges = K::BodyEdges(body);
    if (edges.empty()) return 0;
    double p[3];
    Units::ToKernel(position, p);
    // The search is bounded at the distance tolerance, so a more distant edge is reported as not
    // found. The returned index refers to the edge list passed in, which must stay unchanged until
    // HostOf is asked.
    QG_TOPOL_range_o_t options{1, QG_range_bound_upper, s.distanceTolerance * Units::PartToKernel(), 0, 0, 0};
    int result = 0;
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(static_cast<int>(edges.size()), edges.data(), p, &options, &result, &range);
    if (result != QG_range_result_found) return 0;
    return K::HostOf(edges[range.index]);
}

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo
