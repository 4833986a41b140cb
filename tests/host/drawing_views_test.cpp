// Drawing views and layouts as objects of the part: named views with their
// placement, clip, scale and specialty; layouts that hold them and may be
// displayed in a window; imports made references; all kept with the saved
// part and taken back by undo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "vemo/drawing_view.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

namespace {

const double drawViewFx_origin[3] = {100, -20, 5};
// x along y, y along -x: a quarter turn about z.
const double drawViewFx_turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
// Two low-high pairs, -10 to 2000 and -5 to 1000.
const double drawViewFx_clip[4] = {-10, 2000, -5, 1000};

// Runs a call and returns the code it raised, or 0 if it raised nothing, so that a refusal can be
// compared as a number. An exception of another type passes through to the test.
int drawViewFx_codeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// Works on a part file named after the test and the process, so that tests running side by side do
// not share one. The file is removed before and after the test.
class DrawingViews : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_path = ::testing::TempDir() + "drawviews_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(::getpid()) + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override {
        PART_close_all();
        std::remove(m_path.c_str());
    }
    // A view placed, clipped and scaled, marked as the flat-pattern export
    // of `owner`.
    tag_t PlacedView(const std::string& name, tag_t owner) {
        // The tests later compare these values exactly; 2.5 is the scale that loading and undo
        // must bring back and that refused calls must leave alone.
        const tag_t view = DRAW_create_view(m_part, name);
        DRAW_set_view_origin(view, drawViewFx_origin);
        DRAW_set_view_matrix(view, drawViewFx_turned);
        DRAW_set_view_clip(view, drawViewFx_clip);
        DRAW_set_view_scale(view, 2.5);
        DRAW_attach_view_specialty(view, DRAW_SPECIALTY_EXPORT_FLAT_PATTERN, owner);
        return view;
    }
    static tag_t Line(double y) {
        const double a[3] = {0, y, 0}, b[3] = {100, y, 0};
        return CURVE_create_line(a, b);
    }
    std::string m_path;
    Vemo::PART_part* m_part = nullptr;
};

// Saves a part with three views and one layout, closes it and compares what a fresh open finds.
// Tags from before the close are not used for the checks: objects are found again by name or
// through each other.
TEST_F(DrawingViews, SavedViewsAndLayoutsLoadBackWhole) {
    const tag_t owner = Line(0), shown = Line(10);
    const tag_t view = PlacedView("FLAT-PATTERN-7", owner);
    DRAW_add_view_object(view, shown);
    const tag_t other = DRAW_create_view(m_part, "TOP");
    const tag_t layout = DRAW_create_layout(m_part, "SHEET1");
    // The view made second is added first, so the order in the layout differs from the order of
    // creation and the load must keep it.
    DRAW_add_view_to_layout(layout, other);
    DRAW_add_view_to_layout(layout, view);
    DRAW_add_view_to_layout(layout, view);  // once only
    DRAW_set_layout_displayed(layout, true);
    const tag_t imported = DRAW_import_view(m_part, view, "FLAT-PATTERN-7@1");

    PART_save(m_part);
    PART_close_all();
    Vemo::PART_part* loaded = PART_open(m_path.c_str());
    const tag_t back = DRAW_find_view(loaded, "FLAT-PATTERN-7");
    ASSERT_TRUE(DRAW_is_view(back));
    // The view, TOP and the import: an import counts as a view of the part.
    EXPECT_EQ(DRAW_ask_views(loaded).size(), 3u);
    double origin[3], m[9], clip[4];
    DRAW_ask_view_origin(back, origin);
    DRAW_ask_view_matrix(back, m);
    DRAW_ask_view_clip(back, clip);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(origin[i], drawViewFx_origin[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], drawViewFx_turned[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clip[i], drawViewFx_clip[i]);
    EXPECT_EQ(DRAW_ask_view_scale(back), 2.5);
    tag_t backOwner = 0;
    EXPECT_EQ(DRAW_ask_view_specialty(back, &backOwner), DRAW_SPECIALTY_EXPORT_FLAT_PATTERN);
    // The owner's old tag belongs to the closed part, so the test asks only that the reference
    // leads to a curve again.
    EXPECT_TRUE(CURVE_is_curve(backOwner));
    ASSERT_EQ(DRAW_ask_view_objects(back).size(), 1u);
    EXPECT_TRUE(CURVE_is_curve(DRAW_ask_view_objects(back)[0]));

    const std::vector<tag_t> layouts = DRAW_ask_layouts(loaded);
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(DRAW_ask_layout_name(layouts[0]), "SHEET1");
    EXPECT_TRUE(DRAW_is_layout_displayed(layouts[0]));
    const std::vector<tag_t> inLayout = DRAW_ask_layout_views(layouts[0]);
    // Two, though three additions were made: adding a view that is already in the layout changes
    // nothing.
    ASSERT_EQ(inLayout.size(), 2u);
    EXPECT_EQ(DRAW_ask_view_name(inLayout[0]), "TOP");
    EXPECT_EQ(inLayout[1], back);
    EXPECT_EQ(DRAW_ask_layouts_of_view(back), layouts);

    const tag_t importBack = DRAW_find_view(loaded, "FLAT-PATTERN-7@1");
    (void)imported;
    EXPECT_EQ(DRAW_ask_view_source(importBack), back);
    EXPECT_EQ(DRAW_ask_view_imports(back), std::vector<tag_t>{importBack});
    EXPECT_EQ(DRAW_ask_view_scale(importBack), 2.5);
}

// Cuts the link between an import and its source in two ways: by making the import a reference,
// and by deleting the source. Both leave a view whose source is NULL_TAG.
TEST_F(DrawingViews, ImportsMadeReferencesKeepTheirContentAndLoseTheLink) {
    const tag_t owner = Line(0);
    const tag_t view = PlacedView("FP", owner);
    const tag_t a = DRAW_import_view(m_part, view, "FP-A"), b = DRAW_import_view(m_part, view, "FP-B");
    EXPECT_EQ(DRAW_ask_view_imports(view), (std::vector<tag_t>{a, b}));
    // Only `a` is turned; `b` stays linked, as the control for the checks that follow.
    DRAW_make_view_reference(a);
    DRAW_remove_view_specialty(a);
    EXPECT_TRUE(DRAW_is_view_reference(a));
    EXPECT_FALSE(DRAW_is_view_reference(b));
    EXPECT_EQ(DRAW_ask_view_source(a), NULL_TAG);
    EXPECT_EQ(DRAW_ask_view_imports(view), std::vector<tag_t>{b});
    EXPECT_EQ(DRAW_ask_view_specialty(a, nullptr), DRAW_SPECIALTY_NONE);
    double clip[4];
    DRAW_ask_view_clip(a, clip);
    // One clip value, 2000, stands for the content taken from the source: losing the link must not
    // lose it.
    EXPECT_EQ(clip[1], drawViewFx_clip[1]);

    // Deleting the source leaves the other import standing, unlinked, and
    // takes the view out of its layouts.
    const tag_t layout = DRAW_create_layout(m_part, "L");
    DRAW_add_view_to_layout(layout, view);
    DRAW_add_view_to_layout(layout, b);
    // Afterwards the layout holds `b` alone, and neither the old tag nor the name FP leads to a
    // view.
    DRAW_delete_view(view);
    EXPECT_FALSE(DRAW_is_view(view));
    EXPECT_TRUE(DRAW_is_view(b));
    EXPECT_EQ(DRAW_ask_view_source(b), NULL_TAG);
    EXPECT_EQ(DRAW_ask_layout_views(layout), std::vector<tag_t>{b});
    EXPECT_EQ(DRAW_find_view(m_part, "FP"), NULL_TAG);
}

// Mixes changes to old objects with new objects after one mark, so that a single undo must both
// restore values and remove what was created.
TEST_F(DrawingViews, UndoTakesBackViewsLayoutsAndTheirChanges) {
    const tag_t owner = Line(0);
    const tag_t view = PlacedView("FLAT-PATTERN-3", owner);
    const tag_t layout = DRAW_create_layout(m_part, "SHEET1");
    DRAW_add_view_to_layout(layout, view);
    const int mark = UNDO_ZAN_set_mark(0, "views");
    DRAW_rename_view(view, "FLAT-PATTERN-3-Deleted");
    DRAW_remove_view_specialty(view);
    DRAW_set_view_scale(view, 1.0);
    DRAW_set_layout_displayed(layout, true);
    const tag_t second = DRAW_create_view(m_part, "FLAT-PATTERN-4");
    DRAW_add_view_to_layout(layout, second);
    const tag_t secondLayout = DRAW_create_layout(m_part, "SHEET2");
    // The layout must list `view` alone again: its second entry goes together with the view that
    // was created after the mark.
    UNDO_ZAN_undo_to_mark(mark, "views");
    EXPECT_EQ(DRAW_ask_view_name(view), "FLAT-PATTERN-3");
    EXPECT_EQ(DRAW_ask_view_specialty(view, nullptr), DRAW_SPECIALTY_EXPORT_FLAT_PATTERN);
    EXPECT_EQ(DRAW_ask_view_scale(view), 2.5);
    EXPECT_FALSE(DRAW_is_layout_displayed(layout));
    EXPECT_EQ(DRAW_ask_layout_views(layout), std::vector<tag_t>{view});
    EXPECT_FALSE(DRAW_is_view(second));
    EXPECT_FALSE(DRAW_is_layout(secondLayout));

    // A deleted view comes back into its layout.
    const int again = UNDO_ZAN_set_mark(0, "delete");
    // Deleting also empties the layout; undo must restore the view under the same tag, its place
    // in the layout and its name.
    DRAW_delete_view(view);
    EXPECT_TRUE(DRAW_ask_layout_views(layout).empty());
    UNDO_ZAN_undo_to_mark(again, "delete");
    EXPECT_TRUE(DRAW_is_view(view));
    EXPECT_EQ(DRAW_ask_layout_views(layout), std::vector<tag_t>{view});
    EXPECT_EQ(DRAW_find_view(m_part, "FLAT-PATTERN-3"), view);
}

TEST_F(DrawingViews, RefusalsChangeNothing) {
    const tag_t view = PlacedView("FP", Line(0));
    const tag_t layout = DRAW_create_layout(m_part, "L");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first two rows are equal, so their dot product is 1 instead of 0.
    const double skew[9] = {1, 0, 0, 1, 0, 0, 0, 0, 1};
    const double badOrigin[3] = {nan, 0, 0};
    // The first pair runs from 10 down to 0; the second, 0 to 5, is in order.
    const double reversedClip[4] = {10, 0, 0, 5};
    const struct {
        const char* name;
        std::function<void()> call;
        int code;
    } cases[] = {
        {"empty view name", [&] { DRAW_create_view(m_part, ""); }, DRAW_ERR_BAD_NAME},
        {"name of another view", [&] { DRAW_create_view(m_part, "FP"); }, DRAW_ERR_NAME_TAKEN},
        {"rename onto another view", [&] { DRAW_rename_view(DRAW_create_view(m_part, "X"), "FP"); },
         DRAW_ERR_NAME_TAKEN},
        {"layout name taken", [&] { DRAW_create_layout(m_part, "L"); }, DRAW_ERR_NAME_TAKEN},
        {"zero scale", [&] { DRAW_set_view_scale(view, 0.0); }, DRAW_ERR_BAD_SCALE},
        {"negative scale", [&] { DRAW_set_view_scale(view, -1.0); }, DRAW_ERR_BAD_SCALE},
        {"scale not a number", [&] { DRAW_set_view_scale(view, nan); }, DRAW_ERR_BAD_SCALE},
        {"rows not square", [&] { DRAW_set_view_matrix(view, skew); }, ERROR_INVALID_ARGUMENT},
        {"origin not a number", [&] { DRAW_set_view_origin(view, badOrigin); }, ERROR_INVALID_ARGUMENT},
        {"clip low above high", [&] { DRAW_set_view_clip(view, reversedClip); }, ERROR_INVALID_ARGUMENT},
        {"a layout is no view", [&] { DRAW_ask_view_name(layout); }, DRAW_ERR_NOT_VIEW},
        {"a view is no layout", [&] { DRAW_add_view_to_layout(view, view); }, DRAW_ERR_NOT_LAYOUT},
        {"a curve is no view", [&] { DRAW_add_view_to_layout(layout, Line(5)); }, DRAW_ERR_NOT_VIEW},
    };
    // A call that goes through gives 0 and so shows up as a mismatch. The cases share one view and
    // one layout, and the checks below the loop confirm that neither was changed. The rename case
    // does leave its new view "X" in the part, because only the rename is refused.
    for (const auto& c : cases) EXPECT_EQ(drawViewFx_codeOf(c.call), c.code) << c.name;
    EXPECT_EQ(DRAW_ask_view_scale(view), 2.5);
    double m[9], clip[4], origin[3];
    DRAW_ask_view_matrix(view, m);
    DRAW_ask_view_clip(view, clip);
    DRAW_ask_view_origin(view, origin);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], drawViewFx_turned[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clip[i], drawViewFx_clip[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(origin[i], drawViewFx_origin[i]);
    EXPECT_TRUE(DRAW_ask_layout_views(layout).empty());
    // Pins the wording that belongs to the code, so changing the message text breaks this test.
    EXPECT_EQ(std::string(ERROR_decode(DRAW_ERR_BAD_SCALE)), "A view scale must be a number above zero");
}

}  // namespace
