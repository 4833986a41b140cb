// Points and vectors of the host's geometry interfaces, in part units unless
// an interface says otherwise.
#pragma once

namespace Vemo {
namespace Math {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

}  // namespace Math
}  // namespace Vemo
