// Kernel services for reaching across other geometry: a body swept in place
// along a direction, and the local minima of the distance between a body and
// a curve.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_ExtCC.hxx>
#include <BRepExtrema_ExtCF.hxx>
#include <BRepExtrema_ExtPC.hxx>
#include <BRepIntCurveSurface_Inter.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel_ops_internal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_reach.h"

using namespace Vemo::Kernel;

int QG_BODY_sweep_in_place(tag_t body, const double direction[3], double distance, QG_TRACK_r_t* tracking,
                           QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, direction, "the direction");
    const gp_Vec d(direction[0], direction[1], direction[2]);
    if (!(d.Magnitude() > 0)) QG_RAISE(QG_ERROR_bad_value, "%s: the direction has no length.", fn);
    const gp_Dir dir = ToDir(fn, direction, "the direction");
    ExpectFinite(fn, distance, "the distance");
    if (distance <= LinearPrecision())
        QG_RAISE(QG_ERROR_bad_value, "%s: a sweep by %g has no length.", fn, distance);
    const int type = BodyType(b.shape);
    if (type != QG_BODY_type_sheet && type != QG_BODY_type_wire && type != QG_BODY_type_acorn)
        QG_RAISE(QG_ERROR_wrong_class, "%s: only sheet, wire and point bodies are swept (body %u).", fn, body);
    QG_TRY
    // The sweep starts on the body's own entities (no copy), so that the
    // start of the new body is the old one and keeps its tags.
    const TopoDS_Shape before = b.shape;
    BRepPrimAPI_MakePrism prism(before, gp_Vec(dir) * distance, Standard_False, Standard_True);
    if (!prism.IsDone()) QG_RAISE(QG_ERROR_failed, "%s: the body cannot be swept.", fn);
    bool repaired = false;
    Handle(BRepTools_History) healing;
    const TopoDS_Shape swept = prism.Shape();
    const TopoDS_Shape result = ValidOrHealed(fn, swept, QG_ERROR_failed, "the swept body", &repaired, healing);

    // What the sweep makes of each tagged entity of the body, before the
    // body changes: the entities swept from it and its copy at the far end.
    struct Made {
        tag_t source;
        TopoDS_Shape image;
    };
    std::vector<Made> made;
    Handle(BRepTools_History) operation = new BRepTools_History;
    BodyCache& old = Cache(b);
    for (const TopTools_IndexedMapOfShape* m : {&old.faces, &old.edges, &old.vertices})
        for (int i = 1; i <= m->Extent(); ++i) {
            const TopoDS_Shape& sub = (*m)(i);
            const tag_t source = TagOfSubShape(body, sub);
            const TopoDS_Shape start = prism.FirstShape(sub);
            if (!start.IsNull() && !start.IsSame(sub)) operation->AddModified(sub, start);
            for (TopTools_ListIteratorOfListOfShape it(prism.Generated(sub)); it.More(); it.Next())
                made.push_back({source, it.Value()});
            // The far end of the sweep is a copy of the start.
            const TopoDS_Shape end = prism.LastShape(sub);
            if (!end.IsNull()) made.push_back({source, end});
        }
    const Handle(BRepTools_History) history = ThenHealing(operation, healing, before, result);

    Track track;
    ReplaceBodyShape(body, result, history, &track);
    Tracker tracker(tracking);
    tracker.Add(track);
    BodyCache& now = Cache(At(body));
    for (const Made& m : made) {
        const TopTools_IndexedMapOfShape& in = m.image.ShapeType() == TopAbs_FACE   ? now.faces
                                               : m.image.ShapeType() == TopAbs_EDGE ? now.edges
                                                                                    : now.vertices;
        for (const TopoDS_Shape& image : Follow({healing}, m.image, in)) {
            const tag_t product = TagOfSubShape(body, image);
            if (!product) continue;
            CarryGenerated(m.source, product);
            tracker.Add(QG_TRACK_create, {m.source}, {product});
        }
    }
    tracker.HandOut();
    SetResult(results, repaired ? QG_local_status_repaired : QG_local_status_ok);
    QG_CATCH
    return 0;
} catch (...) {
    RaiseForeign(__func__);
}

namespace {

// The distance from a position to the body's faces, edges and vertices (a
// position inside a solid: to its surface), with the nearest position.
double ReachDistanceToBody(tag_t body, const gp_Pnt& p, double onBody[3]) {
    const double position[3] = {p.X(), p.Y(), p.Z()};
    int result = 0;
    QG_range_1_t range{};
    QG_TOPOL_range_vector(body, position, nullptr, &result, &range);
    if (result != QG_range_result_found) return HUGE_VAL;
    if (onBody) std::copy(range.end.vector, range.end.vector + 3, onBody);
    return range.distance;
}

}  // namespace

int QG_BODY_find_curve_local_minima(tag_t body, tag_t curve, QG_INTERVAL_t interval, double limit, int* n_minima,
                                    QG_BODY_curve_minimum_t** minima) try {
    const char* fn = __func__;
    ExpectPtr(fn, n_minima, "the count output");
    *n_minima = 0;
    if (minima) *minima = nullptr;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectInterval(fn, c, interval);
    ExpectFinite(fn, limit, "the limit");
    if (limit < 0) QG_RAISE(QG_ERROR_bad_value, "%s: the limit %g is negative.", fn, limit);
    const double precision = LinearPrecision();
    const double bound = std::max(limit, precision);
    const double t0 = interval.value[0], t1 = interval.value[1];
    std::vector<QG_BODY_curve_minimum_t> found;
    QG_TRY
    // Candidates along the curve: where it crosses a face, where it comes
    // nearest a face's surface, an edge or a vertex, and its ends. Each is
    // then measured against the whole body and kept where the distance
    // grows on both sides along the curve.
    std::vector<double> candidates = {t0, t1};
    GeomAdaptor_Curve adaptor(c, t0, t1);
    BRepIntCurveSurface_Inter crossing;
    for (crossing.Init(b.shape, adaptor, precision); crossing.More(); crossing.Next())
        candidates.push_back(crossing.W());
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(c, t0, t1);
    BodyCache& cache = Cache(b);
    for (int i = 1; i <= cache.faces.Extent(); ++i) {
        BRepExtrema_ExtCF ext(edge, TopoDS::Face(cache.faces(i)));
        if (!ext.IsDone() || ext.IsParallel()) continue;
        for (int k = 1; k <= ext.NbExt(); ++k) candidates.push_back(ext.ParameterOnEdge(k));
    }
    for (int i = 1; i <= cache.edges.Extent(); ++i) {
        const TopoDS_Edge& other = TopoDS::Edge(cache.edges(i));
        if (BRep_Tool::Degenerated(other)) continue;
        BRepExtrema_ExtCC ext(edge, other);
        if (!ext.IsDone() || ext.IsParallel()) continue;
        for (int k = 1; k <= ext.NbExt(); ++k) candidates.push_back(ext.ParameterOnE1(k));
    }
    for (int i = 1; i <= cache.vertices.Extent(); ++i) {
        BRepExtrema_ExtPC ext(TopoDS::Vertex(cache.vertices(i)), edge);
        if (!ext.IsDone()) continue;
        for (int k = 1; k <= ext.NbExt(); ++k)
            if (ext.IsMin(k)) candidates.push_back(ext.Parameter(k));
    }
    std::sort(candidates.begin(), candidates.end());
    // A step along the curve small against its interval, at least a
    // precision's length of curve.
    const double span = t1 - t0;
    for (double t : candidates) {
        t = std::clamp(t, t0, t1);
        gp_Pnt p;
        gp_Vec tangent;
        c->D1(t, p, tangent);
        QG_BODY_curve_minimum_t m{};
        m.t = t;
        m.distance = ReachDistanceToBody(body, p, m.position_on_body);
        if (m.distance > bound) continue;
        // One minimum per place along the curve.
        if (!found.empty()) {
            const QG_BODY_curve_minimum_t& last = found.back();
            const gp_Pnt q(last.position_on_curve[0], last.position_on_curve[1], last.position_on_curve[2]);
            if (q.Distance(p) <= precision) {
                if (m.distance < last.distance) found.pop_back();
                else continue;
            }
        }
        const double speed = std::max(tangent.Magnitude(), 1e-12);
        const double step = std::max(1e-6 * span, 10 * precision / speed);
        bool minimum = true;
        for (double s : {t - step, t + step}) {
            if (s < t0 || s > t1) continue;
            const double there = ReachDistanceToBody(body, c->Value(s), nullptr);
            // Meeting the body is a minimum however the curve runs on.
            if (m.distance > precision && there < m.distance - 1e-3 * precision) minimum = false;
        }
        if (!minimum) continue;
        FromPnt(p, m.position_on_curve);
        found.push_back(m);
    }
    QG_CATCH
    *n_minima = static_cast<int>(found.size());
    if (minima) *minima = HostArray(found);
    return 0;
} catch (...) {
    RaiseForeign(__func__);
}
