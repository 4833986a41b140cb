// Shared by the profile topology engine's sources only: its messages and the
// conversions between the engine's points and the host's arrays.
#pragma once
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"

namespace Vemo {
namespace Ship {
namespace Spt {

// The host's text of an error code, "Unknown" when it has none.
const char* DecodedText(int code);
// "Error %d (%s)" with the code and its text, through the engine's log.
void LogHostError(int code);
// The message behind the context "Error %d (%s)" of the code.
void LogHostErrorWithMessage(int code, const char* message);

inline void ToArray(const Math::Point3& p, double a[3]) {
    a[0] = p.x;
    a[1] = p.y;
    a[2] = p.z;
}
inline void ToArray(const Math::Vector3& p, double a[3]) {
    a[0] = p.x;
    a[1] = p.y;
    a[2] = p.z;
}
inline Math::Point3 PointOf(const double a[3]) { return Math::Point3{a[0], a[1], a[2]}; }
inline Math::Vector3 VectorOf(const double a[3]) { return Math::Vector3{a[0], a[1], a[2]}; }

}  // namespace Spt
}  // namespace Ship
}  // namespace Vemo
