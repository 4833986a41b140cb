// Bevels of end-cut faces on small bodies built in code: the chamfer's size
// and angle on faces meeting square and at 60 degrees, the planes that stop
// a bevel where its face runs on smoothly, and the faults that leave the
// body as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../kernel/kernel_ops_fixtures.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/chamfer.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/sm.h"

namespace endcut_bevel_test {

using namespace kt;

const double kPi = 3.14159265358979323846;
const double kDeg = 0.01745329251994328;

double Scale() { return Vemo::Ship::Units::PartToKernel(); }

int FreeGeometryCount() {
    int n = 0;
    QG_SESSION_ask_geoms(&n, nullptr);
    return n;
}
int BodyCount() {
    int n = 0;
    QG_SESSION_ask_bodies(&n, nullptr);
    return n;
}

double AngleBetween(const double a[3], const double b[3]) {
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::fmax(-1.0, std::fmin(1.0, d)));
}

// A prism 0.05 high over the xy profile (0, 0), (a, 0), (a, b - r), a
// quarter circle of radius r round (a - r, b - r) to (a - r, b), (0, b): its
// face at x = a runs on smoothly into the round, and the round into the face
// at y = b.
struct RoundedPrism {
    static constexpr double a = 0.1, b = 0.1, r = 0.03, h = 0.05;
    tag_t body = NULL_TAG;
    tag_t side = NULL_TAG, round = NULL_TAG, top = NULL_TAG, bottom = NULL_TAG;
    RoundedPrism() {
        std::vector<tag_t> curves;
        std::vector<QG_INTERVAL_t> intervals;
        auto line = [&](double x0, double y0, double x1, double y1) {
            const double p[3] = {x0, y0, 0}, d[3] = {x1 - x0, y1 - y0, 0}, q[3] = {x1, y1, 0};
            tag_t c = NULL_TAG;
            QG_LINE_create(p, d, &c);
            QG_INTERVAL_t i{};
            QG_CURVE_parameterise_vector(c, p, &i.value[0]);
            QG_CURVE_parameterise_vector(c, q, &i.value[1]);
            curves.push_back(c);
            intervals.push_back(i);
        };
        line(0, 0, a, 0);
        line(a, 0, a, b - r);
        QG_AXIS2_sf_t frame{{a - r, b - r, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t arc = NULL_TAG;
        QG_CIRCLE_create(&frame, r, &arc);
        curves.push_back(arc);
        intervals.push_back(QG_INTERVAL_t{{0, kPi / 2}});
        line(a - r, b, 0, b);
        line(0, b, 0, 0);
        const double path[3] = {0, 0, h};
        QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), intervals.data(), path, &body);
        QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
        side = FaceFacing(body, 1, 0, 0);
        top = FaceFacing(body, 0, 0, 1);
        bottom = FaceFacing(body, 0, 0, -1);
        for (tag_t f : Faces(body)) {
            tag_t surf;
            QG_FACE_ask_surf(f, &surf);
            if (ClassOf(surf) != QG_CLASS_plane) round = f;
        }
    }
    ~RoundedPrism() {
        if (Alive(body)) QG_ENTITY_delete(1, &body);
    }
};

// Bevels on the top edge of a block at the side facing +x: the chamfer
// reaches the distance into the top and turns the bevel face by the angle
// from the top's normal; the depth down the side follows from the angle.
TEST(EndCutBevel, ASquareEdgeGetsTheDistanceAndAngle) {
    struct Case {
        double distance, angle;  // part units, degrees
    } cases[] = {{10, 45}, {10, 30}, {5, 60}, {-10, 45}, {10, -30}};
    for (const Case& c : cases) {
        tag_t block = Block(0, 0, 0, 0.1, 0.1, 0.1);
        tag_t top = FaceFacing(block, 0, 0, 1), side = FaceFacing(block, 1, 0, 0);
        std::vector<tag_t> faces{top};
        if (c.distance < 0 || c.angle < 0) {
            // The kernel takes no chamfer of negative size; the block stays.
            EXPECT_NE(0, CodeOf([&] { SHIP_ENDCUT_UTILS_add_bevel(top, side, c.distance, c.angle, faces); }));
            EXPECT_NEAR(Volume(block), 1e-3, 1e-12);
            EXPECT_EQ(faces.size(), 1u);
            QG_ENTITY_delete(1, &block);
            continue;
        }
        SHIP_ENDCUT_UTILS_add_bevel(top, side, c.distance, c.angle, faces);
        const double along = c.distance * Scale(), down = along * std::tan(c.angle * kDeg);
        ASSERT_EQ(faces.size(), 2u) << c.distance << " " << c.angle;
        EXPECT_EQ(faces[0], top);
        EXPECT_NEAR(Volume(block), 1e-3 - 0.5 * along * down * 0.1, 1e-12) << c.angle;
        EXPECT_NEAR(Area(top), 0.1 * (0.1 - along), 1e-12) << c.angle;
        double up[3], bevel[3];
        Normal(top, up);
        Normal(faces[1], bevel);
        EXPECT_NEAR(AngleBetween(up, bevel) / kDeg, c.angle, 1e-6);
        QG_ENTITY_delete(1, &block);
    }
}

// On faces meeting at 60 degrees the bevel still keeps its angle against the
// first face and its distance along it.
TEST(EndCutBevel, AnAngledEdgeKeepsTheBevelAngleAgainstTheFirstFace) {
    const double a = 60 * kDeg;
    struct Case {
        double angle;
        bool swapped;  // the faces given the other way round
    } cases[] = {{45, false}, {30, false}, {45, true}};
    for (const Case& c : cases) {
        tag_t triangle = Polygon({{0, 0, 0}, {0.1, 0, 0}, {0.1 * std::cos(a), 0.1 * std::sin(a), 0}});
        const double up[3] = {0, 0, 1};
        QG_BODY_extrude_o_t along{1, QG_extrude_bound_distance, 0, QG_extrude_bound_distance, 0.05};
        tag_t wedge = NULL_TAG;
        QG_BODY_extrude(triangle, up, &along, &wedge, nullptr, nullptr);
        QG_ENTITY_delete(1, &triangle);
        tag_t base = FaceFacing(wedge, 0, -1, 0), slope = FaceFacing(wedge, -std::sin(a), std::cos(a), 0);
        ASSERT_NE(base, NULL_TAG);
        ASSERT_NE(slope, NULL_TAG);
        tag_t first = c.swapped ? slope : base, second = c.swapped ? base : slope;
        double before[3];
        Normal(first, before);
        std::vector<tag_t> faces;
        SHIP_ENDCUT_UTILS_add_bevel(first, second, 5, c.angle, faces);
        ASSERT_EQ(faces.size(), 1u);
        double bevel[3];
        Normal(faces[0], bevel);
        EXPECT_NEAR(AngleBetween(before, bevel) / kDeg, c.angle, 1e-6);
        // The cut-off triangle: 5 along the first face, the other side from
        // the angles of the triangle.
        const double d1 = 5 * Scale(), b = c.angle * kDeg;
        const double d2 = std::sin(b) * d1 / std::sin(a + b);
        EXPECT_NEAR(Volume(wedge), 0.05 * (0.5 * 0.01 * std::sin(a) - 0.5 * d1 * d2 * std::sin(a)), 1e-12);
        QG_ENTITY_delete(1, &wedge);
    }
}

TEST(EndCutBevel, NothingHappensWithoutOneSharedEdgeOrWithZeroValues) {
    tag_t block = Block(0, 0, 0, 0.1, 0.1, 0.1);
    tag_t top = FaceFacing(block, 0, 0, 1), side = FaceFacing(block, 1, 0, 0), bottom = FaceFacing(block, 0, 0, -1);
    tag_t gone = Block(1, 1, 1, 2, 2, 2);
    tag_t goneFace = Faces(gone)[0];
    QG_ENTITY_delete(1, &gone);
    struct Case {
        const char* what;
        tag_t first, second;
        double distance, angle;
    } cases[] = {
        {"no shared edge", top, bottom, 10, 45},
        {"zero distance", top, side, 1e-11, 45},
        {"zero angle", top, side, 10, 0},
        {"a dead face", goneFace, side, 10, 45},
        {"a null face", top, NULL_TAG, 10, 45},
    };
    for (const Case& c : cases) {
        std::vector<tag_t> faces{7};
        SHIP_ENDCUT_UTILS_add_bevel(c.first, c.second, c.distance, c.angle, faces);
        EXPECT_EQ(faces, std::vector<tag_t>{7}) << c.what;
        EXPECT_NEAR(Volume(block), 1e-3, 1e-15) << c.what;
        EXPECT_EQ(Faces(block).size(), 6u) << c.what;
    }
    QG_ENTITY_delete(1, &block);
}

TEST(EndCutBevel, LimitPlanesStandAtTheEndsOfSmoothEdgesOnTheOtherFace) {
    RoundedPrism p;
    ASSERT_NE(p.round, NULL_TAG);
    struct Case {
        const char* what;
        tag_t face, other;
        std::vector<std::vector<double>> planes;  // point, normal
    } cases[] = {
        {"top end", p.side, p.top, {{p.a, p.b - p.r, p.h, 0, -1, 0}}},
        {"bottom end", p.side, p.bottom, {{p.a, p.b - p.r, 0, 0, -1, 0}}},
        // The round runs on smoothly at both its edges.
        {"both ends of the round", p.round, p.top, {{p.a, p.b - p.r, p.h, 0, 1, 0}, {p.a - p.r, p.b, p.h, 1, 0, 0}}},
        {"a face of sharp edges", p.top, p.side, {}},
    };
    for (const Case& c : cases) {
        std::vector<tag_t> planes{0};
        SHIP_ENDCUT_UTILS_create_bevel_limit_planes(planes, c.face, c.other);
        ASSERT_EQ(planes.size(), c.planes.size() + 1) << c.what;
        EXPECT_EQ(planes[0], NULL_TAG);
        // Planes come in the face's edge order; compare as a set.
        for (const auto& want : c.planes) {
            bool found = false;
            for (std::size_t i = 1; i < planes.size(); ++i) {
                double at[3], n[3];
                QG_SURF_eval_with_normal(planes[i], 0, 0, 0, 0, false, at, n);
                bool same = true;
                for (int k = 0; k < 3; ++k)
                    same = same && std::fabs(at[k] - want[k]) < 1e-9 && std::fabs(n[k] - want[3 + k]) < 1e-9;
                found = found || same;
            }
            EXPECT_TRUE(found) << c.what << ": no plane at " << want[0] << " " << want[1] << " " << want[2];
        }
        for (std::size_t i = 1; i < planes.size(); ++i) QG_ENTITY_delete(1, &planes[i]);
    }
}

// The bevel of the side face along the top stops where the side runs into
// the round: the round keeps its whole area. A flange face (tool label 30)
// is bevelled without limits, so the chamfer runs on round the corner.
TEST(EndCutBevel, ABevelStopsWhereItsFaceRunsOnSmoothly) {
    const double d = 5 * Scale();
    double limited = 0;
    for (bool flange : {false, true}) {
        RoundedPrism p;
        if (flange) SHIP_ENDCUT_ATTR_set_tool_label(p.side, 30, 0);
        const double roundArea = Area(p.round), full = Volume(p.body);
        const int geoms = FreeGeometryCount();
        std::vector<tag_t> faces;
        SHIP_ENDCUT_UTILS_add_bevel(p.side, p.top, 5, 45, faces);
        ASSERT_FALSE(faces.empty());
        EXPECT_EQ(FreeGeometryCount(), geoms) << "the limit planes are gone";
        const double removed = full - Volume(p.body);
        if (!flange) {
            EXPECT_EQ(faces.size(), 1u);
            EXPECT_NEAR(removed, 0.5 * d * d * (p.b - p.r), 1e-12);
            EXPECT_NEAR(Area(p.round), roundArea, 1e-12);
            limited = removed;
        } else {
            EXPECT_GT(removed, 2 * limited);
            EXPECT_LT(Area(p.round), roundArea - 1e-6);
        }
    }
}

TEST(EndCutBevel, FaultsRaiseTheirCodesAndLeaveTheBody) {
    const std::string inappropriate = "Inappropriate edge for Chamfer.\n Investigate the geometry.";
    struct Case {
        const char* what;
        bool smoothEdge;  // bevel across the edge where the side runs into the round
        double distance;
        int code;
        const char* text;
    } cases[] = {
        {"faces running on smoothly", true, 5, CHAMFER_ERR_INAPPROPRIATE_EDGE, inappropriate.c_str()},
        {"a chamfer wider than the faces", false, 500, 3686154, "Failed to apply one or more bevels. Verify inputs."},
    };
    for (const Case& c : cases) {
        RoundedPrism p;
        const double volume = Volume(p.body);
        const std::size_t faceCount = Faces(p.body).size();
        const int geoms = FreeGeometryCount(), bodies = BodyCount();
        std::vector<tag_t> faces;
        try {
            SHIP_ENDCUT_UTILS_add_bevel(p.side, c.smoothEdge ? p.round : p.top, c.distance, 45, faces);
            ADD_FAILURE() << c.what << ": no error";
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            EXPECT_EQ(e.askCode(), c.code) << c.what;
            EXPECT_EQ(e.askText(), c.text) << c.what;
        }
        EXPECT_TRUE(faces.empty()) << c.what;
        EXPECT_NEAR(Volume(p.body), volume, 1e-15) << c.what;
        EXPECT_EQ(Faces(p.body).size(), faceCount) << c.what;
        EXPECT_EQ(FreeGeometryCount(), geoms) << c.what;
        EXPECT_EQ(BodyCount(), bodies) << c.what;
    }
}

// The host measures the angle through the material between two faces along
// their edge: square, at 60 degrees, and round a concave corner.
TEST(EndCutBevel, TheHostMeasuresTheAngleBetweenFacesThroughTheMaterial) {
    tag_t block = Block(0, 0, 0, 0.1, 0.1, 0.1);
    tag_t ell = Block(0, 0, 0, 0.2, 0.1, 0.1);
    tag_t notch = Block(0.1, -1, 0.05, 1, 1, 1);
    QG_BODY_boolean_o_t subtract{1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* out = nullptr;
    QG_BODY_boolean(ell, 1, &notch, &subtract, &n, &out, nullptr, nullptr);
    SM_free(out);
    // The L's inner corner: the face facing +z at z = 0.05 and the face
    // facing +x at x = 0.1.
    tag_t step = NULL_TAG, riser = NULL_TAG;
    for (tag_t f : Faces(ell)) {
        std::vector<double> b = Box(f);
        double nrm[3];
        Normal(f, nrm);
        if (nrm[2] > 0.999 && std::fabs(b[2] - 0.05) < 1e-9) step = f;
        if (nrm[0] > 0.999 && std::fabs(b[0] - 0.1) < 1e-9) riser = f;
    }
    ASSERT_NE(step, NULL_TAG);
    ASSERT_NE(riser, NULL_TAG);
    struct Case {
        const char* what;
        tag_t a, b;
        double angle;
    } cases[] = {
        {"square", FaceFacing(block, 0, 0, 1), FaceFacing(block, 1, 0, 0), 90},
        {"square, the other way", FaceFacing(block, 1, 0, 0), FaceFacing(block, 0, 0, 1), 90},
        {"concave", step, riser, 270},
    };
    for (const Case& c : cases) {
        int k = 0;
        tag_t* edges = nullptr;
        QG_FACE_find_edges_common(c.a, c.b, &k, &edges);
        std::vector<tag_t> common = Take(k, edges);
        ASSERT_EQ(common.size(), 1u) << c.what;
        double angle = 0;
        EXPECT_EQ(CHAMFER_ComputeAngleBetweenFaces(common[0], c.a, c.b, &angle), 0) << c.what;
        EXPECT_NEAR(angle / kDeg, c.angle, 1e-9) << c.what;
    }
    // An edge not between the faces leaves the angle.
    double angle = 1;
    EXPECT_EQ(CHAMFER_ComputeAngleBetweenFaces(Edges(block)[0], step, riser, &angle), CHAMFER_ERR_INAPPROPRIATE_EDGE);
    EXPECT_EQ(angle, 1);
    double o1 = 2, o2 = 4;
    EXPECT_EQ(CHAMFER_fix_offsets_using_face_angle(60 * kDeg, &o1, &o2), 0);
    EXPECT_NEAR(o1, 2 * std::sin(60 * kDeg), 1e-15);
    EXPECT_NEAR(o2, 4 * std::sin(60 * kDeg), 1e-15);
    EXPECT_EQ(CHAMFER_fix_offsets_using_face_angle(kPi, &o1, &o2), CHAMFER_ERR_INAPPROPRIATE_EDGE);
    tag_t all[2] = {block, ell};
    QG_ENTITY_delete(2, all);
}

}  // namespace endcut_bevel_test
