// The faces of a body as a host array and the body of a face, of a face
// reference (also after its block is rebuilt), and nothing for other objects.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/solid_faces.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

class SolidFaces : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PART_part* part = PART_create_part((::testing::TempDir() + "solid_faces.prt").c_str(), PART_UNITS_METRIC);
        const double lo[3] = {0, 0, 0}, hi[3] = {100, 50, 20};
        m_block = BLOCK_create(PART_ask_cm_part_of_part_p(part), BLOCK_KIND_TWO_POINTS, lo, hi);
        m_body = FREC_ask_body(m_block);
    }
    void TearDown() override { PART_close_all(); }

    FEATURE_RECORD* m_block = nullptr;
    tag_t m_body = NULL_TAG;
};

TEST_F(SolidFaces, ABodyGivesItsFacesAsAHostArrayAndOtherObjectsAreRefused) {
    int n = 0;
    tag_t* faces = nullptr;
    ASSERT_EQ(ES_solid_ask_faces(m_body, &n, &faces), 0);
    std::vector<tag_t> list(faces, faces + n);
    SM_free(faces);
    EXPECT_EQ(list, BODY_ask_faces(m_body));
    EXPECT_EQ(list.size(), 6u);

    for (tag_t notABody : {NULL_TAG, list.front(), BODY_ask_edges(m_body).front()}) {
        n = 3;
        faces = &list.front();
        EXPECT_EQ(ES_solid_ask_faces(notABody, &n, &faces), OM_ERR_WRONG_CLASS);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(faces, nullptr);
    }
}

TEST_F(SolidFaces, AFaceOrAFaceReferenceGivesItsBodyAndOtherObjectsNone) {
    tag_t face = BODY_ask_faces(m_body).back();
    tag_t reference = MOD_UI_ask_fref_of_disp_entity(face);
    ASSERT_NE(reference, NULL_TAG);
    const struct {
        const char* what;
        tag_t object;
        tag_t body;
    } cases[] = {
        {"a face", face, m_body},
        {"a face reference", reference, m_body},
        {"a body", m_body, NULL_TAG},
        {"an edge", BODY_ask_edges(m_body).front(), NULL_TAG},
        {"no tag", NULL_TAG, NULL_TAG},
    };
    for (const auto& c : cases) EXPECT_EQ(PX_face_ask_body_sm(c.object), c.body) << c.what;

    // The block rebuilt: the reference still names a face of its body.
    const double lo[3] = {0, 0, 0}, hi[3] = {300, 50, 20};
    BLOCK_edit(m_block, BLOCK_KIND_TWO_POINTS, lo, hi);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(PX_face_ask_body_sm(reference), FREC_ask_body(m_block));
}

// A face's (an edge's) reference is the oldest one naming it, in the work
// part or the face's own part; references of other faces and references in
// a third part do not count.
TEST_F(SolidFaces, AFaceOrEdgeGivesItsOldestReferenceInTheWorkPartOrItsOwn) {
    PART_part* own = CONTEXT_ask_work_part();
    const std::vector<tag_t> faces = BODY_ask_faces(m_body), edges = BODY_ask_edges(m_body);
    const tag_t face = faces.back(), edge = edges.back();
    EXPECT_EQ(FACEREF_ask_reference_of_face(face), NULL_TAG);
    EXPECT_EQ(EDGEREF_ask_reference_of_edge(edge), NULL_TAG);

    // References kept in other parts: made while those are the work part.
    PART_part* other = PART_create_part((::testing::TempDir() + "solid_faces_other.prt").c_str(), PART_UNITS_METRIC);
    PART_part* third = PART_create_part((::testing::TempDir() + "solid_faces_third.prt").c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(third);
    const tag_t faceInThird = FACEREF_create(face), edgeInThird = EDGEREF_create(edge);
    CONTEXT_set_work_part(other);
    const tag_t faceInOther = FACEREF_create(face), edgeInOther = EDGEREF_create(edge);
    CONTEXT_set_work_part(own);
    FACEREF_create(faces.front());
    const tag_t faceInOwn = FACEREF_create(face), edgeInOwn = EDGEREF_create(edge);
    FACEREF_create(face);
    EDGEREF_create(edge);
    ASSERT_TRUE(faceInThird < faceInOther && faceInOther < faceInOwn);

    const struct {
        const char* what;
        PART_part* work;
        tag_t faceRef, edgeRef;
    } cases[] = {
        {"the face's own part at work", own, faceInOwn, edgeInOwn},
        {"an older reference in the work part", other, faceInOther, edgeInOther},
        {"the third part's references are older still", third, faceInThird, edgeInThird},
    };
    for (const auto& c : cases) {
        CONTEXT_set_work_part(c.work);
        EXPECT_EQ(FACEREF_ask_reference_of_face(face), c.faceRef) << c.what;
        EXPECT_EQ(EDGEREF_ask_reference_of_edge(edge), c.edgeRef) << c.what;
        EXPECT_EQ(MOD_UI_ask_ref_of_disp_entity(face), c.faceRef) << c.what;
    }
    CONTEXT_set_work_part(own);
}

// References come and go with undo: one made after a mark and undone is no
// longer found, one deleted is not found until undo brings it back, and then
// it is the oldest again.
TEST_F(SolidFaces, AFacesReferenceFollowsUndoOfItsMakingAndOfItsDeletion) {
    const tag_t face = BODY_ask_faces(m_body).back();
    const int made = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "reference made");
    const tag_t undone = FACEREF_create(face);
    ASSERT_EQ(FACEREF_ask_reference_of_face(face), undone);
    UNDO_ZAN_undo_to_mark(made, "reference made");
    EXPECT_EQ(FACEREF_ask_reference_of_face(face), NULL_TAG);

    const tag_t first = FACEREF_create(face), second = FACEREF_create(face);
    ASSERT_EQ(FACEREF_ask_reference_of_face(face), first);
    const int deleted = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "references deleted");
    OM_delete_object(TAG_ask_pointer_of_tag(first));
    EXPECT_EQ(FACEREF_ask_reference_of_face(face), second);
    OM_delete_object(TAG_ask_pointer_of_tag(second));
    EXPECT_EQ(FACEREF_ask_reference_of_face(face), NULL_TAG);
    UNDO_ZAN_undo_to_mark(deleted, "references deleted");
    EXPECT_EQ(FACEREF_ask_reference_of_face(face), first);
}

// Many face, datum-plane and edge references made among each other, then
// every third one deleted, many more made and the deletions undone: each
// face, plane and edge gives its oldest reference still there all along,
// whatever the others are and however many came before.
TEST_F(SolidFaces, ManyReferencesOfFacesPlanesAndEdgesEachGiveTheOldestLeft) {
    const std::vector<tag_t> faces = BODY_ask_faces(m_body), edges = BODY_ask_edges(m_body);
    std::vector<tag_t> planes;
    for (int i = 0; i < 80; ++i) {
        const double origin[3] = {0, 0, 1.0 * i}, normal[3] = {0, 0, 1};
        planes.push_back(DPLANE_create(origin, normal));
    }
    struct Made {
        tag_t entity, reference;
        bool later;  // made after the deletions
    };
    std::vector<Made> made;
    for (int i = 0; i < 150; ++i) {
        const tag_t face = faces[i % faces.size()], plane = planes[i % planes.size()], edge = edges[i % edges.size()];
        made.push_back({face, FACEREF_create(face), false});
        made.push_back({plane, DATUM_create_fref(plane), false});
        if (i % 5 == 0) made.push_back({edge, EDGEREF_create(edge), false});
    }
    const std::size_t before = made.size();
    const auto oldest = [&](bool deletedGone) {
        std::map<tag_t, tag_t> first;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const bool gone = deletedGone ? i < before && i % 3 == 0 : made[i].later;
            if (!gone && !first.count(made[i].entity)) first[made[i].entity] = made[i].reference;
        }
        return first;
    };
    const auto expectOldest = [&](const std::map<tag_t, tag_t>& expected, const char* when) {
        for (tag_t face : faces) {
            const auto at = expected.find(face);
            EXPECT_EQ(FACEREF_ask_reference_of_face(face), at == expected.end() ? NULL_TAG : at->second) << when;
        }
        for (tag_t plane : planes) {
            const auto at = expected.find(plane);
            EXPECT_EQ(DATUM_ask_fref_of_plane(plane), at == expected.end() ? NULL_TAG : at->second) << when;
        }
        for (tag_t edge : edges) {
            const auto at = expected.find(edge);
            EXPECT_EQ(EDGEREF_ask_reference_of_edge(edge), at == expected.end() ? NULL_TAG : at->second) << when;
        }
    };
    expectOldest(oldest(false), "all made");
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "references deleted");
    for (std::size_t i = 0; i < before; i += 3) OM_delete_object(TAG_ask_pointer_of_tag(made[i].reference));
    // Enough more references after the deletions, before anything is
    // asked, for the index to sweep out the deleted ones; they are the
    // oldest only of a plane whose references were all deleted.
    for (int i = 0; i < 200; ++i) {
        const tag_t face = faces[i % faces.size()], plane = planes[i % planes.size()];
        made.push_back({face, FACEREF_create(face), true});
        made.push_back({plane, DATUM_create_fref(plane), true});
    }
    expectOldest(oldest(true), "every third deleted, more made after");
    UNDO_ZAN_undo_to_mark(mark, "references deleted");
    expectOldest(oldest(false), "the deletions undone");
}

}  // namespace
