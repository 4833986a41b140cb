// The material tables of plates, flanges and insulation, read from the tabs
// of the material workbook ("<tab>_mm" or "<tab>_in" by the work part's
// units), and the process-wide manager that owns them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/spreadsheet.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

enum MaterialDataType { MATERIAL_STEEL = 0, MATERIAL_FLANGE = 1, MATERIAL_INSULATION = 2 };
enum MaterialDataUnit { MATERIAL_UNIT_MM = 0, MATERIAL_UNIT_INCH = 1, MATERIAL_UNIT_NONE = 2 };

// Codes the readers return (they never raise them).
enum {
    MATERIAL_ERR_LOAD = 3686251,       // no workbook, no unit, or the tab cannot be read
    MATERIAL_ERR_HEADERS = 3686252,    // a wanted header is missing
    MATERIAL_ERR_NO_DATA = 3686253,    // an empty table or no such row
    MATERIAL_ERR_NOT_DEFINED = 3685203,  // the thickness lists give no row
    MATERIAL_ERR_NO_CSV = 3685214
};

class KEELFORM_EXPORT MaterialData {
public:
    virtual ~MaterialData();
    virtual int LoadDataFromSpreadSheet(const char* workbook) = 0;
};

class KEELFORM_EXPORT MaterialDataReader {
public:
    virtual ~MaterialDataReader();
    virtual int ReadData(const char* workbook) = 0;
    virtual void GetDataParameterNames(std::vector<UString>& names) const = 0;

protected:
    int ReadSpreadsheetTabData(const char* workbook, const char* tab, KRU_sheet_table_t** sheet) const;
    int GetParamsColIndexFromSpreadsheet(const KRU_sheet_table_t* sheet, std::vector<int>& columns) const;
    int ParseStringToStringVector(const UString& text, const char* separator, bool append,
                                  std::vector<UString>& out) const;
    bool IsCommentString(const char* cell, const char* marker) const;
    // The row's cell at a column, or "" when the row has none there.
    static UString Cell(const KRU_sheet_row_s* row, int column);
    // True for a row that is there and whose first cell is there and no comment.
    bool IsDataRow(const KRU_sheet_row_s* row) const;

};

class KEELFORM_EXPORT InsulationMaterialData : public MaterialData {
public:
    int LoadDataFromSpreadSheet(const char* workbook) override;
    int GetInsulationMaterialNames(std::vector<UString>& names) const;
    int GetOneSetInsulationMaterialData(const UString& name, std::vector<UString>& values) const;
    const std::vector<std::vector<UString>>& GetInsulationMaterialDataTable() const { return m_rows; }

private:
    friend class InsulationMaterialDataReader;
    std::vector<std::vector<UString>> m_rows;
};

class KEELFORM_EXPORT InsulationMaterialDataReader : public MaterialDataReader {
public:
    explicit InsulationMaterialDataReader(InsulationMaterialData* data);
    int ReadData(const char* workbook) override;
    void GetDataParameterNames(std::vector<UString>& names) const override;

private:
    InsulationMaterialData* m_pInsulationMaterialData;
};

class KEELFORM_EXPORT FlangeMaterialData : public MaterialData {
public:
    struct Row {
        std::vector<UString> bendRadii;
        UString neutralFactor;
        int material = -1;
        int grade = -1;
        int thickness = -1;
    };
    void InitData();
    int LoadDataFromSpreadSheet(const char* workbook) override;
    // 0 with both outputs pointing into the table, else 3686253 with both null.
    int AskBendRadiusAndNeutralFactor(const UString& material, const UString& grade, const UString& thickness,
                                      const std::vector<UString>*& bendRadii, const UString*& neutralFactor) const;
    const std::vector<Row>& Rows() const { return m_rows; }

private:
    friend class FlangeMaterialDataReader;
    std::vector<Row> m_rows;
    std::vector<UString> m_materials;
    std::vector<UString> m_grades;
    std::vector<UString> m_thicknesses;
};

class KEELFORM_EXPORT FlangeMaterialDataReader : public MaterialDataReader {
public:
    explicit FlangeMaterialDataReader(FlangeMaterialData* data);
    int ReadData(const char* workbook) override;
    void GetDataParameterNames(std::vector<UString>& names) const override;
    void FillVectorAndIndex(const UString& value, std::vector<UString>& list, int& index) const;

private:
    FlangeMaterialData* m_pFlangeMaterialData;
};

class KEELFORM_EXPORT SteelMaterialData : public MaterialData {
public:
    int LoadDataFromSpreadSheet(const char* workbook) override;
    const std::vector<std::vector<UString>>& GetMaterialThicknessTable() const { return m_table; }
    const std::vector<UString>& GetCleanMaterialList() const { return m_materials; }
    UString GetMaterialMassDensity(const UString& material, const UString& grade) const;
    bool GetThicknessIndexInTable(const UString& material, const UString& grade, double thickness, int* index) const;

private:
    friend class SteelMaterialDataReader;
    std::vector<std::vector<UString>> m_table;
    std::vector<UString> m_materials;
};

class KEELFORM_EXPORT SteelMaterialDataReader : public MaterialDataReader {
public:
    explicit SteelMaterialDataReader(SteelMaterialData* data);
    int ReadData(const char* workbook) override;
    void GetDataParameterNames(std::vector<UString>& names) const override;
    int ReadMaterialThicknessTableFromSpreadSheet(const char* workbook, std::vector<std::vector<UString>>& table) const;
    // Rows of the thickness-list lines of the customer default for the work
    // part's units.
    int ReadMaterialThicknessTableFromLists(std::vector<std::vector<UString>>& table) const;

private:
    SteelMaterialData* m_pSteelMaterialData;
};

class KEELFORM_EXPORT MaterialDataManager {
public:
    static MaterialDataManager& GetInstance();
    const MaterialData* GetMaterialData(int type);
    int InitMaterialData();
    void ClearMaterialData();
    MaterialDataUnit GetWorkPartUnit() const;
    MaterialDataUnit GetDataUnit() const { return m_unit; }
    char* DownloadJVFileToLocal(const char* partSpec, const char* datasetType, const char* reference,
                                const char* referenceType, const char* extension) const;
    // The fetched workbook's local path ("" when none).
    const std::string& FetchedWorkbook() const { return m_fetched; }

private:
    MaterialDataManager() = default;
    ~MaterialDataManager();
    MaterialDataManager(const MaterialDataManager&) = delete;
    MaterialDataManager& operator=(const MaterialDataManager&) = delete;

    char* GetMaterialDataFileFullName();
    MaterialData* CreateMaterialData(int type) const;
    // Tables of another unit system are kept until the next clear, so that
    // pointers into them (bend radii handed out by the lookup) stay valid.
    void RetireTables();
    // A closed part ends what the tables were read for: the next request
    // reads the workbook the customer defaults name then. The tables read
    // so far are retired, not deleted, for the pointers handed out.
    void ForgetWorkbook();

    std::unique_ptr<MaterialData> m_tables[3];
    std::vector<std::unique_ptr<MaterialData>> m_retired;
    std::string m_fetched;
    MaterialDataUnit m_unit = MATERIAL_UNIT_NONE;
};

}  // namespace Ship
}  // namespace Vemo

// The bend radii and neutral factor of a flange of the material, grade and
// thickness, from the material workbook's "FlangeRadius" tab.
extern "C" KEELFORM_EXPORT int LookupBendRadiusAndNeutralFactor(const Vemo::UString& material,
                                                                const Vemo::UString& grade,
                                                                const Vemo::UString& thickness,
                                                                const std::vector<Vemo::UString>*& bendRadii,
                                                                const Vemo::UString*& neutralFactor);
