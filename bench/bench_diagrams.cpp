// The knuckled-profile diagrams of 1, 10 and 100 brake-pressed flat bars,
// each in a part of its own under one assembly, and the vent-hole diagram of
// a bar with 1, 10 and 100 holes, against the edge marker alone on the same
// bodies (faces sorted by their marks, marking faces ordered and oriented):
// each run reports the marker's time, the ratio and both per bar or hole, so
// that a run shows whether drawing stays linear in their number.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/platefx/plate_fixtures.h"
#include "../tests/platefx/steel_fixtures.h"
#include "bench_ratio.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramProfile.h"
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

namespace {

double DiagramBenchSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// An assembly (the work part) of n parts, each holding one bar knuckled by 10
// degrees.
void DiagramBenchAssembly(int n) {
    PART_close_all();
    const std::string folder = "/tmp/bench_diagrams_" + std::to_string(::getpid()) + "_";
    Vemo::PART_part* assembly = PlateFx::NewPart(folder + "assembly.prt");
    for (int i = 0; i < n; ++i) {
        Vemo::PART_part* member = PlateFx::NewPart(folder + "bar" + std::to_string(i) + ".prt");
        SteelFx::MakeKnuckledBar(SteelFx::KnuckledRun(10));
        CONTEXT_set_work_part(assembly);
        ASSY_create_component(assembly, PART_ask_name(member).utf8_str(), nullptr);
    }
}

// The edge marker alone on the bodies: faces sorted by their marks, marking
// faces ordered and oriented; the number of bodies it ordered.
int DiagramBenchOrderedByMarker(const std::vector<tag_t>& bodies, const std::string& baseLineType,
                                const std::string& moldingLineType, bool measurementSide) {
    int ordered = 0;
    Vemo::Ship::LogService quiet;
    for (tag_t body : bodies) {
        Vemo::Ship::DiagramProfileIdentity profile;
        profile.Identify(body);
        Vemo::Ship::DiagramProfileFaces faces;
        Vemo::Ship::DiagramProfileTopology topology;
        Vemo::Ship::SptEdgeMarker edgeMarker;
        topology.StartMarker(edgeMarker, &quiet, "Profile %s\n  ", profile.label);
        if (Vemo::Ship::DiagramCollectProfileFaces(body, baseLineType, moldingLineType, &faces) !=
            Vemo::Ship::DIAGRAM_FACES_OK)
            continue;
        topology.baseLineFaces = faces.baseLine;
        if (edgeMarker.CreateMarkingFaces(faces.moldingLine) && edgeMarker.FindAdjacentMarkingFaces(false) &&
            edgeMarker.AssignBaseLineEdges() && edgeMarker.DeriveBaseAndTopLines() &&
            edgeMarker.AssignProfileEnds() && edgeMarker.OrderMarkingFaces() &&
            edgeMarker.OrientMarkingFaces(measurementSide))
            ++ordered;
    }
    return ordered;
}

// Times the tool's run (its drawing of every diagram, after deleting the
// ones before, as a user's second commit does) against the edge marker on
// the same bodies, each iteration; the ratio per `unit` goes to the report,
// and the tool is let go of.
template <typename Tool, typename Settings>
void DiagramBenchTimeAgainstMarker(benchmark::State& state, Tool* tool, const Settings& s, int bodies, bool (*drawnAll)(Tool*),
                                   int n, const char* unit) {
    double mine = 0, marker = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const bool drawn = tool->CreateMfgItems() && drawnAll(tool);
        const double t = DiagramBenchSeconds(start);
        mine += t;
        start = std::chrono::steady_clock::now();
        const int ordered = DiagramBenchOrderedByMarker(tool->GetProfileBodies(), s.baseLineType, s.moldingLineType,
                                                        s.measurementSide);
        marker += DiagramBenchSeconds(start);
        if (!drawn || ordered != bodies) {
            state.SkipWithError(!drawn ? "a diagram could not be drawn" : "a bar could not be ordered");
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, mine, marker, n, unit);
    tool->SetLogServer(nullptr);
    tool->Clear();
    PART_close_all();
}

void BM_KnuckledDiagrams_VsEdgeMarker(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    DiagramBenchAssembly(n);
    Vemo::Ship::KnuckledProfiles* tool = Vemo::Ship::KNUCKLED_PROFILES_get_class_mutator();
    if (!tool->Initialize(nullptr)) {
        state.SkipWithError("the knuckled profiles tool has no settings");
        return;
    }
    tool->FindProfileBodies();
    if (static_cast<int>(tool->GetProfileBodies().size()) != n) {
        state.SkipWithError("not every bar was found");
        return;
    }
    DiagramBenchTimeAgainstMarker(state, tool, Vemo::Ship::KNUCKLED_PROFILES_get_settings(), n,
                                  +[](Vemo::Ship::KnuckledProfiles*) { return true; }, n, "bar");
}
BENCHMARK(BM_KnuckledDiagrams_VsEdgeMarker)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(2)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// One planar bar with n round holes in the work part.
void BM_VentHoleDiagram_VsEdgeMarker(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KEELFORM_init_zanqkun();
    PART_close_all();
    PlateFx::NewPart("/tmp/bench_vent_diagram_" + std::to_string(::getpid()) + ".prt");
    if (static_cast<int>(SteelFx::MakeRoundHoleBar(n).roundFaces.size()) < n) {
        state.SkipWithError("not every hole was cut");
        return;
    }
    Vemo::Ship::VentHoles* engine = Vemo::Ship::VENT_HOLES_get_class_mutator();
    if (!engine->Initialize(nullptr)) {
        state.SkipWithError("the vent-hole marking engine has no settings");
        return;
    }
    engine->FindProfileBodies();
    if (engine->GetProfileBodies().size() != 1) {
        state.SkipWithError("the bar was not found");
        return;
    }
    DiagramBenchTimeAgainstMarker(
        state, engine, Vemo::Ship::VENT_HOLES_get_settings(), 1,
        +[](Vemo::Ship::VentHoles* e) { return e->GetDrawnDiagramCount() == 1; }, n, "hole");
}
BENCHMARK(BM_VentHoleDiagram_VsEdgeMarker)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(2)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
