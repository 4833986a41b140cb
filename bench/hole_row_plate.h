// A plate with a row of 30 x 20 rectangular holes, for the benchmarks that
// time updating a plate cut by one hole feature or one feature per hole
// against cutting the same prisms with Open CASCADE directly. Hole i is
// centred at x = 50 + 60 i, y = 100 (mm) of a plate 200 wide and 10 thick
// lying on z = 0, 60 n + 40 long for n holes.
#pragma once

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopTools_ListOfShape.hxx>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_init.h"
#include "steel_fixtures.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace HoleRow {

constexpr double kSpacing = 60.0, kWidth = 30.0, kHeight = 20.0, kThickness = 10.0;

inline double PlateLength(int holes) { return kSpacing * holes + 40.0; }

// A new millimetre part in a folder of its own holding the plate of n holes'
// length, its top face and the 30 x 20 library rectangle the holes are made
// of; the benchmark makes the holes on the top itself.
struct Plate {
    std::filesystem::path dir;
    Vemo::CM_part* cm = nullptr;
    tag_t partTag = NULL_TAG;
    tag_t plate = NULL_TAG;
    tag_t top = NULL_TAG;
    tag_t sketch = NULL_TAG;
    double length = 0.0;
    double before = 0.0;  // the plate's volume before any hole (mm3)

    Plate(const char* name, int holes) {
        KEELFORM_init_zanqkun();
        dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        PlateFx::NewPart((dir / "ship").string());
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        partTag = OM_ask_object_tag(CONTEXT_ask_work_part());
        length = PlateLength(holes);
        const double l = length;
        plate = PlateFx::MakeBody([l] { return PlateFx::FlatPlate(l, 200, kThickness); }, true);
        top = PlateFx::FaceFacing(plate, 0, 0, 1);
        sketch = SteelFx::RectangleSketch(cm, kWidth, kHeight);
        before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    }

    // Checks that the n holes were cut where they belong, then times the
    // update of the plate's feature, reports how many builds the update ran
    // ("builds"), and closes the part and removes its folder.
    void TimeUpdate(benchmark::State& state, int holes) {
        const double removed = before - PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
        if (std::fabs(removed - holes * kWidth * kHeight * kThickness) > 1e-6 * before)
            state.SkipWithError("the holes are not where they should be");
        const tag_t record = OM_ask_object_tag(PlateFx::RecordOfBody(plate));
        for (auto _ : state) {
            UPDATE_log_object_to_update(record);
            if (UPDATE_do_update()) state.SkipWithError("the update failed");
        }
        state.counters["builds"] = static_cast<double>(Vemo::Update::AskLastReport().rebuilt.size());
        PART_close_all();
        std::filesystem::remove_all(dir);
    }
};

// Hole i's prism as a box, in metres.
inline TopoDS_Shape DirectHoleTool(int i) {
    const double mm = 0.001, x = (50.0 + kSpacing * i) * mm;
    return BRepPrimAPI_MakeBox(gp_Pnt(x - kWidth / 2 * mm, 0.1 - kHeight / 2 * mm, -0.01),
                               gp_Pnt(x + kWidth / 2 * mm, 0.1 + kHeight / 2 * mm, 0.02))
        .Shape();
}

inline TopoDS_Shape DirectPlate(int holes) {
    const double mm = 0.001;
    return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(PlateLength(holes) * mm, 0.2, kThickness * mm)).Shape();
}

// The same prisms made as boxes and cut out of the plate one after the
// other, in metres, with Open CASCADE alone.
inline void TimeDirectCuts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TopoDS_Shape plate = DirectPlate(n);
        for (int i = 0; i < n; ++i) plate = BRepAlgoAPI_Cut(plate, DirectHoleTool(i)).Shape();
        benchmark::DoNotOptimize(plate);
    }
}

// The same prisms cut out of the plate in one boolean with all of them as
// its tools, as an update cuts the holes of consecutive features on one body.
inline void TimeDirectCutsTogether(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TopTools_ListOfShape arguments, tools;
        arguments.Append(DirectPlate(n));
        for (int i = 0; i < n; ++i) tools.Append(DirectHoleTool(i));
        BRepAlgoAPI_Cut cut;
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.Build();
        if (!cut.IsDone()) state.SkipWithError("the direct cut failed");
        benchmark::DoNotOptimize(cut.Shape());
    }
}

}  // namespace HoleRow
