// Extrusion and sweeps: bodies made by moving a profile along a vector or a
// path. Every face or edge made from a profile entity takes a copy of its
// attributes and is reported as created from it (and from the path entity
// it followed).
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_FindPlane.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLib.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_Wire.hxx>
#include <ShapeFix_Edge.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <map>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

// --- Chains of edges ----------------------------------------------------------

// The edges of a shape joined into one wire that runs from end to end, each
// edge turned to run on from the one before (the edges keep their identity).
// The chain runs the way its first edge runs. Empty when the edges do not
// make one chain (a gap or a branch).
TopoDS_Wire ChainOf(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Edge> edges;
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
        if (seen.Add(ex.Current()) > static_cast<int>(edges.size())) edges.push_back(TopoDS::Edge(ex.Current()));
    TopTools_IndexedDataMapOfShapeListOfShape users;
    for (const TopoDS_Edge& e : edges) TopExp::MapShapesAndUniqueAncestors(e, TopAbs_VERTEX, TopAbs_EDGE, users);
    // MapShapesAndUniqueAncestors on single edges lists each edge once per vertex.
    TopTools_IndexedDataMapOfShapeListOfShape at;
    for (const TopoDS_Edge& e : edges) {
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(e, v1, v2);
        for (const TopoDS_Vertex& v : {v1, v2}) {
            if (v.IsNull()) return TopoDS_Wire();
            int k = at.FindIndex(v);
            if (k == 0) k = at.Add(v, TopTools_ListOfShape());
            bool listed = false;
            for (TopTools_ListIteratorOfListOfShape it(at(k)); it.More(); it.Next())
                if (it.Value().IsSame(e)) listed = true;
            if (!listed) at(k).Append(e);
        }
    }
    for (int k = 1; k <= at.Extent(); ++k)
        if (at(k).Extent() > 2) return TopoDS_Wire();
    if (edges.empty()) return TopoDS_Wire();
    auto other = [&](const TopoDS_Vertex& v, const TopoDS_Shape& e) {
        TopoDS_Edge out;
        int k = at.FindIndex(v);
        for (TopTools_ListIteratorOfListOfShape it(at(k)); it.More(); it.Next())
            if (!it.Value().IsSame(e)) out = TopoDS::Edge(it.Value());
        return out;
    };
    std::vector<TopoDS_Edge> chain{edges.front()};
    TopTools_MapOfShape used;
    used.Add(edges.front());
    // Forward from the first edge's end, then backward from its start.
    for (int forward = 1; forward >= 0; --forward) {
        TopoDS_Edge cur = edges.front();
        for (size_t steps = 0; steps < edges.size(); ++steps) {
            TopoDS_Vertex v = forward ? TopExp::LastVertex(cur, Standard_True) : TopExp::FirstVertex(cur, Standard_True);
            TopoDS_Edge next = other(v, cur);
            if (next.IsNull() || used.Contains(next)) break;
            TopoDS_Vertex start = forward ? TopExp::FirstVertex(next, Standard_True) : TopExp::LastVertex(next, Standard_True);
            if (!start.IsSame(v)) next = TopoDS::Edge(next.Reversed());
            used.Add(next);
            if (forward)
                chain.push_back(next);
            else
                chain.insert(chain.begin(), next);
            cur = next;
        }
    }
    if (chain.size() != edges.size()) return TopoDS_Wire();
    BRep_Builder b;
    TopoDS_Wire w;
    b.MakeWire(w);
    for (const TopoDS_Edge& e : chain) b.Add(w, e);
    w.Closed(TopExp::FirstVertex(chain.front(), Standard_True).IsSame(TopExp::LastVertex(chain.back(), Standard_True)));
    return w;
}

std::vector<TopoDS_Edge> EdgesOf(const TopoDS_Wire& w) {
    std::vector<TopoDS_Edge> out;
    for (TopoDS_Iterator it(w); it.More(); it.Next()) out.push_back(TopoDS::Edge(it.Value()));
    return out;
}

// Whether a planar chain crosses itself (chains that are not planar are not
// checked).
bool CrossesItself(const TopoDS_Wire& w) {
    BRepBuilderAPI_FindPlane fp(w, 10 * LinearPrecision());
    if (!fp.Found()) return false;
    TopoDS_Face f = BRepBuilderAPI_MakeFace(fp.Plane()->Pln()).Face();
    ShapeAnalysis_Wire saw(w, f, LinearPrecision());
    return saw.CheckSelfIntersection() == Standard_True;
}

// --- Profiles -----------------------------------------------------------------

struct Profile {
    tag_t body = NULL_TAG;
    TopoDS_Wire wire;  // as given to the sweep
    TopoDS_Face face;  // the profile face of a sheet profile
    TopLoc_Location moved;  // how the wire was moved from the body's own (twist)
};

Profile ProfileOf(const char* fn, tag_t body, int index) {
    Entity& b = Expect(fn, body, QG_CLASS_body, "profile");
    Profile p;
    p.body = body;
    int type = BodyType(b.shape);
    if (type == QG_BODY_type_sheet) {
        BodyCache& c = Cache(b);
        if (c.faces.Extent() != 1)
            QG_RAISE(QG_ERROR_sweep_profile_bad, "%s: profile %d has %d faces; a sheet profile is one face.", fn,
                     index, c.faces.Extent());
        p.face = TopoDS::Face(c.faces(1));
        int wires = 0;
        for (TopoDS_Iterator it(p.face); it.More(); it.Next()) ++wires;
        if (wires != 1)
            QG_RAISE(QG_ERROR_sweep_profile_bad, "%s: profile %d is a face with holes; it must have one loop.", fn,
                     index);
        p.wire = ChainOf(p.face);
    } else if (type == QG_BODY_type_wire) {
        p.wire = ChainOf(b.shape);
        if (p.wire.IsNull())
            QG_RAISE(QG_ERROR_sweep_profile_bad, "%s: the edges of profile %d do not make one chain.", fn, index);
    } else {
        QG_RAISE(QG_ERROR_sweep_profile_bad, "%s: profile %d is neither a wire nor a sheet body.", fn, index);
    }
    if (CrossesItself(p.wire)) QG_RAISE(QG_ERROR_sweep_profile_bad, "%s: profile %d crosses itself.", fn, index);
    return p;
}

// --- The path ------------------------------------------------------------------

struct Station {
    gp_Pnt p;
    gp_Vec t;  // unit tangent along the path
    double s;  // arc length from the path's start
    size_t edge;  // the path edge it lies on
};

// Points along the path (the chain), a number per edge (both ends of every
// edge included), with the arc length at each and at each vertex of the chain.
std::vector<Station> Sample(const std::vector<TopoDS_Edge>& spine, int perEdge, std::vector<double>& vertexS) {
    std::vector<Station> out;
    double s = 0;
    vertexS.assign(1, 0.0);
    for (const TopoDS_Edge& e : spine) {
        BRepAdaptor_Curve c(e);
        bool rev = e.Orientation() == TopAbs_REVERSED;
        double f = c.FirstParameter(), l = c.LastParameter();
        gp_Pnt prev;
        for (int k = 0; k <= perEdge; ++k) {
            double u = rev ? l - (l - f) * k / perEdge : f + (l - f) * k / perEdge;
            gp_Pnt p;
            gp_Vec d;
            c.D1(u, p, d);
            if (rev) d.Reverse();
            if (k > 0) s += p.Distance(prev);
            prev = p;
            if (d.Magnitude() > gp::Resolution()) d.Normalize();
            out.push_back({p, d, s, vertexS.size() - 1});
        }
        vertexS.push_back(s);
    }
    return out;
}

// A direction across a straight path (false for a path that bends, within
// the tolerance): the profile keeps its angle to it, which is what following
// a straight path without twisting means.
bool StraightPathBinormal(const std::vector<TopoDS_Edge>& spine, double tolerance, gp_Dir& binormal) {
    std::vector<double> unused;
    std::vector<Station> points = Sample(spine, 24, unused);
    if (points.empty() || points.front().t.Magnitude() < gp::Resolution()) return false;
    const gp_Pnt origin = points.front().p;
    const gp_Vec along(gp_Dir(points.front().t));
    for (const Station& st : points) {
        gp_Vec v(origin, st.p);
        if ((v - along * v.Dot(along)).Magnitude() > tolerance) return false;
    }
    const gp_Vec axis = std::fabs(along.X()) < 0.6 ? gp_Vec(1, 0, 0) : gp_Vec(0, 1, 0);
    binormal = gp_Dir(along.Crossed(axis));
    return true;
}

bool TangentContinuous(const std::vector<TopoDS_Edge>& spine) {
    for (size_t i = 0; i + 1 < spine.size(); ++i) {
        BRepAdaptor_Curve a(spine[i]), b(spine[i + 1]);
        gp_Pnt p;
        gp_Vec ta, tb;
        bool ra = spine[i].Orientation() == TopAbs_REVERSED, rb = spine[i + 1].Orientation() == TopAbs_REVERSED;
        a.D1(ra ? a.FirstParameter() : a.LastParameter(), p, ta);
        b.D1(rb ? b.LastParameter() : b.FirstParameter(), p, tb);
        if (ra) ta.Reverse();
        if (rb) tb.Reverse();
        if (ta.Magnitude() < gp::Resolution() || tb.Magnitude() < gp::Resolution()) return false;
        if (ta.Angle(tb) > 1e-4) return false;
    }
    return true;
}

// Whether a B-curve between two of its parameters runs on one circle, as
// close as the kernel tells points apart, going once round the arc from its
// start through its middle to its end; and that arc. A curve through stations
// taken round a cylinder comes back as such a B-curve.
bool ArcOfBCurve(const Handle(Geom_BSplineCurve)& bc, double f, double l, Handle(Geom_Circle)& circle, double& a0,
                 double& a1) {
    const gp_Pnt a = bc->Value(f), m = bc->Value(0.5 * (f + l)), z = bc->Value(l);
    GC_MakeArcOfCircle made(a, m, z);
    if (!made.IsDone()) return false;
    const Handle(Geom_TrimmedCurve)& arc = made.Value();
    circle = Handle(Geom_Circle)::DownCast(arc->BasisCurve());
    if (circle.IsNull()) return false;
    a0 = arc->FirstParameter();
    a1 = arc->LastParameter();
    const double precision = LinearPrecision();
    if (circle->Value(a0).Distance(a) > precision || circle->Value(a1).Distance(z) > precision) return false;
    const gp_Circ c = circle->Circ();
    // Eight samples in every knot span the stretch touches (at least 64):
    // between them a cubic piece cannot leave the circle unseen.
    int spans = 1;
    for (int k = 1; k <= bc->NbKnots(); ++k)
        if (bc->Knot(k) > f && bc->Knot(k) < l) ++spans;
    const int samples = std::max(64, 8 * spans);
    double previous = a0;
    for (int k = 1; k < samples; ++k) {
        const gp_Pnt p = bc->Value(f + (l - f) * k / samples);
        if (c.Distance(p) > precision) return false;
        const double at = ElCLib::InPeriod(ElCLib::Parameter(c, p), a0, a0 + 2 * M_PI);
        if (at < previous || at > a1) return false;
        previous = at;
    }
    return true;
}

// The chain as Open CASCADE sweeps it: an edge whose B-curve runs straight
// (a line that came back from a join or a conversion as a B-curve) becomes
// a line edge between the same vertices, and, when `arcs`, one whose B-curve
// runs on a circle within the kernel's precision becomes that arc. Along a B-curve the
// sweep approximates its frames and every new face, which costs several
// times the sweep along the line or arc it is, where the faces are planes,
// cylinders, cones and tori; the body is the same. The edges keep their
// order, direction and vertices, so the sweep's history of vertices and its
// faces per edge read as for the path itself.
TopoDS_Wire SweptChain(const TopoDS_Wire& chain, double tolerance, bool arcs) {
    BRep_Builder b;
    TopoDS_Wire out;
    b.MakeWire(out);
    bool changed = false;
    for (TopoDS_Iterator it(chain); it.More(); it.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(it.Value());
        TopoDS_Edge use = e;
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
        Handle(Geom_BSplineCurve) bc = Handle(Geom_BSplineCurve)::DownCast(c);
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
        if (!bc.IsNull() && !v1.IsNull() && !v2.IsNull() && !v1.IsSame(v2)) {
            const gp_Pnt a = bc->Value(f), z = bc->Value(l);
            const gp_Vec chord(a, z);
            bool straight = chord.Magnitude() > tolerance;
            // Every pole on the chord, in order along it: the curve is that
            // stretch of line, run once.
            double along = -RealLast();
            for (int i = 1; straight && i <= bc->NbPoles(); ++i) {
                const gp_Vec to(a, bc->Pole(i));
                const double t = to.Dot(chord) / chord.SquareMagnitude();
                straight = (to - chord * t).Magnitude() <= tolerance && t >= along - 1e-12;
                along = t;
            }
            const bool onEnds = a.Distance(BRep_Tool::Pnt(v1)) <= tolerance && z.Distance(BRep_Tool::Pnt(v2)) <= tolerance;
            TopoDS_Edge made;
            Handle(Geom_Circle) circle;
            double a0 = 0, a1 = 0;
            if (straight && onEnds) {
                Handle(Geom_Line) line = new Geom_Line(a, gp_Dir(chord));
                BRepBuilderAPI_MakeEdge edge(line, v1, v2, 0.0, chord.Magnitude());
                if (edge.IsDone()) made = edge.Edge();
            } else if (arcs && onEnds && ArcOfBCurve(bc, f, l, circle, a0, a1)) {
                BRepBuilderAPI_MakeEdge edge(circle, v1, v2, a0, a1);
                if (edge.IsDone()) made = edge.Edge();
            }
            if (!made.IsNull()) {
                use = e.Orientation() == TopAbs_REVERSED ? TopoDS::Edge(made.Reversed()) : made;
                changed = true;
            }
        }
        b.Add(out, use);
    }
    if (!changed) return chain;
    out.Closed(chain.Closed());
    return out;
}

// The chain as the surface trihedron sweeps it: every edge, lying on one of
// the faces within the tolerance, is a new edge on the same vertices with the
// same curve that also carries its curve on that face, which is how Open
// CASCADE finds the surface normal along the path. The edges keep their
// order, direction and vertices, so the sweep's history reads as for the
// path itself. Null when an edge lies on none of the faces or has no curve
// on the one it lies on.
TopoDS_Wire ChainOnFaces(const TopoDS_Wire& chain, const std::vector<TopoDS_Shape>& faces, double tolerance) {
    BRep_Builder b;
    TopoDS_Wire out;
    b.MakeWire(out);
    ShapeAnalysis_Edge analysis;
    for (TopoDS_Iterator it(chain); it.More(); it.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(it.Value());
        BRepAdaptor_Curve c(e);
        // The face the edge lies on: every sample within the tolerance of it.
        TopoDS_Face on;
        for (const TopoDS_Shape& f : faces) {
            bool lies = true;
            for (int k = 0; k <= 4 && lies; ++k) {
                const double u = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * k / 4;
                BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(c.Value(u)).Vertex(), f);
                lies = d.IsDone() && d.NbSolution() > 0 && d.Value() <= tolerance;
            }
            if (lies) {
                on = TopoDS::Face(f);
                break;
            }
        }
        if (on.IsNull()) return TopoDS_Wire();
        const TopoDS_Edge forward = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
        TopoDS_Edge copy = TopoDS::Edge(forward.EmptyCopied());
        for (TopoDS_Iterator v(forward); v.More(); v.Next()) b.Add(copy, v.Value());
        if (!analysis.HasPCurve(copy, on)) {
            ShapeFix_Edge fix;
            if (!fix.FixAddPCurve(copy, on, Standard_False, tolerance) || !analysis.HasPCurve(copy, on))
                return TopoDS_Wire();
        }
        b.Add(out, e.Orientation() == TopAbs_REVERSED ? TopoDS::Edge(copy.Reversed()) : copy);
    }
    out.Closed(chain.Closed());
    return out;
}

// Twist angle along the path, linear in arc length between the given
// vertices and constant beyond the first and last.
struct TwistLaw {
    std::vector<std::pair<double, double>> knots;  // (arc length, angle), ascending
    bool Constant() const {
        for (auto& k : knots)
            if (std::fabs(k.second - knots.front().second) > 1e-12) return false;
        return true;
    }
    double At(double s) const {
        if (knots.empty()) return 0;
        if (s <= knots.front().first) return knots.front().second;
        for (size_t i = 1; i < knots.size(); ++i)
            if (s <= knots[i].first) {
                double a = (s - knots[i - 1].first) / std::max(knots[i].first - knots[i - 1].first, 1e-300);
                return knots[i - 1].second + a * (knots[i].second - knots[i - 1].second);
            }
        return knots.back().second;
    }
};

// Whether every face is planar and all share one normal (either sense), and that normal.
bool PlanarWithOneNormal(const std::vector<TopoDS_Shape>& faces, gp_Dir& normal) {
    bool have = false;
    for (const TopoDS_Shape& f : faces) {
        BRepAdaptor_Surface s(TopoDS::Face(f));
        if (s.GetType() != GeomAbs_Plane) return false;
        gp_Dir n = s.Plane().Axis().Direction();
        if (!have) {
            normal = n;
            have = true;
        } else if (!n.IsParallel(normal, 1e-9)) {
            return false;
        }
    }
    return have;
}

// Unit vector perpendicular to t (any).
gp_Vec AnyPerpendicular(const gp_Vec& t) {
    gp_Vec a = std::fabs(t.X()) < 0.9 ? gp_Vec(1, 0, 0) : gp_Vec(0, 1, 0);
    gp_Vec p = t.Crossed(a);
    return p.Normalized();
}

// --- Sweep ---------------------------------------------------------------------------

struct SweepRequest {
    std::vector<Profile> profiles;
    tag_t path = NULL_TAG;
    TopoDS_Wire spine;
    std::vector<TopoDS_Vertex> locations;  // per profile, may be null
    double tolerance = 0;
    int lockType = 0;
    std::vector<TopoDS_Shape> lockFaces;
    gp_Dir lockDirection;
    TwistLaw twist;
    std::vector<tag_t> twistVertices;
};

// The direction the profile is held to at a station: the lock face normal,
// the lock direction, or a frame carried along the path without twisting.
gp_Vec BaseDirection(const char* fn, const SweepRequest& req, const Station& st, const gp_Vec& carried) {
    if (req.lockType == QG_sweep_lock_faces) {
        TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(st.p).Vertex();
        double best = RealLast();
        gp_Vec normal;
        for (const TopoDS_Shape& f : req.lockFaces) {
            BRepExtrema_DistShapeShape d(v, f);
            if (!d.IsDone() || d.NbSolution() == 0 || d.Value() >= best) continue;
            double u = 0, w = 0;
            if (d.SupportTypeShape2(1) != BRepExtrema_IsInFace) {
                // On the face's boundary: take the normal at the projection.
                BRepAdaptor_Surface s(TopoDS::Face(f));
                Handle(Geom_Surface) surf = BRep_Tool::Surface(TopoDS::Face(f));
                GeomAPI_ProjectPointOnSurf proj(d.PointOnShape2(1), surf);
                if (proj.NbPoints() == 0) continue;
                proj.LowerDistanceParameters(u, w);
            } else {
                d.ParOnFaceS2(1, u, w);
            }
            BRepAdaptor_Surface s(TopoDS::Face(f));
            BRepLProp_SLProps props(s, u, w, 1, LinearPrecision());
            if (!props.IsNormalDefined()) continue;
            normal = gp_Vec(props.Normal());
            if (f.Orientation() == TopAbs_REVERSED) normal.Reverse();
            best = d.Value();
        }
        gp_Vec base = normal - st.t * normal.Dot(st.t);
        if (best == RealLast() || base.Magnitude() < 1e-6)
            QG_RAISE(QG_ERROR_sweep_lock_faces, "%s: the lock faces give no normal across the path at (%g, %g, %g).",
                     fn, st.p.X(), st.p.Y(), st.p.Z());
        return base.Normalized();
    }
    if (req.lockType == QG_sweep_lock_direction) {
        gp_Vec d(req.lockDirection);
        gp_Vec base = d - st.t * d.Dot(st.t);
        if (base.Magnitude() < 1e-6)
            QG_RAISE(QG_ERROR_sweep_lock_faces, "%s: the lock direction runs along the path at (%g, %g, %g).", fn,
                     st.p.X(), st.p.Y(), st.p.Z());
        return base.Normalized();
    }
    return carried;
}

// An auxiliary path that holds the profile: the path moved at every station
// along the base direction turned by the twist angle about the tangent; one
// edge per path edge.
TopoDS_Wire AuxiliaryPath(const char* fn, const SweepRequest& req, const std::vector<Station>& stations,
                          double length) {
    double offset = 0.05 * length;
    gp_Vec carried = AnyPerpendicular(stations.front().t);
    std::vector<std::vector<gp_Pnt>> points;
    std::vector<std::vector<double>> params;
    for (size_t k = 0; k < stations.size(); ++k) {
        const Station& st = stations[k];
        if (k > 0) {
            // Carry the frame without twisting (double reflection).
            const Station& pr = stations[k - 1];
            gp_Vec v1(pr.p, st.p);
            double c1 = v1.SquareMagnitude();
            if (c1 > 1e-30) {
                gp_Vec rL = carried - v1 * (2.0 / c1 * v1.Dot(carried));
                gp_Vec tL = pr.t - v1 * (2.0 / c1 * v1.Dot(pr.t));
                gp_Vec v2 = st.t - tL;
                double c2 = v2.SquareMagnitude();
                carried = c2 > 1e-30 ? rL - v2 * (2.0 / c2 * v2.Dot(rL)) : rL;
            }
            carried = carried - st.t * carried.Dot(st.t);
            carried.Normalize();
        }
        gp_Vec base = BaseDirection(fn, req, st, carried);
        double angle = req.twist.At(st.s);
        gp_Vec dir = base.Rotated(gp_Ax1(gp::Origin(), gp_Dir(st.t)), angle);
        if (st.edge >= points.size()) {
            points.resize(st.edge + 1);
            params.resize(st.edge + 1);
        }
        points[st.edge].push_back(st.p.Translated(dir * offset));
        params[st.edge].push_back(st.s);
    }
    BRepBuilderAPI_MakeWire wire;
    TopoDS_Vertex last;
    for (size_t e = 0; e < points.size(); ++e) {
        Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, static_cast<int>(points[e].size()));
        Handle(TColStd_HArray1OfReal) ts = new TColStd_HArray1OfReal(1, static_cast<int>(points[e].size()));
        for (size_t i = 0; i < points[e].size(); ++i) {
            pts->SetValue(static_cast<int>(i) + 1, points[e][i]);
            ts->SetValue(static_cast<int>(i) + 1, params[e][i]);
        }
        GeomAPI_Interpolate interp(pts, ts, Standard_False, LinearPrecision());
        interp.Perform();
        if (!interp.IsDone())
            QG_RAISE(QG_ERROR_sweep_failed, "%s: the profile's orientation along the path cannot be set.", fn);
        TopoDS_Edge piece = last.IsNull() ? BRepBuilderAPI_MakeEdge(interp.Curve()).Edge()
                                          : BRepBuilderAPI_MakeEdge(interp.Curve(), last,
                                                                    BRepBuilderAPI_MakeVertex(points[e].back()).Vertex())
                                                .Edge();
        last = TopExp::LastVertex(piece);
        wire.Add(piece);
    }
    if (!wire.IsDone())
        QG_RAISE(QG_ERROR_sweep_failed, "%s: the profile's orientation along the path cannot be set.", fn);
    return wire.Wire();
}

// The tangent of the chain at one of its vertices (the edge leaving it, or
// arriving at the last vertex).
gp_Vec TangentAt(const std::vector<TopoDS_Edge>& spine, const TopoDS_Vertex& v) {
    for (size_t i = 0; i < spine.size(); ++i) {
        bool start = TopExp::FirstVertex(spine[i], Standard_True).IsSame(v);
        bool end = i + 1 == spine.size() && TopExp::LastVertex(spine[i], Standard_True).IsSame(v);
        if (!start && !end) continue;
        BRepAdaptor_Curve c(spine[i]);
        bool rev = spine[i].Orientation() == TopAbs_REVERSED;
        double u = (start != rev) ? c.FirstParameter() : c.LastParameter();
        gp_Pnt p;
        gp_Vec d;
        c.D1(u, p, d);
        if (rev) d.Reverse();
        return d.Normalized();
    }
    return gp_Vec(0, 0, 1);
}

}  // namespace

int QG_BODY_make_swept_body(int n_profiles, const tag_t* profiles, tag_t path, const tag_t* path_vertices,
                            const QG_BODY_make_swept_body_o_t* options, tag_t* body, QG_TRACK_r_t* tracking,
                            QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    ExpectPtr(fn, body, "the body output");
    *body = NULL_TAG;
    std::vector<tag_t> profileTags = ExpectBodies(fn, n_profiles, profiles, "the profile array");
    if (profileTags.empty()) QG_RAISE(QG_ERROR_bad_count, "%s: a sweep needs at least one profile.", fn);
    Entity& pathBody = Expect(fn, path, QG_CLASS_body, "path");
    SweepRequest req;
    req.path = path;
    req.tolerance = 10 * LinearPrecision();
    const tag_t* profileVertices = nullptr;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 1);
        if (options->tolerance != 0) req.tolerance = ToleranceOf(fn, options->tolerance);
        if (options->alignment != 0 && options->alignment != QG_sweep_alignment_single &&
            options->alignment != QG_sweep_alignment_matched)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a profile alignment.", fn, options->alignment);
        req.lockType = options->lock_type;
        if (req.lockType == QG_sweep_lock_faces) {
            ExpectCount(fn, options->n_lock_faces, "the number of lock faces", false);
            ExpectPtr(fn, options->lock_faces, "the lock face array");
            for (int i = 0; i < options->n_lock_faces; ++i)
                req.lockFaces.push_back(Expect(fn, options->lock_faces[i], QG_CLASS_face, "lock face").shape);
        } else if (req.lockType == QG_sweep_lock_direction) {
            req.lockDirection = ToDir(fn, options->lock_direction, "the lock direction");
        } else if (req.lockType != 0) {
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a lock type.", fn, options->lock_type);
        }
        if (options->twist_type == QG_sweep_twist_at_vertices) {
            ExpectCount(fn, options->n_twist_vertices, "the number of twist vertices", false);
            ExpectPtr(fn, options->twist_vertices, "the twist vertex array");
            ExpectPtr(fn, options->twist_angles, "the twist angle array");
        } else if (options->twist_type != 0 && options->twist_type != QG_sweep_twist_none) {
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a twist type.", fn, options->twist_type);
        }
        profileVertices = options->profile_vertices;
    }
    // The path: one chain of edges.
    if (BodyType(pathBody.shape) != QG_BODY_type_wire)
        QG_RAISE(QG_ERROR_sweep_path_bad, "%s: the path (body %u) is not a wire body.", fn, path);
    req.spine = ChainOf(pathBody.shape);
    if (req.spine.IsNull())
        QG_RAISE(QG_ERROR_sweep_path_bad, "%s: the edges of the path do not make one chain (a gap or a branch).", fn);
    auto pathVertex = [&](tag_t v, const char* role) {
        Entity& e = Expect(fn, v, QG_CLASS_vertex, role);
        if (e.body != path) QG_RAISE(QG_ERROR_not_same_body, "%s: the %s (vertex %u) is not a vertex of the path.", fn,
                                     role, v);
        return TopoDS::Vertex(e.shape);
    };
    for (size_t i = 0; i < profileTags.size(); ++i) {
        req.profiles.push_back(ProfileOf(fn, profileTags[i], static_cast<int>(i)));
        req.locations.push_back(path_vertices ? pathVertex(path_vertices[i], "path vertex") : TopoDS_Vertex());
    }
    bool sheets = !req.profiles.front().face.IsNull();
    for (const Profile& p : req.profiles)
        if (p.face.IsNull() == sheets)
            QG_RAISE(QG_ERROR_sweep_profile_bad, "%s: the profiles mix wires and sheets.", fn);
    if (profileVertices)
        for (size_t i = 0; i < profileTags.size(); ++i) {
            Entity& v = Expect(fn, profileVertices[i], QG_CLASS_vertex, "profile vertex");
            if (v.body != profileTags[i])
                QG_RAISE(QG_ERROR_not_same_body, "%s: vertex %u is not a vertex of profile %zu.", fn,
                         profileVertices[i], i);
        }
    std::vector<double> vertexS;
    std::vector<TopoDS_Edge> spineEdges = EdgesOf(req.spine);
    if (options && options->twist_type == QG_sweep_twist_at_vertices) {
        Sample(spineEdges, 1, vertexS);
        for (int i = 0; i < options->n_twist_vertices; ++i) {
            TopoDS_Vertex v = pathVertex(options->twist_vertices[i], "twist vertex");
            ExpectFinite(fn, options->twist_angles[i], "a twist angle");
            double s = 0;
            for (size_t k = 0; k < spineEdges.size(); ++k) {
                if (TopExp::FirstVertex(spineEdges[k], Standard_True).IsSame(v)) s = vertexS[k];
                if (TopExp::LastVertex(spineEdges[k], Standard_True).IsSame(v)) s = vertexS[k + 1];
            }
            req.twist.knots.push_back({s, options->twist_angles[i]});
            req.twistVertices.push_back(options->twist_vertices[i]);
        }
        std::stable_sort(req.twist.knots.begin(), req.twist.knots.end(),
                         [](auto& a, auto& b) { return a.first < b.first; });
    }

    QG_TRY
    // Profiles matched through their vertices start there.
    if (profileVertices)
        for (size_t i = 0; i < req.profiles.size(); ++i) {
            Profile& p = req.profiles[i];
            if (!p.wire.Closed()) continue;
            std::vector<TopoDS_Edge> es = EdgesOf(p.wire);
            const TopoDS_Shape& v = At(profileVertices[i]).shape;
            size_t k = 0;
            while (k < es.size() && !TopExp::FirstVertex(es[k], Standard_True).IsSame(v)) ++k;
            if (k == es.size()) continue;
            std::rotate(es.begin(), es.begin() + k, es.end());
            BRep_Builder b;
            TopoDS_Wire w;
            b.MakeWire(w);
            for (const TopoDS_Edge& e : es) b.Add(w, e);
            w.Closed(Standard_True);
            p.wire = w;
        }
    // Lock faces that are planes with one normal (the top of a straight or
    // plan-knuckled bar) hold the profile as that normal held fixed does, so
    // a path with corners sweeps mitred. Curved lock faces that carry a
    // smooth path hold it by the surface's own normal along the path (the
    // bar on a shell); Open CASCADE's surface trihedron does not mitre a
    // corner (it sweeps a body that is no pipe), so there a path must be
    // smooth as well. Other lock faces, and a twist that varies, need the
    // auxiliary path, which needs a smooth path.
    gp_Dir lockNormal;
    const bool planarLock = req.lockType == QG_sweep_lock_faces && PlanarWithOneNormal(req.lockFaces, lockNormal);
    const double sweepTolerance = std::max(req.tolerance, 1e-6);
    // Closed sections along an arc make the analytic faces of a bar; an open
    // profile's sheet is a surface callers develop and measure along its
    // parameters, which an arc would set otherwise than the B-curve did.
    bool sections = true;
    for (const Profile& p : req.profiles) sections = sections && p.wire.Closed();
    TopoDS_Wire swept = SweptChain(req.spine, sweepTolerance, sections);
    TopoDS_Compound support;
    if (req.lockType == QG_sweep_lock_faces && !planarLock && req.twist.Constant() && TangentContinuous(spineEdges)) {
        TopoDS_Wire onFaces = ChainOnFaces(swept, req.lockFaces, sweepTolerance);
        if (!onFaces.IsNull()) {
            swept = onFaces;
            BRep_Builder b;
            b.MakeCompound(support);
            for (const TopoDS_Shape& f : req.lockFaces) b.Add(support, f);
        }
    }
    bool auxiliary =
        (req.lockType == QG_sweep_lock_faces && !planarLock && support.IsNull()) || !req.twist.Constant();
    if (planarLock) {
        // The normal must cross the path everywhere to hold the profile.
        std::vector<double> unused;
        for (const Station& st : Sample(spineEdges, 8, unused)) {
            gp_Vec n(lockNormal);
            if ((n - st.t * n.Dot(st.t)).Magnitude() < 1e-6)
                QG_RAISE(QG_ERROR_sweep_lock_faces, "%s: the lock faces give no normal across the path at (%g, %g, %g).",
                         fn, st.p.X(), st.p.Y(), st.p.Z());
        }
    }
    if (auxiliary && !TangentContinuous(spineEdges))
        QG_RAISE(QG_ERROR_sweep_path_bad,
                 "%s: holding the profile to faces or a varying twist needs a tangent-continuous path.", fn);
    // A constant twist turns the profiles once, about the path at their place.
    double turn = req.twist.knots.empty() ? 0.0 : (auxiliary ? 0.0 : req.twist.knots.front().second);
    if (auxiliary || std::fabs(turn) > 0) {
        for (size_t i = 0; i < req.profiles.size(); ++i) {
            Profile& p = req.profiles[i];
            TopoDS_Vertex at = req.locations[i];
            gp_Pnt where;
            gp_Vec tangent;
            if (at.IsNull()) {
                BRepExtrema_DistShapeShape d(p.wire, req.spine);
                if (!d.IsDone() || d.NbSolution() == 0)
                    QG_RAISE(QG_ERROR_sweep_failed, "%s: profile %zu cannot be placed on the path.", fn, i);
                where = d.PointOnShape2(1);
                at = BRepBuilderAPI_MakeVertex(where).Vertex();
                tangent = TangentAt(spineEdges, TopExp::FirstVertex(spineEdges.front(), Standard_True));
            } else {
                where = BRep_Tool::Pnt(at);
                tangent = TangentAt(spineEdges, at);
            }
            double angle = turn;
            if (auxiliary) {
                double s = 0;
                for (size_t k = 0; k < spineEdges.size() && !vertexS.empty(); ++k) {
                    if (TopExp::FirstVertex(spineEdges[k], Standard_True).IsSame(at)) s = vertexS[k];
                    if (TopExp::LastVertex(spineEdges[k], Standard_True).IsSame(at)) s = vertexS[k + 1];
                }
                angle = req.twist.At(s);
            }
            if (std::fabs(angle) == 0) continue;
            gp_Trsf r;
            r.SetRotation(gp_Ax1(where, gp_Dir(tangent)), angle);
            p.moved = TopLoc_Location(r);
            p.wire = TopoDS::Wire(p.wire.Moved(p.moved));
            if (!p.face.IsNull()) p.face = TopoDS::Face(p.face.Moved(p.moved));
        }
    }

    BRepOffsetAPI_MakePipeShell pipe(swept);
    // The surface trihedron's frames are approximated: a tenth of the
    // tolerance keeps the swept edges as true to their length as the other
    // modes keep them.
    const double approximation = support.IsNull() ? sweepTolerance : 0.1 * sweepTolerance;
    pipe.SetTolerance(approximation, approximation, 1e-2);
    pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
    if (!support.IsNull()) {
        if (!pipe.SetMode(support))
            QG_RAISE(QG_ERROR_sweep_lock_faces, "%s: the lock faces cannot hold the profile along the path.", fn);
    } else if (auxiliary) {
        std::vector<double> unused;
        std::vector<Station> stations = Sample(spineEdges, 24, unused);
        pipe.SetMode(AuxiliaryPath(fn, req, stations, stations.back().s), Standard_False, BRepFill_NoContact);
    } else if (req.lockType == QG_sweep_lock_direction) {
        pipe.SetMode(req.lockDirection);
    } else if (planarLock) {
        pipe.SetMode(lockNormal);
    } else {
        // The corrected Frenet frame finds no normal on a path without
        // curvature given as a B-curve (an offset line): a straight path
        // keeps a fixed direction across it instead, which twists it no more.
        gp_Dir binormal;
        if (StraightPathBinormal(spineEdges, std::max(req.tolerance, 1e-6), binormal))
            pipe.SetMode(binormal);
        else
            pipe.SetMode(Standard_False);
    }
    for (size_t i = 0; i < req.profiles.size(); ++i) {
        if (req.locations[i].IsNull())
            pipe.Add(req.profiles[i].wire);
        else
            pipe.Add(req.profiles[i].wire, req.locations[i]);
    }
    pipe.Build();
    if (!pipe.IsDone())
        QG_RAISE(req.lockType == QG_sweep_lock_faces ? QG_ERROR_sweep_lock_faces : QG_ERROR_sweep_failed,
                 "%s: the profiles cannot be swept along the path (Open CASCADE status %d).", fn,
                 static_cast<int>(pipe.GetStatus()));
    if (sheets && !pipe.MakeSolid())
        QG_RAISE(QG_ERROR_sweep_failed, "%s: the swept profile does not close into a solid.", fn);
    // The end faces the solid is closed with come without their edges'
    // curves on their planes.
    if (sheets) StorePlaneCurves(pipe.Shape());
    bool repaired = false;
    Handle(BRepTools_History) healing;
    TopoDS_Shape result =
        ValidOrHealed(fn, pipe.Shape(), QG_ERROR_sweep_failed, "the swept body", &repaired, healing);

    // Everything is computed: make the body and carry the profiles' entities.
    // The sweep's history names the shapes of its own result; a repair's
    // history leads from those to the healed body.
    tag_t made = CreateBody(result);
    BodyCache& c = Cache(At(made));
    Tracker tracker(tracking);
    // The original entity of a profile entity as given to the sweep.
    auto original = [&](const Profile& p, const TopoDS_Shape& s) {
        return TagOfSubShape(p.body, p.moved.IsIdentity() ? s : s.Moved(p.moved.Inverted()));
    };
    // The shapes of the body that a face or edge of the sweep's result became
    // (itself unless the repair replaced it), and their tags. Matched
    // profiles all name the same faces and edges along the path, so each is
    // followed once and looked up after.
    NCollection_DataMap<TopoDS_Shape, std::vector<TopoDS_Shape>, TopTools_ShapeMapHasher> images;
    NCollection_DataMap<TopoDS_Shape, std::vector<tag_t>, TopTools_ShapeMapHasher> imageTags;
    auto inResult = [&](const TopoDS_Shape& s) -> const std::vector<TopoDS_Shape>& {
        if (!images.IsBound(s)) images.Bind(s, Follow({healing}, s, s.ShapeType() == TopAbs_FACE ? c.faces : c.edges));
        return images.Find(s);
    };
    auto productTags = [&](const TopoDS_Shape& s) -> const std::vector<tag_t>& {
        if (!imageTags.IsBound(s)) {
            std::vector<tag_t> out;
            for (const TopoDS_Shape& image : inResult(s)) out.push_back(TagOfSubShape(made, image));
            imageTags.Bind(s, out);
        }
        return imageTags.Find(s);
    };
    std::vector<tag_t> pathEdgeTags;
    for (const TopoDS_Edge& e : spineEdges) pathEdgeTags.push_back(TagOfSubShape(path, e));
    // Faces swept from profile edges and edges swept from profile vertices,
    // one per path edge in path order.
    std::map<tag_t, std::vector<tag_t>> sourcesOf;  // product -> profile sources in profile order
    std::map<tag_t, tag_t> pathSourceOf;
    std::vector<tag_t> productOrder;
    TopTools_DataMapOfShapeShape faceOfProfileEdge;  // swept face -> profile edge of the first profile
    for (const Profile& p : req.profiles) {
        for (TopExp_Explorer ex(p.wire, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Shape& sub = ex.Current();
            const TopTools_ListOfShape& gen = pipe.Generated(sub);
            int j = 0;
            bool byOrder = gen.Extent() == static_cast<int>(spineEdges.size());
            for (TopTools_ListIteratorOfListOfShape it(gen); it.More(); it.Next(), ++j) {
                for (tag_t prod : productTags(it.Value())) {
                    if (!sourcesOf.count(prod)) productOrder.push_back(prod);
                    sourcesOf[prod].push_back(original(p, sub));
                    if (byOrder) pathSourceOf[prod] = pathEdgeTags[j];
                }
                for (const TopoDS_Shape& face : inResult(it.Value()))
                    if (!faceOfProfileEdge.IsBound(face)) faceOfProfileEdge.Bind(face, sub);
            }
        }
        TopTools_IndexedMapOfShape verts;
        TopExp::MapShapes(p.wire, TopAbs_VERTEX, verts);
        for (int k = 1; k <= verts.Extent(); ++k) {
            const TopTools_ListOfShape& gen = pipe.Generated(verts(k));
            int j = 0;
            bool byOrder = gen.Extent() == static_cast<int>(spineEdges.size());
            for (TopTools_ListIteratorOfListOfShape it(gen); it.More(); it.Next(), ++j) {
                if (it.Value().ShapeType() != TopAbs_EDGE) continue;
                for (tag_t prod : productTags(it.Value())) {
                    if (!sourcesOf.count(prod)) productOrder.push_back(prod);
                    sourcesOf[prod].push_back(original(p, verts(k)));
                    if (byOrder) pathSourceOf[prod] = pathEdgeTags[j];
                }
            }
        }
    }
    for (tag_t prod : productOrder) {
        std::vector<tag_t> originals = sourcesOf[prod];
        CarryGenerated(originals.front(), prod);
        if (pathSourceOf.count(prod)) originals.push_back(pathSourceOf[prod]);
        tracker.Add(QG_TRACK_create, originals, {prod});
    }
    // Edges across the sweep at the path's vertices, made from profile edges.
    std::vector<TopoDS_Vertex> spineVertices{TopExp::FirstVertex(spineEdges.front(), Standard_True)};
    for (const TopoDS_Edge& e : spineEdges) spineVertices.push_back(TopExp::LastVertex(e, Standard_True));
    if (req.spine.Closed()) spineVertices.pop_back();
    for (const TopoDS_Vertex& v : spineVertices) {
        tag_t vTag = TagOfSubShape(path, v);
        for (TopTools_ListIteratorOfListOfShape it(pipe.Generated(v)); it.More(); it.Next()) {
            if (it.Value().ShapeType() != TopAbs_EDGE) continue;
            for (const TopoDS_Shape& edge : inResult(it.Value())) {
                int k = c.edgeFaces.FindIndex(edge);
                TopoDS_Shape source;
                for (TopTools_ListIteratorOfListOfShape f(c.edgeFaces(k)); f.More() && source.IsNull(); f.Next())
                    if (faceOfProfileEdge.IsBound(f.Value())) source = faceOfProfileEdge(f.Value());
                if (source.IsNull()) continue;
                tag_t prod = TagOfSubShape(made, edge);
                tag_t src = original(req.profiles.front(), source);
                CarryGenerated(src, prod);
                tracker.Add(QG_TRACK_create, {src, vTag}, {prod});
            }
        }
    }
    // The caps of a solid, made from the profile faces at the path's ends.
    if (sheets) {
        const Profile& first = req.profiles.front();
        const Profile& last = req.profiles.back();
        tag_t firstFace = original(first, first.face), lastFace = original(last, last.face);
        tag_t startV = TagOfSubShape(path, spineVertices.front());
        tag_t endV = TagOfSubShape(path, TopExp::LastVertex(spineEdges.back(), Standard_True));
        const TopoDS_Shape caps[2] = {pipe.FirstShape(), pipe.LastShape()};
        for (int k = 0; k < 2; ++k) {
            for (TopExp_Explorer ex(caps[k], TopAbs_FACE); ex.More(); ex.Next()) {
                for (tag_t prod : productTags(ex.Current())) {
                    tag_t src = k == 0 ? firstFace : lastFace;
                    CarryGenerated(src, prod);
                    tracker.Add(QG_TRACK_create, {src, k == 0 ? startV : endV}, {prod});
                }
            }
        }
    }
    CopyAttribs(profileTags.front(), made);
    *body = made;
    tracker.HandOut();
    SetResult(results, repaired ? QG_sweep_ok_repaired : QG_sweep_ok);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_extrude(tag_t profile, const double direction[3], const QG_BODY_extrude_o_t* options, tag_t* body,
                    QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    ExpectPtr(fn, body, "the body output");
    *body = NULL_TAG;
    Entity& p = Expect(fn, profile, QG_CLASS_body, "profile");
    gp_Dir dir = ToDir(fn, direction, "the direction");
    double start = 0, end = 1;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 4);
        for (int bound : {options->start_bound, options->end_bound})
            if (bound != 0 && bound != QG_extrude_bound_distance)
                QG_RAISE(QG_ERROR_bad_option, "%s: %d is not an extrusion bound.", fn, bound);
        ExpectFinite(fn, options->start_distance, "the start distance");
        ExpectFinite(fn, options->end_distance, "the end distance");
        start = options->start_distance;
        end = options->end_distance;
    } else {
        double len = gp_Vec(direction[0], direction[1], direction[2]).Magnitude();
        end = len;
    }
    if (end + start <= LinearPrecision())
        QG_RAISE(QG_ERROR_bad_value, "%s: the bounds %g behind and %g ahead enclose no length.", fn, start, end);
    int type = BodyType(p.shape);
    if (type != QG_BODY_type_sheet && type != QG_BODY_type_wire && type != QG_BODY_type_acorn)
        QG_RAISE(QG_ERROR_wrong_class, "%s: only sheet, wire and point bodies are extruded (body %u).", fn, profile);
    QG_TRY
    gp_Trsf back;
    back.SetTranslation(gp_Vec(dir) * -start);
    TopLoc_Location moved(back);
    TopoDS_Shape base = std::fabs(start) > 0 ? p.shape.Moved(moved) : p.shape;
    BRepPrimAPI_MakePrism prism(base, gp_Vec(dir) * (start + end), Standard_True);
    if (!prism.IsDone()) QG_RAISE(QG_ERROR_failed, "%s: the profile cannot be extruded.", fn);
    bool repaired = false;
    Handle(BRepTools_History) healing;
    TopoDS_Shape result =
        ValidOrHealed(fn, prism.Shape(), QG_ERROR_failed, "the extruded body", &repaired, healing);
    tag_t made = CreateBody(result);
    BodyCache& c = Cache(At(made));
    Tracker tracker(tracking);
    // The prism's history names the shapes of its own result; a repair's
    // history leads from those to the healed body.
    auto give = [&](tag_t src, const TopoDS_Shape& img) {
        if (img.IsNull()) return;
        const TopTools_IndexedMapOfShape& m = img.ShapeType() == TopAbs_FACE   ? c.faces
                                              : img.ShapeType() == TopAbs_EDGE ? c.edges
                                                                               : c.vertices;
        for (const TopoDS_Shape& healed : Follow({healing}, img, m)) {
            tag_t prod = TagOfSubShape(made, healed);
            CarryGenerated(src, prod);
            tracker.Add(QG_TRACK_create, {src}, {prod});
        }
    };
    BodyCache& pc = Cache(p);
    for (const TopTools_IndexedMapOfShape* m : {&pc.faces, &pc.edges, &pc.vertices})
        for (int i = 1; i <= m->Extent(); ++i) {
            TopoDS_Shape sub = std::fabs(start) > 0 ? (*m)(i).Moved(moved) : (*m)(i);
            tag_t src = TagOfSubShape(profile, (*m)(i));
            for (TopTools_ListIteratorOfListOfShape it(prism.Generated(sub)); it.More(); it.Next()) give(src, it.Value());
            give(src, prism.FirstShape(sub));
            give(src, prism.LastShape(sub));
        }
    CopyAttribs(profile, made);
    *body = made;
    tracker.HandOut();
    SetResult(results, repaired ? QG_local_status_repaired : QG_local_status_ok);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
