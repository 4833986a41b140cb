// Curve-length features made and edited through the curve-length builder:
// the curves they make, that they follow their distance expressions on
// update keeping their tags, and that a commit that cannot be built answers
// its code and leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/curve_length_builder.h"
#include "vemo/curve_length_feature.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

struct BuilderDeleter {
    void operator()(CRVLENGTH_BUILDER* b) const { JAX_destroy_builder(b); }
};
using BuilderPtr = std::unique_ptr<CRVLENGTH_BUILDER, BuilderDeleter>;

class CurveLengthFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "curve_length_features.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        m_partTag = OM_ask_object_tag(m_part);
        const double o[3] = {0, 0, 0}, e[3] = {1000, 0, 0};
        m_section = SC_create_section();
        SC_section_add_curves_rule(m_section, {CURVE_create_line(o, e)}, 0.01, 0.01, 0.5, nullptr);
    }
    void TearDown() override { PART_close_all(); }

    BuilderPtr Builder(FEATURE_RECORD* record, const char* start, const char* end) {
        BuilderPtr b(CRVLENGTH_BUILDERFactory::create_curvelength_data(record));
        if (!record) b->SetSection(m_section);
        if (start) b->GetExtensionData()->SetStartDistance(start);
        if (end) b->GetExtensionData()->SetEndDistance(end);
        return b;
    }
    // The x range the feature's one curve covers.
    static void Span(FEATURE_RECORD* record, double* from, double* to) {
        std::vector<tag_t> curves = CURVELENGTH_ask_curves(record);
        ASSERT_EQ(curves.size(), 1u);
        EVC_p_t e = nullptr;
        ASSERT_EQ(EVC_initialize(curves[0], &e), 0);
        double limits[2], a[3], b[3];
        EVC_ask_curve_limits(e, limits);
        EVC_evaluate(e, 0, limits[0], a, nullptr);
        EVC_evaluate(e, 0, limits[1], b, nullptr);
        EVC_free(e);
        *from = std::min(a[0], b[0]);
        *to = std::max(a[0], b[0]);
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    tag_t m_partTag = NULL_TAG;
    tag_t m_section = NULL_TAG;
};

TEST_F(CurveLengthFeatures, CommitMakesAFeatureThatFollowsItsExpressions) {
    BuilderPtr b = Builder(nullptr, "50", "-100");
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    ASSERT_TRUE(CURVELENGTH_is_feature(record));
    // The caller's section stays the caller's: the feature holds a copy.
    EXPECT_NE(CURVELENGTH_ask(record).section, m_section);
    double from = 0, to = 0;
    Span(record, &from, &to);
    EXPECT_NEAR(from, -50, 1e-6);
    EXPECT_NEAR(to, 900, 1e-6);
    b.reset();

    tag_t curve = CURVELENGTH_ask_curves(record)[0];
    EXP_edit_exp(m_partTag, CURVELENGTH_ask(record).start, "120");
    UPDATE_do_update();
    Span(record, &from, &to);
    EXPECT_NEAR(from, -120, 1e-6);
    EXPECT_EQ(CURVELENGTH_ask_curves(record)[0], curve);

    // A builder on the record starts from its formulas and edits them.
    BuilderPtr edit = Builder(record, nullptr, nullptr);
    EXPECT_EQ(edit->GetExtensionData()->GetStartDistance(), "120");
    EXPECT_EQ(edit->GetExtensionData()->GetEndDistance(), "-100");
    edit->GetExtensionData()->SetEndDistance("0");
    FEATURE_RECORD* same = nullptr;
    ASSERT_EQ(edit->commit_feature(&same), 0);
    EXPECT_EQ(same, record);
    Span(record, &from, &to);
    EXPECT_NEAR(to, 1000, 1e-6);
    EXPECT_EQ(CURVELENGTH_ask_curves(record)[0], curve);
}

// A new builder's distances live in expressions of its own that formulas
// can name; its commit hands them to the feature, and a feature named in
// another feature's formula drives it.
TEST_F(CurveLengthFeatures, DistanceExpressionsCanBeNamedByOtherFormulas) {
    BuilderPtr first = Builder(nullptr, "30", "0");
    const std::string startName = EXP_ask_name(first->GetExtensionData()->GetStartExpression());
    FEATURE_RECORD* a = nullptr;
    ASSERT_EQ(first->commit_feature(&a), 0);
    EXPECT_EQ(std::string(EXP_ask_name(CURVELENGTH_ask(a).start)), startName);

    BuilderPtr second = Builder(nullptr, (startName + " + 20").c_str(), "0");
    FEATURE_RECORD* b = nullptr;
    ASSERT_EQ(second->commit_feature(&b), 0);
    double from = 0, to = 0;
    Span(b, &from, &to);
    EXPECT_NEAR(from, -50, 1e-6);
    EXP_edit_exp(m_partTag, CURVELENGTH_ask(a).start, "10");
    UPDATE_do_update();
    Span(b, &from, &to);
    EXPECT_NEAR(from, -30, 1e-6);
}

TEST_F(CurveLengthFeatures, CommitsThatCannotBeBuiltLeaveNothing) {
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        bool section;
        int code;
    } cases[] = {
        {"nothing left", "-600", "-600", true, CURVELENGTH_ERR_NOTHING_LEFT},
        {"no distance", "nowhere +", "0", true, 0},  // the expression's own code
        {"no section", "0", "0", false, CURVELENGTH_ERR_NO_SECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
        const size_t expressions = EXP_ask_exps_of_part(m_partTag).size();
        {
            BuilderPtr b = Builder(nullptr, c.start, c.end);
            if (!c.section) b->SetSection(NULL_TAG);
            FEATURE_RECORD* record = nullptr;
            const int code = b->commit_feature(&record);
            if (c.code)
                EXPECT_EQ(code, c.code);
            else
                EXPECT_NE(code, 0);
            EXPECT_EQ(record, nullptr);
        }
        EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
        EXPECT_EQ(EXP_ask_exps_of_part(m_partTag).size(), expressions);
    }
}

}  // namespace
