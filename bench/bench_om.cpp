// Object manager: creating objects against plain new, part files against
// plain SQLite statements writing and reading the same rows, and undo against
// the number of logged changes.
//
// Targets: creation within 5x of new; save and load each within 2x of plain
// SQLite doing the same work, cold and warm; undo linear in the changes
// (compare the 10k and 100k runs).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "in_child.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/part_file.h"

using namespace Vemo::OM;

namespace {

// The members of a typical small record, as a plain struct and as an
// object-manager class.
struct Plain {
    virtual ~Plain() = default;
    double length = 0, width = 0;
    char* name = nullptr;
    void* link = nullptr;
    int count = 0, kind = 0;
    tag_t owner = 0;
    bool active = false;
};

struct Record : TaggedObject {
    double m_length = 0, m_width = 0;
    Vemo::OM::String m_name;
    Object* m_link = nullptr;
    int m_count = 0, m_kind = 0;
    tag_t m_owner = 0;
    bool m_active = false;
    Record(int classId, void* context) : TaggedObject(classId, context) {}
    static Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Record(classId, context) : nullptr;
    }
    static unsigned int Size(void*) { return sizeof(Record); }
    static int id;
    static AttributeId length, width, name, link, count, kind, owner, active;
};
int Record::id = 0;
AttributeId Record::length, Record::width, Record::name, Record::link, Record::count, Record::kind, Record::owner,
    Record::active;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
ClassAttributeStruct record(AttributeId* id, const char* name, std::size_t offset, unsigned int type,
                            unsigned int version, const void* values = nullptr, unsigned int bits = 0) {
    return AttributeRecord(&Record::id, id, name, offset, type, version, 0, values, bits);
}

void registerRecord() {
    if (Record::id) return;
    static const double widthValues[] = {1.0, 0, 0};
    static const bool activeValue[] = {true};
    static ClassAttributeStruct records[] = {
        record(&Record::length, "m_length", offsetof(Record, m_length), 6, 0x65),
        record(&Record::width, "m_width", offsetof(Record, m_width), 6, 0x66, widthValues, 1),
        record(&Record::name, "m_name", offsetof(Record, m_name), 13, 0x67),
        record(&Record::link, "m_link", offsetof(Record, m_link), 4, 0x68),
        record(&Record::count, "m_count", offsetof(Record, m_count), 3, 0x69),
        record(&Record::kind, "m_kind", offsetof(Record, m_kind), 3, 0x6a),
        record(&Record::owner, "m_owner", offsetof(Record, m_owner), 9, 0x6b),
        record(&Record::active, "m_active", offsetof(Record, m_active), 0, 0x6c, activeValue, 1),
    };
    new ClassRegistrant("Bench::Record", 0, nullptr, &Record::id, 0x64, 0, 8, records, "Vemo::OM::TaggedObject",
                        "Bench::Record", 0, nullptr, 1, &Record::Create, &Record::Size, nullptr, nullptr);
}
#pragma GCC diagnostic pop

void BM_CreateWithNew(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Plain*> made(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            made[i] = new Plain;
            made[i]->width = 1.0;
            made[i]->active = true;
        }
        benchmark::DoNotOptimize(made.data());
        state.PauseTiming();
        for (Plain* p : made) delete p;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateWithNew)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CreateThroughObjectManager(benchmark::State& state) {
    registerRecord();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::uint32_t p = OM_create_partition();
        OM_set_current_partition(p);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(ObjectFactory::CreateObject(Record::id, OM_MEMORY_PERSISTENT, nullptr));
        state.PauseTiming();
        OM_set_current_partition(0);
        OM_close_partition(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateThroughObjectManager)->Arg(100000)->Unit(benchmark::kMillisecond);

// A partition of n records referring to one another, with names.
std::uint32_t buildPart(int n) {
    registerRecord();
    std::uint32_t p = OM_create_partition();
    OM_set_current_partition(p);
    Object* previous = nullptr;
    char name[32];
    for (int i = 0; i < n; ++i) {
        Object* o = OM_create_object(Record::id);
        OM_set_double(o, Record::length, i * 0.5);
        OM_set_int(o, Record::count, i);
        std::snprintf(name, sizeof name, "record %d", i);
        OM_set_string(o, Record::name, name);
        if (previous) SetReferencedObject(o, Record::link, previous);
        previous = o;
    }
    OM_set_current_partition(0);
    return p;
}

std::string benchFile(const char* name) {
    return std::string("/tmp/bench_om_") + std::to_string(::getpid()) + "_" + name;
}

// --- Saving and loading ------------------------------------------------------
//
// Part files against plain SQLite doing the same work: the plain side encodes
// every object inside its timing exactly as a save does, writes the rows with
// the same settings (no rollback journal, no SQLite sync, a temporary file
// synced once and renamed over the target, then the folder synced), and on
// reading builds the same objects with the same loader. What remains is the
// part file's own share: its schema and meta tables, the check of the file it
// replaces, the folder lock. Target: each of save and load within 2 times the
// plain side, both warm (repeated in one process) and cold (the first save or
// load of a fresh process, made in a child process of its own).

const int kSaveObjects = 100000;

// Writes the objects of `partition` as plain rows, durably, to `path`.
void plainSave(std::uint32_t partition, const std::string& path) {
    const std::string temp = path + ".saving";
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(temp.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; BEGIN;"
                 "CREATE TABLE objects(tag INTEGER PRIMARY KEY, class INTEGER NOT NULL, flags INTEGER "
                 "NOT NULL, root TEXT, data BLOB NOT NULL, extra BLOB);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO objects VALUES(?,?,?,?,?,?)", -1, &insert, nullptr);
    std::string data, extra;
    for (Object* o : OM_ask_partition_objects(partition)) {
        data.clear();
        extra.clear();
        Storage::EncodeObject(o, data);
        bool hasExtra = Storage::EncodeExtra(o, extra);
        sqlite3_bind_int64(insert, 1, OM_ask_object_tag(o));
        sqlite3_bind_int(insert, 2, o->GetClassId());
        sqlite3_bind_int(insert, 3, o->GetOmFlags());
        if (const char* rootFile = OM_ask_root_file(o))
            sqlite3_bind_text(insert, 4, rootFile, -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 4);
        sqlite3_bind_blob(insert, 5, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        if (hasExtra)
            sqlite3_bind_blob(insert, 6, extra.data(), static_cast<int>(extra.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(insert, 6);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
    std::rename(temp.c_str(), path.c_str());
    int folder = ::open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

// Reads the plain rows of `path` back into objects of a new partition.
std::uint32_t plainLoad(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT tag, class, flags, root, data, extra FROM objects ORDER BY tag", -1, &select,
                       nullptr);
    Storage::Loader loader(path);
    std::unordered_map<int, int> indexOfClass;
    static const char empty = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        int classId = sqlite3_column_int(select, 1);
        auto it = indexOfClass.find(classId);
        if (it == indexOfClass.end())
            it = indexOfClass.emplace(classId, loader.AddClass(Storage::DescribeStoredClass(classId))).first;
        bool root = sqlite3_column_type(select, 3) != SQLITE_NULL;
        const unsigned char* rootFile = root ? sqlite3_column_text(select, 3) : nullptr;
        const void* data = sqlite3_column_blob(select, 4);
        bool hasExtra = sqlite3_column_type(select, 5) != SQLITE_NULL;
        const void* extra = hasExtra ? sqlite3_column_blob(select, 5) : nullptr;
        loader.AddObject(it->second, static_cast<tag_t>(sqlite3_column_int64(select, 0)),
                         sqlite3_column_int64(select, 2), root, rootFile ? reinterpret_cast<const char*>(rootFile) : "",
                         data ? data : &empty, static_cast<std::size_t>(sqlite3_column_bytes(select, 4)),
                         hasExtra && !extra ? &empty : extra,
                         hasExtra ? static_cast<std::size_t>(sqlite3_column_bytes(select, 5)) : 0);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return loader.Commit();
}

enum Format { kPartFile, kPlainSqlite };

void save(Format format, std::uint32_t partition, const std::string& path) {
    if (format == kPartFile)
        PART_FILE_save(partition, path.c_str());
    else
        plainSave(partition, path);
}

std::uint32_t load(Format format, const std::string& path) {
    return format == kPartFile ? PART_FILE_load(path.c_str()) : plainLoad(path);
}

std::string fileOf(Format format) { return benchFile(format == kPartFile ? "part.prt" : "plain.db"); }

void BM_Save(benchmark::State& state) {
    const auto format = static_cast<Format>(state.range(0));
    state.SetLabel(format == kPartFile ? "part file, warm" : "plain SQLite, warm");
    std::uint32_t p = buildPart(kSaveObjects);
    std::string path = fileOf(format);
    save(format, p, path);  // the process's first save is the cold one's business
    for (auto _ : state) save(format, p, path);
    OM_close_partition(p);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kSaveObjects);
}

void BM_Load(benchmark::State& state) {
    const auto format = static_cast<Format>(state.range(0));
    state.SetLabel(format == kPartFile ? "part file, warm" : "plain SQLite, warm");
    std::uint32_t p = buildPart(kSaveObjects);
    std::string path = fileOf(format);
    save(format, p, path);
    OM_close_partition(p);
    OM_close_partition(load(format, path));
    for (auto _ : state) {
        std::uint32_t loaded = load(format, path);
        state.PauseTiming();
        OM_close_partition(loaded);
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kSaveObjects);
}

// The seconds `work` takes in a child process forked from this one, which has
// neither saved nor loaded anything yet; negative when it failed.
template <class Work>
double inChild(Work work) {
    double seconds = -1;
    return RunInChild(work, seconds) ? seconds : -1;
}

template <class F>
double secondsOf(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration a fresh process builds the objects (untimed) and saves them.
void BM_SaveCold(benchmark::State& state) {
    const auto format = static_cast<Format>(state.range(0));
    state.SetLabel(format == kPartFile ? "part file, cold" : "plain SQLite, cold");
    std::string path = fileOf(format);
    for (auto _ : state) {
        std::remove(path.c_str());
        double s = inChild([&] {
            std::uint32_t p = buildPart(kSaveObjects);
            return secondsOf([&] { save(format, p, path); });
        });
        if (s < 0) state.SkipWithError("the child process failed");
        state.SetIterationTime(s < 0 ? 0 : s);
    }
    std::remove(path.c_str());
}

// One process writes the file; each iteration a fresh process loads it.
void BM_LoadCold(benchmark::State& state) {
    const auto format = static_cast<Format>(state.range(0));
    state.SetLabel(format == kPartFile ? "part file, cold" : "plain SQLite, cold");
    std::string path = fileOf(format);
    if (inChild([&] {
            save(format, buildPart(kSaveObjects), path);
            return 0.0;
        }) < 0)
        state.SkipWithError("the file could not be written");
    for (auto _ : state) {
        double s = inChild([&] {
            registerRecord();  // the session knows its classes before it loads anything
            return secondsOf([&] { load(format, path); });
        });
        if (s < 0) state.SkipWithError("the child process failed");
        state.SetIterationTime(s < 0 ? 0 : s);
    }
    std::remove(path.c_str());
}

// The cold runs come first, while this process itself has not saved or
// loaded anything (the children start from its state).
BENCHMARK(BM_SaveCold)->Arg(kPartFile)->Arg(kPlainSqlite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCold)->Arg(kPartFile)->Arg(kPlainSqlite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(kPartFile)->Arg(kPlainSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(kPartFile)->Arg(kPlainSqlite)->Unit(benchmark::kMillisecond);

// Undo to a mark after n logged changes (n objects changed once each).
void BM_UndoToMark(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::uint32_t p = buildPart(n);
    std::vector<Object*> objects = OM_ask_partition_objects(p);
    for (auto _ : state) {
        state.PauseTiming();
        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
        for (int i = 0; i < n; ++i) {
            OM_set_int(objects[i], Record::kind, i);
            OM_set_string(objects[i], Record::name, "changed");
        }
        state.ResumeTiming();
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        state.PauseTiming();
        UNDO_ZAN_delete_mark(mark, nullptr);
        state.ResumeTiming();
    }
    OM_close_partition(p);
    state.SetComplexityN(n);
}
BENCHMARK(BM_UndoToMark)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
