// The README's example journal: the ship's grid, a tween-deck plate between
// two transverse and two longitudinal frames and two stiffeners on the deck
// along longitudinal frames, trimmed at the transverse ones, replayed from
// the source tree as `keelform run` replays it with the example's customer
// defaults; the saved part holds the plate and the stiffeners with their end
// cuts, reloads and updates to the same bodies, and a recording of the run
// replays to the same part. The split example chamfers a deck panel's plate,
// splits the panel into the work part and a copy and takes the split back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SplitFeatureSetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/plates/ShipJA_SplitProfilePlateUtils.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/part_copies.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

struct PlateSeen {
    int count = 0;
    double volume = 0;  // mm3, of the last plate
    std::string material;
    double density = 0;  // of its stock
    std::string mass;    // "VUZ_MASS"
};

// Volume (mm3) and centre of gravity (mm) of a feature's body.
double VolumeMm3(FEATURE_RECORD* record, double centre[3] = nullptr) {
    tag_t kernel = FREC_ask_kernel_body(record);
    double volume = 0, c[3] = {0, 0, 0};
    QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &volume, nullptr, c, nullptr, nullptr);
    if (centre)
        for (int i = 0; i < 3; ++i) centre[i] = c[i] * 1e3;
    return volume * 1e9;
}

PlateSeen PlatesOf(PART_part* part) {
    PlateSeen seen;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        auto* plate = dynamic_cast<Ship::PlateParms*>(r->GetParms());
        if (!plate) continue;
        ++seen.count;
        seen.volume = VolumeMm3(r);
        Attr::UserAttribute a;
        if (Attr::GetUserAttribute(FREC_ask_body(r), "VUZ_MATERIAL", Attr::TYPE_STRING, &a))
            seen.material = a.value.GetString().str();
        if (Attr::GetUserAttribute(FREC_ask_body(r), "VUZ_MASS", Attr::TYPE_STRING, &a))
            seen.mass = a.value.GetString().str();
        if (plate->GetPlateStock() && plate->GetPlateStock()->GetMassDensity())
            seen.density = EXP_ask_value_of_exp(plate->GetPlateStock()->GetMassDensity());
    }
    return seen;
}

// Each stiffener's volume and whether both its end cuts are there, slaves
// of it.
struct StiffenerSeen {
    double volume = 0;  // mm3
    double centre[3] = {0, 0, 0};
    bool endCuts = false;
};

std::vector<StiffenerSeen> StiffenersOf(PART_part* part) {
    std::vector<StiffenerSeen> seen;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        auto* stiffener = dynamic_cast<Ship::StiffenerParms*>(r->GetParms());
        if (!stiffener) continue;
        StiffenerSeen s;
        s.volume = VolumeMm3(r, s.centre);
        s.endCuts = true;
        for (tag_t slave : {stiffener->GetStartEndCutSlave(), stiffener->GetEndEndCutSlave()}) {
            FEATURE_RECORD* endCut = FREC_ask_frec_of_object(slave);
            s.endCuts = s.endCuts && endCut && FREC_ask_master_feature(endCut) == r;
        }
        seen.push_back(s);
    }
    return seen;
}

// The volumes (mm3) and x extents (mm) of the part's plate and stiffener.
struct PanelSeen {
    double plate = 0, bar = 0;
    double plateX[2] = {0, 0}, barX[2] = {0, 0};
};

PanelSeen PanelOf(PART_part* part) {
    PanelSeen seen;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        const bool plate = dynamic_cast<Ship::PlateParms*>(r->GetParms()) != nullptr;
        if (!plate && !dynamic_cast<Ship::StiffenerParms*>(r->GetParms())) continue;
        tag_t kernel = FREC_ask_kernel_body(r);
        QG_BOX_t box;
        QG_TOPOL_find_box(kernel, &box);
        (plate ? seen.plate : seen.bar) = PlateFx::VolumeMm3(kernel);
        double* x = plate ? seen.plateX : seen.barX;
        x[0] = box.coord[0] * 1e3;
        x[1] = box.coord[3] * 1e3;
    }
    return seen;
}

class ExampleJournal : public ::testing::Test {
public:
    void SetUp() override {
        setenv("KEELFORM_DEFAULTS", KEELFORM_EXAMPLES_DIR "/ship_grid.defaults", 1);
        PMAN_reset();
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_folder = ::testing::TempDir() + "plate_example_" + std::to_string(::getpid());
        // The journal names its files from the top of the source tree, its
        // customer defaults the section registration there; the test runs in
        // the folder, as keelform runs in the top of the source tree, so that
        // updates read the registration from there too.
        ASSERT_TRUE(PlateFx::EnterExampleFolder(m_folder, KEELFORM_EXAMPLES_DIR, KEELFORM_MAKE_REGISTRATION, &m_before));
    }
    void TearDown() override {
        PART_close_all();
        unsetenv("KEELFORM_DEFAULTS");
        PMAN_reset();
        EXPECT_TRUE(PlateFx::LeaveExampleFolder(m_folder, m_before));
    }
    // Replays the journal on a new part saved as `name`.
    Journal::ReplayResult Run(const std::string& journal, const std::string& name) {
        PlateFx::NewPart(m_folder + "/" + name);
        return Journal::ReplayFile(journal);
    }
    std::string m_folder, m_before;
};

TEST_F(ExampleJournal, SavesADeckPlateAndTwoStiffenersThatReloadAndReplayFromTheRecording) {
    const double panel = (2800.0 - 1400.0) * (2000.0 - -2000.0);  // FR2..FR4 by LY_-2_A..LY_2_A
    const double bar = (2800.0 - 1400.0) * 150 * 12;              // a flat bar 150 x 12 from FR2 to FR4
    auto expectStiffeners = [&](PART_part* part, double top = 1210) {
        const std::vector<StiffenerSeen> stiffeners = StiffenersOf(part);
        ASSERT_EQ(stiffeners.size(), 2u);
        for (const StiffenerSeen& s : stiffeners) {
            EXPECT_NEAR(s.volume, bar, 1e-6 * bar);
            // Beside its frame plane, standing on the plate (z 1200..top).
            EXPECT_NEAR(std::fabs(std::fabs(s.centre[1]) - 1000), 6, 1e-6);
            EXPECT_NEAR(s.centre[2], top + 150 / 2.0, 1e-6);
            EXPECT_TRUE(s.endCuts) << "both end cuts, slaves of their stiffener";
        }
    };
    const std::string recording = m_folder + "/recorded.jou";
    Journal::StartRecording(recording.c_str());
    Journal::ReplayResult r = Run(KEELFORM_EXAMPLES_DIR "/ship_grid.jou", "grid.prt");
    ASSERT_EQ(Journal::StopRecording(), 0);
    ASSERT_EQ(r.code, 0) << r.message;

    // What the journal saved, read back and brought up to date.
    PART_close_all();
    PART_part* saved = PART_open(m_folder + "/grid.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    const std::size_t features = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)).size();
    PlateSeen plate = PlatesOf(saved);
    ASSERT_EQ(plate.count, 1);
    EXPECT_NEAR(plate.volume, panel * 10, 1e-2);
    EXPECT_EQ(plate.material, "S235");
    // S235 weighs what the material table says: 7.85e-6 kg/mm3.
    EXPECT_NEAR(plate.density, 7.85e-6, 1e-6 * 7.85e-6);
    ASSERT_FALSE(plate.mass.empty());
    EXPECT_NEAR(std::stod(plate.mass), 7.85e-6 * panel * 10, 1e-6 * 7.85e-6 * panel * 10);
    expectStiffeners(saved);
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Ship::PlateParms*>(f->GetParms()) || dynamic_cast<Ship::StiffenerParms*>(f->GetParms()))
            FREC_mark_out_of_date(f);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(PlatesOf(saved).volume, panel * 10, 1e-6 * panel * 10);
    expectStiffeners(saved);
    // The plate made 20 mm thick: the bars stand on its new top, not in it.
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (auto* p = dynamic_cast<Ship::PlateParms*>(f->GetParms())) {
            EXP_edit_exp(OM_ask_object_tag(saved), p->GetPlateStock()->GetThickness(), "20");
            FREC_mark_out_of_date(f);
        }
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(PlatesOf(saved).volume, panel * 20, 1e-6 * panel * 20);
    expectStiffeners(saved, 1220);
    PART_close_all();
    saved = PART_open(m_folder + "/grid.prt");
    CONTEXT_set_work_part(saved);

    // The recording of the run makes the same part.
    PART_close_all();
    r = Run(recording, "replayed.prt");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_part* replayed = CONTEXT_ask_work_part();
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(replayed)).size(), features);
    plate = PlatesOf(replayed);
    EXPECT_EQ(plate.count, 1);
    EXPECT_NEAR(plate.volume, panel * 10, 1e-2);
    expectStiffeners(replayed);
}

// The transverse frames' spacing edited: the frame planes move and the plate
// and the stiffeners bounded by them follow in the same update, each record
// built once; the part saved then reopens with the moved panel.
TEST_F(ExampleJournal, PlateAndStiffenersFollowAFrameSpacingEdit) {
    Journal::ReplayResult r = Run(KEELFORM_EXAMPLES_DIR "/ship_grid.jou", "spacing.prt");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_part* part = CONTEXT_ask_work_part();
    Ship::TransverseFrame* frames = nullptr;
    // The longitudinal frames are frames of the same class.
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (FREC_ask_name(f).str() == "TransverseFrames") frames = dynamic_cast<Ship::TransverseFrame*>(f->GetParms());
    ASSERT_NE(frames, nullptr);
    // The first row spaces frames 1 to 5: 700 becomes 750, so FR2 and FR4,
    // which bound the panel, go from 1400 and 2800 to 1500 and 3000.
    EXP_edit_exp(OM_ask_object_tag(part), frames->GetNthPositiveTransFrameListItem(0)->GetFrameSpacing(), "750");
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<tag_t>& rebuilt = Update::AskLastReport().rebuilt;
    std::vector<tag_t> sorted = rebuilt;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a record built twice";
    auto expectMoved = [](PART_part* p) {
        const PanelSeen seen = PanelOf(p);
        const double length = 3000.0 - 1500.0;
        EXPECT_NEAR(seen.plate, length * 4000 * 10, 1e-6 * length * 4000 * 10);
        EXPECT_NEAR(seen.plateX[0], 1500, 1e-6);
        EXPECT_NEAR(seen.plateX[1], 3000, 1e-6);
        EXPECT_NEAR(seen.bar, length * 150 * 12, 1e-6 * length * 150 * 12);
        EXPECT_NEAR(seen.barX[0], 1500, 1e-6);
        EXPECT_NEAR(seen.barX[1], 3000, 1e-6);
        for (const StiffenerSeen& s : StiffenersOf(p)) EXPECT_TRUE(s.endCuts);
    };
    expectMoved(part);
    PART_save(part);
    PART_close_all();
    PART_part* saved = PART_open(m_folder + "/spacing.prt");
    ASSERT_NE(saved, nullptr);
    CONTEXT_set_work_part(saved);
    expectMoved(saved);
}

// The faces of a part's plates that its plate chamfer labelled, their box in
// millimetres (x0 y0 z0 x1 y1 z1); empty without such faces.
std::vector<double> ChamferBoxOf(PART_part* part) {
    std::vector<double> box;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        if (!dynamic_cast<Ship::PlateParms*>(r->GetParms())) continue;
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(FREC_ask_kernel_body(r), &n, &faces);
        for (int i = 0; i < n; ++i) {
            FEATURE_RECORD* labeller = nullptr;
            if (FREF_ask_face_label_of_face(faces[i], &labeller, nullptr) < 0 || !labeller ||
                !dynamic_cast<Ship::PlateChamfer*>(labeller->GetParms()))
                continue;
            QG_BOX_t b;
            QG_TOPOL_find_box(faces[i], &b);
            if (box.empty()) box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
            for (int k = 0; k < 3; ++k) {
                box[k] = std::min(box[k], b.coord[k] * 1e3);
                box[k + 3] = std::max(box[k + 3], b.coord[k + 3] * 1e3);
            }
        }
        SM_free(faces);
    }
    return box;
}

// The split example: a deck panel whose plate is chamfered along its port
// edge on top, the plate and its stiffener split by a plane into the work
// part and a copy beside it, and the split taken back. The journal is
// replayed in two pieces, the removal apart, to see the panel split before
// it is whole again.
TEST_F(ExampleJournal, ChamfersSplitsAndTakesBackTheSplitOfADeckPanel) {
    std::ifstream in(KEELFORM_EXAMPLES_DIR "/split_panel.jou");
    std::stringstream journal;
    journal << in.rdbuf();
    const std::string text = journal.str();
    const std::size_t removal = text.find("$set = Features.FeatureCollection(@work).FindObject(name=\"Split 1\")");
    ASSERT_NE(removal, std::string::npos);

    // Depth 4 at 30 degrees: the chamfer runs 4 / tan 30 in across the top.
    const double width = 4 / std::tan(30 * M_PI / 180), chamfer = 0.5 * 4 * width;  // mm, mm2
    const double plate = 2000.0 * 2000 * 10, bar = 2000.0 * 150 * 12;                 // mm3
    auto expectChamfer = [&](PART_part* part, double x0, double x1, const char* what) {
        const std::vector<double> box = ChamferBoxOf(part);
        ASSERT_EQ(box.size(), 6u) << what;
        EXPECT_NEAR(box[0], x0, 1e-3) << what;
        EXPECT_NEAR(box[3], x1, 1e-3) << what;
        EXPECT_NEAR(box[1], 1000 - width, 1e-3) << what;
        EXPECT_NEAR(box[4], 1000, 1e-3) << what;
        EXPECT_NEAR(box[2], 1210 - 4, 1e-3) << what;
        EXPECT_NEAR(box[5], 1210, 1e-3) << what;
    };

    PlateFx::NewPart(m_folder + "/split_panel.prt");
    Journal::ReplayResult r = Journal::ReplayText(text.substr(0, removal), "split_panel.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* copy = PART_ask_part_of_name("split_panel_split_1");
    ASSERT_NE(copy, nullptr);
    const std::string copyUid = PART_ask_uid(copy).str();
    // The copy is in the session only: a run that stopped here, failed or
    // unsaved, leaves no file of it.
    EXPECT_FALSE(std::ifstream(m_folder + "/split_panel_split_1.prt").good());
    EXPECT_EQ(PART_ask_unwritten_copies(), std::vector<PART_part*>{copy});

    // Both cut at x = 800, each half on its own side, the same side for the
    // plate and the stiffener of one part, the chamfer with its half.
    const PanelSeen source = PanelOf(work), copied = PanelOf(copy);
    EXPECT_NEAR(source.plate + copied.plate, plate - chamfer * 2000, 1e-1);
    EXPECT_NEAR(source.bar + copied.bar, bar, 1e-1);
    for (const auto& [half, part] : {std::make_pair(&source, work), std::make_pair(&copied, copy)}) {
        const bool aft = half->plateX[1] < 1000;
        const double length = aft ? 800 : 1200;
        EXPECT_NEAR(aft ? half->plateX[1] : half->plateX[0], 800, 1e-3);
        EXPECT_NEAR(aft ? half->barX[1] : half->barX[0], 800, 1e-3);
        EXPECT_NEAR(half->plate, length * (2000 * 10 - chamfer), 1e-1);
        expectChamfer(part, aft ? 0 : 800, aft ? 800 : 2000, aft ? "the aft half" : "the forward half");
    }
    EXPECT_NE(source.plateX[0], copied.plateX[0]);

    // One split set per cut body in each part; the work part's record the copy.
    const std::vector<FEATURE_RECORD*> sets = ShipJA::AskSplitFeatureSets(work), copySets = ShipJA::AskSplitFeatureSets(copy);
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(copySets.size(), 2u);
    EXPECT_EQ(FREC_ask_name(sets[0]).str(), "Split 1");
    EXPECT_EQ(FREC_ask_name(sets[1]).str(), "Split 2");
    for (FEATURE_RECORD* set : sets)
        EXPECT_EQ(static_cast<Ship::SplitFeatureSetParms*>(set->GetParms())->GetSlaveSplitPartUID(), copyUid);
    for (FEATURE_RECORD* set : copySets)
        EXPECT_EQ(static_cast<Ship::SplitFeatureSetParms*>(set->GetParms())->GetSlaveSplitPartUID(), "");

    // Taking the first split back takes both sets and the copy: the panel is
    // whole again, chamfered along its whole edge; the copy has left the
    // session, its file stays on disk.
    r = Journal::ReplayText(text.substr(removal), "split_panel.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(CONTEXT_ask_work_part(), work);
    EXPECT_EQ(PART_ask_part_of_name("split_panel_split_1"), nullptr);
    EXPECT_EQ(PART_ask_part_of_uid(copyUid.c_str()), nullptr);
    EXPECT_TRUE(ShipJA::AskSplitFeatureSets(work).empty());
    auto expectWhole = [&](PART_part* part, const char* what) {
        const PanelSeen whole = PanelOf(part);
        EXPECT_NEAR(whole.plate, plate - chamfer * 2000, 1e-1) << what;
        EXPECT_NEAR(whole.bar, bar, 1e-1) << what;
        EXPECT_NEAR(whole.plateX[0], 0, 1e-3) << what;
        EXPECT_NEAR(whole.plateX[1], 2000, 1e-3) << what;
        EXPECT_NEAR(whole.barX[0], 0, 1e-3) << what;
        EXPECT_NEAR(whole.barX[1], 2000, 1e-3) << what;
        expectChamfer(part, 0, 2000, what);
    };
    expectWhole(work, "after the removal");

    // As saved: the panel whole; the copy, gone before the save, was never
    // written, so the same journal runs again into the same folder.
    EXPECT_TRUE(PART_ask_unwritten_copies().empty());
    PART_save(work);
    PART_close_all();
    EXPECT_FALSE(std::ifstream(m_folder + "/split_panel_split_1.prt").good());
    work = PART_open(m_folder + "/split_panel.prt");
    ASSERT_NE(work, nullptr);
    expectWhole(work, "reloaded");
    r = Journal::ReplayText(text.substr(0, removal), "split_panel.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    copy = PART_ask_part_of_name("split_panel_split_1");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ShipJA::AskSplitFeatureSets(copy).size(), 2u);
    EXPECT_EQ(ShipJA::AskSplitFeatureSets(CONTEXT_ask_work_part()).size(), 2u);
}

}  // namespace

namespace {

// A journal picks a plate's face as the stiffeners' placement and curves as
// their paths: one line drawn on the plate's top, one on its moulding face
// (the deck plane, the plate's thickness below the top). Both bars stand on
// the top, along their lines, and follow the top when the plate is made
// thicker.
TEST_F(ExampleJournal, StiffenersStandOnAPickedPlateFaceAlongDrawnLines) {
    const std::string journal = R"(
$deck = DatumCollection(@work).CreateFixedDatumPlane(origin=(0, 0, 1200), normal=(0, 0, 1))
$aft = DatumCollection(@work).CreateFixedDatumPlane(origin=(0, 0, 0), normal=(1, 0, 0))
$fwd = DatumCollection(@work).CreateFixedDatumPlane(origin=(2000, 0, 0), normal=(1, 0, 0))
$port = DatumCollection(@work).CreateFixedDatumPlane(origin=(0, 1000, 0), normal=(0, 1, 0))
$stbd = DatumCollection(@work).CreateFixedDatumPlane(origin=(0, -1000, 0), normal=(0, 1, 0))
$pb = Features.ShipCollection(@work).CreatePlateBuilder(plate=null)
$mould = $pb.MoldFace
$mould.AddObjects(objects=[$deck])
$bounds = $pb.FacePlaneBoundary
$b1 = $bounds.CreateItem()
$c1 = $b1.Collector
$c1.AddObjects(objects=[$aft])
$bounds.Append(object=$b1)
$b2 = $bounds.CreateItem()
$c2 = $b2.Collector
$c2.AddObjects(objects=[$fwd])
$bounds.Append(object=$b2)
$b3 = $bounds.CreateItem()
$c3 = $b3.Collector
$c3.AddObjects(objects=[$port])
$bounds.Append(object=$b3)
$b4 = $bounds.CreateItem()
$c4 = $b4.Collector
$c4.AddObjects(objects=[$stbd])
$bounds.Append(object=$b4)
$stock = $pb.PlateStock
$stock.MaterialName = "S235"
$thickness = $stock.Thickness
$thickness.Value = 10
$plate = $pb.Commit()
$pb.Destroy()
$onTop = CurveCollection(@work).CreateLine(startpoint=(0, -500, 1210), endpoint=(2000, -500, 1210))
$onMould = CurveCollection(@work).CreateLine(startpoint=(0, 500, 1200), endpoint=(2000, 500, 1200))
$sb = Features.ShipCollection(@work).CreateStiffenerBuilder(stiffener=null)
$place = $sb.PlacementGeometry
$place.Add(object=@face($plate, 200000))
$paths = $sb.PathGeometry
$paths.Add(object=$onTop)
$paths.Add(object=$onMould)
$bar = $sb.StockData
$bar.SectionType = Plate
$height = $bar.PlateHeight
$height.Value = 150
$barplate = $bar.PlateStockData
$barplate.MaterialName = "S235"
$barthickness = $barplate.Thickness
$barthickness.Value = 12
$stiffener = $sb.Commit()
$sb.Destroy()
)";
    PlateFx::NewPart(m_folder + "/picked.prt");
    Journal::ReplayResult r = Journal::ReplayText(journal, "picked.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_part* work = CONTEXT_ask_work_part();
    auto expectOnTop = [&](double top, const char* what) {
        std::vector<StiffenerSeen> bars = StiffenersOf(work);
        ASSERT_EQ(bars.size(), 2u) << what;
        std::vector<double> ys;
        for (const StiffenerSeen& s : bars) {
            EXPECT_NEAR(s.volume, 2000.0 * 150 * 12, 1e-6 * 2000.0 * 150 * 12) << what;
            EXPECT_NEAR(s.centre[0], 1000, 1e-6) << what;
            EXPECT_NEAR(s.centre[2], top + 150 / 2.0, 1e-6) << what;
            ys.push_back(s.centre[1]);
        }
        std::sort(ys.begin(), ys.end());
        // Each bar beside its line, half its thickness off it.
        EXPECT_NEAR(std::fabs(ys[0] - -500), 6, 1e-6) << what;
        EXPECT_NEAR(std::fabs(ys[1] - 500), 6, 1e-6) << what;
    };
    expectOnTop(1210, "as made");

    // The plate made 20 mm thick: the bars follow its top.
    PART_close_all();
    PlateFx::NewPart(m_folder + "/thicker.prt");
    r = Journal::ReplayText(journal +
                                "$thick = Features.ShipCollection(@work).CreatePlateBuilder(plate=$plate)\n"
                                "$thickstock = $thick.PlateStock\n"
                                "$t = $thickstock.Thickness\n"
                                "$t.Value = 20\n"
                                "$thick.Commit()\n"
                                "$thick.Destroy()\n",
                            "thicker.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    work = CONTEXT_ask_work_part();
    ASSERT_EQ(UPDATE_do_update(), 0);
    expectOnTop(1220, "on the thicker plate");
}

}  // namespace
