// The plate preparation against the same work written directly on Open
// CASCADE.
//
// Updates of the feature on a flat plate 2000 x 1000 x 12: a plain copy
// (factors 1 and 1) and a shrink (1.001 and 1.002), against the copy of the
// same box (BRepBuilderAPI_Copy), its oriented box (BRepBndLib::AddOBB) and,
// for the shrink, the non-uniform scale (BRepBuilderAPI_GTransform). One
// update is what a user waits for after each change of a factor; each run
// reports the direct time and the ratio.
//
// Updates of a formed part's plate bent 1, 4 and 16 times (flanges 200 long,
// bends of 20 degrees turning left and right in turn, inner radius 50, 10
// thick, 300 deep), developed through the sheet-metal flatten, against the
// same work on Open CASCADE alone: the copy of the same plate, the offset of
// its skin to the neutral surface, the unrolled sheet thickened back and
// the shrink's non-uniform scale (BRepBuilderAPI_GTransform).
//
// The builder over 10, 40 and 160 component parts each holding one flat
// plate: one commit makes every part's feature; the time per part must stay
// flat (linear in parts).
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_OBB.hxx>
#include <gp_GTrsf.hxx>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/platefx/manprep_fixtures.h"
#include "../tests/platefx/plate_fixtures.h"
#include "../tests/platefx/plate_zigzag.h"
#include "bench_ratio.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

double PlatePrepBenchSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void PlatePrepBenchConfigure() {
    static bool done = false;
    if (done) return;
    KEELFORM_init_zanqkun();
    ManPrepFx::WriteConfig((std::filesystem::temp_directory_path() / "bench_plate_prep_config").string());
    done = true;
}

// Commits a builder over the parts; the first record made.
FEATURE_RECORD* PlatePrepBenchCommit(PART_part* in, const std::vector<std::string>& parts, const char* length,
                                    const char* width) {
    auto* builder = ShipJA::PlatePreparationBuilderFactory::Create(PART_ask_cm_part_of_part_p(in), nullptr);
    EXP_edit_exp(OM_ask_object_tag(in), builder->LengthFactor(), length);
    EXP_edit_exp(OM_ask_object_tag(in), builder->WidthFactor(), width);
    builder->SetAllPartNames(parts);
    FEATURE_RECORD* record = nullptr;
    builder->commit_feature(&record);
    JAX_destroy_builder(builder);
    return record;
}

// The direct work of one update: the copy, its oriented box and, with a
// shrink, the scale along the box's first two axes.
double PlatePrepBenchDirect(const TopoDS_Shape& plate, bool shrink) {
    BRepBuilderAPI_Copy copy(plate);
    Bnd_OBB box;
    BRepBndLib::AddOBB(copy.Shape(), box, false, true, false);
    if (!shrink) return box.XHSize();
    gp_GTrsf scale;
    scale.SetValue(1, 1, 1.001);
    scale.SetValue(2, 2, 1.002);
    BRepBuilderAPI_GTransform grown(copy.Shape(), scale, true);
    Bnd_OBB after;
    BRepBndLib::AddOBB(grown.Shape(), after, false, true, false);
    return after.XHSize();
}

void BM_PlatePreparationUpdate(benchmark::State& state) {
    const bool shrink = state.range(0) != 0;
    PlatePrepBenchConfigure();
    PART_close_all();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_plate_prep_" + std::to_string(::getpid()) + ".prt")).string();
    std::filesystem::remove(path);
    PART_part* part = PlateFx::NewPart(path);
    ManPrepFx::SetIdentifiers();
    ManPrepFx::FlatPlate(2000, 1000, 12);
    FEATURE_RECORD* record =
        PlatePrepBenchCommit(part, {PART_ask_filename_of_part(part)}, shrink ? "1.001" : "1", shrink ? "1.002" : "1");
    if (!record || !FREC_ask_body(record)) {
        state.SkipWithError("the plate was not prepared");
        return;
    }
    const TopoDS_Shape direct = BRepPrimAPI_MakeBox(2.0, 1.0, 0.012).Shape();
    double mine = 0, other = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FREC_mark_out_of_date(record);
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
        UPDATE_do_update();
        mine += PlatePrepBenchSeconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlatePrepBenchDirect(direct, shrink));
        other += PlatePrepBenchSeconds(start);
    }
    BenchRatio::Report(state, mine, other, 1, "plate");
    state.SetLabel(shrink ? "shrink 1.001 x 1.002" : "copy");
    PART_close_all();
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlatePreparationUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr double kPlatePrepBenchFlange = 0.2, kPlatePrepBenchRadius = 0.05, kPlatePrepBenchT = 0.01,
                 kPlatePrepBenchDepth = 0.3, kPlatePrepBenchAngle = 20.0 * M_PI / 180.0;

// The bent plate as a kernel body: the skin swept along y into a sheet and
// thickened.
tag_t PlatePrepBenchBentKernel(int bends) {
    return PlateFx::ZigzagPlate(bends, kPlatePrepBenchFlange, kPlatePrepBenchRadius, kPlatePrepBenchAngle,
                                kPlatePrepBenchDepth, kPlatePrepBenchT);
}

// The same plate on Open CASCADE: its skin shell and the solid.
struct PlatePrepBenchShapes {
    TopoDS_Shape skin, solid;
    double developed = 0;  // the skin's developed length
};
PlatePrepBenchShapes PlatePrepBenchBentDirect(int bends) {
    BRepBuilderAPI_MakeWire wire;
    PlatePrepBenchShapes out;
    for (const PlateFx::ZigzagPiece& p :
         PlateFx::ZigzagChain(bends, kPlatePrepBenchFlange, kPlatePrepBenchRadius, kPlatePrepBenchAngle)) {
        if (p.arc) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(p.x0, 0, p.z0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)), p.r);
            wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, p.a0, p.a1, true).Value()).Edge());
            out.developed += p.r * (p.a1 - p.a0);
        } else {
            wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(p.x0, 0, p.z0), gp_Pnt(p.x1, 0, p.z1)).Edge());
            out.developed += std::hypot(p.x1 - p.x0, p.z1 - p.z0);
        }
    }
    out.skin = BRepPrimAPI_MakePrism(wire.Wire(), gp_Vec(0, kPlatePrepBenchDepth, 0)).Shape();
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidBySimple(out.skin, -kPlatePrepBenchT);
    out.solid = thick.Shape();
    return out;
}

// One update's work on Open CASCADE alone: the copy, the neutral offset of
// the skin, the unrolled sheet swept through the thickness, and the shrink.
double PlatePrepBenchBentDirectUpdate(const PlatePrepBenchShapes& plate) {
    BRepBuilderAPI_Copy copy(plate.solid);
    BRepOffsetAPI_MakeOffsetShape neutral;
    neutral.PerformBySimple(plate.skin, -0.333 * kPlatePrepBenchT);
    const TopoDS_Face flat = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, plate.developed, 0,
                                                     kPlatePrepBenchDepth);
    const TopoDS_Shape solid = BRepPrimAPI_MakePrism(flat, gp_Vec(0, 0, kPlatePrepBenchT)).Shape();
    gp_GTrsf scale;
    scale.SetValue(1, 1, 1.001);
    scale.SetValue(2, 2, 1.002);
    BRepBuilderAPI_GTransform grown(solid, scale, true);
    Bnd_OBB box;
    BRepBndLib::AddOBB(grown.Shape(), box, false, true, false);
    benchmark::DoNotOptimize(copy.Shape());
    benchmark::DoNotOptimize(neutral.Shape());
    return box.XHSize();
}

void BM_PlatePreparationBentUpdate(benchmark::State& state) {
    const int bends = static_cast<int>(state.range(0));
    PlatePrepBenchConfigure();
    PART_close_all();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_plate_prep_bent_" + std::to_string(::getpid()) + ".prt"))
                                 .string();
    std::filesystem::remove(path);
    PART_part* part = PlateFx::NewPart(path);
    ManPrepFx::SetIdentifiers();
    const tag_t plate = PlateFx::MakeBody([bends] { return PlatePrepBenchBentKernel(bends); });
    Ship::PlatePrep::PrepWriteString(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_SIDE", "CUTTING_SIDE");
    Ship::PlatePrep::PrepWriteString(OM_ask_object_tag(part), ManPrepFx::PartTitle("COMPONENT_FORM").c_str(),
                                     ManPrepFx::kFormed);
    FEATURE_RECORD* record = PlatePrepBenchCommit(part, {PART_ask_filename_of_part(part)}, "1.001", "1.002");
    // Developed: the body's thinnest extent is the plate's thickness (where
    // the placement turns it is not measured here).
    std::array<double, 6> flat{};
    if (record && FREC_ask_body(record)) flat = PlateFx::BoxMm(SOLID_ask_kernel_body(FREC_ask_body(record)));
    const double thinnest = std::min({flat[3] - flat[0], flat[4] - flat[1], flat[5] - flat[2]});
    if (std::fabs(thinnest - kPlatePrepBenchT * 1000) > 1e-3) {
        state.SkipWithError("the bent plate was not developed");
        PART_close_all();
        return;
    }
    const PlatePrepBenchShapes direct = PlatePrepBenchBentDirect(bends);
    double mine = 0, other = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FREC_mark_out_of_date(record);
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
        UPDATE_do_update();
        mine += PlatePrepBenchSeconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlatePrepBenchBentDirectUpdate(direct));
        other += PlatePrepBenchSeconds(start);
    }
    BenchRatio::Report(state, mine, other, bends, "bend");
    PART_close_all();
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlatePreparationBentUpdate)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_PlatePreparationBuilder(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PlatePrepBenchConfigure();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_plate_prep_parts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const TopoDS_Shape direct = BRepPrimAPI_MakeBox(0.4, 0.2, 0.01).Shape();
    double mine = 0, other = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PART_close_all();
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            PART_part* p = PlateFx::NewPart((dir / ("P-" + std::to_string(i) + ".prt")).string());
            ManPrepFx::SetIdentifiers();
            ManPrepFx::FlatPlate(400, 200, 10);
            names.push_back(PART_ask_filename_of_part(p));
        }
        PART_part* assembly = PlateFx::NewPart((dir / "ASSY.prt").string());
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        FEATURE_RECORD* first = PlatePrepBenchCommit(assembly, names, "1.001", "1.002");
        mine += PlatePrepBenchSeconds(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(PlatePrepBenchDirect(direct, true));
        other += PlatePrepBenchSeconds(start);
        state.PauseTiming();
        if (!first) state.SkipWithError("no part was prepared");
        state.ResumeTiming();
    }
    BenchRatio::Report(state, mine, other, count, "part");
    PART_close_all();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlatePreparationBuilder)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
