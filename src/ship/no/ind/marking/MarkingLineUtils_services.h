// Small services of the marking lines: where a stiffener's path lies, and
// the stamp that makes curves marking-line symbols.
#pragma once
#include <set>
#include <string>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// A point (kernel units) on the path of the stiffener that made the body,
// or of the stiffener a linked copy of the body comes from; zero when the
// body is no stiffener or its path point cannot be found.
KEELFORM_EXPORT void GetStiffenerPathPoint(tag_t body, double point[3]);
// Stamps host curves as marking-line symbols: "MK_TYPE" the symbols name
// (replacing any "MK_TYPE"), with the symbols' colour, line width and font.
// A failure goes up after the stamp stopped.
KEELFORM_EXPORT void SetMarkingLineSymbolAttributes(int n, const tag_t* curves);
// Moves the features of the work part that made the objects (occurrences
// stand for their prototypes) and are newer than the record to just in
// front of it, one by one through the host's feature collection.
// The object's string user attribute of that title ("" without one).
KEELFORM_EXPORT std::string StringAttributeText(tag_t object, const char* title);
// Whether the texts are the same without regard to case.
KEELFORM_EXPORT bool SameTextIgnoringCase(const std::string& a, const std::string& b);
KEELFORM_EXPORT void ReorderNewerFeatures(const std::set<tag_t>& objects, Vemo::FEATURE_RECORD* record);

// The customer defaults that name the reference set of the marking lines
// and the one a marked plate's component shows ("" when unset): read at the
// first use and kept until a part is closed.
struct ReferenceSetNames {
    std::string marking, marked;
};
const ReferenceSetNames& MarkingReferenceSetNames();

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
