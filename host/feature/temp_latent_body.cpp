// The holder of bodies outside the model. Its list of kernel bodies is an
// attribute, so undo brings back the list together with the kernel bodies
// the undo mark restores; the class is transient, so no part file holds it.
#include "vemo/temp_latent_body.h"

#include <cstddef>
#include <new>
#include <vector>

#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

namespace Vemo {

// Holds copies of kernel bodies in a transient object's list attribute. Storing copies the given
// bodies, releases the ones held before and then writes the new list; asking hands out the
// handles, and releasing deletes the bodies and empties the list. A listed body may have died in
// the meantime, so handles are tested with the kernel before they are copied, deleted or counted
// as present. The class must be registered before a holder can be created, which happens during
// static initialisation.
int ZazuvoGenericTempLatentBodyClassId = 0;
OM::AttributeId ZazuvoGenericTempLatentBody::m_bodiesAttId;

namespace {
const char kHolderSource[] = "host/feature/temp_latent_body";

// A zero handle and a failed kernel query both count as not alive.
bool Alive(int body) {
    logical alive = 0;
    return body && QG_ENTITY_is(body, &alive) == 0 && alive;
}
}  // namespace

struct TempLatentBodyAccess {
    static void Register() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Function statics keep the table and the registration in place after Register returns,
        // and a second call would not build them again.
        static OM::ClassAttributeStruct attributes[] = {
            OM::HostAttribute(&ZazuvoGenericTempLatentBodyClassId, &ZazuvoGenericTempLatentBody::m_bodiesAttId,
                              "m_bodies", offsetof(ZazuvoGenericTempLatentBody, m_bodies),
                              (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_KI_TAG, 1, OM::OM_ATTR_VARIABLE),
        };
#pragma GCC diagnostic pop
        static OM::HostClassRegistration registration(
            "Vemo::ZazuvoGenericTempLatentBody", "Vemo::OM::SubObject", &ZazuvoGenericTempLatentBodyClassId,
            OM::OM_CLASS_SUB_OBJECT | OM::OM_CLASS_TRANSIENT, attributes, 1, &ZazuvoGenericTempLatentBody::Create,
            [](void*) -> unsigned int { return sizeof(ZazuvoGenericTempLatentBody); });
    }
};

namespace {
struct Registrar {
    Registrar() { TempLatentBodyAccess::Register(); }
} g_registrar;
}  // namespace

// ReleaseBodies is not called here; deleting the held kernel bodies is a separate step.
ZazuvoGenericTempLatentBody::~ZazuvoGenericTempLatentBody() = default;

OM::Object* ZazuvoGenericTempLatentBody::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) ZazuvoGenericTempLatentBody(classId, context) : nullptr;
}

// The caller keeps its own bodies, since the holder takes only copies. A count of zero just
// empties the holder.
void ZazuvoGenericTempLatentBody::StoreBodies(int count, const int* bodies, int mode) {
    if (mode != STORE_COPIES)
        ERROR_raisef(kHolderSource, __LINE__, ERROR_INVALID_ARGUMENT, "Unknown store mode %d", mode);
    if (count < 0 || (count > 0 && !bodies))
        ERROR_raise(kHolderSource, __LINE__, ERROR_NULL_PTR, "No bodies to store.");
    // Copies first: a copy that fails leaves the holder as it was.
    std::vector<int> copies;
    try {
        for (int i = 0; i < count; ++i) {
            // Dead bodies are skipped without an error, so fewer may be stored than were given: of
            // three handles with one dead, two copies are listed, at indexes 0 and 1.
            if (!Alive(bodies[i])) continue;
            tag_t copy = NULL_TAG;
            if (int code = QG_ENTITY_copy(static_cast<tag_t>(bodies[i]), &copy))
                ERROR_raise(kHolderSource, __LINE__, code, "A body cannot be copied into the holder.");
            copies.push_back(static_cast<int>(copy));
        }
    } catch (...) {
        // Copies made before the failure are in no list yet, so they are deleted here or nothing
        // would refer to them.
        for (int c : copies) {
            tag_t t = static_cast<tag_t>(c);
            QG_ENTITY_delete(1, &t);
        }
        throw;
    }
    // The old bodies go only after the copying is done, so the input may include bodies this
    // holder already has.
    ReleaseBodies(0);
    OM_set_array_length(this, m_bodiesAttId, static_cast<int>(copies.size()));
    for (std::size_t i = 0; i < copies.size(); ++i) m_bodies->SetValue(static_cast<int>(i), copies[i]);
}

// The array comes from SM_alloc and belongs to the caller, but the bodies stay with the holder. An
// empty holder gives zero and null. Dead handles are not filtered out, unlike in HasBodies.
void ZazuvoGenericTempLatentBody::AskBodies(int* count, int** bodies, int mode) const {
    if (!count || !bodies) ERROR_raise(kHolderSource, __LINE__, ERROR_NULL_PTR, "No place for the bodies.");
    if (mode != ASK_NEW_ARRAY)
        ERROR_raisef(kHolderSource, __LINE__, ERROR_INVALID_ARGUMENT, "Unknown ask mode %d", mode);
    *count = 0;
    *bodies = nullptr;
    const int n = m_bodies ? m_bodies->GetCount() : 0;
    if (n == 0) return;
    *bodies = static_cast<int*>(SM_alloc(sizeof(int) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) (*bodies)[i] = m_bodies->GetValue(i);
    *count = n;
}

void ZazuvoGenericTempLatentBody::ReleaseBodies(int flags) {
    if (flags != 0) ERROR_raisef(kHolderSource, __LINE__, ERROR_INVALID_ARGUMENT, "Unknown release flags %d", flags);
    const int n = m_bodies ? m_bodies->GetCount() : 0;
    // Only live bodies are passed to the kernel: a list of three with one dead deletes two.
    std::vector<tag_t> live;
    for (int i = 0; i < n; ++i)
        if (Alive(m_bodies->GetValue(i))) live.push_back(static_cast<tag_t>(m_bodies->GetValue(i)));
    if (!live.empty()) {
        if (int code = QG_ENTITY_delete(static_cast<int>(live.size()), live.data()))
            ERROR_raise(kHolderSource, __LINE__, code, "The held bodies cannot be deleted.");
    }
    // The list is emptied after the deletion, so an error there leaves the handles listed.
    if (n) OM_set_array_length(this, m_bodiesAttId, 0);
}

// A list that holds only dead handles counts as empty.
bool ZazuvoGenericTempLatentBody::HasBodies() const {
    const int n = m_bodies ? m_bodies->GetCount() : 0;
    for (int i = 0; i < n; ++i)
        if (Alive(m_bodies->GetValue(i))) return true;
    return false;
}

ZazuvoGenericTempLatentBody* ZAZUVO_create_temp_latent_body() {
    return static_cast<ZazuvoGenericTempLatentBody*>(OM::OM_create_object(ZazuvoGenericTempLatentBodyClassId));
}

}  // namespace Vemo
