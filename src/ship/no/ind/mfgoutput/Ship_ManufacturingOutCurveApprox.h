// Curves of the cutting output as `Line` and `Arc` elements: the
// approximation of any curve by line and arc records, the splitting of arcs
// into pieces, the clockwise flag and the attributes a written segment
// receives at the "curve_level". Curves are kernel curves over an interval
// (an edge's or a marking curve's); positions are in part units.
#pragma once
#include <vector>

#include "vemo/kernel_types.h"
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/xml_edit.h"

namespace Vemo {
namespace Ship {
namespace MfgOut {

// One record of an approximation (part units, model space).
struct Segment {
    int isArc = 0;
    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
    double mid[3] = {0, 0, 0};
};

// A curve to write: the kernel curve over its interval, run backwards when
// reversed; `levelObject` is the host object of its "curve_level" (0: the
// solid body's edge nearest to each segment's middle).
struct CurveRef {
    tag_t curve = 0;
    QG_INTERVAL_t interval{{0, 0}};
    bool reversed = false;
    tag_t levelObject = 0;
};

enum { kCollinear = -666 };

// The records of the curve with the run's settings; empty on failure.
KEELFORM_EXPORT std::vector<Segment> Approximate(const CurveRef& curve);
// The circle through three points: 0 with its centre and unit normal, or
// kCollinear when the points are collinear within the length tolerance.
KEELFORM_EXPORT int CircleThrough(const double start[3], const double mid[3], const double end[3], double centre[3],
                  double normal[3]);
// "1" when the arc from start (through mid) to end runs clockwise in the
// plate's X-Y coordinates, else "0"; inputs in plate coordinates.
KEELFORM_EXPORT const char* ClockwiseFlag(const double start[2], const double mid[2], const double end[2], const double centre[2]);
// How many pieces an arc of the sweep is written in (maxarcangle rounding).
KEELFORM_EXPORT int ArcPieces(double sweep, double maxArcAngle);
// Writes the curve under the element by the run's algorithm: lines and arcs
// as they are and other curves through the host's simplification, or the
// records of Approximate. False when nothing was written.
KEELFORM_EXPORT bool WriteCurve(XML_node_t element, const CurveRef& curve, bool isMarking);
// Writes records forward (first to last) or backwards (last to first, each
// from its end to its start).
KEELFORM_EXPORT void WriteSegments(XML_node_t element, const CurveRef& curve, bool isMarking, bool forward,
                   const std::vector<Segment>& segments);
// The host edge of the run's solid body nearest to the position (part
// units) within the distance tolerance; 0 when none.
KEELFORM_EXPORT tag_t SolidEdgeNear(const double position[3]);

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo
