// The update-failure pool and the report the update shows of it when the
// session's preference asks for it; code updating at the end of an update
// takes a part's failures out of the pool and reports them itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_feature.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/listwin.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/update.h"
#include "vemo/update_report.h"

using namespace Vemo;
using Fx::BlockOf;
using Fx::MakeBlock;

namespace {

class UpdateReport : public ::testing::Test {
protected:
    void SetUp() override {
        Fx::RegisterBlock();
        a = PART_create_part((::testing::TempDir() + "report_a.prt").c_str(), PART_UNITS_METRIC);
        b = PART_create_part((::testing::TempDir() + "report_b.prt").c_str(), PART_UNITS_METRIC);
        ListWin::Clear();
        Diagnostic::ClearShownUpdateFailureReports();
    }
    void TearDown() override {
        CM_update_set_show_report_preference(false);
        UPDATE_set_lock_state(false);
        PART_close_all();
    }
    FEATURE_RECORD* Failing(PART_part* part, int code) {
        FEATURE_RECORD* r = MakeBlock(PART_ask_cm_part_of_part_p(part), "10");
        OM_set_int(BlockOf(r), Fx::Block::m_failWithAttId, code);
        FREC_mark_out_of_date(r);
        return r;
    }
    static tag_t T(FEATURE_RECORD* r) { return OM_ask_object_tag(r); }
    PART_part* a = nullptr;
    PART_part* b = nullptr;
};

TEST_F(UpdateReport, TheUpdateGathersItsFailuresAndShowsThemOnlyWhenAsked) {
    FEATURE_RECORD* ra = Failing(a, ERROR_INTERNAL);
    FEATURE_RECORD* rb = Failing(b, ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(CM_update_get_show_report_preference(), false);
    UPDATE_do_update();
    std::vector<Diagnostic::UpdateFailure> pool = Diagnostic::AskUpdateFailurePool();
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(Diagnostic::AskShownUpdateFailureReports().size(), 0u);
    EXPECT_TRUE(ListWin::AskLines().empty());

    // The part's failures leave the pool; the rest is what the report says.
    std::vector<Diagnostic::UpdateFailure> ofA = Diagnostic::TakeUpdateFailuresOfPart(a);
    ASSERT_EQ(ofA.size(), 1u);
    EXPECT_EQ(ofA[0].record, T(ra));
    EXPECT_EQ(ofA[0].code, ERROR_INTERNAL);
    std::vector<std::string> report = Diagnostic::CreateUpdateFailureReport();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1], FREC_ask_name(rb).str() + ": " + ERROR_decode(ERROR_INVALID_ARGUMENT));

    // A new update starts a new pool; with the preference on it shows the
    // report once, at its end, and empties the pool.
    CM_update_set_show_report_preference(true);
    FREC_mark_out_of_date(ra);
    UPDATE_do_update();
    ASSERT_EQ(Diagnostic::AskShownUpdateFailureReports().size(), 1u);
    const std::vector<std::string> shown = Diagnostic::AskShownUpdateFailureReports()[0];
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Update failures:");
    EXPECT_EQ(shown[1], FREC_ask_name(ra).str() + ": " + ERROR_decode(ERROR_INTERNAL));
    const std::vector<std::string> lines = ListWin::AskLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), shown[1]);
    EXPECT_FALSE(BASE_LISTWIN_is_open());
    EXPECT_TRUE(Diagnostic::AskUpdateFailurePool().empty());
    UPDATE_do_update();  // nothing failed: nothing shown
    EXPECT_EQ(Diagnostic::AskShownUpdateFailureReports().size(), 1u);
}

// An end-of-update callback that updates again adds to the pool of the
// update that called it; the report comes once, after the outermost update.
TEST_F(UpdateReport, UpdatesOfEndCallbacksReportWithTheirUpdate) {
    FEATURE_RECORD* ra = Failing(a, ERROR_INTERNAL);
    struct Client {
        FEATURE_RECORD* later;
        int calls = 0;
        std::size_t shownInside = 0;
    } client{nullptr};
    client.later = MakeBlock(PART_ask_cm_part_of_part_p(b), "10");
    int id = UPDATE_add_end_cb(
        [](void* c) {
            auto* cl = static_cast<Client*>(c);
            if (cl->calls++) return;
            OM_set_int(BlockOf(cl->later), Fx::Block::m_failWithAttId, ERROR_INVALID_ARGUMENT);
            FREC_mark_out_of_date(cl->later);
            UPDATE_do_update();
            cl->shownInside = Diagnostic::AskShownUpdateFailureReports().size();
        },
        &client);
    CM_update_set_show_report_preference(true);
    UPDATE_do_update();
    UPDATE_remove_end_cb(id);
    EXPECT_EQ(client.shownInside, 0u);
    ASSERT_EQ(Diagnostic::AskShownUpdateFailureReports().size(), 1u);
    const std::vector<std::string> shown = Diagnostic::AskShownUpdateFailureReports()[0];
    EXPECT_EQ(shown, (std::vector<std::string>{"Update failures:",
                                               FREC_ask_name(ra).str() + ": " + ERROR_decode(ERROR_INTERNAL),
                                               FREC_ask_name(client.later).str() + ": " +
                                                   ERROR_decode(ERROR_INVALID_ARGUMENT)}));
    // Null tags and tags of no record do not enter the pool.
    Diagnostic::RecordUpdateFailure(NULL_TAG, 1);
    Diagnostic::RecordUpdateFailure(OM_ask_object_tag(a), 1);
    EXPECT_TRUE(Diagnostic::AskUpdateFailurePool().empty());
}

}  // namespace
