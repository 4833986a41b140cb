// Linked wireframe objects: features of a part that keep a point, a
// direction or a curve of their own where an object of another part (or of
// the same part) is, and follow it. They complete the linked faces, bodies
// and datum planes of vemo/link.h for what builders take from other parts:
// points, direction objects, curves and the edges of bodies.
//
// The link names its source by the source part's name and by something that
// survives saving and loading either part:
//   - a point of a point feature: the feature's time stamp; any other point:
//     its place among the part's points of no point feature;
//   - a direction object: its place among the part's direction objects;
//   - a curve a feature produced (its dependent-curve link): the feature's
//     time stamp and the curve's place among that feature's curves; any other
//     curve: its place among the part's curves of no feature;
//   - an edge of a feature's body: the time stamp of the record that builds
//     the body and the face labels of the edge's two faces (its place among
//     the body's edges while the faces carry no labels).
// In the session the link also follows the very object it copied last, so a
// renumbering of the source part's objects never moves it onto another one.
//
// Each build copies what the source is now into the link's own object (which
// keeps its tag): a point its position, a direction its direction and
// origin, a curve or an edge its kernel curve and interval; positions are
// carried from the source part's units into the link part's. A link whose
// source part is not loaded or that no longer finds its source fails to
// build with FERREL_ERR_SOURCE_LOST and keeps its object as it was. After
// every update the links whose source changed in another part are built
// again, and what uses them is marked for the next update.
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

// What a linked object copies (the numbers go on from vemo/link.h's kinds).
enum {
    FERREL_LINK_POINT = 4,      // a point object, kept as a point
    FERREL_LINK_DIRECTION = 5,  // a direction object, kept as a fixed direction
    FERREL_LINK_CURVE = 6,      // a curve object, kept as a curve
    FERREL_LINK_EDGE = 7        // an edge of a feature's body, kept as a curve
};

// The kind of object link the source would make (one of the kinds above),
// 0 for anything else. An occurrence answers for its prototype.
int FERREL_ask_object_link_kind_of(tag_t source);

// A new linked object in the target part copying the source (a point, a
// direction object, a curve, or a host edge of a feature's body; an
// occurrence stands for its prototype), included after the current feature
// and built. 0 and the record, or a code with nothing made:
// FERREL_ERR_NO_TARGET (no target part), FERREL_ERR_SOURCE_LOST (a null or
// dead tag: the source's part is not loaded), FERREL_ERR_BAD_SOURCE (an
// object of another kind, or one the link could not name again: an edge of
// no feature's body), FERREL_ERR_NO_GEOMETRY (a curve or edge without kernel
// geometry), or the failure of the build.
int FERREL_create_linked_object(Vemo::PART_part* target, tag_t source, FEATURE_RECORD** record);

// Whether the record is a linked object, and its kind (0 for other records).
int FERREL_ask_object_link_kind(const FEATURE_RECORD* record);
// The link's own point, direction or curve; NULL_TAG for other records.
tag_t FERREL_ask_linked_object(const FEATURE_RECORD* record);
// What the link copies as it is now; NULL_TAG for other records, and for a
// link whose source part is not loaded or that no longer finds its source.
tag_t FERREL_ask_object_link_source(const FEATURE_RECORD* record);
// The linked-object record that keeps the object (a link's point, direction
// or curve); null for any other tag.
FEATURE_RECORD* FERREL_ask_object_link_of(tag_t object);
