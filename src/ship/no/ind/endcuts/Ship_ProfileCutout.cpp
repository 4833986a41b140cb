// The older profile cutout's own operations: its names, the profile body it
// is made for and that body's roles, and the side on which the library
// section is placed along the guide curve.
#include "ship/no/ind/Ship_ProfileCutout_SchemaRegistrant.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/ship_profile_cutout_faces.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

char* ProfileCutout::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ProfileCutout"); }
char* ProfileCutout::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::UICompProfileCutout"); }
char* ProfileCutout::ask_icon() const { return SM_string_copy("orvo_ship_steelcutoutprofilelinear"); }
char* ProfileCutout::ask_name_prefix() const { return SM_string_copy("Profile Cutout"); }

tag_t ProfileCutout::AskOwningBody() const {
    FEATURE_RECORD* profile = m_slaveExtrude ? FREC_ask_frec_of_object(m_slaveExtrude) : nullptr;
    return profile ? FREC_ask_body(profile) : NULL_TAG;
}

void ProfileCutout::AskName(char** name) const {
    if (name) *name = SM_string_copy("ProfileCutout");
}

Math::Point3 ProfileCutout::CreateGuideCurve(unsigned* curve) { return ShipProfile_CreateGuideCurve(GetProfileBody(), curve); }

tag_t ProfileCutout::GetProfileBody() {
    return m_profileBref ? BREF_ask_zaneid_of_bref(OM_ask_object_tag(m_profileBref)) : NULL_TAG;
}

tag_t ProfileCutout::GetBaseLineFace() { return ProfileCutoutFaceOfRole(GetProfileBody(), "BASELINE"); }
tag_t ProfileCutout::GetMoldLineFace() { return ProfileCutoutFaceOfRole(GetProfileBody(), "MOLDINGLINE"); }

bool ProfileCutout::ProfileIsFlipped(unsigned guideSection, unsigned selectFaces) {
    return ProfileCutoutIsFlipped(GetProfileBody(), guideSection, selectFaces);
}

}  // namespace Ship
}  // namespace Vemo
