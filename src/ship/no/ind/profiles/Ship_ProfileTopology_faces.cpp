// Faces and edges of the profile topology engine: face points, parameters
// and normals, edge sets and lengths, iso-parameter curves and lengths.
#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/surface_props.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

namespace {

// Answers questions about faces and edges and builds or measures curves of constant surface
// parameter. Point queries first turn a position into surface parameters and then evaluate the
// face there. The iso-parameter functions take two parameter pairs, let the curve run along the
// parameter with the larger difference and hold the other at its middle value. Curve creation
// works on kernel entities in kernel units and may first push the ends out to the face's extent,
// while the length query adds up chords between evaluated face points. This constant is the bound
// below which parameters count as equal or zero.
const double kParameterEps = 1e-10;

// A middle parameter that is zero within rounding is zero.
double Middle(double a, double b) {
    // For example -0.5 and 0.5 plus a rounding error of 1e-12 give 5e-13, which is returned as 0.
    const double m = (a + b) / 2;
    return std::fabs(m) <= kParameterEps ? 0.0 : m;
}

}  // namespace

// Expects a face that borders the edge; for another face it returns the edge's first one. An edge
// with fewer than two faces, or a failed query, gives null.
tag_t SPT_AskOtherFaceOfEdge(tag_t face, tag_t edge) {
    try {
        const std::vector<tag_t> faces = EDGE_ask_faces(edge);
        if (faces.size() < 2) return NULL_TAG;
        return faces[0] != face ? faces[0] : faces[1];
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return NULL_TAG;
    }
}

bool SPT_AskFacePointAndNormal(tag_t face, const Math::Point3& point, Math::Point3* facePoint,
                               Math::Vector3* normal) {
    double at[3], parm[2], onFace[3];
    Spt::ToArray(point, at);
    if (MODL_ask_face_parm(face, at, parm, onFace)) return false;
    double p[3], n[3];
    // The position is evaluated again at the parameters found, so that point and normal come from
    // the same place on the face.
    if (MODL_ask_face_props(face, parm, p, nullptr, nullptr, nullptr, nullptr, n, nullptr)) return false;
    if (facePoint) *facePoint = Spt::PointOf(p);
    if (normal) *normal = Spt::VectorOf(n);
    return true;
}

// The record is reset first, so after a failure it holds the defaults and nothing from an earlier
// call.
void SPT_AskFaceParameters(tag_t face, const Math::Point3& point, SptFacePoint* record) {
    *record = SptFacePoint{};
    double at[3], parm[2], onFace[3];
    Spt::ToArray(point, at);
    if (MODL_ask_face_parm(face, at, parm, onFace)) return;
    record->u = parm[0];
    record->v = parm[1];
    record->point = Spt::PointOf(onFace);
}

bool SPT_EvaluateFaceAtParameters(tag_t face, double u, double v, Math::Point3* point) {
    *point = Math::Point3{};
    const double parm[2] = {u, v};
    double p[3];
    if (MODL_ask_face_props(face, parm, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return false;
    *point = Spt::PointOf(p);
    return true;
}

// False covers a failed query as well as a face without edges; the set is empty in both cases.
bool SPT_AskFaceEdgeSet(tag_t face, std::set<tag_t>* edges) {
    edges->clear();
    try {
        const std::vector<tag_t> list = FACE_ask_edges(face);
        edges->insert(list.begin(), list.end());
    } catch (Error::Exception& e) {
        e.Acknowledge();
        edges->clear();
        return false;
    }
    return !edges->empty();
}

// Tolerance is in part units. When the length cannot be determined, the answer is true, so callers
// that filter out short edges keep such an edge. A null edge gives false.
bool SPT_IsEdgeLongerThan(tag_t edge, double tolerance) {
    if (!edge) return false;
    try {
        const tag_t kernelEdge = K::Of(edge);
        if (!kernelEdge) return true;
        tag_t curve = NULL_TAG;
        QG_INTERVAL_t interval{};
        QG_EDGE_ask_geometry(kernelEdge, true, &curve, nullptr, nullptr, &interval, nullptr);
        if (!curve) return true;
        double length = 0;
        QG_CURVE_find_length(curve, interval, &length);
        // The kernel measures in its own unit, so the length is converted before the comparison.
        return std::fabs(length * Units::KernelToPart()) > tolerance;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return true;
    }
}

// --- Iso-parameter curves ------------------------------------------------------------

void SPT_ExtendIsoParameter(tag_t face, tag_t kernelSurface, tag_t kernelCurve, bool alongV, bool atEnd,
                            double* start, double* end) {
    // Changes at most one of the two values, the one atEnd selects. An exception is absorbed and
    // leaves that value as it was.
    try {
        QG_PARAM_sf_t params[2];
        QG_SURF_ask_params(kernelSurface, params);
        const QG_PARAM_sf_t& running = params[alongV ? 1 : 0];
        // A parameter that closes on itself has no end to extend to.
        if (running.form != QG_PARAM_form_open) return;
        double* value = atEnd ? end : start;
        // The value reaches towards the surface's low end when it is the
        // lower of the two.
        const bool towardsLow = atEnd ? *end < *start : !(*end < *start);
        const int bound = towardsLow ? running.s_bound : running.e_bound;
        // Where the surface has a real bound on this side, the value is kept.
        if (bound != QG_PARAM_bound_infinite && bound != QG_PARAM_bound_open) return;
        double p[3], tangent[3];
        QG_CURVE_eval_with_tangent(kernelCurve, *value, 0, p, tangent);
        // The extreme against the curve's direction at the low side, along
        // it at the high side.
        double extreme[3];
        SHIP_UTILS_FindEntityExtreme(face, towardsLow, tangent, extreme);
        double kernelPoint[3], uv[2];
        // The extreme point is in part units, while the kernel surface expects its own.
        Units::ToKernel(extreme, kernelPoint);
        QG_SURF_parameterise_vector(kernelSurface, kernelPoint, uv);
        *value = uv[alongV ? 1 : 0];
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
}

void SPT_ExtendIsoCurveEnds(tag_t face, tag_t kernelSurface, tag_t kernelCurve, bool alongV, double* start,
                            double* end) {
    SPT_ExtendIsoParameter(face, kernelSurface, kernelCurve, alongV, false, start, end);
    // Sees start as the first call left it; the direction follows from comparing the two values.
    SPT_ExtendIsoParameter(face, kernelSurface, kernelCurve, alongV, true, start, end);
}

namespace {

// The parameter of the kernel curve's point nearest to the position (kernel
// units).
double ProjectOnCurve(tag_t curve, const double position[3]) {
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(curve, position, &options, &result, &range);
    // Raised as an exception so that the caller's handler deletes the unfinished curve.
    if (result != QG_range_result_found)
        ERROR_raise(__FILE__, __LINE__, QG_ERROR_failed, "The point cannot be projected on the iso-parameter curve.");
    return range.end.parameters[0];
}

}  // namespace

// Returns a curve object running from A towards B, or null. Null also stands for two ends that
// fall on the same curve parameter. The kernel curve belongs to this function until it is handed
// to the curve object, so each earlier way out has to delete it.
tag_t SPT_CreateIsoCurveOnFace(tag_t face, double uA, double vA, double uB, double vB, bool extend) {
    tag_t kernelCurve = NULL_TAG;
    try {
        const tag_t kernelFace = K::Of(face);
        if (!kernelFace) return NULL_TAG;
        tag_t surface = NULL_TAG;
        QG_FACE_ask_surf(kernelFace, &surface);
        // With u from 0.2 to 0.4 and v from 0 to 3 the curve runs along v at u = 0.3. Equal
        // differences run along u.
        const bool alongV = std::fabs(vB - vA) > std::fabs(uB - uA);
        const double fixed = alongV ? Middle(uA, uB) : Middle(vA, vB);
        QG_SURF_make_curve_isoparam(surface, fixed, alongV ? QG_PARAM_u : QG_PARAM_v, &kernelCurve);
        if (extend) {
            // References to the by-value parameters: extending them changes the corner points
            // evaluated below but nothing at the caller.
            double& start = alongV ? vA : uA;
            double& end = alongV ? vB : uB;
            SPT_ExtendIsoCurveEnds(face, surface, kernelCurve, alongV, &start, &end);
        }
        double a[3], b[3];
        QG_SURF_eval(surface, uA, vA, 0, 0, false, a);
        QG_SURF_eval(surface, uB, vB, 0, 0, false, b);
        // The corners still carry their own fixed parameter, not the middle one, so they can lie
        // beside the curve and have to be projected on it.
        double t1 = ProjectOnCurve(kernelCurve, a), t2 = ProjectOnCurve(kernelCurve, b);
        if (t1 > t2) {
            tag_t reversed = NULL_TAG;
            QG_CURVE_make_curve_reversed(kernelCurve, &reversed);
            QG_ENTITY_delete(1, &kernelCurve);
            kernelCurve = reversed;
            // The parameters found before belong to the deleted curve, so both ends are projected
            // again on the reversed one.
            t1 = ProjectOnCurve(kernelCurve, a);
            t2 = ProjectOnCurve(kernelCurve, b);
        }
        // The negated form also turns away NaN.
        if (!(std::fabs(t2 - t1) > kParameterEps)) {
            QG_ENTITY_delete(1, &kernelCurve);
            return NULL_TAG;
        }
        const double interval[2] = {std::min(t1, t2), std::max(t1, t2)};
        // The curve object takes the kernel curve over.
        const tag_t owned = kernelCurve;
        // Cleared before the hand-over, so the handler below does not delete a curve that now
        // belongs to the curve object.
        kernelCurve = NULL_TAG;
        return CURVE_create_from_kernel(owned, interval);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        if (K::Alive(kernelCurve)) QG_ENTITY_delete(1, &kernelCurve);
        return NULL_TAG;
    }
}

// The length is a sum of straight chords, in part units. The begin and end records carry the
// middle value of the fixed parameter, so they need not coincide with the corners passed in.
double SPT_AskIsoLengthOnFace(tag_t face, double uA, double vA, double uB, double vB, bool* alongV,
                              SptFacePoint* begin, SptFacePoint* end) {
    const bool runsAlongV = std::fabs(vB - vA) > std::fabs(uB - uA);
    if (alongV) *alongV = runsAlongV;
    const double fixed = runsAlongV ? Middle(uA, uB) : Middle(vA, vB);
    const double from = runsAlongV ? vA : uA, to = runsAlongV ? vB : uB;
    auto at = [&](double running, SptFacePoint* record) {
        record->u = runsAlongV ? fixed : running;
        record->v = runsAlongV ? running : fixed;
        SPT_EvaluateFaceAtParameters(face, record->u, record->v, &record->point);
    };
    SptFacePoint first, eighth;
    at(from, &first);
    if (begin) *begin = first;
    const double span = to - from;
    at(from + span / 8, &eighth);
    const double tolerance = MODL_ask_distance_tolerance();
    // Eight times the first eighth's chord estimates the whole length, which is cut into pieces of
    // about 256 tolerances, but into no fewer than 3. With tolerance 0.001 and a chord of 4 this
    // gives 32 / 0.256 = 125 pieces.
    const int n = std::max(3, static_cast<int>(8 * Spt::Distance(first.point, eighth.point) / (256 * tolerance)));
    double length = 0;
    SptFacePoint previous = first, current;
    for (int i = 1; i <= n; ++i) {
        // Computed from the start each time rather than by adding steps, so rounding does not
        // build up. A negative span works as well.
        at(from + i * span / n, &current);
        length += Spt::Distance(previous.point, current.point);
        previous = current;
    }
    // After the last round previous is the point at the far end.
    if (end) *end = previous;
    return length;
}

}  // namespace Ship
}  // namespace Vemo
