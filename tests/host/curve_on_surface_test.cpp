// Curve-on-surface features: a curve through points given on faces by
// normalised parameters, lying on the faces between the points (a curved
// face too), following its face when the body changes with its tag kept,
// read back from a saved part; inputs the build cannot use are refused and
// leave nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../feature/block_feature.h"
#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_on_surface.h"
#include "vemo/curve_on_surface_builder.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;
using ModlCurveJA::CurveOnSurfaceBuilder;

namespace {

struct CosFxPoint {
    double u, v;
};

class CurveOnSurfaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_path = ::testing::TempDir() + "curve_on_surface.prt";
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }

    // The face of the body whose middle lies at the height wanted (mm), or
    // strictly between two heights.
    static tag_t FaceAt(tag_t body, double lowZ, double highZ) {
        for (tag_t face : BODY_ask_faces(body)) {
            double at[3];
            if (!COS_ask_point_position({face, 0.5, 0.5}, at)) continue;
            if (at[2] > lowZ && at[2] < highZ) return face;
        }
        return NULL_TAG;
    }

    FEATURE_RECORD* Make(tag_t face, const std::vector<CosFxPoint>& points) {
        CurveOnSurfaceBuilder* b = CurveOnSurfaceBuilder::Create(m_cm, nullptr);
        SC_add_faces_rule(b->GetFaceCollector(), {face});
        for (const CosFxPoint& p : points) b->AddPointConstraint(face, p.u, p.v);
        b->SetFitDegree(7);
        b->SetFitContinuity(1);
        tag_t made = JAX_commit_builder(b);
        JAX_destroy_builder(b);
        return FREC_ask_frec_of_object(made);
    }

    static double Length(tag_t curve) {
        EVC_p_t e = nullptr;
        EXPECT_EQ(EVC_initialize(curve, &e), 0);
        double limits[2], length = 0.0;
        EVC_ask_curve_limits(e, limits);
        EVC_ask_arc_length(e, limits[0], limits[1], &length);
        EVC_free(e);
        return length;
    }

    // The largest distance of the curve's sampled points from the cylinder's
    // surface (axis along z through the origin).
    static double OffCylinder(tag_t curve, double radius) {
        EVC_p_t e = nullptr;
        EVC_initialize(curve, &e);
        double limits[2], worst = 0.0;
        EVC_ask_curve_limits(e, limits);
        for (int i = 0; i <= 50; ++i) {
            double at[3];
            EVC_evaluate(e, 0, limits[0] + (limits[1] - limits[0]) * i / 50.0, at, nullptr);
            worst = std::max(worst, std::fabs(std::hypot(at[0], at[1]) - radius));
        }
        EVC_free(e);
        return worst;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
};

// On a cylinder the curve through three points bends with the surface: it
// passes through each point and every point of it lies on the cylinder,
// where a spline through the points alone would cut inside it.
TEST_F(CurveOnSurfaceFixture, TheCurvePassesThroughItsPointsAndLiesOnACurvedFace) {
    const double radius = 2000.0;
    tag_t body = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t k = 0;
        QG_BODY_create_solid_cyl(2.0, 1.2, &frame, &k);
        return k;
    });
    tag_t side = FaceAt(body, 1.0, 1199.0);
    ASSERT_NE(side, NULL_TAG);
    const std::vector<CosFxPoint> points = {{0.05, 0.2}, {0.1, 0.5}, {0.15, 0.8}};
    FEATURE_RECORD* record = Make(side, points);
    ASSERT_TRUE(COS_is_feature(record));
    tag_t curve = COS_ask_curve(record);
    ASSERT_TRUE(CURVE_is_curve(curve));
    for (const CosFxPoint& p : points) {
        double at[3], distance = -1.0;
        ASSERT_TRUE(COS_ask_point_position({side, p.u, p.v}, at));
        EXPECT_NEAR(std::hypot(at[0], at[1]), radius, 1e-6);
        ASSERT_TRUE(MODL_ask_distance_to_point(curve, at, &distance));
        EXPECT_LT(distance, 0.01) << p.u;
    }
    EXPECT_LT(OffCylinder(curve, radius), 0.01);
    EXPECT_EQ(CM_ask_curves_of_feature(record), (std::vector<tag_t>{curve}));
}

// A point given by position comes back as the same position.
TEST_F(CurveOnSurfaceFixture, APositionOnTheFaceRoundTripsThroughItsParameters) {
    tag_t face = PlateFx::SheetFace(0, 0, 1000, 600);
    const double cases[][3] = {{0, 0, 0}, {1000, 600, 0}, {250, 450, 0}, {700, 100, 0}};
    for (const auto& c : cases) {
        COS_point_s point;
        ASSERT_TRUE(COS_ask_point_on_face(face, c, &point));
        double back[3];
        ASSERT_TRUE(COS_ask_point_position(point, back));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c[i], 1e-6) << c[0] << "," << c[1];
    }
    COS_point_s none;
    EXPECT_FALSE(COS_ask_point_on_face(NULL_TAG, cases[0], &none));
}

// The block's top face grows and shrinks: the curve between the same
// normalised points follows it, keeps its tag, and reads back the same from
// the saved part.
TEST_F(CurveOnSurfaceFixture, TheCurveFollowsItsFaceAndSurvivesTheFile) {
    const double origin[3] = {-50, -50, 0}, corner[3] = {50, 50, 100};
    FEATURE_RECORD* block = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, origin, corner);
    tag_t top = FaceAt(FREC_ask_body(block), 99.0, 101.0);
    ASSERT_NE(top, NULL_TAG);
    FEATURE_RECORD* record = Make(top, {{0.0, 0.5}, {1.0, 0.5}});
    tag_t curve = COS_ask_curve(record);
    EXPECT_NEAR(Length(curve), 100.0, 1e-6);

    const double smaller[3] = {10, 10, 60};
    BLOCK_edit(block, BLOCK_KIND_TWO_POINTS, origin, smaller);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(COS_ask_curve(record), curve);
    EXPECT_NEAR(Length(curve), 60.0, 1e-6);
    double end[3] = {-20, -20, 60}, distance = -1.0;  // the top face's middle
    ASSERT_TRUE(MODL_ask_distance_to_point(curve, end, &distance));
    EXPECT_LT(distance, 1e-6);

    PART_save(m_part);
    PART_close_all();
    PART_part* reopened = PART_open(m_path);
    ASSERT_NE(reopened, nullptr);
    FEATURE_RECORD* again = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(reopened)))
        if (COS_is_feature(r)) again = r;
    ASSERT_NE(again, nullptr);
    COS_inputs_s in = COS_ask(again);
    ASSERT_EQ(in.points.size(), 2u);
    EXPECT_DOUBLE_EQ(in.points[1].u, 1.0);
    EXPECT_EQ(in.fitDegree, 7);
    EXPECT_EQ(in.fitContinuity, 1);
    EXPECT_NEAR(Length(COS_ask_curve(again)), 60.0, 1e-6);
}

// Inputs the build cannot use fail the commit with their code and leave no
// feature behind.
TEST_F(CurveOnSurfaceFixture, RefusedInputsLeaveNoFeature) {
    tag_t face = PlateFx::SheetFace(0, 0, 1000, 600);
    struct Case {
        const char* what;
        std::vector<CosFxPoint> points;
        int degree, continuity;
        double distance;
        int code;
    };
    const Case cases[] = {
        {"one point", {{0.5, 0.5}}, 7, 1, 0.01, COS_ERR_BAD_INPUT},
        {"coincident points", {{0.5, 0.5}, {0.5, 0.5}}, 7, 1, 0.01, COS_ERR_BAD_INPUT},
        {"off the face", {{0.5, 0.5}, {1.5, 0.5}}, 7, 1, 0.01, COS_ERR_BAD_INPUT},
        {"degree 0", {{0.1, 0.5}, {0.9, 0.5}}, 0, 1, 0.01, COS_ERR_BAD_INPUT},
        {"continuity 3", {{0.1, 0.5}, {0.9, 0.5}}, 7, 3, 0.01, COS_ERR_BAD_INPUT},
        {"no distance tolerance", {{0.1, 0.5}, {0.9, 0.5}}, 7, 1, 0.0, 674028},
    };
    for (const Case& c : cases) {
        CurveOnSurfaceBuilder* b = CurveOnSurfaceBuilder::Create(m_cm, nullptr);
        SC_add_faces_rule(b->GetFaceCollector(), {face});
        for (const CosFxPoint& p : c.points) b->AddPointConstraint(face, p.u, p.v);
        b->SetFitDegree(c.degree);
        b->SetFitContinuity(c.continuity);
        b->SetDistanceTolerance(c.distance);
        try {
            JAX_commit_builder(b);
            ADD_FAILURE() << c.what;
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), c.code) << c.what;
        }
        JAX_destroy_builder(b);
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm)) EXPECT_FALSE(COS_is_feature(r)) << c.what;
    }
    EXPECT_THROW(CurveOnSurfaceBuilder::Create(m_cm, Fx::MakeBlock(m_cm, "10")), Error::Exception);
}

}  // namespace
