// Where the standard-part builders place instances and how they find the
// parts and groups of placed ones.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include <string>

#include "vemo/types.h"

namespace Vemo {
class PART_part;
namespace Ship {

// The ship context's container part when one is set, else the work part.
KEELFORM_EXPORT PART_part* StdPartTargetPart();
// The part a tag stands for: a part itself, the child part of an instance,
// the part of a part occurrence, the part of an object (occurrences taken by
// their prototypes). Null for anything else.
KEELFORM_EXPORT PART_part* StdPartPartOf(tag_t object);
// The base name of a part: its name (the file name without folder and
// extension), or with product-data management the item id its file names.
KEELFORM_EXPORT std::string StdPartBaseName(PART_part* part);
// The group among the loaded parts' groups that lists the parameter object,
// NULL_TAG when none does.
KEELFORM_EXPORT tag_t StdPartGroupOf(tag_t apo);

}  // namespace Ship
}  // namespace Vemo
