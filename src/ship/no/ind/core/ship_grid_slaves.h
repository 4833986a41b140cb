// Slave datum features of the grid features: the planes a grid feature no
// longer wants leave their master and go at the end of the update.
#pragma once
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
namespace Ship {

// Releases `slave` (a feature record's tag) from `master` when it is its
// slave and logs it for deletion with the update; nothing for a tag that is
// no feature record.
void SHIP_DeleteGridSlaveFeature(FEATURE_RECORD* master, tag_t slave);

}  // namespace Ship
}  // namespace Vemo
