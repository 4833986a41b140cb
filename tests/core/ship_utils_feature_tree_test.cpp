// What objects depend on, the model children of feature trees, and removing
// sub-features with their uses of body references, on a small history.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_tree.h"
#include "vemo/jam.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Builds a small feature history, an owner with three sub-features of which the middle one has a
// sub-feature of its own, and checks how objects are traced to the records behind them, how a
// tree's bodies and curves are gathered and how sub-features are removed. Results arrive in OM
// sets; members copies one into a sorted set, treating null as empty, so most comparisons ignore
// order. Sets made along the way are kept in m_sets and deleted in teardown before the parts are
// closed.
std::set<tag_t> members(const OM::Set* s) { return s ? std::set<tag_t>(s->Members().begin(), s->Members().end()) : std::set<tag_t>{}; }

class ShipFeatureTree : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = ShipFx::NewPart("tree");
        m_owner = ShipFx::MakeBox(m_part, 100, 10, 10);
        for (int i = 0; i < 3; ++i) m_subs.push_back(ShipFx::MakeBox(m_part, 10 + i, 10, 10));
        for (FEATURE_RECORD* s : m_subs) FREC_add_sub_feature(m_owner, s);
        m_nested = ShipFx::MakeBox(m_part, 1, 1, 1);
        // Nesting under the middle sub-feature gives the tree a second level, which the gathering
        // and removal tests rely on.
        FREC_add_sub_feature(m_subs[1], m_nested);
    }
    void TearDown() override {
        for (OM::Set* s : m_sets) OM_delete_object(s);
        PART_close_all();
    }
    // Makes a line of length 10 along y at the given x and links it to the record, so that it
    // counts as a curve of that feature.
    tag_t curveOf(FEATURE_RECORD* record, double x) {
        double a[3] = {x, 0, 0}, b[3] = {x, 10, 0};
        tag_t c = CURVE_create_line(a, b);
        es_dcurve_create_link_rec(c, ShipFx::TagOf(record));
        return c;
    }
    // Each set is recorded as it is made, so a test need not delete it and teardown finds it even
    // after a failed check.
    OM::Set* newSet() {
        m_sets.push_back(OM::OM_create_set());
        return m_sets.back();
    }
    PART_part* m_part = nullptr;
    FEATURE_RECORD *m_owner = nullptr, *m_nested = nullptr;
    std::vector<FEATURE_RECORD*> m_subs;
    std::vector<OM::Set*> m_sets;
};

TEST_F(ShipFeatureTree, AnObjectBringsTheRecordThatMadeItOrItsInputs) {
    tag_t line = curveOf(m_owner, 0);
    // The line is put to sleep and condemned before it is traced. The query must still reach its
    // record and leave both states unchanged, which the last two checks confirm.
    RM_set_sleep_state(line, 1);
    RM_condemn_entity(line);
    tag_t body = FREC_ask_body(m_subs[0]);
    std::vector<tag_t> faces = BODY_ask_faces(body);
    tag_t collector = SC_create_face_collector();
    SC_add_faces_rule(collector, {faces[0], faces[1]});
    tag_t section = SC_create_section();
    SC_section_add_element(section, {line});
    // A selection of a selection of the line, and a list holding a body.
    SELECT_OBJECT* inner = SELECT_create_object();
    inner->SetValue(line);
    SELECT_OBJECT* outer = SELECT_create_object();
    outer->SetValue(OM_ask_object_tag(inner));
    SELECT_OBJECT_list* list = SELECT_create_object_list();
    list->Add(body);
    list->Add(OM_ask_object_tag(outer));
    // The expected sets show where the tracing stops. Selections are replaced by what they hold
    // and do not appear themselves. A line or body brings its record, but a collector or section
    // brings only its direct inputs: the section gives the line and not the owner.
    struct Case {
        const char* what;
        tag_t object;
        std::set<tag_t> expected;
    } cases[] = {
        {"a selection of a selection", OM_ask_object_tag(outer), {line, ShipFx::TagOf(m_owner)}},
        {"a selection list", OM_ask_object_tag(list), {body, ShipFx::TagOf(m_subs[0]), line, ShipFx::TagOf(m_owner)}},
        {"a sleeping, condemned line", line, {line, ShipFx::TagOf(m_owner)}},
        {"a body", body, {body, ShipFx::TagOf(m_subs[0])}},
        {"a collector", collector, {collector, faces[0], faces[1]}},
        {"a section", section, {section, line}},
        {"no object", NULL_TAG, {}},
    };
    for (const Case& c : cases) {
        OM::Set* set = newSet();
        SHIP_UTILS_add_object_and_parents_to_set(c.object, set);
        EXPECT_EQ(members(set), c.expected) << c.what;
    }
    EXPECT_EQ(RM_ask_sleep_state(line), 1);  // put back as it was
    EXPECT_EQ(RM_ask_condemned_state(line), 1);
}

TEST_F(ShipFeatureTree, ChildrenOfATreeComeFromEveryLevel) {
    tag_t ownerCurve = curveOf(m_owner, 0);
    tag_t nestedCurve = curveOf(m_nested, 5);
    OM::Set* set = nullptr;
    // The set is made by the query and handed over to the caller, so it goes into m_sets for
    // teardown.
    SHIP_UTILS_ask_rm_children_of_feature_tree(m_owner, &set);
    ASSERT_NE(set, nullptr);
    m_sets.push_back(set);
    // Seven members in all: the bodies of the owner, the three sub-features and the nested one,
    // and the two curves.
    std::set<tag_t> expected = {FREC_ask_body(m_owner), ownerCurve, nestedCurve, FREC_ask_body(m_nested)};
    for (FEATURE_RECORD* s : m_subs) expected.insert(FREC_ask_body(s));
    EXPECT_EQ(members(set), expected);
    // The sub-features come last to first, each after its own children.
    EXPECT_EQ(set->Members().front(), FREC_ask_body(m_owner));
    // The comparison above ignores order, so the position is read from the set itself: the last
    // sub-feature's body comes before those of the other two.
    EXPECT_EQ(set->Members()[2], FREC_ask_body(m_subs[2]));

    OM::Set* curves = nullptr;
    SHIP_UTILS_add_dependent_curves_to_set(m_subs[0], &curves);
    EXPECT_EQ(curves, nullptr);  // no curves: no set made
    // The pointer is still null here, so the set is made on the first curve found.
    SHIP_UTILS_add_dependent_curves_to_set(m_nested, &curves);
    ASSERT_NE(curves, nullptr);
    m_sets.push_back(curves);
    EXPECT_EQ(members(curves), std::set<tag_t>{nestedCurve});
}

TEST_F(ShipFeatureTree, RemovingSubFeaturesDropsTheirUsersAndDeletesThemAtTheNextUpdate) {
    // Another feature uses the body of the middle sub-feature.
    FEATURE_RECORD* user = ShipFx::MakeBox(m_part, 2, 2, 2);
    tag_t ref = FREC_ask_body_refs(m_subs[1]).at(0);
    // This gives the reference a second user besides the sub-feature, so the test can see whether
    // removal drops it.
    BREF_add_usedby_frec_to_bref(ref, user);

    // An index past the end, an index below -1 and a null owner must each leave the list of
    // sub-features unchanged.
    SHIP_UTILS_detach_brefs_of_feature_tree(m_owner, 5, false);  // three sub-features: nothing
    SHIP_UTILS_detach_brefs_of_feature_tree(m_owner, -2, false);
    SHIP_UTILS_detach_brefs_of_feature_tree(nullptr, 0, false);
    EXPECT_EQ(FREC_ask_sub_features(m_owner), m_subs);

    // Tags are taken while the records exist, because the update deletes them and their pointers
    // can no longer be used. A tag can still be looked up and then gives null.
    tag_t middle = ShipFx::TagOf(m_subs[1]), nested = ShipFx::TagOf(m_nested);
    SHIP_UTILS_detach_brefs_of_feature_tree(m_owner, 1, true);
    EXPECT_EQ(FREC_ask_sub_features(m_owner), (std::vector<FEATURE_RECORD*>{m_subs[0], m_subs[2]}));
    // The outside user is gone from the reference, while the sub-feature itself stays on it until
    // it is deleted.
    EXPECT_EQ(BREF_ask_all_frecs_of_bref(ref), std::vector<FEATURE_RECORD*>{m_subs[1]});
    EXPECT_TRUE(FREC_ask_sub_features(m_subs[1]).empty());  // its own sub-feature went first
    // Removing a sub-feature also marks the owner out of date.
    EXPECT_NE(FREC_ask_state(m_owner) & FREC_STATE_OUT_OF_DATE, 0);
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(middle), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(nested), nullptr);

    // Index -1 stands for all sub-features: the two that remain are removed in one call.
    SHIP_UTILS_detach_brefs_of_feature_tree(m_owner, -1, false);
    EXPECT_TRUE(FREC_ask_sub_features(m_owner).empty());
}

TEST_F(ShipFeatureTree, NoReferenceLinesWithoutProfilesOrFaces) {
    std::map<tag_t, FEATURE_RECORD*> created;
    // One call lacks faces and the other lacks profiles. Either is enough to return without adding
    // to the map.
    SHIP_UTILS_create_reference_lines({FREC_ask_body(m_owner)}, {}, m_owner, created);
    SHIP_UTILS_create_reference_lines({}, {BODY_ask_faces(FREC_ask_body(m_owner)).at(0)}, nullptr, created);
    EXPECT_TRUE(created.empty());
    // With both, the builder is asked for lines: a body is no grid plane, so
    // no part gets a feature and the commit's code comes back.
    std::size_t features = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size();
    // The call is expected to fail, so it runs inside CodeOf, which gives back the error code for
    // comparison.
    EXPECT_EQ(ShipFx::CodeOf([&] {
                  SHIP_UTILS_create_reference_lines({FREC_ask_body(m_owner)},
                                                    {BODY_ask_faces(FREC_ask_body(m_owner)).at(0)}, m_owner, created);
              }),
              672086);
    EXPECT_TRUE(created.empty());
    // The count was taken before the call, so an equal count shows that the failed commit leaves
    // no feature behind in the part.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size(), features);
}

}  // namespace
