// The boundary steps of the inverse-bending engine: rim and base curves of
// bent (B-surface) and planar marking faces, the margins, the split of an
// S-shaped bar at its inflection, and the table rows against the chords.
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
#include "ship/no/ind/mfgcurves/Ship_RbDetails.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/planar_curves.h"

namespace invbend_boundary_test {

using namespace Vemo;

constexpr double kInvbendBoundaryPi = 3.14159265358979323846;

class InvbendBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = PlateFx::NewPart("invbend_boundary");
        m_feature = Ship::InverseBendingLinesFactory::Create();
        m_feature->SetBaselineFaceIdentifier("BASELINE");
        m_feature->SetOppositeFaceIdentifier("MARKING");
        m_feature->SetNeutralMethod(Ship::InverseBendingLines::BaseLine);
        m_feature->SetNonlinearityCoefficient(0.0);
        // Bars flat within 1 mm are not twisted.
        m_feature->SetMaximumPlaneDeviation(1.0);
    }
    void TearDown() override {
        OM::OM_delete_object(m_feature);
        PART_close_all();
    }

public:
    static void Mark(tag_t kernelFace, const char* role) {
        Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(kernelFace), "MK_TYPE", UString(role));
    }
    // The body's faces facing +y or -y whose surface is (or is not) a B-surface.
    static tag_t WebFace(tag_t kernelBody, bool bsurface) {
        for (tag_t f : PlateFx::KernelFaces(kernelBody)) {
            tag_t surf = NULL_TAG;
            QG_FACE_ask_surf(f, &surf);
            const bool isB = surf && Ship::Kernel::ClassOf(surf) == QG_CLASS_bsurf;
            if (isB != bsurface) continue;
            if (f == PlateFx::KernelFaceFacing(kernelBody, 0, 1, 0) || f == PlateFx::KernelFaceFacing(kernelBody, 0, -1, 0))
                return f;
        }
        return NULL_TAG;
    }
    // A body of the fixture with its face towards -z the baseline and the web
    // face the marking face; the web's y (mm) in *webY.
    tag_t Marked(const std::function<tag_t()>& make, bool bsurfaceWeb, double* webY) {
        const tag_t body = PlateFx::MakeBody(make);
        const tag_t kernel = Ship::Kernel::Of(body);
        const tag_t web = bsurfaceWeb ? WebFace(kernel, true) : PlateFx::KernelFaceFacing(kernel, 0, 1, 0);
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 0, -1), "BASELINE");
        Mark(web, "MARKING");
        QG_BOX_t box{};
        QG_TOPOL_find_box(web, &box);
        *webY = (box.coord[1] + box.coord[4]) / 2 * 1000;
        return body;
    }
    void SetMargins(const char* lower, const char* upper) {
        const std::string n = std::to_string(m_margins++);
        m_feature->SetLowerMargin(
            EXP_create_exp(OM::OM_ask_object_tag(m_part), ("invbend_bound_lower" + n).c_str(), lower, "mm"));
        m_feature->SetUpperMargin(
            EXP_create_exp(OM::OM_ask_object_tag(m_part), ("invbend_bound_upper" + n).c_str(), upper, "mm"));
    }
    PART_part* m_part = nullptr;
    Ship::InverseBendingLines* m_feature = nullptr;
    int m_margins = 0;
};

// The radius (mm, about the y axis) of a point of the x-z plane.
double InvbendBoundaryRadius(double x, double z) { return std::hypot(x, z); }

// A bent web of B-surface gets its rim and base from iso lines of the face:
// the run draws the chords of the planar web, ends on the outer arc and
// middles the sagitta off it. The web cut from the upper half of the lofted
// surface has parameters across its height from 0.5 to 1: its base still
// lies on the inner arc, its rim on the outer one. A web of two bent faces
// along the length, one of them marked, is gathered whole: its boundaries
// join into the full arcs.
TEST_F(InvbendBoundary, BentWebGetsItsBoundariesFromIsoLines) {
    const std::pair<double, int> webs[] = {{0.0, 1}, {0.5, 1}, {0.0, 2}, {0.5, 2}};
    for (const auto& [from, pieces] : webs) {
        const double inner = 5000 + 200 * from;
        double y = 0;
        const tag_t body = Marked(
            [from = from, pieces = pieces] { return PlateFx::ArcBarBSurfaceWeb(5000, 200, 12, 3000, from, pieces); },
            true, &y);
        ASSERT_TRUE(WebFace(Ship::Kernel::Of(body), true)) << from;
        m_feature->SetProfileTag(body);
        m_feature->SetMethod(Ship::InverseBendingLines::NumberOfCurves);
        m_feature->SetNumberOfCurves(1);
        SetMargins("0", "0");
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        ASSERT_EQ(0, beam.Run()) << from << " " << pieces;
        EXPECT_EQ(static_cast<std::size_t>(pieces), beam.markingFaces.size()) << from << " " << pieces;
        EXPECT_EQ(std::vector<int>{3686103}, beam.warnings) << from;
        EXPECT_NEAR(5200 - inner, beam.markingFaceHeight, 0.01) << from;
        // Base and rim run over [0, 1] along the inner and outer arcs.
        for (const auto& [evaluator, radius] :
             {std::pair<const Ship::SptCurveEvaluator*, double>{&beam.baseEvaluator, inner}, {&beam.rimEvaluator, 5200}}) {
            EXPECT_NEAR(0.0, evaluator->GetLowerLimit(), 1e-12);
            EXPECT_NEAR(1.0, evaluator->GetUpperLimit(), 1e-12);
            for (double t : {0.0, 0.5, 1.0}) {
                const Math::Point3 p = evaluator->Evaluate(t).position;
                EXPECT_NEAR(radius, InvbendBoundaryRadius(p.x, p.z), 0.01) << from << " " << radius << " " << t;
            }
            EXPECT_NEAR(radius * 0.6, evaluator->GetLength(), 0.01) << from << " " << radius;
        }
        ASSERT_EQ(2u, beam.bendingLines.size()) << from;
        for (tag_t line : beam.bendingLines) {
            const std::array<double, 6> e = PlateFx::CurveEnds(line);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(y, e[3 * k + 1], 1e-6);
                EXPECT_NEAR(5200, InvbendBoundaryRadius(e[3 * k], e[3 * k + 2]), 0.01) << from;
            }
            const double phi = std::fabs(std::atan2(e[2], e[0]) - std::atan2(e[5], e[3]));
            EXPECT_NEAR(0.3, phi, 1e-5) << from;
            EXPECT_NEAR(5200 * (1 - std::cos(phi / 2)),
                        5200 - InvbendBoundaryRadius((e[0] + e[3]) / 2, (e[2] + e[5]) / 2), 0.01)
                << from;
        }
    }
}

// Boundary pieces are joined into one curve over [0, 1] whatever their own
// ranges: a single line over [0, 3] (kernel metres) comes back with its
// middle at 0.5, two lines end to end as one from the first's start to the
// second's end; pieces that do not chain give 674503, none 671469.
TEST_F(InvbendBoundary, JoinedBoundaryRunsOverTheUnitRange) {
    auto line = [](double x0, double x1, double z) {
        const double p[3] = {x0 * 0.001, 0, z * 0.001}, d[3] = {1, 0, 0};
        tag_t l = NULL_TAG;
        QG_LINE_create(p, d, &l);
        const double range[2] = {0, (x1 - x0) * 0.001};
        return CURVE_create_from_kernel(l, range);
    };
    struct Case {
        const char* what;
        std::vector<tag_t> pieces;
        int status;
        double x0, x1;  // the joined curve's ends (mm)
    } cases[] = {{"one line", {line(0, 3000, 0)}, 0, 0, 3000},
                 {"two lines", {line(0, 1000, 0), line(1000, 3000, 0)}, 0, 0, 3000},
                 {"apart", {line(0, 1000, 0), line(2000, 3000, 500)}, 674503, 0, 0},
                 {"none", {}, 671469, 0, 0}};
    for (const Case& c : cases) {
        int status = -1;
        const tag_t joined = Ship::RbBeam::JoinCurves(c.pieces, 0.01, 20.0, &status);
        EXPECT_EQ(c.status, status) << c.what;
        if (c.status) {
            EXPECT_EQ(NULL_TAG, joined) << c.what;
            continue;
        }
        Ship::SptCurveEvaluator e;
        ASSERT_TRUE(e.Initialize(joined)) << c.what;
        EXPECT_NEAR(0.0, e.GetLowerLimit(), 1e-12) << c.what;
        EXPECT_NEAR(1.0, e.GetUpperLimit(), 1e-12) << c.what;
        // A joined curve need not run evenly; a single one keeps its pace.
        for (double t : {0.0, 0.5, 1.0}) {
            if (t != 0.5 || c.pieces.size() == 1) {
                EXPECT_NEAR(c.x0 + t * (c.x1 - c.x0), e.Evaluate(t).position.x, 1e-6) << c.what << " " << t;
            }
        }
    }
}

// The fallback for planar faces: two B-curve edges of about one length give
// the base (the one nearer the baseline) and the rim; faces without such a
// pair, or without an edge on the baseline, are refused.
TEST_F(InvbendBoundary, PlanarFallbackTakesTheBCurveEdges) {
    double y = 0;
    const tag_t sBar = Marked([] { return PlateFx::SBar(); }, false, &y);
    const tag_t arcBar = Marked([] { return PlateFx::ArcBar(); }, false, &y);
    m_feature->SetProfileTag(sBar);
    struct Case {
        const char* name;
        tag_t body;
        double x, y;  // the face asked about faces this way
        int code;
    } cases[] = {{"S web", sBar, 0, 1, 0}, {"arc web", arcBar, 0, 1, 3686105}, {"S far end", sBar, 1, 0, 3686105}};
    for (const Case& c : cases) {
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        const tag_t kernel = Ship::Kernel::Of(c.body);
        beam.baselineFaces = {PlateFx::KernelFaceFacing(kernel, 0, 0, -1)};
        const tag_t face = PlateFx::KernelFaceFacing(kernel, c.x, c.y, 0);
        tag_t rim = NULL_TAG, base = NULL_TAG;
        EXPECT_EQ(c.code, beam.ReconstructPlanarBoundary(TOPOL_ask_object_of_kernel(face), &rim, &base)) << c.name;
        if (c.code) {
            EXPECT_FALSE(rim || base) << c.name;
            continue;
        }
        ASSERT_TRUE(rim && base);
        // Both run over [0, 1], as the engine reads them.
        for (tag_t curve : {rim, base}) {
            Ship::SptCurveEvaluator e;
            ASSERT_TRUE(e.Initialize(curve));
            EXPECT_NEAR(0.0, e.GetLowerLimit(), 1e-12);
            EXPECT_NEAR(1.0, e.GetUpperLimit(), 1e-12);
        }
        const std::array<double, 6> b = PlateFx::CurveEnds(base), r = PlateFx::CurveEnds(rim);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(1500, std::fabs(b[3 * k]), 1e-6);
            EXPECT_NEAR(0, b[3 * k + 2], 1e-6);
            EXPECT_NEAR(1500, std::fabs(r[3 * k]), 1e-6);
            EXPECT_NEAR(200, r[3 * k + 2], 1e-6);
        }
    }
}

// A planar web with more than two B-curve edges (its base in two pieces)
// keeps the longest as the rim and gets its base as a spline at the face's
// height from it, towards the baseline, in the web's plane.
TEST_F(InvbendBoundary, PlanarFallbackSplineRunsAtTheFaceHeightBelowTheLongestEdge) {
    double y = 0;
    const tag_t bar = Marked([] { return PlateFx::WaveBar(1, 3000, 200, 12, 300, true); }, false, &y);
    const tag_t kernel = Ship::Kernel::Of(bar);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    beam.baselineFaces = {PlateFx::KernelFaceFacing(kernel, 0, 0, -1)};
    tag_t rim = NULL_TAG, base = NULL_TAG;
    ASSERT_EQ(0, beam.ReconstructPlanarBoundary(TOPOL_ask_object_of_kernel(PlateFx::KernelFaceFacing(kernel, 0, 1, 0)),
                                                &rim, &base));
    ASSERT_TRUE(rim && base);
    // The rim: the whole top cubic.
    const std::array<double, 6> r = PlateFx::CurveEnds(rim);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(1500, std::fabs(r[3 * k]), 1e-6);
        EXPECT_NEAR(200, r[3 * k + 2], 1e-6);
    }
    Ship::SptCurveEvaluator b, top;
    ASSERT_TRUE(b.Initialize(base));
    ASSERT_TRUE(top.Initialize(rim));
    EXPECT_NEAR(0.0, b.GetLowerLimit(), 1e-12);
    EXPECT_NEAR(1.0, b.GetUpperLimit(), 1e-12);
    double h = 0;
    ASSERT_TRUE(Ship::SPT_AskMinimumDistanceToPoint(rim, b.Evaluate(0.0).position, &h, nullptr));
    EXPECT_GT(h, 150);
    EXPECT_LE(h, 200.01);
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const Math::Point3 p = b.Evaluate(t).position;
        double d = 0;
        ASSERT_TRUE(Ship::SPT_AskMinimumDistanceToPoint(rim, p, &d, nullptr));
        EXPECT_NEAR(h, d, 0.01) << t;
        EXPECT_NEAR(y, p.y, 1e-6) << t;
        // Below the rim, on the baseline's side.
        EXPECT_LT(p.z, top.Evaluate(t).position.z) << t;
    }
}

// Inflections closer than the tolerance to an end, to the one accepted
// before, or on a knot of the rim do not split it.
TEST(InvbendBoundaryInflections, OnlyInnerInflectionsOffTheKnotsCount) {
    struct Case {
        std::vector<double> found, knots, accepted;
    } cases[] = {{{0.5}, {0, 1}, {0.5}},
                 {{0.00005, 0.5, 0.99995}, {0, 1}, {0.5}},
                 {{0.00009, 0.99991}, {}, {}},
                 {{0.00011, 0.99989}, {}, {0.00011, 0.99989}},
                 {{0.3, 0.30005, 0.7}, {}, {0.3, 0.7}},
                 {{0.5}, {0, 0.5, 1}, {}}};
    for (const Case& c : cases) {
        const std::vector<double> got = Ship::RbBeam::AcceptInflections(c.found, 0.0, 1.0, 0.0001, c.knots);
        ASSERT_EQ(c.accepted.size(), got.size()) << c.found.front();
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(c.accepted[i], got[i]);
    }
}

// The S-bar bends one way before its inflection and the other way after
// it: two segments meeting at x 0, warning 3686101, lines in each, every
// line on the web between base and rim.
TEST_F(InvbendBoundary, SBarSplitsAtItsInflection) {
    double y = 0;
    const tag_t body = Marked([] { return PlateFx::SBar(); }, false, &y);
    m_feature->SetProfileTag(body);
    m_feature->SetMethod(Ship::InverseBendingLines::NumberOfCurves);
    m_feature->SetNumberOfCurves(1);
    // The base z of the cubic at x (its parameter runs linearly with x).
    auto baseZ = [](double x) {
        const double t = (x + 1500) / 3000;
        return 3 * 300 * t * (1 - t) * (1 - 2 * t);
    };
    // Without and with margins (mm, square to the boundaries: at least as
    // much along z).
    const std::pair<double, double> margins[] = {{0, 0}, {20, 30}};
    for (const auto& margin : margins) {
        SetMargins(std::to_string(margin.first).c_str(), std::to_string(margin.second).c_str());
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        ASSERT_EQ(0, beam.Run()) << margin.first;
        EXPECT_NE(beam.warnings.end(), std::find(beam.warnings.begin(), beam.warnings.end(), 3686101));
        ASSERT_EQ(2u, beam.rimSegments.size());
        ASSERT_EQ(2u, beam.baseSegments.size());
        // The segments meet on the plane across the rim at its inflection:
        // at x 0, z 200, where the cubic runs along (3000, -450).
        for (const auto* list : {&beam.rimSegments, &beam.baseSegments}) {
            const Math::Point3 end = (*list)[0].Evaluate(1.0).position, start = (*list)[1].Evaluate(0.0).position;
            EXPECT_NEAR(0, std::hypot(end.x - start.x, end.z - start.z), 1e-6);
            EXPECT_NEAR(0, (end.x * 3000 - (end.z - 200) * 450) / std::hypot(3000, 450), 0.01);
        }
        int left = 0, right = 0;
        for (tag_t line : beam.bendingLines) {
            const std::array<double, 6> e = PlateFx::CurveEnds(line);
            for (int k = 0; k <= 2; ++k) {
                // Both ends and the middle.
                const double x = k < 2 ? e[3 * k] : (e[0] + e[3]) / 2, z = k < 2 ? e[3 * k + 2] : (e[2] + e[5]) / 2;
                EXPECT_NEAR(y, k < 2 ? e[3 * k + 1] : (e[1] + e[4]) / 2, 1e-6);
                EXPECT_GE(z, baseZ(x) + margin.first - 0.05) << x << " " << margin.first;
                EXPECT_LE(z, baseZ(x) + 200 - margin.second + 0.05) << x << " " << margin.first;
            }
            (e[0] + e[3] < 0 ? left : right)++;
        }
        EXPECT_GE(left, 1) << margin.first;
        EXPECT_GE(right, 1) << margin.first;
    }
}

// Offsets by a margin move towards the other boundary and run between the
// lines joining both boundaries' ends, over [0, 1].
TEST_F(InvbendBoundary, MarginOffsetsRunBetweenTheEndLines) {
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    auto arc = [](double r) {
        QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, -1, 0}, {1, 0, 0}};
        tag_t circle = NULL_TAG;
        QG_CIRCLE_create(&basis, r * 0.001, &circle);
        const double interval[2] = {kInvbendBoundaryPi / 2 - 0.3, kInvbendBoundaryPi / 2 + 0.3};
        const double origin[3] = {0, 0, 0}, normal[3] = {0, 1, 0};
        tag_t projected = NULL_TAG;
        CRV_project_entity_onto_plane(CURVE_create_from_kernel(circle, interval), origin, normal, &projected);
        return projected;
    };
    Ship::SptCurveEvaluator base, rim;
    ASSERT_TRUE(base.Initialize(arc(5000)));
    ASSERT_TRUE(rim.Initialize(arc(5200)));
    struct Case {
        bool fromBase;
        double margin, radius;
    } cases[] = {{true, 20, 5020}, {false, 30, 5170}, {true, 0, 5000}, {false, 0, 5200}};
    for (const Case& c : cases) {
        Math::Point3 start, end;
        Math::Vector3 startDirection, endDirection;
        tag_t offset = NULL_TAG;
        try {
            offset = beam.OffsetBoundaryByMargin(c.margin, c.fromBase ? base : rim, c.fromBase ? rim : base,
                                                 Math::Vector3{0, 1, 0}, &start, &startDirection, &end, &endDirection);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            ADD_FAILURE() << "raised " << e.askCode();
            continue;
        }
        Ship::SptCurveEvaluator o;
        ASSERT_TRUE(o.Initialize(offset));
        EXPECT_NEAR(0.0, o.GetLowerLimit(), 1e-12);
        EXPECT_NEAR(1.0, o.GetUpperLimit(), 1e-12);
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const Math::Point3 p = o.Evaluate(t).position;
            EXPECT_NEAR(c.radius, InvbendBoundaryRadius(p.x, p.z), 0.01) << c.radius << " " << t;
            EXPECT_NEAR(0, p.y, 1e-6);
        }
        const Math::Point3 p0 = o.Evaluate(0.0).position, p1 = o.Evaluate(1.0).position;
        EXPECT_NEAR(kInvbendBoundaryPi / 2 - 0.3, std::atan2(p0.z, p0.x), 0.01 / c.radius) << c.radius;
        EXPECT_NEAR(kInvbendBoundaryPi / 2 + 0.3, std::atan2(p1.z, p1.x), 0.01 / c.radius) << c.radius;
        // The corners and the directions towards the other boundary.
        EXPECT_NEAR(0, std::hypot(start.x - p0.x, start.z - p0.z), 0.01) << c.radius;
        EXPECT_NEAR(0, std::hypot(end.x - p1.x, end.z - p1.z), 0.01) << c.radius;
        const double outward = c.fromBase ? 1 : -1;
        EXPECT_NEAR(outward * std::cos(kInvbendBoundaryPi / 2 - 0.3), startDirection.x, 1e-9);
        EXPECT_NEAR(outward * std::sin(kInvbendBoundaryPi / 2 + 0.3), endDirection.z, 1e-9);
    }
}

// With margins every line of every method stays inside them: its ends and
// middle between the lower margin above the inner arc and the upper margin
// below the outer one.
TEST_F(InvbendBoundary, LinesStayInsideTheMargins) {
    double y = 0;
    const tag_t body = Marked([] { return PlateFx::ArcBar(); }, false, &y);
    m_feature->SetProfileTag(body);
    // Kept 100 off the base by the filling: less than the 150 left inside.
    m_feature->SetFillingCoefficient(0.5);
    m_feature->SetNumberOfCurves(1);
    SetMargins("20", "30");
    for (auto method : {Ship::InverseBendingLines::Automatic, Ship::InverseBendingLines::FillingCoefficient,
                        Ship::InverseBendingLines::NumberOfCurves}) {
        m_feature->SetMethod(method);
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        ASSERT_EQ(0, beam.Run()) << method;
        ASSERT_FALSE(beam.bendingLines.empty()) << method;
        for (tag_t line : beam.bendingLines) {
            const std::array<double, 6> e = PlateFx::CurveEnds(line);
            for (int k = 0; k < 2; ++k) {
                const double r = InvbendBoundaryRadius(e[3 * k], e[3 * k + 2]);
                EXPECT_GE(r, 5020 - 0.01) << method;
                EXPECT_LE(r, 5170 + 0.01) << method;
                EXPECT_LE(std::fabs(std::atan2(e[3 * k + 2], e[3 * k]) - kInvbendBoundaryPi / 2), 0.3 + 1e-9);
            }
            EXPECT_GE(InvbendBoundaryRadius((e[0] + e[3]) / 2, (e[2] + e[5]) / 2), 5020 - 0.01) << method;
        }
        // The area's corners lie on the end lines, the margins in from the arcs.
        EXPECT_NEAR(5020, InvbendBoundaryRadius(beam.marginBaseStart.x, beam.marginBaseStart.z), 0.01);
        EXPECT_NEAR(5170, InvbendBoundaryRadius(beam.marginRimEnd.x, beam.marginRimEnd.z), 0.01);
    }
}

// Margins that leave less than 5 mm of the 200 high web stop the boundary
// step with the height left, two decimals wide 5.
TEST_F(InvbendBoundary, TooWideMarginsNameTheHeightLeft) {
    double y = 0;
    const tag_t body = Marked([] { return PlateFx::ArcBar(); }, false, &y);
    m_feature->SetProfileTag(body);
    struct Case {
        const char *lower, *upper, *text;
    } cases[] = {{"100", "96", "Marking area height minus upper and lower margins =  4.00."},
                 {"150", "60", "Marking area height minus upper and lower margins = -10.00."}};
    for (const Case& c : cases) {
        SetMargins(c.lower, c.upper);
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        int code = 0;
        std::string text;
        try {
            std::vector<tag_t> marking;
            ASSERT_EQ(0, beam.CollectProfileFaces(body, &beam.baselineFaces, &marking));
            beam.profileBody = body;
            beam.GatherMarkingFaces(marking);
            beam.BuildBoundaryCurves();
        } catch (Error::Exception& e) {
            e.Acknowledge();
            code = e.askCode();
            text = e.askText();
        }
        EXPECT_EQ(3686110, code) << c.lower;
        EXPECT_EQ(c.text, text);
    }
}

// The rows of the table measured on the arc bar: at each station along the
// inner arc the height is how far the chord lies from it across the arc,
// along the radius through the station.
TEST_F(InvbendBoundary, RowHeightsAreTheBaseToChordDistances) {
    double y = 0;
    const tag_t body = Marked([] { return PlateFx::ArcBar(); }, false, &y);
    m_feature->SetProfileTag(body);
    m_feature->SetMethod(Ship::InverseBendingLines::NumberOfCurves);
    m_feature->SetNumberOfCurves(1);
    m_feature->SetGridSpacing(EXP_create_exp(OM::OM_ask_object_tag(m_part), "invbend_bound_grid", "300", "mm"));
    SetMargins("0", "0");
    // The details draw the rows too: their texts need their sizes.
    m_feature->SetGridTextHeight(5);
    m_feature->SetGridHeaderHeight(7);
    m_feature->SetTableTextHeight(4);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    ASSERT_EQ(0, beam.Run());
    ASSERT_EQ(2u, beam.bendingLines.size());
    Ship::RbDetails details(m_feature, &beam);
    double total = -1;
    ASSERT_EQ(0, details.Compute(total));
    ASSERT_GE(details.rows.size(), 8u);
    // The inner arc runs from its start angle by distance / 5000.
    const Math::Point3 b0 = beam.baseEvaluator.Evaluate(0.0).position;
    const double a0 = std::atan2(b0.z, b0.x);
    const double turn = beam.baseEvaluator.Evaluate(1.0).position.x < b0.x ? 1.0 : -1.0;
    for (const Ship::RbTable& row : details.rows) {
        const std::array<double, 6> e = PlateFx::CurveEnds(row.curve);
        const double a = a0 + turn * row.distance / 5000, ux = std::cos(a), uz = std::sin(a);
        // Where the ray from the centre at that angle meets the chord's line.
        const double dx = e[3] - e[0], dz = e[5] - e[2];
        const double s = (e[0] * dz - e[2] * dx) / (ux * dz - uz * dx);
        EXPECT_NEAR(s - 5000, row.height, 0.01) << row.distance;
        EXPECT_GT(row.height, 200 * 0.5) << row.distance;
    }
}

// Every code the boundary steps raise or warn with reaches the user with a text.
TEST(InvbendBoundaryCodes, EveryCodeOfTheBoundaryStepsHasAText) {
    // The module registers its texts when it starts.
    SHIP_init_error_table();
    for (int code : {1321, 1327, 670282, 671067, 671276, 674259, 674887, 3686101, 3686102}) {
        EXPECT_TRUE(ERROR_has_message(code)) << code << ": " << ERROR_decode(code);
    }
}

}  // namespace invbend_boundary_test
