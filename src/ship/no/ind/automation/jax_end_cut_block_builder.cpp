// Implementation functions of "EndCutBlockBuilder".
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_end_cut_block_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::EndCutBlockBuilder;

// The builder's pointer is passed on as it comes; nothing is created or copied here.
int JAX_END_CUT_BLOCK_BUILDER_get_sketch_block(const EndCutBlockBuilder* object,
                                               Vemo::ShipJA::SketchExpressionModifierBuilder** sketchblock) {
    *sketchblock = object->GetSketchBlock();
    return 0;
}

// The type travels as a plain int, with no mapping in either direction.
int JAX_END_CUT_BLOCK_BUILDER_get_taper_type(const EndCutBlockBuilder* object, int* tapertype) {
    *tapertype = object->GetTaperType();
    return 0;
}

// The number goes to the builder unchanged, so any range check is up to SetTaperType.
int JAX_END_CUT_BLOCK_BUILDER_set_taper_type(EndCutBlockBuilder* object, int tapertype) {
    object->SetTaperType(tapertype);
    return 0;
}

// Hands out the expression object, not its evaluated number; the offset getter below does the
// same.
int JAX_END_CUT_BLOCK_BUILDER_get_angle(const EndCutBlockBuilder* object, Vemo::EXP_expression** angle) {
    *angle = object->GetAngle();
    return 0;
}

int JAX_END_CUT_BLOCK_BUILDER_get_offset(const EndCutBlockBuilder* object, Vemo::EXP_expression** offset) {
    *offset = object->GetOffset();
    return 0;
}
