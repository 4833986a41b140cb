// The profile cutout maker's geometric questions (parallel faces and sketch
// lines, curve geometry, typed faces of bodies), its temporary kernel
// attribute and the tag-set helper, on bodies and sketches of a millimetre part.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/mfgcurves/Ship_TagSetToArray.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"

using Vemo::UString;
using Vemo::Ship::ProfileCutoutMaker;
using namespace Vemo::Ship;

namespace {

const double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-5;  // kernel units: 0.01 mm

class ProfileCutoutPredicates : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart("profile_cutout_predicates"); }
    void TearDown() override { PART_close_all(); }
    tag_t Sketch() {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        return SKETCH_create(o, x, y);
    }
};

TEST_F(ProfileCutoutPredicates, TellsParallelFacesAndTheirDistance) {
    const tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    const tag_t shell = PlateFx::CurvedPlate(1000, 10, 300);
    const tag_t shellCopy = PlateFx::CurvedPlate(1000, 10, 300);
    // 0.005 mm inside the shell's inner face: apart, but within the tolerance.
    const tag_t shellNear = PlateFx::CurvedPlate(1000.005, 10, 300);
    const tag_t top = PlateFx::KernelFaceFacing(plate, 0, 0, 1), bottom = PlateFx::KernelFaceFacing(plate, 0, 0, -1);
    const tag_t side = PlateFx::KernelFaceFacing(plate, 1, 0, 0);
    const tag_t outer = PlateFx::KernelFaceFacing(shell, 0, 0, 1), inner = PlateFx::KernelFaceFacing(shell, 0, 0, -1);
    struct Case {
        const char* what;
        tag_t a, b;
        bool parallel;
        double distance;
    } cases[] = {
        {"the two sides of a flat plate", top, bottom, true, 0.010},
        {"a plate side and its edge face", top, side, false, 0},
        {"a planar and a curved face", top, inner, false, 0},
        {"coincident curved faces", inner, PlateFx::KernelFaceFacing(shellCopy, 0, 0, -1), true, 0},
        {"the two sides of a curved plate", inner, outer, true, 0.010},
        {"curved faces closer than the tolerance", inner, PlateFx::KernelFaceFacing(shellNear, 0, 0, -1), false, 0},
        {"a null face", top, NULL_TAG, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double d = -1;
        EXPECT_EQ(ProfileCutoutMaker::IsTwoFacesAreParallel(c.a, c.b, kTol, &d), c.parallel);
        if (c.parallel) {
            EXPECT_NEAR(d, c.distance, 1e-7);
        }
    }
}

TEST_F(ProfileCutoutPredicates, MeasuresTheOffsetOfParallelSketchLinesAcrossThem) {
    const tag_t s = Sketch();
    auto line = [&](double x0, double y0, double x1, double y1) {
        const double a[2] = {x0, y0}, b[2] = {x1, y1};
        return SKETCH_add_line(s, a, b, false);
    };
    const double c[2] = {0, 0};
    struct Case {
        const char* what;
        tag_t a, b;
        bool parallel;
        double offset;
    } cases[] = {
        {"vertical lines 20 apart: the x difference", line(0, 0, 0, 50), line(20, 10, 20, 40), true, 20},
        {"opposed vertical lines", line(0, 0, 0, 50), line(-20, 40, -20, 10), true, 20},
        {"horizontal lines: the y difference", line(0, 5, 50, 5), line(30, -10, 80, -10), true, 15},
        {"crossing lines", line(0, 0, 50, 0), line(0, 0, 50, 50), false, 0},
        {"a line and an arc", line(0, 0, 50, 0), SKETCH_add_arc(s, c, 20, 0, kPi / 2, false), false, 0},
        {"a null curve", line(0, 0, 50, 0), NULL_TAG, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        double offset = -1;
        EXPECT_EQ(ProfileCutoutMaker::IsTwoCurvesAreParallel(k.a, k.b, &offset, 0.01), k.parallel);
        if (k.parallel) {
            EXPECT_NEAR(offset, k.offset, 1e-9);
        }
    }
}

TEST_F(ProfileCutoutPredicates, ReadsTheGeometryOfLinesAndArcs) {
    const tag_t s = Sketch();
    const double a[2] = {10, 0}, b[2] = {10, 30}, c[2] = {5, 5};
    PROFILECUTOUT_CURVE_GEOMETRY g;
    ASSERT_TRUE(ProfileCutoutMaker::GetCurveGeometry(SKETCH_add_line(s, a, b, false), &g));
    EXPECT_EQ(g.curveType, 2);
    EXPECT_NEAR(g.length, 30, 1e-9);
    EXPECT_NEAR(g.midPoint[1], 15, 1e-9);
    ASSERT_TRUE(ProfileCutoutMaker::GetCurveGeometry(SKETCH_add_arc(s, c, 20, 0, kPi / 2, false), &g));
    EXPECT_EQ(g.curveType, 3);
    EXPECT_NEAR(g.arcRadius, 20, 1e-9);
    EXPECT_NEAR(g.arcCenter[0], 5, 1e-9);
    EXPECT_NEAR(g.arcCenter[1], 5, 1e-9);
    EXPECT_NEAR(g.arcEndAngle - g.arcStartAngle, kPi / 2, 1e-12);
    EXPECT_NEAR(g.length, 20 * kPi / 2, 1e-9);
    EXPECT_FALSE(ProfileCutoutMaker::GetCurveGeometry(NULL_TAG, &g));
}

TEST_F(ProfileCutoutPredicates, FindsTypedFacesOfSolidBodiesOnly) {
    const tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    const tag_t sheetFace = PlateFx::SheetFace(0, 0, 100, 100);
    const tag_t sheet = TOPOL_ask_body(sheetFace);
    std::vector<tag_t> faces{99};
    EXPECT_TRUE(ProfileCutoutMaker::IsBodyHasFacesWithAttributes(sheet, {}, faces)) << "no values asked";
    EXPECT_TRUE(faces.empty());
    EXPECT_FALSE(ProfileCutoutMaker::IsBodyHasFacesWithAttributes(sheet, {UString("MOLDINGLINE")}, faces));
    // Until both sides are typed the plate is no typed plate; then it is,
    // with or without its distance asked for.
    EXPECT_FALSE(ProfileCutoutMaker::IsOrvo8SteelFeature(static_cast<unsigned>(plate), 0.01, nullptr, nullptr, nullptr));
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 0, 1), "MK_TYPE", "opposingmoldingline");
    EXPECT_TRUE(ProfileCutoutMaker::IsOrvo8SteelFeature(static_cast<unsigned>(plate), 0.01, nullptr, nullptr, nullptr));
    tag_t f1 = 0, f2 = 0;
    double d = 0;
    ASSERT_TRUE(ProfileCutoutMaker::IsOrvo8SteelFeature(static_cast<int>(TOPOL_ask_kernel_entity(plate)), kTol, &f1,
                                                        &f2, &d));
    EXPECT_EQ(f1, PlateFx::FaceFacing(plate, 0, 0, -1));
    EXPECT_EQ(f2, PlateFx::FaceFacing(plate, 0, 0, 1));
    EXPECT_NEAR(d, 0.010, 1e-9);
    EXPECT_FALSE(ProfileCutoutMaker::FindInArray<tag_t>(0, {0, 1, 2}));
    EXPECT_TRUE(ProfileCutoutMaker::FindInArray<int>(2, {0, 1, 2}));
}

TEST_F(ProfileCutoutPredicates, TemporaryAttributeSlotsStartUnsetAndAreWrittenOneByOne) {
    const tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    const tag_t face = PlateFx::KernelFaceFacing(plate, 0, 0, 1);
    int value = 42;
    EXPECT_FALSE(ProfileCutoutMaker::GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &value));
    EXPECT_EQ(value, 42) << "untouched without an attribute";

    ProfileCutoutMaker::AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, 3);
    ProfileCutoutMaker::AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_TOOL_SIDE, 2);
    ProfileCutoutMaker::AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, 4);
    const struct {
        PROFILE_CUTOUT_TEMP_indexType_e_t slot;
        int value;
    } expected[] = {{PROFILE_CUTOUT_TEMP_RESERVED, -1},
                    {PROFILE_CUTOUT_TEMP_SKETCH_CURVE, -1},
                    {PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, 4},
                    {PROFILE_CUTOUT_TEMP_TOOL_SIDE, 2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.slot);
        ASSERT_TRUE(ProfileCutoutMaker::GetTempQGAttribute(face, e.slot, &value));
        EXPECT_EQ(value, e.value);
    }
    // Out-of-range slots are neither written nor read.
    ProfileCutoutMaker::AddTempQGAttribute(face, static_cast<PROFILE_CUTOUT_TEMP_indexType_e_t>(4), 9);
    EXPECT_FALSE(ProfileCutoutMaker::GetTempQGAttribute(face, static_cast<PROFILE_CUTOUT_TEMP_indexType_e_t>(4), &value));

    // A vertex may not carry it: the host's code, nothing written.
    const tag_t vertex = PlateFx::KernelEdges(plate).empty() ? NULL_TAG : [&] {
        tag_t v[2];
        QG_EDGE_ask_vertices(PlateFx::KernelEdges(plate)[0], v);
        return v[0];
    }();
    EXPECT_EQ(PlateFx::CodeOf([&] { ProfileCutoutMaker::AddTempQGAttribute(vertex, PROFILE_CUTOUT_TEMP_TOOL_SIDE, 1); }),
              670001);

    ProfileCutoutMaker::DeleteTempQGAttribute(plate);
    EXPECT_FALSE(ProfileCutoutMaker::GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, &value));
}

TEST(ProfileCutoutTagSet, HandsTheTagsOutInAscendingOrder) {
    int n = -1;
    tag_t* array = reinterpret_cast<tag_t*>(1);
    Vemo::Ship::TagSetToArray({}, &n, &array);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(array, nullptr);
    Vemo::Ship::TagSetToArray({9, 2, 5}, &n, &array);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::vector<tag_t>(array, array + 3), (std::vector<tag_t>{2, 5, 9}));
    SM_free(array);
}

}  // namespace
