// Face and plane intersections as curve objects, and planes from matrices.
#include "vemo/modeling_intersect.h"

#include <cmath>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

// Cuts a face or a datum plane with a plane and returns the resulting edges as curve objects. The
// cut is an imprint on a temporary sheet, so the object itself is not changed; the sheet and the
// kernel plane are deleted both on success and when an exception passes through. A second,
// independent function makes a plane from an origin and a matrix.
bool PlaneOf(tag_t object, double origin[3], double normal[3]) {
    return DPLANE_ask(object, origin, normal) || PLANE_ask(object, origin, normal);
}

}  // namespace

std::vector<tag_t> INT_object_object_no_reset_tol(tag_t object, tag_t plane, double tolerance) {
    const double s = Vemo::Modeling::WorkKernelScale();
    double po[3], pn[3];
    if (!PlaneOf(plane, po, pn)) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "no plane to intersect with");
    // A sheet of the object: a copy of the face, or a large square of a datum plane.
    tag_t sheet = NULL_TAG;
    double o[3], n[3];
    if (DPLANE_ask(object, o, n)) {
        // The origin goes to kernel units, while n is a direction and stays unscaled.
        for (double& c : o) c *= s;
        QGP_BODY_make_sheet_square(o, n, 500.0, &sheet);
    } else if (tag_t face = TOPOL_ask_kernel_entity(object); face && Vemo::Modeling::IsHostTopol(Vemo::Modeling::PrototypeOf(object), QG_CLASS_face)) {
        QG_FACE_make_sheet_body(1, &face, &sheet);
    } else {
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "the object is neither a face nor a datum plane");
    }
    std::vector<tag_t> curves;
    tag_t kernelPlane = NULL_TAG;
    try {
        QG_AXIS2_sf_t basis{};
        for (int i = 0; i < 3; ++i) basis.location[i] = po[i] * s, basis.axis[i] = pn[i];
        QG_VECTOR_perpendicular(basis.axis, nullptr, basis.ref_direction);
        QG_PLANE_create(&basis, &kernelPlane);
        int nEdges = 0;
        tag_t* edges = nullptr;
        QG_BODY_imprint_plane(sheet, kernelPlane, tolerance * s, &nEdges, &edges, nullptr);
        for (int i = 0; i < nEdges; ++i) {
            tag_t curve = NULL_TAG, copy = NULL_TAG;
            QG_EDGE_ask_curve(edges[i], &curve);
            QG_INTERVAL_t interval{};
            QG_EDGE_find_interval(edges[i], &interval);
            if (!curve) continue;
            // The edge's curve belongs to the sheet that is deleted below, so the curve object is
            // given a copy.
            QG_ENTITY_copy(curve, &copy);
            curves.push_back(CURVE_create_from_kernel(copy, interval.value));
        }
        SM_free(edges);
    } catch (...) {
        // The plane may not exist yet if the failure came early; the sheet was made before the
        // try.
        if (kernelPlane) QG_ENTITY_delete(1, &kernelPlane);
        QG_ENTITY_delete(1, &sheet);
        throw;
    }
    QG_ENTITY_delete(1, &kernelPlane);
    QG_ENTITY_delete(1, &sheet);
    return curves;
}

// The normal is the matrix's last three values, so the identity matrix gives (0,0,1).
tag_t ES_create_plane(const double origin[3], const double matrix[9]) { return PLANE_create(origin, matrix + 6); }
