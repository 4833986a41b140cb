#include "vemo/kru_spreadsheet.h"

#include <algorithm>
#include <string>

namespace Vemo {
namespace Tooling {

namespace {
bool equalAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

UString KRUSpreadSheetCell::GetValue(int i) const {
    if (i < 0 || i >= static_cast<int>(m_values.size())) return UString();
    return m_values[static_cast<std::size_t>(i)];
}

const KRUSpreadSheetCell* KRUParameterValue::GetCell(int row) const {
    if (row < 0 || row >= static_cast<int>(m_cells.size())) return nullptr;
    return &m_cells[static_cast<std::size_t>(row)];
}

KRUSpreadsheetData::KRUSpreadsheetData(const KRUSpreadsheetData& other) { *this = other; }

KRUSpreadsheetData& KRUSpreadsheetData::operator=(const KRUSpreadsheetData& other) {
    if (this == &other) return *this;
    std::vector<std::unique_ptr<KRUParameterValue>> copies;
    for (const auto& p : other.m_parameters) copies.push_back(std::make_unique<KRUParameterValue>(*p));
    m_parameters = std::move(copies);
    return *this;
}

KRUParameterValue* KRUSpreadsheetData::GetParameter(int i) {
    if (i < 0 || i >= GetNumParameters()) return nullptr;
    return m_parameters[static_cast<std::size_t>(i)].get();
}

const KRUParameterValue* KRUSpreadsheetData::GetParameter(int i) const {
    if (i < 0 || i >= GetNumParameters()) return nullptr;
    return m_parameters[static_cast<std::size_t>(i)].get();
}

KRUParameterValue* KRUSpreadsheetData::FindParameter(const UString& name) {
    for (auto& p : m_parameters)
        if (equalAsciiCase(p->GetName().str(), name.str())) return p.get();
    return nullptr;
}

KRUParameterValue* KRUSpreadsheetData::AddParameter(const UString& name, int status) {
    m_parameters.push_back(std::make_unique<KRUParameterValue>(name, status));
    return m_parameters.back().get();
}

int KRUSpreadsheetData::GetMemberNum() const {
    int rows = 0;
    for (const auto& p : m_parameters) rows = std::max(rows, p->GetNumCells());
    return rows;
}

}  // namespace Tooling
}  // namespace Vemo
