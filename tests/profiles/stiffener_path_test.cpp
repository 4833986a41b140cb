// The stiffener maker's path: derived on the placement from a curve section
// or a datum plane, offset on it and made into one wire with its end marks;
// the loop curve and the open-end search other steps rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "stiffener_fixtures.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/update.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

// Ends of the single edge of a wire, millimetres.
void WireEnds(tag_t wire, double start[3], double end[3]) {
    // Hands the ends back through the arrays, because gtest's fatal assertions need a function
    // that returns void. A wire of two or more edges fails here, so corner paths can't be measured
    // with it.
    std::vector<tag_t> edges = PlateFx::KernelEdges(wire);
    ASSERT_EQ(edges.size(), 1u);
    double t0[3], t1[3];
    QG_EDGE_find_end_tangents(edges[0], start, t0, end, t1);
    // The kernel works in metres and the test tables in millimetres, so a coordinate of 0.9 comes
    // back as 900.
    for (int i = 0; i < 3; ++i) start[i] *= 1000, end[i] *= 1000;
}

// Gives each test a fresh part with one plate, whose top face lies at z = 12, wrapped in a
// collector. The part has to exist before the plate and the collector are made in it, which fixes
// the order in SetUp.
class StiffenerPath : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_path");
        m_plate = RolePlate();
        m_top = PlateFx::Collector({Face(m_plate, 0, 0, 1)});
    }
    void TearDown() override { PART_close_all(); }
    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

// The path is a function and not a tag, so the object is made when its case runs, in the part that
// SetUp opened.
struct PathCase {
    std::string name;
    std::function<tag_t()> path;  // the path object
    double pathOffset;
    bool reverse;
    std::vector<double> start, end;  // of the path wire, mm
};

TEST_F(StiffenerPath, PathsLieOnTheOffsetSheetAndRunFromTheirStart) {
    // With the sheet's normal along +z, left of a line running to +x is +y, so an offset of 50
    // takes y from 250 to 300 and the reversed side gives 200. A plane path doesn't follow that
    // rule: the cut at x = 500 runs to +y, and an offset of 100 moves it along the plane's normal
    // to x = 600, which is to its right.
    const std::vector<PathCase> cases = {
        {"line of 800 on the plate", [] { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); }, 0,
         false, {100, 250, 12}, {900, 250, 12}},
        {"line projected from above", [] { return PlateFx::LineSection({{100, 250, 80}, {900, 250, 80}}, false); },
         0, false, {100, 250, 12}, {900, 250, 12}},
        {"line offset by 50 to its left", [] { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); },
         50, false, {100, 300, 12}, {900, 300, 12}},
        {"line offset, reversed side", [] { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); },
         50, true, {100, 200, 12}, {900, 200, 12}},
        {"datum plane cut: along normal x plane direction", [] { return PlateFx::DatumPlane(500, 0, 0, 1, 0, 0); }, 0,
         false, {500, 0, 12}, {500, 500, 12}},
        {"datum plane cut, offset 100", [] { return PlateFx::DatumPlane(500, 0, 0, 1, 0, 0); }, 100, false,
         {600, 0, 12}, {600, 500, 12}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        Tolerances(m);
        m.SetPlacementGeometry(m_top);
        m.SetPathGeometry(c.path());
        m.SetPathOffsetValue(c.pathOffset);
        m.SetPathReverseDirection(c.reverse);
        m.RunToPathWire();
        ASSERT_NE(m.PathWire(), NULL_TAG);
        EXPECT_TRUE(m.PathIsG1());
        double s[3], e[3];
        WireEnds(m.PathWire(), s, e);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s[i], c.start[i], 1e-3) << "start " << i;
            EXPECT_NEAR(e[i], c.end[i], 1e-3) << "end " << i;
        }
    }
}

TEST_F(StiffenerPath, PathWireCarriesItsEdgeNumberAndEndMarks) {
    Maker m;
    Tolerances(m);
    m.SetPlacementGeometry(m_top);
    m.SetPathGeometry(PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
    m.RunToPathWire();
    m.AddAttributesToPath();
    tag_t sv, ev, se, ee;
    // One straight line gives a wire of one edge, so the start edge and the end edge are the same
    // here and checking one of them is enough.
    StiffenerMaker::FindOpenPathEnds(m.PathWire(), sv, ev, se, ee);
    int v = 0;
    EXPECT_TRUE(StiffenerMaker::GetStiffenerQgAttr(se, StiffenerMaker::kPathEdgeNumber, v));
    EXPECT_EQ(v, 1);
    // v still holds 1 from the edge number, so the returned true is what shows that the start
    // vertex has a mark of its own.
    EXPECT_TRUE(StiffenerMaker::GetStiffenerQgAttr(sv, StiffenerMaker::kPathEndMark, v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(StiffenerMaker::GetStiffenerQgAttr(ev, StiffenerMaker::kPathEndMark, v));
    EXPECT_EQ(v, 2);
}

// The right-angled corner at (400, 100) breaks tangent continuity. Such a path is accepted as it
// stands, while an offset of 20 raises 3686206.
TEST_F(StiffenerPath, CornerPathsAreNotG1AndCannotBeOffset) {
    struct Case {
        std::string name;
        double offset;
        int code;
    };
    for (const Case& c : std::vector<Case>{{"no offset passes", 0, 0}, {"an offset raises", 20, 3686206}}) {
        SCOPED_TRACE(c.name);
        int before = PlateFx::SessionBodyCount();
        int code = 0;
        {
            // The maker lives in its own block so that its destructor has run before the bodies
            // are counted, in the raising case as well.
            Maker m;
            Tolerances(m);
            m.SetPlacementGeometry(m_top);
            m.SetPathGeometry(PlateFx::LineSection({{100, 100, 12}, {400, 100, 12}, {400, 400, 12}}, false));
            m.SetPathOffsetValue(c.offset);
            code = PlateFx::CodeOf([&] { m.RunToPathWire(); });
            EXPECT_FALSE(m.PathIsG1());
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

TEST_F(StiffenerPath, ACurvePathOnADatumPlanePlacementIsCopiedNotProjected) {
    Maker m;
    Tolerances(m);
    m.SetPlacementGeometry(PlateFx::DatumPlane(0, 0, 12, 0, 0, 1));
    tag_t path = PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false);
    m.SetPathGeometry(path);
    // The steps are called singly to stop at the derived section, before a path wire is made.
    m.PopulatePlacementFaceSet();
    m.CreatePlacementQgSheetBody();
    m.CreateDerivedPathSection();
    ASSERT_NE(m.DerivedSection(), NULL_TAG);
    EXPECT_NE(m.DerivedSection(), path);
    // A new section with the same members: the line was taken over and not replaced by a projected
    // curve, while the caller's section stays a separate object.
    EXPECT_EQ(SC_section_ask_all_members(m.DerivedSection()), SC_section_ask_all_members(path));
}

TEST_F(StiffenerPath, DerivedDirectionAloneLeavesTheMakerReset) {
    struct Case {
        std::string name;
        std::function<tag_t()> path;
        double y;  // expected y of the direction
    };
    const std::vector<Case> cases = {
        {"curve path: no sheet yet, the caller's direction (zero) stays",
         [] { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); }, 0},
        {"plane path: the cut's start direction", [] { return PlateFx::DatumPlane(500, 0, 0, 1, 0, 0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the setters and compared while the maker is still alive, so the query
        // itself has to release what it made; the destructor can't do it.
        int before = PlateFx::SessionBodyCount();
        Maker m;
        Tolerances(m);
        m.SetPlacementGeometry(m_top);
        m.SetPathGeometry(c.path());
        Vemo::Math::Vector3 d = m.GetDerivedPathDirection();
        EXPECT_NEAR(d.y, c.y, 1e-9);
        EXPECT_EQ(m.DerivedSection(), NULL_TAG);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

TEST_F(StiffenerPath, LoopCurveStretchRunsFromTheLoopStartToItsEnd) {
    // A section whose start is put at its line's far end: the loop runs
    // against the line, and the curve's stretch must still begin at the start.
    tag_t section = PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false);
    const double far[3] = {900, 250, 12};
    SC_section_set_start(section, SC_section_ask_all_members(section).at(0), far);
    std::vector<Vemo::SC_loop> loops = Vemo::SC_loop::AskLoops(section);
    ASSERT_EQ(loops.size(), 1u);
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval{};
    StiffenerMaker::MakeQgCurveFromLoop(loops[0], 1e-5, curve, interval);
    // One derivative is asked for at the start, so p holds the point in its first three values and
    // the first derivative in the last three; p[3] is then the x of the running direction.
    double p[6], q[6];
    QG_CURVE_eval(curve, interval.value[0], 1, p);
    QG_CURVE_eval(curve, interval.value[1], 0, q);
    EXPECT_NEAR(p[0] * 1000, 900, 1e-6);
    EXPECT_NEAR(q[0] * 1000, 100, 1e-6);
    EXPECT_LT(p[3], 0);  // runs towards -x
    // The static call leaves the curve with its caller, with no maker to release it, so the test
    // deletes it.
    QG_ENTITY_delete(1, &curve);
}

}  // namespace
