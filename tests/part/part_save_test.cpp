// Saving parts: what a save finds at its target and leaves there, the names it
// refuses, the permissions it keeps, two sessions saving one part at once,
// failures that name the folder and the reason, and the part files the
// session's outputs never take the place of.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "error_code.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "vemo/object.h"
#include "vemo/assy_options.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/output_file.h"
#include "vemo/part.h"
#include "vemo/part_unload.h"

using namespace Vemo;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What is at a path, to compare before and after: the kind of file and its
// permissions, a file's bytes, a link's target, a folder's entries.
std::string snapshot(const fs::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    std::ostringstream out;
    out << "mode " << std::oct << st.st_mode << std::dec;
    if (S_ISLNK(st.st_mode)) out << " link to " << fs::read_symlink(path);
    if (S_ISREG(st.st_mode)) out << " bytes " << readBytes(path);
    if (S_ISDIR(st.st_mode)) {
        std::vector<fs::path> entries{fs::directory_iterator(path), fs::directory_iterator()};
        std::sort(entries.begin(), entries.end());
        for (const fs::path& e : entries) out << " [" << e.filename() << " " << snapshot(e) << "]";
    }
    return out.str();
}

void sql(const fs::path& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

struct Failure {
    int code = 0;
    std::string text;
};

Failure failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return {e.askCode(), e.askText()};
    }
    return {};
}

// A forked copy of this session running `work`, which reports a text.
class Child {
public:
    explicit Child(const std::function<std::string()>& work) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            std::string report = work();
            ssize_t written = ::write(fds[1], report.data(), report.size());
            ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
        }
        ::close(fds[1]);
        m_read = fds[0];
    }
    // The child's report; `finished` tells whether it ran to its end.
    std::string Finish(bool* finished) {
        std::string report;
        char buffer[512];
        for (ssize_t n; m_read >= 0 && (n = ::read(m_read, buffer, sizeof buffer)) > 0;) report.append(buffer, n);
        if (m_read >= 0) ::close(m_read);
        int status = 0;
        *finished = m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return report;
    }

private:
    pid_t m_pid = -1;
    int m_read = -1;
};

// Each test has a folder of its own holding "hull.prt", a saved part with
// expressions, loaded as the work part.
class PartSave : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        dir = fs::path(::testing::TempDir()) / ("part_save_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        hull = (dir / "hull.prt").string();
        part = PART_create_part(hull.c_str(), PART_UNITS_METRIC);
        addExpressions(3);
        PART_save(part);
    }
    void TearDown() override {
        PART_close_all();
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    void addExpressions(int count) {
        for (int i = 0; i < count; ++i) {
            std::string name = "x" + std::to_string(m_expressions++);
            EXP_create_exp(OM_ask_object_tag(part), name.c_str(), "25", nullptr);
        }
    }
    std::size_t expressionCount(PART_part* p) const { return OBJ_ask_objects_of_type(p, OBJ_TYPE_EXPRESSION).size(); }

    fs::path dir;
    std::string hull;
    PART_part* part = nullptr;

private:
    int m_expressions = 0;
};

TEST_F(PartSave, WhatIsNotAWritablePartFileStaysAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int code;
        const char* mentions;
    };
    auto text = [](const char* bytes) {
        return [bytes](const fs::path& p) { std::ofstream(p, std::ios::binary) << bytes; };
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, PART_ERR_NOT_A_PART_FILE,
         "it is a FIFO"},
        {"symbolic link to a part file",
         [&](const fs::path& p) {
             fs::copy_file(hull, dir / "linked.prt");
             fs::create_symlink("linked.prt", p);
         },
         PART_ERR_NOT_A_PART_FILE, "it is a symbolic link"},
        {"dangling symbolic link", [](const fs::path& p) { fs::create_symlink("absent.prt", p); },
         PART_ERR_NOT_A_PART_FILE, "it is a symbolic link"},
        {"folder",
         [&](const fs::path& p) {
             fs::create_directory(p);
             text("kept")(p / "inside.txt");
         },
         PART_ERR_NOT_A_PART_FILE, "it is a folder"},
        {"read-only part file",
         [&](const fs::path& p) {
             fs::copy_file(hull, p);
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
         },
         PART_ERR_READ_ONLY, "it is read-only"},
        {"text file", text("frame 12 at 7200 mm\n"), PART_ERR_NOT_A_PART_FILE, "it is not a part file"},
        {"empty file", text(""), PART_ERR_NOT_A_PART_FILE, "it is not a part file"},
        {"database that is no part file", [](const fs::path& p) { sql(p, "CREATE TABLE meta(key, value);"); },
         PART_ERR_NOT_A_PART_FILE, "it is not a part file"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path target = dir / ("target" + std::to_string(n++) + ".prt");
        c.make(target);
        std::string before = snapshot(dir);
        Failure f = failureOf([&] { PART_save_as(part, target.c_str()); });
        EXPECT_EQ(f.code, c.code) << f.text;
        EXPECT_NE(f.text.find(target.string()), std::string::npos) << f.text;
        EXPECT_NE(f.text.find(c.mentions), std::string::npos) << f.text;
        EXPECT_TRUE(snapshot(dir) == before) << "what was in the folder changed";
        EXPECT_EQ(PART_ask_filename_of_part(part), hull) << "a refused save keeps the part's file";
    }
    // The part's own file, replaced by something else since it was read.
    fs::remove(hull);
    ASSERT_EQ(::mkfifo(hull.c_str(), 0644), 0);
    std::string before = snapshot(dir);
    EXPECT_EQ(CodeOf([&] { PART_save(part); }), PART_ERR_NOT_A_PART_FILE);
    EXPECT_TRUE(snapshot(dir) == before) << "what was in the folder changed";
}

TEST_F(PartSave, NamesWithControlCharactersAreRefusedNotCut) {
    const struct {
        const char* what;
        std::string leaf;
        const char* shown;
    } names[] = {
        {"NUL", std::string("cut\0tail.prt", 12), "cut\\x00tail.prt"},
        {"line feed", "cut\ntail.prt", "cut\\x0atail.prt"},
        {"escape", "cut\x1btail.prt", "cut\\x1btail.prt"},
        {"delete", "cut\x7ftail.prt", "cut\\x7ftail.prt"},
        {"C1 next line", "cut\xc2\x85tail.prt", "cut\\xc2\\x85tail.prt"},
    };
    // The C string forms cannot carry a NUL: they run for the other names.
    const struct {
        const char* what;
        bool cString;
        std::function<Failure(const std::string&)> call;
    } forms[] = {
        {"save as", false, [&](const std::string& n) { return failureOf([&] { PART_save_as(part, n); }); }},
        {"save as, C string", true, [&](const std::string& n) { return failureOf([&] { PART_save_as(part, n.c_str()); }); }},
        {"new part", false, [](const std::string& n) { return failureOf([&] { PART_create_part(n, PART_UNITS_METRIC); }); }},
        {"new part, C string", true,
         [](const std::string& n) { return failureOf([&] { PART_create_part(n.c_str(), PART_UNITS_METRIC); }); }},
        {"open", false, [](const std::string& n) { return failureOf([&] { PART_open(n); }); }},
        {"open, C string", true, [](const std::string& n) { return failureOf([&] { PART_open(n.c_str()); }); }},
        {"journal", false,
         [](const std::string& n) {
             std::string quoted;
             for (char ch : n) quoted += ch == '\n' ? std::string("\\n") : std::string(1, ch);
             Journal::ReplayResult r =
                 Journal::ReplayText("@session.SavePartAs(filename=\"" + quoted + "\")\n", "names.jou");
             return Failure{r.code, r.message};
         }},
    };
    std::string before = snapshot(dir);
    for (const auto& name : names) {
        std::string path = (dir / name.leaf).string();
        for (const auto& form : forms) {
            if (form.cString && name.leaf.find('\0') != std::string::npos) continue;
            SCOPED_TRACE(std::string(name.what) + ", " + form.what);
            Failure f = form.call(path);
            // A journal line cannot hold a NUL at all: the reader refuses it
            // before the name reaches the part service.
            if (std::string(form.what) == "journal" && name.leaf.find('\0') != std::string::npos) {
                EXPECT_EQ(f.code, JAM_ERR_JOURNAL_SYNTAX) << f.text;
                EXPECT_NE(f.text.find("NUL"), std::string::npos) << f.text;
            } else {
                EXPECT_EQ(f.code, PART_ERR_BAD_FILE_NAME) << f.text;
                EXPECT_NE(f.text.find(name.shown), std::string::npos) << f.text;
            }
            EXPECT_TRUE(snapshot(dir) == before) << "what was in the folder changed";
            EXPECT_EQ(PART_ask_loaded_parts(), std::vector<PART_part*>{part});
            EXPECT_EQ(PART_ask_filename_of_part(part), hull);
        }
    }
}

TEST_F(PartSave, APartFileKeepsItsPermissionsAndANewOneGetsTheUsualOnes) {
    ::chmod(hull.c_str(), 0640);
    addExpressions(2);
    PART_save(part);
    struct stat st;
    ASSERT_EQ(::stat(hull.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file, in a folder reached through a symbolic link, and saved over.
    fs::create_directory(dir / "real");
    fs::create_directory_symlink("real", dir / "linked");
    mode_t mask = ::umask(0);
    ::umask(mask);
    std::string fresh = (dir / "linked" / "fresh.prt").string();
    PART_save_as(part, fresh.c_str());
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u & ~mask);
    addExpressions(1);
    PART_save(part);
    EXPECT_TRUE(fs::is_regular_file(dir / "real" / "fresh.prt"));

    PART_close_all();
    EXPECT_EQ(expressionCount(PART_open(hull.c_str())), 5u);
    EXPECT_EQ(expressionCount(PART_open(fresh.c_str())), 6u);
}

TEST_F(PartSave, TwoSessionsSavingOnePartAtOnceEachLeaveAWholeFile) {
    // Big enough that the two sessions' saves overlap.
    addExpressions(2000);
    const int saves = 15;
    auto saveRepeatedly = [&]() -> std::string {
        for (int i = 0; i < saves; ++i) {
            Failure f = failureOf([&] { PART_save(part); });
            if (f.code) return f.text;
        }
        return "";
    };
    // The other session: a copy of this one, saving the same part.
    Child other(saveRepeatedly);
    std::string mine = saveRepeatedly();
    bool finished = false;
    std::string theirs = other.Finish(&finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(theirs, "");
    EXPECT_EQ(mine, "");

    PART_close_all();
    EXPECT_EQ(snapshot(dir).find(".saving"), std::string::npos) << "no temporary file is left";
    EXPECT_EQ(expressionCount(PART_open(hull.c_str())), 2003u);
}

// A save killed before it renamed or removed its temporary file leaves it
// behind; the next save of that part removes it, and nothing else.
TEST_F(PartSave, TheNextSaveRemovesTheTemporaryFilesOfKilledSavesOfItsPart) {
    // A real one: a save killed while it writes.
    addExpressions(20000);
    std::string left;
    for (int attempt = 0; attempt < 40 && left.empty(); ++attempt) {
        pid_t pid = ::fork();
        if (pid == 0) {
            try {
                for (;;) PART_save(part);
            } catch (...) {
            }
            ::_exit(1);
        }
        // Kill as soon as a temporary file shows, however slowly the child
        // starts (a loaded or instrumented run takes long to get there); it
        // may still rename it first, so the try repeats.
        auto temporaryFile = [&]() -> std::string {
            for (const fs::directory_entry& e : fs::directory_iterator(dir))
                if (e.path().filename().string().rfind("hull.prt.saving-", 0) == 0) return e.path().filename().string();
            return "";
        };
        for (int waited = 0; waited < 30000 && temporaryFile().empty(); ++waited) ::usleep(1000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        left = temporaryFile();
    }
    ASSERT_FALSE(left.empty()) << "no save was killed while it wrote";
    const std::string kept[] = {"hull.prt.saving-notone", "hull.prt.saving-0123456789abcdef0", "other.prt.saving-0123456789abcdef",
                                "hull.prt.savin-0123456789abcdef"};
    for (const std::string& name : kept) std::ofstream(dir / name) << "kept";
    fs::create_directory(dir / "hull.prt.saving-fedcba9876543210");
    std::ofstream(dir / "hull.prt.saving-00000000ffffffff") << "left by another killed save";

    PART_save(part);
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert({"hull.prt", "hull.prt.saving-fedcba9876543210"});
    EXPECT_EQ(names, expected);
    PART_close_all();
    EXPECT_EQ(expressionCount(PART_open(hull.c_str())), 20003u);
}

TEST_F(PartSave, AFolderThatCannotTakeTheFileIsNamedWithTheReason) {
    fs::path missing = dir / "missing";
    Failure f = failureOf([&] { PART_save_as(part, (missing / "a.prt").c_str()); });
    EXPECT_EQ(f.code, PART_ERR_WRITE);
    EXPECT_NE(f.text.find("folder " + missing.string() + ": " + std::strerror(ENOENT)), std::string::npos) << f.text;

    // A folder this user may not write: the save runs in a child process
    // that is not the superuser, for whom no folder would be read-only.
    fs::path locked = dir / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
    Child child([&]() -> std::string {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "still the superuser";
        Failure f = failureOf([&] { PART_save_as(part, (locked / "a.prt").c_str()); });
        return std::to_string(f.code) + " " + f.text;
    });
    bool finished = false;
    std::string report = child.Finish(&finished);
    ASSERT_TRUE(finished);
    EXPECT_EQ(report.rfind(std::to_string(PART_ERR_WRITE) + " ", 0), 0u) << report;
    EXPECT_NE(report.find("folder " + locked.string() + ": " + std::strerror(EACCES)), std::string::npos) << report;
    EXPECT_TRUE(fs::is_empty(locked));
}

// A part has unsaved changes while it holds what its file does not.
TEST_F(PartSave, APartHasUnsavedChangesUntilItsFileHoldsThem) {
    const tag_t tag = OM_ask_object_tag(part);
    auto expression = [&](const char* name) { return EXP_generic_ask_exp_of_var(OM_ask_object_tag(part), name); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool unsaved;
    };
    const Step steps[] = {
        {"saved", [] {}, false},
        {"an expression made", [&] { EXP_create_exp(tag, "made", "1", nullptr); }, true},
        {"saved again", [&] { PART_save(part); }, false},
        {"an expression the file holds changed", [&] { EXP_edit_exp(tag, expression("x0"), "30"); }, true},
        {"saved as another file", [&] { PART_save_as(part, (dir / "copy.prt").c_str()); }, false},
        {"an expression the file holds deleted", [&] { EXP_delete_exp(expression("x1")); }, true},
        {"closed and opened again", [&] {
             PART_close_all();
             part = PART_open(hull.c_str());
         }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(PART_has_unsaved_changes(part), step.unsaved);
    }
}

// An output is refused at every name of a loaded part's file, and only
// while the file is that part's: another spelling, a hard link, a path
// through a linked folder, the file a part not yet saved will write, the
// part's new name once it is saved under another or renamed, a part opened
// again by another name, a name taken from the working folder wherever that
// folder is now.
TEST_F(PartSave, AnOutputNeverTakesThePlaceOfALoadedPartsFileByAnyName) {
    const std::string d = dir.string();
    fs::create_symlink(dir, dir / "linked");
    fs::create_directory(dir / "elsewhere");
    fs::create_hard_link(hull, dir / "hard.prt");
    const std::string startFolder = fs::current_path().string();
    struct WorkingFolder {
        std::string start;
        ~WorkingFolder() { fs::current_path(start); }
    } restore{startFolder};
    auto ofPart = [](const std::string& file) { return "it is the file of the part " + file + " of this session"; };
    const std::string partFile = "it is a part file";
    PART_part* fresh = nullptr;
    int mark = 0;
    struct Check {
        std::string path;
        std::string problem;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Check> checks;
    };
    const Step steps[] = {
        {"saved",
         [] {},
         {{hull, ofPart(hull)},
          {d + "/./hull.prt", ofPart(hull)},
          {d + "/missing/../hull.prt", ofPart(hull)},
          {d + "/linked/hull.prt", ofPart(hull)},
          {d + "/hard.prt", ofPart(hull)},
          {d + "/free.xml", ""}}},
        // A save writes a new file in the old one's place: the link keeps
        // the old file, which is no longer the part's.
        {"saved again", [&] { PART_save(part); }, {{hull, ofPart(hull)}, {d + "/hard.prt", partFile}}},
        {"a part not yet saved",
         [&] { fresh = PART_create_part(d + "/fresh.prt", PART_UNITS_METRIC); },
         {{d + "/fresh.prt", ofPart(d + "/fresh.prt")}, {d + "/linked/fresh.prt", ofPart(d + "/fresh.prt")}}},
        {"saved under another name",
         [&] { PART_save_as(fresh, d + "/kept.prt"); },
         {{d + "/fresh.prt", ""},
          {d + "/kept.prt", ofPart(d + "/kept.prt")},
          {d + "/linked/kept.prt", ofPart(d + "/kept.prt")}}},
        {"renamed",
         [&] { ASSERT_EQ(PART_rename_part(part, (d + "/renamed.prt").c_str()), 0); },
         {{d + "/renamed.prt", ofPart(d + "/renamed.prt")}, {hull, partFile}, {d + "/hard.prt", partFile}}},
        {"unloaded while an undo can bring it back",
         [&] {
             mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "unload");
             PART_unload_single_part_keeping_undo(fresh, false);
         },
         {{d + "/kept.prt", partFile}}},
        {"brought back by the undo",
         [&] {
             UNDO_ZAN_undo_to_mark(mark, nullptr);
             UNDO_ZAN_delete_mark(mark, nullptr);
         },
         {{d + "/kept.prt", ofPart(d + "/kept.prt")}}},
        {"closed", [&] { PART_close(fresh); }, {{d + "/kept.prt", partFile}}},
        {"opened again through the linked folder",
         [&] { PART_open(d + "/linked/kept.prt"); },
         {{d + "/kept.prt", ofPart(d + "/linked/kept.prt")},
          {d + "/linked/kept.prt", ofPart(d + "/linked/kept.prt")}}},
        {"named from the working folder",
         [&] {
             fs::current_path(dir);
             PART_create_part("relative.prt", PART_UNITS_METRIC);
         },
         {{d + "/relative.prt", ofPart("relative.prt")}, {d + "/elsewhere/relative.prt", ""}}},
        {"the working folder changed",
         [&] { fs::current_path(dir / "elsewhere"); },
         {{d + "/relative.prt", ""}, {d + "/elsewhere/relative.prt", ofPart("relative.prt")}}},
    };
    // Any file that is no part's is an earlier output here.
    const OUTPUT_FILE_kind_check_t anyKind = [](int) { return std::string(); };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        for (const Check& check : step.checks) {
            SCOPED_TRACE(check.path);
            EXPECT_EQ(OUTPUT_FILE_ask_problem(check.path.c_str(), anyKind), check.problem);
        }
    }
}

}  // namespace
