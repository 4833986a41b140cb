// Kernel helpers shared by the sources of the profile cutout maker.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"

namespace Vemo {
namespace Ship {
namespace ProfileCutoutDetail {

// Kernel values within this of zero count as zero.
constexpr double kZero = 1e-10;

// Deletes the bodies that are still alive (a consumed or already deleted
// body is passed over).
inline void DeleteBodies(const std::vector<tag_t>& bodies) {
    for (tag_t b : bodies)
        if (Kernel::Alive(b)) {
            tag_t t = b;
            QG_ENTITY_delete(1, &t);
        }
}

// A kernel operation's tracking record or its results, freed however the
// scope is left.
template <typename Record, int (*Free)(Record*)>
struct Freed {
    Record r{};
    Freed() = default;
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    ~Freed() { Free(&r); }
};
using Tracking = Freed<QG_TRACK_r_t, QG_TRACK_r_f>;
using Results = Freed<QG_RESULT_r_t, QG_RESULT_r_f>;

}  // namespace ProfileCutoutDetail
}  // namespace Ship
}  // namespace Vemo
