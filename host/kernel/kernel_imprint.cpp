// Imprints: curves, faces and planes marked on a body's faces as new edges,
// splitting the faces they cross. Split faces give every piece a copy of
// their attributes (the first piece keeps the tag).
#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLib.hxx>
#include <BRepProj_Projection.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

#include "kernel_imprint.h"
#include "kernel_ops_internal.h"

namespace Vemo {
namespace Kernel {

namespace {

// A single member of a compound stands for itself (a solid stays a solid).
TopoDS_Shape Unwrapped(const TopoDS_Shape& s) {
    // With no members or several, the shape comes back as it was given.
    std::vector<TopoDS_Shape> m = Members(s);
    return m.size() == 1 ? m.front() : s;
}

}  // namespace

namespace {

// Splits the body in place by the tool shapes (Open CASCADE's splitter) and
// tags what the split made: `imagesOf(i, splitter, resultEdges)` gives the
// edges of the result that tool i made (its images or what it generated).
template <class ImagesOf>
std::vector<tag_t> SplitAlong(const char* fn, tag_t body, const std::vector<TopoDS_Shape>& toolShapes,
                              const std::vector<tag_t>& sources, double tolerance, Tracker& tracker,
                              std::vector<std::vector<tag_t>>* perTool, ImagesOf imagesOf) {
    // `sources` must be as long as toolShapes, with NULL_TAG for a tool that stems from no entity.
    // Everything that can raise an imprint error here comes before ReplaceBodyShape, so a failed
    // split leaves the body as it was.
    std::vector<tag_t> made;
    // Sized before the early return, so the caller can index it by tool even for tools that made
    // nothing.
    if (perTool) perTool->assign(toolShapes.size(), {});
    // Having no tools is not an error: the body stays untouched and no edges are reported. This is
    // what happens when a projection or section finds nothing.
    if (toolShapes.empty()) return made;
    Entity& b = At(body);
    BRepAlgoAPI_Splitter splitter;
    if (!RunAgainst(splitter, b.shape, toolShapes, tolerance))
        QG_RAISE(QG_ERROR_imprint_failed, "%s: the edges cannot be imprinted on body %u.", fn, body);
    TopoDS_Shape result = Unwrapped(splitter.Shape());
    // Compared after unwrapping, because the splitter hands out a compound even around a single
    // solid. The check stops a tool that would turn the body into something of another kind.
    if (BodyType(result) != BodyType(b.shape))
        QG_RAISE(QG_ERROR_imprint_failed, "%s: imprinting would change the kind of body %u.", fn, body);
    Handle(BRepTools_History) h = splitter.History();
    TopTools_IndexedMapOfShape resultEdges;
    TopExp::MapShapes(result, TopAbs_EDGE, resultEdges);
    // Gives the faces on either side of each result edge, so that a new edge can name a face it
    // lies on as one of its originals.
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(result, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // The images of each tool, found before the body changes.
    std::vector<std::vector<TopoDS_Shape>> images;
    for (std::size_t i = 0; i < toolShapes.size(); ++i) images.push_back(imagesOf(i, splitter, h, resultEdges));

    Track track;
    // Has to run before the loop below: it puts the result into the body and settles the tags that
    // survive, and only then can FindSubTag and SubTag look up the images as edges of this body.
    ReplaceBodyShape(body, result, h, &track);
    tracker.Add(track);
    for (size_t i = 0; i < toolShapes.size(); ++i)
        for (const TopoDS_Shape& img : images[i]) {
            // This also catches an edge that two tools share. The first tool tags it, and the
            // second finds the tag and skips it, so the edge appears once in `made` and under the
            // first tool alone in perTool.
            if (FindSubTag(body, QG_CLASS_edge, img)) continue;  // an edge the body had already
            tag_t edge = SubTag(body, QG_CLASS_edge, img);
            std::vector<tag_t> originals;
            // Indices start at 1, and 0 means the edge is not in the map. An edge without a face
            // gets no face among its originals.
            int k = edgeFaces.FindIndex(img);
            if (k > 0 && !edgeFaces(k).IsEmpty()) originals.push_back(TagOfSubShape(body, edgeFaces(k).First()));
            // NULL_TAG marks a tool without an entity behind it, so there is nothing to name as
            // its origin and no attributes to carry.
            if (sources[i]) {
                originals.push_back(sources[i]);
                CarryGenerated(sources[i], edge);
            }
            tracker.Add(QG_TRACK_create, originals, {edge});
            made.push_back(edge);
            if (perTool) (*perTool)[i].push_back(edge);
        }
    return made;
}

// The tools' shapes and sources, each in the tools' order.
template <class Tool>
void ShapesAndSources(const std::vector<Tool>& tools, std::vector<TopoDS_Shape>& shapes, std::vector<tag_t>& sources) {
    for (const Tool& t : tools) {
        shapes.push_back(t.shape());
        sources.push_back(t.source);
    }
}

}  // namespace

// A tool edge goes into the result as itself or as its pieces, so its images are found by
// following the tool's own shape through the splitter's history. ImprintFaces differs here, since
// a tool face leaves only the edges it generates.
std::vector<tag_t> ImprintEdges(const char* fn, tag_t body, const std::vector<ImprintTool>& tools, double tolerance,
                                Tracker& tracker, std::vector<std::vector<tag_t>>* perTool) {
    std::vector<TopoDS_Shape> shapes;
    std::vector<tag_t> sources;
    ShapesAndSources(tools, shapes, sources);
    return SplitAlong(fn, body, shapes, sources, tolerance, tracker, perTool,
                      [&](std::size_t i, BRepAlgoAPI_Splitter&, const Handle(BRepTools_History)& h,
                          const TopTools_IndexedMapOfShape& resultEdges) {
                          return Follow({h}, shapes[i], resultEdges);
                      });
}

// The new edges are where a tool face crosses the body's faces, which the splitter reports as
// generated from that tool face. A solid would be cut apart by such a tool, so callers choose this
// way for sheets.
std::vector<tag_t> ImprintFaces(const char* fn, tag_t body, const std::vector<ImprintFaceTool>& tools, double tolerance,
                                Tracker& tracker) {
    std::vector<TopoDS_Shape> shapes;
    std::vector<tag_t> sources;
    ShapesAndSources(tools, shapes, sources);
    return SplitAlong(fn, body, shapes, sources, tolerance, tracker, nullptr,
                      [&](std::size_t i, BRepAlgoAPI_Splitter& splitter, const Handle(BRepTools_History)&,
                          const TopTools_IndexedMapOfShape& resultEdges) {
                          std::vector<TopoDS_Shape> out;
                          TopTools_MapOfShape seen;
                          for (TopTools_ListIteratorOfListOfShape it(splitter.Generated(shapes[i])); it.More();
                               it.Next()) {
                              // Generated edges that did not end up in the result have index 0 and
                              // are left out. `seen` drops repeats, and the shape is taken from
                              // the map so that it is the one the result uses.
                              const int k = resultEdges.FindIndex(it.Value());
                              if (k > 0 && seen.Add(resultEdges(k))) out.push_back(resultEdges(k));
                          }
                          return out;
                      });
}

// `sources` holds one tag per plane, in the same order; the tag is read both for attributes and
// for the error text. The kind of body decides whether the planes act as faces or as section
// edges.
std::vector<tag_t> ImprintPlanes(const char* fn, tag_t body, const std::vector<gp_Pln>& planes,
                                 const std::vector<tag_t>& sources, double tolerance, Tracker& tracker) {
    const TopoDS_Shape shape = At(body).shape;
    if (BodyType(shape) == QG_BODY_type_sheet) {
        // A sheet is split by the planes' faces over it: the sections and
        // the split of its faces along them in one run of the splitter.
        std::vector<ImprintFaceTool> tools;
        for (std::size_t i = 0; i < planes.size(); ++i) tools.push_back({PlaneFaceOver(planes[i], shape), sources[i]});
        return ImprintFaces(fn, body, tools, tolerance, tracker);
    }
    // A solid would be cut in two by a face: its faces are split along the
    // planes' section edges instead.
    std::vector<ImprintTool> tools;
    // Every plane is intersected with the body as it was, and one split follows with all the edges
    // together. Two planes that each cut a box parallel to a side give 4 edges each, so 8 tools go
    // into one run, and the edges may cross each other there.
    for (std::size_t i = 0; i < planes.size(); ++i) {
        // Standard_False holds back the computation until Build, so the settings that follow take
        // effect.
        BRepAlgoAPI_Section section(shape, planes[i], Standard_False);
        // Asks for the edges' parameter curves on the body's faces, the first argument, which are
        // the faces the edges will split.
        section.ComputePCurveOn1(Standard_True);
        if (tolerance > LinearPrecision()) section.SetFuzzyValue(tolerance);
        section.Build();
        if (!section.IsDone() || section.HasErrors())
            QG_RAISE(QG_ERROR_imprint_failed, "%s: plane %u cannot be intersected with body %u.", fn, sources[i], body);
        // A plane can give several edges, each a tool of its own, so the same source tag is
        // repeated for all of them.
        for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next())
            tools.push_back({TopoDS::Edge(ex.Current()), sources[i]});
    }
    return ImprintEdges(fn, body, tools, tolerance, tracker);
}

// Projects the corners of the shape's bounding box onto the plane and makes a face over their
// parameter range, widened so that the face's own border stays clear of the shape. An empty box
// gives no range, so the face is then the unbounded plane.
TopoDS_Face PlaneFaceOver(const gp_Pln& plane, const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    if (box.IsVoid()) return BRepBuilderAPI_MakeFace(plane).Face();
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // The margin is the box's diagonal plus 1, so even a point-like shape gets a face with some
    // width. For a flat shape of 3 by 4 in the plane's own axes, the box's small gap aside, the
    // diagonal is 5 and the margin 6, giving u from -6 to 9 and v from -6 to 10.
    const double margin = std::sqrt(box.SquareExtent()) + 1.0;
    // The ranges start inside out, so the first corner sets all four bounds.
    double u0 = RealLast(), u1 = RealFirst(), v0 = RealLast(), v1 = RealFirst();
    for (int i = 0; i < 8; ++i) {
        double u, v;
        // The three low bits of i pick the corner: i = 5 is binary 101 and takes x1, y0, z1.
        ElSLib::Parameters(plane, gp_Pnt(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0), u, v);
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    return BRepBuilderAPI_MakeFace(plane, u0 - margin, u1 + margin, v0 - margin, v1 + margin).Face();
}

}  // namespace Kernel
}  // namespace Vemo

using namespace Vemo::Kernel;

namespace {

double ImprintTolerance(const char* fn, double tolerance) { return ToleranceOf(fn, tolerance); }

// The part of a curve near the body: its interval, with infinite ends cut to
// the body's box (widened by its size).
void BoundedInterval(const Handle(Geom_Curve)& c, const TopoDS_Shape& near, double& t0, double& t1) {
    t0 = c->FirstParameter();
    t1 = c->LastParameter();
    // A curve with two finite ends is used whole, however far it reaches beyond the body.
    if (!Precision::IsInfinite(t0) && !Precision::IsInfinite(t1)) return;
    Bnd_Box box;
    BRepBndLib::Add(near, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    double lo = RealLast(), hi = RealFirst();
    for (int i = 0; i < 8; ++i) {
        gp_Pnt p(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0);
        // Each box corner is projected to its nearest point on the curve, and the outermost
        // parameters bound the part that matters. A corner without a projection is passed over.
        GeomAPI_ProjectPointOnCurve proj(p, c);
        if (proj.NbPoints() == 0) continue;
        lo = std::min(lo, proj.LowerDistanceParameter());
        hi = std::max(hi, proj.LowerDistanceParameter());
    }
    // A tenth of the range found is added, plus a small fixed amount for a range of no length. A
    // line along x, measured by length, over a box from 0 to 10 gives 0 and 10 and so runs from
    // about -1 to 11.
    double margin = 0.1 * (hi - lo) + 10 * LinearPrecision();
    // A finite end is kept, so a half-infinite curve is cut at its open end only.
    if (Precision::IsInfinite(t0)) t0 = lo - margin;
    if (Precision::IsInfinite(t1)) t1 = hi + margin;
}

// Each edge is paired with its curve's tag, which later becomes the source of the new edges. With
// `intervals` the caller's ranges are checked and used; without them each curve is taken whole or
// cut to the surroundings of `near`.
std::vector<std::pair<TopoDS_Edge, tag_t>> CurveEdges(const char* fn, int n_curves, const tag_t* curves,
                                                      const QG_INTERVAL_t* intervals, const TopoDS_Shape& near) {
    ExpectCount(fn, n_curves, "the number of curves");
    // A null array is accepted when there are no curves to read from it.
    if (n_curves > 0) ExpectPtr(fn, curves, "the curve array");
    std::vector<std::pair<TopoDS_Edge, tag_t>> out;
    for (int i = 0; i < n_curves; ++i) {
        const Handle(Geom_Curve)& c = CurveOf(fn, curves[i]);
        double t0, t1;
        if (intervals) {
            ExpectInterval(fn, c, intervals[i]);
            t0 = intervals[i].value[0];
            t1 = intervals[i].value[1];
        } else {
            BoundedInterval(c, near, t0, t1);
        }
        // Catches reversed intervals as well as those of no length, before an edge is built from
        // them.
        if (t1 - t0 <= Precision::PConfusion())
            QG_RAISE(QG_ERROR_bad_parameter, "%s: the interval of curve %d is empty.", fn, i);
        out.push_back({BRepBuilderAPI_MakeEdge(c, t0, t1).Edge(), curves[i]});
    }
    return out;
}

// The curves projected onto the faces along their normals. A curve lying
// farther from the faces than they measure across (their box's diagonal) is
// beside them, not over them: the normals of a plane reach it from any
// distance, but imprinting it would move it by more than the faces' size.
std::vector<ImprintTool> ProjectNormal(const char* fn, const std::vector<std::pair<TopoDS_Edge, tag_t>>& curves,
                                       const TopoDS_Shape& onto, double tolerance) {
    // Projects all curves in one run, finds the curve behind each resulting edge, then drops the
    // edges that landed on the wrong face. The midpoint stands for the whole edge, so an edge is
    // kept or dropped entire.
    std::vector<ImprintTool> tools;
    if (curves.empty()) return tools;
    Bnd_Box extent;
    BRepBndLib::Add(onto, extent);
    const double reach = extent.IsVoid() ? 0.0 : std::sqrt(extent.SquareExtent());
    BRepAlgo_NormalProjection proj(onto);
    for (auto& c : curves) proj.Add(c.first);
    // In order: the 3D tolerance, which does not go below 1e-6, the 2D tolerance, the continuity,
    // the highest degree and the most segments of the approximated curves. They have to be set
    // before Build.
    proj.SetParams(std::max(tolerance, 1e-6), 1e-7, GeomAbs_C2, 14, 64);
    proj.SetLimit(Standard_True);
    // The edges are measured and passed to the splitter as 3D curves, so curves on the surfaces
    // alone would not do.
    proj.Compute3d(Standard_True);
    proj.Build();
    if (!proj.IsDone()) QG_RAISE(QG_ERROR_imprint_failed, "%s: the curves cannot be projected onto the faces.", fn);
    for (TopExp_Explorer ex(proj.Projection(), TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        tag_t source = NULL_TAG;
        // Ancestor gives the input edge that a projected edge came from, and IsSame leads from
        // there back to the curve's tag.
        const TopoDS_Shape& anc = proj.Ancestor(e);
        for (auto& c : curves)
            if (c.first.IsSame(anc)) source = c.second;
        // A curve goes onto the face nearest to it, not onto every face
        // whose normals reach it.
        BRepAdaptor_Curve a(e);
        gp_Pnt m = a.Value(0.5 * (a.FirstParameter() + a.LastParameter()));
        BRepExtrema_DistShapeShape toCurve(BRepBuilderAPI_MakeVertex(m).Vertex(), anc);
        if (toCurve.IsDone() && toCurve.NbSolution() > 0) {
            // For a flat plate of 3 by 4 the reach is about 5: a curve 4 above it is imprinted,
            // one 6 above it is not.
            if (toCurve.Value() > reach + tolerance) continue;
            // Measures from the curve's point nearest the midpoint to the faces. With a curve 2
            // above a block 10 high, the edge on top is 2 away and stays; the one underneath is 12
            // away while the nearest face is at 2, so it goes. If a distance cannot be found, the
            // edge is kept.
            BRepExtrema_DistShapeShape toBody(BRepBuilderAPI_MakeVertex(toCurve.PointOnShape2(1)).Vertex(), onto);
            if (toBody.IsDone() && toBody.NbSolution() > 0 && toCurve.Value() > toBody.Value() + tolerance) continue;
        }
        tools.push_back({e, source});
    }
    return tools;
}

// The curves projected onto the shape along the direction (ahead only).
std::vector<ImprintTool> ProjectAlong(const std::vector<std::pair<TopoDS_Edge, tag_t>>& curves,
                                      const TopoDS_Shape& onto, const gp_Dir& dir, double tolerance) {
    // Unlike ProjectNormal, this keeps the edges on all faces ahead, near and far, so a curve
    // above a block marks both its top and its underside when projected downwards.
    std::vector<ImprintTool> tools;
    for (auto& c : curves) {
        BRepProj_Projection proj(c.first, onto, dir);
        // A curve whose projection fails adds no tools, and the remaining curves still go on.
        if (!proj.IsDone()) continue;
        double f, l;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(c.first, f, l);
        for (TopExp_Explorer ex(proj.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
            BRepAdaptor_Curve a(TopoDS::Edge(ex.Current()));
            gp_Pnt m = a.Value(0.5 * (a.FirstParameter() + a.LastParameter()));
            GeomAPI_ProjectPointOnCurve back(m, curve, f, l);
            // The projection runs both ways along the line of `dir`, so edges behind the curve are
            // sorted out here. For a curve at z = 10 and direction -z, an edge at z = 5 gives a
            // product of 5 and stays; one at z = 12 gives -2 and is dropped. The tolerance keeps
            // edges of curves lying on the face.
            if (back.NbPoints() > 0 && gp_Vec(back.NearestPoint(), m).Dot(gp_Vec(dir)) < -tolerance) continue;
            tools.push_back({TopoDS::Edge(ex.Current()), c.second});
        }
    }
    return tools;
}

// The faces of the listed tags (all of one body) as a compound, and that body.
TopoDS_Shape FacesOf(const char* fn, int n_faces, const tag_t* faces, tag_t& body) {
    ExpectCount(fn, n_faces, "the number of faces", false);
    ExpectPtr(fn, faces, "the face array");
    std::vector<TopoDS_Shape> shapes;
    // Starts empty and is filled through ExpectSameBody, which is handed it with every face.
    body = NULL_TAG;
    for (int i = 0; i < n_faces; ++i) {
        Entity& f = Expect(fn, faces[i], QG_CLASS_face, "face");
        ExpectSameBody(fn, body, f, "faces");
        shapes.push_back(f.shape);
    }
    return MakeCompound(shapes);
}

// Without options, or with a tolerance of 0 in them, ten times the linear precision applies. The
// version is checked before any other field is read.
void ReadImprintOptions(const char* fn, const QG_imprint_o_t* options, double& tolerance) {
    tolerance = 10 * LinearPrecision();
    if (!options) return;
    ExpectVersion(fn, options->o_t_version, 1, 6);
    if (options->tolerance != 0) tolerance = ToleranceOf(fn, options->tolerance);
}

void FinishImprint(const char* fn, const std::vector<tag_t>& made, Tracker& tracker, QG_RESULT_r_t* results,
                   int* n_new_edges, tag_t** new_edges) {
    tracker.HandOut();
    SetResult(results, QG_local_status_ok);
    // The caller asks for the edges through n_new_edges; when it is null, new_edges is left alone
    // too.
    if (n_new_edges) HandOut(fn, made, n_new_edges, new_edges);
}

}  // namespace

// Takes whole curves, cut near the body where they are infinite, and marks each on the face
// nearest to it. Curves that meet no face leave the tool list empty, so the call succeeds with no
// new edges and an unchanged body.
int QG_BODY_imprint_curves_normal(tag_t body, int n_curves, const tag_t* curves, double tolerance, int* n_new_edges,
                                  tag_t** new_edges) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    double tol = ImprintTolerance(fn, tolerance);
    QG_TRY
    auto edges = CurveEdges(fn, n_curves, curves, nullptr, b.shape);
    Tracker tracker(nullptr);
    std::vector<tag_t> made = ImprintEdges(fn, body, ProjectNormal(fn, edges, b.shape, tol), tol, tracker);
    FinishImprint(fn, made, tracker, nullptr, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Differs from the normal version in projecting along one direction, so every face ahead of a
// curve is marked, not just the nearest.
int QG_BODY_imprint_curves_vector(tag_t body, int n_curves, const tag_t* curves, const double direction[3],
                                  double tolerance, int* n_new_edges, tag_t** new_edges) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    gp_Dir dir = ToDir(fn, direction, "the direction");
    double tol = ImprintTolerance(fn, tolerance);
    QG_TRY
    auto edges = CurveEdges(fn, n_curves, curves, nullptr, b.shape);
    Tracker tracker(nullptr);
    std::vector<tag_t> made = ImprintEdges(fn, body, ProjectAlong(edges, b.shape, dir, tol), tol, tracker);
    FinishImprint(fn, made, tracker, nullptr, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The intervals are required here, so infinite curves are not cut to the body: the given range
// decides.
int QG_BODY_imprint_cus_normal(tag_t body, int n_curves, const tag_t* curves, const QG_INTERVAL_t* intervals,
                               const QG_imprint_o_t* options, int* n_new_edges, tag_t** new_edges,
                               QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    // Comes before the argument checks, so the outputs are already cleared when one of them
    // raises.
    ClearOutputs(tracking, results);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, intervals, "the interval array");
    double tol;
    ReadImprintOptions(fn, options, tol);
    QG_TRY
    auto edges = CurveEdges(fn, n_curves, curves, intervals, b.shape);
    Tracker tracker(tracking);
    std::vector<tag_t> made = ImprintEdges(fn, body, ProjectNormal(fn, edges, b.shape, tol), tol, tracker);
    FinishImprint(fn, made, tracker, results, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The listed faces limit where the curves are projected, and their box sets how far away a curve
// may lie. The split itself still runs on the whole body that owns them, so its other entities
// pass through the same retagging.
int QG_FACE_imprint_cus_normal(int n_faces, const tag_t* faces, int n_curves, const tag_t* curves,
                               const QG_INTERVAL_t* intervals, const QG_imprint_o_t* options, int* n_new_edges,
                               tag_t** new_edges, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    tag_t body;
    TopoDS_Shape onto = FacesOf(fn, n_faces, faces, body);
    ExpectPtr(fn, intervals, "the interval array");
    double tol;
    ReadImprintOptions(fn, options, tol);
    QG_TRY
    auto edges = CurveEdges(fn, n_curves, curves, intervals, onto);
    Tracker tracker(tracking);
    std::vector<tag_t> made = ImprintEdges(fn, body, ProjectNormal(fn, edges, onto, tol), tol, tracker);
    FinishImprint(fn, made, tracker, results, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// The edges where the tool faces cross the shape (Open CASCADE's section),
// each with the face that made it.
std::vector<ImprintTool> FaceSectionEdges(const char* fn, tag_t body, const TopoDS_Shape& shape, int n_faces,
                                          const tag_t* faces, double tol) {
    // The tags are read without a check, so callers must have verified them as faces first.
    std::vector<TopoDS_Shape> faceShapes;
    for (int i = 0; i < n_faces; ++i) faceShapes.push_back(At(faces[i]).shape);
    // All tool faces go in as one compound, so a single section finds every crossing. The body is
    // the first argument and the faces the second, which is what the 1 and 2 in the calls below
    // refer to.
    BRepAlgoAPI_Section section(shape, MakeCompound(faceShapes), Standard_False);
    section.ComputePCurveOn1(Standard_True);
    section.Approximation(Standard_True);
    if (tol > LinearPrecision()) section.SetFuzzyValue(tol);
    section.Build();
    if (!section.IsDone() || section.HasErrors())
        QG_RAISE(QG_ERROR_imprint_failed, "%s: the faces cannot be intersected with body %u.", fn, body);
    std::vector<ImprintTool> tools;
    for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
        // The face of the tool that made the edge.
        tag_t source = NULL_TAG;
        TopoDS_Shape f;
        if (section.HasAncestorFaceOn2(ex.Current(), f))
            for (int i = 0; i < n_faces; ++i)
                if (At(faces[i]).shape.IsSame(f)) source = faces[i];
        tools.push_back({TopoDS::Edge(ex.Current()), source});
    }
    return tools;
}

}  // namespace

int QG_BODY_imprint_faces(tag_t body, int n_faces, const tag_t* faces, double tolerance, int* n_new_edges,
                          tag_t** new_edges, QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    ClearOutputs(tracking, nullptr);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    tag_t other;
    // Called for its checks and for the body that owns the faces; the compound it returns is not
    // needed. All faces must therefore come from one body, and that body must be another than the
    // one being split.
    FacesOf(fn, n_faces, faces, other);
    if (other == body) QG_RAISE(QG_ERROR_bad_value, "%s: the faces belong to the body itself.", fn);
    double tol = ImprintTolerance(fn, tolerance);
    QG_TRY
    std::vector<ImprintTool> tools = FaceSectionEdges(fn, body, b.shape, n_faces, faces, tol);
    Tracker tracker(tracking);
    std::vector<tag_t> made = ImprintEdges(fn, body, tools, tol, tracker);
    FinishImprint(fn, made, tracker, nullptr, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The faces may come from different bodies, so each is checked by itself instead of through
// FacesOf, which insists on a single owner.
int QG_BODY_imprint_faces_of_bodies(tag_t body, int n_faces, const tag_t* faces, double tolerance, int* n_new_edges,
                                    tag_t** new_edges) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectCount(fn, n_faces, "the number of faces", false);
    ExpectPtr(fn, faces, "the face array");
    std::vector<ImprintFaceTool> faceTools;
    for (int i = 0; i < n_faces; ++i) {
        Entity& f = Expect(fn, faces[i], QG_CLASS_face, "face");
        if (f.body == body) QG_RAISE(QG_ERROR_bad_value, "%s: face %u belongs to the body itself.", fn, faces[i]);
        faceTools.push_back({TopoDS::Face(f.shape), faces[i]});
    }
    double tol = ImprintTolerance(fn, tolerance);
    QG_TRY
    Tracker tracker(nullptr);
    // A sheet is split by the faces themselves, the crossings found and the
    // split made in one run; a solid would be cut in two by a face, so it is
    // split along the faces' section edges instead.
    std::vector<tag_t> made = BodyType(b.shape) == QG_BODY_type_sheet
                                  ? ImprintFaces(fn, body, faceTools, tol, tracker)
                                  : ImprintEdges(fn, body, FaceSectionEdges(fn, body, b.shape, n_faces, faces, tol), tol,
                                                 tracker);
    FinishImprint(fn, made, tracker, nullptr, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_imprint_plane(tag_t body, tag_t plane, double tolerance, int* n_new_edges, tag_t** new_edges,
                          QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    ClearOutputs(tracking, nullptr);
    Expect(fn, body, QG_CLASS_body, "body");
    Entity& p = Expect(fn, plane, QG_CLASS_plane, "plane");
    double tol = ImprintTolerance(fn, tolerance);
    QG_TRY
    Tracker tracker(tracking);
    // The class check above is what lets the cast to Geom_Plane be used directly. The plane's tag
    // goes along as the source, so new edges take those of its attributes that edges may carry.
    std::vector<tag_t> made = ImprintPlanes(fn, body, {Handle(Geom_Plane)::DownCast(p.surf)->Pln()}, {plane}, tol,
                                            tracker);
    FinishImprint(fn, made, tracker, nullptr, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Splits by an edge along a line of constant parameter, built on the face's surface and imprinted
// on the whole body. The shape is read in full before ImprintEdges, which replaces the shapes the
// body's entities hold.
int QG_FACE_split_at_param(tag_t face, double param, int direction, tag_t* new_edge, QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    ClearOutputs(tracking, nullptr);
    Entity& f = Expect(fn, face, QG_CLASS_face, "face");
    ExpectFinite(fn, param, "the parameter");
    if (direction != QG_PARAM_u && direction != QG_PARAM_v)
        QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a parameter direction.", fn, direction);
    // Set before the work starts, so a failure in what follows does not leave an old tag behind.
    if (new_edge) *new_edge = NULL_TAG;
    QG_TRY
    const TopoDS_Face& fc = TopoDS::Face(f.shape);
    double u0, u1, v0, v1;
    BRepTools::UVBounds(fc, u0, u1, v0, v1);
    double lo = direction == QG_PARAM_u ? u0 : v0, hi = direction == QG_PARAM_u ? u1 : v1;
    // The ends are excluded by a small margin, because a line there would run along the border and
    // split nothing. With a range of 0 to 10, 4 is accepted while 0 and 10 are refused.
    if (param <= lo + Precision::PConfusion() || param >= hi - Precision::PConfusion())
        QG_RAISE(QG_ERROR_bad_parameter, "%s: %.17g does not lie inside the face's range [%.17g, %.17g].", fn, param,
                 lo, hi);
    Handle(Geom_Surface) s = BRep_Tool::Surface(fc);
    Handle(Geom_Curve) iso = direction == QG_PARAM_u ? s->UIso(param) : s->VIso(param);
    // A line of constant u runs along v, so its ends come from the other direction's range. For u
    // from 0 to 10 and v from 0 to 4, splitting at u = 3 gives the line from v = 0 to v = 4.
    double a = direction == QG_PARAM_u ? v0 : u0, z = direction == QG_PARAM_u ? v1 : u1;
    std::vector<ImprintTool> tools{{BRepBuilderAPI_MakeEdge(iso, a, z).Edge(), NULL_TAG}};
    Tracker tracker(tracking);
    std::vector<tag_t> made = ImprintEdges(fn, f.body, tools, 10 * LinearPrecision(), tracker);
    if (made.empty()) QG_RAISE(QG_ERROR_imprint_failed, "%s: face %u was not split.", fn, face);
    // A hole or notch can break the line into several edges. The caller gets the first one here,
    // and the tracking lists them all.
    if (new_edge) *new_edge = made.front();
    tracker.HandOut();
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
