// Regions picked on bodies: made through the journalled "Part" call and put
// in a region list through "ObjectList", recorded so that a replay makes the
// same picks again; the list answers its points, of all bodies or of one,
// and forgets the regions of a body; wrong objects make no region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemo/body_features.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"
#include "vemo/select_region_list.h"

using namespace Vemo;
using ModlUtilsJA::SelectRegion;
using ModlUtilsJA::SelectRegionList;

namespace {

// Each test starts with one new metric part holding two separate blocks, body A over x 0 to 100
// and body B over x 200 to 300, both 10 high, and a region list of that part. The gap between the
// blocks keeps the picks apart: x 10 or 90 can lie only on A, x 250 only on B.
class SelectRegions : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "select_regions.prt").c_str(), PART_UNITS_METRIC);
        CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
        const double a0[3] = {0, 0, 0}, a1[3] = {100, 100, 10}, b0[3] = {200, 0, 0}, b1[3] = {300, 100, 10};
        m_bodyA = FREC_ask_body(BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, a0, a1));
        m_bodyB = FREC_ask_body(BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, b0, b1));
        m_list = ModlUtilsJA::SelectRegionList_create(m_part);
    }
    void TearDown() override {
        // Recording outlives the fixture object, so a test that ends while still recording must
        // not leave it running for the next one.
        if (Journal::IsRecording()) Journal::StopRecording();
        PART_close_all();
    }
    // A point made and a region picked at it, both journalled.
    tag_t Pick(const double at[3], tag_t body) {
        // The checks are EXPECT because ASSERT cannot stand in a function that returns a value;
        // after a failure the later calls still run. The point is returned, not the region, since
        // that is what GetPoints answers.
        tag_t point = NULL_TAG, region = NULL_TAG;
        EXPECT_EQ(0, XJA_POINT_COLLECTION_create_point(m_part, at, &point));
        EXPECT_EQ(0, XJA_PART_create_region(m_part, point, body, &region));
        EXPECT_EQ(0, XJA_OBJECT_LIST_append(m_list, region));
        return point;
    }
    std::vector<std::vector<double>> Positions(const std::vector<tag_t>& points) {
        std::vector<std::vector<double>> out;
        for (tag_t p : points) {
            double x[3] = {0, 0, 0};
            POINT_ask(p, x);
            out.push_back({x[0], x[1], x[2]});
        }
        return out;
    }
    PART_part* m_part = nullptr;
    tag_t m_bodyA = NULL_TAG, m_bodyB = NULL_TAG;
    SelectRegionList* m_list = nullptr;
};

TEST_F(SelectRegions, PicksAreListedInOrderPerBodyAndForgottenPerBody) {
    const double p1[3] = {10, 10, 10}, p2[3] = {250, 50, 10}, p3[3] = {90, 20, 10};
    // The picks alternate A, B, A, so the full list shows the order of appending and the list for
    // A has to pass over the pick in the middle.
    tag_t a1 = Pick(p1, m_bodyA), b = Pick(p2, m_bodyB), a2 = Pick(p3, m_bodyA);
    EXPECT_EQ((std::vector<tag_t>{a1, b, a2}), m_list->GetPoints());
    EXPECT_EQ((std::vector<tag_t>{a1, a2}), m_list->GetPoints(m_bodyA));
    EXPECT_EQ((std::vector<tag_t>{b}), m_list->GetPoints(m_bodyB));
    // Items count from zero, so item 1 is the second pick, b. The list gives a tag, and the
    // unchecked cast holds because only regions were appended.
    auto* region = static_cast<SelectRegion*>(OM::TAG_ask_pointer_of_tag(m_list->GetItem(1)));
    EXPECT_EQ(b, region->GetPoint());
    EXPECT_EQ(m_bodyB, region->GetBody());

    m_list->RemoveRegionsOnBody(m_bodyA);
    EXPECT_EQ((std::vector<tag_t>{b}), m_list->GetPoints());
    EXPECT_EQ(0, XJA_OBJECT_LIST_clear(m_list));
    EXPECT_TRUE(m_list->GetPoints().empty());
}

TEST_F(SelectRegions, ARecordedPickReplaysOntoTheSameBody) {
    Journal::StartRecording(nullptr);
    const double at[3] = {20, 30, 10};
    // The pick is carried out while it is recorded, so the list already holds one region before
    // the replay.
    Pick(at, m_bodyA);
    Journal::StopRecording();
    const std::string text = Journal::RecordedText();
    EXPECT_NE(text.find(".CreateRegion("), std::string::npos) << text;
    EXPECT_NE(text.find("@body(@feature(1))"), std::string::npos) << text;
    EXPECT_NE(text.find(".Append("), std::string::npos) << text;

    Journal::ReplayResult r = Journal::ReplayText(text, "regions.jou");
    ASSERT_EQ(0, r.code) << r.message;
    std::vector<tag_t> points = m_list->GetPoints(m_bodyA);
    // One point comes from the recorded pick and one from the replay: different tags at the same
    // position, 20, 30, 10.
    ASSERT_EQ(2u, points.size());
    EXPECT_NE(points[0], points[1]);
    EXPECT_EQ(Positions({points[0]}), Positions({points[1]}));
}

TEST_F(SelectRegions, OnlyAPointOnABodyMakesARegion) {
    const double at[3] = {1, 2, 3};
    tag_t point = NULL_TAG;
    ASSERT_EQ(0, XJA_POINT_COLLECTION_create_point(m_part, at, &point));
    struct Case {
        const char* name;
        tag_t point, body;
    } cases[] = {
        {"a body given as the point", m_bodyB, m_bodyA},
        {"a point given as the body", point, point},
        {"no body", point, NULL_TAG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is a marker: a refused call must leave the output as it was.
        tag_t region = 7;
        EXPECT_EQ(ERROR_INVALID_ARGUMENT, XJA_PART_create_region(m_part, c.point, c.body, &region));
        EXPECT_EQ(7u, region);
    }
    EXPECT_NE(0, XJA_OBJECT_LIST_append(m_list, NULL_TAG));
    EXPECT_EQ(0, m_list->GetCount());
}

}  // namespace
