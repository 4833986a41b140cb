// Host core services on hot paths: decoding module codes, host memory with
// marks against malloc and free.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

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

// One allocation and one free among `live` blocks that stay alive: the cost
// must not depend on how many there are. The baseline is malloc and free.
static void BM_SmAllocFreeAmongLive(benchmark::State& state) {
    std::vector<void*> live(static_cast<std::size_t>(state.range(0)));
    for (void*& p : live) p = SM_alloc(32);
    for (auto _ : state) {
        void* p = SM_alloc(32);
        benchmark::DoNotOptimize(p);
        SM_free(p);
    }
    for (void* p : live) SM_free(p);
}
BENCHMARK(BM_SmAllocFreeAmongLive)->Arg(256)->Arg(16384)->Arg(1 << 20);

static void BM_MallocFreeAmongLive(benchmark::State& state) {
    std::vector<void*> live(static_cast<std::size_t>(state.range(0)));
    for (void*& p : live) p = std::malloc(32);
    for (auto _ : state) {
        void* p = std::malloc(32);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    for (void* p : live) std::free(p);
}
BENCHMARK(BM_MallocFreeAmongLive)->Arg(256)->Arg(16384)->Arg(1 << 20);

// A mark, n allocations after it, and freeing to the mark, among many live
// blocks; the baseline frees each block with free.
static void BM_SmMarkAmongLive(benchmark::State& state) {
    std::vector<void*> live(static_cast<std::size_t>(state.range(0)));
    for (void*& p : live) p = SM_alloc(32);
    for (auto _ : state) {
        SM_mark_t mark = SM_set_mark();
        for (int i = 0; i < 64; ++i) benchmark::DoNotOptimize(SM_alloc(32));
        SM_free_to_mark(mark);
    }
    for (void* p : live) SM_free(p);
}
BENCHMARK(BM_SmMarkAmongLive)->Arg(256)->Arg(16384)->Arg(1 << 20);

static void BM_MallocMarkAmongLive(benchmark::State& state) {
    std::vector<void*> live(static_cast<std::size_t>(state.range(0)));
    for (void*& p : live) p = std::malloc(32);
    void* made[64];
    for (auto _ : state) {
        for (void*& p : made) benchmark::DoNotOptimize(p = std::malloc(32));
        for (void* p : made) std::free(p);
    }
    for (void* p : live) std::free(p);
}
BENCHMARK(BM_MallocMarkAmongLive)->Arg(256)->Arg(16384)->Arg(1 << 20);
