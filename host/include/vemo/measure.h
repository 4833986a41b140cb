// Measurements kept as features: the angle between two objects, measured
// again at every build of the feature and written into an expression of the
// part that the measurement owns (vemo/exp.h EXP_FLAG_OWNED), so that other
// formulas, a sketch's among them, can name it and follow the model.
//
// The objects may be lines and other straight curves, straight edges and
// edge references (their directions), datum planes, plane objects and planar
// faces or face references (their normals) and direction objects. The angle
// is the one between the two directions, 0 to 180 degrees.
#pragma once
#include "vemo/feature.h"

// Host codes (block 641000..641999 of host/modeling).
enum {
    MEASURE_ERR_BAD_OBJECT = 641761,  // an object that gives no direction to measure
    MEASURE_ERR_NOT_MEASURE = 641762  // a tag that is no measurement
};

// A new angle measurement feature of the part between the two objects,
// included after the current feature and built; its expression is a system
// expression of the part in its default angle unit (a `unit` of Exp::UNIT_ANGLE,
// the only one a measured angle can have: ERROR_INVALID_ARGUMENT for
// another). Returns the record's tag; raises MEASURE_ERR_BAD_OBJECT, nothing
// made, when an object gives no direction.
tag_t MEASURE_create_angle_feature(Vemo::PART_part* part, tag_t first, tag_t second, int unit);
// Makes the angle measurement measure between two other objects: stored
// (logged for undo) and marked out of date, so that the next update measures
// them. Raises MEASURE_ERR_NOT_MEASURE for a tag that is no angle
// measurement and MEASURE_ERR_BAD_OBJECT, nothing changed, when an object
// gives no direction.
void MEASURE_edit_angle_feature(tag_t measurement, tag_t first, tag_t second);
// The measurement whose expression carries the name in the part; NULL_TAG
// when none does.
tag_t MEASURE_get_so_of_name(const Vemo::PART_part* part, const char* name);
// The expression of a measurement; MEASURE_ERR_NOT_MEASURE for another tag.
Vemo::EXP_expression* MEASURE_ask_expression(tag_t measurement);
