// The intersection of a line with a plane.
#include <cmath>

#include "vemo/surface_props.h"

bool MODL_intersect_line_plane(const double point[3], const double direction[3], const double origin[3],
                               const double normal[3], double tolerance, double at[3]) {
    double dn = 0, dd = 0, nn = 0, on = 0;
    for (int i = 0; i < 3; ++i) {
        dn += direction[i] * normal[i];
        dd += direction[i] * direction[i];
        nn += normal[i] * normal[i];
        on += (origin[i] - point[i]) * normal[i];
    }
    if (dd <= 0 || nn <= 0) return false;
    // |d.n| / (|d| |n|) is the sine of the angle between line and plane.
    if (std::fabs(dn) <= tolerance * std::sqrt(dd * nn)) return false;
    double t = on / dn;
    for (int i = 0; i < 3; ++i) at[i] = point[i] + t * direction[i];
    return true;
}
