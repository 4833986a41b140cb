// The plate chamfer builder: its checks of the inputs against the plates,
// the feature a commit creates or edits (nothing left when the feature
// fails), a plate of another part chamfered from the work part, and the
// builder made through the ship collection.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_PlateChamferBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_collection_jam.h"
#include "ship/no/ind/plates/Ship_PlateChamferUtil.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/ship_plate_info.h"
#include "vemo/sm.h"

using Vemo::FEATURE_RECORD;
using Vemo::ShipJA::PlateChamferBuilder;

namespace {

using BuilderPtr = SteelFx::BuilderPtr<PlateChamferBuilder>;

// Counts the feature records of the part whose parameters are a plate chamfer. The cast yields
// null for records of another kind, so the fixture's plates and links don't count. The tests use
// it to see which part a commit put its feature in, and that a failed one left none.
int ChamfersOf(Vemo::PART_part* part) {
    int n = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (dynamic_cast<Vemo::Ship::PlateChamfer*>(r->GetParms())) ++n;
    return n;
}

// Gives each test a new part that is also the work part. The helpers ask for the work part when
// they are called instead of using the member, so a test that makes a second part gets its
// builders there.
class PlateChamferBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // Static, so the number runs on across the tests of one process and no two of them ask for
        // the same part name.
        static int parts = 0;
        part = PlateFx::NewPart("plate_chamfer_builder_" + std::to_string(++parts));
    }
    // Runs after the locals of the test body are gone, so the builders are released while their
    // parts are still open.
    void TearDown() override { PART_close_all(); }

    // Without a record this makes a builder for a new feature and gives it valid values: 30
    // degrees, depth 4, ratio 0.3. With a record it makes an edit builder and sets nothing, since
    // defaults set here would hide what the builder read from the feature.
    BuilderPtr NewBuilder(FEATURE_RECORD* record = nullptr) {
        PART_part* work = CONTEXT_ask_work_part();
        BuilderPtr b(Vemo::ShipJA::PlateChamferBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), record));
        if (!record) {
            // What the automation layer sets on a new builder.
            EXP_edit_exp(OM_ask_object_tag(work), b->GetAngularDimension(), "30");
            EXP_edit_exp(OM_ask_object_tag(work), b->GetDepth(), "4");
            EXP_edit_exp(OM_ask_object_tag(work), b->GetRatio(), "0.3");
            // Both tolerances are in the millimetres of the part. They decide the cases that lie
            // close together: 12.02 is within 12 + 0.0254 and 12.03 is not; a gap of 0.01 is
            // within the clearance and one of 0.03 is not.
            b->SetChordalTolerance(0.0254);
            b->SetClearanceTolerance(0.0254);
        }
        return b;
    }
    static void Edit(Vemo::EXP_expression* e, const char* rhs) {
        EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, rhs);
    }
    // Adds one rule to the collector, for bodies or for edges. The flag has to suit the tags
    // given: true for the plates, false for an edge.
    static void Pick(Vemo::SC_collector* c, const std::vector<tag_t>& objects, bool bodies) {
        const tag_t t = OM_ask_object_tag(c);
        if (bodies)
            SC_add_bodies_rule(t, objects);
        else
            SC_add_edges_rule(t, objects);
    }

    // The part made by SetUp. It stays this one when a test makes another part the work part.
    Vemo::PART_part* part = nullptr;
};

// The builder's ranges: a depth within the chordal tolerance of the
// thickness passes, one below the tolerance does not; the rest depth must
// leave at least the tolerance.
TEST_F(PlateChamferBuilderTest, ValidationChecksTheInputsAgainstThePlates) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    tag_t thick = SteelFx::Plate(300, 400, 14);
    tag_t thinner = SteelFx::Plate(500, 600, 8);
    // The gap is 200.01 - 200 = 0.01, less than the clearance tolerance of 0.0254.
    tag_t near = SteelFx::Plate(200.01, 300, 10);  // beside the plate's right end
    tag_t far = SteelFx::Plate(-100, -0.03, 10);   // 0.03 off its left end
    struct Case {
        const char* what;
        // Changes a builder that already has an edge and valid values, so an expected code comes
        // from this one change.
        std::function<void(PlateChamferBuilder*)> set;
        int code;
    } cases[] = {
        {"depth 4", [](PlateChamferBuilder*) {}, 0},
        {"depth 0.02, below the tolerance", [](PlateChamferBuilder* b) { Edit(b->GetDepth(), "0.02"); }, 3686007},
        {"depth 12.02, within the tolerance", [](PlateChamferBuilder* b) { Edit(b->GetDepth(), "12.02"); }, 0},
        {"depth 12.03", [](PlateChamferBuilder* b) { Edit(b->GetDepth(), "12.03"); }, 3686007},
        {"rest depth 11.99",
         [](PlateChamferBuilder* b) {
             b->SetOffsetOption(JA_PLATE_CHAMFER_BUILDER_OffsetMethod_RestDepth);
             // Leaves a chamfer 12 - 11.99 = 0.01 deep, less than the tolerance of 0.0254. The
             // next case sets the option alone and so runs with the rest depth a new builder
             // starts with.
             Edit(b->GetRestDepth(), "11.99");
         },
         3686008},
        {"rest depth 0", [](PlateChamferBuilder* b) { b->SetOffsetOption(JA_PLATE_CHAMFER_BUILDER_OffsetMethod_RestDepth); },
         0},
        {"no thinner plate",
         [](PlateChamferBuilder* b) { b->SetOffsetOption(JA_PLATE_CHAMFER_BUILDER_OffsetMethod_ThinnerPlate); },
         3686002},
        {"a thicker thinner plate",
         [&](PlateChamferBuilder* b) {
             b->SetOffsetOption(JA_PLATE_CHAMFER_BUILDER_OffsetMethod_ThinnerPlate);
             // 14 mm against the plate's 12. The builder has a code of its own for a plate that is
             // picked but too thick; the feature's validation answers 3686002 both for this and
             // for no plate at all.
             Pick(b->GetSelectThinnerPlate(), {thick}, true);
         },
         3686010},
        {"a thinner plate",
         [&](PlateChamferBuilder* b) {
             b->SetOffsetOption(JA_PLATE_CHAMFER_BUILDER_OffsetMethod_ThinnerPlate);
             Pick(b->GetSelectThinnerPlate(), {thinner}, true);
         },
         0},
        {"an angle of 0", [](PlateChamferBuilder* b) { Edit(b->GetAngularDimension(), "0"); }, 3686005},
        {"an angle of 90", [](PlateChamferBuilder* b) { Edit(b->GetAngularDimension(), "90"); }, 3686005},
        {"a ratio of 0",
         [](PlateChamferBuilder* b) {
             b->SetAngleOption(JA_PLATE_CHAMFER_BUILDER_AngleMethod_Ratio);
             // The angle is still a valid 30, so the refusal comes from the ratio.
             Edit(b->GetRatio(), "0");
         },
         3686006},
        {"limits without planes", [](PlateChamferBuilder* b) { b->SetUseLimits(true); }, 3686011},
        {"limits with one plane",
         [](PlateChamferBuilder* b) {
             b->SetUseLimits(true);
             // One plane is enough, and it need not be the start plane. This one crosses the edge
             // at y = 50, halfway along its 100 mm.
             b->SetEndPlane(PlateFx::DatumPlane(0, 50, 0, 0, 1, 0));
         },
         0},
        {"to a plate without target", [](PlateChamferBuilder* b) { b->SetType(JA_PLATE_CHAMFER_BUILDER_types_ToPlate); },
         3686003},
        {"to a plate without tool",
         [&](PlateChamferBuilder* b) {
             b->SetType(JA_PLATE_CHAMFER_BUILDER_types_ToPlate);
             Pick(b->GetSelectTarget(), {plate}, true);
         },
         3686004},
        {"to a plate 0.01 away",
         [&](PlateChamferBuilder* b) {
             b->SetType(JA_PLATE_CHAMFER_BUILDER_types_ToPlate);
             Pick(b->GetSelectTarget(), {plate}, true);
             Pick(b->GetSelectTool(), {near}, true);
         },
         0},
        {"to a plate 0.03 away",
         [&](PlateChamferBuilder* b) {
             b->SetType(JA_PLATE_CHAMFER_BUILDER_types_ToPlate);
             Pick(b->GetSelectTarget(), {plate}, true);
             // The builder measures the gap while it validates. The feature's own ValidateParms
             // lets such a pair through, and the code comes up when the feature is applied.
             Pick(b->GetSelectTool(), {far}, true);
         },
         3686013},
    };
    // A new builder for each case keeps the options of one from reaching the next. The plates can
    // be shared because nothing is committed here.
    for (const Case& c : cases) {
        BuilderPtr b = NewBuilder();
        // The edge is picked for the cases to a plate as well; there it does not stand in for a
        // missing target or tool.
        Pick(b->GetSelectEdge(), {SteelFx::TopRightEdge(plate)}, false);
        c.set(b.get());
        EXPECT_EQ(c.code, b->validate_nothrow()) << c.what;
    }
    // Nothing picked at all.
    BuilderPtr empty = NewBuilder();
    // A new builder starts as a chamfer on an edge, so the missing edge is what it reports.
    EXPECT_EQ(3686001, empty->validate_nothrow());
}

// A tool that is a linked copy of the target is refused though it touches.
TEST_F(PlateChamferBuilderTest, ALinkedCopyOfTheTargetIsNoTool) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(0, FERREL_create_linked_body(part, plate, NULL_TAG, &link));
    tag_t copy = FREC_ask_body(link);
    // The type attribute and the plate info present the copy as a 12 mm plate like its source,
    // which leaves the link as the reason to refuse it.
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(copy, "VUZ_TYPE", "PLATE");
    set_ship_plate_info_qg_body(SOLID_ask_kernel_body(copy), "S235", "A", 12);
    // The order of the arguments matters: target first, then tool. The answer is true when the
    // second body is the copy of the first, not the other way round.
    EXPECT_TRUE(Vemo::Ship::PlateChamferUtil_IsBodyLinkedToTool(plate, copy));
    EXPECT_FALSE(Vemo::Ship::PlateChamferUtil_IsBodyLinkedToTool(copy, plate));
    BuilderPtr b = NewBuilder();
    b->SetType(JA_PLATE_CHAMFER_BUILDER_types_ToPlate);
    Pick(b->GetSelectTarget(), {plate}, true);
    Pick(b->GetSelectTool(), {copy}, true);
    EXPECT_EQ(600008, b->validate_nothrow());
}

// A commit makes the feature and chamfers the plate; an edit builder reads
// the feature back. A depth the builder lets through but the feature does
// not fails the commit with the feature's code and leaves nothing.
TEST_F(PlateChamferBuilderTest, CommitCreatesTheFeatureOrLeavesNothing) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    const tag_t k = SOLID_ask_kernel_body(plate);
    const double before = PlateFx::VolumeMm3(k);
    {
        BuilderPtr b = NewBuilder();
        Pick(b->GetSelectEdge(), {SteelFx::TopRightEdge(plate)}, false);
        // The builder accepts up to 12 + 0.0254, the feature no more than the thickness of 12. A
        // depth between the two passes validation and fails in the commit, after the feature has
        // been started.
        Edit(b->GetDepth(), "12.02");
        ASSERT_EQ(0, b->validate_nothrow());
        int code = PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); });
        EXPECT_EQ(3686007, code);
        EXPECT_EQ(0, ChamfersOf(part));
        // The kernel body is asked for again, so the check does not rely on the earlier tag still
        // being the plate's body.
        EXPECT_NEAR(before, PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 1e-6);
    }
    BuilderPtr b = NewBuilder();
    Pick(b->GetSelectEdge(), {SteelFx::TopRightEdge(plate)}, false);
    b->SetOffsetOption(JA_PLATE_CHAMFER_BUILDER_OffsetMethod_Depth);
    const tag_t made = Vemo::JAX_commit_builder(b.get());
    ASSERT_NE(NULL_TAG, made);
    EXPECT_EQ(1, ChamfersOf(part));
    // The chamfer is a triangular prism: 4 deep, 4 / tan 30 = 6.93 wide and 100 long. It takes 0.5
    // * 4 * 6.93 * 100, about 1386 cubic millimetres, off the plate.
    const double width = 4 / std::tan(30 * 0.01745329251994328);
    EXPECT_NEAR(before - 0.5 * 4 * width * 100, PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 1e-6 * before);

    auto* record = dynamic_cast<FEATURE_RECORD*>(Vemo::OM::TAG_ask_pointer_of_tag(made));
    ASSERT_NE(nullptr, record);
    // The values checked below equal the defaults of NewBuilder, but those are not set when a
    // record is given, so they must have come from the feature.
    BuilderPtr edit = NewBuilder(record);
    EXPECT_EQ(JA_PLATE_CHAMFER_BUILDER_types_OnEdge, edit->GetType());
    EXPECT_NEAR(4, EXP_ask_value_of_exp(edit->GetDepth()), 1e-12);
    EXPECT_NEAR(30, EXP_ask_value_of_exp(edit->GetAngularDimension()), 1e-12);
    EXPECT_NEAR(0.0254, edit->GetChordalTolerance(), 1e-15);
    // The chamfer has replaced the picked edge in the plate, yet the edit builder's collector must
    // still give exactly one edge.
    EXPECT_EQ(1u, Vemo::Ship::PlateChamferUtil_GetEdgesFromSc(OM_ask_object_tag(edit->GetSelectEdge())).size());
}

// The plate lives in a component part; the work part is another. The
// feature goes into the plate's part and the work part stays as it was.
TEST_F(PlateChamferBuilderTest, AComponentPlateIsChamferedFromAnotherWorkPart) {
    PART_part* platePart = part;
    // The plate has to be made before the assembly, because NewPart makes its new part the work
    // part.
    tag_t plate = SteelFx::Plate(0, 200, 12);
    const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    PART_part* assembly = PlateFx::NewPart("plate_chamfer_assembly");
    ASSERT_EQ(assembly, CONTEXT_ask_work_part());
    // No rotation and no shift: the component sits in the assembly just as it lies in its own
    // part.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(0, ASSY_add_part_to_assembly(assembly, platePart, "PLATE", nullptr, -1, identity, &component));
    std::vector<tag_t> children = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly));
    ASSERT_EQ(1u, children.size());
    // The pick is the edge's occurrence under the component, not the edge in the plate's part. The
    // commit has to find its way from there to the part that owns the plate.
    const tag_t edge = OCC_find_occurrence(children[0], SteelFx::TopRightEdge(plate));
    ASSERT_NE(NULL_TAG, edge);
    BuilderPtr b = NewBuilder();
    Pick(b->GetSelectEdge(), {edge}, false);
    const tag_t made = Vemo::JAX_commit_builder(b.get());
    ASSERT_NE(NULL_TAG, made);
    // Whatever the commit does to put the feature into the other part, the assembly must be the
    // work part again afterwards.
    EXPECT_EQ(assembly, CONTEXT_ask_work_part());
    EXPECT_EQ(1, ChamfersOf(platePart));
    EXPECT_EQ(0, ChamfersOf(assembly));
    // Depth 4 at 30 degrees along the whole 100 mm edge.
    const double expected = before - 0.5 * 4 * (4 / std::tan(30 * 0.01745329251994328)) * 100;
    EXPECT_NEAR(expected, PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 1e-6 * expected);
}

// Bad input fails the commit with its code and leaves every part as it was.
TEST_F(PlateChamferBuilderTest, BadInputLeavesThePartsAsTheyWere) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    tag_t thick = SteelFx::Plate(300, 400, 14);
    tag_t far = SteelFx::Plate(-100, -0.03, 10);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(0, FERREL_create_linked_body(part, plate, NULL_TAG, &link));
    tag_t copy = FREC_ask_body(link);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(copy, "VUZ_TYPE", "PLATE");
    set_ship_plate_info_qg_body(SOLID_ask_kernel_body(copy), "S235", "A", 12);
    // Counted after the plates and the link are made, so their records belong to the baseline and
    // one record left by a failed commit would show.
    const int records = static_cast<int>(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size());
    const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    struct Case {
        const char* what;
        // Unlike in the validation test no edge is picked beforehand, because the first case needs
        // a builder without one. The others pick what they need themselves.
        std::function<void(PlateChamferBuilder*)> set;
        int code;
    } cases[] = {
        {"no edge", [](PlateChamferBuilder*) {}, 3686001},
        {"a thicker thinner plate",
         [&](PlateChamferBuilder* b) {
             Pick(b->GetSelectEdge(), {SteelFx::TopRightEdge(plate)}, false);
             b->SetOffsetOption(JA_PLATE_CHAMFER_BUILDER_OffsetMethod_ThinnerPlate);
             Pick(b->GetSelectThinnerPlate(), {thick}, true);
         },
         3686010},
        {"no limiting plane",
         [&](PlateChamferBuilder* b) {
             Pick(b->GetSelectEdge(), {SteelFx::TopRightEdge(plate)}, false);
             b->SetUseLimits(true);
         },
         3686011},
        {"a tool beyond the clearance",
         [&](PlateChamferBuilder* b) {
             b->SetType(JA_PLATE_CHAMFER_BUILDER_types_ToPlate);
             Pick(b->GetSelectTarget(), {plate}, true);
             Pick(b->GetSelectTool(), {far}, true);
         },
         3686013},
        {"a linked tool",
         [&](PlateChamferBuilder* b) {
             b->SetType(JA_PLATE_CHAMFER_BUILDER_types_ToPlate);
             Pick(b->GetSelectTarget(), {plate}, true);
             Pick(b->GetSelectTool(), {copy}, true);
         },
         600008},
    };
    // The cases share one plate and one baseline. Something left behind by one commit would
    // therefore fail the cases after it too.
    for (const Case& c : cases) {
        BuilderPtr b = NewBuilder();
        c.set(b.get());
        EXPECT_EQ(c.code, PlateFx::CodeOf([&] { Vemo::JAX_commit_builder(b.get()); })) << c.what;
        EXPECT_EQ(records, static_cast<int>(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size()))
            << c.what;
        // The tolerance is absolute and tiny, since the plate must not change at all. The
        // chamfered volumes elsewhere are compared relative to their size.
        EXPECT_NEAR(before, PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 1e-9) << c.what;
    }
}

// An edit builder reads the feature, and its commit changes the chamfer in
// place: the plate ends chamfered once, with the new depth.
TEST_F(PlateChamferBuilderTest, AnEditChangesTheChamferOnce) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    BuilderPtr b = NewBuilder();
    Pick(b->GetSelectEdge(), {SteelFx::TopRightEdge(plate)}, false);
    auto* record = dynamic_cast<FEATURE_RECORD*>(Vemo::OM::TAG_ask_pointer_of_tag(Vemo::JAX_commit_builder(b.get())));
    ASSERT_NE(nullptr, record);
    BuilderPtr edit = NewBuilder(record);
    EXPECT_EQ(Vemo::JAX_FEAT_BUILDER::MODE_EDIT, edit->get_mode());
    Edit(edit->GetDepth(), "2");
    ASSERT_EQ(0, edit->validate_nothrow());
    Vemo::JAX_commit_builder(edit.get());
    const double width = 2 / std::tan(30 * 0.01745329251994328);
    // Measured from the plate before any chamfer. Depth 2 takes about 346 cubic millimetres where
    // the first commit took 1386, so a first chamfer left in place would make the volume too
    // small.
    EXPECT_NEAR(before - 0.5 * 2 * width * 100, PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 1e-6 * before);
    EXPECT_EQ(1, ChamfersOf(part));
}

// The ship collection makes builders for a part, and an edit builder only
// for a plate chamfer.
TEST_F(PlateChamferBuilderTest, TheShipCollectionMakesTheBuilder) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    tag_t made = NULL_TAG;
    // The collection takes and returns tags and answers with a code. NULL_TAG in place of a
    // feature asks for a builder in create mode.
    ASSERT_EQ(0, XJA_FEATURE_create_plate_chamfer_builder(OM_ask_object_tag(part), NULL_TAG, &made));
    BuilderPtr b(dynamic_cast<PlateChamferBuilder*>(Vemo::OM::TAG_ask_pointer_of_tag(made)));
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(Vemo::JAX_FEAT_BUILDER::MODE_CREATE, b->get_mode());
    char* name = b->ask_journal_class_name();
    EXPECT_STREQ("Features.ShipDesign.PlateChamferBuilder", name);
    // The name is handed over to the caller, who frees it with SM_free.
    SM_free(name);
    // The record of the feature that made the plate: a valid feature, but no plate chamfer. The
    // call must refuse it and leave the output tag null.
    FEATURE_RECORD* plateRecord = PlateFx::RecordOfBody(plate);
    tag_t other = NULL_TAG;
    EXPECT_EQ(690000, XJA_FEATURE_create_plate_chamfer_builder(OM_ask_object_tag(part),
                                                               OM_ask_object_tag(plateRecord), &other));
    EXPECT_EQ(NULL_TAG, other);
}

}  // namespace
