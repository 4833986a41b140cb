// Plane objects for programs and journals: the part's plane collection
// ("PlaneCollection.CreatePlane"), an unbounded plane through a point with a
// normal, in the part's coordinates, as builders take a plane defined in
// their dialog (a split's new plane).
#include "jam_internal.h"
#include "vemo/modeling.h"
#include "vemo/modeling_intersect.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

JAM_type_class_s* g_planes = nullptr;
JAM_type_class_s* g_planeClass = nullptr;
JAM_type_struct_s* g_planePoint3d = nullptr;
JAM_type_struct_s* g_planeVector3d = nullptr;

void createSmartPlaneAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int XJA_PLANE_COLLECTION_create_plane(void* part, const double origin[3], const double normal[3], tag_t* plane) {
    return JAM::Internal::RunHostBody(
        g_planes, 0, "CreatePlane", createSmartPlaneAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_struct(g_planePoint3d, origin, "origin");
            JAM_in_struct(g_planeVector3d, normal, "normal");
            JAM_result_tag(g_planeClass, plane, "plane");
        },
        [&] {
            if (!origin || !normal || !plane) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            // A plane is made in the work part: the collection's part is it
            // for the time of the call.
            JAM::Internal::InWorkPart(p, [&] { *plane = PLANE_create(origin, normal); });
        });
}

namespace Vemo {
namespace {

void createSmartPlaneAdapter(JAM::Call& call) {
    call.SetResult(
        XJA_PLANE_COLLECTION_create_plane(call.Object(), call.InStruct(0), call.InStruct(1), call.Out<tag_t>(2)));
}

struct PlaneAutomation {
    PlaneAutomation() {
        g_planes = JAM_create_class("PlaneCollection", "TaggedObjectCollection");
        JAM_declare_object_class(g_planes, "Vemo::PART_part");
        g_planeClass = JAM_lookup_or_create_class("Plane");
        g_planePoint3d = JAM_lookup_struct("Point3d");
        g_planeVector3d = JAM_lookup_struct("Vector3d");
        JAM_declare_call_adapter(g_planes, 0, "CreatePlane", createSmartPlaneAdapter);
    }
} g_planeAutomation;

}  // namespace
}  // namespace Vemo
