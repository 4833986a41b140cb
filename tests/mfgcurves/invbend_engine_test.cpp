// The inverse bending lines feature's settings and the engine's first steps:
// grid positions along the measuring curve, snapping and clamping of rows,
// table rows of a bending line over a straight base, and the codes a run
// stops with, after which the work part and layer are as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "ship/no/ind/mfgcurves/Ship_RbDetails.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/bcurve_def.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/loft.h"
#include "ship/no/ind/mfgcurves/Ship_InverseBendingLine_utilities.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/kernel_qgp.h"
#include "vemo/work_layer.h"

namespace invbend_engine_test {

using namespace Vemo;

// Exercises the inverse bending lines feature and the helpers behind its runs. Each test starts
// with a new part and a feature carrying two face identifiers, and hands the feature's settings to
// a beam and sometimes a details object. Some tests fill the beam's curves and heights by hand and
// check the computed points, rows or plane geometry, while others let the beam run on a profile
// body. Failures arrive in two ways: a run returns its code, whereas untwisting a face raises an
// exception that carries it.
class InvbendEngine : public ::testing::Test {
protected:
    // The order matters: the factory takes no part argument, and the feature ends up in the part
    // made just before it, which is the work part at that moment.
    void SetUp() override {
        m_part = PlateFx::NewPart("invbend_engine");
        m_feature = Ship::InverseBendingLinesFactory::Create();
        m_feature->SetBaselineFaceIdentifier("BASELINE");
        m_feature->SetOppositeFaceIdentifier("MARKING");
    }
    // The feature lives in the part, so it is deleted while that part is still open; closing first
    // would leave the pointer without an object behind it.
    void TearDown() override {
        OM::OM_delete_object(m_feature);
        PART_close_all();
    }

public:
    // Creates the expression in the fixture's part, where the feature also lives. The value is
    // expression text in millimetres, so "2.5" is read back as 2.5 by the margin getters.
    EXP_expression* Length(const char* name, const char* value) {
        return EXP_create_exp(OM::OM_ask_object_tag(m_part), name, value, "mm");
    }
    PART_part* m_part = nullptr;
    Ship::InverseBendingLines* m_feature = nullptr;
};

TEST_F(InvbendEngine, NewFeatureTakesTheHostTolerancesAndAnIdentityCsys) {
    EXPECT_DOUBLE_EQ(MODL_ask_distance_tolerance(), m_feature->GetDistanceTolerance());
    EXPECT_DOUBLE_EQ(MODL_ask_angle_tolerance(), m_feature->GetAngleTolerance());
    EXPECT_EQ("INVERSE BENDING LINES", std::string(m_feature->GetName().utf8_str()));
    // Other tests hand this default system to their beams without setting another one, so their
    // plain x distances and y heights assume the identity checked here.
    const Ship::InverseBendingLines::Csys c = m_feature->AskCsysCoords();
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(identity[i], c.matrix[i]);
}

TEST_F(InvbendEngine, FeatureKnowsWhetherItsPartIsMetric) {
    struct Case {
        const char* part;
        int units;
        bool metric;
    } cases[] = {{"invbend_engine_mm", PART_UNITS_METRIC, true}, {"invbend_engine_inch", PART_UNITS_ENGLISH, false}};
    for (const Case& c : cases) {
        PART_part* part = PlateFx::NewPart(c.part, c.units);
        // The new part has become the work part, so this feature belongs to it and not to the
        // fixture's part. That is why units are asked of this feature and not of m_feature.
        Ship::InverseBendingLines* feature = Ship::InverseBendingLinesFactory::Create();
        EXPECT_EQ(part, PART_ask_part_of_object(OM::OM_ask_object_tag(feature))) << c.part;
        EXPECT_EQ(c.metric, feature->IsPartMetric()) << c.part;
        // TearDown deletes only m_feature, so a feature made inside the loop has to be deleted
        // here.
        OM::OM_delete_object(feature);
    }
}

// Only two of the settings get an expression, so exactly two titles may come back, overlap before
// lower margin. A margin without an expression is not an error: its getter gives 0.
TEST_F(InvbendEngine, ExpressionsAreListedUnderTheirTitlesOnlyWhenSet) {
    m_feature->SetOverlap(Length("invbend_overlap", "200"));
    m_feature->SetLowerMargin(Length("invbend_lower", "2.5"));
    std::vector<EXP_expression*> exps;
    std::vector<UString> titles;
    m_feature->AskExps(nullptr, nullptr, exps, titles);
    ASSERT_EQ(2u, titles.size());
    EXPECT_EQ("Overlap", std::string(titles[0].utf8_str()));
    EXPECT_EQ("Lower Marging", std::string(titles[1].utf8_str()));
    EXPECT_DOUBLE_EQ(2.5, m_feature->AskLowerMargin());
    EXPECT_DOUBLE_EQ(0.0, m_feature->AskUpperMargin());
}

TEST_F(InvbendEngine, GridRecordsEverySpacingFromEitherEnd) {
    // A measuring curve of 1000 with spacing 300.
    m_feature->SetGridSpacing(Length("invbend_grid", "300"));
    const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0};
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    // The tests that call the details directly must initialise the base evaluator themselves, as
    // no run has collected any curves for the beam.
    ASSERT_TRUE(beam.baseEvaluator.Initialize(CURVE_create_line(a, b)));
    Ship::RbDetails details(m_feature, &beam);
    struct Case {
        // Reversed counts the spacing from the far end: 1000, 1000 - 300 = 700, 400, 100, and then
        // the start at 0. Forward gives 0, 300, 600, 900 and then 1000. The last step is shorter,
        // 100 in both directions, because the end of the curve is recorded even when it is no
        // multiple of the spacing.
        bool reversed;
        std::vector<double> distances;
    } cases[] = {{false, {0, 300, 600, 900, 1000}}, {true, {1000, 700, 400, 100, 0}}};
    for (const Case& c : cases) {
        double length = 0;
        // The same curve is passed for both evaluators, so a record's distance and the x of its
        // point must agree. With two different curves this simple comparison would not hold.
        const auto records = details.ComputeGridPoints(beam.baseEvaluator, beam.baseEvaluator, c.reversed, &length);
        EXPECT_NEAR(1000.0, length, 1e-9);
        ASSERT_EQ(c.distances.size(), records.size()) << c.reversed;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_NEAR(c.distances[i], records[i].distance, 1e-6) << c.reversed << " " << i;
            // The cutting plane stands at that distance along the curve.
            EXPECT_NEAR(c.distances[i], records[i].point.x, 1e-6) << c.reversed << " " << i;
            // The tangent keeps the direction of the curve in the reversed case too; only the
            // order of the records and the end they are counted from change.
            EXPECT_NEAR(1.0, records[i].tangent.x, 1e-9);
        }
    }
}

TEST_F(InvbendEngine, DistancesSnapToTheEndsAndHeightsToTheMargins) {
    m_feature->SetLowerMargin(Length("invbend_lower", "2.5"));
    m_feature->SetUpperMargin(Length("invbend_upper", "5"));
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    beam.markingFaceHeight = 180;
    Ship::RbDetails details(m_feature, &beam);
    // The inputs are built from the feature's own tolerance, half of it away from the limit, so
    // they stay inside the snapping range whatever value the host supplies.
    const double t = m_feature->GetDistanceTolerance();
    struct Snap {
        // Near an end, the distance and the curve parameter snap separately. The parameter goes to
        // whichever of 0 and 1 is nearer: at almost 1000 a parameter of 0.7 becomes 1, but 0.2
        // becomes 0, as for a curve whose parameter runs against the distance. At 500 both stay as
        // they were.
        double distance, parameter, snapped, snappedParameter;
    } snaps[] = {{0.5 * t, 0.3, 0.0, 0.0}, {1000 - 0.5 * t, 0.7, 1000.0, 1.0}, {1000 - 0.5 * t, 0.2, 1000.0, 0.0},
                 {500, 0.5, 500, 0.5}};
    for (const Snap& s : snaps) {
        // The parameter is changed in place, so it is copied from the table first and compared
        // after the call.
        double p = s.parameter;
        EXPECT_DOUBLE_EQ(s.snapped, details.SnapDistance(s.distance, 1000, &p)) << s.distance;
        EXPECT_DOUBLE_EQ(s.snappedParameter, p) << s.distance;
    }
    struct Clamp {
        // With a face height of 180 and an upper margin of 5, the upper snapping height is 180 - 5
        // = 175. Heights within tolerance of 2.5 or 175 move onto them, values outside 0 to 180
        // are cut to the nearer limit (-3 to 0, 190 to 180), and 90 passes through unchanged.
        double height, clamped;
    } clamps[] = {{2.5 + 0.5 * t, 2.5}, {175 - 0.5 * t, 175}, {-3, 0}, {190, 180}, {90, 90}};
    for (const Clamp& c : clamps) EXPECT_DOUBLE_EQ(c.clamped, details.ClampHeight(c.height)) << c.height;
}

TEST_F(InvbendEngine, RowsOfALineOverAStraightBaseHoldItsHeights) {
    // Base along x over 1000; the bending line rises from 50 to 80 above it
    // between x = 100 and x = 900; grid every 200.
    m_feature->SetGridSpacing(Length("invbend_grid", "200"));
    // The two precisions differ on purpose of the check below: one height is written with two
    // decimals at the grid and with one in the table.
    m_feature->SetGridTextPrecision(2);
    m_feature->SetTableTextPrecision(1);
    // The run draws the rows too: its texts need their sizes.
    m_feature->SetGridTextHeight(5);
    m_feature->SetGridHeaderHeight(7);
    m_feature->SetTableTextHeight(4);
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    beam.markingFaceHeight = 180;
    const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, s[3] = {100, 50, 0}, e[3] = {900, 80, 0};
    ASSERT_TRUE(beam.baseEvaluator.Initialize(CURVE_create_line(a, b)));
    beam.bendingLines.push_back(CURVE_create_line(s, e));
    Ship::RbDetails details(m_feature, &beam);
    double total = -1;
    ASSERT_EQ(0, details.Compute(total));
    // Rows stand at the line's own ends, 100 and 900, and at the grid positions between them. Grid
    // positions 0 and 1000 lie beyond the ends of the line and give no row.
    const std::vector<double> distances = {100, 200, 400, 600, 800, 900};
    ASSERT_EQ(distances.size(), details.rows.size());
    // There is one count per bending line, and here the single line owns all the rows.
    ASSERT_EQ(1u, details.rowCounts.size());
    EXPECT_EQ(distances.size(), details.rowCounts[0]);
    for (std::size_t i = 0; i < distances.size(); ++i) {
        const double x = distances[i];
        EXPECT_NEAR(x, details.rows[i].distance, 1e-6) << i;
        // The line climbs 30 over 800, so at x = 400 the height is 50 + 30 * 300 / 800 = 61.25,
        // which is the value the texts below are made from.
        EXPECT_NEAR(50 + 30 * (x - 100) / 800, details.rows[i].height, 1e-6) << i;
    }
    EXPECT_EQ("400", details.rows[2].distanceGridText);
    EXPECT_EQ("61.25", details.rows[2].heightGridText);
    // 61.25 lies halfway between two one-decimal values and is expected to go up. Formatting that
    // rounds exact halves to the even digit would write 61.2 instead.
    EXPECT_EQ("61.3", details.rows[2].heightTableText);
}

TEST_F(InvbendEngine, RunStopsWithItsCodeAndLeavesWorkPartAndLayer) {
    // A work layer other than the usual 1 is set first, so that a run which switched layers and
    // did not switch back would show in the check after it.
    ASSERT_EQ(0, base_Layer_ChangeWork(7));
    struct Case {
        const char* marking;  // identifier of the marking faces
        bool profile;
        // Without a profile the run ends with 3685054. With a profile whose faces carry no
        // marking, it gets further and ends with 670016.
        int code;
    } cases[] = {{"MARKING", false, 3685054}, {"MARKING", true, 670016}, {"", true, 670016}};
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 200, 12); });
    for (const Case& c : cases) {
        m_feature->SetOppositeFaceIdentifier(c.marking);
        // The feature is shared by all cases, so both settings are written again each time. The
        // last case leaves the body set as profile, and the runs at the end of this test depend on
        // that.
        m_feature->SetProfileTag(c.profile ? body : NULL_TAG);
        EXPECT_EQ(c.profile ? body : NULL_TAG, m_feature->GetProfileTag());
        // A new beam is built for each run, so nothing collected by an earlier run can influence
        // the next code.
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        EXPECT_EQ(c.code, beam.Run()) << c.marking;
        EXPECT_EQ(m_part, CONTEXT_ask_work_part());
        int layer = 0;
        base_Layer_AskWork(&layer);
        EXPECT_EQ(7, layer);
    }
    // With a baseline face marked (ignoring case) and no marking face, the
    // run still stops at the missing marking faces.
    const std::vector<tag_t> faces = PlateFx::KernelFaces(Ship::Kernel::Of(body));
    // The attribute belongs to the part's object and not to the kernel face, hence the conversion
    // of the tag. The value is in lower case while SetUp gave "BASELINE", so finding the face
    // proves that case is ignored.
    Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(faces.front()), "MK_TYPE", UString("baseline"));
    for (const char* id : {"MARKING", ""}) {
        m_feature->SetOppositeFaceIdentifier(id);
        Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
        try {
            std::vector<tag_t> baseline, marking;
            // Collecting succeeds with code 0 even when one of the lists stays empty. It is the
            // run that turns missing marking faces into 670016.
            ASSERT_EQ(0, beam.CollectProfileFaces(body, &baseline, &marking));
            EXPECT_EQ(1u, baseline.size());
            EXPECT_TRUE(marking.empty());
        } catch (Error::Exception& e) {
            e.Acknowledge();
            ADD_FAILURE() << "raised";
        }
        EXPECT_EQ(670016, beam.Run());
    }
}

// A strip 1000 long and 200 wide whose rim turns about its straight start
// edge by the angle (degrees) at the far end: a sheet body of one face.
tag_t InvbendTwistedSheet(double degrees) {
    // Builds a cubic, non-periodic curve through the given points. The definition is only an
    // intermediate: it is freed as soon as the kernel curve exists, and the part's curve object is
    // then made from that kernel curve.
    auto spline = [](const std::vector<std::vector<double>>& points) {
        std::vector<BCURVE_point_constraint_s> c(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 3; ++k) c[i].point[k] = points[i][k];
        BCURVE_definition_s* def = nullptr;
        BCURVE_convert_to_bcdf(static_cast<int>(c.size()), c.data(), 3, false, &def);
        tag_t k = NULL_TAG, curve = NULL_TAG;
        BCURVE_create_exact_bcurve(def, &k);
        BCURVE_free_bcdf(def);
        BCURVE_create_curve_object(k, true, &curve);
        return curve;
    };
    const double turn = degrees * 3.14159265358979323846 / 180;
    std::vector<std::vector<double>> base, rim;
    for (int i = 0; i <= 10; ++i) {
        // The angle grows evenly along the strip: for 5 degrees it is 0 at x = 0, 2.5 at x = 500
        // and 5 at x = 1000. With no turn at x = 0 the start edge lies along y from 0 to 200.
        const double x = 100.0 * i, a = turn * i / 10;
        base.push_back({x, 0, 0});
        rim.push_back({x, 200 * std::cos(a), 200 * std::sin(a)});
    }
    const tag_t sections[2] = {spline(base), spline(rim)};
    tag_t sheet = NULL_TAG;
    k43loft(2, sections, 0.01, 0.5, 0.02, 0.01, LOFT_MODE_RULED, &sheet);
    return sheet;
}

TEST_F(InvbendEngine, UntwistingRefusesWhatItCannotDevelop) {
    const tag_t twisted = InvbendTwistedSheet(5);
    ASSERT_NE(NULL_TAG, twisted);
    const tag_t face = PlateFx::KernelFaces(twisted).front();
    const tag_t flatFace = PlateFx::KernelFaceFacing(PlateFx::FlatPlate(1000, 200, 12), 0, 0, 1);
    // The straight start edge at x = 0.
    tag_t edge = NULL_TAG;
    for (tag_t e : PlateFx::KernelEdges(twisted)) {
        double mid[3];
        QGP_EDGE_get_mid_point(e, mid);
        // Midpoints separate the start edge from the others: its own is at x = 0, those of the two
        // long edges are near x = 0.5 and that of the far edge is at x = 1, in metres.
        if (std::fabs(mid[0]) < 1e-9) edge = e;
    }
    ASSERT_NE(NULL_TAG, edge);
    double precision = 0;
    // The smallest thickness is tied to the session precision, so it is asked for and not written
    // as a number. A thickness equal to it is already refused.
    QG_SESSION_ask_precision(&precision);
    struct Case {
        const char* what;
        tag_t face;
        // The offset is a fraction with both ends allowed: 0 and 1 succeed, while -0.1 and 1.5
        // give 3685102.
        double offset, thickness;
        int code;
    } cases[] = {{"offset 1.5", face, 1.5, 0.007, 3685102},   {"offset -0.1", face, -0.1, 0.007, 3685102},
                 {"planar face", flatFace, 0.5, 0.007, 3685100}, {"thickness at precision", face, 0.5, precision, 3685103},
                 {"no face", NULL_TAG, 0.5, 0.007, 3685099},     {"offset 0", face, 0.0, 0.007, 0},
                 {"offset 1", face, 1.0, 0.007, 0}};
    for (const Case& c : cases) {
        int code = 0;
        // Code and result start afresh for each case, so neither a code nor a face from an earlier
        // case can satisfy the checks below.
        tag_t result = NULL_TAG;
        try {
            result = Ship::SHIP_INVERSE_BENDING_untwist_face(c.face, edge, c.offset, c.thickness);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            // Untwisting reports a refusal by raising and not through its return value, so the
            // code is taken from the exception. It stays 0 when nothing is raised.
            code = e.askCode();
        }
        EXPECT_EQ(c.code, code) << c.what;
        if (c.code == 0) {
            // A flat face through the start edge's ends.
            EXPECT_NE(NULL_TAG, result) << c.what;
            if (result) {
                // The start edge's ends within the modelling distance
                // tolerance (0.01 mm).
                tag_t near = NULL_TAG;
                // Kernel coordinates are in metres, so the corner at 0.2 is the strip's 200 mm
                // width. The tolerance of 1e-5 used for it is 0.01 mm.
                const double start[3] = {0, 0, 0}, corner[3] = {0, 0.2, 0};
                QGP_EDGE_FindMatchEdge(result, start, 1e-6, &near);
                EXPECT_NE(NULL_TAG, near) << c.what;
                QGP_EDGE_FindMatchEdge(result, corner, 1e-5, &near);
                EXPECT_NE(NULL_TAG, near) << c.what;
                // The far end as far from the start edge (the y axis) as the
                // strip is long, within 1 mm: both its corners.
                std::vector<double> reach;
                for (tag_t e : Ship::Kernel::FaceEdges(result)) {
                    tag_t ends[2] = {NULL_TAG, NULL_TAG};
                    ASSERT_EQ(0, QG_EDGE_ask_vertices(e, ends)) << c.what;
                    for (tag_t v : ends) {
                        tag_t point = NULL_TAG;
                        double p[3] = {0, 0, 0};
                        ASSERT_EQ(0, QG_VERTEX_ask_point(v, &point)) << c.what;
                        ASSERT_EQ(0, QG_POINT_ask(point, p)) << c.what;
                        // The start edge lies on the y axis, so leaving y out gives the distance
                        // of a corner from that edge, whichever way the flat face is tilted about
                        // it.
                        reach.push_back(std::hypot(p[0], p[2]));
                    }
                }
                std::sort(reach.begin(), reach.end());
                // Four edges with two ends each give 8 distances, every corner being counted
                // twice. After sorting, the first four belong to the start edge and are near 0,
                // and the last four belong to the two far corners and must be near 1 m.
                ASSERT_EQ(8u, reach.size()) << c.what;
                for (std::size_t k = 4; k < 8; ++k) EXPECT_NEAR(1.0, reach[k], 1e-3) << c.what << " " << k;
            }
        }
    }
}

TEST_F(InvbendEngine, PlaneGeometryOfThePlacement) {
    using Math::Point3;
    using Math::Vector3;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {0, 0, 0};
    const tag_t matrix = ES_create_matrix_in_part(m_part, identity);
    // An arc over the top of a circle R 5000 (running towards -x), and
    // straight lines below and above it.
    Ship::SptCurveEvaluator arc, below, above, straight;
    // The arc covers 0.3 radians around the top of the circle, from x of about 850 to about -644.
    // It rises about 5000 * (1 - cos 0.15) = 56 above its chord, so it is clearly bent at a
    // tolerance of 1e-10 but counts as straight at 100.
    ASSERT_TRUE(arc.Initialize(CURVE_create_arc(matrix, centre, 5000, 1.4, 1.7)));
    const double b0[3] = {5000 * std::cos(1.4), 5000 * std::sin(1.4) - 200, 0}, b1[3] = {-1000, 4700, 0},
                 a0[3] = {5000 * std::cos(1.4), 5000 * std::sin(1.4) + 200, 0}, a1[3] = {-1000, 5200, 0};
    ASSERT_TRUE(below.Initialize(CURVE_create_line(b0, b1)));
    ASSERT_TRUE(above.Initialize(CURVE_create_line(a0, a1)));
    ASSERT_TRUE(straight.Initialize(CURVE_create_line(a0, a1)));
    const Vector3 up{0, 0, 1};
    struct Side {
        const char* what;
        const Ship::SptCurveEvaluator* a;
        const Ship::SptCurveEvaluator* b;
        double tolerance;
        // The answer is 2 when the other curve lies on the hollow side of the arc, 1 when it lies
        // on the bulging side, and 0 when the first curve is straight within the tolerance.
        int side;
    } sides[] = {{"arc over a line below", &arc, &below, 1e-10, 2},
                 {"arc under a line above", &arc, &above, 1e-10, 1},
                 {"arc within the tolerance", &arc, &below, 100.0, 0},
                 {"straight", &straight, &below, 1.0, 0}};
    for (const Side& s : sides)
        EXPECT_EQ(s.side,
                  Ship::RbBeam::AskBendSide(*s.a, *s.b, s.a->GetLowerLimit(), s.a->GetUpperLimit(), up, s.tolerance))
            << s.what;
    // A range of no length has no bend to judge, so the answer is 0 even with the tight tolerance
    // that found a side above.
    EXPECT_EQ(0, Ship::RbBeam::AskBendSide(arc, below, 0.5, 0.5, up, 1e-10));

    // The direction need not have unit length: (2, 0, 0) still gives the plain distance 4. With a
    // zero direction there is no line, and the distance between the two points is returned, here 5
    // from 3 and 4.
    EXPECT_DOUBLE_EQ(4.0, Ship::RbBeam::DistancePointToLine(Point3{0, 0, 0}, Point3{3, 4, 0}, Vector3{2, 0, 0}));
    EXPECT_DOUBLE_EQ(5.0, Ship::RbBeam::DistancePointToLine(Point3{0, 0, 0}, Point3{3, 4, 0}, Vector3{0, 0, 0}));

    Point3 at{};
    EXPECT_TRUE(Ship::RbBeam::IntersectLineWithPlane(Point3{0, 0, 10}, up, Point3{1, 2, 0}, Vector3{0, 0, 2}, &at));
    EXPECT_DOUBLE_EQ(10.0, at.z);
    EXPECT_DOUBLE_EQ(1.0, at.x);
    // A line parallel to the plane counts as a hit when it lies in the plane, and as a miss when
    // it runs beside it, as with z = 9 against 10 in the next check.
    EXPECT_TRUE(Ship::RbBeam::IntersectLineWithPlane(Point3{0, 0, 10}, up, Point3{1, 2, 10}, Vector3{1, 0, 0}, &at));
    EXPECT_FALSE(Ship::RbBeam::IntersectLineWithPlane(Point3{0, 0, 10}, up, Point3{1, 2, 9}, Vector3{1, 0, 0}, &at));

    Point3 projected{};
    // The return value is the position along the line in units of the direction's length: from x =
    // 1 to x = 3 is 2, divided by the length 2 gives 1. The foot of the point is (3, 0, 0).
    EXPECT_DOUBLE_EQ(1.0, Ship::RbBeam::ProjectPointOnLine(Vector3{2, 0, 0}, Point3{3, 4, 0}, Point3{1, 0, 0}, &projected));
    EXPECT_DOUBLE_EQ(3.0, projected.x);
    EXPECT_DOUBLE_EQ(0.0, projected.y);
}

TEST_F(InvbendEngine, TwistBetweenBaseAndRimAgainstTheLimit) {
    // Base along x over 1000; a rim 200 away turning about the base by 10
    // degrees at its far end, and one running straight beside it.
    const double s0[3] = {0, 0, 0}, s1[3] = {1000, 0, 0}, r0[3] = {0, 200, 0}, r1[3] = {1000, 200, 0};
    const double turn = 10 * 3.14159265358979323846 / 180;
    std::vector<BCURVE_point_constraint_s> c(11);
    for (int i = 0; i <= 10; ++i) {
        const double a = turn * i / 10;
        c[i] = BCURVE_point_constraint_s{{100.0 * i, 200 * std::cos(a), 200 * std::sin(a)}, 0, {0, 0, 0}, 0, {0, 0, 0}};
    }
    BCURVE_definition_s* def = nullptr;
    ASSERT_EQ(0, BCURVE_convert_to_bcdf(11, c.data(), 3, false, &def));
    tag_t k = NULL_TAG, twistedRim = NULL_TAG;
    BCURVE_create_exact_bcurve(def, &k);
    BCURVE_free_bcdf(def);
    BCURVE_create_curve_object(k, true, &twistedRim);
    Ship::SptCurveEvaluator base, rim, twisted;
    ASSERT_TRUE(base.Initialize(CURVE_create_line(s0, s1)));
    ASSERT_TRUE(rim.Initialize(CURVE_create_line(r0, r1)));
    ASSERT_TRUE(twisted.Initialize(twistedRim));
    struct Case {
        const Ship::SptCurveEvaluator* rim;
        double degrees;
        // The rim turns by 10 degrees in all, so a limit of 5 is exceeded and one of 15 is not.
        // The straight rim has no twist and passes even a limit of 1.
        bool exceeds;
    } cases[] = {{&rim, 1, false}, {&twisted, 5, true}, {&twisted, 15, false}};
    for (const Case& t : cases)
        EXPECT_EQ(t.exceeds, Ship::RbBeam::ExceedsTwistAngle(base, *t.rim, t.degrees, 7)) << t.degrees;
}

TEST_F(InvbendEngine, NeutralAxisDistanceFromTheSection) {
    struct Case {
        // The cases fit the larger of height and face times the percentage, plus the lower value
        // when it is negative. 200 at 50 percent with -5 gives 100 - 5 = 95; a height of 150 below
        // the face 180 gives 90; a positive lower value of 3 leaves 200 * 0.25 = 50 unchanged.
        double height, lower, face, percent, distance;
    } cases[] = {{200, 0, 180, 50, 100}, {200, -5, 180, 50, 95}, {150, 0, 180, 50, 90}, {200, 3, 180, 25, 50}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.distance, Ship::RbBeam::NeutralAxisDistance(c.height, c.lower, c.face, c.percent))
            << c.height << " " << c.lower;
}

TEST_F(InvbendEngine, NeutralCurveBetweenBaseAndRim) {
    // Boundaries 200 apart in the xy plane: straight lines (offset path) and
    // B-curves over [0, 1] (blend path).
    auto spline = [](double y) {
        std::vector<BCURVE_point_constraint_s> c(5);
        for (int i = 0; i < 5; ++i)
            c[i] = BCURVE_point_constraint_s{{250.0 * i, y + 10 * std::sin(i * 0.7), 0}, 0, {0, 0, 0}, 0, {0, 0, 0}};
        BCURVE_definition_s* def = nullptr;
        BCURVE_convert_to_bcdf(5, c.data(), 3, false, &def);
        tag_t k = NULL_TAG, curve = NULL_TAG;
        BCURVE_create_exact_bcurve(def, &k);
        BCURVE_free_bcdf(def);
        BCURVE_create_curve_object(k, true, &curve);
        return curve;
    };
    const double b0[3] = {0, 0, 0}, b1[3] = {1000, 0, 0}, r0[3] = {0, 200, 0}, r1[3] = {1000, 200, 0};
    Ship::RbBeam beam(m_part, m_feature, m_feature->AskCsysCoords());
    const Math::Vector3 up{0, 0, 1};
    struct Pair {
        const char* what;
        tag_t base, rim;
    } pairs[] = {{"lines", CURVE_create_line(b0, b1), CURVE_create_line(r0, r1)}, {"splines", spline(0), spline(200)}};
    for (const Pair& p : pairs) {
        Ship::SptCurveEvaluator base, rim;
        ASSERT_TRUE(base.Initialize(p.base));
        ASSERT_TRUE(rim.Initialize(p.rim));
        // 0 and 200 are the limits at which the neutral curve falls on the base and on the rim;
        // the other two lie in between.
        for (double a : {0.0, 200.0, 100.0, 50.0}) {
            const tag_t neutral = beam.CreateNeutralCurve(a, base, rim, up);
            ASSERT_NE(NULL_TAG, neutral) << p.what << " " << a;
            Ship::SptCurveEvaluator n;
            ASSERT_TRUE(n.Initialize(neutral));
            // At the ends and the middle it lies at the fraction a / 200 of
            // the way from the base to the rim.
            for (double f : {0.0, 0.5, 1.0}) {
                const auto at = [f](const Ship::SptCurveEvaluator& c) {
                    // The fraction is applied to each curve's own limits, so curves with different
                    // parameter ranges can still be compared at matching places.
                    return c.Evaluate(c.GetLowerLimit() + (c.GetUpperLimit() - c.GetLowerLimit()) * f).position;
                };
                const Math::Point3 q = at(n), pb = at(base), pr = at(rim);
                // For the straight pair and a = 50 the expected y is 0 + 200 * 50 / 200 = 50. Only
                // y is compared, with a tolerance of 0.02, since the curves are built numerically.
                EXPECT_NEAR(pb.y + (pr.y - pb.y) * a / 200, q.y, 0.02) << p.what << " " << a << " " << f;
            }
        }
    }
}

}  // namespace invbend_engine_test
