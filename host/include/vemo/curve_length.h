// Curve length: lengthening or shortening a chain of curves at its two ends
// by distances along the curves, making new curves of the work part (the
// chain's own curves are left as they are). The builder that drives it from
// a section and expression texts is in vemo/curve_length_builder.h.
//
// A positive distance lengthens the chain at that end, a negative one
// shortens it.
#pragma once
#include <vector>

#include "vemo/types.h"

// Host codes of curve length (block 641000..641999 of host/modeling).
enum {
    CURVELENGTH_ERR_NO_SECTION = 641301,   // no section, or a section without curves
    CURVELENGTH_ERR_BAD_DISTANCE = 641302, // a distance text that gives no value
    CURVELENGTH_ERR_CLOSED = 641303,       // a closed chain cannot be lengthened
    CURVELENGTH_ERR_NOTHING_LEFT = 641304, // the shortening leaves nothing of a chain
    CURVELENGTH_ERR_FAILED = 641305,       // a curve could not be extended, measured or joined
    CURVELENGTH_ERR_NOT_POPULATED = 641306, // the trim asked of a builder that was not populated
    CURVELENGTH_ERR_NO_FEATURE = 641307     // no longer answered: commits make curve-length features (vemo/curve_length_feature.h)
};

// How a chain runs on beyond an end: along its end curve's own geometry (a
// line or an arc goes on as itself, any other curve curvature-continuous),
// or by a straight line along the end tangent.
enum CURVELENGTH_extension_shape { CURVELENGTH_EXTENSION_NATURAL = 0, CURVELENGTH_EXTENSION_LINEAR = 1 };
// What the distances measure: a length in part units, or a percentage of the
// chain's length.
enum CURVELENGTH_distance_kind { CURVELENGTH_DISTANCE_LENGTH = 0, CURVELENGTH_DISTANCE_PERCENT = 1 };
// What a trim gives: one curve for each piece of the chain, or the pieces
// joined into one curve.
enum CURVELENGTH_output_kind { CURVELENGTH_OUTPUT_PIECES = 0, CURVELENGTH_OUTPUT_JOINED = 1 };

// One chain: its members (curve objects, host edges or edge references) in
// running order, each flagged when it runs against the chain, and whether
// the chain is closed. Appends the new curves of the work part running with
// the chain: 0, or a CURVELENGTH_ERR_ code (nothing is then made).
int CURVELENGTH_trim_chain(const std::vector<tag_t>& members, const std::vector<bool>& reversed, bool closed,
                           double startDistance, double endDistance, int distanceKind, int extensionShape,
                           int outputKind, std::vector<tag_t>* curves);
