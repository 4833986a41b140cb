// Objects: creation with defaults, tags and class checks, identifier-based
// setters, references and their clearing on deletion, owned sub-objects,
// lists, partitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../part/error_code.h"
#include "om_fixture.h"
#include "vemo/error.h"
#include "vemo/om.h"

using namespace Vemo::OM;
using Fx::Node;

namespace {

// Drives live objects of the Fx classes through the object model: a test makes nodes and leaves,
// changes them by attribute identifier or through their list members, and then compares the plain
// members with what the query functions answer. Calls expected to fail run inside lambdas given to
// CodeOf, whose result is compared with an error code. Tags are copied before a deletion, because
// afterwards a tag can still be looked up while the pointer cannot be used. The count of list
// objects and the current partition are shared by the whole process, so tests work from a baseline
// or restore what they change.
class OmObjects : public ::testing::Test {
protected:
    // GoogleTest runs this before each test, so the classes are asked for many times in one
    // process and RegisterClasses has to cope with being repeated.
    void SetUp() override { Fx::RegisterClasses(); }
};

TEST_F(OmObjects, CreationAppliesDefaultsAndGivesATag) {
    Node* n = Fx::NewNode();
    EXPECT_EQ(n->m_size, 1.5);
    EXPECT_EQ(n->m_level, 2);
    EXPECT_TRUE(n->m_on);
    // A list member starts as null; the list object appears with the first positive length.
    EXPECT_EQ(n->m_values, nullptr);
    tag_t t = OM_ask_object_tag(n);
    EXPECT_NE(t, NULL_TAG);
    EXPECT_EQ(n->ask_tag(), t);
    EXPECT_EQ(TAG_ask_pointer_of_tag(t), n);
    // The file name and line stand for a caller's position. A matching class, here a base class of
    // the node's, returns the tag unchanged.
    EXPECT_EQ(OM_check_tag_class("here.cpp", 12, t, TaggedObjectClassId), t);
    try {
        OM_check_tag_class("here.cpp", 12, t, Fx::LeafClassId);
        // Reached only if nothing was thrown; without it a check that accepts the wrong class
        // would pass this test.
        ADD_FAILURE() << "wrong class passed";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), OM_ERR_WRONG_CLASS);
        // The exception reports the position handed to the check, not the place that raised it.
        EXPECT_EQ(e.askFile(), "here.cpp");
        EXPECT_EQ(e.askLine(), 12);
        EXPECT_NE(e.askText().find("Fx::Node"), std::string::npos);
    }
    OM_delete_object(n);
    EXPECT_EQ(TAG_ask_pointer_of_tag(t), nullptr);
    EXPECT_FALSE(TAG_ask_tag_loaded(t));
    // A tag whose object is gone is an error, but NULL_TAG means no reference and passes through
    // unchanged on the next check.
    EXPECT_EQ(CodeOf([t] { OM_check_tag_class("here.cpp", 1, t, ObjectClassId); }), OM_ERR_DELETED_TAG);
    EXPECT_EQ(OM_check_tag_class("here.cpp", 1, NULL_TAG, ObjectClassId), NULL_TAG);
}

TEST_F(OmObjects, IdentifierSettersCheckAttributeKindAndRange) {
    Node* n = Fx::NewNode();
    OM_set_int(n, Node::m_levelAttId, 9);
    EXPECT_EQ(OM_ask_int(n, Node::m_levelAttId), 9);
    // The accepted levels run from 0 to 9: 9 was stored above and 10 is refused here, while -1 and
    // 0 are tried below.
    EXPECT_EQ(CodeOf([n] { OM_set_int(n, Node::m_levelAttId, 10); }), OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([n] { OM_set_double(n, Node::m_sizeAttId, -0.5); }), OM_ERR_ATTRIBUTE_OUT_OF_RANGE);
    // A refused value must not reach the member, so the 9 set first is still there.
    EXPECT_EQ(n->m_level, 9);
    // The kind is checked before any conversion: 1 would fit a double, but m_size is not an
    // integer attribute.
    EXPECT_EQ(CodeOf([n] { OM_set_int(n, Node::m_sizeAttId, 1); }), OM_ERR_BAD_ATTRIBUTE);
    Object* leaf = Fx::NewLeaf();
    // A leaf has no m_level; the identifier belongs to Node, so it must not be applied to an
    // object of an unrelated class.
    EXPECT_EQ(CodeOf([leaf] { OM_set_int(leaf, Node::m_levelAttId, 1); }), OM_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(CodeOf([n] { OM_set_int(n, AttributeId(), 1); }), OM_ERR_BAD_ATTRIBUTE);
    // Tests a value without an object and answers with a bool instead of raising an error.
    EXPECT_FALSE(CheckAttributeValue(Node::m_levelAttId, -1));
    EXPECT_TRUE(CheckAttributeValue(Node::m_levelAttId, 0));
    TEXT_p_t text = TEXT_create("Hull \xC3\xA5");
    OM_set_text(n, Node::m_titleAttId, text);
    // Freed before the title is read back, so the comparison holds only if the node keeps its own
    // copy.
    TEXT_free(text);
    EXPECT_STREQ(OM_ask_string(n, Node::m_titleAttId), "Hull \xC3\xA5");
    // A null text clears the title, which then reads as an empty string rather than null.
    OM_set_text(n, Node::m_titleAttId, nullptr);
    EXPECT_STREQ(OM_ask_string(n, Node::m_titleAttId), "");
    OM_delete_object(leaf);
    OM_delete_object(n);
}

TEST_F(OmObjects, DeletingATargetClearsPointersAndTwoWayTagsButNotOneWayTags) {
    Node* holder = Fx::NewNode();
    Node* target = Fx::NewNode();
    tag_t t = target->ask_tag();
    // m_link takes an object pointer, while the members below take a tag; the form with an index
    // sets one element of a fixed array.
    SetReferencedObject(holder, Node::m_linkAttId, target);
    SetReferencedObject(holder, Node::m_peerAttId, t);
    SetReferencedObject(holder, Node::m_looseAttId, t);
    SetReferencedObject(holder, Node::m_cornersAttId, 2, t);
    // The list needs its length first, since element 1 exists only from length 2 on.
    OM_set_array_length(holder, Node::m_friendsAttId, 2);
    holder->m_friends->SetTwoWayTagValue(Node::m_friendsAttId, 1, t);
    // The holder stays alive and is not called again, so the changes below have to come from the
    // deletion itself.
    OM_delete_object(target);
    EXPECT_EQ(holder->m_link, nullptr);
    EXPECT_EQ(holder->m_peer, NULL_TAG);
    EXPECT_EQ(holder->m_corners[2], NULL_TAG);
    EXPECT_EQ(holder->m_friends->GetValue(1), NULL_TAG);
    EXPECT_EQ(holder->m_loose, t);  // one-way: the tag stays and resolves to nothing
    EXPECT_EQ(TAG_ask_pointer_of_tag(holder->m_loose), nullptr);
    OM_delete_object(holder);
}

// The holders of a target: each live object holding a tracked reference to
// it once, the first and the later ones alike; none that let go of it or
// went; with a class, only holders of exactly that class.
TEST_F(OmObjects, HoldersOfATargetAreTheLiveObjectsStillHoldingIt) {
    Node* target = Fx::NewNode();
    const tag_t t = target->ask_tag();
    Node* first = Fx::NewNode();
    Node* twice = Fx::NewNode();
    Node* changed = Fx::NewNode();
    Node* gone = Fx::NewNode();
    auto* branch = static_cast<Node*>(OM_create_object(Fx::BranchClassId));
    SetReferencedObject(first, Node::m_peerAttId, t);
    // Holds the target by pointer and by tag, yet must be listed once.
    SetReferencedObject(twice, Node::m_linkAttId, target);
    SetReferencedObject(twice, Node::m_peerAttId, t);
    SetReferencedObject(changed, Node::m_peerAttId, t);
    SetReferencedObject(gone, Node::m_peerAttId, t);
    OM_set_array_length(branch, Node::m_friendsAttId, 1);
    branch->m_friends->SetTwoWayTagValue(Node::m_friendsAttId, 0, t);
    // Repointing m_peer ends this node's hold on target and makes it a holder of first. That
    // holder is a Node, so asking for Branch holders of first gives nothing.
    SetReferencedObject(changed, Node::m_peerAttId, first->ask_tag());
    OM_delete_object(gone);

    // The order of holders is not part of the check, so both sides are sorted by address.
    auto sorted = [](std::vector<Object*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(OM_ask_holders(t)), sorted({first, twice, branch}));
    EXPECT_EQ(sorted(OM_ask_holders(t, Fx::NodeClassId)), sorted({first, twice}));
    EXPECT_EQ(OM_ask_holders(t, Fx::BranchClassId), std::vector<Object*>{branch});
    EXPECT_TRUE(OM_ask_holders(first->ask_tag(), Fx::BranchClassId).empty());
    EXPECT_TRUE(OM_ask_holders(NULL_TAG).empty());
    for (Node* n : {first, twice, changed, branch, target}) OM_delete_object(n);
}

TEST_F(OmObjects, ReferencesRefuseWrongClassesDeadTagsAndBadIndexes) {
    Node* n = Fx::NewNode();
    Object* leaf = Fx::NewLeaf();
    EXPECT_EQ(CodeOf([&] { SetReferencedObject(n, Node::m_linkAttId, leaf); }), OM_ERR_WRONG_CLASS);
    // A number this test did not get from the model, used as a tag with no live object.
    EXPECT_EQ(CodeOf([&] { SetReferencedObject(n, Node::m_peerAttId, tag_t(999999)); }), OM_ERR_DELETED_TAG);
    // m_corners has three elements: index 2 is accepted elsewhere, so 3 and -1 are the nearest
    // refused on either side.
    EXPECT_EQ(CodeOf([&] { SetReferencedObject(n, Node::m_cornersAttId, 3, n->ask_tag()); }),
              OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { SetReferencedObject(n, Node::m_cornersAttId, -1, n->ask_tag()); }),
              OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(n->m_link, nullptr);
    EXPECT_EQ(n->m_peer, NULL_TAG);
    OM_delete_object(leaf);
    OM_delete_object(n);
}

TEST_F(OmObjects, OwnedSubObjectsGoWithTheirOwnerOrWhenReplacedOrDropped) {
    Node* n = Fx::NewNode();
    Object* a = Fx::NewLeaf();
    Object* b = Fx::NewLeaf();
    Object* c = Fx::NewLeaf();
    // Taken while the leaves live; after a deletion the pointers dangle, but the tags can still be
    // asked.
    tag_t ta = OM_ask_object_tag(a), tb = OM_ask_object_tag(b), tc = OM_ask_object_tag(c);
    SetReferencedSubObject(n, Node::m_ownedAttId, a);
    OM_set_array_length(n, Node::m_leavesAttId, 2);
    n->m_leaves->SetSubObjectPointerValue(0, b);
    n->m_leaves->SetSubObjectPointerValue(1, c);
    // Moving b into the single owning reference keeps it: the owner still holds it.
    SetReferencedSubObject(n, Node::m_ownedAttId, b);
    EXPECT_EQ(TAG_ask_pointer_of_tag(ta), nullptr) << "replaced sub-object is deleted";
    EXPECT_EQ(TAG_ask_pointer_of_tag(tb), b);
    // Shrinking from 2 to 1 cuts off element 1, the one place that held c.
    OM_set_array_length(n, Node::m_leavesAttId, 1);  // drops c
    EXPECT_EQ(TAG_ask_pointer_of_tag(tc), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(tb), b) << "b is still held by m_leaves[0] and m_owned";
    // The counter is static and other tests destroy nodes too, so the check is on the difference.
    int destroyed = Node::s_destroyed;
    OM_delete_object(n);
    EXPECT_EQ(Node::s_destroyed, destroyed + 1) << "destroy() reached the class's cascade_destroy";
    // Two members named b when the owner went, so the deletion has to cope with meeting the same
    // sub-object twice.
    EXPECT_EQ(TAG_ask_pointer_of_tag(tb), nullptr);
}

TEST_F(OmObjects, ListsAreCreatedOnFirstLengthAndGrowWithZeroedElements) {
    Node* n = Fx::NewNode();
    std::size_t lists = OM_ask_list_object_count();
    // Asking the length of a list that does not exist yet gives 0 and creates nothing.
    EXPECT_EQ(OM_vask_array_length(n, Node::m_valuesAttId, 0), 0);
    OM_set_array_length(n, Node::m_valuesAttId, 0);
    EXPECT_EQ(n->m_values, nullptr) << "length 0 needs no list";
    OM_set_array_length(n, Node::m_valuesAttId, 3);
    ASSERT_NE(n->m_values, nullptr);
    EXPECT_EQ(n->m_values->GetOwner(), n);
    n->m_values->SetValue(2, 42);
    // Growing from 3 to 40 keeps element 2 and zeroes the new ones. Index 39 is then the last
    // valid one and 40 is refused.
    OM_set_array_length(n, Node::m_valuesAttId, 40);
    EXPECT_EQ(n->m_values->GetValue(2), 42);
    EXPECT_EQ(n->m_values->GetValue(39), 0);
    EXPECT_EQ(CodeOf([n] { n->m_values->GetValue(40); }), OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([n] { n->m_values->SetValue(-1, 1); }), OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([n] { OM_set_array_length(n, Node::m_valuesAttId, -1); }), OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([n] { OM_vset_array_length(n, Node::m_valuesAttId, 1, 1); }), OM_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(CodeOf([n] { OM_set_array_length(n, Node::m_levelAttId, 1); }), OM_ERR_BAD_ATTRIBUTE);
    OM_set_array_length(n, Node::m_wordsAttId, 2);
    n->m_words->SetValue(0, "keel");
    EXPECT_STREQ(n->m_words->GetValue(0), "keel");
    EXPECT_STREQ(n->m_words->GetValue(1), "");
    OM_set_array_length(n, Node::m_friendsAttId, 1);
    // Index 0 exists after the line above, so the refusal cannot come from the index.
    EXPECT_EQ(CodeOf([n] { n->m_friends->SetOneWayTagValue(Node::m_valuesAttId, 0, NULL_TAG); }),
              OM_ERR_BAD_ATTRIBUTE)
        << "a list element setter checks the attribute it is given";
    // One list each for m_values, m_words and m_friends; growing m_values added no further list
    // object.
    EXPECT_EQ(OM_ask_list_object_count(), lists + 3);
    OM_delete_object(n);
    EXPECT_EQ(OM_ask_list_object_count(), lists);
}

TEST_F(OmObjects, ClosingAPartitionFreesItsObjectsAndClearsReferencesIntoIt) {
    // New objects go into the current partition, so the earlier one is restored before outside is
    // made; otherwise closing p would free outside as well.
    std::uint32_t before = OM_ask_current_partition();
    std::uint32_t p = OM_create_partition();
    OM_set_current_partition(p);
    Node* inside = Fx::NewNode();
    OM_create_root_object(inside, "inside.prt");
    OM_set_current_partition(before);
    Node* outside = Fx::NewNode();
    // A pointer across partitions is allowed in the session; closing the target's partition has to
    // clear it.
    SetReferencedObject(outside, Node::m_linkAttId, inside);
    EXPECT_EQ(OM_ask_partition_objects(p).size(), 1u);
    EXPECT_EQ(OM_ask_root_objects(p).size(), 1u);
    tag_t t = inside->ask_tag();
    OM_close_partition(p);
    EXPECT_EQ(TAG_ask_pointer_of_tag(t), nullptr);
    EXPECT_EQ(outside->m_link, nullptr);
    EXPECT_TRUE(OM_ask_partition_objects(p).empty());
    // The close already freed inside, so outside is the one object left to delete.
    OM_delete_object(outside);
}

}  // namespace
