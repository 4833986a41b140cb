// The stiffener maker's path limits: each end of an 800 long path on the role
// plate lengthened or shortened by a value, run to plates, faces and datum
// planes standing across it, stopped short by a square cut's clearance; and
// the limits that cannot be met.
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
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

const auto kValue = JA_STIFFENER_LIMIT_BUILDER_LimitType_Value;
const auto kSquareCut = JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut;
const auto kNeatTrim = JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim;

// One end's limit.
struct Limit {
    // The tables fill these members by position, so their order matters: {kSquareCut, 0, plate,
    // 10} is method, value, object, clearance. A plain Limit{} is a value limit of 0, which leaves
    // its end where it is.
    JA_STIFFENER_LIMIT_BUILDER_LimitType method = JA_STIFFENER_LIMIT_BUILDER_LimitType_Value;
    double value = 0;
    tag_t object = NULL_TAG;
    double clearance = 0;
};

// Sets all four settings of both ends, including those the chosen method does not use; the cases
// with a stored value or a stored object depend on that.
void Fill(Maker& m, tag_t placement, tag_t path, const Limit& start, const Limit& end) {
    m.SetDistanceTolerance(0.01);
    m.SetAngularTolerance(0.5);
    m.SetPlacementGeometry(placement);
    m.SetPathGeometry(path);
    m.SetStartLimitMethod(start.method);
    m.SetStartLimitValue(start.value);
    m.SetStartLimitGeometry(start.object);
    m.SetStartSquareCutClearance(start.clearance);
    m.SetEndLimitMethod(end.method);
    m.SetEndLimitValue(end.value);
    m.SetEndLimitGeometry(end.object);
    m.SetEndSquareCutClearance(end.clearance);
}

// x of the ends of the single edge of a wire, millimetres.
void WireEndsX(tag_t wire, double& start, double& end) {
    std::vector<tag_t> edges = PlateFx::KernelEdges(wire);
    // A failed assertion returns from this helper only; the caller goes on with the ends it
    // initialised, so its own checks then fail as well.
    ASSERT_EQ(edges.size(), 1u);
    double s[3], e[3], t0[3], t1[3];
    // The tangents are asked for only because the call delivers them along with the end points.
    QG_EDGE_find_end_tangents(edges[0], s, t0, e, t1);
    start = s[0] * 1000;
    end = e[0] * 1000;
}

class StiffenerLimits : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_limits");
        m_plate = RolePlate();
        m_top = PlateFx::Collector({Face(m_plate, 0, 0, 1)});
    }
    // Closes the part with all plates, sections and planes of the test, so the next test starts
    // from its own new part.
    void TearDown() override { PART_close_all(); }
    // The path of 800 along x at y 250 on the plate's top.
    static tag_t Path() { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); }
    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

struct LimitCase {
    std::string name;
    // Held as functions, the limits are built when their case runs, so one case's plate does not
    // stand in the part before its turn.
    std::function<Limit()> start, end;
    double startX, endX;
};

// The path runs from x 100 to 900, and a positive value lengthens at either end: 50 at the start
// gives 50, -100 gives 200, and 30 at the end gives 930. A plate at 950 stops the end at 950, or
// at 950 - 10 = 940 with a square cut's clearance of 10.
TEST_F(StiffenerLimits, EndsMoveByValueToTheirLimitsAndShortOfThem) {
    const std::vector<LimitCase> cases = {
        {"value 50 lengthens the start by 50", [] { return Limit{kValue, 50}; }, [] { return Limit{}; }, 50, 900},
        {"values shorten the start and lengthen the end", [] { return Limit{kValue, -100}; },
         [] { return Limit{kValue, 30}; }, 200, 930},
        {"value at the start, neat trim at the first face of a plate beyond the end",
         [] { return Limit{kValue, 50}; }, [] { return Limit{kNeatTrim, 0, LimitPlate(950)}; }, 50, 950},
        {"square cut stops the clearance short of the plate", [] { return Limit{}; },
         [] { return Limit{kSquareCut, 0, LimitPlate(950), 10}; }, 100, 940},
        {"a plate crossed twice at the start: the crossing further along", [] {
             // The plate fills x 150..162, so the path meets it at both; the kept part starts at
             // 162, clear of the plate.
             return Limit{kNeatTrim, 0, LimitPlate(150)};
         },
         [] { return Limit{}; }, 162, 900},
        {"limits given the other way round are swapped", [] { return Limit{kNeatTrim, 0, LimitPlate(950)}; },
         [] { return Limit{kNeatTrim, 0, LimitPlate(40)}; }, 52, 950},
        {"a face limits as itself", [] { return Limit{kNeatTrim, 0, Face(LimitPlate(40), 1, 0, 0)}; },
         [] { return Limit{}; }, 52, 900},
        {"a datum plane limits where it cuts", [] { return Limit{}; },
         [] { return Limit{kNeatTrim, 0, PlateFx::DatumPlane(700, 0, 0, 1, 0, 0)}; }, 100, 700},
        // The value kept with a geometric end is not applied there, even
        // when the other end is limited by value and the object limits
        // nothing.
        {"a stored value moves no end limited by geometry", [] { return Limit{kValue, 50}; },
         [] { return Limit{kSquareCut, 30, PlateFx::LineSection({{0, 0, 0}, {1, 0, 0}}, false)}; }, 50, 900},
        {"a stored limiting object does not limit an end limited by value",
         [] { return Limit{kValue, 50, LimitPlate(150)}; }, [] { return Limit{kNeatTrim, 0, LimitPlate(950)}; }, 50,
         950},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Limit start = c.start(), end = c.end();
        // Counted after the limiting plates are made, since they are bodies too and outlive the
        // maker; the comparison then shows only what the maker leaves behind.
        const int before = PlateFx::SessionBodyCount();
        {
            // The inner block destroys the maker before the bodies are counted again, so its
            // cleanup is part of what is tested.
            Maker m;
            Fill(m, m_top, Path(), start, end);
            m.RunToLimitedPathWire();
            // A failure here ends the whole test and skips the remaining cases, unlike the EXPECT
            // checks below.
            ASSERT_NE(m.LimitedSection(), NULL_TAG);
            double s = 0, e = 0;
            WireEndsX(m.PathWire(), s, e);
            EXPECT_NEAR(s, c.startX, 1e-3);
            EXPECT_NEAR(e, c.endX, 1e-3);
        }
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

// With nothing to move, the limiting step hands on the very same section, not an equal copy; the
// tags themselves are compared.
TEST_F(StiffenerLimits, NoLimitAtEitherEndKeepsTheOffsetPath) {
    Maker m;
    Fill(m, m_top, Path(), Limit{}, Limit{});
    m.RunToLimitedPathWire();
    EXPECT_EQ(m.LimitedSection(), m.OffsetSection());
}

struct LimitFailureCase {
    std::string name;
    // Receives the fixture's top face collector, which a case either passes through or ignores in
    // favour of a placement of its own.
    std::function<tag_t(tag_t top)> placement;
    std::function<tag_t()> path;
    std::function<Limit()> start, end;
    int code;
};

// Each case must raise its code somewhere between the placement step and the path wire, and the
// maker must still delete what it had built up to then.
TEST_F(StiffenerLimits, LimitsThatCannotBeMetRaiseTheirCodeAndLeaveNoBody) {
    auto path = [] { return Path(); };
    auto none = [] { return Limit{}; };
    auto top = [](tag_t t) { return t; };
    auto deadPlane = [] {
        tag_t plane = PlateFx::DatumPlane(950, 0, 0, 1, 0, 0);
        // The object is deleted but its tag is still returned, so the maker gets a tag that is not
        // null and yet has nothing behind it. The expected code is the same as for no object at
        // all.
        OM_delete_object(TAG_ask_pointer_of_tag(plane));
        return plane;
    };
    // In the first case the plate spans only y 0..200 while the path runs at y 250, so they never
    // meet. In the last case both ends carry the plain Limit{}: a value limit of 0 is already
    // refused when placement and path are both datum planes.
    const std::vector<LimitFailureCase> cases = {
        {"a plate the path never reaches", top, path, none,
         [] { return Limit{kNeatTrim, 0, LimitPlate(950, 200)}; }, 3686215},
        {"a limiting plate without an opposing molding face", top, path, none,
         [] { return Limit{kNeatTrim, 0, LimitPlate(950, 500, false)}; }, 3686229},
        {"a limiting plate without a molding face", top, path, none,
         [] { return Limit{kNeatTrim, 0, LimitPlate(950, 500, true, false)}; }, 3686228},
        {"a closed path cannot be lengthened", top,
         [] { return PlateFx::LineSection({{100, 100, 12}, {400, 100, 12}, {400, 400, 12}, {100, 400, 12}}, true); },
         [] { return Limit{kValue, 10}; }, none, 3686215},
        {"no limiting object", top, path, none, [] { return Limit{kSquareCut, 0, NULL_TAG, 10}; }, 3686216},
        {"a limiting object that was deleted", top, path, none, [&] { return Limit{kNeatTrim, 0, deadPlane()}; },
         3686216},
        {"placement and path both datum planes with a value limit",
         [](tag_t) { return PlateFx::DatumPlane(0, 0, 12, 0, 0, 1); },
         [] { return PlateFx::DatumPlane(500, 0, 0, 1, 0, 0); }, none, none, 3686221},
    };
    for (const LimitFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Limit start = c.start(), end = c.end();
        // Made before the count and outside the catching call, so an error while building the
        // inputs is not mistaken for the maker's code.
        tag_t placement = c.placement(m_top), pathObject = c.path();
        const int before = PlateFx::SessionBodyCount();
        int code = 0;
        {
            Maker m;
            Fill(m, placement, pathObject, start, end);
            // The error is caught inside the maker's block, so the maker is destroyed normally
            // afterwards, with its steps only partly done.
            code = PlateFx::CodeOf([&] { m.RunToLimitedPathWire(); });
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

// With `true` as second argument, a geometric limit without an object is passed over; in the
// ordinary run the same setting raises 3686216.
TEST_F(StiffenerLimits, LenientLimitingLeavesAnEndWithoutItsObjectAlone) {
    Maker m;
    Fill(m, m_top, Path(), Limit{kNeatTrim}, Limit{kNeatTrim, 0, LimitPlate(950)});
    tag_t path = Path();
    // Only the end has an object, so the start stays at 100 and the end moves from 900 to 950. The
    // result is a new section, and `path` can be used again below.
    tag_t limited = m.ApplyLimitGeometryToPathEnds(path, true);
    ASSERT_NE(limited, path);
    std::vector<Vemo::SC_loop> loops = Vemo::SC_loop::AskLoops(limited);
    ASSERT_EQ(loops.size(), 1u);
    double s[3], e[3];
    loops[0].AskStartAndEndPoints(s, e);
    EXPECT_NEAR(s[0], 100, 1e-3);
    EXPECT_NEAR(e[0], 950, 1e-3);

    Maker neither;
    Fill(neither, m_top, Path(), Limit{kNeatTrim}, Limit{kSquareCut});
    // No end has anything to limit it, so the section passed in comes back itself.
    EXPECT_EQ(neither.ApplyLimitGeometryToPathEnds(path, true), path);
}

TEST_F(StiffenerLimits, ValidLimitingObjects) {
    struct Case {
        std::string name;
        std::function<tag_t()> object;
        bool valid;
    };
    // A whole plate needs both molding faces to count as a limit, while a single face is accepted
    // even from a plate without any roles.
    const std::vector<Case> cases = {
        {"plate with both molding faces", [] { return LimitPlate(950); }, true},
        {"plate without an opposing molding face", [] { return LimitPlate(950, 500, false); }, false},
        {"a face", [] { return Face(LimitPlate(950, 500, false, false), 1, 0, 0); }, true},
        {"a datum plane", [] { return PlateFx::DatumPlane(700, 0, 0, 1, 0, 0); }, true},
        {"a curve section", [] { return Path(); }, false},
        {"nothing", [] { return NULL_TAG; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StiffenerMaker::isValidLimitGeometry(c.object()), c.valid);
    }
}

// The counterpart of the closed path in the failure cases, where a value of +10 raises 3686215: a
// negative value opens the ring instead.
TEST_F(StiffenerLimits, AClosedPathIsShortenedThoughNeverLengthened) {
    // The ring of 1200 round a 300 square, 100 taken off its start: an open
    // path of 1100.
    const int before = PlateFx::SessionBodyCount();
    {
        Maker m;
        Fill(m, m_top,
             PlateFx::LineSection({{100, 100, 12}, {400, 100, 12}, {400, 400, 12}, {100, 400, 12}}, true),
             Limit{kValue, -100}, Limit{});
        m.RunToLimitedPathWire();
        double length = 0;
        // The shortened ring still turns corners and has several edges, so its length is summed
        // over them and not read from a single edge.
        for (tag_t edge : PlateFx::KernelEdges(m.PathWire())) {
            tag_t curve = NULL_TAG;
            QG_INTERVAL_t interval{};
            QG_EDGE_ask_geometry(edge, 1, &curve, nullptr, nullptr, &interval, nullptr);
            double l = 0;
            // Measured over the edge's own interval, because the curve underneath may reach beyond
            // the edge.
            QG_CURVE_find_length(curve, interval, &l);
            length += l * 1000;
        }
        // Four sides of 300 make 1200, less the 100 taken off the start.
        EXPECT_NEAR(length, 1100, 1e-3);
        tag_t s, e, se, ee;
        StiffenerMaker::FindOpenPathEnds(m.PathWire(), s, e, se, ee);  // open now
    }
    EXPECT_EQ(PlateFx::SessionBodyCount(), before);
}

}  // namespace
