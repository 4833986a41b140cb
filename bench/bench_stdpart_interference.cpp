// The clearance check of a placed standard part with two check sheets, on a
// deck of N = 10, 100 and 1000 further solids besides the floor and a wall
// that crosses both sheets (the scene of the check's tests, built by the same
// fixture). BM_StdPartInterference times CheckSolidInterference against the
// deck (check_ms, records) and, in the same run, the same work done with
// Open CASCADE alone on the same shapes where the assembly places them
// (direct_ms): for each sheet, each solid whose box reaches the sheet's box
// is measured against the sheet, and one that touches it is measured against
// the bracket's solid. ratio is the check's time over the direct time. Most
// of the check's time at small N is its fixed work on the solids that do
// reach the sheets (the clash with the floor, the hole test's imprint); the
// box pre-selection leaves each further solid a box test, so the time grows
// linearly in N and check_us_per_solid falls towards that cost. records is
// the check's result (the wall through each sheet), direct_touching the
// solids the direct path found touching a sheet (the floor under the first
// sheet as well).
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <gp_Trsf.hxx>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StandardPartInterferenceCheck.h"
#include "stdpart_interference_scene.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMm = 0.001;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The deck's placement in the ship, and the bracket's (a quarter turn about
// z), as the scene places them, in metres.
gp_Trsf DeckPlacement() {
    gp_Trsf t;
    t.SetTranslation(gp_Vec(1.0, 2.0, 0));
    return t;
}
gp_Trsf BracketPlacement() {
    gp_Trsf r;
    r.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 2);
    return DeckPlacement() * r;
}

TopoDS_Shape Block(double x, double y, double z, double cx, double cy, double cz, const gp_Trsf& at) {
    gp_Pnt lo((cx - x / 2) * kMm, (cy - y / 2) * kMm, cz * kMm);
    return BRepPrimAPI_MakeBox(lo, x * kMm, y * kMm, z * kMm).Shape().Moved(TopLoc_Location(at));
}

TopoDS_Shape Sheet(double z, const gp_Trsf& at) {
    BRepBuilderAPI_MakePolygon p(gp_Pnt(-0.1, -0.1, z * kMm), gp_Pnt(-0.1, 0.1, z * kMm), gp_Pnt(0.1, 0.1, z * kMm),
                                 gp_Pnt(0.1, -0.1, z * kMm), Standard_True);
    return BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face().Moved(TopLoc_Location(at));
}

// The scene's shapes with Open CASCADE alone, where the assembly puts them.
struct DirectScene {
    std::vector<TopoDS_Shape> sheets, solids;
    TopoDS_Shape bracket;
    explicit DirectScene(int extra) {
        const gp_Trsf deck = DeckPlacement(), bracketAt = BracketPlacement();
        sheets = {Sheet(0, bracketAt), Sheet(40, bracketAt)};
        bracket = Block(60, 60, 40, 0, 0, 0, bracketAt);
        solids.push_back(Block(1000, 1000, 20, 0, 0, -20, deck));
        solids.push_back(Block(20, 100, 300, 70, 0, -10, deck));
        for (int i = 0; i < extra; ++i)
            solids.push_back(Block(20, 20, 20, -450 + 30 * (i % 30), 300 + 30 * ((i / 30) % 30), 100 + 30 * (i / 900),
                                   deck));
    }
    int Check() const {
        int found = 0;
        for (const TopoDS_Shape& sheet : sheets) {
            Bnd_Box sheetBox;
            BRepBndLib::Add(sheet, sheetBox);
            sheetBox.Enlarge(1e-5);
            for (const TopoDS_Shape& solid : solids) {
                Bnd_Box box;
                BRepBndLib::Add(solid, box);
                if (box.IsOut(sheetBox)) continue;
                BRepExtrema_DistShapeShape touch(sheet, solid, 1e-5);
                if (!touch.IsDone() || touch.NbSolution() == 0 || touch.Value() > 1e-5) continue;
                BRepExtrema_DistShapeShape distance(bracket, solid, 1e-7);
                benchmark::DoNotOptimize(distance.Value());
                ++found;
            }
        }
        return found;
    }
};

void BM_StdPartInterference(benchmark::State& state) {
    const int extra = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench_stdpart_interference_" + std::to_string(extra))).string();
    std::filesystem::create_directories(folder);
    StdPartFx::SceneSpec spec;
    spec.wall = true;
    spec.checkSheets = 2;
    spec.extraSolids = extra;
    StdPartFx::Scene scene = StdPartFx::BuildInterferenceScene(folder, spec);
    const std::vector<tag_t> parts = {OM_ask_object_tag(scene.ship), scene.deckOcc};
    DirectScene direct(extra);
    double checkTime = 0, directTime = 0;
    std::size_t records = 0;
    int directFound = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            Vemo::Ship::StandardPartInterferenceCheck check(scene.instance);
            Vemo::Ship::StandardPartInterferences found;
            check.CheckSolidInterference(parts, found);
            records = found.size();
            Vemo::Ship::DeleteStandardPartInterferences(found);
        }
        checkTime += Seconds(t0);
        auto t1 = Clock::now();
        directFound = direct.Check();
        directTime += Seconds(t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["check_ms"] = 1e3 * checkTime / n;
    state.counters["direct_ms"] = 1e3 * directTime / n;
    state.counters["ratio"] = directTime > 0 ? checkTime / directTime : 0;
    state.counters["check_us_per_solid"] = 1e6 * checkTime / n / (extra + 2);
    state.counters["records"] = static_cast<double>(records);
    state.counters["direct_touching"] = directFound;
    PART_close_all();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StdPartInterference)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
