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

// --- End cuts and boundary curves ------------------------------------------------------
// One distinct kernel curve of a marking face's outer loop, with the span of
// the loop's edges on it.
struct SptBoundaryCurve {
    tag_t edge = NULL_TAG;         // the first edge found on the curve (kernel)
    tag_t curve = NULL_TAG;        // its curve, or the basis of a trimmed curve
    int curveClass = 0;            // kernel class of the curve
    double start = 0.0, end = 0.0; // smallest start and greatest end of the edges on it
    tag_t startVertex = NULL_TAG, endVertex = NULL_TAG;  // kernel vertices there
    tag_t bcurve = NULL_TAG;       // a kernel B-curve of the curve over [start, end]
    bool base = false;             // an edge on it borders a base face
    bool sameDirection = true;     // false when aligning with the base curve turned it
    double baseDistance = 0.0;     // from the base faces (kernel units; 0 for base curves)
    double deviation = 0.0;        // mean deviation from the base curve (kernel units)
};

// The face's peripheral edges longer than the modelling distance tolerance;
// false (list empty) when none remains or they cannot be read.
KEELFORM_EXPORT bool SPT_AskFacePeripheralEdges(tag_t face, std::vector<tag_t>* edges);
// The edges two faces share, sorted; false when either face's edges cannot
// be read.
KEELFORM_EXPORT bool SPT_AskCommonEdgesOfFaces(tag_t faceA, tag_t faceB, std::vector<tag_t>* common);
// The faces connected to the first over shared edges, grown face by face in
// the group's order; the walk ends at the first group face that adds no
// neighbour (so faces reached only beyond it stay out).
KEELFORM_EXPORT void SPT_GrowConnectedFaces(const std::vector<tag_t>& faces, std::vector<tag_t>* group);
// Appends the faces of A that are not in B.
KEELFORM_EXPORT void SPT_SubtractFaces(std::vector<tag_t>* out, const std::vector<tag_t>& a,
                                       const std::vector<tag_t>& b);
// Moves the kernel face and every remaining kernel face connected to it
// over shared edges from `remaining` into `group`, depth first.
KEELFORM_EXPORT void SPT_CollectConnectedFaces(tag_t kernelFace, std::set<tag_t>* remaining, std::set<tag_t>* group);
// The body's end-cut faces as kernel faces in groups of connected faces.
KEELFORM_EXPORT void SPT_GroupEndCutFaces(tag_t body, std::vector<std::set<tag_t>>* groups);
// Each group of end-cut faces goes to end 1 when it lies farther from frame
// 2's origin than from frame 1's (kernel units), else to end 2. The number
// of groups (0 for no body).
KEELFORM_EXPORT int SPT_SeparateEndCutGroups(std::vector<tag_t>* end2, tag_t body, const SptEndFrame& frame1,
                                             const SptEndFrame& frame2, std::vector<tag_t>* end1);
// The kernel edges of the marking face's outer loop between the starts of
// the base and rim curves (end 1) and between their ends (end 2). Raises
// 3686105 when the four end vertices are not four different vertices.
KEELFORM_EXPORT void SPT_SplitEndCutFacesByCurveEnds(tag_t face, const SptBoundaryCurve& base,
                                                     const SptBoundaryCurve& rim, std::vector<tag_t>* end1,
                                                     std::vector<tag_t>* end2);
// The body's host faces whose "MK_TYPE" is A, and those whose "MK_TYPE" is
// B (ignoring case).
KEELFORM_EXPORT void SPT_FindFacesByMarkType(tag_t body, const char* markTypeA, const char* markTypeB,
                                             std::vector<tag_t>* facesA, std::vector<tag_t>* facesB);
// Appends the kernel faces of the host faces (emptied first with `clear`).
KEELFORM_EXPORT void SPT_ToKernelFaces(bool clear, std::vector<tag_t>* kernelFaces,
                                       const std::vector<tag_t>& hostFaces);
// The distinct curves of the marking face's outer loop, leaving out edges on
// end cuts, weld cuts, vent holes and cutouts; edges shared with a face
// whose "MK_TYPE" is the base value make base curves. Each gets its B-curve
// within the tolerance (kernel units), which the caller deletes.
KEELFORM_EXPORT void SPT_CollectMarkingFaceCurves(tag_t face, const std::vector<tag_t>& kernelBaseFaces,
                                                  const char* baseMarkType, double tolerance,
                                                  std::vector<SptBoundaryCurve>* curves);
// Where the marking face lies among the profile's marking faces: 2 (both
// ends) without neighbours, 0 between two, 1 with one neighbour, at end 2
// when that neighbour's middle is not farther from origin 1 than from origin
// 2 (kernel units), else at end 1. Raises 3686105 for a face that is no
// marking face or has more than two neighbours.
KEELFORM_EXPORT int SPT_AskMarkingFaceEndRole(tag_t face, const std::vector<tag_t>& markingFaces,
                                              const Math::Point3& origin1, const Math::Point3& origin2,
                                              bool* atEnd1, bool* atEnd2);
// Lengthens the base and rim curves (kernel records) by the length (part
// units) at the start and/or the end: straight on in the planes of the end
// normals, or, for a profile with end cuts whose curves are B-curves, along
// the curves themselves. The two new curves of the work part run alike.
KEELFORM_EXPORT void SPT_ExtendCurvePair(double length, bool hasEndCut, double tolerance, bool atStart,
                                         const Math::Vector3& normal1, bool atEnd, const Math::Vector3& normal2,
                                         const SptBoundaryCurve& base, const SptBoundaryCurve& rim, tag_t* baseCurve,
                                         tag_t* rimCurve);
// Trims the two curves of the work part to the outermost points of the end
// entities (kernel) along the frames' directions. Raises the host's code
// with "Could not trim base curve to extent of profile." or "Could not trim
// rim curve to extent of profile.".
KEELFORM_EXPORT void SPT_TrimBaseAndRimCurves(const SptEndFrame& frame1, const SptEndFrame& frame2,
                                              const std::vector<tag_t>& end1, const std::vector<tag_t>& end2,
                                              double extension, bool trim1, bool trim2, tag_t baseCurve,
                                              tag_t rimCurve);
// Replaces the curve by a smooth re-sampled one within the tolerance (part
// units); the old curve is put to sleep and left to the next update. Raises
// 3686105 "Failed to re-sample new curve." when none results.
KEELFORM_EXPORT void SPT_ResampleCurve(tag_t* curve, double tolerance);
// Rebuilds the base curve and the rim curve of a marking face over the
// profile's full extent between its ends, as curves of the work part. 0, or
// 690000 for no face or no texts, or the code of the first error on the
// way, after which the part is as it was.
KEELFORM_EXPORT int SPT_ReconstructBoundaryCurves(tag_t face, const char* baseMarkType, const char* markingMarkType,
                                                  double tolerance, tag_t* rimCurve, tag_t* baseCurve);
// Splits a profile's end-cut faces into those at end 1 (grown from the first
// face over shared edges) and those at end 2, the rest going to the nearer
// end. Without `relaxed` both ends must be found and every face placed.
KEELFORM_EXPORT bool SPT_FaceSeparateEndCuts(const std::vector<tag_t>& endCutFaces, bool relaxed, tag_t profileBody,
                                             const char* profileName, std::vector<tag_t>* end1Faces,
                                             std::vector<tag_t>* end2Faces);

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
