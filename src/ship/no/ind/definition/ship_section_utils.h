// What the ship section, its last slave and its builder share: planes by
// name, the corner where three planes meet, boxes of bodies in a frame of
// the grid's main planes, and the refresh of a section reference set.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class PART_part;
class EXP_expression;
namespace Ship {
class ShipGridSorter;

namespace Section {

// The first datum plane of the part whose object name is the text; NULL_TAG
// when none bears it (or for an empty text).
tag_t FindPlaneByName(const PART_part* part, const std::string& name);
// A datum plane's point and normal; false for a missing plane.
bool PlaneOf(tag_t plane, double point[3], double normal[3]);
// The point where the three planes meet: the line of the first two, then
// that line with the third. False when a plane is missing or two of them
// give no single point.
bool Corner(tag_t a, tag_t b, tag_t c, double corner[3]);
// The value of an offset expression (0 without one).
double OffsetValue(const EXP_expression* offset);

// The box of a kernel body in the frame at `origin` with z axis `z` and x
// axis `x` (part units in, part units out: low x, y, z, high x, y, z).
bool BoxInFrame(const PART_part* part, tag_t kernelBody, const double origin[3], const double z[3],
                const double x[3], double box[6]);

// Whether the body object is a solid body of a feature of the part.
bool IsSolidBody(tag_t body);
// The body objects that the part's features build, in history order.
std::vector<tag_t> BodiesOfPart(const PART_part* part);

// The section reference set of the work part named `setName` (made at the
// origin with an identity matrix when missing), brought up to date with the
// bodies: each body goes to the section volume layer and colour, and the
// grid planes whose coordinates lie inside its box (within the distance
// tolerance) join the set, with the planes named in `extraX` right after the
// X planes and those of `extraZ` after the Z planes, then the main and limit
// planes the sorter has. With `withSheets`, a sheet body of the grid whose
// name a retained plane bears joins too. Members neither retained nor among
// the bodies leave the set. A grid without its main planes retains no plane
// by position. An empty name refreshes nothing and gives NULL_TAG.
struct RefreshInput {
    std::string setName;
    std::vector<tag_t> bodies;
    std::string yIndexName;
    std::vector<std::string> extraX, extraZ;
    bool withSheets = false;
};
tag_t RefreshSectionSet(PART_part* work, const ShipGridSorter& sorter, const RefreshInput& in);

// The leaf of a path without its directory and extension.
std::string LeafName(const std::string& path);

}  // namespace Section
}  // namespace Ship
}  // namespace Vemo
