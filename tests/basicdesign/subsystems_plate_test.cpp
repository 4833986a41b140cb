// Sub-systems of plate systems: a deck divided by seams into sub-plates whose
// areas add up to the deck's, a sub-plate given its own stock whose solid
// follows it, an erection seam that divides nothing, and the same pieces
// after saving, reopening and updating.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "bdtools_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::BasicDesign::SubPlate;
using Ship::BasicDesign::SubSystem;
using Ship::BasicDesign::SubSystems;

namespace {

class SubSystemsPlates : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_part = PlateFx::NewPart("subsystems_plates");
        UPDATE_do_update();
    }
    void TearDown() override {
        PART_close_all();
        if (!m_saved.empty()) std::remove(m_saved.c_str());
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }

    // The 20000 x 10000 deck of 10 mm at z = 6000 (x 0 .. 20000, y -5000 .. 5000).
    FEATURE_RECORD* Deck() {
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Ship::BasicDesign::DeckClassId, &record), 0);
        auto* deck = static_cast<Ship::BasicDesign::Deck*>(record->GetParms());
        deck->SetDistanceTolerance(0.01);
        deck->SetAngleTolerance(0.5);
        deck->SetOffset(EXP_create_sys_exp_with_units_all_errors(
            PartTag(), "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(PartTag());
        EXP_edit_exp(PartTag(), stock->GetThickness(), "10");
        stock->SetMaterialName("S235");
        deck->SetStock(stock);
        deck->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
        deck->SetType(JA_DECK_BUILDER_types_Planes);
        deck->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1));
        const tag_t planes[4] = {PlateFx::DatumPlane(0, 0, 6000, 1, 0, 0), PlateFx::DatumPlane(20000, 0, 6000, 1, 0, 0),
                                 PlateFx::DatumPlane(0, -5000, 6000, 0, 1, 0),
                                 PlateFx::DatumPlane(0, 5000, 6000, 0, 1, 0)};
        for (int i = 0; i < 4; ++i) deck->SetNthBoundaryPlane(i, planes[i]);
        deck->SetNthRegionsPoint(0, {10000, 0, 6000});
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return record;
    }

    // A seam of the type by transverse planes at the x positions, committed
    // through its builder as a journal does: a dividing seam makes the deck's
    // sub-systems feature itself.
    void SeamAt(FEATURE_RECORD* deck, JA_SEAM_BUILDER_Types type, const std::vector<tag_t>& planes) {
        auto* b = ShipJA::BasicDesign::SeamBuilderFactory::object(Cm(), nullptr);
        b->GetShipStructure()->Add(FREC_ask_body(deck));
        b->SetType(type);
        for (tag_t plane : planes) b->AddPlaneToList(b->GetDefinitionPlaneList(), plane);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), 0);
        JAX_destroy_builder(b);
        if (!record)
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
                if (dynamic_cast<Ship::BasicDesign::Seam*>(r->GetParms())) record = r;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(UPDATE_do_update(), 0);
    }
    static tag_t Frame(double x) { return PlateFx::DatumPlane(x, 0, 6000, 1, 0, 0); }

    static std::vector<SubPlate*> Pieces(FEATURE_RECORD* split) {
        std::vector<SubPlate*> out;
        if (!split) return out;
        for (SubSystem* piece : static_cast<SubSystems*>(split->GetParms())->GetSubSystems())
            out.push_back(dynamic_cast<SubPlate*>(piece));
        return out;
    }
    // The piece whose area is nearest the given one.
    static SubPlate* PieceOfArea(FEATURE_RECORD* split, double area) {
        SubPlate* best = nullptr;
        double gap = 1e300;
        for (SubPlate* p : Pieces(split))
            if (p && std::fabs(BdTools::PieceAreaMm2(p, split) - area) < gap) {
                gap = std::fabs(BdTools::PieceAreaMm2(p, split) - area);
                best = p;
            }
        return best;
    }

    PART_part* m_part = nullptr;
    std::string m_saved;
};

TEST_F(SubSystemsPlates, TwoFramesGiveThreeSubPlatesWhoseAreasAddUpAndAnOwnStockShapesTheSolid) {
    FEATURE_RECORD* deck = Deck();
    const tag_t fr2 = Frame(12000);
    SeamAt(deck, JA_SEAM_BUILDER_Types_Scantling, {Frame(5000), fr2});
    FEATURE_RECORD* split = SubSystems::GetSubSystemsOfParent(deck);
    ASSERT_NE(split, nullptr);
    std::vector<SubPlate*> pieces = Pieces(split);
    ASSERT_EQ(pieces.size(), 3u);
    std::vector<double> areas;
    for (SubPlate* p : pieces) areas.push_back(BdTools::PieceAreaMm2(p, split));
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 5000.0 * 10000, 1);
    EXPECT_NEAR(areas[1], 7000.0 * 10000, 1);
    EXPECT_NEAR(areas[2], 8000.0 * 10000, 1);

    // The middle piece (x 5000 .. 12000) gets 12 mm of its own.
    SubPlate* middle = PieceOfArea(split, 7000.0 * 10000);
    ASSERT_NE(middle, nullptr);
    const tag_t middleTag = OM_ask_object_tag(middle);
    auto* b = ShipJA::BasicDesign::SubSystemsBuilderFactory::object(Cm(), split);
    bool found = false;
    for (tag_t item : b->GetSubPlateDefinitionList()->GetItems()) {
        auto* piece = dynamic_cast<ShipJA::BasicDesign::SubPlateBuilder*>(OM::TAG_ask_pointer_of_tag(item));
        if (!piece || piece->GetDataBaseObject() != static_cast<void*>(static_cast<Ship::FeatureParms*>(middle)))
            continue;
        ASSERT_NE(piece->GetPlateStockData(), nullptr);
        EXP_edit_exp_no_update(PartTag(), piece->GetPlateStockData()->GetThickness(), "12");
        found = true;
    }
    ASSERT_TRUE(found);
    FEATURE_RECORD* edited = split;
    ASSERT_EQ(b->commit_feature(&edited), 0);
    JAX_destroy_builder(b);
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_NE(middle->GetPlateStock(), nullptr);
    EXPECT_NEAR(BdTools::SolidVolumeMm3(middle), 7000.0 * 10000 * 12, 7000.0 * 10000 * 12 * 1e-6);
    // The others follow the deck again: what equalled it was dropped.
    for (SubPlate* p : Pieces(split))
        if (p != middle) {
            EXPECT_EQ(p->GetPlateStock(), nullptr);
            EXPECT_EQ(p->GetOffset(), nullptr);
        }

    // The second frame moves to x = 13000: the middle piece stays with its
    // 12 mm over the wider strip, the others with theirs.
    const double origin[3] = {13000, 0, 6000};
    const double axes[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    // The plane is of no feature: moving it is all the user does, and the
    // seam that uses it follows at the next update.
    DPLANE_edit(fr2, origin, axes);
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_EQ(Pieces(split).size(), 3u);
    SubPlate* moved = PieceOfArea(split, 8000.0 * 10000);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(OM_ask_object_tag(moved), middleTag);
    EXPECT_NEAR(BdTools::PieceAreaMm2(moved, split), 8000.0 * 10000, 1);
    ASSERT_NE(moved->GetPlateStock(), nullptr);
    EXPECT_NEAR(BdTools::SolidVolumeMm3(moved), 8000.0 * 10000 * 12, 8000.0 * 10000 * 12 * 1e-6);
    for (SubPlate* p : Pieces(split))
        if (p != moved) {
            EXPECT_EQ(p->GetPlateStock(), nullptr);
            const double area = BdTools::PieceAreaMm2(p, split);
            EXPECT_NEAR(BdTools::SolidVolumeMm3(p), area * 10, area * 10 * 1e-6);
        }
}

// The seam stands before the sub-systems feature that divides the deck along
// its curves: rebuilt, it must cut the deck as it was before the division
// (cutting the divided deck along its own edges makes no curve at all).
TEST_F(SubSystemsPlates, ASeamRebuiltOnTheDividedDeckKeepsItsCurvesAndThePieces) {
    FEATURE_RECORD* deck = Deck();
    SeamAt(deck, JA_SEAM_BUILDER_Types_Scantling, {Frame(5000), Frame(12000)});
    FEATURE_RECORD* seamRecord = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
        if (dynamic_cast<Ship::BasicDesign::Seam*>(r->GetParms())) seamRecord = r;
    ASSERT_NE(seamRecord, nullptr);
    FEATURE_RECORD* split = SubSystems::GetSubSystemsOfParent(deck);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(Pieces(split).size(), 3u);

    FREC_mark_out_of_date(seamRecord);
    ASSERT_EQ(UPDATE_do_update(), 0);
    auto* seam = static_cast<Ship::BasicDesign::Seam*>(seamRecord->GetParms());
    std::vector<tag_t> curves;
    seam->GetAllCurves(curves);
    std::vector<double> xs;
    for (tag_t c : curves) {
        const auto e = PlateFx::CurveEnds(c);
        EXPECT_NEAR(e[0], e[3], 0.01);
        xs.push_back(e[0]);
    }
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 5000, 0.01);
    EXPECT_NEAR(xs[1], 12000, 0.01);
    ASSERT_EQ(SubSystems::GetSubSystemsOfParent(deck), split);
    std::vector<double> areas;
    for (SubPlate* p : Pieces(split)) areas.push_back(BdTools::PieceAreaMm2(p, split));
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_NEAR(areas[0], 5000.0 * 10000, 1);
    EXPECT_NEAR(areas[1], 7000.0 * 10000, 1);
    EXPECT_NEAR(areas[2], 8000.0 * 10000, 1);
}

TEST_F(SubSystemsPlates, AnErectionSeamDividesNothing) {
    FEATURE_RECORD* deck = Deck();
    SeamAt(deck, JA_SEAM_BUILDER_Types_Erection, {Frame(5000), Frame(12000)});
    EXPECT_TRUE(Pieces(SubSystems::GetSubSystemsOfParent(deck)).empty());
}

TEST_F(SubSystemsPlates, TheSavedPartReopenedAndUpdatedHasTheSamePieces) {
    FEATURE_RECORD* deck = Deck();
    SeamAt(deck, JA_SEAM_BUILDER_Types_Scantling, {Frame(5000), Frame(12000)});
    FEATURE_RECORD* split = SubSystems::GetSubSystemsOfParent(deck);
    ASSERT_NE(split, nullptr);
    std::vector<double> before;
    for (SubPlate* p : Pieces(split)) before.push_back(BdTools::PieceAreaMm2(p, split));
    std::sort(before.begin(), before.end());
    ASSERT_EQ(before.size(), 3u);

    m_saved = ::testing::TempDir() + "subsystems_plates_" + std::to_string(::getpid()) + ".prt";
    PART_save_as(m_part, m_saved);
    PART_close_all();
    m_part = PART_open(m_saved);
    ASSERT_NE(m_part, nullptr);
    FEATURE_RECORD* reopened = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
        if (dynamic_cast<SubSystems*>(r->GetParms())) reopened = r;
    ASSERT_NE(reopened, nullptr);
    // The pieces as loaded are the ones the update keeps.
    std::vector<tag_t> loaded;
    for (SubPlate* p : Pieces(reopened)) loaded.push_back(OM_ask_object_tag(p));
    ASSERT_EQ(loaded.size(), 3u);
    FREC_mark_out_of_date(reopened);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<double> after;
    std::vector<tag_t> kept;
    for (SubPlate* p : Pieces(reopened)) {
        after.push_back(BdTools::PieceAreaMm2(p, reopened));
        kept.push_back(OM_ask_object_tag(p));
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(kept, loaded);
    ASSERT_EQ(after.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1) << i;
}

// Opening the deck's sub-systems builder and cancelling it changes nothing:
// the pieces show the deck's stock and offset through copies the builder's
// piece builders hold, which go with them. A later change of the deck's
// thickness reaches every piece, in the saved, reopened part.
TEST_F(SubSystemsPlates, ACancelledEditLeavesThePiecesFollowingTheDeck) {
    FEATURE_RECORD* deck = Deck();
    SeamAt(deck, JA_SEAM_BUILDER_Types_Scantling, {Frame(5000), Frame(12000)});
    FEATURE_RECORD* split = SubSystems::GetSubSystemsOfParent(deck);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(Pieces(split).size(), 3u);
    std::map<std::string, int> before;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(m_part)))
        ++before[OM_ask_class_name(o->GetClassId())];

    CONTEXT_set_work_part(m_part);
    const Journal::ReplayResult r = Journal::ReplayText(
        "$b = Features.ShipCollection(@work).CreateSubSystemsBuilder(seam=#" + std::to_string(split->ask_tag()) + ")\n"
        "$pieces = $b.SubPlateDefinitionList\n"
        "$first = $pieces.FindItem(index=0)\n"
        "$stock = $first.PlateStockData\n"
        "$b.Destroy()\n",
        "cancel.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::map<std::string, int> after;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(m_part)))
        ++after[OM_ask_class_name(o->GetClassId())];
    EXPECT_EQ(after, before);
    for (SubPlate* p : Pieces(split)) {
        EXPECT_EQ(p->GetPlateStock(), nullptr);
        EXPECT_EQ(p->GetOffset(), nullptr);
    }

    // The deck goes to 15 mm; the saved part reopens with every piece 15 thick.
    auto* parms = static_cast<Ship::BasicDesign::Deck*>(deck->GetParms());
    EXP_edit_exp(PartTag(), parms->GetStock()->GetThickness(), "15");
    ASSERT_EQ(UPDATE_do_update(), 0);
    m_saved = ::testing::TempDir() + "subsystems_cancel_" + std::to_string(::getpid()) + ".prt";
    PART_save_as(m_part, m_saved);
    PART_close_all();
    m_part = PART_open(m_saved);
    ASSERT_NE(m_part, nullptr);
    FEATURE_RECORD* reopened = nullptr;
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(Cm()))
        if (dynamic_cast<SubSystems*>(record->GetParms())) reopened = record;
    ASSERT_NE(reopened, nullptr);
    FREC_mark_out_of_date(reopened);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<SubPlate*> pieces = Pieces(reopened);
    ASSERT_EQ(pieces.size(), 3u);
    double total = 0;
    for (SubPlate* p : pieces) {
        const double area = BdTools::PieceAreaMm2(p, reopened);
        total += area;
        EXPECT_NEAR(BdTools::SolidVolumeMm3(p), area * 15, area * 15 * 1e-6);
    }
    EXPECT_NEAR(total, 20000.0 * 10000, 1);
}

}  // namespace

namespace {

// Matching after a re-division, on the three pieces of a deck divided at
// x = 5000 and 12000 (a, b, c from aft). The face sets stand for the new
// division, given as the old pieces' faces.
class SubSystemsPlateMatching : public SubSystemsPlates {
public:
    void SetUp() override {
        SubSystemsPlates::SetUp();
        FEATURE_RECORD* deck = Deck();
        SeamAt(deck, JA_SEAM_BUILDER_Types_Scantling, {Frame(5000), Frame(12000)});
        m_split = SubSystems::GetSubSystemsOfParent(deck);
        ASSERT_NE(m_split, nullptr);
        m_plates = {PieceOfArea(m_split, 5000.0 * 10000), PieceOfArea(m_split, 7000.0 * 10000),
                    PieceOfArea(m_split, 8000.0 * 10000)};
        for (SubPlate* p : m_plates) {
            ASSERT_NE(p, nullptr);
            std::vector<int> faces;
            p->GetAllFaces(m_split, faces);
            ASSERT_EQ(faces.size(), 1u);
            m_faces.push_back(faces[0]);
            m_refs.push_back(p->GetFaceReferences()[0]);
        }
    }
    // Faces of the pieces named by letter ("ac": a's and c's).
    std::vector<int> FacesOf(const std::string& letters) const {
        std::vector<int> out;
        for (char l : letters) out.push_back(m_faces[l - 'a']);
        return out;
    }
    std::vector<tag_t> RefsOf(const std::string& letters) const {
        std::vector<tag_t> out;
        for (char l : letters) out.push_back(m_refs[l - 'a']);
        return out;
    }
    void GiveFaces(SubPlate* plate, const std::string& letters) const {
        plate->SetFacesLength(0);
        int n = 0;
        for (tag_t ref : RefsOf(letters))
            plate->SetFacesElement(n++, static_cast<FACE_REFERENCE*>(OM::TAG_ask_pointer_of_tag(ref)));
    }
    SubSystems* Owner() const { return static_cast<SubSystems*>(m_split->GetParms()); }

    FEATURE_RECORD* m_split = nullptr;
    std::vector<SubPlate*> m_plates;
    std::vector<int> m_faces;
    std::vector<tag_t> m_refs;
};

// An old piece equal to a set keeps it, whatever the set's place; a set
// equal to no piece is left to the partial match.
TEST_F(SubSystemsPlateMatching, APieceEqualToASetStaysWithIt) {
    struct Case {
        const char* what;
        std::vector<std::string> sets;
        std::string reused;  // the pieces that found their set, by letter
        std::vector<bool> used;
    };
    const Case cases[] = {
        {"b equals the second of three sets", {"ac", "b", "a"}, "ab", {false, true, true}},
        {"all three, in another order", {"c", "b", "a"}, "abc", {true, true, true}},
        {"one set: nothing to match", {"abc"}, "", {false}},
    };
    for (const Case& c : cases) {
        for (SubPlate* p : m_plates) p->SetReused(false);
        std::vector<std::vector<int>> sets;
        for (const std::string& s : c.sets) sets.push_back(FacesOf(s));
        std::unique_ptr<bool[]> used(new bool[sets.size()]());
        std::vector<double> sp, ep;
        std::vector<Math::Point3> spt, ept;
        m_plates[0]->SearchForExactMatch(Owner(), sp, spt, ep, ept, sets, used.get());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m_plates[i]->GetReused(), std::string(c.reused).find(char('a' + i)) != std::string::npos)
                << c.what << ": piece " << char('a' + i);
        for (size_t k = 0; k < sets.size(); ++k) EXPECT_EQ(used[k], c.used[k]) << c.what << ": set " << k;
    }
}

// A piece that equals no set takes the free set sharing most of its faces;
// on a tie the earlier set. The piece then holds that set's faces.
TEST_F(SubSystemsPlateMatching, APartialMatchTakesTheSetSharingMostAndTiesTheEarlier) {
    struct Case {
        const char* what;
        std::string own;  // piece a's faces before
        std::vector<std::string> sets;
        bool firstTaken;  // the first set went to another piece already
        std::string after;  // piece a's faces after
        int taken;
    };
    const Case cases[] = {
        {"a tie goes to the earlier set", "ac", {"c", "a"}, false, "c", 0},
        {"the same tie, sets swapped", "ac", {"a", "c"}, false, "a", 0},
        {"more shared faces win over order", "abc", {"c", "ab"}, false, "ab", 1},
        {"a set already taken is passed over", "ac", {"c", "a"}, true, "a", 1},
    };
    for (const Case& c : cases) {
        // b and c are matched already; a is the one left.
        m_plates[0]->SetReused(false);
        m_plates[1]->SetReused(true);
        m_plates[2]->SetReused(true);
        GiveFaces(m_plates[0], c.own);
        std::vector<std::vector<int>> sets;
        for (const std::string& s : c.sets) sets.push_back(FacesOf(s));
        std::unique_ptr<bool[]> used(new bool[sets.size()]());
        used[0] = c.firstTaken;
        std::vector<double> sp, ep;
        std::vector<Math::Point3> spt, ept;
        m_plates[0]->SearchForPartialMatch(Owner(), sp, spt, ep, ept, sets, used.get());
        EXPECT_TRUE(m_plates[0]->GetReused()) << c.what;
        EXPECT_TRUE(used[c.taken]) << c.what;
        EXPECT_EQ(m_plates[0]->GetFaceReferences(), RefsOf(c.after)) << c.what;
    }
}

}  // namespace

namespace {

// The deck's host edges lying along y (mm) at its level.
std::vector<tag_t> SubSystemsPlateEdgesAlong(FEATURE_RECORD* deck, double y) {
    std::vector<tag_t> out;
    for (tag_t edge : BODY_ask_edges(FREC_ask_body(deck))) {
        QG_BOX_t box{};
        if (QG_TOPOL_find_box(TOPOL_ask_kernel_entity(edge), &box) != 0) continue;
        if (std::fabs(box.coord[1] * 1000 - y) < 0.01 && std::fabs(box.coord[4] * 1000 - y) < 0.01) out.push_back(edge);
    }
    return out;
}

// A weld choice the user made on an edge of the deck follows the edge onto
// each piece the seams cut it into; the deck's other edges get none.
TEST_F(SubSystemsPlates, AWeldChoiceOnTheDecksEdgeFollowsEachOfItsPieces) {
    FEATURE_RECORD* deck = Deck();
    const std::vector<tag_t> before = SubSystemsPlateEdgesAlong(deck, -5000);
    ASSERT_EQ(before.size(), 1u);
    Attr::SetUserAttribute(before[0], "Weld Characteristics", "Edge Preparation", Attr::Value(UString("V")));
    SeamAt(deck, JA_SEAM_BUILDER_Types_Scantling, {Frame(5000), Frame(12000)});

    const std::vector<tag_t> after = SubSystemsPlateEdgesAlong(deck, -5000);
    ASSERT_EQ(after.size(), 3u);
    for (tag_t edge : after) {
        Attr::UserAttribute choice;
        ASSERT_TRUE(Attr::GetUserAttribute(edge, "Edge Preparation", Attr::TYPE_STRING, &choice)) << edge;
        EXPECT_EQ(choice.value.GetString().str(), "V");
    }
    const std::vector<tag_t> other = SubSystemsPlateEdgesAlong(deck, 5000);
    EXPECT_EQ(other.size(), 3u);
    for (tag_t edge : other) EXPECT_FALSE(Attr::HasUserAttribute(edge, "Edge Preparation", Attr::TYPE_STRING));
}

}  // namespace
