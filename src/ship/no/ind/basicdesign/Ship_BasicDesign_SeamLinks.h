// What a profile system asks of the seams and sub-systems built on it: the
// seam feature a seam point belongs to, and the sub-systems features that
// divide a system. Both answer from the feature records they read.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

class FeatureParms;

// The parameters of the seam feature that made the point (a seam's points
// are output entities of its record); null for a point of no seam.
KEELFORM_EXPORT FeatureParms* GetSeamParms(tag_t point);
// The parameters of the sub-systems features whose parent is the system, in
// the order of the part's history.
KEELFORM_EXPORT std::vector<FeatureParms*> GetSubSystemsOfParent(const FeatureParms* parent);

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
