// The least distance between bodies, faces and edges measured where the
// assembly places them.
#include <gtest/gtest.h>

#include <cmath>

#include "assembly_geometry_fixture.h"
#include "vemo/assembly_geometry.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

using SingleMeasure = HostFx::PlacedCubes;

TEST_F(SingleMeasure, DistancesBetweenPlacedObjects) {
    // A spans x 100..110, y 0..10; B (turned) x -10..0, y 200..210; both z 0..10.
    const double apart = std::hypot(100.0, 190.0);
    // This face lies at z 10, still within B's z range 0..10, so its occurrence is as far from B
    // as the whole cube is.
    const tag_t topA = FaceNear(cubeA, 5, 5, 10);
    struct Case {
        const char* name;
        tag_t first, second;
        double distance;
    } cases[] = {
        {"two body occurrences", OCC_find_occurrence(occA, cubeA), OCC_find_occurrence(occB, cubeB), apart},
        {"a face occurrence and a body occurrence", OCC_find_occurrence(occA, topA), OCC_find_occurrence(occB, cubeB),
         apart},
        {"the prototypes, each in its own part", cubeA, cubeB, 0.0},
        {"a prototype face against its own body's face", topA, FaceNear(cubeA, 5, 5, 0), 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.first, NULL_TAG);
        ASSERT_NE(c.second, NULL_TAG);
        double p1[3], p2[3];
        ASSERT_EQ(JAUTL_SINGLE_MEASURE_ask_minimum_dist(c.first, c.second, p1, p2), 0);
        // The call returns an error code, so the distance is worked out from the two points it
        // fills in. The tolerance grows with the distance: 1e-6 at 0, about 2.2e-4 at 214.71.
        EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]), c.distance, 1e-6 * (1 + c.distance));
        // Exact comparison works because these rows carry the value of apart unchanged. z is left
        // out, since two bodies can be nearest at any shared height.
        if (c.distance == apart) {
            EXPECT_NEAR(p1[0], 100, 1e-6);
            EXPECT_NEAR(p1[1], 10, 1e-6);
            EXPECT_NEAR(p2[0], 0, 1e-6);
            EXPECT_NEAR(p2[1], 200, 1e-6);
        }
    }
}

TEST_F(SingleMeasure, AnObjectWithoutGeometryIsRefused) {
    double p1[3], p2[3];
    EXPECT_EQ(JAUTL_SINGLE_MEASURE_ask_minimum_dist(NULL_TAG, cubeB, p1, p2), FERREL_ERR_NO_GEOMETRY);
    EXPECT_EQ(JAUTL_SINGLE_MEASURE_ask_minimum_dist(cubeA, NULL_TAG, p1, p2), FERREL_ERR_NO_GEOMETRY);
    EXPECT_EQ(JAUTL_SINGLE_MEASURE_ask_minimum_dist(cubeA, OM_ask_object_tag(partB), p1, p2), FERREL_ERR_NO_GEOMETRY);
}

}  // namespace
