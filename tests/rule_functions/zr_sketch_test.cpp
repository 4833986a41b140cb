// Sketch expressions and curves through the rule engine.
#include "plate_fixtures.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "zr_functions_fixture.h"

namespace {

using ZrSketch = ZrFx::Functions;

TEST_F(ZrSketch, SketchesGiveCommentedExpressionsAndTheirRealCurves) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10); });
    FEATURE_RECORD* record = PlateFx::RecordOfBody(plate);
    FREC_set_name(record, "WEB_SKETCH");
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {10, 5};
    tag_t sketch = SKETCH_create(o, x, y);
    tag_t line = SKETCH_add_line(sketch, a, b, false);
    SKETCH_add_line(sketch, b, c, true);  // reference geometry
    tag_t side = SKETCH_add_line(sketch, c, a, false);
    SKETCH_set_feature(sketch, record);
    tag_t part = OM_ask_object_tag(m_part);
    struct Exp {
        const char* name;
        const char* rhs;
    } exps[] = {{"h", "200 // Height"}, {"r", "5 // ref"}, {"t", "12"}, {"w", "7.5 // Web thickness"}};
    for (const Exp& e : exps) SKET_add_exp_to_sketch(sketch, EXP_create_exp(part, e.name, e.rhs, nullptr));
    tag_t feature = OM_ask_object_tag(record);
    const std::string values = "{{\"Height\", 200.0}, {\"Web thickness\", 7.5}}";
    struct Case {
        const char* function;
        std::string arg;
        std::string expected;
    } cases[] = {
        {"SHIPZR_get_sketch_exp_values", Str("WEB_SKETCH"), values},
        {"SHIPZR_get_sketch_exp_values", Ptr(feature), values},
        {"SHIPZR_get_sketch_exp_values", Ptr(plate), "{}"},
        {"SHIPZR_get_sketch_exp_values", Str("NO_SKETCH"), "{}"},
        {"SHIPZR_get_sketch_curves_from_sketchName", Str("WEB_SKETCH"), "{" + Ptr(line) + ", " + Ptr(side) + "}"},
        {"SHIPZR_get_sketch_curves_from_sketchName", Ptr(feature), "{}"},
    };
    for (const Case& t : cases) EXPECT_EQ(Call(t.function, {t.arg}), t.expected) << t.function << " " << t.arg;
}

}  // namespace
