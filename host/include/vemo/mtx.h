// Matrices of the host's geometry interfaces: 3x3 rotations and 4x4
// transforms, both stored by rows. A 4x4 transform maps a point p to
// R p + t: its rows are (R row i, t_i) and the last row is 0 0 0 1.
#pragma once

// The rotation whose rows are the unit x axis, the unit y axis made
// perpendicular to x within the plane of the two, and x cross y; false
// (matrix untouched) for a zero x or a y that is zero or along x.
bool MTX3_init(const double x[3], const double y[3], double matrix[9]);

// A rotation whose z row is the unit z given and whose x and y rows complete
// it right-handedly; false (matrix untouched) for a zero z.
bool MTX3_init_z(const double z[3], double matrix[9]);

// The rotation by the angle (radians, right-handed) about the axis through
// the origin; false (matrix untouched) for a zero or non-finite axis.
bool MTX3_rotation_about_axis(const double axis[3], double angle, double matrix[9]);
// The vector turned by the rotation: matrix times vector (the result may be
// the input).
void MTX3_vec_multiply(const double vector[3], const double matrix[9], double result[3]);

void MTX4_identity(double matrix[16]);
// The frame of a coordinate system: the transform that carries the
// system's own coordinates into the model (its columns are the axes of
// MTX3_init, its translation the origin); false as MTX3_init.
bool MTX4_frame(const double origin[3], const double x[3], const double y[3], double matrix[16]);
// The transform that carries the coordinate system `from` (origin, x and y
// axes) onto `to`; false when either system has no axes.
bool MTX4_csys_to_csys(const double fromOrigin[3], const double fromX[3], const double fromY[3],
                       const double toOrigin[3], const double toX[3], const double toY[3], double matrix[16]);
// a times b (b is applied first); the result may be either input.
void MTX4_multiply(const double a[16], const double b[16], double product[16]);
// The inverse; false (inverse untouched) for a singular matrix.
bool MTX4_invert(const double matrix[16], double inverse[16]);
// Whether every element differs by at most the tolerance.
bool MTX4_is_equal(const double a[16], const double b[16], double tolerance);
