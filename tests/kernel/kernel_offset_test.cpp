// Offsets and thickening: where faces go, which keep their tags, what the
// new faces carry and report, and thicknesses that collapse a face.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_check.h"
#include "vemo/sm.h"

using namespace kt;

namespace {

// Two rectangles side by side in the plane z = 0 (normal +z): x from 0 to 1
// and from 1 to 3, y from 0 to 1.
tag_t TwoFaceSheet() {
    tag_t a = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    tag_t b = Polygon({{1, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}});
    int n = 0;
    tag_t* out = nullptr;
    QG_BODY_unite_bodies(a, 1, &b, &n, &out);
    SM_free(out);
    return a;
}

double MidZ(tag_t face) {
    std::vector<double> b = Box(face);
    return 0.5 * (b[2] + b[5]);
}

std::vector<tag_t> Sorted(std::vector<tag_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

bool Flat(tag_t face) {
    std::vector<double> b = Box(face);
    return std::fabs(b[5] - b[2]) < 1e-9;
}

TEST(KernelThicken, SheetFacesMoveToTheFrontWithTheirTagsAndTheMouldSideIsMadeFromThem) {
    tag_t sheet = TwoFaceSheet();
    std::vector<tag_t> faces = Faces(sheet);
    ASSERT_EQ(2u, faces.size());
    Mark(faces[0], 1);
    Mark(faces[1], 2);
    std::vector<tag_t> edges = Edges(sheet);
    for (size_t i = 0; i < edges.size(); ++i) Mark(edges[i], 10 + static_cast<int>(i));

    QG_TRACK_r_t tracking;
    QG_RESULT_r_t results;
    ASSERT_EQ(0, QG_BODY_thicken(sheet, 0.01, 0, nullptr, &tracking, &results));
    EXPECT_EQ(QG_local_status_ok, results.status);
    QG_RESULT_r_f(&results);
    EXPECT_EQ(QG_BODY_type_solid, BodyType(sheet));
    EXPECT_NEAR(3 * 0.01, Volume(sheet), 1e-12);

    // The plate's own labelling: a tracked product made from a sheet face
    // is the mould side (side 0), one made from an edge a side face (2), and
    // a face still bearing a sheet face's tag the other side (1).
    std::map<tag_t, int> side;
    for (int i = 0; i < tracking.n_track_records; ++i) {
        const QG_TRACK_record_t& r = tracking.track_records[i];
        ASSERT_EQ(QG_TRACK_create, r.track);
        ASSERT_EQ(1, r.n_original_topols);
        ASSERT_EQ(1, r.n_product_topols);
        tag_t product = r.product_topols[0], source = r.original_topols[0];
        EXPECT_EQ(QG_CLASS_face, ClassOf(product));
        if (!side.count(product)) side[product] = ClassOf(source) == QG_CLASS_face ? 0 : 2;
        EXPECT_EQ(MarkOf(source), MarkOf(product)) << "the product carries its source's attribute";
    }
    QG_TRACK_r_f(&tracking);
    for (tag_t f : Faces(sheet))
        if (f == faces[0] || f == faces[1])
            if (!side.count(f)) side[f] = 1;
    int counts[3] = {0, 0, 0};
    for (auto& [f, s] : side) {
        ++counts[s];
        if (s == 0) {
            EXPECT_TRUE(Flat(f) && std::fabs(MidZ(f)) < 1e-9) << "mould side at the sheet";
        } else if (s == 1) {
            EXPECT_TRUE(Flat(f) && std::fabs(MidZ(f) - 0.01) < 1e-9) << "other side one thickness away";
        }
    }
    EXPECT_EQ(2, counts[0]);
    EXPECT_EQ(2, counts[1]);
    EXPECT_EQ(6, counts[2]);
    EXPECT_EQ(10u, Faces(sheet).size());
    // The sheet faces keep their attributes on the front; the mould side has copies.
    EXPECT_EQ(1, MarkOf(faces[0]));
    EXPECT_EQ(2, MarkOf(faces[1]));
    QG_ENTITY_delete(1, &sheet);
}

TEST(KernelThicken, FrontAndBackDistancesPlaceTheSlab) {
    struct Case {
        const char* name;
        double front, back;
    };
    const Case cases[] = {
        {"one sided", 0.01, 0},
        {"one sided behind", 0, 0.01},
        {"two sided", 0.006, 0.004},
        {"symmetric", 0.005, 0.005},
        {"set off behind the sheet", -0.002, 0.012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = TwoFaceSheet();
        std::vector<tag_t> faces = Faces(sheet);
        for (tag_t f : faces) Mark(f, 7);
        for (int approach : {QG_thicken_approach_join, QG_thicken_approach_simple}) {
            SCOPED_TRACE(approach);
            tag_t copy;
            QG_ENTITY_copy(sheet, &copy);
            std::vector<tag_t> copyFaces = Faces(copy);
            QG_BODY_thicken_o_t o = {10, 0, approach};
            ASSERT_EQ(0, QG_BODY_thicken(copy, c.front, c.back, &o, nullptr, nullptr));
            std::vector<double> b = Box(copy);
            EXPECT_NEAR(-c.back, b[2], 1e-9);
            EXPECT_NEAR(c.front, b[5], 1e-9);
            EXPECT_NEAR(3 * (c.front + c.back), Volume(copy), 1e-9);
            for (tag_t f : copyFaces) {
                ASSERT_TRUE(Alive(f));
                EXPECT_NEAR(c.front, MidZ(f), 1e-9);
                EXPECT_EQ(7, MarkOf(f));
            }
            int marked = 0;
            for (tag_t f : Faces(copy))
                if (MarkOf(f) == 7) ++marked;
            EXPECT_EQ(4, marked);
            QG_ENTITY_delete(1, &copy);
        }
        QG_ENTITY_delete(1, &sheet);
    }
}

// Flat sheets of several faces and of curved edges become one valid solid:
// the sheet's faces and a wall on each boundary edge (none on the edges
// between faces), the faces keeping their tags at the front, the back faces
// and walls each recorded from its source and carrying its attribute.
TEST(KernelThicken, AFlatSheetBecomesOneSolidWithAWallOnEachBoundaryEdgeOnly) {
    struct Case {
        const char* name;
        std::function<tag_t()> make;
        double area;
        int faces, boundaryEdges;
    };
    auto strips = [] {
        std::vector<tag_t> lines(4);
        std::vector<QG_INTERVAL_t> intervals(4, QG_INTERVAL_t{{0, 0.25}});
        for (int i = 0; i < 4; ++i) lines[i] = LineThrough(0.25 * i, 0, 0, 1, 0, 0);
        const double width[3] = {0, 0.5, 0};
        tag_t sheet = NULL_TAG;
        QG_BODY_create_prism(4, lines.data(), intervals.data(), width, &sheet);
        QG_ENTITY_delete(4, lines.data());
        return sheet;
    };
    auto disc = [] {
        QG_AXIS2_sf_t f = Frame(0, 0, 0);
        tag_t sheet = NULL_TAG;
        QG_BODY_create_sheet_circle(0.3, &f, &sheet);
        return sheet;
    };
    const Case cases[] = {
        {"two rectangles", TwoFaceSheet, 3.0, 2, 6},
        {"four strips", strips, 0.5, 4, 10},
        {"disc", disc, M_PI * 0.09, 1, 1},
    };
    const double t = 0.02;
    for (const Case& c : cases)
        for (bool ahead : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ahead ? ", ahead" : ", behind"));
            tag_t sheet = c.make();
            std::vector<tag_t> faces = Faces(sheet), edges = Edges(sheet);
            ASSERT_EQ(static_cast<size_t>(c.faces), faces.size());
            double n[3];
            Normal(faces[0], n);
            ASSERT_NEAR(1.0, std::fabs(n[2]), 1e-12);
            for (size_t i = 0; i < faces.size(); ++i) Mark(faces[i], 1 + static_cast<int>(i));
            for (size_t i = 0; i < edges.size(); ++i) Mark(edges[i], 100 + static_cast<int>(i));
            const double front = ahead ? t : 0, back = ahead ? 0 : t;
            QG_TRACK_r_t tracking;
            ASSERT_EQ(0, QG_BODY_thicken(sheet, front, back, nullptr, &tracking, nullptr));
            logical valid = false;
            QG_BODY_check(sheet, &valid);
            EXPECT_TRUE(valid);
            EXPECT_EQ(QG_BODY_type_solid, BodyType(sheet));
            EXPECT_NEAR(c.area * t, Volume(sheet), 1e-12 * c.area);
            EXPECT_EQ(static_cast<size_t>(2 * c.faces + c.boundaryEdges), Faces(sheet).size());
            // The sheet's normals point along +z or -z: the front lies that way.
            const double frontZ = n[2] > 0 ? front : -front, backZ = n[2] > 0 ? -back : back;
            for (size_t i = 0; i < faces.size(); ++i) {
                ASSERT_TRUE(Alive(faces[i]));
                EXPECT_TRUE(Flat(faces[i]));
                EXPECT_NEAR(frontZ, MidZ(faces[i]), 1e-12);
                EXPECT_EQ(1 + static_cast<int>(i), MarkOf(faces[i]));
            }
            int fromFaces = 0, fromEdges = 0;
            for (int i = 0; i < tracking.n_track_records; ++i) {
                const QG_TRACK_record_t& r = tracking.track_records[i];
                ASSERT_EQ(QG_TRACK_create, r.track);
                ASSERT_EQ(1, r.n_product_topols);
                tag_t product = r.product_topols[0], source = r.original_topols[0];
                EXPECT_EQ(MarkOf(source), MarkOf(product));
                if (ClassOf(source) == QG_CLASS_face) {
                    ++fromFaces;
                    EXPECT_TRUE(Flat(product));
                    EXPECT_NEAR(backZ, MidZ(product), 1e-12);
                } else {
                    ++fromEdges;
                    std::vector<double> b = Box(product);
                    EXPECT_NEAR(std::min(frontZ, backZ), b[2], 1e-9);
                    EXPECT_NEAR(std::max(frontZ, backZ), b[5], 1e-9);
                }
            }
            QG_TRACK_r_f(&tracking);
            EXPECT_EQ(c.faces, fromFaces);
            EXPECT_EQ(c.boundaryEdges, fromEdges);
            QG_ENTITY_delete(1, &sheet);
        }
}

// Half a cylinder of radius 0.1 about the z axis, 0.5 long.
tag_t HalfPipe() {
    QG_AXIS2_sf_t f = Frame(0, 0, 0);
    tag_t circle;
    QG_CIRCLE_create(&f, 0.1, &circle);
    QG_INTERVAL_t half = {{0, M_PI}};
    const double path[3] = {0, 0, 0.5};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(1, &circle, &half, path, &body);
    QG_ENTITY_delete(1, &circle);
    return body;
}

TEST(KernelThicken, ThicknessBeyondTheRadiusCollapsesAndLeavesTheSheet) {
    tag_t pipe = HalfPipe();
    tag_t face = Faces(pipe)[0];
    Mark(face, 3);
    double n[3];
    Normal(face, n);
    bool outward = n[1] > 0;  // the face's middle is at +y
    double inside = 0.2, outside = 0.2;
    QG_TRACK_r_t tracking;
    int code = CodeOf([&] {
        QG_BODY_thicken(pipe, outward ? 0 : inside, outward ? inside : 0, nullptr, &tracking, nullptr);
    });
    EXPECT_EQ(QG_ERROR_offset_collapses, code);
    EXPECT_EQ(0, tracking.n_track_records);
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(pipe));
    EXPECT_EQ(std::vector<tag_t>{face}, Faces(pipe));
    EXPECT_EQ(3, MarkOf(face));
    // Away from the axis it thickens.
    ASSERT_EQ(0, QG_BODY_thicken(pipe, outward ? outside : 0, outward ? 0 : outside, nullptr, nullptr, nullptr));
    EXPECT_NEAR(0.5 * M_PI * (0.3 * 0.3 - 0.1 * 0.1) * 0.5, Volume(pipe), 1e-6);
    tag_t solid = Block(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_thicken(solid, 0.1, 0, nullptr, nullptr, nullptr); }));
    tag_t flat = TwoFaceSheet();
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_BODY_thicken(flat, 0.1, -0.1, nullptr, nullptr, nullptr); }));
    tag_t all[3] = {pipe, solid, flat};
    QG_ENTITY_delete(3, all);
}

TEST(KernelOffset, BodiesAndFacesMoveAlongTheirNormalsKeepingTags) {
    // A solid grows; every face keeps its tag and attribute.
    tag_t box = Block(0, 0, 0, 2, 1, 1);
    std::vector<tag_t> faces = Faces(box);
    for (size_t i = 0; i < faces.size(); ++i) Mark(faces[i], static_cast<int>(i));
    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_BODY_offset(box, 0.1, nullptr, &tracking, nullptr));
    EXPECT_NEAR(2.2 * 1.2 * 1.2, Volume(box), 1e-9);
    EXPECT_EQ(Sorted(faces), Sorted(Faces(box)));
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(static_cast<int>(i), MarkOf(faces[i]));
    EXPECT_GE(Records(tracking, QG_TRACK_modify).size(), 6u);
    QG_TRACK_r_f(&tracking);

    // One face moves out and back in; its neighbours follow.
    tag_t end = FaceFacing(box, 1, 0, 0);
    double d = 0.5;
    ASSERT_EQ(0, QG_FACE_offset(1, &end, &d, nullptr, nullptr, nullptr));
    EXPECT_NEAR(2.7 * 1.2 * 1.2, Volume(box), 1e-9);
    EXPECT_EQ(Sorted(faces), Sorted(Faces(box)));
    EXPECT_NEAR(2.6, Box(end)[0], 1e-9);
    d = -1.0;
    ASSERT_EQ(0, QG_FACE_offset(1, &end, &d, nullptr, nullptr, nullptr));
    EXPECT_NEAR(1.7 * 1.2 * 1.2, Volume(box), 1e-9);

    // A sheet moves.
    tag_t sheet = TwoFaceSheet();
    tag_t sf = Faces(sheet)[0];
    ASSERT_EQ(0, QG_BODY_offset(sheet, 0.25, nullptr, nullptr, nullptr));
    EXPECT_NEAR(0.25, MidZ(sf), 1e-9);
    EXPECT_NEAR(3.0, Area(sheet), 1e-9);

    // A cylinder shrunk past its axis collapses; nothing changes.
    tag_t rod = Rod(0, 0, 0.1, 0, 1);
    double before = Volume(rod);
    EXPECT_EQ(QG_ERROR_offset_collapses, CodeOf([&] { QG_BODY_offset(rod, -0.2, nullptr, nullptr, nullptr); }));
    EXPECT_NEAR(before, Volume(rod), 1e-12);
    tag_t all[3] = {box, sheet, rod};
    QG_ENTITY_delete(3, all);
}

// A T made of two blocks united keeps the blocks' own faces side by side
// on one plane, which the offset cannot make anything of: it is refused
// with the kernel's code and the body is left as it was.
TEST(KernelOffset, AnOffsetThatGivesNothingIsRefused) {
    tag_t tee = Block(-0.1, -0.006, 0, 0.1, 0.006, 1);
    tag_t flange = Block(0.1, -0.05, 0, 0.112, 0.05, 1);
    QG_BODY_boolean_o_t unite{1, QG_boolean_unite, 1e-7};
    int n = 0;
    tag_t* out = nullptr;
    QG_RESULT_r_t results{};
    ASSERT_EQ(0, QG_BODY_boolean(tee, 1, &flange, &unite, &n, &out, nullptr, &results));
    QG_RESULT_r_f(&results);
    SM_free(out);
    const double before = Volume(tee);
    EXPECT_EQ(QG_ERROR_local_op_failed, CodeOf([&] { QG_BODY_offset(tee, 5e-5, nullptr, nullptr, nullptr); }));
    EXPECT_NEAR(before, Volume(tee), 1e-12);
    QG_ENTITY_delete(1, &tee);
}

}  // namespace
