// The welding utilities' geometry helpers: a section of curves for the
// offset services, and which side of a chain on faces the faces lie on.
#pragma once
#include <vector>

#include "vemo/types.h"

// A new section of the work part holding the curves (curve objects, edges
// or edge references) as one chained element, with the distance tolerance
// (part units) as chaining and distance tolerance and the angle tolerance
// (degrees). Raises ERROR_INVALID_ARGUMENT for no curves.
tag_t WELD_UTILS_create_section_from_curves(const std::vector<tag_t>& curves, double distanceTolerance,
                                            double angleTolerance);
// Whether the offset face must be flipped for these faces at the point: a
// positive offset (to the left of the direction looking down the faces'
// normals) would leave the faces there while the other side stays on them.
// The point and direction are in part units; `faces` host faces; the step
// taken to either side is ten times the distance tolerance. False when the
// point lies off the faces or both sides (or neither) stay on them.
bool WELD_UTILS_must_flip_offset_face(const std::vector<tag_t>& faces, const double point[3],
                                      const double direction[3], double distanceTolerance);
