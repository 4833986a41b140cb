// The cutouts example journal from the source tree: it builds a plate and
// two flat bars, commits the profile cutout builder on the plate and both
// bars and the cutout builder placing the library rectangle on the plate's
// face; the saved part holds two profile cutouts with one slot feature each
// and one cutout with its sketch and extrusion, and the plate has lost both
// slots and the rectangle, also after reloading and updating it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/Ship_Cutout2Parms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;

namespace {

constexpr double kPlateMm3 = 1000.0 * 10 * 1000;
constexpr double kRectangleMm2 = 300.0 * 200;

// What the holes of the work part left: the records, their slaves and the
// plate's volume.
struct HolesSeen {
    std::vector<std::size_t> profileCutoutSlaves, cutoutSlaves;
    double plateVolume = 0;
};

// The labels of the plate's faces, sorted: which record made each face.
std::vector<std::tuple<int, int, int>> PlateFaceLabels(tag_t kernelPlate) {
    std::vector<std::tuple<int, int, int>> out;
    for (tag_t f : PlateFx::KernelFaces(kernelPlate)) {
        const FREF_face_label_t l = FREF_ask_face_label(f);
        out.emplace_back(l.stamp, l.number, l.piece);
    }
    std::sort(out.begin(), out.end());
    return out;
}

HolesSeen HolesOfWorkPart() {
    HolesSeen seen;
    for (FEATURE_RECORD* c : SteelFx::RecordsOfClass(Vemo::Ship::ProfileCutoutParmsClassId))
        seen.profileCutoutSlaves.push_back(FREC_ask_slave_features(c).size());
    for (FEATURE_RECORD* c : SteelFx::RecordsOfClass(Vemo::Ship::Cutout2ParmsClassId))
        seen.cutoutSlaves.push_back(FREC_ask_slave_features(c).size());
    // The plate is the part's first feature.
    FEATURE_RECORD* plate = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    seen.plateVolume = PlateFx::VolumeMm3(FREC_ask_kernel_body(plate));
    return seen;
}

class CutoutsExample : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        dir = fs::temp_directory_path() / ("cutouts_example_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        SteelFx::WriteCutoutsLibrary(dir.string());
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetCutoutsLibrary();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(CutoutsExample, TheJournalCutsBothSlotsAndTheRectangleOutOfThePlate) {
    const std::string file = (dir / "cutouts.prt").string();
    PlateFx::NewPart(file);
    const Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/cutouts.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_save(CONTEXT_ask_work_part());
    PART_close_all();

    ASSERT_NE(PART_open(file), nullptr);
    const HolesSeen saved = HolesOfWorkPart();
    EXPECT_EQ(saved.profileCutoutSlaves, (std::vector<std::size_t>{1, 1}));
    // The library sketch's spreadsheet feature and the cutting extrusion.
    EXPECT_EQ(saved.cutoutSlaves, (std::vector<std::size_t>{2}));
    const double lost = (2 * SteelFx::kSlotOutlineArea + kRectangleMm2) * 10;
    EXPECT_NEAR((kPlateMm3 - saved.plateVolume) / lost, 1.0, 1e-6);

    // The plate built again: the profile cutouts' slots are cut together,
    // the rectangle's extrusion, of another kind, on its own; the plate ends
    // with the same faces, made by the same records.
    FEATURE_RECORD* plate = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    const auto labels = PlateFaceLabels(FREC_ask_kernel_body(plate));
    FREC_mark_out_of_date(plate);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(HolesOfWorkPart().plateVolume, saved.plateVolume, 1e-3);
    EXPECT_EQ(PlateFaceLabels(FREC_ask_kernel_body(plate)), labels);
    EXPECT_EQ(Vemo::Update::AskLastReport().cutTogether.size(), 2u);
}

}  // namespace
