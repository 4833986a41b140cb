// Body references tell the features of their part that share a body.
#include <gtest/gtest.h>

#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship_test_feature.h"
#include "vemo/feature_body.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipTest::TestFeature;

namespace {

class BodyRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        part = PART_create_part((::testing::TempDir() + "shared.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
        // The list of told features is static and outlives a test, so it is emptied before each
        // one.
        TestFeature::s_told.clear();
    }
    void TearDown() override { PART_close_all(); }
    // The record's own part is made the work part before the reference is created, because a test
    // may have created another part in the meantime.
    Ship::BodyRef* refOf(FEATURE_RECORD* r) {
        CONTEXT_set_work_part_quiet(CM_ask_part(r->GetPart()));
        return Ship::BodyRefFactory::Create(OM_ask_object_tag(r), r);
    }
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
};

TEST_F(BodyRefTest, EveryRecordOfThePartThatUsesTheBodyIsToldOnceInHistoryOrder) {
    FEATURE_RECORD* plate = ShipTest::MakeTestFeature(cm, "100");
    FEATURE_RECORD* first = ShipTest::MakeTestFeature(cm, "10");
    FEATURE_RECORD* second = ShipTest::MakeTestFeature(cm, "10");
    PART_part* other = PART_create_part((::testing::TempDir() + "elsewhere.prt").c_str(), PART_UNITS_METRIC);
    FEATURE_RECORD* stranger = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(other), "10");
    tag_t shared = FREC_ask_body_refs(plate)[0];
    // The users are added as second, stranger, first, which differs from the history order plate,
    // first, second. The expected list therefore can't come from the order of registration, and
    // the stranger must be missing because it lives in another part.
    BREF_add_usedby_frec_to_bref(shared, second);
    BREF_add_usedby_frec_to_bref(shared, stranger);
    BREF_add_usedby_frec_to_bref(shared, first);
    Ship::BodyRef* ref = refOf(plate);
    ASSERT_EQ(ref->GetRefCount(), 1);
    EXPECT_EQ(ref->GetRef(0), FREC_ask_body(plate));
    EXPECT_EQ(ref->GetType(), 53);
    EXPECT_EQ(ref->GetSubtype(), 80);
    // Logging the reference as created puts it before the update, which then tells the features.
    // The list is compared before the direct call to update() below, so that call can't affect the
    // result.
    UPDATE_log_object_created(ref->ask_tag());
    UPDATE_do_update();
    std::vector<tag_t> expected{OM_ask_object_tag(plate), OM_ask_object_tag(first), OM_ask_object_tag(second)};
    EXPECT_EQ(TestFeature::s_told, expected);
    EXPECT_EQ(ref->update().status, 0);
}

TEST_F(BodyRefTest, WithoutBodiesOrTheirReferencesNothingIsTold) {
    FEATURE_RECORD* bare = nullptr;
    ShipTest::RegisterTestFeatures();
    // A feature of the plain class has no body, so its reference holds nothing. Its update then
    // reports status 3 and names the reference itself as the object concerned.
    ASSERT_EQ(CM_create_frec(cm, ShipTest::PlainFeatureClassId, &bare), 0);
    Ship::BodyRef* empty = refOf(bare);
    EXPECT_EQ(empty->GetRefCount(), 0);
    OM::UpdateResult r = empty->update();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.object, empty->ask_tag());

    FEATURE_RECORD* plate = ShipTest::MakeTestFeature(cm, "100");
    Ship::BodyRef* ref = refOf(plate);
    // The reference is created first and the body's own reference object is deleted afterwards.
    // The update then finds no users to tell, yet still returns 0, unlike the empty reference
    // above with its 3.
    OM_delete_object(TAG_ask_pointer_of_tag(FREC_ask_body_refs(plate)[0]));
    EXPECT_EQ(ref->update().status, 0);
    EXPECT_TRUE(TestFeature::s_told.empty());
}

TEST_F(BodyRefTest, TheHostCreatesBodyReferencesOfTheirTypeAsThisClass) {
    FEATURE_RECORD* plate = ShipTest::MakeTestFeature(cm, "100");
    // The entity is made from its type and subtype, the same 53 and 80 that the first test reads
    // back, without going through the factory. The class id shows which class the host picked for
    // that pair.
    RM_entity* e = RM_create_entity(OM_ask_object_tag(plate), 53, 80);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetClassId(), Ship::BodyRefClassId);
    EXPECT_EQ(e->GetOwner(), OM_ask_object_tag(plate));
}

}  // namespace
