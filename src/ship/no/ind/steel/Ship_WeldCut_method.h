// The feature-method callbacks of the older weld cut.
#pragma once

#include "ship/no/ind/core/ship_export.h"

// Registers the weld cut's callbacks and feature attributes, once.
KEELFORM_EXPORT void WeldCut_init_method();
