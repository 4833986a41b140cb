/*
 * Turns the segments of a prepared profile into stations and draws them as a developed sketch with
 * a table underneath. Create controls the run: ComputeStations fills m_stations, CreateSketch
 * draws from them and reports its depth, and CreateTable starts at that depth. The y axis points
 * up and the drawing grows downwards, so levels are negative while the heights handed back are
 * positive. KpPreparer::Prepare must have succeeded first, since segments, start offsets and the
 * coordinate system are all taken from the preparer.
 */
#include "ship/no/ind/mfgcurves/Ship_KpDetails.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_tabnot.h"
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"
#include "ship/no/ind/mfgcurves/Ship_KpPreparer.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/tabular_note.h"
#include "vemo/work_layer.h"

namespace Vemo {
namespace Ship {

// DeletePreviousDiagrams searches for these exact texts, so changing one leaves the diagrams
// already drawn with the old mark in place.
const char* const KP_LINE_MARK = "knuckledProfileLine";
const char* const KP_TEXT_MARK = "knuckledProfileText";
const char* const KP_TABLE_MARK = "knuckledProfileTabularNote";

namespace {

// Alignment positions of the host's notes (keypad order from the top).
const int kKpAlignMiddleLeft = 4, kKpAlignMiddleRight = 6, kKpAlignBottomLeft = 7;

std::string kpFormat(double value, int precision, bool keep) {
    char buffer[32];
    FormatReal(value, precision, keep, buffer);
    return buffer;
}

double kpSketchTextHeight(const KnuckledProfilesSettings& s) {
    return IsWorkPartMetric() ? s.sketchTextHeightMetric : s.sketchTextHeightEnglish;
}

double kpTableTextHeight(const KnuckledProfilesSettings& s) {
    return IsWorkPartMetric() ? s.tableTextHeightMetric : s.tableTextHeightEnglish;
}

}  // namespace

KpDetails::KpDetails(const KnuckledProfiles* tool, KpPreparer* preparer, LogService* log, tag_t profilePart)
    : m_tool(tool), m_preparer(preparer), m_log(log), m_profilePart(profilePart),
      m_drafting(&preparer->DiagramCsys()) {}

// Adds up the segment lengths along both lines, reusing one station record so that the distances
// carry over. With no offsets, base lengths 400 and 300 and top lengths 380 and 310, the stations
// lie at 0, 400, 700 on the base line and 0, 380, 690 on the top line. There are at least two
// stations afterwards, even without segments, which lets CreateSketch use front() and back()
// unchecked.
bool KpDetails::ComputeStations() {
    const std::vector<KpSegment>& segments = m_preparer->Segments();
    m_segments = static_cast<int>(segments.size());
    m_stations.clear();
    const double sb = m_preparer->GetBaseLineStartOffset(), st = m_preparer->GetTopLineStartOffset();
    KpStation station;
    // Distance 0 belongs to the line that starts first, and the other line starts at the
    // difference: offsets 0 for base and 30 for top give a top distance of 30 and a base distance
    // of 0.
    if (sb >= st)
        station.baseDistance = sb - st;
    else
        station.topDistance = st - sb;
    m_stations.push_back(station);
    bool ok = true;
    const int n = m_segments;
    int i = 1;
    for (; i < n; ++i) {
        const KpSegment& before = segments[static_cast<std::size_t>(i - 1)];
        const KpSegment& after = segments[static_cast<std::size_t>(i)];
        const double b[3] = {after.baseLine.beginDirection.x, after.baseLine.beginDirection.y,
                             after.baseLine.beginDirection.z};
        const double e[3] = {before.baseLine.endDirection.x, before.baseLine.endDirection.y,
                             before.baseLine.endDirection.z};
        // Both tangents point out of their own line, so a flat joint gives a cosine of -1 and an
        // angle of 180 degrees, and a turn of 30 degrees gives 150. The clamp keeps rounding from
        // pushing the value outside the range acos accepts.
        const double c = std::max(-1.0, std::min(1.0, Kernel::Dot(b, e)));
        Math::Point3 onFace;
        Math::Vector3 n1, n2;
        // The normals are asked for before the distances grow, so on failure the station still
        // holds the values of the one before and the closing step can add the segment's length
        // exactly once.
        if (!SPT_AskFacePointAndNormal(static_cast<tag_t>(before.face), before.baseLine.endPoint, &onFace, &n1) ||
            !SPT_AskFacePointAndNormal(static_cast<tag_t>(after.face), after.baseLine.beginPoint, &onFace, &n2)) {
            ok = false;
            break;
        }
        station.baseDistance += before.baseLine.length;
        station.topDistance += before.topLine.length;
        station.knuckleAngle = std::acos(c) * 57.29577951308235;
        const double sum[3] = {b[0] + e[0], b[1] + e[1], b[2] + e[2]};
        const double normals[3] = {n1.x + n2.x, n1.y + n2.y, n1.z + n2.z};
        // The sum of the two outward tangents points to the outer side of the bend. If the face
        // normals point there too, the profile bends away from them; a flat joint gives about 0,
        // and exactly 0 counts as away.
        station.bentAway = Kernel::Dot(sum, normals) >= 0;
        station.index = i;
        m_stations.push_back(station);
    }
    // The last station closes the profile after the last segment reached,
    // also when a knuckle could not be measured.
    if (n > 0) {
        // If the knuckle at i = 2 of four segments cannot be measured, stations 0 and 1 exist,
        // segment 1 is added here and the closing station gets index 2.
        const KpSegment& last = segments[static_cast<std::size_t>(ok ? n - 1 : i - 1)];
        station.baseDistance += last.baseLine.length;
        station.topDistance += last.topLine.length;
    }
    // The record still holds the last knuckle's angle and side, which do not apply to an end.
    station.knuckleAngle = 0.0;
    station.bentAway = false;
    station.index = static_cast<int>(m_stations.size());
    m_stations.push_back(station);
    if (!ok) m_segments = static_cast<int>(m_stations.size()) - 1;
    return ok;
}

// Joins the three attributes with underscores and puts XXX for a missing or empty one, so the
// title keeps three parts, for example 12_XXX_4.
std::string KpDetails::Title() const {
    std::string title;
    const tag_t body = m_preparer->Profile().body;
    for (const char* name : {"SA_SECTIONNO", "SA_GROUPNUMBER", "SA_POSITIONSNO"}) {
        UString value;
        const bool has = SHIP_UTILS_GetAttributeValue(body, name, &value) && !value.str().empty();
        if (!title.empty()) title += "_";
        title += has ? value.str() : std::string("XXX");
    }
    return title;
}

// Lays out the levels from the origin down: title, turned top texts, top line, base line, turned
// base texts. Turned texts are reckoned at one text height per character, so the longest expected
// number sets the space. The profile height m comes from the first segment and applies to the
// whole sketch.
bool KpDetails::CreateSketch(double* hs) {
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    *hs = 0.0;
    m_drafting.Forget();
    const int p = s.sketchTextPrecision;
    const bool keep = s.sketchTextKeepsTrailingZeroes;
    const double o = kpSketchTextHeight(s);
    const std::vector<KpSegment>& segments = m_preparer->Segments();
    const double m = segments.empty() ? 0.0 : segments.front().height;
    const KpStation& first = m_stations.front();
    const KpStation& last = m_stations.back();
    const double Lb = static_cast<double>(kpFormat(last.baseDistance, p, keep).size());
    const double Lt = static_cast<double>(kpFormat(last.topDistance, p, keep).size());
    const double L0 = static_cast<double>(kpFormat(first.topDistance, p, keep).size());
    // This is the larger of Lt + 1 and L0 + 3. The first top text stands below the title and has
    // to end two text heights under it, while the last one may reach the title's level. With Lt =
    // 5 and L0 = 4, E is 7; for m = 100 and o = 20 the top texts then start at -165 and the top
    // line lies at -185.
    const double E = Lt >= L0 + 2 ? Lt + 1 : L0 + 3;
    const double titleLevel = -m / 4 - o;
    const double t = -m / 4 - E * o;
    const double topLine = t - o;
    const double baseLine = t - o - m;
    const double baseText = t - 2 * o - m;
    *hs = (Lb + 1) * o - baseText;

    const DiagramStyle lineStyle{s.sketchLineColour, s.sketchLineFont, s.sketchLineLayer, s.sketchLineWidth};
    const DiagramStyle textStyle{s.sketchTextColour, -1, s.sketchTextLayer, s.sketchTextWidth};
    if (s.sketchLineLayer >= 1 && s.sketchLineLayer <= 256) base_Layer_ChangeWork(s.sketchLineLayer);
    m_drafting.CreateLine(first.topDistance, topLine, last.topDistance, topLine, KP_LINE_MARK, lineStyle);
    m_drafting.CreateLine(first.baseDistance, baseLine, last.baseDistance, baseLine, KP_LINE_MARK, lineStyle);
    m_drafting.CreateText(Title(), 0.0, titleLevel, false, o, kKpAlignBottomLeft, KP_TEXT_MARK, textStyle);
    for (const KpStation& station : m_stations) {
        m_drafting.CreateText(kpFormat(station.topDistance, p, keep), station.topDistance, t, true, o,
                              kKpAlignMiddleLeft, KP_TEXT_MARK, textStyle);
        m_drafting.CreateText(kpFormat(station.baseDistance, p, keep), station.baseDistance, baseText, true, o,
                              kKpAlignMiddleRight, KP_TEXT_MARK, textStyle);
        if (s.sketchLineLayer >= 1 && s.sketchLineLayer <= 256) base_Layer_ChangeWork(s.sketchLineLayer);
        // Joins the same station on both lines; it slants when the two distances differ.
        m_drafting.CreateLine(station.topDistance, topLine, station.baseDistance, baseLine, KP_LINE_MARK,
                              lineStyle);
    }
    return true;
}

// Rounds the number of column groups up, five columns to a group. 23 stations at 10 rows give 3
// groups, so 15 columns and 11 rows; 4 stations give 5 columns and 5 rows.
void KpDetails::TableSize(int stations, int rowsPerGroup, int* columns, int* rows) {
    const int h = std::max(1, std::min(stations, rowsPerGroup));
    *columns = (stations + h - 1) / h * 5;
    *rows = h + 1;
}

std::string KpDetails::FormatAngle(const KpStation& station, int precision, bool keepTrailingZeroes,
                                   const std::string& awaySuffix, const std::string& towardsSuffix) {
    int p = precision;
    if (p <= 0)
        p = 1;
    else if (p >= 3 && p <= 6)
        p -= 1;
    else if (p >= 7)
        p = 5;
    std::string text = kpFormat(station.knuckleAngle, p, keepTrailingZeroes) + "<$s>" +
                       (station.bentAway ? awaySuffix : towardsSuffix);
    // The limit counts the degree markup too, and the cut takes characters from the end of the
    // suffix.
    if (text.size() > 27) text.resize(27);
    return text;
}

// The group height h must follow the same formula as in TableSize, or texts would land in other
// cells. Station 0 is not listed; the rows start at L1.
void KpDetails::FillTable() {
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    const int n = static_cast<int>(m_stations.size()) - 1;
    const int h = std::max(1, std::min(n, m_tool->GetNumberOfRows()));
    auto cell = [this](int row, int column) -> tag_t {
        if (row < 0 || row >= static_cast<int>(m_cells.size())) return NULL_TAG;
        const std::vector<tag_t>& line = m_cells[static_cast<std::size_t>(row)];
        return column >= 0 && column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column)]
                                                                      : NULL_TAG;
    };
    // Positions outside the table, and cells without a tag, are passed over silently.
    auto put = [&cell](int row, int column, const std::string& text) {
        if (const tag_t c = cell(row, column)) SHIP_TabnotSetCellText(text.c_str(), c);
    };
    for (int c = 0; c < m_columns; ++c) {
        if (c % 5 == 1) put(0, c, "Distance Base");
        if (c % 5 == 3) put(0, c, "Distance Top");
        if (c % 5 == 4) put(0, c, "Knuckle Angle");
    }
    const int p = s.tableTextPrecision;
    const bool keep = s.tableTextKeepsTrailingZeroes;
    for (int k = 1; k <= n; ++k) {
        const KpStation& station = m_stations[static_cast<std::size_t>(k)];
        // With h = 10, station 12 goes to group 1, row 2, and so to columns 5 to 9; row 0 holds
        // the headings.
        const int g = (k - 1) / h, row = (k - 1) % h + 1;
        const std::string label = "L" + std::to_string(k);
        put(row, 5 * g, label);
        put(row, 5 * g + 2, label);
        put(row, 5 * g + 1, kpFormat(station.baseDistance, p, keep));
        put(row, 5 * g + 3, kpFormat(station.topDistance, p, keep));
        // The last station is an end of the profile, so its angle cell stays empty.
        if (k < n) put(row, 5 * g + 4, FormatAngle(station, p, keep, s.angleAwaySuffix, s.angleTowardsSuffix));
    }
}

// Places the table's origin at -hs, right under the sketch. The height reported is twice the one
// asked from the note, so a table of 90 adds 180 to the diagram. The cell tags are needed only by
// FillTable and are dropped on both ways out.
bool KpDetails::CreateTable(double hs, double* ht) {
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    *ht = 0.0;
    const int n = static_cast<int>(m_stations.size()) - 1;
    TableSize(n, m_tool->GetNumberOfRows(), &m_columns, &m_rows);
    DiagramDrafting::TableLook look;
    look.lines = DiagramStyle{s.tableLineColour, s.tableLineFont, s.tableTextLayer, s.tableLineWidth};
    look.textColour = s.tableTextColour;
    look.textWidth = s.tableTextWidth;
    look.textHeight = kpTableTextHeight(s);
    look.columnWidth = 10.0;
    const tag_t note = m_drafting.CreateTable(0.0, -hs, m_columns, m_rows, look, KP_TABLE_MARK, m_cells);
    if (!note) {
        m_cells.clear();
        return false;
    }
    FillTable();
    *ht = 2 * SHIP_TabnotAskHeight(note);
    m_cells.clear();
    return true;
}

// The three kinds match the three marks used in CreateSketch and CreateTable; an object drawn with
// a new mark needs an entry here, or it would remain after the next run.
void KpDetails::DeletePreviousDiagrams() {
    const std::vector<DiagramMarkedKind> kinds = {
        {TABNOT_OBJECT_TYPE, TABNOT_SECTION_SUBTYPE, true, KP_TABLE_MARK},
        {DRAFT_NOTE_OBJECT_TYPE, DRAFT_NOTE_SUBTYPE, true, KP_TEXT_MARK},
        {OBJ_TYPE_LINE, 0, false, KP_LINE_MARK}};
    DiagramDeletePrevious(m_profilePart, KNUCKLED_PROFILES_get_settings().referenceSetName, kinds);
}

// A failed step does not stop the later ones, so a profile with an unmeasurable knuckle is still
// drawn up to that point. An exception does end the drawing, and if it comes before the height is
// set, the height stays 0.
bool KpDetails::Create(double* height) {
    *height = 0.0;
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    int failures = 0;
    DiagramSessionGuard session(m_profilePart);
    session.Reveal({s.sketchLineLayer, s.sketchTextLayer, s.tableTextLayer});
    try {
        if (!ComputeStations()) ++failures;
        // Old diagrams have to go before the new one is drawn, because both carry the same marks.
        if (m_tool->GetDeletePreviousDiagrams()) DeletePreviousDiagrams();
        double hs = 0.0, ht = 0.0;
        if (!CreateSketch(&hs)) ++failures;
        if (!CreateTable(hs, &ht)) ++failures;
        *height = hs + ht;
        DiagramUpdateReferenceSet(s.referenceSetName, m_drafting.AllDrawn());
    } catch (Error::Exception& e) {
        e.Acknowledge();
        const char* text = e.askCode() ? ERROR_decode(e.askCode()) : nullptr;
        m_log->Message("%s", text ? text : "");
        ++failures;
    }
    return failures == 0;
}

}  // namespace Ship
}  // namespace Vemo
