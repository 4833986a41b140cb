// Reading a sheet of 1,000, 10,000 and 100,000 cells (half texts, half
// numbers) through the host's reader (KRU_read_spreadsheet: a raw table of
// cell texts in host memory) against liborcus reading the same cells into
// std::string directly, both timed in each iteration; "ratio" is host time
// over direct time.
#include <benchmark/benchmark.h>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "vemo/spreadsheet.h"

namespace {

namespace iface = orcus::spreadsheet::iface;
using Clock = std::chrono::steady_clock;

// The plainest use of the parser: every cell of every sheet into a string.
struct Strings final : iface::import_shared_strings {
    std::vector<std::string> s;
    // The returned index is the string id that set_string later looks up. Nothing is deduplicated:
    // a repeated text gets its own entry, through add as well.
    size_t append(std::string_view v) override { s.emplace_back(v); return s.size() - 1; }
    size_t add(std::string_view v) override { return append(v); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    void append_segment(std::string_view) override {}
    // Segment text is dropped, but an empty entry still takes an index, so the ids of the strings
    // after it stay in step.
    size_t commit_segments() override { s.emplace_back(); return s.size() - 1; }
};

struct Cells final : iface::import_sheet {
    // Not owned: it points into the Factory, which declares its strings before its sheets and so
    // destroys them after.
    Strings* strings;
    // Flat list in order of arrival; row and column are ignored. Its size is what the benchmark
    // compares with the expected cell count.
    std::vector<std::string> cells;
    explicit Cells(Strings* s) : strings(s) {}
    void set_auto(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, std::string_view v) override { cells.emplace_back(v); }
    void set_string(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, orcus::spreadsheet::string_id_t i) override {
        // An id beyond the table becomes an empty text, so the cell still counts.
        cells.push_back(i < strings->s.size() ? strings->s[i] : std::string());
    }
    void set_value(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, double v) override {
        char buffer[32];
        // The shortest text that reads back to the same double needs at most 24 characters, so 32
        // are enough. Nothing is terminated; r.ptr marks the end.
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        cells.emplace_back(buffer, r.ptr);
    }
    void set_bool(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, bool v) override { cells.emplace_back(v ? "TRUE" : "FALSE"); }
    void set_date_time(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, int, int, int, int, int, double) override {}
    void set_format(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, size_t) override {}
    void set_format(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, orcus::spreadsheet::row_t,
                    orcus::spreadsheet::col_t, size_t) override {}
    void fill_down_cells(orcus::spreadsheet::row_t, orcus::spreadsheet::col_t, orcus::spreadsheet::row_t) override {}
    // The row and column limits of an xlsx sheet.
    orcus::spreadsheet::range_size_t get_sheet_size() const override { return {1048576, 16384}; }
};

// The parser asks for a resolver of A1 addresses (the sheet's dimension).
struct Resolver final : iface::import_reference_resolver {
    // Letters are read in base 26 with A as 1, digits in base 10, and other characters such as $
    // are skipped. "AB12" gives column 1 * 26 + 2 = 28 and row 12, returned zero-based as row 11,
    // column 27, on sheet 0.
    orcus::spreadsheet::src_address_t resolve_address(std::string_view a) override {
        int col = 0, row = 0;
        for (char ch : a) {
            if (ch >= 'A' && ch <= 'Z') col = col * 26 + (ch - 'A' + 1);
            else if (ch >= '0' && ch <= '9') row = row * 10 + (ch - '0');
        }
        return {0, row - 1, col - 1};
    }
    orcus::spreadsheet::src_range_t resolve_range(std::string_view r) override {
        size_t colon = r.find(':');
        // A lone address is a range of one cell, with both ends equal.
        if (colon == std::string_view::npos) return {resolve_address(r), resolve_address(r)};
        return {resolve_address(r.substr(0, colon)), resolve_address(r.substr(colon + 1))};
    }
};

struct Factory final : iface::import_factory {
    Strings strings;
    Resolver resolver;
    iface::import_reference_resolver* get_reference_resolver(orcus::spreadsheet::formula_ref_context_t) override {
        return &resolver;
    }
    // Held by pointer so that the addresses handed to the parser survive growth of the vector.
    // Entry i of names belongs to entry i here.
    std::vector<std::unique_ptr<Cells>> sheets;
    std::vector<std::string> names;
    iface::import_shared_strings* get_shared_strings() override { return &strings; }
    iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override {
        sheets.push_back(std::make_unique<Cells>(&strings));
        names.emplace_back(name);
        return sheets.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return sheets[i].get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(orcus::spreadsheet::sheet_t i) override {
        return i >= 0 && static_cast<size_t>(i) < sheets.size() ? sheets[static_cast<size_t>(i)].get() : nullptr;
    }
    void finalize() override {}
};

// The process id and the cell count in the name keep parallel runs and different sizes apart. The
// caller removes the file.
std::string workbook(int cells) {
    std::string path = "/tmp/keelform_bench_sheet_" + std::to_string(::getpid()) + "_" + std::to_string(cells) + ".xlsx";
    std::vector<Vemo::Spreadsheet::Sheet> sheets(1);
    sheets[0].name = "Data";
    const int columns = 10;
    // 1,000 cells give 100 rows of 10. A count that is not a multiple of 10 would be rounded down
    // here and then fail the benchmark's cell count.
    for (int r = 0; r < cells / columns; ++r) {
        std::vector<Vemo::Spreadsheet::Cell> row;
        // Even columns hold texts, odd ones numbers. Texts repeat every 97 rows, so there are at
        // most 97 * 5 = 485 different ones: row 98, column 2 is "S1_2" again.
        for (int c = 0; c < columns; ++c)
            row.push_back(c % 2 ? Vemo::Spreadsheet::Cell::Number(r * 0.25 + c * 7.85e-06)
                                : Vemo::Spreadsheet::Cell::Text("S" + std::to_string(r % 97) + "_" + std::to_string(c)));
        sheets[0].rows.push_back(std::move(row));
    }
    Vemo::Spreadsheet::WriteWorkbook(path, sheets);
    return path;
}

void BM_ReadSheet(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    std::string path = workbook(cells);
    // The part after "::" must match the sheet name that workbook() writes.
    std::string name = path + "::Data";
    double host = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        KRU_sheet_table_t* table = nullptr;
        if (KRU_read_spreadsheet(name.c_str(), &table) != 0) state.SkipWithError(TOOLING_SHEET_ask_last_error_text());
        // Released before t1 is taken, so the host time includes freeing the table.
        TOOLING_SHEET_release_memo(table);
        auto t1 = Clock::now();
        // A new factory each iteration, since cells and strings only accumulate.
        Factory factory;
        orcus::orcus_xlsx reader(&factory);
        reader.read_file(path);
        benchmark::DoNotOptimize(factory.sheets.front()->cells.data());
        auto t2 = Clock::now();
        // Checked after t2, so the comparison is in neither time.
        if (factory.sheets.front()->cells.size() != static_cast<size_t>(cells)) state.SkipWithError("cells lost");
        host += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["host_ms"] = host / n * 1e3;
    state.counters["direct_ms"] = direct / n * 1e3;
    // Both sums cover the same iterations, so their quotient equals the ratio of the means.
    state.counters["ratio"] = host / direct;
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadSheet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
