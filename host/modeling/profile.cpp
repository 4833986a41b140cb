// Profiles and their section builders.
#include "vemo/profile.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"

namespace Vemo {

int CM_profileClassId = 0;
CM_profile::~CM_profile() = default;
OM::Object* CM_profile::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) CM_profile(classId, context) : nullptr;
}

struct ProfileAccess {
    static OM::AttributeId sectionsAttId;
    static OM::TagVla* sections(const CM_profile* p) { return p->m_sectionBuilders; }
    static void registerClass();
};
OM::AttributeId ProfileAccess::sectionsAttId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ProfileAccess::registerClass() {
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&CM_profileClassId, &sectionsAttId, "m_sectionBuilders",
                          offsetof(CM_profile, m_sectionBuilders), 0xffff0009, 1, 0x200),
    };
    static OM::HostClassRegistration r("Vemo::CM_profile", "Vemo::OM::TaggedObject", &CM_profileClassId, 0, attrs, 1,
                                       &CM_profile::Create, [](void*) -> unsigned int { return sizeof(CM_profile); });
}
#pragma GCC diagnostic pop

namespace {
struct Registrar {
    Registrar() { ProfileAccess::registerClass(); }
} g_registrar;
}  // namespace

}  // namespace Vemo

using Vemo::ProfileAccess;

Vemo::CM_profile* CMP_create() { return static_cast<Vemo::CM_profile*>(OM_create_object(Vemo::CM_profileClassId)); }

void CMP_add_section_builder(Vemo::CM_profile* profile, tag_t section) {
    if (!profile) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No profile.");
    if (!Vemo::Modeling::ObjectOfClass(section, Vemo::SC_sectionClassId))
        Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "CMP_add_section_builder: tag %u is no section", section);
    std::vector<tag_t> have = CMP_ask_section_builder(profile);
    if (std::find(have.begin(), have.end(), section) != have.end()) return;
    int n = static_cast<int>(have.size());
    OM_set_array_length(profile, ProfileAccess::sectionsAttId, n + 1);
    ProfileAccess::sections(profile)->SetOneWayTagValue(ProfileAccess::sectionsAttId, n, section);
}

bool CMP_has_section_builder(const Vemo::CM_profile* profile) { return !CMP_ask_section_builder(profile).empty(); }

std::vector<tag_t> CMP_ask_section_builder(const Vemo::CM_profile* profile) {
    std::vector<tag_t> out;
    const Vemo::OM::TagVla* list = profile ? ProfileAccess::sections(profile) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (tag_t t = list->GetValue(i)) out.push_back(t);
    return out;
}
