// The cutout sketch: its two views of curves, its validation, its
// expressions driven by a profile's spreadsheet parameters and given values,
// and the XML dump of its curves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"

namespace profile_cutout_sketch_test {

using Vemo::UString;
using Vemo::Ship::ProfileCutoutMaker;

const double kPi = 3.14159265358979323846;

class ProfileCutoutSketch : public ::testing::Test {
protected:
    void SetUp() override { part = PlateFx::NewPart("profile_cutout_sketch"); }
    void TearDown() override { PART_close_all(); }

    // A sketch in the xy plane held by a sketch feature.
    tag_t Sketch(const std::function<void(tag_t)>& draw) {
        // Origin and axis directions of the sketch plane: sketch coordinates equal the part's x
        // and y.
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        tag_t sketch = SKETCH_create(o, x, y);
        // The curves are drawn before the feature is made, so that the feature holds them; the
        // validation test uses an empty draw to get a feature without curves.
        draw(sketch);
        SKETCH_create_feature(PART_ask_cm_part_of_part_p(part), sketch);
        return sketch;
    }
    static tag_t Line(tag_t s, double x0, double y0, double x1, double y1, bool reference) {
        const double a[2] = {x0, y0}, b[2] = {x1, y1};
        return SKETCH_add_line(s, a, b, reference);
    }
    // A U-shaped outline round a bar 12 wide drawn as reference lines.
    static void Cutout(tag_t s) {
        // The three outline lines join end to end and stay open along y = 0. They leave 20 free on
        // each side of the bar, which lies from x = 0 to 12, and the reference lines run 10 past
        // the outline's top at 50.
        Line(s, -20, 0, -20, 50, false);
        Line(s, -20, 50, 32, 50, false);
        Line(s, 32, 50, 32, 0, false);
        Line(s, 0, 0, 0, 60, true);
        Line(s, 12, 0, 12, 60, true);
    }
    Vemo::EXP_expression* Exp(tag_t sketch, const char* name, const char* rhs) {
        Vemo::EXP_expression* e = EXP_create_exp(OM_ask_object_tag(part), name, rhs, nullptr);
        // The expression is made in the part and then attached to the sketch, because UpdateSketch
        // is given only the sketch and has to find its expressions from there. The returned
        // pointer is used to read the value afterwards.
        SKET_add_exp_to_sketch(sketch, e);
        return e;
    }
    Vemo::PART_part* part = nullptr;
};

TEST_F(ProfileCutoutSketch, SplitsTheOutlineFromTheProfilesReferenceLines) {
    const tag_t sketch = Sketch(Cutout);
    std::vector<tag_t> first, second, third;
    ProfileCutoutMaker::GetSketchCurves(sketch, first, second, third);
    // The first list holds all the curves, 3 of the outline plus 2 reference lines; the other two
    // lists divide them.
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(second.size(), 3u);
    ASSERT_EQ(third.size(), 2u);
    for (tag_t c : third) EXPECT_TRUE(SKETCH_is_reference(c));
}

TEST_F(ProfileCutoutSketch, ValidatesOutlineAndReferenceCurves) {
    struct Case {
        const char* what;
        std::function<void(tag_t)> draw;
        int code;
    } cases[] = {
        {"outline and reference lines", Cutout, 0},
        {"no reference lines", [](tag_t s) { Line(s, 0, 0, 10, 0, false); }, 3685901},
        {"reference lines only", [](tag_t s) { Line(s, 0, 0, 10, 0, true); }, 3685901},
    };
    // Outline and reference lines must both be there. If either kind is missing, the code is
    // returned and not raised, unlike the sketch without curves below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int bodies = 0;
        QG_SESSION_ask_bodies(&bodies, nullptr);
        // The sketch is made between the two body counts, so neither drawing it nor validating it
        // may leave a body behind, whether the sketch is accepted or refused.
        EXPECT_EQ(ProfileCutoutMaker::ValidateSketch(Sketch(c.draw), 0.01), c.code);
        int after = 0;
        QG_SESSION_ask_bodies(&after, nullptr);
        EXPECT_EQ(after, bodies) << "the trial wire is gone";
    }
    // A sketch whose feature holds no curves at all is refused by the curve query.
    EXPECT_EQ(PlateFx::CodeOf([&] { ProfileCutoutMaker::ValidateSketch(Sketch([](tag_t) {}), 0.01); }), 670461);
    EXPECT_STRNE(ERROR_decode(3685901), "");
}

// Each expression starts with a value that differs from the parameters offered to it, so one that
// was not driven shows.
TEST_F(ProfileCutoutSketch, DrivesEachExpressionByTheParameterMadeForIt) {
    const tag_t sketch = Sketch(Cutout);
    Vemo::EXP_expression* r = Exp(sketch, "R", "5");
    Vemo::EXP_expression* r1 = Exp(sketch, "R1", "6");
    Vemo::EXP_expression* h = Exp(sketch, "H_top", "7");
    Vemo::EXP_expression* w = Exp(sketch, "W", "8");
    // "WIDTH" inside "WIDTH_REF", which comes first, is still made for "WIDTH".
    Vemo::EXP_expression* widthRef = Exp(sketch, "WIDTH_REF", "9");
    Vemo::EXP_expression* width = Exp(sketch, "WIDTH", "10");
    // The profile's own parameters win over given ones of the same name.
    const tag_t bar = PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 1000); });
    // The profile carries W = 12 while the call below gives W = 99, so the result tells which
    // source came first.
    Vemo::Ship::StiffenerMaker::AddStiffenerQgSpreadSheetParameterAttrs(TOPOL_ask_kernel_entity(bar), {"W"}, {"12"});
    // R is given twice, and its first value 20 counts, not 98. R1 stands before R in the list, so
    // taking the first name that merely contains "R" would give the wrong value.
    ProfileCutoutMaker::UpdateSketch(sketch, TOPOL_ask_kernel_entity(bar),
                                     {UString("R1"), UString("R"), UString("H"), UString("W"), UString("R"),
                                      UString("WIDTH")},
                                     {UString("21"), UString("20"), UString("30"), UString("99"), UString("98"),
                                      UString("50")});
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(r), 20) << "R is not taken by R1's value";
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(r1), 21);
    // No parameter is called H_top, so H, which lies inside that name, drives it.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(h), 30) << "a name inside the expression's name";
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(w), 12) << "the profile's value first";
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(width), 50) << "the exact name wins over a name it lies inside";
    // W, H, R and WIDTH all lie inside WIDTH_REF, yet it keeps its 9, since each of them has an
    // expression of its own that fits better.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(widthRef), 9);
}

TEST_F(ProfileCutoutSketch, AFailedUpdateChangesNothing) {
    const tag_t sketch = Sketch(Cutout);
    Vemo::EXP_expression* r = Exp(sketch, "R", "5");
    // K depends on R: 100 / 5 = 20 at first, and setting R to 0 makes it a division by zero, which
    // fails the update.
    Vemo::EXP_expression* k = Exp(sketch, "K", "100 / R");
    EXPECT_NE(PlateFx::CodeOf([&] {
                  ProfileCutoutMaker::UpdateSketch(sketch, NULL_TAG, {UString("R")}, {UString("0")});
              }),
              0);
    // R must be back at 5 and not left at 0, and K must again have the value that follows from it.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(r), 5);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(k), 20);
}

TEST_F(ProfileCutoutSketch, DumpsALineAndAnArcAsTheGoldenFile) {
    // The process number in the folder name keeps test runs at the same time from writing to each
    // other's dump.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("profile_cutout_dump_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("KEELFORM_DEBUG_DIR", dir.c_str(), 1);
    tag_t line = NULL_TAG, arc = NULL_TAG, below = NULL_TAG;
    Sketch([&](tag_t s) {
        // 50.5 here and 25.25 below are exact in binary, so they print without rounding noise in
        // the compared text.
        line = Line(s, -20, 0, -20, 50.5, false);
        const double c[2] = {6, 50}, d[2] = {-10, 25.25};
        // The upper half circle round (6, 50) with radius 26, from (32, 50) to (-20, 50).
        arc = SKETCH_add_arc(s, c, 26, 0, kPi, false);
        // A quarter circle from (-10, 15.25) to (0, 25.25); its start angle is negative, which the
        // dump must handle as well.
        below = SKETCH_add_arc(s, d, 10, -kPi / 2, 0, false);
    });
    ProfileCutoutMaker::DumpSketchCurvesGeometry({line}, {arc, below});
    ::unsetenv("KEELFORM_DEBUG_DIR");
    // With the variable unset the path falls back to the system's temporary folder, so the folder
    // used for the dump just before is not remembered.
    EXPECT_EQ(ProfileCutoutMaker::SketchDumpPath(), (std::filesystem::temp_directory_path() / "sketch_data.xml").string());
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    // The texts are compared whole, so a change in number format, spacing or curve order fails as
    // well.
    EXPECT_EQ(read(dir / "sketch_data.xml"), read(std::filesystem::path(KEELFORM_FIXTURES) / "endcuts" / "sketch_data.xml"));
    // EXPECT_EQ does not end the test, so the folder is removed even when the comparison fails.
    std::filesystem::remove_all(dir);
}

}  // namespace profile_cutout_sketch_test
