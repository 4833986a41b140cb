// The weld services' unjournalled interfaces: characteristics builders that
// copy one object's user attributes onto others.
#include <new>
#include <vector>

#include "jam_internal.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/weld.h"

namespace Vemo {
namespace {

const char* const kWeldSource = "host/jam/jam_weld";

// Lives for one copying pass and is never saved.
class WeldCharacteristicsBuilder : public OM::TaggedObject {
public:
    tag_t m_weld = NULL_TAG;
    int m_kind = 0;
    tag_t m_source = NULL_TAG;
    std::vector<tag_t> m_edit;
    std::vector<tag_t> m_destinations;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) WeldCharacteristicsBuilder(classId, context) : nullptr;
    }

protected:
    WeldCharacteristicsBuilder(int classId, void* context) : TaggedObject(classId, context) {}
};
int g_weldBuilderClassId = 0;
OM::HostClassRegistration g_weldBuilderClass("Vemo::Weld::CharacteristicsBuilder", "Vemo::OM::TaggedObject",
                                             &g_weldBuilderClassId, 0, nullptr, 0, &WeldCharacteristicsBuilder::Create,
                                             [](void*) -> unsigned int { return sizeof(WeldCharacteristicsBuilder); });

const ERROR_table_entry_s kWeldErrors[] = {
    {WELD_ERR_NOT_A_BUILDER, "The object is no weld characteristics builder."},
    {WELD_ERR_BAD_KIND, "The weld characteristics builder does not copy characteristics of that kind."},
    {WELD_ERR_NO_SOURCE, "The weld characteristics builder has no source object."},
    {0, nullptr}};
struct ErrorRegistrar {
    ErrorRegistrar() { ERROR_register_decoder_fn(WELD_ERR_BASE, 1000, ERROR_decode_in_table, kWeldErrors); }
} g_errors;

void checkKind(int kind) {
    if (kind != WELD_CHARACTERISTICS_USER_ATTRIBUTES)
        ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_BAD_KIND, "Characteristics of kind %d cannot be copied.", kind);
}

// The weld-feature kinds a characteristics builder is made for: editing
// welds (54), the plate systems (57 hull, 58 plate system and deck, 59 and 60
// transverse and longitudinal bulkheads, 61 generic), stiffener systems (62),
// edge reinforcements (63), seams (64) and other basic-design features (66).
void checkFeatureKind(int kind) {
    const bool known = kind == WELD_CHARACTERISTICS_USER_ATTRIBUTES || (kind >= 57 && kind <= 64) || kind == 66;
    if (!known)
        ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_BAD_KIND, "No weld characteristics builder is made for kind %d.",
                     kind);
}

WeldCharacteristicsBuilder* weldBuilderOf(tag_t tag) {
    OM::Object* o = OM::TAG_ask_pointer_of_tag(tag);
    if (!o || o->GetClassId() != g_weldBuilderClassId)
        ERROR_raisef(kWeldSource, __LINE__, WELD_ERR_NOT_A_BUILDER, "Tag %u is no weld characteristics builder.", tag);
    return static_cast<WeldCharacteristicsBuilder*>(o);
}

std::vector<tag_t> weldListOf(int count, const tag_t* objects) {
    std::vector<tag_t> out;
    for (int i = 0; objects && i < count; ++i) out.push_back(objects[i]);
    return out;
}

bool sameValue(const Attr::Value& a, const Attr::Value& b) {
    return a.GetType() == b.GetType() && a.GetString() == b.GetString() && a.GetInteger() == b.GetInteger() &&
           a.GetReal() == b.GetReal() && a.GetUnit() == b.GetUnit();
}

class WeldManager final : public JAM::WeldManager_Interface {
public:
    tag_t CreateCharacteristicsBuilder(tag_t part, tag_t weld, int kind) override {
        auto* p = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part));
        if (!p)
            ERROR_raise(kWeldSource, __LINE__, PART_ERR_INVALID_PART, "No part for the weld characteristics builder.");
        checkFeatureKind(kind);
        OM::PartitionScope scope(PART_ask_partition(p));
        auto* b = static_cast<WeldCharacteristicsBuilder*>(OM_create_object(g_weldBuilderClassId));
        b->m_weld = weld;
        b->m_kind = kind;
        return OM_ask_object_tag(b);
    }
};

class CharacteristicsBuilder final : public JAM::CharacteristicsBuilder_Interface {
public:
    void SetEditObjects(tag_t builder, int count, const tag_t* objects) override {
        weldBuilderOf(builder)->m_edit = weldListOf(count, objects);
    }
    void SetSourceObject(tag_t builder, tag_t source) override { weldBuilderOf(builder)->m_source = source; }
    bool AreCharacteristicsEqual(tag_t builder, int kind) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        checkKind(kind);
        if (!OM::TAG_ask_pointer_of_tag(b->m_source)) return b->m_edit.empty();
        const std::vector<Attr::UserAttribute> wanted = Attr::GetUserAttributes(b->m_source);
        for (tag_t object : b->m_edit)
            for (const Attr::UserAttribute& a : wanted) {
                Attr::UserAttribute has;
                if (!Attr::GetUserAttribute(object, a.title.utf8_str(), a.value.GetType(), &has) ||
                    !sameValue(has.value, a.value))
                    return false;
            }
        return true;
    }
    void SetDestinationObjects(tag_t builder, int count, const tag_t* objects) override {
        weldBuilderOf(builder)->m_destinations = weldListOf(count, objects);
    }
    void CopyCharacteristics(tag_t builder, int kind) override {
        WeldCharacteristicsBuilder* b = weldBuilderOf(builder);
        checkKind(kind);
        if (!OM::TAG_ask_pointer_of_tag(b->m_source))
            ERROR_raise(kWeldSource, __LINE__, WELD_ERR_NO_SOURCE, nullptr);
        for (tag_t object : b->m_destinations) Attr_CopyUserAttributes(b->m_source, object);
    }
};

}  // namespace

namespace JAM {
namespace Internal {
// Registered when interfaces are first asked for, as the host's other
// interfaces are.
void EnsureWeldInterfaces() {
    static WeldManager manager;
    static CharacteristicsBuilder builder;
    static const ClassInitializer managerClass("Weld.WeldManager", nullptr, &manager);
    static const ClassInitializer builderClass("Weld.CharacteristicsBuilder", nullptr, &builder);
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
