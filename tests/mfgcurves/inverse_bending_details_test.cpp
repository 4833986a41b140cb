// The shop drawing of the inverse bending lines, measured on what the part
// holds afterwards: the table note's size and cells, the diagram's lines at
// their places, its texts with their lettering, one spline per bending line
// through its rows, the label, the precisions of the printed values, the
// reference set of everything drawn, and a failing run that leaves nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "ship/no/ind/mfgcurves/Ship_RbDetails.h"
#include "vemo/commit_services.h"
#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/drafting_note.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_attribute.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/tabular_note.h"
#include "vemo/work_layer.h"

namespace inverse_bending_details_test {

using namespace Vemo;

// The diagram lies in the plane of a turned coordinate system: x along
// model y, y along model -x, at (1000, 2000, 300).
const double kDetailsOrigin[3] = {1000, 2000, 300};
const double kDetailsTurned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
const double kDetailsTextHeight = 5, kDetailsHeaderHeight = 7, kDetailsTableHeight = 4, kDetailsFaceHeight = 180;

// The start and end of a line object (mm).
struct DetailsLine {
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    explicit DetailsLine(tag_t line) {
        EVC_p_t ev = nullptr;
        EXPECT_EQ(0, EVC_initialize(line, &ev));
        double length = 0;
        if (ev) {
            EXPECT_EQ(0, EVC_ask_line_data(ev, start, end, &length));
            EVC_free(ev);
        }
    }
};

class InvbendDetails : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = ::testing::TempDir() + "invbend_details_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid()) +
                 ".prt";
        std::remove(m_path.c_str());
        m_part = PlateFx::NewPart(m_path);
        m_feature = Ship::InverseBendingLinesFactory::Create();
        m_feature->SetGridSpacing(Length("details_grid", "200"));
        m_feature->SetGridTextHeight(kDetailsTextHeight);
        m_feature->SetGridHeaderHeight(kDetailsHeaderHeight);
        m_feature->SetTableTextHeight(kDetailsTableHeight);
        m_feature->SetNumberOfRows(5);
        m_feature->SetGridTextPrecision(1);
        m_feature->SetTableTextPrecision(1);
        m_feature->SetReferenceSetName("bending diagram");
        m_feature->SetFrameLayer(30);
        m_feature->SetGridTextLayer(31);
        m_feature->SetGridHeaderLayer(32);
        m_feature->SetSplineLayer(33);
        m_feature->SetTableTextLayer(34);
        m_profile = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 180, 10); });
        Ship::SHIP_UTILS_SetAttributeValue(m_profile, "SA_SECTIONNO", UString("S12"));
        Ship::SHIP_UTILS_SetAttributeValue(m_profile, "SA_GROUPNUMBER", UString(""));
        Ship::SHIP_UTILS_SetAttributeValue(m_profile, "SA_POSITIONSNO", UString("P7"));
        Ship::InverseBendingLines::Csys csys{};
        for (int i = 0; i < 3; ++i) csys.origin[i] = kDetailsOrigin[i];
        for (int i = 0; i < 9; ++i) csys.matrix[i] = kDetailsTurned[i];
        m_beam = new Ship::RbBeam(m_part, m_feature, csys);
        m_beam->markingFaceHeight = kDetailsFaceHeight;
        m_beam->profileBody = m_profile;
        m_beam->profilePart = OM::OM_ask_object_tag(m_part);
        const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0};
        m_base = CURVE_create_line(a, b);
        EXPECT_TRUE(m_beam->baseEvaluator.Initialize(m_base));
    }
    void TearDown() override {
        delete m_beam;
        PART_close_all();
        std::remove(m_path.c_str());
    }
    EXP_expression* Length(const char* name, const char* value) {
        return EXP_create_exp(OM::OM_ask_object_tag(m_part), name, value, "mm");
    }
    // A straight bending line from (x0, h0) to (x1, h1) above the base.
    void AddLine(double x0, double h0, double x1, double h1) {
        const double s[3] = {x0, h0, 0}, e[3] = {x1, h1, 0};
        m_beam->bendingLines.push_back(CURVE_create_line(s, e));
    }
    // The model point of the diagram point (x, y).
    static std::vector<double> Model(double x, double y) {
        std::vector<double> p(3);
        for (int k = 0; k < 3; ++k) p[k] = kDetailsOrigin[k] + x * kDetailsTurned[k] + y * kDetailsTurned[3 + k];
        return p;
    }
    static void ExpectAt(const double* actual, double x, double y, const std::string& what) {
        const std::vector<double> p = Model(x, y);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], actual[k], 1e-6) << what << " " << k;
    }
    // Levels of the diagram for the longest height text of nh characters.
    static double TopLine(std::size_t nh) {
        return -kDetailsFaceHeight / 4 - static_cast<double>(nh) * kDetailsTextHeight - kDetailsTextHeight;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    Ship::InverseBendingLines* m_feature = nullptr;
    Ship::RbBeam* m_beam = nullptr;
    tag_t m_profile = NULL_TAG, m_base = NULL_TAG;
};

// Spare rows leave the rest of each line's last column empty, a full
// column a whole one: lines of 3, 5 and 7 rows at 5 a column take 10
// columns (the last pair empty) and 6 rows with the header.
TEST_F(InvbendDetails, TableSizeLeavesEachLineItsOwnColumns) {
    const struct {
        std::vector<unsigned> counts;
        int perColumn, columns, rows;
    } cases[] = {{{3, 5, 7}, 5, 10, 6}, {{2}, 10, 4, 3}, {{4, 4}, 0, 20, 2}, {{6}, 3, 6, 4}};
    for (const auto& c : cases) {
        std::size_t total = 0;
        for (unsigned n : c.counts) total += n;
        int columns = 0, rows = 0;
        Ship::RbDetails::TableSize(c.counts, total, c.perColumn, &columns, &rows);
        EXPECT_EQ(c.columns, columns) << c.counts.size() << " lines at " << c.perColumn;
        EXPECT_EQ(c.rows, rows) << c.counts.size() << " lines at " << c.perColumn;
    }
}

// The note of lines of 3, 5 and 7 rows: headers over every pair, each
// line from the top of a new pair, the seven-row line running on into the
// next pair, the last pair empty; placed at the diagram's foot.
TEST_F(InvbendDetails, TableNoteFillsColumnPairsLineByLine) {
    Ship::RbDetails details(m_feature, m_beam);
    const unsigned counts[3] = {3, 5, 7};
    for (unsigned line = 0; line < 3; ++line) {
        for (unsigned i = 0; i < counts[line]; ++i) {
            Ship::RbTable row;
            row.lineParity = static_cast<unsigned char>(line % 2);
            row.distanceTableText = std::to_string(line) + "d" + std::to_string(i);
            row.heightTableText = std::to_string(line) + "h" + std::to_string(i);
            details.rows.push_back(row);
        }
        details.rowCounts.push_back(counts[line]);
    }
    const double K = details.CreateTableNote(300);
    EXPECT_EQ(10, details.tableColumns);
    EXPECT_EQ(6, details.tableRows);
    const std::vector<tag_t> notes = TABNOT_ask_notes(m_part);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(10, TABNOT_ask_num_columns(notes[0]));
    EXPECT_EQ(6, TABNOT_ask_num_sections(notes[0]));
    EXPECT_DOUBLE_EQ(2 * 6 * kDetailsTableHeight, K);
    double origin[3];
    TABNOT_ask_origin(notes[0], origin);
    ExpectAt(origin, 0, -300, "note origin");
    ASSERT_EQ(6u, details.sections.size());
    EXPECT_EQ(TABNOT_ask_section(notes[0], 0), details.sections[0]);
    auto text = [&](int row, int column) {
        return TABNOT_ask_cell_text(TABNOT_ask_cell_at(notes[0], row, column)).str();
    };
    for (int j = 0; j < 10; ++j) EXPECT_EQ(j % 2 == 0 ? "Distance" : "Height", text(0, j)) << j;
    const struct {
        int row, pair;
        const char *distance, *height;
    } cells[] = {{1, 0, "0d0", "0h0"}, {3, 0, "0d2", "0h2"}, {4, 0, "", ""},      {1, 1, "1d0", "1h0"},
                 {5, 1, "1d4", "1h4"}, {1, 2, "2d0", "2h0"}, {5, 2, "2d4", "2h4"}, {1, 3, "2d5", "2h5"},
                 {2, 3, "2d6", "2h6"}, {3, 3, "", ""},       {1, 4, "", ""}};
    for (const auto& c : cells) {
        EXPECT_EQ(c.distance, text(c.row, 2 * c.pair)) << c.row << " " << c.pair;
        EXPECT_EQ(c.height, text(c.row, 2 * c.pair + 1)) << c.row << " " << c.pair;
    }
    // What the cells show is what they hold: the note was displayed.
    EXPECT_EQ("2d6", TABNOT_ask_cell_display_text(TABNOT_ask_cell_at(notes[0], 2, 6)).str());
    EXPECT_TRUE(TABNOT_ask_changed_cells(notes[0]).empty());
}

// A line of two rows is refined at its chord's middle until it has four
// points, each measured on the bending line; one whose chord is too short
// to split gets no spline, and a line without rows gets a 0 at the end.
TEST_F(InvbendDetails, TwoRowLineIsRefinedToFourPointsElseNoSpline) {
    AddLine(300, 40, 700, 120);
    Ship::RbDetails details(m_feature, m_beam);
    auto row = [](double distance, double height, double parameter, tag_t curve, unsigned char parity) {
        Ship::RbTable r;
        r.distance = distance;
        r.height = height;
        r.parameter = parameter;
        r.curve = curve;
        r.lineParity = parity;
        return r;
    };
    const tag_t line = m_beam->bendingLines[0];
    details.rows = {row(500, 60, 0.5, line, 0), row(500.05, 60, 0.50005, line, 0), row(300, 40, 0.3, line, 1),
                    row(700, 120, 0.7, line, 1)};
    details.rowCounts = {2, 2, 0};
    const double baseY = -100;
    details.CreateDiagramSplines(baseY);
    ASSERT_EQ(3u, details.splines.size());
    EXPECT_EQ(NULL_TAG, details.splines[0]);
    EXPECT_EQ(NULL_TAG, details.splines[2]);
    ASSERT_NE(NULL_TAG, details.splines[1]);
    // The two inserted points lie at 400 (the middle of the longer half
    // after the first split at 500) and 500 on the line's heights.
    EVC_p_t ev = nullptr;
    ASSERT_EQ(0, EVC_initialize(details.splines[1], &ev));
    for (double x : {300.0, 400.0, 500.0, 700.0}) {
        const double h = 40 + 80 * (x - 300) / 400;
        const std::vector<double> p = Model(x, baseY + h);
        double t = 0, at[3];
        ASSERT_EQ(0, EVC_ask_closest_point(ev, p.data(), &t, at));
        EXPECT_NEAR(0.0, std::hypot(at[0] - p[0], at[1] - p[1], at[2] - p[2]), 1e-6) << x;
    }
    EVC_free(ev);
    EXPECT_EQ(33, PART_ask_layer(details.splines[1]));
}

// A whole run over a base of 1000: two bending lines, the frame, station
// lines and value texts at their places in the turned plane, the label of
// the profile without group number, the table below, everything in the
// reference set, as the reopened part holds them.
TEST_F(InvbendDetails, DiagramObjectsStandWhereTheRowsSayAndStayInTheReferenceSet) {
    AddLine(100, 50, 900, 82);
    AddLine(150, 120, 850, 120);
    Ship::RbDetails details(m_feature, m_beam);
    double total = 0;
    ASSERT_EQ(0, details.Compute(total));
    ASSERT_EQ(2u, details.rowCounts.size());
    ASSERT_EQ(2u, details.splines.size());
    EXPECT_NE(NULL_TAG, details.splines[0]);
    EXPECT_NE(NULL_TAG, details.splines[1]);
    EXPECT_EQ(OM::OM_ask_object_tag(m_part), details.part);

    // Levels: the longest height text is "120" (3 characters).
    const double T = kDetailsTextHeight, H = kDetailsFaceHeight;
    const double l = -H / 4 - 3 * T, m = TopLine(3), o = m - H, q = o - T;
    const double D = (3 + 4) * T - q;  // longest distance text "900"
    EXPECT_NEAR(D + 2 * details.tableRows * kDetailsTableHeight, total, 1e-9);
    const double Ld = 1000;
    const struct {
        double x1, y1, x2, y2;
    } frame[] = {{0, o, Ld, o}, {0, o, 0, m}, {0, m, Ld, m}, {Ld, o, Ld, m}};
    ASSERT_EQ(4 + details.rows.size(), details.lines.size());
    for (std::size_t i = 0; i < 4; ++i) {
        DetailsLine line(details.lines[i]);
        ExpectAt(line.start, frame[i].x1, frame[i].y1, "frame start " + std::to_string(i));
        ExpectAt(line.end, frame[i].x2, frame[i].y2, "frame end " + std::to_string(i));
        EXPECT_EQ(30, PART_ask_layer(details.lines[i]));
    }
    for (std::size_t r = 0; r < details.rows.size(); ++r) {
        DetailsLine station(details.lines[4 + r]);
        const Ship::RbTable& row = details.rows[r];
        ExpectAt(station.start, row.distance, o, "station start " + std::to_string(r));
        ExpectAt(station.end, row.distance, o + row.height, "station end " + std::to_string(r));
    }

    // The label first, then per row its height and distance text.
    ASSERT_EQ(1 + 2 * details.rows.size(), details.texts.size());
    EXPECT_EQ(std::vector<std::string>{"S12_XXX_P7"}, DRAFT_ask_note_lines(details.texts[0]));
    EXPECT_EQ(kDetailsHeaderHeight, DRAFT_ask_note_lettering(details.texts[0]).char_size);
    EXPECT_EQ(32, PART_ask_layer(details.texts[0]));
    double at[3];
    DRAFT_ask_note_origin(details.texts[0], at);
    ExpectAt(at, 0, -H / 4 - T, "label");
    const double pi = std::acos(-1.0);
    for (std::size_t r = 0; r < details.rows.size(); ++r) {
        const Ship::RbTable& row = details.rows[r];
        const tag_t height = details.texts[1 + 2 * r], distance = details.texts[2 + 2 * r];
        EXPECT_EQ(std::vector<std::string>{row.heightGridText}, DRAFT_ask_note_lines(height));
        EXPECT_EQ(std::vector<std::string>{row.distanceGridText}, DRAFT_ask_note_lines(distance));
        const DRAFT_lettering_s h = DRAFT_ask_note_lettering(height), d = DRAFT_ask_note_lettering(distance);
        EXPECT_NEAR(pi / 2, h.text_angle, 1e-12);
        EXPECT_EQ(0.0, d.text_angle);
        EXPECT_EQ(T, h.char_size);
        EXPECT_EQ(row.lineParity ? 4 : 6, h.alignment) << r;
        EXPECT_EQ(row.lineParity ? 8 : 2, d.alignment) << r;
        DRAFT_ask_note_origin(height, at);
        ExpectAt(at, row.distance, row.lineParity ? l + 2 * T : q, "height text " + std::to_string(r));
        DRAFT_ask_note_origin(distance, at);
        ExpectAt(at, row.distance, row.lineParity ? l : q - 7 * T, "distance text " + std::to_string(r));
        double m9[9];
        DRAFT_ask_note_orientation(distance, m9);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(kDetailsTurned[k], m9[k]);
        EXPECT_EQ(31, PART_ask_layer(distance));
    }
    // The bending lines on the profile take the splines' display.
    EXPECT_EQ(33, PART_ask_layer(m_beam->bendingLines[0]));

    std::vector<tag_t> drawn = details.lines;
    drawn.insert(drawn.end(), details.texts.begin(), details.texts.end());
    drawn.insert(drawn.end(), details.sections.begin(), details.sections.end());
    drawn.insert(drawn.end(), details.splines.begin(), details.splines.end());
    EXPECT_EQ(drawn, REFSET_ask_members(details.referenceSet));
    const std::size_t texts = details.texts.size();
    PART_save(m_part);
    PART_close_all();
    PART_part* reopened = PART_open(m_path);
    ASSERT_NE(nullptr, reopened);
    const tag_t set = OCC_find_ref_set_by_name(reopened, "BENDING DIAGRAM");
    ASSERT_NE(NULL_TAG, set);
    EXPECT_EQ(drawn.size(), REFSET_ask_members(set).size());
    EXPECT_EQ(texts, DRAFT_ask_notes(reopened).size());
    EXPECT_EQ(1u, TABNOT_ask_notes(reopened).size());
}

// The extension adds its length at both ends and marks where the profile
// ends with dotted lines; the printed distances start after it.
TEST_F(InvbendDetails, ExtensionWidensTheFrameAndShiftsTheStations) {
    m_feature->SetExtension(Length("details_extension", "50"));
    // The feature's update decides this before the engine runs.
    OM::OM_set_logical(m_feature, Ship::InverseBendingLines::m_applyExtensionAttId, true);
    AddLine(100, 50, 900, 82);
    Ship::RbDetails details(m_feature, m_beam);
    double total = 0;
    ASSERT_EQ(0, details.Compute(total));
    EXPECT_DOUBLE_EQ(1100.0, details.diagramLength);
    const double m = TopLine(2), o = m - kDetailsFaceHeight;  // heights "50" .. "82"
    ASSERT_LE(6u, details.lines.size());
    DetailsLine right(details.lines[3]), left(details.lines[4]), end(details.lines[5]);
    ExpectAt(right.start, 1100, o, "right");
    ExpectAt(left.start, 50, m, "extension start");
    ExpectAt(left.end, 50, o, "extension start");
    ExpectAt(end.start, 1050, m, "extension end");
    EXPECT_EQ(5, DISPLAY_ask_line_font(details.lines[4]));
    EXPECT_EQ(5, DISPLAY_ask_line_font(details.lines[5]));
    DetailsLine first(details.lines[6]);
    ExpectAt(first.start, 150, o, "first station");
    EXPECT_EQ("150", details.rows[0].distanceGridText);
    EXPECT_EQ(std::vector<std::string>{"150"}, DRAFT_ask_note_lines(details.texts[2]));
}

// Precisions clamp to 1..6 decimals; trailing zeroes go unless kept, in the
// diagram's texts and the table's cells alike.
TEST_F(InvbendDetails, PrecisionsClampToOneToSixDecimals) {
    const struct {
        int precision;
        bool keep;
        const char* distance;
    } cases[] = {{9, true, "200.000000"}, {0, true, "200.0"}, {0, false, "200"}, {3, true, "200.000"}};
    AddLine(100, 50, 900, 82);
    for (const auto& c : cases) {
        m_feature->SetGridTextPrecision(c.precision);
        m_feature->SetGridTextKeepTrailingZeroes(c.keep);
        m_feature->SetTableTextPrecision(c.precision);
        m_feature->SetTableTextKeepTrailingZeroes(c.keep);
        Ship::RbDetails details(m_feature, m_beam);
        double total = 0;
        ASSERT_EQ(0, details.Compute(total)) << c.precision;
        ASSERT_LE(2u, details.rows.size());
        EXPECT_EQ(std::vector<std::string>{c.distance}, DRAFT_ask_note_lines(details.texts[4])) << c.precision;
        EXPECT_EQ(c.distance, TABNOT_ask_cell_text(details.cells[2][0]).str()) << c.precision;
    }
}

// A run that cannot make its table leaves nothing drawn: no notes, no
// table, no lines beyond the engine's own, empty lists; the work layer,
// coordinate system and lettering preferences are as before.
TEST_F(InvbendDetails, FailingRunLeavesNothingDrawn) {
    // A line across the base measures no distance: no rows, no table.
    AddLine(500, 20, 500, 150);
    const std::size_t curvesBefore = OBJ_ask_objects_of_type(m_part, OBJ_TYPE_LINE).size();
    base_Layer_ChangeWork(7);
    DRF_lettering_prefs_s before;
    DRF_ask_lettering_preferences(&before);
    double wcs[3];
    CONTEXT_ask_wcs_origin(wcs);
    Ship::RbDetails details(m_feature, m_beam);
    double total = -1;
    EXPECT_EQ(672271, details.Compute(total));
    EXPECT_TRUE(ERROR_has_message(672271));
    EXPECT_EQ(0.0, total);
    EXPECT_TRUE(DRAFT_ask_notes(m_part).empty());
    EXPECT_TRUE(TABNOT_ask_notes(m_part).empty());
    EXPECT_EQ(curvesBefore, OBJ_ask_objects_of_type(m_part, OBJ_TYPE_LINE).size());
    EXPECT_TRUE(details.lines.empty());
    EXPECT_TRUE(details.texts.empty());
    EXPECT_TRUE(details.sections.empty());
    EXPECT_EQ(NULL_TAG, OCC_find_ref_set_by_name(m_part, "BENDING DIAGRAM"));
    int layer = 0;
    base_Layer_AskWork(&layer);
    EXPECT_EQ(7, layer);
    DRF_lettering_prefs_s after;
    DRF_ask_lettering_preferences(&after);
    EXPECT_EQ(before.alignment, after.alignment);
    EXPECT_EQ(before.char_size, after.char_size);
    double now[3];
    CONTEXT_ask_wcs_origin(now);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(wcs[k], now[k]);
}

}  // namespace inverse_bending_details_test
