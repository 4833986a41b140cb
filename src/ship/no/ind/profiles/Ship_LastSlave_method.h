// The feature-method table of a profile's last slave, registered once at
// module start-up.
#pragma once

void LastSlave_init_method();
