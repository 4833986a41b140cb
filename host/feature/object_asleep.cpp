// Objects asleep: deleted objects the undo log keeps, and faces and edges
// lost in a rebuild of their body.
#include "vemo/object_asleep.h"

#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"

// Tells whether an object is asleep and which loaded part it belongs to, taking a tag without a
// pointer as the sign to ask for its asleep partition.
bool OBJ_is_asleep(tag_t object) {
    if (!object) return false;
    if (!TAG_ask_pointer_of_tag(object)) return OM_ask_asleep_partition(object, nullptr);
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || (subtype != OBJ_SUBTYPE_FACE && subtype != OBJ_SUBTYPE_EDGE)) return false;
    tag_t kernel = NULL_TAG;
    // Only the lost-topology code counts as asleep; other results mean awake.
    return TOPOL_find_kernel_entity(object, &kernel) == FEATURE_ERR_TOPOLOGY_LOST;
}

Vemo::PART_part* OBJ_ask_part_of_asleep(tag_t object) {
    if (!object) return nullptr;
    if (TAG_ask_pointer_of_tag(object)) return PART_ask_part_of_object(object);
    std::uint32_t partition = 0;
    if (!OM_ask_asleep_partition(object, &partition)) return nullptr;
    // A partition that matches no loaded part gives null.
    for (Vemo::PART_part* part : PART_ask_loaded_parts())
        if (PART_ask_partition(part) == partition) return part;
    return nullptr;
}
