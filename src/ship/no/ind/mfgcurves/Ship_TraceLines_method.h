// The method table of the trace lines feature, registered once at start-up,
// and the computation of the lines' points that the feature's update and
// its builder's commit share.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/curve_on_surface.h"
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
namespace Ship {

// What the points of trace lines are computed from.
struct TraceLinesInputs {
    int offsetType = 0;               // 0 equal spacing between start and end, 1 offset from the reference
    tag_t placementFaces = NULL_TAG;  // face collector
    tag_t startCurve = NULL_TAG;      // sections (the reference curve is the start in offset mode)
    tag_t endCurve = NULL_TAG;
    bool direction = false;           // offset lines on the other side
    double offset = 0.0;              // part units
    tag_t intersectionCurve = NULL_TAG;  // the intersection-curve record's tag
    std::vector<tag_t> datumPlanes;
    int lineCount = 0;
    tag_t diagnosticOwner = NULL_TAG;  // the object skipped datum planes are reported on; none for NULL_TAG
};

// The points of each line (lineCount lists), in datum-plane order along the
// start curve. Raises 3685082 when the start, end or reference section does
// not make one chain.
KEELFORM_EXPORT std::vector<std::vector<COS_point_s>> TraceLinesComputePoints(const TraceLinesInputs& inputs);

// The geometry the feature's own operations answer with, for callers with
// no feature at hand.
double TraceLinesIntersectionParam(tag_t a, tag_t b);
tag_t TraceLinesJoinSection(tag_t section);
tag_t TraceLinesJoinCurves(const std::vector<tag_t>& curves);
void TraceLinesTangent(tag_t curve, double t, double tangent[3]);
void TraceLinesOffsetDirection(tag_t curve, double t, const std::vector<tag_t>& faces, double direction[3]);
// Deletes temporary curves of the work part.
void TraceLinesDeleteCurves(const std::vector<tag_t>& curves);

}  // namespace Ship
}  // namespace Vemo

extern "C" KEELFORM_EXPORT void TraceLines_init_method();
