// The longitudinal Z frames of the earlier build: the frame template with
// the Z system's instance, class, planes and layer.
#include <string>

#include "ship/no/ind/Ship_ZFrameBuilder_SchemaRegistrant.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

char* ZFrameBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ZFrameBuilder"); }
std::string ZFrameBuilder::GetInstanceName() { return "Longitudinal_Z_Frames"; }
std::string ZFrameBuilder::GetInstanceClass() { return "orvo_ship_longitudinalzframes_01"; }
std::string ZFrameBuilder::GetInstanceList() { return "LongitudinalZFramePlanes"; }
std::string ZFrameBuilder::GetFeatureName() { return "LongitudinalZFrames"; }
const char* ZFrameBuilder::LayerKey() { return "PMAN_Ship_Longitudinal_Z_Layer"; }
const char* ZFrameBuilder::LayerCategoryKey() { return "PMAN_Ship_Longitudinal_Z_Layer_Category"; }

}  // namespace Ship
}  // namespace Vemo
