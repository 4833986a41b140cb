// The example journal of shell templates and reference lines replayed on a
// new part, saved and reopened, as the tests of what it makes need it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ship/no/ind/core/ship_init.h"
#include "vemo/journal.h"
#include "vemo/part.h"

namespace keelform_test {

// The part at `name` in the test folder made by the journal, saved, and
// opened again as the work part; null (and a failure) when the journal fails.
inline Vemo::PART_part* ReopenedShellTemplatesExample(const std::string& name) {
    using namespace Vemo;
    KEELFORM_init_zanqkun();
    PART_close_all();
    const std::string path = ::testing::TempDir() + name;
    std::remove(path.c_str());
    CONTEXT_set_work_part(PART_create_part(path, PART_UNITS_METRIC));
    Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/shell_templates.jou");
    EXPECT_EQ(0, r.code) << r.message;
    if (r.code) return nullptr;
    PART_save(CONTEXT_ask_work_part());
    PART_close_all();
    PART_part* part = PART_open(path);
    if (part) CONTEXT_set_work_part(part);
    return part;
}

}  // namespace keelform_test
