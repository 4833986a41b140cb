// The faces and edges the marking lines look for on the fixture plate and
// bars: cutting side, moulding side, rim and end faces, boundary edges and
// the ends of edge chains.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace ML = Vemo::Ship::MarkingLineUtils;

namespace {

// Looks up faces and edges on a marked plate and on bars, and compares the answers with faces
// picked by the direction they face. SetUp opens a new part for each test and keeps the plate
// twice, as its host object and as its kernel body, because some queries take one and some the
// other. Facing picks one expected face and Facings gathers several into a set, so their order
// plays no part. Tests that need the face cache start it as owner 1, and TearDown stops it for
// that owner even after a test that ended early.
class MarkingFaceQueries : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int parts = 0;
        PlateFx::NewPart("marking_faces_" + std::to_string(++parts));
        plate = MarkFx::MarkedPlate();
        kplate = SOLID_ask_kernel_body(plate);
    }
    void TearDown() override {
        ML::StopFaceCache(1);
        PART_close_all();
    }
    tag_t Facing(tag_t kbody, double x, double y, double z) { return PlateFx::KernelFaceFacing(kbody, x, y, z); }
    std::set<tag_t> Facings(tag_t kbody, const std::vector<std::array<double, 3>>& ways) {
        std::set<tag_t> out;
        for (const auto& w : ways) out.insert(Facing(kbody, w[0], w[1], w[2]));
        return out;
    }
    tag_t plate = NULL_TAG, kplate = NULL_TAG;
};

TEST_F(MarkingFaceQueries, CuttingSideMatchesTheNameInAnyCase) {
    const tag_t bottom = Facing(kplate, 0, 0, -1), side = Facing(kplate, 1, 0, 0);
    EXPECT_EQ(ML::GetCuttingSideFaces(kplate), std::set<tag_t>{bottom});
    // The attribute is written to the face's host object while the query takes the kernel body.
    // The lower case value has to match beside the bottom face, which already answers before this
    // line.
    Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(side), "MK_SIDE", UString("cutting_side"));
    EXPECT_EQ(ML::GetCuttingSideFaces(kplate), (std::set<tag_t>{bottom, side}));
    EXPECT_TRUE(ML::GetCuttingSideFaces(NULL_TAG).empty());
}

TEST_F(MarkingFaceQueries, PlateRimFacesAreTheFourAroundIt) {
    // With only the bottom given, the top must be recognised as its opposite and stay out of the
    // rim. Both cases therefore expect the same four faces.
    const std::set<tag_t> rim = Facings(kplate, {{{1, 0, 0}}, {{-1, 0, 0}}, {{0, 1, 0}}, {{0, -1, 0}}});
    const struct {
        const char* name;
        std::set<tag_t> sides;
    } cases[] = {
        {"cutting side, its opposite found", ML::GetCuttingSideFaces(kplate)},
        {"both large faces", Facings(kplate, {{{0, 0, 1}}, {{0, 0, -1}}})},
    };
    for (const auto& c : cases) {
        std::set<tag_t> out;
        ML::GetPlateEdgeFaces(c.sides, 5.0, out);
        EXPECT_EQ(out, rim) << c.name;
    }
    std::set<tag_t> none;
    ML::GetPlateEdgeFaces({}, 5.0, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(MarkingFaceQueries, CachedRimFacesAnswerOnlyTheSameSidesAndAngle) {
    // A chamfer 5 x 5 at 45 degrees to the plate: a rim face within 60
    // degrees of square to the sides but not within 30.
    tag_t kchamfered = SOLID_ask_kernel_body(PlateFx::MakeBody([] { return PlateFx::ChamferedPlate(); }));
    const tag_t chamfer = Facing(kchamfered, 1, 0, 1);
    const std::set<tag_t> bottom{Facing(kchamfered, 0, 0, -1)};
    ML::StartFaceCache(1);
    std::set<tag_t> narrow, wide;
    ML::GetPlateEdgeFaces(bottom, 30.0, narrow);
    ML::GetPlateEdgeFaces(bottom, 60.0, wide);
    EXPECT_EQ(narrow.count(chamfer), 0u);
    EXPECT_EQ(wide.count(chamfer), 1u);
    EXPECT_EQ(wide.size(), narrow.size() + 1);
    // This call follows the 60 degree one, so an answer still held for the body from that call
    // would wrongly bring the chamfer along.
    std::set<tag_t> again;
    ML::GetPlateEdgeFaces(bottom, 30.0, again);
    EXPECT_EQ(again, narrow);
    ML::StopFaceCache(1);
}

TEST_F(MarkingFaceQueries, StiffenerEndFacesAreTheRimFacesAcrossItsBase) {
    tag_t kbar = SOLID_ask_kernel_body(MarkFx::Bar(MarkFx::Pose::Standing));
    // The bar's top face is square to the moulding side as well, but it lies opposite the base
    // instead of across it, so only the two faces along y are expected.
    const std::set<tag_t> sides{Facing(kbar, -1, 0, 0)}, bases{Facing(kbar, 0, 0, -1)};
    for (bool cached : {false, true}) {
        if (cached) ML::StartFaceCache(1);
        // With the cache on, the first round can fill it and the second can be answered from it.
        // Both must equal the uncached result.
        for (int round = 0; round < 2; ++round) {
            std::set<tag_t> ends;
            ML::GetStiffenerEndFaces(sides, bases, 5.0, ends);
            EXPECT_EQ(ends, Facings(kbar, {{{0, 1, 0}}, {{0, -1, 0}}})) << cached << round;
        }
        ML::StopFaceCache(1);
    }
    std::set<tag_t> none;
    ML::GetStiffenerEndFaces(sides, {}, 5.0, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(MarkingFaceQueries, MouldingSideFacesOrTheirOppositeNearAPoint) {
    tag_t kbar = SOLID_ask_kernel_body(MarkFx::Bar(MarkFx::Pose::Standing));
    const std::set<tag_t> mould{Facing(kbar, -1, 0, 0)}, opposite{Facing(kbar, 1, 0, 0)};
    // Kernel metres: x = 1.1 lies off the bar's +x face and x = 0.9 off its -x face, the marked
    // one. The origin is on the -x side too and gives the marked face.
    const double zero[3] = {0, 0, 0}, besideOpposite[3] = {1.1, 0.4, 0.05}, besideMould[3] = {0.9, 0.4, 0.05};
    EXPECT_EQ(ML::GetMouldingSideFaces(kbar, zero), mould);
    EXPECT_EQ(ML::GetMouldingSideFaces(kbar, besideOpposite), opposite);
    EXPECT_EQ(ML::GetMouldingSideFaces(kbar, besideMould), mould);
    // A plate without moulding marks answers by its cutting side.
    EXPECT_EQ(ML::GetMouldingSideFaces(kplate, zero), ML::GetCuttingSideFaces(kplate));
}

TEST_F(MarkingFaceQueries, KernelAndNameQueriesShareTheirCacheEntry) {
    tag_t bar = MarkFx::Bar(MarkFx::Pose::Standing);
    tag_t kbar = SOLID_ask_kernel_body(bar);
    const std::set<tag_t> base{Facing(kbar, 0, 0, -1)};
    ML::StartFaceCache(1);
    EXPECT_EQ(ML::GetFacesByKernelAttribute(kbar, "RAREVIRE/MK_TYPE", "BASELINE"), base);
    std::set<tag_t> cached;
    // 42 is no face of the bar, so getting it back from the name query proves a cache hit under
    // this key. The key is path, value and a final 1 joined by the 0x1f character; a change to
    // that format in the queries has to be repeated here.
    ML::StoreCachedFaces(kbar, std::string("RAREVIRE/MK_TYPE") + '\x1f' + "BASELINE" + '\x1f' + "1", {42});
    EXPECT_EQ(ML::GetFacesByAttributeName(bar, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", 1), std::set<tag_t>{42});
    ML::StopFaceCache(1);
    // With the cache stopped the planted 42 is gone and the face is found on the body again.
    EXPECT_EQ(ML::GetFacesByAttributeName(bar, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", 1), base);
    // This query hands out host objects, not kernel tags, hence the conversion in the expected
    // value.
    std::vector<tag_t> hostBase;
    ML::GetBaselineFaces(hostBase, bar);
    EXPECT_EQ(hostBase, std::vector<tag_t>{TOPOL_ask_object_of_kernel(*base.begin())});
}

TEST_F(MarkingFaceQueries, BoundaryEdgesBoundExactlyOneFace) {
    const tag_t topF = Facing(kplate, 0, 0, 1), sideX = Facing(kplate, 1, 0, 0), sideY = Facing(kplate, 0, 1, 0);
    // Each face of the plate has four edges, and an edge shared by two chosen faces drops out for
    // both. Two faces give 4 + 4 - 2 = 6, three round a corner give 12 - 3 * 2 = 6.
    const struct {
        const char* name;
        std::set<tag_t> faces;
        std::size_t edges;
        std::vector<tag_t> notIn;
    } cases[] = {
        {"none", {}, 0, {}},
        {"one face", {topF}, 4, {}},
        {"two faces sharing an edge", {topF, sideX}, 6, {PlateFx::CommonEdge(topF, sideX)}},
        {"three faces round a corner",
         {topF, sideX, sideY},
         6,
         {PlateFx::CommonEdge(topF, sideX), PlateFx::CommonEdge(topF, sideY), PlateFx::CommonEdge(sideX, sideY)}},
    };
    for (const auto& c : cases) {
        // The made-up entry must be gone afterwards: the sizes match only if the query empties the
        // set before filling it.
        std::set<tag_t> edges{12345};
        ML::GetBoundaryEdges(c.faces, edges);
        EXPECT_EQ(edges.size(), c.edges) << c.name;
        for (tag_t e : c.notIn) EXPECT_EQ(edges.count(e), 0u) << c.name;
    }
}

// An open chain has exactly two free ends. A closed loop has none, and the three edges that share
// the corner (2000, 1000, 12) leave three, so both are refused.
TEST_F(MarkingFaceQueries, EdgeChainEndsOnlyForAnOpenChain) {
    const tag_t topF = Facing(kplate, 0, 0, 1), sideX = Facing(kplate, 1, 0, 0), sideY = Facing(kplate, 0, 1, 0);
    const tag_t bottom = Facing(kplate, 0, 0, -1);
    const tag_t a = PlateFx::CommonEdge(topF, sideX), b = PlateFx::CommonEdge(topF, sideY),
                corner = PlateFx::CommonEdge(sideX, sideY);
    std::vector<tag_t> loop = PlateFx::KernelEdges(kplate);
    std::vector<tag_t> topLoop;
    // Keeps the edges that have the top among their faces, which gives its closed loop of four.
    // The face array of each edge is freed by the caller.
    for (tag_t e : loop) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(e, &n, &faces);
        for (int i = 0; i < n; ++i)
            if (faces[i] == topF) topLoop.push_back(e);
        SM_free(faces);
    }
    ASSERT_EQ(topLoop.size(), 4u);
    (void)bottom;
    const struct {
        const char* name;
        std::vector<tag_t> edges;
        bool ok;
        std::set<std::array<double, 3>> ends;  // millimetres
    } cases[] = {
        {"none", {}, false, {}},
        {"one edge", {a}, true, {{2000, 0, 12}, {2000, 1000, 12}}},
        {"two edges round the corner", {a, b}, true, {{2000, 0, 12}, {0, 1000, 12}}},
        {"a closed loop", topLoop, false, {}},
        {"three edges meeting at a corner", {a, b, corner}, false, {}},
    };
    for (const auto& c : cases) {
        double ends[2][3] = {{9, 9, 9}, {9, 9, 9}};
        EXPECT_EQ(ML::GetEdgeChainEnds(static_cast<int>(c.edges.size()), c.edges.data(), ends), c.ok) << c.name;
        if (!c.ok) continue;
        std::set<std::array<double, 3>> got;
        // Metres times 1e6, rounded and divided by 1e3, give millimetres to the nearest
        // thousandth: 2.0 becomes 2000. The rounding allows an exact comparison, and the set makes
        // it independent of which end comes first.
        for (auto& p : ends) got.insert({std::round(p[0] * 1e6) / 1e3, std::round(p[1] * 1e6) / 1e3,
                                         std::round(p[2] * 1e6) / 1e3});
        EXPECT_EQ(got, c.ends) << c.name;
    }
}

}  // namespace
