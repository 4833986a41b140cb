// xlsx workbooks, read through liborcus's import interface: the parser hands
// every cell to our factory, which keeps the cells of the one sheet asked for
// and lets the others pass.
#include <orcus/exception.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet_internal.h"
#include "vemo/cformat.h"

namespace Vemo {
namespace Spreadsheet {
namespace {

namespace iface = orcus::spreadsheet::iface;
using orcus::spreadsheet::col_t;
using orcus::spreadsheet::row_t;

// Cells refer to a text by the index it got here, so each text takes the next index in the order
// it arrives, and an equal text that comes twice takes two indices. Merging equal texts would
// shift the later indices.
class SharedStrings final : public iface::import_shared_strings {
public:
    size_t append(std::string_view s) override {
        m_strings.emplace_back(s);
        return m_strings.size() - 1;
    }
    // No lookup for an equal text is made: this behaves as append and gives a new index on each
    // call.
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t) override {}
    // A text with several formats arrives in pieces. They are joined here and become one string at
    // commit_segments; the formats of the pieces are dropped by the empty setters above.
    void append_segment(std::string_view s) override { m_segments.append(s); }
    size_t commit_segments() override {
        m_strings.push_back(std::move(m_segments));
        // A moved-from string has no defined content, so it is emptied by hand before the next
        // text's pieces are appended to it.
        m_segments.clear();
        return m_strings.size() - 1;
    }
    // The pointer goes into the vector and holds only until the next string is added, so callers
    // copy the text at once. An index past the end gives nullptr.
    const std::string* At(size_t index) const { return index < m_strings.size() ? &m_strings[index] : nullptr; }

private:
    std::vector<std::string> m_strings;
    std::string m_segments;
};

// Where a sheet's cells go: into the grid of the sheet asked for, nowhere
// for the others. A cell outside a workbook's limits is remembered.
struct Sink {
    // Null for a sheet that was not asked for: its cells are then dropped before any limit is
    // looked at, so such a sheet cannot set the overflow flag.
    Grid* grid = nullptr;
    // Once set it stays set. Later cells are still passed on, and the read is turned down after
    // parsing.
    bool overflow = false;
    void Set(long row, long column, std::string text) {
        if (grid && !grid->Set(row, column, std::move(text))) overflow = true;
    }
    void Touch(long row, long column) {
        if (grid && !grid->Touch(row, column)) overflow = true;
    }
};

// A formula cell reads as its cached result.
class XlsxFormula final : public iface::import_formula {
public:
    explicit XlsxFormula(Sink* sink) : m_sink(sink) {}
    // One formula object serves the whole sheet. Clearing the result here keeps a formula without
    // a cached result from showing the result of the formula before it.
    void set_position(row_t row, col_t col) override {
        m_row = row, m_col = col;
        m_result.clear();
    }
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { m_result = std::string(value); }
    void set_result_value(double value) override { m_result = NumberText(value); }
    void set_result_bool(bool value) override { m_result = value ? "TRUE" : "FALSE"; }
    void set_result_empty() override { m_result.clear(); }
    // The cell is written only here, so the position and the result must have been set before.
    void commit() override { m_sink->Set(m_row, m_col, m_result); }

private:
    Sink* m_sink;
    row_t m_row = 0;
    col_t m_col = 0;
    std::string m_result;
};

class ArrayFormula final : public iface::import_array_formula {
public:
    explicit ArrayFormula(Sink* sink) : m_sink(sink) {}
    void set_range(const orcus::spreadsheet::range_t&) override {}
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
    // Each result of an array formula comes with its own row and column, so it goes straight to
    // the sink and commit has nothing left to do.
    void set_result_string(row_t row, col_t col, std::string_view value) override {
        m_sink->Set(row, col, std::string(value));
    }
    void set_result_value(row_t row, col_t col, double value) override { m_sink->Set(row, col, NumberText(value)); }
    void set_result_bool(row_t row, col_t col, bool value) override { m_sink->Set(row, col, value ? "TRUE" : "FALSE"); }
    void set_result_empty(row_t row, col_t col) override { m_sink->Touch(row, col); }
    void commit() override {}

private:
    Sink* m_sink;
};

class XlsxImportSheet final : public iface::import_sheet {
public:
    // The formula objects keep the address of m_sink, a member of this same object, so a sheet
    // must stay where it was built. The factory therefore holds sheets by unique_ptr.
    XlsxImportSheet(const SharedStrings& strings, Grid* grid)
        : m_strings(strings), m_formula(&m_sink), m_array(&m_sink) {
        m_sink.grid = grid;
    }
    iface::import_formula* get_formula() override { return &m_formula; }
    iface::import_array_formula* get_array_formula() override { return &m_array; }
    void set_auto(row_t row, col_t col, std::string_view s) override { m_sink.Set(row, col, std::string(s)); }
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t index) override {
        const std::string* text = m_strings.At(index);
        // The text is copied, since one shared string may serve many cells. An index without a
        // string gives an empty text, not a failure.
        m_sink.Set(row, col, text ? *text : std::string());
    }
    void set_value(row_t row, col_t col, double value) override { m_sink.Set(row, col, NumberText(value)); }
    void set_bool(row_t row, col_t col, bool value) override { m_sink.Set(row, col, value ? "TRUE" : "FALSE"); }
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                       double second) override {
        // Date and time become one text in the ISO order. The fifth of March 2024 at 7:08 starts
        // "2024-03-05T07:08:", and the seconds follow as NumberText writes them, since they may
        // have a fraction.
        m_sink.Set(row, col, FormatC("%04d-%02d-%02dT%02d:%02d:%s", year, month, day, hour, minute,
                                     NumberText(second).c_str()));
    }
    // A cell that carries only a format is there without a value.
    void set_format(row_t row, col_t col, size_t) override { m_sink.Touch(row, col); }
    // A format given to a range creates no cells here; only the single-cell form above marks a
    // cell as present.
    void set_format(row_t, col_t, row_t, col_t, size_t) override {}
    void fill_down_cells(row_t, col_t, row_t) override {}
    orcus::spreadsheet::range_size_t get_sheet_size() const override { return {kMaxRows, kMaxColumns}; }
    bool Overflow() const { return m_sink.overflow; }

private:
    const SharedStrings& m_strings;
    Sink m_sink;
    XlsxFormula m_formula;
    ArrayFormula m_array;
};

// Addresses in A1 notation ("B7", "$B$7", "Data!B7"), ranges "A1:C9".
class Resolver final : public iface::import_reference_resolver {
public:
    // Turns an address into zero-based indices and throws on anything that is not exactly one
    // cell. "Data!$B$7" loses its sheet name at the last '!', then "$B" gives column 2 and "$7"
    // gives row 7, so the result is row 6, column 1 on sheet 0.
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override {
        std::string_view text = address;
        std::size_t bang = text.rfind('!');
        if (bang != std::string_view::npos) text = text.substr(bang + 1);
        std::size_t at = 0;
        long column = 0, row = 0;
        if (at < text.size() && text[at] == '$') ++at;
        std::size_t letters = at;
        while (at < text.size() && ((text[at] >= 'A' && text[at] <= 'Z') || (text[at] >= 'a' && text[at] <= 'z'))) {
            // Letters count in base 26 with digits 1 to 26, having no zero: "AB" is 1 * 26 + 2 =
            // 28, index 27 after the final subtraction. The bit 0x20 folds capitals to small
            // letters.
            column = column * 26 + ((text[at] | 0x20) - 'a' + 1);
            // The limit is tested after each letter, not after the loop, so a long run of letters
            // is stopped before the number can overflow. The row loop does the same.
            if (column > kMaxColumns) throw orcus::invalid_arg_error("column out of range");
            ++at;
        }
        if (at == letters) throw orcus::invalid_arg_error("no column in address");
        if (at < text.size() && text[at] == '$') ++at;
        std::size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            row = row * 10 + (text[at] - '0');
            if (row > kMaxRows) throw orcus::invalid_arg_error("row out of range");
            ++at;
        }
        // Rows count from 1 in the notation, so "A0" is refused, as are "A" without digits and
        // "A1x" with a remainder.
        if (at == digits || at != text.size() || row == 0) throw orcus::invalid_arg_error("bad address");
        return {0, static_cast<row_t>(row - 1), static_cast<col_t>(column - 1)};
    }
    // "A1:C9" gives rows 0 to 8 and columns 0 to 2. A single address is a range whose two ends are
    // the same cell. The ends are returned in the order written and are not swapped.
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override {
        std::size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            auto a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Hands the parser its sheets and keeps them, so it must outlive the parse. Only one sheet gets
// the caller's grid, and the rest take their cells and drop them, which lets one parse serve both
// listing names and reading a sheet.
class Factory final : public iface::import_factory {
public:
    explicit Factory(const std::string* wanted, Grid* grid) : m_wanted(wanted), m_grid(grid) {}
    iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    iface::import_reference_resolver* get_reference_resolver(orcus::spreadsheet::formula_ref_context_t) override {
        return &m_resolver;
    }
    iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t, std::string_view name) override {
        // m_names and m_sheets grow together and share their indices; get_sheet by name relies on
        // that.
        m_names.emplace_back(name);
        // The name must match exactly, letter case included. If two sheets had the same name, the
        // first would get the grid and the second none, so their cells could not mix.
        bool take = m_wanted && !m_found && *m_wanted == name;
        if (take) m_found = true;
        m_sheets.push_back(std::make_unique<XlsxImportSheet>(m_strings, take ? m_grid : nullptr));
        // The parser receives a plain pointer. It stays valid when m_sheets grows, because the
        // vector moves the unique_ptrs and not the sheets.
        return m_sheets.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name) return m_sheets[i].get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(orcus::spreadsheet::sheet_t index) override {
        // The sign is tested before the cast, which would turn a negative index into a huge one.
        if (index < 0 || static_cast<std::size_t>(index) >= m_sheets.size()) return nullptr;
        return m_sheets[static_cast<std::size_t>(index)].get();
    }
    void finalize() override {}

    const std::vector<std::string>& Names() const { return m_names; }
    bool Found() const { return m_found; }
    bool Overflow() const {
        for (const auto& s : m_sheets)
            if (s->Overflow()) return true;
        return false;
    }

private:
    // Neither the name nor the grid is owned; both belong to the caller of the read and must live
    // as long as the factory. A null name takes no sheet.
    const std::string* m_wanted;
    Grid* m_grid;
    bool m_found = false;
    SharedStrings m_strings;
    Resolver m_resolver;
    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<XlsxImportSheet>> m_sheets;
};

// The parser takes the sizes a workbook's archive declares on trust and
// allocates them before reading, so a damaged or crafted archive could ask for
// gigabytes. The archive is checked first: its directory must agree with its
// entries, and no entry may declare more than a workbook part can hold.
constexpr zip_uint64_t kMaxEntryBytes = 256u << 20;
// The limit for all entries together: many entries that each pass the limit above could still add
// up to too much.
constexpr zip_uint64_t kMaxArchiveBytes = 1024u << 20;

int checkArchive(const std::string& path) {
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare the directory with the entries' own headers and refuse
    // the archive when they disagree.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken: its archive is damaged");
    zip_uint64_t total = 0;
    bool tooLarge = false;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && !tooLarge; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        total += st.size;
        // Five entries of 250 MiB each pass the first test, but the fifth brings the total to 1250
        // MiB and fails the second. A size large enough to wrap the total is caught by the first
        // test, so the sum cannot hide it.
        tooLarge = st.size > kMaxEntryBytes || total > kMaxArchiveBytes;
    }
    // Closes the archive without writing anything, and must run before either return below.
    zip_discard(archive);
    if (tooLarge) return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken: a part of it is too large");
    return 0;
}

// Runs the parser; a failure, whatever the parser threw (its texts may be
// empty), is recorded with the file's name.
int parse(const std::string& path, Factory* factory) {
    // The check comes before the parser is built, as the parser would already allocate by the
    // declared sizes.
    if (int code = checkArchive(path)) return code;
    try {
        orcus::orcus_xlsx reader(factory);
        reader.read_file(path);
    } catch (const std::exception& e) {
        std::string why = e.what() ? e.what() : "";
        return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken" + (why.empty() ? "" : ": " + why));
    } catch (...) {
        return Fail(SHEET_ERR_BROKEN, "The workbook " + path + " is broken");
    }
    return 0;
}

}  // namespace

int XlsxSheetNames(const std::string& path, std::vector<std::string>* names) {
    // With no sheet asked for, the whole file is still parsed but its cells are dropped. The
    // caller's list is replaced only after a parse that succeeded.
    Factory factory(nullptr, nullptr);
    int code = parse(path, &factory);
    if (code != 0) return code;
    *names = factory.Names();
    return 0;
}

// Cells go into the grid while the parser runs, so after a failure the grid may already hold part
// of the sheet; only a return of 0 makes its content complete.
int XlsxReadSheet(const std::string& path, const std::string& sheet, Grid* grid) {
    Factory factory(&sheet, grid);
    int code = parse(path, &factory);
    if (code != 0) return code;
    // Parse failures are reported first, since a broken file may stop before the sheet is reached
    // and would otherwise look like a missing sheet.
    if (!factory.Found()) return Fail(SHEET_ERR_NO_SHEET, "The workbook " + path + " has no sheet " + sheet);
    if (factory.Overflow())
        return Fail(SHEET_ERR_TOO_LARGE, "The sheet " + sheet + " of " + path + " has cells beyond a workbook's limits");
    return 0;
}

}  // namespace Spreadsheet
}  // namespace Vemo
