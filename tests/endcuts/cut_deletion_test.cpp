// Every kind of cut deleted from a part: its slaves go with it, and the
// body it cut has its material back after the next update, exactly, also
// when the part is saved, opened again and rebuilt in full. A cut whose
// profile is deleted under it fails its next update and is saved failed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_Cutout2Builder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ProfileCutoutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "steel_fixtures.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::UString;

namespace {

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fabs(b); }

// A part holding a marked flat bar 200 x 12 x 1000 of size "FB200x12" (x
// 0..12, z 0..200, y 0..1000, its end towards +y), a plate 1000 x 1000 x
// 10 the bar runs through (x -400..600, y 500..510, z -400..600) and a plate 1000 x 1000 x 10 away
// from both (z 2000..2010) with two lines crossing on its top, and the
// libraries every cut takes its shape from.
class CutDeletion : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        dir = fs::temp_directory_path() / ("cut_deletion_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        SteelFx::WriteCutoutsLibrary(dir.string());
        PlateFx::NewPart((dir / "cuts").string());
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        bar = SteelFx::SizedFlatBar(0);
        pierced = PlateFx::MakeBody([] {
            QG_AXIS2_sf_t frame = {{0.1, 0.5, 0.1}, {0, 1, 0}, {1, 0, 0}};
            tag_t b = NULL_TAG;
            QG_BODY_create_solid_block(1.0, 1.0, 0.010, &frame, &b);
            return b;
        });
        plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 1000, 10, 2000); }, true);
        const double a[3] = {0, 500, 2010}, b[3] = {1000, 500, 2010}, c[3] = {500, 0, 2010}, d[3] = {500, 1000, 2010};
        line1 = CURVE_create_line(a, b);
        line2 = CURVE_create_line(c, d);
        // The older cuts' libraries: a notch for the end and a rectangle for
        // the hole, in the groups they are looked up in.
        notch = SteelFx::NotchSketch(cm, 20, 60, "30", "2");
        Library("RAREVIRE_ENDCUT_LIB", notch, "NOTCH");
        rectangle = SteelFx::RectangleSketch(cm, 300, 200);
        Library("RAREVIRE_CUTOUT_LIB", rectangle, "RECTANGULAR");
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetCutoutsLibrary();
        fs::remove_all(dir);
    }
    void Library(const char* group, tag_t sketch, const char* name) {
        FEATURE_RECORD* feature = SKETCH_ask_feature(sketch);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(feature), "SKETCH_NAME", UString(name));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(sketch, "SKETCH_NAME", UString(name));
        FSET_create_group(cm, group, 1, &feature);
    }
    static tag_t PartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }

    // The cuts, each made as its builder (or the host, for the end cut
    // record) makes it; the cut record.
    FEATURE_RECORD* EndCut() {
        FEATURE_RECORD* r = SteelFx::NewEndCut(PlateFx::FaceFacing(bar, 0, 1, 0),
                                               PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1}), 2, "1", "10");
        FREC_add_slave_feature(FREC_ask_slave_features(r)[0], SKETCH_ask_feature(notch), false);
        CM_include_frec(r, true);
        EXPECT_EQ(CM_apply_frec(r, true), 0);
        return r;
    }
    FEATURE_RECORD* OlderEndCut() {
        SteelFx::BuilderPtr<Vemo::ShipJA::ShipEndCutBuilder> b(
            Vemo::ShipJA::ShipEndCutBuilderFactory::Create(cm, nullptr));
        b->GetSelectTargetFace()->SetValue(PlateFx::FaceFacing(bar, 0, 1, 0));
        b->GetSelectEdge()->SetValue(PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1}));
        Vemo::ShipJA::EndCutBlockBuilder* block = b->GetEndCutBlockBuilder();
        block->GetSketchBlock()->SetSketchTag(notch);
        block->GetSketchBlock()->SetExpressions();
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(b->commit_feature(&r), 0);
        return r;
    }
    FEATURE_RECORD* Cutout() {
        SteelFx::BuilderPtr<Vemo::ShipJA::Cutout2Builder> b(Vemo::ShipJA::Cutout2BuilderFactory::Create(cm, nullptr));
        b->GetSelectTargetFace()->SetValue(PlateFx::FaceFacing(plate, 0, 0, 1));
        b->GetSelectLine1()->SetValue(line1);
        b->GetSelectLine2()->SetValue(line2);
        EXP_edit_exp(NULL_TAG, b->GetLinearOffset1(), "100");
        EXP_edit_exp(NULL_TAG, b->GetLinearOffset2(), "200");
        b->GetSketchBlock()->SetContextEntity(plate);
        b->GetSketchBlock()->SetSectionType(b->GetSketchBlock()->FindSectionType(UString("RECTANGULAR")));
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(b->commit_feature(&r), 0);
        return r;
    }
    FEATURE_RECORD* OlderCutout() {
        SteelFx::BuilderPtr<Vemo::ShipJA::CutoutBuilder> b(Vemo::ShipJA::CutoutBuilderFactory::Create(cm, nullptr));
        b->GetSelectTargetFace()->SetValue(PlateFx::FaceFacing(plate, 0, 0, 1));
        b->GetSelectLine1()->SetValue(line1);
        b->GetSelectLine2()->SetValue(line2);
        EXP_edit_exp(PartTag(), b->GetLinearOffset1(), "100");
        EXP_edit_exp(PartTag(), b->GetLinearOffset2(), "200");
        b->GetSketchBlock()->SetSketchTag(rectangle);
        b->GetSketchBlock()->SetExpressions();
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(b->commit_feature(&r), 0);
        return r;
    }
    FEATURE_RECORD* ProfileCutout() {
        SteelFx::BuilderPtr<Vemo::ShipJA::ProfileCutoutBuilder> b(
            Vemo::ShipJA::ProfileCutoutBuilderFactory::Create(cm, nullptr));
        b->SetDistanceTolerance(0.0254);
        b->SetAngularTolerance(0.5);
        b->GetTargetObjects()->Add(pierced);
        b->GetProfileBodies()->Add(bar);
        JAX_commit_builder(b.get());
        std::vector<FEATURE_RECORD*> made = SteelFx::RecordsOfClass(Vemo::Ship::ProfileCutoutParmsClassId);
        return made.empty() ? nullptr : made.back();
    }

    // The position in the history of the record that built the body: the
    // same after the part is opened again.
    int BuilderIndex(tag_t body) const {
        const std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(cm);
        return static_cast<int>(std::find(all.begin(), all.end(), PlateFx::RecordOfBody(body)) - all.begin());
    }
    static double VolumeOfBuilder(int index) {
        const std::vector<FEATURE_RECORD*> all =
            FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()));
        return PlateFx::VolumeMm3(FREC_ask_kernel_body(all.at(static_cast<std::size_t>(index))));
    }

    fs::path dir;
    Vemo::CM_part* cm = nullptr;
    tag_t bar = NULL_TAG, pierced = NULL_TAG, plate = NULL_TAG, line1 = NULL_TAG, line2 = NULL_TAG;
    tag_t notch = NULL_TAG, rectangle = NULL_TAG;
};

// Made, deleted, updated: the body is the uncut one again, the cut's slaves
// are gone; saved and opened again it stays so, and a full rebuild (every
// record out of date) does not bring the cut back.
TEST_F(CutDeletion, ADeletedCutGivesItsMaterialBack) {
    struct Case {
        const char* name;
        FEATURE_RECORD* (CutDeletion::*make)();
        bool onBar;    // the bar, else a plate
        bool pierced;  // the plate the bar runs through, else the one with the lines
    };
    const Case cases[] = {
        {"end cut", &CutDeletion::EndCut, true, false},
        {"older end cut", &CutDeletion::OlderEndCut, true, false},
        {"cutout", &CutDeletion::Cutout, false, false},
        {"older cutout", &CutDeletion::OlderCutout, false, false},
        {"profile cutout", &CutDeletion::ProfileCutout, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const tag_t target = c.onBar ? bar : c.pierced ? pierced : plate;
        const double uncut = PlateFx::VolumeMm3(SOLID_ask_kernel_body(target));
        const int builder = BuilderIndex(target);
        FEATURE_RECORD* cut = (this->*c.make)();
        ASSERT_NE(cut, nullptr);
        ASSERT_LT(PlateFx::VolumeMm3(SOLID_ask_kernel_body(target)), uncut - 1);
        std::vector<tag_t> slaves;
        for (FEATURE_RECORD* s : FREC_ask_slave_features(cut)) slaves.push_back(OM_ask_object_tag(s));
        const int classId = cut->GetParms()->GetClassId();

        FREC_delete_features({cut});
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_TRUE(Near(VolumeOfBuilder(builder), uncut)) << VolumeOfBuilder(builder) << " for " << uncut;
        EXPECT_TRUE(SteelFx::RecordsOfClass(classId).empty());
        for (tag_t s : slaves) EXPECT_EQ(TAG_ask_pointer_of_tag(s), nullptr) << "slave " << s << " stayed";

        const std::string file = (dir / "deleted.prt").string();
        PART_save_as(CONTEXT_ask_work_part(), file);
        PART_close_all();
        ASSERT_NE(PART_open(file), nullptr);
        EXPECT_TRUE(Near(VolumeOfBuilder(builder), uncut)) << VolumeOfBuilder(builder) << " for " << uncut;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part())))
            FREC_mark_out_of_date(r);
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_TRUE(Near(VolumeOfBuilder(builder), uncut)) << VolumeOfBuilder(builder) << " for " << uncut;
    }
}

// The bar deleted under its end cut: the end cut has nothing to cut, so
// its next update fails with a diagnostic, and it is saved failed.
TEST_F(CutDeletion, ACutWhoseProfileIsDeletedFailsItsUpdate) {
    FEATURE_RECORD* cut = EndCut();
    ASSERT_NE(cut, nullptr);
    ASSERT_FALSE(FREC_ask_state(cut) & Vemo::FREC_STATE_FAILED);
    FREC_delete_features({PlateFx::RecordOfBody(bar)});
    EXPECT_EQ(UPDATE_do_update(), 3686151);
    EXPECT_TRUE(FREC_ask_state(cut) & Vemo::FREC_STATE_FAILED);
    EXPECT_FALSE(Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(cut)).empty());

    const std::string file = (dir / "orphan.prt").string();
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    const std::vector<FEATURE_RECORD*> cuts = SteelFx::EndCuts();
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_TRUE(FREC_ask_state(cuts[0]) & Vemo::FREC_STATE_FAILED);
}

}  // namespace
