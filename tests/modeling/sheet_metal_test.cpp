// Sheet metal: plates of one thickness converted, flattened into flat
// patterns whose widths are the developed neutral lengths, with their bend
// data and carried curves, proven on the flat bodies of a saved and reopened
// part; and what the conversion and the flatten refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "../kernel/kernel_bodies.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_check.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"

namespace {

const double smFx_Pi = 3.14159265358979323846;
const double smFx_K = 0.333;

// A profile member: a line from a to b, or an arc about the z axis through
// `centre` of radius r from angle a0 to a1.
struct SmFxMember {
    bool arc;
    double a[3], b[3];
    double centre[3], r, a0, a1;
};

// A solid swept along z by `depth` from a closed profile in the xy plane.
tag_t smFx_Sweep(const std::vector<SmFxMember>& members, double depth) {
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    for (const SmFxMember& m : members) {
        tag_t c = NULL_TAG;
        QG_INTERVAL_t range;
        if (m.arc) {
            QG_AXIS2_sf_t f{};
            std::copy(m.centre, m.centre + 3, f.location);
            f.axis[2] = 1;
            f.ref_direction[0] = 1;
            QG_CIRCLE_create(&f, m.r, &c);
            range.value[0] = m.a0;
            range.value[1] = m.a1;
        } else {
            double d[3] = {m.b[0] - m.a[0], m.b[1] - m.a[1], m.b[2] - m.a[2]};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (double& x : d) x /= len;
            QG_LINE_create(m.a, d, &c);
            range.value[0] = 0;
            range.value[1] = len;
        }
        curves.push_back(c);
        intervals.push_back(range);
    }
    const double path[3] = {0, 0, depth};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), intervals.data(), path, &body);
    return body;
}

SmFxMember smFx_Line(double x0, double y0, double x1, double y1) { return {false, {x0, y0, 0}, {x1, y1, 0}, {}, 0, 0, 0}; }
SmFxMember smFx_Arc(double cx, double cy, double r, double a0, double a1) {
    return {true, {}, {}, {cx, cy, 0}, r, a0, a1};
}

// A cylindrical plate: inner radius r, thickness t, `angle` about z, `depth` long.
tag_t smFx_CylinderPlate(double r, double t, double angle, double depth) {
    const double c = std::cos(angle), s = std::sin(angle);
    return smFx_Sweep({smFx_Line(r, 0, r + t, 0), smFx_Arc(0, 0, r + t, 0, angle),
                       smFx_Line((r + t) * c, (r + t) * s, r * c, r * s), smFx_Arc(0, 0, r, 0, angle)},
                      depth);
}

// An L-bent plate: flange a along x (straight part), a quarter bend of inner
// radius r, flange b along y (straight part); thickness t, `depth` wide.
// The inner side faces +y on flange a.
tag_t smFx_LPlate(double a, double b, double r, double t, double depth) {
    // Flange a from x = -a to 0 at y in [0, t]... with the bend centre at (0, r + t).
    const double cy = r + t;
    return smFx_Sweep({smFx_Line(-a, 0, 0, 0), smFx_Arc(0, cy, r + t, -smFx_Pi / 2, 0),
                       smFx_Line(r + t, cy, r + t, cy + b), smFx_Line(r + t, cy + b, r, cy + b),
                       smFx_Line(r, cy + b, r, cy), smFx_Arc(0, cy, r, -smFx_Pi / 2, 0), smFx_Line(0, t, -a, t),
                       smFx_Line(-a, t, -a, 0)},
                      depth);
}

// The face of the body whose middle is nearest the position; and its
// straight edge nearest another.
tag_t smFx_FaceNear(tag_t body, double x, double y, double z) {
    const double at[3] = {x, y, z};
    tag_t best = NULL_TAG;
    double d = 1e300;
    for (tag_t f : kt::Faces(body)) {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(f, &surf);
        double uv[2], p[3];
        // Only the surface through the position parameterises it.
        if (kt::CodeOf([&] { QG_SURF_parameterise_vector(surf, at, uv); }) != 0) continue;
        QG_SURF_eval(surf, uv[0], uv[1], 0, 0, false, p);
        const double di = std::hypot(std::hypot(p[0] - x, p[1] - y), p[2] - z);
        if (di < d) {
            d = di;
            best = f;
        }
    }
    return best;
}

double smFx_Volume(tag_t body) {
    double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &amount, &mass, cog, moi, &periphery);
    return amount;
}

// A straight edge of a face whose middle is nearest the position.
tag_t smFx_EdgeNear(tag_t face, double x, double y, double z) {
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(face, &n, &edges);
    tag_t best = NULL_TAG;
    double d = 1e300;
    for (int i = 0; i < n; ++i) {
        tag_t c = NULL_TAG;
        QG_EDGE_ask_curve(edges[i], &c);
        QG_INTERVAL_t range;
        if (!c) continue;
        QG_CURVE_ask_interval(c, &range);
        double p[3];
        QG_CURVE_eval(c, 0.5 * (range.value[0] + range.value[1]), 0, p);
        const double di = std::hypot(std::hypot(p[0] - x, p[1] - y), p[2] - z);
        if (di < d) {
            d = di;
            best = edges[i];
        }
    }
    SM_free(edges);
    return best;
}

void smFx_Flatten(tag_t body, tag_t baseFace, tag_t baseEdge, double* thickness) {
    ASSERT_EQ(ZAN_WRAP_convert_to_SM(body, baseFace, 3.0, 3.0, 0.03, smFx_K, SBSM_ALGORITHM_current, thickness), 0);
    int version = 0;
    ASSERT_EQ(SBSM_UTIL_get_feature_alg_ver_for_preview(SBSM_FEATURE_flatten_as_solid, &version), 0);
    ASSERT_EQ(SBSM_UTIL_FlattenAsSolid(body, baseEdge, version, SBSM_TREATMENT_none, SBSM_TREATMENT_none, 0.0, 0.0,
                                       0, SBSM_TREATMENT_none, 0.0, 0.0, 0, 1),
              0);
}

// Saves the body as a free body of a new part and gives back its kernel body
// in the reopened part.
tag_t smFx_SavedAndReopened(tag_t body, const char* file) {
    const std::string path = ::testing::TempDir() + file;
    PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    OBJ_set_name(SOLID_create_free_body(part, body), "SM_FLAT");
    PART_save(part);
    PART_close_all();
    PART_part* reopened = PART_open(path);
    std::vector<tag_t> found = OBJ_ask_objects_of_name(reopened, "SM_FLAT");
    return found.size() == 1 ? SOLID_ask_kernel_body(found[0]) : NULL_TAG;
}

class SheetMetalFlatten : public ::testing::Test {
protected:
    void SetUp() override { PART_close_all(); }
    void TearDown() override { PART_close_all(); }
};

TEST_F(SheetMetalFlatten, DevelopedWidthsAndVolumesAreTheNeutralLengths) {
    struct Case {
        const char* name;
        std::function<tag_t()> make;
        double base[3];  // a point near the middle of the base face
        double edge[3];  // near the middle of the base edge
        double t, width, depth;
        int bends;
    };
    const double R = 1000, t = 10, L = 500;
    const Case cases[] = {
        {"cylinder R 1000, t 10, 60 degrees, base face inside",
         [&] { return smFx_CylinderPlate(R, t, smFx_Pi / 3, L); },
         {R * std::cos(smFx_Pi / 6), R * std::sin(smFx_Pi / 6), L / 2},
         {R, 0, L / 2}, t, smFx_Pi / 3 * (R + smFx_K * t), L, 0},
        {"cylinder, base face outside",
         [&] { return smFx_CylinderPlate(R, t, smFx_Pi / 3, L); },
         {(R + t) * std::cos(smFx_Pi / 6), (R + t) * std::sin(smFx_Pi / 6), L / 2},
         {R + t, 0, L / 2}, t, smFx_Pi / 3 * (R + smFx_K * t), L, 0},
        {"L: flanges 500 and 300, inner radius 50, base on the inner side",
         [] { return smFx_LPlate(500, 300, 50, 10, 200); },
         {-250, 10, 100}, {-500, 10, 100}, 10, 800 + smFx_Pi / 2 * (50 + smFx_K * 10), 200, 1},
        {"L, base on the outer side",
         [] { return smFx_LPlate(500, 300, 50, 10, 200); },
         {-250, 0, 100}, {-500, 0, 100}, 10, 800 + smFx_Pi / 2 * (50 + smFx_K * 10), 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        tag_t body = c.make();
        tag_t face = smFx_FaceNear(body, c.base[0], c.base[1], c.base[2]);
        tag_t edge = smFx_EdgeNear(face, c.edge[0], c.edge[1], c.edge[2]);
        double thickness = 0;
        smFx_Flatten(body, face, edge, &thickness);
        EXPECT_NEAR(thickness, c.t, 1e-9 * c.t);
        const tag_t flat = smFx_SavedAndReopened(body, "sm_flat.prt");
        ASSERT_NE(flat, NULL_TAG);
        logical valid = 0;
        QG_BODY_check(flat, &valid);
        EXPECT_TRUE(valid);
        // Flat: its extents across its largest face's normal n, along the
        // depth (z, which the unroll keeps) and across both (n x z) are the
        // thickness, the depth and the developed width.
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
        const double w[3] = {n[1], -n[0], 0};
        const double* axes[3] = {n, w, nullptr};
        const double z[3] = {0, 0, 1};
        axes[2] = z;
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
        EXPECT_NEAR(hi[0] - lo[0], c.t, 1e-6 * c.t);
        EXPECT_NEAR(hi[1] - lo[1], c.width, 1e-6 * c.width);
        EXPECT_NEAR(hi[2] - lo[2], c.depth, 1e-6 * c.depth);
        EXPECT_NEAR(smFx_Volume(flat), c.width * c.depth * c.t, 1e-6 * c.width * c.depth * c.t);
        std::vector<SBSM_bend_line_s> bends;
        SBSM_UTIL_ask_bend_lines(flat, &bends);
        // A plate bent all over is one bend too.
        EXPECT_EQ(static_cast<int>(bends.size()), c.bends == 0 ? 1 : c.bends);
        PART_close_all();
    }
}

TEST_F(SheetMetalFlatten, BendDataOfTheLPlateAfterReopening) {
    tag_t body = smFx_LPlate(500, 300, 50, 10, 200);
    tag_t face = smFx_FaceNear(body, -250, 10, 100);  // inner side
    double thickness = 0;
    smFx_Flatten(body, face, smFx_EdgeNear(face, -500, 10, 100), &thickness);
    const tag_t flat = smFx_SavedAndReopened(body, "sm_bend_data.prt");
    std::vector<SBSM_bend_line_s> bends;
    ASSERT_EQ(SBSM_UTIL_ask_bend_lines(flat, &bends), 0);
    ASSERT_EQ(bends.size(), 1u);
    const SBSM_bend_line_s& b = bends[0];
    EXPECT_NEAR(b.data.angle, smFx_Pi / 2, 1e-9);
    EXPECT_NEAR(b.data.inner_radius, 50, 1e-9);
    EXPECT_NEAR(b.data.outer_radius, 60, 1e-9);
    EXPECT_DOUBLE_EQ(b.data.k_factor, smFx_K);
    EXPECT_EQ(b.data.flags & SBSM_BEND_FLAG_up, SBSM_BEND_FLAG_up);  // the base side is inside the bend
    EXPECT_EQ(b.data.layer, 1);
    EXPECT_EQ(b.faces.size(), 2u);  // the flat strip on each side
    // The bend line runs across the plate's depth, the developed half bend
    // from the first flange's 500.
    EXPECT_NEAR(std::hypot(std::hypot(b.end[0] - b.start[0], b.end[1] - b.start[1]), b.end[2] - b.start[2]), 200,
                1e-6 * 200);
    int sides = 0;
    for (tag_t f : b.faces) {
        SBSM_bend_data_s d;
        ASSERT_TRUE(SBSM_UTIL_ask_face_bend_data(f, &d));
        sides |= 1 << d.side;
    }
    EXPECT_EQ(sides, (1 << SBSM_SIDE_inner) | (1 << SBSM_SIDE_outer));
    // A face of a flange carries none.
    SBSM_bend_data_s none;
    int flangeFaces = 0;
    for (tag_t f : kt::Faces(flat))
        if (!SBSM_UTIL_ask_face_bend_data(f, &none)) ++flangeFaces;
    EXPECT_EQ(flangeFaces, static_cast<int>(kt::Faces(flat).size()) - 2);
}

TEST_F(SheetMetalFlatten, CurvesOnTheSkinAreCarriedOntoTheFlatTop) {
    // On the inner side of the L: a ruling of the bend (along its axis) and a
    // path across the bend at depth 100 (flange line, quarter arc, flange line).
    tag_t body = smFx_LPlate(500, 300, 50, 10, 200);
    tag_t face = smFx_FaceNear(body, -250, 10, 100);
    double thickness = 0;
    ASSERT_EQ(ZAN_WRAP_convert_to_SM(body, face, 3.0, 3.0, 0.03, smFx_K, SBSM_ALGORITHM_current, &thickness), 0);
    const double s45 = std::sqrt(0.5);
    auto line = [](double x0, double y0, double z0, double x1, double y1, double z1) {
        double d[3] = {x1 - x0, y1 - y0, z1 - z0};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& x : d) x /= len;
        const double at[3] = {x0, y0, z0};
        tag_t l = NULL_TAG;
        QG_LINE_create(at, d, &l);
        QG_INTERVAL_t range = {{0, len}};
        tag_t bounded = NULL_TAG;
        double achieved = 0;
        QG_CURVE_make_bcurve(l, range, nullptr, &bounded, &achieved);
        return bounded;
    };
    // The bend centre is at (0, 60); the inner radius 50.
    const tag_t ruling = line(50 * s45, 60 - 50 * s45, 20, 50 * s45, 60 - 50 * s45, 180);
    tag_t arc = NULL_TAG, arcPiece = NULL_TAG;
    QG_AXIS2_sf_t f{};
    f.location[1] = 60;
    f.location[2] = 100;
    f.axis[2] = 1;
    f.ref_direction[0] = 1;
    QG_CIRCLE_create(&f, 50, &arc);
    QG_INTERVAL_t quarter = {{-smFx_Pi / 2, 0}};
    double achieved = 0;
    QG_CURVE_make_bcurve(arc, quarter, nullptr, &arcPiece, &achieved);
    const tag_t across[] = {line(-400, 10, 100, 0, 10, 100), arcPiece, line(50, 60, 100, 50, 260, 100)};
    std::vector<tag_t> curves = {ruling, across[0], across[1], across[2]};
    ASSERT_EQ(SBSM_UTIL_AddGeometryToUnfold(body, 4, curves.data(), 1e-6), 0);
    int version = 0;
    SBSM_UTIL_get_feature_alg_ver_for_preview(SBSM_FEATURE_flatten_as_solid, &version);
    ASSERT_EQ(SBSM_UTIL_FlattenAsSolid(body, smFx_EdgeNear(face, -500, 10, 100), version, SBSM_TREATMENT_none,
                                       SBSM_TREATMENT_none, 0.0, 0.0, 0, SBSM_TREATMENT_none, 0.0, 0.0, 0, 1),
              0);
    int n = 0;
    tag_t* unfolded = nullptr;
    ASSERT_EQ(SBSM_UTIL_GetAddedUnfoldedGeometry(body, &n, &unfolded), 0);
    ASSERT_EQ(n, 4);
    auto length = [](tag_t c) {
        QG_INTERVAL_t r;
        QG_CURVE_ask_interval(c, &r);
        double len = 0;
        QG_CURVE_find_length(c, r, &len);
        return len;
    };
    EXPECT_NEAR(length(unfolded[0]), 160, 1e-6 * 160) << "a ruling keeps its length";
    const double developed = smFx_Pi / 2 * (50 + smFx_K * 10);
    EXPECT_NEAR(length(unfolded[1]), 400, 1e-6 * 400);
    EXPECT_NEAR(length(unfolded[2]), developed, 1e-6 * developed);
    EXPECT_NEAR(length(unfolded[3]), 200, 1e-6 * 200);
    EXPECT_NEAR(length(unfolded[1]) + length(unfolded[2]) + length(unfolded[3]), 400 + developed + 200,
                1e-6 * (600 + developed))
        << "the path across runs the developed neutral length";
    // Every image lies in the plane of the flat top: the inner flange stays
    // at y = 10 with the flat pattern.
    for (int i = 0; i < n; ++i) {
        QG_INTERVAL_t r;
        QG_CURVE_ask_interval(unfolded[i], &r);
        for (int k = 0; k <= 4; ++k) {
            double p[3];
            QG_CURVE_eval(unfolded[i], r.value[0] + (r.value[1] - r.value[0]) * k / 4, 0, p);
            EXPECT_NEAR(p[1], 10, 1e-6) << "curve " << i;
        }
    }
    SM_free(unfolded);
    EXPECT_EQ(SBSM_UTIL_DeleteAddedUnfoldedGeometry(body), 0);
    EXPECT_EQ(SBSM_UTIL_GetAddedUnfoldedGeometry(body, &n, &unfolded), SM_ERR_NO_UNFOLD_DATA);
}

TEST_F(SheetMetalFlatten, RefusedInputsLeaveTheBodyAsItWas) {
    tag_t body = smFx_LPlate(500, 300, 50, 10, 200);
    tag_t face = smFx_FaceNear(body, -250, 10, 100);
    tag_t edge = smFx_EdgeNear(face, -500, 10, 100);
    const double volume = smFx_Volume(body);
    double t = 1;
    struct Refusal {
        const char* name;
        std::function<int()> call;
        int code;
    };
    tag_t other = kt::MakeBox();
    tag_t otherFace = kt::Faces(other)[0];
    const Refusal refusals[] = {
        {"flatten before converting",
         [&] { return SBSM_UTIL_FlattenAsSolid(body, edge, 6, 44, 44, 0, 0, 0, 44, 0, 0, 0, 1); },
         SM_ERR_NOT_SHEET_METAL},
        {"k outside 0..1", [&] { return ZAN_WRAP_convert_to_SM(body, face, 3, 3, 0.03, 1.2, 6, &t); }, SM_ERR_BAD_VALUE},
        {"algorithm 7", [&] { return ZAN_WRAP_convert_to_SM(body, face, 3, 3, 0.03, smFx_K, 7, &t); }, SM_ERR_BAD_VALUE},
        {"base face of another body", [&] { return ZAN_WRAP_convert_to_SM(body, otherFace, 3, 3, 0.03, smFx_K, 6, &t); },
         SM_ERR_BAD_BASE},
        {"a round bar has no opposite side",
         [&] {
             tag_t bar = kt::MakeCylinder();
             tag_t wall = NULL_TAG;
             for (tag_t f : kt::Faces(bar)) {
                 tag_t surf = NULL_TAG;
                 QG_FACE_ask_surf(f, &surf);
                 if (kt::ClassOf(surf) == QG_CLASS_cyl) wall = f;
             }
             return ZAN_WRAP_convert_to_SM(bar, wall, 3, 3, 0.03, smFx_K, 6, &t);
         },
         SM_ERR_NOT_ONE_THICKNESS},
        {"a wedge is thicker at one end",
         [&] {
             tag_t wedge = smFx_Sweep({smFx_Line(0, 0, 500, 0), smFx_Line(500, 0, 500, 20), smFx_Line(500, 20, 0, 10),
                                      smFx_Line(0, 10, 0, 0)},
                                     100);
             return ZAN_WRAP_convert_to_SM(wedge, smFx_FaceNear(wedge, 250, 0, 50), 3, 3, 0.03, smFx_K, 6, &t);
         },
         SM_ERR_NOT_ONE_THICKNESS},
        {"preview version of another feature type", [&] { int v; return SBSM_UTIL_get_feature_alg_ver_for_preview(1, &v); },
         SM_ERR_BAD_VALUE},
        {"a corner treatment",
         [&] {
             ZAN_WRAP_convert_to_SM(body, face, 3, 3, 0.03, smFx_K, 6, &t);
             return SBSM_UTIL_FlattenAsSolid(body, edge, 6, 45, 44, 0, 0, 0, 44, 0, 0, 0, 1);
         },
         SM_ERR_BAD_VALUE},
        {"a base edge of the other side",
         [&] { return SBSM_UTIL_FlattenAsSolid(body, smFx_EdgeNear(smFx_FaceNear(body, -250, 0, 100), -500, 0, 100), 6,
                                                44, 44, 0, 0, 0, 44, 0, 0, 0, 1); },
         SM_ERR_BAD_BASE},
        {"a curve off the skin",
         [&] {
             const double at[3] = {0, 500, 0}, d[3] = {1, 0, 0};
             tag_t l = NULL_TAG, b = NULL_TAG;
             QG_LINE_create(at, d, &l);
             QG_INTERVAL_t r = {{0, 1}};
             double achieved = 0;
             QG_CURVE_make_bcurve(l, r, nullptr, &b, &achieved);
             return SBSM_UTIL_AddGeometryToUnfold(body, 1, &b, 1e-6);
         },
         SM_ERR_BAD_VALUE},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(), r.code);
        EXPECT_NEAR(smFx_Volume(body), volume, 1e-9 * volume);
        EXPECT_EQ(kt::Faces(body).size(), 10u);
    }
}

}  // namespace

namespace {

TEST(SheetMetalCodes, EveryCodeOfPlatePreparationHasItsText) {
    const int codes[] = {670414, 670278, 674860, 670009, 670156, 690025, 672165, 3105003, 3105005, 3105007, 3675182,
                         SM_ERR_NOT_ONE_THICKNESS, SM_ERR_BAD_BASE, SM_ERR_NOT_SHEET_METAL,
                         SM_ERR_BAD_VALUE, SM_ERR_FLATTEN_FAILED, SM_ERR_NO_UNFOLD_DATA, SM_ERR_NOT_REGION,
                         SM_ERR_REGION_FAILED};
    for (int code : codes) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(ERROR_has_message(code));
        const char* text = ERROR_decode(code);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::string(text).size(), 10u);
    }
    EXPECT_STREQ(ERROR_decode(3675182), "Unable to flatten plate using Plykon.");
}

}  // namespace
