// What basic design says about directions in ship terms: the words of the
// plate-system feature types, the labels of direction keys, and the ship's
// coordinate system as the main dimensions give it.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/ustring.h"

// Feature types of the plate systems.
enum Ship_DirectionOrientation_feature_type_t {
    Ship_DirectionOrientation_feature_type_Deck = 0,
    Ship_DirectionOrientation_feature_type_TransverseBulkhead = 1,
    Ship_DirectionOrientation_feature_type_LongitudinalBulkhead = 2,
    Ship_DirectionOrientation_feature_type_Hull = 3,
    Ship_DirectionOrientation_feature_type_Generic = 4,
    Ship_DirectionOrientation_feature_type_Count = 5
};

// Direction keys in ship terms (0 none).
// A fixed int: keys come from stored data and rule files, and an unknown one is
// a value the lookups refuse.
enum Ship_DirectionOrientation_type_t : int {
    Ship_DirectionOrientation_None = 0,
    Ship_DirectionOrientation_Up = 1,
    Ship_DirectionOrientation_Down = 2,
    Ship_DirectionOrientation_Forward = 3,
    Ship_DirectionOrientation_Aft = 4,
    Ship_DirectionOrientation_Port = 5,
    Ship_DirectionOrientation_Starboard = 6,
    Ship_DirectionOrientation_Inboard = 7,
    Ship_DirectionOrientation_Outboard = 8,
    Ship_DirectionOrientation_ToReference = 9,
    Ship_DirectionOrientation_FromReference = 12,
    Ship_DirectionOrientation_Centered = 19
};

namespace Vemo {
namespace Ship {
namespace Utils {

// "Deck", "TrnsBkhd", "LongBkhd", "Hull", "Generic"; empty for other values.
KEELFORM_EXPORT UString DirectionOrientationUtils_GetFeatureTypeString(Ship_DirectionOrientation_feature_type_t type);
// The label of a direction key; empty for 0 and keys outside the table.
KEELFORM_EXPORT UString DirectionOrientationUtils_AskDirectionLabelString(Ship_DirectionOrientation_type_t key);

}  // namespace Utils

namespace BasicDesign {
namespace Utils {

// Origin 0 and the unit axes, overwritten by the coordinate system of the
// main dimensions when it can be read (the answer then is true).
KEELFORM_EXPORT bool AskShipCoordinateSystemDirection(Math::Point3* origin, Math::Vector3* x, Math::Vector3* y,
                                                      Math::Vector3* z);

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
