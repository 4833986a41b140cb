// Host services a feature built from host slaves uses: the rules of a face
// collector moved to another collector through the unjournalled
// "ScCollector" and "SelectionIntentRule" interfaces, the composite-curve
// builder's section of edges and its settings, the offset-face builder whose
// distance names another expression, and the nested-commit setting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/builder_nesting.h"
#include "vemo/composite_curve.h"
#include "vemo/composite_curve_builder.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_feature_builders.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_intent_rules.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

double slaveFx_Volume(tag_t body) { return PlateFx::VolumeMm3(TOPOL_ask_kernel_entity(body)); }

// The static_cast is unchecked, so the name in the string and the interface type must be changed
// together.
JAM::ScCollector_Interface* slaveFx_Rules() {
    return static_cast<JAM::ScCollector_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("ScCollector"));
}
JAM::SelectionIntentRule_Interface* slaveFx_Release() {
    return static_cast<JAM::SelectionIntentRule_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("SelectionIntentRule"));
}

// Each test starts with a fresh part holding one 1000 x 500 x 10 plate; the face directions, edge
// choice and volumes expected below depend on those dimensions and on the plate's axes.
class SlaveFeatureServices : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing the parts first keeps anything left open by an earlier test out of this one.
        PART_close_all();
        m_part = PlateFx::NewPart("slave_services.prt");
        m_body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 10); }, true);
    }
    void TearDown() override { PART_close_all(); }
    CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }
    tag_t PartTag() const { return OM_ask_object_tag(m_part); }

    PART_part* m_part = nullptr;
    tag_t m_body = NULL_TAG;
};

// Follows rules from one collector to another: GetRules hands out rule tags in an array, AddRules
// copies them into the target, and the caller then releases each rule and frees the array
// separately.
TEST_F(SlaveFeatureServices, CollectorRulesMoveToAnotherCollectorAsTheyAre) {
    ASSERT_NE(slaveFx_Rules(), nullptr);
    ASSERT_NE(slaveFx_Release(), nullptr);
    const tag_t side = PlateFx::FaceFacing(m_body, 1, 0, 0), top = PlateFx::FaceFacing(m_body, 0, 0, 1);
    const tag_t from = SC_create_face_collector(), to = SC_create_face_collector();
    SC_add_faces_rule(from, {side});
    SC_add_tangent_face_rule(from, top, 5.0);
    // The target starts with a rule of its own on the opposite side face, so the test can tell
    // appending from replacing.
    SC_add_faces_rule(to, {PlateFx::FaceFacing(m_body, -1, 0, 0)});

    int count = 0;
    tag_t* rules = nullptr;
    slaveFx_Rules()->GetRules(from, &count, &rules);
    ASSERT_EQ(count, 2);
    slaveFx_Rules()->AddRules(to, count, rules, 0);
    // The target keeps its own rule first, then copies in order.
    ASSERT_EQ(SC_ask_rule_count(to), 3);
    EXPECT_EQ(SC_ask_rule_kind(to, 1), SC_RULE_FACES);
    EXPECT_EQ(SC_ask_rule_kind(to, 2), SC_RULE_TANGENT_FACES);
    std::vector<SC_rule_data_s> data = SC_ask_rule_data(to);
    EXPECT_EQ(data[2].angle, 5.0);
    EXPECT_EQ(data[1].tags, std::vector<tag_t>{side});
    // One face comes from each rule: the -x side, the +x side and the top. The plate's sides meet
    // the top at 90 degrees, far over the 5 degree limit, so the tangent rule adds no neighbours.
    EXPECT_EQ(SC_ask_faces(to).size(), 3u);

    // Refused: another option, and an object that is no rule; the target
    // stays as it was.
    EXPECT_THROW(slaveFx_Rules()->AddRules(to, count, rules, 1), Error::Exception);
    // A face tag is a valid object of the wrong kind, so the refusal has to come from checking
    // what the tag refers to.
    const tag_t notRule = side;
    EXPECT_THROW(slaveFx_Rules()->AddRules(to, 1, &notRule, 0), Error::Exception);
    EXPECT_EQ(SC_ask_rule_count(to), 3);

    for (int i = 0; i < count; ++i) slaveFx_Release()->Release(rules[i]);
    // After release the tags no longer resolve to an object, though the array still holds their
    // values; passing them on must throw.
    for (int i = 0; i < count; ++i) EXPECT_EQ(OM::TAG_ask_pointer_of_tag(rules[i]), nullptr);
    EXPECT_THROW(slaveFx_Rules()->AddRules(to, count, rules, 0), Error::Exception);
    SM_free(rules);
    // An empty collector hands out nothing.
    slaveFx_Rules()->GetRules(SC_create_face_collector(), &count, &rules);
    // The array was freed just before, so rules still held a stale address; the call has to
    // overwrite both outputs, and a null array leaves nothing to free.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rules, nullptr);
}

TEST_F(SlaveFeatureServices, CompositeCurveOfEdgesOnlyCopiesTheSectionEdges) {
    const tag_t edge = PlateFx::EdgeBetween(m_body, {1, 0, 0}, {0, 0, 1});
    ASSERT_NE(edge, NULL_TAG);
    // The body gets a colour other than the 0 expected for the curve's own display, so the two
    // cases give different results.
    DISPLAY_set_color(m_body, 42);
    struct Case {
        const char* name;
        bool inherit;
        int color;
    };
    for (const Case& c : {Case{"own display", false, 0}, Case{"display of the source's body", true, 42}}) {
        SCOPED_TRACE(c.name);
        auto* b = ModlCurveJA::CompositeCurveBuilder::Create(Cm(), nullptr);
        b->SetAllowedEntityTypes(ModlCurveJA::CCURVE_ENTITIES_EDGES_ONLY);
        b->SetInheritDisplayProperties(c.inherit);
        SC_section_add_curves_rule(b->GetSection(), {edge}, 0, 0, 0, nullptr);
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->validate_nothrow(), 0);
        ASSERT_EQ(b->commit_feature(&record), 0);
        // The builder goes before the record is read, because the committed record and its curves
        // must outlive it.
        JAX_destroy_builder(b);
        ASSERT_NE(record, nullptr);
        std::vector<tag_t> curves = CCURVE_ask_curves(record);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(DISPLAY_ask_color(curves[0]), c.color);
        // Associative is the default here, as the loop does not ask for the curve to be fixed at
        // its timestamp.
        EXPECT_TRUE(CCURVE_ask_associative(record));
    }

    // A curve in a section of edges only is refused, and nothing is made.
    const std::size_t records = FREC_ask_all_frecs_of_part(Cm()).size();
    auto* b = ModlCurveJA::CompositeCurveBuilder::Create(Cm(), nullptr);
    b->SetAllowedEntityTypes(ModlCurveJA::CCURVE_ENTITIES_EDGES_ONLY);
    FEATURE_RECORD* first = FREC_ask_all_frecs_of_part(Cm()).back();
    // A curve copied by the loop above serves as the input that is not an edge.
    const tag_t curve = CCURVE_ask_curves(first).front();
    SC_section_add_curves_rule(b->GetSection(), {curve}, 0, 0, 0, nullptr);
    EXPECT_EQ(b->validate_nothrow(), CCURVE_ERR_BAD_INPUT);
    FEATURE_RECORD* record = nullptr;
    // The same bad section is reported in two ways: validate_nothrow returns the code, while
    // commit_feature throws.
    EXPECT_THROW(b->commit_feature(&record), Error::Exception);
    EXPECT_THROW(b->SetAllowedEntityTypes(7), Error::Exception);
    JAX_destroy_builder(b);
    // The count is taken again once the builder is destroyed, so neither the refused commit nor
    // the cleanup may leave a record behind.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(Cm()).size(), records);

    // Curves copied with their originals hidden, fixed where they are made.
    b = ModlCurveJA::CompositeCurveBuilder::Create(Cm(), nullptr);
    b->SetHideOriginal(true);
    b->SetFixAtCurrentTimestamp(true);
    // The source is given directly instead of through the section, and this new builder has no
    // edges-only limit, so the curve refused above is accepted.
    b->SetSources({curve});
    ASSERT_EQ(b->commit_feature(&record), 0);
    JAX_destroy_builder(b);
    EXPECT_TRUE(DISP_is_blanked(curve));
    EXPECT_FALSE(CCURVE_ask_associative(record));
    // Hiding applies to the original alone; the copy must stay visible.
    EXPECT_FALSE(DISP_is_blanked(CCURVE_ask_curves(record).front()));
}

TEST_F(SlaveFeatureServices, AnOffsetWhoseDistanceNamesAnExpressionFollowsIt) {
    EXP_expression* amount = EXP_create_exp(PartTag(), "excess_amount", "5", "mm");
    auto* b = ModlFeatureJA::OffsetFaceBuilder::Create(Cm(), nullptr);
    SC_add_faces_rule(b->GetFaceCollector(), {PlateFx::FaceFacing(m_body, 1, 0, 0)});
    // The distance expression gets the other expression's name as its right-hand side, so it
    // refers to that value instead of holding a copy of 5.
    ASSERT_EQ(EXP_edit_exp(PartTag(), b->GetDistance(), "excess_amount"), 0);
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    JAX_destroy_builder(b);
    UPDATE_do_update();
    // Moving the +x face out by 5 makes the length 1005, so the volume is 1005 * 500 * 10 =
    // 5025000. The tolerance is one millionth of that, about 5 cubic millimetres.
    EXPECT_NEAR(slaveFx_Volume(m_body), 1005.0 * 500 * 10, 5025000.0 * 1e-6);
    ASSERT_EQ(EXP_edit_exp(PartTag(), amount, "8"), 0);
    // Only the named expression was edited; the update has to carry 8 through the distance to the
    // body, giving 1008 * 500 * 10 = 5040000.
    UPDATE_do_update();
    EXPECT_NEAR(slaveFx_Volume(m_body), 1008.0 * 500 * 10, 5040000.0 * 1e-6);
}

// The setting belongs to a single builder: turning it on for b leaves other unaffected, and it can
// be turned off and on again.
TEST_F(SlaveFeatureServices, ANestedCommitIsKnownUntilTheBuilderGoes) {
    auto* b = ModlFeatureJA::OffsetFaceBuilder::Create(Cm(), nullptr);
    auto* other = ModlFeatureJA::OffsetFaceBuilder::Create(Cm(), nullptr);
    EXPECT_FALSE(JAX_is_nested_commit(b));
    JAX_set_nested_commit(b, true);
    EXPECT_TRUE(JAX_is_nested_commit(b));
    EXPECT_FALSE(JAX_is_nested_commit(other));
    JAX_set_nested_commit(b, false);
    EXPECT_FALSE(JAX_is_nested_commit(b));
    JAX_set_nested_commit(b, true);
    JAX_destroy_builder(b);
    JAX_destroy_builder(other);
    // Asking about a null builder answers false, but setting the flag on one throws, as there is
    // nothing to attach it to.
    EXPECT_FALSE(JAX_is_nested_commit(nullptr));
    EXPECT_THROW(JAX_set_nested_commit(nullptr, true), Error::Exception);
}

}  // namespace
