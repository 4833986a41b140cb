// Cloning expressions of another part into the work part: names of the
// source part become foreign names of it, foreign names of the work part
// become plain names, and expressions cloned together go on naming each
// other under their new names.
#pragma once
#include <utility>
#include <vector>

#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
class EXP_expression;
}

// A new expression of the work part with the source's rewritten formula and
// its units (ordinary, keeping its name when the work part has no expression
// of that name, or system); null for a null expression, a session without a
// work part, an expression of no part or of the work part itself.
KEELFORM_EXPORT Vemo::EXP_expression* SHIP_UTILS_clone_expression_to_work_part(Vemo::EXP_expression* expression);

// Pairs of (source, clone); a null clone asks for a new one. Sources of the
// work part (or of no part) are their own clones; the others get clones in
// the work part whose formulas name each other's clones. A clone whose
// formula was rewritten is merged into the work part's rule language (the
// root's "zan_expression" child of its name); raises the engine's code when
// it cannot be.
KEELFORM_EXPORT void SHIP_UTILS_clone_expressions_to_work_part(
    std::vector<std::pair<Vemo::EXP_expression*, Vemo::EXP_expression*>>& pairs);
