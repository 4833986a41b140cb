/*
 * Builds an assembly of two placed cubes for a test and finds a cube's face by its midpoint. SetUp
 * makes the parts, then their cubes, then the occurrences, because a placement needs its part to
 * exist; TearDown closes the parts. Kernel lengths are metres, while placements and the points
 * asked for are millimetres.
 */
#include "assembly_geometry_fixture.h"

#include <cmath>
#include <string>

#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/occurrence.h"

using namespace Vemo;

namespace HostFx {

namespace {

tag_t Cube(PART_part* part) {
    // The basis point is the centre of the base, so 0.005 in x and y makes the block span 0 to
    // 0.01 m on each axis.
    QG_AXIS2_sf_t basis{{0.005, 0.005, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = NULL_TAG;
    QG_BODY_create_solid_block(0.01, 0.01, 0.01, &basis, &body);
    return SOLID_create_free_body(part, body);
}

}  // namespace

void PlacedCubes::SetUp() {
    const std::string dir = ::testing::TempDir() + "placed_cubes_";
    ship = PART_create_part(dir + "ship.prt", PART_UNITS_METRIC);
    partA = PART_create_part(dir + "a.prt", PART_UNITS_METRIC);
    partB = PART_create_part(dir + "b.prt", PART_UNITS_METRIC);
    cubeA = Cube(partA);
    cubeB = Cube(partB);
    const double atA[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Rows of a 4x4 matrix with the shift in the last column: the cube's corner (10, 0, 0) lands
    // at (0, 210, 0).
    const double atB[16] = {0, -1, 0, 0, 1, 0, 0, 200, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t a = NULL_TAG, b = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, partA, "A", "", -1, atA, &a), 0);
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, partB, "B", "", -1, atB, &b), 0);
    std::vector<tag_t> children = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(ship));
    ASSERT_EQ(children.size(), 2u);
    occA = children[0];
    occB = children[1];
}

void PlacedCubes::TearDown() { PART_close_all(); }

tag_t PlacedCubes::FaceNear(tag_t body, double x, double y, double z) {
    tag_t best = NULL_TAG;
    double bestDistance = 1e300;
    for (tag_t face : BODY_ask_faces(body)) {
        double p[3], n[3];
        QGP_FACE_GetMidFaceNormal(TOPOL_ask_kernel_entity(face), p, n);
        double d = std::hypot(p[0] * 1000 - x, p[1] * 1000 - y, p[2] * 1000 - z);
        // Strictly less, so of two equally near faces the first stays; a body without faces gives
        // NULL_TAG.
        if (d < bestDistance) bestDistance = d, best = face;
    }
    return best;
}

}  // namespace HostFx
