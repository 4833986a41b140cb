// Plate chamfers on edges: a 12 mm plate with a comb of 10, 40 and 160 teeth
// along one side gets a chamfer (depth 4 at 30 degrees) on the mould-face
// edge of every tooth tip, through the module's chamfer geometry (blends set
// and fixed by the host's kernel, new faces tracked) against Open CASCADE's
// chamfer on the same edges of the same plate built directly. Each run
// reports the direct time, the ratio and the time per edge; both results
// must take away the same volume.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <gp_Vec.hxx>

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/plates/Ship_PlateChamferUtil.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

// Millimetres; kernel lengths are metres.
const double kMm = 1e-3;
const double kThick = 12, kBase = 50, kPitch = 20, kTooth = 10, kDepth = 4;
const double kWidth = kDepth / std::tan(30 * 0.01745329251994328);

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The plate's outline in the xz plane: a strip kBase high with `teeth`
// teeth kTooth wide and high on top; the plate runs kThick along y.
std::vector<std::pair<double, double>> Comb(int teeth) {
    const double w = teeth * kPitch;
    std::vector<std::pair<double, double>> xz = {{0, 0}, {w, 0}, {w, kBase}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x0 = i * kPitch + (kPitch - kTooth) / 2, x1 = x0 + kTooth;
        xz.push_back({x1, kBase});
        xz.push_back({x1, kBase + kTooth});
        xz.push_back({x0, kBase + kTooth});
        xz.push_back({x0, kBase});
    }
    xz.push_back({0, kBase});
    return xz;
}

// The host plate: its face at y = kThick is the moulding line, the one at
// y = 0 the opposing one; the tooth tips' edges on the moulding line.
tag_t HostPlate(int teeth, std::vector<tag_t>& edges) {
    std::vector<std::pair<double, double>> xz = Comb(teeth);
    // The fixtures sweep towards +y; the outline must run round the face
    // the way the prism needs it.
    tag_t body = PlateFx::PolygonPrism(xz, kThick);
    tag_t mould = PlateFx::KernelFaceFacing(body, 0, 1, 0), opposing = PlateFx::KernelFaceFacing(body, 0, -1, 0);
    SHIP_UTILS_set_qg_type_attr(mould, "RAREVIRE/MK_TYPE", 0, "MOLDINGLINE");
    SHIP_UTILS_set_qg_type_attr(opposing, "RAREVIRE/MK_TYPE", 0, "OPPOSINGMOLDINGLINE");
    edges.clear();
    int n = 0;
    tag_t* all = nullptr;
    QG_FACE_ask_edges(mould, &n, &all);
    for (int i = 0; i < n; ++i) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(all[i], &box);
        const bool tip = std::fabs(box.coord[2] - (kBase + kTooth) * kMm) < 1e-9 &&
                         std::fabs(box.coord[5] - (kBase + kTooth) * kMm) < 1e-9;
        if (tip) edges.push_back(all[i]);
    }
    SM_free(all);
    return body;
}

// The same plate built directly, and its tooth-tip edges on the moulding
// line with that face.
TopoDS_Shape DirectPlate(int teeth, std::vector<TopoDS_Edge>& edges, TopoDS_Face& mould) {
    BRepBuilderAPI_MakePolygon polygon;
    for (auto& p : Comb(teeth)) polygon.Add(gp_Pnt(p.first * kMm, 0, p.second * kMm));
    polygon.Close();
    TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True);
    TopoDS_Shape solid = BRepPrimAPI_MakePrism(face, gp_Vec(0, kThick * kMm, 0));
    for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f.Current(), props);
        if (std::fabs(props.CentreOfMass().Y() - kThick * kMm) < 1e-9) mould = TopoDS::Face(f.Current());
    }
    edges.clear();
    for (TopExp_Explorer e(mould, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (std::fabs(a.Z() - (kBase + kTooth) * kMm) < 1e-9 && std::fabs(b.Z() - (kBase + kTooth) * kMm) < 1e-9)
            edges.push_back(edge);
    }
    return solid;
}

double Volume(const TopoDS_Shape& s) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(s, props);
    return props.Mass();
}

void BM_PlateChamferOnEdges_VsDirect(benchmark::State& state) {
    const int teeth = static_cast<int>(state.range(0));
    PART_close_all();
    SHIP_init_error_table();
    PlateFx::NewPart("bench_plate_chamfer");
    double mine = 0, occ = 0;
    for (auto _ : state) {
        std::vector<tag_t> edges;
        tag_t body = HostPlate(teeth, edges);
        double before = 0, after = 0, centre[3];
        QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &before, nullptr, centre, nullptr, nullptr);
        if (static_cast<int>(edges.size()) != teeth) {
            state.SkipWithError("the host plate has not one tip edge per tooth");
            break;
        }
        std::vector<double> widths(edges.size(), kWidth * kMm), depths(edges.size(), kDepth * kMm);
        std::vector<tag_t> limits;
        auto start = std::chrono::steady_clock::now();
        Vemo::Ship::PlateChamferUtil_CreateChamferGeom(nullptr, edges, widths, depths, limits, 0.0254 * kMm);
        const double t = Seconds(start);
        mine += t;
        QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &after, nullptr, centre, nullptr, nullptr);
        QG_ENTITY_delete(1, &body);

        std::vector<TopoDS_Edge> direct;
        TopoDS_Face mould;
        TopoDS_Shape plate = DirectPlate(teeth, direct, mould);
        start = std::chrono::steady_clock::now();
        BRepFilletAPI_MakeChamfer chamfer(plate);
        for (const TopoDS_Edge& e : direct) chamfer.Add(kWidth * kMm, kDepth * kMm, e, mould);
        chamfer.Build();
        occ += Seconds(start);
        if (!chamfer.IsDone() ||
            std::fabs((Volume(plate) - Volume(chamfer.Shape())) - (before - after)) > 1e-12) {
            state.SkipWithError("the module and the direct chamfer take away different volumes");
            break;
        }
        state.SetIterationTime(t);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / n);
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? mine / occ : 0);
    state.counters["ms_per_edge"] = benchmark::Counter(mine * 1e3 / n / teeth);
    state.counters["direct_ms_per_edge"] = benchmark::Counter(occ * 1e3 / n / teeth);
    state.SetLabel(std::to_string(teeth) + " edges");
}
BENCHMARK(BM_PlateChamferOnEdges_VsDirect)->Arg(10)->Arg(40)->Arg(160)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
