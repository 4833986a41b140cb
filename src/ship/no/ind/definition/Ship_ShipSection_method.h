// The feature-method table of the ship section, registered once at start-up.
#pragma once

void ShipSection_init_method();
