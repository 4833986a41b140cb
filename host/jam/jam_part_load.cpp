// Loading parts fully through the automation layer: the part class's
// "LoadFully" and the "PartLoadStatus" object it hands back, so that a
// recorded journal replays the load and the release of its status.
#include <new>

#include "jam_internal.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace JAM {
namespace Internal {
namespace {

// A load status as an object of the session: automation calls and journal
// lines refer to it by tag until it is disposed of.
class LoadStatusObject : public OM::TaggedObject {
public:
    // Held by value: the load in loadFullyBody writes straight into it, the readers copy single
    // values out of it, and the destructor hands it to PART_free_load_status.
    PART_load_status_s m_status;
    static OM::Object* Create(void* memory, int classId, void* context) {
        // Placement new constructs in memory the caller has already obtained; null memory gives
        // null back instead of a construction at address zero.
        return memory ? new (memory) LoadStatusObject(classId, context) : nullptr;
    }

protected:
    LoadStatusObject(int classId, void* context) : TaggedObject(classId, context) {}
    // Releasing the status is tied to the destruction of the object, which is why neither
    // disposeBody nor the failure path of loadFullyBody calls PART_free_load_status itself.
    ~LoadStatusObject() override { PART_free_load_status(&m_status); }
};
// Passed by address to the registration below; loadFullyBody creates objects with this id and
// statusOf compares against it.
int LoadStatusClassId = 0;

OM::HostClassRegistration g_loadStatusClass("Vemo::JAM_part_load_status", "Vemo::OM::TaggedObject",
                                            &LoadStatusClassId, 0, nullptr, 0, &LoadStatusObject::Create,
                                            [](void*) -> unsigned int { return sizeof(LoadStatusObject); });

JAM_type_class_s* g_basePart = nullptr;
JAM_type_class_s* g_loadStatus = nullptr;

// Turns the untyped object of a call into a load status. The class id must match exactly, so null
// and objects of other classes raise ERROR_NULL_PTR before the static cast is reached.
LoadStatusObject* statusOf(const void* object) {
    auto* o = static_cast<const OM::Object*>(object);
    if (!o || o->GetClassId() != LoadStatusClassId) Raise(ERROR_NULL_PTR, "the object is no part load status");
    return const_cast<LoadStatusObject*>(static_cast<const LoadStatusObject*>(o));
}

// Declared ahead because each body hands its adapter to RunHostBody while the adapter in turn
// calls the body.
void loadFullyAdapter(Call& call);
void failedAdapter(Call& call);
void numberOfPartsAdapter(Call& call);
void statusCodeAdapter(Call& call);
void disposeAdapter(Call& call);

int loadFullyBody(void* part, tag_t* status) {
    return RunHostBody(
        g_basePart, 0, "LoadFully", loadFullyAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_result_tag(g_loadStatus, status, "loadStatus");
        },
        [&] {
            PART_part* p = PartOfObject(part, "part");
            // The status object lives in the session, outside every part and
            // every undo mark, until it is disposed of.
            LoadStatusObject* o;
            {
                // The scope closes before the load starts: the status object is created under
                // partition 0, the load itself is not run under it.
                OM::PartitionScope scope(0);
                o = static_cast<LoadStatusObject*>(OM_create_object(LoadStatusClassId));
                OM::OM_set_not_logged(o, true);
            }
            // The object has to exist before the load, which fills its m_status. If the load
            // raises, no tag has been handed out yet and no caller could dispose of the object, so
            // it is deleted here and the error passed on.
            try {
                PART_ensure_parts_fully_loaded(1, &p, &o->m_status);
            } catch (...) {
                OM_delete_object(o);
                throw;
            }
            *status = o->ask_tag();
        });
}

// Type 1 is the read of a property, 0 a method. Type and name must be the same here and in the
// declaration at the end.
int failedBody(void* status, bool* failed) {
    return RunHostBody(
        g_loadStatus, 1, "Failed", failedAdapter,
        [&] {
            JAM_this_ptr(status);
            JAM_result_logical(failed, "failed");
        },
        [&] { *failed = statusOf(status)->m_status.failed; });
}

int numberOfPartsBody(void* status, int* count) {
    return RunHostBody(
        g_loadStatus, 1, "NumberOfParts", numberOfPartsAdapter,
        [&] {
            JAM_this_ptr(status);
            JAM_result_int(count, "count");
        },
        [&] { *count = statusOf(status)->m_status.n_parts; });
}

int statusCodeBody(void* status, int index, int* code) {
    return RunHostBody(
        g_loadStatus, 0, "GetStatusCode", statusCodeAdapter,
        [&] {
            JAM_this_ptr(status);
            JAM_in_int(&index, "index");
            JAM_result_int(code, "code");
        },
        [&] {
            const PART_load_status_s& s = statusOf(status)->m_status;
            // Indexes count from zero: with n_parts 2, index 1 reads the second code and index 2
            // raises. With n_parts 0 the array is not touched.
            if (index < 0 || index >= s.n_parts)
                Raise(ERROR_INVALID_ARGUMENT, "the load status has no part %d (it has %d)", index, s.n_parts);
            *code = s.statuses[index];
        });
}

int disposeBody(void* status) {
    // statusOf checks the class before the deletion, so an object of another class is refused, not
    // deleted.
    return RunHostBody(
        g_loadStatus, 0, "Dispose", disposeAdapter, [&] { JAM_this_ptr(status); },
        [&] { OM_delete_object(statusOf(status)); });
}

void loadFullyAdapter(Call& call) { call.SetResult(loadFullyBody(call.Object(), call.Out<tag_t>(0))); }
void failedAdapter(Call& call) { call.SetResult(failedBody(call.Object(), call.Out<bool>(0))); }
void numberOfPartsAdapter(Call& call) { call.SetResult(numberOfPartsBody(call.Object(), call.Out<int>(0))); }
// Inputs and results share one numbering in the order statusCodeBody describes them: index is 0,
// code is 1.
void statusCodeAdapter(Call& call) {
    call.SetResult(statusCodeBody(call.Object(), call.InInt(0), call.Out<int>(1)));
}
void disposeAdapter(Call& call) { call.SetResult(disposeBody(call.Object())); }

struct PartLoadAutomation {
    PartLoadAutomation() {
        g_basePart = JAM_lookup_or_create_class("BasePart");
        g_loadStatus = JAM_lookup_or_create_class("PartLoadStatus");
        JAM_declare_call_adapter(g_basePart, 0, "LoadFully", loadFullyAdapter);
        JAM_declare_call_adapter(g_loadStatus, 1, "Failed", failedAdapter);
        JAM_declare_call_adapter(g_loadStatus, 1, "NumberOfParts", numberOfPartsAdapter);
        JAM_declare_call_adapter(g_loadStatus, 0, "GetStatusCode", statusCodeAdapter);
        JAM_declare_call_adapter(g_loadStatus, 0, "Dispose", disposeAdapter);
    }
} g_partLoadAutomation;

}  // namespace
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
