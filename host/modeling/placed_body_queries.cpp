// Bodies of a part one by one; boxes and edge midpoints where the assembly
// places them.
#include "vemo/placed_body_queries.h"

#include <algorithm>

#include "modeling_internal.h"
#include "vemo/assembly_geometry.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/part.h"

namespace {

// The kernel entity behind an object and its placement.
struct PlacedKernelEntity {
    // Stays null for a null object or one without kernel geometry, so callers test it before
    // asking the kernel anything.
    tag_t kernel = NULL_TAG;
    double m[4][4];
    double scale = 1.0;
    explicit PlacedKernelEntity(tag_t object) {
        // Geometry is looked up on the prototype, while the placement below is asked for the
        // object itself. The two together give the body or edge where this occurrence of it sits.
        kernel = object ? TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(object)) : NULL_TAG;
        OCC_ask_kernel_placement(object, m, &scale);
    }
    // The kernel point placed, in part units of the frame.
    void Place(const double in[3], double out[3]) const {
        // The translation in the fourth column is added before the division, so it is in kernel
        // units too. With no rotation, m[0][3] = 10 and scale 2, a kernel x of 4 gives (4 + 10) /
        // 2 = 7.
        for (int i = 0; i < 3; ++i) out[i] = (m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3]) / scale;
    }
};

}  // namespace

// Places the eight corners of the kernel's own box and boxes them again, as minimum x, y, z and
// then maximum x, y, z. Under a rotation the result encloses the body but need not be tight: a
// sphere of radius 1 turned 45 degrees about z gets a width of 2.83, not 2.
int PX_ask_box(tag_t object, double box[6]) {
    try {
        const PlacedKernelEntity e(object);
        QG_BOX_t own{};
        if (!e.kernel || QG_TOPOL_find_box(e.kernel, &own) != 0) return FERREL_ERR_NO_GEOMETRY;
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int c = 0; c < 8; ++c) {
            // Each bit of c picks the low or high side of one axis: c = 5 takes coord[3],
            // coord[1], coord[5], that is high x, low y, high z.
            const double corner[3] = {own.coord[(c & 1) ? 3 : 0], own.coord[(c & 2) ? 4 : 1],
                                      own.coord[(c & 4) ? 5 : 2]};
            double placed[3];
            e.Place(corner, placed);
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], placed[i]);
                hi[i] = std::max(hi[i], placed[i]);
            }
        }
        for (int i = 0; i < 3; ++i) {
            box[i] = lo[i];
            box[i + 3] = hi[i];
        }
    } catch (Vemo::Error::Exception& ex) {
        ex.Acknowledge();
        return ex.askCode();
    }
    return 0;
}

int PX_edge_ask_midpoint(tag_t edge, double point[3]) {
    try {
        const PlacedKernelEntity e(edge);
        int cls = 0;
        if (e.kernel) QG_ENTITY_ask_class(e.kernel, &cls);
        double p[3];
        // The class test stands first, so the midpoint is asked of edges alone, and p is read only
        // after that call has succeeded.
        if (cls != QG_CLASS_edge || QGP_EDGE_get_mid_point(e.kernel, p) != 0) return FERREL_ERR_NO_GEOMETRY;
        e.Place(p, point);
    } catch (Vemo::Error::Exception& ex) {
        ex.Acknowledge();
        return ex.askCode();
    }
    return 0;
}

// Takes a list of the body tags once. Bodies created afterwards are not visited until the cycle is
// started again.
void StartCycleBodiesInPart(const Vemo::PART_part* part, BODY_cycle_s* cycle) {
    if (!part) ERROR_raise(__FILE__, __LINE__, PART_ERR_INVALID_PART, "No part to go through the bodies of.");
    cycle->bodies.clear();
    cycle->next = 0;
    for (tag_t t : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY)) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        if (subtype == OBJ_SUBTYPE_BODY) cycle->bodies.push_back(t);
    }
}

tag_t GetNextBodyInPart(BODY_cycle_s* cycle) {
    while (cycle->next < cycle->bodies.size()) {
        // The position moves on before the test, so a body deleted since the start is passed over.
        // After the last one each call returns NULL_TAG.
        const tag_t body = cycle->bodies[cycle->next++];
        if (OBJ_is_alive(body)) return body;
    }
    return NULL_TAG;
}
