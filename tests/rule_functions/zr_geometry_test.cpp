// Geometry queries through the rule engine on a 1000 x 500 x 10 plate, a
// plate with a hole, a plate whose edge is split, a line, an arc and planes.
#include <algorithm>
#include <cmath>
#include <functional>

#include "plate_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"
#include "zr_functions_fixture.h"

namespace {

using ZrFx::Numbers;

const double kPi = 3.14159265358979323846;

// Tests share a plate whose host tags are m_plate for the body and m_top for the face with normal
// +z. Lengths are millimetres on the host side and metres in the kernel.
class ZrGeometry : public ZrFx::Functions {
protected:
    void SetUp() override {
        Functions::SetUp();
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 10); });
        m_top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    }
    // The host edge of the body whose kernel edge runs between the two
    // positions (millimetres), either way.
    static tag_t EdgeBetween(tag_t body, const double a[3], const double b[3]) {
        for (tag_t e : BODY_ask_edges(body)) {
            double ends[2][3];
            tag_t curve;
            int cls;
            QG_INTERVAL_t interval;
            logical sense;
            QG_EDGE_ask_geometry(TOPOL_ask_kernel_entity(e), false, &curve, &cls, ends, &interval, &sense);
            auto near = [](const double* p, const double* q) {
                // Kernel metres are scaled to millimetres first, so a kernel end at (0.4, 0, 0.01)
                // matches {400, 0, 10}. The summed deviation must stay below 1e-6 mm.
                return std::fabs(p[0] * 1000 - q[0]) + std::fabs(p[1] * 1000 - q[1]) + std::fabs(p[2] * 1000 - q[2]) <
                       1e-6;
            };
            // Both pairings are tried because the kernel may store the edge in either direction.
            if ((near(ends[0], a) && near(ends[1], b)) || (near(ends[0], b) && near(ends[1], a))) return e;
        }
        // Callers must check for this before they build an edge reference from the result.
        return NULL_TAG;
    }
    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

TEST_F(ZrGeometry, FacesOfThePlateGiveTheirKindBoxAndPoints) {
    tag_t ref = FACEREF_create(m_top);
    // The function must take the face itself and a face reference alike.
    for (const std::string& face : {Ptr(m_top), Ptr(ref)}) {
        std::string box = Call("SHIPZR_ask_face_uvbox", {face});
        ASSERT_EQ(box.rfind("{PLANAR, ", 0), 0u) << box;
        std::vector<double> n = Numbers(box);  // u low, u high, v low, v high (metres)
        ASSERT_EQ(n.size(), 4u) << box;
        // The two parameter spans multiply to 1.0 x 0.5 = 0.5 square metres, whichever parameter
        // runs along the long side and wherever the origin lies.
        EXPECT_NEAR((n[1] - n[0]) * (n[3] - n[2]), 0.5, 1e-9) << box;
    }
    // Order 1 at the low corner: a point on the top, the outward normal, and
    // derivatives along the plate's sides; an order other than 0 or 1 is refused.
    std::vector<double> p = Numbers(Call("SHIPZR_get_face_point_and_tangent", {Ptr(m_top), "{}", "1"}));
    // Twelve numbers are four triples: the point, the normal and two derivatives. So p[2] is the
    // height of the top in millimetres and p[5] the z component of the normal.
    ASSERT_EQ(p.size(), 12u);
    EXPECT_NEAR(p[2], 10.0, 1e-9);
    EXPECT_NEAR(p[5], 1.0, 1e-12);
    // Parameters far outside the face still give a full answer; just its size is checked here.
    EXPECT_EQ(Numbers(Call("SHIPZR_get_face_point_and_tangent", {Ptr(m_top), "{1.0e9, -1.0e9}", "0"})).size(), 12u);
    std::vector<double> zero = Numbers(Call("SHIPZR_get_face_point_and_tangent", {Ptr(m_top), "{}", "0"}));
    // With order 0 the answer keeps its twelve numbers, but what follows the point is zero, normal
    // included.
    for (std::size_t i = 3; i < zero.size(); ++i) EXPECT_EQ(zero[i], 0.0);
    EXPECT_EQ(Call("SHIPZR_get_face_point_and_tangent", {Ptr(m_top), "{}", "2"}), "{}");
    // The order must be an integer: the real 1.0 is refused although its value equals 1.
    EXPECT_EQ(Call("SHIPZR_get_face_point_and_tangent", {Ptr(m_top), "{}", "1.0"}), "{}");
}

TEST_F(ZrGeometry, TopologyQueriesAnswerForTheRightArgumentsOnly) {
    // Counts the object tags in a value text, which Numbers leaves out on purpose.
    auto objects = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("hostpointer("); at != std::string::npos; at = text.find("hostpointer(", at + 1))
            ++n;
        return n;
    };
    tag_t ref = FACEREF_create(m_top);
    // A plain box has six faces, four edges around each face and two faces at each edge.
    EXPECT_EQ(objects(Call("SHIPZR_ask_hp_body_faces", {Ptr(m_plate)})), 6u);
    EXPECT_EQ(objects(Call("SHIPZR_ask_face_edges", {Ptr(ref)})), 4u);
    double a[3] = {0, 0, 10}, b[3] = {1000, 0, 10};
    tag_t edge = EdgeBetween(m_plate, a, b);
    ASSERT_NE(edge, NULL_TAG);
    EXPECT_EQ(objects(Call("SHIPZR_ask_edge_faces", {Ptr(EDGEREF_create(edge))})), 2u);
    EXPECT_EQ(Call("SHIPZR_ask_section_is_linear", {Ptr(EDGEREF_create(edge))}), "true");
    // Arguments of the wrong kind do not raise an error. What comes back depends on the function:
    // no value, an empty list, false or 0.0.
    struct Case {
        const char* function;
        std::string arg;
        const char* expected;
    } cases[] = {
        {"SHIPZR_ask_hp_body_faces", "\"plate\"", "(none)"},
        {"SHIPZR_ask_face_edges", Ptr(m_top), "(none)"},  // a face, not a face reference
        {"SHIPZR_ask_edge_faces", Ptr(m_top), "{}"},
        {"SHIPZR_ask_section_is_linear", "3", "false"},
        {"SHIPZR_ask_split_edges", Ptr(ref), "(none)"},
        {"SHIPZR_ask_face_uvbox", "point(0.0, 0.0, 0.0)", "{}"},
        {"SHIPZR_ask_nonaligned_bounding_box", "\"x\"", "{}"},
        {"SHIPZR_get_plate_thickness", "{}", "0.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.function, {c.arg}), c.expected) << c.function;
}

TEST_F(ZrGeometry, HolesBoxesClashesAndThickness) {
    tag_t holed = PlateFx::MakeBody([] { return PlateFx::HolePlate(1); });
    tag_t apart = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 500); });
    tag_t across = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 30, -10); });
    // An unusable argument has no common answer: the hole query says true for a string, while the
    // clash query says false. A body reference is accepted in place of the body. The vector (0,
    // 0.0005, -2) is about 0.00025 rad off the z axis and opposed, yet counts as parallel; (0,
    // 0.01, 1) is about 0.01 rad off and does not.
    struct Case {
        const char* function;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {"SHIPZR_body_has_holes", {Ptr(m_plate)}, "false"},
        {"SHIPZR_body_has_holes", {Ptr(holed)}, "true"},
        {"SHIPZR_body_has_holes", {"\"no body\""}, "true"},
        {"SHIPZR_body_has_holes", {Ptr(BREF_ask_bref_of_eidbody(holed))}, "true"},
        {"SHIPZR_ask_bodies_clash", {Ptr(m_plate), Ptr(across)}, "true"},
        {"SHIPZR_ask_bodies_clash", {Ptr(m_plate), Ptr(apart)}, "false"},
        {"SHIPZR_ask_bodies_clash", {Ptr(m_plate), "\"across\""}, "false"},
        {"SHIPZR_get_plate_thickness", {Ptr(m_plate)}, "10.0"},
        {"SHIPZR_vectors_are_parallel", {Vec(0, 0, 1), Vec(0, 0.0005, -2)}, "true"},
        {"SHIPZR_vectors_are_parallel", {Vec(0, 0, 1), Vec(0, 0.01, 1)}, "false"},
        {"SHIPZR_vectors_are_parallel", {Vec(0, 0, 1), Pt(0, 0, 1)}, "false"},
    };
    // Taken after the bodies are made, so a difference at the end can come just from the calls in
    // the loop.
    int before = KernelEntities();
    for (const Case& c : cases) EXPECT_EQ(Call(c.function, c.args), c.expected) << c.function << " " << c.args[0];
    EXPECT_EQ(KernelEntities(), before);

    // The plate's box: 1000 x 500 x 10 in some frame of the kernel's; in the
    // given frame the limits are the plate's own.
    std::vector<double> box = Numbers(Call("SHIPZR_ask_nonaligned_bounding_box", {Ptr(m_plate)}));
    ASSERT_EQ(box.size(), 15u);
    // The first six numbers are the low corner and then the high corner. The sides are sorted
    // because the kernel's frame may put the plate's length on any axis.
    std::vector<double> sides = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    std::sort(sides.begin(), sides.end());
    EXPECT_NEAR(sides[0], 10, 1e-6);
    EXPECT_NEAR(sides[1], 500, 1e-6);
    EXPECT_NEAR(sides[2], 1000, 1e-6);
    // The directions are given as z and then x, while the limits come back in x, y, z order. Read
    // as x and y instead, the high corner would not be (1000, 500, 10).
    std::vector<double> framed = Numbers(Call("SHIPZR_ask_nonaligned_bounding_box_from_csys",
                                              {Ptr(m_plate), Pt(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0)}));
    ASSERT_EQ(framed.size(), 15u);
    std::vector<double> limits(framed.begin(), framed.begin() + 6);
    std::vector<double> expected = {0, 0, 0, 1000, 500, 10};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(limits[k], expected[k], 1e-6) << k;
}

TEST_F(ZrGeometry, SplitEdgesReportTheirRealOuterEnds) {
    // The top front edge of the plate split at x = 400.
    tag_t split = PlateFx::MakeBody([] {
        // This lambda works on the kernel body itself, so its coordinates are metres: x = 400 is
        // 0.4 and the top at 10 is 0.01.
        tag_t body = PlateFx::FlatPlate(1000, 500, 10);
        int n = 0;
        tag_t* edges = nullptr;
        QG_BODY_ask_edges(body, &n, &edges);
        for (int i = 0; i < n; ++i) {
            double ends[2][3];
            tag_t curve;
            int cls;
            QG_INTERVAL_t interval;
            logical sense;
            QG_EDGE_ask_geometry(edges[i], false, &curve, &cls, ends, &interval, &sense);
            // Both ends at y = 0 and z = 0.01 single out the one top edge along the front.
            if (std::fabs(ends[0][1]) < 1e-9 && std::fabs(ends[1][1]) < 1e-9 && std::fabs(ends[0][2] - 0.01) < 1e-9 &&
                std::fabs(ends[1][2] - 0.01) < 1e-9) {
                double at[3] = {0.4, 0, 0.01};
                tag_t point, vertex, piece;
                QG_POINT_create(at, &point);
                QG_EDGE_imprint_point(edges[i], point, &vertex, &piece);
                // The point served just for the imprint; left alive it would remain in the session
                // as free geometry.
                QG_ENTITY_delete(1, &point);
                // The edge array was filled before the split and does not list the new piece, so
                // the search ends here.
                break;
            }
        }
        SM_free(edges);
        return body;
    });
    double a[3] = {0, 0, 10}, m[3] = {400, 0, 10}, b[3] = {1000, 0, 10};
    // Finding an edge from 0 to 400 and another from 400 to 1000 proves that the imprint worked
    // before the query is tested.
    tag_t first = EdgeBetween(split, a, m);
    ASSERT_NE(first, NULL_TAG);
    ASSERT_NE(EdgeBetween(split, m, b), NULL_TAG);
    std::string out = Call("SHIPZR_ask_split_edges", {Ptr(EDGEREF_create(first))});
    // {{piece, piece}, {start piece, start point, tangent, t}, {end piece, end point, tangent, t}}
    std::vector<double> n = Numbers(out);
    // Tags are dropped, which leaves two groups of seven: point, tangent and parameter. The ends
    // are thus at n[0] and n[7], their parameters at n[6] and n[13].
    ASSERT_EQ(n.size(), 14u) << out;
    std::vector<double> xs = {n[0], n[7]};
    // Either outer end may be reported first.
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 0, 1e-6) << out;
    EXPECT_NEAR(xs[1], 1000, 1e-6) << out;
    EXPECT_NEAR(std::fabs(n[13] - n[6]), 1.0, 1e-9) << out;  // parameters a metre apart
    EXPECT_EQ(out.rfind("{{hostpointer(", 0), 0u) << out;
    EXPECT_NE(out.find("), hostpointer("), std::string::npos) << out;  // two pieces
    // The length is in millimetres although the parameters are a metre apart. std::to_string keeps
    // six decimals, which can shift the result by about 0.001 mm, so a lower bound is tested
    // rather than equality.
    EXPECT_EQ(Numbers(Call("SHIPZR_ask_split_edge_length", {Ptr(EDGEREF_create(first)), std::to_string(n[6]),
                                                            std::to_string(n[13])}))[0] > 999.0,
              true);
}

TEST_F(ZrGeometry, CurvePointsFollowTheCurvesRadius) {
    double s[3] = {0, 0, 0}, e[3] = {1000, 0, 0};
    tag_t line = CURVE_create_line(s, e);
    double interval[2];
    // The line's own limits are asked for rather than assumed to be 0 to 1000 or 0 to 1.
    CURVE_ask_interval(line, interval);
    std::vector<double> onLine = Numbers(Call("SHIPZR_ask_curve_points",
                                              {Ptr(line), std::to_string(interval[0]), std::to_string(interval[1])}));
    // Chords of at most 0.35 (kernel metres): at least four points, all on the line.
    ASSERT_GE(onLine.size(), 12u);
    // 1000 mm in chords of at most 350 needs three chords, so four points or twelve numbers; six
    // points is the most accepted.
    EXPECT_LE(onLine.size(), 3u * 6);
    for (std::size_t i = 0; i < onLine.size(); i += 3) {
        EXPECT_NEAR(onLine[i + 1], 0, 1e-9);
        if (i) {
            // The difference has no absolute value; the first point has no predecessor and is
            // skipped.
            EXPECT_LE(onLine[i] - onLine[i - 3], 350 + 1e-6);
        }
    }
    // A quarter arc of radius 100 mm: its radius sets the tolerances.
    QG_AXIS2_sf_t frame{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t circle;
    // The kernel radius 0.1 is in metres, which the points below show as 100 mm.
    QG_CIRCLE_create(&frame, 0.1, &circle);
    double quarter[2] = {0, kPi / 2};
    tag_t arc = CURVE_create_from_kernel(circle, quarter);
    int before = KernelEntities();
    // Six decimals turn pi/2 into 1.570796, slightly below the true value, so the end parameter
    // stays inside the arc's interval.
    std::vector<double> onArc = Numbers(Call("SHIPZR_ask_curve_points", {Ptr(arc), "0.0", std::to_string(kPi / 2)}));
    EXPECT_EQ(KernelEntities(), before);
    // A quarter turn of 1.5708 rad in steps of at most 0.1 needs 16 steps, hence 17 points; the
    // bound asks for 16.
    ASSERT_GE(onArc.size(), 3u * 16);  // angles of at most 0.1 rad
    for (std::size_t i = 0; i < onArc.size(); i += 3)
        EXPECT_NEAR(std::hypot(onArc[i], onArc[i + 1]), 100, 1e-6);
    EXPECT_EQ(Call("SHIPZR_ask_curve_points", {"\"line\"", "0.0", "1.0"}), "(none)");
    EXPECT_EQ(Call("SHIPZR_ask_curve_points", {Ptr(line), "\"0\"", "1.0"}), "(none)");
}

TEST_F(ZrGeometry, CurvesAreOrderedIntoAChainWithItsEnds) {
    // The corners make three sides of a square. The line cb is drawn from c to b, against the run
    // from a to d.
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {100, 100, 0}, d[3] = {0, 100, 0};
    tag_t ab = CURVE_create_line(a, b), cb = CURVE_create_line(c, b), cd = CURVE_create_line(c, d);
    struct Case {
        const char* what;
        std::vector<tag_t> given;
        std::vector<double> numbers;  // start, start direction, end, end direction
        tag_t first, last;
        const char* firstFlag;
        const char* lastFlag;
    };
    // The chain starts with the first curve given, at its free end. In the second case that is cd,
    // entered at d = (0, 100, 0) and run towards c, and the chain ends with ab run from b to a.
    // Both go against their own direction, so both flags are true. In the first case ab and cd run
    // as drawn and the flags are false; the reversed middle curve has no flag in the check.
    const Case cases[] = {
        {"in order, the middle one against the chain", {ab, cb, cd},
         {0, 0, 0, 1, 0, 0, 0, 100, 0, -1, 0, 0}, ab, cd, "false", "false"},
        {"out of order", {cd, ab, cb}, {0, 100, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0}, cd, ab, "true", "true"},
        {"one curve", {cb}, {100, 100, 0, 0, -1, 0, 100, 0, 0, 0, -1, 0}, cb, cb, "false", "false"},
    };
    for (const Case& t : cases) {
        // Builds a list text such as "{hostpointer(5), hostpointer(6)}"; the closing brace is
        // added at the call.
        std::string list = "{";
        for (std::size_t i = 0; i < t.given.size(); ++i) list += (i ? ", " : "") + Ptr(t.given[i]);
        std::string out = Call("SHIPZR_order_feature_curves", {list + "}"});
        std::vector<double> n = Numbers(out);
        ASSERT_EQ(n.size(), 12u) << t.what << ": " << out;
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(n[i], t.numbers[i], 1e-9) << t.what << " " << i << ": " << out;
        // Numbers drops tags and flags, so the end curves and their flags are checked in the text,
        // in this exact order.
        EXPECT_NE(out.find(Ptr(t.first) + ", " + t.firstFlag + ", " + Ptr(t.last) + ", " + t.lastFlag),
                  std::string::npos)
            << t.what << ": " << out;
    }
    EXPECT_EQ(Call("SHIPZR_order_feature_curves", {"{}"}), "{}");
    // A body is not a curve, and the answer is the same as for an empty list.
    EXPECT_EQ(Call("SHIPZR_order_feature_curves", {"{" + Ptr(m_plate) + "}"}), "{}");
}

TEST_F(ZrGeometry, DatumsAndTheHeelOfTwoPlanes) {
    double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, xo[3] = {50, 0, 0}, q[3] = {20, 30, 40};
    tag_t floor = DPLANE_create(o, z);
    tag_t wall = PLANE_create(xo, x);
    // Passing through (50, 0, 0) with normal z, this plane coincides with the floor, so the
    // parallel case below is also the coincident one.
    tag_t parallel = PLANE_create(xo, z);
    tag_t point = POINT_create(q);
    EXPECT_EQ(Numbers(Call("SHIPZR_get_datum_params", {Ptr(point)})), (std::vector<double>{20, 30, 40}));
    std::string datum = Call("SHIPZR_get_datum_params", {Ptr(wall)});
    // The normal comes first and the plane's origin second. The comparison is exact, so the values
    // must pass through the unit conversions without rounding.
    EXPECT_EQ(Numbers(datum), (std::vector<double>{1, 0, 0, 50, 0, 0})) << datum;
    EXPECT_NE(datum.find(Ptr(wall)), std::string::npos) << datum;
    // The heel lies on the line x = 50, z = 0 at the foot of Q.
    std::vector<double> heel = Numbers(Call("SHIPZR_get_bracket_heel_point", {Ptr(floor), Ptr(wall), Ptr(point)}));
    ASSERT_EQ(heel.size(), 12u);
    // Q = (20, 30, 40) dropped square onto the line x = 50, z = 0 keeps its y and lands on (50,
    // 30, 0).
    EXPECT_NEAR(heel[0], 50, 1e-9);
    EXPECT_NEAR(heel[1], 30, 1e-9);
    EXPECT_NEAR(heel[2], 0, 1e-9);
    // The second triple is the line's direction, here along y; either sign is accepted.
    EXPECT_NEAR(std::fabs(heel[4]), 1, 1e-12);
    // Parallel planes: no line, the heel at the origin and no direction.
    std::vector<double> none = Numbers(Call("SHIPZR_get_bracket_heel_point", {Ptr(floor), Ptr(parallel), Ptr(point)}));
    ASSERT_EQ(none.size(), 12u);
    // Just the heel and the direction are checked here, not the other six numbers.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(none[k], 0.0) << k;
}

}  // namespace
