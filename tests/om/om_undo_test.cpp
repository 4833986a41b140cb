// Undo: recorded states, created and deleted objects, nested marks, the
// not-logged flag, and records of other services in the same log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../part/error_code.h"
#include "om_fixture.h"
#include "vemo/om.h"
#include "vemo/om_set.h"

using namespace Vemo::OM;
using Fx::Node;

namespace {

class OmUndo : public ::testing::Test {
protected:
    void SetUp() override {
        Fx::RegisterClasses();
        live = OM_ask_live_object_count();
        lists = OM_ask_list_object_count();
    }
    void TearDown() override {
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 0);
        EXPECT_EQ(OM_ask_retained_object_count(), 0u);
    }
    std::size_t live = 0, lists = 0;
};

// Sets every kind of value of a node, so that undo has something of each kind
// to restore.
void changeEverything(Node* n, Node* other, Object* leaf) {
    OM_set_double(n, Node::m_sizeAttId, 8.25);
    OM_set_int(n, Node::m_levelAttId, 5);
    OM_set_logical(n, Node::m_onAttId, false);
    OM_set_string(n, Node::m_nameAttId, "changed");
    TEXT_p_t t = TEXT_create("ge\xC3\xA4ndert");
    OM_set_text(n, Node::m_titleAttId, t);
    TEXT_free(t);
    SetReferencedObject(n, Node::m_linkAttId, other);
    SetReferencedObject(n, Node::m_peerAttId, other->ask_tag());
    SetReferencedObject(n, Node::m_cornersAttId, 1, other->ask_tag());
    SetReferencedSubObject(n, Node::m_ownedAttId, leaf);
    OM_set_array_length(n, Node::m_valuesAttId, 4);
    n->m_values->SetValue(0, -3);
    OM_set_array_length(n, Node::m_wordsAttId, 1);
    n->m_words->SetValue(0, "changed");
}

TEST_F(OmUndo, UndoToAMarkRestoresEveryKindOfValue) {
    Node* n = Fx::NewNode();
    Node* other = Fx::NewNode();
    OM_set_string(n, Node::m_nameAttId, "original");
    OM_set_array_length(n, Node::m_wordsAttId, 2);
    n->m_words->SetValue(1, "kept");
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "edit");
    Object* leaf = Fx::NewLeaf();
    tag_t leafTag = OM_ask_object_tag(leaf);
    changeEverything(n, other, leaf);
    changeEverything(n, other, leaf);  // a second change of the same object records nothing more
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
    EXPECT_EQ(n->m_size, 1.5);
    EXPECT_EQ(n->m_level, 2);
    EXPECT_TRUE(n->m_on);
    EXPECT_STREQ(OM_ask_string(n, Node::m_nameAttId), "original");
    EXPECT_STREQ(OM_ask_string(n, Node::m_titleAttId), "");
    EXPECT_EQ(n->m_link, nullptr);
    EXPECT_EQ(n->m_peer, NULL_TAG);
    EXPECT_EQ(n->m_corners[1], NULL_TAG);
    EXPECT_EQ(n->m_owned, nullptr);
    EXPECT_EQ(n->m_values, nullptr) << "the list created after the mark is gone";
    ASSERT_EQ(n->m_words->GetCount(), 2);
    EXPECT_STREQ(n->m_words->GetValue(0), "");
    EXPECT_STREQ(n->m_words->GetValue(1), "kept");
    EXPECT_EQ(TAG_ask_pointer_of_tag(leafTag), nullptr) << "created after the mark";
    EXPECT_EQ(OM_ask_list_object_count(), lists + 1);
    // The mark stays open: changes after the undo are recorded again.
    OM_set_int(n, Node::m_levelAttId, 6);
    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    EXPECT_EQ(n->m_level, 2);
    OM_delete_object(n);
    OM_delete_object(other);
    EXPECT_EQ(OM_ask_live_object_count(), live);
}

TEST_F(OmUndo, DeletedObjectsComeBackWithTheirSubObjectsListsAndReferences) {
    Node* keeper = Fx::NewNode();
    Node* n = Fx::NewNode();
    Object* leaf = Fx::NewLeaf();
    SetReferencedSubObject(n, Node::m_ownedAttId, leaf);
    OM_set_array_length(n, Node::m_valuesAttId, 2);
    n->m_values->SetValue(1, 77);
    SetReferencedObject(keeper, Node::m_linkAttId, n);
    OM_set_array_length(keeper, Node::m_friendsAttId, 1);
    keeper->m_friends->SetTwoWayTagValue(Node::m_friendsAttId, 0, n->ask_tag());
    tag_t nt = n->ask_tag(), lt = OM_ask_object_tag(leaf);

    int mark = CMERR_set_temp_undo_mark();
    OM_delete_object(n);
    EXPECT_EQ(TAG_ask_pointer_of_tag(nt), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(lt), nullptr);
    EXPECT_EQ(keeper->m_link, nullptr);
    EXPECT_EQ(keeper->m_friends->GetValue(0), NULL_TAG);
    EXPECT_EQ(OM_ask_retained_object_count(), 2u);

    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    ASSERT_EQ(TAG_ask_pointer_of_tag(nt), n);
    EXPECT_EQ(TAG_ask_pointer_of_tag(lt), leaf);
    EXPECT_EQ(n->m_owned, leaf);
    EXPECT_EQ(n->m_values->GetValue(1), 77);
    EXPECT_EQ(keeper->m_link, n);
    EXPECT_EQ(keeper->m_friends->GetValue(0), nt);
    // The restored references are live again: deleting n clears them anew.
    OM_delete_object(n);
    EXPECT_EQ(keeper->m_link, nullptr);
    EXPECT_EQ(keeper->m_friends->GetValue(0), NULL_TAG);
    OM_delete_object(keeper);
    EXPECT_EQ(OM_ask_live_object_count(), live);
    EXPECT_EQ(OM_ask_list_object_count(), lists);
}

// The list is recorded before its holder and holds an object made after
// both: the undo frees that object before it restores the holder, so the
// holder's restore must not walk the list, which is restored from its own
// entry afterwards (under the address sanitizer a walk reads freed memory).
TEST_F(OmUndo, AHolderRestoredAfterItsListsNewObjectWentDoesNotReachIt) {
    Node* n = Fx::NewNode();
    OM_set_array_length(n, Node::m_leavesAttId, 1);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    OM_set_array_length(n, Node::m_leavesAttId, 2);
    OM_set_int(n, Node::m_levelAttId, 7);
    Object* leaf = Fx::NewLeaf();
    tag_t leafTag = OM_ask_object_tag(leaf);
    n->m_leaves->SetSubObjectPointerValue(1, leaf);
    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    EXPECT_EQ(TAG_ask_pointer_of_tag(leafTag), nullptr);
    ASSERT_EQ(n->m_leaves->GetCount(), 1);
    EXPECT_EQ(n->m_level, 2);
    OM_delete_object(n);
    EXPECT_EQ(OM_ask_live_object_count(), live);
}

TEST_F(OmUndo, MarksNest) {
    Node* n = Fx::NewNode();
    int outer = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "outer");
    OM_set_int(n, Node::m_levelAttId, 3);
    int inner = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "inner");
    OM_set_int(n, Node::m_levelAttId, 4);
    Node* late = Fx::NewNode();
    tag_t lateTag = late->ask_tag();
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(inner, nullptr), 0);
    EXPECT_EQ(n->m_level, 3);
    EXPECT_EQ(TAG_ask_pointer_of_tag(lateTag), nullptr);
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 2);

    // Closing the inner mark keeps its changes undoable to the outer one.
    OM_set_int(n, Node::m_levelAttId, 5);
    ASSERT_EQ(UNDO_ZAN_delete_mark(inner, nullptr), 0);
    EXPECT_EQ(n->m_level, 5);
    EXPECT_EQ(UNDO_ZAN_delete_mark(inner, nullptr), OM_ERR_BAD_MARK);
    OM_set_int(n, Node::m_levelAttId, 6);
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(outer, nullptr), 0);
    EXPECT_EQ(n->m_level, 2);

    // delete_to_mark closes the mark and every later one, keeping the changes.
    OM_set_int(n, Node::m_levelAttId, 7);
    int second = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr);
    UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr);
    OM_set_int(n, Node::m_levelAttId, 8);
    ASSERT_EQ(UNDO_ZAN_delete_to_mark(second, nullptr), 0);
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 1);
    EXPECT_EQ(n->m_level, 8);
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(outer, nullptr), 0);
    EXPECT_EQ(n->m_level, 2);
    ASSERT_EQ(UNDO_ZAN_delete_to_mark(outer, nullptr), 0);
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), 0u);
    EXPECT_EQ(UNDO_ZAN_undo_to_mark(outer, nullptr), OM_ERR_BAD_MARK);
    OM_delete_object(n);
}

TEST_F(OmUndo, ClosingTheOutermostMarkFreesObjectsKeptForUndo) {
    Node* n = Fx::NewNode();
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    OM_set_array_length(n, Node::m_wordsAttId, 3);
    OM_delete_object(n);
    EXPECT_EQ(OM_ask_retained_object_count(), 1u);
    ASSERT_EQ(UNDO_ZAN_delete_mark(mark, nullptr), 0);
    EXPECT_EQ(OM_ask_retained_object_count(), 0u);
    EXPECT_EQ(OM_ask_list_object_count(), lists);
    EXPECT_EQ(OM_ask_live_object_count(), live);
}

std::vector<tag_t> g_released;
void noteReleased(tag_t tag) { g_released.push_back(tag); }
bool released(tag_t tag) { return std::find(g_released.begin(), g_released.end(), tag) != g_released.end(); }

// Services that keep things by tag hear of an object only when nothing can
// bring it back.
TEST_F(OmUndo, ReleaseListenersHearOfObjectsGoneForGoodOnly) {
    static const bool added = (OM_add_tag_release_listener(noteReleased), true);
    (void)added;
    g_released.clear();

    Node* plain = Fx::NewNode();
    tag_t plainTag = plain->ask_tag();
    OM_delete_object(plain);
    EXPECT_TRUE(released(plainTag)) << "deleted with no mark open";

    Node* kept = Fx::NewNode();
    Node* back = Fx::NewNode();
    tag_t keptTag = kept->ask_tag(), backTag = back->ask_tag();
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    Node* made = Fx::NewNode();
    tag_t madeTag = made->ask_tag();
    OM_delete_object(back);
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
    EXPECT_TRUE(released(madeTag)) << "made after the mark and undone";
    EXPECT_FALSE(released(backTag)) << "deleted after the mark and brought back";
    EXPECT_EQ(TAG_ask_pointer_of_tag(backTag), back);
    OM_delete_object(kept);
    EXPECT_FALSE(released(keptTag)) << "deleted with a mark open";
    ASSERT_EQ(UNDO_ZAN_delete_mark(mark, nullptr), 0);
    EXPECT_TRUE(released(keptTag)) << "freed when the mark closed";
    EXPECT_FALSE(released(backTag));
    OM_delete_object(back);
    EXPECT_TRUE(released(backTag));
}

TEST_F(OmUndo, ObjectsFlaggedNotLoggedKeepTheirChanges) {
    Node* logged = Fx::NewNode();
    Node* quiet = Fx::NewNode();
    OM_set_not_logged(quiet, true);
    EXPECT_TRUE(quiet->GetOmFlags() & OM_FLAG_NOT_LOGGED);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    OM_set_int(logged, Node::m_levelAttId, 9);
    OM_set_int(quiet, Node::m_levelAttId, 9);
    OM__log(quiet);
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), 1u);
    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    EXPECT_EQ(logged->m_level, 2);
    EXPECT_EQ(quiet->m_level, 9);
    OM_delete_object(logged);
    OM_delete_object(quiet);
}

// A service's records, which see the node as it was when they were made.
std::vector<std::string> g_events;
Node* g_watched = nullptr;

void participantUndo(std::uint64_t record) {
    g_events.push_back("undo " + std::to_string(record) + " at level " + std::to_string(g_watched->m_level) +
                       (OM_ask_undo_epoch() ? ", recording" : ""));
}

void participantDiscard(std::uint64_t record) { g_events.push_back("discard " + std::to_string(record)); }

int Participant() {
    static const int id = [] {
        UndoParticipant p;
        p.undo = &participantUndo;
        p.discard = &participantDiscard;
        return OM_register_undo_participant(p);
    }();
    return id;
}

TEST_F(OmUndo, RecordsOfOtherServicesAreUndoneInTheirPlaceAndForgottenWhenTheOutermostMarkCloses) {
    g_events.clear();
    Node* n = Fx::NewNode();
    g_watched = n;
    EXPECT_EQ(OM_ask_undo_epoch(), 0u);
    EXPECT_EQ(CodeOf([] { OM_log_undo_record(Participant(), 9); }), OM_ERR_BAD_MARK);
    EXPECT_EQ(CodeOf([] { OM_log_undo_record(Participant() + 1, 9); }), OM_ERR_BAD_OBJECT);
    int outer = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    std::uint32_t outerEpoch = OM_ask_undo_epoch();
    EXPECT_NE(outerEpoch, 0u);
    OM_set_int(n, Node::m_levelAttId, 3);
    OM_log_undo_record(Participant(), 1);
    int inner = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    std::uint32_t innerEpoch = OM_ask_undo_epoch();
    EXPECT_NE(innerEpoch, outerEpoch);
    OM_set_int(n, Node::m_levelAttId, 4);
    OM_log_undo_record(Participant(), 2);
    OM_set_int(n, Node::m_levelAttId, 5);
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(inner, nullptr), 0);
    EXPECT_EQ(n->m_level, 3);
    EXPECT_NE(OM_ask_undo_epoch(), innerEpoch) << "a mark undone to opens a new epoch";
    OM_log_undo_record(Participant(), 3);
    ASSERT_EQ(UNDO_ZAN_delete_mark(inner, nullptr), 0);
    EXPECT_EQ(OM_ask_undo_epoch(), outerEpoch);
    ASSERT_EQ(UNDO_ZAN_delete_mark(outer, nullptr), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"undo 2 at level 5", "discard 1", "discard 3"}));
    EXPECT_EQ(UNDO_ZAN_ask_log_length(), 0u);
    g_watched = nullptr;
    OM_delete_object(n);
}

}  // namespace

namespace {

// The objects of a partition, and those of one class in it, asked without
// walking the session, are exactly the partition's own, in tag order,
// through creation, deletion, undo of both and the partition's close, while
// another partition's objects are made among them; the partitions holding a
// class are exactly those with an object of it.
TEST_F(OmUndo, ThePartitionsObjectsOfAClassFollowEveryChange) {
    const std::uint32_t before = OM_ask_current_partition();
    const std::uint32_t p = OM_create_partition();
    const std::uint32_t q = OM_create_partition();
    using Objects = std::vector<Object*>;
    auto in = [](std::uint32_t partition, auto make) {
        OM_set_current_partition(partition);
        return make();
    };
    auto same = [&](const char* when, const Objects& nodes, const Objects& leaves, const Objects& all,
                    const Objects& other) {
        EXPECT_EQ(OM_ask_partition_objects_of_class(p, Fx::NodeClassId), nodes) << when;
        EXPECT_EQ(OM_ask_partition_objects_of_class(p, Fx::LeafClassId), leaves) << when;
        EXPECT_EQ(OM_ask_partition_objects(p), all) << when;
        EXPECT_EQ(OM_ask_partition_objects(q), other) << when;
        EXPECT_EQ(OM_ask_partition_objects_of_class(q, Fx::NodeClassId), other) << when;
        auto holding = [&](bool inP, bool inQ) {
            std::vector<std::uint32_t> out;
            if (inP) out.push_back(p);
            if (inQ) out.push_back(q);
            return out;
        };
        // Other tests' objects may stand in other partitions.
        auto ours = [&](int classId) {
            std::vector<std::uint32_t> out = OM_ask_partitions_of_class(classId);
            out.erase(std::remove_if(out.begin(), out.end(), [&](std::uint32_t x) { return x != p && x != q; }),
                      out.end());
            return out;
        };
        EXPECT_EQ(ours(Fx::NodeClassId), holding(!nodes.empty(), !other.empty())) << when;
        EXPECT_EQ(ours(Fx::LeafClassId), holding(!leaves.empty(), false)) << when;
    };
    Node* a = in(p, Fx::NewNode);
    Node* x = in(q, Fx::NewNode);
    Fx::Leaf* l = in(p, Fx::NewLeaf);
    Node* b = in(p, Fx::NewNode);
    same("made", {a, b}, {l}, {a, l, b}, {x});
    int mark = CMERR_set_temp_undo_mark();
    OM_delete_object(a);
    Node* y = in(q, Fx::NewNode);
    Node* c = in(p, Fx::NewNode);
    same("changed under a mark", {b, c}, {l}, {l, b, c}, {x, y});
    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    same("undone", {a, b}, {l}, {a, l, b}, {x});
    mark = CMERR_set_temp_undo_mark();
    OM_delete_object(l);
    same("its last leaf deleted", {a, b}, {}, {a, b}, {x});
    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    same("its last leaf brought back", {a, b}, {l}, {a, l, b}, {x});
    OM_set_current_partition(before);
    OM_close_partition(p);
    same("closed", {}, {}, {}, {x});
    OM_close_partition(q);
    EXPECT_TRUE(OM_ask_partition_objects(q).empty());
}

// A partition's revision moves with every making, change and deletion of
// one of its objects (one not logged for undo too), with undo of them and
// with its file named anew, and with nothing else: reading it, or changing
// another partition.
TEST_F(OmUndo, APartitionsRevisionMovesWithEveryChangeOfItsOwnObjects) {
    const std::uint32_t before = OM_ask_current_partition();
    const std::uint32_t p = OM_create_partition();
    const std::uint32_t q = OM_create_partition();
    std::uint64_t seen = OM_ask_partition_revision(p), seenOfAll = OM_ask_revision();
    // The partition's own count, and the session's list of what moved since
    // its count, agree.
    auto expectMoved = [&](bool moved, const char* what) {
        const std::uint64_t now = OM_ask_partition_revision(p);
        EXPECT_EQ(now != seen, moved) << what;
        seen = now;
        const std::vector<std::uint32_t> revised = OM_ask_partitions_revised_since(seenOfAll);
        EXPECT_TRUE(std::is_sorted(revised.begin(), revised.end())) << what;
        EXPECT_EQ(std::count(revised.begin(), revised.end(), p), moved ? 1 : 0) << what;
        EXPECT_EQ(revised.empty(), OM_ask_revision() == seenOfAll) << what;
        seenOfAll = OM_ask_revision();
    };
    OM_set_current_partition(p);
    Node* n = Fx::NewNode();
    expectMoved(true, "made");
    (void)OM_ask_double(n, Node::m_sizeAttId);
    expectMoved(false, "read");
    OM_set_double(n, Node::m_sizeAttId, 2.5);
    expectMoved(true, "set");
    Node* quiet = Fx::NewNode();
    OM_set_not_logged(quiet, true);
    expectMoved(true, "made, then not logged");
    OM_set_double(quiet, Node::m_sizeAttId, 1.5);
    expectMoved(true, "set, not logged");
    OM_set_current_partition(q);
    Node* other = Fx::NewNode();
    OM_set_double(other, Node::m_sizeAttId, 3.5);
    const std::vector<std::uint32_t> justOther = OM_ask_partitions_revised_since(seenOfAll);
    EXPECT_EQ(justOther, std::vector<std::uint32_t>{q});
    expectMoved(false, "another partition changed");
    // Both moved, in turns: each is listed once.
    const std::uint64_t beforeBoth = OM_ask_revision();
    OM_set_current_partition(p);
    OM_set_double(n, Node::m_sizeAttId, 4.5);
    OM_set_double(other, Node::m_sizeAttId, 5.5);
    OM_set_double(n, Node::m_sizeAttId, 6.5);
    std::vector<std::uint32_t> both{p, q};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(OM_ask_partitions_revised_since(beforeBoth), both);
    expectMoved(true, "set again");
    OM_set_current_partition(q);
    const int mark = CMERR_set_temp_undo_mark();
    OM_delete_object(n);
    expectMoved(true, "deleted");
    ASSERT_EQ(CMERR_undo_and_delete_mark(mark), 0);
    expectMoved(true, "the deletion undone");
    OM_create_root_object(quiet, "renamed.prt");
    expectMoved(true, "its file named anew");
    OM_set_current_partition(before);
    OM_close_partition(p);
    OM_close_partition(q);
}

// Reused sets are handed out empty and alive, two held at once are never
// one, a set that undo took away is never handed out again, and the sets a
// scope kept go with it.
TEST_F(OmUndo, ScratchSetsComeEmptyAndAliveAndGoWithTheirScope) {
    const std::size_t before = OM_ask_live_object_count();
    Node* member = Fx::NewNode();
    {
        ScratchSetScope scope;
        tag_t first = NULL_TAG;
        {
            ScratchSet a;
            a->Insert(member->ask_tag());
            first = OM_ask_object_tag(a.get());
        }
        {
            ScratchSet again;
            ScratchSet other;
            EXPECT_EQ(OM_ask_object_tag(again.get()), first) << "the scope keeps a set given back";
            EXPECT_EQ(again->Count(), 0) << "given back emptied";
            EXPECT_NE(again.get(), other.get());
            EXPECT_EQ(other->Count(), 0);
        }
        // Two sets kept now, both made before the mark; a third made after it
        // goes with the undo while the scope keeps it.
        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
        tag_t undone = NULL_TAG;
        {
            ScratchSet x, y, z;
            undone = OM_ask_object_tag(z.get());
            z->Insert(member->ask_tag());
        }
        ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
        EXPECT_EQ(TAG_ask_pointer_of_tag(undone), nullptr);
        {
            ScratchSet p, q, r;
            for (Set* s : {p.get(), q.get(), r.get()}) {
                EXPECT_EQ(TAG_ask_pointer_of_tag(OM_ask_object_tag(s)), s) << "a live set";
                EXPECT_NE(OM_ask_object_tag(s), undone);
                EXPECT_EQ(s->Count(), 0);
                EXPECT_TRUE(s->Insert(member->ask_tag()));
            }
        }
        ASSERT_EQ(UNDO_ZAN_delete_mark(mark, nullptr), 0);
    }
    OM_delete_object(member);
    EXPECT_EQ(OM_ask_live_object_count(), before) << "the scope deleted the sets it kept";
    tag_t alone = NULL_TAG;
    {
        ScratchSet s;
        alone = OM_ask_object_tag(s.get());
    }
    EXPECT_EQ(TAG_ask_pointer_of_tag(alone), nullptr) << "outside a scope a set is deleted when it goes";
}

}  // namespace
