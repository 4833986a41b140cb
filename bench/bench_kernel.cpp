// The kernel's QG_ calls against the same Open CASCADE calls made directly,
// each over 1,000 entities: mass properties, minimum distance, box and curve
// evaluation. The QG_ side pays for tag lookup, argument checks and result
// copying; the target is at most 1.15 times the direct time.
//
// Run: build/bin/bench_kernel (the ratios are the QG_/Direct time pairs; the
// minimum distances pair with DirectShell, a body ranged before and the
// first range to a body apart).
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <benchmark/benchmark.h>

#include <vector>

#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/sm.h"

namespace {

const int kEntities = 1000;

// The i-th block of the set: sizes and places vary so no two are alike.
void BlockOf(int i, double& x, double& y, double& z, double& cx, double& cy) {
    x = 1.0 + 0.001 * i;
    y = 2.0 + 0.002 * (i % 17);
    z = 3.0 + 0.003 * (i % 23);
    cx = 0.01 * i;
    cy = -0.02 * (i % 31);
}

struct Blocks {
    std::vector<tag_t> tags;
    std::vector<TopoDS_Shape> shapes;
    std::vector<gp_Pnt> points;  // one position near each block
    Blocks() {
        for (int i = 0; i < kEntities; ++i) {
            double x, y, z, cx, cy;
            BlockOf(i, x, y, z, cx, cy);
            QG_AXIS2_sf_t f = {{cx, cy, 0}, {0, 0, 1}, {1, 0, 0}};
            tag_t b;
            QG_BODY_create_solid_block(x, y, z, &f, &b);
            tags.push_back(b);
            gp_Ax2 corner(gp_Pnt(cx - x / 2, cy - y / 2, 0), gp::DZ(), gp::DX());
            shapes.push_back(BRepPrimAPI_MakeBox(corner, x, y, z).Solid());
            points.push_back(gp_Pnt(cx + x, cy + 0.3 * y, 0.7 * z));
        }
    }
};

Blocks& TheBlocks() {
    static Blocks b;
    return b;
}

struct Curves {
    std::vector<tag_t> tags;
    std::vector<Handle(Geom_BSplineCurve)> curves;
    Curves() {
        for (int i = 0; i < kEntities; ++i) {
            const int n = 8, deg = 3;
            std::vector<double> vertex;
            TColgp_Array1OfPnt poles(1, n);
            for (int k = 0; k < n; ++k) {
                gp_Pnt p(k, std::sin(0.1 * i + k), 0.01 * i * k);
                poles(k + 1) = p;
                vertex.insert(vertex.end(), {p.X(), p.Y(), p.Z()});
            }
            std::vector<double> knots = {0, 0.2, 0.4, 0.6, 0.8, 1};
            std::vector<int> mults = {4, 1, 1, 1, 1, 4};
            TColStd_Array1OfReal k(1, 6);
            TColStd_Array1OfInteger m(1, 6);
            for (int j = 0; j < 6; ++j) {
                k(j + 1) = knots[j];
                m(j + 1) = mults[j];
            }
            curves.push_back(new Geom_BSplineCurve(poles, k, m, deg));
            QG_BCURVE_sf_t sf = {deg, n, 3, false, vertex.data(), QG_BCURVE_form_unset, 6, mults.data(), knots.data(),
                                 QG_knot_unset, false, false, false};
            tag_t t;
            QG_BCURVE_create(&sf, &t);
            tags.push_back(t);
        }
    }
};

Curves& TheCurves() {
    static Curves c;
    return c;
}

void BM_MassProps_QG(benchmark::State& state) {
    Blocks& b = TheBlocks();
    for (auto _ : state)
        for (tag_t t : b.tags) {
            double amount, cog[3];
            QG_TOPOL_eval_mass_props(1, &t, 0.2, nullptr, &amount, nullptr, cog, nullptr, nullptr);
            benchmark::DoNotOptimize(amount);
        }
}
BENCHMARK(BM_MassProps_QG)->Unit(benchmark::kMillisecond);

void BM_MassProps_Direct(benchmark::State& state) {
    Blocks& b = TheBlocks();
    for (auto _ : state)
        for (const TopoDS_Shape& s : b.shapes) {
            GProp_GProps props;
            BRepGProp::VolumeProperties(s, props, Standard_True);
            gp_Pnt cog = props.CentreOfMass();
            benchmark::DoNotOptimize(cog);
            double amount = props.Mass();
            benchmark::DoNotOptimize(amount);
        }
}
BENCHMARK(BM_MassProps_Direct)->Unit(benchmark::kMillisecond);

// The kernel keeps a body's distance solver, loaded with the body's boundary
// and the boxes of its faces, edges and vertices, until the body changes:
// ranging a body it has ranged before loads only the position. The direct
// side keeps a solver per shell loaded the same way.
void BM_MinDistance_QG(benchmark::State& state) {
    Blocks& b = TheBlocks();
    for (auto _ : state)
        for (int i = 0; i < kEntities; ++i) {
            const double p[3] = {b.points[i].X(), b.points[i].Y(), b.points[i].Z()};
            int result;
            QG_range_1_t range;
            QG_TOPOL_range_vector(b.tags[i], p, nullptr, &result, &range);
            benchmark::DoNotOptimize(range.distance);
        }
}
BENCHMARK(BM_MinDistance_QG)->Unit(benchmark::kMillisecond);

// The kernel measures a solid from its boundary (a position inside has its
// distance to the surface), so the direct side measures to the solid's shell:
// the same call on the solid itself would classify the point as well, which
// is other work.
std::vector<TopoDS_Shape> Shells(const Blocks& b) {
    std::vector<TopoDS_Shape> shells;
    for (const TopoDS_Shape& s : b.shapes) shells.push_back(TopExp_Explorer(s, TopAbs_SHELL).Current());
    return shells;
}

// The least distance and where it lies, as the kernel answers it (the
// point, its kind of support and the parameters on it).
void Answer(BRepExtrema_DistShapeShape& d) {
    double v = d.Value();
    benchmark::DoNotOptimize(v);
    gp_Pnt p = d.PointOnShape1(1);
    benchmark::DoNotOptimize(p);
    double t = 0, u = 0, w = 0;
    if (d.SupportTypeShape1(1) == BRepExtrema_IsOnEdge) d.ParOnEdgeS1(1, t);
    if (d.SupportTypeShape1(1) == BRepExtrema_IsInFace) d.ParOnFaceS1(1, u, w);
    benchmark::DoNotOptimize(t + u + w);
}

void BM_MinDistance_DirectShell(benchmark::State& state) {
    Blocks& b = TheBlocks();
    const std::vector<TopoDS_Shape> shells = Shells(b);
    std::vector<BRepExtrema_DistShapeShape> solvers(kEntities);
    for (int i = 0; i < kEntities; ++i) {
        solvers[i].SetDeflection(Precision::Confusion());
        solvers[i].LoadS1(shells[i]);
    }
    for (auto _ : state)
        for (int i = 0; i < kEntities; ++i) {
            solvers[i].LoadS2(BRepBuilderAPI_MakeVertex(b.points[i]).Vertex());
            solvers[i].Perform();
            Answer(solvers[i]);
        }
}
BENCHMARK(BM_MinDistance_DirectShell)->Unit(benchmark::kMillisecond);

// The first range to each body (copies of the blocks the kernel has not
// ranged yet, made outside the timing) against a solver made for each call.
void BM_MinDistanceFirst_QG(benchmark::State& state) {
    Blocks& b = TheBlocks();
    std::vector<tag_t> copies(kEntities);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kEntities; ++i) QG_ENTITY_copy(b.tags[i], &copies[i]);
        state.ResumeTiming();
        for (int i = 0; i < kEntities; ++i) {
            const double p[3] = {b.points[i].X(), b.points[i].Y(), b.points[i].Z()};
            int result;
            QG_range_1_t range;
            QG_TOPOL_range_vector(copies[i], p, nullptr, &result, &range);
            benchmark::DoNotOptimize(range.distance);
        }
        state.PauseTiming();
        QG_ENTITY_delete(kEntities, copies.data());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinDistanceFirst_QG)->Unit(benchmark::kMillisecond);

void BM_MinDistanceFirst_DirectShell(benchmark::State& state) {
    Blocks& b = TheBlocks();
    const std::vector<TopoDS_Shape> shells = Shells(b);
    for (auto _ : state)
        for (int i = 0; i < kEntities; ++i) {
            BRepExtrema_DistShapeShape d(shells[i], BRepBuilderAPI_MakeVertex(b.points[i]).Vertex(),
                                         Precision::Confusion());
            Answer(d);
        }
}
BENCHMARK(BM_MinDistanceFirst_DirectShell)->Unit(benchmark::kMillisecond);

void BM_Box_QG(benchmark::State& state) {
    Blocks& b = TheBlocks();
    for (auto _ : state)
        for (tag_t t : b.tags) {
            QG_BOX_t box;
            QG_TOPOL_find_box(t, &box);
            benchmark::DoNotOptimize(box);
        }
}
BENCHMARK(BM_Box_QG)->Unit(benchmark::kMillisecond);

void BM_Box_Direct(benchmark::State& state) {
    Blocks& b = TheBlocks();
    for (auto _ : state)
        for (const TopoDS_Shape& s : b.shapes) {
            Bnd_Box box;
            BRepBndLib::AddOptimal(s, box, Standard_False, Standard_False);
            double c[6];
            box.Get(c[0], c[1], c[2], c[3], c[4], c[5]);
            benchmark::DoNotOptimize(c);
        }
}
BENCHMARK(BM_Box_Direct)->Unit(benchmark::kMillisecond);

void BM_CurveEval_QG(benchmark::State& state) {
    Curves& c = TheCurves();
    for (auto _ : state)
        for (int k = 0; k < 16; ++k) {
            double t = (k + 0.5) / 16;
            for (tag_t curve : c.tags) {
                double p[6];
                QG_CURVE_eval(curve, t, 1, p);
                benchmark::DoNotOptimize(p);
            }
        }
}
BENCHMARK(BM_CurveEval_QG)->Unit(benchmark::kMicrosecond);

void BM_CurveEval_Direct(benchmark::State& state) {
    Curves& c = TheCurves();
    for (auto _ : state)
        for (int k = 0; k < 16; ++k) {
            double t = (k + 0.5) / 16;
            for (const Handle(Geom_BSplineCurve)& curve : c.curves) {
                gp_Pnt p;
                gp_Vec d;
                curve->D1(t, p, d);
                double out[6] = {p.X(), p.Y(), p.Z(), d.X(), d.Y(), d.Z()};
                benchmark::DoNotOptimize(out);
            }
        }
}
BENCHMARK(BM_CurveEval_Direct)->Unit(benchmark::kMicrosecond);

// The labelled faces of each of N blocks whose faces all carry an attribute
// of one definition, as the end cuts ask them body by body: the time per
// body (items per second) must not fall as N grows, or asking every body of
// a ship costs the square of its size.
void BM_LabelledFacesOfEachBody(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int owner = QG_CLASS_face, field = QG_ATTRIB_field_integer;
    QG_ATTDEF_sf_t sf = {"BENCH/FACE_MARK", QG_ATTDEF_class_01, 1, &owner, 1, &field, nullptr};
    tag_t def = NULL_TAG;
    QG_ATTDEF_create(&sf, &def);
    std::vector<tag_t> bodies;
    for (int i = 0; i < n; ++i) {
        QG_AXIS2_sf_t f = {{2.0 * i, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t b = NULL_TAG;
        QG_BODY_create_solid_block(1, 1, 1, &f, &b);
        int count = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(b, &count, &faces);
        for (int k = 0; k < count; ++k) {
            tag_t a = NULL_TAG;
            QG_ATTRIB_create_empty(faces[k], def, &a);
            QG_ATTRIB_set_ints(a, 0, 1, &k);
        }
        SM_free(faces);
        bodies.push_back(b);
    }
    for (auto _ : state)
        for (tag_t b : bodies) {
            int count = 0;
            tag_t* labelled = nullptr;
            QG_TOPOL_ask_entities_by_attdef(b, def, &count, &labelled);
            if (count != 6) state.SkipWithError("a block lost a labelled face");
            SM_free(labelled);
        }
    state.SetItemsProcessed(state.iterations() * n);
    QG_ENTITY_delete(static_cast<int>(bodies.size()), bodies.data());
    QG_ENTITY_delete(1, &def);
}
BENCHMARK(BM_LabelledFacesOfEachBody)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
