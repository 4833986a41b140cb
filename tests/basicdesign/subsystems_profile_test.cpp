// Sub-systems of profile systems: a stiffener system divided at seam points
// into sub-profiles that hold its trimmed curves, keep their identity when a
// seam moves and hide the parent's curves while they exist; the matching
// rules by interval; the feature's names; the builder's refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../definition/grid_fixture.h"
#include "../platefx/plate_sheets.h"
#include "flat_bar_journal.h"
#include "ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/error.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::BasicDesign::StiffenerSystem;
using Ship::BasicDesign::SubProfile;
using Ship::BasicDesign::SubSystem;
using Ship::BasicDesign::SubSystems;

namespace {

// Each test starts from an empty part and a throwaway registration workbook, then builds up in a
// fixed order: MainDeck gives a plate body, Stiffener puts a flat bar on that body, Split divides
// the bar at seam points, and Pieces, SpanY and ParentCurves read the result back. The helpers
// that return values check with EXPECT, because gtest's ASSERT needs a void function; a failure
// inside them therefore does not stop the test, and the callers of Stiffener assert its result
// themselves.
class SubSystemsProfiles : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // The process id in the name keeps test processes that run at the same time from writing
        // and deleting one another's workbook.
        m_registration = ::testing::TempDir() + "subsystems_profiles_" + std::to_string(::getpid()) + ".xlsx";
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        // A header row and one data row, which registers section type FB for ship 100, the number
        // set below. If the write fails, the assert leaves SetUp before the settings are touched,
        // and gtest skips the test body but still runs TearDown.
        ASSERT_EQ(Spreadsheet::WriteWorkbook(
                      m_registration,
                      {Spreadsheet::Sheet{"Reg",
                                          {{text("Ship_No"), text("FEATURE_TYPE"), text("CONTEXT_ATTRIBUTE"),
                                            text("SECTION_TYPE"), text("MODEL"), text("MODEL_PATH"), text("DATA"),
                                            text("DATA_PATH")},
                                           {text("100"), text("Profile"), text(""), text("FB"), text("NONE"),
                                            text(""), text("NONE"), text("")}}}}),
                  0);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", m_registration.c_str());
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        m_part = PlateFx::NewPart("subsystems_profiles");
        UPDATE_do_update();
    }
    void TearDown() override {
        PART_close_all();
        // Stops the setting from naming the workbook before the file goes. The ship number is left
        // at 100; SetUp sets it again for the next test.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
        std::remove(m_registration.c_str());
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }

    // The 20000 x 10000 deck at z = 6000 (x 0 .. 20000, y -5000 .. 5000).
    tag_t MainDeck() {
        // The record is created bare, its parameters are filled in, and it joins the part's
        // features afterwards, so the update that follows finds a complete definition. Split works
        // in the same order.
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Ship::BasicDesign::DeckClassId, &record), 0);
        auto* deck = static_cast<Ship::BasicDesign::Deck*>(record->GetParms());
        deck->SetDistanceTolerance(0.01);
        deck->SetAngleTolerance(0.5);
        deck->SetOffset(Length("0"));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(PartTag());
        EXP_edit_exp(PartTag(), stock->GetThickness(), "10");
        stock->SetMaterialName("S235");
        deck->SetStock(stock);
        deck->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
        deck->SetType(JA_DECK_BUILDER_types_Planes);
        deck->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1));
        // Two planes facing x at 0 and 20000 and two facing y at -5000 and 5000 cut the mould
        // plane into nine regions. The region point below, (10000, 0, 6000), lies in the bounded
        // one in the middle, which is the deck.
        const tag_t planes[4] = {PlateFx::DatumPlane(0, 0, 6000, 1, 0, 0), PlateFx::DatumPlane(20000, 0, 6000, 1, 0, 0),
                                 PlateFx::DatumPlane(0, -5000, 6000, 0, 1, 0),
                                 PlateFx::DatumPlane(0, 5000, 6000, 0, 1, 0)};
        for (int i = 0; i < 4; ++i) deck->SetNthBoundaryPlane(i, planes[i]);
        deck->SetNthRegionsPoint(0, {10000, 0, 6000});
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        // The body is asked for after the update, since the update is what builds it.
        return FREC_ask_body(record);
    }

    // One flat-bar stiffener along y at x = 2600 on the deck; its record.
    FEATURE_RECORD* Stiffener(tag_t deck) {
        // The null feature means a new system is made rather than an existing one edited.
        auto* b = ShipJA::BasicDesign::StiffenerSystemBuilderFactory::object(Cm(), nullptr);
        b->GetShipStructure()->Add(deck);
        ShipJA::StiffenerStockBuilder* stock = b->AskStockData();
        stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        EXP_edit_exp_no_update(PartTag(), stock->GetPlateHeight(), "150");
        stock->GetPlateStockData()->SetMaterialName("S235");
        EXP_edit_exp_no_update(PartTag(), stock->GetPlateStockData()->GetThickness(), "10");
        b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes);
        // The plane stands at x = 2000 and one offset of 600, measured along its normal, puts the
        // stiffener at x = 2600. Seam points in the tests use that x, so a change here has to be
        // carried over to them.
        b->SetOffsetPlane(PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
        b->SetOffsetNumber(1);
        b->SetMeasureAlongMode(JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane);
        // The edits so far leave the update alone, so the half-filled definition is not evaluated
        // before the commit.
        EXP_edit_exp_no_update(PartTag(), b->AskOffsetDistance(), "600");
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), 0);
        JAX_destroy_builder(b);
        // The part is searched by parameter type instead of relying on the record the commit hands
        // back. The first system found is returned, which suits tests that make one stiffener
        // each; without one the result is null.
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (dynamic_cast<StiffenerSystem*>(r->GetParms())) return r;
        return nullptr;
    }

    // A sub-systems feature dividing the parent at the seam points.
    FEATURE_RECORD* Split(FEATURE_RECORD* parent, const std::vector<tag_t>& seams) {
        // Built straight on the record, without the builder, so the division is tested apart from
        // the builder's own checks. The seams fill the list from index 0 without gaps, and n of
        // them inside the curve give n + 1 pieces.
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Ship::BasicDesign::SubSystemsClassId, &record), 0);
        auto* s = static_cast<SubSystems*>(record->GetParms());
        s->SetParentSystem(parent);
        for (size_t i = 0; i < seams.size(); ++i) s->SetSeamsElement(static_cast<int>(i), seams[i]);
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return record;
    }

    static tag_t Point(double x, double y, double z) {
        const double at[3] = {x, y, z};
        return POINT_create(at);
    }
    static SubSystems* Of(FEATURE_RECORD* record) { return static_cast<SubSystems*>(record->GetParms()); }
    static std::vector<SubProfile*> Pieces(FEATURE_RECORD* record) {
        std::vector<SubProfile*> out;
        // A piece of another type is kept as a null entry rather than left out, so the size and
        // the indices still match the feature's own list.
        for (SubSystem* piece : Of(record)->GetSubSystems()) out.push_back(dynamic_cast<SubProfile*>(piece));
        return out;
    }
    // Low and high y of a piece's curves.
    static std::pair<double, double> SpanY(const SubProfile* piece) {
        std::vector<tag_t> curves;
        piece->GetAllCurves(curves);
        // Start values beyond any real coordinate: a piece without curves comes back as (1e300,
        // -1e300) and fails a comparison with real limits.
        double lo = 1e300, hi = -1e300;
        for (tag_t c : curves) {
            // Elements 1 and 4 are the y values of the two ends. Looking at the ends alone is
            // enough for straight curves like these, but would miss the bulge of an arc.
            const auto e = PlateFx::CurveEnds(c);
            lo = std::min({lo, e[1], e[4]});
            hi = std::max({hi, e[1], e[4]});
        }
        return {lo, hi};
    }
    static std::vector<tag_t> ParentCurves(FEATURE_RECORD* parent) {
        std::vector<tag_t> curves;
        static_cast<StiffenerSystem*>(parent->GetParms())->GetAllCurves(curves);
        return curves;
    }
    EXP_expression* Length(const char* rhs) {
        // The unit is given explicitly, so a bare number such as "0" becomes a length in the
        // part's default length unit.
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }

    // Set by SetUp; stays null if the workbook could not be written.
    PART_part* m_part = nullptr;
    std::string m_registration;
};

// --- division ---------------------------------------------------------------------------------

TEST_F(SubSystemsProfiles, OneSeamGivesTwoSubProfilesAndSleepsTheParentsCurvesUntilSuppressed) {
    FEATURE_RECORD* parent = Stiffener(MainDeck());
    ASSERT_NE(parent, nullptr);
    // One undivided curve is the starting point; with more, the two spans expected below would not
    // describe the split.
    ASSERT_EQ(ParentCurves(parent).size(), 1u);
    // The stiffener crosses the deck from y = -5000 to 5000, so a seam at y = 1000 leaves pieces
    // 6000 and 4000 long.
    FEATURE_RECORD* split = Split(parent, {Point(2600, 1000, 6000)});
    const std::vector<SubProfile*> pieces = Pieces(split);
    ASSERT_EQ(pieces.size(), 2u);
    // The order matters as well as the values: the pieces are listed along the curve, and the
    // second begins exactly where the first ends.
    const std::pair<double, double> expected[2] = {{-5000, 1000}, {1000, 5000}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(pieces[i], nullptr);
        const auto span = SpanY(pieces[i]);
        EXPECT_NEAR(span.first, expected[i].first, 1e-6);
        EXPECT_NEAR(span.second, expected[i].second, 1e-6);
        EXPECT_EQ(pieces[i]->GetType(), 1);
    }
    EXPECT_EQ(Of(split)->GetType(), SubSystems::Profile);
    for (tag_t c : ParentCurves(parent)) EXPECT_EQ(RM_ask_sleep_state(c), 1);

    // Suppressing keeps the feature in the part but takes away its effect, so after the update the
    // same parent curves must read 0, awake, again.
    FREC_suppress(split, true);
    ASSERT_EQ(UPDATE_do_update(), 0);
    for (tag_t c : ParentCurves(parent)) EXPECT_EQ(RM_ask_sleep_state(c), 0);
}

TEST_F(SubSystemsProfiles, AMovedSeamKeepsEachPieceAndGivesItTheNearestInterval) {
    FEATURE_RECORD* parent = Stiffener(MainDeck());
    ASSERT_NE(parent, nullptr);
    FEATURE_RECORD* split = Split(parent, {Point(2600, 1000, 6000)});
    const std::vector<SubProfile*> before = Pieces(split);
    ASSERT_EQ(before.size(), 2u);
    // The object tags stand for identity. Anything that refers to a piece goes on working after a
    // re-split only if the piece keeps its tag.
    const tag_t first = OM_ask_object_tag(before[0]), second = OM_ask_object_tag(before[1]);

    // The new intervals are -5000 to -2000 and -2000 to 5000. For the first piece, once -5000 to
    // 1000, the ends are 0 + 3000 = 3000 away from the first and 3000 + 4000 = 7000 from the
    // second, so it keeps the first. The second piece takes the one left, 3000 + 0 away.
    Of(split)->SetSeamsElement(0, Point(2600, -2000, 6000));
    // The seam was changed directly on the parameters, so the record is marked by hand to have the
    // update divide again.
    FREC_mark_out_of_date(split);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<SubProfile*> after = Pieces(split);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(OM_ask_object_tag(after[0]), first);
    EXPECT_EQ(OM_ask_object_tag(after[1]), second);
    // One end of each piece is enough here: the shared end moved, and the tags above show which
    // piece is which.
    EXPECT_NEAR(SpanY(after[0]).second, -2000, 1e-6);
    EXPECT_NEAR(SpanY(after[1]).first, -2000, 1e-6);
}

TEST_F(SubSystemsProfiles, ADeadSeamLeavesTheListAndADeletedParentTakesTheFeatureAlong) {
    FEATURE_RECORD* parent = Stiffener(MainDeck());
    ASSERT_NE(parent, nullptr);
    const tag_t seam = Point(2600, 1000, 6000);
    FEATURE_RECORD* split = Split(parent, {seam, Point(2600, 3000, 6000)});
    // Seams at y = 1000 and 3000 give -5000 to 1000, 1000 to 3000 and 3000 to 5000. Once the first
    // seam is gone, the first two join into -5000 to 3000.
    ASSERT_EQ(Pieces(split).size(), 3u);

    // A seam point put to sleep is dropped by the next update: two pieces.
    RM_set_sleep_state(seam, 1);
    FREC_mark_out_of_date(split);
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The dead seam must leave the stored list itself, not just be passed over while dividing, so
    // the length drops from 2 to 1.
    ASSERT_EQ(Of(split)->GetSeamsLength(), 1);
    EXPECT_EQ(Pieces(split).size(), 2u);

    // Deleting the parent deletes the feature with it.
    FREC_delete_features({parent});
    UPDATE_do_update();
    // The part's records are searched afresh; the split pointer must not be used any more, because
    // its record may be gone.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm())) EXPECT_EQ(dynamic_cast<SubSystems*>(r->GetParms()), nullptr);
}

// --- matching ---------------------------------------------------------------------------------

// The rules of matching pieces to the intervals of a re-split, on pieces of
// a free owner: exact parameters within 1e-10 keep a piece where it was;
// otherwise each piece in list order takes the free interval whose ends lie
// nearest in summed distance, the first of equal sums, however far away.
TEST_F(SubSystemsProfiles, PiecesMatchIntervalsByParametersThenByNearestEnds) {
    struct Row {
        const char* name;
        std::vector<std::array<double, 2>> pieces;     // stored start and end (parameter = x)
        std::vector<std::array<double, 2>> intervals;  // new start and end
        std::vector<int> exactTaken;                   // interval each piece took exactly, -1 none
        std::vector<int> finalTaken;                   // after the partial match
    };
    // Summed distances, row by row. Moved seam: 0..10 is 2 from 0..12 and 22 from 12..20. Equal
    // sums: 5..15 is 5 + 5 = 10 from both intervals. No limit: 1000..2000 is 1000 + 1990 = 2990
    // from 0..10 and still takes it. More pieces: both are 10 from 0..20, the first in the list
    // gets it and the second is left without one.
    const std::vector<Row> rows = {
        {"parameters within 1e-10 stay", {{0, 10}, {10, 20}}, {{0, 10 + 1e-11}, {10 + 1e-11, 20}}, {0, 1}, {0, 1}},
        {"a moved seam: nearest ends", {{0, 10}, {10, 20}}, {{0, 12}, {12, 20}}, {-1, -1}, {0, 1}},
        {"equal sums take the first", {{5, 15}}, {{0, 10}, {10, 20}}, {-1}, {0}},
        {"no distance limit", {{1000, 2000}}, {{0, 10}}, {-1}, {0}},
        {"more pieces than intervals", {{0, 10}, {10, 20}}, {{0, 20}}, {-1, -1}, {0, -1}},
    };
    StiffenerSystem* parent = Ship::BasicDesign::StiffenerSystemFactory::Create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets its own owner and pieces, so reused marks from one row cannot show up in
        // the next.
        auto* owner = static_cast<SubSystems*>(OM::OM_create_object(Ship::BasicDesign::SubSystemsClassId));
        std::vector<SubProfile*> pieces;
        for (const auto& p : row.pieces) {
            // The points lie on the x axis at the parameter value, so a distance between points
            // equals a difference of parameters and one set of numbers checks both.
            Math::Point3 s{p[0], 0, 0}, e{p[1], 0, 0};
            SubProfile* piece = Ship::BasicDesign::SubProfileFactory::Create(parent, &s, &e, p[0], p[1]);
            // Using the current length as index appends, which keeps the owner's list in row
            // order; the matching depends on that order.
            owner->SetSubSystemsElement(owner->GetSubSystemsLength(), piece);
            pieces.push_back(piece);
        }
        std::vector<double> starts, ends;
        std::vector<Math::Point3> startPoints, endPoints;
        for (const auto& i : row.intervals) {
            starts.push_back(i[0]);
            ends.push_back(i[1]);
            startPoints.push_back({i[0], 0, 0});
            endPoints.push_back({i[1], 0, 0});
        }
        std::vector<std::vector<int>> noSets;
        // One flag per interval, all false at the start through the trailing parentheses. A plain
        // bool array is needed because std::vector<bool> cannot hand out a bool pointer. The same
        // flags go to both searches, so an interval taken exactly is not offered again to the
        // partial match.
        std::unique_ptr<bool[]> used(new bool[row.intervals.size()]());
        // Called on the first piece, but it goes through all pieces of the owner, as the checks on
        // the others below show.
        pieces[0]->SearchForExactMatch(owner, starts, startPoints, ends, endPoints, noSets, used.get());
        for (size_t k = 0; k < pieces.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(pieces[k]->GetReused(), row.exactTaken[k] >= 0);
            if (row.exactTaken[k] >= 0) {
                // An exact match still takes over the new value. In the first row the second piece
                // was stored at 10 and must now read 10 + 1e-11, a difference EXPECT_DOUBLE_EQ
                // does notice.
                EXPECT_DOUBLE_EQ(pieces[k]->GetStartParm(), starts[row.exactTaken[k]]);
            }
        }
        // Runs second and has to leave the exact matches alone: in the first row the result is the
        // same after both searches.
        pieces[0]->SearchForPartialMatch(owner, starts, startPoints, ends, endPoints, noSets, used.get());
        for (size_t k = 0; k < pieces.size(); ++k) {
            SCOPED_TRACE(k);
            const int taken = row.finalTaken[k];
            EXPECT_EQ(pieces[k]->GetReused(), taken >= 0);
            // A piece that found no interval is checked for its unset mark and nothing else.
            if (taken < 0) continue;
            EXPECT_DOUBLE_EQ(pieces[k]->GetStartParm(), starts[taken]);
            EXPECT_DOUBLE_EQ(pieces[k]->GetEndParm(), ends[taken]);
            // Points move along with the parameters; a piece with new parameters and old points
            // would be matched wrongly by distance at the next split.
            EXPECT_DOUBLE_EQ(pieces[k]->GetStartPoint().x, starts[taken]);
            EXPECT_DOUBLE_EQ(pieces[k]->GetEndPoint().x, ends[taken]);
        }
        OM::OM_delete_object(owner);
    }
}

// --- names and refusals -----------------------------------------------------------------------

TEST_F(SubSystemsProfiles, TheNameFollowsTheParentsPrefixUpToSystem) {
    // The parent's name is cut where "System" begins and "Sub Systems" is put in its place; a name
    // without that word, such as "Hull", is kept whole and gets a blank before the addition.
    const struct {
        const char* parent;
        const char* expected;
    } rows[] = {{"Stiffener System", "Stiffener Sub Systems"},
                {"Hull", "Hull Sub Systems"},
                {"Edge Reinforcement System", "Edge Reinforcement Sub Systems"},
                {"Deck", "Deck Sub Systems"}};
    for (const auto& row : rows) EXPECT_EQ(SubSystems::NamePrefixOf(row.parent), row.expected) << row.parent;

    FEATURE_RECORD* parent = Stiffener(MainDeck());
    ASSERT_NE(parent, nullptr);
    FEATURE_RECORD* split = Split(parent, {Point(2600, 1000, 6000)});
    char* name = Of(split)->ask_name_prefix();
    EXPECT_STREQ(name, "Stiffener Sub Systems");
    // The prefix is returned in allocated memory that the caller frees.
    SM_free(name);
    // Without a parent there is nothing to put in front, and the name must not begin with a blank.
    auto* orphan = static_cast<SubSystems*>(OM::OM_create_object(Ship::BasicDesign::SubSystemsClassId));
    name = orphan->ask_name_prefix();
    EXPECT_STREQ(name, "Sub Systems");
    SM_free(name);
    OM::OM_delete_object(orphan);
}

// A piece takes only a flat bar its system's builder would take: the
// sub-systems builder and the edit-stock tool refuse the others at their
// commits, and the piece keeps the stock it followed (its parent's 10 mm).
TEST_F(SubSystemsProfiles, APieceTakesOnlyAFlatBarItsSystemsBuilderWouldTake) {
    FEATURE_RECORD* parent = Stiffener(MainDeck());
    ASSERT_NE(parent, nullptr);
    FEATURE_RECORD* split = Split(parent, {Point(2600, 1000, 6000)});
    ASSERT_EQ(Pieces(split).size(), 2u);
    // The thickness the first piece is built with: its own stock's, else
    // its parent's.
    auto pieceThickness = [&] {
        Ship::StiffenerStock* stock = nullptr;
        tag_t sheet = NULL_TAG;
        // The pieces are fetched anew at each call, so the answer reflects the feature as it
        // stands after the commit. A null stock means the piece has none of its own and follows
        // its parent; with no stock on either side the result is 0, which fails the comparison
        // with 10.
        Pieces(split)[0]->AskProfileSystem()->GetStock(&stock, &sheet);
        if (!stock) static_cast<StiffenerSystem*>(parent->GetParms())->GetStock(&stock, &sheet);
        return stock ? EXP_ask_value_of_exp(stock->GetPlateStockObject()->GetThickness()) : 0.0;
    };
    std::vector<tag_t> curves;
    // Taken once, before the loop: a refused edit must leave the piece as it was, so the same
    // curve can be picked again in every round.
    Pieces(split)[0]->GetAllCurves(curves);
    ASSERT_FALSE(curves.empty());
    // Zero and negative thickness share one code and an enormous one has another. Both tools are
    // held to the same code for the same input, so a change to the check in one of them shows up
    // here.
    struct Case {
        const char* thickness;
        int code;
    } cases[] = {{"-12", 3685204}, {"0", 3685204}, {"1e200", 3686680}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        // Opened on the existing feature, so this edits the split. The definition list then holds
        // one item for each of its two pieces.
        auto* b = ShipJA::BasicDesign::SubSystemsBuilderFactory::object(Cm(), split);
        const std::vector<tag_t> items = b->GetSubProfileDefinitionList()->GetItems();
        ASSERT_EQ(items.size(), 2u);
        auto* piece = dynamic_cast<ShipJA::BasicDesign::SubProfileBuilder*>(OM::TAG_ask_pointer_of_tag(items[0]));
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(piece->GetProfileStockData(), nullptr);
        // Edited without an update, so the bad value is first judged by the commit.
        EXP_edit_exp_no_update(PartTag(), piece->GetProfileStockData()->GetPlateStockData()->GetThickness(),
                               c.thickness);
        EXPECT_EQ(GridFx::Commit(b), c.code) << "the sub-systems builder";
        // The code alone is not enough: a commit could report the error and still have stored the
        // value.
        EXPECT_DOUBLE_EQ(pieceThickness(), 10);

        // The same thickness through the edit-stock tool, replayed as a journal that picks the
        // piece by its first curve.
        const Journal::ReplayResult r =
            Journal::ReplayText(BdJournals::EditStockFlatBar(curves[0], c.thickness), "edit_stock.jou");
        EXPECT_EQ(r.code, c.code) << "the edit-stock tool: " << r.message;
        EXPECT_DOUBLE_EQ(pieceThickness(), 10);
    }
}

TEST_F(SubSystemsProfiles, ABuilderWithoutParentFailsAndLeavesNoFeature) {
    auto* b = ShipJA::BasicDesign::SubSystemsBuilderFactory::object(Cm(), nullptr);
    FEATURE_RECORD* record = nullptr;
    // No parent system was set on the new builder, so the commit has to fail with this code.
    EXPECT_EQ(b->commit_feature(&record), 670156);
    JAX_destroy_builder(b);
    // The failed commit must also have cleared away any feature it had begun; the part is searched
    // because the record variable would not reveal a leftover.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm())) EXPECT_EQ(dynamic_cast<SubSystems*>(r->GetParms()), nullptr);
}

}  // namespace
