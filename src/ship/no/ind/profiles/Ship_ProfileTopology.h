// The profile topology engine's free functions and its curve evaluator: the
// geometric questions the edge marker, the marking-face loops and boundaries
// and the manufacturing tools ask of a profile body, and the grouping of its
// end-cut faces and the rebuilding of a marking face's boundary curves.
//
// Faces and edges are host faces and edges (occurrences allowed where a
// function says so) unless a function names kernel entities. Lengths and
// points are in part units unless a function says kernel units. Failures
// answer false, 0, 1e19 or 1e37 as each function says; only
// SPT_ResampleCurve, SPT_EnsurePartLoaded and the face-set functions that
// say so raise. Messages go to the engine's log service (SPT_SetLogServer).
#pragma once
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"

struct EVC_evaluator_s;

namespace Vemo {
namespace Ship {

class LogService;

// "No distance found" of the point and entity queries, and "nothing
// measured" of the range and deviation queries.
const double SPT_NO_DISTANCE = 1e19;
const double SPT_NOTHING_MEASURED = 1e37;

// A point of a curve with its parameter.
struct SptCurvePoint {
    double parameter = 0.0;
    Math::Point3 position;
};

// A point on a face with its face parameters.
struct SptFacePoint {
    double u = 0.0;
    double v = 0.0;
    Math::Point3 point;
};

// A local frame at one end of a profile: its origin, the direction pointing
// out of the profile and the normal of the plane the end's curves lie in.
struct SptEndFrame {
    Math::Point3 origin;
    Math::Vector3 direction{0.0, 0.0, 1.0};
    Math::Vector3 normal;
};

// --- Log service ----------------------------------------------------------------
// The engine's one module-wide log service (not owned: the caller keeps it
// alive while it uses the engine); null prints nothing. Closing a part
// forgets it, as the module's other caches are forgotten.
KEELFORM_EXPORT void SPT_SetLogServer(LogService* log);
KEELFORM_EXPORT LogService* SPT_GetLogServer();

// --- Distances and closest points ---------------------------------------------
// The least distance from the entity (body, face, edge, curve or point
// object) to the point and the entity's point nearest to it; the distance
// starts at 1e19. A host error is logged as "Error %d (%s)" and answers false.
KEELFORM_EXPORT bool SPT_AskMinimumDistanceToPoint(tag_t entity, const Math::Point3& point, double* distance,
                                                   Math::Point3* closest);
// The entity of the list nearest to the point (a strictly smaller distance
// wins, so the first of equal ones), its distance and nearest point; true
// when every measurement succeeded.
KEELFORM_EXPORT bool SPT_AskClosestEntityToPoint(const std::vector<tag_t>& entities, const Math::Point3& point,
                                                 double* distance, tag_t* entity, Math::Point3* closest);
// The list entity nearest to the entity: its distance, the list entity and
// the nearest points on it and on the entity. A failed measurement is logged
// and clears the found flag, which a later nearer entity sets again: the
// answer is the flag as the last entity left it.
KEELFORM_EXPORT bool SPT_AskClosestEntityToEntity(const std::vector<tag_t>& entities, tag_t entity, double* distance,
                                                  tag_t* nearest, Math::Point3* onNearest, Math::Point3* onEntity);
// The parameter and point of the curve (curve object or edge) nearest to the
// point and the unit tangent there.
KEELFORM_EXPORT bool SPT_AskClosestPointOnCurve(tag_t curve, const Math::Point3& point, double* parameter,
                                                Math::Point3* closest, Math::Vector3* tangent);
// The least distance (kernel units) from the point (kernel units) to the
// kernel entities; 1e37 when nothing is found.
KEELFORM_EXPORT double SPT_AskDistanceToEntities(const Math::Point3& point, const std::vector<tag_t>& kernelEntities);
// The least distance (kernel units) from the kernel entities to the plane
// through the point with the normal (kernel units), with the nearest points
// on the entities and on the plane; 1e37 when nothing is found.
KEELFORM_EXPORT double SPT_AskDistanceToPlane(const std::vector<tag_t>& kernelEntities, const Math::Point3& planePoint,
                                              const Math::Vector3& normal, Math::Point3* onEntities,
                                              Math::Point3* onPlane);
// How unevenly kernel curve B keeps its distance to kernel curve A: the
// distances from B's points at 0.1, 0.3, 0.5, 0.7 and 0.9 of its interval to
// A, and the mean of their deviations from their mean; 1e37 when nothing
// could be measured.
KEELFORM_EXPORT double SPT_AskMeanCurveDeviation(tag_t curveA, tag_t curveB);

// --- Faces and edges --------------------------------------------------------------
// The face on the other side of the edge from the face; 0 for an edge with
// fewer than two faces.
KEELFORM_EXPORT tag_t SPT_AskOtherFaceOfEdge(tag_t face, tag_t edge);
// The face's point nearest to the point and the face's unit normal there.
KEELFORM_EXPORT bool SPT_AskFacePointAndNormal(tag_t face, const Math::Point3& point, Math::Point3* facePoint,
                                               Math::Vector3* normal);
// The face parameters of the point and the face point there; all 0 when the
// host cannot place it.
KEELFORM_EXPORT void SPT_AskFaceParameters(tag_t face, const Math::Point3& point, SptFacePoint* record);
// The face's surface point at (u, v); false (point 0) when it cannot be had.
KEELFORM_EXPORT bool SPT_EvaluateFaceAtParameters(tag_t face, double u, double v, Math::Point3* point);
// The face's edges as a sorted set; false (set empty) when it has none or
// they cannot be read.
KEELFORM_EXPORT bool SPT_AskFaceEdgeSet(tag_t face, std::set<tag_t>* edges);
// Whether the edge (occurrence allowed) is longer than the tolerance: false
// for a null edge or one not longer; true also for an edge without a curve
// or one the host cannot measure.
KEELFORM_EXPORT bool SPT_IsEdgeLongerThan(tag_t edge, double tolerance);

// --- Iso-parameter curves ------------------------------------------------------
// A curve of the work part along the face's surface between the face points
// at (uA, vA) and (uB, vB): the line of constant u at the middle u when v
// changes more than u, else of constant v at the middle v. With `extend`
// ends that run open on the surface first reach to the face's extreme
// points. It runs from the first point's side; 0 when it cannot be made or
// has no length.
KEELFORM_EXPORT tag_t SPT_CreateIsoCurveOnFace(tag_t face, double uA, double vA, double uB, double vB, bool extend);
// The steps of the extension: both running values of a kernel iso curve on
// the face's kernel surface (alongV: the running parameter is v), and one of
// them (atEnd: the end value, else the start value). A value whose end of
// the surface is extendable becomes the parameter of the face's extreme
// point along the curve there; a host error keeps the old value.
KEELFORM_EXPORT void SPT_ExtendIsoCurveEnds(tag_t face, tag_t kernelSurface, tag_t kernelCurve, bool alongV,
                                            double* start, double* end);
KEELFORM_EXPORT void SPT_ExtendIsoParameter(tag_t face, tag_t kernelSurface, tag_t kernelCurve, bool alongV,
                                            bool atEnd, double* start, double* end);
// The length along the face's iso-parameter line between (uA, vA) and
// (uB, vB), summed over chords of at least 3 segments; alongV (may be null)
// tells which parameter runs; the begin and end records get the line's end
// points with their parameters.
KEELFORM_EXPORT double SPT_AskIsoLengthOnFace(tag_t face, double uA, double vA, double uB, double vB, bool* alongV,
                                              SptFacePoint* begin, SptFacePoint* end);

// --- Curves ---------------------------------------------------------------------------
// One curve of the work part joining the curves (a single curve is answered
// as it is) within the distance tolerance (part units); the angle tolerance
// (degrees) goes to the host's join. 0 when the host cannot join them
// (logged).
KEELFORM_EXPORT tag_t SPT_JoinCurves(const std::vector<tag_t>& curves, double distanceTolerance,
                                     double angleTolerance);
// A spline of the work part through the points (in reverse order with
// `reverse`): degree 3, or one less than the count for fewer than four
// points; `displayed` false makes it blanked. 0 for fewer than two points or
// when the host cannot make it (logged).
KEELFORM_EXPORT tag_t SPT_CreateSplineThroughPoints(const std::vector<Math::Point3>& points, bool periodic,
                                                    bool reverse, bool displayed);
// The frames at both ends of a profile from its base and rim kernel curves
// (kernel units): frame 1 at the starts, pointing back along the curves,
// frame 2 at the ends, pointing on.
KEELFORM_EXPORT void SPT_AskProfileEndFrames(tag_t baseCurve, tag_t rimCurve, SptEndFrame* frame1,
                                             SptEndFrame* frame2);

// --- Part and display -------------------------------------------------------------
// The file name of the part owning the object (its prototype); empty without one.
KEELFORM_EXPORT std::string SPT_AskPartFileName(tag_t object);
// Loads the object's part fully when it is only partly loaded; raises the
// load's code with "Failed to fully load part" when it cannot.
KEELFORM_EXPORT void SPT_EnsurePartLoaded(tag_t object);
// Makes a user layer (1 to 256, not the work layer) selectable and shown;
// any other layer is left alone.
KEELFORM_EXPORT void SPT_MakeLayerVisible(int layer);

// --- Curve evaluator ------------------------------------------------------------------
// Evaluates one curve object (or edge) in part units through a host curve
// evaluator it owns. A copy evaluates the same curve with an evaluator of its
// own.
class KEELFORM_EXPORT SptCurveEvaluator {
public:
    SptCurveEvaluator() = default;
    SptCurveEvaluator(const SptCurveEvaluator& other);
    SptCurveEvaluator& operator=(const SptCurveEvaluator& other);
    ~SptCurveEvaluator();

    // Frees the evaluator; curve and limits become 0.
    void Reset();
    // Evaluates the curve from now on; false for a null tag or a curve the
    // host cannot evaluate.
    bool Initialize(tag_t curve);
    tag_t GetCurve() const { return m_curve; }
    double GetLowerLimit() const { return m_lower; }
    double GetUpperLimit() const { return m_upper; }

    // Arc lengths: between the limits, from the lower limit to t, between
    // two parameters in either order; 0 without a curve.
    double GetLength() const;
    double GetLengthTo(double t) const;
    double GetLengthBetween(double t1, double t2) const;
    // The parameter of the curve point nearest to the point (and the point);
    // false without a curve.
    bool GetClosestParameter(const Math::Point3& point, double* parameter, Math::Point3* closest) const;
    // Logs the curve for deletion at the next update and resets.
    void DeleteCurve();
    // Point and unit tangent at t; false without a curve or tangent.
    bool EvaluatePointAndTangent(double t, Math::Point3* point, Math::Vector3* tangent) const;
    SptCurvePoint Evaluate(double t) const;
    // A live curve with sound, distinct limits, finite end points and a
    // length above the minimum.
    bool IsValid(double minimumLength) const;

    // Where the line through the point along the direction meets the plane
    // (the point's parameter along the direction); false when they run
    // parallel.
    static bool IntersectLineWithPlane(const Math::Point3& planePoint, const Math::Vector3& planeNormal,
                                       const Math::Point3& linePoint, const Math::Vector3& direction,
                                       SptCurvePoint* at);
    // A point where the curve crosses the plane, between its limits or
    // between two of its points; false when none is found.
    bool IntersectPlane(const Math::Point3& planePoint, const Math::Vector3& planeNormal, SptCurvePoint* at) const;
    bool IntersectPlaneBetween(const Math::Point3& planePoint, const Math::Vector3& planeNormal,
                               const SptCurvePoint& a, const SptCurvePoint& b, SptCurvePoint* at) const;

private:
    bool Search(const Math::Point3& planePoint, const Math::Vector3& unitNormal, const SptCurvePoint& a,
                const SptCurvePoint& b, double tolerance, SptCurvePoint* at) const;

    tag_t m_curve = NULL_TAG;
    EVC_evaluator_s* m_evaluator = nullptr;
    double m_lower = 0.0;
    double m_upper = 0.0;
};

}  // namespace Ship
}  // namespace Vemo
