// Shared by the profile topology engine's sources only: its messages and the
// conversions between the engine's points and the host's arrays.
#pragma once
#include <cmath>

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

inline Math::Vector3 Minus(const Math::Point3& a, const Math::Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Dot(const Math::Vector3& a, const Math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Math::Vector3 Cross(const Math::Vector3& a, const Math::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dist2(const Math::Point3& a, const Math::Point3& b) {
    const Math::Vector3 d = Minus(a, b);
    return Dot(d, d);
}
inline double Distance(const Math::Point3& a, const Math::Point3& b) { return std::sqrt(Dist2(a, b)); }
// Unitises in place; false (vector unchanged) when it is too short to have a
// direction.
inline bool Unitise(Math::Vector3* v) {
    const double l = std::sqrt(Dot(*v, *v));
    if (!(l > 1e-10)) return false;
    *v = {v->x / l, v->y / l, v->z / l};
    return true;
}

}  // namespace Spt
}  // namespace Ship
}  // namespace Vemo
