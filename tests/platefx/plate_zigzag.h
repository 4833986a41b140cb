// A zig-zag bent plate built in code for the plate preparation's tests and
// benchmarks: flanges joined by bends that turn left and right in turn.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace PlateFx {

// One piece of the plate's skin in the xz plane (metres): a line from
// (x0, z0) to (x1, z1), or an arc of radius r about (x0, z0) from the angle
// a0 to a1 (angles measured from x towards z).
struct ZigzagPiece {
    bool arc;
    double x0, z0, x1, z1;
    double r, a0, a1;
};
// The skin: `bends` + 1 flanges of length `flange` from the origin along x,
// joined by bends of inner radius `r` turning by `angle` left (towards z)
// and right in turn.
std::vector<ZigzagPiece> ZigzagChain(int bends, double flange, double r, double angle);
// The plate as a kernel body: that skin swept `depth` along y into a sheet
// and thickened by `thickness` (all metres).
tag_t ZigzagPlate(int bends, double flange, double r, double angle, double depth, double thickness);

}  // namespace PlateFx
