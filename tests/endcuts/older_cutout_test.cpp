// The older cutout on a 1000 x 1000 x 10 plate of a millimetre part (x, y
// 0..1000, z 0..10) with two lines on its top crossing at (500, 500, 10):
// its builder's commit, which copies the library rectangle and cuts it
// through the plate where the lines and offsets place it; edits of the
// offsets and of the sketch; a lost line; a failed commit; and the
// conversion of rule-language cutouts, whose hole extrusion it takes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "steel_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::EXP_expression;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::Cutout;
using Vemo::ShipJA::CutoutBuilder;
using Vemo::ShipJA::CutoutBuilderFactory;

namespace {

// The rule classes of the older generation's cutout and of its hole.
const char* const kRules = R"(class orvo_ship_cutout_01
parameter cutType = 1
parameter e1Edge = {}
parameter e2Edge = {}
parameter s1Face = {}
parameter insertPoint = point(0.0, 0.0, 0.0)
parameter holeInst
parameter cutout_angle
parameter cutout_offset1
parameter cutout_offset2
parameter cutout_width
parameter cutout_height
parameter cutout_radius
end
class orvo_ship_cutout_hole
end
)";

using RuleFx::Pointer;

class OlderCutout : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        rules = std::make_unique<RuleFx::RuleFolder>(
            std::string("older_cutout_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), kRules);
        PlateFx::NewPart(rules->Path() + "/older_cutout");
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 1000, 10); }, true);
        top = PlateFx::FaceFacing(plate, 0, 0, 1);
        const double a[3] = {0, 500, 10}, b[3] = {1000, 500, 10}, c[3] = {500, 0, 10}, d[3] = {500, 1000, 10};
        line1 = CURVE_create_line(a, b);
        line2 = CURVE_create_line(c, d);
        // The cutout library: a 300 x 200 rectangle and, as the sketch of
        // the other types, a 100 x 50 one.
        rectangle = Library("RECTANGULAR", 300, 200);
        circle = Library("CIRCLE", 100, 50);
        volume0 = Volume();
    }
    void TearDown() override {
        PART_close_all();
        rules.reset();
    }

    // A rectangle sketch whose expressions are named after it, so that
    // several live in one part.
    tag_t Rectangle(const std::string& name, double width, double height) {
        const tag_t sketch = SteelFx::RectangleSketch(cm, width, height);
        for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch))
            EXP_rename_exp(e, (name + "_" + EXP_ask_name(e)).c_str());
        return sketch;
    }
    tag_t Library(const char* name, double width, double height) {
        const tag_t sketch = Rectangle(name, width, height);
        FEATURE_RECORD* feature = SKETCH_ask_feature(sketch);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(feature), "SKETCH_NAME", UString(name));
        if (FEATURE_RECORD* set = FREC_ask_frec_from_name(cm, "RAREVIRE_CUTOUT_LIB")) {
            std::vector<FEATURE_RECORD*> members = FSET_ask_group_members(set);
            members.push_back(feature);
            FSET_populate_feature(set, members.data(), static_cast<int>(members.size()), 0, nullptr);
        } else {
            FSET_create_group(cm, "RAREVIRE_CUTOUT_LIB", 1, &feature);
        }
        return sketch;
    }
    SteelFx::BuilderPtr<CutoutBuilder> NewBuilder(FEATURE_RECORD* edit = nullptr) {
        return SteelFx::BuilderPtr<CutoutBuilder>(CutoutBuilderFactory::Create(cm, edit));
    }
    void ChooseSketch(CutoutBuilder* b, tag_t sketch) {
        b->GetSketchBlock()->SetSketchTag(sketch);
        b->GetSketchBlock()->SetExpressions();
    }
    // Face, lines, offsets 100 and 200 and the rectangle.
    SteelFx::BuilderPtr<CutoutBuilder> Placed() {
        auto b = NewBuilder();
        b->GetSelectTargetFace()->SetValue(top);
        b->GetSelectLine1()->SetValue(line1);
        b->GetSelectLine2()->SetValue(line2);
        EXP_edit_exp(PartTag(), b->GetLinearOffset1(), "100");
        EXP_edit_exp(PartTag(), b->GetLinearOffset2(), "200");
        ChooseSketch(b.get(), rectangle);
        return b;
    }
    FEATURE_RECORD* Commit(CutoutBuilder& b) {
        FEATURE_RECORD* record = nullptr;
        const int code = b.commit_feature(&record);
        EXPECT_EQ(code, 0) << ERROR_decode(code);
        return record;
    }
    static Cutout* Parms(FEATURE_RECORD* r) { return static_cast<Cutout*>(r->GetParms()); }
    static tag_t PartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }
    double Volume() const { return PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)); }
    // The centre (x, y) of what the cuts took from the plate.
    std::pair<double, double> HoleCentre() const {
        double amount = 0, mass = 0, c[3] = {0, 0, 0};
        tag_t body = SOLID_ask_kernel_body(plate);
        QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, &mass, c, nullptr, nullptr);
        const double v1 = amount * 1e9, removed = volume0 - v1;
        // The whole plate's centre is (500, 500).
        return {(volume0 * 500 - v1 * c[0] * 1000) / removed, (volume0 * 500 - v1 * c[1] * 1000) / removed};
    }
    // Where the placement puts the origin of the sketch.
    Vemo::Math::Point3 Origin(tag_t sketch, double d1, double d2) const {
        Vemo::Math::Vector3 x, y, z;
        Vemo::Math::Point3 origin;
        double depth = 0, offset = 0;
        tag_t body = NULL_TAG;
        SHIP_CUTOUT_find_sketch_translation_face2lines(top, line1, line2, d1, d2, 0, true, sketch, &x, &y, &z, &origin,
                                                       &depth, &offset, &body);
        return origin;
    }
    std::vector<FEATURE_RECORD*> Cutouts() const { return SteelFx::RecordsOfClass(Vemo::Ship::CutoutClassId); }

    std::unique_ptr<RuleFx::RuleFolder> rules;
    Vemo::CM_part* cm = nullptr;
    tag_t plate = NULL_TAG, top = NULL_TAG, line1 = NULL_TAG, line2 = NULL_TAG;
    tag_t rectangle = NULL_TAG, circle = NULL_TAG;
    double volume0 = 0;
};

TEST_F(OlderCutout, RegistersItsCallbacksAndAttributes) {
    const int c = Vemo::Ship::CutoutClassId;
    struct Entry {
        const char* name;
        bool set;
    } entries[] = {{"create_body", true},    {"ask_rm_children", true}, {"ask_parents", true},
                   {"ask_name", true},       {"process_delete_links", true}, {"delete", true},
                   {"post_update", true},    {"ask_exps", true},        {"should_rollback_to_previous_state", true},
                   {"apply_feature", false}, {"part_convert", false}};
    for (const Entry& e : entries) EXPECT_EQ(FMI_ask_entry(c, e.name) != nullptr, e.set) << e.name;
    EXPECT_FALSE(FMA_ask_apply_when_suppressed(c));
    EXPECT_TRUE(FMA_ask_can_be_suppressed(c));
    EXPECT_FALSE(FMA_ask_can_be_copied(c));
}

// The rectangle's copy and the extrusion are the cutout's slaves; the
// 300 x 200 hole goes through the plate centred where the placement puts the
// sketch's origin; the extrusion runs from offset - depth to offset + 2 x
// depth, measured through the plate where the hole goes, before it is cut:
// the offset is the plate's far side, 10 below the face, and the depth is
// raised from the plate's 10 to the sketch's 300 (measured through the hole
// itself there would be nothing to measure); the cut faces carry the
// sketch's dimensions; the user edits the offsets and the angle.
TEST_F(OlderCutout, CommitCopiesTheSketchAndCutsItWhereThePlacementPutsIt) {
    auto b = Placed();
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Cutouts(), std::vector<FEATURE_RECORD*>{record});
    EXPECT_STREQ(FREC_ask_name(record).str().c_str(), "Cutout");
    Cutout* p = Parms(record);
    FEATURE_RECORD* copy = FREC_ask_frec_of_object(p->GetSlaveSketch());
    FEATURE_RECORD* extrude = FREC_ask_frec_of_object(p->GetSlaveExtrude());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(extrude, nullptr);
    EXPECT_NE(copy, SKETCH_ask_feature(rectangle));
    EXPECT_EQ(FREC_ask_slave_features(record), (std::vector<FEATURE_RECORD*>{copy, extrude}));

    EXPECT_NEAR(Volume(), volume0 - 300.0 * 200 * 10, 1e-6 * volume0);
    const Vemo::Math::Point3 origin = Origin(p->SlaveSketchOfFeature(), 100, 200);
    const auto centre = HoleCentre();
    EXPECT_NEAR(centre.first, origin.x, 1e-6);
    EXPECT_NEAR(centre.second, origin.y, 1e-6);

    EXTRUDE_limit_s limits[2];
    EXTRUDE_ask_limits(EXTRUDE_ask_parms(extrude), limits, nullptr);
    EXPECT_EQ(limits[0].distance_text, "-310.000000");
    EXPECT_EQ(limits[1].distance_text, "590.000000");

    const std::string text = SHIP_LIBRARY_get_sketch_attrib_string(copy).str();
    EXPECT_NE(text.find("WIDTH (L)"), std::string::npos) << text;
    const std::vector<tag_t> faces = FREC_ask_top_faces(extrude);
    ASSERT_EQ(faces.size(), 4u);
    for (tag_t f : faces) EXPECT_EQ(PlateFx::HostString(f, "MK_TYPE"), text);

    EXP_expression** exps = nullptr;
    TEXT_p_t* names = nullptr;
    int count = 0;
    ASSERT_EQ(FMI_invoke_ask_exps(record, &exps, &names, &count), 0);
    ASSERT_EQ(count, 3);
    const char* expected[3] = {"Edge 1 Offset", "Edge 2 Offset", "Angle"};
    EXP_expression* own[3] = {p->GetLinearOffset1(), p->GetLinearOffset2(), p->GetAngularDim()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(TEXT_ask_utf8(names[i]), expected[i]);
        EXPECT_EQ(exps[i], own[i]);
        TEXT_free(names[i]);
    }
    SM_free(names);
    SM_free(exps);
}

// Editing with the same sketch keeps both slaves and moves the hole with the
// offset; a reversed offset puts it on the other side of its line.
TEST_F(OlderCutout, EditingTheOffsetsMovesTheHoleAndKeepsTheSlaves) {
    auto b = Placed();
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const tag_t copy = Parms(record)->GetSlaveSketch(), extrude = Parms(record)->GetSlaveExtrude();
    auto edit = NewBuilder(record);
    EXPECT_EQ(edit->GetLinearOffset1(), Parms(record)->GetLinearOffset1());
    EXPECT_EQ(edit->GetSelectLine2()->GetValue(), line2);
    EXP_edit_exp(PartTag(), edit->GetLinearOffset1(), "150");
    edit->SetReverseDirection2(true);
    ASSERT_NE(Commit(*edit), nullptr);
    UPDATE_do_update();
    EXPECT_EQ(Parms(record)->GetSlaveSketch(), copy);
    EXPECT_EQ(Parms(record)->GetSlaveExtrude(), extrude);
    EXPECT_TRUE(Parms(record)->GetReverseDirection2());
    const Vemo::Math::Point3 origin = Origin(Parms(record)->SlaveSketchOfFeature(), 150, -200);
    const auto centre = HoleCentre();
    EXPECT_NEAR(centre.first, origin.x, 1e-6);
    EXPECT_NEAR(centre.second, origin.y, 1e-6);
    EXPECT_NEAR(Volume(), volume0 - 300.0 * 200 * 10, 1e-6 * volume0);
}

// Choosing another library sketch detaches every slave, deletes the old
// copy and makes the cutout own a copy of the new one with the extrusion,
// which now cuts the new shape.
TEST_F(OlderCutout, AnotherSketchDetachesEverySlaveAndDeletesTheOldCopy) {
    auto b = Placed();
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const tag_t oldCopy = Parms(record)->GetSlaveSketch(), extrude = Parms(record)->GetSlaveExtrude();
    auto edit = NewBuilder(record);
    ChooseSketch(edit.get(), circle);
    ASSERT_NE(Commit(*edit), nullptr);
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(oldCopy), nullptr);
    const tag_t newCopy = Parms(record)->GetSlaveSketch();
    ASSERT_NE(newCopy, NULL_TAG);
    EXPECT_NE(newCopy, oldCopy);
    EXPECT_EQ(Parms(record)->GetSlaveExtrude(), extrude);
    EXPECT_EQ(FREC_ask_slave_features(record),
              (std::vector<FEATURE_RECORD*>{FREC_ask_frec_of_object(newCopy), FREC_ask_frec_of_object(extrude)}));
    EXPECT_NEAR(Volume(), volume0 - 100.0 * 50 * 10, 1e-6 * volume0);
}

// A line that is gone leaves the extrusion where it was, whatever the
// offsets say; the cut faces keep their texts.
TEST_F(OlderCutout, ALostLineLeavesTheExtrusionWhereItWas) {
    auto b = Placed();
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const auto before = HoleCentre();
    UPDATE_log_object_to_delete(line2);
    UPDATE_do_update();
    EXP_edit_exp(PartTag(), Parms(record)->GetLinearOffset1(), "150");
    FREC_mark_out_of_date(record);
    UPDATE_do_update();
    const auto after = HoleCentre();
    EXPECT_NEAR(after.first, before.first, 1e-6);
    EXPECT_NEAR(after.second, before.second, 1e-6);
    for (tag_t f : FREC_ask_top_faces(FREC_ask_frec_of_object(Parms(record)->GetSlaveExtrude())))
        EXPECT_NE(PlateFx::HostString(f, "MK_TYPE"), "");
}

// A commit that cannot cut (no face to place the sketch on) returns the
// extrusion's code and leaves no cutout, no sketch copy and the plate whole.
TEST_F(OlderCutout, AFailedCreateLeavesNothingBehind) {
    auto b = Placed();
    b->GetSelectTargetFace()->SetValue(NULL_TAG);
    const std::size_t records = FREC_ask_all_frecs_of_part(cm).size();
    FEATURE_RECORD* made = nullptr;
    EXPECT_NE(b->commit_feature(&made), 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(Cutouts().empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), records);
    EXPECT_NEAR(Volume(), volume0, 1e-6 * volume0);
}

// An edit that cannot place the sketch (no target face) raises its error,
// unlike a create, and leaves the cutout, its slaves and the hole as they
// were.
TEST_F(OlderCutout, AFailedEditRaisesAndLeavesTheCutoutAsItWas) {
    auto b = Placed();
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    const double volume = Volume();
    auto edit = NewBuilder(record);
    edit->GetSelectTargetFace()->SetValue(NULL_TAG);
    FEATURE_RECORD* made = record;
    try {
        edit->commit_feature(&made);
        ADD_FAILURE() << "an edit without a face was committed";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_NE(e.askCode(), 0);
        e.Acknowledge();
    }
    EXPECT_EQ(Parms(record)->GetTargetFace(), top);
    EXPECT_EQ(FREC_ask_slave_features(record), slaves);
    EXPECT_EQ(Cutouts(), std::vector<FEATURE_RECORD*>{record});
    EXPECT_NEAR(Volume(), volume, 1e-6 * volume0);
}

// A row of small cutouts on the plate. Each cutout stands after its sketch's
// copy and extrusion and sets them up from its own build: an update that
// rebuilds the plate builds the plate and every record that follows it once,
// leaves nothing out of date and cuts the same holes, so its work grows with
// the number of cutouts, not with its square.
TEST_F(OlderCutout, AnUpdateBuildsEveryRecordOnceWhateverTheNumberOfCutouts) {
    const tag_t small = Library("SMALL", 20, 10);
    const tag_t plateRecord = OM_ask_object_tag(PlateFx::RecordOfBody(plate));
    std::map<int, std::size_t> builds;
    int made = 0;
    for (int n : {5, 10, 20}) {
        SCOPED_TRACE(n);
        for (; made < n; ++made) {
            auto b = Placed();
            EXP_edit_exp(PartTag(), b->GetLinearOffset2(), std::to_string(40 * made - 400).c_str());
            ChooseSketch(b.get(), small);
            ASSERT_NE(Commit(*b), nullptr);
        }
        const double cut = Volume();
        EXPECT_NEAR(cut, volume0 - n * 20.0 * 10 * 10, 1e-6 * volume0);
        UPDATE_log_object_to_update(plateRecord);
        EXPECT_EQ(UPDATE_do_update(), 0);
        const std::vector<tag_t>& rebuilt = Vemo::Update::AskLastReport().rebuilt;
        std::map<tag_t, int> times;
        for (tag_t t : rebuilt) ++times[t];
        EXPECT_EQ(times.count(plateRecord), 1u);
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) {
            const std::string name = FREC_ask_name(r).str();
            EXPECT_LE(times[OM_ask_object_tag(r)], 1) << name;
            EXPECT_EQ(FREC_ask_state(r) & Vemo::FREC_STATE_OUT_OF_DATE, 0) << name;
        }
        EXPECT_NEAR(Volume(), cut, 1e-9 * volume0);
        builds[n] = rebuilt.size();
    }
    // Every cutout added costs the same builds.
    EXPECT_EQ(builds[20] - builds[10], 2 * (builds[10] - builds[5]));
}

// Each new cutout is placed on the plate as the records before it leave it
// (not through its own hole): its extrusion runs from the plate's far side
// less the sketch's 20 to twice that beyond. Its commit builds the new
// cutout, its extrusion and its sketch's copy, never the plate or an
// earlier cutout, so a row of cutouts costs the same builds each; the saved
// part, reopened and updated, keeps every hole.
TEST_F(OlderCutout, MakingACutoutBuildsOnlyItsOwnRecords) {
    const tag_t small = Library("SMALL", 20, 10);
    UPDATE_do_update();
    FEATURE_RECORD* plateRecord = PlateFx::RecordOfBody(plate);
    std::vector<FEATURE_RECORD*> made;
    std::vector<tag_t> earlier = {OM_ask_object_tag(plateRecord)};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        auto b = Placed();
        EXP_edit_exp(PartTag(), b->GetLinearOffset2(), std::to_string(40 * i - 400).c_str());
        ChooseSketch(b.get(), small);
        FEATURE_RECORD* record = Commit(*b);
        ASSERT_NE(record, nullptr);
        const std::vector<tag_t>& rebuilt = Vemo::Update::AskLastReport().rebuilt;
        for (tag_t t : earlier)
            EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), t), 0) << FREC_ask_name(FREC_ask_frec_of_object(t)).str();
        // The library sketch the builder set, its copy, the cutout and its
        // extrusion, each once.
        EXPECT_LE(rebuilt.size(), 4u);
        FEATURE_RECORD* extrude = FREC_ask_frec_of_object(Parms(record)->GetSlaveExtrude());
        ASSERT_NE(extrude, nullptr);
        for (FEATURE_RECORD* r : {record, extrude})
            EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), OM_ask_object_tag(r)), 1) << FREC_ask_name(r).str();
        EXTRUDE_limit_s limits[2];
        EXTRUDE_ask_limits(EXTRUDE_ask_parms(extrude), limits, nullptr);
        EXPECT_EQ(limits[0].distance_text, "-30.000000");
        EXPECT_EQ(limits[1].distance_text, "30.000000");
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
            EXPECT_EQ(FREC_ask_state(r) & Vemo::FREC_STATE_OUT_OF_DATE, 0) << FREC_ask_name(r).str();
        EXPECT_NEAR(Volume(), volume0 - (i + 1) * 20.0 * 10 * 10, 1e-9 * volume0);
        earlier.push_back(OM_ask_object_tag(record));
        for (FEATURE_RECORD* s : FREC_ask_slave_features(record)) earlier.push_back(OM_ask_object_tag(s));
        made.push_back(record);
    }
    const double cut = Volume();
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(cm);
    const std::size_t at = std::find(history.begin(), history.end(), plateRecord) - history.begin();
    const std::string file = rules->Path() + "/cutouts.prt";
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    ASSERT_EQ(Cutouts().size(), made.size());
    ASSERT_EQ(FREC_ask_all_frecs_of_part(cm).size(), history.size());
    FEATURE_RECORD* reopened = FREC_ask_all_frecs_of_part(cm)[at];
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(reopened)), cut, 1e-9 * volume0);
    UPDATE_log_object_to_update(OM_ask_object_tag(reopened));
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(reopened)), cut, 1e-9 * volume0);
}

// What a row of cutouts left on the plate, exactly: the plate's volume and
// number of faces, and for each cutout the faces its extrusion made, each by
// its label, its cut type and a point on it.
struct CutFace {
    FREF_face_label_t label;
    std::string type;
    long long at[3];
    bool operator<(const CutFace& o) const {
        return std::tie(label.stamp, label.number, label.piece, type, at[0], at[1], at[2]) <
               std::tie(o.label.stamp, o.label.number, o.label.piece, o.type, o.at[0], o.at[1], o.at[2]);
    }
    bool operator==(const CutFace& o) const { return !(*this < o) && !(o < *this); }
};
struct RowOfCuts {
    long long volume;  // mm3 / 1000
    std::size_t faces;
    std::vector<std::vector<CutFace>> made;
    bool operator==(const RowOfCuts& o) const { return volume == o.volume && faces == o.faces && made == o.made; }
};

class OlderCutoutRow : public OlderCutout {
protected:
    // n cutouts of 20 x 10 in a row along the first line, 40 apart, each
    // committed (and so cut) on its own.
    void MakeRow(int n) {
        const tag_t small = Library("SMALL", 20, 10);
        for (int i = 0; i < n; ++i) {
            auto b = Placed();
            EXP_edit_exp(PartTag(), b->GetLinearOffset2(), std::to_string(40 * i - 400).c_str());
            ChooseSketch(b.get(), small);
            ASSERT_NE(Commit(*b), nullptr);
        }
    }
    // The plate's faces labelled by each cutout's extrusion.
    RowOfCuts Row() const {
        RowOfCuts row;
        const tag_t body = SOLID_ask_kernel_body(plate);
        row.volume = std::llround(PlateFx::VolumeMm3(body) / 1000.0);
        const std::vector<tag_t> faces = PlateFx::KernelFaces(body);
        row.faces = faces.size();
        const std::vector<FEATURE_RECORD*> cutouts = Cutouts();
        row.made.resize(cutouts.size());
        for (tag_t k : faces) {
            FEATURE_RECORD* by = nullptr;
            FREF_ask_face_label_of_face(k, &by, nullptr);
            for (std::size_t i = 0; i < cutouts.size(); ++i) {
                if (!by || OM_ask_object_tag(by) != Parms(cutouts[i])->GetSlaveExtrude()) continue;
                CutFace c{FREF_ask_face_label(k), PlateFx::HostString(TOPOL_ask_object_of_kernel(k), "MK_TYPE"), {}};
                double point[3], normal[3];
                EXPECT_TRUE(MODL_ask_face_point_and_normal(k, point, normal));
                for (int j = 0; j < 3; ++j) c.at[j] = std::llround(point[j] * 1e7);
                row.made[i].push_back(c);
            }
        }
        for (std::vector<CutFace>& m : row.made) std::sort(m.begin(), m.end());
        return row;
    }
    // The row with each label's pieces taken as one: the second cutout's
    // sides are split by the first one's hole, and which half is which
    // piece follows the kernel's order of the rebuilt plate's faces.
    RowOfCuts RowOfWholeLabels() const {
        RowOfCuts row = Row();
        for (std::vector<CutFace>& m : row.made) {
            for (CutFace& f : m) f.label.piece = 0;
            std::sort(m.begin(), m.end());
        }
        return row;
    }
    // Saves the part, closes it and opens it again, the plate being the body
    // of the record at the same place in the history; false when the part
    // did not come back with the same history.
    bool SaveAndReopen(const char* name) {
        const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(cm);
        const std::size_t at =
            std::find(history.begin(), history.end(), PlateFx::RecordOfBody(plate)) - history.begin();
        const std::string file = rules->Path() + "/" + name;
        PART_save_as(CONTEXT_ask_work_part(), file);
        PART_close_all();
        if (!PART_open(file)) return false;
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        if (FREC_ask_all_frecs_of_part(cm).size() != history.size()) return false;
        plate = FREC_ask_body(FREC_ask_all_frecs_of_part(cm)[at]);
        return true;
    }
    void UpdatePlate() {
        UPDATE_log_object_to_update(OM_ask_object_tag(PlateFx::RecordOfBody(plate)));
        EXPECT_EQ(UPDATE_do_update(), 0);
    }
    // Each extrusion names as its faces (those its cutout gives the sketch's
    // dimensions) the four its own tools made.
    void ExpectEachExtrusionNamesItsOwnFaces() const {
        for (tag_t extrusion : Extrusions()) {
            const std::vector<tag_t> faces = FREC_ask_top_faces(FREC_ask_frec_of_object(extrusion));
            EXPECT_EQ(faces.size(), 4u);
            for (tag_t f : faces) {
                FEATURE_RECORD* by = nullptr;
                FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(f), &by, nullptr);
                EXPECT_EQ(by ? OM_ask_object_tag(by) : NULL_TAG, extrusion);
            }
        }
    }
    std::vector<tag_t> Extrusions() const {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* c : Cutouts()) out.push_back(Parms(c)->GetSlaveExtrude());
        return out;
    }
};

// The update that rebuilds the plate cuts every cutout's extrusion in one
// boolean; the plate is the one the cutouts cut one by one when they were
// made, face by face: each extrusion's four faces with its labels and the
// sketch's dimensions as their type, where each cut them. So it is on the
// reopened part and after its own update.
TEST_F(OlderCutoutRow, AnUpdateCutsTheRowTogetherAsTheCutoutsCutItOneByOne) {
    MakeRow(8);
    const RowOfCuts oneByOne = Row();
    ASSERT_EQ(oneByOne.volume, std::llround((volume0 - 8 * 20.0 * 10 * 10) / 1000.0));
    for (const std::vector<CutFace>& made : oneByOne.made) {
        ASSERT_EQ(made.size(), 4u);
        for (const CutFace& f : made) EXPECT_NE(f.type.find("WIDTH"), std::string::npos) << f.type;
    }
    UpdatePlate();
    std::vector<tag_t> together = Vemo::Update::AskLastReport().cutTogether;
    std::vector<tag_t> extrusions = Extrusions();
    std::sort(together.begin(), together.end());
    std::sort(extrusions.begin(), extrusions.end());
    EXPECT_EQ(together, extrusions);
    EXPECT_TRUE(Row() == oneByOne);
    ExpectEachExtrusionNamesItsOwnFaces();

    ASSERT_TRUE(SaveAndReopen("row.prt"));
    EXPECT_TRUE(Row() == oneByOne);
    UpdatePlate();
    EXPECT_EQ(Vemo::Update::AskLastReport().cutTogether.size(), 8u);
    EXPECT_TRUE(Row() == oneByOne);
}

// A cutout moved off the plate in a row cut together: its extrusion fails
// with its own code and its earlier result goes, the others cut their holes
// as they would one by one, with their faces' labels and types, and the
// update says so.
TEST_F(OlderCutoutRow, ACutoutThatCannotCutFailsAloneWithItsOwnCode) {
    MakeRow(5);
    RowOfCuts expected = Row();
    FEATURE_RECORD* moved = Cutouts()[2];
    EXP_edit_exp(PartTag(), Parms(moved)->GetLinearOffset2(), "5000");
    EXPECT_EQ(UPDATE_do_update(), EXTRUDE_ERR_CUT_FAILED);
    const tag_t extrusion = Parms(moved)->GetSlaveExtrude();
    EXPECT_EQ(Vemo::Update::AskLastReport().failed, std::vector<tag_t>{extrusion});
    EXPECT_TRUE(Vemo::Update::AskLastReport().cutTogether.empty());
    EXPECT_NE(FREC_ask_state(FREC_ask_frec_of_object(extrusion)) & Vemo::FREC_STATE_FAILED, 0);
    const RowOfCuts after = Row();
    EXPECT_EQ(after.volume, std::llround((volume0 - 4 * 20.0 * 10 * 10) / 1000.0));
    EXPECT_EQ(after.faces, expected.faces - 4);
    EXPECT_TRUE(after.made[2].empty());
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(after.made[i] == expected.made[i]) << i;
}

// A cutout placed on a side of the hole an earlier cutout cut, with lines
// across that side: the update that rebuilds the plate makes the earlier
// cut before the later cutout places itself on the side it names, so the
// plate is face by face the one the two cutouts cut one by one when they
// were made (volume, faces, labels, types and places), after the update and
// on the reopened part.
TEST_F(OlderCutoutRow, ACutoutOnTheSideOfAnEarlierHoleHasThatHoleCutFirst) {
    MakeRow(1);
    FEATURE_RECORD* first = FREC_ask_frec_of_object(Extrusions()[0]);
    tag_t side = NULL_TAG;
    double at[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    for (tag_t f : FREC_ask_top_faces(first)) {
        ASSERT_TRUE(MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), at, normal));
        if (std::fabs(normal[2]) < 1e-9) {
            side = f;
            break;
        }
    }
    ASSERT_NE(side, NULL_TAG);
    // Millimetres: a line along the side at mid-thickness and one up it.
    const double x = at[0] * 1000, y = at[1] * 1000;
    const double along[3] = {-normal[1] * 4, normal[0] * 4, 0};
    const double a[3] = {x - along[0], y - along[1], 5}, b[3] = {x + along[0], y + along[1], 5};
    const double c[3] = {x, y, 0}, d[3] = {x, y, 10};
    const tag_t across = CURVE_create_line(a, b), up = CURVE_create_line(c, d);
    const tag_t tiny = Library("TINY", 2, 2);
    auto builder = NewBuilder();
    builder->GetSelectTargetFace()->SetValue(side);
    builder->GetSelectLine1()->SetValue(across);
    builder->GetSelectLine2()->SetValue(up);
    EXP_edit_exp(PartTag(), builder->GetLinearOffset1(), "0");
    EXP_edit_exp(PartTag(), builder->GetLinearOffset2(), "0");
    ChooseSketch(builder.get(), tiny);
    ASSERT_NE(Commit(*builder), nullptr);
    // The builder belongs to the part: it goes before the part is closed.
    builder.reset();
    const RowOfCuts oneByOne = RowOfWholeLabels();
    ASSERT_EQ(oneByOne.made.size(), 2u);
    ASSERT_FALSE(oneByOne.made[1].empty());

    // The second cutout names a face of the first one's hole: the first cut
    // is made on its own before the second cutout builds, not with its cut.
    UpdatePlate();
    EXPECT_TRUE(Vemo::Update::AskLastReport().cutTogether.empty());
    EXPECT_TRUE(RowOfWholeLabels() == oneByOne);
    ASSERT_TRUE(SaveAndReopen("hole_side.prt"));
    EXPECT_TRUE(RowOfWholeLabels() == oneByOne);
    UpdatePlate();
    EXPECT_TRUE(Vemo::Update::AskLastReport().cutTogether.empty());
    EXPECT_TRUE(RowOfWholeLabels() == oneByOne);
}

// A rule-language cutout: a feature driven by its instance, with an
// unrelated leftover slave, and its hole's instance driving a feature whose
// slave is the extrusion that cut a 100 x 100 square at (300, 300).
struct RuleCutout {
    FEATURE_RECORD* record = nullptr;
    FEATURE_RECORD* hole = nullptr;
    FEATURE_RECORD* sweep = nullptr;
    FEATURE_RECORD* leftover = nullptr;
};

class OlderCutoutConversion : public OlderCutout {
protected:
    int Create(const char* name, const char* ruleClass, const std::vector<std::pair<std::string, std::string>>& params) {
        return RuleFx::CreateChildRule(PartTag(), "root:", name, ruleClass, params);
    }
    EXP_expression* Expression(const char* name, const char* formula) {
        return EXP_create_exp(PartTag(), name, formula, "mm");
    }
    // The rule cutout of the type, with the offsets 100 and 200 and its
    // insert point.
    RuleCutout Make(const std::string& name, int type, const double insert[3], const char* width = "300") {
        RuleCutout out;
        const std::string hole = name + "_hole";
        EXPECT_EQ(Create(hole.c_str(), "orvo_ship_cutout_hole", {}), 0);
        FEATURE_RECORD* holeRecord = ZR_create_feature(cm, KBL_ask_part_from_name_chain(
                                                               IM_ask_instance_manager(PartTag()),
                                                               ("root:" + hole + ":").c_str()));
        out.hole = holeRecord;
        out.sweep = SteelFx::SquareCut(plate, 300, 300);
        FREC_add_slave_feature(holeRecord, out.sweep, true);
        const std::string pt = "point(" + std::to_string(insert[0]) + ", " + std::to_string(insert[1]) + ", " +
                               std::to_string(insert[2]) + ")";
        EXPECT_EQ(Create(name.c_str(), "orvo_ship_cutout_01",
                         {{"cutType", std::to_string(type)},
                          {"e1Edge", "{" + Pointer(line1) + "}"},
                          {"e2Edge", "{" + Pointer(line2) + "}"},
                          {"s1Face", "{" + Pointer(top) + "}"},
                          {"insertPoint", pt},
                          {"holeInst", Pointer(OM_ask_object_tag(holeRecord))},
                          {"cutout_angle", Pointer(OM_ask_object_tag(Expression((name + "_a").c_str(), "0")))},
                          {"cutout_offset1", Pointer(OM_ask_object_tag(Expression((name + "_o1").c_str(), "100")))},
                          {"cutout_offset2", Pointer(OM_ask_object_tag(Expression((name + "_o2").c_str(), "200")))},
                          {"cutout_width", Pointer(OM_ask_object_tag(Expression((name + "_w").c_str(), width)))}}),
                  0);
        out.record = ZR_create_feature(
            cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()), ("root:" + name + ":").c_str()));
        out.leftover = SKETCH_ask_feature(Rectangle(name + "_leftover", 10, 10));
        FREC_add_slave_feature(out.record, out.leftover, true);
        UPDATE_do_update();
        return out;
    }
    bool Convert(const std::string& name) {
        return Vemo::Ship::ConvertRuleFeature(("root:" + name + ":").c_str(), PartTag(), Vemo::Ship::CutoutClassId);
    }
};

// A converted rectangle: the copy of the library sketch takes the rule's
// width (its comment matched whatever its case), the hole's extrusion is the
// cutout's, the leftover slave is gone, and the plate is cut where the
// placement puts the copy, no longer where the rule's square was.
TEST_F(OlderCutoutConversion, TakesOverTheHoleExtrusionAndTheRuleDimensions) {
    // The library's width comment in lower case.
    for (EXP_expression* e : SKET_ask_exps_of_sketch(rectangle))
        if (Vemo::ExpZr::ExtractComment(e).str() == "WIDTH (L)") EXP_set_comment(e, "width (l)");
    const Vemo::Math::Point3 at = Origin(rectangle, 100, 200);
    const double insert[3] = {at.x, at.y, at.z};
    RuleCutout rule = Make("cut1", 1, insert, "250");
    const tag_t leftover = OM_ask_object_tag(rule.leftover);
    ASSERT_TRUE(Convert("cut1"));
    Cutout* p = dynamic_cast<Cutout*>(rule.record->GetParms());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSlaveExtrude(), OM_ask_object_tag(rule.sweep));
    FEATURE_RECORD* copy = FREC_ask_frec_of_object(p->GetSlaveSketch());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, SKETCH_ask_feature(rectangle));
    EXPECT_EQ(FREC_ask_slave_features(rule.record), (std::vector<FEATURE_RECORD*>{copy, rule.sweep}));
    EXPECT_EQ(TAG_ask_pointer_of_tag(leftover), nullptr);
    EXPECT_FALSE(p->GetReverseDirection1());
    EXPECT_FALSE(p->GetReverseDirection2());
    EXPECT_EQ(p->GetLine1(), line1);
    EXPECT_EQ(p->GetTargetFace(), top);
    // The width drives the copy's outline.
    int widths = 0;
    for (EXP_expression* e : SKET_ask_exps_of_sketch(p->SlaveSketchOfFeature())) {
        if (Vemo::ExpZr::ExtractComment(e).str() != "width (l)") continue;
        ++widths;
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 250);
    }
    EXPECT_EQ(widths, 1);
    EXPECT_NEAR(Volume(), volume0 - 250.0 * 200 * 10, 1e-6 * volume0);
    // The plate rebuilt from its own feature keeps the converted cut.
    UPDATE_log_object_to_update(OM_ask_object_tag(PlateFx::RecordOfBody(plate)));
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(Volume(), volume0 - 250.0 * 200 * 10, 1e-6 * volume0);
    const Vemo::Math::Point3 origin = Origin(p->SlaveSketchOfFeature(), 100, 200);
    const auto centre = HoleCentre();
    EXPECT_NEAR(centre.first, origin.x, 1e-6);
    EXPECT_NEAR(centre.second, origin.y, 1e-6);
}

// The type chooses the sketch (1 the rectangle, every type it does not know
// the circle, 100 x 50 in the library, 300 wide by the rule's width); the
// insert point chooses the first pair of reverse flags that puts the
// sketch's origin on it, and with none both flags are set.
TEST_F(OlderCutoutConversion, TheTypeChoosesTheSketchAndTheInsertPointTheFlags) {
    struct Case {
        const char* name;
        int type;
        double d1, d2;  // where the insert point is, as offsets; 0, 0: nowhere
        bool reverse1, reverse2;
        double area;
    } cases[] = {{"plain", 1, 100, 200, false, false, 300.0 * 200},
                 {"first", 1, -100, 200, true, false, 300.0 * 200},
                 {"second", 0, 100, -200, false, true, 300.0 * 50},
                 {"unknown", 4, 0, 0, true, true, 300.0 * 50}};
    for (const Case& c : cases) {
        const tag_t sketch = c.type == 1 ? rectangle : circle;
        double insert[3] = {-5000, -5000, 0};
        if (c.d1 != 0 || c.d2 != 0) {
            const Vemo::Math::Point3 at = Origin(sketch, c.d1, c.d2);
            insert[0] = at.x;
            insert[1] = at.y;
            insert[2] = at.z;
        }
        const double before = Volume();
        RuleCutout rule = Make(c.name, c.type, insert);
        const double withSquare = Volume();
        ASSERT_TRUE(Convert(c.name)) << c.name;
        Cutout* p = static_cast<Cutout*>(rule.record->GetParms());
        EXPECT_EQ(p->GetReverseDirection1(), c.reverse1) << c.name;
        EXPECT_EQ(p->GetReverseDirection2(), c.reverse2) << c.name;
        EXPECT_NEAR(before - Volume(), c.area * 10, 1e-6 * volume0) << c.name;
        EXPECT_LT(withSquare, before) << c.name;
        // Each case's cut goes, so that the next one is measured alone: the
        // update that deletes it gives the plate its material back.
        UPDATE_log_object_to_delete(OM_ask_object_tag(rule.record));
        UPDATE_do_update();
        EXPECT_NEAR(Volume(), volume0, 1e-6 * volume0) << c.name;
    }
}

// A conversion missing a piece stops with the conversion's code and the
// check that failed: no library sketch of its type, or a hole without its
// extrusion.
TEST_F(OlderCutoutConversion, MissingPiecesStopTheConversion) {
    struct Case {
        const char* name;
        bool noSketch, noExtrusion;
        const char* check;
    } cases[] = {// Last: the library keeps no sketch of the name.
                 {"nohole", false, true, "sweepFrec != NULL"},
                 {"nosketch", true, false, "sketchTag != NULL_TAG"}};
    FEATURE_RECORD* set = FREC_ask_frec_from_name(cm, "RAREVIRE_CUTOUT_LIB");
    ASSERT_NE(set, nullptr);
    for (const Case& c : cases) {
        if (c.noSketch)
            for (FEATURE_RECORD* member : FSET_ask_group_members(set))
                Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(member), "SKETCH_NAME", UString("OTHER"));
        const double insert[3] = {0, 0, 0};
        RuleCutout rule = Make(c.name, 1, insert);
        if (c.noExtrusion) FREC_release_slave_feature(rule.hole, rule.sweep);
        try {
            Convert(c.name);
            ADD_FAILURE() << c.name << " converted";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 3685083) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.check), std::string::npos) << c.name << ": " << e.what();
            e.Acknowledge();
        }
    }
}

// The children of a converted rule object are detached; all but the sweep
// to keep are logged for deletion.
TEST_F(OlderCutoutConversion, RuleChildrenAreDetachedAndAllButTheSweepDeleted) {
    FEATURE_RECORD* owner = SteelFx::SquareCut(plate, 700, 700);
    FEATURE_RECORD* keep = SteelFx::SquareCut(plate, 200, 800);
    FEATURE_RECORD* other = SKETCH_ask_feature(Rectangle("other", 10, 10));
    FREC_add_slave_feature(owner, keep, true);
    FREC_add_slave_feature(owner, other, true);
    const tag_t otherTag = OM_ask_object_tag(other);
    SHIP_CONVERSION_delete_zr_children(OM_ask_object_tag(owner), keep);
    UPDATE_do_update();
    EXPECT_TRUE(FREC_ask_slave_features(owner).empty());
    EXPECT_NE(TAG_ask_pointer_of_tag(OM_ask_object_tag(keep)), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(otherTag), nullptr);
    SHIP_CONVERSION_delete_zr_children(NULL_TAG, keep);
}

}  // namespace
