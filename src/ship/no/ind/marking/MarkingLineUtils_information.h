// Which faces a marking curve belongs to, for automation and the other
// subsystems that ask.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// For a marking curve of a marking-line design feature (an occurrence
// stands for its prototype): appends the "BASELINE" faces of the body that
// left the mark to `placementFaces` and, when there are any, the plate faces
// the mark lies on to `targetFaces`; 0. A curve without "MK_TYPE", of no
// such feature or held by none of its records gives 3685032 and leaves both
// lists as they were; nothing is raised for it.
KEELFORM_EXPORT int GetMarkingLineInfor(tag_t curve, std::vector<tag_t>& placementFaces,
                                        std::vector<tag_t>& targetFaces);

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
