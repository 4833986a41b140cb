// The module-wide objects built when the library loads: the two diagram
// tools and their settings, the rule units with their composition tables,
// the knowledge-rule result store and the standard parts' registration with
// the host's tooling layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ship/no/ind/core/Ship_Constants.h"
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecResult.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleUnit.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Runs the call and returns the code of the host error it raises, or 0 when it returns normally.
// An exception of another type passes through and fails the test.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

TEST(ModuleObjects, TheDiagramToolsStartClearAndTakeTheirSettingsOnceRead) {
    PART_close_all();
    KnuckledProfiles* knuckled = KNUCKLED_PROFILES_get_class_mutator();
    VentHoles* vents = VENT_HOLES_get_class_mutator();
    ASSERT_NE(knuckled, nullptr);
    EXPECT_EQ(KNUCKLED_PROFILES_get_class_mutator(), knuckled) << "one tool";
    // Both tools share their accessors; a table of the two.
    struct Tool {
        const char* name;
        DiagramTool* tool;
        // Clear is called through each tool's own class pointer, while the other calls in the loop
        // go through the shared DiagramTool base.
        std::function<void()> clear;
        // Points into the tool's live settings, so the loop can switch between the unread and the
        // read state without a settings file.
        bool* read;
        double metricOffset;
        int rows;
        double unreadOffset;  // before the settings were read
        int unreadRows;
    } tools[] = {
        {"knuckled profiles", knuckled, [&] { knuckled->Clear(); }, &KNUCKLED_PROFILES_get_settings().readSuccessfully,
         100.0, 10, 4.0, 10},
        {"vent holes", vents, [&] { vents->Clear(); }, &VENT_HOLES_get_settings().readSuccessfully, 100.0, 5, 100.0, 5},
    };
    // The order inside the loop matters: the unread values can be seen only before the flag is set
    // and the tool cleared.
    for (Tool& t : tools) {
        SCOPED_TRACE(t.name);
        EXPECT_FALSE(t.tool->IsInitialized());
        // The knuckled profiles give 4.0 here and 100.0 once their settings count as read in a
        // metric part; the vent holes give 100.0 both times.
        EXPECT_EQ(t.tool->GetBlockOffset(), t.unreadOffset) << "no settings read yet";
        EXPECT_EQ(t.tool->GetNumberOfRows(), t.unreadRows);
        EXPECT_TRUE(t.tool->GetDeletePreviousDiagrams());
        CSYS_s csys;
        csys.origin[0] = 7;
        t.tool->SetRefCsys(&csys);
        // A null system is ignored rather than taken as a reset, so the origin of 7 set just
        // before is still there when read back.
        t.tool->SetRefCsys(nullptr);
        t.tool->SetNumberOfRows(3);
        CSYS_s back;
        t.tool->GetRefCsys(&back);
        EXPECT_EQ(back.origin[0], 7);
        // Settings read: the metric offset in a millimetre part, the set rows.
        PART_create_part((::testing::TempDir() + "tools.prt").c_str(), PART_UNITS_METRIC);
        *t.read = true;
        // Clearing replaces what was set by hand: the row count of 3 gives way to 10 or 5, and the
        // reference system goes back to the origin with unit axes.
        t.clear();
        EXPECT_EQ(t.tool->GetBlockOffset(), t.metricOffset);
        EXPECT_EQ(t.tool->GetNumberOfRows(), t.rows);
        t.tool->GetRefCsys(&back);
        EXPECT_EQ(back.origin[0], 0) << "back at the origin";
        EXPECT_EQ(back.matrix[4], 1);
        *t.read = false;
        // The tools are module-wide objects, so the flag is put back and the tool cleared again
        // before the next one is tried.
        t.clear();
        PART_close_all();
    }
    EXPECT_EQ(KNUCKLED_PROFILES_get_settings().formedForm, "STRAIGHTBRAKE");
    EXPECT_EQ(VENT_HOLES_get_settings().referenceSetName, "VentilationHoles");
    const tag_t planes[] = {9, 4, 9};
    vents->SetGridPlanes(planes, 3);
    // The planes are kept as a set, so the tag 9, given twice, is stored once.
    EXPECT_EQ(vents->GetGridPlanes(), (std::set<tag_t>{4, 9}));
    vents->SetGridPlanes(nullptr, 3);
    // A null array empties the set even though the count passed with it is 3.
    EXPECT_TRUE(vents->GetGridPlanes().empty());
    EXPECT_TRUE(CopyPartsEmptySet().empty());
    // Compares addresses, not contents: the two accessors must hand out separate set objects.
    EXPECT_NE(&CopyPartsEmptySet(), &MarkingLineDesignEmptySet());
}

TEST(ModuleObjects, RuleUnitsConvertThroughTheTableAndComposeByTheirRules) {
    EXPECT_EQ(ShipRuleUnit::GetUnitTypeFromString("LENGTH"), 0);
    // The names are matched without regard to case, as "LENGTH" and "Unitless" show.
    EXPECT_EQ(ShipRuleUnit::GetUnitTypeFromString("Unitless"), ShipRuleUnit::UNITLESS);
    EXPECT_EQ(ShipRuleUnit::GetUnitTypeFromString("volume"), ShipRuleUnit::UNRECOGNISED);
    EXPECT_EQ(ShipRuleUnit::GetDefaultMeasureTypeInUnitSystem(0, ShipRuleUnit::SYSTEM_ENGLISH), 2);
    EXPECT_EQ(ShipRuleUnit::GetDefaultMeasureTypeInUnitSystem(1, ShipRuleUnit::SYSTEM_ENGLISH), 0) << "degrees";
    EXPECT_STREQ(ShipRuleUnit::GetMeasureString(2, 1), "m^2");
    // Angles have degrees as measure 0 and radians as measure 1. A measure beyond these yields
    // null, not a text.
    EXPECT_EQ(ShipRuleUnit::GetMeasureString(1, 2), nullptr);
    struct Case {
        const char* what;
        // A unit is a pair of kind and measure. Kind 0 is length, 1 angle and 2 area, so {0, 2} is
        // inch and {2, 1} is m^2. Empty braces build a unitless unit.
        ShipRuleUnit from, to;
        int code;
        double value;
    } cases[] = {
        {"inch to mm", {0, 2}, {0, 0}, 0, 25.4},
        {"m^2 to inch^2", {2, 1}, {2, 2}, 0, 1000000.0 / 645.16},
        {"radians to degrees", {1, 1}, {1, 0}, 0, 57.29577951308235},
        {"unitless", {}, {}, 0, 1.0},
        {"length to area", {0, 0}, {2, 0}, 3685325, -1},
        {"a measure beyond the kind", {1, 2}, {1, 0}, 3685325, -1},
    };
    for (const Case& c : cases) {
        // Starts at -1, the value expected in the failing cases, which shows that a refused
        // conversion leaves the output alone. For the areas, one m^2 is 1000000 mm^2 and one
        // inch^2 is 25.4 x 25.4 = 645.16 mm^2, giving about 1550.
        double out = -1;
        EXPECT_EQ(ShipRuleUnit::Convert(1.0, c.from, c.to, out), c.code) << c.what;
        EXPECT_DOUBLE_EQ(out, c.value) << c.what;
    }
    double out = 0;
    EXPECT_EQ(ShipRuleUnit::ConvertToUnitSystem(2.54, ShipRuleUnit(0, 0), ShipRuleUnit::SYSTEM_ENGLISH, out), 0);
    // The target measure follows from the unit system: 2.54 mm / 25.4 = 0.1 inch.
    EXPECT_DOUBLE_EQ(out, 0.1);
    EXPECT_EQ(ShipRuleUnit::ProductType(0, 0), 2) << "length times length";
    EXPECT_EQ(ShipRuleUnit::ProductType(0, -1), 0) << "either order";
    // Area times length would be a volume, a kind the table does not have.
    EXPECT_EQ(ShipRuleUnit::ProductType(2, 0), ShipRuleUnit::UNRECOGNISED);
    EXPECT_EQ(ShipRuleUnit::QuotientType(2, 0), 0);
    // A product may be looked up in either order, a quotient may not: area by length is a length,
    // but length by area has no kind.
    EXPECT_EQ(ShipRuleUnit::QuotientType(0, 2), ShipRuleUnit::UNRECOGNISED) << "no swapped quotients";
}

TEST(ModuleObjects, ResultsKeepOneValuePerRuleNewestFirst) {
    KnowledgeRuleExecResult& results = ModuleKnowledgeRuleExecResult();
    EXPECT_TRUE(results.GetResults().empty()) << "built empty";
    KnowledgeRuleExecResult r;
    r.AddResult("doc::a", "width", 10.0, ShipRuleUnit(0, 0), "first");
    r.AddResult("doc::b", "width", 20.0, ShipRuleUnit(0, 1), nullptr);
    r.AddResult("doc::a", "width", 30.0, ShipRuleUnit(0, 0), "again");  // replaces a's value
    r.AddResult("doc::a", "width", "wide", "as text");
    r.AddResult(nullptr, "width", 1.0, ShipRuleUnit(), "no chain");
    r.AddResult("doc::a", "name", nullptr, "no value");
    // Values are kept per name and, within a name, per rule chain. The 30.0 takes the place of the
    // 10.0 from doc::a, the 20.0 from doc::b stays, and the entry with a null chain is dropped,
    // which leaves two.
    EXPECT_EQ(r.GetResults().at("width")->GetNumericResult().size(), 2u);
    // A null text value stores no numeric result under its name either.
    EXPECT_FALSE(r.IsNumericResult("name"));
    double value = 0;
    ShipRuleUnit unit;
    char *chain = nullptr, *description = nullptr, *text = nullptr;
    ASSERT_TRUE(r.GetResult("width", value, unit, &chain, &description));
    // Replacing its value made doc::a the newest again, so its 30.0 is returned before the 20.0
    // from doc::b, although doc::b was added after the first value of doc::a.
    EXPECT_EQ(value, 30.0);
    EXPECT_STREQ(chain, "doc::a");
    EXPECT_STREQ(description, "again");
    // The texts handed out belong to the caller. They are freed here because the same pointers are
    // filled again by the text query below.
    SM_free(chain);
    SM_free(description);
    ASSERT_TRUE(r.IsStringResult("width")) << "both kinds under one name";
    ASSERT_TRUE(r.GetResult("width", &text, &chain, &description));
    EXPECT_STREQ(text, "wide");
    SM_free(text);
    SM_free(chain);
    SM_free(description);
    EXPECT_FALSE(r.GetResult("height", value, unit, &chain, &description));
}

TEST(ModuleObjects, StandardPartsAreRegisteredAndIgnoreWhatIsNoPlacedPart) {
    StdPartAPOCallbacks* callbacks = StdPartAPOCallbacks::GetInstance();
    ASSERT_NE(callbacks, nullptr);
    // This test registers nothing before the lookup, so an entry found here was made before the
    // test began.
    Tooling::IAssoParamObjCallbacks* registered = Tooling::APO_ask_class_callbacks("Ship Std Part");
    EXPECT_EQ(registered, callbacks) << "registered when the library loaded";
    EXPECT_EQ(registered->OnUpdate(nullptr).status, 0);

    PART_create_part((::testing::TempDir() + "std_parts.prt").c_str(), PART_UNITS_METRIC);
    const double at[3] = {0, 0, 0};
    // Plain points serve as tags: they are live objects, but none of them is a placed part.
    tag_t apo = POINT_create(at), other = POINT_create(at), a = POINT_create(at);
    callbacks->AddIgnoredObject(other);
    EXPECT_EQ(callbacks->GetIgnoredObjects(), (std::set<tag_t>{other}));
    // What a queued part's update needs (its parameter object, registration
    // and configuration) is read as it is queued: tags of no placed part
    // are not queued.
    registered->OnObjectChanged(apo, a);
    registered->OnObjectChanged(other, a);      // ignored
    registered->OnObjectChanged(apo, 987654);  // no live object
    EXPECT_TRUE(callbacks->GetQueue().empty());
    callbacks->RemoveIgnoredObject(other);
    EXPECT_TRUE(callbacks->GetIgnoredObjects().empty());
    PART_close_all();

    // The host keeps one set of callbacks per class.
    struct Other : Tooling::IAssoParamObjCallbacks {
        OM::UpdateResult OnUpdate(void*) override { return OM::UpdateResult(); }
        void OnObjectChanged(tag_t, tag_t) override {}
    } stranger;
    // A second object under a taken name is refused, while registering the same object again is
    // accepted without an error.
    EXPECT_EQ(CodeOf([&] { Tooling::APO_register_class_callbacks("Ship Std Part", &stranger); }),
              TOOLING_ERR_CLASS_TAKEN);
    EXPECT_EQ(CodeOf([&] { Tooling::APO_register_class_callbacks("Ship Std Part", callbacks); }), 0);
    EXPECT_EQ(CodeOf([&] { Tooling::APO_register_class_callbacks("", &stranger); }), TOOLING_ERR_NO_CLASS_NAME);
    Tooling::APO_register_class_callbacks("Other Part", &stranger);
    // Registering null removes the entry. This has to happen before the test ends, because
    // stranger is a local object and the host would otherwise keep a pointer to it.
    Tooling::APO_register_class_callbacks("Other Part", nullptr);
    EXPECT_EQ(Tooling::APO_ask_class_callbacks("Other Part"), nullptr);
}

}  // namespace
