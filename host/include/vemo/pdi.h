// The part-number service of product-data management: numbers for new parts
// before any item is made for them.
#pragma once

// A new part number (host memory the caller frees with SM_free): the next
// number of the item type's counter ("<type>" and six digits; each call
// takes one), the store's default part type for an empty or null type. The
// store numbers parts by type alone: a non-empty name is refused with
// ERROR_INVALID_ARGUMENT. 0 with *number; otherwise the code (among them
// PDM_ERR_NOT_ACTIVE without product-data management and ERROR_NULL_PTR for
// a null output) and *number null.
int PDI_ask_new_part_number(const char* itemType, const char* name, char** number);
