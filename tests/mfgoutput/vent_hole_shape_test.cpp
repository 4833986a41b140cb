// Vent-hole outlines: the size texts made of hole dimensions, the shape a
// type name chooses, and the curves drawn in a millimetre part, measured on
// the reopened part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "ship/no/ind/mfgoutput/Ship_VhmHoleShape.h"
#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"

using namespace Vemo;
using Vemo::Ship::VhmHoleEntry;
using Vemo::Ship::VhmHoleRecord;
using Vemo::Ship::VhmHoleShape;

namespace {

const double kVentHoleShapePi = 3.14159265358979323846;

struct VentHoleShapeEnds {
    double start[3];
    double end[3];
};

VentHoleShapeEnds VentHoleShapeEndsOf(tag_t curve) {
    EVC_p_t evaluator = nullptr;
    EXPECT_EQ(EVC_initialize(curve, &evaluator), 0);
    double limits[2] = {0, 0};
    VentHoleShapeEnds ends{};
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], ends.start, nullptr);
    EVC_evaluate(evaluator, 0, limits[1], ends.end, nullptr);
    EVC_free(evaluator);
    return ends;
}

double VentHoleShapeDistance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A diagram whose u axis runs along model y and v axis along model z, away
// from the model origin, so that a shape drawn in model x-y shows.
CSYS_s VentHoleShapeDiagram() {
    CSYS_s csys;
    const double origin[3] = {100, 200, 300};
    const double matrix[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 3; ++i) csys.origin[i] = origin[i];
    for (int i = 0; i < 9; ++i) csys.matrix[i] = matrix[i];
    return csys;
}

// The model point of diagram (u, v).
std::array<double, 3> VentHoleShapeAt(double u, double v) { return {100.0, 200.0 + u, 300.0 + v}; }

class VentHoleShape : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_dir = std::filesystem::path(::testing::TempDir()) /
                ("vent_hole_shape_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "profile.prt").string();
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        CONTEXT_set_work_part(m_part);
        m_settings = Ship::VENT_HOLES_get_settings();
    }
    void TearDown() override {
        Ship::VENT_HOLES_get_settings() = m_settings;
        m_shapes.clear();
        PART_close_all();
    }

    VhmHoleShape* Draw(const char* type, const char* size, double u, double v, double angle, double vOffset) {
        VhmHoleEntry entry;
        entry.distance = u;
        entry.height = v;
        entry.angle = angle;
        entry.typeText = type;
        entry.sizeText = size;
        VhmHoleShape* shape = Ship::CreateVhmHoleShape(m_shapes, OM_ask_object_tag(m_part), entry, m_csys);
        shape->DrawOutline(vOffset);
        return shape;
    }

    std::filesystem::path m_dir;
    std::string m_path;
    PART_part* m_part = nullptr;
    Ship::VhmSettings m_settings;
    CSYS_s m_csys = VentHoleShapeDiagram();
    std::vector<std::unique_ptr<VhmHoleShape>> m_shapes;
};

TEST(VentHoleSizeText, DimensionsBecomePlainSizes) {
    struct Case {
        const char* parameter;
        const char* normalised;
        const char* size;
    };
    const Case cases[] = {
        {"(B)=200, (L)=400", "B=200, L=400", "200x400"},
        {"(RE)=25", "RE=50.00", "50.00"},
        // A width alone: a round hole's diameter.
        {"(B)=100", "B=100", "100"},
        // No length: the text stays as written and gives no size.
        {"(B)=200,(RE)=25", "(B)=200,(RE)=25", ""},
        {"(B) = 200, (L) = 400, (RE) = 25", "B=200, L=400, RE=25", "200x400x25"},
        // A later part of the same letter decides.
        {"(B)=100, (B)=200, (L)=400", "B=200, L=400", "200x400"},
        {"(L)=400, (RE)=25", "(L)=400, (RE)=25", ""},
        {"(B)=1,(L)=2,(RE)=3,(B)=4", "(B)=1,(L)=2,(RE)=3,(B)=4", ""},
        {"(B)=, (L)=400", "(B)=, (L)=400", ""},
        {"(RE)=abc", "(RE)=abc", ""},
        {"200x400", "200x400", ""},
        {"D=80", "D=80", "80"},
    };
    for (const Case& c : cases) {
        VhmHoleRecord record;
        record.parameterText = c.parameter;
        EXPECT_EQ(record.NormalisedParameterText(), c.normalised) << c.parameter;
        EXPECT_EQ(record.SizeValuesText(), c.size) << c.parameter;
    }
}

TEST(VentHoleSizeText, SplitsNumbersAndWords) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<double> numbers;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"200x400x25", "x", {200, 400, 25}, {"200", "400", "25"}},
        {"", "x", {}, {}},
        {" 1.5, -2 ;3", ",;", {1.5, -2, 3}, {"1.5", "-2", "3"}},
        // A piece that is no number is no size at all.
        {"200xabc", "x", {}, {"200", "abc"}},
        {"200x", "x", {200}, {"200"}},
        {" Kreis , Rechteck", ",", {}, {"Kreis", "Rechteck"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ship::VhmSplitNumbers(c.text, c.separators), c.numbers) << c.text;
        EXPECT_EQ(Ship::VhmSplitWords(c.text, c.separators), c.words) << c.text;
    }
}

// The shape a type name chooses shows in what it draws: the kinds of the
// objects made (2 point, 3 line, 5 arc, 6 conic).
TEST_F(VentHoleShape, TypeNameChoosesTheShape) {
    struct Case {
        const char* circleName;
        const char* type;
        const char* size;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"Kreis", "Kreis", "200x400", {5}},
        {"Kreis", "KREIS", "200", {5}},
        {"CIRCLE", "circular", "200", {5}},
        {"Kreis", "Rechteck", "200x400", {3, 3, 3, 3}},
        {"Kreis", "rectangular", "200x400", {2}},  // no rectangle name of that kind
        {"Kreis", "Ellipse", "100x300", {6}},
        {"Kreis", "Ellipse", "100", {6}},
        {"Kreis", "Mannloch", "100x300", {3, 3, 5, 5}},
        {"Kreis", "rlr", "100x20", {5, 5, 3}},
        {"Kreis", "Dreieck", "200", {2}},
        // A size the shape cannot read: a point, and nothing for the RLR hole.
        {"Kreis", "Ellipse", "", {2}},
        {"Kreis", "Mannloch", "100", {2}},
        {"Kreis", "Rechteck", "200x400x25x4", {2}},
        {"Kreis", "RLR", "", {}},
        {"Kreis", "Kreis", "", {2}},
    };
    for (const Case& c : cases) {
        Ship::VENT_HOLES_get_settings().circleTypeName = c.circleName;
        VhmHoleShape* shape = Draw(c.type, c.size, 500, 100, 0, -200);
        std::vector<int> kinds;
        for (tag_t curve : shape->GetCurves()) {
            kinds.push_back(OBJ_ask_type(curve));
            double position[3];
            if (POINT_ask(curve, position)) {
                const auto centre = VentHoleShapeAt(500, -100);
                EXPECT_LT(VentHoleShapeDistance(position, centre.data()), 1e-9) << c.type << " " << c.size;
            }
        }
        EXPECT_EQ(kinds, c.kinds) << c.type << " " << c.size << " with circle name " << c.circleName;
    }
}

TEST_F(VentHoleShape, CircleAndRectangleAtTheirPlaces) {
    // Diameter 100 at 300 along the base line, 80 above it; the base line
    // at -250 in the diagram.
    Draw("Kreis", "100", 300, 80, 0, -250);
    VhmHoleRecord rectangle;
    rectangle.parameterText = "(B)=200, (L)=400";
    Draw("Rechteck", rectangle.SizeValuesText().c_str(), 900, 120, 0, -250);
    PART_save(m_part);
    m_shapes.clear();
    PART_close_all();
    PART_part* reopened = PART_open(m_path);
    ASSERT_NE(reopened, nullptr);

    const std::vector<tag_t> arcs = OBJ_ask_objects_of_type(reopened, 5);
    ASSERT_EQ(arcs.size(), 1u);
    EVC_p_t evaluator = nullptr;
    ASSERT_EQ(EVC_initialize(arcs[0], &evaluator), 0);
    double centre[3], radius = 0, start = 0, end = 0;
    ASSERT_EQ(EVC_ask_arc_data(evaluator, centre, &radius, &start, &end), 0);
    EVC_free(evaluator);
    const auto circleCentre = VentHoleShapeAt(300, -170);
    EXPECT_LT(VentHoleShapeDistance(centre, circleCentre.data()), 1e-6);
    EXPECT_NEAR(radius, 50.0, 1e-6);
    EXPECT_NEAR(end - start, 2 * kVentHoleShapePi, 1e-9);

    // 400 wide along the base line, 200 high, about (900, -130).
    const std::vector<tag_t> lines = OBJ_ask_objects_of_type(reopened, 3);
    ASSERT_EQ(lines.size(), 4u);
    const double sides[4][4] = {
        {1100, -30, 700, -30}, {700, -30, 700, -230}, {700, -230, 1100, -230}, {1100, -230, 1100, -30}};
    for (int i = 0; i < 4; ++i) {
        const VentHoleShapeEnds ends = VentHoleShapeEndsOf(lines[i]);
        const auto a = VentHoleShapeAt(sides[i][0], sides[i][1]), b = VentHoleShapeAt(sides[i][2], sides[i][3]);
        EXPECT_LT(VentHoleShapeDistance(ends.start, a.data()), 1e-6) << "side " << i;
        EXPECT_LT(VentHoleShapeDistance(ends.end, b.data()), 1e-6) << "side " << i;
    }
    for (tag_t curve : {arcs[0], lines[0], lines[3]}) {
        UString type;
        ASSERT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(curve, "MK_TYPE", &type));
        EXPECT_EQ(type.str(), "VentilationHolesLine");
        EXPECT_EQ(PART_ask_layer(curve), 2);
        EXPECT_EQ(DISPLAY_ask_color(curve), 2);
    }
}

// A turned manhole or rounded rectangle stays one closed outline: every
// curve ends where exactly one other begins, and following them from the
// first goes round all of them; its ends are those of the unturned outline
// turned about the centre.
TEST_F(VentHoleShape, TurnedOutlinesStayClosed) {
    struct Case {
        const char* type;
        const char* size;
        std::size_t curves;
    };
    const Case cases[] = {{"Mannloch", "100x300", 4}, {"Rechteck", "200x400x25", 8}, {"Rechteck", "200x400", 4}};
    for (const Case& c : cases) {
        const VhmHoleShape* flat = Draw(c.type, c.size, 600, 150, 0, -300);
        for (double angle : {0.0, 30.0}) {
            const VhmHoleShape* shape = Draw(c.type, c.size, 600, 150, angle, -300);
            const std::vector<tag_t>& curves = shape->GetCurves();
            ASSERT_EQ(curves.size(), c.curves) << c.type << " " << c.size;
            std::vector<VentHoleShapeEnds> ends;
            for (tag_t curve : curves) ends.push_back(VentHoleShapeEndsOf(curve));
            std::vector<bool> visited(ends.size(), false);
            std::size_t at = 0;
            for (std::size_t step = 0; step < ends.size(); ++step) {
                visited[at] = true;
                int following = -1, meeting = 0;
                for (std::size_t j = 0; j < ends.size(); ++j)
                    if (j != at && VentHoleShapeDistance(ends[at].end, ends[j].start) < 1e-6) {
                        following = static_cast<int>(j);
                        ++meeting;
                    }
                ASSERT_EQ(meeting, 1) << c.type << " " << c.size << " at " << angle << " degrees, curve " << at;
                at = static_cast<std::size_t>(following);
            }
            EXPECT_EQ(at, 0u) << c.type << " " << c.size << " at " << angle << " degrees";
            EXPECT_EQ(std::count(visited.begin(), visited.end(), true), static_cast<long>(ends.size()));

            // Turned about the centre (600, -150) counterclockwise in the diagram.
            const double a = angle * kVentHoleShapePi / 180.0;
            for (std::size_t i = 0; i < ends.size(); ++i) {
                const VentHoleShapeEnds before = VentHoleShapeEndsOf(flat->GetCurves()[i]);
                for (int k = 0; k < 2; ++k) {
                    const double* p = k ? before.end : before.start;
                    const double du = p[1] - 200.0 - 600.0, dv = p[2] - 300.0 + 150.0;
                    const auto expected = VentHoleShapeAt(600 + du * std::cos(a) - dv * std::sin(a),
                                                          -150 + du * std::sin(a) + dv * std::cos(a));
                    EXPECT_LT(VentHoleShapeDistance(k ? ends[i].end : ends[i].start, expected.data()), 1e-6)
                        << c.type << " " << c.size << " at " << angle << " degrees, curve " << i;
                }
            }
        }
    }
}

// An ellipse lies about its centre with half its second size along the base
// line and half its first across it, turned by minus the hole's angle: every
// point of it satisfies the ellipse's equation in that turned frame.
TEST_F(VentHoleShape, EllipseSemiAxesAndTurn) {
    struct Case {
        const char* size;
        double angle;
        double alongU;
        double alongV;
    };
    const Case cases[] = {{"100x300", 0, 150, 50},
                          {"300x100", 0, 50, 150},
                          {"100x300", 30, 150, 50},
                          {"300x100", 30, 50, 150},
                          {"120", 0, 60, 60}};
    for (const Case& c : cases) {
        const VhmHoleShape* shape = Draw("Ellipse", c.size, 400, 60, c.angle, -100);
        ASSERT_EQ(shape->GetCurves().size(), 1u) << c.size;
        EVC_p_t evaluator = nullptr;
        ASSERT_EQ(EVC_initialize(shape->GetCurves()[0], &evaluator), 0);
        double limits[2] = {0, 0};
        EVC_ask_curve_limits(evaluator, limits);
        const double a = -c.angle * kVentHoleShapePi / 180.0;
        double widest = 0.0;
        for (int i = 0; i < 16; ++i) {
            double p[3];
            EVC_evaluate(evaluator, 0, limits[0] + (limits[1] - limits[0]) * i / 16.0, p, nullptr);
            EXPECT_NEAR(p[0], 100.0, 1e-9) << c.size;  // in the diagram plane
            const double du = p[1] - 200.0 - 400.0, dv = p[2] - 300.0 + 40.0;
            const double x = du * std::cos(a) + dv * std::sin(a), y = -du * std::sin(a) + dv * std::cos(a);
            EXPECT_NEAR(x * x / (c.alongU * c.alongU) + y * y / (c.alongV * c.alongV), 1.0, 1e-9)
                << c.size << " at " << c.angle << " degrees, sample " << i;
            widest = std::max(widest, std::sqrt(du * du + dv * dv));
        }
        EVC_free(evaluator);
        EXPECT_NEAR(widest, std::max(c.alongU, c.alongV), 1e-6) << c.size << " at " << c.angle << " degrees";
    }
}

// The curve service draws in the part it is given and leaves the work part
// as it was, also when it refuses the geometry.
TEST_F(VentHoleShape, CurvesGoToTheGivenPart) {
    PART_part* other = PART_create_part((m_dir / "other.prt").string().c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(m_part);
    auto* curves = static_cast<JAM::CurveCollection_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("CurveCollection"));
    ASSERT_NE(curves, nullptr);
    const double centre[3] = {1, 2, 3};
    const tag_t otherTag = OM_ask_object_tag(other);
    enum Kind { kArc, kEllipse, kPoint };
    struct Case {
        const char* name;
        Kind kind;
        bool inOther;  // else in no part
        double first;
        double second;
        int code;  // 0: made in the other part
    };
    const Case cases[] = {
        {"arc", kArc, true, 5, 0, 0},
        {"ellipse", kEllipse, true, 5, 8, 0},
        {"point", kPoint, true, 0, 0, 0},
        {"arc of radius 0", kArc, true, 0, 0, MODL_ERR_BAD_VECTOR},
        {"arc of no part", kArc, false, 5, 0, PART_ERR_INVALID_PART},
        {"flat ellipse", kEllipse, true, 5, 0, MODL_ERR_BAD_VECTOR},
    };
    for (const Case& c : cases) {
        int code = 0;
        tag_t made = NULL_TAG;
        const tag_t part = c.inOther ? otherTag : NULL_TAG;
        try {
            if (c.kind == kArc) curves->CreateArc(part, m_csys.matrix, centre, c.first, 0, 1, &made);
            if (c.kind == kEllipse) curves->CreateEllipse(part, m_csys.matrix, centre, c.first, c.second, 0.3, &made);
            if (c.kind == kPoint) curves->CreatePoint(part, centre, &made);
        } catch (const Error::Exception& e) {
            code = e.askCode();
        }
        EXPECT_EQ(code, c.code) << c.name;
        if (!c.code) {
            EXPECT_EQ(PART_ask_part_of_object(made), other) << c.name;
        }
        EXPECT_EQ(CONTEXT_ask_work_part(), m_part) << c.name;
    }
}

}  // namespace
