// Non-associative trimming of a chain of curves at points, and the division
// of a section into its connected chains.
#pragma once
#include <vector>

#include "vemo/types.h"

// Trimming options of TRCRV_create_non_assoc_curves.
enum {
    TRCRV_OPTION_BETWEEN_POINTS = 3  // keep the chain between the trim points
};

// Trims curves that form one chain (end to end within the tolerance, part
// units; ordered and turned by the host's chain ordering, the chain running
// the way the first given curve runs) at a start and an
// end point (part units; either may be null, not both): each point is taken
// at its nearest position on the chain. Without `reverse` the chain between
// the points remains (from the start point on, or up to the end point, when
// only one is given); with it the rest of the chain remains. Curves keep
// their tags and are trimmed in place; a curve left with nothing is put to
// sleep, logged for deletion at the end of the update and listed in
// `deleted`; a curve that keeps two pieces keeps the first, the second is a
// new curve listed in `created`. The only option is
// TRCRV_OPTION_BETWEEN_POINTS. 0, ERROR_INVALID_ARGUMENT for another option,
// no curves or no point, or MODL_ERR_NO_EVALUATOR for something that is no
// curve (nothing changed).
int TRCRV_create_non_assoc_curves(int count, const tag_t* curves, int option, const double* startPoint,
                                  const double* endPoint, bool reverse, double tolerance, std::vector<tag_t>* deleted,
                                  std::vector<tag_t>* created);

// Divides the section into its connected chains (SC_section_ask_output): the
// section keeps the first chain as its one element; every further chain
// becomes a new section of the work part with the section's tolerances,
// returned in chain order. A section of one chain or none is left as it is
// and nothing is returned.
std::vector<tag_t> SC_section_divide_into_chains(tag_t section);

// Turns the curve round in place (its start becomes its end): the curve keeps
// its tag and is saved and undone with its new geometry. Raises
// MODL_ERR_NOT_A_CURVE for a tag that is no curve with kernel geometry.
void CURVE_reverse_direction(tag_t curve);
