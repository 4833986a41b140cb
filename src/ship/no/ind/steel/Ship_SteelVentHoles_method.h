// The feature-method callbacks of the steel vent holes.
#pragma once

#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
class FEATURE_RECORD;
}

// Registers the vent holes' callbacks and feature attributes, once.
KEELFORM_EXPORT void SteelVentHoles_init_method();
// Stamps each hole's faces with its frame, type, size and parameters; the
// builder calls it at the end of every commit. Returns 0.
KEELFORM_EXPORT int SteelVentHoles_post_update(Vemo::FEATURE_RECORD* record);
