// Reading the objects of one class in a partition a little at a time, for
// services that keep an index of them.
#pragma once

#include <cstdint>
#include <vector>

#include "vemo/om_object.h"

namespace Vemo {
namespace OM {

// The live objects of exactly the class in the partition whose tags are above
// `after`, in tag order. A new object takes a tag above every tag given
// before, so an index keeps up with the new objects through this without
// reading the others again.
std::vector<Object*> OM_ask_partition_objects_of_class_after(std::uint32_t partition, int classId, tag_t after);

// How many times an object of exactly the class in the partition came back to
// its tag (undo, redo): such an object may lie below the last tag an index
// read, so an index kept with the call above starts again when this moves.
std::uint64_t OM_ask_partition_class_rebinds(std::uint32_t partition, int classId);

// A count that moves whenever an object of exactly the class joins or leaves
// any partition (made, deleted, loaded, closed with its part, or brought back
// or taken away by undo) or is named a root file: what was worked out from
// which objects of the class exist, in what order and by what file names,
// holds while it stays the same.
std::uint64_t OM_ask_class_membership_revision(int classId);
// A count that moves whenever an object of exactly the class leaves its tag
// (deleted, closed with its part, or taken away or replaced by undo), and
// not when one is made: what was worked out from objects of the class being
// alive holds while it stays the same, whatever was made since.
std::uint64_t OM_ask_class_removals(int classId);
// The same moving also whenever an object of the class (or a list it owns) is
// changed: what was worked out from the objects of the class themselves
// holds while it stays the same.
std::uint64_t OM_ask_class_revision(int classId);

}  // namespace OM
}  // namespace Vemo
