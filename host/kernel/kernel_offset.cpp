// Offsets and thickening: bodies and faces moved along their normals, and
// sheets turned into solids.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepLib.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepOffset_MakeSimpleOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

// Whether moving the face by d along its normal collapses it: somewhere the
// surface bends towards that side with a radius of curvature of at most |d|.
bool Collapses(const TopoDS_Face& face, double d) {
    if (std::fabs(d) <= LinearPrecision()) return false;
    BRepAdaptor_Surface s(face);
    if (s.GetType() == GeomAbs_Plane) return false;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    // Along the surface's own normal.
    double t = face.Orientation() == TopAbs_REVERSED ? -d : d;
    const int n = 5;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double u = u0 + (u1 - u0) * (i + 0.5) / n, v = v0 + (v1 - v0) * (j + 0.5) / n;
            BRepLProp_SLProps p(s, u, v, 2, LinearPrecision());
            if (!p.IsCurvatureDefined()) continue;
            // A curvature k bends the surface towards its normal when
            // positive: the centre of curvature lies at 1/k along it.
            for (double k : {p.MaxCurvature(), p.MinCurvature()})
                if (k * t >= 1 - 1e-9) return true;
        }
    return false;
}

void ExpectNoCollapse(const char* fn, tag_t body, const TopoDS_Shape& shape, double d, const char* what) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        if (Collapses(TopoDS::Face(faces(i)), d))
            QG_RAISE(QG_ERROR_offset_collapses, "%s: %s %g collapses face %u (its radius of curvature is smaller).",
                     fn, what, d, TagOfSubShape(body, faces(i)));
}

// The images of a sub-shape of the algorithm's input in its result, of the
// same kind: what it was modified into, or what was generated from it.
template <class Algo>
std::vector<TopoDS_Shape> ImagesOf(Algo& algo, const TopoDS_Shape& s, const TopTools_IndexedMapOfShape& result) {
    std::vector<TopoDS_Shape> out;
    for (const TopTools_ListOfShape* l : {&algo.Modified(s), &algo.Generated(s)})
        for (TopTools_ListIteratorOfListOfShape it(*l); it.More(); it.Next())
            if (it.Value().ShapeType() == s.ShapeType() && result.Contains(it.Value()))
                out.push_back(result(result.FindIndex(it.Value())));
    return out;
}

// A history of an offset: every face, edge and vertex of the input to its
// offset image.
template <class Algo>
Handle(BRepTools_History) OffsetHistory(Algo& algo, const TopoDS_Shape& input, const TopoDS_Shape& result) {
    Handle(BRepTools_History) h = new BRepTools_History;
    TopTools_IndexedMapOfShape in = SubShapes(input), out = SubShapes(result);
    for (int i = 1; i <= in.Extent(); ++i)
        for (const TopoDS_Shape& img : ImagesOf(algo, in(i), out))
            if (!img.IsSame(in(i))) h->AddModified(in(i), img);
    return h;
}

Handle(BRepTools_History) CopyHistory(const TopoDS_Shape& shape, BRepBuilderAPI_Copy& copier) {
    TopTools_ListOfShape args;
    args.Append(shape);
    return new BRepTools_History(args, copier);
}

// Offsets every face of the shape by d (a sheet's faces move, a solid grows
// or shrinks); the faces and edges of the input are untouched.
OffsetRun OffsetAll(const char* fn, const TopoDS_Shape& shape, double d, double tolerance) {
    BRepBuilderAPI_Copy copier(shape, Standard_True, Standard_False);
    BRepOffset_MakeOffset mo;
    mo.Initialize(copier.Shape(), d, tolerance, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Intersection,
                  Standard_False);
    mo.MakeOffsetShape();
    if (!mo.IsDone() || mo.Error() != BRepOffset_NoError)
        QG_RAISE(QG_ERROR_local_op_failed, "%s: the offset of %g cannot be made (Open CASCADE error %d).", fn, d,
                 static_cast<int>(mo.Error()));
    OffsetRun run;
    Handle(BRepTools_History) healing;
    run.result = ValidOrHealed(fn, mo.Shape(), QG_ERROR_local_op_failed, "the offset body", nullptr, healing);
    run.history = Compose({CopyHistory(shape, copier), OffsetHistory(mo, copier.Shape(), mo.Shape()), healing},
                          shape, run.result);
    return run;
}

}  // namespace

namespace Vemo {
namespace Kernel {

OffsetRun OffsetFaces(const char* fn, const TopoDS_Shape& shape,
                      const std::vector<std::pair<TopoDS_Shape, double>>& faces, double tolerance) {
    BRepBuilderAPI_Copy copier(shape, Standard_True, Standard_False);
    BRepOffset_MakeOffset mo;
    mo.Initialize(copier.Shape(), 0.0, tolerance, BRepOffset_Skin, Standard_True, Standard_False, GeomAbs_Intersection,
                  Standard_False);
    for (auto& [face, d] : faces) mo.SetOffsetOnFace(TopoDS::Face(copier.Modified(face).First()), d);
    mo.MakeOffsetShape();
    if (!mo.IsDone() || mo.Error() != BRepOffset_NoError)
        QG_RAISE(QG_ERROR_local_op_failed, "%s: the faces cannot be offset with their neighbours (Open CASCADE error %d).",
                 fn, static_cast<int>(mo.Error()));
    OffsetRun run;
    Handle(BRepTools_History) healing;
    run.result = ValidOrHealed(fn, mo.Shape(), QG_ERROR_local_op_failed, "the offset body", nullptr, healing);
    run.history = Compose({CopyHistory(shape, copier), OffsetHistory(mo, copier.Shape(), mo.Shape()), healing},
                          shape, run.result);
    return run;
}

}  // namespace Kernel
}  // namespace Vemo

int QG_BODY_offset(tag_t body, double distance, const QG_BODY_offset_o_t* options, QG_TRACK_r_t* tracking,
                   QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectFinite(fn, distance, "the distance");
    double tolerance = LinearPrecision();
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 12);
        tolerance = ToleranceOf(fn, options->tolerance);
    }
    int type = BodyType(b.shape);
    if (type != QG_BODY_type_sheet && type != QG_BODY_type_solid)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is neither a sheet nor a solid.", fn, body);
    QG_TRY
    if (std::fabs(distance) <= LinearPrecision()) {
        SetResult(results, QG_local_status_ok);
        return 0;
    }
    ExpectNoCollapse(fn, body, b.shape, distance, "the offset");
    OffsetRun run = OffsetAll(fn, b.shape, distance, tolerance);
    if (BodyType(run.result) != type)
        QG_RAISE(QG_ERROR_offset_collapses, "%s: the offset of %g leaves no %s.", fn, distance,
                 type == QG_BODY_type_solid ? "solid" : "sheet");
    CommitInPlace(body, run.result, run.history, tracking, results);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_offset(int n_faces, const tag_t* faces, const double* distances, const QG_BODY_offset_o_t* options,
                   QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    ExpectCount(fn, n_faces, "the number of faces", false);
    ExpectPtr(fn, faces, "the face array");
    ExpectPtr(fn, distances, "the distance array");
    tag_t bodyTag = NULL_TAG;
    for (int i = 0; i < n_faces; ++i) {
        Entity& f = Expect(fn, faces[i], QG_CLASS_face, "face");
        ExpectSameBody(fn, bodyTag, f, "faces");
        ExpectFinite(fn, distances[i], "a distance");
    }
    double tolerance = LinearPrecision();
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 12);
        tolerance = ToleranceOf(fn, options->tolerance);
    }
    Entity& b = At(bodyTag);
    int type = BodyType(b.shape);
    QG_TRY
    for (int i = 0; i < n_faces; ++i)
        if (Collapses(TopoDS::Face(At(faces[i]).shape), distances[i]))
            QG_RAISE(QG_ERROR_offset_collapses, "%s: the offset %g collapses face %u.", fn, distances[i], faces[i]);
    std::vector<std::pair<TopoDS_Shape, double>> moved;
    for (int i = 0; i < n_faces; ++i)
        if (std::fabs(distances[i]) > LinearPrecision()) moved.push_back({At(faces[i]).shape, distances[i]});
    if (moved.empty()) {
        SetResult(results, QG_local_status_ok);
        return 0;
    }
    OffsetRun run = OffsetFaces(fn, b.shape, moved, tolerance);
    if (BodyType(run.result) != type)
        QG_RAISE(QG_ERROR_local_op_failed, "%s: offsetting the faces changes the kind of body.", fn);
    TopoDS_Shape result = run.result;
    Handle(BRepTools_History) h = run.history;
    CommitInPlace(bodyTag, result, h, tracking, results);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// Whether every face of the shell lies in one plane with its outward normal
// the same way, which it returns: such a sheet thickens as a prism.
bool OnePlane(const TopoDS_Shape& shell, gp_Dir& normal) {
    bool first = true;
    gp_Pln plane;
    for (TopExp_Explorer ex(shell, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(ex.Current());
        BRepAdaptor_Surface s(face, Standard_False);
        if (s.GetType() != GeomAbs_Plane) return false;
        gp_Pln p = s.Plane();
        gp_Dir d = p.Axis().Direction();
        if (face.Orientation() == TopAbs_REVERSED) d.Reverse();
        if (first) {
            plane = p;
            normal = d;
            first = false;
        } else if (!d.IsEqual(normal, Precision::Angular()) || plane.Distance(p.Location()) > LinearPrecision()) {
            return false;
        }
    }
    return !first;
}

// The solid swept by the planar shell along v: the shell, its translate and
// a wall on each boundary edge. The sweep of a shell of several faces is a
// solid per face, with walls between them on the inner edges; those walls
// are left out and the outer faces, oriented as in their own solids, close
// one solid.
TopoDS_Shape PrismSolid(BRepPrimAPI_MakePrism& prism) {
    TopTools_IndexedDataMapOfShapeListOfShape faceSolids;
    TopExp::MapShapesAndUniqueAncestors(prism.Shape(), TopAbs_FACE, TopAbs_SOLID, faceSolids);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer solid(prism.Shape(), TopAbs_SOLID); solid.More(); solid.Next())
        for (TopExp_Explorer ex(solid.Current(), TopAbs_FACE); ex.More(); ex.Next())
            if (faceSolids.FindFromKey(ex.Current()).Extent() == 1) builder.Add(shell, ex.Current());
    shell.Closed(Standard_True);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    BRepLib::OrientClosedSolid(solid);
    return solid;
}

// A thickened sheet: the result and, for each face, edge and vertex of the
// thickened shell, its image on the front side (along the normals) and on
// the back side, and for each boundary edge its side face.
struct ThickRun {
    TopoDS_Shape result;
    std::map<int, TopoDS_Shape> front, back, side;  // keyed by index in the shell's map
};

}  // namespace

int QG_BODY_thicken(tag_t sheet, double front, double back, const QG_BODY_thicken_o_t* options,
                    QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    Entity& b = Expect(fn, sheet, QG_CLASS_body, "sheet");
    ExpectFinite(fn, front, "the front distance");
    ExpectFinite(fn, back, "the back distance");
    double tolerance = LinearPrecision();
    bool simple = false;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 10);
        if (options->tolerance != 0) tolerance = ToleranceOf(fn, options->tolerance);
        if (options->approach == QG_thicken_approach_simple)
            simple = true;
        else if (options->approach != 0 && options->approach != QG_thicken_approach_join)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a thickening approach.", fn, options->approach);
    }
    if (BodyType(b.shape) != QG_BODY_type_sheet)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, sheet);
    if (front + back <= LinearPrecision())
        QG_RAISE(QG_ERROR_bad_value, "%s: %g in front and %g behind give no thickness.", fn, front, back);
    QG_TRY
    ExpectNoCollapse(fn, sheet, b.shape, front, "the front distance");
    ExpectNoCollapse(fn, sheet, b.shape, -back, "the back distance");
    // The solid spans from `back` behind the sheet to `front` ahead of it:
    // the shell at one side is thickened across to the other.
    BRepBuilderAPI_Copy copier(b.shape, Standard_True, Standard_False);
    std::vector<Handle(BRepTools_History)> toBase{CopyHistory(b.shape, copier)};
    TopoDS_Shape base = copier.Shape();
    double thickness = front;
    bool baseIsFront = false;
    if (std::fabs(back) > 0 && std::fabs(front) == 0) {
        thickness = -back;
        baseIsFront = true;
    } else if (std::fabs(back) > 0) {
        OffsetRun behind = OffsetAll(fn, copier.Shape(), -back, tolerance);
        toBase.push_back(behind.history);
        base = behind.result;
        thickness = front + back;
    }
    TopoDS_Shape result;
    BRepOffset_MakeOffset mo;
    BRepOffset_MakeSimpleOffset so;
    // A flat sheet gives the same solid either way; the sweep costs far less
    // than the offset, which intersects every face with its neighbours.
    gp_Dir normal;
    const bool flat = OnePlane(base, normal);
    std::unique_ptr<BRepPrimAPI_MakePrism> prism;
    if (flat) {
        prism = std::make_unique<BRepPrimAPI_MakePrism>(base, gp_Vec(normal) * thickness, Standard_False,
                                                        Standard_True);
        if (!prism->IsDone())
            QG_RAISE(QG_ERROR_local_op_failed, "%s: the flat sheet cannot be swept across its thickness.", fn);
        result = PrismSolid(*prism);
    } else if (!simple) {
        mo.Initialize(base, thickness, tolerance, BRepOffset_Skin, Standard_False, Standard_False,
                      GeomAbs_Intersection, Standard_True);
        mo.MakeOffsetShape();
        if (!mo.IsDone() || mo.Error() != BRepOffset_NoError)
            QG_RAISE(QG_ERROR_local_op_failed, "%s: the sheet cannot be thickened (Open CASCADE error %d).", fn,
                     static_cast<int>(mo.Error()));
        result = mo.Shape();
    } else {
        so.Initialize(base, thickness);
        so.SetBuildSolidFlag(Standard_True);
        so.SetTolerance(tolerance);
        so.Perform();
        if (!so.IsDone())
            QG_RAISE(QG_ERROR_local_op_failed, "%s: the sheet cannot be thickened (%s).", fn,
                     so.GetErrorMessage().ToCString());
        result = so.GetResultShape();
        // The simple offset may close the solid inside out.
        TopExp_Explorer solids(result, TopAbs_SOLID);
        if (solids.More()) {
            TopoDS_Solid solid = TopoDS::Solid(solids.Current());
            BRepLib::OrientClosedSolid(solid);
            result = solid;
        }
    }
    if (!IsValid(result) || BodyType(result) != QG_BODY_type_solid)
        QG_RAISE(QG_ERROR_local_op_failed, "%s: thickening the sheet gives no valid solid.", fn);
    TopTools_IndexedMapOfShape resultFaces, resultEdges, resultVertices;
    TopExp::MapShapes(result, TopAbs_FACE, resultFaces);
    TopExp::MapShapes(result, TopAbs_EDGE, resultEdges);
    TopExp::MapShapes(result, TopAbs_VERTEX, resultVertices);
    auto present = [&](const TopoDS_Shape& s) -> TopoDS_Shape {
        if (s.IsNull()) return s;
        const TopTools_IndexedMapOfShape& m = s.ShapeType() == TopAbs_FACE   ? resultFaces
                                              : s.ShapeType() == TopAbs_EDGE ? resultEdges
                                                                             : resultVertices;
        int i = m.FindIndex(s);
        return i > 0 ? m(i) : TopoDS_Shape();
    };
    // The image of a base entity on the offset side, of its own kind.
    auto offsetOf = [&](const TopoDS_Shape& s) -> TopoDS_Shape {
        if (flat) return present(prism->LastShape(s));
        if (simple) {
            TopoDS_Shape g = so.Generated(s);
            return g.IsNull() ? g : present(g);
        }
        for (TopTools_ListIteratorOfListOfShape it(mo.Generated(s)); it.More(); it.Next())
            if (it.Value().ShapeType() == s.ShapeType()) return present(it.Value());
        return TopoDS_Shape();
    };
    // The image of a base entity on the base side.
    auto baseImage = [&](const TopoDS_Shape& s) -> TopoDS_Shape {
        return present(flat ? prism->FirstShape(s) : s);
    };
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(result, TopAbs_EDGE, TopAbs_FACE, edgeFaces);

    // Front and back images of the sheet's faces; then of its edges: an
    // edge between two faces lies where their images meet; a boundary edge
    // gives a side face between its two images.
    BodyCache& c = Cache(b);
    TopTools_IndexedMapOfShape baseMap = SubShapes(base);
    auto baseOf = [&](const TopoDS_Shape& s) -> TopoDS_Shape {
        std::vector<TopoDS_Shape> imgs = Follow(toBase, s, baseMap);
        return imgs.empty() ? TopoDS_Shape() : imgs.front();
    };
    std::map<int, TopoDS_Shape> frontFace, backFace;
    TopTools_MapOfShape backFaces, frontFaces;
    for (int i = 1; i <= c.faces.Extent(); ++i) {
        TopoDS_Shape bf = baseOf(c.faces(i));
        if (bf.IsNull()) QG_RAISE(QG_ERROR_local_op_failed, "%s: face %d of the sheet was lost on the way.", fn, i);
        TopoDS_Shape atBase = baseImage(bf), atOffset = offsetOf(bf);
        if (atBase.IsNull() || atOffset.IsNull())
            QG_RAISE(QG_ERROR_local_op_failed, "%s: a face of the sheet has no image in the solid.", fn);
        frontFace[i] = baseIsFront ? atBase : atOffset;
        backFace[i] = baseIsFront ? atOffset : atBase;
        frontFaces.Add(frontFace[i]);
        backFaces.Add(backFace[i]);
    }
    const TopTools_ListOfShape none;
    auto facesAt = [&](const TopoDS_Shape& edge) -> const TopTools_ListOfShape& {
        int k = edge.IsNull() ? 0 : edgeFaces.FindIndex(edge);
        return k > 0 ? edgeFaces(k) : none;
    };
    auto commonEdge = [&](const TopoDS_Shape& f1, const TopTools_MapOfShape& others) -> TopoDS_Shape {
        for (TopExp_Explorer ex(f1, TopAbs_EDGE); ex.More(); ex.Next())
            for (TopTools_ListIteratorOfListOfShape it(facesAt(ex.Current())); it.More(); it.Next())
                if (!it.Value().IsSame(f1) && others.Contains(it.Value())) return present(ex.Current());
        return TopoDS_Shape();
    };
    std::map<int, TopoDS_Shape> frontEdge, backEdge, sideFace;
    for (int i = 1; i <= c.edges.Extent(); ++i) {
        TopoDS_Shape be = baseOf(c.edges(i));
        if (be.IsNull()) continue;
        TopoDS_Shape atBase = baseImage(be), atOffset = offsetOf(be);
        TopoDS_Shape backE = baseIsFront ? atOffset : atBase;
        TopoDS_Shape frontE = baseIsFront ? atBase : atOffset;
        // A boundary edge: its image on the base side meets a side face.
        TopoDS_Shape side;
        const TopoDS_Shape& probe = !atBase.IsNull() ? atBase : atOffset;
        for (TopTools_ListIteratorOfListOfShape it(facesAt(probe)); it.More(); it.Next())
            if (!backFaces.Contains(it.Value()) && !frontFaces.Contains(it.Value())) side = it.Value();
        if (!side.IsNull()) {
            sideFace[i] = side;
            // The side face's edges on the front and on the back.
            for (TopExp_Explorer ex(side, TopAbs_EDGE); ex.More(); ex.Next())
                for (TopTools_ListIteratorOfListOfShape it(facesAt(ex.Current())); it.More(); it.Next()) {
                    if (frontFaces.Contains(it.Value()) && frontE.IsNull()) frontE = present(ex.Current());
                    if (backFaces.Contains(it.Value()) && backE.IsNull()) backE = present(ex.Current());
                }
        }
        if (frontE.IsNull() || backE.IsNull()) {
            // Between two faces: where their images meet on each side.
            TopTools_ListOfShape owners = c.edgeFaces(c.edgeFaces.FindIndex(c.edges(i)));
            if (owners.Extent() == 2) {
                int f1 = c.faces.FindIndex(owners.First()), f2 = c.faces.FindIndex(owners.Last());
                if (!frontFace.count(f1) || !frontFace.count(f2)) continue;
                TopTools_MapOfShape one;
                if (frontE.IsNull()) {
                    one.Add(frontFace[f2]);
                    frontE = commonEdge(frontFace[f1], one);
                }
                if (backE.IsNull()) {
                    one.Clear();
                    one.Add(backFace[f2]);
                    backE = commonEdge(backFace[f1], one);
                }
            }
        }
        if (!frontE.IsNull()) frontEdge[i] = frontE;
        if (!backE.IsNull()) backEdge[i] = backE;
    }

    // Everything is computed: the sheet's faces and edges move to the front
    // and keep their tags; the back faces and side faces are made from them.
    Handle(BRepTools_History) h = new BRepTools_History;
    for (auto& [i, f] : frontFace) h->AddModified(c.faces(i), f);
    for (auto& [i, e] : frontEdge) h->AddModified(c.edges(i), e);
    for (int i = 1; i <= c.vertices.Extent(); ++i) {
        // A vertex moves to the front end of the edges it bounds.
        int k = c.vertexEdges.FindIndex(c.vertices(i));
        if (k == 0) continue;
        const TopoDS_Shape& edge = c.vertexEdges(k).First();
        int ei = c.edges.FindIndex(edge);
        if (!frontEdge.count(ei)) continue;
        TopoDS_Vertex v1, v2, w1, w2;
        TopExp::Vertices(TopoDS::Edge(edge), v1, v2);
        TopExp::Vertices(TopoDS::Edge(frontEdge[ei]), w1, w2);
        // Match by position along the offset: the nearer end.
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(c.vertices(i)));
        TopoDS_Vertex pick = BRep_Tool::Pnt(w1).Distance(p) <= BRep_Tool::Pnt(w2).Distance(p) ? w1 : w2;
        if (v1.IsSame(v2)) pick = w1;
        h->AddModified(c.vertices(i), present(pick));
    }
    // The old tags of the entities that get products, before the shape changes.
    std::vector<std::pair<tag_t, TopoDS_Shape>> backs, sides, backEdges;
    for (auto& [i, f] : backFace) backs.push_back({SubTag(sheet, QG_CLASS_face, c.faces(i)), f});
    for (auto& [i, f] : sideFace) sides.push_back({SubTag(sheet, QG_CLASS_edge, c.edges(i)), f});
    for (auto& [i, e] : backEdge) backEdges.push_back({SubTag(sheet, QG_CLASS_edge, c.edges(i)), e});
    ReplaceBodyShape(sheet, result, h);
    Tracker tracker(tracking);
    for (auto& [src, img] : backs) {
        tag_t prod = TagOfSubShape(sheet, img);
        CarryGenerated(src, prod);
        tracker.Add(QG_TRACK_create, {src}, {prod});
    }
    for (auto& [src, img] : sides) {
        tag_t prod = TagOfSubShape(sheet, img);
        CarryGenerated(src, prod);
        tracker.Add(QG_TRACK_create, {src}, {prod});
    }
    for (auto& [src, img] : backEdges) CarryGenerated(src, TagOfSubShape(sheet, img));
    tracker.HandOut();
    SetResult(results, QG_local_status_ok);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
