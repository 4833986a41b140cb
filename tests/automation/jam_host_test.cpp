// The host's automation layer without a module: property values and owners,
// the class registry, the session's automation class, journal syntax and
// progress bars.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../part/error_code.h"
#include "vemo/attr.h"
#include "vemo/body_feature_builders.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/jam_list.h"
#include "vemo/jam_registration_log.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/sc.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/progress.h"
#include "vemo/builder.h"
#include "vemo/property.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "text_pattern.h"

using namespace Vemo;

namespace {

// CodeOf runs its lambda and yields the code of the error raised in it, or 0 when nothing is
// raised, so a refusal and a quiet success are both checked as plain numbers. Reading an Integer
// through GetDouble is refused rather than converted, although 42 would fit a double without loss.
TEST(PropertyValues, GettersOfAnotherKindAndBadTextsAreRefused) {
    Property::Integer i;
    // Blanks around the digits are dropped: " 42 " reads as 42. A fraction is not rounded to fit,
    // so "4.2" below is refused with the same code as a getter of the wrong kind.
    i.SetFromText(" 42 ");
    EXPECT_EQ(i.GetInteger(), 42);
    EXPECT_EQ(CodeOf([&] { i.GetDouble(); }), JAM_ERR_WRONG_VALUE_KIND);
    EXPECT_EQ(CodeOf([&] { i.SetFromText("4.2"); }), JAM_ERR_WRONG_VALUE_KIND);
    Property::Double d;
    d.SetFromText("1e-3");
    EXPECT_EQ(d.GetDouble(), 0.001);
    // The text is the plain decimal form and not the one that was read: "1e-3" goes in and "0.001"
    // comes out.
    EXPECT_EQ(d.ToText(), "0.001");
    EXPECT_EQ(CodeOf([&] { d.SetFromText("ten"); }), JAM_ERR_WRONG_VALUE_KIND);
    Property::Logical l;
    EXPECT_EQ(CodeOf([&] { l.SetFromText("yes"); }), JAM_ERR_WRONG_VALUE_KIND);
    Property::Point p;
    p.SetFromText("(1, -2.5, 3)");
    EXPECT_EQ(p.GetPoint().y, -2.5);
    // Whole coordinates are written with a decimal, so 1 comes back as 1.0, while -2.5 stays as it
    // was. Reading takes both forms but insists on three coordinates, which is why "(1, 2)" is
    // refused.
    EXPECT_EQ(p.ToText(), "(1.0, -2.5, 3.0)");
    EXPECT_EQ(CodeOf([&] { p.SetFromText("(1, 2)"); }), JAM_ERR_WRONG_VALUE_KIND);
    Property::UtfString t;
    // SetFromText takes the bare characters, without surrounding quotes. ToText gives the quoted
    // form instead and puts a backslash before each inner quote, so the two are not mirror images
    // of each other for texts.
    t.SetFromText("say \"hi\"");
    EXPECT_EQ(t.ToText(), "\"say \\\"hi\\\"\"");
}

TEST(PropertyValues, EnumerationsKeepTheirMembersValuesAndOrder) {
    // The comma-separated list is split into names in the order given, so "Both" ends up at index
    // 2. The vector and the map belong to the caller, hence the unique_ptrs; they are declared
    // before the Enum that is built on them and so outlive it.
    std::unique_ptr<Property::Enum::StringVector> members(Property::Enum::CreateStringVector("Port,Starboard,Both"));
    const int values[] = {2, 5, 9};
    // Names and values are paired by position: Starboard is the second name and takes values[1],
    // which is 5. The numbers need not be consecutive or start at 0.
    std::unique_ptr<Property::Enum::EnumMap> map(Property::Enum::CreateEnumMap(members.get(), values));
    ASSERT_EQ(members->size(), 3u);
    EXPECT_EQ((*members)[2], "Both");
    Property::Enum e(map.get(), members.get());
    e.SetFromText("Starboard");
    EXPECT_EQ(e.GetEnum(), 5);
    EXPECT_EQ(e.ToText(), "Starboard");
    EXPECT_EQ(CodeOf([&] { e.SetFromText("Aft"); }), JAM_ERR_UNKNOWN_ENUM_MEMBER);
    // SetValue takes a number without looking for a member, unlike SetFromText, which refuses an
    // unknown name. 7 lies between Starboard's 5 and Both's 9 and belongs to neither.
    e.SetValue(7);
    EXPECT_EQ(e.ToText(), "7") << "a value no member has is written as its number";
}

TEST(PropertyOwners, NamesMatchInAnyCaseAndAForwardToAMissingOwnerIsAnError) {
    EXPECT_EQ(STR_compare_i("TaperType", "TAPERTYPE"), 0);
    // A name that is only the beginning of the other must differ, so the comparison has to run to
    // the end of the longer text.
    EXPECT_NE(STR_compare_i("Taper", "TaperType"), 0);
    // An owner whose superclass has no owner still forwards without a crash.
    struct Leaf : JAM::TaggedObjectPropertyOwner {
        // The owner is registered under its class name together with the name of its superclass.
        // No owner is registered for "Test.Host.Nobody", so a property Leaf does not know is
        // forwarded to nobody.
        Leaf() { JAM::PropertyMapper::RegisterPropertyOwner("Test.Host.Leaf", "Test.Host.Nobody", this); }
    };
    // The constructor registers the object by its address, so it is static: the address stays
    // valid after this test returns.
    static Leaf leaf;
    JAM_create_class("Test.Host.Leaf", "TaggedObject");
    SELECT_OBJECT_list* object = SELECT_create_object_list();
    // GetPropertyOf hands its result to the caller, so the delete disposes of a value should the
    // call succeed against expectation. Here Leaf is found but has no such property; in the next
    // check the class name itself has no owner, which gives a different code.
    EXPECT_EQ(CodeOf([&] { delete Property::GetPropertyOf(object, "Test.Host.Leaf", "Anything"); }),
              JAM_ERR_UNKNOWN_PROPERTY);
    EXPECT_EQ(CodeOf([&] { delete Property::GetPropertyOf(object, "Test.Host.NoClass", "Anything"); }),
              JAM_ERR_NO_PROPERTY_OWNER);
}

TEST(Registry, InitializersHandOutTheirInterfacesAndRunTheRegistrationOnce) {
    // Static storage lets the lambdas reach the counter without capturing it. The value would
    // carry over if the test ran again in the same process, so the check for exactly 1 holds for a
    // single run.
    static int runs = 0;
    // These two objects serve as addresses to compare. Nothing is called through them.
    static JAM::IJAInterface journalled, unjournalled;
    {
        JAM::FileInitializer file("Test.Host.Announced", [] {
            ++runs;
            JAM_create_class("Test.Host.Announced", "Builder");
        }, [] {});
        // Declared after the file initializer, so it is destroyed first when the block ends: the
        // interfaces are withdrawn while the file's registration is still in place.
        JAM::ClassInitializer cls("Test.Host.Announced", &journalled, &unjournalled);
        EXPECT_EQ(JAM::ClassInitializer::GetJournalledInterface("Test.Host.Announced"), &journalled);
        EXPECT_EQ(JAM::ClassInitializer::GetUnjournalledInterface("Test.Host.Announced"), &unjournalled);
        // The class was created under Builder, so a yes for TaggedObject needs the search to climb
        // past the direct superclass.
        EXPECT_TRUE(JAM::IsKindOf("Test.Host.Announced", "TaggedObject"));
        // Three lookups by class name have gone before, and the registration has still run exactly
        // once, so a lookup must not start it again.
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(JAM::DescribeClass("Test.Host.Announced").created);
    }
    // The block has ended and both initializers are destroyed. A lookup now answers null instead
    // of the address of an interface whose owner is gone.
    EXPECT_EQ(JAM::ClassInitializer::GetJournalledInterface("Test.Host.Announced"), nullptr);
    EXPECT_FALSE(JAM::DescribeClass("Builder").members.empty());
}

// The earlier build names a unit's file initializer after its class without
// "Features.": the class is registered by it when the host needs the class,
// and the initializer's teardown runs for it.
TEST(Registry, AFeaturesClassWithoutAnInitializerOfItsOwnIsRegisteredByItsShortName) {
    static int runs = 0, teardowns = 0;
    {
        JAM::FileInitializer file("HostShortNamed", [] {
            ++runs;
            JAM_create_class("Features.HostShortNamed", "Builder");
        }, [] {
            ++teardowns;
            // The teardown names the same class and superclass as the registration did, and is
            // what undoes it when the initializer goes out of scope.
            JAM_destroy_class("Features.HostShortNamed", "Builder");
        });
        // The question by full name is answered no, so the class asked for next can be reached
        // only through the shorter name: "Features.HostShortNamed" without its prefix is
        // "HostShortNamed", whose lambda then creates the class under the full name.
        EXPECT_FALSE(JAM::HasFileInitializer("Features.HostShortNamed"));
        EXPECT_TRUE(JAM::IsKindOf("Features.HostShortNamed", "Builder"));
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(JAM::DescribeClass("Features.HostShortNamed").created);
        // Only the "Features." prefix is left out: another prefix names no initializer.
        EXPECT_EQ(JAM::AskClass("Other.HostShortNamed"), nullptr);
    }
    // Leaving the block destroyed the initializer. That ran the teardown once and did not start
    // the registration a second time; describing the class afterwards still works and reports it
    // as not created.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(teardowns, 1);
    EXPECT_FALSE(JAM::DescribeClass("Features.HostShortNamed").created);
}

TEST(Session, JournalsCreateSaveAndReopenPartsInTheirUnits) {
    // The process id in the name keeps test processes that run at the same time from working on
    // one file.
    std::string path = "/tmp/keelform_jam_host_" + std::to_string(::getpid()) + ".prt";
    // A file left by an earlier run has to go first, because NewPart refuses a path that is
    // already taken.
    std::remove(path.c_str());
    Journal::StartRecording(nullptr);
    Journal::ReplayResult r = Journal::ReplayText(
        "# a part in inches\n"
        "$part = @session.NewPart(filename=\"" + path + "\", units=Inches)\n"
        "@session.SavePart()\n"
        "@session.ClosePart()\n"
        "@session.OpenPart(filename=\"" + path + "\")\n",
        "session.jou");
    Journal::StopRecording();
    ASSERT_EQ(r.code, 0) << r.message;
    // Four calls are counted: NewPart, SavePart, ClosePart and OpenPart. The comment line adds
    // nothing, and the assignment to $part is part of its call.
    EXPECT_EQ(r.callsRun, 4);
    ASSERT_NE(CONTEXT_ask_work_part(), nullptr);
    // The part asked here is the one read back by OpenPart, so inches must have survived the way
    // through the file and not just stayed in memory.
    EXPECT_EQ(PART_ask_units(CONTEXT_ask_work_part()), PART_UNITS_ENGLISH);
    // The recorder gives its own variable names. The journal said $part and the recording says
    // $part1, so the source's names cannot be expected in it.
    EXPECT_NE(Journal::RecordedText().find("$part1 = @session.NewPart(filename=\"" + path + "\", units=Inches)"),
              std::string::npos)
        << Journal::RecordedText();
    r = Journal::ReplayText("@session.NewPart(filename=\"x.prt\", units=Yards)\n", "units.jou");
    EXPECT_EQ(r.code, JAM_ERR_UNKNOWN_ENUM_MEMBER);
    // Closing the parts matters to other tests as well: NewPartRefusesAFileThatIsThere expects
    // that no part at all is loaded.
    PART_close_all();
    std::remove(path.c_str());
}

// A new part over a file that is there would replace that file's design
// with an empty part at the next save.
TEST(Session, NewPartRefusesAFileThatIsThere) {
    std::string dir = "/tmp/keelform_newpart_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    // One call makes the test folder and, inside it, a folder that bears a part's name. It stands
    // for a path that is taken by something other than a file.
    std::filesystem::create_directories(dir + "/folder.prt");
    std::string saved = dir + "/saved.prt";
    {
        PART_part* p = PART_create_part(saved.c_str(), PART_UNITS_METRIC);
        // The expression marks the saved design. If it can be read as 42 at the end, the file was
        // neither replaced nor emptied by the refused calls.
        EXP_create_exp(p->ask_tag(), "keep", "42", nullptr);
        PART_save(p);
        PART_close_all();
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the replay looks at it.
    std::ofstream(dir + "/notes.prt") << "not a part";
    // The link's target does not exist. std::filesystem::exists follows links and would report
    // this path as free, so refusing it takes a look at the link itself; otherwise the save would
    // create the target through the link.
    std::filesystem::create_symlink(dir + "/nowhere.prt", dir + "/dangling.prt");
    for (const char* leaf : {"saved.prt", "notes.prt", "folder.prt", "dangling.prt"}) {
        SCOPED_TRACE(leaf);
        std::string path = dir + "/" + leaf;
        // The bytes are kept for comparison after the replay. is_regular_file follows links, so
        // the folder and the dangling link both give an empty text before and after, and the
        // comparison says something only for the two real files.
        std::string before = std::filesystem::is_regular_file(path) ? [&] {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }() : std::string();
        Journal::ReplayResult r = Journal::ReplayText(
            "@session.NewPart(filename=\"" + path + "\", units=Millimeters)\n@session.SavePart()\n", "new.jou");
        EXPECT_EQ(r.code, PART_ERR_FILE_EXISTS) << r.message;
        EXPECT_EQ(r.line, 1);
        EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
        EXPECT_TRUE(PART_ask_loaded_parts().empty());
        std::string after = std::filesystem::is_regular_file(path) ? [&] {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }() : std::string();
        EXPECT_EQ(after, before);
        PART_close_all();
    }
    // The dangling link pointed here. A file at this place would mean that a save had gone through
    // the link.
    EXPECT_FALSE(std::filesystem::exists(dir + "/nowhere.prt"));
    // The saved design is still there to open.
    PART_part* p = PART_open(saved.c_str());
    EXP_expression* keep = EXP_generic_ask_exp_of_var(p->ask_tag(), "keep");
    ASSERT_NE(keep, nullptr);
    // The value comes from a fresh read of the file, since the parts were closed in each round of
    // the loop.
    EXPECT_EQ(EXP_ask_value_of_exp(keep), 42.0);
    PART_close_all();
    std::filesystem::remove_all(dir);
}

TEST(Journal, SyntaxErrorsNameTheFileAndTheLine) {
    // Comments, empty lines and lines of blanks count as lines though they run nothing: the
    // unfinished assignment is the fourth, and 4 is what both the result and the message must say.
    Journal::ReplayResult r = Journal::ReplayText("# comment\n\n   \n$x = \n", "broken.jou");
    EXPECT_EQ(r.code, JAM_ERR_JOURNAL_SYNTAX);
    EXPECT_EQ(r.line, 4);
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with file, line and code in that order.
    EXPECT_EQ(r.message.rfind("broken.jou:4: error 740007:", 0), 0u) << r.message;
    r = Journal::ReplayFile("/nonexistent/journal.jou");
    EXPECT_EQ(r.code, JAM_ERR_JOURNAL_FILE);
    // This relies on no part being open, which is why tests that make parts close them before they
    // end.
    r = Journal::ReplayText("@work.Anything()\n", "nowork.jou");
    EXPECT_EQ(r.code, JAM_ERR_NO_WORK_PART);
}

struct RefusedText {
    // A std::string and not a C string, because one of the cases has a NUL character in the
    // middle.
    std::string text;
    const char* says;  // a part of the error text
};

TEST(Journal, TheReaderRefusesLinesItCannotTakeSafely) {
    // 40000 brackets are 400 times the permitted depth. The reader must give up at its limit
    // instead of following the text down, where a recursive reader could use up its stack.
    const std::string deepArray = "@work.Anything(a=" + std::string(40000, '[') + std::string(40000, ']') + ")";
    const std::string deepTuple = "@work.Anything(a=" + std::string(40000, '(') + std::string(40000, ')') + ")";
    std::string deepCast = "@work.Anything(a=";
    // This text nests class names as well as brackets. The second class name is refused at once,
    // so the expected message speaks of one class name per object and not of the depth.
    for (int i = 0; i < 40000; ++i) deepCast += "Builder(";
    deepCast += "@work" + std::string(40000, ')') + ")";
    std::string deepFace = "@work.Anything(a=";
    // Each round opens two brackets, so the limit of 100 is passed after some fifty rounds and the
    // rest of the text is never needed.
    for (int i = 0; i < 40000; ++i) deepFace += "@edge(@face(";
    deepFace += "@work, 1)" + std::string(40000, ')') + ")";
    // Some numbers are chosen for their size: 4294967297 is 2^32 + 1 and would become tag 1 if cut
    // to 32 bits, and the twenty nines do not fit 64 bits. The text with the NUL is built with its
    // length, 41, because a plain C string would end at the NUL; that character is the 35th. The
    // last case passes the limit with its 1048576 letters plus the call around them.
    const RefusedText cases[] = {
        {deepArray, "brackets nest deeper than 100 levels"},
        {deepTuple, "brackets nest deeper than 100 levels"},
        {deepCast, "one class name per object"},
        {deepFace, "brackets nest deeper than 100 levels"},
        {"Builder(@feature(0)).Commit()", "@feature(0): a history position is a whole number from 1"},
        {"Builder(@feature(-1)).Commit()", "@feature(-1): a history position is a whole number from 1"},
        {"Builder(@feature(1.5)).Commit()", "@feature(1.5): a history position is a whole number from 1"},
        {"Builder(@feature(1e3)).Commit()", "@feature(1e3): a history position is a whole number from 1"},
        {"Builder(@feature(99999999999999999999)).Commit()", "a history position is a whole number from 1"},
        {"#4294967297.Commit()", "#4294967297: a tag is a whole number from 1"},
        {"#99999999999999999999.Commit()", "a tag is a whole number from 1"},
        {"#0.Commit()", "#0: a tag is a whole number from 1"},
        {std::string("@session.SavePartAs(filename=\"deck\0.prt\")", 41), "column 35: a NUL character"},
        {"@session.SavePart()\x1b[2J", "unexpected character '\\x1b'"},
        {"@session.SavePartAs(filename=\"deck.prt)", "unterminated text"},
        {"@session.SavePartAs(filename=\"" + std::string(1 << 20, 'x') + "\")", "the line is longer than 1048576 bytes"},
    };
    for (const RefusedText& c : cases) {
        // Some of these texts run to tens of thousands of characters or more, so the trace shows
        // the first 60 only.
        SCOPED_TRACE(c.text.substr(0, 60));
        Journal::ReplayResult r = Journal::ReplayText("# refused\n" + c.text + "\n@session.SavePart()\n", "hostile.jou");
        EXPECT_EQ(r.code, JAM_ERR_JOURNAL_SYNTAX) << r.message;
        EXPECT_EQ(r.line, 2);
        EXPECT_EQ(r.callsRun, 0);
        EXPECT_EQ(r.message.rfind("hostile.jou:2: error 740007: ", 0), 0u) << r.message.substr(0, 200);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message.substr(0, 200);
    }
}

TEST(Journal, AFolderOrAFileThatCannotBeReadIsNoJournal) {
    std::string dir = "/tmp/keelform_journals_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::string file = dir + "/plain.jou";
    std::ofstream(file) << "# nothing\n";
    struct Case {
        std::string path;
        const char* says;
    };
    // The third path uses a plain file as if it were a folder, which the system reports
    // differently from a missing file. The reasons after the colon are the system's own error
    // texts, except for the folder, which gets its own wording.
    std::vector<Case> cases = {
        {dir, "the journal cannot be read: it is a folder"},
        {dir + "/missing.jou", "the journal cannot be read: No such file or directory"},
        {file + "/below.jou", "the journal cannot be read: Not a directory"},
    };
    // Permissions do not hold back the superuser.
    std::string locked = dir + "/locked.jou";
    std::ofstream(locked) << "# nothing\n";
    // Taking all permissions away does not hinder the clean-up: removing a file needs rights on
    // its folder, not on the file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::geteuid() != 0) cases.push_back({locked, "the journal cannot be read: Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Journal::ReplayResult r = Journal::ReplayFile(c.path);
        EXPECT_EQ(r.code, JAM_ERR_JOURNAL_FILE);
        EXPECT_EQ(r.callsRun, 0);
        // The whole message is compared. No line number follows the path, unlike in a syntax
        // error, because no line was read.
        EXPECT_EQ(r.message, c.path + ": error 740010: " + c.says);
    }
    // A journal that holds nothing but a comment is valid and replays with code 0, so the refusals
    // above come from the paths and not from the lack of calls.
    EXPECT_EQ(Journal::ReplayFile(file).code, 0);
    std::filesystem::remove_all(dir);
}

TEST(Selections, ListsReplayTheirMethodsAndOwnersReadTheirSize) {
    PART_part* part = PART_create_part(("/tmp/keelform_sel_" + std::to_string(::getpid()) + ".prt").c_str(), 2);
    SELECT_OBJECT_list* list = SELECT_create_object_list();
    tag_t tag = OM_ask_object_tag(list);
    // The list was made directly and not by a journal, so it is told its class here. A line that
    // starts with "#" and the tag finds its members through that class name.
    JAM::SetObjectClass(tag, "SelectObjectList");
    std::string t = "#" + std::to_string(tag);
    // The same object is added twice. Both calls succeed, and the second leaves the list with one
    // entry instead of failing or adding a duplicate.
    Journal::ReplayResult r = Journal::ReplayText(t + ".Add(object=@work)\n" + t + ".Add(object=@work)\n", "sel.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(list->GetObjects(), std::vector<tag_t>{part->ask_tag()}) << "an object is selected once";
    std::unique_ptr<Property::Value> size(Property::GetPropertyOf(list, "SelectObjectList", "size"));
    EXPECT_EQ(size->GetInteger(), 1);
    r = Journal::ReplayText(t + ".Remove(object=@work)\n" + t + ".Clear(1)\n", "sel2.jou");
    EXPECT_EQ(r.code, JAM_ERR_ARGUMENTS);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(list->GetSize(), 0);
    PART_close_all();
}

TEST(ProgramCalls, ReachMembersByNameJournalledOrNotAndRefuseWhatIsUnknown) {
    PART_part* part = PART_create_part(("/tmp/keelform_call_" + std::to_string(::getpid()) + ".prt").c_str(), 2);
    SELECT_OBJECT_list* list = SELECT_create_object_list();
    tag_t tag = OM_ask_object_tag(list);
    struct Case {
        const char* className;
        const char* member;
        int code;
    };
    const Case refused[] = {
        {"No.Such.Class", "Add", JAM_ERR_UNKNOWN_CLASS},
        {"SelectObjectList", "Append", JAM_ERR_UNKNOWN_MEMBER},
    };
    for (const Case& c : refused) {
        // A ProgramCall starts with the tag of the object it is made on, and its arguments are
        // appended in order. A new one is built for each case, so nothing is left over from a
        // refused call.
        JAM::ProgramCall call(tag);
        call.AddTag(part->ask_tag());
        EXPECT_EQ(CodeOf([&] { JAM::CallMember(c.className, 0, c.member, call, true); }), c.code) << c.className;
    }
    JAM::ProgramCall wrongKind(tag);
    // Add takes a single object. An array is refused even when it holds exactly one tag, and is
    // not unpacked.
    wrongKind.AddTags({part->ask_tag()});
    EXPECT_EQ(CodeOf([&] { JAM::CallMember("SelectObjectList", 0, "Add", wrongKind, true); }),
              JAM_ERR_WRONG_VALUE_KIND);

    Journal::StartRecording(nullptr);
    JAM::ProgramCall quiet(tag);
    quiet.AddTag(part->ask_tag());
    // The last argument of CallMember decides whether the call is journalled. With false the Add
    // changes the list but leaves no line, so the recording below holds just its heading and the
    // Clear.
    EXPECT_EQ(JAM::CallMember("SelectObjectList", 0, "Add", quiet, false), 0);
    EXPECT_EQ(list->GetSize(), 1) << "an unjournalled call still runs";
    JAM::ProgramCall recorded(tag);
    EXPECT_EQ(JAM::CallMember("SelectObjectList", 0, "Clear", recorded, true), 0);
    Journal::StopRecording();
    // The list was not made in this recording and has no variable there, so the recorder writes it
    // as "#" and its tag.
    EXPECT_EQ(Journal::RecordedText(), "# keelform journal\n#" + std::to_string(tag) + ".Clear()\n");
    EXPECT_EQ(list->GetSize(), 0);
    PART_close_all();
}

// Members that hand out an array of two tags: one marks it for its caller,
// one does not, one names a parameter it has not declared.
JAM_type_class_s* g_jamOwnershipClass = nullptr;
// Mark chooses the case: -1 and 0 mark the array, -2 leaves it unmarked, and another index is
// passed on as it is. As a template argument it gives each case its own plain function, which can
// be registered as a call adapter. g_jamOwnershipClass must be set before any of them is called.
template <int Mark>
void JamOwnershipHand(JAM::Call& call) {
    // Slot 0 of the call has room for both the count and the array, so the two are fetched with
    // the same index.
    int* count = call.OutCount(0);
    tag_t** objects = call.Out<tag_t*>(0);
    int code = 0;
    JAM_start_call(g_jamOwnershipClass, "Hand", &JamOwnershipHand<Mark>);
    try {
        // This declares the one result, "objects". The mark further down refers to declared
        // parameters, so index 0 exists and 3 does not.
        JAM_result_tag_array(nullptr, count, objects, "objects");
        JAM_end_of_arguments();
        *objects = static_cast<tag_t*>(SM_alloc(2 * sizeof(tag_t)));
        (*objects)[0] = 11;
        (*objects)[1] = 12;
        *count = 2;
        // The mark comes after the array is in its slot. With index 3 it raises when the two tags
        // are already allocated, so the array stays with the call and ReleaseResults has to free
        // it.
        if (Mark != -2) JAM_dynamically_set_parameter_attribute(Mark, JAM_PARAM_ALLOCATED_FOR_CALLER);
    } catch (Error::Exception& e) {
        // The error is turned into a result code here and does not leave the member. That is why
        // CallMember returns JAM_ERR_ARGUMENTS for HandBadIndex instead of raising it.
        e.Acknowledge();
        code = e.askCode();
    }
    // Reached with and without an error, so a call that was started is also ended; code is still 0
    // when nothing was raised.
    JAM_end_call(code);
    call.SetResult(code);
}

// An array the member marked as allocated for its caller is handed over:
// it leaves the call, which then frees nothing of it; an unmarked one stays
// the call's to free and cannot be taken. Outside a call the mark is no
// business of anyone's.
TEST(ProgramCalls, ArraysAllocatedForTheCallerAreHandedOver) {
    g_jamOwnershipClass = JAM_create_class("Test.Host.Ownership", "TaggedObject");
    JAM_declare_call_adapter(g_jamOwnershipClass, 0, "HandMarked", &JamOwnershipHand<-1>);
    JAM_declare_call_adapter(g_jamOwnershipClass, 0, "HandMarkedByIndex", &JamOwnershipHand<0>);
    JAM_declare_call_adapter(g_jamOwnershipClass, 0, "HandUnmarked", &JamOwnershipHand<-2>);
    JAM_declare_call_adapter(g_jamOwnershipClass, 0, "HandBadIndex", &JamOwnershipHand<3>);
    const struct {
        const char* member;
        int code;
        bool handed;
    } cases[] = {{"HandMarked", 0, true},
                 {"HandMarkedByIndex", 0, true},
                 {"HandUnmarked", 0, false},
                 {"HandBadIndex", JAM_ERR_ARGUMENTS, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // The members do not use a target object, so the call is made on no object at all.
        JAM::ProgramCall call(NULL_TAG);
        ASSERT_EQ(c.code, JAM::CallMember("Test.Host.Ownership", 0, c.member, call, false));
        // The address is read before TakeResult, because taking empties the slot and there would
        // be nothing left to compare with.
        tag_t* held = *call.Out<tag_t*>(0);
        if (c.handed) {
            auto* taken = static_cast<tag_t*>(JAM::TakeResult(call, -1));
            EXPECT_EQ(held, taken);
            EXPECT_EQ(nullptr, *call.Out<tag_t*>(0));
            // The slot is already empty, so the release must pass over the taken array. Reading
            // its two tags afterwards would touch freed memory if it did not.
            JAM::ReleaseResults(call);
            // Still the caller's after the call let go of its results.
            EXPECT_EQ(11u, taken[0]);
            EXPECT_EQ(12u, taken[1]);
            // The array came from SM_alloc and now belongs to this test, so it is freed here with
            // the matching SM_free.
            SM_free(taken);
            // Taken once only.
            EXPECT_EQ(CodeOf([&] { JAM::TakeResult(call, -1); }), JAM_ERR_ARGUMENTS);
        } else {
            // For an unmarked array, and for one whose mark failed, taking is refused but the call
            // keeps its result. The release that follows frees it and sets the slot to null.
            EXPECT_EQ(CodeOf([&] { JAM::TakeResult(call, -1); }), JAM_ERR_ARGUMENTS);
            JAM::ReleaseResults(call);
            EXPECT_EQ(nullptr, *call.Out<tag_t*>(0));
        }
    }
    // A member called straight from a program: its caller already owns the
    // array, so the mark changes nothing and raises nothing.
    EXPECT_EQ(CodeOf([] { JAM_dynamically_set_parameter_attribute(-1, JAM_PARAM_ALLOCATED_FOR_CALLER); }), 0);
}

TEST(ProgressBars, AreSilentOffATerminalAndKeepTheirSteps) {
    // Drawing and the list of updates belong to the class and not to one bar, so both are set to a
    // known state before anything is counted.
    ProgressBar::SetDrawn(false);
    ProgressBar::ClearUpdates();
    testing::internal::CaptureStderr();
    ProgressBar* bar = ProgressBar::Create();
    bar->Update("Creating features", 0, 2, 0);
    bar->Update("Creating features", 0, 2, 1);
    ProgressBar::Delete(bar);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Drawing and keeping are separate: nothing was written to stderr, yet both updates can be
    // read back in order, the second with position 1.
    ASSERT_EQ(ProgressBar::AskUpdates().size(), 2u);
    EXPECT_EQ(ProgressBar::AskUpdates()[1].position, 1);
    EXPECT_EQ(ProgressBar::AskOpenCount(), 0);

    // This turns drawing on even though the captured stderr is no terminal, so the drawn form can
    // be checked in a test.
    ProgressBar::SetDrawn(true);
    testing::internal::CaptureStderr();
    bar = ProgressBar::Create();
    // The range runs from 0 to 4 and the position is 2, so half of the bar is filled: as many
    // marks as dots, followed by 2/4.
    bar->Update("Creating features", 0, 4, 2);
    ProgressBar::Destroy(bar);
    std::string drawn = testing::internal::GetCapturedStderr();
    EXPECT_NE(drawn.find("Creating features [###############...............] 2/4"), std::string::npos) << drawn;
    // The setting would outlast this test, so it is put back to silent for whatever runs next in
    // the process.
    ProgressBar::SetDrawn(false);
}

}  // namespace

// A journal finds datum planes by name, fills a face collector and makes the
// items of an offset-boundary list; the recording replays to the same items.
TEST(FaceCollectors, JournalsFindPlanesByNameAndFillBoundaryItems) {
    PART_part* part = PART_create_part(("/tmp/keelform_fc_" + std::to_string(::getpid()) + ".prt").c_str(), 2);
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    const tag_t fr1 = DPLANE_create(origin, x);
    OBJ_set_name(fr1, "FR1");
    // Two planes share this name on purpose: a search for "TWICE" has no single answer and must be
    // refused instead of picking one of them.
    OBJ_set_name(DPLANE_create(origin, z), "TWICE");
    OBJ_set_name(DPLANE_create(x, z), "TWICE");
    // A point carries this name. A search among the datum planes must not find it, though the part
    // does hold an object called "P1".
    OBJ_set_name(POINT_create(origin), "P1");
    UICOMPJA_list* list = UICOMPJA_list_create(part);
    const std::string l = "#" + std::to_string(OM_ask_object_tag(list));
    JAM::SetObjectClass(OM_ask_object_tag(list), "ExpressionCollectorSetList");

    // The item is reached step by step: its collector and its expression are fetched into
    // variables and then changed, and the item is appended last. The recording has to carry the
    // collector's plane, the flip and the value, or the replayed item will differ.
    const std::string journal = "$fr1 = DatumCollection(@work).FindObject(name=\"FR1\")\n"
                                "$item = " + l + ".CreateItem()\n"
                                "$c = $item.Collector\n"
                                "$c.AddObjects(objects=[$fr1])\n"
                                "$item.Flip = true\n"
                                "$e = $item.Expression\n"
                                "$e.Value = 25\n" +
                                l + ".Append(object=$item)\n";
    Journal::StartRecording(nullptr);
    Journal::ReplayResult r = Journal::ReplayText(journal, "boundary.jou");
    Journal::StopRecording();
    ASSERT_EQ(r.code, 0) << r.message;
    const std::string recorded = Journal::RecordedText();
    r = Journal::ReplayText(recorded, "recorded.jou");
    ASSERT_EQ(r.code, 0) << r.message << "\n" << recorded;
    // The recording is replayed in the same part on the same list, which it names by tag. The
    // first replay appended one item and the second another, which makes two.
    ASSERT_EQ(list->GetCount(), 2) << recorded;
    for (tag_t t : list->GetItems()) {
        auto* item = static_cast<UICOMPJA_expression_collector_set*>(OM::TAG_ask_pointer_of_tag(t));
        ASSERT_EQ(item->GetClassId(), UICOMPJA_expression_collector_setClassId);
        EXPECT_EQ(PART_ask_part_of_object(t), part);
        // The collector does not store the plane itself but a reference to it. The call below
        // recognises the reference and gives back the plane it stands for, to be compared with
        // fr1.
        std::vector<tag_t> members = SC_ask_stored_members(OM_ask_object_tag(item->GetCollector()));
        tag_t plane = NULL_TAG;
        ASSERT_EQ(members.size(), 1u);
        EXPECT_TRUE(DATUM_is_a_datum_fref(members[0], &plane));
        EXPECT_EQ(plane, fr1);
        EXPECT_TRUE(item->GetFlip());
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(item->GetExpression()), 25.0);
    }
    // A row taken out of the list by its place is an object of the list's
    // element class: its expression can be edited, the other row keeps its own.
    r = Journal::ReplayText("$second = " + l + ".FindItem(index=1)\n$e = $second.Expression\n$e.Value = 40\n",
                            "item.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    auto valueOfItem = [&](int i) {
        return EXP_ask_value_of_exp(
            static_cast<UICOMPJA_expression_collector_set*>(OM::TAG_ask_pointer_of_tag(list->GetItem(i)))->GetExpression());
    };
    EXPECT_DOUBLE_EQ(valueOfItem(1), 40.0);
    // The row left alone still has 25, so the two items have separate expressions although one was
    // made from the recording of the other.
    EXPECT_DOUBLE_EQ(valueOfItem(0), 25.0);

    // Names that find no plane, or more than one, objects a collector cannot
    // hold and rows the list does not have are refused; a refused call leaves
    // the collector as it was.
    const tag_t collector = OM_ask_object_tag(
        static_cast<UICOMPJA_expression_collector_set*>(OM::TAG_ask_pointer_of_tag(list->GetItem(0)))->GetCollector());
    // This is the collector of the first row, which holds one plane. The loop below expects that
    // count to stay 1 after each refusal.
    const std::string c = "#" + std::to_string(collector);
    JAM::SetObjectClass(collector, "ScCollector");
    // The list has two rows, so index 2 is the first one past the end and -1 lies before the
    // beginning. In the first AddObjects case the plane is acceptable and the part is not, and the
    // call is refused as a whole.
    struct Case {
        std::string line;
        int code;
    } refused[] = {
        {"DatumCollection(@work).FindObject(name=\"FR9\")", JAM_ERR_UNKNOWN_OBJECT},
        {"DatumCollection(@work).FindObject(name=\"TWICE\")", JAM_ERR_UNKNOWN_OBJECT},
        {"DatumCollection(@work).FindObject(name=\"P1\")", JAM_ERR_UNKNOWN_OBJECT},
        {c + ".AddObjects(objects=[$fr1, @work])", ERROR_INVALID_ARGUMENT},
        {c + ".AddObjects(objects=[])", ERROR_INVALID_ARGUMENT},
        {l + ".FindItem(index=2)", ERROR_INVALID_ARGUMENT},
        {l + ".FindItem(index=-1)", ERROR_INVALID_ARGUMENT},
    };
    for (const Case& k : refused) {
        r = Journal::ReplayText("$fr1 = DatumCollection(@work).FindObject(name=\"FR1\")\n" + k.line + "\n", "refused.jou");
        EXPECT_EQ(r.code, k.code) << k.line << ": " << r.message;
        EXPECT_EQ(r.line, 2) << k.line;
        EXPECT_EQ(SC_ask_stored_members(collector).size(), 1u) << k.line;
    }
    PART_close_all();
}

// A journal names a feature's faces by the face labels the feature gave them
// and an edge by two such faces; a recording writes those names, so that it
// replays onto the same faces in a part whose tags differ.
TEST(Journal, NamesFacesAndEdgesOfFeaturesByTheirLabels) {
    // The block goes from the origin to (12, 1000, 200). Its three sides have different lengths,
    // so the boxes compared later tell the faces and edges apart.
    const std::string block = "$b = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)\n"
                              "$b.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(12, 1000, 200))\n"
                              "$bar = $b.Commit()\n"
                              "$b.Destroy()\n";
    // Label 4 is the face towards +y and label 5 the one towards -z. Neither the face nor the edge
    // between them is named by a tag, which would be of no use in another part.
    const std::string marks = "OrvoObject(@face($bar, 4)).SetUserAttribute(title=\"T\", value=\"end\")\n"
                              "OrvoObject(@edge(@face($bar, 4), @face($bar, 5))).SetUserAttribute(title=\"T\", "
                              "value=\"foot\")\n";
    // The face towards +y and the edge between it and the face towards -z
    // carry the marks.
    auto marked = [](const char* what) {
        FEATURE_RECORD* bar = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
        std::vector<tag_t> objects = BODY_ask_faces(FREC_ask_body(bar)), found;
        for (tag_t e : BODY_ask_edges(FREC_ask_body(bar))) objects.push_back(e);
        for (tag_t object : objects) {
            Attr::UserAttribute a;
            if (Attr::GetUserAttribute(object, "T", Attr::TYPE_STRING, &a) && a.value.GetString().str() == what)
                found.push_back(object);
        }
        return found;
    };
    // Returns the object's box as three lowest and then three highest coordinates. The kernel's
    // lengths are multiplied by 1000 to get millimetres and rounded, so 0.012 becomes exactly 12
    // and the lists can be compared for equality.
    auto box = [](tag_t object) {
        QG_BOX_t b{};
        QG_TOPOL_find_box(TOPOL_ask_kernel_entity(object), &b);
        std::vector<double> mm;
        for (double c : b.coord) mm.push_back(std::round(c * 1000));
        return mm;
    };
    const std::string first = ::testing::TempDir() + "faces_" + std::to_string(::getpid()) + ".prt";
    PART_create_part(first.c_str(), PART_UNITS_METRIC);
    Journal::StartRecording(nullptr);
    Journal::ReplayResult r = Journal::ReplayText(block + marks, "faces.jou");
    Journal::StopRecording();
    ASSERT_EQ(r.code, 0) << r.message;
    const std::string recorded = Journal::RecordedText();
    EXPECT_TRUE(TestText::Pattern(R"(OrvoObject\(@face\(\$\w+, 4\)\)\.SetUserAttribute)").occursIn(recorded))
        << recorded;
    // An edge has no first or second face, so the recording may write labels 4 and 5 in either
    // order. The variable names are the recorder's and are left open as well.
    EXPECT_TRUE(TestText::Pattern(R"(OrvoObject\(@edge\(@face\(\$\w+, [45]\), @face\(\$\w+, [45]\)\)\)\.SetUserAttribute)")
                    .occursIn(recorded))
        << recorded;
    PART_close_all();

    // Replayed in a new part, where a point made first moves every tag on.
    PART_create_part((::testing::TempDir() + "faces_replayed.prt").c_str(), PART_UNITS_METRIC);
    const double origin[3] = {0, 0, 0};
    POINT_create(origin);
    r = Journal::ReplayText(recorded, "recorded.jou");
    ASSERT_EQ(r.code, 0) << r.message << "\n" << recorded;
    std::vector<tag_t> end = marked("end"), foot = marked("foot");
    ASSERT_EQ(end.size(), 1u);
    ASSERT_EQ(foot.size(), 1u);
    // The face is flat in y: both limits are 1000, while x runs from 0 to 12 and z from 0 to 200.
    // The edge below has z at 0 in both limits too, which leaves it a length in x only.
    EXPECT_EQ(box(end[0]), (std::vector<double>{0, 1000, 0, 12, 1000, 200}));
    EXPECT_EQ(box(foot[0]), (std::vector<double>{0, 1000, 0, 12, 1000, 0}));

    // Names that find no face or edge, objects that are no feature or no
    // face, and names cut short are refused.
    const struct {
        const char* object;
        int code;
    } refused[] = {
        {"@face(@feature(1), 9)", JAM_ERR_UNKNOWN_OBJECT},
        {"@face(@feature(1), 4, 1)", JAM_ERR_UNKNOWN_OBJECT},
        {"@face(@work, 4)", JAM_ERR_WRONG_CLASS},
        {"@edge(@face(@feature(1), 1), @face(@feature(1), 2))", JAM_ERR_UNKNOWN_OBJECT},
        {"@edge(@face(@feature(1), 1), @feature(1))", JAM_ERR_WRONG_CLASS},
        {"@face(@feature(1))", JAM_ERR_JOURNAL_SYNTAX},
        {"@face(@feature(1), -1)", JAM_ERR_JOURNAL_SYNTAX},
        {"@edge(@face(@feature(1), 1))", JAM_ERR_JOURNAL_SYNTAX},
    };
    for (const auto& k : refused) {
        const std::string line = std::string("OrvoObject(") + k.object + ").SetUserAttribute(title=\"T\", value=\"x\")";
        r = Journal::ReplayText("# refused\n" + line + "\n", "refused.jou");
        EXPECT_EQ(r.code, k.code) << line << ": " << r.message;
        EXPECT_EQ(r.line, 2) << line;
        // The refused line would have set "x". No face or edge carries it, so a name that fails
        // must not fall back to some other object.
        EXPECT_TRUE(marked("x").empty()) << line;
    }
    PART_close_all();
}

// A journal names the body a feature builds by the feature; a recording
// writes that name, so that it replays onto the same body in a part whose
// tags differ. A feature that builds no body, or an object that is no
// feature, is refused.
TEST(Journal, NamesTheBodyOfAFeatureByTheFeature) {
    const std::string journal = "$b = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)\n"
                                "$b.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(12, 1000, 200))\n"
                                "$bar = $b.Commit()\n"
                                "$b.Destroy()\n"
                                "OrvoObject(@body($bar)).SetUserAttribute(title=\"T\", value=\"bar\")\n";
    // Reads the mark from the body of the first feature. A missing attribute gives "(none)", so a
    // failed check shows that nothing was set instead of an empty text.
    auto mark = [] {
        FEATURE_RECORD* bar = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()))[0];
        Attr::UserAttribute a;
        return Attr::GetUserAttribute(FREC_ask_body(bar), "T", Attr::TYPE_STRING, &a) ? a.value.GetString().str()
                                                                                     : std::string("(none)");
    };
    PART_create_part((::testing::TempDir() + "body_" + std::to_string(::getpid()) + ".prt").c_str(),
                     PART_UNITS_METRIC);
    Journal::StartRecording(nullptr);
    Journal::ReplayResult r = Journal::ReplayText(journal, "body.jou");
    Journal::StopRecording();
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(mark(), "bar");
    const std::string recorded = Journal::RecordedText();
    EXPECT_TRUE(TestText::Pattern(R"(OrvoObject\(@body\(\$\w+\)\)\.SetUserAttribute)").occursIn(recorded))
        << recorded;
    PART_close_all();

    // Replayed in a new part, where a point made first moves every tag on.
    PART_create_part((::testing::TempDir() + "body_replayed.prt").c_str(), PART_UNITS_METRIC);
    const double origin[3] = {0, 0, 0};
    POINT_create(origin);
    r = Journal::ReplayText(recorded, "recorded.jou");
    ASSERT_EQ(r.code, 0) << r.message << "\n" << recorded;
    EXPECT_EQ(mark(), "bar");

    const struct {
        const char* object;
        int code;
    } refused[] = {
        {"@body(@work)", JAM_ERR_WRONG_CLASS},
        {"@body(@face(@feature(1), 4))", JAM_ERR_WRONG_CLASS},
        {"@body(@feature(1)", JAM_ERR_JOURNAL_SYNTAX},
        {"@body()", JAM_ERR_JOURNAL_SYNTAX},
    };
    for (const auto& k : refused) {
        const std::string line = std::string("OrvoObject(") + k.object + ").SetUserAttribute(title=\"T\", value=\"x\")";
        r = Journal::ReplayText("# refused\n" + line + "\n", "refused.jou");
        EXPECT_EQ(r.code, k.code) << line << ": " << r.message;
        EXPECT_EQ(r.line, 2) << line;
    }
    // The refused lines tried to write "x" under the same title, so the old value shows that none
    // of them reached the body.
    EXPECT_EQ(mark(), "bar");
    PART_close_all();
}

// A journal finds a feature of a part by its name and adds edges, with faces,
// to a face collector: an edge goes in as an edge reference, a face as a face
// reference. A name no feature, or several, carry is refused, and so is an
// object a collector cannot hold, the collector left as it was.
TEST(Journal, FindsFeaturesByNameAndCollectsEdges) {
    PART_part* part =
        PART_create_part((::testing::TempDir() + "find_" + std::to_string(::getpid()) + ".prt").c_str(),
                         PART_UNITS_METRIC);
    std::string blocks;
    // The three blocks are alike, so nothing but their names and their places in the history tells
    // them apart.
    for (int i = 0; i < 3; ++i)
        blocks += "$b = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)\n"
                  "$b.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(12, 1000, 200))\n"
                  "$b.Commit()\n"
                  "$b.Destroy()\n";
    Journal::ReplayResult r = Journal::ReplayText(blocks, "blocks.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
    ASSERT_EQ(history.size(), 3u);
    // The names are given directly to the records, in history order. The last two get the same
    // one, which makes "Twice" ambiguous.
    FREC_set_name(history[0], "Keel");
    FREC_set_name(history[1], "Twice");
    FREC_set_name(history[2], "Twice");
    const tag_t collector = SC_create_face_collector();
    const std::string c = "#" + std::to_string(collector);
    JAM::SetObjectClass(collector, "ScCollector");

    // One line uses what the line before found: $keel serves the body's mark, the edge named by
    // its two faces, and the single face. The edge and the face go to the collector in one call.
    r = Journal::ReplayText("$keel = Features.FeatureCollection(@work).FindObject(name=\"Keel\")\n"
                            "OrvoObject(@body($keel)).SetUserAttribute(title=\"T\", value=\"keel\")\n" +
                                c + ".AddObjects(objects=[@edge(@face($keel, 4), @face($keel, 5)), @face($keel, 1)])\n",
                            "find.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    Attr::UserAttribute a;
    ASSERT_TRUE(Attr::GetUserAttribute(FREC_ask_body(history[0]), "T", Attr::TYPE_STRING, &a));
    EXPECT_EQ(a.value.GetString().str(), "keel");
    const std::vector<tag_t> edges = SC_ask_edge_references(collector);
    ASSERT_EQ(edges.size(), 1u);
    QG_BOX_t box{};
    // What the collector returns is a reference, so the edge behind it is asked for before the
    // kernel can measure its box.
    QG_TOPOL_find_box(TOPOL_ask_kernel_entity(EDGEREF_ask_edge(edges[0])), &box);
    EXPECT_NEAR(box.coord[1] * 1000, 1000, 1e-6);  // the foot of the face towards +y
    // Index 5 is the highest z. With the lowest y at 1000 and the highest z at 0, the edge can
    // only be the one at the bottom of the +y face.
    EXPECT_NEAR(box.coord[5] * 1000, 0, 1e-6);
    EXPECT_EQ(SC_ask_face_references(collector).size(), 1u);
    // The size is taken before the refused calls and compared after each of them, so the check
    // does not depend on how many entries an edge or a face takes up.
    const std::size_t stored = SC_ask_stored_members(collector).size();

    const struct {
        std::string line;
        int code;
    } refused[] = {
        {"Features.FeatureCollection(@work).FindObject(name=\"Stem\")", JAM_ERR_UNKNOWN_OBJECT},
        {"Features.FeatureCollection(@work).FindObject(name=\"Twice\")", JAM_ERR_UNKNOWN_OBJECT},
        {c + ".AddObjects(objects=[@edge(@face(@feature(1), 4), @face(@feature(1), 5)), @work])",
         ERROR_INVALID_ARGUMENT},
    };
    for (const auto& k : refused) {
        r = Journal::ReplayText("# refused\n" + k.line + "\n", "refused.jou");
        EXPECT_EQ(r.code, k.code) << k.line << ": " << r.message;
        EXPECT_EQ(r.line, 2) << k.line;
        EXPECT_EQ(SC_ask_stored_members(collector).size(), stored) << k.line;
    }
    PART_close_all();
}

// ---- The earlier registration forms --------------------------------------------

namespace {

// The log is shared by the whole process, so a test notes its size first and later asks for what
// was added: with a mark of 10 and 12 entries it returns the last two. The min keeps the start
// within the log, so a log shorter than the mark gives an empty list instead of an iterator past
// the end.
std::vector<std::string> registrationLogSince(std::size_t mark) {
    std::vector<std::string> log = JAM::AskRegistrationLog();
    return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(std::min(mark, log.size())), log.end());
}

// A getter that answers with success and no value. It is needed as an address for the accessor's
// declaration and is not called in that test.
void jamEarlierFormGetter(JAM::Call& call) { call.SetResult(0); }

// An enumeration created twice (a library's registration run again) is one
// enumeration with each member once; a template class looked up by its two
// names twice is one class, and an element an earlier look-up named stays;
// the accessor declared without a method attribute has attribute 0.
TEST(Registry, EarlierFormsAnswerWhatTheyCreatedBefore) {
    const std::size_t mark = JAM::AskRegistrationLog().size();
    JAM_type_enum_s* first = JAM_create_enum("Test.Host.Earlier.Dir", 4);
    JAM_add_enum_member(first, "X", 0);
    JAM_add_enum_member(first, "Y", 1);
    JAM_type_enum_s* again = JAM_create_enum("Test.Host.Earlier.Dir", 4);
    // The second creation returns the very same object, so members added through either pointer
    // land in one enumeration. X and Y are then given again without doubling, and Z, which is new,
    // is added after them.
    EXPECT_EQ(again, first);
    JAM_add_enum_member(again, "X", 0);
    JAM_add_enum_member(again, "Y", 1);
    JAM_add_enum_member(again, "Z", 2);
    EXPECT_EQ(JAM::AskEnumMembers("Test.Host.Earlier.Dir"),
              (std::vector<std::pair<std::string, int>>{{"X", 0}, {"Y", 1}, {"Z", 2}}));
    EXPECT_EQ(JAM_lookup_or_create_enum("Test.Host.Earlier.Dir", 4), first) << "the newer look-up finds it too";

    JAM_type_class_s* list = JAM_lookup_or_create_template_class("Test.Host.EarlierItemList", "ObjectList");
    EXPECT_EQ(JAM_lookup_or_create_template_class("Test.Host.EarlierItemList", "ObjectList"), list);
    JAM::ClassDescription d = JAM::DescribeClass("Test.Host.EarlierItemList");
    EXPECT_TRUE(d.isTemplate);
    EXPECT_EQ(d.templateName, "ObjectList");
    // Neither look-up named an element class, so the name stays empty. The other list below names
    // one in its first look-up, and a second look-up without a name must not clear it.
    EXPECT_EQ(d.elementName, "");
    EXPECT_TRUE(JAM::IsKindOf("Test.Host.EarlierItemList", "ObjectList"));
    JAM_lookup_or_create_template_class("Test.Host.EarlierNamedList", "ObjectList", "Test.Host.EarlierItem");
    JAM_lookup_or_create_template_class("Test.Host.EarlierNamedList", "ObjectList");
    EXPECT_EQ(JAM::DescribeClass("Test.Host.EarlierNamedList").elementName, "Test.Host.EarlierItem");

    JAM_type_class_s* owner = JAM_create_class("Test.Host.EarlierOwner", "Builder");
    JAM_declare_ptr_property_accessor(owner, "Items", jamEarlierFormGetter, true);
    d = JAM::DescribeClass("Test.Host.EarlierOwner");
    ASSERT_EQ(d.accessors.size(), 1u);
    EXPECT_EQ(d.accessors[0].property, "Items");
    EXPECT_TRUE(d.accessors[0].isPtr);
    EXPECT_EQ(d.accessors[0].attribute, 0);
    EXPECT_TRUE(d.accessors[0].flag);

    // The log keeps each request and not its effect: the repeated creation and the repeated
    // members appear again although they changed nothing. In the last entry 0 is the attribute the
    // accessor was given by default and 1 is its flag.
    EXPECT_EQ(registrationLogSince(mark),
              (std::vector<std::string>{"create enum Test.Host.Earlier.Dir 4",
                                        "enum member Test.Host.Earlier.Dir.X = 0",
                                        "enum member Test.Host.Earlier.Dir.Y = 1",
                                        "create enum Test.Host.Earlier.Dir 4",
                                        "enum member Test.Host.Earlier.Dir.X = 0",
                                        "enum member Test.Host.Earlier.Dir.Y = 1",
                                        "enum member Test.Host.Earlier.Dir.Z = 2",
                                        "lookup enum Test.Host.Earlier.Dir 4",
                                        "lookup template Test.Host.EarlierItemList = ObjectList",
                                        "lookup template Test.Host.EarlierItemList = ObjectList",
                                        "lookup template Test.Host.EarlierNamedList = ObjectList(Test.Host.EarlierItem)",
                                        "lookup template Test.Host.EarlierNamedList = ObjectList",
                                        "create class Test.Host.EarlierOwner : Builder",
                                        "ptr accessor Test.Host.EarlierOwner.Items 0 1"}));
}

// The kinds of a member's values reach the class's description as declared;
// a value without its journal name or its kind declares nothing, and
// declaring the member again without kinds keeps the kinds it had.
TEST(Registry, CallAdaptersKeepTheKindsOfTheirValues) {
    JAM_type_class_s* cls = JAM_create_class("Test.Host.Typed", "Builder");
    // Any function of the right type will do here. The declarations are examined but the member is
    // never called.
    const JAM::CallAdapter adapter = &JamOwnershipHand<-1>;
    // Values are written as name, colon and kind, separated by semicolons, with the inputs first
    // and the results in a text of their own. A kind may go on after a blank, so "faces:tag[]
    // Face" has the kind "tag[] Face".
    JAM_declare_call_adapter(cls, 0, "Split", adapter, "count:int;faces:tag[] Face", "bodies:tag[] Body;ok:logical");
    // The four texts lack a kind marker, a name, a kind, and an entry between two semicolons. The
    // last begins and ends with valid entries and is refused all the same, and the member it was
    // meant for is not created.
    for (const char* bad : {"count", ":int", "count:", "count:int;;faces:tag Face"})
        EXPECT_EQ(CodeOf([&] { JAM_declare_call_adapter(cls, 2, "Count", adapter, bad, ""); }), JAM_ERR_ARGUMENTS)
            << bad;
    // The same member is declared again without kinds. It must neither appear a second time nor
    // lose what the first declaration said.
    JAM_declare_call_adapter(cls, 0, "Split", adapter);

    const JAM::ClassDescription d = JAM::DescribeClass("Test.Host.Typed");
    ASSERT_EQ(d.members.size(), 1u) << "the refused declarations left no member";
    const JAM::MemberDescription& m = d.members[0];
    EXPECT_EQ(m.name, "Split");
    EXPECT_TRUE(m.typed);
    auto text = [](const std::vector<JAM::ValueDescription>& values) {
        std::string t;
        for (const auto& v : values) t += v.name + "=" + v.kind + ";";
        return t;
    };
    EXPECT_EQ(text(m.inputs), "count=int;faces=tag[] Face;");
    EXPECT_EQ(text(m.results), "bodies=tag[] Body;ok=logical;");
}

// Does nothing, since the test compares its address and never has anything printed through it.
void jamCustomPrintOne(const tag_t*, const char*, int) {}

// Asking about custom printing makes no class; the option is the host's,
// 0 until set, and kept apart from the function.
TEST(Registry, CustomPrintFunctionAndOptionAreZeroUntilGiven) {
    EXPECT_EQ(JAM_test_get_custom_print_fn("Test.Host.NeverRegistered"), nullptr);
    EXPECT_EQ(JAM_test_get_custom_print_option("Test.Host.NeverRegistered"), 0);
    // The two questions above must leave no trace: had they created the class in order to answer,
    // it would be found here.
    EXPECT_EQ(JAM::AskClass("Test.Host.NeverRegistered"), nullptr);

    JAM_create_class("Test.Host.CustomPrinted", "Builder");
    EXPECT_EQ(JAM_test_get_custom_print_fn("Test.Host.CustomPrinted"), nullptr);
    JAM_test_register_custom_print_fn("Test.Host.CustomPrinted", jamCustomPrintOne);
    EXPECT_EQ(JAM_test_get_custom_print_fn("Test.Host.CustomPrinted"), &jamCustomPrintOne);
    EXPECT_EQ(JAM_test_get_custom_print_fn("Builder"), nullptr) << "a superclass has its own";
    // A function has been registered by now and the option is still 0, so giving the one does not
    // switch on the other.
    EXPECT_EQ(JAM_test_get_custom_print_option("Test.Host.CustomPrinted"), 0);
    JAM_test_set_custom_print_option("Test.Host.CustomPrinted", 3);
    EXPECT_EQ(JAM_test_get_custom_print_option("Test.Host.CustomPrinted"), 3);
    EXPECT_EQ(JAM_test_get_custom_print_option("Builder"), 0);
    JAM_test_set_custom_print_option("Test.Host.CustomPrinted", 0);
    EXPECT_EQ(JAM_test_get_custom_print_option("Test.Host.CustomPrinted"), 0);
}

// The parameter printers write where the others do, one line a value; a
// value no member has shows its number and that it is invalid, and the
// print goes on.
TEST(AutotestPrint, ParameterPrintersWriteTextsLogicalsAndMembers) {
    // TakeOutput returns what was printed and empties the store. Whatever earlier tests left is
    // thrown away here, so the comparison at the end sees this test's lines alone.
    JAM::Autotest::TakeOutput();
    TEXT_s* text = TEXT_create("DK \"1\"");
    // Between a method's start and end the values are indented by two blanks. The ones printed
    // outside a method start at the margin.
    JAM_test_print_method_start("GetName");
    JAM_test_print_param_text(text, "name", 0);
    JAM_test_print_method_end("GetName");
    // A null text is printed as the bare word null. A real text has quotes around it and
    // backslashes before inner quotes, so the two cannot be confused.
    JAM_test_print_param_text(nullptr, "gridId", 0);
    JAM_test_print_param_logical(true, "isSeed", 0);
    JAM_test_print_param_logical(false, "hideOriginal", 0);
    JAM_test_print_param_enum("Types.LongitudnalZ", "type", 0);
    JAM_test_print_method_start("GetDeckDir");
    // The print must stay well formed after the bad value: the method's closing brace and the next
    // value still follow.
    JAM_test_print_param_invalid_enum(7, "deckDir", 0);
    JAM_test_print_method_end("GetDeckDir");
    JAM_test_print_param_int(-3, "count", 0);
    TEXT_free(text);
    EXPECT_EQ(JAM::Autotest::TakeOutput(),
              "GetName {\n"
              "  name = \"DK \\\"1\\\"\"\n"
              "}\n"
              "gridId = null\n"
              "isSeed = true\n"
              "hideOriginal = false\n"
              "type = Types.LongitudnalZ\n"
              "GetDeckDir {\n"
              "  deckDir = 7 (invalid enumeration value)\n"
              "}\n"
              "count = -3\n");
}

// ---- Creator methods served by factories ------------------------------------------

std::vector<tag_t> g_jamFactoryInitialised;
// The factories are plain functions, so what they saw is kept in variables outside them. The
// values carry over from one test to the next in the same process.
int g_jamFactoryCalls = 0;
tag_t g_jamFactoryPart = NULL_TAG;

// Receives the tag of the part whose collection was called, turns it into the part and creates a
// builder for a new block; the null is the feature that would otherwise be edited. The part's tag
// is kept so the test can check which part arrived.
void* jamFactoryMakesBlockBuilder(tag_t part) {
    ++g_jamFactoryCalls;
    g_jamFactoryPart = part;
    auto* p = static_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part));
    return BLOCK_FEAT_BUILDER::Create(PART_ask_cm_part_of_part_p(p), nullptr);
}
// Counts the call and then ends by raising, so it never returns a value. The count shows that the
// factory was reached and the failure was its own.
void* jamFactoryRaises(tag_t) {
    ++g_jamFactoryCalls;
    ERROR_raise("test", __LINE__, JAM_ERR_NO_WORK_PART, "There is no work part.");
}
void* jamFactoryMakesNothing(tag_t) {
    ++g_jamFactoryCalls;
    return nullptr;
}

// Registers the result class under the host's block builder, whose members it thereby gets, such
// as SetTwoDiagonalPoints. The initialisation function notes the tag of each object the host
// prepares, which shows whether and how often that happened.
void jamFactoryRegisterBuilderClass() {
    JAM_create_class("Test.Host.FactoryBlockBuilder", "Features.BlockFeatureBuilder");
    JAM_register_initialisation_function("Test.Host.FactoryBlockBuilder",
                                         [](tag_t tag, bool) { g_jamFactoryInitialised.push_back(tag); });
}

// A journal line reaches the factory through the collection of the part,
// binds what it makes as an object of the result class (which the host
// initialises as a creator's new object), and is recorded as the creator
// call it was; the builder then works as any, and the part saved and opened
// again holds its block.
TEST(CreatorFactories, AJournalLineRunsTheFactoryAndBindsItsBuilder) {
    const std::string path = ::testing::TempDir() + "factory_" + std::to_string(::getpid()) + ".prt";
    std::remove(path.c_str());
    PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    // The class is announced before the factory that names it as its result. The initializer lives
    // until the end of the test, which covers both the journal and the program call.
    JAM::FileInitializer announced("Test.Host.FactoryBlockBuilder", jamFactoryRegisterBuilderClass, [] {});
    const std::size_t mark = JAM::AskRegistrationLog().size();
    JAM_register_creator_method_factory("Features.FeatureCollection", "CreateTestBlockBuilder",
                                        "Test.Host.FactoryBlockBuilder", jamFactoryMakesBlockBuilder);
    EXPECT_EQ(registrationLogSince(mark),
              std::vector<std::string>{
                  "creator factory Features.FeatureCollection.CreateTestBlockBuilder Test.Host.FactoryBlockBuilder"});

    Journal::StartRecording(nullptr);
    Journal::ReplayResult r = Journal::ReplayText(
        "$b = Features.FeatureCollection(@work).CreateTestBlockBuilder()\n"
        "$b.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(12, 1000, 200))\n"
        "$b.Commit()\n"
        "$b.Destroy()\n",
        "factory.jou");
    Journal::StopRecording();
    ASSERT_EQ(r.code, 0) << r.message;
    // One call by now, with the part's own tag: @work was resolved to the part before the factory
    // was reached.
    EXPECT_EQ(g_jamFactoryCalls, 1);
    EXPECT_EQ(g_jamFactoryPart, part->ask_tag());
    ASSERT_EQ(g_jamFactoryInitialised.size(), 1u) << "the creator's new object gets its class's defaults";
    const std::string recorded = Journal::RecordedText();
    // The factory leaves no sign in the recording, which reads as an ordinary creator call. Commit
    // was written without a variable but made an object, so the recorder names it $object1, and
    // whole coordinates gain a decimal.
    EXPECT_EQ(recorded,
              "# keelform journal\n"
              "$builder1 = Features.FeatureCollection(@work).CreateTestBlockBuilder()\n"
              "$builder1.SetTwoDiagonalPoints(origin=(0.0, 0.0, 0.0), corner=(12.0, 1000.0, 200.0))\n"
              "$object1 = $builder1.Commit()\n"
              "$builder1.Destroy()\n");

    // A program reaches it by name as well.
    JAM::ProgramCall call(part->ask_tag());
    ASSERT_EQ(JAM::CallMember("Features.FeatureCollection", 0, "CreateTestBlockBuilder", call, false), 0);
    // What the factory made is in the call's first result slot as an untyped pointer. It is read
    // as the base object so that its class can be asked by tag.
    auto* made = static_cast<OM::Object*>(*call.Out<void*>(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(JAM::AskObjectClass(OM_ask_object_tag(made)), "Test.Host.FactoryBlockBuilder");
    EXPECT_EQ(g_jamFactoryInitialised.size(), 2u);
    // This builder is destroyed without a commit, so it adds no feature. That is why the history
    // holds exactly one after the part is opened again.
    JAX_destroy_builder(JAX_ask_builder(made));

    PART_save(part);
    PART_close_all();
    PART_part* reopened = PART_open(path.c_str());
    ASSERT_NE(reopened, nullptr);
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(reopened));
    ASSERT_EQ(history.size(), 1u);
    ASSERT_TRUE(BLOCK_is_block(history[0]));
    int kind = 0;
    double origin[3], corner[3];
    BLOCK_ask(history[0], &kind, origin, corner);
    // The corner comes from the file that was opened again and matches the one in the journal, so
    // the builder made by the factory left a complete block behind.
    EXPECT_EQ(std::vector<double>(corner, corner + 3), (std::vector<double>{12, 1000, 200}));
    PART_close_all();
    // The method was added to a class of the host that other tests use as well, so it is taken
    // away again.
    JAM_unregister_creator_method_factory("Features.FeatureCollection", "CreateTestBlockBuilder");
    std::remove(path.c_str());
}

// A factory that raises fails the line with its code, one that makes
// nothing fails it with the null-pointer code: neither binds a variable.
// Once its library lets the factory go the class no longer has the method,
// and a second release changes nothing.
TEST(CreatorFactories, FailingAndNullFactoriesBindNothingAndReleasedOnesAreGone) {
    PART_create_part((::testing::TempDir() + "factory_fail_" + std::to_string(::getpid()) + ".prt").c_str(),
                     PART_UNITS_METRIC);
    // The class is announced again because the initializer of the test before ended with that
    // test.
    JAM::FileInitializer announced("Test.Host.FactoryBlockBuilder", jamFactoryRegisterBuilderClass, [] {});
    const struct {
        const char* method;
        JAM_creator_factory_t factory;
        int code;
    } failing[] = {
        {"CreateRaisingBuilder", jamFactoryRaises, JAM_ERR_NO_WORK_PART},
        {"CreateNothingBuilder", jamFactoryMakesNothing, ERROR_NULL_PTR},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f.method);
        JAM_register_creator_method_factory("Features.FeatureCollection", f.method, "Test.Host.FactoryBlockBuilder",
                                            f.factory);
        // Both counts are taken before the line runs, since earlier tests and rounds have already
        // changed them. The checks compare differences and hold in whatever order the tests run.
        const int calls = g_jamFactoryCalls;
        const std::size_t initialised = g_jamFactoryInitialised.size();
        Journal::StartRecording(nullptr);
        Journal::ReplayResult r = Journal::ReplayText(
            std::string("$b = Features.FeatureCollection(@work).") + f.method + "()\n", "failing.jou");
        Journal::StopRecording();
        EXPECT_EQ(r.code, f.code) << r.message;
        EXPECT_EQ(r.line, 1);
        EXPECT_EQ(g_jamFactoryCalls, calls + 1);
        // The factory was called, but no object got its defaults: the host must look at the
        // outcome first and prepare only what was really made.
        EXPECT_EQ(g_jamFactoryInitialised.size(), initialised);
        // The failed call is recorded as a comment with its code. The attempt can be read there,
        // but replaying the recording does not run it again.
        EXPECT_NE(Journal::RecordedText().find("# error " + std::to_string(f.code) +
                                               ": Features.FeatureCollection(@work)." + f.method),
                  std::string::npos)
            << Journal::RecordedText();

        const std::size_t mark = JAM::AskRegistrationLog().size();
        // The second release finds nothing to remove. It raises no error but is logged like the
        // first, so two equal entries are expected.
        JAM_unregister_creator_method_factory("Features.FeatureCollection", f.method);
        JAM_unregister_creator_method_factory("Features.FeatureCollection", f.method);
        EXPECT_EQ(registrationLogSince(mark),
                  (std::vector<std::string>{std::string("~creator factory Features.FeatureCollection.") + f.method,
                                            std::string("~creator factory Features.FeatureCollection.") + f.method}));
        // The class itself still exists, so the code is that of an unknown member. The count
        // checked next proves that the old function pointer was not used.
        r = Journal::ReplayText(std::string("$b = Features.FeatureCollection(@work).") + f.method + "()\n", "gone.jou");
        EXPECT_EQ(r.code, JAM_ERR_UNKNOWN_MEMBER) << r.message;
        EXPECT_EQ(g_jamFactoryCalls, calls + 1) << "a released factory is never called";
        for (const JAM::MemberDescription& m : JAM::DescribeClass("Features.FeatureCollection").members)
            EXPECT_NE(m.name, f.method);
    }
    // The host's own members of the class stay.
    EXPECT_NE(JAM::FindMember("Features.FeatureCollection", 0, "CreateBlockFeatureBuilder"), nullptr);
    PART_close_all();
}

}  // namespace
