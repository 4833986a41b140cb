// The feature manager with a feature class of the tests' own: history,
// update order after edits, failures, suppression, groups, curve links,
// labels, deletion, method-table inheritance and part files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "../part/error_code.h"
#include "block_feature.h"
#include "vemo/diagnostic.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_conversion.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_tree.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/part_unload.h"
#include "vemo/update.h"
#include "vemo/update_log.h"

using namespace Vemo;
using Fx::BlockOf;
using Fx::MakeBlock;

namespace {

// Drives the feature manager through the life of block records: building, editing, failing,
// suppressing, reordering, deleting, undoing, saving and loading. In the usual course MakeBlock
// puts records into the part's history, an edit or a mark makes some of them out of date, and
// UPDATE_do_update rebuilds them. Tests then compare Fx::g_built, the shared log of builds, with
// the records expected in order. Making a block builds it too, so tests clear the log once their
// blocks stand. The last tests ask the kernel which replaced bodies are still alive, which depends
// on whether an undo mark is open.
class Features : public ::testing::Test {
protected:
    void SetUp() override {
        Fx::RegisterBlock();
        part = PART_create_part((::testing::TempDir() + "features.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
        Fx::g_built.clear();
    }
    void TearDown() override { PART_close_all(); }
    // Turns records into their tags in the order given, because the build log and the update
    // report hold tags. The records must still exist.
    std::vector<tag_t> tags(std::initializer_list<FEATURE_RECORD*> records) {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* r : records) out.push_back(OM_ask_object_tag(r));
        return out;
    }
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
};

TEST_F(Features, ApplyingBuildsTheBodyAndItsReference) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    // Compared as a whole and not bit by bit, so that a failure or any other extra flag would
    // show.
    EXPECT_EQ(FREC_ask_state(a), FREC_STATE_INCLUDED | FREC_STATE_BUILT);
    // Sizes go in as millimetres and come back in metres: 100 mm is 0.1.
    EXPECT_NEAR(Fx::KernelEdge(a), 0.1, 1e-9);
    tag_t body = FREC_ask_body(a);
    ASSERT_NE(body, NULL_TAG);
    std::vector<tag_t> refs = FREC_ask_body_refs(a);
    ASSERT_EQ(refs.size(), 1u);
    // The reference stands between the host body and the kernel body. It is found from the body
    // and leads to both, and it lists the records that use the body.
    EXPECT_EQ(BREF_ask_bref_of_eidbody(body), refs[0]);
    EXPECT_EQ(BREF_ask_zaneid_of_bref(refs[0]), body);
    EXPECT_EQ(BREF_ask_wqtag_of_bref(refs[0]), FREC_ask_kernel_body(a));
    EXPECT_EQ(BREF_ask_all_frecs_of_bref(refs[0]), std::vector<FEATURE_RECORD*>{a});
    EXPECT_EQ(FREC_ask_frec_of_object(body), a);
    EXPECT_EQ(FREC_ask_name(a).str(), "Block");
    FREC_set_name(a, "Keel");
    EXPECT_EQ(FREC_ask_frec_from_name(cm, "Keel"), a);
    EXPECT_TRUE(FREC_compare_name_lc(a, "KEEL"));
    EXPECT_EQ(CM_part_get_current_feature(cm), a);
}

TEST_F(Features, AnEditRebuildsTheRecordAndItsDependantsInHistoryOrder) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    // Stands in the history between a and b but depends on neither, so the update must pass it by.
    FEATURE_RECORD* lone = MakeBlock(cm, "10");
    FEATURE_RECORD* b = MakeBlock(cm, "50", a);
    FEATURE_RECORD* c = MakeBlock(cm, "20", b);
    tag_t bodyOfC = FREC_ask_body(c);
    Fx::g_built.clear();
    EXP_edit_exp(OM_ask_object_tag(part), BlockOf(a)->m_size, "200");
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Fx::g_built, tags({a, b, c}));
    EXPECT_EQ(Update::AskLastReport().rebuilt, tags({a, b, c}));
    EXPECT_NEAR(Fx::KernelEdge(a), 0.2, 1e-9);
    QG_BOX_t box;
    // The low z of the box is where c rests. It is the edge of its parent b alone, 50 mm, or 0.05
    // m, and not the sum 200 + 50 along the chain.
    QG_TOPOL_find_box(FREC_ask_kernel_body(c), &box);
    EXPECT_NEAR(box.coord[2], 0.05, 1e-9);  // c sits on b, which is still 50 mm
    EXPECT_EQ(FREC_ask_body(c), bodyOfC);   // rebuilt into the same body object
    EXPECT_EQ(FREC_ask_children(a), std::vector<FEATURE_RECORD*>{b});
    Fx::g_built.clear();
    FREC_mark_out_of_date(b);
    UPDATE_do_update();
    // Marking the middle of the chain rebuilds it and what follows from it, but not its parent a.
    EXPECT_EQ(Fx::g_built, tags({b, c}));
    Fx::g_built.clear();
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_TRUE(Fx::g_built.empty());
    (void)lone;
}

TEST_F(Features, AFailingRecordKeepsItsDiagnosticAndPreviousBodyWhileTheUpdateGoesOn) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* b = MakeBlock(cm, "40");
    // Kept to show that a failed build leaves the earlier kernel body in place.
    tag_t kernelOfA = FREC_ask_kernel_body(a);
    struct Case {
        const char* what;
        bool raise;
        int code;
    } cases[] = {{"returned code", false, ERROR_INTERNAL}, {"raised error", true, ERROR_INVALID_ARGUMENT}};
    for (const Case& c : cases) {
        OM_set_int(BlockOf(a), Fx::Block::m_failWithAttId, c.code);
        OM_set_logical(BlockOf(a), Fx::Block::m_throwAttId, c.raise);
        FREC_mark_out_of_date(a);
        FREC_mark_out_of_date(b);
        Fx::g_built.clear();
        // Both kinds of failure end the same way: the update finishes and returns the failing
        // record's code, even when the build raised an error.
        EXPECT_EQ(UPDATE_do_update(), c.code) << c.what;
        // A record is logged when its build starts, so the failing one is in the list too, and b
        // is still built after it.
        EXPECT_EQ(Fx::g_built, tags({a, b})) << c.what;
        EXPECT_EQ(Update::AskLastReport().failed, tags({a})) << c.what;
        EXPECT_TRUE(FREC_ask_state(a) & FREC_STATE_FAILED) << c.what;
        EXPECT_FALSE(FREC_ask_state(b) & FREC_STATE_FAILED) << c.what;
        std::vector<Diagnostic::Entry> d = Diagnostic::AskDiagnostics(OM_ask_object_tag(a));
        // One entry in the second round as well: a new failure replaces the record's earlier
        // diagnostic and does not add to it.
        ASSERT_EQ(d.size(), 1u) << c.what;
        EXPECT_EQ(d[0].code, c.code) << c.what;
        EXPECT_EQ(FREC_ask_kernel_body(a), kernelOfA) << c.what;
    }
    // The flag for raising is still set from the last case. It has no effect once the code is 0,
    // so the block builds.
    OM_set_int(BlockOf(a), Fx::Block::m_failWithAttId, 0);
    FREC_mark_out_of_date(a);
    EXPECT_EQ(UPDATE_do_update(), 0);
    // A build that succeeds clears the diagnostic of the failure before it.
    EXPECT_TRUE(Diagnostic::AskDiagnostics(OM_ask_object_tag(a)).empty());
}

TEST_F(Features, AUserAbortLeavesTheUpdate) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    OM_set_int(BlockOf(a), Fx::Block::m_failWithAttId, ERROR_USER_ABORTED);
    OM_set_logical(BlockOf(a), Fx::Block::m_throwAttId, true);
    FREC_mark_out_of_date(a);
    // Raised the same way as in the test before, but this code is not recorded as a failed
    // feature: it passes through the update to the caller.
    EXPECT_EQ(CodeOf([&] { UPDATE_do_update(); }), ERROR_USER_ABORTED);
    // The update that was left half way must leave no undo mark of its own open.
    EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 0);
}

TEST_F(Features, SuppressedAndLockedUpdatesBuildNothing) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FREC_suppress(a, true);
    // A suppressed record may be out of date; the update leaves it alone.
    FREC_mark_out_of_date(a);
    Fx::g_built.clear();
    UPDATE_do_update();
    EXPECT_TRUE(Fx::g_built.empty());
    FREC_suppress(a, false);
    UPDATE_set_lock_state(true);
    EXPECT_TRUE(UPDATE_lock());
    // Under the lock an update does nothing and loses nothing: the record stays out of date and is
    // built by the first update after the lock is lifted.
    UPDATE_do_update();
    EXPECT_TRUE(Fx::g_built.empty());
    UPDATE_set_lock_state(false);
    UPDATE_do_update();
    EXPECT_EQ(Fx::g_built, tags({a}));
    // This setting belongs to the class and not to one record, so it holds for other tests in the
    // same process until it is put back below.
    FMA_set_can_be_suppressed(Fx::DerivedBlockClassId, false);
    FEATURE_RECORD* d = MakeBlock(cm, "5", nullptr, Fx::DerivedBlockClassId);
    EXPECT_EQ(CodeOf([&] { FREC_suppress(d, true); }), FEATURE_ERR_CANNOT_SUPPRESS);
    FMA_set_can_be_suppressed(Fx::DerivedBlockClassId, true);
}

TEST_F(Features, SubclassesInheritEntriesAndDefaultsFillTheRest) {
    FEATURE_RECORD* d = MakeBlock(cm, "30", nullptr, Fx::DerivedBlockClassId);
    EXPECT_NEAR(Fx::KernelEdge(d), 0.03, 1e-9);  // the base class's body creation
    // The name given by default is that of the record's own class, though the body creation comes
    // from its base.
    EXPECT_EQ(FREC_ask_name(d).str(), "DerivedBlock");
    bool allow = false;
    EXPECT_EQ(FMI_invoke_allow_later_feature(d, d, &allow), 0);
    EXPECT_TRUE(allow);
    EXPECT_TRUE(FMI_invoke_can_edit_with_rollback(d));
    // The method is called as that of the root parameter class and acts on a record of a derived
    // class; the effect shows on the record's body.
    EXPECT_EQ(FMI_invoke_highlight_as_class(d, FEATURE_PARMSClassId, true), 0);
    EXPECT_TRUE(DSS_HILT_is_highlighted(FREC_ask_body(d)));
    FEATURE_RECORD* copy = nullptr;
    ASSERT_EQ(CM_create_frec(cm, Fx::BlockClassId, &copy), 0);
    // A new record comes with parameters of its own class. They are deleted here so that copying
    // can give the record a set from its source.
    OM_delete_object(copy->GetParms());
    FREC_set_name(d, "Original");
    EXPECT_EQ(FMI_invoke_copy_as_class(d, FEATURE_PARMSClassId, nullptr, copy), 0);
    EXPECT_EQ(FREC_ask_name(copy).str(), "Original");
    // Made as a Block, the record now holds the source's class of parameters: the copy follows the
    // source and not the class the record was made with.
    EXPECT_EQ(copy->GetParms()->GetClassId(), Fx::DerivedBlockClassId);
    FEATURE_RECORD* none = nullptr;
    // The root class cannot be made into a feature. The refusal comes back as a code, not as a
    // raised error, and the output stays null.
    EXPECT_EQ(CM_create_frec(cm, FEATURE_PARMSClassId, &none), FEATURE_ERR_BAD_CLASS);
    EXPECT_EQ(none, nullptr);
}

// Methods and attributes are only taken for feature classes, whatever the
// order the library's classes registered in.
TEST_F(Features, MethodsOfAClassThatIsNoFeatureAreRefused) {
    // True just when the call raises the code for a bad class. A call that succeeds, or raises
    // some other code, gives false and fails the expectation.
    const auto refusedWithBadClass = [](auto set) {
        try {
            set();
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return e.askCode() == FEATURE_ERR_BAD_CLASS;
        }
        return false;
    };
    EXPECT_TRUE(refusedWithBadClass([] { FMI_set_ask_name(CM_partClassId, nullptr); }));
    EXPECT_TRUE(refusedWithBadClass([] { FMA_set_without_wq_tag(FEATURE_RECORDClassId, true); }));
    EXPECT_TRUE(refusedWithBadClass([] { FMI_set_ask_name(999999, nullptr); })) << "an unknown class";
    // The refused setting two lines up must not have been stored before the class was checked.
    EXPECT_FALSE(FMA_ask_without_wq_tag(FEATURE_RECORDClassId));
}

TEST_F(Features, DeletingARecordTakesItsDependantsAlong) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* b = MakeBlock(cm, "50", a);
    FEATURE_RECORD* c = MakeBlock(cm, "20", b);
    FEATURE_RECORD* lone = MakeBlock(cm, "10");
    // Tags and bodies are collected before the deletion, because the record pointers cannot be
    // used after it.
    tag_t bt = OM_ask_object_tag(b), ct = OM_ask_object_tag(c);
    tag_t body = FREC_ask_body(b), ref = FREC_ask_body_refs(b)[0];
    FREC_delete_features({b});
    EXPECT_EQ(TAG_ask_pointer_of_tag(body), nullptr);
    // The body reference goes as well, since the deleted records were its users.
    EXPECT_EQ(TAG_ask_pointer_of_tag(ref), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(bt), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(ct), nullptr);
    // Deletion runs down from b to c, but not up to the parent a, nor across to the independent
    // lone.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm), (std::vector<FEATURE_RECORD*>{a, lone}));
    EXPECT_EQ(CM_part_get_current_feature(cm), lone);
}

TEST_F(Features, CurveLinksAreUndoneWithTheirMarkAndForgetDeletedFeatures) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* b = MakeBlock(cm, "50");
    tag_t at = OM_ask_object_tag(a), bt = OM_ask_object_tag(b), partTag = OM_ask_object_tag(part);
    // Any object of the part can stand for a curve.
    tag_t c1 = OM_ask_object_tag(EXP_create_exp(partTag, "c1", "1", "mm"));
    tag_t c2 = OM_ask_object_tag(EXP_create_exp(partTag, "c2", "2", "mm"));
    // Linked c2 first, yet the list comes back as c1, c2: it does not follow the order of linking.
    es_dcurve_create_link_rec(c2, at);
    es_dcurve_create_link_rec(c1, at);
    EXPECT_EQ(FREC_ask_dependent_curves(a), (std::vector<tag_t>{c1, c2}));
    EXPECT_EQ(es_dcurve_ask_feature(c1), at);

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "relink");
    // A curve belongs to one feature at a time, so linking c1 to b takes it away from a.
    es_dcurve_create_link_rec(c1, bt);
    es_dcurve_delete_link_rec(c2);
    EXPECT_EQ(es_dcurve_ask_feature(c1), bt);
    EXPECT_EQ(es_dcurve_ask_num_links(c2), 0);
    // The marked step relinked c1 and dropped c2, so a is left with none until the undo restores
    // both links together.
    EXPECT_EQ(FREC_ask_dependent_curves(a), std::vector<tag_t>{});
    EXPECT_EQ(FREC_ask_dependent_curves(b), std::vector<tag_t>{c1});
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(FREC_ask_dependent_curves(a), (std::vector<tag_t>{c1, c2}));
    EXPECT_EQ(FREC_ask_dependent_curves(b), std::vector<tag_t>{});

    FREC_delete_features({a});
    // The curves themselves still exist; what went with the feature is their links, and asking for
    // them gives 0 or NULL_TAG, not an error.
    EXPECT_EQ(es_dcurve_ask_num_links(c1), 0);
    EXPECT_EQ(es_dcurve_ask_feature(c2), NULL_TAG);
}

// An entity marked as going with its record is no longer reported once the
// update deleted it: undone back, and merely logged for deletion later, it is
// not taken for one its users must leave alone.
TEST_F(Features, UpdateForgetsTheEntitiesItDeleted) {
    const tag_t partTag = OM_ask_object_tag(part);
    const tag_t expression = OM_ask_object_tag(EXP_create_exp(partTag, "going", "1", "mm"));
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "going");
    // This call and UPDATE_log_object_to_delete below both delete the object at the next update,
    // but only this one makes it answer as an entity to be deleted.
    UPDATE_log_entity_to_be_deleted(expression);
    EXPECT_TRUE(UPDATE_is_entity_to_be_deleted(expression));
    UPDATE_do_update();
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(expression), nullptr);
    // Undo brings the expression back under its old tag, so a note kept from the first deletion
    // would still match it.
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
    UNDO_ZAN_delete_mark(mark, nullptr);
    ASSERT_NE(OM::TAG_ask_pointer_of_tag(expression), nullptr);
    UPDATE_log_object_to_delete(expression);
    EXPECT_FALSE(UPDATE_is_entity_to_be_deleted(expression));
    UPDATE_do_update();
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(expression), nullptr);
}

TEST_F(Features, GroupsListTheirMembersAndMembersTheirGroups) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* b = MakeBlock(cm, "50");
    FEATURE_RECORD* g1 = FSET_create_group(cm, "First", 1, &b);
    FEATURE_RECORD* both[] = {a, b};
    FEATURE_RECORD* g2 = FSET_create_group(cm, "Second", 2, both);
    EXPECT_TRUE(FSET_frec_is_a_group(g1));
    EXPECT_FALSE(FSET_frec_is_a_group(a));
    EXPECT_EQ(FSET_ask_group_members(g2), (std::vector<FEATURE_RECORD*>{a, b}));
    // The groups come in the order they were made, and one record may belong to several.
    EXPECT_EQ(FSET_ask_groups_of_frec(b), (std::vector<FEATURE_RECORD*>{g1, g2}));
    EXPECT_TRUE(g1->GetParms()->ask_frec_attributes()[FREC_ATTR_NO_BODY]);
    EXPECT_EQ(UPDATE_do_update(), 0);
    // A group's class declares that it has no body, so the update succeeds without making one.
    EXPECT_EQ(FREC_ask_body(g1), NULL_TAG);
    EXPECT_EQ(FREC_ask_name(g2).str(), "Second");
}

TEST_F(Features, TheHistoryOrderSortsAndCompares) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* b = MakeBlock(cm, "50");
    // New records go in behind the current feature and not at the end of the history.
    FREC_make_current_feature(a);
    FEATURE_RECORD* between = MakeBlock(cm, "20");  // included after the current feature
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm), (std::vector<FEATURE_RECORD*>{a, between, b}));
    std::vector<FEATURE_RECORD*> v{b, a, between};
    FREC_sort_frecs(v);
    EXPECT_EQ(v, (std::vector<FEATURE_RECORD*>{a, between, b}));
    // The result is positive when the first record stands later in the history; a record compared
    // with itself gives 0.
    EXPECT_EQ(FREC_compare(b, a), 1);
    EXPECT_EQ(FREC_compare(a, a), 0);
    // Time stamps tell the order of creation, not that of the history: between was made after b
    // but stands before it. Sorting by stamp would give another order than FREC_sort_frecs.
    EXPECT_LT(FREC_ask_time_stamp(b), FREC_ask_time_stamp(between));
}

TEST_F(Features, TheWalkBackFindsTheNearestFeatureThatCanBeMadeCurrent) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* unlisted = MakeBlock(cm, "50", nullptr, Fx::UnlistedBlockClassId);
    FEATURE_RECORD* c = MakeBlock(cm, "20");
    FEATURE_RECORD* outside = nullptr;
    ASSERT_EQ(CM_create_frec(cm, Fx::BlockClassId, &outside), 0);  // never included
    EXPECT_TRUE(FREC_is_browseable(a));
    EXPECT_FALSE(FREC_is_browseable(unlisted));
    // Not being listed does not keep a record from being made current; being outside the history
    // does.
    EXPECT_TRUE(FREC_is_valid_to_make_current_feature(unlisted));
    EXPECT_FALSE(FREC_is_valid_to_make_current_feature(outside));
    EXPECT_FALSE(FREC_is_valid_to_make_current_feature(nullptr));
    // The walk stops at the unlisted block, since being valid as the current feature is what
    // counts here.
    EXPECT_EQ(FREC_ask_prev_feature_to_make_current(c), unlisted);
    EXPECT_EQ(FREC_ask_prev_feature_to_make_current(unlisted), a);
    // Null means that nothing stands before the record, and it is also the answer for a record
    // outside the history.
    EXPECT_EQ(FREC_ask_prev_feature_to_make_current(a), nullptr);
    EXPECT_EQ(FREC_ask_prev_feature_to_make_current(outside), nullptr);
}

TEST_F(Features, ReorderingMovesRecordsInFrontOfATargetButNeverBeforeTheirParents) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* target = MakeBlock(cm, "50");
    FEATURE_RECORD* x = MakeBlock(cm, "20");
    FEATURE_RECORD* p = MakeBlock(cm, "10");
    FEATURE_RECORD* child = MakeBlock(cm, "5", p);  // the current feature
    using V = std::vector<FEATURE_RECORD*>;

    // The child without its parent would come before it: nothing moves.
    EXPECT_EQ(CodeOf([&] { FREC_reorder_before(target, {child}); }), FEATURE_ERR_BAD_REORDER);
    // The records are placed in the order given, so here the child would come before its parent
    // even though both move.
    EXPECT_EQ(CodeOf([&] { FREC_reorder_before(target, {child, p}); }), FEATURE_ERR_BAD_REORDER);
    // A record that nothing depends on may move later.
    FREC_reorder_before(x, {a});
    // From a, target, x, p, child the first record moves behind target, in front of x.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm), (V{target, a, x, p, child}));
    FREC_make_current_feature(p);
    // With p current, the new block lands between p and child, which gives a a dependant late in
    // the history.
    FEATURE_RECORD* onA = MakeBlock(cm, "1", a);  // after p, before child
    FREC_make_current_feature(child);
    // A parent may not move behind what depends on it.
    EXPECT_EQ(CodeOf([&] { FREC_reorder_before(child, {a}); }), FEATURE_ERR_BAD_REORDER);
    // The target may not be among the records moved, and no record may be named twice.
    for (auto bad : {V{target}, V{p, p}})
        EXPECT_EQ(CodeOf([&] { FREC_reorder_before(target, bad); }), FEATURE_ERR_BAD_RECORD);
    // Each refused call has to leave the order untouched; the one change since the last check is
    // the new onA.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm), (V{target, a, x, p, onA, child}));

    // The records that changed place come back in their new order, and the
    // last active record stays current.
    EXPECT_EQ(FREC_reorder_before(x, {p, child}), (V{p, child, x, onA}));
    // The order was target, a, x, p, onA, child. The first two keep their places, so the list
    // returned starts at the third, with p.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm), (V{target, a, p, child, x, onA}));
    // Before the move child was both current and last. Now onA is last, so it is current: the
    // position is kept, not the record.
    EXPECT_EQ(CM_part_get_current_feature(cm), onA);
    EXPECT_EQ(UPDATE_do_update(), 0);
}

// A part unloaded so that undo can bring it back is out of the session: an
// update builds nothing of it, though its records waited for one; brought
// back, it is as it was.
TEST_F(Features, AnUpdateBuildsNothingOfAPartUnloadedForUndo) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    PART_part* other = PART_create_part((::testing::TempDir() + "unloaded.prt").c_str(), PART_UNITS_METRIC);
    FEATURE_RECORD* b = MakeBlock(PART_ask_cm_part_of_part_p(other), "50");
    // Makes the first part the work part again before the other one is unloaded.
    CONTEXT_set_work_part(part);
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "unload");
    FREC_mark_out_of_date(a);
    // Leaves b waiting for a rebuild, so that the update below has a reason to touch it if it did
    // not notice that its part is gone.
    FREC_mark_out_of_date(b);
    PART_unload_single_part_keeping_undo(other, false);
    // The record can still be reached by its tag, because undo may need it, but it belongs to no
    // part of the session.
    ASSERT_EQ(PART_ask_part_of_object(OM_ask_object_tag(b)), nullptr);
    Fx::g_built.clear();
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Fx::g_built, tags({a}));
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(b)), other);
    EXPECT_NEAR(Fx::KernelEdge(b), 0.05, 1e-9);
}

TEST_F(Features, EndCallbacksAndLoggedWorkRunAtTheEndOfTheUpdate) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    int calls = 0;
    // The callback is given the address of a local counter, so it has to be removed by its id
    // before this test returns.
    int id = UPDATE_add_end_cb([](void* c) { ++*static_cast<int*>(c); }, &calls);
    tag_t doomed = OM_ask_object_tag(EXP_create_exp(OM_ask_object_tag(part), "doomed", "1", "mm"));
    UPDATE_log_entity_to_delete(doomed);
    UPDATE_log_object_to_update(OM_ask_object_tag(a));
    UPDATE_do_update();
    // Called once for the whole update, not once for each record or each logged object.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TAG_ask_pointer_of_tag(doomed), nullptr);
    UPDATE_remove_end_cb(id);
    UPDATE_do_update();
    EXPECT_EQ(calls, 1);
}

// An edit taken out of the update's log is not looked at by the next
// update; the other edits still are.
TEST_F(Features, AnEditTakenOutOfTheUpdateLogRebuildsNothing) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* b = MakeBlock(cm, "10");
    // What an edit puts in the update's log is the expression, not the record that uses it.
    const tag_t size = OM_ask_object_tag(BlockOf(a)->m_size);
    Fx::g_built.clear();
    EXP_edit_exp(OM_ask_object_tag(part), BlockOf(a)->m_size, "200");
    EXP_edit_exp(OM_ask_object_tag(part), BlockOf(b)->m_size, "20");
    EXPECT_TRUE(UPDATE_is_object_logged(size));
    UPDATE_unlog_object(size);
    EXPECT_FALSE(UPDATE_is_object_logged(size));
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Fx::g_built, tags({b}));
    // Block a keeps its 100 mm body although its expression now says 200, because nothing told the
    // update to look at it. Block b, whose edit stayed in the log, follows its new size.
    EXPECT_NEAR(Fx::KernelEdge(a), 0.1, 1e-9);
    EXPECT_NEAR(Fx::KernelEdge(b), 0.02, 1e-9);
}

TEST_F(Features, PartFilesKeepHistoriesAndBodies) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    MakeBlock(cm, "30", a);
    std::string path = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close(part);
    PART_part* again = PART_open(path.c_str());
    CM_part* cm2 = PART_ask_cm_part_of_part_p(again);
    std::vector<FEATURE_RECORD*> h = FREC_ask_all_frecs_of_part(cm2);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(Fx::KernelEdge(h[0]), 0.1, 1e-9);  // the stored body, before any update
    EXPECT_NEAR(Fx::KernelEdge(h[1]), 0.03, 1e-9);
    EXPECT_EQ(CM_part_get_current_feature(cm2), h[1]);
    // The body object read from the file must also be the one that the first rebuild after loading
    // fills again.
    tag_t bodyBefore = FREC_ask_body(h[1]);
    Fx::g_built.clear();
    EXP_edit_exp(OM_ask_object_tag(again), BlockOf(h[0])->m_size, "120");
    UPDATE_do_update();
    EXPECT_EQ(Fx::g_built, tags({h[0], h[1]}));
    EXPECT_EQ(FREC_ask_body(h[1]), bodyBefore);
    QG_BOX_t box;
    QG_TOPOL_find_box(FREC_ask_kernel_body(h[1]), &box);
    // The second block rests on the edited parent, so its low z is now 120 mm, or 0.12 m.
    EXPECT_NEAR(box.coord[2], 0.12, 1e-9);
}

TEST_F(Features, PartFilesWithAHistoryNoSessionWritesAreRefused) {
    // The cases write the stored attributes directly by their ids, past the manager's functions,
    // which keep such histories from arising.
    auto att = [](int classId, const char* name) { return *OM::OM_find_attribute(classId, name); };
    const OM::AttributeId state = att(FEATURE_RECORDClassId, "m_state"), stamp = att(FEATURE_RECORDClassId, "m_timeStamp"),
                          owner = att(FEATURE_RECORDClassId, "m_part"), list = att(CM_partClassId, "m_features"),
                          current = att(CM_partClassId, "m_current"), next = att(CM_partClassId, "m_nextTimeStamp");
    // Two independent blocks a and b in the history, and c made but never
    // included. `history` is the part's, unless a case makes its own.
    struct History {
        PART_part* part;
        CM_part* cm;
        FEATURE_RECORD *a, *b, *c;
    };
    auto newCm = [](PART_part* p) {
        // Makes the new object in the part's own partition, so that it is saved in the part's
        // file.
        OM::PartitionScope scope(PART_ask_partition(p));
        return static_cast<CM_part*>(OM_create_object(CM_partClassId));
    };
    const struct {
        const char* what;
        // Applied to a sound history just before it is saved, so each case differs from a good
        // file by its own change alone.
        std::function<void(History&)> damage;
        // For a refused file, a piece of the text that the error must contain. It tells that the
        // intended check fired and not another one.
        const char* mentions;  // null: the file loads
        bool looseHistory = false;  // the history is not made through the part
    } cases[] = {
        {"a deleted feature's empty place", [](History& h) { FREC_delete_features({h.a}); }, nullptr},
        {"a suppressed feature", [](History& h) { FREC_suppress(h.b, true); }, nullptr},
        {"an unknown state", [&](History& h) { OM_set_int(h.a, state, FREC_ask_state(h.a) | 64); }, "has state"},
        {"an included feature out of the list",
         [&](History& h) {
             // Cutting the list to one entry drops b, which was also the current feature. The next
             // line makes a current, so that the missing entry is the one thing wrong.
             OM_set_array_length(h.cm, list, 1);
             OM::SetReferencedObject(h.cm, current, h.a);
         },
         "not listed"},
        {"a listed feature not included",
         [&](History& h) { OM_set_int(h.b, state, FREC_ask_state(h.b) & ~FREC_STATE_INCLUDED); }, "not included"},
        {"a current feature out of the history", [&](History& h) { OM::SetReferencedObject(h.cm, current, h.c); },
         "current feature"},
        {"a repeated time stamp", [&](History& h) { OM_set_int(h.b, stamp, FREC_ask_time_stamp(h.a)); }, "time stamp"},
        {"a time stamp the history did not give", [&](History& h) { OM_set_int(h.cm, next, FREC_ask_time_stamp(h.b)); },
         "time stamp"},
        {"a feature of no history",
         [&](History& h) { OM::SetReferencedObject(h.c, owner, static_cast<OM::Object*>(nullptr)); },
         "no feature history"},
        {"a second history", [&](History& h) { newCm(h.part); }, "history"},
        // Without the check, the part would get a new empty history.
        {"a history that is not the part's", [](History&) {}, "not the part's", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PART_close_all();
        // The process number and a running count keep the names apart when several runs share the
        // temporary directory.
        std::string path = ::testing::TempDir() + "history_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".prt";
        History h{PART_create_part(path.c_str(), PART_UNITS_METRIC), nullptr, nullptr, nullptr, nullptr};
        // In the loose case the history is made in the part's partition without the part knowing
        // of it, so the file holds a history that the part does not name.
        h.cm = c.looseHistory ? newCm(h.part) : PART_ask_cm_part_of_part_p(h.part);
        h.a = MakeBlock(h.cm, "100");
        h.b = MakeBlock(h.cm, "50");
        // Saved with every file: a record that was never included is allowed, as the cases that
        // load show.
        ASSERT_EQ(CM_create_frec(h.cm, Fx::BlockClassId, &h.c), 0);
        c.damage(h);
        PART_save(h.part);
        PART_close_all();

        // Counted after the parts are closed and before the file is opened, as the measure for
        // what a refused load leaves behind.
        std::size_t live = OM::OM_ask_live_object_count();
        try {
            PART_part* loaded = PART_open(path.c_str());
            // Reached when the file loads, which is right just for the cases without a text to
            // look for.
            EXPECT_EQ(c.mentions, nullptr) << "loaded";
            EXPECT_FALSE(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(loaded)).empty());
        } catch (Error::Exception& e) {
            e.Acknowledge();
            EXPECT_NE(c.mentions, nullptr) << "refused: " << e.askText();
            EXPECT_EQ(e.askCode(), PART_ERR_DAMAGED) << e.askText();
            // The message has to name the file, since the caller may have opened several.
            EXPECT_NE(e.askText().find(path), std::string::npos) << e.askText();
            if (c.mentions) {
                EXPECT_NE(e.askText().find(c.mentions), std::string::npos) << e.askText();
            }
            // A refusal comes after objects have been read, so the part and those objects must be
            // taken back completely.
            EXPECT_TRUE(PART_ask_loaded_parts().empty());
            EXPECT_EQ(OM::OM_ask_live_object_count(), live) << "nothing of the refused file stays";
        }
        std::remove(path.c_str());
    }
}

TEST_F(Features, LabelsAnswerTheirEntitiesAndForgetDeletedOnes) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    tag_t x = OM_ask_object_tag(EXP_create_exp(OM_ask_object_tag(part), "x", "1", "mm"));
    tag_t y = OM_ask_object_tag(EXP_create_exp(OM_ask_object_tag(part), "y", "1", "mm"));
    tag_t both[] = {x, y};
    // The arguments are the record, the label 3, and an array of two entities.
    FREF_label* label = FREF_label_create(a, 3, 2, both);
    EXPECT_EQ(label->GetReferredEntities(), (std::vector<tag_t>{x, y}));
    // Blocks keep no label table.
    EXPECT_EQ(CodeOf([&] { a->GetParms()->SetOneLabel(label); }), FEATURE_ERR_NO_LABEL_TABLE);
    // The label exists, but the search by index goes through the record's label table, and blocks
    // have none, so it finds nothing.
    EXPECT_TRUE(FREF_label_find_refd_of_index(3, a).empty());
    FREF_create_face_ref(a, 3, x);
    // Labels may be negative, and the sign is kept.
    FREF_create_edge_ref(a, -2, y);
    std::vector<int> labels;
    auto collect = [](FREF_reference* r, void* c) {
        static_cast<std::vector<int>*>(c)->push_back(r->GetLabel());
        return true;
    };
    // Each traversal reports its own kind of reference: 3 from the face, then -2 from the edge.
    // The callback adds the labels to the vector passed as context.
    FREC_traverse_frefs_of_frec(a, collect, &labels);
    FREC_traverse_erefs_of_frec(a, collect, &labels);
    EXPECT_EQ(labels, (std::vector<int>{3, -2}));
}

}  // namespace

namespace {

// Asks the kernel whether the tag still names an entity. A tag whose entity was deleted is a valid
// question and gives false, not an error.
bool kernelAlive(tag_t k) {
    logical live = 0;
    QG_ENTITY_is(k, &live);
    return live;
}

TEST_F(Features, ReplacedKernelBodiesGoUnlessAnUndoMarkCanBringThemBack) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    tag_t first = FREC_ask_kernel_body(a);
    FREC_mark_out_of_date(a);
    UPDATE_do_update();
    tag_t second = FREC_ask_kernel_body(a);
    EXPECT_NE(second, first);
    // No mark was open during this rebuild, so nothing could ask for the first body again and the
    // update deleted it.
    EXPECT_FALSE(kernelAlive(first));
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "edit");
    EXP_edit_exp(OM_ask_object_tag(part), BlockOf(a)->m_size, "150");
    UPDATE_do_update();
    EXPECT_TRUE(kernelAlive(second));  // the mark may still want it
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    // Undo gives back the very kernel body from before the edit and does not build a new one of
    // the same size.
    EXPECT_EQ(FREC_ask_kernel_body(a), second);
    EXPECT_NEAR(Fx::KernelEdge(a), 0.1, 1e-9);
    UPDATE_do_update();  // nothing to rebuild; the body the undo dropped goes
    EXPECT_TRUE(kernelAlive(second));
    // The body the undo gave back is replaced in its turn once no mark is open.
    FREC_mark_out_of_date(a);
    UPDATE_do_update();
    EXPECT_FALSE(kernelAlive(second));
    EXPECT_TRUE(kernelAlive(FREC_ask_kernel_body(a)));
    EXPECT_NEAR(Fx::KernelEdge(a), 0.1, 1e-9);
}

// With no mark open, a body a build replaced is gone before the next record
// builds, not held with every other replaced body to the end of the update;
// under a mark it stays for the mark's undo, which gives it back.
TEST_F(Features, AReplacedBodyGoesBeforeTheNextBuildWhenNoMarkCanWantIt) {
    FEATURE_RECORD* a = MakeBlock(cm, "100");
    FEATURE_RECORD* b = MakeBlock(cm, "20");
    struct Case {
        bool marked;
        bool firstAliveAtSecondBuild;
    };
    // Both rounds run on the same two blocks, so the body to watch is read afresh at the start of
    // each round.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        const tag_t before = FREC_ask_kernel_body(a);
        bool seen = false, alive = false;
        // Runs at the start of each build. Since a comes before b in the history, a already has
        // its new body when b starts, and that is the moment to see whether the old one is gone.
        Fx::g_onBuild = [&](FEATURE_RECORD* r) {
            if (r != b) return;
            seen = true;
            alive = kernelAlive(before);
        };
        const int mark = c.marked ? UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "both") : 0;
        FREC_mark_out_of_date(a);
        FREC_mark_out_of_date(b);
        UPDATE_do_update();
        // The hook refers to locals of this round and has to be cleared before they go out of
        // scope.
        Fx::g_onBuild = nullptr;
        // Without this check the unmarked round would pass even if b was not built, because alive
        // starts as false.
        EXPECT_TRUE(seen) << c.marked;
        EXPECT_EQ(alive, c.firstAliveAtSecondBuild) << c.marked;
        EXPECT_NE(FREC_ask_kernel_body(a), before) << c.marked;
        // Marks are numbered above zero, so 0 stands for the round that set none and has nothing
        // to undo.
        if (mark) {
            UNDO_ZAN_undo_to_mark(mark, nullptr);
            UNDO_ZAN_delete_mark(mark, nullptr);
            EXPECT_EQ(FREC_ask_kernel_body(a), before);
            EXPECT_TRUE(kernelAlive(before));
        }
        EXPECT_NEAR(Fx::KernelEdge(a), 0.1, 1e-9) << c.marked;
        EXPECT_NEAR(Fx::KernelEdge(b), 0.02, 1e-9) << c.marked;
    }
}

}  // namespace
