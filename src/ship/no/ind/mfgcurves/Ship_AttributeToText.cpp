/*
 * Tries three sources in turn, the attribute, the part's file name and the bracketed title, and
 * returns a copy of the first that applies.
 */
#include "ship/no/ind/mfgcurves/Ship_AttributeToText.h"

#include <cstring>
#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

char* SHIP_UTILS_AttributeToText(const char* title, tag_t object) {
    const std::string name = title ? title : "";
    UString value;
    if (object && !name.empty() && SHIP_UTILS_GetAttributeValue(object, name.c_str(), &value))
        return SM_string_copy(value.str().c_str());
    // Only the first nine characters count, so "PART_NAME_2" matches too; a null object or a part
    // without a file name gives an empty text here.
    if (name.compare(0, 9, "PART_NAME") == 0) {
        PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
        const char* file = part ? PART_ask_filename_of_part(part) : nullptr;
        std::string text = file ? file : "";
        // "@DB/123/A" becomes "123/A".
        if (text.compare(0, 4, "@DB/") == 0) text.erase(0, 4);
        return SM_string_copy(text.c_str());
    }
    return SM_string_copy(("<?" + name + "?>").c_str());
}

}  // namespace Ship
}  // namespace Vemo
