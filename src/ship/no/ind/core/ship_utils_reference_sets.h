// Reference sets of the work part, searches of a part's objects by string
// attribute, anchor points of section sketches, and the line test.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

// Adds the members to the work part's reference set of the name in upper
// case, made with the origin and the orientation (nine values, row by row)
// when there is none. The set's tag, or 0 when there is no work part or the
// set cannot be made (the failure goes to the host's error reporting).
KEELFORM_EXPORT tag_t SHIP_UpdateReferenceSet(const std::vector<tag_t>& members, const UString& name,
                                              const double origin[3], const double matrix[9]);
KEELFORM_EXPORT tag_t SHIP_UpdateReferenceSet(const std::vector<tag_t>& members, const char* name,
                                              const double origin[3], const double matrix[9]);

// Appends the part's objects of the type (and of the subtype, when one is
// given) whose string attribute of the title, upper-cased, equals the value
// ignoring case; true when any was appended.
KEELFORM_EXPORT bool SHIP_CyclePartByTypeAttribute(tag_t part, int type, const int* subtype, const char* title,
                                                   const UString& value, std::vector<tag_t>& objects);

// Appends the bodies of the part or part occurrence whose string attribute
// of a title equals the value ignoring case, once for each title that
// matches.
KEELFORM_EXPORT void SHIP_UTILS_FindSolidsByAttribute(tag_t partOrOccurrence, const std::vector<UString>& titles,
                                                      const char* value, std::vector<tag_t>& bodies);
KEELFORM_EXPORT void SHIP_UTILS_FindSolidsByAttribute(tag_t partOrOccurrence, const char* title, const char* value,
                                                      std::vector<tag_t>& bodies);

}  // namespace Ship
}  // namespace Vemo

// Appends the anchor points (points whose "MK_TYPE" is "ANCHOR_POINT" or
// "DEFAULT_ANCHOR_POINT") of the sketch of a sketch feature, in member order;
// false for tag 0 and a feature without a sketch.
KEELFORM_EXPORT bool SHIP_UTILS_findTotalAnchorPointTag(tag_t sketchFeature, std::vector<tag_t>& points);
// The first anchor point whose name equals the name ignoring case.
KEELFORM_EXPORT bool SHIP_UTILS_findAnchorPointTagByName(tag_t sketchFeature, const Vemo::UString& name,
                                                         tag_t* point);

// Hands the objects to a ship attribute holder of the part, which sets the
// project's custom attributes on them, through the journalled automation
// interfaces ("Features.ShipCollection" CreateShipAttributeHolder,
// "Features.ShipDesign.ShipAttributeHolder" SetAttributesToObjects, "Builder"
// Destroy), so a recorded journal repeats it. A count of 0 or less does
// nothing and gives 0. `showDialog` is set to the customer default for
// creation when creating, and to true when editing and the default for
// editing says so. The result is the host's ship-attribute error flag (0)
// when every step succeeded, and the failure's code when one failed (the
// automation layer's unknown class or member when those classes are not
// registered): a failure is never reported as success. A holder that was
// made is destroyed on every path.
KEELFORM_EXPORT int SHIP_UTILS_addAttribute(tag_t part, int count, const tag_t* objects, bool creating,
                                           bool* showDialog);

// A live object (or occurrence) of the host's line type.
KEELFORM_EXPORT bool SHIP_UTILS_is_line(tag_t tag);
