// The family mark of a part: one object of the part holding the template's
// name, made with the first mark.
#include "vemo/part_family.h"

#include <cstring>
#include <new>

#include "part_internal.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace {

// Marks a part as made from a template by keeping the name in an object inside the part's own
// partition. Nothing else points to that object: setting, asking and the membership test all find
// it again by its class id.
class FamilyMark : public OM::TaggedObject {
public:
    OM::Utf8String m_template;
    static OM::AttributeId m_templateAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) FamilyMark(classId, context) : nullptr;
    }

protected:
    FamilyMark(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId FamilyMark::m_templateAttId;
int FamilyMarkClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The static instance below registers the class during static initialization. The class id and
// attribute id go in by address, and the functions below use them afterwards.
struct PartFamilyRegistrar {
    PartFamilyRegistrar() {
        static OM::ClassAttributeStruct attrs[] = {
            OM::HostAttribute(&FamilyMarkClassId, &FamilyMark::m_templateAttId, "m_template",
                              offsetof(FamilyMark, m_template), 16, 1, 0x10000200),
        };
        static OM::HostClassRegistration r("Vemo::PART_family_mark", "Vemo::OM::TaggedObject", &FamilyMarkClassId, 0,
                                           attrs, 1, &FamilyMark::Create,
                                           [](void*) -> unsigned int { return sizeof(FamilyMark); });
    }
} g_partFamilyRegistrar;
#pragma GCC diagnostic pop

// Scans the partition's objects in turn, so the cost grows with the part; gives null for a part
// never marked.
FamilyMark* markOf(const PART_part* part) {
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(RequirePart(part))))
        if (o->GetClassId() == FamilyMarkClassId) return static_cast<FamilyMark*>(o);
    return nullptr;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

void PART_set_family_template(PART_part* part, const char* templateName) {
    FamilyMark* mark = markOf(part);
    if (!mark) {
        // Clearing a part that has no mark must not create one.
        if (!templateName || !*templateName) return;
        // The new mark has to land in this part's partition, the only place markOf looks.
        OM::PartitionScope scope(PART_ask_partition(part));
        mark = static_cast<FamilyMark*>(OM_create_object(FamilyMarkClassId));
    }
    const char* name = templateName ? templateName : "";
    TEXT_s t{const_cast<char*>(name), std::strlen(name)};
    OM_set_text(mark, FamilyMark::m_templateAttId, &t);
}

UString PART_ask_family_template(const PART_part* part) {
    FamilyMark* mark = markOf(part);
    const char* name = mark ? mark->m_template.GetChars() : nullptr;
    return UString(name ? name : "");
}

// Tests the text, not the mark: after setting "bracket" and then null, the mark remains with an
// empty name and this returns false.
bool PART_is_family_member(const PART_part* part) { return !PART_ask_family_template(part).empty(); }
