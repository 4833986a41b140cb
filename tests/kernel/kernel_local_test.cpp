// Local operations: faces moved or replaced with their neighbours following,
// sheets extended across edges, surfaces extended over a box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_develop.h"

using namespace kt;

namespace {

// A bar 2 long (x), 0.1 wide (y) and 0.2 high (z), its end face at x = 2.
tag_t Bar() { return Block(0, 0, 0, 2, 0.1, 0.2); }

// Turns about an axis through the given point along +z, by an angle in radians, counter-clockwise
// seen from above. The caller deletes the transform.
tag_t Rotation(double x, double y, double z, double angle) {
    const double p[3] = {x, y, z}, d[3] = {0, 0, 1};
    tag_t t;
    QG_TRANSF_create_rotation(p, d, angle, &t);
    return t;
}

// The shift stands in the last column of the matrix, not in the last row. The caller deletes the
// transform.
tag_t Translation(double dx, double dy, double dz) {
    const double m[4][4] = {{1, 0, 0, dx}, {0, 1, 0, dy}, {0, 0, 1, dz}, {0, 0, 0, 1}};
    tag_t t;
    QG_TRANSF_create(m, &t);
    return t;
}

// Moves just the end face of the bar. The four side faces must follow by growing or shrinking,
// with all six faces keeping their tags and marks.
TEST(KernelLocal, FaceMovesWithItsNeighboursExtendedOrCutBack) {
    // Turning the end about its edge at x = 2, y = 0 adds or removes a triangular prism. Its legs
    // are 0.1 and 0.1 * tan(10 degrees), about 0.0176, and its height is 0.2, so the volume is
    // about 0.000176.
    const double tilt = 10 * M_PI / 180, wedge = 0.5 * 0.1 * (0.1 * std::tan(tilt)) * 0.2;
    struct Case {
        const char* name;
        std::function<tag_t()> transf;
        double volume;
        double endNormal[3];
    };
    // The cross section is 0.1 * 0.2 = 0.02, so pushing the end to x = 2.5 gives 0.05 and pulling
    // it to 1.5 gives 0.03. Sliding the face within its own plane changes nothing, since the sides
    // still bound it.
    const Case cases[] = {
        {"pushed out", [] { return Translation(0.5, 0, 0); }, 2.5 * 0.02, {1, 0, 0}},
        {"pulled in", [] { return Translation(-0.5, 0, 0); }, 1.5 * 0.02, {1, 0, 0}},
        {"slid along itself", [] { return Translation(0, 0.3, 0.1); }, 0.04, {1, 0, 0}},
        {"turned in", [&] { return Rotation(2, 0, 0, tilt); }, 0.04 - wedge, {std::cos(tilt), std::sin(tilt), 0}},
        {"turned out", [&] { return Rotation(2, 0, 0, -tilt); }, 0.04 + wedge, {std::cos(tilt), -std::sin(tilt), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t bar = Bar();
        std::vector<tag_t> faces = Faces(bar);
        // Marks each face with its place in the list, so the loop after the move can match tag and
        // mark one by one and notice faces that were swapped or rebuilt.
        for (size_t i = 0; i < faces.size(); ++i) Mark(faces[i], static_cast<int>(i));
        tag_t end = FaceFacing(bar, 1, 0, 0);
        tag_t t = c.transf();
        QG_TRACK_r_t tracking;
        ASSERT_EQ(0, QG_FACE_transform(1, &end, &t, nullptr, &tracking, nullptr));
        EXPECT_NEAR(c.volume, Volume(bar), 1e-9);
        EXPECT_EQ(6u, Faces(bar).size());
        for (size_t i = 0; i < faces.size(); ++i) {
            EXPECT_TRUE(Alive(faces[i]));
            EXPECT_EQ(static_cast<int>(i), MarkOf(faces[i]));
        }
        double n[3];
        Normal(end, n);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.endNormal[k], n[k], 1e-9);
        QG_TRACK_r_f(&tracking);
        tag_t both[2] = {bar, t};
        QG_ENTITY_delete(2, both);
    }
}

// The new plane lies once beyond the bar's end and once inside it, so the neighbours are extended
// in one pass and cut back in the other: volumes 2.3 * 0.02 = 0.046 and 1.5 * 0.02 = 0.03.
TEST(KernelLocal, FaceIsReplacedByASheetsSurface) {
    for (double at : {2.3, 1.5}) {
        SCOPED_TRACE(at);
        tag_t bar = Bar();
        tag_t end = FaceFacing(bar, 1, 0, 0);
        Mark(end, 9);
        tag_t sheet = Polygon({{at, -1, -1}, {at, 1, -1}, {at, 1, 1}, {at, -1, 1}});
        QG_TRACK_r_t tracking;
        QG_RESULT_r_t results;
        ASSERT_EQ(0, QG_FACE_replace_with_sheet(1, &end, &sheet, nullptr, &tracking, &results));
        EXPECT_EQ(QG_local_status_ok, results.status);
        QG_RESULT_r_f(&results);
        // This has to stop the test when there is no record, as the first one is read right below.
        ASSERT_GE(tracking.n_track_records, 1);
        // This refers into the tracking data, so it must not be used after QG_TRACK_r_f.
        const QG_TRACK_record_t& first = tracking.track_records[0];
        EXPECT_EQ(QG_TRACK_modify, first.track);
        ASSERT_EQ(1, first.n_product_topols);
        // The end face is recorded as modified with itself as product: it takes on the new surface
        // but stays the same face.
        EXPECT_EQ(end, first.product_topols[0]);
        QG_TRACK_r_f(&tracking);
        EXPECT_NEAR(at * 0.02, Volume(bar), 1e-9);
        EXPECT_NEAR(at, Box(end)[0], 1e-9);
        EXPECT_EQ(9, MarkOf(end));
        EXPECT_TRUE(Alive(sheet));
        tag_t both[2] = {bar, sheet};
        QG_ENTITY_delete(2, both);
    }
    // A sheet that misses the body leaves it as it was.
    tag_t bar = Bar();
    tag_t end = FaceFacing(bar, 1, 0, 0);
    // This triangle lies in the plane z = 5, parallel to the bar's top and bottom. Those can be
    // extended without end and still not meet it, so no closed body can come of it.
    tag_t askew = Polygon({{5, 5, 5}, {6, 5, 5}, {6, 6, 5}});
    EXPECT_EQ(QG_ERROR_local_op_failed, CodeOf([&] { QG_FACE_replace_with_sheet(1, &end, &askew, nullptr, nullptr, nullptr); }));
    EXPECT_NEAR(0.04, Volume(bar), 1e-12);
    EXPECT_TRUE(Alive(end));
    tag_t both[2] = {bar, askew};
    QG_ENTITY_delete(2, both);
}

tag_t Square() { return Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }

// Finds an edge by its extent in x and y, with the two ends given in either order. Heights are not
// compared, so it suits flat sheets; where several edges match, the first is returned, and
// NULL_TAG where none does.
tag_t EdgeAt(tag_t body, double x0, double y0, double x1, double y1) {
    for (tag_t e : Edges(body)) {
        std::vector<double> b = Box(e);
        if (std::fabs(b[0] - std::min(x0, x1)) < 1e-9 && std::fabs(b[3] - std::max(x0, x1)) < 1e-9 &&
            std::fabs(b[1] - std::min(y0, y1)) < 1e-9 && std::fabs(b[4] - std::max(y0, y1)) < 1e-9)
            return e;
    }
    return NULL_TAG;
}

TEST(KernelLocal, SheetsExtendAcrossEdgesByADistanceOrToASurface) {
    // By a distance: the edge moves out, its neighbours lengthen.
    tag_t sheet = Square();
    tag_t face = Faces(sheet)[0];
    tag_t right = EdgeAt(sheet, 1, 0, 1, 1);
    ASSERT_NE(NULL_TAG, right);
    Mark(right, 3);
    QG_BODY_extend_o_t by = {9, QG_extend_bound_distance, 0.5, NULL_TAG};
    QG_TRACK_r_t tracking;
    // The unit square grows from x = 1 to 1.5. Face and edge keep their tags, which the next step
    // relies on when it extends the same edge again.
    ASSERT_EQ(0, QG_BODY_extend(sheet, 1, &right, &by, &tracking, nullptr));
    EXPECT_NEAR(1.5, Area(sheet), 1e-12);
    EXPECT_EQ(std::vector<tag_t>{face}, Faces(sheet));
    EXPECT_NEAR(1.5, Box(right)[0], 1e-12);
    EXPECT_EQ(3, MarkOf(right));
    bool recorded = false;
    // The record for the moved edge is searched for, as its neighbours change too and its place in
    // the list is not fixed.
    for (const Rec& r : Records(tracking, QG_TRACK_modify))
        if (r.originals == std::vector<tag_t>{right}) recorded = true;
    EXPECT_TRUE(recorded);
    QG_TRACK_r_f(&tracking);

    // To a surface: the plane x = 2.2.
    QG_AXIS2_sf_t f = {{2.2, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tag_t wall;
    QG_PLANE_create(&f, &wall);
    QG_BODY_extend_o_t to = {9, QG_extend_bound_surface, 0, wall};
    // Starts from the sheet already grown to 1.5. Both x bounds of the edge must reach 2.2, so it
    // lies on the plane along its whole length.
    ASSERT_EQ(0, QG_BODY_extend(sheet, 1, &right, &to, nullptr, nullptr));
    EXPECT_NEAR(2.2, Area(sheet), 1e-9);
    EXPECT_NEAR(2.2, Box(right)[0], 1e-9);
    EXPECT_NEAR(2.2, Box(right)[3], 1e-9);

    // All round a sheet of two faces: both grow, still sharing their edge.
    tag_t a = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    tag_t b = Polygon({{1, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}});
    int n;
    tag_t* out;
    // From here on b is part of a, which is why it is missing from the list deleted at the end.
    QG_BODY_unite_bodies(a, 1, &b, &n, &out);
    SM_free(out);
    std::vector<tag_t> boundary;
    for (tag_t e : Edges(a)) {
        // An edge with one face is on the outside, and the shared edge has two. Each rectangle
        // gives three outer edges, 6 in all.
        QG_EDGE_ask_faces(e, &n, nullptr);
        if (n == 1) boundary.push_back(e);
    }
    ASSERT_EQ(6u, boundary.size());
    QG_BODY_extend_o_t round = {9, QG_extend_bound_distance, 0.25, NULL_TAG};
    ASSERT_EQ(0, QG_BODY_extend(a, 6, boundary.data(), &round, nullptr, nullptr));
    // The united sheet is 3 x 1 and grows by 0.25 on every side, to 3.5 x 1.5.
    EXPECT_NEAR(3.5 * 1.5, Area(a), 1e-9);
    std::vector<tag_t> faces = Faces(a);
    ASSERT_EQ(2u, faces.size());
    tag_t* common;
    QG_FACE_find_edges_common(faces[0], faces[1], &n, &common);
    SM_free(common);
    EXPECT_EQ(1, n);

    // A face bounded by its parameter box on a curved surface.
    QG_AXIS2_sf_t axis = Frame(0, 0, 0);
    tag_t cyl;
    QG_CIRCLE_create(&axis, 1, &cyl);
    QG_INTERVAL_t quarter = {{0, M_PI / 2}};
    const double up[3] = {0, 0, 1};
    tag_t curved;
    QG_BODY_create_prism(1, &cyl, &quarter, up, &curved);
    tag_t top = NULL_TAG;
    for (tag_t e : Edges(curved))
        if (Box(e)[2] > 0.5) top = e;
    ASSERT_NE(NULL_TAG, top);
    ASSERT_EQ(0, QG_BODY_extend(curved, 1, &top, &round, nullptr, nullptr));
    // The quarter of a unit circle is pi / 2 long, and the height grows from 1 to 1.25.
    EXPECT_NEAR(M_PI / 2 * 1.25, Area(curved), 1e-6);

    // A bilinear patch (the graph z = 0.15 x y over 2 x 1) grows on its own
    // surface: every corner of the grown face still lies on the graph, each
    // side the distance out.
    const double corners[4][3] = {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0.3}};
    tag_t patchSurf;
    ASSERT_EQ(0, QG_BSURF_create_uniform(1, 1, 2, 2, corners, &patchSurf));
    tag_t patch;
    ASSERT_EQ(0, QG_SURF_make_sheet_body(patchSurf, QG_UVBOX_t{{0, 0, 1, 1}}, &patch));
    std::vector<tag_t> patchEdges = Edges(patch);
    ASSERT_EQ(0, QG_BODY_extend(patch, static_cast<int>(patchEdges.size()), patchEdges.data(), &round, nullptr,
                                nullptr));
    int nf = 0;
    tag_t* grownFaces = nullptr;
    QG_BODY_ask_faces(patch, &nf, &grownFaces);
    ASSERT_EQ(1, nf);
    tag_t grownSurf = NULL_TAG;
    QG_FACE_ask_surf(grownFaces[0], &grownSurf);
    QG_UVBOX_t grownBox;
    QG_FACE_find_uvbox(grownFaces[0], &grownBox);
    SM_free(grownFaces);
    // Entries 0 and 2 are the bounds in u, 1 and 3 those in v, so the two loops visit the four
    // corners of the grown face.
    for (double u : {grownBox.param[0], grownBox.param[2]})
        for (double v : {grownBox.param[1], grownBox.param[3]}) {
            double p[3];
            QG_SURF_eval(grownSurf, u, v, 0, 0, false, p);
            EXPECT_NEAR(0.15 * p[0] * p[1], p[2], 1e-9) << u << " " << v;
        }
    const std::vector<double> grown = Box(patch);
    // (The surface rises across y, so the distance along it is reached a
    // little inside the flat one.)
    EXPECT_NEAR(-0.25, grown[0], 1e-4);
    EXPECT_NEAR(-0.25, grown[1], 1e-4);
    EXPECT_NEAR(2.25, grown[3], 1e-4);
    EXPECT_NEAR(1.25, grown[4], 1e-4);
    QG_ENTITY_delete(1, &patch);
    QG_ENTITY_delete(1, &patchSurf);

    // A disc cannot be extended here; it stays as it was.
    tag_t disc;
    QG_BODY_create_sheet_circle(1, &axis, &disc);
    tag_t rim = Edges(disc)[0];
    // The rim is a closed circle with no neighbouring edges to lengthen. The call must fail and
    // leave the area at pi.
    EXPECT_EQ(QG_ERROR_extend_failed, CodeOf([&] { QG_BODY_extend(disc, 1, &rim, &by, nullptr, nullptr); }));
    EXPECT_NEAR(M_PI, Area(disc), 1e-9);
    tag_t all[6] = {sheet, wall, a, cyl, curved, disc};
    QG_ENTITY_delete(6, all);
}

TEST(KernelLocal, FreeSurfacesExtendOverABox) {
    QG_AXIS2_sf_t f = Frame(0, 0, 0);
    tag_t plane, bsurf;
    QG_PLANE_create(&f, &plane);
    QG_SURF_make_bsurf_o_t o = {1, 0, false, false};
    double achieved;
    // Makes a finite patch of the plane over the unit square, because the infinite plane itself
    // would have nothing to extend.
    ASSERT_EQ(0, QG_SURF_make_bsurf(plane, QG_UVBOX_t{{0, 0, 1, 1}}, &o, &bsurf, &achieved));
    QG_BOX_t box = {{-3, -3, -1, 4, 4, 1}};
    ASSERT_EQ(0, QG_SURF_extend(bsurf, &box, nullptr));
    QG_UVBOX_t uv;
    QG_SURF_ask_uvbox(bsurf, &uv);
    double p[3];
    QG_SURF_eval(bsurf, uv.param[0], uv.param[1], 0, 0, false, p);
    // The box is a least extent, so the grown surface may reach past it. The low corner of its
    // parameter range must be at or beyond -3, and the high corner at or beyond 4.
    EXPECT_LE(p[0], -3);
    EXPECT_LE(p[1], -3);
    QG_SURF_eval(bsurf, uv.param[2], uv.param[3], 0, 0, false, p);
    EXPECT_GE(p[0], 4);
    EXPECT_GE(p[1], 4);
    // An infinite plane reaches everywhere; a face's surface is not changed.
    ASSERT_EQ(0, QG_SURF_extend(plane, &box, nullptr));
    tag_t sheet = Square(), own;
    QG_FACE_ask_surf(Faces(sheet)[0], &own);
    // This surface belongs to the sheet's face, and changing it alone would leave the face's edges
    // behind. It goes away with the sheet and is therefore not deleted on its own.
    EXPECT_EQ(QG_ERROR_geometry_attached, CodeOf([&] { QG_SURF_extend(own, &box, nullptr); }));
    tag_t all[3] = {plane, bsurf, sheet};
    QG_ENTITY_delete(3, all);
}

}  // namespace
