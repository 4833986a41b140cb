// Building tools: manufacturing mode, design and manufacturing groups and
// bodies, blanking, design elements by mode, navigator refresh, rendering.
#include <gtest/gtest.h>

#include <vector>

#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship_fixture.h"
#include "vemo/attr.h"
#include "vemo/display_state.h"
#include "vemo/feature_body.h"
#include "vemo/feature_tree.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// The callback is a plain function that receives only a tag, so what it records has to live
// outside the fixture. SetUp clears the list, or tags from an earlier test would remain in it.
std::vector<tag_t> g_refreshed;
void refresh(tag_t t) { g_refreshed.push_back(t); }
void otherRefresh(tag_t) {}

// The element has three boxes: one in the design group, one in the manufacturing group and one in
// neither. A component of an assembly shows the same element, so the tools can be asked through
// the part and through its occurrence.
class ShipBuildingTools : public ::testing::Test {
protected:
    void SetUp() override {
        m_element = ShipFx::NewPart("element");
        CM_part* cm = PART_ask_cm_part_of_part_p(m_element);
        m_designFeature = ShipFx::MakeBox(m_element, 100, 10, 10);
        m_mfgFeature = ShipFx::MakeBox(m_element, 90, 10, 10);
        m_otherFeature = ShipFx::MakeBox(m_element, 5, 5, 5);
        // The group names matter, because the tools tell the two groups apart by the words
        // "Design" and "Manufacturing" in them.
        m_design = FSET_create_group(cm, "Ship Structure Design", 1, &m_designFeature);
        m_mfg = FSET_create_group(cm, "Ship Structure Manufacturing", 1, &m_mfgFeature);
        m_assembly = ShipFx::NewPart("element_assembly");
        ASSY_create_component(m_assembly, PART_ask_name(m_element).utf8_str(), nullptr);
        m_partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(m_assembly)).at(0);
        g_refreshed.clear();
    }
    void TearDown() override { PART_close_all(); }
    tag_t elementTag() const { return OM_ask_object_tag(m_element); }
    PART_part *m_element = nullptr, *m_assembly = nullptr;
    FEATURE_RECORD *m_designFeature = nullptr, *m_mfgFeature = nullptr, *m_otherFeature = nullptr;
    FEATURE_RECORD *m_design = nullptr, *m_mfg = nullptr;
    tag_t m_partOcc = NULL_TAG;
};

// The mode is 1 for "on", 0 for "off" and -1 when the attribute is absent or holds another word.
// It is stored on the part, so reading or writing through an occurrence reaches the same value.
TEST_F(ShipBuildingTools, TheModeIsReadIgnoringCaseAndOnlyTwoModesAreWritten) {
    struct Case {
        const char* stored;  // null: no attribute
        int mode;
    } cases[] = {{nullptr, -1}, {"on", 1}, {"OFF", 0}, {"maybe", -1}};
    for (const Case& c : cases) {
        // The attribute of the previous row is removed first; otherwise a row without a stored
        // value would read the one left behind.
        Attr::DeleteUserAttribute(elementTag(), "MANUFACTURING_MODE", Attr::TYPE_STRING);
        if (c.stored) SHIP_UTILS_SetAttributeValue(elementTag(), "MANUFACTURING_MODE", c.stored);
        EXPECT_EQ(SHIP_BUILDING_TOOLS_GetMfgMode(elementTag()), c.mode) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(SHIP_BUILDING_TOOLS_GetMfgMode(m_partOcc), c.mode) << "through the occurrence";
    }
    SHIP_BUILDING_TOOLS_SetMfgMode(m_partOcc, 1);
    UString value;
    SHIP_UTILS_GetAttributeValue(elementTag(), "MANUFACTURING_MODE", &value);
    EXPECT_EQ(value.str(), "ON");
    // Mode 2 is neither on nor off, so the call writes nothing and the "ON" from before must still
    // be there.
    SHIP_BUILDING_TOOLS_SetMfgMode(elementTag(), 2);
    SHIP_UTILS_GetAttributeValue(elementTag(), "MANUFACTURING_MODE", &value);
    EXPECT_EQ(value.str(), "ON");
    SHIP_BUILDING_TOOLS_SetMfgMode(elementTag(), 0);
    EXPECT_EQ(SHIP_BUILDING_TOOLS_GetMfgMode(elementTag()), 0);
}

TEST_F(ShipBuildingTools, GroupsAreFoundByTheWordsOfTheirNames) {
    // Both results start at 1, which is not the null tag, so a result the function failed to write
    // would be noticed.
    tag_t design = 1, mfg = 1;
    SHIP_BUILDING_TOOLS_GetFeatureGroup(elementTag(), &design, &mfg);
    EXPECT_EQ(design, ShipFx::TagOf(m_design));
    EXPECT_EQ(mfg, ShipFx::TagOf(m_mfg));
    // A name with both words is a design group, never a manufacturing one.
    PART_part* other = ShipFx::NewPart("element_both");
    FEATURE_RECORD* a = ShipFx::MakeBox(other, 1, 1, 1);
    FEATURE_RECORD* both = FSET_create_group(PART_ask_cm_part_of_part_p(other), "Manufacturing from Design", 1, &a);
    SHIP_BUILDING_TOOLS_GetFeatureGroup(OM_ask_object_tag(other), &design, &mfg);
    EXPECT_EQ(design, ShipFx::TagOf(both));
    EXPECT_EQ(mfg, NULL_TAG);
    // design still holds the group found just before, so this shows that a null part resets the
    // result and does not leave it as it was.
    SHIP_BUILDING_TOOLS_GetFeatureGroup(NULL_TAG, &design, &mfg);
    EXPECT_EQ(design, NULL_TAG);
}

TEST_F(ShipBuildingTools, BodiesOfThePartOrOfItsOccurrence) {
    tag_t designBody = FREC_ask_body(m_designFeature), mfgBody = FREC_ask_body(m_mfgFeature),
          otherBody = FREC_ask_body(m_otherFeature);
    tag_t d = 0, m = 0;
    std::vector<tag_t> others;
    // The body of the box outside both groups is reported in the list of others.
    SHIP_BUILDING_TOOLS_GetBodyEid(elementTag(), &d, &m, &others);
    EXPECT_EQ(d, designBody);
    EXPECT_EQ(m, mfgBody);
    EXPECT_EQ(others, std::vector<tag_t>{otherBody});
    // The results are cleared so that the second call cannot pass on values left from the first.
    d = m = 0;
    others.clear();
    SHIP_BUILDING_TOOLS_GetBodyEid(m_partOcc, &d, &m, &others);
    // Asked through an occurrence, the function returns the bodies as occurrences under that
    // component and not the tags of the part.
    EXPECT_EQ(d, OCC_find_occurrence(m_partOcc, designBody));
    EXPECT_EQ(m, OCC_find_occurrence(m_partOcc, mfgBody));
    EXPECT_EQ(others, std::vector<tag_t>{OCC_find_occurrence(m_partOcc, otherBody)});

    // A feature's sub-features add their bodies, each once.
    FREC_add_sub_feature(m_designFeature, m_otherFeature);
    // The list already holds the design body. The call must not add it again but must append the
    // body of the sub-feature, which gives two entries.
    std::vector<tag_t> bodies{designBody};
    SHIP_BUILDING_TOOLS_GetFeatureBodyEids(ShipFx::TagOf(m_designFeature), bodies);
    EXPECT_EQ(bodies, (std::vector<tag_t>{designBody, otherBody}));
    bodies.clear();
    SHIP_BUILDING_TOOLS_GetFeatureGroupBodyEids(ShipFx::TagOf(m_mfg), bodies);
    EXPECT_EQ(bodies, std::vector<tag_t>{mfgBody});
    EXPECT_TRUE(SHIP_BUILDING_TOOLS_IsAlreadyExist(bodies, mfgBody));
    EXPECT_FALSE(SHIP_BUILDING_TOOLS_IsAlreadyExist(bodies, designBody));
}

// The two bodies are switched as a pair: one is blanked while the other is shown, and the stored
// mode follows, with 1 when the design is hidden and 0 when it is shown again.
TEST_F(ShipBuildingTools, HidingTheDesignShowsTheManufacturingBodyAndSetsTheMode) {
    tag_t designBody = FREC_ask_body(m_designFeature), mfgBody = FREC_ask_body(m_mfgFeature);
    SHIP_BUILDING_TOOLS_HideDesignFeatureGroup(m_partOcc, true);
    EXPECT_TRUE(DISP_is_blanked(OCC_find_occurrence(m_partOcc, designBody)));
    EXPECT_FALSE(DISP_is_blanked(OCC_find_occurrence(m_partOcc, mfgBody)));
    EXPECT_TRUE(DISP_is_blanked(designBody));  // the part itself follows
    EXPECT_FALSE(DISP_is_blanked(mfgBody));
    EXPECT_EQ(SHIP_BUILDING_TOOLS_GetMfgMode(elementTag()), 1);
    // The count is taken before the switch back, since the check below compares it with the later
    // one: blanking the body must regenerate it exactly once.
    int regenerations = DISP_ask_regeneration_count(mfgBody);
    SHIP_BUILDING_TOOLS_HideDesignFeatureGroup(elementTag(), false);
    EXPECT_FALSE(DISP_is_blanked(designBody));
    EXPECT_TRUE(DISP_is_blanked(mfgBody));
    EXPECT_EQ(DISP_ask_regeneration_count(mfgBody), regenerations + 1);
    EXPECT_EQ(SHIP_BUILDING_TOOLS_GetMfgMode(elementTag()), 0);
}

// The components are added in the order of modes, so c[0] has no mode, c[1] is off and c[2] is on.
TEST_F(ShipBuildingTools, DesignElementsAreListedByTheirMode) {
    PART_part* ship = ShipFx::NewPart("element_ship");
    const char* modes[] = {nullptr, "OFF", "ON"};
    for (const char* mode : modes) {
        PART_part* p = ShipFx::NewPart(std::string("element_mode_") + (mode ? mode : "none"));
        if (mode) SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(p), "MANUFACTURING_MODE", mode);
        ASSY_create_component(ship, PART_ask_name(p).utf8_str(), nullptr);
    }
    CONTEXT_set_user_root_part(ship);
    std::vector<tag_t> c = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(ship));
    // Filter 0 selects the elements that are off, 1 those that are on, and 2 those with either
    // mode. Filter 3 takes them all, even the one without a mode.
    struct Case {
        int filter;
        std::vector<tag_t> elements;
    } cases[] = {{0, {c[1]}}, {1, {c[2]}}, {2, {c[1], c[2]}}, {3, {c[0], c[1], c[2]}}};
    for (const Case& k : cases) {
        std::vector<tag_t> found;
        SHIP_BUILDING_TOOLS_FindAllDE(k.filter, found);
        EXPECT_EQ(found, k.elements) << "filter " << k.filter;
    }
    // Without an assembly the root part itself is judged.
    CONTEXT_set_user_root_part(m_element);
    // m_element carries no mode, so filter 2 passes over it and filter 3 accepts it. The result is
    // then the tag of the part itself, because there is no component to report.
    std::vector<tag_t> found;
    SHIP_BUILDING_TOOLS_FindAllDE(2, found);
    EXPECT_TRUE(found.empty());
    SHIP_BUILDING_TOOLS_FindAllDE(3, found);
    EXPECT_EQ(found, std::vector<tag_t>{elementTag()});
}

// The groups are refreshed first and the features in them afterwards. m_otherFeature belongs to no
// group and is not refreshed.
TEST_F(ShipBuildingTools, TheNavigatorIsRefreshedThroughTheRegisteredCallback) {
    SHIP_BUILDING_TOOLS_SetUpdatePartNAVPointer(&refresh);
    SHIP_BUILDING_TOOLS_SetUpdatePartNAVPointer(nullptr);  // keeps the callback
    SHIP_BUILDING_TOOLS_UpdateDisplayInPartNAV(elementTag());
    EXPECT_EQ(g_refreshed,
              (std::vector<tag_t>{ShipFx::TagOf(m_design), ShipFx::TagOf(m_mfg), ShipFx::TagOf(m_designFeature),
                                  ShipFx::TagOf(m_mfgFeature)}));
    g_refreshed.clear();
    // A null tag is not handed to the callback, so only the tag from the next call may appear in
    // the list.
    SHIP_BUILDING_TOOLS_CallUpdatePartNAVPointer(NULL_TAG);
    SHIP_BUILDING_TOOLS_CallUpdatePartNAVPointer(ShipFx::TagOf(m_design));
    EXPECT_EQ(g_refreshed, std::vector<tag_t>{ShipFx::TagOf(m_design)});
    // The callback cannot be removed by passing null, so it is replaced with one that does
    // nothing. Later calls then no longer write to g_refreshed.
    SHIP_BUILDING_TOOLS_SetUpdatePartNAVPointer(&otherRefresh);
}

// The assembly is the work part while the group is activated in the element. The function may
// change the work part on its way, but it must have put the assembly back by the time it returns.
TEST_F(ShipBuildingTools, TheActiveGroupIsSetInThePartAndTheWorkPartComesBack) {
    CONTEXT_set_work_part(m_assembly);
    // True activates the manufacturing group and false the design group. The first call goes
    // through the occurrence and the second through the part, and both act on the element's own
    // feature list.
    SHIP_BUILDING_TOOLS_SetActiveFeatureGroup(m_partOcc, true);
    EXPECT_EQ(FSET_ask_active_group(PART_ask_cm_part_of_part_p(m_element)), m_mfg);
    SHIP_BUILDING_TOOLS_SetActiveFeatureGroup(elementTag(), false);
    EXPECT_EQ(FSET_ask_active_group(PART_ask_cm_part_of_part_p(m_element)), m_design);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_assembly);
}

TEST_F(ShipBuildingTools, TheRenderingStyleChangesOnlyWhenItDiffers) {
    VIEW_set_work_view_rendering_style(VIEW_RENDERING_SHADED);
    // The count is taken after the style has been set to shaded, so that this setup step does not
    // count as a regeneration in the checks below.
    int regenerations = VIEW_ask_work_view_regeneration_count();
    EXPECT_EQ(SHIP_BUILDING_TOOLS_SetRenderingStyle(VIEW_RENDERING_SHADED), VIEW_RENDERING_SHADED);
    EXPECT_EQ(VIEW_ask_work_view_regeneration_count(), regenerations);
    // The return value is the style in force before the call, which lets a caller restore it
    // later. A style of -1 ends up as 0, and since that differs from shaded the view is
    // regenerated once.
    EXPECT_EQ(SHIP_BUILDING_TOOLS_SetRenderingStyle(-1), VIEW_RENDERING_SHADED);
    EXPECT_EQ(VIEW_ask_work_view_rendering_style(), 0);
    EXPECT_EQ(VIEW_ask_work_view_regeneration_count(), regenerations + 1);
}

}  // namespace
