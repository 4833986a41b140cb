// Curve-on-surface features: one curve of the part that lies on a set of
// faces and runs through points given on those faces. A point is given as a
// face and its normalised surface parameters (u, v from 0 to 1 across the
// face's parameter box), so that it stays on the face when the face changes.
// The build interpolates a curve through the points in their order
// (kernel interpolation), projects it along the surface normals onto the
// faces, and joins the projected pieces into one curve; every rebuild does
// it again and gives the feature's curve its new geometry in place (the
// curve keeps its tag). The curve is a curve of the part tied to the feature
// (CM_ask_curves_of_feature).
//
// Fit data: the projection approximates the curve on the faces with pieces
// of at most `degree` (1..14) and joins them inside with the continuity
// `continuity` (0 position, 1 tangent, 2 curvature). The distance tolerance
// (part units) bounds the approximation; the angle tolerance (degrees) bounds
// the turn of the tangent where two projected pieces meet: a sharper corner
// means the faces do not carry one smooth curve there, and the build fails.
//
// The builder through which modules make and edit these features is
// Vemo::ModlCurveJA::CurveOnSurfaceBuilder (vemo/curve_on_surface_builder.h).
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/om_vla.h"

// Host codes of curve-on-surface features (block 641000..641999 of host/modeling).
enum {
    COS_ERR_NOT_FEATURE = 641991,  // a record that is no curve-on-surface feature
    COS_ERR_BAD_INPUT = 641992,    // no face collector, fewer than two points, a point off its face, bad fit data or tolerances
    COS_ERR_FAILED = 641993        // the kernel could not interpolate or project, or the projection breaks at a corner
};

namespace Vemo {
struct CurveOnSurfaceAccess;

class CURVE_ON_SURFACE_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    CURVE_ON_SURFACE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~CURVE_ON_SURFACE_parms() override;

private:
    friend struct CurveOnSurfaceAccess;
    tag_t m_faces = NULL_TAG;            // face collector
    tag_t m_curve = NULL_TAG;            // the curve of the last build
    double m_distanceTolerance = 0.0;    // part units
    double m_angleTolerance = 0.0;       // degrees
    OM::TagVla* m_pointFaces = nullptr;  // one face per point
    OM::DoubleVla* m_pointParams = nullptr;  // normalised u, v per point
    int m_fitDegree = 0;
    int m_fitContinuity = 0;
};

extern int CURVE_ON_SURFACE_parmsClassId;
}  // namespace Vemo

// One point of the curve: a host face and normalised parameters on it.
struct COS_point_s {
    tag_t face = NULL_TAG;
    double u = 0.0;
    double v = 0.0;
};

// The inputs of a feature.
struct COS_inputs_s {
    tag_t faces = NULL_TAG;  // face collector the curve lies on
    std::vector<COS_point_s> points;
    double distanceTolerance = 0.0;  // part units
    double angleTolerance = 0.0;     // degrees
    int fitDegree = 7;
    int fitContinuity = 1;
};

// A new record of the part (which takes over the collector), included after
// the current feature and built. Raises COS_ERR_BAD_INPUT (nothing made) for
// inputs out of range, and the build's failure (the record then stays,
// failed).
FEATURE_RECORD* COS_create(Vemo::CM_part* part, const COS_inputs_s& inputs);
// Gives a record new inputs (a new collector replaces, and deletes, its own)
// and builds it again at once, so that a feature that edits its members
// inside its own build sees their new curves. Raises as COS_create; on a
// failed build the record keeps the new inputs and the failure is raised.
void COS_edit(FEATURE_RECORD* record, const COS_inputs_s& inputs);
COS_inputs_s COS_ask(const FEATURE_RECORD* record);
bool COS_is_feature(const FEATURE_RECORD* record);
// The curve of the record's last build; NULL_TAG before one.
tag_t COS_ask_curve(const FEATURE_RECORD* record);
// The position (part units) of a point given on a face by normalised
// parameters; false for an object that is no face with a kernel face.
bool COS_ask_point_position(const COS_point_s& point, double position[3]);
// The normalised parameters of the point of the face nearest to the
// position (part units); false for an object that is no face with a kernel face.
bool COS_ask_point_on_face(tag_t face, const double position[3], COS_point_s* point);
