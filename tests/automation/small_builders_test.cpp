// The small builders and the ship collection: the tab-note configuration's
// defaults and coordinate system, the plane-list row, the feature marks, the
// compare display, and the collection's creators and enumerator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "../core/ship_test_feature.h"
#include "ship/no/ind/ShipJA_AnchorPoint_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_CompareModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_FeaturesToTagBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_collection_jam.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/feature_tree.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/property.h"

using namespace Vemo;

namespace {

// Each test gets its own part named "small" and leaves its builders and extra parts where they
// are, because TearDown closes every open part. A test may also point the part member at another
// object, as the journal test does when it reopens its file.
class SmallBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs ahead of each test, so it is called many times in one process and must stand being
        // repeated.
        KEELFORM_init_zanqkun();
        part = ShipFx::NewPart("small");
    }
    void TearDown() override { PART_close_all(); }
    PART_part* part = nullptr;
};

// AskCsys has two separate reasons to answer false here. The first call has a good array but no
// insertion point; the second has an insertion point but a null array.
TEST_F(SmallBuilders, ANewTabNoteConfigurationHasItsDefaultsAndNoCoordinateSystem) {
    Ship::TabNoteCfgBuilder* b = Ship::TabNoteCfgBuilderFactory::Create(part);
    EXPECT_EQ(b->GetBlockOffset(), 800.0);
    EXPECT_EQ(b->GetNumberOfRows(), 1);
    EXPECT_TRUE(b->GetDeletePreviousDiagrams());
    EXPECT_EQ(b->GetReferencePlane(), JA_TAB_NOTE_CFG_BUILDER_REFPLANE_XY);
    EXPECT_EQ(b->GetInsertionPoint(), NULL_TAG);
    double csys[12] = {};
    EXPECT_FALSE(b->AskCsys(csys));
    // With the point set, the null array is the one thing left that can make the next call answer
    // false.
    b->SetInsertionPoint(POINT_create(std::array<double, 3>{1, 2, 3}.data()));
    EXPECT_FALSE(b->AskCsys(nullptr));
}

// The twelve numbers are the origin followed by three axis vectors. The plane choice gives the
// axes, and the work coordinate system then turns them.
TEST_F(SmallBuilders, TheCoordinateSystemFollowsThePlaneAndTheWorkCoordinateSystem) {
    Ship::TabNoteCfgBuilder* b = Ship::TabNoteCfgBuilderFactory::Create(part);
    const double at[3] = {1, 2, 3};
    b->SetInsertionPoint(POINT_create(at));
    b->SetReferencePlane(JA_TAB_NOTE_CFG_BUILDER_REFPLANE_YZ);
    double csys[12] = {};
    ASSERT_TRUE(b->AskCsys(csys));
    // Origin 1, 2, 3, then the axes: the plane's first axis is Y, its second is Z and its normal
    // is X.
    const double yz[12] = {1, 2, 3, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(csys[i], yz[i]) << i;

    // A work coordinate system turned a quarter about Z.
    const double wcs[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    // The rows of this matrix are the turned axes: X becomes (0, 1, 0), Y becomes (-1, 0, 0) and Z
    // stays.
    CONTEXT_set_wcs_orientation(wcs);
    ASSERT_TRUE(b->AskCsys(csys));
    // Each plane axis is looked up in the turned system. The first was Y, so it takes the turned
    // Y, (-1, 0, 0); the second takes Z, (0, 0, 1); the normal was X and takes the turned X, (0,
    // 1, 0).
    const double combined[9] = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(csys[3 + i], combined[i]) << i;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The orientation is set on the context and not on the part or the builder, so it is put back
    // here to keep later tests from starting with turned axes.
    CONTEXT_set_wcs_orientation(identity);
}

TEST_F(SmallBuilders, AnEnumerationValueNoMemberHasIsKeptAsItCame) {
    // Journals and callers may set a number no member has; it is stored and
    // read back unchanged, and the plane reads it as the Xy plane.
    ShipJA::CompareModeBuilder* compare = ShipJA::CompareModeBuilderFactory::Create(part);
    Ship::TabNoteCfgBuilder* note = Ship::TabNoteCfgBuilderFactory::Create(part);
    const double at[3] = {1, 2, 3};
    note->SetInsertionPoint(POINT_create(at));
    // The journal reaches the two existing builders by tag, written as # and the number. The
    // values are plain integers, which is how a number outside the enumeration gets in without a
    // cast.
    Journal::ReplayResult r = Journal::ReplayText(
        "Features.ShipDesign.CompareModeBuilder(#" + std::to_string(compare->ask_tag()) +
            ").CompareEmphasizeMode = 2\n"
            "Features.TabNoteCfgBuilder(#" + std::to_string(note->ask_tag()) + ").ReferencePlane = 9\n",
        "enum.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(static_cast<int>(compare->GetCompareEmphasizeMode()), 2);
    EXPECT_EQ(static_cast<int>(note->GetReferencePlane()), 9);
    double csys[12] = {};
    ASSERT_TRUE(note->AskCsys(csys));
    // The insertion point followed by the unturned X, Y and Z axes, which is the Xy result
    // expected for the unknown value 9.
    const double xy[12] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(csys[i], xy[i]) << i;
}

TEST_F(SmallBuilders, APlaneListRowHasNoPlaneUntilItIsSet) {
    ShipJA::PlaneListBuilder* row = ShipJA::PlaneListBuilderFactory::Create(part, nullptr);
    EXPECT_EQ(row->GetPlane(), NULL_TAG);
    const double o[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    tag_t plane = PLANE_create(o, n);
    std::unique_ptr<Property::Tag> v(new Property::Tag);
    v->SetTag(plane);
    // The plane goes in through the property table, by class and property name, so this also
    // checks that the table is wired to the row's own storage. Zero means success.
    EXPECT_EQ(Property::SetPropertyOf(row, "Features.ShipDesign.PlaneListBuilder", "Plane", v.get()), 0);
    EXPECT_EQ(row->GetPlane(), plane);
    // Setting the plane does not make the row valid; the flag is still false afterwards.
    EXPECT_FALSE(row->GetValid());
}

// Marking moves 0 to 1 and unmarking moves 1 to 0. A feature already in the wanted state keeps it,
// and state 2 is left alone in both directions.
TEST_F(SmallBuilders, FeatureMarksChangeOnlyFromTheirOppositeState) {
    ShipJA::FeaturesToTagBuilder* b = ShipJA::FeaturesToTagBuilderFactory::Create(part);
    FEATURE_RECORD* f = ShipFx::MakeBox(part, 10, 10, 10);
    struct Case {
        int before;
        bool tag;
        int after;
    } cases[] = {{0, true, 1}, {1, true, 1}, {1, false, 0}, {0, false, 0}, {2, false, 2}, {2, true, 2}};
    for (const Case& c : cases) {
        // The starting state is written straight into the parameters, so no case depends on what
        // the one before it left behind.
        FEATURE_PARMS_set_mfg_design_mode_tag(f->GetParms(), c.before);
        ShipJA::FeaturesToTagBuilder::DoManageFeatureTag(b, c.tag, f->ask_tag());
        EXPECT_EQ(FEATURE_PARMS_ask_mfg_design_mode_tag(f->GetParms()), c.after) << c.before << " " << c.tag;
    }
    // An object that is no feature is left alone.
    ShipJA::FeaturesToTagBuilder::DoManageFeatureTag(b, true, part->ask_tag());
}

TEST_F(SmallBuilders, AnAnchorPointBelongsToTheWorkPartWithoutAQualifyBuilder) {
    // The null argument is the absent qualify builder. The owner then has to come from the work
    // part, which here is the fixture's part.
    ShipJA::AnchorPoint* a = ShipJA::AnchorPointFactory::Create(nullptr);
    EXPECT_EQ(a->ask_owning_part(), part);
    EXPECT_NE(a->GetPoint(), nullptr);
    // The value is fetched as "name" and written back as "Name", so both spellings are exercised.
    // The fetched value belongs to the caller, hence the unique_ptr, and it already has the type
    // that SetFromText must fill.
    std::unique_ptr<Property::Value> name(Property::GetPropertyOf(a, "Features.ShipDesign.AnchorPoint", "name"));
    name->SetFromText("Top");
    Property::SetPropertyOf(a, "Features.ShipDesign.AnchorPoint", "Name", name.get());
    EXPECT_EQ(a->GetName().str(), "Top");
}

// Adds two element parts, each with a design body and a manufacturing body, and a compare builder
// in the base fixture's part. The elements are not selected here; each test adds the ones it needs
// to the builder's list.
class CompareDisplay : public SmallBuilders {
protected:
    void SetUp() override {
        SmallBuilders::SetUp();
        const char* names[] = {"element_a", "element_b"};
        int i = 0;
        for (PART_part** e : {&first, &second}) {
            *e = ShipFx::NewPart(names[i++]);
            CM_part* cm = PART_ask_cm_part_of_part_p(*e);
            // The boxes differ in length, 100 against 90, and each goes into a group of its own.
            // The group names tell the design body from the manufacturing one.
            FEATURE_RECORD* d = ShipFx::MakeBox(*e, 100, 10, 10);
            FEATURE_RECORD* m = ShipFx::MakeBox(*e, 90, 10, 10);
            FSET_create_group(cm, "Ship Structure Design", 1, &d);
            FSET_create_group(cm, "Ship Structure Manufacturing", 1, &m);
            // With the mode OFF, restoring an element is expected to show its design body and
            // blank its manufacturing body.
            Ship::SHIP_UTILS_SetAttributeValue((*e)->ask_tag(), "MANUFACTURING_MODE", "OFF");
        }
        // The loop has just created other parts, so the work part is set explicitly before the
        // builder is made.
        CONTEXT_set_work_part(part);
        b = ShipJA::CompareModeBuilderFactory::Create(part);
        // A known starting style that differs from the shaded one UpdateDisplay switches to, so
        // the tests can tell a change from no change.
        VIEW_set_work_view_rendering_style(VIEW_RENDERING_WIREFRAME);
    }
    void bodies(PART_part* e, tag_t* d, tag_t* m) {
        *d = *m = NULL_TAG;
        // Both results are cleared first because the callers pass uninitialised tags; a body that
        // is not found then reads as NULL_TAG and not as garbage.
        Ship::SHIP_BUILDING_TOOLS_GetBodyEid(e->ask_tag(), d, m, nullptr);
    }
    PART_part *first = nullptr, *second = nullptr;
    ShipJA::CompareModeBuilder* b = nullptr;
};

TEST_F(CompareDisplay, NothingSelectedChangesNothingNotEvenTheRenderingStyle) {
    // The value -1 stands for "no style stored yet". With an empty selection it must survive the
    // call.
    int style = -1;
    ShipJA::CompareModeBuilder::UpdateDisplay(b, &style);
    EXPECT_EQ(style, -1);
    EXPECT_EQ(VIEW_ask_work_view_rendering_style(), VIEW_RENDERING_WIREFRAME);
}

TEST_F(CompareDisplay, EmphasisDecidesWhichBodyStaysOpaqueAndTheFirstStyleIsKept) {
    b->GetDesignElementToCompare()->Add(first->ask_tag());
    b->SetCompareEmphasizeMode(JA_COMPARE_MODE_BUILDER_CompareMode_ManufacturingMode);
    tag_t d, m;
    bodies(first, &d, &m);
    // Blanked beforehand, so the later check proves that UpdateDisplay itself brings the
    // emphasised body back into view.
    DISP_blank(m);
    int style = -1;
    ShipJA::CompareModeBuilder::UpdateDisplay(b, &style);
    EXPECT_EQ(style, VIEW_RENDERING_WIREFRAME);
    EXPECT_EQ(VIEW_ask_work_view_rendering_style(), VIEW_RENDERING_SHADED_WITH_EDGES);
    EXPECT_FALSE(DISP_is_blanked(m));
    EXPECT_EQ(DISP_ask_translucency(m), 0);
    // Translucency 0 is opaque and 100 is fully see-through, so under manufacturing emphasis the
    // design body fades out.
    EXPECT_EQ(DISP_ask_translucency(d), 100);
    // A different style is active for the second update. If the update stored the style each time,
    // the wireframe to return to would be lost.
    VIEW_set_work_view_rendering_style(VIEW_RENDERING_SHADED);
    ShipJA::CompareModeBuilder::UpdateDisplay(b, &style);
    EXPECT_EQ(style, VIEW_RENDERING_WIREFRAME) << "a stored style is not replaced";
}

TEST_F(CompareDisplay, RestoringAllSelectedOrOneGivenElement) {
    b->GetDesignElementToCompare()->Add(first->ask_tag());
    b->GetDesignElementToCompare()->Add(second->ask_tag());
    int style = -1;
    // The emphasis is left at its default, design mode, so the update makes the manufacturing
    // bodies see-through. That is the 100 still seen on m1 after only the second element is
    // restored.
    ShipJA::CompareModeBuilder::UpdateDisplay(b, &style);
    tag_t d1, m1, d2, m2;
    bodies(first, &d1, &m1);
    bodies(second, &d2, &m2);
    ShipJA::CompareModeBuilder::RestoreDisplay(b, second->ask_tag());
    EXPECT_TRUE(DISP_is_blanked(m2)) << "design mode shows the design body";
    EXPECT_EQ(DISP_ask_translucency(m1), 100) << "the other element is left as it was";
    // NULL_TAG as the element means all selected ones, so the first element is now restored too.
    ShipJA::CompareModeBuilder::RestoreDisplay(b, NULL_TAG);
    EXPECT_TRUE(DISP_is_blanked(m1));
    EXPECT_EQ(DISP_ask_translucency(m1), 0);
    EXPECT_FALSE(DISP_is_blanked(d1));
    // An element that is not selected is restored when it is given.
    b->GetDesignElementToCompare()->Clear();
    // The design body is given a translucency by hand while the list is empty, so only the tag
    // passed in can lead the restore to it.
    DISP_set_translucency(d2, 50);
    ShipJA::CompareModeBuilder::RestoreDisplay(b, second->ask_tag());
    EXPECT_EQ(DISP_ask_translucency(d2), 0);
}

TEST_F(SmallBuilders, TheCollectionCreatesBuildersOfItsPartAndRefusesNoPart) {
    tag_t builder = NULL_TAG;
    ASSERT_EQ(XJA_FEATURE_create_compare_mode_builder(part->ask_tag(), &builder), 0);
    // The creator hands back only a tag. The cast checks that the tag leads to an object of the
    // expected class before it is used.
    auto* made = dynamic_cast<ShipJA::CompareModeBuilder*>(OM::TAG_ask_pointer_of_tag(builder));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ask_owning_part(), part);
    EXPECT_EQ(made->GetCompareEmphasizeMode(), JA_COMPARE_MODE_BUILDER_CompareMode_DesignMode);
    builder = NULL_TAG;
    EXPECT_EQ(XJA_FEATURE_create_features_to_mark_builder(NULL_TAG, &builder), 3520011);
    // The output was cleared just above, so this shows that a refused call writes no tag.
    EXPECT_EQ(builder, NULL_TAG);
    // A tag of another class is the host's bad-object error.
    EXPECT_EQ(XJA_FEATURE_create_features_to_mark_builder(made->ask_tag(), &builder), OM_ERR_BAD_OBJECT);
    EXPECT_EQ(XJA_FEATURE_create_features_to_mark_builder(part->ask_tag(), nullptr), ERROR_NULL_PTR);
}

// Ship features (the tests' feature derives from the module's parameters)
// among a feature of the host's own kind and a group. The enumerator goes on
// from the record it is given, whatever walked the history in between, and
// lists what a filter of the whole history lists.
TEST_F(SmallBuilders, TheEnumeratorListsTheShipFeaturesOnlyGoingOnFromTheGivenRecord) {
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* box = ShipFx::MakeBox(part, 10, 10, 10);
    FEATURE_RECORD* a = ShipTest::MakeTestFeature(cm, "10");
    ASSERT_NE(FSET_create_group(cm, "Group", 1, &box), nullptr);
    FEATURE_RECORD* b = ShipTest::MakeTestFeature(cm, "5");
    FEATURE_RECORD* c = ShipTest::MakeTestFeature(cm, "7");
    const tag_t collection = part->ask_tag();
    // The location is both input and output: it holds the record to go on from and receives the
    // next ship feature, or NULL_TAG at the end. Starting from NULL_TAG gives the first one.
    auto next = [&](tag_t after) {
        tag_t at = after;
        EXPECT_EQ(XJA_ShipCollection_enumerate(collection, &at, nullptr), 0);
        return at;
    };
    // An independent answer to compare with, made by going through the whole history and keeping
    // the records whose parameters have the test feature's class.
    auto filtered = [&] {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
            if (r->GetParms() && r->GetParms()->GetClassId() == ShipTest::TestFeatureClassId) out.push_back(r->ask_tag());
        return out;
    };
    auto walk = [&] {
        std::vector<tag_t> out;
        // The limit of ten ends the loop if the enumerator ever keeps returning records, so a
        // failure shows up as a wrong list and not as a hang.
        for (tag_t at = next(NULL_TAG); at != NULL_TAG && out.size() < 10; at = next(at)) out.push_back(at);
        return out;
    };
    EXPECT_EQ(walk(), (std::vector<tag_t>{a->ask_tag(), b->ask_tag(), c->ask_tag()}));
    EXPECT_EQ(walk(), filtered());
    // Two walks taking turns: each goes on from its own record.
    const tag_t first = next(NULL_TAG);
    EXPECT_EQ(next(b->ask_tag()), c->ask_tag());
    // The call before this one moved on from b to c. Going on from the first record must still
    // give b, so the position cannot come from the last answer.
    EXPECT_EQ(next(first), b->ask_tag());
    EXPECT_EQ(next(c->ask_tag()), NULL_TAG);
    // The last record handed out moves to the front: the walk goes on from
    // where it stands now.
    EXPECT_EQ(next(b->ask_tag()), c->ask_tag());
    // The history becomes c, box, a, group, b. The box is passed over, so a follows c.
    FREC_reorder_before(box, {c});
    EXPECT_EQ(next(c->ask_tag()), a->ask_tag());
    EXPECT_EQ(walk(), (std::vector<tag_t>{c->ask_tag(), a->ask_tag(), b->ask_tag()}));
    EXPECT_EQ(walk(), filtered());
    // A record that left the history cannot be continued from: the code
    // says so and the location keeps it.
    const tag_t gone = a->ask_tag();
    // The tag was saved first because the record can no longer be asked for it after the deletion.
    FREC_delete_features({a});
    tag_t at = gone;
    EXPECT_EQ(XJA_ShipCollection_enumerate(collection, &at, nullptr), FEATURE_ERR_NOT_IN_HISTORY);
    EXPECT_EQ(at, gone);
    EXPECT_EQ(walk(), (std::vector<tag_t>{c->ask_tag(), b->ask_tag()}));
    // A part without ship features lists none; no location is no call.
    PART_part* empty = ShipFx::NewPart("empty");
    at = NULL_TAG;
    EXPECT_EQ(XJA_ShipCollection_enumerate(empty->ask_tag(), &at, nullptr), 0);
    EXPECT_EQ(at, NULL_TAG);
    EXPECT_EQ(XJA_ShipCollection_enumerate(collection, nullptr, nullptr), ERROR_NULL_PTR);
}

TEST_F(SmallBuilders, ABuilderTakesItsSelectionsAlongAndUndoBringsThemBack) {
    ShipJA::CompareModeBuilder* b = ShipJA::CompareModeBuilderFactory::Create(part);
    // Tags are kept and not pointers: destroying the builder ends the objects, and undo brings
    // them back to be found under the same tags.
    tag_t builder = OM_ask_object_tag(b);
    tag_t list = OM_ask_object_tag(b->GetDesignElementToCompare());
    // The mark must be set before the destroy, or there would be no state to undo to.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "destroy");
    ASSERT_EQ(XJA_BUILDER_destroy(b), 0);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(builder), nullptr);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(list), nullptr);
    UNDO_ZAN_undo_to_mark(mark, "destroy");
    UNDO_ZAN_delete_mark(mark, "destroy");
    auto* back = dynamic_cast<ShipJA::CompareModeBuilder*>(OM::TAG_ask_pointer_of_tag(builder));
    ASSERT_NE(back, nullptr);
    // The restored builder must hold its old selection list again, not a newly made one.
    EXPECT_EQ(OM_ask_object_tag(back->GetDesignElementToCompare()), list);
}

TEST_F(SmallBuilders, ReplayingTheFirstJournalAgainLeavesThePartAsLarge) {
    const std::string journal = std::string(KEELFORM_EXAMPLES_DIR) + "/first_part.jou";
    // The path is read up front because the part is closed before it is opened again.
    const std::string path = PART_ask_filename_of_part(part);
    // The objects of the part as its file holds them.
    auto savedObjects = [&] {
        // Saving, closing and opening again makes the count cover what the file holds. The part
        // member is set to the reopened part, which the next replay and the next count then use.
        PART_save(part);
        PART_close(part);
        part = PART_open(path.c_str());
        return OM::OM_ask_partition_objects(PART_ask_partition(part)).size();
    };
    Journal::ReplayResult r = Journal::ReplayFile(journal);
    ASSERT_EQ(r.code, 0) << r.message;
    std::size_t once = savedObjects();
    r = Journal::ReplayFile(journal);
    ASSERT_EQ(r.code, 0) << r.message;
    // Replaying the journal a second time must add no lasting objects, so the two counts must be
    // equal.
    EXPECT_EQ(savedObjects(), once);
}

TEST_F(SmallBuilders, AJournalComparesAndRestoresThroughTheCollection) {
    // The work part serves as the element to compare, so no further part is needed. A null
    // singleparttorestore asks for all selected elements.
    Journal::ReplayResult r = Journal::ReplayText(
        "$b = Features.ShipCollection(@work).CreateCompareModeBuilder()\n"
        "$b.compare_emphasize_mode = ManufacturingMode\n"
        "$list = $b.DesignElementToCompare\n"
        "$list.Add(object=@work)\n"
        "$b.UpdateDisplay()\n"
        "$b.RestoreDisplay(singleparttorestore=null)\n"
        "$b.Commit()\n"
        "$b.Destroy()\n",
        "compare.jou");
    EXPECT_EQ(r.code, 0) << r.message;
    // One call per journal line: setting the emphasis and reading the list count as calls, just
    // like the methods.
    EXPECT_EQ(r.callsRun, 8);
}

}  // namespace
