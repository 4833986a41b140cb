// Naming new standard parts in a library folder of 10, 100 or 1 000 parts.
//
// The folder holds "100_L1_PLATE<n>.prt" for n from 1 to the count, so the
// free name is the next number. Each iteration names a new part through the
// module (which reads the folder once and asks the host about the chosen
// file), against listing the folder directly and finding the least free
// number in the same way. Each run reports both times and their ratio,
// which stays flat as the folder grows when both are linear.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/sm.h"

namespace fs = std::filesystem;

namespace {

std::string NamingFolder(int parts) {
    const fs::path dir = fs::temp_directory_path() /
                         ("bench_stdpart_naming_" + std::to_string(getpid()) + "_" + std::to_string(parts));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int n = 1; n <= parts; ++n) std::ofstream(dir / ("100_L1_PLATE" + std::to_string(n) + ".prt")) << "part";
    return dir.string();
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The least free number after the prefix, by listing the folder.
unsigned DirectFreeNumber(const std::string& folder, const std::string& prefix) {
    std::set<std::string> taken;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) taken.insert(Upper(e.path().stem().string()));
    unsigned n = 1;
    while (taken.count(Upper(prefix + std::to_string(n)))) ++n;
    return n;
}

void BM_StdPartNaming(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    const std::string folder = NamingFolder(parts);
    const std::string expected = "PLATE" + std::to_string(parts + 1);
    double module = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        char* name = nullptr;
        Vemo::Ship::SHIP_STDPART_UTILS_generate_std_part_name(folder.c_str(), "100", "L1", "PLATE", false, &name);
        auto t1 = std::chrono::steady_clock::now();
        const unsigned free = DirectFreeNumber(folder, "100_L1_PLATE");
        auto t2 = std::chrono::steady_clock::now();
        if (!name || expected != name || free != static_cast<unsigned>(parts + 1))
            state.SkipWithError("the naming chose another number");
        SM_free(name);
        module += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["naming_us"] = 1e6 * module / n;
    state.counters["listing_us"] = 1e6 * direct / n;
    state.counters["ratio"] = direct > 0 ? module / direct : 0;
    fs::remove_all(folder);
}
BENCHMARK(BM_StdPartNaming)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
