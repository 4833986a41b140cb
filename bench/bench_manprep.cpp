// Manufacturing preparation against the same work written directly on Open
// CASCADE.
//
// AssignDesignElementManPrepAttributes on a component part holding one flat
// plate 2000 x 1000 whose top is a zigzag of strips, so that the plate has 6,
// 60 or 600 faces: the body search, the six body values, the plate's
// oriented-box size, length and width, and the part's mapped titles. The
// direct work is the area of every face (BRepGProp::SurfaceProperties) and
// the oriented box of the solid on the same solid built with Open CASCADE.
// The plate's size is the exact extent of the plate in a tight frame, so the
// direct box does the work that needs: the optimal oriented box of a meshed
// copy (BRepBndLib::AddOBB with triangulation) gives the axes, the exact box
// in those axes (BRepBndLib::AddOptimal) the extents. A fast oriented box of
// the vertices alone is cheaper but neither tight nor exact, so it would not
// give the plate's size. Each run reports the direct time, the ratio and the
// time per face, which must stay flat (linear in faces).
//
// The switch to manufacturing mode of 10, 40 and 160 design elements (each a
// stiffener part with an end cut of its own, made through the stiffener
// builder) against the same extract and copy work written directly on Open
// CASCADE: the flat bar copied and the copy cut at its end as the design
// body is. One run each (the switch is once per element); the time per
// element must stay flat (linear in elements).
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Bnd_Box.hxx>
#include <Bnd_OBB.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../tests/platefx/manprep_fixtures.h"
#include "../tests/platefx/mfg_data_fixtures.h"
#include "../tests/platefx/plate_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_ManufacturingDataBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

constexpr double kLength = 2000, kWidth = 1000, kThick = 12;
constexpr double kM = 1e-3;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The plate's section in the xz plane (millimetres): the bottom from x 0 to
// the length, the top a zigzag of strips between the thickness and one more
// millimetre, so that a prism of it has `faces` faces.
std::vector<std::pair<double, double>> Section(int faces) {
    const int strips = faces - 5;
    std::vector<std::pair<double, double>> xz{{0, 0}, {kLength, 0}};
    for (int i = strips; i >= 0; --i) xz.push_back({kLength * i / strips, kThick + (i % 2 ? 1 : 0)});
    return xz;
}

TopoDS_Shape DirectPlate(int faces) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& p : Section(faces)) polygon.Add(gp_Pnt(p.first * kM, 0, p.second * kM));
    polygon.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(section, gp_Vec(0, kWidth * kM, 0)).Shape();
}

// The exact box of the shape in the axes of the optimal oriented box of a
// meshed copy (deflection a thousandth of the shape's size).
Bnd_Box ExactOrientedBox(const TopoDS_Shape& shape) {
    TopoDS_Shape copy = BRepBuilderAPI_Copy(shape, Standard_True, Standard_False).Shape();
    Bnd_Box rough;
    BRepBndLib::Add(copy, rough, Standard_False);
    BRepMesh_IncrementalMesh(copy, std::sqrt(rough.SquareExtent()) * 1e-3, Standard_False, 0.2);
    Bnd_OBB obb;
    BRepBndLib::AddOBB(copy, obb, Standard_True, Standard_True, Standard_False);
    gp_Trsf toLocal;
    toLocal.SetTransformation(gp_Ax3(gp_Pnt(obb.Center()), gp_Dir(obb.ZDirection()), gp_Dir(obb.XDirection())));
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape.Moved(TopLoc_Location(toLocal)), box, Standard_False, Standard_False);
    return box;
}

void Configure() {
    static bool done = false;
    if (done) return;
    KEELFORM_init_zanqkun();
    const std::string folder = (std::filesystem::temp_directory_path() / "bench_manprep_config").string();
    ManPrepFx::WriteConfig(folder);
    done = true;
}

void BM_AssignDesignElementAttributes(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    Configure();
    PART_close_all();
    PART_part* part = PlateFx::NewPart((std::filesystem::temp_directory_path() / "bench_manprep.prt").string());
    ManPrepFx::SetIdentifiers();
    const std::vector<std::pair<double, double>> xz = Section(faces);
    const tag_t plate = PlateFx::MakeBody([&] { return PlateFx::PolygonPrism(xz, kWidth); });
    Attr::SetUserAttribute(plate, "Bench", "VUZ_TYPE", Attr::Value(UString(ManPrepFx::kSheetType)));
    const std::vector<UString> values{UString("P1"), UString(ManPrepFx::kSheetType), UString("12"),
                                      UString("S355"), UString(ManPrepFx::kPlanar), UString(""),
                                      UString("S10"), UString("NB42")};
    const tag_t partTag = OM_ask_object_tag(part);
    const TopoDS_Shape direct = DirectPlate(faces);
    double mine = 0, other = 0, area = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Ship::ManPrepUtils::AssignDesignElementManPrepAttributes(partTag, values);
        mine += Seconds(start);

        start = std::chrono::steady_clock::now();
        area = 0;
        for (TopExp_Explorer f(direct, TopAbs_FACE); f.More(); f.Next()) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(TopoDS::Face(f.Current()), props);
            area += props.Mass();
        }
        benchmark::DoNotOptimize(ExactOrientedBox(direct));
        other += Seconds(start);
    }
    benchmark::DoNotOptimize(area);
    if (!Attr::HasUserAttribute(plate, "SA_PLATE_SIZE", Attr::TYPE_STRING))
        state.SkipWithError("the plate did not get its plate size");
    BenchRatio::Report(state, mine, other, faces, "face");
    PART_close_all();
}
BENCHMARK(BM_AssignDesignElementAttributes)->Arg(6)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The extraction of a flat bar 10 x 360 x 100 (metres) and the cut of its
// end, 10 degrees off square, on the copy; the copy's volume.
double DirectSwitch() {
    const TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(0.045, 0.02, 0.01), 0.01, 0.36, 0.1).Shape();
    BRepBuilderAPI_Copy copy(bar);
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0.05, 0.38, 0.01), gp_Dir(1, 0, 0)), 10.0 * M_PI / 180.0);
    const TopoDS_Shape tool =
        BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(0.0, 0.38, -0.1), 0.1, 0.1, 0.4).Shape(), tilt).Shape();
    BRepAlgoAPI_Cut cut(copy.Shape(), tool);
    GProp_GProps props;
    BRepGProp::VolumeProperties(cut.Shape(), props);
    return props.Mass();
}

void BM_CreateMfgData(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_mfg_data_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    MfgDataFx::WriteRegistration(dir.string());
    double mine = 0, direct = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PART_close_all();
        std::vector<tag_t> parts;
        for (int i = 0; i < elements; ++i) {
            PART_part* p = MfgDataFx::StiffenerPart((dir / ("element" + std::to_string(i) + ".prt")).string());
            MfgDataFx::LiveEndCut(p);
            parts.push_back(OM_ask_object_tag(p));
        }
        auto* builder = ShipJA::ManufacturingDataBuilderFactory::Create(CONTEXT_ask_work_part());
        for (tag_t p : parts) builder->GetDesignElementToGenMfgData()->Add(p);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        int status = -1;
        ShipJA::ManufacturingDataBuilder::DoCreateMfgData(builder, &status);
        const auto t1 = std::chrono::steady_clock::now();
        double volume = 0;
        for (int i = 0; i < elements; ++i) volume += DirectSwitch();
        const auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        benchmark::DoNotOptimize(volume);
        if (status != 0) state.SkipWithError("an element was not switched");
        JAX_destroy_builder(builder);
        mine += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
        state.ResumeTiming();
    }
    PART_close_all();
    MfgDataFx::ForgetRegistration();
    std::filesystem::remove_all(dir);
    BenchRatio::Report(state, mine, direct, elements, "element");
}

}  // namespace

BENCHMARK(BM_CreateMfgData)->Arg(10)->Arg(40)->Arg(160)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
