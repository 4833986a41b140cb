// Replaying a long journal: a shipyard replays journals of a million calls and
// more, and the replay must not hold on to what it has run. A generated journal
// makes, sets and destroys builders over and over, so the part it builds stays
// the same whatever its length; the growth of the process's peak resident
// memory during the replay (counter peak_growth_MB) must not grow with the
// number of calls. Each replay runs in a process of its own, so that its peak
// is its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "in_child.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/journal.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Four calls a round: a compare-mode builder made, set, committed, destroyed.
const int kCallsPerRound = 4;

std::string writeJournal(long long calls) {
    std::string path = "/tmp/bench_journal_" + std::to_string(::getpid()) + "_" + std::to_string(calls) + ".jou";
    std::ofstream out(path, std::ios::binary);
    for (long long round = 0; round < calls / kCallsPerRound; ++round) {
        std::string b = "$b" + std::to_string(round);
        out << b << " = Features.ShipCollection(@work).CreateCompareModeBuilder()\n"
            << b << ".compare_emphasize_mode = ManufacturingMode\n"
            << b << ".Commit()\n"
            << b << ".Destroy()\n";
    }
    return path;
}

long residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

long peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;  // kilobytes on Linux
}

struct Replayed {
    double seconds;
    long peakGrowth;  // peak resident bytes during the replay above those before it
    int code;
    int callsRun;
};

void BM_JournalReplayMemory(benchmark::State& state) {
    const long long calls = state.range(0);
    std::string path = writeJournal(calls);
    for (auto _ : state) {
        Replayed r{};
        bool ok = RunInChild(
            [&] {
                KEELFORM_init_zanqkun();
                PART_part* part = PART_create_part("/tmp/keelform_bench_journal.prt", PART_UNITS_METRIC);
                CONTEXT_set_work_part(part);
                long before = residentBytes();
                auto t0 = std::chrono::steady_clock::now();
                Journal::ReplayResult result = Journal::ReplayFile(path);
                Replayed out{};
                out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                out.peakGrowth = peakResidentBytes() - before;
                out.code = result.code;
                out.callsRun = result.callsRun;
                return out;
            },
            r);
        if (!ok || r.code != 0 || r.callsRun != calls) state.SkipWithError("the journal did not replay");
        state.SetIterationTime(r.seconds);
        state.counters["peak_growth_MB"] = static_cast<double>(r.peakGrowth) / (1 << 20);
        state.counters["bytes_per_call"] = static_cast<double>(r.peakGrowth) / static_cast<double>(calls);
        state.counters["us_per_call"] = r.seconds / static_cast<double>(calls) * 1e6;
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_JournalReplayMemory)
    ->Arg(12000)
    ->Arg(120000)
    ->Arg(1200000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
