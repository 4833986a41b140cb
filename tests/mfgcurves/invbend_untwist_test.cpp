// The inverse-bending engine's cut faces of a twisted bar, developed flat
// about its start edge, and the profile's cross-section that gives the
// neutral distance of the centre-line and neutral-axis methods.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/loft.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace invbend_untwist_test {

using namespace Vemo;

class InvbendUntwist : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = PlateFx::NewPart("invbend_untwist");
        m_feature = Ship::InverseBendingLinesFactory::Create();
        m_feature->SetBaselineFaceIdentifier("BASELINE");
        m_feature->SetOppositeFaceIdentifier("MARKING");
        m_feature->SetMaximumPlaneDeviation(1.0);
        m_feature->SetMaximumTwistAngle(10.0);
    }
    void TearDown() override {
        OM::OM_delete_object(m_feature);
        PART_close_all();
    }

public:
    static int Bodies() {
        int n = 0;
        tag_t* list = nullptr;
        QG_SESSION_ask_bodies(&n, &list);
        SM_free(list);
        return n;
    }
    PART_part* m_part = nullptr;
    Ship::InverseBendingLines* m_feature = nullptr;
};

double InvbendUntwistDistance(const Math::Point3& a, const Math::Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A bar whose web turns by 5 degrees over its length is developed into one
// planar face through its start edge; the boundaries the engine goes on
// with are the developed ones, as long as the twisted curves.
TEST_F(InvbendUntwist, TwistedBarIsDevelopedIntoOnePlanarFaceThroughItsStartEdge) {
    const std::array<tag_t, 2> curves = PlateFx::TwistedBarCurves(5);
    Ship::SptCurveEvaluator twistedBase, twistedRim;
    ASSERT_TRUE(twistedBase.Initialize(curves[0]));
    ASSERT_TRUE(twistedRim.Initialize(curves[1]));
    const int bodiesBefore = Bodies();
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    ASSERT_TRUE(beam.baseEvaluator.Initialize(curves[0]));
    ASSERT_TRUE(beam.rimEvaluator.Initialize(curves[1]));
    try {
        beam.BuildCutFaces();
    } catch (Error::Exception& e) {
        e.Acknowledge();
        FAIL() << "raised " << e.askCode() << " " << e.askText();
    }
    EXPECT_TRUE(beam.profileTwisted);
    ASSERT_EQ(1u, beam.cutFaces.size());
    tag_t surf = NULL_TAG;
    ASSERT_EQ(0, QG_FACE_ask_surf(beam.cutFaces[0], &surf));
    EXPECT_EQ(QG_CLASS_plane, Ship::Kernel::ClassOf(surf));
    // The developed boundaries start where the twisted ones do and keep
    // their lengths.
    for (const auto& pair : {std::make_pair(&beam.baseEvaluator, &twistedBase),
                             std::make_pair(&beam.rimEvaluator, &twistedRim)}) {
        EXPECT_NEAR(0, InvbendUntwistDistance(pair.first->Evaluate(0.0).position, pair.second->Evaluate(0.0).position),
                    0.01);
        EXPECT_NEAR(1.0, pair.first->GetLength() / pair.second->GetLength(), 0.001);
    }
    // Both lie in the plane of the face, as does the start edge between them.
    double middle[3], normal[3];
    QGP_FACE_GetMidFaceNormal(beam.cutFaces[0], middle, normal);
    for (const Ship::SptCurveEvaluator* e : {&beam.baseEvaluator, &beam.rimEvaluator})
        for (double t : {0.0, 0.5, 1.0}) {
            const Math::Point3 p = e->Evaluate(t).position;
            const double d[3] = {p.x * 0.001 - middle[0], p.y * 0.001 - middle[1], p.z * 0.001 - middle[2]};
            EXPECT_NEAR(0, Ship::Kernel::Dot(d, normal) * 1000, 0.01) << t;
        }
    beam.Reset();
    EXPECT_EQ(bodiesBefore, Bodies());
}

// Which sheet is developed: the loft while the twist stays within the limit
// (at most 15 degrees), else the sheet the start edge sweeps along the base.
// Both lie flat through the start edge; the loft's development leans out of
// the base's plane as the web's tangent plane does along the start edge,
// the swept sheet's stays in it.
TEST_F(InvbendUntwist, OverTheTwistLimitTheSweptSheetIsDeveloped) {
    struct Case {
        double twist, limit;
        bool swept;
    } cases[] = {{5, 10, false}, {5, 3, true}, {20, 30, true}, {12, 30, false}};
    for (const Case& c : cases) {
        m_feature->SetMaximumTwistAngle(c.limit);
        const std::array<tag_t, 2> curves = PlateFx::TwistedBarCurves(c.twist);
        const int bodiesBefore = Bodies();
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        ASSERT_TRUE(beam.baseEvaluator.Initialize(curves[0]));
        ASSERT_TRUE(beam.rimEvaluator.Initialize(curves[1]));
        ASSERT_EQ(0, PlateFx::CodeOf([&] { beam.BuildCutFaces(); })) << c.twist << " " << c.limit;
        EXPECT_TRUE(beam.profileTwisted) << c.twist;
        const double far = std::fabs(beam.rimEvaluator.Evaluate(1.0).position.y);
        if (c.swept)
            EXPECT_NEAR(0, far, 0.01) << c.twist << " " << c.limit;
        else
            EXPECT_GT(far, 1.0) << c.twist << " " << c.limit;
        beam.Reset();
        EXPECT_EQ(bodiesBefore, Bodies()) << c.twist << " " << c.limit;
    }
}

// The sheet swept by the start line along the base: made along a curve,
// refused with the kernel's code for a base that is no curve, whose wire
// cannot be made; nothing of the sweep is left behind either way.
TEST_F(InvbendUntwist, SweptSheetKeepsTheCodeOfAWireThatCannotBeMade) {
    const std::array<tag_t, 2> curves = PlateFx::TwistedBarCurves(5);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    ASSERT_TRUE(beam.baseEvaluator.Initialize(curves[0]));
    ASSERT_TRUE(beam.rimEvaluator.Initialize(curves[1]));
    const Math::Point3 baseStart = beam.baseEvaluator.Evaluate(0.0).position,
                       rimStart = beam.rimEvaluator.Evaluate(0.0).position;
    struct Case {
        const char* what;
        tag_t base;
        int code;
    } cases[] = {{"base curve", curves[0], 0}, {"no base curve", NULL_TAG, MODL_ERR_NO_EVALUATOR}};
    for (const Case& c : cases) {
        const int bodiesBefore = Bodies();
        tag_t body = NULL_TAG;
        EXPECT_EQ(c.code, beam.CreateSweptMarkingSheet(baseStart, rimStart, c.base, &body))
            << c.what;
        EXPECT_EQ(c.code == 0, body != NULL_TAG) << c.what;
        if (body) QG_ENTITY_delete(1, &body);
        EXPECT_EQ(bodiesBefore, Bodies()) << c.what;
    }
}

// The face and straight edge a development starts from, and the codes of
// sheets that cannot give them.
TEST_F(InvbendUntwist, OnlyOneFaceWithAStraightStartEdgeIsDeveloped) {
    const std::array<tag_t, 2> curves = PlateFx::TwistedBarCurves(5);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    ASSERT_TRUE(beam.baseEvaluator.Initialize(curves[0]));
    ASSERT_TRUE(beam.rimEvaluator.Initialize(curves[1]));
    const tag_t loft = beam.CreateLoftedSheet(curves[0], curves[1]);
    const QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t disc = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_create_sheet_circle(0.1, &basis, &disc));
    struct Case {
        const char* what;
        tag_t body;
        int code;
    } cases[] = {{"loft", loft, 0},
                 {"two faces", PlateFx::FlatPlate(), 3686106},
                 {"no straight edge", disc, 3686107},
                 {"no body", NULL_TAG, 671385}};
    for (const Case& c : cases) {
        tag_t face = NULL_TAG, edge = NULL_TAG;
        EXPECT_EQ(c.code, beam.FindUntwistFaceAndEdge(c.body, &face, &edge)) << c.what;
        if (c.code) continue;
        // The start edge: from the base's start to the rim's.
        ASSERT_NE(NULL_TAG, edge);
        double mid[3];
        QGP_EDGE_get_mid_point(edge, mid);
        const Math::Point3 b = beam.baseEvaluator.Evaluate(0).position, r = beam.rimEvaluator.Evaluate(0).position;
        EXPECT_NEAR((b.x + r.x) / 2, mid[0] * 1000, 0.01);
        EXPECT_NEAR((b.z + r.z) / 2, mid[2] * 1000, 0.01);
    }

    // A developed face that is no four-sided sheet: its count is named.
    const tag_t pentagon = PlateFx::KernelFaceFacing(
        PlateFx::PolygonPrism({{0, 0}, {100, 0}, {120, 60}, {50, 100}, {-20, 60}}, 50), 0, -1, 0);
    tag_t top = NULL_TAG, base = NULL_TAG;
    int code = 0;
    std::string text;
    try {
        beam.FindUntwistedBoundaryCurves(pentagon, &top, &base);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
        text = e.askText();
    }
    EXPECT_EQ(3686108, code);
    EXPECT_NE(std::string::npos, text.find("(number of vertices 5)")) << text;
    EXPECT_EQ(NULL_TAG, top);
}

// The cross-section is cut across the base at its middle, and where the
// profile is missing there, at the next parameter of the search: 0.3, or
// deeper on the far side; none inside [0.1, 0.9] stops with 670461.
TEST_F(InvbendUntwist, SectionAtTheMiddleOrTheNextParameterThatCutsTheProfile) {
    struct Case {
        double y0, y1;  // the bar's extent along the base (of 0 .. 1000)
        int code;
        double at;  // the section's base parameter
    } cases[] = {{0, 1000, 0, 0.5}, {0, 400, 0, 0.3}, {840, 1000, 0, 0.85}, {0, 50, 670461, 0}};
    int n = 0;
    for (const Case& c : cases) {
        // The bar lies along y from 0; the base runs from -y0 to 1000 - y0.
        const tag_t bar = PlateFx::MakeBody(
            [c] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, c.y1 - c.y0); });
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        beam.profileBody = bar;
        ASSERT_TRUE(beam.baseEvaluator.Initialize(PlateFx::UnitSpline({{12, -c.y0, 0}, {12, 1000 - c.y0, 0}})));
        ASSERT_TRUE(beam.rimEvaluator.Initialize(PlateFx::UnitSpline({{12, -c.y0, 200}, {12, 1000 - c.y0, 200}})));
        const int bodiesBefore = Bodies();
        EXPECT_EQ(c.code, PlateFx::CodeOf([&] { beam.CreateProfileCrossSection(); })) << n;
        if (!c.code) {
            EXPECT_EQ(bodiesBefore + 1, Bodies()) << n;
            EXPECT_NEAR(1000 * c.at - c.y0, beam.crossSectionCsys.origin[1], 1e-6) << n;
            // Along the base, the height towards the rim.
            EXPECT_NEAR(1, beam.crossSectionCsys.matrix[7], 1e-12) << n;
            EXPECT_NEAR(1, beam.crossSectionCsys.matrix[5], 1e-12) << n;
            // The whole bar's section, 12 x 200.
            double area = 0;
            ASSERT_EQ(0, QG_TOPOL_eval_mass_props(1, &beam.crossSection, 0.96, nullptr, &area, nullptr, nullptr,
                                                  nullptr, nullptr));
            EXPECT_NEAR(2400, area * 1e6, 1e-6) << n;
        } else {
            EXPECT_EQ(bodiesBefore, Bodies()) << n;
        }
        beam.Reset();
        EXPECT_EQ(bodiesBefore, Bodies()) << n;
        ++n;
    }
}

// The neutral distance from the real section: the centroid's height above
// the base, or the percentage of the section's height (at least the marking
// face's) moved by its part below the base.
TEST_F(InvbendUntwist, NeutralDistanceFromTheProfilesSection) {
    using M = Ship::InverseBendingLines;
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> outline;  // x-z, along y 0..500
        double baseX;                                    // the marking face, base at z 0
        M::NeutralMethodType method;
        double faceHeight, percent, distance;
    } cases[] = {
        {"flat bar centre line", {{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 12, M::CenterLine, 200, 0, 100},
        // Flange 100 x 10 (centre 5 high), web 10 x 70 above it (centre 45).
        {"L centre line", {{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 80}, {0, 80}}, 0, M::CenterLine, 80, 0,
         (1000 * 5 + 700 * 45) / 1700.0},
        {"200 on a 180 face", {{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 12, M::NeutralAxis, 180, 50, 100},
        {"5 below the base", {{0, -5}, {12, -5}, {12, 195}, {0, 195}}, 12, M::NeutralAxis, 180, 50, 95},
        {"150 on a 180 face", {{0, 0}, {12, 0}, {12, 150}, {0, 150}}, 12, M::NeutralAxis, 180, 50, 90},
    };
    for (const Case& c : cases) {
        const auto outline = c.outline;
        const tag_t bar = PlateFx::MakeBody([outline] { return PlateFx::PolygonPrism(outline, 500); });
        m_feature->SetNeutralMethod(c.method);
        m_feature->SetNeutralAxisPercent(c.percent);
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        beam.profileBody = bar;
        beam.markingFaceHeight = c.faceHeight;
        ASSERT_TRUE(beam.baseEvaluator.Initialize(PlateFx::UnitSpline({{c.baseX, 0, 0}, {c.baseX, 500, 0}})));
        ASSERT_TRUE(beam.rimEvaluator.Initialize(PlateFx::UnitSpline({{c.baseX, 0, 80}, {c.baseX, 500, 80}})));
        double distance = -1;
        const int code = PlateFx::CodeOf([&] {
            beam.CreateProfileCrossSection();
            distance = c.method == M::CenterLine ? beam.AskCentroidOffset() : beam.AskNeutralAxisOffset();
        });
        ASSERT_EQ(0, code) << c.what;
        EXPECT_NEAR(c.distance, distance, 1e-6) << c.what;
    }
}

// A run by the centre line and by the neutral axis measures along the
// neutral curve: on the arc bar (base R 5000, rim R 5200, 0.6 rad) it runs
// at the centroid's radius 5100, at 25 % at 5050; by the base line there is
// none.
TEST_F(InvbendUntwist, RunMeasuresAlongTheNeutralCurveOfItsMethod) {
    const tag_t bar = PlateFx::MakeBody([] { return PlateFx::ArcBar(); });
    const tag_t kernel = Ship::Kernel::Of(bar);
    const std::pair<std::array<double, 3>, const char*> roles[] = {
        {{0, 0, -1}, "BASELINE"}, {{0, 1, 0}, "MARKING"}, {{0, 0, 1}, "MOULDING_LINE"}};
    for (const auto& role : roles)
        Ship::SHIP_UTILS_SetAttributeValue(
            TOPOL_ask_object_of_kernel(PlateFx::KernelFaceFacing(kernel, role.first[0], role.first[1], role.first[2])),
            "MK_TYPE", UString(role.second));
    m_feature->SetProfileTag(bar);
    m_feature->SetMethod(Ship::InverseBendingLines::NumberOfCurves);
    m_feature->SetNumberOfCurves(2);
    m_feature->SetNonlinearityCoefficient(0.0);
    // A limit of 0 still leaves a flat web untwisted.
    struct Case {
        Ship::InverseBendingLines::NeutralMethodType method;
        double percent, radius;  // 0: no neutral curve
        double deviation;
    } cases[] = {{Ship::InverseBendingLines::CenterLine, 0, 5100, 1.0},
                 {Ship::InverseBendingLines::NeutralAxis, 25, 5050, 1.0},
                 {Ship::InverseBendingLines::BaseLine, 0, 0, 0.0}};
    for (const Case& c : cases) {
        m_feature->SetMaximumPlaneDeviation(c.deviation);
        m_feature->SetNeutralMethod(c.method);
        m_feature->SetNeutralAxisPercent(c.percent);
        const int bodiesBefore = Bodies();
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        ASSERT_EQ(0, beam.Run()) << c.method;
        EXPECT_FALSE(beam.profileTwisted);
        // The cross-section stays with the engine until it is reset.
        EXPECT_EQ(c.radius ? bodiesBefore + 1 : bodiesBefore, Bodies()) << c.method;
        if (!c.radius) {
            EXPECT_EQ(NULL_TAG, beam.neutralCurve);
            EXPECT_NEAR(5000 * 0.6, beam.MeasuringEvaluator().GetLength(), 0.01);
            continue;
        }
        ASSERT_NE(NULL_TAG, beam.neutralCurve) << c.method;
        Ship::SptCurveEvaluator copy;
        ASSERT_TRUE(copy.Initialize(beam.neutralCurve));
        for (const Ship::SptCurveEvaluator* e : {static_cast<const Ship::SptCurveEvaluator*>(&copy), &beam.MeasuringEvaluator()})
            for (double t : {0.0, 0.25, 0.5, 1.0}) {
                const Math::Point3 p = e->Evaluate(t).position;
                EXPECT_NEAR(c.radius, std::hypot(p.x, p.z), 0.01) << c.method << " " << t;
                EXPECT_NEAR(12, p.y, 1e-6);
            }
        EXPECT_NEAR(c.radius * 0.6, beam.MeasuringEvaluator().GetLength(), 0.01) << c.method;
        beam.Reset();
        EXPECT_EQ(bodiesBefore, Bodies()) << c.method;
    }
}

// The web of the twisted bar (a face of a solid) developed about its start
// edge with the neutral surface on either side of the slab: a planar face
// of the web's area, through the start edge.
TEST_F(InvbendUntwist, TwistedWebOfASolidDevelopsToItsArea) {
    const tag_t bar = PlateFx::TwistedBar(5);
    ASSERT_NE(NULL_TAG, bar);
    const std::array<tag_t, 2> curves = PlateFx::TwistedBarCurves(5);
    Ship::SptCurveEvaluator base, rim;
    ASSERT_TRUE(base.Initialize(curves[0]));
    ASSERT_TRUE(rim.Initialize(curves[1]));
    const Math::Point3 b0 = base.Evaluate(0).position, r0 = rim.Evaluate(0).position;
    // The web: the face through the middle of the rim and base at their middles.
    const Math::Point3 bm = base.Evaluate(0.5).position, rm = rim.Evaluate(0.5).position;
    tag_t web = NULL_TAG, edge = NULL_TAG;
    for (tag_t f : PlateFx::KernelFaces(bar)) {
        const Math::Point3 m{(bm.x + rm.x) / 2000, (bm.y + rm.y) / 2000, (bm.z + rm.z) / 2000};
        if (Ship::SPT_AskDistanceToEntities(m, {f}) < 1e-7) web = f;
    }
    ASSERT_NE(NULL_TAG, web);
    for (tag_t e : Ship::Kernel::FaceEdges(web)) {
        double mid[3];
        QGP_EDGE_get_mid_point(e, mid);
        if (std::hypot(mid[0] * 1000 - (b0.x + r0.x) / 2, mid[2] * 1000 - (b0.z + r0.z) / 2) < 0.01) edge = e;
    }
    ASSERT_NE(NULL_TAG, edge);
    double area = 0;
    ASSERT_EQ(0, QG_TOPOL_eval_mass_props(1, &web, 0.99, nullptr, &area, nullptr, nullptr, nullptr, nullptr));
    for (double offset : {0.0, 1.0}) {
        tag_t flat = NULL_TAG;
        ASSERT_EQ(0, PlateFx::CodeOf([&] { flat = Ship::RbBeam::UntwistFaceToSheet(web, edge, offset); })) << offset;
        ASSERT_NE(NULL_TAG, flat);
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(flat, &surf);
        EXPECT_EQ(QG_CLASS_plane, Ship::Kernel::ClassOf(surf)) << offset;
        double flatArea = 0;
        QG_TOPOL_eval_mass_props(1, &flat, 0.99, nullptr, &flatArea, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(1.0, flatArea / area, 0.001) << offset;
        for (const Math::Point3& p : {b0, r0})
            EXPECT_NEAR(0, Ship::SPT_AskDistanceToEntities(Math::Point3{p.x / 1000, p.y / 1000, p.z / 1000}, {flat}),
                        1e-5)
                << offset;
        tag_t sheet = NULL_TAG;
        QG_FACE_ask_body(flat, &sheet);
        QG_ENTITY_delete(1, &sheet);
    }
}

}  // namespace invbend_untwist_test

namespace invbend_untwist_test {

// The whole run on the twisted bar (its web a ruled B-surface): the profile
// is found twisted, the chords are drawn on its developed face and the
// developed base and rim keep the twisted curves' lengths. Within 15 degrees
// the loft is developed, past them the sheet the start edge sweeps along the
// base, whose rim keeps the start edge's distance from the bar's axis.
TEST_F(InvbendUntwist, RunOnTheTwistedBarDrawsTheChordsOnItsDevelopedFace) {
    struct Case {
        double twist, limit;
        bool swept;
    } cases[] = {{5, 10, false}, {20, 30, true}};
    for (const Case& c : cases) {
        const tag_t bar = PlateFx::MakeBody([&c] { return PlateFx::TwistedBar(c.twist); });
        ASSERT_NE(NULL_TAG, bar) << c.twist;
        const tag_t kernel = Ship::Kernel::Of(bar);
        const std::array<tag_t, 2> curves = PlateFx::TwistedBarCurves(c.twist);
        Ship::SptCurveEvaluator twistedBase, twistedRim;
        ASSERT_TRUE(twistedBase.Initialize(curves[0]));
        ASSERT_TRUE(twistedRim.Initialize(curves[1]));
        // The web: the face through the middle between base and rim.
        const Math::Point3 bm = twistedBase.Evaluate(0.5).position, rm = twistedRim.Evaluate(0.5).position;
        const Math::Point3 m{(bm.x + rm.x) / 2000, (bm.y + rm.y) / 2000, (bm.z + rm.z) / 2000};
        tag_t web = NULL_TAG;
        for (tag_t f : PlateFx::KernelFaces(kernel))
            if (Ship::SPT_AskDistanceToEntities(m, {f}) < 1e-7) web = f;
        ASSERT_NE(NULL_TAG, web) << c.twist;
        Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(PlateFx::KernelFaceFacing(kernel, 0, 0, -1)),
                                           "MK_TYPE", UString("BASELINE"));
        Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(web), "MK_TYPE", UString("MARKING"));
        m_feature->SetProfileTag(bar);
        m_feature->SetMethod(Ship::InverseBendingLines::NumberOfCurves);
        m_feature->SetNumberOfCurves(2);
        m_feature->SetNeutralMethod(Ship::InverseBendingLines::BaseLine);
        m_feature->SetNonlinearityCoefficient(0.0);
        m_feature->SetMaximumTwistAngle(c.limit);
        const int bodiesBefore = Bodies();
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        ASSERT_EQ(0, beam.Run()) << c.twist;
        EXPECT_TRUE(beam.profileTwisted) << c.twist;
        // The developed face went with the run's other kernel bodies.
        EXPECT_TRUE(beam.cutFaces.empty()) << c.twist;
        EXPECT_EQ(bodiesBefore, Bodies()) << c.twist;
        // The boundaries run from one end of the bar as the web's loop gives
        // them; the development goes through the edge at that end, where
        // the web has turned by `turned` degrees.
        const Math::Point3 start = beam.baseEvaluator.Evaluate(0.0).position;
        const bool fromStraightEnd = InvbendUntwistDistance(start, twistedBase.Evaluate(0.0).position) < 0.01;
        EXPECT_TRUE(fromStraightEnd ||
                    InvbendUntwistDistance(start, twistedBase.Evaluate(1.0).position) < 0.01)
            << c.twist;
        const double turned = fromStraightEnd ? 0 : c.twist;
        EXPECT_NEAR(1.0, beam.baseEvaluator.GetLength() / twistedBase.GetLength(), 0.001) << c.twist;
        if (c.swept) {
            // The start edge swept along the base (an arc of R 5000 over 0.6
            // rad) keeps its distance from the bar's axis: the rim's length.
            const double kDeg = 3.14159265358979323846 / 180;
            EXPECT_NEAR((5000 + 200 * std::cos(turned * kDeg)) * 0.6, beam.rimEvaluator.GetLength(), 0.05) << c.twist;
        } else {
            EXPECT_NEAR(1.0, beam.rimEvaluator.GetLength() / twistedRim.GetLength(), 0.001) << c.twist;
        }
        // The developed boundaries lie in one plane (through the start edge),
        // and every chord lies in it between them: both ends and its middle.
        const Math::Point3 b0 = beam.baseEvaluator.Evaluate(0.0).position, b1 = beam.baseEvaluator.Evaluate(1.0).position,
                           r0 = beam.rimEvaluator.Evaluate(0.0).position;
        const double u[3] = {b1.x - b0.x, b1.y - b0.y, b1.z - b0.z}, v[3] = {r0.x - b0.x, r0.y - b0.y, r0.z - b0.z};
        double normal[3];
        Ship::Kernel::Cross(u, v, normal);
        ASSERT_TRUE(Ship::Kernel::Unitise(normal, 1e-9));
        auto offPlane = [&](const Math::Point3& p) {
            const double d[3] = {p.x - b0.x, p.y - b0.y, p.z - b0.z};
            return Ship::Kernel::Dot(d, normal);
        };
        for (const Ship::SptCurveEvaluator* e : {&beam.baseEvaluator, &beam.rimEvaluator})
            for (double t : {0.25, 0.5, 0.75, 1.0}) EXPECT_NEAR(0, offPlane(e->Evaluate(t).position), 0.01) << t;
        ASSERT_GE(beam.bendingLines.size(), 2u) << c.twist;
        for (tag_t line : beam.bendingLines) {
            const std::array<double, 6> e = PlateFx::CurveEnds(line);
            for (double s : {0.0, 0.5, 1.0}) {
                const Math::Point3 p{e[0] + s * (e[3] - e[0]), e[1] + s * (e[4] - e[1]), e[2] + s * (e[5] - e[2])};
                EXPECT_NEAR(0, offPlane(p), 0.01) << c.twist << " " << s;
                // Between base and rim: no farther from either than the height.
                double toBase = 0, toRim = 0;
                ASSERT_TRUE(Ship::SPT_AskMinimumDistanceToPoint(beam.baseEvaluator.GetCurve(), p, &toBase, nullptr));
                ASSERT_TRUE(Ship::SPT_AskMinimumDistanceToPoint(beam.rimEvaluator.GetCurve(), p, &toRim, nullptr));
                EXPECT_NEAR(beam.markingFaceHeight, toBase + toRim, 0.5) << c.twist << " " << s;
            }
        }
        beam.Reset();
        EXPECT_EQ(bodiesBefore, Bodies()) << c.twist;
    }
}

}  // namespace invbend_untwist_test
