// Solid and face utilities on fixture plates (millimetre part).
#include <gtest/gtest.h>

#include <array>

#include <algorithm>

#include "plate_fixtures.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace {

using namespace Vemo::Ship::Utils;
using Vemo::UString;
using Vemo::Ship::SHIP_UTILS_SetAttributeValue;

// Fixture for the tests of solids: each one gets a fresh part and closes it again, so no tag
// outlives its test. The helpers step between host tags and kernel entities, because the utilities
// take some arguments as one and some as the other.
class Solids : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart(::testing::TempDir() + "solids.prt"); }
    void TearDown() override { PART_close_all(); }
    static tag_t K(tag_t host) { return TOPOL_ask_kernel_entity(host); }
    // Gives the host tag of the edge two faces share, and NULL_TAG both when they share none and
    // when they share several. The tag is read out before the array is freed.
    static tag_t CommonEdge(tag_t faceA, tag_t faceB) {
        int n = 0;
        tag_t* edges = nullptr;
        QG_FACE_find_edges_common(K(faceA), K(faceB), &n, &edges);
        tag_t e = n == 1 ? TOPOL_ask_object_of_kernel(edges[0]) : NULL_TAG;
        SM_free(edges);
        return e;
    }
    // Keeps the order in which the kernel lists the faces; CorrespondingEdges depends on which of
    // the two comes first.
    static std::vector<tag_t> FacesOfEdge(tag_t edge) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(K(edge), &n, &faces);
        std::vector<tag_t> v;
        for (int i = 0; i < n; ++i) v.push_back(TOPOL_ask_object_of_kernel(faces[i]));
        SM_free(faces);
        return v;
    }
};

// Each of the six faces carries its own mix of marks. A user attribute counts only in the exact
// spelling; when it doesn't match, the kernel attribute decides, and there letter case is ignored.
TEST_F(Solids, MouldingLineMarks) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    std::vector<tag_t> f = BODY_ask_faces(plate);
    ASSERT_EQ(f.size(), 6u);
    SHIP_UTILS_SetAttributeValue(f[0], "MK_TYPE", UString("MOLDINGLINE"));
    SHIP_UTILS_SetAttributeValue(f[1], "MK_TYPE", UString("moldingline"));
    SHIP_UTILS_SetAttributeValue(f[2], "MK_TYPE", UString("moldingline"));
    // This face has both marks. The lower-case user attribute alone would fail, as on f[1], so the
    // true result can only come from the mixed-case kernel attribute.
    SHIP_UTILS_set_qg_type_attr(K(f[2]), "RAREVIRE/MK_TYPE", 0, "MoldingLine");
    SHIP_UTILS_SetAttributeValue(f[3], "MK_TYPE", UString(""));
    SHIP_UTILS_set_qg_type_attr(K(f[3]), "RAREVIRE/MK_TYPE", 0, "moldingline");
    SHIP_UTILS_set_qg_type_attr(K(f[4]), "RAREVIRE/MK_TYPE", 0, "BASELINE");
    double p[3] = {0, 0, 0};
    struct Case {
        const char* name;
        tag_t entity;
        bool is;
    } cases[] = {
        {"user attribute, exact", f[0], true},
        {"user attribute in lower case only", f[1], false},
        {"lower-case user attribute, kernel attribute in any case", f[2], true},
        {"empty user attribute falls through to the kernel one", f[3], true},
        {"kernel attribute of another value", f[4], false},
        {"unmarked", f[5], false},
        {"no kernel entity", POINT_create(p), false},
        {"null", NULL_TAG, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMoldingLineEntity(c.entity), c.is) << c.name;
}

// Resolving a reference gives the face or edge behind it and hands back unchanged whatever is not
// a reference of that kind: null, a plain face, a tag without an object, or a reference of the
// other kind.
TEST_F(Solids, References) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t face = BODY_ask_faces(plate)[0], edge = BODY_ask_edges(plate)[0];
    EXPECT_EQ(AskFaceOfFaceReference(0), 0u);
    EXPECT_EQ(AskFaceOfFaceReference(face), face);
    EXPECT_EQ(AskFaceOfFaceReference(FACEREF_create(face)), face);
    EXPECT_EQ(AskFaceOfFaceReference(4000000000u), 4000000000u) << "a tag without an object";
    EXPECT_EQ(AskEdgeOfEdgeReference(EDGEREF_create(edge)), edge);
    tag_t faceRef = FACEREF_create(face);
    EXPECT_EQ(AskEdgeOfEdgeReference(faceRef), faceRef) << "a face reference is no edge reference";
}

// A source plate and a target plate 100 mm above it made by a second
// feature, related through that feature's face labels.
class Labels : public Solids {
protected:
    // The base must run first, since bodies can only be made once the part is open. The record is
    // taken from the target, so labels are added to the second feature and not to the one that
    // made the source.
    void SetUp() override {
        Solids::SetUp();
        source = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
        target = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10, 100); });
        record = PlateFx::RecordOfBody(target);
    }
    // Puts references to both faces, not the faces themselves, under one label. Sharing the label
    // is what makes the two faces correspond, so a lookup has to resolve the references first.
    void Relate(int label, tag_t sourceFace, tag_t targetFace) {
        PlateFx::AddLabel(record, label, {FACEREF_create(sourceFace), FACEREF_create(targetFace)});
    }
    tag_t S(double x, double y, double z) { return PlateFx::FaceFacing(source, x, y, z); }
    tag_t T(double x, double y, double z) { return PlateFx::FaceFacing(target, x, y, z); }
    tag_t source = 0, target = 0;
    FEATURE_RECORD* record = nullptr;
};

// The lookup finds the label holding the given face and returns that label's face on the requested
// body. The body argument therefore sets the direction: the target gives T(0, 0, 1) for S(0, 0,
// 1), and the source leads back from T(1, 0, 0) to S(1, 0, 0).
TEST_F(Labels, CorrespondingFaces) {
    Relate(1, S(0, 0, 1), T(0, 0, 1));
    Relate(2, S(1, 0, 0), T(1, 0, 0));
    EXPECT_EQ(FindCorrespondingFace(S(0, 0, 1), record, target), T(0, 0, 1));
    EXPECT_EQ(FindCorrespondingFace(T(1, 0, 0), record, source), S(1, 0, 0)) << "either way";
    EXPECT_EQ(FindCorrespondingFace(S(0, 0, -1), record, target), 0u) << "unlabelled";
    EXPECT_EQ(FindCorrespondingFace(0, record, target), 0u);
    // This variant takes the face as a kernel entity but returns a host tag. Asked for the body
    // the face is already on, it returns the face itself.
    EXPECT_EQ(FindLabelledFaceOnBody(record, K(S(0, 0, 1)), source), S(0, 0, 1));
}

TEST_F(Labels, CorrespondingEdges) {
    Relate(1, S(0, 0, 1), T(0, 0, 1));
    // The first lookup below passes a tolerance of 0.0 although the two edges lie 100 mm apart, so
    // any distance check would turn the right edge down.
    Relate(2, S(1, 0, 0), T(1, 0, 0));
    // Both faces mapped, one common edge: taken without any distance test.
    EXPECT_EQ(FindCorrespondingEdge(record, CommonEdge(S(0, 0, 1), S(1, 0, 0)), 0.0, target),
              CommonEdge(T(0, 0, 1), T(1, 0, 0)));

    // An edge of the top and the -y side: only one of its faces is mapped.
    tag_t edge = CommonEdge(S(0, 0, 1), S(0, -1, 0));
    std::vector<tag_t> faces = FacesOfEdge(edge);
    ASSERT_EQ(faces.size(), 2u);
    // The fallback to the nearest edge starts from the first face of the edge only. Which face the
    // kernel lists first isn't fixed here, so the test reads the order and expects the result that
    // belongs to it.
    bool topFirst = faces[0] == S(0, 0, 1);
    if (topFirst) {
        // First face mapped, second not: the nearest edge of the counterpart
        // within the tolerance (the target's edge 100 mm above).
        EXPECT_EQ(FindCorrespondingEdge(record, edge, 150, target), CommonEdge(T(0, 0, 1), T(0, -1, 0)));
        EXPECT_EQ(FindCorrespondingEdge(record, edge, 50, target), 0u) << "nothing within 50 mm";
    } else {
        // With the unlabelled -y side first there is no counterpart to search, so the result is
        // null even though 150 mm would cover the 100 mm gap.
        EXPECT_EQ(FindCorrespondingEdge(record, edge, 150, target), 0u)
            << "the first face has no counterpart though the second has";
    }
    EXPECT_EQ(FindCorrespondingEdge(record, 0, 150, target), 0u);
}

// Body attributes go straight from source to target, while those of faces and edges travel only
// where labels lead to a counterpart. Layer and colour are copied on request.
TEST_F(Labels, AttributeTransfer) {
    Relate(1, S(0, 0, 1), T(0, 0, 1));
    Relate(2, S(1, 0, 0), T(1, 0, 0));
    SHIP_UTILS_SetAttributeValue(source, "GRADE", UString("AH36"));
    SHIP_UTILS_SetAttributeValue(S(0, 0, 1), "MK_TYPE", UString("MOLDINGLINE"));
    // Both faces of this edge are labelled, so its counterpart is found through them and the small
    // tolerance of 0.01 in the transfer doesn't stand in the way.
    tag_t sourceEdge = CommonEdge(S(0, 0, 1), S(1, 0, 0));
    SHIP_UTILS_SetAttributeValue(sourceEdge, "WELD", UString("FILLET"));
    PART_set_layer(source, 12);
    // Body and face get different colours, 5 and 7, so that the 7 checked on the target's top
    // can't have been taken over from the body.
    DISPLAY_set_color(source, 5);
    DISPLAY_set_color(S(0, 0, 1), 7);
    TransferBodyAttributes(record, source, target, true, 0.01);
    EXPECT_EQ(PART_ask_layer(target), 12);
    EXPECT_EQ(DISPLAY_ask_color(target), 5);
    EXPECT_TRUE(Vemo::Ship::SHIP_UTILS_HasAttributeValue(target, "GRADE", "AH36", true));
    EXPECT_TRUE(Vemo::Ship::SHIP_UTILS_HasAttributeValue(T(0, 0, 1), "MK_TYPE", "MOLDINGLINE", true));
    EXPECT_EQ(DISPLAY_ask_color(T(0, 0, 1)), 7);
    EXPECT_TRUE(Vemo::Ship::SHIP_UTILS_HasAttributeValue(CommonEdge(T(0, 0, 1), T(1, 0, 0)), "WELD", "FILLET", true));
    EXPECT_FALSE(Vemo::Ship::SHIP_UTILS_HasAttributeValue(T(0, 0, -1), "MK_TYPE", "MOLDINGLINE", false))
        << "unlabelled faces take nothing";

    // The record has no label for this body. The body attribute still arrives, while the layer
    // stays at 1 instead of 12 because the flag for display properties is false.
    tag_t other = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    TransferBodyAttributes(record, source, other, false, 0.01);
    EXPECT_EQ(PART_ask_layer(other), 1) << "no display copy";
    EXPECT_TRUE(Vemo::Ship::SHIP_UTILS_HasAttributeValue(other, "GRADE", "AH36", true));
    // No expectation follows; with a null source the call only has to return.
    TransferBodyAttributes(record, 0, other, true, 0.01);
}

TEST_F(Solids, TangentFaceAlongGivenEdges) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    // Makes a straight wire at height z, given in millimetres; the kernel works in metres, hence
    // the division by 1000. It starts at x = 20 mm and is 160 mm long, so it ends at 180 mm,
    // inside the 200 mm plate and clear of its rims.
    auto wire = [](double z) {
        return PlateFx::MakeBody([z] {
            double p[3] = {0.02, 0.05, z / 1000}, d[3] = {1, 0, 0};
            tag_t line = 0, body = 0;
            QG_LINE_create(p, d, &line);
            QG_INTERVAL_t interval{{0, 0.16}};
            QG_CURVE_make_wire_body(1, &line, &interval, nullptr, &body, nullptr, nullptr, nullptr);
            QG_ENTITY_delete(1, &line);
            return body;
        });
    };
    tag_t onTop = K(BODY_ask_edges(wire(10))[0]);
    tag_t above = K(BODY_ask_edges(wire(10.5))[0]);
    EXPECT_EQ(FindTangentFace(plate, {onTop}, 1.0, 0.01, 1.0, 33, 0.0, true), PlateFx::FaceFacing(plate, 0, 0, 1));
    EXPECT_EQ(FindTangentFace(plate, {above}, 1.0, 0.01, 1.0, 33, 0.0, true), 0u)
        << "0.5 mm off the face: rejected, and no other face within 1 mm";
    // The same wire as before, 0.5 mm above the top: 0.01 turns the face down, 0.6 accepts it.
    // Only this argument differs between the two calls.
    EXPECT_EQ(FindTangentFace(plate, {above}, 1.0, 0.6, 1.0, 33, 0.0, true), PlateFx::FaceFacing(plate, 0, 0, 1))
        << "within a 0.6 mm tolerance";
    EXPECT_EQ(FindTangentFace(plate, {onTop}, 1.0, 0.01, 1.0, 2, 0.0, true), 0u) << "fewer than three check points";
    // An empty list of edges and a null body both give null.
    EXPECT_EQ(FindTangentFace(plate, {}, 1.0, 0.01, 1.0, 33, 0.0, true), 0u);
    EXPECT_EQ(FindTangentFace(0, {onTop}, 1.0, 0.01, 1.0, 33, 0.0, true), 0u);
}

// Given faces: the face of the body that runs on from one of them along a
// common rim, in the same tangent plane and turned the same way.
TEST_F(Solids, TangentFaceRunningOnFromGivenFaces) {
    const tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    const tag_t top = K(PlateFx::FaceFacing(plate, 0, 0, 1));
    const tag_t bottom = K(PlateFx::FaceFacing(plate, 0, 0, -1));
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> section;  // xz, from the plate's +x rim on
        tag_t given;
        std::array<double, 3> expected;  // the face found faces this way; zero for none
    };
    // The kinked plate shares the rim at (200, 10), but its upper face falls to (378.2, -91.34),
    // about 30 degrees out of the plane of the top. The web's foot from (200, 10) to (210, 10)
    // does lie in that plane, yet it faces down while the top faces up, so it is turned down for
    // its direction.
    const std::vector<Case> cases = {
        {"a plate running on from the top", {{200, 0}, {400, 0}, {400, 10}, {200, 10}}, top, {0, 0, 1}},
        {"the same plate from the bottom", {{200, 0}, {400, 0}, {400, 10}, {200, 10}}, bottom, {0, 0, -1}},
        {"a plate kinked 30 degrees down", {{200, 0}, {373.2, -100}, {378.2, -91.34}, {200, 10}}, top, {0, 0, 0}},
        {"a web standing at the rim", {{200, 10}, {210, 10}, {210, 200}, {200, 200}}, top, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t next = PlateFx::MakeBody([&] { return PlateFx::PolygonPrism(c.section, 100); });
        // The list takes kernel faces here and kernel edges in the test before; the same function
        // handles both.
        const tag_t found = FindTangentFace(next, {c.given}, 1.0, 0.01, 1.0, 33, 0.0, true);
        if (c.expected == std::array<double, 3>{0, 0, 0}) {
            EXPECT_EQ(found, 0u);
        } else {
            EXPECT_EQ(found, PlateFx::FaceFacing(next, c.expected[0], c.expected[1], c.expected[2]));
        }
    }
}

TEST_F(Solids, TangentGroupsAndBodyFaces) {
    tag_t bar = PlateFx::MakeBody([] { return PlateFx::RoundedBar(); });
    tag_t side = PlateFx::FaceFacing(bar, 1, 0, 0);
    // The two lists run in parallel, host tag and kernel entity at the same index. The
    // placeholders 99 and 98 show that results are appended: one old entry plus three faces makes
    // four.
    std::vector<tag_t> hosts{99}, kernels{98};
    CollectTangentFaces(side, 0.01, 1.0, hosts, kernels);
    ASSERT_EQ(hosts.size(), 4u) << "appended after what was there: the side, the round, the other side";
    EXPECT_EQ(hosts[1], side);
    EXPECT_EQ(kernels[1], K(side));
    // The ordering holds for the found faces only; the starting face stays in front of them
    // whatever its kernel tag.
    EXPECT_LT(kernels[2], kernels[3]) << "found faces in ascending kernel order";
    // The two flat sides are parallel and can't share an edge, so the far one is reached through
    // the round. The search must go on from the faces it finds, not just look at the neighbours of
    // the first.
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), PlateFx::FaceFacing(bar, -1, 0, 0)), hosts.end());
    hosts.clear();
    kernels.clear();
    CollectTangentFaces(0, 0.01, 1.0, hosts, kernels);
    EXPECT_TRUE(hosts.empty());

    std::set<tag_t> faces = CollectBodyFaceSet(bar);
    std::vector<tag_t> all = BODY_ask_faces(bar);
    EXPECT_EQ(faces, std::set<tag_t>(all.begin(), all.end()));
}

TEST_F(Solids, EdgesCarryingACurve) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    std::vector<tag_t> edges = PlateFx::KernelEdges(K(plate));
    // The first three points lie on the top edge of the -y side. The line to off rises 2 mm over
    // its length and touches that edge only at its start.
    double a[3] = {0, 0, 10}, b[3] = {200, 0, 10}, half[3] = {100, 0, 10}, off[3] = {200, 0, 12};
    std::vector<tag_t> out;
    EXPECT_TRUE(FindEdgesContainingCurve(edges, CURVE_create_line(a, b), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(TOPOL_ask_object_of_kernel(out[0]), CommonEdge(PlateFx::FaceFacing(plate, 0, 0, 1),
                                                            PlateFx::FaceFacing(plate, 0, -1, 0)));
    out.clear();
    EXPECT_TRUE(FindEdgesContainingCurve(edges, CURVE_create_line(a, half), out)) << "half the edge";
    // The return value tells whether the list has entries at the end, not whether this call added
    // one. The same curve gives true with one edge already held and false with an empty list, so
    // callers that want to know about this curve must clear the list first.
    std::vector<tag_t> held{edges[0]};
    EXPECT_TRUE(FindEdgesContainingCurve(edges, CURVE_create_line(a, off), held))
        << "no edge carries it, the list held an edge before";
    EXPECT_EQ(held.size(), 1u);
    out.clear();
    EXPECT_FALSE(FindEdgesContainingCurve(edges, CURVE_create_line(a, off), out));
}

TEST_F(Solids, MainFaceGroupsOfAPlate) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1), bottom = PlateFx::FaceFacing(plate, 0, 0, -1);
    // Both large faces measure 200 by 100 mm, so area can't decide and the smaller tag goes first.
    // Tags depend on creation, so the test works out the order instead of assuming that the top or
    // the bottom leads.
    tag_t firstSeed = std::min(top, bottom), secondSeed = std::max(top, bottom);
    // Old contents are replaced, not appended to. The result is false when no attached body has
    // settled the choice, though a group is still returned.
    std::vector<tag_t> faces{1, 2, 3};
    EXPECT_FALSE(FindMainFaceGroups(plate, {}, 0.01, 0.1, 0.5, faces));
    EXPECT_EQ(faces, std::vector<tag_t>{firstSeed}) << "equal areas: the smaller seed first";

    // The plate spans z = 0 to 10. One neighbour spans -10 to 0 and touches the bottom, the other
    // 10 to 20 and touches the top.
    tag_t below = PlateFx::FlatPlate(200, 100, 10, -10), above = PlateFx::FlatPlate(200, 100, 10, 10);
    // Pairs each neighbour with the seed it touches: belowSeed rests against firstSeed and
    // aboveSeed against secondSeed, whichever way up the seeds turned out to be.
    tag_t belowSeed = firstSeed == bottom ? below : above, aboveSeed = firstSeed == bottom ? above : below;
    EXPECT_TRUE(FindMainFaceGroups(plate, {aboveSeed}, 0.01, 0.1, 0.5, faces));
    EXPECT_EQ(faces, std::vector<tag_t>{secondSeed}) << "the attached plate stands against the second group";
    EXPECT_TRUE(FindMainFaceGroups(plate, {belowSeed}, 0.01, 0.1, 0.5, faces));
    EXPECT_EQ(faces, std::vector<tag_t>{firstSeed});
    // One neighbour on each side makes a tie, so the choice falls back to the seed order and the
    // result is false.
    EXPECT_FALSE(FindMainFaceGroups(plate, {below, above}, 0.01, 0.1, 0.5, faces));
    EXPECT_EQ(faces, std::vector<tag_t>{firstSeed}) << "equal counts";
    EXPECT_FALSE(FindMainFaceGroups(plate, {K(plate)}, 0.01, 0.1, 0.5, faces)) << "the body itself is not counted";

    // The mark goes on the seed that would otherwise lose, so its group can only come first
    // because of the mark.
    SHIP_UTILS_SetAttributeValue(secondSeed, "MK_TYPE", UString("MOLDINGLINE"));
    EXPECT_FALSE(FindMainFaceGroups(plate, {}, 0.01, 0.1, 0.5, faces));
    EXPECT_EQ(faces, std::vector<tag_t>{secondSeed}) << "the moulding-line group comes first";
    // The list still holds a face from the call before; a null body must empty it.
    EXPECT_FALSE(FindMainFaceGroups(0, {}, 0.01, 0.1, 0.5, faces));
    EXPECT_TRUE(faces.empty());

    // The result is the whole group, not just its seed. The plate's groups have one face each,
    // while the bar's sides join through the round into one group of three.
    tag_t bar = PlateFx::MakeBody([] { return PlateFx::RoundedBar(); });
    EXPECT_FALSE(FindMainFaceGroups(bar, {}, 0.01, 0.1, 1.0, faces));
    EXPECT_EQ(faces.size(), 3u) << "both sides and the round make the largest group";
}

}  // namespace
