// The profile example journal from the source tree: it builds a plate with
// the plate builder, a notch sketch and a line, commits the profile builder
// for a flat bar on the plate's top face with symmetric end cuts and for a
// belt along the plate's edge cut at its start, and edits both. The saved
// part holds the profile, raised to 200 and cut at both ends by one sketch,
// and the belt moved down the plate's edge face, also after reloading and
// updating it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::Ship::Profile;

namespace {

// What the profiles of the work part are: kind, height, alignment, end-cut
// sketches and cuts, and the volume of the body.
struct ProfileSeen {
    int type = -1, alignment = -1;
    double height = 0, volume = 0;
    bool sameSketch = false, startCut = false, endCut = false, extruded = false;
    std::array<double, 6> box{};  // low x, y, z, high x, y, z
};

std::vector<ProfileSeen> ProfilesOfWorkPart() {
    std::vector<ProfileSeen> seen;
    for (FEATURE_RECORD* r : SteelFx::RecordsOfClass(Vemo::Ship::ProfileClassId)) {
        auto* p = static_cast<Profile*>(r->GetParms());
        ProfileSeen s;
        s.type = p->GetType();
        s.alignment = p->GetBeltAlignment();
        s.height = EXP_ask_value_of_exp(p->GetPlateHeight());
        s.sameSketch = p->GetSlaveStartECSketch() && p->GetSlaveStartECSketch() == p->GetSlaveEndECSketch();
        s.startCut = p->GetSlaveStartEndCut() != NULL_TAG;
        s.endCut = p->GetSlaveEndEndCut() != NULL_TAG;
        FEATURE_RECORD* body = p->GetSlaveExtrude() ? FREC_ask_frec_of_object(p->GetSlaveExtrude()) : nullptr;
        s.extruded = body && EXTRUDE_is_sheet_extrusion(body);
        s.volume = body ? PlateFx::VolumeMm3(FREC_ask_kernel_body(body)) : 0;
        s.box = PlateFx::BoxMm(body ? FREC_ask_kernel_body(body) : NULL_TAG);
        seen.push_back(s);
    }
    return seen;
}

class ProfileExample : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        dir = fs::temp_directory_path() / ("profile_example_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        PART_close_all();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(ProfileExample, TheJournalMakesAndEditsAProfileAndABeltWithEndCuts) {
    const std::string file = (dir / "profile.prt").string();
    PlateFx::NewPart(file);
    const Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/profile.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(UPDATE_do_update(), 0);
    PART_save(CONTEXT_ask_work_part());
    PART_close_all();

    ASSERT_NE(PART_open(file), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "updated" : "as saved");
        const std::vector<ProfileSeen> seen = ProfilesOfWorkPart();
        ASSERT_EQ(seen.size(), 2u);
        const ProfileSeen& bar = seen[0];
        EXPECT_EQ(bar.type, 0);
        EXPECT_TRUE(bar.extruded);
        EXPECT_NEAR(bar.height, 200, 1e-9);
        EXPECT_TRUE(bar.sameSketch);
        EXPECT_TRUE(bar.startCut && bar.endCut);
        // The notches (40 x 40 through the 12 thick bar) are gone at both ends.
        EXPECT_NEAR(bar.volume, 800.0 * 200 * 12 - 2 * 40.0 * 40 * 12, 1.0);
        // It stands on the plate's top face (z = 10), across the guide
        // towards -y.
        EXPECT_EQ(bar.box, (std::array<double, 6>{100, 88, 10, 900, 100, 210}));
        const ProfileSeen& belt = seen[1];
        EXPECT_EQ(belt.type, 1);
        EXPECT_EQ(belt.alignment, 2);
        EXPECT_TRUE(belt.startCut);
        EXPECT_FALSE(belt.endCut);
        // A notch 40 x 40 through its 10 at the start.
        EXPECT_NEAR(belt.volume, 500.0 * 100 * 10 - 40.0 * 40 * 10, 1.0);
        // On the plate's side at x = 1000, running down from its bottom edge.
        EXPECT_EQ(belt.box, (std::array<double, 6>{1000, 0, -100, 1010, 500, 0}));
        ASSERT_EQ(UPDATE_do_update(), 0);
    }
}

}  // namespace
