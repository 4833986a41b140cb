// The vent-hole diagram of a prepared profile and its two tables.
#include "ship/no/ind/mfgoutput/Ship_VhmDetails.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/core/ship_utils_tabnot.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "ship/no/ind/mfgoutput/Ship_VhmProfile.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/display_state.h"
#include "vemo/drafting_note.h"
#include "vemo/drawing_view.h"
#include "vemo/error.h"
#include "vemo/layer_states.h"
#include "vemo/modeling.h"
#include "vemo/nat.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/tabular_note.h"
#include "vemo/update.h"
#include "vemo/work_layer.h"

namespace Vemo {
namespace Ship {

namespace {

namespace DK = Kernel;

// Degrees in one radian: an arc cosine of 0.5236 becomes 30.
const double kVhmDegrees = 57.29577951308235;
// Two hole records whose insert points lie no farther apart than this count as one hole.
const double kVhmSameInsertPoint = 1e-10;

// These marks tie drawing to deletion: what is drawn carries one of them, and
// DeletePreviousDiagrams asks for the same strings. With a changed mark, diagrams already stored
// in a part would no longer match.
const char* const kVhmLineMark = "VentilationHolesLine";
const char* const kVhmTextMark = "VentilationHolesText";
const char* const kVhmHoleTableMark = "VentilationHolesTabularNoteHole";
const char* const kVhmGridTableMark = "VentilationHolesTabularNoteGrid";

// Alignment positions of the host's notes (keypad order from the top).
const int kVhmTopLeft = 1, kVhmTopCentre = 2, kVhmMiddleLeft = 4, kVhmMiddleRight = 6, kVhmBottomLeft = 7;

std::string VhmDetailsFormat(double value, int precision, bool keep) {
    char buffer[64];
    FormatReal(value, precision, keep, buffer);
    return buffer;
}

// The units are asked of the work part at each call, so the result follows whichever part is the
// work part at that moment. Create therefore sets up its session on the profile's part before
// anything is measured or drawn.
double VhmSketchTextHeight() {
    const VhmSettings& s = VENT_HOLES_get_settings();
    return IsWorkPartMetric() ? s.sketchTextHeightMetric : s.sketchTextHeightEnglish;
}

double VhmTableTextHeight() {
    const VhmSettings& s = VENT_HOLES_get_settings();
    return IsWorkPartMetric() ? s.tableTextHeightMetric : s.tableTextHeightEnglish;
}

// The initialiser is positional: colour, font, layer, width. A change in the order of
// DiagramStyle's members would mix these integers up without a compile error.
DiagramStyle VhmSketchLineStyle() {
    const VhmSettings& s = VENT_HOLES_get_settings();
    return DiagramStyle{s.sketchLineColour, s.sketchLineFont, s.sketchLineLayer, s.sketchLineWidth};
}

}  // namespace

// The engine, profile and log are held as plain pointers and not owned, so they must outlive this
// object. The profile is dereferenced here already and must not be null; the log may be null, as
// Create tests it before use.
VhmDetails::VhmDetails(const VentHoles* engine, VhmProfile* profile, LogService* log, tag_t profilePart)
    : m_engine(engine),
      m_profile(profile),
      m_log(log),
      m_part(profilePart),
      m_drafting(&profile->GetDiagramCsys()) {}

VhmDetails::~VhmDetails() = default;

// Turns the profile's hole records into entries sorted along the base line, then into one outline
// request per entry. A hole that cannot be placed on a face of this profile is left out without a
// message and does not count as a failure.
void VhmDetails::ComputeHoleEntries() {
    m_holeEntries.clear();
    m_shapes.clear();
    const VhmSettings& s = VENT_HOLES_get_settings();
    std::vector<const VhmHoleRecord*> holes;
    for (const VhmHoleRecord& hole : m_profile->GetHoles()) {
        const double p[3] = {hole.insertPoint.x, hole.insertPoint.y, hole.insertPoint.z};
        // Compares with the holes kept so far, so the first record at a point wins and later ones
        // there are dropped, even if their type or size differs.
        const bool repeated = std::any_of(holes.begin(), holes.end(), [&](const VhmHoleRecord* kept) {
            const double q[3] = {kept->insertPoint.x, kept->insertPoint.y, kept->insertPoint.z};
            return DK::Distance(p, q) <= kVhmSameInsertPoint;
        });
        if (!repeated) holes.push_back(&hole);
    }
    std::vector<tag_t> candidates;
    for (const SptFaceLoop& loop : m_profile->GetFaceLoops()) candidates.push_back(loop.face);
    const SptCurveEvaluator& baseLine = m_profile->GetBaseLine();

    for (const VhmHoleRecord* hole : holes) {
        Math::Point3 P = hole->insertPoint;
        Math::Vector3 Y = hole->yAxis;
        const Math::Vector3& X = hole->xAxis;
        bool mirrored = false;
        double distance = -1.0;
        tag_t nearest = NULL_TAG;
        Math::Point3 onFace;
        if (!SPT_AskClosestEntityToPoint(candidates, P, &distance, &nearest, &onFace) || !nearest || distance < 0)
            continue;
        // A hole farther from every candidate face than the profile is high cannot belong to it as
        // given. Example: with the profile near y = 5000 and height 300, a hole at y = -5000 is
        // about 10000 away and is tried again at y = 5000. One already at y >= 0 has no such
        // second chance.
        if (distance > m_profile->GetProfileHeight()) {
            if (P.y >= 0) continue;
            // A hole given on the other side of the centreline than the
            // profile: its mirror image is the one on the profile.
            P.y = -P.y;
            Y.y = -Y.y;
            mirrored = true;
            if (!SPT_AskClosestEntityToPoint(candidates, P, &distance, &nearest, &onFace) || !nearest ||
                distance < 0)
                continue;
        }
        // The nearest face need not be the one the hole cuts, so a shared edge with the hole's own
        // face decides. The nearest face is tried first, then the others in loop order, and the
        // first match wins. Without a match the hole is skipped.
        tag_t holeFace = NULL_TAG;
        std::vector<tag_t> common;
        if (SPT_AskCommonEdgesOfFaces(nearest, hole->face, &common) && !common.empty()) {
            holeFace = nearest;
        } else {
            for (tag_t candidate : candidates) {
                if (candidate == nearest) continue;
                common.clear();
                if (SPT_AskCommonEdgesOfFaces(candidate, hole->face, &common) && !common.empty()) {
                    holeFace = candidate;
                    break;
                }
            }
        }
        if (!holeFace) continue;

        // t is the base line's parameter at C, the point closest to P. It serves both the distance
        // along the line and the tangent there.
        double t = 0.0;
        Math::Point3 C, Q;
        Math::Vector3 Nf;
        if (!baseLine.GetClosestParameter(P, &t, &C) || !SPT_AskFacePointAndNormal(holeFace, P, &Q, &Nf)) continue;
        // The height is the centre's distance from the base line within the
        // face: the way from C to P without its part across the face. (Its
        // projection on the way from C to the face point nearest P would
        // depend on which boundary point of a round hole that is.)
        double pc[3] = {P.x - C.x, P.y - C.y, P.z - C.z};
        double across[3] = {Nf.x, Nf.y, Nf.z};
        if (DK::Unitise(across, 1e-10)) {
            // Example: with pc = (3, 4, 0) and a face normal of (0, 1, 0), off is 4, pc becomes
            // (3, 0, 0) and the height is 3. If the normal cannot be unitised, the whole distance
            // from C to P stands.
            const double off = DK::Dot(pc, across);
            for (int i = 0; i < 3; ++i) pc[i] -= off * across[i];
        }
        VhmHoleEntry entry;
        entry.height = DK::Length(pc);
        entry.distance = baseLine.GetLengthTo(t);

        const double x[3] = {X.x, X.y, X.z}, y[3] = {Y.x, Y.y, Y.z};
        // The hole's normal from its axes on this profile: for a mirrored
        // hole its x axis is mirrored back as its y axis was. (The x axis as
        // given with the y axis mirrored back would be no frame at all: the
        // angle's sign would then turn with the profile's heading.)
        const double xHere[3] = {X.x, mirrored ? -X.y : X.y, X.z};
        double n[3];
        DK::Cross(xHere, y, n);
        DK::Unitise(n, 1e-10);
        Math::Point3 at;
        Math::Vector3 tangent;
        if (!baseLine.EvaluatePointAndTangent(t, &at, &tangent)) continue;
        // x is still the axis as given, so for a mirrored hole the tangent is mirrored to x's
        // side. Reflecting both vectors leaves a dot product unchanged, so this equals the product
        // of the unmirrored tangent with xHere.
        double T[3] = {tangent.x, mirrored ? -tangent.y : tangent.y, tangent.z};
        const double nf[3] = {Nf.x, Nf.y, Nf.z};
        // Rounding can push the product of two parallel unit vectors slightly past 1, for which
        // acos returns NaN; the clamp prevents that.
        const double c = std::max(-1.0, std::min(1.0, DK::Dot(T, x)));
        const double side = DK::Dot(nf, n);
        // The size of the angle is folded into 0 to 90 degrees and its sign comes from whether the
        // hole's normal agrees with the face's. With side >= 0, an arc cosine of 120 degrees gives
        // 180 - 120 = 60, while one of 30 degrees gives -30. With side < 0 both signs turn round.
        if (c < 0) {
            const double a = 180.0 - std::acos(c) * kVhmDegrees;
            entry.angle = side >= 0 ? a : -a;
        } else {
            const double a = std::acos(c) * kVhmDegrees;
            entry.angle = side >= 0 ? -a : a;
        }
        // An angle of nought reads "0", never "-0".
        entry.angle += 0.0;
        // The sketch shows the distance and height texts as well as the table, so the table's
        // precision settings govern both places.
        entry.distanceText = VhmDetailsFormat(entry.distance, s.tableTextPrecision, s.tableTextKeepsTrailingZeroes);
        entry.heightText = VhmDetailsFormat(entry.height, s.tableTextPrecision, s.tableTextKeepsTrailingZeroes);
        // Angles are given two decimals whatever the table precision is.
        entry.angleText = VhmDetailsFormat(entry.angle, 2, s.tableTextKeepsTrailingZeroes);
        entry.typeText = hole->typeText;
        entry.sizeText = hole->SizeValuesText();
        m_holeEntries.push_back(entry);
    }
    // The stable sort keeps holes at equal distance in record order. The hole table lists them in
    // this order.
    if (m_holeEntries.size() >= 2)
        std::stable_sort(m_holeEntries.begin(), m_holeEntries.end(),
                         [](const VhmHoleEntry& a, const VhmHoleEntry& b) { return a.distance < b.distance; });
    // Outlines are made only after the sort, when the entries no longer move, so a reference to an
    // entry stays valid until the next ComputeHoleEntries, which clears entries and shapes
    // together.
    for (const VhmHoleEntry& entry : m_holeEntries)
        CreateVhmHoleShape(m_shapes, m_part, entry, m_profile->GetDiagramCsys());
}

// Records where each grid plane crosses the base line and the top line. A plane that misses either
// one is left out, since its line in the sketch needs both ends.
void VhmDetails::ComputeGridEntries() {
    m_gridEntries.clear();
    const VhmSettings& s = VENT_HOLES_get_settings();
    const SptCurveEvaluator& base = m_profile->GetBaseLine();
    const SptCurveEvaluator& top = m_profile->GetTopLine();
    for (const VhmGridPlane& plane : m_profile->GetGridPlanes()) {
        SptCurvePoint atBase, atTop;
        if (!base.IntersectPlane(plane.point, plane.normal, &atBase) ||
            !top.IntersectPlane(plane.point, plane.normal, &atTop))
            continue;
        VhmGridEntry entry;
        // Each distance is measured along its own line, so a plane that is not square to the
        // profile gives two different values and a slanted line in the sketch.
        entry.baseDistance = base.GetLengthTo(atBase.parameter);
        entry.topDistance = top.GetLengthTo(atTop.parameter);
        entry.name = plane.name;
        entry.baseText = VhmDetailsFormat(entry.baseDistance, s.tableTextPrecision, s.tableTextKeepsTrailingZeroes);
        entry.topText = VhmDetailsFormat(entry.topDistance, s.tableTextPrecision, s.tableTextKeepsTrailingZeroes);
        entry.label = entry.topText + " " + entry.name;
        m_gridEntries.push_back(entry);
    }
    // Ordered by base distance; CreateSketch's search for a title gap and the grid table both
    // follow this order.
    if (m_gridEntries.size() >= 2)
        std::stable_sort(m_gridEntries.begin(), m_gridEntries.end(),
                         [](const VhmGridEntry& a, const VhmGridEntry& b) { return a.baseDistance < b.baseDistance; });
}

// Joins three attributes of the profile body with underscores. A missing or empty one becomes
// "XXX", so the title always has three parts: section 12, no group and position 7 give "12_XXX_7".
// Without a body it is "XXX_XXX_XXX".
std::string VhmDetails::Title() const {
    std::string title;
    for (const char* name : {"SA_SECTIONNO", "SA_GROUPNUMBER", "SA_POSITIONSNO"}) {
        UString value;
        const tag_t body = m_profile->GetProfileBody();
        const bool has = body && SHIP_UTILS_GetAttributeValue(body, name, &value) && value.utf8_str() &&
                         *value.utf8_str();
        if (!title.empty()) title += "_";
        title += has ? std::string(value.utf8_str()) : std::string("XXX");
    }
    return title;
}

// The text is collected in m_drafting, from which UpdateReferenceSet later takes it.
void VhmDetails::CreateText(const std::string& text, double u, double v, bool turned, int alignment) {
    const VhmSettings& s = VENT_HOLES_get_settings();
    m_drafting.CreateText(text, u, v, turned, VhmSketchTextHeight(), alignment, kVhmTextMark,
                          DiagramStyle{s.sketchTextColour, -1, s.sketchTextLayer, s.sketchTextWidth});
}

// A line the host did not make is not listed, so m_lines gets no null tag from here.
void VhmDetails::CreateLine(double ua, double va, double ub, double vb) {
    const tag_t line = m_drafting.CreateLine(ua, va, ub, vb, kVhmLineMark, VhmSketchLineStyle());
    if (line) m_lines.push_back(line);
}

// Lays the sketch out downwards from v = 0: grid labels, the web rectangle, then the texts under
// the base line. Distances come from the computed entries, so both Compute methods must have run.
// The height returned is where CreateTables starts.
bool VhmDetails::CreateSketch(double* sketchHeight) {
    m_lines.clear();
    m_drafting.Forget();
    const VhmSettings& s = VENT_HOLES_get_settings();
    // Only layers 1 to 256 exist; with any other setting the current work layer stays.
    if (s.sketchLineLayer >= 1 && s.sketchLineLayer <= 256) base_Layer_ChangeWork(s.sketchLineLayer);
    const double A = VhmSketchTextHeight();
    const double Hp = m_profile->GetProfileHeight();
    const double L = m_profile->GetBaseLine().GetLength();

    const std::string title = Title();
    // Text widths are estimated at one text height per character. With A = 20, an eight-character
    // title reserves (8 + 1) * 20 = 180.
    const double W = (static_cast<double>(title.size()) + 1) * A;
    std::size_t E = 0;
    for (const VhmGridEntry& g : m_gridEntries) E = std::max(E, g.label.size());
    // The title normally starts at the left edge, halfway down the band of the turned grid labels.
    // If the first label stands within the title's width, the first gap wide enough for title and
    // margin is taken instead. Example: with A = 20, W = 180 and labels at 100, 250 and 500, the
    // gap of 150 is below 200 but 250 is enough, so the title goes to 270. Without such a gap it
    // stays at the left.
    double titleU = 0.0, titleV = -A * static_cast<double>(E) / 2.0;
    if (!m_gridEntries.empty() && m_gridEntries.front().topDistance <= W) {
        for (std::size_t i = 1; i < m_gridEntries.size(); ++i) {
            if (m_gridEntries[i].topDistance - m_gridEntries[i - 1].topDistance >= A + W) {
                titleU = m_gridEntries[i - 1].topDistance + A;
                titleV = 0.0;
                break;
            }
        }
    }
    // Levels are negative because the sketch grows downwards. With A = 20, a longest label of 9
    // characters and a profile height of 300, the labels start at -180, the top line lies at -200
    // and the base line, G, at -500.
    const double labelLevel = -A * static_cast<double>(E);
    const double topLevel = labelLevel - A;
    const double G = topLevel - Hp;
    std::size_t M = 0;
    for (const VhmGridEntry& g : m_gridEntries) M = std::max(M, g.baseText.size());
    // A hole's distance text starts two text heights below the grid texts, because the hole's
    // height text stands between it and the base line; hence the 2 added to its length.
    for (const VhmHoleEntry& h : m_holeEntries) M = std::max(M, h.distanceText.size() + 2);
    // Two more characters of margin. With G = -500, A = 20 and M = 9, the sketch height is 180 +
    // 520 = 700.
    M += 2;
    *sketchHeight = A * static_cast<double>(M) - (G - A);

    CreateText(title, titleU, titleV, false, kVhmTopLeft);
    CreateLine(0, topLevel, L, topLevel);
    CreateLine(0, G, L, G);
    CreateLine(0, topLevel, 0, G);
    CreateLine(L, topLevel, L, G);
    for (const VhmHoleEntry& h : m_holeEntries) {
        CreateText(h.heightText, h.distance, G - A, false, kVhmTopCentre);
        CreateText(h.distanceText, h.distance, G - 3 * A, true, kVhmMiddleRight);
    }
    for (const std::unique_ptr<VhmHoleShape>& shape : m_shapes) {
        // Drawn first, then collected, so that the outline's curves join m_lines and get their
        // style, mark and reference set together with the plain lines.
        shape->DrawOutline(G);
        m_lines.insert(m_lines.end(), shape->GetCurves().begin(), shape->GetCurves().end());
    }
    for (const VhmGridEntry& g : m_gridEntries) {
        CreateLine(g.topDistance, topLevel, g.baseDistance, G);
        CreateText(g.label, g.topDistance, labelLevel, true, kVhmMiddleLeft);
        CreateText(g.baseText, g.baseDistance, G - A, true, kVhmMiddleRight);
    }
    return true;
}

bool VhmDetails::CreateTable(double y, int entries, int groupColumns, const char* mark,
                             std::vector<tag_t>* sections, double* tableHeight) {
    const VhmSettings& s = VENT_HOLES_get_settings();
    // Never more rows than entries, so a short list leaves no empty rows, and never fewer than
    // one, as h divides below.
    const int h = std::max(1, std::min(entries, m_engine->GetNumberOfRows()));
    // Rounds the number of column groups up. Twelve holes at 5 rows need (12 + 4) / 5 = 3 groups
    // of 5, so 15 columns, and with the header 6 rows.
    m_columns = (entries + h - 1) / h * groupColumns;
    m_rows = h + 1;
    *tableHeight = 0.0;
    DiagramDrafting::TableLook look;
    // Table lines go on the table text layer, as the settings hold no layer of their own for them.
    look.lines = DiagramStyle{s.tableLineColour, s.tableLineFont, s.tableTextLayer, s.tableLineWidth};
    look.textColour = s.tableTextColour;
    look.textWidth = s.tableTextWidth;
    look.textHeight = VhmTableTextHeight();
    look.columnWidth = 10.0;
    // m_drafting gathers the sections of every table, so only those added after this count belong
    // to the new note.
    const std::size_t before = m_drafting.Sections().size();
    const tag_t note = m_drafting.CreateTable(0, -y, m_columns, m_rows, look, mark, m_cells);
    if (!note) return false;
    sections->insert(sections->end(), m_drafting.Sections().begin() + static_cast<std::ptrdiff_t>(before),
                     m_drafting.Sections().end());
    // The address of the section list tells which table this is: a caller must pass m_holeSections
    // itself for the hole table, and anything else is filled as the grid table. Filling comes
    // before the height is asked, so that the height is that of the filled table.
    if (sections == &m_holeSections)
        FillHoleTable();
    else
        FillGridTable();
    *tableHeight = SHIP_TabnotAskHeight(note);
    m_cells.clear();
    return true;
}

void VhmDetails::FillHoleTable() {
    // The headers are the words the user reads, in the session's language
    // ("##374Type" is the type of a hole, not of another thing).
    static const char* const headers[5] = {"Distance", "Height", "##374Type", "Size", "Angle"};
    // The five headers repeat over each column group.
    for (int c = 0; c < m_columns; ++c)
        SHIP_TabnotSetCellText(nat110(headers[c % 5]), m_cells[0][static_cast<std::size_t>(c)]);
    const int h = m_rows - 1;
    for (std::size_t k = 0; k < m_holeEntries.size(); ++k) {
        const VhmHoleEntry& e = m_holeEntries[k];
        // Entries run down one group before starting the next. With h = 5, entry 7 goes to group
        // 1, row 3, in columns 5 to 9; row 0 holds the headers.
        const int group = static_cast<int>(k) / h, row = static_cast<int>(k) % h + 1;
        const std::string* texts[5] = {&e.distanceText, &e.heightText, &e.typeText, &e.sizeText, &e.angleText};
        for (int c = 0; c < 5; ++c)
            SHIP_TabnotSetCellText(texts[c]->c_str(),
                                   m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(group * 5 + c)]);
    }
}

// Works as FillHoleTable does, with groups of three columns: with h = 5, entry 6 goes to group 1,
// row 2, in columns 3 to 5. The order of the texts must match that of the headers.
void VhmDetails::FillGridTable() {
    static const char* const headers[3] = {"Name", "Distance Base", "Distance Top"};
    for (int c = 0; c < m_columns; ++c)
        SHIP_TabnotSetCellText(nat110(headers[c % 3]), m_cells[0][static_cast<std::size_t>(c)]);
    const int h = m_rows - 1;
    for (std::size_t k = 0; k < m_gridEntries.size(); ++k) {
        const VhmGridEntry& e = m_gridEntries[k];
        const int group = static_cast<int>(k) / h, row = static_cast<int>(k) % h + 1;
        const std::string* texts[3] = {&e.name, &e.baseText, &e.topText};
        for (int c = 0; c < 3; ++c)
            SHIP_TabnotSetCellText(texts[c]->c_str(),
                                   m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(group * 3 + c)]);
    }
}

// Here y is a positive depth below the origin, negated when something is placed. After a table it
// moves on by twice the table's height. With hs = 700, A = 20 and a hole table 60 high, the table
// starts at 720, y becomes 840, the grid caption stands at 880 and its table at 900. A table that
// could not be made adds nothing, and the next is still tried.
bool VhmDetails::CreateTables(double hs, double* tablesHeight) {
    const double A = VhmSketchTextHeight();
    bool ok = true;
    CreateText("Ventilation Holes", 0, -hs, false, kVhmBottomLeft);
    double y = hs + A;
    if (!m_holeEntries.empty()) {
        double height = 0.0;
        if (CreateTable(y, static_cast<int>(m_holeEntries.size()), 5, kVhmHoleTableMark, &m_holeSections, &height))
            y += 2 * height;
        else
            ok = false;
    }
    if (!m_gridEntries.empty()) {
        y += 2 * A;
        CreateText("Grid", 0, -y, false, kVhmBottomLeft);
        y += A;
        double height = 0.0;
        if (CreateTable(y, static_cast<int>(m_gridEntries.size()), 3, kVhmGridTableMark, &m_gridSections, &height))
            y += 2 * height;
        else
            ok = false;
    }
    *tablesHeight = y - hs;
    return ok;
}

// Lines need five object types under one mark, because m_lines holds the hole outlines' curves as
// well as straight lines. It has to run before drawing, as the new objects carry the same marks.
void VhmDetails::DeletePreviousDiagrams() {
    const std::vector<DiagramMarkedKind> kinds = {
        {TABNOT_OBJECT_TYPE, TABNOT_SECTION_SUBTYPE, true, kVhmGridTableMark},
        {TABNOT_OBJECT_TYPE, TABNOT_SECTION_SUBTYPE, true, kVhmHoleTableMark},
        {DRAFT_NOTE_OBJECT_TYPE, DRAFT_NOTE_SUBTYPE, true, kVhmTextMark},
        {OBJ_TYPE_POINT, 0, false, kVhmLineMark},  {OBJ_TYPE_LINE, 0, false, kVhmLineMark},
        {OBJ_TYPE_CIRCLE, 0, false, kVhmLineMark}, {OBJ_TYPE_CONIC, 0, false, kVhmLineMark},
        {OBJ_TYPE_SPLINE, 0, false, kVhmLineMark}};
    DiagramDeletePrevious(m_part, VENT_HOLES_get_settings().referenceSetName, kinds);
}

void VhmDetails::UpdateReferenceSet() {
    const VhmSettings& s = VENT_HOLES_get_settings();
    for (tag_t line : m_lines) {
        if (!line || !OBJ_is_alive(line)) continue;
        DiagramApplyStyle(line, VhmSketchLineStyle());
        // This is the mark DeletePreviousDiagrams names for curves; the outline curves receive it
        // here along with the lines.
        SHIP_UTILS_SetAttributeValue(line, "MK_TYPE", UString(kVhmLineMark));
    }
    std::vector<tag_t> members = m_lines;
    members.insert(members.end(), m_drafting.Texts().begin(), m_drafting.Texts().end());
    members.insert(members.end(), m_gridSections.begin(), m_gridSections.end());
    members.insert(members.end(), m_holeSections.begin(), m_holeSections.end());
    DiagramUpdateReferenceSet(s.referenceSetName, members);
}

// Runs the steps in their required order: entries before the sketch that reads them, deletion
// before drawing, the sketch before the tables placed under it, and the reference set last, when
// all tags are known.
bool VhmDetails::Create(double* height) {
    *height = 0.0;
    int failures = 0;
    {
        const VhmSettings& s = VENT_HOLES_get_settings();
        // The inner block ends the session before the return, on the normal path and after a
        // caught error alike.
        DiagramSessionGuard session(m_part);
        session.Reveal({s.sketchLineLayer, s.sketchTextLayer, s.tableTextLayer});
        try {
            ComputeHoleEntries();
            ComputeGridEntries();
            if (m_engine->GetDeletePreviousDiagrams()) DeletePreviousDiagrams();
            double hs = 0.0, ht = 0.0;
            // A step that returns false is counted but does not stop the rest, so the height can
            // be non-zero although the result is false. An exception before the tables are done
            // leaves the height at 0.
            if (!CreateSketch(&hs)) ++failures;
            if (!CreateTables(hs, &ht)) ++failures;
            *height = hs + ht;
            UpdateReferenceSet();
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            const char* text = ERROR_decode(e.askCode());
            // The decoded text is passed as an argument, not as the format, so a percent sign in
            // it does no harm; a null text is logged as an empty line.
            if (m_log) m_log->Message("%s", text ? text : "");
            ++failures;
        }
    }
    return failures == 0;
}

}  // namespace Ship
}  // namespace Vemo
