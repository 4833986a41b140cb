// Whether a linked feature's link still finds its source.
#include "vemo/feature.h"
#include "vemo/link.h"

bool FERREL_is_link_broken(tag_t object) {
    Vemo::FEATURE_RECORD* record = object ? FREC_ask_frec_of_object(object) : nullptr;
    if (!record || !FERREL_ask_linking_kind(record)) return false;
    return FERREL_ask_link_source(record) == NULL_TAG;
}
