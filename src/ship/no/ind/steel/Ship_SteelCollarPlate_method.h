// The feature-method callbacks of the older collar plate.
#pragma once

#include "ship/no/ind/core/ship_export.h"

// Registers the collar plate's callbacks and feature attributes, once.
KEELFORM_EXPORT void SteelCollarPlate_init_method();
