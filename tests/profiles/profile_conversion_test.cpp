// Rule-language profiles and belts converted into profile features, on a
// 1000 x 500 x 12 plate of a millimetre part (top face z = 12) with a guide
// along y = 100 from x = 100 to 600: a flat bar 10 x 100 extruded or swept
// along it, the rule's curve-length and offset-curve features, end-cut
// extrusions cutting its ends with their booleans, divide faces and tapers,
// and a library end-cut sketch. What becomes of the rule's children, the
// settings the slaves get, the kind, section and orientation the profile
// takes, and a record of another class that is refused.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/commit_services.h"
#include "ship/no/ind/profiles/Ship_ProfileConversion.h"
#include "steel_fixtures.h"
#include "vemo/body_features.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_length_builder.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_formula.h"
#include "vemo/exp_zr.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/offset_curve_in_face_builder.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/swept.h"
#include "vemo/text.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::LastSlave;
using Ship::Profile;

namespace {

// The rule classes of the older profile and belt.
// What both classes hold; the profile's own; the groups its end cuts keep
// their features in, and the rule that made an end cut's outline.
const char* const kShared = R"(parameter sweptFeature
parameter mirror = false
parameter placementFace = {}
parameter trimSection
parameter guideCurveFeature
parameter sectionKind = 1
parameter libName = ""
parameter libSize = ""
parameter startSketchName = ""
parameter endSketchName = ""
parameter nStartEndCutExps = 0
parameter startEndCutExps = {}
parameter nEndEndCutExps = 0
parameter endEndCutExps = {}
parameter startSketchFrame = frame(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)
parameter endSketchFrame = frame(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)
parameter taperVersion = 0
parameter startTaperTypeInt = 0
parameter endTaperTypeInt = 0
parameter alignment = 1
parameter plateThickness = 0.0
parameter componentName = ""
parameter material = ""
parameter GuideOffset
parameter Start_Offset
parameter End_Offset
parameter StartTaperOffset
parameter StartTaperAngle
parameter EndTaperOffset
parameter EndTaperAngle
parameter Height
parameter Thickness
)";
const char* const kProfileOnly = R"(parameter offsetCurveFeature
parameter curveSection
parameter startEndCut
parameter endEndCut
parameter normalToFace = true
parameter directionAxis = vector(0.0, 0.0, 1.0)
parameter reverseFaceNormal = false
parameter FaceOffset
parameter Angle
)";
const char* const kGroups = R"(class orvo_ship_end_cut_curves
end
class orvo_ship_end_cut_group
parameter extrude
parameter boolean
parameter splitFaces
parameter taper
parameter startExtrude
parameter endExtrude
parameter startBoolean
parameter endBoolean
parameter startSplitFaces
parameter endSplitFaces
parameter startTaper
parameter endTaper
end
)";
const std::string kRules = std::string("class orvo_ship_profile_03\n") + kShared + kProfileOnly +
                           "end\nclass orvo_ship_belt_04\n" + kShared + "end\n" + kGroups;

using RuleFx::Pointer;
std::string Pointer(const OM::Object* o) { return Pointer(OM_ask_object_tag(o)); }
using Params = std::vector<std::pair<std::string, std::string>>;

// What one end of a fixture instance holds.
struct End {
    FEATURE_RECORD* extrude = nullptr;
    FEATURE_RECORD* boolean = nullptr;
    FEATURE_RECORD* divide = nullptr;
    FEATURE_RECORD* taper = nullptr;
};

// A fixture instance: its record, body and the children the rule made.
struct RuleProfile {
    FEATURE_RECORD* record = nullptr;
    FEATURE_RECORD* body = nullptr;
    FEATURE_RECORD* curveLength = nullptr;
    FEATURE_RECORD* offsetCurve = nullptr;
    FEATURE_RECORD* leftover = nullptr;
    End start, end;
    std::vector<FEATURE_RECORD*> groups;  // the end-cut groups the rule keeps its end features in
    Profile* Parms() const { return static_cast<Profile*>(record->GetParms()); }
};

class ProfileConversion : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        rules = std::make_unique<RuleFx::RuleFolder>(
            std::string("profile_conversion_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            kRules);
        PlateFx::NewPart(rules->Path() + "/profile_conversion");
        part = OM_ask_object_tag(CONTEXT_ask_work_part());
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 12); });
        top = PlateFx::FaceFacing(plate, 0, 0, 1);
    }
    void TearDown() override {
        PART_close_all();
        rules.reset();
    }

    int CreateRule(const std::string& parent, const std::string& name, const char* ruleClass, const Params& params) {
        return RuleFx::CreateChildRule(part, parent, name, ruleClass, params);
    }
    FEATURE_RECORD* RuleRecord(const std::string& chain) {
        return ZR_create_feature(cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(part), chain.c_str()));
    }
    std::string Exp(const std::string& name, const char* formula) {
        return Pointer(EXP_create_exp(part, name.c_str(), formula, "mm"));
    }
    static tag_t Section(const std::vector<tag_t>& curves) {
        tag_t s = SC_create_section();
        SC_section_add_curves_rule(s, curves, 0.01, 0.01, 0.5, nullptr);
        return s;
    }
    static tag_t Line(double x0, double y0, double z0, double x1, double y1, double z1) {
        const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        return CURVE_create_line(a, b);
    }
    // Where a rule instance's flat bar stands across its guide (y = 100 on
    // the plate's top, z = 12): as the profile's section frame puts a plate
    // section of the rule's height and thickness. A profile stands up from
    // the guide towards -y; a belt lies on the plate towards -y from the
    // guide, or across it when centred (alignment 2).
    struct BarPlace {
        double y0, y1, z0, z1;
    };
    static BarPlace PlaceOf(bool belt, const Params& extra) {
        double thickness = 10, height = 100;
        int alignment = 1;
        for (const auto& kv : extra) {
            if (kv.first == "plateThickness") thickness = std::stod(kv.second);
            if (kv.first == "alignment") alignment = std::stoi(kv.second);
        }
        if (!belt) return {100 - thickness, 100, 12, 12 + height};
        if (alignment == 2) return {100 - height / 2, 100 + height / 2, 12, 12 + thickness};
        return {100 - height, 100, 12, 12 + thickness};
    }
    // The outline of the flat bar in the plane x = at.
    static std::vector<tag_t> BarOutline(double at, const BarPlace& b) {
        const double p[4][2] = {{b.y0, b.z0}, {b.y1, b.z0}, {b.y1, b.z1}, {b.y0, b.z1}};
        std::vector<tag_t> sides;
        for (int i = 0; i < 4; ++i)
            sides.push_back(Line(at, p[i][0], p[i][1], at, p[(i + 1) % 4][0], p[(i + 1) % 4][1]));
        return sides;
    }
    // The flat bar as an older extruded feature along x from 100 to 600.
    FEATURE_RECORD* ExtrudedBar(const BarPlace& b) {
        CM_profile* profile = CMP_create();
        CMP_set_curves(profile, BarOutline(100, b));
        return PlateFx::OlderExtrusionAlongX(profile, "500", MODL_ask_distance_tolerance());
    }
    // The flat bar swept along the guide.
    FEATURE_RECORD* SweptBar(const BarPlace& b) {
        SWEPT_data_s data;
        data.sections = {Section(BarOutline(100, b))};
        data.guide = Section({Line(100, 100, 12, 600, 100, 12)});
        data.distanceTolerance = MODL_ask_distance_tolerance();
        data.angleTolerance = MODL_ask_angle_tolerance();
        return SWEPT_create(cm, data);
    }
    // A cut 20 long across the bar's end at x, over its top edge on the
    // guide's side, as the older end cuts made them, a block subtracted
    // beside it, a division of its near side 100 from x and a taper of its
    // far side (a tapered face whose neighbour is divided is more than the
    // kernel's draft can make).
    End EndAt(FEATURE_RECORD* bar, const BarPlace& place, double x, double towards, bool withTaper = true) {
        End e;
        const tag_t body = FREC_ask_body(bar);
        // The cut's outline as the rule made it: curves of a rule instance
        // the section is chained from.
        const double y0 = place.y1 - 15, y1 = place.y1 + 10, z0 = place.z1 - 32, z1 = place.z1 + 8;
        const double p[4][2] = {{y0, z0}, {y1, z0}, {y1, z1}, {y0, z1}};
        const std::string curvesName = "curves_" + std::to_string(++m_curveRules);
        EXPECT_EQ(CreateRule("root:", curvesName, "orvo_ship_end_cut_curves", {}), 0);
        IM::Instance* rule = KBL_ask_part_from_name_chain(IM_ask_instance_manager(part), ("root:" + curvesName + ":").c_str());
        std::vector<tag_t> sides;
        for (int i = 0; i < 4; ++i) {
            sides.push_back(Line(x, p[i][0], p[i][1], x, p[(i + 1) % 4][0], p[(i + 1) % 4][1]));
            KLINK_create(rule, ("side" + std::to_string(i)).c_str(), KLINK_KIND_LINE, sides.back(), 0);
        }
        const tag_t section = SC_create_section();
        SC_section_add_chained_rule(section, {OM_ask_object_tag(rule)}, sides, 0.01, 0.01, 0.5, nullptr);
        CM_profile* profile = CMP_create();
        CMP_add_section_builder(profile, section);
        SWEEP_extruded_inputs_s in;
        in.profile = profile;
        in.direction[0] = towards;
        in.direction[2] = 0;
        in.startText = "0";
        in.endText = "20";
        in.distanceTolerance = MODL_ask_distance_tolerance();
        in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
        in.target = body;
        e.extrude = SWEEP_create_extruded(cm, in);
        const double o[3] = {x + towards * 40, y0, z1 - 20}, c[3] = {x + towards * 50, y1, z1};
        FEATURE_RECORD* block = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, o, c);
        BOOLEAN_data_s b;
        b.target = body;
        b.tools = {FREC_ask_body(block)};
        b.operation = BOOLEAN_SUBTRACT;
        e.boolean = BOOLEAN_create(cm, b);
        const double m[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0}, at[3] = {x + towards * 100, 0, 0};
        DIVIDE_FACE_data_s d;
        d.faces = SC_create_face_collector();
        SC_add_faces_rule(d.faces, {PlateFx::FaceFacing(body, 0, -1, 0)});
        d.tool = DPLANE_create_fixed(at, m);
        e.divide = DIVIDE_FACE_create(cm, d);
        if (!withTaper) return e;
        const double flat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, base[3] = {0, 0, 12}, up[3] = {0, 0, 1};
        TAPER_data_s t;
        t.faces = SC_create_face_collector();
        SC_add_faces_rule(t.faces, {PlateFx::FaceFacing(body, 0, 1, 0)});
        t.stationary = DPLANE_create_fixed(base, flat);
        t.direction = DIRR_create(up);
        t.angle = EXP_create_sys_exp_with_units_all_errors(part, "2",
                                                           UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE));
        e.taper = TAPER_create(cm, t);
        return e;
    }
    // The children of an end into a group instance under the chain.
    FEATURE_RECORD* Group(const std::string& chain, const std::string& name, const Params& params,
                          const std::vector<FEATURE_RECORD*>& members) {
        EXPECT_EQ(CreateRule(chain, name, "orvo_ship_end_cut_group", params), 0);
        FEATURE_RECORD* group = RuleRecord(chain + name + ":");
        for (FEATURE_RECORD* m : members)
            if (m) FREC_add_slave_feature(group, m, true);
        return group;
    }
    static Params EndParams(const End& e, const std::string& prefix, bool capitalise) {
        Params out;
        auto key = [&](const char* k) {
            std::string s = k;
            if (capitalise) s[0] = static_cast<char>(std::toupper(s[0]));
            return prefix + s;
        };
        out = {{key("extrude"), Pointer(e.extrude)},
               {key("boolean"), Pointer(e.boolean)},
               {key("splitFaces"), Pointer(e.divide)}};
        if (e.taper) out.push_back({key("taper"), Pointer(e.taper)});
        return out;
    }

    // A rule profile or belt named `name` on the top face with the guide;
    // `extra` adds or overrides parameters. With `ends` its ends are cut
    // (version 0 groups, or the doubled group of version 2).
    RuleProfile Make(const std::string& name, bool belt, bool extruded, const Params& extra, bool ends = true,
                     int version = 0, bool endTaper = true) {
        RuleProfile r;
        const BarPlace place = PlaceOf(belt, extra);
        r.body = extruded ? ExtrudedBar(place) : SweptBar(place);
        const tag_t guide = Section({Line(100, 100, 12, 600, 100, 12)});
        CRVLENGTH_BUILDER* cl = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
        cl->SetSection(guide);
        EXPECT_EQ(cl->commit_feature(&r.curveLength), 0);
        JAX_destroy_builder(cl);
        const std::string chain = "root:" + name + ":";
        Params params = {{"sweptFeature", Pointer(r.body)},
                         {"placementFace", "{" + Pointer(top) + "}"},
                         {"trimSection", Pointer(guide)},
                         {"guideCurveFeature", Pointer(r.curveLength)},
                         {"taperVersion", std::to_string(version)},
                         {"GuideOffset", Exp(name + "_go", "0")},
                         {"Start_Offset", Exp(name + "_so", "30")},
                         {"End_Offset", Exp(name + "_eo", "20")},
                         {"StartTaperOffset", Exp(name + "_sto", "15")},
                         {"StartTaperAngle", Exp(name + "_sta", "30")},
                         {"EndTaperOffset", Exp(name + "_eto", "25")},
                         {"EndTaperAngle", Exp(name + "_eta", "40")},
                         {"Height", Exp(name + "_h", "100")},
                         {"plateThickness", "10.0"},
                         {"componentName", "\"" + name + "\""},
                         {"material", "\"S355\""}};
        if (!belt) {
            params.push_back({"FaceOffset", Exp(name + "_fo", "0")});
            params.push_back({"Angle", Exp(name + "_a", "0")});
        }
        for (const auto& kv : extra) {
            bool replaced = false;
            for (auto& p : params)
                if (p.first == kv.first) {
                    p.second = kv.second;
                    replaced = true;
                }
            if (!replaced) params.push_back(kv);
        }
        EXPECT_EQ(CreateRule("root:", name, belt ? "orvo_ship_belt_04" : "orvo_ship_profile_03", params), 0);
        r.record = RuleRecord(chain);
        if (ends) {
            r.start = EndAt(r.body, place, 100, 1);
            r.end = EndAt(r.body, place, 600, -1, endTaper);
            if (version + (belt ? 1 : 0) == 2) {
                Params both = EndParams(r.start, "start", true);
                for (const auto& kv : EndParams(r.end, "end", true)) both.push_back(kv);
                r.groups.push_back(Group(chain, "doubleEndCut", both,
                      {r.start.extrude, r.start.boolean, r.start.divide, r.start.taper, r.end.extrude,
                       r.end.boolean, r.end.divide, r.end.taper}));
            } else {
                r.groups.push_back(Group(chain, "newStartEndCut", EndParams(r.start, "", false),
                                         {r.start.extrude, r.start.boolean, r.start.divide, r.start.taper}));
                r.groups.push_back(Group(chain, "newEndEndCut", EndParams(r.end, "", false),
                                         {r.end.extrude, r.end.boolean, r.end.divide, r.end.taper}));
            }
        }
        FREC_add_slave_feature(r.record, r.body, true);
        FREC_add_slave_feature(r.record, r.curveLength, true);
        // A feature of the rule that the profile has no use for.
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0};
        const tag_t sketch = SKETCH_create(o, x, y);
        SKETCH_add_line(sketch, a, b, false);
        SKETCH_create_feature(cm, sketch);
        r.leftover = SKETCH_ask_feature(sketch);
        FREC_add_slave_feature(r.record, r.leftover, true);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return r;
    }
    // The conversion proper on the record, as the conversion driver runs it
    // with the profile's parameters in place of the rule's.
    Profile* Convert(const RuleProfile& r, bool update = true) {
        auto* p = static_cast<Profile*>(OM_create_object(Ship::ProfileClassId));
        FEATURE_PARMS* old = FREC_replace_parms(r.record, p);
        if (old) OM_delete_object(old);
        p->ConvertZrParms();
        if (update) { EXPECT_EQ(UPDATE_do_update(), 0); }
        return p;
    }
    // The template library of the part: an L profile 100 high and a belt
    // 40 wide (an arc past 360 degrees widens it).
    void UseLibrary() {
        TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
        std::vector<TEXT_p_t> names = {TEXT_create("newProfiles"), TEXT_create("newProfiles?"),
                                       TEXT_create("newBelts"), TEXT_create("newBelts?")};
        std::vector<TEXT_p_t> values = {
            TEXT_create("{{\"L_100x60\", {{zan_line, {0,-5,0}, {60,-5,0},101,257,\"BASELINE\"},"
                        " {zan_line, {60,-5,0}, {60,95,0},101,257,\"\"},"
                        " {zan_line, {60,95,0}, {0,95,0},101,257,\"TOPLINE\"},"
                        " {zan_line, {0,95,0}, {0,-5,0},101,257,\"MOLDINGLINE\"}}}}"),
            TEXT_create("true"),
            TEXT_create("{{\"B_20x5\", {{zan_line, {0,0,0}, {20,0,0},101,257,\"\"},"
                        " {zan_arc, 10, 0, 370, {30,0,0}, {1,0,0}, {0,1,0},101,257,\"\"}}}}"),
            TEXT_create("true")};
        ASSERT_EQ(0, KBL_create_child_rule(part, parent, name, name, 4, names.data(), values.data(), nullptr));
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(name);
    }
    // The library end-cut sketch SQUARE: a 40 x 30 rectangle whose height is
    // the reference dimension.
    tag_t EndCutLibrary() {
        const tag_t library = SteelFx::RectangleSketch(cm, 40, 30);
        FEATURE_RECORD* feature = SKETCH_ask_feature(library);
        Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(feature), "SKETCH_NAME", UString("SQUARE"));
        FSET_create_group(cm, "RAREVIRE_ENDCUT_LIB", 1, &feature);
        for (EXP_expression* e : SKET_ask_exps_of_sketch(library))
            if (ExpZr::ExtractComment(e).str() == "HEIGHT (B)") EXP_set_comment(e, "Ref");
        return library;
    }
    // The expression of the sketch feature's sketch with the comment.
    static EXP_expression* Commented(tag_t sketchFeature, const char* comment) {
        for (EXP_expression* e : SKET_ask_exps_of_sketch(SKETCH_ask_sketch_of_feature(sketchFeature)))
            if (ExpZr::ExtractComment(e).str() == comment) return e;
        return nullptr;
    }
    // The curve length of the first output curve of a section.
    static double FirstCurveLength(SC_section* s) {
        for (const auto& chain : SC_section_ask_output(OM_ask_object_tag(s)))
            if (!chain.empty()) {
                EVC_p_t e = nullptr;
                if (EVC_initialize(chain.front(), &e) != 0) return -1;
                double lim[2], a[3], b[3];
                EVC_ask_curve_limits(e, lim);
                EVC_evaluate(e, 0, lim[0], a, nullptr);
                EVC_evaluate(e, 0, lim[1], b, nullptr);
                EVC_free(e);
                return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                 (a[2] - b[2]) * (a[2] - b[2]));
            }
        return -1;
    }

    std::unique_ptr<RuleFx::RuleFolder> rules;
    tag_t part = NULL_TAG;
    CM_part* cm = nullptr;
    tag_t plate = NULL_TAG, top = NULL_TAG;
    int m_curveRules = 0;
};

// A belt's alignment 1 stays 1, 2 becomes centred (0) and anything else the
// opposite side (2); its plate section without a "Thickness" expression
// takes its width from the rule's plate thickness; its face offset and
// rotation are new zeros; the version 0 groups of a belt are cleared.
TEST_F(ProfileConversion, BeltAlignmentAndWidth) {
    struct Case {
        const char* name;
        int alignment;
        int expected;
    } cases[] = {{"guide", 1, 1}, {"centre", 2, 0}, {"opposite", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleProfile r = Make(c.name, true, true,
                             {{"alignment", std::to_string(c.alignment)}, {"plateThickness", "8.5"}});
        Profile* p = Convert(r);
        EXPECT_EQ(p->GetType(), 1);
        EXPECT_EQ(p->GetBeltAlignment(), c.expected);
        EXPECT_EQ(p->GetSectionType(), 0);
        ASSERT_NE(p->GetPlateWidth(), nullptr);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(p->GetPlateWidth()), 8.5);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(p->GetPlateHeight()), 100);
        ASSERT_NE(p->GetFaceOffsetExpression(), nullptr);
        EXPECT_STREQ(EXP_ask_rhs(p->GetFaceOffsetExpression()), "0");
        EXPECT_NE(p->GetFaceOffsetExpression(), p->GetAngleOfRotation());
        EXPECT_EQ(p->GetOrientType(), 0);
        EXPECT_TRUE(p->GetUseExtrude());
        EXPECT_EQ(p->GetSlaveStartEndCut(), OM_ask_object_tag(r.start.extrude));
        EXPECT_EQ(p->GetSlaveEndTaper(), OM_ask_object_tag(r.end.taper));
        for (FEATURE_RECORD* g : r.groups) EXPECT_TRUE(FREC_ask_slave_features(g).empty());
    }
}

// The conversion driver takes the rule's record over: the record is a
// profile whose builder's commit leaves it built, with its slaves.
TEST_F(ProfileConversion, TheDriverConvertsTheRecord) {
    RuleProfile r = Make("driven", true, true, {{"alignment", "2"}});
    ASSERT_TRUE(Ship::ConvertRuleFeature("root:driven:", part, Ship::ProfileClassId));
    auto* p = dynamic_cast<Profile*>(r.record->GetParms());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetBeltAlignment(), 0);
    EXPECT_EQ(p->GetSlaveExtrude(), OM_ask_object_tag(r.body));
    EXPECT_FALSE(FREC_is_suppressed(r.record));
    EXPECT_NE(FREC_ask_body(r.body), NULL_TAG);
}

// A swept profile or belt standing on its face is swept by the builder that
// commits the conversion with its section square to the guide at the
// guide's start, not where the conversion's first frame lies (the part's
// origin, whose xy plane holds the guide's direction): the start cap lies
// across the guide through its start, and the body is the 10 x 100 section
// carried the guide's 500 (the ends get no room for end cuts).
TEST_F(ProfileConversion, TheDriverSweepsTheSectionSquareToTheGuide) {
    for (const bool belt : {false, true}) {
        const std::string name = belt ? "sweptbelt" : "sweptprofile";
        const Params noRoom = {{"Start_Offset", Exp(name + "_so0", "0")}, {"End_Offset", Exp(name + "_eo0", "0")}};
        RuleProfile r = Make(name, belt, false, noRoom, false);
        ASSERT_TRUE(Ship::ConvertRuleFeature(("root:" + name + ":").c_str(), part, Ship::ProfileClassId)) << name;
        auto* p = dynamic_cast<Profile*>(r.record->GetParms());
        ASSERT_NE(p, nullptr) << name;
        ASSERT_EQ(p->GetOrientType(), 0) << name;
        ASSERT_FALSE(p->GetUseExtrude()) << name;
        const tag_t body = FREC_ask_body(FREC_ask_frec_of_object(p->GetSlaveExtrude()));
        ASSERT_NE(body, NULL_TAG) << name;
        const tag_t kernelBody = SOLID_ask_kernel_body(body);
        // The guide runs along +x from (100, 100, 12).
        const double scale = Ship::Units::PartToKernel();
        const tag_t cap = PlateFx::KernelFaceFacing(kernelBody, -1, 0, 0);
        double at[3], normal[3];
        ASSERT_TRUE(MODL_ask_face_point_and_normal(cap, at, normal)) << name;
        EXPECT_NEAR(normal[0], -1.0, 1e-9) << name;
        EXPECT_NEAR(at[0] / scale, 100.0, 1e-6) << name;
        EXPECT_NEAR(PlateFx::VolumeMm3(kernelBody) / (10.0 * 100 * 500), 1.0, 1e-6) << name;
    }
}

// A converted profile owns, in order, the rule's curve length, the new
// end-cut curve length, its section frame, its end-cut frames, its body,
// both end-cut extrusions (each owning its boolean), the divide datums and
// features, the tapers that exist and the new last slave, with the host
// settings each kind takes; the rule's other features go. The end without a
// taper gets taper type 2 whatever the rule says; the other keeps the
// rule's type.
TEST_F(ProfileConversion, SlavesTakeTheirPlacesAndSettings) {
    RuleProfile r = Make("bar", false, true, {{"startTaperTypeInt", "1"}, {"endTaperTypeInt", "1"}}, true, 0, false);
    const tag_t leftover = OM_ask_object_tag(r.leftover);
    Profile* p = Convert(r);
    EXPECT_EQ(p->GetType(), 0);
    EXPECT_EQ(p->GetStartTaperType(), 1);
    EXPECT_EQ(p->GetEndTaperType(), 2);
    EXPECT_EQ(p->GetSlaveEndTaper(), NULL_TAG);
    EXPECT_EQ(p->GetEndCutType(), 2);
    EXPECT_STREQ(p->GetNameAttrib(), "bar");
    EXPECT_STREQ(p->GetMaterialAttrib(), "S355");
    EXPECT_EQ(TAG_ask_pointer_of_tag(leftover), nullptr);
    for (FEATURE_RECORD* g : r.groups) EXPECT_TRUE(FREC_ask_slave_features(g).empty());

    FEATURE_RECORD* last = FREC_ask_frec_of_object(p->GetLastFeature());
    ASSERT_NE(last, nullptr);
    auto rec = [](tag_t t) { return FREC_ask_frec_of_object(t); };
    struct Expected {
        const char* what;
        FEATURE_RECORD* slave;
        bool shown, selectable, editable;
        bool checkSelectable;
    } expected[] = {
        {"curve length", r.curveLength, false, false, false, true},
        {"end-cut curve length", rec(p->GetSlaveEndCutCurveLength()), true, false, false, true},
        {"section frame", rec(p->GetCoordSystem()), false, false, false, true},
        {"start frame", rec(p->GetStartECCoordSystem()), false, false, false, true},
        {"end frame", rec(p->GetEndECCoordSystem()), false, false, false, true},
        {"body", r.body, false, false, false, false},
        {"start extrude", r.start.extrude, false, false, false, false},
        {"end extrude", r.end.extrude, false, false, false, false},
        {"start divide datum", rec(p->GetSlaveStartDivideDatum()), false, false, false, false},
        {"end divide datum", rec(p->GetSlaveEndDivideDatum()), false, false, false, false},
        {"start divide", r.start.divide, false, false, false, false},
        {"end divide", r.end.divide, false, false, false, false},
        {"start taper", r.start.taper, false, false, false, false},
        {"last slave", last, false, false, false, false},
    };
    std::vector<FEATURE_RECORD*> order;
    for (const Expected& e : expected) order.push_back(e.slave);
    EXPECT_EQ(FREC_ask_slave_features(r.record), order);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        ASSERT_NE(e.slave, nullptr);
        EXPECT_EQ(FREC_ask_slave_setting(e.slave, 1), e.shown);
        if (e.checkSelectable) { EXPECT_EQ(FREC_ask_slave_setting(e.slave, 2), e.selectable); }
        EXPECT_EQ(FREC_ask_slave_setting(e.slave, 3), e.editable);
    }
    EXPECT_EQ(FREC_ask_slave_features(r.start.extrude), std::vector<FEATURE_RECORD*>{r.start.boolean});
    EXPECT_EQ(FREC_ask_slave_features(r.end.extrude), std::vector<FEATURE_RECORD*>{r.end.boolean});

    // The last slave closes the chain with the profile's features.
    auto* s = static_cast<LastSlave*>(last->GetParms());
    const tag_t tags[8] = {OM_ask_object_tag(r.body),         OM_ask_object_tag(r.start.extrude),
                           OM_ask_object_tag(r.start.divide), OM_ask_object_tag(r.start.taper),
                           OM_ask_object_tag(r.end.extrude),  OM_ask_object_tag(r.end.divide),
                           NULL_TAG,                          OM_ask_object_tag(r.record)};
    ASSERT_EQ(s->GetFeatureTagsCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s->GetFeatureTags(i), tags[i]) << i;
    EXPECT_EQ(s->GetCoordSystem(), p->GetCoordSystem());
    EXPECT_EQ(s->GetPlateHeight(), p->GetPlateHeight());
    EXPECT_EQ(s->GetType(), 0);

    // The end-cut trace runs past the guide by the rule's start and end offsets.
    EXPECT_NEAR(FirstCurveLength(p->GetEndCutSection()), 500 + 30 + 20, 1e-6);
}

// A swept profile without an offset curve of its own gets one in the
// placement faces; standing off its face it is turned by a new datum
// coordinate system at the guide's start, put into the history in front of
// the profile, whose y axis is the rule's direction; the plain section
// frame it no longer needs goes.
TEST_F(ProfileConversion, SweptProfileGetsAnOffsetCurveAndItsDirectionFrame) {
    RuleProfile r = Make("swept", false, false, {{"normalToFace", "false"}, {"directionAxis", "vector(0.0, 0.0, 1.0)"}},
                         false);
    Profile* p = Convert(r);
    EXPECT_FALSE(p->GetUseExtrude());
    FEATURE_RECORD* offset = FREC_ask_frec_of_object(p->GetSlaveOffsetCurve());
    ASSERT_NE(offset, nullptr);
    EXPECT_NE(p->GetOffsetSection(), nullptr);
    EXPECT_EQ(FREC_ask_slave_features(r.record).front(), offset);
    EXPECT_EQ(p->GetOrientType(), 1);
    ASSERT_EQ(p->GetCsysFeatureElementsCount(), 1);
    const tag_t axis = p->GetCsysFeatureElements(0);
    double o[3], m[9];
    ASSERT_TRUE(DATUM_CSYS_ask_placement(axis, o, m));
    const double origin[3] = {100, 100, 12}, x[3] = {0, -1, 0}, y[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(o[i], origin[i], 1e-9) << i;
        EXPECT_NEAR(m[i], x[i], 1e-12) << i;
        EXPECT_NEAR(m[3 + i], y[i], 1e-12) << i;
    }
    ASSERT_EQ(p->GetCsysElementsCount(), 1);
    EXPECT_EQ(p->GetCsysElements(0), DATUM_CSYS__ask_feature_components(axis)[DATUM_CSYS_COMPONENT_CSYS]);
    const std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(cm);
    const auto at = [&all](const FEATURE_RECORD* f) { return std::find(all.begin(), all.end(), f) - all.begin(); };
    EXPECT_EQ(at(FREC_ask_frec_of_object(axis)) + 1, at(r.record));
}

// A swept profile whose rule kept an offset curve keeps it: its guide is
// the rule's curve section and its offset section the curve's output; no
// other offset curve is made.
TEST_F(ProfileConversion, SweptProfileKeepsTheRulesOffsetCurve) {
    const tag_t guide = Section({Line(100, 100, 12, 600, 100, 12)});
    AOCS_builder* b = AOCS_builder::Create(cm, nullptr);
    SC_add_faces_rule(b->GetFaces(), {top});
    b->AppendSet(AOCS_create_expression_section_set(part, SC_section_copy(guide), "0", "kept_offset"));
    FEATURE_RECORD* kept = nullptr;
    ASSERT_EQ(b->commit_feature(&kept), 0);
    JAX_destroy_builder(b);
    RuleProfile r = Make("kept", false, false, {{"offsetCurveFeature", Pointer(kept)}, {"curveSection", Pointer(guide)}},
                         false);
    FREC_add_slave_feature(r.record, kept, true);
    const auto offsets = [this] {
        int n = 0;
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(cm)) n += AOCS_is_offset_curve(f) ? 1 : 0;
        return n;
    };
    const int before = offsets();
    Profile* p = Convert(r);
    EXPECT_EQ(p->GetSlaveOffsetCurve(), OM_ask_object_tag(kept));
    EXPECT_EQ(OM_ask_object_tag(p->GetGuideSection()), guide);
    ASSERT_NE(p->GetOffsetSection(), nullptr);
    EXPECT_NEAR(FirstCurveLength(p->GetOffsetSection()), 500, 1e-6);
    EXPECT_EQ(offsets(), before);
    EXPECT_EQ(FREC_ask_slave_features(r.record).front(), kept);
}

// The library sketch of each end is copied: its reference dimension
// follows the plate height's name, hidden, and the dimensions the rule kept
// take their values, shown; the update then sets the reference to the
// plate's height. The end-cut extrusion's section holds the copy's curves
// where the rule's frame puts them.
TEST_F(ProfileConversion, EndCutSketchesTakeTheRuleValues) {
    FEATURE_RECORD* feature = SKETCH_ask_feature(EndCutLibrary());
    RuleProfile r = Make("cut", false, true,
                         {{"startSketchName", "\"SQUARE\""},
                          {"nStartEndCutExps", "1"},
                          {"startEndCutExps", "{{\"WIDTH (L)\", 25.0}}"},
                          {"Start_Offset", Exp("cut_so0", "0")},
                          {"startSketchFrame",
                           "frame(1.0, 0.0, 0.0, 100.0, 0.0, 0.0, -1.0, 100.0, 0.0, 1.0, 0.0, 12.0, 0.0, 0.0, 0.0, 1.0)"},
                          {"endSketchName", "\"NONE\""}});
    Profile* p = Convert(r, false);
    EXPECT_EQ(p->GetSlaveEndECSketch(), NULL_TAG);
    ASSERT_NE(p->GetSlaveStartECSketch(), NULL_TAG);
    EXPECT_NE(p->GetSlaveStartECSketch(), OM_ask_object_tag(feature));
    const tag_t copy = SKETCH_ask_sketch_of_feature(p->GetSlaveStartECSketch());
    for (bool updated : {false, true}) {
        SCOPED_TRACE(updated ? "updated" : "converted");
        if (updated) { ASSERT_EQ(UPDATE_do_update(), 0); }
        int seen = 0;
        for (EXP_expression* e : SKET_ask_exps_of_sketch(copy)) {
            const std::string comment = ExpZr::ExtractComment(e).str();
            if (strcasecmp(comment.c_str(), "REF") == 0) {
                ++seen;
                EXPECT_FALSE(EXP_ask_exp_visibility(e));
                if (updated)
                    EXPECT_EQ(Exp::RemoveBlankAndComment(EXP_ask_rhs(e)), "100.000000") << EXP_ask_rhs(e);
                else
                    EXPECT_EQ(std::string(EXP_ask_rhs(e)).rfind("cut_h", 0), 0u) << EXP_ask_rhs(e);
                EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 100);
            } else if (comment == "WIDTH (L)") {
                ++seen;
                EXPECT_TRUE(EXP_ask_exp_visibility(e));
                EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 25);
            }
        }
        EXPECT_EQ(seen, 2);
    }
    // The copy's 25 x 100 rectangle stands at the rule's frame, which is the
    // frame the profile gives its start end cut (at the guide's start, along
    // the guide and up; the update lays the sketch there again): in the
    // plane y = 100 about (100, 100, 12), x 87.5..112.5, z -38..62.
    const tag_t section = SHIP_UTILS_get_section_builder_of_profile(SWEEP_ask_profile(r.start.extrude));
    EXPECT_EQ(PlateFx::LineSectionBoxMm(section), (std::array<double, 6>{87.5, 100, -38, 112.5, 100, 62}));
}

// A converted older extrusion stands where its profile puts the section,
// and its section is the profile's from then on: an edited plate height or
// width reshapes the bar on update.
TEST_F(ProfileConversion, AnOlderExtrusionTakesItsSectionFromTheProfile) {
    RuleProfile r = Make("older", false, true, {}, false);
    const std::array<double, 6> standing = {100, 90, 12, 600, 100, 112};
    EXPECT_EQ(PlateFx::BoxMm(FREC_ask_kernel_body(r.body)), standing);
    Profile* p = Convert(r);
    EXPECT_EQ(PlateFx::BoxMm(FREC_ask_kernel_body(r.body)), standing);
    ASSERT_EQ(EXP_edit_exp(part, p->GetPlateHeight(), "60"), 0);
    ASSERT_EQ(EXP_edit_exp(part, p->GetPlateWidth(), "6"), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(PlateFx::BoxMm(FREC_ask_kernel_body(r.body)), (std::array<double, 6>{100, 94, 12, 600, 100, 72}));
}

// Parameters of another class than the rule language's are refused with
// the class named, and the record keeps what it had.
TEST_F(ProfileConversion, ParametersOfAnotherClassAreRefused) {
    FEATURE_RECORD* bar = ExtrudedBar(PlaceOf(false, {}));
    FEATURE_PARMS* before = bar->GetParms();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr);
    auto* p = static_cast<Profile*>(OM_create_object(Ship::ProfileClassId));
    try {
        p->convert_parms(before, bar, nullptr);
        ADD_FAILURE() << "converted an extrusion";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), FEATURE_ERR_CONVERT);
        EXPECT_NE(std::string(e.what()).find("Can't convert from type"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(OM::OM_ask_class_name(before->GetClassId())), std::string::npos)
            << e.what();
        e.Acknowledge();
    }
    EXPECT_EQ(bar->GetParms(), before);
    UNDO_ZAN_delete_to_mark(mark, nullptr);
    EXPECT_EQ(bar->GetParms(), before);
}

// A library-section profile takes the rule's section type and size, and the
// reference dimension of its end-cut sketch the section's height from the
// library as a number; its last slave, on an older extrusion, builds (it
// finds the section in the extrusion's profile).
TEST_F(ProfileConversion, LibrarySectionProfile) {
    UseLibrary();
    EndCutLibrary();
    RuleProfile r = Make("lib", false, true,
                         {{"sectionKind", "2"},
                          {"libName", "\"L\""},
                          {"libSize", "\"100x60\""},
                          {"endSketchName", "\"SQUARE\""}},
                         false);
    Profile* p = Convert(r);
    EXPECT_EQ(p->GetSectionType(), 1);
    EXPECT_STREQ(p->GetProfileType(), "L");
    EXPECT_STREQ(p->GetProfileSize(), "100x60");
    EXPECT_EQ(p->GetSlaveStartECSketch(), NULL_TAG);
    EXP_expression* ref = Commented(p->GetSlaveEndECSketch(), "Ref");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(std::string(EXP_ask_rhs(ref)).rfind("100.000000", 0), 0u) << EXP_ask_rhs(ref);
    EXPECT_FALSE(EXP_ask_exp_visibility(ref));
}

// An older extruded profile whose curves are gone cannot give a section:
// the conversion stops with 670991. A guide without curves gives no
// direction frame.
TEST_F(ProfileConversion, WhatCannotBeConverted) {
    RuleProfile r = Make("lost", false, true, {}, false);
    for (tag_t c : CMP_ask_curves(SWEEP_ask_profile(r.body))) OM_delete_object(TAG_ask_pointer_of_tag(c));
    auto* p = static_cast<Profile*>(OM_create_object(Ship::ProfileClassId));
    FEATURE_PARMS* old = FREC_replace_parms(r.record, p);
    OM_delete_object(old);
    try {
        p->ConvertZrParms();
        ADD_FAILURE() << "converted without curves";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 670991);
        e.Acknowledge();
    }
    const tag_t empty = SC_create_section();
    EXPECT_EQ(Ship::CreateDirectionAxisDatumCsys("root:lost:directionAxis:",
                                                 static_cast<SC_section*>(TAG_ask_pointer_of_tag(empty))),
              NULL_TAG);
}

// The height an end-cut sketch refers to comes from the template library's
// record of the section: profiles by y, belts by x; a section it lacks has
// none; the work occurrence is the user's again afterwards.
TEST_F(ProfileConversion, LibrarySectionHeights) {
    UseLibrary();
    struct Case {
        bool profile;
        const char* type;
        const char* size;
        double height;
    } cases[] = {{true, "L", "100x60", 100}, {false, "B", "20x5", 40}, {true, "B", "20x5", 0}, {true, "L", "1x1", 0}};
    const tag_t occurrence = CONTEXT_ask_work_occ();
    for (const Case& c : cases) {
        EXPECT_NEAR(Ship::GetLibSectionHeight(c.profile, c.type, c.size), c.height, 1e-9) << c.type << "_" << c.size;
        EXPECT_EQ(CONTEXT_ask_work_occ(), occurrence);
    }
}

}  // namespace
