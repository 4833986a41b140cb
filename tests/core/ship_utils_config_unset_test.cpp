// The configuration folder as the reader finds it: RAREVIRE_CONFIG_DIR is
// translated at the first read that finds it set and kept until a part is
// closed; while it is not set, every read asks again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ship/no/ind/core/ship_utils_config.h"
#include "ship_fixture.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

std::string componentType() {
    char* v = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "COMPONENT_TYPE");
    EXPECT_NE(v, nullptr);
    std::string s = v ? v : "";
    SM_free(v);
    return s;
}

// A part opened and closed: the path every closed part takes.
void closeAPart() {
    ShipFx::NewPart("config_reader");
    PART_close_all();
}

TEST(ShipConfigReaderWithoutFolder, GivesEmptyValuesUntilTheVariableIsSet) {
    unsetenv("RAREVIRE_CONFIG_DIR");
    closeAPart();
    EXPECT_EQ(componentType(), "");
    // A missing variable is asked again on the next read.
    ShipFx::WriteManufacturingConfig("COMPONENT_TYPE PLATE\n");
    EXPECT_EQ(componentType(), "PLATE");
}

TEST(ShipConfigReaderWithoutFolder, TheFolderIsKeptUntilAPartIsClosed) {
    ShipFx::WriteManufacturingConfig("COMPONENT_TYPE PLATE\n");
    closeAPart();
    EXPECT_EQ(componentType(), "PLATE");
    unsetenv("RAREVIRE_CONFIG_DIR");
    EXPECT_EQ(componentType(), "PLATE") << "the folder found first is kept";
    closeAPart();
    EXPECT_EQ(componentType(), "") << "a closed part forgets it";
    ShipFx::ConfigFolder();
    EXPECT_EQ(componentType(), "PLATE");
}

}  // namespace
