// Face picking keeps a box tree of each body's faces between calls: what it
// answers must be what testing every face finds, whatever the limit, and must
// follow the body through every change of its shape, undo and part files
// included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_store.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

using namespace kt;

namespace {

struct Hit {
    tag_t face;
    double w;
};

struct Ray {
    const char* name;
    double origin[3], direction[3];
};

std::vector<Hit> Pick(tag_t body, const Ray& ray, int limit = 0) {
    int n = 0;
    tag_t* faces = nullptr;
    double *points = nullptr, *distances = nullptr;
    EXPECT_EQ(0, QG_BODY_pick_faces(1, &body, ray.origin, ray.direction, limit, &n, &faces, &points, &distances));
    std::vector<Hit> out;
    for (int i = 0; i < n; ++i) out.push_back({faces[i], distances[i]});
    SM_free(faces);
    SM_free(points);
    SM_free(distances);
    return out;
}

// Every face of the body tried on its own (each in a sheet body of its own
// face alone): the hits nearest first, equal distances in face order.
std::vector<Hit> PickFaceByFace(tag_t body, const Ray& ray) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    std::vector<Hit> out;
    for (int i = 0; i < n; ++i) {
        tag_t sheet = NULL_TAG;
        EXPECT_EQ(0, QG_FACE_make_sheet_body(1, &faces[i], &sheet));
        for (const Hit& h : Pick(sheet, ray)) out.push_back({faces[i], h.w});
        QG_ENTITY_delete(1, &sheet);
    }
    SM_free(faces);
    std::stable_sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.w < b.w; });
    return out;
}

// The same hits; faces met at one distance (through an edge or a vertex)
// may come in either order when their distances differ in the last bits.
void ExpectSameHits(const std::vector<Hit>& picked, const std::vector<Hit>& expected, const std::string& what) {
    ASSERT_EQ(picked.size(), expected.size()) << what;
    for (std::size_t i = 0; i < picked.size();) {
        std::size_t end = i + 1;
        while (end < picked.size() && std::fabs(expected[end].w - expected[i].w) < 1e-9) ++end;
        std::vector<tag_t> a, b;
        for (std::size_t j = i; j < end; ++j) {
            EXPECT_NEAR(picked[j].w, expected[j].w, 1e-9) << what << ", hit " << j;
            a.push_back(picked[j].face);
            b.push_back(expected[j].face);
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << what << ", faces of hits " << i << " to " << end - 1;
        i = end;
    }
}

// A limited pick gives the first hits of the whole pick, ties included in
// the same order.
void ExpectPrefixes(tag_t body, const Ray& ray, const std::string& what) {
    std::vector<Hit> all = Pick(body, ray);
    for (int limit : {1, 2, 3, 7}) {
        std::vector<Hit> some = Pick(body, ray, limit);
        std::size_t n = std::min<std::size_t>(limit, all.size());
        ASSERT_EQ(some.size(), n) << what << ", limit " << limit;
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(some[i].face, all[i].face) << what << ", limit " << limit << ", hit " << i;
            EXPECT_EQ(some[i].w, all[i].w) << what << ", limit " << limit << ", hit " << i;
        }
    }
}

void ExpectPicksAsFaceByFace(tag_t body, const Ray& ray, const std::string& what) {
    ExpectSameHits(Pick(body, ray), PickFaceByFace(body, ray), what + ": " + ray.name);
    ExpectPrefixes(body, ray, what + ": " + ray.name);
}

tag_t Subtract(tag_t target, tag_t tool) {
    QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    EXPECT_EQ(0, QG_BODY_boolean(target, 1, &tool, &o, &n, &bodies, nullptr, nullptr));
    SM_free(bodies);
    return target;
}

// A plate 4 x 1 x 0.1 with a row of holes along y = 0.5.
tag_t PlateWithRoundHoles() {
    tag_t plate = Block(0, 0, 0, 4, 1, 0.1);
    for (int i = 0; i < 4; ++i) Subtract(plate, Rod(0.5 + i, 0.5, 0.2, -1, 2));
    return plate;
}

tag_t PlateWithSquareHoles() {
    tag_t plate = Block(0, 0, 0, 4, 1, 0.1);
    for (int i = 0; i < 4; ++i) Subtract(plate, Block(0.4 + i, 0.4, -1, 0.6 + i, 0.6, 1));
    return plate;
}

const Ray kRays[] = {
    {"down through material", {0.25, 0.25, 5}, {0, 0, -1}},
    {"down through a hole", {0.5, 0.5, 5}, {0, 0, -1}},
    {"along the row of holes", {-1, 0.5, 0.05}, {1, 0, 0}},
    {"along the row from inside", {0.05, 0.5, 0.05}, {1, 0, 0}},
    {"back along the row from beyond", {9, 0.5, 0.05}, {-1, 0, 0}},
    {"obliquely through the plate", {-1, 0.5, 0.3}, {1, 0, -0.05}},
    {"through a corner", {-1, -1, 1.1}, {1, 1, -1}},
    {"down a side face's plane", {0, 0.25, 5}, {0, 0, -1}},
    {"in the plane of the top face", {-1, 0.25, 0.1}, {1, 0, 0}},
    {"away from the body", {0.25, 0.25, 5}, {0, 0, 1}},
    {"past the body", {-1, 2, 0.05}, {1, 0, 0}},
};

TEST(KernelPicking, PicksWhatTryingEveryFaceFindsWhateverTheLimit) {
    struct Body {
        const char* name;
        tag_t body;
    } bodies[] = {
        {"block", Block(0, 0, 0, 1, 1, 0.1)},
        {"plate with round holes", PlateWithRoundHoles()},
        {"plate with square holes", PlateWithSquareHoles()},
        {"sheet", Polygon({{0, 0, 0.05}, {4, 0, 0.05}, {4, 1, 0.05}, {0, 1, 0.05}})},
    };
    for (const Body& b : bodies) {
        for (const Ray& ray : kRays) ExpectPicksAsFaceByFace(b.body, ray, b.name);
        QG_ENTITY_delete(1, &b.body);
    }
}

TEST(KernelPicking, SeveralBodiesAreMergedNearestFirstThenInBodyOrder) {
    // Two blocks in the same place: every hit is a tie between them.
    tag_t first = Block(0, 0, 0, 1, 1, 0.1), second = Block(0, 0, 0, 1, 1, 0.1);
    const Ray down = {"down", {0.5, 0.5, 5}, {0, 0, -1}};
    tag_t both[] = {second, first};
    int n = 0;
    tag_t* faces = nullptr;
    double* distances = nullptr;
    ASSERT_EQ(0, QG_BODY_pick_faces(2, both, down.origin, down.direction, 3, &n, &faces, nullptr, &distances));
    std::vector<Hit> s = Pick(second, down), f = Pick(first, down);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(f.size(), 2u);
    const Hit expected[] = {s[0], f[0], s[1]};
    ASSERT_EQ(n, 3);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(faces[i], expected[i].face) << i;
        EXPECT_EQ(distances[i], expected[i].w) << i;
    }
    SM_free(faces);
    SM_free(distances);
    QG_ENTITY_delete(1, &first);
    QG_ENTITY_delete(1, &second);
}

// The distances at which a ray straight down through (0.5, 0.5) meets the body.
void ExpectHits(tag_t body, std::vector<double> expected, const char* when) {
    const Ray down = {"down", {0.5, 0.5, 5}, {0, 0, -1}};
    std::vector<Hit> hits = Pick(body, down);
    ASSERT_EQ(hits.size(), expected.size()) << when;
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i].w, expected[i], 1e-7) << when;
}

TEST(KernelPicking, PicksFollowTheBodyThroughChangesUndoAndStorage) {
    const Ray& row = kRays[2];
    tag_t plate = Block(0, 0, 0, 1, 1, 0.1);
    ExpectHits(plate, {4.9, 5}, "first pick");
    ExpectHits(plate, {4.9, 5}, "second pick");
    ExpectPicksAsFaceByFace(plate, row, "plate");

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "hole");
    Subtract(plate, Rod(0.5, 0.5, 0.2, -1, 2));
    ExpectHits(plate, {}, "through the hole");
    ExpectPicksAsFaceByFace(plate, row, "holed");
    // A box on top of the plate: the new shape again, not the holed one.
    tag_t cap = Block(0, 0, 0.1, 1, 1, 0.3);
    QG_BODY_boolean_o_t unite = {1, QG_boolean_unite, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_BODY_boolean(plate, 1, &cap, &unite, &n, &bodies, nullptr, nullptr);
    SM_free(bodies);
    ExpectHits(plate, {4.7, 4.9}, "capped");
    ExpectPicksAsFaceByFace(plate, row, "capped");
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, "hole"));
    ASSERT_EQ(0, UNDO_ZAN_delete_mark(mark, "hole"));
    ExpectHits(plate, {4.9, 5}, "undone");
    ExpectPicksAsFaceByFace(plate, row, "undone");

    // A body read back from its stored form is picked as itself.
    std::size_t size = 0;
    unsigned char* blob = nullptr;
    ASSERT_EQ(0, QG_BODY_save_blob(plate, &size, &blob));
    tag_t copy = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_load_blob(size, blob, &copy));
    SM_free(blob);
    ExpectHits(copy, {4.9, 5}, "loaded");
    ExpectPicksAsFaceByFace(copy, row, "loaded");
    QG_ENTITY_delete(1, &copy);
    QG_ENTITY_delete(1, &plate);
}

}  // namespace
