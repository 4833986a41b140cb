// Driving dimensions of sketches: an expression of the sketch that moves
// members of the sketch when its value changes, so that a library sketch
// drawn once (a slot round a bar, a rectangular hole) takes the sizes its
// expressions are given.
//
// A dimension says how its members move per unit of the expression's value
// (in the part's units): a member moved as a whole by (dx, dy), an arc's
// radius grown by a given amount. Every end of a line, spline or point
// member that lies on an end of a moved member (within 1e-6 of the part's
// unit) when the dimension is made is carried along with that end, so that
// an outline stays closed: moving the two sides of a rectangle apart
// stretches its top and bottom. Arcs and ellipses move only as a whole, when
// a dimension names them.
//
// The dimension remembers the value the drawing shows. Bringing the sketch
// up to date (SKETCH_update with SKETCH_UPDATE_EXPRESSIONS, or the update of
// the sketch's feature) moves what each dimension drives by the change of
// its expression's value since, then remembers the new value: a drawing
// follows its expressions however often it is brought up to date, and the
// moves of dimensions that drive one value add up. Dimensions are stored
// with the part, undone with it and copied with their sketch.
#pragma once
#include <functional>
#include <vector>

#include "vemo/exp.h"
#include "vemo/types.h"

// Host code of sketch dimensions (sketch block of host/modeling).
enum {
    SKETCH_ERR_BAD_DIMENSION = 641105  // the new sizes leave a member impossible (radius not above 0)
};

struct SKETCH_dimension_move_s {
    tag_t member = NULL_TAG;  // a member of the sketch
    double dx = 0.0;          // moved as a whole along the sketch's x, per unit
    double dy = 0.0;          // and along its y
    double radius = 0.0;      // an arc's radius grown per unit (arcs only)
};

// A new dimension of the sketch driven by the expression (one of the
// sketch's part, made one of the sketch's expressions when it is not yet),
// whose value the drawing shows now. Raises SKETCH_ERR_NOT_SKETCH for a tag
// that is no sketch, ERROR_INVALID_ARGUMENT for no expression, one of
// another part or no moves, SKETCH_ERR_NOT_MEMBER for a move of a member of
// another sketch and SKETCH_ERR_BAD_CURVE for a radius move of a member that
// is no arc; nothing is made then. Answers the dimension's tag.
tag_t SKETCH_add_dimension(tag_t sketch, Vemo::EXP_expression* exp, const std::vector<SKETCH_dimension_move_s>& moves);
// The dimensions of the sketch in the order they were made (raises
// SKETCH_ERR_NOT_SKETCH for a tag that is no sketch).
std::vector<tag_t> SKETCH_ask_dimensions(tag_t sketch);
// The expression that drives the dimension; null when it is gone or the tag
// is no dimension.
Vemo::EXP_expression* SKETCH_ask_dimension_expression(tag_t dimension);

// Moves what the sketch's dimensions drive by the change of their
// expressions' values (a dimension whose expression is gone drives
// nothing). Raises SKETCH_ERR_BAD_DIMENSION, changing nothing, when the new
// sizes would leave an arc or ellipse without a positive radius, and the
// expression's error for one that no longer evaluates. Answers whether the
// sketch took new sizes (a value of a dimension changed since it was last
// applied).
bool SKETCH_apply_dimensions(tag_t sketch);

// Gives the copy of a sketch the dimensions of the original: `map` answers
// the copy of each member and expression of the original. Raises
// SKETCH_ERR_NOT_SKETCH for tags that are no sketches and
// ERROR_INVALID_ARGUMENT when an expression has no copy in the copy's part.
void SKETCH_copy_dimensions(tag_t original, tag_t copy, const std::function<tag_t(tag_t)>& map);
