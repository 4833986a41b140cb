// Table rows of an engine run: grid positions along the measuring curve and,
// per bending line, the distances and heights of its rows; and the drawing
// made of them: diagram, splines, tabular note and reference set.
#include "ship/no/ind/mfgcurves/Ship_RbDetails.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/core/ship_utils_tabnot.h"
#include "vemo/bcurve_def.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/drafting_note.h"
#include "vemo/drawing_view.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/tabular_note.h"
#include "vemo/work_layer.h"

namespace Vemo {
namespace Ship {

namespace {

std::string RbDetailsFormat(double value, int precision, bool keep) {
    char buffer[64];
    FormatReal(value, precision, keep, buffer);
    return buffer;
}

// The parameter at the arc length from the curve's start.
double RbDetailsParameterAtLength(const SptCurveEvaluator& curve, double length) {
    // Bisection relies on GetLengthTo growing with the parameter. A range of width 1 falls below
    // 1e-14 after 47 halvings. The cap of 80 ends the loop on wide ranges, where rounding may keep
    // the gap above that limit. A length below 0 or beyond the curve's own converges on the nearer
    // end of the range.
    double lo = curve.GetLowerLimit(), hi = curve.GetUpperLimit();
    for (int i = 0; i < 80 && hi - lo > 1e-14; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (curve.GetLengthTo(mid) < length)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

const char* const kRbDetailsSource = "src/ship/no/ind/Ship_RbDetails";

// Codes of the drawing.
const int kRbDetailsTableEmpty = 672271;
// Raised when the host makes no table note, and also when the rows would not fit the cells of the
// one it made.
const int kRbDetailsNoTableNote = 690034;

// Line font of the lines that mark where the extension ends.
const int kRbDetailsExtensionFont = 5;

// Keypad-like alignment positions of the host's notes.
const int kRbDetailsTopLeft = 1, kRbDetailsTopCentre = 2, kRbDetailsMiddleLeft = 4, kRbDetailsMiddleRight = 6,
          kRbDetailsBottomCentre = 8;

// A layer or display value the host takes; values outside its ranges are
// left at the host's default rather than failing the drawing.
void RbDetailsDisplay(tag_t object, int color, int font, int layer, int width) {
    // Each value is checked by itself, so one out of range does not stop the others. Callers use
    // this on purpose: CreateText passes -1 as the font to leave a note's font alone.
    if (color >= 0 && color <= 216) DISPLAY_set_color(object, color);
    if (font >= 0 && font <= DISPLAY_MAX_LINE_FONT) DISPLAY_set_line_font(object, font);
    if (width >= 0 && width <= DISPLAY_MAX_LINE_WIDTH) DISPLAY_set_line_width(object, width);
    if (layer >= 1 && layer <= 256) PART_set_layer(object, layer);
}

// The session state the drawing changes for a while, set back on every
// way out: work part, work coordinate system, lettering preferences.
class RbDetailsSessionGuard {
public:
    RbDetailsSessionGuard() {
        m_part = CONTEXT_ask_work_part();
        CONTEXT_ask_wcs_origin(m_origin);
        CONTEXT_ask_wcs_orientation(m_matrix);
        DRF_ask_lettering_preferences(&m_lettering);
    }
    ~RbDetailsSessionGuard() {
        CONTEXT_set_wcs_origin(m_origin);
        CONTEXT_set_wcs_orientation(m_matrix);
        DRF_set_lettering_preferences(&m_lettering);
        if (CONTEXT_ask_work_part() != m_part) CONTEXT_set_work_part_quiet(m_part);
    }
    // A copy would put the saved state back a second time, at a moment when it may no longer be
    // the right one.
    RbDetailsSessionGuard(const RbDetailsSessionGuard&) = delete;
    RbDetailsSessionGuard& operator=(const RbDetailsSessionGuard&) = delete;

private:
    PART_part* m_part = nullptr;
    double m_origin[3], m_matrix[9];
    DRF_lettering_prefs_s m_lettering;
};

// The work coordinate system and lettering preferences while one text or
// the table is made, set back afterwards.
class RbDetailsTextGuard {
public:
    // Nests inside the session guard: the state saved here is whatever the drawing has set up by
    // now, not what the session had before the run. The work layer is not part of it.
    RbDetailsTextGuard() {
        CONTEXT_ask_wcs_origin(m_origin);
        CONTEXT_ask_wcs_orientation(m_matrix);
        DRF_ask_lettering_preferences(&m_lettering);
    }
    ~RbDetailsTextGuard() {
        CONTEXT_set_wcs_origin(m_origin);
        CONTEXT_set_wcs_orientation(m_matrix);
        DRF_set_lettering_preferences(&m_lettering);
    }
    RbDetailsTextGuard(const RbDetailsTextGuard&) = delete;
    RbDetailsTextGuard& operator=(const RbDetailsTextGuard&) = delete;

private:
    double m_origin[3], m_matrix[9];
    DRF_lettering_prefs_s m_lettering;
};

// Null tags and objects that are already gone are passed over, so the lists handed to DeleteDrawn
// may hold both, such as the null entry of a bending line without a spline.
void RbDetailsDelete(tag_t object) {
    if (!object || !OBJ_is_alive(object)) return;
    if (OM::Object* o = OM::TAG_ask_pointer_of_tag(object)) OM::OM_delete_object(o);
}

}  // namespace

// Both pointers are kept as given and used later without a null check, so the two objects must
// exist and outlive this one.
RbDetails::RbDetails(InverseBendingLines* parms_, RbBeam* beam_) : parms(parms_), beam(beam_) {}

// Pulls a distance within tolerance of either end of the profile onto that end; others come back
// unchanged, with the parameter untouched. With length 1000 and tolerance 0.001, 999.9995 becomes
// 1000 and -3 becomes 0.
double RbDetails::SnapDistance(double distance, double length, double* parameter) const {
    const double t = Tolerance();
    double snapped = distance;
    if (distance < t)
        snapped = 0.0;
    else if (distance > length - t)
        snapped = length;
    else
        return distance;
    // The parameter goes to the end it is already closer to, not to the one the distance suggests:
    // when distances are counted from the curve's far end, distance 0 belongs to parameter 1. This
    // takes the parameter range to be 0 to 1.
    if (parameter) *parameter = *parameter < 0.5 ? 0.0 : 1.0;
    return snapped;
}

// A height within tolerance of a margin line becomes exactly that margin, so rows on the margin
// all show the same value. With a face height of 200 and an upper margin of 10, 190.0005 gives 190
// at a tolerance of 0.001. Anything else is limited to the range from 0 to the face height.
double RbDetails::ClampHeight(double height) const {
    const double t = Tolerance();
    const double lower = parms->AskLowerMargin(), upper = parms->AskUpperMargin();
    const double h = beam->markingFaceHeight;
    if (std::fabs(height - lower) <= t) return lower;
    if (std::fabs(height - (h - upper)) <= t) return h - upper;
    if (height < 0) return 0.0;
    return std::min(height, h);
}

// Appends one row and settles conflicts with the row before it. Mode 0 appends without looking,
// mode 1 drops the new row on a conflict, and mode 2 puts the new row in place of the last. The
// result is true only if the number of rows grew without a conflict, which is what the caller's
// row count relies on.
bool RbDetails::AddTableRow(tag_t curve, double distance, double height, double parameter, unsigned char parity,
                            bool reversed, int mode) {
    bool conflict = false;
    if (!rows.empty() && mode != 0) {
        // A conflict is a row at practically the same distance as the last, or one whose parameter
        // runs against the direction of travel: parameters must fall when reversed and rise
        // otherwise.
        const RbTable& last = rows.back();
        conflict = std::fabs(distance - last.distance) <= Tolerance() ||
                   (reversed ? parameter > last.parameter : parameter < last.parameter);
    }
    if (conflict && mode == 1) return false;
    // The row removed belongs to the same bending line, because ComputeTableRows opens every line
    // with a mode 0 row before it uses mode 2.
    if (conflict && mode == 2) rows.pop_back();
    RbTable row;
    row.distance = distance;
    row.height = height;
    row.parameter = parameter;
    row.curve = curve;
    row.lineParity = parity;
    // The texts include the extension, the stored distance does not. With an extension of 50, a
    // row at distance 100 reads 150 while row.distance stays 100; the drawing methods add the
    // extension themselves, so storing it here would count it twice.
    row.distanceGridText =
        RbDetailsFormat(extension + distance, parms->GetGridTextPrecision(), parms->GetGridTextKeepTrailingZeroes());
    row.heightGridText = RbDetailsFormat(height, parms->GetGridTextPrecision(), parms->GetGridTextKeepTrailingZeroes());
    row.distanceTableText =
        RbDetailsFormat(extension + distance, parms->GetTableTextPrecision(), parms->GetTableTextKeepTrailingZeroes());
    row.heightTableText =
        RbDetailsFormat(height, parms->GetTableTextPrecision(), parms->GetTableTextKeepTrailingZeroes());
    rows.push_back(row);
    return !conflict;
}

// Returns the two profile ends with the grid positions between them, in order of travel. Length
// 1000 and spacing 300 give 0, 300, 600, 900, 1000, or reversed 1000, 700, 400, 100, 0. The
// distance of a record is the arc length from the curve's start in both cases. A spacing of 0 or
// less leaves just the two ends.
std::vector<RbGridPoint> RbDetails::ComputeGridPoints(const SptCurveEvaluator& measuring, const SptCurveEvaluator& base,
                                                      bool reversed, double* length) const {
    const double L = measuring.GetLength();
    if (length) *length = L;
    const double spacing = parms->AskGridSpacing();
    // A spacing that puts more grid positions on the profile than a
    // template can show is refused before any of them is made.
    if (spacing > 0 && !(L / spacing <= kRbMaxGridPositions))
        ERROR_raisef(kRbDetailsSource, __LINE__, 690001,
                     "The grid spacing %g gives more than %d grid positions over the length %g.", spacing,
                     kRbMaxGridPositions, L);
    const int n = spacing > 0 ? static_cast<int>(L / spacing) : 0;
    // The end records take point and tangent from the base curve, the inner ones from the
    // measuring curve. The parameter runs from 0 to 1 and is scaled to the base curve's own
    // limits.
    auto endRecord = [&](double parameter, double distance) {
        RbGridPoint r;
        r.parameter = parameter;
        r.distance = distance;
        const double t = base.GetLowerLimit() + (base.GetUpperLimit() - base.GetLowerLimit()) * parameter;
        base.EvaluatePointAndTangent(t, &r.point, &r.tangent);
        return r;
    };
    std::vector<RbGridPoint> out;
    out.push_back(reversed ? endRecord(1.0, L) : endRecord(0.0, 0.0));
    const double t = Tolerance();
    for (int k = 1; k <= n; ++k) {
        const double x = reversed ? L - k * spacing : k * spacing;
        // A grid position that falls on an end is left out, since the end has its own record. With
        // length 900 and spacing 300, the third step lands on 900 and is skipped.
        if (!(x > t && x < L - t)) continue;
        RbGridPoint r;
        r.parameter = RbDetailsParameterAtLength(measuring, x);
        r.distance = x;
        measuring.EvaluatePointAndTangent(r.parameter, &r.point, &r.tangent);
        out.push_back(r);
    }
    out.push_back(reversed ? endRecord(0.0, 0.0) : endRecord(1.0, L));
    return out;
}

// Builds the rows line by line: a start row, a row per grid position that cuts the line, and an
// end row. rowCounts gets one entry per line that is kept, and the entries add up to the number of
// rows. Distances within a line end up ascending, whichever way the profile runs or is measured.
void RbDetails::ComputeTableRows() {
    rows.clear();
    rowCounts.clear();
    const bool reversed = beam->directionSign < -1e-10;
    std::vector<tag_t> order = beam->bendingLines;
    if (reversed && parms->GetMethod() == InverseBendingLines::NumberOfCurves) std::reverse(order.begin(), order.end());
    const bool rightToLeft = parms->GetMeasure() == InverseBendingLines::RightToLeft;
    // Distances are counted from the far end when exactly one of the two settings turns the
    // direction round; two turns cancel out. With length 1000, an arc length of 200 then becomes
    // 800.
    const bool flip = reversed != rightToLeft;
    const SptCurveEvaluator& measuring = beam->MeasuringEvaluator();
    const SptCurveEvaluator& base = beam->baseEvaluator;
    double L = 0;
    const std::vector<RbGridPoint> records = ComputeGridPoints(measuring, base, reversed, &L);
    const double tol = Tolerance();
    unsigned char parity = 0;
    for (tag_t curve : order) {
        SptCurveEvaluator line;
        // A line left out here, or by the parameter check below, does not toggle the parity, so
        // the lines that are kept still alternate 0, 1, 0. The later steps find where a line ends
        // by that change alone.
        if (!line.Initialize(curve) || !(line.GetLength() > 10 * tol)) continue;
        const SptCurvePoint e0 = line.Evaluate(line.GetLowerLimit()), e1 = line.Evaluate(line.GetUpperLimit());
        Math::Point3 b0, b1;
        double r0 = 0, r1 = 0, unused = 0;
        // Heights are taken from the base curve and positions from the measuring curve, so each
        // end is projected onto both.
        base.GetClosestParameter(e0.position, &unused, &b0);
        base.GetClosestParameter(e1.position, &unused, &b1);
        measuring.GetClosestParameter(e0.position, &r0, nullptr);
        measuring.GetClosestParameter(e1.position, &r1, nullptr);
        // Both ends project to the same place on the measuring curve, so the line has no extent
        // along it to tabulate.
        if (std::fabs(r0 - r1) <= 1e-10) continue;
        double h0 = RbBeam::Distance(e0.position, b0), h1 = RbBeam::Distance(e1.position, b1);
        // The end nearer the first record (by measuring parameter) starts; a
        // tie goes to the line's end.
        const bool startAtEnd = std::fabs(r1 - records.front().parameter) <= std::fabs(r0 - records.front().parameter);
        double rs = startAtEnd ? r1 : r0, re = startAtEnd ? r0 : r1;
        double hs = startAtEnd ? h1 : h0, he = startAtEnd ? h0 : h1;
        double ds = measuring.GetLengthTo(rs), de = measuring.GetLengthTo(re);
        if (flip) {
            ds = L - ds;
            de = L - de;
        }
        // Snapping comes after the flip, as it has to act on the distance that is shown. It may
        // also move the parameter, which the order check in AddTableRow compares.
        ds = SnapDistance(ds, L, &rs);
        de = SnapDistance(de, L, &re);
        hs = ClampHeight(hs);
        he = ClampHeight(he);
        AddTableRow(curve, ds, hs, rs, parity, reversed, 0);
        unsigned count = 1;
        bool needEnd = true;
        // The parameter window is 0.01 wider than the line at both sides, so a grid position right
        // at a line's end is not lost to rounding. Whether the line is really cut there is decided
        // by the intersection.
        const double lo = std::min(r0, r1) - 0.01, hi = std::max(r0, r1) + 0.01;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const RbGridPoint& r = records[i];
            SptCurvePoint onLine, onBase;
            const bool cutsLine = line.IntersectPlane(r.point, r.tangent, &onLine);
            // Before the first grid row, a record that misses the line is skipped, as the line may
            // begin further on. Once a grid row has been added, the first miss ends the search.
            if (r.parameter < lo || r.parameter > hi || !cutsLine) {
                if (count > 1) break;
                continue;
            }
            if (!base.IntersectPlane(r.point, r.tangent, &onBase)) continue;
            const double height = ClampHeight(RbBeam::Distance(onLine.position, onBase.position));
            const double distance = flip ? L - r.distance : r.distance;
            // The first record is the profile end from which travel starts, and the start row
            // already stands for that end of the line.
            if (i == 0) continue;
            // A grid row that conflicts with the row before replaces it, so the number of rows
            // stays the same and count is not raised. needEnd is cleared only when the last
            // record, the far profile end, has added a row of its own.
            if (AddTableRow(curve, distance, height, r.parameter, parity, reversed, 2)) {
                ++count;
                if (i + 1 == records.size()) needEnd = false;
            }
        }
        // Mode 1 lets an existing row win: if the last grid row is within tolerance of the line's
        // end, no second row is made there.
        if (needEnd && AddTableRow(curve, de, he, re, parity, reversed, 1)) ++count;
        rowCounts.push_back(count);
        parity = static_cast<unsigned char>(1 - parity);
    }
    // Measured from right to left, the rows were made with falling distances; turning the whole
    // list round makes them rise and puts the lines in the opposite order, so rowCounts has to
    // turn with it.
    if (rightToLeft) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(rowCounts.begin(), rowCounts.end());
        // Keeps the first line at parity 0. Two lines with parities 0, 1 read 1, 0 after the
        // reversal and are swapped back to 0, 1; three lines read 0, 1, 0 either way.
        if (rowCounts.size() % 2 == 0)
            for (RbTable& row : rows) row.lineParity = static_cast<unsigned char>(1 - row.lineParity);
    }
}

// Maps diagram coordinates to model space: x runs along the first three matrix values and y along
// the next three. The diagram lies below its origin, so most callers pass a negative y.
Math::Point3 RbDetails::DiagramPoint(double x, double y) const {
    const InverseBendingLines::Csys& c = beam->diagramCsys;
    return Math::Point3{c.origin[0] + x * c.matrix[0] + y * c.matrix[3],
                        c.origin[1] + x * c.matrix[1] + y * c.matrix[4],
                        c.origin[2] + x * c.matrix[2] + y * c.matrix[5]};
}

std::string RbDetails::DiagramLabel() const {
    std::string label;
    // Each attribute that is absent or empty is replaced by XXX, so the label keeps three parts:
    // values 12, none and 7 give 12_XXX_7.
    for (const char* title : {"SA_SECTIONNO", "SA_GROUPNUMBER", "SA_POSITIONSNO"}) {
        UString value;
        const bool has = beam->profileBody && SHIP_UTILS_GetAttributeValue(beam->profileBody, title, &value) &&
                         !value.str().empty();
        if (!label.empty()) label += "_";
        label += has ? value.str() : std::string("XXX");
    }
    return label;
}

tag_t RbDetails::CreateLine(double x1, double y1, double x2, double y2) {
    const Math::Point3 a = DiagramPoint(x1, y1), b = DiagramPoint(x2, y2);
    const double start[3] = {a.x, a.y, a.z}, end[3] = {b.x, b.y, b.z};
    // A station of height 0 has no line to draw.
    if (start[0] == end[0] && start[1] == end[1] && start[2] == end[2]) return NULL_TAG;
    const tag_t line = CURVE_create_line(start, end);
    if (!line) return NULL_TAG;
    // Recorded as soon as it exists, so that DeleteDrawn can find it if a later step fails. Texts
    // are handled the same way.
    lines.push_back(line);
    RbDetailsDisplay(line, parms->GetFrameColor(), parms->GetFrameFont(), parms->GetFrameLayer(),
                     parms->GetFrameWidth());
    return line;
}

tag_t RbDetails::CreateText(const std::string& text, double x, double y, bool vertical, bool header, double height,
                            int alignment) {
    // The work layer stays changed when this method returns, as the text guard does not cover it;
    // Compute sets it back once at the end of the run.
    base_Layer_ChangeWork(parms->GetGridTextLayer());
    RbDetailsTextGuard guard;
    DRF_lettering_prefs_s lettering;
    DRF_ask_lettering_preferences(&lettering);
    lettering.alignment = alignment;
    lettering.angle = vertical ? 90.0 : 0.0;
    lettering.char_size = height;
    DRF_set_lettering_preferences(&lettering);
    const Math::Point3 at = DiagramPoint(x, y);
    const double origin[3] = {at.x, at.y, at.z};
    // The note is made while the work coordinate system lies at the text's position and in the
    // diagram's orientation. The guard puts both back on each return, including the one for a note
    // that could not be made.
    CONTEXT_set_wcs_origin(origin);
    CONTEXT_set_wcs_orientation(beam->diagramCsys.matrix);
    const char* line = text.c_str();
    const tag_t note = DRF_create_note(1, &line);
    if (!note) return NULL_TAG;
    texts.push_back(note);
    if (header)
        RbDetailsDisplay(note, parms->GetGridHeaderColor(), -1, parms->GetGridHeaderLayer(),
                         parms->GetGridHeaderWidth());
    else
        RbDetailsDisplay(note, parms->GetGridTextColor(), -1, parms->GetGridTextLayer(), parms->GetGridTextWidth());
    if (VDE_convert_to_model_filter(note)) VDE_convert_to_model(note);
    return note;
}

// Adds points to a line of two or three rows until it has four, the least CreateDiagramSplines
// accepts. Each new point is measured on the real bending line, not interpolated. On a failure
// false is returned, but a point already inserted stays, so the caller has to look at the number
// of points again.
bool RbDetails::RefineSplinePoints(tag_t curve, double baseY, std::vector<SplinePoint>* points) const {
    std::vector<SplinePoint>& p = *points;
    if (p.size() < 2 || p.size() > 3) return false;
    SptCurveEvaluator line;
    if (!line.Initialize(curve)) return false;
    const SptCurveEvaluator& measuring = beam->MeasuringEvaluator();
    const SptCurveEvaluator& base = beam->baseEvaluator;
    const bool reversed = beam->directionSign < -1e-10;
    const bool rightToLeft = parms->GetMeasure() == InverseBendingLines::RightToLeft;
    const double Lm = measuring.GetLength();
    while (p.size() < 4) {
        // The chord to split: the only one, or the longer of two (the first
        // on a tie).
        std::size_t k = 0;
        double longest = -1.0;
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            const double chord = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
            if (chord > longest) {
                longest = chord;
                k = i;
            }
        }
        // Stops at chords shorter than ten tolerances, where another point would nearly coincide
        // with its neighbours.
        if (!(longest >= 10 * Tolerance())) return false;
        const double mean = 0.5 * (p[k].parameter + p[k + 1].parameter);
        Math::Point3 at;
        Math::Vector3 tangent;
        if (!measuring.EvaluatePointAndTangent(mean, &at, &tangent)) return false;
        SptCurvePoint onBase, onLine;
        if (!base.IntersectPlane(at, tangent, &onBase) || !line.IntersectPlane(at, tangent, &onLine)) return false;
        const double height = RbBeam::Distance(onBase.position, onLine.position);
        // The same two turns as in ComputeTableRows, done one after the other: if both apply, the
        // arc length from the start comes back. The new point therefore lies on the same x scale
        // as the table rows.
        double w = measuring.GetLengthTo(mean);
        if (reversed) w = Lm - w;
        const double distance = rightToLeft ? Lm - w : w;
        SplinePoint inserted;
        inserted.x = extension + distance;
        inserted.y = baseY + height;
        inserted.parameter = mean;
        p.insert(p.begin() + static_cast<std::ptrdiff_t>(k + 1), inserted);
    }
    return true;
}

// Draws one spline per bending line through its rows, at the height baseY of the diagram's lower
// edge. Each line adds one entry to splines, null when fewer than four points could be found, so
// entries keep the order of the lines.
void RbDetails::CreateDiagramSplines(double baseY) {
    std::size_t i = 0;
    while (i < rows.size()) {
        // One bending line: the rows up to where the parity changes.
        std::size_t end = i;
        while (end < rows.size() && rows[end].lineParity == rows[i].lineParity) ++end;
        std::vector<SplinePoint> points;
        for (std::size_t r = i; r < end; ++r) {
            SplinePoint p;
            p.x = extension + rows[r].distance;
            p.y = baseY + rows[r].height;
            p.parameter = rows[r].parameter;
            points.push_back(p);
        }
        if (points.size() == 2 || points.size() == 3) RefineSplinePoints(rows[i].curve, baseY, &points);
        tag_t spline = NULL_TAG;
        if (points.size() >= 4) {
            std::vector<double> xyz;
            for (const SplinePoint& p : points) {
                const Math::Point3 m = DiagramPoint(p.x, p.y);
                xyz.insert(xyz.end(), {m.x, m.y, m.z});
            }
            BCURVE_definition_s* definition = nullptr;
            tag_t kernel = NULL_TAG;
            int code = BCDF_create_df_from_pts(xyz.data(), static_cast<int>(points.size()), 3, 0, &definition);
            // Each step runs only if the one before returned 0. The definition is freed before the
            // code is tested, so that a failure does not leave it behind when the error is raised.
            if (!code) code = BCEV_create_exact(definition, &kernel);
            BCURVE_free_bcdf(definition);
            if (!code) code = BC_generate_eid(kernel, &spline);
            if (code) ERROR_raise(kRbDetailsSource, __LINE__, code, "Failed to create the spline of a bending line");
            RbDetailsDisplay(spline, parms->GetSplineColor(), parms->GetSplineFont(), parms->GetSplineLayer(),
                             parms->GetSplineWidth());
        }
        splines.push_back(spline);
        i = end;
    }
    if (splines.size() < rowCounts.size()) splines.push_back(NULL_TAG);
}

// Draws label, frame, splines, station lines and texts, and returns the depth D the diagram takes
// below its origin, where the table then starts. The vertical positions hang on each other, from
// the label down to the lowest texts, and grow with the longest height and distance text.
double RbDetails::DrawDiagram() {
    const double T = parms->GetGridTextHeight();
    std::size_t nd = 0, nh = 0;
    for (const RbTable& row : rows) {
        nd = std::max(nd, row.distanceGridText.size());
        nh = std::max(nh, row.heightGridText.size());
    }
    const double H = beam->markingFaceHeight;
    // With H 200, T 5, nh 4 and nd 5: f is -55, l is -70, the frame's upper edge m is -75, its
    // lower edge o is -275, q is -280, and D is 9 * 5 + 280 = 325.
    const double f = -H / 4 - T;
    const double l = -H / 4 - static_cast<double>(nh) * T;
    const double m = l - T;
    const double o = m - H;
    const double q = o - T;
    const double D = (static_cast<double>(nd) + 4) * T - q;

    CreateText(DiagramLabel(), 0, f, false, true, parms->GetGridHeaderHeight(), kRbDetailsTopLeft);

    const double Ld = diagramLength, E = extension;
    CreateLine(0, o, Ld, o);
    CreateLine(0, o, 0, m);
    CreateLine(0, m, Ld, m);
    CreateLine(Ld, o, Ld, m);
    if (applyExtension) {
        // CreateLine has given the line the frame's font, so the extension font is set after it.
        // The null check covers a line that was not made.
        if (const tag_t line = CreateLine(E, m, E, o)) DISPLAY_set_line_font(line, kRbDetailsExtensionFont);
        if (const tag_t line = CreateLine(Ld - E, m, Ld - E, o)) DISPLAY_set_line_font(line, kRbDetailsExtensionFont);
    }

    CreateDiagramSplines(o);

    // The bending lines in the model get the look of the diagram splines. They are not added to
    // the lists of drawn objects, so neither DeleteDrawn nor the reference set touches them.
    for (tag_t curve : beam->bendingLines)
        if (curve && OBJ_is_alive(curve))
            RbDetailsDisplay(curve, parms->GetSplineColor(), parms->GetSplineFont(), parms->GetSplineLayer(),
                             parms->GetSplineWidth());

    for (const RbTable& row : rows) {
        const double x = E + row.distance;
        CreateLine(x, o, x, o + row.height);
        // Lines of parity 1 have their texts above the frame and those of parity 0 below it, which
        // keeps the texts of neighbouring lines apart where their stations come close.
        if (row.lineParity == 1) {
            CreateText(row.heightGridText, x, l + 2 * T, true, false, T, kRbDetailsMiddleLeft);
            CreateText(row.distanceGridText, x, l, false, false, T, kRbDetailsBottomCentre);
        } else {
            CreateText(row.heightGridText, x, q, true, false, T, kRbDetailsMiddleRight);
            CreateText(row.distanceGridText, x, q - 7 * T, false, false, T, kRbDetailsTopCentre);
        }
    }
    return D;
}

// Works out a table in which every bending line starts a new pair of columns. Counts 5 and 12 with
// 10 rows per column have 5 and 8 spare cells, so 17 + 13 = 30 cells make 3 pairs: 6 columns and,
// with the header, 11 rows.
void RbDetails::TableSize(const std::vector<unsigned>& counts, std::size_t rowCount, int rowsPerColumn, int* columns,
                          int* tableRowCount) {
    // Never more rows than there is data for, and at least 1, which also keeps the divisions below
    // from dividing by zero.
    const long t = std::max<long>(1, std::min<long>(rowsPerColumn, static_cast<long>(rowCount)));
    long spare = 0;
    // A count that is an exact multiple of t adds a full t of spare cells, so such a line reserves
    // one pair more than FillTableCells uses.
    for (unsigned count : counts) spare += count < t ? t - count : t - static_cast<long>(count) % t;
    const long pairs = (static_cast<long>(rowCount) + spare + t - 1) / t;
    if (columns) *columns = static_cast<int>(2 * pairs);
    if (tableRowCount) *tableRowCount = static_cast<int>(t + 1);
}

void RbDetails::FillTableCells() {
    for (int j = 0; j < tableColumns; ++j)
        SHIP_TabnotSetCellText(j % 2 == 0 ? "Distance" : "Height", cells[0][static_cast<std::size_t>(j)]);
    const int t = tableRows - 1;
    int pair = 0, row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A new pair of columns starts when the current one is full or when the parity shows that
        // the next bending line begins. The row index excludes the header, hence the + 1 when
        // cells are addressed.
        if (i > 0 && (row >= t || rows[i].lineParity != rows[i - 1].lineParity)) {
            ++pair;
            row = 0;
        }
        // The spare columns leave room for every line; a table that would
        // still overflow is a fault of the sizes, not to be written past.
        if (2 * pair + 1 >= tableColumns || row + 1 >= tableRows)
            ERROR_raise(kRbDetailsSource, __LINE__, kRbDetailsNoTableNote, "Failed to create table note");
        const std::vector<tag_t>& line = cells[static_cast<std::size_t>(row + 1)];
        SHIP_TabnotSetCellText(rows[i].distanceTableText.c_str(), line[static_cast<std::size_t>(2 * pair)]);
        SHIP_TabnotSetCellText(rows[i].heightTableText.c_str(), line[static_cast<std::size_t>(2 * pair + 1)]);
        ++row;
    }
}

// Places the table directly below the diagram, fills it and returns twice the height the host
// reports. The sizes must be set before the note is made, as they give the cell grid that
// FillTableCells writes to.
double RbDetails::CreateTableNote(double diagramHeight) {
    if (rows.empty()) ERROR_raise(kRbDetailsSource, __LINE__, kRbDetailsTableEmpty, "Table is empty");
    TableSize(rowCounts, rows.size(), parms->GetNumberOfRows(), &tableColumns, &tableRows);

    const InverseBendingLines::Csys& c = beam->diagramCsys;
    const Math::Point3 origin = DiagramPoint(0, -diagramHeight);
    const double at[3] = {origin.x, origin.y, origin.z};
    RbDetailsTextGuard restore;
    CONTEXT_set_wcs_origin(at);
    CONTEXT_set_wcs_orientation(c.matrix);
    TABNOT_section_prefs_s sectionPrefs;
    // Negative settings become 0 here, whereas RbDetailsDisplay skips them.
    sectionPrefs.border_color = std::max(0, parms->GetTableTextColor());
    sectionPrefs.border_width = std::max(0, parms->GetTableTextWidth());
    TABNOT_cell_prefs_s cellPrefs;
    cellPrefs.text_height = std::max(0.0, parms->GetTableTextHeight());
    cellPrefs.text_color = std::max(0, parms->GetTableTextColor());
    cellPrefs.alignment = TABNOT_ALIGN_CENTER;
    tableNote = SHIP_CreateTabnot(origin, tableColumns, tableRows, 10.0, parms->GetTableTextHeight(), sectionPrefs,
                                  cellPrefs, cells);
    if (!tableNote) ERROR_raise(kRbDetailsSource, __LINE__, kRbDetailsNoTableNote, "Failed to create table note");
    const int count = SHIP_TabnotAskNumSections(tableNote);
    for (int i = 0; i < count; ++i) sections.push_back(SHIP_TabnotAskIthSection(tableNote, i));

    FillTableCells();
    for (tag_t section : sections)
        RbDetailsDisplay(section, parms->GetTableTextColor(), parms->GetGridFont(), parms->GetTableTextLayer(),
                         parms->GetTableTextWidth());
    // Asked after the cells are filled, so the height is that of the table with its texts in
    // place.
    const double K = 2 * SHIP_TabnotAskHeight(tableNote);
    if (VDE_convert_to_model_filter(tableNote)) VDE_convert_to_model(tableNote);
    TABNOT_display(tableNote);
    return K;
}

// Collects lines, texts, table sections and the splines that exist; the table note enters through
// its sections, not by its own tag. Without a name no set is made and the result is null.
tag_t RbDetails::UpdateReferenceSet(const char* name) {
    if (!name || !*name) return NULL_TAG;
    std::vector<tag_t> members = lines;
    members.insert(members.end(), texts.begin(), texts.end());
    members.insert(members.end(), sections.begin(), sections.end());
    for (tag_t spline : splines)
        if (spline) members.push_back(spline);
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return SHIP_UpdateReferenceSet(members, name, origin, identity);
}

void RbDetails::DeleteDrawn() {
    for (tag_t line : lines) RbDetailsDelete(line);
    for (tag_t text : texts) RbDetailsDelete(text);
    for (tag_t spline : splines) RbDetailsDelete(spline);
    if (tableNote && OBJ_is_alive(tableNote)) {
        // A note goes with its cells, sections and columns.
        for (int i = SHIP_TabnotAskNumSections(tableNote) - 1; i >= 0; --i) {
            const tag_t section = SHIP_TabnotAskIthSection(tableNote, i);
            for (tag_t cell : TABNOT_ask_cells(section)) RbDetailsDelete(cell);
            RbDetailsDelete(section);
        }
        for (int i = TABNOT_ask_num_columns(tableNote) - 1; i >= 0; --i)
            RbDetailsDelete(TABNOT_ask_column(tableNote, i));
        RbDetailsDelete(tableNote);
    }
    // The drawing steps only append to these lists, so emptying them here keeps tags of deleted
    // objects out of a later run.
    lines.clear();
    texts.clear();
    splines.clear();
    sections.clear();
    cells.clear();
    tableNote = NULL_TAG;
    tableColumns = tableRows = 0;
    referenceSet = NULL_TAG;
}

// Runs the steps in their fixed order: rows, diagram, table, reference set. Each needs the result
// of those before it, the table for instance the depth of the diagram. Returns 0, or the code of
// the error that stopped the run, with totalHeight then 0.
int RbDetails::Compute(double& totalHeight) {
    totalHeight = 0.0;
    int layer = 0;
    // Read before the work part may change and set back after the session guard has restored that
    // part, so both calls act on the same part. A value of 0 means no layer was read, and nothing
    // is set back.
    base_Layer_AskWork(&layer);
    int status = 0;
    {
        RbDetailsSessionGuard session;
        try {
            part = beam->profilePart;
            // Without a part on the beam, the current work part is the one drawn in.
            if (!part && CONTEXT_ask_work_part()) part = OM::OM_ask_object_tag(CONTEXT_ask_work_part());
            PART_part* drawing = PartOfTag(part);
            if (drawing && CONTEXT_ask_work_part() != drawing) CONTEXT_set_work_part_quiet(drawing);
            applyExtension = parms->AskApplyExtension();
            extension = 0.0;
            diagramLength = beam->MeasuringEvaluator().GetLength();
            if (applyExtension) {
                extension = parms->AskExtension();
                // The extension is added at both ends: a curve of 1000 with an extension of 50
                // gives a diagram 1100 long, with the profile running from 50 to 1050.
                diagramLength += 2 * extension;
            }
            ComputeTableRows();
            const double D = DrawDiagram();
            const double K = CreateTableNote(D);
            totalHeight = D + K;
            referenceSet = UpdateReferenceSet(parms->GetReferenceSetName());
        } catch (Error::Exception& e) {
            e.Acknowledge();
            status = e.askCode();
        }
        // Done inside the guard's block, while the part that was drawn in is still the work part.
        // An error during the deletion is acknowledged and dropped, so the code of the first
        // failure is the one returned.
        if (status) {
            // What was drawn so far goes now, whether or not an undo mark
            // surrounds the update: a failed run leaves no diagram behind.
            try {
                DeleteDrawn();
            } catch (Error::Exception& e) {
                e.Acknowledge();
            }
            totalHeight = 0.0;
        }
    }
    int now = 0;
    base_Layer_AskWork(&now);
    if (layer && now != layer) base_Layer_ChangeWork(layer);
    return status;
}

}  // namespace Ship
}  // namespace Vemo
