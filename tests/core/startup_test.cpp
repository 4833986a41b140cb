// Start-up when the host calls the load entry, possibly several times: one
// root, one context, every registration once. In a process where nothing
// started the module before.
#include <gtest/gtest.h>

#include <algorithm>

#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "startup_checks.h"
#include "fresh_process.h"
#include "vemo/part.h"

using namespace Vemo;

TEST(Startup, TheLoadEntryCalledTwiceMakesOneRootOneContextAndRegistersOnce) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    KEELFORM_init_zanqkun();
    KEELFORM_init_zanqkun();
    EXPECT_EQ(StartupChecks::CountObjects(Ship::ModuleRootClassId), 1u);
    EXPECT_EQ(StartupChecks::CountObjects(Ship::ContextClassId), 1u);
    auto* root = static_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(OM::OM_is_root_object(root));
    Ship::Context* context = root->GetShipContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetSystemName().str(), "System001");
    EXPECT_EQ(context->GetContainerPart(), nullptr);
    StartupChecks::ExpectRegisteredOnce();
}
