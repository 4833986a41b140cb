// Implementation functions of "SketchExpressionModifierBuilder".
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_sketch_expression_modifier_builder_jam.h"
#include "vemo/object.h"
#include "vemo/error.h"
#include "vemo/sketch.h"

using Vemo::ShipJA::SketchExpressionModifierBuilder;

// Lets the automation layer choose a sketch and reach the expressions the builder takes from it.
// The order of use is to set the sketch first, which also loads the expressions, and then to fetch
// exp1 to exp12 and edit the expression objects. The expressions have no setters. Reading the
// sketch back checks that it still exists, and setting it is the one call here that can return an
// error code.
int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_sketches(const SketchExpressionModifierBuilder* object, int* sketches) {
    *sketches = object->GetSketches();
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_set_sketches(SketchExpressionModifierBuilder* object, int sketches) {
    // This int is a property apart from the sketch tag: storing it neither chooses a sketch nor
    // loads expressions.
    object->SetSketches(sketches);
    return 0;
}

// Slots are numbered from one, and the number in the property name is the one passed to GetExp,
// with no shift to zero: exp1 reads slot 1.
int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp1(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp1) {
    *exp1 = object->GetExp(1);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp2(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp2) {
    *exp2 = object->GetExp(2);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp3(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp3) {
    *exp3 = object->GetExp(3);
    return 0;
}

// The pointer is fetched from the builder on each call and nothing is cached here, so read it
// after the sketch has been set.
int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp4(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp4) {
    *exp4 = object->GetExp(4);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp5(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp5) {
    *exp5 = object->GetExp(5);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp6(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp6) {
    *exp6 = object->GetExp(6);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp7(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp7) {
    *exp7 = object->GetExp(7);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp8(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp8) {
    *exp8 = object->GetExp(8);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp9(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp9) {
    *exp9 = object->GetExp(9);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp10(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp10) {
    *exp10 = object->GetExp(10);
    return 0;
}

int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp11(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp11) {
    *exp11 = object->GetExp(11);
    return 0;
}

// The last slot offered to automation is 12. A further one would need its own function, as the
// number is fixed in each getter.
int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_exp12(const SketchExpressionModifierBuilder* object,
                                                 Vemo::EXP_expression** exp12) {
    *exp12 = object->GetExp(12);
    return 0;
}

// The conditional covers both tests: a zero tag stops at the first, so OBJ_is_alive is asked only
// about a real tag. A live sketch is returned as stored, while a deleted one answers NULL_TAG. The
// builder's stored tag is not changed by reading it.
int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_get_sketch(const SketchExpressionModifierBuilder* object, tag_t* sketchtag) {
    // The sketch is kept as a one-way reference, which deleting the sketch
    // does not clear: a sketch that is gone is no sketch.
    const tag_t sketch = object->GetSketchTag();
    *sketchtag = sketch && OBJ_is_alive(sketch) ? sketch : NULL_TAG;
    return 0;
}

// Choosing a sketch loads its expressions into the builder. Anything but a
// sketch (or none) is refused before the builder lets go of its sketch.
int JAX_SKETCH_EXPRESSION_MODIFIER_BUILDER_set_sketch(SketchExpressionModifierBuilder* object, tag_t sketchtag) {
    // NULL_TAG skips the type test and goes on to be stored, which is how a caller clears the
    // choice. Any other tag must be a sketch; if it is not, the function returns before either
    // builder call, so the previous sketch and its expressions stay together.
    if (sketchtag != NULL_TAG && !SKETCH_is_sketch(sketchtag)) return SKETCH_ERR_NOT_SKETCH;
    // The tag must be stored before the expressions are loaded: SetExpressions takes no argument
    // and so depends on what the builder already holds. In the reverse order it would run while
    // the builder still had the previous sketch.
    object->SetSketchTag(sketchtag);
    // Runs for NULL_TAG as well, so the expressions are brought into line when the choice is
    // cleared, not only when a sketch is chosen.
    object->SetExpressions();
    return 0;
}
