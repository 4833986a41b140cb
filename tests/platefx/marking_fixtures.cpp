/*
 * Builds a plate, flat bars in several poses and assembly components for tests of the marking
 * lines. Bodies come from PlateFx::MakeBody and get their roles from Mark, which finds its faces
 * by the direction they look in. AddComponent builds a body in a part of its own, places that part
 * in the assembly and looks up the body's occurrence there; it switches the work part on the way
 * and puts it back before the placing.
 */
#include "marking_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace MarkFx {

// The role is written twice, on the host face and on the kernel face beneath it, so that code
// reading either one finds the same value. The two use different names for it: title on the host,
// definition in the kernel.
void Mark(tag_t hostFace, const char* title, const char* definition, const char* value) {
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(hostFace, title, Vemo::UString(value));
    SHIP_UTILS_set_qg_type_attr(TOPOL_ask_kernel_entity(hostFace), definition, 0, value);
}

std::string ScratchPath(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path();
    return (p / name).string();
}

tag_t MarkedPlate() {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(2000, 1000, 12); }, true);
    Mark(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_SIDE", "RAREVIRE/MK_SIDE", "CUTTING_SIDE");
    Mark(PlateFx::FaceFacing(plate, 0, 0, 1), "MK_SIDE", "RAREVIRE/MK_SIDE", "OPPOSING_CUTTING_SIDE");
    return plate;
}

// A pose sets the cross-section in the xz plane and the outward normals by which the three role
// faces are found afterwards. Both must change together: a normal that no longer fits the section
// makes FaceFacing return the nearest match, and the mark lands on a wrong face without an error.
tag_t Bar(Pose pose, double x0) {
    std::vector<std::pair<double, double>> xz;
    const double s = std::sin(M_PI / 3), c = std::cos(M_PI / 3);
    double mould[3] = {-1, 0, 0}, opposing[3] = {1, 0, 0}, base[3] = {0, 0, -1};
    switch (pose) {
        case Pose::Standing: xz = {{x0, 12}, {x0 + 12, 12}, {x0 + 12, 162}, {x0, 162}}; break;
        case Pose::Above: xz = {{x0, 12.5}, {x0 + 12, 12.5}, {x0 + 12, 162.5}, {x0, 162.5}}; break;
        case Pose::FarSide:
            xz = {{x0, -150}, {x0 + 12, -150}, {x0 + 12, 0}, {x0, 0}};
            base[2] = 1;
            break;
        case Pose::Leaning: {
            // A cut along the plate through a bar leaning at 60 degrees is wider than the bar: 12
            // / 0.866 = 13.86 along x keeps the thickness at 12 measured square to its sides.
            const double foot = 12 / s;
            xz = {{x0, 12}, {x0 + foot, 12}, {x0 + foot + 150 * c, 12 + 150 * s}, {x0 + 150 * c, 12 + 150 * s}};
            mould[0] = -s, mould[2] = c;
            opposing[0] = s, opposing[2] = -c;
            break;
        }
        case Pose::Abutting:
            // The section is centred on the plate's mid-height, (-69 + 81) / 2 = 6, and starts at
            // the plate's edge x = 2000; x0 plays no part in this pose.
            xz = {{2000, -69}, {2012, -69}, {2012, 81}, {2000, 81}};
            base[0] = -1, base[2] = 0;
            mould[0] = 0, mould[2] = -1;
            opposing[0] = 0, opposing[2] = 1;
            break;
    }
    tag_t bar = PlateFx::MakeBody([xz] { return PlateFx::PolygonPrism(xz, 800); }, true);
    Mark(PlateFx::FaceFacing(bar, mould[0], mould[1], mould[2]), "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE");
    Mark(PlateFx::FaceFacing(bar, opposing[0], opposing[1], opposing[2]), "MK_TYPE", "RAREVIRE/MK_TYPE",
         "OPPOSINGMOLDINGLINE");
    Mark(PlateFx::FaceFacing(bar, base[0], base[1], base[2]), "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE");
    return bar;
}

Component AddComponent(const std::string& path, const char* name, const char* type,
                       const std::function<tag_t()>& make, double dx, double dy, double dz) {
    // NewPart makes the new part the work part, so the assembly has to be remembered first.
    Vemo::PART_part* work = CONTEXT_ask_work_part();
    Component c;
    c.part = PlateFx::NewPart(path);
    c.body = make();
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(c.body, "VUZ_TYPE", Vemo::UString(type));
    const double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    REFSET_add_members(PART_create_ref_set(c.part, "BODY", origin, axes), 1, &c.body);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Vemo::OM::OM_ask_object_tag(c.part), "BREL_I_NAME", Vemo::UString(name));
    CONTEXT_set_work_part(work);
    // Written row by row, with the shift in the fourth column and no turning.
    const double placement[16] = {1, 0, 0, dx, 0, 1, 0, dy, 0, 0, 1, dz, 0, 0, 0, 1};
    // When the placing fails the caller still gets the part and the body, but a null occurrence;
    // tests should look at that before using it.
    if (ASSY_add_part_to_assembly(work, c.part, name, "BODY", -1, placement, &c.component) != 0) return c;
    // The new component's occurrence is a child of the work part's root
    // occurrence (the last made; looked for from the end).
    const tag_t root = ASSY_ask_root_part_occ(work);
    const std::vector<tag_t> children = root ? ASSY_ask_part_occ_children(root) : std::vector<tag_t>();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (OCC_ask_component(*child) == c.component) {
            c.occurrence = OCC_find_occurrence(*child, c.body);
            break;
        }
    return c;
}

}  // namespace MarkFx
