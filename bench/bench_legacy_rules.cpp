// Commits of the earlier build's frames and bulkheads builders with 100,
// 1 000 and 10 000 rows (sort, parameter texts, child instance, update)
// against building the same parameter texts with std::sort and std::string.
// Each iteration times both; the counter "ratio" is commit time over the
// plain texts' time in the same run, and "commit_us_per_row" shows the
// growth (n log n at most: flat up to a log factor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "jax_legacy_builders.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

using Clock = std::chrono::steady_clock;

// Closes all open parts and leaves a new, empty work part, so it must run before a builder is
// created. The rule folder is loaded once per process, while the part is replaced on each call.
Vemo::PART_part* FreshPart(const char* name) {
    static bool ruleFolder = false;
    if (!ruleFolder) {
        setenv("KEELFORM_RULE_PATH", KEELFORM_LEGACY_RULES, 1);
        KBL_reload_rule_files();
        ruleFolder = true;
    }
    PART_close_all();
    std::string path = std::string("/tmp/keelform_bench_legacy_") + name + ".prt";
    std::remove(path.c_str());
    PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    return part;
}

// End frames 1..n in a scattered order.
std::vector<int> Scattered(int n) {
    std::vector<int> order(static_cast<std::size_t>(n));
    // 7919 is prime and divides none of the sizes used, so the products modulo n hit each value
    // from 0 to n - 1 once and every end frame appears exactly once. For n = 100 the order starts
    // 1, 20, 39. The 1LL keeps the product from overflowing int for large n.
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = static_cast<int>((1LL * i * 7919) % n) + 1;
    return order;
}

// The rows are taken by value: sorting works on a copy, the caller's rows stay scattered, and each
// timed run sorts the same unsorted input.
std::string PlainFrameTexts(std::vector<std::pair<int, double>> rows) {
    std::sort(rows.begin(), rows.end());
    // The fixed first row lets every later one start with a comma. Rows (2, 602) and (1, 601) give
    // {{0,0.0},{1,601.000000},{2,602.000000}}.
    std::string out = "{{0,0.0}";
    char buffer[64];
    for (const auto& r : rows) {
        std::snprintf(buffer, sizeof(buffer), ",{%d,%f}", r.first, r.second);
        out += buffer;
    }
    return out + "}";
}

std::string PlainBulkheadTexts(std::vector<std::pair<int, std::string>> rows) {
    // Sorting uses the number and not the "FR" text, so FR2 comes before FR10.
    std::sort(rows.begin(), rows.end());
    std::string out = "{";
    char buffer[64];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only the number and the position go through the fixed buffer. The name is appended as a
        // string, so its length cannot cut the text short.
        std::snprintf(buffer, sizeof(buffer), "{\"FR%d\",%f,\"", rows[i].first, 100.0 * rows[i].first);
        out += (i ? "," : "") + std::string(buffer) + rows[i].second + "\"}";
    }
    return out + "}";
}

template <typename Commit, typename Plain>
void TimeBoth(benchmark::State& state, Commit commit, Plain plain) {
    double committed = 0.0, texts = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        commit();
        auto t1 = Clock::now();
        // DoNotOptimize keeps the otherwise unused text from being optimised away, which would
        // leave the ratio without a base.
        benchmark::DoNotOptimize(plain());
        auto t2 = Clock::now();
        committed += std::chrono::duration<double>(t1 - t0).count();
        texts += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.range(0));
    const double it = static_cast<double>(state.iterations());
    state.counters["commit_us"] = committed * 1e6 / it;
    state.counters["texts_us"] = texts * 1e6 / it;
    state.counters["commit_us_per_row"] = committed * 1e6 / it / n;
    state.counters["ratio"] = texts > 0 ? committed / texts : 0.0;
}

void BM_FramesCommitAgainstPlainTexts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PART_part* part = FreshPart("frames");
    auto* builder = Ship::TransFrameBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    std::vector<std::pair<int, double>> rows;
    for (int end : Scattered(n)) {
        ShipJA::TransFrameListItemBuilder* row = nullptr;
        // The same end and spacing go to the builder's row and to the plain rows, so both sides
        // sort and print equal data. End frame 20 gets 606, as 20 % 7 is 6.
        JAX_TRANS_FRAME_BUILDER_create_new_trans_frame_list_item(builder, end, 600.0 + end % 7, false, &row);
        builder->GetTransFramePosList()->Append(row->ask_tag());
        rows.emplace_back(end, 600.0 + end % 7);
    }
    // The list is filled once, before timing, and every iteration commits this same builder again.
    TimeBoth(state, [&] { builder->commit_feature(nullptr); }, [&] { return PlainFrameTexts(rows); });
    PART_close_all();
}

void BM_BulkheadsCommitAgainstPlainTexts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PART_part* part = FreshPart("bulkheads");
    auto* builder = Ship::BulkHeadsBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    std::vector<std::pair<int, std::string>> rows;
    for (int k : Scattered(n)) {
        std::string frame = "FR" + std::to_string(k), name = "BH" + std::to_string(k);
        TEXT_p_t f = TEXT_create(frame.c_str()), b = TEXT_create(name.c_str());
        ShipJA::BulkHeadListItemBuilder* item = nullptr;
        JAX_BULKHEADS_BUILDER_create_new_bulkhead_list_item(builder, b, 100.0 * k, f, false, &item);
        TEXT_free(f);
        TEXT_free(b);
        builder->GetBulkHeadList()->Append(item->ask_tag());
        // Only the number and the name are kept; the frame text and the position are derived from
        // the number inside the timed plain run.
        rows.emplace_back(k, name);
    }
    TimeBoth(state, [&] { builder->commit_feature(nullptr); }, [&] { return PlainBulkheadTexts(rows); });
    PART_close_all();
}

}  // namespace

// The reported time spans both halves of an iteration, so the commit's own cost has to be read
// from the counters.
BENCHMARK(BM_FramesCommitAgainstPlainTexts)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkheadsCommitAgainstPlainTexts)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
