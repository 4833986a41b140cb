// The profile cutout tool of a flat bar 200 x 12 x 1000 running through a
// plate 1000 x 1000 x 10 (both held by body objects of a millimetre part)
// with a cutout sketch whose outline is a rectangle round the bar's top:
// one tool, the hole it cuts, the labels of its sides, and what bad input
// leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "vemo/body_topology.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

using Vemo::UString;
using Vemo::Ship::ProfileCutoutMaker;
using Vemo::Ship::SHIP_UTILS_SetAttributeValue;
using namespace Vemo::Ship;

namespace {

int BodyCount() {
    int n = 0;
    QG_SESSION_ask_bodies(&n, nullptr);
    return n;
}

double VolumeMm3(tag_t kernelBody) {
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernelBody, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    return amount * 1e9;
}

// Outline: x -20..32 across the bar, from 50 below its top to 30 above it
// (sketch y points up, the profile lies below y = 0); the bar's top line
// and moulding line are reference lines.
struct CutoutSketch {
    tag_t sketch = NULL_TAG;
    std::vector<tag_t> outline;
};

class ProfileCutoutTool : public ::testing::Test {
protected:
    void SetUp() override {
        part = PlateFx::NewPart("profile_cutout_tools");
        bar = PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 1000); });
        plate = PlateFx::MakeBody([] {
            QG_AXIS2_sf_t frame = {{0.006, 0.5, 0.1}, {0, 1, 0}, {1, 0, 0}};
            tag_t b = NULL_TAG;
            QG_BODY_create_solid_block(1.0, 1.0, 0.010, &frame, &b);
            return b;
        });
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 1, 0, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 0, 0, -1), "MK_TYPE", "BASELINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 0, 0, 1), "MK_TYPE", "TOPLINE");
        kbar = TOPOL_ask_kernel_entity(bar);
        kplate = TOPOL_ask_kernel_entity(plate);
    }
    void TearDown() override { PART_close_all(); }

    tag_t Line(tag_t s, double x0, double y0, double x1, double y1, bool reference, const char* type = nullptr) {
        const double a[2] = {x0, y0}, b[2] = {x1, y1};
        tag_t c = SKETCH_add_line(s, a, b, reference);
        if (type) SHIP_UTILS_SetAttributeValue(c, "MK_TYPE", type);
        return c;
    }
    CutoutSketch Sketch(bool withReferences = true) {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        CutoutSketch c;
        c.sketch = SKETCH_create(o, x, y);
        c.outline = {Line(c.sketch, -20, -50, 32, -50, false), Line(c.sketch, 32, -50, 32, 30, false),
                     Line(c.sketch, 32, 30, -20, 30, false), Line(c.sketch, -20, 30, -20, -50, false)};
        if (withReferences) {
            Line(c.sketch, 0, 0, 12, 0, true, "TOPLINE");
            Line(c.sketch, 0, 0, 0, -200, true, "MOLDINGLINE");
            Line(c.sketch, 12, 0, 12, -200, true, "OPPOSINGMOLDINGLINE");
        }
        SKETCH_create_feature(PART_ask_cm_part_of_part_p(part), c.sketch);
        return c;
    }

    Vemo::PART_part* part = nullptr;
    tag_t bar = NULL_TAG, plate = NULL_TAG, kbar = NULL_TAG, kplate = NULL_TAG;
};

TEST_F(ProfileCutoutTool, OneToolCutsTheOutlineThroughThePlate) {
    const CutoutSketch sketch = Sketch();
    const int before = BodyCount();
    ProfileCutoutMaker maker(kplate, kbar, sketch.sketch);
    std::vector<tag_t> tools;
    maker.CreateToolBodies(tools);
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(BodyCount(), before + 1) << "nothing but the tool is left";

    // Side faces: one running number per face, no gaps, segment 1 (the
    // sketch sits inside the first guide edge), the plate side last.
    maker.LabelToolBody(tools[0], PlateFx::RecordOfBody(plate));
    std::vector<int> numbers;
    for (tag_t face : PlateFx::KernelFaces(tools[0])) {
        if (!FREF_face_has_label(face)) continue;
        numbers.push_back(FREF_ask_face_label(face).number);
    }
    std::sort(numbers.begin(), numbers.end());
    ASSERT_FALSE(numbers.empty());
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const int rest = numbers[n] - 11010;
        EXPECT_EQ(rest / 10, static_cast<int>(n)) << numbers[n];
        EXPECT_TRUE(rest % 10 == 1 || rest % 10 == 2) << numbers[n];
    }

    const double volume = VolumeMm3(kplate);
    std::vector<tag_t> faces;
    ProfileCutoutMaker::AddOrSubtractFromTarget(kplate, tools, QG_boolean_subtract, 1e-5, faces);
    EXPECT_NEAR((volume - VolumeMm3(kplate)) / (52.0 * 80.0 * 10.0), 1.0, 1e-6);
    EXPECT_FALSE(faces.empty());
    EXPECT_EQ(BodyCount(), before) << "the tool is consumed";
}

TEST_F(ProfileCutoutTool, BadInputLeavesTheKernelAsItWas) {
    struct Case {
        const char* what;
        bool besidePlate;
        bool references;
        int code;
    } cases[] = {
        {"a bar beside the plate", true, true, 3686576},
        {"a sketch without the profile's lines", false, false, 3685901},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const tag_t target =
            c.besidePlate ? TOPOL_ask_kernel_entity(PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 700); }))
                          : kplate;
        const CutoutSketch sketch = Sketch(c.references);
        const int before = BodyCount();
        const double volume = VolumeMm3(target);
        ProfileCutoutMaker maker(target, kbar, sketch.sketch);
        std::vector<tag_t> tools;
        EXPECT_EQ(PlateFx::CodeOf([&] { maker.CreateToolBodies(tools); }), c.code);
        EXPECT_TRUE(tools.empty());
        EXPECT_EQ(BodyCount(), before);
        EXPECT_DOUBLE_EQ(VolumeMm3(target), volume);
    }
}

// A bar whose web leans 5 degrees: its opposing face runs from x = 12 at the
// base to x = 12 + 200 tan 5 at the top. The sketch draws the web upright,
// with a welded side 5 to the right of the opposing moulding line.
TEST_F(ProfileCutoutTool, AWeldedSideIsCutBackOntoTheLeaningWebAtItsOffset) {
    const double lean = std::tan(5.0 * 3.14159265358979323846 / 180.0) * 200.0;
    for (bool welded : {true, false}) {
        SCOPED_TRACE(welded ? "welded side" : "no welded side");
        TearDown();
        SetUp();
        const tag_t leaning = PlateFx::MakeBody(
            [lean] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12 + lean, 200}, {lean, 200}}, 1000); });
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(leaning, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(leaning, 1, 0, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(leaning, 0, 0, -1), "MK_TYPE", "BASELINE");
        SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(leaning, 0, 0, 1), "MK_TYPE", "TOPLINE");
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const tag_t s = SKETCH_create(o, x, y);
        Line(s, -20, -80, 17, -80, false);
        Line(s, 17, -80, 17, -10, false, welded ? "WELDED" : nullptr);
        Line(s, 17, -10, -20, -10, false);
        Line(s, -20, -10, -20, -80, false);
        Line(s, 0, 0, 12, 0, true, "TOPLINE");
        Line(s, 0, 0, 0, -200, true, "MOLDINGLINE");
        Line(s, 12, 0, 12, -200, true, "OPPOSINGMOLDINGLINE");
        SKETCH_create_feature(PART_ask_cm_part_of_part_p(part), s);

        ProfileCutoutMaker maker(kplate, TOPOL_ask_kernel_entity(leaning), s);
        std::vector<tag_t> tools;
        maker.CreateToolBodies(tools);
        ASSERT_EQ(tools.size(), 1u);
        // The tool's face furthest along +x at two heights.
        for (double z : {0.125, 0.185}) {
            const double origin[3] = {1.0, 0.505, z}, back[3] = {-1, 0, 0};
            int n = 0;
            tag_t* faces = nullptr;
            double* points = nullptr;
            double* distances = nullptr;
            QG_BODY_pick_faces(1, &tools[0], origin, back, 1, &n, &faces, &points, &distances);
            ASSERT_EQ(n, 1);
            const double px = points[0] * 1000.0;
            SM_free(faces);
            SM_free(points);
            SM_free(distances);
            // The web's top edge is where the sketch sits: its opposing face
            // lies at 12 + lean z / 200 in the bar, the sketch's frame starts
            // at the moulding side of the top (x = lean).
            const double zm = z * 1000.0;
            if (welded) {
                const double face = 12 + lean * zm / 200.0;
                const double distance = (px - face) * std::cos(5.0 * 3.14159265358979323846 / 180.0);
                EXPECT_NEAR(distance, 5.0, 1e-6) << "at z " << zm;
            } else {
                EXPECT_NEAR(px, lean + 17.0, 1e-6) << "untouched, at z " << zm;
            }
        }
        QG_ENTITY_delete(1, &tools[0]);
    }
}

}  // namespace
