// The automation layer at ship scale.
//
// BM_EnumerateShipFeatures/N: the ship collection's enumerator walks a part of
// N feature records (the tests' ship feature) from the first to the last, one
// export call per feature, each going on from the record the call before
// handed out. Its direct path iterates the same records (the part's history)
// and keeps those whose parameters are the module's feature parameters, the
// enumerator's own test. The enumerator must stay linear: ns_per_record
// about the same at 1 000, 10 000 and 100 000 records, and ratio (walk over
// direct) about the same too.
//
// BM_PropertyWrites/N: N (10 000 and 100 000) writes of a double property ("BlockOffset" of
// "Features.TabNoteCfgBuilder") by name through the class's property owner,
// each a journalled call of the builder's binding; its direct path stores
// the same values with the builder's own setter after the same undo log.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_collection_jam.h"
#include "ship_test_feature.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/property.h"

using namespace Vemo;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

PART_part* newBenchPart(const char* path) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    return PART_create_part(path, PART_UNITS_METRIC);
}

void BM_EnumerateShipFeatures(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PART_part* part = newBenchPart("/tmp/keelform_bench_automation_enumerate.prt");
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    for (int i = 0; i < n; ++i) ShipTest::MakeTestFeature(cm, "10");
    const tag_t collection = part->ask_tag();
    double walk = 0, direct = 0;
    for (auto _ : state) {
        int listed = 0;
        auto t0 = Clock::now();
        tag_t at = NULL_TAG;
        do {
            if (XJA_ShipCollection_enumerate(collection, &at, nullptr) != 0) {
                state.SkipWithError("the enumerator failed");
                return;
            }
            listed += at != NULL_TAG;
        } while (at != NULL_TAG);
        const double s = secondsSince(t0);
        walk += s;
        state.SetIterationTime(s);

        t0 = Clock::now();
        int kept = 0;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) {
            FEATURE_PARMS* parms = r->GetParms();
            kept += parms && OM::IsSubClass(parms->GetClassId(), Ship::FeatureParmsClassId);
        }
        direct += secondsSince(t0);
        if (listed != n || kept != n) {
            state.SkipWithError("the walks did not list every feature");
            return;
        }
    }
    BenchRatio::Report(state, walk, direct, n, "record");
    const double iterations = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["ns_per_record"] = benchmark::Counter(walk * 1e9 / iterations / n);
    state.counters["direct_ns_per_record"] = benchmark::Counter(direct * 1e9 / iterations / n);
    PART_close_all();
}
BENCHMARK(BM_EnumerateShipFeatures)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PropertyWrites(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PART_part* part = newBenchPart("/tmp/keelform_bench_automation_writes.prt");
    Ship::TabNoteCfgBuilder* builder = Ship::TabNoteCfgBuilderFactory::Create(part);
    Property::Owner* owner = JAM::PropertyMapper::GetOwner("Features.TabNoteCfgBuilder");
    if (!owner) {
        state.SkipWithError("no owner of Features.TabNoteCfgBuilder");
        return;
    }
    Property::Double value;
    double written = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            value.SetValue(100.0 + i);
            owner->SetProperty(builder, "BlockOffset", &value);
        }
        const double s = secondsSince(t0);
        written += s;
        state.SetIterationTime(s);
        if (builder->GetBlockOffset() != 100.0 + (n - 1)) {
            state.SkipWithError("the owner did not write the value");
            return;
        }

        t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            OM__log(builder);
            builder->SetBlockOffset(200.0 + i);
        }
        direct += secondsSince(t0);
        benchmark::DoNotOptimize(builder->GetBlockOffset());
    }
    BenchRatio::Report(state, written, direct, n, "write");
    const double iterations = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["ns_per_write"] = benchmark::Counter(written * 1e9 / iterations / n);
    state.counters["direct_ns_per_write"] = benchmark::Counter(direct * 1e9 / iterations / n);
    PART_close_all();
}
BENCHMARK(BM_PropertyWrites)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
