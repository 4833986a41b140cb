// Holding a part file for a session's whole work on it: an advisory lock on a
// file beside the part. The part's own file cannot carry the lock, since every
// save replaces it by another file under its name.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/part_file.h"

namespace Vemo {
namespace Part {

namespace {

[[noreturn]] void cannotHold(const std::string& path, const std::string& why) {
    ERROR_raisef(__FILE__, __LINE__, PART_ERR_WRITE, "Part file %s cannot be held for this session: %s", path.c_str(),
                 why.c_str());
}

// The process a lock file names, as its holder wrote it; empty when unknown.
std::string holderOf(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return std::string();
    text[n] = 0;
    std::string pid(text, std::strspn(text, "0123456789"));
    return pid;
}

}  // namespace

FileHold::FileHold(const std::string& path) {
    if (path.empty()) ERROR_raise(__FILE__, __LINE__, PART_ERR_NO_FILE_NAME, nullptr);
    CheckFileName(path);
    std::string folder = FolderOf(path), leaf = LeafOf(path);
    if (leaf.empty() || leaf == "." || leaf == "..") cannotHold(path, "it names a folder");
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) cannotHold(path, "folder " + folder + ": " + std::strerror(errno));
    std::string realFolder = real;
    std::free(real);
    // Kept short enough for the folder whatever the length of the part's name.
    m_lockPath = (realFolder == "/" ? "" : realFolder) + "/" + leaf.substr(0, 200) + ".lock";
    for (;;) {
        int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) cannotHold(path, m_lockPath + ": " + std::strerror(errno));
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            cannotHold(path, m_lockPath + " is no regular file");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            std::string holder = error == EWOULDBLOCK ? holderOf(fd) : std::string();
            ::close(fd);
            if (error != EWOULDBLOCK) cannotHold(path, m_lockPath + ": " + std::strerror(error));
            std::string who = holder.empty() ? "another session" : "another session, process " + holder;
            ERROR_raisef(__FILE__, __LINE__, PART_ERR_IN_USE,
                         "Part file %s is in use by %s (lock file %s); it is left to that session", path.c_str(),
                         who.c_str(), m_lockPath.c_str());
        }
        // The holder before may have removed the lock file between its open
        // and the lock: the lock counts only on the file the name still has.
        struct stat named;
        if (::stat(m_lockPath.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            m_fd = fd;
            break;
        }
        ::close(fd);
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The holder's number is for the message of a session refused; the
        // lock holds without it.
    }
}

FileHold::~FileHold() {
    if (m_fd < 0) return;
    // Removed while still locked: a session that opened it meanwhile finds,
    // once it has the lock, that the name is no longer its file.
    ::unlink(m_lockPath.c_str());
    ::close(m_fd);
}

}  // namespace Part
}  // namespace Vemo
