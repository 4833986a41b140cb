// Intersections of a curve with an edge or a face, by Open CASCADE's
// section of the curve's edge with the entity.
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <vector>

#include "kernel_ops_internal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_intersect.h"

using namespace Vemo::Kernel;

// Cuts the part of a curve inside an interval with an edge or a face and hands out the meeting
// points as coordinates. The arguments are checked first; then the curve's piece becomes an edge,
// a section with the entity is built, and the vertices of that section are projected back on the
// curve to get the parameters they are sorted by. A stretch where the curve runs along the entity
// shows only as its vertices, with nothing to tell them from single crossings.
int QG_CURVE_intersect_topol(tag_t curve, QG_INTERVAL_t interval, tag_t topol, double tolerance, int* n_points,
                             double** points) try {
    const char* fn = __func__;
    ExpectPtr(fn, n_points, "the point count");
    *n_points = 0;
    // The points are optional: with a null pointer the caller gets the count alone.
    if (points) *points = nullptr;
    Entity& c = Expect(fn, curve, QG_CLASS_curve, "curve");
    ExpectCurveParam(fn, c, interval.value[0]);
    ExpectCurveParam(fn, c, interval.value[1]);
    Entity& t = ExpectAny(fn, topol);
    if (t.cls != QG_CLASS_edge && t.cls != QG_CLASS_face)
        QG_RAISE(QG_ERROR_wrong_class, "%s: %u is neither an edge nor a face.", fn, topol);
    double tol = ToleranceOf(fn, tolerance);
    QG_TRY
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(c.curve, interval.value[0], interval.value[1]);
    BRepAlgoAPI_Section section;
    TopTools_ListOfShape args, tools;
    args.Append(edge);
    tools.Append(t.shape);
    section.SetArguments(args);
    section.SetTools(tools);
    section.SetFuzzyValue(tol);
    section.Build();
    if (!section.IsDone())
        QG_RAISE(QG_ERROR_failed, "%s: the intersection of curve %u with %u failed.", fn, curve, topol);
    // Single points and the ends of the stretches the curve runs along.
    TopTools_IndexedMapOfShape vertices;
    // The indexed map keeps a vertex shared by two section edges once, so two adjoining edges give
    // three points, not four.
    TopExp::MapShapes(section.Shape(), TopAbs_VERTEX, vertices);
    std::vector<std::pair<double, gp_Pnt>> found;
    for (int i = 1; i <= vertices.Extent(); ++i) {
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
        double w = 0;
        GeomAPI_ProjectPointOnCurve project(p, c.curve, interval.value[0], interval.value[1]);
        if (project.NbPoints() > 0) w = project.LowerDistanceParameter();
        found.emplace_back(w, p);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> out;
    // Each point takes three doubles: for two points the array holds six numbers while the count
    // says 2.
    for (const auto& f : found) out.insert(out.end(), {f.second.X(), f.second.Y(), f.second.Z()});
    *n_points = (int)found.size();
    if (points) *points = HostArray(out);
    QG_CATCH
    return 0;
} catch (...) {
    RaiseForeign(__func__);
}
