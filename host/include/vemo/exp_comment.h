// The comment of an expression's formula, set by its owner
// (host/exp/expression.cpp).
#pragma once
#include "vemo/exp.h"

// Gives the expression's formula the comment (after " // "; an empty or null
// one takes the comment away); the formula and the value stay as they are.
void EXP_set_comment(Vemo::EXP_expression* exp, const char* comment);
