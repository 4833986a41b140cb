// The scallop-size check of a placed standard part: its model's check
// objects judge the part with the scallop driven to its checking size.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The name of the model's expression that switches the scallop to the size
// its checks judge ("1") and back ("0").
constexpr const char* kScallopCheckExpression = "Scallop_Check";

// Runs the check objects of the instance's part (the component of the
// standard part) with "Scallop_Check" at 1: *passed is true when none of
// them reports a failure. Without an instance *passed is false and nothing
// is touched. On every path, errors included, the check objects are switched
// back on, "Scallop_Check" is back at 0 and the work part is the caller's
// again. The caller makes its update guard first.
KEELFORM_EXPORT void CheckScallopSize(tag_t instance, bool* passed);

}  // namespace Ship
}  // namespace Vemo
