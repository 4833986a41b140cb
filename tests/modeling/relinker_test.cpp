// Re-pointing links: a body, plane or face link follows a new parent of its
// kind from the next update, optionally placed by a new transform; parents
// of another kind and transforms of another part are refused with the link
// left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace relinker_test {

using namespace Vemo;

// Gives the planes of these tests one orientation, so that they differ in height alone.
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The source part holds two blocks to link to and the target part holds the links. The blocks
// differ in place and size (100 x 100 x 10 and 200 x 50 x 40), so comparing boxes tells which
// parent a link follows.
class Relinker : public ::testing::Test {
protected:
    // Parts are closed before their files are removed, and the files of an earlier run are gone
    // before parts are created under the same paths. The blocks need m_source, so they follow it.
    void SetUp() override {
        PART_close_all();
        const std::string source = ::testing::TempDir() + "relink_source.prt";
        const std::string target = ::testing::TempDir() + "relink_target.prt";
        std::remove(source.c_str());
        std::remove(target.c_str());
        m_source = PART_create_part(source.c_str(), PART_UNITS_METRIC);
        m_a = Block(0, 0, 0, 100, 100, 10);
        m_b = Block(500, 0, 0, 700, 50, 40);
        m_target = PART_create_part(target.c_str(), PART_UNITS_METRIC);
        UPDATE_do_update();
    }
    void TearDown() override { PART_close_all(); }
    // Builds in the source part whichever part is the work part; the corners are the lowest and
    // highest points.
    FEATURE_RECORD* Block(double x0, double y0, double z0, double x1, double y1, double z1) {
        const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
        return BLOCK_create(PART_ask_cm_part_of_part_p(m_source), BLOCK_KIND_TWO_POINTS, lo, hi);
    }
    // Gives back the plane itself and not its feature record, because the plane is what a link
    // takes as its parent. The checks are EXPECT since ASSERT cannot be used in a function that
    // returns a value.
    tag_t Plane(double z) {
        const double origin[3] = {0, 0, z};
        tag_t plane = DPLANE_create_fixed(origin, kIdentity);
        FEATURE_RECORD* datum = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(plane, &datum), 0);
        EXPECT_EQ(CM_include_frec(datum, true), 0);
        return plane;
    }
    // Compares place as well as size. The tolerance grows with the coordinate: 1e-6 at 0 and about
    // 7e-4 at 700. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void ExpectSameBox(tag_t got, tag_t want) {
        double g[6], w[6];
        ASSERT_TRUE(MODL_ask_object_box(got, g));
        ASSERT_TRUE(MODL_ask_object_box(want, w));
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(g[k], w[k], 1e-6 * (1 + std::fabs(w[k]))) << k;
    }
    PART_part* m_source = nullptr;
    PART_part* m_target = nullptr;
    FEATURE_RECORD* m_a = nullptr;
    FEATURE_RECORD* m_b = nullptr;
};

TEST_F(Relinker, ABodyLinkFollowsItsNewParentFromTheNextUpdate) {
    CONTEXT_set_work_part(m_target);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_body(m_target, FREC_ask_body(m_a), NULL_TAG, &link), 0);
    // No update has run since the link was made, so creating it must already have built its body.
    ExpectSameBox(FREC_ask_body(link), FREC_ask_body(m_a));

    ASSERT_EQ(RELINKER_reparent_link_feat(link, FREC_ask_body(m_b), NULL_TAG), 0);
    // The link names its new parent at once, before the update; its body is compared with that
    // parent only after the update.
    EXPECT_EQ(FERREL_ask_link_source(link), FREC_ask_body(m_b));
    EXPECT_EQ(UPDATE_do_update(), 0);
    ExpectSameBox(FREC_ask_body(link), FREC_ask_body(m_b));
    // Again to the same parent: nothing to do.
    ASSERT_EQ(RELINKER_reparent_link_feat(link, FREC_ask_body(m_b), NULL_TAG), 0);
    // A rebuild would be wasted here, so the link must not be marked out of date.
    EXPECT_FALSE(FREC_ask_state(link) & FREC_STATE_OUT_OF_DATE);

    // A new transform replaces the link's own.
    tag_t xform = NULL_TAG;
    // The transform is made for the target part, where the link lives. Parent and transform are
    // then changed together in one call.
    ASSERT_EQ(FERREL_create_link_xform(FREC_ask_body(m_a), m_target, &xform), 0);
    ASSERT_EQ(RELINKER_reparent_link_feat(link, FREC_ask_body(m_a), xform), 0);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(FERREL_ask_link_xform(link), xform);
    ExpectSameBox(FREC_ask_body(link), FREC_ask_body(m_a));
}

// The link starts on the plane at z = 100 and must end at z = 300, so an origin still at 100 would
// show that the update did not follow the new parent.
TEST_F(Relinker, APlaneLinkFollowsAnotherPlane) {
    const tag_t low = Plane(100), top = Plane(300);
    UPDATE_do_update();
    CONTEXT_set_work_part(m_target);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_datum_plane(m_target, low, &link), 0);
    ASSERT_EQ(RELINKER_reparent_link_feat(link, top, NULL_TAG), 0);
    EXPECT_EQ(UPDATE_do_update(), 0);
    double origin[3], normal[3];
    ASSERT_TRUE(DPLANE_ask(FERREL_ask_linked_datum_plane(link), origin, normal));
    EXPECT_NEAR(origin[2], 300, 1e-9);
    EXPECT_EQ(FERREL_ask_link_source(link), top);
}

TEST_F(Relinker, ParentsOfAnotherKindAndForeignTransformsAreRefused) {
    CONTEXT_set_work_part(m_target);
    FEATURE_RECORD* bodyLink = nullptr;
    ASSERT_EQ(FERREL_create_linked_body(m_target, FREC_ask_body(m_a), NULL_TAG, &bodyLink), 0);
    const tag_t face = BODY_ask_faces(FREC_ask_body(m_b)).front();
    FEATURE_RECORD* faceLink = nullptr;
    ASSERT_EQ(FERREL_create_linked_face(m_target, BODY_ask_faces(FREC_ask_body(m_a)).front(), NULL_TAG, &faceLink), 0);
    tag_t foreign = NULL_TAG;
    // Made for the source part, while the link to be changed lives in the target part; the third
    // case below is refused for this reason.
    ASSERT_EQ(FERREL_create_link_xform(FREC_ask_body(m_a), m_source, &foreign), 0);
    // Each row has one thing wrong with it, so the code it expects can be put down to that one
    // fault in the input.
    const struct Case {
        const char* what;
        FEATURE_RECORD* link;
        tag_t parent;
        tag_t xform;
        int code;
    } cases[] = {
        {"a face for a body link", bodyLink, face, NULL_TAG, FERREL_ERR_BAD_SOURCE},
        {"a body for a face link", faceLink, FREC_ask_body(m_b), NULL_TAG, FERREL_ERR_BAD_SOURCE},
        {"a transform of the source part", bodyLink, FREC_ask_body(m_b), foreign, FERREL_ERR_NO_TARGET},
        {"a record that is no link", m_a, FREC_ask_body(m_b), NULL_TAG, FERREL_ERR_NOT_A_LINK},
        {"no parent", bodyLink, NULL_TAG, NULL_TAG, FERREL_ERR_BAD_SOURCE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RELINKER_reparent_link_feat(c.link, c.parent, c.xform), c.code) << c.what;
        // The body link is checked after every row, also when the row tried another record, so no
        // refusal may mark it out of date.
        EXPECT_FALSE(FREC_ask_state(bodyLink) & FREC_STATE_OUT_OF_DATE) << c.what;
    }
    // After all the refusals the link still has the parent and the null transform it was created
    // with.
    EXPECT_EQ(FERREL_ask_link_source(bodyLink), FREC_ask_body(m_a));
    EXPECT_EQ(FERREL_ask_link_xform(bodyLink), NULL_TAG);
    // A face link takes a face.
    ASSERT_EQ(RELINKER_reparent_link_feat(faceLink, face, NULL_TAG), 0);
    EXPECT_EQ(UPDATE_do_update(), 0);
    // The box is that of the single face and not of the whole second block, so the link must have
    // taken just the face.
    ExpectSameBox(FREC_ask_body(faceLink), face);
}

}  // namespace relinker_test
