// Blends: chamfers set on edges and made when the body's blends are fixed,
// stopped at limiting planes.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

// The sine of the angle between the two faces at the middle of their edge;
// a negative value when it cannot be evaluated.
double SineBetweenFaces(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2) {
    BRepAdaptor_Curve c(e);
    gp_Pnt mid = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
    gp_Vec n1, n2;
    if (!FaceNormalNear(f1, mid, n1) || !FaceNormalNear(f2, mid, n2)) return -1;
    return n1.Crossed(n2).Magnitude();
}

// A limit: the plane whose positive side (where its normal points) keeps
// the chamfers.
gp_Pln LimitPlane(const char* fn, tag_t limit) {
    Entity& l = At(limit);
    Handle(Geom_Surface) s;
    bool reversed = false;
    if (l.cls == QG_CLASS_face) {
        const TopoDS_Face& f = TopoDS::Face(l.shape);
        s = BRep_Tool::Surface(f);
        reversed = f.Orientation() == TopAbs_REVERSED;
    } else {
        s = l.surf;
    }
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(s);
    if (plane.IsNull())
        QG_RAISE(QG_ERROR_unsupported, "%s: limit %u is not planar; only planes limit chamfers.", fn, limit);
    gp_Pln p = plane->Pln();
    if (reversed) {
        gp_Ax3 ax = p.Position();
        ax.ZReverse();
        p.SetPosition(ax);
    }
    return p;
}

// Whether the chamfer face reaches behind the plane: its vertices and
// points along its edges are tested.
bool ReachesBehind(const TopoDS_Shape& face, const gp_Pln& plane) {
    const gp_Dir& n = plane.Axis().Direction();
    const gp_Pnt& o = plane.Location();
    auto behind = [&](const gp_Pnt& p) { return gp_Vec(o, p).Dot(gp_Vec(n)) < -10 * LinearPrecision(); };
    for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
        const int steps = 16;
        for (int i = 0; i <= steps; ++i) {
            double t = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / steps;
            if (behind(c.Value(t))) return true;
        }
    }
    return false;
}

// The chamfers of `chamfered` kept only in front of every plane: the
// material the chamfers took from `original`, cut down to the planes'
// positive sides, is taken from `original` alone. The steps' histories go
// into `steps`, the last one from `original` to the result.
TopoDS_Shape KeepInFront(const char* fn, const TopoDS_Shape& original, const TopoDS_Shape& chamfered,
                         const std::vector<gp_Pln>& planes, std::vector<Handle(BRepTools_History)>& steps) {
    BRepAlgoAPI_Cut taken;
    if (!RunAgainst(taken, original, {chamfered}))
        QG_RAISE(QG_ERROR_blend_failed, "%s: the material of the chamfers cannot be found.", fn);
    steps.push_back(taken.History());
    TopoDS_Shape kept = taken.Shape();
    Bnd_Box box;
    BRepBndLib::Add(original, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double size = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) + 1.0;
    for (const gp_Pln& p : planes) {
        // A slab on the plane's positive side, reaching well past the body.
        Handle(Geom_Plane) surf = new Geom_Plane(p);
        TopoDS_Face base = FaceOverBox(fn, surf, original);
        TopoDS_Shape slab = BRepPrimAPI_MakePrism(base, gp_Vec(p.Axis().Direction()) * (2 * size)).Shape();
        BRepAlgoAPI_Common common;
        if (!RunAgainst(common, kept, {slab}))
            QG_RAISE(QG_ERROR_blend_failed, "%s: the chamfers cannot be stopped at their limits.", fn);
        steps.push_back(common.History());
        kept = common.Shape();
    }
    BRepAlgoAPI_Cut result;
    if (!RunAgainst(result, original, {kept}))
        QG_RAISE(QG_ERROR_blend_failed, "%s: the limited chamfers cannot be made.", fn);
    steps.push_back(result.History());
    return result.Shape();
}

// A chamfer the kernel's chamfer cannot make because it takes a whole face
// (a bevel as deep as the plate is thick consumes the plate's side face): a
// wedge of the straight edge between two planar faces, bounded by the
// chamfer's plane, cut away instead. A chamfer reaching past a face into
// the next one is none this makes either. `along1` and `along2` are the distances
// along the first and the second face from the edge. The wedge reaches past
// the edge's ends, so the edge must end where the body turns away from it.
// Gives the wedge and its face on the chamfer's plane; false for an edge
// this does not fit.
bool ChamferWedge(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2, double along1, double along2,
                  TopoDS_Shape& wedge, TopoDS_Shape& chamferFace) {
    BRepAdaptor_Curve c(e);
    if (c.GetType() != GeomAbs_Line) return false;
    for (const TopoDS_Face* f : {&f1, &f2}) {
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(*f));
        if (plane.IsNull()) return false;
    }
    const gp_Pnt p0 = c.Value(c.FirstParameter()), p1 = c.Value(c.LastParameter());
    if (p0.Distance(p1) <= LinearPrecision()) return false;
    const gp_Vec t(p0, p1);
    const gp_Pnt mid = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
    // The direction into each face, square to the edge: towards the face's
    // centre of area.
    auto inward = [&](const TopoDS_Face& f, gp_Vec& u) {
        gp_Vec n;
        if (!FaceNormalNear(f, mid, n)) return false;
        u = n.Crossed(t);
        if (u.Magnitude() <= 1e-12) return false;
        u.Normalize();
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f, props);
        if (gp_Vec(mid, props.CentreOfMass()).Dot(u) < 0) u.Reverse();
        return true;
    };
    gp_Vec u1, u2;
    if (!inward(f1, u1) || !inward(f2, u2)) return false;
    // The chamfer may take a whole face, not reach past it into the next.
    auto reach = [&](const TopoDS_Face& f, const gp_Vec& u) {
        double most = 0;
        for (TopExp_Explorer x(f, TopAbs_VERTEX); x.More(); x.Next())
            most = std::max(most, gp_Vec(mid, BRep_Tool::Pnt(TopoDS::Vertex(x.Current()))).Dot(u));
        return most;
    };
    const double fits = 10 * LinearPrecision();
    if (along1 > reach(f1, u1) + fits || along2 > reach(f2, u2) + fits) return false;
    const gp_Pnt a = mid.Translated(u1 * along1), b = mid.Translated(u2 * along2);
    const double margin = std::max(100 * LinearPrecision(), 0.01 * a.Distance(b));
    gp_Vec ab(a, b);
    if (ab.Magnitude() <= LinearPrecision()) return false;
    ab.Normalize();
    // The wedge's other sides lie outside the body: its corner beyond the
    // edge and its chamfer side run on past both faces.
    const gp_Pnt corner = mid.Translated((u1 + u2) * -margin);
    const gp_Pnt a2 = a.Translated(ab * -margin), b2 = b.Translated(ab * margin);
    gp_Vec dir = t;
    dir.Normalize();
    auto back = [&](const gp_Pnt& p) { return p.Translated(dir * -(0.5 * t.Magnitude() + margin)); };
    TopoDS_Wire wire = BRepBuilderAPI_MakePolygon(back(corner), back(a2), back(b2), Standard_True).Wire();
    TopoDS_Face base = BRepBuilderAPI_MakeFace(wire, Standard_True).Face();
    BRepPrimAPI_MakePrism prism(base, dir * (t.Magnitude() + 2 * margin));
    if (!prism.IsDone()) return false;
    wedge = prism.Shape();
    // The prism's side face swept from the chamfer side of the base.
    for (TopExp_Explorer x(wire, TopAbs_EDGE); x.More(); x.Next()) {
        BRepAdaptor_Curve side(TopoDS::Edge(x.Current()));
        const gp_Pnt m = side.Value(0.5 * (side.FirstParameter() + side.LastParameter()));
        const gp_Pnt m2 = back(gp_Pnt(0.5 * (a2.XYZ() + b2.XYZ())));
        if (m.Distance(m2) > LinearPrecision()) continue;
        for (TopTools_ListIteratorOfListOfShape it(prism.Generated(x.Current())); it.More(); it.Next())
            if (it.Value().ShapeType() == TopAbs_FACE) chamferFace = it.Value();
    }
    return !chamferFace.IsNull();
}

// The body's shape with every solid standing unturned over its shells. A
// solid may be turned round as a whole over a shell that faces inwards (a
// thickened sheet is closed that way); the chamfer works from the shells
// alone and would take the material for outside. The shells, faces, edges
// and vertices stay the same shapes, so their tags still find them.
TopoDS_Shape WithSolidsUnturned(const TopoDS_Shape& shape) {
    BRep_Builder builder;
    if (shape.ShapeType() == TopAbs_SOLID) {
        if (shape.Orientation() != TopAbs_REVERSED) return shape;
        TopoDS_Solid solid;
        builder.MakeSolid(solid);
        // The iterator hands each shell out turned as the solid turns it.
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) builder.Add(solid, it.Value());
        return solid;
    }
    if (shape.ShapeType() != TopAbs_COMPOUND) return shape;
    TopoDS_Compound out;
    builder.MakeCompound(out);
    bool changed = false;
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
        TopoDS_Shape child = WithSolidsUnturned(it.Value());
        changed = changed || !child.IsEqual(it.Value());
        builder.Add(out, child);
    }
    return changed ? TopoDS_Shape(out) : shape;
}

}  // namespace

int QG_EDGE_set_blend_chamfer(tag_t edge, double range1, double range2) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    for (double r : {range1, range2}) {
        ExpectFinite(fn, r, "a chamfer distance");
        if (r <= LinearPrecision()) QG_RAISE(QG_ERROR_bad_value, "%s: the chamfer distance %g is not positive.", fn, r);
    }
    BodyCache& c = Cache(At(e.body));
    int k = c.edgeFaces.FindIndex(e.shape);
    if (k == 0 || c.edgeFaces(k).Extent() != 2)
        QG_RAISE(QG_ERROR_wrong_class, "%s: edge %u does not lie between two faces.", fn, edge);
    NoteBodyChange(e.body);
    At(e.body).bodyData->chamfers[edge] = {range1, range2};
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_ask_blend_chamfer(tag_t edge, logical* is_set, double* range1, double* range2) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    ExpectPtr(fn, is_set, "the flag");
    auto& chamfers = At(e.body).bodyData->chamfers;
    auto it = chamfers.find(edge);
    *is_set = it != chamfers.end() ? 1 : 0;
    if (range1) *range1 = *is_set ? it->second.first : 0;
    if (range2) *range2 = *is_set ? it->second.second : 0;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_fix_blends(tag_t body, int n_limits, const tag_t* limits, const QG_BODY_fix_blends_o_t* options,
                       int* n_blend_faces, tag_t** blend_faces, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    if (n_blend_faces) *n_blend_faces = 0;
    if (blend_faces) *blend_faces = nullptr;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectCount(fn, n_limits, "the number of limits");
    if (n_limits > 0) ExpectPtr(fn, limits, "the limit array");
    for (int i = 0; i < n_limits; ++i) {
        Entity& l = ExpectAny(fn, limits[i]);
        if (!IsKindOf(l.cls, QG_CLASS_surf) && l.cls != QG_CLASS_face)
            QG_RAISE(QG_ERROR_wrong_class, "%s: limit %u is neither a surface nor a face.", fn, limits[i]);
    }
    if (options) ExpectVersion(fn, options->o_t_version, 1, 2);
    // The chamfers still waiting on live edges of the body.
    std::vector<std::pair<tag_t, std::pair<double, double>>> mine;
    for (auto& [edge, ranges] : b.bodyData->chamfers) {
        Entity* e = Find(edge);
        if (e && e->cls == QG_CLASS_edge && e->body == body) mine.push_back({edge, ranges});
    }
    if (mine.empty()) {
        SetResult(results, QG_local_status_ok);
        if (n_blend_faces) HandOut(fn, {}, n_blend_faces, blend_faces);
        return 0;
    }
    QG_TRY
    std::vector<gp_Pln> planes;
    for (int i = 0; i < n_limits; ++i) planes.push_back(LimitPlane(fn, limits[i]));
    BodyCache& c = Cache(b);
    const TopoDS_Shape original = WithSolidsUnturned(b.shape);
    BRepFilletAPI_MakeChamfer chamfer(original);
    // A chamfer carries on along its tangent chain: one chamfer a chain, and
    // every chamfer set on the chain must agree with it.
    std::vector<std::pair<TopoDS_Shape, std::pair<double, double>>> covered;
    auto same = [](std::pair<double, double> a, std::pair<double, double> b) {
        const double tol = 10 * LinearPrecision();
        return (std::fabs(a.first - b.first) <= tol && std::fabs(a.second - b.second) <= tol) ||
               (std::fabs(a.first - b.second) <= tol && std::fabs(a.second - b.first) <= tol);
    };
    for (auto& [edge, ch] : mine) {
        const TopoDS_Edge& e = TopoDS::Edge(At(edge).shape);
        bool skip = false;
        for (auto& [shape, ranges] : covered)
            if (shape.IsSame(e)) {
                if (!same(ranges, ch))
                    QG_RAISE(QG_ERROR_blend_inconsistent,
                             "%s: edge %u continues a chamfered edge tangentially with other ranges.", fn, edge);
                skip = true;
            }
        if (skip) continue;
        for (const TopoDS_Shape& link : TangentChain(c, e, QG_blend_chain_angle)) covered.push_back({link, ch});
        const TopTools_ListOfShape& faces = c.edgeFaces(c.edgeFaces.FindIndex(e));
        const TopoDS_Face& first = TopoDS::Face(faces.First());
        // The ranges are offsets from the other face; along the faces they
        // reach further by 1 / sine of the angle between the faces.
        const double sine = SineBetweenFaces(e, first, TopoDS::Face(faces.Last()));
        if (!(sine > 1e-6))
            QG_RAISE(QG_ERROR_blend_failed, "%s: the faces at edge %u meet tangentially; no chamfer fits there.", fn,
                     edge);
        chamfer.Add(ch.first / sine, ch.second / sine, e, first);
    }
    chamfer.Build();
    TopoDS_Shape result;
    Handle(BRepTools_History) h;
    // The faces each chamfered edge makes, found before the body changes:
    // those of the edges set first, then those of the edges the chamfers ran
    // on along.
    std::vector<std::pair<tag_t, TopoDS_Shape>> made;
    if (chamfer.IsDone() && !chamfer.Shape().IsNull() && IsValid(chamfer.Shape())) {
        result = chamfer.Shape();
        TopTools_ListOfShape args;
        args.Append(original);
        h = new BRepTools_History(args, chamfer);
        auto collect = [&](tag_t edge, const TopoDS_Shape& shape) {
            for (TopTools_ListIteratorOfListOfShape it(chamfer.Generated(shape)); it.More(); it.Next())
                if (it.Value().ShapeType() == TopAbs_FACE) made.push_back({edge, it.Value()});
        };
        for (auto& [edge, ch] : mine) collect(edge, At(edge).shape);
        for (int i = 1; i <= c.edges.Extent(); ++i) {
            const TopoDS_Shape& e = c.edges(i);
            bool set = false;
            for (auto& m : mine) set = set || At(m.first).shape.IsSame(e);
            if (!set && !chamfer.Generated(e).IsEmpty()) collect(TagOfSubShape(body, e), e);
        }
    } else {
        // A chamfer that takes a whole face: single straight edges between
        // planar faces are cut away by wedges instead.
        std::vector<TopoDS_Shape> wedges;
        std::vector<std::pair<tag_t, TopoDS_Shape>> wedgeFaces;
        for (auto& [edge, ch] : mine) {
            const TopoDS_Edge& e = TopoDS::Edge(At(edge).shape);
            const TopTools_ListOfShape& faces = c.edgeFaces(c.edgeFaces.FindIndex(e));
            const TopoDS_Face& first = TopoDS::Face(faces.First());
            const double sine = SineBetweenFaces(e, first, TopoDS::Face(faces.Last()));
            TopoDS_Shape wedge, face;
            if (TangentChain(c, e, QG_blend_chain_angle).size() != 1 ||
                !ChamferWedge(e, first, TopoDS::Face(faces.Last()), ch.first / sine, ch.second / sine, wedge, face))
                QG_RAISE(QG_ERROR_blend_failed, "%s: the chamfers on body %u cannot be made.", fn, body);
            wedges.push_back(wedge);
            wedgeFaces.push_back({edge, face});
        }
        BRepAlgoAPI_Cut cut;
        if (!RunAgainst(cut, original, wedges) || cut.Shape().IsNull() || !IsValid(cut.Shape()) ||
            BodyType(cut.Shape()) != QG_BODY_type_solid)
            QG_RAISE(QG_ERROR_blend_failed, "%s: the chamfers on body %u cannot be made.", fn, body);
        result = cut.Shape();
        h = cut.History();
        const TopTools_IndexedMapOfShape inResult = SubShapes(result);
        for (auto& [edge, face] : wedgeFaces) {
            std::vector<Handle(BRepTools_History)> steps{h};
            for (const TopoDS_Shape& image : Follow(steps, face, inResult))
                if (image.ShapeType() == TopAbs_FACE) made.push_back({edge, image});
        }
        if (made.empty()) QG_RAISE(QG_ERROR_blend_failed, "%s: the chamfers on body %u cannot be made.", fn, body);
    }
    // Chamfers run on along edges that continue smoothly; where they reach
    // behind a limit they are cut back to it.
    bool limited = false;
    for (const gp_Pln& p : planes)
        for (auto& m : made) limited = limited || ReachesBehind(m.second, p);
    if (limited) {
        std::vector<Handle(BRepTools_History)> steps;
        result = KeepInFront(fn, original, result, planes, steps);
        if (!IsValid(result))
            QG_RAISE(QG_ERROR_blend_failed, "%s: the chamfers on body %u cannot be stopped at their limits.", fn, body);
        TopTools_IndexedMapOfShape inResult = SubShapes(result);
        // The chamfer faces are tools of the first step; follow them through.
        std::vector<std::pair<tag_t, TopoDS_Shape>> kept;
        for (auto& [edge, face] : made)
            for (const TopoDS_Shape& image : Follow(steps, face, inResult))
                if (image.ShapeType() == TopAbs_FACE) kept.push_back({edge, image});
        made = kept;
        h = steps.back();
    }
    Track track;
    ReplaceBodyShape(body, result, h, &track);
    Tracker tracker(tracking);
    tracker.Add(track);
    std::vector<tag_t> faces;
    for (auto& [edge, shape] : made) {
        tag_t face = TagOfSubShape(body, shape);
        if (!face || std::find(faces.begin(), faces.end(), face) != faces.end()) continue;
        faces.push_back(face);
        tracker.Add(QG_TRACK_create, edge ? std::vector<tag_t>{edge} : std::vector<tag_t>{}, {face});
    }
    b.bodyData->chamfers.clear();
    tracker.HandOut();
    SetResult(results, QG_local_status_ok);
    if (n_blend_faces) HandOut(fn, faces, n_blend_faces, blend_faces);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
