// Sketch expressions and curves through the rule engine.
#include "plate_fixtures.h"
#include "vemo/exp.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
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
    // The plate's feature only serves as a feature to tie the sketch to; the plate's shape plays
    // no part in the results.
    FEATURE_RECORD* record = PlateFx::RecordOfBody(plate);
    FREC_set_name(record, "WEB_SKETCH");
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {10, 5};
    tag_t sketch = SKETCH_create(o, x, y);
    tag_t line = SKETCH_add_line(sketch, a, b, false);
    SKETCH_add_line(sketch, b, c, true);  // reference geometry
    tag_t side = SKETCH_add_line(sketch, c, a, false);
    // Without this tie the feature and its name would not lead to the sketch, and the lookups
    // below would have nothing to find.
    SKETCH_set_feature(sketch, record);
    tag_t part = OM_ask_object_tag(m_part);
    // The text after // is the label of the value. "200 // Height" gives {"Height", 200.0}, while
    // t has no comment and r has the comment "ref", so neither appears in the result.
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
    // The expression lookup takes the sketch's name or its feature, the curve lookup only the
    // name. Curves come in the order they were added, without the reference line.
    for (const Case& t : cases) EXPECT_EQ(Call(t.function, {t.arg}), t.expected) << t.function << " " << t.arg;
}

TEST_F(ZrSketch, ASketchIsFoundByTheUserNameOfItsSketchObject) {
    FEATURE_RECORD* record = PlateFx::RecordOfBody(PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10); }));
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    tag_t line = SKETCH_add_line(sketch, a, b, false);
    SKETCH_set_feature(sketch, record);
    // The name is set on the sketch object and not on its feature, so this finds the sketch by
    // another path than WEB_SKETCH above.
    OBJ_set_name(sketch, "FLANGE_SKETCH");
    EXPECT_EQ(Call("SHIPZR_get_sketch_curves_from_sketchName", {Str("FLANGE_SKETCH")}), "{" + Ptr(line) + "}");
    // The same name in small letters finds nothing: the lookup minds the case.
    EXPECT_EQ(Call("SHIPZR_get_sketch_curves_from_sketchName", {Str("flange_sketch")}), "{}");
}

TEST_F(ZrSketch, ASketchFacesItsReferenceAndMovesOntoACoordinateSystem) {
    FEATURE_RECORD* record = PlateFx::RecordOfBody(PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10); }));
    // These axes give the sketch a normal of x cross y = (1, 0, 0). The first answer below is
    // still +z, which shows that the direction does not come from the sketch's own axes.
    const double o[3] = {10, 20, 30}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, n[3] = {1, 0, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    SKETCH_set_feature(sketch, record);
    const std::string feature = Ptr(OM_ask_object_tag(record));
    // Which way the sketch faces: its reference's direction, else +z.
    EXPECT_EQ(Call("SHIPZR_get_sketch_reference_dir", {feature}), "vector(0.0, 0.0, 1.0)");
    SKETCH_set_reference_object(sketch, DPLANE_create(o, n));
    EXPECT_EQ(Call("SHIPZR_get_sketch_reference_dir", {feature}), "vector(1.0, 0.0, 0.0)");
    const double down[3] = {0, 0, -1};
    // A plain plane replaces the datum plane as the reference, and its direction is used in the
    // same way, here pointing down.
    SKETCH_set_reference_object(sketch, PLANE_create(o, down));
    EXPECT_EQ(Call("SHIPZR_get_sketch_reference_dir", {feature}), "vector(0.0, 0.0, -1.0)");
    // The sketch's own tag is not its feature, so the answer is the default +z even though the
    // reference now points down.
    EXPECT_EQ(Call("SHIPZR_get_sketch_reference_dir", {Ptr(sketch)}), "vector(0.0, 0.0, 1.0)");

    // The last three fields are the placement the sketch must have after the call, whether or not
    // the call moved it.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string result;
        double origin[3], x[3], y[3];
    };
    // The order of the cases matters, as they all work on one sketch. The second case puts it on
    // the absolute system, and both refused cases expect to find it still there. The axes (1, 0,
    // 0) and (2, 0, 0) are parallel and so span no plane.
    const Case cases[] = {
        {"onto a given system", {feature, Pt(1, 2, 3), Vec(0, 0, 1), Vec(1, 0, 0)}, "true", {1, 2, 3}, {0, 0, 1},
         {1, 0, 0}},
        {"other kinds: the absolute system", {feature, "3", Str("x"), "{}"}, "true", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"not a sketch feature: nothing moves", {Ptr(sketch), Pt(5, 5, 5), Vec(1, 0, 0), Vec(0, 1, 0)}, "false",
         {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"axes that make no system: nothing moves", {feature, Pt(5, 5, 5), Vec(1, 0, 0), Vec(2, 0, 0)}, "false",
         {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("SHIPZR_translate_sketch", c.args), c.result) << c.what;
        double no[3], nx[3], ny[3];
        // The placement is read back after refused calls too, since an answer of false alone would
        // not show that the sketch stayed put.
        SKETCH_ask_placement(sketch, no, nx, ny);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(no[i], c.origin[i], 1e-9) << c.what;
            EXPECT_NEAR(nx[i], c.x[i], 1e-9) << c.what;
            EXPECT_NEAR(ny[i], c.y[i], 1e-9) << c.what;
        }
    }
}

}  // namespace
