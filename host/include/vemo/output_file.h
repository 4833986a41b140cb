// Files the session writes for other programs and people (frame tables,
// cutting files, workbooks and any other output): where one may go.
//
// An output replaces what stands at its path, so the host refuses every path
// whose file a user would lose: anything that is not a regular file (a
// folder, a symbolic link, a FIFO, a device), a read-only file, a part file,
// the file of a part open in the session (saved or not yet), a journal the
// session replays or records, a file the commit at work has read, and a file
// that is not an earlier output of the writer's own kind (a user's notes,
// defaults, configuration or workbook of another kind). Any other path takes
// the output: a new file, an empty file, or an earlier output of that kind.
#pragma once
#include <functional>
#include <string>

// What a writer says of the file found at its path, read through `fd` (open
// for reading, positioned at its start): "" when it is an earlier output of
// the writer's kind, else what it is instead, to read after the path: "it is
// not an XML document", "it is not an xlsx workbook"...
using OUTPUT_FILE_kind_check_t = std::function<std::string(int fd)>;

// Why no output of this kind may be written at `path`, "" when one may. The
// reason reads after the path: "it is a part file", "it is read-only", "it is
// a folder", "it is read by this commit"… An empty file is always replaced;
// `kind` is asked about any other file that is there.
std::string OUTPUT_FILE_ask_problem(const char* path, const OUTPUT_FILE_kind_check_t& kind);

// A new empty file beside `target` (".<name>.XXXXXX" in its folder, with the
// mode a new file gets under the umask) to write an output into before it is
// renamed over the target, so that a reader sees the old file or the whole
// new one. Its descriptor, with its path in *temp, or -1 with errno set.
int OUTPUT_FILE_create_temporary(const char* target, std::string* temp);

// Readers of outside files tell the guard what the commit at work reads, so
// that no output of the same commit takes its place: the file open on `fd`,
// or the file at `path` (following links, as a reader opens it). Outside a
// commit nothing is noted.
void OUTPUT_FILE_note_read(const char* path);
void OUTPUT_FILE_note_read_fd(int fd);

namespace Vemo {
namespace OutputFile {

// The span of one commit: files read while one is open are refused as
// outputs until the outermost one ends, which forgets them.
class CommitReads {
public:
    CommitReads();
    ~CommitReads();
    CommitReads(const CommitReads&) = delete;
    CommitReads& operator=(const CommitReads&) = delete;
};

}  // namespace OutputFile
}  // namespace Vemo
