#include "run_journal.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>

#include "vemo/error.h"
#include "vemo/journal.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace keelform_app {

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "keelform: %s\n", message.c_str());
    Vemo::Journal::StopRecording();
    return 1;
}

}  // namespace

int RunJournal(const RunOptions& options) {
    try {
        if (!options.record.empty()) Vemo::Journal::StartRecording(options.record.c_str());
        if (!options.part.empty()) {
            if (fileExists(options.part))
                PART_open(options.part.c_str());
            else
                PART_create_part(options.part.c_str(), PART_UNITS_METRIC);
        }
    } catch (const Vemo::Error::Exception& e) {
        return fail("error " + std::to_string(e.askCode()) + ": " + e.askText());
    }

    Vemo::Journal::ReplayResult result = Vemo::Journal::ReplayFile(options.journal);
    if (result.code) return fail(result.message);

    try {
        if (int code = UPDATE_do_update())
            return fail("the update after the journal failed: error " + std::to_string(code) + ": " + ERROR_decode(code));
        if (PART_part* work = CONTEXT_ask_work_part()) {
            PART_save(work);
            std::printf("keelform: %s: %d calls; saved %s\n", options.journal.c_str(), result.callsRun,
                        PART_ask_filename_of_part(work));
        } else {
            std::printf("keelform: %s: %d calls\n", options.journal.c_str(), result.callsRun);
        }
    } catch (const Vemo::Error::Exception& e) {
        return fail("error " + std::to_string(e.askCode()) + ": " + e.askText());
    }
    Vemo::Journal::StopRecording();
    return 0;
}

}  // namespace keelform_app
