// Curve links, entity states, display erasure, data replacement, parameter
// constraints and the abort request.
#include "vemo/feature_curves.h"

#include <unordered_map>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

struct CurveState {
    std::unordered_map<tag_t, tag_t> links;  // curve -> feature
    std::unordered_set<tag_t> sleeping;
    std::unordered_set<tag_t> condemned;
    std::unordered_set<tag_t> erased;
    std::unordered_map<int, RM_replace_data_fn> replacers;
    bool abortRequested = false;
};

CurveState& state() {
    static CurveState s;
    return s;
}

}  // namespace

int es_dcurve_ask_num_links(tag_t curve) { return state().links.count(curve) ? 1 : 0; }

tag_t es_dcurve_ask_feature(tag_t curve) {
    auto it = state().links.find(curve);
    return it == state().links.end() ? NULL_TAG : it->second;
}

void es_dcurve_create_link_rec(tag_t curve, tag_t feature) {
    if (curve) state().links[curve] = feature;
}

void es_dcurve_delete_link_rec(tag_t curve) { state().links.erase(curve); }

int RM_ask_sleep_state(tag_t entity) { return state().sleeping.count(entity) ? 1 : 0; }

void RM_set_sleep_state(tag_t entity, int sleeping) {
    if (sleeping)
        state().sleeping.insert(entity);
    else
        state().sleeping.erase(entity);
}

void CM_wake_entity(tag_t entity) { state().sleeping.erase(entity); }
int RM_ask_condemned_state(tag_t entity) { return state().condemned.count(entity) ? 1 : 0; }
void RM_condemn_entity(tag_t entity) { state().condemned.insert(entity); }
void RM_uncondemn_entity(tag_t entity) { state().condemned.erase(entity); }

void ds0316(tag_t object) { state().erased.insert(object); }
void DS_display_object(tag_t object) { state().erased.erase(object); }
bool DS_is_erased(tag_t object) { return state().erased.count(object) != 0; }

void RM_set_replace_data_fn(int classId, RM_replace_data_fn fn) { state().replacers[classId] = fn; }

void RM_replace_object_data(tag_t oldObject, tag_t newObject) {
    OM::Object* o = oldObject ? TAG_ask_pointer_of_tag(oldObject) : nullptr;
    OM::Object* n = newObject ? TAG_ask_pointer_of_tag(newObject) : nullptr;
    if (!o || !n) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    for (int c = o->GetClassId(); c; c = OM::OM_describe_class(c).superclassId) {
        auto it = state().replacers.find(c);
        if (it != state().replacers.end() && OM::IsSubClass(n->GetClassId(), c)) {
            it->second(oldObject, newObject);
            return;
        }
    }
    ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The data of %s %s cannot replace the data of %s %s",
                 Vemo::IndefiniteArticle(OM_ask_class_name(n->GetClassId())), OM_ask_class_name(n->GetClassId()),
                 Vemo::IndefiniteArticle(OM_ask_class_name(o->GetClassId())), OM_ask_class_name(o->GetClassId()));
}

void FREC_set_parm_constraint(FEATURE_RECORD* record, tag_t constraint) {
    OM_set_tag(Feature::CheckedRecord(record), FeatureAccess::recordParmConstraintAttId, constraint);
}

tag_t FREC_ask_parm_constraint(const FEATURE_RECORD* record) {
    tag_t c = FeatureAccess::parmConstraint(Feature::CheckedRecord(record));
    return c && TAG_ask_pointer_of_tag(c) ? c : NULL_TAG;
}

int delete_parm_constraint(FEATURE_RECORD* record, int, bool* deleted) {
    tag_t c = FREC_ask_parm_constraint(record);
    if (deleted) *deleted = c != NULL_TAG;
    if (c) OM_delete_object(TAG_ask_pointer_of_tag(c));
    return 0;
}

void FEATURE_remove_references(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = Feature::CheckedRecord(record);
    OM_set_array_length(r, FeatureAccess::recordFaceRefsAttId, 0);
    OM_set_array_length(r, FeatureAccess::recordEdgeRefsAttId, 0);
    OM_set_array_length(r, FeatureAccess::recordBodyRefsAttId, 0);
}

namespace Vemo {
namespace SurfaceLineUtils {
bool CheckAbortStatus(int) { return state().abortRequested; }
void SetAbortRequest(bool requested) { state().abortRequested = requested; }
}  // namespace SurfaceLineUtils
}  // namespace Vemo
