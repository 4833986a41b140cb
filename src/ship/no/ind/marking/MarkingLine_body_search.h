// The marking lines' search for candidate bodies under a part.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// Appends the bodies of the kind under the part that belong to a ship
// component: occurrences whose component part, and (with
// `includeNonOccurrences`) bodies whose own part, carries a string attribute
// titled with the "COMPONENT_ASSY" value of the manufacturing configuration
// or titled "BREL_I_NAME". The two flag words are combined and handed to the
// body collectors.
KEELFORM_EXPORT void MarkingLine_CollectBodies(tag_t part, SHIP_bodyType_e_t kind, bool includeNonOccurrences,
                                               int flags, int moreFlags, std::vector<tag_t>& bodies);
KEELFORM_EXPORT void MarkingLine_GetBodies(tag_t part, SHIP_bodyType_e_t kind, bool includeNonOccurrences,
                                           std::vector<tag_t>& bodies);
KEELFORM_EXPORT void MarkingLine_GetBodies(tag_t part, SHIP_bodyType_e_t kind, std::vector<tag_t>& bodies);
