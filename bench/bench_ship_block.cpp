// A block of the ship built as a journal builds it, then a frame-spacing edit
// and its update, at N = 10, 40 and 160 plates. The grid is the README's
// (main dimensions, transverse frames 600 apart, longitudinal frames LY_-3_A
// to LY_3_A 500 apart, the tween deck at 1200); plate i lies on the tween
// deck between the transverse frames FR(i-1) and FR(i) and the longitudinal
// frames LY_-3_A and LY_3_A, 10 thick, and carries four flat bars 150 x 12
// along LY_-2_A, LY_-1_A, LY_1_A and LY_2_A, trimmed neat at its two frames,
// each with its end cuts at both ends. The journal is replayed through the
// automation layer in the same process (one replay for the grid, one per
// plate with its stiffeners).
//
// BM_ShipBlock times the plates' journals (counters ms_per_plate and
// ms_per_stiffener) and the update after the spacing of the transverse frames
// is edited (update_ms), and the CPU time of each (cpu_ms_per_plate,
// update_cpu_ms). The update counters: "builds", the records it built,
// "built_twice", the records it built more than once (each affected
// record is built once: 0), and "records", the feature records of the part
// (the grid's main dimensions, longitudinal frames and decks do not move
// with the transverse frames' spacing: every other record is affected). In the same run it makes the same solids with
// Open CASCADE alone (direct_ms_per_plate): for each plate its outline on
// the deck extruded through its thickness, and each bar's section extruded
// along its length between the plate's frames (the end cuts of these bars
// remove no material: a neat trim at a frame leaves the bar's end square).
// direct_ratio is the journals' time over the direct time. The direct path
// does none of the module's imprints, splits and sweeps, so the ratio is
// what the module's construction costs over the bare solids.
//
// Cutouts are not part of the block: bars trimmed at the frames cross no
// plate. bench_older_cutout and bench_profile_cutout_update time them.
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrameSpacing = 600.0, kYSpacing = 500.0, kDeckZ = 1200.0, kThickness = 10.0;
constexpr double kBarHeight = 150.0, kBarThickness = 12.0;
constexpr int kBarsPerPlate = 4;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The process's CPU time: on a shared machine the wall times move with the
// load, the CPU times much less.
using BenchRatio::CpuSeconds;

std::string GridJournal(int plates) {
    const int xmax = static_cast<int>(kFrameSpacing) * (plates + 2);
    std::ostringstream j;
    j << "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n"
      << "$md.GridID = \"GRID\"\n"
      << "$xmax = $md.XMax\n$xmax.Value = " << xmax << "\n"
      << "$fpp = $md.ForwardPerpendicular\n$fpp.Value = " << xmax - 300 << "\n"
      << "$mid = $md.Midship\n$mid.Value = " << xmax / 2 << "\n"
      << "$md.Commit()\n$md.Destroy()\n"
      << "$tf = Features.ShipCollection(@work).CreateTransFrameBuilder(transframe=null)\n"
      << "$tf.AttribName = \"FR\"\n$tf.AttribRef = \"Index\"\n"
      << "$pos = $tf.TransFramePosList\n$row1 = $tf.CreateTransFrameListItem()\n"
      << "$row1.EndFrame = " << plates << "\n$s1 = $row1.FrameSpacing\n$s1.Value = " << kFrameSpacing << "\n"
      << "$pos.Append(object=$row1)\n$tf.Commit()\n$tf.Destroy()\n"
      << "$yf = Features.ShipCollection(@work).CreateYFrameBuilder(transframe=null)\n"
      << "$yf.AttribName = \"LY\"\n$yf.FeatureNameSuffix = \"A\"\n"
      << "$ypos = $yf.TransFramePosList\n$row4 = $yf.CreateTransFrameListItem()\n"
      << "$row4.EndFrame = 3\n$s4 = $row4.FrameSpacing\n$s4.Value = " << kYSpacing << "\n"
      << "$ypos.Append(object=$row4)\n$yf.Commit()\n$yf.Destroy()\n"
      << "$dk = Features.ShipCollection(@work).CreateDecksBuilder(decks=null)\n"
      << "$dklist = $dk.DeckList\n$dk2 = $dk.CreateDeckListItemBuilder()\n"
      << "$dk2.DeckName = \"TWEEN_DECK\"\n$dkz2 = $dk2.DeckCoord\n$dkz2.Value = " << kDeckZ << "\n"
      << "$dklist.Append(object=$dk2)\n$dk.Commit()\n$dk.Destroy()\n";
    return j.str();
}

// Plate i (1..N) between FR(i-1) and FR(i) with its four stiffeners.
// Each replay has variables of its own: the plate's journal finds the grid
// planes it needs by their names.
std::string PlateJournal(int i) {
    std::ostringstream j;
    j << "$deck = DatumCollection(@work).FindObject(name=\"TWEEN_DECK\")\n"
      << "$lyp3 = DatumCollection(@work).FindObject(name=\"LY_3_A\")\n"
      << "$lym3 = DatumCollection(@work).FindObject(name=\"LY_-3_A\")\n";
    const char* bars[kBarsPerPlate] = {"LY_-2_A", "LY_-1_A", "LY_1_A", "LY_2_A"};
    for (int b = 0; b < kBarsPerPlate; ++b)
        j << "$bar" << b << " = DatumCollection(@work).FindObject(name=\"" << bars[b] << "\")\n";
    j << "$aftf = DatumCollection(@work).FindObject(name=\"FR" << i - 1 << "\")\n"
      << "$fwdf = DatumCollection(@work).FindObject(name=\"FR" << i << "\")\n"
      << "$pb = Features.ShipCollection(@work).CreatePlateBuilder(plate=null)\n"
      << "$mould = $pb.MoldFace\n$mould.AddObjects(objects=[$deck])\n"
      << "$bounds = $pb.FacePlaneBoundary\n";
    const char* sides[4] = {"$aftf", "$fwdf", "$lyp3", "$lym3"};
    for (int s = 0; s < 4; ++s)
        j << "$b" << s << " = $bounds.CreateItem()\n$c" << s << " = $b" << s << ".Collector\n"
          << "$c" << s << ".AddObjects(objects=[" << sides[s] << "])\n$bounds.Append(object=$b" << s << ")\n";
    j << "$stock = $pb.PlateStock\n$stock.MaterialName = \"S235\"\n"
      << "$thickness = $stock.Thickness\n$thickness.Value = " << kThickness << "\n"
      << "$plate = $pb.Commit()\n$pb.Destroy()\n"
      << "$sb = Features.ShipCollection(@work).CreateStiffenerBuilder(stiffener=null)\n"
      << "$place = $sb.PlacementGeometry\n$place.Add(object=@face($plate, 200000))\n"
      << "$paths = $sb.PathGeometry\n";
    for (int b = 0; b < kBarsPerPlate; ++b) j << "$paths.Add(object=$bar" << b << ")\n";
    j << "$barstock = $sb.StockData\n$barstock.SectionType = Plate\n"
      << "$height = $barstock.PlateHeight\n$height.Value = " << kBarHeight << "\n"
      << "$barplate = $barstock.PlateStockData\n$barplate.MaterialName = \"S235\"\n"
      << "$barthickness = $barplate.Thickness\n$barthickness.Value = " << kBarThickness << "\n"
      << "$start = $sb.StartLimit\n$start.LimitMethod = NeatTrim\n"
      << "$startat = $start.LimitGeometry\n$startat.Value = $aftf\n"
      << "$end = $sb.EndLimit\n$end.LimitMethod = NeatTrim\n"
      << "$endat = $end.LimitGeometry\n$endat.Value = $fwdf\n"
      << "$stiffener = $sb.Commit()\n$sb.Destroy()\n";
    return j.str();
}

// The spacing expression of the block's transverse frames.
Vemo::EXP_expression* FrameSpacing() {
    for (Vemo::FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part())))
        if (r->GetParms() && r->GetParms()->GetClassId() == Vemo::Ship::TransverseFrameClassId)
            return static_cast<Vemo::Ship::TransverseFrame*>(r->GetParms())
                ->GetNthPositiveTransFrameListItem(0)
                ->GetFrameSpacing();
    return nullptr;
}

// The same solids with Open CASCADE alone, in metres: each plate's outline
// on the deck's plane extruded through its thickness on the side the deck's
// normal points to (as the plate builder lays it), and each bar's section,
// standing on the plate's top, extruded between the plate's frames.
void DirectBlock(int plates, double spacing) {
    const double mm = 0.001;
    for (int i = 1; i <= plates; ++i) {
        const double x0 = spacing * (i - 1) * mm, x1 = spacing * i * mm;
        const double y0 = -3 * kYSpacing * mm, y1 = 3 * kYSpacing * mm, z = kDeckZ * mm;
        BRepBuilderAPI_MakePolygon outline(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z),
                                           Standard_True);
        TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
        TopoDS_Shape plate = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, kThickness * mm)).Shape();
        benchmark::DoNotOptimize(plate);
        const double ys[kBarsPerPlate] = {-2, -1, 1, 2};
        for (double yk : ys) {
            const double y = yk * kYSpacing * mm, top = z + kThickness * mm;
            BRepBuilderAPI_MakePolygon section(gp_Pnt(x0, y, top), gp_Pnt(x0, y + kBarThickness * mm, top),
                                               gp_Pnt(x0, y + kBarThickness * mm, top + kBarHeight * mm),
                                               gp_Pnt(x0, y, top + kBarHeight * mm), Standard_True);
            TopoDS_Face f = BRepBuilderAPI_MakeFace(section.Wire(), Standard_True).Face();
            TopoDS_Shape bar = BRepPrimAPI_MakePrism(f, gp_Vec(x1 - x0, 0, 0)).Shape();
            benchmark::DoNotOptimize(bar);
        }
    }
}

struct Scratch {
    fs::path dir;
    Scratch() {
        dir = fs::temp_directory_path() / ("bench_ship_block_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path workbook = dir / "ship_registration.xlsx";
        const std::string make = std::string(KEELFORM_MAKE_REGISTRATION) + " '" + workbook.string() + "' >/dev/null";
        if (std::system(make.c_str()) != 0) throw std::runtime_error("the registration workbook was not written");
        std::ofstream defaults(dir / "block.defaults");
        defaults << "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN = " << workbook.string() << "\n"
                 << "PMAN_Ship_Materials_Spreadsheet_WIN = " << workbook.string() << "\n"
                 << "PMAN_Ship_Number = 100\n";
        defaults.close();
        ::setenv("KEELFORM_DEFAULTS", (dir / "block.defaults").c_str(), 1);
        PMAN_reset();
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

void BM_ShipBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scratch scratch;
    KEELFORM_init_zanqkun();
    double build = 0, update = 0, direct = 0, buildCpu = 0, updateCpu = 0;
    std::size_t builds = 0, twice = 0, records = 0;
    for (auto _ : state) {
        PART_close_all();
        PART_create_part((scratch.dir / "block.prt").c_str(), PART_UNITS_METRIC);
        Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayText(GridJournal(n), "grid.jou");
        if (r.code) {
            state.SkipWithError(("the grid: " + r.message).c_str());
            break;
        }
        auto t0 = Clock::now();
        double c0 = CpuSeconds();
        for (int i = 1; i <= n && !r.code; ++i) r = Vemo::Journal::ReplayText(PlateJournal(i), "plate.jou");
        if (r.code || UPDATE_do_update()) {
            state.SkipWithError(("a plate: " + r.message).c_str());
            break;
        }
        build += Seconds(t0);
        buildCpu += CpuSeconds() - c0;
        Vemo::EXP_expression* spacing = FrameSpacing();
        if (!spacing) {
            state.SkipWithError("no transverse frames");
            break;
        }
        EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), spacing, "610");
        t0 = Clock::now();
        c0 = CpuSeconds();
        if (UPDATE_do_update()) state.SkipWithError("the update after the spacing edit failed");
        update += Seconds(t0);
        updateCpu += CpuSeconds() - c0;
        const auto& rebuilt = Vemo::Update::AskLastReport().rebuilt;
        std::set<tag_t> once(rebuilt.begin(), rebuilt.end());
        builds = rebuilt.size();
        twice = rebuilt.size() - once.size();
        records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part())).size();
        t0 = Clock::now();
        DirectBlock(n, kFrameSpacing);
        direct += Seconds(t0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_per_plate"] = build / runs / n * 1e3;
    state.counters["ms_per_stiffener"] = build / runs / (kBarsPerPlate * n) * 1e3;
    state.counters["update_ms"] = update / runs * 1e3;
    state.counters["cpu_ms_per_plate"] = buildCpu / runs / n * 1e3;
    state.counters["update_cpu_ms"] = updateCpu / runs * 1e3;
    state.counters["direct_ms_per_plate"] = direct / runs / n * 1e3;
    state.counters["direct_ratio"] = build / direct;
    state.counters["builds"] = static_cast<double>(builds);
    state.counters["built_twice"] = static_cast<double>(twice);
    state.counters["records"] = static_cast<double>(records);
    PART_close_all();
}

}  // namespace

BENCHMARK(BM_ShipBlock)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kSecond)->Iterations(1);
