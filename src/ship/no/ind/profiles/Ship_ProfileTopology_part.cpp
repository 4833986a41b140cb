// Parts and display of the profile topology engine: the file of an object's
// part, loading it fully, and showing a layer.
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/error.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// Finds the part that owns an object, by way of the object's prototype, to give its file name or
// load it fully, and turns a layer on in the global selection and display masks.
std::string SPT_AskPartFileName(tag_t object) {
    PART_part* part = object ? PART_ask_part_of_object(Kernel::Prototype(object)) : nullptr;
    const char* name = part ? PART_ask_filename_of_part(part) : nullptr;
    return name ? name : "";
}

void SPT_EnsurePartLoaded(tag_t object) {
    PART_part* part = object ? PART_ask_part_of_object(Kernel::Prototype(object)) : nullptr;
    if (!part || PART_is_fully_loaded(part)) return;
    PART_load_status_s status;
    PART_ensure_parts_fully_loaded(1, &part, &status);
    int code = 0;
    // Keeps the first nonzero status. It is raised only after the status has been freed, because
    // raising leaves the function.
    for (int i = 0; i < status.n_parts && !code; ++i) code = status.statuses[i];
    PART_free_load_status(&status);
    if (code) ERROR_raise(__FILE__, __LINE__, code, "Failed to fully load part");
}

void SPT_MakeLayerVisible(int layer) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work || layer < PART_LAYER_FIRST || layer > PART_LAYER_LAST_USER || layer == PART_ask_work_layer(work)) return;
    unsigned int selectable[LAYER_GLOBAL_MASK_WORDS], visible[LAYER_GLOBAL_MASK_WORDS];
    LAYER_ask_global_masks(selectable, visible);
    // Each mask word covers 32 layers, so layer 70 is bit 6 of word 2.
    const unsigned int bit = 1u << (layer % 32);
    selectable[layer / 32] |= bit;
    visible[layer / 32] |= bit;
    LAYER_apply_global_masks(selectable, visible);
}

}  // namespace Ship
}  // namespace Vemo
