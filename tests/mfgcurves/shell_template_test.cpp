// Shell templates: the stored planes of the feature (their copies of a
// plane's point and normal, which outlive the plane), the templates made
// through the builder on a cylindrical plate, and refused inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/curve_plane.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace shell_template_test {

class ShellTemplatePlaneFx : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_path = ::testing::TempDir() + "shell_template_plane_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path, PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }

    // A datum plane through the point whose normal is the third row.
    static tag_t Plane(const double origin[3], const double normal[3]) { return DPLANE_create(origin, normal); }
    // A plane object owned by an object of the part (the plane's own datum
    // stands in for the owning feature here).
    Ship::ShellTemplatePlane* NewPlaneObject(tag_t owner, bool checked) {
        Ship::ShellTemplatePlane* p = Ship::ShellTemplatePlaneFactory::Create(OM::TAG_ask_pointer_of_tag(owner));
        p->SetCheckDirection(checked);
        return p;
    }
    std::vector<Ship::ShellTemplatePlane*> PlaneObjects() const {
        std::vector<Ship::ShellTemplatePlane*> out;
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(m_part)))
            if (auto* p = dynamic_cast<Ship::ShellTemplatePlane*>(o)) out.push_back(p);
        return out;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
};

void stpExpectPlane(const PLN3_s& d, const double point[3], const double normal[3]) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(point[i], d.point[i]) << i;
        EXPECT_DOUBLE_EQ(normal[i], d.normal[i]) << i;
    }
}

// The grid direction text reverses the stored normal only for plane objects
// that check it (reference lines), never for shell template planes; the
// reversal holds when the plane is read again and after a save and reopen.
TEST_F(ShellTemplatePlaneFx, GridDirectionReversesOnlyCheckedPlanes) {
    struct Case {
        const char* name;
        const char* gsddir;  // null: no attribute
        bool checked;
        double nx;
    };
    const Case cases[] = {
        {"checked, -X", "-X", true, -1},   {"checked, X", "X", true, 1},  {"checked, +X", "+X", true, 1},
        {"checked, none", nullptr, true, 1}, {"unchecked, -X", "-X", false, 1},
    };
    const double origin[3] = {1500, 0, 0}, normal[3] = {1, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const tag_t plane = Plane(origin, normal);
        if (c.gsddir) Ship::SHIP_UTILS_SetAttributeValue(plane, "GSDDIR", UString(c.gsddir));
        Ship::ShellTemplatePlane* p = NewPlaneObject(plane, c.checked);
        p->UpdateObjectData(plane);
        const double expected[3] = {c.nx, 0, 0};
        PLN3_s d;
        EXPECT_EQ(plane, p->GetPlaneData(&d));
        stpExpectPlane(d, origin, expected);

        PART_save(m_part);
        PART_close_all();
        m_part = PART_open(m_path);
        const std::vector<Ship::ShellTemplatePlane*> reopened = PlaneObjects();
        ASSERT_EQ(1u, reopened.size());
        EXPECT_EQ(c.checked, reopened[0]->GetCheckDirection());
        PLN3_s again;
        const tag_t reopenedPlane = reopened[0]->GetPlaneData(&again);
        EXPECT_TRUE(OBJ_is_alive(reopenedPlane));
        stpExpectPlane(again, origin, expected);
    }
}

// A moved plane is read again; a deleted one leaves the last point and normal
// read; a tag of 0 and a tag that is no plane change nothing (the second is
// refused).
TEST_F(ShellTemplatePlaneFx, StoredCopyOutlivesThePlane) {
    const double origin[3] = {0, 0, 0}, normal[3] = {1, 0, 0};
    const tag_t plane = Plane(origin, normal);
    Ship::ShellTemplatePlane* p = NewPlaneObject(plane, false);
    p->UpdateObjectData(plane);

    const double moved[3] = {300, 10, 20}, turned[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    DPLANE_edit(plane, moved, turned);
    const double newNormal[3] = {0, 1, 0};
    PLN3_s d;
    EXPECT_EQ(plane, p->GetPlaneData(&d));
    stpExpectPlane(d, moved, newNormal);

    p->UpdateObjectData(NULL_TAG);
    EXPECT_EQ(plane, p->GetPlaneData(&d));

    const double point[3] = {0, 0, 0};
    const tag_t notAPlane = POINT_create(point);
    try {
        p->UpdateObjectData(notAPlane);
        ADD_FAILURE() << "a point taken as a plane";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(MODL_ERR_BAD_INPUT, e.askCode());
    }
    EXPECT_EQ(plane, p->GetPlaneData(&d));
    stpExpectPlane(d, moved, newNormal);

    // The plane reference is two-way: deleting the plane clears it, which is
    // how the owning feature learns that its plane is gone.
    OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(plane));
    ASSERT_FALSE(OBJ_is_alive(plane));
    EXPECT_EQ(NULL_TAG, p->GetPlaneData(&d));
    stpExpectPlane(d, moved, newNormal);
    Math::Point3 o;
    Math::Vector3 n;
    p->GetPlaneOrigin(o);
    p->GetPlaneNormal(n);
    EXPECT_DOUBLE_EQ(300, o.x);
    EXPECT_DOUBLE_EQ(1, n.y);
}

}  // namespace shell_template_test
