// What chamfering asks of the kernel: chains of edges that continue each
// other tangentially, chamfers that must agree along such a chain, areas
// with the bound of their error, and faces that face each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "kernel_bodies.h"
#include "kernel_ops_fixtures.h"
#include "vemo/kernel_qgp.h"
#include "vemo/kernel_store.h"

// The stored shape is read with the kernel library itself.
#include <BinTools.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

using namespace kt;

namespace {

// The bent sheet thickened to a solid: its bent faces run on tangentially,
// so the edges along the bend's outline make chains of three.
tag_t BentSolid() {
    tag_t sheet = MakeBentSheet();
    QG_BODY_thicken_o_t options{1, 0, 0};
    EXPECT_EQ(0, QG_BODY_thicken(sheet, 0.2, 0, &options, nullptr, nullptr));
    return sheet;
}

// The edges of the body lying in the plane y = y0.
std::vector<tag_t> EdgesAtY(tag_t body, double y0) {
    std::vector<tag_t> out;
    for (tag_t e : Edges(body)) {
        std::vector<double> b = Box(e);
        if (std::fabs(b[1] - y0) < 1e-9 && std::fabs(b[4] - y0) < 1e-9) out.push_back(e);
    }
    return out;
}

std::vector<tag_t> Chain(tag_t edge, double angle) {
    int n = 0;
    tag_t* edges = nullptr;
    EXPECT_EQ(0, QG_EDGE_find_g1_edges(edge, angle, &n, &edges));
    return Take(n, edges);
}

TEST(KernelChamferQueries, TangentChainsFollowEdgesThatRunOnSmoothly) {
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    tag_t sheet = MakeBentSheet();
    // The sheet's outline at y = 0: line, arc, line, meeting tangentially.
    std::vector<tag_t> outline = EdgesAtY(sheet, 0);
    ASSERT_EQ(3u, outline.size());
    struct Case {
        const char* what;
        tag_t edge;
        double angle;
        std::size_t expected;
    } cases[] = {
        {"a block's edge meets its neighbours square", Edges(box)[0], 0.01, 1},
        {"a square corner stays a corner at a wide tolerance", Edges(box)[0], 1.0, 1},
        {"the bend's outline is one chain", outline[0], 0.01, 3},
        {"from its middle edge too", outline[1], 0.01, 3},
    };
    for (const Case& c : cases) {
        std::vector<tag_t> chain = Chain(c.edge, c.angle);
        EXPECT_EQ(c.expected, chain.size()) << c.what;
        ASSERT_FALSE(chain.empty()) << c.what;
        EXPECT_EQ(c.edge, chain.front()) << c.what;
        EXPECT_EQ(chain.size(), std::set<tag_t>(chain.begin(), chain.end()).size()) << c.what;
    }
    int n = 0;
    tag_t* edges = nullptr;
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_EDGE_find_g1_edges(Faces(box)[0], 0.01, &n, &edges); }));
    EXPECT_EQ(QG_ERROR_bad_tolerance, CodeOf([&] { QG_EDGE_find_g1_edges(Edges(box)[0], -1, &n, &edges); }));
    tag_t all[2] = {box, sheet};
    QG_ENTITY_delete(2, all);
}

// A chamfer runs on along its chain: chamfers set on one chain must agree;
// a disagreeing one leaves the body and every chamfer as they were.
TEST(KernelChamferQueries, ChamfersAlongOneChainMustAgree) {
    struct Case {
        const char* what;
        double second[2];
        int code;
    } cases[] = {
        {"the same ranges", {0.05, 0.05}, 0},
        {"other ranges", {0.05, 0.08}, QG_ERROR_blend_inconsistent},
    };
    for (const Case& c : cases) {
        tag_t solid = BentSolid();
        const double before = Volume(solid);
        // An outline of the bend at y = 0: its three edges chain up.
        tag_t first = NULL_TAG;
        for (tag_t e : EdgesAtY(solid, 0))
            if (!first && Chain(e, 0.01).size() == 3) first = e;
        ASSERT_NE(NULL_TAG, first) << c.what;
        std::vector<tag_t> chain = Chain(first, 0.01);
        ASSERT_EQ(3u, chain.size());
        ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(chain[0], 0.05, 0.05));
        ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(chain[2], c.second[0], c.second[1]));
        logical set = 0;
        double r1 = 0, r2 = 0;
        ASSERT_EQ(0, QG_EDGE_ask_blend_chamfer(chain[2], &set, &r1, &r2));
        EXPECT_TRUE(set) << c.what;
        EXPECT_EQ(c.second[1], r2) << c.what;
        int n = 0;
        tag_t* faces = nullptr;
        int code = CodeOf([&] { QG_BODY_fix_blends(solid, 0, nullptr, nullptr, &n, &faces, nullptr, nullptr); });
        EXPECT_EQ(c.code, code) << c.what;
        if (code == 0) {
            SM_free(faces);
            EXPECT_LT(Volume(solid), before - 1e-6) << c.what;
            ASSERT_EQ(0, QG_EDGE_ask_blend_chamfer(Edges(solid)[0], &set, nullptr, nullptr));
            EXPECT_FALSE(set) << c.what;
        } else {
            EXPECT_NEAR(before, Volume(solid), 1e-12) << c.what;
            ASSERT_EQ(0, QG_EDGE_ask_blend_chamfer(chain[0], &set, nullptr, nullptr));
            EXPECT_TRUE(set) << c.what;
        }
        QG_ENTITY_delete(1, &solid);
    }
}

TEST(KernelChamferQueries, AreasComeWithTheBoundOfTheirError) {
    tag_t box = Block(0, 0, 0, 1, 2, 3);
    tag_t top = FaceFacing(box, 0, 0, 1);
    double area = 0, error = -1;
    ASSERT_EQ(0, QG_TOPOL_eval_area(1, &top, 1.0, &area, &error));
    EXPECT_NEAR(2.0, area, 1e-9);
    EXPECT_GE(error, 0.0);
    EXPECT_LT(error, 1e-6);
    // A body counts all its faces.
    ASSERT_EQ(0, QG_TOPOL_eval_area(1, &box, 0.5, &area, nullptr));
    EXPECT_NEAR(22.0, area, 1e-6);
    tag_t edge = Edges(box)[0];
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_TOPOL_eval_area(1, &edge, 1.0, &area, &error); }));
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_TOPOL_eval_area(1, &top, 2.0, &area, &error); }));
    QG_ENTITY_delete(1, &box);
}

TEST(KernelChamferQueries, FacesFaceEachOtherWhenCloseAndOpposed) {
    // Two plates butting at x = 1 with a gap of 1e-5; a third beside the
    // first, facing the same way.
    tag_t a = Block(0, 0, 0, 1, 1, 0.1), b = Block(1 + 1e-5, 0, 0, 2, 1, 0.1), c = Block(0, 2, 0, 1, 3, 0.1);
    const tag_t aEnd = FaceFacing(a, 1, 0, 0), bEnd = FaceFacing(b, -1, 0, 0), cEnd = FaceFacing(c, 1, 0, 0);
    const double atA[3] = {1, 0.5, 0.05}, atB[3] = {1 + 1e-5, 0.5, 0.05}, atC[3] = {1, 2.5, 0.05};
    struct Case {
        const char* what;
        tag_t f1, f2;
        const double *p1, *p2;
        double tolerance;
        bool expected;
    } cases[] = {
        {"butting ends within the tolerance", aEnd, bEnd, atA, atB, 2.54e-5, true},
        {"butting ends beyond the tolerance", aEnd, bEnd, atA, atB, 5e-6, false},
        {"faces side by side facing the same way", aEnd, cEnd, atA, atC, 10, false},
    };
    for (const Case& k : cases) {
        logical facing = 7;
        ASSERT_EQ(0, QGP_FACE_are_anti_parallel(k.f1, k.p1, k.f2, k.p2, k.tolerance, &facing)) << k.what;
        EXPECT_EQ(k.expected, facing != 0) << k.what;
    }
    tag_t all[3] = {a, b, c};
    QG_ENTITY_delete(3, all);
}

// A plate thickened from its mould sheet, either way and either approach,
// may close its solid inside out and be turned round as a whole; a chamfer
// on one of its edges takes a triangular prism off it and leaves it a
// valid solid that still encloses its material.
TEST(KernelChamferQueries, ChamfersOnThickenedPlatesTakeMaterialAway) {
    struct Case {
        const char* what;
        double front, back;
        int approach;
    } cases[] = {
        {"thickened along the normal", 0.01, 0, QG_thicken_approach_join},
        {"thickened against the normal", 0, 0.01, QG_thicken_approach_join},
        {"offset face by face along the normal", 0.01, 0, QG_thicken_approach_simple},
        {"offset face by face against the normal", 0, 0.01, QG_thicken_approach_simple},
    };
    for (const Case& c : cases) {
        tag_t plate = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
        QG_BODY_thicken_o_t options{1, 0, c.approach};
        ASSERT_EQ(0, QG_BODY_thicken(plate, c.front, c.back, &options, nullptr, nullptr)) << c.what;
        const double before = Volume(plate);
        ASSERT_NEAR(0.02, before, 1e-12) << c.what;
        // The edge along x on the side y = 1, top or bottom as the plate lies.
        const double z = c.front > 0 ? 0.01 : -0.01;
        tag_t edge = NULL_TAG;
        for (tag_t e : Edges(plate)) {
            std::vector<double> b = Box(e);
            if (std::fabs(b[1] - 1) < 1e-9 && std::fabs(b[4] - 1) < 1e-9 && std::fabs(b[2] - z) < 1e-9 &&
                std::fabs(b[5] - z) < 1e-9)
                edge = e;
        }
        ASSERT_NE(NULL_TAG, edge) << c.what;
        ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(edge, 0.004, 0.006)) << c.what;
        int n = 0;
        tag_t* faces = nullptr;
        ASSERT_EQ(0, CodeOf([&] { QG_BODY_fix_blends(plate, 0, nullptr, nullptr, &n, &faces, nullptr, nullptr); }))
            << c.what;
        EXPECT_EQ(1, n) << c.what;
        SM_free(faces);
        EXPECT_NEAR(before - 0.5 * 0.004 * 0.006 * 2, Volume(plate), 1e-12) << c.what;
        QG_ENTITY_delete(1, &plate);
    }
}

// What a body is as it is stored: the shape of the saved blob (after its
// header and the shape's size), read back with the kernel's own format.
TopAbs_ShapeEnum StoredShapeType(tag_t body) {
    std::size_t size = 0;
    unsigned char* blob = nullptr;
    EXPECT_EQ(0, QG_BODY_save_blob(body, &size, &blob));
    const std::size_t header = 4 + sizeof(std::int32_t) + sizeof(std::uint32_t);
    std::int64_t n = 0;
    std::memcpy(&n, blob + header, sizeof n);
    std::istringstream in(std::string(reinterpret_cast<char*>(blob) + header + sizeof n, static_cast<std::size_t>(n)),
                          std::ios::binary);
    SM_free(blob);
    TopoDS_Shape shape;
    BinTools::Read(shape, in);
    return shape.IsNull() ? TopAbs_SHAPE : shape.ShapeType();
}

// A plate 2 x 1 x 0.01 chamfered along its edge on the side y = 1 at the
// top: limited by a plane (the chamfer is cut back to it by booleans), or
// as deep as the plate is thick (the chamfer takes the whole side face).
// Either way the plate stays one solid, stored as a solid, and loses the
// prism the chamfer takes.
TEST(KernelChamferQueries, ChamferedPlatesStayOneSolid) {
    struct Case {
        const char* what;
        double range1, range2;  // on the top, on the side
        double limitX;          // a limit plane x = limitX facing -x, or 0 for none
        double length;          // of the chamfer along x
    } cases[] = {
        {"limited by a plane", 0.004, 0.006, 0.5, 0.5},
        {"as deep as the plate", 0.004, 0.01, 0, 2},
        {"as deep as the plate and limited", 0.004, 0.01, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        tag_t plate = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
        QG_BODY_thicken_o_t options{1, 0, QG_thicken_approach_join};
        ASSERT_EQ(0, QG_BODY_thicken(plate, 0.01, 0, &options, nullptr, nullptr)) << c.what;
        const double before = Volume(plate);
        tag_t edge = NULL_TAG, top = FaceFacing(plate, 0, 0, 1);
        for (tag_t e : Edges(plate)) {
            std::vector<double> b = Box(e);
            if (std::fabs(b[1] - 1) < 1e-9 && std::fabs(b[4] - 1) < 1e-9 && std::fabs(b[2] - 0.01) < 1e-9 &&
                std::fabs(b[5] - 0.01) < 1e-9)
                edge = e;
        }
        ASSERT_NE(NULL_TAG, edge) << c.what;
        // The first fin's face takes range1: give the top its range.
        int nf = 0;
        tag_t* edgeFaces = nullptr;
        QG_EDGE_ask_faces(edge, &nf, &edgeFaces);
        const bool topFirst = nf > 0 && edgeFaces[0] == top;
        SM_free(edgeFaces);
        ASSERT_EQ(0, QG_EDGE_set_blend_chamfer(edge, topFirst ? c.range1 : c.range2, topFirst ? c.range2 : c.range1))
            << c.what;
        std::vector<tag_t> limits;
        if (c.limitX > 0) {
            QG_AXIS2_sf_t basis = Frame(c.limitX, 0, 0);
            basis.axis[0] = -1;
            basis.axis[1] = 0;
            basis.axis[2] = 0;
            basis.ref_direction[0] = 0;
            basis.ref_direction[1] = 1;
            basis.ref_direction[2] = 0;
            tag_t plane = NULL_TAG;
            ASSERT_EQ(0, QG_PLANE_create(&basis, &plane)) << c.what;
            limits.push_back(plane);
        }
        int n = 0;
        tag_t* faces = nullptr;
        ASSERT_EQ(0, CodeOf([&] {
                      QG_BODY_fix_blends(plate, static_cast<int>(limits.size()), limits.data(), nullptr, &n, &faces,
                                         nullptr, nullptr);
                  }))
            << c.what;
        EXPECT_EQ(1, n) << c.what;
        SM_free(faces);
        const double expected = before - 0.5 * c.range1 * c.range2 * c.length;
        EXPECT_NEAR(expected, Volume(plate), 1e-6 * expected) << c.what;
        int type = 0;
        QG_BODY_ask_type(plate, &type);
        EXPECT_EQ(QG_BODY_type_solid, type) << c.what;
        EXPECT_EQ(TopAbs_SOLID, StoredShapeType(plate)) << c.what;
        QG_ENTITY_delete(1, &plate);
        if (!limits.empty()) QG_ENTITY_delete(1, limits.data());
    }
}

}  // namespace
