// What a user reads when a command line, a journal line or a builder is
// wrong: the message names the word, the object or the value at fault, and
// the run stops with its exit code before the part is saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app_support.h"

namespace {

using namespace AppTest;

// Takes a symbolic link whose target is gone as missing too, since access follows links.
bool missing(const std::string& path) { return access(path.c_str(), F_OK) != 0; }

// The cases are refusals of the words themselves. They share one journal and the two part names
// p.prt and q.prt, which the test itself never makes, so either file appearing means that a run
// went past the command line.
TEST_F(App, AWrongCommandLineNamesTheWordAtFault) {
    // The journal is a real file with a creator line in it, so a refusal cannot be blamed on a
    // journal that will not open.
    const std::string j = write("j.jou", "$b = Features.ShipCollection(@work).CreateFeaturesToMarkBuilder()\n"),
                      p = path("p.prt");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // The whole message after the "keelform: " prefix, without its line end; the loop adds
        // both.
        std::string named;
    };
    // Words given twice or in excess are quoted in the order they were typed, so a case whose two
    // values differ also pins which one the message puts first.
    const Case cases[] = {
        {"a misspelt option of run", {"run", j, "--prat", p}, "run has no option \"--prat\""},
        {"a misspelt option of info", {"info", "--automaton"}, "info has no option \"--automaton\""},
        {"a misspelt option before the command", {"--modul", "lib.so", "info"}, "unknown option \"--modul\""},
        {"an unknown command", {"runn", j}, "unknown command \"runn\""},
        {"the part twice", {"run", j, "--part", p, "--part", path("q.prt")},
         "run --part is given twice (\"" + p + "\" and \"" + path("q.prt") + "\")"},
        {"the recording twice", {"run", j, "--record", path("a.jou"), "--part", p, "--record", path("b.jou")},
         "run --record is given twice (\"" + path("a.jou") + "\" and \"" + path("b.jou") + "\")"},
        {"the module twice", {"--module", "a.so", "--module", "b.so", "info"},
         "--module is given twice (\"a.so\" and \"b.so\")"},
        {"the part's file missing at the end", {"run", j, "--part"}, "run --part needs a file (FILE)"},
        {"an option where the part's file belongs", {"run", j, "--part", "--record", path("r.jou")},
         "run --part needs a file (FILE), not \"--record\""},
        {"the library missing at the end", {"info", "--with"}, "--with needs a library (LIB)"},
        {"a second journal", {"run", j, path("k.jou"), "--part", p},
         "run takes one journal: \"" + path("k.jou") + "\" follows \"" + j + "\""},
        {"no journal", {"run", "--part", p}, "run needs a journal (JOURNAL)"},
        {"a second part to show", {"info", p, path("q.prt")},
         "info takes one part: \"" + path("q.prt") + "\" follows \"" + p + "\""},
        {"the full view of no part", {"info", "--full"}, "info --full needs a part (PART)"},
        {"a class and a part together", {"info", "--class", "Builder", p},
         "info lists one thing: a part, --automation or --class NAME, not more together"},
        {"the class missing at the end", {"info", "--class"}, "info --class needs an automation class (NAME)"},
        {"the full view asked twice", {"info", p, "--full", "--full"}, "info --full is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = keelform(c.args);
        // A command line that is refused ends with 2, where a journal line that fails ends with 1
        // (see Check below).
        EXPECT_EQ(r.rc, 2);
        // The line end is part of the search, so a message with more or less at its end does not
        // pass: "run --part needs a file (FILE)" is not satisfied by the longer text that goes on
        // with ", not "--record"".
        EXPECT_NE(r.err.find("keelform: " + c.named + "\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: keelform"), std::string::npos) << r.err;
        // Both names are looked at in every case, because with --part given twice the run could
        // have taken either one.
        EXPECT_TRUE(missing(p) && missing(path("q.prt"))) << "the run went ahead";
    }
}

// What a journal line that failed tells: its file and line, the code and the
// text of whoever refused it; the part stays unsaved.
struct JournalCase {
    const char* what;
    std::string journal;
    // The pieces are searched one by one in the error output, in no fixed order; a message with a
    // varying number in it is given as the text before and the text after that number.
    std::vector<std::string> told;  // each found in what the run printed
};

// The checks are EXPECTs, so a case that fails is reported under its own trace and the cases after
// it still run.
class JournalMessages : public App {
protected:
    void Check(const JournalCase& c) {
        SCOPED_TRACE(c.what);
        // Cases of one test reuse j.jou and p.prt. The journal is written anew each time, but a
        // part saved by one case would stay and fail the later ones as well.
        Outcome r = keelform({"run", write("j.jou", c.journal), "--part", path("p.prt")});
        EXPECT_EQ(r.rc, 1) << r.err;
        for (const std::string& t : c.told) EXPECT_NE(r.err.find(t), std::string::npos) << t << "\n" << r.err;
        EXPECT_EQ(r.err.find("prop err"), std::string::npos) << r.err;
        // Holds for the entire error output, so a tag in a message has to be printed without a 0x
        // prefix.
        EXPECT_EQ(r.err.find("0x"), std::string::npos) << "an address: " << r.err;
        EXPECT_TRUE(missing(path("p.prt"))) << "a failed run saved its part";
    }
};

const std::string kEndCutBlock =
    "$e = Features.ShipCollection(@work).CreateShipEndCutBuilder(shipEndCut=null)\n"
    "$b = $e.EndCutBlock\n";

TEST_F(JournalMessages, ALineSettingAPropertyTellsWhatTheSetterSaid) {
    const JournalCase cases[] = {
        {"a setter that raises its own text", kEndCutBlock + "$b.TaperType = 7\n",
         {"j.jou:3: error 70: No taper type 7: Trim 0, Extend 1, TrimAndExtend 2.\n"}},
        {"a setter that returns a code", kEndCutBlock + "$s = $b.SketchBlock\n$s.Sketch = @work\n",
         {"j.jou:4: error 641101: The object is not a sketch.\n"}},
    };
    for (const JournalCase& c : cases) Check(c);
}

// A frame system, the main dimensions made first: one row up to frame 5 of
// the given spacing in the list named, and with `valid` a row of the other
// list that the builder takes. The commit is the journal's last line.
std::string frames(const char* creator, const std::string& list, const char* spacing, bool valid) {
    // The valid row goes to the opposite list, so the list under test holds the bad row alone.
    const std::string other = list == "TransFramePosList" ? "TransFrameNegList" : "TransFramePosList";
    // These lines are numbers 1 to 10 of the journal: three for the main dimensions, seven for the
    // builder and its row. The spacing is pasted in as text, so "-700" reaches the journal exactly
    // as written.
    std::string j = "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n"
                    "$md.Commit()\n"
                    "$md.Destroy()\n"
                    "$tf = Features.ShipCollection(@work)." + std::string(creator) + "(transframe=null)\n"
                    "$list = $tf." + list + "\n"
                    "$row = $tf.CreateTransFrameListItem()\n"
                    "$row.EndFrame = 5\n"
                    "$s = $row.FrameSpacing\n"
                    "$s.Value = " + spacing + "\n"
                    "$list.Append(object=$row)\n";
    if (valid)
        j += "$other = $tf." + other + "\n"
             "$valid = $tf.CreateTransFrameListItem()\n"
             "$valid.EndFrame = 2\n"
             "$vs = $valid.FrameSpacing\n"
             "$vs.Value = 500\n"
             "$other.Append(object=$valid)\n";
    return j + "$tf.Commit()\n";
}

TEST_F(JournalMessages, AFrameBuilderTellsANegativeSpacingFromAZeroOne) {
    // The negative cases cover both lists, a row with and without a valid companion, and the
    // longitudinal creator, which takes the same argument and lists; all must give the same code
    // and text, with zero having a code of its own.
    const JournalCase cases[] = {
        {"a negative spacing forward", frames("CreateTransFrameBuilder", "TransFramePosList", "-700", true),
         {"j.jou:17: error 3685486: Spacing value cannot be negative.\n"}},
        {"a negative spacing aft", frames("CreateTransFrameBuilder", "TransFrameNegList", "-700", true),
         {"j.jou:17: error 3685486: Spacing value cannot be negative.\n"}},
        {"a negative spacing alone", frames("CreateTransFrameBuilder", "TransFramePosList", "-700", false),
         {"j.jou:11: error 3685486: Spacing value cannot be negative.\n"}},
        {"a negative spacing of longitudinal frames", frames("CreateYFrameBuilder", "TransFramePosList", "-700", true),
         {"j.jou:17: error 3685486: Spacing value cannot be negative.\n"}},
        {"a zero spacing alone", frames("CreateTransFrameBuilder", "TransFramePosList", "0", false),
         {"j.jou:11: error 3685403: Spacing value cannot be zero.\n"}},
    };
    for (const JournalCase& c : cases) Check(c);
}

TEST_F(JournalMessages, ACreatorGivenAnObjectOfTheWrongClassNamesItsClass) {
    // The builder is neither committed nor destroyed, so it is still a live object when the next
    // line passes it as the feature.
    const std::string md = "$md = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=null)\n";
    const JournalCase cases[] = {
        {"the part as the feature to edit",
         "$tf = Features.ShipCollection(@work).CreateTransFrameBuilder(transframe=@work)\n",
         {"j.jou:1: error 580004: Tag ", " is an object of class Vemo::PART_part, not a valid FEATURE_RECORD\n"}},
        {"a builder as the feature to edit", md + "$tf = Features.ShipCollection(@work).CreateTransFrameBuilder(transframe=$md)\n",
         {"j.jou:2: error 580004: Tag ",
          " is an object of class Vemo::ShipJA::MainDimensionsBuilder, not a valid FEATURE_RECORD\n"}},
    };
    for (const JournalCase& c : cases) Check(c);
}

}  // namespace
