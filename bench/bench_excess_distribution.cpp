// Excess material and steel distribution against the same work written
// directly.
//
// Excess material on 4, 16 and 64 edge faces: a plate whose section is a
// regular polygon of that many sides (radius 1000, 10 thick), its top the
// cutting side, every side face selected with an amount of 5. The builder's
// commit makes the offset-face slave, the composite curve of the edges the
// sides share with the top and the feature, and updates. The direct work is
// the same offset of the side faces on the same solid with Open CASCADE
// (BRepOffset_MakeOffset with an offset on each face, as the kernel makes
// it) and a copy of each of those edges' curves.
//
// A distribution of 10, 100 and 1000 bodies: the builder's commit (the
// parameters, the bodies' rule texts, the child rule) against creating the
// same child rule with the same parameter texts. Each run reports the direct
// time, the ratio and the time per face or body, which must stay flat
// (linear).
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../tests/platefx/marking_fixtures.h"
#include "../tests/platefx/plate_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ExcessMaterialBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelDistributionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

constexpr double kRadius = 1000, kThick = 10;

double benchExcessSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The polygon of `sides` sides in the xz plane (millimetres), swept 10 along y.
std::vector<std::pair<double, double>> benchExcessPolygon(int sides) {
    std::vector<std::pair<double, double>> xz;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * M_PI * i / sides;
        xz.emplace_back(kRadius * std::cos(a), kRadius * std::sin(a));
    }
    return xz;
}

// The same solid on Open CASCADE (metres) and its side faces and the edges
// they share with the top (the cap at y = 10).
struct BenchExcessDirect {
    TopoDS_Shape solid;
    std::vector<TopoDS_Face> sides;
    std::vector<TopoDS_Edge> edges;
};
BenchExcessDirect benchExcessDirectPlate(int sides) {
    BRepBuilderAPI_MakePolygon polygon;
    for (auto& p : benchExcessPolygon(sides)) polygon.Add(gp_Pnt(p.first * 1e-3, 0, p.second * 1e-3));
    polygon.Close();
    TopoDS_Face section = BRepBuilderAPI_MakeFace(polygon.Wire());
    BRepPrimAPI_MakePrism prism(section, gp_Vec(0, kThick * 1e-3, 0));
    BenchExcessDirect d;
    d.solid = prism.Shape();
    const TopoDS_Shape top = prism.LastShape();
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    TopExp::MapShapesAndAncestors(d.solid, TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    for (TopExp_Explorer ex(d.solid, TopAbs_FACE); ex.More(); ex.Next())
        if (!ex.Current().IsSame(top) && !ex.Current().IsSame(prism.FirstShape()))
            d.sides.push_back(TopoDS::Face(ex.Current()));
    for (TopExp_Explorer ex(top, TopAbs_EDGE); ex.More(); ex.Next()) d.edges.push_back(TopoDS::Edge(ex.Current()));
    return d;
}

void BM_ExcessMaterial(benchmark::State& state) {
    const int sides = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    double mine = 0, direct = 0;
    int run = 0;
    for (auto _ : state) {
        PART_close_all();
        PART_part* part =
            PlateFx::NewPart(MarkFx::ScratchPath("bench_excess_" + std::to_string(sides) + "_" + std::to_string(run++) + ".prt"));
        const tag_t body = PlateFx::MakeBody([sides] { return PlateFx::PolygonPrism(benchExcessPolygon(sides), kThick); }, true);
        const tag_t top = PlateFx::FaceFacing(body, 0, 1, 0), bottom = PlateFx::FaceFacing(body, 0, -1, 0);
        MarkFx::Mark(top, "MK_SIDE", "RAREVIRE/MK_SIDE", "CUTTING_SIDE");
        std::vector<tag_t> faces;
        for (tag_t f : PlateFx::KernelFaces(TOPOL_ask_kernel_entity(body))) {
            const tag_t host = TOPOL_ask_object_of_kernel(f);
            if (host != top && host != bottom) faces.push_back(host);
        }
        auto* b = ShipJA::ExcessMaterialBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        SC_add_faces_rule(OM_ask_object_tag(b->GetSelectFaces()), faces);
        EXP_edit_exp(OM_ask_object_tag(part), b->GetOffsetDistance(), "5");
        FEATURE_RECORD* record = nullptr;
        auto start = std::chrono::steady_clock::now();
        const int code = b->commit_feature(&record);
        mine += benchExcessSeconds(start);
        JAX_destroy_builder(b);
        if (code) state.SkipWithError("the excess material was not made");

        BenchExcessDirect d = benchExcessDirectPlate(sides);
        start = std::chrono::steady_clock::now();
        BRepBuilderAPI_Copy copier(d.solid, Standard_True, Standard_False);
        BRepOffset_MakeOffset mo;
        mo.Initialize(copier.Shape(), 0.0, 1e-7, BRepOffset_Skin, Standard_True, Standard_False, GeomAbs_Intersection,
                      Standard_False);
        for (const TopoDS_Face& f : d.sides) mo.SetOffsetOnFace(TopoDS::Face(copier.Modified(f).First()), 5e-3);
        mo.MakeOffsetShape();
        std::vector<Handle(Geom_Curve)> copies;
        for (const TopoDS_Edge& e : d.edges) {
            double first = 0, last = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
            if (!c.IsNull()) copies.push_back(Handle(Geom_Curve)::DownCast(c->Copy()));
        }
        direct += benchExcessSeconds(start);
        if (!mo.IsDone()) state.SkipWithError("Open CASCADE could not offset the faces");
        benchmark::DoNotOptimize(copies.data());
    }
    PART_close_all();
    BenchRatio::Report(state, mine, direct, sides, "face");
}
BENCHMARK(BM_ExcessMaterial)->Arg(4)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SteelDistribution(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    const std::string rules =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "yard_rules").string();
    setenv("KEELFORM_RULE_PATH", rules.c_str(), 1);
    PART_close_all();
    PART_part* part = PlateFx::NewPart(MarkFx::ScratchPath("bench_distribution_" + std::to_string(bodies) + ".prt"));
    std::vector<tag_t> made;
    for (int i = 0; i < bodies; ++i)
        made.push_back(PlateFx::MakeBody([i] { return PlateFx::FlatPlate(100, 100, 10, 20.0 * i); }));
    double mine = 0, direct = 0;
    int run = 0;
    for (auto _ : state) {
        auto* b = ShipJA::SteelDistributionBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        for (tag_t body : made) b->GetSteelBodies()->Add(body);
        ShipJA::SteelDistributionBuilder::Parameters p = b->BuildParameters(1);
        FEATURE_RECORD* record = nullptr;
        auto start = std::chrono::steady_clock::now();
        const int code = b->commit_feature(&record);
        mine += benchExcessSeconds(start);
        JAX_destroy_builder(b);
        if (code) state.SkipWithError("the distribution was not made");

        std::vector<char*> names, values;
        for (std::string& n : p.names) names.push_back(&n[0]);
        for (std::string& v : p.values) values.push_back(&v[0]);
        const std::string name = "direct" + std::to_string(run++);
        char* result = nullptr;
        start = std::chrono::steady_clock::now();
        const int directCode = SHIPZR_create_zr_child_rule(OM_ask_object_tag(part), "root:", name.c_str(),
                                                           "orvo_ship_part_distribution_02", static_cast<int>(names.size()),
                                                           names.data(), values.data(), &result);
        direct += benchExcessSeconds(start);
        SM_free(result);
        if (directCode) state.SkipWithError("the child rule was not made");
    }
    PART_close_all();
    unsetenv("KEELFORM_RULE_PATH");
    BenchRatio::Report(state, mine, direct, bodies, "body");
}
BENCHMARK(BM_SteelDistribution)->Arg(10)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
