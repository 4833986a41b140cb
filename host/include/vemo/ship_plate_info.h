// Ship-plate information of the sheet-metal services: the material, grade and
// thickness a plate feature gives the kernel body it builds, so that what is
// placed on the plate later (stiffeners) can ask the plate's body for them.
// The information is a kernel attribute of the body, so it follows the body
// through copies, saving, loading and undo.
#pragma once
#include "vemo/types.h"

// Gives the kernel body the information, replacing what it had. Null names
// are taken as empty. 0, or ERROR_INVALID_ARGUMENT for a tag that is no live
// kernel body.
int set_ship_plate_info_qg_body(tag_t kernelBody, const char* material, const char* grade, double thickness);

// The information of a body object (or of its kernel body, or a body
// occurrence): `found` tells whether it has any; when it has, the names come
// as new host strings (SM_free) and the thickness as it was given. Outputs
// may be null. 0, or ERROR_INVALID_ARGUMENT for a tag that is neither a body
// object with a live kernel body nor a live kernel body; nothing is found
// then.
int get_ship_plate_info_from_body(tag_t body, bool* found, char** material, char** grade, double* thickness);
