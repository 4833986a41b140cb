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

namespace curve_length_feature_test {

using namespace Vemo;

// Drives the curve-length builder and the short-form calls on lines of known length and measures
// the curves that come out. The fixture makes a part and a section, Builder fills in a builder for
// it, commit_feature turns that into a record, and Span reads back the x range covered. Tests that
// change expressions run the update before they measure again. A BuilderPtr local to a test goes
// through JAX_destroy_builder before TearDown closes the parts.
struct BuilderDeleter {
    void operator()(CRVLENGTH_BUILDER* b) const { JAX_destroy_builder(b); }
};
using BuilderPtr = std::unique_ptr<CRVLENGTH_BUILDER, BuilderDeleter>;

// The section is one line from x = 0 to x = 1000, so distances s and t at start and end should
// give a curve from -s to 1000 + t.
class CurveLengthFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        // No part left open by an earlier test may share the session with the new one.
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "curve_length_features.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        m_partTag = OM_ask_object_tag(m_part);
        const double o[3] = {0, 0, 0}, e[3] = {1000, 0, 0};
        m_section = SC_create_section();
        SC_section_add_curves_rule(m_section, {CURVE_create_line(o, e)}, 0.01, 0.01, 0.5, nullptr);
    }
    void TearDown() override { PART_close_all(); }

    // A null record asks for a new feature, which gets the fixture's section; with a record the
    // builder's section is left alone. A null formula leaves that distance untouched, so an edit
    // can first read what the builder started with.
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
        // A failing ASSERT returns from Span only: the caller goes on with from and to as they
        // were. It is also why the range comes back through pointers, since ASSERT needs a void
        // function.
        ASSERT_EQ(curves.size(), 1u);
        EVC_p_t e = nullptr;
        ASSERT_EQ(EVC_initialize(curves[0], &e), 0);
        double limits[2], a[3], b[3];
        EVC_ask_curve_limits(e, limits);
        // The curve may run either way along x, so both ends are evaluated and then put in order.
        EVC_evaluate(e, 0, limits[0], a, nullptr);
        EVC_evaluate(e, 0, limits[1], b, nullptr);
        EVC_free(e);
        *from = std::min(a[0], b[0]);
        *to = std::max(a[0], b[0]);
    }

    // One part in the three forms the calls ask for: the pointer, the CM part for feature records
    // and the tag for expressions.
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
    // The start distance 50 runs the line back from 0 to -50, and the end distance -100 cuts it
    // from 1000 to 900.
    EXPECT_NEAR(from, -50, 1e-6);
    EXPECT_NEAR(to, 900, 1e-6);
    // The builder goes before the expression is edited, so the feature has to follow its
    // expressions without it.
    b.reset();

    // Remembered so that the update and the later edit can be shown to rebuild this curve in place
    // rather than replace it.
    tag_t curve = CURVELENGTH_ask_curves(record)[0];
    EXP_edit_exp(m_partTag, CURVELENGTH_ask(record).start, "120");
    UPDATE_do_update();
    Span(record, &from, &to);
    EXPECT_NEAR(from, -120, 1e-6);
    EXPECT_EQ(CURVELENGTH_ask_curves(record)[0], curve);

    // A builder on the record starts from its formulas and edits them.
    BuilderPtr edit = Builder(record, nullptr, nullptr);
    // This is the formula edited after the first commit, not the "50" that commit was given.
    EXPECT_EQ(edit->GetExtensionData()->GetStartDistance(), "120");
    EXPECT_EQ(edit->GetExtensionData()->GetEndDistance(), "-100");
    edit->GetExtensionData()->SetEndDistance("0");
    // Starts as null, so the comparison with record holds only if the commit hands the edited
    // record back.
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
    // Copied into a string because the name is needed after the commit, both to compare and to
    // build the second formula.
    const std::string startName = EXP_ask_name(first->GetExtensionData()->GetStartExpression());
    FEATURE_RECORD* a = nullptr;
    ASSERT_EQ(first->commit_feature(&a), 0);
    EXPECT_EQ(std::string(EXP_ask_name(CURVELENGTH_ask(a).start)), startName);

    // The formula reads as 30 + 20 = 50 at first, hence a start at x = -50.
    BuilderPtr second = Builder(nullptr, (startName + " + 20").c_str(), "0");
    FEATURE_RECORD* b = nullptr;
    ASSERT_EQ(second->commit_feature(&b), 0);
    double from = 0, to = 0;
    Span(b, &from, &to);
    EXPECT_NEAR(from, -50, 1e-6);
    // Only the first feature's expression is touched; the second moves to -(10 + 20) = -30 through
    // its formula.
    EXP_edit_exp(m_partTag, CURVELENGTH_ask(a).start, "10");
    UPDATE_do_update();
    Span(b, &from, &to);
    EXPECT_NEAR(from, -30, 1e-6);
}

TEST_F(CurveLengthFeatures, CommitsThatCannotBeBuiltLeaveNothing) {
    // Each case spoils one thing: 600 off both ends asks for 1200 of a line of 1000, "nowhere +"
    // is an unfinished formula, and section = false takes the section away.
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        bool section;
        int code;
    } cases[] = {
        {"nothing left", "-600", "-600", true, CURVELENGTH_ERR_NOTHING_LEFT},
        {"no distance", "nowhere +", "0", true, CURVELENGTH_ERR_BAD_DISTANCE},
        {"no section", "0", "0", false, CURVELENGTH_ERR_NO_SECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the builder exists, because a new builder brings distance expressions of
        // its own.
        const size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
        const size_t expressions = EXP_ask_exps_of_part(m_partTag).size();
        {
            // The inner scope destroys the builder before the second count, so its own expressions
            // must be gone by then as well.
            BuilderPtr b = Builder(nullptr, c.start, c.end);
            // Overrides the fixture's section, which Builder has already set.
            if (!c.section) b->SetSection(NULL_TAG);
            FEATURE_RECORD* record = nullptr;
            const int code = b->commit_feature(&record);
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(record, nullptr);
        }
        EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
        EXPECT_EQ(EXP_ask_exps_of_part(m_partTag).size(), expressions);
    }
}

// The short form the split uses: formulas in new expressions, chains run on
// straight and joined; edits refused with the feature's codes leave the
// record as it was.
TEST_F(CurveLengthFeatures, ShortFormLengthensAndRefusesBadEdits) {
    // Two legs meeting at a right angle, 1000 along x and 500 along y, 1500 in all.
    const double o[3] = {0, 0, 0}, corner[3] = {1000, 0, 0}, e[3] = {1000, 500, 0};
    const tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, {CURVE_create_line(o, corner), CURVE_create_line(corner, e)}, 0.01, 0.01, 0.5,
                               nullptr);
    FEATURE_RECORD* record = CURVELENGTH_create_feature(m_cm, section, "10", "20");
    std::vector<tag_t> curves = CURVELENGTH_ask_curves(record);
    ASSERT_EQ(curves.size(), 1u);  // the corner's two lines joined
    // Serves as the baseline for the refused edits and supplies their kind and output, so that
    // only the value under test is wrong.
    const CURVELENGTH_feature_s d = CURVELENGTH_ask(record);
    EXPECT_EQ(d.shape, CURVELENGTH_EXTENSION_LINEAR);
    EXPECT_EQ(d.output, CURVELENGTH_OUTPUT_JOINED);
    EXPECT_EQ(std::string(EXP_ask_rhs(d.end)), "20");

    struct Case {
        const char* name;
        const char* start;
        int shape;
        int code;
    } cases[] = {
        {"formula without value", "1 +", CURVELENGTH_EXTENSION_LINEAR, CURVELENGTH_ERR_BAD_DISTANCE},
        {"unknown shape", "5", 7, ERROR_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CURVELENGTH_edit(record, NULL_TAG, c.start, "0", c.shape, d.kind, d.output);
            // Reached only when the edit returns without throwing, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "edit accepted";
        } catch (Error::Exception& x) {
            EXPECT_EQ(x.askCode(), c.code);
            x.Acknowledge();
        }
        const CURVELENGTH_feature_s now = CURVELENGTH_ask(record);
        // The unknown-shape case comes with a good formula, "5", so finding "10" here shows that a
        // refused edit does not keep even its valid half.
        EXPECT_EQ(std::string(EXP_ask_rhs(now.start)), "10");
        EXPECT_EQ(std::string(EXP_ask_rhs(now.end)), "20");
        EXPECT_EQ(now.shape, d.shape);
    }

    CURVELENGTH_edit_feature(record, "0", "0");
    UPDATE_do_update();
    // The whole list of tags is compared, so the joined curve must be the same object after the
    // edit.
    EXPECT_EQ(CURVELENGTH_ask_curves(record), curves);
    EVC_p_t evaluator = nullptr;
    ASSERT_EQ(EVC_initialize(curves[0], &evaluator), 0);
    double limits[2], length = 0;
    EVC_ask_curve_limits(evaluator, limits);
    // Measured along the curve, since an x range would miss the leg along y. With both distances
    // at 0 the length falls from 1000 + 500 + 10 + 20 = 1530 back to 1500.
    EVC_ask_arc_length(evaluator, limits[0], limits[1], &length);
    EVC_free(evaluator);
    EXPECT_NEAR(length, 1500, 1e-6);
}

// Deleting the feature takes its curves, its section and its expressions
// with it, except an expression another formula still names.
TEST_F(CurveLengthFeatures, DeletingTheFeatureDeletesWhatItOwns) {
    FEATURE_RECORD* record = CURVELENGTH_create_feature(m_cm, m_section, "10", "20");
    const CURVELENGTH_feature_s d = CURVELENGTH_ask(record);
    const tag_t curve = CURVELENGTH_ask_curves(record)[0];
    // Tags are taken while the expressions are alive; after the deletion the pointers in d can no
    // longer be asked for them.
    const tag_t start = OM_ask_object_tag(d.start), end = OM_ask_object_tag(d.end);
    // Names the end expression only, so after the deletion the start expression should be gone and
    // the end one still there.
    EXP_create_exp(m_partTag, "Follows", (std::string(EXP_ask_name(d.end)) + " * 2").c_str(), "mm");
    FREC_delete_features({record});
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(curve), nullptr);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(d.section), nullptr);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(start), nullptr);
    ASSERT_NE(OM::TAG_ask_pointer_of_tag(end), nullptr);
    // The surviving expression keeps its value as well as its tag.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp_tag(end), 20);
}

}  // namespace curve_length_feature_test
