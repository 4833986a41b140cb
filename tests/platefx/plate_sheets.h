// Fixtures of the plate engine's tests: mould sheets, datum planes and
// collectors of the fixture part (millimetres), and a count of what the
// kernel holds.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace PlateFx {

// A planar kernel sheet x0..x0+lx, y0..y0+ly at height z, normal +z.
tag_t KernelSheet(double x0, double y0, double lx, double ly, double z = 0);
// The same held by a body object of the work part; its host face.
tag_t SheetFace(double x0, double y0, double lx, double ly, double z = 0);
// A face collector holding references to the host faces (and datum planes:
// their face references) in the given order.
tag_t Collector(const std::vector<tag_t>& facesAndPlanes);
// A datum plane of the work part.
tag_t DatumPlane(double x, double y, double z, double nx, double ny, double nz);
// A section of line curves of the work part through the points in order
// (closed back to the first when `closed`).
tag_t LineSection(const std::vector<std::vector<double>>& points, bool closed);
// Bodies the kernel session holds, and its free geometry.
int SessionBodyCount();
int SessionGeometryCount();

}  // namespace PlateFx
