// The method table of the intersections feature, registered once at start-up.
#pragma once

void Intersections_init_method();
