// Projection options: a stored type and direction object, undone and saved
// with the part that holds them.
#include "vemo/projection.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "vemo/curve_plane.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {

// Keeps a projection type with two object tags, a direction and a reference, and tells whether
// what is stored can be used. The setters check their argument and write through attribute ids
// handed to the class registration, so the class has to be registered before an object is made or
// changed. ApplySectionDefault fills an unset direction from the plane of a referenced section,
// and CheckDirection judges what is stored. PROJDIR_create makes the object in the partition of
// the part that is to hold it.
int PROJDIR_DATAClassId = 0;

struct ProjectionAccess {
    static OM::AttributeId typeAttId, directionAttId, referenceAttId;
    static void registerClass();
};
OM::AttributeId ProjectionAccess::typeAttId, ProjectionAccess::directionAttId, ProjectionAccess::referenceAttId;

PROJDIR_DATA::~PROJDIR_DATA() = default;

OM::Object* PROJDIR_DATA::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) PROJDIR_DATA(classId, context) : nullptr;
}

// The test takes the types as one unbroken run from PROJDIR_TYPE_NONE to PROJDIR_TYPE_ALONG, so a
// new type must lie inside that run or move its upper bound.
void PROJDIR_DATA::SetType(int type) {
    if (type < PROJDIR_TYPE_NONE || type > PROJDIR_TYPE_ALONG)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Projection type %d is not known", type);
    OM_set_int(this, ProjectionAccess::typeAttId, type);
}

void PROJDIR_DATA::SetDirection(tag_t direction) {
    if (direction && !OM::TAG_ask_pointer_of_tag(direction))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Direction %u is no object", direction);
    OM_set_tag(this, ProjectionAccess::directionAttId, direction);
}

void PROJDIR_DATA::SetReference(tag_t reference) {
    if (reference && !OM::TAG_ask_pointer_of_tag(reference))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Reference %u is no object", reference);
    OM_set_tag(this, ProjectionAccess::referenceAttId, reference);
}

// PROJDIR_TYPE_NONE needs no direction and gives 0 whatever is stored. For other types the tag is
// looked up again, as the object may have gone since SetDirection checked it.
int PROJDIR_DATA::CheckDirection() const {
    if (m_type == PROJDIR_TYPE_NONE) return 0;
    double d[3];
    if (!m_direction || !OM::TAG_ask_pointer_of_tag(m_direction) || !DIRR_ask_direction(m_direction, d))
        return MODL_ERR_NO_DIRECTION;
    // Must come before the length test: a NaN length compares false with <= 1e-10 and would pass
    // there.
    for (double c : d)
        if (!std::isfinite(c)) return MODL_ERR_BAD_VECTOR;
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= 1e-10) return MODL_ERR_BAD_VECTOR;
    return 0;
}

// A direction already set is never replaced, and each way out with false lies before the setters,
// so the object is then unchanged.
bool PROJDIR_DATA::ApplySectionDefault() {
    if (m_direction || !m_reference || !dynamic_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(m_reference)))
        return false;
    if (SC_section_ask_all_members(m_reference).empty()) return false;
    double point[3], normal[3];
    if (SC_section_ask_plane(m_reference, point, normal) != 0) return false;
    if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) return false;
    tag_t direction = NULL_TAG;
    {
        // Puts the new direction into this object's own partition; the block ends the scope before
        // the setters run.
        OM::PartitionScope scope(OM::OM_ask_object_partition(this));
        direction = DIRR_create_doubles(point, normal);
    }
    SetDirection(direction);
    SetType(PROJDIR_TYPE_VECTOR);
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ProjectionAccess::registerClass() {
    using OM::HostAttribute;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(&PROJDIR_DATAClassId, &typeAttId, "m_type", offsetof(PROJDIR_DATA, m_type), 3, 1),
        HostAttribute(&PROJDIR_DATAClassId, &directionAttId, "m_direction", offsetof(PROJDIR_DATA, m_direction), 9, 2,
                      0x4000),
        HostAttribute(&PROJDIR_DATAClassId, &referenceAttId, "m_reference", offsetof(PROJDIR_DATA, m_reference), 9, 3,
                      0x4000),
    };
    static OM::HostClassRegistration r("Vemo::PROJDIR_DATA", "Vemo::OM::TaggedObject", &PROJDIR_DATAClassId, 0, attrs,
                                       3, &PROJDIR_DATA::Create,
                                       [](void*) -> unsigned int { return sizeof(PROJDIR_DATA); });
}
#pragma GCC diagnostic pop

namespace {
struct ProjectionOptionsRegistrar {
    // Has to stay below the ids it fills, as statics of one source file are initialized from top
    // to bottom.
    ProjectionOptionsRegistrar() { ProjectionAccess::registerClass(); }
} g_projectionOptionsRegistrar;
}  // namespace

PROJDIR_DATA* PROJDIR_create(PART_part* part) {
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    return static_cast<PROJDIR_DATA*>(OM_create_object(PROJDIR_DATAClassId));
}

}  // namespace Vemo
