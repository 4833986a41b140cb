// The limits of one line (base line or top line) of one marking face of a
// knuckled profile, and the segment record of a marking face: where each
// line meets the face's begin and end edges, the line's unit tangents there
// pointing out of the line, and its length.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/Ship_SptMlfBoundry.h"
#include "vemo/math.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT KpLimiter {
public:
    enum Line { BASE_LINE = 0, TOP_LINE = 1 };

    // Both points at the origin, both directions (1, 0, 0), length 0.
    void Reset() { *this = KpLimiter(); }
    // Takes the line's limits from the boundary; false (logged through the
    // topology engine's log) when the line does not meet a side or has no
    // edge there.
    bool Populate(const SptMlfBoundry& boundary, Line which);
    // The first (or, with `second`, the second) of the two values, negated
    // with `reverse`.
    static double GetSignedLimit(const double values[2], bool second, bool reverse);

    Math::Point3 beginPoint;
    Math::Vector3 beginDirection{1.0, 0.0, 0.0};
    Math::Point3 endPoint;
    Math::Vector3 endDirection{1.0, 0.0, 0.0};
    double length = 0.0;
};

// One marking face of a knuckled profile, in face order.
struct KEELFORM_EXPORT KpSegment {
    int face = 0;
    KpLimiter baseLine;
    KpLimiter topLine;
    double height = 0.0;
};

}  // namespace Ship
}  // namespace Vemo
