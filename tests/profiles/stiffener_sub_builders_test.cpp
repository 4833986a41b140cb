// The stiffener's limit sub-builder and the thickness-direction sub-builder:
// validation of limits, their copies for another part, and the directions
// written into and read from a thickness-direction record.
#include <gtest/gtest.h>

#include <functional>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_StiffenerLimitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ThicknessDirectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/part.h"

using namespace Vemo;
using ShipJA::StiffenerLimitBuilder;
using ShipJA::ThicknessDirectionBuilder;

namespace {

// Every test starts by closing whatever parts are still open, then gets a new part and a datum
// plane at x = 500 facing +x that serves as limit object.
class StiffenerSubBuilders : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        CPD::SetCollaborativeMode(false);
        m_part = PlateFx::NewPart("stiffener_sub_builders");
        m_plane = PlateFx::DatumPlane(500, 0, 0, 1, 0, 0);
    }
    // The caller has to release the builder with JAX_destroy_builder.
    StiffenerLimitBuilder* NewLimit() { return ShipJA::StiffenerLimitBuilderFactory::Create(m_part); }

    PART_part* m_part = nullptr;
    tag_t m_plane = NULL_TAG;
};

TEST_F(StiffenerSubBuilders, LimitNeedsAnObjectForGeometricMethods) {
    struct Case {
        JA_STIFFENER_LIMIT_BUILDER_LimitType method;
        bool withObject;
        int code;
    } cases[] = {
        {JA_STIFFENER_LIMIT_BUILDER_LimitType_Value, false, 0},
        {JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut, false, 3686216},
        {JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim, false, 3686216},
        {JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut, true, 0},
        {JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << c.method << (c.withObject ? " with" : " without")
                                          << " an object");
        StiffenerLimitBuilder* b = NewLimit();
        // A new limit starts as a plain value, the one method here that is valid without an
        // object.
        EXPECT_EQ(b->GetLimitMethod(), JA_STIFFENER_LIMIT_BUILDER_LimitType_Value);
        b->SetLimitMethod(c.method);
        // Without this call the geometry stays empty, which both cutting methods refuse with
        // 3686216.
        if (c.withObject) b->GetLimitGeometry()->SetValue(m_plane);
        EXPECT_EQ(b->validate_nothrow(), c.code);
        JAX_destroy_builder(b);
    }
}

TEST_F(StiffenerSubBuilders, LimitCopiesWhatItsMethodUses) {
    // The strings are compared with the text of the copy's expressions, where "0" means the copy
    // did not take over the original's value.
    struct Case {
        const char* name;
        JA_STIFFENER_LIMIT_BUILDER_LimitType method;
        const char* value;      // the copy's limit value
        const char* clearance;  // the copy's clearance
        bool object;            // the copy holds the plane
    } cases[] = {
        {"a value copies its value only", JA_STIFFENER_LIMIT_BUILDER_LimitType_Value, "25", "0", false},
        {"a square cut copies object and clearance", JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut, "0", "3", true},
        {"a neat trim copies the object only", JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim, "0", "0", true},
    };
    const tag_t part = OM_ask_object_tag(m_part);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StiffenerLimitBuilder* b = NewLimit();
        b->SetLimitMethod(c.method);
        // Value, clearance and object are all set for every method, so whatever the copy lacks was
        // left out because of its method and not because it was missing. A square cut, for
        // example, gives "0", "3" and the plane.
        EXP_edit_exp(part, b->GetLimitValue(), "25");
        EXP_edit_exp(part, b->GetSquareCutClearance(), "3");
        b->GetLimitGeometry()->SetValue(m_plane);
        StiffenerLimitBuilder* copy = nullptr;
        b->CloneToWorkOcc(&copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetLimitMethod(), c.method);
        EXPECT_STREQ(EXP_ask_rhs(copy->GetLimitValue()), c.value);
        EXPECT_STREQ(EXP_ask_rhs(copy->GetSquareCutClearance()), c.clearance);
        EXPECT_EQ(copy->GetLimitGeometry()->GetValue(), c.object ? m_plane : NULL_TAG);
        // The copy must have a value expression of its own, otherwise an edit of one builder would
        // change the other.
        EXPECT_NE(copy->GetLimitValue(), b->GetLimitValue());
        // Copy and original are independent builders, so each is destroyed separately.
        JAX_destroy_builder(copy);
        JAX_destroy_builder(b);
    }
}

TEST_F(StiffenerSubBuilders, ThicknessDirectionsGoIntoAndOutOfTheRecord) {
    // No record is passed, so the builder starts from its default direction.
    ThicknessDirectionBuilder* b = ShipJA::ThicknessDirectionBuilderFactory::Create(m_part, nullptr);
    EXPECT_EQ(b->GetThicknessDirection(), JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_FwdPortInUp);
    b->SetThicknessDirection(JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_Ctr);
    // The two directions differ on purpose, so a mix-up between the main one and the one on the
    // reference would show in the record.
    b->SetThicknessDirectionOnReference(JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_StbdFrOutCtr);
    // A null pointer going in makes the conversion create a record and hand it back through the
    // argument.
    Ship::ThicknessDirection* record = nullptr;
    b->ConvertBuilderDataToParms(&record);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetThicknessDirection(), JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_Ctr);
    EXPECT_EQ(record->GetThicknessDirectionOnReference(),
              JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_StbdFrOutCtr);
    // A builder made on the record starts from its directions.
    ThicknessDirectionBuilder* edit = ShipJA::ThicknessDirectionBuilderFactory::Create(m_part, record);
    EXPECT_EQ(edit->GetThicknessDirectionObject(), record);
    EXPECT_EQ(edit->GetThicknessDirection(), JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_Ctr);
    EXPECT_EQ(edit->GetThicknessDirectionOnReference(),
              JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_StbdFrOutCtr);
    edit->SetThicknessDirection(JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_AftStbdOutDn);
    // This time the pointer already names a record, so the conversion must write into that one and
    // leave the pointer as it is.
    Ship::ThicknessDirection* same = record;
    edit->ConvertBuilderDataToParms(&same);
    EXPECT_EQ(same, record);
    // Reading through the first pointer shows that the edit reached the existing record and not a
    // copy.
    EXPECT_EQ(record->GetThicknessDirection(), JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_AftStbdOutDn);
    JAX_destroy_builder(edit);
    JAX_destroy_builder(b);
}

}  // namespace
