// "Display.DynamicSectionCollection": section builders and the sections of
// each part's views.
#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "jam_internal.h"
#include "vemo/dynamic_section.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

// Keeps section planes for the views of parts in two stages. A builder object, reached by its tag,
// gathers view, origin and normal, and Commit copies its section into a list held in a
// process-wide map under the part's tag. AskSections reads that list back. Tags are resolved again
// on each call through partOf and builderOf, which raise when the tag names something else.
const char* const kSectionSource = "host/jam/jam_dynamic_section";

class SectionBuilder : public OM::TaggedObject {
public:
    tag_t m_part = NULL_TAG;
    // A builder that gets no SetOrigin or SetNormal commits these defaults: a plane through the
    // origin with the z axis as normal.
    DYNAMIC_SECTION_s m_section{NULL_TAG, {0, 0, 0}, {0, 0, 1}};
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SectionBuilder(classId, context) : nullptr;
    }

protected:
    SectionBuilder(int classId, void* context) : TaggedObject(classId, context) {}
};
int g_sectionBuilderClassId = 0;
OM::HostClassRegistration g_sectionBuilderClass("Vemo::Display::DynamicSectionBuilder", "Vemo::OM::TaggedObject",
                                                &g_sectionBuilderClassId, 0, nullptr, 0, &SectionBuilder::Create,
                                                [](void*) -> unsigned int { return sizeof(SectionBuilder); });

// The committed sections of each part, by part tag.
std::map<tag_t, std::vector<DYNAMIC_SECTION_s>>& sections() {
    static std::map<tag_t, std::vector<DYNAMIC_SECTION_s>> s;
    return s;
}

PART_part* partOf(tag_t part) {
    auto* p = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part));
    if (!p) ERROR_raisef(kSectionSource, __LINE__, PART_ERR_INVALID_PART, "Tag %u is no part.", part);
    return p;
}

// The class id must match exactly, because the static_cast below relies on it.
SectionBuilder* builderOf(tag_t tag) {
    OM::Object* o = OM::TAG_ask_pointer_of_tag(tag);
    if (!o || o->GetClassId() != g_sectionBuilderClassId)
        ERROR_raisef(kSectionSource, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is no dynamic section builder.", tag);
    return static_cast<SectionBuilder*>(o);
}

class DynamicSectionCollection final : public JAM::DynamicSectionCollection_Interface {
public:
    tag_t CreateSectionBuilder(tag_t part, tag_t view) override {
        PART_part* p = partOf(part);
        // The scope must be open before the object is created, so that the builder is made in the
        // partition of its own part.
        OM::PartitionScope scope(PART_ask_partition(p));
        auto* b = static_cast<SectionBuilder*>(OM_create_object(g_sectionBuilderClassId));
        b->m_part = part;
        b->m_section.view = view;
        return OM_ask_object_tag(b);
    }
    void SetOrigin(tag_t builder, const double origin[3]) override {
        SectionBuilder* b = builderOf(builder);
        if (!origin) ERROR_raise(kSectionSource, __LINE__, ERROR_NULL_PTR, "no section origin");
        for (int i = 0; i < 3; ++i) b->m_section.origin[i] = origin[i];
    }
    void SetNormal(tag_t builder, const double normal[3]) override {
        SectionBuilder* b = builderOf(builder);
        if (!normal) ERROR_raise(kSectionSource, __LINE__, ERROR_NULL_PTR, "no section normal");
        const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        // The negated comparison also refuses a NaN length, which "length <= 1e-12" would let
        // through. A normal of (0, 0, 5) has length 5 and is stored as (0, 0, 1).
        if (!(length > 1e-12))
            ERROR_raise(kSectionSource, __LINE__, ERROR_INVALID_ARGUMENT, "A section needs a normal of some length.");
        for (int i = 0; i < 3; ++i) b->m_section.normal[i] = normal[i] / length;
    }
    // Returns the zero-based place of the section in its part's list: 0 for the first commit, 1
    // for the next. The section is copied, so the builder can be changed and committed again,
    // which appends another entry.
    int Commit(tag_t builder) override {
        SectionBuilder* b = builderOf(builder);
        // Checked before the map is touched, since operator[] would add an empty list for a tag
        // that is no part.
        partOf(b->m_part);
        std::vector<DYNAMIC_SECTION_s>& list = sections()[b->m_part];
        list.push_back(b->m_section);
        return static_cast<int>(list.size()) - 1;
    }
    void Destroy(tag_t builder) override { OM_delete_object(builderOf(builder)); }
    std::vector<DYNAMIC_SECTION_s> AskSections(tag_t part) override {
        partOf(part);
        // Uses find so that asking about a part without sections adds no entry to the map. The
        // caller gets a copy of the list.
        auto it = sections().find(part);
        return it == sections().end() ? std::vector<DYNAMIC_SECTION_s>{} : it->second;
    }
};

}  // namespace

namespace JAM {
namespace Internal {
void EnsureDynamicSectionInterfaces() {
    // Function statics, so repeated calls register once. The collection comes first because the
    // initializer takes its address.
    static DynamicSectionCollection collection;
    static const ClassInitializer collectionClass("Display.DynamicSectionCollection", nullptr, &collection);
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
