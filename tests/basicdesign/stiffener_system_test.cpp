// Stiffener systems on deck plate systems: the traces of planes, offsets and
// points, the split of a commit into one feature per element and structure,
// the labelled, attributed output and its solid, the builder's checks and
// what a preview leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../definition/grid_fixture.h"
#include "../platefx/plate_sheets.h"
#include "flat_bar_journal.h"
#include "ship/no/ind/ShipJA_BasicDesign_PlanePairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlanePair_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_design_stiffener_system_builder_jam.h"
#include "vemo/attr.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/om_object.h"
#include "vemo/builder.h"
#include "vemo/diagnostic.h"
#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::BasicDesign::Deck;
using Ship::BasicDesign::StiffenerSystem;
using ShipJA::BasicDesign::StiffenerSystemBuilder;

namespace {

// Gives each test a fresh part and the settings the stock builder reads, plus helpers for the two
// ways of testing. NewBuilder and Commit go the full way to features in the part, which Systems
// and CurvesOf then read back. FreeSystem makes a system without a feature record, whose traces
// can be generated directly with no commit or update.
class StiffenerSystems : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // Drops whatever part an earlier test in the same process left open, before the settings
        // change and the new part is made.
        PART_close_all();
        // The stock builder reads the section registration: flat bars only.
        m_registration = ::testing::TempDir() + "stiffener_systems_" + std::to_string(::getpid()) + ".xlsx";
        // Each cell is written as text, also the ship number, which the setting below likewise
        // passes as a string.
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        // One header row and one data row. Fatal, because without the workbook the setting below
        // would name a file that does not exist; the process id in the name keeps parallel runs
        // from writing the same file.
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
        // The same number as in the Ship_No column of the row written above; change the two
        // together.
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        m_part = PlateFx::NewPart("stiffener_systems");
        UPDATE_do_update();
    }
    // The parts are closed before the setting is cleared and the workbook removed, so no open part
    // is left while its registration disappears. The setting outlives the part and has to be
    // cleared by hand, or it would go on naming a deleted file.
    void TearDown() override {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
        std::remove(m_registration.c_str());
    }

    // Asked from m_part at each call and not stored, because the test that saves and reopens its
    // part assigns a new one.
    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }

    // A deck of 10 mm S235 on the plane z between four limit planes, with
    // its region point in the middle; its body.
    tag_t DeckBody(double x0, double x1, double y0, double y1, double z) {
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Ship::BasicDesign::DeckClassId, &record), 0);
        // The cast holds because the record was created with the class id of a deck one step
        // before.
        auto* deck = static_cast<Deck*>(record->GetParms());
        deck->SetDistanceTolerance(0.01);
        deck->SetAngleTolerance(0.5);
        deck->SetOffset(EXP_create_sys_exp_with_units_all_errors(
            PartTag(), "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(PartTag());
        // The plate grows upwards from its plane: a deck at z = 6000 ends at 6010, which is where
        // the solid of a stiffener starts in the output test.
        EXP_edit_exp(PartTag(), stock->GetThickness(), "10");
        stock->SetMaterialName("S235");
        deck->SetStock(stock);
        deck->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
        deck->SetType(JA_DECK_BUILDER_types_Planes);
        deck->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, z, 0, 0, 1));
        // Two limits across x, then two across y, all through the height of the deck. The order
        // gives the boundary indices 0 to 3.
        const tag_t planes[4] = {PlateFx::DatumPlane(x0, 0, z, 1, 0, 0), PlateFx::DatumPlane(x1, 0, z, 1, 0, 0),
                                 PlateFx::DatumPlane(0, y0, z, 0, 1, 0), PlateFx::DatumPlane(0, y1, z, 0, 1, 0)};
        for (int i = 0; i < 4; ++i) deck->SetNthBoundaryPlane(i, planes[i]);
        // The limit planes are unbounded, so the point tells which of the areas between them is
        // the deck. For the main deck it is (10000, 0, 6000).
        deck->SetNthRegionsPoint(0, {0.5 * (x0 + x1), 0.5 * (y0 + y1), z});
        // The record joins the part after its parameters are complete, and the update then builds
        // the plate. The body can be asked for only after that update.
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return FREC_ask_body(record);
    }
    // The 20000 x 10000 deck at z = 6000 (x 0 .. 20000, y -5000 .. 5000).
    tag_t MainDeck() { return DeckBody(0, 20000, -5000, 5000, 6000); }

    // A builder on the structures with a flat bar of the plate thickness,
    // 150 high.
    StiffenerSystemBuilder* NewBuilder(const std::vector<tag_t>& structures, const char* thickness = "10") {
        // A null record asks for a builder that creates; passing an existing record, as the
        // editing tests do, gives one that edits. The type of definition is left for the test to
        // set, and the caller destroys the builder.
        StiffenerSystemBuilder* b = ShipJA::BasicDesign::StiffenerSystemBuilderFactory::object(Cm(), nullptr);
        for (tag_t s : structures) b->GetShipStructure()->Add(s);
        ShipJA::StiffenerStockBuilder* stock = b->AskStockData();
        stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        // Height and thickness go in as expression text and without an update, so a test can pass
        // values such as "-12" or "1e200" and have them reach the builder's own checks.
        EXP_edit_exp_no_update(PartTag(), stock->GetPlateHeight(), "150");
        stock->GetPlateStockData()->SetMaterialName("S235");
        EXP_edit_exp_no_update(PartTag(), stock->GetPlateStockData()->GetThickness(), thickness);
        return b;
    }
    // Static, so it edits in the current work part and not through m_part. The change waits for
    // the next update or commit.
    static void SetValue(EXP_expression* e, const char* rhs) {
        EXP_edit_exp_no_update(OM_ask_object_tag(CONTEXT_ask_work_part()), e, rhs);
    }
    // Filters by the type of the parameters, because the decks are features of the same part. The
    // tests read the order of the result as the order in which the commit made the features.
    std::vector<FEATURE_RECORD*> Systems() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (dynamic_cast<StiffenerSystem*>(r->GetParms())) out.push_back(r);
        return out;
    }
    // Unchecked cast: valid for records that come from Systems(), which has already tested the
    // type.
    static StiffenerSystem* SystemOf(FEATURE_RECORD* r) { return static_cast<StiffenerSystem*>(r->GetParms()); }
    static std::vector<tag_t> CurvesOf(FEATURE_RECORD* r) {
        std::vector<tag_t> curves;
        SystemOf(r)->GetAllCurves(curves);
        return curves;
    }
    // Calls the builder's commit_feature directly and returns its code. The host's
    // JAX_commit_builder, which some tests use instead, runs a check first, so the two can refuse
    // a bad value at different places. The record is dropped because one commit may make several
    // features; read them through Systems().
    int Commit(StiffenerSystemBuilder* b) {
        FEATURE_RECORD* record = nullptr;
        return b->commit_feature(&record);
    }
    // One system of a flat bar 150 high of the thickness along y = 1000,
    // from x = 0 to 6500; its record.
    FEATURE_RECORD* OneFlatBar(tag_t deck, const char* thickness) {
        // The planes at x = 0 and x = 6500 shorten the trace, which would otherwise run over the
        // full 20000 of the main deck. Lengths and volumes in the tests that use this bar rest on
        // the 6500.
        StiffenerSystemBuilder* b = NewBuilder({deck}, thickness);
        b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
        b->GetPlanes()->Add(PlateFx::DatumPlane(0, 1000, 0, 0, 1, 0));
        b->SetBoundary1Plane(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0));
        b->SetBoundary2Plane(PlateFx::DatumPlane(6500, 0, 0, 1, 0, 0));
        EXPECT_EQ(Commit(b), 0);
        JAX_destroy_builder(b);
        // Not fatal, since the helper returns a value. It expects a part without other systems,
        // and gives null when the commit made nothing, so callers assert on the result.
        EXPECT_EQ(Systems().size(), 1u);
        return Systems().empty() ? nullptr : Systems()[0];
    }
    // A free system of the type on the structures (no record): for the
    // traces alone.
    StiffenerSystem* FreeSystem(int type, const std::vector<tag_t>& structures) {
        // The tolerances have to be set by hand because no builder fills them in. The distance
        // tolerance of 0.01 decides one of the offset cases below, where 0.001 counts as no
        // offset.
        StiffenerSystem* s = Ship::BasicDesign::StiffenerSystemFactory::Create();
        s->SetDistanceTolerance(0.01);
        s->SetAngleTolerance(0.5);
        s->SetType(type);
        for (std::size_t i = 0; i < structures.size(); ++i) s->SetNthShipStructure(static_cast<int>(i), structures[i]);
        return s;
    }
    // Makes a new length expression in the part from text, for the free systems, which have no
    // builder to supply their expressions.
    EXP_expression* Length(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }

    // Replaced when a test reopens its part; the helpers follow it because they read it at each
    // call.
    PART_part* m_part = nullptr;
    std::string m_registration;
};

// --- automation -------------------------------------------------------------------------------

// A journal asks the builder for plane pairs and appends them itself: each
// call gives a new, empty pair in the builder's part, and the builder's own
// list is left to the caller.
TEST_F(StiffenerSystems, EachPlanePairTheAutomationAsksForIsNewEmptyAndOutsideTheList) {
    StiffenerSystemBuilder* b = NewBuilder({MainDeck()});
    ShipJA::BasicDesign::PlanePairBuilder* first = nullptr;
    ShipJA::BasicDesign::PlanePairBuilder* second = nullptr;
    ASSERT_EQ(XJA_STIFFENER_SYSTEM_BUILDER_CreatePlanePairBuilder(b, &first), 0);
    ASSERT_EQ(XJA_STIFFENER_SYSTEM_BUILDER_CreatePlanePairBuilder(b, &second), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two calls must give two objects. A builder that handed out one shared pair would let the
    // second definition overwrite the first.
    EXPECT_NE(first, second);
    for (const ShipJA::BasicDesign::PlanePairBuilder* pair : {first, second}) {
        EXPECT_EQ(pair->GetPlane1(), NULL_TAG);
        EXPECT_EQ(pair->GetPlane2(), NULL_TAG);
        // The pair has to live in the same partition as the builder it was asked from.
        EXPECT_EQ(OM::OM_ask_object_partition(pair), OM::OM_ask_object_partition(b));
    }
    UICOMPJA_list* list = nullptr;
    ASSERT_EQ(XJA_STIFFENER_SYSTEM_BUILDER_get_PlanePairList(b, &list), 0);
    ASSERT_NE(list, nullptr);
    // Still 0 after two pairs were made: the journal appends them itself, and a call that also did
    // so would enter each pair twice.
    EXPECT_EQ(list->GetCount(), 0);
    JAX_destroy_builder(b);
}

// --- offsets ----------------------------------------------------------------------------------

TEST_F(StiffenerSystems, SingleOffsetsGiveOneFeatureEachAtTheOffsetFromTheBaseTrace) {
    const tag_t deck = MainDeck();
    StiffenerSystemBuilder* b = NewBuilder({deck});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes);
    b->SetOffsetPlane(PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
    // The distance places the first stiffener and the spacing each further one: 600, 600 + 700 =
    // 1300 and 1300 + 700 = 2000 from the base plane at x = 2000, which gives x = 2600, 3300 and
    // 4000.
    b->SetOffsetNumber(3);
    b->SetMeasureAlongMode(JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane);
    SetValue(b->AskOffsetDistance(), "600");
    SetValue(b->AskOffsetSpacing(), "700");
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);
    const std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), 3u);
    const double expected[3] = {2600, 3300, 4000};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each feature stores its own full distance from the base plane, not its number or the
        // spacing, so it can stand without its neighbours.
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(SystemOf(systems[i])->GetOffsetDistance()), expected[i] - 2000);
        const std::vector<tag_t> curves = CurvesOf(systems[i]);
        ASSERT_EQ(curves.size(), 1u);
        // Six numbers: the start point in 0 to 2 and the end point in 3 to 5. Equal x at both ends
        // shows a trace parallel to the base plane, and the y values show that it runs to the
        // limits of the deck because no boundary is set.
        const auto e = PlateFx::CurveEnds(curves[0]);
        EXPECT_NEAR(e[0], expected[i], 1e-6);
        EXPECT_NEAR(e[3], expected[i], 1e-6);
        EXPECT_NEAR(e[1], -5000, 1e-6);
        EXPECT_NEAR(e[4], 5000, 1e-6);
    }
}

// Start and end have their own distance and spacing and are stepped separately. The fourth
// stiffener has 100 + 3 x 600 = 1900 at its start and 200 + 3 x 650 = 2150 at its end, so each bar
// leans a little more than the one before.
TEST_F(StiffenerSystems, DoubleOffsetsLeanFromTheStartSpacingToTheEndSpacing) {
    const tag_t deck = MainDeck();
    StiffenerSystemBuilder* b = NewBuilder({deck});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes);
    b->SetOffsetPlane(PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
    b->SetOffsetNumber(4);
    b->SetOffsetSpacingMode(JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Double);
    b->SetMeasureAlongMode(JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane);
    SetValue(b->AskOffsetDistanceStart(), "100");
    SetValue(b->AskOffsetSpacingStart(), "600");
    SetValue(b->AskOffsetDistanceEnd(), "200");
    SetValue(b->AskOffsetSpacingEnd(), "650");
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);
    const std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), 4u);
    // Start offset and end offset of each feature. The difference grows from 100 to 250 by the 50
    // between the two spacings.
    const double pairs[4][2] = {{100, 200}, {700, 850}, {1300, 1500}, {1900, 2150}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        StiffenerSystem* s = SystemOf(systems[i]);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(s->GetOffsetDistanceStart()), pairs[i][0]);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(s->GetOffsetDistanceEnd()), pairs[i][1]);
        // The base trace runs from y -5000 to 5000: the stiffener starts
        // at its start offset there and ends at its end offset.
        const std::vector<tag_t> curves = CurvesOf(systems[i]);
        ASSERT_EQ(curves.size(), 1u);
        const auto e = PlateFx::CurveEnds(curves[0]);
        EXPECT_NEAR(e[0], 2000 + pairs[i][0], 1e-6);
        EXPECT_NEAR(e[1], -5000, 1e-6);
        EXPECT_NEAR(e[3], 2000 + pairs[i][1], 1e-6);
        EXPECT_NEAR(e[4], 5000, 1e-6);
    }
}

// On a flat deck the three modes agree, so 600 gives x = 2600 in each of them. The rows that
// differ are the edges: a negative distance, one below the tolerance and one past the end of the
// plate.
TEST_F(StiffenerSystems, OffsetPointsAreMeasuredAsTheModeSays) {
    const tag_t deck = MainDeck();
    StiffenerSystem* s = FreeSystem(JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes, {deck});
    s->SetOffsetPlane(PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
    // The measuring works on the kernel body and not on the tag of the deck.
    const int body = static_cast<int>(SOLID_ask_kernel_body(deck));
    struct Case {
        const char* name;
        JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes mode;
        double distance;
        bool found;
        double x;
    } cases[] = {
        {"normal to the plane", JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane, 600, true, 2600},
        {"negative: the other side", JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane, -600, true, 1400},
        {"within the tolerance: the start itself", JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceLength,
         0.001, true, 2000},
        {"along the surface", JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceLength, 600, true, 2600},
        {"along the surface beyond its end", JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceLength, 18500,
         false, 0},
        {"as a chord", JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceChord, 600, true, 2600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Math::Point3 out{0, 0, 0};
        ASSERT_EQ(s->GetOffsetPointWithMeasure(body, {2000, 0, 6000}, c.distance, c.mode, &out), c.found);
        // Without a point the output means nothing, and the 0 in that row is only a filler.
        if (!c.found) continue;
        EXPECT_NEAR(out.x, c.x, 1e-6);
        EXPECT_NEAR(out.y, 0, 1e-6);
        EXPECT_NEAR(out.z, 6000, 1e-6);
    }
}

TEST_F(StiffenerSystems, AStructureTheOffsetPlaneMissesIsSkippedAndTheNextStillGetsItsStiffener) {
    // The first deck lies beyond x = 30000; the offset plane x = 2000 only
    // cuts the second.
    const tag_t away = DeckBody(30000, 40000, -5000, 5000, 3000);
    const tag_t deck = MainDeck();
    // The deck that is missed comes first on purpose: if the generation stopped at the first
    // structure without a trace, the second would get nothing.
    StiffenerSystem* s = FreeSystem(JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes, {away, deck});
    s->SetOffsetPlane(PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
    s->SetOffsetDistance(Length("600"));
    s->SetMeasureAlongMode(JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane);
    // Each pair holds the curves and the structure they lie on. The missed deck must not leave a
    // pair with an empty list behind, so one pair is expected and not two.
    std::vector<StiffenerSystem::TracePair> pairs;
    s->GenerateCurvesFromInput(pairs);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].second, deck);
    ASSERT_EQ(pairs[0].first.size(), 1u);
    EXPECT_NEAR(PlateFx::CurveEnds(pairs[0].first[0])[0], 2600, 1e-6);
}

// --- points ---------------------------------------------------------------------------------------

TEST_F(StiffenerSystems, PointsInAnLGiveTwoLegsAndAFilletOfOneAndAHalfThePlateThickness) {
    const tag_t deck = MainDeck();
    StiffenerSystem* s = FreeSystem(JA_STIFFENER_SYSTEM_BUILDER_Types_Points, {deck});
    // Two legs at a right angle in the plane of the deck, meeting at (5000, -2000).
    const double a[3] = {1000, -2000, 6000}, corner[3] = {5000, -2000, 6000}, c[3] = {5000, 2000, 6000};
    s->SetNthPoint(0, POINT_create(a));
    s->SetNthPoint(1, POINT_create(corner));
    s->SetNthPoint(2, POINT_create(c));
    s->SetOrientationAngle(Length("0"));
    // The second pass replaces the stock of the same system by one with thickness 0. The fillet
    // radius is 1.5 times the thickness, so it drops to 0 and the legs meet in the corner without
    // a third curve.
    for (const char* thickness : {"10", "0"}) {
        SCOPED_TRACE(thickness);
        Ship::StiffenerStock* stock = Ship::StiffenerStockFactory::Create(PartTag());
        stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        Ship::PlateStock* plate = Ship::PlateStockFactory::Create(PartTag());
        EXP_edit_exp_no_update(PartTag(), plate->GetThickness(), thickness);
        stock->SetPlateStockObject(plate);
        s->SetStiffenerStock(stock);
        std::vector<StiffenerSystem::TracePair> pairs;
        s->GenerateCurvesFromInput(pairs);
        ASSERT_EQ(pairs.size(), 1u);
        const std::vector<tag_t>& curves = pairs[0].first;
        const bool fillet = std::string(thickness) == "10";
        // Fatal, because the checks below index the list: leg, fillet, leg with a fillet, or just
        // the two legs.
        ASSERT_EQ(curves.size(), fillet ? 3u : 2u);
        if (!fillet) {
            EXPECT_NEAR(PlateFx::CurveEnds(curves[0])[3], 5000, 1e-6);
            continue;
        }
        // The legs end at the tangent points 15 before the corner; every
        // point of the middle curve is 15 from the fillet's centre.
        double ends[2][6];
        for (int k = 0; k < 2; ++k) {
            // Takes the curves on either side of the fillet, which sits between them at index 1.
            const auto e = PlateFx::CurveEnds(curves[k == 0 ? 0 : 2]);
            std::copy(e.begin(), e.end(), ends[k]);
        }
        // The larger x is the end at the corner whichever way the curve runs. The radius is 1.5 x
        // 10 = 15, and at a right angle the tangent points lie one radius from the corner: 5000 -
        // 15 = 4985 here and -2000 + 15 = -1985 on the second leg.
        const double leg1End = std::max(ends[0][0], ends[0][3]);
        EXPECT_NEAR(leg1End, 4985, 1e-6);
        const double leg2Start = std::min(ends[1][1], ends[1][4]);
        EXPECT_NEAR(leg2Start, -1985, 1e-6);
        EVC_p_t ev = nullptr;
        ASSERT_EQ(EVC_initialize(curves[1], &ev), 0);
        double limits[2];
        // The parameter range of the curve is not known beforehand, so the five samples are taken
        // as fractions of it, both ends included.
        EVC_ask_curve_limits(ev, limits);
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            double p[3];
            EVC_evaluate(ev, 0, limits[0] + f * (limits[1] - limits[0]), p, nullptr);
            // The centre lies one radius inside both legs, at (4985, -1985). A constant distance
            // of 15 along the curve shows an arc that meets both tangent points.
            EXPECT_NEAR(std::hypot(p[0] - 4985, p[1] + 1985), 15, 1e-6) << f;
            EXPECT_NEAR(p[2], 6000, 1e-6);
        }
        EVC_free(ev);
    }
}

// Each pair stands for the point where the traces of its two planes cross on the deck. The outer
// pairs give (1000, -2000) and (5000, -2000); the middle one gives none and must be passed over
// without ending the path or adding a false corner.
TEST_F(StiffenerSystems, APlanePairWhoseTracesDoNotMeetAddsNoPoint) {
    const tag_t deck = MainDeck();
    StiffenerSystem* s = FreeSystem(JA_STIFFENER_SYSTEM_BUILDER_Types_Points, {deck});
    s->SetOrientationAngle(Length("0"));
    const tag_t across = PlateFx::DatumPlane(0, -2000, 0, 0, 1, 0);
    const std::array<std::array<tag_t, 2>, 3> pairs = {{
        {PlateFx::DatumPlane(1000, 0, 0, 1, 0, 0), across},
        // Two parallel planes: their traces never meet.
        {PlateFx::DatumPlane(3000, 0, 0, 1, 0, 0), PlateFx::DatumPlane(3500, 0, 0, 1, 0, 0)},
        {PlateFx::DatumPlane(5000, 0, 0, 1, 0, 0), across},
    }};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Created free by its class id, like the system itself, and handed over at its index in
        // the list, which sets the order of the points.
        auto* pair = dynamic_cast<Ship::BasicDesign::PlanePair*>(OM_create_object(Ship::BasicDesign::PlanePair::ThisClassId));
        pair->SetPlane1(pairs[i][0]);
        pair->SetPlane2(pairs[i][1]);
        s->SetNthPlanePair(static_cast<int>(i), pair);
    }
    std::vector<StiffenerSystem::TracePair> traces;
    s->GenerateCurvesFromInput(traces);
    ASSERT_EQ(traces.size(), 1u);
    // Two points are left, so there is one straight curve from x = 1000 to 5000. It runs across x
    // = 3000 and 3500, where the parallel planes stand, without a break.
    ASSERT_EQ(traces[0].first.size(), 1u);
    const auto e = PlateFx::CurveEnds(traces[0].first[0]);
    EXPECT_NEAR(std::min(e[0], e[3]), 1000, 1e-6);
    EXPECT_NEAR(std::max(e[0], e[3]), 5000, 1e-6);
    EXPECT_NEAR(e[1], -2000, 1e-6);
    EXPECT_NEAR(e[4], -2000, 1e-6);
}

// --- design elements ------------------------------------------------------------------------------

TEST_F(StiffenerSystems, TwoStructuresAndThreePlanesGiveSixFeaturesGroupedByStructure) {
    const tag_t first = MainDeck();
    const tag_t second = DeckBody(0, 20000, -5000, 5000, 9000);
    StiffenerSystemBuilder* b = NewBuilder({first, second});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
    const tag_t planes[3] = {PlateFx::DatumPlane(0, -2000, 0, 0, 1, 0), PlateFx::DatumPlane(0, 0, 0, 0, 1, 0),
                             PlateFx::DatumPlane(0, 2000, 0, 0, 1, 0)};
    for (tag_t p : planes) b->GetPlanes()->Add(p);
    // The size is 2 structures times 3 planes, given with a minus sign. The same call gives 0 for
    // the builder without a structure further down.
    EXPECT_EQ(b->GetNumberOfDesignElements(), -6);
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);
    const std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), 6u);
    // The structures form the outer order and the planes the inner one. Feature 4 belongs to the
    // second deck, since 4 is not below 3, and to plane 4 % 3 = 1, which lies at y = 0.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        StiffenerSystem* s = SystemOf(systems[i]);
        // The builder had two structures, but each feature keeps just the one it was split off
        // for.
        ASSERT_EQ(s->GetNumShipStructures(), 1);
        EXPECT_EQ(Ship::BasicDesign::Utils::AskZanEidOfTaggedObject(s->GetNthShipStructure(0)),
                  i < 3 ? first : second);
        EXPECT_EQ(s->GetPlane(), planes[i % 3]);
        const std::vector<tag_t> curves = CurvesOf(systems[i]);
        ASSERT_EQ(curves.size(), 1u);
        const auto e = PlateFx::CurveEnds(curves[0]);
        EXPECT_NEAR(e[1], -2000 + 2000 * (i % 3), 1e-6);
        // The z of the start point confirms the deck by geometry, besides the stored structure:
        // 6000 for the first three features and 9000 for the others.
        EXPECT_NEAR(e[2], i < 3 ? 6000 : 9000, 1e-6);
    }
}

// One element of several failing fails the whole commit: nothing of the
// others stays, and the builder copies made for each element go with them
// (the sanitizer build reports any that stay behind).
TEST_F(StiffenerSystems, AnElementThatFailsUndoesTheCommitAndItsBuilderCopies) {
    const tag_t first = MainDeck();
    const tag_t second = DeckBody(0, 20000, -5000, 5000, 9000);
    StiffenerSystemBuilder* b = NewBuilder({first, second});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
    b->GetPlanes()->Add(PlateFx::DatumPlane(0, 0, 0, 0, 1, 0));
    // Past the host's check, as a program calling the builder directly
    // does: each element's copy of the builder refuses the value.
    b->SetEndCutEnd(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(9));
    // Counted after the decks, the builder and the plane exist, so that what is compared later is
    // the effect of the commit alone. Two structures and one plane make two elements.
    const int objects = PlateFx::SessionGeometryCount();
    EXPECT_EQ(Commit(b), OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
    EXPECT_TRUE(Systems().empty());
    EXPECT_EQ(PlateFx::SessionGeometryCount(), objects);
    JAX_destroy_builder(b);
}

TEST_F(StiffenerSystems, WithoutAStructureTheCommitMakesOneFeature) {
    StiffenerSystemBuilder* b = NewBuilder({});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
    b->GetPlanes()->Add(PlateFx::DatumPlane(0, 0, 0, 0, 1, 0));
    b->GetPlanes()->Add(PlateFx::DatumPlane(0, 1000, 0, 0, 1, 0));
    // Elements are counted per structure, so two planes without a structure give 0. The commit
    // still makes one feature and not two.
    EXPECT_EQ(b->GetNumberOfDesignElements(), 0);
    EXPECT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);
    ASSERT_EQ(Systems().size(), 1u);
    EXPECT_EQ(SystemOf(Systems()[0])->GetType(), JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
    // Kept as the user asked, it says that it places no stiffener.
    const std::vector<Diagnostic::Entry> said = Diagnostic::AskDiagnostics(OM_ask_object_tag(Systems()[0]));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].type, Diagnostic::TYPE_WARNING);
    EXPECT_EQ(said[0].code, 3686746);
}

// Definitions that cannot give the stiffener asked for are refused instead
// of built as something else: a boundary parallel to the trace (the bar
// would run over the whole deck), both boundaries at one frame (it would
// have no length), a boundary given both as an object and as a plane (one
// would be dropped), a cutting plane beside the deck or lying in it (no
// stiffener at all). Good boundaries limit the bar, also in the reopened
// part.
TEST_F(StiffenerSystems, DefinitionsThatCannotGiveTheStiffenerAreRefused) {
    const tag_t deck = MainDeck();
    // Point and normal of each plane. The first cuts the deck along y = 1000 and gives a trace in
    // x direction; the two frames cross that trace at x = 2000 and x = 8000.
    const std::array<double, 6> across = {0, 1000, 0, 0, 1, 0};
    const std::array<double, 6> frame2000 = {2000, 0, 0, 1, 0, 0}, frame8000 = {8000, 0, 0, 1, 0, 0};
    // Shared by two rows. Its code 670156 also stands for other errors in these tests, so the text
    // has to be compared as well.
    const char* const noTrace = "The system gives no trace curve: its definition does not meet its ship structure.";
    // The refused rows leave no feature, so after the loop the part holds just the system of the
    // row with code 0. The part that follows saves, reopens and measures that one bar.
    const struct {
        const char* name;
        std::array<double, 6> cut;  // the cutting plane: point, normal
        std::array<double, 6> boundary1, boundary2;
        bool object;  // boundary 1 also given as an object
        int code;
        const char* text;
    } cases[] = {
        {"a boundary parallel to the trace", across, frame2000, {0, 3000, 0, 0, 1, 0}, false, 3686750,
         "A boundary does not cross the traces of the system: the member would run past it."},
        {"both boundaries at one frame", across, frame2000, frame2000, false, 3686751,
         "The two boundaries meet the traces of the system at one point: the member would have no length."},
        {"a boundary object and plane", across, frame2000, frame8000, true, 3686320,
         "An invalid boundary is defined."},
        {"a cutting plane beside the deck", {0, 9000, 0, 0, 1, 0}, frame2000, frame8000, false, 670156, noTrace},
        {"a cutting plane lying in the deck", {0, 0, 6000, 0, 0, 1}, frame2000, frame8000, false, 670156, noTrace},
        {"boundaries across the trace", across, frame2000, frame8000, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each row, so the check does not depend on what the rows before it made.
        const std::size_t before = Systems().size();
        StiffenerSystemBuilder* b = NewBuilder({deck});
        b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
        b->GetPlanes()->Add(PlateFx::DatumPlane(c.cut[0], c.cut[1], c.cut[2], c.cut[3], c.cut[4], c.cut[5]));
        const auto& p1 = c.boundary1;
        const auto& p2 = c.boundary2;
        b->SetBoundary1Plane(PlateFx::DatumPlane(p1[0], p1[1], p1[2], p1[3], p1[4], p1[5]));
        b->SetBoundary2Plane(PlateFx::DatumPlane(p2[0], p2[1], p2[2], p2[3], p2[4], p2[5]));
        // The plane for boundary 1 is already set at this point, so the same end is now given in
        // both ways.
        if (c.object) b->GetBoundary1()->Add(deck);
        std::string text;
        // Goes through the host's commit. The helper turns a raised error into its code and text
        // and gives 0 when nothing is raised.
        const int code = PlateFx::CodeOf([&] { JAX_commit_builder(b); }, &text);
        JAX_destroy_builder(b);
        EXPECT_EQ(code, c.code);
        if (c.code) {
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(Systems().size(), before);
            continue;
        }
        ASSERT_EQ(Systems().size(), before + 1);
        EXPECT_TRUE(Diagnostic::AskDiagnostics(OM_ask_object_tag(Systems().back())).empty());
    }
    // The part keeps the bar between the boundaries: 6000 of 150 x 10.
    const std::string file = ::testing::TempDir() + "stiffener_boundaries_" + std::to_string(::getpid()) + ".prt";
    PART_save_as(m_part, file);
    // Closing ends the life of m_part and of the records read so far. The reopened part has to be
    // assigned before Systems() is called again.
    PART_close_all();
    m_part = PART_open(file);
    ASSERT_NE(m_part, nullptr);
    ASSERT_EQ(Systems().size(), 1u);
    // A system keeps its traces in the file and makes its solid again.
    for (FEATURE_RECORD* r : Systems()) FREC_mark_out_of_date(r);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<int> solids;
    SystemOf(Systems()[0])->GetSolidBodies(solids);
    ASSERT_EQ(solids.size(), 1u);
    // From 2000 to 8000 is 6000 of length, times 150 of height and 10 of thickness. The volume
    // proves that both boundaries cut the bar; the whole deck would give 20000 of length.
    const double volume = 6000.0 * 150 * 10;
    EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), volume, 1e-6 * volume);
    // The lowest corner is in 0 to 2 and the highest in 3 to 5, so these two entries are the ends
    // of the bar in x.
    const auto box = PlateFx::BoxMm(static_cast<tag_t>(solids[0]));
    EXPECT_NEAR(box[0], 2000, 1e-6 * 8000);
    EXPECT_NEAR(box[3], 8000, 1e-6 * 8000);
    std::remove(file.c_str());
}

// --- output ----------------------------------------------------------------------------------------

TEST_F(StiffenerSystems, ThePlaneTraceCarriesItsAttributesAndAnUpdateKeepsItsTagAndSolid) {
    FEATURE_RECORD* record = OneFlatBar(MainDeck(), "12");
    ASSERT_NE(record, nullptr);
    const std::vector<tag_t> curves = CurvesOf(record);
    ASSERT_EQ(curves.size(), 1u);
    const auto e = PlateFx::CurveEnds(curves[0]);
    EXPECT_NEAR(e[0], 0, 1e-6);
    EXPECT_NEAR(e[3], 6500, 1e-6);
    EXPECT_NEAR(e[1], 1000, 1e-6);
    Attr::UserAttribute mark, type;
    // Found means that the attribute exists with this type. It is locked along with the type
    // attribute checked below.
    ASSERT_TRUE(Attr::GetUserAttribute(curves[0], "ProfileSystem", Attr::TYPE_INTEGER, &mark));
    EXPECT_TRUE(mark.locked);
    ASSERT_TRUE(Attr::GetUserAttribute(curves[0], "MK_TYPE", Attr::TYPE_STRING, &type));
    EXPECT_EQ(type.value.GetString().str(), "MOLDINGLINE");
    EXPECT_TRUE(type.locked);
    // The material was set on the plate stock of the builder and has to arrive on the curve.
    EXPECT_EQ(PlateFx::HostString(curves[0], "VUZ_MATERIAL"), "S235");

    std::vector<int> solids;
    SystemOf(record)->GetSolidBodies(solids);
    ASSERT_EQ(solids.size(), 1u);
    const double volume = 6500.0 * 150 * 12;
    EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), volume, 1e-6 * volume);
    const auto box = PlateFx::BoxMm(static_cast<tag_t>(solids[0]));
    // The bar stands on the upper side of the 10 thick plate and not on its plane: 6000 + 10 =
    // 6010, and 150 higher is 6160.
    EXPECT_NEAR(box[2], 6010, 1e-6);
    EXPECT_NEAR(box[5], 6160, 1e-6);

    // Forces the feature to be built again although nothing changed. The same tags must come back,
    // or anything that refers to the trace would lose it with each update.
    FREC_mark_out_of_date(record);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(CurvesOf(record), curves);
}

// --- the builder's checks ----------------------------------------------------------------------------

TEST_F(StiffenerSystems, TheBuilderChecksItsDefinition) {
    const tag_t deck = MainDeck();
    // Numbers of offsets and points are set in each row whatever the type is. The rows for points
    // carry 0 offsets and two points still pass, so the offset number is judged for offset planes
    // only.
    struct Case {
        const char* name;
        int type;
        int offsets;
        int points;
        int code;
    } cases[] = {
        {"offset number 0", JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes, 0, 0, 3686322},
        {"offset number 1", JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes, 1, 0, 0},
        {"one point", JA_STIFFENER_SYSTEM_BUILDER_Types_Points, 0, 1, 3686323},
        {"two points", JA_STIFFENER_SYSTEM_BUILDER_Types_Points, 0, 2, 0},
        {"a type of no definition", 7, 0, 0, 670156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StiffenerSystemBuilder* b = NewBuilder({deck});
        // The cast lets a row pass 7, a type that has no definition.
        b->SetType(static_cast<JA_STIFFENER_SYSTEM_BUILDER_Types>(c.type));
        b->SetOffsetNumber(c.offsets);
        for (int i = 0; i < c.points; ++i) {
            const double at[3] = {1000.0 * (i + 1), 0, 6000};
            b->GetPointList()->Append(POINT_create(at));
        }
        // Asks for the check alone; nothing is committed, so the rows cannot influence each other.
        EXPECT_EQ(b->validate_nothrow(), c.code);
        JAX_destroy_builder(b);
    }
}

// A flat bar the stiffener system could never sweep is refused at the
// commit, before any trace is cut, as a bar of no height already is: no
// feature is made.
TEST_F(StiffenerSystems, ACommitRefusesAFlatBarNoSolidCanBeMadeOf) {
    const tag_t deck = MainDeck();
    // Zero and negative thickness share one code, while a thickness beyond the model has its own.
    // The height has two others, so the code tells which of the two values was refused and why.
    struct Case {
        const char* name;
        const char* height;
        const char* thickness;
        int code;
    } cases[] = {
        {"thickness -12", "150", "-12", 3685204},
        {"thickness 0", "150", "0", 3685204},
        {"thickness beyond the model", "150", "1e200", 3686680},
        {"height 0", "0", "12", 690004},
        {"height beyond the model", "1e200", "12", 3686682},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StiffenerSystemBuilder* b = NewBuilder({deck}, c.thickness);
        // Replaces the 150 that NewBuilder has just set, so one loop can vary both values.
        SetValue(b->AskStockData()->GetPlateHeight(), c.height);
        b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
        b->GetPlanes()->Add(PlateFx::DatumPlane(0, 1000, 0, 0, 1, 0));
        EXPECT_EQ(GridFx::Commit(b), c.code);
        EXPECT_TRUE(Systems().empty());
    }
}

// The edit-stock tool gives a stiffener system a new flat bar in place, and
// refuses one the system's builder would refuse before anything is written:
// the system keeps its stock and its solid.
TEST_F(StiffenerSystems, TheEditStockToolGivesAStiffenerSystemOnlyAFlatBarItsBuilderWouldTake) {
    FEATURE_RECORD* record = OneFlatBar(MainDeck(), "12");
    ASSERT_NE(record, nullptr);
    // The journal picks the system by its trace curve. The tag is read once and used for each row,
    // so it has to survive the edits.
    const tag_t trace = CurvesOf(record).at(0);
    struct Case {
        const char* thickness;
        int code;
        // The rows work on one system in turn. The two refused thicknesses come first and must
        // find the original 12; the accepted 14 comes last because it changes the system for good.
        double kept;  // the system's thickness afterwards
    } cases[] = {{"-12", 3685204, 12}, {"1e200", 3686680, 12}, {"14", 0, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        // The replay returns code, message and line of the failure and does not throw, so the
        // state of the system can be examined afterwards in either case.
        const Journal::ReplayResult r =
            Journal::ReplayText(BdJournals::EditStockFlatBar(trace, c.thickness), "edit_stock.jou");
        EXPECT_EQ(r.code, c.code) << r.message;
        if (c.code) {
            // The 12 is the position of the commit in the text that EditStockFlatBar writes and
            // has nothing to do with the thickness. It has to follow when that text gains or loses
            // lines. A lower line would mean the value was refused while it was being set.
            EXPECT_EQ(r.line, 12) << "the commit's line";
        }

        Ship::StiffenerStock* stock = nullptr;
        tag_t sheet = NULL_TAG;
        SystemOf(record)->GetStock(&stock, &sheet);
        ASSERT_NE(stock, nullptr);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(stock->GetPlateStockObject()->GetThickness()), c.kept);
        std::vector<int> solids;
        SystemOf(record)->GetSolidBodies(solids);
        ASSERT_EQ(solids.size(), 1u);
        // Stock and solid are checked separately, since a half done edit could change one and
        // leave the other. With the kept 12 the volume is 11.7 million, with 14 it is 13.65
        // million.
        const double volume = 6500.0 * 150 * c.kept;
        EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), volume, 1e-6 * volume);
    }
}

// The calls bypass commit and dialog and go straight to the conversions. They raise one code for
// four different mistakes, so the exact text is what identifies each; the first two differ besides
// their wording only in "Parms" and "parms".
TEST_F(StiffenerSystems, ConversionsRefuseMissingOrForeignParametersWithTheirTexts) {
    StiffenerSystemBuilder* b = NewBuilder({});
    ShipJA::BasicDesign::ProfileSystemBuilder* other =
        ShipJA::BasicDesign::ProfileSystemBuilderFactory::object(Cm(), nullptr);
    // Made without a feature record, as the wrong kind of parameters. No feature owns it, so the
    // test deletes it at the end.
    auto* profile = static_cast<Ship::BasicDesign::ProfileSystem*>(
        OM_create_object(Ship::BasicDesign::ProfileSystem::ThisClassId));
    struct Case {
        const char* name;
        // The calls capture by reference and run inside this test while the builders and the
        // parameters still exist.
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"builder to no parameters", [&] { b->ConvertBuilderDataToParms(-1, nullptr); },
         "Ship Basic Design Stiffener System Parms are NULL."},
        {"no parameters to the builder", [&] { b->ConvertParmsToBuilderData(nullptr); },
         "Ship Basic Design Stiffener System parms are NULL."},
        {"another system to the builder", [&] { b->ConvertParmsToBuilderData(profile); },
         "Invalid Stiffener Feature Parms."},
        {"a clone of another builder", [&] { b->CloneBuilder(0, other); }, "Wrong builder passed to CloneBuilder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only when the call returns normally. Without it a conversion that accepted
            // wrong input would pass unnoticed.
            ADD_FAILURE() << "nothing raised";
        } catch (Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 670156);
            EXPECT_EQ(e.askText(), c.text);
            e.Acknowledge();
        }
    }
    OM::OM_delete_object(profile);
    JAX_destroy_builder(other);
    JAX_destroy_builder(b);
}

// One feature holds one loop. Creating can split two loops into two features; an edit has a single
// feature to write back to, so a second loop is refused there.
TEST_F(StiffenerSystems, EditingCurvesOfTwoLoopsIsRefusedCreatingWithThemMakesTwoFeatures) {
    const tag_t deck = MainDeck();
    StiffenerSystemBuilder* b = NewBuilder({deck});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Curves);
    const tag_t section = OM_ask_object_tag(b->GetCurves());
    const double a0[3] = {0, -1000, 7000}, a1[3] = {6500, -1000, 7000};
    const double b0[3] = {0, 1000, 7000}, b1[3] = {6500, 1000, 7000};
    const tag_t lines[2] = {CURVE_create_line(a0, a1), CURVE_create_line(b0, b1)};
    SC_section_add_curves_rule(section, {lines[0], lines[1]}, 0.01, 0.01, 0.5, nullptr);
    EXPECT_EQ(b->validate_nothrow(), 0);
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);
    const std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), 2u);

    // The section of this builder already holds the loop of the first feature. Adding the third
    // line makes two loops, although each feature on its own was valid.
    StiffenerSystemBuilder* edit = ShipJA::BasicDesign::StiffenerSystemBuilderFactory::object(Cm(), systems[0]);
    const double c0[3] = {0, 3000, 7000}, c1[3] = {6500, 3000, 7000};
    const tag_t third = CURVE_create_line(c0, c1);
    SC_section_add_curves_rule(OM_ask_object_tag(edit->GetCurves()), {third}, 0.01, 0.01, 0.5, nullptr);
    EXPECT_EQ(edit->validate_nothrow(), 3686321);
    // Destroyed without a commit: the check has refused the edit, and the two features are not
    // written.
    JAX_destroy_builder(edit);
}

// The other route to the same refusal: the value is caught by the check in the host's commit,
// before the split into elements, while the test of the failing element further up gets past that
// check.
TEST_F(StiffenerSystems, AnEnumOutOfRangeFailsTheCommitAndWritesNothing) {
    const tag_t deck = MainDeck();
    StiffenerSystemBuilder* b = NewBuilder({deck});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
    b->GetPlanes()->Add(PlateFx::DatumPlane(0, 0, 0, 0, 1, 0));
    b->SetEndCutStart(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(5));
    // Through the host's commit, as a journal or dialog commits: the check
    // refuses it before any element is made.
    EXPECT_EQ(PlateFx::CodeOf([&] { JAX_commit_builder(b); }), OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
    EXPECT_TRUE(Systems().empty());
    JAX_destroy_builder(b);
}

// --- previews ---------------------------------------------------------------------------------------

TEST_F(StiffenerSystems, APreviewLeavesTheStockWithTheBuilderAndAFailingOneLeavesThePartAsItWas) {
    const tag_t deck = MainDeck();
    StiffenerSystemBuilder* b = NewBuilder({deck});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
    b->GetPlanes()->Add(PlateFx::DatumPlane(0, 0, 0, 0, 1, 0));
    // Pointer and tag are both kept. The pointer shows that the builder still refers to the same
    // stock; looking up the tag afterwards shows that the object itself is still alive.
    Ship::StiffenerStock* stock = b->AskStockData()->GetStiffenerStockObject();
    ASSERT_NE(stock, nullptr);
    const tag_t stockTag = OM_ask_object_tag(stock);

    int count = 0;
    int* bodies = nullptr;
    b->Preview(&count, &bodies);
    EXPECT_EQ(count, 1);
    // The array of bodies belongs to the caller after the preview and is released here.
    SM_free(bodies);
    EXPECT_EQ(b->AskStockData()->GetStiffenerStockObject(), stock);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(stockTag), stock);

    // Taken after the first preview, so that its results are part of the baseline and the
    // comparison measures the failing preview alone.
    const int objects = PlateFx::SessionGeometryCount();
    b->SetEndCutEnd(static_cast<JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes>(9));
    count = 0;
    bodies = nullptr;
    b->Preview(&count, &bodies);
    // A failing preview does not raise an error to the caller; it reports no bodies.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(PlateFx::SessionGeometryCount(), objects);
    EXPECT_EQ(b->AskStockData()->GetStiffenerStockObject(), stock);
    // The stock must survive the clean-up after the failure too, since the builder goes on using
    // it for the next preview or the commit.
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(stockTag), stock);
    JAX_destroy_builder(b);
}

// While an existing system is previewed its own curve sleeps, so that old and new trace do not
// show together. It must wake when the builder goes, whichever way the edit ends.
TEST_F(StiffenerSystems, APreviewWhileEditingPutsTheCurvesToSleepUntilTheBuilderGoes) {
    const tag_t deck = MainDeck();
    StiffenerSystemBuilder* b = NewBuilder({deck});
    b->SetType(JA_STIFFENER_SYSTEM_BUILDER_Types_Planes);
    b->GetPlanes()->Add(PlateFx::DatumPlane(0, 0, 0, 0, 1, 0));
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);
    ASSERT_EQ(Systems().size(), 1u);
    // Read once before both rounds. The last check therefore also needs the committed edit to keep
    // the tag of the curve.
    const tag_t curve = CurvesOf(Systems()[0]).at(0);

    // First a cancelled edit, then a committed one, on the same feature. The second round starts
    // with an awake curve only if the first has restored it.
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "destroyed");
        StiffenerSystemBuilder* edit = ShipJA::BasicDesign::StiffenerSystemBuilderFactory::object(Cm(), Systems()[0]);
        int count = 0;
        int* bodies = nullptr;
        edit->Preview(&count, &bodies);
        SM_free(bodies);
        EXPECT_EQ(RM_ask_sleep_state(curve), 1);
        if (commit) {
            EXPECT_EQ(Commit(edit), 0);
        }
        // Runs in both rounds, after the commit as well. The curve is checked after this call
        // because waking it is tied to the end of the builder.
        JAX_destroy_builder(edit);
        EXPECT_EQ(RM_ask_sleep_state(curve), 0);
    }
}

}  // namespace
