#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"

namespace Vemo {
namespace Ship {

KnuckledProfiles::KnuckledProfiles() { Clear(); }

void KnuckledProfiles::Clear() {
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    ResetRun(s.readSuccessfully, s.blockOffsetMetric, s.blockOffsetEnglish, s.numberOfTableRows,
             s.deletePreviousDiagrams);
    m_profileBodies.clear();
}

int KnuckledProfiles::GetRefPlaneType() const { return KNUCKLED_PROFILES_get_settings().referencePlane; }

}  // namespace Ship
}  // namespace Vemo
