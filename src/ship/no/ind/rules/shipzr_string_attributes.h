// String attributes of host objects as the rule-language bridge and the
// features read them.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// True with a copy of the value (host memory, SM_free) when the object has a
// string attribute of the title; false with a copy of "" otherwise. The value
// may be null when the caller wants only the answer.
KEELFORM_EXPORT bool SHIPZR_get_string_attribute(tag_t object, const char* title, char** value);
// The same operation under its utilities name.
KEELFORM_EXPORT bool SHIP_UTILS_ask_attribute_value(tag_t object, const char* title, char** value);
