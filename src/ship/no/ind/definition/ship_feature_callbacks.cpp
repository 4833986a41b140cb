// Feature-method callbacks shared by the ship features of several areas.
#include "ship/no/ind/definition/ship_feature_callbacks.h"

int SHIP_FEATURE_ask_rm_children_empty(Vemo::FEATURE_RECORD*, Vemo::OM::Set** children) {
    if (children && !*children) *children = Vemo::OM::OM_create_set();
    return 0;
}
