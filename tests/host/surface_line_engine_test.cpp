// Surface lines on a cylindrical plate of radius 2000, 60 degrees wide and
// 1200 long (axis along x, the top at z 2000): where each kind of line runs,
// its chord depth, the family spacing, what a plane face and bad inputs give,
// the construction curves, and the Dupin analysis of the plate.
#include <gtest/gtest.h>

#include "curve_points.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/surface_line.h"

namespace surfline_engine_test {

using namespace Vemo;
using namespace Vemo::ModlCurve;

const double kSlPi = 3.14159265358979323846;
const double kSlRadius = 2000, kSlLength = 1200;
// The sagitta of a 60 degree arc of the plate.
const double kSlArcDepth = kSlRadius * (1 - std::cos(kSlPi / 6));

struct SlPoint {
    double x, y, z;
};

std::vector<SlPoint> slAlong(tag_t curve, int n = 33) {
    std::vector<SlPoint> out;
    for (const auto& p : keelform_test::PointsAlongCurve(curve, n)) out.push_back({p[0], p[1], p[2]});
    return out;
}

// The angle around the axis from the top (radians) and the distance from it.
double slTheta(const SlPoint& p) { return std::atan2(-p.y, p.z); }
double slRadiusOf(const SlPoint& p) { return std::sqrt(p.y * p.y + p.z * p.z); }

class SurfaceLineEngineFx : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "surface_line_engine.prt").c_str(), PART_UNITS_METRIC);
        m_scale = PART_ask_kernel_scale(m_part);
        m_face = CylinderFace();
    }
    void TearDown() override { PART_close_all(); }

    // The plate: the arc from -30 to +30 degrees about the top, swept along x
    // from 0 to 1200.
    tag_t CylinderFace() {
        const double s = m_scale;
        const double a = kSlPi / 6;
        QG_AXIS2_sf_t c = {{0, 0, 0}, {1, 0, 0}, {0, std::sin(a), std::cos(a)}};
        tag_t arc = NULL_TAG, body = NULL_TAG;
        QG_CIRCLE_create(&c, kSlRadius * s, &arc);
        QG_INTERVAL_t interval = {{0, kSlPi / 3}};
        const double path[3] = {kSlLength * s, 0, 0};
        QG_BODY_create_prism(1, &arc, &interval, path, &body);
        QG_ENTITY_delete(1, &arc);
        SOLID_create_free_body(m_part, body);
        return OnlyFace(body);
    }
    tag_t PlaneFace() {
        const double s = m_scale;
        tag_t line = NULL_TAG, body = NULL_TAG;
        const double origin[3] = {0, 0, 0}, along[3] = {0, 1, 0};
        QG_LINE_create(origin, along, &line);
        QG_INTERVAL_t interval = {{0, 1000 * s}};
        const double path[3] = {1000 * s, 0, 0};
        QG_BODY_create_prism(1, &line, &interval, path, &body);
        QG_ENTITY_delete(1, &line);
        SOLID_create_free_body(m_part, body);
        return OnlyFace(body);
    }
    static tag_t OnlyFace(tag_t body) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(body, &n, &faces);
        EXPECT_EQ(1, n);
        tag_t face = n > 0 ? faces[0] : NULL_TAG;
        SM_free(faces);
        return face;
    }
    // Saves the part, closes and reopens it, and gives back the curves of
    // the reopened part by their order of creation.
    std::vector<tag_t> Reopen(std::size_t count) {
        const std::string path = ::testing::TempDir() + "surface_line_engine_saved.prt";
        PART_save_as(m_part, path);
        PART_close_all();
        m_part = PART_open(path.c_str());
        std::vector<tag_t> curves;
        curves = keelform_test::CurvesOfPart(m_part);
        EXPECT_EQ(count, curves.size());
        return curves;
    }

    PART_part* m_part = nullptr;
    double m_scale = 0.001;
    tag_t m_face = NULL_TAG;
    const double m_tol = 0.01, m_angTol = 0.5;
};

// Single lines through the middle of the plate, per direction field: where
// they run and how deep they are.
TEST_F(SurfaceLineEngineFx, SingleLinesFollowTheirField) {
    struct Case {
        const char* name;
        std::function<SurfaceLineEngine*(const tag_t*)> make;
        bool straight;  // along x, else an arc across at x 600
    };
    const double zero[3] = {0, 0, 0};
    const double limit = 1e6;
    const std::vector<Case> cases = {
        {"MinimumCurvature", [&](const tag_t* f) {
             return SurfaceLineMarchingMinCurvatureFactory::Create(0, m_tol, m_angTol, 1, f, zero, nullptr, 3, limit);
         }, true},
        {"MaximumCurvature", [&](const tag_t* f) {
             return SurfaceLineMarchingMaxCurvatureFactory::Create(0, m_tol, m_angTol, 1, f, zero, nullptr, 4, limit);
         }, false},
        {"Asymptote", [&](const tag_t* f) {
             return SurfaceLineMarchingAsymptoteFactory::Create(0, m_tol, m_angTol, 1, f, zero, nullptr, 8, limit, 0);
         }, true},
        {"Highlight", [&](const tag_t* f) {
             return SurfaceLineMarchingHighlightFactory::Create(0, m_tol, m_angTol, 1, f, zero, nullptr, 5, limit);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SurfaceLineEngine> engine(c.make(&m_face));
        std::vector<tag_t> curves;
        ASSERT_EQ(0, engine->CreateSurfaceLineCurve(curves));
        ASSERT_EQ(1u, curves.size());
        const double depth = engine->GetMaximumChordDepth();
        if (c.straight) {
            EXPECT_NEAR(0.0, depth, 1e-6);
            const std::vector<SlPoint> p = slAlong(curves[0]);
            EXPECT_NEAR(0.0, std::min(p.front().x, p.back().x), 1e-6);
            EXPECT_NEAR(kSlLength, std::max(p.front().x, p.back().x), 1e-6);
            for (const SlPoint& q : p) {
                EXPECT_NEAR(0.0, q.y, 1e-6);
                EXPECT_NEAR(kSlRadius, q.z, 1e-6);
            }
        } else {
            EXPECT_NEAR(kSlArcDepth, depth, kSlArcDepth * 1e-6);
            for (const SlPoint& q : slAlong(curves[0])) {
                EXPECT_NEAR(600.0, q.x, 1e-6);
                EXPECT_NEAR(kSlRadius, slRadiusOf(q), 1e-6);
            }
            const std::vector<SlPoint> p = slAlong(curves[0]);
            EXPECT_NEAR(kSlPi / 3, std::fabs(slTheta(p.front()) - slTheta(p.back())), 1e-9);
        }
        EXPECT_NEAR(depth, SurfaceLineChordDepth(curves[0]), depth * 1e-9 + 1e-9);
        SurfaceLineUtils::DeleteOrvoTagList(engine->TemporaryCurves());
    }
}

// The curves the engine makes are curves of the part: saved and reopened
// they keep their shape (an arc of the plate, 267.95 deep).
TEST_F(SurfaceLineEngineFx, MaximumCurvatureArcSurvivesSaveAndReopen) {
    const double zero[3] = {0, 0, 0};
    std::unique_ptr<SurfaceLineEngine> engine(
        SurfaceLineMarchingMaxCurvatureFactory::Create(0, m_tol, m_angTol, 1, &m_face, zero, nullptr, 4, 1e6));
    std::vector<tag_t> curves;
    ASSERT_EQ(0, engine->CreateSurfaceLineCurve(curves));
    engine.reset();
    const std::vector<tag_t> reopened = Reopen(1);
    ASSERT_EQ(1u, reopened.size());
    EXPECT_NEAR(kSlArcDepth, SurfaceLineChordDepth(reopened[0]), kSlArcDepth * 1e-6);
    for (const SlPoint& q : slAlong(reopened[0])) EXPECT_NEAR(kSlRadius, slRadiusOf(q), 1e-6);
}

// Planes through the flow direction and the start normal, offset apart: with
// the flow around the plate they are the planes x = 600 + k 250, each giving
// one arc.
TEST_F(SurfaceLineEngineFx, ParallelPlanesAreOffsetApart) {
    const double around[3] = {0, 1, 0};
    std::unique_ptr<SurfaceLineEngine> engine(SurfaceLineMarchingPlanarFactory::Create(
        0, m_tol, m_angTol, 1, &m_face, around, nullptr, 2, 250.0, 15.0, 3.0, true, 1e6));
    std::vector<tag_t> curves;
    ASSERT_EQ(0, engine->CreateSurfaceLineCurve(curves));
    ASSERT_EQ(5u, curves.size());
    std::vector<double> planes;
    for (tag_t c : curves) {
        const std::vector<SlPoint> p = slAlong(c);
        for (const SlPoint& q : p) {
            EXPECT_NEAR(p.front().x, q.x, 1e-6);
            EXPECT_NEAR(kSlRadius, slRadiusOf(q), 1e-6);
        }
        planes.push_back(p.front().x);
    }
    std::sort(planes.begin(), planes.end());
    for (std::size_t i = 0; i < planes.size(); ++i) EXPECT_NEAR(100.0 + 250.0 * i, planes[i], 1e-6);
    EXPECT_NEAR(kSlArcDepth, engine->GetMaximumChordDepth(), kSlArcDepth * 1e-6);
    // The construction (the planes' common normal) is made blanked and
    // deleted with its list.
    ASSERT_NE(nullptr, engine->TemporaryCurves());
    const std::vector<tag_t> construction = engine->TemporaryCurves()->tags;
    ASSERT_EQ(1u, construction.size());
    EXPECT_TRUE(DISP_is_blanked(construction[0]));
    SurfaceLineUtils::DeleteOrvoTagList(engine->TemporaryCurves());
    EXPECT_EQ(nullptr, engine->TemporaryCurves());
    EXPECT_EQ(nullptr, OM::TAG_ask_pointer_of_tag(construction[0]));
    for (tag_t c : curves) EXPECT_NE(nullptr, OM::TAG_ask_pointer_of_tag(c));
}

// Marching at an angle to the minimum-curvature direction: at 0 degrees the
// family is the plate's straight rulings, 300 apart along the surface from
// the middle; shown construction stays shown.
TEST_F(SurfaceLineEngineFx, MarchingFamilyIsOffsetApartOnTheSurface) {
    const double zero[3] = {0, 0, 0};
    std::unique_ptr<SurfaceLineEngine> engine(SurfaceLineMarchingAngleFactory::Create(
        0, m_tol, m_angTol, 1, &m_face, zero, nullptr, 0, 300.0, 0.0, 2.0, false, 1e6));
    std::vector<tag_t> curves;
    ASSERT_EQ(0, engine->CreateSurfaceLineCurve(curves));
    // Arc length 2000 * 60 degrees = 2094: lines at -900..900 along it.
    ASSERT_EQ(7u, curves.size());
    std::vector<double> arcs;
    for (tag_t c : curves) {
        const std::vector<SlPoint> p = slAlong(c);
        for (const SlPoint& q : p) EXPECT_NEAR(slTheta(p.front()), slTheta(q), 1e-9);
        EXPECT_NEAR(kSlLength, std::fabs(p.back().x - p.front().x), 1e-6);
        arcs.push_back(kSlRadius * slTheta(p.front()));
    }
    std::sort(arcs.begin(), arcs.end());
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const double expected = -900.0 + 300.0 * i;
        EXPECT_NEAR(expected, arcs[i], 1e-6 * std::fabs(expected) + 1e-9);
    }
    EXPECT_NEAR(0.0, engine->GetMaximumChordDepth(), 1e-6);
    ASSERT_NE(nullptr, engine->TemporaryCurves());
    ASSERT_EQ(1u, engine->TemporaryCurves()->tags.size());
    EXPECT_FALSE(DISP_is_blanked(engine->TemporaryCurves()->tags[0]));
}

// Pressure lines are minimum-curvature lines spaced by the normal's turn:
// every 12 degrees across a 60 degree plate gives five.
TEST_F(SurfaceLineEngineFx, PressureLinesAreSpacedByNormalTurn) {
    const double zero[3] = {0, 0, 0};
    std::unique_ptr<SurfaceLineEngine> engine(
        SurfaceLinePressureLinesFactory::Create(0, m_tol, m_angTol, 1, &m_face, zero, nullptr, -1, 12.0, 1e6));
    std::vector<tag_t> curves;
    ASSERT_EQ(0, engine->CreateSurfaceLineCurve(curves));
    ASSERT_EQ(5u, curves.size());
    std::vector<double> turns;
    for (tag_t c : curves) turns.push_back(slTheta(slAlong(c).front()) * 180 / kSlPi);
    std::sort(turns.begin(), turns.end());
    for (std::size_t i = 0; i < turns.size(); ++i) EXPECT_NEAR(-24.0 + 12.0 * i, turns[i], 1e-6);
}

// A geodesic of the plate unrolls straight: in the developed plane (x, R
// theta) its points lie on the line from its start along the flow.
TEST_F(SurfaceLineEngineFx, GeodesicUnrollsStraight) {
    const double diagonal[3] = {1, 1, 0};
    std::unique_ptr<SurfaceLineEngine> engine(
        SurfaceLineMarchingGeodesicFactory::Create(0, m_tol, m_angTol, 1, &m_face, diagonal, nullptr, -1, 1e6));
    std::vector<tag_t> curves;
    ASSERT_EQ(0, engine->CreateSurfaceLineCurve(curves));
    ASSERT_EQ(1u, curves.size());
    const std::vector<SlPoint> p = slAlong(curves[0], 65);
    // Through the middle (600, 0) at 45 degrees in the development: s = -(x - 600).
    for (const SlPoint& q : p) {
        EXPECT_NEAR(kSlRadius, slRadiusOf(q), 1e-6);
        EXPECT_NEAR(-(q.x - 600.0), kSlRadius * slTheta(q), 1e-6 * 600);
    }
    // It runs from one long edge to the other: 2 x 600 along x.
    EXPECT_NEAR(1200.0, std::fabs(p.back().x - p.front().x), 1e-6 * 1200);
}

// What gives no lines or is refused: a plane face (flatter than any limit),
// a plate flatter than its planar radius limit, and the family inputs a
// march cannot take. Nothing is made.
TEST_F(SurfaceLineEngineFx, NoLinesAndBadInputs) {
    const tag_t plane = PlaneFace();
    const double zero[3] = {0, 0, 0}, around[3] = {0, 1, 0};
    struct Case {
        const char* name;
        std::function<SurfaceLineEngine*()> make;
        int returned;  // 0 when raised
        int raised;
    };
    const std::vector<Case> cases = {
        {"plane face", [&] {
             return SurfaceLineMarchingMinCurvatureFactory::Create(0, m_tol, m_angTol, 1, &plane, zero, nullptr, 3, 1e6);
         }, SURFLINE_ERR_NO_LINES, 0},
        {"plate flatter than the limit", [&] {
             return SurfaceLineMarchingMaxCurvatureFactory::Create(0, m_tol, m_angTol, 1, &m_face, zero, nullptr, 4, 1500.0);
         }, SURFLINE_ERR_NO_LINES, 0},
        {"no faces", [&] {
             return SurfaceLineMarchingMaxCurvatureFactory::Create(0, m_tol, m_angTol, 0, nullptr, zero, nullptr, 4, 1e6);
         }, SURFLINE_ERR_NO_LINES, 0},
        {"offset at the tolerance", [&] {
             return SurfaceLineMarchingPlanarFactory::Create(0, m_tol, m_angTol, 1, &m_face, around, nullptr, 2, m_tol,
                                                             15.0, 3.0, true, 1e6);
         }, 0, SURFLINE_ERR_BAD_OFFSET},
        {"divisions below one", [&] {
             return SurfaceLineMarchingAngleFactory::Create(0, m_tol, m_angTol, 1, &m_face, zero, nullptr, 0, 300.0,
                                                            15.0, 0.9, true, 1e6);
         }, 0, SURFLINE_ERR_BAD_DIVISIONS},
        {"radius limit at the tolerance", [&] {
             return SurfaceLineMarchingMinCurvatureFactory::Create(0, m_tol, m_angTol, 1, &m_face, zero, nullptr, 3, m_tol);
         }, 0, SURFLINE_ERR_BAD_RADIUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = keelform_test::CurvesOfPart(m_part).size();
        std::unique_ptr<SurfaceLineEngine> engine(c.make());
        std::vector<tag_t> curves;
        if (c.raised) {
            try {
                engine->CreateSurfaceLineCurve(curves);
                ADD_FAILURE() << "no error raised";
            } catch (Error::Exception& e) {
                EXPECT_EQ(c.raised, e.askCode());
                e.Acknowledge();
            }
        } else {
            EXPECT_EQ(c.returned, engine->CreateSurfaceLineCurve(curves));
        }
        EXPECT_TRUE(curves.empty());
        EXPECT_EQ(0.0, engine->GetMaximumChordDepth());
        EXPECT_EQ(before, keelform_test::CurvesOfPart(m_part).size());
    }
    EXPECT_STREQ("No surface line could be made on the faces.", ERROR_decode(SURFLINE_ERR_NO_LINES));
}

// The Dupin analysis of the plate anywhere on it: curvature 1/2000 across,
// none along; a plane is planar everywhere.
TEST_F(SurfaceLineEngineFx, DupinGivesThePrincipalCurvatures) {
    ModlAO::DupinBuilder* dupin = ModlAO::DupinBuilder::Create(OM_ask_object_tag(m_part));
    ASSERT_NE(nullptr, dupin);
    dupin->SetFace(m_face);
    const double near[3] = {300, 500, 3000};
    dupin->SetPoint(near);
    ASSERT_EQ(0, dupin->Evaluate());
    EXPECT_NEAR(1.0 / kSlRadius, dupin->GetMaximumCurvature(), 1e-15);
    EXPECT_NEAR(0.0, dupin->GetMinimumCurvature(), 1e-15);
    EXPECT_EQ(ModlAO::DupinBuilder::PARABOLIC, dupin->GetIndicatrix());
    double along[3], p[3];
    dupin->GetMinimumDirection(along);
    EXPECT_NEAR(1.0, std::fabs(along[0]), 1e-12);
    dupin->GetFacePoint(p);
    EXPECT_NEAR(300.0, p[0], 1e-9);
    EXPECT_NEAR(kSlRadius, std::sqrt(p[1] * p[1] + p[2] * p[2]), 1e-9);

    dupin->SetFace(PlaneFace());
    ASSERT_EQ(0, dupin->Evaluate());
    EXPECT_EQ(0.0, dupin->GetMaximumCurvature());
    EXPECT_EQ(ModlAO::DupinBuilder::PLANAR, dupin->GetIndicatrix());
    dupin->SetFace(NULL_TAG);
    EXPECT_EQ(670156, dupin->Evaluate());
    OM::OM_delete_object(dupin);
}

}  // namespace surfline_engine_test
