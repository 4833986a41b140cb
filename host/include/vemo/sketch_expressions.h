// The expressions of a sketch: its dimensions, in the order they were given
// to it. They are stored with the part and undone with it.
#pragma once
#include <vector>

#include "vemo/exp.h"
#include "vemo/types.h"

// Gives the sketch one more expression (of the sketch's part). Raises
// SKETCH_ERR_NOT_SKETCH for a tag that is no sketch and ERROR_INVALID_ARGUMENT
// for no expression or one of another part; an expression the sketch has
// already is not added again.
void SKET_add_exp_to_sketch(tag_t sketch, Vemo::EXP_expression* exp);
// The sketch's expressions in order (empty for a sketch without; raises
// SKETCH_ERR_NOT_SKETCH for a tag that is no sketch). Deleted expressions
// are left out.
std::vector<Vemo::EXP_expression*> SKET_ask_exps_of_sketch(tag_t sketch);
