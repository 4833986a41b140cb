// Scales by other factors along the axes (the shrink of a cut plate): a
// plate box keeps exact extents, planar faces and straight edges, also once
// saved and opened again; curves follow; the calls that only place shapes
// refuse such a transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../kernel/kernel_bodies.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_check.h"
#include "vemo/kernel_develop.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

tag_t nuScale_Transform(double l, double w, double h = 1.0) {
    const double m[4][4] = {{l, 0, 0, 0}, {0, w, 0, 0}, {0, 0, h, 0}, {0, 0, 0, 1}};
    tag_t t = NULL_TAG;
    QG_TRANSF_create(m, &t);
    return t;
}

// The body's box extents along x, y, z and its volume.
struct NuScaleSize {
    double x, y, z, volume;
};
NuScaleSize nuScale_Measure(tag_t body) {
    // The box of the vertices: the kernel's box adds its precision.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (tag_t v : kt::Vertices(body)) {
        tag_t point = NULL_TAG;
        double at[3];
        QG_VERTEX_ask_point(v, &point);
        QG_POINT_ask(point, at);
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], at[i]);
            hi[i] = std::max(hi[i], at[i]);
        }
    }
    double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &amount, &mass, cog, moi, &periphery);
    return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], amount};
}

// Every face a plane and every edge a line.
void nuScale_ExpectPlanesAndLines(tag_t body) {
    for (tag_t f : kt::Faces(body)) {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(f, &surf);
        EXPECT_EQ(kt::ClassOf(surf), QG_CLASS_plane) << "face " << f;
    }
    for (tag_t e : kt::Edges(body)) {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(e, &curve);
        EXPECT_EQ(kt::ClassOf(curve), QG_CLASS_line) << "edge " << e;
    }
    logical valid = 0;
    QG_BODY_check(body, &valid);
    EXPECT_TRUE(valid);
}

void nuScale_ExpectRelative(double got, double want) { EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)); }

struct NuScaleCase {
    const char* name;
    double l, w;
};

TEST(NonUniformScale, PlateBoxKeepsExactExtentsPlanesAndLinesAfterReopening) {
    const NuScaleCase cases[] = {
        {"shrink factors 1.001 and 1.002", 1.001, 1.002},
        {"width only", 1.0, 1.002},
        {"length shrunk below 1", 0.995, 1.0},
        {"mirrored length", -1.001, 1.002},
    };
    for (const NuScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        const std::string path = ::testing::TempDir() + "nu_scale_plate.prt";
        PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
        const double k = PART_ask_kernel_scale(part);
        // 2000 x 1000 x 12 (part units) from the origin's corner.
        QG_AXIS2_sf_t frame = kt::Frame(1000 * k, 500 * k, 0);
        tag_t box = NULL_TAG;
        QG_BODY_create_solid_block(2000 * k, 1000 * k, 12 * k, &frame, &box);
        QG_BODY_transform(box, nuScale_Transform(c.l, c.w), 0.0);
        const tag_t object = SOLID_create_free_body(part, box);
        OBJ_set_name(object, "NU_SCALED_PLATE");
        PART_save(part);
        PART_close_all();

        PART_part* reopened = PART_open(path);
        ASSERT_TRUE(reopened);
        std::vector<tag_t> found = OBJ_ask_objects_of_name(reopened, "NU_SCALED_PLATE");
        ASSERT_EQ(found.size(), 1u);
        const tag_t body = SOLID_ask_kernel_body(found[0]);
        const double k2 = PART_ask_kernel_scale(reopened);
        NuScaleSize s = nuScale_Measure(body);
        nuScale_ExpectRelative(s.x / k2, 2000 * std::fabs(c.l));
        nuScale_ExpectRelative(s.y / k2, 1000 * std::fabs(c.w));
        nuScale_ExpectRelative(s.z / k2, 12);
        EXPECT_NEAR(s.volume / (k2 * k2 * k2), 2000 * 1000 * 12 * std::fabs(c.l * c.w), 1e-6 * 2.4e7);
        EXPECT_EQ(kt::Faces(body).size(), 6u);
        EXPECT_EQ(kt::Edges(body).size(), 12u);
        nuScale_ExpectPlanesAndLines(body);
        PART_close_all();
    }
}

TEST(NonUniformScale, CurvesFollowTheScale) {
    // A slanted line stays a line through the scaled points; a circle becomes
    // a B-curve on the scaled ellipse.
    const double from[3] = {1, 2, 0}, dir[3] = {0.6, 0.8, 0};
    tag_t line = NULL_TAG;
    QG_LINE_create(from, dir, &line);
    tag_t moved = NULL_TAG;
    QG_CURVE_make_transformed(line, nuScale_Transform(2.0, 3.0), &moved);
    EXPECT_EQ(kt::ClassOf(moved), QG_CLASS_line);
    for (double t : {0.0, 1.0, 5.0}) {
        // The original point at t, scaled, lies on the moved line.
        double p[3] = {from[0] + t * dir[0], from[1] + t * dir[1], 0};
        double q[3] = {2 * p[0], 3 * p[1], 0};
        double param = 0, on[3];
        QG_CURVE_parameterise_vector(moved, q, &param);
        QG_CURVE_eval(moved, param, 0, on);
        EXPECT_NEAR(std::hypot(on[0] - q[0], on[1] - q[1]), 0.0, 1e-9) << t;
    }

    QG_AXIS2_sf_t frame = kt::Frame(0, 0, 0);
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&frame, 1.0, &circle);
    QG_CURVE_make_transformed(circle, nuScale_Transform(2.0, 0.5), &moved);
    EXPECT_EQ(kt::ClassOf(moved), QG_CLASS_bcurve);
    QG_INTERVAL_t range;
    QG_CURVE_ask_interval(moved, &range);
    for (int i = 0; i <= 8; ++i) {
        double p[3];
        QG_CURVE_eval(moved, range.value[0] + (range.value[1] - range.value[0]) * i / 8.0, 0, p);
        EXPECT_NEAR(p[0] * p[0] / 4 + p[1] * p[1] / 0.25, 1.0, 1e-9) << i;
        EXPECT_NEAR(p[2], 0.0, 1e-12);
    }
}

TEST(NonUniformScale, MatricesAndCallsThatCannotTakeIt) {
    // A flat matrix has no inverse.
    const double flat[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    tag_t t = NULL_TAG;
    EXPECT_EQ(kt::CodeOf([&] { QG_TRANSF_create(flat, &t); }), QG_ERROR_bad_value);
    // A rotation with a uniform scale is no general transform; a scale by
    // other factors is, and reads back as given.
    logical similar = 0;
    QG_TRANSF_is_similarity(nuScale_Transform(2, 2, 2), &similar);
    EXPECT_TRUE(similar);
    const tag_t scale = nuScale_Transform(1.001, 1.002);
    QG_TRANSF_is_similarity(scale, &similar);
    EXPECT_FALSE(similar);
    double back[4][4];
    QG_TRANSF_ask(scale, back);
    EXPECT_DOUBLE_EQ(back[0][0], 1.001);
    EXPECT_DOUBLE_EQ(back[1][1], 1.002);
    EXPECT_DOUBLE_EQ(back[2][2], 1.0);
    // Placing a body by it for a measurement is refused: the body would not
    // be where the measurement says.
    tag_t box = kt::MakeBox();
    EXPECT_EQ(kt::CodeOf([&] {
                  QG_TOPOL_clash_o_t options{};
                  options.o_t_version = 1;
                  int n = 0;
                  QG_TOPOL_clash_t* clashes = nullptr;
                  QG_TOPOL_clash(1, &box, &scale, 1, &box, nullptr, &options, &n, &clashes);
              }),
              QG_ERROR_bad_value);
}

}  // namespace
