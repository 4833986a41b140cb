// Geometric questions about a finished profile solid that lists, checks and
// the manufacturing preparation ask. The solid's faces carry their roles as
// the host attribute "MK_TYPE" or the kernel attribute "RAREVIRE/MK_TYPE".
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// The length of a profile solid in part units: 0 unless the body (the
// prototype of an occurrence) is a shown solid body with a kernel body.
// A straight profile (its moulding faces flat together and its base-line
// faces flat together, within the tolerance in part units) is as long as
// the largest extent of its non-aligned box; a bent one is measured along
// the edges where its moulding and base-line faces meet; a body without
// those roles along its longest chain of edges that run on within 15
// degrees. The last two add what the body reaches beyond the ends of the
// measured line. A host error on the way is reported and leaves 0.
KEELFORM_EXPORT double SHIP_UTILS_GetProfileLength(tag_t body, double flatTolerance);
