// The master body of a reference set among the bodies a rule holds.
#include "plate_fixtures.h"
#include "vemo/part.h"
#include "zr_functions_fixture.h"

namespace {

using ZrAssembly = ZrFx::Functions;

TEST_F(ZrAssembly, TheMasterIsTheMemberOrBecomesTheOnlyMember) {
    tag_t first = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10); });
    tag_t second = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 50, 10, 20); });
    const std::string both = "{" + Ptr(first) + ", " + Ptr(second) + "}";
    // No set of that name anywhere: the first object; nothing made.
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), both}), "1");
    EXPECT_EQ(OCC_find_ref_set_by_name(m_part, "MASTER"), NULL_TAG);
    // No objects: 1, and nothing is read or changed.
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), "{}"}), "1");
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t set = PART_create_ref_set(m_part, "MASTER", origin, identity);
    REFSET_add_members(set, 1, &second);
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), both}), "2");
    // A set without any of them: the first object of its part becomes its only member.
    REFSET_remove_members(set, 1, &second);
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {Str("MASTER"), "{" + Ptr(second) + ", " + Ptr(first) + "}"}),
              "1");
    EXPECT_EQ(REFSET_ask_members(set), std::vector<tag_t>{second});
    EXPECT_EQ(Call("SHIPZR_get_component_master_body", {"3", both}), "1");
}

}  // namespace
