// The text a label shows for an attribute title of a part.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// A new host text (the caller frees it with SM_free): the object's string
// attribute of that title when it has one; for a title beginning with
// "PART_NAME" the file name of the object's part without a leading "@DB/";
// otherwise the title between "<?" and "?>".
KEELFORM_EXPORT char* SHIP_UTILS_AttributeToText(const char* title, tag_t object);

}  // namespace Ship
}  // namespace Vemo
