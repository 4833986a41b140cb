// Shared between the sources of features that keep curves (or other objects)
// of their own.
#pragma once
#include <vector>

#include "vemo/feature.h"

namespace Vemo {
namespace Modeling {

// The curves a rebuild of the record keeps: the curves it made before take
// the geometry of the new ones in order and keep their tags (and with them
// their attributes and layer), the new ones beyond those are tied to the
// record, the old ones beyond the new are deleted and so are the new ones
// whose geometry went to an old curve.
std::vector<tag_t> KeepFeatureCurves(FEATURE_RECORD* record, const std::vector<tag_t>& old,
                                     const std::vector<tag_t>& made);

// Deletes the objects of the list still alive (null tags and objects gone
// already are passed over): what a feature made goes with it, and what a
// failed build made goes before the failure is raised.
void DeleteLiveObjects(const std::vector<tag_t>& objects);

}  // namespace Modeling
}  // namespace Vemo
