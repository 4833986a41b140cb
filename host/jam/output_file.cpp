// Where the session's outputs may be written: nowhere a user's file, a part,
// a journal or an input of the same commit would be lost.
#include "vemo/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "vemo/journal.h"
#include "vemo/part.h"
#include "vemo/part_file.h"

namespace {

// The files read by the commit at work, by device and inode: a name may be
// spelt many ways, and a link names the same file.
struct CommitReadState {
    int depth = 0;
    std::set<std::pair<dev_t, ino_t>> files;
};

CommitReadState& commitReads() {
    static CommitReadState state;
    return state;
}

void noteRead(const struct stat& st) {
    CommitReadState& s = commitReads();
    if (s.depth > 0 && S_ISREG(st.st_mode)) s.files.emplace(st.st_dev, st.st_ino);
}

bool readByCommit(const struct stat& st) {
    const CommitReadState& s = commitReads();
    return s.files.count({st.st_dev, st.st_ino}) > 0;
}

// What the writer's kind check says of the file, read through a descriptor
// of its own: opened without following a link or waiting on a FIFO, and
// checked to be the file the path named a moment before.
std::string kindProblem(const char* path, const struct stat& seen, const OUTPUT_FILE_kind_check_t& kind) {
    int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st;
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)
        problem = "it changed while it was checked";
    else if (st.st_size > 0)
        problem = kind ? kind(fd) : std::string("it is not an earlier output");
    ::close(fd);
    return problem;
}

}  // namespace

std::string OUTPUT_FILE_ask_problem(const char* path, const OUTPUT_FILE_kind_check_t& kind) {
    if (!path || !*path) return "no file name is given";
    struct stat st;
    bool exists = ::lstat(path, &st) == 0;
    if (!exists && errno != ENOENT) return std::strerror(errno);
    if (exists && !S_ISREG(st.st_mode)) return std::string("it is ") + PART_FILE_ask_kind_of_file(st.st_mode);
    for (const std::string& journal : Vemo::Journal::AskJournalsInUse())
        if (PART_FILE_same_file(path, journal.c_str())) return "it is a journal of this session";
    if (PART_part* part = PART_ask_part_of_file(path))
        return std::string("it is the file of the part ") + PART_ask_filename_of_part(part) + " of this session";
    if (!exists) return std::string();
    // A file without write permission is read-only also for a user whom the
    // system would let write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0) return "it is read-only";
    if (PART_FILE_holds_part(path)) return "it is a part file";
    // The commit's own input: writing over it would lose what the output was
    // made from.
    if (readByCommit(st)) return "it is read by this commit";
    return kindProblem(path, st, kind);
}

int OUTPUT_FILE_create_temporary(const char* target, std::string* temp) {
    const std::string path = target ? target : "";
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = folder + "/." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
    int fd = ::mkstemp(&name[0]);
    if (fd < 0) return -1;
    // mkstemp makes the file for its owner only; an output is as readable
    // as any new file of the user's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    *temp = name;
    return fd;
}

void OUTPUT_FILE_note_read(const char* path) {
    struct stat st;
    if (path && commitReads().depth > 0 && ::stat(path, &st) == 0) noteRead(st);
}

void OUTPUT_FILE_note_read_fd(int fd) {
    struct stat st;
    if (commitReads().depth > 0 && ::fstat(fd, &st) == 0) noteRead(st);
}

namespace Vemo {
namespace OutputFile {

CommitReads::CommitReads() { ++commitReads().depth; }

CommitReads::~CommitReads() {
    CommitReadState& s = commitReads();
    if (--s.depth == 0) s.files.clear();
}

}  // namespace OutputFile
}  // namespace Vemo
