// The main job: replay a journal through the module's automation classes.
#pragma once
#include <string>

namespace keelform_app {

struct RunOptions {
    std::string journal;
    std::string part;    // --part: opened when it exists, else created (millimetres)
    std::string record;  // --record: write the calls of this run as a journal
};

// Why the --record path cannot be used, or "" when it can (or none is given):
// recording over the journal being run or the part being built would destroy
// the input or the result.
std::string RecordPathProblem(const RunOptions& options);
// Why the system log KEELFORM_SYSLOG names cannot be used by this run, or ""
// when it can (or none is set): it is the run's journal, part or recording.
std::string SystemLogPathProblem(const RunOptions& options);

// Replays the journal (the module is loaded), updates and saves the work
// part. Returns the process exit code: 0, or 1 when a line failed (the
// message names the file and the line; the part file is not written).
int RunJournal(const RunOptions& options);

}  // namespace keelform_app
