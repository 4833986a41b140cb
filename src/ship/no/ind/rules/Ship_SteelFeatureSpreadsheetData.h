// The steel-feature registration workbook: the process-wide table of its raw
// sheets, the filtered reader of its rows, and the registration data of one
// ship number and steel feature type grouped by context attribute and
// section type.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/spreadsheet.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

enum {
    REGISTRATION_ERR_FILE = 3685261,  // "Registration file error:"
    REGISTRATION_ERR_OPEN = 3685262   // "Failed to open registration file."
};

class KEELFORM_EXPORT SteelFeatureRegistrationTable {
public:
    // The shared table of the workbook, loaded on first use; null for a file
    // that does not exist, and while a table of another workbook is held.
    // Workbooks are told apart by their resolved path, compared exactly.
    static SteelFeatureRegistrationTable* GetInstance(const char* file);
    // Drops one holder; the last one destroys the table.
    void Release();
    // Destroys the shared table when no holder holds it.
    static void Destroy();
    static int HolderCount() { return m_nRefCount; }

    bool IsValid() const;
    const std::vector<std::string>& GetTableNames() const { return m_sheetNames; }
    const std::vector<KRU_sheet_table_t*>& GetTableData() const { return m_sheets; }
    const std::string& FileName() const { return m_file; }

private:
    explicit SteelFeatureRegistrationTable(const char* file);
    ~SteelFeatureRegistrationTable();
    SteelFeatureRegistrationTable(const SteelFeatureRegistrationTable&) = delete;
    SteelFeatureRegistrationTable& operator=(const SteelFeatureRegistrationTable&) = delete;

    std::string m_file;  // the resolved path
    std::vector<std::string> m_sheetNames;
    std::vector<KRU_sheet_table_t*> m_sheets;  // null where a sheet failed to read

    static SteelFeatureRegistrationTable* m_pInstance;
    static int m_nRefCount;
};

class KEELFORM_EXPORT SteelFeatureSpreadsheetData {
public:
    struct Run {
        UString name;
        int firstRow = 0;
    };

    SteelFeatureSpreadsheetData() = default;
    ~SteelFeatureSpreadsheetData();
    // A copy owns copies of the runs and of the spreadsheet data.
    SteelFeatureSpreadsheetData(const SteelFeatureSpreadsheetData& other);
    SteelFeatureSpreadsheetData& operator=(const SteelFeatureSpreadsheetData& other);

    static bool ReadSpreadsheet(SteelFeatureRegistrationTable* table, std::vector<UString>& fieldNames,
                                std::vector<UString>& fieldValues, bool inch, Tooling::KRUSpreadsheetData*& out);
    static bool ReadSpreadsheet(const char* file, std::vector<UString>& fieldNames, std::vector<UString>& fieldValues,
                                bool inch, Tooling::KRUSpreadsheetData*& out);

    // Takes ownership of the data and builds the runs.
    void Init(Tooling::KRUSpreadsheetData* data);

    int GetActiveRow(const UString& contextAttribute, int n) const;
    int GetActiveRow(const UString& contextAttribute, const UString& sectionType) const;
    int GetActiveRow(const UString& contextAttribute, const UString& sectionType, bool* found, UString& chosen) const;
    void GetSectionType(const UString& contextAttribute, int* count, char*** names) const;
    UString GetSectionTypeName(const UString& contextAttribute, int i) const;
    bool FindSectionTypeAttribute(tag_t object, UString& attribute) const;
    bool FindSectionTypeAttribute(const std::vector<UString>& candidates, UString& attribute) const;
    bool IsModelFileNone(int row) const;
    bool IsDataFileNone(int row) const;
    bool GetModelFile(int row, char** file) const;
    bool GetDataFile(int row, char** file) const;

    int RowCount() const { return m_rowCount; }
    int ColumnCount() const { return m_columnCount; }
    const std::vector<Run>& ContextRuns() const { return m_contextRuns; }
    const std::vector<Run>& SectionRuns() const { return m_sectionRuns; }
    const Tooling::KRUSpreadsheetData* Data() const { return m_data; }

private:
    // [first, end) rows of the attribute's context range; found when a run
    // bears the attribute's own name.
    void contextRange(const UString& attribute, int* first, int* end, bool* found) const;
    int runEnd(const std::vector<Run>& runs, std::size_t i) const;
    std::vector<std::size_t> listedSectionRuns(const UString& attribute) const;
    // The cell of the parameter at the row ("" when either is missing).
    UString cellOf(const char* parameter, bool caseBlind, int row) const;
    bool isNone(const char* parameter, int row) const;

    int m_rowCount = 0;
    int m_columnCount = 0;
    std::vector<Run> m_contextRuns;
    std::vector<Run> m_sectionRuns;
    Tooling::KRUSpreadsheetData* m_data = nullptr;
};

}  // namespace Ship
}  // namespace Vemo
