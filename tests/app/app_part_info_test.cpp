// keelform info PART on a ship placed with a standard part, as a user
// checks it: the assembly's components and where they lie, the placed
// part's parameter object and what it was placed on (a face seen through
// the block's component), a part's expressions and the bodies no feature
// builds.
#include <cmath>
#include <string>
#include <vector>

#include "app_support.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/tooling.h"

using namespace Vemo;
using AppTest::keelform;
using AppTest::Outcome;

namespace {

class PartInfo : public AppTest::App {};

TEST_F(PartInfo, TellsComponentsParameterObjectsExpressionsAndFreeBodies) {
    // The block part: a floor 2000 x 1000 x 10 built by a feature, a spare
    // plate 100 x 50 x 10 at (0, 0, 20) of no feature, two expressions.
    PART_part* blocks = PART_create_part(path("blocks.prt"), PART_UNITS_METRIC);
    const double origin[3] = {0, 0, 0}, corner[3] = {2000, 1000, 10};
    const tag_t floor =
        FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(blocks), BLOCK_KIND_TWO_POINTS, origin, corner));
    QG_AXIS2_sf_t frame = {{0.05, 0.025, 0.02}, {0, 0, 1}, {1, 0, 0}};
    tag_t spareKernel = NULL_TAG;
    ASSERT_EQ(QG_BODY_create_solid_block(0.1, 0.05, 0.01, &frame, &spareKernel), 0);
    OBJ_set_name(SOLID_create_free_body(blocks, spareKernel), "SPARE");
    EXP_create_exp(OM_ask_object_tag(blocks), "THK", "10", "mm");
    EXP_create_string_exp(OM_ask_object_tag(blocks), "GRADE", "\"AH36\"");
    tag_t top = NULL_TAG;
    for (tag_t f : BODY_ask_faces(floor)) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(TOPOL_ask_kernel_entity(f), &box);
        if (std::fabs(box.coord[2] - 0.01) < 1e-9 && std::fabs(box.coord[5] - 0.01) < 1e-9) top = f;
    }
    ASSERT_NE(top, NULL_TAG);

    // The ship: the block 500 up, the valve turned a quarter about z and
    // placed on the floor; the valve placed on the floor's top as the ship
    // shows it.
    PART_part* valve = PART_create_part(path("valve.prt"), PART_UNITS_METRIC);
    PART_part* ship = PART_create_part(path("ship.prt"), PART_UNITS_METRIC);
    const double up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 500, 0, 0, 0, 1};
    const double turned[16] = {0, -1, 0, 100, 1, 0, 0, 200, 0, 0, 1, 510, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, blocks, "BLOCKS", "", -1, up, &component), 0);
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, valve, "VALVE", "", -1, turned, &component), 0);
    const tag_t seen = OCC_find_occurrence(OCC_ask_occs_of_part_in_assy(ship, blocks).at(0), top);
    const tag_t apo = Tooling::APO_CreateShipStdPartObj(valve);
    Tooling::APO_AddPartTypeParam(apo, "Valve");
    Tooling::APO_AddSubPartTypeParam(apo, "Gate");
    Tooling::APO_AddSubSubPartTypeParam(apo, "DN100");
    Tooling::APO_AddConfigAttribute1(apo, "S100");
    Tooling::APO_AddSelectionObject(apo, 0, seen);
    Tooling::APO_UpdateStringParam(apo, "PARAMNAME", {UString("H"), UString("Thickness")});
    for (PART_part* p : {blocks, valve, ship}) PART_save(p);
    PART_close_all();

    Outcome r = keelform({"info", path("ship.prt")});
    ASSERT_EQ(r.rc, 0) << r.err;
    for (const char* line : {
             "components: 2\n",
             "  BLOCKS: part blocks, reference set \"Entire Part\", origin (0.000, 0.000, 500.000)\n",
             "  VALVE: part valve, reference set \"Entire Part\", origin (100.000, 200.000, 510.000), "
             "x axis (0.000, 1.000, 0.000), y axis (-1.000, 0.000, 0.000)\n",
             "standard-part parameter objects: 1\n",
             "  \"Ship Std Part\" in valve: Valve / Gate / DN100, configuration \"S100\"\n",
             "    selection 1: face of blocks through BLOCKS, box (0.000, 0.000, 510.000) to "
             "(2000.000, 1000.000, 510.000)\n",
             "    PARAMNAME: \"H\", \"Thickness\"\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;

    r = keelform({"info", path("blocks.prt")});
    ASSERT_EQ(r.rc, 0) << r.err;
    for (const char* line : {
             "free bodies: 1\n",
             "  SPARE: solid, volume 50000.000 mm^3, box (0.000, 0.000, 20.000) to (100.000, 50.000, 30.000)\n",
             "expressions: 2\n",
             "  THK = 10 (10 MilliMeter)\n",
             "  GRADE = \"AH36\" (\"AH36\")\n",
             "components: 0\n",
             "standard-part parameter objects: 0\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

}  // namespace
