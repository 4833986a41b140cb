// What some builder methods answer beyond their code: a plate region preview
// that yields nothing, a section type or parameter name the library does not
// offer, size lists asked for before any library was read, the attribute
// methods of the sketch qualifier with missing input and on anchor points,
// and methods given their builder by tag when the tag names none.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../core/ship_test_feature.h"
#include "automation_fixture.h"
#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_QualifySketchBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_plate_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_plate_preparation_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_qualify_sketch_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_ship_coordinates_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_steel_feature_spreadsheet_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_steel_support_builder_jam.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/jam_list.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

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
struct InText {
    explicit InText(const char* utf8) : text(TEXT_create(utf8)) {}
    ~InText() { TEXT_free(text); }
    TEXT_p_t text;
};

// Creating plates without a boundary yet, and adopting bodies (which has no
// regions): no bodies and success; deleting the regions then leaves none.
TEST_F(MethodAnswers, RegionsOfAPlateWithoutBoundaryAreNoneAndNoFailure) {
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "Create" : "Adopt");
        AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.PlateBuilder");
        ASSERT_NE(m.object, nullptr);
        auto* builder = static_cast<ShipJA::PlateBuilder*>(m.object);
        ASSERT_EQ(XJA_PLATE_BUILDER_set_type(builder, type), 0);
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
        EXPECT_EQ(builder->GetNumPreviewZanBodies(), 0);
    }
}

TEST_F(MethodAnswers, ASectionTypeOrParameterTheLibraryDoesNotOfferChangesNothing) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.SteelFeatureSpreadsheetBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::SteelFeatureSpreadsheetBuilder*>(m.object);
    int before = -1, after = -1;
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_get_SectionType(builder, &before), 0);
    const InText unknown("NO SUCH SECTION"), value("12");
    EXPECT_EQ(X5JA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSectionType(builder, unknown.text), 0);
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

// Possible context attributes grow one at a time: an index one past the end
// appends, a larger one is the object manager's index error and changes
// nothing. With nothing imported the sketches are none and the caller's
// array is left as it was.
TEST_F(MethodAnswers, ContextAttributesGrowByOneAndNoSketchesLeaveTheArray) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.SteelFeatureSpreadsheetBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::SteelFeatureSpreadsheetBuilder*>(m.object);
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttributeCount(builder, 0), 0);
    const InText deck("DECK"), shell("SHELL");
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute(builder, 1, deck.text),
              OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(builder->GetPossibleContextAttributeCount(), 0);
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute(builder, 0, deck.text), 0);
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute(builder, 1, shell.text), 0);
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute(builder, 0, shell.text), 0);
    ASSERT_EQ(builder->GetPossibleContextAttributeCount(), 2);
    EXPECT_EQ(builder->GetPossibleContextAttribute(0).str(), "SHELL");
    EXPECT_EQ(builder->GetPossibleContextAttribute(1).str(), "SHELL");

    int count = -1;
    tag_t sentinel = 7;
    tag_t* sketches = &sentinel;
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetImportedSketches(builder, &count, &sketches), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sketches, &sentinel);
}

// Parameter objects of a class of the test's own, whose callback runs what it
// is given while the update that changed their selection still runs.
class CallsDuringUpdate : public Tooling::IAssoParamObjCallbacks {
public:
    std::function<void()> run;
    OM::UpdateResult OnUpdate(void*) override { return OM::UpdateResult(); }
    void OnObjectChanged(tag_t, tag_t) override {
        if (run) run();
        run = nullptr;
    }
};

// The spreadsheet methods that change the builder refuse to run inside an
// update (it is rebuilding what they would change) and change nothing.
TEST_F(MethodAnswers, SpreadsheetChangesAreRefusedWhileAnUpdateRuns) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.SteelFeatureSpreadsheetBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::SteelFeatureSpreadsheetBuilder*>(m.object);
    PART_part* part = CONTEXT_ask_work_part();
    FEATURE_RECORD* feature = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(part), "100");
    CallsDuringUpdate probe;
    Tooling::APO_register_class_callbacks("Spreadsheet guard probe", &probe);
    Tooling::APO_AddSelectionObject(Tooling::APO_CreateAssocParamObj(part, "Spreadsheet guard probe"), 0,
                                    FREC_ask_body(feature));
    const InText deck("DECK"), name("H"), value("12");
    const struct {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"SetPossibleContextAttributeCount",
         [&] { return XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttributeCount(builder, 3); }},
        {"SetPossibleContextAttribute",
         [&] { return XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute(builder, 0, deck.text); }},
        {"SetSectionType", [&] { return X5JA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSectionType(builder, deck.text); }},
        {"EditParameter", [&] { return XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_edit_parameter(builder, name.text, value.text); }},
        {"ResetBuilderData", [&] { return XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_ResetBuilderData(builder); }},
    };
    int edge = 101;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int code = 0;
        bool ran = false;
        probe.run = [&] {
            ran = UPDATE_is_running();
            code = c.call();
        };
        const std::string rhs = std::to_string(edge++);
        ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(part), ShipTest::TestParms(feature)->m_edge, rhs.c_str()), 0);
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_TRUE(ran);
        EXPECT_EQ(code, ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(builder->GetPossibleContextAttributeCount(), 0);
    }
    Tooling::APO_register_class_callbacks("Spreadsheet guard probe", nullptr);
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

TEST_F(MethodAnswers, AttributeMethodsAnswerMissingInputAndUnmarkAnchors) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.QualifySketchBuilder");
    ASSERT_NE(m.object, nullptr);
    const double at[3] = {1, 2, 3};
    const tag_t point = POINT_create(at);
    const InText title("MK_TYPE"), anchor("anchor_point"), name("A1"), category("Ship");
    // Missing input: -1 and the point as it was.
    const struct {
        const char* name;
        tag_t entity;
        const TEXT_s* title;
        const TEXT_s* value;
    } missing[] = {{"no entity", NULL_TAG, title.text, anchor.text},
                   {"no title", point, nullptr, anchor.text},
                   {"no value", point, title.text, nullptr}};
    for (const auto& c : missing) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XJA_QUALIFY_SKETCH_BUILDER_AssignAttribute(m.tag, c.entity, nullptr, c.title, c.value,
                                                             Attr::TYPE_STRING, name.text),
                  -1);
        EXPECT_TRUE(Attr::GetUserAttributes(point).empty());
        EXPECT_EQ(OBJ_ask_name(point).str(), "");
    }
    EXPECT_EQ(XJA_QUALIFY_SKETCH_BUILDER_RemoveAttribute(m.tag, point, nullptr, nullptr, Attr::TYPE_STRING), -1);

    // A categorised attribute names nothing.
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_AssignAttribute(m.tag, point, category.text, title.text, anchor.text,
                                                         Attr::TYPE_STRING, name.text),
              0);
    EXPECT_EQ(OBJ_ask_name(point).str(), "");
    // A plain one marks the point as an anchor and names it; removing the
    // marking takes the anchor's name with it.
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_AssignAttribute(m.tag, point, nullptr, title.text, anchor.text,
                                                         Attr::TYPE_STRING, name.text),
              0);
    EXPECT_EQ(OBJ_ask_name(point).str(), "A1");
    EXPECT_TRUE(Attr::HasUserAttribute(point, "MK_TYPE", Attr::TYPE_STRING));
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_RemoveAttribute(m.tag, point, nullptr, title.text, Attr::TYPE_STRING), 0);
    EXPECT_FALSE(Attr::HasUserAttribute(point, "MK_TYPE", Attr::TYPE_STRING));
    EXPECT_EQ(OBJ_ask_name(point).str(), "");

    // Another marking goes alone: the name stays.
    const InText other("EDGE");
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_AssignAttribute(m.tag, point, nullptr, title.text, other.text,
                                                         Attr::TYPE_STRING, name.text),
              0);
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_RemoveAttribute(m.tag, point, nullptr, title.text, Attr::TYPE_STRING), 0);
    EXPECT_FALSE(Attr::HasUserAttribute(point, "MK_TYPE", Attr::TYPE_STRING));
    EXPECT_EQ(OBJ_ask_name(point).str(), "A1");
}

TEST_F(MethodAnswers, ANewAnchorPointJoinsNoList) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.QualifySketchBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::QualifySketchBuilder*>(m.object);
    UICOMPJA_list* list = nullptr;
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_get_ModelList(builder, &list), 0);
    ASSERT_NE(list, nullptr);
    const int before = list->GetCount();
    ShipJA::AnchorPoint *first = nullptr, *second = nullptr;
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_create_new_anchor_point(builder, &first), 0);
    ASSERT_EQ(XJA_QUALIFY_SKETCH_BUILDER_create_new_anchor_point(builder, &second), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(list->GetCount(), before);
}

// Methods that take their builder by tag: a deleted builder is the object
// manager's deleted-tag error, an object of another class its bad-object
// error, no tag the null-pointer code; a live builder answers.
TEST_F(MethodAnswers, ByTagMethodsRefuseWhatIsNoLiveBuilderOfTheirClass) {
    const struct {
        const char* cls;
        int (*call)(tag_t);
    } methods[] = {
        {"Features.ShipDesign.QualifySketchBuilder", [](tag_t t) { return XJA_QUALIFY_SKETCH_BUILDER_ValidateCurves(t); }},
        {"Features.ShipDesign.ShipCoordinatesBuilder",
         [](tag_t t) { return XJA_SHIP_COORDINATES_BUILDER_CycleRoutingPorts(t); }},
        {"Features.ShipDesign.PlatePreparationBuilder",
         [](tag_t t) { return XJA_PLATE_PREPARATION_BUILDER_add_part(t, "P-1"); }},
    };
    const tag_t part = OM_ask_object_tag(CONTEXT_ask_work_part());
    for (const auto& m : methods) {
        SCOPED_TRACE(m.cls);
        AutoFx::Made live = AutoFx::MakeObject(m.cls);
        ASSERT_NE(live.object, nullptr);
        EXPECT_EQ(m.call(live.tag), 0);
        AutoFx::Made gone = AutoFx::MakeObject(m.cls);
        ASSERT_NE(gone.object, nullptr);
        JAX_destroy_builder(static_cast<JAX_BASE_BUILDER*>(gone.object));
        ASSERT_EQ(TAG_ask_pointer_of_tag(gone.tag), nullptr);
        EXPECT_EQ(m.call(gone.tag), OM_ERR_DELETED_TAG);
        EXPECT_EQ(m.call(part), OM_ERR_BAD_OBJECT);
        EXPECT_EQ(m.call(NULL_TAG), ERROR_NULL_PTR);
    }
}

}  // namespace
