// What the older profile cutout, its builder and its conversion ask of the
// profile body a cutout is made for: the faces of its roles ("MK_TYPE"),
// the edge where two of them meet, whether that edge is straight, the
// library name of its section, and on which side the library section is
// placed along its guide curve.
#pragma once
#include <string>

#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The body's first face (kernel order) whose "MK_TYPE" is exactly the role;
// 0 when none.
tag_t ProfileCutoutFaceOfRole(tag_t body, const char* role);
// How many faces of the body have the role, compared without regard to
// case; the last of them through `last` (0 when none).
int ProfileCutoutCountFacesOfRole(tag_t body, const char* role, tag_t* last);
// The first edge of the first face (in its edge order) that is also an edge
// of the second; 0 when none.
tag_t ProfileCutoutCommonEdge(tag_t first, tag_t second);
// True for an edge without a kernel edge, and for an edge on a line.
bool ProfileCutoutEdgeIsLinear(tag_t edge);
// Whether the profile body runs straight: exactly one moulding-line face, at
// least one base-line face (the last of them), and the edge they share is
// straight.
bool ProfileCutoutBodyIsLinear(tag_t body);
// The library name "<parameter>_<size>_<cutout size>" from the body's
// "VUZ_PARAMETER" and "VUZ_SIZE" (a missing one counts as empty); false
// (name empty) when the body has neither.
bool ProfileCutoutLibraryName(tag_t body, const std::string& cutoutSize, std::string* name);
// Whether the library section is placed flipped: the body's library answer
// for "<parameter>_<size>" of "ProfileLib" (false without either attribute)
// against the side the guide section's start tangent turns to on the
// nearest face of the collector, seen from the body's moulding-line face.
// False when the section has no curve or the collector no face.
bool ProfileCutoutIsFlipped(tag_t body, tag_t guideSection, tag_t selectFaces);

}  // namespace Ship
}  // namespace Vemo
