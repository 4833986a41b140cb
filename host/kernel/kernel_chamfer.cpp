// Queries that chamfering needs of the kernel: the chain of edges that run
// on tangentially from an edge (along which a chamfer carries on), and the
// area of faces with the bound of its numerical error (an overlap of two
// faces is real only when its area exceeds that bound).
#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <set>
#include <vector>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

// The edge's unit tangent at the vertex, pointing away from the vertex
// into the edge; false where the edge has no tangent there.
bool TangentAwayFrom(const TopoDS_Edge& edge, const TopoDS_Vertex& vertex, gp_Vec& out) {
    BRepAdaptor_Curve c(edge);
    const double t0 = c.FirstParameter(), t1 = c.LastParameter();
    const gp_Pnt p = BRep_Tool::Pnt(vertex);
    const bool atStart = c.Value(t0).Distance(p) <= c.Value(t1).Distance(p);
    gp_Pnt q;
    gp_Vec d;
    c.D1(atStart ? t0 : t1, q, d);
    if (d.Magnitude() < 1e-12) return false;
    d.Normalize();
    // The curve runs into the edge from its start, out of it at its end.
    out = atStart ? d : -d;
    return true;
}

}  // namespace

std::vector<TopoDS_Shape> Vemo::Kernel::TangentChain(BodyCache& c, const TopoDS_Shape& edge, double angle) {
    // Edges continue each other at a vertex where their tangents, taken
    // away from the vertex, point opposite ways within the angle.
    const double limit = std::cos(angle);
    std::vector<TopoDS_Shape> chain{edge};
    TopTools_IndexedMapOfShape seen;
    seen.Add(edge);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const TopoDS_Edge current = TopoDS::Edge(chain[i]);
        for (TopExp_Explorer v(current, TopAbs_VERTEX); v.More(); v.Next()) {
            const TopoDS_Vertex vertex = TopoDS::Vertex(v.Current());
            const int k = c.vertexEdges.FindIndex(vertex);
            if (k == 0) continue;
            gp_Vec mine;
            if (!TangentAwayFrom(current, vertex, mine)) continue;
            for (TopTools_ListIteratorOfListOfShape it(c.vertexEdges(k)); it.More(); it.Next()) {
                const TopoDS_Edge other = TopoDS::Edge(it.Value());
                if (other.IsSame(current) || seen.Contains(other) || BRep_Tool::Degenerated(other)) continue;
                gp_Vec theirs;
                if (!TangentAwayFrom(other, vertex, theirs)) continue;
                if (-mine.Dot(theirs) >= limit) {
                    seen.Add(other);
                    chain.push_back(other);
                }
            }
        }
    }
    return chain;
}

int QG_EDGE_find_g1_edges(tag_t edge, double angle_tolerance, int* n_edges, tag_t** edges) try {
    const char* fn = __func__;
    if (n_edges) *n_edges = 0;
    if (edges) *edges = nullptr;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    ExpectFinite(fn, angle_tolerance, "the angle tolerance");
    if (angle_tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the angle tolerance %g is negative.", fn, angle_tolerance);
    ExpectPtr(fn, n_edges, "the edge count");
    ExpectPtr(fn, edges, "the edge array");
    QG_TRY
    const tag_t body = e.body;
    const std::vector<TopoDS_Shape> chain = TangentChain(Cache(At(body)), e.shape, angle_tolerance);
    std::vector<tag_t> out;
    for (const TopoDS_Shape& s : chain) out.push_back(SubTag(body, QG_CLASS_edge, s));
    HandOut(fn, out, n_edges, edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TOPOL_eval_area(int n_topols, const tag_t* topols, double accuracy, double* area, double* error_bound) try {
    const char* fn = __func__;
    if (area) *area = 0;
    if (error_bound) *error_bound = 0;
    ExpectCount(fn, n_topols, "the number of topologies");
    if (n_topols > 0) ExpectPtr(fn, topols, "the topology array");
    ExpectFinite(fn, accuracy, "the accuracy");
    if (accuracy < 0 || accuracy > 1) QG_RAISE(QG_ERROR_bad_value, "%s: the accuracy %g is not in [0, 1].", fn, accuracy);
    ExpectPtr(fn, area, "the area");
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < n_topols; ++i) {
        Entity& t = ExpectAny(fn, topols[i]);
        if (t.cls != QG_CLASS_face && t.cls != QG_CLASS_body)
            QG_RAISE(QG_ERROR_wrong_class, "%s: %u is neither a face nor a body.", fn, topols[i]);
        shapes.push_back(t.shape);
    }
    QG_TRY
    double total = 0, error = 0;
    // The relative precision Open CASCADE integrates to: 1e-2 at accuracy 0
    // down to 1e-9 at accuracy 1.
    const double eps = std::pow(10.0, -2.0 - 7.0 * accuracy);
    for (const TopoDS_Shape& s : shapes)
        for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next()) {
            GProp_GProps props;
            const double achieved = BRepGProp::SurfaceProperties(f.Current(), props, eps);
            total += props.Mass();
            error += std::fabs(achieved * props.Mass());
        }
    *area = total;
    if (error_bound) *error_bound = error;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
