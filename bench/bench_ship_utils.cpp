// The opposite-face search of the ship utilities on plates of growing face
// counts: a plate 10 mm thick with square holes through it has 6 + 4 * holes
// faces; the search from its top face must grow no worse than linearly.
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

constexpr double kOppositeAngle = 0.1;  // radians between the hit's normal and the ray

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

// The search from every face of the plate, as the plate utilities call it
// (once per face): the whole must grow linearly with the faces.
void BM_OppositeFaceOfEveryFace(benchmark::State& state) {
    tag_t body = HolePlate(HolesFor(static_cast<int>(state.range(0))));
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 0; i < n; ++i) found += SHIP_UTILS_getOppositeFace(faces[i]) != NULL_TAG;
    }
    state.counters["faces"] = n;
    state.counters["found"] = found;
    state.counters["us_per_face"] = benchmark::Counter(static_cast<double>(n) * 1e-6,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.SetComplexityN(n);
    SM_free(faces);
    QG_ENTITY_delete(1, &body);
}
BENCHMARK(BM_OppositeFaceOfEveryFace)->Arg(50)->Arg(500)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The same search written directly on Open CASCADE with one intersector per
// body: a point inside each face (the middle of its parameter box, else a
// grid), the normal there, a ray into the material, the first hit beyond the
// start, and whether that face looks back along the ray.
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
            inter.Perform(gp_Lin(p, d), 0, Precision::Infinite());
            if (!inter.IsDone()) continue;
            int best = 0;
            for (int k = 1; k <= inter.NbPnt(); ++k) {
                if (inter.Face(k).IsSame(face) || inter.WParameter(k) <= skip) continue;
                if (!best || inter.WParameter(k) < inter.WParameter(best)) best = k;
            }
            if (!best) continue;
            gp_Vec hn;
            if (normalAt(inter.Face(best), inter.Pnt(best), hn) && hn.Dot(gp_Vec(d)) >= std::cos(kOppositeAngle))
                ++found;
        }
    }
    state.counters["faces"] = faceMap.Extent();
    state.counters["found"] = found;
    state.counters["us_per_face"] = benchmark::Counter(static_cast<double>(faceMap.Extent()) * 1e-6,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.SetComplexityN(faceMap.Extent());
}
BENCHMARK(BM_OppositeFaceOfEveryFace_Direct)->Arg(50)->Arg(500)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
