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
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_tree.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kOriginalLayer = "MK_SOURCE_ORIGINAL_LAYER";
const char* const kFerrelLinked = "MK_SOURCE_FERREL_LINKED";

tag_t RecordTag(const FEATURE_RECORD* record) { return record ? OM_ask_object_tag(record) : NULL_TAG; }

void LinkToFeature(tag_t curve, const FEATURE_RECORD* record) {
    if (record) es_dcurve_create_link_rec(curve, RecordTag(record));
}

void Unlink(tag_t curve) {
    if (es_dcurve_ask_num_links(curve) > 0) es_dcurve_delete_link_rec(curve);
}

// The user attributes of `from` written onto `to`, replacing those of the
// same title.
void CopyAttributes(tag_t from, tag_t to) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(from))
        Attr::SetUserAttribute(to, a.category.str().c_str(), a.title.str().c_str(), a.value);
}

struct OutputReferenceSetNames {
    std::string marking, marked;
    OutputReferenceSetNames() {
        ReadCustomerDefault("PMAN_Ship_Manufacturing_Marking_Line_Reference_Set_Name", &marking);
        ReadCustomerDefault("PMAN_Ship_Manufacturing_Marking_Line_Marked_Reference_Set_Name", &marked);
    }
};

std::string UpperCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void MarkingLineDesignData::HideCurve(tag_t curve) {
    if (!curve || RM_ask_condemned_state(curve)) return;
    Attr::SetUserAttribute(curve, "", kOriginalLayer, Attr::Value(PART_ask_layer(curve)));
    PART_set_layer(curve, kHiddenLayer);
    RM_condemn_entity(curve);
    ds0316(curve);
}

void MarkingLineDesignData::ShowCurve(tag_t curve) {
    if (!curve) return;
    const bool condemned = RM_ask_condemned_state(curve) != 0;
    if (condemned) {
        if (RM_ask_sleep_state(curve)) CM_wake_entity(curve);
        if (RM_ask_condemned_state(curve)) RM_uncondemn_entity(curve);
    }
    // A hidden curve without its former layer goes to layer 1; a curve that
    // is shown already stays where it is.
    Attr::UserAttribute layer;
    const bool stored = Attr::GetUserAttribute(curve, kOriginalLayer, Attr::TYPE_INTEGER, &layer);
    if (stored || condemned) PART_set_layer(curve, stored ? layer.value.GetInteger() : 1);
    if (stored) Attr::DeleteUserAttribute(curve, kOriginalLayer, Attr::TYPE_INTEGER);
    if (condemned) DS_display_object(curve);
}

void MarkingLineDesignData::DisplayData(bool show) const {
    for (int i = 0; i < GetNumMarkingCurves(); ++i)
        if (tag_t c = GetMarkingCurve(i)) show ? ShowCurve(c) : HideCurve(c);
    for (int i = 0; i < GetNumCantedProfileMark(); ++i)
        if (tag_t c = GetCantedProfileMark(i)) show ? ShowCurve(c) : HideCurve(c);
}

void MarkingLineDesignData::DeleteStoredCurve(tag_t curve) {
    HideCurve(curve);
    UPDATE_log_object_to_delete(curve);
}

void MarkingLineDesignData::DeleteCurves() {
    std::exception_ptr first;
    for (int i = 0; i < GetNumMarkingCurves(); ++i) {
        const tag_t curve = GetMarkingCurve(i);
        if (!curve) continue;
        try {
            Unlink(curve);
            SetMarkingCurve(i, NULL_TAG);
            DeleteStoredCurve(curve);
        } catch (Error::Exception& e) {
            ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
            first = std::current_exception();
            break;
        }
    }
    SetNumMarkingCurves(0);
    if (first) std::rethrow_exception(first);
}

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
            first = std::current_exception();
            break;
        }
    }
    SetNumCantedProfileMark(0);
    if (first) std::rethrow_exception(first);
}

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

void MarkingLineDesignData::Clean(const FEATURE_RECORD* record) {
    CleanTransientData();
    DeleteCurves();
    DeletePMISymbol();
    const tag_t collector = ProfileBodyCollector();
    if (!collector) return;
    SetProfileBody(nullptr);
    const std::vector<tag_t> bodies = SC_ask_bodies(collector);
    const bool allLoaded = std::all_of(bodies.begin(), bodies.end(), [](tag_t b) {
        PART_part* p = PART_ask_part_of_object(b);
        return p && PART_is_fully_loaded(p);
    });
    if (record && allLoaded) {
        for (tag_t object : bodies) {
            const OM::Object* o = TAG_ask_pointer_of_tag(object);
            const tag_t ref = o && o->GetClassId() == BREF_referenceClassId ? object : BREF_ask_bref_of_eidbody(object);
            if (ref) BREF_remove_usedby_frec_from_bref(ref, const_cast<FEATURE_RECORD*>(record));
        }
    }
    UPDATE_log_object_to_delete(collector);
}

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
    static const OutputReferenceSetNames names;
    SM_mark_t memory = SM_set_mark();
    int mark = 0;
    try {
        mark = UNDO_ZAN_set_mark(0, "Update Reference Set");
    } catch (Error::Exception& e) {
        ERROR_lprintf("Failed to set mark = code %d\n", e.askCode());
        mark = 0;
    }
    try {
        const double origin[3] = {0, 0, 0};
        const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        if (!names.marking.empty()) SHIP_UpdateReferenceSet(collected, names.marking.c_str(), origin, matrix);
        if (!names.marked.empty() && UpperCase(names.marked) != UpperCase(names.marking))
            SHIP_UpdateReferenceSet(collected, names.marked.c_str(), origin, matrix);
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        if (mark) UNDO_ZAN_undo_to_mark(mark, "Update Reference Set");
    }
    if (mark) UNDO_ZAN_delete_mark(mark, "Update Reference Set");
    SM_free_to_mark(memory);
}

}  // namespace Ship
}  // namespace Vemo
