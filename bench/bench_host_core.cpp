// Host core services on hot paths: decoding module codes, host memory with
// marks.
#include <benchmark/benchmark.h>

#include "ship/no/ind/core/ship_error_table.h"
#include "vemo/error.h"
#include "vemo/sm.h"

static void BM_DecodeModuleCode(benchmark::State& state) {
    SHIP_init_error_table();
    int code = 3685028;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ERROR_decode(code));
        code = code == 3686577 ? 3685028 : code + 1;
    }
}
BENCHMARK(BM_DecodeModuleCode);

static void BM_SmAllocFreeToMark(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SM_mark_t mark = SM_set_mark();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(SM_alloc(32));
        SM_free_to_mark(mark);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SmAllocFreeToMark)->Range(1 << 8, 1 << 14)->Complexity();
