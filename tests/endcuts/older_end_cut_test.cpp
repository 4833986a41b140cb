// The older end cut on a flat bar 200 x 12 x 1000 of a millimetre part (its
// end towards +y, its base at z = 0): the frame's registration and
// expressions, the builder's checks, a commit with a library notch that cuts
// the bar and keeps its slaves in step when the bar changes, the taper rules,
// and the conversion helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../rules/child_rule.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/Ship_EndCut_method.h"
#include "steel_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/diagnostic.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"

using Vemo::EXP_expression;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::EndCut;
using Vemo::ShipJA::ShipEndCutBuilder;
using Vemo::ShipJA::ShipEndCutBuilderFactory;

namespace {

const double kBarVolume = 200.0 * 12 * 1000;
const double kDegree = 0.01745329251994328;

// The wedge a taper of the notch's top (40 along the bar) turns over a
// width, in mm3.
double TaperWedge(double width, double degrees) { return 0.5 * width * width * std::tan(degrees * kDegree) * 40; }

// The points of a host edge's vertices, in millimetres.
std::vector<std::vector<double>> KernelVertexPointsMm(tag_t edge) {
    std::vector<std::vector<double>> out;
    tag_t vertices[2] = {NULL_TAG, NULL_TAG};
    if (QG_EDGE_ask_vertices(TOPOL_ask_kernel_entity(edge), vertices)) return out;
    for (tag_t v : vertices) {
        tag_t point = NULL_TAG;
        double at[3];
        if (v && QG_VERTEX_ask_point(v, &point) == 0 && QG_POINT_ask(point, at) == 0)
            out.push_back({at[0] * 1e3, at[1] * 1e3, at[2] * 1e3});
    }
    return out;
}

// A sketch (no feature yet) holding the rectangle u0..u1 x v0..v1 in its
// own axes (u into the bar from its end, v up from its base), its four lines
// in the order bottom, far side, top, near side.
struct BoxSketch {
    tag_t sketch = NULL_TAG;
    tag_t lines[4] = {NULL_TAG, NULL_TAG, NULL_TAG, NULL_TAG};
};
BoxSketch Box(double u0, double u1, double v0, double v1) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    BoxSketch box;
    box.sketch = SKETCH_create(o, x, y);
    const double p[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) box.lines[i] = SKETCH_add_line(box.sketch, p[i], p[(i + 1) % 4], false);
    return box;
}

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
    // The bar made of the length and the model updated: where the end cut's
    // coordinate system then lies along the bar.
    double CsysAlongBarAfter(FEATURE_RECORD* record, double length) {
        barLength = length;
        FREC_mark_out_of_date(PlateFx::RecordOfBody(bar));
        EXPECT_EQ(UPDATE_do_update(), 0);
        double o[3] = {0, 0, 0}, m[9];
        EXPECT_TRUE(DATUM_CSYS_ask_placement(Parms(record)->GetCoordSystem(), o, m));
        return o[1];
    }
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

// The extrusion the builder makes follows the bar: the coordinate system
// moves to the new end (placing the notch moves it however little the end
// moved), the limits are offset - 2h and offset + 2h, and the notch is cut
// once, at the new end.
TEST_F(OlderEndCut, SweepSlaveFollowsTheBar) {
    auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    struct Case {
        double length;
        double csysAt;  // where the coordinate system is afterwards
    } cases[] = {{1000 + 5e-11, 1000 + 5e-11}, {1100, 1100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length - 1000);
        EXPECT_NEAR(CsysAlongBarAfter(record, c.length), c.csysAt, 1e-12);
        EXPECT_NEAR(BarVolume(), 200.0 * 12 * c.length - 40.0 * 40 * 12, 1e-6 * kBarVolume);
        Vemo::Math::Vector3 x, y, z;
        Vemo::Math::Point3 origin;
        double height = 0, offset = 0;
        tag_t body = NULL_TAG;
        SHIP_END_CUT_find_sketch_translation_face_and_edge(endFace, baseEdge, true, &x, &y, &z, &origin, &height,
                                                           &offset, &body);
        EXTRUDE_limit_s limits[2];
        EXTRUDE_ask_limits(EXTRUDE_ask_parms(FREC_ask_frec_of_object(Parms(record)->GetSlaveExtrude())), limits,
                           nullptr);
        EXPECT_NEAR(EXP_ask_value_of_exp(limits[0].distance), offset - 2 * height, 1e-6);
        EXPECT_NEAR(EXP_ask_value_of_exp(limits[1].distance), offset + 2 * height, 1e-6);
    }
}

// A perpendicular end cut (no sketch) tapers the end face: only the taper's
// faces carry the perpendicular cut's texts with the taper's.
TEST_F(OlderEndCut, PerpendicularCutStampsOnlyItsTaper) {
    auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "10", "0", false);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    EndCut* p = Parms(record);
    EXPECT_EQ(p->GetSlaveSketch(), NULL_TAG);
    EXPECT_EQ(p->GetSlaveExtrude(), NULL_TAG);
    ASSERT_NE(p->GetSlaveTaper(), NULL_TAG);
    const std::vector<tag_t> tapered = FREC_ask_top_faces(FREC_ask_frec_of_object(p->GetSlaveTaper()));
    ASSERT_FALSE(tapered.empty());
    for (tag_t face : BODY_ask_faces(bar)) {
        UString type, size, parameter;
        const bool stamped = Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_TYPE", &type);
        const bool isTaper = std::find(tapered.begin(), tapered.end(), face) != tapered.end();
        EXPECT_EQ(stamped, isTaper) << face;
        if (!stamped) continue;
        Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_SIZE", &size);
        Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_PARAMETER", &parameter);
        EXPECT_EQ(size.str(), "SQUARE");
        EXPECT_EQ(parameter.str(), "PERPENDICULAR, TAPER_ANGLE = 10.00, TAPER_OFFSET =  0.00");
    }
}

// Without an extrusion to place, the end cut's frame follows the bar's end
// by itself, and not for a move of 1e-10 or less (the stored frame is then
// left exactly as it was).
TEST_F(OlderEndCut, FrameIgnoresTinyMovesOfTheEnd) {
    auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0", false);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    struct Case {
        double length, csysAt, within;
    } cases[] = {{1000 + 5e-11, 1000, 1e-13},
                 {1000 + 1e-9, 1000 + 1e-9, 2e-10},
                 {1100, 1100, 2e-10},
                 {1100 + 1e-11, 1100, 1e-13}};
    double previous = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length - 1000);
        const double at = CsysAlongBarAfter(record, c.length);
        if (c.within < 1e-12) {
            EXPECT_EQ(at, previous);
        } else {
            EXPECT_NEAR(at, c.csysAt, c.within);
        }
        previous = at;
    }
}

// Placing a library sketch on the bar's end keeps the end face's depth (the
// bar's height, 200) unless the sketch reaches to the negative side in u and
// the positive side in v without holding it: twice the depth beyond the end
// and the depth above the base.
TEST_F(OlderEndCut, TheSketchsExtentsDecideTheDepth) {
    struct Case {
        const char* what;
        double u0, u1, v0, v1;
        double depth;
    } cases[] = {
        {"notch beyond the end, lower than the depth", -20, 40, 20, 60, 0},
        {"inside the bar only", 0, 40, 20, 60, 200},
        {"below the base only", -20, 40, -60, -20, 200},
        {"holding twice the depth beyond the end and the depth above", -500, 40, 20, 250, 200},
        {"not twice the depth beyond the end", -300, 40, 20, 250, 0},
        {"not the depth above", -500, 40, 20, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FEATURE_RECORD* sketchFeature = SKETCH_create_feature(cm, Box(c.u0, c.u1, c.v0, c.v1).sketch);
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(CM_create_frec(cm, Vemo::Ship::EndCutClassId, &record), 0);
        EndCut* parms = Parms(record);
        parms->SetTargetFace(endFace);
        parms->SetPlacementEdge(baseEdge);
        parms->SetSlaveSketch(OM_ask_object_tag(sketchFeature));
        const tag_t section = SC_create_section();
        double height = 0, offset = 0, depth = -1;
        tag_t body = NULL_TAG;
        parms->TranslateSketch(&height, &offset, &body, static_cast<Vemo::SC_section*>(TAG_ask_pointer_of_tag(section)),
                               &depth);
        EXPECT_NEAR(depth, c.depth, 1e-9);
        EXPECT_NEAR(height, 12, 1e-9);
    }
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
// the feature; a trim and extend writes its offset "0" and has no divide:
// made so, or edited so from a trim 5 from the moulding face, whose divide
// then goes.
TEST_F(OlderEndCut, ZeroOffsetTrimsAndExtends) {
    struct Case {
        const char* what;
        bool edit;
        int type;
        const char* offset;
    } cases[] = {{"made as a trim without offset", false, EndCut::TAPER_TRIM, "0"},
                 {"edited to a trim without offset", true, EndCut::TAPER_TRIM, "0"},
                 {"edited to a trim and extend", true, EndCut::TAPER_TRIM_AND_EXTEND, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto b = c.edit ? Placed(EndCut::TAPER_TRIM, "5", "5") : Placed(c.type, "5", c.offset);
        FEATURE_RECORD* record = Commit(*b);
        ASSERT_NE(record, nullptr);
        const tag_t divide = Parms(record)->GetSlaveDivideFace();
        if (c.edit) {
            ASSERT_NE(divide, NULL_TAG);
            b = NewBuilder(record);
            b->GetEndCutBlockBuilder()->SetTaperType(c.type);
            EXP_edit_exp(PartTag(), b->GetEndCutBlockBuilder()->GetOffset(), c.offset);
            Commit(*b);
            ASSERT_EQ(UPDATE_do_update(), 0);
            EXPECT_EQ(FREC_ask_frec_of_object(divide), nullptr) << "the divide is deleted";
        }
        EXPECT_EQ(b->GetEndCutBlockBuilder()->GetTaperType(), EndCut::TAPER_TRIM_AND_EXTEND);
        EXPECT_EQ(Parms(record)->GetTaperType(), EndCut::TAPER_TRIM_AND_EXTEND);
        EXPECT_EQ(Parms(record)->GetSlaveDivideFace(), NULL_TAG);
        EXPECT_STREQ(EXP_ask_rhs(Parms(record)->GetTaperOffset()), "0");
        EXPECT_NE(Parms(record)->GetSlaveTaper(), NULL_TAG);
    }
}

// A trim or extend taper 5 from the moulding face (x = 0): the divide face
// splits the notch's top (z = 60, 40 along the bar) at x = 5, and the taper
// turns the face about that edge by the angle. A trim takes the wedge on
// the moulding side off the bar, an extend (the angle negated, drawn the
// other way) adds the wedge on the other side. The end cut keeps its taper
// expressions once its builder is gone, and an update keeps the cut.
TEST_F(OlderEndCut, TrimAndExtendTaperAtAnOffsetTurnTheNotchTop) {
    struct Case {
        const char* what;
        int type;
        double volumeChange;
        const char* anglePrefix;  // before the taper angle's name
        double drawX;             // the draw direction along x
    } cases[] = {{"trim", EndCut::TAPER_TRIM, -TaperWedge(5, 10), "", -1},
                 {"extend", EndCut::TAPER_EXTEND, TaperWedge(7, 10), "-", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        FEATURE_RECORD* record = nullptr;
        {
            auto b = Placed(c.type, "10", "5");
            ASSERT_EQ(b->validate_nothrow(), 0);
            record = Commit(*b);
        }
        ASSERT_NE(record, nullptr);
        EndCut* p = Parms(record);
        EXPECT_EQ(p->GetTaperType(), c.type);
        ASSERT_NE(p->GetSlaveDivideFace(), NULL_TAG);
        ASSERT_NE(p->GetSlaveTaper(), NULL_TAG);
        const double notched = kBarVolume - 40.0 * 40 * 12;
        EXPECT_NEAR(BarVolume(), notched + c.volumeChange, 1e-6 * kBarVolume);
        const std::vector<tag_t> edges = DIVIDE_FACE_ask_new_edges(FREC_ask_frec_of_object(p->GetSlaveDivideFace()));
        ASSERT_EQ(edges.size(), 1u);
        std::vector<double> ys;
        for (const std::vector<double>& at : KernelVertexPointsMm(edges[0])) {
            EXPECT_NEAR(at[0], 5, 1e-6);
            EXPECT_NEAR(at[2], 60, 1e-6);
            ys.push_back(at[1]);
        }
        ASSERT_EQ(ys.size(), 2u);
        EXPECT_NEAR(std::fabs(ys[0] - ys[1]), 40, 1e-6);
        // One face of the bar is the top turned by the angle about the edge.
        int turned = 0;
        for (tag_t face : BODY_ask_faces(bar)) {
            int kind = 0;
            double point[3], normal[3], radius = 0;
            if (!MODL_ask_face_data(face, &kind, point, normal, &radius)) continue;
            if (std::fabs(std::fabs(normal[2]) - std::cos(10 * kDegree)) < 1e-9) ++turned;
        }
        EXPECT_EQ(turned, 1);
        const TAPER_data_s taper = TAPER_ask(FREC_ask_frec_of_object(p->GetSlaveTaper()));
        EXPECT_EQ(std::string(EXP_ask_rhs(taper.angle)), c.anglePrefix + std::string(EXP_ask_name(p->GetTaperAngle())));
        double draw[3];
        ASSERT_TRUE(DIRR_ask_direction(taper.direction, draw));
        EXPECT_NEAR(draw[0], c.drawX, 1e-12);
        ASSERT_NE(p->GetTaperOffset(), nullptr);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(p->GetTaperOffset()), 5);
        FREC_mark_out_of_date(record);
        ASSERT_EQ(UPDATE_do_update(), 0);
        EXPECT_NEAR(BarVolume(), notched + c.volumeChange, 1e-6 * kBarVolume);
    }
}

// A yard moves the end of a bar that carries an older end cut with a taper:
// longer, back, shorter and back again, one update each. Every time the
// notch is cut once at the new end, the divide splits the notch's top 5 from
// the moulding face over its 40 along the bar, and the taper turns that part
// by its angle, on each of two bars side by side.
TEST_F(OlderEndCut, NotchAndTaperFollowTheEndBothWays) {
    struct Case {
        const char* what;
        int type;
        double volumeChange;
    } cases[] = {{"trim", EndCut::TAPER_TRIM, -TaperWedge(5, 10)},
                 {"extend", EndCut::TAPER_EXTEND, TaperWedge(7, 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // A second bar beside the first, 50 along x, of the same length.
        const tag_t second = PlateFx::MakeBody(
            [this] { return PlateFx::PolygonPrism({{50, 0}, {62, 0}, {62, 200}, {50, 200}}, barLength); }, true);
        SteelFx::MarkFlatBar(second);
        const tag_t bars[2] = {bar, second};
        FEATURE_RECORD* records[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            auto b = Placed(c.type, "10", "5");
            b->GetSelectTargetFace()->SetValue(PlateFx::FaceFacing(bars[i], 0, 1, 0));
            b->GetSelectEdge()->SetValue(PlateFx::EdgeBetween(bars[i], {0, 1, 0}, {0, 0, -1}));
            records[i] = Commit(*b);
            ASSERT_NE(records[i], nullptr);
        }
        for (double length : {1100.0, 1000.0, 900.0, 1000.0}) {
            SCOPED_TRACE(length);
            barLength = length;
            for (tag_t b : bars) FREC_mark_out_of_date(PlateFx::RecordOfBody(b));
            const int code = UPDATE_do_update();
            ASSERT_EQ(code, 0) << ERROR_decode(code);
            const double volume = 200.0 * 12 * length;
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(bars[i])),
                            volume - 40.0 * 40 * 12 + c.volumeChange, 1e-6 * volume);
                EndCut* p = Parms(records[i]);
                double o[3], m[9];
                ASSERT_TRUE(DATUM_CSYS_ask_placement(p->GetCoordSystem(), o, m));
                EXPECT_NEAR(o[1], length, 1e-9);
                ASSERT_NE(p->GetSlaveDivideFace(), NULL_TAG);
                const std::vector<tag_t> edges =
                    DIVIDE_FACE_ask_new_edges(FREC_ask_frec_of_object(p->GetSlaveDivideFace()));
                ASSERT_EQ(edges.size(), 1u);
                std::vector<double> ys;
                for (const std::vector<double>& at : KernelVertexPointsMm(edges[0])) {
                    EXPECT_NEAR(at[0], 50.0 * i + 5, 1e-6);
                    EXPECT_NEAR(at[2], 60, 1e-6);
                    ys.push_back(at[1]);
                }
                ASSERT_EQ(ys.size(), 2u);
                EXPECT_NEAR(std::min(ys[0], ys[1]), length - 40, 1e-6);
                EXPECT_NEAR(std::max(ys[0], ys[1]), length, 1e-6);
            }
        }
    }
}

// Bars side by side, each with an older end cut and a trim taper, made
// longer and then shorter, one update each: every record is built at most
// once an update, nothing is left out of date, every bar is cut at its new
// end, and each bar added costs the same builds. An end cut stands after its
// slaves and moves its coordinate system, which stands before them all.
TEST_F(OlderEndCut, AnUpdateBuildsEveryRecordOnceWhateverTheNumberOfBars) {
    std::vector<tag_t> bars = {bar};
    std::vector<FEATURE_RECORD*> endCuts;
    std::map<int, std::size_t> builds;
    for (int n : {2, 3, 4}) {
        SCOPED_TRACE(n);
        while (static_cast<int>(endCuts.size()) < n) {
            if (bars.size() == endCuts.size()) {
                const double x0 = 50.0 * bars.size();
                bars.push_back(PlateFx::MakeBody(
                    [this, x0] {
                        return PlateFx::PolygonPrism({{x0, 0}, {x0 + 12, 0}, {x0 + 12, 200}, {x0, 200}}, barLength);
                    },
                    true));
                SteelFx::MarkFlatBar(bars.back());
            }
            auto b = Placed(EndCut::TAPER_TRIM, "10", "5");
            b->GetSelectTargetFace()->SetValue(PlateFx::FaceFacing(bars.back(), 0, 1, 0));
            b->GetSelectEdge()->SetValue(PlateFx::EdgeBetween(bars.back(), {0, 1, 0}, {0, 0, -1}));
            FEATURE_RECORD* record = Commit(*b);
            ASSERT_NE(record, nullptr);
            endCuts.push_back(record);
        }
        for (double length : {1100.0, 900.0, 1000.0}) {
            SCOPED_TRACE(length);
            barLength = length;
            for (tag_t b : bars) FREC_mark_out_of_date(PlateFx::RecordOfBody(b));
            const int code = UPDATE_do_update();
            ASSERT_EQ(code, 0) << ERROR_decode(code);
            const std::vector<tag_t>& rebuilt = Vemo::Update::AskLastReport().rebuilt;
            std::map<tag_t, int> times;
            for (tag_t t : rebuilt) ++times[t];
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) {
                const std::string name = FREC_ask_name(r).str();
                EXPECT_LE(times[OM_ask_object_tag(r)], 1) << name;
                EXPECT_EQ(FREC_ask_state(r) & Vemo::FREC_STATE_OUT_OF_DATE, 0) << name;
            }
            const double volume = 200.0 * 12 * length;
            for (std::size_t i = 0; i < bars.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(times[OM_ask_object_tag(PlateFx::RecordOfBody(bars[i]))], 1);
                EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(bars[i])),
                            volume - 40.0 * 40 * 12 - TaperWedge(5, 10), 1e-6 * volume);
                double o[3], m[9];
                ASSERT_TRUE(DATUM_CSYS_ask_placement(Parms(endCuts[i])->GetCoordSystem(), o, m));
                EXPECT_NEAR(o[1], length, 1e-9);
            }
            if (length == 1000.0) builds[n] = rebuilt.size();
        }
    }
    // Every bar added costs the same builds.
    EXPECT_GT(builds[3], builds[2]);
    EXPECT_EQ(builds[4] - builds[3], builds[3] - builds[2]);
}

// A library notch like the fixture's whose depth into the bar (40) is
// driven by the commented expression "DEPTH".
tag_t DeepNotch(Vemo::CM_part* cm) {
    const BoxSketch box = Box(-20, 40, 20, 60);
    const tag_t part = OM_ask_object_tag(CM_ask_part(cm));
    SKETCH_add_dimension(box.sketch, EXP_create_exp(part, "notch_depth", "40 // DEPTH", "mm"), {{box.lines[1], 1, 0, 0}});
    SKETCH_create_feature(cm, box.sketch);
    return box.sketch;
}

// A library sketch without a taper line gives the taper no face of its own:
// the end face is divided and tapered instead, next to the notch it cuts.
TEST_F(OlderEndCut, ASketchWithoutATaperLineTapersTheEnd) {
    struct Case {
        const char* what;
        int type;
        const char* angle;
        const char* offset;
        bool divided, turned;
    } cases[] = {{"trim and extend, no angle", EndCut::TAPER_TRIM_AND_EXTEND, "0", "0", false, false},
                 {"trim and extend, 10 degrees", EndCut::TAPER_TRIM_AND_EXTEND, "10", "0", false, true},
                 {"trim 5 from the moulding face", EndCut::TAPER_TRIM, "10", "5", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto b = Placed(c.type, c.angle, c.offset, false);
        Vemo::ShipJA::SketchExpressionModifierBuilder* block = b->GetEndCutBlockBuilder()->GetSketchBlock();
        block->SetSketchTag(SteelFx::NotchSketch(cm, 20, 60));
        block->SetExpressions();
        EXPECT_FALSE(block->GetHasTaper());
        FEATURE_RECORD* record = Commit(*b);
        ASSERT_NE(record, nullptr);
        EndCut* p = Parms(record);
        ASSERT_NE(p->GetSlaveTaper(), NULL_TAG);
        EXPECT_EQ(p->GetSlaveDivideFace() != NULL_TAG, c.divided);
        EXPECT_EQ(FREC_ask_frec_of_object(p->GetSlaveTaper())->GetState() & Vemo::FREC_STATE_FAILED, 0);
        const double notched = kBarVolume - 40.0 * 40 * 12;
        EXPECT_EQ(std::fabs(BarVolume() - notched) > 1, c.turned) << BarVolume() - notched;
    }
}

// Editing an end cut: the sketch it already cuts with is edited in place
// (its depth 30 now), another library sketch is copied in and the old copy
// goes with the update.
TEST_F(OlderEndCut, TheSameSketchIsEditedAnotherReplacesIt) {
    const tag_t deep = DeepNotch(cm);
    FEATURE_RECORD* record = nullptr;
    {
        auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0", false);
        b->GetEndCutBlockBuilder()->GetSketchBlock()->SetSketchTag(deep);
        b->GetEndCutBlockBuilder()->GetSketchBlock()->SetExpressions();
        record = Commit(*b);
    }
    ASSERT_NE(record, nullptr);
    ASSERT_NEAR(BarVolume(), kBarVolume - 40.0 * 40 * 12, 1e-6 * kBarVolume);
    const tag_t first = Parms(record)->GetSlaveSketch();
    const tag_t other = SteelFx::NotchSketch(cm, 30, 50);
    struct Case {
        const char* what;
        tag_t sketch;  // the library sketch chosen; 0: the one the end cut has
        const char* depth;
        double cut;
        bool sameSlave;
    } cases[] = {{"the same sketch, 30 deep", NULL_TAG, "30", 30.0 * 40 * 12, true},
                 {"another sketch", other, nullptr, 40.0 * 20 * 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tag_t before = Parms(record)->GetSlaveSketch();
        {
            auto b = NewBuilder(record);
            EXPECT_EQ(b->GetMode(), ShipEndCutBuilder::MODE_EDIT);
            Vemo::ShipJA::SketchExpressionModifierBuilder* block = b->GetEndCutBlockBuilder()->GetSketchBlock();
            EXPECT_EQ(block->GetSketchTag(), Parms(record)->SlaveSketchOfFeature());
            if (c.sketch) block->SetSketchTag(c.sketch);
            block->SetExpressions();
            if (c.depth) {
                ASSERT_EQ(block->GetNumEditableSketchExps(), 1);
                EXP_edit_exp(PartTag(), block->GetExp(1), (std::string(c.depth) + " // DEPTH").c_str());
            }
            Commit(*b);
        }
        ASSERT_EQ(UPDATE_do_update(), 0);
        const tag_t now = Parms(record)->GetSlaveSketch();
        EXPECT_EQ(now == before, c.sameSlave);
        if (!c.sameSlave) {
            EXPECT_EQ(FREC_ask_frec_of_object(before), nullptr) << "the old copy is deleted";
            EXPECT_NE(Parms(record)->SlaveSketchOfFeature(), c.sketch) << "the end cut cuts with a copy";
        }
        EXPECT_NEAR(BarVolume(), kBarVolume - c.cut, 1e-6 * kBarVolume);
    }
    EXPECT_NE(Parms(record)->GetSlaveSketch(), first);
}

// An end cut whose placement edge is gone (an edge of a second bar lying on
// the first, deleted) is edited in mode 1: it keeps the references it has
// and places the new sketch from the coordinate system it stored; updates
// leave its slaves where they are, also when the bar grows.
TEST_F(OlderEndCut, AnEditWithoutItsEdgeKeepsTheStoredPlacement) {
    const tag_t twin = PlateFx::MakeBody(
        [] { return PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 1000); }, true);
    FEATURE_RECORD* record = nullptr;
    {
        auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0");
        b->GetSelectEdge()->SetValue(PlateFx::EdgeBetween(twin, {0, 1, 0}, {0, 0, -1}));
        record = Commit(*b);
    }
    ASSERT_NE(record, nullptr);
    EndCut* p = Parms(record);
    const Vemo::EDGE_REFERENCE* edge = p->GetPlacementEref();
    const Vemo::FACE_REFERENCE* face = p->GetTargetFref();
    tag_t gone = SOLID_ask_kernel_body(twin);
    QG_ENTITY_delete(1, &gone);
    ASSERT_FALSE(p->PlacementEdgeAlive());
    {
        auto b = NewBuilder(record);
        EXPECT_EQ(b->GetMode(), ShipEndCutBuilder::MODE_EDIT_LOST);
        EXPECT_EQ(b->GetSelectEdge()->GetValue(), NULL_TAG);
        b->GetEndCutBlockBuilder()->GetSketchBlock()->SetSketchTag(SteelFx::NotchSketch(cm, 30, 50));
        b->GetEndCutBlockBuilder()->GetSketchBlock()->SetExpressions();
        Commit(*b);
    }
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(p->GetPlacementEref(), edge);
    EXPECT_EQ(p->GetTargetFref(), face);
    EXPECT_NEAR(BarVolume(), kBarVolume - 40.0 * 20 * 12, 1e-6 * kBarVolume);
    // The bar grows; without its edge the end cut stays at 1000.
    EXPECT_NEAR(CsysAlongBarAfter(record, 1100), 1000, 1e-9);
}

// The first preview is made twice, the bodies of the first run thrown away;
// later previews are made once. The notch beyond the end is the one body of
// an extrusion; a sketch holding twice the bar's height beyond the end adds
// the end face offset by that much, whose colour change is logged each run.
TEST_F(OlderEndCut, TheFirstPreviewIsMadeTwice) {
    const tag_t wide = Box(-500, 40, 20, 250).sketch;
    SKETCH_create_feature(cm, wide);
    DISPLAY_set_color(bar, 42);
    struct Case {
        const char* what;
        tag_t sketch;
        int bodies;
    } cases[] = {{"the notch", notch, 1}, {"a sketch holding the depth", wide, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0", false);
        b->GetEndCutBlockBuilder()->GetSketchBlock()->SetSketchTag(c.sketch);
        b->GetEndCutBlockBuilder()->GetSketchBlock()->SetExpressions();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            int before = 0, after = 0;
            tag_t* all = nullptr;
            QG_SESSION_ask_bodies(&before, &all);
            SM_free(all);
            Vemo::Error::ClearSystemLog();
            EXPECT_EQ(b->GetFirstTimePreview(), run == 0);
            int count = 0;
            int* bodies = nullptr;
            b->PreviewBody(&count, &bodies);
            EXPECT_EQ(count, c.bodies);
            EXPECT_FALSE(b->GetFirstTimePreview());
            QG_SESSION_ask_bodies(&after, &all);
            SM_free(all);
            EXPECT_EQ(after, before + count) << "the first run's bodies are gone";
            int logged = 0;
            for (const std::string& line : Vemo::Error::AskSystemLog())
                if (line.find("Old Body color") != std::string::npos) ++logged;
            EXPECT_EQ(logged, (c.bodies - 1) * (run == 0 ? 2 : 1));
            if (count > 0) {
                // The notch's block: 60 along the bar, 40 high, through 4 thicknesses.
                if (c.bodies == 1) {
                    EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(bodies[0])), 60.0 * 40 * 48, 1e-3);
                } else {
                    // The offset end shows in the bar's colour.
                    EXPECT_EQ(DISPLAY_ask_color(TOPOL_ask_object_of_kernel(static_cast<tag_t>(bodies[1]))), 42);
                }
                for (int i = 0; i < count; ++i)
                    if (tag_t object = TOPOL_ask_object_of_kernel(static_cast<tag_t>(bodies[i])))
                        Vemo::OM::OM_delete_object(TAG_ask_pointer_of_tag(object));
            }
            SM_free(bodies);
        }
    }
}

// A trim taper whose offset is edited to 0 afterwards cannot divide the
// notch's top: the update fails and the end cut carries 3685405.
TEST_F(OlderEndCut, AnUpdateRefusesATrimWithoutOffset) {
    FEATURE_RECORD* record = nullptr;
    {
        auto b = Placed(EndCut::TAPER_TRIM, "10", "5");
        record = Commit(*b);
    }
    ASSERT_NE(record, nullptr);
    EXP_edit_exp(PartTag(), Parms(record)->GetTaperOffset(), "0");
    EXPECT_NE(UPDATE_do_update(), 0);
    std::vector<int> codes;
    for (const Vemo::Diagnostic::Entry& d : Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(record)))
        codes.push_back(d.code);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 3685405), codes.end());
}

// A commit whose extrusion cannot cut (a notch wholly beyond the end) hands
// back the modelling code and leaves neither an end cut nor a changed bar.
TEST_F(OlderEndCut, ACommitThatCannotCutLeavesNothing) {
    const tag_t beyond = Box(-100, -50, 20, 60).sketch;
    SKETCH_create_feature(cm, beyond);
    const std::size_t records = FREC_ask_all_frecs_of_part(cm).size();
    auto b = Placed(EndCut::TAPER_TRIM_AND_EXTEND, "0", "0", false);
    b->GetEndCutBlockBuilder()->GetSketchBlock()->SetSketchTag(beyond);
    b->GetEndCutBlockBuilder()->GetSketchBlock()->SetExpressions();
    FEATURE_RECORD* record = nullptr;
    const int code = b->commit_feature(&record);
    EXPECT_TRUE(MSWP_is_known_error(code)) << code;
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::EndCutClassId).empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), records);
    EXPECT_NEAR(BarVolume(), kBarVolume, 1e-6 * kBarVolume);
}

// A library sketch that cannot be copied (a sketch without its feature):
// the commit raises "Failed to copy sketch" and is undone to its mark,
// leaving neither an end cut nor any other record, and the bar uncut.
TEST_F(OlderEndCut, ACommitWhoseSketchCannotBeCopiedLeavesNothing) {
    const tag_t loose = Box(-20, 40, 20, 60).sketch;
    const std::size_t records = FREC_ask_all_frecs_of_part(cm).size();
    auto b = Placed(EndCut::TAPER_TRIM, "10", "5", false);
    b->GetEndCutBlockBuilder()->GetSketchBlock()->SetSketchTag(loose);
    b->GetEndCutBlockBuilder()->GetSketchBlock()->SetExpressions();
    FEATURE_RECORD* record = nullptr;
    try {
        b->commit_feature(&record);
        ADD_FAILURE() << "committed with a sketch that cannot be copied";
    } catch (Vemo::Error::Exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Failed to copy sketch"), std::string::npos) << text;
        e.Acknowledge();
    }
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::EndCutClassId).empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), records);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(BarVolume(), kBarVolume, 1e-6 * kBarVolume);
}

// A face or edge of the bar as an occurrence in an assembly the part is a
// component of is refused, the face first, after the note that says why.
TEST_F(OlderEndCut, OccurrenceSelectionsAreRefusedAfterANote) {
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* assembly = PART_create_part((::testing::TempDir() + "older_end_cut_assembly.prt").c_str(),
                                           PART_UNITS_METRIC);
    ASSERT_NE(ASSY_create_component(assembly, PART_ask_name(work).str().c_str(), nullptr), NULL_TAG);
    CONTEXT_set_work_part(work);
    const std::vector<tag_t> components = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly));
    ASSERT_EQ(components.size(), 1u);
    const tag_t faceOcc = OCC_find_occurrence(components[0], endFace);
    const tag_t edgeOcc = OCC_find_occurrence(components[0], baseEdge);
    ASSERT_TRUE(OCC_is_occurrence(faceOcc));
    ASSERT_TRUE(OCC_is_occurrence(edgeOcc));
    struct Case {
        const char* what;
        tag_t face, edge;
        int code;
    } cases[] = {{"the face", faceOcc, baseEdge, MODL_ERR_FACE_NOT_LOADED},
                 {"the edge", endFace, edgeOcc, MODL_ERR_EDGE_NOT_LOADED},
                 {"both", faceOcc, edgeOcc, MODL_ERR_FACE_NOT_LOADED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = Placed(EndCut::TAPER_TRIM, "10", "5");
        b->GetSelectTargetFace()->SetValue(c.face);
        b->GetSelectEdge()->SetValue(c.edge);
        const std::size_t before = Vemo::Error::AskSystemLog().size();
        EXPECT_EQ(b->validate_nothrow(), c.code);
        const std::vector<std::string> log = Vemo::Error::AskSystemLog();
        ASSERT_EQ(log.size(), before + 1);
        EXPECT_NE(log.back().find("Note 680038"), std::string::npos) << log.back();
    }
}

// An offset face is made only of a face with kernel geometry (671119
// otherwise, nothing made); the one made is edited to its new distance.
TEST_F(OlderEndCut, AnOffsetFaceNeedsAFaceWithGeometry) {
    const tag_t twin = PlateFx::MakeBody(
        [] { return PlateFx::PolygonPrism({{100, 0}, {112, 0}, {112, 200}, {100, 200}}, 1000); }, true);
    const tag_t deadFace = PlateFx::FaceFacing(twin, 0, 1, 0);
    tag_t gone = SOLID_ask_kernel_body(twin);
    QG_ENTITY_delete(1, &gone);
    tag_t made = NULL_TAG;
    ASSERT_EQ(SHIP_END_CUT_update_offset_face_feature(endFace, 10, &made), 0);
    ASSERT_NE(made, NULL_TAG);
    struct Case {
        const char* what;
        tag_t face, feature;
        int code;
    } cases[] = {{"a new one of a face without geometry", deadFace, NULL_TAG, 671119},
                 {"the one made, edited", endFace, made, 0}};
    for (const Case& c : cases) {
        tag_t feature = c.feature;
        EXPECT_EQ(SHIP_END_CUT_update_offset_face_feature(c.face, 20, &feature), c.code) << c.what;
        EXPECT_EQ(feature == NULL_TAG, c.code != 0) << c.what;
        if (c.feature) {
            EXPECT_EQ(feature, c.feature) << c.what;
        }
        if (!c.code) {
            EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(OFFSET_FACE_ask(FREC_ask_frec_of_object(feature)).distance), 20)
                << c.what;
        }
    }
}

// Parameters of another class than the rule language's are refused with the
// class named, and the record keeps them.
TEST_F(OlderEndCut, ConvertingAnotherClassIsRefused) {
    FEATURE_RECORD* barRecord = PlateFx::RecordOfBody(bar);
    Vemo::FEATURE_PARMS* before = barRecord->GetParms();
    auto* parms = static_cast<EndCut*>(Vemo::OM::OM_create_object(Vemo::Ship::EndCutClassId));
    try {
        parms->convert_parms(before, barRecord, nullptr);
        ADD_FAILURE() << "converted a body feature";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), FEATURE_ERR_CONVERT);
        const std::string text = e.what();
        EXPECT_NE(text.find("Can't convert from type"), std::string::npos) << text;
        EXPECT_NE(text.find(Vemo::OM::OM_ask_class_name(before->GetClassId())), std::string::npos) << text;
        e.Acknowledge();
    }
    EXPECT_EQ(barRecord->GetParms(), before);
    Vemo::OM::OM_delete_object(parms);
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

// --- conversion of rule-language end cuts -------------------------------------------------

// A rule-language end cut of the earlier build on the bar's end: the instance
// root:<name>: with its values and its taper expressions, the
// intermediate instance newStartEndCut: whose link holds its intermediate
// feature, and the rule feature it drives. Features given as 0 are left out.
struct RuleEndCut {
    FEATURE_RECORD* record = nullptr;  // the rule feature
    FEATURE_RECORD* intermediate = nullptr;
    EXP_expression* offset = nullptr;
    EXP_expression* angle = nullptr;
};

class OlderEndCutConversion : public OlderEndCut {
protected:
    void SetUp() override {
        setenv("KEELFORM_RULE_PATH", KEELFORM_FIXTURES "/rules/endcut", 1);
        KBL_reload_rule_files();
        OlderEndCut::SetUp();
    }
    void TearDown() override {
        OlderEndCut::TearDown();
        unsetenv("KEELFORM_RULE_PATH");
        KBL_reload_rule_files();
    }
    static std::string Pointer(tag_t t) { return "hostpointer(" + std::to_string(t) + ")"; }
    static tag_t DatumPlane(double x) {
        const double o[3] = {x, 0, 0}, m[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(o, m), &r), 0);
        return OM_ask_object_tag(r);
    }
    Vemo::IM::Instance* Child(const char* parent, const char* name, const char* ruleClass,
                              const std::vector<std::pair<std::string, std::string>>& params) {
        EXPECT_EQ(ShipZrTest::CreateChildRule(PartTag(), parent, name, ruleClass, params), 0);
        return KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()),
                                            (std::string(parent) + name + ":").c_str());
    }
    // The instance `name` on the bar's end face and base edge, its frame
    // stored at (0, 1000, 0) with x along -y and y along z, the notch with
    // two stored values, a Trim taper 5 from the end, and the features.
    RuleEndCut MakeRuleEndCut(const char* name, tag_t startEndCut, tag_t extrude, tag_t faceOffset, tag_t boolean,
                              tag_t splitFaces, tag_t taper, const char* angle = "0") {
        RuleEndCut out;
        const std::string chain = std::string("root:") + name + ":";
        std::vector<std::pair<std::string, std::string>> params = {
            {"face", Pointer(endFace)},
            {"edge", Pointer(baseEdge)},
            {"storedsketchcsys", "{point(0.0, 1000.0, 0.0), vector(0.0, -1.0, 0.0), vector(0.0, 0.0, 1.0)}"},
            {"sketchName", "\"NOTCH\""},
            {"nStartEndCutExps", "2"},
            {"startEndCutExps", "{{\"WIDTH\", 7.5}, {\"NOT THERE\", 9.0}}"},
            {"taperTypeInt", "0"}};
        if (startEndCut) params.push_back({"startEndCut", Pointer(startEndCut)});
        out.offset = EXP_create_exp(PartTag(), (std::string(name) + "_offset").c_str(), "5", "mm");
        out.angle = EXP_create_exp(PartTag(), (std::string(name) + "_angle").c_str(), angle, "deg");
        params.push_back({"StartTaperOffset", Pointer(OM_ask_object_tag(out.offset))});
        params.push_back({"StartTaperAngle", Pointer(OM_ask_object_tag(out.angle))});
        Vemo::IM::Instance* instance = Child("root:", name, "orvo_ship_custom_end_cut_02", params);
        std::vector<std::pair<std::string, std::string>> features;
        const std::pair<const char*, tag_t> named[] = {
            {"extrude", extrude}, {"faceOffset", faceOffset}, {"boolean", boolean}, {"splitFaces", splitFaces},
            {"taper", taper}};
        for (const auto& f : named)
            if (f.second) features.push_back({f.first, Pointer(f.second)});
        Vemo::IM::Instance* intermediate = Child(chain.c_str(), "newStartEndCut", "orvo_ship_end_cut_features_02",
                                                 features);
        out.intermediate = FREC_ask_frec_of_object(DatumPlane(500));
        KLINK_create(intermediate, (chain + "newStartEndCut:").c_str(), KLINK_KIND_FEATURE,
                     OM_ask_object_tag(out.intermediate), KLINK_CREATE_MODE_CREATED);
        out.record = ZR_create_feature(cm, instance);
        return out;
    }
    // The library notch with three commented expressions: two named by the
    // comment "WIDTH", one by "DEPTH".
    void CommentNotch() {
        SKET_add_exp_to_sketch(notch, EXP_create_exp(PartTag(), "w1", "1 // WIDTH", "mm"));
        SKET_add_exp_to_sketch(notch, EXP_create_exp(PartTag(), "w2", "2 // WIDTH", "mm"));
        SKET_add_exp_to_sketch(notch, EXP_create_exp(PartTag(), "d1", "3 // DEPTH", "mm"));
    }
    // An older extrusion of a square hole near the bar's end: its profile's
    // section chains on the rule instance whose curves it cut, as the
    // earlier build made them. It cuts the bar until the conversion places
    // the notch.
    FEATURE_RECORD* OldExtrusion() {
        const double sq[4][3] = {{-1, 985, 90}, {-1, 995, 90}, {-1, 995, 110}, {-1, 985, 110}};
        Vemo::IM::Instance* curves = Child("root:", "oldCurves", "orvo_ship_end_cut_features_02", {});
        std::vector<tag_t> sides;
        for (int i = 0; i < 4; ++i) {
            sides.push_back(CURVE_create_line(sq[i], sq[(i + 1) % 4]));
            KLINK_create(curves, ("side" + std::to_string(i)).c_str(), KLINK_KIND_LINE, sides.back(), 0);
        }
        const double tolerance = MODL_ask_distance_tolerance();
        const tag_t section = SC_create_section();
        SC_section_add_chained_rule(section, {OM_ask_object_tag(curves)}, sides, tolerance, tolerance,
                                    MODL_ask_angle_tolerance(), nullptr);
        Vemo::CM_profile* profile = CMP_create();
        CMP_add_section_builder(profile, section);
        SWEEP_extruded_inputs_s in;
        in.profile = profile;
        in.direction[0] = 1;
        in.direction[2] = 0;
        in.startText = "0";
        in.endText = "20";
        in.distanceTolerance = tolerance;
        in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
        in.target = bar;
        return SWEEP_create_extruded(cm, in);
    }
};

// The parameters alone: the frame, the divide datum, the sketch with its
// stored values, the extrusion of "startEndCut:" when the intermediate has
// none, and the slaves in their order with their settings; the features not
// kept are let go and logged for deletion, a boolean without an extrusion
// among them.
TEST_F(OlderEndCutConversion, ParametersTakeTheRuleValuesAndTheFeaturesInOrder) {
    CommentNotch();
    struct Case {
        const char* what;
        bool withExtrude;
    } cases[] = {{"extrusion of startEndCut", true}, {"no extrusion: the boolean goes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tag_t extrude = c.withExtrude ? DatumPlane(-100) : NULL_TAG;
        const tag_t offsetFace = DatumPlane(-101), boolean = DatumPlane(-102), divide = DatumPlane(-103),
                    taper = DatumPlane(-104), stray = DatumPlane(-105);
        RuleEndCut rule = MakeRuleEndCut(c.withExtrude ? "EC1" : "EC2", extrude, NULL_TAG, offsetFace, boolean,
                                         divide, taper);
        for (tag_t t : {stray, offsetFace, boolean})
            FREC_add_slave_feature(rule.intermediate, FREC_ask_frec_of_object(t), true);
        auto* parms = static_cast<EndCut*>(Vemo::OM::OM_create_object(Vemo::Ship::EndCutClassId));
        Vemo::FEATURE_PARMS* old = FREC_replace_parms(rule.record, parms);
        parms->ConvertZrParms();
        Vemo::OM::OM_delete_object(old);

        // The frame stored, the divide datum 5 from its XY plane (along -x).
        double o[3], m[9];
        ASSERT_TRUE(DATUM_CSYS_ask_placement(parms->GetCoordSystem(), o, m));
        EXPECT_NEAR(o[1], 1000, 1e-9);
        EXPECT_NEAR(m[1], -1, 1e-12);
        EXPECT_NEAR(m[5], 1, 1e-12);
        double point[3];
        ASSERT_TRUE(DPLANE_ask_point(DATUM_CONSTR_ask_plane(parms->GetSlaveDivideDatum()), point));
        EXPECT_NEAR(point[0], -5, 1e-9);
        EXPECT_EQ(parms->GetTaperOffset(), rule.offset);
        EXPECT_EQ(parms->GetTaperAngle(), rule.angle);
        EXPECT_EQ(parms->GetTaperType(), EndCut::TAPER_TRIM);
        EXPECT_EQ(parms->GetRefExpression(), nullptr);
        // The sketch is a copy of the notch; "WIDTH" set both its
        // expressions, the value without a match nothing.
        ASSERT_NE(parms->GetSlaveSketch(), NULL_TAG);
        EXPECT_NE(parms->SlaveSketchOfFeature(), notch);
        std::vector<double> widths, depths;
        for (EXP_expression* e : SKET_ask_exps_of_sketch(parms->SlaveSketchOfFeature())) {
            const std::string comment = Vemo::ExpZr::ExtractComment(e).str();
            if (comment == "WIDTH") widths.push_back(EXP_ask_value_of_exp(e));
            if (comment == "DEPTH") depths.push_back(EXP_ask_value_of_exp(e));
        }
        EXPECT_EQ(widths, (std::vector<double>{7.5, 7.5}));
        EXPECT_EQ(depths, (std::vector<double>{3}));

        EXPECT_EQ(parms->GetSlaveExtrude(), extrude);
        std::vector<tag_t> slaves;
        for (FEATURE_RECORD* s : FREC_ask_slave_features(rule.record)) slaves.push_back(OM_ask_object_tag(s));
        std::vector<tag_t> expected = {parms->GetCoordSystem(), offsetFace, parms->GetSlaveSketch()};
        if (extrude) expected.push_back(extrude);
        for (tag_t t : {parms->GetSlaveDivideDatum(), divide, taper}) expected.push_back(t);
        EXPECT_EQ(slaves, expected);
        EXPECT_TRUE(FREC_ask_slave_setting(FREC_ask_frec_of_object(parms->GetSlaveSketch()), 1));
        EXPECT_FALSE(FREC_ask_slave_setting(FREC_ask_frec_of_object(offsetFace), 1));
        EXPECT_FALSE(FREC_ask_slave_setting(FREC_ask_frec_of_object(parms->GetCoordSystem()), 3));
        // The boolean stays with its extrusion; the intermediate's features
        // are let go.
        EXPECT_TRUE(FREC_ask_slave_features(rule.intermediate).empty());
        if (extrude) {
            EXPECT_EQ(FREC_ask_master_feature(FREC_ask_frec_of_object(boolean)), FREC_ask_frec_of_object(extrude));
        }
        // What was let go and not kept goes with the next update.
        UPDATE_do_update();
        EXPECT_EQ(FREC_ask_frec_of_object(stray), nullptr);
        EXPECT_EQ(FREC_ask_frec_of_object(boolean) == nullptr, !extrude);
        EXPECT_NE(FREC_ask_frec_of_object(offsetFace), nullptr);
    }
}

// The whole conversion on a part whose extrusion was made before sections:
// the profile gets a section holding the notch in the stored frame, the
// builder's commit keeps the slaves in step, and the bar loses the notch;
// the record is an end cut. A rule value that is no frame leaves the frame
// as it was and answers -1.
TEST_F(OlderEndCutConversion, ARuleEndCutBecomesAnEndCutThatCutsTheNotch) {
    FEATURE_RECORD* extrude = OldExtrusion();
    EXPECT_NEAR(BarVolume(), kBarVolume - 10.0 * 20 * 12, 1e-6 * kBarVolume);
    RuleEndCut rule = MakeRuleEndCut("EC1", OM_ask_object_tag(extrude), NULL_TAG, NULL_TAG, NULL_TAG, NULL_TAG,
                                     NULL_TAG, "10");
    ASSERT_TRUE(Vemo::Ship::ConvertRuleFeature("root:EC1:", PartTag(), Vemo::Ship::EndCutClassId));
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_TRUE(Vemo::OM::IsSubClass(rule.record->GetParms()->GetClassId(), Vemo::Ship::EndCutClassId));
    EndCut* p = Parms(rule.record);
    EXPECT_EQ(p->GetSlaveExtrude(), OM_ask_object_tag(extrude));
    EXPECT_TRUE(CMP_has_section_builder(SWEEP_ask_profile(extrude)));
    // The taper of 10 degrees 5 from the moulding face trims its wedge off
    // the notch's top, as on an end cut the builder made.
    EXPECT_NEAR(BarVolume(), kBarVolume - 40.0 * 40 * 12 - TaperWedge(5, 10), 1e-6 * kBarVolume);

    double o[3] = {1, 2, 3}, x[3] = {4, 5, 6}, y[3] = {7, 8, 9};
    EXPECT_EQ(SHIP_CONVERSION_ask_rule_csys("root:EC1:nStartEndCutExps:", o, x, y), -1);
    EXPECT_EQ(o[0], 1);
    EXPECT_EQ(x[0], 4);
    EXPECT_EQ(y[0], 7);
    EXPECT_EQ(SHIP_CONVERSION_ask_rule_csys("root:EC1:storedsketchcsys:", o, x, y), 0);
    EXPECT_EQ(o[1], 1000);
    EXPECT_EQ(x[1], -1);
    EXPECT_EQ(y[2], 1);
}

}  // namespace

