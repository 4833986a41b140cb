// Direction objects made by programs and journals through the part's
// direction collection, as they make points and planes.
#pragma once
#include "vemo/types.h"

// "DirectionCollection(part).CreateDirection(origin, vector)", the journalled
// call behind the member: a direction object of the part (a PART_part) as
// DIRR_create_doubles makes it. 0 or the code of the failure.
int XJA_DIRECTION_COLLECTION_create_direction(void* part, const double origin[3], const double vector[3],
                                              tag_t* direction);
