// The work view's services ("View", "ModelingView", the redraw an undo asks
// for) and the placed-body queries: boxes and edge midpoints where the
// assembly places an object, and the walk through a part's bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "assembly_geometry_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/placed_body_queries.h"
#include "vemo/work_view.h"

using namespace Vemo;

namespace {

// Drives the view services through the interfaces that the class initializer hands out by name,
// and the placed-body queries through direct calls. Refusals arrive in two ways: the services, the
// redraw log and the start of a walk raise an exception, which CodeOf turns into a number, while
// the box and midpoint queries return their code. The view tests share a fixture that fetches both
// services but makes no part, so a test that needs a work view calls MakeWorkPart first. The
// placed-body tests use the cubes of the assembly fixture instead.
JAM::View_Interface* ViewService() {
    return static_cast<JAM::View_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("View"));
}
// The cast is not checked at run time, so the name and the interface type must agree; the null
// checks in SetUp would not notice a mismatch.
JAM::ModelingView_Interface* ModelingViewService() {
    return static_cast<JAM::ModelingView_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("ModelingView"));
}

// Gives 0 when the call raises nothing, so expecting a nonzero code also proves that it raised.
// Exceptions of other types pass through and fail the test.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

class WorkView : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use both pointers
    // without checking them again.
    void SetUp() override {
        view = ViewService();
        modelingView = ModelingViewService();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(modelingView, nullptr);
    }
    void TearDown() override { PART_close_all(); }
    // Creating the part and making it the work part are separate steps, and the view calls depend
    // on the second.
    void MakeWorkPart() { CONTEXT_set_work_part(PART_create_part(::testing::TempDir() + "work_view.prt", PART_UNITS_METRIC)); }
    JAM::View_Interface* view = nullptr;
    JAM::ModelingView_Interface* modelingView = nullptr;
};

TEST_F(WorkView, KeepsCentreOrientationAndSectioningWhileThereIsAWorkPart) {
    MakeWorkPart();
    ASSERT_TRUE(view->HasWorkView());
    const double s = std::sqrt(0.5);
    const double centre[3] = {1.5, -2, 30};
    // Looking along -z of a frame turned 45 degrees about z; the third row
    // reversed is still a valid orientation (a view from the other side).
    const double matrix[9] = {s, s, 0, -s, s, 0, 0, 0, -1};
    view->SetCenterAndOrientation(centre, matrix);
    double c[3], m[9];
    view->GetCenter(c);
    view->GetOrientation(m);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i], centre[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], matrix[i]);

    modelingView->SetSectioning(true);
    EXPECT_TRUE(modelingView->IsSectioningOn());
    modelingView->SetSectioning(false);
    EXPECT_FALSE(modelingView->IsSectioningOn());
}

// The first matrix has perpendicular rows but one of length 2. The second has unit rows of which
// two are equal, so a test of lengths alone would let it through.
TEST_F(WorkView, BadOrientationsAreRefusedAndTheViewStays) {
    MakeWorkPart();
    const double centre[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    view->SetCenterAndOrientation(centre, identity);
    struct Case {
        const char* name;
        double matrix[9];
    } cases[] = {
        {"row of length two", {2, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"rows not square", {1, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // A valid centre that differs from the present one: if it were stored before the matrix is
    // refused, the centre read back would be 5 instead of 0.
    const double elsewhere[3] = {5, 5, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeOf([&] { view->SetCenterAndOrientation(elsewhere, c.matrix); }), ERROR_INVALID_ARGUMENT);
        double got[9], at[3];
        view->GetOrientation(got);
        view->GetCenter(at);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], identity[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(at[i], 0.0);
    }
}

// The two yes-or-no questions answer false without a work part, while reading or changing the view
// raises an error. Callers can therefore use HasWorkView as a guard.
TEST_F(WorkView, WithoutAWorkPartThereIsNoViewToAskOrChange) {
    CONTEXT_set_work_part(nullptr);
    EXPECT_FALSE(view->HasWorkView());
    EXPECT_FALSE(modelingView->IsSectioningOn());
    // The matrix is a valid identity, so the refusal can only come from the lack of a work part
    // and not from the orientation.
    double c[3], m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(CodeOf([&] { view->GetCenter(c); }), JAM_ERR_NO_WORK_PART);
    EXPECT_EQ(CodeOf([&] { view->SetCenterAndOrientation(c, m); }), JAM_ERR_NO_WORK_PART);
    EXPECT_EQ(CodeOf([&] { modelingView->SetSectioning(true); }), JAM_ERR_NO_WORK_PART);
}

TEST_F(WorkView, AnUndoAcrossTheLoggedRedrawRedrawsTheWorkViewOnce) {
    MakeWorkPart();
    // The count may already include redraws from earlier tests, so only differences from this
    // value are compared.
    const int before = VIEW_ask_work_view_regeneration_count();
    // Without an open mark there is nothing to undo, so nothing is logged.
    DSS_UNDO_log_regen_on_undo(NULL_TAG);
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    // Logged after the mark, so the undo to that mark crosses it. Logging alone must not redraw,
    // which the unchanged count shows.
    DSS_UNDO_log_regen_on_undo(NULL_TAG);
    EXPECT_EQ(VIEW_ask_work_view_regeneration_count(), before);
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    // Read after the mark is deleted as well, so the single redraw covers both the undo and the
    // deletion.
    EXPECT_EQ(VIEW_ask_work_view_regeneration_count(), before + 1);
    // NULL_TAG was accepted above, but the tag of a part is refused.
    EXPECT_EQ(CodeOf([&] { DSS_UNDO_log_regen_on_undo(OM_ask_object_tag(CONTEXT_ask_work_part())); }),
              OM_ERR_BAD_OBJECT);
}

using PlacedBodyQueries = HostFx::PlacedCubes;

// Each query is asked for a prototype and for its occurrences. For B the turn sends x 0..10 to y
// 200..210 and y 0..10 to x -10..0, so the box must be sorted again into lowest and highest corner
// after the turn.
TEST_F(PlacedBodyQueries, BoxesAndEdgeMidpointsWhereTheAssemblyPlacesThem) {
    // The cubes are 10 mm with the lowest corner at their part's origin; A
    // sits at (100, 0, 0), B is turned a quarter about z and sits at
    // (0, 200, 0).
    struct Case {
        const char* name;
        tag_t object;
        double box[6];
    } cases[] = {
        {"prototype", cubeB, {0, 0, 0, 10, 10, 10}},
        {"moved occurrence", OCC_find_occurrence(occA, cubeA), {100, 0, 0, 110, 10, 10}},
        {"turned occurrence", OCC_find_occurrence(occB, cubeB), {-10, 200, 0, 0, 210, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double box[6];
        ASSERT_EQ(PX_ask_box(c.object, box), 0);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], c.box[i], 1e-6) << i;
    }
    // Every edge midpoint of the turned occurrence is B's own midpoint turned
    // and moved: (x, y, z) -> (-y, 200 + x, z).
    for (tag_t edge : BODY_ask_edges(cubeB)) {
        double own[3], placed[3];
        ASSERT_EQ(PX_edge_ask_midpoint(edge, own), 0);
        ASSERT_EQ(PX_edge_ask_midpoint(OCC_find_occurrence(occB, edge), placed), 0);
        EXPECT_NEAR(placed[0], -own[1], 1e-6);
        EXPECT_NEAR(placed[1], 200 + own[0], 1e-6);
        EXPECT_NEAR(placed[2], own[2], 1e-6);
    }
    // Filled with 7 so that a write by a refused query would show in the first element.
    double out[6] = {7, 7, 7, 7, 7, 7};
    for (tag_t t : {NULL_TAG, OM_ask_object_tag(partA)}) {
        EXPECT_EQ(PX_ask_box(t, out), FERREL_ERR_NO_GEOMETRY);
        EXPECT_EQ(PX_edge_ask_midpoint(t, out), FERREL_ERR_NO_GEOMETRY);
    }
    // A body has a box but is no edge, so the midpoint query refuses it even though the tag is
    // valid.
    EXPECT_EQ(PX_edge_ask_midpoint(cubeA, out), FERREL_ERR_NO_GEOMETRY);
    EXPECT_EQ(out[0], 7.0);
}

TEST_F(PlacedBodyQueries, TheWalkGivesThePartsBodiesInOrderAndPassesOverDeletedOnes) {
    QG_AXIS2_sf_t basis{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // The list starts with cubeA because it is already in part A when the two blocks are added;
    // this is the order the walk must follow.
    std::vector<tag_t> made{cubeA};
    for (int i = 0; i < 2; ++i) {
        tag_t kernel = NULL_TAG;
        QG_BODY_create_solid_block(0.001, 0.001, 0.001, &basis, &kernel);
        made.push_back(SOLID_create_free_body(partA, kernel));
    }
    BODY_cycle_s cycle;
    StartCycleBodiesInPart(partA, &cycle);
    // Deleted after the walk has started but before its first step, so the walk must notice at
    // each step that a body is gone and not hand out its tag.
    OM_delete_object(OM::TAG_ask_pointer_of_tag(made[1]));
    std::vector<tag_t> walked;
    while (tag_t body = GetNextBodyInPart(&cycle)) walked.push_back(body);
    EXPECT_EQ(walked, (std::vector<tag_t>{made[0], made[2]}));
    // The loop has already received one NULL_TAG; asking again after the end must give the same
    // answer.
    EXPECT_EQ(GetNextBodyInPart(&cycle), NULL_TAG);

    // The same cycle structure is started again on another part, so starting must replace whatever
    // the finished walk left in it.
    StartCycleBodiesInPart(partB, &cycle);
    EXPECT_EQ(GetNextBodyInPart(&cycle), cubeB);
    EXPECT_EQ(CodeOf([&] { StartCycleBodiesInPart(nullptr, &cycle); }), PART_ERR_INVALID_PART);
}

}  // namespace
