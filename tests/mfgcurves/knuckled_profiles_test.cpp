// Knuckled-profile diagrams: flat bars broken at straight knuckles (host
// extrusions of their plan outline, marked as brake-pressed profiles) drawn
// through the knuckled profiles builder; the saved part reopened and its
// lines, texts and tables measured. Also the tool's settings, the stacking
// of diagrams of several profiles, the deletion of earlier diagrams, failing
// profiles and commits, and the builder run by the command-line host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "diagram_drawn.h"
#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_KnuckledProfilesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"
#include "ship/no/ind/mfgcurves/Ship_KpDetails.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/display_suppression.h"
#include "vemo/drafting_note.h"
#include "vemo/env.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/listwin.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/nat.h"
#include "vemo/occurrence.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/tabular_note.h"

namespace knuckled_profiles_test {

using namespace Vemo;
using Builder = ShipJA::KnuckledProfilesBuilder;

const double kKnuckleDegree = M_PI / 180;

// What the tool logged through a server of the test's own.
std::vector<std::string> g_knuckledLines;
int knuckledCapture(const char* format, ...) {
    char buf[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_knuckledLines.emplace_back(buf);
    return 1;
}
const Ship::LogServer kKnuckledServer = {nullptr, knuckledCapture, nullptr};

bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

using SteelFx::KnuckledBar;
using SteelFx::KnuckledRun;
using SteelFx::MakeKnuckledBar;

using DrawnText = DiagramDrawn::Text;

class KnuckledFx : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = ::testing::TempDir() + "knuckled_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid()) +
                 ".prt";
        std::remove(m_path.c_str());
        KEELFORM_init_zanqkun();
        // As after the module was loaded: the settings not read yet.
        Ship::KNUCKLED_PROFILES_get_settings() = Ship::KnuckledProfilesSettings();
        m_part = PlateFx::NewPart(m_path);
        g_knuckledLines.clear();
        ListWin::Clear();
    }
    void TearDown() override {
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Line_Color", "65");
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Angle_Towards", "DS");
        DISP_set_suppression_level(0);
        Ship::KNUCKLED_PROFILES_get_class_mutator()->SetLogServer(nullptr);
        Ship::KNUCKLED_PROFILES_get_class_mutator()->Clear();
        Ship::KNUCKLED_PROFILES_get_settings() = Ship::KnuckledProfilesSettings();
        PART_close_all();
        std::remove(m_path.c_str());
    }

    // A builder whose diagrams start at the point, with the offset, rows and
    // delete flag given.
    Builder* NewBuilder(const double origin[3], double offset = 100, int rows = 10, bool deletePrevious = true) {
        Builder* b = ShipJA::KnuckledProfilesBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
        DiagramDrawn::Place(b->GetTabNoteGroup(), origin, offset, rows, deletePrevious);
        return b;
    }
    static int Commit(Builder* b) { return PlateFx::CodeOf([&] { JAX_commit_builder(b); }); }

    void SaveAndReopen() {
        m_part = DiagramDrawn::SaveAndReopen(m_part, m_path);
        ASSERT_TRUE(m_part);
    }
    std::vector<tag_t> Marked(int type, const char* mark) const { return DiagramDrawn::Marked(m_part, type, mark); }
    std::vector<DrawnText> Texts() const { return DiagramDrawn::Texts(m_part, Ship::KP_TEXT_MARK); }
    const DrawnText* FindText(const std::vector<DrawnText>& texts, const std::string& text, double x, double y) const {
        return DiagramDrawn::FindText(texts, text, x, y);
    }
    // The tabular notes of the part drawn by the tool (through their marked
    // sections), each as rows of cell texts.
    std::vector<std::vector<std::vector<std::string>>> Tables() const {
        return DiagramDrawn::Tables(m_part, Ship::KP_TABLE_MARK);
    }

    // Knuckled bars of the heights, each in a new part of its own added to
    // the work part as a component; the parts' paths.
    std::vector<std::string> AddBarMembers(const std::vector<double>& heights, const char* stem) {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            paths.push_back(::testing::TempDir() + stem + std::to_string(i) + "_" + std::to_string(::getpid()) +
                            ".prt");
            std::remove(paths.back().c_str());
            PART_part* member = PlateFx::NewPart(paths.back());
            EXPECT_TRUE(MakeKnuckledBar(KnuckledRun(10), heights[i]).body);
            PART_save(member);
            CONTEXT_set_work_part(m_part);
            EXPECT_TRUE(ASSY_create_component(m_part, PART_ask_name(member).utf8_str(), nullptr));
        }
        return paths;
    }
    PART_part* Member(const std::string& path) const {
        for (PART_part* p : ASSY_ask_child_parts(m_part))
            if (PART_ask_filename_of_part(p) == path) return p;
        return nullptr;
    }
    // The levels (y) of the diagram titles in the part.
    static std::vector<double> TitleLevels(PART_part* part) {
        std::vector<double> levels;
        for (tag_t note : OBJ_ask_objects_of_type(part, DRAFT_NOTE_OBJECT_TYPE)) {
            const std::vector<std::string> lines = DRAFT_ask_note_lines(note);
            double at[3];
            DRAFT_ask_note_origin(note, at);
            if (!lines.empty() && lines[0] == "S7_XXX_P3") levels.push_back(at[1]);
        }
        return levels;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
};

// The bar with a 10 degree knuckle towards its molding side, and its mirror
// (the knuckle turned away from it): stations at 0, 1000 and 1800 on both
// lines, the knuckle's angle 170 with the towards or the away suffix, the
// title, lines, texts and table where the diagram's levels put them in the
// tab-note coordinate system, all marked and in the reference set; the part
// reopened.
TEST_F(KnuckledFx, TheDiagramOfABarWithOneKnuckleReopensWithItsStationsAnglesAndTable) {
    struct Case {
        const char* name;
        double turn;
        const char* angle;
    } cases[] = {{"towards", 10, "170.00<$s>DS"}, {"mirror", -10, "170.00<$s>AS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        std::remove(m_path.c_str());
        m_part = PlateFx::NewPart(m_path);
        const KnuckledBar bar = MakeKnuckledBar(KnuckledRun(c.turn));
        ASSERT_TRUE(bar.body);
        ASSERT_EQ(2u, bar.molding.size());
        const double origin[3] = {100, 2000, 50};
        Builder* b = NewBuilder(origin);
        EXPECT_EQ(0, Commit(b));
        JAX_destroy_builder(b);
        SaveAndReopen();

        // Levels of the diagram (metric part: text height 20, first face 200
        // high): top texts at -190, top line -210, base line -410, base
        // texts -430, title -70; the table below the sketch height 570.
        const std::vector<DrawnText> texts = Texts();
        ASSERT_EQ(7u, texts.size());
        const DrawnText* title = FindText(texts, "S7_XXX_P3", 100, 2000 - 70);
        ASSERT_TRUE(title);
        EXPECT_EQ(7, title->alignment);
        EXPECT_NEAR(20.0, title->size, 1e-9);
        for (double d : {0.0, 1000.0, 1800.0}) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", d);
            const DrawnText* top = FindText(texts, text, 100 + d, 2000 - 190);
            const DrawnText* base = FindText(texts, text, 100 + d, 2000 - 430);
            ASSERT_TRUE(top && base) << text;
            EXPECT_EQ(4, top->alignment);
            EXPECT_EQ(6, base->alignment);
            EXPECT_NEAR(M_PI / 2, top->angle, 1e-9);
            EXPECT_DOUBLE_EQ(top->origin[2], 50);
        }
        std::vector<std::array<double, 4>> lines;
        for (tag_t line : Marked(OBJ_TYPE_LINE, Ship::KP_LINE_MARK)) {
            double s[3], e[3];
            ASSERT_TRUE(CURVE_ask_line_ends(line, s, e));
            lines.push_back({s[0] - 100, s[1] - 2000, e[0] - 100, e[1] - 2000});
            EXPECT_EQ(65, DISPLAY_ask_color(line));
            EXPECT_EQ(100, PART_ask_layer(line));
        }
        std::sort(lines.begin(), lines.end());
        const std::vector<std::array<double, 4>> expected = {{0, -410, 1800, -410}, {0, -210, 0, -410},
                                                             {0, -210, 1800, -210}, {1000, -210, 1000, -410},
                                                             {1800, -210, 1800, -410}};
        ASSERT_EQ(expected.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(expected[i][k], lines[i][k], 0.01) << i << " " << k;

        const auto tables = Tables();
        ASSERT_EQ(1u, tables.size());
        const std::vector<std::vector<std::string>> table = {
            {"", "Distance Base", "", "Distance Top", "Knuckle Angle"},
            {"L1", "1000.000", "L1", "1000.000", c.angle},
            {"L2", "1800.000", "L2", "1800.000", ""}};
        EXPECT_EQ(table, tables[0]);
        const tag_t section = Marked(TABNOT_OBJECT_TYPE, Ship::KP_TABLE_MARK).front();
        double at[3];
        TABNOT_ask_origin(TABNOT_ask_note_of_section(section), at);
        EXPECT_NEAR(100, at[0], 0.01);
        EXPECT_NEAR(2000 - 570, at[1], 0.01);
        EXPECT_EQ(61, DISPLAY_ask_color(section)) << "table line colour";
        EXPECT_EQ(4, DISPLAY_ask_line_font(section));
        EXPECT_EQ(1, DISPLAY_ask_line_width(TABNOT_ask_cell_at(TABNOT_ask_note_of_section(section), 1, 1)))
            << "table text width";

        const tag_t set = OCC_find_ref_set_by_name(m_part, "KNUCKLEDPROFILE");
        ASSERT_TRUE(set);
        EXPECT_EQ(5u + 7u + 3u, REFSET_ask_members(set).size());
    }
}

// Three bars in three parts of an assembly, of heights 200, 300 and 250:
// each diagram starts below the one before by its height and the offset.
// The second run with the delete flag leaves one run's diagram in each part.
TEST_F(KnuckledFx, DiagramsOfSeveralProfilesStackDownwardsAndARerunReplacesThem) {
    const double heights[] = {200, 300, 250};
    const std::vector<std::string> paths = AddBarMembers({200, 300, 250}, "knuckled_member");
    const double origin[3] = {0, 0, 0};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Builder* b = NewBuilder(origin, 40);
        EXPECT_EQ(3u, Ship::KNUCKLED_PROFILES_get_class_mutator()->GetProfileBodies().size());
        EXPECT_EQ(0, Commit(b));
        JAX_destroy_builder(b);
    }
    // The diagram's height: the sketch (7 + 7 + 2) text heights and 1.25
    // of the first face's height, and twice the table's three rows of 15.
    double top = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        PART_part* member = Member(paths[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(member);
        const std::vector<double> titles = TitleLevels(member);
        ASSERT_EQ(1u, titles.size()) << "the first run's diagram is gone";
        const double m = heights[i];
        EXPECT_NEAR(top - m / 4 - 20, titles[0], 0.01);
        const tag_t set = OCC_find_ref_set_by_name(member, "KNUCKLEDPROFILE");
        ASSERT_TRUE(set);
        EXPECT_EQ(15u, REFSET_ask_members(set).size());
        top -= 16 * 20 + 1.25 * m + 2 * 3 * 15 + 40;
    }
    for (const std::string& p : paths) std::remove(p.c_str());
}

// A bar of one face has no knuckle; a bar of twelve faces in groups of five
// rows; the angle's precision follows the table's.
TEST_F(KnuckledFx, TablesSpreadStationsOverColumnGroupsAndDeriveTheAnglePrecision) {
    int columns = 0, rows = 0;
    Ship::KpDetails::TableSize(12, 5, &columns, &rows);
    EXPECT_EQ(15, columns);
    EXPECT_EQ(6, rows);
    Ship::KpDetails::TableSize(7, 10, &columns, &rows);
    EXPECT_EQ(5, columns);
    EXPECT_EQ(8, rows);

    Ship::KpStation away;
    away.knuckleAngle = 170.123456;
    away.bentAway = true;
    const struct {
        int precision;
        const char* text;
    } precisions[] = {{3, "170.12<$s>AS"}, {0, "170.1<$s>AS"}, {-2, "170.1<$s>AS"}, {2, "170.12<$s>AS"},
                      {6, "170.12346<$s>AS"}, {9, "170.12346<$s>AS"}};
    for (const auto& p : precisions)
        EXPECT_EQ(p.text, Ship::KpDetails::FormatAngle(away, p.precision, true, "AS", "DS")) << p.precision;

    // Twelve faces of 100, turning by 10 degrees alternately to either side.
    std::vector<std::array<double, 2>> run = {{0, 0}};
    double heading = 0;
    for (int i = 0; i < 12; ++i) {
        heading += (i == 0 ? 0 : (i % 2 ? 10 : -10)) * kKnuckleDegree;
        run.push_back({run.back()[0] + 100 * std::cos(heading), run.back()[1] + 100 * std::sin(heading)});
    }
    ASSERT_TRUE(MakeKnuckledBar(run).body);
    const double origin[3] = {0, 0, 0};
    Builder* b = NewBuilder(origin, 100, 5);
    EXPECT_EQ(0, Commit(b));
    JAX_destroy_builder(b);
    auto tables = Tables();
    ASSERT_EQ(1u, tables.size());
    ASSERT_EQ(6u, tables[0].size());
    ASSERT_EQ(15u, tables[0][0].size());
    EXPECT_EQ("L6", tables[0][1][5]);
    EXPECT_EQ("600.000", tables[0][1][6]);
    EXPECT_EQ("L12", tables[0][2][10]);
    EXPECT_EQ("", tables[0][2][14]) << "the last station has no angle";
    EXPECT_EQ("170.00<$s>", tables[0][1][9].substr(0, 10));

    // One straight face: one row, L1 at its end, no angle.
    PART_close_all();
    std::remove(m_path.c_str());
    m_part = PlateFx::NewPart(m_path);
    ASSERT_TRUE(MakeKnuckledBar({{0, 0}, {1000, 0}}).body);
    b = NewBuilder(origin);
    EXPECT_EQ(0, Commit(b));
    JAX_destroy_builder(b);
    tables = Tables();
    ASSERT_EQ(1u, tables.size());
    const std::vector<std::vector<std::string>> one = {
        {"", "Distance Base", "", "Distance Top", "Knuckle Angle"}, {"L1", "1000.000", "L1", "1000.000", ""}};
    EXPECT_EQ(one, tables[0]);
}

// Settings: read once after load through the checked accessors; metric and
// inch values by the work part's units; one bad default logged while the
// others are still read, and the tool uninitialised until the next load.
TEST_F(KnuckledFx, SettingsAreReadOnceAndABadDefaultLeavesTheToolUninitialised) {
    Ship::KnuckledProfiles* tool = Ship::KNUCKLED_PROFILES_get_class_mutator();
    ASSERT_TRUE(tool->Initialize(&kKnuckledServer));
    EXPECT_TRUE(tool->IsInitialized());
    EXPECT_EQ(100.0, tool->GetBlockOffset());
    EXPECT_EQ(10, tool->GetNumberOfRows());
    const Ship::KnuckledProfilesSettings& s = Ship::KNUCKLED_PROFILES_get_settings();
    EXPECT_EQ(20.0, s.sketchTextHeightMetric);
    EXPECT_EQ(15.0, s.tableTextHeightMetric);
    EXPECT_EQ("STRAIGHTBRAKE", s.formedForm);
    const std::string inch = ::testing::TempDir() + "knuckled_inch_" + std::to_string(::getpid()) + ".prt";
    CONTEXT_set_work_part(PART_create_part(inch.c_str(), PART_UNITS_ENGLISH));
    tool->Clear();
    EXPECT_EQ(4.0, tool->GetBlockOffset()) << "inch part";
    EXPECT_EQ(0.8, s.sketchTextHeightEnglish);
    EXPECT_EQ(0.6, s.tableTextHeightEnglish);
    CONTEXT_set_work_part(nullptr);
    tool->Clear();
    EXPECT_EQ(4.0, tool->GetBlockOffset()) << "no work part";
    std::remove(inch.c_str());

    PMAN_set_builtin("PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Line_Color", "0");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Angle_Towards", "TW");
    Ship::KNUCKLED_PROFILES_get_settings() = Ship::KnuckledProfilesSettings();
    g_knuckledLines.clear();
    EXPECT_FALSE(tool->Initialize(&kKnuckledServer));
    EXPECT_TRUE(Logged(g_knuckledLines, "PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Line_Color"));
    EXPECT_EQ(1u, g_knuckledLines.size()) << "one line for the one bad key";
    EXPECT_EQ("TW", s.angleTowardsSuffix) << "the keys after it are read";
    g_knuckledLines.clear();
    EXPECT_FALSE(tool->Initialize(&kKnuckledServer));
    EXPECT_TRUE(g_knuckledLines.empty()) << "not read again";
    EXPECT_EQ(4.0, tool->GetBlockOffset());
    EXPECT_EQ(Ship::KNUCKLED_PROFILES_get_class_mutator()->IsInitialized(), false);

    // A builder cannot be made on a tool without settings.
    EXPECT_EQ(3685055, PlateFx::CodeOf([&] {
                  ShipJA::KnuckledProfilesBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
              }));
}

// The bodies the tool takes: brake-pressed by "SA_FORM" in any case, one per
// part; none: a commit draws nothing and succeeds.
TEST_F(KnuckledFx, OnlyBrakePressedProfilesAreFoundAndNoneDrawsNothing) {
    const double origin[3] = {0, 0, 0};
    ASSERT_TRUE(MakeKnuckledBar(KnuckledRun(10), 200, 12, "CURVED").body);
    Builder* b = NewBuilder(origin);
    EXPECT_FALSE(Ship::KNUCKLED_PROFILES_get_class_mutator()->HasSomeProfileBody());
    EXPECT_EQ(0, Commit(b));
    JAX_destroy_builder(b);
    EXPECT_TRUE(Marked(OBJ_TYPE_LINE, Ship::KP_LINE_MARK).empty());
    EXPECT_TRUE(Marked(DRAFT_NOTE_OBJECT_TYPE, Ship::KP_TEXT_MARK).empty());
}

// Commits that cannot draw: no insertion point (also for a builder made on
// a feature record, whose tab-note group exists too), and a profile that
// cannot be prepared: its messages carry the profile's label as it is (a
// "%" in its name or file prints as itself), the commit reports the failure
// of all profiles; the display-suppression level is back after each.
TEST_F(KnuckledFx, FailingCommitsReportTheirCodesAndLeaveTheDisplayAsItWas) {
    PART_close_all();
    m_path = ::testing::TempDir() + "knuckled_100%d_" + std::to_string(::getpid()) + ".prt";
    std::remove(m_path.c_str());
    m_part = PlateFx::NewPart(m_path);
    const KnuckledBar bar = MakeKnuckledBar(KnuckledRun(10));
    ASSERT_TRUE(bar.body);
    DISP_set_suppression_level(1);
    const int regenerations = DISP_ask_display_regeneration_count();

    Builder* b = NewBuilder(nullptr);
    EXPECT_EQ(3685056, Commit(b)) << "no insertion point";
    JAX_destroy_builder(b);
    FEATURE_RECORD* record = FREC_ask_frec_of_object(bar.body);
    b = ShipJA::KnuckledProfilesBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    ASSERT_TRUE(b->GetTabNoteGroup());
    EXPECT_EQ(3685056, Commit(b)) << "made on a record, without an insertion point";
    JAX_destroy_builder(b);
    EXPECT_EQ(1, DISP_ask_suppression_level());
    EXPECT_TRUE(Marked(OBJ_TYPE_LINE, Ship::KP_LINE_MARK).empty());

    // The molding marks gone: the profile cannot be prepared.
    for (tag_t face : bar.molding) Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", UString("WEB"));
    Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_NAME", UString("K%s1"));
    const double origin[3] = {0, 0, 0};
    b = NewBuilder(origin);
    EXPECT_EQ(3685056, Commit(b)) << "every profile failed";
    JAX_destroy_builder(b);
    const std::vector<std::string> lines = ListWin::AskLines();
    const std::string label = "K%s1; " + m_path;
    EXPECT_TRUE(Logged(lines, "Knuckled Profile " + label + "\n  Moldingline faces missing")) << label;
    EXPECT_TRUE(Logged(lines, "Command evaluation failed."));
    EXPECT_TRUE(Logged(lines, "Not all profiles were orderly processed"));
    EXPECT_EQ(1, DISP_ask_suppression_level());
    EXPECT_EQ(regenerations + 1, DISP_ask_display_regeneration_count());
    DISP_set_suppression_level(0);
}

// A log server that throws a standard-library error at its first message:
// a failure in the middle of a commit, in code that does not expect one.
int g_knuckledThrows = 0;
int knuckledThrowOnce(const char* format, ...) {
    if (g_knuckledThrows++ == 0) throw std::runtime_error("log server failed");
    (void)format;
    return 1;
}
const Ship::LogServer kKnuckledThrowingServer = {nullptr, knuckledThrowOnce, nullptr};

// Two bars in two parts whose tables the host refuses (a negative table text
// height): each drawing fails after its sketch, and the second diagram still
// starts below the first by the sketch's height and the offset; the commit
// logs that not every profile was processed but succeeds, as some drew.
TEST_F(KnuckledFx, AProfileFailingWhileDrawingStillMovesTheNextDiagramDown) {
    const double heights[] = {200, 300};
    const std::vector<std::string> paths = AddBarMembers({200, 300}, "knuckled_failing");
    const double origin[3] = {0, 0, 0};
    Builder* b = NewBuilder(origin, 40);
    Ship::KNUCKLED_PROFILES_get_settings().tableTextHeightMetric = -15.0;
    EXPECT_EQ(0, Commit(b));
    JAX_destroy_builder(b);
    EXPECT_TRUE(Logged(ListWin::AskLines(), "Not all profiles were orderly processed"));
    double top = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PART_part* member = Member(paths[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(member);
        const std::vector<double> titles = TitleLevels(member);
        ASSERT_EQ(1u, titles.size());
        const double m = heights[i];
        EXPECT_NEAR(top - m / 4 - 20, titles[0], 0.01);
        EXPECT_TRUE(TABNOT_ask_notes(member).empty()) << "no table was made";
        top -= 16 * 20 + 1.25 * m + 40;
    }
    for (const std::string& p : paths) std::remove(p.c_str());
}

// A standard-library failure thrown in the middle of a commit (by the log
// server at the first message of a profile that cannot be prepared): the
// commit reports a code, and the display-suppression level in force before
// it is back, the display regenerated once.
TEST_F(KnuckledFx, AnExceptionInTheMiddleOfACommitLeavesTheDisplayAsItWas) {
    const KnuckledBar bar = MakeKnuckledBar(KnuckledRun(10));
    ASSERT_TRUE(bar.body);
    for (tag_t face : bar.molding) Ship::SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", UString("WEB"));
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        DISP_set_suppression_level(level);
        const int regenerations = DISP_ask_display_regeneration_count();
        const double origin[3] = {0, 0, 0};
        Builder* b = NewBuilder(origin);
        Ship::KNUCKLED_PROFILES_get_class_mutator()->SetLogServer(&kKnuckledThrowingServer);
        g_knuckledThrows = 0;
        EXPECT_NE(0, Commit(b));
        EXPECT_GT(g_knuckledThrows, 0);
        JAX_destroy_builder(b);
        EXPECT_EQ(level, DISP_ask_suppression_level());
        EXPECT_EQ(regenerations + 1, DISP_ask_display_regeneration_count());
    }
}

// The message translation reads "##<number><words>" texts as their words
// unless a translation of their own is installed.
TEST(KnuckledWords, NumberedTextsReadAsTheirWords) {
    EXPECT_STREQ("Top", nat110("##36Top"));
    EXPECT_STREQ("Type", nat110("##374Type"));
    EXPECT_STREQ("##", nat110("##"));
    EXPECT_STREQ("#1", nat110("#1"));
    NAT_set_translation("##37Top", "Oben");
    EXPECT_STREQ("Oben", nat110("##37Top"));
    NAT_set_translation("##37Top", nullptr);
    EXPECT_STREQ("Top", nat110("##37Top"));
}

// The builder run from a journal by the command-line host on a part holding
// a knuckled bar: the saved part reopens with the diagram.
TEST(KnuckledJournal, TheSavedPartHoldsTheDiagram) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("knuckled_jou_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "knuckled.prt").string();
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PlateFx::NewPart(path);
    ASSERT_TRUE(MakeKnuckledBar(KnuckledRun(10)).body);
    PART_save(part);
    PART_close_all();

    const std::string journal = (dir / "knuckled.jou").string();
    std::ofstream(journal) << "$pt = PointCollection(@work).CreatePoint(coordinates=(0, -500, 0))\n"
                              "$b = Features.ShipCollection(@work).CreateKnuckledProfilesBuilder(knuckledProfiles=null)\n"
                              "$g = $b.TabNoteGroup\n"
                              "$g.InsertionPoint = $pt\n"
                              "$g.BlockOffset = 100\n"
                              "$b.Commit()\n"
                              "$b.Destroy()\n";
    AppTest::Outcome run = AppTest::keelform({"run", journal, "--part", path});
    ASSERT_EQ(0, run.rc) << run.out << run.err;

    part = PART_open(path.c_str());
    ASSERT_TRUE(part);
    std::vector<std::string> texts;
    for (tag_t note : OBJ_ask_objects_of_type(part, DRAFT_NOTE_OBJECT_TYPE)) {
        UString mark;
        if (!Ship::SHIP_UTILS_GetAttributeValue(note, "MK_TYPE", &mark) || mark.str() != Ship::KP_TEXT_MARK) continue;
        double at[3];
        DRAFT_ask_note_origin(note, at);
        if (DRAFT_ask_note_lines(note).at(0) == "S7_XXX_P3") {
            EXPECT_NEAR(-500 - 70, at[1], 0.01);
        }
        texts.push_back(DRAFT_ask_note_lines(note).at(0));
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{"0.0", "0.0", "1000.0", "1000.0", "1800.0", "1800.0", "S7_XXX_P3"}), texts);
    EXPECT_TRUE(OCC_find_ref_set_by_name(part, "KNUCKLEDPROFILE"));
    PART_close_all();
    fs::remove_all(dir);
}

}  // namespace knuckled_profiles_test
