// Inter-transverse frames: intervals of the transverse frames divided into
// equal steps, numbered across rows, stamped, moved and dropped on edits;
// the builder's checks, its row order and its all-or-nothing commit; the
// earlier rule-language feature taken over with its planes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InterTransverseFrame_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_registry.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using GridFx::Attr;
using GridFx::Row;
using Ship::InterTransverseFrame;
using ShipJA::ItFramesBuilder;

namespace {

// One row as a test writes it. The frames are given by identifier, and the count is for each
// interval between neighbouring frames, not for the row as a whole: TF1 to TF3 with 2 gives four
// planes.
struct ItRow {
    const char* start;
    const char* end;
    int count;
};

void AddItRows(ItFramesBuilder* b, const std::vector<ItRow>& rows) {
    for (const ItRow& r : rows) {
        // A new row comes with default frames and a count of 1, so all three values are set below.
        ShipJA::ItFrameListItemBuilder* row = b->CreateInterTransverseFrameListItem();
        TEXT_p_t s = TEXT_create(r.start), e = TEXT_create(r.end);
        row->SetStartFrameName(s);
        row->SetEndFrameName(e);
        TEXT_free(s);
        TEXT_free(e);
        row->SetNumberOfFrames(r.count);
        // Creating a row does not put it in the list. Without this append the builder would commit
        // without it.
        b->GetInterTransverseFrameList()->Append(row->ask_tag());
    }
}

// The caller owns the builder and must end it, either through `GridFx::Commit` or with
// JAX_destroy_builder.
ItFramesBuilder* NewBuilder(FEATURE_RECORD* record = nullptr) {
    return ShipJA::ItFramesBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), record);
}

// Main dimensions from x = -10000 to 100000 and transverse frames FR-2 ...
// FR10: 1-5 at 700 steps, 6-10 at 600 steps, -1 and -2 at 500 steps.
void MakeGrid() {
    ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                  // The limits are set wide enough for the frames below, which reach from -1000 to
                  // 6500.
                  GridFx::SetValue(b->GetXMin(), -10000);
                  GridFx::SetValue(b->GetXMax(), 100000);
              }),
              0);
    ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(nullptr,
                                                                     [](ShipJA::TransFrameBuilder* b) {
                                                                         TEXT_p_t n = TEXT_create("FR");
                                                                         b->SetAttribName(n);
                                                                         TEXT_free(n);
                                                                         b->SetNegateFrame(1000);
                                                                         // The first number is the last frame a row reaches,
                                                                         // not how many it adds. {5, 700} puts FR5 at 3500,
                                                                         // and {10, 600} goes on from there with FR6 at 4100
                                                                         // up to FR10 at 6500.
                                                                         GridFx::AddRows(b, true, {{5, 700}, {10, 600}});
                                                                         GridFx::AddRows(b, false, {{2, 500}});
                                                                     }),
              0);
}

// The commit's code of a builder for the record (null creates) with the rows.
int CommitIt(const std::vector<ItRow>& rows, FEATURE_RECORD* record = nullptr) {
    ItFramesBuilder* b = NewBuilder(record);
    // On an edit the list already holds the record's rows; they are cleared so that the given rows
    // replace them.
    if (record) b->GetInterTransverseFrameList()->Clear();
    AddItRows(b, rows);
    return GridFx::Commit(b);
}

// Gives the first feature of the concept or null, so a test can also use it to show that nothing
// was made.
FEATURE_RECORD* ItFeature() {
    std::vector<FEATURE_RECORD*> all = GridFx::Features("InterTransverseFrames");
    return all.empty() ? nullptr : all[0];
}

// Reads through the feature without a null check, so it may only be called once a commit has made
// one.
InterTransverseFrame* ItParms() { return static_cast<InterTransverseFrame*>(ItFeature()->GetParms()); }

std::vector<tag_t> ItPlanes() {
    std::vector<tag_t> frames;
    ItParms()->GetAllFrames(frames);
    return frames;
}

// Takes the tag of the datum feature, as GetAllFrames gives it, and not the tag of the plane
// inside it.
double X(tag_t feature) {
    double o[3], n[3];
    GridFx::Plane(feature, o, n);
    return o[0];
}

// Unlike a fixture with a ready grid, this one makes only the empty part. Tests call `MakeGrid`
// themselves, because some of them need a part that has no transverse frames yet.
class InterTransverse : public ::testing::Test {
protected:
    void SetUp() override { part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { PART_close_all(); }
    PART_part* part = nullptr;
};

TEST_F(InterTransverse, IntervalsGetEquallySpacedPlanesNumberedAcrossRows) {
    MakeGrid();
    // Taken after the grid is made, so the later difference counts only the inter-transverse
    // planes.
    std::size_t gridBefore = REFSET_ask_members(OCC_find_ref_set_by_name(part, "GSD_GRID")).size();
    // Rows out of order; the row with no planes takes no number.
    ASSERT_EQ(CommitIt({{"TF5", "TF6", 1}, {"TF1", "TF3", 2}, {"TF3", "TF4", 0}}), 0);
    ASSERT_NE(ItFeature(), nullptr);
    EXPECT_EQ(ItParms()->GetParentFeature(), GridFx::Features("TransverseFrames").at(0)->ask_tag());
    struct Expected {
        const char* number;
        const char* name;
        double x;
    };
    // Two planes cut each 700 interval into thirds: after FR1 at 700 they stand at 933.33 and
    // 1166.67, after FR2 at 1400 at 1633.33 and 1866.67. One plane halves the interval from FR5 at
    // 3500 to FR6 at 4100, giving 3800. The numbers run on across the rows, so that plane is ITF5,
    // while the name restarts as a fraction of its own interval.
    const Expected planes[] = {{"ITF1", "FR1_1/3", 700 + 700 / 3.0},
                               {"ITF2", "FR1_2/3", 700 + 1400 / 3.0},
                               {"ITF3", "FR2_1/3", 1400 + 700 / 3.0},
                               {"ITF4", "FR2_2/3", 1400 + 1400 / 3.0},
                               {"ITF5", "FR5_1/2", 3800}};
    std::vector<tag_t> frames = ItPlanes();
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Expected& e = planes[i];
        SCOPED_TRACE(e.number);
        tag_t feature = frames[i], plane = DATUM_ask_plane_of_feature(feature);
        EXPECT_NEAR(X(feature), e.x, 1e-9);
        // The datum feature and the plane inside it carry the same attributes, so each value is
        // checked on both.
        for (tag_t on : {feature, plane}) {
            EXPECT_EQ(Attr(on, "GSDNUMBER"), e.number);
            EXPECT_EQ(Attr(on, "GSDNAME"), e.name);
            EXPECT_EQ(Attr(on, "GSDOBJNUMBER"), std::to_string(i + 1));
            EXPECT_EQ(Attr(on, "GSDDIMENSION"), FormatC("%.6f", e.x));
            EXPECT_EQ(Attr(on, "GSDDIR"), "+X");
        }
        // The plane is named by its identifier, ITF1 and so on. The fraction name appears only in
        // GSDNAME.
        EXPECT_EQ(OBJ_ask_name(plane).str(), e.number);
        EXPECT_EQ(OBJ_ask_name(feature).str(), "InterTransverseFrames");
        // Each plane's feature is tied to the inter-transverse feature as its master, which is how
        // the planes belong to it.
        EXPECT_EQ(FREC_ask_master_feature(static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(feature))), ItFeature());
    }
    // All five planes have joined the grid set, none twice.
    EXPECT_EQ(REFSET_ask_members(OCC_find_ref_set_by_name(part, "GSD_GRID")).size(), gridBefore + 5);
    // The frame queries see the planes as frames.
    Ship::SHIP_frame_s f{};
    // The query is given the identifier in lower case and still finds ITF5.
    ASSERT_EQ(Ship::ConceptParms::GetFeatureFrameInformation("InterTransverseFrames", "itf5", 0, f), 0);
    EXPECT_STREQ(f.name, "FR5_1/2");
    EXPECT_DOUBLE_EQ(f.position, 3800);
    // Rows are stored in the order of their start frames.
    ASSERT_EQ(ItParms()->GetNumInterTransverseFrameListItems(), 3);
    // The commit got TF5 first. The stored order is TF1, TF3, TF5, and the row with no planes is
    // kept as a row.
    EXPECT_EQ(ItParms()->GetNthInterTransverseFrameListItem(0)->GetStartFrame().str(), "TF1");
    EXPECT_EQ(ItParms()->GetNthInterTransverseFrameListItem(2)->GetStartFrame().str(), "TF5");
}

TEST_F(InterTransverse, RowsWithFramesMissingRunToTheEndsOrGetNone) {
    MakeGrid();
    InterTransverseFrame* parms = nullptr;
    // Written directly: the builder would refuse such rows.
    ASSERT_EQ(CommitIt({{"TF9", "TF10", 1}}), 0);
    parms = ItParms();
    // The old row is dropped first, so that the three rows written below are the only ones left.
    parms->SetNumInterTransverseFrameListItems(0);
    parms->SetNthInterTransverseFrameListItem(0, Ship::InterTransverseFrameListItemFactory::Create("TF99", "TF-1", 1));
    parms->SetNthInterTransverseFrameListItem(1, Ship::InterTransverseFrameListItemFactory::Create("TF9", "TF77", 1));
    parms->SetNthInterTransverseFrameListItem(2, Ship::InterTransverseFrameListItemFactory::Create("TF98", "TF99", 3));
    // Writing the parameters directly does not mark the feature as changed; it has to be logged,
    // or the update would have no reason to rebuild it.
    UPDATE_log_object_to_update(ItFeature()->ask_tag());
    ASSERT_EQ(UPDATE_do_update(), 0);
    // A missing start starts at the first frame (TF-2 at -1000), a missing
    // end runs to the last; both missing gives nothing.
    std::vector<tag_t> frames = ItPlanes();
    ASSERT_EQ(frames.size(), 2u);
    // The first row runs from TF-2 at -1000 to TF-1 at -500, with its middle at -750. The second
    // runs from TF9 at 5900 to the last frame, TF10 at 6500, with its middle at 6200. The third
    // adds no plane, although it asks for three.
    EXPECT_DOUBLE_EQ(X(frames[0]), -750);
    EXPECT_DOUBLE_EQ(X(frames[1]), 6200);
}

TEST_F(InterTransverse, EditsMoveTheSamePlanesAndDropTheSurplus) {
    MakeGrid();
    ASSERT_EQ(CommitIt({{"TF1", "TF3", 2}}), 0);
    // The tags are kept from before the edit, so the test can tell planes that were moved from
    // planes that were made anew.
    std::vector<tag_t> before = ItPlanes();
    ASSERT_EQ(before.size(), 4u);
    // One plane instead of two in each of the two intervals: the need falls from four planes to
    // two.
    ASSERT_EQ(CommitIt({{"TF1", "TF3", 1}}, ItFeature()), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<tag_t> after = ItPlanes();
    ASSERT_EQ(after.size(), 2u);
    // The first planes are used again in order, even where that changes their interval: before[1]
    // stood between FR1 and FR2 and now stands between FR2 and FR3. Whatever refers to a plane by
    // tag keeps its reference.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    // The middles of the intervals 700 to 1400 and 1400 to 2100.
    EXPECT_DOUBLE_EQ(X(after[0]), 1050);
    EXPECT_DOUBLE_EQ(X(after[1]), 1750);
    EXPECT_EQ(Attr(after[1], "GSDNAME"), "FR2_1/2");
    // The tag of a deleted object no longer resolves to a pointer, which is how the deletion is
    // seen here.
    EXPECT_EQ(TAG_ask_pointer_of_tag(before[2]), nullptr) << "the surplus planes are deleted";
    EXPECT_EQ(TAG_ask_pointer_of_tag(before[3]), nullptr);

    // A new spacing of the transverse frames moves the planes with them.
    FEATURE_RECORD* transverse = GridFx::Features("TransverseFrames").at(0);
    ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(transverse,
                                                                     [](ShipJA::TransFrameBuilder* b) {
                                                                         // Only the positive rows are replaced; the frames on
                                                                         // the negative side stay as `MakeGrid` made them.
                                                                         b->GetTransFramePosList()->Clear();
                                                                         GridFx::AddRows(b, true, {{10, 1000}});
                                                                     }),
              0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    // With steps of 1000 the frames TF1, TF2 and TF3 stand at 1000, 2000 and 3000, so the middles
    // are 1500 and 2500. The inter-transverse feature itself was not edited; its planes follow
    // through the update.
    EXPECT_DOUBLE_EQ(X(after[0]), 1500);
    EXPECT_DOUBLE_EQ(X(after[1]), 2500);
}

TEST_F(InterTransverse, ValidationGivesTheFirstFailingCode) {
    // Rows are judged as ranges of frames in their sorted order. TF0 to TF5 and TF5 to TF8 share
    // only an end and pass whichever comes first, while TF4 to TF8 would share the interval from
    // TF4 to TF5 and is refused. The plane limit is for the sum: TF1 to TF3 has two intervals, so
    // half of kMaxPlanes in each still passes.
    struct Case {
        const char* what;
        bool grid;
        std::vector<ItRow> rows;
        int code;
    } const cases[] = {
        {"no transverse frames", false, {{"TF1", "TF2", 1}}, 3685480},
        {"no rows", true, {}, 3685662},
        {"unknown start frame", true, {{"TF99", "TF2", 1}}, 3685404},
        {"unknown end frame", true, {{"TF1", "TF99", 1}}, 3685404},
        {"a row from a frame to itself", true, {{"TF5", "TF5", 1}}, 3685664},
        {"a row that runs backwards", true, {{"TF8", "TF5", 1}}, 3685664},
        {"rows that touch", true, {{"TF0", "TF5", 1}, {"TF5", "TF8", 1}}, 0},
        {"rows that touch, given in reverse", true, {{"TF5", "TF8", 1}, {"TF0", "TF5", 1}}, 0},
        {"rows that overlap", true, {{"TF0", "TF5", 1}, {"TF4", "TF8", 1}}, 3685664},
        {"a row inside another", true, {{"TF0", "TF8", 1}, {"TF2", "TF3", 1}}, 3685664},
        {"no planes in a row", true, {{"TF1", "TF2", 0}}, 0},
        // Counted before anything is made: 2e9 planes in each of two
        // intervals would wrap round an int.
        {"more planes than a part holds", true, {{"TF1", "TF3", 2000000000}}, 3685402},
        {"the most planes a part holds", true, {{"TF1", "TF3", InterTransverseFrame::kMaxPlanes / 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a part of its own, named by its index in the table, so that no case sees
        // another's frames.
        GridFx::NewPart(std::string("validation") + std::to_string(&c - cases));
        if (c.grid) MakeGrid();
        ItFramesBuilder* b = NewBuilder();
        AddItRows(b, c.rows);
        // Asks only for the code and commits nothing, so the builder has to be destroyed by hand
        // below.
        EXPECT_EQ(b->validate_nothrow(), c.code);
        JAX_destroy_builder(b);
    }
    // One inter-transverse frames feature a part; its own editor passes.
    GridFx::NewPart("validation-single");
    MakeGrid();
    // This first commit makes the feature that the next two lines depend on: a second new one is
    // refused with its own code, while the same rows on the existing record go through.
    ASSERT_EQ(CommitIt({{"TF1", "TF2", 1}}), 0);
    EXPECT_EQ(CommitIt({{"TF3", "TF4", 1}}), 3685401);
    EXPECT_EQ(CommitIt({{"TF3", "TF4", 1}}, ItFeature()), 0);
}

// Rows that reach the feature without the builder's checks (a commit of its
// own, a conversion) are refused by the feature's update all the same, before
// a plane is made.
TEST_F(InterTransverse, TheFeatureRefusesMorePlanesThanAPartHolds) {
    MakeGrid();
    ItFramesBuilder* b = NewBuilder();
    // Two intervals of 2000000000 planes make 4000000000, above the 2147483647 a 32-bit int can
    // hold, so the total has to be formed in something wider to be refused.
    AddItRows(b, {{"TF1", "TF3", 2000000000}});
    FEATURE_RECORD* made = nullptr;
    // commit_feature is called directly and so goes round the builder's validation; the code comes
    // from the feature's own check.
    EXPECT_EQ(b->commit_feature(&made), 3685402);
    JAX_destroy_builder(b);
    // The refused feature must not stay behind in the part either.
    EXPECT_EQ(ItFeature(), nullptr);
}

TEST_F(InterTransverse, FromParmsRefusesOtherParametersWithItsCode) {
    MakeGrid();
    ItFramesBuilder* b = NewBuilder();
    // Reports may be left over from earlier steps. Clearing them makes the count of two below
    // belong to the two calls that follow.
    Error::ClearReportedErrors();
    // FromParms returns the same code for null and for the wrong class; only the reported text
    // tells the two apart.
    EXPECT_EQ(b->FromParms(nullptr), 670156);
    EXPECT_EQ(b->FromParms(GridFx::Features("TransverseFrames").at(0)->GetParms()), 670156);
    std::vector<std::string> reports = Error::AskReportedErrors();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("Inter Transverse Frame parms are NULL."), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("Parms are not for Inter Transverse Frame."), std::string::npos) << reports[1];
    // A refused load leaves the builder's list as it was, which here is empty.
    EXPECT_EQ(b->GetInterTransverseFrameList()->GetCount(), 0);
    JAX_destroy_builder(b);
}

TEST_F(InterTransverse, AFailingCommitLeavesThePartAsItWas) {
    MakeGrid();
    // Without the transverse frames the feature cannot be built: the commit
    // (run past the validation) fails and takes the new record back.
    FEATURE_RECORD* transverse = GridFx::Features("TransverseFrames").at(0);
    // The frames are suppressed, not deleted, so their record stays in the part and in the count
    // taken next.
    FREC_suppress(transverse, true);
    // Counts all feature records of the part and not just this concept's, so a stray plane or a
    // half-made feature would show as well.
    std::size_t before = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size();
    ItFramesBuilder* b = NewBuilder();
    AddItRows(b, {{"TF1", "TF2", 1}});
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(b->commit_feature(&record), 3685480);
    JAX_destroy_builder(b);
    // The output stays null on failure, so a caller never gets hold of a record that was taken
    // back.
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size(), before);
    EXPECT_EQ(ItFeature(), nullptr);
}

TEST_F(InterTransverse, ANewRowTakesTheFirstIntervalOfTheTransverseFrames) {
    // With no transverse frames there is no interval to offer: the names stay empty, and the count
    // still starts at 1.
    ItFramesBuilder* bare = NewBuilder();
    ShipJA::ItFrameListItemBuilder* empty = bare->CreateInterTransverseFrameListItem();
    EXPECT_EQ(empty->GetStartFrameName().str(), "");
    EXPECT_EQ(empty->GetEndFrameName().str(), "");
    EXPECT_EQ(empty->GetNumberOfFrames(), 1);
    JAX_destroy_builder(bare);
    MakeGrid();
    ItFramesBuilder* b = NewBuilder();
    ShipJA::ItFrameListItemBuilder* row = b->CreateInterTransverseFrameListItem();
    // The first interval goes by position, so it begins at the lowest negative frame, TF-2, and
    // not at TF0 or TF1.
    EXPECT_EQ(row->GetStartFrameName().str(), "TF-2");
    EXPECT_EQ(row->GetEndFrameName().str(), "TF-1");
    EXPECT_EQ(row->GetNumberOfFrames(), 1);
    // The row exists but is not in the list until it is appended.
    EXPECT_EQ(b->GetInterTransverseFrameList()->GetCount(), 0);
    JAX_destroy_builder(b);
}

TEST_F(InterTransverse, ARuleLanguageFeatureIsTakenOverWithItsPlanes) {
    // The rule files must be loaded before the instance is made, since its class comes from them.
    setenv("KEELFORM_RULE_PATH", KEELFORM_CONCEPT_RULES, 1);
    KBL_reload_rule_files();
    MakeGrid();
    // Rows from the rule's frame list (TF1 to TF3, two planes each), the
    // four planes on the instance's links.
    std::vector<tag_t> planes;
    std::string list;
    for (int k = 1; k <= 4; ++k) {
        // The planes are made at 10, 20, 30 and 40, places that no interval calls for, so the
        // check after the update proves that they moved.
        planes.push_back(GridFx::LoosePlane(0, 10.0 * k));
        // Builds the rule-language list text piece by piece, with a comma before every entry but
        // the first; the braces are added where the parameter is passed.
        list += (k > 1 ? ", " : "") + FormatC("hostpointer(%u)", planes.back());
    }
    IM::Instance* instance = GridFx::RuleInstance("InterTransverseFrames", "orvo_ship_intertransverseframes_01",
                                                  {{"interTransverseFramePlanes", "{" + list + "}"}});
    for (int k = 1; k <= 4; ++k) {
        // Link names count from 1 while the vector counts from 0, hence k - 1. The order matters,
        // because the planes are expected back in it.
        KLINK_create(instance, FormatC("Root:InterTransverseFrames:interTransverseFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, planes[k - 1], KLINK_CREATE_MODE_CREATED);
    }
    // Made from the instance once its links are there. The conversion below changes this same
    // record, so the pointer stays good for the checks.
    FEATURE_RECORD* record = ZR_create_feature(PART_ask_cm_part_of_part_p(part), instance);
    ASSERT_EQ(Ship::ConceptParms::ConvertConceptZRFeatures(nullptr, 0), 0);
    auto* parms = dynamic_cast<InterTransverseFrame*>(record->GetParms());
    ASSERT_NE(parms, nullptr);
    // The record has stopped being a rule feature and now works through the parameters checked
    // above.
    EXPECT_FALSE(ZR_is_rule_feature(record));
    ASSERT_EQ(parms->GetNumInterTransverseFrameListItems(), 1);
    EXPECT_EQ(parms->GetNthInterTransverseFrameListItem(0)->GetEndFrame().str(), "TF3");
    EXPECT_EQ(parms->GetParentFeature(), GridFx::Features("TransverseFrames").at(0)->ask_tag());
    std::vector<tag_t> frames;
    parms->GetAllFrames(frames);
    // The same tags in the same order: the planes are adopted and not made again.
    EXPECT_EQ(frames, planes);
    for (tag_t plane : planes)
        EXPECT_EQ(FREC_ask_master_feature(static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(plane))), record);
    // The update moves the taken-over planes to their places.
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The fourth plane is the second in the interval from TF2 at 1400 to TF3 at 2100, so it goes
    // from 40 to 1866.67.
    EXPECT_NEAR(X(planes[3]), 1400 + 1400 / 3.0, 1e-9);
    EXPECT_EQ(Attr(planes[3], "GSDNAME"), "FR2_2/3");
    unsetenv("KEELFORM_RULE_PATH");
    KBL_reload_rule_files();
}

// A range the earlier build's builder wrote (a CTest fixture writes the part
// and names it in KEELFORM_LEGACY_RANGES_PART) is taken over as the
// hand-written instance above is.
TEST_F(InterTransverse, ARangeTheEarlierBuildWroteIsTakenOverAsTheHandWrittenOne) {
    const char* written = std::getenv("KEELFORM_LEGACY_RANGES_PART");
    // The written part comes from a separate step, so a plain run without it is skipped rather
    // than failed.
    if (!written) GTEST_SKIP() << "KEELFORM_LEGACY_RANGES_PART names no part";
    // Works on a copy, which leaves the written file untouched for other runs. Opening it closes
    // the part made in SetUp, so the member is pointed at the new one.
    part = GridFx::OpenCopyOfWrittenPart(written, "legacy_ranges_copy.prt", KEELFORM_LEGACY_CONVERSION_RULES);
    ASSERT_NE(part, nullptr) << written;
    // The grid is made in the opened copy, which is now the work part, and gives TF1 to TF3 the
    // same places as in the test above.
    MakeGrid();
    std::vector<tag_t> planes;
    std::string list;
    for (int k = 1; k <= 4; ++k) {
        // Loose planes at 10 to 40 again, listed in the parameter and linked below just as for the
        // hand-written instance.
        planes.push_back(GridFx::LoosePlane(0, 10.0 * k));
        list += (k > 1 ? ", " : "") + FormatC("hostpointer(%u)", planes.back());
    }
    IM::Instance* instance = GridFx::RuleInstance("InterTransverseFrames", "orvo_ship_intertransverseframes_01",
                                                  {{"interTransverseFramePlanes", "{" + list + "}"}});
    for (int k = 1; k <= 4; ++k)
        KLINK_create(instance, FormatC("Root:InterTransverseFrames:interTransverseFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, planes[k - 1], KLINK_CREATE_MODE_CREATED);
    // The class of the part the earlier build wrote drives a feature already.
    FEATURE_RECORD* record = GridFx::RuleFeature(instance);
    ASSERT_EQ(Ship::ConceptParms::ConvertConceptZRFeatures(nullptr, 0), 0);
    auto* parms = dynamic_cast<InterTransverseFrame*>(record->GetParms());
    ASSERT_NE(parms, nullptr);
    ASSERT_EQ(parms->GetNumInterTransverseFrameListItems(), 1);
    // Both ends of the range are checked, as they come from the rule class of the written part and
    // not from this test.
    EXPECT_EQ(parms->GetNthInterTransverseFrameListItem(0)->GetStartFrame().str(), "TF1");
    EXPECT_EQ(parms->GetNthInterTransverseFrameListItem(0)->GetEndFrame().str(), "TF3");
    std::vector<tag_t> frames;
    parms->GetAllFrames(frames);
    EXPECT_EQ(frames, planes);
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The expected place and name equal those of the hand-written instance, which is the point of
    // the comparison.
    EXPECT_NEAR(X(planes[3]), 1400 + 1400 / 3.0, 1e-9);
    EXPECT_EQ(Attr(planes[3], "GSDNAME"), "FR2_2/3");
    // OpenCopyOfWrittenPart set the variable; it is cleared here and the rules are read again, so
    // that later tests start without it.
    unsetenv("KEELFORM_RULE_PATH");
    KBL_reload_rule_files();
}

}  // namespace
