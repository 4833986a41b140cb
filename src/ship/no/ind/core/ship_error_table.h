// The module's block of error codes and its registration with the host.
#pragma once
#include "ship/no/ind/core/ship_export.h"

enum { SHIP_ERROR_BASE = 3685000, SHIP_ERROR_BLOCK_SIZE = 5000 };

// Registers the module's message table with the host's error decoder.
extern "C" KEELFORM_EXPORT void SHIP_init_error_table();
