// A set of tags handed out as a host array, the way host interfaces take lists.
#pragma once
#include <set>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// `count` is the set's size and `array` a new host-memory array of the tags
// in ascending order (null for an empty set); the caller frees it with SM_free.
KEELFORM_EXPORT void TagSetToArray(const std::set<tag_t>& tags, int* count, tag_t** array);

}  // namespace Ship
}  // namespace Vemo
