/*
 * Checks what a start-up has left in the host. One function walks the objects of partition 0 and
 * counts those of a class; the other reads the registration lists and compares their sizes and
 * chosen positions, so a missing or doubled entry fails. Both only read the host's state, so a
 * test can call them again after each start-up step and expect the same lists.
 */
#include "startup_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/rule_registry.h"

using namespace Vemo;

namespace StartupChecks {

std::size_t CountObjects(int classId) {
    std::size_t n = 0;
    for (OM::Object* o : OM::OM_ask_partition_objects(0))
        if (o->GetClassId() == classId) ++n;
    return n;
}

// The ASSERT checks return from this function only; the calling test goes on after a failure.
void ExpectRegisteredOnce() {
    std::vector<std::string> tokens = Debug::AskRegistrations();
    // The plate preparation's two flags, registered by its class when the
    // class is initialised (which may come after the module's own start),
    // never twice; the load entry's own tokens keep their order.
    for (const char* flag : {"performance_Ship_FLAT_PATTERN", "performance_Ship_FLAT_PATTERN_ApplyFeature"}) {
        EXPECT_LE(std::count(tokens.begin(), tokens.end(), flag), 1) << flag;
        // Taken out of the copy so that the size and positions below hold whether or not the flags
        // are registered yet, and wherever they stand.
        tokens.erase(std::remove(tokens.begin(), tokens.end(), flag), tokens.end());
    }
    ASSERT_EQ(tokens.size(), 23u);
    EXPECT_EQ(tokens[2], "Ship_PlateChamfer");
    EXPECT_EQ(tokens[22], "Ship_PlateChamfer");
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "Ship_PlateChamfer"), 2);

    std::vector<std::string> classes = Rule::AskExcludedClassRegistrations();
    // Fatal because the positions read below, up to 213, need a list of this size.
    ASSERT_EQ(classes.size(), 223u);
    EXPECT_EQ(classes.front(), "orvo_ship_attribute");
    EXPECT_EQ(classes.back(), "orvo_ship_component");
    // Names the table holds twice are registered twice, at their places.
    struct Twice {
        const char* name;
        std::size_t first, second;
    } twice[] = {{"orvo_ship_bead_dornwick", 2, 4},
                 {"orvo_ship_profile_cutout_04", 190, 195},
                 {"orvo_ship_profile_cutout_sub_01", 191, 196},
                 {"orvo_ship_support_02", 200, 212},
                 {"orvo_ship_weld_along_edge_02", 202, 213}};
    for (const Twice& t : twice) {
        EXPECT_EQ(std::count(classes.begin(), classes.end(), t.name), 2) << t.name;
        EXPECT_EQ(classes[t.first], t.name);
        EXPECT_EQ(classes[t.second], t.name);
    }
    EXPECT_EQ(Rule::AskExcludedAppDirs().size(), 1u);

    std::size_t entries = 0;
    for (const FMI_registration_s& r : FMI_ask_registrations())
        if (r.classId == Ship::FeatureParmsClassId) ++entries;
    EXPECT_EQ(entries, 24u);
    EXPECT_EQ(RM_ask_type_class_mapping(53, 80), Ship::BodyRefClassId);
    EXPECT_TRUE(ERROR_has_message(3686421));
}

}  // namespace StartupChecks
