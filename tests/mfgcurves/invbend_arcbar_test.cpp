// Gathering the marking faces of a bent bar: which faces the engine keeps,
// their loops, and how it tells along which surface parameter the base edge
// runs from the distances to the baseline faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/planar_curves.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace invbend_arcbar_test {

using namespace Vemo;

class InvbendArcBar : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = PlateFx::NewPart("invbend_arcbar");
        m_feature = Ship::InverseBendingLinesFactory::Create();
        m_feature->SetBaselineFaceIdentifier("BASELINE");
        m_feature->SetOppositeFaceIdentifier("MARKING");
    }
    void TearDown() override {
        OM::OM_delete_object(m_feature);
        PART_close_all();
    }

public:
    // The arc bar with its inner face marked as baseline, the web at y = 12
    // as marking face and the outer face as moulding line.
    tag_t MarkedArcBar() {
        const tag_t body = PlateFx::MakeBody([] { return PlateFx::ArcBar(); });
        const tag_t kernel = Ship::Kernel::Of(body);
        m_inner = PlateFx::KernelFaceFacing(kernel, 0, 0, -1);
        m_web = PlateFx::KernelFaceFacing(kernel, 0, 1, 0);
        const tag_t outer = PlateFx::KernelFaceFacing(kernel, 0, 0, 1);
        Mark(m_inner, "baseline");
        Mark(m_web, "Marking");
        Mark(outer, "MOULDING_LINE");
        return body;
    }
    static void Mark(tag_t kernelFace, const char* role) {
        Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(kernelFace), "MK_TYPE", UString(role));
    }
    // The curve objects of the part once an update has deleted what was
    // logged for deletion.
    std::size_t CurvesAfterUpdate() const {
        UPDATE_do_update();
        std::size_t n = 0;
        for (int type : {OBJ_TYPE_LINE, OBJ_TYPE_CIRCLE, OBJ_TYPE_CONIC, OBJ_TYPE_SPLINE})
            n += OBJ_ask_objects_of_type(m_part, type).size();
        return n;
    }
    PART_part* m_part = nullptr;
    Ship::InverseBendingLines* m_feature = nullptr;
    tag_t m_inner = NULL_TAG, m_web = NULL_TAG;
};

TEST_F(InvbendArcBar, PlanarWebIsGatheredAloneWithItsLoop) {
    const tag_t body = MarkedArcBar();
    m_feature->SetProfileTag(body);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    try {
        std::vector<tag_t> marking;
        ASSERT_EQ(0, beam.CollectProfileFaces(body, &beam.baselineFaces, &marking));
        ASSERT_EQ(std::vector<tag_t>{m_inner}, beam.baselineFaces);
        ASSERT_EQ(std::vector<tag_t>{m_web}, marking);
        beam.profileBody = body;
        // A face named twice is kept once.
        marking.push_back(m_web);
        beam.GatherMarkingFaces(marking);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        FAIL() << "raised " << e.askCode();
    }
    EXPECT_EQ(std::vector<tag_t>{m_web}, beam.markingFaces);
    ASSERT_EQ(1u, beam.markingFaceLoops.size());
    // Two arcs and two straight ends.
    EXPECT_EQ(4u, beam.markingFaceLoops[0].Size());
    EXPECT_EQ(m_web, Ship::Kernel::Of(beam.markingFaceLoops[0].face));
    // A plane is no B-surface: the flags are set without looking further.
    EXPECT_EQ(1, beam.isoDirection);
    EXPECT_EQ(1, beam.baseSide);
    beam.Reset();
    EXPECT_TRUE(beam.markingFaceLoops.empty());
    EXPECT_EQ(0, beam.isoDirection);
    EXPECT_EQ(0, beam.baseSide);
}

// The inner face of a curved plate, its distance to the baseline faces
// measured across its parameter box: the two side faces lie across one
// parameter (the same iso direction, opposite base sides), an end face
// across the other.
TEST_F(InvbendArcBar, IsoDirectionAndBaseSideFromTheDistancesToTheBaseline) {
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    const tag_t kernel = Ship::Kernel::Of(body);
    const tag_t inner = PlateFx::KernelFaceFacing(kernel, 0, 0, -1);
    const tag_t front = PlateFx::KernelFaceFacing(kernel, 0, -1, 0);
    const tag_t back = PlateFx::KernelFaceFacing(kernel, 0, 1, 0);
    const tag_t end = PlateFx::KernelFaceFacing(kernel, 0.866, 0, -0.5);
    ASSERT_TRUE(inner && front && back && end);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    int iso[3] = {-1, -1, -1}, side[3] = {-1, -1, -1};
    const tag_t baselines[3] = {front, back, end};
    for (int i = 0; i < 3; ++i) {
        try {
            beam.AskIsoDirectionFromBox(inner, {baselines[i]}, &iso[i], &side[i]);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            ADD_FAILURE() << "raised " << e.askCode();
        }
        EXPECT_TRUE(iso[i] == 0 || iso[i] == 1) << i;
    }
    EXPECT_EQ(iso[0], iso[1]);
    EXPECT_NE(side[0], side[1]);
    EXPECT_NE(iso[0], iso[2]);

    // Nothing to measure against, or no face, is refused with its code.
    for (const auto& refused : {std::pair<tag_t, std::vector<tag_t>>{inner, {}}, {NULL_TAG, {front}}}) {
        const int code = PlateFx::CodeOf([&] {
            int a = 0, b = 0;
            beam.AskIsoDirectionFromBox(refused.first, refused.second, &a, &b);
        });
        EXPECT_EQ(3686105, code);
    }
}

// The distance from a point to the nearest of several faces.
TEST_F(InvbendArcBar, DistanceToTheNearestFace) {
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::ArcBar(); });
    const tag_t kernel = Ship::Kernel::Of(body);
    const tag_t inner = PlateFx::KernelFaceFacing(kernel, 0, 0, -1);
    const tag_t outer = PlateFx::KernelFaceFacing(kernel, 0, 0, 1);
    struct Case {
        double z;  // mm, on the z axis, y at half the thickness
        double distance;  // mm
    } cases[] = {{4900, 100}, {5050, 50}, {5180, 20}, {5300, 100}};
    for (const Case& c : cases) {
        const Math::Point3 p{0, 0.006, c.z * 0.001};
        EXPECT_NEAR(c.distance * 0.001, Ship::RbBeam::AskDistanceToFaces({inner, outer}, p), 1e-9) << c.z;
    }
}

// An arc of the circle about the origin in the x-z plane at y (mm), as the
// engine gets its boundary curves: projected into the web plane, over [0, 1].
tag_t InvbendArcBarArc(double r, double y, double halfAngle) {
    const double pi = 3.14159265358979323846;
    QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&basis, r * 0.001, &circle);
    const double interval[2] = {pi / 2 - halfAngle, pi / 2 + halfAngle};
    const tag_t arc = CURVE_create_from_kernel(circle, interval);
    const double origin[3] = {0, y, 0}, normal[3] = {0, 1, 0};
    tag_t projected = NULL_TAG;
    CRV_project_entity_onto_plane(arc, origin, normal, &projected);
    return projected;
}

// The bar bent along an arc of R 5000 over 3000: one chord asked for would
// leave the web (its middle lies 232 below the outer arc, the web is 200
// high), so two are drawn on the outer arc, each on the web, its ends on
// the arc and its middle the sagitta off it.
TEST_F(InvbendArcBar, ChordsByCountStayOnTheWebAndSpanTheOuterArc) {
    const tag_t body = MarkedArcBar();
    m_feature->SetProfileTag(body);
    m_feature->SetNonlinearityCoefficient(0.0);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    const double half = 0.3, outer = 5200, inner = 5000;
    Ship::SptCurveEvaluator base, rim;
    ASSERT_TRUE(base.Initialize(InvbendArcBarArc(inner, 12, half)));
    ASSERT_TRUE(rim.Initialize(InvbendArcBarArc(outer, 12, half)));
    beam.cutFaces = {m_web};
    QG_BOX_t box{};
    ASSERT_EQ(0, QG_TOPOL_find_box(m_web, &box));
    for (int i = 0; i < 6; ++i) beam.cutFaceBox[i] = box.coord[i];
    const Ship::RbBeam::Plane beamPlane{{0, 12, 5000}, {0, 1, 0}};
    try {
        const Ship::RbBeam::Plane mid = Ship::RbBeam::AskMidSectionPlane(base, rim, beamPlane);
        EXPECT_NEAR(5100, mid.origin.z, 1e-6);
        EXPECT_NEAR(1.0, std::fabs(mid.normal.x), 1e-9);
        beam.PlaceLinesByCount(1, beamPlane, mid, base, rim);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        FAIL() << "raised " << e.askCode();
    }
    EXPECT_EQ(std::vector<int>{3686103}, beam.warnings);
    ASSERT_EQ(2u, beam.bendingLines.size());
    const double phi = half;  // each chord spans half the arc
    const double sagitta = outer * (1 - std::cos(phi / 2));
    std::vector<double> endAngles;
    for (tag_t line : beam.bendingLines) {
        const std::array<double, 6> e = PlateFx::CurveEnds(line);
        Ship::SptCurveEvaluator chord;
        ASSERT_TRUE(chord.Initialize(line));
        for (int k = 0; k < 2; ++k) {
            const double x = e[3 * k], y = e[3 * k + 1], z = e[3 * k + 2];
            EXPECT_NEAR(12, y, 1e-6);
            EXPECT_NEAR(outer, std::hypot(x, z), 0.01);
            endAngles.push_back(std::atan2(z, x));
        }
        const Math::Point3 middle{(e[0] + e[3]) / 2, (e[1] + e[4]) / 2, (e[2] + e[5]) / 2};
        EXPECT_NEAR(outer - sagitta, std::hypot(middle.x, middle.z), 0.01);
        double t = 0;
        Math::Point3 onChord;
        ASSERT_TRUE(chord.GetClosestParameter(middle, &t, &onChord));
        EXPECT_NEAR(0, std::hypot(onChord.x - middle.x, onChord.z - middle.z), 0.01);
        EXPECT_NEAR(12, onChord.y, 1e-6);
    }
    std::sort(endAngles.begin(), endAngles.end());
    const double pi = 3.14159265358979323846;
    const double expected[4] = {pi / 2 - half, pi / 2, pi / 2, pi / 2 + half};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(expected[k], endAngles[k], 0.01 / outer) << k;
}

// The whole run on the arc bar by curve count: the two chords of the
// count test, the warning, and the part marked as inverse-bent; the same
// bar straight, and margins that leave less than 5 mm, stop with their codes.
TEST_F(InvbendArcBar, RunDrawsTheChordsOrStopsWithTheCodeOfItsProfile) {
    const tag_t arcBar = MarkedArcBar();
    const tag_t arcWeb = m_web;
    const tag_t straight = PlateFx::MakeBody(
        [] { return PlateFx::PolygonPrism({{-1500, 5000}, {1500, 5000}, {1500, 5200}, {-1500, 5200}}, 12); });
    {
        const tag_t kernel = Ship::Kernel::Of(straight);
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 0, -1), "BASELINE");
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 1, 0), "MARKING");
    }
    m_feature->SetMethod(Ship::InverseBendingLines::NumberOfCurves);
    m_feature->SetNumberOfCurves(1);
    m_feature->SetNeutralMethod(Ship::InverseBendingLines::BaseLine);
    m_feature->SetNonlinearityCoefficient(0.0);
    // A bar flat within 1 mm is not twisted.
    m_feature->SetMaximumPlaneDeviation(1.0);
    struct Case {
        const char* name;
        tag_t profile;
        const char* lower;  // margins (mm)
        const char* upper;
        int code;
    } cases[] = {{"arc", arcBar, "0", "0", 0},
                 {"straight", straight, "0", "0", 3686109},
                 {"margins", arcBar, "100", "96", 3686110}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string suffix = std::to_string(n++);
        m_feature->SetLowerMargin(EXP_create_exp(OM::OM_ask_object_tag(m_part), ("invbend_arc_lower" + suffix).c_str(),
                                                 c.lower, "mm"));
        m_feature->SetUpperMargin(EXP_create_exp(OM::OM_ask_object_tag(m_part), ("invbend_arc_upper" + suffix).c_str(),
                                                 c.upper, "mm"));
        m_feature->SetProfileTag(c.profile);
        const std::size_t curvesBefore = CurvesAfterUpdate();
        int bodiesBefore = 0;
        tag_t* list = nullptr;
        QG_SESSION_ask_bodies(&bodiesBefore, &list);
        SM_free(list);
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        EXPECT_EQ(c.code, beam.Run()) << c.name;
        int bodiesAfter = 0;
        QG_SESSION_ask_bodies(&bodiesAfter, &list);
        SM_free(list);
        EXPECT_EQ(bodiesBefore, bodiesAfter) << c.name;
        EXPECT_TRUE(beam.cutFaces.empty()) << c.name;
        if (c.code) {
            EXPECT_TRUE(beam.bendingLines.empty()) << c.name;
            // Nor does a failed run leave a curve of its own in the part.
            EXPECT_EQ(NULL_TAG, beam.markingFaceBaseCurve) << c.name;
            beam.Reset();
            EXPECT_EQ(curvesBefore, CurvesAfterUpdate()) << c.name;
            continue;
        }
        EXPECT_EQ(std::vector<int>{3686103}, beam.warnings);
        EXPECT_EQ(std::vector<tag_t>{arcWeb}, beam.markingFaces);
        EXPECT_NEAR(200, beam.markingFaceHeight, 1e-6);
        ASSERT_EQ(2u, beam.bendingLines.size());
        std::vector<double> angles;
        for (tag_t line : beam.bendingLines) {
            const std::array<double, 6> e = PlateFx::CurveEnds(line);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(12, e[3 * k + 1], 1e-6);
                EXPECT_NEAR(5200, std::hypot(e[3 * k], e[3 * k + 2]), 0.01);
            }
            // The middle lies the sagitta of the angle the chord spans off the arc.
            const double phi = std::fabs(std::atan2(e[2], e[0]) - std::atan2(e[5], e[3]));
            EXPECT_GT(phi, 0.1);
            const double mx = (e[0] + e[3]) / 2, mz = (e[2] + e[5]) / 2;
            EXPECT_NEAR(5200 * (1 - std::cos(phi / 2)), 5200 - std::hypot(mx, mz), 0.01);
            angles.push_back(std::atan2(e[2], e[0]));
            angles.push_back(std::atan2(e[5], e[3]));
        }
        // Together the chords span the arc from end to end, meeting once.
        std::sort(angles.begin(), angles.end());
        const double pi = 3.14159265358979323846;
        EXPECT_NEAR(pi / 2 - 0.3, angles[0], 0.01 / 5200);
        EXPECT_NEAR(angles[1], angles[2], 0.01 / 5200);
        EXPECT_NEAR(pi / 2 + 0.3, angles[3], 0.01 / 5200);
        Attr::UserAttribute mark;
        ASSERT_TRUE(Attr::GetUserAttribute(beam.profilePart, "SHIP_INVERSE_BEND", Attr::TYPE_STRING, &mark));
        EXPECT_EQ("PRESENT", mark.value.GetString().str());
    }
}

// By tangents, without and with filling: every line lies on the web, ends
// inside it and does not leave it; the first starts at an end of the rim. A
// bar shorter than one step of 10 mm gets no line.
TEST_F(InvbendArcBar, TangentLinesStayOnTheWeb) {
    const tag_t arcBar = MarkedArcBar();
    const tag_t shortBar = PlateFx::MakeBody([] { return PlateFx::ArcBar(10, 10, 2, 4); });
    {
        const tag_t kernel = Ship::Kernel::Of(shortBar);
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 0, -1), "BASELINE");
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 1, 0), "MARKING");
    }
    m_feature->SetNeutralMethod(Ship::InverseBendingLines::BaseLine);
    m_feature->SetMaximumPlaneDeviation(1.0);
    m_feature->SetFillingCoefficient(0.2);
    struct Case {
        const char* name;
        tag_t profile;
        Ship::InverseBendingLines::MethodType method;
        int code;
    } cases[] = {{"automatic", arcBar, Ship::InverseBendingLines::Automatic, 0},
                 {"filling", arcBar, Ship::InverseBendingLines::FillingCoefficient, 0},
                 {"short", shortBar, Ship::InverseBendingLines::Automatic, 670065}};
    const double pi = 3.14159265358979323846;
    std::vector<double> firstSpans;
    for (const Case& c : cases) {
        m_feature->SetProfileTag(c.profile);
        m_feature->SetMethod(c.method);
        const std::size_t curvesBefore = CurvesAfterUpdate();
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        ASSERT_EQ(c.code, beam.Run()) << c.name;
        if (c.code) {
            // The lines drawn before the run failed go with it.
            EXPECT_TRUE(beam.bendingLines.empty()) << c.name;
            beam.Reset();
            EXPECT_EQ(curvesBefore, CurvesAfterUpdate()) << c.name;
            continue;
        }
        ASSERT_FALSE(beam.bendingLines.empty()) << c.name;
        for (std::size_t i = 0; i < beam.bendingLines.size(); ++i) {
            const std::array<double, 6> e = PlateFx::CurveEnds(beam.bendingLines[i]);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(12, e[3 * k + 1], 1e-6) << c.name;
                const double r = std::hypot(e[3 * k], e[3 * k + 2]);
                EXPECT_GE(r, 5000 - 0.01) << c.name;
                EXPECT_LE(r, 5200 + 0.01) << c.name;
            }
            EXPECT_GE(std::hypot((e[0] + e[3]) / 2, (e[2] + e[5]) / 2), 5000 - 0.01) << c.name << " " << i;
            if (i == 0) {
                const double a0 = std::atan2(e[2], e[0]), a1 = std::atan2(e[5], e[3]);
                const bool atEnd = std::fabs(std::fabs(a0 - pi / 2) - 0.3) < 1e-6 ||
                                   std::fabs(std::fabs(a1 - pi / 2) - 0.3) < 1e-6;
                EXPECT_TRUE(atEnd) << c.name << " " << a0 << " " << a1;
                firstSpans.push_back(std::fabs(a1 - a0));
            }
        }
    }
    // A chord of the outer arc that just reaches the inner one spans about
    // 2 acos(5000 / 5200) = 0.56 rad; kept off the base by the filling
    // offset, the first line is shorter.
    ASSERT_EQ(2u, firstSpans.size());
    EXPECT_NEAR(0.56, firstSpans[0], 0.01);
    EXPECT_LT(firstSpans[1], firstSpans[0] - 0.1);
}

// Every code a run can stop or warn with reaches the user with a text.
TEST(InvbendArcBarCodes, EveryCodeOfTheRunHasAText) {
    // The module registers its texts when it starts.
    SHIP_init_error_table();
    for (int code : {670016, 670065, 670416, 671385, 671432, 671469, 672089, 674359, 674503, 690007, 690034,
                     3686103, 3686104, 3686105, 3686109, 3686110}) {
        EXPECT_TRUE(ERROR_has_message(code)) << code << ": " << ERROR_decode(code);
    }
}

}  // namespace invbend_arcbar_test
