// The longitudinal Y frames of the earlier build: the frame template with
// the Y system's instance, class, planes and layer.
#include <string>

#include "ship/no/ind/Ship_YFrameBuilder_SchemaRegistrant.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

char* YFrameBuilder::ask_journal_class_name() const { return SM_string_copy("Features.YFrameBuilder"); }
std::string YFrameBuilder::GetInstanceName() { return "Longitudinal_Y_Frames"; }
std::string YFrameBuilder::GetInstanceClass() { return "orvo_ship_longitudinalyframes_01"; }
std::string YFrameBuilder::GetInstanceList() { return "LongitudinalYFramePlanes"; }
std::string YFrameBuilder::GetFeatureName() { return "LongitudinalYFrames"; }
const char* YFrameBuilder::LayerKey() { return "PMAN_Ship_Longitudinal_Y_Layer"; }
const char* YFrameBuilder::LayerCategoryKey() { return "PMAN_Ship_Longitudinal_Y_Layer_Category"; }

}  // namespace Ship
}  // namespace Vemo
