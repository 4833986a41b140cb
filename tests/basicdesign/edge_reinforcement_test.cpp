// Edge reinforcements and their builder: traces offset from plate edges on
// the plate face, profile solids on the edges, one feature per loop of
// edges with linked offsets and angles, the mounting angle of each
// orientation, and what bad input and previews leave behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_BasicDesign_EdgeReinforcementBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_EdgeReinforcement_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/env.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Ship::BasicDesign::EdgeReinforcement;
using ShipJA::BasicDesign::EdgeReinforcementBuilder;

namespace {

// Checks edge reinforcements on two flat plates held in a fresh part, with a small stock workbook
// in a directory of the process's own. A test picks edges by their middle points, feeds them to a
// builder, and then commits features, fills a bare parameter object, or asks for a preview. Traces
// are read back as curve ends and bars as volumes and boxes in millimetres. Tests that use a bare
// parameter object call PostCreatePreview first, then delete the object, then destroy the builder.
// Reopening the part replaces the part pointer and tag, so features must be looked up again.
class EdgeReinforcements : public ::testing::Test {
public:
    // The workbook is written and named in the preferences before the part exists, so stock made
    // later in the part can find it. The ship number preference is "100", the value in the Ship_No
    // column of both rows. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // The stock's library: flat bars for profiles and edge reinforcements.
        m_dir = fs::temp_directory_path() / ("edge_reinforcements_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // Wraps a literal as a text cell, so the ship number is stored as the text 100 and not as
        // a number.
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        const std::string registration = (m_dir / "reg.xlsx").string();
        std::vector<std::vector<Spreadsheet::Cell>> rows = {
            {text("Ship_No"), text("FEATURE_TYPE"), text("CONTEXT_ATTRIBUTE"), text("SECTION_TYPE"), text("MODEL"),
             text("MODEL_PATH"), text("DATA"), text("DATA_PATH")}};
        // Two rows that differ just in FEATURE_TYPE. The cells follow the header's order, so kind
        // must stay second and the section type FB fourth.
        for (const char* kind : {"Profile", "Edge Reinforcement"})
            rows.push_back({text("100"), text(kind), text(""), text("FB"), text("NONE"), text(""), text("NONE"),
                            text("")});
        ASSERT_EQ(Spreadsheet::WriteWorkbook(registration, {Spreadsheet::Sheet{"Reg", rows}}), 0);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        m_part = PlateFx::NewPart("edge_reinforcements");
        // The part's tag is kept beside its pointer because the expression calls take the tag,
        // while the record calls take the pointer.
        m_partTag = OM_ask_object_tag(m_part);
        // Two 12 mm plates: x 0..2000, y 0..1000 and y 2000..3000, both at z 0.
        m_plateA = Plate(0, 0, 2000, 1000);
        m_plateB = Plate(0, 2000, 2000, 1000);
        UPDATE_do_update();
    }
    // The part is closed before the directory goes, and the preference is changed first too, so
    // that it does not go on naming a workbook that has been removed.
    void TearDown() override {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
        fs::remove_all(m_dir);
    }

    // Makes a plate as a sheet with stock on its face: mould offset 0, thickness 12. The stock is
    // written to the kernel face, and the return value is the host body, reached from the host
    // face through its kernel entity and that entity's kernel body.
    tag_t Plate(double x0, double y0, double lx, double ly) {
        const tag_t face = PlateFx::SheetFace(x0, y0, lx, ly, 0);
        Ship::BasicDesign::Utils::SetFaceMaterialAttribute(0, 12, 7.85e-6, "S235", "A",
                                                           static_cast<int>(TOPOL_ask_kernel_entity(face)));
        tag_t body = NULL_TAG;
        QG_TOPOL_ask_body(TOPOL_ask_kernel_entity(face), &body);
        return TOPOL_ask_object_of_kernel(body);
    }
    // The host edge of the body whose middle is at the point.
    static tag_t EdgeAt(tag_t body, double x, double y) {
        for (tag_t e : BODY_ask_edges(body)) {
            // The ends come as x, y, z of the start followed by x, y, z of the end. For the edge
            // from (0, 0) to (2000, 0) the middle is ((0 + 2000) / 2, 0) = (1000, 0), the point
            // the tests ask for. Z is not compared.
            const auto ends = PlateFx::CurveEnds(e);
            if (std::fabs((ends[0] + ends[3]) / 2 - x) < 1e-6 && std::fabs((ends[1] + ends[4]) / 2 - y) < 1e-6)
                return e;
        }
        // A point that is not the middle of an edge to within 1e-6 ends up here, so callers have
        // to give exact middles.
        return NULL_TAG;
    }
    // A new builder with a plate-section stock 10 thick and 100 high whose
    // edges are the given ones, each a loop of its own.
    EdgeReinforcementBuilder* NewBuilder(const std::vector<tag_t>& edges, FEATURE_RECORD* record = nullptr) {
        EdgeReinforcementBuilder* b =
            ShipJA::BasicDesign::EdgeReinforcementBuilderFactory::object(PART_ask_cm_part_of_part_p(m_part), record);
        // With a record the builder edits that feature. It is returned as the factory made it,
        // because setting the stock and tolerances here would overwrite what came from the
        // feature. The edges argument is ignored in that case.
        if (record) return b;
        b->SetDistanceTolerance(0.01);
        b->SetAngleTolerance(0.5);
        ShipJA::StiffenerStockBuilder* stock = b->AskStockData();
        stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        // Sizes are set as formula text on the stock's own expressions, without an update. The 10
        // of thickness and 100 of height are behind the volumes expected below: 2000 x 100 x 10 =
        // 2e6 cubic millimetres for one edge.
        EXP_edit_exp_no_update(m_partTag, stock->GetPlateHeight(), "100");
        EXP_edit_exp_no_update(m_partTag, stock->GetPlateStockData()->GetThickness(), "10");
        // An empty list adds no element at all, which leaves the builder with zero loops.
        if (!edges.empty())
            SC_section_add_curves_rule(OM_ask_object_tag(b->GetEdges()), edges, 0.01, 0.01, 0.5, nullptr);
        return b;
    }
    // Walks all records of the part and keeps those whose parameters are of the edge reinforcement
    // class or a subclass. Records without parameters are skipped before the class is asked for.
    // The result is in record order, which the test with three loops relies on.
    std::vector<FEATURE_RECORD*> Reinforcements() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), EdgeReinforcement::ThisClassId))
                out.push_back(r);
        return out;
    }
    // The cast is unchecked, so pass records that come from Reinforcements or that were created
    // with the edge reinforcement class.
    static EdgeReinforcement* ParmsOf(FEATURE_RECORD* r) { return static_cast<EdgeReinforcement*>(r->GetParms()); }
    static std::vector<tag_t> CurvesOf(FEATURE_RECORD* r) {
        std::vector<tag_t> curves;
        ParmsOf(r)->GetAllCurves(curves);
        return curves;
    }
    static std::vector<int> SolidsOf(FEATURE_RECORD* r) {
        std::vector<int> bodies;
        ParmsOf(r)->GetSolidBodies(bodies);
        return bodies;
    }
    // Closing the parts ends the tags and pointers taken before, so the part pointer and part tag
    // are renewed here. The two plate tags are not, so edges cannot be picked through them after
    // this call. The file is removed as soon as the part is open.
    void SaveAndReopen(const std::string& name) {
        const fs::path file = m_dir / (name + ".prt");
        PART_save_as(m_part, file.string());
        PART_close_all();
        m_part = PART_open(file.string());
        ASSERT_NE(m_part, nullptr);
        m_partTag = OM_ask_object_tag(m_part);
        fs::remove(file);
    }

    fs::path m_dir;
    PART_part* m_part = nullptr;
    tag_t m_partTag = NULL_TAG;
    tag_t m_plateA = NULL_TAG, m_plateB = NULL_TAG;
};

// --- on the edge, after a save and reopen -----------------------------------------------

TEST_F(EdgeReinforcements, OnTheEdgeTheTraceLiesTheStockThicknessInsideTheEdgeAndTheBarStandsOnIt) {
    // The edge at y 0 of the first plate, from x 0 to 2000, with the builder's default type and
    // orientation.
    EdgeReinforcementBuilder* b = NewBuilder({EdgeAt(m_plateA, 1000, 0)});
    FEATURE_RECORD* made = nullptr;
    ASSERT_EQ(b->commit_feature(&made), 0);
    JAX_destroy_builder(b);

    SaveAndReopen("edge_reinforcement_on_edge");
    const std::vector<FEATURE_RECORD*> features = Reinforcements();
    ASSERT_EQ(features.size(), 1u);
    // Marking the reopened feature makes the update build it again from its saved parameters.
    // Without this the checks could pass on geometry that was merely stored in the file.
    FREC_mark_out_of_date(features[0]);
    ASSERT_EQ(UPDATE_do_update(), 0);

    const std::vector<tag_t> curves = CurvesOf(features[0]);
    ASSERT_EQ(curves.size(), 1u);
    const auto ends = PlateFx::CurveEnds(curves[0]);
    // The direction of the trace is left open, so the smaller and larger x are compared, not start
    // and end. The y of 10 at both ends is the edge's 0 plus the stock thickness, towards the
    // plate's inside at y 0 to 1000.
    EXPECT_NEAR(std::fmin(ends[0], ends[3]), 0, 1e-6);
    EXPECT_NEAR(std::fmax(ends[0], ends[3]), 2000, 1e-6);
    EXPECT_NEAR(ends[1], 10, 1e-6);
    EXPECT_NEAR(ends[4], 10, 1e-6);
    EXPECT_NEAR(ends[2], 0, 1e-6);
    EXPECT_NEAR(ends[5], 0, 1e-6);

    // One flat bar 2000 long, 100 wide and 10 thick along the edge: turned
    // horizontal (its width along ship Y) and centred on the edge (y 0),
    // below the plate's mould face.
    const std::vector<int> solids = SolidsOf(features[0]);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), 2000.0 * 100 * 10, 1e-6 * 2e6);
    const auto box = PlateFx::BoxMm(static_cast<tag_t>(solids[0]));
    // Low corner, then high corner. Y from -50 to 50 is the width of 100 centred on the edge, and
    // z from -10 to 0 is the thickness below the plate at z 0.
    const double expected[6] = {0, -50, -10, 2000, 50, 0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[static_cast<std::size_t>(k)], expected[k], 1e-6) << k;
}

TEST_F(EdgeReinforcements, OnTheEdgeTheOrientationTurnsTheBarAboutTheEdge) {
    // Both boxes hold the same 2000 x 100 x 10 bar. Turning it by 90 degrees about the edge swaps
    // which of y and z spans 100 and which spans 10.
    struct Case {
        const char* name;
        int method;
        double box[6];
    } cases[] = {
        // Standing against the edge face (y 0), outside the plate.
        {"vertical", JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Vertical, {0, -10, -50, 2000, 0, 50}},
        // Lying flat, its width across the edge.
        {"horizontal", JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Horizontal, {0, -50, -10, 2000, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A parameter object without a feature is enough here: bodies are made from it directly,
        // with no record and no commit.
        auto* parms = static_cast<EdgeReinforcement*>(OM_create_object(EdgeReinforcement::ThisClassId));
        EdgeReinforcementBuilder* b = NewBuilder({EdgeAt(m_plateA, 1000, 0)});
        b->SetOrientationMethod(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods>(c.method));
        // An index of -1 takes all the builder's loops into one parameter object, as the test with
        // two loops shows. Here there is one loop and so one body.
        b->ConvertBuilderDataToParms(-1, parms);
        std::vector<int> bodies;
        parms->CreateSolidBodies(bodies, false);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(bodies[0])), 2e6, 1e-6 * 2e6);
        const auto box = PlateFx::BoxMm(static_cast<tag_t>(bodies[0]));
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[static_cast<std::size_t>(k)], c.box[k], 1e-6) << k;
        // This call needs both the parameters and the builder, so it comes before either is
        // deleted.
        b->PostCreatePreview(parms);
        OM::OM_delete_object(parms);
        JAX_destroy_builder(b);
    }
}

// --- loops ----------------------------------------------------------------------------------

TEST_F(EdgeReinforcements, EachLoopIsAFeatureWhoseOffsetAndAngleFollowTheBuilders) {
    // No two of these edges touch, so they make three loops, two on the first plate and one on the
    // second.
    EdgeReinforcementBuilder* b =
        NewBuilder({EdgeAt(m_plateA, 1000, 0), EdgeAt(m_plateA, 1000, 1000), EdgeAt(m_plateB, 1000, 3000)});
    b->SetType(JA_EDGE_REINFORCEMENT_BUILDER_types_OnFace);
    b->SetReverse(true);
    b->SetOrientationMethod(JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_SpecifyAngle);
    EXP_edit_exp_no_update(m_partTag, b->GetOffset(), "150");
    EXP_edit_exp_no_update(m_partTag, b->GetOrientationAngle(), "30");
    // Three loops are reported as -3, a negative count. A builder without loops reports 0.
    EXPECT_EQ(b->GetNumberOfDesignElements(), -3);
    FEATURE_RECORD* made = nullptr;
    ASSERT_EQ(b->commit_feature(&made), 0);

    // The commit hands back one record although it makes three features, so they are collected
    // from the part.
    const std::vector<FEATURE_RECORD*> features = Reinforcements();
    ASSERT_EQ(features.size(), 3u);
    // The loops in section order: y 0, y 1000, y 3000; the trace 150 onto
    // the plate from each.
    const double traceY[3] = {150, 850, 2850};
    // Reversed, the offset runs onto the plate from whichever edge it starts at: 0 + 150 = 150,
    // 1000 - 150 = 850 and 3000 - 150 = 2850.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EdgeReinforcement* p = ParmsOf(features[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(p->GetReverse());
        EXPECT_EQ(p->GetType(), JA_EDGE_REINFORCEMENT_BUILDER_types_OnFace);
        EXPECT_EQ(p->GetOrientationMethod(), JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_SpecifyAngle);
        ASSERT_NE(p->GetOffset(), nullptr);
        ASSERT_NE(p->GetOrientationAngle(), nullptr);
        // Each feature has expressions of its own with the builder's values: different pointers,
        // but still 150 and 30.
        EXPECT_NE(p->GetOffset(), b->GetOffset());
        EXPECT_NE(p->GetOrientationAngle(), b->GetOrientationAngle());
        EXPECT_EQ(EXP_ask_value_of_exp(p->GetOffset()), 150);
        EXPECT_EQ(EXP_ask_value_of_exp(p->GetOrientationAngle()), 30);
        const std::vector<tag_t> curves = CurvesOf(features[static_cast<std::size_t>(i)]);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_NEAR(PlateFx::CurveEnds(curves[0])[1], traceY[i], 1e-6);
        EXPECT_EQ(SolidsOf(features[static_cast<std::size_t>(i)]).size(), 1u);
    }
    // Every clone's expressions are their own: editing one leaves the others.
    EXP_edit_exp_no_update(m_partTag, ParmsOf(features[0])->GetOffset(), "200");
    EXPECT_EQ(EXP_ask_value_of_exp(ParmsOf(features[1])->GetOffset()), 150);
    JAX_destroy_builder(b);
}

TEST_F(EdgeReinforcements, TwoLoopsGiveTwoBodies) {
    auto* parms = static_cast<EdgeReinforcement*>(OM_create_object(EdgeReinforcement::ThisClassId));
    EdgeReinforcementBuilder* b = NewBuilder({EdgeAt(m_plateA, 1000, 0), EdgeAt(m_plateB, 1000, 3000)});
    // Two loops go into a single parameter object here, unlike a commit, which makes one feature
    // for each loop. Each body has the full volume of its own 2000 long edge.
    b->ConvertBuilderDataToParms(-1, parms);
    std::vector<int> bodies;
    parms->CreateSolidBodies(bodies, false);
    ASSERT_EQ(bodies.size(), 2u);
    for (int body : bodies) EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(body)), 2e6, 1e-6 * 2e6);
    b->PostCreatePreview(parms);
    OM::OM_delete_object(parms);
    JAX_destroy_builder(b);
}

// --- orientation --------------------------------------------------------------------------------

TEST_F(EdgeReinforcements, TheMountingAngleOfEachOrientation) {
    // The trace runs along ship X on a plate whose normal is ship Z.
    const double a[3] = {0, 10, 0}, e[3] = {2000, 10, 0};
    // The same line that the stock thickness gives for the edge at y 0, but drawn by hand, so
    // MountingAngle is tested without a builder.
    const tag_t curve = CURVE_create_line(a, e);
    const int plate = static_cast<int>(TOPOL_ask_kernel_entity(m_plateA));
    struct Case {
        const char* name;
        int method;
        double expected;
    } cases[] = {
        {"horizontal: from the normal to Z x X, ship Y", JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Horizontal, 90},
        {"vertical: from the normal to ship Z", JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Vertical, 0},
        {"a given angle", JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_SpecifyAngle, 30},
    };
    auto* parms = static_cast<EdgeReinforcement*>(OM_create_object(EdgeReinforcement::ThisClassId));
    // The expression is set for all three cases, yet just the given angle reads it: horizontal
    // still answers 90 and vertical 0.
    parms->SetOrientationAngle(EXP_create_sys_exp_with_units_all_errors(m_partTag, "30", nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parms->SetOrientationMethod(c.method);
        EXPECT_NEAR(parms->MountingAngle(curve, plate), c.expected, 1e-9);
    }
    OM::OM_delete_object(parms);
}

// --- bad input and previews -----------------------------------------------------------------------

TEST_F(EdgeReinforcements, AnEnumerationOutOfRangeWritesNothing) {
    // Each case has one bad value and leaves the other at 0, so a refusal can be put down to that
    // one value.
    struct Case {
        const char* name;
        int type, method;
    } cases[] = {{"type", 2, 0}, {"orientation method", 0, 3}, {"negative type", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeReinforcementBuilder* b = NewBuilder({EdgeAt(m_plateA, 1000, 0)});
        auto* parms = static_cast<EdgeReinforcement*>(OM_create_object(EdgeReinforcement::ThisClassId));
        b->SetType(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_types>(c.type));
        b->SetOrientationMethod(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods>(c.method));
        EXPECT_EQ(PlateFx::CodeOf([&] { b->ConvertBuilderDataToParms(0, parms); }), OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
        // The range check comes before anything is handed over: stock, edges and offset are still
        // null, and type and method still 0. The builder keeps its stock as well.
        EXPECT_EQ(parms->GetStiffenerStock(), nullptr);
        EXPECT_EQ(parms->GetEdges(), nullptr);
        EXPECT_EQ(parms->GetOffset(), nullptr);
        EXPECT_EQ(parms->GetType(), 0);
        EXPECT_EQ(parms->GetOrientationMethod(), 0);
        EXPECT_NE(b->AskStockData()->GetStiffenerStockObject(), nullptr);
        OM::OM_delete_object(parms);
        JAX_destroy_builder(b);
    }
}

TEST_F(EdgeReinforcements, ANewBuilderOffersEdgeReinforcementStockAndRaisesItsCodesWithTheirTexts) {
    // No edges are given, so what follows is what a new builder offers, apart from the tolerances
    // and plate stock set by NewBuilder.
    EdgeReinforcementBuilder* b = NewBuilder({});
    ASSERT_NE(b->AskStockData()->GetProfileStockData(), nullptr);
    EXPECT_STREQ(b->AskStockData()->GetProfileStockData()->GetSteelType().utf8_str(), "Edge Reinforcement");
    EXPECT_EQ(b->GetType(), JA_EDGE_REINFORCEMENT_BUILDER_types_OnEdge);
    EXPECT_EQ(b->GetOrientationMethod(), JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Horizontal);
    EXPECT_FALSE(b->GetReverse());
    // Runs a call and answers its error code and text in one string, so both are compared
    // together. Exceptions of other types are not caught and fail the test.
    auto text = [](const std::function<void()>& call) {
        try {
            call();
        } catch (Error::Exception& e) {
            return std::to_string(e.askCode()) + " " + e.askText();
        }
        return std::string("no error");
    };
    EXPECT_EQ(text([&] { b->ConvertBuilderDataToParms(0, nullptr); }),
              "670156 Ship Basic Design Stiffener System Parms are NULL.");
    EXPECT_EQ(text([&] { b->ConvertParmsToBuilderData(nullptr); }),
              "670156 Ship Basic Design Stiffener System parms are NULL.");
    // A builder of another class, to be refused by CloneBuilder. It is destroyed separately below.
    ShipJA::BasicDesign::ProfileSystemBuilder* other =
        ShipJA::BasicDesign::ProfileSystemBuilderFactory::object(PART_ask_cm_part_of_part_p(m_part), nullptr);
    EXPECT_EQ(text([&] { b->CloneBuilder(0, other); }), "670156 Wrong builder passed to CloneBuilder");
    // A new builder offers no loops: its commit would make nothing.
    EXPECT_EQ(b->GetNumberOfDesignElements(), 0);
    JAX_destroy_builder(other);
    JAX_destroy_builder(b);
}

TEST_F(EdgeReinforcements, APreviewLendsTheStockAndTheBuildersEndWakesTheEditedCurves) {
    EdgeReinforcementBuilder* b = NewBuilder({EdgeAt(m_plateA, 1000, 0)});
    FEATURE_RECORD* made = nullptr;
    ASSERT_EQ(b->commit_feature(&made), 0);
    JAX_destroy_builder(b);
    FEATURE_RECORD* record = Reinforcements().at(0);
    const std::vector<tag_t> curves = CurvesOf(record);
    ASSERT_EQ(curves.size(), 1u);

    // Opened on the existing record, so the stock checked below came from the feature and not from
    // NewBuilder.
    EdgeReinforcementBuilder* edit = NewBuilder({}, record);
    Ship::StiffenerStock* stock = edit->AskStockData()->GetStiffenerStockObject();
    ASSERT_NE(stock, nullptr);
    int n = 0;
    int* bodies = nullptr;
    // The array of bodies belongs to the caller and is freed with SM_free.
    edit->Preview(&n, &bodies);
    EXPECT_EQ(n, 1);
    SM_free(bodies);
    // The feature still holds its own stock; the builder's is still the
    // builder's and alive.
    const tag_t stockTag = OM_ask_object_tag(stock);
    // Builder and feature point to the same stock object during the edit. Looking the tag up again
    // proves that the object was not deleted and replaced.
    EXPECT_EQ(edit->AskStockData()->GetStiffenerStockObject(), stock);
    EXPECT_EQ(ParmsOf(record)->GetStiffenerStock(), stock);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(stockTag), stock);
    // State 1 while the edit builder lives and 0 once it is destroyed: the feature's old trace
    // sleeps during the preview and is woken by the builder's end.
    EXPECT_EQ(RM_ask_sleep_state(curves[0]), 1);
    JAX_destroy_builder(edit);
    EXPECT_EQ(RM_ask_sleep_state(curves[0]), 0);
    EXPECT_EQ(ParmsOf(record)->GetStiffenerStock(), stock);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(stockTag), stock);
}

TEST_F(EdgeReinforcements, AnApplyThatFindsNoTraceSaysWhy) {
    // On the face 1500 from an edge of a plate 1000 wide: no trace.
    EdgeReinforcementBuilder* b = NewBuilder({EdgeAt(m_plateA, 1000, 0)});
    b->SetType(JA_EDGE_REINFORCEMENT_BUILDER_types_OnFace);
    // Measured from y 0 the trace would lie at 1500 or -1500, both outside the plate's y 0 to
    // 1000.
    EXP_edit_exp_no_update(m_partTag, b->GetOffset(), "1500");
    FEATURE_RECORD* record = nullptr;
    // ApplyFeature takes a record, so one is created directly in the part rather than by a commit,
    // and the error reaches the test unaltered.
    ASSERT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(m_part), EdgeReinforcement::ThisClassId, &record), 0);
    b->ConvertBuilderDataToParms(-1, ParmsOf(record));
    std::string text = "no error";
    try {
        ParmsOf(record)->ApplyFeature(record, 1, 0, 0, nullptr);
    } catch (Error::Exception& e) {
        text = std::to_string(e.askCode()) + " " + e.askText();
    }
    EXPECT_EQ(text, "670156 The profile system gives no trace curve.");
    b->PostCreatePreview(ParmsOf(record));
    JAX_destroy_builder(b);
}

TEST_F(EdgeReinforcements, AFailingPreviewLeavesThePartAsItWasAndTheStockTheBuilders) {
    EdgeReinforcementBuilder* b = NewBuilder({EdgeAt(m_plateA, 1000, 0)});
    // A point among the edges: its loop cannot be formed, the preview fails.
    const double at[3] = {500, 500, 0};
    SC_section_add_element(OM_ask_object_tag(b->GetEdges()), {POINT_create(at)});
    Ship::StiffenerStock* stock = b->AskStockData()->GetStiffenerStockObject();
    ASSERT_NE(stock, nullptr);
    const tag_t stockTag = OM_ask_object_tag(stock);
    // Records and session bodies are counted before the preview, so anything it made and did not
    // take back shows up as a difference.
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size();
    const int bodies = PlateFx::SessionBodyCount();
    int n = 0;
    int* made = nullptr;
    b->Preview(&n, &made);
    // A failing preview raises nothing. The count stays 0 and the pointer null, so there is no
    // array to free.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(b->AskPreviewCurves().empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size(), records);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    // The builder still holds its stock, alive and owned by no feature.
    EXPECT_EQ(b->AskStockData()->GetStiffenerStockObject(), stock);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(stockTag), stock);
    JAX_destroy_builder(b);
}

}  // namespace
