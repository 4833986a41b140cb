// The feature-method callbacks of the steel support.
#pragma once

#include "ship/no/ind/core/ship_export.h"

// Registers the support's callbacks and feature attributes, once.
KEELFORM_EXPORT void SteelSupport_init_method();
