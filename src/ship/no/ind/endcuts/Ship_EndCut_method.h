// The feature-method callbacks of the older end cut.
#pragma once

#include "ship/no/ind/core/ship_export.h"

// Registers the end cut's callbacks and feature attributes, once.
KEELFORM_EXPORT void EndCut_init_method();
