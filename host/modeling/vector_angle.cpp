// Angles between vectors about a reference axis.
#include <cmath>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/modeling.h"

namespace {


// Measures the angle from one vector to another as seen from a reference direction, and splits a
// vector about an axis. The angle code scales both inputs to unit length here first, so its fixed
// tolerance does not depend on their size. The negated test also catches a NaN length.
void unit(const double v[3], double u[3], const char* what) {
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(n > 0.0) || !std::isfinite(n))
        ERROR_raisef(__FILE__, __LINE__, MODL_ERR_BAD_VECTOR, "VEC3_angle_between: the %s vector is zero or not a number.",
                     what);
    for (int i = 0; i < 3; ++i) u[i] = v[i] / n;
}

}  // namespace

double VEC3_angle_between(const double from[3], const double to[3], const double ccw[3]) {
    double a[3], b[3];
    unit(from, a, "first");
    unit(to, b, "second");
    double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    double s = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // Parallel vectors give no usable cross product for the side test, so the sign of the dot
    // product picks 0 or pi.
    if (s <= 1e-12) return d > 0 ? 0.0 : Vemo::Modeling::kPi;
    double angle = std::atan2(s, d);
    double side = ccw ? c[0] * ccw[0] + c[1] * ccw[1] + c[2] * ccw[2] : 1.0;
    // A cross product pointing against ccw means a turn beyond pi: from x to -y about z gives 2 pi
    // - pi/2 = 3 pi/2.
    return side < 0 ? 2 * Vemo::Modeling::kPi - angle : angle;
}

// The axis must have unit length, or the perpendicular keeps a part along it. Neither result is
// normalised.
void VEC3_make_trihedral(const double vector[3], const double axis[3], double perpendicular[3], double binormal[3]) {
    const double d = vector[0] * axis[0] + vector[1] * axis[1] + vector[2] * axis[2];
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = vector[i] - d * axis[i];
    const double b[3] = {axis[1] * p[2] - axis[2] * p[1], axis[2] * p[0] - axis[0] * p[2], axis[0] * p[1] - axis[1] * p[0]};
    for (int i = 0; i < 3; ++i) perpendicular[i] = p[i], binormal[i] = b[i];
}
