// What sub-plates and sub-profiles share: a destroyed piece takes its
// preview out of the temporary display.
#include "ship/no/ind/Ship_BasicDesign_SubSystem_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

void SubSystem::implement_destroy() { Utils::TempDisplayUpdateBody(this, 0); }

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
