// Where the module's outputs may be written: nowhere a user's file, a part or
// a journal of the session would be lost.
#include "vemo/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/part_file.h"

namespace {


}  // namespace

std::string OUTPUT_FILE_ask_problem(const char* path) {
    if (!path || !*path) return "no file name is given";
    struct stat st;
    bool exists = ::lstat(path, &st) == 0;
    if (!exists && errno != ENOENT) return std::strerror(errno);
    if (exists && !S_ISREG(st.st_mode)) return std::string("it is ") + PART_FILE_ask_kind_of_file(st.st_mode);
    for (const std::string& journal : Vemo::Journal::AskJournalsInUse())
        if (PART_FILE_same_file(path, journal.c_str())) return "it is a journal of this session";
    for (PART_part* part : PART_ask_loaded_parts()) {
        const char* file = PART_ask_filename_of_part(part);
        if (file && *file && PART_FILE_same_file(path, file))
            return std::string("it is the file of the part ") + file + " of this session";
    }
    if (!exists) return std::string();
    // A file without write permission is read-only also for a user whom the
    // system would let write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0) return "it is read-only";
    if (PART_FILE_holds_part(path)) return "it is a part file";
    return std::string();
}
