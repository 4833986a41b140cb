// Topology of the test bodies against counts and relations worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kernel_bodies.h"

using namespace kt;

namespace {

// Each row holds the function that builds its body, so the body is made inside the loop and
// deleted there before the next row.
struct Counts {
    const char* name;
    tag_t (*make)();
    int type, faces, edges, vertices, loops, shells;
};

// The null list asks for the number alone, so there is nothing to free. Starting n at -1 keeps a
// call that writes nothing from passing as a count of zero.
int Count(int (*ask)(tag_t, int*, tag_t**), tag_t body) {
    int n = -1;
    ask(body, &n, nullptr);
    return n;
}

}  // namespace

TEST(KernelTopology, CountsOfTheTestBodies) {
    // The numbers can be checked with V - E + F - (L - F) = 2(S - G), where G counts through
    // holes. The box gives 8 - 12 + 6 - 0 = 2. The box with a hole gives 10 - 15 + 7 - 2 = 0,
    // which fits one shell with one hole. Its 9 loops are one on each of the 7 faces, plus the rim
    // loops inside top and bottom.
    const Counts cases[] = {
        {"box", MakeBox, QG_BODY_type_solid, 6, 12, 8, 6, 1},
        // 4 sides, top, bottom and the hole (one face with a seam edge).
        {"box with hole", MakeBoxWithHole, QG_BODY_type_solid, 7, 15, 10, 9, 1},
        // side with its seam, top, bottom
        {"cylinder", MakeCyl, QG_BODY_type_solid, 3, 3, 2, 3, 1},
        {"bent sheet", MakeBentSheet, QG_BODY_type_sheet, 3, 10, 8, 3, 1},
    };
    for (const Counts& c : cases) {
        tag_t b = c.make();
        ASSERT_NE(b, NULL_TAG) << c.name;
        int type = 0;
        QG_BODY_ask_type(b, &type);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(Count(QG_BODY_ask_faces, b), c.faces) << c.name;
        EXPECT_EQ(Count(QG_BODY_ask_edges, b), c.edges) << c.name;
        EXPECT_EQ(Count(QG_BODY_ask_vertices, b), c.vertices) << c.name;
        EXPECT_EQ(Count(QG_BODY_ask_loops, b), c.loops) << c.name;
        EXPECT_EQ(Count(QG_BODY_ask_shells, b), c.shells) << c.name;
        QG_ENTITY_delete(1, &b);
    }
}

TEST(KernelTopology, EveryTopologyKnowsItsBodyAndItsPlaceInTheBodysOrder) {
    tag_t box = MakeBox();
    struct Kind {
        const char* name;
        int (*ask)(tag_t, int*, tag_t**);
    } kinds[] = {{"faces", QG_BODY_ask_faces}, {"edges", QG_BODY_ask_edges}, {"vertices", QG_BODY_ask_vertices},
                 {"shells", QG_BODY_ask_shells}};
    // The position in the list returned by the ask call must equal the index the topology reports
    // for itself, so both count from zero in the same order.
    for (const Kind& k : kinds) {
        int n = 0;
        tag_t* list = nullptr;
        k.ask(box, &n, &list);
        for (int i = 0; i < n; ++i) {
            // Both results are reset on each pass to values that cannot match, so an answer left
            // over from the previous entity cannot satisfy the checks.
            tag_t body = NULL_TAG;
            int index = -1;
            QG_TOPOL_ask_body(list[i], &body);
            QG_TOPOL_ask_index_in_body(list[i], &index);
            EXPECT_EQ(body, box) << k.name << " " << i;
            EXPECT_EQ(index, i) << k.name << " " << i;
        }
        SM_free(list);
    }
    // A body counts as its own owner here, while asking for its index in itself is an error.
    tag_t body = NULL_TAG;
    QG_TOPOL_ask_body(box, &body);
    EXPECT_EQ(body, box);
    int index = 0;
    EXPECT_EQ(CodeOf([&] { QG_TOPOL_ask_index_in_body(box, &index); }), QG_ERROR_wrong_class);
    tag_t loop = NULL_TAG;
    int n = 0;
    tag_t* loops = nullptr;
    QG_BODY_ask_loops(box, &n, &loops);
    // The tag is copied out before the array is freed. Freeing the array leaves the loop itself in
    // the body, so it can still be used below.
    loop = loops[0];
    SM_free(loops);
    EXPECT_EQ(CodeOf([&] { QG_TOPOL_ask_index_in_body(loop, &index); }), QG_ERROR_wrong_class);
    // The point is created on its own and belongs to no body, which makes it the wrong class for
    // this question. It has to be deleted separately from the box.
    tag_t point = NULL_TAG;
    const double at[3] = {0, 0, 0};
    QG_POINT_create(at, &point);
    EXPECT_EQ(CodeOf([&] { QG_TOPOL_ask_body(point, &body); }), QG_ERROR_wrong_class);
    EXPECT_EQ(CodeOf([&] { QG_TOPOL_ask_body(box, nullptr); }), QG_ERROR_null_argument);
    tag_t all[2] = {box, point};
    QG_ENTITY_delete(2, all);
}

TEST(KernelTopology, EdgesFacesFinsAndVerticesAgree) {
    tag_t box = MakeBox();
    for (tag_t e : Edges(box)) {
        int nf, nfin;
        tag_t *faces, *fins;
        QG_EDGE_ask_faces(e, &nf, &faces);
        QG_EDGE_ask_fins(e, &nfin, &fins);
        EXPECT_EQ(nf, 2);
        // This has to stop the test on failure, because fins[0] and fins[1] are read below.
        ASSERT_EQ(nfin, 2);
        // The two fins run opposite ways along a manifold edge.
        logical p0, p1;
        QG_FIN_is_positive(fins[0], &p0);
        QG_FIN_is_positive(fins[1], &p1);
        EXPECT_NE(p0, p1);
        for (int i = 0; i < 2; ++i) {
            tag_t edge, face;
            QG_FIN_ask_edge(fins[i], &edge);
            QG_FIN_ask_face(fins[i], &face);
            EXPECT_EQ(edge, e);
            // The order of the fins is not assumed to match the order of the faces, so either face
            // is accepted.
            EXPECT_TRUE(face == faces[0] || face == faces[1]);
        }
        // Each face of the edge lists it; the two faces share exactly it.
        int nc;
        tag_t* common;
        QG_FACE_find_edges_common(faces[0], faces[1], &nc, &common);
        // Two neighbouring faces of a block meet along a single straight edge, so one common edge
        // is expected and it must be the one being visited.
        ASSERT_EQ(nc, 1);
        EXPECT_EQ(common[0], e);
        SM_free(common);
        SM_free(faces);
        SM_free(fins);
        tag_t v[2];
        QG_EDGE_ask_vertices(e, v);
        double a[3], b[3], ends[2][3];
        tag_t pa, pb;
        QG_VERTEX_ask_point(v[0], &pa);
        QG_VERTEX_ask_point(v[1], &pb);
        QG_POINT_ask(pa, a);
        QG_POINT_ask(pb, b);
        // Only the end positions are wanted and the other outputs are passed as null. ends[0]
        // belongs to v[0] and ends[1] to v[1], whatever the sense of the underlying curve.
        QG_EDGE_ask_geometry(e, false, nullptr, nullptr, ends, nullptr, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(ends[0][k], a[k], 1e-12);
            EXPECT_NEAR(ends[1][k], b[k], 1e-12);
        }
    }
    // Every vertex of a block has three edges, each starting or ending there.
    for (tag_t v : Vertices(box)) {
        int n;
        tag_t* edges;
        logical* starts;
        QG_VERTEX_ask_oriented_edges(v, &n, &edges, &starts);
        ASSERT_EQ(n, 3);
        for (int i = 0; i < n; ++i) {
            tag_t ev[2];
            QG_EDGE_ask_vertices(edges[i], ev);
            // The flag tells which end of the edge lies at v: when true, v is the start in ev[0],
            // otherwise it is the end in ev[1].
            EXPECT_EQ(ev[starts[i] ? 0 : 1], v);
        }
        SM_free(edges);
        SM_free(starts);
    }
    QG_ENTITY_delete(1, &box);
}

TEST(KernelTopology, LoopTypesOfTheHoledPlate) {
    tag_t plate = MakeBoxWithHole();
    tag_t top = FaceFacing(plate, 0, 0, 1);
    ASSERT_NE(top, NULL_TAG);
    int n;
    tag_t* loops;
    QG_FACE_ask_loops(top, &n, &loops);
    ASSERT_EQ(n, 2);
    // A multiset leaves the order of the loops open but still counts repeats, so two outer loops
    // would not compare equal to one outer and one inner.
    std::multiset<int> types;
    for (int i = 0; i < n; ++i) {
        int t;
        QG_LOOP_ask_type(loops[i], &t);
        types.insert(t);
        tag_t face;
        QG_LOOP_ask_face(loops[i], &face);
        EXPECT_EQ(face, top);
        int nf;
        QG_LOOP_ask_fins(loops[i], &nf, nullptr);
        // The outer boundary of the top runs along four straight edges. The rim of the hole is one
        // closed edge, so its loop has a single fin.
        EXPECT_EQ(nf, t == QG_LOOP_type_outer ? 4 : 1);
    }
    EXPECT_EQ(types, (std::multiset<int>{QG_LOOP_type_outer, QG_LOOP_type_inner}));
    SM_free(loops);
    // The side faces have one outer loop each.
    tag_t side = FaceFacing(plate, 1, 0, 0);
    QG_FACE_ask_loops(side, &n, &loops);
    ASSERT_EQ(n, 1);
    int t;
    QG_LOOP_ask_type(loops[0], &t);
    EXPECT_EQ(t, QG_LOOP_type_outer);
    SM_free(loops);
    QG_ENTITY_delete(1, &plate);
}

TEST(KernelTopology, SmoothEdgesOfTheBentSheet) {
    tag_t sheet = MakeBentSheet();
    // The counts agree with the 10 edges expected of this sheet: 2 shared between faces and 8 on
    // the border. A border edge has no second face to be smooth with, so the smooth ones must be
    // the two bends.
    int smooth = 0, laminar = 0;
    for (tag_t e : Edges(sheet)) {
        int nf;
        QG_EDGE_ask_faces(e, &nf, nullptr);
        logical s;
        QG_EDGE_is_smooth(e, 1e-6, &s);
        if (nf == 2) {
            EXPECT_TRUE(s) << "bend edge " << e;
        }
        if (nf == 1) {
            EXPECT_FALSE(s);
            ++laminar;
        }
        smooth += s ? 1 : 0;
    }
    EXPECT_EQ(smooth, 2);
    EXPECT_EQ(laminar, 8);
    // A block's edges are right angles: smooth only within more than 90 degrees.
    tag_t box = MakeBox();
    logical s;
    // The tolerance is an angle in radians. It is set 0.001 below and then 0.001 above the right
    // angle between the faces, so the answer must change between the two calls.
    QG_EDGE_is_smooth(Edges(box)[0], M_PI / 2 - 1e-3, &s);
    EXPECT_FALSE(s);
    QG_EDGE_is_smooth(Edges(box)[0], M_PI / 2 + 1e-3, &s);
    EXPECT_TRUE(s);
    tag_t both[2] = {sheet, box};
    QG_ENTITY_delete(2, both);
}

TEST(KernelTopology, EdgeContainsVectorNamesVertexEdgeOrNothing) {
    tag_t box = MakeBox();
    tag_t e = Edges(box)[0];
    double ends[2][3];
    QG_EDGE_ask_geometry(e, false, nullptr, nullptr, ends, nullptr, nullptr);
    double mid[3], off[3];
    for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (ends[0][k] + ends[1][k]);
    // The shift is 0.01 in both x and y. A block edge follows one axis, so at least one of the two
    // shifts leads away from it: an edge along x is left through y, and one along z through both.
    for (int k = 0; k < 3; ++k) off[k] = mid[k] + (k == 2 ? 0 : 0.01);
    tag_t v[2], t;
    QG_EDGE_ask_vertices(e, v);
    // An end position must name the vertex there, even though it also lies on the edge.
    QG_EDGE_contains_vector(e, ends[0], &t);
    EXPECT_EQ(t, v[0]);
    QG_EDGE_contains_vector(e, mid, &t);
    EXPECT_EQ(t, e);
    QG_EDGE_contains_vector(e, off, &t);
    EXPECT_EQ(t, NULL_TAG);
    QG_ENTITY_delete(1, &box);
}

TEST(KernelTopology, EndTangentsFollowTheEdgeDirection) {
    tag_t cyl = MakeCylinder();
    for (tag_t e : Edges(cyl)) {
        int cls;
        double ends[2][3];
        QG_INTERVAL_t iv;
        logical sense;
        tag_t curve;
        QG_EDGE_ask_geometry(e, true, &curve, &cls, ends, &iv, &sense);
        double s[3], st[3], en[3], et[3];
        QG_EDGE_find_end_tangents(e, s, st, en, et);
        double p[6];
        // One derivative is requested, so p[0] to p[2] hold the position and p[3] to p[5] the
        // derivative. When the edge runs against its curve, it starts at the upper end of the
        // interval and its tangent is the reversed derivative.
        QG_CURVE_eval(curve, sense ? iv.value[0] : iv.value[1], 1, p);
        double dir = sense ? 1 : -1;
        // The length of the derivative depends on how the curve is parametrised, so it is divided
        // out before comparing with the unit tangent.
        double len = std::sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s[k], ends[0][k], 1e-12);
            EXPECT_NEAR(st[k], dir * p[3 + k] / len, 1e-12);
        }
        // The circular edges are full circles, so their interval is one whole turn starting at
        // zero.
        if (cls == QG_CLASS_circle) {
            EXPECT_NEAR(iv.value[0], 0, 1e-12);
            EXPECT_NEAR(iv.value[1], 2 * M_PI, 1e-12);
        }
    }
    QG_ENTITY_delete(1, &cyl);
}

TEST(KernelTopology, PositionsOnAFaceWithAHole) {
    tag_t plate = MakeBoxWithHole();
    tag_t top = FaceFacing(plate, 0, 0, 1);
    struct Case {
        const char* name;
        double p[3];
        int cls;
    };
    // The first and last points differ only in height. The last one must be outside although it
    // lies straight above a point of the face, so being over the face is not enough.
    const Case cases[] = {{"on the plate", {0.5, 0.5, 1}, QG_TOPOL_class_inside},
                          {"in the hole", {2, 1, 1}, QG_TOPOL_class_outside},
                          {"on the hole's rim", {2.5, 1, 1}, QG_TOPOL_class_on},
                          {"beside the plate", {5, 1, 1}, QG_TOPOL_class_outside},
                          {"above the plate", {0.5, 0.5, 1.5}, QG_TOPOL_class_outside}};
    for (const Case& c : cases) {
        int cls;
        QG_FACE_contains_vector(top, c.p, 0, &cls);
        EXPECT_EQ(cls, c.cls) << c.name;
    }
    QG_ENTITY_delete(1, &plate);
}
