/*
 * Looks up a string attribute and, if the caller passes a place for it, copies its UTF-8 text to
 * host memory whether or not it was found.
 */
#include "ship/no/ind/rules/shipzr_string_attributes.h"

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/sm.h"

bool SHIPZR_get_string_attribute(tag_t object, const char* title, char** value) {
    Vemo::UString text;
    bool found = Vemo::Ship::SHIP_UTILS_GetAttributeValue(object, title, &text);
    if (value) *value = SM_string_copy(text.utf8_str());
    return found;
}

bool SHIP_UTILS_ask_attribute_value(tag_t object, const char* title, char** value) {
    return SHIPZR_get_string_attribute(object, title, value);
}
