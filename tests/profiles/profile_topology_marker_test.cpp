// The edge marker, the marking-face loops and their boundary records on
// profile bodies built in code: flat bars whole and cut into a chain of
// faces, a face with a fourth neighbour, and a bent bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_SptEdgeMarker.h"
#include "ship/no/ind/profiles/Ship_SptFaceLoop.h"
#include "ship/no/ind/profiles/Ship_SptMlfBoundry.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/surface_props.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::SptEdgeRange;

namespace {

const double kMarkerDegree = M_PI / 180;
const char* const kHeader = "Knuckled Profile %s\n  ";

std::vector<std::string> g_markerLines;
int captureMarker(const char* format, ...) {
    char buf[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_markerLines.emplace_back(buf);
    return 1;
}
const Ship::LogServer kMarkerCapture = {nullptr, captureMarker, nullptr};

bool Logged(const std::string& text) {
    return std::any_of(g_markerLines.begin(), g_markerLines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Interior point and outward normal of a host face (kernel units).
void PointAndNormal(tag_t face, double p[3], double n[3]) {
    MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(face), p, n);
}

// The body's faces facing the direction, ordered by their interior point's
// x (mm).
std::vector<tag_t> FacesFacing(tag_t body, double x, double y, double z) {
    std::vector<std::pair<double, tag_t>> found;
    for (tag_t f : BODY_ask_faces(body)) {
        double p[3], n[3];
        PointAndNormal(f, p, n);
        if (n[0] * x + n[1] * y + n[2] * z > 0.999) found.push_back({p[0], f});
    }
    std::sort(found.begin(), found.end());
    std::vector<tag_t> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// Cuts the kernel body with planes x = const (mm), and z = const.
void Imprint(tag_t body, const std::vector<double>& xs, const std::vector<double>& zs = {}) {
    auto cut = [body](const QG_AXIS2_sf_t& frame) {
        tag_t plane = NULL_TAG;
        QG_PLANE_create(&frame, &plane);
        QG_BODY_imprint_plane(body, plane, 0, nullptr, nullptr, nullptr);
        QG_ENTITY_delete(1, &plane);
    };
    for (double x : xs) cut(QG_AXIS2_sf_t{{x / 1000, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    for (double z : zs) cut(QG_AXIS2_sf_t{{0, 0, z / 1000}, {0, 0, 1}, {1, 0, 0}});
}

// A flat bar 800 long (x) and 100 high (z), 10 thick (y), standing on its
// -z face; its -y face is the marking face, cut across at the given x.
tag_t FlatBar(const std::vector<double>& cuts = {}) {
    return PlateFx::MakeBody([cuts] {
        tag_t body = PlateFx::PolygonPrism({{0, 0}, {800, 0}, {800, 100}, {0, 100}}, 10);
        Imprint(body, cuts);
        return body;
    });
}

// A bar 600 long and 100 high with a stem (x 200..400) up to 300, cut at
// x = 200, x = 400 and z = 100: its marking side is a chain of three faces
// and the stem's face touches only the middle one.
tag_t TeeBar() {
    return PlateFx::MakeBody([] {
        tag_t body = PlateFx::PolygonPrism(
            {{0, 0}, {600, 0}, {600, 100}, {400, 100}, {400, 300}, {200, 300}, {200, 100}, {0, 100}}, 10);
        Imprint(body, {200, 400}, {100});
        return body;
    });
}

// A bar knuckled in its own plane: its base line rises from (0, 0) to a
// ridge at (400, 50) and falls to (800, 0), its top line is straight at
// z = 300; 10 thick (y).
// With `flared` its ends lean outwards so that the top line runs from
// x = -50 to 850, beyond the base line at both ends.
tag_t RidgeBar(bool flared = false) {
    const double out = flared ? 50 : 0;
    return PlateFx::MakeBody([out] {
        return PlateFx::PolygonPrism({{0, 0}, {400, 50}, {800, 0}, {800 + out, 300}, {-out, 300}}, 10);
    });
}

// A flat bar bent about the y axis with the web as the shell: radii 1000
// (its marking side) to 1010 from 60 to 120 degrees, 100 high (y), cut
// radially at 80 and 100 degrees into three pieces that run on smoothly.
tag_t BentWeb() {
    return PlateFx::MakeBody([] {
        tag_t body = PlateFx::CurvedPlate(1000, 10, 100);
        for (double degrees : {80.0, 100.0}) {
            const double a = degrees * kMarkerDegree;
            QG_AXIS2_sf_t frame = {{0, 0, 0}, {std::sin(a), 0, -std::cos(a)}, {0, 1, 0}};
            tag_t plane = NULL_TAG;
            QG_PLANE_create(&frame, &plane);
            QG_BODY_imprint_plane(body, plane, 0, nullptr, nullptr, nullptr);
            QG_ENTITY_delete(1, &plane);
        }
        return body;
    });
}

// The bent web's inner faces, ordered by x.
std::vector<tag_t> InnerFaces(tag_t web) {
    std::vector<std::pair<double, tag_t>> found;
    for (tag_t f : BODY_ask_faces(web)) {
        double p[3], n[3];
        PointAndNormal(f, p, n);
        if (std::fabs(std::hypot(p[0], p[2]) - 1.0) < 1e-6 && std::fabs(n[1]) < 1e-9) found.push_back({p[0], f});
    }
    std::sort(found.begin(), found.end());
    std::vector<tag_t> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// The ridge bar's two lower faces, on which it stands.
std::vector<tag_t> LowerFaces(tag_t bar) {
    std::vector<tag_t> faces;
    for (tag_t f : BODY_ask_faces(bar)) {
        double p[3], n[3];
        PointAndNormal(f, p, n);
        if (n[2] < -0.9) faces.push_back(f);
    }
    return faces;
}


class EdgeMarker : public ::testing::Test {
protected:
    void SetUp() override {
        PlateFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        g_markerLines.clear();
        Ship::SPT_SetLogServer(&m_log);
    }
    void TearDown() override {
        m_boundaries.clear();
        m_loops.clear();
        Ship::SPT_SetLogServer(nullptr);
        PART_close_all();
    }

    // Initialises the marker on the faces of the body facing -y, standing on
    // its faces facing -z.
    bool Start(tag_t body, const char* name = "P-7") {
        m_marking = FacesFacing(body, 0, -1, 0);
        if (!m_marker.Initialize(&m_log, kHeader, name, &m_base, &m_loops, &m_boundaries, &m_order)) return false;
        m_base = FacesFacing(body, 0, 0, -1);
        return m_marker.CreateMarkingFaces(m_marking);
    }
    // The knuckled-profile steps after the marking faces, stopping at the
    // first that fails; the number of steps that succeeded.
    int RunSteps(bool reverse) {
        int done = 0;
        if (!m_marker.FindAdjacentMarkingFaces(false)) return done;
        ++done;
        if (!m_marker.AssignBaseLineEdges()) return done;
        ++done;
        if (!m_marker.DeriveBaseAndTopLines()) return done;
        ++done;
        if (!m_marker.AssignProfileEnds()) return done;
        ++done;
        if (!m_marker.OrderMarkingFaces()) return done;
        ++done;
        if (!m_marker.OrientMarkingFaces(reverse)) return done;
        return ++done;
    }
    unsigned IndexOf(tag_t face) const {
        for (unsigned i = 0; i < m_loops.size(); ++i)
            if (m_loops[i].face == face) return i;
        return 99;
    }
    std::vector<tag_t> OrderFaces() const {
        std::vector<tag_t> faces;
        for (unsigned i : m_order) faces.push_back(m_loops[i].face);
        return faces;
    }

    Ship::LogService m_log{&kMarkerCapture};
    Ship::SptEdgeMarker m_marker;
    std::vector<tag_t> m_marking, m_base;
    std::vector<Ship::SptFaceLoop> m_loops;
    std::vector<Ship::SptMlfBoundry> m_boundaries;
    std::vector<unsigned> m_order;
};

TEST_F(EdgeMarker, RectangularFaceLoopFindsTopLineOppositeTheBaseLine) {
    ASSERT_TRUE(Start(FlatBar()));
    ASSERT_TRUE(m_marker.AssignBaseLineEdges());
    ASSERT_TRUE(m_marker.DeriveBaseAndTopLines());
    Ship::SptMlfBoundry& b = m_boundaries.at(0);
    const Ship::SptFaceLoop& loop = *b.loop;
    ASSERT_EQ(4u, loop.Size());
    EXPECT_EQ(1u, b.baseLine.count);
    EXPECT_EQ(1u, b.topLine.count);
    EXPECT_EQ((b.baseLine.first + 2) % 4, b.topLine.first);
    EXPECT_EQ(1u, loop.side1.count);
    EXPECT_EQ(1u, loop.side2.count);
    EXPECT_TRUE(loop.flags & Ship::SPT_FACE_ANALYSED);
    EXPECT_FALSE(loop.flags & Ship::SPT_FACE_BENT);
    EXPECT_TRUE(loop.EdgeAt(b.topLine.first).flags & Ship::SPT_EDGE_TOP_LINE);
    EXPECT_TRUE(loop.EdgeAt(loop.side1.first).flags & Ship::SPT_EDGE_END1);
    EXPECT_TRUE(loop.EdgeAt(loop.side2.first).flags & Ship::SPT_EDGE_END2);

    bool alongV = false, decreasing = false;
    Ship::SptFacePoint from, to;
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        b.EvaluateBaseLine(full, &alongV, &decreasing, &from, &to);
        EXPECT_NEAR(800, b.baseLineLength, 1e-6);
        EXPECT_NEAR(800, std::fabs(from.point.x - to.point.x), 1e-6);
    }
    b.EvaluateTopLine(&from, &to);
    EXPECT_NEAR(800, b.topLineLength, 1e-6);
    b.EvaluateTopLineFromBaseLine(&from, &to);
    EXPECT_NEAR(800, b.topLineLength, 1e-6);
    EXPECT_NEAR(100, b.AskHeight(), 1e-6);
}

TEST_F(EdgeMarker, AssignedEdgesFormOneRangeEvenAcrossTheLoopStart) {
    ASSERT_TRUE(Start(FlatBar()));
    Ship::SptFaceLoop& loop = m_loops.at(0);
    ASSERT_EQ(4u, loop.Size());
    const struct {
        std::vector<unsigned> indices;
        unsigned first, count;
    } cases[] = {
        {{3, 0}, 3, 2},     // wraps from the last edge to the first
        {{2, 3, 0, 1}, 0, 4},
        {{1, 2}, 1, 2},
        {{0, 2}, 2, 1},  // a gap: the later run is kept
        {{0}, 0, 1},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.indices.size());
        for (Ship::SptEdge& e : loop.edges) e.flags = 0;
        std::vector<tag_t> tags;
        for (unsigned i : c.indices) tags.push_back(loop.edges[i].edge);
        SptEdgeRange range;
        loop.AssignEdges(tags, Ship::SPT_EDGE_ADJACENT, &range);
        EXPECT_EQ(c.count, range.count);
        if (c.count) {
            EXPECT_EQ(c.first, range.first);
        }
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(std::count(c.indices.begin(), c.indices.end(), i) > 0,
                      (loop.edges[i].flags & Ship::SPT_EDGE_ADJACENT) != 0);
    }
}

TEST_F(EdgeMarker, EdgesThatDoNotFollowEachOtherMakeNoLoop) {
    const tag_t bar = FlatBar();
    ASSERT_TRUE(Start(bar));
    std::vector<tag_t> edges = FACE_ask_peripheral_edges(m_marking.at(0));
    ASSERT_EQ(4u, edges.size());
    std::vector<tag_t> reversed(edges.rbegin(), edges.rend());
    // An edge of the far side of the bar meets none of the loop's edges.
    std::vector<tag_t> broken = edges;
    broken[2] = FACE_ask_peripheral_edges(FacesFacing(bar, 0, 1, 0).at(0)).at(0);
    const struct {
        const char* name;
        std::vector<tag_t> edges;
        bool chained;
    } cases[] = {{"loop order", edges, true}, {"against the loop", reversed, true}, {"broken", broken, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_markerLines.clear();
        auto chain = Ship::SptFaceLoop::ChainEdges(c.edges);
        EXPECT_EQ(c.chained, chain.has_value());
        EXPECT_EQ(!c.chained, Logged("*** LoopEdge flow error"));
        if (!chain) continue;
        for (std::size_t i = 0; i < chain->size(); ++i) {
            const auto& here = (*chain)[i];
            const auto& next = (*chain)[(i + 1) % chain->size()];
            EXPECT_NEAR(0, std::hypot(here.End().x - next.Start().x, here.End().z - next.Start().z), 1e-9);
        }
    }
}

TEST_F(EdgeMarker, OneMarkingFaceIsBothEndFaces) {
    const tag_t bar = FlatBar();
    ASSERT_TRUE(Start(bar));
    ASSERT_EQ(6, RunSteps(false)) << (g_markerLines.empty() ? "" : g_markerLines.back());
    ASSERT_EQ(1u, m_order.size());
    EXPECT_EQ(0u, m_order[0]);
    EXPECT_EQ(0u, m_marker.End1Face());
    EXPECT_EQ(0u, m_marker.End2Face());
    const Ship::SptMlfBoundry& b = m_boundaries[0];
    EXPECT_EQ(0u, b.AdjacencyCount());
    EXPECT_FALSE(b.end1.IsEmpty());
    EXPECT_FALSE(b.end2.IsEmpty());
    EXPECT_NE(b.end1, b.end2);
    EXPECT_TRUE(b.Check("P-7", true));
}

TEST_F(EdgeMarker, ReverseFlipsTheOrderAndSwapsBeginAndEnd) {
    struct Run {
        std::vector<double> orderX;  // the faces in order by their middle's x (mm)
        double beginX, endX;         // where each face's begin and end ranges lie (mm)
        unsigned adjacencies;
    };
    auto run = [this](bool reverse) {
        const tag_t bar = FlatBar({200, 600});
        EXPECT_TRUE(Start(bar));
        EXPECT_EQ(6, RunSteps(reverse)) << (g_markerLines.empty() ? "" : g_markerLines.back());
        Run r{{}, 0, 0, 0};
        for (tag_t f : OrderFaces()) {
            double p[3], n[3];
            PointAndNormal(f, p, n);
            r.orderX.push_back(std::round(p[0] * 1000));
        }
        const Ship::SptMlfBoundry& first = m_boundaries.at(m_order.front());
        r.beginX = first.loop->EdgeAt(first.begin.first).vertex.x;
        const Ship::SptMlfBoundry& last = m_boundaries.at(m_order.back());
        r.endX = last.loop->EdgeAt(last.end.first).vertex.x;
        for (const auto& b : m_boundaries) {
            r.adjacencies += b.AdjacencyCount();
            EXPECT_TRUE(b.loop->EdgeAt(b.begin.first).flags & Ship::SPT_EDGE_AT_BEGIN);
            EXPECT_TRUE(b.loop->EdgeAt(b.end.first).flags & Ship::SPT_EDGE_AT_END);
            EXPECT_TRUE(b.Check("P-7", false));
        }
        return r;
    };
    const Run forward = run(false);
    PART_close_all();
    PlateFx::NewPart("reversed");
    const Run backward = run(true);
    ASSERT_EQ(3u, forward.orderX.size());
    EXPECT_EQ(4u, forward.adjacencies);
    std::vector<double> forwardX = forward.orderX, backwardX = backward.orderX;
    std::reverse(backwardX.begin(), backwardX.end());
    EXPECT_EQ(forwardX, backwardX);
    EXPECT_NE(forwardX.front(), forwardX.back());
    // The begin of one run is the end of the other.
    EXPECT_NEAR(forward.beginX, backward.endX, 1e-6);
    EXPECT_NEAR(forward.endX, backward.beginX, 1e-6);
    EXPECT_NE(std::round(forward.beginX), std::round(forward.endX));
}

TEST_F(EdgeMarker, AFaceKeepsTwoNeighbours) {
    ASSERT_TRUE(Start(TeeBar()));
    ASSERT_EQ(4u, m_boundaries.size());
    ASSERT_TRUE(m_marker.FindAdjacentMarkingFaces(false));
    unsigned middle = 99, stem = 99;
    for (unsigned i = 0; i < m_loops.size(); ++i) {
        double p[3], n[3];
        PointAndNormal(m_loops[i].face, p, n);
        if (p[0] * 1000 > 200 && p[0] * 1000 < 400) (p[2] * 1000 < 100 ? middle : stem) = i;
    }
    ASSERT_NE(99u, middle);
    ASSERT_NE(99u, stem);
    unsigned total = 0;
    for (const auto& b : m_boundaries) total += b.AdjacencyCount();
    EXPECT_EQ(2u, m_boundaries[middle].AdjacencyCount());
    EXPECT_EQ(1u, m_boundaries[stem].AdjacencyCount());
    // Three neighbours' worth of edges are flagged, two are kept.
    EXPECT_EQ(5u, total);
    for (const auto& b : m_boundaries)
        for (unsigned a = 0; a < b.AdjacencyCount(); ++a) EXPECT_LT(b.adjacencies[a].neighbourIndex, 4u);
}

TEST_F(EdgeMarker, EndCutFacesGiveTheProfileEnds) {
    const tag_t bar = FlatBar({200, 600});
    ASSERT_TRUE(Start(bar));
    const tag_t endCut = FacesFacing(bar, -1, 0, 0).at(0);
    std::vector<tag_t> end1, end2;
    // Relaxed, one end-cut face is end 1 and nothing is end 2.
    ASSERT_TRUE(Ship::SPT_FaceSeparateEndCuts({endCut}, true, bar, "P-7", &end1, &end2));
    EXPECT_EQ(std::vector<tag_t>{endCut}, end1);
    EXPECT_TRUE(end2.empty());
    std::vector<tag_t> strict1, strict2;
    EXPECT_FALSE(Ship::SPT_FaceSeparateEndCuts({endCut}, false, bar, "P-7", &strict1, &strict2));
    m_marker.MatchProfileEnds(end1, end2);
    EXPECT_FALSE(Logged("No marking face matches profile end1"));
    ASSERT_TRUE(m_marker.End1Found());
    EXPECT_FALSE(m_marker.End2Found());
    EXPECT_EQ(IndexOf(FacesFacing(bar, 0, -1, 0).front()), m_marker.End1Face());
    ASSERT_EQ(6, RunSteps(false)) << (g_markerLines.empty() ? "" : g_markerLines.back());
    // The other end comes from the loops: the face at the far end.
    EXPECT_EQ(IndexOf(FacesFacing(bar, 0, -1, 0).back()), m_marker.End2Face());
    EXPECT_EQ((std::set<unsigned>{m_marker.End1Face(), m_marker.End2Face()}),
              (std::set<unsigned>{m_order.front(), m_order.back()}));
    const Ship::SptMlfBoundry& first = m_boundaries[m_marker.End1Face()];
    EXPECT_TRUE(first.loop->EdgeAt(first.end1.first).flags & Ship::SPT_EDGE_END_CUT);

    // End-cut faces touching no marking face only warn.
    g_markerLines.clear();
    m_marker.MatchProfileEnds({FacesFacing(bar, 0, 1, 0).at(0)}, {FacesFacing(bar, 0, 1, 0).at(1)});
    EXPECT_TRUE(Logged("*** Knuckled Profile P-7\n   Warning: No marking face matches profile end1"));
    EXPECT_TRUE(Logged("Warning: No marking face matches profile end2"));
}

TEST_F(EdgeMarker, FailingStepsAnswerFalseAndLogWithTheHeader) {
    const tag_t bar = FlatBar();
    struct Case {
        const char* name;
        std::function<bool()> step;
        const char* text;
    };
    ASSERT_TRUE(Start(bar));
    const std::vector<Case> cases = {
        {"no base faces touch", [&] { m_base = FacesFacing(bar, 0, 1, 0); return m_marker.AssignBaseLineEdges(); },
         "No common edges of baseline and marking faces"},
        {"order before ends", [&] { return m_marker.OrderMarkingFaces(); }, nullptr},
        {"no loop of a face without edges",
         [&] { return m_marker.CreateMarkingFaces({m_marking[0], NULL_TAG}); },
         "Failed to get marking face peripheral edges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_markerLines.clear();
        EXPECT_FALSE(c.step());
        if (c.text) {
            EXPECT_TRUE(Logged(std::string("*** Knuckled Profile P-7\n   ") + c.text));
        }
    }
    // The failed face leaves no loop behind that would misalign the records.
    EXPECT_EQ(m_loops.size(), m_boundaries.size());
    EXPECT_EQ(&m_loops[0], m_boundaries.at(0).loop);

    // A marker missing any input is not ready and does nothing.
    Ship::SptEdgeMarker idle;
    EXPECT_FALSE(idle.Initialize(&m_log, kHeader, "P-7", &m_base, &m_loops, nullptr, &m_order));
    EXPECT_FALSE(idle.CreateMarkingFaces(m_marking));
    EXPECT_FALSE(idle.FindAdjacentMarkingFaces(false));
    EXPECT_FALSE(idle.OrientMarkingFaces(false));

    // Long messages are cut at 511 characters after the prefix.
    const std::string longName(600, 'x');
    ASSERT_TRUE(Start(bar, longName.c_str()));
    m_base.clear();
    g_markerLines.clear();
    EXPECT_FALSE(m_marker.AssignBaseLineEdges());
    ASSERT_EQ(1u, g_markerLines.size());
    EXPECT_EQ(4u + 511u, g_markerLines[0].size());
    EXPECT_EQ(0u, g_markerLines[0].find("*** Knuckled Profile xxx"));
}

TEST_F(EdgeMarker, BentFaceIsMeasuredOnEvaluationSplines) {
    const tag_t bar = RidgeBar();
    ASSERT_TRUE(Start(bar));
    m_base = LowerFaces(bar);
    ASSERT_EQ(2u, m_base.size());
    ASSERT_EQ(6, RunSteps(false)) << (g_markerLines.empty() ? "" : g_markerLines.back());
    // The base line changes both face parameters: it is no iso line.
    Ship::SptMlfBoundry& b = m_boundaries.at(0);
    ASSERT_TRUE(b.loop->flags & Ship::SPT_FACE_BENT);
    EXPECT_EQ(2u, b.baseLine.count);
    bool alongV = false, decreasing = false;
    Ship::SptFacePoint from, to;
    b.EvaluateBaseLine(true, &alongV, &decreasing, &from, &to);
    const tag_t spline = b.BaseSpline().GetCurve();
    ASSERT_NE(NULL_TAG, spline);
    EXPECT_NEAR(2 * std::hypot(400, 50), b.baseLineLength, 0.5);
    EXPECT_EQ(254, PART_ask_layer(spline));
    EXPECT_EQ(std::string("EvaluationSpline"), OBJ_ask_name(spline).str());
    EXPECT_EQ(6, DISPLAY_ask_color(spline));
    EXPECT_EQ(1, DISPLAY_ask_line_width(spline));
    b.EvaluateBaseLine(true, &alongV, &decreasing, &from, &to);
    EXPECT_EQ(spline, b.BaseSpline().GetCurve());

    // The top line measured on the base line spans all of the base line.
    b.EvaluateTopLineFromBaseLine(&from, &to);
    EXPECT_NEAR(2 * std::hypot(400, 50), b.topLineLength, 0.5);
    const tag_t top = b.TopSpline().GetCurve();
    ASSERT_NE(NULL_TAG, top);
    b.EvaluateTopLine(&from, &to);
    EXPECT_NEAR(800, b.topLineLength, 0.05);

    // Records dropped without Reset leave no evaluation spline behind, also
    // when a copy outlives the original for a while.
    {
        std::vector<Ship::SptMlfBoundry> copies = m_boundaries;
        m_boundaries.clear();
        UPDATE_do_update();
        EXPECT_TRUE(OBJ_is_alive(spline));
    }
    UPDATE_do_update();
    EXPECT_FALSE(OBJ_is_alive(spline));
    EXPECT_FALSE(OBJ_is_alive(top));
}

TEST_F(EdgeMarker, TopLineOfABentFaceCountsWhatRunsPastTheBaseLineAtBothEnds) {
    const double slope = std::hypot(400, 50) / 400;
    const struct {
        bool flared;
        double length, span;
    } cases[] = {
        {false, 800 * slope, 800},
        // Past both ends of the base line by 50 along x, on its tangents.
        {true, 800 * slope + 2 * 50 * slope, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flared);
        const tag_t bar = RidgeBar(c.flared);
        ASSERT_TRUE(Start(bar));
        m_base = LowerFaces(bar);
        ASSERT_TRUE(m_marker.FindAdjacentMarkingFaces(false));
        ASSERT_TRUE(m_marker.AssignBaseLineEdges());
        ASSERT_TRUE(m_marker.DeriveBaseAndTopLines());
        Ship::SptMlfBoundry& b = m_boundaries.at(0);
        ASSERT_TRUE(b.loop->flags & Ship::SPT_FACE_BENT);
        Ship::SptFacePoint from, to;
        b.EvaluateTopLineFromBaseLine(&from, &to);
        EXPECT_NEAR(c.length, b.topLineLength, 1.0);
        EXPECT_NEAR(c.span, std::fabs(to.point.x - from.point.x), 0.5);
    }
}

TEST_F(EdgeMarker, SmoothNeighboursJoinAndTakeTheirBaseLineFromTheFaceBeside) {
    const tag_t web = BentWeb();
    const std::vector<tag_t> inner = InnerFaces(web);
    const std::vector<tag_t> bottoms = FacesFacing(web, 0, -1, 0);
    ASSERT_EQ(3u, inner.size());
    ASSERT_EQ(3u, bottoms.size());
    // Only the piece at one end is given, standing on its own bottom face.
    ASSERT_TRUE(m_marker.Initialize(&m_log, "VentHole profile %s\n  ", "P-9", &m_base, &m_loops, &m_boundaries,
                                    &m_order));
    m_base = {bottoms.front()};
    ASSERT_TRUE(m_marker.CreateMarkingFaces({inner.front()}));
    ASSERT_TRUE(m_marker.FindAdjacentMarkingFaces(false));
    ASSERT_TRUE(m_marker.AssignBaseLineEdges());
    ASSERT_TRUE(m_marker.DeriveBaseAndTopLines());
    ASSERT_TRUE(m_marker.FindAdjacentMarkingFacesBySmoothEdges(5.0)) << (g_markerLines.empty() ? "" : g_markerLines.back());
    ASSERT_EQ(3u, m_boundaries.size());
    EXPECT_EQ(std::set<tag_t>(inner.begin(), inner.end()),
              (std::set<tag_t>{m_loops[0].face, m_loops[1].face, m_loops[2].face}));
    for (unsigned i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Ship::SptMlfBoundry& b = m_boundaries[i];
        EXPECT_EQ(1u, b.baseLine.count);
        EXPECT_EQ(1u, b.baseLine.reserved);
        EXPECT_FALSE(b.topLine.IsEmpty());
        // The base line taken from the neighbour is the bottom edge.
        EXPECT_NEAR(0, b.loop->EdgeAt(b.baseLine.first).vertex.y, 1e-6);
        EXPECT_NEAR(0, b.loop->EdgeAt(b.baseLine.first + 1).vertex.y, 1e-6);
    }
    ASSERT_TRUE(m_marker.AssignProfileEnds());
    ASSERT_TRUE(m_marker.OrderMarkingFaces());
    ASSERT_TRUE(m_marker.OrientMarkingFaces(false)) << (g_markerLines.empty() ? "" : g_markerLines.back());
    EXPECT_EQ((std::set<unsigned>{0, 1, 2}), std::set<unsigned>(m_order.begin(), m_order.end()));
    double length = 0;
    for (Ship::SptMlfBoundry& b : m_boundaries) {
        bool alongV = false, decreasing = false;
        Ship::SptFacePoint from, to;
        b.EvaluateBaseLine(true, &alongV, &decreasing, &from, &to);
        length += b.baseLineLength;
    }
    EXPECT_NEAR(1000 * 60 * kMarkerDegree, length, 0.5);
    // Faces that already are marking faces are not added a second time.
    EXPECT_TRUE(m_marker.FindAdjacentMarkingFacesBySmoothEdges(5.0));
    EXPECT_EQ(3u, m_boundaries.size());
}

}  // namespace
