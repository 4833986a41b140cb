// The marking lines' search for candidate bodies under a part.
#pragma once
#include <string>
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
// The pieces of that search: the configured attribute title (read each
// time), whether bodies are searched for collaborative design (every body
// of the kind is a ship body then), and whether one body's component (or
// part, for a body that is no occurrence when those count) carries the title
// or "BREL_I_NAME".
KEELFORM_EXPORT std::string MarkingLine_ComponentTitle();
KEELFORM_EXPORT bool MarkingLine_IsCollaborativeDesign();
KEELFORM_EXPORT bool MarkingLine_JudgedShipBody(tag_t body, bool includeNonOccurrences, const std::string& title);
