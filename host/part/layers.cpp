// Layer categories (named sets of user layers with a description) and the
// states of a part's user layers, kept as record objects of the part.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/work_layer.h"

namespace Vemo {
namespace {

// Keeps layer categories and layer states as tagged objects that refer to their part, and finds
// them again by asking which objects of the class hold that part. A static registrar describes
// both classes and their fields to the object model. The category functions create, find and read
// named masks. The state functions read and write one state per user layer, and the global mask
// functions translate the work part's states to and from bit masks through them. The last two
// functions read and change the work part's work layer.
class LayerCategory : public OM::TaggedObject {
public:
    tag_t m_part = NULL_TAG;  // two-way
    OM::Utf8String m_name;
    OM::Utf8String m_description;
    // Null until the array is given a length. The words are unsigned masks stored as int and cast
    // back when read.
    OM::IntVla* m_mask = nullptr;  // 8 words, bit (layer - 1)
    static OM::AttributeId m_partAttId, m_nameAttId, m_descriptionAttId, m_maskAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) LayerCategory(classId, context) : nullptr;
    }

protected:
    LayerCategory(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId LayerCategory::m_partAttId, LayerCategory::m_nameAttId, LayerCategory::m_descriptionAttId,
    LayerCategory::m_maskAttId;
int LayerCategoryClassId = 0;

// A part gets this record only when its states are first set. Until then its layers all read as
// selectable.
class LayerStates : public OM::TaggedObject {
public:
    tag_t m_part = NULL_TAG;  // two-way
    OM::IntVla* m_states = nullptr;  // one per user layer
    static OM::AttributeId m_partAttId, m_statesAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) LayerStates(classId, context) : nullptr;
    }

protected:
    LayerStates(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId LayerStates::m_partAttId, LayerStates::m_statesAttId;
int LayerStatesClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The object model reaches the fields through the offsets listed here, so a new stored field needs
// an attribute id, an entry in its table and a higher count in the registration call.
struct LayersRegistrar {
    LayersRegistrar() {
        using OM::HostAttribute;
        using C = LayerCategory;
        using S = LayerStates;
        int* c = &LayerCategoryClassId;
        static OM::ClassAttributeStruct categoryAttrs[] = {
            HostAttribute(c, &C::m_partAttId, "m_part", offsetof(C, m_part), 9, 1, 0x4000),
            HostAttribute(c, &C::m_nameAttId, "m_name", offsetof(C, m_name), 16, 2, 0x10000200),
            HostAttribute(c, &C::m_descriptionAttId, "m_description", offsetof(C, m_description), 16, 3, 0x10000200),
            HostAttribute(c, &C::m_maskAttId, "m_mask", offsetof(C, m_mask), 0xffff0003, 4, 0x200),
        };
        static OM::HostClassRegistration rc("Vemo::LAYER_category", "Vemo::OM::TaggedObject", c, 0, categoryAttrs, 4,
                                            &C::Create, [](void*) -> unsigned int { return sizeof(C); });
        int* s = &LayerStatesClassId;
        static OM::ClassAttributeStruct stateAttrs[] = {
            HostAttribute(s, &S::m_partAttId, "m_part", offsetof(S, m_part), 9, 1, 0x4000),
            HostAttribute(s, &S::m_statesAttId, "m_states", offsetof(S, m_states), 0xffff0003, 2, 0x200),
        };
        static OM::HostClassRegistration rs("Vemo::LAYER_states", "Vemo::OM::TaggedObject", s, 0, stateAttrs, 2,
                                            &S::Create, [](void*) -> unsigned int { return sizeof(S); });
    }
} g_layersRegistrar;
#pragma GCC diagnostic pop

// Null text is stored as a text of length zero. The length leaves out the terminator, and the cast
// is there only because TEXT_s takes a non-const pointer.
void setCategoryText(OM::Object* o, const OM::AttributeId& a, const char* text) {
    TEXT_s t{const_cast<char*>(text ? text : ""), text ? std::strlen(text) : 0};
    OM_set_text(o, a, &t);
}

// Gives null for a null tag, a tag with no object and an object of another class, which is what
// makes the static_cast valid. The class must match exactly.
LayerCategory* categoryOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == LayerCategoryClassId ? static_cast<LayerCategory*>(o) : nullptr;
}

// The loop returns on its first pass. One record per part is enough because LAYER_set_all_states
// makes one only when this finds none.
LayerStates* statesOf(const PART_part* part) {
    for (OM::Object* o : OM::OM_ask_holders(OM_ask_object_tag(part), LayerStatesClassId))
        return static_cast<LayerStates*>(o);
    return nullptr;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

tag_t LAYER_create_category(PART_part* part, const char* name, const unsigned int mask[LAYER_MASK_WORDS],
                            const char* description) {
    PART_part* p = RequirePart(part);
    if (!name || !*name || !mask)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A layer category needs a name and a mask.");
    // Names are unique within a part, compared byte for byte, so names differing only in case can
    // coexist. The check comes before creation, so a refused call leaves no half-filled record
    // behind.
    if (LAYER_ask_category_tag(p, name))
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_CATEGORY_EXISTS, "%s (%s)", ERROR_decode(PART_ERR_CATEGORY_EXISTS),
                     name);
    // Must be in force before the object is created, so that the record goes into the part's own
    // partition.
    OM::PartitionScope scope(OM_ask_object_partition(p));
    auto* c = static_cast<LayerCategory*>(OM_create_object(LayerCategoryClassId));
    // Lookups go through the holders of the part's tag, so without this reference the category
    // would never be found.
    OM::SetReferencedObject(c, LayerCategory::m_partAttId, OM_ask_object_tag(p));
    setCategoryText(c, LayerCategory::m_nameAttId, name);
    setCategoryText(c, LayerCategory::m_descriptionAttId, description);
    // Gives m_mask its array, which the next loop writes through without a null check.
    OM_set_array_length(c, LayerCategory::m_maskAttId, LAYER_MASK_WORDS);
    for (int i = 0; i < LAYER_MASK_WORDS; ++i) c->m_mask->SetValue(i, static_cast<int>(mask[i]));
    return OM_ask_object_tag(c);
}

tag_t LAYER_ask_category_tag(const PART_part* part, const char* name) {
    if (!name) return NULL_TAG;
    for (OM::Object* o : OM::OM_ask_holders(OM_ask_object_tag(RequirePart(part)), LayerCategoryClassId)) {
        auto* c = static_cast<LayerCategory*>(o);
        if (c->m_name.GetChars() && !std::strcmp(c->m_name.GetChars(), name)) return OM_ask_object_tag(c);
    }
    return NULL_TAG;
}

std::vector<tag_t> LAYER_ask_categories(const PART_part* part) {
    std::vector<std::pair<std::string, tag_t>> named;
    for (OM::Object* o : OM::OM_ask_holders(OM_ask_object_tag(RequirePart(part)), LayerCategoryClassId)) {
        auto* c = static_cast<LayerCategory*>(o);
        named.emplace_back(c->m_name.GetChars() ? c->m_name.GetChars() : "", OM_ask_object_tag(c));
    }
    // Pairs sort by name and then by tag, so the result does not depend on the order of the
    // holders. Categories without a name come first.
    std::sort(named.begin(), named.end());
    std::vector<tag_t> categories;
    for (const auto& n : named) categories.push_back(n.second);
    return categories;
}

// Each output may be null and is then skipped. When the tag is no category, the outputs are left
// untouched.
bool LAYER_ask_category_info(tag_t category, std::string* name, unsigned int mask[LAYER_MASK_WORDS],
                             std::string* description) {
    LayerCategory* c = categoryOf(category);
    if (!c) return false;
    if (name) *name = c->m_name.GetChars() ? c->m_name.GetChars() : "";
    if (description) *description = c->m_description.GetChars() ? c->m_description.GetChars() : "";
    // A null mask ends the loop at once. Words beyond the stored array read as 0, meaning no
    // layers.
    for (int i = 0; mask && i < LAYER_MASK_WORDS; ++i)
        mask[i] = c->m_mask && i < c->m_mask->GetCount() ? static_cast<unsigned int>(c->m_mask->GetValue(i)) : 0;
    return true;
}

// Layers without a stored value, because the record, its array or the entry is absent, read as
// selectable.
void LAYER_ask_all_states(const PART_part* part, int states[PART_LAYER_LAST_USER]) {
    const LayerStates* s = statesOf(RequirePart(part));
    for (int i = 0; i < PART_LAYER_LAST_USER; ++i)
        states[i] = s && s->m_states && i < s->m_states->GetCount() ? s->m_states->GetValue(i) : LAYER_STATE_SELECTABLE;
}

void LAYER_set_all_states(PART_part* part, const int states[PART_LAYER_LAST_USER]) {
    PART_part* p = RequirePart(part);
    // Runs before the record is looked up or made, so a bad state changes nothing. The test relies
    // on hidden being the lowest state value and visible the highest.
    for (int i = 0; i < PART_LAYER_LAST_USER; ++i)
        if (states[i] < LAYER_STATE_HIDDEN || states[i] > LAYER_STATE_VISIBLE)
            ERROR_raisef(__FILE__, __LINE__, PART_ERR_BAD_LAYER, "Layer %d: %d is no layer state", i + 1, states[i]);
    LayerStates* s = statesOf(p);
    if (!s) {
        OM::PartitionScope scope(OM_ask_object_partition(p));
        s = static_cast<LayerStates*>(OM_create_object(LayerStatesClassId));
        OM::SetReferencedObject(s, LayerStates::m_partAttId, OM_ask_object_tag(p));
        OM_set_array_length(s, LayerStates::m_statesAttId, PART_LAYER_LAST_USER);
    }
    // Only entries that differ are written, so setting the same states again on an existing record
    // modifies nothing.
    for (int i = 0; i < PART_LAYER_LAST_USER; ++i)
        if (s->m_states->GetValue(i) != states[i]) s->m_states->SetValue(i, states[i]);
}

namespace {

// Global masks count bits from layer 0, not layer 1: layer 40 is bit 8 of word 1, since 40 / 32 =
// 1 and 40 % 32 = 8. The array must therefore reach word PART_LAYER_LAST_USER / 32.
bool maskBit(const unsigned int mask[LAYER_GLOBAL_MASK_WORDS], int layer) {
    return (mask[layer / 32] >> (layer % 32)) & 1u;
}

PART_part* workPartForMasks() {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) ERROR_raise(__FILE__, __LINE__, PART_ERR_INVALID_PART, "There is no work part for the layer masks");
    return work;
}

}  // namespace

void LAYER_ask_global_masks(unsigned int selectable[LAYER_GLOBAL_MASK_WORDS],
                            unsigned int visible[LAYER_GLOBAL_MASK_WORDS]) {
    int states[PART_LAYER_LAST_USER];
    LAYER_ask_all_states(workPartForMasks(), states);
    // Cleared first because the loop below only sets bits.
    for (int w = 0; w < LAYER_GLOBAL_MASK_WORDS; ++w) selectable[w] = visible[w] = 0;
    for (int layer = PART_LAYER_FIRST; layer <= PART_LAYER_LAST_USER; ++layer) {
        const unsigned int bit = 1u << (layer % 32);
        const int state = states[layer - 1];
        // A selectable layer sets its bit in both masks, a merely visible one only in the visible
        // mask, and a hidden one in neither.
        if (state == LAYER_STATE_SELECTABLE) selectable[layer / 32] |= bit;
        if (state != LAYER_STATE_HIDDEN) visible[layer / 32] |= bit;
    }
}

void LAYER_apply_global_masks(const unsigned int selectable[LAYER_GLOBAL_MASK_WORDS],
                              const unsigned int visible[LAYER_GLOBAL_MASK_WORDS]) {
    PART_part* work = workPartForMasks();
    const int workLayer = PART_ask_work_layer(work);
    int states[PART_LAYER_LAST_USER];
    for (int layer = PART_LAYER_FIRST; layer <= PART_LAYER_LAST_USER; ++layer) {
        int state = LAYER_STATE_HIDDEN;
        // Selectable wins over visible, so a layer in both masks becomes selectable. The work
        // layer stays selectable even when both masks leave it out.
        if (layer == workLayer || maskBit(selectable, layer))
            state = LAYER_STATE_SELECTABLE;
        else if (maskBit(visible, layer))
            state = LAYER_STATE_VISIBLE;
        states[layer - 1] = state;
    }
    LAYER_set_all_states(work, states);
}

// Having no work part is not an error: the layer is given as 0 and the call still returns 0.
int base_Layer_AskWork(int* layer) {
    if (!layer) return ERROR_NULL_PTR;
    PART_part* work = CONTEXT_ask_work_part();
    *layer = work ? PART_ask_work_layer(work) : 0;
    return 0;
}

// The range is checked first, so a bad layer is refused even without a work part. A valid layer
// with no work part returns 0 and changes nothing.
int base_Layer_ChangeWork(int layer) {
    if (layer < PART_LAYER_FIRST || layer > PART_LAYER_LAST_USER) return ERROR_INVALID_ARGUMENT;
    if (PART_part* work = CONTEXT_ask_work_part())
        if (PART_ask_work_layer(work) != layer) PART_set_work_layer(work, layer);
    return 0;
}
