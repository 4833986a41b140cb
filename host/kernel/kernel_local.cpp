// Local operations that Open CASCADE has no single algorithm for: moving a
// face with its neighbours, replacing a face by a sheet's surface, extending
// a sheet across its edges, and extending a surface. Each is built from its
// algorithms (prisms, booleans, splitting, unifying, face extension,
// sewing); the methods and their limits are in README.md.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_BoundedSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <map>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

double Diagonal(const TopoDS_Shape& s) {
    Bnd_Box box;
    BRepBndLib::Add(s, box);
    if (box.IsVoid()) return 1;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return std::max(gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)), 10 * LinearPrecision());
}

// The direction in which the face's neighbours run away from it: the common
// direction of the straight edges that meet the face's vertices from
// outside it, pointing towards the face; else the face's outward normal.
gp_Vec ExtensionDirection(const TopoDS_Shape& body, const TopoDS_Face& face) {
    TopTools_IndexedDataMapOfShapeListOfShape vertexEdges;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
    TopTools_IndexedMapOfShape own;
    TopExp::MapShapes(face, TopAbs_EDGE, own);
    TopTools_IndexedMapOfShape verts;
    TopExp::MapShapes(face, TopAbs_VERTEX, verts);
    gp_Vec common;
    bool found = false;
    for (int i = 1; i <= verts.Extent(); ++i) {
        int k = vertexEdges.FindIndex(verts(i));
        if (k == 0) continue;
        for (TopTools_ListIteratorOfListOfShape it(vertexEdges(k)); it.More(); it.Next()) {
            if (own.Contains(it.Value())) continue;
            BRepAdaptor_Curve c(TopoDS::Edge(it.Value()));
            if (c.GetType() != GeomAbs_Line) return FaceMiddleNormal(face);
            TopoDS_Vertex a, b;
            TopExp::Vertices(TopoDS::Edge(it.Value()), a, b);
            // From the end away from the face to the end on it.
            gp_Vec d = a.IsSame(verts(i)) ? gp_Vec(BRep_Tool::Pnt(b), BRep_Tool::Pnt(a))
                                          : gp_Vec(BRep_Tool::Pnt(a), BRep_Tool::Pnt(b));
            if (d.Magnitude() < gp::Resolution()) continue;
            d.Normalize();
            if (!found) {
                common = d;
                found = true;
            } else if (!common.IsParallel(d, 1e-9) || common.Dot(d) < 0) {
                return FaceMiddleNormal(face);
            }
        }
    }
    return found ? common : FaceMiddleNormal(face);
}

// Which side of the face's plane-like surface a position lies: +1 along the
// normal.
int Side(const TopoDS_Face& f, const gp_Pnt& p) {
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), f);
    if (!d.IsDone() || d.NbSolution() == 0 || d.Value() < LinearPrecision()) return 0;
    gp_Pnt q = d.PointOnShape2(1);
    gp_Vec n;
    if (!FaceNormalNear(f, q, n)) return 0;
    return gp_Vec(q, p).Dot(n) > 0 ? 1 : -1;
}

struct Replaced {
    TopoDS_Shape result;
    Handle(BRepTools_History) history;  // from the body's faces, edges and vertices
    std::vector<TopoDS_Shape> newFaces; // the faces that took the old face's place
};

// The body with one face's surface replaced by the tool face's (which must
// reach across the body where the face will lie): the body extended past
// the face along its neighbours' direction, split by the tool and cut back
// to what lies behind it, the neighbours merged with their extensions.
Replaced ReplaceFace(const char* fn, const TopoDS_Shape& body, const TopoDS_Face& face, TopoDS_Face tool) {
    gp_Vec out = ExtensionDirection(body, face);
    // The tool faces outwards, where the face's side of the body is.
    gp_Vec toolNormal = FaceMiddleNormal(tool);
    if (toolNormal.Dot(out) < 0) tool.Reverse();
    double reach = 3 * Diagonal(body);
    BRepPrimAPI_MakePrism prism(face, out * reach);
    BRepAlgoAPI_Fuse fuse(body, prism.Shape());
    if (!fuse.IsDone() || fuse.HasErrors())
        QG_RAISE(QG_ERROR_local_op_failed, "%s: the body cannot be extended past the face.", fn);
    BRepAlgoAPI_Splitter splitter;
    if (!RunAgainst(splitter, fuse.Shape(), {tool}))
        QG_RAISE(QG_ERROR_local_op_failed, "%s: the body cannot be cut by the new surface.", fn);
    Handle(BRepTools_History) hSplit = splitter.History();
    TopTools_MapOfShape onTool;
    onTool.Add(tool);
    for (TopTools_ListIteratorOfListOfShape it(hSplit->Modified(tool)); it.More(); it.Next()) onTool.Add(it.Value());
    // The region the face sweeps through as it moves: its prism both ways.
    // Material on the far side of the new surface is cut back only there;
    // what lies beside the face (a neighbour the new surface merely crosses,
    // as when one half of a split end face turns outwards) stays.
    const TopoDS_Shape ahead = BRepPrimAPI_MakePrism(face, out * reach).Shape();
    const TopoDS_Shape behind = BRepPrimAPI_MakePrism(face, out * -reach).Shape();
    auto inSweep = [&](const TopoDS_Shape& piece) {
        for (const TopoDS_Shape* column : {&ahead, &behind}) {
            BRepAlgoAPI_Common common(piece, *column);
            if (!common.IsDone() || common.HasErrors()) return true;
            GProp_GProps props;
            BRepGProp::VolumeProperties(common.Shape(), props);
            if (props.Mass() > LinearPrecision() * LinearPrecision() * Diagonal(piece)) return true;
        }
        return false;
    };
    std::vector<TopoDS_Shape> kept, beside;
    for (TopExp_Explorer ex(splitter.Shape(), TopAbs_SOLID); ex.More(); ex.Next()) {
        int side = 0;
        for (TopExp_Explorer fe(ex.Current(), TopAbs_FACE); fe.More() && side == 0; fe.Next())
            if (onTool.Contains(fe.Current())) side = FaceMiddleNormal(TopoDS::Face(fe.Current())).Dot(FaceMiddleNormal(tool)) > 0 ? -1 : 1;
        if (side == 0)
            for (TopExp_Explorer ve(ex.Current(), TopAbs_VERTEX); ve.More() && side == 0; ve.Next())
                side = Side(tool, BRep_Tool::Pnt(TopoDS::Vertex(ve.Current())));
        if (side < 0) kept.push_back(ex.Current());
        else if (!inSweep(ex.Current())) beside.push_back(ex.Current());
    }
    if (kept.size() != 1)
        QG_RAISE(QG_ERROR_local_op_failed, "%s: the new surface leaves %zu pieces of the body, not one.", fn,
                 kept.size());
    std::vector<Handle(BRepTools_History)> toKept{fuse.History(), hSplit};
    TopoDS_Shape whole = kept.front();
    TopTools_MapOfShape seams;
    if (!beside.empty()) {
        // Put back what lies beside the face; the faces the new surface
        // split there are one face again.
        BRepAlgoAPI_Fuse glue;
        if (!RunAgainst(glue, whole, beside))
            QG_RAISE(QG_ERROR_local_op_failed, "%s: the body cannot be joined again beside the face.", fn);
        toKept.push_back(glue.History());
        whole = glue.Shape();
        TopTools_IndexedMapOfShape wholeEdges = SubShapes(whole);
        for (const TopoDS_Shape& piece : beside)
            for (TopExp_Explorer fe(piece, TopAbs_FACE); fe.More(); fe.Next()) {
                if (!onTool.Contains(fe.Current())) continue;
                for (TopExp_Explorer ee(fe.Current(), TopAbs_EDGE); ee.More(); ee.Next())
                    for (const TopoDS_Shape& img : Follow({glue.History()}, ee.Current(), wholeEdges)) seams.Add(img);
            }
    }
    // Merge each neighbour with its extension: across the old face's edges only.
    TopTools_IndexedMapOfShape faceEdges;
    TopExp::MapShapes(face, TopAbs_EDGE, faceEdges);
    for (int i = 1; i <= faceEdges.Extent(); ++i)
        for (const TopoDS_Shape& img : Follow(toKept, faceEdges(i), SubShapes(whole))) seams.Add(img);
    Handle(BRepTools_History) hMerge;
    TopoDS_Shape merged = MergeAcross(whole, seams, hMerge);
    Replaced r;
    r.result = merged;
    std::vector<Handle(BRepTools_History)> steps = toKept;
    steps.push_back(hMerge);
    r.history = Compose(steps, body, r.result);
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(r.result, TopAbs_FACE, resultFaces);
    std::vector<Handle(BRepTools_History)> fromTool(steps.begin() + 1, steps.end());
    r.newFaces = Follow(fromTool, tool, resultFaces);
    for (const TopoDS_Shape& f : r.newFaces) r.history->AddModified(face, f);
    if (r.newFaces.empty()) QG_RAISE(QG_ERROR_local_op_failed, "%s: the new surface does not bound the body.", fn);
    if (!IsValid(r.result)) QG_RAISE(QG_ERROR_local_op_failed, "%s: replacing the face gives no valid body.", fn);
    return r;
}

// Commits a replaced face: the face keeps its tag on its (first) new face;
// its modify record comes first.
void CommitReplaced(tag_t body, tag_t face, const Replaced& r, Tracker& tracker) {
    Track track;
    ReplaceBodyShape(body, r.result, r.history, &track);
    Track first, rest;
    for (const TrackEntry& e : track) (e.oldTag == face ? first : rest).push_back(e);
    tracker.Add(first);
    tracker.Add(rest);
}

}  // namespace

int QG_FACE_replace_with_sheet(int n_faces, const tag_t* faces, const tag_t* sheets, const QG_local_o_t* options,
                               QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    ExpectCount(fn, n_faces, "the number of faces", false);
    ExpectPtr(fn, faces, "the face array");
    ExpectPtr(fn, sheets, "the sheet array");
    tag_t body = NULL_TAG;
    for (int i = 0; i < n_faces; ++i) {
        Entity& f = Expect(fn, faces[i], QG_CLASS_face, "face");
        ExpectSameBody(fn, body, f, "faces");
        Entity& s = Expect(fn, sheets[i], QG_CLASS_body, "sheet");
        if (BodyType(s.shape) != QG_BODY_type_sheet || Cache(s).faces.Extent() != 1)
            QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet of one face.", fn, sheets[i]);
    }
    if (BodyType(At(body).shape) != QG_BODY_type_solid)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a solid.", fn, body);
    if (options) ExpectVersion(fn, options->o_t_version, 1, 2);
    QG_TRY
    // All faces are replaced on shapes first; the body changes at the end.
    TopoDS_Shape shape = At(body).shape;
    std::vector<Replaced> steps;
    std::vector<TopoDS_Shape> current;
    for (int i = 0; i < n_faces; ++i) current.push_back(At(faces[i]).shape);
    for (int i = 0; i < n_faces; ++i) {
        TopoDS_Face tool = TopoDS::Face(Cache(At(sheets[i])).faces(1));
        Replaced r = ReplaceFace(fn, shape, TopoDS::Face(current[i]), tool);
        // Later faces follow this step.
        TopTools_IndexedMapOfShape now;
        TopExp::MapShapes(r.result, TopAbs_FACE, now);
        for (int j = i + 1; j < n_faces; ++j) {
            std::vector<TopoDS_Shape> imgs = Follow({r.history}, current[j], now);
            if (imgs.empty()) QG_RAISE(QG_ERROR_local_op_failed, "%s: face %u was lost on the way.", fn, faces[j]);
            current[j] = imgs.front();
        }
        shape = r.result;
        steps.push_back(r);
    }
    Replaced all;
    all.result = shape;
    std::vector<Handle(BRepTools_History)> hs;
    for (const Replaced& r : steps) hs.push_back(r.history);
    all.history = Compose(hs, At(body).shape, shape);
    Tracker tracker(tracking);
    CommitReplaced(body, faces[0], all, tracker);
    tracker.HandOut();
    SetResult(results, QG_local_status_ok);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_transform(int n_faces, const tag_t* faces, const tag_t* transfs, const QG_local_o_t* options,
                      QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    ExpectCount(fn, n_faces, "the number of faces", false);
    ExpectPtr(fn, faces, "the face array");
    ExpectPtr(fn, transfs, "the transform array");
    tag_t body = NULL_TAG;
    for (int i = 0; i < n_faces; ++i) {
        Entity& f = Expect(fn, faces[i], QG_CLASS_face, "face");
        ExpectSameBody(fn, body, f, "faces");
        ExpectSimilarity(fn, transfs[i]);
    }
    if (BodyType(At(body).shape) != QG_BODY_type_solid)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a solid.", fn, body);
    double tolerance = LinearPrecision();
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 2);
        tolerance = ToleranceOf(fn, options->tolerance);
    }
    QG_TRY
    TopoDS_Shape shape = At(body).shape;
    std::vector<Handle(BRepTools_History)> hs;
    std::vector<TopoDS_Shape> current;
    for (int i = 0; i < n_faces; ++i) current.push_back(At(faces[i]).shape);
    for (int i = 0; i < n_faces; ++i) {
        const TopoDS_Face& f = TopoDS::Face(current[i]);
        const gp_Trsf& t = ExpectSimilarity(fn, transfs[i]);
        Handle(Geom_Surface) s = BRep_Tool::Surface(f);
        Handle(Geom_Surface) moved = Handle(Geom_Surface)::DownCast(s->Transformed(t));
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(s);
        Handle(BRepTools_History) h;
        TopoDS_Shape result;
        if (!plane.IsNull() && gp_Vec(plane->Pln().Axis().Direction())
                                   .IsParallel(gp_Vec(Handle(Geom_Plane)::DownCast(moved)->Pln().Axis().Direction()),
                                               Precision::Angular())) {
            // A plane moved parallel to itself: an offset of the face.
            gp_Vec n = FaceMiddleNormal(f);
            double d = gp_Vec(plane->Pln().Location(), Handle(Geom_Plane)::DownCast(moved)->Pln().Location()).Dot(n);
            if (std::fabs(d) <= LinearPrecision()) continue;
            OffsetRun run = OffsetFaces(fn, shape, {{f, d}}, tolerance);
            result = run.result;
            h = run.history;
        } else {
            Replaced r = ReplaceFace(fn, shape, f, FaceOverBox(fn, moved, shape));
            result = r.result;
            h = r.history;
        }
        TopTools_IndexedMapOfShape now;
        TopExp::MapShapes(result, TopAbs_FACE, now);
        for (int j = i + 1; j < n_faces; ++j) {
            std::vector<TopoDS_Shape> imgs = Follow({h}, current[j], now);
            if (imgs.empty()) QG_RAISE(QG_ERROR_local_op_failed, "%s: face %u was lost on the way.", fn, faces[j]);
            current[j] = imgs.front();
        }
        hs.push_back(h);
        shape = result;
    }
    Tracker tracker(tracking);
    if (!hs.empty()) {
        Replaced all;
        all.result = shape;
        all.history = Compose(hs, At(body).shape, shape);
        CommitReplaced(body, faces[0], all, tracker);
    }
    tracker.HandOut();
    SetResult(results, QG_local_status_ok);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// --- Extending sheets -----------------------------------------------------------------

// A planar face bounded by straight edges, its outer loop moved out by the
// distance at the chosen edges (the others stay on their lines, lengthened
// or shortened to meet): the new face and, for each edge of the outer loop,
// its new edge.
bool ExtendPolygon(const TopoDS_Face& face, const TopTools_MapOfShape& chosen, double d, TopoDS_Face& out,
                   std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>& edgeImages) {
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
    if (plane.IsNull()) return false;
    TopoDS_Wire outer = BRepTools::OuterWire(face);
    gp_Vec n(plane->Pln().Axis().Direction());
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    std::vector<TopoDS_Edge> edges;
    std::vector<gp_Pnt> starts;
    std::vector<gp_Vec> dirs;
    for (BRepTools_WireExplorer we(outer, face); we.More(); we.Next()) {
        const TopoDS_Edge& e = we.Current();
        BRepAdaptor_Curve c(e);
        if (c.GetType() != GeomAbs_Line) return false;
        gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(e, Standard_True));
        gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(e, Standard_True));
        gp_Vec u(a, b);
        if (u.Magnitude() < gp::Resolution()) return false;
        u.Normalize();
        // Outward across the edge, the loop running round the normal.
        gp_Vec o = u.Crossed(n);
        gp_Pnt moved = chosen.Contains(e) ? a.Translated(o * d) : a;
        edges.push_back(e);
        starts.push_back(moved);
        dirs.push_back(u);
    }
    size_t m = edges.size();
    if (m < 3) return false;
    // The corner before edge i: where line i-1 meets line i.
    std::vector<gp_Pnt> corners(m);
    for (size_t i = 0; i < m; ++i) {
        size_t p = (i + m - 1) % m;
        gp_Vec w(starts[p], starts[i]);
        gp_Vec cr = dirs[p].Crossed(dirs[i]);
        if (cr.SquareMagnitude() < 1e-20) {
            corners[i] = starts[i];  // collinear edges keep their joint
            continue;
        }
        double t = w.Crossed(dirs[i]).Dot(cr) / cr.SquareMagnitude();
        corners[i] = starts[p].Translated(dirs[p] * t);
    }
    BRepBuilderAPI_MakePolygon poly;
    for (const gp_Pnt& c : corners) poly.Add(c);
    poly.Close();
    if (!poly.IsDone()) return false;
    BRepBuilderAPI_MakeFace mf(plane->Pln(), poly.Wire(), Standard_True);
    for (TopoDS_Iterator it(face); it.More(); it.Next())
        if (!it.Value().IsSame(outer)) mf.Add(TopoDS::Wire(it.Value()));
    if (!mf.IsDone()) return false;
    out = mf.Face();
    // The edges' curves on the new plane, made once here rather than
    // projected anew by every check and later use of the sheet.
    TopTools_ListOfShape onPlane;
    for (TopExp_Explorer e(out, TopAbs_EDGE); e.More(); e.Next()) onPlane.Append(e.Current());
    BRepLib::BuildPCurveForEdgesOnPlane(onPlane, out);
    if (gp_Vec(plane->Pln().Axis().Direction()).Dot(n) < 0) out.Reverse();
    // The polygon's edges in order: edge i runs from corner i to corner i+1.
    std::vector<TopoDS_Shape> made;
    for (BRepTools_WireExplorer we(poly.Wire()); we.More(); we.Next()) made.push_back(we.Current());
    if (made.size() != m) return false;
    for (size_t i = 0; i < m; ++i) edgeImages.push_back({edges[i], made[i]});
    return true;
}

// A polynomial surface of one span (a Bezier patch, or a B-surface without
// inner knots or weights, as a four-point surface's bilinear patch) grown by
// continuing its own polynomial over the parameter box widened on the chosen
// sides (u min, u max, v min, v max), each far enough that it reaches the
// distance everywhere along that side. The grown face lies on the same
// surface and keeps its degree: an extension blended onto the side raises
// the degree and adds spans, and the offsets and intersections of such a
// face later cost a hundred times as much. False for any other surface.
bool ExtendPolynomialPatch(const TopoDS_Face& face, const bool sides[4], double d, double u0, double u1, double v0,
                           double v1, TopoDS_Face& out) {
    TopLoc_Location loc;
    const Handle(Geom_Surface) s = BRep_Tool::Surface(face, loc);
    Handle(Geom_BezierSurface) patch = Handle(Geom_BezierSurface)::DownCast(s);
    double ua = 0, ub = 1, va = 0, vb = 1;  // the surface's span, as the patch's [0, 1]
    if (patch.IsNull()) {
        Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s);
        if (b.IsNull() || b->IsUPeriodic() || b->IsVPeriodic() || b->NbUKnots() != 2 || b->NbVKnots() != 2)
            return false;
        TColgp_Array2OfPnt poles(1, b->NbUPoles(), 1, b->NbVPoles());
        b->Poles(poles);
        if (b->IsURational() || b->IsVRational() || b->NbUPoles() != b->UDegree() + 1 ||
            b->NbVPoles() != b->VDegree() + 1)
            return false;
        patch = new Geom_BezierSurface(poles);
        b->Bounds(ua, ub, va, vb);
    }
    if (patch->IsURational() || patch->IsVRational()) return false;
    // The face's box and the widening in the patch's parameters.
    double box[4] = {(u0 - ua) / (ub - ua), (u1 - ua) / (ub - ua), (v0 - va) / (vb - va), (v1 - va) / (vb - va)};
    for (int side = 0; side < 4; ++side) {
        if (!sides[side]) continue;
        const bool inU = side < 2;
        // The slowest the surface runs across this side, sampled along it.
        double slowest = RealLast();
        const int n = 9;
        for (int i = 0; i < n; ++i) {
            const double along = inU ? box[2] + (box[3] - box[2]) * i / (n - 1) : box[0] + (box[1] - box[0]) * i / (n - 1);
            const double at = box[side];
            gp_Pnt p;
            gp_Vec du, dv;
            patch->D1(inU ? at : along, inU ? along : at, p, du, dv);
            slowest = std::min(slowest, (inU ? du : dv).Magnitude());
        }
        if (!(slowest > Precision::Confusion())) return false;
        const double step = d / slowest;
        box[side] += side % 2 == 0 ? -step : step;
    }
    Handle(Geom_BezierSurface) grown = Handle(Geom_BezierSurface)::DownCast(patch->Copy());
    grown->Segment(box[0], box[1], box[2], box[3]);
    Handle(Geom_Surface) placed = GeomConvert::SurfaceToBSplineSurface(grown);
    if (!loc.IsIdentity()) placed = Handle(Geom_Surface)::DownCast(placed->Transformed(loc.Transformation()));
    BRepBuilderAPI_MakeFace mf(placed, LinearPrecision());
    if (!mf.IsDone()) return false;
    out = mf.Face();
    out.Orientation(face.Orientation());
    return true;
}

// A face whose edges lie on the sides of its parameter box, grown beyond
// the sides that carry chosen edges (the surface extended where needed).
bool ExtendOnSurface(const TopoDS_Face& face, const TopTools_MapOfShape& chosen, double d, TopoDS_Face& out) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    bool sides[4] = {false, false, false, false};  // u min, u max, v min, v max
    double tol = 1e-9 * std::max(1.0, std::max(u1 - u0, v1 - v0));
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        double f, l;
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, face, f, l);
        if (pc.IsNull()) return false;
        gp_Pnt2d a = pc->Value(f), b = pc->Value(l), m = pc->Value(0.5 * (f + l));
        int side = -1;
        if (std::fabs(a.X() - u0) < tol && std::fabs(b.X() - u0) < tol && std::fabs(m.X() - u0) < tol) side = 0;
        if (std::fabs(a.X() - u1) < tol && std::fabs(b.X() - u1) < tol && std::fabs(m.X() - u1) < tol) side = 1;
        if (std::fabs(a.Y() - v0) < tol && std::fabs(b.Y() - v0) < tol && std::fabs(m.Y() - v0) < tol) side = 2;
        if (std::fabs(a.Y() - v1) < tol && std::fabs(b.Y() - v1) < tol && std::fabs(m.Y() - v1) < tol) side = 3;
        if (side < 0) return false;  // a trimmed face: its boundary is not its parameter box
        if (chosen.Contains(e)) sides[side] = true;
    }
    if (ExtendPolynomialPatch(face, sides, d, u0, u1, v0, v1, out)) return true;
    BRepLib::ExtendFace(face, d, sides[0], sides[1], sides[2], sides[3], out);
    return !out.IsNull();
}

}  // namespace

int QG_BODY_extend(tag_t body, int n_edges, const tag_t* edges, const QG_BODY_extend_o_t* options,
                   QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectCount(fn, n_edges, "the number of edges", false);
    ExpectPtr(fn, edges, "the edge array");
    ExpectPtr(fn, options, "the options");
    ExpectVersion(fn, options->o_t_version, 1, 9);
    if (BodyType(b.shape) != QG_BODY_type_sheet) QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, body);
    BodyCache& c = Cache(b);
    TopTools_MapOfShape chosen;
    for (int i = 0; i < n_edges; ++i) {
        Entity& e = Expect(fn, edges[i], QG_CLASS_edge, "edge");
        if (e.body != body) QG_RAISE(QG_ERROR_not_same_body, "%s: edge %u is not an edge of body %u.", fn, edges[i], body);
        int k = c.edgeFaces.FindIndex(e.shape);
        if (k == 0 || c.edgeFaces(k).Extent() != 1)
            QG_RAISE(QG_ERROR_bad_value, "%s: edge %u is not on the sheet's boundary.", fn, edges[i]);
        chosen.Add(e.shape);
    }
    double distance = 0;
    Handle(Geom_Surface) bound;
    if (options->bound == QG_extend_bound_surface) {
        bound = SurfaceOf(fn, options->bound_surface);
    } else if (options->bound == 0 || options->bound == QG_extend_bound_distance) {
        ExpectFinite(fn, options->distance, "the distance");
        distance = options->distance;
        if (distance <= LinearPrecision())
            QG_RAISE(QG_ERROR_bad_value, "%s: the extension distance %g is not positive.", fn, distance);
    } else {
        QG_RAISE(QG_ERROR_bad_option, "%s: %d is not an extension bound.", fn, options->bound);
    }
    QG_TRY
    double reach = bound.IsNull() ? distance : 3 * Diagonal(b.shape) + Diagonal(FaceOverBox(fn, bound, b.shape));
    // Each face with chosen edges is grown on its own.
    Handle(BRepTools_History) h = new BRepTools_History;
    std::vector<TopoDS_Shape> faces;
    for (int i = 1; i <= c.faces.Extent(); ++i) {
        const TopoDS_Face& f = TopoDS::Face(c.faces(i));
        TopTools_MapOfShape mine;
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
            if (chosen.Contains(ex.Current())) mine.Add(ex.Current());
        if (mine.IsEmpty()) {
            faces.push_back(f);
            continue;
        }
        TopoDS_Face grown;
        std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> images;
        if (!ExtendPolygon(f, mine, reach, grown, images) && !ExtendOnSurface(f, mine, reach, grown))
            QG_RAISE(QG_ERROR_extend_failed,
                     "%s: face %u can only be extended when it is planar with straight edges or bounded by its "
                     "parameter box.",
                     fn, TagOfSubShape(body, f));
        h->AddModified(f, grown);
        for (auto& [old, img] : images) h->AddModified(old, img);
        faces.push_back(grown);
    }
    TopoDS_Shape result = faces.size() == 1 ? faces.front() : TopoDS_Shape(MakeCompound(faces));
    std::vector<Handle(BRepTools_History)> steps{h};
    if (faces.size() > 1) {
        // The faces share their edges again.
        BRepBuilderAPI_Sewing sew(10 * LinearPrecision());
        sew.Add(result);
        sew.Perform();
        Handle(BRepTools_History) hs = new BRepTools_History;
        TopTools_IndexedMapOfShape subs = SubShapes(result);
        for (int k = 1; k <= subs.Extent(); ++k) {
            bool face = subs(k).ShapeType() == TopAbs_FACE;
            if (face ? sew.IsModified(subs(k)) : sew.IsModifiedSubShape(subs(k))) {
                TopoDS_Shape img = face ? sew.Modified(subs(k)) : sew.ModifiedSubShape(subs(k));
                if (!img.IsNull() && !img.IsSame(subs(k)) && img.ShapeType() == subs(k).ShapeType())
                    hs->AddModified(subs(k), img);
            }
        }
        result = sew.SewedShape();
        steps.push_back(hs);
    }
    if (!bound.IsNull()) {
        // Grown far past the surface: cut back to it, keeping what holds the
        // old faces.
        TopoDS_Face wall = FaceOverBox(fn, bound, result);
        BRepAlgoAPI_Splitter splitter;
        if (!RunAgainst(splitter, result, {wall}))
            QG_RAISE(QG_ERROR_extend_failed, "%s: the extended sheet cannot be cut at the surface.", fn);
        Handle(BRepTools_History) hsplit = splitter.History();
        std::vector<TopoDS_Shape> keep;
        TopTools_IndexedMapOfShape pieceFaces;
        TopExp::MapShapes(splitter.Shape(), TopAbs_FACE, pieceFaces);
        for (int i = 1; i <= pieceFaces.Extent(); ++i) {
            // A piece stays when it covers a point of an old face.
            const TopoDS_Face& piece = TopoDS::Face(pieceFaces(i));
            bool holds = false;
            for (int k = 1; k <= c.faces.Extent() && !holds; ++k) {
                GProp_GProps g;
                BRepGProp::SurfaceProperties(c.faces(k), g);
                BRepExtrema_DistShapeShape dd(BRepBuilderAPI_MakeVertex(g.CentreOfMass()).Vertex(), piece);
                holds = dd.IsDone() && dd.NbSolution() > 0 && dd.Value() < 10 * LinearPrecision();
            }
            if (holds) keep.push_back(piece);
        }
        if (keep.empty()) QG_RAISE(QG_ERROR_extend_failed, "%s: the surface cuts the sheet's own faces away.", fn);
        result = keep.size() == 1 ? keep.front() : TopoDS_Shape(MakeCompound(keep));
        steps.push_back(hsplit);
        // The chosen edges go to the new boundary on the surface.
        TopTools_IndexedMapOfShape resultEdges;
        TopExp::MapShapes(result, TopAbs_EDGE, resultEdges);
        Handle(BRepTools_History) hw = new BRepTools_History;
        for (int k = 1; k <= resultEdges.Extent(); ++k) {
            BRepAdaptor_Curve ce(TopoDS::Edge(resultEdges(k)));
            gp_Pnt mid = ce.Value(0.5 * (ce.FirstParameter() + ce.LastParameter()));
            BRepExtrema_DistShapeShape dd(BRepBuilderAPI_MakeVertex(mid).Vertex(), wall);
            if (!dd.IsDone() || dd.NbSolution() == 0 || dd.Value() > 10 * LinearPrecision()) continue;
            // The chosen edge whose moved image this edge replaces: the nearest.
            double best = RealLast();
            TopoDS_Shape source;
            for (int i = 0; i < n_edges; ++i) {
                BRepExtrema_DistShapeShape de(BRepBuilderAPI_MakeVertex(mid).Vertex(), At(edges[i]).shape);
                if (de.IsDone() && de.NbSolution() > 0 && de.Value() < best) {
                    best = de.Value();
                    source = At(edges[i]).shape;
                }
            }
            if (!source.IsNull()) hw->AddModified(source, resultEdges(k));
        }
        // Every entity follows the growth, the sewing and the cut, except
        // the chosen edges, which go to the new boundary on the surface.
        Handle(BRepTools_History) total = Compose(steps, b.shape, result);
        Handle(BRepTools_History) clean = new BRepTools_History;
        TopTools_IndexedMapOfShape before = SubShapes(b.shape), now = SubShapes(result);
        for (int k = 1; k <= before.Extent(); ++k) {
            std::vector<TopoDS_Shape> imgs;
            if (chosen.Contains(before(k))) {
                for (TopTools_ListIteratorOfListOfShape it(hw->Modified(before(k))); it.More(); it.Next())
                    imgs.push_back(it.Value());
            } else {
                imgs = Follow({total}, before(k), now);
            }
            for (const TopoDS_Shape& img : imgs)
                if (!img.IsSame(before(k))) clean->AddModified(before(k), img);
        }
        steps = {clean};
    }
    if (!IsValid(result)) QG_RAISE(QG_ERROR_extend_failed, "%s: the extended sheet is not valid.", fn);
    Handle(BRepTools_History) total = Compose(steps, b.shape, result);
    CommitInPlace(body, result, total, tracking, results);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SURF_extend(tag_t surf, const QG_BOX_t* box, const QG_SURF_extend_o_t* options) try {
    const char* fn = __func__;
    Entity& s = Expect(fn, surf, QG_CLASS_surf, "surface");
    ExpectPtr(fn, box, "the box");
    for (double v : box->coord) ExpectFinite(fn, v, "a box coordinate");
    if (s.owner && Find(s.owner))
        QG_RAISE(QG_ERROR_geometry_attached, "%s: surface %u belongs to a face; extend a copy of it.", fn, surf);
    if (options) ExpectVersion(fn, options->o_t_version, 1, 2);
    QG_TRY
    Handle(Geom_Surface) g = s.surf;
    double u0, u1, v0, v1;
    g->Bounds(u0, u1, v0, v1);
    bool finite = !Precision::IsInfinite(u0) || !Precision::IsInfinite(u1) || !Precision::IsInfinite(v0) ||
                  !Precision::IsInfinite(v1);
    Handle(Geom_BoundedSurface) bounded = Handle(Geom_BoundedSurface)::DownCast(g->Copy());
    if (bounded.IsNull() || !finite) return 0;  // infinite or closed surfaces reach everywhere already
    // Each side grows by the distance from the surface to the far corner of the box.
    gp_Pnt lo(box->coord[0], box->coord[1], box->coord[2]), hi(box->coord[3], box->coord[4], box->coord[5]);
    double reach = lo.Distance(hi);
    Bnd_Box own;
    BRepBndLib::Add(BRepBuilderAPI_MakeFace(g, LinearPrecision()).Face(), own);
    double x0, y0, z0, x1, y1, z1;
    own.Get(x0, y0, z0, x1, y1, z1);
    reach += gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
    for (int side = 0; side < 4; ++side) {
        bool inU = side < 2, after = side % 2 == 1;
        if ((inU && g->IsUPeriodic()) || (!inU && g->IsVPeriodic())) continue;
        GeomLib::ExtendSurfByLength(bounded, reach, 1, inU, after);
    }
    if (bounded.IsNull()) QG_RAISE(QG_ERROR_extend_failed, "%s: surface %u cannot be extended.", fn, surf);
    s.surf = bounded;
    s.cls = ClassOfSurface(bounded);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
