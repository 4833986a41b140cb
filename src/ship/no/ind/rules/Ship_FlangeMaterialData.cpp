// The flange table: bend radii and neutral factors by material, grade and
// thickness, and its exported lookup.
#include <cassert>
#include <cmath>
#include <cstdio>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"

namespace Vemo {
namespace Ship {

namespace {

const char kFlangeTab[] = "FlangeRadius";

// A thickness text read as "%lf" reads it; 0 when it is not a number.
double thicknessOf(const UString& text) {
    double value = 0.0;
    // Takes the leading number and ignores what follows it, so "6.35 mm" gives 6.35.
    if (std::sscanf(text.utf8_str(), "%lf", &value) != 1) return 0.0;
    return value;
}

int firstCaseBlind(const std::vector<UString>& list, const UString& value) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (EqualIgnoringCase(list[i].str(), value.str())) return static_cast<int>(i);
    return -1;
}

}  // namespace

// The four vectors are emptied together because each row holds positions in the three lists;
// clearing one list alone would leave rows pointing at the wrong text.
void FlangeMaterialData::InitData() {
    m_rows.clear();
    m_materials.clear();
    m_grades.clear();
    m_thicknesses.clear();
}

int FlangeMaterialData::LoadDataFromSpreadSheet(const char* workbook) {
    FlangeMaterialDataReader reader(this);
    return reader.ReadData(workbook);
}

int FlangeMaterialData::AskBendRadiusAndNeutralFactor(const UString& material, const UString& grade,
                                                      const UString& thickness,
                                                      const std::vector<UString>*& bendRadii,
                                                      const UString*& neutralFactor) const {
    // Every failure leaves both outputs null, so a caller never reads
    // radii of an earlier lookup as this one's.
    bendRadii = nullptr;
    neutralFactor = nullptr;
    int m = firstCaseBlind(m_materials, material);
    int g = firstCaseBlind(m_grades, grade);
    double wanted = thicknessOf(thickness);
    int t = -1;
    // Thicknesses are compared as numbers, so a wanted "6.35" finds a stored "6.350" that a text
    // comparison would miss. The tolerance is absolute, in the unit of the loaded tab, and the
    // loop stops at the first hit.
    for (std::size_t i = 0; i < m_thicknesses.size() && t < 0; ++i)
        if (std::fabs(thicknessOf(m_thicknesses[i]) - wanted) <= 1e-5) t = static_cast<int>(i);
    if (m < 0 || g < 0 || t < 0) return MATERIAL_ERR_NO_DATA;
    for (const Row& row : m_rows) {
        // If several rows carry the same three indexes, the first in sheet order answers. The
        // outputs point into m_rows, so they last as long as this table is neither reloaded nor
        // destroyed.
        if (row.material == m && row.grade == g && row.thickness == t) {
            bendRadii = &row.bendRadii;
            neutralFactor = &row.neutralFactor;
            return 0;
        }
    }
    return MATERIAL_ERR_NO_DATA;
}

FlangeMaterialDataReader::FlangeMaterialDataReader(FlangeMaterialData* data) : m_pFlangeMaterialData(data) {
    assert(NULL != m_pFlangeMaterialData);
}

void FlangeMaterialDataReader::GetDataParameterNames(std::vector<UString>& names) const {
    // ReadData picks its cells by position in this list (columns[3] is the bend radius text), so a
    // change of order here must be matched there. The sheet itself may hold the columns in another
    // order.
    names = {"#Material name", "Grade", "Thickness", "Bend Radius", "Neutral Factor"};
}

// Interns a text: the index of an equal entry, letter case ignored, or of a new one at the end.
// With {"A36", "B"}, "a36" gives 0 and keeps the stored spelling, while "C" is appended as 2.
// Entries therefore stay unique, and searching from the back finds the same index as from the
// front, sooner when neighbouring rows repeat a value.
void FlangeMaterialDataReader::FillVectorAndIndex(const UString& value, std::vector<UString>& list, int& index) const {
    for (std::size_t i = list.size(); i-- > 0;) {
        if (EqualIgnoringCase(list[i].str(), value.str())) {
            index = static_cast<int>(i);
            return;
        }
    }
    list.push_back(value);
    index = static_cast<int>(list.size()) - 1;
}

int FlangeMaterialDataReader::ReadData(const char* workbook) {
    KRU_sheet_table_t* sheet = nullptr;
    int code = ReadSpreadsheetTabData(workbook, kFlangeTab, &sheet);
    if (code != 0) return code;
    std::vector<int> columns;
    code = GetParamsColIndexFromSpreadsheet(sheet, columns);
    if (code == 0) {
        FlangeMaterialData& data = *m_pFlangeMaterialData;
        // The old content goes once all five headers are found, so a tab that is unreadable or
        // lacks a header leaves the table as it was.
        data.InitData();
        for (int r = 0; r < sheet->n_rows; ++r) {
            const KRU_sheet_row_s* row = sheet->rows[r];
            if (!IsDataRow(row)) continue;
            FlangeMaterialData::Row entry;
            FillVectorAndIndex(Cell(row, columns[0]), data.m_materials, entry.material);
            FillVectorAndIndex(Cell(row, columns[1]), data.m_grades, entry.grade);
            FillVectorAndIndex(Cell(row, columns[2]), data.m_thicknesses, entry.thickness);
            ParseStringToStringVector(Cell(row, columns[3]), ",", false, entry.bendRadii);
            entry.neutralFactor = Cell(row, columns[4]);
            data.m_rows.push_back(std::move(entry));
        }
    }
    // Reached with good and with bad headers alike, since the sheet was obtained in both cases; an
    // early return above this point would have to release it too.
    TOOLING_SHEET_release_memo(sheet);
    return code;
}

}  // namespace Ship
}  // namespace Vemo

extern "C" int LookupBendRadiusAndNeutralFactor(const Vemo::UString& material, const Vemo::UString& grade,
                                                const Vemo::UString& thickness,
                                                const std::vector<Vemo::UString>*& bendRadii,
                                                const Vemo::UString*& neutralFactor) {
    // Cleared here as well because the return for a missing table comes before
    // AskBendRadiusAndNeutralFactor can do it. The first request may read the workbook. The
    // pointers handed out survive a change of unit or a closed part, as the manager retires such
    // tables, but not ClearMaterialData.
    bendRadii = nullptr;
    neutralFactor = nullptr;
    const auto* table = dynamic_cast<const Vemo::Ship::FlangeMaterialData*>(
        Vemo::Ship::MaterialDataManager::GetInstance().GetMaterialData(Vemo::Ship::MATERIAL_FLANGE));
    if (!table) return Vemo::Ship::MATERIAL_ERR_NO_DATA;
    return table->AskBendRadiusAndNeutralFactor(material, grade, thickness, bendRadii, neutralFactor);
}
