// While the host checks, the marking-line classes offer the debug tokens of
// their steps when their first objects are made. In a process of its own: the
// classes do this once in a process's life.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/debug.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "fresh_process.h"

using namespace Vemo;

namespace {

TEST(MarkingTokens, RegisteredWhileTheHostChecks) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    ::setenv("KEELFORM_CHECK_LEVEL", "1", 1);
    KEELFORM_init_zanqkun();
    PART_create_part((::testing::TempDir() + "marking_tokens.prt").c_str(), PART_UNITS_METRIC);
    Ship::MarkingLineDesignFactory::Create();
    OM_create_object(Ship::MarkingLineDesignDataClassId);
    ::unsetenv("KEELFORM_CHECK_LEVEL");
    const std::vector<std::string> tokens = Debug::AskRegistrations();
    for (const char* token :
         {"Ship_MARKING_LINE_CreateAttachmentMark", "Ship_MARKING_LINE_CreateMatchMark",
          "performance_Ship_OnStiffener_DoEntitiesIntersect", "performance_Ship_MARKING_LINE_BodiesOnPlate",
          "performance_Ship_MARKING_LINE_CreateLines", "Ship_MARKING_LINE_ValidateInput"})
        EXPECT_EQ(std::count(tokens.begin(), tokens.end(), token), 1) << token;
    PART_close_all();
}

}  // namespace
