// Linked curves: a curve of one component kept in another component where
// the assembly shows its source, following the source's new data, found
// from the source, kept through saving and reopening both parts, and
// refused without anything made for what cannot be linked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/link.h"
#include "vemo/link_curve.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace linked_curve_test {

using namespace Vemo;

// The ends come back through the arrays because ASSERT_ macros compile only in functions returning
// void. The evaluator is released once the line's data has been copied out.
void LineEnds(tag_t curve, double start[3], double end[3]) {
    EVC_p_t e = nullptr;
    ASSERT_EQ(EVC_initialize(curve, &e), 0);
    double length = 0;
    ASSERT_EQ(EVC_ask_line_data(e, start, end, &length), 0);
    EVC_free(e);
}

// Start is compared with start and end with end, so a kept curve running the opposite way fails
// even where it covers the same points.
void ExpectLine(tag_t curve, const double a[3], const double b[3], const char* what) {
    double s[3], e[3];
    LineEnds(curve, s, e);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s[i], a[i], 1e-6) << what << " start " << i;
        EXPECT_NEAR(e[i], b[i], 1e-6) << what << " end " << i;
    }
}

class LinkedCurve : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        // Files left by an earlier run are removed before parts are created at the same paths.
        for (const char* name : {"lc_plate", "lc_bars", "lc_assy"}) std::remove(Path(name).c_str());
        m_plate = PART_create_part(Path("lc_plate"), PART_UNITS_METRIC);
        m_bars = PART_create_part(Path("lc_bars"), PART_UNITS_METRIC);
        m_assy = PART_create_part(Path("lc_assy"), PART_UNITS_METRIC);
        // The plate lies 1000 along x and 30 up in the assembly; the bars
        // where their part puts them.
        const double plate[16] = {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 30, 0, 0, 0, 1};
        // Rows hold the rotation with the shift in elements 3, 7 and 11. This one is the identity,
        // so coordinates in the bars part equal assembly coordinates and the expected values can
        // be written straight from the plate's shift.
        const double bars[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        tag_t component = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(m_assy, m_plate, "PLATE", "", -1, plate, &component), 0);
        ASSERT_EQ(ASSY_add_part_to_assembly(m_assy, m_bars, "BARS", "", -1, bars, &component), 0);
        // Occurrences are told apart only by position: the plate was added first, so it is
        // expected at index 0 and the bars at 1.
        const std::vector<tag_t> occs = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(m_assy));
        ASSERT_EQ(occs.size(), 2u);
        m_plateOcc = occs[0];
        m_barsOcc = occs[1];
        // CURVE_create_line takes no part, so the work part decides where the source lines go; the
        // tests need them in the plate.
        CONTEXT_set_work_part(m_plate);
    }
    void TearDown() override { PART_close_all(); }

    static std::string Path(const char* name) { return ::testing::TempDir() + name + ".prt"; }
    static tag_t Line(const double a[3], const double b[3]) { return CURVE_create_line(a, b); }

    // The transform must be owned by the part that receives the link, hence m_bars as its third
    // argument. EXPECT_ is used since the function returns a value; callers check the result for
    // null.
    FEATURE_RECORD* Link(tag_t source) {
        tag_t xform = NULL_TAG;
        EXPECT_EQ(FERREL_create_link_xform_between(m_plateOcc, m_barsOcc, m_bars, &xform), 0);
        FEATURE_RECORD* link = nullptr;
        EXPECT_EQ(FERREL_create_linked_curve(m_bars, source, xform, &link), 0);
        return link;
    }

    PART_part *m_plate = nullptr, *m_bars = nullptr, *m_assy = nullptr;
    tag_t m_plateOcc = NULL_TAG, m_barsOcc = NULL_TAG;
};

TEST_F(LinkedCurve, KeepsItsCurveWhereTheAssemblyShowsTheSource) {
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    const tag_t source = Line(a, b);
    FEATURE_RECORD* link = Link(source);
    ASSERT_TRUE(link);
    EXPECT_TRUE(FERREL_is_linked_curve(link));
    const tag_t kept = FERREL_ask_linked_curve(link);
    ASSERT_NE(kept, NULL_TAG);
    EXPECT_EQ(PART_ask_part_of_object(kept), m_bars);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_plate) << "the work part stays";
    // The plate's shift of (1000, 0, 30) is added to each end: (0, 0, 0) becomes (1000, 0, 30) and
    // (100, 0, 0) becomes (1100, 0, 30).
    const double at[3] = {1000, 0, 30}, bt[3] = {1100, 0, 30};
    ExpectLine(kept, at, bt, "first build");
    EXPECT_EQ(FERREL_ask_linked_curve_source(link), source);
    EXPECT_EQ(FERREL_ask_links_of_curve(source), std::vector<FEATURE_RECORD*>{link});

    // The source takes new data (as a recomputed mark does): the kept curve
    // follows and keeps its tag.
    const double c[3] = {0, 50, 0}, d[3] = {0, 250, 0};
    // The new line only supplies geometry; the source keeps its tag, so the link still refers to
    // the same object.
    CURVE_edit_geometry(source, Line(c, d));
    ASSERT_EQ(FERREL_refresh_linked_curve(link), 0);
    UPDATE_do_update();
    EXPECT_EQ(FERREL_ask_linked_curve(link), kept);
    // Same shift as before: y runs from 50 to 250 while x and z come from the placement alone.
    const double ct[3] = {1000, 50, 30}, dt[3] = {1000, 250, 30};
    ExpectLine(kept, ct, dt, "after the source changed");

    // Both parts saved and reopened: the link finds its source again.
    PART_save(m_plate);
    PART_save(m_bars);
    PART_save(m_assy);
    PART_close_all();
    // Pointers and tags from before the close are no longer usable. Loading the assembly fully
    // brings in both components, which are then looked up by name.
    PART_part* assy = PART_open_assembly(Path("lc_assy").c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
    ASSERT_TRUE(assy);
    PART_part* bars = PART_ask_part_of_name("lc_bars");
    PART_part* plate = PART_ask_part_of_name("lc_plate");
    ASSERT_TRUE(bars && plate);
    FEATURE_RECORD* reopened = nullptr;
    // The link is recognised by its kind, as its old pointer is gone; only one was made in this
    // part.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(bars)))
        if (FERREL_is_linked_curve(r)) reopened = r;
    ASSERT_TRUE(reopened);
    const tag_t reopenedSource = FERREL_ask_linked_curve_source(reopened);
    ASSERT_NE(reopenedSource, NULL_TAG);
    EXPECT_EQ(PART_ask_part_of_object(reopenedSource), plate);
    EXPECT_EQ(FERREL_ask_links_of_curve(reopenedSource), std::vector<FEATURE_RECORD*>{reopened});
    ExpectLine(FERREL_ask_linked_curve(reopened), ct, dt, "reopened");
}

TEST_F(LinkedCurve, WhatCannotBeLinkedMakesNothing) {
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    const tag_t source = Line(a, b);
    tag_t otherXform = NULL_TAG;
    // This transform joins the right occurrences but belongs to the plate, so its owner is the
    // only thing wrong with it.
    ASSERT_EQ(FERREL_create_link_xform_between(m_plateOcc, m_barsOcc, m_plate, &otherXform), 0);
    const size_t before = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_bars)).size();
    // A wrong target or transform owner gives FERREL_ERR_NO_TARGET; a wrong source gives
    // FERREL_ERR_BAD_SOURCE.
    const struct {
        const char* what;
        PART_part* target;
        tag_t curve, xform;
        int code;
    } cases[] = {
        {"no target", nullptr, source, NULL_TAG, FERREL_ERR_NO_TARGET},
        {"the curve's own part", m_plate, source, NULL_TAG, FERREL_ERR_NO_TARGET},
        {"a transform of another part", m_bars, source, otherXform, FERREL_ERR_NO_TARGET},
        {"no curve", m_bars, NULL_TAG, NULL_TAG, FERREL_ERR_BAD_SOURCE},
        {"a component is no curve", m_bars, OCC_ask_component(m_plateOcc), NULL_TAG, FERREL_ERR_BAD_SOURCE},
    };
    for (const auto& c : cases) {
        // A non-null marker, never dereferenced, shows that a refused call itself sets the result
        // to null.
        FEATURE_RECORD* link = reinterpret_cast<FEATURE_RECORD*>(1);
        EXPECT_EQ(FERREL_create_linked_curve(c.target, c.curve, c.xform, &link), c.code) << c.what;
        EXPECT_EQ(link, nullptr) << c.what;
    }
    // An unchanged record count shows that no refused call left a partly built feature in the
    // target.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_bars)).size(), before);
    EXPECT_TRUE(FERREL_ask_links_of_curve(source).empty());
    EXPECT_EQ(FERREL_refresh_linked_curve(nullptr), FERREL_ERR_NOT_A_LINK);
    EXPECT_EQ(FERREL_ask_linked_curve(nullptr), NULL_TAG);
}

}  // namespace linked_curve_test
