// Placing a library section (the record read from the template library's
// kind list, its six lines made in the work part on the library's layer,
// ordered and chained into a section with its start and direction) beside
// making the same six lines straight with Open CASCADE, for libraries of
// 100, 400 and 1,600 records. The direct path does less than the module: it
// makes six edges and nothing else (no record read, no part objects, layers
// or section), so its ratio is no same-work comparison; the benchmark is
// judged by its growth: a placement (counter placing_us) must cost the same
// whatever the size of the library. The record placed is the last of the
// list.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>
#include <chrono>
#include <string>
#include <vector>

#include "ship/no/ind/rules/ship_library.h"
#include "vemo/csys.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/text.h"

namespace {

const double kL[7][2] = {{0, 90}, {0, 0}, {90, 0}, {90, 9}, {9, 9}, {9, 90}, {0, 90}};

std::string Library(int records) {
    std::string list = "{";
    for (int r = 0; r < records; ++r) {
        list += (r ? ",{\"L_" : "{\"L_") + std::to_string(r) + "x9\", {";
        for (int k = 0; k < 6; ++k) {
            const char* role = k == 0 ? "MOLDINGLINE" : k == 1 ? "BASELINE" : "";
            list += (k ? ", {zan_line, {" : "{zan_line, {") + std::to_string(kL[k][0]) + "," +
                    std::to_string(kL[k][1]) + ",0}, {" + std::to_string(kL[k + 1][0]) + "," +
                    std::to_string(kL[k + 1][1]) + ",0},101,257,\"" + role + "\"}";
        }
        list += "}}";
    }
    return list + "}";
}

void BM_PlaceLibrarySectionAgainstDirectLines(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string path = "/tmp/keelform_bench_library_" + std::to_string(records) + ".prt";
    std::remove(path.c_str());
    Vemo::PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    const tag_t partTag = OM_ask_object_tag(part);
    const std::string list = Library(records);
    TEXT_p_t p = TEXT_create("root:"), n = TEXT_create("orvo_ship_template_lib"),
             c = TEXT_create("orvo_ship_template_lib");
    TEXT_p_t names[2] = {TEXT_create("newProfiles"), TEXT_create("newProfiles?")};
    TEXT_p_t values[2] = {TEXT_create(list.c_str()), TEXT_create("true")};
    if (KBL_create_child_rule(partTag, p, n, c, 2, names, values, nullptr) != 0) {
        state.SkipWithError("the template library could not be made");
        return;
    }
    for (TEXT_p_t t : {p, n, c, names[0], names[1], values[0], values[1]}) TEXT_free(t);
    const double o[3] = {100, 0, 0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    const tag_t csys = CSYS_create(o, x, y);
    const std::string id = "L_" + std::to_string(records - 1) + "x9";
    double placing = 0.0, direct = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const tag_t section = SC_create_section();
        double w = 0, h = 0;
        auto t0 = Clock::now();
        SHIP_LIBRARY_get_fixed_lib_section(section, "ProfileLib", id.c_str(), csys, &w, &h);
        auto t1 = Clock::now();
        std::vector<TopoDS_Edge> edges;
        for (int k = 0; k < 6; ++k) {
            const gp_Pnt a(0.1, kL[k][0] * 0.001, kL[k][1] * 0.001), b(0.1, kL[k + 1][0] * 0.001, kL[k + 1][1] * 0.001);
            edges.push_back(BRepBuilderAPI_MakeEdge(a, b).Edge());
        }
        benchmark::DoNotOptimize(edges.data());
        auto t2 = Clock::now();
        placing += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["records"] = records;
    state.counters["placing_us"] = placing * 1e6 / static_cast<double>(state.iterations());
    state.counters["direct_us"] = direct * 1e6 / static_cast<double>(state.iterations());
    state.counters["ratio"] = direct > 0 ? placing / direct : 0.0;
    PART_close_all();
}
BENCHMARK(BM_PlaceLibrarySectionAgainstDirectLines)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

}  // namespace
