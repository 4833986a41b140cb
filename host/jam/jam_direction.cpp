// Direction objects for programs and journals: the part's direction
// collection ("DirectionCollection.CreateDirection"), a direction shown from
// an origin, in the part's coordinates, as builders take a direction
// defined in their dialog (the length direction of rectangular seams, a
// pillar system's direction).
#include "vemo/direction_collection.h"

#include "jam_internal.h"
#include "vemo/modeling.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

JAM_type_class_s* g_directions = nullptr;
JAM_type_class_s* g_directionClass = nullptr;
JAM_type_struct_s* g_directionPoint3d = nullptr;
JAM_type_struct_s* g_directionVector3d = nullptr;

void createDirectionAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int XJA_DIRECTION_COLLECTION_create_direction(void* part, const double origin[3], const double vector[3],
                                              tag_t* direction) {
    return JAM::Internal::RunHostBody(
        g_directions, 0, "CreateDirection", createDirectionAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_struct(g_directionPoint3d, origin, "origin");
            JAM_in_struct(g_directionVector3d, vector, "vector");
            JAM_result_tag(g_directionClass, direction, "direction");
        },
        [&] {
            if (!origin || !vector || !direction) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            // A direction is made in the work part: the collection's part is
            // it for the time of the call.
            JAM::Internal::InWorkPart(p, [&] { *direction = DIRR_create_doubles(origin, vector); });
        });
}

namespace Vemo {
namespace {

void createDirectionAdapter(JAM::Call& call) {
    call.SetResult(XJA_DIRECTION_COLLECTION_create_direction(call.Object(), call.InStruct(0), call.InStruct(1),
                                                             call.Out<tag_t>(2)));
}

struct DirectionAutomation {
    DirectionAutomation() {
        g_directions = JAM_create_class("DirectionCollection", "TaggedObjectCollection");
        JAM_declare_object_class(g_directions, "Vemo::PART_part");
        g_directionClass = JAM_lookup_or_create_class("Direction");
        g_directionPoint3d = JAM_lookup_struct("Point3d");
        g_directionVector3d = JAM_lookup_struct("Vector3d");
        JAM_declare_call_adapter(g_directions, 0, "CreateDirection", createDirectionAdapter);
    }
} g_directionAutomation;

}  // namespace
}  // namespace Vemo
