// The README's example journal: the ship's grid and a tween-deck plate
// between two transverse and two longitudinal frames, replayed from the
// source tree as `keelform run` replays it; the saved part holds the one
// plate, reloads and updates to the same body, and a recording of the run
// replays to the same part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

struct PlateSeen {
    int count = 0;
    double volume = 0;  // mm3, of the last plate
    std::string material;
};

PlateSeen PlatesOf(PART_part* part) {
    PlateSeen seen;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        auto* plate = dynamic_cast<Ship::PlateParms*>(r->GetParms());
        if (!plate) continue;
        ++seen.count;
        tag_t kernel = FREC_ask_kernel_body(r);
        double volume = 0;
        QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
        seen.volume = volume * 1e9;
        Attr::UserAttribute a;
        if (Attr::GetUserAttribute(FREC_ask_body(r), "VUZ_MATERIAL", Attr::TYPE_STRING, &a))
            seen.material = a.value.GetString().str();
    }
    return seen;
}

class ExampleJournal : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_folder = ::testing::TempDir() + "plate_example_" + std::to_string(::getpid());
        // The journal names its files from the top of the source tree.
        ASSERT_EQ(std::system(("rm -rf '" + m_folder + "' && mkdir -p '" + m_folder + "/build/examples' && ln -s '" +
                               KEELFORM_EXAMPLES_DIR + "' '" + m_folder + "/examples'")
                                  .c_str()),
                  0);
    }
    void TearDown() override {
        PART_close_all();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    // Replays the journal in the folder on a new part saved as `name`.
    Journal::ReplayResult Run(const std::string& journal, const std::string& name) {
        char before[4096];
        if (!getcwd(before, sizeof before)) ADD_FAILURE() << "no working folder";
        EXPECT_EQ(chdir(m_folder.c_str()), 0);
        PlateFx::NewPart(m_folder + "/" + name);
        Journal::ReplayResult r = Journal::ReplayFile(journal);
        EXPECT_EQ(chdir(before), 0);
        return r;
    }
    std::string m_folder;
};

TEST_F(ExampleJournal, SavesOneDeckPlateThatReloadsAndReplaysFromItsRecording) {
    const double panel = (2800.0 - 1400.0) * (1000.0 - -1000.0);  // FR2..FR4 by LY_-1_A..LY_1_A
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
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(saved)))
        if (dynamic_cast<Ship::PlateParms*>(f->GetParms())) FREC_mark_out_of_date(f);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(PlatesOf(saved).volume, panel * 10, 1e-2);

    // The recording of the run makes the same part.
    PART_close_all();
    r = Run(recording, "replayed.prt");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_part* replayed = CONTEXT_ask_work_part();
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(replayed)).size(), features);
    plate = PlatesOf(replayed);
    EXPECT_EQ(plate.count, 1);
    EXPECT_NEAR(plate.volume, panel * 10, 1e-2);
}

}  // namespace
