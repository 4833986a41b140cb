// The reverse-split tool on a deck crossed by a bulkhead: the intersection
// seam that lets the bulkhead divide the deck goes with the deck's division;
// the user's work part stays.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bdtools_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_ReverseSplitBuilder_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/kernel.h"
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
    // The one seam left is an intersection seam of the deck on the bulkhead,
    // whose sub-systems feature cuts the bulkhead (12000 high, 10000 wide)
    // into the part above and the part below the deck's 10 mm plate; the
    // strip the deck covers is in no piece.
    void ExpectBulkheadDividedByTheDeck(tag_t bulkheadBody, tag_t deckBody) const {
        const std::vector<FEATURE_RECORD*> seams = Seams();
        ASSERT_EQ(seams.size(), 1u);
        auto* seam = static_cast<Seam*>(seams[0]->GetParms());
        EXPECT_EQ(seam->GetType(), Seam::Intersection);
        EXPECT_EQ(FirstStructureEntity(seams[0]), bulkheadBody);
        ASSERT_EQ(seam->GetDefinitionObjectsLength(), 1);
        EXPECT_EQ(Ship::BasicDesign::Utils::AskZanEidOfTaggedObject(seam->GetDefinitionObjectsElement(0)), deckBody);
        FEATURE_RECORD* split = SubSystems::GetSubSystemsOfParent(FREC_ask_frec_of_object(bulkheadBody));
        ASSERT_NE(split, nullptr);
        std::vector<double> areas;
        for (Ship::BasicDesign::SubPlate* piece : Pieces(split)) areas.push_back(BdTools::PieceAreaMm2(piece, split));
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), 2u);
        EXPECT_NEAR(areas[0], 10000.0 * 5990.0, 1.0);
        EXPECT_NEAR(areas[1], 10000.0 * 6000.0, 1.0);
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
    // The deck is no longer divided by the bulkhead; the deck divides the
    // bulkhead instead, through a new intersection seam.
    EXPECT_EQ(SubSystems::GetSubSystemsOfParent(deck), nullptr);
    ExpectBulkheadDividedByTheDeck(FREC_ask_body(bulkhead), FREC_ask_body(deck));

    // The saved part, reopened and updated, keeps the reversed division.
    const std::string file = ::testing::TempDir() + "bdtools_reverse_" + std::to_string(::getpid()) + ".prt";
    PART_save_as(m_part, file);
    PART_close_all();
    m_part = PART_open(file);
    std::remove(file.c_str());
    ASSERT_NE(m_part, nullptr);
    // The two plate systems in history order: the deck, then the bulkhead.
    std::vector<FEATURE_RECORD*> plates;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
        if (dynamic_cast<Ship::BasicDesign::Deck*>(r->GetParms())) plates.push_back(r);
    ASSERT_EQ(plates.size(), 2u);
    FEATURE_RECORD* reopenedDeck = plates[0];
    FEATURE_RECORD* reopenedBulkhead = plates[1];
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm())) FREC_mark_out_of_date(r);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(SubSystems::GetSubSystemsOfParent(reopenedDeck), nullptr);
    ExpectBulkheadDividedByTheDeck(FREC_ask_body(reopenedBulkhead), FREC_ask_body(reopenedDeck));
}

// The bulkhead crossing the deck at x = 10000 gives the deck's intersection
// seam two families of curves: family 0 where the bulkhead's mould face
// meets the deck, family 1 on its other face 10 mm away. The strip between
// them is the bulkhead's footprint: density -1, shown see-through, in no
// sub-plate. The seam removed, the sub-systems feature goes with it and the
// deck is whole again.
TEST_F(ReverseSplitTool, ACrossingPlateGivesTwoFamiliesAndAStripInNoPiece) {
    FEATURE_RECORD* deck = Deck(0, 20000, -5000, 5000, 6000);
    FEATURE_RECORD* bulkhead = Bulkhead();
    FEATURE_RECORD* seamRecord = Intersection(deck, bulkhead);
    ASSERT_NE(seamRecord, nullptr);
    auto* seam = static_cast<Seam*>(seamRecord->GetParms());
    std::vector<tag_t> curves;
    seam->GetAllCurves(curves);
    std::vector<double> family[2];
    for (tag_t curve : curves) {
        const auto ends = PlateFx::CurveEnds(curve);
        EXPECT_NEAR(ends[0], ends[3], 0.01) << "a curve across the deck";
        family[seam->IsOffsetSeam(curve) ? 1 : 0].push_back(ends[0]);
    }
    ASSERT_EQ(family[0].size(), 1u);
    ASSERT_EQ(family[1].size(), 1u);
    EXPECT_NEAR(family[0][0], 10000, 0.01);
    EXPECT_NEAR(std::fabs(family[1][0] - 10000), 10, 0.01);

    FEATURE_RECORD* split = SubSystems::GetSubSystemsOfParent(deck);
    ASSERT_NE(split, nullptr);
    std::vector<int> pieceFaces;
    std::vector<double> areas;
    for (Ship::BasicDesign::SubPlate* piece : Pieces(split)) {
        areas.push_back(BdTools::PieceAreaMm2(piece, split));
        std::vector<int> faces;
        piece->GetAllFaces(split, faces);
        pieceFaces.insert(pieceFaces.end(), faces.begin(), faces.end());
    }
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], 9990.0 * 10000, 1);
    EXPECT_NEAR(areas[1], 10000.0 * 10000, 1);
    double stripArea = 0;
    int stripFaces = 0;
    for (tag_t face : BODY_ask_faces(FREC_ask_body(deck))) {
        const tag_t kernel = TOPOL_ask_kernel_entity(face);
        double offset = 0, thickness = 0, density = 0;
        UString material, grade;
        if (!Ship::BasicDesign::Utils::AskFaceMaterialAttribute(static_cast<int>(kernel), &offset, &thickness,
                                                                &density, material, grade) ||
            density >= 0)
            continue;
        ++stripFaces;
        EXPECT_EQ(DISP_ask_translucency(face), 100);
        EXPECT_EQ(std::count(pieceFaces.begin(), pieceFaces.end(), static_cast<int>(kernel)), 0);
        double area = 0;
        QG_TOPOL_eval_mass_props(1, &kernel, 0.99, nullptr, &area, nullptr, nullptr, nullptr, nullptr);
        stripArea += area * 1e6;
    }
    EXPECT_EQ(stripFaces, 1);
    EXPECT_NEAR(stripArea, 10.0 * 10000, 1e-3);

    FREC_delete_features({seamRecord});
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(SubSystems::GetSubSystemsOfParent(deck), nullptr);
    EXPECT_EQ(BODY_ask_faces(FREC_ask_body(deck)).size(), 1u) << "the deck is one face again";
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
