// The part list of a new plate preparation builder, and of the flat-pattern
// builder it replaced, before anything was written to it: no names and an
// empty text for the first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipFlatPatternBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_design_plate_preparation_builder_jam.h"
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

struct Plateprep2ListDeleter {
    void operator()(JAX_BASE_BUILDER* b) const {
        if (b) JAX_destroy_builder(b);
    }
};

class PlatePrep2PartList : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_part = PlateFx::NewPart(::testing::TempDir() + "plateprep2_list.prt");
    }
    void TearDown() override { PART_close_all(); }
    PART_part* m_part = nullptr;
};

TEST_F(PlatePrep2PartList, AnUnwrittenListHasNoNamesAndAnEmptyFirstName) {
    std::unique_ptr<ShipJA::PlatePreparationBuilder, Plateprep2ListDeleter> prep(
        ShipJA::PlatePreparationBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr));
    EXPECT_EQ(prep->GetPartNamesLength(), 0);
    EXPECT_STREQ(prep->GetPartNames(0), "");
    EXPECT_TRUE(prep->PartNames().empty());
    // Removing from it leaves it empty.
    EXPECT_EQ(XJA_PLATE_PREPARATION_BUILDER_remove_part(prep->ask_tag(), "P-1"), 0);
    EXPECT_EQ(prep->GetPartNamesLength(), 0);

    std::unique_ptr<ShipJA::ShipFlatPatternBuilder, Plateprep2ListDeleter> flat(
        ShipJA::ShipFlatPatternBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr));
    EXPECT_EQ(flat->GetPartNamesLength(), 0);
    EXPECT_STREQ(flat->GetPartNames(0), "");
}

}  // namespace
