// Sheet metal with bends of both senses: an S-bent plate (up round one bend,
// back round the other) develops to its flat lengths and each bend's neutral
// length, whichever side and end it is flattened from, with each bend's own
// bend data; curves across the bends keep their developed lengths and land
// where the flat pattern puts them. Measured on the saved and reopened part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_check.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"

namespace {

const double sm2Fx_Pi = 3.14159265358979323846;
const double sm2Fx_K = 0.333;

// The S plate (xy profile swept `depth` along z): flange a along x from -a
// to 0 with its underside on y = 0; bend 1 of inner radius r1 turning up
// about (0, r1 + t); a straight rise m; bend 2 of inner radius r2 turning
// back to +x about (r1 + t + r2, r1 + t + m); flange c along x. The
// underside of flange a, the outside of bend 1, the rise's right side, the
// inside of bend 2 and the underside of flange c are one side.
struct Sm2FxS {
    double a = 400, m = 200, c = 300, r1 = 50, r2 = 30, t = 10, depth = 200;
    double cy1() const { return r1 + t; }
    double cx2() const { return r1 + t + r2; }
    double y2() const { return cy1() + m + r2; }  // underside of flange c
};

tag_t sm2Fx_Line(double x0, double y0, double x1, double y1, QG_INTERVAL_t* range) {
    const double at[3] = {x0, y0, 0};
    double d[3] = {x1 - x0, y1 - y0, 0};
    const double len = std::hypot(d[0], d[1]);
    d[0] /= len;
    d[1] /= len;
    tag_t line = NULL_TAG;
    QG_LINE_create(at, d, &line);
    range->value[0] = 0;
    range->value[1] = len;
    return line;
}

tag_t sm2Fx_Arc(double cx, double cy, double z, double r, double a0, double a1, QG_INTERVAL_t* range) {
    QG_AXIS2_sf_t f{};
    f.location[0] = cx;
    f.location[1] = cy;
    f.location[2] = z;
    f.axis[2] = 1;
    f.ref_direction[0] = 1;
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&f, r, &circle);
    range->value[0] = std::min(a0, a1);
    range->value[1] = std::max(a0, a1);
    return circle;
}

tag_t sm2Fx_SPlate(const Sm2FxS& s) {
    const double h = sm2Fx_Pi / 2, cy1 = s.cy1(), cx2 = s.cx2(), y2 = s.y2(), xe = cx2 + s.c;
    std::vector<QG_INTERVAL_t> iv(12);
    std::vector<tag_t> curves = {
        sm2Fx_Line(-s.a, 0, 0, 0, &iv[0]),
        sm2Fx_Arc(0, cy1, 0, s.r1 + s.t, -h, 0, &iv[1]),
        sm2Fx_Line(s.r1 + s.t, cy1, s.r1 + s.t, cy1 + s.m, &iv[2]),
        sm2Fx_Arc(cx2, cy1 + s.m, 0, s.r2, h, 2 * h, &iv[3]),
        sm2Fx_Line(cx2, y2, xe, y2, &iv[4]),
        sm2Fx_Line(xe, y2, xe, y2 + s.t, &iv[5]),
        sm2Fx_Line(xe, y2 + s.t, cx2, y2 + s.t, &iv[6]),
        sm2Fx_Arc(cx2, cy1 + s.m, 0, s.r2 + s.t, h, 2 * h, &iv[7]),
        sm2Fx_Line(s.r1, cy1 + s.m, s.r1, cy1, &iv[8]),
        sm2Fx_Arc(0, cy1, 0, s.r1, -h, 0, &iv[9]),
        sm2Fx_Line(0, s.t, -s.a, s.t, &iv[10]),
        sm2Fx_Line(-s.a, s.t, -s.a, 0, &iv[11]),
    };
    const double path[3] = {0, 0, s.depth};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), iv.data(), path, &body);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    return body;
}

// The face of the body whose surface passes nearest the position, and its
// edge whose middle lies nearest another.
tag_t sm2Fx_FaceNear(tag_t body, const double at[3]) {
    tag_t best = NULL_TAG;
    double d = 1e300;
    for (tag_t f : kt::Faces(body)) {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(f, &surf);
        double uv[2], p[3];
        if (kt::CodeOf([&] { QG_SURF_parameterise_vector(surf, at, uv); }) != 0) continue;
        QG_SURF_eval(surf, uv[0], uv[1], 0, 0, false, p);
        const double di = std::hypot(std::hypot(p[0] - at[0], p[1] - at[1]), p[2] - at[2]);
        if (di < d) {
            d = di;
            best = f;
        }
    }
    return best;
}

tag_t sm2Fx_EdgeNear(tag_t face, const double at[3]) {
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(face, &n, &edges);
    tag_t best = NULL_TAG;
    double d = 1e300;
    for (int i = 0; i < n; ++i) {
        tag_t c = NULL_TAG;
        QG_EDGE_ask_curve(edges[i], &c);
        if (!c) continue;
        QG_INTERVAL_t range;
        QG_CURVE_ask_interval(c, &range);
        double p[3];
        QG_CURVE_eval(c, 0.5 * (range.value[0] + range.value[1]), 0, p);
        const double di = std::hypot(std::hypot(p[0] - at[0], p[1] - at[1]), p[2] - at[2]);
        if (di < d) {
            d = di;
            best = edges[i];
        }
    }
    SM_free(edges);
    return best;
}

tag_t sm2Fx_SavedAndReopened(tag_t body, const char* file) {
    const std::string path = ::testing::TempDir() + file;
    PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    OBJ_set_name(SOLID_create_free_body(part, body), "SM2_FLAT");
    PART_save(part);
    PART_close_all();
    PART_part* reopened = PART_open(path);
    std::vector<tag_t> found = OBJ_ask_objects_of_name(reopened, "SM2_FLAT");
    return found.size() == 1 ? SOLID_ask_kernel_body(found[0]) : NULL_TAG;
}

double sm2Fx_Length(tag_t curve) {
    QG_INTERVAL_t r;
    QG_CURVE_ask_interval(curve, &r);
    double len = 0;
    QG_CURVE_find_length(curve, r, &len);
    return len;
}

// A bounded copy of a curve over the interval.
tag_t sm2Fx_Bounded(tag_t curve, QG_INTERVAL_t range) {
    tag_t bounded = NULL_TAG;
    double achieved = 0;
    QG_CURVE_make_bcurve(curve, range, nullptr, &bounded, &achieved);
    QG_ENTITY_delete(1, &curve);
    return bounded;
}

class SheetMetalSBend : public ::testing::Test {
protected:
    void SetUp() override { PART_close_all(); }
    void TearDown() override { PART_close_all(); }
};

TEST_F(SheetMetalSBend, DevelopsEachBendToItsNeutralLength) {
    const Sm2FxS s;
    const double bend1 = sm2Fx_Pi / 2 * (s.r1 + sm2Fx_K * s.t), bend2 = sm2Fx_Pi / 2 * (s.r2 + sm2Fx_K * s.t);
    const double width = s.a + s.m + s.c + bend1 + bend2;
    const double z = s.depth / 2;
    const struct {
        const char* name;
        double base[3];  // on the base face
        double edge[3];  // near the middle of the base edge
        bool bend1BaseInside;
    } cases[] = {
        {"from flange a's underside", {-s.a / 2, 0, z}, {-s.a, 0, z}, false},
        {"from flange a's upper side", {-s.a / 2, s.t, z}, {-s.a, s.t, z}, true},
        {"from flange c's underside, the far end", {s.cx2() + s.c / 2, s.y2(), z}, {s.cx2() + s.c, s.y2(), z}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        const tag_t body = sm2Fx_SPlate(s);
        const tag_t face = sm2Fx_FaceNear(body, c.base);
        double thickness = 0;
        ASSERT_EQ(ZAN_WRAP_convert_to_SM(body, face, 3.0, 3.0, 0.03, sm2Fx_K, SBSM_ALGORITHM_current, &thickness), 0);
        EXPECT_NEAR(thickness, s.t, 1e-9 * s.t);
        int version = 0;
        ASSERT_EQ(SBSM_UTIL_get_feature_alg_ver_for_preview(SBSM_FEATURE_flatten_as_solid, &version), 0);
        ASSERT_EQ(SBSM_UTIL_FlattenAsSolid(body, sm2Fx_EdgeNear(face, c.edge), version, SBSM_TREATMENT_none,
                                           SBSM_TREATMENT_none, 0.0, 0.0, 0, SBSM_TREATMENT_none, 0.0, 0.0, 0, 1),
                  0);
        const tag_t flat = sm2Fx_SavedAndReopened(body, "sm2_sbend.prt");
        ASSERT_NE(flat, NULL_TAG);
        logical valid = 0;
        QG_BODY_check(flat, &valid);
        EXPECT_TRUE(valid);
        // Its extents across the largest face (the thickness), along z (the
        // depth) and across both (the developed width).
        tag_t top = NULL_TAG;
        double topArea = 0;
        for (tag_t f : kt::Faces(flat)) {
            double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
            QG_TOPOL_eval_mass_props(1, &f, 0.0, nullptr, &amount, &mass, cog, moi, &periphery);
            if (amount > topArea) {
                topArea = amount;
                top = f;
            }
        }
        double n[3];
        kt::Normal(top, n);
        const double w[3] = {n[1], -n[0], 0}, zAxis[3] = {0, 0, 1};
        const double* axes[3] = {n, w, zAxis};
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (tag_t v : kt::Vertices(flat)) {
            tag_t point = NULL_TAG;
            double at[3];
            QG_VERTEX_ask_point(v, &point);
            QG_POINT_ask(point, at);
            for (int i = 0; i < 3; ++i) {
                const double d = at[0] * axes[i][0] + at[1] * axes[i][1] + at[2] * axes[i][2];
                lo[i] = std::min(lo[i], d);
                hi[i] = std::max(hi[i], d);
            }
        }
        EXPECT_NEAR(n[2], 0.0, 1e-9);
        EXPECT_NEAR(hi[0] - lo[0], s.t, 1e-6 * s.t);
        EXPECT_NEAR(hi[1] - lo[1], width, 1e-6 * width);
        EXPECT_NEAR(hi[2] - lo[2], s.depth, 1e-6 * s.depth);
        double volume = 0, mass = 0, cog[3], moi[9], periphery = 0;
        QG_TOPOL_eval_mass_props(1, &flat, 0.0, nullptr, &volume, &mass, cog, moi, &periphery);
        EXPECT_NEAR(volume, width * s.depth * s.t, 1e-6 * width * s.depth * s.t);

        // Each bend keeps its own data: its radius and which side is inside.
        std::vector<SBSM_bend_line_s> bends;
        ASSERT_EQ(SBSM_UTIL_ask_bend_lines(flat, &bends), 0);
        ASSERT_EQ(bends.size(), 2u);
        std::sort(bends.begin(), bends.end(), [](const SBSM_bend_line_s& x, const SBSM_bend_line_s& y) {
            return x.data.inner_radius > y.data.inner_radius;
        });
        const double radii[2] = {s.r1, s.r2};
        const bool baseInside[2] = {c.bend1BaseInside, !c.bend1BaseInside};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(bends[i].data.angle, sm2Fx_Pi / 2, 1e-9) << i;
            EXPECT_NEAR(bends[i].data.inner_radius, radii[i], 1e-9) << i;
            EXPECT_EQ((bends[i].data.flags & SBSM_BEND_FLAG_up) != 0, baseInside[i]) << i;
            EXPECT_NEAR(std::hypot(std::hypot(bends[i].end[0] - bends[i].start[0], bends[i].end[1] - bends[i].start[1]),
                                   bends[i].end[2] - bends[i].start[2]),
                        s.depth, 1e-6 * s.depth)
                << i;
        }
        // The bend lines lie the developed lengths from flange a's end.
        const double fromA[2] = {s.a + bend1 / 2, s.a + bend1 + s.m + bend2 / 2};
        const double wAt0 = bends[0].start[0] * w[0] + bends[0].start[1] * w[1];
        const double wAt1 = bends[1].start[0] * w[0] + bends[1].start[1] * w[1];
        // Flange a's end of the flat pattern: the one nearer bend 1's line.
        const double endA = std::fabs(wAt0 - lo[1]) < std::fabs(wAt0 - hi[1]) ? lo[1] : hi[1];
        EXPECT_NEAR(std::fabs(wAt0 - endA), fromA[0], 1e-6 * width);
        EXPECT_NEAR(std::fabs(wAt1 - endA), fromA[1], 1e-6 * width);
        PART_close_all();
    }
}

TEST_F(SheetMetalSBend, CurvesAcrossBothBendsKeepTheirDevelopedLengths) {
    // On the side of flange a's underside (outside of bend 1, inside of bend
    // 2), at depth 100: round bend 1, round bend 2, and along flange c to its end.
    const Sm2FxS s;
    const double h = sm2Fx_Pi / 2, z = 100;
    const tag_t body = sm2Fx_SPlate(s);
    const double base[3] = {-s.a / 2, 0, z}, edge[3] = {-s.a, 0, z};
    const tag_t face = sm2Fx_FaceNear(body, base);
    double thickness = 0;
    ASSERT_EQ(ZAN_WRAP_convert_to_SM(body, face, 3.0, 3.0, 0.03, sm2Fx_K, SBSM_ALGORITHM_current, &thickness), 0);
    QG_INTERVAL_t r1, r2, r3;
    const tag_t arc1 = sm2Fx_Arc(0, s.cy1(), z, s.r1 + s.t, -h, 0, &r1);
    const tag_t arc2 = sm2Fx_Arc(s.cx2(), s.cy1() + s.m, z, s.r2, h, 2 * h, &r2);
    const double from[3] = {s.cx2(), s.y2(), z}, along[3] = {1, 0, 0};
    tag_t line = NULL_TAG;
    QG_LINE_create(from, along, &line);
    r3.value[0] = 0;
    r3.value[1] = s.c;
    std::vector<tag_t> curves = {sm2Fx_Bounded(arc1, r1), sm2Fx_Bounded(arc2, r2), sm2Fx_Bounded(line, r3)};
    ASSERT_EQ(SBSM_UTIL_AddGeometryToUnfold(body, 3, curves.data(), 1e-6), 0);
    int version = 0;
    SBSM_UTIL_get_feature_alg_ver_for_preview(SBSM_FEATURE_flatten_as_solid, &version);
    ASSERT_EQ(SBSM_UTIL_FlattenAsSolid(body, sm2Fx_EdgeNear(face, edge), version, SBSM_TREATMENT_none,
                                       SBSM_TREATMENT_none, 0.0, 0.0, 0, SBSM_TREATMENT_none, 0.0, 0.0, 0, 1),
              0);
    int n = 0;
    tag_t* unfolded = nullptr;
    ASSERT_EQ(SBSM_UTIL_GetAddedUnfoldedGeometry(body, &n, &unfolded), 0);
    ASSERT_EQ(n, 3);
    const double bend1 = h * (s.r1 + sm2Fx_K * s.t), bend2 = h * (s.r2 + sm2Fx_K * s.t);
    EXPECT_NEAR(sm2Fx_Length(unfolded[0]), bend1, 1e-6 * bend1);
    EXPECT_NEAR(sm2Fx_Length(unfolded[1]), bend2, 1e-6 * bend2);
    EXPECT_NEAR(sm2Fx_Length(unfolded[2]), s.c, 1e-6 * s.c);
    // Flange a stays where it lay (y = 0 underside, along x from -a): the
    // curves lie on y = 0, one after the other along x at their developed places.
    const double starts[3] = {0, bend1 + s.m, bend1 + s.m + bend2};
    for (int i = 0; i < n; ++i) {
        QG_INTERVAL_t r;
        QG_CURVE_ask_interval(unfolded[i], &r);
        double lowX = 1e300;
        for (int k = 0; k <= 4; ++k) {
            double p[3];
            QG_CURVE_eval(unfolded[i], r.value[0] + (r.value[1] - r.value[0]) * k / 4, 0, p);
            EXPECT_NEAR(p[1], 0, 1e-6) << "curve " << i;
            EXPECT_NEAR(p[2], z, 1e-6) << "curve " << i;
            lowX = std::min(lowX, p[0]);
        }
        EXPECT_NEAR(lowX, starts[i], 1e-6 * (s.a + s.c)) << "curve " << i;
    }
    SM_free(unfolded);
}

}  // namespace
