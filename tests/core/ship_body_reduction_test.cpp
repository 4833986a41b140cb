// Reducing body lists by layer, role, history and part.
#include <gtest/gtest.h>

#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship_fixture.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// The element part holds five bodies made in the order design, manufacturing, marking, plain and
// hidden. The tests for the earliest body and for history rely on that order, so a new body
// belongs at the end.
class ShipReduction : public ::testing::Test {
protected:
    void SetUp() override {
        // The element part is made second, so that its tag sorts after the other part's.
        m_other = ShipFx::NewPart("reduction_other");
        m_otherBody = ShipFx::BodyOf(ShipFx::MakeBox(m_other, 10, 10, 10));
        m_element = ShipFx::NewPart("reduction_element");
        m_designRecord = ShipFx::MakeBox(m_element, 10, 10, 10);
        m_mfgRecord = ShipFx::MakeBox(m_element, 10, 10, 10);
        m_design = role(ShipFx::BodyOf(m_designRecord), "designbody");
        m_mfg = role(ShipFx::BodyOf(m_mfgRecord), "ManufacturingBody");
        m_marking = role(ShipFx::BodyOf(ShipFx::MakeBox(m_element, 1, 1, 1)), "Marking");
        m_plain = ShipFx::BodyOf(ShipFx::MakeBox(m_element, 1, 1, 1));
        m_hidden = ShipFx::BodyOf(ShipFx::MakeBox(m_element, 1, 1, 1));
        PART_set_layer(m_hidden, PART_LAYER_HIDDEN);
    }
    void TearDown() override { PART_close_all(); }
    // Returns the body it was given, so that a body can be marked and stored in one expression.
    static tag_t role(tag_t body, const char* value) {
        SHIP_UTILS_SetAttributeValue(body, "MK_TYPE", value);
        return body;
    }
    PART_part *m_other = nullptr, *m_element = nullptr;
    FEATURE_RECORD *m_designRecord = nullptr, *m_mfgRecord = nullptr;
    tag_t m_otherBody = 0, m_design = 0, m_mfg = 0, m_marking = 0, m_plain = 0, m_hidden = 0;
};

// Flag 0 returns the input untouched. The other flags group the bodies by part in tag order, which
// moves m_otherBody ahead of m_design although it came second.
TEST_F(ShipReduction, FlagsFilterByLayerAndRoleThenReduceEachPartInPartOrder) {
    // m_design is listed twice on purpose. The filters keep both entries, as with flag 1, while
    // the reduction to the earliest body with flag 2 leaves one.
    std::vector<tag_t> input = {m_design, m_otherBody, m_mfg, m_marking, m_plain, m_hidden, m_design};
    struct Case {
        int flags;
        std::vector<tag_t> expected;
    } cases[] = {
        {0, input},
        {1, {m_otherBody, m_design, m_mfg, m_marking, m_plain, m_design}},
        {4, {m_otherBody, m_design, m_marking, m_plain, m_hidden, m_design}},
        {8, {m_mfg}},
        {12, {m_otherBody, m_design, m_mfg, m_plain, m_hidden, m_design}},
        {16, {m_otherBody, m_mfg}},
        {16 | 8, {m_otherBody, m_mfg}},  // bit 16 turns the role filter off
        {19, {m_otherBody, m_mfg}},
        {2, {m_otherBody, m_design}},
        {2 | 4, {m_otherBody, m_design}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReduceBodyVector(0, c.flags, nullptr, input), c.expected) << "flags " << c.flags;
}

// The body made by the record itself goes too: with m_mfgRecord both m_mfg and the later m_marking
// are dropped. m_otherBody stays, because the record's history says nothing about another part.
TEST_F(ShipReduction, BodiesMadeAfterTheRecordInItsOwnPartAreDropped) {
    std::vector<tag_t> input = {m_otherBody, m_design, m_mfg, m_marking};
    EXPECT_EQ(ReduceBodyVector(0, 1, m_mfgRecord, input), (std::vector<tag_t>{m_otherBody, m_design}));
    EXPECT_EQ(ReduceBodyVector(0, 1, nullptr, input), input);
}

TEST_F(ShipReduction, TheEarliestBodyKeepsAllItsOccurrences) {
    PART_part* assembly = ShipFx::NewPart("reduction_assembly");
    ASSY_create_component(assembly, PART_ask_name(m_element).utf8_str(), nullptr);
    ASSY_create_component(assembly, PART_ask_name(m_element).utf8_str(), nullptr);
    std::vector<tag_t> components = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly));
    tag_t design1 = OCC_find_occurrence(components[0], m_design);
    tag_t design2 = OCC_find_occurrence(components[1], m_design);
    tag_t later = OCC_find_occurrence(components[0], m_plain);
    // The later body comes first in the list but was made after the design body, so creation order
    // decides and not list order. Both occurrences of the design body share that earliest place,
    // and both stay.
    EXPECT_EQ(ReduceBodyVector(0, 2, nullptr, {later, design1, design2}), (std::vector<tag_t>{design1, design2}));
    // A group of one body is left as it is.
    EXPECT_EQ(ReduceBodyVector(0, 2, nullptr, {later}), std::vector<tag_t>{later});
}

// Calls the single steps directly on a group, without the flags and the grouping that
// ReduceBodyVector puts around them.
TEST_F(ShipReduction, StepsWorkOnGroupsOfTwoOrMore) {
    std::vector<tag_t> group = {m_marking};
    SHIP_UTILS_prefer_manufacturing_bodies(group);
    EXPECT_EQ(group, std::vector<tag_t>{m_marking});
    group = {m_design, m_plain};
    SHIP_UTILS_prefer_manufacturing_bodies(group);  // no manufacturing body: unchanged
    EXPECT_EQ(group, (std::vector<tag_t>{m_design, m_plain}));
    // The design body stands last in the list but was made first, so it is the one kept.
    group = {m_plain, m_mfg, m_design};
    SHIP_UTILS_keep_earliest_body(group);
    EXPECT_EQ(group, std::vector<tag_t>{m_design});
    // The zero tag is skipped and forms no group. Two groups remain, and the first belongs to the
    // other part because its tag sorts lower.
    auto groups = SHIP_UTILS_group_bodies_by_part(1, nullptr, {m_design, 0, m_otherBody});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.begin()->second, std::vector<tag_t>{m_otherBody});
}

}  // namespace
