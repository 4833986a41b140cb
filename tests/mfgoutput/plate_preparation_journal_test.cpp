// The example journal that prepares the deck plate for cutting, run through
// `keelform run` as a user runs it; the saved part, reopened, holds the
// plate preparation's grown flat body, its plate coordinate system and the
// size texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../app/app_support.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/drawing_view.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace fs = std::filesystem;
using namespace Vemo;

namespace {

std::string platePrepJou_string(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : "<none>";
}

TEST(PlatePreparationJournal, TheDeckPlateIsPreparedForCuttingThroughKeelformRun) {
    // The process id keeps runs going on at the same time out of each other's folder.
    const fs::path dir = fs::path(::testing::TempDir()) / ("plate_prep_jou_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string workbook = (dir / "ship_registration.xlsx").string();
    // The single quotes keep paths with spaces whole in the shell.
    ASSERT_EQ(std::system(("'" + std::string(KEELFORM_MAKE_REGISTRATION) + "' '" + workbook + "' > /dev/null").c_str()),
              0);
    const std::string defaults = (dir / "mfg.defaults").string();
    // The stream is a temporary, closed at the end of this statement, so the defaults are fully on
    // disk before keelform reads them. Both spreadsheet keys name the same workbook.
    std::ofstream(defaults) << "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Materials_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Number = 100\n";
    const std::string part = (dir / "plate_preparation.prt").string();
    AppTest::Outcome run = AppTest::keelform(
        {"run", std::string(KEELFORM_EXAMPLES) + "/plate_preparation.jou", "--part", part},
        {{"KEELFORM_DEFAULTS", defaults}, {"RAREVIRE_CONFIG_DIR", std::string(KEELFORM_EXAMPLES) + "/mfg_config"}});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;

    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* opened = PART_open(part.c_str());
    ASSERT_NE(opened, nullptr);
    FEATURE_RECORD* prepared = nullptr;
    // Keeps the last match if there are several.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(opened)))
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::PlatePreparationClassId)) prepared = r;
    ASSERT_NE(prepared, nullptr);
    auto* prep = static_cast<Ship::PlatePreparation*>(prepared->GetParms());
    const tag_t body = FREC_ask_body(prepared);
    ASSERT_TRUE(body);
    tag_t kernel = TOPOL_ask_kernel_entity(body);
    double volume = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &volume, &mass, centre, nullptr, nullptr);
    // The kernel measures in metres, hence the 1e9 to cubic millimetres. The 2000 x 2000 x 12
    // plate grows to 2002 x 2004 x 12, which is 48144096 mm3, and may be off by about 48.
    const double grown = 2000.0 * 1.001 * 2000.0 * 1.002 * 12.0;
    EXPECT_NEAR(volume * 1e9, grown, 1e-6 * grown);
    // Entry 0 holds the larger extent, here the side grown by 1.002, entry 1 the smaller and entry
    // 2 the thickness. The size texts below turn the first two round: the smaller comes first.
    EXPECT_NEAR(prep->GetPlateSize(0), 2004.0, 1e-6 * 2004.0);
    EXPECT_NEAR(prep->GetPlateSize(1), 2002.0, 1e-6 * 2002.0);
    EXPECT_NEAR(prep->GetPlateSize(2), 12.0, 1e-6 * 12.0);
    EXPECT_EQ(platePrepJou_string(body, "SA_PLATE_SIZE"), "2002.000X2004.000");
    EXPECT_EQ(platePrepJou_string(OM_ask_object_tag(opened), "SA_COMPONENT_PLATE_SIZE"), "2002.000X2004.000");
    EXPECT_EQ(PART_ask_layer(body), 61);
    const tag_t csys = prep->GetCoordinateSystem();
    double origin[3], m[9];
    // Only that the tag can be read as a coordinate system is checked; its origin and axes are not
    // compared.
    ASSERT_TRUE(CSYS_ask(csys, origin, m));
    EXPECT_EQ(platePrepJou_string(csys, "MK_TYPE"), "Plate Coordinate System");
    // The view's name ends in the feature's time stamp, so the stamp read from the reopened part
    // must still be the one the view was named with.
    EXPECT_TRUE(DRAW_is_view(DRAW_find_view(opened, "FLAT-PATTERN-" + std::to_string(FREC_ask_time_stamp(prepared)))));
    // The part is closed before the folder holding its file is removed.
    PART_close_all();
    fs::remove_all(dir);
}

}  // namespace
