// The tools on a deck divided by a scantling seam into three sub-plates: the
// edit-stock tool gives a piece its own stock and takes it back when it
// equals the deck's; the display-solid tool shows one preview per structure
// and updates only structures without solids; the edit-welding tool gives a
// weld joint's feature the characteristics instead of its curve.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bdtools_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_DisplaySolidBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EditStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_EditWeldingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/ja_features_ship_design_display_solid_builder_jam.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/feature_curves.h"
#include "vemo/display.h"
#include "vemo/modeling.h"
#include "vemo/weld.h"

using namespace Vemo;
using Ship::BasicDesign::SubPlate;
using Ship::BasicDesign::SubSystems;

namespace {

constexpr double kPiecesZ = 6000;

class PieceTools : public BdTools::ToolsTest {
public:
    // The 20000 x 10000 deck of 10 mm divided at x = 5000 and 12000.
    FEATURE_RECORD* SplitDeck(FEATURE_RECORD** deck) {
        *deck = Deck(0, 20000, -5000, 5000, kPiecesZ);
        SeamAt(*deck, JA_SEAM_BUILDER_Types_Scantling, {5000, 12000}, kPiecesZ);
        FEATURE_RECORD* split = SubSystems::GetSubSystemsOfParent(*deck);
        EXPECT_NE(split, nullptr);
        EXPECT_EQ(Pieces(split).size(), 3u);
        return split;
    }
    void EditPiece(SubPlate* piece, const std::function<void(ShipJA::BasicDesign::EditStockBuilder*)>& set) {
        auto* b = ShipJA::BasicDesign::EditStockBuilderFactory::Create(m_part);
        set(b);
        b->GetShipStructure()->Add(FaceOfPiece(piece));
        b->commit();
        JAX_destroy_builder(b);
    }
    static double Value(EXP_expression* e) { return SHIP_UTILS_EvaluateExpressionRHS(e); }
};

// A piece given 12 mm gets a stock of its own and its solid follows; given
// back the deck's stock and an offset within 1e-10 of the deck's it drops
// both and follows the deck again; an offset 0.001 away is kept.
TEST_F(PieceTools, APieceGivenItsParentsStockAndOffsetEndsWithNeither) {
    FEATURE_RECORD* deck = nullptr;
    FEATURE_RECORD* split = SplitDeck(&deck);
    SubPlate* middle = PieceOfArea(split, 7000.0 * 10000);
    ASSERT_NE(middle, nullptr);

    EditPiece(middle, [this](ShipJA::BasicDesign::EditStockBuilder* b) {
        EXP_edit_exp_no_update(PartTag(), b->GetPlateStockBuilder()->GetThickness(), "12");
        b->GetPlateStockBuilder()->SetMaterialName("S235");
    });
    ASSERT_NE(middle->GetPlateStock(), nullptr);
    EXPECT_DOUBLE_EQ(Value(middle->GetPlateStock()->GetThickness()), 12.0);
    EXPECT_EQ(middle->GetOffset(), nullptr) << "offset 0 is the deck's";
    EXPECT_NEAR(BdTools::SolidVolumeMm3(middle), 7000.0 * 10000 * 12, 7000.0 * 10000 * 12 * 1e-6);
    for (SubPlate* other : Pieces(split)) {
        if (other != middle) {
            EXPECT_EQ(other->GetPlateStock(), nullptr);
        }
    }

    struct Case {
        const char* offset;
        bool ownOffset;
    } cases[] = {{"0.00000000001", false}, {"0.001", true}};
    for (const Case& c : cases) {
        EditPiece(middle, [&](ShipJA::BasicDesign::EditStockBuilder* b) {
            b->UpdateStockInformationFromParms(DeckOf(deck));
            EXP_edit_exp_no_update(PartTag(), b->GetOffset(), c.offset);
        });
        EXPECT_EQ(middle->GetPlateStock(), nullptr) << "offset " << c.offset;
        EXPECT_EQ(middle->GetOffset() != nullptr, c.ownOffset) << "offset " << c.offset;
        EXPECT_NEAR(BdTools::SolidVolumeMm3(middle), 7000.0 * 10000 * 10, 7000.0 * 10000 * 10 * 1e-6)
            << "offset " << c.offset;
    }
    EXPECT_EQ(ShipJA::BasicDesign::EditStockBuilder::AskObjectShipStructureType(FaceOfPiece(middle)),
              Ship::BasicDesign::Utils::Ship_Structure_types_Plate);
}

// Two faces of one structure show it once; every preview shows all of the
// structure's solid volume. Structures with solids are shown without
// rebuilding anything; one without is rebuilt first.
TEST_F(PieceTools, OnePreviewPerStructureAndNoUpdateWhenSolidsExist) {
    FEATURE_RECORD* deck = nullptr;
    FEATURE_RECORD* split = SplitDeck(&deck);
    std::vector<SubPlate*> pieces = Pieces(split);
    ASSERT_EQ(pieces.size(), 3u);

    struct Case {
        const char* name;
        bool clearSolids;
        bool rebuilt;
    } cases[] = {{"with solids", false, false}, {"without solids", true, true}};
    for (const Case& c : cases) {
        if (c.clearSolids)
            for (SubPlate* p : pieces) p->SetSolidBodies({});
        const std::size_t before = DSS_PREVIEW_ask_bodies().size();
        auto* b = ShipJA::BasicDesign::DisplaySolidBuilderFactory::Create(m_part);
        SELECT_OBJECT_list* list = nullptr;
        ASSERT_EQ(XJA_DISPLAY_SOLID_BUILDER_get_ShipStructure(b, &list), 0);
        list->Add(FaceOfPiece(pieces[0]));
        list->Add(FaceOfPiece(pieces[1]));
        EXPECT_EQ(b->commit(), NULL_TAG);
        EXPECT_EQ(Ship::BasicDesign::Utils::IsTempDisplayBodyDisplayed(pieces[0]), true) << c.name;
        EXPECT_EQ(Ship::BasicDesign::Utils::IsTempDisplayBodyDisplayed(pieces[1]), true) << c.name;
        EXPECT_FALSE(Ship::BasicDesign::Utils::IsTempDisplayBodyDisplayed(pieces[2])) << c.name;
        std::vector<tag_t> after = DSS_PREVIEW_ask_bodies();
        ASSERT_GE(after.size(), before + 2) << c.name;
        // The newest two previews are the two pieces', each the whole piece.
        double shown = 0;
        for (std::size_t i = after.size() - 2; i < after.size(); ++i) {
            EXPECT_TRUE(DSS_PREVIEW_is_visible(after[i])) << c.name;
            shown += PlateFx::VolumeMm3(DSS_PREVIEW_ask_kernel_body(after[i]));
        }
        const double solids = BdTools::SolidVolumeMm3(pieces[0]) + BdTools::SolidVolumeMm3(pieces[1]);
        EXPECT_NEAR(shown, solids, solids * 1e-6) << c.name;
        EXPECT_GT(shown, 0.0) << c.name;
        JAX_destroy_builder(b);
    }
}

// The update before the previews runs only for structures without solids:
// a deck whose solids exist keeps the very bodies it had; one whose solids
// were dropped makes new ones, and both are shown.
TEST_F(PieceTools, AStructureWithoutSolidsIsRebuiltBeforeItIsShown) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, kPiecesZ);
    auto* parms = DeckOf(deck);
    ASSERT_TRUE(parms->AreThereSolidBodies());
    const tag_t face = BODY_ask_faces(FREC_ask_body(deck)).front();
    for (bool clear : {false, true}) {
        if (clear) parms->SetSolidBodies({});
        std::vector<int> before;
        parms->GetSolidBodies(before);
        auto* b = ShipJA::BasicDesign::DisplaySolidBuilderFactory::Create(m_part);
        SELECT_OBJECT_list* list = nullptr;
        XJA_DISPLAY_SOLID_BUILDER_get_ShipStructure(b, &list);
        list->Add(face);
        b->commit();
        std::vector<int> after;
        parms->GetSolidBodies(after);
        ASSERT_FALSE(after.empty()) << "cleared " << clear;
        if (clear) {
            EXPECT_TRUE(before.empty());
        } else {
            EXPECT_EQ(after, before) << "solids that exist are shown as they are";
        }
        EXPECT_TRUE(Ship::BasicDesign::Utils::IsTempDisplayBodyDisplayed(parms)) << "cleared " << clear;
        const double solids = BdTools::SolidVolumeMm3(parms);
        EXPECT_NEAR(PlateFx::VolumeMm3(DSS_PREVIEW_ask_kernel_body(DSS_PREVIEW_ask_bodies().back())), solids,
                    solids * 1e-6)
            << "cleared " << clear;
        EXPECT_GT(solids, 0.0) << "cleared " << clear;
        JAX_destroy_builder(b);
    }
}

// A curve whose weld type is "JOINT" hands its feature to the weld
// characteristics; any other curve takes them itself.
TEST_F(PieceTools, AJointCurveHandsItsFeatureToTheWeldCharacteristics) {
    FEATURE_RECORD* deck = Deck(0, 2000, 0, 1000, kPiecesZ);
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    auto* weld = static_cast<JAM::CharacteristicsBuilder_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Weld.CharacteristicsBuilder"));
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(weld, nullptr);
    const std::vector<WELD_characteristic_definition_s> definitions =
        manager->AskCharacteristicDefinitions(WELD_CHARACTERISTICS_USER_ATTRIBUTES);
    ASSERT_FALSE(definitions.empty());
    const WELD_characteristic_definition_s& characteristic = definitions.front();
    std::string value = characteristic.options.str();
    value = value.substr(0, value.find(','));
    if (value.empty()) value = "X";

    struct Case {
        const char* weldType;
        bool toFeature;
    } cases[] = {{"JOINT", true}, {"Butt", false}};
    for (const Case& c : cases) {
        const double a[3] = {0, 0, kPiecesZ}, z[3] = {100, 0, kPiecesZ};
        const tag_t curve = CURVE_create_line(a, z);
        es_dcurve_create_link_rec(curve, OM_ask_object_tag(deck));
        Attr::SetUserAttribute(curve, "Weld Characteristics", "Weld_Type", Attr::Value(UString(c.weldType)));
        Attr::SetUserAttribute(OM_ask_object_tag(deck), "Weld Characteristics", characteristic.title.utf8_str(),
                               Attr::Value(UString("")));

        auto* b = ShipJA::BasicDesign::EditWeldingBuilderFactory::Create(m_part);
        b->GetSeams()->Add(curve);
        const tag_t weldBuilder = OM_ask_object_tag(reinterpret_cast<const OM::Object*>(b->GetWeldCharacteristics()));
        weld->SetCharacteristic(weldBuilder, characteristic.title.utf8_str(), value.c_str());
        b->commit();
        auto carries = [&](tag_t object) {
            for (const Attr::UserAttribute& at : Attr::GetUserAttributes(object))
                if (at.title.str() == characteristic.title.str() && at.value.GetString().str() == value) return true;
            return false;
        };
        EXPECT_EQ(carries(OM_ask_object_tag(deck)), c.toFeature) << c.weldType;
        EXPECT_EQ(carries(curve), !c.toFeature) << c.weldType;
        JAX_destroy_builder(b);
    }
}

}  // namespace
