// The profile cutout tool of 1, 4 and 16 flat bars (200 x 12) through one
// plate 1000 x 1000 x 10: CreateToolBodies of one maker per bar
// (BM_ProfileCutoutTools_QG) against the maker's steps written directly on
// Open CASCADE (BM_ProfileCutoutTools_Direct): the clash of the bar with the
// plate, the pipe-shell sweep of the cutout outline along each bar's top,
// the sections at the plate's two faces, their thickenings (checked), the
// cut of the plate by them that finds pieces cut loose and the fuse, every
// boolean leaving its inputs untouched as the kernel's do. Both sides end
// with one tool per bar.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

using Vemo::Ship::ProfileCutoutMaker;
using Vemo::Ship::SHIP_UTILS_SetAttributeValue;

namespace {

// Bar i: x 60 i .. 60 i + 12, z 0..200, y 0..1000; the plate stands across
// all of them at y 500..510.
double BarX(int i) { return 60.0 * i - 480.0; }

struct Scene {
    tag_t plate = NULL_TAG;
    std::vector<tag_t> bars;
    tag_t sketch = NULL_TAG;
};

tag_t Line(tag_t s, double x0, double y0, double x1, double y1, bool reference, const char* type = nullptr) {
    const double a[2] = {x0, y0}, b[2] = {x1, y1};
    tag_t c = SKETCH_add_line(s, a, b, reference);
    if (type) SHIP_UTILS_SetAttributeValue(c, "MK_TYPE", type);
    return c;
}

Scene MakeScene(int bars) {
    Vemo::PART_part* part = PlateFx::NewPart("bench_profile_cutout");
    Scene s;
    s.plate = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{0.0, 0.5, 0.1}, {0, 1, 0}, {1, 0, 0}};
        tag_t b = NULL_TAG;
        QG_BODY_create_solid_block(1.0, 1.0, 0.010, &frame, &b);
        return b;
    });
    for (int i = 0; i < bars; ++i) {
        const double x = BarX(i);
        tag_t bar = PlateFx::MakeBody(
            [x] { return PlateFx::PolygonPrism({{x, 0}, {x + 12, 0}, {x + 12, 200}, {x, 200}}, 1000); });
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 1, 0, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 0, 0, -1), "MK_TYPE", "BASELINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 0, 0, 1), "MK_TYPE", "TOPLINE");
        s.bars.push_back(TOPOL_ask_kernel_entity(bar));
    }
    const double o[3] = {0, 0, 0}, xa[3] = {1, 0, 0}, ya[3] = {0, 1, 0};
    s.sketch = SKETCH_create(o, xa, ya);
    Line(s.sketch, -20, -50, 32, -50, false);
    Line(s.sketch, 32, -50, 32, 30, false);
    Line(s.sketch, 32, 30, -20, 30, false);
    Line(s.sketch, -20, 30, -20, -50, false);
    Line(s.sketch, 0, 0, 12, 0, true, "TOPLINE");
    Line(s.sketch, 0, 0, 0, -200, true, "MOLDINGLINE");
    Line(s.sketch, 12, 0, 12, -200, true, "OPPOSINGMOLDINGLINE");
    SKETCH_create_feature(PART_ask_cm_part_of_part_p(part), s.sketch);
    s.plate = TOPOL_ask_kernel_entity(s.plate);
    return s;
}

void BM_ProfileCutoutTools_QG(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene = MakeScene(n);
    for (auto _ : state) {
        std::vector<tag_t> tools;
        for (tag_t bar : scene.bars) {
            ProfileCutoutMaker maker(scene.plate, bar, scene.sketch);
            maker.CreateToolBodies(tools);
        }
        if (static_cast<int>(tools.size()) != n) state.SkipWithError("not one tool per bar");
        state.PauseTiming();
        QG_ENTITY_delete(static_cast<int>(tools.size()), tools.data());
        ProfileCutoutMaker::DeleteTempQGAttribute(scene.plate);
        state.ResumeTiming();
    }
    PART_close_all();
}

// A boolean of Open CASCADE on one argument against the tools, leaving its
// inputs untouched as the kernel's booleans do.
template <class Op>
TopoDS_Shape DirectBoolean(const TopoDS_Shape& argument, std::initializer_list<TopoDS_Shape> tools) {
    Op op;
    TopTools_ListOfShape arguments, toolList;
    arguments.Append(argument);
    for (const TopoDS_Shape& t : tools) toolList.Append(t);
    op.SetArguments(arguments);
    op.SetTools(toolList);
    op.SetNonDestructive(Standard_True);
    op.Build();
    return op.IsDone() ? op.Shape() : TopoDS_Shape();
}

int Solids(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) ++n;
    return n;
}

// The same tool made directly, the maker's steps on Open CASCADE (metres):
// the bar tested against the plate for a clash (their distance); the
// outline round the bar's top at the plate's first face, swept along the
// bar's top edge; the sweep cut by the plate's two face planes, each section
// extruded through the plate and checked, as the kernel checks what it
// thickens; the plate cut by both pieces to find the pieces they would cut
// loose; the two pieces fused. An empty shape when a step fails.
TopoDS_Shape DirectTool(double x, const TopoDS_Shape& plate) {
    const double y0 = 0.5, t = 0.010, top = 0.2;
    const TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), gp_Pnt(x + 0.012, 1.0, top)).Shape();
    BRepExtrema_DistShapeShape clash(bar, plate);
    if (!clash.IsDone() || clash.Value() > 1e-7) return TopoDS_Shape();
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(x - 0.020, y0, top - 0.050), gp_Pnt(x + 0.032, y0, top - 0.050),
                                       gp_Pnt(x + 0.032, y0, top + 0.030), gp_Pnt(x - 0.020, y0, top + 0.030), true);
    TopoDS_Wire path = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(x, 0, top), gp_Pnt(x, 1.0, top)));
    BRepOffsetAPI_MakePipeShell pipe(path);
    pipe.SetMode(gp_Dir(0, 0, 1));
    pipe.Add(outline.Wire());
    pipe.Build();
    pipe.MakeSolid();
    TopoDS_Shape swept = pipe.Shape();
    TopoDS_Shape pieces[2];
    const double ys[2] = {y0, y0 + t};
    const double dirs[2] = {-1, 1};
    for (int k = 0; k < 2; ++k) {
        TopoDS_Face plane =
            BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, ys[k], 0), gp_Dir(0, dirs[k], 0)), -1, 1, -1, 1).Face();
        TopoDS_Shape section = DirectBoolean<BRepAlgoAPI_Common>(swept, {plane});
        TopExp_Explorer face(section, TopAbs_FACE);
        if (!face.More()) return TopoDS_Shape();
        TopoDS_Face f = TopoDS::Face(face.Current());
        gp_Trsf back;
        back.SetTranslation(gp_Vec(0, dirs[k] * t, 0));
        TopoDS_Shape start = f.Moved(TopLoc_Location(back));
        pieces[k] = BRepPrimAPI_MakePrism(start, gp_Vec(0, -dirs[k] * 3 * t, 0)).Shape();
        if (!BRepCheck_Analyzer(pieces[k]).IsValid()) return TopoDS_Shape();
    }
    if (Solids(DirectBoolean<BRepAlgoAPI_Cut>(plate, {pieces[0], pieces[1]})) != 1) return TopoDS_Shape();
    return DirectBoolean<BRepAlgoAPI_Fuse>(pieces[0], {pieces[1]});
}

void BM_ProfileCutoutTools_Direct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-0.5, 0.5, -0.4), gp_Pnt(0.5, 0.51, 0.6)).Shape();
    for (auto _ : state) {
        std::vector<TopoDS_Shape> tools;
        for (int i = 0; i < n; ++i)
            if (TopoDS_Shape tool = DirectTool(BarX(i) / 1000.0, plate); !tool.IsNull()) tools.push_back(tool);
        benchmark::DoNotOptimize(tools.data());
        if (static_cast<int>(tools.size()) != n) state.SkipWithError("not one tool per bar");
    }
}

}  // namespace

BENCHMARK(BM_ProfileCutoutTools_QG)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileCutoutTools_Direct)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
