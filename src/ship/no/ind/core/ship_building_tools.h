// Building tools: a design element (a part of the ship assembly) carries its
// model twice, the design state and the manufacturing state, each in a
// feature group of its own ("Design", "Manufacturing") that makes a body. The
// part's attribute "MANUFACTURING_MODE" ("ON", "OFF") says which state it is
// in. These tools find the groups and their bodies, read and write the mode,
// show one body and blank the other, make a group the active one, refresh the
// part navigator through a callback the user interface registers, and list
// the design elements of the displayed assembly by mode.
//
// A tag that is an occurrence stands for the part of that occurrence unless a
// function says otherwise. Tag lists keep insertion order.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

typedef void (*SHIP_BUILDING_TOOLS_UpdatePartNAV_fn)(tag_t object);

// -1 not set (no attribute or another value), 0 design ("OFF"), 1
// manufacturing ("ON"); values compare ignoring case.
KEELFORM_EXPORT int SHIP_BUILDING_TOOLS_GetMfgMode(tag_t element);
// Writes "OFF" for 0 and "ON" for 1; other modes write nothing.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_SetMfgMode(tag_t element, int mode);
// Loads the part the element stands for fully when it was opened partly; a
// failed load raises the host's code ("Failed to load part.").
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_FullyLoadPart(tag_t element);
// The design and manufacturing groups (record tags), 0 when not found.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_GetFeatureGroup(tag_t element, tag_t* designGroup, tag_t* manufacturingGroup);
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_SetActiveFeatureGroup(tag_t element, bool manufacturing);
// Append the bodies of a feature and its sub-features (depth first), of
// every member of a group.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_GetFeatureBodyEids(tag_t feature, std::vector<tag_t>& bodies);
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_GetFeatureGroupBodyEids(tag_t group, std::vector<tag_t>& bodies);
// The design and manufacturing bodies (the caller sets both to 0 first) and,
// when a list is given, the other bodies of the element; occurrences for an
// occurrence.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_GetBodyEid(tag_t element, tag_t* designBody, tag_t* manufacturingBody,
                                                    std::vector<tag_t>* others);
// Shows the manufacturing body and blanks the design body (hide) or the
// reverse, and sets the mode to match.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_HideDesignFeatureGroup(tag_t element, bool hideDesign);
// Design elements of the displayed assembly: 0 in design mode, 1 in
// manufacturing mode, 2 with a known mode, 3 all.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_FindAllDE(int filter, std::vector<tag_t>& elements);
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_UpdateDisplayInPartNAV(tag_t part);
// A null callback leaves the registered one in place.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_SetUpdatePartNAVPointer(SHIP_BUILDING_TOOLS_UpdatePartNAV_fn callback);
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_CallUpdatePartNAVPointer(tag_t object);
KEELFORM_EXPORT bool SHIP_BUILDING_TOOLS_IsAlreadyExist(const std::vector<tag_t>& list, tag_t tag);
// Sets the work view's rendering style (-1 stands for 0) and returns the one
// it had; a view already in the style is left untouched.
KEELFORM_EXPORT int SHIP_BUILDING_TOOLS_SetRenderingStyle(int style);
// Opens the manufacturing list in the host's visual reporting.
KEELFORM_EXPORT void SHIP_BUILDING_TOOLS_List();

}  // namespace Ship
}  // namespace Vemo
