// Offset curves in faces: where the offsets lie on flat and curved faces,
// that they follow their distance expression on update keeping their tags,
// how pieces are joined, and that offsets that cannot be made answer their
// code and leave the part as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "block_faces.h"
#include "vemo/body_feature_builders.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/offset_curve_in_face_builder.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace offset_curve_in_face_test {

using namespace Vemo;

constexpr double kPi = 3.14159265358979323846;

struct BuilderDeleter {
    void operator()(JAX_BASE_BUILDER* b) const { JAX_destroy_builder(b); }
};
using OffsetBuilderPtr = std::unique_ptr<AOCS_builder, BuilderDeleter>;

class OffsetCurves : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "offset_curves.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        m_partTag = OM_ask_object_tag(m_part);
    }
    void TearDown() override { PART_close_all(); }

    tag_t TopOfBlock() { return keelform_test::TopFaceOfBlock(m_cm); }
    // The quarter cylinder of radius 500 about the z axis from x to y, z 0 to 1000.
    tag_t QuarterCylinder() {
        const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const double centre[3] = {0, 0, 0};
        tag_t arc = CURVE_create_arc(ES_create_matrix_in_part(m_part, m), centre, 500, 0, kPi / 2);
        EXTRUDE_SHEET_inputs_s in;
        in.section = Section({arc});
        const double z[3] = {0, 0, 1};
        in.directionObject = DIRR_create(z);
        in.endText = "1000";
        in.distanceTolerance = 0.01;
        in.angleTolerance = 0.5;
        in.chainingTolerance = 0.01;
        FEATURE_RECORD* sheet = EXTRUDE_SHEET_create(m_cm, in);
        std::vector<tag_t> faces = BODY_ask_faces(FREC_ask_body(sheet));
        return faces.empty() ? NULL_TAG : faces.front();
    }
    static tag_t Section(const std::vector<tag_t>& curves) {
        tag_t s = SC_create_section();
        SC_section_add_curves_rule(s, curves, 0.01, 0.01, 0.5, nullptr);
        return s;
    }
    static tag_t Line(double x0, double y0, double z0, double x1, double y1, double z1) {
        const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        return CURVE_create_line(a, b);
    }
    tag_t Set(const std::vector<tag_t>& curves, const char* formula, bool reverse = false) {
        tag_t set = AOCS_create_expression_section_set(m_partTag, Section(curves), formula, "Offset_Distance");
        AOCS_set_set_reverse(set, reverse);
        return set;
    }
    OffsetBuilderPtr Builder(tag_t face, const std::vector<tag_t>& sets, FEATURE_RECORD* record = nullptr) {
        OffsetBuilderPtr b(AOCS_builder::Create(m_cm, record));
        if (face) SC_add_faces_rule(b->GetFaces(), {face});
        for (tag_t s : sets) b->AppendSet(s);
        return b;
    }
    // Ends of a curve object (part units).
    static void Ends(tag_t curve, double start[3], double end[3]) {
        EVC_p_t e = nullptr;
        ASSERT_EQ(EVC_initialize(curve, &e), 0);
        double limits[2];
        EVC_ask_curve_limits(e, limits);
        EVC_evaluate(e, 0, limits[0], start, nullptr);
        EVC_evaluate(e, 0, limits[1], end, nullptr);
        EVC_free(e);
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    tag_t m_partTag = NULL_TAG;
};

// On a flat face the offset runs parallel at the distance: to the left of
// the chain looking down the face normal, to the right when reversed or
// when the distance is negative.
TEST_F(OffsetCurves, OffsetsOnAFlatFaceLieAtTheDistanceOnTheirSide) {
    tag_t top = TopOfBlock();
    ASSERT_NE(top, NULL_TAG);
    struct Case {
        const char* name;
        const char* formula;
        bool reverse;
        double y;
    } cases[] = {{"left", "50", false, 300}, {"reversed", "50", true, 200}, {"negative", "-75", false, 175}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffsetBuilderPtr b = Builder(top, {Set({Line(100, 250, 100, 900, 250, 100)}, c.formula, c.reverse)});
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
        std::vector<tag_t> curves = AOCS_ask_curves(record);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(CM_ask_feature_of_curve(curves[0]), record);
        double s[3], e[3];
        Ends(curves[0], s, e);
        EXPECT_NEAR(s[1], c.y, 1e-3);
        EXPECT_NEAR(e[1], c.y, 1e-3);
        EXPECT_NEAR(s[2], 100, 1e-3);
        EXPECT_NEAR(std::fabs(e[0] - s[0]), 800, 1e-2);
    }
}

// On a cylinder a line along the axis moves round the face, and an arc
// round it moves along the axis. Round the face the distance is taken in
// the face's tangent plane and brought back onto it (arc length R atan(d /
// R): 98.7 for 100 on a radius of 500).
TEST_F(OffsetCurves, OffsetsOnACylinderRunWithinTheFace) {
    tag_t face = QuarterCylinder();
    ASSERT_NE(face, NULL_TAG);
    const double a = kPi / 4;
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double centre[3] = {0, 0, 400};
    tag_t along = Line(500 * std::cos(a), 500 * std::sin(a), 100, 500 * std::cos(a), 500 * std::sin(a), 900);
    tag_t round = CURVE_create_arc(ES_create_matrix_in_part(m_part, m), centre, 500, 0.1, kPi / 2 - 0.1);
    OffsetBuilderPtr b = Builder(face, {Set({along}, "100"), Set({round}, "100")});
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    std::vector<tag_t> curves = AOCS_ask_curves(record);
    ASSERT_EQ(curves.size(), 2u);
    double s[3], e[3];
    Ends(curves[0], s, e);
    for (const double* p : {s, e}) {
        EXPECT_NEAR(std::hypot(p[0], p[1]), 500, 0.05);
        EXPECT_NEAR(std::fabs(std::atan2(p[1], p[0]) - a) * 500, 500 * std::atan(100.0 / 500), 0.05);
    }
    Ends(curves[1], s, e);
    for (const double* p : {s, e}) {
        EXPECT_NEAR(std::hypot(p[0], p[1]), 500, 0.05);
        EXPECT_NEAR(std::fabs(p[2] - 400), 100, 0.05);
    }
}

// The set's distance follows the expression its formula names: editing that
// expression moves the offset on update, and the curve keeps its tag.
TEST_F(OffsetCurves, OffsetsFollowTheirDistanceExpressionKeepingTheirTags) {
    tag_t top = TopOfBlock();
    EXP_expression* gap = EXP_create_exp(m_partTag, "Gap", "50", "mm");
    OffsetBuilderPtr b = Builder(top, {Set({Line(100, 250, 100, 900, 250, 100)}, "Gap")});
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    b.reset();
    tag_t curve = AOCS_ask_curves(record).at(0);
    EXP_edit_exp(m_partTag, gap, "120");
    UPDATE_do_update();
    ASSERT_EQ(AOCS_ask_curves(record).size(), 1u);
    EXPECT_EQ(AOCS_ask_curves(record)[0], curve);
    double s[3], e[3];
    Ends(curve, s, e);
    EXPECT_NEAR(s[1], 370, 1e-3);
}

// Pieces that run on within the angle tolerance make one curve, whichever
// way each input curve was drawn; a corner starts another; without joining
// every piece is a curve of its own.
TEST_F(OffsetCurves, JoiningMakesOneCurveOfEachSmoothRun) {
    tag_t top = TopOfBlock();
    struct Case {
        const char* name;
        bool corner;
        bool join;
        bool firstBackwards, secondBackwards;
        size_t curves;
        double y;  // of a joined straight offset: left of the way the first curve runs
    } cases[] = {{"straight, joined", false, true, false, false, 1, 130},
                 {"straight, first drawn backwards", false, true, true, false, 1, 70},
                 {"straight, second drawn backwards", false, true, false, true, 1, 130},
                 {"corner, joined", true, true, false, false, 2, 0},
                 {"straight, pieces", false, false, false, false, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double x1 = c.corner ? 500 : 900, y1 = c.corner ? 400 : 100;
        std::vector<tag_t> chain = {
            c.firstBackwards ? Line(500, 100, 100, 100, 100, 100) : Line(100, 100, 100, 500, 100, 100),
            c.secondBackwards ? Line(x1, y1, 100, 500, 100, 100) : Line(500, 100, 100, x1, y1, 100)};
        OffsetBuilderPtr b = Builder(top, {Set(chain, "30")});
        b->SetJoinOutput(c.join);
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
        std::vector<tag_t> curves = AOCS_ask_curves(record);
        ASSERT_EQ(curves.size(), c.curves);
        if (c.corner || !c.join) continue;
        double s[3], e[3];
        Ends(curves[0], s, e);
        EXPECT_NEAR(std::fabs(e[0] - s[0]), 800, 1e-6);
        EXPECT_NEAR(s[1], c.y, 1e-6);
        EXPECT_NEAR(e[1], c.y, 1e-6);
    }
}

TEST_F(OffsetCurves, OffsetsThatCannotBeMadeAnswerTheirCodeAndLeaveThePartAsItWas) {
    tag_t top = TopOfBlock();
    struct Case {
        const char* name;
        int code;
        bool face;
        std::vector<std::vector<double>> lines;  // one chain of lines each
        int method;
        bool project;
        bool skip;
        size_t kept;  // curves when it succeeds
    } cases[] = {
        {"no faces", AOCS_ERR_BAD_INPUT, false, {{100, 250, 100, 900, 250, 100}}, 0, true, false, 0},
        {"another method", AOCS_ERR_UNSUPPORTED, true, {{100, 250, 100, 900, 250, 100}}, 1, true, false, 0},
        {"input off the faces", AOCS_ERR_OFF_FACES, true, {{100, 250, 140, 900, 250, 140}}, 0, false, false, 0},
        {"offset beyond the faces", AOCS_ERR_FAILED, true, {{100, 250, 100, 900, 250, 100}, {100, 480, 100, 900, 480, 100}},
         0, true, false, 0},
        {"beyond the faces, skipped", 0, true, {{100, 250, 100, 900, 250, 100}, {100, 480, 100, 900, 480, 100}}, 0, true,
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = FREC_ask_all_frecs_of_part(m_cm).size();
        std::vector<tag_t> sets;
        for (const auto& l : c.lines) sets.push_back(Set({Line(l[0], l[1], l[2], l[3], l[4], l[5])}, "60"));
        OffsetBuilderPtr b = Builder(c.face ? top : NULL_TAG, sets);
        b->SetOffsetMethod(c.method);
        b->SetProjectInput(c.project);
        b->SetSkipFailedChains(c.skip);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), c.code);
        if (c.code) {
            EXPECT_EQ(record, nullptr);
            EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), before);
            std::vector<tag_t> curves;
            std::vector<QG_INTERVAL_t> intervals;
            EXPECT_EQ(b->Evaluate(&curves, &intervals), c.code);
            EXPECT_TRUE(curves.empty());
        } else {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(AOCS_ask_curves(record).size(), c.kept);
        }
    }
}

// Programs make and turn sets through the host's "Part" and
// "ExpressionSectionSet" interfaces; the builder's evaluation makes free
// kernel curves and no feature.
TEST_F(OffsetCurves, SetsThroughTheInterfacesAndEvaluationWithoutAFeature) {
    tag_t top = TopOfBlock();
    auto* part = static_cast<JAM::Part_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Part"));
    auto* sets = static_cast<JAM::ExpressionSectionSet_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("ExpressionSectionSet"));
    ASSERT_NE(part, nullptr);
    ASSERT_NE(sets, nullptr);
    EXP_create_exp(m_partTag, "Offset_Distance", "1", "mm");
    tag_t set = NULL_TAG;
    part->CreateExpressionSectionSet(m_partTag, Section({Line(100, 250, 100, 900, 250, 100)}), "40", "Offset_Distance",
                                     &set);
    // The part's own expression of that name stays; the set's takes another.
    EXPECT_STRNE(EXP_ask_name(AOCS_set_ask_distance(set)), "Offset_Distance");
    EXPECT_FALSE(EXP_ask_exp_visibility(AOCS_set_ask_distance(set)));
    sets->SetReverseDirection(set, true);
    EXPECT_TRUE(sets->GetReverseDirection(set));
    OffsetBuilderPtr b = Builder(top, {set});
    b->SetOptions(0, false, true, true, true, 0, true);
    const size_t before = FREC_ask_all_frecs_of_part(m_cm).size();
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    ASSERT_EQ(b->Evaluate(&curves, &intervals), 0);
    ASSERT_EQ(curves.size(), 1u);
    double p[3];
    QG_CURVE_eval(curves[0], intervals[0].value[0], 0, p);
    EXPECT_NEAR(p[1] * 1000, 210, 1e-3);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), before);
    QG_ENTITY_delete(1, &curves[0]);
}

}  // namespace offset_curve_in_face_test
