// The older profile's builder on a plate and a curved plate built in code
// with library records of the test: the lists it offers, the heights it
// measures, its checks, the bodies its commits make (an extrude on planar
// faces, an offset guide and a sweep on a curved face, one profile per
// chain), end cuts, and edits that keep what the profile was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "steel_fixtures.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/curve_eval.h"
#include "vemo/datum_csys.h"
#include "vemo/display_state.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_display.h"
#include "vemo/feature_slaves.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/offset_curve_in_face.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/swept.h"
#include "vemo/text.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::LastSlave;
using Ship::Profile;
using ShipJA::ProfileBuilder;
using ShipJA::ProfileBuilderFactory;

namespace {

// Library records: an L from y -5 to 95, a bulb whose arc from 80 to 100
// degrees about (20, 90) of radius 10 is its top, and a belt.
const char* kBuilderProfiles =
    "{{\"L_100x60\", {{zan_line, {0,-5,0}, {60,-5,0},101,257,\"BASELINE\"},"
    "  {zan_line, {60,-5,0}, {60,95,0},101,257,\"\"}, {zan_line, {60,95,0}, {0,95,0},101,257,\"TOPLINE\"},"
    "  {zan_line, {0,95,0}, {0,-5,0},101,257,\"MOLDINGLINE\"}}},"
    " {\"HP_90x10\", {{zan_line, {10,0,0}, {30,0,0},101,257,\"BASELINE\"},"
    "  {zan_line, {30,0,0}, {30,90,0},101,257,\"\"},"
    "  {zan_arc, 10, 80, 100, {20,90,0}, {1,0,0}, {0,1,0},101,257,\"TOPLINE\"},"
    "  {zan_line, {10,90,0}, {10,0,0},101,257,\"MOLDINGLINE\"}}},"
    " {\"HP_120x12\", {{zan_line, {0,0,0}, {12,0,0},101,257,\"BASELINE\"},"
    "  {zan_line, {12,0,0}, {12,120,0},101,257,\"\"}, {zan_line, {12,120,0}, {0,120,0},101,257,\"TOPLINE\"},"
    "  {zan_line, {0,120,0}, {0,0,0},101,257,\"MOLDINGLINE\"}}}}";
const char* kBuilderBelts =
    "{{\"B_20x5\", {{zan_line, {0,0,0}, {20,0,0},101,257,\"\"}, {zan_line, {20,0,0}, {20,5,0},101,257,\"\"},"
    "  {zan_line, {20,5,0}, {0,5,0},101,257,\"\"}, {zan_line, {0,5,0}, {0,0,0},101,257,\"\"}}}}";

class ProfileBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_config = ::testing::TempDir() + "profile_builder_config";
        std::filesystem::create_directories(m_config);
        setenv("RAREVIRE_CONFIG_DIR", m_config.c_str(), 1);
        KEELFORM_init_zanqkun();
        PlateFx::NewPart("profile_builder");
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
        m_cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        // The plate profiles stand on: x 0..1000, y 0..500, top face z = 12.
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 12); });
        m_top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    }
    void TearDown() override {
        PART_close_all();
        unsetenv("RAREVIRE_CONFIG_DIR");
        std::filesystem::remove_all(m_config);
    }

    void UseLibrary() {
        TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
        std::vector<TEXT_p_t> names = {TEXT_create("newProfiles"), TEXT_create("newProfiles?"),
                                       TEXT_create("newBelts"), TEXT_create("newBelts?")};
        std::vector<TEXT_p_t> values = {TEXT_create(kBuilderProfiles), TEXT_create("true"), TEXT_create(kBuilderBelts),
                                        TEXT_create("true")};
        ASSERT_EQ(0, KBL_create_child_rule(m_part, parent, name, name, 4, names.data(), values.data(), nullptr));
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(name);
    }
    SteelFx::BuilderPtr<ProfileBuilder> NewBuilder(FEATURE_RECORD* record = nullptr) {
        return SteelFx::BuilderPtr<ProfileBuilder>(ProfileBuilderFactory::Create(m_cm, record));
    }
    static tag_t Line(double x0, double y0, double x1, double y1, double z = 12) {
        const double a[3] = {x0, y0, z}, b[3] = {x1, y1, z};
        return CURVE_create_line(a, b);
    }
    void Edit(EXP_expression* e, const char* rhs) { ASSERT_EQ(0, EXP_edit_exp(m_part, e, rhs)); }
    // A plate-section profile of the height and width on the top face along
    // the curves.
    SteelFx::BuilderPtr<ProfileBuilder> PlateBuilder(const std::vector<tag_t>& guide, const char* height = "100",
                                                     const char* width = "10") {
        auto b = NewBuilder();
        b->SetSectionType(JA_PROFILE_BUILDER_SectionOption_Plate);
        b->SetDistanceTolerance(0.01);
        b->SetAngularTolerance(0.5);
        SC_add_faces_rule(OM_ask_object_tag(b->GetSelectFace()), {m_top});
        SC_section_add_curves_rule(OM_ask_object_tag(b->GetGuideSection()), guide, 0.01, 0.01, 0.5, nullptr);
        Edit(b->GetPlateHeight(), height);
        Edit(b->GetPlateWidth(), width);
        return b;
    }
    // Validation and commit as the host's framework runs them: the code, the
    // part undone on failure.
    static int Commit(ProfileBuilder* b) {
        return PlateFx::CodeOf([&] { JAX_commit_builder(b); });
    }
    std::vector<FEATURE_RECORD*> Profiles() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm))
            if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::ProfileClassId)) out.push_back(r);
        return out;
    }
    static Profile* Parms(FEATURE_RECORD* r) { return static_cast<Profile*>(r->GetParms()); }
    static FEATURE_RECORD* RecordOf(tag_t t) { return t ? FREC_ask_frec_of_object(t) : nullptr; }
    static double BodyVolume(const Profile* p) {
        FEATURE_RECORD* body = RecordOf(p->GetSlaveExtrude());
        return body ? PlateFx::VolumeMm3(FREC_ask_kernel_body(body)) : 0.0;
    }

    // The outer face (radius 1010 about the y axis, y 0..300) of a curved
    // plate.
    static tag_t OuterCylinder() {
        const tag_t shell = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
        tag_t outer = NULL_TAG;
        double reach = 0;
        for (tag_t f : PlateFx::KernelFaces(TOPOL_ask_kernel_entity(shell))) {
            tag_t surf = NULL_TAG;
            int kind = 0;
            double at[3], n[3];
            if (QG_FACE_ask_surf(f, &surf) || QG_ENTITY_ask_class(surf, &kind) || kind != QG_CLASS_cyl) continue;
            if (!MODL_ask_face_point_and_normal(f, at, n) || std::hypot(at[0], at[2]) < reach) continue;
            reach = std::hypot(at[0], at[2]);
            outer = TOPOL_ask_object_of_kernel(f);
        }
        return outer;
    }

    // A plate-section builder (50 x 8, guide offset 20) on the outer face of
    // a curved plate, its guide along the axis at the height over it.
    SteelFx::BuilderPtr<ProfileBuilder> OnCurvedPlate(double height) {
        auto b = NewBuilder();
        b->SetSectionType(JA_PROFILE_BUILDER_SectionOption_Plate);
        b->SetDistanceTolerance(0.01);
        b->SetAngularTolerance(0.5);
        SC_add_faces_rule(OM_ask_object_tag(b->GetSelectFace()), {OuterCylinder()});
        const double a[3] = {0, 20, height}, e[3] = {0, 280, height};
        SC_section_add_curves_rule(OM_ask_object_tag(b->GetGuideSection()), {CURVE_create_line(a, e)}, 0.01, 0.01,
                                   0.5, nullptr);
        Edit(b->GetPlateHeight(), "50");
        Edit(b->GetPlateWidth(), "8");
        Edit(b->GetGuideOffsetExpression(), "20");
        return b;
    }

    std::string m_config;
    tag_t m_part = NULL_TAG, m_plate = NULL_TAG, m_top = NULL_TAG;
    CM_part* m_cm = nullptr;
};

// --- lists and heights --------------------------------------------------------------------------

TEST_F(ProfileBuilderTest, ListsFollowTheLibraryAndItsExclusionsAndStayAligned) {
    UseLibrary();
    std::ofstream(m_config + "/ProfileExclusions.dat") << "EXCLUDE L\n";
    auto b = NewBuilder();
    char** types = nullptr;
    ASSERT_EQ(b->GetProfileTypes(&types), 1);
    EXPECT_STREQ(types[0], "HP");
    SM_free(types[0]);
    SM_free(types);
    char** sizes = nullptr;
    ASSERT_EQ(b->GetProfileSizes(0, &sizes), 2);
    EXPECT_STREQ(sizes[0], "90x10");
    EXPECT_STREQ(sizes[1], "120x12");
    for (int i = 0; i < 2; ++i) SM_free(sizes[i]);
    SM_free(sizes);
    char** belts = nullptr;
    ASSERT_EQ(b->GetBeltTypes(&belts), 1);
    EXPECT_STREQ(belts[0], "B");
    SM_free(belts[0]);
    SM_free(belts);
    // A type past the lists is the object manager's index error.
    EXPECT_NE(PlateFx::CodeOf([&] { b->GetProfileSizes(5, &sizes); }), 0);
}

TEST_F(ProfileBuilderTest, WithoutALibraryTheListsAreEmptyAndTheMaterialsOneBlank) {
    auto b = NewBuilder();
    char** out = reinterpret_cast<char**>(&out);
    EXPECT_EQ(b->GetProfileTypes(&out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(b->GetProfileSizes(0, &out), 0);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(b->GetAvailableAttributeMaterials(&out), 1);
    EXPECT_STREQ(out[0], "");
    SM_free(out[0]);
    SM_free(out);
}

TEST_F(ProfileBuilderTest, MaterialsAreTheConfiguredLinesUpperCased) {
    std::ofstream(m_config + "/rarevire_manufacturing_config.dat")
        << "MANUFACTURING_MATERIAL\tsteel a36\n# MANUFACTURING_MATERIAL no\nMANUFACTURING_MATERIALX y\n"
           "MANUFACTURING_MATERIAL  ah36\n";
    auto b = NewBuilder();
    char** out = nullptr;
    ASSERT_EQ(b->GetAvailableAttributeMaterials(&out), 3);
    EXPECT_STREQ(out[0], "");
    EXPECT_STREQ(out[1], "STEEL A36");
    EXPECT_STREQ(out[2], "AH36");
    for (int i = 0; i < 3; ++i) SM_free(out[i]);
    SM_free(out);
}

TEST_F(ProfileBuilderTest, SectionHeightComesFromTheChosenRecordOrThePlate) {
    UseLibrary();
    struct Case {
        const char* what;
        JA_PROFILE_BUILDER_TypeOption type;
        JA_PROFILE_BUILDER_SectionOption section;
        int typeIndex, sizeIndex;
        const char* plateHeight;
        double height, offset;
    } cases[] = {
        {"lines from y -5 to 95", JA_PROFILE_BUILDER_TypeOption_Profile, JA_PROFILE_BUILDER_SectionOption_Profile, 0, 0,
         "0", 100, 0},
        {"an arc over 90 degrees raises the top", JA_PROFILE_BUILDER_TypeOption_Profile,
         JA_PROFILE_BUILDER_SectionOption_Profile, 1, 0, "0", 100, 10},
        {"a size the list lacks names no record: no height, the offset kept", JA_PROFILE_BUILDER_TypeOption_Profile,
         JA_PROFILE_BUILDER_SectionOption_Profile, 0, 7, "0", 0, -7},
        {"a belt measures its height in y too", JA_PROFILE_BUILDER_TypeOption_Belt,
         JA_PROFILE_BUILDER_SectionOption_Profile, 0, 0, "0", 5, 0},
        {"a plate belt is centred", JA_PROFILE_BUILDER_TypeOption_Belt, JA_PROFILE_BUILDER_SectionOption_Plate, 0, 0,
         "40", 40, -20},
        {"a plate profile stands on its base", JA_PROFILE_BUILDER_TypeOption_Profile,
         JA_PROFILE_BUILDER_SectionOption_Plate, 0, 0, "40", 40, 0},
    };
    auto b = NewBuilder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b->SetType(c.type);
        b->SetSectionType(c.section);
        b->SetProfileType(c.typeIndex);
        b->SetProfileSize(c.sizeIndex);
        b->SetBeltType(c.typeIndex);
        b->SetBeltSize(c.sizeIndex);
        Edit(b->GetPlateHeight(), c.plateHeight);
        double offset = -7;
        EXPECT_NEAR(b->GetMaxSectionHeight(&offset), c.height, 1e-9);
        EXPECT_NEAR(offset, c.offset, 1e-9);
    }
}

// --- checks --------------------------------------------------------------------------------------

TEST_F(ProfileBuilderTest, BadInputIsRefusedWithItsCodeAndLeavesNothing) {
    struct Case {
        const char* what;
        int code;
        std::function<void(ProfileBuilder*)> spoil;
    } cases[] = {
        {"no placement face", 670051,
         [](ProfileBuilder* b) { SC_collector_reset(OM_ask_object_tag(b->GetSelectFace())); }},
        {"no guide", 670049, [](ProfileBuilder* b) { SC_section_reset(OM_ask_object_tag(b->GetGuideSection())); }},
        {"a belt of two chains", 670065,
         [](ProfileBuilder* b) {
             b->SetType(JA_PROFILE_BUILDER_TypeOption_Belt);
             SC_section_add_curves_rule(OM_ask_object_tag(b->GetGuideSection()), {Line(100, 300, 600, 300)}, 0.01,
                                        0.01, 0.5, nullptr);
         }},
        {"a chain broken by more than the tolerance", 670065,
         [](ProfileBuilder* b) {
             const tag_t s = OM_ask_object_tag(b->GetGuideSection());
             SC_section_reset(s);
             SC_section_add_curves_rule(s, {Line(100, 100, 300, 100), Line(300.5, 100, 600, 100)}, 1.0, 1.0, 0.5,
                                        nullptr);
         }},
        {"a guide shortened to nothing", 674091,
         [](ProfileBuilder* b) {
             b->GetCurveLengthData()->SetStartDistance("-250");
             b->GetCurveLengthData()->SetEndDistance("-250");
         }},
        {"a plate section without height", 674538,
         [this](ProfileBuilder* b) { Edit(b->GetPlateHeight(), "0"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = PlateBuilder({Line(100, 100, 600, 100)});
        c.spoil(b.get());
        const std::size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
        EXPECT_EQ(b->validate_nothrow(), c.code);
        EXPECT_EQ(Commit(b.get()), c.code);
        EXPECT_TRUE(Profiles().empty());
        // No slave of the refused profile is left either.
        EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
    }
    // A library section needs no plate height; a belt needs no face.
    auto library = PlateBuilder({Line(100, 100, 600, 100)}, "0");
    library->SetSectionType(JA_PROFILE_BUILDER_SectionOption_Profile);
    EXPECT_EQ(library->validate_nothrow(), 0);
    auto belt = PlateBuilder({Line(100, 100, 600, 100)});
    belt->SetType(JA_PROFILE_BUILDER_TypeOption_Belt);
    SC_collector_reset(OM_ask_object_tag(belt->GetSelectFace()));
    EXPECT_EQ(belt->validate_nothrow(), 0);
}

// --- commits -------------------------------------------------------------------------------------

TEST_F(ProfileBuilderTest, AStraightGuideOnAPlanarFaceGetsAnExtrudedBodyAndItsSlaves) {
    auto b = PlateBuilder({Line(100, 100, 600, 100)});
    ASSERT_EQ(Commit(b.get()), 0);
    const std::vector<FEATURE_RECORD*> made = Profiles();
    ASSERT_EQ(made.size(), 1u);
    Profile* p = Parms(made.front());
    EXPECT_TRUE(p->GetUseExtrude());
    FEATURE_RECORD* body = RecordOf(p->GetSlaveExtrude());
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(EXTRUDE_is_sheet_extrusion(body));
    EXPECT_NEAR(BodyVolume(p), 500.0 * 100 * 10, 1.0);
    EXPECT_EQ(p->GetSlaveOffsetCurve(), NULL_TAG);
    // The builder's expressions stay its own: the profile has copies.
    EXPECT_NE(p->GetPlateHeight(), b->GetPlateHeight());
    EXPECT_NEAR(EXP_ask_value_of_exp(p->GetPlateHeight()), 100, 1e-9);
    // The slaves hang on the profile, the last slave closing the chain.
    const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(made.front());
    ASSERT_FALSE(slaves.empty());
    EXPECT_EQ(OM_ask_object_tag(slaves.front()), p->GetSlaveCurveLength());
    EXPECT_EQ(OM_ask_object_tag(slaves.back()), p->GetLastFeature());
    auto* last = static_cast<LastSlave*>(RecordOf(p->GetLastFeature())->GetParms());
    EXPECT_EQ(last->GetFeatureTags(0), p->GetSlaveExtrude());
    EXPECT_EQ(last->GetFeatureTags(7), OM_ask_object_tag(made.front()));
    // A plate-section profile is a sheet: its layer and colour.
    const tag_t solid = FREC_ask_body(body);
    EXPECT_EQ(PART_ask_layer(solid), 62);
    EXPECT_EQ(DISPLAY_ask_color(solid), 87);
}

TEST_F(ProfileBuilderTest, ACurvedFaceGetsAnOffsetGuideAndASweep) {
    // Along the cylinder's axis (y) on its top line.
    auto b = OnCurvedPlate(1010);
    ASSERT_EQ(Commit(b.get()), 0);
    const std::vector<FEATURE_RECORD*> made = Profiles();
    ASSERT_EQ(made.size(), 1u);
    Profile* p = Parms(made.front());
    EXPECT_FALSE(p->GetUseExtrude());
    ASSERT_NE(RecordOf(p->GetSlaveOffsetCurve()), nullptr);
    EXPECT_TRUE(AOCS_is_offset_curve(RecordOf(p->GetSlaveOffsetCurve())));
    ASSERT_NE(RecordOf(p->GetSlaveExtrude()), nullptr);
    EXPECT_TRUE(SWEPT_is_swept(RecordOf(p->GetSlaveExtrude())));
    EXPECT_NEAR(BodyVolume(p), 260.0 * 50 * 8, 260.0 * 50 * 8 * 1e-3);
}

TEST_F(ProfileBuilderTest, SeparateChainsMakeOneProfileEachRunningAwayFromTheFirstStart) {
    // The second chain is drawn towards the first one's start.
    auto b = PlateBuilder({Line(100, 100, 300, 100), Line(900, 200, 400, 200), Line(400, 300, 900, 300)});
    ASSERT_EQ(Commit(b.get()), 0);
    const std::vector<FEATURE_RECORD*> made = Profiles();
    ASSERT_EQ(made.size(), 3u);
    const double first[3] = {100, 100, 12};
    auto distance = [&](tag_t frame) {
        double o[3], m[9];
        EXPECT_TRUE(DATUM_CSYS_ask_placement(frame, o, m));
        return std::hypot(std::hypot(o[0] - first[0], o[1] - first[1]), o[2] - first[2]);
    };
    for (FEATURE_RECORD* r : made) {
        Profile* p = Parms(r);
        EXPECT_TRUE(p->GetUseExtrude());
        EXPECT_EQ(SC_section_ask_output(OM_ask_object_tag(p->GetGuideSection())).size(), 1u);
        // The start end cut stands at the end nearer the first start.
        EXPECT_LT(distance(p->GetStartECCoordSystem()), distance(p->GetEndECCoordSystem()));
    }
    // Each profile owns its faces: the copies are not the builder's.
    EXPECT_NE(Parms(made[1])->GetSelectFace(), b->GetSelectFace());
}

TEST_F(ProfileBuilderTest, AnEditKeepsTheBodyKindLayerAndColourAndRefusesABentGuide) {
    auto b = PlateBuilder({Line(100, 100, 600, 100)});
    b->SetType(JA_PROFILE_BUILDER_TypeOption_Profile);
    ASSERT_EQ(Commit(b.get()), 0);
    FEATURE_RECORD* record = Profiles().front();
    Profile* p = Parms(record);
    const tag_t body = FREC_ask_body(RecordOf(p->GetSlaveExtrude()));
    ES_layer_move_entity(1, &body, 90);
    DISPLAY_set_color(body, 5);
    {
        auto edit = NewBuilder(record);
        EXPECT_EQ(edit->GetSectionType(), JA_PROFILE_BUILDER_SectionOption_Plate);
        Edit(edit->GetPlateHeight(), "120");
        ASSERT_EQ(Commit(edit.get()), 0);
    }
    EXPECT_TRUE(p->GetUseExtrude());
    EXPECT_TRUE(EXTRUDE_is_sheet_extrusion(RecordOf(p->GetSlaveExtrude())));
    EXPECT_NEAR(BodyVolume(p), 500.0 * 120 * 10, 1.0);
    EXPECT_EQ(PART_ask_layer(body), 90);
    EXPECT_EQ(DISPLAY_ask_color(body), 5);
    // A straight extruded profile cannot take a bent guide.
    auto bent = NewBuilder(record);
    const tag_t guide = OM_ask_object_tag(bent->GetGuideSection());
    SC_section_reset(guide);
    SC_section_add_curves_rule(guide, {Line(100, 100, 300, 100), Line(300, 100, 600, 300)}, 0.01, 0.01, 0.5, nullptr);
    EXPECT_EQ(bent->validate_nothrow(), 671611);
}

TEST_F(ProfileBuilderTest, EditingAProfileWhoseExpressionsAnotherSharesLeavesTheOther) {
    auto b = PlateBuilder({Line(100, 100, 600, 100)});
    ASSERT_EQ(Commit(b.get()), 0);
    FEATURE_RECORD* first = Profiles().front();
    auto c = PlateBuilder({Line(100, 300, 600, 300)});
    ASSERT_EQ(Commit(c.get()), 0);
    FEATURE_RECORD* second = Profiles().back();
    ASSERT_NE(first, second);
    // The second profile shares the first one's expressions, as copied
    // profiles of older parts do.
    Profile* one = Parms(first);
    Profile* two = Parms(second);
    two->SetFaceOffsetExpression(one->GetFaceOffsetExpression());
    two->SetPlateHeight(one->GetPlateHeight());
    auto edit = NewBuilder(second);
    Edit(edit->GetPlateHeight(), "150");
    ASSERT_EQ(Commit(edit.get()), 0);
    EXPECT_NEAR(EXP_ask_value_of_exp(one->GetPlateHeight()), 100, 1e-9);
    EXPECT_NEAR(EXP_ask_value_of_exp(two->GetPlateHeight()), 150, 1e-9);
    EXPECT_NE(one->GetFaceOffsetExpression(), two->GetFaceOffsetExpression());
}

}  // namespace

namespace {

// End cuts of a plate section 50 thick: a library notch (40 deep into the
// bar and 40 high, or 60 high) cut by extrusions reaching four thicknesses
// to either side. Symmetric end cuts take the start's sketch at both ends;
// two-sided ones a sketch per end, or none at an end without one.
TEST_F(ProfileBuilderTest, EndCutsTakeTheSketchOfTheirEnd) {
    struct Case {
        const char* what;
        JA_PROFILE_BUILDER_EndCutOption type;
        bool endSketch, sameSketch, endCut;
        double removed;  // what the notches take out of the bar
    } cases[] = {
        {"symmetric", JA_PROFILE_BUILDER_EndCutOption_Symmetric, false, true, true, 2 * 40.0 * 40 * 50},
        {"two-sided with a sketch at each end", JA_PROFILE_BUILDER_EndCutOption_TwoSided, true, false, true,
         40.0 * 40 * 50 + 40.0 * 60 * 50},
        {"two-sided with a start sketch only", JA_PROFILE_BUILDER_EndCutOption_TwoSided, false, false, false,
         40.0 * 40 * 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tag_t notch = SteelFx::NotchSketch(m_cm, 20, 60, "30");
        auto b = PlateBuilder({Line(100, 100, 600, 100)}, "100", "50");
        b->SetEndCutType(c.type);
        b->GetStartEndCutBlock()->GetSketchBlock()->SetSketchTag(notch);
        b->GetStartEndCutBlock()->GetSketchBlock()->SetExpressions();
        if (c.endSketch) {
            b->GetEndEndCutBlock()->GetSketchBlock()->SetSketchTag(SteelFx::NotchSketch(m_cm, 20, 80, "30"));
            b->GetEndEndCutBlock()->GetSketchBlock()->SetExpressions();
        }
        const std::size_t before = Profiles().size();
        ASSERT_EQ(Commit(b.get()), 0);
        ASSERT_EQ(Profiles().size(), before + 1);
        Profile* p = Parms(Profiles().back());
        ASSERT_NE(p->GetSlaveStartECSketch(), NULL_TAG);
        // The profile's copy, not the library's sketch.
        EXPECT_NE(p->GetSlaveStartECSketch(), OM_ask_object_tag(SKETCH_ask_feature(notch)));
        EXPECT_EQ(p->GetSlaveStartECSketch() == p->GetSlaveEndECSketch(), c.sameSketch);
        EXPECT_EQ(p->GetSlaveEndECSketch() != NULL_TAG, c.endCut);
        EXPECT_EQ(p->GetSlaveEndEndCut() != NULL_TAG, c.endCut);
        for (tag_t cut : {p->GetSlaveStartEndCut(), p->GetSlaveEndEndCut()}) {
            FEATURE_RECORD* r = RecordOf(cut);
            if (!r) continue;
            EXTRUDE_limit_s limits[2];
            bool symmetric = false;
            EXTRUDE_ask_limits(EXTRUDE_ask_parms(r), limits, &symmetric);
            EXPECT_NEAR(EXP_ask_value_of_exp(limits[0].distance), -200, 1e-9);
            EXPECT_NEAR(EXP_ask_value_of_exp(limits[1].distance), 200, 1e-9);
        }
        EXPECT_NEAR(BodyVolume(p), 500.0 * 100 * 50 - c.removed, 1.0);
        // A zero taper angle and offset taper neither end: type 2 at both.
        EXPECT_EQ(p->GetStartTaperType(), 2);
        EXPECT_EQ(p->GetEndTaperType(), 2);
    }
}

// An offset the faces cannot take fails after its three attempts with the
// last one's code, and nothing of the profile is left.
TEST_F(ProfileBuilderTest, AnOffsetTheFacesRefuseFailsTheCommitWithItsCode) {
    // A guide off the face: no offset of it lies in the face.
    auto b = OnCurvedPlate(2000);
    const std::size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
    EXPECT_EQ(Commit(b.get()), AOCS_ERR_FAILED);
    EXPECT_TRUE(Profiles().empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
}

}  // namespace

namespace {

// The preview makes bodies without features: an extrude along a straight
// guide on a planar face, the first preview of the dialog made twice.
TEST_F(ProfileBuilderTest, APreviewShowsTheBodyWithoutMakingAFeature) {
    auto b = PlateBuilder({Line(100, 100, 600, 100)});
    for (int i = 0; i < 2; ++i) {
        int count = 0;
        int* bodies = nullptr;
        b->PreviewBody(&count, &bodies);
        ASSERT_EQ(count, 1);
        EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(bodies[0])), 500.0 * 100 * 10, 1.0);
        if (tag_t object = TOPOL_ask_object_of_kernel(static_cast<tag_t>(bodies[0])))
            OM_delete_object(TAG_ask_pointer_of_tag(object));
        SM_free(bodies);
    }
    EXPECT_FALSE(b->GetFirstTimePreview());
    EXPECT_TRUE(Profiles().empty());
}

// The preview works on copies of the guide: the user's guide curves outlive
// the previews and the updates after them, and the commit still makes the
// body along them, on planar faces and on a curved face with an offset guide.
TEST_F(ProfileBuilderTest, PreviewsLeaveTheUsersGuideCurvesInPlace) {
    struct Case {
        const char* name;
        bool curved;
        double volume;
    };
    const Case cases[] = {{"planar", false, 500.0 * 100 * 10}, {"curved", true, 260.0 * 50 * 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = c.curved ? OnCurvedPlate(1010) : PlateBuilder({Line(100, 100, 300, 100), Line(300, 100, 600, 100)});
        const std::vector<tag_t> guide = SC_section_ask_all_members(OM_ask_object_tag(b->GetGuideSection()));
        ASSERT_FALSE(guide.empty());
        const std::size_t before = Profiles().size();
        for (int i = 0; i < 2; ++i) {
            int count = 0;
            int* bodies = nullptr;
            b->PreviewBody(&count, &bodies);
            EXPECT_EQ(count, 1);
            for (int k = 0; k < count; ++k)
                if (tag_t object = TOPOL_ask_object_of_kernel(static_cast<tag_t>(bodies[k])))
                    OM_delete_object(TAG_ask_pointer_of_tag(object));
            SM_free(bodies);
            ASSERT_EQ(UPDATE_do_update(), 0);
            for (tag_t curve : guide) EXPECT_NE(TAG_ask_pointer_of_tag(curve), nullptr) << "curve " << curve;
        }
        ASSERT_EQ(Commit(b.get()), 0);
        const std::vector<FEATURE_RECORD*> made = Profiles();
        ASSERT_EQ(made.size(), before + 1);
        EXPECT_NEAR(BodyVolume(Parms(made.back())), c.volume, c.volume * 1e-3);
    }
}

}  // namespace

namespace {

// The box of a profile's body (low x, y, z, high x, y, z).
std::array<double, 6> BoxOf(const Profile* p) {
    FEATURE_RECORD* body = p->GetSlaveExtrude() ? FREC_ask_frec_of_object(p->GetSlaveExtrude()) : nullptr;
    return PlateFx::BoxMm(body ? FREC_ask_kernel_body(body) : NULL_TAG);
}

// A datum plane picked as a journal picks it, held by its reference in the
// face collector, is a planar placement: the profile stands on it along its
// normal with an extruded body.
TEST_F(ProfileBuilderTest, ADatumPlanePickedByItsReferenceIsAPlanarPlacement) {
    const double o[3] = {0, 0, 12}, n[3] = {0, 0, 1};
    const tag_t plane = DPLANE_create(o, n);
    auto b = PlateBuilder({Line(100, 100, 600, 100)});
    const tag_t faces = OM_ask_object_tag(b->GetSelectFace());
    SC_collector_reset(faces);
    SC_add_references_rule(faces, {MOD_UI_ask_ref_of_disp_entity(plane)});
    EXPECT_TRUE(b->CollectorIsPlanar());
    EXPECT_EQ(b->validate_nothrow(), 0);
    ASSERT_EQ(Commit(b.get()), 0);
    ASSERT_EQ(Profiles().size(), 1u);
    Profile* p = Parms(Profiles().front());
    EXPECT_TRUE(p->GetUseExtrude());
    EXPECT_TRUE(p->CollectorIsPlanar());
    EXPECT_EQ(BoxOf(p), (std::array<double, 6>{100, 90, 12, 600, 100, 112}));
}

// A belt 100 x 10 along the plate's top edge at x = 1000 (the plate is 12
// thick, z 0..12) stands on the plate's edge face and runs down across it
// from where its alignment puts it: centred on the plate's thickness, from
// the guide edge, or from the opposite edge.
TEST_F(ProfileBuilderTest, ABeltLiesAcrossTheEdgeAsItsAlignmentSays) {
    struct Case {
        const char* what;
        JA_PROFILE_BUILDER_Alignment alignment;
        double low, high;  // z of the belt
    } cases[] = {
        {"centred", JA_PROFILE_BUILDER_Alignment_Center, 6 - 50, 6 + 50},
        {"from the guide edge", JA_PROFILE_BUILDER_Alignment_GuideEdge, 12 - 100, 12},
        {"from the opposite edge", JA_PROFILE_BUILDER_Alignment_OppositeGuide, -100, 0},
    };
    const tag_t edge = PlateFx::EdgeBetween(m_plate, {1, 0, 0}, {0, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = PlateBuilder({edge}, "100", "10");
        b->SetType(JA_PROFILE_BUILDER_TypeOption_Belt);
        b->SetBeltAlignment(c.alignment);
        SC_collector_reset(OM_ask_object_tag(b->GetSelectFace()));
        const std::size_t before = Profiles().size();
        ASSERT_EQ(Commit(b.get()), 0);
        ASSERT_EQ(Profiles().size(), before + 1);
        Profile* p = Parms(Profiles().back());
        EXPECT_TRUE(p->GetUseExtrude());
        EXPECT_EQ(BoxOf(p), (std::array<double, 6>{1000, 0, c.low, 1010, 500, c.high}));
    }
}

// With chosen coordinate systems the section turns with them, not with the
// face: a frame whose x axis points up lays the flat bar on the plate. One
// frame keeps the straight guide's extrude; two make a sweep through both.
TEST_F(ProfileBuilderTest, ChosenFramesTurnTheSection) {
    struct Case {
        const char* what;
        std::vector<double> at;  // x of the frames on the guide
        bool extruded;
    } cases[] = {
        {"one frame", {300}, true},
        {"two frames", {100, 600}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = PlateBuilder({Line(100, 100, 600, 100)}, "100", "10");
        b->SetOrientType(JA_PROFILE_BUILDER_OrientationOption_DatumCsys);
        const double x[3] = {0, 0, 1}, y[3] = {0, 1, 0};
        for (double at : c.at) {
            const double o[3] = {at, 100, 12};
            b->GetSelectCsys()->Add(DATUM_CSYS_create_feature(CSYS_create(o, x, y)));
        }
        const std::size_t before = Profiles().size();
        ASSERT_EQ(Commit(b.get()), 0);
        ASSERT_EQ(Profiles().size(), before + 1);
        Profile* p = Parms(Profiles().back());
        EXPECT_EQ(p->GetUseExtrude(), c.extruded);
        EXPECT_EQ(p->GetCsysFeatureElementsCount(), static_cast<int>(c.at.size()));
        EXPECT_NEAR(BodyVolume(p), 500.0 * 100 * 10, 1.0);
        EXPECT_EQ(BoxOf(p), (std::array<double, 6>{100, 100, 12, 600, 200, 22}));
    }
}

// A taper at each end of a bar 50 thick without end-cut sketches: a datum
// plane along the bar at the taper offset from its guide side, the end face
// divided there and the part beyond drafted by the angle (trimmed back or
// extended), or the whole end face drafted when it trims and extends about
// the plane, as it does without an offset.
TEST_F(ProfileBuilderTest, TapersDivideAndDraftTheEnds) {
    struct Case {
        const char* what;
        int taperType;
        const char* offset;
        int typeAfter;
        bool divided;
        int volumeSign;  // against the bar without tapers
    } cases[] = {
        {"trimmed at an offset", 0, "20", 0, true, -1},
        {"extended at an offset", 1, "20", 1, true, 1},
        {"trimmed and extended", 2, "20", 2, false, 0},
        {"trimmed without an offset", 0, "0", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = PlateBuilder({Line(100, 100, 600, 100)}, "100", "50");
        b->SetEndCutType(JA_PROFILE_BUILDER_EndCutOption_Symmetric);
        ShipJA::EndCutBlockBuilder* block = b->GetStartEndCutBlock();
        block->SetTaperType(c.taperType);
        Edit(block->GetAngle(), "10");
        Edit(block->GetOffset(), c.offset);
        const std::size_t before = Profiles().size();
        ASSERT_EQ(Commit(b.get()), 0);
        ASSERT_EQ(Profiles().size(), before + 1);
        Profile* p = Parms(Profiles().back());
        EXPECT_EQ(p->GetStartTaperType(), c.typeAfter);
        EXPECT_EQ(p->GetEndTaperType(), c.typeAfter);
        for (bool start : {true, false}) {
            SCOPED_TRACE(start ? "start" : "end");
            EXPECT_NE(start ? p->GetSlaveStartDivideDatum() : p->GetSlaveEndDivideDatum(), NULL_TAG);
            EXPECT_NE(start ? p->GetSlaveStartTaper() : p->GetSlaveEndTaper(), NULL_TAG);
            EXPECT_EQ((start ? p->GetSlaveStartDivideFace() : p->GetSlaveEndDivideFace()) != NULL_TAG, c.divided);
        }
        const double full = 500.0 * 100 * 50, volume = BodyVolume(p);
        if (c.volumeSign < 0) {
            EXPECT_LT(volume, full - 1.0);
        } else if (c.volumeSign > 0) {
            EXPECT_GT(volume, full + 1.0);
        }
    }
}

// The profile's update re-drives its slaves without the builder: an edited
// plate height reaches the body.
TEST_F(ProfileBuilderTest, AnEditedPlateHeightReachesTheBodyOnUpdate) {
    auto b = PlateBuilder({Line(100, 100, 600, 100)}, "100", "10");
    ASSERT_EQ(Commit(b.get()), 0);
    ASSERT_EQ(Profiles().size(), 1u);
    Profile* p = Parms(Profiles().front());
    Edit(p->GetPlateHeight(), "60");
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(BoxOf(p), (std::array<double, 6>{100, 90, 12, 600, 100, 72}));
}

// A plate section's end-cut sketch keeps its reference dimension at the
// plate's height: whatever the reference held (here a number in place of
// the height's name), the update sets it to the height, and the notch it
// sizes, a 40 wide rectangle about the guide's end reaching half the
// reference up the bar, follows the edited height.
TEST_F(ProfileBuilderTest, TheEndCutReferenceFollowsThePlateHeight) {
    const tag_t notch = SteelFx::RectangleSketch(m_cm, 40, 30);
    for (EXP_expression* e : SKET_ask_exps_of_sketch(notch))
        if (ExpZr::ExtractComment(e).str() == "HEIGHT (B)") EXP_set_comment(e, "REF");
    auto b = PlateBuilder({Line(100, 100, 600, 100)}, "100", "10");
    b->SetEndCutType(JA_PROFILE_BUILDER_EndCutOption_Symmetric);
    b->GetStartEndCutBlock()->GetSketchBlock()->SetSketchTag(notch);
    b->GetStartEndCutBlock()->GetSketchBlock()->SetExpressions();
    ASSERT_EQ(Commit(b.get()), 0);
    ASSERT_EQ(Profiles().size(), 1u);
    Profile* p = Parms(Profiles().front());
    // Two notches 20 long, reference / 2 high, 10 thick.
    auto removed = [](double reference) { return 2 * 20.0 * reference / 2 * 10; };
    EXPECT_NEAR(BodyVolume(p), 500.0 * 100 * 10 - removed(100), 1.0);
    EXP_expression* reference = nullptr;
    for (EXP_expression* e : SKET_ask_exps_of_sketch(SKETCH_ask_sketch_of_feature(p->GetSlaveStartECSketch())))
        if (ExpZr::ExtractComment(e).str() == "REF") reference = e;
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(EXP_edit_hidden_exp(m_part, reference, "30"), 0);
    EXP_set_comment(reference, "REF");
    Edit(p->GetPlateHeight(), "60");
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(EXP_ask_value_of_exp(reference), 60, 1e-9);
    EXPECT_FALSE(EXP_ask_exp_visibility(reference));
    EXPECT_NEAR(BodyVolume(p), 500.0 * 60 * 10 - removed(60), 1.0);
}

// A profile built on the edge of a block follows the edge when the block
// moves: the guide is trimmed again and the body and its end cut are built
// along it, through the update alone.
TEST_F(ProfileBuilderTest, AMovedGuideMovesTheBody) {
    const double o[3] = {100, 100, 12}, c[3] = {600, 110, 20};
    FEATURE_RECORD* block = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, o, c);
    const tag_t edge = PlateFx::EdgeBetween(FREC_ask_body(block), {0, -1, 0}, {0, 0, -1});
    ASSERT_NE(edge, NULL_TAG);
    auto b = PlateBuilder({edge}, "100", "10");
    b->SetEndCutType(JA_PROFILE_BUILDER_EndCutOption_Symmetric);
    b->GetStartEndCutBlock()->GetSketchBlock()->SetSketchTag(SteelFx::NotchSketch(m_cm, 20, 60, "30"));
    b->GetStartEndCutBlock()->GetSketchBlock()->SetExpressions();
    ASSERT_EQ(Commit(b.get()), 0);
    ASSERT_EQ(Profiles().size(), 1u);
    Profile* p = Parms(Profiles().front());
    const double notches = 2 * 40.0 * 40 * 10;
    EXPECT_EQ(BoxOf(p), (std::array<double, 6>{100, 90, 12, 600, 100, 112}));
    EXPECT_NEAR(BodyVolume(p), 500.0 * 100 * 10 - notches, 1.0);
    // The block, and its edge, 100 over and 200 longer.
    const double o2[3] = {100, 200, 12}, c2[3] = {800, 210, 20};
    BLOCK_edit(block, BLOCK_KIND_TWO_POINTS, o2, c2);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(BoxOf(p), (std::array<double, 6>{100, 190, 12, 800, 200, 112}));
    EXPECT_NEAR(BodyVolume(p), 700.0 * 100 * 10 - notches, 1.0);
}

// A taper's division follows the side the profile stands on: turned to the
// other side of its guide, a bar 50 thick keeps its ends divided 20 from the
// guide. The divide datums move there, and so does a dividing line (as
// older divisions by a line across the end have it).
TEST_F(ProfileBuilderTest, TaperDivisionsFollowTheSideOfTheGuide) {
    for (bool byLine : {false, true}) {
        SCOPED_TRACE(byLine ? "divided by a line" : "divided by the datum plane");
        auto b = PlateBuilder({Line(100, 100, 600, 100)}, "100", "50");
        b->SetEndCutType(JA_PROFILE_BUILDER_EndCutOption_Symmetric);
        ShipJA::EndCutBlockBuilder* block = b->GetStartEndCutBlock();
        block->SetTaperType(0);
        Edit(block->GetAngle(), "10");
        Edit(block->GetOffset(), "20");
        const std::size_t before = Profiles().size();
        ASSERT_EQ(Commit(b.get()), 0);
        ASSERT_EQ(Profiles().size(), before + 1);
        FEATURE_RECORD* record = Profiles().back();
        Profile* p = Parms(record);
        std::vector<FEATURE_RECORD*> divides;
        for (tag_t d : {p->GetSlaveStartDivideFace(), p->GetSlaveEndDivideFace()}) {
            ASSERT_NE(RecordOf(d), nullptr);
            divides.push_back(RecordOf(d));
        }
        if (byLine) {
            // Where the datum planes divide: across the ends at y = 80.
            for (double x : {100.0, 600.0}) {
                DIVIDE_FACE_data_s data = DIVIDE_FACE_ask(divides[x < 300 ? 0 : 1]);
                const double a[3] = {x, 80, 12 - 200}, e[3] = {x, 80, 12 + 200};
                data.tool = CURVE_create_line(a, e);
                DIVIDE_FACE_edit(divides[x < 300 ? 0 : 1], data);
            }
            ASSERT_EQ(UPDATE_do_update(), 0);
        }
        // Every new edge of both divisions lies at y.
        auto dividedAt = [&](double y) {
            for (FEATURE_RECORD* d : divides) {
                const std::vector<tag_t> edges = DIVIDE_FACE_ask_new_edges(d);
                EXPECT_FALSE(edges.empty());
                for (tag_t edge : edges) {
                    EVC_p_t e = nullptr;
                    ASSERT_EQ(EVC_initialize(edge, &e), 0);
                    double limits[2], at[3];
                    EVC_ask_curve_limits(e, limits);
                    for (double t : limits) {
                        EVC_evaluate(e, 0, t, at, nullptr);
                        EXPECT_NEAR(at[1], y, 1e-6);
                    }
                    EVC_free(e);
                }
            }
        };
        dividedAt(80);
        p->SetGuideOffsetVector(true);
        FREC_mark_out_of_date(record);
        ASSERT_EQ(UPDATE_do_update(), 0);
        EXPECT_EQ(BoxOf(p), (std::array<double, 6>{100, 100, 12, 600, 150, 112}));
        dividedAt(120);
        for (tag_t datum : {p->GetSlaveStartDivideDatum(), p->GetSlaveEndDivideDatum()}) {
            double o[3], n[3];
            ASSERT_TRUE(DPLANE_ask(DATUM_CONSTR_ask_plane(datum), o, n));
            EXPECT_NEAR(o[1], 120, 1e-6);
        }
    }
}

// A belt 10 thick standing down the plate's edge face at x = 1000 tapers
// its ends from a division 3 into the belt, where the builder put it, and
// the updates after keep it there.
TEST_F(ProfileBuilderTest, ABeltsTaperDividesItsEndsInsideTheBelt) {
    const tag_t edge = PlateFx::EdgeBetween(m_plate, {1, 0, 0}, {0, 0, 1});
    auto b = PlateBuilder({edge}, "100", "10");
    b->SetType(JA_PROFILE_BUILDER_TypeOption_Belt);
    b->SetBeltAlignment(JA_PROFILE_BUILDER_Alignment_GuideEdge);
    SC_collector_reset(OM_ask_object_tag(b->GetSelectFace()));
    b->SetEndCutType(JA_PROFILE_BUILDER_EndCutOption_Symmetric);
    ShipJA::EndCutBlockBuilder* block = b->GetStartEndCutBlock();
    block->SetTaperType(0);
    Edit(block->GetAngle(), "10");
    Edit(block->GetOffset(), "3");
    ASSERT_EQ(Commit(b.get()), 0);
    ASSERT_EQ(Profiles().size(), 1u);
    FEATURE_RECORD* record = Profiles().front();
    Profile* p = Parms(record);
    EXPECT_EQ(BoxOf(p), (std::array<double, 6>{1000, 0, -88, 1010, 500, 12}));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "updated again" : "committed");
        if (pass) {
            FREC_mark_out_of_date(record);
            ASSERT_EQ(UPDATE_do_update(), 0);
        }
        for (tag_t datum : {p->GetSlaveStartDivideDatum(), p->GetSlaveEndDivideDatum()}) {
            double o[3], n[3];
            ASSERT_TRUE(DPLANE_ask(DATUM_CONSTR_ask_plane(datum), o, n));
            EXPECT_NEAR(o[0], 1003, 1e-6);
        }
        EXPECT_LT(BodyVolume(p), 500.0 * 100 * 10 - 1.0);
    }
}

// A guide offset across a cylinder by a little more than the distance
// tolerance (0.01) cannot be made at that tolerance; at twice it the offset
// is taken as the guide itself. Such an offset is made at the second
// attempt, others at the first.
TEST_F(ProfileBuilderTest, AnOffsetJustOverTheToleranceIsMadeAtTwiceIt) {
    struct Case {
        const char* offset;
        double tolerance;  // of the offset curve made
    } cases[] = {{"0.005", 0.01}, {"0.015", 0.02}, {"0.03", 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        auto b = OnCurvedPlate(1010);
        Edit(b->GetGuideOffsetExpression(), c.offset);
        const std::size_t before = Profiles().size();
        ASSERT_EQ(Commit(b.get()), 0);
        ASSERT_EQ(Profiles().size(), before + 1);
        Profile* p = Parms(Profiles().back());
        FEATURE_RECORD* offset = RecordOf(p->GetSlaveOffsetCurve());
        ASSERT_NE(offset, nullptr);
        EXPECT_DOUBLE_EQ(AOCS_ask(offset).options.distanceTolerance, c.tolerance);
        EXPECT_NEAR(BodyVolume(p), 260.0 * 50 * 8, 260.0 * 50 * 8 * 1e-3);
    }
}

// The commit checks each chain before it makes a profile for it: a chain
// that does not hold together ends the commit with 674103 and leaves no
// record of its own, the profiles of the chains before it made.
TEST_F(ProfileBuilderTest, ABrokenChainEndsTheCommitWithoutARecordOfItsOwn) {
    auto b = PlateBuilder({Line(100, 100, 300, 100)});
    // Chained by the section's own tolerance, broken for the builder's.
    SC_section_add_curves_rule(OM_ask_object_tag(b->GetGuideSection()),
                               {Line(100, 300, 300, 300), Line(300.5, 300, 600, 300)}, 1.0, 1.0, 0.5, nullptr);
    ASSERT_EQ(SC_section_ask_output(OM_ask_object_tag(b->GetGuideSection())).size(), 2u);
    FEATURE_RECORD* made = nullptr;
    EXPECT_EQ(b->commit_feature(&made), 674103);
    EXPECT_EQ(made, nullptr);
    const std::vector<FEATURE_RECORD*> profiles = Profiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_NE(Parms(profiles.front())->GetSlaveExtrude(), NULL_TAG);
}

}  // namespace
