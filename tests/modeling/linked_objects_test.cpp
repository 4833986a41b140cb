// Linked points, directions, curves and edges: an object of another part
// kept in the link's part, following its source through edits, saving and
// loading both parts; a source that is gone or whose part is not loaded
// leaves the link's object as it was; sources that cannot be linked leave
// the target part untouched.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/link_objects.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"
#include "vemo/update.h"

namespace linked_objects_test {

using namespace Vemo;
using Vec = std::array<double, 3>;

Vec PointOf(tag_t point) {
    Vec v{-1, -1, -1};
    POINT_ask(point, v.data());
    return v;
}

// A direction's unit vector followed by its origin.
std::array<double, 6> DirectionOf(tag_t dirr) {
    std::array<double, 6> v{};
    DIRR_ask_direction(dirr, v.data());
    DIRR_ask_origin(dirr, v.data() + 3);
    return v;
}

// The two ends of a curve or an edge (part units).
std::array<double, 6> EndsOf(tag_t curve) {
    std::array<double, 6> v{};
    EVC_p_t evc = nullptr;
    if (EVC_initialize(curve, &evc)) return v;
    double limits[2];
    EVC_ask_curve_limits(evc, limits);
    EVC_evaluate(evc, 0, limits[0], v.data(), nullptr);
    EVC_evaluate(evc, 0, limits[1], v.data() + 3, nullptr);
    EVC_free(evc);
    return v;
}

// What the link's object is now, as six numbers, by the link's kind.
std::array<double, 6> ValueOf(int kind, tag_t object) {
    if (kind == FERREL_LINK_POINT) {
        Vec p = PointOf(object);
        return {p[0], p[1], p[2], 0, 0, 0};
    }
    if (kind == FERREL_LINK_DIRECTION) return DirectionOf(object);
    return EndsOf(object);
}

void ExpectNear(const std::array<double, 6>& a, const std::array<double, 6>& b, const std::string& what) {
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-6 * (1 + std::abs(b[i]))) << what << " [" << i << "]";
}

class LinkedObjects : public ::testing::Test {
protected:
    // The source part: a block 0..100 x 0..50 x 0..20, a point of a point
    // feature, two points of no feature, a direction and a line; the
    // target part is the work part.
    void SetUp() override {
        PART_close_all();
        m_sourcePath = ::testing::TempDir() + "objects_source.prt";
        m_targetPath = ::testing::TempDir() + "objects_target.prt";
        std::remove(m_sourcePath.c_str());
        std::remove(m_targetPath.c_str());
        m_source = PART_create_part(m_sourcePath.c_str(), PART_UNITS_METRIC);
        const double lo[3] = {0, 0, 0}, hi[3] = {100, 50, 20};
        m_block = BLOCK_create(PART_ask_cm_part_of_part_p(m_source), BLOCK_KIND_TWO_POINTS, lo, hi);
        const double a[3] = {10, 20, 30}, b[3] = {1, 2, 3}, c[3] = {4, 5, 6};
        m_featurePoint = POINT_create(a);
        PNTF_create(PART_ask_cm_part_of_part_p(m_source), m_featurePoint);
        POINT_create(b);
        m_freePoint = POINT_create(c);
        const double up[3] = {0, 0, 2}, at[3] = {5, 5, 5};
        m_direction = DIRR_create_doubles(at, up);
        const double s[3] = {0, 0, 0}, e[3] = {100, 0, 0};
        m_line = CURVE_create_line(s, e);
        m_edge = EdgeAt(100, 25, 20);
        m_target = PART_create_part(m_targetPath.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }

    // The block's edge whose middle lies at the point.
    tag_t EdgeAt(double x, double y, double z) const {
        for (tag_t edge : BODY_ask_edges(FREC_ask_body(m_block))) {
            const std::array<double, 6> ends = EndsOf(edge);
            if (std::abs((ends[0] + ends[3]) / 2 - x) < 1e-6 && std::abs((ends[1] + ends[4]) / 2 - y) < 1e-6 &&
                std::abs((ends[2] + ends[5]) / 2 - z) < 1e-6)
                return edge;
        }
        return NULL_TAG;
    }
    std::vector<FEATURE_RECORD*> TargetLinks(PART_part* target) const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(target)))
            if (FERREL_ask_object_link_kind(r)) out.push_back(r);
        return out;
    }
    // Rebuilds the source part as its own update does.
    void UpdateSource(PART_part* source) {
        PART_part* work = CONTEXT_ask_work_part();
        CONTEXT_set_work_part_quiet(source);
        UPDATE_do_update();
        CONTEXT_set_work_part_quiet(work);
    }

    std::string m_sourcePath, m_targetPath;
    PART_part* m_source = nullptr;
    PART_part* m_target = nullptr;
    FEATURE_RECORD* m_block = nullptr;
    tag_t m_featurePoint = NULL_TAG, m_freePoint = NULL_TAG, m_direction = NULL_TAG, m_line = NULL_TAG,
          m_edge = NULL_TAG;
};

TEST_F(LinkedObjects, EachKindFollowsItsSourceThroughEditsSavingAndLoading) {
    ASSERT_NE(m_edge, NULL_TAG);
    struct Case {
        const char* what;
        tag_t source;
        int kind;
        std::array<double, 6> first, edited;
    } cases[] = {
        {"point of a point feature", m_featurePoint, FERREL_LINK_POINT, {10, 20, 30, 0, 0, 0}, {11, 21, 31, 0, 0, 0}},
        {"point of no feature", m_freePoint, FERREL_LINK_POINT, {4, 5, 6, 0, 0, 0}, {7, 8, 9, 0, 0, 0}},
        {"direction", m_direction, FERREL_LINK_DIRECTION, {0, 0, 1, 5, 5, 5}, {1, 0, 0, 5, 5, 5}},
        {"line", m_line, FERREL_LINK_CURVE, {0, 0, 0, 100, 0, 0}, {0, 0, 0, 100, 30, 0}},
        {"edge of a block", m_edge, FERREL_LINK_EDGE, {100, 0, 20, 100, 50, 20}, {200, 0, 40, 200, 60, 40}},
    };
    std::vector<FEATURE_RECORD*> links;
    std::vector<tag_t> copies;
    for (const Case& c : cases) {
        EXPECT_EQ(FERREL_ask_object_link_kind_of(c.source), c.kind) << c.what;
        FEATURE_RECORD* link = nullptr;
        ASSERT_EQ(FERREL_create_linked_object(m_target, c.source, &link), 0) << c.what;
        EXPECT_EQ(FERREL_ask_object_link_kind(link), c.kind) << c.what;
        EXPECT_EQ(FERREL_ask_object_link_source(link), c.source) << c.what;
        tag_t copy = FERREL_ask_linked_object(link);
        ASSERT_NE(copy, NULL_TAG) << c.what;
        EXPECT_EQ(PART_ask_part_of_object(copy), m_target) << c.what;
        EXPECT_EQ(FERREL_ask_object_link_of(copy), link) << c.what;
        // An edge runs either way along its curve.
        std::array<double, 6> v = ValueOf(c.kind, copy);
        if (c.kind == FERREL_LINK_EDGE && v[1] > v[4]) v = {v[3], v[4], v[5], v[0], v[1], v[2]};
        ExpectNear(v, c.first, c.what);
        links.push_back(link);
        copies.push_back(copy);
    }

    // The sources change in their own part: the links follow after the update, keeping their objects.
    const double p1[3] = {11, 21, 31}, p2[3] = {7, 8, 9}, x[3] = {3, 0, 0}, end[3] = {100, 30, 0};
    POINT_set_position(m_featurePoint, p1);
    POINT_set_position(m_freePoint, p2);
    DIRR_set_direction(m_direction, x);
    CURVE_set_line_end(m_line, end);
    const double lo[3] = {0, 0, 0}, hi[3] = {200, 60, 40};
    BLOCK_edit(m_block, BLOCK_KIND_TWO_POINTS, lo, hi);
    UpdateSource(m_source);
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(FERREL_ask_linked_object(links[i]), copies[i]) << cases[i].what;
        std::array<double, 6> v = ValueOf(cases[i].kind, copies[i]);
        if (cases[i].kind == FERREL_LINK_EDGE && v[1] > v[4]) v = {v[3], v[4], v[5], v[0], v[1], v[2]};
        ExpectNear(v, cases[i].edited, cases[i].what);
    }

    // Both parts saved and loaded again (new tags): each link finds its own
    // source, and still follows it.
    PART_save(m_source);
    PART_save(m_target);
    PART_close_all();
    PART_part* source = PART_open(m_sourcePath.c_str());
    PART_part* target = PART_open(m_targetPath.c_str());
    std::vector<FEATURE_RECORD*> loaded = TargetLinks(target);
    ASSERT_EQ(loaded.size(), links.size());
    tag_t freePoint = NULL_TAG;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        ASSERT_EQ(FERREL_ask_object_link_kind(loaded[i]), cases[i].kind);
        tag_t from = FERREL_ask_object_link_source(loaded[i]);
        ASSERT_NE(from, NULL_TAG) << cases[i].what;
        EXPECT_EQ(PART_ask_part_of_object(from), source) << cases[i].what;
        std::array<double, 6> v = ValueOf(cases[i].kind, FERREL_ask_linked_object(loaded[i]));
        if (cases[i].kind == FERREL_LINK_EDGE) {
            if (v[1] > v[4]) v = {v[3], v[4], v[5], v[0], v[1], v[2]};
        } else {
            ExpectNear(ValueOf(cases[i].kind, from), cases[i].edited, cases[i].what);
        }
        ExpectNear(v, cases[i].edited, cases[i].what);
        if (i == 1) freePoint = from;
    }
    const double p3[3] = {-1, -2, -3};
    POINT_set_position(freePoint, p3);
    UpdateSource(source);
    ExpectNear(ValueOf(FERREL_LINK_POINT, FERREL_ask_linked_object(loaded[1])), {-1, -2, -3, 0, 0, 0},
               "reloaded point of no feature");

    // Without its source part a link finds nothing and keeps what it has.
    PART_close(source);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(FERREL_ask_object_link_source(loaded[i]), NULL_TAG) << cases[i].what;
        const tag_t copy = FERREL_ask_linked_object(loaded[i]);
        const std::array<double, 6> before = ValueOf(cases[i].kind, copy);
        EXPECT_EQ(CM_apply_frec(loaded[i], true), FERREL_ERR_SOURCE_LOST) << cases[i].what;
        EXPECT_EQ(FERREL_ask_linked_object(loaded[i]), copy) << cases[i].what;
        ExpectNear(ValueOf(cases[i].kind, copy), before, cases[i].what);
    }
}

TEST_F(LinkedObjects, SourcesThatCannotBeLinkedLeaveTheTargetAsItWas) {
    PART_part* work = CONTEXT_ask_work_part();
    CONTEXT_set_work_part_quiet(m_source);
    const double at[3] = {9, 9, 9};
    tag_t gone = POINT_create(at);
    OM_delete_object(OM::TAG_ask_pointer_of_tag(gone));
    CONTEXT_set_work_part_quiet(work);
    struct Case {
        const char* what;
        PART_part* target;
        tag_t source;
        int code;
    } cases[] = {
        {"no source", m_target, NULL_TAG, FERREL_ERR_SOURCE_LOST},
        {"a deleted point", m_target, gone, FERREL_ERR_SOURCE_LOST},
        {"a body", m_target, FREC_ask_body(m_block), FERREL_ERR_BAD_SOURCE},
        {"a feature", m_target, OM_ask_object_tag(m_block), FERREL_ERR_BAD_SOURCE},
        {"no target", nullptr, m_freePoint, FERREL_ERR_NO_TARGET},
    };
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_target)).size();
    const std::size_t objects = OM::OM_ask_partition_objects(PART_ask_partition(m_target)).size();
    for (const Case& c : cases) {
        FEATURE_RECORD* link = reinterpret_cast<FEATURE_RECORD*>(1);
        EXPECT_EQ(FERREL_create_linked_object(c.target, c.source, &link), c.code) << c.what;
        EXPECT_EQ(link, nullptr) << c.what;
    }
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_target)).size(), records);
    EXPECT_EQ(OM::OM_ask_partition_objects(PART_ask_partition(m_target)).size(), objects);
}

// A point of the source renumbered by a deletion before it: the link goes
// on following the point it copied in this session, and its stored place
// follows on the next build so that a reload finds it too.
TEST_F(LinkedObjects, APointOfNoFeatureIsFollowedWhenThePointsBeforeItGo) {
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_object(m_target, m_freePoint, &link), 0);
    PART_part* work = CONTEXT_ask_work_part();
    CONTEXT_set_work_part_quiet(m_source);
    for (tag_t p : OBJ_ask_objects_of_type(m_source, OBJ_TYPE_POINT))
        if (p != m_freePoint && p != m_featurePoint) OM_delete_object(OM::TAG_ask_pointer_of_tag(p));
    CONTEXT_set_work_part_quiet(work);
    EXPECT_EQ(FERREL_ask_object_link_source(link), m_freePoint);
    const double moved[3] = {40, 41, 42};
    POINT_set_position(m_freePoint, moved);
    UpdateSource(m_source);
    PART_save(m_source);
    PART_save(m_target);
    PART_close_all();
    PART_open(m_sourcePath.c_str());
    PART_part* target = PART_open(m_targetPath.c_str());
    std::vector<FEATURE_RECORD*> loaded = TargetLinks(target);
    ASSERT_EQ(loaded.size(), 1u);
    ExpectNear(ValueOf(FERREL_LINK_POINT, FERREL_ask_object_link_source(loaded[0])), {40, 41, 42, 0, 0, 0},
               "source after reload");
    ExpectNear(ValueOf(FERREL_LINK_POINT, FERREL_ask_linked_object(loaded[0])), {40, 41, 42, 0, 0, 0},
               "copy after reload");
}

// A target part in inches takes the millimetre source's positions in its
// own units, and keeps them so through an edit of the source.
TEST_F(LinkedObjects, PositionsAreCarriedIntoTheTargetPartsUnits) {
    const std::string inchPath = ::testing::TempDir() + "objects_inch.prt";
    std::remove(inchPath.c_str());
    PART_part* inch = PART_create_part(inchPath.c_str(), PART_UNITS_ENGLISH);
    FEATURE_RECORD* pointLink = nullptr;
    FEATURE_RECORD* directionLink = nullptr;
    ASSERT_EQ(FERREL_create_linked_object(inch, m_freePoint, &pointLink), 0);
    ASSERT_EQ(FERREL_create_linked_object(inch, m_direction, &directionLink), 0);
    ExpectNear(ValueOf(FERREL_LINK_POINT, FERREL_ask_linked_object(pointLink)),
               {4 / 25.4, 5 / 25.4, 6 / 25.4, 0, 0, 0}, "point");
    ExpectNear(DirectionOf(FERREL_ask_linked_object(directionLink)), {0, 0, 1, 5 / 25.4, 5 / 25.4, 5 / 25.4},
               "direction");
    const double moved[3] = {254, 0, -25.4};
    POINT_set_position(m_freePoint, moved);
    UpdateSource(m_source);
    ExpectNear(ValueOf(FERREL_LINK_POINT, FERREL_ask_linked_object(pointLink)), {10, 0, -1, 0, 0, 0},
               "moved point");
}

}  // namespace linked_objects_test
