// What the drafting objects (notes, labels) share: finding an object of
// their class by tag and checking where they are placed.
#pragma once
#include <cmath>

#include "vemo/om_host.h"

namespace Vemo {
namespace DraftDetail {

// The object of the tag when it is of the class or one derived from it,
// else null.
template <class T>
T* ObjectOfClass(tag_t tag, int classId) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), classId) ? static_cast<T*>(o) : nullptr;
}

// What is wrong with a placement: "origin" for an origin that is not a
// finite point, "orientation" for rows (a 3 x 3 matrix by rows) that are not
// orthonormal; null for a good placement.
inline const char* PlacementFault(const double origin[3], const double m[9]) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(origin[i])) return "origin";
    for (int r = 0; r < 3; ++r)
        for (int s = r; s < 3; ++s) {
            const double dot = m[3 * r] * m[3 * s] + m[3 * r + 1] * m[3 * s + 1] + m[3 * r + 2] * m[3 * s + 2];
            if (!(std::fabs(dot - (r == s ? 1.0 : 0.0)) <= 1e-9)) return "orientation";
        }
    return nullptr;
}

}  // namespace DraftDetail
}  // namespace Vemo
