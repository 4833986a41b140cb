// Pillars: the pillar maker building pillars of a 100 x 100 section with two
// 200 x 200 caps (20 and 30 mm) on 3000 mm, from the section sketches to the
// united body, against the same solids made directly on Open CASCADE: three
// planar faces, three BRepPrimAPI_MakePrism, each checked with
// BRepCheck_Analyzer as the kernel checks every body it extrudes, and one
// BRepAlgoAPI_Fuse per pillar. Each run builds 1, 4 and 16 pillars and reports the direct time,
// the ratio and the time per pillar, which must stay flat; both must give
// the same volume.
//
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
#include <benchmark/benchmark.h>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopTools_ListOfShape.hxx>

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
#include "ship/no/ind/steel/Ship_PillarMaker.h"
#include "vemo/csys.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
namespace {

const double kLength = 3000, kStartCap = 20, kEndCap = 30;  // millimetres
const double kMain = 100, kCap = 200;                         // section sides, millimetres

double PillarBodySeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct PillarBodyInputs {
    tag_t main = NULL_TAG, cap = NULL_TAG, csys = NULL_TAG;
    Vemo::EXP_expression *angle = nullptr, *length = nullptr, *startCap = nullptr, *endCap = nullptr;
};

tag_t PillarBodySquare(CM_part* cm, double side) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t sketch = SKETCH_create(o, x, y);
    const double h = side / 2, c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int i = 0; i < 4; ++i) SKETCH_add_line(sketch, c[i], c[(i + 1) % 4], false);
    SKETCH_create_feature(cm, sketch);
    return OM_ask_object_tag(SKETCH_ask_feature(sketch));
}

const PillarBodyInputs& PillarBodyStart() {
    static PillarBodyInputs inputs;
    static bool started = false;
    if (started) return inputs;
    started = true;
    KEELFORM_init_zanqkun();
    const std::string file =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_pillar_body.prt";
    std::remove(file.c_str());
    Vemo::PART_part* part = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    const tag_t partTag = OM_ask_object_tag(part);
    inputs.main = PillarBodySquare(cm, kMain);
    inputs.cap = PillarBodySquare(cm, kCap);
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    inputs.csys = CSYS_create(o, x, y);
    inputs.angle = EXP_create_exp(partTag, "pillarBody_angle", "0", "deg");
    inputs.length = EXP_create_exp(partTag, "pillarBody_length", std::to_string(kLength).c_str(), "mm");
    inputs.startCap = EXP_create_exp(partTag, "pillarBody_start", std::to_string(kStartCap).c_str(), "mm");
    inputs.endCap = EXP_create_exp(partTag, "pillarBody_end", std::to_string(kEndCap).c_str(), "mm");
    return inputs;
}

double PillarBodyHostVolume(const std::vector<tag_t>& bodies) {
    double amount = 0, centre[3];
    QG_TOPOL_eval_mass_props(static_cast<int>(bodies.size()), bodies.data(), 0.9, nullptr, &amount, nullptr, centre,
                             nullptr, nullptr);
    return amount;
}

// A square face of the side (metres) in the plane z = at.
TopoDS_Face PillarBodyFace(double side, double at) {
    const double h = side / 2;
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(-h, -h, at), gp_Pnt(h, -h, at), gp_Pnt(h, h, at), gp_Pnt(-h, h, at),
                                       Standard_True);
    return BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face();
}

// A prism of the face, checked as the kernel checks what it extrudes.
TopoDS_Shape PillarBodyPrism(const TopoDS_Face& face, double along) {
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, along)).Shape();
    if (!BRepCheck_Analyzer(prism).IsValid()) return TopoDS_Shape();
    return prism;
}

TopoDS_Shape PillarBodyDirect() {
    const double s = 1e-3, l = kLength * s, a = kStartCap * s, b = kEndCap * s;
    const TopoDS_Shape start = PillarBodyPrism(PillarBodyFace(kCap * s, 0), a);
    const TopoDS_Shape main = PillarBodyPrism(PillarBodyFace(kMain * s, a), l - a - b);
    const TopoDS_Shape end = PillarBodyPrism(PillarBodyFace(kCap * s, l - b), b);
    TopTools_ListOfShape arguments, tools;
    arguments.Append(start);
    tools.Append(main);
    tools.Append(end);
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    return fuse.Shape();
}

void BM_PillarBodyTwoCaps_VsDirect(benchmark::State& state) {
    const PillarBodyInputs& in = PillarBodyStart();
    const int pillars = static_cast<int>(state.range(0));
    double mine = 0, direct = 0;
    for (auto _ : state) {
        double hostVolume = 0, t = 0;
        std::size_t bodyCount = 0;
        for (int i = 0; i < pillars; ++i) {
            std::vector<tag_t> bodies;
            const auto start = std::chrono::steady_clock::now();
            {
                Vemo::Ship::PillarMaker maker;
                maker.SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_SpecifyCsys);
                maker.SetCoordSystem(in.csys);
                maker.SetMainStock(in.main);
                maker.SetStartCapStock(in.cap);
                maker.SetEndCapStock(in.cap);
                maker.SetSupportCapOptions(JA_PILLAR_BUILDER_CapOptions_TwoSided);
                maker.SetAngularDim(in.angle);
                maker.SetEndOffset(in.length);
                maker.SetStartCapThickness(in.startCap);
                maker.SetEndCapThickness(in.endCap);
                maker.SetDistanceTolerance(0.0254);
                maker.CreateQgBody(bodies);
            }
            t += PillarBodySeconds(start);
            bodyCount = bodies.size();
            hostVolume = PillarBodyHostVolume(bodies);
            QG_ENTITY_delete(static_cast<int>(bodies.size()), bodies.data());
        }
        mine += t;

        TopoDS_Shape shape;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < pillars; ++i) shape = PillarBodyDirect();
        direct += PillarBodySeconds(start);
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        const double directVolume = props.Mass();
        if (bodyCount != 1 || std::fabs(hostVolume - directVolume) > 1e-6 * directVolume) {
            const std::string message = "the maker's and the direct pillar differ: " + std::to_string(bodyCount) +
                                        " bodies, volumes " + std::to_string(hostVolume) + " and " +
                                        std::to_string(directVolume);
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    BenchRatio::Report(state, mine, direct, pillars, "pillar");
}
BENCHMARK(BM_PillarBodyTwoCaps_VsDirect)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

using namespace Vemo;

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
