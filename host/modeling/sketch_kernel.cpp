// Sketch members as kernel curves in the sketch's own coordinates.
#include <cmath>

#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/sketch.h"

// Turns a sketch line or arc into a scaled kernel curve and returns its scaled ends, answering
// with an error code for points, reference curves and other kinds.
int SKETCH_ask_kernel_curve(tag_t member, double scale, tag_t* kernelCurve, double start[3], double end[3]) {
    if (!kernelCurve || !start || !end) return ERROR_NULL_PTR;
    *kernelCurve = NULL_TAG;
    if (!SKETCH_is_curve(member)) return SKETCH_ERR_NOT_MEMBER;
    const int kind = SKETCH_ask_curve_kind(member);
    if (kind == SKETCH_CURVE_POINT) return SKETCH_ERR_POINT_MEMBER;
    if (SKETCH_is_reference(member)) return ERROR_CONSTRUCTION_GEOMETRY;
    double s[3], e[3];
    SKETCH_ask_curve_ends(member, s, e);
    // The ends are scaled before the line is built from them. From (1,0,0) to (3,0,0) at scale 10,
    // the line starts at (10,0,0) with direction (20,0,0).
    for (int i = 0; i < 3; ++i) start[i] = s[i] * scale, end[i] = e[i] * scale;
    try {
        if (kind == SKETCH_CURVE_LINE) {
            double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
            QG_LINE_create(start, d, kernelCurve);
        } else if (kind == SKETCH_CURVE_ARC) {
            double c[3], r = 0, a0 = 0, a1 = 0;
            SKETCH_ask_arc(member, c, &r, &a0, &a1);
            // The kernel curve is the full circle about the z direction. The angles are not passed
            // on, so the ends alone bound the arc.
            QG_AXIS2_sf_t basis{{c[0] * scale, c[1] * scale, c[2] * scale}, {0, 0, 1}, {1, 0, 0}};
            QG_CIRCLE_create(&basis, r * scale, kernelCurve);
        } else {
            return SKETCH_ERR_BAD_CURVE;  // ellipses and splines are not converted by this host
        }
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}
