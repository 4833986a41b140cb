// Every example journal run by the command-line host as the README and its
// header show it, recorded, and the recording replayed by the host on a
// fresh part in a folder of its own: each part the replay saves holds what
// the example's own run saved (features, bodies, datum planes). Each run has
// a folder laid out like the top of the source tree, with a copy of the
// examples (some write beside what they read) and the inputs the helper
// programs write, so no run writes into the source tree; a run writes
// nothing outside build/ there, and a helper names every file it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app_support.h"
#include "part_compare.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/part.h"

namespace fs = std::filesystem;

namespace {

// A step that lays out a run's folder before the journal runs.
struct Step {
    enum Kind { FOLDER, HELPER, PART_OF } kind;
    std::string what;  // the helper program, or the example whose saved part is copied
    std::string from;  // that example's part
    std::string to;    // the folder made, the helper's argument, or where the part goes
};

Step Folder(const char* folder) { return {Step::FOLDER, "", "", folder}; }
Step Helper(const char* program, const char* argument) { return {Step::HELPER, program, "", argument}; }
Step Registration() { return Helper(MAKE_SHIP_REGISTRATION, "build/examples/ship_registration.xlsx"); }
// The part the grid journal saves, where a later journal starts.
Step GridPart(const std::string& to) { return {Step::PART_OF, "ship_grid", "build/examples/ship_grid.prt", to}; }

struct Example {
    std::string name;  // examples/<name>.jou
    std::string part;  // --part, from the folder the example runs in
    std::map<std::string, std::string> env;  // paths from the folder the example runs in
    std::vector<Step> steps;
    bool legacy = false;   // runs with the earlier build's library beside the module
    std::string cwd = "";  // the folder the example runs in, from the top ("" the top itself)
};

const std::string kGridDefaults = "examples/ship_grid.defaults";

// The folder an example runs in, from the top, and the way back up.
fs::path RunFolder(const fs::path& top, const Example& example) { return top / example.cwd; }
std::string UpToTheTop(const Example& example) {
    std::string up;
    for (const auto& step : fs::path(example.cwd))
        if (!step.empty() && step != ".") up += "../";
    return up;
}

// The examples as the README and their headers run them.
const std::vector<Example>& Examples() {
    static const std::vector<Example> examples = {
        {"brackets", "build/examples/brackets.prt", {}, {}},
        {"cutouts",
         "build/examples/cutouts/cutouts.prt",
         {{"KEELFORM_DEFAULTS", "examples/cutouts.defaults"}, {"KEELFORM_EXAMPLE_DIR", "build/examples/cutouts"}},
         {Folder("build/examples/cutouts"), Helper(MAKE_CUTOUTS_EXAMPLE, "build/examples/cutouts")}},
        {"cutting_output",
         "build/examples/cutting_output.prt",
         {{"KEELFORM_DEFAULTS", kGridDefaults}, {"RAREVIRE_CONFIG_DIR", "examples/cutting_config"}},
         {Registration()}},
        {"end_cut",
         "build/examples/end_cut.prt",
         {{"KEELFORM_DEFAULTS", "examples/end_cut.defaults"}, {"KEELFORM_EXAMPLE_DIR", "build/examples"}},
         {Helper(MAKE_ENDCUT_EXAMPLE, "build/examples"),
          {Step::PART_OF, "end_cut_bar", "build/examples/flat_bar.prt", "build/examples/end_cut.prt"}}},
        {"end_cut_bar", "build/examples/flat_bar.prt", {}, {}},
        {"excess_material",
         "build/examples/excess_material.prt",
         {{"KEELFORM_DEFAULTS", "examples/excess_material.defaults"}, {"KEELFORM_RULE_PATH", "examples/yard_rules"}},
         {}},
        {"first_part", "build/examples/first_part.prt", {}, {}},
        {"insulation",
         "build/examples/insulation.prt",
         {{"KEELFORM_DEFAULTS", "examples/insulation.defaults"}},
         {Registration()}},
        {"inverse_bending",
         "build/examples/inverse_bending.prt",
         {{"KEELFORM_DEFAULTS", kGridDefaults}, {"RAREVIRE_CONFIG_DIR", "examples/mfg_config"}},
         {Registration()}},
        {"legacy_grid",
         "build/examples/legacy_grid.prt",
         {{"KEELFORM_RULE_PATH", "examples/legacy_rules"}},
         {},
         true},
        {"legacy_grid_convert",
         "build/examples/legacy_grid.prt",
         {{"KEELFORM_RULE_PATH", "examples/legacy_rules"}},
         {{Step::PART_OF, "legacy_grid", "build/examples/legacy_grid.prt", "build/examples/legacy_grid.prt"}}},
        // The journal writes its component parts where it runs.
        {"marking_lines",
         "marking_lines.prt",
         {{"KEELFORM_DEFAULTS", "../../../examples/marking_lines.defaults"}},
         {},
         false,
         "build/examples/marking_lines"},
        {"mfg_lines",
         "build/examples/mfg_lines.prt",
         {{"RAREVIRE_CONFIG_DIR", "examples/mfg_config"}},
         {{Step::PART_OF, "stiffened_plate", "build/examples/stiffened_plate.prt", "build/examples/mfg_lines.prt"}}},
        {"mfg_switch",
         "build/examples/mfg_switch.prt",
         {{"KEELFORM_DEFAULTS", kGridDefaults}, {"RAREVIRE_CONFIG_DIR", "examples/mfg_config"}},
         {Registration()}},
        {"older_end_cut", "build/examples/older_end_cut.prt", {}, {}},
        {"pillar",
         "build/examples/pillar.prt",
         {{"KEELFORM_DEFAULTS", kGridDefaults}},
         {Registration(), GridPart("build/examples/pillar.prt")}},
        {"pillar_system",
         "build/examples/pillar_system.prt",
         {{"KEELFORM_DEFAULTS", kGridDefaults}},
         {Registration(), GridPart("build/examples/pillar_system.prt")}},
        {"plate_preparation",
         "build/examples/plate_preparation.prt",
         {{"KEELFORM_DEFAULTS", kGridDefaults}, {"RAREVIRE_CONFIG_DIR", "examples/mfg_config"}},
         {Registration()}},
        {"profile", "build/examples/profile.prt", {}, {}},
        {"qualify_and_copy",
         "l_section.prt",
         {{"KEELFORM_DEFAULTS", "../../../examples/qualify_sketch.defaults"}, {"KEELFORM_EXAMPLE_DIR", "."}},
         {Helper(MAKE_QUALIFY_EXAMPLE, ".")},
         false,
         "build/examples/qualify"},
        {"rules", "build/examples/rules.prt", {}, {}},
        // The deck's defaults name the registration workbook the grid's run
        // made beside the grid part.
        {"seams",
         "build/examples/seams.prt",
         {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}},
         {Registration(), GridPart("build/examples/seams.prt")}},
        {"shell_expansion", "build/examples/shell_expansion.prt", {}, {}},
        {"shell_templates", "build/examples/shell_templates.prt", {}, {}},
        {"ship_functions", "build/examples/ship_functions.prt", {{"KEELFORM_RULE_PATH", "examples"}}, {}},
        {"ship_grid", "build/examples/ship_grid.prt", {{"KEELFORM_DEFAULTS", kGridDefaults}}, {Registration()}},
        {"ship_section", "build/examples/ship_section.prt", {}, {}},
        {"split_panel", "build/examples/split_panel.prt", {{"KEELFORM_DEFAULTS", kGridDefaults}}, {Registration()}},
        {"standard_part",
         "standard_part.prt",
         {{"KEELFORM_DEFAULTS", "../../../examples/standard_part.defaults"}, {"KEELFORM_EXAMPLE_DIR", "."}},
         {Helper(MAKE_STDPART_EXAMPLE, ".")},
         false,
         "build/examples/stdpart"},
        {"steel_cuts", "build/examples/steel_cuts.prt", {}, {}},
        {"steel_cuts_weld_collar", "build/examples/steel_cuts_weld_collar.prt", {}, {}},
        {"stiffened_plate", "build/examples/stiffened_plate.prt", {}, {}},
        {"steel_support",
         "build/examples/steel_support.prt",
         {{"KEELFORM_DEFAULTS", "examples/steel_support.defaults"}, {"RAREVIRE_CONFIG_DIR", "examples/support_config"}},
         {Registration(), GridPart("build/examples/steel_support.prt")}},
        {"update_library",
         "build/examples/library_user.prt",
         {{"KEELFORM_EXAMPLE_DIR", "build/examples"}},
         {Helper(MAKE_EXAMPLE_LIBRARY, "build/examples/profile_library.prt")}},
        {"whole_deck",
         "build/examples/whole_deck.prt",
         {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}},
         {Registration(), GridPart("build/examples/whole_deck.prt")}},
    };
    return examples;
}

// A failing case is named by its example, not by its bytes.
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

const Example* FindExample(const std::string& name) {
    for (const Example& e : Examples())
        if (e.name == name) return &e;
    return nullptr;
}

std::string ShowRun(const AppTest::Outcome& r) { return r.out + r.err; }

class ExampleReplay : public ::testing::TestWithParam<Example> {
protected:
    void SetUp() override { KEELFORM_init_zanqkun(); }
    void TearDown() override { PART_close_all(); }

    // The files under the folder, by their path in it; the copy of the
    // examples is not the run's.
    static std::vector<std::string> FilesUnder(const fs::path& folder, const char* extension = nullptr) {
        std::vector<std::string> files;
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path relative = fs::relative(it->path(), folder);
            if (relative == "examples") {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file() && (!extension || it->path().extension() == extension))
                files.push_back(relative.string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // A new folder laid out like the top of the source tree, with a copy of
    // the examples and what the example's steps put there. A helper names
    // every file it writes.
    static void LayOut(const fs::path& folder, const Example& example) {
        fs::remove_all(folder);
        fs::create_directories(folder / "build" / "examples");
        fs::create_directories(RunFolder(folder, example));
        fs::copy(KEELFORM_EXAMPLES, folder / "examples", fs::copy_options::recursive);
        for (const Step& step : example.steps) {
            if (step.kind == Step::FOLDER) {
                fs::create_directories(folder / step.to);
            } else if (step.kind == Step::HELPER) {
                const std::vector<std::string> before = FilesUnder(folder);
                const AppTest::Outcome r = AppTest::run(step.what, {step.to}, {}, RunFolder(folder, example).string());
                ASSERT_EQ(r.rc, 0) << step.what << " " << step.to << ": " << ShowRun(r);
                for (const std::string& file : FilesUnder(folder)) {
                    if (std::binary_search(before.begin(), before.end(), file)) continue;
                    EXPECT_NE(r.out.find(fs::path(file).filename().string()), std::string::npos)
                        << step.what << " wrote " << file << " and did not say so: " << r.out;
                }
            } else {
                const fs::path made = SavedPartOf(step.what, step.from);
                ASSERT_FALSE(made.empty());
                fs::copy_file(made, folder / step.to, fs::copy_options::overwrite_existing);
            }
        }
    }

    // The arguments of a run of the journal, a path from the folder the
    // example runs in.
    static std::vector<std::string> Run(const Example& example, const std::string& journal,
                                        const std::vector<std::string>& more) {
        std::vector<std::string> args;
        if (example.legacy) args = {"--with", KEELFORM_LEGACY};
        args.insert(args.end(), {"run", journal, "--part", example.part});
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // The part an example's own run saved: the example runs once per test
    // program, in a folder kept for the program's life.
    static fs::path SavedPartOf(const std::string& name, const std::string& part) {
        static std::map<std::string, fs::path> made;
        auto it = made.find(name);
        if (it != made.end()) return it->second / part;
        const Example* example = FindExample(name);
        if (!example) {
            ADD_FAILURE() << "no example " << name;
            return {};
        }
        const fs::path folder = fs::path(::testing::TempDir()) / ("example_made_" + name);
        LayOut(folder, *example);
        const AppTest::Outcome r =
            AppTest::run(KEELFORM_APP, Run(*example, UpToTheTop(*example) + "examples/" + name + ".jou", {}),
                         example->env, RunFolder(folder, *example).string());
        if (r.rc != 0) {
            ADD_FAILURE() << name << ": " << ShowRun(r);
            return {};
        }
        made[name] = folder;
        return folder / part;
    }
};

TEST_P(ExampleReplay, ARecordingReplaysOnAFreshPartToTheSameParts) {
    const Example& example = GetParam();
    const fs::path base = fs::path(::testing::TempDir()) / ("example_replay_" + example.name);
    const fs::path native = base / "run", replay = base / "replay", recording = base / "recorded.jou";
    fs::remove_all(base);
    ASSERT_NO_FATAL_FAILURE(LayOut(native, example));
    ASSERT_NO_FATAL_FAILURE(LayOut(replay, example));

    const AppTest::Outcome first = AppTest::run(
        KEELFORM_APP,
        Run(example, UpToTheTop(example) + "examples/" + example.name + ".jou", {"--record", recording.string()}),
        example.env, RunFolder(native, example).string());
    ASSERT_EQ(first.rc, 0) << ShowRun(first);
    // What the run writes stays in build/: the top of a checkout holds the
    // sources only.
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(native))
        if (entry.path().filename() != "examples" && entry.path().filename() != "build")
            outside.push_back(entry.path().filename().string());
    EXPECT_EQ(outside, std::vector<std::string>{}) << "written outside build/";
    const AppTest::Outcome second = AppTest::run(KEELFORM_APP, Run(example, recording.string(), {}), example.env,
                                                 RunFolder(replay, example).string());
    ASSERT_EQ(second.rc, 0) << ShowRun(second) << "\nthe recording:\n" << AppTest::slurp(recording.string());

    const std::vector<std::string> parts = FilesUnder(native, ".prt");
    ASSERT_EQ(FilesUnder(replay, ".prt"), parts);
    const std::string part = (fs::path(example.cwd) / example.part).lexically_normal().string();
    ASSERT_NE(std::find(parts.begin(), parts.end(), part), parts.end()) << part;
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(keelform_test::SameParts(keelform_test::ReadSavedPart((native / part).string()),
                                             keelform_test::ReadSavedPart((replay / part).string())));
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleReplay, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<Example>& info) { return info.param.name; });

// Each example journal of the source tree is run above.
TEST(ExampleJournals, EveryExampleIsReplayed) {
    std::vector<std::string> found, run;
    for (const auto& entry : fs::directory_iterator(KEELFORM_EXAMPLES))
        if (entry.path().extension() == ".jou") found.push_back(entry.path().stem().string());
    for (const Example& e : Examples()) run.push_back(e.name);
    std::sort(found.begin(), found.end());
    std::sort(run.begin(), run.end());
    EXPECT_EQ(found, run);
}

}  // namespace
