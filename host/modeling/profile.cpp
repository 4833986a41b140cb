// Profiles and their section builders.
#include "vemo/profile.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"

namespace Vemo {

// Keeps a profile as two lists of tags, its curves and the section builders made from them. Both
// lists are host attributes: their length is set through the attribute id first, then each entry
// is written. The queries leave out entries that no longer count and return copies, so callers
// never hold the stored lists. An old profile with curves but no section is converted by making
// one section from its curves and adding it.
int CM_profileClassId = 0;
CM_profile::~CM_profile() = default;
OM::Object* CM_profile::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) CM_profile(classId, context) : nullptr;
}

struct ProfileAccess {
    static OM::AttributeId sectionsAttId, curvesAttId;
    static OM::TagVla* sections(const CM_profile* p) { return p->m_sectionBuilders; }
    static OM::TagVla* curves(const CM_profile* p) { return p->m_curves; }
    static void registerClass();
};
OM::AttributeId ProfileAccess::sectionsAttId, ProfileAccess::curvesAttId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ProfileAccess::registerClass() {
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&CM_profileClassId, &sectionsAttId, "m_sectionBuilders",
                          offsetof(CM_profile, m_sectionBuilders), 0xffff0009, 1, 0x200),
        OM::HostAttribute(&CM_profileClassId, &curvesAttId, "m_curves", offsetof(CM_profile, m_curves), 0xffff0009, 2,
                          0x200),
    };
    static OM::HostClassRegistration r("Vemo::CM_profile", "Vemo::OM::TaggedObject", &CM_profileClassId, 0, attrs, 2,
                                       &CM_profile::Create, [](void*) -> unsigned int { return sizeof(CM_profile); });
}
#pragma GCC diagnostic pop

namespace {
struct ProfileRegistrar {
    ProfileRegistrar() { ProfileAccess::registerClass(); }
} g_profileRegistrar;
}  // namespace

}  // namespace Vemo

using Vemo::ProfileAccess;

Vemo::CM_profile* CMP_create() { return static_cast<Vemo::CM_profile*>(OM_create_object(Vemo::CM_profileClassId)); }

void CMP_add_section_builder(Vemo::CM_profile* profile, tag_t section) {
    if (!profile) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No profile.");
    if (!Vemo::Modeling::ObjectOfClass(section, Vemo::SC_sectionClassId))
        Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "CMP_add_section_builder: tag %u is no section", section);
    // Adding a section that is already listed changes nothing, so callers may add the same one
    // twice.
    std::vector<tag_t> have = CMP_ask_section_builder(profile);
    if (std::find(have.begin(), have.end(), section) != have.end()) return;
    int n = static_cast<int>(have.size());
    // The array is lengthened before the write, as the new index lies just past the old end. When
    // the query above returns two sections, the length becomes 3 and the new one goes to index 2.
    OM_set_array_length(profile, ProfileAccess::sectionsAttId, n + 1);
    ProfileAccess::sections(profile)->SetOneWayTagValue(ProfileAccess::sectionsAttId, n, section);
}

bool CMP_has_section_builder(const Vemo::CM_profile* profile) { return !CMP_ask_section_builder(profile).empty(); }

std::vector<tag_t> CMP_ask_section_builder(const Vemo::CM_profile* profile) {
    std::vector<tag_t> out;
    // A null profile, or one whose list was never set, gives an empty result instead of an error.
    const Vemo::OM::TagVla* list = profile ? ProfileAccess::sections(profile) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (tag_t t = list->GetValue(i)) out.push_back(t);
    return out;
}

void CMP_set_curves(Vemo::CM_profile* profile, const std::vector<tag_t>& curves) {
    if (!profile) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No profile.");
    // All tags are checked before the list is touched, so one bad tag raises and leaves the old
    // curves in place.
    for (tag_t c : curves)
        if (!CURVE_is_curve(c))
            Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "CMP_set_curves: tag %u is no curve", c);
    const int n = static_cast<int>(curves.size());
    // Replaces the whole list, and an empty vector clears it. The sections are not changed here,
    // so they do not follow the new curves by themselves.
    OM_set_array_length(profile, ProfileAccess::curvesAttId, n);
    for (int i = 0; i < n; ++i) ProfileAccess::curves(profile)->SetOneWayTagValue(ProfileAccess::curvesAttId, i, curves[i]);
}

std::vector<tag_t> CMP_ask_curves(const Vemo::CM_profile* profile) {
    std::vector<tag_t> out;
    const Vemo::OM::TagVla* list = profile ? ProfileAccess::curves(profile) : nullptr;
    // Tags that no longer name a curve are skipped, so the result can be shorter than the list
    // that was set and its indices can shift.
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (tag_t t = list->GetValue(i); t && CURVE_is_curve(t)) out.push_back(t);
    return out;
}

int CMP_cnvt_old_profile_by_add_section(Vemo::CM_profile* profile, double chainingTolerance, double distanceTolerance,
                                        double angleTolerance) {
    if (!profile) return ERROR_NULL_PTR;
    // A profile with any section counts as converted, so a second call returns 0 and adds nothing.
    // The tolerances passed then have no effect.
    if (CMP_has_section_builder(profile)) return 0;
    const std::vector<tag_t> curves = CMP_ask_curves(profile);
    // Tested before the section is made, so a profile without curves gets an error code and no
    // empty section is left behind.
    if (curves.empty()) return CMP_ERR_NO_CURVES;
    const tag_t section = SC_create_section();
    SC_section_set_tolerances(section, chainingTolerance, distanceTolerance, angleTolerance);
    SC_section_add_curves_rule(section, curves, chainingTolerance, distanceTolerance, angleTolerance, nullptr);
    CMP_add_section_builder(profile, section);
    return 0;
}
