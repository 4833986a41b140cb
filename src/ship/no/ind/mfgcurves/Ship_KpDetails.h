// The shop drawing of one prepared knuckled profile: the developed top line
// and base line with a slanted line per knuckle station, turned distance
// texts at every station and a title, and below them a table listing every
// station with its distances along base line and top line and its knuckle
// angle. Everything is drawn in the profile's part in the XY plane of the
// preparer's diagram coordinate system, downwards from its origin; the
// total height drawn tells the tool where the next diagram goes.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramDrafting.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

class KnuckledProfiles;
class KpPreparer;
class LogService;

// One position along the developed profile: index 0 the first end, 1 to
// n-1 the knuckles, n the second end.
struct KEELFORM_EXPORT KpStation {
    double baseDistance = 0.0;
    double topDistance = 0.0;
    double knuckleAngle = 0.0;  // degrees; 0 at the ends
    bool bentAway = false;
    int index = 0;
};

// The marks of the drawn objects, by which a later run finds them.
extern KEELFORM_EXPORT const char* const KP_LINE_MARK;
extern KEELFORM_EXPORT const char* const KP_TEXT_MARK;
extern KEELFORM_EXPORT const char* const KP_TABLE_MARK;

class KEELFORM_EXPORT KpDetails {
public:
    KpDetails(const KnuckledProfiles* tool, KpPreparer* preparer, LogService* log, tag_t profilePart);

    // Draws diagram and table; `height` gets the height of what was drawn.
    // False when any step failed (logged); what was drawn stays.
    bool Create(double* height);

    // The angle text of a station at the table precision: the precision
    // becomes 1 for 0 or less, stays for 1 and 2, loses one for 3 to 6 and
    // is 5 from 7 on; the away or towards suffix follows the degree sign.
    static std::string FormatAngle(const KpStation& station, int precision, bool keepTrailingZeroes,
                                   const std::string& awaySuffix, const std::string& towardsSuffix);
    // The table's size for n stations and the rows per column group: columns
    // and rows (with the header row).
    static void TableSize(int stations, int rowsPerGroup, int* columns, int* rows);

    const std::vector<KpStation>& Stations() const { return m_stations; }
    const DiagramDrafting& Drafting() const { return m_drafting; }

private:
    bool ComputeStations();
    bool CreateSketch(double* hs);
    bool CreateTable(double hs, double* ht);
    void FillTable();
    void DeletePreviousDiagrams();
    std::string Title() const;

    const KnuckledProfiles* m_tool;
    KpPreparer* m_preparer;
    LogService* m_log;
    tag_t m_profilePart;
    int m_segments = 0;
    std::vector<KpStation> m_stations;
    DiagramDrafting m_drafting;
    std::vector<std::vector<tag_t>> m_cells;
    int m_columns = 0;
    int m_rows = 0;
};

}  // namespace Ship
}  // namespace Vemo
