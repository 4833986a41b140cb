// The end-cut temporary attribute on the faces and edges of a block: missing
// values, partial writes that keep the other slots, short stored fields, dead
// entities and removal from a body.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace {

using kt::CodeOf;

// The block measures 0.2 by 0.012 by 1.0. The caller owns the returned body and has to delete it.
tag_t MakeBlock() {
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = NULL_TAG;
    QG_BODY_create_solid_block(0.2, 0.012, 1.0, &frame, &body);
    return body;
}

// One snapshot of all six stored values, so that a write which disturbs a neighbouring slot fails
// the comparison even when its own slot is right.
struct Slots {
    tag_t source, curve;
    int label;
    bool deleteAfter, straight, clearance;
    bool operator==(const Slots& o) const {
        return source == o.source && curve == o.curve && label == o.label && deleteAfter == o.deleteAfter &&
               straight == o.straight && clearance == o.clearance;
    }
};
// The initialisers follow the declaration order of Slots. The two tags share a type, so swapping
// them would still compile and mix up source and curve.
Slots Read(tag_t e) {
    return {SHIP_ENDCUT_ATTR_ask_source_entity(e),    SHIP_ENDCUT_ATTR_ask_sketch_curve(e),
            SHIP_ENDCUT_ATTR_ask_tool_label(e),       SHIP_ENDCUT_ATTR_is_delete_after_boolean(e),
            SHIP_ENDCUT_ATTR_is_straight_cut(e),      SHIP_ENDCUT_ATTR_is_clearance_face(e)};
}
// Lets a failed EXPECT_EQ print the slot values; gtest finds it because it sits in the same
// namespace as Slots.
std::ostream& operator<<(std::ostream& os, const Slots& s) {
    return os << "{" << s.source << "," << s.curve << "," << s.label << "," << s.deleteAfter << "," << s.straight
              << "," << s.clearance << "}";
}

// Each test gets its own block, so attributes written by one test can't reach the next. The face
// and edge tags are collected once and go dead with the body.
class EndCutAttr : public ::testing::Test {
protected:
    void SetUp() override {
        body = MakeBlock();
        faces = kt::Faces(body);
        edges = kt::Edges(body);
        // The table test gives faces 0 to 4 to its five cases and keeps face 5 as the untouched
        // one, so fewer faces would index past the end.
        ASSERT_EQ(faces.size(), 6u);
    }
    void TearDown() override {
        // A test that deletes the body itself sets the tag to null, which keeps this from deleting
        // it twice.
        if (body) QG_ENTITY_delete(1, &body);
    }
    tag_t body = NULL_TAG;
    std::vector<tag_t> faces, edges;
};

// Each setter changes its own slots only, on top of whatever was there.
TEST_F(EndCutAttr, WritesKeepTheOtherSlots) {
    // A missing label reads -1, while the other slots read 0 or false when missing. Only the label
    // can tell "never written" from "stored as zero".
    const Slots none{0, 0, -1, false, false, false};
    struct Case {
        const char* what;
        std::function<void(tag_t)> write;
        Slots expected;
    } cases[] = {
        {"nothing", [](tag_t) {}, none},
        // Once written, every slot is stored: the label reads 0, not missing.
        {"source", [](tag_t e) { SHIP_ENDCUT_ATTR_set_source_entity(e, 77); }, {77, 0, 0, false, false, false}},
        {"source then label",
         [](tag_t e) {
             SHIP_ENDCUT_ATTR_set_source_entity(e, 77);
             // This setter fills two slots in one call: 30 becomes the label and 501 the sketch
             // curve.
             SHIP_ENDCUT_ATTR_set_tool_label(e, 30, 501);
         },
         {77, 501, 30, false, false, false}},
        {"flags then label",
         [](tag_t e) {
             SHIP_ENDCUT_ATTR_set_delete_after_boolean(e);
             SHIP_ENDCUT_ATTR_set_straight_cut(e, true);
             SHIP_ENDCUT_ATTR_set_clearance_face(e);
             // Writing zeros last shows that the three flags set before survive a label write.
             SHIP_ENDCUT_ATTR_set_tool_label(e, 0, 0);
         },
         {0, 0, 0, true, true, true}},
        {"straight cut cleared",
         [](tag_t e) {
             SHIP_ENDCUT_ATTR_set_straight_cut(e, true);
             SHIP_ENDCUT_ATTR_set_source_entity(e, 5);
             // Clearing the flag leaves the attribute in place: source 5 stays, and the label
             // reads 0 rather than -1.
             SHIP_ENDCUT_ATTR_set_straight_cut(e, false);
         },
         {5, 0, 0, false, false, false}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        tag_t face = faces[i];
        // Case i writes to face i, so every case starts from a face without the attribute. A sixth
        // case would use up face 5, which is checked as untouched below.
        cases[i].write(face);
        EXPECT_EQ(Read(face), cases[i].expected) << cases[i].what;
    }
    // The other faces and the edges were never touched.
    EXPECT_EQ(Read(faces[5]), none);
    EXPECT_EQ(Read(edges[0]), none);
}

// A field stored short by someone else reads as missing beyond its end and
// is padded with zeros by the next write.
TEST_F(EndCutAttr, ShortFieldsReadAsMissingAndArePadded) {
    tag_t face = faces[0];
    // Passing true creates the attribute when the face has none; asking again must return the same
    // tag, not a second attribute.
    tag_t attrib = SHIP_ENDCUT_ATTR_ask_attribute(face, true);
    ASSERT_NE(attrib, NULL_TAG);
    EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_attribute(face, true), attrib);
    const int two[] = {9, 8};
    // Leaves field 0 with two integers, source 9 and curve 8, so the label and the flags lie
    // beyond its end.
    QG_ATTRIB_set_ints(attrib, 0, 2, two);
    EXPECT_EQ(Read(face), (Slots{9, 8, -1, false, false, false}));
    // The clearance flag is the last slot, index 5, so this write has to fill indices 2 to 4 with
    // zeros. That turns the label from -1 into 0.
    SHIP_ENDCUT_ATTR_set_clearance_face(face);
    EXPECT_EQ(Read(face), (Slots{9, 8, 0, false, false, true}));
    int n = 0;
    int* values = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &values);
    EXPECT_EQ(std::vector<int>(values, values + n), (std::vector<int>{9, 8, 0, 0, 0, 1}));
    // The array from the query belongs to the caller.
    SM_free(values);
}

TEST_F(EndCutAttr, BodyWideWritesAndRemoval) {
    SHIP_ENDCUT_ATTR_set_straight_cut_on_body(body);
    for (tag_t f : faces) EXPECT_TRUE(SHIP_ENDCUT_ATTR_is_straight_cut(f));
    // The edges get the attribute too, so the removal below has to reach both faces and edges.
    for (tag_t e : edges) SHIP_ENDCUT_ATTR_set_source_entity(e, 3);

    // A null body is accepted and removes nothing, as the flag still set on face 0 shows.
    SHIP_ENDCUT_ATTR_remove_all(NULL_TAG);
    EXPECT_TRUE(SHIP_ENDCUT_ATTR_is_straight_cut(faces[0]));

    SHIP_ENDCUT_ATTR_remove_all(body);
    // Passing false asks without creating; with true the query itself would make a new attribute
    // and the check could not hold.
    for (tag_t f : faces) EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_attribute(f, false), NULL_TAG);
    for (tag_t e : edges) EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_attribute(e, false), NULL_TAG);
}

TEST_F(EndCutAttr, DeadEntitiesAndForeignClasses) {
    tag_t face = faces[0];
    QG_ENTITY_delete(1, &body);
    body = NULL_TAG;
    // Flags on dead entities are skipped quietly; reads give missing values.
    EXPECT_EQ(CodeOf([&] { SHIP_ENDCUT_ATTR_set_clearance_face(face); }), 0);
    // The body tag was set to null above, so this call covers a null body.
    EXPECT_EQ(CodeOf([&] { SHIP_ENDCUT_ATTR_set_straight_cut_on_body(body); }), 0);
    EXPECT_EQ(Read(face), (Slots{0, 0, -1, false, false, false}));
    // Any other write needs an attribute.
    EXPECT_EQ(CodeOf([&] { SHIP_ENDCUT_ATTR_set_tool_label(face, 20, 0); }), MODL_ERR_NO_ATTRIBUTE);

    tag_t block = MakeBlock();
    // A vertex is alive but can't carry this attribute: the write raises the same code as on the
    // dead face, and the read gives null.
    std::vector<tag_t> vertices = kt::Vertices(block);
    ASSERT_FALSE(vertices.empty());
    EXPECT_EQ(CodeOf([&] { SHIP_ENDCUT_ATTR_set_source_entity(vertices[0], 1); }), MODL_ERR_NO_ATTRIBUTE);
    EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_source_entity(vertices[0]), NULL_TAG);
    // This block is not the fixture's body, so TearDown would not delete it.
    QG_ENTITY_delete(1, &block);
}

}  // namespace
