// The modelling angle tolerance.
#include "vemo/modeling_tolerance.h"

// Half a degree: normals of faces that a user takes for parallel, as the
// host's modelling preferences give by default.
double MODL_ask_angle_tolerance() { return 0.5; }

// Values that differ only by the rounding of a few operations on doubles.
double MODL_ask_number_tolerance() { return 1e-10; }
