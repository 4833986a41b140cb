// The builder of the older marking-line feature on an assembly of a plate
// and a bar component: creating a feature from the faces the user picked,
// and the hand-over of an edited feature in collaborative design, which
// keeps the old feature whenever the new features could not be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

class MarkingLineBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "PROFILE");
        static int parts = 0;
        m_prefix = MarkFx::ScratchPath("marking_line_builder_" + std::to_string(++parts));
        m_part = PlateFx::NewPart(m_prefix + "_assembly.prt");
        CONTEXT_set_work_part(m_part);
        m_plate = MarkFx::MarkedPlate();
        MarkFx::AddComponent(m_prefix + "_BAR.prt", "BAR", "Profile", [] {
            tag_t bar = MarkFx::Bar(MarkFx::Pose::Standing, 1000);
            Ship::SHIP_UTILS_SetAttributeValue(bar, "SA_TYPE", UString("PROFILE"));
            return bar;
        });
        CONTEXT_set_work_part(m_part);
    }
    void TearDown() override {
        CPD::SetCollaborativeMode(false);
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "");
    }

    ShipJA::MarkingLineBuilder* NewBuilder(FEATURE_RECORD* record) {
        return ShipJA::MarkingLineBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    }

    // A new older feature marking the bar on the plate's lower face.
    FEATURE_RECORD* Create(bool hideOriginal, int* code) {
        ShipJA::MarkingLineBuilder* b = NewBuilder(nullptr);
        SC_add_faces_rule(OM_ask_object_tag(reinterpret_cast<OM::Object*>(b->GetCuttingSideFaces())),
                          {PlateFx::FaceFacing(m_plate, 0, 0, -1)});
        b->SetTolerance(0.5);
        b->SetAngleTolerance(1.0);
        b->SetHideOriginal(hideOriginal);
        FEATURE_RECORD* record = nullptr;
        *code = b->commit_feature(&record);
        JAX_destroy_builder(b);
        return record;
    }

    static std::vector<tag_t> Curves(FEATURE_RECORD* record) {
        std::vector<tag_t> out;
        auto* parms = dynamic_cast<Ship::MarkingLine*>(record->GetParms());
        if (!parms) return out;
        for (Ship::MarkingLineData* d : parms->DataRecords())
            for (tag_t c : d->MarkingCurves()) out.push_back(c);
        return out;
    }

    bool InHistory(FEATURE_RECORD* record) const {
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (r == record) return true;
        return false;
    }

    std::string m_prefix;
    PART_part* m_part = nullptr;
    tag_t m_plate = NULL_TAG;
};

// The feature the builder makes holds the picked faces and marks the bar,
// its curves on the work layer or, hidden, on layer 257.
TEST_F(MarkingLineBuilderTest, ACommitMakesAnOlderFeatureMarkingTheBar) {
    const struct {
        bool hide;
        int layer;
    } cases[] = {{true, 257}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hide ? "hidden" : "shown");
        int code = -1;
        FEATURE_RECORD* record = Create(c.hide, &code);
        ASSERT_EQ(code, 0);
        ASSERT_NE(record, nullptr);
        auto* parms = dynamic_cast<Ship::MarkingLine*>(record->GetParms());
        ASSERT_NE(parms, nullptr);
        EXPECT_EQ(parms->GetHideOriginal(), c.hide);
        ASSERT_NE(parms->GetCuttingSideFaces(), nullptr);
        const std::vector<tag_t> curves = Curves(record);
        ASSERT_FALSE(curves.empty());
        int marks = 0;
        for (tag_t curve : curves) {
            EXPECT_EQ(PART_ask_layer(curve), c.layer);
            if (PlateFx::HostString(curve, "MK_TYPE") == "MARKING_LINE") ++marks;
        }
        EXPECT_EQ(marks, 1);
    }
}

// In collaborative design an edit hands the older feature over to the
// design builder; when that commit fails, the older feature stays with its
// curves and the failure's code comes back.
TEST_F(MarkingLineBuilderTest, AFailedHandOverKeepsTheOlderFeature) {
    int code = -1;
    FEATURE_RECORD* record = Create(false, &code);
    ASSERT_EQ(code, 0);
    const std::vector<tag_t> curves = Curves(record);
    ASSERT_FALSE(curves.empty());

    // The plate lies in the assembly itself: no plate component to hand the
    // marks to.
    CPD::SetCollaborativeMode(true);
    ShipJA::MarkingLineBuilder* b = NewBuilder(record);
    FEATURE_RECORD* edited = record;
    const int handOver = b->commit_feature(&edited);
    JAX_destroy_builder(b);
    EXPECT_NE(handOver, 0);
    UPDATE_do_update();
    ASSERT_TRUE(InHistory(record));
    EXPECT_EQ(Curves(record), curves);
}

}  // namespace
