// The example journal of the rule functions, replayed on a new part: its
// geometric rules are handed the grid's planes and answer what those planes
// are and where they meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_init.h"
#include "rule_fixtures.h"
#include "vemo/journal.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/text.h"
#include "zr_functions_fixture.h"

namespace {

// The value text of a rule of the example's instance; "error N" for a code.
std::string Evaluated(Vemo::PART_part* part, const char* rule) {
    Vemo::IM::InstanceManager* m = IM_ask_instance_manager(OM_ask_object_tag(part));
    if (!m) return "no manager";
    TEXT_p_t chain = TEXT_create((std::string("root:demo:") + rule + ":").c_str());
    TEXT_s* out = nullptr;
    const int code = KBL_evaluate_rule(m, chain, &out);
    TEXT_free(chain);
    if (code) {
        KBL_clear_error();
        return "error " + std::to_string(code);
    }
    std::string s = out ? TEXT_ask_utf8(out) : "(none)";
    TEXT_free(out);
    return s;
}

TEST(ShipFunctionsExample, GeometricRulesMeasureTheGridsPlanes) {
    setenv("KEELFORM_RULE_PATH", KEELFORM_EXAMPLES_DIR, 1);
    KBL_reload_rule_files();
    void* module = RuleFx::ModuleLibrary();
    ASSERT_NE(module, nullptr);
    ZRK_register_function_library(module);
    KEELFORM_init_zanqkun();  // as keelform starts the module before a journal
    Vemo::PART_part* part = PlateFx::NewPart("ship_functions_example");
    Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/ship_functions.jou");
    EXPECT_EQ(r.code, 0) << r.message;

    // X_MIN: facing +X at x = -500; the value names the plane it measured.
    const std::string datum = Evaluated(part, "x_min_datum");
    ASSERT_EQ(datum.rfind("{vector(", 0), 0u) << datum;
    EXPECT_NE(datum.find(Evaluated(part, "x_min")), std::string::npos) << datum;
    const std::vector<double> d = ZrFx::Numbers(datum.substr(0, datum.find("hostpointer")));
    ASSERT_EQ(d.size(), 6u) << datum;
    EXPECT_NEAR(d[0], 1, 1e-12);
    EXPECT_NEAR(d[1], 0, 1e-12);
    EXPECT_NEAR(d[2], 0, 1e-12);
    EXPECT_NEAR(d[3], -500, 500e-9);
    // X_MIN and Z_MAX meet along Y at x = -500, z = 2500; the heel nearest
    // the origin, and the planes' normals.
    const std::vector<double> h = ZrFx::Numbers(Evaluated(part, "heel"));
    ASSERT_EQ(h.size(), 12u);
    const double expected[12] = {-500, 0, 2500, 0, h[4] < 0 ? -1.0 : 1.0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(h[i], expected[i], 1e-9 * (1 + std::abs(expected[i]))) << i;
    EXPECT_EQ(Evaluated(part, "parallel"), "true");
    EXPECT_EQ(Evaluated(part, "filled"), "true");

    PART_close_all();
    ZRK_unregister_function_library(module);
    unsetenv("KEELFORM_RULE_PATH");
    KBL_reload_rule_files();
}

}  // namespace
