// The state and the checks of qualifying a library sketch part for the
// spreadsheet-driven steel features: its registration row, its parameter
// spreadsheet and how it matches the part's expressions, the curves of its
// sketch (one loop, or two nested ones) and its role curves. The dialog reads
// the results through the accessors; the qualify-sketch builder owns one
// instance and drives it.
#pragma once
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT QualifySketchUtils {
public:
    QualifySketchUtils();
    ~QualifySketchUtils();
    QualifySketchUtils(const QualifySketchUtils&) = delete;
    QualifySketchUtils& operator=(const QualifySketchUtils&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    // Whether an instance lives.
    static bool GetInitStatus() { return s_isInit; }

    // --- Registration spreadsheet
    const UString& GetRegFileName() const { return m_regFileName; }
    void SetRegFileName(const UString& name) { m_regFileName = name; }
    void ReadRegistrationSpreadsheet();
    void ValidateRegistrationSpreadsheet();
    // Exactly one entry of the query must be "?": the wanted column. The
    // values of that column in the rows that meet every other entry (all of
    // them without other entries) are added under the column's name.
    void QueryRecords(const std::map<UString, UString>& query, std::multimap<UString, UString>& out) const;
    // The table, row 0 the column names.
    const std::vector<std::vector<UString>>& GetRegistrationTable() const { return m_regTable; }

    bool HasShipNo() const { return m_hasShipNo; }
    bool HasFeatureType() const { return m_hasFeatureType; }
    bool HasSectionType() const { return m_hasSectionType; }
    bool HasModelPath() const { return m_hasModelPath; }
    bool HasModelFileName() const { return m_hasModelFileName; }
    bool HasParaPath() const { return m_hasParaPath; }
    bool HasParaFileName() const { return m_hasParaFileName; }
    bool GetIsValidRegFile() const { return m_isValidRegFile; }
    // Why the registration file is not valid: 0 while it is, the code of a
    // missing (3685261) or unreadable (3685262) workbook, with the text
    // naming it that the read logged.
    int GetRegFileError() const { return m_regFileError; }
    const std::string& GetRegFileErrorText() const { return m_regFileErrorText; }
    bool IsShipNoMatched() const { return m_isShipNoMatched; }
    bool IsShipNoEmpty() const { return m_isShipNoEmpty; }
    bool IsFeatureTypeEmpty() const { return m_isFeatureTypeEmpty; }
    bool IsSectionTypeEmpty() const { return m_isSectionTypeEmpty; }
    bool IsModelPathEmpty() const { return m_isModelPathEmpty; }
    bool IsModelFileNameEmpty() const { return m_isModelFileNameEmpty; }
    bool IsParaPath() const { return m_isParaPathEmpty; }
    bool IsParaFileName() const { return m_isParaFileNameEmpty; }
    // Nothing sets these two; they stay false.
    bool IsContextAttribTypeEmpty() const { return false; }
    bool IsParaValueValid() const { return false; }

    // --- Parameter spreadsheet
    const UString& GetParameterFileName() const { return m_paraFileName; }
    void SetParameterFileName(const UString& name) { m_paraFileName = name; }
    // The parameter data the dialog and UpdateSketch work on.
    Tooling::KRUSpreadsheetData& GetParameterTableData() { return m_paraData; }
    bool GetIsValidParaFile() const { return m_isValidParaFile; }
    // Why the parameter file is not valid: 0 while it is (or none was named
    // yet), else the code of a workbook that could not be read (3685268), with
    // the text naming it that the read logged.
    int GetParaFileError() const { return m_paraFileError; }
    const std::string& GetParaFileErrorText() const { return m_paraFileErrorText; }
    // Loads the parameter file into the parameter data, collects its legend
    // images anew (without product-data management; with it they come from
    // DownloadImageFile) with the first current, and checks its keyword
    // rows. A missing file empties the data and the images and is flagged.
    void ReadParameterSpreadsheet();
    // Appends the data's legend images: its own, then those of its further
    // sheets, in order (the data lists them so).
    void MergeLegendImages(const Tooling::KRUSpreadsheetData& data);
    // Checks the keyword rows of the workbook ("<file>" for its first sheet,
    // or "<file>::<sheet>"), following the sheets a sheets row lists, each
    // sheet once.
    void ValidateParameterSpreadsheet(const UString& path);
    void ClearKeywordFlags() { m_hasParameter = m_hasEnd = m_hasBitmap = false; }
    bool GetHasParameter() const { return m_hasParameter; }
    bool GetHasEnd() const { return m_hasEnd; }
    bool GetHasBitmap() const { return m_hasBitmap; }
    static void FindParameters(const Tooling::KRUSpreadsheetData& data, std::set<UString>& names);
    void ParaValidateColumnHeader();
    const std::vector<UString>& GetParaUnmatchedColumnHeaders() const { return m_unmatchedHeaders; }
    const std::vector<UString>& GetParaDefaultExps() const { return m_defaultExps; }
    bool GetIsValidPlateThichness() const { return m_isValidPlateThickness; }
    // Writes row `row` of the parameter data into the work part's expressions.
    void UpdateSketch(int row);

    // --- Legend images
    std::vector<UString> GetLegendImages() const { return m_images; }
    void SetLegendImages(const std::vector<UString>& images);
    UString GetPrevImage();
    UString GetNextImage();

    // --- Product-data management
    void DownloadSpreadSheetFile(const UString& itemName, bool registration);
    void UploadSpreadSheetFile();
    void DownloadImageFile(const UString& itemName);

    // --- The sketch part
    void OpenPartFile(const UString& path);
    bool GetCurrentPartStatus() const { return m_currentPartStatus; }
    int GetOpenPartErrorCode() const { return m_openPartError; }
    void FindoutSketchBodies();
    const std::map<tag_t, int>& GetSketchBodies() const { return m_sketches; }
    tag_t GetPreSketch() const { return m_preSketch; }
    bool GetAreAllSketchLayerInvalid() const { return m_allSketchLayersInvalid; }
    const std::multimap<tag_t, tag_t>& GetDependentGeoms() const { return m_dependents; }
    const std::multimap<tag_t, tag_t>& GetInvalidGeoms() const { return m_invalidGeoms; }
    const std::map<tag_t, bool>& GetIsSketchOnlyOneLoop() const { return m_loops; }
    const std::vector<UString>& GetUpdateSketchMsg() const { return m_updateSketchMsg; }
    void ValidateSketchCurves();
    // Two closed chains, one inside the other without touching it.
    bool IsValid2Loops(const std::vector<std::vector<tag_t>>& loops);
    // A wire body of the sketch curves (kernel units); raises 690027 for a
    // curve that cannot be had and 671397 when its range cannot be found.
    void MakeWireChain(int count, const tag_t* curves, tag_t* body);
    // Whether two lines run the same way or opposite ways, within the host's
    // angle tolerance.
    static bool Is2LineParallel(tag_t first, tag_t second);

    // --- Role curves (set by the builder)
#define QSU_FLAG(Name) \
    bool Get##Name() const { return m_##Name; } \
    void Set##Name(bool v) { m_##Name = v; }
    QSU_FLAG(HasTopLine)
    QSU_FLAG(HasMoldLine)
    QSU_FLAG(HasBaseLine)
    QSU_FLAG(HasOpposingMoldLine)
    QSU_FLAG(HasTaperLine)
    QSU_FLAG(HasShearLine)
    QSU_FLAG(IsValidTopLine)
    QSU_FLAG(IsValidMoldLine)
    QSU_FLAG(IsValidBaseLine)
    QSU_FLAG(IsValidOpposingMoldLine)
    QSU_FLAG(IsValidTaperLine)
    QSU_FLAG(IsValidShearLine)
    QSU_FLAG(IsBaseShearLineParallel)
#undef QSU_FLAG
    std::vector<tag_t>& GetDeletedAnchorPoints() { return m_deletedAnchorPoints; }
    std::vector<tag_t>& GetDeselectedMkTypeCurves() { return m_deselectedMkType; }
    std::vector<tag_t>& GetDeselectedMkAxisCurves() { return m_deselectedMkAxis; }

    // --- Object attributes
    const std::multimap<UString, UString>& GetObjectAttributes(tag_t object);
    void ClearObjectAttributes() { m_objectAttributes.clear(); }

    static void StringTokenizer(const UString& text, const char* delimiters, std::vector<UString>& out);
    void OpenToEditParameterSpreadsheet() {}

private:
    struct Download {
        UString item, type, dataset, path;
        std::time_t date = -1;
    };
    bool ExportDataset(const UString& itemName, UString* type, UString* dataset, UString* path);
    void ValidateParameterSheet(const std::string& address, std::set<std::string>& visited);

    static bool s_isInit;
    UString m_regFileName, m_paraFileName;
    int m_regFileError = 0, m_paraFileError = 0;
    std::string m_regFileErrorText, m_paraFileErrorText;
    std::vector<std::vector<UString>> m_regTable;
    bool m_hasShipNo = false, m_hasFeatureType = false, m_hasSectionType = false, m_hasModelPath = false,
         m_hasModelFileName = false, m_hasParaPath = false, m_hasParaFileName = false;
    bool m_isValidRegFile = true, m_isShipNoMatched = false, m_isShipNoEmpty = false, m_isFeatureTypeEmpty = false,
         m_isSectionTypeEmpty = false, m_isModelPathEmpty = false, m_isModelFileNameEmpty = false,
         m_isParaPathEmpty = false, m_isParaFileNameEmpty = false;
    Tooling::KRUSpreadsheetData m_paraData;
    bool m_isValidParaFile = true, m_hasParameter = false, m_hasEnd = false, m_hasBitmap = false,
         m_isValidPlateThickness = false;
    std::vector<UString> m_unmatchedHeaders, m_defaultExps;
    std::vector<UString> m_images;
    std::size_t m_image = 0;
    bool m_currentPartStatus = false;
    int m_openPartError = 0;
    std::map<tag_t, int> m_sketches;
    tag_t m_preSketch = NULL_TAG;
    bool m_allSketchLayersInvalid = false;
    std::multimap<tag_t, tag_t> m_dependents, m_invalidGeoms;
    std::map<tag_t, bool> m_loops;
    std::vector<UString> m_updateSketchMsg;
    bool m_HasTopLine = false, m_HasMoldLine = false, m_HasBaseLine = false, m_HasOpposingMoldLine = false,
         m_HasTaperLine = false, m_HasShearLine = false, m_IsValidTopLine = false, m_IsValidMoldLine = false,
         m_IsValidBaseLine = false, m_IsValidOpposingMoldLine = false, m_IsValidTaperLine = false,
         m_IsValidShearLine = false, m_IsBaseShearLineParallel = false;
    std::vector<tag_t> m_deletedAnchorPoints, m_deselectedMkType, m_deselectedMkAxis;
    std::multimap<UString, UString> m_objectAttributes;
    UString m_regDatasetName, m_regDatasetType;
    std::time_t m_regDate = -1;
    std::vector<Download> m_downloads;
};

}  // namespace Ship
}  // namespace Vemo
