/*
 * Gathers, for one feature record, the living entities behind its face and edge labels. The host's
 * two traversals call one callback per reference, and both callbacks pass a usable label index to
 * a shared collector, which appends to the caller's vector through the client pointer.
 */
#include "ship/no/ind/core/ship_feature_labels.h"

namespace Vemo {
namespace Ship {

namespace {

struct Collection {
    FEATURE_RECORD* record;
    std::vector<std::pair<tag_t, OM::TagSet*>>* pairs;
};

// The traversal is told whether the reference gave a pair.
bool collectLabel(Collection* c, FREF_reference* reference, int index) {
    OM::TagSet* set = nullptr;
    for (tag_t t : FREF_label_find_refd_of_index(index, c->record)) {
        if (!t || !TAG_ask_pointer_of_tag(t)) continue;
        // Created only at the first living entity, so a label whose entities are all gone leaves
        // neither a pair nor an empty set.
        if (!set) set = OM::OM_create_tag_set();
        set->Insert(t);
    }
    if (!set) return false;
    c->pairs->emplace_back(OM_ask_object_tag(reference), set);
    return true;
}

bool faceLabel(FREF_reference* reference, void* client) {
    auto* c = static_cast<Collection*>(client);
    return c ? collectLabel(c, reference, reference->GetLabel()) : true;
}

bool edgeLabel(FREF_reference* reference, void* client) {
    auto* c = static_cast<Collection*>(client);
    if (!c) return true;
    int index = reference->GetLabel();
    // Label -7 looks up index 7, whereas 7 itself is answered with false and no lookup.
    return index <= 0 && collectLabel(c, reference, -index);
}

}  // namespace

void CollectLabelPairs(FEATURE_RECORD* record, std::vector<std::pair<tag_t, OM::TagSet*>>& pairs) {
    Collection c{record, &pairs};
    FREC_traverse_frefs_of_frec(record, &faceLabel, &c);
    FREC_traverse_erefs_of_frec(record, &edgeLabel, &c);
}

}  // namespace Ship
}  // namespace Vemo
