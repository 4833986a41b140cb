// Surface lines on curved faces: marching a direction field over the faces
// (each step put back on the surface), or sectioning them by parallel planes;
// and the Dupin analysis of a face at a point.
#include "vemo/surface_line.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <new>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace ModlCurve {

// Named, not anonymous: the host compiles in unity batches.
namespace SurfaceLineDetail {

// Makes curves on curved faces and measures how a face bends at a point. A factory packs its
// arguments into SurfaceLineInputs and returns an engine; each CreateSurfaceLineCurve call builds
// a fresh Marcher, whose Run checks the inputs, keeps the curved faces, settles step and start
// point, and then either cuts with planes or marches lines and interpolates them. Lengths become
// kernel units on entry, and the depth is turned back on exit. Lines go to the caller, while
// construction curves stay in the engine's list until the next run or its destruction.
// DupinBuilder reuses PrincipalAt for a single point.
const char* const kSource = "host/modeling/surface_line";
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// A march never takes more steps than this; a closed line stops where it
// comes back to its start long before.
constexpr int kMaximumSteps = 20000;

// One face of the engine: its shape, surface and parameter box.
struct LineFace {
    tag_t kernel = NULL_TAG;
    TopoDS_Face face;
    Handle(Geom_Surface) surface;
    // The face may fill only part of this box, so a parameter pair within it still has to pass
    // Marcher::Inside.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    bool reversed = false;
};

// A point of the faces with the face that holds it.
struct SurfacePoint {
    gp_Pnt p;
    // Index into Marcher's m_faces. A point still at -1 must not reach NormalAt or Field, which
    // index with it directly.
    int face = -1;
    double u = 0, v = 0;
};

// Principal curvatures at a point: values by size (kernel units), unit
// directions, the face normal.
struct Principal {
    // While false, both curvatures are zero and their directions null, though the normal may be
    // filled in.
    bool defined = false;
    double kMax = 0, kMin = 0;  // signed, |kMax| >= |kMin|; positive bending towards the normal
    gp_Vec dMax, dMin, normal;
    gp_Vec du;
};

// Gives up in stages: without a normal everything stays zero, and with a normal but no curvature
// only normal and du are set. So `defined` guards the curvatures, and a normal of length zero
// marks a point that has none.
Principal PrincipalAt(const LineFace& f, double u, double v) {
    Principal r;
    GeomLProp_SLProps props(f.surface, u, v, 2, 1e-12);
    if (!props.IsNormalDefined()) return r;
    gp_Vec n(props.Normal());
    if (f.reversed) n.Reverse();
    r.normal = n;
    r.du = props.D1U().Magnitude() > 0 ? gp_Vec(props.D1U()).Normalized() : gp_Vec();
    if (!props.IsCurvatureDefined()) return r;
    double k1 = props.MaxCurvature(), k2 = props.MinCurvature();
    gp_Dir d1, d2;
    if (props.IsUmbilic()) {
        // Every direction is principal: take the parameter directions.
        gp_Vec a = props.D1U(), b = n.Crossed(a);
        // The second direction is the normal crossed with the first instead of D1V, so the pair is
        // square even where the parameter lines are skew. Where D1U vanishes, as at a sphere's
        // pole, no direction can be taken and the point stays undefined.
        if (a.Magnitude() < 1e-300 || b.Magnitude() < 1e-300) return r;
        d1 = gp_Dir(a);
        d2 = gp_Dir(b);
    } else {
        props.CurvatureDirections(d1, d2);
    }
    // The kernel's curvatures are signed against the surface's normal
    // (positive where the surface bends towards it); the face's normal may
    // be the other one.
    if (f.reversed) {
        k1 = -k1;
        k2 = -k2;
    }
    // The order goes by size and not by sign: k1 = 0.1 and k2 = -0.5 give kMax = -0.5 with d2 as
    // its direction. Flat and the asymptote case rely on kMax being the larger in size.
    if (std::fabs(k1) >= std::fabs(k2)) {
        r.kMax = k1, r.kMin = k2, r.dMax = gp_Vec(d1), r.dMin = gp_Vec(d2);
    } else {
        r.kMax = k2, r.kMin = k1, r.dMax = gp_Vec(d2), r.dMin = gp_Vec(d1);
    }
    r.defined = true;
    return r;
}

// Holds the state of one run. Run sets scale, tolerance, faces and step, and the light for
// highlight lines, before any line is made; the const methods only read them and give nothing
// meaningful earlier.
class Marcher {
public:
    Marcher(SurfaceLineKind kind, const SurfaceLineInputs& in) : m_kind(kind), m_in(in) {}

    int Run(std::vector<tag_t>& curves, double& depth, OrvoTagList*& temporary);

private:
    SurfaceLineKind m_kind;
    // A reference, so the inputs must outlive the marcher; CreateSurfaceLineCurve uses a local
    // marcher over the engine's own member.
    const SurfaceLineInputs& m_in;
    // Only faces that fail the Flat test get here, so a march ends at a flat neighbour just as it
    // does at an open edge.
    std::vector<LineFace> m_faces;
    double m_scale = 1e-3;  // kernel per part unit
    double m_tol = 1e-7;    // kernel
    // Geodesics go a quarter of this at a time, and a line within half of it from its start counts
    // as closed from the fourth step on. Four geodesic steps lead about one m_step away, clear of
    // that half.
    double m_step = 0;      // kernel
    gp_Vec m_light;         // highlight lines: the direction the normal keeps its angle to

    // A point on the boundary counts as inside, so a line can end on a face's edge or cross it to
    // the next face.
    bool Inside(const LineFace& f, double u, double v) const {
        BRepClass_FaceClassifier classifier(f.face, gp_Pnt2d(u, v), 1e-12);
        const TopAbs_State s = classifier.State();
        return s == TopAbs_IN || s == TopAbs_ON;
    }
    // The point of the faces nearest to p within the distance tolerance of
    // the surfaces, preferring the face `hint`; false when none holds it.
    bool Project(const gp_Pnt& p, int hint, SurfacePoint& out) const;
    // The direction field at a point (unit, in the tangent plane), turned to
    // run with `previous`; false where the field has no direction.
    bool Field(const SurfacePoint& at, const gp_Vec& previous, gp_Vec& out) const;
    // The length on the faces between two near points: the chord bent by
    // the turn of the normal (exact along a circle).
    double ArcLength(const gp_Pnt& a, const gp_Pnt& b) const {
        SurfacePoint pa, pb;
        const double chord = a.Distance(b);
        if (!Project(a, -1, pa) || !Project(b, pa.face, pb)) return chord;
        const double phi = NormalAt(pa).Angle(NormalAt(pb));
        // On a circle of radius R the chord is 2R sin(phi/2) and the arc R phi. A quarter turn
        // with R = 1 has the chord 1.4142 and gives 1.5708. Equal normals keep the chord, which
        // also avoids dividing by zero.
        return phi > 1e-12 ? chord * (0.5 * phi) / std::sin(0.5 * phi) : chord;
    }
    gp_Vec NormalAt(const SurfacePoint& at) const {
        return PrincipalAt(m_faces[at.face], at.u, at.v).normal;
    }
    // One march from the start along the field, first direction `first`;
    // the points after the start. `field` chooses the direction at each
    // point (the line's own field, or the crossing one).
    // With `transport` the direction is carried along parallel to itself
    // (a geodesic) instead of taken from the field.
    template <class F>
    std::vector<gp_Pnt> March(const SurfacePoint& start, const gp_Vec& first, double maxLength, bool transport,
                              F field) const;
    // The direction turned with the normal from n1 to n2 (parallel
    // transport over a short step), laid into the tangent plane of n2.
    static gp_Vec Transport(const gp_Vec& v, const gp_Vec& n1, const gp_Vec& n2);
    std::vector<gp_Pnt> Line(const SurfacePoint& start, const gp_Vec& along) const;
    bool Flat(const LineFace& f) const;
    tag_t MakeCurve(const std::vector<gp_Pnt>& points, double& depth) const;
    int RunPlanes(const SurfacePoint& start, std::vector<tag_t>& curves, double& depth, OrvoTagList*& temporary);
    // Start points of the family across the start: along the crossing
    // direction, every `offset` (kernel) or every `angle` of normal turn.
    std::vector<SurfacePoint> Starts(const SurfacePoint& start, const gp_Vec& along,
                                     std::vector<gp_Pnt>& crossing) const;
};

// The hinted face is tried alone first and wins if it holds the point, so a march stays on its
// face until it runs off it, even when a neighbour is slightly nearer. Otherwise the nearest of
// the other faces is taken. `out` is written only on success.
bool Marcher::Project(const gp_Pnt& p, int hint, SurfacePoint& out) const {
    // How far a point may lie from a surface and still be put back on it. A tangent step h on
    // radius R leaves the surface by about h * h / (2 * R), for example 0.0005 for h = 0.1 and R =
    // 10; a step that strays beyond the limit fails like one past the edge.
    double best = m_tol * 10 + 1e-9;
    bool found = false;
    auto tryFace = [&](int i) {
        const LineFace& f = m_faces[i];
        GeomAPI_ProjectPointOnSurf projector(p, f.surface);
        if (!projector.IsDone() || projector.NbPoints() == 0) return;
        double u = 0, v = 0;
        projector.LowerDistanceParameters(u, v);
        const double d = projector.LowerDistance();
        if (d > best || !Inside(f, u, v)) return;
        // On the face's edge the classifier allows its tolerance: the point
        // stays within the parameter box.
        u = std::min(std::max(u, f.u0), f.u1);
        v = std::min(std::max(v, f.v0), f.v1);
        best = d;
        // The point is evaluated from the clamped parameters and not copied from p, so each
        // accepted point lies on its surface and the drift of single steps does not add up.
        out.p = f.surface->Value(u, v);
        out.face = i;
        out.u = u;
        out.v = v;
        found = true;
    };
    if (hint >= 0) tryFace(hint);
    if (found) return true;
    for (int i = 0; i < static_cast<int>(m_faces.size()); ++i)
        if (i != hint) tryFace(i);
    return found;
}

// Picks the raw direction by kind, then gives it unit length and the sign that runs with
// `previous`. Principal directions have no sign of their own, so without this a march could turn
// back between two steps. A null `previous` leaves the sign as computed. `out` stays untouched on
// failure, which March relies on.
bool Marcher::Field(const SurfacePoint& at, const gp_Vec& previous, gp_Vec& out) const {
    const Principal pr = PrincipalAt(m_faces[at.face], at.u, at.v);
    // The normal has either unit length or none, so one half tells the two cases apart whatever
    // the rounding.
    if (pr.normal.Magnitude() < 0.5) return false;
    gp_Vec t;
    switch (m_kind) {
    case SURFLINE_GEODESIC: {
        // No turn within the surface: the previous direction laid into the
        // tangent plane (the march carries it along itself).
        t = previous - pr.normal * previous.Dot(pr.normal);
        break;
    }
    case SURFLINE_MIN_CURVATURE:
    case SURFLINE_PRESSURE:
        if (!pr.defined) return false;
        t = pr.dMin;
        break;
    case SURFLINE_MAX_CURVATURE:
        if (!pr.defined) return false;
        t = pr.dMax;
        break;
    case SURFLINE_MARCHING_ANGLE:
    case SURFLINE_MARCHING_CURVATURE: {
        if (!pr.defined) return false;
        const gp_Vec base = m_kind == SURFLINE_MARCHING_ANGLE ? pr.dMin : pr.dMax;
        const double a = m_in.angle * kDegree;
        // Turns the base about the normal within the tangent plane: 0 degrees keeps it, 90 degrees
        // gives the other principal direction up to its sign.
        t = base * std::cos(a) + pr.normal.Crossed(base) * std::sin(a);
        break;
    }
    case SURFLINE_ASYMPTOTE: {
        if (!pr.defined) return false;
        // Normal curvature kMax cos^2 + kMin sin^2 vanishes.
        if (pr.kMax * pr.kMin > 0 && std::fabs(pr.kMin) > 1e-12 * std::fabs(pr.kMax)) return false;
        double theta = kDegree * 90.0;
        // The square of tan(theta) is -kMax / kMin: kMax = 3 and kMin = -1 give 60 degrees, and 3
        // * 0.25 - 1 * 0.75 = 0. With kMin near zero the quotient would blow up, so theta keeps 90
        // degrees and the line follows dMin, the straight direction of a cylinder.
        if (std::fabs(pr.kMin) > 1e-12 * std::max(1.0, std::fabs(pr.kMax)))
            theta = std::atan(std::sqrt(-pr.kMax / pr.kMin));
        if (m_in.family == 1) theta = -theta;
        t = pr.dMax * std::cos(theta) + pr.dMin * std::sin(theta);
        break;
    }
    case SURFLINE_HIGHLIGHT: {
        if (!pr.defined) return false;
        // The angle between normal and light stays: the normal's change along
        // the line is square to the light.
        const double a = pr.kMin * pr.dMin.Dot(m_light), b = -pr.kMax * pr.dMax.Dot(m_light);
        // Along a dMax + b dMin the normal's change, measured against the light, is proportional
        // to a kMax (dMax . light) + b kMin (dMin . light), and the two terms cancel for these
        // factors. When both factors vanish, every direction keeps the angle, so none can be
        // chosen.
        if (std::fabs(a) < 1e-300 && std::fabs(b) < 1e-300) return false;
        t = pr.dMax * a + pr.dMin * b;
        break;
    }
    default:
        return false;
    }
    if (t.Magnitude() < 1e-300) return false;
    t.Normalize();
    if (previous.Magnitude() > 0 && t.Dot(previous) < 0) t.Reverse();
    out = t;
    return true;
}

// Rotates v by the smallest turn that takes n1 to n2, about their common perpendicular. With n1 =
// z, n2 = x and v = x the axis is y, the angle 90 degrees and the result -z, so the direction tips
// over the bend with the surface.
gp_Vec Marcher::Transport(const gp_Vec& v, const gp_Vec& n1, const gp_Vec& n2) {
    gp_Vec axis = n1.Crossed(n2);
    gp_Vec out = v;
    const double sine = axis.Magnitude();
    if (sine > 1e-15) {
        axis /= sine;
        // atan2 stays precise for the tiny turns of a single step, where an arc cosine would lose
        // most of its digits.
        const double angle = std::atan2(sine, n1.Dot(n2));
        // Rodrigues' rotation about the axis.
        out = v * std::cos(angle) + axis.Crossed(v) * std::sin(angle) + axis * (axis.Dot(v) * (1 - std::cos(angle)));
    }
    out -= n2 * out.Dot(n2);
    return out.Magnitude() > 1e-300 ? out.Normalized() : out;
}

template <class F>
std::vector<gp_Pnt> Marcher::March(const SurfacePoint& start, const gp_Vec& first, double maxLength, bool transport,
                                   F field) const {
    // The march ends at the step or length limit, at a point without a direction, at the edge of
    // the faces or back at its start, whichever comes first. The start is not among the points, so
    // callers add it. The result is empty when `first` leads straight off the faces.
    std::vector<gp_Pnt> points;
    SurfacePoint here = start;
    gp_Vec dir = first;
    double length = 0;
    for (int step = 0; step < kMaximumSteps && length < maxLength; ++step) {
        // Carrying a direction along itself drifts with the square of the
        // step: a quarter of it keeps geodesics straight within a millionth.
        const double h = std::min(transport ? 0.25 * m_step : m_step, maxLength - length);
        gp_Vec t0;
        const gp_Vec n0 = transport ? NormalAt(here) : gp_Vec();
        if (transport) {
            t0 = dir - n0 * dir.Dot(n0);
            if (t0.Magnitude() < 1e-300) break;
            t0.Normalize();
        } else if (!field(here, dir, t0)) {
            break;
        }
        // Heun's step, each stage put back on the faces.
        SurfacePoint mid;
        // If the trial point leaves the faces or has no direction there, t1 keeps the value of t0
        // and the step becomes a plain straight one.
        gp_Vec t1 = t0;
        if (Project(here.p.Translated(t0 * h), here.face, mid)) {
            if (transport)
                t1 = Transport(t0, n0, NormalAt(mid));
            else
                field(mid, t0, t1);
        }
        gp_Vec t = t0 + t1;
        if (t.Magnitude() < 1e-300) break;
        t.Normalize();
        SurfacePoint next;
        if (!Project(here.p.Translated(t * h), here.face, next)) {
            // Past the faces' edge: the last point on them by bisection.
            double lo = 0, hi = 1;
            // lo is a fraction of the step known to stay on the faces, hi one known to fail, and
            // `edge` the point for lo. Each pass halves the gap: a step of 0.001 needs 34 passes
            // to get below 1e-13.
            SurfacePoint edge = here;
            for (int i = 0; i < 64 && (hi - lo) * h > 1e-13; ++i) {
                const double s = 0.5 * (lo + hi);
                SurfacePoint trial;
                if (Project(here.p.Translated(t * (s * h)), here.face, trial)) {
                    lo = s;
                    edge = trial;
                } else {
                    hi = s;
                }
            }
            if (edge.p.Distance(here.p) > m_tol) points.push_back(edge.p);
            break;
        }
        length += next.p.Distance(here.p);
        points.push_back(next.p);
        // A geodesic goes on with t0 turned along with the normal; a field line needs t only as
        // the reference for the sign of its next direction.
        dir = transport ? Transport(t0, n0, NormalAt(next)) : t;
        here = next;
        // A closed line ends where it comes back to its start.
        if (step > 2 && here.p.Distance(start.p) < 0.5 * m_step) break;
    }
    return points;
}

std::vector<gp_Pnt> Marcher::Line(const SurfacePoint& start, const gp_Vec& along) const {
    auto field = [this](const SurfacePoint& at, const gp_Vec& previous, gp_Vec& out) {
        return Field(at, previous, out);
    };
    const double far = 1e300;
    const bool transport = m_kind == SURFLINE_GEODESIC;
    std::vector<gp_Pnt> ahead = March(start, along, far, transport, field);
    std::vector<gp_Pnt> back = March(start, -along, far, transport, field);
    // The march back runs away from the start, so it is reversed. The start then goes in once and
    // the march ahead follows, which makes the points run in the sense of `along` throughout.
    std::vector<gp_Pnt> line(back.rbegin(), back.rend());
    line.push_back(start.p);
    line.insert(line.end(), ahead.begin(), ahead.end());
    return line;
}

// Samples a 5 by 5 grid over the parameter box and calls the face curved as soon as one radius is
// below the limit. With a limit of 1000, a radius of 500 gives 2 and is curved, while 2000 gives
// 0.5 and is not. Points without a defined curvature are passed over.
bool Marcher::Flat(const LineFace& f) const {
    const double limit = m_in.planarRadiusLimit * m_scale;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double u = f.u0 + (f.u1 - f.u0) * i / 4.0, v = f.v0 + (f.v1 - f.v0) * j / 4.0;
            const Principal pr = PrincipalAt(f, u, v);
            if (pr.defined && std::fabs(pr.kMax) * limit > 1.0) return false;
        }
    return true;
}

// Largest distance of the curve from the straight line through its ends, in the curve's own units:
// a half circle of radius 1 has chord 2 and depth 1. When the ends coincide there is no such line,
// and the distance from the start point is measured instead.
double ChordDepthOf(const Handle(Geom_Curve)& c, double t0, double t1) {
    const gp_Pnt a = c->Value(t0), b = c->Value(t1);
    gp_Vec chord(a, b);
    const double length = chord.Magnitude();
    auto distance = [&](double t) {
        const gp_Vec ap(a, c->Value(t));
        return length > 0 ? ap.Crossed(chord).Magnitude() / length : ap.Magnitude();
    };
    const int samples = 512;
    const double step = (t1 - t0) / samples;
    double depth = 0;
    int best = 0;
    // The samples pick the right hump first, because a golden-section search over the whole of a
    // wavy curve could settle on a lesser one.
    for (int i = 0; i <= samples; ++i) {
        const double d = distance(t0 + step * i);
        if (d > depth) depth = d, best = i;
    }
    // The largest distance lies within a sample of the best one: a
    // golden-section search finds it there.
    double lo = t0 + step * std::max(best - 1, 0), hi = t0 + step * std::min(best + 1, samples);
    const double g = 0.5 * (std::sqrt(5.0) - 1);
    for (int i = 0; i < 80 && hi - lo > 1e-15 * std::max(1.0, std::fabs(hi)); ++i) {
        const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        if (distance(x1) < distance(x2))
            lo = x1;
        else
            hi = x2;
    }
    // The refined value counts only when it beats the best sample, so the search cannot lower the
    // result.
    return std::max(depth, distance(0.5 * (lo + hi)));
}

// Returns NULL_TAG when fewer than two distinct points remain or the interpolation fails, and
// leaves `depth` alone then; Run treats this as no line. Otherwise `depth` is set in kernel units.
tag_t Marcher::MakeCurve(const std::vector<gp_Pnt>& raw, double& depth) const {
    std::vector<gp_Pnt> points;
    // The interpolation needs neighbours that differ, so a point within the tolerance of the last
    // one kept is dropped.
    for (const gp_Pnt& p : raw)
        if (points.empty() || p.Distance(points.back()) > m_tol) points.push_back(p);
    if (points.size() < 2) return NULL_TAG;
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) length += points[i].Distance(points[i - 1]);
    if (length <= m_tol) return NULL_TAG;
    Handle(Geom_Curve) curve;
    if (points.size() == 2) {
        curve = GC_MakeSegment(points[0], points[1]).Value();
    } else {
        Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) array->SetValue(static_cast<int>(i) + 1, points[i]);
        GeomAPI_Interpolate interpolate(array, false, 1e-3 * m_tol);
        interpolate.Perform();
        if (!interpolate.IsDone()) return NULL_TAG;
        curve = interpolate.Curve();
    }
    const double t0 = curve->FirstParameter(), t1 = curve->LastParameter();
    depth = ChordDepthOf(curve, t0, t1);
    const tag_t kernel = Kernel::CreateCurve(curve);
    const double interval[2] = {t0, t1};
    return CURVE_create_from_kernel(kernel, interval);
}

// Walks a geodesic to either side of the start and sets a new start at each multiple of the offset
// or, for pressure lines, of the normal's turn. The given start stays first in the result.
// `crossing` receives the whole walk.
std::vector<SurfacePoint> Marcher::Starts(const SurfacePoint& start, const gp_Vec& along,
                                          std::vector<gp_Pnt>& crossing) const {
    std::vector<SurfacePoint> starts{start};
    // The crossing runs square to the lines, as a geodesic of the faces.
    const gp_Vec across = NormalAt(start).Crossed(along).Normalized();
    // Not called, as March leaves the field alone while it transports a direction; it only fills
    // the template's parameter.
    auto geodesic = [](const SurfacePoint&, const gp_Vec&, gp_Vec&) { return false; };
    const gp_Vec n0 = NormalAt(start);
    crossing.assign(1, start.p);
    for (int side : {1, -1}) {
        std::vector<gp_Pnt> run = March(start, across * side, 1e300, true, geodesic);
        // The second side goes in reversed before the start, so the points run without a jump from
        // the far end of side -1 through the start to the far end of side 1.
        if (side == -1)
            crossing.insert(crossing.begin(), run.rbegin(), run.rend());
        else
            crossing.insert(crossing.end(), run.begin(), run.end());
        double walked = 0;
        gp_Pnt previous = start.p;
        // Number of the next multiple to place, counted afresh on each side; it begins at 1
        // because the start itself stands for 0.
        int next = 1;
        for (const gp_Pnt& p : run) {
            const double before = walked;
            walked += ArcLength(previous, p);
            SurfacePoint sp;
            if (m_kind == SURFLINE_PRESSURE) {
                if (!Project(p, -1, sp)) break;
                const double turn = std::acos(std::max(-1.0, std::min(1.0, NormalAt(sp).Dot(n0))));
                // One segment may hold several multiples. With an angle of 10 degrees and a turn
                // growing from 8 to 22, s is (10 - 8) / 14 = 0.14 and then (20 - 8) / 14 = 0.86.
                // As `next` only grows, a turn that falls back and rises again adds no second
                // start for the same multiple.
                while (turn + 1e-12 >= next * m_in.angle * kDegree) {
                    // Between two points of the crossing: the normal's turn is
                    // near linear, so the place is interpolated and projected.
                    SurfacePoint a;
                    Project(previous, -1, a);
                    const double ta = std::acos(std::max(-1.0, std::min(1.0, NormalAt(a).Dot(n0))));
                    const double s = turn > ta ? (next * m_in.angle * kDegree - ta) / (turn - ta) : 1.0;
                    SurfacePoint at;
                    if (Project(previous.Translated(gp_Vec(previous, p) * s), -1, at)) starts.push_back(at);
                    ++next;
                }
            } else {
                const double spacing = m_in.offset * m_scale;
                // With a spacing of 2 and a segment from 3 to 7 along the walk, the multiples 4
                // and 6 fall at s = 0.25 and 0.75. `next` advances even when the projection fails,
                // or the loop would not end.
                while (walked + 1e-12 >= next * spacing) {
                    const double s = (next * spacing - before) / std::max(walked - before, 1e-300);
                    SurfacePoint at;
                    if (Project(previous.Translated(gp_Vec(previous, p) * s), -1, at)) starts.push_back(at);
                    ++next;
                }
            }
            previous = p;
        }
    }
    return starts;
}

// Cuts the kept faces with a stack of parallel planes, the one for k = 0 through the start. Each
// plane holds the flow direction and the start's normal, so the planes' own normal is the cross
// product of the two. Cuts that give nothing are not reported here; Run notices when no curve was
// made.
int Marcher::RunPlanes(const SurfacePoint& start, std::vector<tag_t>& curves, double& depth,
                       OrvoTagList*& temporary) {
    const gp_Vec n0 = NormalAt(start);
    gp_Vec flow(m_in.direction[0], m_in.direction[1], m_in.direction[2]);
    if (flow.Magnitude() < 1e-300) {
        const Principal pr = PrincipalAt(m_faces[start.face], start.u, start.v);
        flow = pr.defined ? pr.dMin : pr.du;
    }
    gp_Vec m = flow.Crossed(n0);
    if (m.Magnitude() < 1e-12) Modeling::Raise(MODL_ERR_BAD_INPUT, "The flow direction runs along the face normal.");
    m.Normalize();
    // How far the faces reach either way along the planes' normal.
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    // Both begin at the start's own place, so lo <= 0 <= hi holds and neither plane count below
    // can become negative.
    double lo = 0, hi = 0;
    for (const LineFace& f : m_faces) {
        builder.Add(all, f.face);
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j) {
                const gp_Pnt p = f.surface->Value(f.u0 + (f.u1 - f.u0) * i / 16.0, f.v0 + (f.v1 - f.v0) * j / 16.0);
                const double s = gp_Vec(start.p, p).Dot(m);
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            }
    }
    const double spacing = m_in.offset * m_scale;
    // The extra plane on each side leaves room for extremes between the samples. lo = -3, hi = 5
    // and a spacing of 2 give below = 2 and above = 3, so the planes stand at -4, -2, 0, 2, 4 and
    // 6.
    const int below = static_cast<int>(std::floor(-lo / spacing)) + 1, above = static_cast<int>(std::floor(hi / spacing)) + 1;
    for (int k = -below; k <= above; ++k) {
        const gp_Pnt origin = start.p.Translated(m * (k * spacing));
        // The last argument holds the computation back, so that the option below is set before
        // Build does the work.
        BRepAlgoAPI_Section section(all, gp_Pln(origin, gp_Dir(m)), false);
        section.Approximation(false);
        section.Build();
        if (!section.IsDone()) continue;
        for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
            double t0 = 0, t1 = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e.Current()), t0, t1);
            if (c.IsNull() || c->Value(t0).Distance(c->Value(t1)) <= m_tol) continue;
            Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(c->Copy());
            TopLoc_Location location;
            BRep_Tool::Curve(TopoDS::Edge(e.Current()), location, t0, t1);
            if (!location.IsIdentity()) copy->Transform(location.Transformation());
            depth = std::max(depth, ChordDepthOf(copy, t0, t1));
            const double interval[2] = {t0, t1};
            curves.push_back(CURVE_create_from_kernel(Kernel::CreateCurve(copy), interval));
        }
    }
    // The construction: the planes' common normal through the start, over
    // the stack of planes.
    const gp_Pnt a = start.p.Translated(m * (-below * spacing)), b = start.p.Translated(m * (above * spacing));
    Handle(Geom_TrimmedCurve) axis = GC_MakeSegment(a, b).Value();
    const double interval[2] = {axis->FirstParameter(), axis->LastParameter()};
    const tag_t construction = CURVE_create_from_kernel(Kernel::CreateCurve(axis), interval);
    if (m_in.hideConstruction) DISP_blank(construction);
    // The axis goes to the engine's list and not to `curves`, so it counts neither as a line nor
    // towards the depth.
    temporary->tags.push_back(construction);
    return 0;
}

// The order is fixed: units and checks, faces, step, start point, then lines. All steps up to the
// start point return or raise before a curve exists, so only the last one has to clean up. The
// caller's `curves` grows only on success.
int Marcher::Run(std::vector<tag_t>& curves, double& depth, OrvoTagList*& temporary) {
    m_scale = Modeling::WorkKernelScale();
    // For a tolerance of zero, this floor is what tells distinct points apart and keeps the step
    // above zero.
    m_tol = std::max(m_in.distanceTolerance * m_scale, 1e-9);
    if (m_in.distanceTolerance < -1e-10) Modeling::Raise(MODL_ERR_DISTANCE_TOLERANCE, "The distance tolerance is below zero.");
    if (m_in.angleTolerance < -1e-10) Modeling::Raise(MODL_ERR_ANGLE_TOLERANCE, "The angle tolerance is below zero.");
    if (m_in.planarRadiusLimit < m_in.distanceTolerance + 1e-10)
        Modeling::Raise(SURFLINE_ERR_BAD_RADIUS, "The planar radius limit %g is not above the distance tolerance.",
                        m_in.planarRadiusLimit);
    // These kinds are laid out by distance and need offset and divisions; pressure lines go by
    // angle and have a check of their own below.
    const bool family = m_kind == SURFLINE_MARCHING_ANGLE || m_kind == SURFLINE_MARCHING_CURVATURE ||
                        m_kind == SURFLINE_PARALLEL_PLANE;
    if (family && m_in.offset < m_in.distanceTolerance + 1e-10)
        Modeling::Raise(SURFLINE_ERR_BAD_OFFSET, "The distance between lines %g is not above the distance tolerance.",
                        m_in.offset);
    if (family && m_in.angleDivisions < 0.9999999999)
        Modeling::Raise(SURFLINE_ERR_BAD_DIVISIONS, "The number of angle divisions %g is below one.",
                        m_in.angleDivisions);
    if (m_kind == SURFLINE_PRESSURE && m_in.angle < m_in.angleTolerance + 1e-10)
        Modeling::Raise(FEATURE_ERR_NEGATIVE_ANGLE_TOLERANCE, "The pressure lines' angle %g is not above the angle tolerance.",
                        m_in.angle);

    for (tag_t kernel : m_in.faces) {
        // Tags that are no kernel faces are passed over without an error; if no face remains, the
        // result is SURFLINE_ERR_NO_LINES.
        if (Modeling::KernelClassOf(kernel) != QG_CLASS_face) continue;
        ModlCurve::SurfaceLineDetail::LineFace f;
        f.kernel = kernel;
        f.face = TopoDS::Face(Kernel::ShapeOf(kSource, kernel));
        f.surface = BRep_Tool::Surface(f.face);
        if (f.surface.IsNull()) continue;
        f.reversed = f.face.Orientation() == TopAbs_REVERSED;
        BRepTools::UVBounds(f.face, f.u0, f.u1, f.v0, f.v1);
        // Faces flatter than the planar radius limit carry no line.
        if (Flat(f)) continue;
        m_faces.push_back(f);
    }
    if (m_faces.empty()) return SURFLINE_ERR_NO_LINES;

    // The step: the normal turns by at most the angle tolerance (or half a
    // degree) over it, and a marching family takes at most offset /
    // divisions.
    double kMax = 0, size = 0;
    for (const LineFace& f : m_faces) {
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                const Principal pr = PrincipalAt(f, f.u0 + (f.u1 - f.u0) * i / 4.0, f.v0 + (f.v1 - f.v0) * j / 4.0);
                if (pr.defined) kMax = std::max(kMax, std::fabs(pr.kMax));
            }
        size = std::max(size, f.surface->Value(f.u0, f.v0).Distance(f.surface->Value(f.u1, f.v1)));
        size = std::max(size, f.surface->Value(f.u0, f.v1).Distance(f.surface->Value(f.u1, f.v0)));
    }
    const double turn = (m_in.angleTolerance > 1e-10 ? m_in.angleTolerance : 0.5) * kDegree;
    m_step = std::max(size, m_tol) / 64.0;
    // An arc of length h on radius R turns the normal by h / R. Half a degree is 0.0087, so a
    // radius of 10, with kMax = 0.1, allows a step of at most 0.087.
    if (kMax > 0) m_step = std::min(m_step, turn / kMax);
    if (family && m_kind != SURFLINE_PARALLEL_PLANE)
        m_step = std::min(m_step, m_in.offset * m_scale / m_in.angleDivisions);
    // Comes last so that it wins over the limits above. A geodesic step, a quarter of this, is
    // then still one tolerance long; much shorter steps would give points that MakeCurve drops as
    // duplicates.
    m_step = std::max(m_step, 4 * m_tol);

    SurfacePoint start;
    if (m_in.hasStartPoint) {
        const gp_Pnt p(m_in.startPoint[0] * m_scale, m_in.startPoint[1] * m_scale, m_in.startPoint[2] * m_scale);
        // There is no limit on the distance: the given point may lie well off the faces. The
        // nearest face that holds its projection wins, the earlier one on a tie.
        double best = 1e300;
        for (int i = 0; i < static_cast<int>(m_faces.size()); ++i) {
            const LineFace& f = m_faces[i];
            GeomAPI_ProjectPointOnSurf projector(p, f.surface);
            if (!projector.IsDone() || projector.NbPoints() == 0) continue;
            double u = 0, v = 0;
            projector.LowerDistanceParameters(u, v);
            u = std::min(std::max(u, f.u0), f.u1);
            v = std::min(std::max(v, f.v0), f.v1);
            const gp_Pnt q = f.surface->Value(u, v);
            if (q.Distance(p) < best && Inside(f, u, v)) {
                best = q.Distance(p);
                start = SurfacePoint{q, i, u, v};
            }
        }
        if (start.face < 0) return SURFLINE_ERR_NO_LINES;
    } else {
        const LineFace& f = m_faces.front();
        const double u = 0.5 * (f.u0 + f.u1), v = 0.5 * (f.v0 + f.v1);
        start = SurfacePoint{f.surface->Value(u, v), 0, u, v};
    }

    // `temporary` refers to the engine's own pointer, so the engine frees the list even after an
    // early return or an exception.
    temporary = new OrvoTagList;
    depth = 0;
    std::vector<tag_t> made;
    try {
        if (m_kind == SURFLINE_PARALLEL_PLANE) {
            RunPlanes(start, made, depth, temporary);
        } else {
            const Principal pr = PrincipalAt(m_faces[start.face], start.u, start.v);
            gp_Vec flow(m_in.direction[0], m_in.direction[1], m_in.direction[2]);
            // Only the part of the flow within the tangent plane can steer a line on the face.
            if (flow.Magnitude() > 1e-300) flow = flow - pr.normal * flow.Dot(pr.normal);
            if (m_kind == SURFLINE_HIGHLIGHT) {
                // Here the direction is the light and not a heading. Emptying flow afterwards
                // keeps it from deciding which way the first line runs.
                m_light = flow.Magnitude() > 1e-300 ? flow.Normalized() : pr.du;
                flow = gp_Vec();
            }
            gp_Vec first;
            const gp_Vec seed = flow.Magnitude() > 1e-300 ? flow.Normalized() : (pr.defined ? pr.dMin : pr.du);
            if (m_kind == SURFLINE_GEODESIC) {
                first = seed;
            } else if (!Field(start, flow.Magnitude() > 1e-300 ? flow : gp_Vec(), first)) {
                return SURFLINE_ERR_NO_LINES;
            }
            std::vector<SurfacePoint> starts{start};
            if (m_kind == SURFLINE_PRESSURE || m_kind == SURFLINE_MARCHING_ANGLE ||
                m_kind == SURFLINE_MARCHING_CURVATURE) {
                std::vector<gp_Pnt> crossing;
                starts = Starts(start, first, crossing);
                double ignored = 0;
                // The given start keeps the first place and its line is tried first. The others
                // are ordered by their place along the crossing direction, from the negative side
                // to the positive.
                std::sort(starts.begin() + 1, starts.end(), [&](const SurfacePoint& a, const SurfacePoint& b) {
                    return gp_Vec(start.p, a.p).Dot(NormalAt(start).Crossed(first)) <
                           gp_Vec(start.p, b.p).Dot(NormalAt(start).Crossed(first));
                });
                if (const tag_t construction = MakeCurve(crossing, ignored)) {
                    if (m_in.hideConstruction) DISP_blank(construction);
                    temporary->tags.push_back(construction);
                }
            }
            for (const SurfacePoint& s : starts) {
                gp_Vec along = first;
                // Each start has a direction of its own, and passing `first` makes the lines run
                // the same way. A start without a direction loses its line but does not stop the
                // others.
                if (m_kind != SURFLINE_GEODESIC && !Field(s, first, along)) continue;
                double d = 0;
                if (const tag_t curve = MakeCurve(Line(s, along), d)) {
                    made.push_back(curve);
                    depth = std::max(depth, d);
                }
            }
        }
    } catch (...) {
        // These curves have not reached the caller's list yet, so nobody else could delete them.
        // Construction curves need nothing here, as the engine's list holds them.
        for (tag_t c : made)
            if (OM::Object* o = OM::TAG_ask_pointer_of_tag(c)) OM::OM_delete_object(o);
        throw;
    }
    if (made.empty()) {
        depth = 0;
        return SURFLINE_ERR_NO_LINES;
    }
    depth /= m_scale;
    curves.insert(curves.end(), made.begin(), made.end());
    return 0;
}

// The faces are copied, so the caller's array need not outlive the call. A null direction or start
// point leaves the fields' defaults in place. A count of zero is accepted here and ends in Run as
// SURFLINE_ERR_NO_LINES.
SurfaceLineInputs Inputs(double distanceTolerance, double angleTolerance, int faceCount, const tag_t* faces,
                         const double direction[3], const double* startPoint, int method) {
    if (faceCount < 0 || (faceCount > 0 && !faces))
        Modeling::Raise(MODL_ERR_BAD_INPUT, "The surface line has %d faces and no list of them.", faceCount);
    SurfaceLineInputs in;
    in.distanceTolerance = distanceTolerance;
    in.angleTolerance = angleTolerance;
    in.faces.assign(faces, faces + faceCount);
    if (direction)
        for (int i = 0; i < 3; ++i) in.direction[i] = direction[i];
    if (startPoint) {
        in.hasStartPoint = true;
        for (int i = 0; i < 3; ++i) in.startPoint[i] = startPoint[i];
    }
    in.method = method;
    return in;
}

SurfaceLineEngine* Marching(SurfaceLineKind kind, SurfaceLineInputs in, double offset, double angle,
                            double divisions, bool hide, double planarRadiusLimit) {
    in.offset = offset;
    in.angle = angle;
    in.angleDivisions = divisions;
    in.hideConstruction = hide;
    in.planarRadiusLimit = planarRadiusLimit;
    return new SurfaceLineEngine(kind, in);
}

// For the kinds that give one line through the start: they read neither spacing nor divisions, so
// only the radius limit is added.
SurfaceLineEngine* Single(SurfaceLineKind kind, SurfaceLineInputs in, double planarRadiusLimit) {
    in.planarRadiusLimit = planarRadiusLimit;
    return new SurfaceLineEngine(kind, in);
}

}  // namespace SurfaceLineDetail

using namespace SurfaceLineDetail;

SurfaceLineEngine::SurfaceLineEngine(SurfaceLineKind kind, const SurfaceLineInputs& inputs)
    : m_kind(kind), m_inputs(inputs) {}

// The construction curves are deleted along with their list; the lines from CreateSurfaceLineCurve
// are left to whoever received them.
SurfaceLineEngine::~SurfaceLineEngine() { SurfaceLineUtils::DeleteOrvoTagList(m_temporary); }

// May be called again on the same engine. Faces that give no line are reported by the return code,
// while rejected inputs and kernel failures are raised as errors.
int SurfaceLineEngine::CreateSurfaceLineCurve(std::vector<tag_t>& curves) {
    m_maximumChordDepth = 0;
    // A new run's construction replaces the last one's.
    SurfaceLineUtils::DeleteOrvoTagList(m_temporary);
    try {
        Marcher marcher(m_kind, m_inputs);
        return marcher.Run(curves, m_maximumChordDepth, m_temporary);
    } catch (Standard_Failure& failure) {
        // Other exceptions pass through unchanged. Curves made before the failure have already
        // been deleted by Run.
        Modeling::Raise(SURFLINE_ERR_NO_LINES, "The surface lines failed: %s", failure.GetMessageString());
    }
}

SurfaceLineEngine* SurfaceLinePressureLinesFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                           int faceCount, const tag_t* faces, const double direction[3],
                                                           const double* startPoint, int method, double angle,
                                                           double planarRadiusLimit) {
    SurfaceLineInputs in = Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method);
    in.angle = angle;
    in.planarRadiusLimit = planarRadiusLimit;
    // Starts spaces these lines by the turn of the normal, so the angle takes the place of an
    // offset.
    return new SurfaceLineEngine(SURFLINE_PRESSURE, in);
}

SurfaceLineEngine* SurfaceLineMarchingGeodesicFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                              int faceCount, const tag_t* faces,
                                                              const double direction[3], const double* startPoint,
                                                              int method, double planarRadiusLimit) {
    return Single(SURFLINE_GEODESIC,
                  Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method),
                  planarRadiusLimit);
}

SurfaceLineEngine* SurfaceLineMarchingAngleFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                           int faceCount, const tag_t* faces, const double direction[3],
                                                           const double* startPoint, int method, double offset,
                                                           double angle, double angleDivisions, bool hideConstruction,
                                                           double planarRadiusLimit) {
    return Marching(SURFLINE_MARCHING_ANGLE,
                    Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method), offset,
                    angle, angleDivisions, hideConstruction, planarRadiusLimit);
}

// Differs from the marching angle factory only in the kind, which makes Field turn from dMax
// instead of dMin.
SurfaceLineEngine* SurfaceLineMarchingAngleCurvatureFactory::Create(
    int, double distanceTolerance, double angleTolerance, int faceCount, const tag_t* faces, const double direction[3],
    const double* startPoint, int method, double offset, double angle, double angleDivisions, bool hideConstruction,
    double planarRadiusLimit) {
    return Marching(SURFLINE_MARCHING_CURVATURE,
                    Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method), offset,
                    angle, angleDivisions, hideConstruction, planarRadiusLimit);
}

// The angle has no effect on the planes, but Run still checks the divisions, which must be at
// least one.
SurfaceLineEngine* SurfaceLineMarchingPlanarFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                            int faceCount, const tag_t* faces,
                                                            const double direction[3], const double* startPoint,
                                                            int method, double offset, double angle,
                                                            double angleDivisions, bool hideConstruction,
                                                            double planarRadiusLimit) {
    return Marching(SURFLINE_PARALLEL_PLANE,
                    Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method), offset,
                    angle, angleDivisions, hideConstruction, planarRadiusLimit);
}

SurfaceLineEngine* SurfaceLineMarchingMinCurvatureFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                                  int faceCount, const tag_t* faces,
                                                                  const double direction[3], const double* startPoint,
                                                                  int method, double planarRadiusLimit) {
    return Single(SURFLINE_MIN_CURVATURE,
                  Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method),
                  planarRadiusLimit);
}

SurfaceLineEngine* SurfaceLineMarchingMaxCurvatureFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                                  int faceCount, const tag_t* faces,
                                                                  const double direction[3], const double* startPoint,
                                                                  int method, double planarRadiusLimit) {
    return Single(SURFLINE_MAX_CURVATURE,
                  Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method),
                  planarRadiusLimit);
}

SurfaceLineEngine* SurfaceLineMarchingHighlightFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                               int faceCount, const tag_t* faces,
                                                               const double direction[3], const double* startPoint,
                                                               int method, double planarRadiusLimit) {
    return Single(SURFLINE_HIGHLIGHT,
                  Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method),
                  planarRadiusLimit);
}

SurfaceLineEngine* SurfaceLineMarchingAsymptoteFactory::Create(int, double distanceTolerance, double angleTolerance,
                                                               int faceCount, const tag_t* faces,
                                                               const double direction[3], const double* startPoint,
                                                               int method, double planarRadiusLimit, int family) {
    // Field takes any value other than 1 for the first direction, so a wrong one would go
    // unnoticed without this check.
    if (family != 0 && family != 1)
        Modeling::Raise(MODL_ERR_BAD_INPUT, "Asymptotic lines have the directions 0 and 1, not %d.", family);
    SurfaceLineInputs in = Inputs(distanceTolerance, angleTolerance, faceCount, faces, direction, startPoint, method);
    in.family = family;
    return Single(SURFLINE_ASYMPTOTE, in, planarRadiusLimit);
}

// The same measure as a run's maximum chord depth and, like it, in part units, so the two can be
// compared.
double SurfaceLineChordDepth(tag_t curve) {
    const tag_t kernel = CURVE_ask_kernel_curve(curve);
    if (!kernel) Modeling::Raise(MODL_ERR_NOT_A_CURVE, "SurfaceLineChordDepth: %u is no curve", curve);
    double interval[2];
    CURVE_ask_interval(curve, interval);
    return ChordDepthOf(Kernel::CurveOf(kSource, kernel), interval[0], interval[1]) / Modeling::WorkKernelScale();
}

}  // namespace ModlCurve

namespace SurfaceLineUtils {
// Deletes the objects behind the tags as well as the list. Null tags and tags whose object is gone
// are skipped, and the caller's pointer is cleared, so calling it twice does no harm.
void DeleteOrvoTagList(ModlCurve::OrvoTagList*& list) {
    if (!list) return;
    for (tag_t t : list->tags)
        if (OM::Object* o = t ? OM::TAG_ask_pointer_of_tag(t) : nullptr) OM::OM_delete_object(o);
    delete list;
    list = nullptr;
}
}  // namespace SurfaceLineUtils

namespace ModlAO {

// Constant-initialised, so the zero is in place before the registration below, which is handed
// this address, runs at start-up.
int DupinBuilderClassId = 0;

namespace {
OM::HostClassRegistration g_dupinBuilderClass("Vemo::ModlAO::DupinBuilder", "Vemo::OM::TaggedObject",
                                              &DupinBuilderClassId, 0, nullptr, 0, &DupinBuilder::CreateObject,
                                              [](void*) -> unsigned int { return sizeof(DupinBuilder); });

const ERROR_table_entry_s kSurfaceLineTable[] = {
    {SURFLINE_ERR_NO_LINES, "No surface line could be made on the faces."},
    {SURFLINE_ERR_NOTHING_TO_COLLECT, "The face collector has nothing to collect."},
    {0, nullptr}};
struct SurfaceLineErrorsRegistrar {
    SurfaceLineErrorsRegistrar() {
        for (int code : {SURFLINE_ERR_NO_LINES, SURFLINE_ERR_NOTHING_TO_COLLECT})
            ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kSurfaceLineTable);
    }
} g_surfaceLineErrorsRegistrar;
}  // namespace

// Constructs in memory the caller provides, whose size the registration reports; null memory gives
// a null object.
OM::Object* DupinBuilder::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) DupinBuilder(classId, context) : nullptr;
}

DupinBuilder* DupinBuilder::Create(tag_t part) {
    PART_part* owner = part ? static_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part)) : CONTEXT_ask_work_part();
    if (!owner) Modeling::Raise(PART_ERR_INVALID_PART, "No part for the Dupin analysis.");
    // The scope lasts until the return, so the object is created while the owner's partition is
    // set.
    OM::PartitionScope scope(PART_ask_partition(owner));
    return static_cast<DupinBuilder*>(OM::OM_create_object(DupinBuilderClassId));
}

void DupinBuilder::SetPoint(const double point[3]) {
    for (int i = 0; i < 3; ++i) m_point[i] = point[i];
}
void DupinBuilder::GetPoint(double point[3]) const {
    for (int i = 0; i < 3; ++i) point[i] = m_point[i];
}
void DupinBuilder::GetMaximumDirection(double direction[3]) const {
    for (int i = 0; i < 3; ++i) direction[i] = m_maximumDirection[i];
}
void DupinBuilder::GetMinimumDirection(double direction[3]) const {
    for (int i = 0; i < 3; ++i) direction[i] = m_minimumDirection[i];
}
void DupinBuilder::GetFacePoint(double point[3]) const {
    for (int i = 0; i < 3; ++i) point[i] = m_facePoint[i];
}

// Projects the stored point onto the face's surface and keeps the point, both curvatures and their
// directions there, in part units. A return with an error before that leaves the results of the
// last successful call in place.
int DupinBuilder::Evaluate() {
    tag_t kernel = m_face;
    // The face may be given as a kernel face or as an object that stands for one, which is
    // translated here.
    if (kernel && Modeling::KernelClassOf(kernel) != QG_CLASS_face) kernel = TOPOL_ask_kernel_entity(m_face);
    if (!kernel || Modeling::KernelClassOf(kernel) != QG_CLASS_face) return MODL_ERR_BAD_INPUT;
    const double scale = Modeling::WorkKernelScale();
    try {
        ModlCurve::SurfaceLineDetail::LineFace f;
        f.face = TopoDS::Face(Kernel::ShapeOf("DupinBuilder::Evaluate", kernel));
        f.surface = BRep_Tool::Surface(f.face);
        f.reversed = f.face.Orientation() == TopAbs_REVERSED;
        BRepTools::UVBounds(f.face, f.u0, f.u1, f.v0, f.v1);
        GeomAPI_ProjectPointOnSurf projector(gp_Pnt(m_point[0] * scale, m_point[1] * scale, m_point[2] * scale),
                                             f.surface);
        if (!projector.IsDone() || projector.NbPoints() == 0) return MODL_ERR_BAD_INPUT;
        double u = 0, v = 0;
        projector.LowerDistanceParameters(u, v);
        const ModlCurve::SurfaceLineDetail::Principal pr = ModlCurve::SurfaceLineDetail::PrincipalAt(f, u, v);
        if (!pr.defined) return MODL_ERR_BAD_INPUT;
        const gp_Pnt p = f.surface->Value(u, v);
        m_facePoint[0] = p.X() / scale, m_facePoint[1] = p.Y() / scale, m_facePoint[2] = p.Z() / scale;
        // Curvature is one over a length, so it is multiplied by the scale where lengths are
        // divided. With a scale of 0.001 a radius of 10 is 0.01 in the kernel, its curvature is
        // 100, and the result is 0.1.
        m_maximum = pr.kMax * scale;
        m_minimum = pr.kMin * scale;
        for (int i = 0; i < 3; ++i) {
            m_maximumDirection[i] = pr.dMax.Coord(i + 1);
            m_minimumDirection[i] = pr.dMin.Coord(i + 1);
        }
        // Curvatures within a millionth of a curvature of the part's unit
        // length count as none.
        const double zero = 1e-12;
        // |m_maximum| is at least |m_minimum|, so a flat maximum means a flat minimum too. A
        // cylinder of radius 10 has 0.1 and 0 and is PARABOLIC; a saddle with 0.1 and -0.1 has a
        // negative product and is HYPERBOLIC.
        const bool flatMax = std::fabs(m_maximum) < zero, flatMin = std::fabs(m_minimum) < zero;
        if (flatMax && flatMin)
            m_indicatrix = PLANAR;
        else if (flatMin)
            m_indicatrix = PARABOLIC;
        else
            m_indicatrix = m_maximum * m_minimum > 0 ? ELLIPTIC : HYPERBOLIC;
    } catch (Standard_Failure&) {
        return MODL_ERR_BAD_INPUT;
    }
    return 0;
}

}  // namespace ModlAO
}  // namespace Vemo
