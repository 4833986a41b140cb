// The older marking-line feature and its records: what a record holds, how
// recomputed curves keep the tags of the curves stored before, and the
// curves queued for deletion at the end of the update.
#include <exception>
#include <set>
#include <vector>

#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/link_curve.h"
#include "vemo/modeling.h"
#include "vemo/cross_part_reference.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

char* MarkingLine::ask_journal_class_name() const { return SM_string_copy("Features.Feature"); }
char* MarkingLine::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::UICompMarkingLine"); }
char* MarkingLine::ask_icon() const { return SM_string_copy("orvo_ship_marking_line"); }
char* MarkingLine::ask_name_prefix() const {
    char* name = nullptr;
    AskName(&name);
    return name;
}
bool MarkingLine::is_curve_frec() const { return false; }

void MarkingLine::AskName(char** name) const {
    if (name) *name = SM_string_copy("Marking Line");
}

std::vector<MarkingLineData*> MarkingLine::DataRecords() const {
    std::vector<MarkingLineData*> out;
    for (int i = 0; i < GetNumMarkingLineData(); ++i)
        if (MarkingLineData* d = GetMarkingLineData(i)) out.push_back(d);
    return out;
}

namespace {

// The face reference standing for the face a reference names (the oldest
// one of that face); NULL_TAG when the reference names no face.
FACE_REFERENCE* OlderReferenceOfSameFace(tag_t reference) {
    const tag_t face = reference ? MOD_UI_disp_entity_of_ref(reference) : NULL_TAG;
    if (!face) return nullptr;
    const tag_t ref = MOD_UI_ask_fref_of_disp_entity(face);
    return ref ? static_cast<FACE_REFERENCE*>(TAG_ask_pointer_of_tag(ref)) : nullptr;
}

tag_t OlderFullBody(tag_t body) { return body && OCC_is_occurrence(body) ? OCC_promote_lwo(body) : body; }

}  // namespace

bool MarkingLineData::SetData(tag_t profileBody, tag_t faceReference) {
    FACE_REFERENCE* ref = OlderReferenceOfSameFace(faceReference);
    if (!ref) return false;
    SetNumCuttingSideFaces(0);
    SetCuttingSideFace(0, ref);
    // A body of a component is an occurrence, which the part file cannot
    // hold: it goes in by a cross-part reference (the one held already when
    // it names the same body).
    SetProfileBody(XREF_store(OM_ask_object_tag(this), OlderFullBody(profileBody), GetProfileBody()));
    return true;
}

bool MarkingLineData::SetMarkingData(tag_t profileBody, std::set<tag_t> faceReferences) {
    SetNumCuttingSideFaces(static_cast<int>(faceReferences.size()));
    int i = 0;
    for (tag_t reference : faceReferences) {
        FACE_REFERENCE* ref = OlderReferenceOfSameFace(reference);
        if (!ref) return false;
        SetCuttingSideFace(i++, ref);
    }
    SetProfileBody(XREF_store(OM_ask_object_tag(this), OlderFullBody(profileBody), GetProfileBody()));
    return true;
}

tag_t MarkingLineData::MarkedBody() const { return XREF_resolve(GetProfileBody()); }

std::vector<tag_t> MarkingLineData::CuttingSideFaceReferences() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetNumCuttingSideFaces(); ++i)
        if (FACE_REFERENCE* r = GetCuttingSideFace(i)) out.push_back(OM_ask_object_tag(r));
    return out;
}

std::vector<tag_t> MarkingLineData::MarkingCurves() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetNumMarkingCurves(); ++i) out.push_back(GetMarkingCurve(i));
    return out;
}

std::vector<tag_t>& MarkingLineData::PendingDeletions() {
    static std::vector<tag_t> pending;
    return pending;
}

void MarkingLineData::SetCurves(int firstCount, const tag_t* firstCurves, int secondCount,
                                const tag_t* secondCurves) {
    std::vector<tag_t> old = MarkingCurves();
    size_t next = 0;
    std::vector<tag_t> stored;
    // An old curve takes over a new one: its attributes and geometry, under
    // the old tag, so that what refers to the old curve stays valid.
    auto take = [&](tag_t incoming) {
        while (next < old.size() && !old[next]) ++next;
        if (next >= old.size() || !incoming) {
            stored.push_back(incoming);
            return;
        }
        const tag_t target = old[next++];
        Attr_RemoveUserAttributeSourceReference(target);
        Attr_CopyUserAttributes(incoming, target);
        Attr_RemoveUserAttributeSourceReference(incoming);
        RM_replace_object_data(target, incoming);
        PART_set_layer(target, PART_ask_layer(incoming));
        UPDATE_log_object_to_delete(incoming);
        stored.push_back(target);
    };
    for (int i = 0; i < firstCount; ++i) take(firstCurves[i]);
    for (int i = 0; i < secondCount; ++i) take(secondCurves[i]);
    for (; next < old.size(); ++next)
        if (old[next]) UPDATE_log_object_to_delete(old[next]);
    SetNumMarkingCurves(0);
    for (size_t i = 0; i < stored.size(); ++i) SetMarkingCurve(static_cast<int>(i), stored[i]);
}

void MarkingLineData::DeleteCurves() {
    std::vector<tag_t>& pending = PendingDeletions();
    std::vector<FEATURE_RECORD*> links;
    for (tag_t curve : MarkingCurves()) {
        if (!curve) continue;
        pending.push_back(curve);
        // A curve linked once into another part takes its link with it.
        const std::vector<FEATURE_RECORD*> of = FERREL_ask_links_of_curve(curve);
        if (of.size() == 1) links.push_back(of[0]);
    }
    PART_part* work = CONTEXT_ask_work_part();
    std::exception_ptr held;
    try {
        for (FEATURE_RECORD* link : links) {
            const tag_t linked = FERREL_ask_linked_curve(link);
            PART_part* part = linked ? PART_ask_part_of_object(linked) : nullptr;
            if (!part || !PART_is_fully_loaded(part)) continue;
            if (part != CONTEXT_ask_work_part()) CONTEXT_set_work_part(part);
            pending.push_back(OM_ask_object_tag(link));
        }
    } catch (...) {
        held = std::current_exception();
    }
    if (CONTEXT_ask_work_part() != work) CONTEXT_set_work_part(work);
    if (held) std::rethrow_exception(held);
}

}  // namespace Ship
}  // namespace Vemo
