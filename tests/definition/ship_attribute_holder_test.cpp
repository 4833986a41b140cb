// The ship attribute holder on the host's attribute templates: automatic
// attributes with their defaults, copies onto parts, the attributes an
// object needs, and units a part does not know.
#include <gtest/gtest.h>

#include <fstream>

#include "grid_fixture.h"
#include "ship/no/ind/ShipJA_ShipAttributeHolder_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/attr_templates.h"
#include "vemo/builder.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"

using namespace Vemo;
using ShipJA::ShipAttributeHolder;

namespace {

// Each test gets a metric-by-default part with a holder created for it, and a template file that
// the tests may rewrite. The holder is owned here and destroyed in TearDown, so a test must not
// destroy it.
class AttributeHolder : public ::testing::Test {
protected:
    void SetUp() override {
        a = GridFx::NewPart("holder_a");
        // Tab-separated columns: name, category, type, default, unit and flags, with "-" for none.
        // HULL is both automatic and required, while NOTE is only required, so the tests can tell
        // the two flags apart.
        write("YARD\tShip\ttext\tNorth\t-\tauto\n"
              "HULL\tShip\tinteger\t7\t-\tauto,required\n"
              "PAINTED\tShip\tboolean\ttrue\t-\tauto\n"
              "DELIVERY\tShip\tdate\t2027-01-15\t-\tauto\n"
              "WEIGHT\tShip\treal\t12.5\tkg\tauto\n"
              "NOTE\tShip\ttext\t-\t-\trequired\n");
        holder = ShipJA::ShipAttributeHolderFactory::Create(a);
    }
    // The template setting outlives the fixture, so it is emptied here to keep one test's
    // templates out of the next.
    void TearDown() override {
        JAX_destroy_builder(holder);
        PMAN_set_builtin("PMAN_Ship_Attribute_Template_File", "");
        PART_close_all();
    }
    // Replaces the whole template file. The temporary stream closes at the end of its statement,
    // so the text is on disk before the setting names the path.
    void write(const std::string& text) {
        std::string path = ::testing::TempDir() + "holder_templates.tpl";
        std::ofstream(path) << text;
        PMAN_set_builtin("PMAN_Ship_Attribute_Template_File", path.c_str());
    }
    // Leaves `part` as the work part, because POINT_create takes no part and the point goes into
    // the current one. With several parts, the last call decides which stays current.
    tag_t point(PART_part* part) {
        CONTEXT_set_work_part_quiet(part);
        const double at[3] = {0, 0, 0};
        return POINT_create(at);
    }
    PART_part* a = nullptr;
    ShipAttributeHolder* holder = nullptr;
};

TEST_F(AttributeHolder, AutomaticAttributesComeWithTheirDefaultsOnce) {
    tag_t objects[] = {point(a), point(a)};
    holder->SetShipAttributes(2, objects);
    for (tag_t o : objects) {
        Attr::UserAttribute x;
        ASSERT_TRUE(Attr::GetUserAttribute(o, "HULL", Attr::TYPE_INTEGER, &x));
        EXPECT_EQ(x.value.GetInteger(), 7);
        EXPECT_EQ(x.category.str(), "Ship");
        ASSERT_TRUE(Attr::GetUserAttribute(o, "PAINTED", Attr::TYPE_BOOLEAN, &x));
        EXPECT_TRUE(x.value.GetLogical());
        ASSERT_TRUE(Attr::GetUserAttribute(o, "DELIVERY", Attr::TYPE_DATE, &x));
        EXPECT_EQ(x.value.GetString().str(), "2027-01-15");
        ASSERT_TRUE(Attr::GetUserAttribute(o, "WEIGHT", Attr::TYPE_REAL, &x));
        EXPECT_EQ(x.value.GetUnit().str(), "kg");
        EXPECT_FALSE(Attr::HasUserAttribute(o, "NOTE", Attr::TYPE_STRING));
    }
    // A second call finds them on the first object and sets nothing.
    Attr::SetUserAttribute(objects[0], "Ship", "YARD", Attr::Value(UString("South")));
    // YARD now differs from its default North, so an overwrite would show. The first object
    // already has the attributes, so even the bare second one gets none.
    tag_t late = point(a);
    tag_t again[] = {objects[0], late};
    holder->SetShipAttributes(2, again);
    EXPECT_FALSE(Attr::HasUserAttribute(late, "YARD", Attr::TYPE_STRING)) << "the first object decides";
    Attr::UserAttribute yard;
    ASSERT_TRUE(Attr::GetUserAttribute(objects[0], "YARD", Attr::TYPE_STRING, &yard));
    EXPECT_EQ(yard.value.GetString().str(), "South");
}

TEST_F(AttributeHolder, AUnitThePartLacksIsRefusedBeforeAnythingIsSet) {
    PART_part* inch = GridFx::NewPart("holder_inch", PART_UNITS_ENGLISH);
    tag_t objects[] = {point(inch)};
    try {
        holder->SetShipAttributes(1, objects);
        ADD_FAILURE() << "kg is no unit of an inch part";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 512051);
        EXPECT_NE(e.askText().find("Attempt to copy attribute WEIGHT with units kg unknown in the destination part"),
                  std::string::npos)
            << e.askText();
    }
    // WEIGHT is the fifth template, and the four before it have no unit. An empty list therefore
    // shows that units are checked before the first attribute is set.
    EXPECT_TRUE(Attr::GetUserAttributes(objects[0]).empty());
}

TEST_F(AttributeHolder, DescribedAttributesAreCopiedOntoTheObjectsParts) {
    PART_part* b = GridFx::NewPart("holder_b");
    tag_t inA = point(a), inB = point(b), alsoA = point(a);
    Attr::SetUserAttribute(inA, "Ship", "YARD", Attr::Value(UString("East")));
    Attr::SetUserAttribute(inA, "Ship", "PRIVATE", Attr::Value(UString("kept")));
    // The leading null must be skipped, and two objects share part a. Only inA carries YARD, so
    // part b can get East from no other object; PRIVATE has no template line and stays behind.
    tag_t objects[] = {NULL_TAG, inA, inB, alsoA};
    holder->CopyAttributesToPart(4, objects);
    for (PART_part* p : {a, b}) {
        Attr::UserAttribute yard;
        ASSERT_TRUE(Attr::GetUserAttribute(OM_ask_object_tag(p), "YARD", Attr::TYPE_STRING, &yard));
        EXPECT_EQ(yard.value.GetString().str(), "East");
        EXPECT_FALSE(Attr::HasUserAttribute(OM_ask_object_tag(p), "PRIVATE", Attr::TYPE_STRING));
    }
}

TEST_F(AttributeHolder, AnObjectNeedsTheRequiredAttributes) {
    tag_t o = point(a);
    EXPECT_FALSE(ShipAttributeHolder::ValidateShipAttributes(o));
    // This call supplies HULL, the other required attribute, from its default 7, which leaves NOTE
    // as the only one missing.
    tag_t objects[] = {o};
    holder->SetShipAttributes(1, objects);
    EXPECT_FALSE(ShipAttributeHolder::ValidateShipAttributes(o)) << "NOTE is required and not automatic";
    Attr::SetUserAttribute(o, "Ship", "NOTE", Attr::Value(UString("ok")));
    EXPECT_TRUE(ShipAttributeHolder::ValidateShipAttributes(o));
    PMAN_set_builtin("PMAN_Ship_Attribute_Template_File", "");
    EXPECT_TRUE(ShipAttributeHolder::ValidateShipAttributes(point(a))) << "no templates, nothing required";
    EXPECT_EQ(holder->commit(), NULL_TAG);
}

TEST_F(AttributeHolder, ABadTemplateLineIsNamed) {
    // The holder already exists when the file is rewritten, so the error below also shows that the
    // templates are read at the call, not kept from creation.
    write("YARD\tShip\tcolour\tNorth\t-\tauto\n");
    tag_t objects[] = {point(a)};
    try {
        holder->SetShipAttributes(1, objects);
        ADD_FAILURE();
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ATTR_ERR_BAD_TEMPLATE);
        EXPECT_NE(e.askText().find("line 1: unknown type"), std::string::npos) << e.askText();
    }
}

}  // namespace
