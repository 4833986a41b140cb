// Seams on deck plate systems: the rectangular grid's cell counts and
// stagger groups, the builder's defaults, checks and design elements, and
// seams by planes committed through the builder, their curves measured on
// the deck and after the part is saved and reopened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/jam.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/object_asleep.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/temp_markers.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::BasicDesign::Deck;
using Ship::BasicDesign::Seam;
using ShipJA::BasicDesign::SeamBuilder;

namespace {

// The summed length of the straight seam pieces lying on the line where
// coordinate `axis` (0 x, 1 y) has the value.
double SeamLengthOnLine(const std::vector<tag_t>& curves, int axis, double value) {
    // Adds up the xy chord of each curve whose two ends lie on the line, so a seam cut into pieces
    // at its crossings still measures its whole length: a line at x 8000 in two pieces of 5000
    // gives 10000.
    double length = 0;
    for (tag_t c : curves) {
        const auto e = PlateFx::CurveEnds(c);
        // Ends come as x, y, z of the start and then of the end, hence the offset of 3. Both ends
        // have to be on the line: a piece from (8000, -5000) to (8000, 0) counts for axis 0 at
        // 8000, but for axis 1 at 0 only its second end fits, so it adds nothing there.
        if (std::fabs(e[axis] - value) < 0.1 && std::fabs(e[3 + axis] - value) < 0.1)
            length += std::hypot(e[3] - e[0], e[4] - e[1]);
    }
    return length;
}

// Fixture that gives each test a new part of its own, with helpers that build decks and seams
// straight from feature records. The helpers look up the part through m_part each time they are
// called, so a test that replaces m_part goes on working with them.
class SeamFeatures : public ::testing::Test {
public:
    // Parts left open are closed before the new one is made, so that record listings start from
    // this test's own part. The update ends the set-up, before a test adds its first feature.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_part = PlateFx::NewPart("seams");
        UPDATE_do_update();
    }
    // Closes more than m_part: some tests open further parts or reopen theirs, and they rely on
    // this to close them.
    void TearDown() override { PART_close_all(); }

    // Asked anew on each call and not kept, because the tag and the part behind it change when a
    // test closes its part and opens the saved file.
    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }

    // A deck of 10 mm on the plane z between four limit planes; its body.
    tag_t SeamDeck(double x0, double x1, double y0, double y1, double z) {
        // Creates the record, fills its parameters, includes it and only then updates; the body is
        // asked for last because the update is what builds it. The checks are EXPECT since the
        // ASSERT macros of gtest need a function that returns void.
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Ship::BasicDesign::DeckClassId, &record), 0);
        auto* deck = static_cast<Deck*>(record->GetParms());
        deck->SetDistanceTolerance(0.01);
        deck->SetAngleTolerance(0.5);
        deck->SetOffset(EXP_create_sys_exp_with_units_all_errors(
            PartTag(), "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(PartTag());
        // Expressions are edited by the text of their right-hand side, hence the string "10" for a
        // thickness of 10 mm.
        EXP_edit_exp(PartTag(), stock->GetThickness(), "10");
        stock->SetMaterialName("S235");
        deck->SetStock(stock);
        deck->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
        deck->SetType(JA_DECK_BUILDER_types_Planes);
        deck->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, z, 0, 0, 1));
        // The limits in the order x0, x1, y0, y1. Both planes of a pair have the same normal, so
        // the normals do not tell which side the deck is on; the region point below, the middle of
        // the rectangle, lies between them. For the main deck it is (10000, 0, 6000).
        const tag_t planes[4] = {PlateFx::DatumPlane(x0, 0, z, 1, 0, 0), PlateFx::DatumPlane(x1, 0, z, 1, 0, 0),
                                 PlateFx::DatumPlane(0, y0, z, 0, 1, 0), PlateFx::DatumPlane(0, y1, z, 0, 1, 0)};
        for (int i = 0; i < 4; ++i) deck->SetNthBoundaryPlane(i, planes[i]);
        deck->SetNthRegionsPoint(0, {0.5 * (x0 + x1), 0.5 * (y0 + y1), z});
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return FREC_ask_body(record);
    }
    // The 20000 x 10000 deck at z = 6000 (x 0 .. 20000, y -5000 .. 5000).
    tag_t SeamMainDeck() { return SeamDeck(0, 20000, -5000, 5000, 6000); }

    // The length is given as text, so that a case can ask for odd values such as "1e-11" or
    // "-3000" as they would be typed. Each call makes a new expression, so two seams do not share
    // one through this helper.
    EXP_expression* SeamLength(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }
    // Serves for grid corners, and also as a structure element that is not a solid body where a
    // test needs one.
    static tag_t SeamPoint(double x, double y, double z) {
        const double at[3] = {x, y, z};
        return POINT_create(at);
    }
    static tag_t SeamDirection(double x, double y, double z) {
        const double d[3] = {x, y, z};
        return DIRR_create(d);
    }
    // The null second argument asks for a builder of a new seam, not the edit of an existing one.
    // The caller has to end it with JAX_destroy_builder. An empty list of structures is allowed.
    SeamBuilder* NewSeamBuilder(const std::vector<tag_t>& structures) {
        SeamBuilder* b = ShipJA::BasicDesign::SeamBuilderFactory::object(Cm(), nullptr);
        for (tag_t s : structures) b->GetShipStructure()->Add(s);
        return b;
    }
    // A seam record on the deck, filled by `fill` and built by an update.
    // Made directly, without the builder's commit, so that no sub-systems
    // feature takes part: the seam's own curves are what is measured.
    Seam* SeamOnDeck(tag_t deck, int type, const std::function<void(Seam*)>& fill) {
        // The record comes first because the structure element below is stored by way of it. The
        // returned parameters belong to the record in the part, so the caller does not delete
        // them.
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Ship::BasicDesign::SeamClassId, &record), 0);
        auto* seam = static_cast<Seam*>(record->GetParms());
        seam->SetDistanceTolerance(0.01);
        seam->SetAngleTolerance(0.5);
        seam->SetType(static_cast<Seam::Types>(type));
        // What goes in is the object that stands for the solid with respect to this record, not
        // the tag of the deck's body itself.
        seam->SetShipStructureElement(0, Ship::BasicDesign::Utils::AskStoringTaggedObjectOfSolid(record, false, deck));
        // Runs after the defaults and the structure are set and before the record is included, so
        // a case can overwrite them. The tests of definitions without seams use this to put a
        // point in place of the deck.
        fill(seam);
        CM_include_frec(record, false);
        // The update has to return 0 even for the definitions that lay no seam: those are reported
        // as warnings on the record, not as a failed update.
        EXPECT_EQ(UPDATE_do_update(), 0);
        return seam;
    }
    // Picks the seams by the type of their parameters and keeps the order in which the part lists
    // its records. The warning tests take the last one as the seam they have just built.
    std::vector<FEATURE_RECORD*> Seams() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (dynamic_cast<Seam*>(r->GetParms())) out.push_back(r);
        return out;
    }

    // Set by SetUp and replaced by the journal test after it reopens its file.
    PART_part* m_part = nullptr;
};

// --- rectangular grid ------------------------------------------------------------------------

// Cells are counted from the corner over the structures' box in the frame
// of the grid plane and the length direction.
TEST_F(SeamFeatures, RectangularCellCountsFollowTheBoxTheCornerAndTheLimits) {
    const tag_t deck = SeamMainDeck();
    const tag_t plane = PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1);
    const tag_t alongX = SeamDirection(1, 0, 0);
    // The deck's box is 20000 x 10000. Cells of 500 x 400 give 40 x 25 = 1000, which passes; 400 x
    // 340 give 50 x 29.4, rounded up to 30, so 1500, which is refused. From a corner at (5000, 0)
    // there are 15000 / 1000 = 15 cells ahead and 5 behind along x, and 5 each way across. A
    // corner outside the box counts from itself to the far side: 23 from x -3000, and 25 behind
    // from x 25000.
    struct Case {
        const char* name;
        std::vector<tag_t> structures;
        double corner[3];
        tag_t direction;
        const char* length;
        const char* width;
        int code;
        // Cells ahead of and behind the corner, first along the length (f and b with L), then
        // across it (W). With the normal along z and the length along x the width runs along +y,
        // which is why a corner at y -5000 has its 10 cells ahead.
        int fL, bL, fW, bW;
    } cases[] = {
        {"40 x 25 cells are accepted", {deck}, {0, -5000, 6000}, alongX, "500", "400", 0, 40, 0, 25, 0},
        {"50 x 30 cells are too many", {deck}, {0, -5000, 6000}, alongX, "400", "340", 3686331, 50, 0, 30, 0},
        {"a corner inside counts both ways", {deck}, {5000, 0, 6000}, alongX, "1000", "1000", 0, 15, 5, 5, 5},
        {"a corner below the box counts ahead only", {deck}, {-3000, -5000, 6000}, alongX, "1000", "1000", 0, 23, 0,
         10, 0},
        {"a corner beyond the box counts behind only", {deck}, {25000, -5000, 6000}, alongX, "1000", "1000", 0, 0, 25,
         10, 0},
        {"a length below 1e-10", {deck}, {0, -5000, 6000}, alongX, "1e-11", "400", 690000, 0, 0, 0, 0},
        {"no solid structure", {}, {0, -5000, 6000}, alongX, "500", "400", 690000, 0, 0, 0, 0},
        {"a length direction along the normal", {deck}, {0, -5000, 6000}, SeamDirection(0, 0, 1), "500", "400",
         3686332, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fL = 0, bL = 0, fW = 0, bW = 0;
        // Needed for the call only; no case checks what comes back in it.
        double h = -1;
        const int code = Seam::CalculateRectangularCellNumber(c.structures, SeamPoint(c.corner[0], c.corner[1], c.corner[2]),
                                                              plane, c.direction, SeamLength(c.length),
                                                              SeamLength(c.width), &fL, &bL, &fW, &bW, &h);
        EXPECT_EQ(code, c.code);
        // With this code the input itself was refused, so the zeros in those rows are fillers and
        // the counts are left unchecked. The other two refusals do have their counts checked: 50
        // and 30 are reported along with the code for too many cells, and zeros with the length
        // direction along the normal.
        if (c.code == 690000) continue;
        EXPECT_EQ(fL, c.fL);
        EXPECT_EQ(bL, c.bL);
        EXPECT_EQ(fW, c.fW);
        EXPECT_EQ(bW, c.bW);
    }
}

TEST_F(SeamFeatures, StaggerDistancesCycleOverTheCellsAndEqualNeighboursFormOneGroup) {
    // Cell i takes the distance i modulo 3, so cells 6 and 7 get 100 and 200 again.
    EXPECT_EQ(Seam::StaggerValues({100, 200, 300}, 8),
              (std::vector<double>{100, 200, 300, 100, 200, 300, 100, 200}));
    // Without distances each cell is shifted by 0, and the result still has one value per cell.
    EXPECT_EQ(Seam::StaggerValues({}, 3), (std::vector<double>{0, 0, 0}));
    // More distances than cells: every distance still gives a cell.
    EXPECT_EQ(Seam::StaggerValues({5, 6, 7}, 2), (std::vector<double>{5, 6, 7}));
    // A group is a run of neighbouring cells with equal shifts, given by the index of its first
    // cell and its value. In 50, 50, 70, 70, 70, 50 the runs start at 0, 2 and 5; the last 50 does
    // not join the first two because they are not neighbours. No cells still give one group,
    // starting at 0 with shift 0.
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<int> starts;
        std::vector<double> groups;
    } cases[] = {
        {"cycling values", {100, 200, 300, 100, 200, 300, 100, 200}, {0, 1, 2, 3, 4, 5, 6, 7},
         {100, 200, 300, 100, 200, 300, 100, 200}},
        {"equal neighbours", {50, 50, 70, 70, 70, 50}, {0, 2, 5}, {50, 70, 50}},
        {"within 1e-10 is equal", {10, 10 + 1e-11, 10}, {0}, {10}},
        {"no cells", {}, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> starts;
        std::vector<double> groups;
        Seam::StaggerGroups(c.values, starts, groups);
        EXPECT_EQ(starts, c.starts);
        // Vectors of doubles compare exactly, so for the values within 1e-10 of each other the
        // group has to carry 10 itself and not the 10 + 1e-11 of its second cell.
        EXPECT_EQ(groups, c.groups);
    }
}

// --- builder -----------------------------------------------------------------------------------

TEST_F(SeamFeatures, TheAutomationDefaultsGiveTheRectangleInThePartsUnits) {
    // The defaults are round numbers in each unit system and not conversions of each other: 800
    // inches would be 20320 mm, not 20000.
    struct Case {
        const char* name;
        int units;
        double length, width;
    } cases[] = {{"millimetres", PART_UNITS_METRIC, 20000, 10000}, {"inches", PART_UNITS_ENGLISH, 800, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A part in the units of the case, beside the one of the fixture. The builder is made on
        // this part directly, because NewSeamBuilder would put it on m_part.
        PART_part* part = PlateFx::NewPart(std::string("seam_defaults_") + c.name, c.units);
        SeamBuilder* b = ShipJA::BasicDesign::SeamBuilderFactory::object(PART_ask_cm_part_of_part_p(part), nullptr);
        // The values below are read after this call, which names the builder's automation class.
        // NewSeamBuilder does not make it, so the tests that use that helper set the inputs they
        // need themselves.
        JAM_initialise_object(OM_ask_object_tag(b), "Features.ShipDesign.SeamBuilder", true);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->AskDefinitionRectangularLength()), c.length);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->AskDefinitionRectangularWidth()), c.width);
        // A count has no unit, so it is 1 in both parts.
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->AskDefinitionEquallySpacedNumber()), 1);
        EXPECT_EQ(b->GetDefinitionMethod(), JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip);
        EXPECT_EQ(b->GetStaggerShiftAlongMethod(), 0);
        JAX_destroy_builder(b);
    }
}

TEST_F(SeamFeatures, ValidationRefusesEachMethodsIncompleteInputWithItsCode) {
    const tag_t deck = SeamMainDeck();
    // Lines at y -4000 on the deck's plane, from x0 to x1. As they share one y, two of them join
    // into a chain only if their x ranges touch.
    auto line = [](double x0, double x1) {
        const double a[3] = {x0, -4000, 6000}, b[3] = {x1, -4000, 6000};
        return CURVE_create_line(a, b);
    };
    // The curves go into the section as one rule. Whether they form one chain is left for the
    // validation to find.
    auto addCurves = [](SC_section* section, const std::vector<tag_t>& curves) {
        SC_section_add_curves_rule(OM_ask_object_tag(section), curves, 0.01, 0.01, 0.5, nullptr);
    };
    // A grid from the deck's corner along x of cells of that length and width.
    auto rectangle = [&](const char* length, const char* width) {
        // The returned function runs long after this call is over, so it takes the two pointers by
        // value; they point at string literals, which last for the whole program.
        return [this, length, width](SeamBuilder* b) {
            b->SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_Rectangular);
            b->SetDefinitionRectangularCorner(SeamPoint(0, -5000, 6000));
            b->SetDefinitionRectangularPlane(PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1));
            b->SetDefinitionRectangularLengthDirection(SeamDirection(1, 0, 0));
            // The builder's own expressions are edited in place, and the numbers arrive as
            // written. That lets "0" and "-3000" get as far as the validation, whose message
            // repeats them.
            EXP_edit_exp_no_update(PartTag(), b->AskDefinitionRectangularLength(), length);
            EXP_edit_exp_no_update(PartTag(), b->AskDefinitionRectangularWidth(), width);
        };
    };
    // Where several inputs are missing, the first one in the order of the checks is named: equally
    // spaced with nothing at all complains of curve 1, and with curve 1 alone it complains of
    // curve 2 although no planes are given either. The rectangular method alone names the corner,
    // though plane and direction are missing too. The last row asks for 20000 / 100 = 200 by 10000
    // / 100 = 100 cells.
    struct Case {
        const char* name;
        std::function<void(SeamBuilder*)> set;
        int code;
        const char* text;
    } cases[] = {
        {"curves and planes with nothing given", [](SeamBuilder*) {}, 0, ""},
        {"equally spaced without curve 1",
         [&](SeamBuilder* b) { b->SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced); }, 670156,
         "No curves supplied for curve 1."},
        {"equally spaced with two chains for curve 1",
         [&](SeamBuilder* b) {
             b->SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced);
             // The lines end at x 1000 and begin again at x 5000. The gap of 4000 is far above the
             // chaining tolerance of 0.01, so they stay two sets of curves.
             addCurves(b->AskDefinitionEquallySpacedCurve1(), {line(0, 1000), line(5000, 6000)});
         },
         670156, "More than one connected set of curves supplied for curve 1."},
        {"equally spaced without curve 2",
         [&](SeamBuilder* b) {
             b->SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced);
             addCurves(b->AskDefinitionEquallySpacedCurve1(), {line(0, 1000)});
         },
         670156, "No curves supplied for curve 2."},
        {"equally spaced with a null plane of two",
         [&](SeamBuilder* b) {
             b->SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced);
             addCurves(b->AskDefinitionEquallySpacedCurve1(), {line(0, 1000)});
             addCurves(b->AskDefinitionEquallySpacedCurve2(), {line(0, 2000)});
             b->AddPlaneToList(b->GetDefinitionEquallySpacedPlaneList(), PlateFx::DatumPlane(100, 0, 0, 1, 0, 0));
             // The list now has two entries but only one plane; the null entry must not count
             // towards the two that are needed.
             b->AddPlaneToList(b->GetDefinitionEquallySpacedPlaneList(), NULL_TAG);
         },
         670156, " Need to specify at least 2 planes."},
        {"rectangular without a corner",
         [&](SeamBuilder* b) { b->SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_Rectangular); }, 690000,
         "The rectangular seams have no corner point."},
        {"rectangular of length 0", rectangle("0", "5000"), 690000,
         "The length of the rectangular cells must be greater than 0; it is 0."},
        {"rectangular of width -3000", rectangle("8000", "-3000"), 690000,
         "The width of the rectangular cells must be greater than 0; it is -3000."},
        {"rectangular of too many cells", rectangle("100", "100"), 3686331,
         "Too many seams generated for rectangular type seam. Increase length or width value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case, so that no case inherits the method or the inputs of the
        // one before.
        SeamBuilder* b = NewSeamBuilder({deck});
        c.set(b);
        EXPECT_EQ(b->validate_nothrow(), c.code);
        // The same check has two forms: validate_nothrow returns the code, ValidateBuilderData
        // raises it with the text. A case with code 0 has nothing to raise and stops at the first
        // form.
        if (c.code && c.text) {
            try {
                b->ValidateBuilderData();
                // Reached only if the call above returned normally, since a raised error jumps to
                // the handler. Without this line a check that no longer raises would pass
                // unnoticed.
                ADD_FAILURE() << "nothing raised";
            } catch (Error::Exception& e) {
                EXPECT_EQ(e.askCode(), c.code);
                EXPECT_EQ(e.askText(), c.text);
                e.Acknowledge();
            }
        }
        JAX_destroy_builder(b);
    }
}

TEST_F(SeamFeatures, ConversionsRefuseMissingOrForeignParametersWithTheirTexts) {
    SeamBuilder* b = NewSeamBuilder({});
    // Parameters of another feature type, made without a record. They are a valid object of the
    // base type, so only the check for the seam type can refuse them. As no record owns them, the
    // test deletes them itself at the end.
    auto* deckParms = static_cast<Ship::FeatureParms*>(OM_create_object(Ship::BasicDesign::DeckClassId));
    // The cases share one builder, and the one that leaves it with an unknown definition method
    // comes last, so the conversions before it run on an unspoiled builder. The texts are matched
    // to the letter: the one for missing parameters to the builder says "parms", the one for a
    // deck "Parms".
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"builder to no parameters", [&] { b->ConvertBuilderDataToParms(-1, nullptr); }, "Ship Feature Parms are NULL."},
        {"builder to a deck", [&] { b->ConvertBuilderDataToParms(-1, deckParms); },
         "Ship Basic Design Seam Parms are NULL."},
        {"no parameters to the builder", [&] { b->ConvertParmsToBuilderData(nullptr); },
         "Ship Basic Design Seam parms are NULL."},
        {"a deck to the builder", [&] { b->ConvertParmsToBuilderData(deckParms); },
         "Ship Basic Design Seam Parms are NULL."},
        {"an unknown definition method",
         [&] {
             // No definition method has the number 5 as far as the validation is concerned, so the
             // cast stands for a value that reached the builder from outside its list.
             b->SetDefinitionMethod(static_cast<JA_SEAM_BUILDER_DefinitionMethods>(5));
             b->ValidateBuilderData();
         },
         "Invalid definition method."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "nothing raised";
        } catch (Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 670156);
            EXPECT_EQ(e.askText(), c.text);
            e.Acknowledge();
        }
    }
    OM::OM_delete_object(deckParms);
    JAX_destroy_builder(b);
}

// Every solid body is a design element of its own; other objects count
// once per part. The count is negated for the generic commit.
TEST_F(SeamFeatures, DesignElementsAreBodiesEachAndOtherObjectsOncePerPart) {
    // Two separate bodies in one part, 3000 apart in height. They show that bodies are counted
    // singly even where they share a part.
    const tag_t deck1 = SeamDeck(0, 10000, -5000, 5000, 6000);
    const tag_t deck2 = SeamDeck(0, 10000, -5000, 5000, 9000);
    auto line = [](double y) {
        const double a[3] = {0, y, 0}, b[3] = {1000, y, 0};
        return CURVE_create_line(a, b);
    };
    // A body and a curve of one part give 2: one for the body and one for the part the curve is
    // in. Three curves give 1, since they share that part.
    struct Case {
        const char* name;
        std::vector<tag_t> objects;
        int count;
    } cases[] = {
        {"two bodies of one part", {deck1, deck2}, -2},
        {"three curves of one part", {line(0), line(100), line(200)}, -1},
        {"a body and a curve", {deck1, line(300)}, -2},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeamBuilder* b = NewSeamBuilder(c.objects);
        EXPECT_EQ(b->GetNumberOfDesignElements(), c.count);
        // An element is reported as the part it is in, so two bodies of one part give the same tag
        // twice.
        for (int i = 0; i < -c.count; ++i) EXPECT_EQ(b->GetDesignElement(i), PartTag());
        // One past the last element gives the null tag and no error. For the empty list that is
        // already index 0.
        EXPECT_EQ(b->GetDesignElement(-c.count), NULL_TAG);
        JAX_destroy_builder(b);
    }
}

// --- seams by planes -----------------------------------------------------------------------------

TEST_F(SeamFeatures, TwoPlanesCrossingTheDeckGiveOneSeamCurveEachAcrossIt) {
    const tag_t deck = SeamMainDeck();
    // The curves have to come out the same for both types. Both seams are built on the same deck
    // and stay in the part, which the count of two at the end relies on.
    for (int type : {Seam::Scantling, Seam::Erection}) {
        SCOPED_TRACE(type);
        Seam* seam = SeamOnDeck(deck, type, [](Seam* s) {
            s->SetDefinitionMethod(Seam::CurvesPlanesShip);
            s->SetDefinitionPlanesElement(0, PlateFx::DatumPlane(5000, 0, 6000, 1, 0, 0));
            s->SetDefinitionPlanesElement(1, PlateFx::DatumPlane(12000, 0, 6000, 1, 0, 0));
        });
        std::vector<tag_t> curves;
        seam->GetAllCurves(curves);
        // An ASSERT, because the loop below indexes the curves and must not run on a shorter list.
        ASSERT_EQ(curves.size(), 2u);
        // The curves are expected in the order in which the planes were given, so curve i is
        // compared with plane i.
        const double xs[2] = {5000, 12000};
        for (int i = 0; i < 2; ++i) {
            const auto e = PlateFx::CurveEnds(curves[i]);
            EXPECT_NEAR(e[0], xs[i], 1e-6);
            EXPECT_NEAR(e[3], xs[i], 1e-6);
            // The curve may run either way across the deck, so only the size of the difference in
            // y counts: from -5000 to 5000 it is 10000.
            EXPECT_NEAR(std::fabs(e[4] - e[1]), 10000, 1e-6);
            EXPECT_NEAR(e[2], 6000, 1e-6);
            // The way back from a curve to its seam: each curve has to lead to the very parameters
            // that laid it, also when another seam is on the same deck.
            EXPECT_EQ(Seam::GetParms(curves[i]), seam);
            EXPECT_FALSE(seam->IsOffsetSeam(curves[i]));
            EXPECT_EQ(RM_ask_sleep_state(curves[i]), 0);
            EXPECT_FALSE(OBJ_is_asleep(curves[i]));
        }
        // Removing the objects the curves came from leaves nothing of the
        // definition.
        EXPECT_TRUE(seam->RemoveSeamObjectDefinitions(curves));
        EXPECT_EQ(seam->GetDefinitionPlanesLength(), 0);
    }
    // Emptying a definition does not delete its feature; both records are still in the part.
    EXPECT_EQ(Seams().size(), 2u);
}

TEST_F(SeamFeatures, ARectangularSeamProjectsItsGridOntoTheDeck) {
    const tag_t deck = SeamMainDeck();
    Seam* seam = SeamOnDeck(deck, Seam::Scantling, [&](Seam* s) {
        s->SetDefinitionMethod(Seam::Rectangular);
        s->SetDefinitionRectangularCorner(SeamPoint(0, -5000, 6000));
        s->SetDefinitionRectangularPlane(PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1));
        s->SetDefinitionRectangularLengthDirection(SeamDirection(1, 0, 0));
        s->SetDefinitionRectangularLength(SeamLength("8000"));
        s->SetDefinitionRectangularWidth(SeamLength("5000"));
    });
    int fL = 0, bL = 0, fW = 0, bW = 0;
    double h = 0;
    // 20000 / 8000 = 2.5 is rounded up to 3 cells along the length, the last one reaching past the
    // deck to x 24000, and 10000 / 5000 gives exactly 2. So the lines inside the deck are x 8000,
    // x 16000 and y 0.
    ASSERT_EQ(seam->CalculateRectangularCellNumber(&fL, &bL, &fW, &bW, &h), 0);
    EXPECT_EQ(fL, 3);
    EXPECT_EQ(fW, 2);
    std::vector<tag_t> curves;
    seam->GetAllCurves(curves);
    // The seams along the length run through (shift along the length);
    // the butts across are the staggered lines of the one group of cells.
    // Inside the deck: the seam at y 0 over its whole length and the butts
    // at x 8000 and 16000 over its whole width, each in pieces where the
    // lines cross.
    EXPECT_NEAR(SeamLengthOnLine(curves, 1, 0), 20000, 1e-6);
    EXPECT_NEAR(SeamLengthOnLine(curves, 0, 8000), 10000, 1e-6);
    EXPECT_NEAR(SeamLengthOnLine(curves, 0, 16000), 10000, 1e-6);
    for (tag_t c : curves) {
        const auto e = PlateFx::CurveEnds(c);
        EXPECT_NEAR(e[2], 6000, 1e-6);
        EXPECT_NEAR(e[5], 6000, 1e-6);
    }
}

// A journal lays rectangular seams with a direction of its own making, as
// it makes the corner point and the plane: the seam reopens with the grid's
// lines on the deck. A length of -3000 is refused with a text that says so,
// and the journal leaves no seam.
TEST_F(SeamFeatures, AJournalMakesTheDirectionOfRectangularSeams) {
    // The returned body is not needed: the journal finds the deck by its feature name, which is
    // looked up next.
    SeamMainDeck();
    std::string deckName;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
        if (dynamic_cast<Deck*>(r->GetParms())) deckName = FREC_ask_name(r).str();
    ASSERT_FALSE(deckName.empty());
    // The journal's text with only the cell length left open; the width is 5000 in both runs. The
    // refused and the accepted run therefore differ in that one number.
    auto journal = [&](const char* length) {
        return "$deck = Features.FeatureCollection(@work).FindObject(name=\"" + deckName +
               "\")\n"
               "$sb = Features.ShipCollection(@work).CreateSeamBuilder(seam=null)\n"
               "$list = $sb.ShipStructure\n"
               "$list.Add(object=@body($deck))\n"
               "$sb.DefinitionMethod = Rectangular\n"
               "$corner = PointCollection(@work).CreatePoint(coordinates=(0, -5000, 6000))\n"
               "$sb.DefinitionRectangularCorner = $corner\n"
               "$plane = PlaneCollection(@work).CreatePlane(origin=(0, 0, 6000), normal=(0, 0, 1))\n"
               "$sb.DefinitionRectangularPlane = $plane\n"
               "$along = DirectionCollection(@work).CreateDirection(origin=(0, -5000, 6000), vector=(1, 0, 0))\n"
               "$sb.DefinitionRectangularLengthDirection = $along\n"
               "$length = $sb.DefinitionRectangularLength\n"
               "$length.Value = " +
               std::string(length) +
               "\n"
               "$width = $sb.DefinitionRectangularWidth\n"
               "$width.Value = 5000\n"
               "$seam = $sb.Commit()\n"
               "$sb.Destroy()\n";
    };
    // Gives the parameters rather than the records. It asks for the part on each call, so it
    // serves before the part is closed and after it is reopened.
    auto seams = [&] {
        std::vector<Seam*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (auto* seam = dynamic_cast<Seam*>(r->GetParms())) out.push_back(seam);
        return out;
    };

    const Journal::ReplayResult refused = Journal::ReplayText(journal("-3000"), "rectangular.jou");
    EXPECT_EQ(refused.code, 690000) << refused.message;
    EXPECT_NE(refused.message.find("The length of the rectangular cells must be greater than 0; it is -3000."),
              std::string::npos)
        << refused.message;
    // This also prepares the next step: as the refused run left nothing, the single seam found
    // after reopening must come from the second run.
    EXPECT_TRUE(seams().empty());

    const Journal::ReplayResult made = Journal::ReplayText(journal("8000"), "rectangular.jou");
    ASSERT_EQ(made.code, 0) << made.message;
    // The process id keeps test runs at the same time from writing each other's file.
    const std::string file = ::testing::TempDir() + "rectangular_seams_" + std::to_string(::getpid()) + ".prt";
    PART_save_as(m_part, file);
    PART_close_all();
    // Pointers into the closed part are no longer valid, m_part among them. It has to be set again
    // before Cm() or the listing of seams is used.
    m_part = PART_open(file);
    ASSERT_NE(m_part, nullptr);
    const std::vector<Seam*> reopened = seams();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0]->GetDefinitionMethod(), Seam::Rectangular);
    double d[3] = {0, 0, 0};
    // The direction was made inside the journal, and this checks that it was saved with the seam
    // and is still found through it.
    ASSERT_TRUE(DIRR_ask_direction(reopened[0]->GetDefinitionRectangularLengthDirection(), d));
    EXPECT_NEAR(d[0], 1, 1e-12);
    // Marks the seam's record so that the update builds it again from its reopened inputs; without
    // that the lengths below could be those of the curves as they were saved.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
        if (r->GetParms() == reopened[0]) FREC_mark_out_of_date(r);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<tag_t> curves;
    reopened[0]->GetAllCurves(curves);
    // A tolerance relative to the length: 1e-6 of 20000 is 0.02.
    EXPECT_NEAR(SeamLengthOnLine(curves, 1, 0), 20000, 1e-6 * 20000);
    EXPECT_NEAR(SeamLengthOnLine(curves, 0, 8000), 10000, 1e-6 * 10000);
    EXPECT_NEAR(SeamLengthOnLine(curves, 0, 16000), 10000, 1e-6 * 10000);
    std::remove(file.c_str());
}

// The grid follows its corner point when the point is moved in place: the
// next update lays the butts from the new corner.
TEST_F(SeamFeatures, ARectangularSeamFollowsItsCornerMovedInPlace) {
    const tag_t deck = SeamMainDeck();
    // Kept by name, since the test later moves this same point and does not hand the seam a new
    // one.
    const tag_t corner = SeamPoint(0, -5000, 6000);
    Seam* seam = SeamOnDeck(deck, Seam::Scantling, [&](Seam* s) {
        s->SetDefinitionMethod(Seam::Rectangular);
        s->SetDefinitionRectangularCorner(corner);
        s->SetDefinitionRectangularPlane(PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1));
        s->SetDefinitionRectangularLengthDirection(SeamDirection(1, 0, 0));
        s->SetDefinitionRectangularLength(SeamLength("8000"));
        s->SetDefinitionRectangularWidth(SeamLength("5000"));
    });
    const double moved[3] = {2000, -5000, 6000};
    // Nothing is set on the seam and its record is not marked: the update has to find out by
    // itself that the grid depends on the point.
    POINT_set_position(corner, moved);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<tag_t> curves;
    seam->GetAllCurves(curves);
    // From the corner at x 2000 the butts fall at 2000, 10000 and 18000. The old places 8000 and
    // 16000 are listed with length 0, so that lines left over from the first layout would show.
    struct Butt {
        double x, length;
    } butts[] = {{2000, 10000}, {8000, 0}, {10000, 10000}, {16000, 0}, {18000, 10000}};
    for (const Butt& b : butts) EXPECT_NEAR(SeamLengthOnLine(curves, 0, b.x), b.length, 1e-6) << b.x;
    // The seam along the length still covers the whole deck, also the 2000 behind the moved
    // corner.
    EXPECT_NEAR(SeamLengthOnLine(curves, 1, 0), 20000, 1e-6);
}

// --- equally spaced seams -----------------------------------------------------------------------

// Between boundary lines at y -4000 and 4000, limited by planes at x 2000
// and 18000: n seams split the band into n + 1 equal widths; the number is
// truncated. Beside them come the two end seams and the two boundaries.
// With the debug tokens on, the first boundary's sample points show as
// markers of one colour and the points each seam is fitted through in a
// colour of the seam's own.
TEST_F(SeamFeatures, EquallySpacedSeamsSplitTheBandIntoEqualWidths) {
    ::setenv("KEELFORM_DEBUG", "BASIC_DESIGN_Seam_equal_show_samples,BASIC_DESIGN_Seam_equal_show_fit_points", 1);
    struct DebugOff {
        // A destructor takes the tokens away even when an ASSERT leaves the test early, so that
        // the tests after it in the same process run without them.
        ~DebugOff() { ::unsetenv("KEELFORM_DEBUG"); }
    } debugOff;
    const tag_t deck = SeamMainDeck();
    // The band is 8000 wide. One seam halves it at y 0; two split it into three widths of 2666.67
    // and lie at y -1333.33 and 1333.33. The number 2.9 tells truncating from rounding, which
    // would give three seams.
    struct Case {
        const char* name;
        const char* number;
        std::vector<double> ys;
    } cases[] = {
        {"one seam at the middle", "1", {0}},
        {"2.9 gives two seams", "2.9", {-4000.0 / 3, 4000.0 / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the markers of the case before, as the checks below take the colour of the first
        // marker for that of the samples.
        DSS_TEMP_erase();
        Seam* seam = SeamOnDeck(deck, Seam::Scantling, [&](Seam* s) {
            s->SetDefinitionMethod(Seam::EquallySpaced);
            // The sign of y decides which boundary is set: -4000 becomes curve 1 and 4000 curve 2.
            // The lines run over the whole deck, x 0 to 20000, so it is the planes that cut the
            // band down to 16000.
            for (double y : {-4000.0, 4000.0}) {
                const double from[3] = {0, y, 6000}, to[3] = {20000, y, 6000};
                const tag_t section = SC_create_section();
                SC_section_add_curves_rule(section, {CURVE_create_line(from, to)}, 0.01, 0.01, 0.5, nullptr);
                // The section is created as a tag, but the seam's setters take the object, hence
                // the step from one to the other.
                auto* object = static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(section));
                if (y < 0)
                    s->SetDefinitionEquallySpacedCurve1(object);
                else
                    s->SetDefinitionEquallySpacedCurve2(object);
            }
            s->SetDefinitionPlanesElement(0, PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
            s->SetDefinitionPlanesElement(1, PlateFx::DatumPlane(18000, 0, 6000, 1, 0, 0));
            // A count has no unit, so the unit argument is null.
            s->SetDefinitionEquallySpacedNumber(EXP_create_sys_exp_with_units_all_errors(PartTag(), c.number, nullptr));
        });
        std::vector<tag_t> curves;
        seam->GetAllCurves(curves);
        // Each seam runs between the planes; the end seams close the band
        // from boundary to boundary (in pieces where the seams meet them).
        for (double y : c.ys) EXPECT_NEAR(SeamLengthOnLine(curves, 1, y), 16000, 0.1) << y;
        EXPECT_NEAR(SeamLengthOnLine(curves, 1, -4000), 16000, 0.1);
        EXPECT_NEAR(SeamLengthOnLine(curves, 1, 4000), 16000, 0.1);
        EXPECT_NEAR(SeamLengthOnLine(curves, 0, 2000), 8000, 0.1);
        EXPECT_NEAR(SeamLengthOnLine(curves, 0, 18000), 8000, 0.1);
        // The length of everything laid, so that an extra or doubled curve is caught wherever it
        // lies. One seam gives 16000 x 3 + 16000 = 64000, two give 80000.
        double total = 0;
        for (tag_t curve : curves) {
            const auto e = PlateFx::CurveEnds(curve);
            total += std::hypot(e[3] - e[0], e[4] - e[1]);
        }
        EXPECT_NEAR(total, 16000.0 * (c.ys.size() + 2) + 2 * 8000, 0.5);

        const std::vector<DSS_TEMP_marker_s> markers = DSS_TEMP_ask_markers();
        std::vector<double> sampleXs;
        std::map<int, std::vector<double>> fitYsByColour;
        for (const DSS_TEMP_marker_s& m : markers) {
            // Tells the markers apart by colour alone: those coloured like the first one are
            // samples on the first boundary, the others are fit points, collected by seam.
            if (m.colour == markers.front().colour) {
                EXPECT_NEAR(m.point[1], -4000, 0.01) << "samples lie on the first boundary";
                sampleXs.push_back(m.point[0]);
            } else {
                fitYsByColour[m.colour].push_back(m.point[1]);
            }
        }
        ASSERT_GE(sampleXs.size(), 2u);
        // The samples must reach from plane to plane, x 2000 to 18000, and not over the whole
        // boundary line.
        EXPECT_NEAR(*std::min_element(sampleXs.begin(), sampleXs.end()), 2000, 0.01);
        EXPECT_NEAR(*std::max_element(sampleXs.begin(), sampleXs.end()), 18000, 0.01);
        // An ASSERT, as the last loop uses the index of a fitted seam to look up the expected y.
        ASSERT_EQ(fitYsByColour.size(), c.ys.size()) << "one colour per seam";
        std::vector<double> fitted;
        for (const auto& [colour, ys] : fitYsByColour) {
            EXPECT_EQ(ys.size(), sampleXs.size()) << "a fit point per sample, colour " << colour;
            // Each seam runs parallel to the x axis here, so the fit points of one colour share
            // one y, and the first can stand for them.
            for (double y : ys) EXPECT_NEAR(y, ys.front(), 0.01) << "colour " << colour;
            fitted.push_back(ys.front());
        }
        // The map is ordered by colour, which says nothing about position; sorting by y lines the
        // seams up with the expected values, which are listed in rising order.
        std::sort(fitted.begin(), fitted.end());
        for (std::size_t k = 0; k < fitted.size(); ++k) EXPECT_NEAR(fitted[k], c.ys[k], 0.01);
    }
}

// --- definitions that give no seams ---------------------------------------------------------------

// A definition the update cannot lay on the structure leaves the seam
// without curves, and the record says why with a warning; the update itself
// goes on.
TEST_F(SeamFeatures, ADefinitionGivingNoSeamsWarnsOnTheRecord) {
    const tag_t deck = SeamMainDeck();
    // Boundaries and a number of seams, but deliberately no planes; the cases add none, one or two
    // to it.
    auto boundaries = [&](Seam* s) {
        s->SetDefinitionMethod(Seam::EquallySpaced);
        for (double y : {-4000.0, 4000.0}) {
            const double from[3] = {0, y, 6000}, to[3] = {20000, y, 6000};
            const tag_t section = SC_create_section();
            SC_section_add_curves_rule(section, {CURVE_create_line(from, to)}, 0.01, 0.01, 0.5, nullptr);
            auto* object = static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(section));
            if (y < 0)
                s->SetDefinitionEquallySpacedCurve1(object);
            else
                s->SetDefinitionEquallySpacedCurve2(object);
        }
        s->SetDefinitionEquallySpacedNumber(EXP_create_sys_exp_with_units_all_errors(PartTag(), "1", nullptr));
    };
    // A grid from the deck's corner with the length direction (dx, 0, dz).
    auto grid = [this](const char* length, double dx, double dz) {
        // Captures its arguments by value because it runs after this call has returned. The width
        // is fixed at 100, so a length of 100 along x asks for 200 x 100 cells.
        return [this, length, dx, dz](Seam* s) {
            s->SetDefinitionMethod(Seam::Rectangular);
            s->SetDefinitionRectangularCorner(SeamPoint(0, -5000, 6000));
            s->SetDefinitionRectangularPlane(PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1));
            s->SetDefinitionRectangularLengthDirection(SeamDirection(dx, 0, dz));
            s->SetDefinitionRectangularLength(SeamLength(length));
            s->SetDefinitionRectangularWidth(SeamLength("100"));
        };
    };
    // One text for several missing or useless inputs, shared by the cases of zero length, no
    // corner and no solid structure.
    const char* const noGridInput =
        "No rectangular seams: the corner, plane, length direction, length or width is missing, the length or width "
        "is too small, or no ship structure is a solid body.";
    // The same bad input may carry another code here than in a direct call: a zero length is
    // 690000 from the validation but 670156 as the warning of an update. Too many cells and a
    // direction along the normal keep their codes.
    struct Case {
        const char* name;
        std::function<void(Seam*)> fill;
        int code;
        const char* text;
    } cases[] = {
        {"a grid of 200 x 100 cells", grid("100", 1, 0), 3686331,
         "Too many seams generated for rectangular type seam. Increase length or width value."},
        {"a grid whose length direction runs along the plane normal", grid("100", 0, 1), 3686332,
         "No seams generated for the rectangular type seam."},
        {"a grid of zero length", grid("0", 1, 0), 670156, noGridInput},
        {"a grid without a corner",
         [&](Seam* s) {
             // Starts from a full grid and takes one input away. That grid alone would be refused
             // for its 200 x 100 cells, so getting the text about missing input shows that the
             // inputs are looked at before the cell count.
             grid("100", 1, 0)(s);
             s->SetDefinitionRectangularCorner(NULL_TAG);
         },
         670156, noGridInput},
        {"a grid over no solid structure",
         [&](Seam* s) {
             grid("100", 1, 0)(s);
             // Overwrites the deck that SeamOnDeck has put in place 0, leaving a point as the only
             // structure.
             s->SetShipStructureElement(0, SeamPoint(0, 0, 6000));
         },
         670156, noGridInput},
        {"a plane beyond the deck",
         [](Seam* s) {
             s->SetDefinitionMethod(Seam::CurvesPlanesShip);
             // The deck ends at x 20000, so a plane at x 25000 does not meet it.
             s->SetDefinitionPlanesElement(0, PlateFx::DatumPlane(25000, 0, 6000, 1, 0, 0));
         },
         3686752, "The seam gives no seam curve: its objects, planes or curves do not meet the ship structures."},
        {"equally spaced without planes", boundaries, 670156, "No planes bound the equally spaced seams."},
        {"equally spaced with one plane",
         [&](Seam* s) {
             boundaries(s);
             s->SetDefinitionPlanesElement(0, PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
         },
         670156, "Fewer than two planes cross the first boundary curve."},
        {"equally spaced over no solid structure",
         [&](Seam* s) {
             boundaries(s);
             s->SetDefinitionPlanesElement(0, PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
             s->SetDefinitionPlanesElement(1, PlateFx::DatumPlane(18000, 0, 6000, 1, 0, 0));
             // Boundaries, number and both planes are complete here, so the structure is the one
             // thing left to complain about.
             s->SetShipStructureElement(0, SeamPoint(0, 0, 6000));
         },
         670156, "The ship structure is not a solid body."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seams of earlier cases stay in the part, so their warnings are cleared first; the single
        // entry expected below then belongs to this case.
        Diagnostic::ClearAllDiagnostics();
        Seam* seam = SeamOnDeck(deck, Seam::Erection, c.fill);
        std::vector<tag_t> curves;
        seam->GetAllCurves(curves);
        EXPECT_TRUE(curves.empty());
        // The warning is looked up on the record of the newest seam and not on its parameters.
        const std::vector<Diagnostic::Entry> found = Diagnostic::AskDiagnostics(OM_ask_object_tag(Seams().back()));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].code, c.code);
        EXPECT_EQ(found[0].type, Diagnostic::TYPE_WARNING);
        EXPECT_EQ(found[0].text, c.text);
    }
}

// A band the update finds but cannot fill with seams keeps its boundaries
// as seams, and the record says why there is nothing between them.
TEST_F(SeamFeatures, ABandWithoutSeamsBetweenItsBoundariesWarnsWhy) {
    const tag_t deck = SeamMainDeck();
    // Boundaries at y -4000 (x 0 .. 20000) and y 4000 (x from .. to),
    // planes at x 2000 and `x1`, and the number of seams.
    auto band = [this](double from, double to, double x1, const char* number) {
        return [this, from, to, x1, number](Seam* s) {
            s->SetDefinitionMethod(Seam::EquallySpaced);
            for (double y : {-4000.0, 4000.0}) {
                // Only the second boundary varies with the case; the first keeps its x range of 0
                // to 20000.
                const double a[3] = {y < 0 ? 0 : from, y, 6000}, b[3] = {y < 0 ? 20000 : to, y, 6000};
                const tag_t section = SC_create_section();
                SC_section_add_curves_rule(section, {CURVE_create_line(a, b)}, 0.01, 0.01, 0.5, nullptr);
                auto* object = static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(section));
                if (y < 0)
                    s->SetDefinitionEquallySpacedCurve1(object);
                else
                    s->SetDefinitionEquallySpacedCurve2(object);
            }
            s->SetDefinitionPlanesElement(0, PlateFx::DatumPlane(2000, 0, 6000, 1, 0, 0));
            s->SetDefinitionPlanesElement(1, PlateFx::DatumPlane(x1, 0, 6000, 1, 0, 0));
            s->SetDefinitionEquallySpacedNumber(EXP_create_sys_exp_with_units_all_errors(PartTag(), number, nullptr));
        };
    };
    // With the second boundary on x 0 to 1000 and the planes at 2000 and 18000, a section across
    // the band finds nothing at y 4000. In the last case the planes are only 100 apart, at 2000
    // and 2100, while the band is 8000 wide. The number and the boundaries are good there, so it
    // is the fitting that gives up.
    struct Case {
        const char* name;
        std::function<void(Seam*)> fill;
        const char* text;
    } cases[] = {
        {"no seams asked for", band(0, 20000, 18000, "0"), "The number of equally spaced seams is not above zero."},
        {"a negative number of seams", band(0, 20000, 18000, "-2"),
         "The number of equally spaced seams is not above zero."},
        {"a second boundary beside the band", band(0, 1000, 18000, "1"),
         "No section across the band reaches the second boundary curve."},
        {"a band too short to fit a seam through", band(0, 20000, 2100, "1"),
         "No equally spaced seam could be fitted through its points."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostic::ClearAllDiagnostics();
        Seam* seam = SeamOnDeck(deck, Seam::Erection, c.fill);
        std::vector<tag_t> curves;
        seam->GetAllCurves(curves);
        // Only the boundaries (those the planes cross) are laid.
        EXPECT_FALSE(curves.empty());
        // The absolute value lets one check serve both boundaries; a seam laid between them, such
        // as one at y 0, would fail it.
        for (tag_t curve : curves) {
            const auto e = PlateFx::CurveEnds(curve);
            EXPECT_NEAR(std::fabs(e[1]), 4000, 0.1);
            EXPECT_NEAR(std::fabs(e[4]), 4000, 0.1);
        }
        const std::vector<Diagnostic::Entry> found = Diagnostic::AskDiagnostics(OM_ask_object_tag(Seams().back()));
        ASSERT_EQ(found.size(), 1u);
        // The code is the same in these cases, so the text compared below is what tells the
        // reasons apart.
        EXPECT_EQ(found[0].code, 670156);
        EXPECT_EQ(found[0].type, Diagnostic::TYPE_WARNING);
        EXPECT_EQ(found[0].text, c.text);
    }
}

}  // namespace
