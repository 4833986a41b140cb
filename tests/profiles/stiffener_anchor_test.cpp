// The stiffener maker's anchor point on the body: half way along the path,
// on the section's anchor, kept on the body with the mounting method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "stiffener_fixtures.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/part.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

class StiffenerAnchor : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_anchor");
        m_plate = RolePlate(1200, 500);
        m_top = PlateFx::Collector({Face(m_plate, 0, 0, 1)});
    }
    void TearDown() override { PART_close_all(); }

    // A flat bar 100 x 10 along the path on the top of a 1200 x 500 plate, swept.
    void Sweep(Maker& m, const std::vector<std::vector<double>>& path, bool reverse,
               const Vemo::Math::Vector3& anchor) {
        m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        m.SetPlateHeightValue(100);
        m.SetPlateThicknessValue(10);
        m.SetAnchorPoint(anchor);
        m.SetDistanceTolerance(0.01);
        m.SetAngularTolerance(0.5);
        m.SetPlacementGeometry(m_top);
        m.SetPathGeometry(PlateFx::LineSection(path, false));
        m.SetPathReverseDirection(reverse);
        m.SetMountingMethod(JA_STIFFENER_BUILDER_MountingMethods_FaceNormal);
        m.RunToStations(true);
        m.SetResultBody(m.CreateQgSweptBody(true));
    }

    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

struct AnchorCase {
    std::string name;
    std::vector<std::vector<double>> path;
    bool reverse;
    Vemo::Math::Vector3 anchor;  // in the section, mm
    std::vector<double> expected;  // on the body, mm
};

TEST_F(StiffenerAnchor, AnchorLiesHalfWayAlongThePathOnTheSectionsAnchor) {
    const std::vector<AnchorCase> cases = {
        {"straight path of 1000, anchor at the molding and base lines' corner", {{100, 250, 12}, {1100, 250, 12}},
         false, {0, 0, 0}, {600, 250, 12}},
        {"300 + 700: 200 into the second edge", {{100, 250, 12}, {400, 250, 12}, {1100, 250, 12}}, false, {0, 0, 0},
         {600, 250, 12}},
        {"300 + 700 run the other way", {{100, 250, 12}, {400, 250, 12}, {1100, 250, 12}}, true, {0, 0, 0},
         {600, 250, 12}},
        // The section stands with its anchor on the path, its faces off it:
        // the anchor comes back from the faces by its offsets.
        {"anchor inside the section", {{100, 250, 12}, {1100, 250, 12}}, false, {5, 50, 0}, {600, 250, 12}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        Sweep(m, c.path, c.reverse, c.anchor);
        tag_t body = m.ResultBody();
        ASSERT_NE(body, NULL_TAG);
        m.FindAnchorPointOnBody();
        double p[3] = {0, 0, 0};
        ASSERT_TRUE(StiffenerMaker::GetAnchorPtOnStiffenerAttr(body, p));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i] * 1000, c.expected[i], 1e-3) << "coordinate " << i;
        int method = -1;
        ASSERT_TRUE(StiffenerMaker::GetMountingMethodAttr(body, method));
        EXPECT_EQ(method, JA_STIFFENER_BUILDER_MountingMethods_FaceNormal);
        QG_ENTITY_delete(1, &body);
    }
}

// Edges that run against their curves: half way is still measured along the
// path as it runs, from its start.
TEST_F(StiffenerAnchor, HalfWayFollowsEdgesRunningAgainstTheirCurves) {
    const double s = 0.001;
    const double o1[3] = {100 * s, 0, 0}, o2[3] = {400 * s, 0, 0}, x[3] = {1, 0, 0};
    tag_t lines[2];
    QG_LINE_create(o1, x, &lines[0]);
    QG_LINE_create(o2, x, &lines[1]);
    const QG_INTERVAL_t intervals[2] = {{{0, 300 * s}}, {{0, 700 * s}}};
    tag_t wire = NULL_TAG;
    QG_make_wire_body_o_t options{1, 1e-6, 0, 0};
    QG_CURVE_make_wire_body(2, lines, intervals, &options, &wire, nullptr, nullptr, nullptr);
    QG_ENTITY_delete(2, lines);
    for (tag_t e : PlateFx::KernelEdges(wire)) QG_EDGE_reverse(e);
    Maker m;
    m.SetPathWire(wire);
    double p[3];
    ASSERT_TRUE(m.FindPathMidPoint(p));
    // The path runs from 1100 back to 100: half way is 500 into its 700 edge.
    EXPECT_NEAR(p[0] / s, 600, 1e-6);
}

TEST_F(StiffenerAnchor, WithoutABodyTheAnchorIsNotFound) {
    Maker m;
    Sweep(m, {{100, 250, 12}, {1100, 250, 12}}, false, {0, 0, 0});
    tag_t body = m.ResultBody();
    m.SetResultBody(NULL_TAG);
    EXPECT_EQ(PlateFx::CodeOf([&] { m.FindAnchorPointOnBody(); }), 671069);
    QG_ENTITY_delete(1, &body);
}

}  // namespace
