// What some builder methods answer beyond their code: a plate region preview
// that yields nothing, a section type or parameter name the library does not
// offer, and size lists asked for before any library was read.
#include <gtest/gtest.h>

#include "automation_fixture.h"
#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plate_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_steel_feature_spreadsheet_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_steel_support_builder_jam.h"
#include "vemo/sm.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

class MethodAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        AutoFx::Setup();
        AutoFx::NewPart("method_answers");
    }
};

// A text record for an input, freed with the test.
struct AnswerText {
    explicit AnswerText(const char* utf8) : text(TEXT_create(utf8)) {}
    ~AnswerText() { TEXT_free(text); }
    TEXT_p_t text;
};

// A plate being created without a boundary yet has no regions to show: no
// bodies, and success; deleting the regions then leaves none.
TEST_F(MethodAnswers, RegionsOfAPlateWithoutBoundaryAreNoneAndNoFailure) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.PlateBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::PlateBuilder*>(m.object);
    int count = -1;
    tag_t sentinel = 1;
    tag_t* bodies = &sentinel;
    EXPECT_EQ(XJA_PLATE_BUILDER_CreateRegions(builder, &count, &bodies), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bodies, nullptr);
    EXPECT_EQ(builder->GetNumPreviewBodies(), 0);
    EXPECT_EQ(builder->GetNumPreviewZanBodies(), 0);
    EXPECT_EQ(XJA_PLATE_BUILDER_DeleteRegions(builder), 0);
    EXPECT_EQ(builder->GetRegionIdCount(), 0);
}

// A section type the library does not offer is refused with the library's
// code and leaves the chosen type as it was; a parameter it does not offer
// changes nothing.
TEST_F(MethodAnswers, ASectionTypeTheLibraryDoesNotOfferIsRefusedAndAParameterChangesNothing) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.SteelFeatureSpreadsheetBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::SteelFeatureSpreadsheetBuilder*>(m.object);
    int before = -1, after = -1;
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_get_SectionType(builder, &before), 0);
    const AnswerText unknown("NO SUCH SECTION"), value("12");
    EXPECT_EQ(X5JA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSectionType(builder, unknown.text), 3685059);
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_get_SectionType(builder, &after), 0);
    EXPECT_EQ(after, before);
    // The offered type by its name: the type it is.
    int count = 0;
    TEXT_s** types = nullptr;
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetAvailableSectionTypes(builder, &count, &types), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(X5JA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSectionType(builder, types[0]), 0);
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_get_SectionType(builder, &after), 0);
    EXPECT_EQ(after, 0);
    TEXT_free(types[0]);
    SM_free(types);
    // A parameter name neither cached nor in the data drives nothing.
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_edit_parameter(builder, unknown.text, value.text), 0);
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_edit_primary_parameter(builder, unknown.text, value.text), 0);
}

TEST_F(MethodAnswers, SizesBeforeAnyLibraryAreNone) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.SteelSupportBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::SteelSupportBuilder*>(m.object);
    ASSERT_EQ(builder->GetAvailableSupportSizeListsCount(), 0);
    ASSERT_EQ(builder->GetAvailableCapSizeListsCount(), 0);
    using Sizes = int (*)(ShipJA::SteelSupportBuilder*, int*, char***);
    const struct {
        const char* name;
        Sizes call;
    } lists[] = {{"support sizes", &XJA_STEEL_SUPPORT_BUILDER_get_available_support_sizes},
                 {"start cap sizes", &XJA_STEEL_SUPPORT_BUILDER_get_available_start_cap_sizes},
                 {"end cap sizes", &XJA_STEEL_SUPPORT_BUILDER_get_available_end_cap_sizes}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        int count = -1;
        char* sentinel = nullptr;
        char** sizes = &sentinel;
        EXPECT_EQ(l.call(builder, &count, &sizes), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(sizes, nullptr);
    }
}

}  // namespace
