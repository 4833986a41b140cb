// Surface records, face normals, plane-plane intersection and vector tests.
#include "vemo/surface_props.h"

#include <cmath>

#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sm.h"

namespace {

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

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double a[3], const double b[3], double c[3]) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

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
    try {
        QG_FACE_ask_oriented_surf(r->kernelFace, &surface, &sense);
        QG_SURF_eval_with_normal(surface, u, v, 0, 0, false, p, normal);
    } catch (...) {
        evsrff(r);
        throw;
    }
    evsrff(r);
    if (!sense)
        for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
    return 0;
}

void h634(const double p1[3], const double n1[3], const double p2[3], const double n2[3], int* kind, double point[3],
          double direction[3]) {
    for (int k = 0; k < 3; ++k) point[k] = direction[k] = 0.0;
    double d[3];
    cross(n1, n2, d);
    double dd = dot(d, d);
    double l1 = std::sqrt(dot(n1, n1)), l2 = std::sqrt(dot(n2, n2));
    if (!(l1 > 0.0) || !(l2 > 0.0) || std::sqrt(dd) <= 1e-12 * l1 * l2) {
        // Parallel planes: the same plane when p2 lies on the first.
        double diff[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        *kind = l1 > 0.0 && std::fabs(dot(diff, n1)) / l1 <= 1e-9 ? H634_COINCIDENT : H634_PARALLEL;
        return;
    }
    // The point of the line nearest the origin: on both planes and on the
    // plane through the origin normal to the line.
    double h1 = dot(n1, p1), h2 = dot(n2, p2);
    double a[3], b[3];
    cross(n2, d, a);
    cross(d, n1, b);
    for (int k = 0; k < 3; ++k) {
        point[k] = (h1 * a[k] + h2 * b[k]) / dd;
        direction[k] = d[k];
    }
    *kind = H634_LINE;
}

bool VEC3_is_parallel(const double a[3], const double b[3], double tolerance) {
    double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    double c[3];
    cross(a, b, c);
    return std::sqrt(dot(c, c)) / (la * lb) <= tolerance;
}

void VEC3_unitize(double v[3], double tolerance, double* length) {
    double l = std::sqrt(dot(v, v));
    if (length) *length = l;
    if (l <= tolerance) return;
    for (int k = 0; k < 3; ++k) v[k] /= l;
}
