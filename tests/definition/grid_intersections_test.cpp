// Grid intersections: in a part whose own reference set holds a hull body
// and the grid planes, a journal makes the intersections feature; each
// family and side crossing the hull gets its curves and flat sheets, named
// and stamped after their planes, on the layers of the display choices; an
// edit rewrites only the choices; the curves follow the grid, a frame added
// to it in the same update; planes of one sheet key leave the sheets to the
// last of them; a part without its reference set refuses the builder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "../core/ship_test_feature.h"
#include "ship/no/ind/ShipJA_ShipIntersectionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Intersections_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/four_point_surface.h"
#include "vemo/intersection_curve.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Main dimensions, transverse frames (600 apart up to frame 3 forward, 500
// apart to frame -2 aft) and three decks, the top one facing down.
const char kGrid[] =
    "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n"
    "$xmax = $md.XMax\n"
    "$xmax.Value = 30000\n"
    "$xmin = $md.XMin\n"
    "$xmin.Value = -2000\n"
    "$md.Commit()\n"
    "$md.Destroy()\n"
    "$tf = Features.ShipCollection(@work).CreateTransFrameBuilder(transframe=null)\n"
    "$tf.AttribName = \"FR\"\n"
    "$tf.AttribRef = \"Index\"\n"
    "$tf.NegateFrame = 100\n"
    "$pos = $tf.TransFramePosList\n"
    "$row1 = $tf.CreateTransFrameListItem()\n"
    "$row1.EndFrame = 3\n"
    "$s1 = $row1.FrameSpacing\n"
    "$s1.Value = 600\n"
    "$pos.Append(object=$row1)\n"
    "$neg = $tf.TransFrameNegList\n"
    "$row2 = $tf.CreateTransFrameListItem()\n"
    "$row2.EndFrame = 2\n"
    "$s2 = $row2.FrameSpacing\n"
    "$s2.Value = 500\n"
    "$neg.Append(object=$row2)\n"
    "$tf.Commit()\n"
    "$tf.Destroy()\n"
    "$dk = Features.ShipCollection(@work).CreateDecksBuilder(decks=null)\n"
    "$dklist = $dk.DeckList\n"
    "$dk1 = $dk.CreateDeckListItemBuilder()\n"
    "$dk1.DeckName = \"TANK_TOP\"\n"
    "$dkz1 = $dk1.DeckCoord\n"
    "$dkz1.Value = 300\n"
    "$dklist.Append(object=$dk1)\n"
    "$dk2 = $dk.CreateDeckListItemBuilder()\n"
    "$dk2.DeckName = \"MAIN_DECK\"\n"
    "$dk2.NormalDir = Minus\n"
    "$dkz2 = $dk2.DeckCoord\n"
    "$dkz2.Value = 2500\n"
    "$dklist.Append(object=$dk2)\n"
    "$dk.Commit()\n"
    "$dk.Destroy()\n";

const char kIntersections[] =
    "$ix = Features.ShipCollection(@work).CreateShipIntersectionsBuilder(intersectionSheets=null)\n"
    "$ix.TransFrameEnum = All\n"
    "$ix.DeckEnum = Curves\n"
    "$ix.Commit()\n"
    "$ix.Destroy()\n";

class GridIntersections : public ::testing::Test {
protected:
    // The part is named after the grid's reference set, which thus is the
    // part's own: the hull body joins the grid planes in it.
    void SetUp() override {
        part = GridFx::NewPart("GSD_GRID");
        Journal::ReplayResult r = Journal::ReplayText(kGrid, "grid.jou");
        ASSERT_EQ(r.code, 0) << r.message;
        // A hull 3000 wide and high, x and y from -1500 to 1500, z from 0.
        hull = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(part), "3000");
        tag_t body = FREC_ask_body(hull);
        REFSET_add_members(OCC_find_ref_set_by_name(part, "GSD_GRID"), 1, &body);
    }
    void TearDown() override { PART_close_all(); }

    FEATURE_RECORD* makeIntersections() {
        Journal::ReplayResult r = Journal::ReplayText(kIntersections, "intersections.jou");
        EXPECT_EQ(r.code, 0) << r.message;
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
            if (f->GetParms() && f->GetParms()->GetClassId() == Ship::IntersectionsClassId) return f;
        return nullptr;
    }
    static Ship::Intersections* parms(FEATURE_RECORD* r) { return static_cast<Ship::Intersections*>(r->GetParms()); }
    static std::string attr(tag_t o, const char* title) { return GridFx::Attr(o, title); }

    // The GSDNUMBER of the planes of a curve feature's curves.
    static std::set<std::string> curveNumbers(tag_t feature) {
        std::set<std::string> out;
        for (tag_t c : ICURVE_ask_curves(FREC_ask_frec_of_object(feature))) out.insert(attr(c, "GSDNUMBER"));
        return out;
    }

    PART_part* part = nullptr;
    FEATURE_RECORD* hull = nullptr;
};

TEST_F(GridIntersections, FamiliesGetCurvesAndSheetsOfThePlanesCrossingTheHull) {
    FEATURE_RECORD* record = makeIntersections();
    ASSERT_NE(record, nullptr);
    Ship::Intersections* p = parms(record);
    EXPECT_EQ(p->GetTransFrameType(), 3);
    EXPECT_EQ(p->GetDecksType(), 2);

    // Transverse frames -2 to 3 all face +X: one side; the planes at -1000,
    // -500, 0, 600 and 1200 cross the hull (1800 does not), four curves each.
    ASSERT_NE(p->GetPosTransFrameCurveFeature(), NULL_TAG);
    EXPECT_EQ(p->GetNegTransFrameCurveFeature(), NULL_TAG);
    FEATURE_RECORD* curves = FREC_ask_frec_of_object(p->GetPosTransFrameCurveFeature());
    EXPECT_EQ(ICURVE_ask_curves(curves).size(), 20u);
    EXPECT_EQ(curveNumbers(p->GetPosTransFrameCurveFeature()),
              (std::set<std::string>{"TF-2", "TF-1", "TF0", "TF1", "TF2"}));
    EXPECT_EQ(FREC_ask_master_feature(curves), record);

    // Their sheets, one per crossing plane, named after it, with its
    // attributes, on the family's layer (choice All).
    const int tfLayer = 211;
    std::map<std::string, std::string> sheetNames;
    FEATURE_RECORD* sheets = FREC_ask_frec_of_object(p->GetPosTransFrameExtrudeFeature());
    ASSERT_TRUE(EXTRUDE_is_sheet_extrusion(sheets));
    for (tag_t b : EXTRUDE_SHEET_ask_bodies(sheets)) {
        sheetNames[attr(b, "GSDNUMBER")] = OBJ_ask_name(b).str();
        EXPECT_EQ(PART_ask_layer(b), tfLayer);
    }
    EXPECT_EQ(sheetNames, (std::map<std::string, std::string>{
                              {"TF-2", "FR-2"}, {"TF-1", "FR-1"}, {"TF0", "FR0"}, {"TF1", "FR1"}, {"TF2", "FR2"}}));
    for (tag_t c : ICURVE_ask_curves(curves)) EXPECT_EQ(PART_ask_layer(c), tfLayer);

    // Decks (choice Curves): the tank top faces +Z, the main deck -Z; curves
    // on the decks' layer, sheets hidden.
    ASSERT_NE(p->GetPosDecksCurveFeature(), NULL_TAG);
    ASSERT_NE(p->GetNegDecksCurveFeature(), NULL_TAG);
    EXPECT_EQ(ICURVE_ask_curves(FREC_ask_frec_of_object(p->GetNegDecksCurveFeature())).size(), 4u);
    for (tag_t c : ICURVE_ask_curves(FREC_ask_frec_of_object(p->GetPosDecksCurveFeature())))
        EXPECT_EQ(PART_ask_layer(c), 216);
    for (tag_t b : EXTRUDE_SHEET_ask_bodies(FREC_ask_frec_of_object(p->GetPosDecksExtrudeFeature())))
        EXPECT_EQ(PART_ask_layer(b), 257);

    // Families without planes have no features; no sheet bodies, no booleans.
    EXPECT_EQ(p->GetPosBulkheadCurveFeature(), NULL_TAG);
    EXPECT_EQ(p->GetPosYFrameCurveFeature(), NULL_TAG);
    EXPECT_EQ(p->GetReplacedDatumNameCount(), 0);
    EXPECT_EQ(p->GetReplacedDatumCount(), 0);
}

TEST_F(GridIntersections, AnEditOnlyRewritesTheChoicesAndLayers) {
    FEATURE_RECORD* record = makeIntersections();
    ASSERT_NE(record, nullptr);
    Ship::Intersections* p = parms(record);
    tag_t curves = p->GetPosTransFrameCurveFeature(), sheets = p->GetPosTransFrameExtrudeFeature();
    auto* b = ShipJA::ShipIntersectionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), record);
    EXPECT_EQ(static_cast<int>(b->GetTransFrameEnum()), 3);
    b->SetTransFrameEnum(JA_SHIP_INTERSECTIONS_BUILDER_TYPE_SHEET_BODIES);
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    EXPECT_EQ(p->GetPosTransFrameCurveFeature(), curves);
    EXPECT_EQ(p->GetPosTransFrameExtrudeFeature(), sheets);
    for (tag_t c : ICURVE_ask_curves(FREC_ask_frec_of_object(curves))) EXPECT_EQ(PART_ask_layer(c), 257);
    for (tag_t s : EXTRUDE_SHEET_ask_bodies(FREC_ask_frec_of_object(sheets))) EXPECT_EQ(PART_ask_layer(s), 211);
}

// A hull that grows takes in frame 3 at 1800: the curve feature held its
// plane already and now cuts it; its sheet follows with its name.
TEST_F(GridIntersections, CurvesAndSheetsFollowTheHullOnUpdate) {
    FEATURE_RECORD* record = makeIntersections();
    ASSERT_NE(record, nullptr);
    Ship::Intersections* p = parms(record);
    EXP_edit_exp(OM_ask_object_tag(part), ShipTest::TestParms(hull)->m_edge, "4000");
    UPDATE_do_update();
    EXPECT_EQ(curveNumbers(p->GetPosTransFrameCurveFeature()),
              (std::set<std::string>{"TF-2", "TF-1", "TF0", "TF1", "TF2", "TF3"}));
    std::set<std::string> named;
    for (tag_t b : EXTRUDE_SHEET_ask_bodies(FREC_ask_frec_of_object(p->GetPosTransFrameExtrudeFeature())))
        named.insert(OBJ_ask_name(b).str());
    EXPECT_TRUE(named.count("FR3"));
}

// A frame row added aft (the hull unchanged) brings FR-3 at -1400 into the
// hull: the update that made the frame gives the positive transverse curve
// feature its curves and its sheet, and the saved part keeps them.
TEST_F(GridIntersections, AFrameAddedToTheGridJoinsItsCurveFeatureOnTheSameUpdate) {
    FEATURE_RECORD* record = makeIntersections();
    ASSERT_NE(record, nullptr);
    FEATURE_RECORD* frames = GridFx::Features("TransverseFrames").at(0);
    ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(
                  frames, [](ShipJA::TransFrameBuilder* b) { GridFx::AddRows(b, false, {{3, 400}}); }),
              0);
    EXPECT_EQ(UPDATE_do_update(), 0);

    const std::string path = ::testing::TempDir() + "frame_joins_intersections.prt";
    PART_save_as(part, path);
    PART_close_all();
    PART_part* again = PART_open(path);
    ASSERT_NE(again, nullptr);
    record = nullptr;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(again)))
        if (f->GetParms() && f->GetParms()->GetClassId() == Ship::IntersectionsClassId) record = f;
    ASSERT_NE(record, nullptr);
    Ship::Intersections* p = parms(record);
    EXPECT_EQ(curveNumbers(p->GetPosTransFrameCurveFeature()),
              (std::set<std::string>{"TF-3", "TF-2", "TF-1", "TF0", "TF1", "TF2"}));
    FEATURE_RECORD* curves = FREC_ask_frec_of_object(p->GetPosTransFrameCurveFeature());
    EXPECT_EQ(ICURVE_ask_curves(curves).size(), 24u);
    for (tag_t c : ICURVE_ask_curves(curves)) {
        if (attr(c, "GSDNUMBER") != "TF-3") continue;
        EXPECT_EQ(attr(c, "GSDNAME"), "FR-3");
        EXPECT_EQ(attr(c, "GSDDIMENSION"), "-1400.000000");
        EXPECT_EQ(PART_ask_layer(c), 211);
    }
    std::map<std::string, std::string> sheetNames;
    for (tag_t b : EXTRUDE_SHEET_ask_bodies(FREC_ask_frec_of_object(p->GetPosTransFrameExtrudeFeature()))) {
        sheetNames[attr(b, "GSDNUMBER")] = OBJ_ask_name(b).str();
        EXPECT_EQ(PART_ask_layer(b), 211);
    }
    EXPECT_EQ(sheetNames, (std::map<std::string, std::string>{{"TF-3", "FR-3"},
                                                              {"TF-2", "FR-2"},
                                                              {"TF-1", "FR-1"},
                                                              {"TF0", "FR0"},
                                                              {"TF1", "FR1"},
                                                              {"TF2", "FR2"}}));
}

// Two bulkheads 10.01 and 10.04 forward of frame 0: their coordinates
// differ, so both are intersected, but their distances from the X plane
// give the same sheet key (10.0 in a metric part, key 100). Both planes name
// the same sheets, and the later plane (BH2) names them all.
TEST_F(GridIntersections, PlanesOfOneSheetKeyAreAllIntersectedAndTheLastNamesTheSheets) {
    const char bulkheads[] =
        "$bh = Features.ShipCollection(@work).CreateBulkHeadsBuilder(bulkhead=null)\n"
        "$bh.Type = Transverse\n"
        "$bhlist = $bh.BulkHeadList\n"
        "$bh1 = $bh.CreateBulkheadListItem(bulkheadstype=Transverse)\n"
        "$bh1.BulkHeadName = \"BH_AFT\"\n"
        "$bh1.FrameName = \"TF0\"\n"
        "$bho1 = $bh1.FrameOffset\n"
        "$bho1.Value = 10.01\n"
        "$bhlist.Append(object=$bh1)\n"
        "$bh2 = $bh.CreateBulkheadListItem(bulkheadstype=Transverse)\n"
        "$bh2.BulkHeadName = \"BH_FWD\"\n"
        "$bh2.FrameName = \"TF0\"\n"
        "$bho2 = $bh2.FrameOffset\n"
        "$bho2.Value = 10.04\n"
        "$bhlist.Append(object=$bh2)\n"
        "$bh.Commit()\n"
        "$bh.Destroy()\n"
        "$ix = Features.ShipCollection(@work).CreateShipIntersectionsBuilder(intersectionSheets=null)\n"
        "$ix.BulkheadEnum = All\n"
        "$ix.Commit()\n"
        "$ix.Destroy()\n";
    Journal::ReplayResult r = Journal::ReplayText(bulkheads, "bulkheads.jou");
    ASSERT_EQ(r.code, 0) << r.message;

    const std::string path = ::testing::TempDir() + "one_sheet_key.prt";
    PART_save_as(part, path);
    PART_close_all();
    PART_part* again = PART_open(path);
    ASSERT_NE(again, nullptr);
    FEATURE_RECORD* record = nullptr;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(again)))
        if (f->GetParms() && f->GetParms()->GetClassId() == Ship::IntersectionsClassId) record = f;
    ASSERT_NE(record, nullptr);
    Ship::Intersections* p = parms(record);
    ASSERT_NE(p->GetPosBulkheadCurveFeature(), NULL_TAG);
    EXPECT_EQ(p->GetNegBulkheadCurveFeature(), NULL_TAG);

    // Each plane cuts the hull round its four sides, with its own attributes.
    std::map<std::string, int> curvesOf;
    for (tag_t c : ICURVE_ask_curves(FREC_ask_frec_of_object(p->GetPosBulkheadCurveFeature()))) {
        ++curvesOf[attr(c, "GSDNUMBER") + " " + attr(c, "GSDNAME") + " " + attr(c, "GSDDIMENSION")];
        EXPECT_EQ(PART_ask_layer(c), PMAN_ask_int("PMAN_Ship_Main_Intersection_Sheet_Bulkhead_Layer"));
    }
    EXPECT_EQ(curvesOf, (std::map<std::string, int>{{"BH1 BH_AFT 10.010000", 4}, {"BH2 BH_FWD 10.040000", 4}}));

    // Both sheets of the family, BH1's as well, carry BH2's name and
    // attributes.
    std::vector<tag_t> sheets = EXTRUDE_SHEET_ask_bodies(FREC_ask_frec_of_object(p->GetPosBulkheadExtrudeFeature()));
    ASSERT_EQ(sheets.size(), 2u) << "one sheet per plane";
    for (tag_t b : sheets) {
        EXPECT_EQ(OBJ_ask_name(b).str(), "BH_FWD");
        EXPECT_EQ(attr(b, "GSDNUMBER"), "BH2");
        EXPECT_EQ(attr(b, "GSDNAME"), "BH_FWD");
        EXPECT_EQ(attr(b, "GSDDIMENSION"), "10.040000");
        EXPECT_EQ(attr(b, "GSDDIR"), "+X");
        EXPECT_EQ(DISPLAY_ask_color(b), PMAN_ask_int("PMAN_Ship_Bulkhead_Color"));
        EXPECT_EQ(PART_ask_layer(b), PMAN_ask_int("PMAN_Ship_Main_Intersection_Sheet_Bulkhead_Layer"));
    }
}

// A flat square sheet of the part at height z, 4000 wide about the middle,
// named and put in the grid's reference set.
tag_t GridSheet(PART_part* part, const char* name, double z) {
    const double corners[4][3] = {{-2000, -2000, z}, {2000, -2000, z}, {2000, 2000, z}, {-2000, 2000, z}};
    tag_t points[4];
    for (int i = 0; i < 4; ++i) points[i] = POINT_create(corners[i]);
    tag_t sheet = FREC_ask_body(FPS_create(PART_ask_cm_part_of_part_p(part), points));
    OBJ_set_name(sheet, name);
    REFSET_add_members(OCC_find_ref_set_by_name(part, "GSD_GRID"), 1, &sheet);
    return sheet;
}

// Each named sheet of the grid gets the boolean of its part inside the hull,
// kept beside the sheet and the hull; a sheet that misses the hull keeps its
// name without one. A deck named like a sheet leaves its curves to the sheet.
TEST_F(GridIntersections, SheetBodiesOfTheGridGetTheirPartInsideTheHull) {
    tag_t deckSheet = GridSheet(part, "MAIN_DECK", 1000);
    GridSheet(part, "FAR_SHEET", 5000);
    FEATURE_RECORD* record = makeIntersections();
    ASSERT_NE(record, nullptr);
    Ship::Intersections* p = parms(record);
    ASSERT_EQ(p->GetReplacedDatumNameCount(), 2);
    ASSERT_EQ(p->GetReplacedDatumCount(), 2);
    std::map<std::string, tag_t> made;
    for (int i = 0; i < 2; ++i) made[p->GetReplacedDatumNames(i)] = p->GetReplacedDatums(i);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made.at("FAR_SHEET"), NULL_TAG);

    FEATURE_RECORD* boolean = FREC_ask_frec_of_object(made.at("MAIN_DECK"));
    ASSERT_NE(boolean, nullptr);
    EXPECT_EQ(FREC_ask_master_feature(boolean), record);
    QG_BOX_t box;
    ASSERT_EQ(QG_TOPOL_find_box(SOLID_ask_kernel_body(FREC_ask_body(boolean)), &box), 0);
    const double want[6] = {-1.5, -1.5, 1.0, 1.5, 1.5, 1.0};  // kernel metres
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box.coord[i], want[i], 1e-6) << i;
    // Both inputs stay shown.
    EXPECT_FALSE(DISP_is_blanked(deckSheet));
    EXPECT_FALSE(DISP_is_blanked(FREC_ask_body(hull)));

    // The main deck (the only deck facing down) gives its place to the sheet.
    EXPECT_EQ(p->GetNegDecksCurveFeature(), NULL_TAG);
    EXPECT_NE(p->GetPosDecksCurveFeature(), NULL_TAG);
}

// The example journal, as `keelform run` replays it in a folder with
// build/examples/: a section between FR1 and FR3, then in its section part
// the frames' intersections with the linked section body.
TEST(GridIntersectionsJournal, TheExampleMakesASectionAndItsIntersections) {
    const std::string folder = ::testing::TempDir() + "section_example";
    ASSERT_EQ(system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "/build/examples'").c_str()), 0);
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    GridFx::NewPart("ship_section");
    Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/ship_section.jou");
    ASSERT_EQ(chdir(before), 0);
    ASSERT_EQ(r.code, 0) << r.message;

    PART_part* section = CONTEXT_ask_work_part();
    ASSERT_EQ(PART_ask_name(section).str(), "SEC1");
    FEATURE_RECORD* record = nullptr;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(section)))
        if (f->GetParms() && f->GetParms()->GetClassId() == Ship::IntersectionsClassId) record = f;
    ASSERT_NE(record, nullptr);
    auto* p = static_cast<Ship::Intersections*>(record->GetParms());
    // The frames of the section part (FR1 to FR3, all facing -X): FR1 and FR3
    // lie on the body's ends, FR2 cuts it round its four sides, with a sheet
    // named after it.
    EXPECT_EQ(p->GetPosTransFrameCurveFeature(), NULL_TAG);
    FEATURE_RECORD* curves = FREC_ask_frec_of_object(p->GetNegTransFrameCurveFeature());
    ASSERT_NE(curves, nullptr);
    std::set<std::string> numbers;
    for (tag_t c : ICURVE_ask_curves(curves)) numbers.insert(GridFx::Attr(c, "GSDNUMBER"));
    EXPECT_EQ(numbers, (std::set<std::string>{"TF2"}));
    EXPECT_EQ(ICURVE_ask_curves(curves).size(), 4u);
    std::set<std::string> sheets;
    for (tag_t b : EXTRUDE_SHEET_ask_bodies(FREC_ask_frec_of_object(p->GetNegTransFrameExtrudeFeature())))
        sheets.insert(OBJ_ask_name(b).str());
    EXPECT_EQ(sheets, (std::set<std::string>{"FR2"}));
    PART_close_all();
}

TEST_F(GridIntersections, APartWithoutItsReferenceSetRefusesTheBuilder) {
    PART_part* other = GridFx::NewPart("NoSectionHere");
    (void)other;
    int code = 0;
    try {
        ShipJA::ShipIntersectionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    } catch (const Error::Exception& e) {
        code = e.askCode();
    }
    EXPECT_EQ(code, 3685064);
    // A reference set of the part's name without a solid is no better.
    double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t set = PART_create_ref_set(CONTEXT_ask_work_part(), "NoSectionHere", o, m);
    tag_t plane = DATUM_ask_plane_of_feature(GridFx::LoosePlane(0, 100));
    REFSET_add_members(set, 1, &plane);
    code = 0;
    try {
        ShipJA::ShipIntersectionsBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    } catch (const Error::Exception& e) {
        code = e.askCode();
    }
    EXPECT_EQ(code, 3685064);
}

}  // namespace
