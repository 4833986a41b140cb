// Helpers shared by the sources of the end-cut geometry record.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"

namespace Vemo {
namespace Ship {
namespace EndCutDetail {

namespace K = Vemo::Ship::Kernel;

constexpr double kZero = 1e-10;
constexpr double kDegToRad = 0.01745329251994328;
constexpr double kRadToDeg = 57.29577951308235;

// The tool label of the flange tool's faces.
constexpr int kFlangeLabel = 30;

// Module codes of the end cut.
enum {
    kFeatureFailed = 3686151,
    kDraftFailed = 3686153,
    kBevelFailed = 3686154,
    kNoFlangeWidth = 3686156,
    kTiltOrShearFailed = 3686158,
    kTrimToBodyFailed = 3686159
};

// The part's distance tolerance in kernel units.
inline double DistanceTolerance() { return MODL_ask_distance_tolerance() * Units::PartToKernel(); }

inline void Copy(const double in[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = in[i];
}
inline void Negate(double v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = -v[i];
}
inline void Sub(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
// a + s b
inline void AddScaled(const double a[3], double s, const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + s * b[i];
}
// The unit vector, or the vector unchanged when it is (nearly) zero.
inline void Normalised(const double in[3], double out[3]) {
    Copy(in, out);
    K::Unitise(out, kZero);
}

// The tracking and results of a kernel operation, released however the
// scope is left.
struct KernelReport {
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    KernelReport() = default;
    KernelReport(const KernelReport&) = delete;
    KernelReport& operator=(const KernelReport&) = delete;
    ~KernelReport() {
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
    }
};

// Deletes kernel entities that are still alive; zeroes the caller's tags.
inline void DeleteIfAlive(tag_t& entity) {
    if (entity && K::Alive(entity)) QG_ENTITY_delete(1, &entity);
    entity = NULL_TAG;
}
inline void DeleteAllAlive(std::vector<tag_t>& entities) {
    for (tag_t& e : entities) DeleteIfAlive(e);
    entities.clear();
}

// The face's unit normal at its point nearest the position; false (normal
// zero) when the face is dead or cannot be evaluated there.
bool NormalNear(tag_t face, const double position[3], double normal[3]);
// Whether the host object of a kernel face (or the host object itself)
// carries the string attribute with exactly that value.
bool HasRole(tag_t kernelFace, const char* title, const char* value);
// Sheets made from the kernel faces, each of their faces recording the
// face it was made from; appended in the kernel's order.
void MakeSheetsFromFaces(const std::vector<tag_t>& faces, std::vector<tag_t>& sheets);
// The faces across the smooth edges of the set, the set included, by
// ascending tag without repeats; `angle` in radians.
std::vector<tag_t> GrowBySmoothNeighbours(const std::vector<tag_t>& faces, double angle);
// The host's angular tolerance in radians.
double AngularTolerance();

}  // namespace EndCutDetail
}  // namespace Ship
}  // namespace Vemo
