// Building a history of ship features, and updating it after an edit of the
// first one, at 1,000, 10,000 and 100,000 features. Both must grow linearly:
// the time per feature (counter us_per_feature) within 1.3 times from the
// smallest history to the largest.
//
// The update is also set against the time the features' own body creations
// take when they run alone: the manager's share (method-table trampolines,
// undo marks, parents, bodies, bookkeeping) must stay small. Counters:
// alone_ms is the sum of the body creations called directly, update_ms the
// whole update, ratio their quotient (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>

#include "ship/no/ind/core/ship_init.h"
#include "ship_test_feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

struct History {
    PART_part* part = nullptr;
    std::vector<FEATURE_RECORD*> records;
};

// A chain of n features in the part of `h`, each on top of the one before,
// brought up to date.
void addFeatures(History& h, int n) {
    CM_part* cm = PART_ask_cm_part_of_part_p(h.part);
    FEATURE_RECORD* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        previous = ShipTest::MakeTestFeature(cm, i == 0 ? "100" : "10", previous);
        h.records.push_back(previous);
    }
    UPDATE_do_update();
}

History makeHistory(int n) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    History h;
    h.part = PART_create_part("/tmp/keelform_bench_update.prt", PART_UNITS_METRIC);
    addFeatures(h, n);
    return h;
}

// Each feature's own body creation, called directly; the body it made is
// deleted at once (untimed), as an update lets go of the body it replaces.
double bodyCreationsAlone(const History& h) {
    double seconds = 0;
    for (FEATURE_RECORD* r : h.records) {
        int body = 0;
        auto t0 = Clock::now();
        ShipTest::TestParms(r)->CreateBody(r, 0, &body);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        tag_t made = static_cast<tag_t>(body);
        QG_ENTITY_delete(1, &made);
    }
    return seconds;
}

void BM_UpdateAfterEditOfFirst(benchmark::State& state) {
    History h = makeHistory(static_cast<int>(state.range(0)));
    EXP_expression* edge = ShipTest::TestParms(h.records.front())->m_edge;
    double alone = 0, update = 0;
    int round = 0;
    for (auto _ : state) {
        alone += bodyCreationsAlone(h);
        EXP_edit_exp(OM_ask_object_tag(h.part), edge, (++round % 2) ? "120" : "100");
        auto t0 = Clock::now();
        UPDATE_do_update();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        update += s;
        state.SetIterationTime(s);
        if (Update::AskLastReport().rebuilt.size() != h.records.size()) state.SkipWithError("not every feature rebuilt");
    }
    double n = static_cast<double>(state.iterations());
    state.counters["alone_ms"] = alone / n * 1e3;
    state.counters["update_ms"] = update / n * 1e3;
    state.counters["ratio"] = update / alone;
    state.counters["us_per_feature"] = update / n / static_cast<double>(h.records.size()) * 1e6;
    PART_close_all();
}

// Creating the features of a new part and its first update (every feature
// builds its body); the new part is made and the old one closed untimed.
void BM_BuildHistory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    double build = 0;
    for (auto _ : state) {
        PART_close_all();
        History h;
        h.part = PART_create_part("/tmp/keelform_bench_build.prt", PART_UNITS_METRIC);
        auto t0 = Clock::now();
        addFeatures(h, n);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        build += s;
        state.SetIterationTime(s);
        if (h.records.size() != static_cast<std::size_t>(n)) state.SkipWithError("features missing");
    }
    PART_close_all();
    state.counters["us_per_feature"] = build / static_cast<double>(state.iterations()) / n * 1e6;
}

}  // namespace

// Few iterations: the largest history takes long to build, and the time per
// feature, not its noise, is what is read.
BENCHMARK(BM_BuildHistory)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UpdateAfterEditOfFirst)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
