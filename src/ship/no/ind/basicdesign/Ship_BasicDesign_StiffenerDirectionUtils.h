// Stiffener directions of plate systems: the six direction slots a plate
// system records for the stiffeners placed on it, the label of each choice
// per plate kind, the default choices from customer defaults, what the
// dialogs show (bitmaps and group titles), and whether a stiffener's own
// directions must be reversed to agree with the plate system at a point.
#pragma once
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

// The six direction slots, in the order of the plate system's fields.
enum StiffenerDirection_direction_type_t : int {
    Ship_StiffenerDirection_Primary_type = 0,
    Ship_StiffenerDirection_PrimaryRef_type = 1,
    Ship_StiffenerDirection_Secondary1_type = 2,
    Ship_StiffenerDirection_Secondary1Ref_type = 3,
    Ship_StiffenerDirection_Secondary2_type = 4,
    Ship_StiffenerDirection_Secondary2Ref_type = 5,
    Ship_StiffenerDirection_number_direction_type = 6
};

// One choice a dialog offers for a slot.
struct StiffenerDirection_data_t {
    int index;
    char bitmap[133];
    char label[133];
};

// "Primary", "PrimaryRef", "Secondary1", "Secondary1Ref", "Secondary2",
// "Secondary2Ref"; empty for other values.
KEELFORM_EXPORT UString BasicDesignUtils_GetStiffenerDirectionSlotString(StiffenerDirection_direction_type_t slot);
// The direction label of choice 0 .. 3 of a slot for a plate kind; 0 (no
// direction) where the kind has no such choice and for values outside the
// table.
KEELFORM_EXPORT Ship_DirectionOrientation_type_t BasicDesignUtils_AskStiffenerDirectionLabel(
    Ship_DirectionOrientation_feature_type_t kind, StiffenerDirection_direction_type_t slot, int choice);
// The default choice of a slot from "PMAN_Ship_<kind>_Stiffener<slot>": the
// value starts at 0; false when the host knows no such key.
KEELFORM_EXPORT bool BasicDesignUtils_AskDefaultStiffenerDirectionValue(Ship_DirectionOrientation_feature_type_t kind,
                                                                        StiffenerDirection_direction_type_t slot,
                                                                        int* value);
// The choices a dialog offers for a slot, up to the first one the kind does
// not have, with their bitmaps "Ship_<kind>_<slot><choice word>.bmp" and
// labels; false when there is none.
KEELFORM_EXPORT bool BasicDesignUtils_ReadStiffenerDirectionTable(Ship_DirectionOrientation_feature_type_t kind,
                                                                  StiffenerDirection_direction_type_t slot,
                                                                  std::vector<StiffenerDirection_data_t>& entries);
// The titles of the two secondary groups of a plate kind.
KEELFORM_EXPORT void BasicDesignUtils_AskStiffenerDirectionSecondaryGroupTitles(
    Ship_DirectionOrientation_feature_type_t kind, std::vector<UString>& titles);

// Whether a stiffener's primary and secondary directions (and its normal
// and point, in part units) must be reversed to agree with the choices of a
// plate system of the kind (its six choices in slot order). The point's
// position against the midship frame and the centre line picks the slots on
// a reference; `centred` is only ever set to true. False, with the outputs
// untouched, for a kind outside 0 .. 4 and for a flat plate (normal mostly
// along the ship's Z) that is not a bulkhead.
KEELFORM_EXPORT bool BasicDesignUtils_CorrectStiffenerDirections(Ship_DirectionOrientation_feature_type_t kind,
                                                                 const int choices[6], const Math::Point3& point,
                                                                 const Math::Vector3& normal,
                                                                 const Math::Vector3& primary,
                                                                 const Math::Vector3& secondary, bool* reversePrimary,
                                                                 bool* reverseSecondary, bool* centred);

// The same for the plate system that made the entity (a face, edge or body
// of its, an occurrence answering for its prototype), with its kind and six
// choices. False, with the outputs untouched, for an entity no plate system
// made.
KEELFORM_EXPORT bool BasicDesignUtils_AskCorrectedStiffenerDirectionInfo(tag_t entity, const Math::Point3& point,
                                                                         const Math::Vector3& normal,
                                                                         const Math::Vector3& primary,
                                                                         const Math::Vector3& secondary,
                                                                         bool* reversePrimary, bool* reverseSecondary,
                                                                         bool* centred);

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
