// The end-cut builder on a flat bar 200 x 12 x 1000 of a millimetre part:
// its checks of the selection, a commit that makes one end cut with its web
// and toe sketch features, and a commit that fails part way and takes back
// what it made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::ShipJA::EndCutBuilder;
using Vemo::ShipJA::EndCutBuilderFactory;

namespace {

constexpr double kBuilderDegree = 0.01745329251994328;
// What turning the bar's 200 high end by 10 degrees about its base edge
// adds: a wedge of the web, 12 thick (negative: the end leans in).
const double kTiltWedgeMm3 = -0.5 * 200 * 200 * std::tan(10 * kBuilderDegree) * 12;
// What a notch between two heights, 40 deep along the bar from the base
// corner of the end, takes from the 12 thick web of an end leaning in by
// 10 degrees: at height h the end lies h tan 10 further in.
double TiltedNotchMm3(double bottom, double top) {
    return 12 * (40 * (top - bottom) - std::tan(10 * kBuilderDegree) * (top * top - bottom * bottom) / 2);
}

// The labels the end cut gave faces of the body, each once.
std::vector<int> Labels(FEATURE_RECORD* cut, tag_t kernelBody) {
    std::vector<int> out;
    for (tag_t f : PlateFx::KernelFaces(kernelBody)) {
        FEATURE_RECORD* owner = nullptr;
        const int n = FREF_ask_face_label_of_face(f, &owner, nullptr);
        if (owner == cut) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool BuilderBodyAlive(tag_t entity) {
    logical is = 0;
    if (entity) QG_ENTITY_is(entity, &is);
    return is != 0;
}

class EndCutBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        dir = fs::temp_directory_path() / ("endcut_builder_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // A library sketch for the web and one for the toe of ship 100,
        // registered for any profile.
        SteelFx::WriteEndCutLibrary(dir.string());
        PlateFx::NewPart("endcut_builder");
        bar = SteelFx::MarkedFlatBar();
        kbar = SOLID_ask_kernel_body(bar);
        endFace = PlateFx::FaceFacing(bar, 0, 1, 0);
        startFace = PlateFx::FaceFacing(bar, 0, -1, 0);
        sideEdge = PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1});
        startEdge = PlateFx::EdgeBetween(bar, {0, -1, 0}, {0, 0, -1});
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
        fs::remove_all(dir);
    }

    static void MarkPerpendicular(tag_t face) {
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_TYPE", UString("ENDCUT"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_SIZE", UString("SQUARE"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_PARAMETER", UString("PERPENDICULAR"));
    }
    SteelFx::BuilderPtr<EndCutBuilder> NewBuilder() {
        return SteelFx::BuilderPtr<EndCutBuilder>(
            EndCutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr));
    }

    fs::path dir;
    tag_t bar = NULL_TAG, kbar = NULL_TAG, endFace = NULL_TAG, startFace = NULL_TAG, sideEdge = NULL_TAG,
          startEdge = NULL_TAG;
};

// The selection checks, in their order: two ends of one profile with a
// limit, unmarked or missing faces, a missing edge or one of another face,
// a long face of the profile in place of an end.
TEST_F(EndCutBuilderTest, ValidationNamesWhatIsWrong) {
    tag_t plane = DPLANE_create(std::vector<double>{0, 500, 0}.data(), std::vector<double>{0, 1, 0}.data());
    const tag_t mouldingFace = PlateFx::FaceFacing(bar, -1, 0, 0);
    const tag_t mouldingEdge = PlateFx::EdgeBetween(bar, {-1, 0, 0}, {0, 0, -1});
    struct Case {
        const char* name;
        JA_END_CUT_BUILDER_SelectionTypes selection;
        std::vector<tag_t> faces;
        tag_t edge;
        bool limitPlane;
        bool marked;
        int code;
    };
    const Case cases[] = {
        {"face and edge", JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge, {endFace}, sideEdge, false, false, 0},
        {"no face", JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge, {}, sideEdge, false, false, 670054},
        {"no edge", JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge, {endFace}, NULL_TAG, false, false, 670305},
        {"edge of the other end", JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge, {endFace}, startEdge, false, false,
         3686152},
        {"moulding face, not an end", JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge, {mouldingFace}, mouldingEdge,
         false, false, 3686160},
        {"unmarked end", JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes, {endFace}, NULL_TAG, false, false,
         3686157},
        {"marked ends", JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes, {endFace, startFace}, NULL_TAG, false,
         true, 0},
        {"nothing selected", JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes, {}, NULL_TAG, false, false, 0},
        {"both ends to a plane", JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes, {endFace, startFace},
         NULL_TAG, true, true, 3686155},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.marked)
            for (tag_t f : c.faces) MarkPerpendicular(f);
        auto b = NewBuilder();
        b->SetSelectionType(c.selection);
        for (tag_t f : c.faces) b->GetPlacementFaces()->Add(f);
        b->GetPlacementEdge()->SetValue(c.edge);
        if (c.limitPlane) {
            b->SetLimitType(JA_END_CUT_BUILDER_LimitTypes_Plane);
            b->SetPlane(plane);
        }
        EXPECT_EQ(b->validate_nothrow(), c.code);
    }
}

// One committed end and edge with a tilt make one end cut with two sketch
// slaves; the end turns by the tilt, the web and toe notches are cut with
// the faces of their sketch lines labelled, and the end carries the end
// cut's texts of both sketches.
TEST_F(EndCutBuilderTest, CommitMakesOneEndCutWithTwoSlaves) {
    auto b = NewBuilder();
    b->GetPlacementFaces()->Add(endFace);
    b->GetPlacementEdge()->SetValue(sideEdge);
    EXP_edit_exp(NULL_TAG, b->GetTiltAngle(), "10");
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    std::vector<FEATURE_RECORD*> cuts = SteelFx::EndCuts();
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(record, cuts[0]);
    std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(cuts[0]);
    ASSERT_EQ(slaves.size(), 2u);
    for (FEATURE_RECORD* s : slaves)
        EXPECT_TRUE(Vemo::OM::IsSubClass(s->GetParms()->GetClassId(), Vemo::Ship::SteelFeatureSpreadsheetParmsClassId));
    EXPECT_NEAR(SteelFx::EndTilt(record, kbar), 10.0, 1e-6);
    // Web: the flange line deep in the notch 1030, the taper line on top
    // 1020, the bottom 1050; toe: bottom, deep line and top 5050 to 5070.
    EXPECT_EQ(Labels(record, kbar), (std::vector<int>{1, 1020, 1030, 1050, 5050, 5060, 5070}));
    // The texts name the sections of both sketches.
    const struct {
        const char* title;
        const char* value;
    } texts[] = {{"VUZ_TYPE", "ENDCUT"}, {"VUZ_SIZE", "WEB"}, {"VUZ_SIZE2", "TOE"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.title);
        for (tag_t face : FREC_ask_top_faces(record)) {
            UString value;
            EXPECT_TRUE(Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, t.title, &value));
            EXPECT_EQ(value.str(), t.value);
        }
    }
}

// A commit whose second face is gone raises the host's face code and takes
// back the end cut it had made on the first.
TEST_F(EndCutBuilderTest, FailedCommitTakesBackWhatItMade) {
    MarkPerpendicular(endFace);
    tag_t other = SteelFx::MarkedFlatBar();
    tag_t otherEnd = PlateFx::FaceFacing(other, 0, 1, 0);
    MarkPerpendicular(otherEnd);
    auto b = NewBuilder();
    b->SetSelectionType(JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes);
    b->GetPlacementFaces()->Add(endFace);
    b->GetPlacementFaces()->Add(otherEnd);
    EXP_edit_exp(NULL_TAG, b->GetTiltAngle(), "10");
    FREC_delete_features({PlateFx::RecordOfBody(other)});
    const double before = PlateFx::VolumeMm3(kbar);
    FEATURE_RECORD* record = nullptr;
    int code = PlateFx::CodeOf([&] { b->commit_feature(&record); });
    EXPECT_EQ(code, 670054);
    EXPECT_TRUE(SteelFx::EndCuts().empty());
    EXPECT_NEAR(PlateFx::VolumeMm3(kbar), before, 1e-3);
}

// The same commit replayed from journal lines through the automation layer.
TEST_F(EndCutBuilderTest, AJournalCommitsAnEndCut) {
    const std::string text =
        "$b = Features.ShipCollection(@work).CreateEndCutBuilder(endcut=null)\n"
        "$b.SelectionType = FaceAndEdge\n"
        "$faces = $b.PlacementFaces\n"
        "$faces.Add(object=#" + std::to_string(endFace) + ")\n"
        "$edge = $b.PlacementEdge\n"
        "$edge.Value = #" + std::to_string(sideEdge) + "\n"
        "$tilt = $b.TiltAngle\n"
        "$tilt.RightHandSide = \"10\"\n"
        "$cut = $b.Commit()\n"
        "$b.Destroy()\n";
    Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayText(text, "endcut.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    std::vector<FEATURE_RECORD*> cuts = SteelFx::EndCuts();
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(FREC_ask_slave_features(cuts[0]).size(), 2u);
    EXPECT_NEAR(SteelFx::EndTilt(cuts[0], kbar), 10.0, 1e-6);

    // The cut taken for an end-cut feature goes to a builder that edits it.
    const std::string edit = "$e = Features.ShipCollection(@work).CreateEndCutBuilder(endcut=Features.ShipDesign.EndCut(#" +
                             std::to_string(cuts[0]->ask_tag()) + "))\n"
                             "$tilt = $e.TiltAngle\n"
                             "$tilt.RightHandSide = \"15\"\n"
                             "$e.Commit()\n"
                             "$e.Destroy()\n";
    r = Vemo::Journal::ReplayText(edit, "endcut_edit.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_EQ(SteelFx::EndCuts(), cuts);
    EXPECT_NEAR(SteelFx::EndTilt(cuts[0], SOLID_ask_kernel_body(bar)), 15.0, 1e-6);
}

// Both ends of one bar picked: one preview copy cut at both ends, the bar
// itself untouched, and the copy is the bar the commit then makes.
TEST_F(EndCutBuilderTest, APreviewCutsBothEndsOfABodyOnOneCopy) {
    MarkPerpendicular(endFace);
    MarkPerpendicular(startFace);
    auto b = NewBuilder();
    b->SetSelectionType(JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes);
    b->GetPlacementFaces()->Add(endFace);
    b->GetPlacementFaces()->Add(startFace);
    EXP_edit_exp(NULL_TAG, b->GetTiltAngle(), "10");
    for (auto* sketch : {b->GetWebSketchData(), b->GetToeSketchData()}) {
        sketch->SetContextEntity(bar);
        sketch->ImportSketch();
    }
    const double uncut = PlateFx::VolumeMm3(kbar);
    const double previewed = SteelFx::OnePreviewVolumeMm3(*b);
    EXPECT_NEAR(PlateFx::VolumeMm3(kbar), uncut, 1e-6);
    // Each end turned 10 degrees about its base edge, then the web notch
    // (20..60) and the toe notch (150..180) cut from it.
    EXPECT_NEAR(previewed, uncut + 2 * (kTiltWedgeMm3 - TiltedNotchMm3(20, 60) - TiltedNotchMm3(150, 180)),
                1e-6 * uncut);

    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    ASSERT_EQ(SteelFx::EndCuts().size(), 2u);
    EXPECT_NEAR(PlateFx::VolumeMm3(kbar), previewed, 1e-3);
}

// A stiffener's preview body, its faces given by their roles, is cut in
// place: its end turned by the tilt.
TEST_F(EndCutBuilderTest, AStiffenerPreviewBodyIsCutInPlace) {
    const tag_t body = PlateFx::PolygonPrism({{0, 0}, {12, 0}, {12, 200}, {0, 200}}, 1000);
    const double uncut = PlateFx::VolumeMm3(body);
    auto b = NewBuilder();
    EXP_edit_exp(NULL_TAG, b->GetTiltAngle(), "10");
    b->QGPreviewBody(static_cast<int>(PlateFx::KernelFaceFacing(body, 0, 1, 0)),
                     static_cast<int>(PlateFx::KernelFaceFacing(body, 0, 0, -1)), 0,
                     static_cast<int>(PlateFx::KernelFaceFacing(body, -1, 0, 0)),
                     static_cast<int>(PlateFx::KernelFaceFacing(body, 1, 0, 0)));
    ASSERT_TRUE(BuilderBodyAlive(body));
    bool tilted = false;
    for (tag_t f : PlateFx::KernelFaces(body)) {
        double p[3], n[3];
        QGP_FACE_GetMidFaceNormal(f, p, n);
        tilted = tilted || std::fabs(std::acos(std::max(-1.0, std::min(1.0, n[1]))) / kBuilderDegree - 10.0) < 1e-6;
    }
    EXPECT_TRUE(tilted);
    EXPECT_NEAR(PlateFx::VolumeMm3(body), uncut + kTiltWedgeMm3, 1e-6 * uncut);
    QG_ENTITY_delete(1, &body);
}

// A committed end cut saved and opened again: the bar is the one saved, and
// updating the end cut then gives the same bar, notches and labels.
TEST_F(EndCutBuilderTest, SavedReopenedAndUpdatedTheCutStaysTheSame) {
    auto b = NewBuilder();
    b->GetPlacementFaces()->Add(endFace);
    b->GetPlacementEdge()->SetValue(sideEdge);
    EXP_edit_exp(NULL_TAG, b->GetTiltAngle(), "10");
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    b.reset();
    const double cut = PlateFx::VolumeMm3(kbar);
    const std::vector<int> labels = Labels(record, kbar);

    const std::string file = (dir / "cut.prt").string();
    PART_save_as(CONTEXT_ask_work_part(), file);
    PART_close_all();
    ASSERT_NE(PART_open(file), nullptr);
    std::vector<FEATURE_RECORD*> cuts = SteelFx::EndCuts();
    ASSERT_EQ(cuts.size(), 1u);
    FEATURE_RECORD* builder = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(builder)), cut, 1e-3);

    FREC_mark_out_of_date(cuts[0]);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const tag_t body = FREC_ask_kernel_body(builder);
    EXPECT_NEAR(PlateFx::VolumeMm3(body), cut, 1e-3);
    EXPECT_EQ(Labels(cuts[0], body), labels);
    EXPECT_NEAR(SteelFx::EndTilt(cuts[0], body), 10.0, 1e-6);
}

}  // namespace
