// 3x3 rotations and 4x4 transforms.
#include "vemo/mtx.h"

#include <cmath>
#include <utility>

#include "modeling_internal.h"

namespace {

using Vemo::Modeling::Dot;

// Scales v to unit length in place. The negated comparison also turns away NaN, and v is unchanged
// when the result is false.
bool normalizeAxis(double v[3]) {
    double l = std::sqrt(Dot(v, v));
    if (!(l > 1e-12) || !std::isfinite(l)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
}

}  // namespace

// Takes the angle in radians and an axis of any usable length. A quarter turn about z has c = 0
// and s = 1, giving rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which carry x onto y through
// MTX3_vec_multiply.
bool MTX3_rotation_about_axis(const double axis[3], double angle, double matrix[9]) {
    double k[3] = {axis[0], axis[1], axis[2]};
    if (!normalizeAxis(k) || !std::isfinite(angle)) return false;
    // Rodrigues: R = cI + s[k]x + (1 - c) k k^T, by rows.
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double r[9] = {c + t * k[0] * k[0],        t * k[0] * k[1] - s * k[2], t * k[0] * k[2] + s * k[1],
                         t * k[1] * k[0] + s * k[2], c + t * k[1] * k[1],        t * k[1] * k[2] - s * k[0],
                         t * k[2] * k[0] - s * k[1], t * k[2] * k[1] + s * k[0], c + t * k[2] * k[2]};
    for (int i = 0; i < 9; ++i) matrix[i] = r[i];
    return true;
}

// Treats the vector as a column to the right of a row-stored matrix. The copy lets result be the
// same array as vector.
void MTX3_vec_multiply(const double vector[3], const double matrix[9], double result[3]) {
    const double v[3] = {vector[0], vector[1], vector[2]};
    for (int i = 0; i < 3; ++i) result[i] = matrix[3 * i] * v[0] + matrix[3 * i + 1] * v[1] + matrix[3 * i + 2] * v[2];
}

// Builds a right-handed frame whose rows are x, y and the normalised z. The x direction is chosen
// here, so callers can rely only on the third row.
bool MTX3_init_z(const double z[3], double matrix[9]) {
    double l = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (!(l > 0) || !std::isfinite(l)) return false;
    double u[3] = {z[0] / l, z[1] / l, z[2] / l};
    // x from the axis the z row leans on least, made perpendicular.
    double a[3] = {0, 0, 0};
    // The smallest component of a unit vector is at most about 0.577, so the chosen axis is never
    // close to parallel with z and lx below stays above 0.8. Ties keep the lower index: z = (0, 0,
    // 1) picks x and gives the identity.
    int least = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(u[i]) < std::fabs(u[least])) least = i;
    a[least] = 1;
    double d = a[0] * u[0] + a[1] * u[1] + a[2] * u[2];
    double x[3] = {a[0] - d * u[0], a[1] - d * u[1], a[2] - d * u[2]};
    double lx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& c : x) c /= lx;
    double y[3] = {u[1] * x[2] - u[2] * x[1], u[2] * x[0] - u[0] * x[2], u[0] * x[1] - u[1] * x[0]};
    for (int i = 0; i < 3; ++i) matrix[i] = x[i], matrix[3 + i] = y[i], matrix[6 + i] = u[i];
    return true;
}

// Keeps the direction of x exactly and uses y only to fix the plane. With x = (2, 0, 0) and y =
// (1, 3, 0), the part of y along x is removed and the second row becomes (0, 1, 0). Parallel or
// zero inputs return false with matrix untouched.
bool MTX3_init(const double x[3], const double y[3], double matrix[9]) {
    double ux[3] = {x[0], x[1], x[2]};
    if (!normalizeAxis(ux)) return false;
    double d = Dot(y, ux), uy[3];
    for (int i = 0; i < 3; ++i) uy[i] = y[i] - d * ux[i];
    if (!normalizeAxis(uy)) return false;
    const double uz[3] = {ux[1] * uy[2] - ux[2] * uy[1], ux[2] * uy[0] - ux[0] * uy[2], ux[0] * uy[1] - ux[1] * uy[0]};
    for (int i = 0; i < 3; ++i) {
        matrix[i] = ux[i];
        matrix[3 + i] = uy[i];
        matrix[6 + i] = uz[i];
    }
    return true;
}

void MTX4_identity(double matrix[16]) {
    // The diagonal of a row-stored 4x4 sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
}

// The result maps frame coordinates to the coordinates origin is given in. MTX3_init stores axes
// as rows, so they are transposed into columns here, and the origin fills the last column.
bool MTX4_frame(const double origin[3], const double x[3], const double y[3], double matrix[16]) {
    double r[9];
    if (!MTX3_init(x, y, r)) return false;
    MTX4_identity(matrix);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) matrix[4 * i + j] = r[3 * j + i];  // columns are the axes
        matrix[4 * i + 3] = origin[i];
    }
    return true;
}

// Goes back from the first frame to local coordinates, then out through the second, so fromOrigin
// lands on toOrigin and the axes follow.
bool MTX4_csys_to_csys(const double fromOrigin[3], const double fromX[3], const double fromY[3],
                       const double toOrigin[3], const double toX[3], const double toY[3], double matrix[16]) {
    double from[16], to[16], back[16];
    if (!MTX4_frame(fromOrigin, fromX, fromY, from) || !MTX4_frame(toOrigin, toX, toY, to)) return false;
    if (!MTX4_invert(from, back)) return false;
    MTX4_multiply(to, back, matrix);
    return true;
}

// Applied to a column vector, b acts first and a second. The sums collect in p so that product may
// be the same array as a or b.
void MTX4_multiply(const double a[16], const double b[16], double product[16]) {
    double p[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
            p[4 * i + j] = s;
        }
    for (int i = 0; i < 16; ++i) product[i] = p[i];
}

bool MTX4_invert(const double matrix[16], double inverse[16]) {
    // Gauss-Jordan with partial pivoting on [M | I].
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? matrix[4 * i + j] : (j - 4 == i ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // A column without a usable pivot means a singular matrix. The negated test stops on NaN
        // too, and inverse has not been written yet.
        if (!(std::fabs(a[pivot][c]) > 1e-300)) return false;
        if (pivot != c)
            for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
        // The pivot is saved first because the loop overwrites a[c][c] at j = c; f below is saved
        // for the same reason.
        double d = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= d;
        // Clearing the column above the pivot as well as below leaves the identity on the left, so
        // no back substitution is needed.
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) inverse[4 * i + j] = a[i][4 + j];
    return true;
}

// Compares element by element with an absolute tolerance, so translations and rotation terms share
// one limit. A NaN element makes the matrices unequal.
bool MTX4_is_equal(const double a[16], const double b[16], double tolerance) {
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance)) return false;
    return true;
}
