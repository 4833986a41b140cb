// Feature services other features call: a record put into the history in
// front of another without checks, what a feature shows and moving it to
// another layer all or nothing, and the features that use an expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vemo/body_feature_builders.h"
#include "vemo/csys.h"
#include "vemo/curve_length_builder.h"
#include "vemo/curve_length_feature.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_display.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"

using namespace Vemo;

namespace {

// Checks that features can be put at a chosen place in a part's history, that the entities a
// feature shows change layer together, and that an expression leads to the features depending on
// it. SetUp closes the open parts and creates a fresh metric part, so the tests share no records.
// Blocks enter the history when they are made, whereas a coordinate system stays out of it until
// it is inserted, a difference the ordering test relies on. Curve-length features come from a
// builder and serve as the users of formulas.
class FeatureServices : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "feature_services.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        m_partTag = OM_ask_object_tag(m_part);
    }
    void TearDown() override { PART_close_all(); }

    FEATURE_RECORD* Block(double size) {
        const double o[3] = {0, 0, 0}, c[3] = {size, size, size};
        return BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, o, c);
    }
    FEATURE_RECORD* Csys() {
        const double o[3] = {10, 20, 30}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        return FREC_ask_frec_of_object(DATUM_CSYS_create_feature(CSYS_create(o, x, y)));
    }
    // A curve-length feature of a line whose start distance has the formula.
    FEATURE_RECORD* CurveLength(const char* start) {
        const double o[3] = {0, 0, 0}, e[3] = {100, 0, 0};
        tag_t section = SC_create_section();
        SC_section_add_curves_rule(section, {CURVE_create_line(o, e)}, 0.01, 0.01, 0.5, nullptr);
        CRVLENGTH_BUILDER* b = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
        b->SetSection(section);
        // The distance is passed as text, so a caller can give a plain number such as "3" or a
        // formula such as "Half + 1".
        b->GetExtensionData()->SetStartDistance(start);
        FEATURE_RECORD* record = nullptr;
        // ASSERT_EQ would not compile here, since it returns without a value. A failed commit is
        // therefore reported while the builder is still destroyed.
        EXPECT_EQ(b->commit_feature(&record), 0);
        JAX_destroy_builder(b);
        return record;
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    tag_t m_partTag = NULL_TAG;
};

TEST_F(FeatureServices, ARecordGoesInFrontOfAnotherWithoutChecks) {
    FEATURE_RECORD* a = Block(10);
    FEATURE_RECORD* b = Block(20);
    FEATURE_RECORD* csys = Csys();
    ASSERT_TRUE(a && b && csys);
    ASSERT_EQ(FREC_ask_all_frecs_of_part(m_cm), (std::vector<FEATURE_RECORD*>{a, b}));
    ASSERT_EQ(FREC_insert_feature_no_checking(csys, b), 0);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm), (std::vector<FEATURE_RECORD*>{a, csys, b}));
    // Position and stamp are independent: csys stands in front of b and still has the larger
    // stamp, so the order of the history cannot be derived from stamps.
    EXPECT_GT(FREC_ask_time_stamp(csys), FREC_ask_time_stamp(b));
    EXPECT_EQ(CM_part_get_current_feature(m_cm), b);
    // Once in the history it moves and keeps its stamp.
    const int stamp = FREC_ask_time_stamp(csys);
    ASSERT_EQ(FREC_insert_feature_no_checking(csys, a), 0);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm), (std::vector<FEATURE_RECORD*>{csys, a, b}));
    EXPECT_EQ(FREC_ask_time_stamp(csys), stamp);

    FEATURE_RECORD* outside = Csys();
    // outside was never inserted, so it marks no position in the history.
    EXPECT_EQ(FREC_insert_feature_no_checking(a, outside), FEATURE_ERR_NOT_IN_HISTORY);
    EXPECT_EQ(FREC_insert_feature_no_checking(a, a), FEATURE_ERR_BAD_RECORD);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm), (std::vector<FEATURE_RECORD*>{csys, a, b}));
}

// A datum coordinate system shows its eight components; moving them to the
// profile-frame layer moves all of them, and a move that cannot be made
// moves none.
TEST_F(FeatureServices, ShownEntitiesMoveToALayerAllOrNothing) {
    FEATURE_RECORD* csys = Csys();
    std::vector<tag_t> shown = MOD_UI_ask_disp_entity_of_frec(csys);
    EXPECT_EQ(shown, DATUM_CSYS__ask_feature_components(OM_ask_object_tag(csys)));
    ASSERT_EQ(shown.size(), 8u);
    FEATURE_RECORD* block = Block(10);
    EXPECT_EQ(MOD_UI_ask_disp_entity_of_frec(block), (std::vector<tag_t>{FREC_ask_body(block)}));

    struct Case {
        const char* name;
        int layer;
        bool stray;
        int code;
    } cases[] = {{"beyond the layers", 272, false, PART_ERR_BAD_LAYER},
                 {"an entity of no part", 257, true, PART_ERR_NOT_IN_PART},
                 {"all moved", 257, false, 0}};
    // The order of the cases matters: the refused moves run while the components are still on
    // layer 1, and the successful one comes last because it leaves them on 257.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> move = shown;
        // The stray tag goes last, so a move that worked entity by entity would have shifted the
        // eight components before meeting it, and the layer check below would show that.
        if (c.stray) move.push_back(NULL_TAG);
        EXPECT_EQ(ES_layer_move_entity(static_cast<int>(move.size()), move.data(), c.layer), c.code);
        for (tag_t t : shown) EXPECT_EQ(PART_ask_layer(t), c.code ? 1 : c.layer);
    }
}

TEST_F(FeatureServices, FeaturesUsingAnExpressionDirectlyOrThroughFormulas) {
    EXP_expression* gap = EXP_create_exp(m_partTag, "Gap", "5", "mm");
    EXP_expression* half = EXP_create_exp(m_partTag, "Half", "Gap / 2", "mm");
    EXP_expression* other = EXP_create_exp(m_partTag, "Other", "7", "mm");
    FEATURE_RECORD* direct = CurveLength("Gap");
    FEATURE_RECORD* through = CurveLength("Half + 1");
    // A constant start distance refers to none of the named expressions, so this feature must be
    // missing from each expected list.
    FEATURE_RECORD* neither = CurveLength("3");
    FEATURE_RECORD* master = Csys();
    FEATURE_RECORD* slave = CurveLength("Other");
    // The slave is reported for "Other" itself; its master, which does not use the expression, is
    // not.
    FREC_add_slave_feature(master, slave, false);
    (void)neither;
    // Gap reaches the second feature by way of Half, so it has two users. The last row asks for
    // the expression that holds the first feature's own start distance.
    struct Case {
        const char* name;
        EXP_expression* exp;
        std::vector<FEATURE_RECORD*> users;
    } cases[] = {{"Gap", gap, {direct, through}},
                 {"Half", half, {through}},
                 {"Other", other, {slave}},
                 {"a feature's own", CURVELENGTH_ask(direct).start, {direct}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EXP_ask_features_using_exp(c.exp), c.users);
    }
    EXPECT_TRUE(EXP_ask_features_using_exp(nullptr).empty());
}

}  // namespace
