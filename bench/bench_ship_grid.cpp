// Building a transverse frame system of 1,000 and of 8,000 frames, and
// updating a transverse frame system after an edit of its spacing, at 250,
// 500 and 1,000 frames, set against writing the same: every plane moved,
// its grid attributes written on the plane and its feature, its name,
// colour and layer, and the planes put into "GSD_GRID", through the host's
// calls directly. Counters: grid_ms the update, direct_ms the host calls,
// ratio their quotient, which must stay flat from the smallest system to the
// largest (the feature's work per frame does not grow with the frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

struct Grid {
    PART_part* part = nullptr;
    Ship::TransverseFrame* frames = nullptr;
    EXP_expression* spacing = nullptr;
};

void set(EXP_expression* e, const char* rhs) { EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, rhs); }

// Main dimensions long enough for every frame and a transverse system of n
// frames 500 apart, brought up to date.
Grid makeGrid(int n) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    Grid g;
    g.part = PART_create_part("/tmp/keelform_bench_grid.prt", PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(g.part);
    auto* md = ShipJA::MainDimensionsBuilderFactory::Create(cm, nullptr);
    set(md->GetXMax(), FormatC("%d", 600 * n + 1000).c_str());
    JAX_commit_builder(md);
    JAX_destroy_builder(md);
    auto* b = ShipJA::TransFrameBuilderFactory::Create(cm, nullptr);
    ShipJA::TransFrameListItemBuilder* row = b->CreateTransFrameListItem();
    row->SetEndFrame(n);
    set(row->GetFrameSpacing(), "500");
    b->GetTransFramePosList()->Append(row->ask_tag());
    tag_t record = JAX_commit_builder(b);
    JAX_destroy_builder(b);
    g.frames = static_cast<Ship::TransverseFrame*>(FREC_ask_frec_of_object(record)->GetParms());
    g.spacing = g.frames->GetNthPositiveTransFrameListItem(0)->GetFrameSpacing();
    return g;
}

// What the update writes, written through the host directly.
double direct(const Grid& g, double spacing) {
    std::vector<tag_t> features, planes;
    for (int i = 0; i < g.frames->GetNumPositiveSlaveFeatures(); ++i) {
        features.push_back(g.frames->GetNthPositiveSlaveFeature(i));
        planes.push_back(DATUM_ask_plane_of_feature(features.back()));
    }
    tag_t set = OCC_find_ref_set_by_name(g.part, "GSD_GRID");
    const double m[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    auto t0 = Clock::now();
    for (std::size_t i = 0; i < planes.size(); ++i) {
        int n = static_cast<int>(i) + 1;
        double origin[3] = {spacing * n, 0, 0};
        DPLANE_edit(planes[i], origin, m);
        DISPLAY_set_color(planes[i], 36);
        PART_set_layer(planes[i], 201);
        const std::string values[] = {FormatC("TF%d", n), FormatC("FR%d", n), FormatC("%d", n),
                                      FormatC("%.6f", origin[0]), "+X"};
        const char* titles[] = {"GSDNUMBER", "GSDNAME", "GSDOBJNUMBER", "GSDDIMENSION", "GSDDIR"};
        for (int k = 0; k < 5; ++k)
            for (tag_t t : {planes[i], features[i]})
                Attr::SetUserAttribute(t, "", titles[k], Attr::Value(UString(values[k])));
        OBJ_set_name(planes[i], values[1].c_str());
        OBJ_set_name(features[i], "TransverseFrames");
    }
    REFSET_add_members(set, static_cast<int>(planes.size()), planes.data());
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_TransverseFramesAfterSpacingEdit(benchmark::State& state) {
    Grid g = makeGrid(static_cast<int>(state.range(0)));
    double grid = 0, hostCalls = 0;
    for (auto _ : state) {
        set(g.spacing, "510");
        auto t0 = Clock::now();
        UPDATE_do_update();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        grid += s;
        state.SetIterationTime(s);
        if (g.frames->GetNumPositiveSlaveFeatures() != state.range(0)) state.SkipWithError("frames missing");
        hostCalls += direct(g, 520);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["grid_ms"] = grid / n * 1e3;
    state.counters["direct_ms"] = hostCalls / n * 1e3;
    state.counters["ratio"] = grid / hostCalls;
    PART_close_all();
}

// Building a transverse frame system of n frames 500 apart from nothing: the
// commit makes a frame plane with its name and attributes per frame. The time
// per frame (us_per_frame) must stay flat from 1,000 to 8,000 frames; a
// lookup that scans the part's objects for each frame makes it grow with n.
void BM_TransverseFramesBuilt(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Grid g = makeGrid(n);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        total += s;
        state.SetIterationTime(s);
        if (g.frames->GetNumPositiveSlaveFeatures() != n) state.SkipWithError("frames missing");
        PART_close_all();
    }
    state.counters["us_per_frame"] = total / static_cast<double>(state.iterations()) / n * 1e6;
}

}  // namespace

BENCHMARK(BM_TransverseFramesBuilt)
    ->Arg(1000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One run each: the ratio, not the noise of many runs, is what is read.
BENCHMARK(BM_TransverseFramesAfterSpacingEdit)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
