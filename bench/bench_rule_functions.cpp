// The faces of a body asked by a rule through the rule engine
// (SHIPZR_ask_hp_body_faces: argument, work part, host faces, one object
// value each, the list handed back and printed) against collecting the same
// faces straight from Open CASCADE, on plates of about 10, 100 and 1000
// faces. Each iteration times both and checks, outside the timing, that the
// engine's value names every face of the body and nothing else; the counter
// "ratio" is engine time over direct time in the same run.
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
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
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

// Loads the module (which the rule engine calls into) and the rule class;
// false when the module's functions cannot be reached.
bool Setup() {
    static bool done = false, reached = false;
    if (done) return reached;
    done = true;
    KEELFORM_init_zanqkun();
    std::string folder = "/tmp/keelform_bench_rule_functions";
    std::string cmd = "mkdir -p " + folder;
    if (std::system(cmd.c_str()) != 0) std::abort();
    std::ofstream(folder + "/faces.rules") << "class bench_faces\nparameter body\n"
                                              "rule faces = call SHIPZR_ask_hp_body_faces(rule body)\nend\n";
    setenv("KEELFORM_RULE_PATH", folder.c_str(), 1);
    KBL_reload_rule_files();
    void* module = RuleFx::ModuleLibrary();
    ZRK_register_function_library(module);
    reached = module != nullptr;
    return reached;
}

// Makes (or redefines) the instance with the body and evaluates its faces:
// the value's text, empty when the rule gave none.
std::string EngineFaces(tag_t part, tag_t body) {
    std::string value = "hostpointer(" + std::to_string(body) + ")";
    TEXT_p_t p = TEXT_create("root:"), n = TEXT_create("faces"), c = TEXT_create("bench_faces"),
             name = TEXT_create("body"), v = TEXT_create(value.c_str());
    KBL_create_child_rule(part, p, n, c, 1, &name, &v, nullptr);
    TEXT_p_t chain = TEXT_create("root:faces:faces:");
    TEXT_s* out = nullptr;
    KBL_evaluate_rule(IM_ask_instance_manager(part), chain, &out);
    std::string text = out ? TEXT_ask_utf8(out) : "";
    for (TEXT_p_t t : {p, n, c, name, v, chain}) TEXT_free(t);
    TEXT_free(out);
    return text;
}

// Whether the value's text is the list of the body's faces, each once.
bool NamesTheFaces(const std::string& text, tag_t body) {
    std::multiset<tag_t> named;
    const std::string word = "hostpointer(";
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        named.insert(static_cast<tag_t>(std::strtoul(text.c_str() + at + word.size(), nullptr, 10)));
    const std::vector<tag_t> faces = BODY_ask_faces(body);
    return !faces.empty() && named == std::multiset<tag_t>(faces.begin(), faces.end());
}

void BM_BodyFacesThroughTheEngineAgainstDirect(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("the module's rule functions cannot be reached");
        return;
    }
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
        turn ^= 1;
        auto t0 = Clock::now();
        const std::string value = EngineFaces(partTag, bodies[turn]);
        auto t1 = Clock::now();
        std::vector<TopoDS_Face> collected;
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) collected.push_back(TopoDS::Face(e.Current()));
        benchmark::DoNotOptimize(collected.data());
        auto t2 = Clock::now();
        faces = collected.size();
        state.PauseTiming();
        const bool named = NamesTheFaces(value, bodies[turn]);
        state.ResumeTiming();
        if (!named) {
            state.SkipWithError("the engine's value does not name the body's faces");
            break;
        }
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
