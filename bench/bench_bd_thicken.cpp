// Thickening a basic-design mould sheet by the stock on its faces: a flat
// sheet of 4, 16 and 64 square faces (100 mm) whose columns alternate between
// two thicknesses (10 and 12 mm) goes through the module's thickening without
// thickening data (faces grouped by thickness, each group made into sheets,
// each sheet thickened one-sided, all united), against the same work written
// directly on Open CASCADE: the faces grouped into one shell per column,
// each shell thickened with BRepOffsetAPI_MakeThickSolid and checked with
// BRepCheck_Analyzer, as the kernel checks every sheet it thickens, and the
// solids fused leaving them untouched (SetNonDestructive), as the kernel's
// booleans leave their inputs for undo (the thickening of an open shell,
// which Open CASCADE's thick solid makes with its simple offset). Each run
// reports the direct time, the ratio and the time per face; both plates must
// have the same volume. The time per face must stay flat (linear in faces).
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

const double kSquare = 0.1;                    // metres
const double kThickness[2] = {10, 12};         // millimetres, by column parity
const double kTolerance = 0.01;                // millimetres

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Side(int faces) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(faces)))); }

void StartModule() {
    static bool started = false;
    if (started) return;
    started = true;
    KEELFORM_init_zanqkun();
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_bd_thicken.prt";
    std::remove(file.c_str());
    CONTEXT_set_work_part(PART_create_part(file.c_str(), PART_UNITS_METRIC));
}

// The host's sheet: side by side squares sewn into one sheet, each face with
// the stock of its column.
tag_t HostSheet(int side) {
    std::vector<tag_t> sheets;
    std::vector<int> columns;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
            tag_t plane = NULL_TAG, sheet = NULL_TAG;
            QG_PLANE_create(&frame, &plane);
            QG_UVBOX_t box = {{kSquare * i, kSquare * j, kSquare * (i + 1), kSquare * (j + 1)}};
            QG_SURF_make_sheet_body(plane, box, &sheet);
            int n = 0;
            tag_t* faces = nullptr;
            QG_BODY_ask_faces(sheet, &n, &faces);
            Vemo::Ship::BasicDesign::Utils::SetFaceMaterialAttribute(0, kThickness[i % 2], 7.85e-6,
                                                                     Vemo::UString("S355"), Vemo::UString("A"),
                                                                     static_cast<int>(faces[0]));
            SM_free(faces);
            sheets.push_back(sheet);
        }
    if (sheets.size() > 1)
        QG_BODY_sew_bodies(static_cast<int>(sheets.size()), sheets.data(), 1e-7, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
    return sheets.front();
}

double HostVolume(tag_t body) {
    double amount = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &body, 0.9, nullptr, &amount, nullptr, centre, nullptr, nullptr);
    return amount;
}

double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// The same work on Open CASCADE: faces grouped by thickness into one shell
// per connected column, each thickened, all fused.
TopoDS_Shape DirectPlate(int side) {
    std::map<double, std::vector<std::vector<TopoDS_Face>>> groups;
    for (int i = 0; i < side; ++i) {
        std::vector<TopoDS_Face> column;
        for (int j = 0; j < side; ++j)
            column.push_back(BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), kSquare * i, kSquare * (i + 1), kSquare * j,
                                                     kSquare * (j + 1))
                                 .Face());
        groups[kThickness[i % 2]].push_back(column);
    }
    TopTools_ListOfShape solids;
    for (auto& [thickness, columns] : groups)
        for (auto& column : columns) {
            BRepBuilderAPI_Sewing sewing(1e-7);
            for (const TopoDS_Face& face : column) sewing.Add(face);
            sewing.Perform();
            BRepOffsetAPI_MakeThickSolid thick;
            thick.MakeThickSolidBySimple(sewing.SewedShape(), thickness * 1e-3);
            // The simple offset may close the solid inside out.
            TopExp_Explorer found(thick.Shape(), TopAbs_SOLID);
            if (!found.More()) continue;
            TopoDS_Solid solid = TopoDS::Solid(found.Current());
            BRepLib::OrientClosedSolid(solid);
            if (!BRepCheck_Analyzer(solid).IsValid()) continue;
            solids.Append(solid);
        }
    if (solids.Extent() <= 1) return solids.IsEmpty() ? TopoDS_Shape() : solids.First();
    TopTools_ListOfShape first, rest;
    first.Append(solids.First());
    bool skip = true;
    for (const TopoDS_Shape& s : solids) {
        if (skip) {
            skip = false;
            continue;
        }
        rest.Append(s);
    }
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(first);
    fuse.SetTools(rest);
    fuse.SetNonDestructive(Standard_True);
    fuse.Build();
    return fuse.Shape();
}

void BM_ThickenPlateBodyByStock_VsDirect(benchmark::State& state) {
    StartModule();
    const int faces = static_cast<int>(state.range(0)), side = Side(faces);
    double mine = 0, occ = 0;
    for (auto _ : state) {
        const tag_t sheet = HostSheet(side);
        std::set<int> matched, sides;
        auto start = std::chrono::steady_clock::now();
        const int body =
            Vemo::Ship::BasicDesign::Utils::ThickenPlateBodyByStock(static_cast<int>(sheet), {}, kTolerance, nullptr,
                                                                   matched, sides);
        const double t = Seconds(start);
        mine += t;
        const double hostVolume = body ? HostVolume(static_cast<tag_t>(body)) : 0;
        const tag_t made[2] = {sheet, static_cast<tag_t>(body)};
        QG_ENTITY_delete(body ? 2 : 1, made);

        start = std::chrono::steady_clock::now();
        const TopoDS_Shape direct = DirectPlate(side);
        occ += Seconds(start);
        const double directVolume = Volume(direct);
        if (!body || std::fabs(hostVolume - directVolume) > 1e-6 * directVolume) {
            const std::string message = "the module's and the direct plate differ in volume: " +
                                        std::to_string(hostVolume) + " and " + std::to_string(directVolume);
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["direct_ms"] = benchmark::Counter(occ * 1e3 / n);
    state.counters["ratio"] = benchmark::Counter(occ > 0 ? mine / occ : 0);
    state.counters["ms_per_face"] = benchmark::Counter(mine * 1e3 / n / faces);
    state.counters["direct_ms_per_face"] = benchmark::Counter(occ * 1e3 / n / faces);
    state.SetComplexityN(faces);
    state.SetLabel(std::to_string(faces) + " faces");
}
BENCHMARK(BM_ThickenPlateBodyByStock_VsDirect)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
