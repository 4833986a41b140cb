// The end-cut example journals from the source tree: end_cut_bar.jou makes
// the flat bar part with its marked faces, end_cut.jou commits an end cut on
// the bar's end face and base edge, named by the block's face labels; the
// saved part holds the cut, reloads and updates to the same body, and a
// recording of the run replays onto a fresh copy of the bar to the same part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/kernel_qgp.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/update.h"
#include "text_pattern.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;

namespace {

constexpr double kDegreeInRadians = 0.01745329251994328;
constexpr double kBarMm3 = 12.0 * 1000 * 200;

// What an end cut of the work part left on the bar: the bar's volume, the
// labels the cut gave faces, and the angle of its end against +y.
struct CutSeen {
    std::size_t cuts = 0, slaves = 0;
    double volume = 0, tilt = -1;
    std::vector<int> labels;
};

CutSeen CutOfWorkPart() {
    CutSeen seen;
    const std::vector<FEATURE_RECORD*> cuts = SteelFx::EndCuts();
    seen.cuts = cuts.size();
    if (cuts.size() != 1) return seen;
    FEATURE_RECORD* bar = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    const tag_t body = FREC_ask_kernel_body(bar);
    seen.slaves = FREC_ask_slave_features(cuts[0]).size();
    seen.volume = PlateFx::VolumeMm3(body);
    for (tag_t f : PlateFx::KernelFaces(body)) {
        FEATURE_RECORD* owner = nullptr;
        const int n = FREF_ask_face_label_of_face(f, &owner, nullptr);
        if (owner != cuts[0]) continue;
        seen.labels.push_back(n);
        if (n == 1) {
            double p[3], normal[3];
            QGP_FACE_GetMidFaceNormal(f, p, normal);
            seen.tilt = std::acos(std::max(-1.0, std::min(1.0, normal[1]))) / kDegreeInRadians;
        }
    }
    std::sort(seen.labels.begin(), seen.labels.end());
    seen.labels.erase(std::unique(seen.labels.begin(), seen.labels.end()), seen.labels.end());
    return seen;
}

class EndCutExample : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        dir = fs::temp_directory_path() / ("endcut_example_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The library the customer defaults of the example name.
        SteelFx::WriteEndCutLibrary(dir.string());
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
        fs::remove_all(dir);
    }
    // Opens the part as the work part, replays the journal on it and saves it.
    Vemo::Journal::ReplayResult RunOn(const fs::path& part, const std::string& journal) {
        PART_close_all();
        Vemo::PART_part* p = PART_open(part.string());
        EXPECT_NE(p, nullptr);
        CONTEXT_set_work_part(p);
        Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(journal);
        if (r.code == 0) PART_save(p);
        return r;
    }
    fs::path dir;
};

TEST_F(EndCutExample, TheJournalsCutTheBarsEndAndTheRecordingReplaysToTheSamePart) {
    // The fixture part: the bar with its faces labelled and marked.
    PlateFx::NewPart((dir / "flat_bar.prt").string());
    Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/end_cut_bar.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_save(CONTEXT_ask_work_part());
    FEATURE_RECORD* block = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    ASSERT_TRUE(BLOCK_is_block(block));
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(block)), kBarMm3, 1e-3);
    const struct {
        int label;
        double x, y, z;  // the way the face faces
        const char* role;
    } faces[] = {{1, -1, 0, 0, "MOLDINGLINE"}, {2, 1, 0, 0, "OPPOSINGMOLDINGLINE"}, {4, 0, 1, 0, nullptr},
                 {5, 0, 0, -1, "BASELINE"},    {6, 0, 0, 1, "TOPLINE"}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.label);
        const tag_t face = PlateFx::FaceFacing(FREC_ask_body(block), f.x, f.y, f.z);
        FEATURE_RECORD* owner = nullptr;
        EXPECT_EQ(FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(face), &owner, nullptr), f.label);
        EXPECT_EQ(owner, block);
        if (!f.role) continue;
        Vemo::UString role;
        EXPECT_TRUE(Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "MK_TYPE", &role));
        EXPECT_EQ(role.str(), f.role);
    }
    PART_close_all();
    fs::copy_file(dir / "flat_bar.prt", dir / "end_cut.prt");
    fs::copy_file(dir / "flat_bar.prt", dir / "replayed.prt");

    // The end cut, recorded.
    const std::string recording = (dir / "recorded.jou").string();
    Vemo::Journal::StartRecording(recording.c_str());
    r = RunOn(dir / "end_cut.prt", KEELFORM_EXAMPLES_DIR "/end_cut.jou");
    ASSERT_EQ(Vemo::Journal::StopRecording(), 0);
    ASSERT_EQ(r.code, 0) << r.message;

    // The saved part, read back and brought up to date.
    PART_close_all();
    ASSERT_NE(PART_open((dir / "end_cut.prt").string()), nullptr);
    const CutSeen cut = CutOfWorkPart();
    ASSERT_EQ(cut.cuts, 1u);
    EXPECT_EQ(cut.slaves, 2u);
    EXPECT_NEAR(cut.tilt, 10.0, 1e-6);
    // The end, the web notch's taper, flange and bottom faces, and the toe
    // notch's faces.
    EXPECT_EQ(cut.labels, (std::vector<int>{1, 1020, 1030, 1050, 5050, 5060, 5070}));
    // The end leans in by the tilt (a wedge of the web goes), and both
    // notches (40 deep along the bar from the base corner, 20..60 and
    // 150..180 high) are cut from what is left: at height h the end lies h
    // tan 10 further in.
    const double t = std::tan(10 * kDegreeInRadians);
    auto notch = [t](double b, double h) { return 12 * (40 * (h - b) - t * (h * h - b * b) / 2); };
    EXPECT_NEAR(cut.volume, kBarMm3 - 0.5 * 200 * 200 * t * 12 - notch(20, 60) - notch(150, 180), 1e-6 * kBarMm3);
    FREC_mark_out_of_date(SteelFx::EndCuts()[0]);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const CutSeen updated = CutOfWorkPart();
    EXPECT_NEAR(updated.volume, cut.volume, 1e-3);
    EXPECT_EQ(updated.labels, cut.labels);

    // The recording names the faces by their labels, not by this session's
    // tags, and replays on a fresh copy of the bar to the same cut.
    const std::string recorded = Vemo::Journal::RecordedText();
    EXPECT_NE(recorded.find(".Add(object=@face(@feature(1), 4))"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("@edge(@face(@feature(1), "), std::string::npos) << recorded;
    EXPECT_FALSE(TestText::Pattern("#[0-9]").occursIn(recorded)) << recorded;
    r = RunOn(dir / "replayed.prt", recording);
    ASSERT_EQ(r.code, 0) << r.message;
    PART_close_all();
    ASSERT_NE(PART_open((dir / "replayed.prt").string()), nullptr);
    const CutSeen replayed = CutOfWorkPart();
    EXPECT_EQ(replayed.cuts, 1u);
    EXPECT_NEAR(replayed.volume, cut.volume, 1e-3);
    EXPECT_EQ(replayed.labels, cut.labels);
    EXPECT_NEAR(replayed.tilt, 10.0, 1e-6);

    // The builder committed in code on the end-cut tests' own fixture bar
    // cuts the same volume.
    PART_close_all();
    PlateFx::NewPart((dir / "fixture_bar.prt").string());
    const tag_t bar = SteelFx::MarkedFlatBar();
    SteelFx::BuilderPtr<Vemo::ShipJA::EndCutBuilder> b(Vemo::ShipJA::EndCutBuilderFactory::Create(
        PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr));
    b->GetPlacementFaces()->Add(PlateFx::FaceFacing(bar, 0, 1, 0));
    b->GetPlacementEdge()->SetValue(PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1}));
    EXP_edit_exp(NULL_TAG, b->GetTiltAngle(), "10");
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(bar)), cut.volume, 1e-3);
}

}  // namespace
