// The small ship-definition builders: the ship context's container part and
// system name, design elements switched between design and manufacturing
// mode, and ship coordinates on the named grid planes of the root part.
#include <gtest/gtest.h>

#include <string>

#include "../core/ship_fixture.h"
#include "ship/no/ind/ShipJA_SetModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipCoordinatesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShipContainerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_design_ship_coordinates_builder_jam.h"
#include "vemo/builder.h"
#include "vemo/display_state.h"
#include "vemo/feature_tree.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"
#include "vemo/property.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// The base of the fixtures below. The ship context is reached through the module root and not
// owned by a test, so whatever one test sets there would still stand in the next. SetUp therefore
// puts it back to no container part and the system name "System001", the values a refused commit
// is later checked against.
class ShipDefinitionBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // The configuration is written before the cached settings are dropped; in the other order
        // a read in between could cache the old content again.
        ShipFx::WriteManufacturingConfig("COMPONENT_TYPE COMPONENT_TYPE\n");
        Ship::Context::ResetCachedSettings();
        context = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot())->GetShipContext();
        context->SetContainerPart(nullptr);
        context->SetSystemName(UString("System001"));
        root = ShipFx::NewPart("ship_assembly");
    }
    void TearDown() override { PART_close_all(); }

    // The code the builder's commit raises (0 for none); the builder goes.
    static int Commit(JAX_BASE_BUILDER* b) {
        int code = ShipFx::CodeOf([&] { JAX_commit_builder(b); });
        // The builder is destroyed after a refused commit too, so callers must not use it again;
        // the container test makes a new one for each case.
        JAX_destroy_builder(b);
        return code;
    }

    Ship::Context* context = nullptr;
    PART_part* root = nullptr;
};

TEST_F(ShipDefinitionBuilders, TheContainerChangesOnlyForANamedLoadedPart) {
    PART_part* hull = ShipFx::NewPart("hull");
    ASSY_add_component(root, PART_ask_name(hull).utf8_str());
    CONTEXT_set_work_part(root);
    const std::string hullFile = PART_ask_filename_of_part(hull);
    // Each refused case has one thing wrong: the first names a loaded file but gives no name, the
    // second gives a name but a file that is not loaded. The accepted case has to stand last,
    // because all cases share one context and the refused ones expect it still untouched.
    struct Case {
        const char* what;
        std::string file;
        const char* name;
        int code;
    } cases[] = {
        {"no name", hullFile, "", 3686422},
        {"a part that is not loaded", ShipFx::TempPath("elsewhere.prt"), "Bulker", 3686421},
        {"a named loaded part", hullFile, "Bulker", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* b = ShipJA::ShipContainerBuilderFactory::Create(root);
        b->SetContainerPart(UString(c.file.c_str()));
        b->SetContainerName(UString(c.name));
        ASSERT_EQ(Commit(b), c.code);
        // A refusal is all or nothing: neither the container nor the system name may have changed,
        // even when only one of the two inputs was wrong.
        if (c.code) {
            EXPECT_EQ(context->GetContainerPart(), nullptr);
            EXPECT_EQ(context->GetSystemName().str(), "System001");
            EXPECT_FALSE(context->IsContainerPart(hull));
        }
    }
    // This is the state left by the last case: the container name given to the builder has become
    // the system name of the context.
    EXPECT_EQ(context->GetContainerPart(), hull);
    EXPECT_EQ(context->GetSystemName().str(), "Bulker");
    EXPECT_EQ(context->GetContainerSystem(hull).str(), "Bulker");
}

// Two design elements, each with a design body and a manufacturing body, and a plain part with
// neither. One builder on the root part serves all runs of a test.
class SetMode : public ShipDefinitionBuilders {
protected:
    void SetUp() override {
        ShipDefinitionBuilders::SetUp();
        const char* names[] = {"element_a", "element_b"};
        int i = 0;
        // The loop goes over the addresses of the members, so the same steps fill first and then
        // second.
        for (PART_part** e : {&first, &second}) {
            *e = ShipFx::NewPart(names[i++]);
            CM_part* cm = PART_ask_cm_part_of_part_p(*e);
            FEATURE_RECORD* d = ShipFx::MakeBox(*e, 100, 10, 10);
            FEATURE_RECORD* m = ShipFx::MakeBox(*e, 90, 10, 10);
            FSET_create_group(cm, "Ship Structure Design", 1, &d);
            FSET_create_group(cm, "Ship Structure Manufacturing", 1, &m);
            // Both elements start in design mode, which is why one that was not selected is later
            // expected to answer mode 0.
            Ship::SHIP_UTILS_SetAttributeValue((*e)->ask_tag(), "MANUFACTURING_MODE", "OFF");
        }
        // A part without the manufacturing data of a design element.
        plain = ShipFx::NewPart("plain");
        CONTEXT_set_work_part(root);
        b = ShipJA::SetModeBuilderFactory::Create(root);
    }
    // True only if the design body is blanked and the manufacturing body is not. With both bodies
    // visible it answers false, whatever mode the element is in.
    static bool ManufacturingShown(PART_part* e) {
        tag_t d = NULL_TAG, m = NULL_TAG;
        Ship::SHIP_BUILDING_TOOLS_GetBodyEid(e->ask_tag(), &d, &m, nullptr);
        return DISP_is_blanked(d) && !DISP_is_blanked(m);
    }
    int Run(JA_SET_MODE_BUILDER_DesMfgMode mode, std::initializer_list<PART_part*> elements) {
        // The selection stays in the builder between runs, so it is emptied first; otherwise
        // elements of an earlier run would be switched again.
        b->GetDesignElementToSetMode()->Clear();
        for (PART_part* e : elements) b->GetDesignElementToSetMode()->Add(e->ask_tag());
        b->SetManufacturingDesignMode(mode);
        // The start value -1 is none of the expected results, so a status that was never written
        // fails the test.
        int status = -1;
        ShipJA::SetModeBuilder::DoSetMode(b, &status);
        return status;
    }
    PART_part *first = nullptr, *second = nullptr, *plain = nullptr;
    ShipJA::SetModeBuilder* b = nullptr;
};

TEST_F(SetMode, ElementsSwitchToTheModeAndOneWithoutDataIsReportedOnce) {
    const auto manufacturing = JA_SET_MODE_BUILDER_DesMfgMode_ManufacturingMode;
    // Nothing selected: nothing to do.
    EXPECT_EQ(Run(manufacturing, {}), 0);
    // The element without data is skipped and reported; the others switch.
    EXPECT_EQ(Run(manufacturing, {plain, first, plain}), 3686474);
    // The modes read 1 for manufacturing, 0 for design and -1 for a part without the data. First
    // was selected after plain and still switched, so a skipped element does not end the run;
    // second was not selected and keeps 0.
    EXPECT_EQ(Ship::SHIP_BUILDING_TOOLS_GetMfgMode(first->ask_tag()), 1);
    EXPECT_TRUE(ManufacturingShown(first));
    EXPECT_EQ(Ship::SHIP_BUILDING_TOOLS_GetMfgMode(second->ask_tag()), 0);
    EXPECT_EQ(Ship::SHIP_BUILDING_TOOLS_GetMfgMode(plain->ask_tag()), -1);
    // An element in the mode already is left as it is, even when its display
    // was changed since.
    tag_t d = NULL_TAG, m = NULL_TAG;
    // Only the display is changed by hand here; the mode of first stays manufacturing. That tells
    // an element left alone from one switched again, which would have its design body blanked once
    // more.
    Ship::SHIP_BUILDING_TOOLS_GetBodyEid(first->ask_tag(), &d, &m, nullptr);
    DISP_unblank(d);
    EXPECT_EQ(Run(manufacturing, {first, second}), 0);
    EXPECT_FALSE(DISP_is_blanked(d));
    EXPECT_TRUE(ManufacturingShown(second));
    // And back.
    EXPECT_EQ(Run(JA_SET_MODE_BUILDER_DesMfgMode_DesignMode, {first}), 0);
    EXPECT_EQ(Ship::SHIP_BUILDING_TOOLS_GetMfgMode(first->ask_tag()), 0);
    EXPECT_FALSE(ManufacturingShown(first));
}

// SetUp makes no planes, so each test lays out its own grid, and the refusal test can leave an
// axis out. Grid has to come before Make, because creating the builder fails unless every axis has
// a named plane.
class ShipCoordinates : public ShipDefinitionBuilders {
protected:
    // A datum plane of the root part through `at` on the axis (0 X, 1 Y,
    // 2 Z), facing along it (or against it), named unless the name is "".
    static tag_t Plane(int axis, double at, const char* name, double sense = 1) {
        double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
        // The coordinate comes from the origin alone. Reversing the sense turns only the normal,
        // so FR2, facing against X, is still listed at 1400 and not at -1400.
        origin[axis] = at;
        normal[axis] = sense;
        tag_t plane = DPLANE_create(origin, normal);
        if (*name) OBJ_set_name(plane, name);
        return plane;
    }
    void Grid() {
        x0 = Plane(0, 0, "FR0");
        x700 = Plane(0, 700, "FR1");
        Plane(0, 700.0, "FR1_AGAIN");  // the same coordinate: the first stays
        x1400 = Plane(0, 1400, "FR2", -1);
        Plane(0, 350, "");  // unnamed: no grid plane
        Plane(1, 0, "CL");
        Plane(2, 0, "BASE");
        // This normal lies between X and Y, so the plane belongs to no axis although it has a
        // name; the expected counts of 3, 1 and 1 leave it out.
        const double tilted[3] = {1, 1, 0}, origin[3] = {0, 0, 0};
        OBJ_set_name(DPLANE_create(origin, tilted), "TILTED");
    }
    ShipJA::ShipCoordinatesBuilder* Make() { return ShipJA::ShipCoordinatesBuilderFactory::Create(root); }
    tag_t x0 = NULL_TAG, x700 = NULL_TAG, x1400 = NULL_TAG;
};

TEST_F(ShipCoordinates, NamedPlanesByAxisAscendingTheFirstOfACoordinateStays) {
    Grid();
    ASSERT_TRUE(ShipJA::ShipCoordinatesBuilder::IsThereADatum());
    ShipJA::ShipCoordinatesBuilder* b = Make();
    ASSERT_EQ(b->GetNumTagXObjects(), 3);
    EXPECT_EQ(b->GetTagXObject(0), x0);
    EXPECT_EQ(b->GetTagXObject(1), x700);
    EXPECT_EQ(b->GetTagXObject(2), x1400);
    EXPECT_EQ(b->GetCoordXObject(2), 1400);
    EXPECT_EQ(b->GetNumTagYObjects(), 1);
    EXPECT_EQ(b->GetNumTagZObjects(), 1);
    int index = -1;
    // ValidateDatum and GetFrameList number the axes from 1, while GetDatumPlaneDirection answers
    // from 0: the same X plane is axis 1 here and direction 0 below. The index it gives is the
    // place in the ascending list, counted from 0.
    EXPECT_TRUE(b->ValidateDatum(1, x1400, &index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(b->ValidateDatum(2, x1400, &index));
    double coordinate = 0;
    EXPECT_EQ(b->GetDatumPlaneDirection(x1400, coordinate), 0);
    EXPECT_EQ(coordinate, 1400);
    EXPECT_EQ(b->GetDatumPlaneDirection(NULL_TAG, coordinate), -1);

    // A plane that lost its name is listed by its coordinate; another axis
    // number lists nothing.
    OBJ_set_name(x700, "");
    const char** names = nullptr;
    // The builder was made while the plane still had its name, so the plane stays in the list; the
    // names are read when the list is asked for, which is why the coordinate shows up now.
    ASSERT_EQ(b->GetFrameList(1, &names), 3);
    EXPECT_STREQ(names[0], "FR0");
    EXPECT_STREQ(names[1], "700.000000");
    EXPECT_STREQ(names[2], "FR2");
    // The caller owns the array and each string in it, so the strings are freed first, while the
    // array can still be read.
    for (int i = 0; i < 3; ++i) SM_free(const_cast<char*>(names[i]));
    SM_free(names);
    EXPECT_EQ(b->GetFrameList(4, &names), 0);
    JAX_destroy_builder(b);
}

TEST_F(ShipCoordinates, TheNearestPlaneOfTwoAsNearIsTheLowerOne) {
    Grid();
    ShipJA::ShipCoordinatesBuilder* b = Make();
    // 1050 lies 350 from both 700 and 1400, and the lower plane, index 1, wins; 349.9 is nearer to
    // 0 than to 700, whose distance is 350.1. The distance has no sign, so -10 gives 10. The last
    // value is 1 for a point on the plane or before it, as with 700 and -10, and 0 for one past
    // it.
    struct Case {
        double x;
        int index;
        double distance;
        int below;
    } cases[] = {{1050, 1, 350, 0}, {700, 1, 0, 1}, {-10, 0, 10, 1}, {1400.5, 2, 0.5, 0}, {349.9, 0, 349.9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Math::Point3 p{c.x, 0, 0};
        int index = -1, below = -1;
        double distance = -1;
        UString name;
        unsigned int tag = NULL_TAG;
        b->GetShipCoordinatesInfo(1, &p, &index, &distance, &below, name, &tag);
        EXPECT_EQ(index, c.index);
        EXPECT_DOUBLE_EQ(distance, c.distance);
        EXPECT_EQ(below, c.below);
        // The tag must be that of the plane at the expected index, so index and tag cannot name
        // different planes.
        EXPECT_EQ(tag, b->GetTagXObject(c.index));
    }
    JAX_destroy_builder(b);
}

TEST_F(ShipCoordinates, APartWithoutPlanesOnEveryAxisRefusesTheBuilder) {
    Plane(0, 0, "FR0");
    Plane(1, 0, "CL");
    EXPECT_FALSE(ShipJA::ShipCoordinatesBuilder::IsThereADatum());
    // Z has no plane here. The code is raised while the builder is being created, so there is no
    // builder to destroy.
    EXPECT_EQ(ShipFx::CodeOf([&] { Make(); }), 3685105);
}

TEST_F(ShipCoordinates, APointFeatureAtThePositionOrTheFailuresCode) {
    Grid();
    ShipJA::ShipCoordinatesBuilder* b = Make();
    b->SetPosition(Math::Point3{1050, -200, 300});
    CM_part* cm = PART_ask_cm_part_of_part_p(root);
    // Counted before the call, so that exactly one feature more, the last in the list, can be
    // taken as the new point.
    std::size_t features = FREC_ask_all_frecs_of_part(cm).size();
    ASSERT_EQ(b->CreatePointByCoordinates(), 0);
    std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(cm);
    ASSERT_EQ(all.size(), features + 1);
    ASSERT_TRUE(PNTF_is_point_feature(all.back()));
    double at[3];
    ASSERT_TRUE(POINT_ask(PNTF_ask_point(all.back()), at));
    EXPECT_EQ(at[0], 1050);
    EXPECT_EQ(at[1], -200);
    EXPECT_EQ(at[2], 300);

    // Without a work part the point cannot be made: the code, and nothing left.
    std::size_t objects = OM::OM_ask_live_object_count();
    CONTEXT_set_work_part_quiet(nullptr);
    EXPECT_EQ(b->CreatePointByCoordinates(), PART_ERR_INVALID_PART);
    // The work part is put back before the counts, so the rest of the test runs in the state it
    // started from.
    CONTEXT_set_work_part_quiet(root);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), features + 1);
    EXPECT_EQ(OM::OM_ask_live_object_count(), objects);
    JAX_destroy_builder(b);
}

// Cycling the routing ports through a journal succeeds and changes nothing:
// the builder's properties and the part stay as they were. The builder is
// taken by its tag, so a tag of no live builder is refused with its code.
TEST_F(ShipCoordinates, CyclingTheRoutingPortsChangesNothing) {
    Grid();
    ShipJA::ShipCoordinatesBuilder* b = Make();
    const std::string self =
        "Features.ShipDesign.ShipCoordinatesBuilder(#" + std::to_string(OM_ask_object_tag(b)) + ")";
    // The values are read through the property mapper, as text joined to "Name=value;" pairs, so
    // one comparison covers all seven properties and a failure prints them.
    auto properties = [&] {
        Property::List list;
        JAM::PropertyMapper::GetOwner("Features.ShipDesign.ShipCoordinatesBuilder")->GetProperties(b, list);
        std::string text;
        for (const char* name : {"Point", "AbsXValue", "DeltaY", "XFrameOption", "YDirection", "ZDistance", "SelectionType"})
            text += std::string(name) + "=" + list.GetProperty(name)->ToText() + ";";
        return text;
    };
    // Values are set first, so that a cycle which reset the properties would show as a difference.
    Journal::ReplayResult r = Journal::ReplayText(self + ".AbsXValue = 1050\n" + self + ".DeltaY = -200\n" + self +
                                                      ".XFrameOption = \"FR1\"\n" + self + ".YDirection = Starboard\n" +
                                                      self + ".ZDistance = 300\n" + self + ".SelectionType = Component\n",
                                                  "coordinates.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    // Taken after the replay that sets the values, so its effects are not counted as changes made
    // by the cycling.
    const std::string before = properties();
    CM_part* cm = PART_ask_cm_part_of_part_p(root);
    const std::size_t features = FREC_ask_all_frecs_of_part(cm).size();
    const std::size_t objects = OM::OM_ask_live_object_count();
    r = Journal::ReplayText(self + ".CycleRoutingPorts()\n" + self + ".CycleRoutingPorts()\n", "cycle.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(properties(), before);
    // This makes sure the values really were set: without it, two equal texts of unchanged
    // defaults would pass too.
    EXPECT_NE(before.find("YDirection=Starboard"), std::string::npos) << before;
    EXPECT_EQ(FREC_ask_all_frecs_of_part(cm).size(), features);
    EXPECT_EQ(OM::OM_ask_live_object_count(), objects);

    // The tag is read while the builder still lives, since it can no longer be asked for
    // afterwards. The three refusals differ: the tag of a destroyed object, the tag of a live
    // object that is no such builder, and no tag at all.
    const tag_t gone = OM_ask_object_tag(b);
    JAX_destroy_builder(b);
    EXPECT_EQ(XJA_SHIP_COORDINATES_BUILDER_CycleRoutingPorts(gone), OM_ERR_DELETED_TAG);
    EXPECT_EQ(XJA_SHIP_COORDINATES_BUILDER_CycleRoutingPorts(OM_ask_object_tag(root)), OM_ERR_BAD_OBJECT);
    EXPECT_EQ(XJA_SHIP_COORDINATES_BUILDER_CycleRoutingPorts(NULL_TAG), ERROR_NULL_PTR);
}

}  // namespace
