// What a feature shows, and moving shown entities between layers.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
class EXP_expression;
}

// The entities the record shows in the graphics window: the components of a
// datum coordinate-system feature (its coordinate system, planes, axes and
// origin point), the plane or axis of a datum feature, the sketch of a
// sketch feature, the curves tied to the record, and its body, in that
// order, each once. Raises ERROR_NULL_PTR for no record.
std::vector<tag_t> MOD_UI_ask_disp_entity_of_frec(Vemo::FEATURE_RECORD* record);

// Moves the entities to the layer, all or none: 0, PART_ERR_BAD_LAYER for a
// layer outside 1..271 or PART_ERR_NOT_IN_PART when one of them belongs to
// no part (nothing moved then). Logged for undo.
int ES_layer_move_entity(int count, const tag_t* entities, int layer);

// The records of the expression's part that use the expression: whose own
// expressions (the method table's ask-expressions answer) are it or have a
// formula that comes to it, directly or through other expressions; in
// history order, the records outside the history (slaves, datum features)
// after them. Empty for a null expression.
std::vector<Vemo::FEATURE_RECORD*> EXP_ask_features_using_exp(const Vemo::EXP_expression* exp);
