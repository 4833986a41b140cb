// Profile systems: the orientation, bridging and trimming of their traces,
// the labelled output that keeps curve tags across updates, the united
// solids and what a failure to make them leaves, the seam intervals and the
// boundary check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_BasicDesign_PlanePairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ProfileBodyMaker.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/curve_eval.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/track.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Ship::BasicDesign::ProfileSystem;

namespace {

// A profile system whose traces are lines given by the test (one source, a
// line an index) and whose solids are 10 x 10 mm bars along each trace; it
// can be told to fail making them.
class LineProfile : public ProfileSystem {
public:
    // Each entry is start x, y, z then end x, y, z in mm. The list is static so that a test can
    // change what the next update makes while the feature itself stays in the part; SetUp empties
    // it, since statics outlive a single test.
    static std::vector<std::array<double, 6>> s_lines;
    static bool s_failSolids;
    static tag_t s_source;
    // The host supplies the memory, sized by the sizeof callback given at registration, and the
    // object is built in place there. Null memory gives a null object instead of a constructor run
    // on it.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) LineProfile(classId, context) : nullptr;
    }
    // The pair of s_source and the index i is the identity of a trace across updates: as long as
    // both stay the same, the label finds the old curve and its tag is kept. Reordering s_lines
    // would therefore hand the tags to other traces.
    void CreateCurves(std::vector<tag_t>& curves) override {
        for (std::size_t i = 0; i < s_lines.size(); ++i) {
            const auto& l = s_lines[i];
            tag_t line = CURVE_create_line(&l[0], &l[3]);
            curves.push_back(line);
            AddCurve(line, s_source, static_cast<int>(i), false);
        }
    }
    // The bars follow the curves the feature holds, read back with GetAllCurves, and not s_lines.
    // The forced failure is raised before a body is made, so nothing half-built is left in the
    // output list.
    void CreateSolidBodies(std::vector<int>& bodies, bool) override {
        if (s_failSolids) ERROR_raise(__FILE__, __LINE__, 670156, "no stock for the bars");
        std::vector<tag_t> curves;
        GetAllCurves(curves);
        for (tag_t c : curves) {
            double s[3], e[3];
            Ends(c, s, e);
            const double length = std::hypot(e[0] - s[0], e[1] - s[1], e[2] - s[2]) / 1000.0;
            // The kernel works in metres, so mm are divided by 1000: a 6500 mm trace gives a
            // length of 6.5 and the 10 mm section gives 0.01. The frame's axes are fixed, so the
            // bar's length runs along X whatever the trace's direction; the tests that make solids
            // use traces parallel to X.
            QG_AXIS2_sf_t frame = {{s[0] / 1000.0, s[1] / 1000.0 - 0.005, s[2] / 1000.0}, {0, 0, 1}, {1, 0, 0}};
            tag_t block = NULL_TAG;
            QG_BODY_create_solid_block(length, 0.01, 0.01, &frame, &block);
            bodies.push_back(static_cast<int>(block));
        }
    }
    // GoogleTest's ASSERT macros need a function that returns void, which is why the two ends come
    // back through arrays. They are the points at the lower and upper parameter limit, so s and e
    // also tell the direction of the curve.
    static void Ends(tag_t curve, double s[3], double e[3]) {
        EVC_p_t ev = nullptr;
        ASSERT_EQ(EVC_initialize(curve, &ev), 0);
        double limits[2];
        EVC_ask_curve_limits(ev, limits);
        EVC_evaluate(ev, 0, limits[0], s, nullptr);
        EVC_evaluate(ev, 0, limits[1], e, nullptr);
        EVC_free(ev);
    }

protected:
    LineProfile(int classId, void* context) : ProfileSystem(classId, context) {}
};
std::vector<std::array<double, 6>> LineProfile::s_lines;
bool LineProfile::s_failSolids = false;
tag_t LineProfile::s_source = NULL_TAG;
// Its address goes to the registration below, so read it after RegisterLineProfile has run.
int LineProfileClassId = 0;

void RegisterLineProfile() {
    // A function-local static is constructed on the first call only, so the class is registered
    // once although SetUp calls this before every test.
    static OM::HostClassRegistration registration(
        "ProfileTest::LineProfile", "Vemo::Ship::BasicDesign::ProfileSystem", &LineProfileClassId,
        OM::OM_CLASS_SUB_OBJECT, nullptr, 0, &LineProfile::Create,
        [](void*) -> unsigned int { return sizeof(LineProfile); }, 100);
}

struct Segment {
    double x0, y0, z0, x1, y1, z1;
};

class ProfileSystems : public ::testing::Test {
public:
    // The order matters: the library is started before the class is registered, old parts are
    // closed before the new one is made, and the source plane comes last because it has to be
    // created in the new part.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        RegisterLineProfile();
        PART_close_all();
        m_part = PlateFx::NewPart("profile_systems");
        UPDATE_do_update();
        LineProfile::s_lines.clear();
        LineProfile::s_failSolids = false;
        LineProfile::s_source = PlateFx::DatumPlane(0, 0, 0, 0, 0, 1);
    }
    void TearDown() override { PART_close_all(); }

    // A system of the test class in the history, not yet applied.
    LineProfile* NewSystem() {
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // m_record is filled here, so Parms, Include, Rebuild and Curves need a call of NewSystem
        // first.
        EXPECT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(m_part), LineProfileClassId, &m_record), 0);
        auto* p = static_cast<LineProfile*>(m_record->GetParms());
        p->SetDistanceTolerance(0.01);
        p->SetAngleTolerance(0.5);
        return p;
    }
    // The parameters are fetched through m_record on each call and not cached, so after a part is
    // reopened it is enough to point m_record at the new record.
    LineProfile* Parms() const { return static_cast<LineProfile*>(m_record->GetParms()); }
    // Puts the record into the history and runs the first update; 0 means that the update
    // succeeded.
    int Include() {
        CM_include_frec(m_record, false);
        return UPDATE_do_update();
    }
    int Rebuild() {
        // The lines are static data outside the model, so a change to them does not make the
        // feature out of date by itself. Without this mark the update would have no reason to run
        // the feature again.
        FREC_mark_out_of_date(m_record);
        return UPDATE_do_update();
    }
    std::vector<tag_t> Curves() const {
        std::vector<tag_t> curves;
        Parms()->GetAllCurves(curves);
        return curves;
    }
    // A free system (no record) for the curve operations.
    LineProfile* FreeSystem() {
        auto* p = static_cast<LineProfile*>(OM_create_object(LineProfileClassId));
        p->SetDistanceTolerance(0.01);
        p->SetAngleTolerance(0.5);
        return p;
    }

    PART_part* m_part = nullptr;
    FEATURE_RECORD* m_record = nullptr;
};

tag_t Line(const Segment& s) {
    const double a[3] = {s.x0, s.y0, s.z0}, b[3] = {s.x1, s.y1, s.z1};
    return CURVE_create_line(a, b);
}

// Indices 0 to 2 are the start and 3 to 5 the end, so in the tests below [0] is the start x, [1]
// the start y and [3] the end x.
std::array<double, 6> EndsOf(tag_t curve) {
    double s[3], e[3];
    LineProfile::Ends(curve, s, e);
    return {s[0], s[1], s[2], e[0], e[1], e[2]};
}

// --- orientation ---------------------------------------------------------------------

struct OrientationCase {
    const char* name;
    Segment first;
    // The expected turn, which holds for the whole list and not just for the first curve.
    bool reversed;
};

// The largest component of the first chord decides by its sign, and on a tie X decides. The chord
// (100, -100, 0) is a tie with X positive, so the list stays as it is although Y is negative; (10,
// 10, -100) has Z strictly largest and negative, so the list is turned.
TEST_F(ProfileSystems, TheFirstChordDecidesTheOrientationOfTheWholeList) {
    const OrientationCase cases[] = {
        {"mainly -Y", {0, 1000, 0, 10, 0, 0}, true},
        {"mainly +Y", {0, 0, 0, 10, 1000, 0}, false},
        {"X and Y tie, X negative", {100, 100, 0, 0, 0, 0}, true},
        {"X and Y tie, X positive", {0, 100, 0, 100, 0, 0}, false},
        {"Y and Z tie above X: X decides, positive", {0, 100, 0, 10, 0, 100}, false},
        {"Y and Z tie above X: X decides, negative", {10, 100, 0, 0, 0, 100}, true},
        {"Z strictly largest, negative", {0, 0, 100, 10, 10, 0}, true},
    };
    LineProfile* system = FreeSystem();
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The second curve points along +Y: it follows the first one's turn.
        std::vector<tag_t> curves = {Line(c.first), Line({0, 0, 500, 0, 1000, 500})};
        system->AdjustCurvesOrientation(curves);
        const auto first = EndsOf(curves[0]), second = EndsOf(curves[1]);
        EXPECT_NEAR(first[0], c.reversed ? c.first.x1 : c.first.x0, 1e-9);
        EXPECT_NEAR(first[1], c.reversed ? c.first.y1 : c.first.y0, 1e-9);
        EXPECT_NEAR(first[2], c.reversed ? c.first.z1 : c.first.z0, 1e-9);
        // The second curve runs from y = 0 to y = 1000, so it starts at 1000 once it has been
        // turned.
        EXPECT_NEAR(second[1], c.reversed ? 1000 : 0, 1e-9);
    }
}

// --- bridging ------------------------------------------------------------------------------

struct BridgeCase {
    const char* name;
    std::vector<Segment> segments;
    // The expected bridges in the order they are made. The segments lie on the X axis, so
    // comparing the x values is enough.
    std::vector<Segment> bridges;
};

// In the first case the chain starts with 0..100, the curve that has no other behind it, although
// it is second in the input; the bridges then follow the chain as 100..200 and 300..400. In the
// second case the gap from 100 to 100.005 is below the 0.01 tolerance and stays open, while
// 200..300 is bridged.
TEST_F(ProfileSystems, BridgesCloseOnlyTheGapsBeyondTheToleranceFromTheCurveWithNothingBehind) {
    const BridgeCase cases[] = {
        {"scrambled collinear segments",
         {{400, 0, 0, 500, 0, 0}, {0, 0, 0, 100, 0, 0}, {200, 0, 0, 300, 0, 0}},
         {{100, 0, 0, 200, 0, 0}, {300, 0, 0, 400, 0, 0}}},
        {"a gap within the tolerance gets no bridge",
         {{100.005, 0, 0, 200, 0, 0}, {0, 0, 0, 100, 0, 0}, {300, 0, 0, 400, 0, 0}},
         {{200, 0, 0, 300, 0, 0}}},
        {"one curve", {{0, 0, 0, 100, 0, 0}}, {}},
    };
    LineProfile* system = FreeSystem();
    for (const BridgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> curves, bridges;
        for (const Segment& s : c.segments) curves.push_back(Line(s));
        system->CreateBridgeCurves(curves, bridges);
        ASSERT_EQ(bridges.size(), c.bridges.size());
        for (std::size_t i = 0; i < bridges.size(); ++i) {
            // Start and end are compared separately, so a bridge drawn backwards fails too: it has
            // to run from the end of one segment to the start of the next.
            const auto e = EndsOf(bridges[i]);
            EXPECT_NEAR(e[0], c.bridges[i].x0, 1e-6);
            EXPECT_NEAR(e[3], c.bridges[i].x1, 1e-6);
        }
    }
}

// --- trimming -------------------------------------------------------------------------------

TEST_F(ProfileSystems, AFixedBoundaryPointTrimsOnlyWithUsePoints) {
    for (bool usePoints : {false, true}) {
        SCOPED_TRACE(usePoints ? "use points" : "points unused");
        LineProfile* system = FreeSystem();
        system->SetBoundary1Point({300, 0, 0});
        system->SetBoundary2Point({800, 0, 0});
        system->SetUsePoints(usePoints);
        std::vector<tag_t> curves = {Line({0, 0, 0, 1000, 0, 0})};
        EXPECT_EQ(system->TrimCurves(curves), 0);
        ASSERT_EQ(curves.size(), 1u);
        const auto e = EndsOf(curves[0]);
        EXPECT_NEAR(e[0], usePoints ? 300 : 0, 1e-6);
        EXPECT_NEAR(e[3], usePoints ? 800 : 1000, 1e-6);
    }
}

TEST_F(ProfileSystems, BoundaryPlanesTrimTheChainAndDropWhatLiesOutside) {
    LineProfile* system = FreeSystem();
    // The planes stand at x = 250 and x = 700. The piece 0..200 lies wholly before the first one
    // and is dropped, 200..600 becomes 250..600, and 600..1000 becomes 600..700.
    system->SetBoundary1Plane(PlateFx::DatumPlane(250, 0, 0, 1, 0, 0));
    system->SetBoundary2Plane(PlateFx::DatumPlane(700, 0, 0, 1, 0, 0));
    std::vector<tag_t> curves = {Line({0, 0, 0, 200, 0, 0}), Line({200, 0, 0, 600, 0, 0}),
                                 Line({600, 0, 0, 1000, 0, 0})};
    // TrimCurves changes the list in place, so the tag of the piece that is to go is noted
    // beforehand.
    const tag_t outside = curves[0];
    system->TrimCurves(curves);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(std::count(curves.begin(), curves.end(), outside), 0);
    EXPECT_NEAR(EndsOf(curves[0])[0], 250, 1e-6);
    EXPECT_NEAR(EndsOf(curves[1])[3], 700, 1e-6);
}

// --- validation ----------------------------------------------------------------------------

TEST_F(ProfileSystems, ABoundaryWithObjectAndPlaneIsInvalid) {
    LineProfile* system = FreeSystem();
    const tag_t plane = PlateFx::DatumPlane(0, 0, 0, 1, 0, 0);
    // A system with no boundary at all is valid, which shows that the code further down comes from
    // the two settings made in between.
    EXPECT_EQ(system->ValidateData(), 0);
    // An object alone or a plane alone is a proper way to give a boundary; it is having both on
    // the same side, here side 2, that is refused.
    system->SetBoundary2(PlateFx::DatumPlane(5, 0, 0, 1, 0, 0));
    system->SetBoundary2Plane(plane);
    EXPECT_EQ(system->ValidateData(), 3686320);
}

// --- update: labels, solids ------------------------------------------------------------------

TEST_F(ProfileSystems, AReUpdateKeepsEveryCurveTagAndTheLockedMark) {
    LineProfile::s_lines = {{0, 0, 0, 6500, 0, 0}, {0, 1000, 0, 6500, 1000, 0}};
    NewSystem();
    ASSERT_EQ(Include(), 0);
    const std::vector<tag_t> before = Curves();
    ASSERT_EQ(before.size(), 2u);
    // Each output curve carries a locked integer attribute and names this feature as its owner.
    for (tag_t c : before) {
        Attr::UserAttribute a;
        ASSERT_TRUE(Attr::GetUserAttribute(c, "ProfileSystem", Attr::TYPE_INTEGER, &a));
        EXPECT_TRUE(a.locked);
        EXPECT_EQ(es_dcurve_ask_feature(c), OM_ask_object_tag(m_record));
    }
    // The second trace moves: it keeps its tag and takes the new geometry.
    LineProfile::s_lines[1] = {0, 2000, 0, 6500, 2000, 0};
    ASSERT_EQ(Rebuild(), 0);
    // The whole lists are compared, so the order of the curves has to stay the same as well as the
    // tags. The next check reads the new y through the old tag, which shows that the geometry was
    // replaced under it.
    EXPECT_EQ(Curves(), before);
    EXPECT_NEAR(EndsOf(before[1])[1], 2000, 1e-9);
    // A trace that goes away takes its curve with it.
    LineProfile::s_lines.pop_back();
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_EQ(Curves(), std::vector<tag_t>{before[0]});
    // Dropping out of the feature's list is not enough: the tag must no longer lead to an object,
    // so the curve has really been deleted.
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(before[1]), nullptr);
}

TEST_F(ProfileSystems, TwoTracesGiveOneUnitedSolidAndOneTraceItsOwn) {
    LineProfile::s_lines = {{0, 0, 0, 6500, 0, 0}};
    NewSystem();
    ASSERT_EQ(Include(), 0);
    std::vector<int> solids;
    Parms()->GetSolidBodies(solids);
    ASSERT_EQ(solids.size(), 1u);
    // The section is 10 x 10 = 100 mm2, so the volume is 650000 mm3; the tolerance is one
    // millionth of that.
    EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), 6500.0 * 100, 6500.0 * 100 * 1e-6);

    // Two bars 1000 long overlapping over 500: one body of 1500 x 10 x 10.
    LineProfile::s_lines = {{0, 0, 0, 1000, 0, 0}, {500, 0, 0, 1500, 0, 0}};
    // Two separate bars would add up to 200000 mm3. United, the shared 500 mm counts once, which
    // leaves 150000 mm3 in a single body.
    ASSERT_EQ(Rebuild(), 0);
    solids.clear();
    Parms()->GetSolidBodies(solids);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), 1500.0 * 100, 1500.0 * 100 * 1e-6);
}

TEST_F(ProfileSystems, AFailureMakingTheSolidsEmptiesThemKeepsTheCurvesAndTellsTheFeature) {
    LineProfile::s_lines = {{0, 0, 0, 6500, 0, 0}};
    NewSystem();
    ASSERT_EQ(Include(), 0);
    // The first update has to succeed, or there would be no solids for the failing one to remove.
    ASSERT_TRUE(Parms()->AreThereSolidBodies());
    const std::vector<tag_t> curves = Curves();
    // Cleared after the good update, so that the single entry expected below can come only from
    // the failing one.
    Diagnostic::ClearAllDiagnostics();
    LineProfile::s_failSolids = true;
    // The update still returns 0: the error raised in CreateSolidBodies does not stop it but ends
    // up as a diagnostic on the feature, with its code kept.
    EXPECT_EQ(Rebuild(), 0);
    EXPECT_FALSE(Parms()->AreThereSolidBodies());
    EXPECT_EQ(Curves(), curves);
    const std::vector<Diagnostic::Entry> found = Diagnostic::AskDiagnostics(OM_ask_object_tag(m_record));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].code, 670156);
}

TEST_F(ProfileSystems, AnUpdateWithoutCurvesInApplyModeOneFails) {
    NewSystem();
    // The record is included without an update, so that ApplyFeature can be called directly and
    // its error caught here. SetUp left s_lines empty, so CreateCurves adds nothing.
    CM_include_frec(m_record, false);
    EXPECT_EQ(PlateFx::CodeOf([&] { Parms()->ApplyFeature(m_record, 1, 0, 0, nullptr); }), 670156);
}

// --- seams -----------------------------------------------------------------------------------

TEST_F(ProfileSystems, OnePlainSeamPointDividesTheTraceInTwo) {
    LineProfile::s_lines = {{0, 0, 0, 1000, 0, 0}};
    NewSystem();
    ASSERT_EQ(Include(), 0);
    const double at[3] = {400, 0, 0};
    std::vector<double> starts, ends;
    std::vector<Math::Point3> startPoints, endPoints;
    // Interval i runs from starts[i] to ends[i], with the matching points beside the parameters. A
    // point at 400 on the trace 0..1000 gives 0..400 and 400..1000.
    Parms()->GetSeamParameters({POINT_create(at)}, starts, startPoints, ends, endPoints);
    ASSERT_EQ(startPoints.size(), 2u);
    EXPECT_NEAR(startPoints[0].x, 0, 1e-6);
    EXPECT_NEAR(endPoints[0].x, 400, 1e-6);
    EXPECT_NEAR(startPoints[1].x, 400, 1e-6);
    EXPECT_NEAR(endPoints[1].x, 1000, 1e-6);
    // Compared exactly: both intervals must share the very same parameter at the break, so that no
    // gap or overlap can arise from rounding.
    EXPECT_EQ(ends[0], starts[1]);
}

struct IntervalCase {
    const char* name;
    // The plain breaks include the two ends of the trace, so two values mean one undivided
    // interval.
    std::vector<double> plain, offsets;
    std::vector<std::array<double, 2>> intervals;
};

// The offset break 700 is 300 from the end of 0..1000 and 700 from its start, so the end moves and
// 0..700 is left; 200 moves the start instead. At 500 the distances are equal and the end gives
// way.
TEST_F(ProfileSystems, SeamIntervalsFollowThePlainBreaksAndMoveTheNearerEndToAnOffsetBreak) {
    const IntervalCase cases[] = {
        {"one plain point inside", {0, 400, 1000}, {}, {{0, 400}, {400, 1000}}},
        {"an offset point nearer the end moves the end", {0, 1000}, {700}, {{0, 700}}},
        {"an offset point nearer the start moves the start", {0, 1000}, {200}, {{200, 1000}}},
        {"an offset point in the middle moves the end", {0, 1000}, {500}, {{0, 500}}},
        // An offset point on a plain break is used up, not left to hold back
        // the offset point of the next interval.
        {"an offset point on a plain break is used up", {0, 400, 1000}, {400, 900}, {{0, 400}, {400, 900}}},
        {"offset points in turn", {0, 400, 1000}, {100, 900}, {{100, 400}, {400, 900}}},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> starts, ends;
        // A static function on plain numbers, so these cases need no feature, curve or update.
        ProfileSystem::SeamIntervals(c.plain, c.offsets, starts, ends);
        ASSERT_EQ(starts.size(), c.intervals.size());
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // Exact comparison is right here, because the results are input breaks passed through
            // and not computed values.
            EXPECT_EQ(starts[i], c.intervals[i][0]);
            EXPECT_EQ(ends[i], c.intervals[i][1]);
        }
    }
}

// --- the labelled table in the part file ---------------------------------------------------------

TEST_F(ProfileSystems, TheOutputLabelsReopenWithThePart) {
    LineProfile::s_lines = {{0, 0, 0, 6500, 0, 0}, {0, 1000, 0, 6500, 1000, 0}};
    NewSystem();
    ASSERT_EQ(Include(), 0);
    const std::vector<tag_t> before = Curves();
    // The process number in the name keeps test runs going on at the same time from overwriting
    // each other's file.
    const fs::path file = fs::temp_directory_path() / ("profile_systems_" + std::to_string(::getpid()) + ".prt");
    PART_save_as(m_part, file.string());
    // Everything is closed so that the labels below can come only from the file. The old m_part
    // and m_record must not be used after this, and both are set again before Parms is called.
    PART_close_all();
    m_part = PART_open(file.string());
    ASSERT_NE(m_part, nullptr);
    m_record = nullptr;
    // The record is found again by the class of its parameters, since the old pointer belonged to
    // the closed part.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (OM::IsSubClass(r->GetParms()->GetClassId(), LineProfileClassId)) m_record = r;
    ASSERT_NE(m_record, nullptr);
    const TRACK_label_table* table = Parms()->GetOutput();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->AskNumEntities(), 2);
    for (int i = 0; i < 2; ++i) {
        // The index is the i that CreateCurves passed to AddCurve, and the one source is the plane
        // passed with it.
        EXPECT_EQ(table->AskEntity(i)->AskOrigination()->AskIndex(), i);
        EXPECT_EQ(table->AskEntity(i)->AskOrigination()->AskNumSources(), 1);
    }
    // The reopened labels still carry the curves over (the source is the
    // reopened part's plane).
    LineProfile::s_source = table->AskEntity(0)->AskOrigination()->AskSource(0);
    // The static held a tag from before the part was closed. The next CreateCurves must pass the
    // reopened plane, or the identity of source and index would not match the stored labels and
    // the tags would not carry over.
    ASSERT_NE(LineProfile::s_source, NULL_TAG);
    const std::vector<tag_t> reopened = Curves();
    ASSERT_EQ(reopened.size(), 2u);
    ASSERT_EQ(Rebuild(), 0);
    EXPECT_EQ(Curves(), reopened);
    EXPECT_NEAR(EndsOf(reopened[1])[1], 1000, 1e-9);
    // The part is closed before its file is deleted.
    PART_close_all();
    fs::remove(file);
}

// --- profile stock bodies -----------------------------------------------------------------------

TEST_F(ProfileSystems, EachChainOfAnInputIsOneFlatBarOnThePlate) {
    using Ship::BasicDesign::ProfileBodyInput;
    using Ship::BasicDesign::ProfileBodyMaker;
    // A 1200 x 500 x 12 plate; flat bars of a 10 mm plate stock, 100 high.
    const tag_t plate = SOLID_create_free_body(m_part, PlateFx::FlatPlate(1200, 500, 12, 0));
    // The bars stand on the face that looks along +Z. The curves of the cases lie at z = 12, on
    // that face of the 12 mm plate.
    const tag_t top = PlateFx::Collector({PlateFx::FaceFacing(plate, 0, 0, 1)});
    const tag_t part = OM_ask_object_tag(m_part);
    Ship::StiffenerStock* stock = Ship::StiffenerStockFactory::Create(part);
    // With this section type the bar takes its thickness from the plate stock and its height from
    // the stock itself: 10 x 100 gives a section of 1000 mm2.
    stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    Ship::PlateStock* plateStock = Ship::PlateStockFactory::Create(part);
    EXP_edit_exp_no_update(part, plateStock->GetThickness(), "10");
    stock->SetPlateStockObject(plateStock);
    EXP_edit_exp_no_update(part, stock->GetPlateHeight(), "100");

    struct Case {
        const char* name;
        std::vector<Segment> curves;
        // One volume for each expected body. A chain 800 long gives 800 x 1000 = 800000 mm3, and
        // each of the two chains 400 long gives 400000.
        std::vector<double> volumes;
    } cases[] = {
        {"two pieces of one chain", {{100, 250, 12, 400, 250, 12}, {400, 250, 12, 900, 250, 12}}, {800000}},
        {"two separate chains", {{100, 100, 12, 500, 100, 12}, {600, 400, 12, 1000, 400, 12}}, {400000, 400000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new maker for each case, so that inputs from the case before do not add bodies to this
        // one.
        ProfileBodyMaker maker;
        maker.stock = stock;
        maker.distanceTolerance = 0.01;
        maker.angularTolerance = 0.5;
        ProfileBodyInput input;
        input.pathKind = Ship::BasicDesign::ProfileBodyPathKind::Curves;
        input.placementKind = Ship::BasicDesign::ProfileBodyPlacementKind::Collector;
        input.placementCollector = top;
        for (const Segment& s : c.curves) input.curves.push_back(Line(s));
        maker.AddInput(input);
        // An input without placement is left out.
        ProfileBodyInput unplaced = input;
        // The copy keeps its curves and lacks just the placement. If the maker took it, there
        // would be more bodies than the count checked below.
        unplaced.placementCollector = NULL_TAG;
        EXPECT_FALSE(unplaced.IsValid());
        maker.AddInput(unplaced);
        std::vector<int> bodies;
        maker.CreateBodies(bodies);
        // Bodies are counted by chain and not by curve: two curves that meet at x = 400 give one
        // bar.
        ASSERT_EQ(bodies.size(), c.volumes.size());
        for (std::size_t i = 0; i < bodies.size(); ++i)
            EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(bodies[i])), c.volumes[i], 1e-6 * c.volumes[i]);
    }
}

// --- the builder --------------------------------------------------------------------------------

using ShipJA::BasicDesign::ProfileSystemBuilder;

TEST_F(ProfileSystems, TheBuilderStoresTheFirstBoundaryObjectAndItsPlanesAndReverseFlag) {
    // A null record means that the builder is for a new feature and not for editing an existing
    // one.
    ProfileSystemBuilder* b = ShipJA::BasicDesign::ProfileSystemBuilderFactory::object(PART_ask_cm_part_of_part_p(m_part), nullptr);
    const tag_t objects[3] = {PlateFx::DatumPlane(10, 0, 0, 1, 0, 0), PlateFx::DatumPlane(20, 0, 0, 1, 0, 0),
                              PlateFx::DatumPlane(30, 0, 0, 1, 0, 0)};
    // The builder's list accepts several objects but the parameters hold one for each boundary, so
    // just the first of these three arrives there.
    for (tag_t o : objects) b->GetBoundary1()->Add(o);
    const tag_t plane = PlateFx::DatumPlane(6500, 0, 0, 1, 0, 0);
    b->SetBoundary2Plane(plane);
    b->SetBoundaryReverse(true);
    auto* parms = static_cast<ProfileSystem*>(OM_create_object(ProfileSystem::ThisClassId));
    b->ConvertBuilderDataToParms(-1, parms);
    EXPECT_EQ(parms->GetBoundary1(), objects[0]);
    // Boundary 2 was given as a plane alone, so its object stays null; with both set, ValidateData
    // would refuse the parameters.
    EXPECT_EQ(parms->GetBoundary2(), NULL_TAG);
    EXPECT_EQ(parms->GetBoundary2Plane(), plane);
    EXPECT_TRUE(parms->IsReverseDirection());
    EXPECT_EQ(PlateFx::CodeOf([&] { b->ConvertBuilderDataToParms(-1, nullptr); }), 670156);
    JAX_destroy_builder(b);
}

TEST_F(ProfileSystems, ASecondPreviewLeavesOnlyItsOwnCurves) {
    ProfileSystemBuilder* b = ShipJA::BasicDesign::ProfileSystemBuilderFactory::object(PART_ask_cm_part_of_part_p(m_part), nullptr);
    b->SetBoundary1Plane(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0));
    b->SetBoundary2Plane(PlateFx::DatumPlane(6500, 0, 0, 1, 0, 0));
    int n = 0;
    int* bodies = nullptr;
    b->Preview(&n, &bodies);
    ASSERT_EQ(b->AskPreviewCurves().size(), 1u);
    // The tag is kept to show that the second preview replaces this curve with a new one and
    // deletes it, and does not just add another.
    const tag_t first = b->AskPreviewCurves()[0];
    const auto e = EndsOf(first);
    EXPECT_NEAR(e[0], 0, 1e-6);
    EXPECT_NEAR(e[3], 6500, 1e-6);
    // The preview makes the trace between the two planes but no bodies.
    EXPECT_EQ(n, 0);
    b->Preview(&n, &bodies);
    ASSERT_EQ(b->AskPreviewCurves().size(), 1u);
    EXPECT_NE(b->AskPreviewCurves()[0], first);
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(first), nullptr);
    JAX_destroy_builder(b);
}

TEST_F(ProfileSystems, APreviewWhileEditingHidesTheCurvesUntilTheBuilderGoes) {
    LineProfile::s_lines = {{0, 0, 0, 6500, 0, 0}};
    NewSystem();
    ASSERT_EQ(Include(), 0);
    const tag_t curve = Curves().at(0);
    // Made on the existing record, so the builder is editing the feature and can reach the curves
    // it already has.
    ProfileSystemBuilder* b =
        ShipJA::BasicDesign::ProfileSystemBuilderFactory::object(PART_ask_cm_part_of_part_p(m_part), m_record);
    b->SetFeatureCurvesBlankStatus(1);
    EXPECT_EQ(RM_ask_sleep_state(curve), 1);
    JAX_destroy_builder(b);
    // Destroying the builder is what shows the curve again; no other call is made in between.
    EXPECT_EQ(RM_ask_sleep_state(curve), 0);
}

TEST_F(ProfileSystems, ANewPlanePairHasNoPlanesAndIsValid) {
    auto* pair = ShipJA::BasicDesign::PlanePairBuilderFactory::Create(m_part);
    EXPECT_EQ(pair->GetPlane1(), NULL_TAG);
    EXPECT_EQ(pair->GetPlane2(), NULL_TAG);
    // A pair without planes counts as valid, so a builder that has just been made passes
    // validation before anything is chosen.
    EXPECT_EQ(pair->validate_nothrow(), 0);
    JAX_destroy_builder(pair);
}

}  // namespace
