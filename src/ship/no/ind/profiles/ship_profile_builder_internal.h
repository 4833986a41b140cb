// What the older profile's builder shares between its commit, its slaves,
// its frames and its preview: guide chains and their measures, sections of
// the builder's tolerances, the library section's height, the placement
// face's normal, and copies of a profile's expressions.
#pragma once
#include <string>
#include <vector>

#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
class EXP_expression;
class SC_section;
namespace ShipJA {
class SizeList;
}
namespace Ship {
class Profile;

// Vector arithmetic of frames.
Math::Vector3 ProfileAdd(const Math::Vector3& a, const Math::Vector3& b);
Math::Vector3 ProfileScale(const Math::Vector3& a, double s);
double ProfileDot(const Math::Vector3& a, const Math::Vector3& b);
Math::Vector3 ProfileCross(const Math::Vector3& a, const Math::Vector3& b);
// Unit length; unchanged when (nearly) zero.
Math::Vector3 ProfileUnit(const Math::Vector3& a);
// A new coordinate system of the work part at the origin with the axes.
tag_t ProfileFrameAt(const Math::Vector3& origin, const Math::Vector3& x, const Math::Vector3& y);
// The datum plane the collector begins with: the first plane of a first
// rule of datum planes, or the plane of its first object when that is a
// datum plane's reference (as a journal's pick stores it); 0 otherwise.
tag_t ProfilePlacementPlane(tag_t collector);
// Whether the collector holds anything to stand on: a face, or a datum
// plane held as such or through its reference.
bool ProfileHasPlacement(tag_t collector);
// Whether the collector's faces are planar: nothing to stand on, a first
// datum plane, or faces that all lie on planes (a face whose surface cannot
// be had is passed over).
bool ProfileFacesArePlanar(tag_t collector);

// A new section of the work part with the builder's tolerances: chaining
// 0.95 x distance, the host's distance and angle tolerances.
SC_section* ProfileBuilderNewSection();
// A new size list holding the names.
ShipJA::SizeList* ProfileBuilderSizeList(const std::vector<std::string>& names);
// The value of an expression; 0 for none.
double ProfileBuilderValue(const EXP_expression* e);
// The value of a formula in the work part; 0 when it gives none.
double ProfileBuilderValueOf(const std::string& formula);
// The chains of a section's output (none for a null section).
std::vector<std::vector<tag_t>> ProfileBuilderChains(const SC_section* section);
bool ProfileBuilderIsLine(tag_t curve);
// Whether every member of the chain meets the next end to end within the
// tolerance.
bool ProfileBuilderChainConnected(const std::vector<tag_t>& chain, double tolerance);
double ProfileBuilderChainLength(const std::vector<tag_t>& chain);
// The chain's free ends in its running order.
void ProfileBuilderChainEnds(const std::vector<tag_t>& chain, double start[3], double end[3]);
double ProfileBuilderDistance(const double a[3], const double b[3]);
// The chain's curves as one element of the section (tolerances 1e-8, 1e-8
// and 1e-10).
void ProfileBuilderAddChain(tag_t section, const std::vector<tag_t>& chain);
// The extents of the library section `name` of the library: its lines'
// start points and the extreme points of its circles its arcs pass (an
// arc past 360 degrees its circle's rightmost point); minimums start at
// 10000, maximums at 0. False, with those starts, when the library gives
// nothing or does not hold the name.
bool ProfileSectionExtents(const char* library, const char* name, double* minX, double* maxX, double* minY,
                           double* maxY);
// The height of the library section `name` of the library ("ProfileLib" or
// "BeltLib") measured in y, its leftmost x to *offset. A library that gives
// nothing, or a name it does not hold, gives 0 with *offset as it was.
double ProfileBuilderLibraryHeight(const char* library, const char* name, double* offset);
// The normal of the placement faces of the collector at the point (the
// direction of the datum plane it begins with); raises 674604 without a
// face.
Math::Vector3 ProfileBuilderFaceNormal(tag_t collector, const Math::Point3& point);
// The profile's nine expressions replaced by copies of their own (same part,
// formula and unit).
void ProfileBuilderCopyExpressions(Profile* p);
// A copy of the expression: same part, formula and unit.
EXP_expression* ProfileBuilderCopyExpression(const EXP_expression* e);
// The sketch of a sketch feature (0 for none).
tag_t ProfileBuilderSketchOf(tag_t sketchFeature);

}  // namespace Ship

namespace ShipJA {

// Where the profile builder's sources raise from.
constexpr char kProfileBuilderSource[] = "src/ship/no/ind/ShipJA_ProfileBuilder";
// Taper types of a profile end.
constexpr int kProfileTaperExtend = 1;
constexpr int kProfileTaperTrimAndExtend = 2;

}  // namespace ShipJA
}  // namespace Vemo
