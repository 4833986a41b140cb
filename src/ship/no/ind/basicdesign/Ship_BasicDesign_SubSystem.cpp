// What sub-plates and sub-profiles share: leaving the temporary display when
// the piece is destroyed.
#include "ship/no/ind/Ship_BasicDesign_SubSystem_SchemaRegistrant.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

void SubSystem::implement_destroy() {}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
