// Surface lines: families of curves laid on curved faces along a chosen kind
// of surface direction (principal curvature directions, a fixed angle to
// them, parallel planes, geodesics, asymptotic and highlight lines), and the
// Dupin analysis of a face at a point (its principal curvatures).
//
// An engine is made by one of the factories below with the faces (kernel
// faces), the tolerances, a direction, an optional start point and the values
// its method needs; CreateSurfaceLineCurve then makes the lines as curves of
// the work part. Lengths given to and read from an engine are in the work
// part's units; the faces are kernel faces. host/modeling/README.md
// ("Surface lines") tells how each method works and where it stops.
#pragma once
#include <vector>

#include "vemo/om.h"
#include "vemo/types.h"

// Host codes of the surface lines.
enum {
    SURFLINE_ERR_NO_LINES = 672086,       // "No surface line could be made on the faces."
    SURFLINE_ERR_BAD_OFFSET = 671111,     // a distance between lines not above the distance tolerance
    SURFLINE_ERR_BAD_RADIUS = 671618,     // a planar radius limit not above the distance tolerance
    SURFLINE_ERR_BAD_DIVISIONS = 674538,  // fewer than one division
    SURFLINE_ERR_NOTHING_TO_COLLECT = 3715003  // a face collector that has nothing to collect
};

namespace Vemo {
namespace ModlCurve {

// A list of tags an engine hands out and the caller deletes with
// SurfaceLineUtils::DeleteOrvoTagList.
struct OrvoTagList {
    std::vector<tag_t> tags;
};

// What an engine is made with. Lengths in part units, angles in degrees.
struct SurfaceLineInputs {
    double distanceTolerance = 0.0;
    double angleTolerance = 0.0;
    std::vector<tag_t> faces;        // kernel faces
    double direction[3] = {0, 0, 0}; // flow direction; zero for none
    bool hasStartPoint = false;
    double startPoint[3] = {0, 0, 0};
    int method = 0;  // the method code of the factory
    double offset = 0.0;
    double angle = 0.0;
    double angleDivisions = 0.0;
    bool hideConstruction = true;
    double planarRadiusLimit = 0.0;
    int family = 0;  // asymptotic lines: which of the two directions (0 or 1)
};

// Method codes of the factories.
enum SurfaceLineMethod {
    SURFLINE_METHOD_FLOW = -1,  // pressure lines and geodesics: the flow decides
    SURFLINE_METHOD_MARCHING_ANGLE = 0,
    SURFLINE_METHOD_MARCHING_CURVATURE = 1,
    SURFLINE_METHOD_PARALLEL_PLANE = 2,
    SURFLINE_METHOD_MIN_CURVATURE = 3,
    SURFLINE_METHOD_MAX_CURVATURE = 4,
    SURFLINE_METHOD_HIGHLIGHT = 5,
    SURFLINE_METHOD_ASYMPTOTE = 8
};

// The kinds of line the factories make.
enum SurfaceLineKind {
    SURFLINE_PRESSURE,
    SURFLINE_GEODESIC,
    SURFLINE_MARCHING_ANGLE,
    SURFLINE_MARCHING_CURVATURE,
    SURFLINE_PARALLEL_PLANE,
    SURFLINE_MIN_CURVATURE,
    SURFLINE_MAX_CURVATURE,
    SURFLINE_HIGHLIGHT,
    SURFLINE_ASYMPTOTE
};

class SurfaceLineEngine {
public:
    SurfaceLineEngine(SurfaceLineKind kind, const SurfaceLineInputs& inputs);
    virtual ~SurfaceLineEngine();
    SurfaceLineEngine(const SurfaceLineEngine&) = delete;
    SurfaceLineEngine& operator=(const SurfaceLineEngine&) = delete;

    // Makes the lines as new curves of the work part and appends them to
    // `curves`. 0, or SURFLINE_ERR_NO_LINES with nothing appended when the
    // faces give none (no face, every face flatter than the planar radius
    // limit, no line longer than the distance tolerance). Raises the codes
    // above for inputs the method cannot use.
    int CreateSurfaceLineCurve(std::vector<tag_t>& curves);
    // The largest distance of a line made by the last run from its chord
    // (part units); 0 before a run.
    double GetMaximumChordDepth() const { return m_maximumChordDepth; }
    // The construction curves of the last run (the curve across the family
    // on which its lines start), blanked when the construction is hidden.
    // They are the caller's to delete (SurfaceLineUtils::DeleteOrvoTagList);
    // the engine keeps the list until then.
    OrvoTagList*& TemporaryCurves() { return m_temporary; }
    SurfaceLineKind Kind() const { return m_kind; }
    const SurfaceLineInputs& Inputs() const { return m_inputs; }

private:
    SurfaceLineKind m_kind;
    SurfaceLineInputs m_inputs;
    double m_maximumChordDepth = 0.0;
    OrvoTagList* m_temporary = nullptr;
};

// The factories: each takes, in this order, a reserved value (0), the
// distance and angle tolerances, the faces, the direction, the start point
// (null: the middle of the first curved face's parameter box), the method
// code, then its own values.
struct SurfaceLinePressureLinesFactory {
    // Minimum-curvature lines spaced so that the face normal turns by `angle`
    // degrees from one to the next, across the start point.
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double angle, double planarRadiusLimit);
};
struct SurfaceLineMarchingGeodesicFactory {
    // The geodesic through the start point along the direction (the
    // minimum-curvature direction when it is zero).
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double planarRadiusLimit);
};
// Lines `offset` apart: at `angle` to the minimum-curvature direction
// (MarchingAngle), at `angle` to the maximum-curvature direction
// (MarchingCurvature), or in planes through the direction and the start
// normal (MarchingPlanar). The marching ones step `offset / angleDivisions`
// at most.
struct SurfaceLineMarchingAngleFactory {
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double offset, double angle, double angleDivisions,
                                     bool hideConstruction, double planarRadiusLimit);
};
struct SurfaceLineMarchingAngleCurvatureFactory {
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double offset, double angle, double angleDivisions,
                                     bool hideConstruction, double planarRadiusLimit);
};
struct SurfaceLineMarchingPlanarFactory {
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double offset, double angle, double angleDivisions,
                                     bool hideConstruction, double planarRadiusLimit);
};
// One line through the start point along a direction field.
struct SurfaceLineMarchingMinCurvatureFactory {
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double planarRadiusLimit);
};
struct SurfaceLineMarchingMaxCurvatureFactory {
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double planarRadiusLimit);
};
struct SurfaceLineMarchingHighlightFactory {
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double planarRadiusLimit);
};
struct SurfaceLineMarchingAsymptoteFactory {
    static SurfaceLineEngine* Create(int reserved, double distanceTolerance, double angleTolerance, int faceCount,
                                     const tag_t* faces, const double direction[3], const double* startPoint,
                                     int method, double planarRadiusLimit, int family);
};

// The largest distance of a curve of the work part from its chord, part
// units (0 for a closed curve's coincident ends measured from its start).
double SurfaceLineChordDepth(tag_t curve);

}  // namespace ModlCurve

namespace SurfaceLineUtils {
// Deletes the live objects of the list and the list, and nulls the pointer.
void DeleteOrvoTagList(ModlCurve::OrvoTagList*& list);
}  // namespace SurfaceLineUtils

namespace ModlAO {

// The Dupin analysis of a face at a point: the principal curvatures and
// their directions there, which give the shape of the face's indicatrix.
// Curvatures are in 1 / part unit, signed: positive where the face bends
// towards its normal (the hollow side), negative where it bends away.
class DupinBuilder : public OM::TaggedObject {
public:
    enum Indicatrix { PLANAR = 0, ELLIPTIC = 1, HYPERBOLIC = 2, PARABOLIC = 3 };

    // A builder of the part (its objects' partition).
    static DupinBuilder* Create(tag_t part);

    // A host face or kernel face, and the point (part units) whose nearest
    // point of the face is analysed.
    void SetFace(tag_t face) { m_face = face; }
    tag_t GetFace() const { return m_face; }
    void SetPoint(const double point[3]);
    void GetPoint(double point[3]) const;
    // Analyses: 0, or 670156 without a face of kernel geometry.
    int Evaluate();
    // Larger and smaller curvature by size.
    double GetMaximumCurvature() const { return m_maximum; }
    double GetMinimumCurvature() const { return m_minimum; }
    void GetMaximumDirection(double direction[3]) const;
    void GetMinimumDirection(double direction[3]) const;
    // The point of the face analysed (part units).
    void GetFacePoint(double point[3]) const;
    Indicatrix GetIndicatrix() const { return m_indicatrix; }

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    DupinBuilder(int classId, void* context) : TaggedObject(classId, context) {}

private:
    tag_t m_face = NULL_TAG;
    double m_point[3] = {0, 0, 0};
    double m_facePoint[3] = {0, 0, 0};
    double m_maximum = 0.0, m_minimum = 0.0;
    double m_maximumDirection[3] = {0, 0, 0}, m_minimumDirection[3] = {0, 0, 0};
    Indicatrix m_indicatrix = PLANAR;
};

extern int DupinBuilderClassId;

}  // namespace ModlAO
}  // namespace Vemo
