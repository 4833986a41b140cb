// Where the module's outputs may be written: nowhere a user's file, a part or
// a journal of the session would be lost.
#include "vemo/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/part_file.h"

namespace {

const char* outputKindOfFile(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// One file under two names: the same inode when both exist (links and other
// spellings included), else the same normalised absolute path.
bool outputSamePlace(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ec1, ec2;
    std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec1);
    std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec2);
    return !ec1 && !ec2 && pa == pb;
}

}  // namespace

std::string OUTPUT_FILE_ask_problem(const char* path) {
    if (!path || !*path) return "no file name is given";
    const std::string target = path;
    struct stat st;
    bool exists = ::lstat(path, &st) == 0;
    if (!exists && errno != ENOENT) return std::strerror(errno);
    if (exists && !S_ISREG(st.st_mode)) return std::string("it is ") + outputKindOfFile(st.st_mode);
    for (const std::string& journal : Vemo::Journal::AskJournalsInUse())
        if (outputSamePlace(target, journal)) return "it is a journal of this session";
    for (PART_part* part : PART_ask_loaded_parts()) {
        const char* file = PART_ask_filename_of_part(part);
        if (file && *file && outputSamePlace(target, file))
            return std::string("it is the file of the part ") + file + " of this session";
    }
    if (!exists) return std::string();
    // A file without write permission is read-only also for a user whom the
    // system would let write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0) return "it is read-only";
    if (PART_FILE_holds_part(path)) return "it is a part file";
    return std::string();
}
