// The reverse-split tool on a deck crossed by a bulkhead: the intersection
// seam that lets the bulkhead divide the deck goes with the deck's division;
// the user's work part stays.
#include <string>
#include <vector>

#include "bdtools_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_ReverseSplitBuilder_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/journal.h"

using namespace Vemo;
using Ship::BasicDesign::Seam;
using Ship::BasicDesign::SubSystems;

namespace {

class ReverseSplitTool : public BdTools::ToolsTest {
public:
    // A plate standing on the plane x = 10000 across the deck (y -5000 ..
    // 5000, z 0 .. 12000), made as a deck system with an upright mould plane.
    FEATURE_RECORD* Bulkhead() {
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Ship::BasicDesign::DeckClassId, &record), 0);
        auto* plate = static_cast<Ship::BasicDesign::Deck*>(record->GetParms());
        plate->SetDistanceTolerance(0.01);
        plate->SetAngleTolerance(0.5);
        plate->SetOffset(Length("0"));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(PartTag());
        EXP_edit_exp(PartTag(), stock->GetThickness(), "10");
        stock->SetMaterialName("S235");
        plate->SetStock(stock);
        plate->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
        plate->SetType(JA_DECK_BUILDER_types_Planes);
        plate->SetMoldFacePlane(PlateFx::DatumPlane(10000, 0, 0, 1, 0, 0));
        const tag_t planes[4] = {PlateFx::DatumPlane(10000, -5000, 0, 0, 1, 0),
                                 PlateFx::DatumPlane(10000, 5000, 0, 0, 1, 0),
                                 PlateFx::DatumPlane(10000, 0, 0, 0, 0, 1), PlateFx::DatumPlane(10000, 0, 12000, 0, 0, 1)};
        for (int i = 0; i < 4; ++i) plate->SetNthBoundaryPlane(i, planes[i]);
        plate->SetNthRegionsPoint(0, {10000, 0, 6000});
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return record;
    }
    // The intersection seam on the structure made by the crossing plate.
    FEATURE_RECORD* Intersection(FEATURE_RECORD* structure, FEATURE_RECORD* crossing) {
        auto* b = ShipJA::BasicDesign::SeamBuilderFactory::object(Cm(), nullptr);
        b->GetShipStructure()->Add(FREC_ask_body(structure));
        b->SetType(JA_SEAM_BUILDER_Types_Intersection);
        b->GetDefinitionObjects()->Add(FREC_ask_body(crossing));
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), 0);
        JAX_destroy_builder(b);
        // A seam is made per design element: the newest seam is this one.
        const std::vector<FEATURE_RECORD*> seams = Seams();
        return seams.empty() ? nullptr : seams.back();
    }
    // Basic-design builders mark the parts they make features in; the tool
    // looks for seams only in such parts.
    void MarkBasicDesignPart() const {
        Attr::SetUserAttribute(ES_get_part_attribute_from_part(PartTag()), "", "Basic Design", Attr::Value(0));
    }
    std::vector<FEATURE_RECORD*> Seams() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (dynamic_cast<Seam*>(r->GetParms())) out.push_back(r);
        return out;
    }
    static tag_t FirstStructureEntity(FEATURE_RECORD* seam) {
        auto* parms = static_cast<Seam*>(seam->GetParms());
        return Ship::BasicDesign::Utils::AskZanEidOfTaggedObject(parms->GetShipStructureElement(0));
    }
};

TEST_F(ReverseSplitTool, TheDeckStopsBeingSplitByTheBulkhead) {
    FEATURE_RECORD* deck = Deck(0, 20000, -5000, 5000, 6000);
    FEATURE_RECORD* bulkhead = Bulkhead();
    FEATURE_RECORD* old = Intersection(deck, bulkhead);
    ASSERT_NE(old, nullptr);
    const tag_t oldTag = OM_ask_object_tag(old);
    ASSERT_NE(SubSystems::GetSubSystemsOfParent(deck), nullptr);
    ASSERT_FALSE(Pieces(SubSystems::GetSubSystemsOfParent(deck)).empty());
    MarkBasicDesignPart();
    PART_part* user = UserPart();

    const tag_t splitting = FREC_ask_body(bulkhead);
    auto* b = ShipJA::BasicDesign::ReverseSplitBuilderFactory::Create(m_part, splitting);
    ASSERT_NE(b->GetSplitShipStructure(), nullptr);
    ASSERT_GT(b->GetSplitShipStructure()->GetSize(), 0) << "the deck's pieces are offered";
    ASSERT_EQ(b->GetSeamFrecsSet()->Count(), 1);
    EXPECT_TRUE(b->GetSeamFrecsSet()->Contains(oldTag));
    b->GetSplittingShipStructure()->SetValue(splitting);
    EXPECT_EQ(b->validate_nothrow(), 0);
    EXPECT_EQ(b->commit(), NULL_TAG);
    JAX_destroy_builder(b);

    EXPECT_EQ(CONTEXT_ask_work_part(), user);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(oldTag), nullptr) << "the old seam lost its only definition";
    // The deck is no longer divided by the bulkhead.
    EXPECT_EQ(SubSystems::GetSubSystemsOfParent(deck), nullptr);
}

// Without a splitting structure the commit changes no seam; the journal
// creator hands the splitting object to the builder, which offers nothing
// where no intersection seam uses it.
TEST_F(ReverseSplitTool, NoSplittingStructureChangesNothing) {
    FEATURE_RECORD* deck = Deck(0, 20000, -5000, 5000, 6000);
    FEATURE_RECORD* bulkhead = Bulkhead();
    FEATURE_RECORD* old = Intersection(deck, bulkhead);
    const tag_t oldTag = OM_ask_object_tag(old);
    MarkBasicDesignPart();
    auto* b = ShipJA::BasicDesign::ReverseSplitBuilderFactory::Create(m_part, FREC_ask_body(bulkhead));
    EXPECT_GT(b->GetSplitShipStructure()->GetSize(), 0);
    // The splitting selection is the caller's to set: left empty here.
    b->commit();
    JAX_destroy_builder(b);
    EXPECT_NE(OM::TAG_ask_pointer_of_tag(oldTag), nullptr);
    EXPECT_EQ(Seams().size(), 1u);

    const Journal::ReplayResult r = Journal::ReplayText(
        "$b = Features.ShipCollection(@work).CreateReverseSplitBuilder(splittingshipstructure=#" +
            std::to_string(FREC_ask_body(deck)) +
            ")\n"
            "$b.Commit()\n"
            "$b.Destroy()\n",
        "reverse.jou");
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_NE(OM::TAG_ask_pointer_of_tag(oldTag), nullptr);
}

}  // namespace
