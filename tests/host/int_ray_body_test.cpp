// Rays cast through bodies where the assembly places them.
#include <gtest/gtest.h>

#include <vector>

#include "assembly_geometry_fixture.h"
#include "vemo/assembly_geometry.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

using RayBody = HostFx::PlacedCubes;

TEST_F(RayBody, HitsNearestFirstWhereTheBodiesArePlaced) {
    // An occurrence tag stands for the cube as placed in the assembly, so rays meet it there,
    // while cubeB itself is still met at 0..10 in its own part.
    const tag_t bodyA = OCC_find_occurrence(occA, cubeA), bodyB = OCC_find_occurrence(occB, cubeB);
    struct Hit {
        double point[3];
        double distance;
    };
    struct Case {
        const char* name;
        std::vector<tag_t> bodies;
        double origin[3], direction[3];
        std::vector<Hit> hits;
        tag_t partOcc;  // of the faces hit (0: prototypes)
    } cases[] = {
        // B is turned a quarter about z and moved to (0, 200, 0): x -10..0, y 200..210.
        {"through the turned occurrence", {bodyA, bodyB}, {-5, 100, 5}, {0, 1, 0},
         {{{-5, 200, 5}, 100}, {{-5, 210, 5}, 110}}, occB},
        {"through the moved occurrence", {bodyB, bodyA}, {0, 5, 5}, {1, 0, 0},
         {{{100, 5, 5}, 100}, {{110, 5, 5}, 110}}, occA},
        {"through the prototype in its own part", {cubeB}, {5, 5, -10}, {0, 0, 1},
         {{{5, 5, 0}, 10}, {{5, 5, 10}, 20}}, NULL_TAG},
        {"away from every body", {bodyA, bodyB}, {-5, 100, 5}, {0, -1, 0}, {}, NULL_TAG},
    };
    // The first ray starts at y 100, enters B at 200 and leaves at 210, giving distances 100 and
    // 110, and misses A at x 100..110. The last has B behind its origin, so it finds nothing,
    // which still counts as success.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<INT_ray_hit_s> hits;
        ASSERT_EQ(INT_ray_body(static_cast<int>(c.bodies.size()), c.bodies.data(), c.origin, c.direction, &hits), 0);
        ASSERT_EQ(hits.size(), c.hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_NEAR(hits[i].distance, c.hits[i].distance, 1e-6);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(hits[i].point[k], c.hits[i].point[k], 1e-6) << i << " " << k;
            EXPECT_NE(hits[i].face, NULL_TAG);
            // Faces come back at the level of the body given: face occurrences for a body
            // occurrence, prototype faces with no part occurrence for a prototype.
            EXPECT_EQ(OCC_ask_part_occ(hits[i].face), c.partOcc);
        }
    }
}

TEST_F(RayBody, ATagThatIsNoBodyIsRefused) {
    const double origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
    // The vector starts with one entry so that the first refusal shows old hits being dropped.
    std::vector<INT_ray_hit_s> hits(1);
    // The face has geometry a ray could meet, yet it is refused because it is not a body.
    for (tag_t t : {NULL_TAG, OM_ask_object_tag(partB), FaceNear(cubeB, 5, 5, 10)}) {
        EXPECT_EQ(INT_ray_body(1, &t, origin, direction, &hits), FERREL_ERR_NO_GEOMETRY);
        EXPECT_TRUE(hits.empty());
    }
}

}  // namespace
