// A scratch folder laid out like the top of the source tree, in which the
// example journals replay as keelform runs them there: `examples` links to
// the source tree's examples, `build/examples` holds the section
// registration workbook the example defaults name, and the test runs in the
// folder with the example's customer defaults. The including test defines
// KEELFORM_EXAMPLES_DIR and KEELFORM_MAKE_REGISTRATION.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "plate_fixtures.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ShipDesignPreferences.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/env.h"
#include "vemo/journal.h"
#include "vemo/part.h"

namespace PlateFx {

class ExampleFolder : public ::testing::Test {
protected:
    // `defaults` is the name of the example's defaults file, `name` the
    // folder's.
    void Enter(const char* defaults, const std::string& name) {
        setenv("KEELFORM_DEFAULTS", (std::string(KEELFORM_EXAMPLES_DIR) + "/" + defaults).c_str(), 1);
        PMAN_reset();
        KEELFORM_init_zanqkun();
        PART_close_all();
        // A run reads the display preferences once, from its own defaults:
        // the table an earlier test of this process read is not this run's.
        SHIP_BASICDESIGN_PreferenceReset();
        m_folder = ::testing::TempDir() + name + "_" + std::to_string(::getpid());
        ASSERT_EQ(std::system(("rm -rf '" + m_folder + "' && mkdir -p '" + m_folder + "/build/examples' && ln -s '" +
                               KEELFORM_EXAMPLES_DIR + "' '" + m_folder + "/examples' && '" +
                               KEELFORM_MAKE_REGISTRATION + "' '" + m_folder +
                               "/build/examples/ship_registration.xlsx' >/dev/null")
                                  .c_str()),
                  0);
        // Updates read the registration the defaults name from the folder
        // too.
        ASSERT_NE(getcwd(m_before, sizeof m_before), nullptr);
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
    }
    // The part the grid journal saves, made as the README makes it, copied
    // to build/examples/<copy> in the folder: where a later example journal
    // starts.
    void CopyGridPart(const std::string& copy) {
        NewPart(m_folder + "/build/examples/ship_grid.prt");
        const Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/ship_grid.jou");
        ASSERT_EQ(r.code, 0) << r.message;
        PART_save(CONTEXT_ask_work_part());
        PART_close_all();
        ASSERT_EQ(std::system(("cp build/examples/ship_grid.prt build/examples/" + copy).c_str()), 0);
    }
    void TearDown() override {
        PART_close_all();
        unsetenv("KEELFORM_DEFAULTS");
        PMAN_reset();
        EXPECT_EQ(chdir(m_before), 0);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    std::string m_folder;
    char m_before[4096] = {0};
};

}  // namespace PlateFx
