// Points along a curve of a part, for tests that measure where a curve runs.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/object.h"

namespace keelform_test {

// `n` points (part units) evenly spaced in parameter along the curve, ends
// included; none (and a failed expectation) for a tag that has no curve.
inline std::vector<std::array<double, 3>> PointsAlongCurve(tag_t curve, int n) {
    std::vector<std::array<double, 3>> out;
    EVC_p_t evaluator = nullptr;
    EXPECT_EQ(0, EVC_initialize(curve, &evaluator));
    if (!evaluator) return out;
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    for (int i = 0; i < n; ++i) {
        std::array<double, 3> p{};
        EVC_evaluate(evaluator, 0, limits[0] + (limits[1] - limits[0]) * i / (n - 1), p.data(), nullptr);
        out.push_back(p);
    }
    EVC_free(evaluator);
    return out;
}

// The curves of the part (lines, arcs, conics and splines), type by type.
inline std::vector<tag_t> CurvesOfPart(const Vemo::PART_part* part) {
    std::vector<tag_t> out;
    for (int type : {OBJ_TYPE_LINE, OBJ_TYPE_CIRCLE, OBJ_TYPE_CONIC, OBJ_TYPE_SPLINE})
        for (tag_t t : OBJ_ask_objects_of_type(part, type)) out.push_back(t);
    return out;
}

}  // namespace keelform_test
