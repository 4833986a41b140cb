// The minimum distance between two model entities, measured by the kernel
// between their bodies, faces or edges.
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_store.h"
#include "vemo/link.h"
#include "vemo/part.h"

namespace {

// The kernel topology an entity stands for; raises when there is none, so
// that a caller never mistakes a missing body for a distance.
tag_t kernelTopologyOf(tag_t entity, const char* which) {
    tag_t kernel = entity ? TOPOL_ask_kernel_entity(entity) : NULL_TAG;
    if (!kernel)
        ERROR_raisef(__FILE__, __LINE__, FERREL_ERR_NO_GEOMETRY, "%s (%s entity, tag %u).",
                     ERROR_decode(FERREL_ERR_NO_GEOMETRY), which, entity);
    return kernel;
}

// Kernel metres per unit of the entity's part (its prototype's part for an
// occurrence); millimetres when the entity lies in no part.
double kernelPerPartUnit(tag_t entity) {
    return PART_ask_kernel_scale(PART_ask_part_of_object(Vemo::Modeling::PrototypeOf(entity)));
}

}  // namespace

void MEASURE_ask_minimum_distance(tag_t entity1, tag_t entity2, double* distance, double point1[3],
                                  double point2[3]) {
    tag_t a = kernelTopologyOf(entity1, "first");
    tag_t b = kernelTopologyOf(entity2, "second");
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    int result = 0;
    QG_range_2_t range{};
    QG_TOPOL_range(a, b, &options, &result, &range);
    if (result != QG_range_result_found)
        ERROR_raisef(__FILE__, __LINE__, QG_ERROR_failed, "The distance between tags %u and %u could not be measured.",
                     entity1, entity2);
    double scale = kernelPerPartUnit(entity1);
    if (distance) *distance = range.distance / scale;
    for (int i = 0; i < 3; ++i) {
        if (point1) point1[i] = range.ends[0].vector[i] / scale;
        if (point2) point2[i] = range.ends[1].vector[i] / scale;
    }
}
