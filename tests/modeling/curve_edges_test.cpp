// Curves made of body edges, sorted into chains and combined: what the
// profile lengths build on. The body is a bar of 800 x 100 with a notch of
// 40 x 20 in its bottom, 10 thick.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "plate_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/curve_edges.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/die_utils.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

struct Ends {
    double start[3], end[3];
};

Ends EndsOf(tag_t object) {
    EVC_p_t evaluator = nullptr;
    EXPECT_EQ(EVC_initialize(object, &evaluator), 0);
    Ends e{};
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], e.start, nullptr);
    EVC_evaluate(evaluator, 0, limits[1], e.end, nullptr);
    EVC_free(evaluator);
    return e;
}

double LengthOf(tag_t object) {
    double length = -1;
    EXPECT_EQ(ZAZUVO_UTILS_length(1, &object, &length), 0);
    return length;
}

bool Near(const double a[3], double x, double y, double z) {
    return std::fabs(a[0] - x) + std::fabs(a[1] - y) + std::fabs(a[2] - z) < 1e-6;
}

class CurveEdges : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = PlateFx::NewPart("curve_edges");
        m_bar = PlateFx::MakeBody([] {
            return PlateFx::PolygonPrism(
                {{0, 0}, {300, 0}, {300, 20}, {340, 20}, {340, 0}, {800, 0}, {800, 100}, {0, 100}}, 10);
        });
    }
    void TearDown() override { PART_close_all(); }

    // The host edge of the bar between the two points of its outline at y = 0
    // (x and z, millimetres).
    tag_t Edge(double x0, double z0, double x1, double z1) const {
        for (tag_t e : BODY_ask_edges(m_bar)) {
            const Ends n = EndsOf(e);
            if ((Near(n.start, x0, 0, z0) && Near(n.end, x1, 0, z1)) ||
                (Near(n.start, x1, 0, z1) && Near(n.end, x0, 0, z0)))
                return e;
        }
        ADD_FAILURE() << "no edge from " << x0 << "," << z0 << " to " << x1 << "," << z1;
        return NULL_TAG;
    }
    std::size_t ObjectCount() const { return OBJ_ask_objects_of_type(m_part, OBJ_TYPE_NONE).size(); }

    PART_part* m_part = nullptr;
    tag_t m_bar = NULL_TAG;
};

TEST_F(CurveEdges, CurvesOfEdgesSeparateOrJoined) {
    const double tolerances[2] = {0.01, 0.01};
    const tag_t left = Edge(0, 0, 300, 0), up = Edge(300, 0, 300, 20), across = Edge(300, 20, 340, 20),
                down = Edge(340, 20, 340, 0), right = Edge(340, 0, 800, 0);
    // One curve per edge, each as long as its edge and in the given order.
    std::vector<tag_t> curves;
    const tag_t given[3] = {right, left, across};
    ASSERT_EQ(CURVE_create_from_edges(3, given, CURVE_EDGES_SEPARATE, tolerances, &curves), 0);
    ASSERT_EQ(curves.size(), 3u);
    const double separate[3] = {460, 300, 40};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(LengthOf(curves[i]), separate[i], 1e-6) << i;

    // The notch's edges given out of order join into one curve along it.
    const tag_t notch[5] = {across, right, left, down, up};
    std::vector<tag_t> joined;
    ASSERT_EQ(CURVE_create_from_edges(5, notch, CURVE_EDGES_JOINED, tolerances, &joined), 0);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_NEAR(LengthOf(joined[0]), 840, 1e-6);
    const Ends e = EndsOf(joined[0]);
    EXPECT_TRUE((Near(e.start, 0, 0, 0) && Near(e.end, 800, 0, 0)) ||
                (Near(e.start, 800, 0, 0) && Near(e.end, 0, 0, 0)));

    tag_t one = NULL_TAG;
    ASSERT_EQ(CURVE_create_from_edge(up, tolerances, &one), 0);
    EXPECT_NEAR(LengthOf(one), 20, 1e-6);

    // Failures make nothing.
    const double coarse[2] = {25, 0.01}, zero[2] = {0, 0.01};
    struct Failure {
        const char* name;
        std::vector<tag_t> edges;
        int join;
        const double* tolerances;
        int code;
    } failures[] = {
        {"edges apart joined", {left, right}, CURVE_EDGES_JOINED, tolerances, CURVE_ERR_EDGES_NO_CHAIN},
        {"an edge shorter than the tolerance", {left, up}, CURVE_EDGES_SEPARATE, coarse, CURVE_ERR_EDGE_TOO_SHORT},
        {"only short edges joined", {up, down}, CURVE_EDGES_JOINED, coarse, CURVE_ERR_EDGE_TOO_SHORT},
        {"no edges", {}, CURVE_EDGES_SEPARATE, tolerances, ERROR_INVALID_ARGUMENT},
        {"another join option", {left}, 2, tolerances, ERROR_INVALID_ARGUMENT},
        {"a zero tolerance", {left}, CURVE_EDGES_SEPARATE, zero, ERROR_INVALID_ARGUMENT},
        {"a face for an edge", {BODY_ask_faces(m_bar)[0]}, CURVE_EDGES_SEPARATE, tolerances, MODL_ERR_NO_EVALUATOR},
    };
    const std::size_t before = ObjectCount();
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        std::vector<tag_t> made;
        EXPECT_EQ(CURVE_create_from_edges(static_cast<int>(f.edges.size()), f.edges.data(), f.join, f.tolerances,
                                          &made),
                  f.code);
        EXPECT_TRUE(made.empty());
    }
    one = 99;
    EXPECT_EQ(CURVE_create_from_edge(up, coarse, &one), CURVE_ERR_EDGE_TOO_SHORT);
    EXPECT_EQ(one, NULL_TAG);
    EXPECT_EQ(ObjectCount(), before);
}

TEST_F(CurveEdges, CurvesSortedIntoChainsAndCombined) {
    const double o[3] = {0, 0, 0}, a[3] = {100, 0, 0}, b[3] = {100, 50, 0}, c[3] = {300, 0, 0}, d[3] = {400, 0, 0},
                 e[3] = {100, 50, 80};
    const tag_t oa = CURVE_create_line(o, a), ab = CURVE_create_line(a, b), cd = CURVE_create_line(c, d),
                eb = CURVE_create_line(e, b);
    // Each chain starts at the first unsorted curve with a free end: c-d
    // (a-b has none), then e-b, from e on to o.
    const tag_t given[4] = {ab, cd, eb, oa};
    std::vector<std::vector<tag_t>> chains;
    ASSERT_EQ(CURVE_sort_into_chains(4, given, 0.01, &chains), 0);
    EXPECT_EQ(chains, (std::vector<std::vector<tag_t>>{{cd}, {eb, ab, oa}}));
    // The wireframe sorter passes over what has no curve and sorts the rest alike.
    EXPECT_EQ(SC_sort_wireframes({ab, NULL_TAG, cd, eb, oa}, 0.01),
              (std::vector<std::vector<tag_t>>{{cd}, {eb, ab, oa}}));
    // A closed triangle starts at its first curve.
    const tag_t ob = CURVE_create_line(o, b);
    const tag_t triangle[3] = {ab, ob, oa};
    chains.clear();
    ASSERT_EQ(CURVE_sort_into_chains(3, triangle, 0.01, &chains), 0);
    EXPECT_EQ(chains, (std::vector<std::vector<tag_t>>{{ab, ob, oa}}));

    tag_t combined = NULL_TAG;
    const tag_t path[3] = {eb, oa, ab};
    ASSERT_EQ(CURVE_combine_curves(3, path, CURVE_COMBINE_JOIN, 0.01, &combined), 0);
    EXPECT_NEAR(LengthOf(combined), 230, 1e-6);
    for (tag_t t : path) EXPECT_TRUE(OBJ_is_alive(t));
    const tag_t gap[2] = {oa, cd};
    EXPECT_EQ(CURVE_combine_curves(2, gap, CURVE_COMBINE_JOIN, 0.01, &combined), CURVE_ERR_JOIN_FAILED);
    EXPECT_EQ(combined, NULL_TAG);
    EXPECT_EQ(CURVE_combine_curves(2, path, 12, 0.01, &combined), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(CURVE_combine_curves(2, path, CURVE_COMBINE_JOIN, 0, &combined), ERROR_INVALID_ARGUMENT);
}

TEST_F(CurveEdges, LargestEdgePrecisionOfABody) {
    double session = 0, precision = -1;
    QG_SESSION_ask_precision(&session);
    ASSERT_EQ(MODL_ask_max_edge_precision(m_bar, &precision), 0);
    // The bar's edges carry the kernel's own precision (metres to mm).
    EXPECT_GE(precision, session * 1000 * (1 - 1e-12));
    double viaKernel = -1;
    ASSERT_EQ(MODL_ask_max_edge_precision(TOPOL_ask_kernel_entity(m_bar), &viaKernel), 0);
    EXPECT_EQ(viaKernel, precision);
    EXPECT_EQ(MODL_ask_max_edge_precision(BODY_ask_faces(m_bar)[0], &precision), ERROR_INVALID_ARGUMENT);
}

}  // namespace
