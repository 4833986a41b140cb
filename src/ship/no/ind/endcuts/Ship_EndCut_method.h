// The feature-method callbacks of the older end cut.
#pragma once

// Registers the end cut's callbacks and feature attributes, once.
void EndCut_init_method();
