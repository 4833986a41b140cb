// The module's load entry and its one-time registrations with the host.
#pragma once
#include "ship/no/ind/core/ship_export.h"

// Creates the module root and the ship context the first time, then runs
// SHIP_init_module. The host may call it more than once.
extern "C" KEELFORM_EXPORT void KEELFORM_init_zanqkun();
// Registers everything the host needs before the first ship part; runs its
// steps once per load of the library (again after a run that failed).
extern "C" KEELFORM_EXPORT void SHIP_init_module();
