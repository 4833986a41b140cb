// Curve links (one record object per linked curve, in the curve's part),
// entity states, display erasure, data replacement, parameter constraints and
// the abort request.
#include "vemo/feature_curves.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/abort.h"
#include "vemo/cformat.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_tree.h"
#include "vemo/om.h"
#include "vemo/om_host.h"

using namespace Vemo;

namespace {

// The link of a curve to the feature that produced it. Both references are
// two-way: a link is found from its curve and from its feature through the
// object manager's index of holders, and loses the side that is deleted.
class CurveLink : public OM::TaggedObject {
public:
    tag_t m_curve = NULL_TAG;
    tag_t m_feature = NULL_TAG;
    // Set by the registration below. Both references are written through these ids with OM_set_tag
    // and not by plain assignment.
    static OM::AttributeId m_curveAttId, m_featureAttId;
    // The caller supplies the memory and the link is constructed in place; null memory gives a
    // null object.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) CurveLink(classId, context) : nullptr;
    }

protected:
    CurveLink(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId CurveLink::m_curveAttId, CurveLink::m_featureAttId;
int CurveLinkClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct FeatureCurvesRegistrar {
    FeatureCurvesRegistrar() {
        using OM::HostAttribute;
        using L = CurveLink;
        int* id = &CurveLinkClassId;
        // Static, because the registration is handed a pointer to the table.
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &L::m_curveAttId, "m_curve", offsetof(L, m_curve), 9, 1, 0x4000),
            HostAttribute(id, &L::m_featureAttId, "m_feature", offsetof(L, m_feature), 9, 2, 0x4000),
        };
        // The 2 counts the rows of attrs and has to change with them.
        static OM::HostClassRegistration r("Vemo::ES_dcurve_link", "Vemo::OM::TaggedObject", id, 0, attrs, 2,
                                           &L::Create, [](void*) -> unsigned int { return sizeof(L); });
    }
} g_featureCurvesRegistrar;
#pragma GCC diagnostic pop

// The links that hold the tag as their curve (`asCurve`) or feature.
std::vector<CurveLink*> linksOf(tag_t tag, bool asCurve) {
    // The holders of a tag may hold it in either reference, so each link is tested on the side
    // asked for.
    std::vector<CurveLink*> out;
    for (OM::Object* o : OM::OM_ask_holders(tag, CurveLinkClassId)) {
        auto* l = static_cast<CurveLink*>(o);
        if ((asCurve ? l->m_curve : l->m_feature) == tag) out.push_back(l);
    }
    return out;
}

// One link per curve is the rule es_dcurve_create_link_rec keeps by reusing an existing link, so
// the first one is the answer. A null curve has none.
CurveLink* linkOfCurve(tag_t curve) {
    std::vector<CurveLink*> links = curve ? linksOf(curve, true) : std::vector<CurveLink*>{};
    return links.empty() ? nullptr : links.front();
}

// Marks kept by tag in the memory of the process, not as attributes of the objects; the replacers
// are kept by class id.
struct CurveState {
    std::unordered_set<tag_t> sleeping;
    std::unordered_set<tag_t> condemned;
    std::unordered_set<tag_t> erased;
    std::unordered_map<int, RM_replace_data_fn> replacers;
};

CurveState& curveState() {
    static CurveState s;
    return s;
}

}  // namespace

// The answer is 0 or 1. A link whose feature reference is null counts as no link.
int es_dcurve_ask_num_links(tag_t curve) { return es_dcurve_ask_feature(curve) ? 1 : 0; }

tag_t es_dcurve_ask_feature(tag_t curve) {
    CurveLink* l = linkOfCurve(curve);
    return l ? l->m_feature : NULL_TAG;
}

// Linking the same curve to feature 10 and then to feature 20 leaves one link, to 20: only the
// feature reference is rewritten.
void es_dcurve_create_link_rec(tag_t curve, tag_t feature) {
    OM::Object* c = curve ? TAG_ask_pointer_of_tag(curve) : nullptr;
    if (!c) return;  // a curve that is gone has nothing to link
    CurveLink* l = linkOfCurve(curve);
    if (!l) {
        // The scope must be open before the object is created, so that the link lands in the
        // partition of its curve and not in the current one.
        OM::PartitionScope scope(OM::OM_ask_object_partition(c));
        l = static_cast<CurveLink*>(OM_create_object(CurveLinkClassId));
        OM_set_tag(l, CurveLink::m_curveAttId, curve);
    }
    OM_set_tag(l, CurveLink::m_featureAttId, feature);
}

void es_dcurve_delete_link_rec(tag_t curve) {
    if (CurveLink* l = linkOfCurve(curve)) OM_delete_object(l);
}

// Gives the curves that still have an object, each once and in tag order, which need not be the
// order of creation. The record's own tag is left out.
std::vector<tag_t> FREC_ask_dependent_curves(const FEATURE_RECORD* record) {
    tag_t owner = OM_ask_object_tag(Feature::CheckedRecord(record));
    std::vector<tag_t> curves;
    for (CurveLink* l : linksOf(owner, false))
        if (l->m_curve && l->m_curve != owner && TAG_ask_pointer_of_tag(l->m_curve)) curves.push_back(l->m_curve);
    // unique drops only neighbouring duplicates, so the sort has to come first: 7, 3, 7 becomes 3,
    // 7, 7 and then 3, 7.
    std::sort(curves.begin(), curves.end());
    curves.erase(std::unique(curves.begin(), curves.end()), curves.end());
    return curves;
}

int RM_ask_sleep_state(tag_t entity) { return curveState().sleeping.count(entity) ? 1 : 0; }

void RM_set_sleep_state(tag_t entity, int sleeping) {
    if (sleeping)
        curveState().sleeping.insert(entity);
    else
        curveState().sleeping.erase(entity);
}

// Has the same effect as RM_set_sleep_state with 0; waking an entity that is not asleep changes
// nothing.
void CM_wake_entity(tag_t entity) { curveState().sleeping.erase(entity); }
int RM_ask_condemned_state(tag_t entity) { return curveState().condemned.count(entity) ? 1 : 0; }
void RM_condemn_entity(tag_t entity) { curveState().condemned.insert(entity); }
void RM_uncondemn_entity(tag_t entity) { curveState().condemned.erase(entity); }

void ds0316(tag_t object) { curveState().erased.insert(object); }
void DS_display_object(tag_t object) { curveState().erased.erase(object); }
bool DS_is_erased(tag_t object) { return curveState().erased.count(object) != 0; }
// Blanks the curve in the display and also marks it as erased, which is what DS_is_erased reads.
void gt316(tag_t curve) {
    DISP_blank(curve);
    ds0316(curve);
}

// One function per class: a second call for the same class replaces the first.
void RM_set_replace_data_fn(int classId, RM_replace_data_fn fn) { curveState().replacers[classId] = fn; }

// Searches from the old object's class towards the root for a function whose class also covers the
// new object. If the nearest registered class does not cover it, the search goes on to a shared
// superclass.
void RM_replace_object_data(tag_t oldObject, tag_t newObject) {
    OM::Object* o = oldObject ? TAG_ask_pointer_of_tag(oldObject) : nullptr;
    OM::Object* n = newObject ? TAG_ask_pointer_of_tag(newObject) : nullptr;
    // Both objects are dereferenced below, so the code counts on this call not returning.
    if (!o || !n) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    for (int c = o->GetClassId(); c; c = OM::OM_ask_superclass_id(c)) {
        auto it = curveState().replacers.find(c);
        if (it != curveState().replacers.end() && OM::IsSubClass(n->GetClassId(), c)) {
            it->second(oldObject, newObject);
            return;
        }
    }
    // Reached only when no registered class in the old object's chain covers the new object too.
    ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The data of %s %s cannot replace the data of %s %s",
                 Vemo::IndefiniteArticle(OM_ask_class_name(n->GetClassId())), OM_ask_class_name(n->GetClassId()),
                 Vemo::IndefiniteArticle(OM_ask_class_name(o->GetClassId())), OM_ask_class_name(o->GetClassId()));
}

void FREC_set_parm_constraint(FEATURE_RECORD* record, tag_t constraint) {
    OM_set_tag(Feature::CheckedRecord(record), FeatureAccess::recordParmConstraintAttId, constraint);
}

// A constraint whose object is gone is reported as none, so delete_parm_constraint never looks up
// a tag without an object.
tag_t FREC_ask_parm_constraint(const FEATURE_RECORD* record) {
    tag_t c = FeatureAccess::parmConstraint(Feature::CheckedRecord(record));
    return c && TAG_ask_pointer_of_tag(c) ? c : NULL_TAG;
}

int delete_parm_constraint(FEATURE_RECORD* record, int, bool* deleted) {
    tag_t c = FREC_ask_parm_constraint(record);
    // The answer is noted before the deletion and may be declined with a null pointer. Having no
    // constraint is no error: the result is 0 either way.
    if (deleted) *deleted = c != NULL_TAG;
    if (c) OM_delete_object(TAG_ask_pointer_of_tag(c));
    return 0;
}

// Empties the face, edge and body reference lists; the tool bodies, the record's own body and its
// parameter constraint stay as they are.
void FEATURE_remove_references(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = Feature::CheckedRecord(record);
    OM_set_array_length(r, FeatureAccess::recordFaceRefsAttId, 0);
    OM_set_array_length(r, FeatureAccess::recordEdgeRefsAttId, 0);
    OM_set_array_length(r, FeatureAccess::recordBodyRefsAttId, 0);
}

namespace Vemo {
namespace SurfaceLineUtils {
// The user's abort request is the host's one (vemo/abort.h), whichever
// service an operation asks it through.
bool CheckAbortStatus(int) { return ABORT_is_requested(); }
// Sets or clears the same host request that CheckAbortStatus reads, so there is no second flag to
// keep in step.
void SetAbortRequest(bool requested) {
    if (requested)
        ABORT_request();
    else
        ABORT_clear_request();
}
}  // namespace SurfaceLineUtils
}  // namespace Vemo
