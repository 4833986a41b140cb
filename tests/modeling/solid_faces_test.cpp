// The faces of a body as a host array and the body of a face, of a face
// reference (also after its block is rebuilt), and nothing for other objects.
#include <gtest/gtest.h>

#include <vector>

#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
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

}  // namespace
