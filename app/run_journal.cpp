#include "run_journal.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/diagnostic.h"
#include "vemo/error_convert.h"
#include "vemo/feature.h"
#include "vemo/journal.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/part_copies.h"
#include "vemo/part_file.h"
#include "vemo/update.h"

namespace keelform_app {

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool samePlace(const std::string& a, const std::string& b) { return PART_FILE_same_file(a.c_str(), b.c_str()); }

void report(const std::string& message) {
    std::fprintf(stderr, "keelform: %s\n", message.c_str());
    ERROR_lprintf("keelform: %s\n", message.c_str());
}

// Puts the recorded journal in place; false (with the reason reported) when
// it could not be written.
bool finishRecording() {
    std::string problem;
    if (Vemo::Journal::StopRecording(&problem) == 0) return true;
    report("--record: " + problem);
    return false;
}

int fail(const std::string& message) {
    report(message);
    finishRecording();
    return 1;
}

// The features of the work part whose last build failed, each with what it
// reported: the cause behind an update's code.
std::string failedFeatures() {
    std::string out;
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return out;
    for (Vemo::FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work))) {
        if (!(record->GetState() & Vemo::FREC_STATE_FAILED)) continue;
        out += "\n  " + FREC_ask_name(record).str() + ":";
        std::vector<Vemo::Diagnostic::Entry> entries = Vemo::Diagnostic::AskDiagnostics(record->ask_tag());
        if (entries.empty()) out += " failed";
        for (const Vemo::Diagnostic::Entry& d : entries) out += " error " + std::to_string(d.code) + ": " + d.text;
    }
    return out;
}

// The features of the work part that were built but warn about what they
// made (a definition that gave nothing, say), each with its warnings: a
// user would otherwise take such an empty feature for a good one.
std::vector<std::string> warnedFeatures() {
    std::vector<std::string> out;
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return out;
    for (Vemo::FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work))) {
        if (record->GetState() & Vemo::FREC_STATE_FAILED) continue;
        for (const Vemo::Diagnostic::Entry& d : Vemo::Diagnostic::AskDiagnostics(record->ask_tag()))
            if (d.type == Vemo::Diagnostic::TYPE_WARNING)
                out.push_back(FREC_ask_name(record).str() + ": warning " + std::to_string(d.code) + ": " + d.text);
    }
    return out;
}

// Builders the journal left open (it stopped at a failing line before their
// Destroy) are destroyed when the run ends, while the session still stands,
// as unloading their part would: what they hold outside the parts goes with
// them instead of being dropped unowned when the program ends.
struct OpenBuildersEndWithTheRun {
    ~OpenBuildersEndWithTheRun() { Vemo::JAX_destroy_open_builders(); }
};

}  // namespace

std::string RecordPathProblem(const RunOptions& options) {
    if (options.record.empty()) return std::string();
    if (samePlace(options.record, options.journal)) return "it is the journal being run";
    if (!options.part.empty() && samePlace(options.record, options.part)) return "it is the part being run";
    return std::string();
}

std::string SystemLogPathProblem(const RunOptions& options) {
    const char* log = std::getenv("KEELFORM_SYSLOG");
    if (!log || !*log || !std::strcmp(log, "-")) return std::string();
    if (samePlace(log, options.journal)) return "it is the journal being run";
    if (!options.part.empty() && samePlace(log, options.part)) return "it is the part being run";
    if (!options.record.empty() && samePlace(log, options.record)) return "it is the journal being recorded";
    return std::string();
}

int RunJournal(const RunOptions& options) {
    ERROR_lprintf("keelform: run %s on %s\n", options.journal.c_str(),
                  options.part.empty() ? "no part" : options.part.c_str());
    // The run holds its part until it ends: a second run on the part fails
    // here at once instead of saving over this run's work, or this one over its.
    std::optional<Vemo::Part::FileHold> hold;
    try {
        // A part named by the product-data store is kept in a file of the
        // store's: that file is the one to hold, and the one that is there or not.
        const std::string file = options.part.empty() ? std::string() : PART_ask_stored_file(options.part.c_str());
        if (!options.part.empty()) hold.emplace(file);
        if (!options.record.empty()) Vemo::Journal::StartRecording(options.record.c_str());
        if (!options.part.empty()) {
            if (fileExists(file))
                PART_open(options.part.c_str());
            else
                PART_create_part(options.part.c_str(), PART_UNITS_METRIC);
        }
    } catch (...) {
        // Whatever the update or the save let out ends the run in order,
        // with its code.
        Vemo::Error::Exception e = Vemo::Error::ConvertCurrent();
        return fail("error " + std::to_string(e.askCode()) + ": " + e.askText());
    }

    const OpenBuildersEndWithTheRun openBuilders;
    Vemo::Journal::ReplayResult result = Vemo::Journal::ReplayFile(options.journal);
    if (result.code) return fail(result.message);

    try {
        if (int code = UPDATE_do_update())
            return fail("the update after the journal failed: error " + std::to_string(code) + ": " + ERROR_decode(code) +
                        failedFeatures());
        for (const std::string& warning : warnedFeatures()) report(warning);
        // A recording that could not be written in full fails the run before
        // the part is saved: the run is not half done.
        if (!finishRecording()) return 1;
        if (PART_part* work = CONTEXT_ask_work_part()) {
            PART_save(work);
            std::printf("keelform: %s: %d %s; saved %s\n", options.journal.c_str(), result.callsRun,
                        result.callsRun == 1 ? "call" : "calls", PART_ask_filename_of_part(work));
            ERROR_lprintf("keelform: saved %s\n", PART_ask_filename_of_part(work));
            // Copies the run made (the other halves of splits) are saved with
            // the work part; a run that fails or saves nothing writes none.
            for (PART_part* copy : PART_ask_unwritten_copies()) {
                PART_save(copy);
                std::printf("keelform: saved %s\n", PART_ask_filename_of_part(copy));
                ERROR_lprintf("keelform: saved %s\n", PART_ask_filename_of_part(copy));
            }
        } else {
            // The journal closed the work part: what the run leaves is what the
            // journal saved itself.
            std::printf("keelform: %s: %d %s; no work part is left, nothing saved at the end\n",
                        options.journal.c_str(), result.callsRun, result.callsRun == 1 ? "call" : "calls");
            ERROR_lprintf("keelform: no work part is left, nothing saved at the end\n");
        }
    } catch (...) {
        // Whatever the update or the save let out ends the run in order,
        // with its code.
        Vemo::Error::Exception e = Vemo::Error::ConvertCurrent();
        return fail("error " + std::to_string(e.askCode()) + ": " + e.askText());
    }
    return 0;
}

}  // namespace keelform_app
