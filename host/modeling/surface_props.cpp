// Surface records, face normals, plane-plane intersection and vector tests.
#include "vemo/surface_props.h"

#include <algorithm>
#include <cmath>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

// Any kernel class without a case here becomes EVSRF_TYPE_UNKNOWN, so evsrfu still hands out a
// record for such a surface and does not fail.
int typeOfSurface(tag_t surface) {
    int cls = 0;
    QG_ENTITY_ask_class(surface, &cls);
    switch (cls) {
        case QG_CLASS_plane:
            return EVSRF_TYPE_PLANE;
        case QG_CLASS_cyl:
            return EVSRF_TYPE_CYLINDER;
        case QG_CLASS_cone:
            return EVSRF_TYPE_CONE;
        case QG_CLASS_sphere:
            return EVSRF_TYPE_SPHERE;
        case QG_CLASS_spun:
            return EVSRF_TYPE_REVOLVED;
        case QG_CLASS_swept:
            return EVSRF_TYPE_EXTRUDED;
        case QG_CLASS_bsurf:
            return EVSRF_TYPE_BSPLINE;
        case QG_CLASS_offset:
            return EVSRF_TYPE_OFFSET;
        default:
            return EVSRF_TYPE_UNKNOWN;
    }
}

using Vemo::Modeling::Cross;
using Vemo::Modeling::Dot;

}  // namespace

// Every non-zero return leaves *record null, so a caller that gets a code has nothing to release.
// On 0 the caller owns the record and must give it to evsrff.
int evsrfu(tag_t face, EVSRF_record_s** record) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "evsrfu: no record output");
    *record = nullptr;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(face, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_FACE) return OM_ERR_WRONG_CLASS;
    tag_t kernelFace = TOPOL_ask_kernel_entity(face);
    if (!kernelFace) return FEATURE_ERR_TOPOLOGY_LOST;
    tag_t surface = NULL_TAG;
    QG_FACE_ask_surf(kernelFace, &surface);
    if (!surface) return FEATURE_ERR_TOPOLOGY_LOST;
    // Allocated only after the last check, so the early returns above have no memory to free. The
    // zero fill covers record fields that are not set below.
    auto* r = static_cast<EVSRF_record_s*>(SM_calloc(1, sizeof(EVSRF_record_s)));
    r->type = typeOfSurface(surface);
    r->kernelFace = kernelFace;
    r->surface = surface;
    *record = r;
    return 0;
}

void evsrff(EVSRF_record_s* record) { SM_free(record); }

int SRF_PROPS_ask_normal(tag_t face, double u, double v, double normal[3]) {
    EVSRF_record_s* r = nullptr;
    if (int code = evsrfu(face, &r)) return code;
    tag_t surface = NULL_TAG;
    logical sense = true;
    double p[12] = {0};
    // The record is a plain pointer with no destructor to free it, so it is released here before
    // the exception travels on. The MODL_ask functions below turn the exception into a return code
    // instead.
    try {
        QG_FACE_ask_oriented_surf(r->kernelFace, &surface, &sense);
        // With derivative orders 0 and 0 only the position is written to p, and it is dropped; the
        // call is made for the normal.
        QG_SURF_eval_with_normal(surface, u, v, 0, 0, false, p, normal);
    } catch (...) {
        evsrff(r);
        throw;
    }
    evsrff(r);
    // A false sense means the face runs against its surface, so the surface normal is turned round
    // to give the face's own.
    if (!sense)
        for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
    return 0;
}

namespace {

// Kernel units per part unit of the face's part (its prototype's for an
// occurrence).
double kernelPerPartUnitOf(tag_t face) {
    tag_t proto = face && OCC_is_occurrence(face) ? OCC_ask_prototype(face) : face;
    return PART_ask_kernel_scale(PART_ask_part_of_object(proto));
}

}  // namespace

// Takes position in part units, searches in kernel units and gives facePoint back in part units.
// The parameters are the surface's own and are not scaled, so they can go straight into
// MODL_ask_face_props. On a non-zero return parm and facePoint are untouched.
int MODL_ask_face_parm(tag_t face, const double position[3], double parm[2], double facePoint[3]) {
    if (!position || !parm || !facePoint) return ERROR_NULL_PTR;
    EVSRF_record_s* r = nullptr;
    if (int code = evsrfu(face, &r)) return code;
    const double scale = kernelPerPartUnitOf(face);
    double at[3];
    for (int k = 0; k < 3; ++k) at[k] = position[k] * scale;
    int code = 0;
    try {
        QG_UVBOX_t box{};
        QG_FACE_find_uvbox(r->kernelFace, &box);
        QG_GEOM_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_none;
        options.have_limit[0] = true;
        // The search runs on the whole surface, so the face's parameter box keeps the answer near
        // the face. The box is a rectangle in u and v: the point found may still lie in a hole or
        // past a trimmed edge.
        for (int k = 0; k < 4; ++k) options.limit[0][k] = box.param[k];
        int result = 0;
        QG_range_1_t range{};
        QG_GEOM_range_vector(r->surface, at, &options, &result, &range);
        if (result != QG_range_result_found) {
            code = QG_ERROR_failed;
        } else {
            // The range gives parameters only where it can place the point on
            // the surface; ask them of the surface point itself.
            double uv[2];
            QG_SURF_parameterise_vector(r->surface, range.end.vector, uv);
            parm[0] = uv[0];
            parm[1] = uv[1];
            for (int k = 0; k < 3; ++k) facePoint[k] = range.end.vector[k] / scale;
        }
    } catch (Vemo::Error::Exception& e) {
        // The code is kept and control falls through to the shared evsrff below, so success and
        // failure release the record in one place.
        e.Acknowledge();
        code = e.askCode();
    }
    evsrff(r);
    return code;
}

// Only parm is required; each output may be null and is then skipped. Point and derivatives are
// divided by the scale into part units, while the normal has no length unit and stays as
// evaluated.
int MODL_ask_face_props(tag_t face, const double parm[2], double point[3], double u1[3], double v1[3], double u2[3],
                        double v2[3], double unitNormal[3], double radii[2]) {
    if (!parm) return ERROR_NULL_PTR;
    EVSRF_record_s* r = nullptr;
    if (int code = evsrfu(face, &r)) return code;
    const double scale = kernelPerPartUnitOf(face);
    int code = 0;
    try {
        tag_t surface = NULL_TAG;
        logical sense = true;
        QG_FACE_ask_oriented_surf(r->kernelFace, &surface, &sense);
        // Square set of derivatives up to two each way: P, Su, Suu, Sv, Suv,
        // Suuv, Svv, Suvv, Suuvv.
        double p[27] = {0}, normal[3] = {0, 0, 0};
        // The u order runs fastest, so derivative i in u and j in v starts at 3 * (i + 3 * j). Suv
        // is at 3 * (1 + 3) = 12 and Svv at 3 * (0 + 6) = 18. Changing either order moves these
        // offsets and the size of p.
        QG_SURF_eval_with_normal(surface, parm[0], parm[1], 2, 2, false, p, normal);
        if (!sense)
            for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
        const double* P = p;
        const double* Su = p + 3;
        const double* Suu = p + 6;
        const double* Sv = p + 9;
        const double* Suv = p + 12;
        const double* Svv = p + 18;
        for (int k = 0; k < 3; ++k) {
            if (point) point[k] = P[k] / scale;
            if (u1) u1[k] = Su[k] / scale;
            if (v1) v1[k] = Sv[k] / scale;
            if (u2) u2[k] = Suu[k] / scale;
            if (v2) v2[k] = Svv[k] / scale;
            if (unitNormal) unitNormal[k] = normal[k];
        }
        if (radii) {
            // Principal curvatures from the two fundamental forms (part units).
            const double E = Dot(Su, Su), F = Dot(Su, Sv), G = Dot(Sv, Sv);
            const double L = Dot(Suu, normal), M = Dot(Suv, normal), N = Dot(Svv, normal);
            const double det = E * G - F * F;
            radii[0] = radii[1] = 0.0;
            // The determinant vanishes where Su and Sv are parallel or zero, as at the pole of a
            // sphere. The radii then stay 0, the same value that marks a flat direction.
            if (det > 0.0) {
                const double K = (L * N - M * M) / det, H = (E * N - 2 * F * M + G * L) / (2 * det);
                // H * H - K equals a quarter of the squared difference of the two curvatures. On a
                // sphere that is zero, and rounding could push it just below, where sqrt would
                // give NaN.
                const double root = std::sqrt(std::max(0.0, H * H - K));
                // The larger signed curvature comes first. A cylinder of kernel radius 5 with its
                // normal outward has K = 0 and H = -0.1, so k is {0, -0.2} and radii is {0, 5 /
                // scale}. With the normal inward the two radii swap.
                const double k[2] = {H + root, H - root};
                for (int i = 0; i < 2; ++i)
                    radii[i] = std::fabs(k[i]) > 1e-12 ? 1.0 / std::fabs(k[i]) / scale : 0.0;
            }
        }
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    evsrff(r);
    return code;
}

// Each plane is a point and a normal of any non-zero length. The direction returned is the plain
// cross product of the normals and is not unitized.
void h634(const double p1[3], const double n1[3], const double p2[3], const double n2[3], int* kind, double point[3],
          double direction[3]) {
    for (int k = 0; k < 3; ++k) point[k] = direction[k] = 0.0;
    double d[3];
    Cross(n1, n2, d);
    double dd = Dot(d, d);
    double l1 = std::sqrt(Dot(n1, n1)), l2 = std::sqrt(Dot(n2, n2));
    // The length of d is l1 * l2 times the sine of the angle between the normals, so the test does
    // not depend on their lengths. A zero normal also ends here, before the division by dd.
    if (!(l1 > 0.0) || !(l2 > 0.0) || std::sqrt(dd) <= 1e-12 * l1 * l2) {
        // Parallel planes: the same plane when p2 lies on the first.
        double diff[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        *kind = l1 > 0.0 && std::fabs(Dot(diff, n1)) / l1 <= 1e-9 ? H634_COINCIDENT : H634_PARALLEL;
        return;
    }
    // The point of the line nearest the origin: on both planes and on the
    // plane through the origin normal to the line.
    double h1 = Dot(n1, p1), h2 = Dot(n2, p2);
    // For the planes x = 2 and y = 3 with unit normals, h1 = 2, h2 = 3 and d = (0, 0, 1). Then a =
    // (1, 0, 0), b = (0, 1, 0) and the point is (2, 3, 0).
    double a[3], b[3];
    Cross(n2, d, a);
    Cross(d, n1, b);
    for (int k = 0; k < 3; ++k) {
        point[k] = (h1 * a[k] + h2 * b[k]) / dd;
        direction[k] = d[k];
    }
    *kind = H634_LINE;
}

// The tolerance is compared with the sine of the angle, so opposite vectors count as parallel. A
// zero vector is parallel to nothing.
bool VEC3_is_parallel(const double a[3], const double b[3], double tolerance) {
    double la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    double c[3];
    Cross(a, b, c);
    return std::sqrt(Dot(c, c)) / (la * lb) <= tolerance;
}

// The length is reported before the tolerance test, so a caller can tell from it whether v was
// divided or left as it was.
void VEC3_unitize(double v[3], double tolerance, double* length) {
    double l = std::sqrt(Dot(v, v));
    if (length) *length = l;
    if (l <= tolerance) return;
    for (int k = 0; k < 3; ++k) v[k] /= l;
}
