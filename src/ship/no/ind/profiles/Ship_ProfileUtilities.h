// Geometric questions about a finished profile solid that lists, checks and
// the manufacturing preparation ask. The solid's faces carry their roles as
// the host attribute "MK_TYPE" or the kernel attribute "RAREVIRE/MK_TYPE".
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The length of a profile solid in part units: 0 unless the body (the
// prototype of an occurrence) is a shown solid body with a kernel body.
// tolerances[0] (part units) is the flatness tolerance and the distance
// within which edge curves are chained; tolerances[1] (part units) the
// accuracy of the curves made of edges. A straight profile (its moulding
// faces flat together and its base-line faces flat together) is as long as
// the largest extent of its non-aligned box; a bent one is measured along
// the edges where its moulding and base-line faces meet, joined into one
// curve (pieces bridged nearest first); a body without those roles along
// its longest chain of edges that run on within 15 degrees. The last two
// add what the body reaches beyond the ends of the measured curve. A host
// error on the way is reported and leaves 0.
KEELFORM_EXPORT double SHIP_UTILS_GetProfileLength(tag_t body, const double tolerances[2]);

// The length (part units) the host measures for a curve or edge; 0 for no
// entity. Raises the host's code for an entity it cannot measure.
KEELFORM_EXPORT double ShipProfile_GetCheckingLength(tag_t entity);
// The straight distance between the two ends of a curve object; 0 for a tag
// that is no curve.
KEELFORM_EXPORT double ShipProfile_GetLinearLength(tag_t curve);
// The bending of a planar curve: the height of its point furthest from its
// chord (signed, positive on the side of n x chord, n being the normal of the
// plane through the start, the point at a fifth of the interval and the end)
// and the distance along the chord from the end to the foot of that point.
// Straight, spatial and closed curves, and tags that are no curve, give 0
// and 0. Raises 690026 when the kernel finds no closest point.
KEELFORM_EXPORT void ShipProfile_GetMaxLengthAndHeightOfBending(tag_t curve, double* length, double* height);
// Whether the body (occurrence allowed) has an end-cut face that is not a
// plain perpendicular cut: its "VUZ_SIZE" or "VUZ_PARAMETER" differs from the
// perpendicular end cut's. False for no body.
KEELFORM_EXPORT bool ShipProfile_ProfileHasEndCut(tag_t body);
// The faces of the body (occurrence allowed) whose "VUZ_TYPE" is "EndCut" or
// the end-cut identifier; a host error on the way is raised again.
KEELFORM_EXPORT std::set<tag_t> ShipProfile_FindProfileEndCutFace(tag_t body);
// Appends the grid frames whose planes cut through the body (a plane only
// touching it, within the distance tolerance, does not count). 0, the grid query's code, or 670333 (nothing
// appended) when an axis of the ship's coordinate system has no length.
KEELFORM_EXPORT int ShipProfile_GetIntersectedFrames(tag_t body, std::vector<SHIP_frame_s>& frames);
// The guide curve of a profile body (occurrence allowed): the line where its
// moulding faces meet its base-line faces, as a curve of the work part on
// layer 257, and its start point. The curve runs along the moulding faces'
// boundary from one end cut to the other; without end cuts it is the edge
// between the first moulding and base-line faces, spanned over every edge
// of the body on its curve. Raises 671342 for a body without a kernel body
// and 670939 when neither gives a curve.
KEELFORM_EXPORT Math::Point3 ShipProfile_CreateGuideCurve(tag_t body, unsigned* curve);
// Whether the faces of the body carrying the attribute value (host title, or
// kernel title) all lie in the region of faces that run on smoothly (within
// 0.5 degrees) from the first of them; false when no face carries it.
KEELFORM_EXPORT bool ShipProfile_AttributeFacesAreConnected(tag_t body, const char* hostTitle,
                                                            const char* kernelTitle, const char* value);
// The bodies of the ship that can carry marking lines: every valid profile
// body, then the valid plate bodies whose "VUZ_TYPE" is the sheet identifier
// or that have a face whose "MK_SIDE" is the cutting side (both ignoring
// case), in their order.
KEELFORM_EXPORT std::vector<tag_t> ShipProfile_find_marking_line_profiles();

}  // namespace Ship
}  // namespace Vemo
