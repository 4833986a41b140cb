// The stiffener maker: the geometry engine that turns the inputs of one
// stiffener or edge reinforcement (a library or plate section, a placement,
// a path, two end limits, an orientation and a mounting rule) into a solid
// body of the geometric kernel.
//
// A plain value object, filled by its caller and run once; ResetDerivedData
// lets it run again. It owns every kernel entity of its derived data except
// the result body, which passes to the caller; the host sections and curves it
// makes on the way are handed to the host's update for deletion.
//
// Lengths in the inputs are part units, angles degrees; the maker works in
// kernel units and radians inside.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/ship_stiffener_types.h"
#include "vemo/kernel_ops.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
class SC_loop;
namespace Ship {

class KEELFORM_EXPORT StiffenerMaker {
public:
    // Fields of the construction-data attribute on kernel edges, faces and
    // vertices.
    enum ConstructionField {
        kSectionEdgeNumber = 0,
        kPathEdgeNumber = 1,
        kPathEndMark = 2,
        kSectionRole = 3,
        kSketchCurve = 4,
        kLabel = 5,
        kThickness = 6,  // the one real field
        kHostFace = 7,
        kGuideEdge = 8,
        kBaseLineEnd = 9
    };
    // Roles of section curves (field kSectionRole).
    enum SectionRole { kNoRole = 0, kMoldingLine = 1, kBaseLine = 2, kOpposingMoldingLine = 3, kTopLine = 4 };
    static const int kMaxSpreadsheetParameters = 30;

    StiffenerMaker();
    // Copies are member by member: the derived data has a single owner, so
    // only makers without derived data are meant to be copied (a copy's
    // reset skips what the other already released).
    StiffenerMaker(const StiffenerMaker&) = default;
    StiffenerMaker& operator=(const StiffenerMaker&) = default;
    ~StiffenerMaker();

    // --- inputs ---------------------------------------------------------
    void SetType(JA_STIFFENER_BUILDER_types value) { m_type = value; }
    void SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType value) { m_sectionType = value; }
    void SetProfileSketch(tag_t value) { m_profileSketch = value; }
    void SetPlateHeightValue(double value) { m_plateHeightValue = value; }
    void SetPlateThicknessValue(double value) { m_plateThicknessValue = value; }
    void SetAnchorPoint(const Math::Vector3& value) { m_anchorPoint = value; }
    void SetPlacementGeometry(tag_t value) { m_placementGeometry = value; }
    void SetQgPlacementGeometry(const std::vector<tag_t>& value) { m_qgPlacementGeometry = value; }
    void SetFaceOffsetValue(double value) { m_faceOffsetValue = value; }
    void SetFaceReverseDirection(bool value) { m_faceReverseDirection = value; }
    void SetMountingMethod(JA_STIFFENER_BUILDER_MountingMethods value) { m_mountingMethod = value; }
    void SetEdgeReinforcementAlignment(JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod value) {
        m_edgeReinforcementAlignment = value;
    }
    void SetPathGeometry(tag_t value) { m_pathGeometry = value; }
    void SetPathOffsetValue(double value) { m_pathOffsetValue = value; }
    void SetPathReverseDirection(bool value) { m_pathReverseDirection = value; }
    void SetFlipPathDatum(bool value) { m_flipPathDatum = value; }
    void SetStartLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType value) { m_startLimitMethod = value; }
    void SetStartLimitValue(double value) { m_startLimitValue = value; }
    void SetStartSquareCutClearance(double value) { m_startSquareCutClearance = value; }
    void SetStartLimitGeometry(tag_t value) { m_startLimitGeometry = value; }
    void SetEndLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType value) { m_endLimitMethod = value; }
    void SetEndLimitValue(double value) { m_endLimitValue = value; }
    void SetEndSquareCutClearance(double value) { m_endSquareCutClearance = value; }
    void SetEndLimitGeometry(tag_t value) { m_endLimitGeometry = value; }
    void SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod value) { m_orientType = value; }
    void SetOrientVector(tag_t value) { m_orientVector = value; }
    std::vector<tag_t>* GetOrientCsys() { return &m_orientCsys; }
    void SetMountingAngle(double value) { m_mountingAngle = value; }
    void SetDistanceTolerance(double value) { m_distanceTolerance = value; }
    void SetAngularTolerance(double value) { m_angularTolerance = value; }
    void SetAlgorithmVersion(int value) { m_algorithmVersion = value; }
    void SetReferenceDir(const Math::Vector3& value) { m_referenceDir = value; }
    void SetReferencePoint(const Math::Point3& value) { m_referencePoint = value; }

    // Releases and clears the derived data so that the maker can run again.
    // Entities that are gone already (released through a copy) are skipped;
    // it never raises.
    void ResetDerivedData();

    // --- attributes of kernel entities ------------------------------------
    // The construction-data attribute: integer fields (every field but
    // kThickness) and the real thickness field. Writers ignore entity 0;
    // readers give false (and 0) for entity 0, a missing attribute or an
    // empty field.
    static void AddStiffenerQgAttr(tag_t entity, int field, int value);
    static void AddStiffenerQgThicknessAttr(tag_t entity, double thickness);
    static bool GetStiffenerQgAttr(tag_t entity, int field, int& value);
    static bool GetStiffenerQgThicknessAttr(tag_t entity, double& thickness);
    // Removes the construction data from the entity and, for a body, from
    // its faces and edges.
    static void DeleteStiffenerQgAttrs(tag_t entity);

    // The stock's spreadsheet parameters on a body, "name=value" a field, at
    // most kMaxSpreadsheetParameters of them.
    static void AddStiffenerQgSpreadSheetParameterAttrs(tag_t body, const std::vector<std::string>& names,
                                                        const std::vector<std::string>& values);
    static bool GetStiffenerQgSpreadSheetParameterAttrs(tag_t body, std::vector<std::string>& names,
                                                        std::vector<std::string>& values);
    static void DeleteStiffenerQgSpreadSheetParameterAttrs(tag_t body);

    // The anchor point on the body (kernel units, model coordinates) and the
    // mounting method the body was built with.
    static void AddAnchorPtOnStiffenerAttr(tag_t body, const double point[3]);
    static bool GetAnchorPtOnStiffenerAttr(tag_t body, double point[3]);
    static void DeleteAnchorPtOnStiffenerAttr(tag_t body);
    static void AddMountingMethodAttr(tag_t body, int method);
    static bool GetMountingMethodAttr(tag_t body, int& method);
    static void DeleteMountingMethodAttr(tag_t body);

    // Hands the construction data of the sources of each created face and
    // edge of a sweep to the product, with its role name and its label.
    static void AddAttributesToSweptBody(const QG_TRACK_r_t& tracking);

    // The name of a section role ("MOLDINGLINE"...), or null for none.
    static const char* RoleName(int role);

    // --- placement faces of several bodies ------------------------------------
    // Kernel faces grouped by their body, bodies in ascending tag order.
    typedef std::map<tag_t, std::set<tag_t>> FaceMap;
    static void SortQgFacesByQgBody(const std::set<tag_t>& faces, FaceMap& map);
    // One sheet of each body's faces (each face marked with its host face),
    // all sewn at the tolerance (kernel units): the sewn bodies and those left
    // unsewn. False when a failure that is not passed on was dropped. The
    // faces of the map lose their construction data in every case.
    static bool MakeSheetBodyFromFacesOfMultipleBodies(const FaceMap& map, double tolerance,
                                                       std::set<tag_t>& sewnBodies, std::set<tag_t>& unsewnBodies);
    static bool DeleteOrvoFaceAttributeFromQgFaceSet(const FaceMap& map);

    // Builds the stiffener body and hands it to the caller (never 0: a run
    // that makes no body raises).
    int CreateQgBody();
    // Runs the steps up to the placed sections without sweeping and appends
    // curves of the work part showing the path and every section; the
    // caller owns them.
    void CreateWireframePreview(std::vector<tag_t>& curves);

    // Runs the path derivation alone and gives the path's start direction
    // (the reference direction the caller set when it is not zero); the
    // maker is reset afterwards.
    Math::Vector3 GetDerivedPathDirection();

    // --- path operations ------------------------------------------------------
    // Cuts the placement (face collector, body with molding faces, datum
    // plane) with the datum plane moved by the offset (part units): the cut
    // curves go into `curves` (none kept without a vector), and with
    // `wantSection` into one section (reused when `*section` holds one)
    // running along the placement normal crossed with the plane direction.
    // True when the plane meets the placement.
    static bool IntersectPlaneWithPlacementGeom(tag_t path, tag_t placement, double offset, double distanceTolerance,
                                                double angleTolerance, std::vector<tag_t>* curves, bool wantSection,
                                                tag_t* section);
    // Imprints the loop's curves on the body along its normals (tolerance in
    // part units) and appends the edges made.
    static void ImprintLoopOnBody(const SC_loop& loop, tag_t body, double tolerance, std::vector<tag_t>& edges);
    // One kernel curve running with the loop and the stretch of it between
    // the loop's start and end (tolerance in kernel units). The caller
    // deletes the curve.
    static void MakeQgCurveFromLoop(const SC_loop& loop, double tolerance, tag_t& curve, QG_INTERVAL_t& interval);
    static tag_t MakeQGWireBodyFromCurveAndInterval(tag_t curve, const QG_INTERVAL_t& interval);
    // A section of the curves; with a start point and curve it must make
    // one loop, which starts there.
    static tag_t CreateSectionFromCurves(const std::vector<tag_t>& curves, const double* startPoint, tag_t startCurve,
                                         double distanceTolerance, double angleTolerance);
    static void MakeQgCurveFromCurve(tag_t curve, tag_t& kernelCurve, QG_INTERVAL_t& interval);
    static void CollectTrackedEdges(const QG_TRACK_r_t& tracking, std::vector<tag_t>& edges);
    // The ends of an open wire: raises "Path must have an open loop." for a
    // closed one.
    static void FindOpenPathEnds(tag_t wire, tag_t& startVertex, tag_t& endVertex, tag_t& startEdge, tag_t& endEdge);
    static void MakeVertexOnWireAtPoint(tag_t wire, double tolerance, const double point[3], tag_t& vertex,
                                        tag_t& edge);
    static tag_t FindAdjacentEdgeAtEnd(tag_t edge, bool atEnd);
    static double PointDistance(tag_t point1, tag_t point2);

    // --- path limits ------------------------------------------------------------
    // The section run to the limiting objects of the ends limited by
    // geometry (a new section), or the section itself when neither end is.
    // Strict, an end limited by geometry without its object raises; lenient,
    // such an end stays as it is.
    tag_t ApplyLimitGeometryToPathEnds(tag_t section, bool lenient);
    // Whether the object can limit a path: a face, a datum plane, or a body
    // with both a molding and an opposing molding face.
    static bool isValidLimitGeometry(tag_t object);

protected:
    // The construction steps, in the order a run calls them.
    void CreateQgAbsoluteCrossSectionWireBody();
    void PopulatePlacementFaceSet();
    void ReadPlacementFaceThickness();
    void CreatePlacementQgSheetBody();
    void SetEdgeReinforcementOffset();
    void ApplyPlacementFaceOffset();
    // How far (part units) the placement sheet is moved along its normal.
    double PlacementFaceOffset() const;
    void ApplyFaceThicknessOffset();
    void CreateDerivedPathSection();
    void OffsetPathOnPlacementFaceBody();
    void TrimOrExtendPathToLimit();
    void CreateQgPathWirebody();
    void AddAttributesToPath();
    // Sweep of the stations into the body (forBody: closed by end caps, or
    // else a trial sheet), 0 when the kernel rejected the sweep; the caps
    // close an open swept sheet.
    tag_t CreateQgSweptBody(bool forBody);
    tag_t AddEndCapsToSweptSheet(tag_t sheet);
    // True when it ran to the end (the sheet may then reach past the path's
    // ends), false when it stopped early with the sheet unchanged.
    bool ExtendPlacementBodyToPathEnds();
    // The anchor point on the result body at the middle of the path, and the
    // mounting method, as body attributes.
    void FindAnchorPointOnBody();
    // The point half way along the path wire (kernel units); false, and the
    // origin, when no edge reaches half way.
    bool FindPathMidPoint(double point[3]) const;
    // The path wire's and the section copies' edges as curves of the work
    // part.
    void CreateWireframePreviewOrvoCurves(std::vector<tag_t>& curves);
    // The steps both runs begin with: the section wire, the placement sheet
    // and the path wire.
    void RunSectionPlacementAndPathSteps();

    // Shared operations of the steps.
    void ExtendPlacementPerimeter(tag_t body, double distance);
    static bool IsOuterPerimeterEdge(tag_t edge);
    tag_t MakeSheetFromDatumPlane(tag_t object);
    // The edge of the face's loop across from the given edge (not running the
    // same way), its distance and the vector from the given edge to it; 0
    // when there is none.
    static tag_t FindOppositeEdgeOfFace(double limit, tag_t face, tag_t edge, double& distance, double vector[3]);
    tag_t ProjectSectionToPlacementGeom(tag_t section);
    // Signed distances (kernel units) of the anchor point from the molding
    // line (negative on the opposing side) and from the base line (negative
    // on the molding line's side).
    void FindAnchorPointOffsets(tag_t moldingEdge, tag_t opposingEdge, tag_t baseEdge);
    // Turns the derived section to run as its source does.
    void MakeSectionDirectionConsistent(tag_t source, tag_t derived);
    // A section of plain curves made of the kernel edges, starting at the
    // vertex nearest the start point (part units), along the direction.
    tag_t CreateDumbSectionFromEdges(const std::vector<tag_t>& edges, const double startPoint[3],
                                     const double startDirection[3]);
    // Offsets a sheet in place (kernel units) at the modelling tolerance.
    void OffsetSheet(tag_t body, double distance);

    // Section copies placed along the path (kernel units throughout): the
    // stations, their orientation and twist, and the mounting offset.
    void CreateCrossSectionQgBodies(bool forBody);
    void GetCrossSectionOrientationVector(const double point[3], tag_t csys, bool forBody, double vector[3],
                                          double& twist);
    void TransformBodyToPathUsingVector(tag_t body, const double point[3], const double vector[3]);
    tag_t CreateCrossSectionTransform(const double pathPoint[3], const double vector[3], const double tangent[3]);
    void TransformCrossSectionByMountingOffset(tag_t body, tag_t baseLineEdge, const double point[3]);
    // The path point nearest the point and the path's unit tangent there;
    // false (outputs untouched) without a path wire or a placement sheet.
    bool FindPathTangentVector(const double point[3], double nearest[3], double tangent[3]);
    // A copy of the body and the copy of one of its vertices (0 when the
    // copy holds none).
    static void CopyBodyTrackingVertex(tag_t vertex, tag_t body, tag_t& copy, tag_t& vertexCopy);
    // The unit normal of the body's face nearest the point.
    static void FindClosestNormalOnBody(tag_t body, const double point[3], double normal[3]);
    // A full section mounted at every sample of the path (or of the longer
    // trace of a base-line end on the base line's trial sweep), the path
    // replaced by a spline through them.
    void ApplyComplexMountingOffset();
    void MountSectionsAlongGuide();
    // A copy of the section wire with the copies of its base-line edge and
    // first vertex.
    void CopySectionTracking(tag_t& copy, tag_t& baseEdge, tag_t& firstVertex);
    // The path as a spline through the path stations; on a failure that is
    // not passed on the old path and its stations stay.
    void ReplacePathThroughStations();
    // The distance tolerance in kernel units.
    double Tol() const;

    // Path limits: lengths (part units) added at the ends (negative: taken
    // off); null when nothing changes.
    tag_t ApplyLimitValueToPathEnds(tag_t section);
    tag_t ApplyLimitValueToPathEnds(tag_t section, double startValue, double endValue);
    void ApplyCurveLengthToPathEnds(tag_t section, double startValue, double endValue, std::vector<tag_t>& curves);
    void FindQgLimitFaces(tag_t object, std::vector<tag_t>& faces);
    static std::set<tag_t> FindOrvoFacesFromOrvoBody(tag_t body, bool sameSurface);
    static std::vector<tag_t> FindQgFacesFromOrvoBody(tag_t body, bool sameSurface);
    // Runs the curve on (in rounds) until each end limited by geometry
    // crosses its faces, then cuts it to the crossings; curve and interval
    // are replaced.
    void ExtendOrTrimQgCurveToLimits(tag_t& curve, QG_INTERVAL_t& interval, const std::vector<tag_t>& startFaces,
                                     const std::vector<tag_t>& endFaces);
    // Where the wire (the curve over the interval) crosses each face, by
    // curve parameter.
    void FindCloseParamsOnPath(tag_t wire, const QG_INTERVAL_t& interval, const std::vector<tag_t>& faces,
                               std::map<double, tag_t>& crossings) const;

private:
    void DeleteKernelEntity(tag_t& entity);

protected:

    // Inputs.
    JA_STIFFENER_BUILDER_types m_type;
    JA_STIFFENER_STOCK_BUILDER_StockSectionType m_sectionType;
    tag_t m_profileSketch;
    double m_plateHeightValue;
    double m_plateThicknessValue;
    Math::Vector3 m_anchorPoint;
    tag_t m_placementGeometry;
    std::vector<tag_t> m_qgPlacementGeometry;
    double m_faceOffsetValue;
    bool m_faceReverseDirection;
    JA_STIFFENER_BUILDER_MountingMethods m_mountingMethod;
    JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod m_edgeReinforcementAlignment;
    tag_t m_pathGeometry;
    double m_pathOffsetValue;
    bool m_pathReverseDirection;
    bool m_flipPathDatum;
    JA_STIFFENER_LIMIT_BUILDER_LimitType m_startLimitMethod;
    double m_startLimitValue;
    double m_startSquareCutClearance;
    tag_t m_startLimitGeometry;
    JA_STIFFENER_LIMIT_BUILDER_LimitType m_endLimitMethod;
    double m_endLimitValue;
    double m_endSquareCutClearance;
    tag_t m_endLimitGeometry;
    JA_STIFFENER_BUILDER_OrientationMethod m_orientType;
    tag_t m_orientVector;
    std::vector<tag_t> m_orientCsys;
    double m_mountingAngle;
    double m_distanceTolerance;
    double m_angularTolerance;
    double m_algorithmVersion;

    // Derived data. The host path sections are sections of the work part,
    // held by their tags.
    std::set<tag_t> m_placementFaceSet;
    tag_t m_derivedPathSection;
    tag_t m_offsetPathSection;
    tag_t m_limitedPathSection;
    bool m_derivedPathIsG1;
    bool m_placementIsPlanar;
    tag_t m_placementSheetBody;
    tag_t m_placementSheetCopy;
    tag_t m_pathWireBody;
    Math::Vector3 m_referenceDir;
    Math::Point3 m_referencePoint;
    tag_t m_sectionWireBody;
    tag_t m_sectionFirstVertex;
    std::vector<tag_t> m_crossSectionBodies;
    std::vector<tag_t> m_pathStationVertices;
    std::vector<tag_t> m_sectionStationVertices;
    std::vector<double> m_twistAngles;
    tag_t m_resultBody;
    double m_placementFaceThickness;
    double m_edgeReinforcementOffset;
    bool m_applyMountingOffset;
    bool m_simpleMountingOffset;
    tag_t m_mountingPlacementBody;
    double m_baseLineLength;
    tag_t m_baseLineWireBody;
    tag_t m_trialSweptBody;
    tag_t m_baseLineEdge;
    double m_anchorMoldingOffset;
    double m_anchorBaseOffset;
    std::set<tag_t> m_hostEntitiesToDelete;
    std::set<tag_t> m_qgEntitiesToDelete;
};

}  // namespace Ship
}  // namespace Vemo
