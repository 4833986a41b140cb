// The inverse-bending engine of one bent profile: its marking face bounded by
// a base curve and a rim curve, the bending segments between them and the
// straight bending lines placed on them. The feature builds one per update,
// runs it and reads what it found; the details record (Ship_RbDetails.h)
// turns the result into the table rows.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_SptFaceLoop.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// The most bending lines one profile's template carries, and the most grid
// positions along it: more would take an update minutes and gigabytes for a
// diagram no one could read.
constexpr int kRbMaxBendingLines = 100;
constexpr int kRbMaxGridPositions = 1000;

// One row of the bending-line table.
struct RbTable {
    double distance = 0.0;   // along the measuring curve, 0 at the diagram's left end
    double height = 0.0;     // of the bending line above the base curve
    double parameter = 0.0;  // on the measuring curve
    tag_t curve = NULL_TAG;  // the bending line the row belongs to
    std::string distanceGridText, heightGridText, distanceTableText, heightTableText;
    unsigned char lineParity = 0;
};

class KEELFORM_EXPORT RbBeam {
public:
    // A plane: a point on it and its unit normal.
    struct Plane {
        Math::Point3 origin;
        Math::Vector3 normal;
    };

    RbBeam(PART_part* workPart, InverseBendingLines* feature, const InverseBendingLines::Csys& csys);
    ~RbBeam();
    RbBeam(const RbBeam&) = delete;
    RbBeam& operator=(const RbBeam&) = delete;

    // Back to the constructed state; kernel bodies the run still holds are
    // deleted, curves are logged for deletion at the end of the update.
    void Reset();
    // The run: 0 or the code of the failure. The work part and layer are
    // those before the run on every return, and a failing run leaves no
    // kernel body of its own behind, nor any curve it made in the part (they
    // are logged for deletion at the end of the update).
    int Run();
    // The part-to-kernel scale of the engine's part (the work part when it
    // has none).
    double KernelScale() const;
    // A copy of the curve in the part; raises 674359 with the text when none
    // can be made.
    static tag_t CopyCurve(tag_t curve, const char* text);

    // The record (read by the feature and the details).
    PART_part* workPart = nullptr;
    InverseBendingLines* feature = nullptr;
    InverseBendingLines::Csys diagramCsys{};
    tag_t profileBody = NULL_TAG;
    tag_t profilePart = NULL_TAG;
    std::string profileName, partFileName, messageHeader;
    std::vector<tag_t> baselineFaces, cutFaces, markingFaces;
    double cutFaceBox[6] = {0, 0, 0, 0, 0, 0};
    tag_t crossSection = NULL_TAG;
    // Origin and rows x, y, z of the cross-section: origin the base point,
    // z along the base, y towards the rim.
    InverseBendingLines::Csys crossSectionCsys{};
    std::vector<tag_t> bendingLines;
    std::vector<tag_t> diagramSplines, diagramLines, diagramTexts;
    std::vector<RbTable> tableRows;
    std::vector<unsigned> rowsPerSpline;
    tag_t tableNote = NULL_TAG;
    tag_t markingFaceBaseCurve = NULL_TAG;
    tag_t neutralCurve = NULL_TAG;
    SptCurveEvaluator rimEvaluator, baseEvaluator, neutralEvaluator;
    std::vector<SptCurveEvaluator> rimSegments, baseSegments;
    // One loop per marking face; how the base edge runs on a bent face: 1
    // at constant first surface parameter, and 1 when it lies at the high
    // end of the other parameter.
    std::vector<SptFaceLoop> markingFaceLoops;
    int isoDirection = 0;
    int baseSide = 0;
    double markingFaceHeight = 0.0;
    // The corners of the marking area inside the margins (part units): the
    // base curve's ends moved by the lower margin, the rim's by the upper
    // one, and the directions from base to rim at the start and the end.
    Math::Point3 marginBaseStart, marginBaseEnd, marginRimStart, marginRimEnd;
    Math::Vector3 marginStartDirection, marginEndDirection;
    double directionSign = 1.0;
    std::vector<int> warnings;
    bool profileTwisted = false;
    // Kernel bodies made for one step and deleted before the run returns.
    std::vector<tag_t> temporaryBodies;

    // The curve bending lines are measured along: the neutral curve unless
    // the method measures along the base line.
    const SptCurveEvaluator& MeasuringEvaluator() const;
    // The faces of the profile body whose "MK_TYPE" names the baseline
    // faces and the marking faces (ignoring case): 0, or 670016 without a
    // kernel body or faces.
    int CollectProfileFaces(tag_t profile, std::vector<tag_t>* baseline, std::vector<tag_t>* marking) const;
    // The marking faces in ascending tag order with their loops, the iso
    // direction and the base side: a bent face grows by the smooth B-surface
    // neighbours that continue it (end cuts and slivers stay out).
    void GatherMarkingFaces(const std::vector<tag_t>& faces);
    // The iso direction and base side of the face from how its distance to
    // the baseline faces changes across its parameter box; raises 3686105.
    void AskIsoDirectionFromBox(tag_t face, const std::vector<tag_t>& baseline, int* iso, int* side) const;
    // The least distance (kernel units) from the point (kernel units) to the faces.
    static double AskDistanceToFaces(const std::vector<tag_t>& faces, const Math::Point3& point);
    // The string without its "%" characters.
    static std::string StripPercentSigns(const std::string& text);

    // Plane geometry of the placement steps.
    // The side to which curve a bends within [t0, t1] seen from the plane's
    // normal, against where curve b starts: 0 straight within the
    // tolerance, else 1 or 2.
    static int AskBendSide(const SptCurveEvaluator& a, const SptCurveEvaluator& b, double t0, double t1,
                           const Math::Vector3& normal, double tolerance);
    // The distance between two points.
    static double Distance(const Math::Point3& a, const Math::Point3& b);
    // The distance of the point from the line through the line point along
    // the direction (from the line point itself for a zero direction).
    static double DistancePointToLine(const Math::Point3& linePoint, const Math::Point3& point,
                                      const Math::Vector3& direction);
    // Where the line through the point along the direction meets the plane;
    // for a direction along the plane, the point itself and whether it lies
    // on the plane within the surface tolerance.
    static bool IntersectLineWithPlane(const Math::Point3& planeOrigin, const Math::Vector3& planeNormal,
                                       const Math::Point3& point, const Math::Vector3& direction, Math::Point3* at);
    // The parameter t of the projection O + t d of the point onto the line
    // (0 and the point itself for a zero direction).
    static double ProjectPointOnLine(const Math::Vector3& direction, const Math::Point3& point,
                                     const Math::Point3& origin, Math::Point3* projected);
    // Whether the base and rim turn against each other by more than the
    // angle (degrees) at any of n stations along them.
    static bool ExceedsTwistAngle(const SptCurveEvaluator& base, const SptCurveEvaluator& rim, double degrees, int n);

    // The neutral distance of the neutral-axis method: the percentage of the
    // section's height (at least the marking face's height), moved by the
    // section's lower bound when that lies below the base point.
    static double NeutralAxisDistance(double sectionHeight, double lowerBound, double faceHeight, double percent);
    // A new curve at the distance from the base towards the rim in the plane
    // of the normal: a copy of the base at 0, of the rim at the start
    // height, their blend in between where both are B-curves over [0, 1],
    // else the nearer boundary offset. Raises 670282 when no offset results.
    tag_t CreateNeutralCurve(double distance, const SptCurveEvaluator& base, const SptCurveEvaluator& rim,
                             const Math::Vector3& normal) const;
    // The blend of the two boundary curves at the fraction (0 the base), or 0
    // when either is no B-curve over [0, 1] or the fraction lies outside it.
    static tag_t BlendBoundaryCurves(double fraction, tag_t base, tag_t rim);

    // Bending-line placement within one segment.
    // The plane across the segment at its middle, normal along the profile.
    static Plane AskMidSectionPlane(const SptCurveEvaluator& base, const SptCurveEvaluator& rim,
                                    const Plane& beamPlane);
    // Where the line through a towards b meets the plane.
    static bool IntersectChordWithPlane(const Math::Point3& a, const Math::Point3& b, const Plane& plane,
                                        Math::Point3* at);
    // n chords on the boundary the area bends away from, none crossing the
    // other boundary: their planes and end points (both empty when the
    // count does not work).
    void DistributeChords(int n, const Plane& beamPlane, const SptCurveEvaluator& base,
                          const SptCurveEvaluator& rim, std::vector<Plane>* planes,
                          std::vector<Math::Point3>* ends) const;
    // Chords drawn along one boundary, each from the end of the one before
    // until it just reaches a tangent of the other boundary (kept off it by
    // an offset that the filling coefficient widens); raises 670065.
    void PlaceLinesByTangent(const Plane& beamPlane, const Plane& midSection, bool filling,
                             const SptCurveEvaluator& base, const SptCurveEvaluator& rim);
    // The given number of chords, more (up to nine more, warning 3686103)
    // when that many would cross the other boundary; raises 3686104.
    void PlaceLinesByCount(int count, const Plane& beamPlane, const Plane& midSection, const SptCurveEvaluator& base,
                           const SptCurveEvaluator& rim);
    // The bending line of the chord from start to end (part units): the
    // longest piece where the plane through the chord and the beam normal
    // cuts the cut faces; warning 672089 when it cuts more than one piece.
    void CreateBendingLine(Math::Point3 start, const Math::Point3& end, const Plane& beamPlane, bool first);

    // The base and rim curves of the marking faces, the cut faces, the beam
    // plane, the height and the segments inside the margins.
    Plane BuildBoundaryCurves();
    // One curve from the list (a copy of a single one); 0 with the status
    // when the list is empty or does not chain into one curve.
    static tag_t JoinCurves(const std::vector<tag_t>& curves, double distanceTolerance, double angleTolerance,
                            int* status);
    // The rim and base curves of the bent marking face of the loop at the
    // index: iso-parameter curves between the ends of its rim edge and the
    // same places on its base side, rim first. Raises 674887, 690007,
    // 671067 or 671276; the base curves already made give the base side of
    // a later face.
    void BuildBentFaceCurves(std::size_t loopIndex, const std::vector<tag_t>& baseCurves, tag_t* rim,
                             tag_t* base) const;
    // The rim and base curves of a planar marking face from its B-curve
    // edges (the base curve the one nearer the baseline, or a spline at the
    // face's height below the longest one): 0 or a code, nothing made then.
    int ReconstructPlanarBoundary(tag_t face, tag_t* rim, tag_t* base) const;
    // The curve offset in the plane of the normal by the distance towards the
    // opposite curve, running between the lines that join both curves' ends
    // (a copy for a distance within the tolerance); its corners and the
    // directions from the curve to the opposite one at both ends when asked.
    // Raises 670282 or 674359.
    tag_t OffsetBoundaryByMargin(double distance, const SptCurveEvaluator& curve, const SptCurveEvaluator& opposite,
                                 const Math::Vector3& normal, Math::Point3* startPoint = nullptr,
                                 Math::Vector3* startDirection = nullptr, Math::Point3* endPoint = nullptr,
                                 Math::Vector3* endDirection = nullptr) const;
    // The inflection parameters of the rim that split it: within its limits
    // by more than the tolerance, more than the tolerance past the one
    // accepted before and not within 1e-10 of one of its knots.
    static std::vector<double> AcceptInflections(const std::vector<double>& parameters, double lower, double upper,
                                                 double tolerance, const std::vector<double>& knots);
    // Cuts the base and rim margin curves into segments where the planes
    // across the projected rim at the split parameters cross them; false
    // when a piece cannot be cut or evaluated.
    bool SplitAtInflections(const SptCurveEvaluator& baseMargin, const SptCurveEvaluator& rimMargin,
                            const SptCurveEvaluator& projectedRim, const std::vector<double>& splits);
    // The cut faces: the faces of the sheet lofted through base and rim, or
    // for a twisted profile its developed face (the boundaries then follow
    // it); their box (kernel units) and the twisted flag.
    void BuildCutFaces();
    // The nearest point of the faces (kernel units) and their normal there.
    static Plane AskNearestFacePlane(const std::vector<tag_t>& faces, const Math::Point3& point);
    // Deletes the bodies of the cut faces and empties the list.
    void DeleteCutFaceBodies();

    // Cut faces and untwisting.
    // A sheet lofted through the two curves: ruled, else smooth when the
    // ruled loft fails or has other than one face; raises 671385.
    tag_t CreateLoftedSheet(tag_t base, tag_t rim) const;
    // Whether the sheet leaves its plane by more than the maximum plane
    // deviation, or, flat within that but not within the tolerance, its
    // boundaries turn by more than the maximum twist angle.
    bool IsTwisted(tag_t body, const SptCurveEvaluator& base, const SptCurveEvaluator& rim) const;
    // The loft (taken over and deleted) untwisted, else the sheet swept by
    // the start edge along the base untwisted: the flat face; the body
    // becomes its sheet and the rim and base evaluators run on its
    // boundaries. Raises the last code with "Unable to create marking face
    // acceptable for un-twisting".
    tag_t UntwistMarkingFace(tag_t* body);
    // The single face of the body developed about its straight start edge,
    // its sheet and its top and base curves: 0 or the code (never raises;
    // nothing is left behind on a failure).
    int UntwistBody(tag_t body, tag_t* face, tag_t* sheet, tag_t* base, tag_t* top);
    // The body's only face and its straight edge nearest the start of the
    // boundaries: 0, 671385 no body, 670016 no face, 3686106 more than one,
    // 3686107 no straight edge.
    int FindUntwistFaceAndEdge(tag_t body, tag_t* face, tag_t* edge) const;
    // The face developed about the edge at the neutral offset, as the only
    // face of a sheet body; 0 without face or edge.
    static tag_t UntwistFaceToSheet(tag_t face, tag_t edge, double neutralOffset);
    // The top and base curves of a four-sided untwisted face, each running
    // from the start edge: 0 or 3686108 (raised for another vertex count).
    int FindUntwistedBoundaryCurves(tag_t face, tag_t* top, tag_t* base) const;
    // A curve of the work part over [0, 1] along the edge, from its end
    // nearer the start point when one is given; raises 3686108.
    tag_t CurveFromEdge(tag_t edge, const double* start) const;
    // The sheet the line from the base start to the rim start sweeps along
    // the base curve: 0, the kernel's code when the line or the base cannot
    // be made a wire, 671385 when the sweep fails, 670966 when it raises.
    int CreateSweptMarkingSheet(const Math::Point3& baseStart, const Math::Point3& rimStart, tag_t baseCurve,
                                tag_t* body) const;

    // The profile's cross-section and the neutral distance.
    // Cuts the profile across the base near its middle; raises 670461.
    void CreateProfileCrossSection();
    // The first section found in [a, b], middle first, then depth-first in
    // the halves; 0 when none within the depth.
    tag_t SearchCrossSection(tag_t body, double a, double b, int depth, int mark, InverseBendingLines::Csys* csys) const;
    // The section of the body across the base at t and its csys; 0 when the
    // plane does not cut it.
    tag_t SectionAtParameter(tag_t body, double t, InverseBendingLines::Csys* csys) const;
    // The height of the section's centre of gravity above the base point.
    double AskCentroidOffset() const;
    // The neutral-axis percentage of the section's height (at least the
    // marking face's), moved by its lower bound below the base point.
    double AskNeutralAxisOffset() const;
    // With a method other than the base line: the neutral curve at the
    // method's distance from the base in the plane of the normal, its
    // evaluator and the copy handed to the feature; raises 674359.
    void BuildNeutralCurve(const Math::Vector3& normal);

private:
    void Prepare(tag_t profile);
    void DeleteTemporaryBodies();
    // Logs the bending lines and the curves handed to the feature for
    // deletion and forgets them.
    void DeleteMadeCurves();
};

}  // namespace Ship
}  // namespace Vemo
