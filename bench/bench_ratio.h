// The counters that close a benchmark timing the module's work against the
// same work done directly on Open CASCADE: the direct time per iteration,
// the ratio of the two, and both per unit of work (regions, faces, bars), so
// that a run shows whether the module stays linear.
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

namespace BenchRatio {

// The CPU seconds of the whole process so far: on a machine shared with
// other work the wall times move with the load, the CPU times much less.
inline double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// `mine` and `direct` are the seconds summed over the iterations; `units`
// the work of one iteration, named by `unitName` in the label.
inline void Report(benchmark::State& state, double mine, double direct, int units, const char* unitName) {
    const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
    const std::string per = std::string("ms_per_") + unitName;
    state.counters["direct_ms"] = benchmark::Counter(direct * 1e3 / n);
    state.counters["ratio"] = benchmark::Counter(direct > 0 ? mine / direct : 0);
    state.counters[per] = benchmark::Counter(mine * 1e3 / n / units);
    state.counters["direct_" + per] = benchmark::Counter(direct * 1e3 / n / units);
    state.SetComplexityN(units);
    state.SetLabel(std::to_string(units) + " " + unitName + (units == 1 ? "" : "s"));
}

// The commits that made the units before the timed work (each commit updates
// the part): their wall and CPU seconds summed over the iterations, per unit.
inline void ReportCommits(benchmark::State& state, double wall, double cpu, int units, const char* unitName) {
    const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters[std::string("commit_ms_per_") + unitName] = benchmark::Counter(wall * 1e3 / n / units);
    state.counters[std::string("commit_cpu_ms_per_") + unitName] = benchmark::Counter(cpu * 1e3 / n / units);
}

}  // namespace BenchRatio
