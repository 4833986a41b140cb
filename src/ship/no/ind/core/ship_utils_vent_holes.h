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
namespace VentHoles {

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

}  // namespace VentHoles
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
