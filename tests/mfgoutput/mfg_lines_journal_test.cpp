// The example journals of trace lines, a rolling line and the profile list,
// run through `keelform run` as the README runs them, from a folder laid out
// like the top of the source tree: the stiffened plate's journal makes the
// part, a copy of it takes the trace lines. The saved part, reopened, holds
// the trace-lines feature with its three lines on the plate and the
// rolling-line feature; the list written under build/examples has the
// stiffener part's row; nothing is written outside build/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TraceLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/curve_on_surface.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling_distance.h"
#include "vemo/part.h"
#include "vemo/spreadsheet.h"

namespace fs = std::filesystem;
using namespace Vemo;

namespace {

// The fixture part, saved and closed: one stiffener with its length and
// extra material. The stiffener is a plain body of the host typed as a
// profile, so that the command-line host, which knows no test classes,
// opens the part.
void SaveStiffenedPlate(const std::string& part) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* fixture = PlateFx::NewPart(part);
    ManPrepFx::SetIdentifiers();
    QG_AXIS2_sf_t frame = {{0, 0, 0.1}, {0, 0, 1}, {1, 0, 0}};
    tag_t kernel = 0;
    ASSERT_EQ(QG_BODY_create_solid_block(0.012, 1.2, 0.2, &frame, &kernel), 0);
    Attr::SetUserAttribute(SOLID_create_free_body(fixture, kernel), "", "VUZ_TYPE",
                           Attr::Value(UString(ManPrepFx::kProfileType)));
    for (const auto& a : {std::pair<const char*, const char*>{"PART_LENGTH", "1200"},
                          {"SA_ADDITIONAL_MATERIAL", "50"}, {"PART_MATERIAL", "S355"}})
        Attr::SetUserAttribute(OM_ask_object_tag(fixture), "", a.first, Attr::Value(UString(a.second)));
    PART_save(fixture);
    PART_close_all();
}

// Every file under the folder outside `examples` and `build`.
std::vector<std::string> FilesOutsideBuild(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "examples" && name != "build") out.push_back(name);
    }
    return out;
}

TEST(MfgLinesJournal, TraceLinesAndTheProfileListThroughKeelformRun) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("mfg_lines_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "build" / "examples");
    fs::create_directory_symlink(KEELFORM_EXAMPLES, dir / "examples");
    const std::string stiffened = "build/examples/stiffened_plate.prt", part = "build/examples/mfg_lines.prt";
    AppTest::Outcome made =
        AppTest::run(KEELFORM_APP, {"run", "examples/stiffened_plate.jou", "--part", stiffened}, {}, dir.string());
    ASSERT_EQ(made.rc, 0) << made.out << made.err;
    fs::copy_file(dir / stiffened, dir / part);
    AppTest::Outcome run = AppTest::run(KEELFORM_APP, {"run", "examples/mfg_lines.jou", "--part", part},
                                        {{"RAREVIRE_CONFIG_DIR", "examples/mfg_config"}}, dir.string());
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(FilesOutsideBuild(dir), std::vector<std::string>{});

    KEELFORM_init_zanqkun();
    PART_part* opened = PART_open((dir / part).string());
    ASSERT_NE(opened, nullptr);
    Ship::TraceLines* lines = nullptr;
    int rolling = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(opened))) {
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::TraceLinesClassId))
            lines = static_cast<Ship::TraceLines*>(r->GetParms());
        rolling += r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::RollingLineClassId);
    }
    EXPECT_EQ(rolling, 1);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->GetCurveOnSurfaceSlavesCount(), 3);
    for (int i = 0; i < 3; ++i) {
        FEATURE_RECORD* line = FREC_ask_frec_of_object(lines->GetCurveOnSurfaceSlaves(i));
        ASSERT_TRUE(COS_is_feature(line)) << i;
        for (double x : {200.0, 500.0, 800.0}) {
            const double at[3] = {x, 200.0 + 100.0 * i, 0};
            double distance = -1;
            ASSERT_TRUE(MODL_ask_distance_to_point(COS_ask_curve(line), at, &distance));
            EXPECT_LT(distance, 0.01) << i << " at " << x;
        }
    }
    // The bar the stiffened plate's journal made is the part's stiffener.
    std::vector<tag_t> profiles;
    Ship::GetStiffenerBodies(0, OM_ask_object_tag(opened), &profiles, nullptr);
    EXPECT_EQ(profiles.size(), 1u);
    PART_close_all();

    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet(((dir / "build/examples/mfg_lines_profiles.xlsx").string() + "::Sheet1").c_str(),
                                   &table),
              0);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table->n_rows; ++r) {
        std::vector<std::string> row;
        for (int c = 0; table->rows[r] && c < table->rows[r]->n_cells; ++c)
            row.push_back(table->rows[r]->cells[c] ? table->rows[r]->cells[c] : "");
        rows.push_back(row);
    }
    TOOLING_SHEET_release_memo(table);
    const std::vector<std::vector<std::string>> expected = {{"Part", "Length", "Material"},
                                                            {"mfg_lines", "1250", "S355"}};
    EXPECT_EQ(rows, expected);
    fs::remove_all(dir);
}

// The profile list of a run names the run's own files or a user's: the run
// fails on the commit's line with the path and the reason, every file stays
// byte for byte, and the part opens again with its stiffener.
TEST(MfgLinesJournal, AProfileListIsNeverWrittenOverTheRunsPartJournalOrAUsersFile) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("profile_list_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string part = (dir / "stiffened_plate.prt").string();
    ASSERT_NO_FATAL_FAILURE(SaveStiffenedPlate(part));
    const std::string defaults = (dir / "list.defaults").string();
    std::ofstream(defaults) << "PMAN_Ship_Feature_Identifier_Profile = " << ManPrepFx::kProfileType << "\n";
    std::ofstream(dir / "notes.txt") << "stiffened_plate 1250\n";
    const std::string journal = (dir / "list.jou").string();
    auto listJournal = [](const std::string& list) {
        return "$pl = Features.ShipCollection(@work).CreateProfileListBuilder(profileList=null)\n"
               "$pl.ListFile = \"" + list + "\"\n"
               "$pl.Commit()\n"
               "$pl.Destroy()\n"
               "@session.SavePart()\n";
    };
    auto run = [&](const std::string& list) {
        std::ofstream(journal) << listJournal(list);
        return AppTest::keelform({"run", journal, "--part", part},
                                 {{"KEELFORM_DEFAULTS", defaults},
                                  {"RAREVIRE_CONFIG_DIR", std::string(KEELFORM_EXAMPLES) + "/mfg_config"}});
    };
    const std::string partBytes = AppTest::slurp(part);
    struct Case {
        const char* what;
        std::string list;
        const char* reason;
    };
    const Case cases[] = {
        {"the run's part", part, "it is the file of the part"},
        {"the journal", journal, "it is a journal of this session"},
        {"a user's notes", (dir / "notes.txt").string(), "it is not an xlsx workbook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = c.list == journal ? listJournal(journal) : AppTest::slurp(c.list);
        AppTest::Outcome r = run(c.list);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("list.jou:3:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Cannot write the workbook " + c.list + ": " + c.reason), std::string::npos) << r.err;
        EXPECT_EQ(AppTest::slurp(c.list), before);
        EXPECT_EQ(AppTest::slurp(part), partBytes);
    }
    PART_part* opened = PART_open(part.c_str());
    ASSERT_NE(opened, nullptr);
    std::vector<tag_t> profiles;
    Ship::GetStiffenerBodies(0, OM_ask_object_tag(opened), &profiles, nullptr);
    EXPECT_EQ(profiles.size(), 1u);
    PART_close_all();
    // A new list beside them is written, and the run saves.
    AppTest::Outcome r = run((dir / "profiles.xlsx").string());
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "profiles.xlsx"));
    fs::remove_all(dir);
}

}  // namespace
