/*
 * Drives the keelform host as a child process and checks its exit code, its printed text and the
 * files it leaves. A test writes journals into its fixture folder, passes their paths to
 * `keelform`, and looks through the returned Outcome. Parts are then read back from disk in the
 * test process, as datum planes, as whole parts to compare, or as counts of objects by class.
 * Several tests run the host more than once on the same files, so a later expectation rests on
 * what an earlier run saved.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "part_compare.h"
#include "vemo/om.h"
#include "vemo/om_object.h"

namespace {

using namespace AppTest;

// Makes a builder and destroys it without a commit, so a run succeeds and adds no datum plane. It
// ends in a newline, which lets tests join further journal lines to it.
const char* const kJournal = "$b = Features.ShipCollection(@work).CreateFeaturesToMarkBuilder()\n$b.Destroy()\n";

TEST_F(App, RunWithoutAPartIsRefusedAtOnceNamingTheOption) {
    Outcome r = keelform({"run", write("j.jou", kJournal)});
    // Exit code 2 stands for a refused command line or setting throughout these tests, and 0 for a
    // run that went through.
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("--part"), std::string::npos) << r.err;
}

// One journal line, newline included, so calls can be joined with other lines. The plane's x
// identifies it later: planeAt(100) gives the origin (100, 0, 0), which savedPlanes reports as
// 100.
std::string planeAt(int x) {
    return "DatumCollection(@work).CreateFixedDatumPlane(origin=(" + std::to_string(x) + ", 0, 0), normal=(1, 0, 0))\n";
}

// The x of each datum plane of a saved part, in order.
std::vector<double> savedPlanes(const std::string& part) {
    std::vector<double> xs;
    for (const keelform_test::SavedPart::Plane& plane : keelform_test::ReadSavedPart(part).planes)
        xs.push_back(plane.origin[0]);
    // Sorting makes the result independent of the order in which the file yields the planes. Equal
    // values are kept, so a plane saved twice shows up as an extra element.
    std::sort(xs.begin(), xs.end());
    return xs;
}

// A journal that closes the work part ends a run that has nothing left to
// save: the run says so, and says when the close dropped changes that were
// never saved; the part's file keeps what was saved.
TEST_F(App, ClosingTheWorkPartSaysWhatWasLostAndThatTheRunSavedNothing) {
    const std::string part = path("hull.prt");
    // Creates the part with one plane at x = 0, the starting state for the cases below.
    ASSERT_EQ(keelform({"run", write("first.jou", planeAt(0)), "--part", part}).rc, 0);
    const std::string close = "@session.ClosePart()\n";
    struct Case {
        const char* what;
        std::string journal;
        bool lost;
        bool saves;  // the journal saves the part itself
        std::vector<double> planes;  // of the part's file afterwards
    };
    // The cases share one part file and must run in this order. The fourth saves the plane at 200,
    // so the fifth starts from {0, 200} and expects the same afterwards; the planes at 100 and 300
    // are dropped by the close and must not appear.
    const Case cases[] = {
        {"a plane added, then closed", planeAt(100) + close, true, false, {0}},
        {"closed as it was opened", close, false, false, {0}},
        {"a builder made and destroyed, then closed", kJournal + close, false, false, {0}},
        {"a plane added and saved, then closed", planeAt(200) + "@session.SavePart()\n" + close, false, true, {0, 200}},
        {"saved, a plane added, then closed", "@session.SavePart()\n" + planeAt(300) + close, true, true, {0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the run, so that a journal without a save can be held to leaving the file's
        // bytes alone, not just its planes.
        const std::size_t before = std::hash<std::string>{}(slurp(part));
        Outcome r = keelform({"run", write("close.jou", c.journal), "--part", part});
        if (!c.saves) {
            EXPECT_EQ(std::hash<std::string>{}(slurp(part)), before);
        }
        EXPECT_EQ(r.rc, 0) << r.err;
        // Compares presence with the expected flag, so the message fails the test both when it is
        // missing and when it appears without lost changes.
        EXPECT_EQ(r.out.find("part " + part + " was closed with changes that were not saved") != std::string::npos,
                  c.lost)
            << r.out;
        EXPECT_NE(r.out.find("no work part is left, nothing saved at the end"), std::string::npos) << r.out;
        EXPECT_EQ(savedPlanes(part), c.planes);
    }
}

TEST_F(App, ARecordThatWouldOverwriteTheInputOrTheResultIsRefused) {
    std::string journal = write("j.jou", kJournal);
    std::string part = path("p.prt");
    // The part has to exist with known bytes before the cases try to record over it.
    ASSERT_EQ(keelform({"run", journal, "--part", part}).rc, 0);
    std::string partBytes = slurp(part);
    ASSERT_EQ(symlink(journal.c_str(), path("link.jou").c_str()), 0);
    struct Case {
        const char* what;
        std::string partArg, record;
    };
    // Each record path leads to the journal or to the part under some spelling. In the last case
    // new.prt does not exist, so there is no file to compare by identity: for a folder /tmp/x the
    // record is /tmp/x/../x/new.prt, which matches only once the path is resolved.
    const Case cases[] = {
        {"the journal", part, journal},
        {"the journal through a symbolic link", part, path("link.jou")},
        {"the journal spelt another way", part, m_dir + "/./j.jou"},
        {"the part", part, part},
        {"the part, not yet made", path("new.prt"), m_dir + "/../" + m_dir.substr(m_dir.rfind('/') + 1) + "/new.prt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = keelform({"run", journal, "--part", c.partArg, "--record", c.record});
        EXPECT_EQ(r.rc, 2);
        EXPECT_NE(r.err.find("--record"), std::string::npos) << r.err;
        // Checked after every refusal, because opening the record for writing before the check
        // would already have damaged the file.
        EXPECT_EQ(slurp(journal), kJournal);
        EXPECT_EQ(slurp(part), partBytes);
        struct stat st;
        EXPECT_NE(stat(path("new.prt").c_str(), &st), 0) << "the run went ahead";
    }
}

TEST_F(App, ARecordedRunReplaysToTheSamePart) {
    // A block, a datum plane across it and a builder made and destroyed.
    std::string journal = write("j.jou",
                                "$b = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)\n"
                                "$b.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(300, 200, 10))\n"
                                "$block = $b.Commit()\n"
                                "$b.Destroy()\n"
                                "$plane = DatumCollection(@work).CreateFixedDatumPlane(origin=(150, 0, 0), normal=(1, 0, 0))\n"
                                + std::string(kJournal));
    Outcome first = keelform({"run", journal, "--part", path("a.prt"), "--record", path("rec.jou")});
    ASSERT_EQ(first.rc, 0) << first.err;
    Outcome second = keelform({"run", path("rec.jou"), "--part", path("b.prt")});
    ASSERT_EQ(second.rc, 0) << second.err;
    const keelform_test::SavedPart made = keelform_test::ReadSavedPart(path("a.prt"));
    // The counts come first because two empty parts could also compare as the same. The block
    // gives the one body, and the builder from kJournal adds nothing.
    EXPECT_EQ(made.bodies.size(), 1u);
    EXPECT_EQ(made.planes.size(), 1u);
    EXPECT_TRUE(keelform_test::SameParts(made, keelform_test::ReadSavedPart(path("b.prt"))));
}

TEST_F(App, AWrongSettingStopsTheProgramBeforeItRuns) {
    std::string journal = write("j.jou", kJournal);
    // The second line has no equals sign, hence the "bad.defaults:2:" expected below, file name
    // and line number together.
    write("bad.defaults", "PMAN_A = 1\nno equals sign here\n");
    struct Case {
        const char* variable;
        std::string value;
        const char* named;
    };
    const Case cases[] = {
        {"KEELFORM_DEFAULTS", path("missing.defaults"), "KEELFORM_DEFAULTS"},
        {"KEELFORM_DEFAULTS", m_dir, "KEELFORM_DEFAULTS"},
        {"KEELFORM_DEFAULTS", path("bad.defaults"), "bad.defaults:2:"},
        {"KEELFORM_SYSLOG", path("no/such/folder/sys.log"), "KEELFORM_SYSLOG"},
        {"KEELFORM_CHECK_LEVEL", "high", "KEELFORM_CHECK_LEVEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        // A bad setting has to stop a command that needs no part as well as a run, and the run
        // must not create p.prt.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info"}, std::vector<std::string>{"run", journal, "--part", path("p.prt")}}) {
            Outcome r = keelform(args, {{c.variable, c.value}});
            EXPECT_EQ(r.rc, 2);
            EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        }
        struct stat st;
        EXPECT_NE(stat(path("p.prt").c_str(), &st), 0) << "the run went ahead";
    }
}

TEST_F(App, ADashSendsTheSystemLogToStandardError) {
    Outcome r = keelform({"run", write("j.jou", kJournal), "--part", path("p.prt")}, {{"KEELFORM_SYSLOG", "-"}});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("keelform: run "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("keelform: saved "), std::string::npos) << r.err;
}

TEST_F(App, TheListingNamesEachRegistrationOnceAndCountsInGoodEnglish) {
    Outcome r = keelform({});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("module root:"), std::string::npos) << "no command lists the registrations";
    // The leading space keeps counts such as "11 messages" from matching.
    EXPECT_EQ(r.out.find(" 1 messages"), std::string::npos);
    std::istringstream lines(r.out);
    std::string line, section;
    std::map<std::string, int> seen;
    while (std::getline(lines, line)) {
        // With a start position of 0, rfind tests just the beginning of the line. A line not
        // indented by two spaces is a heading, and its text up to the colon names the section for
        // the lines that follow.
        if (line.rfind("  ", 0) != 0) {
            section = line.substr(0, line.find(':'));
            continue;
        }
        if (section == "debug tokens") {
            // The count is raised before the comparison, so the first sighting gives 1 and a
            // repeat gives 2 and fails.
            EXPECT_EQ(++seen[section + line], 1) << "listed twice: " << line;
        }
    }
}

TEST_F(App, TheUsageSaysWhatEachCommandDoes) {
    Outcome r = keelform({"--help"});
    EXPECT_EQ(r.rc, 0);
    for (const char* text : {"with no command", "info", "run", "--part", "--record", "KEELFORM_SYSLOG"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

}  // namespace

namespace {

// The objects of a saved part by class name, read from the part reopened.
std::map<std::string, int> savedObjectsByClass(const std::string& path) {
    using namespace Vemo;
    // Closing first makes the counts come from the file as the child process last wrote it, not
    // from a part still open here.
    PART_close_all();
    std::map<std::string, int> out;
    PART_part* part = PART_open(path);
    EXPECT_NE(part, nullptr) << path;
    // A part that does not open yields an empty map, which the caller must rule out before
    // comparing two results.
    if (!part) return out;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
        ++out[OM_ask_class_name(o->GetClassId())];
    PART_close_all();
    return out;
}

// A run whose journal commits nothing saves the part as it was: the builders
// it opened, cancelled or left open, and what they made for themselves
// (stocks, offsets, on-path dimensions and their expressions), are not in
// the file.
TEST_F(App, ARunThatCommitsNothingSavesThePartAsItWas) {
    const std::string part = path("a.prt");
    Outcome made = keelform({"run",
                             write("make.jou",
                                   "$b = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)\n"
                                   "$b.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(300, 200, 10))\n"
                                   "$b.Commit()\n$b.Destroy()\n"),
                             "--part", part});
    ASSERT_EQ(made.rc, 0) << made.err;
    const std::map<std::string, int> before = savedObjectsByClass(part);
    // Without this, two failed reads would compare as equal.
    ASSERT_FALSE(before.empty());

    // Covers both ways of not committing: the deck builder is destroyed after its stock thickness
    // is set to 12, while the vent hole and hull builders are still open when the journal ends.
    Outcome r = keelform({"run",
                          write("nothing.jou",
                                "$d = Features.ShipCollection(@work).CreateDeckBuilder(deck=null)\n"
                                "$stock = $d.Stock\n$t = $stock.Thickness\n$t.Value = 12\n"
                                "$d.Destroy()\n"
                                "$v = Features.ShipCollection(@work).CreateSteelVentHolesBuilder(steelVentHoles=null)\n"
                                "$h = Features.ShipCollection(@work).CreateHullBuilder(hull=null)\n"),
                          "--part", part});
    ASSERT_EQ(r.rc, 0) << r.err;
    // Map equality covers class names and counts, so one leftover object is enough to fail,
    // whether its class is new to the part or already there.
    EXPECT_EQ(savedObjectsByClass(part), before);
}

}  // namespace
