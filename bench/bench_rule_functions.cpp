// The faces of a body asked by a rule through the rule engine
// (SHIPZR_ask_hp_body_faces: argument, work part, host faces, one object
// value each, the list handed back and printed) against collecting the same
// faces straight from Open CASCADE, on plates of about 10, 100 and 1000
// faces. Each iteration times both; the counter "ratio" is engine time over
// direct time in the same run.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"

namespace {

TopoDS_Shape DirectHolePlate(int holes) {
    const double mm = 0.001;
    auto wire = [&](std::vector<std::pair<double, double>> pts) {
        BRepBuilderAPI_MakePolygon poly;
        for (auto& p : pts) poly.Add(gp_Pnt(p.first * mm, p.second * mm, 0));
        poly.Close();
        return poly.Wire();
    };
    double lx = holes * 20.0 + 10;
    BRepBuilderAPI_MakeFace face(wire({{0, 0}, {lx, 0}, {lx, 40}, {0, 40}}), true);
    for (int h = 0; h < holes; ++h)
        face.Add(wire({{10 + 20.0 * h, 15}, {10 + 20.0 * h, 25}, {20 + 20.0 * h, 25}, {20 + 20.0 * h, 15}}));
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 10 * mm)).Shape();
}

int HolesFor(int faces) { return faces <= 10 ? 1 : (faces - 6 + 3) / 4; }

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string folder = "/tmp/keelform_bench_rule_functions";
    std::string cmd = "mkdir -p " + folder;
    if (std::system(cmd.c_str()) != 0) std::abort();
    std::ofstream(folder + "/faces.rules") << "class bench_faces\nparameter body\n"
                                              "rule faces = call SHIPZR_ask_hp_body_faces(rule body)\nend\n";
    setenv("KEELFORM_RULE_PATH", folder.c_str(), 1);
    KBL_reload_rule_files();
    ZRK_register_function_library(RuleFx::ModuleLibrary());
}

// Makes (or redefines) the instance with the body and evaluates its faces.
std::size_t EngineFaces(tag_t part, tag_t body) {
    std::string value = "hostpointer(" + std::to_string(body) + ")";
    TEXT_p_t p = TEXT_create("root:"), n = TEXT_create("faces"), c = TEXT_create("bench_faces"),
             name = TEXT_create("body"), v = TEXT_create(value.c_str());
    KBL_create_child_rule(part, p, n, c, 1, &name, &v, nullptr);
    TEXT_p_t chain = TEXT_create("root:faces:faces:");
    TEXT_s* out = nullptr;
    KBL_evaluate_rule(IM_ask_instance_manager(part), chain, &out);
    std::size_t size = out ? std::string(TEXT_ask_utf8(out)).size() : 0;
    for (TEXT_p_t t : {p, n, c, name, v, chain}) TEXT_free(t);
    TEXT_free(out);
    return size;
}

void BM_BodyFacesThroughTheEngineAgainstDirect(benchmark::State& state) {
    Setup();
    int holes = HolesFor(static_cast<int>(state.range(0)));
    Vemo::PART_part* part = PlateFx::NewPart("bench_faces_" + std::to_string(state.range(0)));
    tag_t partTag = OM_ask_object_tag(part);
    // Two equal bodies taken in turn, so that every evaluation is a new call
    // rather than the engine's kept value.
    tag_t bodies[2] = {PlateFx::MakeBody([&] { return PlateFx::HolePlate(holes); }),
                       PlateFx::MakeBody([&] { return PlateFx::HolePlate(holes); })};
    // The host makes a body's face objects when they are first asked for:
    // one call per body before timing, so that the loop sees the steady state.
    EngineFaces(partTag, bodies[0]);
    EngineFaces(partTag, bodies[1]);
    TopoDS_Shape shape = DirectHolePlate(holes);
    double engine = 0.0, direct = 0.0;
    std::size_t faces = 0;
    int turn = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(EngineFaces(partTag, bodies[turn ^= 1]));
        auto t1 = Clock::now();
        std::vector<TopoDS_Face> collected;
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) collected.push_back(TopoDS::Face(e.Current()));
        benchmark::DoNotOptimize(collected.data());
        auto t2 = Clock::now();
        faces = collected.size();
        engine += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["engine_us"] = engine * 1e6 / static_cast<double>(state.iterations());
    state.counters["direct_us"] = direct * 1e6 / static_cast<double>(state.iterations());
    state.counters["ratio"] = direct > 0 ? engine / direct : 0.0;
    PART_close_all();
}
BENCHMARK(BM_BodyFacesThroughTheEngineAgainstDirect)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
