// The steel insulation builder and its boundary regions: the order in which
// its checks answer, what a material row turns into on the feature, the
// offsets a region keeps for its objects, the preview, and the feature a
// commit makes, in the insulation's design element under collaborative
// design.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "insulation_fixture.h"
#include "ship/no/ind/ShipJA_SteelInsulationBoundaryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelInsulationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/jam_list.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using ShipJA::SteelInsulationBoundaryBuilder;
using ShipJA::SteelInsulationBuilder;

namespace {

// Runs the steel insulation builder on a plate of known size, so that the layer's volume and box
// follow from plain arithmetic. The fixture makes the part, the plate and a material workbook, and
// its helpers give a builder with faces and thickness set and add boundary regions to it. The
// tests then validate, preview or commit, and read the result from the returned code, the
// feature's parameters or the kernel body. Tests of failure and preview compare record and body
// counts taken just before the call. Design mode, design elements and material data are shared by
// the whole process, so the fixture resets them between tests.
constexpr double kRegionLength = 2000, kRegionWidth = 1000, kRegionPlate = 10;

// A missing expression gives NAN, which equals nothing and lies near nothing, so the check on it
// fails instead of the test crashing.
double Value(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : NAN; }

class SteelInsulationBuilderTest : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // Design elements are kept outside the parts, so closing the parts is not relied on to
        // drop them.
        CPD::ClearDesignElements();
        m_context = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot())->GetShipContext();
        m_context->SetContainerPart(nullptr);
        m_context->SetSystemName(UString("Hull"));
        m_dir = fs::path(::testing::TempDir()) / "insulation_builder";
        // The folder is wiped first so that part files from an earlier run cannot get in the way
        // of the new ones.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        InsulationFx::WriteMaterialWorkbook(m_dir / "materials");
        // The material manager is a single shared instance; clearing it after the workbook is
        // written keeps rows of an earlier test from being used.
        Ship::MaterialDataManager::GetInstance().ClearMaterialData();
        m_part = PlateFx::NewPart((m_dir / "deck").string());
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(kRegionLength, kRegionWidth, kRegionPlate); }, true);
        UPDATE_do_update();
        // The plate fills z 0 to 10, so the deck is its top at z 10, the end its side at x 2000
        // and the bottom its underside at z 0. Deck and end share an edge; deck and bottom do not
        // touch, which the checks below depend on.
        m_deck = PlateFx::FaceFacing(m_plate, 0, 0, 1);
        m_end = PlateFx::FaceFacing(m_plate, 1, 0, 0);
        m_bottom = PlateFx::FaceFacing(m_plate, 0, 0, -1);
    }
    void TearDown() override {
        // One test switches collaborative design on and SetUp does not switch it off, so it has to
        // be undone here even when that test fails.
        CPD::SetCollaborativeMode(false);
        CPD::ClearDesignElements();
        PART_close_all();
        Ship::MaterialDataManager::GetInstance().ClearMaterialData();
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    // The null record asks for a builder of a new feature. The thickness is expression text, which
    // lets a case pass values such as "1e-11" as they would be typed.
    SteelInsulationBuilder* NewBuilder(const std::vector<tag_t>& faces, const char* thickness = "50") {
        auto* b = ShipJA::SteelInsulationBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
        // Without faces no rule is added at all, so the selection is really empty rather than
        // holding an empty rule.
        if (!faces.empty()) SC_add_faces_rule(OM_ask_object_tag(b->SteelFaces()), faces);
        EXP_edit_exp(PartTag(), b->Thickness(), thickness);
        b->SetDistanceTolerance(0.01);
        return b;
    }
    // The objects go in before the offsets are made, because CreateOffsetExpressions works from
    // the selection as it stands at the call. Creating a region does not put it in the builder's
    // list; Append does.
    SteelInsulationBoundaryBuilder* AddRegion(SteelInsulationBuilder* b, const std::vector<tag_t>& objects) {
        SteelInsulationBoundaryBuilder* r = b->CreateSteelInsulationBoundary();
        for (tag_t o : objects) r->BoundaryObjects()->Add(o);
        r->CreateOffsetExpressions();
        b->BoundaryList()->Append(r->ask_tag());
        return r;
    }
    // Compared before and after a call to show whether a feature record was left in the part.
    int Records() const { return static_cast<int>(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size()); }

    Ship::Context* m_context = nullptr;
    fs::path m_dir;
    PART_part* m_part = nullptr;
    tag_t m_plate = NULL_TAG, m_deck = NULL_TAG, m_end = NULL_TAG, m_bottom = NULL_TAG;
};

// Each check answers only when those before it pass.
TEST_F(SteelInsulationBuilderTest, ChecksAnswerInTheirOrder) {
    struct Case {
        const char* name;
        std::function<std::vector<tag_t>(SteelInsulationBuilderTest*)> faces;
        const char* thickness;
        bool profiles;
        const char* height;
        // Boundary objects of one region, made from the fixture.
        std::function<std::vector<tag_t>(SteelInsulationBuilderTest*)> region;
        int code;
    };
    auto none = [](SteelInsulationBuilderTest*) { return std::vector<tag_t>(); };
    auto deck = [](SteelInsulationBuilderTest* t) { return std::vector<tag_t>{t->m_deck}; };
    auto deckAndEnd = [](SteelInsulationBuilderTest* t) { return std::vector<tag_t>{t->m_deck, t->m_end}; };
    // Top and underside of the same plate: faces of one body that are still not adjacent.
    auto apart = [](SteelInsulationBuilderTest* t) { return std::vector<tag_t>{t->m_deck, t->m_bottom}; };
    auto sharedEdge = [](SteelInsulationBuilderTest* t) {
        return std::vector<tag_t>{PlateFx::EdgeBetween(t->m_plate, {0, 0, 1}, {1, 0, 0})};
    };
    auto bottom = [](SteelInsulationBuilderTest* t) { return std::vector<tag_t>{t->m_bottom}; };
    // Rows carry a second fault where that shows the order: the faces apart also have thickness 0,
    // yet answer 3685801 and not 3685806. The shared edge answers 3685818 when deck and end are
    // both insulated, but with the deck alone it is an outline edge, passes that check and fails
    // later with 3685809. Height is compared only with profiles on: 49.9 against 50 fails, 50
    // passes.
    const std::vector<Case> cases = {
        {"no face: nothing else is looked at", none, "0", true, "0", sharedEdge, 0},
        {"faces apart, before the thickness", apart, "0", false, "0", none, 3685801},
        {"zero thickness, before the height", deck, "0", true, "0", none, 3685806},
        {"thickness below the smallest", deck, "1e-11", false, "0", none, 3685806},
        {"height below thickness", deck, "50", true, "49.9", none, 3685819},
        {"height equal to thickness", deck, "50", true, "50", none, 0},
        {"height below thickness, profiles off", deck, "50", false, "0", none, 0},
        {"adjacent faces", deckAndEnd, "50", false, "0", none, 0},
        {"edge between two insulated faces", deckAndEnd, "50", false, "0", sharedEdge, 3685818},
        {"an outline edge passes its own check; alone it closes nothing", deck, "50", false, "0", sharedEdge,
         3685809},
        {"a face that never meets the deck closes nothing", deck, "50", false, "0", bottom, 3685809},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteelInsulationBuilder* b = NewBuilder(c.faces(this), c.thickness);
        b->SetInsulateProfile(c.profiles);
        // The height is written even with profiles off, to show that a height of 0 is then
        // ignored.
        EXP_edit_exp(PartTag(), b->InsulationHeight(), c.height);
        const std::vector<tag_t> objects = c.region(this);
        // Cases without objects skip this region, but the empty one below is added in every case.
        if (!objects.empty()) AddRegion(b, objects);
        AddRegion(b, {});  // a region without objects is never looked at
        // Taken after the regions are set up, so it covers nothing but what the checks themselves
        // might leave.
        const int bodies = PlateFx::SessionBodyCount();
        // Answers the code of the first check that fails, or 0 when they pass.
        EXPECT_EQ(b->validate_nothrow(), c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies) << "the checks leave the model as it was";
    }
}

// What the two rows of the material table give the committed feature.
TEST_F(SteelInsulationBuilderTest, MaterialRowsBecomeNameColoursDensityAndFaceAttributes) {
    struct Case {
        int row;
        const char* name;
        int contact, nonContact;  // "12.red" -> 12, "216"; "red" -> 0, ".5" -> 0
        double density;
        // Two pairs of title and value, the contact faces' pair first. The four places exist even
        // when the table gives no attribute; they are then empty strings.
        std::vector<std::string> attributes;  // "INSUL=CONTACT"; "NULL" and "" give none
        bool thicknessEnabled;                // "TRUE"; "0"
    };
    // Rows are counted from 0. The second row holds the awkward entries: colours without a usable
    // number become 0 and do not fail the commit.
    const std::vector<Case> cases = {
        {0, "Rockwool", 12, 216, 1.2e-07, {"INSUL", "CONTACT", "INSUL", "FREE"}, true},
        {1, "Glasswool", 0, 0, 2.5e-08, {"", "", "", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteelInsulationBuilder* b = NewBuilder({m_deck});
        b->SetMaterialType(c.row);
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
        ASSERT_NE(record, nullptr);
        // The cast proves that the record holds steel insulation parameters before they are read.
        auto* p = dynamic_cast<Ship::SteelInsulation*>(record->GetParms());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetMaterialName().str(), c.name);
        EXPECT_EQ(p->GetContactFaceColor(), c.contact);
        EXPECT_EQ(p->GetNonContactFaceColor(), c.nonContact);
        // The margin is relative because the densities are around 1e-7; a fixed margin of 1e-6
        // would accept 0 as well.
        EXPECT_NEAR(Value(p->GetMaterialDensity()), c.density, 1e-6 * c.density);
        ASSERT_EQ(p->GetMaterialAttributeCount(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p->GetMaterialAttributes(i).str(), c.attributes[i]) << i;
        // The row decides whether the thickness can be changed, whereas the density is disabled
        // for both rows.
        EXPECT_EQ(EXP_is_enabled(p->GetThickness()), c.thicknessEnabled);
        EXPECT_FALSE(EXP_is_enabled(p->GetMaterialDensity()));
        EXPECT_NE(p->GetThickness(), b->Thickness()) << "a new feature holds copies";
        // 2000 x 1000 x 50 gives 100,000,000 mm^3. The thickness stays 50 for both rows, so
        // choosing a material does not replace it.
        EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(record)), kRegionLength * kRegionWidth * 50,
                    1e-6 * kRegionLength * kRegionWidth * 50);
    }
}

// A builder as its creator makes it starts 25 thick in a millimetre part and
// 1.0 thick in an inch part.
TEST_F(SteelInsulationBuilderTest, ANewBuilderStartsAtTheThicknessOfItsUnits) {
    const struct {
        int units;
        double thickness;
    } cases[] = {{PART_UNITS_METRIC, 25}, {PART_UNITS_ENGLISH, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        // The unit code goes into the name so that the two parts get separate files.
        PART_part* part = PART_create_part((m_dir / ("units" + std::to_string(c.units))).string(), c.units);
        CONTEXT_set_work_part(part);
        auto* b = ShipJA::SteelInsulationBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        // Create alone is not what is tested here: the starting thickness is looked at after this
        // initialising call. The other tests write a thickness of their own through NewBuilder and
        // so do not depend on it.
        JAM_initialise_object(b->ask_tag(), "Features.ShipDesign.SteelInsulationBuilder", true);
        EXPECT_DOUBLE_EQ(Value(b->Thickness()), c.thickness);
        JAX_destroy_builder(b);
    }
}

TEST_F(SteelInsulationBuilderTest, MaterialIndexOutsideTheTableFailsTheCommitAndKeepsNothing) {
    SteelInsulationBuilder* b = NewBuilder({m_deck});
    // The workbook has rows 0 and 1, so 2 is the first index past the end.
    b->SetMaterialType(2);
    // Counted once the builder exists, so that anything it made for itself is not taken for a
    // leftover of the commit.
    const int records = Records();
    const int bodies = PlateFx::SessionBodyCount();
    FEATURE_RECORD* record = nullptr;
    // Any code but 0 will do here; which one is not fixed by this test.
    EXPECT_NE(b->commit_feature(&record), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

TEST_F(SteelInsulationBuilderTest, AFailingUpdateFailsTheCommitWithItsCodeAndKeepsNothing) {
    // A thickening that swallows the curved shell's axis cannot be made.
    const tag_t shell =
        PlateFx::FaceFacing(PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); }), 0, 0, 1);
    UPDATE_do_update();
    SteelInsulationBuilder* b = NewBuilder({shell}, "2000");
    // Flipped, the layer grows against the face's normal, which is what takes it across the axis.
    b->SetThickenDirection(true);
    const int records = Records();
    const int bodies = PlateFx::SessionBodyCount();
    FEATURE_RECORD* record = nullptr;
    // The code of the failed update must reach the caller unchanged, not turned into a general
    // failure of the commit.
    EXPECT_EQ(b->commit_feature(&record), 3685808);
    EXPECT_EQ(record, nullptr);
    // The update needs a feature to work on, so the record made for it has to be taken back when
    // the update fails.
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

TEST_F(SteelInsulationBuilderTest, PreviewGivesTheLayerAndLeavesThePartAsItWas) {
    SteelInsulationBuilder* b = NewBuilder({m_deck});
    const int records = Records();
    const int bodies = PlateFx::SessionBodyCount();
    std::vector<tag_t> preview;
    ASSERT_EQ(b->PreviewBody(preview), 0);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_NEAR(PlateFx::VolumeMm3(preview[0]), kRegionLength * kRegionWidth * 50, 1e-6 * kRegionLength * kRegionWidth * 50);
    // The layer stands on the deck, from z 10 to 60, and covers the full 2000 x 1000 outline.
    EXPECT_EQ(PlateFx::BoxMm(preview[0]), (std::array<double, 6>{0, 0, kRegionPlate, kRegionLength, kRegionWidth, kRegionPlate + 50}));
    // A preview leaves no feature record; its body is handed to the caller and stays in the
    // session.
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1) << "only the previewed layer is new";

    // A failing preview keeps nothing and answers its code.
    EXP_edit_exp(PartTag(), b->Thickness(), "0");
    // The list still holds the first preview's body when it is passed in again. The failing call
    // empties the list but does not delete that body, so the count below remains one above the
    // start.
    EXPECT_NE(b->PreviewBody(preview), 0);
    EXPECT_TRUE(preview.empty());
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1);
}

TEST_F(SteelInsulationBuilderTest, ACommitUnderCollaborativeDesignLandsInTheInsulationElement) {
    // Switched on after SetUp has made the plate, so the plate is in the ordinary part while the
    // insulation goes to an element of its own.
    CPD::SetCollaborativeMode(true);
    SteelInsulationBuilder* b = NewBuilder({m_deck});
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    ASSERT_NE(record, nullptr);
    // The part is asked from the record, because the feature is no longer in the part the builder
    // was created for.
    PART_part* element = CM_ask_part(record->GetPart());
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element, m_part);
    EXPECT_NE(std::string(PART_ask_filename_of_part(element)).find("Steel Insulation"), std::string::npos);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part) << "the work part comes back";
    // The full volume shows that the layer was built although its deck face lies in another part.
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(record)), kRegionLength * kRegionWidth * 50,
                1e-6 * kRegionLength * kRegionWidth * 50);
}

TEST_F(SteelInsulationBuilderTest, EditingWritesTheBuilderIntoTheFeature) {
    SteelInsulationBuilder* b = NewBuilder({m_deck});
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    // Given an existing record, the builder starts from the feature's values: 50 here, not the 25
    // of a new builder.
    auto* edit = ShipJA::SteelInsulationBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    EXPECT_NEAR(Value(edit->Thickness()), 50, 1e-9);
    EXP_edit_exp(PartTag(), edit->Thickness(), "80");
    edit->SetThickenDirection(true);
    // Passing the record in makes the commit an edit; it must come back as the same record and not
    // as a second feature.
    FEATURE_RECORD* edited = record;
    ASSERT_EQ(edit->commit_feature(&edited), 0);
    // The edited feature is measured after an update of its own; for a new feature the tests
    // measure right after the commit.
    UPDATE_do_update();
    EXPECT_EQ(edited, record);
    // 2000 x 1000 x 80 gives 160,000,000 mm^3. The box below runs from 10 - 80 = -70 up to 10.
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(record)), kRegionLength * kRegionWidth * 80,
                1e-6 * kRegionLength * kRegionWidth * 80);
    // Flipped, the layer grows from the deck against its normal.
    EXPECT_EQ(PlateFx::BoxMm(FREC_ask_kernel_body(record)),
              (std::array<double, 6>{0, 0, kRegionPlate - 80, kRegionLength, kRegionWidth, kRegionPlate}));
}

// A region keeps one offset per selected object, each object its own.
TEST_F(SteelInsulationBuilderTest, RegionOffsetsFollowTheirObjects) {
    SteelInsulationBuilder* b = NewBuilder({m_deck});
    // Created directly and not through AddRegion, so this test decides itself when the offsets are
    // made and the list stays empty.
    SteelInsulationBoundaryBuilder* r = b->CreateSteelInsulationBoundary();
    EXPECT_TRUE(r->GetOffsetExpressions().empty()) << "none before the first call";
    r->CreateOffsetExpressions();
    EXPECT_TRUE(r->GetOffsetExpressions().empty()) << "an empty selection has none";

    const tag_t x0 = PlateFx::FaceFacing(m_plate, -1, 0, 0), y0 = PlateFx::FaceFacing(m_plate, 0, -1, 0);
    SELECT_OBJECT_list* s = r->BoundaryObjects();
    s->Add(x0);
    s->Add(y0);
    r->CreateOffsetExpressions();
    // A copy, kept to compare the pointers with those after later calls: the test is about which
    // expression belongs to which object, not just about values.
    const std::vector<EXP_expression*> first = r->GetOffsetExpressions();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    for (EXP_expression* e : first) EXPECT_EQ(Value(e), 0.0);
    // Marks the offset of x0 with 100, so that a kept expression can be told from a fresh one,
    // which starts at 0.
    EXP_edit_exp(PartTag(), first[0], "100");

    r->CreateOffsetExpressions();
    EXPECT_EQ(r->GetOffsetExpressions(), first) << "asked again, the same expressions";
    EXPECT_EQ(Value(r->GetOffsetExpressions()[0]), 100.0);

    // The selection is cleared and refilled without a call in between, so the region sees only a
    // new order: both expressions survive and follow their objects.
    s->Clear();
    s->Add(y0);
    s->Add(x0);
    r->CreateOffsetExpressions();
    EXPECT_EQ(r->GetOffsetExpressions(), (std::vector<EXP_expression*>{first[1], first[0]})) << "reordered";

    s->Remove(x0);
    // This call, made while x0 is missing, is what drops its expression. Without it the case would
    // be the same as the reordering above.
    r->CreateOffsetExpressions();
    s->Add(x0);
    r->CreateOffsetExpressions();
    const std::vector<EXP_expression*> again = r->GetOffsetExpressions();
    ASSERT_EQ(again.size(), 2u);
    // The offset of y0 is untouched by the removal of its neighbour.
    EXPECT_EQ(again[0], first[1]);
    EXPECT_NE(again[1], first[0]) << "deselected in between: a new expression";
    // The 100 entered earlier went with the old expression; the object starts again from 0.
    EXPECT_EQ(Value(again[1]), 0.0);

    // Two regions are two items; neither is in the list until added.
    SteelInsulationBoundaryBuilder* other = b->CreateSteelInsulationBoundary();
    EXPECT_NE(other, r);
    EXPECT_EQ(b->BoundaryList()->GetCount(), 0);
}

}  // namespace
