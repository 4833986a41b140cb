// Files the module writes for other programs (frame tables and other XML
// output): where the session may put one.
//
// An output replaces what stands at its path, so the host refuses every path
// whose file a user would lose: anything that is not a regular file (a
// folder, a symbolic link, a FIFO, a device), a read-only file, a part file,
// the file of a part open in the session (saved or not yet), and a journal
// the session replays or records. Any other path takes the output: a new
// file, or a regular file the user may write (an earlier output).
#pragma once
#include <string>

// Why no output may be written at `path`, "" when one may. The reason reads
// after the path: "it is a part file", "it is read-only", "it is a folder"…
std::string OUTPUT_FILE_ask_problem(const char* path);
