// Curves of the profile topology engine: joined curves, splines through
// points and the end frames of a profile's base and rim curves.
#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/bcurve_def.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/kernel.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

// A single curve is returned as it is, not as a copy, so the caller may get back its own input.
// Null means either no input or a failed join, and only the latter is logged.
tag_t SPT_JoinCurves(const std::vector<tag_t>& curves, double distanceTolerance, double angleTolerance) {
    if (curves.empty()) return NULL_TAG;
    if (curves.size() == 1) return curves.front();
    const double tolerances[2] = {distanceTolerance, angleTolerance};
    tag_t joined = NULL_TAG;
    int code = 0;
    // The join may report failure by its return value or by an exception; both end up in the same
    // code.
    try {
        code = CRV_JOIN_create_joined_curve(static_cast<int>(curves.size()), curves.data(), CRV_JOIN_TYPE_GENERAL,
                                            tolerances, &joined);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    if (code) {
        if (LogService* log = SPT_GetLogServer())
            log->Error(__FILE__, __LINE__, "Error %d (%s)", code, "CRV_JOIN_create_joined_curve failed");
        return NULL_TAG;
    }
    return joined;
}

tag_t SPT_CreateSplineThroughPoints(const std::vector<Math::Point3>& points, bool periodic, bool reverse,
                                    bool displayed) {
    if (points.size() < 2) return NULL_TAG;
    const int count = static_cast<int>(points.size());
    // The degree must stay below the number of points: 2 points give degree 1, 3 give 2, and 4 or
    // more give 3.
    const int degree = count < 4 ? count - 1 : 3;
    std::vector<BCURVE_point_constraint_s> constraints(points.size());
    for (int i = 0; i < count; ++i) {
        const Math::Point3& p = points[reverse ? count - 1 - i : i];
        // Only the position is filled in; the remaining fields stay zero.
        constraints[i] = BCURVE_point_constraint_s{{p.x, p.y, p.z}, 0, {0, 0, 0}, 0, {0, 0, 0}};
    }
    BCURVE_definition_s* definition = nullptr;
    tag_t kernelCurve = NULL_TAG, curve = NULL_TAG;
    int code = BCURVE_convert_to_bcdf(count, constraints.data(), degree, periodic, &definition);
    if (!code) code = BCURVE_create_exact_bcurve(definition, &kernelCurve);
    // Freed whether or not the steps before succeeded, as it is not needed once the kernel curve
    // is made.
    BCURVE_free_bcdf(definition);
    if (!code) {
        code = BCURVE_create_curve_object(kernelCurve, displayed, &curve);
        // The kernel curve is deleted only if no curve object came of it, and only if the failed
        // call has left it alive.
        if (code && K::Alive(kernelCurve)) QG_ENTITY_delete(1, &kernelCurve);
    }
    if (code) {
        Spt::LogHostErrorWithMessage(code, "Unable to create spline through points");
        return NULL_TAG;
    }
    return curve;
}

// Both curves must run the same way, because start is paired with start and end with end.
// Reconstruct aligns them beforehand.
void SPT_AskProfileEndFrames(tag_t baseCurve, tag_t rimCurve, SptEndFrame* frame1, SptEndFrame* frame2) {
    *frame1 = SptEndFrame{};
    *frame2 = SptEndFrame{};
    // Position and tangent at the start (0) and the end (1) of each curve's
    // parameter range.
    double ends[2][2][6];
    const tag_t curves[2] = {baseCurve, rimCurve};
    for (int c = 0; c < 2; ++c) {
        QG_INTERVAL_t interval{};
        QG_CURVE_ask_interval(curves[c], &interval);
        for (int e = 0; e < 2; ++e) QG_CURVE_eval(curves[c], interval.value[e], 1, ends[c][e]);
    }
    SptEndFrame* frames[2] = {frame1, frame2};
    for (int e = 0; e < 2; ++e) {
        const double* base = ends[0][e];
        const double* rim = ends[1][e];
        double origin[3], direction[3], across[3], normal[3];
        double t0[3] = {base[3], base[4], base[5]}, t1[3] = {rim[3], rim[4], rim[5]};
        // Unit tangents give both curves equal weight, however fast their parameters run.
        K::Unitise(t0, 1e-10);
        K::Unitise(t1, 1e-10);
        for (int i = 0; i < 3; ++i) {
            origin[i] = (base[i] + rim[i]) / 2;
            // The start tangents are negated so that the direction points out of the profile at
            // both ends. The sum needs no halving, as it is unitised below.
            direction[i] = e == 0 ? -(t0[i] + t1[i]) : t0[i] + t1[i];
            // Turned round together with the direction, so the normal keeps its side. With
            // tangents (1,0,0), base at (0,0,0) and rim at (0,1,0), the normal is (0,0,1) at the
            // start, and equally at the end of a straight pair.
            across[i] = e == 0 ? base[i] - rim[i] : rim[i] - base[i];
        }
        K::Unitise(direction, 1e-10);
        K::Cross(direction, across, normal);
        K::Unitise(normal, 1e-10);
        frames[e]->origin = Spt::PointOf(origin);
        frames[e]->direction = Spt::VectorOf(direction);
        frames[e]->normal = Spt::VectorOf(normal);
    }
}

}  // namespace Ship
}  // namespace Vemo
