// The welding utilities' section of curves and their flip test.
#include "vemo/weld_utils.h"

#include <cmath>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling_measure.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/body_topology.h"

using namespace Vemo;

// Builds a curve section for welding and decides whether an offset face must be flipped. The flip
// test converts the faces to kernel entities and the point to kernel units, then probes a short
// step to each side of the given direction. It asks for a flip only when the faces lie on the
// right side alone, and answers false whenever the geometry cannot be evaluated.
tag_t WELD_UTILS_create_section_from_curves(const std::vector<tag_t>& curves, double distanceTolerance,
                                            double angleTolerance) {
    if (curves.empty()) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A section needs curves.");
    tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, curves, distanceTolerance, distanceTolerance, angleTolerance, nullptr);
    return section;
}

namespace {
// Whether the kernel position lies on one of the kernel faces within `reach`;
// the first such face's normal there when asked.
bool onFaces(const std::vector<tag_t>& faces, const double at[3], double reach, double normal[3] = nullptr) {
    for (tag_t face : faces) {
        double projected[3];
        bool on = false;
        if (!MODL_project_point_on_face(face, at, projected, &on) || !on) continue;
        if (Modeling::Distance(at, projected) > reach) continue;
        // A face that gives no normal here does not end the search; the next one may.
        if (normal && !MODL_ask_face_normal_at(face, projected, normal)) continue;
        return true;
    }
    return false;
}
}  // namespace

bool WELD_UTILS_must_flip_offset_face(const std::vector<tag_t>& faces, const double point[3],
                                      const double direction[3], double distanceTolerance) {
    std::vector<tag_t> kernelFaces;
    for (tag_t f : faces)
        if (tag_t k = TOPOL_ask_kernel_entity(f)) kernelFaces.push_back(k);
    // Faces without a kernel entity were dropped above. Passing this test also proves that faces
    // is not empty, which faces.front() below needs.
    if (kernelFaces.empty() || !(distanceTolerance > 0)) return false;
    const double scale = PART_ask_kernel_scale(PART_ask_part_of_object(faces.front()));
    // With a tolerance of 0.01 and a scale of 1000, tol is 10 and step is 100 kernel units.
    const double tol = distanceTolerance * scale, step = 10 * tol;
    const double at[3] = {point[0] * scale, point[1] * scale, point[2] * scale};
    double normal[3], tangent[3], left[3];
    if (!onFaces(kernelFaces, at, tol, normal)) return false;
    if (QG_VECTOR_normalise(direction, tangent) != 0) return false;
    // Normal z and tangent x give left = y, so swapping the operands would swap the two sides.
    Modeling::Cross(normal, tangent, left);
    double unitLeft[3];
    if (QG_VECTOR_normalise(left, unitLeft) != 0) return false;
    double toLeft[3], toRight[3];
    for (int k = 0; k < 3; ++k) {
        toLeft[k] = at[k] + step * unitLeft[k];
        toRight[k] = at[k] - step * unitLeft[k];
    }
    // The reach is step, not tol, so that a face curving away from the flat probe still counts.
    return !onFaces(kernelFaces, toLeft, step) && onFaces(kernelFaces, toRight, step);
}
