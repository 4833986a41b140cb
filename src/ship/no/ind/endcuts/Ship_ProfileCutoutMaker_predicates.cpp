// Geometric questions of the profile cutout maker about faces, curves and
// bodies. The kernel overloads take kernel tags and kernel units; the host
// overloads convert host objects to their kernel entities and lengths with
// the part's scale.
#include <cctype>
#include <cmath>

#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker_internal.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/object.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::ProfileCutoutMaker;
namespace K = Vemo::Ship::Kernel;
using Vemo::Ship::ProfileCutoutDetail::Results;

namespace {


// Answers geometric questions about faces, curves and bodies, and offsets faces under an undo
// mark. Where a method exists twice, the signedness of the argument picks the version: int is a
// kernel tag, unsigned int a host tag, so the casts at the calls decide which units apply. Host
// versions resolve the tag, scale a tolerance on the way in or lengths on the way out, and leave
// the work to the kernel version. The parallel test for faces builds on the planarity and match
// tests, the one for curves on GetCurveGeometry. Null tags are mostly answered with false, and
// results come back through out parameters.
bool IsKernelFace(tag_t face) { return K::ClassOf(face) == QG_CLASS_face; }

}  // namespace

// The tolerance is used as it stands, so it must already be in kernel units. A tag of any class
// other than face gives false instead of reaching the flatness check.
bool ProfileCutoutMaker::IsFacePlanar(int face, double tolerance) {
    tag_t f = static_cast<tag_t>(face);
    if (!f || !IsKernelFace(f)) return false;
    return SHIP_UTILS_is_flat_in_box(f, tolerance, true, nullptr);
}

bool ProfileCutoutMaker::IsFacePlanar(unsigned int face, double tolerance) {
    if (!face) return false;
    tag_t k = K::Of(face);
    if (!k) return false;
    // The cast to int selects the kernel overload; without it this method would call itself. The
    // tolerance is a length and is scaled with the same factor as the geometry: with a factor of
    // 0.001, 0.01 becomes 0.00001.
    return IsFacePlanar(static_cast<int>(k), tolerance * Ship::Units::PartToKernel());
}

bool ProfileCutoutMaker::IsTwoFacesMatch(int face1, int face2) {
    tag_t a = static_cast<tag_t>(face1), b = static_cast<tag_t>(face2);
    if (!a || !b || !IsKernelFace(a) || !IsKernelFace(b)) return false;
    tag_t sa = NULL_TAG, sb = NULL_TAG;
    QG_FACE_ask_surf(a, &sa);
    QG_FACE_ask_surf(b, &sb);
    if (!sa || !sb) return false;
    logical coincident = 0;
    // The surfaces beneath the faces are compared, not their boundaries, so two separate faces
    // lying on one plane match.
    QG_GEOM_is_coincident(sa, sb, &coincident);
    return coincident != 0;
}

bool ProfileCutoutMaker::IsTwoFacesMatch(unsigned int face1, unsigned int face2) {
    if (!face1 || !face2) return false;
    // A null tag from K::Of needs no check here, because the kernel overload refuses it.
    return IsTwoFacesMatch(static_cast<int>(K::Of(face1)), static_cast<int>(K::Of(face2)));
}

// Takes kernel tags and a kernel tolerance, as the casts to int below show. The distance is
// optional and is written only when the answer is true, so a caller must not read it after false.
bool ProfileCutoutMaker::IsTwoFacesAreParallel(tag_t face1, tag_t face2, double tolerance, double* distance) {
    if (!face1 || !face2) return false;
    const bool planar1 = IsFacePlanar(static_cast<int>(face1), tolerance);
    const bool planar2 = IsFacePlanar(static_cast<int>(face2), tolerance);
    double d = 0.0;
    if (planar1 && planar2) {
        double p1[3], n1[3], p2[3], n2[3];
        QGP_FACE_GetMidFaceNormal(face1, p1, n1);
        QGP_FACE_GetMidFaceNormal(face2, p2, n2);
        logical parallel = 0;
        QG_VECTOR_is_parallel(n1, n2, &parallel);
        // For two planar faces the normals alone decide; the distance is only reported and may be
        // zero.
        if (!parallel) return false;
        QGP_FACE_GetDistanceBetweenFaces(face1, face2, tolerance, &d);
        if (distance) *distance = d;
        return true;
    }
    // A planar face and a curved one are never parallel.
    if (planar1 != planar2) return false;
    // Coincidence is settled before the distance test, which faces lying on each other could fail
    // because their gap is zero.
    if (IsTwoFacesMatch(static_cast<int>(face1), static_cast<int>(face2))) {
        if (distance) *distance = 0.0;
        return true;
    }
    // Curved faces that do not coincide count as parallel when they keep apart.
    QGP_FACE_GetDistanceBetweenFaces(face1, face2, tolerance, &d);
    // The gap has to reach about the tolerance: with 0.01, curved faces 0.5 apart count as
    // parallel, while touching ones do not.
    if (d > tolerance - Ship::ProfileCutoutDetail::kZero) {
        if (distance) *distance = d;
        return true;
    }
    return false;
}

bool ProfileCutoutMaker::IsTwoCurvesAreParallel(tag_t curve1, tag_t curve2, double* offset, double tolerance) {
    if (!curve1 || !curve2) return false;
    PROFILECUTOUT_CURVE_GEOMETRY a, b;
    if (!GetCurveGeometry(curve1, &a) || !GetCurveGeometry(curve2, &b)) return false;
    // Only straight lines qualify; two concentric arcs give false.
    if (a.curveType != EVC_CURVE_LINE || b.curveType != EVC_CURVE_LINE) return false;
    // Parallel within the tolerance: the sine of the angle between the tangents.
    double ta[3] = {a.startTangent[0], a.startTangent[1], a.startTangent[2]};
    double tb[3] = {b.startTangent[0], b.startTangent[1], b.startTangent[2]};
    const double la = K::Length(ta), lb = K::Length(tb);
    // The division below needs both lengths above zero. Written as a negated "greater than", the
    // test also refuses a length that is not a number.
    if (!(la > Ship::ProfileCutoutDetail::kZero) || !(lb > Ship::ProfileCutoutDetail::kZero)) return false;
    double c[3];
    K::Cross(ta, tb, c);
    // The tolerance is compared with a sine, so it has no length unit. Tangents (2,0,0) and
    // (3,0.03,0) give a cross product of length 0.06, divided by about 6 makes 0.01, which passes
    // at 0.02. Opposite directions pass too, since their cross product is also zero.
    if (K::Length(c) / (la * lb) > tolerance) return false;
    double o = std::fabs(a.startTangent[0]) <= tolerance ? std::fabs(a.startPoint[0] - b.startPoint[0])
                                                         : std::fabs(a.startPoint[1] - b.startPoint[1]);
    if (offset) *offset = o;
    return true;
}

// Bodies and faces share one object type, so the subtype has to be checked as well.
bool ProfileCutoutMaker::IsSolidBody(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY;
}

bool ProfileCutoutMaker::IsSolidFace(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE;
}

bool ProfileCutoutMaker::AskBoundingBox(int entity, double box[6]) {
    tag_t e = static_cast<tag_t>(entity);
    if (!e) return false;
    // The box is taken in the work coordinate system, as the user sees the part.
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CONTEXT_ask_wcs_origin(origin);
    CONTEXT_ask_wcs_orientation(matrix);
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = 1;
    const double s = Ship::Units::PartToKernel();
    for (int i = 0; i < 3; ++i) {
        // The origin is a position and must be scaled to kernel units; the axes are directions and
        // must not be. The matrix holds the x axis in elements 0 to 2 and the z axis in 6 to 8,
        // and these two fix the basis.
        options.basis_set.location[i] = origin[i] * s;
        options.basis_set.axis[i] = matrix[6 + i];
        options.basis_set.ref_direction[i] = matrix[i];
    }
    QG_NABOX_t nabox{};
    QG_TOPOL_find_nabox(1, &e, nullptr, &options, &nabox);
    for (int i = 0; i < 6; ++i) box[i] = nabox.box[i];
    return true;
}

bool ProfileCutoutMaker::AskBoundingBox(unsigned int entity, double box[6]) {
    if (!entity) return false;
    if (!AskBoundingBox(static_cast<int>(K::Of(entity)), box)) return false;
    const double s = Ship::Units::KernelToPart();
    // All six values are coordinates along the work axes, so one factor converts the whole box.
    for (int i = 0; i < 6; ++i) box[i] *= s;
    return true;
}

bool ProfileCutoutMaker::AskBoundingBoxMetric(int entity, double metric[4]) {
    double box[6];
    if (!AskBoundingBox(entity, box)) return false;
    double d[3];
    for (int i = 0; i < 3; ++i) {
        // The box holds the low corner first, then the high one. A box from (0,0,0) to (3,4,12)
        // gives the extents 3, 4 and 12, and the diagonal 13 as the fourth value.
        d[i] = box[3 + i] - box[i];
        metric[i] = d[i];
    }
    metric[3] = K::Length(d);
    return true;
}

bool ProfileCutoutMaker::AskBoundingBoxMetric(unsigned int entity, double metric[4]) {
    if (!entity) return false;
    if (!AskBoundingBoxMetric(static_cast<int>(K::Of(entity)), metric)) return false;
    const double s = Ship::Units::KernelToPart();
    // The diagonal is a length like the extents and scales with the same factor.
    for (int i = 0; i < 4; ++i) metric[i] *= s;
    return true;
}

// Returns false before touching the output if the evaluator cannot be set up. Once it exists, the
// output is reset, so fields that do not apply to the curve type keep their defaults.
bool ProfileCutoutMaker::GetCurveGeometry(tag_t curve, PROFILECUTOUT_CURVE_GEOMETRY* g) {
    if (!curve || !g) return false;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    *g = PROFILECUTOUT_CURVE_GEOMETRY();
    try {
        EVC_ask_curve_type(evaluator, &g->curveType);
        double limits[2];
        EVC_ask_curve_limits(evaluator, limits);
        EVC_evaluate(evaluator, 1, limits[0], g->startPoint, g->startTangent);
        EVC_evaluate(evaluator, 1, limits[1], g->endPoint, g->endTangent);
        // The midpoint is taken at the middle parameter, which need not be halfway along the
        // length of a general curve.
        EVC_evaluate(evaluator, 0, 0.5 * (limits[0] + limits[1]), g->midPoint, nullptr);
        double chord[3];
        for (int i = 0; i < 3; ++i) chord[i] = g->endPoint[i] - g->startPoint[i];
        // The chord is the starting value and stays the length of any curve that is neither line
        // nor arc; for a closed one it is zero.
        g->length = K::Length(chord);
        if (g->curveType == EVC_CURVE_LINE) {
            double s[3], e[3];
            EVC_ask_line_data(evaluator, s, e, &g->length);
        } else if (g->curveType == EVC_CURVE_ARC) {
            EVC_ask_arc_data(evaluator, g->arcCenter, &g->arcRadius, &g->arcStartAngle, &g->arcEndAngle);
            // Radius times sweep needs the angles in radians: radius 10 over a quarter turn gives
            // about 15.7, where the chord would be 14.1.
            g->length = g->arcRadius * (g->arcEndAngle - g->arcStartAngle);
        }
    } catch (...) {
        // The evaluator must be released on this path too before the error goes on to the caller.
        EVC_free(evaluator);
        throw;
    }
    EVC_free(evaluator);
    return true;
}

tag_t ProfileCutoutMaker::CreateOrvoCurveFromQGEdge(tag_t edge, double tolerance) {
    return edge ? SHIP_UTILS_CurveAlongEdge(edge, tolerance) : NULL_TAG;
}

bool ProfileCutoutMaker::OffSetFaces(const std::vector<tag_t>& faces, const std::vector<double>& offsets,
                                     double tolerance) {
    // Each face moves by its own offset: without one for every face nothing moves.
    if (faces.empty() || faces.size() != offsets.size()) return false;
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Offset Faces");
    if (mark <= 0) ERROR_lprintf("Failed  to set mark = code %d\n", mark);
    bool offset = false;
    try {
        QG_BODY_offset_o_t options{11, tolerance};
        Results results;
        QG_FACE_offset(static_cast<int>(faces.size()), faces.data(), offsets.data(), &options, nullptr, &results.r);
        // A repaired result counts as success; any other status, or an error caught below, leads
        // to the undo.
        offset = results.r.status == QG_local_status_ok || results.r.status == QG_local_status_repaired;
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
    // A face that could not be offset leaves the model as it was.
    if (!offset && mark > 0) UNDO_ZAN_undo_to_mark(mark, "Offset Faces");
    // The mark is removed after success and failure alike, and only after the undo that needs it.
    if (mark > 0) UNDO_ZAN_delete_mark(mark, "Offset Faces");
    return offset;
}

bool ProfileCutoutMaker::GetBodyFaces(tag_t body, std::vector<tag_t>& faces) {
    // A null body leaves the caller's list as it was; otherwise old contents are replaced.
    if (!body) return false;
    faces.clear();
    for (tag_t face : BODY_ask_faces(body)) faces.push_back(face);
    return true;
}

void ProfileCutoutMaker::GetSlaveFeatures(const FEATURE_RECORD* record, std::vector<FEATURE_RECORD*>& slaves) {
    // Cleared before the null check, so a null record yields an empty list.
    slaves.clear();
    if (!record) return;
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record)) slaves.push_back(slave);
}

bool ProfileCutoutMaker::IsQGBodyHasFacesWithAttribute(tag_t body, const char* definition, const char* value,
                                                       std::vector<tag_t>& faces) {
    // On this return and the next the caller's list is not cleared, so only the return value tells
    // whether it was filled.
    if (!body || !definition) return false;
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(definition, &attdef);
    if (!attdef) return false;
    faces.clear();
    // A null value is searched as empty text. It finds faces whose attribute holds empty text, not
    // faces without the attribute, which are skipped below.
    const std::string wanted = value ? value : "";
    for (tag_t face : K::BodyFaces(body)) {
        tag_t attrib = NULL_TAG;
        QG_ENTITY_ask_first_attrib(face, attdef, &attrib);
        if (!attrib) continue;
        char* text = nullptr;
        try {
            QG_ATTRIB_ask_string(attrib, 0, &text);
        } catch (Error::Exception& e) {
            // A definition whose first field holds no string names no face.
            e.Acknowledge();
            continue;
        }
        std::string got = text ? text : "";
        SM_free(text);
        // The whole text must agree, ignoring case: "Web" matches "WEB" but not "WEB1". Comparing
        // sizes first keeps the index inside both strings.
        bool equal = got.size() == wanted.size();
        for (std::size_t i = 0; equal && i < got.size(); ++i)
            equal = std::tolower(static_cast<unsigned char>(got[i])) == std::tolower(static_cast<unsigned char>(wanted[i]));
        if (equal) faces.push_back(face);
    }
    return !faces.empty();
}
