// The modelling angle tolerance of the session: the angle within which the
// host takes two directions as the same (degrees).
#pragma once

double MODL_ask_angle_tolerance();
// Sets it for the session (a value below zero raises ERROR_INVALID_ARGUMENT);
// callers that change it for one operation put the old value back.
void MODL_set_angle_tolerance(double degrees);

// The number tolerance of the session: two computed values (angles, ratios)
// closer than this are the same number.
double MODL_ask_number_tolerance();
