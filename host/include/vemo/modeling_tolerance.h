// The modelling angle tolerance of the session: the angle within which the
// host takes two directions as the same (degrees).
#pragma once

double MODL_ask_angle_tolerance();
