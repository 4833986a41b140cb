// Thickness direction of plates in ship terms: the options a plate system
// offers per feature type, their labels and bitmaps, the defaults from
// customer defaults, and the offset direction an option gives at a point.
#pragma once
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/ustring.h"

// Which option: the plate's own, or the one that applies on a reference plane.
enum ThicknessDirection_direction_type_t {
    ThicknessDirection_direction_type_Direction = 0,
    ThicknessDirection_direction_type_DirectionOnReference = 1
};

enum ThicknessDirection_option_settings_t {
    ThicknessDirection_option_FwdPortInUp = 0,
    ThicknessDirection_option_AftStbdOutDn = 1,
    ThicknessDirection_option_Ctr = 2,
    ThicknessDirection_option_PortToInCtr = 3,
    ThicknessDirection_option_StbdFrOutCtr = 4,
    ThicknessDirection_option_Count = 5
};

// One entry of an option list.
struct ThicknessDirection_data_t {
    char bitmap[133];
    char label[133];
    int option;
};

namespace Vemo {
namespace Ship {
namespace Utils {

// "FwdPortInUp" ... "StbdFrOutCtr"; empty outside 0..4.
KEELFORM_EXPORT UString ThicknessDirectionUtils_GetDirectionOptionTypeString(int option);
// The direction key of an option (0 when it is not offered).
KEELFORM_EXPORT Ship_DirectionOrientation_type_t ThicknessDirectionUtils_AskOptionKey(
    Ship_DirectionOrientation_feature_type_t featureType, ThicknessDirection_direction_type_t directionType,
    int option);
// The default option from "PMAN_Ship_<type>_ThicknessDirection" (or
// "..._ThicknessDirectionRef"); false with 0 when the host has no such key.
KEELFORM_EXPORT bool ThicknessDirectionUtils_AskDefaultThicknessDirectionValue(
    Ship_DirectionOrientation_feature_type_t featureType, ThicknessDirection_direction_type_t directionType,
    int* value);
// The offered options in order with labels and bitmaps; false when none.
KEELFORM_EXPORT bool ThicknessDirectionUtils_ReadMaterialThicknessTable(
    Ship_DirectionOrientation_feature_type_t featureType, ThicknessDirection_direction_type_t directionType,
    std::vector<ThicknessDirection_data_t>& entries);
// The unit direction to thicken a plate whose mould surface passes through
// the point with the normal; tolerances are a distance and an angle in
// degrees. `reversed` when the direction opposes the normal, `centred` for a
// centred option. False when the option gives no direction.
KEELFORM_EXPORT bool ThicknessDirectionUtils_AskOffsetThicknessDirection(
    Ship_DirectionOrientation_feature_type_t featureType, int option, int optionOnReference,
    const Math::Point3* point, const Math::Vector3* normal, const double tolerances[2], Math::Vector3* direction,
    bool* reversed, bool* centred);

}  // namespace Utils
}  // namespace Ship
}  // namespace Vemo
