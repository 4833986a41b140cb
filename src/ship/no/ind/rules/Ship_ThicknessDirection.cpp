// The thickness-direction record: a new one starts with both directions at
// their first choice; nothing else is set up.
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"

namespace Vemo {
namespace Ship {

void ThicknessDirection::InitCreate() {}

}  // namespace Ship
}  // namespace Vemo
