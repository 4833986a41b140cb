// Faces found by their host or kernel marks, faces on one surface, the
// cutting side and the edges it shares with other faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship_fixture.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/occurrence.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Checks the searches that find faces by a mark, which may sit on the host face or on its kernel
// face, and the queries built on them for faces of one surface and edges shared with the cutting
// side. Each test starts from an unmarked slotted box and sets the marks it needs, so the expected
// sets follow from those marks alone. Some searches return host tags and others kernel tags, and
// kernel() converts the expected faces where needed.
class ShipFaces : public ::testing::Test {
protected:
    void SetUp() override {
        ShipFx::SetShipDefaults();
        m_part = ShipFx::NewPart("faces");
        // 100 x 50 x 10 with a slot from x 40 to 60, 5 deep: two top faces at z 10.
        m_body = ShipFx::BodyOf(ShipFx::MakeSlottedBox(m_part, 100, 50, 10, 40, 60, 5));
        // Faces are picked by a point on them. The slot takes x 40 to 60, so x 20 and x 80 fall on
        // the two separate top pieces.
        m_topLeft = ShipFx::FaceNear(m_body, 20, 25, 10);
        m_topRight = ShipFx::FaceNear(m_body, 80, 25, 10);
        m_bottom = ShipFx::FaceNear(m_body, 50, 25, 0);
        m_left = ShipFx::FaceNear(m_body, 0, 25, 5);
    }
    void TearDown() override { PART_close_all(); }
    tag_t kernel(tag_t face) const { return TOPOL_ask_kernel_entity(face); }
    PART_part* m_part = nullptr;
    tag_t m_body = NULL_TAG, m_topLeft = NULL_TAG, m_topRight = NULL_TAG, m_bottom = NULL_TAG, m_left = NULL_TAG;
};

TEST_F(ShipFaces, EitherMarkFindsTheFaceAndValuesCompareExactly) {
    // The left top face gets a host mark and a different kernel mark, so it must be found under
    // both values. The bottom has only a kernel mark and the left face only a host mark.
    SHIP_UTILS_SetAttributeValue(m_topLeft, "MK_TYPE", "MOLDINGLINE");
    SHIP_UTILS_set_qg_type_attr(kernel(m_topLeft), "RAREVIRE/MK_TYPE", 0, "BASELINE");
    SHIP_UTILS_set_qg_type_attr(kernel(m_bottom), "RAREVIRE/MK_TYPE", 0, "OPPOSINGMOLDINGLINE");
    SHIP_UTILS_SetAttributeValue(m_left, "MK_TYPE", "moldingline");
    struct Case {
        const char* value;
        std::set<tag_t> faces;
    } cases[] = {
        {"MOLDINGLINE", {m_topLeft}},  // the lower-case mark of the left face does not match
        {"BASELINE", {m_topLeft}},     // the host value that differs does not stop the kernel check
        {"OPPOSINGMOLDINGLINE", {m_bottom}},
        {"TAPER", {}},
    };
    for (const Case& c : cases) {
        // The last argument is false here, so only faces that carry the mark themselves are
        // returned.
        EXPECT_EQ(SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(m_body, "MK_TYPE", "RAREVIRE/MK_TYPE", c.value, false),
                  c.faces)
            << c.value;
        std::set<tag_t> kernelFaces;
        for (tag_t f : c.faces) kernelFaces.insert(kernel(f));
        // The kernel variant must find the same faces, so its expected set is the host set
        // converted tag by tag.
        EXPECT_EQ(SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(m_body, "MK_TYPE", "RAREVIRE/MK_TYPE", c.value, false),
                  kernelFaces)
            << c.value;
    }
    // Without the kernel definition only host marks count.
    EXPECT_EQ(SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(m_body, "MK_TYPE", "RAREVIRE/NONE", "BASELINE", false),
              std::set<tag_t>{});
    EXPECT_TRUE(SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(NULL_TAG, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE",
                                                                false)
                    .empty());
}

TEST_F(ShipFaces, TheSameSurfaceOptionBringsTheOtherPieceOfASplitFace) {
    // If both points gave the same face, the slot would not have split the top and the test would
    // prove nothing.
    ASSERT_NE(m_topLeft, m_topRight);
    SHIP_UTILS_set_qg_type_attr(kernel(m_topLeft), "RAREVIRE/MK_TYPE", 0, "MOLDINGLINE");
    EXPECT_EQ(SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(m_body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false),
              std::set<tag_t>{m_topLeft});
    // Only the left piece is marked. The right one is added because it lies in the same plane at z
    // 10.
    EXPECT_EQ(SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(m_body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", true),
              (std::set<tag_t>{m_topLeft, m_topRight}));
    std::set<tag_t> same;
    // The face itself belongs to the result, so a face alone on its surface gives a set of one and
    // not an empty set.
    SHIP_UTILS_get_faces_on_same_surface(m_bottom, same);
    EXPECT_EQ(same, std::set<tag_t>{m_bottom});
}

TEST_F(ShipFaces, ABodyOccurrenceGivesFaceOccurrencesOfItsComponent) {
    SHIP_UTILS_SetAttributeValue(m_bottom, "MK_TYPE", "MOLDINGLINE");
    PART_part* assembly = ShipFx::NewPart("faces_assembly");
    ASSY_create_component(assembly, PART_ask_name(m_part).utf8_str(), nullptr);
    // The assembly has a single component, so the first child is the occurrence of the box part.
    tag_t partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    tag_t bodyOcc = OCC_find_occurrence(partOcc, m_body);
    // The mark sits on the face in the component part, yet the answer is that face's occurrence,
    // in the context of the body passed in. The bottom is alone on its surface, so the true option
    // adds nothing.
    EXPECT_EQ(SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(bodyOcc, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", true),
              std::set<tag_t>{OCC_find_occurrence(partOcc, m_bottom)});
}

TEST_F(ShipFaces, KernelSearchesByValueByDefinitionAndByMarkPriority) {
    tag_t kernelBody = TOPOL_ask_kernel_entity(m_body);
    SHIP_UTILS_set_qg_type_attr(kernel(m_topLeft), "RAREVIRE/MK_TYPE", 0, "MOLDINGLINE");
    SHIP_UTILS_set_qg_type_attr(kernel(m_bottom), "RAREVIRE/MK_TYPE", 0, "OPPOSINGMOLDINGLINE");
    EXPECT_EQ(SHIP_UTILS_get_qg_type_face(kernelBody, "RAREVIRE/MK_TYPE", "MOLDINGLINE"),
              std::set<tag_t>{kernel(m_topLeft)});
    // This search asks only whether the definition is present, so both faces come back despite
    // their different values.
    EXPECT_EQ(SHIP_UTILS_get_qg_faces_with_attribute(kernelBody, "RAREVIRE/MK_TYPE"),
              (std::set<tag_t>{kernel(m_topLeft), kernel(m_bottom)}));
    EXPECT_TRUE(SHIP_UTILS_get_qg_type_face(kernelBody, "RAREVIRE/NONE", "MOLDINGLINE").empty());

    // The made-up tag shows how the set is treated: a null body leaves it as it was, while the
    // next call, with a real body, replaces its contents.
    std::set<tag_t> marked{12345};
    SHIP_UTILS_get_marked_qg_faces(NULL_TAG, marked);
    EXPECT_EQ(marked, std::set<tag_t>{12345});
    SHIP_UTILS_get_marked_qg_faces(kernelBody, marked);  // no MK_SIDE marks: the MK_TYPE ones
    EXPECT_EQ(marked, (std::set<tag_t>{kernel(m_topLeft), kernel(m_bottom)}));
    // One MK_SIDE mark is enough to put the MK_TYPE faces aside: the result is the left face
    // alone, not all three.
    SHIP_UTILS_set_qg_type_attr(kernel(m_left), "RAREVIRE/MK_SIDE", 0, "CuttingSide");
    SHIP_UTILS_get_marked_qg_faces(kernelBody, marked);
    EXPECT_EQ(marked, std::set<tag_t>{kernel(m_left)});

    std::set<tag_t> cutting;
    // Takes the host body but fills the set with kernel faces.
    SHIP_UTILS_get_cutting_or_mould_qg_faces(m_body, "CuttingSide", cutting);
    EXPECT_EQ(cutting, std::set<tag_t>{kernel(m_left)});
    // The right top piece has no mark. It comes along because it shares the surface of the marked
    // left piece.
    SHIP_UTILS_get_cutting_or_mould_qg_faces(m_body, "OtherSide", cutting);  // falls back to the mould faces
    EXPECT_EQ(cutting, (std::set<tag_t>{kernel(m_topLeft), kernel(m_topRight)}));
}

TEST_F(ShipFaces, TheCuttingSideMatchesInAnyCaseAndItsNeighboursGiveTheirCommonEdges) {
    SHIP_UTILS_SetAttributeValue(m_bottom, "MK_SIDE", "cuttingside");
    EXPECT_EQ(SHIP_UTILS_get_cutting_side_faces(m_body), std::vector<tag_t>{m_bottom});
    EXPECT_TRUE(SHIP_UTILS_is_cutting_side_face(m_bottom));
    EXPECT_FALSE(SHIP_UTILS_is_cutting_side_face(m_topLeft));
    EXPECT_FALSE(SHIP_UTILS_is_cutting_side_face(NULL_TAG));
    // The general search compares values exactly, so the lower-case mark that the cutting-side
    // queries accept is not found here.
    EXPECT_TRUE(SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(m_body, "MK_SIDE", "RAREVIRE/MK_SIDE", "CuttingSide",
                                                                false)
                    .empty());

    tag_t* edges = nullptr;
    // The left face meets the bottom, the cutting side, in one edge. The array holds host edges
    // and belongs to the caller.
    int n = SHIP_EXCESS_MATERIAL_find_edges(m_left, &edges);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(TOPOL_ask_body(edges[0]), m_body);
    int nc = 0;
    tag_t* common = nullptr;
    QG_FACE_find_edges_common(kernel(m_left), kernel(m_bottom), &nc, &common);
    ASSERT_EQ(nc, 1);
    EXPECT_EQ(TOPOL_ask_kernel_entity(edges[0]), common[0]);
    SM_free(common);
    SM_free(edges);
    struct Case {
        const char* what;
        tag_t face;
    } none[] = {{"the cutting face itself", m_bottom}, {"a face away from it", m_topLeft}, {"no face", NULL_TAG}};
    for (const Case& c : none) {
        // The pointer starts as a non-null dummy, so the null check proves that the query resets
        // it when it finds no edges.
        edges = reinterpret_cast<tag_t*>(1);
        EXPECT_EQ(SHIP_EXCESS_MATERIAL_find_edges(c.face, &edges), 0) << c.what;
        EXPECT_EQ(edges, nullptr) << c.what;
    }
    // The long side faces share one bottom edge each, the slot's faces none.
    int total = 0;
    // The slot is 5 deep in a height of 10, so the bottom keeps its four full edges, one for each
    // outer side face: 1 + 1 + 1 + 1 = 4.
    for (tag_t face : BODY_ask_faces(m_body)) {
        total += SHIP_EXCESS_MATERIAL_find_edges(face, &edges);
        // Freeing after every face works only because a face without edges sets the pointer to
        // null. A pointer left from the face before would be freed twice.
        SM_free(edges);
    }
    EXPECT_EQ(total, 4);
}

}  // namespace
