/*
 * Keeps a feature's stored curve list in step with the curves its latest computation made.
 * ReplaceOutputCurves pairs new curves with old ones so that old identities survive, then hands
 * the merged list to SetOutputCurves, which unlinks and deletes what dropped out and stores the
 * rest. The error helpers log against the feature being updated.
 */
#include "ship/no/ind/core/ship_output_curves.h"

#include <algorithm>

#include "vemo/attr.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {
bool containsCurve(const std::vector<tag_t>& v, tag_t t) { return std::find(v.begin(), v.end(), t) != v.end(); }

tag_t diagnosticOwner() { return OM_ask_object_tag(UPDATE_ask_frec_being_updated()); }
}  // namespace

std::vector<tag_t> ReadOutputCurves(const OutputCurveList& l) {
    // Null entries are kept, so a position in the result is also the slot in the attribute;
    // SetOutputCurves relies on this. A missing list reads as empty.
    std::vector<tag_t> out;
    for (int i = 0; l.list && i < l.list->GetCount(); ++i) out.push_back(l.list->GetValue(i));
    return out;
}

void SetOutputCurves(const OutputCurveList& l, const std::vector<tag_t>& curves) {
    std::vector<tag_t> old = ReadOutputCurves(l);
    for (std::size_t k = 0; k < old.size(); ++k) {
        tag_t c = old[k];
        if (containsCurve(curves, c)) continue;
        // The slot is emptied before its curve is logged for deletion, so the list does not point
        // at a curve on its way out. With {A, B} stored and {B} wanted, slot 0 is cleared, A is
        // logged, the length becomes 1 and slot 0 receives B.
        l.list->SetOneWayTagValue(l.attribute, static_cast<int>(k), NULL_TAG);
        if (!c) continue;
        if (es_dcurve_ask_num_links(c) > 0) es_dcurve_delete_link_rec(c);
        if (RM_ask_sleep_state(c) == 1) CM_wake_entity(c);
        if (RM_ask_condemned_state(c) == 1) RM_uncondemn_entity(c);
        UPDATE_log_entity_to_delete(c);
        ds0316(c);
    }
    OM_set_array_length(l.parms, l.attribute, static_cast<int>(curves.size()));
    for (std::size_t i = 0; i < curves.size(); ++i) {
        tag_t c = curves[i];
        // A curve that already has a link record keeps it; a second one is not made.
        if (c && es_dcurve_ask_num_links(c) == 0) es_dcurve_create_link_rec(c, l.feature);
        l.list->SetOneWayTagValue(l.attribute, static_cast<int>(i), c);
    }
}

bool AddOutputCurve(const OutputCurveList& l, tag_t curve) {
    if (!curve || containsCurve(ReadOutputCurves(l), curve)) return false;
    // The old length is also the index of the new last slot.
    int n = OM_vask_array_length(l.parms, l.attribute, 0);
    OM_set_array_length(l.parms, l.attribute, n + 1);
    if (es_dcurve_ask_num_links(curve) == 0) es_dcurve_create_link_rec(curve, l.feature);
    l.list->SetOneWayTagValue(l.attribute, n, curve);
    return false;
}

void ReplaceOutputCurves(const OutputCurveList& l, const std::vector<tag_t>& curves,
                         const std::function<void(tag_t, tag_t)>& replaceData,
                         const std::function<void(const std::vector<tag_t>&, const std::vector<tag_t>&)>& update) {
    std::vector<tag_t> old = ReadOutputCurves(l);
    std::vector<tag_t> merged;
    // Curves already stored keep their identity and go first. With {A, B, C} stored and {B, X, Y,
    // Z} given, this leaves {B} merged and {A, C} free; below, X goes into A, Y into C, and Z is
    // added, giving {B, A, C, Z}. The order given is thus not preserved.
    for (tag_t c : curves) {
        auto it = std::find(old.begin(), old.end(), c);
        if (it == old.end()) continue;
        old.erase(it);
        merged.push_back(c);
    }
    for (tag_t c : curves) {
        if (containsCurve(merged, c)) continue;
        if (old.empty()) {
            merged.push_back(c);
            continue;
        }
        tag_t b = old.front();
        old.erase(old.begin());
        merged.push_back(b);
        if (b != c) {
            Attr_RemoveUserAttributeSourceReference(b);
            Attr_CopyUserAttributes(c, b);
            Attr_RemoveUserAttributeSourceReference(c);
        }
        replaceData(b, c);
        // The old curve now stands for the new one, which nothing else holds:
        // kept, it would stay in the part as a copy after every update.
        if (b != c)
            if (OM::Object* o = OM::TAG_ask_pointer_of_tag(c)) OM::OM_delete_object(o);
    }
    // Called before SetOutputCurves, while the curves that drop out are still in the stored list.
    update(ReadOutputCurves(l), merged);
    SetOutputCurves(l, merged);
}

void RaiseIfAborted(const char* source) {
    if (SurfaceLineUtils::CheckAbortStatus(0)) ERROR_raise(source, __LINE__, ERROR_USER_ABORTED, "User aborted.");
}

void RaiseWithDiagnostic(const char* source, int code) {
    // Code 0 means no error. Otherwise the diagnostic is logged first, because the raise leaves
    // the function.
    if (!code) return;
    const char* message = ERROR_decode(code);
    Diagnostic::LogDiagnostic(diagnosticOwner(), code, message, nullptr, 40, Diagnostic::TYPE_ERROR);
    ERROR_raise(source, __LINE__, code, message);
}

void AddWarningDiagnostic(int code, const char* text) {
    if (!code) return;
    Diagnostic::LogDiagnostic(diagnosticOwner(), code, text, nullptr, 40, Diagnostic::TYPE_WARNING);
}

}  // namespace Ship
}  // namespace Vemo
