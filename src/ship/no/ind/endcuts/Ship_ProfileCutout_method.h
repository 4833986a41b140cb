// The feature-method callbacks of the older profile cutout.
#pragma once

// Registers the profile cutout's callbacks and feature attributes, once.
void ProfileCutout_init_method();
