// Part and kernel units for the geometric utilities: positions handed to the
// kernel are multiplied by the part-to-kernel scale of the work part,
// positions and lengths taken from it by the kernel-to-part scale; directions
// are never scaled.
#pragma once
#include <cmath>

#include "vemo/kernel_check.h"
#include "vemo/kernel_store.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {
namespace Units {

inline void ScalePair(double pair[2]) {
    PART_part* work = CONTEXT_ask_work_part();
    int units = work && PART_ask_units(work) == PART_UNITS_ENGLISH ? QG_UNITS_inch : QG_UNITS_millimetre;
    QG_UNITS_ask_scale_pair(units, pair);
}
inline double PartToKernel() {
    double pair[2];
    ScalePair(pair);
    return pair[0];
}
inline double KernelToPart() {
    double pair[2];
    ScalePair(pair);
    return pair[1];
}
inline void ToKernel(const double in[3], double out[3]) {
    double s = PartToKernel();
    for (int i = 0; i < 3; ++i) out[i] = in[i] * s;
}
inline void ToPart(const double in[3], double out[3]) {
    double s = KernelToPart();
    for (int i = 0; i < 3; ++i) out[i] = in[i] * s;
}

// Whether a length or coordinate in the units of `part` (the work part when
// null) lies within the space the kernel models. A value beyond it, or no
// number at all, can never become geometry: the kernel refuses it deep in an
// operation, or works on it without end, so builders refuse it first.
inline bool FitsModel(double value, const PART_part* part = nullptr) {
    double size = 0;
    QG_SESSION_ask_size(&size);
    const double scale = PART_ask_kernel_scale(part ? part : CONTEXT_ask_work_part());
    return std::isfinite(value) && std::fabs(value) * scale <= size;
}

}  // namespace Units
}  // namespace Ship
}  // namespace Vemo
