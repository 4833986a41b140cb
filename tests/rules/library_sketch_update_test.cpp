// A library sketch driven by measurements: its expressions name smart
// objects of the part, which the update works out again before the sketch is
// brought up to date.
#include <gtest/gtest.h>

#include "ship/no/ind/rules/ship_library_sketch.h"
#include "shipzr_fixture.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/smart_object.h"
#include "vemo/update.h"

namespace {

using LibrarySketchUpdate = ShipZrTest::BridgeFixture;

// Follows one measured distance from two points, through a named smart object, into an expression
// of a sketch. The points are moved, and the value stays old until SHIP_LIBRARY_update_sketch
// measures again. A second distance that no sketch expression names serves as the control and
// keeps its old value.
TEST_F(LibrarySketchUpdate, MeasurementsNamedByTheSketchAreWorkedOutAgain) {
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 40}, c[3] = {30, 0, 0};
    const tag_t p1 = POINT_create(a), p2 = POINT_create(b), p3 = POINT_create(c);
    const tag_t height = SO_create_point_distance("bracket_h", p1, p2);
    const tag_t width = SO_create_point_distance("bracket_w", p1, p3);
    // Names of smart objects are unique in the part; without that, the name in an expression would
    // not lead to one measurement.
    EXPECT_THROW(SO_create_point_distance("bracket_h", p1, p3), Vemo::Error::Exception);  // name taken
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t sketch = SKETCH_create(o, x, y);
    Vemo::FEATURE_RECORD* feature = SKETCH_create_feature(PART_ask_cm_part_of_part_p(m_part), sketch);
    Vemo::EXP_expression* h = EXP_create_exp(PartTag(), "p1", "bracket_h   // H", "mm");
    Vemo::EXP_expression* t = EXP_create_exp(PartTag(), "p2", "5 // T", "mm");
    SKET_add_exp_to_sketch(sketch, h);
    SKET_add_exp_to_sketch(sketch, t);
    EXPECT_EQ(EXP_ask_value_of_exp(h), 40);

    const double moved[3] = {0, 0, 55}, movedWidth[3] = {45, 0, 0};
    POINT_set_position(p2, moved);
    POINT_set_position(p3, movedWidth);
    EXPECT_EQ(EXP_ask_value_of_exp(h), 40);  // not measured again yet
    UPDATE_do_update();
    // The feature has to be up to date here, so that the out-of-date state found below can only
    // come from the sketch update.
    ASSERT_EQ(FREC_ask_state(feature) & Vemo::FREC_STATE_OUT_OF_DATE, 0);
    SHIP_LIBRARY_update_sketch(OM_ask_object_tag(feature));
    EXPECT_EQ(EXP_ask_value_of_exp(h), 55);
    EXPECT_EQ(EXP_ask_value_of_exp_tag(SO_ask_expression(height)), 55);
    // Its point has moved to 45, but neither update measures it again.
    EXPECT_EQ(EXP_ask_value_of_exp_tag(SO_ask_expression(width)), 30);  // no expression of the sketch names it
    EXPECT_NE(FREC_ask_state(feature) & Vemo::FREC_STATE_OUT_OF_DATE, 0);
    EXPECT_EQ(SO_ask_object_of_name(m_part, "bracket_h"), height);
    // The measurement is refreshed in place: same object under the name, same two points.
    EXPECT_EQ(SO_ask_parents(height), (std::vector<tag_t>{p1, p2}));
}

}  // namespace
