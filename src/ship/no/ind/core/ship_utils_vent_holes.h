// Vent holes: where the holes of a row go along a path on the placement
// faces, with a point and two axis vectors for each hole; the placement face
// nearest a point; and the curve steps of the layout (wire bodies from
// edges, joining the offset path into one curve).
//
// Points are in part units; lengths along the path are kernel units where a
// function says so.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace VentHoleLayout {

// How the holes of a row are spread.
struct Spacing {
    int requested = 0;          // number of holes asked for
    double startOffset = 0.0;   // from the start limit
    double endOffset = 0.0;     // before the end limit
    bool distributed = false;   // spread over the path (else one spacing from the start)
    bool centred = false;       // distributed: half a step at each end
    double spacing = 0.0;       // not distributed: the step
};

// Lengths along a path of length L (all in one unit) at which the holes go,
// with the start limit at f and the end limit g before the path's end:
// - not distributed: from f + start offset, one spacing apart, at most the
//   requested number;
// - distributed and centred: (L - g - f) / n apart, the first half a step
//   from f;
// - distributed, not centred: from f + start offset to L - (g + end offset),
//   evenly (one hole sits at the start).
// No hole is placed past the end limit (L - g) or before the path's start.
// Raises 3685403 for a spacing that is not positive where one is used and
// 3685060 for a negative count.
KEELFORM_EXPORT std::vector<double> HoleLengths(double L, double f, double g, const Spacing& spacing);

// Points (part units) and axes of the holes at the given lengths (kernel
// units) along a kernel curve lying on a kernel sheet: the curve point, the
// first axis against the tangent and the second across the path (tangent
// cross sheet normal), both turned about the sheet normal by the angle
// (degrees). Lengths are measured from the curve's start along its arc.
KEELFORM_EXPORT void PointsAndFrames(tag_t curve, tag_t sheet, const std::vector<double>& lengths, double angle,
                                     std::vector<double>* points, std::vector<double>* firstAxes,
                                     std::vector<double>* secondAxes);

}  // namespace VentHoleLayout
}  // namespace Ship
}  // namespace Vemo

// The placement face (host faces) whose surface is nearest to the point
// (part units): 0 for no faces, the only face for one; faces without a
// kernel face are skipped and a later face wins only when strictly nearer.
KEELFORM_EXPORT tag_t STEEL_VENT_HOLES_find_face_closest_to_point(const double point[3], int count,
                                                                  const tag_t* faces);
// A wire body of the kernel edges whose curve is longer than the distance
// tolerance (ends joined within 1e-5 m); when the kernel cannot chain them
// (its error 825134, acknowledged), a wire body of the curves of all the
// edges over their intervals (1e-6 m). Other errors pass to the caller.
KEELFORM_EXPORT tag_t SHIP_UTILS_make_wire_body_from_edges(int count, const tag_t* edges);

// The holes of a row along the path section on the placement faces (host
// faces): the path is laid onto a sheet of the faces, offset sideways on it
// by the side offset (side flag: the kernel's left side when false; an
// offset of 0 keeps the imprinted guide itself), made
// one curve measured by length from the path's start end, and the holes are
// spread along it between the optional limits (entities) as the spacing
// says. Outputs: the number of holes and three host-memory arrays (SM_free)
// of that many points (part units), first axes and second axes; 0 and null
// when no hole is placed. An invalid placement face gives no holes (the
// error is reported, not raised); a negative count and a spacing that is not
// positive where one is used raise.
KEELFORM_EXPORT void STEEL_VENT_HOLES_get_points_and_frames(
    int faceCount, const tag_t* faces, tag_t path, double sideOffset, bool side, int requested, double startOffset,
    double endOffset, bool distributed, bool centred, double spacing, tag_t startLimit, tag_t endLimit, double angle,
    int* count, double** points, double** firstAxes, double** secondAxes);
// One B-curve joining the kernel curves (not closed: the last is not joined
// to the first): the kernel's B-curve combination, or when that fails the
// host's joining of the curves (SHIP_UTILS_combine_offset_curves).
KEELFORM_EXPORT tag_t SHIP_UTILS_combine_bcurves(int count, const tag_t* curves, bool closed, tag_t sheet);
// The curves joined through host curves at twice the distance tolerance,
// their gaps closed when the joining fails (then imprinted on a copy of the
// sheet and joined again). Raises 671074 when they cannot be joined.
KEELFORM_EXPORT tag_t SHIP_UTILS_combine_offset_curves(const tag_t* curves, int count, bool closed, tag_t sheet);
