// Datum planes for programs and journals: the part's datum collection
// ("DatumCollection.CreateFixedDatumPlane"), a fixed datum plane through a
// point with a normal, in the part's coordinates, and
// ("DatumCollection.FindObject") the part's datum plane of a name, as the
// grid names its frame planes.
#include <string>
#include <vector>

#include "jam_internal.h"
#include "vemo/datum.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

JAM_type_class_s* g_datums = nullptr;
JAM_type_class_s* g_datumPlane = nullptr;
JAM_type_struct_s* g_datumPoint3d = nullptr;
JAM_type_struct_s* g_datumVector3d = nullptr;

void createDatumPlaneAdapter(JAM::Call& call);
void findPlaneAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int XJA_DATUM_COLLECTION_create_fixed_datum_plane(void* part, const double origin[3], const double normal[3],
                                                  tag_t* plane) {
    return JAM::Internal::RunHostBody(
        g_datums, 0, "CreateFixedDatumPlane", createDatumPlaneAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_struct(g_datumPoint3d, origin, "origin");
            JAM_in_struct(g_datumVector3d, normal, "normal");
            JAM_result_tag(g_datumPlane, plane, "datumplane");
        },
        [&] {
            if (!origin || !normal || !plane) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            // A plane is made in the work part: the collection's part is it
            // for the time of the call.
            JAM::Internal::InWorkPart(p, [&] { *plane = DPLANE_create(origin, normal); });
        });
}

// A journal names a plane the way the user sees it; a name that several
// planes carry would make the replay pick one by chance, so it is refused.
int XJA_DATUM_COLLECTION_find_object(void* part, const TEXT_s* name, tag_t* plane) {
    return JAM::Internal::RunHostBody(
        g_datums, 0, "FindObject", findPlaneAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_utf8_string(name, "name");
            JAM_result_tag(g_datumPlane, plane, "datumplane");
        },
        [&] {
            if (!name || !plane) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            const std::string wanted = TEXT_ask_utf8(name);
            std::vector<tag_t> planes;
            for (tag_t object : OBJ_ask_objects_of_name(p, wanted.c_str()))
                if (OBJ_ask_type(object) == OBJ_TYPE_DATUM_PLANE) planes.push_back(object);
            if (planes.empty())
                JAM::Internal::Raise(JAM_ERR_UNKNOWN_OBJECT, "part %s has no datum plane named \"%s\"",
                                     PART_ask_name(p).utf8_str(), wanted.c_str());
            if (planes.size() > 1)
                JAM::Internal::Raise(JAM_ERR_UNKNOWN_OBJECT, "part %s has %zu datum planes named \"%s\"",
                                     PART_ask_name(p).utf8_str(), planes.size(), wanted.c_str());
            *plane = planes[0];
        });
}

namespace Vemo {
namespace {

void findPlaneAdapter(JAM::Call& call) {
    call.SetResult(XJA_DATUM_COLLECTION_find_object(call.Object(), call.InText(0), call.Out<tag_t>(1)));
}

void createDatumPlaneAdapter(JAM::Call& call) {
    call.SetResult(XJA_DATUM_COLLECTION_create_fixed_datum_plane(call.Object(), call.InStruct(0), call.InStruct(1),
                                                                 call.Out<tag_t>(2)));
}

struct DatumAutomation {
    DatumAutomation() {
        g_datums = JAM_create_class("DatumCollection", "TaggedObjectCollection");
        JAM_declare_object_class(g_datums, "Vemo::PART_part");
        g_datumPlane = JAM_create_class("DatumPlane", "OrvoObject");
        JAM_declare_object_class(g_datumPlane, "Vemo::DPLANE");
        g_datumPoint3d = JAM_lookup_struct("Point3d");
        g_datumVector3d = JAM_lookup_struct("Vector3d");
        JAM_declare_call_adapter(g_datums, 0, "CreateFixedDatumPlane", createDatumPlaneAdapter);
        JAM_declare_call_adapter(g_datums, 0, "FindObject", findPlaneAdapter);
    }
} g_datumAutomation;

}  // namespace
}  // namespace Vemo
