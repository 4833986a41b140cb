// The older end cut on a flat bar 200 x 12 x 1000 of a millimetre part (its
// end towards +y, its base at z = 0): the frame's registration and
// expressions, the builder's checks, a commit with a library notch that cuts
// the bar and keeps its slaves in step when the bar changes, the taper rules,
// and the conversion helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/Ship_EndCut_method.h"
#include "steel_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/sweep_extruded.h"
#include "vemo/update.h"

using Vemo::EXP_expression;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::EndCut;
using Vemo::ShipJA::ShipEndCutBuilder;
using Vemo::ShipJA::ShipEndCutBuilderFactory;

namespace {

const double kBarVolume = 200.0 * 12 * 1000;

class OlderEndCut : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PlateFx::NewPart("older_end_cut");
        // The flat bar of SteelFx::FlatBar, its length a value the tests change.
        bar = PlateFx::MakeBody(
            [this] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, barLength); }, true);
        SteelFx::MarkFlatBar(bar);
        endFace = PlateFx::FaceFacing(bar, 0, 1, 0);
        baseEdge = PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1});
        // The end-cut library: a notch 40 deep between the heights 20 and
        // 60, reaching 20 beyond the end, its top line the taper line.
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        notch = SteelFx::NotchSketch(cm, 20, 60, "30", "2");
        FEATURE_RECORD* feature = SKETCH_ask_feature(notch);
        // The library names the sketch feature and the sketch alike.
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(feature), "SKETCH_NAME", UString("NOTCH"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(notch, "SKETCH_NAME", UString("NOTCH"));
        FSET_create_group(cm, "RAREVIRE_ENDCUT_LIB", 1, &feature);
    }
    void TearDown() override { PART_close_all(); }

    SteelFx::BuilderPtr<ShipEndCutBuilder> NewBuilder(FEATURE_RECORD* record = nullptr) {
        return SteelFx::BuilderPtr<ShipEndCutBuilder>(ShipEndCutBuilderFactory::Create(cm, record));
    }
    // A builder on the bar's end and base edge with the notch, the taper
    // type and angle, offset as given.
    SteelFx::BuilderPtr<ShipEndCutBuilder> Placed(int taperType, const char* angle, const char* offset,
                                                  bool withSketch = true) {
        auto b = NewBuilder();
        b->GetSelectTargetFace()->SetValue(endFace);
        b->GetSelectEdge()->SetValue(baseEdge);
        Vemo::ShipJA::EndCutBlockBuilder* block = b->GetEndCutBlockBuilder();
        block->SetTaperType(taperType);
        EXP_edit_exp(PartTag(), block->GetAngle(), angle);
        EXP_edit_exp(PartTag(), block->GetOffset(), offset);
        if (withSketch) {
            block->GetSketchBlock()->SetSketchTag(notch);
            block->GetSketchBlock()->SetExpressions();
        }
        return b;
    }
    FEATURE_RECORD* Commit(ShipEndCutBuilder& b) {
        FEATURE_RECORD* record = nullptr;
        const int code = b.commit_feature(&record);
        EXPECT_EQ(code, 0) << ERROR_decode(code);
        return record;
    }
    static EndCut* Parms(FEATURE_RECORD* r) { return static_cast<EndCut*>(r->GetParms()); }
    static tag_t PartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }
    double BarVolume() const { return PlateFx::VolumeMm3(SOLID_ask_kernel_body(bar)); }

    Vemo::CM_part* cm = nullptr;
    double barLength = 1000;
    tag_t bar = NULL_TAG, endFace = NULL_TAG, baseEdge = NULL_TAG, notch = NULL_TAG;
};

// Registration runs once: a second call leaves what was registered since.
TEST_F(OlderEndCut, RegistersItsCallbacksAndAttributesOnce) {
    const int c = Vemo::Ship::EndCutClassId;
    for (const char* entry : {"create_body", "ask_rm_children", "ask_parents", "ask_name", "process_delete_links",
                              "delete", "post_update", "ask_exps", "apply_feature", "part_convert",
                              "should_rollback_to_previous_state"})
        EXPECT_NE(FMI_ask_entry(c, entry), nullptr) << entry;
    EXPECT_FALSE(FMA_ask_apply_when_suppressed(c));
    EXPECT_TRUE(FMA_ask_can_be_suppressed(c));
    EXPECT_TRUE(FMA_ask_without_wq_tag(c));
    EXPECT_TRUE(FMA_ask_use_new_recreate(c));
    EXPECT_FALSE(FMA_ask_can_be_copied(c));
    FMA_set_can_be_copied(c, true);
    EndCut_init_method();
    EXPECT_TRUE(FMA_ask_can_be_copied(c));
    FMA_set_can_be_copied(c, false);
}

// The notch cuts its volume out of the bar; the slaves are the end cut's in
// the reset order with their settings, and the cut faces carry its texts.
TEST_F(OlderEndCut, CommitCutsTheNotchAndOwnsItsSlaves) {
    auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0");
    ASSERT_EQ(b->validate_nothrow(), 0);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(BarVolume(), kBarVolume - 40.0 * 40 * 12, 1e-6 * kBarVolume);
    EndCut* p = Parms(record);
    std::vector<FEATURE_RECORD*> expected;
    for (tag_t t : {p->GetCoordSystem(), p->GetSlaveSketch(), p->GetSlaveDivideDatum(), p->GetSlaveOffsetFace(),
                    p->GetSlaveExtrude(), p->GetSlaveDivideFace(), p->GetSlaveTaper()})
        if (t) expected.push_back(FREC_ask_frec_of_object(t));
    EXPECT_EQ(FREC_ask_slave_features(record), expected);
    FEATURE_RECORD* sketch = FREC_ask_frec_of_object(p->GetSlaveSketch());
    EXPECT_TRUE(FREC_ask_slave_setting(sketch, 1));
    EXPECT_TRUE(FREC_has_datum_mark(FREC_ask_frec_of_object(p->GetCoordSystem())));
    EXPECT_FALSE(FREC_ask_slave_setting(FREC_ask_frec_of_object(p->GetCoordSystem()), 3));
    // The cut faces, taper faces among them, carry the end cut's texts.
    int stamped = 0;
    for (tag_t face : BODY_ask_faces(bar)) {
        UString size, type;
        Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_SIZE", &size);
        if (size.str() == "NOTCH") ++stamped;
    }
    EXPECT_GT(stamped, 0);
}

// An end cut of a converted part whose extrusion is an older extruded
// feature: a profile of its own curves (a square hole near the end), given a
// section, takes the notch in the end's frame, the frame's z as its
// direction (its smart direction made plain) and the limits offset - h and
// offset + 2h; it follows the bar when the bar grows.
TEST_F(OlderEndCut, OlderExtrudedSlaveTakesTheNotchAndFollowsTheBar) {
    const double sq[4][3] = {{-1, 985, 90}, {-1, 995, 90}, {-1, 995, 110}, {-1, 985, 110}};
    std::vector<tag_t> sides;
    for (int i = 0; i < 4; ++i) sides.push_back(CURVE_create_line(sq[i], sq[(i + 1) % 4]));
    Vemo::CM_profile* profile = CMP_create();
    CMP_set_curves(profile, sides);
    const double from[3] = {0, 0, 0}, to[3] = {1, 0, 0};
    SWEEP_extruded_inputs_s in;
    in.profile = profile;
    in.directionObject = SO_create_direction_two_points(POINT_create(from), POINT_create(to));
    in.startText = "0";
    in.endText = "20";
    in.distanceTolerance = MODL_ask_distance_tolerance();
    in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
    in.target = bar;
    FEATURE_RECORD* extrude = SWEEP_create_extruded(cm, in);
    EXPECT_NEAR(BarVolume(), kBarVolume - 10.0 * 20 * 12, 1e-6 * kBarVolume);
    const double tolerance = MODL_ask_distance_tolerance();
    ASSERT_EQ(CMP_cnvt_old_profile_by_add_section(profile, tolerance, tolerance, MODL_ask_angle_tolerance()), 0);

    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(CM_create_frec(cm, Vemo::Ship::EndCutClassId, &record), 0);
    EndCut* p = Parms(record);
    p->SetTargetFace(endFace);
    p->SetPlacementEdge(baseEdge);
    p->SetSlaveSketch(OM_ask_object_tag(SKETCH_ask_feature(notch)));
    p->SetSlaveExtrude(OM_ask_object_tag(extrude));
    FREC_add_slave_feature(record, extrude, true);
    CM_include_frec(record, true);
    ASSERT_EQ(CM_apply_frec(record, true), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);

    for (double length : {1000.0, 1100.0}) {
        if (length != barLength) {
            barLength = length;
            FREC_mark_out_of_date(PlateFx::RecordOfBody(bar));
            ASSERT_EQ(UPDATE_do_update(), 0) << length;
        }
        const double volume = 200.0 * 12 * length;
        EXPECT_NEAR(BarVolume(), volume - 40.0 * 40 * 12, 1e-6 * volume) << length;
        Vemo::Math::Vector3 x, y, z;
        Vemo::Math::Point3 origin;
        double height = 0, offset = 0;
        tag_t body = NULL_TAG;
        SHIP_END_CUT_find_sketch_translation_face_and_edge(p->GetTargetFace(), p->GetPlacementEdge(), true, &x, &y,
                                                           &z, &origin, &height, &offset, &body);
        EXPECT_NEAR(origin.y, length, 1e-9);
        double o[3], m[9];
        ASSERT_TRUE(DATUM_CSYS_ask_placement(p->GetCoordSystem(), o, m));
        EXPECT_NEAR(o[1], length, 1e-9);
        EXP_expression *start = nullptr, *end = nullptr;
        SWEEP_ask_limits(extrude, &start, &end);
        EXPECT_NEAR(EXP_ask_value_of_exp(start), offset - height, 1e-6) << length;
        EXPECT_NEAR(EXP_ask_value_of_exp(end), offset + 2 * height, 1e-6) << length;
        double d[3];
        EXTRUDE_ask_direction(EXTRUDE_ask_parms(extrude), d);
        EXPECT_NEAR(d[0] * z.x + d[1] * z.y + d[2] * z.z, 1.0, 1e-12);
        ASSERT_TRUE(DIRR_ask_direction(in.directionObject, d));
        EXPECT_NEAR(d[0] * z.x + d[1] * z.y + d[2] * z.z, 1.0, 1e-12);
        EXPECT_FALSE(SO_is_smart_object(in.directionObject));
    }
}

// The extrusion the builder makes follows the bar when the bar grows: the
// coordinate system moves to the new end, the limits are offset - 2h and
// offset + 2h, and the notch is cut once, at the new end.
TEST_F(OlderEndCut, SweepSlaveFollowsTheBar) {
    auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    barLength = 1100;
    FREC_mark_out_of_date(PlateFx::RecordOfBody(bar));
    ASSERT_EQ(UPDATE_do_update(), 0);
    double o[3], m[9];
    ASSERT_TRUE(DATUM_CSYS_ask_placement(Parms(record)->GetCoordSystem(), o, m));
    EXPECT_NEAR(o[1], 1100, 1e-9);
    EXPECT_NEAR(BarVolume(), 200.0 * 12 * 1100 - 40.0 * 40 * 12, 1e-6 * kBarVolume);
    Vemo::Math::Vector3 x, y, z;
    Vemo::Math::Point3 origin;
    double height = 0, offset = 0;
    tag_t body = NULL_TAG;
    SHIP_END_CUT_find_sketch_translation_face_and_edge(endFace, baseEdge, true, &x, &y, &z, &origin, &height, &offset,
                                                       &body);
    EXTRUDE_limit_s limits[2];
    EXTRUDE_ask_limits(EXTRUDE_ask_parms(FREC_ask_frec_of_object(Parms(record)->GetSlaveExtrude())), limits, nullptr);
    EXPECT_NEAR(EXP_ask_value_of_exp(limits[0].distance), offset - 2 * height, 1e-6);
    EXPECT_NEAR(EXP_ask_value_of_exp(limits[1].distance), offset + 2 * height, 1e-6);
}

// Expressions the end cut reports: the angle always, the offset unless the
// taper trims and extends.
TEST_F(OlderEndCut, ReportsTheTaperExpressionsOfItsType) {
    struct Case {
        int type;
        int count;
    } cases[] = {{EndCut::TAPER_TRIM, 2}, {EndCut::TAPER_EXTEND, 2}, {EndCut::TAPER_TRIM_AND_EXTEND, 1}};
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(CM_create_frec(cm, Vemo::Ship::EndCutClassId, &record), 0);
    for (const Case& c : cases) {
        Parms(record)->SetTaperType(c.type);
        EXP_expression** exps = nullptr;
        TEXT_p_t* names = nullptr;
        int count = 0;
        ASSERT_EQ(FMI_invoke_ask_exps(record, &exps, &names, &count), 0);
        EXPECT_EQ(count, c.count) << c.type;
        EXPECT_STREQ(TEXT_ask_utf8(names[0]), "Taper Angle");
        if (count == 2) {
            EXPECT_STREQ(TEXT_ask_utf8(names[1]), "Taper Offset");
        }
        for (int i = 0; i < count; ++i) TEXT_free(names[i]);
        SM_free(names);
        SM_free(exps);
    }
}

// The checks in their order; nothing is made for a refused selection.
TEST_F(OlderEndCut, ValidationNamesWhatIsWrong) {
    struct Case {
        const char* what;
        int placement;
        bool face, edge;
        int taperType;
        const char* offset;
        int code;
    } cases[] = {
        {"placement by coordinate system", JA_SHIP_END_CUT_BUILDER_CreationMethod_SpecifyCSYS, true, true, 0, "1",
         MODL_ERR_SPECIFY_CSYS},
        {"no face", 0, false, true, 0, "1", MODL_ERR_FACE_NOT_LOADED},
        {"no edge", 0, true, false, 0, "1", MODL_ERR_EDGE_NOT_FOUND},
        {"negative offset of a trim", 0, true, true, EndCut::TAPER_TRIM, "-1", 3685405},
        {"negative offset of a trim and extend", 0, true, true, EndCut::TAPER_TRIM_AND_EXTEND, "-1", 0},
        {"fine", 0, true, true, EndCut::TAPER_TRIM, "1", 0},
    };
    for (const Case& c : cases) {
        auto b = Placed(c.taperType, "5", c.offset);
        b->SetPlacementType(static_cast<JA_SHIP_END_CUT_BUILDER_CreationMethod>(c.placement));
        if (!c.face) b->GetSelectTargetFace()->SetValue(NULL_TAG);
        if (!c.edge) b->GetSelectEdge()->SetValue(NULL_TAG);
        EXPECT_EQ(b->validate_nothrow(), c.code) << c.what;
    }
}

// A trim without an offset becomes a trim and extend, in the block and in
// the feature; a trim and extend writes its offset "0" and has no divide.
TEST_F(OlderEndCut, ZeroOffsetTrimsAndExtends) {
    auto b = Placed(EndCut::TAPER_TRIM, "5", "0");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(b->GetEndCutBlockBuilder()->GetTaperType(), EndCut::TAPER_TRIM_AND_EXTEND);
    EXPECT_EQ(Parms(record)->GetTaperType(), EndCut::TAPER_TRIM_AND_EXTEND);
    EXPECT_EQ(Parms(record)->GetSlaveDivideFace(), NULL_TAG);
    EXPECT_STREQ(EXP_ask_rhs(Parms(record)->GetTaperOffset()), "0");
}

// Conversion helpers: the library search skips copies and wants the exact
// name; the angled datum plane lies at the expression's distance and keeps
// a formula of any length whole.
TEST_F(OlderEndCut, LibrarySearchSkipsCopiesAndWantsTheExactName) {
    tag_t copy = SteelFx::NotchSketch(cm, 0, 10);
    FEATURE_RECORD* copyFeature = SKETCH_ask_feature(copy);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(copyFeature), "SKETCH_NAME", UString("NOTCH"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(copyFeature), "MK_TYPE", UString("Copy"));
    FEATURE_RECORD* set = FREC_ask_frec_from_name(cm, "RAREVIRE_ENDCUT_LIB");
    std::vector<FEATURE_RECORD*> members = {copyFeature, SKETCH_ask_feature(notch)};
    FSET_populate_feature(set, members.data(), 2, 0, nullptr);
    struct Case {
        const char* name;
        const char* set;
        tag_t sketch;
    } cases[] = {{"NOTCH", "RAREVIRE_ENDCUT_LIB", notch},
                 {"notch", "RAREVIRE_ENDCUT_LIB", NULL_TAG},
                 {"OTHER", "RAREVIRE_ENDCUT_LIB", NULL_TAG},
                 {"NOTCH", "NO_SUCH_SET", NULL_TAG}};
    for (const Case& c : cases) EXPECT_EQ(SHIP_CONVERSION_find_library_sketch(c.name, 3, c.set), c.sketch) << c.name;
}

TEST_F(OlderEndCut, AngledDatumPlaneLiesAtTheOffsetWithTheWholeFormula) {
    const double o[3] = {0, 1000, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
    const tag_t csys = SHIP_CONVERSION_create_datum_csys(o, x, y);
    double origin[3], m[9];
    ASSERT_TRUE(DATUM_CSYS_ask_placement(csys, origin, m));
    EXPECT_DOUBLE_EQ(origin[1], 1000);
    // 7.000...0, a number of more than a thousand characters.
    const std::string formula = "7." + std::string(1100, '0');
    EXP_expression* offset = EXP_create_exp(PartTag(), "taper_offset", formula.c_str(), "mm");
    const tag_t plane = SHIP_CONVERSION_create_angled_datum_plane(csys, offset);
    CONSTR_MNGMT_data_s data;
    ASSERT_EQ(DATUM_CONSTR_get_constraint_data(plane, &data), 0);
    ASSERT_EQ(data.constraints.size(), 1u);
    EXPECT_EQ(data.constraints[0].formula, formula);
    double point[3], direction[3];
    ASSERT_TRUE(DPLANE_ask_point(DATUM_CONSTR_ask_plane(plane), point));
    ASSERT_TRUE(DPLANE_ask_direction(DATUM_CONSTR_ask_plane(plane), direction));
    // The XY plane's normal is the frame's z, -y here.
    EXPECT_NEAR(point[1], 1000 - 7, 1e-9);
}

}  // namespace
