// The output of a marking-line design record: storing new curves under the
// tags of the old ones, hiding and showing them, deleting them and filing
// them into the marking-line reference sets after an update.
#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_tree.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pmi_label.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Keeps a record's output in two counted slot arrays, marking curves and canted-profile marks,
// while updates replace what they hold. SetPMIMarksAndCurves takes the new output and, when there
// are no labels, hands over to SetPMIMark and SetCurves. It and SetCurves pair new entities with
// old ones in order, link those that enter under their own tag to the feature, and unlink and log
// surplus old ones for deletion. PostUpdate reads the curve slots, so it has to run after they are
// filled. Hiding and showing work together through a layer number kept as an attribute on the
// curve itself.
const char* const kOriginalLayer = "MK_SOURCE_ORIGINAL_LAYER";
// Same title as the flag LinkMarksIntoStiffenerPart sets to "YES" on marks that are link sources;
// PostUpdate looks for it under this spelling, so the two must change together.
const char* const kFerrelLinked = "MK_SOURCE_FERREL_LINKED";

tag_t RecordTag(const FEATURE_RECORD* record) { return record ? OM_ask_object_tag(record) : NULL_TAG; }

// Without a record nothing is linked, so callers may pass a null record through.
void LinkToFeature(tag_t curve, const FEATURE_RECORD* record) {
    if (record) es_dcurve_create_link_rec(curve, RecordTag(record));
}

// The count is asked first so that a curve without links is left alone and the call can be
// repeated.
void Unlink(tag_t curve) {
    if (es_dcurve_ask_num_links(curve) > 0) es_dcurve_delete_link_rec(curve);
}

// The user attributes of `from` written onto `to`, replacing those of the
// same title.
void CopyAttributes(tag_t from, tag_t to) {
    // Titles that only `to` carries stay on it, since nothing is removed here.
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(from))
        Attr::SetUserAttribute(to, a.category.str().c_str(), a.title.str().c_str(), a.value);
}

std::string UpperCase(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// A null or already condemned curve is left as it is. Without that check a second call would store
// kHiddenLayer as the original layer, and ShowCurve could no longer bring the curve back to its
// own.
void MarkingLineDesignData::HideCurve(tag_t curve) {
    if (!curve || RM_ask_condemned_state(curve)) return;
    // The layer has to be read before the next call overwrites it.
    Attr::SetUserAttribute(curve, "", kOriginalLayer, Attr::Value(PART_ask_layer(curve)));
    PART_set_layer(curve, kHiddenLayer);
    RM_condemn_entity(curve);
    ds0316(curve);
}

void MarkingLineDesignData::ShowCurve(tag_t curve) {
    if (!curve) return;
    // Remembered up front, because the calls below change the state while the layer and display
    // steps still depend on what it was.
    const bool condemned = RM_ask_condemned_state(curve) != 0;
    if (condemned) {
        // The state is asked again after waking, so the curve is uncondemned only if it still
        // needs it.
        if (RM_ask_sleep_state(curve)) CM_wake_entity(curve);
        if (RM_ask_condemned_state(curve)) RM_uncondemn_entity(curve);
    }
    // A hidden curve without its former layer goes to layer 1; a curve that
    // is shown already stays where it is.
    Attr::UserAttribute layer;
    const bool stored = Attr::GetUserAttribute(curve, kOriginalLayer, Attr::TYPE_INTEGER, &layer);
    if (stored || condemned) PART_set_layer(curve, stored ? layer.value.GetInteger() : 1);
    // Removed once used, so that a later call on a shown curve finds no stored layer and does not
    // move it. For example, a curve hidden from layer 5 returns to 5, and may then be moved to 7
    // and stay there.
    if (stored) Attr::DeleteUserAttribute(curve, kOriginalLayer, Attr::TYPE_INTEGER);
    if (condemned) DS_display_object(curve);
}

void MarkingLineDesignData::DisplayData(bool show) const {
    for (int i = 0; i < GetNumMarkingCurves(); ++i)
        if (tag_t c = GetMarkingCurve(i)) show ? ShowCurve(c) : HideCurve(c);
    for (int i = 0; i < GetNumCantedProfileMark(); ++i)
        if (tag_t c = GetCantedProfileMark(i)) show ? ShowCurve(c) : HideCurve(c);
}

// The deletion is only logged for the update to carry out, so the curve is hidden at once. Callers
// unlink it from the feature and clear its slot themselves.
void MarkingLineDesignData::DeleteStoredCurve(tag_t curve) {
    HideCurve(curve);
    UPDATE_log_object_to_delete(curve);
}

void MarkingLineDesignData::DeleteCurves() {
    std::exception_ptr first;
    for (int i = 0; i < GetNumMarkingCurves(); ++i) {
        const tag_t curve = GetMarkingCurve(i);
        if (!curve) continue;
        // One curve that cannot go must not leave the others behind: they
        // would stay in the part, linked to the feature, but no longer
        // stored by it once the count is 0.
        try {
            Unlink(curve);
            // The slot is emptied before the deletion, so a failure there leaves no slot pointing
            // at a curve that is half gone.
            SetMarkingCurve(i, NULL_TAG);
            DeleteStoredCurve(curve);
        } catch (Error::Exception& e) {
            ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
            // Only the first failure is kept for the caller; later ones are just noted.
            if (!first) first = std::current_exception();
        }
    }
    SetNumMarkingCurves(0);
    // Thrown only after the loop is through and the count is 0, so the record is consistent when
    // the caller sees the error.
    if (first) std::rethrow_exception(first);
}

// Works on the mark slots as DeleteCurves does on the curve slots: a failing mark is noted, the
// rest are still handled, and the first error is thrown at the end.
void MarkingLineDesignData::DeletePMISymbol() {
    std::exception_ptr first;
    for (int i = 0; i < GetNumCantedProfileMark(); ++i) {
        const tag_t mark = GetCantedProfileMark(i);
        if (!mark) continue;
        try {
            Unlink(mark);
            SetCantedProfileMark(i, NULL_TAG);
            DeleteStoredCurve(mark);
        } catch (Error::Exception& e) {
            ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
            if (!first) first = std::current_exception();
        }
    }
    SetNumCantedProfileMark(0);
    if (first) std::rethrow_exception(first);
}

// Replaces the marks outright, with no reuse of old tags. Old marks are unlinked and logged before
// the count changes, while their slots can still be read. With n = 0 the array is never touched,
// so it may be null.
void MarkingLineDesignData::SetPMIMark(FEATURE_RECORD* record, int n, const tag_t* tags) {
    for (int i = 0; i < GetNumCantedProfileMark(); ++i) {
        const tag_t mark = GetCantedProfileMark(i);
        if (!mark) continue;
        Unlink(mark);
        SetCantedProfileMark(i, NULL_TAG);
        UPDATE_log_object_to_delete(mark);
    }
    SetNumCantedProfileMark(n);
    for (int i = 0; i < n; ++i) {
        SetCantedProfileMark(i, tags[i]);
        if (tags[i]) LinkToFeature(tags[i], record);
    }
}

namespace {

// A recomputed entity takes over an old one: the new attributes and data go
// onto the old tag and the new entity goes with the update.
void TakeOver(tag_t incoming, tag_t target) {
    CopyAttributes(incoming, target);
    RM_replace_object_data(target, incoming);
    UPDATE_log_object_to_delete(incoming);
}

// Sorts marks by how they can be matched: a label with exactly one association travels with that
// curve, a label with none or several is loose, and anything that is not a label counts as a line.
// mappedCurves lets the caller keep those curves out of the plain curve matching, where they would
// be handled twice.
struct SortedLabels {
    std::vector<std::pair<tag_t, tag_t>> mapped;  // label, its one associated curve
    std::vector<tag_t> loose, lines;
    std::set<tag_t> mappedCurves;
    void Add(tag_t t) {
        if (!PMI_is_label(t)) {
            lines.push_back(t);
        } else if (PMI_ask_num_associations(t) == 1) {
            mapped.emplace_back(t, PMI_ask_association(t, 0));
            mappedCurves.insert(PMI_ask_association(t, 0));
        } else {
            loose.push_back(t);
        }
    }
};

}  // namespace

void MarkingLineDesignData::SetPMIMarksAndCurves(FEATURE_RECORD* record, const std::vector<tag_t>& curves,
                                                 const std::vector<tag_t>& symbols,
                                                 const std::vector<tag_t>& labels) {
    // With no labels there are no label and curve pairs to preserve, so the marks are cleared and
    // the curves go through the simpler matching of SetCurves.
    if (labels.empty()) {
        SetPMIMark(record, 0, nullptr);
        SetCurves(record, static_cast<int>(curves.size()), curves.data(), static_cast<int>(symbols.size()),
                  symbols.data());
        return;
    }
    // Old labels with their curves, loose labels and template lines; then
    // the old curves that are no label's.
    SortedLabels old;
    // The old tags move into `old` as the slots are emptied; from here on these local lists are
    // what still knows them.
    for (int i = 0; i < GetNumCantedProfileMark(); ++i) {
        if (tag_t t = GetCantedProfileMark(i)) old.Add(t);
        SetCantedProfileMark(i, NULL_TAG);
    }
    std::set<tag_t> oldCurves;
    for (int i = 0; i < GetNumMarkingCurves(); ++i) {
        const tag_t c = GetMarkingCurve(i);
        if (c && !old.mappedCurves.count(c)) oldCurves.insert(c);
        SetMarkingCurve(i, NULL_TAG);
    }
    SortedLabels fresh;
    for (tag_t t : labels)
        if (t) fresh.Add(t);
    std::set<tag_t> freshCurves;
    for (tag_t c : curves)
        if (c && !fresh.mappedCurves.count(c)) freshCurves.insert(c);
    for (tag_t c : symbols)
        if (c) freshCurves.insert(c);

    // As sets they store a tag once, and the slots are later filled in tag order, not in the order
    // of the input.
    std::set<tag_t> labelResult, curveResult;
    size_t nextOld = 0;
    // Pairs are matched by position. With 3 old pairs and 2 new ones, both new labels get old
    // curves, nextOld ends at 2, and the third old pair is removed further down.
    for (const auto& [label, curve] : fresh.mapped) {
        if (nextOld < old.mapped.size()) {
            const auto& [oldLabel, oldCurve] = old.mapped[nextOld++];
            // The new label goes onto the old curve, which takes the new
            // curve's data: drawings that show the old curve keep it.
            PMI_replace_association(label, 0, oldCurve);
            TakeOver(curve, oldCurve);
            // The label is a new entity and needs its link; the old curve was stored before and is
            // not linked again.
            LinkToFeature(label, record);
            labelResult.insert(label);
            curveResult.insert(oldCurve);
            Unlink(oldLabel);
            UPDATE_log_object_to_delete(oldLabel);
        } else {
            LinkToFeature(label, record);
            LinkToFeature(curve, record);
            labelResult.insert(label);
            curveResult.insert(curve);
        }
    }
    // Loose labels are not matched with old ones: the new ones enter under their own tags and the
    // old ones are deleted below.
    for (tag_t label : fresh.loose) {
        LinkToFeature(label, record);
        labelResult.insert(label);
    }
    size_t nextLine = 0;
    for (tag_t line : fresh.lines) {
        if (nextLine < old.lines.size()) {
            const tag_t target = old.lines[nextLine++];
            TakeOver(line, target);
            labelResult.insert(target);
        } else {
            LinkToFeature(line, record);
            labelResult.insert(line);
        }
    }
    auto nextCurve = oldCurves.begin();
    for (tag_t curve : freshCurves) {
        if (nextCurve != oldCurves.end()) {
            const tag_t target = *nextCurve;
            // Erasing the curve that was taken over leaves in oldCurves just those the last loop
            // has to delete.
            nextCurve = oldCurves.erase(nextCurve);
            TakeOver(curve, target);
            curveResult.insert(target);
        } else {
            LinkToFeature(curve, record);
            curveResult.insert(curve);
        }
    }
    SetNumCantedProfileMark(static_cast<int>(labelResult.size()));
    int i = 0;
    for (tag_t t : labelResult) SetCantedProfileMark(i++, t);
    SetNumMarkingCurves(static_cast<int>(curveResult.size()));
    i = 0;
    for (tag_t t : curveResult) SetMarkingCurve(i++, t);

    // What no new entity took over goes with the update.
    for (size_t j = nextOld; j < old.mapped.size(); ++j) {
        Unlink(old.mapped[j].first);
        UPDATE_log_object_to_delete(old.mapped[j].first);
        Unlink(old.mapped[j].second);
        DeleteStoredCurve(old.mapped[j].second);
    }
    for (tag_t label : old.loose) {
        Unlink(label);
        UPDATE_log_object_to_delete(label);
    }
    for (size_t j = nextLine; j < old.lines.size(); ++j) {
        Unlink(old.lines[j]);
        DeleteStoredCurve(old.lines[j]);
    }
    for (tag_t c : oldCurves) {
        Unlink(c);
        DeleteStoredCurve(c);
    }
}

// Empties the record's output first, then releases the profile bodies. The collector's tag is
// fetched before SetProfileBody clears it, as the bodies are still read from it and it is itself
// logged for deletion.
void MarkingLineDesignData::Clean(const FEATURE_RECORD* record) {
    CleanTransientData();
    DeleteCurves();
    DeletePMISymbol();
    const tag_t collector = ProfileBodyCollector();
    if (!collector) return;
    SetProfileBody(nullptr);
    const std::vector<tag_t> bodies = SC_ask_bodies(collector);
    // A single body whose part is missing or not fully loaded skips the release of the references
    // for all bodies; the collector is still deleted.
    const bool allLoaded = std::all_of(bodies.begin(), bodies.end(), [](tag_t b) {
        PART_part* p = PART_ask_part_of_object(b);
        return p && PART_is_fully_loaded(p);
    });
    if (record && allLoaded) {
        for (tag_t object : bodies) {
            const OM::Object* o = TAG_ask_pointer_of_tag(object);
            // A collected object may be a reference itself or a body, whose reference is then
            // looked up.
            const tag_t ref = o && o->GetClassId() == BREF_referenceClassId ? object : BREF_ask_bref_of_eidbody(object);
            if (ref) BREF_remove_usedby_frec_from_bref(ref, const_cast<FEATURE_RECORD*>(record));
        }
    }
    UPDATE_log_object_to_delete(collector);
}

// Passed curves that are already stored are kept as they are. The others, then the symbols, take
// over the remaining old tags in turn, and enter under their own tags once those run out.
void MarkingLineDesignData::SetCurves(FEATURE_RECORD* record, int curveCount, const tag_t* curves, int symbolCount,
                                      const tag_t* symbols) {
    std::vector<tag_t> stored;
    for (int i = 0; i < GetNumMarkingCurves(); ++i) stored.push_back(GetMarkingCurve(i));
    std::set<tag_t> kept, fresh;
    for (int i = 0; i < curveCount; ++i) {
        if (!curves[i]) continue;
        auto at = std::find(stored.begin(), stored.end(), curves[i]);
        if (at != stored.end()) {
            kept.insert(curves[i]);
            *at = NULL_TAG;
        } else {
            fresh.insert(curves[i]);
        }
    }
    std::vector<tag_t> old;
    for (tag_t c : stored)
        if (c) old.push_back(c);
    const size_t k = old.size();
    // With 5 old curves left, 2 fresh ones and 1 symbol, takers is 3, so old[3] and old[4] are
    // deleted and old[0] to old[2] are reused. A negative symbol count is taken as 0 so that the
    // conversion to size_t cannot wrap.
    const size_t takers = fresh.size() + static_cast<size_t>(std::max(symbolCount, 0));
    for (size_t i = takers; i < k; ++i) {
        Unlink(old[i]);
        DeleteStoredCurve(old[i]);
    }

    std::vector<tag_t> result;
    size_t p = 0;
    auto place = [&](tag_t incoming) {
        if (p < k) {
            const tag_t target = old[p++];
            try {
                CopyAttributes(incoming, target);
                RM_replace_object_data(target, incoming);
                UPDATE_log_object_to_delete(incoming);
                result.push_back(target);
                return;
            } catch (Error::Exception& e) {
                // If the takeover fails, the new curve stands in under its own tag: it receives
                // the old curve's attributes, the old one is deleted, and control falls through to
                // the linking below.
                ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
                CopyAttributes(target, incoming);
                Unlink(target);
                DeleteStoredCurve(target);
            }
        }
        LinkToFeature(incoming, record);
        result.push_back(incoming);
    };
    for (tag_t c : fresh) place(c);
    for (tag_t c : kept) {
        LinkToFeature(c, record);
        result.push_back(c);
    }
    for (int i = 0; i < symbolCount; ++i)
        if (symbols[i]) place(symbols[i]);

    SetNumMarkingCurves(static_cast<int>(result.size()));
    for (size_t i = 0; i < result.size(); ++i) SetMarkingCurve(static_cast<int>(i), result[i]);
}

// Flagged link sources are hidden by layer and left out of the reference sets. The flag is removed
// as it is read, so it counts for one update only.
void MarkingLineDesignData::PostUpdate(FEATURE_RECORD*) {
    std::vector<tag_t> collected;
    for (int i = 0; i < GetNumMarkingCurves(); ++i) {
        const tag_t curve = GetMarkingCurve(i);
        if (!curve) continue;
        if (Attr::HasUserAttribute(curve, kFerrelLinked, Attr::TYPE_STRING)) {
            Attr::DeleteUserAttribute(curve, kFerrelLinked, Attr::TYPE_STRING);
            PART_set_layer(curve, kHiddenLayer);
        } else {
            collected.push_back(curve);
        }
    }
    if (collected.empty()) return;
    const MarkingLineUtils::ReferenceSetNames& names = MarkingLineUtils::MarkingReferenceSetNames();
    SM_mark_t memory = SM_set_mark();
    int mark = 0;
    try {
        // The undo mark lets a half-done reference set change be rolled back. If it cannot be set,
        // mark stays 0 and the update goes on without a way back.
        mark = UNDO_ZAN_set_mark(0, "Update Reference Set");
    } catch (Error::Exception& e) {
        ERROR_lprintf("Failed to set mark = code %d\n", e.askCode());
        mark = 0;
    }
    try {
        const double origin[3] = {0, 0, 0};
        const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        if (!names.marking.empty()) SHIP_UpdateReferenceSet(collected, names.marking.c_str(), origin, matrix);
        // Names that differ only in case count as the same set, so the curves are not filed twice;
        // "Marking" and "MARKING" give one call.
        if (!names.marked.empty() && UpperCase(names.marked) != UpperCase(names.marking))
            SHIP_UpdateReferenceSet(collected, names.marked.c_str(), origin, matrix);
    } catch (Error::Exception& e) {
        // The error is noted and not passed on, so a failing reference set does not fail the
        // update of the curves.
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        if (mark) UNDO_ZAN_undo_to_mark(mark, "Update Reference Set");
    }
    if (mark) UNDO_ZAN_delete_mark(mark, "Update Reference Set");
    SM_free_to_mark(memory);
}

}  // namespace Ship
}  // namespace Vemo
