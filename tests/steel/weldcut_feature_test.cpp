// The older weld cut at a corner of a plate: its slave extrusion's limits
// around the plate thickness, the faces of the cut stamped with the sketch's
// dimensions, the stored placement a lost corner keeps, the first pass that
// does nothing, edits that keep or replace the slaves, a commit that fails
// leaving nothing, the corner's angle measure driving the reference angle,
// the newer weld cut's placement (other than one slave, a corner winning),
// and the conversion of old weld cuts against a weld-cut library.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "ship/no/ind/ShipJA_WeldCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_WeldCut2Parms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_WeldCut_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "steel_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/measure.h"
#include "vemo/rule.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

namespace {

using Vemo::FEATURE_RECORD;
using Vemo::Ship::WeldCut;
using Vemo::ShipJA::WeldCutBuilder;

// The sketch records of the work part, slaves included.
std::size_t WeldCutSketchCount() {
    std::size_t n = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))) {
        if (SKET_is_a_sketch_frec(r)) ++n;
        for (FEATURE_RECORD* s : FREC_ask_slave_features(r))
            if (SKET_is_a_sketch_frec(s)) ++n;
    }
    return n;
}

// A second library sketch of the part: a square of the side with its own
// expression "S" (comment "WIDTH (B)").
tag_t WeldCutSquareSketch(Vemo::CM_part* part, double side) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, h = side / 2;
    const tag_t sketch = SKETCH_create(o, x, y);
    const double p[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    tag_t sides[4];
    for (int i = 0; i < 4; ++i) sides[i] = SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
    const std::string s = std::to_string(side) + " // WIDTH (B)";
    SKETCH_add_dimension(sketch, EXP_create_exp(OM_ask_object_tag(CM_ask_part(part)), "S", s.c_str(), "mm"),
                         {{sides[1], 0.5, 0, 0}, {sides[3], -0.5, 0, 0}});
    SKETCH_create_feature(part, sketch);
    return sketch;
}

// The weld-cut library of the part: four sketches of the feature set
// "RAREVIRE_WELDON_LIB", each a rectangle 6 wide (its width commented
// "offset (a)", lower case) told apart by its height (2, 3, 4, 5: comment
// "HEIGHT (H)", which no rule drives), the setback one also carrying a
// reference angle "45 // REF" that drives nothing.
struct WeldCutLibraryEntry {
    const char* name;
    double height;
};
const WeldCutLibraryEntry kWeldCutLibrary[] = {
    {"ON-EDGE-SETBACK", 2}, {"ON-EDGE-SIMPLE", 3}, {"ALONG-EDGE-FLAT", 4}, {"ALONG-EDGE-T", 5}};

tag_t WeldCutLibrarySketch(Vemo::CM_part* part, const WeldCutLibraryEntry& entry) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, w = 3, h = entry.height;
    const tag_t sketch = SKETCH_create(o, x, y);
    const double p[4][2] = {{-w, 0}, {w, 0}, {w, h}, {-w, h}};
    tag_t sides[4];
    for (int i = 0; i < 4; ++i) sides[i] = SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
    const tag_t partTag = OM_ask_object_tag(CM_ask_part(part));
    const std::string prefix = std::string("WL_") + std::to_string(static_cast<int>(h)) + "_";
    SKETCH_add_dimension(sketch, EXP_create_exp(partTag, (prefix + "A").c_str(), "6 // offset (a)", "mm"),
                         {{sides[1], 0.5, 0, 0}, {sides[3], -0.5, 0, 0}});
    const std::string height = std::to_string(h) + " // HEIGHT (H)";
    SKETCH_add_dimension(sketch, EXP_create_exp(partTag, (prefix + "H").c_str(), height.c_str(), "mm"),
                         {{sides[2], 0, 1, 0}});
    if (std::string(entry.name) == "ON-EDGE-SETBACK")
        SKET_add_exp_to_sketch(sketch, EXP_create_exp(partTag, (prefix + "REF").c_str(), "45 // REF", "deg"));
    FEATURE_RECORD* feature = SKETCH_create_feature(part, sketch);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(feature), "SKETCH_NAME", Vemo::UString(entry.name));
    return sketch;
}

// The whole library, in its feature set; the sketches in library order.
std::vector<tag_t> WeldCutLibraryOf(Vemo::CM_part* part) {
    std::vector<tag_t> sketches;
    std::vector<FEATURE_RECORD*> members;
    for (const WeldCutLibraryEntry& e : kWeldCutLibrary) {
        sketches.push_back(WeldCutLibrarySketch(part, e));
        members.push_back(SKETCH_ask_feature(sketches.back()));
    }
    FSET_create_group(part, "RAREVIRE_WELDON_LIB", static_cast<int>(members.size()), members.data());
    return sketches;
}

// The value of the sketch's expression with the comment (any case); NaN
// without one.
double WeldCutExpValue(tag_t sketch, const char* comment) {
    for (Vemo::EXP_expression* e : SKET_ask_exps_of_sketch(sketch))
        if (strcasecmp(Vemo::ExpZr::ExtractComment(e).str().c_str(), comment) == 0) return EXP_ask_value_of_exp(e);
    return std::nan("");
}
Vemo::EXP_expression* WeldCutExpOf(tag_t sketch, const char* comment) {
    for (Vemo::EXP_expression* e : SKET_ask_exps_of_sketch(sketch))
        if (strcasecmp(Vemo::ExpZr::ExtractComment(e).str().c_str(), comment) == 0) return e;
    return nullptr;
}

class WeldCutFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        PlateFx::NewPart("weld_cut_feature");
        m_cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        // A plate x 0..200, y 0..100, z 0..10; the corner point on its top
        // edge along x near the corner (200, 0, 10).
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); }, true);
        const tag_t edge = PlateFx::EdgeBetween(m_plate, {0, 0, 1}, {0, -1, 0});
        const double near[3] = {195, 0, 10};
        m_corner = POINT_ON_CURVE_create(edge, near);
        m_sketch = SteelFx::RectangleSketch(m_cm, 6, 6);
    }
    void TearDown() override { PART_close_all(); }

    SteelFx::BuilderPtr<WeldCutBuilder> AtCorner(FEATURE_RECORD* record = nullptr) {
        SteelFx::BuilderPtr<WeldCutBuilder> b(Vemo::ShipJA::WeldCutBuilderFactory::Create(m_cm, record));
        if (!record) {
            b->SetPlacementType(JA_WELD_CUT_BUILDER_CreationMethod_Corner);
            b->SetWeldLocation(m_corner);
            b->GetSketchBlock()->SetSketchTag(m_sketch);
        }
        return b;
    }
    FEATURE_RECORD* Commit(WeldCutBuilder& b) {
        FEATURE_RECORD* record = nullptr;
        const int code = b.commit_feature(&record);
        EXPECT_EQ(code, 0) << ERROR_decode(code);
        return record ? record : b.get_frec();
    }
    static WeldCut* Parms(FEATURE_RECORD* r) { return static_cast<WeldCut*>(r->GetParms()); }

    Vemo::CM_part* m_cm = nullptr;
    tag_t m_plate = NULL_TAG, m_corner = NULL_TAG, m_sketch = NULL_TAG;
};

TEST_F(WeldCutFeatureTest, CornerCutRunsAroundThePlateThicknessAndStampsTheSketchText) {
    auto b = AtCorner();
    FEATURE_RECORD* made = Commit(*b);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(UPDATE_do_update(), 0);
    WeldCut* p = Parms(made);
    FEATURE_RECORD* extrude = FREC_ask_frec_of_object(p->GetSlaveExtrude());
    FEATURE_RECORD* sketch = FREC_ask_frec_of_object(p->GetSlaveSketch());
    ASSERT_NE(extrude, nullptr);
    ASSERT_NE(sketch, nullptr);
    // The thickness of the corner is the plate's 10: offset - t to offset + 2t.
    EXPECT_DOUBLE_EQ(p->GetPlacementThickness(), 10.0);
    EXTRUDE_limit_s limits[2];
    bool symmetric = true;
    EXTRUDE_ask_limits(EXTRUDE_ask_parms(extrude), limits, &symmetric);
    EXPECT_EQ(limits[0].distance_text, Vemo::FormatC("%f", -10.0));
    EXPECT_EQ(limits[1].distance_text, Vemo::FormatC("%f", 20.0));
    const std::vector<tag_t> faces = FREC_ask_top_faces(extrude);
    ASSERT_FALSE(faces.empty());
    const std::string text = SHIP_LIBRARY_get_sketch_attrib_string(sketch).str();
    EXPECT_FALSE(text.empty());
    for (tag_t face : faces) EXPECT_EQ(PlateFx::HostString(face, "MK_TYPE"), text);
}

TEST_F(WeldCutFeatureTest, LostCornerKeepsTheStoredPlacement) {
    auto b = AtCorner();
    FEATURE_RECORD* made = Commit(*b);
    ASSERT_NE(made, nullptr);
    WeldCut* p = Parms(made);
    Vemo::Math::Point3 origin;
    Vemo::Math::Vector3 z;
    p->GetPlacementOrigin(origin);
    p->GetPlacementZVector(z);
    // A point on a curve that is no edge of any body gives no corner.
    const double a[3] = {0, 0, 50}, e[3] = {10, 0, 50};
    p->SetWeldLocation(POINT_ON_CURVE_create(CURVE_create_line(a, e), a));
    double thickness = 0, offset = 1;
    tag_t body = 7;
    bool lost = false;
    const Vemo::Math::Vector3 got = p->TranslateSketch(&thickness, &offset, &body, NULL_TAG, &lost);
    EXPECT_TRUE(lost);
    EXPECT_DOUBLE_EQ(thickness, 10.0);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_EQ(body, NULL_TAG);
    EXPECT_NEAR(got.x, z.x, 1e-12);
    EXPECT_NEAR(got.y, z.y, 1e-12);
    EXPECT_NEAR(got.z, z.z, 1e-12);
    Vemo::Math::Point3 kept;
    p->GetPlacementOrigin(kept);
    EXPECT_EQ(std::vector<double>({kept.x, kept.y, kept.z}), std::vector<double>({origin.x, origin.y, origin.z}));
    // The record warns that its cut is not where the corner would put it:
    // told by the feature's build once, not by placing the sketch (which
    // the builder does too, outside any update).
    const auto warnings = [&] {
        int n = 0;
        for (const Vemo::Diagnostic::Entry& d : Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(made)))
            if (d.type == Vemo::Diagnostic::TYPE_WARNING && d.text.find("weld cut stays") != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(warnings(), 0) << "placing the sketch alone";
    int built = 0;
    EXPECT_EQ(FMI_invoke_create_body(made, 2, &built), 0);
    EXPECT_EQ(warnings(), 1);
}

TEST_F(WeldCutFeatureTest, FirstPassLeavesTheExtrusionAlone) {
    auto b = AtCorner();
    FEATURE_RECORD* made = Commit(*b);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(UPDATE_do_update(), 0);
    FEATURE_RECORD* extrude = FREC_ask_frec_of_object(Parms(made)->GetSlaveExtrude());
    ASSERT_NE(extrude, nullptr);
    // Limits written by hand are put back only by a later pass.
    EXTRUDE_limit_s limits[2];
    limits[0].distance_text = "1";
    limits[1].distance_text = "2";
    EXTRUDE_update_limits(EXTRUDE_ask_parms(extrude), 2, limits, false);
    int body = 0;
    EXPECT_EQ(FMI_invoke_create_body(made, 1, &body), 0);
    EXTRUDE_limit_s now[2];
    bool symmetric = false;
    EXTRUDE_ask_limits(EXTRUDE_ask_parms(extrude), now, &symmetric);
    EXPECT_EQ(now[1].distance_text, "2");
    // A later pass re-limits it (to the corner of the plate as cut now).
    EXPECT_EQ(FMI_invoke_create_body(made, 2, &body), 0);
    EXTRUDE_ask_limits(EXTRUDE_ask_parms(extrude), now, &symmetric);
    EXPECT_NE(now[1].distance_text, "2");
}

TEST_F(WeldCutFeatureTest, EditKeepsTheSlavesOfTheSameSketchAndReplacesThemForAnother) {
    auto b = AtCorner();
    FEATURE_RECORD* made = Commit(*b);
    ASSERT_NE(made, nullptr);
    b.reset();
    WeldCut* p = Parms(made);
    const tag_t sketch = p->GetSlaveSketch(), extrude = p->GetSlaveExtrude(), measure = p->GetSlaveMeasure();
    {
        auto same = AtCorner(made);
        Commit(*same);
    }
    EXPECT_EQ(p->GetSlaveSketch(), sketch);
    EXPECT_EQ(p->GetSlaveExtrude(), extrude);
    EXPECT_EQ(p->GetSlaveMeasure(), measure);
    {
        auto other = AtCorner(made);
        other->GetSketchBlock()->SetSketchTag(WeldCutSquareSketch(m_cm, 8));
        Commit(*other);
    }
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NE(p->GetSlaveSketch(), sketch);
    EXPECT_NE(p->GetSlaveExtrude(), extrude);
    EXPECT_EQ(TAG_ask_pointer_of_tag(sketch), nullptr) << "the old sketch is gone";
    EXPECT_EQ(TAG_ask_pointer_of_tag(extrude), nullptr) << "the old extrusion is gone";
}

// The library sketch's feature is built again by a commit's update, with
// whatever names it, when the commit may have changed the sketch: sizes
// written through the sketch block, or a drawing that took the sizes its
// expressions were given since it was last built. A commit that leaves the
// library sketch as it was leaves its feature alone. The weld cut's copy has
// the library's sizes either way.
TEST_F(WeldCutFeatureTest, LibrarySketchIsBuiltAgainWhenTheCommitChangesIt) {
    const struct {
        const char* name;
        const char* edited;  // the width given outside the block, without an update
        const char* written; // the width written through the block
        double width;
        bool rebuilt;
    } cases[] = {
        {"nothing changed", nullptr, nullptr, 6, false},
        {"width edited without an update", "4 // WIDTH (L)", nullptr, 4, true},
        {"width written through the block", nullptr, "8", 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_EQ(UPDATE_do_update(), 0);
        const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
        Vemo::EXP_expression* width = WeldCutExpOf(m_sketch, "WIDTH (L)");
        ASSERT_NE(width, nullptr);
        if (c.edited) {
            ASSERT_EQ(EXP_edit_exp_no_update(part, width, c.edited), 0);
        }
        auto b = AtCorner();
        if (c.written) {
            auto* block = b->GetSketchBlock();
            block->SetExpressions();
            for (int i = 0; i < block->GetNumEditableSketchExps(); ++i)
                if (block->GetSketchExp(i) == OM_ask_object_tag(width)) {
                    ASSERT_EQ(EXP_edit_exp(part, block->GetExp(i + 1), c.written), 0);
                }
        }
        FEATURE_RECORD* made = Commit(*b);
        ASSERT_NE(made, nullptr);
        const std::vector<tag_t>& rebuilt = Vemo::Update::AskLastReport().rebuilt;
        const tag_t library = OM_ask_object_tag(SKETCH_ask_feature(m_sketch));
        EXPECT_EQ(std::find(rebuilt.begin(), rebuilt.end(), library) != rebuilt.end(), c.rebuilt);
        EXPECT_FALSE(FREC_ask_state(SKETCH_ask_feature(m_sketch)) & FREC_STATE_OUT_OF_DATE);
        const tag_t copy = SKETCH_ask_sketch_of_feature(Parms(made)->GetSlaveSketch());
        ASSERT_NE(copy, NULL_TAG);
        EXPECT_DOUBLE_EQ(WeldCutExpValue(m_sketch, "WIDTH (L)"), c.width);
        EXPECT_DOUBLE_EQ(WeldCutExpValue(copy, "WIDTH (L)"), c.width);
        // The plate lost half the library's rectangle through its 10.
        EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(m_plate)), 200.0 * 100 * 10 - c.width * 3 * 10, 1e-6);
    }
}

TEST_F(WeldCutFeatureTest, CommitThatFailsLeavesNoRecordSketchOrMeasure) {
    const std::size_t sketches = WeldCutSketchCount();
    SteelFx::BuilderPtr<WeldCutBuilder> b(Vemo::ShipJA::WeldCutBuilderFactory::Create(m_cm, nullptr));
    b->SetPlacementType(JA_WELD_CUT_BUILDER_CreationMethod_AlongGuide);
    b->GetSketchBlock()->SetSketchTag(m_sketch);
    // A point is no guide: placing the sketch raises after the copy is made.
    const double at[3] = {0, 0, 10};
    b->GetSelectGuideCurve()->SetValue(POINT_create(at));
    b->GetSelectTargetFace()->SetValue(PlateFx::FaceFacing(m_plate, 0, 0, 1));
    FEATURE_RECORD* record = nullptr;
    EXPECT_NE(PlateFx::CodeOf([&] { b->commit_feature(&record); }), 0);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::WeldCutClassId).empty());
    EXPECT_EQ(WeldCutSketchCount(), sketches);
}

// A corner cut at a point where no two edges meet, a point in space or
// one on a lone line, has nowhere to stand: the commit says so with its own
// code and text and leaves no record, sketch or measure behind.
TEST_F(WeldCutFeatureTest, ACornerCutAtNoCornerIsRefused) {
    const double at[3] = {100, 300, 500}, a[3] = {0, 300, 500}, e[3] = {200, 300, 500};
    const struct {
        const char* what;
        tag_t location;
    } cases[] = {{"a point in space", POINT_create(at)},
                 {"a point on a lone line", POINT_ON_CURVE_create(CURVE_create_line(a, e), at)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t sketches = WeldCutSketchCount();
        auto b = AtCorner();
        b->SetWeldLocation(c.location);
        FEATURE_RECORD* record = nullptr;
        std::string text;
        EXPECT_EQ(PlateFx::CodeOf([&] { b->commit_feature(&record); }, &text), 3686743);
        EXPECT_EQ(text, ERROR_decode(3686743));
        EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::WeldCutClassId).empty());
        EXPECT_EQ(WeldCutSketchCount(), sketches);
    }
}

// A new corner weld cut measures the corner's angle and drives the copy's
// reference angle with half of it; the library sketch keeps its own 45. The
// square corner gives the library's own value, so a corner of another angle
// shows the reference is driven: a plate 10 thick (along y) whose outline in
// the xz plane is a parallelogram, the corner point on its bottom edge near
// the corner where the bottom meets the side rising at 60 degrees (inside
// the plate 120 degrees; the measure gives the faces' 60).
TEST_F(WeldCutFeatureTest, CornerMeasureDrivesTheReferenceAngleWithHalfOfIt) {
    const std::vector<tag_t> library = WeldCutLibraryOf(m_cm);
    const double h = 100 * std::sqrt(0.75);
    const tag_t slanted = PlateFx::MakeBody(
        [h] { return PlateFx::PolygonPrism({{0, 0}, {200, 0}, {250, h}, {50, h}}, 10); }, true);
    const double nearSlanted[3] = {195, 0, 0};
    const struct {
        const char* name;
        tag_t corner;
        double angle;
    } cases[] = {
        {"a square corner", m_corner, 90.0},
        {"a corner whose faces measure 60 degrees",
         POINT_ON_CURVE_create(PlateFx::EdgeBetween(slanted, {0, 0, -1}, {0, -1, 0}), nearSlanted), 60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_sketch = library[0];
        m_corner = c.corner;
        auto b = AtCorner();
        b->GetSketchBlock()->SetExpressions();
        FEATURE_RECORD* made = Commit(*b);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(UPDATE_do_update(), 0);
        WeldCut* p = Parms(made);
        ASSERT_NE(p->GetSlaveMeasure(), NULL_TAG);
        const Vemo::EXP_expression* angle = MEASURE_ask_expression(p->GetSlaveMeasure());
        ASSERT_NE(angle, nullptr);
        EXPECT_NEAR(EXP_ask_value_of_exp(angle), c.angle, 1e-9);
        const tag_t copy = SKETCH_ask_sketch_of_feature(p->GetSlaveSketch());
        ASSERT_NE(copy, m_sketch);
        Vemo::EXP_expression* ref = WeldCutExpOf(copy, "REF");
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(std::string(EXP_ask_rhs(ref)).rfind(std::string(EXP_ask_name(angle)) + " / 2", 0), 0u)
            << EXP_ask_rhs(ref);
        EXPECT_EQ(Vemo::ExpZr::ExtractComment(ref).str(), "REF");
        EXPECT_NEAR(EXP_ask_value_of_exp(ref), c.angle / 2, 1e-9);
        EXPECT_NEAR(WeldCutExpValue(m_sketch, "REF"), 45.0, 1e-12);
        EXPECT_EQ(WeldCutExpOf(m_sketch, "REF") == ref, false);
    }
}

// A corner point wins over a guide with its face and over a coordinate
// system set as well (each of which alone places the cut otherwise): the
// newer weld cut is placed as at the corner alone.
TEST_F(WeldCutFeatureTest, NewerWeldCutCornerWinsOverGuideAndCoordinateSystem) {
    FEATURE_RECORD* sheet = nullptr;
    ASSERT_EQ(CM_create_frec(m_cm, Vemo::Ship::SteelFeatureSpreadsheetParmsClassId, &sheet), 0);
    FREC_add_slave_feature(sheet, SKETCH_ask_feature(m_sketch), false);
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(CM_create_frec(m_cm, Vemo::Ship::WeldCut2ParmsClassId, &record), 0);
    FREC_add_slave_feature(record, sheet, false);
    auto* p = static_cast<Vemo::Ship::WeldCut2Parms*>(record->GetParms());
    struct Placed {
        Vemo::Math::Vector3 z;
        double thickness = -1, offset = -1;
        tag_t body = 7;
    };
    auto place = [&] {
        Placed out;
        out.z = p->TranslateSketch(record, &out.thickness, &out.offset, &out.body, NULL_TAG);
        return out;
    };
    // A guide across the plate's end face x = 200 at mid height, on it.
    const double a[3] = {200, 50, -20}, e[3] = {200, 50, 30};
    const tag_t guide = CURVE_create_line(a, e);
    const tag_t endFace = PlateFx::FaceFacing(m_plate, 1, 0, 0);
    p->SetGuideCurve(guide);
    p->SetTargetFace(endFace);
    const Placed alongGuide = place();
    // A coordinate system on the end face, its Z tilted into the plate.
    const double o[3] = {200, 50, 5}, x[3] = {0, -1, 0}, y[3] = {0.5, 0, std::sqrt(0.75)};
    const tag_t csys = CSYS_create(o, x, y);
    ASSERT_NE(csys, NULL_TAG);
    p->SetGuideCurve(NULL_TAG);
    p->SetCoordSystem(csys);
    const Placed inCsys = place();
    p->SetGuideCurve(guide);
    p->SetCornerPoint(m_corner);
    const Placed both = place();
    p->SetGuideCurve(NULL_TAG);
    p->SetTargetFace(NULL_TAG);
    p->SetCoordSystem(NULL_TAG);
    const Placed corner = place();
    EXPECT_DOUBLE_EQ(corner.thickness, 10.0);
    EXPECT_NE(corner.body, NULL_TAG);
    const auto xyz = [](const Vemo::Math::Vector3& v) { return std::vector<double>({v.x, v.y, v.z}); };
    EXPECT_NE(xyz(alongGuide.z), xyz(corner.z)) << "the guide alone places it otherwise";
    EXPECT_NE(xyz(inCsys.z), xyz(corner.z)) << "the coordinate system alone places it otherwise";
    EXPECT_NEAR(inCsys.z.x, -std::sqrt(0.75), 1e-9) << "along the coordinate system's Z";
    EXPECT_NEAR(inCsys.z.z, 0.5, 1e-9);
    EXPECT_EQ(xyz(both.z), xyz(corner.z));
    EXPECT_EQ(both.thickness, corner.thickness);
    EXPECT_EQ(both.offset, corner.offset);
    EXPECT_EQ(both.body, corner.body);
}

TEST_F(WeldCutFeatureTest, NewerWeldCutWithTwoSlavesPlacesNothing) {
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(CM_create_frec(m_cm, Vemo::Ship::WeldCut2ParmsClassId, &record), 0);
    auto* p = static_cast<Vemo::Ship::WeldCut2Parms*>(record->GetParms());
    p->SetCornerPoint(m_corner);
    for (tag_t s : {m_sketch, WeldCutSquareSketch(m_cm, 8)})
        FREC_add_slave_feature(record, SKETCH_ask_feature(s), false);
    double thickness = 1, offset = 1;
    tag_t body = 7;
    const Vemo::Math::Vector3 z = p->TranslateSketch(record, &thickness, &offset, &body, NULL_TAG);
    EXPECT_EQ(std::vector<double>({z.x, z.y, z.z}), std::vector<double>({0, 0, 1}));
    EXPECT_EQ(thickness, 0.0);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(body, NULL_TAG);
    EXPECT_EQ(p->GetName().str(), "Weld Cut2");
}

// The older generation's corner weld cut and the instance holding its cut.
const char* const kWeldCutRules = R"(class orvo_ship_weld_on_edge_01
parameter WeldType = 1
parameter insertPoint = point(0.0, 0.0, 0.0)
parameter edgeFromUI = {}
parameter edgeFromUicomp = {}
parameter xVec = vector(1.0, 0.0, 0.0)
parameter yVec = vector(0.0, 1.0, 0.0)
parameter zVec = vector(0.0, 0.0, 1.0)
parameter weld_width
end
class orvo_ship_weld_along_edge_02
parameter WeldType = 1
parameter selCurve = {}
parameter face = {}
parameter weld_width
end
)";

class WeldCutConversionTest : public WeldCutFeatureTest {
protected:
    void SetUp() override {
        m_rules = std::make_unique<RuleFx::RuleFolder>(
            std::string("weld_cut_rules_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            kWeldCutRules);
        WeldCutFeatureTest::SetUp();
    }
    void TearDown() override {
        WeldCutFeatureTest::TearDown();
        m_rules.reset();
    }
    std::unique_ptr<RuleFx::RuleFolder> m_rules;
};

// An old weld cut whose weld type is neither of the two, or whose library
// sketch the part has no library for, stops the conversion with the check
// that failed; the conversion run undoes it: the record keeps its rule
// parameters and no sketch is copied.
TEST_F(WeldCutConversionTest, MissingWeldTypeOrLibrarySketchStopsWithNothingChanged) {
    const struct {
        const char* name;
        const char* weldType;
        const char* check;
    } cases[] = {{"weld type 3", "3", "zrType == 0 || zrType == 1"}, {"no library sketch", "2", "sketchTag != NULL_TAG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each old weld cut on a part of its own.
        WeldCutFeatureTest::TearDown();
        WeldCutFeatureTest::SetUp();
        const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
        const std::string instance = std::string("wc") + c.weldType;
        ASSERT_EQ(RuleFx::CreateChildRule(part, "root:", instance, "orvo_ship_weld_on_edge_01",
                                          {{"WeldType", c.weldType},
                                           {"insertPoint", "point(200.0, 0.0, 10.0)"}}),
                  0);
        const std::string chain = "root:" + instance + ":";
        FEATURE_RECORD* record = ZR_create_feature(m_cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(part),
                                                                                      chain.c_str()));
        ASSERT_NE(record, nullptr);
        Vemo::FEATURE_PARMS* before = record->GetParms();
        const std::size_t sketches = WeldCutSketchCount();
        int found = 0, converted = 0;
        Vemo::Ship::ConvertFeatures(part, &found, &converted);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(converted, 0);
        EXPECT_EQ(record->GetParms(), before);
        EXPECT_EQ(WeldCutSketchCount(), sketches);
        // Converted on its own, the failure names the check.
        try {
            Vemo::Ship::ConvertRuleFeature(chain.c_str(), part, Vemo::Ship::WeldCutClassId);
            ADD_FAILURE() << "converted";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 3685083);
            EXPECT_NE(std::string(e.what()).find(c.check), std::string::npos) << e.what();
            e.Acknowledge();
        }
    }
}

// An old weld cut converted: its class and weld type choose the library
// sketch (on the edge 2 the setback, 1 the simple one; along the edge 2 the
// flat, 1 the T), the copy's "offset (a)" takes the rule's "weld_width" and
// its reference angle is left alone, the rule's extrusion becomes the slave
// extrusion beside the copy, a corner cut keeps the rule's insert point and
// frame on a point of its edge, a cut along a guide the guide and face.
TEST_F(WeldCutConversionTest, ClassAndWeldTypeChooseTheLibrarySketchAndTheWidthIsTheRules) {
    const struct {
        const char* ruleClass;
        const char* weldType;
        const char* sketch;
        double height;
    } cases[] = {{"orvo_ship_weld_on_edge_01", "2", "ON-EDGE-SETBACK", 2},
                 {"orvo_ship_weld_on_edge_01", "1", "ON-EDGE-SIMPLE", 3},
                 {"orvo_ship_weld_along_edge_02", "2", "ALONG-EDGE-FLAT", 4},
                 {"orvo_ship_weld_along_edge_02", "1", "ALONG-EDGE-T", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sketch);
        WeldCutFeatureTest::TearDown();
        WeldCutFeatureTest::SetUp();
        const std::vector<tag_t> library = WeldCutLibraryOf(m_cm);
        const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
        const bool onEdge = std::string(c.ruleClass) == "orvo_ship_weld_on_edge_01";
        const tag_t edge = PlateFx::EdgeBetween(m_plate, {0, 0, 1}, {0, -1, 0});
        const tag_t top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
        const double a[3] = {150, 0, 10}, e[3] = {150, 100, 10};
        const tag_t guide = CURVE_create_line(a, e);
        const tag_t width = OM_ask_object_tag(EXP_create_exp(part, "wc_width", "9", "mm"));
        std::vector<std::pair<std::string, std::string>> params = {{"WeldType", c.weldType},
                                                                   {"weld_width", RuleFx::Pointer(width)}};
        if (onEdge) {
            params.insert(params.end(), {{"insertPoint", "point(200.0, 0.0, 10.0)"},
                                         {"edgeFromUI", "{" + RuleFx::Pointer(edge) + "}"},
                                         {"xVec", "vector(-1.0, 0.0, 0.0)"},
                                         {"yVec", "vector(0.0, 0.0, -1.0)"},
                                         {"zVec", "vector(0.0, -1.0, 0.0)"}});
        } else {
            params.insert(params.end(), {{"selCurve", "{" + RuleFx::Pointer(guide) + "}"},
                                         {"face", "{" + RuleFx::Pointer(top) + "}"}});
        }
        ASSERT_EQ(RuleFx::CreateChildRule(part, "root:", "wc", c.ruleClass, params), 0);
        FEATURE_RECORD* record =
            ZR_create_feature(m_cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(part), "root:wc:"));
        ASSERT_NE(record, nullptr);
        // The rule's cut: a 20 x 20 square through the middle of the plate.
        FEATURE_RECORD* sweep = PlateFx::ExtrudedCut(m_plate, {{90, 40}, {110, 40}, {110, 60}, {90, 60}}, "-10", "20");
        FREC_add_slave_feature(record, sweep, true);
        ASSERT_TRUE(Vemo::Ship::ConvertRuleFeature("root:wc:", part, Vemo::Ship::WeldCutClassId));

        auto* p = dynamic_cast<WeldCut*>(record->GetParms());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetSlaveExtrude(), OM_ask_object_tag(sweep));
        FEATURE_RECORD* copy = FREC_ask_frec_of_object(p->GetSlaveSketch());
        ASSERT_NE(copy, nullptr);
        std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record), want = {copy, sweep};
        std::sort(slaves.begin(), slaves.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(slaves, want);
        const tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(copy));
        EXPECT_EQ(std::find(library.begin(), library.end(), sketch), library.end()) << "a copy, not the library's";
        EXPECT_DOUBLE_EQ(WeldCutExpValue(sketch, "HEIGHT (H)"), c.height);
        EXPECT_DOUBLE_EQ(WeldCutExpValue(sketch, "offset (a)"), 9.0);
        if (c.height == 2) {
            EXPECT_EQ(std::string(EXP_ask_rhs(WeldCutExpOf(sketch, "REF"))).rfind("45", 0), 0u);
        }
        EXPECT_EQ(p->GetSlaveMeasure(), NULL_TAG);
        EXPECT_EQ(p->GetCoordSystem(), NULL_TAG);
        Vemo::Math::Point3 origin;
        p->GetPlacementOrigin(origin);
        if (onEdge) {
            // The weld location is the point at the start of the rule's edge;
            // the update places the cut at the corner there, through the
            // plate's 10.
            tag_t on = NULL_TAG;
            double at[3];
            ASSERT_TRUE(POINT_ON_CURVE_ask(p->GetWeldLocation(), &on, at));
            EXPECT_EQ(on, edge);
            EXPECT_EQ(std::vector<double>({at[0], at[1], at[2]}), std::vector<double>({0, 0, 10}));
            EXPECT_EQ(std::vector<double>({origin.x, origin.y, origin.z}), std::vector<double>({0, 0, 10}));
            EXPECT_DOUBLE_EQ(p->GetPlacementThickness(), 10.0);
            EXPECT_EQ(p->GetGuideCurve(), NULL_TAG);
        } else {
            EXPECT_EQ(std::vector<double>({origin.x, origin.y, origin.z}), std::vector<double>({0, 0, 0}));
            EXPECT_EQ(p->GetWeldLocation(), NULL_TAG);
            EXPECT_EQ(p->GetGuideCurve(), guide);
            EXPECT_EQ(p->GetTargetFace(), top);
        }
    }
}

}  // namespace
