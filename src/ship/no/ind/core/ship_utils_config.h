// The module's key/value configuration files, kept in the folder named by
// RAREVIRE_CONFIG_DIR ("rarevire_manufacturing_config.dat" and the files the
// knowledge rules name).
//
// A file holds one entry a line: the key as the line's first blank-separated
// word, then its value as the second word. Any other line (comments, blank
// lines, entries of other keys) is passed over.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"

// The value of the first line whose first word is the key, as a new host
// string (SM_free). Never fails: "" when the folder variable is not set, the
// file name leaves the folder (an absolute name or a ".." step, which is also
// noted in the system log), the file cannot be opened, no line has the key,
// or that line has no second word. A value that is not UTF-8 is read as
// Latin-1; values are cut to 99 bytes (of UTF-8).
KEELFORM_EXPORT char* SHIP_UTILS_get_value_from_file(const char* fileName, const char* key);

// The manufacturing materials a user picks from: first "" (no material),
// then, in file order, the value of every line of
// "rarevire_manufacturing_config.dat" whose first word is
// "MANUFACTURING_MATERIAL": the rest of the line after the key and the
// blanks or tabs that follow it (trailing blanks dropped), upper-cased
// without splitting a character and cut to 255 bytes; a line with nothing
// after the key adds nothing. Just "" when the
// folder variable is not set or the file cannot be opened.
KEELFORM_EXPORT std::vector<std::string> SHIP_UTILS_ask_manufacturing_materials();

// The layer that prepared flat solids go on, read from "FLAT_SOLID_LAYER" of
// "rarevire_manufacturing_config.dat" by every reader of the key alike: 0
// when the key is not set; a value that is not a user layer (digits only,
// 1 to 256) is the default layer 61, where plate preparation puts them.
KEELFORM_EXPORT int SHIP_UTILS_ask_flat_solid_layer();

// Where a file lies against a folder once every link of both is followed:
// a file a user or rule names is confined to its folder by its real place,
// since a link inside the folder may lead out of it. Missing when the file
// does not exist; Outside when it lies elsewhere or the folder does not
// exist.
enum class SHIP_UTILS_RealPlace { Missing, Inside, Outside };
KEELFORM_EXPORT SHIP_UTILS_RealPlace SHIP_UTILS_ask_real_place(const std::string& file, const std::string& folder);
