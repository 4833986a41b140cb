// Dialog dimension accessors, end-cut expressions of a rule instance and the
// normalised knots of a B-curve.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_to_zan_utils_dialogs.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/sm.h"
#include "zr_functions_fixture.h"

namespace {

using ZrDialogs = ZrFx::Functions;

// Each value goes in through one accessor and comes out through another, so text and number have
// to agree on the same field of the component.
TEST_F(ZrDialogs, DimensionAccessorsReadAndWriteTheValueField) {
    Vemo::UICOMP_linear_dim linear;
    Vemo::UICOMP_on_path_dim onPath;
    Vemo::UICOMP_angular_dim angular;
    SHIPZR_set_linear_dim_value(&linear, 12.5);
    EXPECT_STREQ(SHIPZR_get_linear_dim_string(&linear), "12.5");
    EXPECT_EQ(SHIPZR_get_linear_dimension_string(&linear).str(), "12.5");
    EXPECT_EQ(linear.AskLastUpdateMode(), 2);
    // Text to number and then number to text: "40" reads as 40.0, and 7 reads back as "7" without
    // decimals.
    SHIPZR_set_on_path_dim_string(&onPath, "40");
    EXPECT_EQ(SHIPZR_get_on_path_dim_value(&onPath), 40.0);
    SHIPZR_set_on_path_dim_value(&onPath, 7);
    EXPECT_STREQ(SHIPZR_get_on_path_dim_string(&onPath), "7");
    angular.SetValue(30, 0);
    EXPECT_EQ(SHIPZR_get_angular_dim_value(&angular), 30.0);
    EXPECT_STREQ(SHIPZR_get_angular_dim_string(&angular), "30");
    double d[3] = {0, 1, -2};
    linear.SetDirection(d);
    // Every component changes its sign: (0, 1, -2) becomes (0, -1, 2). The zero may turn into
    // -0.0, which still compares equal.
    SHIPZR_reverse_linear_dim_orientation(&linear);
    linear.GetDirection(d);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{0, -1, 2}));
}

TEST_F(ZrDialogs, EndCutTypesWriteTheirExpressionsOnly) {
    tag_t part = OM_ask_object_tag(m_part);
    // The call is made to bring a rule instance into being, whose name LastInstance then gives;
    // the end-cut expressions are hung below it.
    ASSERT_EQ(Call("SHIPZR_get_work_part_path", {}).rfind("\"", 0), 0u);  // the class has no parameters
    const std::string cut = LastInstance();
    // Five names for the first end, then the same five with a 2 for the second end. The expected
    // values further down follow this order.
    const char* names[] = {"endcut_angle",  "endcut_radius",  "endcut_setback",  "endcut_length",  "endcut_height",
                           "endcut_angle2", "endcut_radius2", "endcut_setback2", "endcut_length2", "endcut_height2"};
    for (const char* n : names) {
        // Every expression starts at 0, so one that was not written still reads 0 at the end.
        Vemo::EXP_expression* e = EXP_create_exp(part, (std::string("e_") + n).c_str(), "0", nullptr);
        TEXT_p_t p = TEXT_create(("root:" + cut + ":").c_str()), name = TEXT_create(n), cls = TEXT_create("zan_expression");
        ASSERT_EQ(KBL_create_child_rule(part, p, name, cls, 0, nullptr, nullptr, nullptr), 0) << n;
        TEXT_free(p);
        TEXT_free(name);
        TEXT_free(cls);
        Vemo::IM::Instance* in =
            KBL_ask_part_from_name_chain(IM_ask_instance_manager(part), ("root:" + cut + ":" + n + ":").c_str());
        // The link ties the child instance to its expression. It can only be made once the child
        // rule exists and its name chain resolves to an instance.
        KLINK_create(in, n, KLINK_KIND_EXPRESSION, OM_ask_object_tag(e), 0);
    }
    Vemo::UICOMP_SHIP_endcut_options first, second;
    first.SetEndcutType(5);
    second.SetEndcutType(1);
    using F = Vemo::UICOMP_SHIP_endcut_options;
    const char* texts[] = {"12", "3", "40", "60", "30"};  // radius, setback, length, height, angle
    // All fields of both ends are filled, also those a type does not use, so that a value written
    // without need would show.
    for (int f = 0; f < F::FIELD_COUNT; ++f) {
        first.SetFieldText(static_cast<F::Field>(f), texts[f]);
        second.SetFieldText(static_cast<F::Field>(f), texts[f]);
    }
    // The angles now differ, 30 against 45, so mixing up the two ends would be noticed.
    second.SetFieldText(F::ANGLE, "45");
    SHIPZR_edit_endcut_ZR_exps(&first, &second, false, cut.c_str());
    auto value = [&](const char* n) { return SHIPZR_ask_zr_expression_value(cut.c_str(), n); };
    // Type 5 writes angle 30, radius 12 and length 40 but neither setback nor height; type 1
    // writes only its angle, 45.
    const double expected[] = {30, 12, 0, 40, 0, 45, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(value(names[i]), expected[i]) << names[i];
    // First end only: the second component is not read (a null one is fine).
    first.SetEndcutType(1);
    first.SetFieldText(F::ANGLE, "15");
    // The flag limits the call to the first end. The name is passed as a UString here, so this
    // overload is covered besides the plain text one.
    SHIPZR_edit_endcut_ZR_exps(&first, nullptr, true, Vemo::UString(cut.c_str()));
    EXPECT_EQ(value("endcut_angle"), 15.0);
    // The second end keeps the 45 of the earlier call.
    EXPECT_EQ(value("endcut_angle2"), 45.0);
}

TEST_F(ZrDialogs, KnotsAreNormalisedIntoACopyOrRefused) {
    double vertices[9] = {0, 0, 0, 1, 0, 0, 2, 1, 0};
    // The multiplicities add up to 5, which is the 3 vertices plus the degree 1 plus 1, as a
    // B-curve requires.
    int mult[3] = {2, 1, 2};
    // The range 2 to 5 is mapped to 0 to 1 by (k - 2) / 3, so the middle knot 3 becomes 1/3.
    double knots[3] = {2, 3, 5};
    QG_BCURVE_sf_t sf{};
    sf.degree = 1;
    sf.n_vertices = 3;
    sf.vertex_dim = 3;
    sf.vertex = vertices;
    sf.n_knots = 3;
    sf.knot_mult = mult;
    sf.knots = knots;
    tag_t curve = 0;
    QG_BCURVE_create(&sf, &curve);
    int normalised = 0;
    SHIPZR_normalize_wq_bcurve(curve, &normalised);
    ASSERT_NE(normalised, 0);
    // The result has to be a new entity, as the copy and the source are deleted separately below.
    ASSERT_NE(normalised, curve);
    QG_BCURVE_sf_t out{};
    QG_BCURVE_ask(normalised, &out);
    ASSERT_EQ(out.n_knots, 3);
    EXPECT_EQ(out.knots[0], 0.0);
    EXPECT_NEAR(out.knots[1], 1.0 / 3.0, 1e-15);
    EXPECT_EQ(out.knots[2], 1.0);
    EXPECT_EQ(std::vector<int>(out.knot_mult, out.knot_mult + 3), (std::vector<int>{2, 1, 2}));
    // The arrays filled in by the query belong to the caller and are released with the matching
    // SM_free.
    SM_free(out.vertex);
    SM_free(out.knot_mult);
    SM_free(out.knots);
    tag_t copy = normalised;
    QG_ENTITY_delete(1, &copy);
    // Something that is no B-curve gives no curve.
    double p[3] = {0, 0, 0}, dir[3] = {1, 0, 0};
    tag_t line = 0;
    QG_LINE_create(p, dir, &line);
    // The count is taken after the line exists, so any entity left behind by the refused call
    // would show as a difference.
    int before = KernelEntities();
    SHIPZR_normalize_wq_bcurve(line, &normalised);
    // The variable still held the tag of the deleted copy, so 0 proves that a refusal overwrites
    // the output.
    EXPECT_EQ(normalised, 0);
    EXPECT_EQ(KernelEntities(), before);
    tag_t made[2] = {curve, line};
    QG_ENTITY_delete(2, made);
}

// Only the module's rule functions answer a rule: any other export of the
// library, called with the rule frame, would run with arguments it does not
// take, so the engine refuses it as a function no library offers.
TEST_F(ZrDialogs, ExportsThatAreNoRuleFunctionsCannotBeCalledFromARule) {
    const std::pair<const char*, std::vector<std::string>> refused[] = {
        {"SHIPZR_normalize_wq_bcurve", {"1", "2"}},
        {"LookupBendRadiusAndNeutralFactor", {Str("S235"), "10.0", "0"}},
        {"SHIPZR_get_linear_dim_string", {"1"}},
        {"SHIPZR_ask_zr_object_tag", {Ptr(OM_ask_object_tag(m_part)), "0"}},
        {"KEELFORM_init_zanqkun", {}},
        {"ZRK_rule_functions", {}},
    };
    for (const auto& r : refused) EXPECT_EQ(Call(r.first, r.second), "error 3095004") << r.first;
    // A rule function beside them still answers.
    EXPECT_EQ(Call("SHIPZR_vectors_are_parallel", {Vec(0, 0, 1), Vec(0, 0, -2)}), "true");
}

}  // namespace
