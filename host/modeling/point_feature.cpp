// Point features: a point object kept as a feature of its part.
#include "vemo/point_feature.h"

#include <cstddef>
#include <new>

#include "feature_curves_internal.h"
#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/text.h"

namespace Vemo {

// Turns an existing point object into a feature of its part and finds the one from the other.
// PNTF_create checks the point, makes a record of the class registered here, stores the point's
// tag in the record's parameters and then applies it. A static registrar registers the class and
// its callbacks as the program loads, and the class id then tells the queries whether a record is
// a point feature. The feature builds no body, and deleting it deletes the point.
int POINT_FEATURE_parmsClassId = 0;

POINT_FEATURE_parms::~POINT_FEATURE_parms() = default;
OM::Object* POINT_FEATURE_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) POINT_FEATURE_parms(classId, context) : nullptr;
}

struct PointFeatureAccess {
    static OM::AttributeId pointId;
    static void registerClass();
    static tag_t point(const POINT_FEATURE_parms* p) { return p->m_point; }
    // Reads take the field directly, but writes go through the attribute id, so registerClass must
    // have run before the first write.
    static void set(POINT_FEATURE_parms* p, tag_t point) { OM::OM_set_tag(p, pointId, point); }
};
OM::AttributeId PointFeatureAccess::pointId;

namespace {

// The point goes with its feature.
int deletePointOfFeature(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    // A null record or one of another class counts as nothing to delete and still returns 0,
    // whereas pointFeatureParmsOf raises for the same input.
    if (!p || p->GetClassId() != POINT_FEATURE_parmsClassId) return 0;
    Modeling::DeleteLiveObjects({PointFeatureAccess::point(static_cast<POINT_FEATURE_parms*>(p))});
    return 0;
}

int askPointFeatureName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Point");
    return 0;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void PointFeatureAccess::registerClass() {
    using OM::HostAttribute;
    int* id = &POINT_FEATURE_parmsClassId;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &pointId, "m_point", offsetof(POINT_FEATURE_parms, m_point), OM::OM_TYPE_TAG, 1)};
    static OM::HostClassRegistration r("Vemo::POINT_FEATURE_parms", "Vemo::FEATURE_PARMS", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 1, &POINT_FEATURE_parms::Create,
                                       [](void*) -> unsigned int { return sizeof(POINT_FEATURE_parms); });
    // The point is made before the feature: the feature builds no body.
    FMI_set_create_body(*id, &Modeling::CreateNoBody);
    // The callbacks are keyed by the value of the class id, so they can be set only after the
    // registration above has been given its address.
    FMI_set_delete(*id, &deletePointOfFeature);
    FMI_set_ask_name(*id, &askPointFeatureName);
}
#pragma GCC diagnostic pop

namespace {

struct PointFeatureRegistrar {
    PointFeatureRegistrar() { PointFeatureAccess::registerClass(); }
} g_pointFeatureRegistrar;

POINT_FEATURE_parms* pointFeatureParmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    if (!p || p->GetClassId() != POINT_FEATURE_parmsClassId)
        ERROR_raise(__FILE__, __LINE__, PNTF_ERR_NOT_POINT_FEATURE, "The feature is no point feature.");
    return static_cast<POINT_FEATURE_parms*>(p);
}

}  // namespace
}  // namespace Vemo

FEATURE_RECORD* PNTF_create(Vemo::CM_part* part, tag_t point) {
    using namespace Vemo;
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    double at[3];
    // The tests run from left to right, so a null tag never reaches POINT_ask. The coordinates in
    // at serve only this test; the feature keeps the tag, not the position.
    if (!point || !POINT_ask(point, at) || PART_ask_part_of_object(point) != CM_ask_part(part))
        ERROR_raisef(__FILE__, __LINE__, PNTF_ERR_NO_POINT, "Object %u is no point of the feature's part.", point);
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, POINT_FEATURE_parmsClassId, &record);
    if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No point feature was made.");
    // The tag goes in before the record is applied, so the feature is never applied without its
    // point.
    PointFeatureAccess::set(static_cast<POINT_FEATURE_parms*>(record->GetParms()), point);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

tag_t PNTF_ask_point(const FEATURE_RECORD* record) {
    return Vemo::PointFeatureAccess::point(Vemo::pointFeatureParmsOf(record));
}

bool PNTF_is_point_feature(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == Vemo::POINT_FEATURE_parmsClassId;
}

FEATURE_RECORD* PNTF_ask_feature_of_point(tag_t point) {
    Vemo::PART_part* part = point ? PART_ask_part_of_object(point) : nullptr;
    if (!part) return nullptr;
    // The class test must come first, because PNTF_ask_point raises for other features. If several
    // features keep the same point, the first in the part's order is returned.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (PNTF_is_point_feature(r) && PNTF_ask_point(r) == point) return r;
    return nullptr;
}
