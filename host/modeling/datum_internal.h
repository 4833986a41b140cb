// Shared between the datum sources only.
#pragma once
#include "vemo/feature.h"

namespace Vemo {
namespace Modeling {

// Gives the parameters of a datum plane feature (DATUM_PLANE_parms or a
// class derived from it) their plane; raises DATUM_ERR_NOT_A_DATUM for
// other parameters.
void SetDatumPlaneOfParms(FEATURE_PARMS* parms, tag_t plane);

}  // namespace Modeling
}  // namespace Vemo
