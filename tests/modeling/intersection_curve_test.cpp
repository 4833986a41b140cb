// Intersection-curve features: the curves where a body's faces cross datum
// planes, made through the builder, following the body on update with their
// tags kept, telling the two faces each came from; a builder opened on a
// record and destroyed without a commit changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "../feature/block_feature.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_builder.h"
#include "vemo/extrude_sheet.h"
#include "vemo/kernel.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/intersection_curve.h"
#include "vemo/intersection_curve_builder.h"
#include "vemo/modeling.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"
#include "vemo/update.h"

using namespace Vemo;
using ModlCurveJA::IntersectionCurveBuilder;

namespace {

class IntersectionCurve : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "intersection_curve.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        m_block = Fx::MakeBlock(m_cm, "100");  // x, y from -50 to 50, z from 0 to 100
    }
    void TearDown() override { PART_close_all(); }

    tag_t ZPlane(double z) {
        double o[3] = {0, 0, z}, n[3] = {0, 0, 1};
        return DPLANE_create(o, n);
    }
    FEATURE_RECORD* Make(const std::vector<tag_t>& planes) {
        IntersectionCurveBuilder* b = IntersectionCurveBuilder::Create(m_cm, nullptr);
        SC_add_body_faces_rule(b->GetFirstFaceSet(), FREC_ask_body(m_block));
        SC_add_datum_planes_rule(b->GetSecondFaceSet(), planes);
        tag_t made = JAX_commit_builder(b);
        JAX_destroy_builder(b);
        return FREC_ask_frec_of_object(made);
    }
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    FEATURE_RECORD* m_block = nullptr;
};

TEST_F(IntersectionCurve, CurvesFollowTheBodyKeepingTheirTagsAndSources) {
    tag_t low = ZPlane(20), high = ZPlane(80);
    FEATURE_RECORD* record = Make({low, high});
    ASSERT_NE(record, nullptr);
    std::vector<tag_t> curves = ICURVE_ask_curves(record);
    ASSERT_EQ(curves.size(), 8u);  // a square on each plane
    std::set<tag_t> blockFaces;
    for (tag_t f : BODY_ask_faces(FREC_ask_body(m_block))) blockFaces.insert(f);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        tag_t faces[2];
        ASSERT_TRUE(ICURVE_ask_curve_faces(curves[i], faces));
        EXPECT_TRUE(blockFaces.count(faces[0])) << i;
        EXPECT_EQ(faces[1], i < 4 ? low : high) << i;
    }
    EXPECT_EQ(CM_ask_curves_of_feature(record).size(), 8u);

    // The block shrinks to 50: only the low plane still cuts it, in a
    // smaller square; the curves that remain are the same objects.
    EXP_edit_exp(OM_ask_object_tag(m_part), Fx::BlockOf(m_block)->m_size, "50");
    UPDATE_do_update();
    std::vector<tag_t> after = ICURVE_ask_curves(record);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(std::vector<tag_t>(curves.begin(), curves.begin() + 4), after);
    for (tag_t c : after) {
        tag_t faces[2];
        ASSERT_TRUE(ICURVE_ask_curve_faces(c, faces));
        EXPECT_EQ(faces[1], low);
    }
    for (std::size_t i = 4; i < curves.size(); ++i) EXPECT_FALSE(CURVE_is_curve(curves[i])) << i;
}

// A record built again takes its sections from its last build only while
// the body, the planes and the tolerance are what they were: a plane moved
// in place, a body changed and then undone, a new tolerance and the record
// simply built again each give the curves the inputs give.
TEST_F(IntersectionCurve, ARebuildCutsAgainWhatChangedSinceTheLastBuild) {
    tag_t plane = ZPlane(20);
    FEATURE_RECORD* record = Make({plane});
    const std::vector<tag_t> curves = ICURVE_ask_curves(record);
    ASSERT_EQ(curves.size(), 4u);
    // The heights and the half widths of the curves, from their ends.
    auto shape = [&]() {
        std::multiset<std::pair<double, double>> out;
        for (tag_t c : ICURVE_ask_curves(record)) {
            double s[3], e[3];
            EXPECT_TRUE(CURVE_ask_line_ends(c, s, e));
            out.insert({std::round(s[2] * 1e6) / 1e6, std::round(std::max(std::fabs(s[0]), std::fabs(s[1])) * 1e6) / 1e6});
            EXPECT_EQ(s[2], e[2]);
        }
        return out;
    };
    auto square = [](double z, double half) {
        const std::pair<double, double> side{z, half};
        return std::multiset<std::pair<double, double>>{side, side, side, side};
    };
    auto rebuild = [&] {
        FREC_mark_out_of_date(record);
        EXPECT_EQ(UPDATE_do_update(), 0);
    };
    EXPECT_EQ(shape(), square(20, 50));

    rebuild();  // nothing changed
    EXPECT_EQ(ICURVE_ask_curves(record), curves);
    EXPECT_EQ(shape(), square(20, 50));

    const double at30[3] = {0, 0, 30}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    DPLANE_edit(plane, at30, axes);  // the same plane, moved
    rebuild();
    EXPECT_EQ(ICURVE_ask_curves(record), curves);
    EXPECT_EQ(shape(), square(30, 50));

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "grow");
    EXP_edit_exp(OM_ask_object_tag(m_part), Fx::BlockOf(m_block)->m_size, "120");
    UPDATE_do_update();
    EXPECT_EQ(shape(), square(30, 60));
    UNDO_ZAN_undo_to_mark(mark, "grow");
    UNDO_ZAN_delete_mark(mark, "grow");
    rebuild();  // the body as it was before the mark
    EXPECT_EQ(shape(), square(30, 50));

    // A tolerance wider than the gap to the block's top makes the plane
    // touch the top; back to the narrow one, it cuts the sides again.
    const double below[3] = {0, 0, 99.95};
    DPLANE_edit(plane, below, axes);
    rebuild();
    EXPECT_EQ(ICURVE_ask_curves(record).size(), 4u);
    double narrow = 0;
    ICURVE_ask(record, nullptr, nullptr, &narrow, nullptr);
    auto tolerance = [&](double t) {
        IntersectionCurveBuilder* edit = IntersectionCurveBuilder::Create(m_cm, record);
        edit->SetTolerance(t);
        JAX_commit_builder(edit);
        JAX_destroy_builder(edit);
        return ICURVE_ask_curves(record).size();
    };
    EXPECT_NE(tolerance(1.0), 4u);
    EXPECT_EQ(tolerance(narrow), 4u);
    EXPECT_EQ(shape(), square(99.95, 50));
}

TEST_F(IntersectionCurve, AnUncommittedEditChangesNothingAndACommittedOneReplacesThePlanes) {
    tag_t low = ZPlane(20), high = ZPlane(80);
    FEATURE_RECORD* record = Make({low});
    tag_t second = NULL_TAG;
    ICURVE_ask(record, nullptr, &second, nullptr, nullptr);

    IntersectionCurveBuilder* cancelled = IntersectionCurveBuilder::Create(m_cm, record);
    SC_collector_reset(cancelled->GetSecondFaceSet());
    SC_add_datum_planes_rule(cancelled->GetSecondFaceSet(), {high});
    JAX_destroy_builder(cancelled);
    EXPECT_EQ(SC_ask_datum_planes(second), (std::vector<tag_t>{low}));

    IntersectionCurveBuilder* edit = IntersectionCurveBuilder::Create(m_cm, record);
    EXPECT_EQ(SC_ask_datum_planes(edit->GetSecondFaceSet()), (std::vector<tag_t>{low}));
    SC_collector_reset(edit->GetSecondFaceSet());
    SC_add_datum_planes_rule(edit->GetSecondFaceSet(), {low, high});
    JAX_commit_builder(edit);
    JAX_destroy_builder(edit);
    EXPECT_EQ(ICURVE_ask_curves(record).size(), 8u);
}

// Area (m2) of a body object's kernel sheet and the z of its first vertex (mm).
void SheetOf(tag_t body, double* area, double* z) {
    tag_t k = SOLID_ask_kernel_body(body);
    int type = 0;
    QG_BODY_ask_type(k, &type);
    EXPECT_EQ(type, QG_BODY_type_sheet);
    QG_TOPOL_eval_mass_props(1, &k, 1.0, nullptr, area, nullptr, nullptr, nullptr, nullptr);
    int n = 0;
    tag_t* vertices = nullptr;
    QG_BODY_ask_vertices(k, &n, &vertices);
    tag_t point = 0;
    QG_VERTEX_ask_point(vertices[0], &point);
    double at[3];
    QG_POINT_ask(point, at);
    *z = at[2] * 1000.0;
    SM_free(vertices);
}

// The curves' section extruded flat: one sheet per plane, each in its plane,
// bounded by the curves, following them when the block changes; an element
// left out gives no sheet, and distinct limits sweep the chains.
TEST_F(IntersectionCurve, SheetsOfTheCurvesFollowThem) {
    FEATURE_RECORD* curves = Make({ZPlane(20), ZPlane(80)});
    auto extrude = [&](const char* start, const char* end, std::vector<int> leftOut) {
        tag_t section = SC_create_section();
        SC_section_add_feature_curves_rule(section, OM_ask_object_tag(curves), 0.0095, 0.01, 0.5);
        EXPECT_EQ(SC_section_ask_output(section).size(), 2u);
        double o[3], n[3];
        EXPECT_TRUE(SC_curves_ask_plane(SC_section_ask_output(section)[1], 0.01, 0.01, 0.5, o, n));
        EXPECT_NEAR(o[2], 80.0, 1e-6);
        EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-9);
        double up[3] = {0, 0, 1};
        ExtrudeBuilder* b = ExtrudeBuilder::Create(m_cm, 0.01, 0.5, 0.0095);
        b->SetSection(section);
        b->SetDirection(DIRR_create(up));
        b->SetStartLimit(start);
        b->SetEndLimit(end);
        for (int e : leftOut) b->ApplyElementOperation(e);
        tag_t made = JAX_commit_builder(b);
        JAX_destroy_builder(b);
        return FREC_ask_frec_of_object(made);
    };
    FEATURE_RECORD* flat = extrude("0", "0.0", {});
    std::vector<tag_t> sheets = EXTRUDE_SHEET_ask_bodies(flat);
    ASSERT_EQ(sheets.size(), 2u);
    double area, z;
    SheetOf(sheets[0], &area, &z);
    EXPECT_NEAR(area, 0.01, 1e-9);
    EXPECT_NEAR(z, 20.0, 1e-6);
    SheetOf(sheets[1], &area, &z);
    EXPECT_NEAR(z, 80.0, 1e-6);

    FEATURE_RECORD* one = extrude("0", "0", {0});
    ASSERT_EQ(EXTRUDE_SHEET_ask_bodies(one).size(), 1u);
    SheetOf(EXTRUDE_SHEET_ask_bodies(one)[0], &area, &z);
    EXPECT_NEAR(z, 80.0, 1e-6);

    FEATURE_RECORD* swept = extrude("0", "5", {1});
    ASSERT_EQ(EXTRUDE_SHEET_ask_bodies(swept).size(), 1u);
    SheetOf(EXTRUDE_SHEET_ask_bodies(swept)[0], &area, &z);
    EXPECT_NEAR(area, 4 * 0.1 * 0.005, 1e-9);  // the four walls of the square, 5 mm high

    EXP_edit_exp(OM_ask_object_tag(m_part), Fx::BlockOf(m_block)->m_size, "50");
    UPDATE_do_update();
    std::vector<tag_t> after = EXTRUDE_SHEET_ask_bodies(flat);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], sheets[0]);
    SheetOf(after[0], &area, &z);
    EXPECT_NEAR(area, 0.0025, 1e-9);
    EXPECT_EQ(FREC_ask_frec_of_object(sheets[1]), nullptr);
}

// The section builder's corners: a line where two planes meet, crossed with a
// third; a line along the plane meets it nowhere.
TEST(LinePlane, WhereALineMeetsAPlane) {
    struct Case {
        const char* what;
        double point[3], direction[3], origin[3], normal[3];
        bool meets;
        double at[3];
    };
    const Case cases[] = {
        {"across", {1, 2, 0}, {0, 0, 5}, {0, 0, 7}, {0, 0, -2}, true, {1, 2, 7}},
        {"slanted", {0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {1, 0, 0}, true, {3, 3, 0}},
        {"along the plane", {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, {0, 0, 0}},
        {"zero direction", {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        double at[3] = {-9, -9, -9};
        EXPECT_EQ(MODL_intersect_line_plane(c.point, c.direction, c.origin, c.normal, 1e-9, at), c.meets) << c.what;
        for (int i = 0; c.meets && i < 3; ++i) EXPECT_NEAR(at[i], c.at[i], 1e-12) << c.what;
    }
}

TEST_F(IntersectionCurve, ReferenceSetMembersBySelector) {
    double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t set = PART_create_ref_set(m_part, "SECTION", o, m);
    tag_t plane = ZPlane(20), body = FREC_ask_body(m_block);
    tag_t members[2] = {plane, body};
    REFSET_add_members(set, 2, members);
    EXPECT_EQ(REFSET_ask_members_by_selector(set, REFSET_SELECT_ALL), (std::vector<tag_t>{plane, body}));
    EXPECT_EQ(REFSET_ask_members_by_selector(set, REFSET_SELECT_BODIES), (std::vector<tag_t>{body}));
    EXPECT_THROW(REFSET_ask_members_by_selector(set, 7), Error::Exception);
}

TEST_F(IntersectionCurve, RefusedInputs) {
    IntersectionCurveBuilder* b = IntersectionCurveBuilder::Create(m_cm, nullptr);
    b->SetTolerance(0);
    EXPECT_EQ(b->validate_nothrow(), ICURVE_ERR_BAD_INPUT);
    JAX_destroy_builder(b);
    EXPECT_THROW(IntersectionCurveBuilder::Create(m_cm, m_block), Error::Exception);
    EXPECT_THROW(SC_add_datum_planes_rule(SC_create_face_collector(), {OM_ask_object_tag(m_block)}),
                 Error::Exception);
}

}  // namespace
