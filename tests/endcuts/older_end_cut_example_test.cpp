// The older end cut example journal from the source tree: it builds a flat
// bar and a library notch and commits the older end-cut builder on the bar's
// end; the saved part holds one end cut whose slaves cut the notch out of
// the bar and carry its texts, also after reloading and updating it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "steel_fixtures.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;

// A name of its own: the file shares a unity batch with others.
namespace older_end_cut_example_test {
namespace {

constexpr double kBarMm3 = 12.0 * 1000 * 200;
constexpr double kNotchMm3 = 40.0 * 40 * 12;

// What the end cut of the work part left on the bar (the part's first
// feature): its slaves, the bar's volume, the texts of the faces it stamped.
struct CutSeen {
    std::size_t cuts = 0, stamped = 0;
    // The slaves as the end cut holds them, and its fields in the order its
    // slaves are reset (coordinate system, sketch, divide datum, offset face,
    // extrusion, divide face, taper).
    std::vector<FEATURE_RECORD*> slaves, fields;
    bool sketchShown = false, othersHidden = true;
    double volume = 0;
    std::string type, size, parameter;
};

CutSeen CutOfWorkPart() {
    CutSeen seen;
    const std::vector<FEATURE_RECORD*> cuts = SteelFx::RecordsOfClass(Vemo::Ship::EndCutClassId);
    seen.cuts = cuts.size();
    if (cuts.size() != 1) return seen;
    seen.slaves = FREC_ask_slave_features(cuts[0]);
    const auto* p = static_cast<const Vemo::Ship::EndCut*>(cuts[0]->GetParms());
    for (tag_t t : {p->GetCoordSystem(), p->GetSlaveSketch(), p->GetSlaveDivideDatum(), p->GetSlaveOffsetFace(),
                    p->GetSlaveExtrude(), p->GetSlaveDivideFace(), p->GetSlaveTaper()})
        seen.fields.push_back(t ? FREC_ask_frec_of_object(t) : nullptr);
    for (FEATURE_RECORD* slave : seen.slaves) {
        if (OM_ask_object_tag(slave) == p->GetSlaveSketch())
            seen.sketchShown = FREC_ask_slave_setting(slave, 1);
        else
            seen.othersHidden = seen.othersHidden && !FREC_ask_slave_setting(slave, 1);
    }
    FEATURE_RECORD* bar = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
    seen.volume = PlateFx::VolumeMm3(FREC_ask_kernel_body(bar));
    for (tag_t face : BODY_ask_faces(FREC_ask_body(bar))) {
        Vemo::UString type, size, parameter;
        if (!Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_TYPE", &type)) continue;
        Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_SIZE", &size);
        Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, "VUZ_PARAMETER", &parameter);
        ++seen.stamped;
        seen.type = type.str();
        seen.size = size.str();
        seen.parameter = parameter.str();
    }
    return seen;
}

TEST(OlderEndCutExample, TheJournalCutsTheNotchAndThePartKeepsIt) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    const fs::path dir = fs::temp_directory_path() / ("older_end_cut_example_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path part = dir / "older_end_cut.prt";
    PlateFx::NewPart(part.string());
    const Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/older_end_cut.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    PART_save(CONTEXT_ask_work_part());
    PART_close_all();

    ASSERT_NE(PART_open(part.string()), nullptr);
    const CutSeen cut = CutOfWorkPart();
    ASSERT_EQ(cut.cuts, 1u);
    // Every slave a Trim taper with a sketch has, in the reset order.
    for (FEATURE_RECORD* field : cut.fields) EXPECT_NE(field, nullptr);
    EXPECT_EQ(cut.slaves, cut.fields);
    EXPECT_TRUE(cut.sketchShown);
    EXPECT_TRUE(cut.othersHidden);
    EXPECT_NEAR(cut.volume, kBarMm3 - kNotchMm3, 1e-6 * kBarMm3);
    EXPECT_GT(cut.stamped, 0u);
    EXPECT_EQ(cut.type, "ENDCUT");
    EXPECT_EQ(cut.size, "NOTCH");
    EXPECT_NE(cut.parameter.find("TAPER_OFFSET =  5.00"), std::string::npos) << cut.parameter;

    FREC_mark_out_of_date(SteelFx::RecordsOfClass(Vemo::Ship::EndCutClassId)[0]);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const CutSeen updated = CutOfWorkPart();
    EXPECT_NEAR(updated.volume, cut.volume, 1e-6 * kBarMm3);
    EXPECT_EQ(updated.stamped, cut.stamped);
    PART_close_all();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace older_end_cut_example_test
