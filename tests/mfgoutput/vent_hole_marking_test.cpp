// Vent-hole diagrams: planar flat bars (host extrusions of their web, marked
// as profiles) with a round and a rectangular hole cut through the web and
// the vent-hole texts on the hole faces, drawn through the vent-hole marking
// builder with grid planes; the saved part reopened and its outlines, texts
// and tables measured. Also stacking, profiles without holes, malformed hole
// texts, the settings, failing commits, and the builder run by the
// command-line host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "diagram_drawn.h"
#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_VentHolesMarkingBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/display_suppression.h"
#include "vemo/drafting_note.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/listwin.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/tabular_note.h"

namespace vent_hole_marking_test {

using namespace Vemo;
using Builder = ShipJA::VentHolesMarkingBuilder;

std::vector<std::string> g_ventLines;
int ventCapture(const char* format, ...) {
    char buf[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_ventLines.emplace_back(buf);
    return 1;
}
const Ship::LogServer kVentServer = {nullptr, ventCapture, nullptr};

bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

using SteelFx::MakeVentBar;
using SteelFx::VentBar;

// A datum plane across the bar at x with the grid number, when given.
tag_t GridPlane(double x, const char* number) {
    const double origin[3] = {x, 0, 0}, normal[3] = {1, 0, 0};
    const tag_t plane = DPLANE_create(origin, normal);
    if (number) Ship::SHIP_UTILS_SetAttributeValue(plane, "GSDNUMBER", UString(number));
    return plane;
}

using DrawnText = DiagramDrawn::Text;

// An arc's centre, radius and angles, as its evaluator gives them.
struct VentArc {
    double centre[3] = {0, 0, 0};
    double radius = 0, start = 0, end = 0;
};
VentArc ArcOf(tag_t curve) {
    VentArc arc;
    EVC_p_t ev = nullptr;
    EXPECT_EQ(0, EVC_initialize(curve, &ev));
    if (!ev) return arc;
    EXPECT_EQ(0, EVC_ask_arc_data(ev, arc.centre, &arc.radius, &arc.start, &arc.end));
    EVC_free(ev);
    return arc;
}

class VentFx : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = ::testing::TempDir() + "vent_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 "_" + std::to_string(::getpid()) + ".prt";
        std::remove(m_path.c_str());
        KEELFORM_init_zanqkun();
        // As after the module was loaded: the settings not read yet.
        Ship::VENT_HOLES_get_settings() = Ship::VhmSettings();
        m_part = PlateFx::NewPart(m_path);
        g_ventLines.clear();
        ListWin::Clear();
    }
    void TearDown() override {
        Ship::VENT_HOLES_get_class_mutator()->SetLogServer(nullptr);
        Ship::VENT_HOLES_get_class_mutator()->Clear();
        Ship::VENT_HOLES_get_settings() = Ship::VhmSettings();
        PART_close_all();
        std::remove(m_path.c_str());
    }

    Builder* NewBuilder(const double origin[3], double offset = 100, int rows = 5, bool deletePrevious = true) {
        Builder* b = ShipJA::VentHolesMarkingBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
        DiagramDrawn::Place(b->GetTabNoteGroup(), origin, offset, rows, deletePrevious);
        return b;
    }
    static int Commit(Builder* b) { return PlateFx::CodeOf([&] { JAX_commit_builder(b); }); }

    void SaveAndReopen() {
        m_part = DiagramDrawn::SaveAndReopen(m_part, m_path);
        ASSERT_TRUE(m_part);
    }
    std::vector<tag_t> Marked(int type, const char* mark) const { return DiagramDrawn::Marked(m_part, type, mark); }
    std::vector<DrawnText> Texts() const { return DiagramDrawn::Texts(m_part, "VentilationHolesText"); }
    static const DrawnText* FindText(const std::vector<DrawnText>& texts, const std::string& text, double x,
                                     double y) {
        return DiagramDrawn::FindText(texts, text, x, y);
    }
    // The rows of the one tabular note whose sections carry the mark (none
    // when there is none) and its origin.
    std::vector<std::vector<std::string>> Table(const char* mark, double origin[3] = nullptr) const {
        std::vector<tag_t> notes;
        const auto tables = DiagramDrawn::Tables(m_part, mark, &notes);
        if (tables.empty()) return {};
        EXPECT_EQ(1u, tables.size()) << mark;
        if (origin) TABNOT_ask_origin(notes.front(), origin);
        return tables.front();
    }

    std::string m_path;
    PART_part* m_part = nullptr;
};

// The diagram of the bar with both holes and three grid inputs (a plane with
// a grid number, one with an empty number, a point): the web's rectangle,
// the circle of radius 50 and the 400 x 200 rectangle at their distances
// and heights, the one grid line, the texts and both tables, all marked, in
// the reference set and on the reopened part. The commit emptied the
// builder's plane list.
TEST_F(VentFx, TheDiagramOfABarWithTwoHolesReopensWithOutlinesGridAndTables) {
    const VentBar bar = MakeVentBar();
    ASSERT_TRUE(bar.body);
    ASSERT_FALSE(bar.roundFaces.empty());
    ASSERT_EQ(4u, bar.squareFaces.size());
    const tag_t fr5 = GridPlane(400, "FR5");
    const tag_t unnamed = GridPlane(800, "");
    const double at[3] = {10, 10, 10};
    const tag_t point = POINT_create(at);
    const double origin[3] = {100, 2000, 50};
    Builder* b = NewBuilder(origin);
    for (tag_t o : {fr5, unnamed, point}) b->GetGridPlanes()->Add(o);
    EXPECT_EQ(0, Commit(b));
    EXPECT_EQ(0, b->GetGridPlanes()->GetSize()) << "the commit empties the plane list";
    JAX_destroy_builder(b);
    SaveAndReopen();

    // Levels (metric part: sketch text 20, the web 300 high, the label
    // "400.000 FR5" 11 long): labels at -220, top line -240, base line -540.
    const double ox = 100, oy = 2000;
    const double G = -540;
    std::vector<std::array<double, 4>> lines;
    std::vector<std::array<double, 4>> circles;
    for (tag_t curve : Marked(OBJ_TYPE_LINE, "VentilationHolesLine")) {
        double s[3], e[3];
        ASSERT_TRUE(CURVE_ask_line_ends(curve, s, e));
        EXPECT_DOUBLE_EQ(50, s[2]);
        std::array<double, 4> l = {s[0] - ox, s[1] - oy, e[0] - ox, e[1] - oy};
        if (std::make_pair(l[0], l[1]) > std::make_pair(l[2], l[3])) l = {l[2], l[3], l[0], l[1]};
        for (double& c : l) c = std::round(c * 1000) / 1000;
        lines.push_back(l);
        EXPECT_EQ(2, DISPLAY_ask_color(curve));
        EXPECT_EQ(2, PART_ask_layer(curve));
    }
    for (tag_t curve : Marked(OBJ_TYPE_CIRCLE, "VentilationHolesLine")) {
        const VentArc arc = ArcOf(curve);
        circles.push_back({arc.centre[0] - ox, arc.centre[1] - oy, arc.radius, arc.end - arc.start});
    }
    std::sort(lines.begin(), lines.end());
    const std::vector<std::array<double, 4>> expected = {
        {0, -540, 0, -240},      {0, -540, 1000, -540},  {0, -240, 1000, -240},  {400, -540, 400, -240},
        {500, -490, 500, -290},  {500, -490, 900, -490}, {500, -290, 900, -290}, {900, -490, 900, -290},
        {1000, -540, 1000, -240}};
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(expected[i][k], lines[i][k], 0.01) << i << " " << k;
    ASSERT_EQ(1u, circles.size());
    EXPECT_NEAR(300, circles[0][0], 0.01);
    EXPECT_NEAR(G + 150, circles[0][1], 0.01);
    EXPECT_NEAR(50, circles[0][2], 1e-9);
    EXPECT_NEAR(2 * M_PI, circles[0][3], 1e-9);

    const std::vector<DrawnText> texts = Texts();
    struct Expected {
        const char* text;
        double u, v;
        int alignment;
        bool turned;
    } wanted[] = {{"S7_XXX_P3", 0, -110, 1, false},   {"150.000", 300, G - 20, 2, false},
                  {"300.000", 300, G - 60, 6, true},   {"150.000", 700, G - 20, 2, false},
                  {"700.000", 700, G - 60, 6, true},   {"400.000 FR5", 400, -220, 4, true},
                  {"400.000", 400, G - 20, 6, true},   {"Ventilation Holes", 0, -780, 7, false},
                  {"Grid", 0, -930, 7, false}};
    EXPECT_EQ(sizeof wanted / sizeof wanted[0], texts.size());
    for (const Expected& w : wanted) {
        const DrawnText* t = FindText(texts, w.text, ox + w.u, oy + w.v);
        ASSERT_TRUE(t) << w.text << " at " << w.u << ", " << w.v;
        EXPECT_EQ(w.alignment, t->alignment) << w.text;
        EXPECT_NEAR(w.turned ? M_PI / 2 : 0.0, t->angle, 1e-9) << w.text;
    }

    double holeAt[3], gridAt[3];
    const std::vector<std::vector<std::string>> holes = {{"Distance", "Height", "Type", "Size", "Angle"},
                                                         {"300.000", "150.000", "Kreis", "100", "0.00"},
                                                         {"700.000", "150.000", "Rechteck", "200x400", "0.00"}};
    EXPECT_EQ(holes, Table("VentilationHolesTabularNoteHole", holeAt));
    EXPECT_NEAR(oy - 800, holeAt[1], 0.01);
    const std::vector<std::vector<std::string>> grid = {{"Name", "Distance Base", "Distance Top"},
                                                        {"FR5", "400.000", "400.000"}};
    EXPECT_EQ(grid, Table("VentilationHolesTabularNoteGrid", gridAt));
    EXPECT_NEAR(oy - 950, gridAt[1], 0.01);

    Attr::UserAttribute present;
    ASSERT_TRUE(Attr::GetUserAttribute(OM::OM_ask_object_tag(m_part), "SHIP_VENT_HOLE_LIST", Attr::TYPE_STRING,
                                       &present));
    EXPECT_EQ("PRESENT", present.value.GetString().str());
    const tag_t set = OCC_find_ref_set_by_name(m_part, "VENTILATIONHOLES");
    ASSERT_TRUE(set);
    EXPECT_EQ(9u + 1u + texts.size() + 3u + 2u, REFSET_ask_members(set).size());
}

// Bars in parts of their own, components of the work part: each made by
// its maker in a new part, saved, and added to the assembly.
std::vector<std::string> MakeMembers(PART_part* assembly, const std::vector<std::function<void()>>& makers) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < makers.size(); ++i) {
        paths.push_back(::testing::TempDir() + "vent_member" + std::to_string(i) + "_" + std::to_string(::getpid()) +
                        ".prt");
        std::remove(paths.back().c_str());
        PlateFx::NewPart(paths.back());
        makers[i]();
        PART_part* member = CONTEXT_ask_work_part();
        PART_save(member);
        CONTEXT_set_work_part(assembly);
        ASSY_create_component(assembly, PART_ask_name(member).utf8_str(), nullptr);
    }
    return paths;
}

PART_part* MemberPart(PART_part* assembly, const std::string& path) {
    for (PART_part* p : ASSY_ask_child_parts(assembly))
        if (PART_ask_name(p).str() == std::filesystem::path(path).stem().string()) return p;
    return nullptr;
}

// Two bars with holes in two parts, offset 20 between diagrams and sketch
// text 20: the second diagram starts 40 (not 20) below the first's height;
// a rerun with the delete flag leaves one run's diagram in each part.
TEST_F(VentFx, DiagramsStackByAtLeastTwoTextHeightsAndARerunReplacesThem) {
    const std::vector<std::string> paths =
        MakeMembers(m_part, {[] { MakeVentBar(); }, [] { MakeVentBar(); }});
    const double origin[3] = {0, 0, 0};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Builder* b = NewBuilder(origin, 20);
        EXPECT_EQ(0, Commit(b));
        JAX_destroy_builder(b);
    }
    // Without grid crossings the title sits at the origin; a diagram is 670
    // high (sketch 560, the caption's line and the hole table's three rows
    // of 15 twice).
    const double tops[2] = {0, -(670 + 40)};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PART_part* member = MemberPart(m_part, paths[i]);
        ASSERT_TRUE(member);
        std::vector<double> titles;
        for (tag_t note : OBJ_ask_objects_of_type(member, DRAFT_NOTE_OBJECT_TYPE)) {
            const std::vector<std::string> lines = DRAFT_ask_note_lines(note);
            double at[3];
            DRAFT_ask_note_origin(note, at);
            if (!lines.empty() && lines[0] == "S7_XXX_P3") titles.push_back(at[1]);
        }
        ASSERT_EQ(1u, titles.size()) << "the first run's diagram is gone";
        EXPECT_NEAR(tops[i], titles[0], 0.01);
    }
    for (const std::string& p : paths) std::remove(p.c_str());
}

// A commit empties the builder's plane list: committed again, the same
// builder draws without grid crossings.
TEST_F(VentFx, ARecommitDrawsWithoutGridCrossings) {
    ASSERT_TRUE(MakeVentBar().body);
    const double origin[3] = {0, 0, 0};
    Builder* b = NewBuilder(origin);
    b->GetGridPlanes()->Add(GridPlane(400, "FR5"));
    EXPECT_EQ(0, Commit(b));
    EXPECT_EQ(2u, Table("VentilationHolesTabularNoteGrid").size());
    EXPECT_EQ(0, Commit(b));
    JAX_destroy_builder(b);
    EXPECT_TRUE(Marked(TABNOT_OBJECT_TYPE, "VentilationHolesTabularNoteGrid").empty());
    EXPECT_EQ(3u, Table("VentilationHolesTabularNoteHole").size());
}

// Profiles without holes draw nothing and say so; the planar and the curved
// form are taken in any letter case, another form is not.
TEST_F(VentFx, ProfilesWithoutHolesDrawNothingAndSaySo) {
    const std::vector<std::string> paths =
        MakeMembers(m_part, {[] { MakeVentBar(0, false, "Planar"); }, [] { MakeVentBar(0, false, "nonplanar"); },
                             [] { MakeVentBar(0, true, "STRAIGHTBRAKE"); }});
    const double origin[3] = {0, 0, 0};
    Builder* b = NewBuilder(origin);
    EXPECT_EQ(2u, Ship::VENT_HOLES_get_class_mutator()->GetProfileBodies().size());
    EXPECT_EQ(0, Commit(b));
    JAX_destroy_builder(b);
    EXPECT_TRUE(Logged(ListWin::AskLines(), "Info: No ventilation hole detected in any profile."));
    for (const std::string& path : paths) {
        PART_part* member = MemberPart(m_part, path);
        ASSERT_TRUE(member);
        EXPECT_TRUE(OBJ_ask_objects_of_type(member, DRAFT_NOTE_OBJECT_TYPE).empty()) << path;
        std::remove(path.c_str());
    }
}

// A hole face whose texts are not three numbers each is skipped with the
// system-log line; the profile's other holes are still drawn.
TEST_F(VentFx, MalformedHoleTextsAreSkippedWithTheSystemLogLine) {
    const VentBar bar = MakeVentBar();
    ASSERT_TRUE(bar.body);
    for (tag_t face : bar.squareFaces)
        Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTXAXIS", UString("1,0"));
    Error::ClearSystemLog();
    const double origin[3] = {0, 0, 0};
    Builder* b = NewBuilder(origin);
    EXPECT_EQ(0, Commit(b));
    JAX_destroy_builder(b);
    EXPECT_TRUE(Logged(Error::AskSystemLog(), "Invalid VUZ_INSERTPOINT data\nHole "));
    EXPECT_TRUE(Logged(Error::AskSystemLog(), "xAxis =1,0\n"));
    const std::vector<std::vector<std::string>> holes = {{"Distance", "Height", "Type", "Size", "Angle"},
                                                         {"300.000", "150.000", "Kreis", "100", "0.00"}};
    EXPECT_EQ(holes, Table("VentilationHolesTabularNoteHole"));
}

// A hole's angle against the base line, from its x axis: along the line or
// against it reads "0.00" (never "-0.00"), turned by 30 degrees "30.00".
TEST_F(VentFx, HoleAnglesAreMeasuredAgainstTheBaseLine) {
    const VentBar bar = MakeVentBar();
    ASSERT_TRUE(bar.body);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    char turnedX[64], turnedY[64];
    std::snprintf(turnedX, sizeof turnedX, "%.12f,%.12f,0", c, s);
    std::snprintf(turnedY, sizeof turnedY, "%.12f,%.12f,0", -s, c);
    struct Case {
        const char* xAxis;
        const char* yAxis;
        const char* angle;
    } cases[] = {{"1,0,0", "0,1,0", "0.00"}, {"-1,0,0", "0,-1,0", "0.00"}, {turnedX, turnedY, "30.00"}};
    const double origin[3] = {0, 0, 0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xAxis);
        for (tag_t face : bar.roundFaces) {
            Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTXAXIS", UString(k.xAxis));
            Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTYAXIS", UString(k.yAxis));
        }
        Builder* b = NewBuilder(origin);
        EXPECT_EQ(0, Commit(b));
        JAX_destroy_builder(b);
        const std::vector<std::vector<std::string>> table = Table("VentilationHolesTabularNoteHole");
        ASSERT_EQ(3u, table.size());
        EXPECT_EQ("Kreis", table[1][2]);
        EXPECT_EQ(k.angle, table[1][4]);
    }
}

// A flat bar bent in its web plane is measured along its curved base line
// and top line: the holes at their arc lengths from the end nearer +x and
// their heights above the base; grid planes crossing the base (radius 1000)
// and the top (radius 1300, starting above the base's start) at arc lengths
// of their own, drawn as slanted lines; the circles stand on the base line
// at the holes' distances.
TEST_F(VentFx, ABentProfileIsMeasuredAlongItsCurvedBaseAndTopLines) {
    const SteelFx::BentVentBar bar = SteelFx::MakeBentVentBar();
    ASSERT_TRUE(bar.body);
    ASSERT_FALSE(bar.holeFaces[0].empty());
    ASSERT_FALSE(bar.holeFaces[1].empty());
    // Planes x = 1000 cos(a) cross the base at arc length 1000 (a - 0.3) and
    // the rim where 1300 cos(b) = 1000 cos(a), at 1300 (b - its start).
    const double a0 = 0.3, b0 = PlateFx::SquareEndedArcRimStart(1000, 300, a0, a0 + 1);
    const double off = 1000 * std::cos(a0 + 0.2), mid = 1000 * std::cos(a0 + 0.5);
    const double topOff = 1300 * (std::acos(off / 1300) - b0), topMid = 1300 * (std::acos(mid / 1300) - b0);
    const double origin[3] = {0, 0, 0};
    Builder* b = NewBuilder(origin);
    b->GetGridPlanes()->Add(GridPlane(mid, "FR10"));
    b->GetGridPlanes()->Add(GridPlane(off, "FR8"));
    EXPECT_EQ(0, Commit(b)) << ::testing::PrintToString(ListWin::AskLines());
    JAX_destroy_builder(b);
    SaveAndReopen();

    const std::vector<std::vector<std::string>> holes = {{"Distance", "Height", "Type", "Size", "Angle"},
                                                         {"250.000", "150.000", "Kreis", "100", "0.00"},
                                                         {"700.000", "100.000", "Kreis", "60", "0.00"}};
    EXPECT_EQ(holes, Table("VentilationHolesTabularNoteHole"));
    // The crossings are measured on the faces' evaluation splines: within
    // 0.01 of the arcs.
    const auto grid = Table("VentilationHolesTabularNoteGrid");
    ASSERT_EQ(3u, grid.size());
    EXPECT_EQ((std::vector<std::string>{"Name", "Distance Base", "Distance Top"}), grid[0]);
    const struct {
        const char* name;
        double base, top;
    } crossings[] = {{"FR8", 200, topOff}, {"FR10", 500, topMid}};
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(3u, grid[i + 1].size());
        EXPECT_EQ(crossings[i].name, grid[i + 1][0]);
        EXPECT_NEAR(crossings[i].base, std::stod(grid[i + 1][1]), 0.01) << crossings[i].name;
        EXPECT_NEAR(crossings[i].top, std::stod(grid[i + 1][2]), 0.01) << crossings[i].name;
    }

    // Labels "757.764 FR10" 12 long: top line at -260, base line at -560.
    const double G = -560;
    std::vector<std::array<double, 3>> circles;
    for (tag_t curve : Marked(OBJ_TYPE_CIRCLE, "VentilationHolesLine")) {
        const VentArc arc = ArcOf(curve);
        circles.push_back({arc.centre[0], arc.centre[1], arc.radius});
    }
    std::sort(circles.begin(), circles.end());
    const std::vector<std::array<double, 3>> wanted = {{250, G + 150, 50}, {700, G + 100, 30}};
    ASSERT_EQ(wanted.size(), circles.size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(wanted[i][k], circles[i][k], 1e-6) << i << " " << k;
    // The web drawn as long as the base line, the grid lines slanted from
    // the top line's crossing to the base line's.
    std::vector<std::array<double, 4>> lines;
    for (tag_t curve : Marked(OBJ_TYPE_LINE, "VentilationHolesLine")) {
        double s[3], e[3];
        ASSERT_TRUE(CURVE_ask_line_ends(curve, s, e));
        std::array<double, 4> l = {s[0], s[1], e[0], e[1]};
        if (std::make_pair(l[0], l[1]) > std::make_pair(l[2], l[3])) l = {l[2], l[3], l[0], l[1]};
        lines.push_back(l);
    }
    std::sort(lines.begin(), lines.end());
    const std::vector<std::array<double, 4>> edges = {{0, G, 0, -260},         {0, G, 1000, G},
                                                      {0, -260, 1000, -260},   {200, G, topOff, -260},
                                                      {500, G, topMid, -260},     {1000, G, 1000, -260}};
    ASSERT_EQ(edges.size(), lines.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(edges[i][k], lines[i][k], 0.01) << i << " " << k;
}

// A bar 1000 off the centreline, lying along x or turned by 30 degrees: its
// holes are at the same distances, heights and angles whether their texts
// describe them on this side or mirrored on the other side (then found
// through their mirror image); a hole turned by 30 degrees against the base
// line reads "30.00" in every case, whatever the bar's heading.
TEST_F(VentFx, HolesGivenOnTheOtherSideAreMeasuredThroughTheirMirrorImage) {
    auto axis = [](double x, double y) {
        char text[64];
        std::snprintf(text, sizeof text, "%.12f,%.12f,0", x, y);
        return std::string(text);
    };
    struct Case {
        const char* name;
        double heading;
        bool mirrored;
        bool holeTurned;
        const char* angle;
    } cases[] = {{"this side, along the base", 30, false, false, "0.00"},
                 {"this side, turned", 30, false, true, "30.00"},
                 {"mirrored, along the base", 30, true, false, "0.00"},
                 {"mirrored, turned", 30, true, true, "30.00"},
                 {"along x, mirrored, turned", 0, true, true, "30.00"},
                 {"along x, this side, turned", 0, false, true, "30.00"}};
    const double origin[3] = {0, 0, 0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PART_close_all();
        std::remove(m_path.c_str());
        m_part = PlateFx::NewPart(m_path);
        const VentBar bar = SteelFx::MakeTurnedVentBar(k.heading, 1000, k.mirrored);
        ASSERT_TRUE(bar.body);
        if (k.holeTurned) {
            const double side = k.mirrored ? -1 : 1, h = (k.heading + 30) * M_PI / 180;
            for (tag_t face : bar.roundFaces) {
                Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTXAXIS",
                                                   UString(axis(std::cos(h), side * std::sin(h)).c_str()));
                Ship::SHIP_UTILS_SetAttributeValue(face, "VUZ_INSERTYAXIS",
                                                   UString(axis(-std::sin(h), side * std::cos(h)).c_str()));
            }
        }
        Builder* b = NewBuilder(origin);
        EXPECT_EQ(0, Commit(b));
        JAX_destroy_builder(b);
        const std::vector<std::vector<std::string>> holes = {{"Distance", "Height", "Type", "Size", "Angle"},
                                                             {"300.000", "150.000", "Kreis", "100", k.angle},
                                                             {"700.000", "150.000", "Rechteck", "200x400", "0.00"}};
        EXPECT_EQ(holes, Table("VentilationHolesTabularNoteHole"));
    }
}

// The measurement side turns the base and top lines of a planar profile
// round: distances run from the other end, so the holes and the grid
// crossing move from u to 1000 - u and the rectangle comes first.
TEST_F(VentFx, TheMeasurementSideTurnsTheLinesRound) {
    struct Case {
        const char* side;
        std::vector<std::vector<std::string>> holes;
        const char* grid;
        double circleU;
    } cases[] = {{"0",
                  {{"Distance", "Height", "Type", "Size", "Angle"},
                   {"300.000", "150.000", "Kreis", "100", "0.00"},
                   {"700.000", "150.000", "Rechteck", "200x400", "0.00"}},
                  "400.000",
                  300},
                 {"1",
                  {{"Distance", "Height", "Type", "Size", "Angle"},
                   {"300.000", "150.000", "Rechteck", "200x400", "0.00"},
                   {"700.000", "150.000", "Kreis", "100", "0.00"}},
                  "600.000",
                  700}};
    const char* key = "PMAN_Ship_Manufacturing_Vent_Hole_Marking_Measurement_Side";
    const double origin[3] = {0, 0, 0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.side);
        PART_close_all();
        std::remove(m_path.c_str());
        m_part = PlateFx::NewPart(m_path);
        ASSERT_TRUE(MakeVentBar().body);
        PMAN_set_builtin(key, k.side);
        Ship::VENT_HOLES_get_settings() = Ship::VhmSettings();
        Builder* b = NewBuilder(origin);
        b->GetGridPlanes()->Add(GridPlane(400, "FR5"));
        const int code = Commit(b);
        JAX_destroy_builder(b);
        PMAN_set_builtin(key, "0");
        EXPECT_EQ(0, code);
        SaveAndReopen();
        EXPECT_EQ(k.holes, Table("VentilationHolesTabularNoteHole"));
        const std::vector<std::vector<std::string>> grid = {{"Name", "Distance Base", "Distance Top"},
                                                            {"FR5", k.grid, k.grid}};
        EXPECT_EQ(grid, Table("VentilationHolesTabularNoteGrid"));
        const std::vector<tag_t> circles = Marked(OBJ_TYPE_CIRCLE, "VentilationHolesLine");
        ASSERT_EQ(1u, circles.size());
        EXPECT_NEAR(k.circleU, ArcOf(circles[0]).centre[0], 1e-6);
    }
}

// Settings: read once after load; one bad default logged while the others
// are still read, the engine uninitialised, a builder refused with 3685055.
TEST_F(VentFx, SettingsAreReadOnceAndABadDefaultRefusesTheBuilder) {
    Ship::VentHoles* engine = Ship::VENT_HOLES_get_class_mutator();
    ASSERT_TRUE(engine->Initialize(&kVentServer));
    EXPECT_EQ(100.0, engine->GetBlockOffset());
    EXPECT_EQ(5, engine->GetNumberOfRows());
    const Ship::VhmSettings& s = Ship::VENT_HOLES_get_settings();
    EXPECT_EQ("NONPLANAR", s.curvedForm);
    EXPECT_EQ("KREIS", s.circleTypeName);
    EXPECT_EQ(155, s.sketchTextLayer);

    PMAN_set_builtin("PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Line_Layer", "300");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Precision", "4");
    Ship::VENT_HOLES_get_settings() = Ship::VhmSettings();
    g_ventLines.clear();
    EXPECT_FALSE(engine->Initialize(&kVentServer));
    EXPECT_TRUE(Logged(g_ventLines, "PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Line_Layer"));
    EXPECT_EQ(1u, g_ventLines.size());
    EXPECT_EQ(4, s.tableTextPrecision) << "the keys after it are read";
    g_ventLines.clear();
    EXPECT_FALSE(engine->Initialize(&kVentServer));
    EXPECT_TRUE(g_ventLines.empty()) << "not read again";
    EXPECT_EQ(3685055, PlateFx::CodeOf([&] {
                  ShipJA::VentHolesMarkingBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
              }));
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Line_Layer", "2");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Precision", "3");
}

// Commits that cannot draw: no insertion point; a profile with holes that
// cannot be prepared (its label printed as it is); the display-suppression
// level is back after each.
TEST_F(VentFx, FailingCommitsReportTheirCodesAndLeaveTheDisplayAsItWas) {
    const VentBar bar = MakeVentBar();
    ASSERT_TRUE(bar.body);
    DISP_set_suppression_level(1);
    Builder* b = NewBuilder(nullptr);
    EXPECT_EQ(3685056, Commit(b)) << "no insertion point";
    JAX_destroy_builder(b);
    EXPECT_EQ(1, DISP_ask_suppression_level());

    Ship::SHIP_UTILS_SetAttributeValue(bar.marking, "MK_TYPE", UString("WEB"));
    Ship::SHIP_UTILS_SetAttributeValue(bar.body, "SA_NAME", UString("V%s1"));
    const double origin[3] = {0, 0, 0};
    b = NewBuilder(origin);
    EXPECT_EQ(3685056, Commit(b)) << "every profile failed";
    JAX_destroy_builder(b);
    const std::vector<std::string> lines = ListWin::AskLines();
    const std::string label = "V%s1; " + m_path;
    EXPECT_TRUE(Logged(lines, "VentHole profile " + label + "\n  Moldingline faces missing"))
        << label << "\n" << ::testing::PrintToString(lines);
    EXPECT_TRUE(Logged(lines, "Command evaluation failed."));
    EXPECT_TRUE(Logged(lines, "Not all profiles were orderly processed"));
    EXPECT_EQ(1, DISP_ask_suppression_level());
    EXPECT_TRUE(Marked(OBJ_TYPE_LINE, "VentilationHolesLine").empty());
    DISP_set_suppression_level(0);
}

// The builder run from a journal by the command-line host on a part holding
// a bar with holes and a grid plane: the saved part reopens with the diagram.
TEST(VentJournal, TheSavedPartHoldsTheDiagram) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("vent_jou_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "vent.prt").string();
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PlateFx::NewPart(path);
    ASSERT_TRUE(MakeVentBar().body);
    const tag_t plane = GridPlane(400, "FR5");
    OBJ_set_name(plane, "FR5PLANE");
    PART_save(part);
    PART_close_all();

    const std::string journal = (dir / "vent.jou").string();
    std::ofstream(journal)
        << "$pt = PointCollection(@work).CreatePoint(coordinates=(0, -500, 0))\n"
           "$b = Features.ShipCollection(@work).CreateVentHolesMarkingBuilder(ventHolesMarking=null)\n"
           "$g = $b.TabNoteGroup\n"
           "$g.InsertionPoint = $pt\n"
           "$fr5 = DatumCollection(@work).FindObject(name=\"FR5PLANE\")\n"
           "$planes = $b.GridPlanes\n"
           "$planes.Add(object=$fr5)\n"
           "$b.Commit()\n"
           "$b.Destroy()\n";
    AppTest::Outcome run = AppTest::keelform({"run", journal, "--part", path});
    ASSERT_EQ(0, run.rc) << run.out << run.err;

    part = PART_open(path.c_str());
    ASSERT_TRUE(part);
    std::vector<std::string> texts;
    for (tag_t note : OBJ_ask_objects_of_type(part, DRAFT_NOTE_OBJECT_TYPE)) {
        UString mark;
        if (!Ship::SHIP_UTILS_GetAttributeValue(note, "MK_TYPE", &mark) || mark.str() != "VentilationHolesText")
            continue;
        double at[3];
        DRAFT_ask_note_origin(note, at);
        if (DRAFT_ask_note_lines(note).at(0) == "S7_XXX_P3") {
            EXPECT_NEAR(-500 - 110, at[1], 0.01);
        }
        texts.push_back(DRAFT_ask_note_lines(note).at(0));
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{"150.000", "150.000", "300.000", "400.000", "400.000 FR5", "700.000", "Grid",
                                        "S7_XXX_P3", "Ventilation Holes"}),
              texts);
    EXPECT_TRUE(OCC_find_ref_set_by_name(part, "VENTILATIONHOLES"));
    PART_close_all();
    fs::remove_all(dir);
}

}  // namespace vent_hole_marking_test
