// Planes shared by the sheet services (sheet_utils.cpp, trimsheet.cpp).
#pragma once
#include "vemo/types.h"

namespace Vemo {
namespace Modeling {

// The unit vector; MODL_ERR_BAD_VECTOR naming `what` ("The ... normal") for
// none or one without length.
void SheetUnitNormal(const double normal[3], double unit[3], const char* what);
// A free kernel plane through the point (part units, times `scale` for
// kernel units) facing along the unit normal, its x axis (handed out) along
// the global axis that lies most across the normal, so that sheets on axis
// planes have edges along the axes. The caller deletes it.
tag_t SheetKernelPlane(const double point[3], const double unit[3], double scale, double xAxis[3]);

}  // namespace Modeling
}  // namespace Vemo
