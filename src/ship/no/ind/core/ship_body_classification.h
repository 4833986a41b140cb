// Which bodies are ship plates, stiffeners or standard parts, and collecting
// them under a part or component.
//
// A body is recognised by the feature that made it or by the string
// attributes "SA_TYPE" and "VUZ_TYPE" that ship features and the
// standard-part framework write on bodies and parts. Classification flags:
// 0 all checks; 1 "SA_TYPE"; 2 or 4 "VUZ_TYPE"; 4 (plates) also accepts
// "PLATE"; 8 (standard parts) a solid body must also have cutting-side faces.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// A fixed int so that an unknown kind is a value the lookups can refuse.
enum SHIP_bodyType_e_t : int { SHIP_BODY_TYPE_STIFFENER = 0, SHIP_BODY_TYPE_PLATE = 1, SHIP_BODY_TYPE_STANDARD_PART = 2 };

namespace Vemo {
namespace Ship {

// The type identifiers of plates and stiffeners (customer defaults), read on
// first use and kept until a part is closed.
KEELFORM_EXPORT const std::string& SheetTypeIdentifier();
KEELFORM_EXPORT const std::string& ProfileTypeIdentifier();

KEELFORM_EXPORT bool IsAnOrvoPlate(tag_t tag, int flags);
KEELFORM_EXPORT bool IsAnOrvoStiffener(tag_t tag, int flags);
KEELFORM_EXPORT bool IsAnOrvoStandardPart(tag_t tag, int flags);

// Clear the given containers and fill them with the bodies of the part (its
// own and those of its components) or of the part occurrence that pass the
// test; with neither container nothing happens.
KEELFORM_EXPORT void GetStiffenerBodies(int flags, tag_t partOrOccurrence, std::vector<tag_t>* bodies,
                                        std::set<tag_t>* bodySet);
KEELFORM_EXPORT void GetPlateBodies(int flags, tag_t partOrOccurrence, std::vector<tag_t>* bodies,
                                    std::set<tag_t>* bodySet);
KEELFORM_EXPORT void GetStandardPartBodies(int flags, tag_t partOrOccurrence, std::vector<tag_t>* bodies,
                                           std::set<tag_t>* bodySet);

}  // namespace Ship
}  // namespace Vemo

// Appends the valid bodies of the kind under the assembly's root part (the
// work part without one): not on the flat-solid layer or a layer above 256,
// and shown by their component's reference set. In ascending tag order.
KEELFORM_EXPORT void SHIP_UTILS_find_valid_bodies(SHIP_bodyType_e_t kind, std::vector<tag_t>& bodies);
// The same with classification flags (the two words are combined).
KEELFORM_EXPORT void SHIP_UTILS_collect_valid_bodies(SHIP_bodyType_e_t kind, int flags, int moreFlags,
                                                     std::vector<tag_t>& bodies);
// The same, only those of them that may lie within the box `low`..`high`
// (kernel units, where the work part sees them): every body whose box there
// meets it or cannot be had, and the root part's own bodies. The assembly's
// bodies are kept in a tree of their boxes while the assembly stays as it
// is, so that a search near one plate does not visit the whole ship.
KEELFORM_EXPORT void SHIP_UTILS_collect_valid_bodies_near(SHIP_bodyType_e_t kind, int flags, int moreFlags,
                                                          const double low[3], const double high[3],
                                                          std::vector<tag_t>& bodies);
