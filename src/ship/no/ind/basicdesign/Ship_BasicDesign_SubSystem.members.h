// Hand-written members of Vemo::Ship::BasicDesign::SubSystem: what sub-plates
// and sub-profiles share, the reuse mark and the matching operations of an
// update of their sub-systems feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/math.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
class SubSystems;
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
#else
public:
    // Plate (0) at this level and for sub-plates, Profile (1) for sub-profiles.
    virtual int GetType() const { return 0; }
#endif
