// The generic commit of parameter-based builders, case by case: editing,
// one feature, one per design element, several in turn, and what a failure
// leaves behind.
#include <gtest/gtest.h>

#include "../core/ship_test_feature.h"
#include "automation_fixture.h"
#include "test_builder.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om.h"
#include "vemo/progress.h"
#include "vemo/sm.h"

using namespace Vemo;
using AutoFx::TestFeatures;
using ShipTest::FeatureBuilder;

namespace {

// Runs commits of a test feature builder, directly through commit_feature and through the host's
// commit calls, and checks what they leave in the parts: records, edge values, attributes,
// progress steps and log lines. The fixture gives each test a new work part and a builder whose
// edge is 20. The builder's count picks the route: zero makes one feature, a positive count makes
// one per design element, a negative count makes several in turn. Collaborative mode and the
// design element register live outside the fixture, so the tests that set them also put them back.
class GenericCommit : public ::testing::Test {
protected:
    void SetUp() override {
        AutoFx::Setup();
        ProgressBar::SetDrawn(false);
        // Clearing here lets a test count the updates of its own commit alone; the progress bar
        // test expects exactly three.
        ProgressBar::ClearUpdates();
        part = AutoFx::NewPart("commit");
        builder = Make(part);
        builder->m_edge = 20;
    }
    // Without a record the builder creates a new feature; with one it opens in edit mode on that
    // record.
    FeatureBuilder* Make(PART_part* p, FEATURE_RECORD* record = nullptr) {
        return ShipTest::FeatureBuilderFactory::Create(PART_ask_cm_part_of_part_p(p), record);
    }
    // Reads the value of the record's edge expression, not the solid. KernelEdge is compared
    // separately and is a thousandth of it: 20 here is 0.020 there.
    static double Edge(FEATURE_RECORD* r) { return EXP_ask_value_of_exp(ShipTest::TestParms(r)->m_edge); }

    PART_part* part = nullptr;
    FeatureBuilder* builder = nullptr;
};

TEST_F(GenericCommit, OneFeatureInTheWorkPartIsReturnedThroughTheRecord) {
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    std::vector<FEATURE_RECORD*> made = TestFeatures(part);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(record, made[0]);
    EXPECT_EQ(Edge(record), 20.0);
    EXPECT_STREQ(FREC_ask_name(record).utf8_str(), "Test Feature");
    EXPECT_NEAR(ShipTest::KernelEdge(record), 0.020, 1e-9);
    // The builder was told of this one record's tag, and its post-processing ran once. The failing
    // commits further down leave that count at zero.
    EXPECT_EQ(builder->m_postCreated, std::vector<tag_t>{record->ask_tag()});
    EXPECT_EQ(builder->m_postProcessed, 1);
}

TEST_F(GenericCommit, EditingConvertsIntoTheRecordAndTheHostCommitRebuildsIt) {
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    // The editor starts with the record's edge of 20 already loaded, so changing the edge alone is
    // enough for the edit.
    FeatureBuilder* editor = Make(part, record);
    EXPECT_EQ(editor->get_mode(), JAX_FEAT_BUILDER::MODE_EDIT);
    EXPECT_EQ(editor->m_edge, 20.0);
    editor->m_edge = 35;
    // The edit must come back under the same tag and add no second record; both the expression and
    // the rebuilt solid then show 35.
    EXPECT_EQ(JAX_commit_builder(editor), record->ask_tag());
    ASSERT_EQ(TestFeatures(part).size(), 1u);
    EXPECT_EQ(Edge(record), 35.0);
    EXPECT_NEAR(ShipTest::KernelEdge(record), 0.035, 1e-9);
}

// What a program reads back after committing through the host: nothing
// before the commit, the committed record after it.
TEST_F(GenericCommit, CommittedObjectsAreTheRecordOfTheHostCommit) {
    // The count starts at -1 so that a call that never writes it cannot pass for an empty answer
    // here. The tags are copied before the array is freed, and a negative count is treated as zero
    // to keep the range valid.
    auto committed = [&] {
        int count = -1;
        tag_t* objects = nullptr;
        EXPECT_EQ(XJA_BUILDER_get_committed_objects(builder, &count, &objects), 0);
        std::vector<tag_t> v(objects, objects + (count > 0 ? count : 0));
        SM_free(objects);
        return v;
    };
    EXPECT_TRUE(committed().empty());
    tag_t made = NULL_TAG;
    ASSERT_EQ(XJA_BUILDER_commit(builder, &made), 0);
    ASSERT_NE(made, NULL_TAG);
    EXPECT_EQ(committed(), std::vector<tag_t>{made});
}

TEST_F(GenericCommit, OnePerDesignElementInTheSuppliedParts) {
    PART_part* a = AutoFx::NewPart("element_a");
    PART_part* b = AutoFx::NewPart("element_b");
    CONTEXT_set_work_part(part);
    CPD::SetCollaborativeMode(true);
    // The parts are listed in element order: element 0 goes to a and element 1 to b. The list has
    // as many entries as the builder's count.
    CPD::RegisterDesignElementParts("hull", part->ask_tag(), {a->ask_tag(), b->ask_tag()});
    builder->m_count = 2;
    builder->m_designElement = "hull";
    builder->m_assembly = part->ask_tag();
    builder->m_partAttributes = {{"BLOCK", "B12"}, {"FLAG", ""}};
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    CPD::SetCollaborativeMode(false);
    EXPECT_EQ(TestFeatures(part).size(), 0u);
    ASSERT_EQ(TestFeatures(a).size(), 1u);
    ASSERT_EQ(TestFeatures(b).size(), 1u);
    // A plain copy of the builder's 20 would fail here; 21 can only come from data converted for
    // element 1.
    EXPECT_EQ(Edge(TestFeatures(b)[0]), 21.0) << "element 1 gets its own data";
    EXPECT_EQ(CONTEXT_ask_work_part(), part) << "the work part is restored";
    Attr::UserAttribute attr;
    // BLOCK is looked up in a and FLAG in b, so attributes written to just one of the two parts
    // would fail the test.
    ASSERT_TRUE(Attr::GetUserAttribute(a->ask_tag(), "BLOCK", Attr::TYPE_STRING, &attr));
    EXPECT_STREQ(attr.value.GetString().utf8_str(), "B12");
    // A title without a value is written as an attribute of no value.
    EXPECT_TRUE(Attr::GetUserAttribute(b->ask_tag(), "FLAG", Attr::TYPE_INTEGER, &attr));
    CPD::ClearDesignElements();
}

// An element without a part used to be passed over and the commit reported
// success with a feature missing; now the commit fails and makes nothing.
TEST_F(GenericCommit, AnElementWithoutAPartFailsTheCommitAndMakesNothing) {
    PART_part* a = AutoFx::NewPart("missing_a");
    PART_part* b = AutoFx::NewPart("missing_b");
    CONTEXT_set_work_part(part);
    CPD::SetCollaborativeMode(true);
    // The gap is in the middle on purpose. Element 0 has a valid part ahead of it, so the zero
    // feature count and the absent BLOCK attribute on a show that nothing made or written for an
    // earlier element stays.
    CPD::RegisterDesignElementParts("hull", part->ask_tag(), {a->ask_tag(), NULL_TAG, b->ask_tag()});
    builder->m_count = 3;
    builder->m_designElement = "hull";
    builder->m_assembly = part->ask_tag();
    builder->m_partAttributes = {{"BLOCK", "B12"}, {"X", "y"}, {"FLAG", ""}};
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(builder->commit_feature(&record), 3685201);
    CPD::SetCollaborativeMode(false);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(TestFeatures(a).size() + TestFeatures(b).size() + TestFeatures(part).size(), 0u);
    Attr::UserAttribute attr;
    EXPECT_FALSE(Attr::GetUserAttribute(a->ask_tag(), "BLOCK", Attr::TYPE_STRING, &attr));
    EXPECT_EQ(builder->m_postProcessed, 0);
    EXPECT_EQ(CONTEXT_ask_work_part(), part);
    CPD::ClearDesignElements();
}

// Without collaborative design each element's feature is made in the work
// part, whatever parts the session knows for the element.
TEST_F(GenericCommit, WithoutCollaborativeDesignEachElementIsMadeInTheWorkPart) {
    PART_part* a = AutoFx::NewPart("off_a");
    CONTEXT_set_work_part(part);
    // The second entry is empty, which fails the commit in collaborative mode. Here it does no
    // harm, because both features go to the work part.
    CPD::RegisterDesignElementParts("hull", part->ask_tag(), {a->ask_tag(), NULL_TAG});
    builder->m_count = 2;
    builder->m_designElement = "hull";
    builder->m_assembly = part->ask_tag();
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    EXPECT_EQ(TestFeatures(part).size(), 2u);
    EXPECT_EQ(TestFeatures(a).size(), 0u);
    CPD::ClearDesignElements();
}

TEST_F(GenericCommit, SeveralFeaturesInTurnUnderAProgressBar) {
    PART_part* other = AutoFx::NewPart("other");
    CONTEXT_set_work_part(part);
    // The size of a negative count is the number of features, so -3 makes three. The elements name
    // the part for each one, which gives two in the first part and one in the other.
    builder->m_count = -3;
    builder->m_elements = {part->ask_tag(), part->ask_tag(), other->ask_tag()};
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    EXPECT_EQ(TestFeatures(part).size(), 2u);
    EXPECT_EQ(TestFeatures(other).size(), 1u);
    std::vector<ProgressBar::Step> steps = ProgressBar::AskUpdates();
    ASSERT_EQ(steps.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[i].text, "Creating features");
        EXPECT_EQ(steps[i].high, 3);
        // Positions are zero-based: 0, 1 and 2 against a high of 3, with no closing step at 3.
        EXPECT_EQ(steps[i].position, i);
    }
    EXPECT_EQ(ProgressBar::AskOpenCount(), 0);
    EXPECT_EQ(CONTEXT_ask_work_part(), part);
}

// The commit used to report success when some of its features failed; it now
// reports every failure and fails as a whole, leaving nothing behind.
TEST_F(GenericCommit, SeveralFeaturesWithAFailureFailTogetherAndReportEachFailure) {
    builder->m_count = -3;
    // The keys are zero-based indexes, while the log message counts from one, so failures at 1 and
    // 2 are reported as features 2 and 3. The commit returns the code of the first failure,
    // 3685010.
    builder->m_failAt = {{1, 3685010}, {2, 3685011}};
    Error::ClearSystemLog();
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(builder->commit_feature(&record), 3685010);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(TestFeatures(part).size(), 0u) << "the feature that was made is undone with the failed commit";
    std::string log;
    for (const std::string& l : Error::AskSystemLog()) log += l;
    EXPECT_NE(log.find("2 of 3 features could not be created: 2 (error 3685010), 3 (error 3685011)"), std::string::npos)
        << log;
    EXPECT_EQ(ProgressBar::AskOpenCount(), 0);
}

TEST_F(GenericCommit, AFailingElementUndoesTheWholeCommit) {
    PART_part* a = AutoFx::NewPart("fail_a");
    PART_part* b = AutoFx::NewPart("fail_b");
    CONTEXT_set_work_part(part);
    CPD::SetCollaborativeMode(true);
    CPD::RegisterDesignElementParts("deck", NULL_TAG, {a->ask_tag(), b->ask_tag()});
    builder->m_count = 2;
    builder->m_designElement = "deck";
    // Element 0 succeeds in a before element 1 fails in b, so an empty a proves that finished work
    // is undone too.
    builder->m_failAt = {{1, 3685012}};
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(builder->commit_feature(&record), 3685012);
    CPD::SetCollaborativeMode(false);
    EXPECT_EQ(TestFeatures(a).size() + TestFeatures(b).size(), 0u);
    EXPECT_EQ(builder->m_postProcessed, 0);
    CPD::ClearDesignElements();

    // The single case the same way.
    builder->m_count = 0;
    // The same builder is used again after its failed commit, now with a count of zero, where the
    // only feature has index 0.
    builder->m_failAt = {{0, 3685013}};
    EXPECT_EQ(builder->commit_feature(&record), 3685013);
    EXPECT_EQ(TestFeatures(part).size(), 0u);
}

TEST_F(GenericCommit, ClonesCreateEachElementAndTheBuilderKeepsItsData) {
    builder->m_count = -2;
    // The features are made through copies, so the builder's own list of created tags and its
    // conversion count stay empty and its edge stays 20.
    builder->m_clone = true;
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    EXPECT_EQ(TestFeatures(part).size(), 2u);
    EXPECT_TRUE(builder->m_postCreated.empty()) << "the clones were told, not the builder";
    EXPECT_EQ(builder->m_converted, 0);
    EXPECT_EQ(builder->m_edge, 20.0);
}

TEST_F(GenericCommit, ValidationFailuresComeBackAsCodesAndStopTheHostCommit) {
    builder->m_validateCode = 3685020;
    EXPECT_EQ(builder->validate_nothrow(), 3685020);
    // validate_nothrow returns the code, whereas the host commit raises it as an exception, which
    // CodeOf turns back into a number.
    EXPECT_EQ(AutoFx::CodeOf([&] { JAX_commit_builder(builder); }), 3685020);
    EXPECT_EQ(TestFeatures(part).size(), 0u);
    builder->m_validateCode = 0;
    // A refused commit does not use up the builder: once validation passes, the same one commits
    // normally.
    EXPECT_NE(JAX_commit_builder(builder), NULL_TAG);
    EXPECT_EQ(TestFeatures(part).size(), 1u);
    // A null builder is an error, not a crash.
    EXPECT_EQ(AutoFx::CodeOf([] { JAX_commit_builder(nullptr); }), ERROR_NULL_PTR);
}

}  // namespace
