// Product-manufacturing-information labels and their associations.
#include "vemo/pmi_label.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <string>

#include "drafting_objects.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Keeps drafting labels as host objects: each has a text, lettering preferences, a placement and a
// list of associated object tags. The public PMI_ functions at the end mostly forward to
// PmiAccess, which turns a tag into a PMI_label, raises an error if it is something else, and then
// reads fields or writes attributes through their ids. Those ids and the class id are tied to the
// class by registerClass, which a static registrar object runs at load time, so registration has
// to come before the first label is created or looked up.
int PMI_labelClassId = 0;

PMI_label::~PMI_label() = default;
// Builds the label in the block the caller supplies, whose size the caller can learn from the
// sizeof function given at registration. A null block gives null instead of a placement new on
// nothing.
OM::Object* PMI_label::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) PMI_label(classId, context) : nullptr;
}

// Holds no state per label, only the shared attribute ids. The writing functions check the tag and
// their input before the first change, so a rejected call leaves the label as it was.
struct PmiAccess {
    static OM::AttributeId textId, heightId, colorId, fontId, originId, orientationId, associationsId;
    static void registerClass();

    // There is no return after the raise: callers use the result without a null test and rely on
    // ERROR_raisef not coming back.
    static PMI_label* label(tag_t tag) {
        if (PMI_label* o = DraftDetail::ObjectOfClass<PMI_label>(tag, PMI_labelClassId)) return o;
        ERROR_raisef(__FILE__, __LINE__, PMI_ERR_NOT_LABEL, "tag %u is no label", tag);
    }
    static bool isLabel(tag_t tag) { return DraftDetail::ObjectOfClass<PMI_label>(tag, PMI_labelClassId) != nullptr; }
    // Returns a copy, so remove can edit it while the stored list is resized. A label without
    // associations may have a null list, which counts as empty.
    static std::vector<tag_t> associations(const PMI_label* l) {
        const OM::TagVla* list = l->m_associations;
        return list ? std::vector<tag_t>(list->GetValues(), list->GetValues() + list->GetCount())
                    : std::vector<tag_t>();
    }
    // With 3 associations, 0 to 2 pass and 3 raises with the range 0 to 2. With none, n is 0 and
    // every index raises, so a null list is not dereferenced afterwards.
    static void checkIndex(const PMI_label* l, int index) {
        const int n = l->m_associations ? l->m_associations->GetCount() : 0;
        if (index < 0 || index >= n) OM::ThrowIndexOutOfRange(index, 0, n - 1);
    }

    static tag_t create(const PMI_note_prefs_s& prefs, const std::string& text, const double origin[3],
                        const double m[9]) {
        // The finite test comes first because NaN would slip through the comparison with zero. A
        // height of 0 is refused, while colour 0 and font 0 are accepted.
        if (!std::isfinite(prefs.text_height) || prefs.text_height <= 0.0 || prefs.color < 0 || prefs.font < 0)
            ERROR_raisef(__FILE__, __LINE__, PMI_ERR_BAD_PREFS, "text height %g, colour %d, font %d",
                         prefs.text_height, prefs.color, prefs.font);
        // A null result means the placement is usable; otherwise the text says what is wrong. Like
        // the preference check, this runs before OM_create_object, so bad input leaves no
        // half-filled label behind.
        if (const char* fault = DraftDetail::PlacementFault(origin, m))
            ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, (std::string("label ") + fault).c_str());
        auto* l = static_cast<PMI_label*>(OM_create_object(PMI_labelClassId));
        // TEXT_s only points at the characters of text, so it must not outlive this call.
        TEXT_s t{const_cast<char*>(text.c_str()), text.size()};
        OM_set_text(l, textId, &t);
        OM::OM_set_double(l, heightId, prefs.text_height);
        OM_set_int(l, colorId, prefs.color);
        OM_set_int(l, fontId, prefs.font);
        OM::OM_set_reals(l, originId, 3, origin);
        OM::OM_set_reals(l, orientationId, 9, m);
        return OM_ask_object_tag(l);
    }
    // The new entry goes to the end and no duplicates are looked for: associating an object twice
    // gives two entries.
    static void add(tag_t labelTag, tag_t object) {
        PMI_label* l = label(labelTag);
        OM__log(l);
        const int n = l->m_associations ? l->m_associations->GetCount() : 0;
        // The list may still be null here and slot n does not exist yet, so the length has to grow
        // before the value is set.
        OM_set_array_length(l, associationsId, n + 1);
        l->m_associations->SetOneWayTagValue(associationsId, n, object);
    }
    static void replace(tag_t labelTag, int index, tag_t object) {
        PMI_label* l = label(labelTag);
        checkIndex(l, index);
        OM__log(l);
        l->m_associations->SetOneWayTagValue(associationsId, index, object);
    }
    // Closes the gap by rewriting the list from a shortened copy. Removing index 1 of [a, b, c]
    // keeps [a, c], cuts the length to 2 and sets both slots again, so later associations move
    // down by one index.
    static void remove(tag_t labelTag, int index) {
        PMI_label* l = label(labelTag);
        checkIndex(l, index);
        std::vector<tag_t> kept = associations(l);
        kept.erase(kept.begin() + index);
        OM__log(l);
        OM_set_array_length(l, associationsId, static_cast<int>(kept.size()));
        // When the last association goes, kept is empty and the loop does not touch
        // m_associations.
        for (int i = 0; i < static_cast<int>(kept.size()); ++i)
            l->m_associations->SetOneWayTagValue(associationsId, i, kept[i]);
    }
    static PMI_note_prefs_s prefs(tag_t tag) {
        const PMI_label* l = label(tag);
        // The values are matched by position, so their order must follow the fields of
        // PMI_note_prefs_s.
        return PMI_note_prefs_s{l->m_height, l->m_color, l->m_font};
    }
    static void origin(tag_t tag, double out[3]) {
        const PMI_label* l = label(tag);
        for (int i = 0; i < 3; ++i) out[i] = l->m_origin[i];
    }
    static void orientation(tag_t tag, double out[9]) {
        const PMI_label* l = label(tag);
        for (int i = 0; i < 9; ++i) out[i] = l->m_orientation[i];
    }
    static int count(tag_t tag) {
        const PMI_label* l = label(tag);
        return l->m_associations ? l->m_associations->GetCount() : 0;
    }
    static tag_t at(tag_t tag, int index) {
        const PMI_label* l = label(tag);
        checkIndex(l, index);
        return l->m_associations->GetValue(index);
    }
    // Searches only the labels in the object's own part. A null object, or one without a part,
    // gives an empty result.
    static std::vector<tag_t> labelsOf(tag_t object) {
        std::vector<tag_t> out;
        PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
        if (!part) return out;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), PMI_labelClassId))
            for (tag_t a : associations(static_cast<PMI_label*>(o)))
                if (a == object) {
                    // Stops at the first match, so a label that names the object twice is still
                    // listed once.
                    out.push_back(OM_ask_object_tag(o));
                    break;
                }
        return out;
    }
};

// Defined above the registrar on purpose: static objects of one source file are initialised in
// order of definition, and registration hands out the addresses of these ids.
OM::AttributeId PmiAccess::textId, PmiAccess::heightId, PmiAccess::colorId, PmiAccess::fontId, PmiAccess::originId,
    PmiAccess::orientationId, PmiAccess::associationsId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void PmiAccess::registerClass() {
    using OM::HostAttribute;
    // The high 16 bits carry the shape and the low bits the element type: 3 for the three reals of
    // an origin, 9 for a matrix, or the list shape for tags.
    const unsigned int tags = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_TAG;
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
    const unsigned int matrix = (9u << 16) | OM::OM_TYPE_REAL;
    // Static because the registration keeps being handed a pointer to it, not a copy made here.
    // The count 7 passed below must change with the number of entries.
    static OM::ClassAttributeStruct attributes[] = {
        HostAttribute(&PMI_labelClassId, &textId, "m_text", offsetof(PMI_label, m_text), OM::OM_TYPE_TEXT, 1),
        HostAttribute(&PMI_labelClassId, &heightId, "m_height", offsetof(PMI_label, m_height), OM::OM_TYPE_REAL, 1),
        HostAttribute(&PMI_labelClassId, &colorId, "m_color", offsetof(PMI_label, m_color), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&PMI_labelClassId, &fontId, "m_font", offsetof(PMI_label, m_font), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&PMI_labelClassId, &originId, "m_origin", offsetof(PMI_label, m_origin), point, 1),
        HostAttribute(&PMI_labelClassId, &orientationId, "m_orientation", offsetof(PMI_label, m_orientation), matrix,
                      1),
        HostAttribute(&PMI_labelClassId, &associationsId, "m_associations", offsetof(PMI_label, m_associations), tags,
                      1, OM::OM_ATTR_VARIABLE),
    };
    static OM::HostClassRegistration r("Vemo::PMI_label", "Vemo::OM::TaggedObject", &PMI_labelClassId, 0, attributes,
                                       7, &PMI_label::Create,
                                       [](void*) -> unsigned int { return sizeof(PMI_label); });
}
#pragma GCC diagnostic pop

namespace {
struct PmiLabelRegistrar {
    PmiLabelRegistrar() { PmiAccess::registerClass(); }
} g_pmiLabelRegistrar;
}  // namespace

}  // namespace Vemo

using Vemo::PmiAccess;

PMI_note_prefs_s PMI_ask_note_prefs() { return PMI_note_prefs_s(); }
tag_t PMI_create_label(const PMI_note_prefs_s& prefs, const std::string& text, const double origin[3],
                       const double orientation[9]) {
    // Only the pointers are checked here; create checks the values behind them.
    if (!origin || !orientation) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "PMI_create_label");
    return PmiAccess::create(prefs, text, origin, orientation);
}
bool PMI_is_label(tag_t object) { return PmiAccess::isLabel(object); }
std::string PMI_ask_text(tag_t label) {
    return Vemo::OM::OM_ask_string(PmiAccess::label(label), PmiAccess::textId);
}
PMI_note_prefs_s PMI_ask_prefs(tag_t label) { return PmiAccess::prefs(label); }
void PMI_ask_origin(tag_t label, double origin[3]) { PmiAccess::origin(label, origin); }
void PMI_ask_orientation(tag_t label, double orientation[9]) { PmiAccess::orientation(label, orientation); }
void PMI_add_association(tag_t label, tag_t object) { PmiAccess::add(label, object); }
int PMI_ask_num_associations(tag_t label) { return PmiAccess::count(label); }
tag_t PMI_ask_association(tag_t label, int index) { return PmiAccess::at(label, index); }
void PMI_replace_association(tag_t label, int index, tag_t object) { PmiAccess::replace(label, index, object); }
void PMI_remove_association(tag_t label, int index) { PmiAccess::remove(label, index); }
std::vector<tag_t> PMI_ask_labels_of_object(tag_t object) { return PmiAccess::labelsOf(object); }
// Unlike the searches by tag, a null part is no error and gives an empty list.
std::vector<tag_t> PMI_ask_labels(const Vemo::PART_part* part) {
    std::vector<tag_t> out;
    if (!part) return out;
    for (Vemo::OM::Object* o :
         Vemo::OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), Vemo::PMI_labelClassId))
        out.push_back(OM_ask_object_tag(o));
    return out;
}
