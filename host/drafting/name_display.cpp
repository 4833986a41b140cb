// Shown names: the view and position at which an object's name is lettered.
#include "vemo/name_display.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "drafting_objects.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Records that an object's name is shown by keeping a small display object in the same partition
// as the object it names. Each operation finds that record by searching the displays of the
// object's part, since the named object holds no link to it. Adding keeps at most one record per
// object, which lets asking, moving and removing stop at the first match. The static registrar
// must have run first, as it supplies the class id for the search and the attribute ids for the
// writes.
int DRAFT_name_displayClassId = 0;

DRAFT_name_display::~DRAFT_name_display() = default;
// Constructs in the caller's storage; null storage gives null.
OM::Object* DRAFT_name_display::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DRAFT_name_display(classId, context) : nullptr;
}

struct NameDisplayAccess {
    static OM::AttributeId objectId, viewId, positionId;
    static void registerClass();

    // The tag is resolved first, so the part is asked only of an object that exists. Tag 0 and
    // unresolved tags give null.
    static PART_part* partOf(tag_t object) {
        return object && TAG_ask_pointer_of_tag(object) ? PART_ask_part_of_object(object) : nullptr;
    }
    // The display of the object, found among those of its part.
    static DRAFT_name_display* find(tag_t object) {
        // The search covers the object's own part, whichever part is the work part.
        PART_part* part = partOf(object);
        if (!part) return nullptr;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), DRAFT_name_displayClassId))
            if (static_cast<DRAFT_name_display*>(o)->m_object == object) return static_cast<DRAFT_name_display*>(o);
        return nullptr;
    }
    static void checkView(tag_t view) {
        if (view) ERROR_raisef(__FILE__, __LINE__, OM_ERR_BAD_OBJECT, "tag %u is no view", view);
    }
    // Both outputs are optional. When the name is not shown the result is false and neither output
    // is written.
    static bool ask(tag_t object, tag_t* view, double position[3]) {
        const DRAFT_name_display* d = find(object);
        if (!d) return false;
        if (view) *view = d->m_view;
        if (position)
            for (int i = 0; i < 3; ++i) position[i] = d->m_position[i];
        return true;
    }
    static void add(tag_t object, tag_t view) {
        checkView(view);
        PART_part* part = partOf(object);
        if (!part) ERROR_raisef(__FILE__, __LINE__, PART_ERR_NOT_IN_PART, "tag %u is in no part", object);
        // A second add changes nothing: the present record keeps its view and position. This is
        // what holds the records to one per object.
        if (find(object)) return;
        // Puts the record in the named object's partition, where find looks for it. Made
        // elsewhere, it would not be found again.
        OM::PartitionScope scope(PART_ask_partition(part));
        auto* d = static_cast<DRAFT_name_display*>(OM_create_object(DRAFT_name_displayClassId));
        OM::OM_set_tag(d, objectId, object);
        OM::OM_set_tag(d, viewId, view);
    }
    // The position is checked before the lookup, so a null or non-finite one raises whether or not
    // the name is shown. Unlike remove, this raises when there is no record.
    static void move(tag_t object, const double position[3]) {
        if (!position || !std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2]))
            ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "name position");
        DRAFT_name_display* d = find(object);
        if (!d) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "the name of %u is not shown", object);
        OM::OM_set_reals(d, positionId, 3, position);
    }
    // Deletes the display record only; the named object stays. A name that is not shown is no
    // error.
    static void remove(tag_t object) {
        if (DRAFT_name_display* d = find(object)) OM_delete_object(d);
    }
};

// Defined ahead of the registrar, which hands their addresses to the object model.
OM::AttributeId NameDisplayAccess::objectId, NameDisplayAccess::viewId, NameDisplayAccess::positionId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// As function statics the table and registration outlive this call. The 3 passed below has to
// match the number of entries.
void NameDisplayAccess::registerClass() {
    using OM::HostAttribute;
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
    static OM::ClassAttributeStruct attributes[] = {
        HostAttribute(&DRAFT_name_displayClassId, &objectId, "m_object", offsetof(DRAFT_name_display, m_object),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&DRAFT_name_displayClassId, &viewId, "m_view", offsetof(DRAFT_name_display, m_view),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&DRAFT_name_displayClassId, &positionId, "m_position", offsetof(DRAFT_name_display, m_position),
                      point, 1),
    };
    static OM::HostClassRegistration r("Vemo::DRAFT_name_display", "Vemo::OM::TaggedObject",
                                       &DRAFT_name_displayClassId, 0, attributes, 3, &DRAFT_name_display::Create,
                                       [](void*) -> unsigned int { return sizeof(DRAFT_name_display); });
}
#pragma GCC diagnostic pop

namespace {
// Runs the registration once, during static initialization.
struct NameDisplayRegistrar {
    NameDisplayRegistrar() { NameDisplayAccess::registerClass(); }
} g_nameDisplayRegistrar;
}  // namespace

}  // namespace Vemo

using Vemo::NameDisplayAccess;

bool OBJ_ask_name_display(tag_t object, tag_t* view, double position[3]) {
    return NameDisplayAccess::ask(object, view, position);
}
void OBJ_add_name_display(tag_t object, tag_t view) { NameDisplayAccess::add(object, view); }
void OBJ_set_name_position(tag_t object, const double position[3]) { NameDisplayAccess::move(object, position); }
void OBJ_remove_name_display(tag_t object) { NameDisplayAccess::remove(object); }
