// The custom bracket between two perpendicular datum planes of a millimetre
// part: the placement plane z = 0 and the reference plane x = 0 meet along
// the y axis, and the heel point (0, 200, 0) puts the sketch's origin there;
// the library bracket is a 300 x 200 rectangle with a reference angle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "ship/no/ind/ShipJA_CustomBracketBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "steel_fixtures.h"
#include "vemo/body_feature_builders.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/datum_csys.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_units.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/four_point_surface.h"
#include "vemo/kernel.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/klink.h"
#include "vemo/rule.h"
#include "vemo/profile.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/modeling_tolerance.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "vemo/update.h"

using Vemo::EXP_expression;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::Bracket;
using Vemo::ShipJA::CustomBracketBuilder;
using Vemo::ShipJA::CustomBracketBuilderFactory;

// A name of its own: the file shares a unity batch with others.
namespace bracket_builder_test {
namespace {

class BracketTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PlateFx::NewPart("bracket");
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        const double o[3] = {0, 0, 0};
        const double floor[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, wall[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
        placement = DPLANE_create_doubles(o, floor);
        reference = DPLANE_create_doubles(o, wall);
        const double h[3] = {0, 200, 0};
        heel = POINT_create(h);
        sketch = SteelFx::RectangleSketch(cm, 300, 200);
        ref = EXP_create_exp(PartTag(), "brk_ref", "45 // REF", "deg");
        SKET_add_exp_to_sketch(sketch, ref);
    }
    void TearDown() override { PART_close_all(); }

    static tag_t PartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }
    SteelFx::BuilderPtr<CustomBracketBuilder> NewBuilder(FEATURE_RECORD* edit = nullptr) {
        return SteelFx::BuilderPtr<CustomBracketBuilder>(CustomBracketBuilderFactory::Create(cm, edit));
    }
    // The planes, the heel point, heel offset 20, thickness 12, the sketch.
    SteelFx::BuilderPtr<CustomBracketBuilder> Placed() {
        auto b = NewBuilder();
        b->SetPlacementPlane(placement);
        b->SetReferencePlane(reference);
        b->SetHeelPoint(heel);
        EXP_edit_exp(PartTag(), b->GetHeelOffset(), "20");
        EXP_edit_exp(PartTag(), b->GetThickness(), "12");
        b->GetSketchBlock()->SetSketchTag(sketch);
        b->GetSketchBlock()->SetExpressions();
        return b;
    }
    FEATURE_RECORD* Commit(CustomBracketBuilder& b) {
        FEATURE_RECORD* record = nullptr;
        const int code = b.commit_feature(&record);
        EXPECT_EQ(code, 0) << ERROR_decode(code);
        return record;
    }
    static Bracket* Parms(FEATURE_RECORD* r) { return static_cast<Bracket*>(r->GetParms()); }
    // The extent of the bracket's body along y (mm).
    static std::pair<double, double> ExtentY(tag_t body) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(SOLID_ask_kernel_body(body), &box);
        return {box.coord[1] * 1000, box.coord[4] * 1000};
    }

    // A planar sheet at x = `x` over y, z in [-1000, 1000], its normal along
    // +x or -x.
    FEATURE_RECORD* SheetAtX(double x, bool towardsPlusX) {
        double c[4][3] = {{x, -1000, -1000}, {x, 1000, -1000}, {x, 1000, 1000}, {x, -1000, 1000}};
        std::vector<tag_t> p;
        for (auto& at : c) p.push_back(POINT_create(at));
        if (!towardsPlusX) std::swap(p[1], p[3]);
        return FPS_create(cm, p.data());
    }
    static std::vector<tag_t> FacesOf(FEATURE_RECORD* feature) { return BODY_ask_faces(FREC_ask_body(feature)); }
    static double Volume(tag_t body) { return PlateFx::VolumeMm3(SOLID_ask_kernel_body(body)); }

    Vemo::CM_part* cm = nullptr;
    tag_t placement = NULL_TAG, reference = NULL_TAG, heel = NULL_TAG, sketch = NULL_TAG;
    EXP_expression* ref = nullptr;
};

// The body runs from the heel offset to the heel offset plus the thickness
// along the planes' line, 300 x 200 across; the measure of the planes is a
// slave and the reference angle of the copy names it (90 degrees); the body
// carries the plate type and the thickness, the first name and no material.
TEST_F(BracketTest, CommitMakesTheBodyFromTheHeelOffsetThroughTheThickness) {
    auto b = Placed();
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    Bracket* p = Parms(record);
    const tag_t body = p->AskOwningBody();
    ASSERT_NE(body, NULL_TAG);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(body)), 300.0 * 200 * 12, 1e-3);
    const auto extent = ExtentY(body);
    EXPECT_NEAR(extent.first, 220, 1e-6);
    EXPECT_NEAR(extent.second, 232, 1e-6);
    ASSERT_NE(p->GetSlaveMeasure(), NULL_TAG);
    EXPECT_NEAR(EXP_ask_value_of_exp(MEASURE_ask_expression(p->GetSlaveMeasure())), 90, 1e-9);
    std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    EXPECT_EQ(slaves.size(), 3u);
    EXPECT_EQ(PlateFx::HostString(body, "VUZ_SIZE"), "12.000000");
    EXPECT_EQ(PlateFx::HostString(body, "VUZ_NAME"), "PLATE");
    EXPECT_EQ(PlateFx::HostString(body, "VUZ_MATERIAL"), "<none>");
    EXPECT_EQ(DISPLAY_ask_color(body), 42);
}

// The preview sets the sketch block's reference angle from the planes in its
// unit: 90 degrees or pi/2 radians for perpendicular planes; a length unit
// is only noted and leaves the expression as it was.
TEST_F(BracketTest, ThePreviewSetsTheReferenceAngleInItsUnit) {
    struct Case {
        const char* unit;
        const char* rhs;  // null: left as it was
    } cases[] = {{"deg", "90.000000"}, {"rad", "1.570796"}, {"mm", nullptr}};
    for (const Case& c : cases) {
        auto b = Placed();
        auto* slot = static_cast<EXP_expression*>(TAG_ask_pointer_of_tag(b->GetSketchBlock()->GetReferenceExp()));
        ASSERT_NE(slot, nullptr);
        EXP_set_unit(slot, c.unit);
        EXP_edit_exp(PartTag(), slot, "45");
        Vemo::Error::ClearSystemLog();
        int count = 0;
        int* bodies = nullptr;
        b->PreviewBody(&count, &bodies);
        EXPECT_EQ(count, 1) << c.unit;
        for (int i = 0; i < count; ++i) {
            tag_t body = static_cast<tag_t>(bodies[i]);
            if (tag_t object = TOPOL_ask_object_of_kernel(body)) UPDATE_log_object_to_delete(object);
            QG_ENTITY_delete(1, &body);
        }
        SM_free(bodies);
        const std::string rhs = EXP_ask_rhs(slot);
        EXPECT_EQ(rhs.substr(0, rhs.find(" //")), c.rhs ? c.rhs : "45") << c.unit;
        const std::vector<std::string> log = Vemo::Error::AskSystemLog();
        const bool noted = std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.find("Found invalid unit 'MilliMeter' for reference angle expression") != std::string::npos;
        });
        EXPECT_EQ(noted, c.rhs == nullptr) << c.unit;
    }
}

// Reversed, the body lies on the other side of the sketch plane with the
// same heel offset and thickness.
TEST_F(BracketTest, AReversedBracketExtrudesTheOtherWay) {
    auto b = Placed();
    b->SetReverseDirection(true);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const auto extent = ExtentY(Parms(record)->AskOwningBody());
    EXPECT_NEAR(extent.first, 200 - 32, 1e-6);
    EXPECT_NEAR(extent.second, 200 - 20, 1e-6);
}

// A bracket placed by a coordinate system gets no measure.
TEST_F(BracketTest, ACoordinateSystemPlacementMakesNoMeasure) {
    auto b = Placed();
    const double o[3] = {0, 200, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
    b->SetCoordSystem(CSYSTEM_xform_create(XFORM_create_doubles(o, x, y, 1.0)));
    b->SetPlacementType(JA_CUSTOM_BRACKET_BUILDER_CreationMethod_SpecifyCSYS);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Parms(record)->GetSlaveMeasure(), NULL_TAG);
    EXPECT_EQ(FREC_ask_slave_features(record).size(), 2u);
}

// Planes that are gone leave the slaves as they are: a reversal that the
// update follows while both planes live is not followed once the reference
// plane is deleted.
TEST_F(BracketTest, DeadPlanesLeaveTheSlavesAsTheyAre) {
    struct Case {
        const char* what;
        bool deletePlane;
        double from, to;  // the body's extent along y after the reversal
    } cases[] = {{"both planes alive", false, 168, 180}, {"reference plane deleted", true, 220, 232}};
    for (const Case& c : cases) {
        auto b = Placed();
        FEATURE_RECORD* record = Commit(*b);
        ASSERT_NE(record, nullptr) << c.what;
        if (c.deletePlane) {
            UPDATE_log_object_to_delete(reference);
            UPDATE_do_update();
        }
        Parms(record)->SetReverseDirection(true);
        FREC_mark_out_of_date(record);
        UPDATE_do_update();
        // The bracket itself updates without failing.
        const std::vector<tag_t>& failed = Vemo::Update::AskLastReport().failed;
        EXPECT_EQ(std::count(failed.begin(), failed.end(), OM_ask_object_tag(record)), 0) << c.what;
        const tag_t body = Parms(record)->AskOwningBody();
        ASSERT_NE(body, NULL_TAG) << c.what;
        const auto extent = ExtentY(body);
        EXPECT_NEAR(extent.first, c.from, 1e-6) << c.what;
        EXPECT_NEAR(extent.second, c.to, 1e-6) << c.what;
        EXPECT_EQ(FREC_ask_slave_features(record).size(), 3u) << c.what;
        // The extrusion's direction follows the reversal only while the
        // planes live.
        tag_t direction = NULL_TAG;
        EXTRUDE_SHEET_ask_inputs(FREC_ask_frec_of_object(Parms(record)->GetSlaveExtrude()), &direction, nullptr, nullptr);
        double d[3] = {0, 0, 0};
        ASSERT_TRUE(DIRR_ask_direction(direction, d)) << c.what;
        EXPECT_NEAR(d[1], c.deletePlane ? 1 : -1, 1e-9) << c.what;
    }
}

// The lists: names from the customer default, materials "" first; setting
// an element replaces it, at the end appends, past it raises.
TEST_F(BracketTest, TheListsOfNamesAndMaterials) {
    auto b = NewBuilder();
    ASSERT_EQ(b->GetAvailableAttributeNamesCount(), 3);
    EXPECT_STREQ(b->GetAvailableAttributeName(2), "BRACKET");
    EXPECT_THROW(b->GetAvailableAttributeName(3), Vemo::Error::Exception);
    ASSERT_EQ(b->GetAvailableAttributeMaterialsCount(), 1);
    EXPECT_STREQ(b->GetAvailableAttributeMaterial(0), "");
    b->SetAvailableAttributeMaterial(1, "S355");
    EXPECT_EQ(b->GetAvailableAttributeMaterialsCount(), 2);
    EXPECT_THROW(b->SetAvailableAttributeMaterial(3, "S235"), Vemo::Error::Exception);
    char** names = nullptr;
    const int n = b->GetAvailableAttributeNames(&names);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(names[0], "PLATE");
    for (int i = 0; i < n; ++i) SM_free(names[i]);
    SM_free(names);
}

// A material stamps the body; an edit finds it in the list, and choosing
// the empty one removes it. The configuration's two materials come after "",
// upper-cased.
TEST_F(BracketTest, MaterialIndexZeroRemovesTheMaterial) {
    const std::string dir = ::testing::TempDir() + "bracket_config_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/rarevire_manufacturing_config.dat") << "MANUFACTURING_MATERIAL s355\n# other\n"
                                                                   "MANUFACTURING_MATERIAL\tgrade a\n";
    setenv("RAREVIRE_CONFIG_DIR", dir.c_str(), 1);
    auto b = Placed();
    ASSERT_EQ(b->GetAvailableAttributeMaterialsCount(), 3);
    EXPECT_STREQ(b->GetAvailableAttributeMaterial(1), "S355");
    EXPECT_STREQ(b->GetAvailableAttributeMaterial(2), "GRADE A");
    b->SetAttributeMaterial(2);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const tag_t body = Parms(record)->AskOwningBody();
    EXPECT_EQ(PlateFx::HostString(body, "VUZ_MATERIAL"), "GRADE A");
    auto edit = NewBuilder(record);
    EXPECT_EQ(edit->GetAttributeMaterial(), 2);
    edit->SetAttributeMaterial(0);
    ASSERT_NE(Commit(*edit), nullptr);
    EXPECT_EQ(PlateFx::HostString(body, "VUZ_MATERIAL"), "<none>");
    unsetenv("RAREVIRE_CONFIG_DIR");
    std::filesystem::remove_all(dir);
}

// The trim keeps the bracket's side of its sheet: the side of the sketch
// origin (0, 200, 0), whichever way the sheet faces; a solid tool face
// reverses the trim; a sheet face through the origin cannot tell and the
// next face decides.
TEST_F(BracketTest, TheTrimToolIsTurnedToTheSketchOrigin) {
    auto b = Placed();
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    FEATURE_RECORD* plusX = SheetAtX(100, true);
    FEATURE_RECORD* minusX = SheetAtX(100, false);
    FEATURE_RECORD* throughOrigin = SheetAtX(0, false);
    const double from[3] = {500, 500, 500}, to[3] = {600, 600, 600};
    FEATURE_RECORD* solid = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, from, to);
    struct Case {
        const char* what;
        std::vector<FEATURE_RECORD*> tools;
        bool startReversed, reversed;
    } cases[] = {{"sheet facing away from the origin", {plusX}, true, false},
                 {"sheet facing the origin", {minusX}, false, true},
                 {"a face through the origin, then one facing it", {throughOrigin, minusX}, false, true},
                 {"only a face through the origin", {throughOrigin}, true, true},
                 {"a solid's face", {solid}, false, true}};
    for (const Case& c : cases) {
        Vemo::TRIM_BODY_FEAT_BUILDER* trim = Vemo::TRIM_BODY_FEAT_BUILDER::Create(cm, nullptr);
        std::vector<tag_t> faces;
        for (FEATURE_RECORD* tool : c.tools) faces.push_back(FacesOf(tool).front());
        const tag_t collector = SC_create_face_collector();
        SC_add_faces_rule(collector, faces);
        trim->SetTool(collector);
        trim->SetReverseDirection(c.startReversed);
        Parms(record)->UpdateTrimDirection(trim->GetToolData());
        EXPECT_EQ(trim->GetToolData()->IsReversed(), c.reversed) << c.what;
        Vemo::JAX_destroy_builder(trim);
    }
}

// A trim face makes a slave trim that keeps the origin's side of the sheet;
// an edit without trim faces lets the trim go and the body is whole again.
TEST_F(BracketTest, ATrimFaceCutsTheBodyAndItsRemovalRestoresIt) {
    auto b = Placed();
    SC_add_faces_rule(OM_ask_object_tag(b->GetSelectTrimFace()), FacesOf(SheetAtX(100, true)));
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    Bracket* p = Parms(record);
    ASSERT_NE(p->GetSlaveTrim(), NULL_TAG);
    EXPECT_EQ(FREC_ask_slave_features(record).size(), 4u);
    const tag_t body = p->AskOwningBody();
    EXPECT_NEAR(Volume(body), 250.0 * 200 * 12, 1e-3);

    auto edit = NewBuilder(record);
    EXPECT_EQ(SC_ask_faces(OM_ask_object_tag(edit->GetSelectTrimFace())).size(), 1u);
    edit->SetSelectTrimFace(static_cast<Vemo::SC_collector*>(TAG_ask_pointer_of_tag(SC_create_face_collector())));
    ASSERT_NE(Commit(*edit), nullptr);
    UPDATE_do_update();
    EXPECT_EQ(p->GetSlaveTrim(), NULL_TAG);
    EXPECT_EQ(FREC_ask_slave_features(record).size(), 3u);
    EXPECT_NEAR(Volume(p->AskOwningBody()), 300.0 * 200 * 12, 1e-3);
}

// What cannot make a bracket leaves nothing behind: a trim that makes no
// trim feature answers its code; an extrusion that cannot be made (no
// thickness) raises with the bracket's text.
TEST_F(BracketTest, AFailedCommitLeavesNothingBehind) {
    const std::size_t records = FREC_ask_all_frecs_of_part(cm).size();
    {
        auto b = Placed();
        // A sheet between the heel and the body: the heel's side holds
        // nothing of the body.
        double c[4][3] = {{-1000, 210, -1000}, {1000, 210, -1000}, {1000, 210, 1000}, {-1000, 210, 1000}};
        tag_t corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = POINT_create(c[i]);
        SC_add_faces_rule(OM_ask_object_tag(b->GetSelectTrimFace()), FacesOf(FPS_create(cm, corners)));
        const std::size_t withSheet = FREC_ask_all_frecs_of_part(cm).size();
        FEATURE_RECORD* made = nullptr;
        EXPECT_EQ(b->commit_feature(&made), 670219);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), withSheet);
        EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::BracketClassId).empty());
    }
    {
        auto b = Placed();
        EXP_edit_exp(PartTag(), b->GetThickness(), "0");
        const std::size_t before = FREC_ask_all_frecs_of_part(cm).size();
        FEATURE_RECORD* made = nullptr;
        try {
            b->commit_feature(&made);
            ADD_FAILURE() << "a bracket without thickness was made";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("Failed to create bracket slave extrude feature"), std::string::npos)
                << e.what();
            e.Acknowledge();
        }
        EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), before);
        EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::BracketClassId).empty());
    }
    EXPECT_GT(FREC_ask_all_frecs_of_part(cm).size(), records);
}

// The layer and colour of the customer defaults take the body; layer 0
// leaves it on the work layer.
TEST_F(BracketTest, TheBracketLayerAndColourTakeTheBody) {
    struct Case {
        const char *layer, *colour;
        int expectedLayer, expectedColour;
    } cases[] = {{"77", "12", 77, 12}, {"0", "5", PART_ask_work_layer(CONTEXT_ask_work_part()), 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        PMAN_set_builtin("PMAN_Ship_Bracket_Layer", c.layer);
        PMAN_set_builtin("PMAN_Ship_Bracket_Color", c.colour);
        auto b = Placed();
        FEATURE_RECORD* record = Commit(*b);
        PMAN_set_builtin("PMAN_Ship_Bracket_Layer", "0");
        PMAN_set_builtin("PMAN_Ship_Bracket_Color", "42");
        ASSERT_NE(record, nullptr);
        const tag_t body = Parms(record)->AskOwningBody();
        EXPECT_EQ(PART_ask_layer(body), c.expectedLayer);
        EXPECT_EQ(DISPLAY_ask_color(body), c.expectedColour);
    }
}

// The rule classes of the older generation's bracket.
const char* const kRules = R"(class orvo_ship_bracket_02
parameter web_offset
parameter web_thickness
parameter face1FromUicomp = {}
parameter face2FromUicomp = {}
parameter webFromUicomp = {}
parameter bracketClass
parameter int_chamfer
end
)";

using RuleFx::Pointer;

// Rule-language brackets between the same planes: the conversion library
// holds the 300 x 200 rectangle under the sketch names of the chamfered
// class and of any other class, each with a reference angle and a chamfer
// dimension (5); the rule's extrusion is an older extruded feature of a
// profile made before sections, from 20 to 32.
class BracketConversion : public BracketTest {
protected:
    void SetUp() override {
        BracketTest::SetUp();
        rules = std::make_unique<RuleFx::RuleFolder>("bracket_conversion", kRules);
        // The library's rectangles take the names L and B for themselves.
        for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) EXP_rename_exp(e, ("own_" + std::string(EXP_ask_name(e))).c_str());
        Library("BRKT-ZRPRE75-CONV-CHAMFER");
        Library("BRKT-ZRPRE75-CONV");
    }
    void TearDown() override {
        BracketTest::TearDown();
        rules.reset();
    }
    void Library(const std::string& name) {
        std::string stem = name;
        for (char& c : stem)
            if (c == '-') c = '_';
        const tag_t sketch = SteelFx::RectangleSketch(cm, 300, 200);
        for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch))
            EXP_rename_exp(e, (stem + "_" + EXP_ask_name(e)).c_str());
        SKET_add_exp_to_sketch(sketch, EXP_create_exp(PartTag(), (stem + "_ref").c_str(), "45 // REF", "deg"));
        SKET_add_exp_to_sketch(sketch, EXP_create_exp(PartTag(), (stem + "_h1").c_str(), "5 // CHAMFER (H1)", "mm"));
        FEATURE_RECORD* feature = SKETCH_ask_feature(sketch);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(feature), "SKETCH_NAME", UString(name));
        if (FEATURE_RECORD* set = FREC_ask_frec_from_name(cm, "RAREVIRE_BRACKET_LIB")) {
            std::vector<FEATURE_RECORD*> members = FSET_ask_group_members(set);
            members.push_back(feature);
            FSET_populate_feature(set, members.data(), static_cast<int>(members.size()), 0, nullptr);
        } else {
            FSET_create_group(cm, "RAREVIRE_BRACKET_LIB", 1, &feature);
        }
    }
    // The rule bracket's record with its extrusion as a child feature.
    FEATURE_RECORD* Make(const std::string& name, const std::vector<std::pair<std::string, std::string>>& extra) {
        std::vector<std::pair<std::string, std::string>> params = {
            {"face1FromUicomp", "{{" + Pointer(placement) + "}}"},
            {"face2FromUicomp", "{" + Pointer(reference) + "}"},
            {"webFromUicomp", "{" + Pointer(heel) + "}"},
            {"int_chamfer", Pointer(OM_ask_object_tag(EXP_create_exp(PartTag(), (name + "_c").c_str(), "9", "mm")))}};
        params.insert(params.end(), extra.begin(), extra.end());
        EXPECT_EQ(RuleFx::CreateChildRule(PartTag(), "root:", name, "orvo_ship_bracket_02", params), 0);
        FEATURE_RECORD* record = ZR_create_feature(
            cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()), ("root:" + name + ":").c_str()));
        // The old extrusion: a square of its own curves, not yet in a section.
        FREC_add_slave_feature(record, SteelFx::OlderExtrudedSquare(-10, -10, 10, 10, "20", "32"), true);
        UPDATE_do_update();
        return record;
    }

    std::unique_ptr<RuleFx::RuleFolder> rules;
};

// The class chooses the library sketch and the rule expression its H1
// dimension takes (none for a class the table does not know); the
// reference angle names the new measure of the planes; without
// "web_thickness" the thickness is the extrusion's end minus start ("%g");
// the rule's extrusion is the bracket's: its limits follow the heel offset
// and the thickness, and its body the bracket's sketch between them.
TEST_F(BracketConversion, TheClassChoosesTheSketchAndTheExtrusionGivesTheThickness) {
    struct Case {
        const char* name;
        const char* ruleClass;
        const char* webThickness;  // null: none in the rule
        double h1;
        const char* thicknessFormula;
        double thickness;
    } cases[] = {{"chamfered", "orvo_ship_bracket_chamfer_01", nullptr, 9, "12", 12},
                 {"other", "orvo_ship_bracket_knee_01", "15", 5, "15", 15}};
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> extra = {{"bracketClass", c.ruleClass}};
        if (c.webThickness)
            extra.push_back({"web_thickness", Pointer(OM_ask_object_tag(EXP_create_exp(
                                                  PartTag(), (std::string(c.name) + "_t").c_str(), c.webThickness, "mm")))});
        FEATURE_RECORD* record = Make(c.name, extra);
        FEATURE_RECORD* sweep = FREC_ask_slave_features(record).front();
        ASSERT_TRUE(Vemo::Ship::ConvertRuleFeature(("root:" + std::string(c.name) + ":").c_str(), PartTag(),
                                                   Vemo::Ship::BracketClassId))
            << c.name;
        // The conversion driver makes the part's last feature current again
        // and updates.
        FREC_make_current_feature(FREC_ask_all_frecs_of_part(cm).back());
        UPDATE_do_update();
        auto* p = dynamic_cast<Bracket*>(record->GetParms());
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetSlaveExtrude(), OM_ask_object_tag(sweep)) << c.name;
        ASSERT_NE(p->GetSlaveMeasure(), NULL_TAG) << c.name;
        EXPECT_EQ(FREC_ask_slave_features(record).size(), 3u) << c.name;
        EXPECT_EQ(std::string(EXP_ask_rhs(p->GetThickness())), c.thicknessFormula) << c.name;
        const std::string measure = EXP_ask_name(MEASURE_ask_expression(p->GetSlaveMeasure()));
        int refs = 0, h1s = 0;
        for (EXP_expression* e : SKET_ask_exps_of_sketch(SKETCH_ask_sketch_of_feature(p->GetSlaveSketch()))) {
            const std::string comment = Vemo::ExpZr::ExtractComment(e).str();
            if (comment == "REF") {
                ++refs;
                const std::string rhs = EXP_ask_rhs(e);
                EXPECT_EQ(rhs.substr(0, rhs.find(" //")), measure) << c.name;
            }
            if (comment == "CHAMFER (H1)") {
                ++h1s;
                EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), c.h1) << c.name;
            }
        }
        EXPECT_EQ(refs, 1) << c.name;
        EXPECT_EQ(h1s, 1) << c.name;
        // The extrusion's limits follow the heel offset and the thickness.
        EXP_expression* limits[2] = {nullptr, nullptr};
        SWEEP_ask_limits(sweep, &limits[0], &limits[1]);
        EXPECT_EQ(std::string(EXP_ask_rhs(limits[0])), EXP_ask_name(p->GetHeelOffset())) << c.name;
        EXPECT_EQ(std::string(EXP_ask_rhs(limits[1])),
                  std::string(EXP_ask_name(p->GetHeelOffset())) + " + " + EXP_ask_name(p->GetThickness()))
            << c.name;
        const tag_t body = p->AskOwningBody();
        ASSERT_NE(body, NULL_TAG) << c.name;
        EXPECT_NEAR(Volume(body), 300.0 * 200 * c.thickness, 1e-3) << c.name;
        const auto extent = ExtentY(body);
        EXPECT_NEAR(extent.first, 220, 1e-6) << c.name;
        EXPECT_NEAR(extent.second, 220 + c.thickness, 1e-6) << c.name;
    }
}

// A conversion missing a piece stops with the conversion's code and the
// check that failed: no library sketch of the class, or no extrusion among
// the rule's features.
TEST_F(BracketConversion, MissingPiecesStopTheConversion) {
    struct Case {
        const char* name;
        bool noSketch, noExtrusion;
        const char* check;
    } cases[] = {// Last: the library keeps no sketch of the name.
                 {"noextrusion", false, true, "sweepFrec != NULL"},
                 {"nosketch", true, false, "sketchTag != NULL_TAG"}};
    for (const Case& c : cases) {
        if (c.noSketch)
            for (FEATURE_RECORD* member : FSET_ask_group_members(FREC_ask_frec_from_name(cm, "RAREVIRE_BRACKET_LIB")))
                Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(member), "SKETCH_NAME", UString("OTHER"));
        FEATURE_RECORD* record = Make(c.name, {{"bracketClass", "orvo_ship_bracket_knee_01"}});
        if (c.noExtrusion) FREC_release_slave_feature(record, FREC_ask_slave_features(record).front());
        try {
            Vemo::Ship::ConvertRuleFeature(("root:" + std::string(c.name) + ":").c_str(), PartTag(),
                                           Vemo::Ship::BracketClassId);
            ADD_FAILURE() << c.name << " converted";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 3685083) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.check), std::string::npos) << c.name << ": " << e.what();
            e.Acknowledge();
        }
    }
}

}  // namespace
}  // namespace bracket_builder_test
