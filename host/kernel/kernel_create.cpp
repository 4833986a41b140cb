// Creation of bodies: solid primitives, prisms and planar sheets.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Face.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>

#include "kernel_internal.h"
#include "vemo/kernel.h"

using namespace Vemo::Kernel;

namespace {

// Makes new bodies from sizes, points or existing curves: blocks, cylinders, swept profiles and
// flat sheets. Each creator checks its arguments first, then builds the Open CASCADE shape between
// QG_TRY and QG_CATCH and passes it to FinishBody, which turns it into a body tag. The output is
// assigned only from that result, so a call that raises leaves the caller's tag untouched. Sizes
// go through one shared check that refuses values that are not finite or are too small.
void ExpectSize(const char* fn, double v, const char* what) {
    ExpectFinite(fn, v, what);
    // The bound is the linear precision and not zero, because opposite faces closer than that
    // would coincide within tolerance.
    if (v <= LinearPrecision()) QG_RAISE(QG_ERROR_bad_value, "%s: %s %g is not positive.", fn, what, v);
}

// Last step of the creators. A null shape raises here, before the caller's output is assigned.
tag_t FinishBody(const char* fn, const TopoDS_Shape& s) {
    if (s.IsNull()) QG_RAISE(QG_ERROR_failed, "%s: no body was made.", fn);
    return CreateBody(s);
}

}  // namespace

// The basis origin is the centre of the base, not a corner, while Open CASCADE builds a box from
// its corner. The corner is therefore moved back by half of x and y: a 4 by 2 block at the origin
// starts at (-2, -1, 0) and ends at (2, 1, z). Along the axis it is not centred.
int QG_BODY_create_solid_block(double x, double y, double z, const QG_AXIS2_sf_t* basis_set, tag_t* body) try {
    const char* fn = __func__;
    ExpectSize(fn, x, "the x size");
    ExpectSize(fn, y, "the y size");
    ExpectSize(fn, z, "the z size");
    gp_Ax2 ax = ToAx2(fn, basis_set);
    ExpectPtr(fn, body, "the body output");
    QG_TRY
    gp_Ax2 corner(ax.Location().Translated(-0.5 * x * gp_Vec(ax.XDirection()) - 0.5 * y * gp_Vec(ax.YDirection())),
                  ax.Direction(), ax.XDirection());
    *body = FinishBody(fn, BRepPrimAPI_MakeBox(corner, x, y, z).Solid());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The basis origin is the centre of the base circle; the cylinder rises from there by the height
// along the basis axis.
int QG_BODY_create_solid_cyl(double radius, double height, const QG_AXIS2_sf_t* basis_set, tag_t* body) try {
    const char* fn = __func__;
    ExpectSize(fn, radius, "the radius");
    ExpectSize(fn, height, "the height");
    gp_Ax2 ax = ToAx2(fn, basis_set);
    ExpectPtr(fn, body, "the body output");
    QG_TRY
    *body = FinishBody(fn, BRepPrimAPI_MakeCylinder(ax, radius, height).Solid());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Sweeps curves along a vector. The trimmed curves become edges, the edges are chained into wires,
// and the wires decide the result: a single open chain is swept into a sheet, while closed loops
// become one planar face, with holes where there are several, that is swept into a solid. Open and
// closed chains cannot be mixed.
int QG_BODY_create_prism(int n_curves, const tag_t* curves, const QG_INTERVAL_t* intervals, const double path[3],
                         tag_t* body) try {
    const char* fn = __func__;
    ExpectCount(fn, n_curves, "the number of curves", false);
    ExpectPtr(fn, curves, "the curve array");
    ExpectPtr(fn, intervals, "the interval array");
    gp_Pnt v = ToPnt(fn, path, "the path vector");
    if (v.XYZ().Modulus() <= LinearPrecision()) QG_RAISE(QG_ERROR_bad_value, "%s: the path vector is zero.", fn);
    ExpectPtr(fn, body, "the body output");
    std::vector<TopoDS_Shape> edges;
    for (int i = 0; i < n_curves; ++i) {
        const Handle(Geom_Curve)& c = CurveOf(fn, curves[i]);
        ExpectInterval(fn, c, intervals[i]);
        // The interval must rise by more than the parametric precision, since an edge needs two
        // distinct ends in parameter space.
        if (intervals[i].value[1] - intervals[i].value[0] <= Precision::PConfusion())
            QG_RAISE(QG_ERROR_bad_parameter, "%s: the interval of curve %d is empty.", fn, i);
    }
    QG_TRY
    Handle(TopTools_HSequenceOfShape) loose = new TopTools_HSequenceOfShape;
    for (int i = 0; i < n_curves; ++i) {
        BRepBuilderAPI_MakeEdge me(CurveOf(fn, curves[i]), intervals[i].value[0], intervals[i].value[1]);
        if (!me.IsDone()) QG_RAISE(QG_ERROR_bad_value, "%s: curve %d does not make an edge.", fn, i);
        loose->Append(me.Edge());
    }
    Handle(TopTools_HSequenceOfShape) wires;
    // Each edge was made on its own and has its own vertices, so the edges are matched by distance
    // (the False argument) and not by shared vertices.
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(loose, LinearPrecision() * 10, Standard_False, wires);
    if (wires.IsNull() || wires->Length() == 0) QG_RAISE(QG_ERROR_bad_value, "%s: the curves do not chain.", fn);
    bool allClosed = true;
    for (int i = 1; i <= wires->Length(); ++i)
        if (!BRep_Tool::IsClosed(wires->Value(i))) allClosed = false;
    gp_Vec vec(v.XYZ());
    TopoDS_Shape profile;
    if (!allClosed) {
        if (wires->Length() != 1)
            QG_RAISE(QG_ERROR_bad_value, "%s: an open profile must be one chain of curves (%d chains found).", fn,
                     wires->Length());
        profile = wires->Value(1);
    } else {
        // The loop with the largest face is the outer one; the others are holes.
        std::vector<TopoDS_Face> faces;
        // Counts from 0 as the faces vector does, while the wire sequence counts from 1. With loop
        // areas 2, 50 and 3, outer is 1 and its wire is number 2.
        int outer = 0;
        double best = -1;
        for (int i = 1; i <= wires->Length(); ++i) {
            BRepBuilderAPI_MakeFace mf(TopoDS::Wire(wires->Value(i)), Standard_True);
            if (!mf.IsDone()) QG_RAISE(QG_ERROR_bad_value, "%s: loop %d is not planar.", fn, i);
            faces.push_back(mf.Face());
            GProp_GProps props;
            BRepGProp::SurfaceProperties(mf.Face(), props);
            // The sign of the area depends on the face's orientation, so sizes are compared
            // without it. Starting from -1 lets the first loop be taken whatever its area.
            if (std::fabs(props.Mass()) > best) {
                best = std::fabs(props.Mass());
                outer = i - 1;
            }
        }
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(faces[outer]));
        if (plane.IsNull()) QG_RAISE(QG_ERROR_bad_value, "%s: the profile is not planar.", fn);
        // The face is built anew on the outer loop's plane, so that all holes are added to one
        // common surface.
        BRepBuilderAPI_MakeFace mf(plane->Pln(), TopoDS::Wire(wires->Value(outer + 1)), Standard_True);
        for (int i = 1; i <= wires->Length(); ++i) {
            if (i == outer + 1) continue;
            TopoDS_Wire w = TopoDS::Wire(wires->Value(i));
            // Each hole is measured against the plane before it is added. Two circles at different
            // heights are both planar by themselves and would otherwise end up in one face.
            for (TopExp_Explorer ex(w, TopAbs_VERTEX); ex.More(); ex.Next())
                if (plane->Pln().Distance(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current()))) > LinearPrecision() * 10)
                    QG_RAISE(QG_ERROR_bad_value, "%s: loop %d does not lie in the plane of the outer loop.", fn, i);
            mf.Add(w);
        }
        if (!mf.IsDone()) QG_RAISE(QG_ERROR_bad_value, "%s: the loops do not make a face.", fn);
        // Hole loops arrive in whatever direction their curves had; a hole must run against the
        // outer loop for the face to exclude it.
        ShapeFix_Face fix(mf.Face());
        fix.FixOrientation();
        fix.Perform();
        profile = fix.Face();
        // Turns the profile so that its normal leans along the path. For a plane normal of (0, 0,
        // 1) and a path of (0, 0, -5) the product is -5, and a forward face is reversed; a face
        // already reversed gives +5 and stays.
        if (gp_Vec(plane->Pln().Axis().Direction()).Dot(vec) * (profile.Orientation() == TopAbs_REVERSED ? -1 : 1) < 0)
            profile.Reverse();
    }
    // The True argument has the profile copied, because its edges were built directly on the
    // curves the caller passed in.
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(profile, vec, Standard_True).Shape();
    StorePlaneCurves(prism);
    *body = FinishBody(fn, prism);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The circle is centred on the basis origin and lies across its axis, which becomes the sheet's
// normal. One full circle is a single closed edge, so it makes the whole boundary.
int QG_BODY_create_sheet_circle(double radius, const QG_AXIS2_sf_t* basis_set, tag_t* body) try {
    const char* fn = __func__;
    ExpectSize(fn, radius, "the radius");
    gp_Ax2 ax = ToAx2(fn, basis_set);
    ExpectPtr(fn, body, "the body output");
    QG_TRY
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(gp_Circ(ax, radius)).Edge();
    TopoDS_Wire w = BRepBuilderAPI_MakeWire(e).Wire();
    *body = FinishBody(fn, BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(ax)), w, Standard_True).Face());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The bounds are plane parameters centred on the basis origin: sizes 6 and 4 give -3 to 3 and -2
// to 2.
int QG_BODY_create_sheet_rectangle(double x, double y, const QG_AXIS2_sf_t* basis_set, tag_t* body) try {
    const char* fn = __func__;
    ExpectSize(fn, x, "the x size");
    ExpectSize(fn, y, "the y size");
    gp_Ax2 ax = ToAx2(fn, basis_set);
    ExpectPtr(fn, body, "the body output");
    QG_TRY
    *body = FinishBody(fn, BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(ax)), -x / 2, x / 2, -y / 2, y / 2).Face());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The vertices are given once each, in order around the outline; the closing edge from the last
// back to the first is added here.
int QG_BODY_create_sheet_planar(int n_vertices, const double (*vertices)[3], tag_t* body) try {
    const char* fn = __func__;
    ExpectCount(fn, n_vertices, "the number of vertices", false);
    if (n_vertices < 3) QG_RAISE(QG_ERROR_bad_count, "%s: a planar sheet needs at least 3 vertices, not %d.", fn, n_vertices);
    ExpectPtr(fn, vertices, "the vertex array");
    ExpectPtr(fn, body, "the body output");
    BRepBuilderAPI_MakePolygon poly;
    std::vector<gp_Pnt> pts;
    for (int i = 0; i < n_vertices; ++i) pts.push_back(ToPnt(fn, vertices[i], "a vertex"));
    QG_TRY
    for (const gp_Pnt& p : pts) poly.Add(p);
    poly.Close();
    if (!poly.IsDone()) QG_RAISE(QG_ERROR_bad_value, "%s: the vertices do not make a polygon.", fn);
    // The True argument restricts the search to planes, so a polygon that is not flat fails
    // instead of getting a curved surface.
    BRepBuilderAPI_MakeFace mf(poly.Wire(), Standard_True);
    if (!mf.IsDone()) QG_RAISE(QG_ERROR_bad_value, "%s: the vertices do not lie in one plane.", fn);
    TopoDS_Face f = mf.Face();
    // The sheet's normal follows the order of the vertices.
    gp_Vec n(0, 0, 0);
    // The cross products of successive vertices add up to twice the area vector, wherever the
    // origin lies and even for a concave outline. The unit square (0,0), (1,0), (1,1), (0,1) gives
    // 0 + 1 + 1 + 0 = 2 along z; listed backwards it gives -2.
    for (size_t i = 0; i < pts.size(); ++i) {
        const gp_Pnt& a = pts[i];
        const gp_Pnt& b = pts[(i + 1) % pts.size()];
        n += gp_Vec(a.XYZ()).Crossed(gp_Vec(b.XYZ()));
    }
    Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(f));
    gp_Vec fn_(pl->Pln().Axis().Direction());
    // A reversed face points against its plane's normal, so the sign is corrected before the
    // comparison.
    if (f.Orientation() == TopAbs_REVERSED) fn_.Reverse();
    if (fn_.Dot(n) < 0) f.Reverse();
    *body = FinishBody(fn, f);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
