// What a run writes besides its part (the frame table a journal asks for,
// the recorded journal, the system log) goes only where no user's file, part
// or journal is lost, and a failure to write it fails the run; geometry that
// cannot be built fails its journal line with a code, never the process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app_support.h"

namespace {

using namespace AppTest;

const char* const kFilesJournal = "$b = Features.ShipCollection(@work).CreateFeaturesToMarkBuilder()\n$b.Destroy()\n";

// A journal that makes the main dimensions and writes the frame table to
// `table` (its line 7), with the records of `config`.
std::string frameTableJournal(const std::string& table, const std::string& config = "") {
    return "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n"
           "$md.Commit()\n"
           "$md.Destroy()\n"
           "$ft = Features.ShipCollection(@work).CreateFrameBarOutBuilder(frameBarOut=null)\n"
           "$ft.ConfigFile = \"" + config + "\"\n"
           "$ft.OutputFile = \"" +
           table +
           "\"\n"
           "$ft.Commit()\n"
           "$ft.Destroy()\n";
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST_F(App, AFrameTableIsNeverWrittenOverTheRunsPartOrJournal) {
    std::string part = path("p.prt");
    ASSERT_EQ(keelform({"run", write("first.jou", kFilesJournal), "--part", part}).rc, 0);
    const std::string partBytes = slurp(part);
    struct Case {
        const char* what;
        std::string table;    // where the journal writes its table
        const char* reason;
    };
    const Case cases[] = {
        {"the run's part", part, "it is the file of the part"},
        {"the journal itself", path("self.jou"), "it is a journal of this session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string journal = write("self.jou", frameTableJournal(c.table));
        Outcome r = keelform({"run", journal, "--part", part});
        EXPECT_EQ(r.rc, 1);
        // The message names the line, the file and the reason.
        EXPECT_NE(r.err.find("self.jou:7:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Cannot write " + c.table + ": " + c.reason), std::string::npos) << r.err;
        EXPECT_EQ(slurp(journal), frameTableJournal(c.table));
        EXPECT_EQ(slurp(part), partBytes);
    }
    // Elsewhere the table is written, and the run goes on to save.
    Outcome r = keelform({"run", write("ok.jou", frameTableJournal(path("frames.xml"))), "--part", part});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(slurp(path("frames.xml")).find("<NewDataSet>"), std::string::npos);
}

// The table's configuration is never the table's place: named for both, or
// the two names swapped, the run fails on the commit's line with the path
// and the reason; the configuration, the earlier table and the part stay
// byte for byte, and the part opens again.
TEST_F(App, AFrameTableIsNeverWrittenOverItsConfiguration) {
    std::string part = path("p.prt");
    const std::string config = write("config.xml", "<CONFIGURATION><TIC_RECORD><NAME>TIC_AFT</NAME></TIC_RECORD>"
                                                   "</CONFIGURATION>\n");
    const std::string table = path("frames.xml");
    ASSERT_EQ(keelform({"run", write("first.jou", frameTableJournal(table, config)), "--part", part}).rc, 0);
    const std::string partBytes = slurp(part), configBytes = slurp(config), tableBytes = slurp(table);
    ASSERT_NE(tableBytes.find("TIC_AFT"), std::string::npos);
    struct Case {
        const char* what;
        std::string config, table;
        const char* reason;
    };
    const Case cases[] = {
        {"one name for both", config, config, "it is read by this commit"},
        {"the names swapped", table, config,
         "it is an XML document of another kind (its root element is CONFIGURATION, not NewDataSet)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The part has its grid: the table alone, committed on line 4.
        const std::string journal = "$ft = Features.ShipCollection(@work).CreateFrameBarOutBuilder(frameBarOut=null)\n"
                                    "$ft.ConfigFile = \"" + c.config + "\"\n"
                                    "$ft.OutputFile = \"" + c.table + "\"\n"
                                    "$ft.Commit()\n"
                                    "$ft.Destroy()\n";
        Outcome r = keelform({"run", write("table.jou", journal), "--part", part});
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find("table.jou:4:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Cannot write " + c.table + ": " + c.reason), std::string::npos) << r.err;
        EXPECT_EQ(slurp(config), configBytes);
        EXPECT_EQ(slurp(table), tableBytes);
        EXPECT_EQ(slurp(part), partBytes);
    }
    EXPECT_EQ(keelform({"run", write("again.jou", kFilesJournal), "--part", part}).rc, 0);
}

// A recording replaces only a journal recorded before, or nothing; any
// other file is left as it was and the run does not start.
TEST_F(App, ARecordingReplacesOnlyAJournalItRecordedBefore) {
    std::string journal = write("j.jou", kFilesJournal);
    ASSERT_EQ(keelform({"run", journal, "--part", path("other.prt")}).rc, 0);
    struct Case {
        const char* what;
        std::string record;
    };
    const Case refused[] = {
        {"another part", path("other.prt")},
        {"a journal written by hand", write("hand.jou", "# keelform journal: my grid\n$x = 1\n")},
        {"a defaults file", write("site.defaults", "PMAN_Ship_Number = 100\n")},
        {"a workbook", write("book.xlsx", std::string("PK\x03\x04 a workbook", 15))},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string before = slurp(c.record);
        Outcome r = keelform({"run", journal, "--part", path("p.prt"), "--record", c.record});
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.record + ": it is not a journal keelform recorded"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(c.record), before);
        EXPECT_FALSE(exists(path("p.prt"))) << "the run went ahead";
    }
    // A recording, recorded again over itself; and an empty file.
    ASSERT_EQ(keelform({"run", journal, "--part", path("a.prt"), "--record", path("rec.jou")}).rc, 0);
    const std::string recorded = slurp(path("rec.jou"));
    ASSERT_EQ(recorded.rfind("# keelform journal\n", 0), 0u) << recorded;
    EXPECT_EQ(keelform({"run", journal, "--part", path("b.prt"), "--record", path("rec.jou")}).rc, 0);
    EXPECT_EQ(slurp(path("rec.jou")), recorded);
    write("empty.jou", "");
    EXPECT_EQ(keelform({"run", journal, "--part", path("c.prt"), "--record", path("empty.jou")}).rc, 0);
    EXPECT_EQ(slurp(path("empty.jou")), recorded);
}

// A disk that fills while the journal is recorded: the run fails, the part
// is not saved, and no truncated journal takes the recording's place.
TEST_F(App, ARecordingThatCannotBeWrittenFailsTheRun) {
    std::string lines;
    for (int i = 0; i < 400; ++i)
        lines += "$b" + std::to_string(i) + " = Features.ShipCollection(@work).CreateFeaturesToMarkBuilder()\n$b" +
                 std::to_string(i) + ".Destroy()\n";
    std::string journal = write("long.jou", lines);
    // The limit lets the journal be read and a part be saved, but not the
    // recording of every call.
    const long limit = 16 * 1024;
    ASSERT_GT(lines.size(), static_cast<std::size_t>(limit));
    Outcome r = keelform({"run", journal, "--part", path("p.prt"), "--record", path("rec.jou")}, {}, limit);
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_NE(r.err.find("--record: cannot write the journal " + path("rec.jou")), std::string::npos) << r.err;
    EXPECT_FALSE(exists(path("rec.jou")));
    EXPECT_FALSE(exists(path("p.prt"))) << "the part was saved by a failing run";
    // Nothing of the recording stays beside it.
    EXPECT_NE(std::system(("ls -a '" + m_dir + "' | grep -q recording").c_str()), 0);
}

// The system log is appended to a log it wrote before, or starts a new one;
// a part, the run's journal and any other file are refused before the run.
TEST_F(App, TheSystemLogGoesOnlyIntoALogOfItsOwn) {
    std::string journal = write("j.jou", kFilesJournal);
    ASSERT_EQ(keelform({"run", journal, "--part", path("other.prt")}).rc, 0);
    struct Case {
        const char* what;
        std::string log;
        const char* reason;
    };
    const Case refused[] = {
        {"another part", path("other.prt"), "it is not a keelform system log"},
        {"the run's journal", journal, "it is the journal being run"},
        {"the run's part, not yet made", path("p.prt"), "it is the part being run"},
        {"a file of the user's", write("notes.txt", "my notes\n"), "it is not a keelform system log"},
        {"a folder", m_dir, "it is a folder"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string before = c.log == m_dir ? "" : slurp(c.log);
        Outcome r = keelform({"run", journal, "--part", path("p.prt")}, {{"KEELFORM_SYSLOG", c.log}});
        EXPECT_EQ(r.rc, 2);
        EXPECT_NE(r.err.find("KEELFORM_SYSLOG"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        if (c.log != m_dir) {
            EXPECT_EQ(slurp(c.log), before);
        }
        EXPECT_FALSE(exists(path("p.prt"))) << "the run went ahead";
    }
    // A new log, then the same log again: both runs' lines, under one header.
    ASSERT_EQ(keelform({"run", journal, "--part", path("a.prt")}, {{"KEELFORM_SYSLOG", path("sys.log")}}).rc, 0);
    ASSERT_EQ(keelform({"run", journal, "--part", path("b.prt")}, {{"KEELFORM_SYSLOG", path("sys.log")}}).rc, 0);
    std::string log = slurp(path("sys.log"));
    EXPECT_EQ(log.rfind("# keelform system log\n", 0), 0u) << log;
    EXPECT_EQ(log.find("# keelform system log", 1), std::string::npos) << log;
    EXPECT_NE(log.find("saved " + path("a.prt")), std::string::npos) << log;
    EXPECT_NE(log.find("saved " + path("b.prt")), std::string::npos) << log;
}

// Main dimensions whose planes the kernel cannot build: refused by the
// builder's validation, naming the line and the value; and when such a value
// reaches the feature after its commit (through an expression kept from the
// builder), the update fails with the builder's code. The process ends in
// order either way, and the part is not saved.
TEST_F(App, GeometryThatCannotBeBuiltFailsTheRunWithACode) {
    const std::string start =
        "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n"
        "$xmax = $md.XMax\n";
    struct Case {
        const char* what;
        std::string journal;
        const char* named;  // a text the message must hold
    };
    const Case cases[] = {
        {"validated", start + "$xmax.Value = 1e200\n$md.Commit()\n$md.Destroy()\n", "g.jou:4: error 3686684: Ship X maximum must be a number within the size of the model."},
        // The update names the feature that failed.
        {"after the commit", start + "$md.Commit()\n$md.Destroy()\n$xmax.Value = 1e200\n",
         "MainDimensions: error 3686684: Ship X maximum must be a number within the size of the model."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = keelform({"run", write("g.jou", c.journal), "--part", path("g.prt")});
        EXPECT_EQ(r.rc, 1) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_FALSE(exists(path("g.prt")));
    }
}

// A newcomer's mistakes are told by their cause: a folder given as the part,
// a formula naming no expression; and a journal an editor saved with a UTF-8
// byte-order mark runs as it reads.
TEST_F(App, MessagesNameTheCause) {
    ASSERT_EQ(mkdir(path("folder.prt").c_str(), 0700), 0);
    const std::string md = "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n";
    struct Case {
        const char* what;
        std::string journal, part;
        const char* named;
    };
    const Case cases[] = {
        {"a folder as the part", kFilesJournal, path("folder.prt"), "is a folder, not a part file"},
        {"a formula of an unknown name", md + "$x = $md.XMax\n$x.RightHandSide = \"nosuch + 5\"\n", path("p.prt"),
         "nosuch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = keelform({"run", write("m.jou", c.journal), "--part", c.part});
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("prop err"), std::string::npos) << r.err;
    }
    Outcome r = keelform({"run", write("bom.jou", "\xEF\xBB\xBF" + std::string(kFilesJournal)), "--part", path("b.prt")});
    EXPECT_EQ(r.rc, 0) << r.err;
}

// keelform info PART tells what the part holds, as the part's own objects
// say it: features and their state, bodies with their volume and validity,
// named datum planes, attributes; and it saves nothing.
TEST_F(App, InfoShowsWhatAPartHolds) {
    const std::string journal =
        "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n"
        "$md.GridID = \"GRID\"\n"
        "$md.Commit()\n"
        "$md.Destroy()\n"
        "$bb = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)\n"
        "$bb.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(12, 1000, 200))\n"
        "$bar = $bb.Commit()\n"
        "$bb.Destroy()\n";
    const std::string part = path("info.prt");
    ASSERT_EQ(keelform({"run", write("i.jou", journal), "--part", part}).rc, 0);
    const std::string before = slurp(part);
    Outcome r = keelform({"info", part});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("part: " + part + " (millimetres)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("features: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MainDimensions"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": built"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("named datum planes: 14"), std::string::npos) << r.out;
    // The block of 12 x 1000 x 200, measured in the reopened part.
    EXPECT_NE(r.out.find("bodies: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": solid, volume 2400000.000 mm^3, valid"), std::string::npos) << r.out;
    for (const char* plane : {" X_MIN", " FPP", " MID"}) EXPECT_NE(r.out.find(plane), std::string::npos) << plane;
    EXPECT_NE(r.out.find("SA_COMPONENT_GRID_ID = \"GRID\""), std::string::npos) << r.out;
    EXPECT_EQ(slurp(part), before) << "info changed the part";
    // A part that cannot be opened is an error naming it.
    Outcome missing = keelform({"info", path("none.prt")});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_NE(missing.err.find(path("none.prt")), std::string::npos) << missing.err;
}

}  // namespace
