// The face-picking intersector of a body, kept with the body's cache.
//
// Loading a body into the intersector classifies and prepares every face; a
// caller that picks many times on one body (the opposite-face search runs
// once per face of a plate) would pay that on every call. The intersector is
// rebuilt when the body's shape is another (an operation replaced it, undo
// restored an earlier one: both also start a new cache) or the tolerance it
// was built with changed.
#include <IntCurvesFace_ShapeIntersector.hxx>

#include "kernel_internal.h"

namespace Vemo {
namespace Kernel {

IntCurvesFace_ShapeIntersector& PickIntersector(Entity& body) {
    BodyCache& c = Cache(body);
    const double tolerance = LinearPrecision();
    if (!c.picker || !c.pickerShape.IsEqual(body.shape) || c.pickerTolerance != tolerance) {
        auto picker = std::make_shared<IntCurvesFace_ShapeIntersector>();
        picker->Load(body.shape, tolerance);
        c.picker = std::move(picker);
        c.pickerShape = body.shape;
        c.pickerTolerance = tolerance;
    }
    return *c.picker;
}

}  // namespace Kernel
}  // namespace Vemo
