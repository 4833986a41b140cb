// The feature-method table of the excess-material feature, registered once
// at module start-up.
#pragma once

void ExcessMaterial_init_method();
