// keelform info PART on a ship placed with a standard part, as a user
// checks it: the assembly's components and where they lie, the placed
// part's parameter object and what it was placed on (a face seen through
// the block's component), a part's expressions and the bodies no feature
// builds; keelform info PART --full on the main job's part: the grid
// planes' places, attributes, layers and reference set, each body's box and
// attributes.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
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

// The lines of `out` from the one that starts with `head` to the next line
// indented by two or less: one entry with its details.
std::string entryOf(const std::string& out, const std::string& head) {
    std::size_t at = out.find("\n" + head);
    if (at == std::string::npos) return "";
    ++at;
    std::size_t end = out.find('\n', at);
    while (end != std::string::npos && out.compare(end + 1, 4, "    ") == 0) end = out.find('\n', end + 1);
    return out.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// The volume on an entry's first line ("..., volume V mm^3, ...").
double volumeOf(const std::string& entry) {
    const std::size_t at = entry.find("volume ");
    return at == std::string::npos ? -1 : std::atof(entry.c_str() + at + 7);
}

TEST_F(PartInfo, FullViewShowsTheMainJobsGridPlanesBodiesLayersAndReferenceSets) {
    // The main job as a user runs it: from a folder laid out like the top of
    // the source tree, with the registration workbook its defaults name.
    ASSERT_EQ(mkdir(path("build").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(path("build/examples").c_str(), 0700), 0);
    ASSERT_EQ(symlink(KEELFORM_EXAMPLES, path("examples").c_str()), 0);
    Outcome made = AppTest::run(MAKE_SHIP_REGISTRATION, {"build/examples/ship_registration.xlsx"}, {}, m_dir);
    ASSERT_EQ(made.rc, 0) << made.err;
    Outcome job = AppTest::run(KEELFORM_APP, {"run", "examples/ship_grid.jou", "--part", "build/examples/ship_grid.prt"},
                               {{"KEELFORM_DEFAULTS", "examples/ship_grid.defaults"}}, m_dir);
    ASSERT_EQ(job.rc, 0) << job.err;

    const std::string part = path("build/examples/ship_grid.prt");
    Outcome r = keelform({"info", part, "--full"});
    ASSERT_EQ(r.rc, 0) << r.err;

    // The deck plate, 1400 x 4000 x 10 on TWEEN_DECK from FR2 to FR4, and a
    // stiffener 150 high and 12 thick standing on it 1000 to each side.
    struct Body {
        const char* head;
        double volume;
        std::vector<std::string> lines;
    } bodies[] = {
        {"  Plate: solid, volume ", 56e6,
         {"    box (1400.000, -2000.000, 1200.000) to (2800.000, 2000.000, 1210.000)\n",
          "    layer 1, no colour of its own, in no reference set\n", "    VUZ_MATERIAL = \"S235\"\n",
          "    VUZ_THICKNESS = \"10.000000\"\n", "    VUZ_MASS = \"439.600000\"\n",
          "    SA_PLATE_SIZE = \"4000.000X1400.000\"\n"}},
        {"  Stiffener: solid, volume 2520000.000 mm^3, valid\n    box (1400.000, 1000.000,", 2.52e6,
         {"    box (1400.000, 1000.000, 1210.000) to (2800.000, 1012.000, 1360.000)\n",
          "    SA_PLATE_SIZE = \"1400.000X150.000\"\n"}},
        {"  Stiffener: solid, volume 2520000.000 mm^3, valid\n    box (1400.000, -1000.000,", 2.52e6,
         {"    box (1400.000, -1000.000, 1210.000) to (2800.000, -988.000, 1360.000)\n",
          "    SA_SIZE = \"12.000000\"\n"}},
    };
    EXPECT_NE(r.out.find("\nbodies: 3\n"), std::string::npos) << r.out;
    for (const Body& b : bodies) {
        SCOPED_TRACE(b.head);
        const std::string entry = entryOf(r.out, b.head);
        ASSERT_FALSE(entry.empty()) << r.out;
        EXPECT_NEAR(volumeOf(entry), b.volume, 1e-6 * b.volume) << entry;
        for (const std::string& line : b.lines) EXPECT_NE(entry.find(line), std::string::npos) << line << entry;
    }

    // Grid planes of each family: where they lie, their grid attributes,
    // their family's layer and colour and the grid's reference set.
    for (const char* plane : {
             "  X_MIN: origin (-500.000, 0.000, 0.000), normal (1.000, 0.000, 0.000)\n"
             "    layer 200, colour 211, reference sets \"GSD_GRID\"\n"
             "    GSDNUMBER = \"X_MIN\"\n    GSDNAME = \"X_MIN\"\n    GSDDIMENSION = \"-500.0\"\n"
             "    GSDDIR = \"X\"\n",
             "  FR1: origin (700.000, 0.000, 0.000), normal (1.000, 0.000, 0.000)\n"
             "    layer 201, colour 36, reference sets \"GSD_GRID\"\n"
             "    GSDNUMBER = \"TF1\"\n    GSDNAME = \"FR1\"\n    GSDOBJNUMBER = \"1\"\n"
             "    GSDDIMENSION = \"700.000000\"\n    GSDDIR = \"+X\"\n",
             "  ENGINE_ROOM_FWD: origin (3700.000, 0.000, 0.000), normal (1.000, 0.000, 0.000)\n"
             "    layer 205, colour 181, reference sets \"GSD_GRID\"\n"
             "    GSDNUMBER = \"BH1\"\n    GSDDIMENSION = \"3700.000000\"\n    GSDNAME = \"ENGINE_ROOM_FWD\"\n"
             "    GSDOBJNUMBER = \"1\"\n    GSDDIR = \"+X\"\n",
             "  MAIN_DECK: origin (0.000, 0.000, 2500.000), normal (0.000, 0.000, 1.000)\n"
             "    layer 206, colour 151, reference sets \"GSD_GRID\"\n"
             "    GSDNUMBER = \"DECK3\"\n    GSDNAME = \"MAIN_DECK\"\n    GSDDIMENSION = \"2500.0\"\n"
             "    GSDOBJNUMBER = \"3\"\n    GSDDIR = \"-Z\"\n",
             "\nnamed datum planes: 41\n",
             "\nlayer categories: 1\n  SHIP_GRID: layers 200\n",
             "\nreference sets: 1\n  GSD_GRID: 41 members\n",
             "\nattributes: 1\n  SA_COMPONENT_GRID_ID = \"GRID\"\n",
         })
        EXPECT_NE(r.out.find(plane), std::string::npos) << plane << r.out;

    // The plain listing stays as it was: names only, no details.
    Outcome plain = keelform({"info", part});
    ASSERT_EQ(plain.rc, 0) << plain.err;
    for (const char* detail : {"    box (", "    layer ", "origin (", "layer categories:", "reference sets:"})
        EXPECT_EQ(plain.out.find(detail), std::string::npos) << detail << plain.out;
    EXPECT_NE(plain.out.find("  Plate: solid, volume "), std::string::npos) << plain.out;
}

}  // namespace
