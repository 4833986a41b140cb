/*
 * Hands out the next part number of an item type, or of the store's default type when none is
 * given, as a copy the caller owns; a request that already brings a name is refused.
 */
#include <string>

#include "vemo/error.h"
#include "vemo/pdi.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

int PDI_ask_new_part_number(const char* itemType, const char* name, char** number) {
    if (!number) return ERROR_NULL_PTR;
    *number = nullptr;
    if (!ZANMGR_is_active()) return PDM_ERR_NOT_ACTIVE;
    if (name && *name) return ERROR_INVALID_ARGUMENT;
    std::string type = itemType ? itemType : "";
    if (type.empty())
        if (int code = ZANMGR_ask_default_part_type(&type)) return code;
    std::string assigned;
    if (int code = ZANMGR_assign_part_number(type.c_str(), &assigned)) return code;
    *number = SM_string_copy(assigned.c_str());
    return 0;
}
