// Profiles: the curve-chain objects of older extrusions and sweeps. A profile
// carries the section builders made for it (the sections that now hold its
// curves); a profile made before sections existed has none until it is
// converted.
#pragma once
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"

namespace Vemo {
struct ProfileAccess;

class CM_profile : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    CM_profile(int classId, void* context) : TaggedObject(classId, context) {}
    ~CM_profile() override;

private:
    friend struct ProfileAccess;
    OM::TagVla* m_sectionBuilders = nullptr;  // sections, in the order they were added
};

extern int CM_profileClassId;

}  // namespace Vemo

// A new profile of the work part without section builders.
Vemo::CM_profile* CMP_create();
// Adds a section (SC_create_section) to the profile's section builders; a
// section already there stays where it is. Raises ERROR_INVALID_ARGUMENT for
// a tag that is no section and ERROR_NULL_PTR for a null profile.
void CMP_add_section_builder(Vemo::CM_profile* profile, tag_t section);
// Whether the profile has at least one section builder (false for null).
bool CMP_has_section_builder(const Vemo::CM_profile* profile);
// The profile's section builders in order (empty for null).
std::vector<tag_t> CMP_ask_section_builder(const Vemo::CM_profile* profile);
