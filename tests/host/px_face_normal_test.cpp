// The midpoint and normal of a face, on the face's side, where the assembly
// places it.
#include <gtest/gtest.h>

#include "assembly_geometry_fixture.h"
#include "vemo/assembly_geometry.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

using FaceNormal = HostFx::PlacedCubes;

TEST_F(FaceNormal, MidpointAndNormalWhereTheFaceIsPlaced) {
    struct Case {
        const char* name;
        bool occurrence;
        double x, y, z;     // a point near the face (cube coordinates)
        double point[3];    // answer
        double normal[3];
    } cases[] = {
        {"top of the prototype", false, 5, 5, 10, {5, 5, 10}, {0, 0, 1}},
        {"side of the prototype", false, 10, 5, 5, {10, 5, 5}, {1, 0, 0}},
        // B is turned a quarter about z and moved to (0, 200, 0).
        {"top of the occurrence", true, 5, 5, 10, {-5, 205, 10}, {0, 0, 1}},
        {"side of the occurrence", true, 10, 5, 5, {-5, 210, 5}, {0, 1, 0}},
        {"bottom of the occurrence", true, 5, 5, 0, {-5, 205, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t face = FaceNear(cubeB, c.x, c.y, c.z);
        if (c.occurrence) face = OCC_find_occurrence(occB, face);
        ASSERT_NE(face, NULL_TAG);
        double p[3], n[3];
        ASSERT_EQ(PX_face_ask_normal_at_midpoint(face, p, n), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], c.point[i], 1e-6) << i;
            EXPECT_NEAR(n[i], c.normal[i], 1e-9) << i;
        }
    }
}

TEST_F(FaceNormal, ATagThatIsNoFaceIsRefused) {
    double p[3], n[3];
    for (tag_t t : {NULL_TAG, cubeB, OM_ask_object_tag(partB)})
        EXPECT_EQ(PX_face_ask_normal_at_midpoint(t, p, n), FERREL_ERR_NO_GEOMETRY);
}

}  // namespace
