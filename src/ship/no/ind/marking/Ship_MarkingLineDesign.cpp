// The marking-line design feature of a plate: its data entries, one per body
// that leaves marks, and what it answers the feature manager.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesign_run.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/om_class.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kMarkingLineName = "Marking Line";

// Runs a hook step; host errors get the position noted in the system log and
// go up again, other exceptions go up as host errors.
template <class Step>
void Hook(int line, Step step) {
    // Step runs inside this frame, so a hook written as a lambda needs no handlers of its own. An
    // exception that is neither a host error nor a std::exception passes through without a log
    // entry.
    try {
        step();
    } catch (Error::Exception& e) {
        // The line is the caller's __LINE__, taken where Hook is called, so the log points at the
        // hook that failed and not at this helper.
        ERROR_note(__FILE__, line, e.askCode(), e.what());
        throw;
    } catch (const std::exception& e) {
        Error::Exception converted = Error::Severe::Convert(e);
        ERROR_note(__FILE__, line, converted.askCode(), converted.what());
        throw converted;
    }
}

// A null entry and an entry without a collector both give NULL_TAG, so callers test one value
// only.
tag_t CollectorTag(const MarkingLineDesignData* data) {
    return data ? data->ProfileBodyCollector() : NULL_TAG;
}

bool IsLoadedObject(tag_t object) {
    // An object for which the host finds no part counts as not loaded, the same as one in a partly
    // loaded part.
    PART_part* part = PART_ask_part_of_object(object);
    return part && PART_is_fully_loaded(part);
}

// Whether some body the collector selects lies in a part that is not
// (fully) loaded.
bool IsAnyParentNotLoaded(tag_t collector) {
    // One unloaded body is enough for true. A collector that selects no bodies gives false, so
    // callers go on with it as if it were loaded.
    for (tag_t body : SC_ask_bodies(collector))
        if (!IsLoadedObject(body)) return true;
    return false;
}

tag_t BodyRefOf(tag_t object) {
    // Accepts either a body reference, which comes back unchanged, or a body, whose reference is
    // looked up. Callers can therefore pass whatever the collector lists.
    const OM::Object* o = OM::TAG_ask_pointer_of_tag(object);
    if (o && o->GetClassId() == BREF_referenceClassId) return object;
    return BREF_ask_bref_of_eidbody(object);
}

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void DeleteReferenceSetNamed(const PART_part* part, const std::string& name) {
    if (name.empty() || !part) return;
    // The exact spelling wins; the upper-case form is tried only when that finds nothing. For
    // "Marked" the lookups are "Marked", then "MARKED". At most one set is deleted per call.
    tag_t set = OCC_find_ref_set_by_name(part, name.c_str());
    if (!set) set = OCC_find_ref_set_by_name(part, Upper(name).c_str());
    if (set) OCC_delete_ref_set(set);
}

}  // namespace

void MarkingLineDesign::MarkingLineDesign_ClassConstructor(OM::ClassConstructorCallReason) {
    // The tokens that switch on the performance logs of the marking-line
    // steps; they are offered only while the host checks.
    static const char* const kTokens[] = {
        "performance_Ship_OnStiffener_DoEntitiesIntersect", "performance_Ship_OnStiffener_StiffenerSet",
        "performance_Ship_OnStiffener_PlateSet",            "performance_Ship_OnStiffener_FindOpposingFaces",
        "performance_Ship_OnStiffener_CheckOpposingFaces",  "performance_Ship_MARKING_LINE_Line",
        "performance_Ship_MARKING_LINE_ApplyFeature",       "performance_Ship_MARKING_LINE_CreateFeature",
        "performance_Ship_MARKING_LINE_AnalyzeBodies",      "performance_Ship_MARKING_LINE_CategorizeStiffeners",
        "performance_Ship_MARKING_LINE_CategorizePlates",   "performance_Ship_MARKING_LINE_CategorizeAbutments",
        "performance_Ship_MARKING_LINE_CreateLines",        "performance_Ship_MARKING_LINE_BodiesClash",
        "performance_Ship_MARKING_LINE_BodiesTouch",        "performance_Ship_MARKING_LINE_BodiesOnPlate",
        "Ship_MARKING_LINE_ValidateInput"};
    static bool done = false;
    if (done) return;
    // Set before the check level is read, so the first call alone decides: when the level is below
    // 1 then, a later call registers nothing even if the level has risen.
    done = true;
    if (RDEBUG_ask_check_level() < 1) return;
    for (const char* token : kTokens) RDEBUG_register_token(token);
}

void MarkingLineDesign::InitCreate() {
    // The object is logged before its first change here, so that undo has the earlier state to
    // return to. Objects flagged as not logged are left out of that.
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    SetAlgorithmVersion(2);
}

char* MarkingLineDesign::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.MarkingLineDesign");
}

char* MarkingLineDesign::ask_name_prefix() const { return SM_string_copy(kMarkingLineName); }

// Judges by marking curves alone: a feature whose entries hold only canted profile marks counts as
// empty, and so does one with no entries or only null ones.
bool MarkingLineDesign::IsEmpty() const {
    for (int i = 0; i < GetNumMarkingLineData(); ++i) {
        const MarkingLineDesignData* data = GetMarkingLineData(i);
        if (data && !data->MarkingCurves().empty()) return false;
    }
    return true;
}

// Clears just the working sets and maps. The stored entries, plate body, reference lines and grid
// planes stay as they are.
void MarkingLineDesign::CleanTransientData() {
    SetValidCuttingSideFaces(nullptr);
    SetValidLithonCuttingSideFaces(nullptr);
    SetValidOpposingCuttingSideFaces(nullptr);
    SetValidLithonOpposingCuttingSideFaces(nullptr);
    SetOppCutFaceToCutFaceTagMap(nullptr);
    SetOppCutFaceToCutFaceQGTagMap(nullptr);
    SetOriginalDataObjects(nullptr);
    SetCurrentDataObjects(nullptr);
    SetAllReferenceLines(nullptr);
    SetTransientAttributedFaces(nullptr);
}

// Refuses only a feature that belongs to the same plate body and has a later time stamp than this
// one. With this record at 5, a plate feature at 8 gives false, while one at 3, or one at 8 on
// another body, gives true.
bool MarkingLineDesign::AllowLaterFeature(FEATURE_RECORD* record, FEATURE_RECORD* later) const {
    if (!record || !later) return true;
    bool allow = true;
    try {
        // Plate preparation comes after the marks it works on; its class
        // exists once that subsystem registers it.
        const int preparation = OM::OM_ask_class_id("Vemo::Ship::PlatePreparation");
        // An id of zero or less means the class is not registered; the test then falls through to
        // the time stamps.
        const FEATURE_PARMS* parms = later->GetParms();
        if (preparation > 0 && parms && OM::IsSubClass(parms->GetClassId(), preparation)) return true;
        if (BREF* plate = GetPlateBody()) {
            const tag_t plateRef = OM_ask_object_tag(reinterpret_cast<const OM::Object*>(plate));
            for (FEATURE_RECORD* r : BREF_ask_all_frecs_of_bref(plateRef))
                if (r == later && FREC_ask_time_stamp(later) > FREC_ask_time_stamp(record)) allow = false;
        }
    } catch (Error::Exception& e) {
        // A host error is noted and not passed on. The answer reached so far stands, which is true
        // unless a match was found before the error.
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
    }
    return allow;
}

void MarkingLineDesign::ImplementGetParents(const FEATURE_RECORD* record, int, OM::Set* parents) const {
    if (!record || !parents) return;
    if (BREF* plate = GetPlateBody()) {
        const tag_t plateRef = OM_ask_object_tag(reinterpret_cast<const OM::Object*>(plate));
        const std::vector<FEATURE_RECORD*> records = BREF_ask_all_frecs_of_bref(plateRef);
        // With a single record on the plate, the body reference itself is the parent. Otherwise
        // the parents are the plate's other features with a lower time stamp. With stamps 2, 5 and
        // 9 and this feature at 5, only the one at 2 goes in; taking 9 as well would make the
        // feature depend on its own successor.
        if (records.size() == 1) {
            parents->Insert(plateRef);
        } else {
            const int stamp = FREC_ask_time_stamp(record);
            for (FEATURE_RECORD* r : records)
                if (r != record && FREC_ask_time_stamp(r) < stamp) parents->Insert(OM_ask_object_tag(r));
        }
    }
    for (int i = 0; i < GetNumMarkingLineData(); ++i) {
        const tag_t collector = CollectorTag(GetMarkingLineData(i));
        if (!collector) continue;
        parents->Insert(collector);
        // The collector is a parent in any case, but what it selects is added only when all its
        // bodies are loaded.
        if (!IsAnyParentNotLoaded(collector)) SC_add_parents_to_set(collector, parents);
    }
}

void MarkingLineDesign::ImplementProcessDeleteLinks(const FEATURE_RECORD* record, bool deleting, OM::Set* toDelete,
                                                    bool* goOn) {
    Hook(__LINE__, [&] {
        if (!toDelete) return;
        const tag_t self = record ? OM_ask_object_tag(record) : NULL_TAG;
        // When the feature is already in the set, the hook stops here: its lists are not trimmed
        // and *goOn keeps the caller's value.
        if (self && toDelete->Contains(self)) return;
        if (BREF* plate = GetPlateBody()) {
            const tag_t body = BREF_ask_zaneid_of_bref(OM_ask_object_tag(reinterpret_cast<const OM::Object*>(plate)));
            FEATURE_RECORD* root = body ? FREC_ask_frec_of_object(body) : nullptr;
            // Losing the feature that owns the plate body takes this one along, since the marks
            // have no plate without it.
            if (root && self && toDelete->Contains(OM_ask_object_tag(root))) toDelete->Insert(self);
            if (goOn) *goOn = false;
        }
        if (deleting) {
            // The index moves on only when nothing was removed. With lines A, B, C and B going, C
            // shifts into slot 1, the count drops to 2, and slot 1 is examined again; stepping on
            // would skip C. A line goes when the feature that owns it is in the set.
            for (int i = 0; i < GetNumReferenceLines();) {
                FEATURE_RECORD* owner = FREC_ask_frec_of_object(GetReferenceLines(i));
                if (owner && toDelete->Contains(OM_ask_object_tag(owner))) {
                    SetReferenceLines(i, NULL_TAG);
                    const int count = GetNumReferenceLines();
                    for (int j = i; j + 1 < count; ++j) SetReferenceLines(j, GetReferenceLines(j + 1));
                    SetNumReferenceLines(count - 1);
                } else {
                    ++i;
                }
            }
            // Closes gaps the same way as above, but a plane is matched by its own tag and not by
            // an owning feature.
            for (int i = 0; i < GetNumGridPlanes();) {
                if (toDelete->Contains(GetGridPlanes(i))) {
                    SetGridPlanes(i, NULL_TAG);
                    const int count = GetNumGridPlanes();
                    for (int j = i; j + 1 < count; ++j) SetGridPlanes(j, GetGridPlanes(j + 1));
                    SetNumGridPlanes(count - 1);
                } else {
                    ++i;
                }
            }
            for (int i = 0; i < GetNumMarkingLineData();) {
                MarkingLineDesignData* data = GetMarkingLineData(i);
                const tag_t collector = CollectorTag(data);
                bool drop = false;
                // An entry without a collector is kept, as there is nothing to judge it by.
                if (collector) {
                    if (toDelete->Contains(collector)) {
                        drop = true;
                    } else {
                        // A trial run into a throwaway set: if the collector reports anything to
                        // delete, the entry is dropped. What it reports does not reach toDelete
                        // from here.
                        OM::Set* fresh = OM::OM_create_set();
                        FEATURE_process_delete_links_of_object(collector, false, fresh);
                        drop = fresh->Count() > 0;
                        OM::OM_delete_object(fresh);
                    }
                }
                if (!drop) {
                    ++i;
                    continue;
                }
                // The entry lets go of its curves and collector first; the list
                // deletes it when no slot holds it any more.
                data->Clean(record);
                DropMarkingLineDataAt(i);
            }
        } else {
            // Without deleting, the feature's lists stay untouched and each collector adds its own
            // links to the caller's set directly.
            for (int i = 0; i < GetNumMarkingLineData(); ++i) {
                const tag_t collector = CollectorTag(GetMarkingLineData(i));
                if (collector) FEATURE_process_delete_links_of_object(collector, deleting, toDelete);
            }
        }
    });
}

void MarkingLineDesign::ImplementDeleteParms(const FEATURE_RECORD* record) {
    Hook(__LINE__, [&] {
        // The entries clean up before the reference sets go. Both sets are looked up in the part
        // that holds this object.
        for (int i = 0; i < GetNumMarkingLineData(); ++i)
            if (MarkingLineDesignData* data = GetMarkingLineData(i)) data->Clean(record);
        const PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(this));
        DeleteReferenceSetNamed(part, MarkingLineUtils::MarkingReferenceSetNames().marked);
        DeleteReferenceSetNamed(part, MarkingLineUtils::MarkingReferenceSetNames().marking);
    });
}

void MarkingLineDesign::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    Hook(__LINE__, [&] {
        if (!children) return;
        for (int i = 0; i < GetNumMarkingLineData(); ++i) {
            const MarkingLineDesignData* data = GetMarkingLineData(i);
            if (!data) continue;
            // Null tags are skipped, because a stored slot may be empty. Canted profile marks are
            // reported beside the curves, so both count as the feature's children.
            for (tag_t curve : data->MarkingCurves())
                if (curve) children->Insert(curve);
            for (tag_t mark : data->CantedProfileMarks())
                if (mark) children->Insert(mark);
        }
    });
}

void MarkingLineDesign::ImplementPostLoad(FEATURE_RECORD* record) {
    if (!record) return;
    // Its marked bodies may move in their components from now on.
    MarkingRun::NoteMarkedBodies(nullptr, nullptr);
    Hook(__LINE__, [&] {
        if (BREF* plate = GetPlateBody())
            BREF_add_usedby_frec_to_bref(OM_ask_object_tag(reinterpret_cast<const OM::Object*>(plate)), record);
        PART_part* recordPart = PART_ask_part_of_object(OM_ask_object_tag(record));
        for (int i = 0; i < GetNumMarkingLineData(); ++i) {
            const tag_t collector = CollectorTag(GetMarkingLineData(i));
            // An entry with any unloaded body is passed over whole, including those of its bodies
            // that are loaded.
            if (!collector || IsAnyParentNotLoaded(collector)) continue;
            for (tag_t object : SC_ask_bodies(collector)) {
                // Only bodies in the record's own part are told that this feature uses them;
                // bodies from other parts are left alone.
                if (PART_ask_part_of_object(object) != recordPart) continue;
                if (const tag_t ref = BodyRefOf(object)) BREF_add_usedby_frec_to_bref(ref, record);
            }
        }
    });
}

void MarkingLineDesign::ImplementPostUpdate(FEATURE_RECORD* record) {
    Hook(__LINE__, [&] {
        BREF* plate = GetPlateBody();
        const tag_t plateBody =
            plate ? BREF_ask_zaneid_of_bref(OM_ask_object_tag(reinterpret_cast<const OM::Object*>(plate))) : NULL_TAG;
        const MarkingLineUtils::ReferenceSetNames& names = MarkingLineUtils::MarkingReferenceSetNames();
        // The names are compared without regard to case: "Plate" and "PLATE" count as one set, and
        // then no separate marked set is updated.
        if (plateBody && !names.marked.empty() && Upper(names.marked) != Upper(names.marking)) {
            SM_mark_t memory = SM_set_mark();
            int mark = 0;
            try {
                mark = UNDO_ZAN_set_mark(0, "Update Reference Set");
            } catch (Error::Exception& e) {
                ERROR_lprintf("Failed to set mark = code %d\n", e.askCode());
                // Zero stands for no undo mark. The update still runs, but a failure in it cannot
                // be rolled back, and both later uses of the mark are skipped.
                mark = 0;
            }
            try {
                // Zero origin and identity matrix: the set is placed without shift or rotation.
                const double origin[3] = {0, 0, 0};
                const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
                SHIP_UpdateReferenceSet({plateBody}, names.marked.c_str(), origin, matrix);
            } catch (Error::Exception& e) {
                // The failure is reported and undone here, not raised, so the entries below still
                // get their own post-update step.
                ERROR_report(e);
                if (mark) UNDO_ZAN_undo_to_mark(mark, "Update Reference Set");
            }
            if (mark) UNDO_ZAN_delete_mark(mark, "Update Reference Set");
            SM_free_to_mark(memory);
        }
        for (int i = 0; i < GetNumMarkingLineData(); ++i)
            if (MarkingLineDesignData* data = GetMarkingLineData(i)) data->PostUpdate(record);
    });
}

}  // namespace Ship
}  // namespace Vemo
