// Driving dimensions of sketches: a rectangle whose width and height
// expressions move its sides apart about its centre, and a rounded slot
// whose radius grows its arcs and moves its straight sides with them; what
// follows an update, an undo, a save and a reopening, and the feature's own
// update; dimensions refused, and sizes the drawing cannot take.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

constexpr double kMm = 1e-9;

class SketchDimensions : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_path = ::testing::TempDir() + "sketch_dimensions_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid()) +
                 ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override {
        PART_close_all();
        std::remove(m_path.c_str());
    }
    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    EXP_expression* Exp(const char* name, const char* rhs) { return EXP_create_exp(PartTag(), name, rhs, "mm"); }

    // A w x h rectangle centred on the origin (bottom, right, top, left),
    // drawn end to end, with "L" driving its width and "B" its height about
    // the centre.
    tag_t Rectangle(double w, double h) {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        tag_t sketch = SKETCH_create(o, x, y);
        const double p[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        for (int i = 0; i < 4; ++i) sides[i] = SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
        SKETCH_add_dimension(sketch, Exp("L", std::to_string(w).c_str()),
                             {{sides[1], 0.5, 0, 0}, {sides[3], -0.5, 0, 0}});
        SKETCH_add_dimension(sketch, Exp("B", std::to_string(h).c_str()),
                             {{sides[0], 0, -0.5, 0}, {sides[2], 0, 0.5, 0}});
        return sketch;
    }
    // Width and height the rectangle's sides show, after checking that
    // they still run end to end.
    void Measure(double* w, double* h) {
        double s[4][3], e[4][3];
        for (int i = 0; i < 4; ++i) SKETCH_ask_line(sides[i], s[i], e[i]);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(std::hypot(e[i][0] - s[(i + 1) % 4][0], e[i][1] - s[(i + 1) % 4][1]), 0, kMm) << "corner " << i;
        *w = s[1][0] - s[3][0];
        *h = s[2][1] - s[0][1];
        EXPECT_NEAR(s[1][0] + s[3][0], 0, kMm) << "the width stays about the centre";
        EXPECT_NEAR(s[0][1] + s[2][1], 0, kMm) << "the height stays about the centre";
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    tag_t sides[4] = {};
};

// The width and height follow their expressions on every update, however
// often it runs; an undo takes drawing and expressions back together, and
// the dimensions are saved with the part and drive it after reopening.
TEST_F(SketchDimensions, TheRectangleFollowsItsExpressions) {
    tag_t sketch = Rectangle(300, 200);
    ASSERT_EQ(SKETCH_ask_dimensions(sketch).size(), 2u);
    ASSERT_EQ(SKET_ask_exps_of_sketch(sketch).size(), 2u);
    EXP_expression* width = SKETCH_ask_dimension_expression(SKETCH_ask_dimensions(sketch)[0]);
    ASSERT_NE(width, nullptr);
    EXPECT_STREQ(EXP_ask_name(width), "L");
    double w = 0, h = 0;

    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "sizes");
    // The update answers whether the drawing took new sizes: the same sizes
    // again move nothing.
    const struct {
        const char *l, *b;
        double w, h;
        bool moved;
    } steps[] = {{"400", "200", 400, 200, true}, {"400", "200", 400, 200, false}, {"120", "50", 120, 50, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.l) + " x " + s.b);
        EXP_edit_exp(PartTag(), width, s.l);
        EXP_edit_exp(PartTag(), SKETCH_ask_dimension_expression(SKETCH_ask_dimensions(sketch)[1]), s.b);
        EXPECT_EQ(SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS), s.moved);
        Measure(&w, &h);
        EXPECT_NEAR(w, s.w, kMm);
        EXPECT_NEAR(h, s.h, kMm);
    }

    UNDO_ZAN_undo_to_mark(mark, nullptr);
    Measure(&w, &h);
    EXPECT_NEAR(w, 300, kMm);
    EXPECT_NEAR(h, 200, kMm);
    EXPECT_NEAR(EXP_ask_value_of_exp(width), 300, kMm);
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS);
    Measure(&w, &h);
    EXPECT_NEAR(w, 300, kMm);

    // Saved and reopened; then the sketch's feature brings it up to date.
    FEATURE_RECORD* feature = SKETCH_create_feature(PART_ask_cm_part_of_part_p(m_part), sketch);
    ASSERT_NE(feature, nullptr);
    PART_save(m_part);
    PART_close_all();
    m_part = PART_open(m_path);
    ASSERT_NE(m_part, nullptr);
    std::vector<tag_t> sketches;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (tag_t s = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(r))) sketches.push_back(s);
    ASSERT_EQ(sketches.size(), 1u);
    std::vector<tag_t> members = SKETCH_ask_geometry(sketches[0]);
    ASSERT_EQ(members.size(), 4u);
    for (int i = 0; i < 4; ++i) sides[i] = members[i];
    std::vector<tag_t> dims = SKETCH_ask_dimensions(sketches[0]);
    ASSERT_EQ(dims.size(), 2u);
    EXP_edit_exp(OM_ask_object_tag(m_part), SKETCH_ask_dimension_expression(dims[0]), "500");
    FREC_mark_out_of_date(SKETCH_ask_feature(sketches[0]));
    ASSERT_EQ(UPDATE_do_update(), 0);
    Measure(&w, &h);
    EXPECT_NEAR(w, 500, kMm);
    EXPECT_NEAR(h, 200, kMm);
}

// A rounded slot (two half circles of radius 10 joined by straight sides)
// driven by its radius: the arcs grow and the sides move out with their
// ends, and the outline stays closed. A radius of 0 or less is refused and
// leaves the drawing as it was.
// Sketches and their features find each other, each pair alone among
// several, through undo of a feature and through saving and loading.
TEST_F(SketchDimensions, SketchesAndTheirFeaturesFindEachOther) {
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    auto sketch = [] {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0};
        const tag_t made = SKETCH_create(o, x, y);
        SKETCH_add_line(made, a, b, false);
        return made;
    };
    const tag_t kept = sketch();
    FEATURE_RECORD* keptFeature = SKETCH_create_feature(cm, kept);
    const tag_t undone = sketch();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "feature");
    FEATURE_RECORD* undoneFeature = SKETCH_create_feature(cm, undone);
    const tag_t undoneTag = OM_ask_object_tag(undoneFeature);
    EXPECT_EQ(SKETCH_ask_feature(undone), undoneFeature);
    EXPECT_EQ(SKETCH_ask_sketch_of_feature(undoneTag), undone);
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    EXPECT_EQ(SKETCH_ask_feature(undone), nullptr);
    EXPECT_EQ(SKETCH_ask_feature(kept), keptFeature);
    EXPECT_EQ(SKETCH_ask_sketch_of_feature(OM_ask_object_tag(keptFeature)), kept);
    // The sketch's own tag stands for itself.
    EXPECT_EQ(SKETCH_ask_sketch_of_feature(kept), kept);

    PART_save(m_part);
    PART_close_all();
    m_part = PART_open(m_path.c_str());
    ASSERT_TRUE(m_part);
    std::vector<tag_t> sketches;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (tag_t found = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(r))) {
            sketches.push_back(found);
            EXPECT_EQ(SKETCH_ask_feature(found), r);
        }
    EXPECT_EQ(sketches.size(), 1u);
}

TEST_F(SketchDimensions, ArcsGrowAndTheSidesFollowTheirEnds) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    const double pi = std::acos(-1.0), right[2] = {50, 0}, left[2] = {-50, 0};
    const double b0[2] = {-50, -10}, b1[2] = {50, -10}, t0[2] = {50, 10}, t1[2] = {-50, 10};
    tag_t bottom = SKETCH_add_line(sketch, b0, b1, false);
    tag_t rightArc = SKETCH_add_arc(sketch, right, 10, -pi / 2, pi / 2, false);
    tag_t top = SKETCH_add_line(sketch, t0, t1, false);
    tag_t leftArc = SKETCH_add_arc(sketch, left, 10, pi / 2, 3 * pi / 2, false);
    EXP_expression* r = Exp("R", "10");
    // Only the arcs are named: the sides' ends are carried with the arcs'.
    SKETCH_add_dimension(sketch, r, {{rightArc, 0, 0, 1}, {leftArc, 0, 0, 1}});

    auto closed = [&] {
        std::vector<std::vector<double>> ends;
        for (tag_t m : SKETCH_ask_geometry(sketch)) {
            double s[3], e[3];
            SKETCH_ask_curve_ends(m, s, e);
            ends.push_back({s[0], s[1]});
            ends.push_back({e[0], e[1]});
        }
        // Every end meets one other end.
        for (std::size_t i = 0; i < ends.size(); ++i) {
            int meeting = 0;
            for (std::size_t j = 0; j < ends.size(); ++j)
                if (i != j && std::hypot(ends[i][0] - ends[j][0], ends[i][1] - ends[j][1]) < kMm) ++meeting;
            if (meeting != 1) return false;
        }
        return true;
    };
    EXP_edit_exp(PartTag(), r, "25");
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS);
    double c[3], radius = 0, a0 = 0, a1 = 0, s[3], e[3];
    SKETCH_ask_arc(rightArc, c, &radius, &a0, &a1);
    EXPECT_NEAR(radius, 25, kMm);
    EXPECT_NEAR(c[0], 50, kMm);
    SKETCH_ask_line(top, s, e);
    EXPECT_NEAR(s[1], 25, kMm);
    EXPECT_NEAR(e[1], 25, kMm);
    SKETCH_ask_line(bottom, s, e);
    EXPECT_NEAR(s[1], -25, kMm);
    EXPECT_TRUE(closed());

    for (const char* impossible : {"0", "-5"}) {
        SCOPED_TRACE(impossible);
        EXP_edit_exp(PartTag(), r, impossible);
        EXPECT_EQ(kt::CodeOf([&] { SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS); }), SKETCH_ERR_BAD_DIMENSION);
        EXPECT_TRUE(ERROR_has_message(SKETCH_ERR_BAD_DIMENSION));
        SKETCH_ask_arc(leftArc, c, &radius, &a0, &a1);
        EXPECT_NEAR(radius, 25, kMm);
        SKETCH_ask_line(top, s, e);
        EXPECT_NEAR(s[1], 25, kMm);
    }
    // A possible size again moves on from what the drawing shows.
    EXP_edit_exp(PartTag(), r, "12");
    SKETCH_update(sketch, SKETCH_UPDATE_EXPRESSIONS);
    SKETCH_ask_arc(leftArc, c, &radius, &a0, &a1);
    EXPECT_NEAR(radius, 12, kMm);
    EXPECT_TRUE(closed());
}

// Dimensions that cannot be made are refused and make nothing.
TEST_F(SketchDimensions, RefusedDimensionsMakeNothing) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    tag_t line = SKETCH_add_line(sketch, a, b, false);
    tag_t other = SKETCH_create(o, x, y);
    tag_t stranger = SKETCH_add_line(other, a, b, false);
    EXP_expression* d = Exp("D", "1");
    PART_part* elsewhere = PART_create_part(m_path + ".other.prt", PART_UNITS_METRIC);
    EXP_expression* foreign = EXP_create_exp(OM_ask_object_tag(elsewhere), "F", "1", "mm");
    CONTEXT_set_work_part(m_part);
    const struct {
        const char* what;
        tag_t sketch;
        EXP_expression* exp;
        std::vector<SKETCH_dimension_move_s> moves;
        int code;
    } cases[] = {
        {"no sketch", line, d, {{line, 1, 0, 0}}, SKETCH_ERR_NOT_SKETCH},
        {"no expression", sketch, nullptr, {{line, 1, 0, 0}}, ERROR_INVALID_ARGUMENT},
        {"an expression of another part", sketch, foreign, {{line, 1, 0, 0}}, ERROR_INVALID_ARGUMENT},
        {"no moves", sketch, d, {}, ERROR_INVALID_ARGUMENT},
        {"a member of another sketch", sketch, d, {{stranger, 1, 0, 0}}, SKETCH_ERR_NOT_MEMBER},
        {"a line's radius", sketch, d, {{line, 0, 0, 1}}, SKETCH_ERR_BAD_CURVE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kt::CodeOf([&] { SKETCH_add_dimension(c.sketch, c.exp, c.moves); }), c.code) << c.what;
        EXPECT_TRUE(SKETCH_ask_dimensions(sketch).empty()) << c.what;
        EXPECT_TRUE(SKET_ask_exps_of_sketch(sketch).empty()) << c.what;
    }
    std::remove((m_path + ".other.prt").c_str());
}

}  // namespace
