// Objects asleep: a tag whose object no longer takes part in the model but
// which undo can bring back. A deleted object stays asleep for as long as an
// undo mark keeps it (OM_delete_object with a mark open); a face or edge is
// asleep while it is lost, its body rebuilt without it (vemo/body_topology.h:
// it never binds to another kernel face, but undo of the rebuild brings its
// own back). What such an object carried is still there to be asked, so that
// a caller holding the old tag can look for what took its place.
#pragma once
#include <cstdint>
#include <vector>

#include "vemo/attr.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

// Whether the tag's object is deleted and kept by the undo log; with the
// partition it belonged to. False for tag 0, a live object and one gone for
// good (deleted without a mark, or let go by the log).
bool OM_ask_asleep_partition(tag_t tag, std::uint32_t* partition);

// Whether the object is asleep (above). An occurrence answers for itself:
// callers that mean its prototype ask for the prototype.
bool OBJ_is_asleep(tag_t object);
// The part an object lies in, asleep or awake; null for tag 0 and for an
// object gone for good.
Vemo::PART_part* OBJ_ask_part_of_asleep(tag_t object);

namespace Vemo {
namespace Attr {
// The user attributes of an object, asleep or awake: a live object's own
// (a lost face keeps its attributes); for a deleted object kept for undo,
// those it carried when it was deleted, as undo would give them back. Empty
// for tag 0 and for an object gone for good.
std::vector<UserAttribute> GetUserAttributesOfAsleep(tag_t object);
}  // namespace Attr
}  // namespace Vemo
