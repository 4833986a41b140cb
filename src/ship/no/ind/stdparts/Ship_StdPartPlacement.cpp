// Target part, part of a placed instance and group of a parameter object.
#include "ship/no/ind/stdparts/Ship_StdPartPlacement.h"

#include <algorithm>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "vemo/assy_options.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/tooling.h"

namespace Vemo {
namespace Ship {

PART_part* StdPartTargetPart() {
    // A missing or different root object gives a null pointer here, which leads on to the work
    // part.
    auto* root = dynamic_cast<ModuleRoot*>(Part::AskShipModuleRoot());
    Context* context = root ? root->GetShipContext() : nullptr;
    PART_part* container = nullptr;
    // The container counts only if the context reports it valid and the pointer was filled in.
    if (context && context->HasValidContainer(&container) && container) return container;
    return CONTEXT_ask_work_part();
}

PART_part* StdPartPartOf(tag_t object) {
    if (!object) return nullptr;
    if (auto* part = dynamic_cast<PART_part*>(TAG_ask_pointer_of_tag(object))) return part;
    // This test precedes the general occurrence case below, which would answer with the
    // prototype's part.
    if (OCC_is_part_occurrence(object)) return OCC_ask_part_of_part_occ(object);
    if (PART_part* child = OCC_ask_child_part_of_instance(object)) return child;
    const tag_t prototype = OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
    // An occurrence without a prototype ends here with null.
    return prototype ? PART_ask_part_of_object(prototype) : nullptr;
}

std::string StdPartBaseName(PART_part* part) {
    if (RTENV_ask_zanmanager_active()) {
        std::string item, revision, type, name;
        // Zero means the file name was decoded; on any other code the plain part name below is
        // used.
        if (ZANMGR_decode_part_filename(PART_ask_filename_of_part(part), &item, &revision, &type, &name) == 0)
            return item;
    }
    return PART_ask_name(part).str();
}

tag_t StdPartGroupOf(tag_t apo) {
    if (!apo) return NULL_TAG;
    // The first group that lists the object wins, in the order of the loaded parts; parts without
    // a group are passed over.
    for (PART_part* part : PART_ask_loaded_parts()) {
        const tag_t group = Tooling::APO_GetStdPartGroup(part);
        if (!group) continue;
        const std::vector<tag_t> members = Tooling::APO_GetGroupMembers(group);
        if (std::find(members.begin(), members.end(), apo) != members.end()) return group;
    }
    return NULL_TAG;
}

}  // namespace Ship
}  // namespace Vemo
