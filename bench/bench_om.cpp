// Object manager: creating objects against plain new, part files against
// plain SQLite statements writing and reading the same rows, and undo against
// the number of logged changes.
//
// Targets: creation within 5x of new; save plus load within 2x of the plain
// statements; undo linear in the changes (compare the 10k and 100k runs).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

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

void BM_PartFileSaveAndLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::uint32_t p = buildPart(n);
    std::string path = benchFile("part.prt");
    for (auto _ : state) {
        PART_FILE_save(p, path.c_str());
        std::uint32_t loaded = PART_FILE_load(path.c_str());
        state.PauseTiming();
        OM_close_partition(loaded);
        state.ResumeTiming();
    }
    OM_close_partition(p);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PartFileSaveAndLoad)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same rows (tag, class, flags, root, data, extra) written and read back
// with plain prepared statements in one transaction each.
void BM_PlainSqliteSameRows(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::uint32_t p = buildPart(n);
    std::vector<std::string> blobs;
    std::vector<tag_t> tags;
    for (Object* o : OM_ask_partition_objects(p)) {
        blobs.emplace_back();
        Storage::EncodeObject(o, blobs.back());
        tags.push_back(OM_ask_object_tag(o));
    }
    std::string path = benchFile("plain.db");
    for (auto _ : state) {
        std::remove(path.c_str());
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "BEGIN; CREATE TABLE objects(tag INTEGER PRIMARY KEY, class INTEGER NOT NULL, flags INTEGER "
                     "NOT NULL, root TEXT, data BLOB NOT NULL, extra BLOB);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO objects VALUES(?,?,?,?,?,?)", -1, &insert, nullptr);
        for (std::size_t i = 0; i < blobs.size(); ++i) {
            sqlite3_bind_int64(insert, 1, tags[i]);
            sqlite3_bind_int(insert, 2, 1);
            sqlite3_bind_int(insert, 3, 0);
            sqlite3_bind_null(insert, 4);
            sqlite3_bind_blob(insert, 5, blobs[i].data(), static_cast<int>(blobs[i].size()), SQLITE_STATIC);
            sqlite3_bind_null(insert, 6);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);

        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT tag, class, flags, root, data, extra FROM objects ORDER BY tag", -1, &select,
                           nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, 4));
            benchmark::DoNotOptimize(sqlite3_column_blob(select, 4));
        }
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    OM_close_partition(p);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainSqliteSameRows)->Arg(100000)->Unit(benchmark::kMillisecond);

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
