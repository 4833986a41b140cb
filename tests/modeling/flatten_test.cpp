// Flattening of faces: flat sizes of planar, cylindrical and bent faces
// against their hand-computed developments, the layout of faces that share
// edges, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "../kernel/kernel_bodies.h"
#include "vemo/error.h"
#include "vemo/curve_join.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"

namespace {

// Unrolls faces onto a plane and joins curves end to end, comparing the results with lengths and
// areas worked out by hand. A flattening test builds a body with the kernel helpers, passes its
// faces and a target frame to FLAT_unroll_faces, and measures the returned flat body by its box
// and its area. The optional per-face results tell which method was used and the ratio of flat to
// original area, which is 1 for an exact development. The joining test measures the single curve
// made from two lines and an arc. Refused input is checked by the code it raises.
const double kPi = 3.14159265358979323846;

QG_AXIS2_sf_t XyPlane() {
    // The zeroed struct puts the location at the origin, so only the normal and the reference
    // direction have to be set.
    QG_AXIS2_sf_t f{};
    f.axis[2] = 1.0;
    f.ref_direction[0] = 1.0;
    return f;
}

// Extents of a body's box, largest first.
std::vector<double> Extents(tag_t body) {
    QG_BOX_t box;
    QG_TOPOL_find_box(body, &box);
    // The box holds its low corner in coord[0] to coord[2] and its high corner in coord[3] to
    // coord[5]. Sorting makes the result independent of which way the sheet lies: 3 x 2 gives 3,
    // 2, 0 along x or along y. The extents equal the side lengths only while the sides run
    // parallel to the axes.
    std::vector<double> e{box.coord[3] - box.coord[0], box.coord[4] - box.coord[1], box.coord[5] - box.coord[2]};
    std::sort(e.rbegin(), e.rend());
    return e;
}

double Area(tag_t body) {
    double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &amount, &mass, cog, moi, &periphery);
    return amount;
}

// One row of the size table. The faces come from a function, so a body is built when its row runs
// and not while the table is set up. An empty methods list skips the check of the method.
struct Case {
    const char* name;
    std::function<std::vector<tag_t>()> faces;
    double length, width, area;
    std::vector<int> methods;
};

TEST(Flatten, FlatSizesMatchTheHandComputedDevelopments) {
    const std::vector<Case> cases = {
        {"rectangle 3 x 2",
         [] {
             QG_AXIS2_sf_t f = kt::Frame(5, 5, 5);
             tag_t sheet = 0;
             QG_BODY_create_sheet_rectangle(3, 2, &f, &sheet);
             return kt::Faces(sheet);
         },
         3.0, 2.0, 6.0, {FLAT_METHOD_planar}},
        {"cylinder wall r 1 h 2 (unrolled along its seam)",
         [] {
             // The wall is found by its surface class, so the order in which the body lists its
             // faces does not matter.
             for (tag_t f : kt::Faces(kt::MakeCylinder())) {
                 tag_t surf = 0;
                 QG_FACE_ask_surf(f, &surf);
                 if (kt::ClassOf(surf) == QG_CLASS_cyl) return std::vector<tag_t>{f};
             }
             return std::vector<tag_t>{};
         },
         2 * kPi, 2.0, 4 * kPi, {FLAT_METHOD_developable}},
        {"bent sheet: 2 flat, quarter circle r 1, 2 flat, 2 wide",
         [] { return kt::Faces(kt::MakeBentSheet()); },
         4.0 + kPi / 2, 2.0, 2.0 * (4.0 + kPi / 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> faces = c.faces();
        std::vector<FLAT_face_result_s> results;
        tag_t flat = FLAT_unroll_faces(faces, XyPlane(), &results);
        std::vector<double> e = Extents(flat);
        // The bent sheet unrolls to 2 + pi/2 + 2 = 5.5708, the quarter circle of radius 1 adding
        // pi/2. The cylinder wall gives its circumference, 2 pi = 6.2832.
        EXPECT_NEAR(e[0], c.length, 1e-6);
        EXPECT_NEAR(e[1], c.width, 1e-6);
        EXPECT_NEAR(e[2], 0.0, 1e-9);  // in the plane
        EXPECT_NEAR(Area(flat), c.area, 1e-5);
        // The loop below indexes both lists with one counter, so a different count has to stop the
        // test here.
        ASSERT_EQ(results.size(), faces.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].source, faces[i]);
            EXPECT_NEAR(results[i].area_ratio, 1.0, 1e-6);
            if (!c.methods.empty()) {
                EXPECT_EQ(results[i].method, c.methods[i]);
            }
            double n[3];
            kt::Normal(results[i].flat, n);
            EXPECT_NEAR(n[2], 1.0, 1e-9) << "every flat face faces the target axis";
        }
    }
}

TEST(Flatten, BentSheetIsUnrolledExactlyWhereItBends) {
    std::vector<FLAT_face_result_s> results;
    FLAT_unroll_faces(kt::Faces(kt::MakeBentSheet()), XyPlane(), &results);
    int planar = 0, developable = 0;
    for (const auto& r : results) {
        // Counting by method keeps the test independent of the order of the faces.
        planar += r.method == FLAT_METHOD_planar;
        developable += r.method == FLAT_METHOD_developable;
    }
    EXPECT_EQ(planar, 2);
    EXPECT_EQ(developable, 1);
}

TEST(Flatten, FreeFormFacesAreMappedByArcLength) {
    // A rational B-surface of a quarter of the unit cylinder, 2 high: the
    // arc-length mapping is exact for it, since its v-curves are its rulings.
    tag_t surf = NULL_TAG;
    for (tag_t f : kt::Faces(kt::MakeCylinder())) {
        tag_t s = 0;
        QG_FACE_ask_surf(f, &s);
        if (kt::ClassOf(s) == QG_CLASS_cyl) surf = s;
    }
    // The box is u low, v low, u high, v high: a quarter turn in u and a height of 2 in v.
    QG_UVBOX_t box = {{0, 0, kPi / 2, 2}};
    tag_t bs = 0, sheet = 0;
    double achieved = 0;
    QG_SURF_make_bsurf(surf, box, nullptr, &bs, &achieved);
    QG_UVBOX_t own;
    // The new surface may have other parameter limits than the cylinder it was made from, so the
    // sheet is cut with the limits of the B-surface itself.
    QG_SURF_ask_uvbox(bs, &own);
    QG_SURF_make_sheet_body(bs, own, &sheet);
    std::vector<FLAT_face_result_s> results;
    tag_t flat = FLAT_unroll_faces(kt::Faces(sheet), XyPlane(), &results);
    ASSERT_EQ(results.size(), 1u);
    // The shape is still cylindrical, but a B-surface is not recognised as developable and takes
    // the approximate method, here without loss of area.
    EXPECT_EQ(results[0].method, FLAT_METHOD_approximate);
    EXPECT_NEAR(results[0].area_ratio, 1.0, 1e-6);
    std::vector<double> e = Extents(flat);
    // The height comes first this time, because 2 is longer than the quarter arc of pi/2 = 1.5708.
    EXPECT_NEAR(e[0], 2.0, 1e-6);
    EXPECT_NEAR(e[1], kPi / 2, 1e-6);
}

TEST(Flatten, FirstFaceCentreLandsOnTheTarget) {
    QG_AXIS2_sf_t f = kt::Frame(0, 0, 0);
    tag_t sheet = 0;
    QG_BODY_create_sheet_rectangle(4, 2, &f, &sheet);
    QG_AXIS2_sf_t target{};
    target.location[0] = 10;
    target.axis[0] = 1.0;  // the yz plane
    target.ref_direction[1] = 1.0;
    tag_t flat = FLAT_unroll_faces(kt::Faces(sheet), target, nullptr);
    QG_BOX_t box;
    QG_TOPOL_find_box(flat, &box);
    // With the normal along x, the flat sheet has no thickness in x: both bounds equal the
    // target's 10, while y and z are centred on 0.
    EXPECT_NEAR(box.coord[0], 10, 1e-9);
    EXPECT_NEAR(box.coord[3], 10, 1e-9);
    EXPECT_NEAR(0.5 * (box.coord[1] + box.coord[4]), 0, 1e-9);
    EXPECT_NEAR(0.5 * (box.coord[2] + box.coord[5]), 0, 1e-9);
}

TEST(Flatten, AnAnchorsNearestFacePointLandsOnTheTarget) {
    // A 4 x 2 sheet in the plane z = 3 and a bent sheet; the anchor is a
    // corner, a point above a corner, or a point inside a face.
    QG_AXIS2_sf_t f = kt::Frame(0, 0, 3);
    tag_t sheet = 0;
    QG_BODY_create_sheet_rectangle(4, 2, &f, &sheet);
    struct Case {
        const char* what;
        double anchor[3];
        bool atVertex;  // the image of the anchor is a corner of the flat sheet
    } cases[] = {
        {"a corner", {2, 1, 3}, true},
        {"above a corner", {2.5, 1.5, 7}, true},
        {"inside the face", {0.5, 0.25, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The anchor is first replaced by the nearest point of the face. The sheet spans x from -2
        // to 2 and y from -1 to 1 at z = 3, so (2.5, 1.5, 7) becomes the corner (2, 1, 3).
        tag_t flat = FLAT_unroll_faces(kt::Faces(sheet), XyPlane(), nullptr, c.anchor);
        double nearest = 1e9;
        for (tag_t v : kt::Vertices(flat)) {
            tag_t point = 0;
            double q[3];
            QG_VERTEX_ask_point(v, &point);
            QG_POINT_ask(point, q);
            // The target's location is the origin, so the length of q is the corner's distance
            // from it.
            nearest = std::min(nearest, std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]));
        }
        // For the inside point (0.5, 0.25) the nearest corner is (2, 1), which is 1.5 and 0.75
        // away, a distance of about 1.677.
        if (c.atVertex)
            EXPECT_NEAR(nearest, 0, 1e-9) << "the corner lies on the target's location";
        else
            EXPECT_NEAR(nearest, std::hypot(1.5, 0.75), 1e-9) << "the anchor's face point does";
        EXPECT_EQ(Extents(flat)[0], Extents(sheet)[0]);
    }
    // Faces that share an edge keep their layout around the anchor.
    double anchor[3] = {0, 0, 0};
    tag_t bent = kt::MakeBentSheet();
    tag_t flat = FLAT_unroll_faces(kt::Faces(bent), XyPlane(), nullptr, anchor);
    EXPECT_NEAR(Area(flat), Area(FLAT_unroll_faces(kt::Faces(bent), XyPlane(), nullptr)), 1e-9);
}

TEST(Flatten, RefusesNoFacesAndTagsThatAreNoFaces) {
    EXPECT_EQ(kt::CodeOf([] { FLAT_unroll_faces({}, XyPlane(), nullptr); }), FLAT_ERR_NO_FACES);
    tag_t box = kt::MakeBox();
    // An edge and a whole body are valid kernel entities but not faces, and they raise the same
    // code as an empty list.
    EXPECT_EQ(kt::CodeOf([&] { FLAT_unroll_faces({kt::Edges(box)[0]}, XyPlane(), nullptr); }), FLAT_ERR_NO_FACES);
    EXPECT_EQ(kt::CodeOf([&] { FLAT_unroll_faces({box}, XyPlane(), nullptr); }), FLAT_ERR_NO_FACES);
    EXPECT_EQ(kt::CodeOf([] { FLAT_ask_bodies(123456); }), FLAT_ERR_NOT_FLATTENING);
}

// Joining: a line, a quarter circle drawn backwards and a line make one
// B-curve of their total length; a gap refuses.
TEST(CurveJoin, JoinsAChainTurningPiecesThatRunBackwards) {
    tag_t l1 = 0, arc = 0, l2 = 0;
    double o1[3] = {-2, 0, 0}, d1[3] = {1, 0, 0};
    QG_LINE_create(o1, d1, &l1);
    QG_AXIS2_sf_t f{};
    f.location[2] = 1;
    // With the axis along -y the angle turns from -z towards +x, so the quarter from 0 to pi/2
    // runs from (0, 0, 0) to (1, 0, 1), where the second line starts.
    f.axis[1] = -1;
    f.ref_direction[2] = -1;  // parameter 0 at (0, 0, 0)
    QG_CIRCLE_create(&f, 1.0, &arc);
    double o2[3] = {1, 0, 1}, d2[3] = {0, 0, 1};
    QG_LINE_create(o2, d2, &l2);
    tag_t curves[3] = {l1, arc, l2};
    QG_INTERVAL_t iv[3] = {{{0, 2}}, {{0, kPi / 2}}, {{0, 2}}};
    double a[3], b[3];
    QG_CURVE_eval(arc, 0, 0, a);
    QG_CURVE_eval(arc, kPi / 2, 0, b);
    ASSERT_NEAR(a[0], 0, 1e-12);
    ASSERT_NEAR(b[0], 1, 1e-12);  // runs from the first line's end to the second's start
    tag_t joined = 0;
    ASSERT_EQ(CURVE_join_curves(3, curves, iv, 1e-6, &joined), 0);
    EXPECT_EQ(kt::ClassOf(joined), QG_CLASS_bcurve);
    QG_INTERVAL_t whole;
    QG_CURVE_ask_interval(joined, &whole);
    double length = 0;
    QG_CURVE_find_length(joined, whole, &length);
    EXPECT_NEAR(length, 4 + kPi / 2, 1e-6);

    // The same with the arc's copy running the other way.
    tag_t back = 0;
    QG_CURVE_make_curve_reversed(arc, &back);
    // The quarter t = 0 to pi/2 becomes t' = 2 pi down to 1.5 pi. At the low end of this interval
    // the arc is at (1, 0, 1), away from the first line's end, so the join has to turn the piece.
    QG_INTERVAL_t backIv = {{1.5 * kPi, 2 * kPi}};  // t' = 2 pi - t
    tag_t curves2[3] = {l1, back, l2};
    QG_INTERVAL_t iv2[3] = {iv[0], backIv, iv[2]};
    tag_t joined2 = 0;
    CURVE_join_curves(3, curves2, iv2, 1e-6, &joined2);
    QG_CURVE_ask_interval(joined2, &whole);
    QG_CURVE_find_length(joined2, whole, &length);
    EXPECT_NEAR(length, 4 + kPi / 2, 1e-6);
    double end[3];
    QG_CURVE_eval(joined2, whole.value[1], 0, end);
    // The second line starts at z = 1 and is 2 long, so a chain that keeps the first line's
    // direction ends at z = 3.
    EXPECT_NEAR(end[2], 3, 1e-9);

    QG_INTERVAL_t shortIv[3] = {{{0, 1.5}}, iv[1], iv[2]};  // a gap of 0.5
    // Starting from a value other than NULL_TAG shows that the output is cleared even though the
    // call raises an error.
    tag_t none = 7;
    EXPECT_EQ(kt::CodeOf([&] { CURVE_join_curves(3, curves, shortIv, 1e-6, &none); }), CURVE_ERR_JOIN_FAILED);
    EXPECT_EQ(none, NULL_TAG);
}

}  // namespace
