// The standard-part registration of the current ship: which library model
// and which parameter data file serve each standard-part type, sub-type and
// leaf type and each value of the configuration attribute, read from the
// registration workbook and grouped into runs of equal consecutive cells.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

enum {
    STDPART_ERR_REGISTRATION = 3685261,  // "Registration file error:"
    STDPART_ERR_REGISTRATION_OPEN = 3685262
};

// One group of consecutive rows whose cell in one column holds the same text.
struct StdTypeRun {
    UString name;
    int firstRow = 0;
};

class KEELFORM_EXPORT StandardPartSpreadsheetData {
public:
    static const char* const strPartTypeTitle;   // "STD_TYPE"
    static const char* const strSubTypeTitle;    // "STD_SUB_TYPE"
    static const char* const strLeafTypeTitle;   // "STD_SUB_SUB_TYPE"
    static const char* const strAttrTitle;       // "CONFIG_ATTR_1"
    static const char* const strModelTitle;      // "MODEL"
    static const char* const strModelPathTitle;  // "MODEL_PATH"
    static const char* const strDataTitle;       // "DATA"
    static const char* const strDataPathTitle;   // "DATA_PATH"

    StandardPartSpreadsheetData() = default;
    ~StandardPartSpreadsheetData();
    StandardPartSpreadsheetData(const StandardPartSpreadsheetData&) = delete;
    StandardPartSpreadsheetData& operator=(const StandardPartSpreadsheetData&) = delete;

    // Takes the rows and builds the runs; null leaves the object empty. A
    // missing column raises 3685261 and leaves the object, and the rows, to
    // the caller as they were.
    void Init(Tooling::KRUSpreadsheetData* data);

    // The row of the record that matches, or -1. A type that stands in
    // several runs is found in its last run, here and in GetConfigAttr and
    // GetPartName alike.
    int GetActiveRow(UString type, UString subType, UString leafType, UString configAttr) const;
    // Whether the row is a record of the sub-type and leaf type: each one
    // given is the row's own (ignoring case). GetActiveRow gives a type's
    // only record whatever the levels below it ask for.
    bool IsRowOfClassification(int row, UString subType, UString leafType) const;
    // Type names in run order (host memory; the array only when count > 0).
    void GetPartType(int* count, char*** names) const;
    // The first type run of exactly that name, or -1.
    int GetPartType(const char* name) const;
    void GetSubType(int type, int* count, char*** names) const;
    void GetLeafType(int type, int subType, int* count, char*** names) const;
    int GetPartSubtype(int type, const char* name) const;
    int GetPartLeafType(int type, int subType, const char* name) const;
    void GetTypeString(int type, int subType, int leafType, UString& typeName, UString& subTypeName,
                       UString& leafTypeName) const;
    void GetConfigAttr(UString type, UString subType, UString leafType, UString* configAttr) const;
    bool IsModelFileChangedByConfigAttr(UString type, UString subType, UString leafType, UString oldAttr,
                                        UString newAttr) const;
    bool IsDataFileChangedByConfigAttr(UString type, UString subType, UString leafType, UString oldAttr,
                                       UString newAttr) const;
    // The model file of a row (host memory in *file); failures raise.
    bool GetModelFile(int row, char** file) const;
    // The data file of a row (host memory, or null when the row names none);
    // failures raise.
    bool GetDataFile(int row, char** file) const;
    // The part name of the type, or null; valid while the object lives.
    const char* GetPartName(UString type) const;

    int RowCount() const { return m_nRowCount; }
    int ColumnCount() const { return m_nColumnCount; }
    int TypeCount() const { return m_nTypeCount; }
    const Tooling::KRUSpreadsheetData* SheetData() const { return m_pSheetData; }

private:
    struct Range {
        int start = -1;
        int end = -1;
        int Rows() const { return end - start; }
    };
    UString Cell(const char* column, int row) const;
    int RunEnd(const std::vector<StdTypeRun>& runs, std::size_t i) const;
    // The last type run of the name (ignoring case), or -1.
    int FindTypeRun(const UString& type) const;
    Range TypeRange(int typeRun) const;
    std::vector<std::size_t> Overlapping(const std::vector<StdTypeRun>& runs, const Range& range) const;
    // The range GetLeafType lists from; false when there is none.
    bool LeafRange(int type, int subType, Range* range) const;
    // Narrowing by a sub-type or leaf-type run: false when none matches.
    bool NarrowBySubType(const UString& subType, Range* range) const;
    bool NarrowByLeafType(const UString& leafType, Range* range) const;

    int m_nRowCount = 0;
    int m_nColumnCount = 0;
    int m_nTypeCount = 0;
    int m_nSubTypeCount = 0;
    int m_nLeafTypeCount = 0;
    int m_nConfigAttrColumn = -1;
    std::vector<StdTypeRun> m_pTypes;
    std::vector<UString> m_pTypePartNames;
    std::vector<StdTypeRun> m_pSubTypes;
    std::vector<StdTypeRun> m_pLeafTypes;
    Tooling::KRUSpreadsheetData* m_pSheetData = nullptr;
};

// The ship number: the customer default "PMAN_Ship_Number", "NULL" when empty.
KEELFORM_EXPORT UString SHIP_STDPART_UTILS_read_ship_no();
// Reads the registration rows of the ship; raises on every failure (3685262
// for a workbook that cannot be read, 3685261 when no row is the ship's or
// a column is missing, the export's code for a managed dataset) and never
// returns null. The caller deletes the result.
KEELFORM_EXPORT StandardPartSpreadsheetData* SHIP_STDPART_UTILS_ReadStdPartRegistrationData(UString* shipNo);
// The model file of the active record: 3685261 without one (the output left
// alone), else 0 with the file in *file (host memory).
KEELFORM_EXPORT int SHIP_STDPART_UTILS_get_model_file_name(const StandardPartSpreadsheetData* data,
                                                           const UString& type, const UString& subType,
                                                           const UString& leafType, const UString& configAttr,
                                                           char** file);

}  // namespace Ship
}  // namespace Vemo
