// Tests on kernel bodies that the manufacturing output and the shared
// utilities make before they use a body.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The kernel entity exists and is a body of the solid kind.
KEELFORM_EXPORT bool IsAliveSolidBody(tag_t entity);

}  // namespace Ship
}  // namespace Vemo
