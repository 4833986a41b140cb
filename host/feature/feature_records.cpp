// Feature records: creation, the history of a part, names, parents and
// children, suppression, groups, labels and deletion.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/diagnostic.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature_delete_links.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using Feature::CheckedRecord;

namespace {

// Gives null for a null tag, a tag with no object behind it and an object of another class. The
// class has to match exactly; a subclass of CM_part would not pass.
CM_part* cmPartOfTag(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == CM_partClassId ? static_cast<CM_part*>(o) : nullptr;
}

// Takes the pointer to its tag and back, so the caller gets the writable object now registered
// under that tag. A null part or one whose tag no longer leads to a CM_part raises an error, so
// callers need not test the result.
CM_part* checkedPart(const CM_part* part) {
    CM_part* p = part ? cmPartOfTag(OM_ask_object_tag(part)) : nullptr;
    if (!p) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Invalid feature part.");
    return p;
}

// Returns a snapshot, so callers may change the stored list while they walk it. Empty slots are
// left out, which means a position here is not always a slot: with slots A, empty, B, record B is
// at 1 here while HistoryIndex gives 2.
std::vector<FEATURE_RECORD*> history(const CM_part* part) {
    std::vector<FEATURE_RECORD*> out;
    const OM::PointerVla* list = FeatureAccess::features(part);
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (OM::Object* o = list->GetValue(i)) out.push_back(static_cast<FEATURE_RECORD*>(o));
    return out;
}

// Ties the three objects together: the record holds the parameters as its sub-object, the
// parameters carry the tag of the record, and the record refers to the part. It does not enter the
// record in the history.
void attach(FEATURE_RECORD* record, FEATURE_PARMS* parms, CM_part* part) {
    OM::SetReferencedSubObject(record, FeatureAccess::recordParmsAttId, parms);
    OM_set_tag(parms, FEATURE_PARMS::m_recordAttId, OM_ask_object_tag(record));
    OM::SetReferencedObject(record, FeatureAccess::recordPartAttId, part);
}

bool equalIgnoringCase(const std::string& a, const char* b) {
    // Differing lengths settle the answer before any character is looked at. The comparison then
    // goes byte by byte, and the casts to unsigned char are needed because tolower is undefined
    // for negative values other than EOF.
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Null stands for no record, no parameters and parameters that are not of a group alike, so the
// group queries below can use the result as their test without raising an error.
FSET_parms* groupParms(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), FSET_parmsClassId) ? static_cast<FSET_parms*>(p) : nullptr;
}

}  // namespace

namespace Vemo {
namespace Feature {

// Returns the slot in the stored list, empty slots counted, or -1 if the record has no part or is
// not in its history. The search runs from the end, so records near the end are found soonest. The
// record itself must not be null.
int HistoryIndex(const FEATURE_RECORD* record) {
    const CM_part* part = record->GetPart();
    const OM::PointerVla* list = part ? FeatureAccess::features(part) : nullptr;
    for (int i = list ? list->GetCount() - 1 : -1; i >= 0; --i)
        if (list->GetValue(i) == record) return i;
    return -1;
}

// Replaces the whole state word, so callers combine the new bit with the present state first. An
// unchanged state causes no write to the object.
void SetState(FEATURE_RECORD* record, int state) {
    if (record->GetState() != state) OM_set_int(record, FeatureAccess::recordStateAttId, state);
}

}  // namespace Feature
}  // namespace Vemo

// Finds the CM_part of a part in three steps: the cache, then the root objects of the partition,
// and last by creating one. Asking can therefore add an object to a part that had none. A null
// part gives null.
CM_part* PART_ask_cm_part_of_part_p(PART_part* part) {
    // Tags are kept rather than pointers, so an entry whose object is gone can be noticed and
    // looked up afresh.
    static std::unordered_map<tag_t, tag_t> cache;
    if (!part) return nullptr;
    tag_t partTag = OM_ask_object_tag(part);
    auto it = cache.find(partTag);
    // A hit counts only if the tag still leads to a CM_part and that object still belongs to this
    // part. Otherwise the search below overwrites the entry.
    if (it != cache.end())
        if (CM_part* cm = cmPartOfTag(it->second); cm && PART_ask_part_of_object(it->second) == part) return cm;
    std::uint32_t partition = PART_ask_partition(part);
    for (OM::Object* o : OM::OM_ask_root_objects(partition))
        if (o->GetClassId() == CM_partClassId) {
            cache[partTag] = OM_ask_object_tag(o);
            return static_cast<CM_part*>(o);
        }
    // The new object has to be created in the partition of the part and made a root object there,
    // since the loop above looks for it among those root objects on a later cache miss.
    OM::PartitionScope scope(partition);
    auto* cm = static_cast<CM_part*>(OM_create_object(CM_partClassId));
    OM_create_root_object(cm, nullptr);
    cache[partTag] = OM_ask_object_tag(cm);
    return cm;
}

PART_part* CM_ask_part(const CM_part* part) { return PART_ask_part_of_object(OM_ask_object_tag(checkedPart(part))); }

// Makes a record with fresh parameters of the given class. A bad class comes back as a code, while
// a bad part raises an error. The record belongs to the part but is in no history until
// CM_include_frec or FREC_insert_feature_no_checking puts it there.
int CM_create_frec(CM_part* part, int parmsClassId, FEATURE_RECORD** record) {
    if (record) *record = nullptr;
    CM_part* cm = checkedPart(part);
    OM::ClassDescription d = OM::OM_describe_class(parmsClassId);
    // Only a complete, concrete class derived from FEATURE_PARMS can be instantiated as
    // parameters. The test comes before anything is created, so a refusal leaves no object behind.
    if (!record || !OM::IsSubClass(parmsClassId, FEATURE_PARMSClassId) || (d.flags & OM::OM_CLASS_ABSTRACT) ||
        !d.complete)
        return FEATURE_ERR_BAD_CLASS;
    OM::PartitionScope scope(Feature::PartitionOf(cm));
    auto* parms =
        static_cast<FEATURE_PARMS*>(OM::ObjectFactory::CreateObject(parmsClassId, OM_MEMORY_PERSISTENT, nullptr));
    auto* r = static_cast<FEATURE_RECORD*>(OM_create_object(FEATURE_RECORDClassId));
    attach(r, parms, cm);
    *record = r;
    return 0;
}

// Does the same as CM_create_frec for parameters that already exist; their class is not examined.
// On every returned error code the output record is null.
int CM_create_frec_using_parms(CM_part* part, FEATURE_PARMS* parms, FEATURE_RECORD** record) {
    if (record) *record = nullptr;
    CM_part* cm = checkedPart(part);
    if (!parms || !record) return ERROR_NULL_PTR;
    // Parameters carry the tag of a single record, and attach would overwrite it, so those already
    // owned are refused.
    if (parms->AskOwningRecord()) return FEATURE_ERR_BAD_RECORD;
    OM::PartitionScope scope(Feature::PartitionOf(cm));
    auto* r = static_cast<FEATURE_RECORD*>(OM_create_object(FEATURE_RECORDClassId));
    attach(r, parms, cm);
    *record = r;
    return 0;
}

// Hands the previous parameters back to the caller, no longer tied to the record. Null means there
// were none or that the same parameters were passed in, in which case nothing changes.
FEATURE_PARMS* FREC_replace_parms(FEATURE_RECORD* record, FEATURE_PARMS* parms) {
    FEATURE_RECORD* r = CheckedRecord(record);
    if (!parms) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "no parameters");
    if (r->GetParms() == parms) return nullptr;
    if (parms->AskOwningRecord()) ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, "parameters of another record");
    // The old parameters come off the record before the new ones go in, and their record tag is
    // cleared so that they no longer name this record as their owner.
    auto* old = static_cast<FEATURE_PARMS*>(OM::ReleaseSubObject(r, FeatureAccess::recordParmsAttId));
    if (old) OM_set_tag(old, FEATURE_PARMS::m_recordAttId, NULL_TAG);
    attach(r, parms, r->GetPart());
    return old;
}

// Puts the record straight after the current feature, or at the end if there is none, and makes it
// current. A record already included is left alone and counts as success. The second argument has
// no effect.
int CM_include_frec(FEATURE_RECORD* record, bool) {
    FEATURE_RECORD* r = CheckedRecord(record);
    if (r->GetState() & FREC_STATE_INCLUDED) return 0;
    CM_part* cm = r->GetPart();
    if (!cm) return FEATURE_ERR_BAD_RECORD;
    FEATURE_RECORD* current = FeatureAccess::current(cm);
    int n = OM_vask_array_length(cm, FeatureAccess::partFeaturesAttId, 0);
    // With A, B, C in the history and B current, n is 3 and at is 2. The list grows to four slots,
    // C moves from slot 2 to 3, and the new record takes slot 2.
    int at = current ? Feature::HistoryIndex(current) + 1 : n;
    OM_set_array_length(cm, FeatureAccess::partFeaturesAttId, n + 1);
    OM::PointerVla* list = FeatureAccess::features(cm);
    // Runs from the top down, so each record is copied up before its slot is overwritten.
    for (int i = n; i > at; --i)
        list->SetOneWayPointerValue(FeatureAccess::partFeaturesAttId, i, list->GetValue(i - 1));
    list->SetOneWayPointerValue(FeatureAccess::partFeaturesAttId, at, r);
    // The record takes the counter's present value before the counter moves on, so the next record
    // included gets a higher stamp.
    OM_set_int(r, FeatureAccess::recordTimeStampAttId, FeatureAccess::nextTimeStamp(cm));
    OM_set_int(cm, FeatureAccess::partNextTimeStampAttId, FeatureAccess::nextTimeStamp(cm) + 1);
    OM::SetReferencedObject(cm, FeatureAccess::partCurrentAttId, r);
    Feature::SetState(r, r->GetState() | FREC_STATE_INCLUDED | FREC_STATE_OUT_OF_DATE);
    Feature::NotePending(cm);
    return 0;
}

int FREC_insert_feature_no_checking(FEATURE_RECORD* record, FEATURE_RECORD* before) {
    return FREC_insert_feature_no_checking(record, before, nullptr);
}

// Puts a new record before another one, or moves a record that is already in the history. Unlike
// FREC_reorder_before it does not test whether parents still precede their children, and unlike
// CM_include_frec it leaves the current feature as it is.
int FREC_insert_feature_no_checking(FEATURE_RECORD* record, FEATURE_RECORD* before, std::vector<tag_t>* moved) {
    if (moved) moved->clear();
    FEATURE_RECORD* r = CheckedRecord(record);
    FEATURE_RECORD* b = CheckedRecord(before);
    CM_part* cm = r->GetPart();
    if (!cm || cm != b->GetPart() || r == b) return FEATURE_ERR_BAD_RECORD;
    if (Feature::HistoryIndex(b) < 0) return FEATURE_ERR_NOT_IN_HISTORY;
    // Has to be read before the state is set further down, because it decides whether the record
    // still needs a time stamp.
    const bool isNew = !(r->GetState() & FREC_STATE_INCLUDED);
    std::vector<FEATURE_RECORD*> order = history(cm);
    // Taking the record out first lets one path serve both insertion and moving. With A, B, C, D,
    // putting D before B gives A, B, C and then A, D, B, C, so the moved list is D, B, C.
    order.erase(std::remove(order.begin(), order.end(), r), order.end());
    order.insert(std::find(order.begin(), order.end(), b), r);
    if (moved) {
        // Every record whose place in the history changed, the inserted one
        // included, in history order.
        const std::vector<FEATURE_RECORD*> was = history(cm);
        // For a new record the order is one longer than before, so its last position has nothing
        // to be compared with and always counts as changed.
        for (std::size_t i = 0; i < order.size(); ++i)
            if (i >= was.size() || was[i] != order[i]) moved->push_back(OM_ask_object_tag(order[i]));
    }
    // The order was built without empty slots, so writing it back also closes gaps in the stored
    // list. For this reason the length is set even when a record only moves.
    OM_set_array_length(cm, FeatureAccess::partFeaturesAttId, static_cast<int>(order.size()));
    OM::PointerVla* list = FeatureAccess::features(cm);
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        list->SetOneWayPointerValue(FeatureAccess::partFeaturesAttId, i, order[static_cast<std::size_t>(i)]);
    // A record that merely moves keeps its stamp, so stamps need not rise along the history.
    if (isNew) {
        OM_set_int(r, FeatureAccess::recordTimeStampAttId, FeatureAccess::nextTimeStamp(cm));
        OM_set_int(cm, FeatureAccess::partNextTimeStampAttId, FeatureAccess::nextTimeStamp(cm) + 1);
    }
    Feature::SetState(r, r->GetState() | FREC_STATE_INCLUDED | FREC_STATE_OUT_OF_DATE);
    Feature::NotePending(cm);
    return 0;
}

// Rebuilds this record at once, in contrast to FREC_mark_out_of_date, which only flags it. The
// second argument has no effect.
int CM_apply_frec(FEATURE_RECORD* record, bool) { return Feature::Rebuild(CheckedRecord(record)); }

std::vector<FEATURE_RECORD*> FREC_ask_all_frecs_of_part(const CM_part* part) { return history(checkedPart(part)); }

namespace {

// Where the last record ES_cycle_frecs handed out stood: a walk asks for the
// record after it next, and its slot is checked before it is trusted (the
// history may have changed in between, or another walk may have run).
struct FrecCycleHint {
    // Both pointers serve only for comparison and are not followed, so they may outlive the
    // objects they once named.
    const CM_part* part = nullptr;
    const FEATURE_RECORD* record = nullptr;
    int slot = -1;
};

FrecCycleHint& frecCycleHint() {
    static FrecCycleHint hint;
    return hint;
}

}  // namespace

// Steps through the history one record per call. Start with NULL_TAG in record, pass back each tag
// received, and stop when NULL_TAG returns; calling again with that starts over. A tag that is no
// part, or a record that is not in its history, raises an error.
void ES_cycle_frecs(tag_t part, tag_t* record) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    OM::Object* o = part ? TAG_ask_pointer_of_tag(part) : nullptr;
    auto* p = o && OM::IsSubClass(o->GetClassId(), PART_partClassId) ? static_cast<PART_part*>(o) : nullptr;
    if (!p) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no part.", part);
    CM_part* cm = PART_ask_cm_part_of_part_p(p);
    const OM::PointerVla* list = FeatureAccess::features(cm);
    int from = 0;
    if (*record != NULL_TAG) {
        OM::Object* r = TAG_ask_pointer_of_tag(*record);
        if (!r || !OM::IsSubClass(r->GetClassId(), FEATURE_RECORDClassId) ||
            static_cast<FEATURE_RECORD*>(r)->GetPart() != cm)
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_NOT_IN_HISTORY,
                         "Tag %u is no feature in the history of the part.", *record);
        const FrecCycleHint& hint = frecCycleHint();
        // The remembered slot spares a search through the history at each step. It is used only if
        // the part and record match and the slot still holds this very record; in all other cases
        // HistoryIndex searches.
        const bool hinted =
            hint.part == cm && hint.record == r && list && hint.slot < list->GetCount() && list->GetValue(hint.slot) == r;
        int slot = hinted ? hint.slot : Feature::HistoryIndex(static_cast<FEATURE_RECORD*>(r));
        if (slot < 0)
            ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_NOT_IN_HISTORY,
                         "Tag %u is no feature in the history of the part.", *record);
        from = slot + 1;
    }
    // Empty slots are passed over, and the slot of the record found is remembered for the next
    // call.
    for (int i = from; list && i < list->GetCount(); ++i)
        if (OM::Object* next = list->GetValue(i)) {
            frecCycleHint() = {cm, static_cast<FEATURE_RECORD*>(next), i};
            *record = OM_ask_object_tag(next);
            return;
        }
    *record = NULL_TAG;
}

FEATURE_RECORD* CM_part_get_current_feature(const CM_part* part) {
    return FeatureAccess::current(checkedPart(part));
}

// Moves the end of the active history to this record, forwards or backwards. Nothing is built
// here; records are only flagged.
void FREC_make_current_feature(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = CheckedRecord(record);
    int to = Feature::HistoryIndex(r);
    if (to < 0) ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_IN_HISTORY, nullptr);
    CM_part* cm = r->GetPart();
    FEATURE_RECORD* old = FeatureAccess::current(cm);
    // Going from slot 1 to slot 3 flags slots 2 and 3. Going back from 3 to 1 leaves the loop
    // empty and flags nothing. Without an old current feature the value is -1, so everything from
    // slot 0 up to the target is flagged.
    int from = old ? Feature::HistoryIndex(old) : -1;
    // Records that come back into the active history are rebuilt.
    const OM::PointerVla* list = FeatureAccess::features(cm);
    for (int i = from + 1; i <= to; ++i)
        if (OM::Object* o = list->GetValue(i)) FREC_mark_out_of_date(static_cast<FEATURE_RECORD*>(o));
    OM::SetReferencedObject(cm, FeatureAccess::partCurrentAttId, r);
}

// Moves the given records as one block, in the order given, to just before the target, and returns
// those whose place changed. All checks come first, so a refused call leaves the history
// untouched. No record is marked out of date here; the returned list lets the caller decide.
std::vector<FEATURE_RECORD*> FREC_reorder_before(FEATURE_RECORD* target, const std::vector<FEATURE_RECORD*>& records) {
    FEATURE_RECORD* t = CheckedRecord(target);
    if (Feature::HistoryIndex(t) < 0) ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_IN_HISTORY, nullptr);
    CM_part* cm = t->GetPart();
    std::vector<FEATURE_RECORD*> before = history(cm);
    for (std::size_t i = 0; i < records.size(); ++i) {
        FEATURE_RECORD* r = CheckedRecord(records[i]);
        // Looking for the record among the entries ahead of it rejects duplicates. Together with
        // the other checks this makes sure that the new order holds exactly the same records as
        // the old one, on which the slot loop at the end relies.
        if (r->GetPart() != cm || r == t || std::find(records.begin(), records.begin() + i, r) != records.begin() + i)
            ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, nullptr);
        if (Feature::HistoryIndex(r) < 0) ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_IN_HISTORY, nullptr);
    }
    std::vector<FEATURE_RECORD*> after;
    // With A, B, C, D, target B and records D, C, the loop passes A, places D and C when it
    // reaches B, adds B, and skips C and D where they stood: A, D, C, B.
    for (FEATURE_RECORD* r : before) {
        if (std::find(records.begin(), records.end(), r) != records.end()) continue;
        if (r == t) after.insert(after.end(), records.begin(), records.end());
        after.push_back(r);
    }
    // A history in which a feature comes before what it is built from cannot
    // be rebuilt: refuse before anything changes.
    std::unordered_map<const FEATURE_RECORD*, std::size_t> position;
    // A parent can be a body or other object, so it is first traced to its record. Parents with no
    // record in this history have no position and do not restrict the order.
    for (std::size_t i = 0; i < after.size(); ++i) position[after[i]] = i;
    for (std::size_t i = 0; i < after.size(); ++i)
        for (tag_t p : FREC_ask_parents(after[i])) {
            auto it = position.find(FREC_ask_frec_of_object(p));
            if (it != position.end() && it->second > i)
                ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_BAD_REORDER, nullptr);
        }
    // The records active before stay active: the current feature becomes the
    // last of them in the new order.
    FEATURE_RECORD* current = FeatureAccess::current(cm);
    FEATURE_RECORD* newCurrent = current;
    auto currentAt = std::find(before.begin(), before.end(), current);
    // If B is current in A, B, C and moves before A, the order becomes B, A, C. The active records
    // are A and B, and the last of them is now A, so A becomes current. A current feature that is
    // null or not in the history stays as it is.
    if (currentAt != before.end()) {
        std::unordered_set<const FEATURE_RECORD*> active(before.begin(), currentAt + 1);
        for (FEATURE_RECORD* r : after)
            if (active.count(r)) newCurrent = r;
    }
    std::vector<FEATURE_RECORD*> changed;
    OM::PointerVla* list = FeatureAccess::features(cm);
    // Counts records while slot counts places in the stored list, so the two drift apart after an
    // empty slot.
    std::size_t k = 0;
    for (int slot = 0; slot < list->GetCount(); ++slot) {
        if (!list->GetValue(slot)) continue;  // slots of the history that hold no record stay as they are
        if (before[k] != after[k]) {
            list->SetOneWayPointerValue(FeatureAccess::partFeaturesAttId, slot, after[k]);
            changed.push_back(after[k]);
        }
        ++k;
    }
    if (newCurrent != current) OM::SetReferencedObject(cm, FeatureAccess::partCurrentAttId, newCurrent);
    return changed;
}

FEATURE_PARMS* FREC_ask_parms_of_frec(const FEATURE_RECORD* record) { return CheckedRecord(record)->GetParms(); }

// Tries the object as a record, then as parameters, which lead to their owner, and last as a body,
// which leads to the record that created it. Anything else gives null.
FEATURE_RECORD* FREC_ask_frec_of_object(tag_t object) {
    if (FEATURE_RECORD* r = Feature::RecordOf(object)) return r;
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (!o) return nullptr;
    if (OM::IsSubClass(o->GetClassId(), FEATURE_PARMSClassId))
        return static_cast<FEATURE_PARMS*>(o)->AskOwningRecord();
    if (Solid::Body* b = Feature::BodyOf(object)) return Feature::RecordOf(BodyAccess::creator(b));
    return nullptr;
}

int FREC_ask_time_stamp(const FEATURE_RECORD* record) { return CheckedRecord(record)->GetTimeStamp(); }
int FREC_ask_state(const FEATURE_RECORD* record) { return CheckedRecord(record)->GetState(); }

void FREC_set_version(FEATURE_RECORD* record, int version) {
    OM_set_int(CheckedRecord(record), FeatureAccess::recordVersionAttId, version);
}

int FREC_ask_version(const FEATURE_RECORD* record) { return FeatureAccess::version(CheckedRecord(record)); }

int FREC_compare(const FEATURE_RECORD* a, const FEATURE_RECORD* b) {
    if (a == b) return 0;
    int ia = Feature::HistoryIndex(CheckedRecord(a)), ib = Feature::HistoryIndex(CheckedRecord(b));
    if (ia >= 0 && ib >= 0) return ia < ib ? -1 : 1;
    // If just one of the two is in a history, the other has index -1 and sorts after it. If
    // neither is, the tags decide, which gives such records a fixed order among themselves.
    if (ia != ib) return ia >= 0 ? -1 : 1;  // included records come first
    return OM_ask_object_tag(a) < OM_ask_object_tag(b) ? -1 : 1;
}

void FREC_sort_frecs(std::vector<FEATURE_RECORD*>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const FEATURE_RECORD* a, const FEATURE_RECORD* b) { return FREC_compare(a, b) < 0; });
}

// A name set on the record wins. If it is empty, the feature's own kind is asked for one, so the
// result can be a name that is not stored on the record.
UString FREC_ask_name(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = CheckedRecord(record);
    const char* own = FeatureAccess::name(r).GetChars();
    if (own && *own) return UString(own);
    TEXT_p_t text = nullptr;
    FMI_invoke_ask_name(r, &text);
    // The text is copied before it is freed, as the returned string has to outlive it.
    UString out(text);
    TEXT_free(text);
    return out;
}

void FREC_set_name(FEATURE_RECORD* record, const char* name) {
    // A null name is stored as empty text, which makes FREC_ask_name fall back on the name
    // supplied by the feature's kind.
    TEXT_s t{const_cast<char*>(name ? name : ""), name ? std::strlen(name) : 0};
    OM_set_text(CheckedRecord(record), FeatureAccess::recordNameAttId, &t);
}

// Compares with what FREC_ask_name returns, so supplied names match as well as stored ones. Upper
// and lower case differ here, and if several records share a name the earliest in the history is
// returned.
FEATURE_RECORD* FREC_ask_frec_from_name(const CM_part* part, const char* name) {
    if (!name) return nullptr;
    for (FEATURE_RECORD* r : history(checkedPart(part)))
        if (FREC_ask_name(r).str() == name) return r;
    return nullptr;
}

bool FREC_compare_name_lc(FEATURE_RECORD* record, const char* name) {
    return name && equalIgnoringCase(FREC_ask_name(record).str(), name);
}

// Gathers the direct parents and the body parents in one scratch set. The tags are not all
// records: references to bodies can be among them, so callers have to resolve each tag before
// treating it as a feature.
std::vector<tag_t> FREC_ask_parents(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = CheckedRecord(record);
    OM::ScratchSet set;
    FMI_invoke_ask_parents(r, 0, set.get());
    FMI_invoke_ask_body_parents(r, set.get());
    return set->Members();
}

// No list of children is kept. The parents of every other record in the history are asked for and
// compared with this record's tag, its body references and its body. Only direct children are
// found, and the cost grows with the length of the history.
std::vector<FEATURE_RECORD*> FREC_ask_children(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = CheckedRecord(record);
    std::vector<tag_t> mine{OM_ask_object_tag(r)};
    for (tag_t t : FREC_ask_body_refs(r)) mine.push_back(t);
    if (tag_t b = FREC_ask_body(r)) mine.push_back(b);
    std::vector<FEATURE_RECORD*> out;
    if (!r->GetPart()) return out;
    for (FEATURE_RECORD* x : history(r->GetPart())) {
        if (x == r) continue;
        for (tag_t p : FREC_ask_parents(x))
            if (std::find(mine.begin(), mine.end(), p) != mine.end()) {
                out.push_back(x);
                // One matching parent is enough; going on could list the same child twice.
                break;
            }
    }
    return out;
}

// Only sets the flag and notes the part as pending; the rebuild itself comes later. A record
// without a part just gets the flag.
void FREC_mark_out_of_date(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = CheckedRecord(record);
    Feature::SetState(r, r->GetState() | FREC_STATE_OUT_OF_DATE);
    if (r->GetPart()) Feature::NotePending(r->GetPart());
}

// Asking for the state the record already has does nothing, not even the permission check.
// Releasing a record from suppression always marks it out of date, while suppressing does so only
// for kinds that are applied when suppressed.
void FREC_suppress(FEATURE_RECORD* record, bool suppress) {
    FEATURE_RECORD* r = CheckedRecord(record);
    if (suppress == FREC_is_suppressed(r)) return;
    if (suppress) {
        FEATURE_PARMS* p = r->GetParms();
        // A record without parameters has nothing to forbid suppression, so it is allowed. The
        // refusal comes before the state is touched.
        bool can = p ? p->ask_frec_attributes()[FREC_ATTR_CAN_BE_SUPPRESSED] : true;
        if (!can) ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_CANNOT_SUPPRESS, nullptr);
        Feature::SetState(r, r->GetState() | FREC_STATE_SUPPRESSED);
        // A feature applied while suppressed has to see that it now is.
        if (p && p->ask_frec_attributes()[FREC_ATTR_APPLY_WHEN_SUPPRESSED]) FREC_mark_out_of_date(r);
    } else {
        Feature::SetState(r, r->GetState() & ~FREC_STATE_SUPPRESSED);
        FREC_mark_out_of_date(r);
    }
}

bool FREC_is_suppressed(const FEATURE_RECORD* record) {
    return (CheckedRecord(record)->GetState() & FREC_STATE_SUPPRESSED) != 0;
}

// Replaces the whole list. A count of zero empties it, and only then may the array be null.
void FREC_set_tool_bodies(FEATURE_RECORD* record, int count, const tag_t* bodies) {
    FEATURE_RECORD* r = CheckedRecord(record);
    if (count < 0 || (count && !bodies)) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, nullptr);
    OM_set_array_length(r, FeatureAccess::recordToolBodiesAttId, count);
    for (int i = 0; i < count; ++i)
        FeatureAccess::toolBodies(r)->SetTwoWayTagValue(FeatureAccess::recordToolBodiesAttId, i, bodies[i]);
}

std::vector<tag_t> FREC_ask_tool_bodies(const FEATURE_RECORD* record) {
    return Feature::LiveTags(FeatureAccess::toolBodies(CheckedRecord(record)));
}

tag_t FREC_ask_tool_body(const FEATURE_RECORD* record) {
    std::vector<tag_t> tools = FREC_ask_tool_bodies(record);
    return tools.empty() ? NULL_TAG : tools.front();
}

void FREC_set_tool_body(FEATURE_RECORD* record, tag_t body) {
    if (body)
        FREC_set_tool_bodies(record, 1, &body);
    else
        FREC_set_tool_bodies(record, 0, nullptr);
}

namespace {
// Kernel entities each record named in its last build, by record tag.
std::map<tag_t, std::vector<tag_t>>& featureEntities() {
    // Held in memory for the life of the process and not stored on the record, so a record has no
    // entry until FREC_add_entities_to_feature_tag is called for it.
    static std::map<tag_t, std::vector<tag_t>> entities;
    return entities;
}
}  // namespace

// Replaces whatever was noted for the record before; lists from earlier builds do not pile up.
void FREC_add_entities_to_feature_tag(FEATURE_RECORD* record, const std::vector<tag_t>& kernelEntities) {
    featureEntities()[OM_ask_object_tag(CheckedRecord(record))] = kernelEntities;
}

// Returns each face object once, in the order in which the build named the entities. The position
// of a face is not tested, so every living face in the list counts. A record with nothing noted
// gives an empty list.
std::vector<tag_t> FREC_ask_top_faces(const FEATURE_RECORD* record) {
    std::vector<tag_t> faces;
    auto it = featureEntities().find(OM_ask_object_tag(CheckedRecord(record)));
    if (it == featureEntities().end()) return faces;
    for (tag_t k : it->second) {
        // Entities may have vanished since the build, so each is tested for life before its class
        // is asked. A null entity keeps the zero set here and is skipped.
        logical alive = 0;
        if (k) QG_ENTITY_is(k, &alive);
        if (!alive) continue;
        int cls = 0;
        QG_ENTITY_ask_class(k, &cls);
        if (cls != QG_CLASS_face) continue;
        tag_t face = TOPOL_ask_object_of_kernel(k);
        if (face && std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
    }
    return faces;
}

void FREC_log_diagnostic(FEATURE_RECORD* record, int code, const char* text, int type) {
    Diagnostic::LogDiagnostic(OM_ask_object_tag(CheckedRecord(record)), code, text, nullptr, 0, type);
}

namespace {

// A master owns its slaves: they go with it, and theirs with them.
void TakeSlavesAlong(OM::Set* doomed) {
    std::vector<tag_t> queue = doomed->Members();
    // The queue grows while it is walked, which is how slaves of slaves are reached, and the index
    // stays valid where an iterator would not. Records already in the set are not queued again, so
    // the walk ends even if links form a circle.
    for (std::size_t k = 0; k < queue.size(); ++k) {
        FEATURE_RECORD* r = Feature::RecordOf(queue[k]);
        if (!r) continue;
        for (FEATURE_RECORD* slave : FREC_ask_slave_features(r)) {
            const tag_t t = OM_ask_object_tag(slave);
            if (doomed->Contains(t)) continue;
            doomed->Insert(t);
            queue.push_back(t);
        }
    }
}

// The records that built the bodies a record changes without building them
// (the profile an end cut cuts, the plate an extrusion cuts).
std::vector<FEATURE_RECORD*> BuildersOfBodiesChanged(FEATURE_RECORD* record) {
    std::vector<FEATURE_RECORD*> out;
    // Created by hand, so it has to be deleted on the normal way out as well as in the handler
    // before the error goes on.
    OM::Set* set = OM::OM_create_set();
    try {
        FMI_invoke_ask_body_parents(record, set);
        for (tag_t p : set->Members()) {
            OM::Object* o = TAG_ask_pointer_of_tag(p);
            if (!o || o->GetClassId() != BREF_referenceClassId) continue;
            const tag_t body = BREF_ask_zaneid_of_bref(p);
            FEATURE_RECORD* builder = body ? FREC_ask_frec_of_object(body) : nullptr;
            if (builder && builder != record && std::find(out.begin(), out.end(), builder) == out.end())
                out.push_back(builder);
        }
    } catch (...) {
        OM_delete_object(set);
        throw;
    }
    OM_delete_object(set);
    return out;
}

}  // namespace

// Works in stages: gather everything that must go, note what has to be rebuilt, delete, and mark.
// The first stages need the parents, bodies and references of the doomed records, which can no
// longer be asked once deletion has begun.
void FREC_delete_features(const std::vector<FEATURE_RECORD*>& records) {
    if (records.empty()) return;
    OM::Set* doomed = OM::OM_create_set();
    std::vector<FEATURE_RECORD*> order;
    try {
        std::vector<CM_part*> parts;
        for (FEATURE_RECORD* r : records) {
            doomed->Insert(OM_ask_object_tag(CheckedRecord(r)));
            if (r->GetPart() && std::find(parts.begin(), parts.end(), r->GetPart()) == parts.end())
                parts.push_back(r->GetPart());
        }
        // Runs before the links are processed so that features depending on a slave are caught
        // too, and again afterwards because that pass may have added further masters.
        TakeSlavesAlong(doomed);
        // Children come after their parents in the history, so one pass in
        // order takes along everything that depends on a deleted record.
        for (CM_part* cm : parts)
            for (FEATURE_RECORD* x : history(cm))
                if (!doomed->Contains(OM_ask_object_tag(x))) FMI_invoke_process_delete_links(x, true, doomed);
        // Assemblies may name what goes through their components.
        FREC_process_delete_links_in_assemblies(parts, doomed);
        TakeSlavesAlong(doomed);
        // The set holds tags, and those that lead to no record are dropped here.
        for (tag_t t : doomed->Members())
            if (FEATURE_RECORD* r = Feature::RecordOf(t)) order.push_back(r);
        FREC_sort_frecs(order);

        // What the deleted records made and changed. A body they cut or added
        // to gets its material back: its builder builds it again at the next
        // update, and with it every record still applied to it. A record that
        // stays and names a deleted record, its body or a face of that body
        // is built again too, and fails there when its input is gone, rather
        // than keep a result made from what no longer exists.
        std::unordered_set<tag_t> gone;
        // A record may be entered more than once, for instance as the builder of several changed
        // bodies. That does no more than set the same flag again.
        std::vector<FEATURE_RECORD*> toRebuild;
        for (FEATURE_RECORD* r : order) {
            gone.insert(OM_ask_object_tag(r));
            if (tag_t b = FREC_ask_body(r)) gone.insert(b);
            for (tag_t ref : FREC_ask_body_refs(r)) gone.insert(ref);
            for (FEATURE_RECORD* builder : BuildersOfBodiesChanged(r))
                if (!doomed->Contains(OM_ask_object_tag(builder))) toRebuild.push_back(builder);
        }
        for (CM_part* cm : parts)
            for (FEATURE_RECORD* x : history(cm)) {
                if (doomed->Contains(OM_ask_object_tag(x))) continue;
                // A parent may name a deleted record or reference directly, or be something such
                // as a face that leads to a deleted body, so both the tag and the body behind it
                // are looked up.
                for (tag_t p : FREC_ask_parents(x))
                    if (gone.count(p) || gone.count(Feature::ParentBody(p))) {
                        toRebuild.push_back(x);
                        break;
                    }
            }
        // The bodies the records keep besides their own (a feature that
        // makes several at once) go with them as well.
        std::unordered_set<tag_t> deletedRecords;
        for (FEATURE_RECORD* r : order) deletedRecords.insert(OM_ask_object_tag(r));
        const std::vector<tag_t> madeBodies = Feature::BodiesMadeBy(deletedRecords);
        // The order is that of the history, so walking it backwards deletes children before the
        // parents they are built from.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            FEATURE_RECORD* r = *it;
            // Called while the record still has its part, parameters and bodies, so the feature's
            // own deletion step can use them.
            FMI_invoke_delete(r);
            if (CM_part* cm = r->GetPart()) {
                if (FeatureAccess::current(cm) == r) {
                    int i = Feature::HistoryIndex(r);
                    OM::PointerVla* list = FeatureAccess::features(cm);
                    FEATURE_RECORD* previous = nullptr;
                    // Doomed records are passed over. With A, B, C, current C, and B and C to be
                    // deleted, C goes first and A becomes current directly, not B. If no earlier
                    // record remains, the part is left without a current feature.
                    for (int k = i - 1; k >= 0 && !previous; --k)
                        if (OM::Object* o = list->GetValue(k); o && !doomed->Contains(OM_ask_object_tag(o)))
                            previous = static_cast<FEATURE_RECORD*>(o);
                    OM::SetReferencedObject(cm, FeatureAccess::partCurrentAttId, previous);
                }
                Feature::NotePending(cm);
            }
            Diagnostic::ClearDiagnostics(OM_ask_object_tag(r));
            // The record's own body goes with it, and so does the body's
            // reference once nothing else uses it.
            tag_t body = FREC_ask_body(r);
            // Collected before the record is deleted, since afterwards it could not be asked. Only
            // references to its own body are taken; those to bodies of other features are left
            // alone.
            std::vector<tag_t> refs;
            for (tag_t ref : FREC_ask_body_refs(r))
                if (body && BREF_ask_zaneid_of_bref(ref) == body) refs.push_back(ref);
            OM_delete_object(r);
            // The body is looked up by tag again because deleting the record may already have
            // removed it, and an old pointer would then be invalid.
            if (OM::Object* b = body ? TAG_ask_pointer_of_tag(body) : nullptr) OM_delete_object(b);
            // Asked only after the record is gone, so that its own use of the reference no longer
            // counts.
            for (tag_t ref : refs)
                if (OM::Object* o = TAG_ask_pointer_of_tag(ref); o && BREF_ask_all_frecs_of_bref(ref).empty())
                    OM_delete_object(o);
        }
        for (tag_t body : madeBodies)
            if (OM::Object* b = TAG_ask_pointer_of_tag(body)) OM_delete_object(b);
        for (FEATURE_RECORD* x : toRebuild)
            if (Feature::RecordOf(OM_ask_object_tag(x)) == x) FREC_mark_out_of_date(x);
    } catch (...) {
        // Frees the working set only; deletions made before the error are not undone.
        OM_delete_object(doomed);
        throw;
    }
    OM_delete_object(doomed);
}

// The members and the name are set before the group enters the history. As it is entered through
// CM_include_frec, the group lands after the current feature and becomes current itself.
FEATURE_RECORD* FSET_create_group(CM_part* part, const char* name, int count, FEATURE_RECORD* const* members) {
    FEATURE_RECORD* g = nullptr;
    if (int code = CM_create_frec(part, FSET_parmsClassId, &g)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    FSET_populate_feature(g, members, count, 0, name);
    CM_include_frec(g, false);
    return g;
}

// Replaces the list of members and does not add to it. A null name keeps the present one, whereas
// an empty string overwrites it. The unnamed argument has no effect.
void FSET_populate_feature(FEATURE_RECORD* group, FEATURE_RECORD* const* members, int count, int, const char* name) {
    FSET_parms* p = groupParms(CheckedRecord(group));
    if (!p) ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NOT_A_GROUP, nullptr);
    if (count < 0 || (count && !members)) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, nullptr);
    OM_set_array_length(p, FSET_parms::m_membersAttId, count);
    for (int i = 0; i < count; ++i)
        FeatureAccess::members(p)->SetTwoWayTagValue(FSET_parms::m_membersAttId, i,
                                                     OM_ask_object_tag(CheckedRecord(members[i])));
    if (name) FREC_set_name(group, name);
}

bool FSET_frec_is_a_group(const FEATURE_RECORD* record) { return groupParms(record) != nullptr; }

// A record that is no group gives an empty list, which lets FSET_ask_groups_of_frec ask every
// record in the history without testing it first.
std::vector<FEATURE_RECORD*> FSET_ask_group_members(const FEATURE_RECORD* group) {
    std::vector<FEATURE_RECORD*> out;
    if (FSET_parms* p = groupParms(group))
        for (tag_t t : Feature::LiveTags(FeatureAccess::members(p)))
            if (FEATURE_RECORD* r = Feature::RecordOf(t)) out.push_back(r);
    return out;
}

UString FSET_ask_meta_type(const FEATURE_RECORD* record) {
    FSET_parms* p = groupParms(record);
    return UString(p ? p->GetMetaType() : "");
}

// Groups are found by searching the history of the record's part, so a group not included there is
// missed. Only direct membership counts: a group that contains a group holding the record is not
// returned.
std::vector<FEATURE_RECORD*> FSET_ask_groups_of_frec(const FEATURE_RECORD* record) {
    FEATURE_RECORD* r = CheckedRecord(record);
    std::vector<FEATURE_RECORD*> out;
    if (!r->GetPart()) return out;
    for (FEATURE_RECORD* g : history(r->GetPart())) {
        std::vector<FEATURE_RECORD*> m = FSET_ask_group_members(g);
        if (std::find(m.begin(), m.end(), r) != m.end()) out.push_back(g);
    }
    return out;
}

// The label is created in the record's partition but not attached to the record. Until the caller
// enters it in the label table of the parameters, the label functions below will not find it.
FREF_label* FREF_label_create(FEATURE_RECORD* record, int index, int count, const tag_t* entities) {
    FEATURE_RECORD* r = CheckedRecord(record);
    if (count < 0 || (count && !entities)) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, nullptr);
    OM::PartitionScope scope(Feature::PartitionOf(r));
    auto* l = static_cast<FREF_label*>(OM_create_object(FREF_labelClassId));
    OM_set_int(l, FeatureAccess::labelIndexAttId, index);
    for (int i = 0; i < count; ++i)
        Feature::AppendTag(l, FeatureAccess::labelRefdAttId, FeatureAccess::refd(l), entities[i], false);
    return l;
}

namespace {
template <typename F>
void forEachLabel(FEATURE_RECORD* record, F f) {
    FEATURE_PARMS* p = record->GetParms();
    if (!p) return;
    FREF_label** labels = nullptr;
    int n = 0;
    p->GetLabelTable(&labels, &n);
    // The table is copied and freed before any label is visited, so the memory is released even if
    // the visitor raises an error. Empty entries in the table are skipped.
    std::vector<FREF_label*> v(labels, labels + n);
    SM_free(labels);
    for (FREF_label* l : v)
        if (l) f(l);
}
}  // namespace

// Several labels may have the same index; their entities are joined in table order, without null
// tags but with any repeats.
std::vector<tag_t> FREF_label_find_refd_of_index(int index, FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    forEachLabel(CheckedRecord(record), [&](FREF_label* l) {
        if (l->GetIndex() != index) return;
        const OM::TagVla* refd = FeatureAccess::refd(l);
        for (int i = 0; refd && i < refd->GetCount(); ++i)
            if (refd->GetValue(i)) out.push_back(refd->GetValue(i));
    });
    return out;
}

// Removes every occurrence of the entity from all labels of the record. A label with 5, 7, 5, 9
// from which 5 is removed keeps 7, 9 in that order; labels without the entity are not written.
void FREF_label_delete_refd_entry(FEATURE_RECORD* record, tag_t entity) {
    forEachLabel(CheckedRecord(record), [&](FREF_label* l) {
        const OM::TagVla* refd = FeatureAccess::refd(l);
        std::vector<tag_t> keep;
        bool found = false;
        for (int i = 0; refd && i < refd->GetCount(); ++i) {
            tag_t t = refd->GetValue(i);
            if (t == entity)
                found = true;
            else
                keep.push_back(t);
        }
        if (!found) return;
        // The remaining tags were copied out first because shortening the array cuts off its end.
        // In the example, a length of 2 would otherwise lose the 9.
        OM_set_array_length(l, FeatureAccess::labelRefdAttId, static_cast<int>(keep.size()));
        for (std::size_t i = 0; i < keep.size(); ++i)
            FeatureAccess::refd(l)->SetOneWayTagValue(FeatureAccess::labelRefdAttId, static_cast<int>(i), keep[i]);
    });
}

namespace {
// Unlike a label, the reference is attached at once: the edge flag is stored on it and also
// decides which of the record's two lists it joins.
FREF_reference* createRef(FEATURE_RECORD* record, int label, tag_t entity, bool edge) {
    FEATURE_RECORD* r = CheckedRecord(record);
    OM::PartitionScope scope(Feature::PartitionOf(r));
    auto* f = static_cast<FREF_reference*>(OM_create_object(FREF_referenceClassId));
    OM_set_tag(f, FeatureAccess::refEntityAttId, entity);
    OM_set_int(f, FeatureAccess::refLabelAttId, label);
    OM_set_logical(f, FeatureAccess::refEdgeAttId, edge);
    if (edge)
        Feature::AppendPointer(r, FeatureAccess::recordEdgeRefsAttId, FeatureAccess::edgeRefs(r), f, true);
    else
        Feature::AppendPointer(r, FeatureAccess::recordFaceRefsAttId, FeatureAccess::faceRefs(r), f, true);
    return f;
}

int traverse(const OM::PointerVla* list, FREC_fref_cb_t callback, void* client) {
    // The references are copied out first, so the callback may change the list during the walk. It
    // must not delete a reference still to come, because the copy holds plain pointers.
    std::vector<FREF_reference*> refs;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (OM::Object* o = list->GetValue(i)) refs.push_back(static_cast<FREF_reference*>(o));
    int used = 0;
    // Every reference is visited whatever the callback answers; a false result only leaves it out
    // of the returned count.
    for (FREF_reference* f : refs)
        if (callback(f, client)) ++used;
    return used;
}
}  // namespace

FREF_reference* FREF_create_face_ref(FEATURE_RECORD* record, int label, tag_t face) {
    return createRef(record, label, face, false);
}

FREF_reference* FREF_create_edge_ref(FEATURE_RECORD* record, int label, tag_t edge) {
    return createRef(record, label, edge, true);
}

int FREC_traverse_frefs_of_frec(FEATURE_RECORD* record, FREC_fref_cb_t callback, void* client) {
    return traverse(FeatureAccess::faceRefs(CheckedRecord(record)), callback, client);
}

int FREC_traverse_erefs_of_frec(FEATURE_RECORD* record, FREC_fref_cb_t callback, void* client) {
    return traverse(FeatureAccess::edgeRefs(CheckedRecord(record)), callback, client);
}

// This is the stamp the next new record will get, not the last one given out.
int CM_ask_time_stamp(const CM_part* part) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    return FeatureAccess::nextTimeStamp(part);
}

// Returns the stamp actually set, which can be higher than the one asked for, so callers should
// use the result. The counter may also be set back, as long as it stays above every stamp in the
// history.
int CM_set_time_stamp(CM_part* part, int stamp) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    // Two records must never share a stamp (face labels name records by it):
    // a stamp that one of the part's records already holds moves past them.
    int lowest = 1;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(part)) lowest = std::max(lowest, r->GetTimeStamp() + 1);
    // With records stamped 3 and 7, lowest is 8: asking for 5 sets 8, and asking for 20 sets 20.
    // In a part without records the result is at least 1.
    int next = std::max(stamp, lowest);
    if (next != FeatureAccess::nextTimeStamp(part)) OM_set_int(part, FeatureAccess::partNextTimeStampAttId, next);
    return next;
}
