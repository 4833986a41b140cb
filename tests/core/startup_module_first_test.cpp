// Start-up when the module initialisation runs before the load entry, in a
// process where nothing has started the module.
#include <gtest/gtest.h>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "startup_checks.h"
#include "fresh_process.h"
#include "vemo/part.h"

using namespace Vemo;

TEST(StartupModuleFirst, ModuleInitialisationFirstLeavesTheRootToTheLoadEntry) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    SHIP_init_module();
    StartupChecks::ExpectRegisteredOnce();
    EXPECT_EQ(Part::AskShipModuleRoot(), nullptr);
    EXPECT_EQ(StartupChecks::CountObjects(Ship::ContextClassId), 0u);
    KEELFORM_init_zanqkun();
    EXPECT_NE(Part::AskShipModuleRoot(), nullptr);
    EXPECT_EQ(StartupChecks::CountObjects(Ship::ModuleRootClassId), 1u);
    EXPECT_EQ(StartupChecks::CountObjects(Ship::ContextClassId), 1u);
    StartupChecks::ExpectRegisteredOnce();
}
