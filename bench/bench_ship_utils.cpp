// The opposite-face search of the ship utilities on plates of growing face
// counts: a plate 10 mm thick with square holes through it has 6 + 4 * holes
// faces; the search from every face must grow no worse than linearly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Lin.hxx>

#include "hole_plate.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace {

// The hit looks back along the ray within this angle (radians), as the host asks.
constexpr double kOppositeAngle = 25.0 * 3.14159265358979323846 / 180.0;

// The normal of the face (as used) at a point of its surface.
bool normalAt(const TopoDS_Face& face, const gp_Pnt& p, gp_Vec& n) {
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    GeomAPI_ProjectPointOnSurf proj(p, surface);
    if (!proj.IsDone() || proj.NbPoints() == 0) return false;
    double u, v;
    proj.LowerDistanceParameters(u, v);
    BRepLProp_SLProps props(BRepAdaptor_Surface(face), u, v, 1, 1e-9);
    if (!props.IsNormalDefined()) return false;
    n = gp_Vec(props.Normal());
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    return true;
}

// A point inside the face and the normal there, searched as the host does.
bool pointInside(const TopoDS_Face& face, gp_Pnt& p, gp_Vec& n) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    BRepAdaptor_Surface surface(face);
    auto tryAt = [&](double u, double v) {
        p = surface.Value(u, v);
        BRepClass_FaceClassifier c(face, p, 1e-7);
        return c.State() == TopAbs_IN && normalAt(face, p, n);
    };
    if (tryAt(0.5 * (u0 + u1), 0.5 * (v0 + v1))) return true;
    for (int k = 4; k <= 64; k *= 2)
        for (int i = 1; i < k; ++i)
            for (int j = 1; j < k; ++j)
                if (tryAt(u0 + (u1 - u0) * i / k, v0 + (v1 - v0) * j / k)) return true;
    return false;
}

// The plate of HolePlate made directly.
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
    for (int h = 0; h < holes; ++h)  // clockwise: holes
        face.Add(wire({{10 + 20.0 * h, 15}, {10 + 20.0 * h, 25}, {20 + 20.0 * h, 25}, {20 + 20.0 * h, 15}}));
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 10 * mm)).Shape();
}

// Faces: 6 + 4 * holes.
int HolesFor(int faces) { return (faces - 6 + 3) / 4; }

// Counters of a pass over every face: faces, opposite faces found, and time
// per face, which must stay flat from 50 to 5,000 faces.
void Count(benchmark::State& state, int faces, int found) {
    state.counters["faces"] = faces;
    state.counters["found"] = found;
    state.counters["us_per_face"] = benchmark::Counter(static_cast<double>(faces) * 1e-6,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.SetComplexityN(faces);
}

int SearchEveryFace(tag_t body) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    int found = 0;
    for (int i = 0; i < n; ++i) found += SHIP_UTILS_getOppositeFace(faces[i]) != NULL_TAG;
    SM_free(faces);
    return found;
}

int FaceCount(tag_t body) {
    int n = 0;
    QG_BODY_ask_faces(body, &n, nullptr);
    return n;
}

// The search from every face of a plate met for the first time, as the plate
// utilities call it (once per face): each iteration works on a fresh copy of
// the plate, so that the body's face index, face tags and geometry are made
// inside the timed region, as the direct side loads its intersector there.
void BM_OppositeFaceOfEveryFace(benchmark::State& state) {
    tag_t plate = HolePlate(HolesFor(static_cast<int>(state.range(0))));
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tag_t body = NULL_TAG;
        QG_ENTITY_copy(plate, &body);
        state.ResumeTiming();
        found = SearchEveryFace(body);
        state.PauseTiming();
        QG_ENTITY_delete(1, &body);
        state.ResumeTiming();
    }
    Count(state, FaceCount(plate), found);
    QG_ENTITY_delete(1, &plate);
}
// Several passes at every size (a pass over 5,000 faces takes about a second),
// so that the process's own first pass, which grows its heap, is not all
// that the largest size reports.
BENCHMARK(BM_OppositeFaceOfEveryFace)->Arg(50)->Arg(500)->Arg(5000)->MinTime(5.0)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The same search again on a plate searched before: what the kernel keeps of
// the body between calls is reused.
void BM_OppositeFaceOfEveryFace_Again(benchmark::State& state) {
    tag_t body = HolePlate(HolesFor(static_cast<int>(state.range(0))));
    int found = SearchEveryFace(body);
    for (auto _ : state) found = SearchEveryFace(body);
    Count(state, FaceCount(body), found);
    QG_ENTITY_delete(1, &body);
}
BENCHMARK(BM_OppositeFaceOfEveryFace_Again)->Arg(50)->Arg(500)->Arg(5000)->MinTime(5.0)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The same search written directly on Open CASCADE with one intersector per
// body, loaded inside timing: a point inside each face (the middle of its
// parameter box, else a grid), the normal there, a ray into the material, the
// nearest hit beyond the start on another face, and whether that face looks
// back along the ray. Open CASCADE's intersector tries every face of the body
// for every ray: at 5,000 faces one pass takes minutes.
void BM_OppositeFaceOfEveryFace_Direct(benchmark::State& state) {
    TopoDS_Shape shape = DirectHolePlate(HolesFor(static_cast<int>(state.range(0))));
    TopTools_IndexedMapOfShape faceMap;
    TopExp::MapShapes(shape, TopAbs_FACE, faceMap);
    const double tol = 1e-7, skip = 1e-6;
    int found = 0;
    for (auto _ : state) {
        IntCurvesFace_ShapeIntersector inter;
        inter.Load(shape, tol);
        found = 0;
        for (int f = 1; f <= faceMap.Extent(); ++f) {
            const TopoDS_Face& face = TopoDS::Face(faceMap(f));
            gp_Pnt p;
            gp_Vec n;
            if (!pointInside(face, p, n)) continue;
            gp_Dir d(-n);
            // The nearest hit beyond the start; the face itself met again
            // further on is passed over.
            double from = skip;
            bool hit = false;
            for (;;) {
                inter.PerformNearest(gp_Lin(p, d), from, Precision::Infinite());
                if (!inter.IsDone() || inter.NbPnt() == 0) break;
                if (!inter.Face(1).IsSame(face)) {
                    hit = true;
                    break;
                }
                from = inter.WParameter(1) + skip;
            }
            if (!hit) continue;
            gp_Vec hn;
            if (normalAt(inter.Face(1), inter.Pnt(1), hn) && hn.Dot(gp_Vec(d)) >= std::cos(kOppositeAngle)) ++found;
        }
    }
    Count(state, faceMap.Extent(), found);
}
BENCHMARK(BM_OppositeFaceOfEveryFace_Direct)->Arg(50)->Arg(500)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
