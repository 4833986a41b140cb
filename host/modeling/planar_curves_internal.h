// Curve helpers shared by the planar-curve, loft and unbend services.
#pragma once
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Pnt.hxx>

#include <functional>

#include "vemo/kernel_types.h"

namespace Vemo {
namespace Modeling {

// A copy of the geometry (kernel units) of a curve object, host edge or
// edge reference and its parameter limits: 0, or MODL_ERR_NO_EVALUATOR.
int PlanarCurveGeometry(tag_t object, Handle(Geom_Curve)* curve, double* t0, double* t1);
// The curve between t0 and t1 as a B-curve over [0, 1].
Handle(Geom_BSplineCurve) UnitBCurve(const Handle(Geom_Curve)& curve, double t0, double t1);
// A new curve object of the work part over [0, 1] for the curve between t0 and t1.
tag_t UnitCurveObject(const Handle(Geom_Curve)& curve, double t0, double t1);
// Deletes a curve object made by these services and not handed out.
void DeleteCurveObject(tag_t curve);
// Whether every point of a curve between t0 and t1 (at(t) its point) lies
// within the tolerance of the chord between its ends; a chord no longer than
// the tolerance is not straight.
bool LiesAlongItsChord(const std::function<gp_Pnt(double)>& at, double t0, double t1, double tolerance);

}  // namespace Modeling
}  // namespace Vemo
