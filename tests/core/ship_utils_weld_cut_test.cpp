// Weld-cut corners: a two-edge corner of a sheet and the chamfered corner of
// a plate, their frames and thicknesses, the reference angle in degrees and
// radians (formatted in the C locale whatever the user's locale), placements
// along a guide and by a coordinate system, and the failures.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>

#include "../platefx/plate_fixtures.h"
#include "ship_fixture.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

namespace {

using Vemo::Math::Point3;
using Vemo::Math::Vector3;

const double kR = std::sqrt(0.5);

// The host edge of the body running between the two points (mm).
tag_t EdgeBetween(tag_t body, const double a[3], const double b[3]) {
    // The kernel gives the ends in metres, so they are scaled to millimetres before the summed
    // differences are held against 1e-6. The edge matches in either direction; with no match the
    // result is NULL_TAG.
    for (tag_t e : BODY_ask_edges(body)) {
        double ends[2][3];
        QG_EDGE_ask_geometry(TOPOL_ask_kernel_entity(e), 0, nullptr, nullptr, ends, nullptr, nullptr);
        auto near = [](const double* p, const double* q) {
            return std::fabs(p[0] * 1000 - q[0]) + std::fabs(p[1] * 1000 - q[1]) + std::fabs(p[2] * 1000 - q[2]) < 1e-6;
        };
        if ((near(ends[0], a) && near(ends[1], b)) || (near(ends[0], b) && near(ends[1], a))) return e;
    }
    return NULL_TAG;
}

void ExpectVector(const Vector3& v, double x, double y, double z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}

// The placement calls write into the members x to body, so a result has to be read before the next
// call overwrites it. Googletest builds a fresh fixture for each test, so nothing carries over
// between tests.
class WeldCut : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PlateFx::NewPart("weld_cut");
        m_plate = PlateFx::MakeBody([] { return PlateFx::ChamferedPlate(); });
        // The chamfer takes 5 off the plate's end, so the top front edge stops at 195 instead of
        // 200. The point at 190 lies near that end, which makes it the corner meant.
        const double a[3] = {0, 0, 10}, b[3] = {195, 0, 10}, at[3] = {190, 0, 10};
        m_chamferCorner = POINT_ON_CURVE_create(EdgeBetween(m_plate, a, b), at);
        m_sheet = PlateFx::MakeBody([] {
            QG_AXIS2_sf_t f = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
            tag_t s = 0;
            QG_BODY_create_sheet_rectangle(0.1, 0.05, &f, &s);
            return s;
        });
        // The sheet is 100 by 50 about the origin. The point lies 5 from the end at (50, 25) and
        // 95 from the other, so it stands for the corner at (50, 25).
        const double c[3] = {50, 25, 0}, d[3] = {-50, 25, 0}, near[3] = {45, 25, 0};
        m_squareCorner = POINT_ON_CURVE_create(EdgeBetween(m_sheet, c, d), near);
        double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, p0[2] = {0, 0}, p1[2] = {20, 0};
        m_sketch = SKETCH_create(o, x, y);
        SKETCH_add_line(m_sketch, p0, p1, false);  // 20 wide
    }
    Vemo::PART_part* m_part = nullptr;
    tag_t m_plate = 0, m_sheet = 0, m_chamferCorner = 0, m_squareCorner = 0, m_sketch = 0;
    Vector3 x, y, z;
    Point3 o;
    double thickness = 0;
    tag_t body = 0;
};

TEST_F(WeldCut, EdgesOrFacesAtTheCorner) {
    tag_t a = 0, b = 0;
    ASSERT_TRUE(SHIP_WELD_CUT_find_two_edges_of_corner_point(m_squareCorner, &a, &b));
    EXPECT_EQ(OBJ_ask_type(a), OBJ_TYPE_SOLID_BODY);
    EXPECT_NE(a, b);
    ASSERT_TRUE(SHIP_WELD_CUT_find_two_edges_of_corner_point(m_chamferCorner, &a, &b));
    // Compared as a set, so the two faces may come back in either order.
    std::set<tag_t> faces{a, b};
    EXPECT_EQ(faces, (std::set<tag_t>{PlateFx::FaceFacing(m_plate, 0, -1, 0), PlateFx::FaceFacing(m_plate, 1, 0, 1)}))
        << "the faces around the chamfer edge";
    const double p[3] = {0, 0, 0};
    EXPECT_FALSE(SHIP_WELD_CUT_find_two_edges_of_corner_point(POINT_create(p), &a, &b)) << "no point on a curve";
    double e[3] = {10, 0, 0};
    EXPECT_FALSE(SHIP_WELD_CUT_find_two_edges_of_corner_point(POINT_ON_CURVE_create(CURVE_create_line(p, e), p), &a, &b))
        << "a curve that is no edge";
    // The successful call above had filled a, so this shows that a failure clears it.
    EXPECT_EQ(a, NULL_TAG);
}

TEST_F(WeldCut, FramesAtTwoAndThreeEdgeCorners) {
    // From the corner (50, 25) the edges run along -x and -y, so the bisector is (-kR, -kR, 0),
    // into the sheet. The normal may come out on either side: only the size of z.z is checked, and
    // x is compared with the cross product of the z and y actually returned.
    ASSERT_TRUE(SHIP_WELD_CUT_find_sketch_translation_corner(m_squareCorner, 0, &x, &y, &z, &o, &thickness, &body));
    ExpectVector(y, -kR, -kR, 0, "y along the bisector");
    EXPECT_NEAR(std::fabs(z.z), 1.0, 1e-12);
    // x = z cross y: unit and square to both (the sketch is symmetric about y).
    double zy[3] = {z.y * y.z - z.z * y.y, z.z * y.x - z.x * y.z, z.x * y.y - z.y * y.x};
    ExpectVector(x, zy[0], zy[1], zy[2], "x = z cross y");
    EXPECT_NEAR(x.x * x.x + x.y * x.y + x.z * x.z, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(thickness, 10.0);
    EXPECT_EQ(body, m_sheet);
    EXPECT_NEAR(o.x, 45, 1e-12) << "the origin is the corner point's position";
    SHIP_WELD_CUT_find_sketch_translation_corner(m_squareCorner, m_sketch, &x, &y, &z, &o, &thickness, &body);
    EXPECT_DOUBLE_EQ(thickness, 20.0) << "widened to the sketch";

    // At the corner (195, 0, 10) the two top edges run along -x and +y, with the bisector (-kR,
    // kR, 0). The chamfer edge falls from there to (200, 0, 5), so z takes the downward normal and
    // the length is the root of 25 + 25, about 7.07. The 20 wide sketch exceeds that and sets the
    // thickness.
    ASSERT_TRUE(SHIP_WELD_CUT_find_sketch_translation_corner(m_chamferCorner, 0, &x, &y, &z, &o, &thickness, &body));
    EXPECT_NEAR(thickness, 5 * std::sqrt(2.0), 1e-9) << "the chamfer edge's length";
    ExpectVector(y, -kR, kR, 0, "y along the bisector");
    ExpectVector(z, 0, 0, -1, "z turned along the chamfer edge");
    ExpectVector(x, kR, kR, 0, "x = z cross y");
    SHIP_WELD_CUT_find_sketch_translation_corner(m_chamferCorner, m_sketch, &x, &y, &z, &o, &thickness, &body);
    EXPECT_DOUBLE_EQ(thickness, 20.0);
}

TEST_F(WeldCut, ReferenceAngleIsHalfTheCornerAngleInTheExpressionsUnit) {
    tag_t part = OM_ask_object_tag(m_part);
    // A user locale with a decimal comma must not reach the expression text
    // (exercised where such a locale is installed).
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the query returned.
    std::string saved = previous ? previous : "C";
    // Gives null where the locale is not installed; the locale then stays as it was and the same
    // texts are expected.
    bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    struct Case {
        const char* unit;
        const char* text;
    };
    // The top edges meet at 90 degrees, so half is 45, or pi / 4 = 0.785398 in radians, written
    // with six decimals. The expression starts as 0, so an update that did nothing would show.
    for (const Case& c : {Case{"deg", "45.000000"}, Case{"rad", "0.785398"}}) {
        SCOPED_TRACE(c.unit);
        Vemo::EXP_expression* e = EXP_create_exp(part, (std::string("ref_") + c.unit).c_str(), "0", c.unit);
        EXPECT_TRUE(SHIP_WELD_CUT_update_ref_angle_for_corner_point(m_chamferCorner, e));
        EXPECT_STREQ(EXP_ask_rhs(e), c.text);
        EXPECT_STREQ(EXP_ask_qualifier(e), "REF") << "a measured value";
    }
    // Without a unit the expression is read in the host's unit of angles.
    Vemo::EXP_expression* unitless = EXP_create_exp(part, "ref_plain", "0", "");
    EXPECT_TRUE(SHIP_WELD_CUT_update_ref_angle_for_corner_point(m_chamferCorner, unitless));
    EXPECT_STREQ(EXP_ask_rhs(unitless), "45.000000");
    // Has to be reached, or later tests in the process would inherit the decimal comma. Keep the
    // checks above as EXPECT: a failed ASSERT would return before this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    (void)comma;
    Vemo::EXP_expression* e = EXP_create_exp(part, "ref_square", "12", "deg");
    EXPECT_TRUE(SHIP_WELD_CUT_update_ref_angle_for_corner_point(m_squareCorner, e)) << "two edges: nothing to do";
    EXPECT_STREQ(EXP_ask_rhs(e), "12");
    EXPECT_STREQ(EXP_ask_qualifier(e), "");
    // A unit that measures no angle is refused with false. The two-edge corner above changes
    // nothing either, but counts as success.
    Vemo::EXP_expression* length = EXP_create_exp(part, "ref_length", "3", "mm");
    EXPECT_FALSE(SHIP_WELD_CUT_update_ref_angle_for_corner_point(m_chamferCorner, length)) << "no angle unit";
    EXPECT_STREQ(EXP_ask_rhs(length), "3");
    EXPECT_STREQ(EXP_ask_qualifier(length), "");
}

TEST_F(WeldCut, AlongAGuideAndByACoordinateSystem) {
    tag_t flat = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    tag_t top = PlateFx::FaceFacing(flat, 0, 0, 1);
    double a[3] = {50, 0, 10}, b[3] = {50, 0, 50};
    tag_t guide = CURVE_create_line(a, b);
    // The guide meets the top face at (50, 0, 10), on its front edge. The other face there looks
    // along -y, so y points along +y into the plate. Here x is y cross z, the reverse of the
    // corner placement's z cross y. The thickness is the plate's 10 with a minus sign; a wider
    // sketch raises its size to 20.
    SHIP_WELD_CUT_find_sketch_translation_along_guide(guide, top, nullptr, 0, &x, &y, &z, &o, &thickness, &body);
    EXPECT_NEAR(o.x, 50, 1e-6);
    EXPECT_NEAR(o.y, 0, 1e-6);
    EXPECT_NEAR(o.z, 10, 1e-6);
    ExpectVector(y, 0, 1, 0, "into the material from the edge's other face");
    ExpectVector(z, 0, 0, 1, "the placement face's normal");
    ExpectVector(x, 1, 0, 0, "y cross z");
    EXPECT_NEAR(thickness, -10, 1e-6);
    EXPECT_EQ(body, flat);
    SHIP_WELD_CUT_find_sketch_translation_along_guide(guide, top, nullptr, m_sketch, &x, &y, &z, &o, &thickness,
                                                      &body);
    EXPECT_NEAR(thickness, -20, 1e-6) << "the sign stays";

    // The system is turned 90 degrees about z, so its x axis is +y and differs from the x axis
    // found along the guide above.
    double origin[3] = {100, 50, 10}, cx[3] = {0, 1, 0}, cy[3] = {-1, 0, 0};
    double offset = 0;
    SHIP_WELD_CUT_find_sketch_translation_specify_csys(CSYS_create(origin, cx, cy), top, 0, &x, &y, &z, &o,
                                                       &thickness, &offset, &body);
    ExpectVector(x, 0, 1, 0, "from the coordinate system");
    ExpectVector(z, 0, 0, 1, "from the coordinate system");
    EXPECT_EQ(body, flat);

    // Arguments of the wrong kind are the caller's errors, not placements at
    // the defaults.
    tag_t point = POINT_create(origin);
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
    } cases[] = {
        {"a coordinate system that is none", [&] {
             SHIP_WELD_CUT_find_sketch_translation_specify_csys(point, top, 0, &x, &y, &z, &o, &thickness, &offset,
                                                                &body);
         }, OM_ERR_WRONG_CLASS},
        {"a placement face that is none", [&] {
             SHIP_WELD_CUT_find_sketch_translation_along_guide(guide, point, nullptr, 0, &x, &y, &z, &o, &thickness,
                                                               &body);
         }, OM_ERR_WRONG_CLASS},
        {"a guide that is no curve", [&] {
             SHIP_WELD_CUT_find_sketch_translation_along_guide(point, top, nullptr, 0, &x, &y, &z, &o, &thickness,
                                                               &body);
         }, MODL_ERR_NOT_A_CURVE},
    };
    for (const Case& c : cases) EXPECT_EQ(ShipFx::CodeOf(c.call), c.code) << c.what;
}

TEST_F(WeldCut, TheTimeStampCheckKeepsToWhatWasThereBeforeTheRecord) {
    FEATURE_RECORD* box = ShipFx::MakeBox(m_part, 100, 60, 40);
    FEATURE_RECORD* notch = ShipFx::NotchBox(m_part, box, 10);
    tag_t boxFace = ShipFx::FaceNear(ShipFx::BodyOf(box), 50, 30, 0);      // the bottom, the box's
    tag_t notchFace = ShipFx::FaceNear(ShipFx::BodyOf(box), 95, 50, 35);   // the cut's side at y = 50
    // An entity passes when the record that made it comes strictly before the given one, or when
    // no record made it: the box's face passes for the notch but not for the box itself. Anything
    // but a face or an edge gives false, while a null record is an error.
    struct Case {
        const char* what;
        tag_t entity;
        FEATURE_RECORD* record;
        bool passes;
    } cases[] = {
        {"made by an earlier record", boxFace, notch, true},
        {"made by the record itself", boxFace, box, false},
        {"made by a later record", notchFace, box, false},
        {"made by the record itself (the cut)", notchFace, notch, false},
        {"a body no record builds", BODY_ask_faces(m_sheet).front(), notch, true},
        {"no face or edge", m_squareCorner, notch, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TOPOL_passes_time_stamp(c.entity, c.record), c.passes) << c.what;
    EXPECT_EQ(ShipFx::CodeOf([&] { TOPOL_passes_time_stamp(boxFace, nullptr); }), ERROR_NULL_PTR);
}

TEST_F(WeldCut, AlongAGuideTheRecordKeepsToTheEdgesThatWereThereBeforeIt) {
    FEATURE_RECORD* box = ShipFx::MakeBox(m_part, 100, 60, 40);
    FEATURE_RECORD* notch = ShipFx::NotchBox(m_part, box, 10);
    tag_t top = ShipFx::FaceNear(ShipFx::BodyOf(box), 50, 30, 40);
    // The guide at (95, 48) is 2 from the cut's edge at y = 50 and 5 from the box's edge at x =
    // 100. Passing the notch rules out the edges made by its own cut, so the farther edge is taken
    // and y turns from -y to -x.
    double a[3] = {95, 48, 40}, b[3] = {95, 48, 80};
    tag_t guide = CURVE_create_line(a, b);
    // Without a record the cut's edge at y = 50 is nearest the guide; the
    // notch itself keeps to the box's edge at x = 100.
    SHIP_WELD_CUT_find_sketch_translation_along_guide(guide, top, nullptr, 0, &x, &y, &z, &o, &thickness, &body);
    ExpectVector(y, 0, -1, 0, "from the cut's face");
    SHIP_WELD_CUT_find_sketch_translation_along_guide(guide, top, notch, 0, &x, &y, &z, &o, &thickness, &body);
    ExpectVector(y, -1, 0, 0, "from the box's side face");
    ExpectVector(x, 0, 1, 0, "y cross z");
    EXPECT_NEAR(thickness, -40, 1e-6);
    // The origin stays where the guide meets the face; it does not move to the chosen edge.
    EXPECT_NEAR(o.x, 95, 1e-6);
    EXPECT_NEAR(o.y, 48, 1e-6);
}

}  // namespace
