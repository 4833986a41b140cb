// Rolling lines made through their builder on a cylindrical plate of radius
// 2000, 60 degrees wide and 1200 long (axis along x, the top at z 2000):
// the curves, marks and display values a user gets in the saved part, what
// later updates keep, the builder's validation, preview and defaults, and
// commits and conversions that fail.
#include <gtest/gtest.h>

#include "curve_points.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_RollingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_collection_jam.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/curve_eval.h"
#include "vemo/diagnostic.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_display.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_check.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/surface_line.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::RollingLineBuilder;

namespace rolling_line_test {

const double kRlPi = 3.14159265358979323846;
const double kRlRadius = 2000;
const double kRlArcDepth = kRlRadius * (1 - std::cos(kRlPi / 6));
const char kRlClass[] = "Features.ShipDesign.RollingLineBuilder";

struct RlPoint {
    double x, y, z;
};

std::vector<RlPoint> rlAlong(tag_t curve, int n = 17) {
    std::vector<RlPoint> out;
    for (const auto& p : keelform_test::PointsAlongCurve(curve, n)) out.push_back({p[0], p[1], p[2]});
    return out;
}

double rlTheta(const RlPoint& p) { return std::atan2(-p.y, p.z); }

std::string rlText(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : std::string("-");
}

// The builder's expression of that property.
EXP_expression* rlExpression(RollingLineBuilder* b, const char* property) {
    std::unique_ptr<Property::Value> v(Property::GetPropertyOf(static_cast<OM::Object*>(b), kRlClass, property));
    return v ? static_cast<EXP_expression*>(v->GetSubobject()) : nullptr;
}
tag_t rlSurface(RollingLineBuilder* b) {
    std::unique_ptr<Property::Value> v(Property::GetPropertyOf(static_cast<OM::Object*>(b), kRlClass, "Surface"));
    return v ? OM_ask_object_tag(static_cast<OM::Object*>(v->GetSubobject())) : NULL_TAG;
}
void rlSet(RollingLineBuilder* b, const char* property, double value) {
    EXP_expression* e = rlExpression(b, property);
    ASSERT_NE(nullptr, e) << property;
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", value);
    ASSERT_EQ(0, EXP_edit_exp(OM_ask_object_tag(b->ask_owning_part()), e, text));
}

struct RlInputs {
    JA_ROLLING_LINE_BUILDER_Types type = JA_ROLLING_LINE_BUILDER_Types_Manual;
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes method =
        JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MaximumCurvature;
    double offset = 300, angle = 12, divisions = 3, radius = 1e6;
    bool atPoint = false;
    RlPoint point{};
};

class RollingLineFx : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_path = ::testing::TempDir() + "rolling_line_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path, PART_UNITS_METRIC);
        m_face = Plate();
    }
    void TearDown() override { PART_close_all(); }

    // The plate as a body of the part; its one host face.
    tag_t Plate() {
        const double s = PART_ask_kernel_scale(m_part), a = kRlPi / 6;
        QG_AXIS2_sf_t c = {{0, 0, 0}, {1, 0, 0}, {0, std::sin(a), std::cos(a)}};
        tag_t arc = NULL_TAG, body = NULL_TAG;
        QG_CIRCLE_create(&c, kRlRadius * s, &arc);
        QG_INTERVAL_t interval = {{0, kRlPi / 3}};
        const double path[3] = {1200 * s, 0, 0};
        QG_BODY_create_prism(1, &arc, &interval, path, &body);
        QG_ENTITY_delete(1, &arc);
        return BODY_ask_faces(SOLID_create_free_body(m_part, body)).front();
    }
    tag_t FlatFace() {
        const double s = PART_ask_kernel_scale(m_part);
        tag_t line = NULL_TAG, body = NULL_TAG;
        const double origin[3] = {0, 0, 5000}, along[3] = {0, 1, 0};
        QG_LINE_create(origin, along, &line);
        QG_INTERVAL_t interval = {{0, 1000 * s}};
        const double path[3] = {1000 * s, 0, 0};
        QG_BODY_create_prism(1, &line, &interval, path, &body);
        QG_ENTITY_delete(1, &line);
        return BODY_ask_faces(SOLID_create_free_body(m_part, body)).front();
    }

    RollingLineBuilder* NewBuilder(FEATURE_RECORD* record = nullptr) {
        return ShipJA::RollingLineBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    }
    void Fill(RollingLineBuilder* b, const RlInputs& in, tag_t face) {
        SC_collector_reset(rlSurface(b));
        SC_add_faces_rule(rlSurface(b), {face});
        b->SetType(in.type);
        b->SetConstructionMethodOption(in.method);
        rlSet(b, "Offset", in.offset);
        rlSet(b, "Angle", in.angle);
        rlSet(b, "AngleDivisions", in.divisions);
        rlSet(b, "PlanarRadiusLimit", in.radius);
        if (in.atPoint) {
            b->SetEvaluationPointOption(JA_ROLLING_LINE_BUILDER_StartEvaluationTypes_PointOnFace);
            b->SetPointOnFace(Math::Point3{in.point.x, in.point.y, in.point.z});
        }
    }
    // Commits a new rolling line of the inputs: the commit's code and record.
    int Commit(const RlInputs& in, FEATURE_RECORD** made, tag_t face = NULL_TAG) {
        RollingLineBuilder* b = NewBuilder();
        Fill(b, in, face ? face : m_face);
        *made = nullptr;
        const int code = b->commit_feature(made);
        JAX_destroy_builder(b);
        return code;
    }
    int Edit(FEATURE_RECORD* record, const std::function<void(RollingLineBuilder*)>& change) {
        RollingLineBuilder* b = NewBuilder(record);
        change(b);
        FEATURE_RECORD* r = record;
        int code = b->commit_feature(&r);
        JAX_destroy_builder(b);
        if (!code) code = UPDATE_do_update();
        return code;
    }
    static Ship::RollingLine* ParmsOf(FEATURE_RECORD* r) {
        return r ? dynamic_cast<Ship::RollingLine*>(r->GetParms()) : nullptr;
    }
    static std::vector<tag_t> Curves(FEATURE_RECORD* r) {
        std::vector<tag_t> c;
        if (Ship::RollingLine* p = ParmsOf(r)) p->GetOutputCurves(c);
        return c;
    }
    std::vector<FEATURE_RECORD*> RollingRecords() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (ParmsOf(f)) out.push_back(f);
        return out;
    }
    // Saves, closes and reopens the part; the one rolling line of it.
    FEATURE_RECORD* SaveAndReopen() {
        PART_save(m_part);
        PART_close_all();
        m_part = PART_open(m_path);
        const std::vector<FEATURE_RECORD*> records = RollingRecords();
        EXPECT_EQ(1u, records.size());
        return records.empty() ? nullptr : records.front();
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    tag_t m_face = NULL_TAG;
};

// Each type of line, committed and read back from the saved part: how many
// curves, where they run, their marks (size only where the lines are bent
// beyond the tolerance) and the display values of the customer defaults.
TEST_F(RollingLineFx, CommittedLinesCarryMarksAndDefaultsAfterReopen) {
    struct Case {
        const char* name;
        JA_ROLLING_LINE_BUILDER_Types type;
        JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes method;
        std::size_t count;
        const char* subtype;
        bool sized;
    };
    const Case cases[] = {
        {"maximum curvature", JA_ROLLING_LINE_BUILDER_Types_Manual,
         JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MaximumCurvature, 1, "MANUAL", true},
        {"minimum curvature", JA_ROLLING_LINE_BUILDER_Types_Manual,
         JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MinimumCurvature, 1, "MANUAL", false},
        {"pressure", JA_ROLLING_LINE_BUILDER_Types_Pressure,
         JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MarchingAngle, 5, "PRESSURE", false},
        {"geodesic", JA_ROLLING_LINE_BUILDER_Types_Geodesic,
         JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MarchingAngle, 1, "Geodesic", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        RlInputs in;
        in.type = c.type;
        in.method = c.method;
        FEATURE_RECORD* made = nullptr;
        ASSERT_EQ(0, Commit(in, &made));
        ASSERT_NE(nullptr, made);
        FEATURE_RECORD* record = SaveAndReopen();
        ASSERT_NE(nullptr, record);
        const std::vector<tag_t> curves = Curves(record);
        ASSERT_EQ(c.count, curves.size());
        EXPECT_EQ(c.count, keelform_test::CurvesOfPart(m_part).size());
        for (tag_t curve : curves) {
            EXPECT_EQ("ROLLING_LINE", rlText(curve, "MK_TYPE"));
            EXPECT_EQ(c.subtype, rlText(curve, "MK_SUBTYPE"));
            Attr::UserAttribute size;
            EXPECT_EQ(c.sized, Attr::GetUserAttribute(curve, "MK_SIZE", Attr::TYPE_REAL, &size));
            if (c.sized) {
                EXPECT_NEAR(kRlArcDepth, size.value.GetReal(), kRlArcDepth * 1e-6);
            }
            EXPECT_EQ(60, PART_ask_layer(curve));
            EXPECT_EQ(36, DISPLAY_ask_color(curve));
            EXPECT_EQ(2, DISPLAY_ask_line_font(curve));
            EXPECT_EQ(1, DISPLAY_ask_line_width(curve));
            for (const RlPoint& p : rlAlong(curve))
                EXPECT_NEAR(kRlRadius, std::sqrt(p.y * p.y + p.z * p.z), 1e-6);
        }
        if (c.sized) {
            for (const RlPoint& p : rlAlong(curves[0])) EXPECT_NEAR(600.0, p.x, 1e-6);
        } else if (c.count == 1) {
            for (const RlPoint& p : rlAlong(curves[0])) EXPECT_NEAR(0.0, p.y, 1e-6);
        }
    }
}

// A later update keeps the tags of the curves it makes again; only curves
// that are new take display values: one old curve's (its layer clamped into
// the user layers), or the defaults when two old curves do not agree.
TEST_F(RollingLineFx, UpdatesKeepTagsAndShareDisplayValues) {
    struct Case {
        const char* name;
        RlInputs first;
        std::size_t oldCount;
        std::function<void(RollingLineBuilder*)> change;
        std::size_t newCount;
        int newLayer;
    };
    // Pressure lines every 25 degrees of normal turn from 0.25 radians off
    // the middle: two lines; every 10 degrees: six.
    RlInputs two;
    two.type = JA_ROLLING_LINE_BUILDER_Types_Pressure;
    two.angle = 25;
    two.atPoint = true;
    two.point = {600, -kRlRadius * std::sin(0.25), kRlRadius * std::cos(0.25)};
    const Case cases[] = {
        {"one old curve", RlInputs{}, 1,
         [](RollingLineBuilder* b) { b->SetType(JA_ROLLING_LINE_BUILDER_Types_Pressure); }, 5, 256},
        {"two old curves", two, 2, [](RollingLineBuilder* b) { rlSet(b, "Angle", 10); }, 6, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(0, Commit(c.first, &record));
        const std::vector<tag_t> old = Curves(record);
        ASSERT_EQ(c.oldCount, old.size());
        ASSERT_EQ(0, ES_layer_move_entity(static_cast<int>(old.size()), old.data(), 260));
        ASSERT_EQ(0, Edit(record, c.change));
        // The curves made again keep their tags (and their own layer).
        const std::vector<tag_t> updated = Curves(record);
        for (tag_t t : old)
            EXPECT_NE(updated.end(), std::find(updated.begin(), updated.end(), t)) << "old curve " << t << " lost";
        // Tags are the session's: the saved part is measured by layers.
        record = SaveAndReopen();
        const std::vector<tag_t> now = Curves(record);
        ASSERT_EQ(c.newCount, now.size());
        EXPECT_EQ(c.newCount, keelform_test::CurvesOfPart(m_part).size());
        std::size_t onOld = 0, onNew = 0;
        for (tag_t t : now) {
            onOld += PART_ask_layer(t) == 260;
            onNew += PART_ask_layer(t) == c.newLayer;
        }
        EXPECT_EQ(c.oldCount, onOld);
        EXPECT_EQ(c.newCount - c.oldCount, onNew);
    }
}

// The checks in their order, each failing until its input is set.
TEST_F(RollingLineFx, ValidationFailsInOrder) {
    RollingLineBuilder* b = NewBuilder();
    struct Step {
        const char* name;
        std::function<void()> change;
        int code;
    };
    const Step steps[] = {
        {"a new builder", [] {}, 671111},
        {"offset", [&] { rlSet(b, "Offset", 300); }, 690017},
        {"angle", [&] { rlSet(b, "Angle", 15); }, 674538},
        {"divisions at the limit", [&] { rlSet(b, "AngleDivisions", 0.99999999995); }, 671618},
        {"divisions of 0.9", [&] { rlSet(b, "AngleDivisions", 0.9); }, 674538},
        {"all set", [&] {
             rlSet(b, "AngleDivisions", 0.99999999995);
             rlSet(b, "PlanarRadiusLimit", 1e6);
         }, 0},
        {"angle tolerance below zero", [&] { b->SetAngleTolerance(-1); }, 674029},
        {"distance tolerance below zero", [&] { b->SetDistanceTolerance(-1); }, 674028},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_EQ(s.code, b->validate_nothrow());
    }
    // A commit that does not validate makes nothing.
    FEATURE_RECORD* made = nullptr;
    EXPECT_EQ(674028, b->commit_feature(&made));
    EXPECT_EQ(nullptr, made);
    EXPECT_TRUE(RollingRecords().empty());
    JAX_destroy_builder(b);
    EXPECT_STREQ("No surface line could be made on the faces.", ERROR_decode(672086));
}

// Faces that give no line: a commit returns 672086 and leaves no feature or
// curve; an edit that leaves none fails its update with the diagnostic and
// the previous curves stay.
TEST_F(RollingLineFx, NoLinesFailAndKeepWhatWasThere) {
    const std::size_t expressions = OBJ_ask_objects_of_type(m_part, OBJ_TYPE_EXPRESSION).size();
    FEATURE_RECORD* made = nullptr;
    EXPECT_EQ(672086, Commit(RlInputs{}, &made, FlatFace()));
    EXPECT_EQ(nullptr, made);
    EXPECT_TRUE(RollingRecords().empty());
    EXPECT_TRUE(keelform_test::CurvesOfPart(m_part).empty());
    EXPECT_EQ(expressions, OBJ_ask_objects_of_type(m_part, OBJ_TYPE_EXPRESSION).size());

    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(0, Commit(RlInputs{}, &record));
    const std::vector<tag_t> before = Curves(record);
    ASSERT_EQ(1u, before.size());
    // Flatter than the limit: the plate's radius 2000 is below 2500.
    Edit(record, [](RollingLineBuilder* b) { rlSet(b, "PlanarRadiusLimit", 1500); });
    bool diagnosed = false;
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(record)))
        diagnosed = diagnosed || d.code == 672086;
    EXPECT_TRUE(diagnosed);
    EXPECT_EQ(before, Curves(record));
    ASSERT_NE(nullptr, OM::TAG_ask_pointer_of_tag(before[0]));
    for (const RlPoint& p : rlAlong(before[0])) EXPECT_NEAR(600.0, p.x, 1e-6);
    // A check of the feature finds a surface collector with nothing to
    // collect.
    Ship::RollingLine* parms = ParmsOf(record);
    SC_collector_reset(parms->GetSurface());
    try {
        OM_check_control_s control;
        parms->Check(record, &control);
        ADD_FAILURE() << "an empty surface passed the check";
    } catch (Error::Exception& e) {
        EXPECT_EQ(3715003, e.askCode());
        e.Acknowledge();
    }
}

// Selecting a surface moves the start point to the middle of the first
// face's parameter box: the middle of the plate's top line.
TEST_F(RollingLineFx, SelectingASurfaceMovesThePointToTheBoxMiddle) {
    RollingLineBuilder* b = NewBuilder();
    SC_add_faces_rule(rlSurface(b), {m_face});
    Math::Point3 p;
    b->GetPointOnFace(p);
    EXPECT_NEAR(600.0, p.x, 1e-9);
    EXPECT_NEAR(0.0, p.y, 1e-9);
    EXPECT_NEAR(kRlRadius, p.z, 1e-9);
    JAX_destroy_builder(b);
}

// A preview hands out copies of the lines and leaves no feature, no other
// curve and the builder's inputs as they were.
TEST_F(RollingLineFx, PreviewLeavesOnlyTheCopies) {
    RollingLineBuilder* b = NewBuilder();
    RlInputs in;
    in.type = JA_ROLLING_LINE_BUILDER_Types_Pressure;
    Fill(b, in, m_face);
    const std::size_t expressions = OBJ_ask_objects_of_type(m_part, OBJ_TYPE_EXPRESSION).size();
    std::vector<tag_t> copies;
    ASSERT_EQ(0, b->CreateRollingLines(copies));
    ASSERT_EQ(5u, copies.size());
    std::vector<tag_t> all = keelform_test::CurvesOfPart(m_part);
    std::sort(all.begin(), all.end());
    std::vector<tag_t> sorted = copies;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, all);
    EXPECT_TRUE(RollingRecords().empty());
    EXPECT_EQ(expressions, OBJ_ask_objects_of_type(m_part, OBJ_TYPE_EXPRESSION).size());
    EXPECT_EQ(12.0, EXP_ask_value_of_exp(rlExpression(b, "Angle")));
    EXPECT_EQ(std::vector<tag_t>{m_face}, SC_ask_faces(rlSurface(b)));
    std::vector<double> turns;
    for (tag_t c : copies) turns.push_back(rlTheta(rlAlong(c).front()) * 180 / kRlPi);
    std::sort(turns.begin(), turns.end());
    for (std::size_t i = 0; i < turns.size(); ++i) EXPECT_NEAR(-24.0 + 12.0 * i, turns[i], 1e-6);
    JAX_destroy_builder(b);
    // A builder that never committed takes its expressions and collector
    // with it.
    EXPECT_EQ(expressions - 4, OBJ_ask_objects_of_type(m_part, OBJ_TYPE_EXPRESSION).size());
}

// The defaults a builder made through the ship collection starts with, in a
// metric and in an English part.
TEST_F(RollingLineFx, CollectionBuildersStartWithTheUnitsDefaults) {
    struct Case {
        const char* name;
        int units;
        double offset, radius;
    };
    const Case cases[] = {{"millimetres", PART_UNITS_METRIC, 500.0, 3500.0},
                          {"inches", PART_UNITS_ENGLISH, 20.0, 137.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        m_part = PART_create_part(::testing::TempDir() + "rolling_line_defaults_" + c.name + ".prt", c.units);
        tag_t made = NULL_TAG;
        ASSERT_EQ(0, XJA_FEATURE_create_rolling_line_builder(OM_ask_object_tag(m_part), NULL_TAG, &made));
        auto* b = dynamic_cast<RollingLineBuilder*>(OM::TAG_ask_pointer_of_tag(made));
        ASSERT_NE(nullptr, b);
        EXPECT_DOUBLE_EQ(c.offset, EXP_ask_value_of_exp(rlExpression(b, "Offset")));
        EXPECT_DOUBLE_EQ(c.radius, EXP_ask_value_of_exp(rlExpression(b, "PlanarRadiusLimit")));
        EXPECT_DOUBLE_EQ(15.0, EXP_ask_value_of_exp(rlExpression(b, "Angle")));
        EXPECT_DOUBLE_EQ(3.0, EXP_ask_value_of_exp(rlExpression(b, "AngleDivisions")));
        EXPECT_EQ(JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MarchingAngle, b->GetConstructionMethodOption());
        EXPECT_EQ(JA_ROLLING_LINE_BUILDER_StartEvaluationTypes_SheetMidpoint, b->GetEvaluationPointOption());
        EXPECT_TRUE(b->GetHideConstructionProcess());
        EXPECT_EQ(0, b->validate_nothrow());
        JAX_destroy_builder(b);
    }
}

// Conversion of the earlier rule-language rolling lines: parameters of any
// other class are refused with their class named; angles go to hundredths of
// a degree and the distance is rounded by the tolerance.
TEST_F(RollingLineFx, ConversionRefusesForeignParmsAndRoundsValues) {
    Ship::RollingLine* target = Ship::RollingLineFactory::Create();
    Ship::RollingLine* foreign = Ship::RollingLineFactory::Create();
    try {
        target->convert_parms(foreign, nullptr, nullptr);
        ADD_FAILURE() << "converted";
    } catch (Error::Exception& e) {
        EXPECT_EQ(670156, e.askCode());
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Can't convert from type Vemo::Ship::RollingLine"));
        e.Acknowledge();
    }
    OM::OM_delete_object(target);
    OM::OM_delete_object(foreign);

    struct Case {
        double value, tolerance, expected;
    };
    const Case distances[] = {{123.456, 0.0, 123.456}, {123.456, 1.0, 123.46}, {123.456, 0.01, 123.46},
                              {123.456, 0.5, 123.5},   {123.2, 0.25, 123.25},  {-7.126, 0.01, -7.13}};
    for (const Case& c : distances)
        EXPECT_NEAR(c.expected, Ship::RollingLine::RoundByTolerance(c.value, c.tolerance), 1e-12)
            << c.value << " by " << c.tolerance;
    EXPECT_DOUBLE_EQ(15.0, Ship::RollingLine::RoundToHundredths(0.2617993877991494 * 57.29577951308235));
    EXPECT_DOUBLE_EQ(12.35, Ship::RollingLine::RoundToHundredths(12.345));
}

}  // namespace rolling_line_test
