// The intersection-curve builder.
#include <new>

#include "vemo/error.h"
#include "vemo/intersection_curve.h"
#include "vemo/intersection_curve_builder.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {
namespace ModlCurveJA {

// Creates or edits an intersection-curve feature from two face sets, a tolerance and an
// associative flag. Create loads these from a record or starts with new sets, commit_feature
// passes them to the feature functions, and cascade_destroy removes the sets unless a commit
// handed them over. The class id is shared by Create and the static registration at the end.
int IntersectionCurveBuilderClassId = 0;

IntersectionCurveBuilder::~IntersectionCurveBuilder() = default;

// Constructs in storage the caller provides; null storage gives null instead of a constructor run
// on it.
OM::Object* IntersectionCurveBuilder::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) IntersectionCurveBuilder(classId, context) : nullptr;
}

IntersectionCurveBuilder* IntersectionCurveBuilder::Create(CM_part* part, FEATURE_RECORD* record) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the intersection-curve builder.");
    if (record && !ICURVE_is_intersection_curve(record))
        ERROR_raise(__FILE__, __LINE__, ICURVE_ERR_NOT_INTERSECTION, "The feature is no intersection curve.");
    PART_part* owner = CM_ask_part(part);
    // Stays in force until the function returns, so the builder and its sets are all made under
    // the owner's partition.
    OM::PartitionScope scope(PART_ask_partition(owner));
    auto* b = static_cast<IntersectionCurveBuilder*>(OM_create_object(IntersectionCurveBuilderClassId));
    b->init_feat_builder(part, record);
    if (record) {
        tag_t first = NULL_TAG, second = NULL_TAG;
        double tolerance = 0.0;
        bool associative = true;
        ICURVE_ask(record, &first, &second, &tolerance, &associative);
        // Copies, so that changing or destroying the builder's sets leaves the record's own alone.
        b->m_first = SC_collector_copy(first);
        b->m_second = SC_collector_copy(second);
        b->m_tolerance = tolerance;
        b->m_associative = associative;
    } else {
        b->m_first = SC_create_face_collector();
        b->m_second = SC_create_face_collector();
        b->m_tolerance = MODL_ask_distance_tolerance();
    }
    return b;
}

// A NaN tolerance fails as well, since it is not greater than zero.
int IntersectionCurveBuilder::validate_nothrow() { return m_tolerance > 0.0 ? 0 : ICURVE_ERR_BAD_INPUT; }

int IntersectionCurveBuilder::commit_feature(FEATURE_RECORD** record) {
    // The pointer works both ways: a given record is edited in place, a null one is replaced by
    // the new record.
    if (*record)
        ICURVE_edit(*record, m_first, m_second, m_tolerance, m_associative);
    else
        *record = ICURVE_create(ask_cm_part(), m_first, m_second, m_tolerance, m_associative);
    // Set only after the call above has returned. If that raises, the builder still owns its sets
    // and deletes them when destroyed.
    m_handedOver = true;
    return 0;
}

void IntersectionCurveBuilder::cascade_destroy() {
    // Sets a record took over are the record's; the others die with the builder.
    if (!m_handedOver)
        for (tag_t set : {m_first, m_second})
            if (OM::Object* o = set ? TAG_ask_pointer_of_tag(set) : nullptr) OM_delete_object(o);
    // Runs whether or not the sets were handed over, and after they are dealt with.
    JAX_FEAT_BUILDER::cascade_destroy();
}

namespace {
// A builder lives for one operation and is never saved.
OM::HostClassRegistration g_intersectionCurveBuilderClass("Vemo::ModlCurveJA::IntersectionCurveBuilder",
                                                          "Vemo::JAX_FEAT_BUILDER", &IntersectionCurveBuilderClassId, 0,
                                                          nullptr, 0, &IntersectionCurveBuilder::CreateObject,
                                                          [](void*) -> unsigned int {
                                                              // Must be the size of the very class that
                                                              // CreateObject constructs.
                                                              return sizeof(IntersectionCurveBuilder);
                                                          });
}  // namespace

}  // namespace ModlCurveJA
}  // namespace Vemo
