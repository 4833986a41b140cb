// Cutouts on a plate face: a library rectangle placed by two lines and
// offsets or by a coordinate system, cut through a 10 mm plate by the
// cutout's slave extrusion, its faces stamped with the manufacturing texts;
// what an invalid placement leaves; previews; a face of another part
// committed through a clone there; and commits that fail and leave nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_Cutout2Builder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Cutout2Parms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "steel_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::Ship::Cutout2Parms;
using Vemo::ShipJA::Cutout2Builder;
using Vemo::ShipJA::Cutout2BuilderFactory;

namespace {

const char* const kPlacementText = "LINEAR_OFFSET1 = 100.00, LINEAR_OFFSET2 = 200.00, ANGULAR_DIMENSION =  0.00, ";

std::vector<FEATURE_RECORD*> Cutouts(Vemo::PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (r->GetParms() && r->GetParms()->GetClassId() == Vemo::Ship::Cutout2ParmsClassId) out.push_back(r);
    return out;
}

Cutout2Parms* ParmsOf(FEATURE_RECORD* record) { return static_cast<Cutout2Parms*>(record->GetParms()); }

// Volume (mm3) and centre (mm) of a kernel body.
void MassOf(tag_t kernelBody, double* volume, double centre[3]) {
    double amount = 0, mass = 0, c[3] = {0, 0, 0};
    QG_TOPOL_eval_mass_props(1, &kernelBody, 1.0, nullptr, &amount, &mass, c, nullptr, nullptr);
    *volume = amount * 1e9;
    for (int i = 0; i < 3; ++i) centre[i] = c[i] * 1000.0;
}

class Cutout2Test : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        dir = fs::temp_directory_path() / ("cutout2_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        SteelFx::WriteEndCutLibrary(dir.string());
        work = PlateFx::NewPart((dir / "cutout").string());
        MakePlate();
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
        fs::remove_all(dir);
    }
    // A plate 1000 x 1000 x 10 (x, y 0..1000, z 0..10) with two lines on its
    // top crossing at (500, 500, 10): line 1 along x, line 2 along y.
    void MakePlate() {
        plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 1000, 10); }, true);
        top = PlateFx::FaceFacing(plate, 0, 0, 1);
        const double a[3] = {0, 500, 10}, b[3] = {1000, 500, 10}, c[3] = {500, 0, 10}, d[3] = {500, 1000, 10};
        line1 = CURVE_create_line(a, b);
        line2 = CURVE_create_line(c, d);
    }
    SteelFx::BuilderPtr<Cutout2Builder> NewBuilder(FEATURE_RECORD* edit = nullptr) {
        return SteelFx::BuilderPtr<Cutout2Builder>(
            Cutout2BuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), edit));
    }
    // Face, lines, offsets 100 and 200 and the rectangle.
    void Fill(Cutout2Builder* b, tag_t face, tag_t l1, tag_t l2) {
        b->GetSelectTargetFace()->SetValue(face);
        b->GetSelectLine1()->SetValue(l1);
        b->GetSelectLine2()->SetValue(l2);
        EXP_edit_exp(NULL_TAG, b->GetLinearOffset1(), "100");
        EXP_edit_exp(NULL_TAG, b->GetLinearOffset2(), "200");
        b->GetSketchBlock()->SetContextEntity(plate);
        b->GetSketchBlock()->SetSectionType(b->GetSketchBlock()->FindSectionType(Vemo::UString("RECTANGULAR")));
    }
    FEATURE_RECORD* Commit(Cutout2Builder* b) {
        FEATURE_RECORD* made = nullptr;
        EXPECT_EQ(b->commit_feature(&made), 0);
        return made;
    }
    double PlateVolume() {
        double v = 0, c[3];
        MassOf(SOLID_ask_kernel_body(plate), &v, c);
        return v;
    }

    fs::path dir;
    Vemo::PART_part* work = nullptr;
    tag_t plate = NULL_TAG, top = NULL_TAG, line1 = NULL_TAG, line2 = NULL_TAG;
};

// Two lines and offsets 100 and 200: one cutout with its spreadsheet and
// extrusion slaves; the 300 x 200 rectangle is cut through the plate with
// its centre where the placement puts the sketch's origin; the extrusion
// runs from -depth to 2 x depth, the depth raised from the plate's 10 to
// the sketch's 300; every hole face carries the texts.
TEST_F(Cutout2Test, TwoLinesAndOffsetsCutTheRectangleWhereThePlacementPutsIt) {
    double v0 = 0, c0[3];
    MassOf(SOLID_ask_kernel_body(plate), &v0, c0);
    auto b = NewBuilder();
    Fill(b.get(), top, line1, line2);
    FEATURE_RECORD* cut = Commit(b.get());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(Cutouts(work), std::vector<FEATURE_RECORD*>{cut});
    EXPECT_STREQ(FREC_ask_name(cut).str().c_str(), "Cutout");
    Cutout2Parms* parms = ParmsOf(cut);
    ASSERT_NE(parms->GetSlaveSpreadsheet(), nullptr);
    FEATURE_RECORD* extrude = parms->GetSlaveExtrudeFrec();
    ASSERT_NE(extrude, nullptr);
    EXPECT_NE(parms->GetSlaveSketch(), NULL_TAG);

    double v1 = 0, c1[3];
    MassOf(SOLID_ask_kernel_body(plate), &v1, c1);
    EXPECT_NEAR(v1, v0 - 300.0 * 200 * 10, 1e-6 * v0);
    // The centre of what the cut took.
    double hole[3];
    for (int i = 0; i < 3; ++i) hole[i] = (v0 * c0[i] - v1 * c1[i]) / (v0 - v1);
    Vemo::Math::Vector3 x, y, z;
    Vemo::Math::Point3 origin;
    double depth = 0, offset = 0;
    tag_t body = NULL_TAG;
    SHIP_CUTOUT_find_sketch_translation_face2lines(top, line1, line2, 100, 200, 0, true, parms->GetSlaveSketch(), &x,
                                                   &y, &z, &origin, &depth, &offset, &body);
    EXPECT_NEAR(hole[0], origin.x, 1e-6);
    EXPECT_NEAR(hole[1], origin.y, 1e-6);

    EXTRUDE_limit_s limits[2];
    bool symmetric = true;
    EXTRUDE_ask_limits(EXTRUDE_ask_parms(extrude), limits, &symmetric);
    // Measured through the plate where the hole goes, before it is cut: from
    // its far side, 10 below the face, the depth raised to the sketch's 300.
    EXPECT_EQ(limits[0].distance_text, "-310.000000");
    EXPECT_EQ(limits[1].distance_text, "590.000000");

    std::vector<tag_t> faces = FREC_ask_top_faces(extrude);
    ASSERT_EQ(faces.size(), 4u);
    for (tag_t f : faces) {
        EXPECT_EQ(PlateFx::HostString(f, "VUZ_TYPE"), "CUTOUT");
        EXPECT_EQ(PlateFx::HostString(f, "VUZ_SIZE"), "RECTANGULAR");
        // The library row has no parameter workbook: the placement alone.
        EXPECT_EQ(PlateFx::HostString(f, "VUZ_PARAMETER"), kPlacementText);
    }
}


// The texts follow the spreadsheet feature's sketch and the three values;
// without exactly one spreadsheet slave and one extrusion slave nothing is
// stamped.
TEST_F(Cutout2Test, TextsFollowTheSketchAndTheValuesAndNeedOneSlaveOfEach) {
    struct Case {
        const char* what;
        int sheets;
        const char *offset1, *offset2, *angle;
        const char* type;
        const char* parameter;
    };
    const Case cases[] = {
        {"no sketch, all zero", 1, "0", "0", "0", "CUTOUT", ""},
        {"no sketch, one offset", 1, "0", "5", "0", "CUTOUT",
         "LINEAR_OFFSET1 =  0.00, LINEAR_OFFSET2 =  5.00, ANGULAR_DIMENSION =  0.00, "},
        {"no sketch, an angle", 1, "0", "0", "12.5", "CUTOUT",
         "LINEAR_OFFSET1 =  0.00, LINEAR_OFFSET2 =  0.00, ANGULAR_DIMENSION = 12.50, "},
        {"two spreadsheet slaves", 2, "0", "5", "0", "<none>", "<none>"},
    };
    const tag_t partTag = OM_ask_object_tag(work);
    Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(work);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(CM_create_frec(cm, Vemo::Ship::Cutout2ParmsClassId, &record), 0);
        Cutout2Parms* parms = ParmsOf(record);
        const std::string suffix = std::to_string(++n);
        parms->SetLinearOffset1(EXP_create_exp(partTag, ("o1_" + suffix).c_str(), c.offset1, nullptr));
        parms->SetLinearOffset2(EXP_create_exp(partTag, ("o2_" + suffix).c_str(), c.offset2, nullptr));
        parms->SetAngularDimension(EXP_create_exp(partTag, ("a_" + suffix).c_str(), c.angle, nullptr));
        for (int i = 0; i < c.sheets; ++i) {
            FEATURE_RECORD* sheet = nullptr;
            ASSERT_EQ(CM_create_frec(cm, Vemo::Ship::SteelFeatureSpreadsheetParmsClassId, &sheet), 0);
            FREC_add_slave_feature(record, sheet, false);
        }
        FEATURE_RECORD* extrude = SteelFx::SquareCut(plate, 150.0 * n, 150);
        FREC_add_slave_feature(record, extrude, false);
        EXPECT_EQ(parms->GetSlaveSketch(), NULL_TAG);
        parms->AssignAttributes(record);
        std::vector<tag_t> faces = FREC_ask_top_faces(extrude);
        ASSERT_EQ(faces.size(), 4u);
        for (tag_t f : faces) {
            EXPECT_EQ(PlateFx::HostString(f, "VUZ_TYPE"), c.type);
            EXPECT_EQ(PlateFx::HostString(f, "VUZ_PARAMETER"), c.parameter);
            EXPECT_EQ(PlateFx::HostString(f, "VUZ_SIZE"), c.sheets == 1 ? "" : "<none>");
        }
    }
}

// A line whose face is gone can place nothing: the update leaves the cut
// where it was and still writes the texts of the values now; a coordinate
// system places the sketch without lines.
TEST_F(Cutout2Test, APlacementThatLostALineLeavesTheCutAndStillStamps) {
    // Line 2 is an edge of another body: its top edge along y at x = 500.
    const tag_t other = PlateFx::MakeBody([] { return PlateFx::FlatPlate(500, 1000, 10); }, true);
    const tag_t edge = PlateFx::EdgeBetween(other, {0, 0, 1}, {1, 0, 0});
    auto b = NewBuilder();
    Fill(b.get(), top, line1, edge);
    FEATURE_RECORD* cut = Commit(b.get());
    ASSERT_NE(cut, nullptr);
    Cutout2Parms* parms = ParmsOf(cut);
    FEATURE_RECORD* extrude = parms->GetSlaveExtrudeFrec();
    ASSERT_NE(extrude, nullptr);
    EXPECT_TRUE(parms->IsPlacementValid());
    double v0 = 0, c0[3];
    MassOf(SOLID_ask_kernel_body(plate), &v0, c0);

    tag_t gone = SOLID_ask_kernel_body(other);
    QG_ENTITY_delete(1, &gone);
    EXPECT_FALSE(parms->IsPlacementValid());
    EXP_edit_exp(NULL_TAG, parms->GetLinearOffset1(), "150");
    FREC_mark_out_of_date(cut);
    EXPECT_EQ(UPDATE_do_update(), 0);
    double v1 = 0, c1[3];
    MassOf(SOLID_ask_kernel_body(plate), &v1, c1);
    EXPECT_NEAR(v1, v0, 1e-6 * v0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c1[i], c0[i], 1e-6);
    EXTRUDE_limit_s limits[2];
    EXTRUDE_ask_limits(EXTRUDE_ask_parms(extrude), limits, nullptr);
    EXPECT_EQ(limits[0].distance_text, "-310.000000");
    EXPECT_EQ(limits[1].distance_text, "590.000000");
    for (tag_t f : FREC_ask_top_faces(extrude))
        EXPECT_EQ(PlateFx::HostString(f, "VUZ_PARAMETER"),
                  "LINEAR_OFFSET1 = 150.00, LINEAR_OFFSET2 = 200.00, ANGULAR_DIMENSION =  0.00, ");

    const double o[3] = {500, 500, 10}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t csys = CSYS_create(o, x, y);
    struct Case {
        const char* what;
        tag_t csys, l1, l2;
        bool valid;
    };
    const Case cases[] = {
        {"coordinate system, no lines", csys, NULL_TAG, NULL_TAG, true},
        {"coordinate system and a lost line", csys, line1, edge, true},
        {"two curves", NULL_TAG, line1, line2, true},
        {"one line", NULL_TAG, line1, NULL_TAG, false},
        {"no lines", NULL_TAG, NULL_TAG, NULL_TAG, false},
    };
    for (const Case& c : cases) {
        parms->SetCoordSystem(c.csys);
        parms->SetLine1(c.l1);
        parms->SetLine2(c.l2);
        EXPECT_EQ(parms->IsPlacementValid(), c.valid) << c.what;
    }
}

// The number of direction objects of the part: every preview aims its
// extrusion with a new one.
int Directions(Vemo::PART_part* part) {
    int n = 0;
    for (Vemo::OM::Object* o : Vemo::OM::OM_ask_partition_objects(PART_ask_partition(part)))
        if (o->GetClassId() == Vemo::DIRRClassId) ++n;
    return n;
}

// The first preview is made, thrown away and made again; later ones once.
// A preview is the tool, and the plate stays as it was.
TEST_F(Cutout2Test, TheFirstPreviewIsMadeTwiceAndNoneCutsThePlate) {
    const double v0 = PlateVolume();
    auto b = NewBuilder();
    Fill(b.get(), top, line1, line2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int before = Directions(work);
        int count = 0;
        int* bodies = nullptr;
        b->PreviewBody(&count, &bodies);
        EXPECT_EQ(Directions(work) - before, round == 0 ? 2 : 1);
        EXPECT_FALSE(b->GetFirstTimePreview());
        ASSERT_EQ(count, 1);
        double v = 0, c[3];
        MassOf(static_cast<tag_t>(bodies[0]), &v, c);
        EXPECT_NEAR(v, 300.0 * 200 * 630, 1e-3);  // from -300 to 1.1 x 300 along the normal
        Vemo::OM::OM_delete_object(Vemo::OM::TAG_ask_pointer_of_tag(TOPOL_ask_object_of_kernel(bodies[0])));
        SM_free(bodies);
    }
    EXPECT_NEAR(PlateVolume(), v0, 1e-6);
    EXPECT_TRUE(Cutouts(work).empty());
}

// A face of another part: the commit makes that part current, clones the
// builder there and commits the clone, which makes the cutout in the face's
// part; the work part is the work part again afterwards.
TEST_F(Cutout2Test, AFaceOfAnotherPartCommitsThroughACloneMadeThere) {
    const double v0 = PlateVolume();
    Vemo::PART_part* plates = work;
    Vemo::PART_part* other = PlateFx::NewPart((dir / "other").string());
    ASSERT_EQ(CONTEXT_ask_work_part(), other);
    auto b = NewBuilder();
    Fill(b.get(), top, line1, line2);
    FEATURE_RECORD* cut = Commit(b.get());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(CONTEXT_ask_work_part(), other);
    EXPECT_EQ(Cutouts(plates), std::vector<FEATURE_RECORD*>{cut});
    EXPECT_TRUE(Cutouts(other).empty());
    EXPECT_NEAR(PlateVolume(), v0 - 300.0 * 200 * 10, 1e-6 * v0);
}

// Commits that cannot make the cutout name why and leave no record, slave
// or cut behind.
TEST_F(Cutout2Test, FailedCommitsLeaveNothing) {
    const double v0 = PlateVolume();
    struct Case {
        const char* what;
        bool face;
        const char* offset1;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"no face", false, "100", 670054, "Part of face could not be loaded"},
        {"the hole misses the plate", true, "5000", EXTRUDE_ERR_CUT_FAILED,
         "Failed to create cutout slave extrude feature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work)).size();
        auto b = NewBuilder();
        Fill(b.get(), c.face ? top : NULL_TAG, line1, line2);
        EXP_edit_exp(NULL_TAG, b->GetLinearOffset1(), c.offset1);
        FEATURE_RECORD* made = nullptr;
        try {
            b->commit_feature(&made);
            ADD_FAILURE() << "committed";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), c.code);
            EXPECT_NE(e.askText().find(c.text), std::string::npos) << e.askText();
            e.Acknowledge();
        }
        EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work)).size(), records);
        EXPECT_NEAR(PlateVolume(), v0, 1e-6);
    }
}

// Saved and opened again, the cutout's update cuts the same hole and
// stamps it again.
TEST_F(Cutout2Test, SavedOpenedAndUpdatedTheHoleIsTheSame) {
    auto b = NewBuilder();
    Fill(b.get(), top, line1, line2);
    ASSERT_NE(Commit(b.get()), nullptr);
    b.reset();
    double v0 = 0, c0[3];
    MassOf(SOLID_ask_kernel_body(plate), &v0, c0);
    PART_save(work);
    PART_close_all();

    Vemo::PART_part* again = PART_open((dir / "cutout").string());
    ASSERT_NE(again, nullptr);
    std::vector<FEATURE_RECORD*> cuts = Cutouts(again);
    ASSERT_EQ(cuts.size(), 1u);
    FREC_mark_out_of_date(cuts[0]);
    EXPECT_EQ(UPDATE_do_update(), 0);
    Cutout2Parms* parms = ParmsOf(cuts[0]);
    const tag_t body = TOPOL_ask_body(parms->GetTargetFace());
    ASSERT_NE(body, NULL_TAG);
    double v1 = 0, c1[3];
    MassOf(SOLID_ask_kernel_body(body), &v1, c1);
    EXPECT_NEAR(v1, v0, 1e-6 * v0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c1[i], c0[i], 1e-6);
    std::vector<tag_t> faces = FREC_ask_top_faces(parms->GetSlaveExtrudeFrec());
    ASSERT_EQ(faces.size(), 4u);
    for (tag_t f : faces) EXPECT_EQ(PlateFx::HostString(f, "VUZ_PARAMETER"), kPlacementText);
}

// A builder opened on a cutout takes its expressions and placement; its
// commit moves the hole, and destroying it leaves the feature's
// expressions to the feature.
TEST_F(Cutout2Test, AnEditMovesTheHoleAndLeavesTheExpressionsToTheFeature) {
    double whole = 0, cw[3];
    MassOf(SOLID_ask_kernel_body(plate), &whole, cw);
    auto holeCentre = [&](double out[2]) {
        double v = 0, c[3];
        MassOf(SOLID_ask_kernel_body(plate), &v, c);
        for (int i = 0; i < 2; ++i) out[i] = (whole * cw[i] - v * c[i]) / (whole - v);
    };
    auto b = NewBuilder();
    Fill(b.get(), top, line1, line2);
    FEATURE_RECORD* cut = Commit(b.get());
    ASSERT_NE(cut, nullptr);
    b.reset();
    double before[2];
    holeCentre(before);

    auto edit = NewBuilder(cut);
    EXPECT_TRUE(edit->GetClonedBuilderFlag());
    EXPECT_EQ(edit->GetPlacementType(), JA_CUTOUT2_BUILDER_CreationMethod_Face2Lines);
    EXPECT_EQ(edit->GetSelectTargetFace()->GetValue(), top);
    EXPECT_EQ(edit->GetLinearOffset1(), ParmsOf(cut)->GetLinearOffset1());
    EXP_edit_exp(NULL_TAG, edit->GetLinearOffset1(), "150");
    FEATURE_RECORD* same = cut;
    EXPECT_EQ(edit->commit_feature(&same), 0);
    EXPECT_EQ(same, cut);
    EXPECT_EQ(UPDATE_do_update(), 0);
    Vemo::EXP_expression* offset = ParmsOf(cut)->GetLinearOffset1();
    edit.reset();
    EXPECT_TRUE(Vemo::OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(offset)));

    // One hole still, moved 50 further from line 1 (which runs along x).
    EXPECT_NEAR(PlateVolume(), whole - 300.0 * 200 * 10, 1e-6 * whole);
    double after[2];
    holeCentre(after);
    EXPECT_NEAR(after[0], before[0], 1e-6);
    EXPECT_NEAR(std::fabs(after[1] - before[1]), 50.0, 1e-6);
    for (tag_t f : FREC_ask_top_faces(ParmsOf(cut)->GetSlaveExtrudeFrec()))
        EXPECT_EQ(PlateFx::HostString(f, "VUZ_PARAMETER"),
                  "LINEAR_OFFSET1 = 150.00, LINEAR_OFFSET2 = 200.00, ANGULAR_DIMENSION =  0.00, ");
}

}  // namespace
