// Small questions asked of a free kernel curve over its own parameter
// interval: its non-aligned box and how many directions the curve spreads
// in, whether it is straight, its two end points, its chord and the normal
// of its plane. Results in part units.
#pragma once
#include <cmath>

#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"

namespace Vemo {
namespace Ship {

// The extents of the curve's non-aligned box (smallest frame the kernel
// finds, part units) and its dimension: the number of extents above the
// modelling distance tolerance, 1 for a straight curve, 2 for a planar one
// and 3 for a spatial one (0 for a point-like curve). The kernel pads its
// boxes by the edge tolerance, so its own precision would count the padding
// of a flat box as a third direction.
// The kernel boxes topology only: the curve is boxed as the one edge of a
// temporary wire body over its interval.
inline int ShipCurve_AskNonAlignedBox(tag_t curve, double extents[3]) {
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    tag_t wire = NULL_TAG;
    QG_CURVE_make_wire_body(1, &curve, &interval, nullptr, &wire, nullptr, nullptr, nullptr);
    try {
        SHIP_UTILS_ask_nabox_extents(wire, extents);
    } catch (...) {
        QG_ENTITY_delete(1, &wire);
        throw;
    }
    QG_ENTITY_delete(1, &wire);
    const double flat = MODL_ask_distance_tolerance();
    int dimension = 0;
    for (int i = 0; i < 3; ++i)
        if (extents[i] > flat) ++dimension;
    return dimension;
}

inline int ShipCurve_AskBoxDimension(tag_t curve) {
    double extents[3];
    return ShipCurve_AskNonAlignedBox(curve, extents);
}

// The point at the end of the curve's interval and the one at its start.
inline void ShipCurve_AskEndPoints(tag_t curve, double end[3], double start[3]) {
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    double kernelEnd[3], kernelStart[3];
    QG_CURVE_eval(curve, interval.value[1], 0, kernelEnd);
    QG_CURVE_eval(curve, interval.value[0], 0, kernelStart);
    Units::ToPart(kernelEnd, end);
    Units::ToPart(kernelStart, start);
}

// Whether the curve runs straight: its box spreads in fewer than two
// directions.
inline bool ShipCurve_IsStraight(tag_t curve) { return ShipCurve_AskBoxDimension(curve) < 2; }

// (P0 - P1) x (P0 - P2), not normalised, of the points at the start of the
// curve's interval, at a fifth of it and at its end (part units): normal to
// a planar curve's plane, zero for a straight one.
inline void ShipCurve_AskPlaneNormal(tag_t curve, double normal[3]) {
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    const double t0 = interval.value[0], t1 = interval.value[1];
    double k[3][3], p[3][3];
    QG_CURVE_eval(curve, t0, 0, k[0]);
    QG_CURVE_eval(curve, t0 + 0.2 * (t1 - t0), 0, k[1]);
    QG_CURVE_eval(curve, t1, 0, k[2]);
    for (int i = 0; i < 3; ++i) Units::ToPart(k[i], p[i]);
    const double a[3] = {p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
    const double b[3] = {p[0][0] - p[2][0], p[0][1] - p[2][1], p[0][2] - p[2][2]};
    normal[0] = a[1] * b[2] - a[2] * b[1];
    normal[1] = a[2] * b[0] - a[0] * b[2];
    normal[2] = a[0] * b[1] - a[1] * b[0];
}

// The curve's start point minus its end point (part units).
inline void ShipCurve_AskChord(tag_t curve, double chord[3]) {
    double end[3], start[3];
    ShipCurve_AskEndPoints(curve, end, start);
    for (int i = 0; i < 3; ++i) chord[i] = start[i] - end[i];
}

}  // namespace Ship
}  // namespace Vemo
