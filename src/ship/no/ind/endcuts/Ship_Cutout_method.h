// The feature-method callbacks of the older cutout.
#pragma once

// Registers the cutout's callbacks and feature attributes, once.
void Cutout_init_method();
