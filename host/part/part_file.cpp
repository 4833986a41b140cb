// Part files in SQLite. Tables:
//   meta(key, value)                        "format", "format_version", "object_count"
//   classes(id, name, version)              the classes of the stored objects
//   attributes(class, position, name, version, type)
//                                           each class's stored attributes, in stored order
//   objects(tag, class, flags, root, data, extra)
//                                           one row per object: its values encoded by the
//                                           object manager, the root file name of a root
//                                           (NULL otherwise), and its class hooks' extra blob
//   part_attributes(title, category, type, text, integer, real, unit)
//                                           the part's own user attributes, readable without
//                                           loading the part
//
// Format 3 keeps in meta a digest of each of the other four tables ("digest_classes",
// "digest_attributes", "digest_objects", "digest_part_attributes"): a 64-bit FNV-1a over
// every row in the order the load reads them, each value with its SQLite type and, for
// texts and blobs, its length. A load refuses a table whose rows do not give its digest
// before it makes anything of them, so a changed byte anywhere in a record (a name, a
// unit, one bit of a coordinate) is found, not loaded as another model. Format 2 files,
// written before, have no digests and are still read as they were; a file that says
// format 2 but carries digests is refused, so that damage to the version cannot turn the
// check off.
#include "vemo/part_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_storage.h"

namespace {

const char* const kPartFileFormat = "keelform part";
// Format 2: kernel blobs carry checksums, curves and flattenings their
// geometry. Format 3: every table carries a digest. Files of format 1 are
// refused as any other format.
const int kFormatVersion = 3;
const int kOldestReadableFormat = 2;

// The queries a load reads the tables by; a digest is taken over the rows in
// the same order.
const char* const kClassRows = "SELECT id, name, version FROM classes ORDER BY id";
const char* const kAttributeRows = "SELECT class, position, name, version, type FROM attributes ORDER BY class, position";
const char* const kObjectRows = "SELECT tag, class, flags, root, data, extra FROM objects ORDER BY tag";
const char* const kPartAttributeRows =
    "SELECT title, category, type, text, integer, real, unit FROM part_attributes ORDER BY rowid";

struct DigestedTable {
    const char* key;  // in meta
    const char* rows;
};
const DigestedTable kDigestedTables[] = {{"digest_classes", kClassRows},
                                         {"digest_attributes", kAttributeRows},
                                         {"digest_objects", kObjectRows},
                                         {"digest_part_attributes", kPartAttributeRows}};

// 64-bit FNV-1a over the rows of a table as SQLite hands them out.
class RowDigest {
public:
    void Row(sqlite3_stmt* s) {
        int n = sqlite3_column_count(s);
        add("\x1e", 1);
        for (int i = 0; i < n; ++i) {
            auto type = static_cast<unsigned char>(sqlite3_column_type(s, i));
            add(&type, 1);
            switch (type) {
                case SQLITE_INTEGER: {
                    std::int64_t v = sqlite3_column_int64(s, i);
                    add(&v, sizeof v);
                    break;
                }
                case SQLITE_FLOAT: {
                    double v = sqlite3_column_double(s, i);
                    add(&v, sizeof v);
                    break;
                }
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, i))
                                                        : sqlite3_column_blob(s, i);
                    std::uint64_t size = static_cast<std::uint64_t>(sqlite3_column_bytes(s, i));
                    add(&size, sizeof size);
                    if (p) add(p, size);
                    break;
                }
                default: break;
            }
        }
    }
    std::string Text() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
        return text;
    }

private:
    void add(const void* data, std::size_t size) {
        auto p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) m_hash = (m_hash ^ p[i]) * 0x100000001b3ull;
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ull;
};

struct Database {
    sqlite3* db = nullptr;
    ~Database() {
        if (db) sqlite3_close(db);
    }
};

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

// Failures while writing: the text names the file and SQLite's or the
// system's reason.
[[noreturn]] void writeFailed(const std::string& path, const std::string& why) {
    ERROR_raisef(__FILE__, __LINE__, PART_ERR_WRITE, "Part file %s could not be written: %s", path.c_str(),
                 why.c_str());
}

void check(sqlite3* db, int rc, const std::string& path) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) writeFailed(path, sqlite3_errmsg(db));
}

void prepare(sqlite3* db, const char* sql, Statement& st, const std::string& path) {
    check(db, sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr), path);
}

void step(sqlite3* db, Statement& st, const std::string& path) {
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE) writeFailed(path, sqlite3_errmsg(db));
    sqlite3_reset(st.s);
}

// Writes the partition into `temp`, an empty file the save has made.
void writeFile(std::uint32_t partition, const std::string& path, const std::string& temp,
               const std::vector<Vemo::Attr::UserAttribute>& partAttributes) {
    Database d;
    if (sqlite3_open_v2(temp.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        writeFailed(path, d.db ? sqlite3_errmsg(d.db) : "cannot open the temporary file");
    sqlite3* db = d.db;
    // The temporary file is not the part until it is renamed: it needs no
    // rollback journal, and it is synced once, as a whole, before the rename.
    check(db, sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; BEGIN;", nullptr, nullptr, nullptr),
          path);
    check(db,
          sqlite3_exec(db,
                       "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                       "CREATE TABLE classes(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                       "version INTEGER NOT NULL);"
                       "CREATE TABLE attributes(class INTEGER NOT NULL, position INTEGER NOT NULL, "
                       "name TEXT NOT NULL, version INTEGER NOT NULL, type INTEGER NOT NULL, "
                       "PRIMARY KEY(class, position));"
                       "CREATE TABLE objects(tag INTEGER PRIMARY KEY, class INTEGER NOT NULL, "
                       "flags INTEGER NOT NULL, root TEXT, data BLOB NOT NULL, extra BLOB);"
                       "CREATE TABLE part_attributes(title TEXT NOT NULL, category TEXT NOT NULL, "
                       "type INTEGER NOT NULL, text TEXT NOT NULL, integer INTEGER NOT NULL, real REAL NOT NULL, "
                       "unit TEXT NOT NULL);",
                       nullptr, nullptr, nullptr),
          path);

    Statement insertObject, insertClass, insertAttribute, insertMeta, insertPartAttribute;
    prepare(db, "INSERT INTO objects VALUES(?,?,?,?,?,?)", insertObject, path);
    prepare(db, "INSERT INTO part_attributes VALUES(?,?,?,?,?,?,?)", insertPartAttribute, path);
    prepare(db, "INSERT INTO classes VALUES(?,?,?)", insertClass, path);
    prepare(db, "INSERT INTO attributes VALUES(?,?,?,?,?)", insertAttribute, path);
    prepare(db, "INSERT INTO meta VALUES(?,?)", insertMeta, path);

    std::unordered_map<int, int> fileClassOf;
    std::vector<int> classes;
    std::string data, extra;
    // Objects of transient classes stay in the session, and so do the
    // objects the session's services leave out (open builders).
    const std::unordered_set<tag_t> leftOut = Vemo::OM::Storage::AskLeftOutOfSave(partition);
    std::vector<Vemo::OM::Object*> objects = Vemo::OM::OM_ask_partition_objects(partition);
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const Vemo::OM::Object* o) {
                                     return !Vemo::OM::Storage::IsStored(o) || leftOut.count(OM_ask_object_tag(o));
                                 }),
                  objects.end());
    for (Vemo::OM::Object* o : objects) {
        auto [it, added] = fileClassOf.emplace(o->GetClassId(), static_cast<int>(classes.size()) + 1);
        if (added) classes.push_back(o->GetClassId());
        data.clear();
        extra.clear();
        Vemo::OM::Storage::EncodeObject(o, data, &leftOut);
        bool hasExtra = Vemo::OM::Storage::EncodeExtra(o, extra);
        sqlite3_stmt* s = insertObject.s;
        sqlite3_bind_int64(s, 1, OM_ask_object_tag(o));
        sqlite3_bind_int(s, 2, it->second);
        sqlite3_bind_int(s, 3, o->GetOmFlags());
        if (const char* rootFile = OM_ask_root_file(o))
            sqlite3_bind_text(s, 4, rootFile, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(s, 4);
        sqlite3_bind_blob(s, 5, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        if (hasExtra)
            sqlite3_bind_blob(s, 6, extra.data(), static_cast<int>(extra.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(s, 6);
        step(db, insertObject, path);
    }
    for (std::size_t i = 0; i < classes.size(); ++i) {
        Vemo::OM::Storage::ClassSchema schema = Vemo::OM::Storage::DescribeStoredClass(classes[i]);
        sqlite3_bind_int(insertClass.s, 1, static_cast<int>(i) + 1);
        sqlite3_bind_text(insertClass.s, 2, schema.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insertClass.s, 3, schema.version);
        step(db, insertClass, path);
        for (std::size_t k = 0; k < schema.attributes.size(); ++k) {
            const Vemo::OM::Storage::AttributeSchema& a = schema.attributes[k];
            sqlite3_bind_int(insertAttribute.s, 1, static_cast<int>(i) + 1);
            sqlite3_bind_int(insertAttribute.s, 2, static_cast<int>(k));
            sqlite3_bind_text(insertAttribute.s, 3, a.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insertAttribute.s, 4, a.version);
            sqlite3_bind_int64(insertAttribute.s, 5, a.typeCode);
            step(db, insertAttribute, path);
        }
    }
    for (const Vemo::Attr::UserAttribute& a : partAttributes) {
        sqlite3_stmt* s = insertPartAttribute.s;
        std::string title = a.title.str(), category = a.category.str(), text = a.value.GetString().str(),
                    unit = a.value.GetUnit().str();
        sqlite3_bind_text(s, 1, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, a.value.GetType());
        sqlite3_bind_text(s, 4, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 5, a.value.GetInteger());
        sqlite3_bind_double(s, 6, a.value.GetReal());
        sqlite3_bind_text(s, 7, unit.c_str(), -1, SQLITE_TRANSIENT);
        step(db, insertPartAttribute, path);
    }
    std::string count = std::to_string(objects.size()), version = std::to_string(kFormatVersion);
    std::vector<std::pair<std::string, std::string>> meta = {
        {"format", kPartFileFormat}, {"format_version", version}, {"object_count", count}};
    // The digests are taken from the rows as written, read back the way a
    // load reads them.
    for (const DigestedTable& t : kDigestedTables) {
        Statement rows;
        prepare(db, t.rows, rows, path);
        RowDigest digest;
        int rc;
        while ((rc = sqlite3_step(rows.s)) == SQLITE_ROW) digest.Row(rows.s);
        check(db, rc, path);
        meta.emplace_back(t.key, digest.Text());
    }
    for (auto& [key, value] : meta) {
        sqlite3_bind_text(insertMeta.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insertMeta.s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        step(db, insertMeta, path);
    }
    check(db, sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), path);
}

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(Descriptor&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder of a file being saved, open and locked for the whole save: saves
// into one folder, by this process or another, take turns, so that no save
// checks, writes or renames while another one is at it. Closing the folder
// releases the lock.
class SaveFolder {
public:
    explicit SaveFolder(const std::string& target)
        : m_target(target), m_path(Vemo::Part::FolderOf(target)),
          m_folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_folder.fd < 0) writeFailed(m_target, Failure(errno));
        while (::flock(m_folder.fd, LOCK_EX) != 0)
            if (errno != EINTR) writeFailed(m_target, Failure(errno));
        // SQLite opens files by name: it is given the folder's path without
        // symbolic links, checked to be the folder held open, and follows no
        // link in it, so that what it opens is in this folder.
        char* real = ::realpath(m_path.c_str(), nullptr);
        if (!real) writeFailed(m_target, Failure(errno));
        m_real = real;
        std::free(real);
        struct stat named, held;
        if (::stat(m_real.c_str(), &named) != 0 || ::fstat(m_folder.fd, &held) != 0 || named.st_dev != held.st_dev ||
            named.st_ino != held.st_ino)
            writeFailed(m_target, "folder " + m_path + " changed while it was opened");
    }
    int fd() const { return m_folder.fd; }
    // The path SQLite opens a file of the folder by.
    std::string PathOf(const std::string& leaf) const { return m_real == "/" ? "/" + leaf : m_real + "/" + leaf; }
    // The reason a save fails in the folder itself.
    std::string Failure(int error) const { return "folder " + m_path + ": " + std::strerror(error); }

private:
    std::string m_target, m_path, m_real;
    Descriptor m_folder;
};

// What a save finds at its target: nothing, or a part file it replaces,
// keeping its permissions.
struct ExistingTarget {
    bool replaced = false;
    mode_t mode = 0;
};

// Whether the file open at `fd` starts as a SQLite database.
bool startsAsSqlite(int fd) {
    static const char kHeader[] = "SQLite format 3";  // with its terminating zero, the first 16 bytes
    char header[sizeof kHeader];
    return ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
           std::memcmp(header, kHeader, sizeof header) == 0;
}

// Whether the SQLite database at `path` names the part-file format.
bool namesPartFormat(const char* path) {
    Database d;
    if (sqlite3_open_v2(path, &d.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return false;
    Statement format;
    if (sqlite3_prepare_v2(d.db, "SELECT value FROM meta WHERE key = 'format'", -1, &format.s, nullptr) != SQLITE_OK ||
        sqlite3_step(format.s) != SQLITE_ROW)
        return false;
    const unsigned char* value = sqlite3_column_text(format.s, 0);
    return value && std::strcmp(reinterpret_cast<const char*>(value), kPartFileFormat) == 0;
}

// `kind`: what the target is instead, null for a file that is not a part file.
[[noreturn]] void refuseTarget(const std::string& target, const char* kind) {
    ERROR_raisef(__FILE__, __LINE__, PART_ERR_NOT_A_PART_FILE,
                 "Part file %s could not be written: it is %s%snot a part file, and is left as it is", target.c_str(),
                 kind ? kind : "", kind ? ", " : "");
}

// Whether the regular file `leaf`, as `seen` before, is a part file. Its
// header is read through a descriptor that is checked to be that file.
bool holdsPart(const SaveFolder& folder, const std::string& leaf, const std::string& target, const struct stat& seen) {
    Descriptor file(::openat(folder.fd(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) writeFailed(target, std::strerror(errno));
    if (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) writeFailed(target, "it changed while it was checked");
    if (!startsAsSqlite(file.fd)) return false;
    const bool part = namesPartFormat(folder.PathOf(leaf).c_str());
    // SQLite read the file by its name: the name must still be that file's.
    if (::fstatat(folder.fd(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != seen.st_dev ||
        st.st_ino != seen.st_ino)
        writeFailed(target, "it changed while it was checked");
    return part;
}

// A save replaces nothing but a part file the user may write.
ExistingTarget checkTarget(const SaveFolder& folder, const std::string& leaf, const std::string& target) {
    if (leaf.empty() || leaf == "." || leaf == "..") refuseTarget(target, "a folder");
    struct stat st;
    if (::fstatat(folder.fd(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        writeFailed(target, std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) refuseTarget(target, PART_FILE_ask_kind_of_file(st.st_mode));
    // A file without write permission is read-only also for a user whom the
    // system would let write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::faccessat(folder.fd(), leaf.c_str(), W_OK, AT_EACCESS) != 0)
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_READ_ONLY,
                     "Part file %s could not be written: it is read-only, and is left as it is", target.c_str());
    if (!holdsPart(folder, leaf, target, st)) refuseTarget(target, nullptr);
    return {true, static_cast<mode_t>(st.st_mode & 07777)};
}

const char kTempMark[] = ".saving-";

// The name of a temporary file of a save of `leaf`, with its 16 hex digits.
bool isTempOf(const std::string& leaf, const char* name) {
    std::string prefix = leaf.substr(0, 200) + kTempMark;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    const char* digits = name + prefix.size();
    return std::strlen(digits) == 16 && std::strspn(digits, "0123456789abcdef") == 16;
}

// Removes the temporary files that saves of `leaf` killed before they could
// rename or remove them left behind. Saves into a folder take turns under the
// folder's lock, which the caller holds: no save of another process is at
// work on a temporary file of the folder now, so every one there is left over.
void removeStaleTemps(const SaveFolder& folder, const std::string& leaf) {
    int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(entries)) {
        struct stat st;
        if (isTempOf(leaf, e->d_name) && ::fstatat(folder.fd(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            stale.emplace_back(e->d_name);
    }
    ::closedir(entries);
    // What cannot be removed stays for a later save; this save goes on.
    for (const std::string& name : stale) ::unlinkat(folder.fd(), name.c_str(), 0);
}

// A new empty file beside the target, under a name no other save uses.
Descriptor createTemp(const SaveFolder& folder, const std::string& leaf, const std::string& target,
                      std::string& tempLeaf) {
    std::random_device random;
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%s%08x%08x", kTempMark, random(), random());
        // Kept short enough for the folder whatever the length of the target's name.
        tempLeaf = leaf.substr(0, 200) + suffix;
        Descriptor temp(::openat(folder.fd(), tempLeaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (temp.fd >= 0) return temp;
        if (errno != EEXIST) writeFailed(target, folder.Failure(errno));
    }
    writeFailed(target, folder.Failure(EEXIST));
}

// Failures while reading.
[[noreturn]] void refuse(const std::string& path, int code, const std::string& why) {
    ERROR_raisef(__FILE__, __LINE__, code, "Part file %s %s", path.c_str(), why.c_str());
}

[[noreturn]] void readFailed(sqlite3* db, int rc, const std::string& path) {
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB) refuse(path, PART_ERR_NOT_A_PART_FILE, "is not a part file");
    if (primary == SQLITE_ERROR && std::strstr(sqlite3_errmsg(db), "no such table"))
        refuse(path, PART_ERR_NOT_A_PART_FILE, std::string("is not a part file: ") + sqlite3_errmsg(db));
    refuse(path, PART_ERR_DAMAGED, std::string("is damaged: ") + sqlite3_errmsg(db));
}

void prepareRead(sqlite3* db, const char* sql, Statement& st, const std::string& path) {
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc != SQLITE_OK) readFailed(db, rc, path);
}

// Steps a query: true for a row, false at the end, raising on failure.
bool next(sqlite3* db, Statement& st, const std::string& path) {
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    readFailed(db, rc, path);
}

std::string text(sqlite3_stmt* s, int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

void PART_FILE_save(std::uint32_t partition, const char* path,
                    const std::vector<Vemo::Attr::UserAttribute>& partAttributes) {
    if (!path || !*path) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A part file needs a path.");
    // A managed name is saved into the file its service keeps for it.
    std::string target = PART_ask_stored_file(path);
    Vemo::Part::CheckFileName(target);
    SaveFolder folder(target);
    std::string leaf = Vemo::Part::LeafOf(target);
    ExistingTarget existing = checkTarget(folder, leaf, target);
    removeStaleTemps(folder, leaf);
    std::string tempLeaf;
    Descriptor temp = createTemp(folder, leaf, target, tempLeaf);
    try {
        // A file another session holds is left to it: saving over it would
        // lose that session's work, or that session this save's.
        Vemo::Part::SaveHold hold(target);
        writeFile(partition, target, folder.PathOf(tempLeaf), partAttributes);
        // The file written must still be the one this save made: nothing may
        // have been put in its place under its name.
        struct stat made, named;
        if (::fstat(temp.fd, &made) != 0 || ::fstatat(folder.fd(), tempLeaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            made.st_dev != named.st_dev || made.st_ino != named.st_ino)
            writeFailed(target, "its temporary file was replaced while it was written");
        if (existing.replaced && ::fchmod(temp.fd, existing.mode) != 0) writeFailed(target, std::strerror(errno));
        if (::fsync(temp.fd) != 0) writeFailed(target, std::strerror(errno));
        if (::renameat(folder.fd(), tempLeaf.c_str(), folder.fd(), leaf.c_str()) != 0)
            writeFailed(target, std::strerror(errno));
        hold.Replaced(temp.fd);
    } catch (...) {
        ::unlinkat(folder.fd(), tempLeaf.c_str(), 0);
        throw;
    }
    if (::fsync(folder.fd()) != 0) writeFailed(target, folder.Failure(errno));
}

namespace {

// Which rows of the file a load makes into objects.
struct RowFilter {
    // Partial load: only objects of these classes; the other rows' tags are
    // deferred.
    const std::vector<std::string>* classes = nullptr;
    Vemo::OM::Storage::DeferredReferences* deferred = nullptr;
    // Load of the rest: the rows the partial load made are skipped.
    const Vemo::OM::Storage::DeferredReferences* earlier = nullptr;
    std::uint32_t partition = 0;
};

// The digests a file keeps, by key; none for a file of format 2.
using Digests = std::unordered_map<std::string, std::string>;

// Refuses the table whose rows gave `digest` unless that is the one the file
// keeps for it.
void checkDigest(const Digests& digests, const char* key, const RowDigest& digest, const char* what,
                 const std::string& file) {
    if (digests.empty()) return;
    auto it = digests.find(key);
    if (it == digests.end() || it->second != digest.Text())
        refuse(file, PART_ERR_DAMAGED, std::string("is damaged: its ") + what + " do not match their checksum");
}

// Opens a part file for reading into `d` and checks its format; returns the
// number of objects the file says it holds. `file` receives the path,
// `digests` the digests of its tables.
long long openForReading(const char* path, Database& d, std::string& file, Digests& digests) {
    if (!path || !*path) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A part file needs a path.");
    file = path;
    Vemo::Part::CheckFileName(file);
    struct stat st;
    if (::stat(path, &st) != 0)
        ERROR_raisef(__FILE__, __LINE__, ERROR_FILE_NOT_FOUND, "Part file %s does not exist", path);
    // Something else is there: say what, not that nothing is.
    if (!S_ISREG(st.st_mode))
        refuse(file, PART_ERR_NOT_A_PART_FILE, std::string("is ") + PART_FILE_ask_kind_of_file(st.st_mode) + ", not a part file");
    if (sqlite3_open_v2(path, &d.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        refuse(file, PART_ERR_NOT_A_PART_FILE, std::string("cannot be opened: ") + sqlite3_errmsg(d.db));
    sqlite3* db = d.db;

    std::string format, formatVersion;
    long long objectCount = -1;
    bool unknownKey = false;
    digests.clear();
    {
        Statement meta;
        prepareRead(db, "SELECT key, value FROM meta", meta, file);
        while (next(db, meta, file)) {
            std::string key = text(meta.s, 0);
            if (key == "format")
                format = text(meta.s, 1);
            else if (key == "format_version")
                formatVersion = text(meta.s, 1);
            else if (key == "object_count")
                objectCount = std::atoll(text(meta.s, 1).c_str());
            else if (key.rfind("digest_", 0) == 0)
                digests[key] = text(meta.s, 1);
            else
                unknownKey = true;
        }
    }
    if (format != kPartFileFormat) refuse(file, PART_ERR_NOT_A_PART_FILE, "is not a part file");
    int version = formatVersion == "2" ? 2 : formatVersion == "3" ? 3 : 0;
    if (version < kOldestReadableFormat || version > kFormatVersion)
        refuse(file, PART_ERR_NOT_A_PART_FILE,
               "has part file format " + formatVersion + "; this session reads format " +
                   std::to_string(kFormatVersion) + " and the earlier format " + std::to_string(kOldestReadableFormat));
    // Format 2 kept no digests; format 3 keeps one for each table and nothing
    // else beside its format and count.
    bool complete = digests.size() == std::size(kDigestedTables);
    for (const DigestedTable& t : kDigestedTables) complete = complete && digests.count(t.key);
    if (version == 2 ? !digests.empty() || unknownKey : !complete || unknownKey)
        refuse(file, PART_ERR_DAMAGED, "is damaged: its format record does not match its format " + formatVersion);
    return objectCount;
}

std::uint32_t loadFile(const char* name, const RowFilter& filter) {
    // A managed name is read from the file its service keeps for it.
    const std::string stored = PART_ask_stored_file(name);
    const char* path = stored.c_str();
    Database d;
    std::string file;
    Digests digests;
    long long objectCount = openForReading(path, d, file, digests);
    sqlite3* db = d.db;

    Vemo::OM::Storage::Loader loader(file);
    std::unordered_map<long long, int> classIndex;
    std::unordered_map<long long, std::string> classNames;
    {
        std::vector<std::pair<long long, Vemo::OM::Storage::ClassSchema>> classes;
        Statement cs, as;
        RowDigest classDigest, attributeDigest;
        prepareRead(db, kClassRows, cs, file);
        while (next(db, cs, file)) {
            classDigest.Row(cs.s);
            Vemo::OM::Storage::ClassSchema schema;
            schema.name = text(cs.s, 1);
            schema.version = static_cast<unsigned int>(sqlite3_column_int64(cs.s, 2));
            classes.emplace_back(sqlite3_column_int64(cs.s, 0), std::move(schema));
        }
        checkDigest(digests, "digest_classes", classDigest, "classes", file);
        prepareRead(db, kAttributeRows, as, file);
        std::unordered_map<long long, std::size_t> at;
        for (std::size_t i = 0; i < classes.size(); ++i) at[classes[i].first] = i;
        struct StoredAttribute {
            long long classId, position;
            Vemo::OM::Storage::AttributeSchema schema;
        };
        std::vector<StoredAttribute> attributes;
        while (next(db, as, file)) {
            attributeDigest.Row(as.s);
            attributes.push_back(StoredAttribute{
                sqlite3_column_int64(as.s, 0), sqlite3_column_int64(as.s, 1),
                Vemo::OM::Storage::AttributeSchema{text(as.s, 2), static_cast<unsigned int>(sqlite3_column_int64(as.s, 3)),
                                                   static_cast<unsigned int>(sqlite3_column_int64(as.s, 4))}});
        }
        checkDigest(digests, "digest_attributes", attributeDigest, "attributes", file);
        for (StoredAttribute& a : attributes) {
            auto it = at.find(a.classId);
            if (it == at.end()) refuse(file, PART_ERR_DAMAGED, "is damaged: an attribute names no class");
            Vemo::OM::Storage::ClassSchema& schema = classes[it->second].second;
            if (a.position != static_cast<long long>(schema.attributes.size()))
                refuse(file, PART_ERR_DAMAGED, "is damaged: the attributes of class " + schema.name + " have gaps");
            schema.attributes.push_back(std::move(a.schema));
        }
        for (auto& [id, schema] : classes) {
            classNames[id] = schema.name;
            if (!filter.classes || std::find(filter.classes->begin(), filter.classes->end(), schema.name) !=
                                       filter.classes->end())
                classIndex[id] = loader.AddClass(schema);
        }
    }
    std::unordered_set<tag_t> leftOut;
    std::size_t skipped = 0;
    {
        Statement os;
        RowDigest objectDigest;
        prepareRead(db, kObjectRows, os, file);
        while (next(db, os, file)) {
            sqlite3_stmt* s = os.s;
            objectDigest.Row(s);
            auto storedTag = static_cast<tag_t>(sqlite3_column_int64(s, 0));
            auto ci = classIndex.find(sqlite3_column_int64(s, 1));
            if (filter.classes && ci == classIndex.end()) {
                leftOut.insert(storedTag);
                continue;
            }
            if (filter.earlier) {
                auto made = filter.earlier->liveOfStored.find(storedTag);
                if (made != filter.earlier->liveOfStored.end()) {
                    // The file must still be the one the part was read from.
                    Vemo::OM::Object* o = TAG_ask_pointer_of_tag(made->second);
                    if (o && classNames[sqlite3_column_int64(s, 1)] != OM_ask_class_name(o->GetClassId()))
                        refuse(file, PART_ERR_DAMAGED,
                               "has changed since its part was loaded partly: object " + std::to_string(storedTag) +
                                   " is of another class now");
                    ++skipped;
                    continue;
                }
            }
            bool root = sqlite3_column_type(s, 3) != SQLITE_NULL;
            std::string rootFile = root ? text(s, 3) : std::string();
            const void* data = sqlite3_column_blob(s, 4);
            std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(s, 4));
            bool hasExtra = sqlite3_column_type(s, 5) != SQLITE_NULL;
            const void* extra = hasExtra ? sqlite3_column_blob(s, 5) : nullptr;
            std::size_t extraSize = hasExtra ? static_cast<std::size_t>(sqlite3_column_bytes(s, 5)) : 0;
            static const char empty = 0;
            if (hasExtra && !extra) extra = &empty;
            if (sqlite3_column_type(s, 2) != SQLITE_INTEGER)
                refuse(file, PART_ERR_DAMAGED,
                       "is damaged: the flags of object " + std::to_string(storedTag) + " are no integer");
            loader.AddObject(ci == classIndex.end() ? -1 : ci->second, storedTag, sqlite3_column_int64(s, 2), root,
                             rootFile.c_str(),
                             data ? data : &empty, size, extra, extraSize);
        }
        // Before any object is made visible or any reference resolved.
        checkDigest(digests, "digest_objects", objectDigest, "objects", file);
    }
    std::size_t held = loader.ObjectCount() + leftOut.size() + skipped;
    if (objectCount != static_cast<long long>(held))
        refuse(file, PART_ERR_DAMAGED,
               "is damaged: it holds " + std::to_string(held) + " objects of " + std::to_string(objectCount));
    if (filter.earlier && skipped != filter.earlier->liveOfStored.size())
        refuse(file, PART_ERR_DAMAGED, "has changed since its part was loaded partly: objects read then are gone");
    if (filter.classes) loader.DeferTags(std::move(leftOut), filter.deferred);
    if (filter.earlier) loader.ResumeInto(filter.partition, filter.earlier);
    return loader.Commit();
}

}  // namespace

std::uint32_t PART_FILE_load(const char* path) { return loadFile(path, RowFilter{}); }

std::uint32_t PART_FILE_load_partial(const char* path, const std::vector<std::string>& classes,
                                     Vemo::OM::Storage::DeferredReferences* deferred) {
    RowFilter filter;
    filter.classes = &classes;
    filter.deferred = deferred;
    return loadFile(path, filter);
}

void PART_FILE_load_rest(const char* path, std::uint32_t partition, const Vemo::OM::Storage::DeferredReferences& earlier) {
    RowFilter filter;
    filter.earlier = &earlier;
    filter.partition = partition;
    loadFile(path, filter);
}

bool PART_FILE_read_part_attributes(const char* path, std::vector<Vemo::Attr::UserAttribute>* attributes) {
    using Vemo::Attr::Value;
    Database d;
    std::string file;
    Digests digests;
    openForReading(path, d, file, digests);
    sqlite3* db = d.db;
    // A file saved before its part attributes were kept beside the objects
    // cannot tell them without a load: it answers so, it is not read as
    // having none.
    Statement rows;
    if (sqlite3_prepare_v2(db, kPartAttributeRows, -1, &rows.s, nullptr) != SQLITE_OK) {
        if (std::strstr(sqlite3_errmsg(db), "no such table")) return false;
        readFailed(db, sqlite3_errcode(db), file);
    }
    RowDigest digest;
    std::vector<Vemo::Attr::UserAttribute> out;
    while (next(db, rows, file)) {
        digest.Row(rows.s);
        Vemo::Attr::UserAttribute a;
        a.title = Vemo::UString(text(rows.s, 0).c_str());
        a.category = Vemo::UString(text(rows.s, 1).c_str());
        std::string value = text(rows.s, 3);
        switch (sqlite3_column_int(rows.s, 2)) {
            case Vemo::Attr::TYPE_INTEGER: a.value = Value(sqlite3_column_int(rows.s, 4)); break;
            case Vemo::Attr::TYPE_REAL:
                a.value = Value(sqlite3_column_double(rows.s, 5));
                a.value.SetUnit(Vemo::UString(text(rows.s, 6).c_str()));
                break;
            case Vemo::Attr::TYPE_BOOLEAN: a.value = Value::Boolean(sqlite3_column_int(rows.s, 4) != 0); break;
            case Vemo::Attr::TYPE_DATE: a.value = Value::Date(Vemo::UString(value.c_str())); break;
            case Vemo::Attr::TYPE_STRING: a.value = Value(Vemo::UString(value.c_str())); break;
            default: refuse(file, PART_ERR_DAMAGED, "is damaged: a part attribute is of no known type");
        }
        out.push_back(std::move(a));
    }
    checkDigest(digests, "digest_part_attributes", digest, "part attributes", file);
    *attributes = std::move(out);
    return true;
}

bool PART_FILE_holds_part(const char* path) {
    if (!path || !*path) return false;
    // Opened without following a link and without waiting on a FIFO: only a
    // regular file can hold a part.
    int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool sqlite = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && startsAsSqlite(fd);
    ::close(fd);
    return sqlite && namesPartFormat(path);
}

const char* PART_FILE_ask_kind_of_file(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

bool PART_FILE_same_file(const char* a, const char* b) {
    struct stat sa, sb;
    if (::stat(a, &sa) == 0 && ::stat(b, &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ec1, ec2;
    std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec1);
    std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec2);
    return !ec1 && !ec2 && pa == pb;
}
