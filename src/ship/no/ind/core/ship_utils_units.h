// Part and kernel units for the geometric utilities: positions handed to the
// kernel are multiplied by the part-to-kernel scale of the work part,
// positions and lengths taken from it by the kernel-to-part scale; directions
// are never scaled.
#pragma once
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

}  // namespace Units
}  // namespace Ship
}  // namespace Vemo
