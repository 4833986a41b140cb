// What sheet metal and the forming solver's regions share: a flat sheet
// swept through a thickness into one solid (sheet_metal.cpp).
#pragma once
#include <Geom_Curve.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <vector>

namespace Vemo {
namespace Modeling {

// The solid (null when the sweep or the sewing failed) and, for a face of
// the sheet, its face on the solid where the sweep starts (`bottom`) and
// where it ends (`top`).
struct FlatSolid {
    TopoDS_Shape solid;
    std::function<TopoDS_Shape(const TopoDS_Shape&)> bottom, top;
};
// A flat sheet (faces sewn into one, or a compound of faces that meet) swept
// along `through` into one solid; `tolerance` closes the gaps of the sewing.
FlatSolid ThickenFlatSheet(const TopoDS_Shape& sheet, const gp_Vec& through, double tolerance);

// The curve through the images of a curve's points (in order): a line when
// they run straight, else a B-curve through them. Raises
// SM_ERR_FLATTEN_FAILED when no curve can be made.
Handle(Geom_Curve) CurveThroughPoints(const std::vector<gp_Pnt>& points);

}  // namespace Modeling
}  // namespace Vemo
