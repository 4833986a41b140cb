// The type and size lists of the template library as the menus offer them:
// the names a shipyard hides through its exclusion files, the list readers
// that leave those names out, and whether a library list is loaded at all.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/text.h"
#include "vemo/ustring.h"

// Library kinds ("Features.ShipDesign.UpdateShipLibraryBuilder.ShipLibOptionType").
enum JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type : int {
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Profile = 0,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Belt = 1,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Cutout = 2,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Endcut = 3,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Support = 4,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_SupportCap = 5,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_WeldOnEdge = 6,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Bracket = 7,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_WeldAlongEdge = 8
};

// Appends the names the kind's exclusion file (in the folder of
// RAREVIRE_CONFIG_DIR) excludes: of every line holding "EXCLUDE", its second
// blank-separated word, read whole. A kind without a file, a missing folder
// variable or a file that cannot be read add nothing.
KEELFORM_EXPORT void SHIPZR_get_excluded_sketch_set(int kind, std::vector<Vemo::UString>& names);
// Whether a name of the set equals the name exactly (letter case counts).
KEELFORM_EXPORT bool SHIPZR_is_sketch_excluded(const std::vector<Vemo::UString>& names, const Vemo::UString& name);

// The strings of a list rule that the set does not name: `kept` (host
// copies, `count` of them) and one flag per element (false for a name of the
// set and for an element that is no string, which makes the result -1). The
// flags are handed out whenever the rule evaluated, also with -1; the
// readers' codes otherwise (vemo rule bridge conventions).
KEELFORM_EXPORT int SHIPZR_ask_valid_options_list(const TEXT_s* rule, const std::vector<Vemo::UString>& names,
                                                  int* count, char*** kept, bool** kept_flags);
// The size lists of the kept types: slot k of `counts` and `lists` (one slot
// per element of the outer list, host memory) holds the sizes of
// kept_types[k] that the set does not name as "<type>_<size>", each in a
// fresh SHIPZR_TEXT_BUFFER buffer of persistent memory. Elements whose flag
// is false are skipped; a kept element that is no list makes the result -1
// and uses no slot.
KEELFORM_EXPORT int SHIPZR_ask_zr_valid_string_list_of_lists(const TEXT_s* rule,
                                                             const std::vector<Vemo::UString>& names,
                                                             const bool* kept_flags, char** kept_types, int** counts,
                                                             char**** lists);

// Whether the template-library instance exists in the work part and the
// named rule of it holds something (a non-empty list or text).
KEELFORM_EXPORT bool SHIPZR_is_library_loaded(const Vemo::UString& rule);
KEELFORM_EXPORT bool SHIPZR_is_library_loaded(const char* rule);

// The types of a library kind (rule of the types) and, per type, its sizes
// (rule of the size lists), with the sketches the kind's exclusion file
// names left out, each type's sizes in the slot of that type (an empty list
// where the rule gives none). False, with nothing read, without an instance
// of the template-library class in the work part.
KEELFORM_EXPORT bool SHIPZR_ask_library_type_lists(int kind, const char* typesRule, const char* sizesRule,
                                                   std::vector<std::string>* types,
                                                   std::vector<std::vector<std::string>>* sizes);
