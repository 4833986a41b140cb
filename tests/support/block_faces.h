// A block feature built in a part for tests that need plain flat faces.
#pragma once
#include <gtest/gtest.h>

#include "vemo/body_feature_builders.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/modeling_measure.h"

namespace keelform_test {

// The top face (z = 100) of a new block 1000 x 500 x 100 at the origin;
// NULL_TAG (and a failed expectation) when the block cannot be made.
inline tag_t TopFaceOfBlock(Vemo::CM_part* cm) {
    using namespace Vemo;
    BLOCK_FEAT_BUILDER* b = BLOCK_FEAT_BUILDER::Create(cm, nullptr);
    const double o[3] = {0, 0, 0}, c[3] = {1000, 500, 100};
    b->SetOriginPoint(o);
    b->SetPointXcYcZc(c);
    FEATURE_RECORD* block = nullptr;
    EXPECT_EQ(b->commit_feature(&block), 0);
    JAX_destroy_builder(b);
    if (!block) return NULL_TAG;
    for (tag_t f : BODY_ask_faces(FREC_ask_body(block))) {
        double p[3], n[3];
        if (MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), p, n) && n[2] > 0.9) return f;
    }
    return NULL_TAG;
}

}  // namespace keelform_test
