// The stiffener builder's input sorting and pairing (the placement sorted
// into smoothly joined face groups, the path section into one section per
// loop, each loop tested against the placement by distance, tangent and
// imprint) for 10, 40 and 160 path loops on a plate whose top is 40 faces,
// beside distance and projection tests written directly on Open CASCADE:
// the least distance from the faces to each path edge and the projection of
// each edge onto the faces. The direct path does less than the module: it
// sorts nothing, takes each path as the line it is (the module joins the
// loop into one curve), tests no tangent and splits no face (the module
// imprints the loop on a sheet of the nearest face, to know that it lies
// on it), so its ratio is no same-work comparison; the benchmark is judged
// by its growth: the time per loop (ms_per_loop) must not grow with the
// loops.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "../tests/platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

const int kTopFaces = 40;
const double kWidth = 4000, kDepth = 2000, kThickness = 10;  // mm

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The plate's outline in the xz plane: its top split into equal faces.
std::vector<std::pair<double, double>> Outline() {
    std::vector<std::pair<double, double>> xz = {{0, 0}, {kWidth, 0}};
    for (int i = kTopFaces; i >= 0; --i) xz.push_back({kWidth * i / kTopFaces, kThickness});
    return xz;
}

// Where the path loops lie: along y on the top, spread over its width.
double PathX(int i, int n) { return kWidth * (i + 0.5) / n; }

// The same plate and paths made directly (metres).
struct Direct {
    TopoDS_Compound top;
    std::vector<TopoDS_Edge> paths;
};

Direct DirectScene(int n) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& p : Outline()) polygon.Add(gp_Pnt(p.first / 1000, 0, p.second / 1000));
    polygon.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
    const TopoDS_Shape plate = BRepPrimAPI_MakePrism(section, gp_Vec(0, kDepth / 1000, 0)).Shape();
    Direct d;
    BRep_Builder builder;
    builder.MakeCompound(d.top);
    for (TopExp_Explorer it(plate, TopAbs_FACE); it.More(); it.Next()) {
        Bnd_Box box;
        const TopoDS_Face& f = TopoDS::Face(it.Current());
        TopExp_Explorer v(f, TopAbs_VERTEX);
        bool top = true;
        for (; v.More(); v.Next()) {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
            top = top && std::fabs(p.Z() - kThickness / 1000) < 1e-9;
        }
        if (top) builder.Add(d.top, f);
    }
    for (int i = 0; i < n; ++i)
        d.paths.push_back(BRepBuilderAPI_MakeEdge(gp_Pnt(PathX(i, n) / 1000, 0.02, kThickness / 1000),
                                                  gp_Pnt(PathX(i, n) / 1000, kDepth / 1000 - 0.02, kThickness / 1000))
                              .Edge());
    return d;
}

// The direct tests of every loop: the distance to the faces and the
// projection onto them along their normal.
int DirectPairing(const Direct& d) {
    int paired = 0;
    for (const TopoDS_Edge& path : d.paths) {
        BRepExtrema_DistShapeShape distance(d.top, path);
        if (!distance.IsDone() || distance.Value() > 1e-5) continue;
        BRepProj_Projection projection(path, d.top, gp_Dir(0, 0, -1));
        if (projection.IsDone() && projection.More()) ++paired;
    }
    return paired;
}

void Start() {
    PART_close_all();
    KEELFORM_init_zanqkun();
    SHIP_init_error_table();
    CPD::SetCollaborativeMode(false);
    static const std::string registration = [] {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("bench_pairing_registration_" + std::to_string(::getpid()) + ".xlsx"))
                                     .string();
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        Spreadsheet::WriteWorkbook(path, {Spreadsheet::Sheet{"Reg",
                                                             {{text("Ship_No"), text("FEATURE_TYPE"),
                                                               text("CONTEXT_ATTRIBUTE"), text("SECTION_TYPE"),
                                                               text("MODEL"), text("DATA")},
                                                              {text("100"), text("Profile"), text(""), text("FB"),
                                                               text("NONE"), text("NONE")}}}});
        return path;
    }();
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
    PMAN_set_builtin("PMAN_Ship_Number", "100");
    PlateFx::NewPart("bench_stiffener_pairing");
}

void BM_StiffenerPairing_VsDirect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Start();
    const tag_t plate = PlateFx::MakeBody([] { return PlateFx::PolygonPrism(Outline(), kDepth); });
    std::vector<tag_t> top;
    for (tag_t f : BODY_ask_faces(plate)) {
        double p[3], normal[3];
        QGP_FACE_GetMidFaceNormal(TOPOL_ask_kernel_entity(f), p, normal);
        if (std::fabs(p[2] * 1000 - kThickness) < 1e-6 && std::fabs(normal[2]) > 0.99) top.push_back(f);
    }
    if (static_cast<int>(top.size()) != kTopFaces) state.SkipWithError("the plate's top is not 40 faces");
    const tag_t collector = SC_create_face_collector();
    SC_add_faces_rule(collector, top);
    const tag_t section = SC_create_section();
    for (int i = 0; i < n; ++i) {
        const double a[3] = {PathX(i, n), 20, kThickness}, b[3] = {PathX(i, n), kDepth - 20, kThickness};
        SC_section_add_element(section, {CURVE_create_line(a, b)});
    }
    ShipJA::StiffenerBuilder* builder =
        ShipJA::StiffenerBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    builder->SetDistanceTolerance(0.01);
    builder->SetAngularTolerance(0.5);
    builder->GetPlacementGeometry()->Add(collector);
    builder->GetPathGeometry()->Add(section);
    const Direct direct = DirectScene(n);

    double mine = 0, occ = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ShipJA::StiffenerInputPairs pairs;
        builder->ResetReferenceDirection();
        builder->SortPlacementGeometry();
        builder->SortPathGeometry();
        builder->FindAllInputPairs(pairs);
        builder->ClearSortedInputLists();
        UPDATE_do_update();
        const double t = Seconds(start);
        if (static_cast<int>(pairs.size()) != n) state.SkipWithError("not every loop paired");
        mine += t;
        start = std::chrono::steady_clock::now();
        if (DirectPairing(direct) != n) state.SkipWithError("the direct tests paired a different number");
        occ += Seconds(start);
        state.SetIterationTime(t);
    }
    JAX_destroy_builder(builder);
    const double runs = static_cast<double>(state.iterations());
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / runs);
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? mine / occ : 0);
    state.counters["ms_per_loop"] = benchmark::Counter(mine * 1e3 / runs / n);
    state.counters["direct_ms_per_loop"] = benchmark::Counter(occ * 1e3 / runs / n);
    state.SetLabel(std::to_string(n) + " path loops on " + std::to_string(kTopFaces) + " faces");
}
BENCHMARK(BM_StiffenerPairing_VsDirect)->Arg(10)->Arg(40)->Arg(160)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
