// Host objects rule classes make: the rule-language feature of a feature
// class, datum planes, expressions and reference sets of the host's child
// classes, made from the parameters the instance was given, edited in place
// by a redefinition, and taken back whole when one cannot be made; and the
// frame numbers of a list of frame rows.
#include <cmath>

#include "rule_fixture.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

class RuleHostObjects : public RuleTest::RuleFixture {
protected:
    void SetUp() override {
        RuleFixture::SetUp();
        setenv("KEELFORM_RULE_PATH", RuleTest::Fixtures("objects").c_str(), 1);
        KBL_reload_rule_files();
        CONTEXT_set_work_part(m_part);
    }
    void TearDown() override {
        RuleFixture::TearDown();
        KBL_reload_rule_files();
    }

    // The object linked to the instance a chain names (0 when none).
    tag_t ObjectOf(const char* chain) {
        IM::Instance* i = Manager() ? KBL_ask_part_from_name_chain(Manager(), chain) : nullptr;
        KBL_clear_error();
        return i ? i->AskObject() : NULL_TAG;
    }

    std::vector<FEATURE_RECORD*> RuleFeatures() {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (ZR_is_rule_feature(r)) out.push_back(r);
        return out;
    }

    struct PlaneAt {
        double origin[3], normal[3];
    };
    static PlaneAt Placement(tag_t feature) {
        PlaneAt p{};
        EXPECT_TRUE(DPLANE_ask(DATUM_ask_plane_of_feature(feature), p.origin, p.normal));
        return p;
    }
    static void ExpectPlacement(tag_t feature, const double (&origin)[3], const double (&normal)[3]) {
        PlaneAt p = Placement(feature);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p.origin[i], origin[i], 1e-9) << i;
            EXPECT_NEAR(p.normal[i], normal[i], 1e-12) << i;
        }
    }
};

TEST_F(RuleHostObjects, AnInstanceMakesItsObjectsFromItsParametersAndARedefinitionMovesThem) {
    ASSERT_EQ(Create("root:", "wall1", "test_wall", {{"at", "3700.0"}}), 0);
    std::vector<FEATURE_RECORD*> features = RuleFeatures();
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(ZR_ask_instance_of_object(features[0]->ask_tag()),
              KBL_ask_part_from_name_chain(Manager(), "root:wall1:"));

    tag_t plane = ObjectOf("root:wall1:plane:");
    ASSERT_NE(DATUM_ask_plane_of_feature(plane), NULL_TAG);
    // Linked under its name chain, as the conversion finds the planes.
    EXPECT_STREQ(KLINK_ask_name(KLINK_ask_klink_of_object(plane)), "root:wall1:plane:");
    ExpectPlacement(plane, {3700, 0, 0}, {1, 0, 0});
    tag_t position = ObjectOf("root:wall1:position:");
    auto* e = static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(position));
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 3700);
    tag_t grid = OCC_find_ref_set_by_name(m_part, "TEST_GRID");
    EXPECT_NE(grid, NULL_TAG);

    // A redefinition edits what there is: the same plane and expression,
    // the plane through origin + offset × unit normal; no second feature.
    ASSERT_EQ(Create("root:", "wall1", "test_wall",
                     {{"at", "-250.0"}, {"normal", "vector(0.0, -2.0, 0.0)"}, {"origin", "point(1.0, 2.0, 3.0)"}}),
              0);
    EXPECT_EQ(ObjectOf("root:wall1:plane:"), plane);
    ExpectPlacement(plane, {1, 252, 3}, {0, -1, 0});
    EXPECT_EQ(ObjectOf("root:wall1:position:"), position);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), -250);
    EXPECT_EQ(RuleFeatures(), features);
    EXPECT_EQ(OCC_find_ref_set_by_name(m_part, "TEST_GRID"), grid);
}

TEST_F(RuleHostObjects, AnObjectThatCannotBeMadeTakesTheWholeInstanceBack) {
    ASSERT_EQ(Create("root:", "wall1", "test_wall", {{"at", "100.0"}}), 0);
    const std::size_t planes = OBJ_ask_objects_of_type(m_part, OBJ_TYPE_DATUM_PLANE).size();
    tag_t plane = ObjectOf("root:wall1:plane:");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> params;
    } cases[] = {
        {"a normal of length 0", {{"at", "5.0"}, {"normal", "vector(0.0, 0.0, 0.0)"}}},
        {"an offset that is no number", {{"at", "\"far\""}}},
        {"an origin that is no point", {{"at", "5.0"}, {"origin", "vector(1.0, 0.0, 0.0)"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance: nothing of it stays.
        EXPECT_EQ(Create("root:", "wall2", "test_wall", c.params), KBL_ERR_WRONG_KIND);
        EXPECT_EQ(Eval("root:wall2:"), "error " + std::to_string(KBL_ERR_UNKNOWN_PATH));
        EXPECT_EQ(OBJ_ask_objects_of_type(m_part, OBJ_TYPE_DATUM_PLANE).size(), planes);
        EXPECT_EQ(RuleFeatures().size(), 1u);
        // A redefinition: the instance keeps its parameters, its plane its place.
        EXPECT_EQ(Create("root:", "wall1", "test_wall", c.params), KBL_ERR_WRONG_KIND);
        EXPECT_EQ(Eval("root:wall1:at:"), "100.0");
        EXPECT_EQ(ObjectOf("root:wall1:plane:"), plane);
        ExpectPlacement(plane, {100, 0, 0}, {1, 0, 0});
    }
}

TEST_F(RuleHostObjects, FrameNumbersRunToTheLastRowsEndFrame) {
    const struct {
        const char* rows;
        const char* numbers;
    } cases[] = {
        {"{{0, 0.0}, {2, 250.0}, {5, 700.0}}", "{1, 2, 3, 4, 5}"},
        {"{{0, 0.0}}", "{}"},
        {"{}", "{}"},
        {"{{0, 0.0}, {\"x\", 1.0}}", "error 3095010"},
        {"{{0, 0.0}, {100001, 1.0}}", "error 3095010"},
        {"7", "error 3095010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_EQ(Create("root:", "rows", "test_rows", {{"rows", c.rows}}), 0);
        EXPECT_EQ(Eval("root:rows:numbers:"), c.numbers);
    }
}

}  // namespace
