// The module's feature-parameter base end to end, with a ship feature that
// only the tests define: the manager builds, updates and edits it through the
// module's method table, failures are undone to their mark and leave a
// diagnostic, and records of other kinds get 690000.
#include <gtest/gtest.h>

#include "ship/no/ind/core/ship_init.h"
#include "ship_test_feature.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipTest::MakeTestFeature;
using ShipTest::TestFeature;
using ShipTest::TestParms;

namespace {

class ShipFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        ShipTest::RegisterTestFeatures();
        part = PART_create_part((::testing::TempDir() + "ship_features.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
        // The build log is static and would otherwise carry records over from an earlier test.
        TestFeature::s_built.clear();
        Diagnostic::ClearAllDiagnostics();
    }
    void TearDown() override { PART_close_all(); }
    tag_t partTag() const { return OM_ask_object_tag(part); }
    // The order of the arguments is kept, so comparing with s_built checks the build order too.
    std::vector<tag_t> tags(std::initializer_list<FEATURE_RECORD*> rs) {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* r : rs) out.push_back(OM_ask_object_tag(r));
        return out;
    }
    // The cast is unchecked: Fn must be the function type that belongs to the name. The entry is
    // always looked up for the test feature's class, which lets a test hand it a record of another
    // kind.
    template <typename Fn>
    Fn entry(const char* name) {
        return reinterpret_cast<Fn>(FMI_ask_entry(ShipTest::TestFeatureClassId, name));
    }
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
};

TEST_F(ShipFeatures, CreateUpdateAndEditGoThroughTheMethodTable) {
    FEATURE_RECORD* a = MakeTestFeature(cm, "100");
    FEATURE_RECORD* b = MakeTestFeature(cm, "40", a);
    // Expressions are in millimetres and the kernel in metres, so 100 becomes 0.1. Feature b
    // stands on a, which puts its bottom at the same 0.1.
    EXPECT_NEAR(ShipTest::KernelEdge(a), 0.1, 1e-9);
    EXPECT_NEAR(ShipTest::KernelBottom(b), 0.1, 1e-9);
    EXPECT_EQ(FREC_ask_name(a).str(), "Test Feature");
    EXPECT_EQ(FREC_ask_parents(b), tags({a}));
    // Creating the features has already filled the log, so it is emptied to show the update's
    // builds alone.
    TestFeature::s_built.clear();
    EXP_edit_exp(partTag(), TestParms(a)->m_edge, "150");
    EXPECT_EQ(UPDATE_do_update(), 0);
    // The edit touches only a, yet b is rebuilt as its child and after it. Its bottom then follows
    // from 0.1 to 0.15.
    EXPECT_EQ(TestFeature::s_built, tags({a, b}));
    EXPECT_NEAR(ShipTest::KernelBottom(b), 0.15, 1e-9);
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 0);
}

TEST_F(ShipFeatures, AFailingBodyCreationIsUndoneToItsMarkWithADiagnostic) {
    FEATURE_RECORD* a = MakeTestFeature(cm, "100");
    FEATURE_RECORD* b = MakeTestFeature(cm, "40");
    // The tag is remembered to show later that a failed rebuild leaves the earlier body in place.
    tag_t kernel = FREC_ask_kernel_body(a);
    OM_set_int(TestParms(a), TestFeature::m_raiseAttId, 3685028);
    // The entry itself undoes the body creation and reports it.
    int body = 0;
    // For this code the entry turns the exception into a return value. The caller sees 3685028
    // with the status and the expression already rolled back.
    EXPECT_EQ(entry<FMI_create_body_fn>("create_body")(a, 0, &body), 3685028);
    EXPECT_EQ(TestParms(a)->m_status, 0);
    EXPECT_EQ(EXP_generic_ask_exp_of_var(partTag(), "leftover"), nullptr);
    EXPECT_EQ(Diagnostic::AskDiagnostics(OM_ask_object_tag(a)).size(), 1u);
    // The direct call left one diagnostic of its own. Without clearing it, the count after the
    // update would be two.
    Diagnostic::ClearAllDiagnostics();
    FREC_mark_out_of_date(a);
    // b was made without a parent, so the failure of a gives no reason to hold it back.
    FREC_mark_out_of_date(b);
    TestFeature::s_built.clear();
    // The update returns the failure even though b was built. The log lists a as well, because it
    // records the attempt and is not rolled back with the part.
    EXPECT_EQ(UPDATE_do_update(), 3685028);
    EXPECT_EQ(TestFeature::s_built, tags({a, b}));  // the update went on
    EXPECT_EQ(TestParms(a)->m_status, 0);           // the change before the raise is undone
    EXPECT_EQ(EXP_generic_ask_exp_of_var(partTag(), "leftover"), nullptr);
    EXPECT_EQ(FREC_ask_kernel_body(a), kernel);
    std::vector<Diagnostic::Entry> d = Diagnostic::AskDiagnostics(OM_ask_object_tag(a));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].code, 3685028);
    EXPECT_EQ(d[0].text, ERROR_decode(3685028));
    EXPECT_EQ(d[0].owner_token, 40);
    EXPECT_EQ(d[0].type, Diagnostic::TYPE_ERROR);
    EXPECT_TRUE(FREC_ask_state(a) & FREC_STATE_FAILED);
    // The failure is also kept in the general error report, apart from the diagnostic on the
    // record.
    EXPECT_FALSE(Error::AskReportedErrors().empty());
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 0);
}

// A user abort is not turned into a return value as 3685028 is. The entry undoes its work and then
// lets the exception go on to the caller.
TEST_F(ShipFeatures, AnErrorTheHostWantsRaisedLeavesAfterTheUndo) {
    FEATURE_RECORD* a = MakeTestFeature(cm, "100");
    OM_set_int(TestParms(a), TestFeature::m_raiseAttId, ERROR_USER_ABORTED);
    auto createBody = entry<FMI_create_body_fn>("create_body");
    int body = 0, code = 0;
    try {
        createBody(a, 0, &body);
    } catch (Error::Exception& e) {
        code = e.askCode();
        ASSERT_FALSE(e.askCatchSites().empty());
        // The last catch site names the module's feature base, which shows that the exception was
        // caught there for the undo and then raised again.
        EXPECT_EQ(e.askCatchSites().back().file, "src/ship/no/ind/Ship_FeatureParms");
    }
    EXPECT_EQ(code, ERROR_USER_ABORTED);
    EXPECT_EQ(EXP_generic_ask_exp_of_var(partTag(), "leftover"), nullptr);
    // An abort leaves no diagnostic on the record, unlike an ordinary failure. The undo mark must
    // be gone on this path too, though the entry never returned normally.
    EXPECT_TRUE(Diagnostic::AskDiagnostics(OM_ask_object_tag(a)).empty());
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 0);
}

TEST_F(ShipFeatures, RecordsOfOtherKindsGet690000AndCallNothing) {
    FEATURE_RECORD* group = FSET_create_group(cm, "Group", 0, nullptr);
    // The odd starting values show which outputs an entry touches: create_body leaves 7 alone,
    // while ask_exps sets the count to 0 before it refuses the record.
    int body = 7, count = 5;
    TEXT_p_t name = nullptr;
    EXP_expression** exps = nullptr;
    TEXT_p_t* descriptions = nullptr;
    bool answer = true;
    EXPECT_EQ(entry<FMI_create_body_fn>("create_body")(group, 0, &body), 690000);
    EXPECT_EQ(body, 7);
    EXPECT_EQ(entry<FMI_ask_name_fn>("ask_name")(group, &name), 690000);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(entry<FMI_ask_exps_fn>("ask_exps")(group, &exps, &descriptions, &count), 690000);
    EXPECT_EQ(count, 0);  // the outputs are cleared before the check
    EXPECT_EQ(entry<FMI_delete_fn>("delete")(group), 690000);
    // These two entries answer yes or no and cannot return 690000, so a foreign record gets true
    // from both.
    EXPECT_TRUE(entry<FMI_should_rollback_fn>("should_rollback_to_previous_state")(group));
    EXPECT_TRUE(entry<FMI_can_edit_with_rollback_fn>("can_edit_with_rollback")(group));
    // This entry reports success for a foreign record and answers through its last argument, which
    // must turn from true to false.
    EXPECT_EQ(entry<FMI_delete_with_parent_fn>("delete_with_parent")(group, nullptr, false, &answer), 0);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(TestFeature::s_built.empty());
}

TEST_F(ShipFeatures, DefaultsOfTheBase) {
    FEATURE_RECORD* plain = nullptr;
    ASSERT_EQ(CM_create_frec(cm, ShipTest::PlainFeatureClassId, &plain), 0);
    // Starting at 9 shows that the default really writes 0 for no body instead of leaving the
    // argument alone.
    int body = 9;
    EXPECT_EQ(FMI_invoke_create_body(plain, 0, &body), 0);
    EXPECT_EQ(body, 0);
    // The default name is a single space, not an empty string.
    EXPECT_EQ(FREC_ask_name(plain).str(), " ");
    EXP_expression** exps = nullptr;
    TEXT_p_t* descriptions = nullptr;
    int count = 3;
    EXPECT_EQ(FMI_invoke_ask_exps(plain, &exps, &descriptions, &count), 0);
    EXPECT_EQ(count, 0);
    // The array must be freed by the caller even when the count is 0, whereas descriptions stays
    // null and needs no release.
    EXPECT_NE(exps, nullptr);  // an array also for no expressions
    EXPECT_EQ(descriptions, nullptr);
    SM_free(exps);
    // The made-up non-null pointer is never followed. It is there to show that the entry itself
    // sets the output to null.
    CMCP_parent_select_c* parents = reinterpret_cast<CMCP_parent_select_c*>(1);
    EXPECT_EQ(FMI_invoke_ui_parents(plain, &parents, &count), 0);
    EXPECT_EQ(parents, nullptr);
    EXPECT_EQ(count, 0);
    const bool* a = plain->GetParms()->ask_frec_attributes();
    EXPECT_FALSE(a[FREC_ATTR_NO_BODY]);
    EXPECT_TRUE(a[FREC_ATTR_BROWSEABLE]);
    EXPECT_FALSE(a[FREC_ATTR_RESERVED]);
    EXPECT_TRUE(FMI_invoke_should_rollback_to_previous_state(plain));
    FEATURE_RECORD* bodiless = MakeTestFeature(cm, "10");
    // The attribute is set after the record was made, so the flags must reflect the current value
    // when asked. With no body the rollback answer changes to false as well.
    OM_set_logical(TestParms(bodiless), TestFeature::m_noBodyAttId, true);
    EXPECT_TRUE(bodiless->GetParms()->ask_frec_attributes()[FREC_ATTR_NO_BODY]);
    EXPECT_FALSE(FMI_invoke_should_rollback_to_previous_state(bodiless));
    int labels = 0;
    tag_t* labelTags = nullptr;
    OM::TagSet** sets = nullptr;
    EXPECT_EQ(FMI_invoke_ask_labeling_entites(plain, &labels, &labelTags, &sets), 690000);  // no label table
}

TEST_F(ShipFeatures, EntryResultsFollowTheOperations) {
    FEATURE_RECORD* a = MakeTestFeature(cm, "10");
    // The identity matrix keeps the geometry out of the question, so only the translation of the
    // status is tested.
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case {
        int status;
        int result;
    } cases[] = {{0, 0}, {5, 0}, {-1, -1}};
    for (const Case& c : cases) {
        OM_set_int(TestParms(a), TestFeature::m_statusAttId, c.status);
        EXPECT_EQ(FMI_invoke_transform_geometry(false, a, matrix), c.result) << c.status;
    }
    OM_set_logical(TestParms(a), TestFeature::m_badExpsAttId, true);
    EXP_expression** exps = nullptr;
    TEXT_p_t* descriptions = nullptr;
    int count = 0;
    // With the bad-expressions switch on, the entry returns an error. The same variables are used
    // again below once the switch is off.
    EXPECT_EQ(FMI_invoke_ask_exps(a, &exps, &descriptions, &count), 670156);
    OM_set_logical(TestParms(a), TestFeature::m_badExpsAttId, false);
    ASSERT_EQ(FMI_invoke_ask_exps(a, &exps, &descriptions, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(exps[0], TestParms(a)->m_edge);
    EXPECT_STREQ(TEXT_ask_utf8(descriptions[0]), "edge");
    // Each description text is freed before the array that holds it. The expression in exps[0]
    // still belongs to the feature, so only its array is released.
    TEXT_free(descriptions[0]);
    SM_free(descriptions);
    SM_free(exps);
    OM::Set* children = nullptr;
    EXPECT_EQ(FMI_invoke_ask_rm_children(a, &children), 0);
    ASSERT_NE(children, nullptr);  // made for the caller
    OM_delete_object(children);
}

TEST_F(ShipFeatures, ARecordWhoseParentGoesGoesWithIt) {
    FEATURE_RECORD* a = MakeTestFeature(cm, "100");
    FEATURE_RECORD* b = MakeTestFeature(cm, "40", a);
    FEATURE_RECORD* c = MakeTestFeature(cm, "20");
    // The tag is taken while b still exists. After the deletion the pointer must not be used, but
    // looking up the tag shows that the record is gone.
    tag_t bt = OM_ask_object_tag(b);
    FREC_delete_features({a});
    EXPECT_EQ(TAG_ask_pointer_of_tag(bt), nullptr);
    // Feature c has no parent and must remain, so the deletion follows the parent link and does
    // not empty the part.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm), std::vector<FEATURE_RECORD*>{c});
}

TEST_F(ShipFeatures, APartWithShipFeaturesSavesReloadsAndUpdatesToTheSameBodies) {
    FEATURE_RECORD* a = MakeTestFeature(cm, "100");
    MakeTestFeature(cm, "40", a);
    // The path is copied into a string before the part is closed, since it is needed again to open
    // it.
    std::string path = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close(part);
    part = PART_open(path.c_str());
    // Pointers into the closed part are no longer usable, so cm and the records are fetched
    // afresh. The records are expected in creation order, a before b.
    cm = PART_ask_cm_part_of_part_p(part);
    std::vector<FEATURE_RECORD*> h = FREC_ask_all_frecs_of_part(cm);
    ASSERT_EQ(h.size(), 2u);
    std::vector<double> before{ShipTest::KernelEdge(h[0]), ShipTest::KernelBottom(h[1]), ShipTest::KernelEdge(h[1])};
    std::vector<tag_t> bodies{FREC_ask_body(h[0]), FREC_ask_body(h[1])};
    // Both records are marked so that the update truly rebuilds them. Otherwise the comparison
    // could succeed on bodies that were merely loaded.
    for (FEATURE_RECORD* r : h) FREC_mark_out_of_date(r);
    TestFeature::s_built.clear();
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(TestFeature::s_built.size(), 2u);
    std::vector<double> after{ShipTest::KernelEdge(h[0]), ShipTest::KernelBottom(h[1]), ShipTest::KernelEdge(h[1])};
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-9) << i;
    // Comparing before with after would also pass if both were wrong in the same way, so the
    // bottom of b is tied to the known 0.1.
    EXPECT_NEAR(after[1], 0.1, 1e-9);
    // Equal tags show that rebuilding keeps the identity of each body and not just its size.
    EXPECT_EQ((std::vector<tag_t>{FREC_ask_body(h[0]), FREC_ask_body(h[1])}), bodies);
}

}  // namespace
