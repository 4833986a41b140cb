// The stiffener maker's whole run: the body of a plate or library section
// along straight, offset, two-edge and curved paths with its labels and
// anchor; a run that makes no body; and the wireframe preview, which
// sweeps nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "stiffener_fixtures.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

std::set<int> DistinctLabels(tag_t body) {
    std::set<int> labels;
    for (tag_t f : PlateFx::KernelFaces(body)) labels.insert(FieldOf(f, StiffenerMaker::kLabel));
    return labels;
}

// On the top of a 1200 x 500 x 12 plate.
class StiffenerBody : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_body");
        m_plate = RolePlate(1200, 500);
        m_top = PlateFx::Collector({Face(m_plate, 0, 0, 1)});
    }
    void TearDown() override { PART_close_all(); }

    void FlatBar(StiffenerMaker& m, tag_t path) {
        m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        m.SetPlateHeightValue(100);
        m.SetPlateThicknessValue(10);
        m.SetDistanceTolerance(0.01);
        m.SetAngularTolerance(0.5);
        m.SetPlacementGeometry(m_top);
        m.SetPathGeometry(path);
    }

    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

struct BodyCase {
    std::string name;
    std::function<tag_t()> path;
    std::function<void(StiffenerMaker&)> more;
    double volume;          // mm3
    std::set<int> labels;   // distinct face labels
    double anchorX;         // x of the anchor on the body, mm
};

TEST_F(StiffenerBody, TheBodyIsTheSectionAlongThePath) {
    const std::vector<BodyCase> cases = {
        {"plate section 100 x 10 along 800",
         [] { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); }, nullptr, 800000,
         {1, 2, 10001, 10002, 10003, 10004}, 500},
        {"the same path offset by 50",
         [] { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); },
         [](StiffenerMaker& m) { m.SetPathOffsetValue(50); }, 800000, {1, 2, 10001, 10002, 10003, 10004}, 500},
        {"300 + 700 on one line: one path edge number, anchor 200 into the second edge",
         [] { return PlateFx::LineSection({{100, 250, 12}, {400, 250, 12}, {1100, 250, 12}}, false); }, nullptr,
         1000000, {1, 2, 10001, 10002, 10003, 10004}, 600},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        tag_t body = NULL_TAG;
        {
            StiffenerMaker m;
            FlatBar(m, c.path());
            if (c.more) c.more(m);
            body = static_cast<tag_t>(m.CreateQgBody());
        }
        ASSERT_NE(body, NULL_TAG);
        EXPECT_NEAR(VolumeMm3(body), c.volume, 1e-6 * c.volume);
        EXPECT_EQ(DistinctLabels(body), c.labels);
        double anchor[3];
        ASSERT_TRUE(StiffenerMaker::GetAnchorPtOnStiffenerAttr(body, anchor));
        EXPECT_NEAR(anchor[0] * 1000, c.anchorX, 1e-3);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before + 1);
        QG_ENTITY_delete(1, &body);
    }
}

// A path turning a right angle (no path offset, so a path that is not G1 is
// taken): the section runs along each leg and the legs meet in a mitre, so
// every line of the section along the path is as long as the path, less
// twice its distance inside the turn (tan 45 degrees at each leg's end).
// The section's faces along the second leg are numbered by that leg.
TEST_F(StiffenerBody, ACornerPathGivesMitredLegsNumberedInTurn) {
    struct Case {
        std::string name;
        std::function<void(StiffenerMaker&)> orient;
    };
    const std::vector<Case> cases = {
        {"following the face", nullptr},
        {"held upright by a vector",
         [](StiffenerMaker& m) {
             m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector);
             const double up[3] = {0, 0, 1};
             m.SetOrientVector(DIRR_create(up));
         }},
    };
    // 800 along x, then a left turn and 300 along y.
    const double legs = 800 + 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        tag_t body = NULL_TAG;
        {
            StiffenerMaker m;
            FlatBar(m, PlateFx::LineSection({{100, 100, 12}, {900, 100, 12}, {900, 400, 12}}, false));
            if (c.orient) c.orient(m);
            body = static_cast<tag_t>(m.CreateQgBody());
        }
        ASSERT_NE(body, NULL_TAG);
        int type = 0;
        QG_BODY_ask_type(body, &type);
        EXPECT_EQ(type, QG_BODY_type_solid);
        // The bar's 10 of thickness lies across the first leg at y from y0
        // to y0 + 10; inside the turn is +y, so its middle lies y0 + 5 - 100
        // inside: volume = 100 x 10 x (800 + 300 - 2 x (y0 + 5 - 100)).
        const std::vector<double> box = Box(body);
        const double y0 = box[1];
        EXPECT_NEAR(VolumeMm3(body), 100.0 * 10.0 * (legs - 2.0 * (y0 + 5.0 - 100.0)),
                    1e-6 * 100.0 * 10.0 * (legs - 2.0 * (y0 + 5.0 - 100.0)));
        EXPECT_NEAR(std::fabs(y0 + 5.0 - 100.0), 5.0, 1e-3);  // the bar stands on one side of the path
        EXPECT_NEAR(box[2], 12, 1e-3);
        EXPECT_NEAR(box[5], 112, 1e-3);
        EXPECT_EQ(DistinctLabels(body), (std::set<int>{1, 2, 10001, 10002, 10003, 10004, 20001, 20002, 20003, 20004}));
        // Each side face lies along one leg: its path edge number says which.
        for (tag_t f : PlateFx::KernelFaces(body)) {
            const int label = FieldOf(f, StiffenerMaker::kLabel);
            if (label < 10000) continue;
            const std::vector<double> fb = Box(f);
            if (label / 10000 == 1)
                EXPECT_LT(fb[4], 100 + 10 + 1e-3) << "label " << label;  // along x, at the first leg
            else
                EXPECT_GT(fb[0], 900 - 10 - 1e-3) << "label " << label;  // along y, at the second leg
        }
        EXPECT_EQ(PlateFx::SessionBodyCount(), before + 1);
        QG_ENTITY_delete(1, &body);
    }
}

// Runs that fail give their step's code and leave no body behind, neither
// the temporary ones nor a half-made stiffener.
TEST_F(StiffenerBody, FailedRunsLeaveNoBodies) {
    struct Case {
        std::string name;
        std::function<void(StiffenerMaker&)> spoil;
        int code;
    };
    const std::vector<Case> cases = {
        {"a section without thickness", [](StiffenerMaker& m) { m.SetPlateThicknessValue(0); }, 3685204},
        {"no placement", [](StiffenerMaker& m) { m.SetPlacementGeometry(NULL_TAG); }, 3686207},
        {"a vector orientation without its vector",
         [](StiffenerMaker& m) { m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector); }, 3686217},
        // A path off the placement has nothing on it to follow.
        {"a path 5000 above the plate",
         [](StiffenerMaker& m) { m.SetPathGeometry(PlateFx::LineSection({{100, 250, 5012}, {900, 250, 5012}}, false)); },
         3686201},
        {"a path 5000 beside the plate",
         [](StiffenerMaker& m) { m.SetPathGeometry(PlateFx::LineSection({{100, 5250, 12}, {900, 5250, 12}}, false)); },
         3686201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        int code = 0;
        {
            StiffenerMaker m;
            FlatBar(m, PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
            c.spoil(m);
            code = PlateFx::CodeOf([&] { m.CreateQgBody(); });
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

int SolidCount() {
    int n = 0;
    tag_t* bodies = nullptr;
    QG_SESSION_ask_bodies(&n, &bodies);
    int solids = 0;
    for (int i = 0; i < n; ++i) {
        int type = 0;
        QG_BODY_ask_type(bodies[i], &type);
        solids += type == QG_BODY_type_solid;
    }
    SM_free(bodies);
    return solids;
}

// The preview shows the path and the section as curves of the work part and
// sweeps nothing.
TEST_F(StiffenerBody, ThePreviewShowsPathAndSectionWithoutABody) {
    const int solids = SolidCount();
    StiffenerMaker m;
    FlatBar(m, PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
    std::vector<tag_t> curves;
    m.CreateWireframePreview(curves);
    EXPECT_EQ(SolidCount(), solids);
    // One path edge, then the four sides of the one section.
    ASSERT_EQ(curves.size(), 5u);
    double start[3], end[3], mid[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curves[0], start, end, mid);
    EXPECT_NEAR(start[0], 100, 1e-3);
    EXPECT_NEAR(end[0], 900, 1e-3);
    for (std::size_t i = 1; i < curves.size(); ++i) {
        SHIP_UTILS_ask_curve_end_and_mid_points(curves[i], start, end, mid);
        EXPECT_NEAR(start[0], 100, 1e-3);
        EXPECT_NEAR(end[0], 100, 1e-3);
    }
}

}  // namespace
