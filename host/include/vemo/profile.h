// Profiles: the curve-chain objects of older extrusions and sweeps. A profile
// carries the section builders made for it (the sections that now hold its
// curves); a profile made before sections existed has none until it is
// converted, and holds its curves itself.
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
    OM::TagVla* m_curves = nullptr;           // the curves of a profile made before sections
};

extern int CM_profileClassId;

}  // namespace Vemo

// Host codes of profiles (block 641000..641999 of host/modeling).
enum {
    CMP_ERR_NO_CURVES = 641208  // a profile to convert holds no live curve
};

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
// The curves of a profile made before sections (logged for undo); they are
// the profile's chain until a section builder is added. Raises
// ERROR_NULL_PTR for a null profile and ERROR_INVALID_ARGUMENT for a tag that
// is no curve.
void CMP_set_curves(Vemo::CM_profile* profile, const std::vector<tag_t>& curves);
// The profile's own curves, live ones only, in order (empty for null).
std::vector<tag_t> CMP_ask_curves(const Vemo::CM_profile* profile);
// Converts a profile made before sections: a new section of the work part
// holding its curves as one curves rule (the chaining, distance and angle
// tolerances, part units and degrees; the section's own tolerances the same)
// becomes its section builder. A profile that has a section builder is left
// as it is. Returns 0, ERROR_NULL_PTR for a null profile or CMP_ERR_NO_CURVES
// when it holds no live curve (nothing is made then).
int CMP_cnvt_old_profile_by_add_section(Vemo::CM_profile* profile, double chainingTolerance, double distanceTolerance,
                                        double angleTolerance);
