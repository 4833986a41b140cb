// Where an attached part's face meets the marked plate's face across the gap
// between them, and the face cache of one marking run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;
namespace ML = Vemo::Ship::MarkingLineUtils;

namespace {

// Intersects a face of a bar with a face of the plate, where the bar's face first has to be grown
// across a gap, and checks where the resulting curves run. The fixture's Intersect wraps the call
// between two snapshots of the kernel session, and EndsOf and ExpectEnds turn a curve into
// comparable end points. Lengths handed to the kernel are metres, so a reach of 0.013 is 13
// millimetres, while expected ends are millimetres. The face cache is tested apart from this, on
// made-up tags and without the fixture.
const double kTol = 1e-5;  // kernel metres

struct Ends {
    std::array<double, 3> a, b;  // the curve's ends in millimetres, lower x, y, z first
};

// Evaluates the curve at both limits of its interval, asking for positions without derivatives.
// The swap compares x, then y, then z, so a curve that runs backwards gives the same result.
Ends EndsOf(tag_t curve) {
    QG_INTERVAL_t iv{};
    QG_CURVE_ask_interval(curve, &iv);
    double p[3], q[3];
    QG_CURVE_eval(curve, iv.value[0], 0, p);
    QG_CURVE_eval(curve, iv.value[1], 0, q);
    std::array<double, 3> a{p[0] * 1000, p[1] * 1000, p[2] * 1000}, b{q[0] * 1000, q[1] * 1000, q[2] * 1000};
    if (b < a) std::swap(a, b);
    return {a, b};
}

void ExpectEnds(tag_t curve, std::array<double, 3> a, std::array<double, 3> b) {
    Ends e = EndsOf(curve);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(e.a[i], a[i], 1e-6) << "start " << i;
        EXPECT_NEAR(e.b[i], b[i], 1e-6) << "end " << i;
    }
}

// Tags of the bodies and geometry the kernel holds now; two such sets are compared to find
// leftovers.
std::set<tag_t> Session() {
    std::set<tag_t> all;
    ML::CollectSessionEntities(ML::COLLECT_SESSION_BODIES | ML::COLLECT_SESSION_GEOMETRY, all);
    return all;
}

// Gives each test a part of its own with the marked plate and its two large faces as kernel tags.
// TearDown stops the cache for owners 0 and 1, so none carries over to the next test.
class MarkingIntersection : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int parts = 0;
        PlateFx::NewPart("marking_intersection_" + std::to_string(++parts));
        plate = MarkFx::MarkedPlate();
        kplate = SOLID_ask_kernel_body(plate);
        top = PlateFx::KernelFaceFacing(kplate, 0, 0, 1);
        bottom = PlateFx::KernelFaceFacing(kplate, 0, 0, -1);
    }
    void TearDown() override {
        ML::StopFaceCache(0);
        ML::StopFaceCache(1);
        PART_close_all();
    }
    // Makes a new bar on each call, so faces from two calls belong to different bodies.
    tag_t BarFace(MarkFx::Pose pose, double x, double y, double z, double x0 = 1000) {
        tag_t bar = MarkFx::Bar(pose, x0);
        return PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(bar), x, y, z);
    }
    // Intersects and checks that the kernel holds nothing more than the
    // curves handed out.
    std::vector<tag_t> Intersect(tag_t faceA, tag_t faceB, double reach, const std::set<tag_t>& filter = {},
                                 bool check = true) {
        // The snapshot is taken after the inputs exist, so they count as known, as do curves from
        // earlier calls, which this helper does not delete.
        std::set<tag_t> before = Session();
        std::vector<tag_t> out;
        ML::IntersectFaces(faceA, faceB, reach, kTol, filter, check, out);
        std::set<tag_t> after = Session();
        // Taking the returned curves out of the second snapshot must restore the first. A leftover
        // sheet or curve breaks that, and so does an input deleted by mistake.
        for (tag_t c : out) EXPECT_EQ(after.erase(c), 1u) << "a curve handed out is not in the session";
        EXPECT_EQ(after, before) << "temporaries left in the kernel";
        return out;
    }
    tag_t plate = NULL_TAG, kplate = NULL_TAG, top = NULL_TAG, bottom = NULL_TAG;
};

// Both faces already meet in an edge, so a reach of zero is enough: nothing has to be grown.
TEST_F(MarkingIntersection, TwoFacesOfOneBodyGiveTheirSharedEdge) {
    tag_t side = PlateFx::KernelFaceFacing(kplate, 1, 0, 0);
    std::vector<tag_t> out = Intersect(side, top, 0.0);
    ASSERT_EQ(out.size(), 1u);
    ExpectEnds(out[0], {2000, 0, 12}, {2000, 1000, 12});
}

TEST_F(MarkingIntersection, ABarAboveTheGapIsGrownDownToItsFoot) {
    // Onto the face it stands over and through the plate onto the far face.
    const struct {
        const char* name;
        bool toBottom;
        double z;
    } cases[] = {{"onto the top", false, 12}, {"onto the bottom", true, 0}};
    tag_t mould = BarFace(MarkFx::Pose::Above, -1, 0, 0);
    for (const auto& c : cases) {
        // The bar stands 0.5 above the plate, which is 12 thick. The bottom is thus 12.5
        // millimetres away, just within the reach of 13.
        std::vector<tag_t> out = Intersect(mould, c.toBottom ? bottom : top, 0.013);
        ASSERT_EQ(out.size(), 1u) << c.name;
        ExpectEnds(out[0], {1000, 0, c.z}, {1000, 800, c.z});
    }
}

TEST_F(MarkingIntersection, NothingWhereNoEdgeGrowsOntoTheFace) {
    tag_t barBase = BarFace(MarkFx::Pose::Above, 0, 0, -1);
    tag_t mould = BarFace(MarkFx::Pose::Above, -1, 0, 0, 500);
    // A far entity: the edge of a plate well away from the bar.
    tag_t far = PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(PlateFx::MakeBody([] {
                                              return PlateFx::FlatPlate(100, 100, 10, 5000);
                                          })),
                                          0, 0, 1);
    const struct {
        const char* name;
        tag_t faceA, faceB;
        std::set<tag_t> filter;
    } cases[] = {
        {"a face parallel to the plate", barBase, top, {}},
        {"a filter far from the bar", mould, top, {far}},
        {"no first face", NULL_TAG, top, {}},
        {"no second face", mould, NULL_TAG, {}},
    };
    for (const auto& c : cases) EXPECT_TRUE(Intersect(c.faceA, c.faceB, 0.013, c.filter).empty()) << c.name;
    // The same bar with a filter through its foot is marked.
    EXPECT_EQ(Intersect(mould, top, 0.013, {mould}).size(), 1u);
}

// A reach of 0.0003 is 0.3 millimetres and falls short of the gap of 0.5; 0.0006 is 0.6 and spans
// it.
TEST_F(MarkingIntersection, TheGrownEdgeMustReachBothFaces) {
    tag_t mould = BarFace(MarkFx::Pose::Above, -1, 0, 0);
    // 0.5 above: the mark lies 0.5 from the bar's face.
    EXPECT_TRUE(Intersect(mould, top, 0.0003).empty());
    EXPECT_EQ(Intersect(mould, top, 0.0006).size(), 1u);
}

TEST_F(MarkingIntersection, SideEdgesOfTheGrownSheetAreRejected) {
    tag_t kbar = SOLID_ask_kernel_body(MarkFx::Bar(MarkFx::Pose::Above));
    tag_t mould = PlateFx::KernelFaceFacing(kbar, -1, 0, 0);
    tag_t base = PlateFx::KernelFaceFacing(kbar, 0, 0, -1);
    tag_t foot = PlateFx::CommonEdge(mould, base);
    // The upright edge at one end of the moulding face. It starts at the foot and runs along the
    // plate's normal, as the side edges of a sheet grown from that face would.
    tag_t end = PlateFx::CommonEdge(mould, PlateFx::KernelFaceFacing(kbar, 0, -1, 0));
    tag_t reference = NULL_TAG;
    // The foot's curve serves as the reference direction for the calls below; the test deletes it
    // at the end.
    QGP_EDGE_ask_curve(foot, &reference);
    double q[3], n[3];
    QGP_FACE_evaluate_default_normal(top, q, n);
    EXPECT_TRUE(ML::IsValidExtensionEdge(foot, q, n, true, top, reference, kTol));  // along the former edge
    EXPECT_FALSE(ML::IsValidExtensionEdge(end, q, n, true, top, reference, kTol));  // standing on it
    EXPECT_TRUE(ML::IsValidExtensionEdge(end, q, n, false, top, reference, kTol));  // unchecked
    // The false flag lets the upright edge through above, but an entity that is not an edge is
    // still refused.
    EXPECT_FALSE(ML::IsValidExtensionEdge(mould, q, n, false, top, reference, kTol));  // no edge
    QG_ENTITY_delete(1, &reference);
}

TEST_F(MarkingIntersection, TheDefaultReachIsAHundredthOfAPartUnitScaled) {
    // 0.01 part units scaled by the kernel-to-part factor (1000 in a
    // millimetre part): a bar 20 above is still within reach.
    tag_t mould = BarFace(MarkFx::Pose::Above, -1, 0, 0);
    // The prism's foot is at z = 32 and the plate's top at z = 12, which makes the gap 20.
    tag_t high = PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(PlateFx::MakeBody([] {
                                               return PlateFx::PolygonPrism({{500, 32}, {512, 32}, {512, 182}, {500, 182}}, 800);
                                           })),
                                           -1, 0, 0);
    for (tag_t face : {mould, high}) {
        std::vector<tag_t> out;
        ML::IntersectFacesDefault(face, top, kTol, out);
        EXPECT_EQ(out.size(), 1u);
        // These curves belong to the caller, and the call here bypasses Intersect, so the test
        // deletes them itself.
        if (!out.empty()) QG_ENTITY_delete(static_cast<int>(out.size()), out.data());
    }
}

TEST(MarkingFaceCache, KeepsOneKeyPerBodyForItsOwner) {
    const std::set<tag_t> s1{11, 12}, s2{21};
    std::set<tag_t> got;
    ML::StartFaceCache(1);
    ML::StoreCachedFaces(7, "k1", s1);
    ASSERT_TRUE(ML::LookupCachedFaces(7, "k1", got));
    EXPECT_EQ(got, s1);
    // A second key for the same body replaces the first, so two alternating queries on one body
    // keep displacing each other's entry.
    ML::StoreCachedFaces(7, "k2", s2);
    EXPECT_FALSE(ML::LookupCachedFaces(7, "k1", got));
    ASSERT_TRUE(ML::LookupCachedFaces(7, "k2", got));
    EXPECT_EQ(got, s2);
    // Owner 1 started the cache. A start by 0 does not take it over, and stops by 2 and 0 leave it
    // on with its entries.
    ML::StartFaceCache(0);  // nested: the owner stays
    ML::StopFaceCache(2);
    ML::StopFaceCache(0);
    EXPECT_TRUE(ML::FaceCacheIsOn());
    EXPECT_TRUE(ML::LookupCachedFaces(7, "k2", got));
    // The list also holds a zero tag, which must not keep body 7 from being forgotten.
    const tag_t forget[] = {7, 0};
    ML::ForgetCachedBodies(2, forget);
    EXPECT_FALSE(ML::LookupCachedFaces(7, "k2", got));
    ML::StoreCachedFaces(8, "k", s1);
    ML::StopFaceCache(1);
    EXPECT_FALSE(ML::FaceCacheIsOn());
    EXPECT_FALSE(ML::LookupCachedFaces(8, "k", got));
    ML::StoreCachedFaces(8, "k", s1);  // off: not kept
    ML::StartFaceCache(1);
    // A new start begins empty: neither the entry stored before the stop nor the one offered while
    // the cache was off comes back.
    EXPECT_FALSE(ML::LookupCachedFaces(8, "k", got));
    ML::StopFaceCache(1);
}

}  // namespace

namespace {

TEST_F(MarkingIntersection, TheSurfaceEvaluatorTellsOnSurfaceAndOffFace) {
    const struct {
        const char* name;
        // Points are in part millimetres. The plane goes on past the face's rim, so the point at x
        // = 3000 is its own foot and only the second status reports that it lies off the face.
        std::array<double, 3> at, foot;
        int onSurface, offFace;
    } cases[] = {
        {"on the face", {500, 400, 12}, {500, 400, 12}, 1, 0},
        {"above the face", {500, 400, 30}, {500, 400, 12}, 0, 0},
        {"beyond its rim", {3000, 400, 12}, {3000, 400, 12}, 1, 1},
    };
    for (const auto& c : cases) {
        double uv[2], foot[3];
        // Starting from 7, a status the evaluator left unset would fail both comparisons.
        int status[2] = {7, 7};
        ASSERT_EQ(0, OPTCRV_eval_surf_at_3d_pt(top, c.at.data(), uv, foot, status)) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(foot[i], c.foot[i], 1e-9) << c.name;
        EXPECT_EQ(status[0], c.onSurface) << c.name;
        EXPECT_EQ(status[1], c.offFace) << c.name;
    }
}

}  // namespace
