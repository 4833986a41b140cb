// Builder methods of the automation layer on what gives them nothing to
// answer: no failed profiles, no feature, a curve that marks nothing, an
// older marking line, tags that name no feature; list items made anew on
// every call; the feature classes that only register, as a journal takes
// their features; and members called by a tag that names no builder of theirs.
#include <gtest/gtest.h>

#include <functional>

#include "automation_fixture.h"
#include "ship/no/ind/ShipJA_InverseBendingLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_inverse_bending_lines_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_it_frames_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_marking_line_design_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_plate_preparation_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_qualify_sketch_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_ship_coordinates_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_ship_flat_pattern_builder_jam.h"
#include "ship/no/ind/ja_features_ship_design_standard_part_framework_builder_jam.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

class BuilderMethods : public ::testing::Test {
protected:
    void SetUp() override {
        AutoFx::Setup();
        AutoFx::NewPart("builder_methods");
    }
};

TEST_F(BuilderMethods, FailedProfilesOfABuilderWithoutAreNone) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.InverseBendingLinesBuilder");
    ASSERT_NE(m.object, nullptr);
    int count = -1;
    int sentinel = 0;
    tag_t* profiles = reinterpret_cast<tag_t*>(&sentinel);
    int* reasons = &sentinel;
    EXPECT_EQ(XJA_INVERSE_BENDING_LINES_BUILDER_get_failed_profiles(
                  static_cast<ShipJA::InverseBendingLinesBuilder*>(m.object), &count, &profiles, &reasons),
              0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(profiles, nullptr);
    EXPECT_EQ(reasons, nullptr);
}

TEST_F(BuilderMethods, MarkingLineQuestionsWithNothingToMark) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.MarkingLineDesignBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::MarkingLineDesignBuilder*>(m.object);
    FEATURE_RECORD* older = nullptr;
    ASSERT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), Ship::MarkingLineClassId, &older), 0);
    // Neither no feature nor the older marking line is a marking-line design.
    for (tag_t feature : {NULL_TAG, OM_ask_object_tag(older)}) {
        bool answer = true;
        EXPECT_EQ(XJA_MARKING_LINE_DESIGN_BUILDER_IsMarkingLineFeature(builder, feature, &answer), 0);
        EXPECT_FALSE(answer);
    }
    // A tag that names no feature is refused with the object manager's code.
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    const tag_t line = CURVE_create_line(a, b);
    const tag_t gone = CURVE_create_line(a, b);
    OM_delete_object(TAG_ask_pointer_of_tag(gone));
    const struct {
        const char* name;
        tag_t tag;
        int code;
    } refused[] = {{"a deleted tag", gone, OM_ERR_DELETED_TAG}, {"a curve", line, OM_ERR_BAD_OBJECT}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        bool answer = true;
        EXPECT_EQ(XJA_MARKING_LINE_DESIGN_BUILDER_IsMarkingLineFeature(builder, r.tag, &answer), r.code);
        EXPECT_FALSE(answer);
    }
    // A curve that marks nothing: two empty lists, and success.
    int placementCount = -1, targetCount = -1;
    tag_t sentinelTag = 0;
    tag_t *placement = &sentinelTag, *target = &sentinelTag;
    EXPECT_EQ(XJA_MARKING_LINE_DESIGN_BUILDER_GetMarkingLineInformation(builder, line, &placementCount, &placement,
                                                                        &targetCount, &target),
              0);
    EXPECT_EQ(placementCount, 0);
    EXPECT_EQ(targetCount, 0);
    EXPECT_EQ(placement, nullptr);
    EXPECT_EQ(target, nullptr);
}

// A feature class that only registers stands under its parent class: a
// journal takes a feature for it (and nothing that is no feature), reads the
// feature through its owner, whose every name goes up the owner chain, and
// hands it to a member that takes a feature; the marking-line test tells the
// design feature from the others.
TEST_F(BuilderMethods, FeaturesOfTheRegistrationOnlyClassesInAJournal) {
    const struct {
        const char* cls;
        const char* parent;
        bool marking;
    } rows[] = {
        {"Features.ShipDesign.EndCut", "Features.BodyFeature", false},
        {"Features.ShipDesign.FrameBarOut", "Features.BodyFeature", false},
        {"Features.ShipDesign.InsertSheetBody", "Features.BodyFeature", false},
        {"Features.ShipDesign.MarkingLineDesign", "Features.Feature", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cls);
        AutoFx::NewPart("feature_classes");
        AutoFx::Made feature = AutoFx::MakeObject(row.cls);
        ASSERT_NE(feature.tag, NULL_TAG);
        const std::string cast = std::string(row.cls) + "(#" + std::to_string(feature.tag) + ")";
        Journal::StartRecording(nullptr);
        Journal::ReplayResult r =
            AutoFx::Replay(cast + ".Tag\n"
                           "$m = Features.ShipCollection(@work).CreateMarkingLineDesignBuilder(markingline=null)\n"
                           "$m.IsMarkingLineFeature(frectag=" + cast + ")\n"
                           "$m.Destroy()\n");
        Journal::StopRecording();
        ASSERT_EQ(r.code, 0) << r.message;
        const std::string answer = std::string("ismarkinglinefeature=") + (row.marking ? "true" : "false");
        EXPECT_NE(Journal::RecordedText().find(answer), std::string::npos) << Journal::RecordedText();
        const JAM::ClassDescription registered = JAM::DescribeClass(row.cls);
        EXPECT_TRUE(registered.created);
        EXPECT_EQ(registered.superclass, row.parent);
        EXPECT_TRUE(registered.members.empty());
        // Announced at load with no interfaces of its own.
        EXPECT_TRUE(JAM::HasFileInitializer(row.cls));
        EXPECT_EQ(JAM::ClassInitializer::GetJournalledInterface(row.cls), nullptr);
        EXPECT_EQ(JAM::ClassInitializer::GetUnjournalledInterface(row.cls), nullptr);
        r = AutoFx::Replay(std::string(row.cls) + "(@work).Tag\n");
        EXPECT_EQ(r.code, JAM_ERR_WRONG_CLASS) << r.message;
    }
}

TEST_F(BuilderMethods, EachCallMakesANewListItem) {
    AutoFx::Made m = AutoFx::MakeObject("Features.ShipDesign.ItFramesBuilder");
    ASSERT_NE(m.object, nullptr);
    auto* builder = static_cast<ShipJA::ItFramesBuilder*>(m.object);
    ShipJA::ItFrameListItemBuilder *first = nullptr, *second = nullptr;
    ASSERT_EQ(XJA_ITFRAMES_BUILDER_CreateInterTransverseFrameListItem(builder, &first), 0);
    ASSERT_EQ(XJA_ITFRAMES_BUILDER_CreateInterTransverseFrameListItem(builder, &second), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(OM_ask_object_tag(first), OM_ask_object_tag(second));
}

// Members called by the builder's tag find their builder first: no tag is a
// null object (68), a deleted builder and an object of another class are the
// object manager's errors, and nothing is called on them.
TEST_F(BuilderMethods, MembersCalledByTagRefuseNoTagADeletedBuilderAndAnotherClass) {
    const struct {
        const char* cls;
        std::function<int(tag_t)> call;
    } rows[] = {
        {"Features.ShipDesign.PlatePreparationBuilder", [](tag_t t) { return XJA_PLATE_PREPARATION_BUILDER_add_part(t, "P-1"); }},
        {"Features.ShipDesign.PlatePreparationBuilder", [](tag_t t) { return XJA_PLATE_PREPARATION_BUILDER_remove_part(t, "P"); }},
        {"Features.ShipDesign.QualifySketchBuilder", [](tag_t t) { return XJA_QUALIFY_SKETCH_BUILDER_ValidateCurves(t); }},
        {"Features.ShipDesign.QualifySketchBuilder", [](tag_t t) {
             return XJA_QUALIFY_SKETCH_BUILDER_RemoveAttribute(t, NULL_TAG, nullptr, nullptr, 0);
         }},
        {"Features.ShipDesign.ShipCoordinatesBuilder", [](tag_t t) { return XJA_SHIP_COORDINATES_BUILDER_CycleRoutingPorts(t); }},
        {"Features.ShipDesign.ShipFlatPatternBuilder", [](tag_t t) { return XJA_SHIP_FLAT_PATTERN_BUILDER_add_part(t, "P-1"); }},
        {"Features.ShipDesign.StandardPartFrameworkBuilder", [](tag_t t) { return XJA_STANDARD_PART_FRAMEWORK_BUILDER_SetView(t); }},
    };
    const tag_t part = CONTEXT_ask_work_part()->ask_tag();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cls);
        AutoFx::Made m = AutoFx::MakeObject(row.cls);
        ASSERT_NE(m.object, nullptr);
        EXPECT_EQ(row.call(NULL_TAG), ERROR_NULL_PTR);
        EXPECT_EQ(row.call(part), OM_ERR_BAD_OBJECT);
        OM_delete_object(TAG_ask_pointer_of_tag(m.tag));
        EXPECT_EQ(row.call(m.tag), OM_ERR_DELETED_TAG);
    }
}

}  // namespace
