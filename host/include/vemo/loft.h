// Lofted sheets: the host's loft through section curves.
#pragma once
#include "vemo/types.h"

// Loft modes.
enum {
    LOFT_MODE_RULED = 1,  // straight lines between corresponding points of neighbouring sections
    LOFT_MODE_SMOOTH = 2  // one smooth face through all sections
};

// A new kernel sheet body lofted through the section curves (curve objects,
// host edges or edge references; at least two), in the given order. The
// distance tolerance (part units) and the angle tolerance (degrees) bound
// the fit of the smooth loft; the chord tolerance is the share of a
// section's length its approximation may deviate; the modelling tolerance
// (part units) is the loft's precision. 0 and the body, ERROR_INVALID_ARGUMENT
// for fewer than two sections, another mode or tolerances that are not
// positive, MODL_ERR_NO_EVALUATOR for a section without a curve,
// MODL_ERR_KERNEL_QUERY when the loft cannot be made (no body then).
int k43loft(int n_sections, const tag_t* sections, double distance_tolerance, double angle_tolerance,
            double chord_tolerance, double modelling_tolerance, int mode, tag_t* body);
