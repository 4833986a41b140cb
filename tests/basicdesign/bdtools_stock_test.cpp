// The edit-stock tool on plate systems: the new stock and offset the
// reopened part keeps, each structure edited once however often it is
// picked, and the user's work part and model untouched when it fails.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "bdtools_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_EditStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_edit_stock_builder_jam.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"

using namespace Vemo;
using ShipJA::BasicDesign::EditStockBuilder;
namespace BdUtils = Ship::BasicDesign::Utils;

namespace {

class EditStockTool : public BdTools::ToolsTest {
public:
    EditStockBuilder* NewEditStock(const char* thickness, const char* offset) {
        EditStockBuilder* b = ShipJA::BasicDesign::EditStockBuilderFactory::Create(m_part);
        ShipJA::PlateStockBuilder* stock = b->GetPlateStockBuilder();
        EXP_edit_exp_no_update(PartTag(), stock->GetThickness(), thickness);
        stock->SetMaterialName("S355");
        EXP_edit_exp_no_update(PartTag(), b->GetOffset(), offset);
        return b;
    }
    static double ThicknessOf(FEATURE_RECORD* deck) {
        return SHIP_UTILS_EvaluateExpressionRHS(DeckOf(deck)->GetStock()->GetThickness());
    }
    static double OffsetOf(FEATURE_RECORD* deck) {
        return SHIP_UTILS_EvaluateExpressionRHS(DeckOf(deck)->GetOffset());
    }
    static tag_t AnyFace(FEATURE_RECORD* deck) { return BODY_ask_faces(FREC_ask_body(deck)).front(); }
};

// The builder starts as the dialog shows it: an empty selection, offset 0,
// a plate stock in edit mode without the two-sided choice, and a pillar
// section of the kind "Pillar".
TEST_F(EditStockTool, ANewBuilderStartsEmptyAtOffsetZeroWithItsOwnStocks) {
    EditStockBuilder* b = ShipJA::BasicDesign::EditStockBuilderFactory::Create(m_part);
    ASSERT_NE(b->GetShipStructure(), nullptr);
    EXPECT_EQ(b->GetShipStructure()->GetSize(), 0);
    ASSERT_NE(b->GetOffset(), nullptr);
    EXPECT_EQ(SHIP_UTILS_EvaluateExpressionRHS(b->GetOffset()), 0.0);
    ASSERT_NE(b->GetPlateStockBuilder(), nullptr);
    EXPECT_TRUE(b->GetPlateStockBuilder()->GetInEditMode());
    EXPECT_TRUE(b->GetPlateStockBuilder()->GetHideTwoSidedOption());
    ASSERT_NE(b->GetPlateStockBuilder()->GetPlateStockObject(), nullptr);
    ASSERT_NE(b->GetPillarStockBuilder(), nullptr);
    EXPECT_EQ(b->GetPillarStockBuilder()->GetSteelType().str(), "Pillar");
    EXPECT_EQ(b->validate_nothrow(), 0);
    JAX_destroy_builder(b);
}

// Picking the faces and the body of one deck and one face of another gives
// both decks the stock once each; the decks' bodies follow and the stock is a copy of
// the builder's, not the builder's own object.
TEST_F(EditStockTool, EveryPickedDeckTakesTheStockAndOffsetOnceAndItsBodyFollows) {
    FEATURE_RECORD* first = Deck(0, 2000, 0, 1000, 6000);
    FEATURE_RECORD* second = Deck(0, 2000, 0, 1000, 9000);
    FEATURE_RECORD* untouched = Deck(0, 2000, 0, 1000, 12000);
    EditStockBuilder* b = NewEditStock("12", "3");
    // Every face of the first deck and its body itself.
    for (tag_t face : BODY_ask_faces(FREC_ask_body(first))) b->GetShipStructure()->Add(face);
    b->GetShipStructure()->Add(FREC_ask_body(first));
    b->GetShipStructure()->Add(AnyFace(second));

    EXPECT_EQ(b->commit(), NULL_TAG);

    for (FEATURE_RECORD* deck : {first, second}) {
        EXPECT_DOUBLE_EQ(ThicknessOf(deck), 12.0);
        EXPECT_DOUBLE_EQ(OffsetOf(deck), 3.0);
        EXPECT_EQ(DeckOf(deck)->GetStock()->GetMaterialName().str(), "S355");
        EXPECT_NE(DeckOf(deck)->GetStock(), b->GetPlateStockBuilder()->GetPlateStockObject());
    }
    EXPECT_DOUBLE_EQ(ThicknessOf(untouched), 10.0);
    EXPECT_DOUBLE_EQ(OffsetOf(untouched), 0.0);
    // The edited decks rebuilt; the builder's own stock is untouched by
    // what the decks do with their copies.
    const std::vector<tag_t>& rebuilt = Update::AskLastReport().rebuilt;
    EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), OM_ask_object_tag(first)), rebuilt.end());
    EXPECT_EQ(std::find(rebuilt.begin(), rebuilt.end(), OM_ask_object_tag(untouched)), rebuilt.end());
    EXP_edit_exp(PartTag(), b->GetPlateStockBuilder()->GetThickness(), "20");
    EXPECT_DOUBLE_EQ(ThicknessOf(first), 12.0);
    JAX_destroy_builder(b);
}

// Loading a deck into the builder and committing it back changes nothing:
// the dialog's round trip.
TEST_F(EditStockTool, ADeckLoadedIntoTheBuilderReadsItsStockAndOffset) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000, "14", "2.5");
    EditStockBuilder* b = ShipJA::BasicDesign::EditStockBuilderFactory::Create(m_part);
    EXPECT_EQ(EditStockBuilder::AskObjectShipStructureType(AnyFace(deck)), BdUtils::Ship_Structure_types_Plate);
    b->UpdateStockInformationFromParms(DeckOf(deck));
    EXPECT_DOUBLE_EQ(SHIP_UTILS_EvaluateExpressionRHS(b->GetPlateStockBuilder()->GetThickness()), 14.0);
    EXPECT_EQ(b->GetPlateStockBuilder()->GetMaterialName().str(), "S235");
    EXPECT_DOUBLE_EQ(SHIP_UTILS_EvaluateExpressionRHS(b->GetOffset()), 2.5);
    // The builder keeps its own offset expression.
    EXPECT_NE(b->GetOffset(), DeckOf(deck)->GetOffset());
    b->GetShipStructure()->Add(AnyFace(deck));
    b->commit();
    EXPECT_DOUBLE_EQ(ThicknessOf(deck), 14.0);
    EXPECT_DOUBLE_EQ(OffsetOf(deck), 2.5);
    JAX_destroy_builder(b);
}

// Kinds of structure by the parameters' class: nothing for no parameters,
// plate for a plate system.
TEST_F(EditStockTool, TheKindOfAStructureFollowsItsParameters) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    EXPECT_EQ(EditStockBuilder::AskParmsShipStructureType(nullptr), BdUtils::Ship_Structure_types_None);
    EXPECT_EQ(EditStockBuilder::AskParmsShipStructureType(DeckOf(deck)), BdUtils::Ship_Structure_types_Plate);
    // A curve no basic-design feature made is no structure.
    const double a[3] = {0, 0, 0}, z[3] = {100, 0, 0};
    EXPECT_EQ(EditStockBuilder::AskObjectShipStructureType(CURVE_create_line(a, z)), BdUtils::Ship_Structure_types_None);
}

// The user's work part is another part than the decks'. On success and on
// failure it is the work part again when the commit returns; a commit that
// cannot give the stock (the builder lost its own stock object) raises and
// leaves the deck with the stock and offset it had.
TEST_F(EditStockTool, TheWorkPartStaysTheUsersOnSuccessAndFailureAndAFailureChangesNothing) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000);
    const tag_t face = AnyFace(deck);
    PART_part* user = UserPart();
    ASSERT_NE(user, m_part);

    struct Case {
        const char* name;
        bool loseStock;
        double expectedThickness;
        double expectedOffset;
    } cases[] = {{"success", false, 16.0, 4.0}, {"failure", true, 16.0, 4.0}};
    for (const Case& c : cases) {
        EditStockBuilder* b = NewEditStock(c.loseStock ? "20" : "16", c.loseStock ? "7" : "4");
        b->GetShipStructure()->Add(face);
        if (c.loseStock) b->GetPlateStockBuilder()->SetPlateStockObject(nullptr);
        bool raised = false;
        try {
            b->commit();
        } catch (const Error::Exception&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.loseStock) << c.name;
        EXPECT_EQ(CONTEXT_ask_work_part(), user) << c.name;
        ASSERT_NE(DeckOf(deck)->GetStock(), nullptr) << c.name;
        EXPECT_DOUBLE_EQ(ThicknessOf(deck), c.expectedThickness) << c.name;
        EXPECT_DOUBLE_EQ(OffsetOf(deck), c.expectedOffset) << c.name;
        JAX_destroy_builder(b);
    }
}

// A journal loads the picked deck's stock before it changes one field: the
// reopened part keeps the deck's material, grade, density and offset beside
// the new thickness. An object no structure made has no stock to load: the
// load is refused with its code and text and the builder keeps its stock.
TEST_F(EditStockTool, AJournalChangingOnlyTheThicknessKeepsTheRestOfTheStock) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, 6000, "14", "2.5");
    Ship::PlateStock* before = DeckOf(deck)->GetStock();
    before->SetMaterialGradeName("B");
    ASSERT_NE(before->GetMassDensity(), nullptr);
    ASSERT_EQ(EXP_edit_exp(PartTag(), before->GetMassDensity(), "7.9e-6"), 0);
    const double density = EXP_ask_value_of_exp(before->GetMassDensity());
    ASSERT_EQ(UPDATE_do_update(), 0);

    EditStockBuilder* b = ShipJA::BasicDesign::EditStockBuilderFactory::Create(m_part);
    const double a[3] = {0, 0, 0}, z[3] = {100, 0, 0};
    const tag_t stray = CURVE_create_line(a, z);
    try {
        b->LoadStockOfObject(stray);
        ADD_FAILURE() << "a curve no structure made loaded a stock";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 3686741);
        EXPECT_NE(e.askText().find("no plate, stiffener"), std::string::npos) << e.askText();
    }
    EXPECT_EQ(XJA_EDIT_STOCK_BUILDER_LoadStock(b, stray), 3686741);
    // The journal's call.
    ASSERT_EQ(XJA_EDIT_STOCK_BUILDER_LoadStock(b, AnyFace(deck)), 0);
    ASSERT_EQ(EXP_edit_exp(PartTag(), b->GetPlateStockBuilder()->GetThickness(), "16"), 0);
    b->GetShipStructure()->Add(AnyFace(deck));
    EXPECT_EQ(b->commit(), NULL_TAG);
    JAX_destroy_builder(b);

    const std::string file = ::testing::TempDir() + "bdtools_stock_journal_" + std::to_string(::getpid()) + ".prt";
    PART_save_as(m_part, file);
    PART_close_all();
    m_part = PART_open(file);
    ASSERT_NE(m_part, nullptr);
    std::vector<FEATURE_RECORD*> decks;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
        if (r->GetParms()->GetClassId() == Ship::BasicDesign::DeckClassId) decks.push_back(r);
    ASSERT_EQ(decks.size(), 1u);
    Ship::PlateStock* after = DeckOf(decks[0])->GetStock();
    EXPECT_DOUBLE_EQ(ThicknessOf(decks[0]), 16.0);
    EXPECT_DOUBLE_EQ(OffsetOf(decks[0]), 2.5);
    EXPECT_EQ(after->GetMaterialName().str(), "S235");
    EXPECT_EQ(after->GetMaterialGradeName().str(), "B");
    ASSERT_NE(after->GetMassDensity(), nullptr);
    EXPECT_NEAR(EXP_ask_value_of_exp(after->GetMassDensity()), density, 1e-6 * density);
    std::remove(file.c_str());
}

}  // namespace
