// The profile cutout tool of a flat bar 200 x 12 x 1000 running through a
// plate 1000 x 1000 x 10 (both held by body objects of a millimetre part)
// with a cutout sketch whose outline is a rectangle round the bar's top:
// one tool, the hole it cuts, the labels of its sides, and what bad input
// leaves behind; the same for bars knuckled in plan or in elevation and for
// a bar bent round a cylinder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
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
#include "vemo/modeling_measure.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace profile_cutout_tools_test {

using Vemo::UString;
using Vemo::Ship::ProfileCutoutMaker;
using Vemo::Ship::SHIP_UTILS_SetAttributeValue;
using namespace Vemo::Ship;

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

constexpr double kPi = 3.14159265358979323846;

// A prism of the polygon drawn in the xz plane (millimetres), swept along y
// by `length` and then turned about the axis through the origin.
tag_t TurnedPrism(const std::vector<std::pair<double, double>>& xz, double length, const double axis[3],
                  double angle) {
    const tag_t body = PlateFx::PolygonPrism(xz, length);
    const double origin[3] = {0, 0, 0};
    tag_t turn = NULL_TAG;
    QG_TRANSF_create_rotation(origin, axis, angle, &turn);
    QG_BODY_transform(body, turn, 0);
    QG_ENTITY_delete(1, &turn);
    return body;
}

// A prism standing on z = 0 whose plan is the polygon (x, y).
tag_t PlanPrism(std::vector<std::pair<double, double>> plan, double height) {
    for (auto& p : plan) p.second = -p.second;
    const double x[3] = {1, 0, 0};
    return TurnedPrism(plan, height, x, kPi / 2);
}
tag_t BarOfPlan(const std::vector<std::pair<double, double>>& plan) { return PlanPrism(plan, 200); }

// A bar 12 thick (x 0..12) whose side view is the polygon (y, z).
tag_t BarOfSideView(std::vector<std::pair<double, double>> side) {
    for (auto& p : side) p.first = -p.first;
    const double z[3] = {0, 0, 1};
    return TurnedPrism(side, 12, z, -kPi / 2);
}

// Gives every face of the body object whose outward normal lies within 20
// degrees of the direction the string attribute.
void TypeFacesFacing(tag_t body, double x, double y, double z, const char* title, const char* value) {
    const double length = std::sqrt(x * x + y * y + z * z);
    for (tag_t face : PlateFx::KernelFaces(TOPOL_ask_kernel_entity(body))) {
        double point[3], normal[3];
        if (!MODL_ask_face_point_and_normal(face, point, normal)) continue;
        if ((normal[0] * x + normal[1] * y + normal[2] * z) / length > std::cos(20 * kPi / 180))
            SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(face), title, value);
    }
}

// A profile's faces typed as the cutout needs them: the moulding line faces
// -x, the opposing one +x, the base line -z and the top line +z; with end
// cuts the faces at both ends (facing -y and +y) carry the end-cut type.
void TypeBar(tag_t body, bool endCuts) {
    TypeFacesFacing(body, -1, 0, 0, "MK_TYPE", "MOLDINGLINE");
    TypeFacesFacing(body, 1, 0, 0, "MK_TYPE", "OPPOSINGMOLDINGLINE");
    TypeFacesFacing(body, 0, 0, -1, "MK_TYPE", "BASELINE");
    TypeFacesFacing(body, 0, 0, 1, "MK_TYPE", "TOPLINE");
    if (!endCuts) return;
    TypeFacesFacing(body, 0, -1, 0, "VUZ_TYPE", "ENDCUT");
    TypeFacesFacing(body, 0, 1, 0, "VUZ_TYPE", "ENDCUT");
}

// The labelled faces of a tool: numbered 10010 + 1000 segment + 10 n +
// side, the running numbers n from 0 without gaps, the side 1 or 2.
void ExpectLabels(tag_t tool, int segment) {
    std::vector<int> numbers;
    for (tag_t face : PlateFx::KernelFaces(tool)) {
        if (!FREF_face_has_label(face)) continue;
        numbers.push_back(FREF_ask_face_label(face).number);
    }
    std::sort(numbers.begin(), numbers.end());
    ASSERT_FALSE(numbers.empty());
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const int rest = numbers[n] - 10010 - 1000 * segment;
        EXPECT_EQ(rest / 10, static_cast<int>(n)) << numbers[n];
        EXPECT_TRUE(rest % 10 == 1 || rest % 10 == 2) << numbers[n];
    }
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

    // Makes the tool of the bar through the target and subtracts it: the
    // volume the target loses (mm3); exactly one body more while the tool
    // lives, none after. The tool is labelled first; its labels are checked
    // when a segment is given.
    double CutVolume(tag_t target, tag_t kernelBar, tag_t sketch, int segment = -1) {
        const int before = BodyCount();
        ProfileCutoutMaker maker(target, kernelBar, sketch);
        std::vector<tag_t> tools;
        maker.CreateToolBodies(tools);
        EXPECT_EQ(tools.size(), 1u);
        EXPECT_EQ(BodyCount(), before + 1);
        if (tools.size() != 1) return 0;
        maker.LabelToolBody(tools[0], PlateFx::RecordOfBody(TOPOL_ask_object_of_kernel(target)));
        if (segment >= 0) ExpectLabels(tools[0], segment);
        const double volume = VolumeMm3(target);
        std::vector<tag_t> faces;
        ProfileCutoutMaker::AddOrSubtractFromTarget(target, tools, QG_boolean_subtract, 1e-5, faces);
        EXPECT_EQ(BodyCount(), before);
        return volume - VolumeMm3(target);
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
    ExpectLabels(tools[0], 1);

    const double volume = VolumeMm3(kplate);
    std::vector<tag_t> faces;
    ProfileCutoutMaker::AddOrSubtractFromTarget(kplate, tools, QG_boolean_subtract, 1e-5, faces);
    EXPECT_NEAR((volume - VolumeMm3(kplate)) / (52.0 * 80.0 * 10.0), 1.0, 1e-6);
    EXPECT_FALSE(faces.empty());
    EXPECT_EQ(BodyCount(), before) << "the tool is consumed";
}

TEST_F(ProfileCutoutTool, BadInputLeavesTheKernelAsItWas) {
    // A plate wedge whose sides the bar crosses at y = 500 and from y = 510
    // to 530: no two parallel sides.
    const auto wedge = [] { return PlanPrism({{-494, 500}, {506, 500}, {506, 530}, {-494, 510}}, 600); };
    struct Case {
        const char* what;
        std::function<tag_t()> target;  // a kernel body of the plate; null: the fixture's plate
        bool opposing;                  // the bar's opposing moulding line typed
        bool references;                // the sketch draws the profile
        int code;
    } cases[] = {
        {"a bar beside the plate", [] { return PlateFx::FlatPlate(100, 100, 10, 700); }, true, true, 3686576},
        {"a bar without its opposing moulding line", nullptr, false, true, 3686576},
        {"a plate whose sides are not parallel", wedge, true, true, 3686574},
        {"a sketch without the profile's lines", nullptr, true, false, 3685901},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (!c.opposing) SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 1, 0, 0), "MK_TYPE", "OTHER");
        const tag_t target = c.target ? TOPOL_ask_kernel_entity(PlateFx::MakeBody(c.target)) : kplate;
        const CutoutSketch sketch = Sketch(c.references);
        const int before = BodyCount();
        const double volume = VolumeMm3(target);
        ProfileCutoutMaker maker(target, kbar, sketch.sketch);
        std::vector<tag_t> tools;
        EXPECT_EQ(PlateFx::CodeOf([&] { maker.CreateToolBodies(tools); }), c.code);
        EXPECT_TRUE(tools.empty());
        EXPECT_EQ(BodyCount(), before);
        EXPECT_DOUBLE_EQ(VolumeMm3(target), volume);
        EXPECT_DOUBLE_EQ(VolumeMm3(kbar), 200.0 * 12.0 * 1000.0);
    }
}

TEST_F(ProfileCutoutTool, ASubtractionThatLeavesNothingOfTheTargetIsRefused) {
    const tag_t small = TOPOL_ask_kernel_entity(PlateFx::MakeBody([] { return PlateFx::FlatPlate(10, 10, 10, 0); }));
    tag_t tool = NULL_TAG;
    QG_AXIS2_sf_t frame = {{0.005, 0.005, -0.1}, {0, 0, 1}, {1, 0, 0}};
    QG_BODY_create_solid_block(1.0, 1.0, 1.0, &frame, &tool);
    const int before = BodyCount();
    std::vector<tag_t> faces;
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  ProfileCutoutMaker::AddOrSubtractFromTarget(small, {tool}, QG_boolean_subtract, 1e-5, faces);
              }),
              674947);
    EXPECT_TRUE(faces.empty());
    EXPECT_EQ(BodyCount(), before - 2) << "the tool is consumed with the target";
}

// The bar split where it meets the plate: its moulding side is two faces
// meeting at y = 500, the plate side typed as the moulding line. The sketch
// sits on the guide's vertex there.
TEST_F(ProfileCutoutTool, ASketchOnAGuideVertexSitsOnSegmentZero) {
    const tag_t split = PlateFx::MakeBody([] { return BarOfPlan({{0, 0}, {12, 0}, {12, 1000}, {0, 1000}, {0, 500}}); });
    TypeBar(split, true);
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, -1, 0), "MK_TYPE", "MOLDINGLINE");
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 1, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    const CutoutSketch sketch = Sketch();
    EXPECT_NEAR(CutVolume(kplate, TOPOL_ask_kernel_entity(split), sketch.sketch, 0) / (52.0 * 80.0 * 10.0), 1.0,
                1e-6);
}

// A bar knuckled 10 degrees in plan at y = 300, its top one face: with its
// ends cut, the guide runs along its moulding side round the corner. The
// plate cuts the second leg obliquely: each side's hole is the outline
// widened by 1 / cos 10, the two sides shifted by 10 tan 10.
TEST_F(ProfileCutoutTool, ABarKnuckledInPlanIsCutAlongItsCorneredGuide) {
    const double a = 10 * kPi / 180;
    const double d[2] = {std::sin(a), std::cos(a)}, n[2] = {std::cos(a), -std::sin(a)};
    const double mitre = 12 / (1 + n[0]);
    const std::pair<double, double> a1{0, 300}, a2{700 * d[0], 300 + 700 * d[1]};
    const tag_t knuckled = PlateFx::MakeBody([&] {
        return BarOfPlan({{0, 0},
                          {12, 0},
                          {mitre * (1 + n[0]), 300 + mitre * n[1]},
                          {a2.first + 12 * n[0], a2.second + 12 * n[1]},
                          a2,
                          a1});
    });
    TypeBar(knuckled, true);
    const CutoutSketch sketch = Sketch();
    const double expected = (52.0 / std::cos(a) + 10 * std::tan(a)) * 80.0 * 10.0;
    EXPECT_NEAR(CutVolume(kplate, TOPOL_ask_kernel_entity(knuckled), sketch.sketch) / expected, 1.0, 1e-6);
}

// A bar whose top rises 5 degrees from y = 300 on: two top faces meet at
// the knuckle. The second leg's top edges make its guide only when the end
// faces are known as end cuts; otherwise its end edge joins them into one
// chain of three edges, which guides nothing.
TEST_F(ProfileCutoutTool, EndCutEdgesNeverGuide) {
    const double a = 5 * kPi / 180;
    for (bool endCuts : {true, false}) {
        SCOPED_TRACE(endCuts ? "ends cut" : "ends not cut");
        TearDown();
        SetUp();
        const tag_t rising = PlateFx::MakeBody([a] {
            return BarOfSideView({{0, 0}, {1000, 0}, {1000, 200 + 700 * std::tan(a)}, {300, 200}, {0, 200}});
        });
        TypeBar(rising, endCuts);
        const CutoutSketch sketch = Sketch();
        const tag_t kernelBar = TOPOL_ask_kernel_entity(rising);
        if (endCuts) {
            const double expected = 52.0 * (80.0 / std::cos(a) + 10 * std::tan(a)) * 10.0;
            EXPECT_NEAR(CutVolume(kplate, kernelBar, sketch.sketch) / expected, 1.0, 1e-6);
            continue;
        }
        const int before = BodyCount();
        const double volume = VolumeMm3(kplate);
        ProfileCutoutMaker maker(kplate, kernelBar, sketch.sketch);
        std::vector<tag_t> tools;
        EXPECT_EQ(PlateFx::CodeOf([&] { maker.CreateToolBodies(tools); }), 3686577);
        EXPECT_TRUE(tools.empty());
        EXPECT_EQ(BodyCount(), before);
        EXPECT_DOUBLE_EQ(VolumeMm3(kplate), volume);
    }
}

// A bar bent round the y axis (radii 1000 to 1200, from 60 to 120 degrees,
// y 0..12), its top a cylinder, through a plate in x -5..5: the tool
// follows the cylinder, so each side of the plate loses the outline's
// section of the ring it sweeps, radii 1150 to 1230.
TEST_F(ProfileCutoutTool, ABarOnACylinderIsCutRoundItsCurvedTop) {
    const tag_t ring = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 200, 12); });
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(ring, 0, -1, 0), "MK_TYPE", "MOLDINGLINE");
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(ring, 0, 1, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(ring, 0, 0, -1), "MK_TYPE", "BASELINE");
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(ring, 0, 0, 1), "MK_TYPE", "TOPLINE");
    const tag_t across = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{-0.005, 0, 1.0}, {1, 0, 0}, {0, 1, 0}};
        tag_t b = NULL_TAG;
        QG_BODY_create_solid_block(1.0, 1.0, 0.010, &frame, &b);
        return b;
    });
    const CutoutSketch sketch = Sketch();
    const double height = std::sqrt(1230.0 * 1230.0 - 25.0) - std::sqrt(1150.0 * 1150.0 - 25.0);
    EXPECT_NEAR(CutVolume(TOPOL_ask_kernel_entity(across), TOPOL_ask_kernel_entity(ring), sketch.sketch) /
                    (52.0 * height * 10.0),
                1.0, 1e-6);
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

}  // namespace profile_cutout_tools_test
