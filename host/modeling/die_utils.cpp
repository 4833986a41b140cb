// Lengths of curves and edges for the die-design utilities.
#include "vemo/die_utils.h"

#include "modeling_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/kernel.h"

int ZAZUVO_UTILS_length(int count, const tag_t* entities, double* length) {
    if (!length || (count > 0 && !entities)) return ERROR_NULL_PTR;
    *length = 0;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        EVC_p_t evaluator = nullptr;
        if (int code = EVC_initialize(entities[i], &evaluator)) return code;
        double limits[2] = {0, 0};
        EVC_ask_curve_limits(evaluator, limits);
        EVC_free(evaluator);
        // The evaluator's parameters are those of the whole kernel curve.
        tag_t curve = NULL_TAG;
        if (int code = pxcvpr1(entities[i], &curve)) return code;
        double piece = 0;
        try {
            QG_CURVE_find_length(curve, QG_INTERVAL_t{{limits[0], limits[1]}}, &piece);
        } catch (...) {
            QG_ENTITY_delete(1, &curve);
            throw;
        }
        QG_ENTITY_delete(1, &curve);
        total += piece / Vemo::Modeling::WorkKernelScale();
    }
    *length = total;
    return 0;
}
