// Parents of steel features' reference fields: a smart object stands for
// what it is worked out from, other objects for themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"
#include "vemo/smart_object.h"

using namespace Vemo;

TEST(SteelParents, SmartObjectsGiveTheirParentsByModeOthersThemselves) {
    PART_close_all();
    PART_part* part = PART_create_part((::testing::TempDir() + "steel_parents.prt").c_str(), PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 10};
    tag_t from = POINT_create(a), to = POINT_create(b);
    FEATURE_RECORD* holder = PNTF_create(cm, from);
    tag_t direction = SO_create_direction_two_points(from, to);
    tag_t plain = POINT_create(b);
    struct Case {
        const char* what;
        tag_t tag;
        int mode;
        std::vector<tag_t> parents;
    };
    const Case cases[] = {
        {"nothing", NULL_TAG, 0, {}},
        {"plain object", plain, 0, {plain}},
        // The update asks for what must be built first: the point feature
        // for the point it holds, the free point itself.
        {"smart object, update", direction, 0, {OM_ask_object_tag(holder), to}},
        {"smart object, edit", direction, SO_ASK_PARENTS_MODE_EDIT, {from, to}},
    };
    for (const Case& c : cases) {
        OM::Set* set = OM::OM_create_set();
        SHIP_add_tag_parents_to_set(c.tag, set, nullptr, c.mode);
        std::vector<tag_t> members = set->Members();
        OM_delete_object(set);
        std::vector<tag_t> expected = c.parents;
        std::sort(members.begin(), members.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(members, expected) << c.what;
    }
    EXPECT_THROW(SHIP_add_tag_parents_to_set(plain, nullptr, nullptr, 0), Error::Exception);
    PART_close_all();
}
