/*
 * Answers whether a tag names a solid kernel body, asking its class first so that only a body is
 * asked its type.
 */
#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/kernel.h"

namespace Vemo {
namespace Ship {

bool IsAliveSolidBody(tag_t entity) {
    if (Kernel::ClassOf(entity) != QG_CLASS_body) return false;
    int type = 0;
    QG_BODY_ask_type(entity, &type);
    return type == QG_BODY_type_solid;
}

}  // namespace Ship
}  // namespace Vemo
