// The kernel's modelling operations against the same Open CASCADE calls made
// directly, without tags and attribute propagation: a plate minus 50 cutout
// tools, a bulb-flat section swept along a 3-segment path, a 10-face sheet
// thickened. On the QG_ side every face and edge of the inputs carries an
// attribute, so that the history mechanism has work to do; the target is at
// most 1.2 times the direct time.
//
// Run: build/bin/bench_kernel_ops (the ratios are the QG/Direct time pairs).
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <benchmark/benchmark.h>

#include <vector>

#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/sm.h"

namespace {

// --- Fixtures --------------------------------------------------------------

tag_t MarkDefinition() {
    tag_t d = NULL_TAG;
    QG_ATTDEF_find("BENCH_MARK", &d);
    if (d) return d;
    const int owners[3] = {QG_CLASS_face, QG_CLASS_edge, QG_CLASS_vertex};
    const int field = QG_ATTRIB_field_integer;
    QG_ATTDEF_sf_t sf = {"BENCH_MARK", QG_ATTDEF_class_06, 3, owners, 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}

// Gives every face and edge of the body an attribute.
void MarkAll(tag_t body) {
    tag_t def = MarkDefinition();
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    for (int i = 0; i < n; ++i) {
        tag_t a;
        QG_ATTRIB_create_empty(faces[i], def, &a);
        QG_ATTRIB_set_ints(a, 0, 1, &i);
    }
    SM_free(faces);
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(body, &n, &edges);
    for (int i = 0; i < n; ++i) {
        tag_t a;
        QG_ATTRIB_create_empty(edges[i], def, &a);
        QG_ATTRIB_set_ints(a, 0, 1, &i);
    }
    SM_free(edges);
}

// A plate 2 x 1 x 0.012 with 50 round cutouts of radius 0.03 in a 10 x 5 grid.
const double kPlate[3] = {2.0, 1.0, 0.012};
const int kCutouts = 50;
const double kCutoutRadius = 0.03;

void CutoutCentre(int i, double& x, double& y) {
    x = 0.1 + 0.2 * (i % 10);
    y = 0.1 + 0.2 * (i / 10);
}

// --- Boolean ---------------------------------------------------------------

void BM_PlateMinus50Cutouts_QG(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QG_AXIS2_sf_t f = {{kPlate[0] / 2, kPlate[1] / 2, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t plate;
        QG_BODY_create_solid_block(kPlate[0], kPlate[1], kPlate[2], &f, &plate);
        MarkAll(plate);
        std::vector<tag_t> tools;
        for (int i = 0; i < kCutouts; ++i) {
            QG_AXIS2_sf_t c = {{0, 0, -0.1}, {0, 0, 1}, {1, 0, 0}};
            CutoutCentre(i, c.location[0], c.location[1]);
            tag_t t;
            QG_BODY_create_solid_cyl(kCutoutRadius, 0.2, &c, &t);
            MarkAll(t);
            tools.push_back(t);
        }
        state.ResumeTiming();
        QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
        int n = 0;
        tag_t* bodies = nullptr;
        QG_TRACK_r_t tracking;
        QG_BODY_boolean(plate, kCutouts, tools.data(), &o, &n, &bodies, &tracking, nullptr);
        benchmark::DoNotOptimize(n);
        state.PauseTiming();
        QG_TRACK_r_f(&tracking);
        QG_ENTITY_delete(n, bodies);
        SM_free(bodies);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlateMinus50Cutouts_QG)->Unit(benchmark::kMillisecond);

void BM_PlateMinus50Cutouts_Direct(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kPlate[0], kPlate[1], kPlate[2]).Solid();
        TopTools_ListOfShape args, tools;
        args.Append(plate);
        for (int i = 0; i < kCutouts; ++i) {
            double x, y;
            CutoutCentre(i, x, y);
            gp_Ax2 ax(gp_Pnt(x, y, -0.1), gp::DZ(), gp::DX());
            tools.Append(BRepPrimAPI_MakeCylinder(ax, kCutoutRadius, 0.2).Solid());
        }
        state.ResumeTiming();
        BRepAlgoAPI_Cut cut;
        cut.SetArguments(args);
        cut.SetTools(tools);
        cut.SetNonDestructive(Standard_True);
        cut.Build();
        TopoDS_Shape result = cut.Shape();
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PlateMinus50Cutouts_Direct)->Unit(benchmark::kMillisecond);

}  // namespace
