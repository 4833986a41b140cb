// Journals: text files of automation calls, one call a line, which the host
// records from a session and replays through the same automation registry.
//
//   # a comment
//   @session.NewPart(filename="out/deck.prt", units=Millimeters)
//   $builder1 = Features.ShipCollection(@work).CreateCompareModeBuilder()
//   $builder1.CompareEmphasizeMode = ManufacturingMode
//   $object1 = $builder1.Commit()
//   $builder1.Destroy()
//   @session.SavePart()
//
// A line is a method call (`OBJECT.Method(name=value, ...)`, results bound to
// `$variables` on the left), a property read (`$x = OBJECT.Property`) or a
// property write by name (`OBJECT.Property = value`, matched as the property
// owners match names: any letter case, or the snake_case alias). OBJECT is a
// `$variable` bound earlier, `@work` (the work part), `@session` (the host
// session: parts), `@feature(n)` (the work part's feature at history
// position n, a whole number from 1 for the first), `#123` (an object by tag,
// valid in the session that wrote it), `@face(FEATURE, n)` (the face that
// carries the feature's face label n; `@face(FEATURE, n, piece)` for a piece
// of a split face), `@edge(FACE, FACE)` (the one edge the two faces share)
// or `Class(OBJECT)`, which names the
// automation class the call goes to; the object must be of that class or of
// a class derived from it (the ship collection is the work part:
// `Features.ShipCollection(@work)`). Values: numbers, "texts" (with \"
// \\ \n \t escapes), true, false, null, enumeration members by name (or
// by value), objects, (x, y, z) structures and [a, b] arrays.
//
// The reader refuses, as syntax errors of their line, what it cannot take
// safely: a line longer than 1 MiB, a NUL character, brackets nested more
// than 100 deep, a cast of a cast. A folder or a file that cannot be read is
// no journal (JAM_ERR_JOURNAL_FILE, naming the reason).
//
// Replay stops at the first line that fails (a syntax error, an unknown
// class, member, property, object or enumeration member, a value of the
// wrong kind, a call that returns a non-zero code) and reports the file, the
// line and the code. Every builder commit runs under its own undo mark, so a
// failing commit leaves the part as the previous commit left it.
#pragma once
#include <string>
#include <vector>

namespace Vemo {
namespace Journal {

struct ReplayResult {
    int code = 0;           // 0 when every line ran
    std::string file;       // the journal, and the failing line (1-based)
    int line = 0;
    std::string message;    // "FILE:LINE: error CODE: TEXT"
    int callsRun = 0;       // lines that ran (comments and blank lines not counted)
};

ReplayResult ReplayFile(const std::string& path);
// `name` stands for the file in messages.
ReplayResult ReplayText(const std::string& text, const std::string& name);

// A recording names a feature's face by its face label and an edge by two
// such faces, where the label finds that face and no other, so that the
// journal replays onto the same faces in a session whose tags differ.
// A line names the call's object and inputs as they stood when the call
// began, as a replay resolves them before it runs the line (a call that
// makes its input the work part is given that part, not @work). A property
// read that the replay answers by another letter case or the snake_case
// alias is recorded as written, so that the object it hands out keeps a name
// in the lines after it.
//
// Starts recording every journalled call of the session into the file (or,
// with a null path, only into memory). The calls go to a temporary file beside
// it, which StopRecording renames into place; what stands at the path is left
// alone until then. A recording replaces only a journal recorded before (its
// first line is "# keelform journal", the line every recording starts with)
// or an empty file. Raises JAM_ERR_JOURNAL_FILE when the file cannot be
// written: a path that names something other than a regular file, a read-only
// file, any other file (a journal written by hand, a part, a workbook), a name
// with a control character, or a folder that takes no new file.
// A recording started while another runs replaces it.
void StartRecording(const char* path);
// Stops recording and puts the journal in place: 0, or JAM_ERR_JOURNAL_FILE
// with the reason in `problem` when it could not be written, a line of it
// included (a full disk): the file that was at the path is then unchanged.
int StopRecording(std::string* problem = nullptr);
bool IsRecording();
// The journals the session uses now: each journal being replayed (as its
// replay was given it) and, while a recording into a file runs, its target
// and its temporary file. Outputs must not be written over them.
std::vector<std::string> AskJournalsInUse();
// The text recorded since StartRecording (also after StopRecording, until the
// next start). A recording into a file is not also kept in memory: its text
// is read back from the file (the journal in place once it has stopped).
std::string RecordedText();

}  // namespace Journal
}  // namespace Vemo
