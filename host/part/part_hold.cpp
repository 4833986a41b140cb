// Holding a part file for a session's whole work on it: an advisory lock on a
// file beside the part, and one on the part file itself. The part's own file
// cannot carry the hold alone, since every save replaces it by another file
// under its name; the lock file beside it cannot alone either, since a hard
// link gives the same file another name, and another lock file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

[[noreturn]] void inUse(const std::string& path, const std::string& holder, const std::string& where) {
    std::string who = holder.empty() ? "another session" : "another session, process " + holder;
    ERROR_raisef(__FILE__, __LINE__, PART_ERR_IN_USE, "Part file %s is in use by %s (%s); it is left to that session",
                 path.c_str(), who.c_str(), where.c_str());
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

// The process that holds the lock on a file itself, as the system lists its
// locks; empty when unknown.
std::string holderOfFile(const struct stat& file) {
    std::ifstream locks("/proc/locks");
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    std::string line;
    // "1: FLOCK  ADVISORY  WRITE 4321 fd:01:1234567 0 EOF"; the list is the
    // system's and short, but read no further than a busy machine's.
    for (int n = 0; n < 100000 && std::getline(locks, line); ++n) {
        char kind[16], mode[16], access[16], pid[16], file[64];
        if (std::sscanf(line.c_str(), "%*[^:]: %15s %15s %15s %15s %63s", kind, mode, access, pid, file) == 5 &&
            !std::strcmp(kind, "FLOCK") && !std::strcmp(file, id))
            return pid;
    }
    return std::string();
}

// 64-bit FNV-1a, as text.
std::string digestOf(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}

// The lock file of a part: the part's whole name with ".lock". A name too
// long for that keeps its start and a digest of the whole name instead, so
// that two long names that begin alike still have lock files of their own.
std::string lockLeafOf(const std::string& leaf) {
    static const char kSuffix[] = ".lock";
    if (leaf.size() + sizeof kSuffix - 1 <= NAME_MAX) return leaf + kSuffix;
    return leaf.substr(0, 200) + "." + digestOf(leaf) + kSuffix;
}

// The part's path with its folder's symbolic links resolved, so that two
// spellings of one part meet the same lock.
std::string realPathOf(const std::string& path) {
    if (path.empty()) ERROR_raise(__FILE__, __LINE__, PART_ERR_NO_FILE_NAME, nullptr);
    CheckFileName(path);
    std::string folder = FolderOf(path), leaf = LeafOf(path);
    if (leaf.empty() || leaf == "." || leaf == "..") cannotHold(path, "it names a folder");
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) cannotHold(path, "folder " + folder + ": " + std::strerror(errno));
    std::string realFolder = real;
    std::free(real);
    return (realFolder == "/" ? "" : realFolder) + "/" + leaf;
}

std::string lockPathOf(const std::string& realPath) {
    return FolderOf(realPath) + (FolderOf(realPath) == "/" ? "" : "/") + lockLeafOf(LeafOf(realPath));
}

// The holds of this process.
struct Holds {
    std::mutex mutex;
    std::vector<FileHold*> live;
};

Holds& holds() {
    static Holds* h = new Holds;  // used by holds that end in exit actions
    return *h;
}

}  // namespace

FileHold::FileHold(const std::string& path) {
    const std::string real = realPathOf(path);
    m_lockPath = lockPathOf(real);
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
            inUse(path, holder, "lock file " + m_lockPath);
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
    // The part file itself, when there is one: another name of it (a hard
    // link) has another lock file, but not another file. What cannot be
    // opened here cannot be loaded or saved over either.
    int file = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (file >= 0 && (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(file);
        file = -1;
    }
    if (file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        std::string holder = error == EWOULDBLOCK ? holderOfFile(st) : std::string();
        ::close(file);
        release();
        if (error != EWOULDBLOCK) cannotHold(path, real + ": " + std::strerror(error));
        inUse(path, holder, "the file is held under another of its names");
    }
    m_fileFd = file;
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The holder's number is for the message of a session refused; the
        // lock holds without it.
    }
    std::lock_guard<std::mutex> lock(holds().mutex);
    holds().live.push_back(this);
}

void FileHold::release() {
    if (m_fileFd >= 0) ::close(m_fileFd);
    m_fileFd = -1;
    if (m_fd < 0) return;
    // Removed while still locked: a session that opened it meanwhile finds,
    // once it has the lock, that the name is no longer its file.
    ::unlink(m_lockPath.c_str());
    ::close(m_fd);
    m_fd = -1;
}

FileHold::~FileHold() {
    {
        std::lock_guard<std::mutex> lock(holds().mutex);
        auto& live = holds().live;
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    release();
}

void FileHold::holdReplacement(int fd) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // Nobody else knows the new file yet: the lock on it can only fail for
    // want of descriptors, and the hold then keeps its lock file alone.
    if (copy < 0) return;
    if (::flock(copy, LOCK_EX | LOCK_NB) != 0) {
        ::close(copy);
        return;
    }
    if (m_fileFd >= 0) ::close(m_fileFd);
    m_fileFd = copy;
}

SaveHold::SaveHold(const std::string& target) {
    const std::string real = realPathOf(target);
    const std::string lockPath = lockPathOf(real);
    struct stat file;
    const bool exists = ::stat(real.c_str(), &file) == 0;
    {
        std::lock_guard<std::mutex> lock(holds().mutex);
        for (FileHold* h : holds().live) {
            if (h->m_lockPath == lockPath) {
                m_session = h;
                return;
            }
            struct stat held;
            // The file this session holds, under another of its names.
            if (exists && h->m_fileFd >= 0 && ::fstat(h->m_fileFd, &held) == 0 && held.st_dev == file.st_dev &&
                held.st_ino == file.st_ino)
                return;
        }
    }
    m_own = std::make_unique<FileHold>(target);
}

SaveHold::~SaveHold() = default;

void SaveHold::Replaced(int fd) {
    if (m_session) m_session->holdReplacement(fd);
}

}  // namespace Part
}  // namespace Vemo
