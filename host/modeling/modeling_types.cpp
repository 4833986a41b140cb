// Object types of the modelling entities (vemo/object.h): points, datum
// planes, curves by their shape, sketches, and sketch members by their kind.
// They are declared at load, so that objects read from a part file have
// their types before anything of their kind is made in the session.
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/sketch.h"

namespace {

int typeOfKernelCurve(tag_t curve) {
    int cls = 0;
    if (curve) QG_ENTITY_ask_class(curve, &cls);
    if (cls == QG_CLASS_trcurve) {
        tag_t basis = 0;
        QG_INTERVAL_t interval;
        QG_TRCURVE_ask(curve, &basis, &interval);
        return typeOfKernelCurve(basis);
    }
    switch (cls) {
        case QG_CLASS_line: return OBJ_TYPE_LINE;
        case QG_CLASS_circle: return OBJ_TYPE_CIRCLE;
        case QG_CLASS_ellipse: return OBJ_TYPE_CONIC;
        default: return OBJ_TYPE_SPLINE;
    }
}

void curveType(tag_t object, int* type, int* subtype) {
    *type = typeOfKernelCurve(CURVE_ask_kernel_curve(object));
    *subtype = 0;
}

void sketchMemberType(tag_t object, int* type, int* subtype) {
    switch (SKETCH_ask_curve_kind(object)) {
        case SKETCH_CURVE_LINE: *type = OBJ_TYPE_LINE; break;
        case SKETCH_CURVE_ARC: *type = OBJ_TYPE_CIRCLE; break;
        case SKETCH_CURVE_ELLIPSE: *type = OBJ_TYPE_CONIC; break;
        case SKETCH_CURVE_POINT: *type = OBJ_TYPE_POINT; break;
        default: *type = OBJ_TYPE_SPLINE;
    }
    *subtype = 0;
}

struct ModelingTypesRegistrar {
    ModelingTypesRegistrar() {
        OBJ_set_class_type("Vemo::POINT", OBJ_TYPE_POINT, 0);
        OBJ_set_class_type("Vemo::DPLANE", OBJ_TYPE_DATUM_PLANE, 0);
        OBJ_set_class_type("Vemo::SKETCH_sketch", OBJ_TYPE_SKETCH, 0);
        OBJ_set_class_type_fn("Vemo::WireFrame::Curve", &curveType);
        OBJ_set_class_type_fn("Vemo::SKETCH_curve", &sketchMemberType);
    }
} g_modelingTypesRegistrar;

}  // namespace
