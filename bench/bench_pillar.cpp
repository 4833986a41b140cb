// Pillars: the pillar maker building pillars of a 100 x 100 section with two
// 200 x 200 caps (20 and 30 mm) on 3000 mm, from the section sketches to the
// united body, against the same solids made directly on Open CASCADE: three
// planar faces, three BRepPrimAPI_MakePrism and one BRepAlgoAPI_Fuse per
// pillar. Each run builds 1, 4 and 16 pillars and reports the direct time,
// the ratio and the time per pillar, which must stay flat; both must give
// the same volume.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/steel/Ship_PillarMaker.h"
#include "vemo/csys.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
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

TopoDS_Shape PillarBodyDirect() {
    const double s = 1e-3, l = kLength * s, a = kStartCap * s, b = kEndCap * s;
    const TopoDS_Shape start = BRepPrimAPI_MakePrism(PillarBodyFace(kCap * s, 0), gp_Vec(0, 0, a)).Shape();
    const TopoDS_Shape main = BRepPrimAPI_MakePrism(PillarBodyFace(kMain * s, a), gp_Vec(0, 0, l - a - b)).Shape();
    const TopoDS_Shape end = BRepPrimAPI_MakePrism(PillarBodyFace(kCap * s, l - b), gp_Vec(0, 0, b)).Shape();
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
