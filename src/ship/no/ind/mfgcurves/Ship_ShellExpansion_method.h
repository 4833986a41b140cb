// The method table of the shell expansion feature, registered once at
// start-up, and the removal of the associativity of its curves.
#pragma once
#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
class FEATURE_RECORD;
}

extern "C" KEELFORM_EXPORT void ShellExpansion_init_method();
// The feature's curves lose their links to it and the feature forgets them;
// they stay in the part as ordinary curves.
extern "C" KEELFORM_EXPORT void ShellExpansion_UnparameterizeCurves(Vemo::FEATURE_RECORD* record);
