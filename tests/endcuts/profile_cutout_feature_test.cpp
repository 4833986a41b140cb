// Profile cutouts made through their builder on a millimetre part holding a
// plate 1000 x 1000 x 10 (y 500..510) and two flat bars 200 x 12 running
// through it along y (x 0..12 and 200..212, z 0..200), with a library slot
// sketch round a flat bar whose rows are chosen by the bar's size: the holes
// and their texts, the checks in their order, the preview, the row that
// follows the bar's size, a subtraction that fails, and saving and loading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_ProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::ProfileCutoutParms;
using Vemo::Ship::SteelFeatureSpreadsheetParms;
using Vemo::ShipJA::ProfileCutoutBuilder;
using Vemo::ShipJA::ProfileCutoutBuilderFactory;

namespace {

constexpr double kPlateThickness = 10.0;

bool CutoutBodyAlive(tag_t entity) {
    logical is = 0;
    if (entity) QG_ENTITY_is(entity, &is);
    return is != 0;
}

int BodyCount() {
    int n = 0;
    QG_SESSION_ask_bodies(&n, nullptr);
    return n;
}

std::vector<FEATURE_RECORD*> Cutouts() { return SteelFx::RecordsOfClass(Vemo::Ship::ProfileCutoutParmsClassId); }

class ProfileCutoutFeature : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        dir = fs::temp_directory_path() /
              ("profile_cutout_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        SteelFx::WriteProfileCutoutLibrary(dir.string());
        NewPartWithPlate("ship");
        bars = {SteelFx::SizedFlatBar(0), SteelFx::SizedFlatBar(200)};
    }
    void NewPartWithPlate(const char* name) {
        part = PlateFx::NewPart((dir / name).string());
        plate = PlateFx::MakeBody([] {
            QG_AXIS2_sf_t frame = {{0.1, 0.5, 0.1}, {0, 1, 0}, {1, 0, 0}};
            tag_t b = NULL_TAG;
            QG_BODY_create_solid_block(1.0, 1.0, 0.010, &frame, &b);
            return b;
        });
    }
    void TearDown() override {
        PART_close_all();
        EXPECT_EQ(Vemo::Ship::SteelFeatureRegistrationTable::HolderCount(), 0) << "something still holds the library";
        SteelFx::ForgetProfileCutoutLibrary();
        fs::remove_all(dir);
    }

    // A cutout record made by hand on the target reference with `slaves`
    // slot features as slaves, not yet in the part's history.
    FEATURE_RECORD* HandMadeCutout(tag_t targetRef, tag_t profile, int slaves) {
        Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(part);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(cm, Vemo::Ship::ProfileCutoutParmsClassId, &record), 0);
        auto* parms = static_cast<ProfileCutoutParms*>(record->GetParms());
        parms->SetTargetObject(TAG_ask_pointer_of_tag(targetRef));
        parms->SetProfileBody(static_cast<Vemo::BREF*>(TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(profile))));
        parms->SetDistanceTolerance(0.0254);
        parms->SetAngularTolerance(0.5);
        for (int i = 0; i < slaves; ++i) {
            auto* sheet = Vemo::ShipJA::SteelFeatureSpreadsheetBuilderFactory::Create(
                cm, nullptr, "ProfileCutout", "100", (dir / "reg.xlsx").c_str());
            sheet->SetContextEntity(profile);
            FEATURE_RECORD* slave = nullptr;
            EXPECT_EQ(sheet->commit_feature(&slave), 0);
            JAX_destroy_builder(sheet);
            FREC_add_slave_feature(record, slave, false);
        }
        return record;
    }

    using BuilderPtr = SteelFx::BuilderPtr<ProfileCutoutBuilder>;
    BuilderPtr NewBuilder(const std::vector<tag_t>& targets, const std::vector<tag_t>& profiles,
                          FEATURE_RECORD* edited = nullptr) {
        BuilderPtr b(ProfileCutoutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), edited));
        if (edited) return b;
        b->SetDistanceTolerance(0.0254);
        b->SetAngularTolerance(0.5);
        for (tag_t t : targets) b->GetTargetObjects()->Add(t);
        for (tag_t p : profiles) b->GetProfileBodies()->Add(p);
        return b;
    }
    // Commits a builder through the host's commit, as dialogs and journals do.
    std::vector<FEATURE_RECORD*> Commit(const std::vector<tag_t>& targets, const std::vector<tag_t>& profiles) {
        BuilderPtr b = NewBuilder(targets, profiles);
        JAX_commit_builder(b.get());
        return Cutouts();
    }
    tag_t KernelPlate() const { return SOLID_ask_kernel_body(plate); }
    static SteelFeatureSpreadsheetParms* SlaveOf(FEATURE_RECORD* cutout) {
        std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(cutout);
        return slaves.size() == 1 ? dynamic_cast<SteelFeatureSpreadsheetParms*>(slaves[0]->GetParms()) : nullptr;
    }
    static std::string Property(SteelFeatureSpreadsheetParms* slave, const char* name) {
        for (int i = 0; i < slave->GetNumSpreadsheetProperties(); ++i)
            if (slave->GetSpreadsheetProperty(i)->GetPropertyName().str() == name)
                return slave->GetSpreadsheetProperty(i)->GetPropertyValue().str();
        return "(none)";
    }

    fs::path dir;
    Vemo::PART_part* part = nullptr;
    tag_t plate = NULL_TAG;
    std::vector<tag_t> bars;
};

// Two bars through one plate: one cutout per bar, each with its slot
// feature as its one slave; the plate loses both slots; the hole faces
// carry the cutting texts, the slot's object attributes locked, and the
// cutout's face labels; no temporary attribute is left on the plate.
TEST_F(ProfileCutoutFeature, OnePlateTwoBarsMakeTwoHoles) {
    const double before = PlateFx::VolumeMm3(KernelPlate());
    std::vector<FEATURE_RECORD*> cutouts = Commit({plate}, bars);
    ASSERT_EQ(cutouts.size(), 2u);
    for (FEATURE_RECORD* c : cutouts) {
        SCOPED_TRACE(FREC_ask_name(c).str());
        ASSERT_NE(SlaveOf(c), nullptr);
        EXPECT_EQ(SlaveOf(c)->GetSectionType().str(), "SLOT");
        EXPECT_FALSE(FREC_ask_state(c) & Vemo::FREC_STATE_FAILED);
    }
    const tag_t kplate = KernelPlate();
    EXPECT_NEAR((before - PlateFx::VolumeMm3(kplate)) / (2 * SteelFx::kSlotOutlineArea * kPlateThickness), 1.0, 1e-6);

    for (FEATURE_RECORD* c : cutouts) {
        std::vector<tag_t> faces = FREC_ask_top_faces(c);
        ASSERT_FALSE(faces.empty());
        int labelled = 0;
        for (tag_t face : faces) {
            EXPECT_EQ(PlateFx::HostString(face, "VUZ_TYPE"), "PROFILECUTOUT");
            EXPECT_EQ(PlateFx::HostString(face, "VUZ_SIZE"), "SLOT");
            Vemo::Attr::UserAttribute slotType;
            bool found = false;
            for (const Vemo::Attr::UserAttribute& a : Vemo::Attr::GetUserAttributes(face))
                if (a.title.str() == "SLOT_TYPE") {
                    slotType = a;
                    found = true;
                }
            ASSERT_TRUE(found);
            EXPECT_EQ(slotType.category.str(), "Object Attributes");
            EXPECT_TRUE(slotType.locked);
            FEATURE_RECORD* owner = nullptr;
            if (FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(face), &owner, nullptr) > 0 && owner == c)
                ++labelled;
        }
        EXPECT_GT(labelled, 0) << "the tool's labels stay on the faces it left in the plate";
    }
    for (tag_t f : PlateFx::KernelFaces(kplate))
        EXPECT_EQ(Vemo::Ship::SHIP_PROFILE_CUTOUT_ask_temp_attribute(f, false), NULL_TAG);
}

// The checks in their order, each naming the first thing wrong.
TEST_F(ProfileCutoutFeature, ValidationNamesWhatIsWrong) {
    const tag_t besidePlate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 700); });
    const tag_t other = SteelFx::SizedFlatBar(400);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(other, "VUZ_SIZE", UString("FB250x14"));
    const tag_t untyped = PlateFx::MakeBody([] { return PlateFx::FlatPlate(12, 1000, 200, 0); });
    const tag_t face = PlateFx::FaceFacing(plate, 0, 1, 0);
    struct Case {
        const char* what;
        std::vector<tag_t> targets, profiles;
        int code;
    } cases[] = {
        {"a plate and two bars", {plate}, bars, 0},
        {"no target", {}, bars, 3686574},
        {"a face for a target", {face}, bars, 3686574},
        {"no profile", {plate}, {}, 3686575},
        {"a body without the profile's faces", {plate}, {untyped}, 3686575},
        {"a second bar of another size", {plate}, {bars[0], other, bars[1]}, 3686571},
        {"a bar beside the plate", {besidePlate}, {bars[0]}, 3686576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NewBuilder(c.targets, c.profiles)->validate_nothrow(), c.code);
    }
}

// A preview of two bars through one plate is one copy of the plate with
// both holes; the plate itself is untouched.
TEST_F(ProfileCutoutFeature, PreviewCutsOneCopyWithBothHoles) {
    BuilderPtr b = NewBuilder({plate}, bars);
    b->GetCutoutData()->SetContextEntity(bars[0]);
    ASSERT_TRUE(b->GetCutoutData()->ImportSketch());
    const double before = PlateFx::VolumeMm3(KernelPlate());
    EXPECT_NEAR((before - SteelFx::OnePreviewVolumeMm3(*b)) / (2 * SteelFx::kSlotOutlineArea * kPlateThickness), 1.0,
                1e-6);
    EXPECT_DOUBLE_EQ(PlateFx::VolumeMm3(KernelPlate()), before);

    // A failed preview reports no bodies.
    int count = -1;
    int* bodies = nullptr;
    BuilderPtr apart = NewBuilder({PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 700); })}, bars);
    EXPECT_EQ(PlateFx::CodeOf([&] { apart->PreviewBody(&count, &bodies); }), 3686576);
    BuilderPtr noSketch = NewBuilder({plate}, bars);
    EXPECT_EQ(PlateFx::CodeOf([&] { noSketch->PreviewBody(&count, &bodies); }), 3685901);
    EXPECT_EQ(count, 0);
}

// The bar's size decides the slot's row: a new size moves the slave to the
// row of that size and the hole takes the row's clearance on both sides of
// the bar; the same size (or one differing only in letter case) and a size
// no row has leave the slave's values and the hole as they were.
TEST_F(ProfileCutoutFeature, TheSlotFollowsTheBarsSize) {
    const double whole = PlateFx::VolumeMm3(KernelPlate());
    std::vector<FEATURE_RECORD*> cutouts = Commit({plate}, {bars[0]});
    ASSERT_EQ(cutouts.size(), 1u);
    SteelFeatureSpreadsheetParms* slave = SlaveOf(cutouts[0]);
    ASSERT_NE(slave, nullptr);
    ASSERT_EQ(Property(slave, "CLEARANCE"), "2");
    struct Case {
        const char* what;
        const char* size;
        const char* clearance;
        const char* sizeRef;
        double width;  // of the hole: 48 and twice the clearance
    } cases[] = {
        {"unchanged", "FB200x12", "2", "FB200x12", 52},
        {"a bigger bar", "FB250x14", "3", "FB250x14", 54},
        {"only the letter case differs", "fb250X14", "3", "FB250x14", 54},
        {"no row fits", "FB300x15", "3", "FB250x14", 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(bars[0], "VUZ_SIZE", UString(c.size));
        UPDATE_log_object_to_update(OM_ask_object_tag(cutouts[0]));
        UPDATE_do_update();
        ASSERT_EQ(SlaveOf(cutouts[0]), slave);
        EXPECT_EQ(Property(slave, "CLEARANCE"), c.clearance);
        EXPECT_EQ(Property(slave, "Profile_Size_Ref"), c.sizeRef);
        EXPECT_NEAR(whole - PlateFx::VolumeMm3(KernelPlate()), c.width * 80 * kPlateThickness, 1e-6 * whole);
    }
}

// The bar made anew in another size, as an edit of the bar does: the
// ordinary update takes the slot to the row of the new size, and an update
// of everything leaves no sketch of a slot out of date; the part saved and
// opened again has the hole of the new size.
TEST_F(ProfileCutoutFeature, ANewBarSizeReachesTheHoleThroughTheUpdate) {
    const double whole = PlateFx::VolumeMm3(KernelPlate());
    std::vector<FEATURE_RECORD*> cutouts = Commit({plate}, {bars[0]});
    ASSERT_EQ(cutouts.size(), 1u);
    EXPECT_NEAR(whole - PlateFx::VolumeMm3(KernelPlate()), 52.0 * 80 * kPlateThickness, 1e-6 * whole);

    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bars[0], "VUZ_SIZE", UString("FB250x14"));
    FREC_mark_out_of_date(PlateFx::RecordOfBody(bars[0]));
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Property(SlaveOf(cutouts[0]), "CLEARANCE"), "3");
    EXPECT_NEAR(whole - PlateFx::VolumeMm3(KernelPlate()), 54.0 * 80 * kPlateThickness, 1e-6 * whole);

    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) FREC_mark_out_of_date(r);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(cm);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (FEATURE_RECORD* s : FREC_ask_slave_features(all[i]))
            if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
    for (FEATURE_RECORD* r : all)
        EXPECT_FALSE(FREC_ask_state(r) & Vemo::FREC_STATE_OUT_OF_DATE) << FREC_ask_name(r).str();
    EXPECT_NEAR(whole - PlateFx::VolumeMm3(KernelPlate()), 54.0 * 80 * kPlateThickness, 1e-6 * whole);

    const std::string file = (dir / "resized.prt").string();
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    FEATURE_RECORD* plateRecord = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    EXPECT_NEAR(whole - PlateFx::VolumeMm3(FREC_ask_kernel_body(plateRecord)), 54.0 * 80 * kPlateThickness,
                1e-6 * whole);
}

// A subtraction the kernel cannot make (a tool that misses the plate) fails
// the cutout's apply with its own code: the plate stays whole and the tool
// is gone.
TEST_F(ProfileCutoutFeature, AFailedSubtractionLeavesThePlateAndReleasesTheTool) {
    std::vector<FEATURE_RECORD*> cutouts = Commit({plate}, {bars[0]});
    ASSERT_EQ(cutouts.size(), 1u);
    FEATURE_RECORD* record = cutouts[0];
    auto* parms = static_cast<ProfileCutoutParms*>(record->GetParms());
    const double volume = PlateFx::VolumeMm3(KernelPlate());
    tag_t far = NULL_TAG;
    QG_AXIS2_sf_t frame = {{5, 5, 5}, {0, 0, 1}, {1, 0, 0}};
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &far);
    FREC_set_tool_body(record, SOLID_create_free_body(part, far));
    const int bodies = BodyCount();
    EXPECT_EQ(PlateFx::CodeOf([&] { parms->ApplyFeature(record, 0, 0, 0, nullptr); }), 3686577);
    EXPECT_FALSE(CutoutBodyAlive(far));
    EXPECT_EQ(BodyCount(), bodies - 1);
    EXPECT_DOUBLE_EQ(PlateFx::VolumeMm3(KernelPlate()), volume);
    EXPECT_EQ(FREC_ask_tool_body(record), NULL_TAG);
}

// A commit whose cutouts cannot be made (the library's slot part is gone,
// so no tool can be had) takes back everything it made: no cutout, no slot
// feature, no clone, the plate whole.
TEST_F(ProfileCutoutFeature, AFailedCommitLeavesNothing) {
    const double volume = PlateFx::VolumeMm3(KernelPlate());
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size();
    fs::remove(dir / "slot.prt");
    BuilderPtr b = NewBuilder({plate}, bars);
    EXPECT_NE(PlateFx::CodeOf([&] { JAX_commit_builder(b.get()); }), 0);
    EXPECT_TRUE(Cutouts().empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size(), records);
    EXPECT_DOUBLE_EQ(PlateFx::VolumeMm3(KernelPlate()), volume);
}

// Cutouts saved and opened again: the plate is the one saved, and updating
// the plate then gives the same holes with the same labels.
TEST_F(ProfileCutoutFeature, SavedReopenedAndUpdatedTheHolesStayTheSame) {
    ASSERT_EQ(Commit({plate}, bars).size(), 2u);
    auto labels = [](tag_t kernelBody) {
        std::vector<int> out;
        for (tag_t f : PlateFx::KernelFaces(kernelBody)) {
            FEATURE_RECORD* owner = nullptr;
            const int n = FREF_ask_face_label_of_face(f, &owner, nullptr);
            if (owner && Vemo::OM::IsSubClass(owner->GetParms()->GetClassId(), Vemo::Ship::ProfileCutoutParmsClassId))
                out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const double cut = PlateFx::VolumeMm3(KernelPlate());
    const std::vector<int> before = labels(KernelPlate());
    ASSERT_FALSE(before.empty());

    const std::string file = (dir / "cutouts.prt").string();
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    ASSERT_EQ(Cutouts().size(), 2u);
    FEATURE_RECORD* plateRecord =
        FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(plateRecord)), cut, 1e-3);

    FREC_mark_out_of_date(plateRecord);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const tag_t body = FREC_ask_kernel_body(plateRecord);
    EXPECT_NEAR(PlateFx::VolumeMm3(body), cut, 1e-3);
    EXPECT_EQ(labels(body), before);
    for (FEATURE_RECORD* c : Cutouts()) EXPECT_FALSE(FREC_ask_state(c) & Vemo::FREC_STATE_FAILED);
}

// Bars committed one at a time: each commit builds its new cutout once and
// leaves the plate and the cutouts before it alone, and the plate carries
// every slot, with each hole's texts, as a commit of all bars at once makes.
TEST_F(ProfileCutoutFeature, EachCommitBuildsItsNewCutoutOnly) {
    const double before = PlateFx::VolumeMm3(KernelPlate());
    const tag_t plateRecord = OM_ask_object_tag(PlateFx::RecordOfBody(plate));
    const std::vector<tag_t> more = {SteelFx::SizedFlatBar(400), SteelFx::SizedFlatBar(-200)};
    std::vector<tag_t> all = bars;
    all.insert(all.end(), more.begin(), more.end());
    std::vector<FEATURE_RECORD*> earlier;
    for (tag_t bar : all) {
        SCOPED_TRACE(earlier.size());
        // The builder's own commit, whose update is the last one run.
        BuilderPtr b = NewBuilder({plate}, {bar});
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
        const std::vector<FEATURE_RECORD*> now = Cutouts();
        ASSERT_EQ(now.size(), earlier.size() + 1);
        ASSERT_EQ(record, now.back());
        const tag_t made = OM_ask_object_tag(now.back());
        int builtNew = 0;
        for (tag_t t : Vemo::Update::AskLastReport().rebuilt) {
            EXPECT_NE(t, plateRecord) << "the plate was built again";
            for (FEATURE_RECORD* e : earlier) EXPECT_NE(t, OM_ask_object_tag(e)) << "an earlier cutout was built again";
            if (t == made) ++builtNew;
        }
        EXPECT_EQ(builtNew, 1);
        EXPECT_FALSE(FREC_ask_state(now.back()) & Vemo::FREC_STATE_FAILED);
        earlier = now;
    }
    EXPECT_NEAR((before - PlateFx::VolumeMm3(KernelPlate())) / (all.size() * SteelFx::kSlotOutlineArea * kPlateThickness),
                1.0, 1e-6);
    for (FEATURE_RECORD* c : earlier)
        for (tag_t face : FREC_ask_top_faces(c)) EXPECT_EQ(PlateFx::HostString(face, "VUZ_TYPE"), "PROFILECUTOUT");
}

// A strip of plate narrower than the slot (z 160..220, x -300..100) is cut
// in two by the slot of the bar at x 0 (x -20..32): the piece beyond the bar
// goes with the cutout and the plate keeps the longer piece alone, in the
// commit and in every update after it, also once saved and reopened, with
// the same faces, labels and texts.
TEST_F(ProfileCutoutFeature, APieceTheSlotCutsLooseGoesWithTheCutout) {
    const tag_t strip = PlateFx::MakeBody([] {
        QG_AXIS2_sf_t frame = {{-0.1, 0.5, 0.190}, {0, 1, 0}, {1, 0, 0}};
        tag_t b = NULL_TAG;
        QG_BODY_create_solid_block(0.4, 0.060, 0.010, &frame, &b);
        return b;
    });
    ASSERT_EQ(Commit({strip}, {bars[0]}).size(), 1u);
    const double kept = 280.0 * 60.0 * kPlateThickness;
    struct Face {
        int label;
        std::string type, size;
        bool operator==(const Face& o) const { return label == o.label && type == o.type && size == o.size; }
        bool operator<(const Face& o) const { return label < o.label; }
    };
    auto faces = [](tag_t kernelBody) {
        std::vector<Face> out;
        for (tag_t f : PlateFx::KernelFaces(kernelBody)) {
            FEATURE_RECORD* owner = nullptr;
            const int n = FREF_ask_face_label_of_face(f, &owner, nullptr);
            const tag_t host = TOPOL_ask_object_of_kernel(f);
            UString type, size;
            if (host) {
                Vemo::Ship::SHIP_UTILS_GetAttributeValue(host, "VUZ_TYPE", &type);
                Vemo::Ship::SHIP_UTILS_GetAttributeValue(host, "VUZ_SIZE", &size);
            }
            out.push_back({owner ? n : -1, type.str(), size.str()});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    auto check = [&](tag_t kernelBody, const std::vector<Face>& expected) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(kernelBody, &box);
        EXPECT_NEAR(box.coord[0] * 1000.0, -300.0, 1e-6);
        EXPECT_NEAR(box.coord[3] * 1000.0, -20.0, 1e-6);
        EXPECT_NEAR(PlateFx::VolumeMm3(kernelBody), kept, 1e-6 * kept);
        EXPECT_EQ(PlateFx::KernelFaces(kernelBody).size(), 6u);
        if (!expected.empty()) {
            const std::vector<Face> now = faces(kernelBody);
            EXPECT_TRUE(now == expected);
        }
    };
    const std::vector<Face> made = faces(SOLID_ask_kernel_body(strip));
    check(SOLID_ask_kernel_body(strip), {});
    FEATURE_RECORD* stripRecord = PlateFx::RecordOfBody(strip);
    FREC_mark_out_of_date(stripRecord);
    ASSERT_EQ(UPDATE_do_update(), 0);
    check(SOLID_ask_kernel_body(strip), made);

    const std::string file = (dir / "strip.prt").string();
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    ASSERT_EQ(Cutouts().size(), 1u);
    FEATURE_RECORD* reopened = nullptr;
    // The strip is the body that starts at x = -300.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))) {
        QG_BOX_t box{};
        if (FREC_ask_kernel_body(r) && QG_TOPOL_find_box(FREC_ask_kernel_body(r), &box) == 0 &&
            std::fabs(box.coord[0] + 0.3) < 1e-9)
            reopened = r;
    }
    ASSERT_NE(reopened, nullptr);
    check(FREC_ask_kernel_body(reopened), made);
    FREC_mark_out_of_date(reopened);
    ASSERT_EQ(UPDATE_do_update(), 0);
    check(FREC_ask_kernel_body(reopened), made);
    for (FEATURE_RECORD* c : Cutouts()) EXPECT_FALSE(FREC_ask_state(c) & Vemo::FREC_STATE_FAILED);
}

// A face of the plate as the target: the cutout cuts the plate the face
// belongs to, counts the face's feature among its parents, and registers
// itself on the profile's body only.
TEST_F(ProfileCutoutFeature, AFaceTargetCutsItsBody) {
    const tag_t face = PlateFx::FaceFacing(plate, 0, -1, 0);
    const tag_t faceRef = MOD_UI_ask_fref_of_disp_entity(face);
    FEATURE_RECORD* record = HandMadeCutout(faceRef, bars[0], 1);
    auto* parms = static_cast<ProfileCutoutParms*>(record->GetParms());
    parms->PostLoad(record);
    const tag_t plateRef = BREF_ask_bref_of_eidbody(plate);
    auto users = [](tag_t bref) {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* r : BREF_ask_all_frecs_of_bref(bref)) out.push_back(OM_ask_object_tag(r));
        return out;
    };
    const tag_t self = OM_ask_object_tag(record);
    const std::vector<tag_t> profileUsers = users(BREF_ask_bref_of_eidbody(bars[0]));
    EXPECT_NE(std::find(profileUsers.begin(), profileUsers.end(), self), profileUsers.end());
    const std::vector<tag_t> plateUsers = users(plateRef);
    EXPECT_EQ(std::find(plateUsers.begin(), plateUsers.end(), self), plateUsers.end());

    const std::vector<tag_t> parents = FREC_ask_parents(record);
    EXPECT_NE(std::find(parents.begin(), parents.end(), OM_ask_object_tag(PlateFx::RecordOfBody(plate))),
              parents.end());
    EXPECT_NE(std::find(parents.begin(), parents.end(), faceRef), parents.end());

    const double before = PlateFx::VolumeMm3(KernelPlate());
    ASSERT_EQ(CM_include_frec(record, true), 0);
    ASSERT_EQ(CM_apply_frec(record, true), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR((before - PlateFx::VolumeMm3(KernelPlate())) / (SteelFx::kSlotOutlineArea * kPlateThickness), 1.0, 1e-6);
}

// A record with two slaves has no sketch to cut with, and neither its
// validation nor its texts touch anything.
TEST_F(ProfileCutoutFeature, TwoSlavesGiveNoSketchAndNoTexts) {
    FEATURE_RECORD* record = HandMadeCutout(BREF_ask_bref_of_eidbody(plate), bars[0], 2);
    auto* parms = static_cast<ProfileCutoutParms*>(record->GetParms());
    EXPECT_EQ(ProfileCutoutParms::AskSpreadsheetSlave(record), nullptr);
    // Without a sketch the maker has no curves to make a tool of.
    int body = 0;
    EXPECT_EQ(PlateFx::CodeOf([&] { parms->CreateBody(record, 0, &body); }), 670461);
    EXPECT_EQ(FREC_ask_tool_body(record), NULL_TAG);

    Vemo::Ship::SHIP_UTILS_SetAttributeValue(bars[0], "VUZ_SIZE", UString("FB250x14"));
    std::vector<UString> names{UString("Profile_Size_Ref"), UString("CLEARANCE")};
    std::vector<UString> values{UString("FB200x12"), UString("2")};
    parms->ValidateAndUpdateParameters(names, values, nullptr);
    EXPECT_EQ(values[0].str(), "FB200x12");
    EXPECT_EQ(values[1].str(), "2");

    FREC_add_entities_to_feature_tag(record, PlateFx::KernelFaces(KernelPlate()));
    parms->AssignAttributes({}, record);
    for (tag_t face : FREC_ask_top_faces(record)) EXPECT_EQ(PlateFx::HostString(face, "VUZ_TYPE"), "<none>");
}

// An update that cannot make the hole keeps the reason on the record: a
// target or profile that names nothing any more.
TEST_F(ProfileCutoutFeature, UpdateFailuresStayAsTheRecordsDiagnostic) {
    struct Case {
        const char* what;
        bool target;
        int code;
    } cases[] = {{"no target", true, 3686574}, {"no profile", false, 3686575}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<FEATURE_RECORD*> cutouts = Commit({plate}, {bars[0]});
        ASSERT_EQ(cutouts.size(), 1u);
        auto* parms = static_cast<ProfileCutoutParms*>(cutouts[0]->GetParms());
        if (c.target)
            parms->SetTargetObject(nullptr);
        else
            parms->SetProfileBody(nullptr);
        FREC_mark_out_of_date(cutouts[0]);
        UPDATE_do_update();
        EXPECT_TRUE(FREC_ask_state(cutouts[0]) & Vemo::FREC_STATE_FAILED);
        bool logged = false;
        for (const Vemo::Diagnostic::Entry& d : Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(cutouts[0])))
            logged = logged || d.code == c.code;
        EXPECT_TRUE(logged);
    }
}

// A plate of a part other than the work part: the commit makes a clone in
// the plate's part, whose commit makes the cutout there, and the work part
// is the work part again afterwards.
TEST_F(ProfileCutoutFeature, APlateOfAnotherPartIsCutThroughACloneMadeThere) {
    const double before = PlateFx::VolumeMm3(KernelPlate());
    Vemo::PART_part* other = PlateFx::NewPart((dir / "other").string());
    ASSERT_EQ(CONTEXT_ask_work_part(), other);
    BuilderPtr b = NewBuilder({plate}, {bars[0]});
    JAX_commit_builder(b.get());
    EXPECT_EQ(CONTEXT_ask_work_part(), other);
    auto cutoutsOf = [](Vemo::PART_part* p) {
        std::size_t n = 0;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(p)))
            if (r->GetParms() && r->GetParms()->GetClassId() == Vemo::Ship::ProfileCutoutParmsClassId) ++n;
        return n;
    };
    EXPECT_EQ(cutoutsOf(part), 1u);
    EXPECT_EQ(cutoutsOf(other), 0u);
    EXPECT_NEAR((before - PlateFx::VolumeMm3(KernelPlate())) / (SteelFx::kSlotOutlineArea * kPlateThickness), 1.0, 1e-6);
}

// A commit whose profile cannot be had names it: a profile gone before a
// new cutout is made, and an edit whose profile selection was emptied.
// Nothing is made or changed.
TEST_F(ProfileCutoutFeature, AProfileThatCannotBeHadFailsTheCommitWithItsText) {
    std::vector<FEATURE_RECORD*> cutouts = Commit({plate}, {bars[0]});
    ASSERT_EQ(cutouts.size(), 1u);
    const double volume = PlateFx::VolumeMm3(KernelPlate());
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size();
    auto commitText = [](ProfileCutoutBuilder* b, int* code) {
        FEATURE_RECORD* made = nullptr;
        try {
            b->commit_feature(&made);
        } catch (Vemo::Error::Exception& e) {
            *code = e.askCode();
            std::string text = e.askText();
            e.Acknowledge();
            return text;
        }
        *code = 0;
        return std::string("(committed)");
    };
    BuilderPtr edit = NewBuilder({}, {}, cutouts[0]);
    edit->GetProfileBodies()->Clear();
    int code = 0;
    EXPECT_EQ(commitText(edit.get(), &code), "Part of profile body could not be loaded");
    EXPECT_EQ(code, 3686575);

    BuilderPtr create = NewBuilder({plate}, {bars[1]});
    Vemo::OM::OM_delete_object(Vemo::OM::TAG_ask_pointer_of_tag(bars[1]));
    EXPECT_EQ(commitText(create.get(), &code), "Part of profile body could not be loaded");
    EXPECT_EQ(code, 3686575);

    EXPECT_EQ(Cutouts().size(), 1u);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size(), records);
    EXPECT_DOUBLE_EQ(PlateFx::VolumeMm3(KernelPlate()), volume);
}

// What a row of cutouts left on the plate, exactly: its volume and number
// of faces, and for each cutout the faces it names, each by its label, its
// texts, its slot type and a point on it (the faces of the plate labelled by
// the cutout).
struct ProfileHoleFace {
    FREF_face_label_t label;
    std::string type, size, slot;
    long long at[3];
    auto Key() const {
        return std::tie(label.stamp, label.number, label.piece, type, size, slot, at[0], at[1], at[2]);
    }
    bool operator<(const ProfileHoleFace& o) const { return Key() < o.Key(); }
    bool operator==(const ProfileHoleFace& o) const { return Key() == o.Key(); }
};
struct ProfileHoleRow {
    long long volume;  // mm3
    std::size_t faces;
    std::vector<std::vector<ProfileHoleFace>> made;
    bool operator==(const ProfileHoleRow& o) const {
        return volume == o.volume && faces == o.faces && made == o.made;
    }
};

ProfileHoleRow RowOfHoles(tag_t kernelPlate) {
    ProfileHoleRow row;
    row.volume = std::llround(PlateFx::VolumeMm3(kernelPlate));
    const std::vector<tag_t> faces = PlateFx::KernelFaces(kernelPlate);
    row.faces = faces.size();
    const std::vector<FEATURE_RECORD*> cutouts = Cutouts();
    row.made.resize(cutouts.size());
    for (tag_t k : faces) {
        FEATURE_RECORD* by = nullptr;
        FREF_ask_face_label_of_face(k, &by, nullptr);
        const auto i = std::find(cutouts.begin(), cutouts.end(), by) - cutouts.begin();
        if (!by || i == static_cast<long>(cutouts.size())) continue;
        const tag_t face = TOPOL_ask_object_of_kernel(k);
        ProfileHoleFace f{FREF_ask_face_label(k), PlateFx::HostString(face, "VUZ_TYPE"),
                          PlateFx::HostString(face, "VUZ_SIZE"), "", {}};
        for (const Vemo::Attr::UserAttribute& a : Vemo::Attr::GetUserAttributes(face))
            if (a.title.str() == "SLOT_TYPE") f.slot = a.category.str() + (a.locked ? " locked" : " open");
        double point[3], normal[3];
        EXPECT_TRUE(MODL_ask_face_point_and_normal(k, point, normal));
        for (int j = 0; j < 3; ++j) f.at[j] = std::llround(point[j] * 1e7);
        row.made[i].push_back(f);
    }
    for (std::vector<ProfileHoleFace>& m : row.made) std::sort(m.begin(), m.end());
    return row;
}

// The row with its labels' time stamps left out: a row made by one commit
// numbers its records otherwise than a row made by a commit per bar. Each
// face still counts only with the cutout whose label it carries.
ProfileHoleRow Unstamped(ProfileHoleRow row) {
    for (std::vector<ProfileHoleFace>& made : row.made) {
        for (ProfileHoleFace& f : made) f.label.stamp = 0;
        std::sort(made.begin(), made.end());
    }
    return row;
}

// Five bars through the plate, each committed (and so cut) on its own.
class ProfileCutoutRow : public ProfileCutoutFeature {
protected:
    static constexpr double kRowAt[] = {-300.0, -100.0, 100.0, 300.0, 500.0};
    void MakeRow() {
        for (double x : kRowAt) {
            row.push_back(SteelFx::SizedFlatBar(x));
            ASSERT_EQ(Commit({plate}, {row.back()}).size(), row.size());
        }
    }
    std::vector<tag_t> CutoutTags() const {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* c : Cutouts()) out.push_back(OM_ask_object_tag(c));
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<tag_t> Sorted(std::vector<tag_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<tag_t> row;
};

// The update that rebuilds the plate cuts every cutout's slot in one
// boolean; the plate is the one the cutouts cut one by one when they were
// committed, face by face: each cutout's faces with its labels, texts and
// slot type, where each cut them. So it is on the reopened part and after
// its own update.
TEST_F(ProfileCutoutRow, AnUpdateCutsTheRowTogetherAsTheCommitsCutItOneByOne) {
    const double whole = PlateFx::VolumeMm3(KernelPlate());
    MakeRow();
    const ProfileHoleRow oneByOne = RowOfHoles(KernelPlate());
    ASSERT_NEAR(whole - oneByOne.volume, 5 * SteelFx::kSlotOutlineArea * kPlateThickness, 1.0);
    for (const std::vector<ProfileHoleFace>& made : oneByOne.made) {
        ASSERT_FALSE(made.empty());
        for (const ProfileHoleFace& f : made) {
            EXPECT_EQ(f.type, "PROFILECUTOUT");
            EXPECT_EQ(f.size, "SLOT");
            EXPECT_EQ(f.slot, "Object Attributes locked");
        }
    }
    FEATURE_RECORD* plateRecord = PlateFx::RecordOfBody(plate);
    FREC_mark_out_of_date(plateRecord);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Sorted(Vemo::Update::AskLastReport().cutTogether), CutoutTags());
    EXPECT_TRUE(RowOfHoles(KernelPlate()) == oneByOne);
    for (tag_t f : PlateFx::KernelFaces(KernelPlate()))
        EXPECT_EQ(Vemo::Ship::SHIP_PROFILE_CUTOUT_ask_temp_attribute(f, false), NULL_TAG);

    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(cm);
    const std::size_t at = std::find(history.begin(), history.end(), plateRecord) - history.begin();
    const std::string file = (dir / "row.prt").string();
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    ASSERT_EQ(FREC_ask_all_frecs_of_part(cm).size(), history.size());
    plateRecord = FREC_ask_all_frecs_of_part(cm)[at];
    EXPECT_TRUE(RowOfHoles(FREC_ask_kernel_body(plateRecord)) == oneByOne);
    FREC_mark_out_of_date(plateRecord);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Sorted(Vemo::Update::AskLastReport().cutTogether), CutoutTags());
    EXPECT_TRUE(RowOfHoles(FREC_ask_kernel_body(plateRecord)) == oneByOne);
}

// One commit of the whole row leaves its cutouts to its one update, which
// builds each once and cuts them in one boolean: the plate is the one that a
// commit per bar makes, face by face (labels, texts, slot types, where each
// cutout cut), on the open part and on the reopened one.
TEST_F(ProfileCutoutRow, OneCommitOfTheRowCutsItOnceAsACommitPerBarDoes) {
    MakeRow();
    const ProfileHoleRow oneByOne = RowOfHoles(KernelPlate());
    PART_close_all();

    NewPartWithPlate("together");
    row.clear();
    for (double x : kRowAt) row.push_back(SteelFx::SizedFlatBar(x));
    // The builder's own commit, so that the last update is its update.
    NewBuilder({plate}, row)->commit();
    ASSERT_EQ(Cutouts().size(), row.size());
    const Vemo::Update::Report& report = Vemo::Update::AskLastReport();
    EXPECT_EQ(Sorted(report.cutTogether), CutoutTags());
    for (tag_t c : CutoutTags()) EXPECT_EQ(std::count(report.rebuilt.begin(), report.rebuilt.end(), c), 1);
    EXPECT_TRUE(Unstamped(RowOfHoles(KernelPlate())) == Unstamped(oneByOne));
    for (tag_t f : PlateFx::KernelFaces(KernelPlate()))
        EXPECT_EQ(Vemo::Ship::SHIP_PROFILE_CUTOUT_ask_temp_attribute(f, false), NULL_TAG);

    const std::string file = (dir / "together.prt").string();
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    ASSERT_EQ(Cutouts().size(), row.size());
    const tag_t reopened = static_cast<ProfileCutoutParms*>(Cutouts()[0]->GetParms())->AskTargetEntity();
    EXPECT_TRUE(Unstamped(RowOfHoles(SOLID_ask_kernel_body(reopened))) == Unstamped(oneByOne));
}

// A cutout in the row that cannot be made (its profile names nothing any
// more) fails with its own code and keeps it as its diagnostic; the others
// cut their holes together, as they would one by one.
TEST_F(ProfileCutoutRow, ACutoutThatCannotBeMadeFailsAloneWithItsOwnCode) {
    MakeRow();
    const ProfileHoleRow expected = RowOfHoles(KernelPlate());
    const double whole = PlateFx::VolumeMm3(KernelPlate()) + 5 * SteelFx::kSlotOutlineArea * kPlateThickness;
    std::vector<FEATURE_RECORD*> cutouts = Cutouts();
    static_cast<ProfileCutoutParms*>(cutouts[2]->GetParms())->SetProfileBody(nullptr);
    FREC_mark_out_of_date(PlateFx::RecordOfBody(plate));
    EXPECT_EQ(UPDATE_do_update(), 3686575);
    EXPECT_EQ(Vemo::Update::AskLastReport().failed, std::vector<tag_t>{OM_ask_object_tag(cutouts[2])});
    EXPECT_TRUE(FREC_ask_state(cutouts[2]) & Vemo::FREC_STATE_FAILED);
    bool logged = false;
    for (const Vemo::Diagnostic::Entry& d : Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(cutouts[2])))
        logged = logged || d.code == 3686575;
    EXPECT_TRUE(logged);
    const ProfileHoleRow after = RowOfHoles(KernelPlate());
    EXPECT_NEAR(whole - after.volume, 4 * SteelFx::kSlotOutlineArea * kPlateThickness, 1.0);
    EXPECT_EQ(after.faces, expected.faces - expected.made[2].size());
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(after.made[i] == expected.made[i]) << i;
}

}  // namespace
