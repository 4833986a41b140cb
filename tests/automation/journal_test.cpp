// Journals: a recorded session replays into the same part (and records the
// same journal again), bad lines stop the replay with their code and line,
// and a failing commit leaves the part as the commit before it left it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "../core/ship_test_feature.h"
#include "automation_fixture.h"
#include "part_compare.h"
#include "ship/no/ind/ja_test_collection_jam.h"
#include "ship/no/ind/ja_test_feature_builder_jam.h"
#include "test_builder.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/property.h"

using namespace Vemo;

namespace {

using AutoFx::TestFeatures;

// What a part's features are, in history order: name, edge formula value and
// the kernel body's edge.
std::string describe(PART_part* p) {
    std::string s;
    // One line per feature, compared as one string, so a difference in count, order, name or edge
    // makes two parts differ. The formula value and the body's edge are both listed because the
    // expression can be right while the solid was built with another value.
    for (FEATURE_RECORD* r : TestFeatures(p))
        s += std::string(FREC_ask_name(r).utf8_str()) + " " +
             std::to_string(EXP_ask_value_of_exp(ShipTest::TestParms(r)->m_edge)) + " " +
             std::to_string(ShipTest::KernelEdge(r)) + "\n";
    return s;
}

class Journals : public ::testing::Test {
protected:
    void SetUp() override { AutoFx::Setup(); }
    // gtest runs this after a failed ASSERT too, so a test that returns early can't leave its
    // recording on for the next one. After a test that stopped its recording itself, this is a
    // second stop.
    void TearDown() override { Journal::StopRecording(); }
};

// Records two builder sessions through the exports and the property setter, replays the file into
// a fresh part while recording again, then compares the parts by their features and the two
// journals by their text.
TEST_F(Journals, ARecordedSessionReplaysIntoTheSamePartAndRecordsTheSameJournal) {
    PART_part* a = AutoFx::NewPart("recorded");
    Journal::StartRecording(AutoFx::TempPath("session.jou").c_str());

    // The session: programs and dialogs call the exports and the owners.
    tag_t b = NULL_TAG, made = NULL_TAG;
    ASSERT_EQ(XJA_TEST_COLLECTION_CreateFeatureBuilder(a->ask_tag(), NULL_TAG, &b), 0);
    void* builder = OM::TAG_ask_pointer_of_tag(b);
    // The property is spelled "edge" here and "Edge" in the second session below. Both must reach
    // the same property, or the replayed edges would not match.
    Property::SetPropertyFromText(builder, "Test.FeatureBuilder", "edge", "25");
    ASSERT_EQ(XJA_TEST_FEATURE_BUILDER_set_Count(static_cast<ShipTest::FeatureBuilder*>(builder), -2), 0);
    // A value no member has is written as its number.
    ASSERT_EQ(XJA_TEST_FEATURE_BUILDER_set_Mode(static_cast<ShipTest::FeatureBuilder*>(builder), 5), 0);
    double edge = 0;
    ASSERT_EQ(XJA_TEST_FEATURE_BUILDER_Grow(static_cast<ShipTest::FeatureBuilder*>(builder), 0.5, 2, &edge), 0);
    // A call that fails is noted, not replayed.
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Edge(static_cast<ShipTest::FeatureBuilder*>(builder), -4), 3685001);
    // The refused edge of -4 came just before this, so the commit must still use the edge that was
    // set to 25 and then grown by the calls that succeeded.
    ASSERT_EQ(XJA_BUILDER_commit(builder, &made), 0);
    ASSERT_EQ(XJA_BUILDER_destroy(builder), 0);
    FEATURE_RECORD* first = TestFeatures(a).at(0);
    ASSERT_EQ(XJA_TEST_COLLECTION_CreateFeatureBuilder(a->ask_tag(), first->ask_tag(), &b), 0);
    // The pointer has to be looked up again: the first builder was destroyed, and b now holds the
    // tag of the second one.
    builder = OM::TAG_ask_pointer_of_tag(b);
    Property::SetPropertyFromText(builder, "Test.FeatureBuilder", "Edge", "40");
    ASSERT_EQ(XJA_BUILDER_commit(builder, &made), 0);
    ASSERT_EQ(XJA_BUILDER_destroy(builder), 0);
    Journal::StopRecording();
    std::string recorded = Journal::RecordedText();
    // Guards the comparison of the parts further down: two parts without features would describe
    // as equal empty strings and prove nothing.
    ASSERT_EQ(TestFeatures(a).size(), 2u);
    EXPECT_NE(recorded.find("# error 3685001"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(".Mode = 5"), std::string::npos) << recorded;

    // The new part becomes the work part, so @work in the journal now means this one and the
    // features of the recorded part are left as they were.
    PART_part* b2 = AutoFx::NewPart("replayed");
    // No path is given, so the text is read back with RecordedText instead of from a file.
    // Recording must be on before the replay starts, since it is the replay's own calls that are
    // to be recorded.
    Journal::StartRecording(nullptr);
    Journal::ReplayResult r = Journal::ReplayFile(AutoFx::TempPath("session.jou"));
    Journal::StopRecording();
    ASSERT_EQ(r.code, 0) << r.message << "\n" << recorded;
    EXPECT_EQ(describe(b2), describe(a));
    // The replay's own recording is the journal it replayed, failed call aside.
    std::string again = Journal::RecordedText();
    std::string expected;
    // Copies the recording line by line without its error notes: "A\n# error 1 x\nB\n" gives
    // "A\nB\n". The last line has to end in a newline, because the next line is taken to start one
    // past the newline found.
    for (std::size_t at = 0; at < recorded.size();) {
        std::size_t end = recorded.find('\n', at);
        std::string line = recorded.substr(at, end - at + 1);
        // rfind with position 0 can match only at the start of the line, so this is a "starts
        // with" test. Other comment lines, such as the journal's header, stay in the expected
        // text.
        if (line.rfind("# error", 0) != 0) expected += line;
        at = end + 1;
    }
    EXPECT_EQ(again, expected);
}

struct BadLine {
    const char* lines;
    int code;
    int line;
};

// Reads in binary so that the comparison is byte for byte. A file that can't be opened gives an
// empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in a folder that start with `prefix`.
std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix) {
    // The order is whatever readdir gives, so callers use only the number of names. A folder that
    // can't be opened gives an empty list.
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST_F(Journals, ARecordingReplacesTheJournalOnlyWhenItStopsAndKeepsItsMode) {
    std::string folder = AutoFx::TempPath("record_replace");
    // A run that stopped at a failed ASSERT never reached its cleanup at the end. Without this
    // removal, mkdir on the next line would fail because the folder exists.
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string target = folder + "/run.jou";
    // A journal recorded before: a recording may replace it.
    const std::string earlier = "# keelform journal\n# the journal that was there\n";
    // The stream is a temporary that is closed at the end of this statement, so the text is in the
    // file before its mode is changed and the recording starts.
    std::ofstream(target) << earlier;
    // The mode is set explicitly so that the check at the end can tell whether the replacing file
    // took over the mode of the old one.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);

    Journal::StartRecording(target.c_str());
    PART_part* p = AutoFx::NewPart("recorded_into_place");
    tag_t b = NULL_TAG;
    ASSERT_EQ(XJA_TEST_COLLECTION_CreateFeatureBuilder(p->ask_tag(), NULL_TAG, &b), 0);
    // While it records, the old journal stands and the calls go beside it.
    EXPECT_EQ(slurp(target), earlier);
    // The dot after "run.jou" keeps the journal itself out of the count, leaving just the file the
    // recording writes to for now.
    EXPECT_EQ(namesStartingWith(folder, "run.jou.").size(), 1u);

    std::string problem;
    EXPECT_EQ(Journal::StopRecording(&problem), 0) << problem;
    // Once stopped, the file must hold exactly the text kept in memory. The next check makes sure
    // that this text contains the recorded call and not merely a header.
    EXPECT_EQ(slurp(target), Journal::RecordedText());
    EXPECT_NE(Journal::RecordedText().find("CreateFeatureBuilder"), std::string::npos);
    EXPECT_TRUE(namesStartingWith(folder, "run.jou.").empty()) << "a temporary file was left";
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Each path must be refused when the recording starts, with the file error code and a reason in
// the text, and everything in the folder must be left as it was.
TEST_F(Journals, ARecordingRefusesWhatItMustNotReplace) {
    std::string folder = AutoFx::TempPath("record_refused");
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string text = folder + "/text.jou";
    std::ofstream(text) << "# kept\n";
    std::string readOnly = folder + "/read_only.jou";
    std::ofstream(readOnly) << "# kept\n";
    // The mode is changed after the writing, as the file could not be opened for writing
    // afterwards. Its text has no recording header either, yet "read-only" is the reason expected,
    // so the permission has to be checked before the content.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // The link points at a regular file, so it can be refused as "not a regular file" only if the
    // link itself is examined and not its target.
    ASSERT_EQ(symlink(text.c_str(), (folder + "/link.jou").c_str()), 0);
    // Nothing reads from this pipe. Opening it for writing in the ordinary way would wait for a
    // reader and hang the test, so the refusal has to come before such an open.
    ASSERT_EQ(mkfifo((folder + "/fifo.jou").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder + "/dir.jou").c_str(), 0700), 0);
    // `why` is a piece of the error text that must appear, so a path refused for the wrong reason
    // fails the test as well.
    struct Case {
        std::string path;
        const char* why;
    };
    std::vector<Case> cases = {
        {folder + "/dir.jou", "not a regular file"},
        {folder + "/fifo.jou", "not a regular file"},
        {folder + "/link.jou", "not a regular file"},
        {folder + "/missing/new.jou", "folder"},
        {folder + "/new\nline.jou", "control character"},
        // A file that is no recording (a journal written by hand, any other
        // file of the user's) is not replaced either.
        {text, "not a journal keelform recorded"},
        {readOnly, "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            Journal::StartRecording(c.path.c_str());
            ADD_FAILURE() << "the recording started";
            // ADD_FAILURE does not leave the block, so the recording that should not have started
            // is ended here before the next case begins.
            Journal::StopRecording();
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), JAM_ERR_JOURNAL_FILE);
            EXPECT_NE(e.askText().find(c.why), std::string::npos) << e.askText();
        }
        // A refused start must not leave the recorder half on, or later calls would be recorded
        // and the next start would meet a running recording.
        EXPECT_FALSE(Journal::IsRecording());
    }
    EXPECT_EQ(slurp(text), "# kept\n");
    EXPECT_EQ(slurp(readOnly), "# kept\n");
    struct stat st;
    // lstat reports on the entry itself. With stat, the link would show up as the regular file it
    // points to.
    EXPECT_TRUE(lstat((folder + "/fifo.jou").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(lstat((folder + "/link.jou").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    // Refusal must also come before a temporary file is made beside the target; such a file would
    // be named after the target with a dot added.
    EXPECT_EQ(namesStartingWith(folder, "text.jou.").size() + namesStartingWith(folder, "dir.jou.").size(), 0u);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(Journals, BadInputStopsTheReplayAtItsLineWithAHostCode) {
    const BadLine cases[] = {
        {"$b.Mode = Triple", JAM_ERR_UNKNOWN_ENUM_MEMBER, 2},
        {"$b.Edge = \"ten\"", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Count = 2.5", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Label = 12", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Target = 5", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.NoSuchProperty = 1", JAM_ERR_UNKNOWN_PROPERTY, 2},
        {"$b.Frozen = true", JAM_ERR_UNKNOWN_PROPERTY, 2},
        {"$b.Selection = null", JAM_ERR_UNKNOWN_PROPERTY, 2},
        {"$b.NoSuchMethod()", JAM_ERR_UNKNOWN_MEMBER, 2},
        {"No.Such.Class($b).Commit()", JAM_ERR_UNKNOWN_CLASS, 2},
        {"$nobody.Commit()", JAM_ERR_UNKNOWN_OBJECT, 2},
        {"#999999.Commit()", JAM_ERR_UNKNOWN_OBJECT, 2},
        {"$b.Grow(by=1)", JAM_ERR_ARGUMENTS, 2},
        {"$b.Grow(times=1, by=2)", JAM_ERR_ARGUMENTS, 2},
        {"$b.Grow(by=1, times=2, more=3)", JAM_ERR_ARGUMENTS, 2},
        {"$b.Grow(by=\"x\", times=1)", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Grow(by=1, times=true)", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Grow(by=1e999, times=1)", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Origin = (1, 1e999, 0)", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Mode = 4294967296", JAM_ERR_WRONG_VALUE_KIND, 2},
        {"$b.Edge = -3", 3685001, 2},
        {"$b.Mode(", JAM_ERR_JOURNAL_SYNTAX, 2},
        {"$b.Label = \"open", JAM_ERR_JOURNAL_SYNTAX, 2},
        {"@nowhere.Commit()", JAM_ERR_JOURNAL_SYNTAX, 2},
        {"# fine\n\n$b.Destroy()\n$b.Commit()", JAM_ERR_UNKNOWN_OBJECT, 5},
        {"Builder(@work).Commit()", JAM_ERR_WRONG_CLASS, 2},
        {"$x, $y = $b.Grow(by=1, times=1)", JAM_ERR_ARGUMENTS, 2},
        {"$x = $b.Grow(by=1, times=1)\n$x.Commit()", JAM_ERR_WRONG_VALUE_KIND, 3},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.lines);
        // A new work part for each case, so that the count of features at the end of the loop
        // speaks for this case alone.
        AutoFx::NewPart("bad");
        // The journal is the creating line, the faulty lines and a closing commit. That commit
        // would add a feature if the replay went on past the error, which is what the last check
        // looks for.
        Journal::ReplayResult r =
            AutoFx::Replay(std::string("$b = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n") + c.lines +
                           "\n$b.Commit()\n");
        EXPECT_EQ(r.code, c.code) << r.message;
        EXPECT_EQ(r.line, c.line) << r.message;
        // Checks just the start of the message, for example "test.jou:2: error 3685001", and
        // leaves the wording after it free.
        EXPECT_EQ(r.message.rfind("test.jou:" + std::to_string(c.line) + ": error " + std::to_string(c.code), 0), 0u)
            << r.message;
        EXPECT_EQ(TestFeatures(CONTEXT_ask_work_part()).size(), 0u) << "nothing after the failing line ran";
    }
}

TEST_F(Journals, VariablesOfObjectsGoneForGoodAreReleasedAndStillReadAsGone) {
    // Enough builders made and destroyed that the replay releases their
    // variables on the way; one builder lives through it all.
    std::string text = "$keep = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n";
    const int builders = 700;
    for (int i = 0; i < builders; ++i) {
        std::string b = "$b" + std::to_string(i);
        text += b + " = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n" + b + ".Destroy()\n";
    }
    // Binds $b3 to a new builder after its first one is long gone, so the name must become usable
    // again and then count as gone a second time.
    text += "$b3 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n$b3.Edge = 2\n$b3.Destroy()\n";
    text += "$keep.Edge = 5\n";
    const int next = 2 * builders + 6;
    // Two messages have to be kept apart although both carry the same code: $b699 is the last
    // builder of the loop and "no longer exists", while $b700 was never bound and "is not
    // defined". The $keep case shows that a living object survives the releasing.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"$b1.Commit()", "$b1 no longer exists"},
        {"$b3.Commit()", "$b3 no longer exists"},  // bound again, and gone again
        {"$b699.Edge = 1", "$b699 no longer exists"},
        {"$b700.Commit()", "$b700 is not defined"},
        {"$keep.Commit()\n$nobody.Commit()", "$nobody is not defined"},
    };
    std::string file = AutoFx::TempPath("released.jou");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string journal = text + c.line + "\n";
        int line = next + static_cast<int>(std::count(c.line, c.line + std::strlen(c.line), '\n'));
        std::ofstream(file, std::ios::binary) << journal;
        // Every case runs once from the text in memory and once from the file; both must stop at
        // the same line with the same message, apart from the journal's name.
        for (bool fromFile : {false, true}) {
            AutoFx::NewPart("released");
            Journal::ReplayResult r = fromFile ? Journal::ReplayFile(file) : AutoFx::Replay(journal);
            EXPECT_EQ(r.code, JAM_ERR_UNKNOWN_OBJECT) << r.message;
            EXPECT_EQ(r.line, line) << r.message;
            // Each line before the failing one makes exactly one call, property assignments
            // included, so the calls run are one fewer than the line number.
            EXPECT_EQ(r.callsRun, line - 1);
            std::string expected = ": error " + std::to_string(JAM_ERR_UNKNOWN_OBJECT) + ": " + c.message;
            EXPECT_EQ(r.message, (fromFile ? file : std::string("test.jou")) + ":" + std::to_string(line) + expected);
        }
    }
}

// Follows two builders: `gone` is destroyed with no undo mark set, `back` is destroyed under a
// mark, restored by the undo and destroyed again after the mark was deleted.
TEST_F(Journals, WhatTheHostKeptOfAnObjectGoneForGoodGoesAfterItsCallIsRecorded) {
    PART_part* part = AutoFx::NewPart("forgotten");
    Journal::StartRecording(nullptr);
    tag_t gone = NULL_TAG, back = NULL_TAG;
    ASSERT_EQ(XJA_TEST_COLLECTION_CreateFeatureBuilder(part->ask_tag(), NULL_TAG, &gone), 0);
    ASSERT_EQ(XJA_TEST_COLLECTION_CreateFeatureBuilder(part->ask_tag(), NULL_TAG, &back), 0);
    EXPECT_EQ(JAM::AskObjectClass(gone), "Test.FeatureBuilder");
    ASSERT_EQ(XJA_BUILDER_destroy(OM::TAG_ask_pointer_of_tag(gone)), 0);
    EXPECT_EQ(JAM::AskObjectClass(gone), "") << "gone for good";
    // Destroyed with an undo mark open, a builder may come back: it is known
    // as before.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "back");
    ASSERT_EQ(XJA_BUILDER_destroy(OM::TAG_ask_pointer_of_tag(back)), 0);
    EXPECT_EQ(JAM::AskObjectClass(back), "Test.FeatureBuilder");
    // The undo brings the builder back under its old tag, so `back` can be used again. Pointers
    // are looked up from the tag before each call and not kept across the destroy.
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, "back"), 0);
    // With the mark deleted, nothing can bring the builder back any more, so the destroy further
    // down makes the host forget its class.
    ASSERT_EQ(UNDO_ZAN_delete_mark(mark, "back"), 0);
    EXPECT_EQ(JAM::AskObjectClass(back), "Test.FeatureBuilder");
    ASSERT_EQ(XJA_TEST_FEATURE_BUILDER_set_Edge(static_cast<ShipTest::FeatureBuilder*>(OM::TAG_ask_pointer_of_tag(back)), 7), 0);
    ASSERT_EQ(XJA_BUILDER_destroy(OM::TAG_ask_pointer_of_tag(back)), 0);
    EXPECT_EQ(JAM::AskObjectClass(back), "");
    // The text expected below has no line for the mark, the undo or its deletion. After the undo
    // the builder is still $builder2, not a newly numbered variable.
    Journal::StopRecording();
    // Each destroy names its builder as the lines before it did.
    EXPECT_EQ(Journal::RecordedText(),
              "# keelform journal\n"
              "$builder1 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
              "$builder2 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
              "$builder1.Destroy()\n"
              "$builder2.Destroy()\n"
              "$builder2.Edge = 7.0\n"
              "$builder2.Destroy()\n");
}

// The article has to fit the kind: "an enumeration" but "a" for the label. The label's case stops
// after the article, so the name of its kind is left open.
TEST_F(Journals, AWrongValueNamesThePropertysKindInGoodEnglish) {
    const std::pair<const char*, const char*> cases[] = {
        {"$b.Mode = \"x\"", "Mode is an enumeration property"},
        {"$b.Label = 12", "Label is a "},
    };
    for (const auto& [line, text] : cases) {
        SCOPED_TRACE(line);
        AutoFx::NewPart("kind");
        // The second line has no newline at its end, so this also shows that a last line without
        // one is still run.
        Journal::ReplayResult r =
            AutoFx::Replay(std::string("$b = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n") + line);
        EXPECT_EQ(r.code, JAM_ERR_WRONG_VALUE_KIND);
        EXPECT_NE(r.message.find(text), std::string::npos) << r.message;
    }
}

// Like BadLine but without a code, since each of these cases fails with the same one. Here the
// whole message is compared, not just its start.
struct Cast {
    const char* lines;
    int line;
    const char* message;  // what the error says after "error 740013: "
};

TEST_F(Journals, AnObjectIsTakenOnlyForItsOwnClassOrASuperclass) {
    const Cast refused[] = {
        {"Test.FeatureBuilder(@work).Edge = 3", 2, "@work is a Part, not a Test.FeatureBuilder"},
        {"$e = Test.FeatureBuilder(@work).Edge", 2, "@work is a Part, not a Test.FeatureBuilder"},
        {"Test.FeatureBuilder(@work).Grow(by=1, times=1)", 2, "@work is a Part, not a Test.FeatureBuilder"},
        {"$s = $b.Selection\nTest.FeatureBuilder($s).Count = 1", 3,
         "$s is a Test.SelectFeatureList, not a Test.FeatureBuilder"},
        {"Test.Collection($b).CreateFeatureBuilder(feature=null)", 2,
         "$b is a Test.FeatureBuilder, not a Test.Collection"},
        {"Builder(@session).Commit()", 2, "@session is a Session, not a Builder"},
        {"$b.Target = Test.FeatureBuilder(@work)", 2, "@work is a Part, not a Test.FeatureBuilder"},
        {"$b.CopyEdge(source=@work)", 2, "argument 1 (\"source\") of CopyEdge is a Vemo::PART_part, not a Test.FeatureBuilder"},
    };
    for (const Cast& c : refused) {
        SCOPED_TRACE(c.lines);
        PART_part* p = AutoFx::NewPart("cast");
        Journal::ReplayResult r =
            AutoFx::Replay(std::string("$b = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n") + c.lines +
                           "\n$b.Commit()\n");
        EXPECT_EQ(r.code, JAM_ERR_WRONG_CLASS) << r.message;
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.message, "test.jou:" + std::to_string(c.line) + ": error 740013: " + c.message);
        // A builder's setter run on a part would write into the part's own data, so the refusal
        // has to come before the call. The units are read back as a sign that nothing was written.
        EXPECT_EQ(PART_ask_units(p), PART_UNITS_METRIC) << "the part is untouched";
    }
    // Its own class and its superclasses take an object.
    AutoFx::NewPart("cast");
    // The edge of 7 is set on $b1 and copied to $b2, and only $b2 is committed. So one feature
    // with edge 7 shows that the cast argument, the cast commit and the copy all reached the right
    // builder.
    Journal::ReplayResult r = AutoFx::Replay(
        "$b1 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "$b1.Edge = 7\n"
        "$b2 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "Test.FeatureBuilder($b2).CopyEdge(source=Test.FeatureBuilder($b1))\n"
        "TaggedObject($b2).Tag\n"
        "Features.FeatureBuilder($b2).Commit()\n"
        "Builder($b1).Destroy()\n");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(TestFeatures(CONTEXT_ask_work_part()).size(), 1u);
    EXPECT_EQ(EXP_ask_value_of_exp(ShipTest::TestParms(TestFeatures(CONTEXT_ask_work_part())[0])->m_edge), 7.0);
}

TEST_F(Journals, AFailingCommitIsUndoneAndTheCommitsBeforeItStay) {
    PART_part* p = AutoFx::NewPart("failing");
    Journal::ReplayResult r = AutoFx::Replay(
        "$b1 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "$b1.Edge = 12\n"
        "$f1 = $b1.Commit()\n"
        "$b2 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "$b2.Label = \"fail:3685030\"\n"
        "$f2 = $b2.Commit()\n"
        "$b1.Commit()\n");
    EXPECT_EQ(r.code, 3685030);
    EXPECT_EQ(r.line, 6);
    ASSERT_EQ(TestFeatures(p).size(), 1u);
    EXPECT_EQ(EXP_ask_value_of_exp(ShipTest::TestParms(TestFeatures(p)[0])->m_edge), 12.0);
    EXPECT_EQ(EXP_generic_ask_exp_of_var(p->ask_tag(), "leftover"), nullptr)
        << "what the failing feature made before it failed is gone";
}

// A builder made and destroyed without a commit takes what it made for
// itself with it, however often a journal does so; a committed builder's
// feature keeps what the commit handed it, and so does the feature another
// builder committed meanwhile.
TEST_F(Journals, ABuilderDestroyedWithoutACommitLeavesNothingInThePart) {
    PART_part* p = AutoFx::NewPart("leftovers");
    // Counts the objects in the part's partition, so leftovers that are not expressions show up
    // too.
    auto objects = [&] { return OM::OM_ask_partition_objects(PART_ask_partition(p)).size(); };
    // Creates two builders, writes a value through an expression of the first and destroys both
    // without a commit.
    const std::string uncommitted =
        "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(null)\n"
        "$x = $md.XMax\n"
        "$x.Value = 30000\n"
        "$pr = Features.ShipCollection(@work).CreateProfileBuilder(null)\n"
        "$md.Destroy()\n"
        "$pr.Destroy()\n";
    Journal::ReplayResult r = AutoFx::Replay(uncommitted);
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_TRUE(EXP_ask_exps_of_part(p->ask_tag()).empty());
    // The count is taken after one run, not before it, so anything a first run sets up once is
    // part of the baseline. What is tested is that further runs add nothing.
    const std::size_t after = objects();
    for (int run = 0; run < 3; ++run) {
        r = AutoFx::Replay(uncommitted);
        ASSERT_EQ(r.code, 0) << r.message;
        EXPECT_EQ(objects(), after) << "run " << run;
    }

    // $md is created before $b1's commit and destroyed after it, so its cleanup has to take its
    // own expressions but spare the edge of the feature committed in between. $md2 is committed
    // first and then destroyed, so its limits have to stay.
    r = AutoFx::Replay(
        "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(null)\n"
        "$b1 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "$b1.Edge = 12\n"
        "$f1 = $b1.Commit()\n"
        "$md.Destroy()\n"
        "$b1.Destroy()\n"
        "$md2 = Features.ShipCollection(@work).CreateMainDimensionsBuilder(null)\n"
        "$x = $md2.XMax\n"
        "$x.Value = 30000\n"
        "$md2.Commit()\n"
        "$md2.Destroy()\n");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(TestFeatures(p).size(), 1u);
    EXPECT_EQ(EXP_ask_value_of_exp(ShipTest::TestParms(TestFeatures(p)[0])->m_edge), 12.0);
    // The main dimensions' ten limits, and the test feature's edge.
    std::vector<EXP_expression*> kept = EXP_ask_exps_of_part(p->ask_tag());
    EXPECT_EQ(kept.size(), 11u);
    bool xMax = false;
    // The limits are searched by value, since 30000 was written to X max alone and the test
    // feature's edge is 12.
    for (EXP_expression* e : kept) xMax = xMax || EXP_ask_value_of_exp(e) == 30000.0;
    EXPECT_TRUE(xMax) << "the committed main dimensions lost their X max";
}

// A method that hands out values, no objects, binds them to the line's
// variables, and later lines give them as arguments.
TEST_F(Journals, ValuesACallHandsOutAreGivenToLaterCalls) {
    PART_part* p = AutoFx::NewPart("bound");
    // No edge is set, so the builder starts at 10. The first Grow gives 10 + 1.5 * 2 = 13 and
    // binds it to $grown; the second gives 13 + 13 * 1 = 26.
    Journal::ReplayResult r = AutoFx::Replay(
        "$b = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "$grown = $b.Grow(by=1.5, times=2)\n"
        "$b.Grow(by=$grown, times=1)\n"
        "$b.Commit()\n");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(TestFeatures(p).size(), 1u);
    // The formula works in millimetres and the body in metres, so an edge of 26 is read from the
    // kernel as 0.026.
    EXPECT_DOUBLE_EQ(ShipTest::KernelEdge(TestFeatures(p).at(0)), 0.026) << "10 mm grown by 3, then by the 13 it had";
}

TEST_F(Journals, SelectionsStructuresTagsAndMethodsReplay) {
    PART_part* p = AutoFx::NewPart("values");
    Journal::ReplayResult r = AutoFx::Replay(
        "$b1 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "$f1 = $b1.Commit()\n"
        "$b2 = Test.Collection(@work).CreateFeatureBuilder(feature=null)\n"
        "$sel = $b2.Selection\n"
        "$sel.Add(object=$f1)\n"
        "$b2.Target = $f1\n"
        "$b2.ORIGIN = (1, 2.5, -3)\n"
        "$b2.mode = PerElement\n"
        "$b2.Grow(by=1.5, times=2)\n");
    ASSERT_EQ(r.code, 0) << r.message;
    // All nine lines count as calls, including the one that merely reads the Selection property.
    EXPECT_EQ(r.callsRun, 9);
    // The replay hands back no pointers, so the builder is looked up in the part. Neither builder
    // was destroyed and both are found there, but only the second was given a target.
    auto* b2 = static_cast<ShipTest::FeatureBuilder*>(nullptr);
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(p)))
        if (auto* fb = dynamic_cast<ShipTest::FeatureBuilder*>(o))
            if (fb->m_target) b2 = fb;
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->m_target, TestFeatures(p).at(0)->ask_tag());
    EXPECT_EQ(b2->m_selection->GetObjects(), std::vector<tag_t>{TestFeatures(p).at(0)->ask_tag()});
    // ORIGIN and mode were written in another letter case than the properties have, so these
    // checks also show that names are matched without regard to case.
    EXPECT_EQ(b2->m_origin.y, 2.5);
    EXPECT_EQ(b2->m_mode, 2);
    // The second builder was never committed, so its edge is read from the builder itself: 10 +
    // 1.5 * 2 = 13.
    EXPECT_EQ(b2->m_edge, 13.0);
}

// Replays a journal with unusual spellings while recording, then replays that recording into
// another part. If the recording lost track of an object read under such a name, the second replay
// would fail or give a different solid.
TEST_F(Journals, ObjectsReadInAnotherLetterCaseOrByAliasKeepTheirNamesInTheRecording) {
    // Excess material on the edge face of a block plate 1000 x 500 x 10: the
    // face at x = 1000 offset by 5.
    struct Spelling {
        const char* what;
        const char* amount;
        const char* faces;
    };
    // The spelling is also used in the names of the parts and files, so the two rounds don't share
    // any.
    const Spelling spellings[] = {{"snake_case aliases", "offset_distance", "select_faces"},
                                  {"other letter cases", "OFFSETDISTANCE", "selectFaces"}};
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.what);
        const std::string journal =
            "$block = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)\n"
            "$block.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(1000, 500, 10))\n"
            "$plate = $block.Commit()\n"
            "$block.Destroy()\n"
            "$excess = Features.ShipCollection(@work).CreateExcessMaterialBuilder(excessMaterial=null)\n"
            "$amount = $excess." + std::string(s.amount) + "\n"
            "$amount.RightHandSide = \"5\"\n"
            "$faces = $excess." + s.faces + "\n"
            "$faces.AddObjects(objects=[@face($plate, 2)])\n"
            "$excess.Commit()\n"
            "$excess.Destroy()\n";
        PART_part* recorded = AutoFx::NewPart(std::string("alias_recorded_") + s.amount);
        Journal::StartRecording(nullptr);
        Journal::ReplayResult r = AutoFx::Replay(journal);
        Journal::StopRecording();
        ASSERT_EQ(r.code, 0) << r.message;
        // Copied before the second replay, which uses it as its input.
        const std::string recording = Journal::RecordedText();
        const std::string recordedFile = AutoFx::TempPath(std::string("alias_recorded_") + s.amount + ".prt");
        PART_save_as(recorded, recordedFile);

        // The objects of the session that recorded are not the replay's.
        PART_part* replayed = AutoFx::NewPart(std::string("alias_replayed_") + s.amount);
        r = AutoFx::Replay(recording);
        ASSERT_EQ(r.code, 0) << r.message << "\n" << recording;
        const std::string replayedFile = AutoFx::TempPath(std::string("alias_replayed_") + s.amount + ".prt");
        PART_save_as(replayed, replayedFile);

        const keelform_test::SavedPart made = keelform_test::ReadSavedPart(recordedFile);
        ASSERT_EQ(made.bodies.size(), 1u);
        // The offset moves the face from x = 1000 to 1005, giving 5025000 where the untouched
        // plate has 5000000. Without this check, two parts that both lack the offset would still
        // compare as the same.
        EXPECT_NEAR(made.bodies[0].amount, 1005.0 * 500 * 10, 1e-3) << "the edge face was not offset";
        EXPECT_TRUE(keelform_test::SameParts(made, keelform_test::ReadSavedPart(replayedFile))) << recording;
    }
}

}  // namespace
