// Spreadsheet data of the tooling layer: named parameters, each holding one
// cell per row of a table, with the states a parameter can have. Readers of
// registration workbooks fill one, row by row, and query it by parameter.
#pragma once
#include <memory>
#include <vector>

#include "vemo/ustring.h"

namespace Vemo {
namespace Tooling {

// One cell of a parameter: its values (a cell of a table holds one).
class KRUSpreadSheetCell {
public:
    KRUSpreadSheetCell() = default;
    explicit KRUSpreadSheetCell(const UString& value) { m_values.push_back(value); }
    int GetNumValues() const { return static_cast<int>(m_values.size()); }
    // The i-th value; "" outside the values.
    UString GetValue(int i = 0) const;
    void AddValue(const UString& value) { m_values.push_back(value); }

private:
    std::vector<UString> m_values;
};

class KRUParameterValue {
public:
    // Parameter states (bits of the status).
    enum { STATUS_KEY = 4, STATUS_HIDDEN = 8, STATUS_ATTRIBUTE = 32 };

    explicit KRUParameterValue(const UString& name, int status = 0) : m_name(name), m_status(status) {}
    const UString& GetName() const { return m_name; }
    int GetStatus() const { return m_status; }
    bool HasParameterStatus(int bits) const { return (m_status & bits) == bits && bits != 0; }
    bool IsKeyPara() const { return HasParameterStatus(STATUS_KEY); }
    bool HasHiddenValue() const { return HasParameterStatus(STATUS_HIDDEN); }

    int GetNumCells() const { return static_cast<int>(m_cells.size()); }
    // The cell of a row; null outside the rows.
    const KRUSpreadSheetCell* GetCell(int row) const;
    void AppendCell(const KRUSpreadSheetCell& cell) { m_cells.push_back(cell); }
    // Becomes a copy of the other parameter.
    void copy(const KRUParameterValue& other) { *this = other; }

private:
    UString m_name;
    int m_status = 0;
    std::vector<KRUSpreadSheetCell> m_cells;
};

class KRUSpreadsheetData {
public:
    KRUSpreadsheetData() = default;
    KRUSpreadsheetData(const KRUSpreadsheetData& other);
    KRUSpreadsheetData& operator=(const KRUSpreadsheetData& other);

    int GetNumParameters() const { return static_cast<int>(m_parameters.size()); }
    // The i-th parameter; null outside them.
    KRUParameterValue* GetParameter(int i);
    const KRUParameterValue* GetParameter(int i) const;
    // The first parameter of the name, compared ignoring ASCII case; null when none.
    KRUParameterValue* FindParameter(const UString& name);
    // A new parameter at the end.
    KRUParameterValue* AddParameter(const UString& name, int status = 0);
    // The number of rows: the most cells any parameter has.
    int GetMemberNum() const;
    void ClearData() { m_parameters.clear(); }

private:
    std::vector<std::unique_ptr<KRUParameterValue>> m_parameters;
};

}  // namespace Tooling
}  // namespace Vemo
