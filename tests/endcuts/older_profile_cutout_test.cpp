// The older profile cutout on flat bars and plates made by block features of
// a millimetre part: a bar 12 x 1000 x 200 (x 0..12, y 0..1000, z 0..200)
// with a profile's face roles, and plates 10 thick standing across it. Its
// callbacks on a slave profile record made here, its builder's checks and
// commits, the edit of a cutout still of the rule language, and the
// conversion of rule-language cutouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "ship/no/ind/ShipJA_ShipProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "steel_fixtures.h"
#include "vemo/attr.h"
#include "vemo/body_features.h"
#include "vemo/curve_eval.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_class.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::Profile;
using Vemo::Ship::ProfileCutout;
using Vemo::ShipJA::ShipProfileCutoutBuilder;
using Vemo::ShipJA::ShipProfileCutoutBuilderFactory;

namespace {

const char* const kCutoutRules = R"(class orvo_ship_profile_cutout_07
parameter guideBody = {}
parameter guideFeature = {}
parameter pierceFaces = {}
parameter cutoutSize = ""
parameter linear? = false
parameter sweptFeature
end
class orvo_ship_profile_cutout_booleans
parameter booleans = {}
end
)";

// The profile library's cutout section of a 200 x 12 flat bar and cutout
// size C1: a slot 22 wide and 210 high round the bar, in the section's own
// axes (x across the bar from its moulding side, y up from its base).
const char* const kProfiles =
    "{{\"FB_200x12_C1\", {{zan_line, {-5,-5,0}, {17,-5,0},101,257,\"BASELINE\"},"
    "  {zan_line, {17,-5,0}, {17,205,0},101,257,\"\"}, {zan_line, {17,205,0}, {-5,205,0},101,257,\"TOPLINE\"},"
    "  {zan_line, {-5,205,0}, {-5,-5,0},101,257,\"MOLDINGLINE\"}}}}";

// What a slot takes from a plate 10 thick.
constexpr double kSlotMm3 = 22.0 * 210 * 10;

class OlderProfileCutout : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        rules = std::make_unique<RuleFx::RuleFolder>(
            std::string("older_profile_cutout_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            kCutoutRules);
        PlateFx::NewPart(rules->Path() + "/older_profile_cutout");
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        bar = Block({0, 0, 0}, {12, 1000, 200});
        SteelFx::MarkFlatBar(bar);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar, "VUZ_PARAMETER", UString("FB"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar, "VUZ_SIZE", UString("200x12"));
        plate = Block({-100, 400, -100}, {300, 410, 300});
        other = Block({-100, 600, -100}, {300, 610, 300});
        far = Block({500, 700, -100}, {800, 710, 300});
    }
    void TearDown() override {
        PART_close_all();
        rules.reset();
    }

    tag_t Block(std::vector<double> from, std::vector<double> to) {
        return FREC_ask_body(BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, from.data(), to.data()));
    }
    static tag_t PartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }
    SteelFx::BuilderPtr<ShipProfileCutoutBuilder> NewBuilder(FEATURE_RECORD* edit = nullptr) {
        return SteelFx::BuilderPtr<ShipProfileCutoutBuilder>(ShipProfileCutoutBuilderFactory::Create(cm, edit));
    }
    // A cutout record for the bar whose slave is a profile record made
    // here, with an empty select-face collector and no angle.
    FEATURE_RECORD* CutoutWithProfile(const char* size, Profile** profile) {
        FEATURE_RECORD* slave = nullptr;
        EXPECT_EQ(CM_create_frec(cm, Vemo::Ship::ProfileClassId, &slave), 0);
        *profile = static_cast<Profile*>(slave->GetParms());
        (*profile)->SetSelectFace(static_cast<Vemo::SC_collector*>(TAG_ask_pointer_of_tag(SC_create_face_collector())));
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(cm, Vemo::Ship::ProfileCutoutClassId, &record), 0);
        auto* c = static_cast<ProfileCutout*>(record->GetParms());
        c->SetProfileBref(static_cast<Vemo::BREF*>(TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(bar))));
        c->SetSize(size);
        c->SetSlaveExtrude(OM_ask_object_tag(slave));
        return record;
    }
    static int CreateBody(FEATURE_RECORD* record) {
        auto fn = reinterpret_cast<int (*)(FEATURE_RECORD*, int, int*)>(
            FMI_ask_entry(Vemo::Ship::ProfileCutoutClassId, "create_body"));
        int body = 0;
        return fn(record, 0, &body);
    }
    // A rule-language profile cutout of the bar through the plate.
    FEATURE_RECORD* RuleCutout(const std::string& name, const char* size) {
        EXPECT_EQ(RuleFx::CreateChildRule(PartTag(), "root:", name, "orvo_ship_profile_cutout_07",
                                          {{"guideBody", "{" + RuleFx::Pointer(bar) + "}"},
                                           {"pierceFaces", "{" + RuleFx::Pointer(Face(plate)) + "}"},
                                           {"cutoutSize", std::string("\"") + size + "\""}}),
                  0);
        return RuleRecord("root:" + name + ":");
    }
    // The record a rule instance drives.
    FEATURE_RECORD* RuleRecord(const std::string& chain) {
        return ZR_create_feature(cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()), chain.c_str()));
    }
    void UseLibrary() {
        ASSERT_EQ(RuleFx::CreateChildRule(PartTag(), "root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                                          {{"newProfiles", kProfiles}, {"newProfiles?", "true"}}),
                  0);
    }
    static tag_t Face(tag_t body) { return PlateFx::FaceFacing(body, 0, -1, 0); }
    static double Volume(tag_t body) { return PlateFx::VolumeMm3(SOLID_ask_kernel_body(body)); }
    static std::vector<tag_t> Booleans(const ProfileCutout* c) {
        std::vector<tag_t> out;
        for (int i = 0; i < c->GetCutoutBooleanCount(); ++i) out.push_back(c->GetCutoutBoolean(i));
        return out;
    }
    static std::vector<tag_t> PierceFaces(const ProfileCutout* c) {
        std::vector<tag_t> out;
        for (int i = 0; i < c->GetPierceFacesCount(); ++i) out.push_back(c->GetPierceFaces(i));
        return out;
    }
    // The slave profile's extrusion or sweep.
    static FEATURE_RECORD* Sweep(const ProfileCutout* c) {
        FEATURE_RECORD* profile = FREC_ask_frec_of_object(c->GetSlaveExtrude());
        auto* p = static_cast<Profile*>(profile->GetParms());
        return p->GetSlaveExtrude() ? FREC_ask_frec_of_object(p->GetSlaveExtrude()) : nullptr;
    }
    static std::string RuleString(const std::string& path) {
        TEXT_p_t rule = TEXT_create(path.c_str());
        char* value = nullptr;
        SHIPZR_ask_zr_string(rule, &value);
        TEXT_free(rule);
        std::string out = value ? value : "<none>";
        SM_free(value);
        return out;
    }

    std::unique_ptr<RuleFx::RuleFolder> rules;
    Vemo::CM_part* cm = nullptr;
    tag_t bar = NULL_TAG, plate = NULL_TAG, other = NULL_TAG, far = NULL_TAG;
};

TEST_F(OlderProfileCutout, RegistersItsCallbacksAndAttributes) {
    const int c = Vemo::Ship::ProfileCutoutClassId;
    struct Entry {
        const char* name;
        bool set;
    } entries[] = {{"create_body", true},          {"ask_rm_children", true}, {"ask_parents", true},
                   {"ask_name", true},             {"process_delete_links", true}, {"delete", true},
                   {"ask_exps", true},             {"should_rollback_to_previous_state", true},
                   {"post_update", false},         {"apply_feature", false},  {"part_convert", false}};
    for (const Entry& e : entries) EXPECT_EQ(FMI_ask_entry(c, e.name) != nullptr, e.set) << e.name;
    EXPECT_FALSE(FMA_ask_apply_when_suppressed(c));
    EXPECT_TRUE(FMA_ask_can_be_suppressed(c));
    EXPECT_FALSE(FMA_ask_can_be_copied(c));
    // A null record leaves the name alone.
    auto askName = reinterpret_cast<int (*)(FEATURE_RECORD*, TEXT_p_t*)>(FMI_ask_entry(c, "ask_name"));
    TEXT_p_t name = nullptr;
    EXPECT_EQ(askName(nullptr, &name), 0);
    EXPECT_EQ(name, nullptr);
}

// On update the slave profile takes the library name of the bar's section
// and the cutout size, stands on the base line turned 0 degrees when the
// base line runs on in one piece, else on the moulding face turned 90; the
// section's name comes from the kernel attribute the stiffener wrote before
// the host attributes, and a body with none of them names no section.
TEST_F(OlderProfileCutout, UpdateNamesTheSectionAndStandsItOnTheBaseLine) {
    struct Case {
        const char* what;
        const char* kernelSize;  // "parameter|size" on the kernel body, or null
        bool keepParameter, keepSize, splitBase;
        int code;
        const char* name;
        const char* angle;
        const char* stands;
    } cases[] = {
        {"host attributes", nullptr, true, true, false, 0, "FB_200x12_C1", "0.0", "BASELINE"},
        {"only the parameter", nullptr, true, false, false, 0, "FB__C1", "0.0", "BASELINE"},
        {"a base line in two pieces", nullptr, true, true, true, 0, "FB_200x12_C1", "90.0", "MOLDINGLINE"},
        {"no section named", nullptr, false, false, false, 3685059, "", nullptr, nullptr},
        // Last: the kernel attribute stays on the bar.
        {"kernel attribute first", "BF|12x200", true, true, false, 0, "BF_12x200_C1", "0.0", "BASELINE"},
    };
    for (const Case& c : cases) {
        if (!c.keepParameter) Vemo::Attr::DeleteUserAttribute(bar, "VUZ_PARAMETER", Vemo::Attr::TYPE_STRING);
        if (!c.keepSize) Vemo::Attr::DeleteUserAttribute(bar, "VUZ_SIZE", Vemo::Attr::TYPE_STRING);
        if (c.kernelSize) {
            const std::string text = c.kernelSize;
            const tag_t kernel = SOLID_ask_kernel_body(bar);
            SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 0, text.substr(0, text.find('|')).c_str());
            SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 1, text.substr(text.find('|') + 1).c_str());
        }
        if (c.splitBase) Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 0, 0, 1), "MK_TYPE",
                                                                  UString("BASELINE"));
        Profile* profile = nullptr;
        FEATURE_RECORD* record = CutoutWithProfile("C1", &profile);
        EXPECT_EQ(CreateBody(record), c.code) << c.what;
        EXPECT_EQ(std::string(profile->GetFullLibString()), c.name) << c.what;
        if (c.angle) {
            ASSERT_NE(profile->GetAngleOfRotation(), nullptr) << c.what;
            EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(profile->GetAngleOfRotation()), std::atof(c.angle)) << c.what;
            const std::vector<tag_t> faces = SC_ask_faces(OM_ask_object_tag(profile->GetSelectFace()));
            ASSERT_EQ(faces.size(), 1u) << c.what;
            EXPECT_EQ(PlateFx::HostString(faces.front(), "MK_TYPE"), c.stands) << c.what;
        }
        // The next case starts from the bar as the fixture marks it.
        SteelFx::MarkFlatBar(bar);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar, "VUZ_PARAMETER", UString("FB"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar, "VUZ_SIZE", UString("200x12"));
    }
}

// Without a slave profile the update touches nothing.
TEST_F(OlderProfileCutout, WithoutASlaveProfileTheUpdateDoesNothing) {
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(CM_create_frec(cm, Vemo::Ship::ProfileCutoutClassId, &record), 0);
    EXPECT_EQ(CreateBody(record), 0);
}

// Two pierce faces on one body, or one on a profile body, are refused.
TEST_F(OlderProfileCutout, ValidationRefusesTwoFacesOnABodyAndAFaceOnAProfile) {
    struct Case {
        const char* what;
        std::vector<tag_t> faces;
        int code;
    } cases[] = {
        {"one face on each plate",
         {PlateFx::FaceFacing(plate, 0, -1, 0), PlateFx::FaceFacing(other, 0, -1, 0)},
         0},
        {"two faces on one plate",
         {PlateFx::FaceFacing(plate, 0, -1, 0), PlateFx::FaceFacing(plate, 0, 1, 0)},
         670033},
        {"a face on the profile", {PlateFx::FaceFacing(bar, 0, -1, 0)}, 670033},
    };
    for (const Case& c : cases) {
        auto b = NewBuilder();
        b->GetProfileBodies()->Add(bar);
        for (tag_t f : c.faces) b->GetPierceFaces()->Add(f);
        EXPECT_EQ(b->validate_nothrow(), c.code) << c.what;
    }
}

// An edit takes exactly one profile body.
TEST_F(OlderProfileCutout, AnEditWithOtherThanOneProfileIsRefused) {
    Profile* profile = nullptr;
    FEATURE_RECORD* record = CutoutWithProfile("C1", &profile);
    auto b = NewBuilder(record);
    b->GetProfileBodies()->Add(Block({500, 0, 0}, {512, 1000, 200}));
    ASSERT_EQ(b->GetProfileBodies()->GetSize(), 2);
    FEATURE_RECORD* out = record;
    EXPECT_EQ(PlateFx::CodeOf([&] { b->commit_feature(&out); }), 674056);
}

// A cutout still of the rule language is edited by redefining its
// instance: the size goes through the rule language's string escaping and
// reads back as itself; a rule path longer than the rule language's texts
// is refused before anything is redefined.
TEST_F(OlderProfileCutout, TheRuleEditWritesTheSizeAsItIsAndRefusesLongNames) {
    FEATURE_RECORD* record = RuleCutout("pc1", "C1");
    auto b = NewBuilder(record);
    EXPECT_EQ(b->GetSize().str(), "C1");
    ASSERT_EQ(b->GetProfileBodies()->GetSize(), 1);
    b->SetSize(UString("C\"1\\"));
    FEATURE_RECORD* out = record;
    EXPECT_EQ(b->commit_feature(&out), 0);
    EXPECT_EQ(RuleString("root:pc1:cutoutSize:"), "C\"1\\");

    const std::string longName = "pc" + std::string(140, 'x');
    FEATURE_RECORD* longRecord = RuleCutout(longName, "C2");
    auto l = NewBuilder(longRecord);
    l->SetSize(UString("C3"));
    FEATURE_RECORD* longOut = longRecord;
    EXPECT_NE(l->commit_feature(&longOut), 0);
    EXPECT_EQ(RuleString("root:" + longName + ":cutoutSize:"), "C2");
}

// One cutout per profile body, `records` the last; each bar gets the slot
// of its size swept along it and a boolean for each plate it pierces; a
// pierce face on a plate the bar does not reach gets none and is not kept.
TEST_F(OlderProfileCutout, EachProfileGetsACutoutWithABooleanPerPiercedPlate) {
    UseLibrary();
    const tag_t bar2 = Block({200, 0, 0}, {212, 1000, 200});
    SteelFx::MarkFlatBar(bar2);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar2, "VUZ_PARAMETER", UString("FB"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar2, "VUZ_SIZE", UString("200x12"));
    const double plate0 = Volume(plate), other0 = Volume(other), far0 = Volume(far);
    auto b = NewBuilder();
    b->GetProfileBodies()->Add(bar);
    b->GetProfileBodies()->Add(bar2);
    for (tag_t body : {plate, other, far}) b->GetPierceFaces()->Add(Face(body));
    b->SetSize(UString("C1"));
    ASSERT_EQ(b->validate_nothrow(), 0);
    FEATURE_RECORD* records = nullptr;
    ASSERT_EQ(b->commit_feature(&records), 0);
    const std::vector<FEATURE_RECORD*> made = SteelFx::RecordsOfClass(Vemo::Ship::ProfileCutoutClassId);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(records, made.back());
    for (FEATURE_RECORD* r : made) {
        auto* c = static_cast<ProfileCutout*>(r->GetParms());
        std::vector<tag_t> faces = PierceFaces(c), expected = {Face(plate), Face(other)};
        std::sort(faces.begin(), faces.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(faces, expected);
        EXPECT_EQ(Booleans(c).size(), 2u);
        EXPECT_EQ(FREC_ask_slave_features(r).size(), 3u);
        FEATURE_RECORD* profile = FREC_ask_frec_of_object(c->GetSlaveExtrude());
        EXPECT_EQ(std::string(static_cast<Profile*>(profile->GetParms())->GetFullLibString()), "FB_200x12_C1");
    }
    // Each boolean's body is its plate less the slot of its bar.
    for (FEATURE_RECORD* r : made)
        for (tag_t boolean : Booleans(static_cast<ProfileCutout*>(r->GetParms()))) {
            FEATURE_RECORD* subtract = FREC_ask_frec_of_object(boolean);
            const tag_t target = BOOLEAN_ask(subtract).target;
            ASSERT_TRUE(target == plate || target == other);
            EXPECT_NEAR((target == plate ? plate0 : other0) - Volume(FREC_ask_body(subtract)), kSlotMm3, 1e-3);
        }
    EXPECT_NEAR(Volume(far), far0, 1e-6);
}

// A create that fails part-way (the second bar's size has no section in the
// library) answers the failure's code and leaves nothing behind: not even
// the first bar's cutout, slave profile or boolean.
TEST_F(OlderProfileCutout, AFailedCreateLeavesNothingBehind) {
    UseLibrary();
    const tag_t bar2 = Block({200, 0, 0}, {212, 1000, 200});
    SteelFx::MarkFlatBar(bar2);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar2, "VUZ_PARAMETER", UString("FB"));
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bar2, "VUZ_SIZE", UString("300x10"));
    auto b = NewBuilder();
    b->GetProfileBodies()->Add(bar);
    b->GetProfileBodies()->Add(bar2);
    b->GetPierceFaces()->Add(Face(plate));
    b->SetSize(UString("C1"));
    const std::size_t records = FREC_ask_all_frecs_of_part(cm).size();
    const double plate0 = Volume(plate);
    FEATURE_RECORD* made = nullptr;
    EXPECT_NE(b->commit_feature(&made), 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::ProfileCutoutClassId).empty());
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::ProfileClassId).empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), records);
    EXPECT_NEAR(Volume(plate), plate0, 1e-6);
}

// A cutout whose pierce faces are all missed cuts nothing and keeps its
// sweep apart from the plates.
TEST_F(OlderProfileCutout, ACutoutMissingEveryPlateKeepsItsSweepApart) {
    UseLibrary();
    auto b = NewBuilder();
    b->GetProfileBodies()->Add(bar);
    b->GetPierceFaces()->Add(Face(far));
    b->SetSize(UString("C1"));
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    auto* c = static_cast<ProfileCutout*>(record->GetParms());
    EXPECT_TRUE(Booleans(c).empty());
    EXPECT_TRUE(PierceFaces(c).empty());
    FEATURE_RECORD* sweep = Sweep(c);
    ASSERT_NE(sweep, nullptr);
    EXPECT_TRUE(FREC_ask_slave_setting(sweep, 3));
}

// A deleted cutout takes its slave profile and the booleans that cut the
// plates along: after the update the plates are whole, also as saved,
// opened again and rebuilt in full.
TEST_F(OlderProfileCutout, ADeletedCutoutGivesThePlatesTheirMaterialBack) {
    UseLibrary();
    const double plate0 = Volume(plate), other0 = Volume(other);
    auto b = NewBuilder();
    b->GetProfileBodies()->Add(bar);
    b->GetPierceFaces()->Add(Face(plate));
    b->GetPierceFaces()->Add(Face(other));
    b->SetSize(UString("C1"));
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    b.reset();
    auto* c = static_cast<ProfileCutout*>(record->GetParms());
    // The cut plates are the booleans' bodies.
    for (tag_t boolean : Booleans(c)) {
        FEATURE_RECORD* subtract = FREC_ask_frec_of_object(boolean);
        const tag_t target = BOOLEAN_ask(subtract).target;
        EXPECT_NEAR((target == plate ? plate0 : other0) - Volume(FREC_ask_body(subtract)), kSlotMm3, 1e-3);
    }
    std::vector<tag_t> owned = Booleans(c);
    owned.push_back(c->GetSlaveExtrude());
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(cm);
    auto indexOf = [&](tag_t body) {
        return std::find(history.begin(), history.end(), FREC_ask_frec_of_object(body)) - history.begin();
    };
    const auto plateAt = indexOf(plate), otherAt = indexOf(other);

    FREC_delete_features({record});
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(Volume(plate), plate0, 1e-6 * plate0);
    EXPECT_NEAR(Volume(other), other0, 1e-6 * other0);
    for (tag_t t : owned) EXPECT_EQ(TAG_ask_pointer_of_tag(t), nullptr) << "feature " << t << " stayed";

    const std::string file = rules->Path() + "/deleted.prt";
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    Vemo::CM_part* again = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(again)) FREC_mark_out_of_date(r);
    UPDATE_do_update();
    const std::vector<FEATURE_RECORD*> reopened = FREC_ask_all_frecs_of_part(again);
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(reopened.at(plateAt))), plate0, 1e-6 * plate0);
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(reopened.at(otherAt))), other0, 1e-6 * other0);
}

// An edit keeps the boolean of a plate still pierced, hands the boolean of
// a plate whose face was dropped to a newly pierced plate, and deletes it
// when no plate needs it.
TEST_F(OlderProfileCutout, AnEditReusesOrDeletesTheBooleanOfADroppedFace) {
    UseLibrary();
    const tag_t third = Block({-100, 800, -100}, {300, 810, 300});
    const double third0 = Volume(third);
    auto b = NewBuilder();
    b->GetProfileBodies()->Add(bar);
    b->GetPierceFaces()->Add(Face(plate));
    b->GetPierceFaces()->Add(Face(other));
    b->SetSize(UString("C1"));
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    auto* c = static_cast<ProfileCutout*>(record->GetParms());
    const std::vector<tag_t> before = Booleans(c), faces = PierceFaces(c);
    ASSERT_EQ(before.size(), 2u);
    const tag_t kept = before[faces[0] == Face(plate) ? 0 : 1], dropped = before[faces[0] == Face(plate) ? 1 : 0];

    // The face on `other` gives way to one on `third`.
    auto edit = NewBuilder(record);
    edit->GetPierceFaces()->Remove(Face(other));
    edit->GetPierceFaces()->Add(Face(third));
    FEATURE_RECORD* out = record;
    ASSERT_EQ(edit->commit_feature(&out), 0);
    UPDATE_do_update();
    std::vector<tag_t> after = Booleans(c);
    std::sort(after.begin(), after.end());
    std::vector<tag_t> same = {kept, dropped};
    std::sort(same.begin(), same.end());
    EXPECT_EQ(after, same);
    // The reused boolean cuts `third` now.
    FEATURE_RECORD* reused = FREC_ask_frec_of_object(dropped);
    EXPECT_EQ(BOOLEAN_ask(reused).target, third);
    EXPECT_NEAR(third0 - Volume(FREC_ask_body(reused)), kSlotMm3, 1e-3);

    // Without `third` its boolean goes.
    auto last = NewBuilder(record);
    last->GetPierceFaces()->Remove(Face(third));
    ASSERT_EQ(last->commit_feature(&out), 0);
    UPDATE_do_update();
    EXPECT_EQ(Booleans(c), (std::vector<tag_t>{kept}));
    EXPECT_EQ(TAG_ask_pointer_of_tag(dropped), nullptr);
    EXPECT_EQ(FREC_ask_slave_features(record).size(), 2u);
}

// A rule-language profile cutout of the bar as the older generation left
// it: its sweep (an older extrusion of a 10 x 10 square along the bar, of a
// profile made before sections), a boolean per plate subtracting it, kept by
// the instance's "cutouts" child, which also owns a leftover; and a leftover
// slave of the cutout's own record.
struct RuleProfileCutout {
    FEATURE_RECORD* record = nullptr;
    FEATURE_RECORD* sweep = nullptr;
    FEATURE_RECORD* cutouts = nullptr;
    std::vector<FEATURE_RECORD*> booleans;
    tag_t leftover = NULL_TAG, cutoutsLeftover = NULL_TAG;
};

class OlderProfileCutoutConversion : public OlderProfileCutout {
protected:
    // The rule cutout through the plates; `withBooleans` false leaves the
    // booleans out of the rule (the plates stay whole).
    RuleProfileCutout Make(const std::string& name, const std::vector<tag_t>& plates, bool linear = true,
                           bool withBooleans = true, const std::vector<tag_t>& guides = {}) {
        RuleProfileCutout r;
        r.sweep = SteelFx::OlderExtrudedSquare(1, 95, 11, 105, "0", "1000");
        std::string faces = "{", booleans = "{";
        for (tag_t p : plates) {
            if (faces.size() > 1) faces += ",";
            faces += RuleFx::Pointer(Face(p));
            if (!withBooleans) continue;
            BOOLEAN_data_s b;
            b.target = p;
            b.tools = {FREC_ask_body(r.sweep)};
            b.operation = BOOLEAN_SUBTRACT;
            b.keepTools = true;
            r.booleans.push_back(BOOLEAN_create(cm, b));
            if (booleans.size() > 1) booleans += ",";
            booleans += RuleFx::Pointer(OM_ask_object_tag(r.booleans.back()));
        }
        faces += "}";
        booleans += "}";
        std::string guideBodies = "{";
        for (tag_t g : guides.empty() ? std::vector<tag_t>{bar} : guides)
            if (g) guideBodies += (guideBodies.size() > 1 ? "," : "") + RuleFx::Pointer(g);
        guideBodies += "}";
        EXPECT_EQ(RuleFx::CreateChildRule(PartTag(), "root:", name, "orvo_ship_profile_cutout_07",
                                          {{"guideBody", guideBodies},
                                           {"pierceFaces", faces},
                                           {"cutoutSize", "\"C1\""},
                                           {"linear?", linear ? "true" : "false"},
                                           {"sweptFeature", RuleFx::Pointer(OM_ask_object_tag(r.sweep))}}),
                  0);
        const std::string chain = "root:" + name + ":";
        EXPECT_EQ(RuleFx::CreateChildRule(PartTag(), chain, "cutouts", "orvo_ship_profile_cutout_booleans",
                                          {{"booleans", booleans}}),
                  0);
        r.record = RuleRecord(chain);
        r.cutouts = RuleRecord(chain + "cutouts:");
        FREC_add_slave_feature(r.record, r.sweep, true);
        for (FEATURE_RECORD* b : r.booleans) FREC_add_slave_feature(r.cutouts, b, true);
        r.leftover = Leftover(r.record);
        r.cutoutsLeftover = Leftover(r.cutouts);
        UPDATE_do_update();
        return r;
    }
    // A small block made a slave of the owner; its tag.
    tag_t Leftover(FEATURE_RECORD* owner) {
        const double a[3] = {-500, -500, -500}, b[3] = {-490, -490, -490};
        FEATURE_RECORD* block = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, a, b);
        FREC_add_slave_feature(owner, block, true);
        return OM_ask_object_tag(block);
    }
    bool Convert(const std::string& name) {
        return Vemo::Ship::ConvertRuleFeature(("root:" + name + ":").c_str(), PartTag(),
                                              Vemo::Ship::ProfileCutoutClassId);
    }
};

// The converted cutout keeps the rule's body, size, pierce faces and
// booleans; its new slave profile sweeps the library slot of the bar's size
// along the bar with the rule's sweep as its extrusion, so that each plate
// loses the slot and no longer the rule's square; the booleans, also slaves
// of the rule's "cutouts" feature, survive the release of the rule's
// features, whose other slaves go.
TEST_F(OlderProfileCutoutConversion, TakesOverTheSweepAndTheBooleans) {
    UseLibrary();
    const double plate0 = Volume(plate), other0 = Volume(other);
    RuleProfileCutout r = Make("pc", {plate, other});
    ASSERT_NEAR(plate0 - Volume(FREC_ask_body(r.booleans[0])), 10.0 * 10 * 10, 1e-3);
    ASSERT_TRUE(Convert("pc"));
    auto* c = dynamic_cast<ProfileCutout*>(r.record->GetParms());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetProfileBody(), bar);
    EXPECT_STREQ(c->GetSize(), "C1");
    EXPECT_EQ(PierceFaces(c), (std::vector<tag_t>{Face(plate), Face(other)}));
    const std::vector<tag_t> booleans = {OM_ask_object_tag(r.booleans[0]), OM_ask_object_tag(r.booleans[1])};
    EXPECT_EQ(Booleans(c), booleans);
    FEATURE_RECORD* profile = FREC_ask_frec_of_object(c->GetSlaveExtrude());
    ASSERT_NE(profile, nullptr);
    auto* p = static_cast<Profile*>(profile->GetParms());
    EXPECT_EQ(p->GetSlaveExtrude(), OM_ask_object_tag(r.sweep));
    EXPECT_EQ(std::string(p->GetFullLibString()), "FB_200x12_C1");
    EXPECT_EQ(FREC_ask_slave_features(r.record),
              (std::vector<FEATURE_RECORD*>{profile, r.booleans[0], r.booleans[1]}));
    for (FEATURE_RECORD* b : r.booleans) EXPECT_NE(TAG_ask_pointer_of_tag(OM_ask_object_tag(b)), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(r.leftover), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(r.cutoutsLeftover), nullptr);
    EXPECT_TRUE(FREC_ask_slave_features(r.cutouts).empty());
    EXPECT_NEAR(plate0 - Volume(FREC_ask_body(r.booleans[0])), kSlotMm3, 1e-3);
    EXPECT_NEAR(other0 - Volume(FREC_ask_body(r.booleans[1])), kSlotMm3, 1e-3);
}

// A straight profile keeps its third coordinate system as a datum feature
// in its own place; a curved one as the only element of its list, leaving
// the place empty. The curved one pierces nothing: it converts with no
// pierce face and no boolean.
TEST_F(OlderProfileCutoutConversion, LinearChoosesWhereTheCoordinateSystemGoes) {
    UseLibrary();
    struct Case {
        const char* name;
        bool linear;
        std::vector<tag_t> plates;
    } cases[] = {{"straight", true, {plate}}, {"curved", false, {}}};
    for (const Case& k : cases) {
        RuleProfileCutout r = Make(k.name, k.plates, k.linear, true);
        ASSERT_TRUE(Convert(k.name)) << k.name;
        auto* c = static_cast<ProfileCutout*>(r.record->GetParms());
        EXPECT_EQ(c->GetProfileBody(), bar) << k.name;
        EXPECT_EQ(c->GetPierceFacesCount(), static_cast<int>(k.plates.size())) << k.name;
        EXPECT_EQ(c->GetCutoutBooleanCount(), static_cast<int>(k.plates.size())) << k.name;
        auto* p = static_cast<Profile*>(FREC_ask_frec_of_object(c->GetSlaveExtrude())->GetParms());
        EXPECT_EQ(p->GetUseExtrude(), k.linear) << k.name;
        if (k.linear) {
            EXPECT_TRUE(DATUM_CSYS_is_feature(p->GetCoordSystem())) << k.name;
            EXPECT_EQ(p->GetCsysElementsCount(), 0) << k.name;
        } else {
            EXPECT_EQ(p->GetCoordSystem(), NULL_TAG) << k.name;
            ASSERT_EQ(p->GetCsysElementsCount(), 1) << k.name;
            EXPECT_NE(p->GetCsysElements(0), NULL_TAG) << k.name;
            EXPECT_FALSE(DATUM_CSYS_is_feature(p->GetCsysElements(0))) << k.name;
        }
    }
}

// A curved profile's sweep stands the slot square to its guide at the guide's
// start, whatever way the guide runs: along an arc lying in the plane the
// library draws the section in, and along a line rising out of it. The cap
// at the start lies across the guide's tangent and through its start, and
// the body is the slot's area carried along the path of its centre.
TEST_F(OlderProfileCutoutConversion, ACurvedProfileSweepsTheSlotSquareToItsGuide) {
    UseLibrary();
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kRadius = 1000, kLength = 1000, kSlotArea = 22.0 * 210;
    // Kernel bodies are moved by a turn about the x axis through the origin.
    auto turned = [](tag_t kernelBody, double angle) {
        const double origin[3] = {0, 0, 0}, axis[3] = {1, 0, 0};
        tag_t turn = NULL_TAG;
        QG_TRANSF_create_rotation(origin, axis, angle, &turn);
        QG_BODY_transform(kernelBody, turn, 0);
        QG_ENTITY_delete(1, &turn);
        return kernelBody;
    };
    struct Case {
        const char* name;
        std::function<tag_t()> body;
        std::array<double, 3> moulding, base;  // the ways the two faces face
        bool arc;                               // else a straight guide kLength long
    } cases[] = {
        // Bent in plan round the z axis, 12 thick, standing 200 high from
        // z 0: its inner face is the moulding side, its guide the inner arc
        // of 60 degrees on z 0.
        {"arc",
         [turned] { return turned(PlateFx::CurvedPlate(kRadius, 12, 200), kPi / 2); },
         {0, 1, 0},
         {0, 0, -1},
         true},
        // The bar along y tipped up by 30 degrees about x.
        {"inclined",
         [turned] { return turned(PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, kLength), kPi / 6); },
         {-1, 0, 0},
         {0, 0.5, -std::sqrt(0.75)},
         false},
    };
    for (const Case& k : cases) {
        const tag_t guideBody = PlateFx::MakeBody(k.body, true);
        const tag_t moulding = PlateFx::FaceFacing(guideBody, k.moulding[0], k.moulding[1], k.moulding[2]);
        const tag_t base = PlateFx::FaceFacing(guideBody, k.base[0], k.base[1], k.base[2]);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(moulding, "MK_TYPE", UString("MOLDINGLINE"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(base, "MK_TYPE", UString("BASELINE"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(guideBody, "VUZ_PARAMETER", UString("FB"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(guideBody, "VUZ_SIZE", UString("200x12"));
        RuleProfileCutout r = Make(k.name, {}, false, true, {guideBody});
        ASSERT_TRUE(Convert(k.name)) << k.name;
        UPDATE_do_update();
        auto* c = static_cast<ProfileCutout*>(r.record->GetParms());
        auto* p = static_cast<Profile*>(FREC_ask_frec_of_object(c->GetSlaveExtrude())->GetParms());
        FEATURE_RECORD* sweep = Sweep(c);
        ASSERT_NE(sweep, nullptr) << k.name;
        const tag_t body = FREC_ask_body(sweep);
        ASSERT_NE(body, NULL_TAG) << k.name;

        // The guide's start and tangent there, in kernel units.
        const std::vector<std::vector<tag_t>> guide = SC_section_ask_output(OM_ask_object_tag(p->GetGuideSection()));
        ASSERT_FALSE(guide.empty() || guide.front().empty()) << k.name;
        EVC_p_t e = nullptr;
        ASSERT_EQ(EVC_initialize(guide.front().front(), &e), 0) << k.name;
        double limits[2], start[3], tangent[3];
        EVC_ask_curve_limits(e, limits);
        EVC_evaluate(e, 1, limits[0], start, tangent);
        EVC_free(e);
        const double t = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
        for (double& v : tangent) v /= t;
        const double scale = Vemo::Ship::Units::PartToKernel();
        for (double& v : start) v *= scale;

        // The start cap: the face turned most against the tangent.
        const tag_t kernelBody = SOLID_ask_kernel_body(body);
        const tag_t cap = PlateFx::KernelFaceFacing(kernelBody, -tangent[0], -tangent[1], -tangent[2]);
        double at[3], normal[3];
        ASSERT_TRUE(MODL_ask_face_point_and_normal(cap, at, normal)) << k.name;
        const double square = -(normal[0] * tangent[0] + normal[1] * tangent[1] + normal[2] * tangent[2]);
        EXPECT_NEAR(square, 1.0, 1e-9) << k.name;
        double off = 0;
        for (int i = 0; i < 3; ++i) off += (start[i] - at[i]) * normal[i];
        EXPECT_NEAR(off / scale, 0.0, 1e-6) << k.name << ": the cap is " << off / scale << " from the guide's start";

        // The slot's centre runs at the radius of the cap's centre round the
        // arc's axis (the z axis), or along the straight guide.
        const double path = k.arc ? kPi / 3 * std::hypot(at[0], at[1]) / scale : kLength;
        const double expected = kSlotArea * path;
        EXPECT_NEAR(Volume(body) / expected, 1.0, 1e-6) << k.name << ": " << Volume(body) << " against " << expected;
    }
}

// What cannot be converted stops with the conversion's code and the piece
// that is missing: no guide body (nothing made or written then), a guide
// body without the moulding and base faces that give the guide, pierce
// faces without booleans.
TEST_F(OlderProfileCutoutConversion, MissingPiecesStopTheConversion) {
    UseLibrary();
    const tag_t plain = Block({500, 0, 0}, {512, 1000, 200});
    struct Case {
        const char* name;
        std::vector<tag_t> guides;  // {0}: an empty list
        bool withBooleans;
        const char* text;
        bool nothingWritten;
    } cases[] = {
        {"noguide", {NULL_TAG}, true, "guideBody", true},
        {"unmarked", {plain}, true, "guide curve", true},
        {"noboolean", {}, false, "This cutout has an invalid cutout(boolean).", false},
    };
    for (const Case& c : cases) {
        RuleProfileCutout r = Make(c.name, {plate}, true, c.withBooleans, c.guides);
        const std::size_t records = FREC_ask_all_frecs_of_part(cm).size();
        const std::size_t expressions = EXP_ask_exps_of_part(PartTag()).size();
        try {
            Convert(c.name);
            ADD_FAILURE() << c.name << " converted";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 3685083) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.name << ": " << e.what();
            e.Acknowledge();
        }
        auto* p = dynamic_cast<ProfileCutout*>(r.record->GetParms());
        ASSERT_NE(p, nullptr) << c.name;
        if (!c.nothingWritten) continue;
        EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), records) << c.name;
        EXPECT_EQ(EXP_ask_exps_of_part(PartTag()).size(), expressions) << c.name;
        EXPECT_EQ(p->GetProfileBody(), NULL_TAG) << c.name;
        EXPECT_STREQ(p->GetSize(), "") << c.name;
        EXPECT_EQ(p->GetPierceFacesCount(), 0) << c.name;
        EXPECT_EQ(p->GetSlaveExtrude(), NULL_TAG) << c.name;
    }
}

// The older features take over only rule-language features: parameters of
// another class are refused with the class named, and the record keeps them.
TEST(OlderFeatureConversion, ParametersOfAnotherClassAreRefused) {
    KEELFORM_init_zanqkun();
    PlateFx::NewPart("older_feature_conversion");
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const double a[3] = {0, 0, 0}, b[3] = {10, 10, 10};
    FEATURE_RECORD* block = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, a, b);
    Vemo::FEATURE_PARMS* before = block->GetParms();
    const std::string blockClass = Vemo::OM::OM_ask_class_name(before->GetClassId());
    for (int classId : {Vemo::Ship::ProfileCutoutClassId, Vemo::Ship::CutoutClassId, Vemo::Ship::BracketClassId}) {
        const char* name = Vemo::OM::OM_ask_class_name(classId);
        auto* parms = static_cast<Vemo::FEATURE_PARMS*>(OM_create_object(classId));
        try {
            parms->convert_parms(before, block, nullptr);
            ADD_FAILURE() << name << " converted a block";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), FEATURE_ERR_CONVERT) << name;
            EXPECT_NE(std::string(e.what()).find("Can't convert from type " + blockClass), std::string::npos)
                << name << ": " << e.what();
            e.Acknowledge();
        }
        EXPECT_EQ(block->GetParms(), before) << name;
        OM_delete_object(parms);
    }
    PART_close_all();
}

}  // namespace
