// Distances and closest points of the profile topology engine.
#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling_distance.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

// Measures shortest distances and closest points between points, curves, planes and sets of
// entities. The first three functions go through the host's measurement call, one entity at a
// time, log its errors and start from SPT_NO_DISTANCE, so an entity that could not be measured
// cannot win a comparison. The curve query opens a curve evaluator for the length of the call. The
// remaining functions ask the kernel directly and return SPT_NOTHING_MEASURED when there is no
// input or no result. The plane query needs a temporary sheet body, which a holder deletes on
// every way out.
bool SPT_AskMinimumDistanceToPoint(tag_t entity, const Math::Point3& point, double* distance, Math::Point3* closest) {
    *distance = SPT_NO_DISTANCE;
    double at[3], onEntity[3], onPoint[3];
    Spt::ToArray(point, at);
    double d = SPT_NO_DISTANCE;
    int code = 0;
    try {
        // The call can fail by its return code or by an exception; both end up in code, so the
        // failure is logged and reported in one place below.
        code = MEASUREMENT_UTIL_get_minimum_distance(entity, NULL_TAG, at, &d, onEntity, onPoint);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    // On failure distance stays at SPT_NO_DISTANCE and closest is left untouched.
    if (code) {
        Spt::LogHostError(code);
        return false;
    }
    *distance = d;
    if (closest) *closest = Spt::PointOf(onEntity);
    return true;
}

// The result tells whether every entity was measured, not whether one was found: after a failure
// the nearest of the others is still handed out. An empty list gives true with SPT_NO_DISTANCE,
// and entity and closest keep what the caller put there.
bool SPT_AskClosestEntityToPoint(const std::vector<tag_t>& entities, const Math::Point3& point, double* distance,
                                 tag_t* entity, Math::Point3* closest) {
    *distance = SPT_NO_DISTANCE;
    bool all = true;
    for (tag_t e : entities) {
        double d = SPT_NO_DISTANCE;
        Math::Point3 p;
        if (!SPT_AskMinimumDistanceToPoint(e, point, &d, &p)) all = false;
        // A failed measurement leaves d at SPT_NO_DISTANCE, which is never below the current
        // minimum. The strict comparison keeps the first of several equally near entities.
        if (d < *distance) {
            *distance = d;
            if (entity) *entity = e;
            if (closest) *closest = p;
        }
    }
    return all;
}

// The nearest entity and both points are written together at each new minimum, so they belong to
// the same pair. An entity that cannot be measured is logged and passed over. A caller can preset
// nearest to null and test it afterwards to learn whether anything was measured.
bool SPT_AskClosestEntityToEntity(const std::vector<tag_t>& entities, tag_t entity, double* distance, tag_t* nearest,
                                  Math::Point3* onNearest, Math::Point3* onEntity) {
    *distance = SPT_NO_DISTANCE;
    bool found = false;
    for (tag_t e : entities) {
        double d = SPT_NO_DISTANCE, a[3], b[3];
        int code = 0;
        try {
            // The listed entity goes first, so a lies on it and b lies on the fixed entity.
            code = MEASUREMENT_UTIL_get_minimum_distance(e, entity, nullptr, &d, a, b);
        } catch (Error::Exception& x) {
            x.Acknowledge();
            code = x.askCode();
        }
        if (code) {
            Spt::LogHostError(code);
            found = false;
            continue;
        }
        if (d < *distance) {
            *distance = d;
            if (nearest) *nearest = e;
            if (onNearest) *onNearest = Spt::PointOf(a);
            if (onEntity) *onEntity = Spt::PointOf(b);
            found = true;
        }
    }
    return found;
}

// Outputs are written after all steps have worked, so a failure leaves them as they were. A curve
// without a usable tangent at the closest point fails even if the caller did not ask for the
// tangent.
bool SPT_AskClosestPointOnCurve(tag_t curve, const Math::Point3& point, double* parameter, Math::Point3* closest,
                                Math::Vector3* tangent) {
    SptCurveEvaluator evaluator;
    if (!evaluator.Initialize(curve)) return false;
    double t = 0;
    Math::Point3 p;
    if (!evaluator.GetClosestParameter(point, &t, &p)) return false;
    Math::Vector3 dir;
    // Replaces p by the point evaluated at t, so that point, tangent and parameter describe the
    // same place.
    if (!evaluator.EvaluatePointAndTangent(t, &p, &dir)) return false;
    if (parameter) *parameter = t;
    if (closest) *closest = p;
    if (tangent) *tangent = dir;
    return true;
}

double SPT_AskDistanceToEntities(const Math::Point3& point, const std::vector<tag_t>& kernelEntities) {
    if (kernelEntities.empty()) return SPT_NOTHING_MEASURED;
    double at[3];
    Spt::ToArray(point, at);
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    int result = 0;
    QG_range_array_1_t range{};
    try {
        QG_TOPOL_range_array_vector(static_cast<int>(kernelEntities.size()), kernelEntities.data(), at, &options,
                                    &result, &range);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return SPT_NOTHING_MEASURED;
    }
    // The record starts zeroed, so without a look at the result a failed search could pass for a
    // distance of 0.
    return result == QG_range_result_found ? range.range.distance : SPT_NOTHING_MEASURED;
}

namespace {

// A kernel sheet standing for the infinite plane near the entities: a
// square about the foot of the entities' box centre, large enough that the
// foot of every point of the entities lies on it. Deleted with the holder.
struct PlaneSheet {
    tag_t body = NULL_TAG;
    ~PlaneSheet() {
        if (body) QG_ENTITY_delete(1, &body);
    }
};

// Needs at least one entity and a unit normal: without an entity the box below stays inside out,
// and with another normal length h is no distance.
bool MakePlaneSheet(const std::vector<tag_t>& entities, const double origin[3], const double unitNormal[3],
                    PlaneSheet* sheet) {
    // Starts inside out, so the first entity's box replaces all six values.
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (tag_t e : entities) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(e, &box);
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], box.coord[i]);
            high[i] = std::max(high[i], box.coord[3 + i]);
        }
    }
    double centre[3], diagonal[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (low[i] + high[i]) / 2;
        diagonal[i] = high[i] - low[i];
    }
    double offset[3] = {centre[0] - origin[0], centre[1] - origin[1], centre[2] - origin[2]};
    // Signed height of the box centre over the plane; taking it off along the normal gives the
    // foot. With the origin at 0,0,0, normal 0,0,1 and centre 3,4,10, h is 10 and the foot 3,4,0.
    const double h = K::Dot(offset, unitNormal);
    QG_AXIS2_sf_t basis{};
    for (int i = 0; i < 3; ++i) {
        basis.location[i] = centre[i] - h * unitNormal[i];
        basis.axis[i] = unitNormal[i];
    }
    QG_VECTOR_perpendicular(unitNormal, nullptr, basis.ref_direction);
    // Projection never lengthens, so every foot lies within half the diagonal of the sheet's
    // middle. A 3 by 4 by 0 box has diagonal 5 and gets side 11, reaching 5.5 where 2.5 is needed.
    // The added 1.0 keeps the sheet from shrinking to nothing for a single point.
    const double size = 2 * K::Length(diagonal) + 1.0;
    QG_BODY_create_sheet_rectangle(size, size, &basis, &sheet->body);
    return sheet->body != NULL_TAG;
}

}  // namespace

double SPT_AskDistanceToPlane(const std::vector<tag_t>& kernelEntities, const Math::Point3& planePoint,
                              const Math::Vector3& normal, Math::Point3* onEntities, Math::Point3* onPlane) {
    if (kernelEntities.empty()) return SPT_NOTHING_MEASURED;
    double origin[3], n[3];
    Spt::ToArray(planePoint, origin);
    Spt::ToArray(normal, n);
    // The normal may have any length but must not be practically zero.
    if (!K::Unitise(n, 1e-10)) return SPT_NOTHING_MEASURED;
    try {
        // Declared inside the try block, so the sheet is deleted on each return and also before
        // the handler runs.
        PlaneSheet sheet;
        if (!MakePlaneSheet(kernelEntities, origin, n, &sheet)) return SPT_NOTHING_MEASURED;
        QG_TOPOL_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_none;
        int result = 0;
        QG_range_array_2_t range{};
        QG_TOPOL_range_array(static_cast<int>(kernelEntities.size()), kernelEntities.data(), 1, &sheet.body, &options,
                             &result, &range);
        if (result != QG_range_result_found) return SPT_NOTHING_MEASURED;
        // The ends follow the order of the two sets in the call: 0 is on the entities, 1 on the
        // sheet.
        if (onEntities) *onEntities = Spt::PointOf(range.range.ends[0].vector);
        if (onPlane) *onPlane = Spt::PointOf(range.range.ends[1].vector);
        return range.range.distance;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return SPT_NOTHING_MEASURED;
    }
}

// Tells how unevenly curveB runs beside curveA, not how far apart they are: a constant gap gives
// 0. The samples are taken on curveB and measured to curveA, so swapping the curves can change the
// result.
double SPT_AskMeanCurveDeviation(tag_t curveA, tag_t curveB) {
    std::vector<double> distances;
    try {
        QG_INTERVAL_t interval{};
        QG_CURVE_ask_interval(curveB, &interval);
        // Five parameters placed evenly inside the interval, clear of its ends; for 0 to 10 they
        // are 1, 3, 5, 7 and 9.
        for (double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const double t = interval.value[0] + f * (interval.value[1] - interval.value[0]);
            double p[3];
            QG_CURVE_eval(curveB, t, 0, p);
            QG_GEOM_range_o_t options{};
            options.o_t_version = 1;
            options.bound = QG_range_bound_none;
            int result = 0;
            QG_range_1_t range{};
            QG_GEOM_range_vector(curveA, p, &options, &result, &range);
            if (result == QG_range_result_found) distances.push_back(range.distance);
        }
    } catch (Error::Exception& e) {
        // Distances gathered before the exception are kept and still averaged.
        e.Acknowledge();
    }
    if (distances.empty()) return SPT_NOTHING_MEASURED;
    double mean = 0;
    for (double d : distances) mean += d;
    mean /= distances.size();
    double deviation = 0;
    // Mean absolute deviation: distances 1, 1, 2, 3, 3 have mean 2 and give 4 / 5 = 0.8.
    for (double d : distances) deviation += std::fabs(mean - d);
    return deviation / distances.size();
}

}  // namespace Ship
}  // namespace Vemo
