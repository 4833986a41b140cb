// Basic-design utilities on plain geometry.
#include <gtest/gtest.h>

#include "../core/ship_fixture.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/update.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace BDU = Vemo::Ship::BasicDesign::Utils;

namespace {

// The accepted and refused cases bracket the shortest line allowed: 1e-11 between the points is
// refused like no distance at all, while 1e-9 already gives a line. The last case is a 3-4-5
// triangle, so its length is exactly 5.
TEST(BasicDesignUtils, ALineBetweenPointsRunsFromTheStartOverTheirDistance) {
    KEELFORM_init_zanqkun();
    struct Case {
        Math::Point3 start, end;
        double length;  // 0: refused
    } cases[] = {
        {{1, 2, 3}, {1 + 1e-11, 2, 3}, 0},
        {{1, 2, 3}, {1, 2, 3}, 0},
        {{0, 0, 0}, {1e-9, 0, 0}, 1e-9},
        {{1, 1, 1}, {4, 5, 1}, 5},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a start parameter of 0 is known to have been written by the call.
        double interval[2] = {-1, -1};
        tag_t line = NULL_TAG;
        // A refusal is raised as an error, which CodeOf turns into its code. The assignment is
        // then never reached, and the line stays NULL_TAG.
        const int code = ShipFx::CodeOf([&] { line = BDU::CreateCurveFromPoints(c.start, c.end, interval); });
        if (c.length == 0) {
            EXPECT_EQ(code, 670368) << c.end.x;
            EXPECT_EQ(line, NULL_TAG);
            continue;
        }
        ASSERT_EQ(code, 0) << c.length;
        EXPECT_EQ(interval[0], 0);
        // The parameter runs with the length, so the interval of the last case is 0 to 5. The
        // tolerance is relative because the lengths reach from 1e-9 to 5.
        EXPECT_NEAR(interval[1], c.length, c.length * 1e-9);
        double from[3], to[3];
        QG_INTERVAL_t range = {{interval[0], interval[1]}};
        ASSERT_EQ(QG_CURVE_eval(line, range.value[0], 0, from), 0);
        ASSERT_EQ(QG_CURVE_eval(line, range.value[1], 0, to), 0);
        EXPECT_NEAR(from[0], c.start.x, 1e-12);
        // For the 1e-9 line the relative part is just 1e-18, so the added 1e-15 leaves room for
        // rounding.
        EXPECT_NEAR(to[0], c.end.x, 1e-9 * c.length + 1e-15);
        EXPECT_NEAR(to[1], c.end.y, 1e-9 * c.length + 1e-15);
        QG_ENTITY_delete(1, &line);
    }
}

TEST(BasicDesignUtils, PlateFacesAndBodiesCarryTheirStockInKernelUnits) {
    KEELFORM_init_zanqkun();
    CONTEXT_set_work_part(ShipFx::NewPart("attributes"));
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = NULL_TAG;
    // The kernel works in metres, so the block is 100 mm on each side.
    ASSERT_EQ(QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &body), 0);
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    ASSERT_EQ(n, 6);
    // One face will get the attribute and its neighbour in the list stays bare, to show that
    // setting one does not touch the other. Both tags are copied out before the array is freed.
    const int face = static_cast<int>(faces[2]), bare = static_cast<int>(faces[3]);
    SM_free(faces);

    // Values no answer should contain, so the defaults below are seen to be written and not just
    // left in place.
    double offset = -1, thickness = -1, density = -1;
    UString material("x"), grade("y");
    // A face without the attribute answers the defaults (0.05 m is 50 mm).
    EXPECT_FALSE(BDU::AskFaceMaterialAttribute(bare, &offset, &thickness, &density, material, grade));
    EXPECT_EQ(offset, 0);
    EXPECT_NEAR(thickness, 50, 1e-9);
    EXPECT_EQ(density, 1);
    EXPECT_STREQ(material.utf8_str(), "");
    // Face 0 is answered like a bare face, with false and no error.
    EXPECT_FALSE(BDU::AskFaceMaterialAttribute(0, &offset, &thickness, &density, material, grade));

    BDU::SetFaceMaterialAttribute(5, 12, 7.85, UString("S355"), UString("AH36"), face);
    ASSERT_TRUE(BDU::AskFaceMaterialAttribute(face, &offset, &thickness, &density, material, grade));
    // The value goes from millimetres to metres and back, so it is compared within a billionth of
    // itself rather than exactly.
    EXPECT_NEAR(offset, 5, 5e-9);
    EXPECT_NEAR(thickness, 12, 12e-9);
    EXPECT_NEAR(density, 7.85, 7.85e-9);
    EXPECT_STREQ(material.utf8_str(), "S355");
    EXPECT_STREQ(grade.utf8_str(), "AH36");
    // Stored in kernel units, under the names other tools read.
    tag_t attdef = NULL_TAG, attrib = NULL_TAG;
    ASSERT_EQ(QG_ATTDEF_find("Vemo/Ship_BasicDesign_FaceMaterial", &attdef), 0);
    QG_ENTITY_ask_first_attrib(static_cast<tag_t>(face), attdef, &attrib);
    int count = 0;
    double* values = nullptr;
    // Field 1 of the attribute holds the thickness: 12 mm is stored as 0.012. Reading it directly
    // catches a unit slip that cancels out when the setter and the getter both make it.
    QG_ATTRIB_ask_doubles(attrib, 1, &count, &values);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(values[0], 0.012, 1e-15);
    SM_free(values);
    EXPECT_FALSE(BDU::AskFaceMaterialAttribute(bare, &offset, &thickness, &density, material, grade));

    // Text from an earlier call must be cleared when the body has no type.
    UString type("left over");
    EXPECT_FALSE(BDU::AskBodyTypeAttribute(static_cast<int>(body), type));
    EXPECT_STREQ(type.utf8_str(), "");
    // Body 0 is passed over quietly; the real body is set right after it.
    BDU::SetBodyTypeAttribute(UString("Deck"), 0);
    BDU::SetBodyTypeAttribute(UString("Deck"), static_cast<int>(body));
    ASSERT_TRUE(BDU::AskBodyTypeAttribute(static_cast<int>(body), type));
    EXPECT_STREQ(type.utf8_str(), "Deck");
    QG_ENTITY_delete(1, &body);
    PART_close_all();
}

// Whether the kernel still holds the entity. Counting the session's bodies
// would not do: an update also takes the bodies of parts closed before it.
bool KernelAlive(tag_t entity) {
    logical alive = 0;
    // Both parts are needed: the call can fail outright on a tag, and it can succeed and report
    // that the entity is gone.
    return QG_ENTITY_is(entity, &alive) == 0 && alive;
}

TEST(BasicDesignUtils, TemporaryEntitiesGoWithTheirHolder) {
    KEELFORM_init_zanqkun();
    CONTEXT_set_work_part(ShipFx::NewPart("temporary"));
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t a = NULL_TAG, b = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &a);
    QG_BODY_create_solid_block(0.2, 0.1, 0.1, &frame, &b);
    double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    tag_t planes[2] = {DPLANE_create(origin, normal), DPLANE_create(origin, normal)};
    {
        BDU::TemporaryEntityHolder holder;
        holder.AddKernelEntity(static_cast<int>(a));
        // Neither a 0 nor the same body added twice may disturb the release, so the second body,
        // added after them, must still be deleted.
        holder.AddKernelEntity(0);
        holder.AddKernelEntity(static_cast<int>(a));
        holder.AddKernelEntity(static_cast<int>(b));
        holder.AddTags(2, planes);
        EXPECT_TRUE(KernelAlive(a));
        EXPECT_TRUE(KernelAlive(b));
    }
    EXPECT_FALSE(KernelAlive(a));
    EXPECT_FALSE(KernelAlive(b));
    // Host objects wait for the update unless asked to go at once.
    EXPECT_NE(OM::TAG_ask_pointer_of_tag(planes[0]), nullptr);
    // The holder has marked the planes for deletion at the end of its scope, and this update
    // carries it out.
    UPDATE_do_update();
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(planes[0]), nullptr);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(planes[1]), nullptr);

    tag_t plane = DPLANE_create(origin, normal);
    // With true, tags go during Release itself, so the plane is gone below without an update.
    BDU::TemporaryEntityHolder now(true);
    now.AddTags(1, &plane);
    now.Release();
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(plane), nullptr);
    // A list of tags goes at once, dead tags and 0 passed over.
    tag_t more[2] = {DPLANE_create(origin, normal), DPLANE_create(origin, normal)};
    // The first plane was already deleted by the release above and serves as the dead tag between
    // two live ones.
    BDU::DeleteEntitiesInTagVectorImmediately({0, more[0], plane, more[1]});
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(more[0]), nullptr);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(more[1]), nullptr);
    // An empty list is accepted and does nothing.
    BDU::DeleteEntitiesInTagVectorImmediately({});
    // Emptied: it can be filled again.
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &a);
    now.AddKernelEntity(static_cast<int>(a));
    // Leaves the holder empty again, so its destructor, which runs after the parts are closed, has
    // nothing left to delete.
    now.Release();
    EXPECT_FALSE(KernelAlive(a));
    PART_close_all();
}

}  // namespace
