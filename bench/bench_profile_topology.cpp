// The profile queries on bent profiles against the same lengths measured
// directly on Open CASCADE: the profile length (along the edges where the
// moulding faces meet the base-line faces, plus what the body reaches beyond
// both ends) and the edge marker's base and top lines of every marking
// face, on a flat bar knuckled in its own plane into 4, 16 and 64 facets.
// Each run reports the direct time and the ratio; the per-facet time shows
// how both grow.
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <gp.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "ship/no/ind/profiles/Ship_SptEdgeMarker.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling_measure.h"
#include "vemo/part.h"

namespace {

const double kPi = 3.14159265358979323846;
// The bar (mm): its base line on an arc of radius kRadius about (0, kRadius)
// in the xz plane, over +-kHalf radians, kHeight high towards the centre,
// kThick thick along y; its moulding side faces -y.
const double kRadius = 3000, kHalf = kPi / 6, kHeight = 100, kThick = 10;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Angle(int i, int facets) { return -kHalf + 2 * kHalf * i / facets; }

// Base-line knuckles (outer arc) then top-line knuckles back (inner arc).
std::vector<std::pair<double, double>> Outline(int facets) {
    std::vector<std::pair<double, double>> xz;
    for (int i = 0; i <= facets; ++i) {
        const double a = Angle(i, facets);
        xz.push_back({kRadius * std::sin(a), kRadius - kRadius * std::cos(a)});
    }
    for (int i = facets; i >= 0; --i) {
        const double a = Angle(i, facets), r = kRadius - kHeight;
        xz.push_back({r * std::sin(a), kRadius - r * std::cos(a)});
    }
    return xz;
}

// Whether a face with this middle point and outward normal (any units of
// length, the centre given in them) faces away from the arc's centre: a
// base-line facet.
bool FacesOutwards(const double p[3], const double n[3], double centreZ) {
    const double rx = p[0], rz = p[2] - centreZ, len = std::hypot(rx, rz);
    return len > 0 && (n[0] * rx + n[2] * rz) / len > 0.999;
}

// The knuckled bar as a body object: split across at every knuckle, its -y
// faces marked "MOLDINGLINE" and its outer facets "BASELINE".
tag_t HostBar(int facets) {
    const tag_t body = PlateFx::MakeBody([facets] {
        tag_t k = PlateFx::PolygonPrism(Outline(facets), kThick);
        for (int i = 1; i < facets; ++i) {
            const double a = Angle(i, facets);
            const QG_AXIS2_sf_t frame{{kRadius * std::sin(a) / 1000, 0, (kRadius - kRadius * std::cos(a)) / 1000},
                                      {std::cos(a), 0, std::sin(a)},
                                      {0, 1, 0}};
            tag_t plane = NULL_TAG;
            QG_PLANE_create(&frame, &plane);
            QG_BODY_imprint_plane(k, plane, 0, nullptr, nullptr, nullptr);
            QG_ENTITY_delete(1, &plane);
        }
        return k;
    });
    for (tag_t f : BODY_ask_faces(body)) {
        double p[3], n[3];
        MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), p, n);
        if (n[1] < -0.999)
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(f, "MK_TYPE", "MOLDINGLINE");
        else if (FacesOutwards(p, n, kRadius / 1000))
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(f, "MK_TYPE", "BASELINE");
    }
    return body;
}

// The same bar made and split directly (mm).
TopoDS_Shape DirectBar(int facets) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& p : Outline(facets)) polygon.Add(gp_Pnt(p.first, 0, p.second));
    polygon.Close();
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(polygon.Wire()).Face(), gp_Vec(0, kThick, 0)).Shape();
    if (facets < 2) return prism;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(prism);
    for (int i = 1; i < facets; ++i) {
        const double a = Angle(i, facets);
        const gp_Pln plane(gp_Pnt(kRadius * std::sin(a), 0, kRadius - kRadius * std::cos(a)),
                           gp_Dir(std::cos(a), 0, std::sin(a)));
        tools.Append(BRepBuilderAPI_MakeFace(plane, -1000, 1000, -1000, 1000).Face());
    }
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    return splitter.Shape();
}

// A face's middle point and outward normal.
void MidNormal(const TopoDS_Face& face, gp_Pnt& p, gp_Vec& n) {
    BRepGProp_Face props(face);
    Standard_Real u0, u1, v0, v1;
    props.Bounds(u0, u1, v0, v1);
    props.Normal((u0 + u1) / 2, (v0 + v1) / 2, p, n);
    n.Normalize();
}

// The moulding faces of the direct bar, and for each edge the faces it
// bounds: the direct stand-in for reading the faces' roles.
struct DirectRoles {
    std::vector<TopoDS_Face> molding;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;

    explicit DirectRoles(const TopoDS_Shape& shape) {
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
            gp_Pnt p;
            gp_Vec n;
            MidNormal(TopoDS::Face(e.Current()), p, n);
            if (n.Y() < -0.999) molding.push_back(TopoDS::Face(e.Current()));
        }
    }
    // Whether the face across the edge from `face` is a base-line (or, with
    // `top`, a top-line) facet.
    bool Across(const TopoDS_Edge& edge, const TopoDS_Face& face, bool top) const {
        for (const TopoDS_Shape& other : edgeFaces.FindFromKey(edge)) {
            if (other.IsSame(face)) continue;
            gp_Pnt p;
            gp_Vec n;
            MidNormal(TopoDS::Face(other), p, n);
            double pa[3] = {p.X(), p.Y(), p.Z()}, na[3] = {n.X(), n.Y(), n.Z()};
            if (top) {
                for (double& x : na) x = -x;
            }
            if (FacesOutwards(pa, na, kRadius)) return true;
        }
        return false;
    }
};

double LengthOf(BRepBuilderAPI_MakeWire& wire) {
    BRepAdaptor_CompCurve curve(wire.Wire());
    return GCPnts_AbscissaPoint::Length(curve);
}

// How far the shape reaches beyond the point along the direction: the low
// side of its box in a frame whose x axis is the direction.
double Reach(const TopoDS_Shape& shape, const gp_Pnt& from, const gp_Dir& along) {
    gp_Trsf toFrame;
    // The tangents lie in the xz plane, so along x Y is a normal of the frame
    // whose x axis is the direction itself.
    toFrame.SetTransformation(gp_Ax3(from, along.Crossed(gp::DY()), along));
    const TopoDS_Shape moved = BRepBuilderAPI_Transform(shape, toFrame, false).Shape();
    Bnd_Box box;
    BRepBndLib::AddOptimal(moved, box, false, false);
    Standard_Real x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return x1 > 1e-10 ? x1 : 0;
}

// The profile length measured directly: the chain of edges where the
// moulding faces meet the base-line facets, plus the reach beyond its ends.
double DirectProfileLength(const TopoDS_Shape& shape) {
    const DirectRoles roles(shape);
    TopTools_ListOfShape edges;
    for (const TopoDS_Face& face : roles.molding)
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
            if (roles.Across(TopoDS::Edge(e.Current()), face, false)) edges.Append(e.Current());
    BRepBuilderAPI_MakeWire wire;
    wire.Add(edges);
    BRepAdaptor_CompCurve curve(wire.Wire());
    const double length = GCPnts_AbscissaPoint::Length(curve);
    gp_Pnt start, end;
    gp_Vec t0, t1;
    curve.D1(curve.FirstParameter(), start, t0);
    curve.D1(curve.LastParameter(), end, t1);
    return length + Reach(shape, start, gp_Dir(t0.Reversed())) + Reach(shape, end, gp_Dir(t1));
}

// The base and top lines of every moulding face measured directly, with
// each face's box.
std::pair<double, double> DirectLines(const TopoDS_Shape& shape) {
    const DirectRoles roles(shape);
    double base = 0, top = 0;
    for (const TopoDS_Face& face : roles.molding) {
        BRepBuilderAPI_MakeWire baseWire, topWire;
        bool hasBase = false, hasTop = false;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (roles.Across(edge, face, false)) {
                baseWire.Add(edge);
                hasBase = true;
            } else if (roles.Across(edge, face, true)) {
                topWire.Add(edge);
                hasTop = true;
            }
        }
        if (hasBase) base += LengthOf(baseWire);
        if (hasTop) top += LengthOf(topWire);
        Bnd_Box box;
        BRepBndLib::Add(face, box);
        benchmark::DoNotOptimize(box.IsVoid());
    }
    return {base, top};
}

// Times the module's measure against the direct one, checking that both
// give the same result, and reports the direct time, the ratio and the
// time per facet.
template <typename Module, typename Direct>
void TimeAgainst(benchmark::State& state, int facets, Module module, Direct direct) {
    double mine = 0, occ = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto a = module();
        const double t = Seconds(start);
        mine += t;
        start = std::chrono::steady_clock::now();
        const auto b = direct();
        occ += Seconds(start);
        if (std::fabs(a.first - b.first) > 1e-6 || std::fabs(a.second - b.second) > 1e-6) {
            state.SkipWithError("the module and the direct measure disagree");
            break;
        }
        state.SetIterationTime(t);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / n);
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? mine / occ : 0);
    state.counters["us_per_facet"] = benchmark::Counter(mine * 1e6 / n / facets);
    state.counters["direct_us_per_facet"] = benchmark::Counter(occ * 1e6 / n / facets);
    state.SetLabel(std::to_string(facets) + " facets");
}

void Start(const char* name) {
    PART_close_all();
    SHIP_init_error_table();
    PlateFx::NewPart(name);
}

void BM_ProfileLength_VsDirect(benchmark::State& state) {
    const int facets = static_cast<int>(state.range(0));
    Start("bench_profile_length");
    const tag_t body = HostBar(facets);
    const TopoDS_Shape shape = DirectBar(facets);
    TimeAgainst(
        state, facets, [&] {
            const double tolerances[2] = {0.01, 0.01};
            return std::make_pair(Vemo::Ship::SHIP_UTILS_GetProfileLength(body, tolerances), 0.0);
        },
        [&] { return std::make_pair(DirectProfileLength(shape), 0.0); });
}
BENCHMARK(BM_ProfileLength_VsDirect)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EdgeMarker_VsDirect(benchmark::State& state) {
    const int facets = static_cast<int>(state.range(0));
    Start("bench_edge_marker");
    const tag_t body = HostBar(facets);
    std::vector<tag_t> base, molding;
    Vemo::Ship::SPT_FindFacesByMarkType(body, "BASELINE", "MOLDINGLINE", &base, &molding);
    const TopoDS_Shape shape = DirectBar(facets);
    Vemo::Ship::LogService log;
    auto marker = [&] {
        std::vector<tag_t> markerBase;
        std::vector<Vemo::Ship::SptFaceLoop> loops;
        std::vector<Vemo::Ship::SptMlfBoundry> boundaries;
        std::vector<unsigned> order;
        std::pair<double, double> lines{0, 0};
        {
            Vemo::Ship::SptEdgeMarker m;
            if (!m.Initialize(&log, "Bench %s\n  ", "knuckled", &markerBase, &loops, &boundaries, &order))
                return lines;
            markerBase = base;
            if (!m.CreateMarkingFaces(molding) || !m.FindAdjacentMarkingFaces(false) || !m.AssignBaseLineEdges() ||
                !m.DeriveBaseAndTopLines() || !m.AssignProfileEnds() || !m.OrderMarkingFaces() ||
                !m.OrientMarkingFaces(false))
                return lines;
            for (Vemo::Ship::SptMlfBoundry& b : boundaries) {
                bool alongV = false, decreasing = false;
                Vemo::Ship::SptFacePoint from, to;
                b.EvaluateBaseLine(false, &alongV, &decreasing, &from, &to);
                b.EvaluateTopLine(&from, &to);
                lines.first += b.baseLineLength;
                lines.second += b.topLineLength;
            }
        }
        boundaries.clear();
        loops.clear();
        return lines;
    };
    TimeAgainst(state, facets, marker, [&] { return DirectLines(shape); });
}
BENCHMARK(BM_EdgeMarker_VsDirect)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
