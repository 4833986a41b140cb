// The stiffener system's traces: projected curves, cutting planes, planes
// offset from a reference plane (measured normal to it, along the surface or
// as a chord on it) and polylines through points with fillets at their
// corners.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PlanePair_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/modeling_measure.h"
#include "vemo/part.h"
#include "vemo/trim_curve.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

using Math::Point3;
using Math::Vector3;

Vector3 Sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Adds s times v to the point, so with a unit vector s is a true distance. The fillet and normal
// offset code place their points this way.
Point3 Add(const Point3& p, const Vector3& v, double s) { return {p.x + s * v.x, p.y + s * v.y, p.z + s * v.z}; }
double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }
// The unit vector; false when it is shorter than the tolerance.
bool Unit(const Vector3& v, double tolerance, Vector3* out) {
    const double l = Length(v);
    // The floor of 1e-300 keeps the division meaningful even when a caller passes a tolerance of
    // 0, as the fillet does. On false the output is left untouched, so a caller must test the
    // result or know beforehand that the vector has length.
    if (l <= tolerance || l < 1e-300) return false;
    *out = {v.x / l, v.y / l, v.z / l};
    return true;
}

// A zero tag, a failed class query and an entity of another class all give false, so callers can
// pass whatever the structure list holds without checking it first.
bool IsKernelBody(int body) {
    int cls = 0;
    return body && QG_ENTITY_ask_class(static_cast<tag_t>(body), &cls) == 0 && cls == QG_CLASS_body;
}

// Start, end and the point in the middle of the parameter range.
bool CurvePoints(tag_t curve, Point3* start, Point3* end, Point3* middle) {
    // Each output may be null when the caller does not need it. On false none of them has been
    // written. The middle point halves the parameter range, so it lies at half the arc length only
    // where the curve is evenly parametrised.
    EVC_p_t evaluator = nullptr;
    if (!curve || EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    double limits[2], p[3];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], p, nullptr);
    if (start) *start = {p[0], p[1], p[2]};
    EVC_evaluate(evaluator, 0, limits[1], p, nullptr);
    if (end) *end = {p[0], p[1], p[2]};
    EVC_evaluate(evaluator, 0, 0.5 * (limits[0] + limits[1]), p, nullptr);
    if (middle) *middle = {p[0], p[1], p[2]};
    // The evaluator belongs to this function, and the single exit after a successful
    // initialisation frees it.
    EVC_free(evaluator);
    return true;
}

// The point at arc length `distance` from the curve's start; false when the
// curve is shorter.
bool PointAtLength(tag_t curve, double distance, Point3* out) {
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    double limits[2], total = 0;
    EVC_ask_curve_limits(evaluator, limits);
    bool found = false;
    // The slack of 1e-10 lets a distance equal to the full length through in spite of rounding. A
    // failed length query leaves found false, and the evaluator is still freed below.
    if (EVC_ask_arc_length(evaluator, limits[0], limits[1], &total) == 0 && total > distance - 1e-10) {
        // Arc length from the start grows with the parameter, so the parameter is found by
        // bisection. On an evenly parametrised line of length 200 with limits 0 and 1, a distance
        // of 50 first tries 0.5 (length 100, so hi becomes 0.5), then 0.25 (length 50, not below
        // the distance, so hi becomes 0.25), and lo then closes in from below.
        double lo = limits[0], hi = limits[1];
        // The stop width scales with the size of the parameter, since a fixed width could fall
        // below the spacing of doubles on a large range. The cap of 200 rounds ends the loop if
        // that width is not reached.
        for (int i = 0; i < 200 && hi - lo > 1e-14 * (1 + std::fabs(hi)); ++i) {
            const double mid = 0.5 * (lo + hi);
            double length = 0;
            EVC_ask_arc_length(evaluator, limits[0], mid, &length);
            (length < distance ? lo : hi) = mid;
        }
        double p[3];
        EVC_evaluate(evaluator, 0, std::min(0.5 * (lo + hi), limits[1]), p, nullptr);
        *out = {p[0], p[1], p[2]};
        found = true;
    }
    EVC_free(evaluator);
    return found;
}

// The tangent at the point of the curve nearest the position.
bool TangentNear(tag_t curve, const Point3& at, Vector3* tangent) {
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    const double position[3] = {at.x, at.y, at.z};
    double t = 0, closest[3], p[3], d[3];
    // Evaluating with order 1 gives the first derivative as well as the point. That derivative is
    // not brought to unit length, so its size depends on the parametrisation; the caller uses just
    // the sign of its dot product.
    const bool ok = EVC_ask_closest_point(evaluator, position, &t, closest) == 0 &&
                    EVC_evaluate(evaluator, 1, t, p, d) == 0;
    EVC_free(evaluator);
    if (ok) *tangent = {d[0], d[1], d[2]};
    return ok;
}

// The sleep state is set before the object is logged for deletion. A null tag is passed over, so
// callers need no check of their own.
void SleepAndDelete(tag_t object) {
    if (!object) return;
    RM_set_sleep_state(object, 1);
    UPDATE_log_object_to_delete(object);
}

}  // namespace

// Picks one source of curves by the system's type and appends to pairs, where each entry holds the
// traces and the tag of the structure they lie on. An unknown type adds nothing and is reported
// just when checking is switched on.
void StiffenerSystem::GenerateCurvesFromInput(std::vector<TracePair>& pairs) {
    switch (m_type) {
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Curves: CreateCurveFromCurves(pairs); break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Planes: CreateCurveFromPlanes(pairs); break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes: CreateCurveFromOffsetPlanes(pairs); break;
        case JA_STIFFENER_SYSTEM_BUILDER_Types_Points: CreateCurveFromPoints(pairs); break;
        default:
            if (RDEBUG_ask_check_level() > 0) ERROR_lprintf("%s\n", "!\"Wrong type for stiffener!\"");
            break;
    }
    // Trimming comes after the switch so that the four sources share it. It works on the curve
    // list inside the pair and runs over entries that were already in the vector as well.
    for (TracePair& pair : pairs) TrimCurves(pair.first);
}

// Appends the body's section with the plane to curves. A tag that is not a kernel body adds
// nothing, so callers read an empty list as no trace on this structure.
void StiffenerSystem::CreateCurveFromPlane(int body, const Point3& origin, const Vector3& normal,
                                           std::vector<tag_t>& curves) const {
    if (!IsKernelBody(body)) return;
    double tolerances[2];
    Tolerances(tolerances);
    Utils::CreateCurvesFromPlaneBody(origin, normal, body, true, tolerances, curves);
}

// Projects the same curve section onto each structure in turn. A structure that the projection
// misses gets no pair, so the number of pairs can be smaller than the number of bodies.
void StiffenerSystem::CreateCurveFromCurves(std::vector<TracePair>& pairs) {
    if (!m_curves) return;
    std::vector<std::pair<tag_t, int>> bodies;
    GetAllShipStructureBodies(bodies);
    const Vector3 direction = GetProjectionDirection();
    for (const auto& [tag, body] : bodies) {
        std::vector<tag_t> curves = DoProjectCurves(body, m_curves, 0, nullptr, m_projectionType, &direction);
        if (!curves.empty()) pairs.emplace_back(curves, tag);
    }
}

void StiffenerSystem::CreateCurveFromPlanes(std::vector<TracePair>& pairs) {
    std::vector<tag_t> planes;
    for (int i = 0; i < GetNumPlanes(); ++i)
        if (tag_t p = GetNthPlane(i)) planes.push_back(p);
    // The single plane is a fallback and counts just when the list gives no plane at all; it is
    // not added to a list that has some.
    if (planes.empty() && m_plane) planes.push_back(m_plane);
    if (planes.empty()) return;
    std::vector<std::pair<tag_t, int>> bodies;
    GetAllShipStructureBodies(bodies);
    for (const auto& [tag, body] : bodies) {
        // Each body and plane that meet give a pair of their own, so two bodies cut by three
        // planes can give up to six pairs, with the same structure tag on three of them.
        for (tag_t plane : planes) {
            Point3 origin;
            Vector3 normal;
            Utils::GetPlaneOriginAndNormal(plane, origin, normal);
            std::vector<tag_t> curves;
            CreateCurveFromPlane(body, origin, normal, curves);
            if (!curves.empty()) pairs.emplace_back(curves, tag);
        }
    }
}

void StiffenerSystem::CreateCurveFromOffsetPlanes(std::vector<TracePair>& pairs) {
    if (!m_offsetPlane) return;
    // The base, joined and trimmed curves are construction aids and go to this holder. The final
    // curves further down are left out of it because they are handed on in pairs.
    Utils::TemporaryEntityHolder holder(true);
    Point3 planePoint;
    Vector3 n{0, 0, 1};
    Utils::GetPlaneOriginAndNormal(m_offsetPlane, planePoint, n);
    // A plane that yields no usable normal falls back to the z direction, so the directions
    // computed from n below do not collapse to zero.
    if (Length(n) < 1e-10) n = {0, 0, 1};

    // The offsets, read now: one each with no number.
    std::vector<double> offsets, starts, ends;
    const int count = std::max(m_offsetNumber, 1);
    // A missing expression counts as 0, so an offset without a value leaves the trace on the
    // reference plane itself.
    auto value = [](EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; };
    // The spacing applies just when a number is given. With distance 100, spacing 50 and number 3
    // the offsets are 100, 150 and 200; with number 0 there is one offset, 100, and the spacing is
    // not read.
    const bool several = m_offsetNumber > 0;
    for (int i = 0; i < count; ++i) {
        const double k = several ? i : 0;
        offsets.push_back(value(m_offsetDistance) + k * (several ? value(m_offsetSpacing) : 0.0));
        starts.push_back(value(m_offsetDistanceStart) + k * (several ? value(m_offsetSpacingStart) : 0.0));
        ends.push_back(value(m_offsetDistanceEnd) + k * (several ? value(m_offsetSpacingEnd) : 0.0));
    }
    const auto mode = static_cast<JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes>(m_measureAlongMode);

    std::vector<std::pair<tag_t, int>> bodies;
    GetAllShipStructureBodies(bodies);
    for (const auto& [tag, body] : bodies) {
        // The base trace on this body. A structure the offset plane misses
        // has no offsets of its own; the structures after it still do.
        std::vector<tag_t> base;
        CreateCurveFromPlane(body, planePoint, n, base);
        if (!base.empty()) holder.AddTags(static_cast<int>(base.size()), base.data());
        tag_t joined = NULL_TAG;
        if (base.empty() || !CreateCombinedCurveWithBridge(base, &joined) || !joined) continue;
        holder.AddTags(1, &joined);
        std::vector<tag_t> trimmed{joined};
        TrimCurves(trimmed);
        if (trimmed.empty()) continue;
        holder.AddTags(static_cast<int>(trimmed.size()), trimmed.data());
        // This has to come before the end points are read: the start distances are measured from s
        // and the end distances from e, so a reversed trace would swap the two.
        AdjustOneCurveOrientation(trimmed[0]);
        Point3 s, e, m;
        if (!CurvePoints(trimmed[0], &s, &e, &m)) continue;

        for (int i = 0; i < count; ++i) {
            Point3 at;
            Vector3 normal = n;
            bool planeFound = false;
            if (m_offsetSpacingMode == JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Single) {
                // In single mode one distance is measured from the middle of the trace, and the
                // new plane keeps the reference normal, so it stays parallel to the reference
                // plane.
                planeFound = GetOffsetPointWithMeasure(body, m, offsets[i], mode, &at);
            } else if (m_offsetSpacingMode == JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Double) {
                Point3 p1, p2;
                if (GetOffsetPointWithMeasure(body, s, starts[i], mode, &p1) &&
                    GetOffsetPointWithMeasure(body, e, ends[i], mode, &p2)) {
                    // In double mode the new plane runs through p1 and p2 and holds w, the
                    // direction square to the trace within the reference plane. With n = (0,0,1),
                    // s = (0,0,0), e = (10,0,0) and offsets 1 and 2, w is (0,-10,0), p2 - p1 is
                    // (10,0,1) and their cross product is (-10,0,100): the reference normal tilted
                    // against the slope.
                    const Vector3 w = Cross(Sub(e, s), n);
                    Vector3 unit;
                    if (Unit(Cross(w, Sub(p2, p1)), m_distanceTolerance, &unit)) {
                        // The sign of the cross product depends on how the points lie, so the
                        // normal is turned to the reference normal's side to keep the orientation
                        // of the cuts consistent.
                        if (Dot(unit, n) < 0) unit = {-unit.x, -unit.y, -unit.z};
                        at = p1;
                        normal = unit;
                        planeFound = true;
                    }
                }
            } else if (RDEBUG_ask_check_level() > 0) {
                ERROR_lprintf("%s\n", "!\"Wrong offset spacing mode, should be single or double.\"");
            }
            // An offset that cannot be placed on this body is passed over by itself, and the
            // remaining offsets are still tried.
            if (!planeFound) continue;
            std::vector<tag_t> curves;
            CreateCurveFromPlane(body, at, normal, curves);
            if (!curves.empty()) pairs.emplace_back(curves, tag);
        }
    }
}

// Finds the point that lies the given distance from start, measured in the chosen mode towards the
// plane's normal, or against it for a negative distance. False means there is no such point on
// this body, and the caller then drops the offset.
bool StiffenerSystem::GetOffsetPointWithMeasure(int body, const Point3& start, double distance,
                                                JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes mode,
                                                Point3* out) const {
    if (!m_offsetPlane || !out) return false;
    // A distance within tolerance returns the start in whatever mode is set, which spares the
    // surface modes a search of no length and a circle of no radius.
    if (std::fabs(distance) <= m_distanceTolerance) {
        *out = start;
        return true;
    }
    if (!IsKernelBody(body)) return false;
    Point3 planePoint;
    Vector3 dir;
    Utils::GetPlaneOriginAndNormal(m_offsetPlane, planePoint, dir);
    // The sign is moved into the direction, so the code below deals with positive distances alone:
    // -5 along (0,0,1) becomes 5 along (0,0,-1).
    if (distance < -m_distanceTolerance) {
        distance = -distance;
        dir = {-dir.x, -dir.y, -dir.z};
    }
    if (mode == JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane) {
        *out = Add(start, dir, distance);
        return true;
    }
    const double k = Units::PartToKernel();
    // The position is scaled to kernel units for this query, while start itself stays in part
    // units for the curve work that follows.
    const double at[3] = {start.x * k, start.y * k, start.z * k};
    double nn[3];
    if (!MODL_ask_sheet_normal(static_cast<tag_t>(body), at, nn)) return false;
    const Vector3 surfaceNormal{nn[0], nn[1], nn[2]};
    Vector3 across;
    // The cross product vanishes where the surface normal runs along the offset direction. The
    // surface then has no direction in which to move away from the plane, and the point is
    // refused.
    if (!Unit(Cross(surfaceNormal, dir), m_distanceTolerance * k, &across)) return false;

    if (mode == JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceLength) {
        double tolerances[2];
        Tolerances(tolerances);
        std::vector<tag_t> cut;
        // Cutting the body with the plane through start that has across as its normal gives a
        // curve that follows the surface in the offset direction. Length along that curve is the
        // distance being measured.
        Utils::CreateCurvesFromPlaneBody(start, across, body, true, tolerances, cut);
        Utils::TemporaryEntityHolder holder(true);
        if (!cut.empty()) holder.AddTags(static_cast<int>(cut.size()), cut.data());
        tag_t measuring = NULL_TAG;
        if (cut.empty()) return false;
        if (cut.size() == 1) {
            measuring = cut[0];
        } else if (!CreateCombinedCurveWithBridge(cut, &measuring) || !measuring) {
            return false;
        } else {
            holder.AddTags(1, &measuring);
        }
        Vector3 tangent;
        // Length is counted from the curve's start, so the curve must run towards the offset side.
        // A tangent pointing against dir means that it runs the other way and has to be turned
        // before it is cut and measured.
        if (TangentNear(measuring, start, &tangent) && Dot(tangent, dir) < 0) CURVE_reverse_direction(measuring);
        // The measuring curve begins where it crosses the offset plane.
        std::vector<Point3> onPlane;
        Utils::CreatePointsFromPlaneCurve(planePoint, dir, measuring, m_distanceTolerance, onPlane);
        if (!onPlane.empty()) {
            const double from[3] = {onPlane[0].x, onPlane[0].y, onPlane[0].z};
            std::vector<tag_t> deleted, created;
            TRCRV_create_non_assoc_curves(1, &measuring, TRCRV_OPTION_BETWEEN_POINTS, from, nullptr, false,
                                          m_distanceTolerance, &deleted, &created);
            if (!created.empty()) holder.AddTags(static_cast<int>(created.size()), created.data());
            // If the trim has replaced the measuring curve instead of shortening it, its tag no
            // longer stands for a curve that can be measured, so the offset is given up.
            if (std::find(deleted.begin(), deleted.end(), measuring) != deleted.end()) return false;
        }
        // A surface that ends before the distance is reached gives false here, so no point is
        // placed beyond its edge.
        const bool found = PointAtLength(measuring, distance, out);
        SleepAndDelete(measuring);
        return found;
    }
    if (mode == JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceChord) {
        // The half circle of the chord length on the offset direction's side,
        // met by the body.
        Vector3 reference;
        if (!Unit(surfaceNormal, 1e-12, &reference)) return false;
        // The circle's plane holds the surface normal and the offset
        // direction; the half from the reference direction towards dir.
        const Vector3 y = Cross(across, reference);
        // The frame's axes are the surface normal, the offset direction laid into the tangent
        // plane, and across. With normal (0,0,1) and dir (1,0,0), across is (0,1,0) and y is
        // (1,0,0), so the arc from 0 to pi goes from above the surface, over the offset side, to
        // below it.
        const double matrix[9] = {reference.x, reference.y, reference.z, y.x, y.y, y.z, across.x, across.y, across.z};
        const tag_t frame = ES_create_matrix_in_part(CONTEXT_ask_work_part(), matrix);
        const double centre[3] = {start.x, start.y, start.z};
        const tag_t circle = CURVE_create_arc(frame, centre, distance, 0.0, M_PI);
        Utils::TemporaryEntityHolder holder(true);
        holder.AddTags(1, &circle);
        holder.AddTags(1, &frame);
        std::vector<Point3> met;
        Utils::CreatePointsFromBodyCurve(body, circle, m_distanceTolerance, met);
        if (met.empty()) return false;
        // The crossing on the offset direction's side, nearest the surface.
        const Point3* best = nullptr;
        // The half circle can meet the body more than once. Points not on the offset side are
        // dropped, and of the others the one with the smallest height above or below the tangent
        // plane at start wins.
        for (const Point3& p : met)
            if (Dot(Sub(p, start), dir) > 0 && (!best || std::fabs(Dot(Sub(p, start), reference)) <
                                                             std::fabs(Dot(Sub(*best, start), reference))))
                best = &p;
        if (!best) return false;
        *out = *best;
        return true;
    }
    return false;
}

void StiffenerSystem::CreateCurveFromPoints(std::vector<TracePair>& pairs) {
    std::vector<std::pair<tag_t, int>> bodies;
    GetAllShipStructureBodies(bodies);
    double radius = 0;
    if (m_stiffenerStock) {
        double thickness = 0;
        // The fillet radius is one and a half times the stock's thickness, so 10 gives 15. Without
        // a stock or a readable thickness it stays 0 and the corners remain sharp.
        if (Utils::GetStiffenerThickness(m_stiffenerStock, false, &thickness)) radius = 1.5 * thickness;
    }
    const Vector3 direction = GetProjectionDirection();
    for (const auto& [tag, body] : bodies) {
        Utils::TemporaryEntityHolder holder(true);
        std::vector<Point3> points;
        // Plane pairs take precedence: once there is a pair, the selected points are not read. The
        // points of a pair come from the traces on this very body, so they have to be found again
        // for each structure.
        if (GetNumPlanePairs() > 0) {
            for (int i = 0; i < GetNumPlanePairs(); ++i) {
                const PlanePair* pair = GetNthPlanePair(i);
                if (!pair || !pair->GetPlane1() || !pair->GetPlane2()) continue;
                tag_t traces[2] = {NULL_TAG, NULL_TAG};
                for (int k = 0; k < 2; ++k) {
                    Point3 origin;
                    Vector3 normal;
                    Utils::GetPlaneOriginAndNormal(k == 0 ? pair->GetPlane1() : pair->GetPlane2(), origin, normal);
                    std::vector<tag_t> curves;
                    CreateCurveFromPlane(body, origin, normal, curves);
                    if (!curves.empty()) holder.AddTags(static_cast<int>(curves.size()), curves.data());
                    // The intersection takes one curve per plane, so a trace in several pieces is
                    // joined first. If joining fails the entry stays null and the pair is passed
                    // over.
                    if (curves.size() == 1)
                        traces[k] = curves[0];
                    else if (!curves.empty() && CreateCombinedCurveWithBridge(curves, &traces[k]) && traces[k])
                        holder.AddTags(1, &traces[k]);
                }
                if (!traces[0] || !traces[1]) continue;
                // Two traces that do not meet give no point.
                std::vector<Point3> met;
                Utils::CreatePointsFromCurveCurve(traces[0], traces[1], m_distanceTolerance, met);
                // Where the two traces cross more than once, the first point found is taken, so a
                // pair gives at most one corner. The order of the pairs is the order of the
                // polyline.
                if (!met.empty()) points.push_back(met.front());
            }
        } else {
            for (int i = 0; i < GetNumPoints(); ++i) {
                double at[3];
                if (tag_t point = GetNthPoint(i); point && POINT_ask(point, at)) points.push_back({at[0], at[1], at[2]});
            }
        }
        // A polyline needs two points. With fewer, this structure gets no trace and the next one
        // is still handled.
        if (points.size() < 2) continue;
        std::vector<tag_t> lines;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            lines.push_back(Utils::CreateCurveFromPoints(points[i], points[i + 1]));
        holder.AddTags(static_cast<int>(lines.size()), lines.data());
        std::vector<tag_t> polyline{lines[0]};
        // The pieces are kept in running order: three lines with both fillets made give line, arc,
        // line, arc, line. A corner whose fillet fails gets no arc, and the two lines meet there
        // directly.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            tag_t arc = NULL_TAG;
            // The fillet shortens both lines in place. The previous line is already in the
            // polyline under the same tag, and the next round measures a line whose start has been
            // moved.
            if (radius > 1e-10 && CreateTwoLineFillet(lines[i - 1], lines[i], radius, &arc) && arc) {
                holder.AddTags(1, &arc);
                polyline.push_back(arc);
            }
            polyline.push_back(lines[i]);
        }
        std::vector<tag_t> projected = DoProjectCurves(body, nullptr, static_cast<int>(polyline.size()),
                                                       polyline.data(), m_projectionType, &direction);
        if (!projected.empty()) pairs.emplace_back(projected, tag);
    }
}

// Rounds the corner between two lines that share an end: it makes the arc and pulls both lines
// back to the tangent points. The geometric checks come before the first edit, so a corner they
// refuse keeps its lines as they were.
bool StiffenerSystem::CreateTwoLineFillet(tag_t lineA, tag_t lineB, double radius, tag_t* arc) const {
    if (arc) *arc = NULL_TAG;
    if (!lineA || !lineB || radius < 1e-10) return false;
    Point3 a[2], b[2];
    if (!CurvePoints(lineA, &a[0], &a[1], nullptr) || !CurvePoints(lineB, &b[0], &b[1], nullptr)) return false;
    int ca = -1, cb = -1;
    // Either end of either line may be the corner. The limit is on the squared distance, so the
    // ends must agree to within 1e-10. For consecutive polyline lines this gives ca = 1 and cb =
    // 0.
    for (int i = 0; i < 2 && ca < 0; ++i)
        for (int k = 0; k < 2 && ca < 0; ++k) {
            const Vector3 d = Sub(a[i], b[k]);
            if (Dot(d, d) <= 1e-20) ca = i, cb = k;
        }
    if (ca < 0) return false;
    const Point3 corner = a[ca];
    Point3 farA = a[1 - ca], farB = b[1 - cb];
    const double la = Length(Sub(farA, corner)), lb = Length(Sub(farB, corner));
    if (la < 1e-10 || lb < 1e-10) return false;
    // Both legs are cut to the shorter length so that the midpoint q of their ends lies on the
    // bisector of the corner, where the arc's centre must be.
    const double legLength = std::min(la, lb);
    Vector3 ua, ub;
    Unit(Sub(farA, corner), 0, &ua);
    Unit(Sub(farB, corner), 0, &ub);
    farA = Add(corner, ua, legLength);
    farB = Add(corner, ub, legLength);
    const Point3 q{0.5 * (farA.x + farB.x), 0.5 * (farA.y + farB.y), 0.5 * (farA.z + farB.z)};
    const double h = Length(Sub(farA, q)), m = Length(Sub(corner, q));
    Vector3 toQ;
    // Legs folded onto each other make h zero, and legs in one straight line put q on the corner.
    // Neither has a corner to round.
    if (h < 1e-10 || !Unit(Sub(q, corner), 1e-10, &toQ)) return false;
    // The sine of half the corner angle is h / legLength, so the centre lies radius divided by
    // that sine from the corner. Legs of 100 and 60 at a right angle with radius 15 use length 60
    // and h = 42.43, giving 21.21, so the centre is 15 from both lines and pa and pb are 15.
    const Point3 centre = Add(corner, toQ, radius * legLength / h);
    const double pa = Dot(Sub(centre, corner), ua), pb = Dot(Sub(centre, corner), ub);
    if (!(pa <= h - 1e-10) || !(pb <= m - 1e-10)) return false;
    const Point3 tangentA = Add(corner, ua, pa), tangentB = Add(corner, ub, pb);

    Vector3 x, z;
    // Taking z from the two radii in this order makes the turn from tangentA to tangentB positive
    // about z, so the sweep lies between 0 and pi and the arc is the short one. The right angle
    // corner gives pi / 2.
    if (!Unit(Sub(tangentA, centre), 1e-12, &x) || !Unit(Cross(Sub(tangentA, centre), Sub(tangentB, centre)), 1e-12, &z))
        return false;
    const Vector3 y = Cross(z, x);
    const double matrix[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
    const tag_t frame = ES_create_matrix_in_part(CONTEXT_ask_work_part(), matrix);
    const Vector3 tb = Sub(tangentB, centre);
    const double sweep = std::atan2(Dot(tb, y), Dot(tb, x));
    const double c[3] = {centre.x, centre.y, centre.z};
    const tag_t made = CURVE_create_arc(frame, c, radius, 0.0, sweep);
    // The corner end of each line moves to its tangent point.
    auto moveEnd = [](tag_t line, int end, const Point3& keep, const Point3& moved) {
        // The moved point goes in at the index of the corner end and the kept point at the other,
        // so the line keeps its running direction.
        const double p0[3] = {end == 0 ? moved.x : keep.x, end == 0 ? moved.y : keep.y, end == 0 ? moved.z : keep.z};
        const double p1[3] = {end == 0 ? keep.x : moved.x, end == 0 ? keep.y : moved.y, end == 0 ? keep.z : moved.z};
        const tag_t fresh = CURVE_create_line(p0, p1);
        // The new geometry is put on the existing line because the caller already holds that tag;
        // the helper line is then no longer needed.
        CURVE_edit_geometry(line, fresh);
        SleepAndDelete(fresh);
    };
    // The far ends come from a and b, not from farA and farB, which were pulled in to the shorter
    // leg and would cut the longer line short.
    moveEnd(lineA, ca, a[1 - ca], tangentA);
    moveEnd(lineB, cb, b[1 - cb], tangentB);
    if (arc) *arc = made;
    return made != NULL_TAG;
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
