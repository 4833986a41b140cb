// The profile system's curves: orientation along the ship axes, bridging of
// separate curves into one chain, trimming to the boundaries, the
// boundaries' box and the producers that cut planes, bodies, edges and
// curves into labelled traces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/debug.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/modeling_measure.h"
#include "vemo/sc.h"
#include "vemo/sweep_scribe.h"
#include "vemo/trim_curve.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// While this token is on, CreateBridgeCurves prints the ends and gaps it works with, and
// TrimCurves displays the bridges instead of putting them to sleep.
const char* const kProfileBridgeToken = "BASIC_DESIGN_Profile_bridge";
// Raised by TrimCurves when a boundary object or plane is given but no trace or bridge comes
// within the distance tolerance of it.
const int kBoundaryMissesTrace = 3686750;
// Raised by TrimCurves when the two trim points lie no further apart than the distance tolerance.
const int kBoundariesAtOnePoint = 3686751;

// Start and end of a curve over its own interval (part units).
bool ProfileCurveEnds(tag_t curve, Math::Point3& start, Math::Point3& end) {
    // On a null tag or a failed evaluator start and end are left as they were, so the result must
    // be tested before they are used.
    EVC_p_t evaluator = nullptr;
    if (!curve || EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    double limits[2], s[3], e[3];
    // The limits are taken in the curve's own parameter order, so start and end follow its
    // direction. Orientation and bridging both rest on that.
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], s, nullptr);
    EVC_evaluate(evaluator, 0, limits[1], e, nullptr);
    EVC_free(evaluator);
    start = {s[0], s[1], s[2]};
    end = {e[0], e[1], e[2]};
    return true;
}

double ProfileDot(const Math::Vector3& a, const Math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The result points from b to a, so the end comes first when a chord from start to end is wanted.
Math::Vector3 ProfileMinus(const Math::Point3& a, const Math::Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The object is put to sleep at once and only logged for deletion, so its tag should not be used
// again after this call.
void ProfileSleepAndDelete(tag_t object) {
    RM_set_sleep_state(object, 1);
    UPDATE_log_object_to_delete(object);
}

// Zero, a failed class query and an entity of another class all count as no body, which lets
// DoProjectCurves refuse a bad handle before it copies anything.
bool ProfileIsKernelBody(int body) {
    int cls = 0;
    return body && QG_ENTITY_ask_class(static_cast<tag_t>(body), &cls) == 0 && cls == QG_CLASS_body;
}

}  // namespace

// --- orientation ----------------------------------------------------------------------

bool ProfileSystem::AdjustOneCurveOrientation(tag_t curve) const {
    // Reverses the curve when its chord runs against the ship axis it follows most, and returns
    // true only when it did so. With the axes at their starting values, a chord of (1, -5, 2) is
    // governed by Y, and -5 reverses it. A curve whose ends cannot be read is left alone.
    Math::Point3 start, end;
    if (!ProfileCurveEnds(curve, start, end)) return false;
    Math::Point3 origin;
    Math::Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Utils::AskShipCoordinateSystemDirection(&origin, &axes[0], &axes[1], &axes[2]);
    // Only the two ends count, not the shape between them. A closed curve has a zero chord, so its
    // governing value is 0 and it keeps its direction.
    const Math::Vector3 chord = ProfileMinus(end, start);
    const double x = ProfileDot(chord, axes[0]), y = ProfileDot(chord, axes[1]), z = ProfileDot(chord, axes[2]);
    // Y governs when it is strictly the largest, then Z; ties go to X.
    double governing = x;
    // Both comparisons are strict, so a tie between Y and Z also falls to X: a chord of (-1, 4, 4)
    // is governed by -1 and is reversed.
    if (std::fabs(y) > std::fabs(x) && std::fabs(y) > std::fabs(z))
        governing = y;
    else if (std::fabs(z) > std::fabs(x) && std::fabs(z) > std::fabs(y))
        governing = z;
    // The small margin keeps a chord that is zero but for rounding from flipping the curve.
    if (governing >= -1e-10) return false;
    CURVE_reverse_direction(curve);
    return true;
}

void ProfileSystem::AdjustCurvesOrientation(std::vector<tag_t>& curves) const {
    // The first curve decides for the whole list: when it is reversed the others are reversed too,
    // whatever their own chords say, so their directions relative to each other stay the same. If
    // the first tag is null or its ends cannot be read, nothing is changed.
    if (curves.empty() || !AdjustOneCurveOrientation(curves[0])) return;
    for (std::size_t i = 1; i < curves.size(); ++i)
        if (curves[i]) CURVE_reverse_direction(curves[i]);
}

// --- bridging ----------------------------------------------------------------------------

void ProfileSystem::CreateBridgeCurves(const std::vector<tag_t>& curves, std::vector<tag_t>& out) const {
    // Orders the curves into a chain, going from each end to the nearest start not yet used, and
    // appends a curve to out for each gap wider than the tolerance. For two curves along X, 0 to
    // 10 and 12 to 20, with a tolerance of 0.01, the squared gap 4 exceeds 0.0001 and one bridge
    // from 10 to 12 is made. The caller must dispose of the bridges.
    if (curves.size() < 2) return;
    const bool showBridges = RDEBUG_is_token_on(kProfileBridgeToken);
    struct Ends {
        Math::Point3 start, end;
    };
    std::vector<Ends> list;
    // Curves without readable ends are dropped, so positions in list need not match those in
    // curves. From here on only the end points are used.
    for (tag_t c : curves) {
        Ends e;
        if (!c || !ProfileCurveEnds(c, e.start, e.end)) continue;
        if (showBridges)
            ERROR_lprintf("Profile System bridging source curve : from (%f, %f, %f) to (%f, %f, %f)\n", e.start.x,
                          e.start.y, e.start.z, e.end.x, e.end.y, e.end.z);
        list.push_back(e);
    }
    if (list.size() < 2) return;
    // The first curve: one whose start has no other curve's end or start
    // behind it (against its own direction).
    std::size_t current = 0;
    // The vector back runs from the curve's end to its start, so a positive dot product means the
    // other point lies beyond the start. For curves along X at 0 to 10 and 12 to 20, the second
    // has back -8 and sees the first's start at -12, giving 96, so it is not first. The first gets
    // -120 and -200 and is chosen. If each curve has something behind it, as in a ring, the walk
    // begins at index 0.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Math::Vector3 back = ProfileMinus(list[i].start, list[i].end);
        bool behind = false;
        for (std::size_t k = 0; k < list.size() && !behind; ++k) {
            if (k == i) continue;
            const Math::Vector3 toStart = ProfileMinus(list[k].start, list[i].start);
            const Math::Vector3 toEnd = ProfileMinus(list[k].end, list[i].start);
            if (showBridges) {
                ERROR_lprintf("Find first curve: vec1 (%f, %f, %f)\n", back.x, back.y, back.z);
                ERROR_lprintf("Find first curve: vec2 (%f, %f, %f)\n", toStart.x, toStart.y, toStart.z);
                ERROR_lprintf("Find first curve: vec3 (%f, %f, %f)\n", toEnd.x, toEnd.y, toEnd.z);
                ERROR_lprintf("Find first curve: vec1 dot vec2 = %f\n", ProfileDot(back, toStart));
                ERROR_lprintf("Find first curve: vec1 dot vec3 = %f\n", ProfileDot(back, toEnd));
            }
            behind = ProfileDot(back, toStart) > 0 || ProfileDot(back, toEnd) > 0;
        }
        if (!behind) {
            current = i;
            break;
        }
    }
    // Squared once, since the gaps below are compared as squared distances.
    const double tolerance2 = m_distanceTolerance * m_distanceTolerance;
    std::vector<bool> done(list.size(), false);
    // A chain of n curves has n - 1 links, so the walk stops with one curve left. Marking the
    // current curve as done first keeps it from being picked as its own successor.
    for (std::size_t left = list.size(); left > 1; --left) {
        done[current] = true;
        const Math::Point3 end = list[current].end;
        double best = 1e19;
        std::size_t next = current;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (done[k]) continue;
            // Only the starts of the remaining curves are measured. No curve is reversed here, so
            // the directions of the input decide where the bridges run.
            const Math::Vector3 d = ProfileMinus(list[k].start, end);
            const double d2 = ProfileDot(d, d);
            if (d2 < best) {
                best = d2;
                next = k;
            }
        }
        // Ends that meet within the tolerance need no bridge, as the chain sort and the trim are
        // given the same tolerance.
        if (best > tolerance2) {
            const Math::Point3 to = list[next].start;
            if (showBridges)
                ERROR_lprintf("Profile System curve bridging: from (%f, %f, %f) to (%f, %f, %f) : DistSq = %f\n", end.x,
                              end.y, end.z, to.x, to.y, to.z, best);
            out.push_back(Utils::CreateCurveFromPoints(end, to));
        }
        current = next;
    }
}

// Joins the curves and the bridges between them into one curve. It returns true only when they all
// sort into a single chain and the join succeeds; otherwise combined stays null. The input curves
// are not deleted here, so the caller decides what becomes of them.
bool ProfileSystem::CreateCombinedCurveWithBridge(const std::vector<tag_t>& curves, tag_t* combined) const {
    if (combined) *combined = NULL_TAG;
    std::vector<tag_t> bridges;
    CreateBridgeCurves(curves, bridges);
    std::vector<tag_t> all;
    for (tag_t c : curves)
        if (c) all.push_back(c);
    all.insert(all.end(), bridges.begin(), bridges.end());
    bool made = false;
    std::vector<std::vector<tag_t>> chains = SC_sort_wireframes(all, m_distanceTolerance);
    // More than one chain means the pieces still do not connect, and joining just one chain would
    // silently drop the rest.
    if (chains.size() == 1 && !chains[0].empty()) {
        tag_t joined = NULL_TAG;
        if (CURVE_combine_curves(static_cast<int>(chains[0].size()), chains[0].data(), 11, m_distanceTolerance,
                                 &joined) == 0 &&
            joined) {
            if (combined) *combined = joined;
            made = true;
        }
    }
    // The bridges only feed the join, so they go whether or not it succeeded.
    for (tag_t b : bridges) ProfileSleepAndDelete(b);
    return made;
}

// --- trimming -------------------------------------------------------------------------------

bool ProfileSystem::FindTrimPoint(tag_t curve, tag_t other, Math::Point3* point) const {
    // Takes the closest approach of the two objects as their meeting point if it is within the
    // tolerance. The point reported is the one on curve, not on other, so a trim made there lies
    // on the trace itself. The point is written only when the result is true.
    double distance = 0, onCurve[3], onOther[3];
    if (!curve || !other) return false;
    if (MEASUREMENT_UTIL_get_minimum_distance(curve, other, nullptr, &distance, onCurve, onOther) != 0) return false;
    if (distance > m_distanceTolerance) return false;
    if (point) *point = {onCurve[0], onCurve[1], onCurve[2]};
    return true;
}

// The object is tried on all curves before the plane is tried on any, and the first hit in list
// order wins. TrimCurves puts the bridges last, so a real trace is preferred to a bridge.
bool ProfileSystem::FindIntersectionPoint(const std::vector<tag_t>& curves, tag_t object, tag_t plane,
                                          Math::Point3* point) const {
    if (object)
        for (tag_t c : curves)
            if (FindTrimPoint(c, object, point)) return true;
    if (plane)
        for (tag_t c : curves)
            if (FindTrimPoint(c, plane, point)) return true;
    return false;
}

// Orients the traces, bridges their gaps, finds a trim point for each boundary and replaces the
// cut traces in the caller's list. Orientation comes first because the bridges are laid from ends
// to starts, and a later reversal would leave them facing the wrong way. Failures are raised as
// errors; the value returned is 0 on each path.
int ProfileSystem::TrimCurves(std::vector<tag_t>& curves) {
    AdjustCurvesOrientation(curves);
    std::vector<tag_t> bridges;
    CreateBridgeCurves(curves, bridges);
    Utils::TemporaryEntityHolder holder;
    const bool showBridges = RDEBUG_is_token_on(kProfileBridgeToken);
    // The bridges serve this call only, so the holder is given each of them and they do not reach
    // the caller's list.
    for (tag_t b : bridges) {
        holder.AddTags(1, &b);
        if (showBridges)
            DS_display_object(b);
        else
            RM_set_sleep_state(b, 1);
    }
    const tag_t object1 = Utils::AskZanEidOfTaggedObject(m_boundary1);
    const tag_t object2 = Utils::AskZanEidOfTaggedObject(m_boundary2);
    // The bridges take part in the search, so a boundary that falls in a gap between two traces is
    // still met.
    std::vector<tag_t> all = curves;
    all.insert(all.end(), bridges.begin(), bridges.end());
    Math::Point3 p1, p2;
    bool has1 = false, has2 = false;
    // An object or plane takes precedence over a stored point. The point is used only when neither
    // is given for this side, and it is not tested against the traces.
    if (object1 || m_boundary1Plane)
        has1 = FindIntersectionPoint(all, object1, m_boundary1Plane, &p1);
    else if (m_usePoints) {
        GetBoundary1Point(p1);
        has1 = true;
    }
    if (object2 || m_boundary2Plane)
        has2 = FindIntersectionPoint(all, object2, m_boundary2Plane, &p2);
    else if (m_usePoints) {
        GetBoundary2Point(p2);
        has2 = true;
    }
    // A boundary given that the traces never reach (a plane parallel to
    // them, an object beside them) would leave the member running past it
    // over the whole structure; two boundaries met at one point leave it no
    // length. Either is refused rather than built as something else.
    if (!all.empty()) {
        if (((object1 || m_boundary1Plane) && !has1) || ((object2 || m_boundary2Plane) && !has2))
            ERROR_raise(__FILE__, __LINE__, kBoundaryMissesTrace, nullptr);
    }
    // Only checked when both sides have a point; a single boundary cannot collapse the length.
    if (has1 && has2 && std::hypot(p1.x - p2.x, p1.y - p2.y, p1.z - p2.z) <= m_distanceTolerance)
        ERROR_raise(__FILE__, __LINE__, kBoundariesAtOnePoint, nullptr);
    // With no trim point on either side the traces keep their full length, though they may have
    // been reversed above.
    if (!has1 && !has2) return 0;
    // A point whose flag is false holds no trim position, so the call below gets a null pointer
    // for that side instead of these values.
    const double start[3] = {p1.x, p1.y, p1.z}, end[3] = {p2.x, p2.y, p2.z};
    std::vector<tag_t> deleted, created;
    TRCRV_create_non_assoc_curves(static_cast<int>(all.size()), all.data(), TRCRV_OPTION_BETWEEN_POINTS,
                                  has1 ? start : nullptr, has2 ? end : nullptr, m_reverseDirection,
                                  m_distanceTolerance, &deleted, &created);
    // Traces the trim reports as deleted must leave the list, or the caller would label tags that
    // no longer stand for a curve.
    curves.erase(std::remove_if(curves.begin(), curves.end(),
                                [&](tag_t c) { return std::find(deleted.begin(), deleted.end(), c) != deleted.end(); }),
                 curves.end());
    // A bridge is an aid and not a trace, so it is kept out even if the trim reports it. New
    // pieces are appended after the untouched traces, so positions in the list can differ from
    // those before the call.
    for (tag_t c : created)
        if (std::find(bridges.begin(), bridges.end(), c) == bridges.end()) curves.push_back(c);
    return 0;
}

// --- box -----------------------------------------------------------------------------------------

bool ProfileSystem::GetBoundingBox(double box[6]) const {
    // Builds a box of three minima followed by three maxima from the boundary objects and planes.
    // With neither, it returns false and box is not written.
    std::vector<tag_t> objects;
    for (tag_t t : {m_boundary1, m_boundary2})
        if (tag_t e = Utils::AskZanEidOfTaggedObject(t)) objects.push_back(e);
    bool formed = false;
    if (!objects.empty()) {
        double corner[3], axes[3][3], extents[3];
        // The opposite corner is the first corner plus each extent along its axis. A corner at 0,
        // 0, 0 with extents 4, 2, 1 along X, Y, Z gives the maxima 4, 2, 1.
        if (MODL_ask_bounding_box_aligned(static_cast<int>(objects.size()), objects.data(), corner, axes, extents)) {
            for (int i = 0; i < 3; ++i) {
                box[i] = corner[i];
                box[3 + i] = corner[i];
                for (int k = 0; k < 3; ++k) box[3 + i] += extents[k] * axes[k][i];
            }
            formed = true;
        }
    }
    // A plane has no size of its own, so it adds only its origin. If no object formed the box, the
    // first plane makes it a single point and the second can widen it.
    for (tag_t plane : {m_boundary1Plane, m_boundary2Plane}) {
        if (!plane) continue;
        Math::Point3 point;
        Math::Vector3 normal;
        Utils::GetPlaneOriginAndNormal(plane, point, normal);
        const double p[3] = {point.x, point.y, point.z};
        if (!formed) {
            for (int i = 0; i < 3; ++i) box[i] = box[3 + i] = p[i];
            formed = true;
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            // For a box from 0 to 4 in X, a plane origin at 6 moves the maximum to 6. The margin
            // keeps rounding noise from shifting a side.
            if (p[i] < box[i] - 1e-10) box[i] = p[i];
            if (p[i] > box[3 + i] + 1e-10) box[3 + i] = p[i];
        }
    }
    return formed;
}

// --- producers --------------------------------------------------------------------------------

void ProfileSystem::MakeCurvesFromEdges(int n, const int* edges, tag_t source) {
    double tolerances[2];
    Tolerances(tolerances);
    std::vector<tag_t> curves;
    Utils::MakeCurvesFromEdges(n, edges, tolerances, true, curves);
    // The position in the result is passed on as the index, so curves from one source are told
    // apart by their order.
    for (std::size_t i = 0; i < curves.size(); ++i) AddCurve(curves[i], source, static_cast<int>(i), false);
}

void ProfileSystem::CurveFromPlaneBody(const Math::Point3* origin, const Math::Vector3* normal, int body,
                                       tag_t source) {
    // Without an origin and a normal there is no plane to cut with, and nothing is added.
    if (!origin || !normal) return;
    double tolerances[2];
    Tolerances(tolerances);
    std::vector<tag_t> curves;
    Utils::CreateCurvesFromPlaneBody(*origin, *normal, body, true, tolerances, curves);
    for (std::size_t i = 0; i < curves.size(); ++i) AddCurve(curves[i], source, static_cast<int>(i), false);
}

void ProfileSystem::PointFromPlaneCurve(const Math::Point3* origin, const Math::Vector3* normal, tag_t curve,
                                        tag_t source) {
    if (!origin || !normal) return;
    std::vector<Math::Point3> points;
    Utils::CreatePointsFromPlaneCurve(*origin, *normal, curve, m_distanceTolerance, points);
    int i = 0;
    for (const Math::Point3& p : points) {
        const double at[3] = {p.x, p.y, p.z};
        // The index advances only when a point was really created, so the indices of one call have
        // no gaps. Both the curve and the cutting source are passed on.
        if (tag_t point = POINT_create(at)) AddCurve(point, curve, source, i++, false);
    }
}

// Works as PointFromPlaneCurve does, with a body as the cutter. The flag is handed on to AddCurve
// unchanged and lets a caller mark a second family of points from the same source.
void ProfileSystem::PointFromBodyCurve(int body, tag_t curve, tag_t source, bool flag) {
    std::vector<Math::Point3> points;
    Utils::CreatePointsFromBodyCurve(body, curve, m_distanceTolerance, points);
    int i = 0;
    for (const Math::Point3& p : points) {
        const double at[3] = {p.x, p.y, p.z};
        if (tag_t point = POINT_create(at)) AddCurve(point, curve, source, i++, flag);
    }
}

void ProfileSystem::CurveFromBodyBody(int bodyA, int bodyB, bool combine, tag_t source, bool flag) {
    double tolerances[2];
    Tolerances(tolerances);
    std::vector<tag_t> curves;
    Utils::CreateCurvesFromBodyBody(bodyA, bodyB, tolerances, curves);
    // A single piece needs no join. If the join fails, the pieces are kept and added one by one
    // under their own indices, so nothing that was cut is lost.
    if (combine && curves.size() >= 2) {
        tag_t joined = NULL_TAG;
        if (CreateCombinedCurveWithBridge(curves, &joined) && joined) {
            AddCurve(joined, source, 0, flag);
            for (tag_t c : curves) ProfileSleepAndDelete(c);
            // Emptying the list stops the loop below from adding the pieces just given up for
            // deletion.
            curves.clear();
        }
    }
    for (std::size_t i = 0; i < curves.size(); ++i) AddCurve(curves[i], source, static_cast<int>(i), flag);
}

void ProfileSystem::CurveFromCurvesBody(int body, bool combine, int type, const Math::Vector3* direction, int n,
                                        const tag_t* curves, const tag_t* sources) {
    // Each curve is projected on its own, so its pieces can be tied to its own source and are
    // never joined with those of another curve. The index starts again at 0 for each input curve.
    for (int k = 0; k < n; ++k) {
        std::vector<tag_t> projected = DoProjectCurves(body, nullptr, 1, &curves[k], type, direction);
        const tag_t source = sources ? sources[k] : NULL_TAG;
        if (combine && projected.size() >= 2) {
            tag_t joined = NULL_TAG;
            if (CreateCombinedCurveWithBridge(projected, &joined) && joined) {
                CM_wake_entity(joined);
                AddCurve(joined, source, 0, false);
                for (tag_t c : projected) ProfileSleepAndDelete(c);
                projected.clear();
            }
        }
        for (std::size_t i = 0; i < projected.size(); ++i) {
            CM_wake_entity(projected[i]);
            AddCurve(projected[i], source, static_cast<int>(i), false);
        }
    }
}

std::vector<tag_t> ProfileSystem::DoProjectCurves(int body, SC_section* section, int n, const tag_t* curves, int type,
                                                  const Math::Vector3* direction) const {
    // Projects curves onto a body: type 0 along the face normals, type 1 along the normal of the
    // plane the curves lie in, type 2 along the given direction. Any other type, or type 2 without
    // a direction, gives an empty result.
    std::vector<tag_t> out;
    const bool haveCurves = n > 0 && curves;
    // Exactly one kind of input is accepted: a section without curves, or curves without a
    // section.
    if (section ? haveCurves : !haveCurves) return out;
    if (!ProfileIsKernelBody(body)) return out;
    const tag_t sectionTag = section ? OM_ask_object_tag(section) : NULL_TAG;
    std::vector<tag_t> input = section ? SC_section_ask_all_members(sectionTag) : std::vector<tag_t>(curves, curves + n);
    double tolerances[2];
    Tolerances(tolerances);
    if (type == 0) {
        for (tag_t c : input) Utils::ProjectCurveToBodyFaceNormal(c, body, tolerances, out);
        return out;
    }
    double dir[3];
    if (type == 1) {
        Math::Vector3 normal;
        Math::Point3 point;
        tag_t plane = NULL_TAG;
        // One plane is sought for the whole input, so all its curves are projected along the same
        // normal. No plane means no direction, and the result is empty.
        bool found = section ? Utils::FindPlaneForCurve(sectionTag, &plane, &normal)
                             : Utils::FindPlaneForCurve(static_cast<int>(input.size()), input.data(), &point, &normal);
        // The plane is wanted only for its normal. Logging it before the test below covers the
        // path that returns early as well.
        if (plane) UPDATE_log_object_to_delete(plane);
        if (!found) return out;
        dir[0] = normal.x, dir[1] = normal.y, dir[2] = normal.z;
    } else if (type == 2 && direction) {
        dir[0] = direction->x, dir[1] = direction->y, dir[2] = direction->z;
    } else {
        return out;
    }
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    Utils::TemporaryEntityHolder holder;
    // Each curve is swept into a sheet, the sheet and a copy of the body go through the extend
    // step, and the curves where they meet are appended. A fresh copy for each curve keeps that
    // step away from the structure's own body. A failed sweep ends the loop but keeps the curves
    // already made.
    for (tag_t c : input) {
        tag_t copy = NULL_TAG;
        QG_ENTITY_copy(static_cast<tag_t>(body), &copy);
        // Given to the holder before the sweep is tried, so the copy is also covered when the loop
        // breaks.
        holder.AddKernelEntity(static_cast<int>(copy));
        tag_t swept = NULL_TAG;
        int status = 0;
        if (SWEEP_scribe_curves(1, &c, 0.0, &swept, &status) != 0 || status != SWEEP_scribe_ok || !swept) break;
        holder.AddKernelEntity(static_cast<int>(swept));
        Utils::ExtendBodyToQGEntities(dir, precision, static_cast<int>(swept), static_cast<int>(copy));
        Utils::CreateCurvesFromBodyBody(static_cast<int>(copy), static_cast<int>(swept), tolerances, out);
    }
    return out;
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
