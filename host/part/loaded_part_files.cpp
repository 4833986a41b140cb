// The files of the loaded parts, indexed by what names a file whatever its
// spelling: its inode, and its place with every link resolved. Every output
// the session writes asks whether its path is one of them, so the answer
// must cost the same with one part loaded as with a whole ship's thousands;
// resolving each part's name on every question made a run that writes a
// file per part grow with the square of its parts.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "part_internal.h"
#include "vemo/part_file.h"

namespace Vemo {
namespace {

// A file's place as PART_FILE_same_file compares places: absolute, every
// link of its folders (and of itself, once it exists) resolved. Empty when
// it cannot be resolved.
std::string placeOf(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) return std::string();
    std::filesystem::path place = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? std::string() : place.native();
}

using Inode = std::pair<dev_t, ino_t>;

// What a part's file was when the part was last noted.
struct Noted {
    std::string file;   // the part's file name then
    std::string place;  // its place, empty when it had none
    bool exists = false;
    Inode inode{};
};

struct FileIndex {
    std::unordered_map<tag_t, Noted> parts;
    std::unordered_multimap<std::string, tag_t> byPlace;
    std::map<Inode, std::set<tag_t>> byInode;
    // The parts named relative to the working folder, and the folder their
    // places were resolved from.
    std::set<tag_t> relative;
    std::string workingFolder;
};

FileIndex& fileIndex() {
    static FileIndex* index = new FileIndex;  // outlives exit actions of unloading modules
    return *index;
}

std::string workingFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void unindex(FileIndex& x, tag_t tag) {
    auto it = x.parts.find(tag);
    if (it == x.parts.end()) return;
    const Noted& n = it->second;
    auto range = x.byPlace.equal_range(n.place);
    for (auto p = range.first; p != range.second; ++p)
        if (p->second == tag) {
            x.byPlace.erase(p);
            break;
        }
    if (n.exists) {
        auto at = x.byInode.find(n.inode);
        if (at != x.byInode.end() && at->second.erase(tag) && at->second.empty()) x.byInode.erase(at);
    }
    x.relative.erase(tag);
    x.parts.erase(it);
}

void index(FileIndex& x, tag_t tag, const char* file);

// Names relative to the working folder lead elsewhere once it changes: their
// places are resolved again from the new one.
void followWorkingFolder(FileIndex& x) {
    const std::string now = workingFolder();
    if (now == x.workingFolder) return;
    x.workingFolder = now;
    const std::set<tag_t> relative = x.relative;
    for (tag_t tag : relative) {
        const std::string file = x.parts[tag].file;
        index(x, tag, file.c_str());
    }
}

void index(FileIndex& x, tag_t tag, const char* file) {
    unindex(x, tag);
    Noted n;
    n.file = file ? file : "";
    if (n.file.empty()) return;
    n.place = placeOf(n.file);
    struct stat st;
    n.exists = ::stat(n.file.c_str(), &st) == 0;
    if (n.exists) {
        n.inode = {st.st_dev, st.st_ino};
        x.byInode[n.inode].insert(tag);
    }
    if (!n.place.empty()) x.byPlace.emplace(n.place, tag);
    if (n.file[0] != '/') {
        // The other relative names must have been resolved from the same
        // folder as this one.
        followWorkingFolder(x);
        x.relative.insert(tag);
    }
    x.parts.emplace(tag, std::move(n));
}

// The part of the tag while it is loaded.
PART_part* loadedPart(tag_t tag) {
    PART_part* p = PART_ask_part_of_object(tag);
    return p && OM_ask_object_tag(p) == tag ? p : nullptr;
}

}  // namespace

namespace Part {

void NoteFileOfPart(const PART_part* part) {
    if (!part) return;
    index(fileIndex(), OM_ask_object_tag(part), PART_ask_filename_of_part(part));
}

void ForgetFileOfPart(tag_t part) { unindex(fileIndex(), part); }

}  // namespace Part
}  // namespace Vemo

using namespace Vemo;

PART_part* PART_ask_part_of_file(const char* path) {
    if (!path || !*path) return nullptr;
    FileIndex& x = fileIndex();
    if (!x.relative.empty()) followWorkingFolder(x);
    // The parts whose file had this file's inode or place when they were
    // noted; each is then compared as its file is now.
    std::set<tag_t> candidates;
    struct stat st;
    if (::stat(path, &st) == 0) {
        auto at = x.byInode.find({st.st_dev, st.st_ino});
        if (at != x.byInode.end()) candidates = at->second;
    }
    const std::string place = placeOf(path);
    if (!place.empty()) {
        auto range = x.byPlace.equal_range(place);
        for (auto p = range.first; p != range.second; ++p) candidates.insert(p->second);
    }
    PART_part* found = nullptr;
    for (tag_t tag : candidates) {
        PART_part* p = loadedPart(tag);
        if (!p) {
            // A part that left the session without being forgotten (its
            // creation undone).
            unindex(x, tag);
            continue;
        }
        const char* file = PART_ask_filename_of_part(p);
        if (!*file || !PART_FILE_same_file(path, file)) continue;
        if (!found || OM_ask_object_partition(p) < OM_ask_object_partition(found)) found = p;
    }
    return found;
}
