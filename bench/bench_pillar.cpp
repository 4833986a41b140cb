// The pillar axes of one pillar system of 4, 8 and 16 intersecting
// structures (6, 28 and 120 pairs) with 4 limiting structures: lines in the
// plane z = 5000 tangent to a circle of radius 1000 at angles spread over
// half a turn, so that every pair meets once, and four sheets at z = 0,
// -1000, -2000 and -3000 below them; the direction is down. The module finds
// each pair's foot, ranges the line through it against every limit and makes
// the axis to the nearest limit ahead. The same work written directly on
// Open CASCADE: one BRepExtrema_DistShapeShape of the two lines' edges per
// pair, one of each limit's face with the line through the foot (as long as
// the kernel's unbounded line) per foot and limit, and the axis edge. Each
// run reports the direct time, the ratio and the time per pair and limit,
// which must stay flat (linear in pairs times limits). Both sides must find
// the same number of pillars.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <benchmark/benchmark.h>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

const double kRadius = 1000, kHalfLength = 12 * kRadius, kDeckZ = 5000;  // millimetres
const double kLimitZ[] = {0, -1000, -2000, -3000};
const int kLimits = 4;
const double kMm = 0.001;       // millimetres to the kernel's metres
const double kUnbounded = 1e8;  // how far the kernel's unbounded line reaches (metres)

double PillarBenchSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

PART_part* PillarBenchPart() {
    static PART_part* part = nullptr;
    if (part) return part;
    KEELFORM_init_zanqkun();
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_pillar.prt";
    std::remove(file.c_str());
    part = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    return part;
}

// Line i of n: tangent to the circle at the angle i / n of half a turn.
void PillarBenchLine(int i, int n, double start[3], double end[3]) {
    const double a = std::acos(-1.0) * i / n;
    const double c[2] = {kRadius * std::cos(a), kRadius * std::sin(a)}, t[2] = {-std::sin(a), std::cos(a)};
    start[0] = c[0] - kHalfLength * t[0], start[1] = c[1] - kHalfLength * t[1], start[2] = kDeckZ;
    end[0] = c[0] + kHalfLength * t[0], end[1] = c[1] + kHalfLength * t[1], end[2] = kDeckZ;
}

const double kLimitHalf = 20000;  // the limits' half side (millimetres)

void BM_PillarSystemAxes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int pairs = n * (n - 1) / 2;
    PART_part* part = PillarBenchPart();

    // The module's system: host lines and sheet bodies.
    Ship::BasicDesign::PillarSystem* system = Ship::BasicDesign::PillarSystemFactory::Create();
    system->SetDistanceTolerance(0.01);
    system->SetAngleTolerance(0.5);
    system->SetType(JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure);
    std::vector<tag_t> hostLines;
    for (int i = 0; i < n; ++i) {
        double s[3], e[3];
        PillarBenchLine(i, n, s, e);
        hostLines.push_back(CURVE_create_line(s, e));
        system->SetNthIntersectingShipStructure(i, hostLines.back());
    }
    std::vector<tag_t> limitBodies;
    for (int k = 0; k < kLimits; ++k) {
        QG_AXIS2_sf_t frame = {{0, 0, kLimitZ[k] * kMm}, {0, 0, 1}, {1, 0, 0}};
        tag_t sheet = NULL_TAG;
        QG_BODY_create_sheet_rectangle(2 * kLimitHalf * kMm, 2 * kLimitHalf * kMm, &frame, &sheet);
        limitBodies.push_back(SOLID_create_free_body(part, sheet));
        system->SetNthLimitingShipStructure(k, limitBodies.back());
    }
    const double down[3] = {0, 0, -1};
    system->SetDirection(DIRR_create(down));

    // The same on Open CASCADE (metres).
    std::vector<TopoDS_Edge> edges;
    for (int i = 0; i < n; ++i) {
        double s[3], e[3];
        PillarBenchLine(i, n, s, e);
        edges.push_back(BRepBuilderAPI_MakeEdge(gp_Pnt(s[0] * kMm, s[1] * kMm, s[2] * kMm),
                                                gp_Pnt(e[0] * kMm, e[1] * kMm, e[2] * kMm)));
    }
    std::vector<TopoDS_Face> limitFaces;
    for (double z : kLimitZ)
        limitFaces.push_back(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z * kMm), gp_Dir(0, 0, 1)),
                                                     -kLimitHalf * kMm, kLimitHalf * kMm, -kLimitHalf * kMm,
                                                     kLimitHalf * kMm));

    double mine = 0, direct = 0;
    std::size_t mineAxes = 0, directAxes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<tag_t> axes;
        system->CreateCurvesByIntersectionPoints(axes, false, nullptr);
        mine += PillarBenchSeconds(t0);
        mineAxes = axes.size();
        Ship::BasicDesign::Utils::DeleteEntitiesInTagVectorImmediately(axes);

        t0 = std::chrono::steady_clock::now();
        std::vector<TopoDS_Edge> made;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                BRepExtrema_DistShapeShape meet(edges[i], edges[j]);
                if (!meet.IsDone() || meet.NbSolution() == 0 || meet.Value() > 0.01 * kMm) continue;
                const gp_Pnt foot = meet.PointOnShape1(1);
                const TopoDS_Edge line =
                    BRepBuilderAPI_MakeEdge(gp_Lin(foot, gp_Dir(0, 0, -1)), -kUnbounded, kUnbounded);
                bool found = false;
                gp_Pnt best;
                double bestDistance = 0;
                for (const TopoDS_Face& limit : limitFaces) {
                    BRepExtrema_DistShapeShape range(limit, line);
                    if (!range.IsDone() || range.NbSolution() == 0) continue;
                    const gp_Pnt p = range.PointOnShape1(1);
                    if (foot.Z() - p.Z() <= 0.01 * kMm) continue;
                    const double d = foot.Distance(p);
                    if (found && !(d < bestDistance)) continue;
                    found = true;
                    best = p;
                    bestDistance = d;
                }
                if (found) made.push_back(BRepBuilderAPI_MakeEdge(foot, best));
            }
        }
        direct += PillarBenchSeconds(t0);
        directAxes = made.size();
        benchmark::DoNotOptimize(made.data());
    }
    if (mineAxes != directAxes || static_cast<int>(mineAxes) != pairs)
        state.SkipWithError(("pillars differ: " + std::to_string(mineAxes) + " against " +
                             std::to_string(directAxes) + " of " + std::to_string(pairs) + " pairs")
                                .c_str());
    BenchRatio::Report(state, mine, direct, pairs * kLimits, "pair_limit");

    for (tag_t body : limitBodies) OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(body));
    Ship::BasicDesign::Utils::DeleteEntitiesInTagVectorImmediately(hostLines);
    OM::OM_delete_object(system);
}

}  // namespace

BENCHMARK(BM_PillarSystemAxes)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
