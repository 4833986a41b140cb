// Boundary edges of bodies by kind, on a sheet with a hole, a sheet without
// one and a solid.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_utils_boundary_edges.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/sm.h"

namespace {

// A 40 x 20 plate with a 10 x 10 square hole, 10 thick (kernel units), and
// its top face as a sheet of two loops.
struct Holed {
    // Both bodies start as null tags, so the test's check on the sheet can tell whether a top face
    // was found.
    tag_t solid = NULL_TAG;
    tag_t sheet = NULL_TAG;
    Holed() {
        std::vector<tag_t> curves;
        std::vector<QG_INTERVAL_t> intervals;
        // Adds one straight line per side. The modulo joins the last point back to the first, so
        // four points give four curves and a closed loop. Each interval runs from 0 to the side's
        // length, for example 0 to 40 for the side from (0,0) to (40,0).
        auto loop = [&](std::vector<std::pair<double, double>> pts) {
            for (std::size_t i = 0; i < pts.size(); ++i) {
                auto a = pts[i], b = pts[(i + 1) % pts.size()];
                double p[3] = {a.first, a.second, 0}, d[3] = {b.first - a.first, b.second - a.second, 0};
                tag_t l = NULL_TAG;
                QG_LINE_create(p, d, &l);
                curves.push_back(l);
                intervals.push_back(QG_INTERVAL_t{{0, std::hypot(d[0], d[1])}});
            }
        };
        loop({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
        loop({{15, 5}, {25, 5}, {25, 15}, {15, 15}});
        double path[3] = {0, 0, 10};
        // Both loops go in as one flat list of 8 curves, which are swept 10 along z.
        QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), intervals.data(), path, &solid);
        QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(solid, &n, &faces);
        for (int i = 0; i < n; ++i) {
            QG_BOX_t box;
            QG_TOPOL_find_box(faces[i], &box);
            // Entries 2 and 5 are the lowest and highest z of the box. The side faces span 0 to 10
            // and the bottom lies at 0, so only the top face has both at 10.
            if (std::fabs(box.coord[2] - 10) < 1e-9 && std::fabs(box.coord[5] - 10) < 1e-9)
                QG_FACE_make_sheet_body(1, &faces[i], &sheet);
        }
        SM_free(faces);
    }
    ~Holed() {
        tag_t bodies[2] = {solid, sheet};
        QG_ENTITY_delete(2, bodies);
    }
};

// Asks for one kind of edge and copies the result into a vector, so the tests need not free the
// array themselves. A count of 0 gives an empty vector.
std::vector<tag_t> boundary(tag_t body, int kind) {
    int n = -1;
    tag_t* edges = nullptr;
    EXPECT_EQ(SHIP_UTILS_get_body_boundary_edges(body, kind, &n, &edges), 0);
    std::vector<tag_t> out(edges, edges + n);
    SM_free(edges);
    return out;
}

// Joins the edges' boxes and returns the diagonal of the whole, which tells the loops apart by
// size: about 44.72 for the 40 x 20 outline and 14.14 for the 10 x 10 hole.
double diagonalOf(const std::vector<tag_t>& edges) {
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (tag_t e : edges) {
        QG_BOX_t b;
        QG_TOPOL_find_box(e, &b);
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], b.coord[k]), hi[k] = std::max(hi[k], b.coord[k + 3]);
    }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
}

TEST(BoundaryEdges, KindsOnASheetWithAHole) {
    Holed h;
    ASSERT_NE(h.sheet, NULL_TAG);
    EXPECT_EQ(boundary(h.sheet, SHIP_BOUNDARY_ALL_EDGES).size(), 8u);
    EXPECT_EQ(boundary(h.sheet, SHIP_BOUNDARY_LAMINAR_LOOPS).size(), 8u);
    std::vector<tag_t> outer = boundary(h.sheet, SHIP_BOUNDARY_LARGEST_LOOP);
    std::vector<tag_t> hole = boundary(h.sheet, SHIP_BOUNDARY_OTHER_LOOP);
    ASSERT_EQ(outer.size(), 4u);
    ASSERT_EQ(hole.size(), 4u);
    EXPECT_NEAR(diagonalOf(outer), std::hypot(40.0, 20.0), 1e-6);
    EXPECT_NEAR(diagonalOf(hole), std::hypot(10.0, 10.0), 1e-6);
    // Two loops of 4 edges give 8 distinct tags only if no edge is in both.
    std::set<tag_t> all(outer.begin(), outer.end());
    all.insert(hole.begin(), hole.end());
    EXPECT_EQ(all.size(), 8u) << "the two loops share no edge";
}

TEST(BoundaryEdges, SolidsGiveEveryEdgeAndOneLoopHasNoOther) {
    Holed h;
    // A solid ignores the loop kind: 8 edges on top, 8 at the bottom and 8 upright ones make 24.
    EXPECT_EQ(boundary(h.solid, SHIP_BOUNDARY_LARGEST_LOOP).size(), 24u);
    tag_t rect = NULL_TAG;
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    ASSERT_EQ(QG_BODY_create_sheet_rectangle(4, 2, &frame, &rect), 0);
    EXPECT_EQ(boundary(rect, SHIP_BOUNDARY_LARGEST_LOOP).size(), 4u);
    EXPECT_TRUE(boundary(rect, SHIP_BOUNDARY_OTHER_LOOP).empty());
    QG_ENTITY_delete(1, &rect);
    int n = -1;
    // Both outputs start with values that a correct call must overwrite, a count of -1 and a
    // pointer that is not null, so the checks below prove that a null body sets them.
    tag_t* edges = reinterpret_cast<tag_t*>(&n);
    EXPECT_EQ(SHIP_UTILS_get_body_boundary_edges(NULL_TAG, 0, &n, &edges), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(edges, nullptr);
}

}  // namespace
