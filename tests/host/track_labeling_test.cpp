// Labelled curve tables and their matching, the non-associative trimming of
// a chain at points and the division of a section into its chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/track.h"
#include "vemo/trim_curve.h"

using namespace Vemo;

namespace {

// Checks the labelling, trimming and chain-dividing calls on curves that each test builds for
// itself. Most tests describe tables as rows of Label, which Table and Origination turn into
// entities; Line and Point make the curves and the source objects, and Ends reads a curve back to
// see what a call did to its geometry. The fixture gives each test a fresh part, so no tags or
// curves carry over from one test to the next.
struct Label {
    std::vector<tag_t> sources;
    int index;
    int flag;
};

// A label needs at least one source, because the first is read without a check. With two sources
// their order is part of the label; a third would be ignored.
TRACK_origination* Origination(const Label& l) {
    return l.sources.size() > 1 ? TRACK_origination::Create(l.sources[0], l.sources[1], l.index, l.flag)
                                : TRACK_origination::Create(l.sources[0], l.index, l.flag);
}

// Entity i of the table is row i of the labels, and the expected match positions rely on that. The
// curve list may be shorter than the labels or left out: the remaining entities get NULL_TAG,
// which is enough where only labels are compared.
TRACK_label_table* Table(const std::vector<Label>& labels, const std::vector<tag_t>& curves = {}) {
    TRACK_label_table* t = TRACK_label_table::Create();
    for (std::size_t i = 0; i < labels.size(); ++i)
        t->AddEntity(TRACK_curve_target_entity::Create(i < curves.size() ? curves[i] : NULL_TAG, Origination(labels[i])));
    return t;
}

tag_t Line(double x0, double y0, double x1, double y1) {
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    return CURVE_create_line(a, b);
}

// A point object standing for the source of a label.
tag_t Point(double x) {
    const double at[3] = {x, 0, 0};
    return POINT_create(at);
}

// Elements 0 to 2 are the start point and 3 to 5 the end point, so Ends(c)[3] is the x of the end.
// Only positions are evaluated, at the two parameter limits of the curve, so the result follows
// the curve's own direction.
std::array<double, 6> Ends(tag_t curve) {
    EVC_p_t ev = nullptr;
    EXPECT_EQ(EVC_initialize(curve, &ev), 0);
    double limits[2], s[3], e[3];
    EVC_ask_curve_limits(ev, limits);
    EVC_evaluate(ev, 0, limits[0], s, nullptr);
    EVC_evaluate(ev, 0, limits[1], e, nullptr);
    EVC_free(ev);
    return {s[0], s[1], s[2], e[0], e[1], e[2]};
}

class TrackLabeling : public ::testing::Test {
public:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "track_labeling.prt").c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }
    PART_part* m_part = nullptr;
};

TEST_F(TrackLabeling, NewLabelsFindTheOldEntityWithEqualSourcesIndexAndFlag) {
    const tag_t a = Point(1), b = Point(2);
    struct Case {
        const char* name;
        std::vector<Label> old, fresh;
        // One entry for each fresh label: the position of the old entity it takes, or -1 for none.
        // In the first case fresh label 0 has index 1, which is old entity 1, so the list starts
        // with 1.
        std::vector<int> matches;
    } cases[] = {
        {"same labels in another order", {{{a}, 0, 0}, {{a}, 1, 0}}, {{{a}, 1, 0}, {{a}, 0, 0}}, {1, 0}},
        {"flag differs", {{{a}, 0, 0}}, {{{a}, 0, 1}}, {-1}},
        {"source differs", {{{a}, 0, 0}}, {{{b}, 0, 0}}, {-1}},
        {"two sources in order", {{{a, b}, 0, 0}, {{b, a}, 0, 0}}, {{{b, a}, 0, 0}, {{a, b}, 0, 0}}, {1, 0}},
        {"an old entity is taken once", {{{a}, 0, 0}}, {{{a}, 0, 0}, {{a}, 0, 0}}, {0, -1}},
    };
    // One maker runs all the cases, so old entities taken in one match must not count as taken in
    // the next.
    TRACK_match_maker maker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRACK_label_table* old = Table(c.old);
        TRACK_label_table* fresh = Table(c.fresh);
        EXPECT_EQ(maker.Match(*old, *fresh), c.matches);
    }
}

// Two old curves meet one new label. Index 0 pairs kept with moved, and gone is left without a
// partner.
TEST_F(TrackLabeling, AMatchedOldCurveKeepsItsTagAndTakesTheNewGeometry) {
    const tag_t source = Point(77);
    const tag_t kept = Line(0, 0, 100, 0), gone = Line(0, 50, 100, 50);
    TRACK_label_table* old = Table({{{source}, 0, 0}, {{source}, 1, 0}}, {kept, gone});
    const tag_t moved = Line(0, 10, 300, 10);
    TRACK_label_table* fresh = Table({{{source}, 0, 0}}, {moved});

    TRACK_labeling_manager manager(fresh, old, std::make_unique<TRACK_match_maker>());
    EXPECT_EQ(manager.Label(nullptr), 1);
    // The fresh table grows from one entity to two, because the unmatched old entity is added
    // after the matched one.
    ASSERT_EQ(fresh->AskNumEntities(), 2);
    EXPECT_EQ(fresh->AskEntity(0)->AskCurve(), kept);
    // The end was at x 100 and is now at 300: the old tag carries the shape of the moved line, so
    // whatever refers to the tag sees the new geometry. The moved curve itself is then no longer
    // needed awake.
    EXPECT_EQ(Ends(kept)[3], 300);
    EXPECT_EQ(RM_ask_sleep_state(kept), 0);
    EXPECT_EQ(RM_ask_sleep_state(moved), 1);
    // The old curve without a new label is listed asleep, with its label.
    EXPECT_EQ(fresh->AskEntity(1)->AskCurve(), gone);
    EXPECT_EQ(fresh->AskEntity(1)->AskOrigination()->AskIndex(), 1);
    EXPECT_EQ(RM_ask_sleep_state(gone), 1);
}

// Positions close up after a removal. Removing position 1 from indices 0, 1, 2 leaves 0, 2, so the
// second removal of position 1 takes the label with index 2, this time from the end of the table.
TEST_F(TrackLabeling, RemovingAnEntityKeepsTheOthersInOrder) {
    const tag_t p = Point(1);
    TRACK_label_table* t = Table({{{p}, 0, 0}, {{p}, 1, 0}, {{p}, 2, 0}});
    t->RemoveEntity(1);
    ASSERT_EQ(t->AskNumEntities(), 2);
    EXPECT_EQ(t->AskEntity(0)->AskOrigination()->AskIndex(), 0);
    EXPECT_EQ(t->AskEntity(1)->AskOrigination()->AskIndex(), 2);
    t->RemoveEntity(1);
    ASSERT_EQ(t->AskNumEntities(), 1);
    EXPECT_EQ(t->AskEntity(0)->AskOrigination()->AskIndex(), 0);
}

// --- trimming --------------------------------------------------------------------------------

struct TrimCase {
    const char* name;
    // The first two flags say which points are passed; a point that is not used goes in as null.
    bool start, end, reverse;
    std::vector<std::array<double, 2>> kept;  // x extents of the curves that remain, in order
    // How many input curves must be reported deleted. Between x 250 and 700 only the line from 0
    // to 200 lies wholly outside, hence 1; reversed, each of the three lines keeps a piece, hence
    // 0.
    int deleted;
};

// The chain runs along x through 0, 200, 600 and 1000. The start point at 250 cuts the second line
// and the end point at 700 the third, and the reverse flag swaps the kept middle for the two outer
// parts.
TEST_F(TrackLabeling, AChainIsTrimmedAtItsPointsOnTheSideTheFlagKeeps) {
    const TrimCase cases[] = {
        {"between both points", true, true, false, {{250, 600}, {600, 700}}, 1},
        {"from the start point on", true, false, false, {{250, 600}, {600, 1000}}, 1},
        {"up to the end point", false, true, false, {{0, 200}, {200, 600}, {600, 700}}, 0},
        {"reversed: outside both points", true, true, true, {{0, 200}, {200, 250}, {700, 1000}}, 0},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Given out of order and one turned round: the trim orders the chain.
        std::vector<tag_t> curves = {Line(600, 0, 1000, 0), Line(0, 0, 200, 0), Line(600, 0, 200, 0)};
        // The points lie 3 to either side of the chain, yet the cuts are expected at x 250 and
        // 700, so a trim point need not be on the curves.
        const double start[3] = {250, 3, 0}, end[3] = {700, -3, 0};
        std::vector<tag_t> deleted, created;
        ASSERT_EQ(TRCRV_create_non_assoc_curves(3, curves.data(), TRCRV_OPTION_BETWEEN_POINTS, c.start ? start : nullptr,
                                                c.end ? end : nullptr, c.reverse, 0.01, &deleted, &created),
                  0);
        EXPECT_EQ(static_cast<int>(deleted.size()), c.deleted);
        std::vector<std::array<double, 2>> kept;
        // The result is the inputs not listed as deleted, with their present extents, plus the
        // created curves. In each case the remaining inputs already make up the expected count
        // (three less one deleted is two), so a cut curve must keep its tag.
        for (tag_t t : {curves[1], curves[2], curves[0]}) {
            if (std::find(deleted.begin(), deleted.end(), t) != deleted.end()) continue;
            const auto e = Ends(t);
            // The middle line runs from 600 down to 200, so the extents are put in ascending order
            // before they are compared; the direction of a remaining curve is not tested.
            kept.push_back({std::min(e[0], e[3]), std::max(e[0], e[3])});
        }
        for (tag_t t : created) {
            const auto e = Ends(t);
            kept.push_back({std::min(e[0], e[3]), std::max(e[0], e[3])});
        }
        std::sort(kept.begin(), kept.end());
        ASSERT_EQ(kept.size(), c.kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_NEAR(kept[i][0], c.kept[i][0], 1e-6);
            EXPECT_NEAR(kept[i][1], c.kept[i][1], 1e-6);
        }
    }
}

// The first call has a usable point but another option, the second the right option but neither
// point. Both must be refused before any curve is touched.
TEST_F(TrackLabeling, TrimmingRefusesAnotherOptionOrNoPoint) {
    tag_t line = Line(0, 0, 10, 0);
    const double p[3] = {5, 0, 0};
    EXPECT_EQ(TRCRV_create_non_assoc_curves(1, &line, 1, p, nullptr, false, 0.01, nullptr, nullptr),
              ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(TRCRV_create_non_assoc_curves(1, &line, TRCRV_OPTION_BETWEEN_POINTS, nullptr, nullptr, false, 0.01,
                                            nullptr, nullptr),
              ERROR_INVALID_ARGUMENT);
    // The point at x 5 would have cut the line in half; an end still at 10 shows that the refused
    // calls left it whole.
    EXPECT_EQ(Ends(line)[3], 10);
}

// The first two lines meet at (10, 0) and the third lies 50 away, which makes two chains. The
// given section keeps one chain and only the further sections are returned, so a section that is
// already a single chain gives an empty list.
TEST_F(TrackLabeling, ASectionOfTwoChainsIsDividedIntoTwoSections) {
    const tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, {Line(0, 0, 10, 0), Line(10, 0, 20, 0), Line(0, 50, 10, 50)}, 0.01, 0.01, 0.5,
                               nullptr);
    const std::vector<tag_t> further = SC_section_divide_into_chains(section);
    ASSERT_EQ(further.size(), 1u);
    EXPECT_EQ(SC_section_ask_all_members(section).size(), 2u);
    EXPECT_EQ(SC_section_ask_all_members(further[0]).size(), 1u);
    EXPECT_TRUE(SC_section_divide_into_chains(further[0]).empty());
}

}  // namespace
