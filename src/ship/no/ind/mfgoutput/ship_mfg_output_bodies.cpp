#include "ship/no/ind/mfgoutput/ship_mfg_output_bodies.h"

#include "vemo/kernel.h"

namespace Vemo {
namespace Ship {

bool IsAliveSolidBody(tag_t entity) {
    logical live = 0;
    if (entity) QG_ENTITY_is(entity, &live);
    if (!live) return false;
    int cls = 0;
    QG_ENTITY_ask_class(entity, &cls);
    if (cls != QG_CLASS_body) return false;
    int type = 0;
    QG_BODY_ask_type(entity, &type);
    return type == QG_BODY_type_solid;
}

}  // namespace Ship
}  // namespace Vemo
