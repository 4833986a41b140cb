// Turning the work view towards a placed standard part.
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"

#include "vemo/assy_options.h"
#include "vemo/error.h"

namespace Vemo {
namespace ShipJA {

int StandardPartFrameworkBuilder::SetView() {
    const std::vector<StandardPartItemBuilder*> items = GetItems();
    if (items.empty()) return 0;
    const tag_t instance = items.front()->GetStdPartInst();
    if (!instance || !OCC_ask_part_occ_of_instance(instance)) return 0;
    // The host offers no work-view orientation or dynamic section yet; an
    // unset view must not be reported as set.
    ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "The work view cannot be oriented: the host has no view services.");
}

}  // namespace ShipJA
}  // namespace Vemo
