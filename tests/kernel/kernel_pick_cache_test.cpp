// Face picking keeps an intersector per body between calls: what it answers
// must follow the body through every change of its shape, undo and part
// files included.
#include <gtest/gtest.h>

#include <vector>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_store.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

using namespace kt;

namespace {

// The distances at which a ray straight down through (x, y) meets the body.
std::vector<double> HitsDown(tag_t body, double x, double y) {
    const double origin[3] = {x, y, 5}, down[3] = {0, 0, -1};
    int n = 0;
    tag_t* faces = nullptr;
    double *points = nullptr, *distances = nullptr;
    QG_BODY_pick_faces(1, &body, origin, down, 0, &n, &faces, &points, &distances);
    std::vector<double> out(distances, distances + n);
    SM_free(faces);
    SM_free(points);
    SM_free(distances);
    return out;
}

void ExpectHits(tag_t body, std::vector<double> expected, const char* when) {
    std::vector<double> hits = HitsDown(body, 0.5, 0.5);
    ASSERT_EQ(hits.size(), expected.size()) << when;
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i], expected[i], 1e-7) << when;
}

TEST(KernelPicking, PicksFollowTheBodyThroughChangesUndoAndStorage) {
    tag_t plate = Block(0, 0, 0, 1, 1, 0.1);
    ExpectHits(plate, {4.9, 5}, "first pick");
    ExpectHits(plate, {4.9, 5}, "second pick");

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "hole");
    tag_t rod = Rod(0.5, 0.5, 0.2, -1, 2);
    QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_BODY_boolean(plate, 1, &rod, &o, &n, &bodies, nullptr, nullptr);
    SM_free(bodies);
    ExpectHits(plate, {}, "through the hole");
    // A box on top of the plate: the new shape again, not the holed one.
    tag_t cap = Block(0, 0, 0.1, 1, 1, 0.3);
    QG_BODY_boolean_o_t unite = {1, QG_boolean_unite, 0};
    QG_BODY_boolean(plate, 1, &cap, &unite, &n, &bodies, nullptr, nullptr);
    SM_free(bodies);
    ExpectHits(plate, {4.7, 4.9}, "capped");
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, "hole"));
    ASSERT_EQ(0, UNDO_ZAN_delete_mark(mark, "hole"));
    ExpectHits(plate, {4.9, 5}, "undone");

    // A body read back from its stored form is picked as itself.
    std::size_t size = 0;
    unsigned char* blob = nullptr;
    ASSERT_EQ(0, QG_BODY_save_blob(plate, &size, &blob));
    tag_t copy = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_load_blob(size, blob, &copy));
    SM_free(blob);
    ExpectHits(copy, {4.9, 5}, "loaded");
    QG_ENTITY_delete(1, &copy);
    QG_ENTITY_delete(1, &plate);
}

}  // namespace
