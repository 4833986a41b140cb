// An assembly of two placed cubes for the tests of geometry measured where
// the assembly places it.
#pragma once
#include <gtest/gtest.h>

#include "vemo/part.h"
#include "vemo/types.h"

namespace HostFx {

// Root part "ship" (mm) with two components, each a part holding a 10 mm
// cube with its lowest corner at its origin: part A placed at (100, 0, 0),
// part B turned a quarter about z (x onto y) and placed at (0, 200, 0).
class PlacedCubes : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The face of a cube body whose midpoint is nearest the point (the
    // cube's own coordinates, mm).
    static tag_t FaceNear(tag_t body, double x, double y, double z);

    Vemo::PART_part* ship = nullptr;
    Vemo::PART_part* partA = nullptr;
    Vemo::PART_part* partB = nullptr;
    tag_t cubeA = NULL_TAG, cubeB = NULL_TAG;  // prototypes
    tag_t occA = NULL_TAG, occB = NULL_TAG;    // part occurrences
};

}  // namespace HostFx
