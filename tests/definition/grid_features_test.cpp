// The reference grid made through its builders: the main dimensions' planes
// and their attributes, transverse, Y and Z frame systems with their
// numbering, names, directions and limits, edits that move or drop planes,
// the builders' validation, and what a saved and reopened part keeps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "grid_fixture.h"
#include "../core/ship_test_feature.h"
#include "vemo/feature_body.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/modeling.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel_types.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using GridFx::Attr;
using GridFx::Row;
using Ship::MainDimensions;
using Ship::TransverseFrame;
using ShipJA::TransFrameBuilder;

namespace {

// Each test runs in a new part named after the test, and TearDown closes all open parts, so a test
// may open further parts without closing them itself. The helpers look features up by type name at
// the moment of the call, so they also serve a feature that was made or edited in between.
class Grid : public ::testing::Test {
protected:
    void SetUp() override { part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { PART_close_all(); }

    // The at(0) throws when the part holds no such feature, so a test fails there instead of
    // reading through a bad pointer.
    MainDimensions* md() { return static_cast<MainDimensions*>(GridFx::Features("MainDimensions").at(0)->GetParms()); }
    FEATURE_RECORD* transverse() { return GridFx::Features("TransverseFrames").at(0); }
    // An unchecked cast: the record must belong to a frame system. The Y and Z systems go through
    // it too, since their parameters are read as the same class.
    TransverseFrame* parmsOf(FEATURE_RECORD* r) { return static_cast<TransverseFrame*>(r->GetParms()); }

    // Transverse frames named FR with the rows given.
    int makeTransverse(const std::vector<Row>& positive, const std::vector<Row>& negative, const char* mode = "Index",
                       int reverse = 1000, FEATURE_RECORD* edit = nullptr) {
        // With edit null the commit makes a new feature; otherwise it changes that one. The result
        // is the error code, 0 when the commit went through.
        return GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(edit, [&](TransFrameBuilder* b) {
            UString name("FR"), ref(mode);
            // The setters take plain text, so copies are made here. This function owns them and
            // frees them once both setters have returned.
            TEXT_p_t n = name.copy(), r = ref.copy();
            b->SetAttribName(n);
            b->SetAttribRef(r);
            TEXT_free(n);
            TEXT_free(r);
            b->SetNegateFrame(reverse);
            // An edit replaces the rows: both lists are emptied first, so that what is committed
            // is just the rows given here and not these added to those the feature already had.
            if (edit) {
                b->GetTransFramePosList()->Clear();
                b->GetTransFrameNegList()->Clear();
            }
            GridFx::AddRows(b, true, positive);
            GridFx::AddRows(b, false, negative);
        });
    }

    // The x of every frame plane of the feature, in frame order.
    std::vector<double> positions(FEATURE_RECORD* r, int axis = 0) {
        // The axis picks the coordinate that is read from the plane's origin: 0 for transverse
        // frames, 1 for Y frames and 2 for Z frames. Frames run from the most negative number up,
        // so the result can be compared with a plain list.
        std::vector<tag_t> frames;
        parmsOf(r)->GetAllFrames(frames);
        std::vector<double> out;
        for (tag_t f : frames) {
            double o[3], n[3];
            GridFx::Plane(f, o, n);
            out.push_back(o[axis]);
        }
        return out;
    }

    // Set by SetUp. A test that calls GridFx::NewPart itself does not change this member, so from
    // then on it must reach its new part in another way, such as the work part.
    PART_part* part = nullptr;
};

// Checks the planes against a table in the order GetAllFrames gives them: the three main planes,
// the six limits, then the five help planes. Other tests rely on that order when they take index 4
// as X_MAX.
TEST_F(Grid, DefaultMainDimensionsGiveFourteenStampedPlanesInTheGridSet) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    MainDimensions* m = md();
    struct Expected {
        const char* name;
        // The axis indexes both the origin and the normal, and also picks the letter expected in
        // GSDDIR.
        int axis;
        double at;
        double normal;
    };
    const Expected planes[] = {{"X", 0, 0, 1},       {"Y", 1, 0, 1},       {"Z", 2, 0, 1},      {"X_MIN", 0, -500, 1},
                               {"X_MAX", 0, 25000, 1}, {"Y_MIN", 1, -2500, 1}, {"Y_MAX", 1, 2500, 1}, {"Z_MIN", 2, 0, 1},
                               {"Z_MAX", 2, 2500, 1},  {"APP", 0, 0, 1},       {"FPP", 0, 0, 1},      {"BASE", 2, 0, 1},
                               {"CWL", 2, 0, 1},       {"MID", 0, 0, 1}};
    std::vector<tag_t> frames;
    m->GetAllFrames(frames);
    ASSERT_EQ(frames.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(planes[i].name);
        tag_t feature = frames[i];
        // A grid plane is two objects, the datum feature and the plane it owns. They carry
        // different object names but the same attributes, so the loop below checks both tags.
        tag_t plane = DATUM_ask_plane_of_feature(feature);
        double o[3], n[3];
        GridFx::Plane(feature, o, n);
        EXPECT_NEAR(o[planes[i].axis], planes[i].at, 1e-9);
        EXPECT_NEAR(n[planes[i].axis], planes[i].normal, 1e-12);
        EXPECT_EQ(OBJ_ask_name(plane).str(), planes[i].name);
        EXPECT_EQ(OBJ_ask_name(feature).str(), "MainDimensions");
        for (tag_t t : {feature, plane}) {
            EXPECT_EQ(Attr(t, "GSDNUMBER"), planes[i].name);
            // The three main planes have a number but leave name, direction and dimension empty.
            // From index 3 on these are filled: X_MAX, for example, has the direction X without a
            // sign and the dimension 25000.0 with one decimal.
            bool main = i < 3;
            EXPECT_EQ(Attr(t, "GSDNAME"), main ? "" : planes[i].name);
            EXPECT_EQ(Attr(t, "GSDDIR"), main ? "" : std::string(1, "XYZ"[planes[i].axis]));
            EXPECT_EQ(Attr(t, "GSDDIMENSION"), main ? "" : FormatC("%.1f", planes[i].at));
        }
        EXPECT_EQ(PART_ask_layer(plane), PMAN_ask_int("PMAN_Ship_Main_Dimensions_Layer"));
        // The colour follows the position in the list: 0 to 2 main planes, 3 to 8 limits, 9 to 13
        // help planes. The layer is the same for the three groups.
        const char* colour = i < 3   ? "PMAN_Ship_Main_Dimensions_Color"
                             : i < 9 ? "PMAN_Ship_Boundary_Limits_Color"
                                     : "PMAN_Ship_Help_Plane_Color";
        EXPECT_EQ(DISPLAY_ask_color(plane), PMAN_ask_int(colour));
    }
    tag_t set = OCC_find_ref_set_by_name(part, "GSD_GRID");
    ASSERT_NE(set, NULL_TAG);
    EXPECT_EQ(REFSET_ask_members(set).size(), 14u);
    // The planes are the grid feature's own, not shown on their own.
    EXPECT_EQ(FREC_ask_master_feature(FREC_ask_frec_of_object(frames[5])), GridFx::Features("MainDimensions")[0]);
    EXPECT_EQ(FREC_ask_slave_flags(FREC_ask_frec_of_object(frames[5])), 0);
    // The boundary read back from the part has y min with its sign, -2500. The stored hull box
    // tested further down keeps it as a magnitude instead.
    Ship::SHIP_Boundary_s b;
    ASSERT_EQ(Ship::ConceptParms::GetShipBoundary(b), 0);
    EXPECT_EQ(b.y_min, -2500);
}

// An update moves the planes in place. Equal tags before and after mean that whatever refers to a
// plane still finds it, while its position and its GSDDIMENSION follow the new value.
TEST_F(Grid, AnEditMovesTheSamePlanes) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    std::vector<tag_t> before;
    md()->GetAllFrames(before);
    GridFx::SetValue(md()->GetXMax(), 30000);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<tag_t> after;
    md()->GetAllFrames(after);
    EXPECT_EQ(before, after);
    double o[3], n[3];
    // Index 4 is X_MAX.
    GridFx::Plane(after[4], o, n);
    EXPECT_NEAR(o[0], 30000, 1e-9);
    EXPECT_EQ(Attr(after[4], "GSDDIMENSION"), "30000.0");
}

// Drives the two hull methods by hand, without a body: CheckShipBodyModified compares a box with
// the stored one, and UpdateShipBoundary stores a box and writes it into the extents.
TEST_F(Grid, AHullBoxRewritesTheExtentsOnlyWhenItChanged) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    MainDimensions* m = md();
    // The box that matches the default extents, with y min given as the magnitude 2500.
    Ship::SHIP_Boundary_s stored{-500, 25000, 2500, 2500, 0, 2500};
    m->UpdateShipBoundary(stored);
    EXPECT_FALSE(m->CheckShipBodyModified(stored));
    // One unit longer is enough to count as a change: x max goes from 25000 to 25001, and the
    // expression is rewritten with six decimals.
    Ship::SHIP_Boundary_s longer = stored;
    longer.x_max += 1;
    ASSERT_TRUE(m->CheckShipBodyModified(longer));
    m->UpdateShipBoundary(longer);
    EXPECT_STREQ(EXP_ask_rhs(m->GetXMax()), "25001.000000");
    // Index 1 of the stored box is x max; index 2, used in the next test, is y min.
    EXPECT_EQ(m->GetShipBodyBoundary(1), 25001);
    // A hull that no longer holds the forward perpendicular is ignored.
    GridFx::SetValue(m->GetForwardPerpendicular(), 20000);
    // This box differs from the stored one, yet it is not reported as modified: it ends at 19000,
    // short of the forward perpendicular at 20000. Accepting it would put x max below that
    // perpendicular, which the limits refuse.
    Ship::SHIP_Boundary_s short_ = stored;
    short_.x_max = 19000;
    EXPECT_FALSE(m->CheckShipBodyModified(short_));
}

// The same path through a real body and the update. Making the feature only records the hull's
// box; the extents take the hull's size at the first update that finds the box changed.
TEST_F(Grid, AHullBodyGivesTheExtentsOnceItChanges) {
    ShipTest::RegisterTestFeatures();
    // A block 3000 on each side, centred on the Z axis, standing on z = 0.
    FEATURE_RECORD* hull = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(part), "3000");
    tag_t body = FREC_ask_body(hull);
    ASSERT_EQ(GridFx::MakeMainDimensions([&](ShipJA::MainDimensionsBuilder* b) { b->GetShipBody()->SetValue(body); }),
              0);
    MainDimensions* m = md();
    ASSERT_NE(m->GetShipBody(), nullptr);
    // Half the edge, 3000 / 2 = 1500, as the block is centred on the Z axis.
    EXPECT_NEAR(m->GetShipBodyBoundary(1), 1500, 1e-6);
    EXPECT_NEAR(m->GetShipBodyBoundary(2), 1500, 1e-6) << "y min is kept as a magnitude";
    EXPECT_STREQ(EXP_ask_rhs(m->GetXMax()), "25000") << "the hull as it was when made changes nothing";
    // The hull grows by 2 mm: 1 mm at each end.
    EXP_edit_exp(OM_ask_object_tag(part), ShipTest::TestParms(hull)->m_edge, "3002");
    // The new edge gives x max 3002 / 2 = 1501, and z max 3002 since the block stands on z = 0.
    // The six decimals show that the expressions were rewritten, where before x max still read as
    // the plain 25000.
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_STREQ(EXP_ask_rhs(m->GetXMax()), "1501.000000");
    EXPECT_STREQ(EXP_ask_rhs(m->GetZMax()), "3002.000000");
    EXPECT_NEAR(m->GetShipBodyBoundary(1), 1501, 1e-6);
    // The editor of the feature shows the hull selected.
    auto* edit = ShipJA::MainDimensionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(part),
                                                              GridFx::Features("MainDimensions")[0]);
    // The editor has to read the body back from the feature's parameters, as nothing was selected
    // in this new builder. It is destroyed without a commit, so the feature stays as it is.
    EXPECT_EQ(edit->GetShipBody()->GetValue(), body);
    JAX_destroy_builder(edit);
}

// One validation case: a change to a new builder's default values and the code expected from it, 0
// for a pass. An empty edit leaves the defaults.
struct MdCase {
    const char* what;
    std::function<void(ShipJA::MainDimensionsBuilder*)> edit;
    int code;
};

// Runs the cases on builders that are not committed, so the part stays without a main dimensions
// feature until the loop is done, and the check for a second one cannot hide the code under test.
TEST_F(Grid, MainDimensionsValidationGivesTheFirstFailingCode) {
    using B = ShipJA::MainDimensionsBuilder;
    // Makes an edit that sets one expression, found through a pointer to its getter. The getter
    // and the value are captured by copy, because the edit runs long after this call has returned.
    auto set = [](EXP_expression* (B::*get)() const, double v) {
        return [get, v](B* b) { GridFx::SetValue((b->*get)(), v); };
    };
    // The limits are tried just past their edge: with x min -500 and x max 25000, the values -501
    // and 25001 fail. A case with two faults shows which check comes first.
    const MdCase cases[] = {
        {"defaults", {}, 0},
        {"x min 0", set(&B::GetXMin, 0), 0},
        {"x min above 0", set(&B::GetXMin, 0.001), 3685445},
        {"x max 0 and midship out: x max first",
         [](B* b) {
             // Two faults at once: x max 0 and a midship beyond it. The code for x max is
             // expected, so that check must stay ahead of the one for midship.
             GridFx::SetValue(b->GetXMax(), 0);
             GridFx::SetValue(b->GetMidship(), 99999);
         },
         3685446},
        {"y max 0", set(&B::GetYMax, 0), 3685447},
        {"z min above 0", set(&B::GetZMin, 1), 3685448},
        {"z max 0", set(&B::GetZMax, 0), 3685449},
        {"app below x min", set(&B::GetAftPerpendicular, -501), 3685450},
        {"app above x max", set(&B::GetAftPerpendicular, 25001), 3685451},
        {"fpp below x min", set(&B::GetForwardPerpendicular, -501), 3685452},
        {"fpp above x max", set(&B::GetForwardPerpendicular, 25001), 3685453},
        {"app above fpp", set(&B::GetAftPerpendicular, 1), 3685454},
        {"app equal to fpp",
         [](B* b) {
             // Equal perpendiculars pass, so the comparison is strict: 10 and 10 are accepted,
             // while 1 against the default 0 in the case above is not.
             GridFx::SetValue(b->GetAftPerpendicular(), 10);
             GridFx::SetValue(b->GetForwardPerpendicular(), 10);
         },
         0},
        {"base below z min", set(&B::GetBaseline, -1), 3685455},
        {"base above z max", set(&B::GetBaseline, 2501), 3685456},
        {"cwl below z min", set(&B::GetWaterline, -1), 3685457},
        {"cwl above z max", set(&B::GetWaterline, 2501), 3685458},
        {"mid below x min", set(&B::GetMidship, -501), 3685459},
        {"mid above x max", set(&B::GetMidship, 25001), 3685460},
        // Values whose planes the kernel cannot build: beyond the space it
        // models (a million metres), each refused by its own name.
        {"x max 1e200", set(&B::GetXMax, 1e200), 3686684},
        {"y max beyond the kernel's space", set(&B::GetYMax, 1.5e9), 3686685},
        {"x min beyond the kernel's space", set(&B::GetXMin, -1.5e9), 3686683},
        {"x max within the kernel's space", set(&B::GetXMax, 0.9e9), 0},
    };
    for (const MdCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* b = ShipJA::MainDimensionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        // Calling an empty std::function would throw, so the case with the defaults skips the
        // edit.
        if (c.edit) c.edit(b);
        EXPECT_EQ(b->validate_nothrow(), c.code);
        JAX_destroy_builder(b);
    }
    // The first feature that is really committed in this test. A second commit must now be
    // refused, while an editor on the existing feature must still validate.
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    // One main dimensions feature a part; its own editor passes that check.
    EXPECT_EQ(GridFx::MakeMainDimensions(), 3685441);
    auto* edit = ShipJA::MainDimensionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(part),
                                                              GridFx::Features("MainDimensions")[0]);
    EXPECT_EQ(edit->validate_nothrow(), 0);
    // Compares the expression pointers, not their values: a change made through the editor's x max
    // is a change to the feature's own expression.
    EXPECT_EQ(edit->GetXMax(), md()->GetXMax()) << "the editor works on the feature's own expressions";
    JAX_destroy_builder(edit);
}

// The feature's expressions outlive its builder (a journal keeps them in its
// variables): an edit through them that the builder would refuse fails the
// update with the builder's code, and a good one goes through again.
TEST_F(Grid, AnEditOfTheFeaturesExpressionsIsHeldToTheBuildersLimits) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    // Moves the forward perpendicular from 0 to 20000, so that the first case can set an x max of
    // 1000 that is above 0 but still below the perpendicular.
    GridFx::SetValue(md()->GetForwardPerpendicular(), 20000);
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The getter is a pointer to member, so one loop can drive different expressions. The good
    // value must suit the other values as they stand at that point, because the cases share one
    // feature.
    struct Case {
        const char* what;
        EXP_expression* (MainDimensions::*get)() const;
        double refused, good;
        int code;
    };
    const Case cases[] = {
        {"x max below the forward perpendicular", &MainDimensions::GetXMax, 1000, 30000, 3685453},
        {"forward perpendicular below x min", &MainDimensions::GetForwardPerpendicular, -600, 20000, 3685452},
        {"y max 0", &MainDimensions::GetYMax, 0, 2500, 3685447},
        {"midship beyond x max", &MainDimensions::GetMidship, 99999, 0, 3685460},
        {"z max beyond the kernel's space", &MainDimensions::GetZMax, 1e200, 2500, 3686687},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFx::SetValue((md()->*c.get)(), c.refused);
        // The refused value stays in the expression after the failed update. The good value then
        // has to pass, which shows that a failure does not block later updates.
        EXPECT_EQ(UPDATE_do_update(), c.code);
        GridFx::SetValue((md()->*c.get)(), c.good);
        EXPECT_EQ(UPDATE_do_update(), 0);
    }
    std::vector<tag_t> planes;
    md()->GetAllFrames(planes);
    double o[3], n[3];
    // The first case left x max at 30000 and later cases did not touch it, so the plane must stand
    // there after the failures in between.
    GridFx::Plane(planes[4], o, n);
    EXPECT_NEAR(o[0], 30000, 1e-9) << "x max";
}

TEST_F(Grid, AFailingMainDimensionsCommitLeavesNoFeature) {
    // A selected hull that is no body cannot be referenced: the commit fails
    // after the record was made, and takes it back.
    tag_t notABody = POINT_create(std::array<double, 3>{0, 0, 0}.data());
    // Counted after the point was made, so the comparison covers just what the failed commit adds.
    int before = static_cast<int>(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size());
    EXPECT_NE(GridFx::MakeMainDimensions([&](ShipJA::MainDimensionsBuilder* b) { b->GetShipBody()->SetValue(notABody); }),
              0);
    // Comparing the count of all records also catches a leftover that a search by feature type
    // would miss.
    EXPECT_EQ(static_cast<int>(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size()), before);
    EXPECT_TRUE(GridFx::Features("MainDimensions").empty());
}

// FromParms must reject parameters it cannot read by raising an exception with code 670156 and a
// text that names the reason.
TEST_F(Grid, FrameParmsRaiseForOtherParameters) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    auto* b = ShipJA::TransFrameBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    // The second entry is a main dimensions object passed under the wrong type. The compiler
    // cannot object after the cast, so the builder has to find out at run time.
    struct {
        Ship::TransverseFrame* parms;
        const char* text;
    } cases[] = {{nullptr, "Transverse Frame parms are NULL."},
                 {reinterpret_cast<Ship::TransverseFrame*>(md()), "Parms are not for a Transverse Frame."}};
    for (auto& c : cases) {
        try {
            b->FromParms(c.parms);
            // Reached only when FromParms did not raise, which is itself a failure.
            ADD_FAILURE() << c.text;
        } catch (Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 670156);
            EXPECT_NE(e.askText().find(c.text), std::string::npos) << e.askText();
        }
    }
    JAX_destroy_builder(b);
    auto* m = ShipJA::MainDimensionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    try {
        m->FromParms(nullptr);
        ADD_FAILURE();
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 670156);
        EXPECT_NE(e.askText().find("Main Dimensions parms are NULL."), std::string::npos);
    }
    JAX_destroy_builder(m);
}

// A row is an end frame and a spacing, and it covers the frames after the previous row's end up to
// its own. The limits are widened first so that no frame here is cut.
TEST_F(Grid, TransverseRowsGiveNumberedFramesWithinTheLimits) {
    ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                  GridFx::SetValue(b->GetXMin(), -10000);
                  GridFx::SetValue(b->GetXMax(), 100000);
              }),
              0);
    // Rows entered out of order are sorted by the validation.
    ASSERT_EQ(makeTransverse({{10, 600}, {5, 700}}, {{2, 500}}), 0);
    FEATURE_RECORD* r = transverse();
    std::vector<std::string> ids = GridFx::Identifiers(r);
    std::vector<std::string> expected = {"TF-2", "TF-1", "TF0"};
    for (int i = 1; i <= 10; ++i) expected.push_back("TF" + std::to_string(i));
    EXPECT_EQ(ids, expected);
    std::vector<double> x = positions(r);
    // Sorted, the rows give frames 1 to 5 at 700 apart, up to 3500, then frames 6 to 10 at 600
    // apart, up to 3500 + 5 * 600 = 6500. The negative row runs aft from 0 to -1000.
    std::vector<double> want = {-1000, -500, 0, 700, 1400, 2100, 2800, 3500, 4100, 4700, 5300, 5900, 6500};
    ASSERT_EQ(x.size(), want.size());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], want[i], 1e-9) << i;
    // The row entered second, with end frame 5, is now the first in the stored list.
    EXPECT_EQ(parmsOf(r)->GetNthPositiveTransFrameListItem(0)->GetEndFrame(), 5);

    std::vector<tag_t> frames;
    parmsOf(r)->GetAllFrames(frames);
    // Frames -2, -1 and 0 come first, so frame k has index 2 + k. Index 12 is therefore frame 10,
    // whatever the variable's name suggests.
    tag_t tf12 = frames[2 + 10];
    EXPECT_EQ(Attr(tf12, "GSDNAME"), "FR10");
    EXPECT_EQ(Attr(tf12, "GSDOBJNUMBER"), "10");
    EXPECT_EQ(Attr(tf12, "GSDDIMENSION"), "6500.000000");
    EXPECT_EQ(Attr(tf12, "GSDDIR"), "+X");
    EXPECT_EQ(OBJ_ask_name(DATUM_ask_plane_of_feature(tf12)).str(), "FR10");
    EXPECT_EQ(OBJ_ask_name(tf12).str(), "TransverseFrames");
    EXPECT_EQ(PART_ask_layer(DATUM_ask_plane_of_feature(tf12)), PMAN_ask_int("PMAN_Ship_Transverse_Layer"));
    EXPECT_EQ(PART_ask_layer(parmsOf(r)->GetDummyPoint()), PART_LAYER_HIDDEN);
    int index = 0;
    // Returns 0 when the identifier is found and writes the signed frame number, not the place in
    // the list: TF-2 gives -2 although it is the first frame.
    EXPECT_EQ(parmsOf(r)->GetFrameIndexByIdentifier("TF-2", &index), 0);
    EXPECT_EQ(index, -2);
    EXPECT_EQ(parmsOf(r)->GetFrameIndexByIdentifier("tf-2", &index), -1) << "the system's own look-up counts case";
    // The 14 planes of the main dimensions and 2 + 1 + 10 = 13 frames.
    EXPECT_EQ(REFSET_ask_members(OCC_find_ref_set_by_name(part, "GSD_GRID")).size(), 14u + 13u);
}

// The rows ask for frames -3 to 10 at 1000 apart, but the ship runs from 0 to 3000. Frames outside
// get no plane, and those left keep their numbers.
TEST_F(Grid, LimitsCutTheFramesWithTheirTolerance) {
    ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                  GridFx::SetValue(b->GetXMin(), 0);
                  GridFx::SetValue(b->GetXMax(), 3000);
              }),
              0);
    ASSERT_EQ(makeTransverse({{10, 1000}}, {{3, 1000}}), 0);
    // Frame 3 lies on x max and counts; frames aft of x min 0 do not.
    EXPECT_EQ(GridFx::Identifiers(transverse()), (std::vector<std::string>{"TF0", "TF1", "TF2", "TF3"}));
}

// In coordinate mode the name holds the frame's position instead of its index, with two decimals.
// In a metric part 12500 is divided by 1000 and reads 12.50; in an English part 300 is written
// unscaled as 300.00.
TEST_F(Grid, CoordinateNamesFollowThePartUnits) {
    struct Case {
        int units;
        double spacing;
        const char* name;
    } cases[] = {{PART_UNITS_METRIC, 12500, "FR12.50"}, {PART_UNITS_ENGLISH, 300, "FR300.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A part's units are given when it is made, so each case needs its own part. The helpers
        // then find the features of this new one.
        GridFx::NewPart(std::string("units") + std::to_string(c.units), c.units);
        ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) { GridFx::SetValue(b->GetXMax(), 20000); }),
                  0);
        ASSERT_EQ(makeTransverse({{1, c.spacing}}, {}, "coordinate"), 0);
        std::vector<tag_t> frames;
        parmsOf(transverse())->GetAllFrames(frames);
        EXPECT_EQ(Attr(frames.back(), "GSDNAME"), c.name);
    }
}

// A frame whose number is at or above the reverse index points aft, the others forward. With 3
// only frame 3 turns; with 0 the frames 0 to 3 turn; with -2 just frame -3 still points forward.
TEST_F(Grid, TheReverseIndexTurnsFramesAft) {
    ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) { GridFx::SetValue(b->GetXMin(), -10000); }),
              0);
    // Directions of frames -3 ... 3 for a reverse index.
    struct Case {
        int reverse;
        const char* dirs;
    } cases[] = {{3, "+X +X +X +X +X +X -X"}, {0, "+X +X +X -X -X -X -X"}, {-2, "+X -X -X -X -X -X -X"}};
    // Null in the first round, which makes the feature. Later rounds edit that same feature, since
    // a part takes one transverse system.
    FEATURE_RECORD* edit = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reverse);
        ASSERT_EQ(makeTransverse({{3, 100}}, {{3, 100}}, "Index", c.reverse, edit), 0);
        edit = transverse();
        ASSERT_EQ(UPDATE_do_update(), 0);
        std::vector<tag_t> frames;
        parmsOf(edit)->GetAllFrames(frames);
        std::string dirs;
        for (tag_t f : frames) dirs += (dirs.empty() ? "" : " ") + Attr(f, "GSDDIR");
        EXPECT_EQ(dirs, c.dirs);
    }
}

// Going from six positive frames to four must drop frames 5 and 6 and leave the rest untouched.
// They are the last two in the list, so the first seven tags have to be the same before and after.
TEST_F(Grid, ShrunkRowsDeleteTheSurplusPlanesAndKeepTheOthers) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse({{6, 500}}, {{2, 200}}), 0);
    std::vector<tag_t> before;
    parmsOf(transverse())->GetAllFrames(before);
    ASSERT_EQ(before.size(), 9u);
    tag_t dropped = before.back();
    ASSERT_EQ(makeTransverse({{4, 500}}, {{2, 200}}, "Index", 1000, transverse()), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<tag_t> after;
    parmsOf(transverse())->GetAllFrames(after);
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(std::vector<tag_t>(before.begin(), before.begin() + 7), after);
    // A tag whose object is gone resolves to null. The count of the reference set below shows that
    // the dropped planes have left it as well.
    EXPECT_EQ(TAG_ask_pointer_of_tag(dropped), nullptr) << "the surplus plane is deleted";
    EXPECT_EQ(REFSET_ask_members(OCC_find_ref_set_by_name(part, "GSD_GRID")).size(), 14u + 7u);
}

// A Y system takes its negative side from the positive rows. The suffix is what allows several
// such systems in one part.
TEST_F(Grid, YFramesMirrorAndAreToldApartBySuffix) {
    ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) { GridFx::SetValue(b->GetYMax(), 5000); }),
              0);
    auto makeY = [&](const char* suffix, const std::vector<Row>& negative) {
        return GridFx::CommitFrames<ShipJA::YFrameBuilderFactory>(nullptr, [&](TransFrameBuilder* b) {
            TEXT_p_t s = UString(suffix).copy(), n = UString("LY").copy();
            b->SetFeatureNameSuffix(s);
            b->SetAttribName(n);
            TEXT_free(s);
            TEXT_free(n);
            GridFx::AddRows(b, true, {{3, 1000}});
            GridFx::AddRows(b, false, negative);
        });
    };
    // The negative row given here, one frame at 50, is replaced: the result has frames at -1000,
    // -2000 and -3000, with the end frame and spacing of the positive row.
    ASSERT_EQ(makeY("A", {{1, 50}}), 0);
    FEATURE_RECORD* y = GridFx::Features("Longitudinal_Y_Frames").at(0);
    EXPECT_EQ(positions(y, 1), (std::vector<double>{-3000, -2000, -1000, 0, 1000, 2000, 3000}));
    TransverseFrame* p = parmsOf(y);
    ASSERT_EQ(p->GetNumNegativeTransFrameListItems(), 1);
    EXPECT_EQ(p->GetNthNegativeTransFrameListItem(0)->GetEndFrame(), 3);
    EXPECT_EQ(p->GetNthNegativeTransFrameListItem(0)->GetFrameSpacing(),
              p->GetNthPositiveTransFrameListItem(0)->GetFrameSpacing());
    std::vector<tag_t> frames;
    p->GetAllFrames(frames);
    // Number and name are built alike, from a prefix, the frame number and the suffix: LFY from
    // the system, LY from the name set on the builder.
    EXPECT_EQ(Attr(frames.back(), "GSDNUMBER"), "LFY_3_A");
    EXPECT_EQ(Attr(frames.back(), "GSDNAME"), "LY_3_A");
    EXPECT_EQ(Attr(frames.back(), "GSDINDEX"), "A");
    EXPECT_EQ(Attr(frames.front(), "GSDDIR"), "+Y");
    // The suffix is compared without regard to case, so a collides with the existing A, while B is
    // free. This differs from the look-up by identifier, which counts case.
    EXPECT_EQ(makeY("a", {}), 3685587);
    EXPECT_EQ(makeY("B", {}), 0);
    EXPECT_EQ(GridFx::Features("Longitudinal_Y_Frames").size(), 2u);
}

TEST_F(Grid, FrameSystemsTakeTheirNamePrefixFromTheCustomerDefaults) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    ASSERT_EQ(GridFx::CommitFrames<ShipJA::YFrameBuilderFactory>(
                  nullptr, [&](TransFrameBuilder* b) { GridFx::AddRows(b, true, {{2, 1000}}); }),
              0);
    TransverseFrame* y = parmsOf(GridFx::Features("Longitudinal_Y_Frames").at(0));
    // The text returned belongs to the caller and may be null, so it is copied into a string
    // before it is freed.
    auto prefix = [&] {
        char* p = y->ask_name_prefix();
        std::string out = p ? p : "(none)";
        SM_free(p);
        return out;
    };
    EXPECT_EQ(prefix(), "LFY");
    // The prefix is read from the customer default at the call, so a system that already exists
    // gives the new one without an update.
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Longitudinal_YFrame", "LONG");
    EXPECT_EQ(prefix(), "LONG");
    // Put back so that a later check expecting LFY is not affected. The checks above do not end
    // the test when they fail, so this line is still reached.
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Longitudinal_YFrame", "LFY");
    // Journals know every frame system by the one class.
    char* journal = y->ask_journal_class_name();
    EXPECT_STREQ(journal, "Features.ShipDesign.TransFrame");
    SM_free(journal);
    EXPECT_STREQ(y->ask_ui_class_name(), "Vemo::ShipUI::YFrame");
}

// The z min of -1000 makes room for a negative frame at -500. With positive rows alone a Z system
// starts at frame 1, unlike the transverse and Y systems, which include frame 0.
TEST_F(Grid, ZFramesHaveNoNullPlaneWithoutNegativeRowsAndOneSystemAPart) {
    ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) { GridFx::SetValue(b->GetZMin(), -1000); }),
              0);
    // Clears both lists on a new builder as well, so the same call can make the system or edit it
    // and the rows given are the ones that count.
    auto makeZ = [&](const std::vector<Row>& negative, FEATURE_RECORD* edit) {
        return GridFx::CommitFrames<ShipJA::ZFrameBuilderFactory>(edit, [&](TransFrameBuilder* b) {
            b->GetTransFramePosList()->Clear();
            b->GetTransFrameNegList()->Clear();
            GridFx::AddRows(b, true, {{2, 800}});
            GridFx::AddRows(b, false, negative);
        });
    };
    ASSERT_EQ(makeZ({}, nullptr), 0);
    FEATURE_RECORD* z = GridFx::Features("Longitudinal_Z_Frames").at(0);
    EXPECT_EQ(positions(z, 2), (std::vector<double>{800, 1600}));
    EXPECT_EQ(GridFx::Identifiers(z), (std::vector<std::string>{"LFZ_1", "LFZ_2"}));
    EXPECT_EQ(makeZ({}, nullptr), 3685621);
    // A negative row brings the null plane; dropping it again takes it away.
    ASSERT_EQ(makeZ({{1, 500}}, z), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(positions(z, 2), (std::vector<double>{-500, 0, 800, 1600}));
    ASSERT_EQ(makeZ({}, z), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(positions(z, 2), (std::vector<double>{800, 1600}));
}

// One case for a frame builder: its rows as end frame and spacing, whether the part gets main
// dimensions first, and the code expected, 0 for a pass.
struct FrameCase {
    const char* what;
    std::vector<Row> positive, negative;
    bool makeMainDimensions;
    int code;
};

// A row with spacing 0 counts as not entered: alone it gives the same code as two empty lists, and
// beside a valid list it does no harm.
TEST_F(Grid, FrameBuilderValidationGivesTheFirstFailingCode) {
    const FrameCase cases[] = {
        {"no main dimensions", {{5, 700}}, {}, false, 3685440},
        {"both lists empty", {}, {}, true, 3685403},
        {"one zero row and nothing else", {{5, 0}}, {}, true, 3685403},
        {"a zero row beside a valid other list", {{5, 0}}, {{2, 500}}, true, 0},
        {"same end frame twice", {{5, 700}, {5, 600}}, {}, true, 3685483},
        {"end frame 0", {{0, 700}, {5, 600}}, {}, true, 3685485},
        {"negative spacing", {{5, -700}, {6, 600}}, {}, true, 3685486},
        {"valid", {{5, 700}, {10, 600}}, {{2, 500}}, true, 0},
        // Counted against what a part holds before a frame is made.
        {"an end frame beyond what a part holds", {{2147483647, 700}}, {}, true, 3685402},
        {"a negative end frame beyond it", {{5, 700}}, {{TransverseFrame::kMaxFrames + 1, 500}}, true, 3685402},
        {"the most frames a part holds", {{TransverseFrame::kMaxFrames, 700}}, {}, true, 0},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A part of its own for each case, as the cases differ in whether main dimensions exist.
        // The name takes the case's place in the table, worked out from its address.
        GridFx::NewPart(std::string("validation") + std::to_string(&c - cases));
        if (c.makeMainDimensions) {
            ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
        }
        // Uses the work part, because the fixture's member still points to the part from SetUp.
        auto* b = ShipJA::TransFrameBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
        GridFx::AddRows(b, true, c.positive);
        GridFx::AddRows(b, false, c.negative);
        EXPECT_EQ(b->validate_nothrow(), c.code);
        JAX_destroy_builder(b);
    }
    // A zero positive row beside valid negative rows writes no positive row.
    ASSERT_EQ(makeTransverse({{5, 0}}, {{2, 500}}), 0);
    // The zero row passes the validation but is left out of the feature, so nothing later has to
    // deal with a spacing of 0.
    EXPECT_EQ(parmsOf(transverse())->GetNumPositiveTransFrameListItems(), 0);
    // One transverse system a part; its own editor passes.
    EXPECT_EQ(makeTransverse({{5, 700}}, {}), 3685481);
    EXPECT_EQ(makeTransverse({{5, 700}}, {}, "Index", 1000, transverse()), 0);
}

// Rows that reach the feature without the builder's checks are refused by
// its update before a plane is made, without walking two thousand million
// frame numbers.
TEST_F(Grid, TheFeatureRefusesMoreFramesThanAPartHolds) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    auto* b = ShipJA::TransFrameBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    GridFx::AddRows(b, true, {{5, 700}, {2147483647, 600}});
    // The commit is called without validating first, so the refusal has to come from the feature's
    // own update. It uses the same code as the builder, and the failed commit must leave no
    // feature behind.
    FEATURE_RECORD* made = nullptr;
    EXPECT_EQ(b->commit_feature(&made), 3685402);
    JAX_destroy_builder(b);
    EXPECT_TRUE(GridFx::Features("TransverseFrames").empty());
    // Within what a part holds, the frames beyond the ship are cut.
    ASSERT_EQ(makeTransverse({{TransverseFrame::kMaxFrames, 700}}, {}), 0);
    // Frame 35 lies at 35 * 700 = 24500 and frame 36 would lie at 25200, beyond x max.
    EXPECT_EQ(positions(transverse()).size(), 35u + 1u) << "frames 1 ... 35 within x max 25000, and the null frame";
}

// Saves, closes and reopens the part, then checks names, attributes, display and set membership
// from the file, and that the grid can still be updated.
TEST_F(Grid, AReopenedPartKeepsItsGrid) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse({{3, 700}}, {}), 0);
    std::string path = ::testing::TempDir() + "reopened_grid.prt";
    PART_save_as(part, path);
    // Closing makes the earlier part pointer stale, so from here the test works with the part it
    // reopens and looks the features up again.
    PART_close_all();
    PART_part* again = PART_open(path);
    std::vector<std::string> ids = GridFx::Identifiers(GridFx::Features("TransverseFrames").at(0));
    EXPECT_EQ(ids, (std::vector<std::string>{"TF0", "TF1", "TF2", "TF3"}));
    std::vector<tag_t> frames;
    static_cast<MainDimensions*>(GridFx::Features("MainDimensions").at(0)->GetParms())->GetAllFrames(frames);
    tag_t xmax = DATUM_ask_plane_of_feature(frames.at(4));
    EXPECT_EQ(Attr(xmax, "GSDDIMENSION"), "25000.0");
    EXPECT_EQ(DISPLAY_ask_color(xmax), PMAN_ask_int("PMAN_Ship_Boundary_Limits_Color"));
    EXPECT_EQ(PART_ask_layer(xmax), PMAN_ask_int("PMAN_Ship_Main_Dimensions_Layer"));
    EXPECT_NE(LAYER_ask_category_tag(again, "SHIP_GRID"), NULL_TAG);
    // The 14 planes of the main dimensions and frames 0 to 3.
    EXPECT_EQ(REFSET_ask_members(OCC_find_ref_set_by_name(again, "GSD_GRID")).size(), 14u + 4u);
    // And it updates as before.
    GridFx::SetValue(static_cast<MainDimensions*>(GridFx::Features("MainDimensions").at(0)->GetParms())->GetXMax(), 26000);
    EXPECT_EQ(UPDATE_do_update(), 0);
    // Read through the tag taken before the update: the reopened plane is changed in place and not
    // replaced.
    EXPECT_EQ(Attr(xmax, "GSDDIMENSION"), "26000.0");
}

}  // namespace
