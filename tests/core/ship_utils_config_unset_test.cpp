// The configuration reader before RAREVIRE_CONFIG_DIR is set: a program of
// its own, since the reader keeps the folder once it has found it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ship/no/ind/core/ship_utils_config.h"
#include "ship_fixture.h"
#include "vemo/sm.h"

TEST(ShipConfigReaderWithoutFolder, GivesEmptyValuesUntilTheVariableIsSet) {
    unsetenv("RAREVIRE_CONFIG_DIR");
    char* v = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "COMPONENT_TYPE");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "");
    SM_free(v);
    // A missing variable is asked again on the next read.
    ShipFx::WriteManufacturingConfig("COMPONENT_TYPE PLATE\n");
    v = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "COMPONENT_TYPE");
    EXPECT_STREQ(v, "PLATE");
    SM_free(v);
}
