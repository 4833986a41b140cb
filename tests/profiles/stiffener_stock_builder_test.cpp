// The stiffener stock sub-builder: the anchor points it lists from a section
// sketch, its validation of profile and plate sections, its comparison, and
// what a commit writes into the stock; a stock that never reached a feature
// goes with its builder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using ShipJA::StiffenerStockBuilder;
using ShipJA::StiffenerStockBuilderFactory;

namespace {

// A sketch point: its name and its "MK_TYPE" ("A" anchor point, "D" default
// anchor point, "-" none).
struct Point {
    // An empty or null name leaves the sketch point unnamed.
    const char* name;
    char role;
};

// The points are placed at x = 5, 10, 15 and so on, so no two coincide, and they are added in the
// order given, which the test of equal names relies on.
void AddPoints(tag_t sketch, const std::vector<Point>& points) {
    double at[2] = {0, 0};
    for (const Point& p : points) {
        at[0] += 5;
        const tag_t point = SKETCH_add_point(sketch, at, false);
        if (p.name && *p.name) OBJ_set_name(point, p.name);
        // A point with the role '-' gets no attribute at all, so the builder meets a plain sketch
        // point. Of the other roles 'D' marks the default and the rest count as ordinary anchor
        // points.
        if (p.role != '-')
            Ship::SHIP_UTILS_SetAttributeValue(point, "MK_TYPE",
                                               UString(p.role == 'D' ? "DEFAULT_ANCHOR_POINT" : "ANCHOR_POINT"));
    }
}

// Builds the sketch completely, points and attributes included, before making a feature of it, and
// returns the feature's tag.
tag_t SketchFeature(CM_part* cm, const std::vector<Point>& points) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0};
    const tag_t sketch = SKETCH_create(o, x, y);
    // The line gives the sketch geometry even when the list of points is empty, and it also puts a
    // member in the sketch that is not a point.
    SKETCH_add_line(sketch, a, b, false);
    AddPoints(sketch, points);
    return OM_ask_object_tag(SKETCH_create_feature(cm, sketch));
}

// Copies the names into strings and then frees what the builder handed out: each name first, then
// the array that holds them.
std::vector<std::string> Names(const StiffenerStockBuilder* b) {
    char** names = nullptr;
    const int n = b->GetTotalAnchorPointName(&names);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(names[i]);
        SM_free(names[i]);
    }
    SM_free(names);
    return out;
}

// Builders are released through JAX_destroy_builder, not with delete. A reset of the owning
// pointer therefore runs the full teardown that the lifetime tests look at.
struct Destroy {
    void operator()(JAX_BASE_BUILDER* b) const { JAX_destroy_builder(b); }
};
using Owned = std::unique_ptr<StiffenerStockBuilder, Destroy>;

// SetUp writes a library part and a registration workbook to disk and points the settings at them
// before any builder is made. The builder then finds its section sketch by way of the workbook,
// and the work part is a separate, empty one.
class StiffenerStockBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        CPD::SetCollaborativeMode(false);
        // The process id and the test name keep the files of parallel runs and of other tests
        // apart.
        dir = fs::temp_directory_path() / ("stockbuilder_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The library section: a sketch whose anchor points are Web, the
        // default one and Flange.
        PART_part* lib = PART_create_part((dir / "angle.prt").string(), PART_UNITS_METRIC);
        // The default point is deliberately neither first in the sketch nor first by name, so a
        // list that starts with Heel shows that the default was moved to the front.
        SketchFeature(PART_ask_cm_part_of_part_p(lib), {{"Web", 'A'}, {"Heel", 'D'}, {"Flange", 'A'}});
        // The part is saved before it is closed, because from here on it is reached through the
        // file name and folder in the workbook.
        PART_save(lib);
        PART_close(lib);
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        const std::string d = dir.string();
        const std::string registration = (dir / "reg.xlsx").string();
        // Two profile rows for ship 100: L names angle.prt as its model, while FB has NONE there
        // and so offers no sketch to import.
        ASSERT_EQ(Spreadsheet::WriteWorkbook(
                      registration,
                      {Spreadsheet::Sheet{"Reg",
                                          {{text("Ship_No"), text("FEATURE_TYPE"), text("CONTEXT_ATTRIBUTE"),
                                            text("SECTION_TYPE"), text("MODEL"), text("MODEL_PATH"), text("DATA"),
                                            text("DATA_PATH")},
                                           {text("100"), text("Profile"), text(""), text("L"), text("angle.prt"),
                                            text(d.c_str()), text("NONE"), text("")},
                                           {text("100"), text("Profile"), text(""), text("FB"), text("NONE"),
                                            text(""), text("NONE"), text("")}}}}),
                  0);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
        // This number matches the first column of both workbook rows.
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        work = PART_create_part((dir / "ship.prt").string(), PART_UNITS_METRIC);
        CONTEXT_set_work_part(work);
        cm = PART_ask_cm_part_of_part_p(work);
    }
    void TearDown() override {
        // The parts are closed before their folder is removed, and the setting is cleared so that
        // it does not go on naming a deleted workbook.
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
        fs::remove_all(dir);
    }
    // Without a stock the builder starts a new one; with a stock it edits the one given.
    Owned NewBuilder(Ship::StiffenerStock* stock = nullptr) {
        return Owned(StiffenerStockBuilderFactory::Create(work, stock));
    }
    // Seventeen significant digits carry a double through text unchanged. With the usual six, 150
    // + 5e-11 and 150 + 2e-10 would both be written as 150 and the comparison test would prove
    // nothing.
    void SetHeight(StiffenerStockBuilder* b, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        EXP_edit_exp_no_update(OM_ask_object_tag(work), b->GetPlateHeight(), text);
    }

    fs::path dir;
    PART_part* work = nullptr;
    CM_part* cm = nullptr;
};

TEST_F(StiffenerStockBuilderTest, ANewBuilderListsTheLibrarySketchsAnchorPoints) {
    Owned b = NewBuilder();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetSectionType(), JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile);
    EXPECT_TRUE(b->GetDefaultAnchorPoint());
    // The sketch holds Web, Heel, Flange in that order; the list has the default first and the
    // other two by name.
    EXPECT_EQ(Names(b.get()), (std::vector<std::string>{"Heel", "Flange", "Web"}));
    EXPECT_EQ(b->validate_nothrow(), 0);
}

TEST_F(StiffenerStockBuilderTest, AnchorPointsListTheDefaultFirstThenTheOthersByName) {
    // Apex, Flange, Web is the order without regard to case; comparing plain character codes would
    // put the lower-case apex last. With Zed and Keel both marked as default, the later Keel leads
    // and Zed is sorted in after bow.
    struct Case {
        const char* what;
        std::vector<Point> points;
        std::vector<std::string> names;
        bool hasDefault;
        int code;
    } cases[] = {
        {"names sort without case after the default",
         {{"Web", 'A'}, {"default", 'D'}, {"Flange", 'A'}, {"apex", 'A'}},
         {"default", "apex", "Flange", "Web"},
         true,
         0},
        {"of two defaults the later one leads, the other sorts with the rest",
         {{"Zed", 'D'}, {"bow", 'A'}, {"Keel", 'D'}},
         {"Keel", "bow", "Zed"},
         true,
         0},
        {"points that are no anchor points stay out", {{"Heel", 'D'}, {"Aux", '-'}}, {"Heel"}, true, 0},
        {"an unnamed anchor point goes by Point", {{"", 'A'}, {"Toe", 'D'}}, {"Toe", "Point"}, true, 0},
        {"without a default the points are listed and refused", {{"Web", 'A'}}, {"Web"}, false, 3686223},
        {"a sketch without anchor points is refused", {}, {}, false, 3686223},
    };
    // One builder serves all rows, so each call must replace the previous list and flag instead of
    // adding to them.
    Owned b = NewBuilder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filling the list succeeds even for a sketch with no anchor points; the refusal comes
        // later, from validation, with 3686223.
        ASSERT_TRUE(b->PopulateAnchorPointFromSketch(SketchFeature(cm, c.points)));
        EXPECT_EQ(Names(b.get()), c.names);
        EXPECT_EQ(b->GetDefaultAnchorPoint(), c.hasDefault);
        EXPECT_EQ(b->validate_nothrow(), c.code);
    }
}

TEST_F(StiffenerStockBuilderTest, PointsOfEqualNameKeepTheirSketchOrder) {
    // The stored anchor index must keep naming the same point however often
    // the list is rebuilt.
    Owned b = NewBuilder();
    // web, Web and WEB are equal without case, so their order can come from the sketch alone. The
    // point a is last in the sketch but sorts ahead of them.
    const tag_t feature = SketchFeature(cm, {{"Toe", 'D'}, {"web", 'A'}, {"Web", 'A'}, {"WEB", 'A'}, {"a", 'A'}});
    std::vector<tag_t> sketchOrder;
    // The sketch also contains a line, so its members are filtered down to the points.
    for (tag_t member : SKETCH_ask_geometry(SKETCH_ask_sketch_of_feature(feature)))
        if (OBJ_ask_type(member) == OBJ_TYPE_POINT) sketchOrder.push_back(member);
    ASSERT_EQ(sketchOrder.size(), 5u);
    // Repeated rounds show that the order holds when the list is rebuilt. Sketch positions 0 to 4
    // must come out as 0, 4, 1, 2, 3 each time: the default, then a, then the three equal names.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(b->PopulateAnchorPointFromSketch(feature));
        ASSERT_EQ(b->GetNumAnchorPointTag(), 5);
        EXPECT_EQ(b->GetAnchorPointTag(0), sketchOrder[0]);
        EXPECT_EQ(b->GetAnchorPointTag(1), sketchOrder[4]);
        EXPECT_EQ(b->GetAnchorPointTag(2), sketchOrder[1]);
        EXPECT_EQ(b->GetAnchorPointTag(3), sketchOrder[2]);
        EXPECT_EQ(b->GetAnchorPointTag(4), sketchOrder[3]);
    }
}

TEST_F(StiffenerStockBuilderTest, ARebuiltListWithoutAnImportedSketchKeepsTheFlagAndIsRefused) {
    Owned b = NewBuilder();
    ASSERT_TRUE(b->GetDefaultAnchorPoint());
    // The flat bar's registration names no model: nothing is imported.
    b->GetProfileStockData()->DeleteImportedSketch();
    // The section type is chosen by the index looked up for FB, after the sketch imported for the
    // first section has been deleted.
    b->GetProfileStockData()->SetSectionType(b->GetProfileStockData()->FindSectionType(UString("FB")));
    // A rebuild without a sketch reports false and leaves no points, but the default flag keeps
    // its earlier value. Validation then answers 3686067, not the 3686223 given for a sketch that
    // lacks a default.
    EXPECT_FALSE(b->PopulateAnchorPointList());
    EXPECT_TRUE(b->GetDefaultAnchorPoint());
    EXPECT_EQ(b->GetNumAnchorPointTag(), 0);
    EXPECT_EQ(b->validate_nothrow(), 3686067);
}

TEST_F(StiffenerStockBuilderTest, APlateSectionNeedsAHeightAboveTheTolerance) {
    // The tolerance is asked from the modeler, so the rows sit exactly on, below and above the
    // limit whatever its value is.
    const double tol = MODL_ask_distance_tolerance();
    struct Case {
        const char* what;
        double height;
        // Makes the plate stock two-sided with 10 on each side.
        bool twoSidedTooThick;  // a plate stock its own builder refuses
        int code;
    } cases[] = {
        {"height equal to the tolerance", tol, false, 690004},
        {"height below the tolerance", tol / 2, false, 690004},
        {"height 0", 0, false, 690004},
        {"height a little above goes on to the plate stock", tol * 1.5, false, 0},
        {"the plate stock's refusal passes through", 100, true, 3685212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owned b = NewBuilder();
        // The type has to be switched first, since a new builder starts as a profile section and
        // the height rule belongs to plate sections.
        b->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        SetHeight(b.get(), c.height);
        ShipJA::PlateStockBuilder* plate = b->GetPlateStockData();
        EXP_edit_exp_no_update(OM_ask_object_tag(work), plate->GetThickness(), "10");
        if (c.twoSidedTooThick) {
            plate->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
            EXP_edit_exp_no_update(OM_ask_object_tag(work), plate->GetOppositeThickness(), "10");
        }
        // The height is judged before the plate stock: 100 passes the height rule, so the 3685212
        // in the last row comes from the stock's own validation.
        EXPECT_EQ(b->validate_nothrow(), c.code);
    }
    // What the user reads for the height.
    EXPECT_STREQ(ERROR_decode(690004), "The height must be greater than the distance tolerance.");
}

// The limit lies at 1e-10 mm, between the 5e-11 and 2e-10 of the rows. Doubles near 150 are about
// 3e-14 apart, so both differences survive in the values.
TEST_F(StiffenerStockBuilderTest, PlateSectionsAreEqualOnlyWithinATenthOfANanometre) {
    struct Case {
        const char* what;
        double otherHeight;
        bool profile;
        bool equal;
    } cases[] = {
        {"same height", 150, false, true},
        {"heights 5e-11 apart", 150 + 5e-11, false, true},
        {"heights 2e-10 apart", 150 + 2e-10, false, false},
        {"a profile section is not a plate section", 150, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owned a = NewBuilder(), b = NewBuilder();
        // Both builders get the same type and plate thickness, which leaves the height or the
        // section type as the one difference in a row.
        for (StiffenerStockBuilder* s : {a.get(), b.get()}) {
            s->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
            EXP_edit_exp_no_update(OM_ask_object_tag(work), s->GetPlateStockData()->GetThickness(), "10");
        }
        SetHeight(a.get(), 150);
        SetHeight(b.get(), c.otherHeight);
        if (c.profile) b->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile);
        EXPECT_EQ(a->IsEqual(b.get()), c.equal);
        // Equality is checked in both directions, as the profile row would otherwise test the type
        // from one side only.
        EXPECT_EQ(b->IsEqual(a.get()), c.equal);
    }
    Owned a = NewBuilder();
    EXPECT_TRUE(a->IsEqual(a.get()));
    EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST_F(StiffenerStockBuilderTest, ACommitWritesTheChoiceAndAnEditFindsTheAnchorByName) {
    Owned b = NewBuilder();
    Ship::StiffenerStock* stock = b->GetStiffenerStockObject();
    ASSERT_NE(stock, nullptr);
    // The index counts in the listed order Heel, Flange, Web, not in the order of the sketch.
    b->SetAnchorPoint(2);  // Web
    // Height and thickness are edited although the section is a profile; the commit must write
    // them to the stock all the same.
    SetHeight(b.get(), 120);
    EXP_edit_exp_no_update(OM_ask_object_tag(work), b->GetPlateStockData()->GetThickness(), "11");
    // The stock belongs to no feature yet, so the commit has no feature tag to return, but the
    // stock is written.
    EXPECT_EQ(b->commit(), NULL_TAG);
    // The stock keeps the anchor's name and not its index, so an edit has to look the index up
    // again.
    EXPECT_EQ(stock->GetAnchorPoint().str(), "Web");
    EXPECT_EQ(stock->GetSectionType(), JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(stock->GetPlateHeight()), 120);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(stock->GetPlateStockObject()->GetThickness()), 11);
    ASSERT_NE(stock->GetSpreadsheetSketchFeature(), NULL_TAG) << "the commit makes the spreadsheet feature";

    // A feature takes the stock; an edit builder on it finds the stored name
    // whatever its case, and a name the sketch lacks leaves the index alone.
    FEATURE_RECORD* holder = nullptr;
    // The feature record stands in for a real stiffener: its parameters take the stock, so that
    // destroying the builder no longer removes it.
    ASSERT_EQ(CM_create_frec(cm, Ship::StiffenerParmsClassId, &holder), 0);
    static_cast<Ship::StiffenerParms*>(holder->GetParms())->SetStiffenerStock(stock);
    b.reset();
    EXPECT_EQ(TAG_ask_pointer_of_tag(OM_ask_object_tag(stock)), stock) << "a held stock outlives its builder";
    struct Case {
        const char* stored;
        // Flange is found at 1 despite the changed case. Bulb is not in the sketch, so the index
        // stays at its starting value of 0.
        int index;
    } cases[] = {{"fLANGE", 1}, {"Heel", 0}, {"Bulb", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        stock->SetAnchorPoint(UString(c.stored));
        // Each edit builder is destroyed at the end of its round, while the stock stays with the
        // feature record for the next one.
        Owned edit = NewBuilder(stock);
        EXPECT_EQ(edit->GetStiffenerStockObject(), stock);
        EXPECT_EQ(edit->GetAnchorPoint(), c.index);
    }
}

TEST_F(StiffenerStockBuilderTest, AStockThatReachedNoFeatureGoesWithItsBuilder) {
    Owned b = NewBuilder();
    // Tags are noted while the builder is alive, because a tag can still be looked up after its
    // object is gone, whereas a kept pointer could not be used.
    const tag_t stock = OM_ask_object_tag(b->GetStiffenerStockObject());
    const tag_t sheet = OM_ask_object_tag(b->GetProfileStockData());
    const tag_t plate = OM_ask_object_tag(b->GetPlateStockData());
    ASSERT_NE(TAG_ask_pointer_of_tag(stock), nullptr);
    b.reset();
    // The check waits for an update after the builder is destroyed; by then the stock and both its
    // parts must be gone.
    UPDATE_do_update();
    EXPECT_EQ(TAG_ask_pointer_of_tag(stock), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(sheet), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(plate), nullptr);
    // The profile section held the shared registration table, so its count of holders must fall
    // back to 0.
    EXPECT_EQ(Ship::SteelFeatureRegistrationTable::HolderCount(), 0) << "the registration is released";
}

}  // namespace
