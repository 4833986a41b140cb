// What features show, and moving shown entities between layers.
#include <algorithm>
#include <vector>

#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_display.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch_feature.h"

using namespace Vemo;

// The order of the answer is fixed: coordinate system components, plane, axis, sketch, curves,
// then the body; it is empty when none of the lookups finds anything.
std::vector<tag_t> MOD_UI_ask_disp_entity_of_frec(FEATURE_RECORD* record) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No feature to ask what it shows.");
    const tag_t self = OM_ask_object_tag(record);
    std::vector<tag_t> out;
    auto add = [&](tag_t t) {
        // Null tags are dropped and a repeated tag keeps its first place, so the lookups below
        // need no checks of their own.
        if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    if (DATUM_CSYS_is_feature(self))
        for (tag_t c : DATUM_CSYS__ask_feature_components(self)) add(c);
    add(DATUM_ask_plane_of_feature(self));
    add(DATUM_ask_axis_of_feature(self));
    add(SKETCH_ask_sketch_of_feature(self));
    for (tag_t c : CM_ask_curves_of_feature(record)) add(c);
    add(FREC_ask_body(record));
    return out;
}

int ES_layer_move_entity(int count, const tag_t* entities, int layer) {
    // A count of 0 may come with a null array, but the layer must still lie in 1 to 271.
    if (count < 0 || (count > 0 && !entities)) return ERROR_INVALID_ARGUMENT;
    if (layer < 1 || layer > 271) return PART_ERR_BAD_LAYER;
    // Every entity is checked before the first one moves: a bad third tag leaves the first two on
    // their layers.
    for (int i = 0; i < count; ++i)
        if (!entities[i] || !PART_ask_part_of_object(entities[i])) return PART_ERR_NOT_IN_PART;
    for (int i = 0; i < count; ++i) PART_set_layer(entities[i], layer);
    return 0;
}
