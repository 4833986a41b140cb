// The marking-line design feature's update on the fixture plate 2000 x 1000
// x 12 (cutting side below, marks on the top):
// - 4, 16 and 64 bars standing on the plate, each in a component of its own:
//   the feature's whole update against finding and imprinting the same
//   footprints directly with Open CASCADE (each bar sectioned with the
//   plate's top face, the top face split by all the sections). Each run
//   reports the direct time, the ratio and the time per bar, which must stay
//   flat (linear in bars);
// - 100, 1000 and 10000 profiles around the plate, four standing on it and
//   the rest above it out of reach, each in a component of its own: an
//   update of the plate's part that builds its feature again (with the
//   checks every update ends with), whose time must not grow with the
//   assembly. The first update of a session looks at every component once
//   (first_update_ms); each later one (the time reported) finds the
//   components' bodies kept and measures only those whose box comes near the
//   plate.
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>

#include <chrono>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A new assembly holding the marked plate, with `standing` bars on the plate
// and `above` bars 500 over it, each in a component of its own; the
// plate's feature, not yet updated.
struct MarkedShip {
    FEATURE_RECORD* record = nullptr;
    Vemo::Ship::MarkingLineDesign* parms = nullptr;
};
MarkedShip BuildShip(const std::string& name, int standing, int above) {
    static bool loaded = false;
    if (!loaded) KEELFORM_init_zanqkun();
    loaded = true;
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "PROFILE");
    PART_close_all();
    const std::string prefix = MarkFx::ScratchPath("bench_marking_" + name);
    PART_part* part = PlateFx::NewPart(prefix + "_assembly.prt");
    CONTEXT_set_user_root_part(part);
    const tag_t plate = MarkFx::MarkedPlate();
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(plate, "VUZ_TYPE", UString("PLATE"));
    const int bars = standing + above;
    for (int i = 0; i < bars; ++i) {
        const bool on = i < standing;
        const int slot = on ? i : i - standing;
        const int slots = on ? standing : above;
        const double x = 20 + slot * (1940.0 / slots);
        MarkFx::AddComponent(prefix + "_bar" + std::to_string(i) + ".prt", ("BAR" + std::to_string(i)).c_str(),
                             "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, x, 0, on ? 0 : 500);
    }
    MarkedShip ship;
    ship.parms = Vemo::Ship::MarkingLineDesignFactory::Create();
    CM_create_frec_using_parms(PART_ask_cm_part_of_part_p(part), ship.parms, &ship.record);
    ship.parms->SetPlateBody(static_cast<BREF*>(TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(plate))));
    ship.parms->SetDistanceTolerance(0.5);
    ship.parms->SetAngleTolerance(1.0);
    CM_include_frec(ship.record, false);
    return ship;
}

int Apply(const MarkedShip& ship) {
    OM::Set* set = OM::OM_create_set();
    const int code = FMI_invoke_apply_feature(ship.record, 0, 0, 0, set);
    OM::OM_delete_object(set);
    return code;
}

int MarkingCurves(const MarkedShip& ship) {
    int n = 0;
    for (int i = 0; i < ship.parms->GetNumMarkingLineData(); ++i)
        if (auto* d = ship.parms->GetMarkingLineData(i)) n += static_cast<int>(d->MarkingCurves().size());
    return n;
}

// The same footprints found and imprinted directly (metres): each bar
// 12 x 800 x 150 on the plate's top sectioned with the top face, the top
// face split by every section.
int DirectFootprints(int bars) {
    const TopoDS_Face top = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.012), gp_Dir(0, 0, 1)), 0, 2, 0, 1).Face();
    TopTools_ListOfShape tools;
    for (int i = 0; i < bars; ++i) {
        const double x = (20 + i * (1940.0 / bars)) / 1000;
        const TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0.012), 0.012, 0.8, 0.15).Shape();
        BRepAlgoAPI_Section section(bar, top);
        for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next()) tools.Append(e.Current());
    }
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments;
    arguments.Append(top);
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    int faces = 0;
    for (TopExp_Explorer f(splitter.Shape(), TopAbs_FACE); f.More(); f.Next()) ++faces;
    return faces;
}

// One timed update (manual time); false, with the run's error set, when it
// failed or left fewer than `curves` marking curves.
bool TimedApply(benchmark::State& state, const MarkedShip& ship, int curves, double* total) {
    const auto start = std::chrono::steady_clock::now();
    const int code = Apply(ship);
    const double t = Seconds(start);
    *total += t;
    if (code || MarkingCurves(ship) < curves) {
        state.SkipWithError(("a bar was not marked: code " + std::to_string(code) + ", " +
                             std::to_string(MarkingCurves(ship)) + " curves")
                                .c_str());
        return false;
    }
    state.SetIterationTime(t);
    return true;
}

void BM_PlateUpdate_VsDirect(benchmark::State& state) {
    const int bars = static_cast<int>(state.range(0));
    const MarkedShip ship = BuildShip("update_" + std::to_string(bars), bars, 0);
    double mine = 0, occ = 0;
    for (auto _ : state) {
        if (!TimedApply(state, ship, bars, &mine)) break;
        const auto start = std::chrono::steady_clock::now();
        const int faces = DirectFootprints(bars);
        occ += Seconds(start);
        if (faces <= bars) {
            state.SkipWithError("the direct split missed a footprint");
            break;
        }
    }
    BenchRatio::Report(state, mine, occ, bars, "bar");
    PART_close_all();
}
BENCHMARK(BM_PlateUpdate_VsDirect)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The plate's feature built again by an update of the part, as an edit of
// the plate has it built, with the checks that follow every update; the
// seconds it took, or -1 when it failed or left fewer than four curves.
double UpdateThePlate(const MarkedShip& ship) {
    FREC_mark_out_of_date(ship.record);
    const auto start = std::chrono::steady_clock::now();
    const int code = UPDATE_do_update();
    const double t = Seconds(start);
    return code || MarkingCurves(ship) < 4 ? -1 : t;
}

void BM_PlateInAssembly(benchmark::State& state) {
    const int profiles = static_cast<int>(state.range(0));
    const MarkedShip ship = BuildShip("assembly_" + std::to_string(profiles), 4, profiles - 4);
    const double cpu = BenchRatio::CpuSeconds();
    const double first = UpdateThePlate(ship), firstCpu = BenchRatio::CpuSeconds() - cpu;
    if (first < 0) {
        state.SkipWithError("the first update failed");
        return;
    }
    double updatesCpu = 0;
    for (auto _ : state) {
        const double before = BenchRatio::CpuSeconds();
        const double t = UpdateThePlate(ship);
        if (t < 0) {
            state.SkipWithError("an update failed");
            break;
        }
        updatesCpu += BenchRatio::CpuSeconds() - before;
        state.SetIterationTime(t);
    }
    const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["cpu_ms"] = benchmark::Counter(updatesCpu * 1e3 / n);
    state.counters["first_update_ms"] = benchmark::Counter(first * 1e3);
    state.counters["first_update_cpu_ms"] = benchmark::Counter(firstCpu * 1e3);
    state.SetLabel(std::to_string(profiles) + " profiles");
    PART_close_all();
}
// The same number of updates at every size: each update moves the bars it
// marks into place and back, which leaves their kernel bodies a little
// slower to work on the next time, so a size given more updates would seem
// slower for that alone.
BENCHMARK(BM_PlateInAssembly)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
