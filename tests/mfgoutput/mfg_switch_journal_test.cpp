// The example journal that prepares a deck plate for manufacturing and
// switches its part to manufacturing mode, run through `keelform run` as a
// user runs it; the saved part, reopened, carries the prepared values under
// their configured titles, the mode and both feature groups, with the
// manufacturing body as large as the plate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../app/app_support.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

namespace fs = std::filesystem;
using namespace Vemo;

namespace {

// Runs the journal on a fresh part in the scratch folder and returns the
// saved part's attributes by title.
std::map<std::string, std::string> RunJournal(const fs::path& dir, const std::string& journal,
                                              const std::string& part) {
    const std::string workbook = (dir / "ship_registration.xlsx").string();
    std::map<std::string, std::string> attrs;
    const int made =
        std::system(("'" + std::string(KEELFORM_MAKE_REGISTRATION) + "' '" + workbook + "' > /dev/null").c_str());
    EXPECT_EQ(made, 0);
    if (made != 0) return attrs;
    const std::string defaults = (dir / "mfg.defaults").string();
    std::ofstream(defaults) << "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Materials_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Number = 100\n";
    AppTest::Outcome run = AppTest::keelform(
        {"run", journal, "--part", part},
        {{"KEELFORM_DEFAULTS", defaults}, {"RAREVIRE_CONFIG_DIR", std::string(KEELFORM_EXAMPLES) + "/mfg_config"}});
    EXPECT_EQ(run.rc, 0) << run.out << run.err;
    if (run.rc != 0) return attrs;
    for (const Attr::UserAttribute& a : PART_ask_part_attrs_in_file(part.c_str()))
        attrs[a.title.str()] = a.value.GetString().str();
    return attrs;
}

fs::path ScratchDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

const std::pair<const char*, const char*> kPrepared[] = {
    {"PART_NAME", "PLATE"},    {"PART_TYPE", "PLATE"}, {"PART_SIZE", "12.000000"},
    {"PART_MATERIAL", "S235"}, {"PART_FORM", "FLAT"},  {"PART_PLATE_SIZE", "2000.000X2000.000"},
    {"PART_DESCRIPTION", "Deck plate"}, {"PART_SECTIONNO", "S20"}, {"PART_PROJECT", "NB42"}};

TEST(MfgSwitchJournal, APlatePartIsPreparedAndSwitchedThroughKeelformRun) {
    const fs::path dir = ScratchDir("mfg_switch");
    const std::string part = (dir / "mfg_switch.prt").string();
    std::map<std::string, std::string> attrs =
        RunJournal(dir, std::string(KEELFORM_EXAMPLES) + "/mfg_switch.jou", part);
    ASSERT_FALSE(attrs.empty());
    for (const auto& e : kPrepared) EXPECT_EQ(e.second, attrs[e.first]) << e.first;
    EXPECT_EQ("ON", attrs["MANUFACTURING_MODE"]);

    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* opened = PART_open(part.c_str());
    ASSERT_NE(opened, nullptr);
    FEATURE_RECORD* plate = nullptr;
    FEATURE_RECORD* mfgData = nullptr;
    int design = 0, manufacturing = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(opened))) {
        const std::string name = FREC_ask_name(r).str();
        if (FSET_frec_is_a_group(r)) {
            design += name == "Design";
            manufacturing += name == "Manufacturing";
        } else if (name == "Mfg Data") {
            mfgData = r;
        } else if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::PlateParmsClassId)) {
            plate = r;
        }
    }
    EXPECT_EQ(design, 1);
    EXPECT_EQ(manufacturing, 1);
    ASSERT_NE(mfgData, nullptr);
    ASSERT_NE(plate, nullptr);
    const tag_t designBody = FREC_ask_body(plate), mfgBody = FREC_ask_body(mfgData);
    EXPECT_TRUE(DISP_is_blanked(designBody));
    EXPECT_FALSE(DISP_is_blanked(mfgBody));
    double volumes[2];
    int i = 0;
    for (tag_t body : {designBody, mfgBody}) {
        tag_t kernel = TOPOL_ask_kernel_entity(body);
        double amount = 0, mass = 0, centre[3];
        QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
        volumes[i++] = amount * 1e9;
    }
    EXPECT_NEAR(volumes[0], 2000.0 * 2000 * 12, 1e-6 * volumes[0]);
    EXPECT_NEAR(volumes[1], volumes[0], 1e-6 * volumes[0]);
    PART_close_all();
    fs::remove_all(dir);
}

// The preparation alone, without the switch, writes the same values.
TEST(MfgSwitchJournal, ThePreparationAloneWritesTheValuesToThePart) {
    const fs::path dir = ScratchDir("mfg_prepare");
    std::ifstream in(std::string(KEELFORM_EXAMPLES) + "/mfg_switch.jou");
    std::ofstream out(dir / "mfg_prepare.jou");
    for (std::string line; std::getline(in, line) && line.rfind("# The switch", 0) != 0;) out << line << "\n";
    out.close();
    const std::string part = (dir / "mfg_prepare.prt").string();
    std::map<std::string, std::string> attrs = RunJournal(dir, (dir / "mfg_prepare.jou").string(), part);
    ASSERT_FALSE(attrs.empty());
    for (const auto& e : kPrepared) EXPECT_EQ(e.second, attrs[e.first]) << e.first;
    EXPECT_EQ(0u, attrs.count("MANUFACTURING_MODE"));
    fs::remove_all(dir);
}

}  // namespace
