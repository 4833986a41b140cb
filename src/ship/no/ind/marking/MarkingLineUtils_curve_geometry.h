// Geometry the marking lines build from their raw curves: sheet bodies of
// smoothly joined faces, curves in a stable order, and the small conversions
// the side indicators need.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/curve_sample.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// Moves marking curves (kernel) drawn on the faces (kernel) by `offset`
// along the faces' normals, onto the far side of a plate, say: `out` gets a
// kernel curve fitted through the moved points of each curve, only where
// the curve lies on the faces. Offset and tolerance are kernel units, the
// angle tolerance degrees. An offset within the tolerance copies the curves.
// Returns 0 or the code of the last curve that failed (logged; the others
// are still moved); a curve whose moved sample has fewer than four points
// gives none.
KEELFORM_EXPORT int OffsetCurvesOnFaces(const std::vector<tag_t>& curves, const std::vector<tag_t>& faces,
                                        double offset, double tol, double angleTol, std::vector<tag_t>& out);
// The host's sample of the evaluated curve with every post-processing step
// (null for no curve).
KEELFORM_EXPORT curvsamp_s* SampleCurve(EVC_p_t curve, const double tolerances[5]);
// A new sample of the points of S moved by OffsetSamplePoint, the points that
// cannot be moved and points closer than the tolerance to the one before
// left out; the first and last moved points are always kept.
KEELFORM_EXPORT curvsamp_s* OffsetCurveSamples(double offset, double tol, const std::vector<tag_t>& faces,
                                               const curvsamp_s& S);
// The point P (part units) moved by `offset` (kernel units) along the normal
// of the faces where P lies on them: false when P is not on the faces or the
// moved point does not come back to the same spot on them.
KEELFORM_EXPORT bool OffsetSamplePoint(double offset, double tol, const std::vector<tag_t>& faces,
                                       const double P[3], double O[3]);
// The point (part units) in kernel units.
KEELFORM_EXPORT void ToKernelPoint(const double point[3], double kernelPoint[3]);
// The kernel entity of the set nearest the middle of the host curve, 0 when
// the kernel finds none (or the curve cannot be evaluated).
KEELFORM_EXPORT tag_t FindEntityNearestCurveMidpoint(tag_t curve, const std::set<tag_t>& entities);
// Where and which way the side indicator of a marking line stands: the
// line's start and end (the chain's free ends for several host curves,
// ordered into a chain first), a point a tenth along from the start, in
// kernel units; the start is the end from which the faces P (the attached
// part) and Q (the marked plate) turn the right way round the line. The
// start and end go onto their nearest faces of Q, whose reversed normals
// there are `normals`. False for no curves or when no face of P or Q is
// found near them.
KEELFORM_EXPORT bool GetIndicatorFrame(tag_t* curves, int n, const std::set<tag_t>& P, const std::set<tag_t>& Q,
                                       double tol, double points[3][3], double normals[2][3]);
// The side indicator of a marking line: a hook of three strokes, down the
// first normal from the start (the indicator depth), along the line from
// there (the indicator length) and down the second normal from the end,
// each imprinted along the normals on a copy of the body (kernel) with the
// tolerance (part units); `out` gets a host curve of each new edge, or the
// line between the ends of the new edges when they give none. Points and
// normals as GetIndicatorFrame gives them. Temporary strokes and copies
// never stay; a stroke that fails is logged and the next one follows.
KEELFORM_EXPORT void CreateIndicatorCurves(std::vector<tag_t>& out, tag_t body, double tol,
                                           const double points[3][3], const double normals[2][3]);
// One sheet body for each group of the kernel faces joined smoothly (within
// 45 degrees, `tolerance` part units apart) to each other: `count` bodies in
// a new host array (SM_free). A failure is logged and leaves no bodies: the
// sheets made before it are deleted and none are handed out.
KEELFORM_EXPORT void MakeTangentSheetBodies(int n, const tag_t* faces, double tolerance, int* count, tag_t** bodies);
// Appends to `out` a host curve of the work part for each kernel curve:
// a spline that is a line or an arc within `tolerance` (part units) becomes
// that line or arc; curves of no length are left out. Curves replaced or
// left out are logged for deletion.
KEELFORM_EXPORT void CreateSimplifiedCurves(int n, const tag_t* curves, double tolerance, std::vector<tag_t>& out);
// Orders host curves from the low corner of their box: repeatedly the curve
// nearest the low corner of the box of those left comes next.
KEELFORM_EXPORT void SortCurves(tag_t* curves, int n);
// Moves every curve of `input` to `output` in that order.
KEELFORM_EXPORT void OrderCurvesFromBoxCorner(std::vector<tag_t>& input, std::vector<tag_t>& output);

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
