// Solids beside the model: the host's holder of bodies, its session map and
// preview bodies, the temporary display of features' solids, and the
// basic-design feature base that keeps its solids and takes its display
// preferences once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "../core/ship_fixture.h"
#include "bd_test_system.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ShipDesignPreferences.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"
#include "vemo/sc.h"
#include "vemo/smart_object.h"
#include "vemo/update.h"
#include "vemo/kernel.h"
#include "vemo/om_host.h"
#include "vemo/om_transient_map.h"
#include "vemo/om_undo.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/commit_services.h"
#include "vemo/sm.h"
#include "vemo/temp_latent_body.h"

using namespace Vemo;
namespace BDU = Vemo::Ship::BasicDesign::Utils;

namespace {

// A null tag is answered before the kernel is asked, and a query that returns an error code counts
// as not alive, so stale tags can be passed in freely.
bool Alive(tag_t entity) {
    logical alive = 0;
    return entity && QG_ENTITY_is(entity, &alive) == 0 && alive;
}

// ASK_NEW_ARRAY makes the caller the owner of the returned array, so it is copied into a vector
// and given back with SM_free. Count and pointer start at 0 and null, which makes an untouched
// answer an empty vector.
std::vector<int> Held(const ZazuvoGenericTempLatentBody* holder) {
    int n = 0;
    int* bodies = nullptr;
    holder->AskBodies(&n, &bodies, ZazuvoGenericTempLatentBody::ASK_NEW_ARRAY);
    std::vector<int> out(bodies, bodies + n);
    SM_free(bodies);
    return out;
}

// Multiplies the sides of the bounding box, whose coord holds the three minima and then the three
// maxima. This equals the real volume only for blocks lying along the axes: an edge of 0.02 gives
// 8e-6. The tests use it to tell blocks apart by size when the tags differ.
double Volume(tag_t body) {
    QG_BOX_t box{};
    QG_TOPOL_find_box(body, &box);
    return (box.coord[3] - box.coord[0]) * (box.coord[4] - box.coord[1]) * (box.coord[5] - box.coord[2]);
}

// The preference table and the temporary display are not tied to one test's part, so both are put
// back to a known state before and after each test. Tests that compare preview counts rely on
// starting with none shown.
class Solids : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        SHIP_BASICDESIGN_PreferenceReset();
        BDU::TempDisplayInit();
        part = ShipFx::NewPart("solids");
        CONTEXT_set_work_part(part);
    }
    void TearDown() override {
        // The shown previews are deleted before the parts close, while the features they were
        // shown for still exist. The preference reset afterwards keeps a row set by one test from
        // reaching the next.
        BDU::TempDisplayRemove();
        PART_close_all();
        SHIP_BASICDESIGN_PreferenceReset();
    }
    PART_part* part = nullptr;
};

TEST_F(Solids, TheHolderKeepsCopiesReleasesThemAndUndoBringsItBack) {
    ZazuvoGenericTempLatentBody* holder = nullptr;
    {
        // The holder is created while the scope is on the part's partition. The inner braces end
        // the scope at once, so the kernel blocks made below are created outside it.
        OM::PartitionScope scope(PART_ask_partition(part));
        holder = ZAZUVO_create_temp_latent_body();
    }
    EXPECT_FALSE(holder->HasBodies());
    // The baseline is taken before the blocks exist, so every later count includes a and b: two
    // originals and two copies make before + 4.
    const int before = BdTest::KernelBodyCount();
    tag_t a = BdTest::KernelBlock(0.01), b = BdTest::KernelBlock(0.02);
    // The 0 sits in the middle on purpose: it must be dropped without ending the list early, and
    // the body after it must still be stored.
    const int given[] = {static_cast<int>(a), 0, static_cast<int>(b)};
    holder->StoreBodies(3, given, ZazuvoGenericTempLatentBody::STORE_COPIES);
    std::vector<int> held = Held(holder);
    ASSERT_EQ(held.size(), 2u) << "the dead entry is passed over";
    EXPECT_TRUE(Alive(a) && Alive(b)) << "the caller keeps its bodies";
    EXPECT_NE(held[0], static_cast<int>(a));
    // Index 1 is the copy of b, since the skipped entry leaves no gap and the order is kept: 0.02
    // cubed is 8e-6.
    EXPECT_NEAR(Volume(held[1]), 8e-6, 1e-12);
    EXPECT_EQ(BdTest::KernelBodyCount(), before + 4);

    // Storing again replaces the copies; a bad mode changes nothing.
    holder->StoreBodies(1, given, ZazuvoGenericTempLatentBody::STORE_COPIES);
    EXPECT_FALSE(Alive(held[0]) || Alive(held[1]));
    // The count of 1 takes only the first entry, a. The two old copies are gone, leaving a, b and
    // one new copy: before + 3.
    EXPECT_EQ(BdTest::KernelBodyCount(), before + 3);
    EXPECT_EQ(ShipFx::CodeOf([&] { holder->StoreBodies(1, given, 2); }), ERROR_INVALID_ARGUMENT);
    int n = 0;
    int* out = nullptr;
    // The ask mode is checked like the store mode: 1 is refused with an error instead of being
    // read as some default.
    EXPECT_EQ(ShipFx::CodeOf([&] { holder->AskBodies(&n, &out, 1); }), ERROR_INVALID_ARGUMENT);
    // The single copy from the second store is still there, which shows that the refused store was
    // rejected before it released what was held.
    ASSERT_EQ(Held(holder).size(), 1u);

    // Undo of a release brings back the list and the body.
    const int kept = Held(holder)[0];
    // The mark has to be set before the release, because undo goes back only as far as the mark.
    // The body comes back under the same tag, so the value saved in kept can be asked about again.
    int mark = UNDO_ZAN_set_mark(1, "release");
    holder->ReleaseBodies(0);
    EXPECT_FALSE(holder->HasBodies());
    EXPECT_FALSE(Alive(kept));
    UNDO_ZAN_undo_to_mark(mark, "release");
    EXPECT_TRUE(holder->HasBodies());
    EXPECT_TRUE(Alive(kept));
    // Undo made the body live again, so it must be released a second time. The originals were
    // never the holder's and are deleted here by hand; only then does the count return to the
    // baseline.
    holder->ReleaseBodies(0);
    tag_t mine[] = {a, b};
    QG_ENTITY_delete(2, mine);
    EXPECT_EQ(BdTest::KernelBodyCount(), before);
}

// The keys are features and the values are objects that may be deleted while the map still has an
// entry for them.
TEST_F(Solids, TheSessionMapForgetsValuesThatAreGone) {
    OM_TransientObjectMap* map = OM_create_transient_object_map();
    FEATURE_RECORD* first = BdTest::MakeTestSystem(part, 10, false);
    FEATURE_RECORD* second = BdTest::MakeTestSystem(part, 20, false);
    OM::TagSet* value = OM::OM_create_tag_set();
    map->Set(first, value);
    // A null value is a real entry: Contains says true while Ask returns null. Ask alone therefore
    // cannot tell a missing key from a null value.
    map->Set(second, nullptr);
    EXPECT_EQ(map->Ask(first), value);
    EXPECT_TRUE(map->Contains(second));
    EXPECT_EQ(map->Ask(second), nullptr);
    OM::OM_delete_object(value);
    // Deleting the value clears what Ask returns but leaves the entry in place. That is why the
    // first Remove still succeeds and the second does not.
    EXPECT_EQ(map->Ask(first), nullptr);
    EXPECT_TRUE(map->Remove(first));
    EXPECT_FALSE(map->Remove(first));
    // The entry left is the one for second, stored with a null value.
    EXPECT_EQ(map->Count(), 1);
    OM::OM_delete_object(map);
}

TEST_F(Solids, PreviewBodiesOwnTheirKernelBodies) {
    const int before = BdTest::KernelBodyCount();
    EXPECT_EQ(DSS_PREVIEW_create_body(0), NULL_TAG);
    tag_t body = BdTest::KernelBlock(0.01);
    // The preview takes the block itself and not a copy: the kernel body asked from it has the
    // same tag, and deleting the preview deletes the block.
    tag_t preview = DSS_PREVIEW_create_body(body);
    ASSERT_NE(preview, NULL_TAG);
    // A new preview starts hidden; showing it is a separate step.
    EXPECT_FALSE(DSS_PREVIEW_is_visible(preview));
    EXPECT_EQ(DSS_PREVIEW_ask_kernel_body(preview), body);
    EXPECT_EQ(ShipFx::CodeOf([&] { DSS_PREVIEW_set_colour(preview, 217); }), ERROR_INVALID_ARGUMENT);
    // The kernel body's tag is not a preview tag, even though a preview owns that body, so the
    // call is refused.
    EXPECT_EQ(ShipFx::CodeOf([&] { DSS_PREVIEW_set_visible(body, true); }), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(DSS_PREVIEW_ask_bodies(), std::vector<tag_t>{preview});
    DSS_PREVIEW_delete_bodies(1, &preview);
    EXPECT_FALSE(DSS_PREVIEW_is_body(preview));
    EXPECT_FALSE(Alive(body));
    EXPECT_TRUE(DSS_PREVIEW_ask_bodies().empty());
    // The block went with its preview, so nothing is left for the caller to delete.
    EXPECT_EQ(BdTest::KernelBodyCount(), before);
}

TEST_F(Solids, AFeatureIsShownWithOnePreviewAtATime) {
    // Two features are needed to show that the one-preview rule holds for each feature and not for
    // the whole display.
    auto* parms = BdTest::SystemOf(BdTest::MakeTestSystem(part, 10, false));
    auto* other = BdTest::SystemOf(BdTest::MakeTestSystem(part, 10, false));
    EXPECT_FALSE(BDU::IsTempDisplayBodyDisplayed(parms));
    // Not shown: the caller keeps its body.
    tag_t loose = BdTest::KernelBlock(0.01);
    // The result tells whether the body was left with the caller: true here because the feature is
    // not shown, false further down where the body goes into a new preview.
    EXPECT_TRUE(BDU::TempDisplayUpdateBody(parms, static_cast<int>(loose)));
    EXPECT_TRUE(Alive(loose));
    EXPECT_TRUE(DSS_PREVIEW_ask_bodies().empty());
    // No feature to show it for: nothing is shown and the body stays the
    // caller's (a preview of no feature would never be deleted).
    EXPECT_FALSE(BDU::TempDisplayAddBody(nullptr, 36, static_cast<int>(loose)));
    EXPECT_TRUE(Alive(loose));
    EXPECT_TRUE(DSS_PREVIEW_ask_bodies().empty());

    tag_t body = BdTest::KernelBlock(0.01);
    // From here the preview owns the body, and the caller must not delete it; it dies together
    // with the preview.
    ASSERT_TRUE(BDU::TempDisplayAddBody(parms, 36, static_cast<int>(body)));
    ASSERT_TRUE(BDU::IsTempDisplayBodyDisplayed(parms));
    std::vector<tag_t> shown = DSS_PREVIEW_ask_bodies();
    ASSERT_EQ(shown.size(), 1u);
    // Kept so that this exact preview can be followed after the feature is shown a second time.
    tag_t first = shown[0];
    EXPECT_EQ(DSS_PREVIEW_ask_colour(first), 36);
    EXPECT_TRUE(DSS_PREVIEW_is_visible(first));
    EXPECT_TRUE(DSS_PREVIEW_ask_show_through(first));
    // Colour -1 keeps the body's own (none).
    ASSERT_TRUE(BDU::TempDisplayAddBody(other, -1, static_cast<int>(BdTest::KernelBlock(0.01))));
    // The list is in order of creation, so back() is the preview just added. The later steps find
    // the newest preview in the same way.
    EXPECT_EQ(DSS_PREVIEW_ask_colour(DSS_PREVIEW_ask_bodies().back()), 0);

    // Showing the feature again used to leave the older preview on screen for
    // good; it is queued and goes with the next deletion.
    ASSERT_TRUE(BDU::TempDisplayAddBody(parms, 36, static_cast<int>(BdTest::KernelBlock(0.02))));
    // The three are the queued first preview of parms, the one of other, and the new one of parms.
    // The deletion below removes only the queued one, which leaves two.
    EXPECT_EQ(DSS_PREVIEW_ask_bodies().size(), 3u);
    BDU::TempDisplayDeleteBodies();
    EXPECT_FALSE(DSS_PREVIEW_is_body(first));
    EXPECT_FALSE(Alive(body));
    EXPECT_EQ(DSS_PREVIEW_ask_bodies().size(), 2u);

    // Replacing keeps the colour and queues the old preview.
    tag_t current = DSS_PREVIEW_ask_bodies().back();
    tag_t next = BdTest::KernelBlock(0.03);
    // False means the body was taken over. The old preview is still alive until the next deletion,
    // so between the two calls both exist.
    EXPECT_FALSE(BDU::TempDisplayUpdateBody(parms, static_cast<int>(next)));
    EXPECT_TRUE(DSS_PREVIEW_is_body(current)) << "queued, not deleted yet";
    BDU::TempDisplayDeleteBodies();
    EXPECT_FALSE(DSS_PREVIEW_is_body(current));
    tag_t replaced = DSS_PREVIEW_ask_bodies().back();
    EXPECT_EQ(DSS_PREVIEW_ask_kernel_body(replaced), next);
    // The update is given no colour, so 36 can only have been carried over from the preview it
    // replaced.
    EXPECT_EQ(DSS_PREVIEW_ask_colour(replaced), 36);

    // Body 0 takes the feature out of the display.
    EXPECT_TRUE(BDU::TempDisplayUpdateBody(parms, 0));
    // The feature counts as not shown right away, although its preview is only queued. The
    // deletion below then brings the count from two to one, the one of other.
    EXPECT_FALSE(BDU::IsTempDisplayBodyDisplayed(parms));
    BDU::TempDisplayDeleteBodies();
    EXPECT_EQ(DSS_PREVIEW_ask_bodies().size(), 1u);

    // Init forgets without deleting; Remove deletes what is shown.
    BDU::TempDisplayInit();
    // The display no longer knows that other is shown, but its preview still exists. Init is
    // therefore no way to clean up while previews are up.
    EXPECT_FALSE(BDU::IsTempDisplayBodyDisplayed(other));
    EXPECT_EQ(DSS_PREVIEW_ask_bodies().size(), 1u);
    // Since the entry was forgotten, this makes a second preview for other without queueing the
    // first. Remove then deletes only the one the display knows about.
    ASSERT_TRUE(BDU::TempDisplayAddBody(other, 5, static_cast<int>(BdTest::KernelBlock(0.01))));
    BDU::TempDisplayRemove();
    EXPECT_EQ(DSS_PREVIEW_ask_bodies().size(), 1u) << "only the forgotten preview is left";
    // The forgotten preview can no longer be reached through the temporary display, so it is
    // deleted directly. The loose block was never taken over by any call and is still the caller's
    // to delete.
    std::vector<tag_t> left = DSS_PREVIEW_ask_bodies();
    DSS_PREVIEW_delete_bodies(1, left.data());
    QG_ENTITY_delete(1, &loose);
}

TEST_F(Solids, SolidBodiesAreKeptBesideTheModelAndShownWhenTheFeatureIs) {
    auto* parms = BdTest::SystemOf(BdTest::MakeTestSystem(part, 10, false));
    EXPECT_FALSE(parms->AreThereSolidBodies());
    // Taken after the feature is made, so that its own body does not enter the difference.
    const int before = BdTest::KernelBodyCount();
    tag_t a = BdTest::KernelBlock(0.01), b = BdTest::KernelBlock(0.02);
    // The call takes over the given bodies in every case: the caller must not use a or b
    // afterwards, and reads the solids back through GetSolidBodies.
    parms->SetSolidBodies({static_cast<int>(a), static_cast<int>(b)});
    // Not shown: the given bodies go, the holder's copies stay.
    EXPECT_FALSE(Alive(a) || Alive(b));
    std::vector<int> held;
    parms->GetSolidBodies(held);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_NEAR(Volume(held[0]), 1e-6, 1e-12);
    EXPECT_NEAR(Volume(held[1]), 8e-6, 1e-12);
    EXPECT_TRUE(parms->AreThereSolidBodies());
    // Two originals deleted and two copies kept: the net change is two bodies, not four.
    EXPECT_EQ(BdTest::KernelBodyCount(), before + 2);

    // Shown: each body replaces the preview; the last one stays shown.
    ASSERT_TRUE(BDU::TempDisplayAddBody(parms, 12, static_cast<int>(BdTest::KernelBlock(0.005))));
    tag_t c = BdTest::KernelBlock(0.03), d = BdTest::KernelBlock(0.04);
    // c replaces the first block and d then replaces c, each time queueing the older preview. The
    // deletion that follows leaves d alone on display, and c dies with its preview.
    parms->SetSolidBodies({static_cast<int>(c), static_cast<int>(d)});
    BDU::TempDisplayDeleteBodies();
    std::vector<tag_t> shown = DSS_PREVIEW_ask_bodies();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(DSS_PREVIEW_ask_kernel_body(shown[0]), d);
    EXPECT_EQ(DSS_PREVIEW_ask_colour(shown[0]), 12);
    EXPECT_FALSE(Alive(c));
    parms->GetSolidBodies(held);
    // The display keeps only the last body, but the holder keeps both: 0.04 cubed is 6.4e-5 for
    // the second.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_NEAR(Volume(held[1]), 6.4e-5, 1e-12);
    // An empty list empties the holder.
    parms->SetSolidBodies({});
    EXPECT_FALSE(parms->AreThereSolidBodies());
}

TEST_F(Solids, AReopenedPartHasNoHolderAndLoadsWithoutError) {
    FEATURE_RECORD* record = BdTest::MakeTestSystem(part, 10, false);
    BdTest::SystemOf(record)->SetSolidBodies({static_cast<int>(BdTest::KernelBlock(0.01))});
    // A value that is saved with the feature, set so that the reopened part can show that the
    // parameters came back although the holder did not.
    BdTest::SystemOf(record)->SetDistanceTolerance(0.02);
    // The name is read before the part closes. After PART_close_all neither part nor record may be
    // used, so the feature has to be searched for again in the reopened part.
    const std::string file = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close_all();
    PART_part* reopened = PART_open(file);
    ASSERT_NE(reopened, nullptr);
    std::vector<FEATURE_RECORD*> records;
    // The feature is recognised by the type of its parameters, and the count of one guards the use
    // of records[0] below.
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(reopened)))
        if (auto* r = dynamic_cast<FEATURE_RECORD*>(o))
            if (dynamic_cast<BdTest::TestSystem*>(r->GetParms())) records.push_back(r);
    ASSERT_EQ(records.size(), 1u);
    auto* parms = BdTest::SystemOf(records[0]);
    int holders = 0;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(reopened)))
        if (o->GetClassId() == ZazuvoGenericTempLatentBodyClassId) ++holders;
    // The holder is not saved with the part, so a loaded feature must answer questions about its
    // solids without one: it reports none and raises no error.
    EXPECT_EQ(holders, 0);
    EXPECT_FALSE(parms->AreThereSolidBodies());
    double tolerance = 0;
    EXPECT_TRUE(parms->ask_distance_tolerance_if_exists(&tolerance));
    EXPECT_EQ(tolerance, 0.02);
    EXPECT_FALSE(parms->GetIsCreate());
}

TEST_F(Solids, ACreatedFeatureTakesItsPreferencesAtItsFirstPostUpdateOnly) {
    // The row has to be in the table before the post-update runs, since that is when the feature
    // reads it.
    SHIP_BASICDESIGN_display_pref_s row;
    row.color = 130;
    row.font = 2;
    row.width = 1;
    row.layer = 21;
    SHIP_BASICDESIGN_SetPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull, row);
    // The last argument marks the feature as being created; the features made with false elsewhere
    // in this test get no preferences.
    FEATURE_RECORD* record = BdTest::MakeTestSystem(part, 10, true);
    auto* parms = BdTest::SystemOf(record);
    std::vector<tag_t> output;
    parms->GetOutputEntities(output);
    ASSERT_FALSE(output.empty());
    const tag_t body = output[0];
    // A preview waiting for deletion goes with any post-update.
    ASSERT_TRUE(BDU::TempDisplayAddBody(parms, 1, static_cast<int>(BdTest::KernelBlock(0.01))));
    // Showing the same feature twice queues the first preview, so two exist here. The post-update
    // deletes the queued one and leaves the other up, hence the count of one below.
    ASSERT_TRUE(BDU::TempDisplayAddBody(parms, 1, static_cast<int>(BdTest::KernelBlock(0.01))));
    ASSERT_EQ(DSS_PREVIEW_ask_bodies().size(), 2u);

    ASSERT_EQ(FMI_invoke_post_update(record), 0);
    EXPECT_EQ(DISPLAY_ask_color(body), 130);
    EXPECT_EQ(DISPLAY_ask_line_font(body), 2);
    EXPECT_EQ(DISPLAY_ask_line_width(body), 1);
    EXPECT_EQ(PART_ask_layer(body), 21);
    // The create flag is cleared by the first post-update, and this is what keeps the second one
    // from applying the table again.
    EXPECT_FALSE(parms->GetIsCreate());
    EXPECT_EQ(DSS_PREVIEW_ask_bodies().size(), 1u);

    // The user's later changes survive later updates and a changed table.
    DISPLAY_set_color(body, 7);
    row.color = 99;
    SHIP_BASICDESIGN_SetPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull, row);
    ASSERT_EQ(FMI_invoke_post_update(record), 0);
    // The colour is neither 99 from the changed table nor 130 from the first update.
    EXPECT_EQ(DISPLAY_ask_color(body), 7);

    // An unset colour and layer leave those alone, a set font and width apply.
    SHIP_BASICDESIGN_display_pref_s partial;
    // Only font and width are assigned; colour and layer keep the row's initial values, which
    // count as unset.
    partial.font = 3;
    partial.width = 2;
    SHIP_BASICDESIGN_SetPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull, partial);
    FEATURE_RECORD* second = BdTest::MakeTestSystem(part, 20, true);
    std::vector<tag_t> secondOutput;
    BdTest::SystemOf(second)->GetOutputEntities(secondOutput);
    ASSERT_FALSE(secondOutput.empty());
    // Colour and layer get distinct values before the update, so that leaving them alone can be
    // told from writing a default.
    DISPLAY_set_color(secondOutput[0], 44);
    PART_set_layer(secondOutput[0], 5);
    ASSERT_EQ(FMI_invoke_post_update(second), 0);
    EXPECT_EQ(DISPLAY_ask_color(secondOutput[0]), 44);
    EXPECT_EQ(PART_ask_layer(secondOutput[0]), 5);
    EXPECT_EQ(DISPLAY_ask_line_font(secondOutput[0]), 3);
    EXPECT_EQ(DISPLAY_ask_line_width(secondOutput[0]), 2);

    // An edited feature (never created by a builder) takes nothing.
    FEATURE_RECORD* edited = BdTest::MakeTestSystem(part, 30, false);
    std::vector<tag_t> editedOutput;
    BdTest::SystemOf(edited)->GetOutputEntities(editedOutput);
    ASSERT_EQ(FMI_invoke_post_update(edited), 0);
    // The table still holds font 3 and width 2, so a font of 0 shows that the row was not applied.
    EXPECT_EQ(DISPLAY_ask_line_font(editedOutput[0]), 0);
    EXPECT_EQ(PART_ask_layer(editedOutput[0]), 1);
}

TEST_F(Solids, DisplaySettersIgnoreParametersWithoutARecordAndLayersBelowOne) {
    FEATURE_RECORD* record = BdTest::MakeTestSystem(part, 10, false);
    auto* parms = BdTest::SystemOf(record);
    std::vector<tag_t> output;
    parms->GetOutputEntities(output);
    ASSERT_FALSE(output.empty());
    // Neither value is stored or raises an error; the body stays on layer 1.
    for (int layer : {0, -1}) parms->SetLayer(layer);
    EXPECT_EQ(PART_ask_layer(output[0]), 1);
    // The outputs start filled, and with unequal sizes, so that the check proves all four are
    // emptied when no seam is given.
    std::vector<double> startParameters{1.0}, endParameters{2.0};
    std::vector<Math::Point3> startPoints(1), endPoints(2);
    parms->GetSeamParameters({}, startParameters, startPoints, endParameters, endPoints);
    EXPECT_TRUE(startParameters.empty() && startPoints.empty() && endParameters.empty() && endPoints.empty());
    EXPECT_FALSE(parms->IsOffsetSeam(output[0]));
    EXPECT_TRUE(parms->update_distance_tolerance(0.5));
    double tolerance = 0;
    EXPECT_TRUE(parms->ask_distance_tolerance_if_exists(&tolerance));
    EXPECT_EQ(tolerance, 0.5);
}

TEST_F(Solids, ParentsOfAReferencedObjectAreItAndWhatItComesFrom) {
    FEATURE_RECORD* system = BdTest::MakeTestSystem(part, 10, false);
    auto* parms = BdTest::SystemOf(system);
    FEATURE_RECORD* box = ShipFx::MakeBox(part, 20, 20, 20, 100, 0, 0);
    const tag_t boxTag = ShipFx::TagOf(box);
    // Each call gets a new set, because objects already in the set stop the search. The result is
    // compared as a std::set, so the order of the parents does not matter.
    auto parentsOf = [&](tag_t object, int mode) {
        OM::Set* set = OM::OM_create_set();
        parms->GetParentsOfTag(system, object, mode, set);
        std::set<tag_t> out(set->Members().begin(), set->Members().end());
        OM_delete_object(set);
        return out;
    };
    using Tags = std::set<tag_t>;

    // A face: itself and the feature that made it; so too a body reference.
    const tag_t face = ShipFx::FaceNear(ShipFx::BodyOf(box), 100, 0, 10);
    ASSERT_NE(face, NULL_TAG);
    EXPECT_EQ(parentsOf(face, 0), (Tags{face, boxTag}));
    const tag_t bodyRef = FREC_ask_body_refs(box).front();
    EXPECT_EQ(parentsOf(bodyRef, 0), (Tags{bodyRef, boxTag}));

    // A collector of the face: itself and the body its member lies on.
    const tag_t collector = SC_create_face_collector();
    SC_add_faces_rule(collector, {face});
    // The search stops at the body here and does not go on to the box feature, unlike for a face
    // asked about directly.
    EXPECT_EQ(parentsOf(collector, 0), (Tags{collector, ShipFx::BodyOf(box)}));

    // A direction between two points: itself and the points, in either mode.
    const double p[3] = {0, 0, 0}, q[3] = {0, 0, 10};
    const tag_t from = POINT_create(p), to = POINT_create(q);
    const tag_t direction = SO_create_direction_two_points(from, to);
    EXPECT_EQ(parentsOf(direction, 0), (Tags{direction, from, to}));
    EXPECT_EQ(parentsOf(direction, 3), (Tags{direction, from, to}));
    // Already in the set: nothing more.
    OM::Set* set = OM::OM_create_set();
    set->Insert(direction);
    // An object already in the set is not expanded: without that rule the two points would be
    // added and the count would be 3.
    parms->GetParentsOfTag(system, direction, 0, set);
    EXPECT_EQ(set->Count(), 1);

    // A sleeping, condemned line of a feature still names it, and sleeps on.
    const tag_t line = CURVE_create_line(p, q);
    // The link to the box is made while the line is still awake, before it is put to sleep and
    // condemned.
    es_dcurve_create_link_rec(line, boxTag);
    RM_set_sleep_state(line, 1);
    RM_condemn_entity(line);
    EXPECT_EQ(parentsOf(line, 0), (Tags{line, boxTag}));
    // The search must not wake or restore what it looks at, so both states are read again
    // afterwards.
    EXPECT_EQ(RM_ask_sleep_state(line), 1);
    EXPECT_EQ(RM_ask_condemned_state(line), 1);

    // Nothing for tag 0, a dead tag, a missing record or set.
    EXPECT_TRUE(parentsOf(NULL_TAG, 0).empty());
    const tag_t gone = POINT_create(q);
    UPDATE_log_object_to_delete(gone);
    // Logging only requests the deletion; the point is gone once the update has run.
    UPDATE_do_update();
    EXPECT_TRUE(parentsOf(gone, 0).empty());
    // The set still holds the direction from above and is emptied first, so that a count of 0
    // means nothing was added.
    set->Clear();
    parms->GetParentsOfTag(nullptr, face, 0, set);
    EXPECT_EQ(set->Count(), 0);
    parms->GetParentsOfTag(system, face, 0, nullptr);
    OM_delete_object(set);
}

TEST_F(Solids, ReferencesResolveAndBasicDesignEntitiesAreKnownByTheirMarks) {
    FEATURE_RECORD* box = ShipFx::MakeBox(part, 20, 20, 20);
    const tag_t body = ShipFx::BodyOf(box);
    const tag_t face = ShipFx::FaceNear(body, 0, 0, 20);
    const double p[3] = {0, 0, 0}, q[3] = {10, 0, 0};
    const tag_t line = CURVE_create_line(p, q);
    // References stand for their entities; anything else for itself.
    EXPECT_EQ(BDU::AskZanEidOfTaggedObject(line), line);
    EXPECT_EQ(BDU::AskZanEidOfTaggedObject(FACEREF_create(face)), face);
    EXPECT_EQ(BDU::AskZanEidOfTaggedObject(FREC_ask_body_refs(box).front()), body);
    EXPECT_EQ(BDU::AskZanEidOfTaggedObject(NULL_TAG), NULL_TAG);
    // A tag that is not null but names no object gives NULL_TAG, so callers cannot count on
    // getting back what they passed in.
    EXPECT_EQ(BDU::AskZanEidOfTaggedObject(0x7ffffff0u), NULL_TAG);

    // A plate's kernel body carries its kind: the body and its faces and
    // edges are basic design; an ordinary body is not.
    const tag_t plate = SOLID_create_free_body(part, BdTest::KernelBlock(0.01));
    // The kind is put on the kernel body, not on the plate's own tag. The faces and edges get no
    // mark of their own and are recognised through their body.
    BDU::SetBodyTypeAttribute(UString("Deck"), static_cast<int>(SOLID_ask_kernel_body(plate)));
    const tag_t plateFace = BODY_ask_faces(plate).front(), plateEdge = BODY_ask_edges(plate).front();
    // A curve of a profile system carries the "ProfileSystem" attribute.
    const tag_t trace = CURVE_create_line(q, p);
    Attr::Value mark(0);
    // The value is 0, so it is the presence of the attribute that marks the curve and not what it
    // holds.
    Attr::SetUserAttribute(trace, "", "ProfileSystem", mark);
    const double origin[3] = {0, 0, 5}, normal[3] = {0, 0, 1};
    const tag_t datum = DPLANE_create(origin, normal);
    struct Case {
        const char* name;
        tag_t entity;
        bool basicDesign;
    } cases[] = {
        {"plate body", plate, true}, {"plate face", plateFace, true}, {"plate edge", plateEdge, true},
        {"profile curve", trace, true}, {"plain body", body, false}, {"plain face", face, false},
        {"plain line", line, false},  {"datum plane", datum, false}, {"no tag", NULL_TAG, false},
    };
    for (const Case& c : cases) {
        // The second argument decides whether seam entities count as well. With no seams in the
        // table, both settings must give the same answer.
        EXPECT_EQ(BDU::IsBasicDesignEntity(c.entity, true), c.basicDesign) << c.name;
        // None of them is a seam's.
        EXPECT_EQ(BDU::IsBasicDesignEntity(c.entity, false), c.basicDesign) << c.name;
    }
    EXPECT_TRUE(Ship::BasicDesign::IsFromPlateSystem(plate));
    EXPECT_FALSE(Ship::BasicDesign::IsFromPlateSystem(body));

    Math::Point3 at;
    Math::Vector3 along;
    BDU::GetPlaneOriginAndNormal(datum, at, along);
    EXPECT_EQ(at.z, 5);
    EXPECT_EQ(along.z, 1);
}

TEST_F(Solids, ASelectedEntityLeadsToTheFeatureThatMadeItAndAllItMade) {
    FEATURE_RECORD* plate = BdTest::MakeTestSystem(part, 10, false);
    FEATURE_RECORD* profile = BdTest::MakeTestSystem(part, 20, false);
    FEATURE_RECORD* box = ShipFx::MakeBox(part, 30, 30, 30);
    const tag_t plateBody = ShipFx::BodyOf(plate);
    const std::vector<tag_t> plateFaces = BODY_ask_faces(plateBody);
    // The plate carries its plate kind and, like a system placed on
    // another body, uses the box's body besides its own.
    BDU::SetBodyTypeAttribute(UString("Deck"), static_cast<int>(SOLID_ask_kernel_body(plateBody)));
    // The plate now refers to two bodies, its own and the box's. The lookup must still lead from
    // the plate's body to the plate, and must not take a face of the box for one of the plate's.
    BREF_add_usedby_frec_to_bref(FREC_ask_body_refs(box).front(), plate);
    // The profile's curves carry the profile mark and are linked to it; a
    // line of its that does not still leads to it once a marked one is picked.
    auto trace = [&](double y, bool marked) {
        const double p[3] = {0, y, 0}, q[3] = {10, y, 0};
        const tag_t curve = CURVE_create_line(p, q);
        if (marked) Attr::SetUserAttribute(curve, "", "ProfileSystem", Attr::Value(0));
        // All three curves are linked to the profile, marked or not. The mark decides whether a
        // picked curve is accepted, the link decides which curves are returned.
        es_dcurve_create_link_rec(curve, ShipFx::TagOf(profile));
        return curve;
    };
    const tag_t trace1 = trace(0, true), trace2 = trace(5, true), unmarked = trace(9, false);
    const double p[3] = {0, 0, 0}, q[3] = {0, 10, 0};
    const tag_t loose = CURVE_create_line(p, q);

    // The order of the returned faces or curves is not part of the contract, so both sides are
    // sorted before they are compared.
    auto sorted = [](std::vector<tag_t> tags) {
        std::sort(tags.begin(), tags.end());
        return tags;
    };
    struct Case {
        const char* name;
        tag_t entity;
        FEATURE_RECORD* record;  // null: none
        // Any entity of the plate gives all faces of its body, and a marked curve gives all curves
        // linked to the profile. Where record is null, the list must come back empty too.
        std::vector<tag_t> made;
    } cases[] = {
        {"plate body", plateBody, plate, plateFaces},
        {"plate face", plateFaces[2], plate, plateFaces},
        {"plate edge", BODY_ask_edges(plateBody).front(), plate, plateFaces},
        {"profile curve", trace2, profile, {trace1, trace2, unmarked}},
        {"unmarked curve of the profile", unmarked, nullptr, {}},
        {"profile's body", ShipFx::BodyOf(profile), nullptr, {}},
        {"other feature's face", BODY_ask_faces(ShipFx::BodyOf(box)).front(), nullptr, {}},
        {"curve of no feature", loose, nullptr, {}},
        {"no tag", NULL_TAG, nullptr, {}},
        {"dead tag", 0x7ffffff0u, nullptr, {}},
    };
    for (const Case& c : cases) {
        for (bool seams : {false, true}) {
            std::vector<tag_t> made = {loose};  // emptied first
            Ship::BasicDesign::FeatureParms* parms = BDU::GetCreatedFacesOrCurvesFromInputEntity(c.entity, seams, made);
            EXPECT_EQ(parms, c.record ? c.record->GetParms() : nullptr) << c.name;
            EXPECT_EQ(sorted(made), sorted(c.made)) << c.name;
        }
    }
}

TEST_F(Solids, SelectedObjectsAreStoredAsReferencesAndSelectedThroughTheWorkOccurrence) {
    FEATURE_RECORD* box = ShipFx::MakeBox(part, 20, 20, 20);
    // The feature that stores the picked objects; it becomes a user of the box's body reference
    // once the body is committed.
    FEATURE_RECORD* user = ShipFx::MakeBox(part, 5, 5, 5);
    const tag_t body = ShipFx::BodyOf(box);
    const tag_t bodyRef = FREC_ask_body_refs(box).front();
    const tag_t face = ShipFx::FaceNear(body, 0, 0, 20);
    // The reference is created beforehand so that the commit can find it. The edge below has none
    // and is therefore stored as itself.
    const tag_t faceRef = FACEREF_create(face);
    const tag_t edge = BODY_ask_edges(body).front();
    const double p[3] = {0, 0, 0}, q[3] = {10, 0, 0};
    const tag_t line = CURVE_create_line(p, q);

    // Previews keep what was picked; a commit stores references.
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(user, true, body), body);
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(user, true, face), face);
    EXPECT_TRUE(BDU::AskStoringTaggedObjectOfSolid(nullptr, false, NULL_TAG) == NULL_TAG);
    const std::vector<FEATURE_RECORD*> before = BREF_ask_all_frecs_of_bref(bodyRef);
    // The preview calls above must not register the feature, so this count is taken after them and
    // before the commit.
    EXPECT_EQ(std::count(before.begin(), before.end(), user), 0);
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(user, false, body), bodyRef);
    const std::vector<FEATURE_RECORD*> after = BREF_ask_all_frecs_of_bref(bodyRef);
    EXPECT_EQ(std::count(after.begin(), after.end(), user), 1);  // registered as a user
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(nullptr, false, face), faceRef);
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(nullptr, false, edge), edge);  // no reference yet
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(nullptr, false, line), line);

    // Selected back: without an assembly each object is itself.
    EXPECT_EQ(BDU::AskUsingTagFromParmsToBuilder(line), line);
    EXPECT_EQ(BDU::AskUsingTagFromParmsToBuilder(NULL_TAG), NULL_TAG);
    // In an assembly whose component is the work occurrence, the stored
    // object comes back as its occurrence there, and goes in as its
    // prototype's reference.
    PART_part* assembly = ShipFx::NewPart("solids_assembly");
    ASSY_create_component(assembly, PART_ask_name(part).str().c_str(), nullptr);
    // The component's occurrence has to be made the work occurrence before the conversions below,
    // as they look for the stored object's occurrence under it.
    const tag_t childOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).front();
    CONTEXT_set_work_occ_quiet(childOcc);
    const tag_t lineOcc = BDU::AskUsingTagFromParmsToBuilder(line);
    EXPECT_TRUE(OCC_is_occurrence(lineOcc));
    EXPECT_EQ(OCC_ask_prototype(lineOcc), line);
    EXPECT_EQ(OCC_ask_part_occ(lineOcc), childOcc);
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(nullptr, false, lineOcc), line);
    const tag_t bodyOcc = BDU::AskUsingTagFromParmsToBuilder(body);
    EXPECT_EQ(OCC_ask_prototype(bodyOcc), body);
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(user, false, bodyOcc), bodyRef);
    // A preview also goes back to the prototype; it only skips the step from the body to its
    // reference.
    EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(user, true, bodyOcc), body);

    // An edit works on its own copy of a feature's collector, never on the
    // feature's.
    const tag_t collector = BDU::CreateDumbCollectorFromFaces(1, &face);
    const tag_t copy = BDU::CloneFerrelObjectForEdit(collector);
    EXPECT_NE(copy, NULL_TAG);
    // The copy is a separate object with the same faces, so changes made to it during an edit do
    // not reach the collector the feature stores.
    EXPECT_NE(copy, collector);
    EXPECT_EQ(SC_ask_faces(copy), std::vector<tag_t>{face});
    EXPECT_EQ(BDU::CloneFerrelObjectForEdit(NULL_TAG), NULL_TAG);
}

}  // namespace
