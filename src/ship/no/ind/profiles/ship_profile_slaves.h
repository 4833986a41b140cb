// What making an older profile's slave chain takes beyond one builder: the
// last slave filled from the profile, the order and settings in which the
// slaves hang on the profile, the body's layer and colour, the guide offset
// sets, the sweep's orientation, and whether two sections give the same
// chain.
#pragma once
#include "vemo/types.h"

namespace Vemo {
class CM_part;
namespace ModlSurfaceJA {
class SweptBuilder;
}
namespace Ship {
class Profile;

// The profile's last slave (the one it has, or a new record of the part
// named as its parameters name themselves, included and applied) takes the
// profile's kind, section, flags, library names, plate and taper
// expressions, frame, sketches and the tags of the body, the end cuts, the
// divide faces, the tapers and the profile's own record; it becomes the
// profile's last feature. A failed include or apply raises its code with
// the source.
void ProfileFillLastSlave(Profile* p, CM_part* part, const char* source);
// Every slave of the profile's record is released, then the ones the
// profile records hang on it again in their fixed order with their
// settings: the offset curve, the curve lengths, the frames (the section
// frame only when the section follows the face normal), the body, the
// end-cut sketches and extrusions, the divide datums and faces, the tapers
// and the last slave.
void ProfileAttachSlaves(Profile* p, bool faceNormal);
// Moves the body to the layer (when at least 1; a hidden layer becomes
// visible) and gives it the colour (when at least 0).
void ProfilePlaceBody(tag_t body, int layer, int colour);
// A new guide offset set of the part over a copy of the section, its
// distance following the expression of that name, through the host's "Part"
// interface; and its side through the "ExpressionSectionSet" interface.
tag_t ProfileOffsetSet(tag_t part, tag_t section, const char* distanceName);
void ProfileOffsetSetReverse(tag_t set, bool reverse);
// Whether two sections give one chain of the same curves in the same order.
bool ProfileSectionsChainAlike(tag_t a, tag_t b);
// The sweep's sections follow the normals of the faces of the collector,
// unless the faces are planar or chosen frames turn the sections.
void ProfileSweepOrientation(ModlSurfaceJA::SweptBuilder* b, bool planar, bool chosenFrames, tag_t faces);

}  // namespace Ship
}  // namespace Vemo
