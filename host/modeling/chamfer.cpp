// Chamfer services: face frames, the angle between faces along an edge, and
// chamfer distances turned into the kernel's ranges.
#include "vemo/chamfer.h"

#include <cmath>
#include <vector>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace {


using Vemo::Modeling::Cross;
using Vemo::Modeling::Dot;

bool Unitise(double v[3]) {
    const double l = std::sqrt(Dot(v, v));
    if (!(l > 1e-12)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
}

// The face's direction into itself from the edge at `position`: the fin of
// the face on the edge runs with the face's material on its left seen from
// outside, so the direction is the outward normal crossed with the fin's
// tangent.
bool IntoFace(tag_t edge, tag_t face, const double tangent[3], const double normal[3], double into[3]) {
    int n = 0;
    tag_t* fins = nullptr;
    QG_EDGE_ask_fins(edge, &n, &fins);
    bool found = false;
    for (int i = 0; i < n && !found; ++i) {
        tag_t f = NULL_TAG;
        QG_FIN_ask_face(fins[i], &f);
        if (f != face) continue;
        logical positive = 0;
        QG_FIN_is_positive(fins[i], &positive);
        double t[3];
        for (int k = 0; k < 3; ++k) t[k] = positive ? tangent[k] : -tangent[k];
        Cross(normal, t, into);
        found = Unitise(into);
    }
    SM_free(fins);
    return found;
}

// The frame of a kernel face at the point of its surface nearest the
// position (kernel units): that point, the unit u direction made square to
// the normal (v where u degenerates), normal x u, and the outward normal.
int KernelFaceFrame(tag_t face, const double position[3], double at[3], double x[3], double y[3], double z[3]) {
    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(face, &surf);
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(surf, position, nullptr, &result, &range);
    if (result != QG_range_result_found) return QG_ERROR_failed;
    const double* uv = range.end.parameters;
    double p[12], normal[3];
    QG_SURF_eval_with_normal(surf, uv[0], uv[1], 1, 1, 0, p, normal);
    logical agrees = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &agrees);
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = agrees ? normal[i] : -normal[i];
    // p holds P, Su, Sv, Suv.
    double dir[3];
    bool found = false;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        const double* d = p + 3 * (pass + 1);
        const double along = Dot(d, n);
        for (int i = 0; i < 3; ++i) dir[i] = d[i] - along * n[i];
        found = Unitise(dir);
    }
    if (!found) return QG_ERROR_failed;
    double side[3];
    Cross(n, dir, side);
    for (int i = 0; i < 3; ++i) {
        at[i] = p[i];
        x[i] = dir[i];
        y[i] = side[i];
        z[i] = n[i];
    }
    return 0;
}

}  // namespace

int get_face_csys(tag_t face, const double point[3], double origin[3], double x[3], double y[3], double z[3]) {
    if (!origin || !x || !y || !z) return ERROR_NULL_PTR;
    const double scale = Vemo::Modeling::WorkKernelScale();
    try {
        double position[3];
        if (point) {
            for (int i = 0; i < 3; ++i) position[i] = point[i] * scale;
        } else {
            double normal[3];
            QGP_FACE_GetMidFaceNormal(face, position, normal);
        }
        double at[3];
        if (int code = KernelFaceFrame(face, position, at, x, y, z)) return code;
        for (int i = 0; i < 3; ++i) origin[i] = at[i] / scale;
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

int CHAMFER_ComputeAngleBetweenFaces(tag_t edge, tag_t face1, tag_t face2, double* angle) {
    if (!angle) return ERROR_NULL_PTR;
    try {
        int n = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(edge, &n, &faces);
        bool between = n == 2 && face1 != face2 &&
                       ((faces[0] == face1 && faces[1] == face2) || (faces[0] == face2 && faces[1] == face1));
        SM_free(faces);
        if (!between) return CHAMFER_ERR_INAPPROPRIATE_EDGE;
        QG_INTERVAL_t interval{};
        QG_EDGE_find_interval(edge, &interval);
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(edge, &curve);
        if (!curve) return CHAMFER_ERR_INAPPROPRIATE_EDGE;
        double p[3], tangent[3];
        QG_CURVE_eval_with_tangent(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, p, tangent);
        // The curve's tangent turned to run as the edge does.
        double ends[2][3];
        int curveClass = 0;
        logical sense = 1;
        QG_EDGE_ask_geometry(edge, 0, &curve, &curveClass, ends, nullptr, &sense);
        if (!sense)
            for (double& t : tangent) t = -t;
        double o[3], x[3], y[3], n1[3], n2[3];
        for (auto [face, normal] : {std::pair<tag_t, double*>{face1, n1}, {face2, n2}})
            if (int code = KernelFaceFrame(face, p, o, x, y, normal)) return code;
        double into1[3], into2[3];
        if (!IntoFace(edge, face1, tangent, n1, into1) || !IntoFace(edge, face2, tangent, n2, into2))
            return CHAMFER_ERR_INAPPROPRIATE_EDGE;
        // Turning from the first face into the material (against its
        // normal) towards the second: the axis is n1 x into1.
        double axis[3];
        Cross(n1, into1, axis);
        const double a = VEC3_angle_between(into1, into2, axis);
        if (!(a > 0 && a < 2 * Vemo::Modeling::kPi)) return CHAMFER_ERR_INAPPROPRIATE_EDGE;
        *angle = a;
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

int CHAMFER_fix_offsets_using_face_angle(double faceAngle, double* offset1, double* offset2) {
    if (!offset1 || !offset2) return ERROR_NULL_PTR;
    const double sine = std::fabs(std::sin(faceAngle));
    if (!(sine > 1e-6)) return CHAMFER_ERR_INAPPROPRIATE_EDGE;
    *offset1 *= sine;
    *offset2 *= sine;
    return 0;
}
