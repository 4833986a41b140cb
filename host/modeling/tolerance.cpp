// The modelling angle tolerance.
#include "vemo/modeling_tolerance.h"

#include "vemo/error.h"

namespace {
// Half a degree: normals of faces that a user takes for parallel, as the
// host's modelling preferences give by default.
double g_angleTolerance = 0.5;
}  // namespace

double MODL_ask_angle_tolerance() { return g_angleTolerance; }

void MODL_set_angle_tolerance(double degrees) {
    if (!(degrees >= 0.0)) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The angle tolerance must not be negative.");
    g_angleTolerance = degrees;
}

// Values that differ only by the rounding of a few operations on doubles.
double MODL_ask_number_tolerance() { return 1e-10; }
