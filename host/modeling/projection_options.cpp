// Projection options: a stored type and direction object, undone and saved
// with the part that holds them.
#include "vemo/projection.h"

#include <cstddef>
#include <new>

#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

int PROJDIR_DATAClassId = 0;

struct ProjectionAccess {
    static OM::AttributeId typeAttId, directionAttId;
    static void registerClass();
};
OM::AttributeId ProjectionAccess::typeAttId, ProjectionAccess::directionAttId;

PROJDIR_DATA::~PROJDIR_DATA() = default;

OM::Object* PROJDIR_DATA::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) PROJDIR_DATA(classId, context) : nullptr;
}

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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ProjectionAccess::registerClass() {
    using OM::HostAttribute;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(&PROJDIR_DATAClassId, &typeAttId, "m_type", offsetof(PROJDIR_DATA, m_type), 3, 1),
        HostAttribute(&PROJDIR_DATAClassId, &directionAttId, "m_direction", offsetof(PROJDIR_DATA, m_direction), 9, 2,
                      0x4000),
    };
    static OM::HostClassRegistration r("Vemo::PROJDIR_DATA", "Vemo::OM::TaggedObject", &PROJDIR_DATAClassId, 0, attrs,
                                       2, &PROJDIR_DATA::Create,
                                       [](void*) -> unsigned int { return sizeof(PROJDIR_DATA); });
}
#pragma GCC diagnostic pop

namespace {
struct ProjectionOptionsRegistrar {
    ProjectionOptionsRegistrar() { ProjectionAccess::registerClass(); }
} g_projectionOptionsRegistrar;
}  // namespace

PROJDIR_DATA* PROJDIR_create(PART_part* part) {
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    return static_cast<PROJDIR_DATA*>(OM_create_object(PROJDIR_DATAClassId));
}

}  // namespace Vemo
