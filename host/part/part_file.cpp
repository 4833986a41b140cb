// Part files in SQLite. Tables:
//   meta(key, value)                        "format", "format_version", "object_count"
//   classes(id, name, version)              the classes of the stored objects
//   attributes(class, position, name, version, type)
//                                           each class's stored attributes, in stored order
//   objects(tag, class, flags, root, data, extra)
//                                           one row per object: its values encoded by the
//                                           object manager, the root file name of a root
//                                           (NULL otherwise), and its class hooks' extra blob
#include "vemo/part_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_storage.h"

namespace {

using namespace Vemo::OM;

const char* const kFormat = "keelform part";
// Format 2: kernel blobs carry checksums, curves and flattenings their
// geometry. Files of format 1 are refused as any other format.
const int kFormatVersion = 2;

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

void syncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) writeFailed(path, std::strerror(errno));
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) writeFailed(path, std::strerror(errno));
}

void writeFile(std::uint32_t partition, const std::string& path, const std::string& temp) {
    Database d;
    if (sqlite3_open_v2(temp.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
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
                       "flags INTEGER NOT NULL, root TEXT, data BLOB NOT NULL, extra BLOB);",
                       nullptr, nullptr, nullptr),
          path);

    Statement insertObject, insertClass, insertAttribute, insertMeta;
    prepare(db, "INSERT INTO objects VALUES(?,?,?,?,?,?)", insertObject, path);
    prepare(db, "INSERT INTO classes VALUES(?,?,?)", insertClass, path);
    prepare(db, "INSERT INTO attributes VALUES(?,?,?,?,?)", insertAttribute, path);
    prepare(db, "INSERT INTO meta VALUES(?,?)", insertMeta, path);

    std::unordered_map<int, int> fileClassOf;
    std::vector<int> classes;
    std::string data, extra;
    std::vector<Object*> objects = OM_ask_partition_objects(partition);
    for (Object* o : objects) {
        auto [it, added] = fileClassOf.emplace(o->GetClassId(), static_cast<int>(classes.size()) + 1);
        if (added) classes.push_back(o->GetClassId());
        data.clear();
        extra.clear();
        Storage::EncodeObject(o, data);
        bool hasExtra = Storage::EncodeExtra(o, extra);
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
        Storage::ClassSchema schema = Storage::DescribeStoredClass(classes[i]);
        sqlite3_bind_int(insertClass.s, 1, static_cast<int>(i) + 1);
        sqlite3_bind_text(insertClass.s, 2, schema.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insertClass.s, 3, schema.version);
        step(db, insertClass, path);
        for (std::size_t k = 0; k < schema.attributes.size(); ++k) {
            const Storage::AttributeSchema& a = schema.attributes[k];
            sqlite3_bind_int(insertAttribute.s, 1, static_cast<int>(i) + 1);
            sqlite3_bind_int(insertAttribute.s, 2, static_cast<int>(k));
            sqlite3_bind_text(insertAttribute.s, 3, a.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insertAttribute.s, 4, a.version);
            sqlite3_bind_int64(insertAttribute.s, 5, a.typeCode);
            step(db, insertAttribute, path);
        }
    }
    std::string count = std::to_string(objects.size()), version = std::to_string(kFormatVersion);
    const std::pair<const char*, const char*> meta[] = {
        {"format", kFormat}, {"format_version", version.c_str()}, {"object_count", count.c_str()}};
    for (auto& [key, value] : meta) {
        sqlite3_bind_text(insertMeta.s, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(insertMeta.s, 2, value, -1, SQLITE_STATIC);
        step(db, insertMeta, path);
    }
    check(db, sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), path);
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

void PART_FILE_save(std::uint32_t partition, const char* path) {
    if (!path || !*path) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A part file needs a path.");
    std::string target = path;
    std::string temp = target + ".saving";
    ::unlink(temp.c_str());
    try {
        writeFile(partition, target, temp);
        syncPath(temp, O_RDONLY);
        if (::rename(temp.c_str(), target.c_str()) != 0) writeFailed(target, std::strerror(errno));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    syncPath(Vemo::Part::FolderOf(target), O_RDONLY | O_DIRECTORY);
}

namespace {

// Which rows of the file a load makes into objects.
struct RowFilter {
    // Partial load: only objects of these classes; the other rows' tags are
    // deferred.
    const std::vector<std::string>* classes = nullptr;
    Storage::DeferredReferences* deferred = nullptr;
    // Load of the rest: the rows the partial load made are skipped.
    const Storage::DeferredReferences* earlier = nullptr;
    std::uint32_t partition = 0;
};

std::uint32_t loadFile(const char* path, const RowFilter& filter) {
    if (!path || !*path) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A part file needs a path.");
    std::string file = path;
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        ERROR_raisef(__FILE__, __LINE__, ERROR_FILE_NOT_FOUND, "Part file %s does not exist", path);
    Database d;
    if (sqlite3_open_v2(path, &d.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        refuse(file, PART_ERR_NOT_A_PART_FILE, std::string("cannot be opened: ") + sqlite3_errmsg(d.db));
    sqlite3* db = d.db;

    std::string format, formatVersion;
    long long objectCount = -1;
    {
        Statement meta;
        prepareRead(db, "SELECT key, value FROM meta", meta, file);
        while (next(db, meta, file)) {
            std::string key = text(meta.s, 0);
            if (key == "format") format = text(meta.s, 1);
            if (key == "format_version") formatVersion = text(meta.s, 1);
            if (key == "object_count") objectCount = std::atoll(text(meta.s, 1).c_str());
        }
    }
    if (format != kFormat) refuse(file, PART_ERR_NOT_A_PART_FILE, "is not a part file");
    if (std::atoi(formatVersion.c_str()) != kFormatVersion)
        refuse(file, PART_ERR_NOT_A_PART_FILE,
               "has part file format " + formatVersion + "; this session reads format " +
                   std::to_string(kFormatVersion));

    Storage::Loader loader(file);
    std::unordered_map<long long, int> classIndex;
    std::unordered_map<long long, std::string> classNames;
    {
        std::vector<std::pair<long long, Storage::ClassSchema>> classes;
        Statement cs, as;
        prepareRead(db, "SELECT id, name, version FROM classes ORDER BY id", cs, file);
        while (next(db, cs, file)) {
            Storage::ClassSchema schema;
            schema.name = text(cs.s, 1);
            schema.version = static_cast<unsigned int>(sqlite3_column_int64(cs.s, 2));
            classes.emplace_back(sqlite3_column_int64(cs.s, 0), std::move(schema));
        }
        prepareRead(db, "SELECT class, position, name, version, type FROM attributes ORDER BY class, position", as,
                    file);
        std::unordered_map<long long, std::size_t> at;
        for (std::size_t i = 0; i < classes.size(); ++i) at[classes[i].first] = i;
        while (next(db, as, file)) {
            auto it = at.find(sqlite3_column_int64(as.s, 0));
            if (it == at.end()) refuse(file, PART_ERR_DAMAGED, "is damaged: an attribute names no class");
            Storage::ClassSchema& schema = classes[it->second].second;
            if (sqlite3_column_int64(as.s, 1) != static_cast<long long>(schema.attributes.size()))
                refuse(file, PART_ERR_DAMAGED, "is damaged: the attributes of class " + schema.name + " have gaps");
            schema.attributes.push_back(Storage::AttributeSchema{
                text(as.s, 2), static_cast<unsigned int>(sqlite3_column_int64(as.s, 3)),
                static_cast<unsigned int>(sqlite3_column_int64(as.s, 4))});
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
        prepareRead(db, "SELECT tag, class, flags, root, data, extra FROM objects ORDER BY tag", os, file);
        while (next(db, os, file)) {
            sqlite3_stmt* s = os.s;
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
                    Object* o = TAG_ask_pointer_of_tag(made->second);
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
            loader.AddObject(ci == classIndex.end() ? -1 : ci->second,
                             storedTag,
                             static_cast<unsigned int>(sqlite3_column_int(s, 2)), root, rootFile.c_str(),
                             data ? data : &empty, size, extra, extraSize);
        }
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
