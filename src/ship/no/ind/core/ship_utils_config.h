// The module's key/value configuration files, kept in the folder named by
// RAREVIRE_CONFIG_DIR.
#pragma once
#include "ship/no/ind/core/ship_export.h"

// The value of the first line of the file that contains the key (its second
// blank-separated word), as a new host string (SM_free); "" when the file
// cannot be opened, no line holds the key, or the line has no second word.
// A file name that would leave the configuration folder is not opened.
KEELFORM_EXPORT char* SHIP_UTILS_get_value_from_file(const char* fileName, const char* key);
