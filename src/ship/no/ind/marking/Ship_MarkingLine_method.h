// The feature-method callbacks of the older marking-line feature.
#pragma once
#include "ship/no/ind/core/ship_export.h"

// Registers the callbacks and feature attributes of the older marking-line
// feature, the first time only.
extern "C" KEELFORM_EXPORT void MarkingLine_init_method();
