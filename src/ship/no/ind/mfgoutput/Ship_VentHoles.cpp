#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"

namespace Vemo {
namespace Ship {

VentHoles::VentHoles() { Clear(); }

void VentHoles::Clear() {
    const VhmSettings& s = VENT_HOLES_get_settings();
    ResetRun(s.readSuccessfully, s.blockOffsetMetric, s.blockOffsetEnglish, s.numberOfTableRows,
             s.deletePreviousDiagrams);
    m_profileBodies.clear();
}

void VentHoles::SetGridPlanes(const tag_t* planes, int count) {
    m_gridPlanes.clear();
    if (!planes) return;
    for (int i = 0; i < count; ++i) m_gridPlanes.insert(planes[i]);
}

int VentHoles::GetRefPlaneType() const { return VENT_HOLES_get_settings().referencePlane; }

}  // namespace Ship
}  // namespace Vemo
