// Planar curve services, lofts, face-face sections and unbending, measured
// on the curves and bodies they hand out: parameter ranges [0, 1], offsets at
// their distance on the side the sign asks for, a loft of the area its
// sections span, a section of the length the faces share, an unbent sheet
// flat through its bend edge with the area of the neutral surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "vemo/bcurve_def.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/datum.h"
#include "vemo/die_utils.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/loft.h"
#include "vemo/modeling.h"
#include "vemo/modeling_intersect.h"
#include "vemo/mtx.h"
#include "vemo/part.h"
#include "vemo/planar_curves.h"
#include "vemo/sheet_metal.h"
#include "vemo/sheet_metal_unbend.h"
#include "vemo/sm.h"
#include "vemo/work_layer.h"

namespace invbend_host_curves_test {

using namespace Vemo;

const double kInvbendPi = 3.14159265358979323846;

class InvbendHostCurves : public ::testing::Test {
protected:
    void SetUp() override { m_part = PlateFx::NewPart("invbend_host_curves"); }
    void TearDown() override { PART_close_all(); }

public:
    // An arc in the xy plane about the origin, radius r (mm), from angle a0 to a1.
    tag_t Arc(double r, double a0, double a1) {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {0, 0, 0};
        return CURVE_create_arc(ES_create_matrix_in_part(m_part, identity), centre, r, a0, a1);
    }
    // A cubic spline through the points (mm).
    tag_t Spline(const std::vector<std::vector<double>>& points) {
        std::vector<BCURVE_point_constraint_s> c(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 3; ++k) c[i].point[k] = points[i][k];
        BCURVE_definition_s* def = nullptr;
        EXPECT_EQ(0, BCURVE_convert_to_bcdf(static_cast<int>(c.size()), c.data(), 3, false, &def));
        tag_t k = NULL_TAG, curve = NULL_TAG;
        EXPECT_EQ(0, BCURVE_create_exact_bcurve(def, &k));
        BCURVE_free_bcdf(def);
        EXPECT_EQ(0, BCURVE_create_curve_object(k, true, &curve));
        return curve;
    }
    PART_part* m_part = nullptr;
};

// Limits and points of a curve object (mm).
struct InvbendEval {
    double limits[2] = {0, 0};
    EVC_p_t ev = nullptr;
    explicit InvbendEval(tag_t curve) {
        EXPECT_EQ(0, EVC_initialize(curve, &ev));
        if (ev) EVC_ask_curve_limits(ev, limits);
    }
    ~InvbendEval() {
        if (ev) EVC_free(ev);
    }
    std::vector<double> At(double t) const {
        std::vector<double> p(3, 0.0);
        if (ev) EVC_evaluate(ev, 0, limits[0] + (limits[1] - limits[0]) * t, p.data(), nullptr);
        return p;
    }
};

double InvbendRadius(const std::vector<double>& p) { return std::hypot(p[0], p[1]); }

TEST_F(InvbendHostCurves, ProjectionRunsOverTheUnitRangeAndLandsInThePlane) {
    // A spline rising in z projected onto the plane z = 10.
    tag_t curve = Spline({{0, 0, 0}, {500, 200, 300}, {1000, 0, 600}, {1500, -100, 900}});
    const double origin[3] = {0, 0, 10}, normal[3] = {0, 0, 2};
    tag_t projected = NULL_TAG;
    ASSERT_EQ(0, CRV_project_entity_onto_plane(curve, origin, normal, &projected));
    InvbendEval e(projected), src(curve);
    EXPECT_DOUBLE_EQ(0.0, e.limits[0]);
    EXPECT_DOUBLE_EQ(1.0, e.limits[1]);
    for (double t : {0.0, 0.5, 1.0}) {
        const auto p = e.At(t);
        EXPECT_NEAR(10.0, p[2], 1e-6) << t;
    }
    // Ends stay above the source's ends.
    for (double t : {0.0, 1.0}) {
        EXPECT_NEAR(src.At(t)[0], e.At(t)[0], 1e-6);
        EXPECT_NEAR(src.At(t)[1], e.At(t)[1], 1e-6);
    }
    const double along[3] = {0, 0, 0};
    EXPECT_EQ(MODL_ERR_BAD_VECTOR, CRV_project_entity_onto_plane(curve, origin, along, &projected));
}

// The diagram's splines: a cubic through the points in their order, shown,
// until its feature keeps it for itself; too few points make none.
TEST_F(InvbendHostCurves, SplineThroughPointsPassesEachAndHidesForItsFeature) {
    const double points[12] = {0, 0, 0, 120, 35, 0, 260, 50, 0, 400, 20, 0};
    BCURVE_definition_s* def = nullptr;
    ASSERT_EQ(0, BCDF_create_df_from_pts(points, 4, 3, 0, &def));
    tag_t kernel = NULL_TAG, curve = NULL_TAG;
    ASSERT_EQ(0, BCEV_create_exact(def, &kernel));
    BCURVE_free_bcdf(def);
    ASSERT_EQ(0, BC_generate_eid(kernel, &curve));
    EXPECT_FALSE(DISP_is_blanked(curve));
    InvbendEval e(curve);
    for (int i = 0; i < 4; ++i) {
        double t = 0, where[3];
        const double at[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        ASSERT_EQ(0, EVC_ask_closest_point(e.ev, at, &t, where));
        EXPECT_NEAR(0.0, std::hypot(where[0] - at[0], where[1] - at[1], where[2] - at[2]), 1e-6) << i;
    }
    EXPECT_NEAR(0.0, e.At(0)[0], 1e-9);
    EXPECT_NEAR(400.0, e.At(1)[0], 1e-9);
    gt316(curve);
    EXPECT_TRUE(DISP_is_blanked(curve));
    EXPECT_TRUE(DS_is_erased(curve));
    def = nullptr;
    EXPECT_EQ(BCURVE_ERR_TOO_FEW_POINTS, BCDF_create_df_from_pts(points, 3, 3, 0, &def));
    EXPECT_EQ(nullptr, def);
}

TEST_F(InvbendHostCurves, StraightnessFollowsTheTolerance) {
    // Arc R 5000 over 0.04 rad: sagitta R (1 - cos 0.02) = 0.99997 mm.
    tag_t arc = Arc(5000, 0, 0.04);
    const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0};
    tag_t line = CURVE_create_line(a, b);
    struct Case {
        tag_t curve;
        double tolerance;
        bool linear;
    } cases[] = {{line, 1e-6, true}, {arc, 0.5, false}, {arc, 1.01, true}};
    for (const Case& c : cases) {
        bool linear = !c.linear;
        ASSERT_EQ(0, CRV_is_entity_linear(c.curve, c.tolerance, &linear));
        EXPECT_EQ(c.linear, linear) << c.tolerance;
    }
}

TEST_F(InvbendHostCurves, InflectionsOfAnSCurveInItsPlane) {
    // y = 100 sin(pi x / 1000) over [0, 2000]: one inflection at x = 1000
    // inside, none on a plain arc.
    std::vector<std::vector<double>> pts;
    for (int i = 0; i <= 40; ++i) {
        const double x = 50.0 * i;
        pts.push_back({x, 100 * std::sin(kInvbendPi * x / 1000), 0});
    }
    tag_t s = Spline(pts);
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int n = 0;
    double* params = nullptr;
    ASSERT_EQ(0, CRV_PROPS_calc_inflection_pts(s, m, 1.0, 99.0, &n, &params));
    ASSERT_EQ(1, n);
    InvbendEval e(s);
    double p[3];
    EVC_evaluate(e.ev, 0, params[0], p, nullptr);
    EXPECT_NEAR(1000.0, p[0], 2.0);
    SM_free(params);
    ASSERT_EQ(0, CRV_PROPS_calc_inflection_pts(Arc(5000, 0, 0.6), m, 0.0, 100.0, &n, &params));
    EXPECT_EQ(0, n);
    EXPECT_EQ(nullptr, params);
}

TEST_F(InvbendHostCurves, OffsetsKeepTheirDistanceOnTheSideOfNormalCrossTangent) {
    // The arc runs counterclockwise about +z: normal x tangent points to the
    // centre, so +100 gives radius 4900 and -100 radius 5100.
    tag_t arc = Arc(5000, 0.1, 0.7);
    const double up[3] = {0, 0, 1};
    struct Case {
        const char* how;
        double distance;
        double radius;
    } cases[] = {{"2d mode 100", 100, 4900}, {"2d mode 1", -100, 5100}, {"wire", 100, 4900}, {"wire", -100, 5100}};
    for (const Case& c : cases) {
        tag_t offset = NULL_TAG;
        const std::string how = c.how;
        if (how == "wire")
            ASSERT_EQ(0, ZAZUVO_UTILS_create_offset_curve(arc, c.distance, up, 0.01, 0.5, &offset)) << how;
        else
            ASSERT_EQ(0, DIE_ADD_offset_curve_2d(arc, c.distance, up, 0.01, 0.5, how == "2d mode 1" ? 1 : 100, &offset))
                << how;
        InvbendEval e(offset);
        EXPECT_DOUBLE_EQ(0.0, e.limits[0]);
        EXPECT_DOUBLE_EQ(1.0, e.limits[1]);
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) EXPECT_NEAR(c.radius, InvbendRadius(e.At(t)), 0.02) << how << t;
        // It starts across from the arc's start.
        const auto p = e.At(0);
        EXPECT_NEAR(0.1, std::atan2(p[1], p[0]), 1e-5) << how;
    }
    tag_t offset = NULL_TAG;
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, DIE_ADD_offset_curve_2d(arc, 10, up, 0.01, 0.5, 7, &offset));
}

TEST_F(InvbendHostCurves, ConvexCombinationBlendsPoles) {
    // Two kernel B-curves of different degree and knots: the blend at f is
    // (1 - f) a(t) + f b(t) at every t of [0, 1].
    tag_t a = Spline({{0, 0, 0}, {300, 50, 0}, {700, 80, 0}, {1000, 0, 0}});
    tag_t b = Spline({{0, 200, 0}, {200, 260, 0}, {450, 300, 0}, {800, 290, 0}, {1000, 200, 0}});
    tag_t ka = CURVE_ask_kernel_curve(a), kb = CURVE_ask_kernel_curve(b);
    tag_t blend = NULL_TAG;
    ASSERT_EQ(0, SMD_qg_bcurve_convex_comb(ka, kb, 0.25, &blend));
    QG_INTERVAL_t iv{};
    QG_CURVE_ask_interval(blend, &iv);
    EXPECT_DOUBLE_EQ(0.0, iv.value[0]);
    EXPECT_DOUBLE_EQ(1.0, iv.value[1]);
    InvbendEval ea(a), eb(b);
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
        double p[3];
        QG_CURVE_eval(blend, t, 0, p);
        const auto pa = ea.At(t), pb = eb.At(t);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(0.75 * pa[k] + 0.25 * pb[k], p[k] * 1000, 1e-6) << t;
    }
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, SMD_qg_bcurve_convex_comb(ka, kb, 1.5, &blend));
}

TEST_F(InvbendHostCurves, AutoJoinMakesOneCurvePerChain) {
    const double p0[3] = {0, 0, 0}, p1[3] = {100, 0, 0}, p2[3] = {100, 100, 0}, q0[3] = {500, 0, 0},
                 q1[3] = {600, 0, 0};
    const tag_t curves[3] = {CURVE_create_line(p1, p2), CURVE_create_line(q0, q1), CURVE_create_line(p0, p1)};
    int n = 0;
    tag_t* joined = nullptr;
    ASSERT_EQ(0, CRV_JOIN_auto_join_curves(3, curves, 0.01, 0.5, 2, &n, &joined));
    ASSERT_EQ(2, n);
    double lengths[2];
    for (int i = 0; i < 2; ++i) {
        InvbendEval e(joined[i]);
        EXPECT_DOUBLE_EQ(0.0, e.limits[0]);
        EXPECT_DOUBLE_EQ(1.0, e.limits[1]);
        EVC_ask_arc_length(e.ev, 0, 1, &lengths[i]);
    }
    EXPECT_NEAR(200.0, std::max(lengths[0], lengths[1]), 1e-6);
    EXPECT_NEAR(100.0, std::min(lengths[0], lengths[1]), 1e-6);
    SM_free(joined);
    // A smooth join refuses the corner.
    EXPECT_NE(0, CRV_JOIN_auto_join_curves(3, curves, 0.01, 0.5, 1, &n, &joined));
    tag_t copy = NULL_TAG;
    ASSERT_EQ(0, GEN_QGTPAD_curve_copy(curves[0], &copy));
    InvbendEval c(copy);
    EXPECT_NEAR(100.0, c.At(1)[1], 1e-9);
}

// A ruled loft between two concentric arcs (R 5000 and R 5200 over 0.6 rad),
// and the rectangle sheet across it at the middle angle.
TEST_F(InvbendHostCurves, LoftSpansItsSectionsAndASectionCutsItAcross) {
    const tag_t sections[2] = {Arc(5000, 0, 0.6), Arc(5200, 0, 0.6)};
    for (int mode : {LOFT_MODE_RULED, LOFT_MODE_SMOOTH}) {
        tag_t body = NULL_TAG;
        ASSERT_EQ(0, k43loft(2, sections, 0.01, 0.5, 0.02, 0.01, mode, &body)) << mode;
        int nf = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(body, &nf, &faces);
        ASSERT_EQ(1, nf) << mode;
        double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
        QG_TOPOL_eval_mass_props(1, faces, 0.99, nullptr, &amount, &mass, cog, moi, &periphery);
        // Annular sector: 0.6 / 2 (5.2^2 - 5.0^2) m^2.
        EXPECT_NEAR(0.3 * (5.2 * 5.2 - 5.0 * 5.0), amount, 1e-6) << mode;
        if (mode == LOFT_MODE_RULED) {
            const double centre[3] = {5.1 * std::cos(0.3), 5.1 * std::sin(0.3), 0};
            const double normal[3] = {-std::sin(0.3), std::cos(0.3), 0};
            tag_t sheet = NULL_TAG;
            ASSERT_EQ(0, QGP_BODY_make_sheet_square(centre, normal, 1.0, &sheet));
            int ns = 0;
            tag_t* cut = nullptr;
            QG_BODY_ask_faces(sheet, &ns, &cut);
            int nc = 0;
            tag_t* curves = nullptr;
            ASSERT_EQ(0, INT_wq_face_face(cut[0], faces[0], 1e-5, &nc, &curves));
            ASSERT_EQ(1, nc);
            double length = 0;
            QG_INTERVAL_t iv{};
            QG_CURVE_ask_interval(curves[0], &iv);
            QG_CURVE_find_length(curves[0], iv, &length);
            EXPECT_NEAR(0.2, length, 1e-6);
            SM_free(cut);
            SM_free(curves);
        }
        SM_free(faces);
    }
    tag_t body = NULL_TAG;
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, k43loft(1, sections, 0.01, 0.5, 0.02, 0.01, 1, &body));
}

TEST_F(InvbendHostCurves, VectorPlaneAndMatrixQueries) {
    const double x[3] = {1, 0, 0}, nearly[3] = {0.01, 1, 0}, y[3] = {0, 2, 0};
    int r = -1;
    VEC3_is_perpendicular(x, y, 1e-10, &r);
    EXPECT_EQ(1, r);
    VEC3_is_perpendicular(x, nearly, 1e-3, &r);
    EXPECT_EQ(0, r);
    VEC3_is_perpendicular(x, nearly, 0.02, &r);
    EXPECT_EQ(1, r);
    const double o[3] = {0, 0, 5}, n[3] = {0, 0, 3}, on[3] = {7, 8, 5.00001}, off[3] = {7, 8, 5.1};
    PLN3_is_point_on_plane(o, n, on, 1e-4, &r);
    EXPECT_EQ(1, r);
    PLN3_is_point_on_plane(o, n, off, 1e-4, &r);
    EXPECT_EQ(0, r);
    double m[9];
    const double yy[3] = {0, 1, 1}, zz[3] = {0, 0, 2};
    ASSERT_TRUE(MTX3_init_y_z(yy, zz, m));
    const double expected[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(expected[i], m[i], 1e-12) << i;
    EXPECT_FALSE(MTX3_init_y_z(zz, zz, m));
}

TEST_F(InvbendHostCurves, WorkLayerIsAskedAndChanged) {
    int layer = 0;
    base_Layer_AskWork(&layer);
    EXPECT_EQ(PART_ask_work_layer(m_part), layer);
    ASSERT_EQ(0, base_Layer_ChangeWork(42));
    base_Layer_AskWork(&layer);
    EXPECT_EQ(42, layer);
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, base_Layer_ChangeWork(0));
}

TEST_F(InvbendHostCurves, CodesOfTheServicesHaveTexts) {
    for (int code : {670016, 671432, 674887, 671067, 671276, 674359, 670416, 670966, 671469, 674503, 674259, 672089,
                     1321, 1327, static_cast<int>(CRV_ERR_PLANAR_CURVE)}) {
        const std::string text = ERROR_decode(code);
        EXPECT_EQ(std::string::npos, text.find("Unknown error code")) << code;
    }
}

// A twisted strip: ruled between a straight base edge along x and a rim
// turned about x by 5 degrees at the far end, thickened and unbent about its
// straight start edge.
TEST_F(InvbendHostCurves, UnbendLaysTheSheetFlatThroughItsBendEdge) {
    const double turn = 5.0 * kInvbendPi / 180;
    std::vector<std::vector<double>> base, rim;
    for (int i = 0; i <= 10; ++i) {
        const double x = 100.0 * i, a = turn * i / 10;
        base.push_back({x, 0, 0});
        rim.push_back({x, 200 * std::cos(a), 200 * std::sin(a)});
    }
    const tag_t sections[2] = {Spline(base), Spline(rim)};
    tag_t sheet = NULL_TAG;
    ASSERT_EQ(0, k43loft(2, sections, 0.01, 0.5, 0.02, 0.01, LOFT_MODE_RULED, &sheet));
    int nf = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(sheet, &nf, &faces);
    ASSERT_EQ(1, nf);
    double area = 0, mass = 0, cog[3], moi[9], periphery = 0;
    QG_TOPOL_eval_mass_props(1, faces, 0.99, nullptr, &area, &mass, cog, moi, &periphery);
    SM_free(faces);
    // The start edge: the straight one at x = 0.
    int ne = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(sheet, &ne, &edges);
    double mid[3] = {0, 0.1, 0};
    ASSERT_EQ(0, QGP_BODY_ThickenSheet(sheet, 0.007, 1e-5));
    SM_free(edges);
    const double at[3] = {0.5, 0.1, 0.0};
    tag_t baseFace = NULL_TAG;
    ASSERT_EQ(0, QGP_BODY_FindClosestFace(sheet, at, &baseFace));
    tag_t edge = NULL_TAG;
    ASSERT_EQ(0, QGP_EDGE_FindMatchEdge(baseFace, mid, 1e-6, &edge));
    ASSERT_NE(NULL_TAG, edge);
    bool linear = false, on = false;
    SBSM_UTIL_IsLinearEdge(edge, &linear);
    EXPECT_TRUE(linear);
    QGP_EDGE_IsEdgeOnFace(edge, baseFace, 1e-6, &on);
    EXPECT_TRUE(on);
    double thickness = 0;
    ASSERT_EQ(0, ZAN_WRAP_convert_to_SM(sheet, baseFace, 5.0, 5.0, 0.03, 0.5, 6, &thickness));
    EXPECT_NEAR(0.007, thickness, 1e-6);
    int id[2] = {0, 0};
    ASSERT_EQ(0, SBSM_UTIL_FABAttrGetId(baseFace, id));
    ASSERT_EQ(0, SBSM_UTIL_unbend(sheet, edge, 0.007, 1, 6));
    // The face with the identifier is flat, contains the start edge's ends
    // and has the neutral surface's area (a twisted strip: within 0.5 %).
    QG_BODY_ask_faces(sheet, &nf, &faces);
    tag_t flat = NULL_TAG;
    for (int i = 0; i < nf; ++i) {
        int other[2] = {0, 0};
        SBSM_UTIL_FABAttrGetId(faces[i], other);
        if (other[0] == id[0] && other[1] == id[1]) flat = faces[i];
    }
    SM_free(faces);
    ASSERT_NE(NULL_TAG, flat);
    double flatArea = 0;
    QG_TOPOL_eval_mass_props(1, &flat, 0.99, nullptr, &flatArea, &mass, cog, moi, &periphery);
    EXPECT_NEAR(area, flatArea, area * 0.005);
    // The start of the bend edge stays exactly; its far end within the
    // modelling distance tolerance (0.01 mm) the unroll keeps lengths to.
    struct End {
        double y, tolerance;
    } ends[] = {{0.0, 1e-6}, {0.2, 1e-5}};
    for (const End& e : ends) {
        const double end[3] = {0, e.y, 0};
        tag_t near = NULL_TAG;
        QGP_EDGE_FindMatchEdge(flat, end, e.tolerance, &near);
        EXPECT_NE(NULL_TAG, near) << e.y;
    }
    EXPECT_EQ(SM_ERR_BAD_VALUE, SBSM_UTIL_unbend(sheet, edge, 0.007, 2, 6));
}

// A strip bent in its own plane, as a B-surface (the ruled loft between
// concentric arcs of R 5 and 5.2 m over 0.6 rad), is flattened bent: its
// arcs keep their lengths (3 and 3.12 m) instead of both becoming the
// middle arc's, and its ends their 0.2 m.
TEST_F(InvbendHostCurves, BentStripIsFlattenedBent) {
    const tag_t sections[2] = {Arc(5000, 0, 0.6), Arc(5200, 0, 0.6)};
    tag_t body = NULL_TAG;
    ASSERT_EQ(0, k43loft(2, sections, 0.01, 0.5, 0.02, 0.01, LOFT_MODE_RULED, &body));
    int nf = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &nf, &faces);
    ASSERT_EQ(1, nf);
    const QG_AXIS2_sf_t target = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const tag_t flat = FLAT_unroll_faces({faces[0]}, target, nullptr);
    SM_free(faces);
    std::vector<double> lengths;
    int ne = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(flat, &ne, &edges);
    for (int i = 0; i < ne; ++i) {
        tag_t curve = NULL_TAG;
        int cls = 0;
        double ends[2][3];
        QG_INTERVAL_t iv{};
        logical sense = true;
        QG_EDGE_ask_geometry(edges[i], true, &curve, &cls, ends, &iv, &sense);
        double length = 0;
        QG_CURVE_find_length(curve, iv, &length);
        lengths.push_back(length);
    }
    SM_free(edges);
    std::sort(lengths.begin(), lengths.end());
    const std::vector<double> expected = {0.2, 0.2, 3.0, 3.12};
    ASSERT_EQ(expected.size(), lengths.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], lengths[i], 1e-4) << i;
}

}  // namespace invbend_host_curves_test
