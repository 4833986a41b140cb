// Extreme points of bodies, faces and edges.
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <utility>
#include <vector>

#include "kernel_internal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_extreme.h"

using namespace Vemo::Kernel;

namespace {

// The extreme point of a body, face or edge along direction 1, ties broken
// along directions 2 and 3, and the topology it lies on.
// The far plane across the first direction (tilted slightly towards the
// second) finds the extreme (a point of an edge or face where the first
// direction ties); the entity's vertices join the candidates so that ties
// left along the last directions end at a vertex. The best candidate is
// chosen by the three directions in turn.
int FindExtreme(const char* fn, tag_t topol, int cls, const double* direction1, const double* direction2,
                const double* direction3, double* position, tag_t* result) {
    Entity& e = Expect(fn, topol, cls, ClassName(cls));
    gp_Dir d1 = ToDir(fn, direction1, "the first direction");
    gp_Dir d2 = ToDir(fn, direction2, "the second direction");
    gp_Dir d3 = ToDir(fn, direction3, "the third direction");
    ExpectPtr(fn, position, "the position output");
    ExpectPtr(fn, result, "the topology output");
    QG_TRY
    Bnd_Box box;
    BRepBndLib::Add(e.shape, box, Standard_False);
    if (box.IsVoid()) QG_RAISE(QG_ERROR_no_geometry, "%s: %u has no geometry.", fn, topol);
    gp_Dir n(gp_Vec(d1) + 1e-4 * gp_Vec(d2));
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    gp_Pnt centre((xmin + xmax) / 2, (ymin + ymax) / 2, (zmin + zmax) / 2);
    double size = std::sqrt(box.SquareExtent()) + 1.0;
    gp_Pln far(centre.Translated(gp_Vec(n) * size), n);
    TopoDS_Shape plane = BRepBuilderAPI_MakeFace(far, -2 * size, 2 * size, -2 * size, 2 * size).Face();
    TopoDS_Shape target = e.shape;
    if (cls == QG_CLASS_body && BodyType(e.shape) == QG_BODY_type_solid) {
        // Measured to the boundary, not into the material.
        BRep_Builder bb;
        TopoDS_Compound c;
        bb.MakeCompound(c);
        for (TopExp_Explorer ex(e.shape, TopAbs_SHELL); ex.More(); ex.Next()) bb.Add(c, ex.Current());
        target = c;
    }
    BRepExtrema_DistShapeShape d(target, plane, LinearPrecision());
    if (!d.IsDone() || d.NbSolution() == 0) QG_RAISE(QG_ERROR_failed, "%s: no extreme found.", fn);
    std::vector<std::pair<gp_Pnt, TopoDS_Shape>> candidates;
    for (int i = 1; i <= d.NbSolution(); ++i) candidates.push_back({d.PointOnShape1(i), d.SupportOnShape1(i)});
    for (TopExp_Explorer ex(e.shape, TopAbs_VERTEX); ex.More(); ex.Next())
        candidates.push_back({BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())), ex.Current()});
    const double tol = 10 * LinearPrecision();
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i) {
        const gp_XYZ& p = candidates[i].first.XYZ();
        const gp_XYZ& q = candidates[best].first.XYZ();
        double k1 = (p - q) * d1.XYZ(), k2 = (p - q) * d2.XYZ(), k3 = (p - q) * d3.XYZ();
        if (k1 > tol || (k1 > -tol && (k2 > tol || (k2 > -tol && k3 > tol)))) best = i;
    }
    FromPnt(candidates[best].first, position);
    *result = TagOfSubShape(e.body, candidates[best].second);
    QG_CATCH
    return 0;
}

}  // namespace

int QG_BODY_find_extreme(tag_t body, const double direction1[3], const double direction2[3], const double direction3[3],
                         double position[3], tag_t* topol) try {
    return FindExtreme(__func__, body, QG_CLASS_body, direction1, direction2, direction3, position, topol);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_find_extreme(tag_t face, const double direction1[3], const double direction2[3],
                         const double direction3[3], double position[3], tag_t* topol) try {
    return FindExtreme(__func__, face, QG_CLASS_face, direction1, direction2, direction3, position, topol);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_find_extreme(tag_t edge, const double direction1[3], const double direction2[3],
                         const double direction3[3], double position[3], tag_t* topol) try {
    return FindExtreme(__func__, edge, QG_CLASS_edge, direction1, direction2, direction3, position, topol);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
