// The older profile cutout on flat bars and plates made by block features of
// a millimetre part: a bar 12 x 1000 x 200 (x 0..12, y 0..1000, z 0..200)
// with a profile's face roles, and plates 10 thick standing across it. Its
// callbacks on a slave profile record made here, its builder's checks, and
// the edit of a cutout still of the rule language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_ShipProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "steel_fixtures.h"
#include "vemo/attr.h"
#include "vemo/body_features.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::Profile;
using Vemo::Ship::ProfileCutout;
using Vemo::ShipJA::ShipProfileCutoutBuilder;
using Vemo::ShipJA::ShipProfileCutoutBuilderFactory;

namespace {

const char* const kRules = R"(class orvo_ship_profile_cutout_07
parameter guideBody = {}
parameter guideFeature = {}
parameter pierceFaces = {}
parameter cutoutSize = ""
parameter linear? = false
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
        dir = fs::temp_directory_path() / ("older_profile_cutout_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::ofstream(dir / "profile_cutout.rules") << kRules;
        setenv("KEELFORM_RULE_PATH", dir.c_str(), 1);
        KBL_reload_rule_files();
        PlateFx::NewPart((dir / "older_profile_cutout").string());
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
        unsetenv("KEELFORM_RULE_PATH");
        KBL_reload_rule_files();
        fs::remove_all(dir);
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
        std::string face = "{hostpointer(" + std::to_string(PlateFx::FaceFacing(plate, 0, -1, 0)) + ")}";
        std::string body = "{hostpointer(" + std::to_string(bar) + ")}";
        std::string quoted = std::string("\"") + size + "\"";
        const char* names[] = {"guideBody", "pierceFaces", "cutoutSize"};
        const std::string values[] = {body, face, quoted};
        std::vector<TEXT_p_t> n, v;
        for (int i = 0; i < 3; ++i) {
            n.push_back(TEXT_create(names[i]));
            v.push_back(TEXT_create(values[i].c_str()));
        }
        TEXT_p_t parent = TEXT_create("root:"), instance = TEXT_create(name.c_str()),
                 cls = TEXT_create("orvo_ship_profile_cutout_07");
        EXPECT_EQ(KBL_create_child_rule(PartTag(), parent, instance, cls, 3, n.data(), v.data(), nullptr), 0);
        for (TEXT_p_t t : n) TEXT_free(t);
        for (TEXT_p_t t : v) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(instance);
        TEXT_free(cls);
        return ZR_create_feature(
            cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()), ("root:" + name + ":").c_str()));
    }
    void UseLibrary() {
        TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
        std::vector<TEXT_p_t> names = {TEXT_create("newProfiles"), TEXT_create("newProfiles?")};
        std::vector<TEXT_p_t> values = {TEXT_create(kProfiles), TEXT_create("true")};
        ASSERT_EQ(0, KBL_create_child_rule(PartTag(), parent, name, name, 2, names.data(), values.data(), nullptr));
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(name);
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

    fs::path dir;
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

}  // namespace
