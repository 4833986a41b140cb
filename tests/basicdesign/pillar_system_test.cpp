// Pillar systems and their builder: the feet where intersecting ship
// structures meet, the limit each pillar runs to, the pairs visited in order
// and labelled, the section's orientation by the pillar's slope, the first
// pillar a preview shows, the split of a commit into one feature per pair of
// structures or per point pair, and the builder's checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/steel_fixtures.h"
#include "ship/no/ind/ShipJA_BasicDesign_PillarSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_PointPairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_StiffenerSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PointPair_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_design_pillar_system_builder_jam.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/jam_list.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_check.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::BasicDesign::PillarSystem;
using ShipJA::BasicDesign::PillarSystemBuilder;
namespace fs = std::filesystem;

namespace {

struct PillarSysEnds {
    std::array<double, 3> a, b;
};

// The axis ends as a pair whatever the curve's direction: the upper end
// first (the larger z), then the larger x, then the larger y.
PillarSysEnds PillarSysAxis(tag_t curve) {
    const auto e = PlateFx::CurveEnds(curve);
    std::array<double, 3> p{e[0], e[1], e[2]}, q{e[3], e[4], e[5]};
    if (std::make_tuple(q[2], q[0], q[1]) > std::make_tuple(p[2], p[0], p[1])) std::swap(p, q);
    return {p, q};
}

void PillarSysExpectPoint(const std::array<double, 3>& got, const std::array<double, 3>& want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " coordinate " << i;
}

class PillarSystemFixture : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_dir = fs::path(::testing::TempDir()) / ("pillar_systems_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_part = PlateFx::NewPart((m_dir / "pillar_systems.prt").string());
        SteelFx::WritePillarSectionLibrary(m_dir.string());
        UPDATE_do_update();
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }

    // A planar sheet held by a body object: lx along `x`, ly along n × x,
    // centred on `c` (millimetres).
    static tag_t Sheet(std::array<double, 3> c, std::array<double, 3> n, std::array<double, 3> x, double lx,
                       double ly) {
        return PlateFx::MakeBody([=] {
            const double mm = 0.001;
            QG_AXIS2_sf_t frame = {{c[0] * mm, c[1] * mm, c[2] * mm}, {n[0], n[1], n[2]}, {x[0], x[1], x[2]}};
            tag_t body = NULL_TAG;
            QG_BODY_create_sheet_rectangle(lx * mm, ly * mm, &frame, &body);
            return body;
        });
    }
    // The upper deck at z = 3000 (x 0..4000, y 0..1000), a transverse
    // bulkhead at x (y -200..1200, z 2000..4000), a longitudinal one at
    // y = 500 (x -200..4200, z 2000..4000) and the lower deck at z = 0.
    static tag_t UpperDeck() { return Sheet({2000, 500, 3000}, {0, 0, 1}, {1, 0, 0}, 4000, 1000); }
    static tag_t TransverseBulkhead(double x) { return Sheet({x, 500, 3000}, {1, 0, 0}, {0, 1, 0}, 1400, 2000); }
    static tag_t LongitudinalBulkhead() { return Sheet({2000, 500, 3000}, {0, 1, 0}, {1, 0, 0}, 4400, 2000); }
    static tag_t LowerDeck() { return Sheet({2000, 500, 0}, {0, 0, 1}, {1, 0, 0}, 5000, 2000); }
    static tag_t Down() {
        const double d[3] = {0, 0, -1};
        return DIRR_create(d);
    }
    EXP_expression* Angle(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE));
    }
    // The 200 x 100 section's sketch feature, made in the part once.
    tag_t SectionSketchFeature() {
        if (!m_section) m_section = OM_ask_object_tag(SKETCH_ask_feature(SteelFx::RectangleSketch(Cm(), 200, 100)));
        return m_section;
    }

    // A pillar system record of the part, included and built.
    FEATURE_RECORD* NewSystem(int type, const std::vector<tag_t>& intersecting, const std::vector<tag_t>& limiting,
                              tag_t direction, const std::vector<std::pair<tag_t, tag_t>>& points = {},
                              bool section = true) {
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), PillarSystem::ThisClassId, &record), 0);
        auto* s = static_cast<PillarSystem*>(record->GetParms());
        s->SetDistanceTolerance(0.01);
        s->SetAngleTolerance(0.5);
        s->SetType(type);
        for (std::size_t i = 0; i < intersecting.size(); ++i)
            s->SetNthIntersectingShipStructure(static_cast<int>(i), intersecting[i]);
        for (std::size_t i = 0; i < limiting.size(); ++i)
            s->SetNthLimitingShipStructure(static_cast<int>(i), limiting[i]);
        s->SetDirection(direction);
        for (std::size_t i = 0; i < points.size(); ++i) {
            auto* pair = static_cast<Ship::BasicDesign::PointPair*>(OM_create_object(Ship::BasicDesign::PointPair::ThisClassId));
            pair->SetPoint1(points[i].first);
            pair->SetPoint2(points[i].second);
            s->SetNthPointPair(static_cast<int>(i), pair);
        }
        s->SetOrientationAngle(Angle("0"));
        if (section) s->SetStockData(SectionSketchFeature());
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return record;
    }
    static tag_t Point(double x, double y, double z) {
        const double p[3] = {x, y, z};
        return POINT_create(p);
    }

    std::vector<FEATURE_RECORD*> Systems() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (dynamic_cast<PillarSystem*>(r->GetParms())) out.push_back(r);
        return out;
    }
    static PillarSystem* SystemOf(FEATURE_RECORD* r) { return static_cast<PillarSystem*>(r->GetParms()); }
    static std::vector<tag_t> CurvesOf(FEATURE_RECORD* r, tag_t source = NULL_TAG) {
        std::vector<tag_t> curves;
        SystemOf(r)->GetAllCurves(source, curves);
        return curves;
    }
    // Saves the part, reopens it and rebuilds every pillar system from what
    // the file kept.
    void SaveReopenAndRebuild(const std::string& name) {
        const std::string file = (m_dir / (name + ".prt")).string();
        PART_save_as(m_part, file);
        PART_close_all();
        m_part = PART_open(file);
        m_section = NULL_TAG;
        ASSERT_NE(m_part, nullptr);
        for (FEATURE_RECORD* r : Systems()) FREC_mark_out_of_date(r);
        ASSERT_EQ(UPDATE_do_update(), 0);
    }
    // The one solid of a system (its united pillars).
    static tag_t SolidOf(FEATURE_RECORD* r) {
        std::vector<int> bodies;
        SystemOf(r)->GetSolidBodies(bodies);
        EXPECT_EQ(bodies.size(), 1u);
        return bodies.empty() ? NULL_TAG : static_cast<tag_t>(bodies[0]);
    }

    PillarSystemBuilder* NewBuilder(int type) {
        PillarSystemBuilder* b = ShipJA::BasicDesign::PillarSystemBuilderFactory::object(Cm(), nullptr);
        b->SetType(type);
        b->SetDistanceTolerance(0.01);
        b->SetAngleTolerance(0.5);
        return b;
    }
    // Commits as a journal does (validation first); the code it raises.
    static int Commit(PillarSystemBuilder* b) { return PlateFx::CodeOf([&] { JAX_commit_builder(b); }); }

    fs::path m_dir;
    PART_part* m_part = nullptr;
    tag_t m_section = NULL_TAG;
};

// --- feet and limits ------------------------------------------------------------------------

// Structures 0, 1, 2 are visited as the pairs (1, 0), (2, 0), (2, 1): the
// deck with each bulkhead along their meeting lines, then the bulkheads
// along their vertical meeting line, whose lower end is the foot. Each
// pillar is labelled with its pair and runs down to the lower deck.
TEST_F(PillarSystemFixture, ThreeStructuresGiveThePairsOneZeroTwoZeroTwoOneInOrder) {
    const tag_t deck = UpperDeck(), transverse = TransverseBulkhead(1000), longitudinal = LongitudinalBulkhead();
    FEATURE_RECORD* record = NewSystem(JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, {deck, transverse, longitudinal},
                                       {LowerDeck()}, Down());
    std::vector<tag_t> curves = CurvesOf(record);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(CurvesOf(record, transverse), (std::vector<tag_t>{curves[0], curves[2]}));
    EXPECT_EQ(CurvesOf(record, deck), (std::vector<tag_t>{curves[0], curves[1]}));
    EXPECT_EQ(CurvesOf(record, longitudinal), (std::vector<tag_t>{curves[1], curves[2]}));

    SaveReopenAndRebuild("three_structures");
    ASSERT_EQ(Systems().size(), 1u);
    record = Systems()[0];
    curves = CurvesOf(record);
    ASSERT_EQ(curves.size(), 3u);
    // (1, 0): the deck and the transverse bulkhead meet along y 0..1000.
    const PillarSysEnds first = PillarSysAxis(curves[0]);
    EXPECT_NEAR(first.a[0], 1000, 1e-6);
    EXPECT_TRUE(std::fabs(first.a[1]) < 1e-6 || std::fabs(first.a[1] - 1000) < 1e-6) << first.a[1];
    EXPECT_NEAR(first.a[2], 3000, 1e-6);
    PillarSysExpectPoint(first.b, {first.a[0], first.a[1], 0}, "(1, 0) end");
    // (2, 0): the deck and the longitudinal bulkhead meet along x 0..4000.
    const PillarSysEnds second = PillarSysAxis(curves[1]);
    EXPECT_TRUE(std::fabs(second.a[0]) < 1e-6 || std::fabs(second.a[0] - 4000) < 1e-6) << second.a[0];
    EXPECT_NEAR(second.a[1], 500, 1e-6);
    EXPECT_NEAR(second.a[2], 3000, 1e-6);
    PillarSysExpectPoint(second.b, {second.a[0], 500, 0}, "(2, 0) end");
    // (2, 1): the bulkheads meet along z 2000..4000; the lower end is nearer
    // the lower deck.
    const PillarSysEnds third = PillarSysAxis(curves[2]);
    PillarSysExpectPoint(third.a, {1000, 500, 2000}, "(2, 1) foot");
    PillarSysExpectPoint(third.b, {1000, 500, 0}, "(2, 1) end");
}

// A deck sloping down along x meets a longitudinal bulkhead along a sloping
// line: with the lower deck (a datum plane) as the only limit and the
// direction down, the lower end has the shorter way and is the foot. Where
// both ways are equally long, the meeting line's end point is the foot.
TEST_F(PillarSystemFixture, ASlopingMeetingLineGivesItsLowerEndAsTheFoot) {
    const double n = std::hypot(1000.0, 4000.0);
    const tag_t sloping = Sheet({2000, 500, 2500}, {1000 / n, 0, 4000 / n}, {4000 / n, 0, -1000 / n}, n, 1000);
    const tag_t bulkhead = Sheet({2000, 500, 2500}, {0, 1, 0}, {1, 0, 0}, 5000, 3000);
    const tag_t floor = PlateFx::DatumPlane(0, 0, 0, 0, 0, 1);
    FEATURE_RECORD* record =
        NewSystem(JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, {sloping, bulkhead}, {floor}, Down());
    SaveReopenAndRebuild("sloping_meeting_line");
    ASSERT_EQ(Systems().size(), 1u);
    record = Systems()[0];
    const std::vector<tag_t> curves = CurvesOf(record);
    ASSERT_EQ(curves.size(), 1u);
    const PillarSysEnds axis = PillarSysAxis(curves[0]);
    PillarSysExpectPoint(axis.a, {4000, 500, 2000}, "foot");
    PillarSysExpectPoint(axis.b, {4000, 500, 0}, "end");
    const double volume = 200.0 * 100 * 2000;
    EXPECT_NEAR(PlateFx::VolumeMm3(SolidOf(record)), volume, 1e-6 * volume);

    // The level deck meets the bulkhead along a line whose ends are equally
    // far from the floor: the foot is the line's end point.
    const tag_t level = UpperDeck(), wall = LongitudinalBulkhead();
    const tag_t down = Down();
    std::vector<tag_t> limits{PlateFx::DatumPlane(0, 0, 0, 0, 0, 1)};
    double tolerances[2] = {0.01, 0.5};
    std::vector<Math::Point3> feet;
    PillarSystem::GetIntersectionPoints(level, wall, limits, down, tolerances, feet);
    std::vector<tag_t> meeting;
    Ship::BasicDesign::Utils::CreateCurvesFromBodyBody(static_cast<int>(SOLID_ask_kernel_body(level)),
                                                      static_cast<int>(SOLID_ask_kernel_body(wall)), tolerances,
                                                      meeting);
    ASSERT_EQ(meeting.size(), 1u);
    const auto ends = PlateFx::CurveEnds(meeting[0]);
    ASSERT_EQ(feet.size(), 1u);
    PillarSysExpectPoint({feet[0].x, feet[0].y, feet[0].z}, {ends[3], ends[4], ends[5]}, "tie foot");
}

// The pillar's end is the nearest limit ahead of the foot along the
// direction: one at the foot itself or behind it does not count.
TEST_F(PillarSystemFixture, TheEndIsTheNearestLimitAheadAndOneAtTheFootIsPassedOver) {
    const tag_t deck = UpperDeck(), lower = LowerDeck();
    const tag_t plane1000 = PlateFx::DatumPlane(0, 0, 1000, 0, 0, 1);
    const tag_t above = PlateFx::DatumPlane(0, 0, 4000, 0, 0, 1);
    const tag_t down = Down();
    const Math::Point3 foot{1000, 500, 3000};
    const struct {
        const char* name;
        std::vector<tag_t> limits;
        tag_t direction;
        bool found;
        tag_t hit;
        double z;
    } cases[] = {
        {"the deck at the foot, then the lower deck", {deck, lower}, down, true, lower, 0},
        {"the deck at the foot, a plane, the lower deck", {deck, lower, plane1000}, down, true, plane1000, 1000},
        {"a plane behind the foot", {above}, down, false, NULL_TAG, 0},
        {"the deck at the foot alone", {deck}, down, false, NULL_TAG, 0},
        {"no limit", {}, down, false, NULL_TAG, 0},
        {"no direction", {lower}, NULL_TAG, false, NULL_TAG, 0},
    };
    double tolerances[2] = {0.01, 0.5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> limits = c.limits;
        Math::Point3 end{-1, -1, -1};
        tag_t hit = NULL_TAG;
        EXPECT_EQ(PillarSystem::FindProjectPointToLimitting(&foot, &end, limits, c.direction, tolerances, &hit),
                  c.found);
        if (!c.found) continue;
        EXPECT_EQ(hit, c.hit);
        PillarSysExpectPoint({end.x, end.y, end.z}, {1000, 500, c.z}, "end");
    }
}

// --- section orientation ----------------------------------------------------------------------

// The section's 200 side lies across the reference: along Y for a vertical
// pillar or one tilted up to 45 degrees from vertical (Y is the reference),
// along the pillar's slope for one tilted further (Z is the reference).
TEST_F(PillarSystemFixture, VerticalPillarsTakeYAsReferenceAndThoseBeyondFortyFiveDegreesZ) {
    const double deg = std::acos(-1.0) / 180;
    const struct {
        const char* name;
        double tilt;  // from vertical, in the xz plane, degrees
        double yExtent;
    } cases[] = {
        {"vertical", 0, 200},
        {"30 degrees", 30, 200},
        {"44 degrees", 44, 200},
        {"46 degrees", 46, 100},
        {"60 degrees", 60, 100},
        {"horizontal", 90, 100},
    };
    const double length = 2000;
    for (const auto& c : cases) {
        const double t = c.tilt * deg;
        NewSystem(JA_PILLAR_SYSTEM_BUILDER_Types_Points, {}, {}, NULL_TAG,
                  {{Point(0, 0, 0), Point(length * std::sin(t), 0, length * std::cos(t))}});
    }
    SaveReopenAndRebuild("orientation");
    const std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), std::size(cases));
    for (std::size_t i = 0; i < systems.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const tag_t solid = SolidOf(systems[i]);
        const auto box = PlateFx::BoxMm(solid);
        EXPECT_NEAR(box[4] - box[1], cases[i].yExtent, 1e-6);
        const double volume = 200.0 * 100 * length;
        EXPECT_NEAR(PlateFx::VolumeMm3(solid), volume, 1e-6 * volume);
    }
}

// --- first pillar --------------------------------------------------------------------------------

TEST_F(PillarSystemFixture, TheFirstPillarIsTheFirstFootOrPairAndNoneWithoutOne) {
    const tag_t deck = UpperDeck(), transverse = TransverseBulkhead(1000), lower = LowerDeck();
    const struct {
        const char* name;
        int type;
        std::vector<tag_t> intersecting, limiting;
        std::vector<std::pair<tag_t, tag_t>> pairs;
        bool found;
        std::array<double, 3> direction;
    } cases[] = {
        {"points, one pair", JA_PILLAR_SYSTEM_BUILDER_Types_Points, {}, {}, {{Point(10, 20, 0), Point(10, 20, 500)}},
         true, {0, 0, 1}},
        {"points, no pair", JA_PILLAR_SYSTEM_BUILDER_Types_Points, {}, {}, {}, false, {}},
        {"structures reaching the lower deck", JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, {deck, transverse},
         {lower}, {}, true, {0, 0, -1}},
        {"structures without a foot", JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, {deck, transverse}, {}, {},
         false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FEATURE_RECORD* record = NewSystem(c.type, c.intersecting, c.limiting, Down(), c.pairs, false);
        Math::Point3 start{-1, -1, -1};
        Math::Vector3 direction{0, 0, 0};
        ASSERT_EQ(SystemOf(record)->GetFirstPillarInfo(&start, &direction), c.found);
        if (!c.found) continue;
        PillarSysExpectPoint({direction.x, direction.y, direction.z}, c.direction, "direction");
        if (c.type == JA_PILLAR_SYSTEM_BUILDER_Types_Points) {
            PillarSysExpectPoint({start.x, start.y, start.z}, {10, 20, 0}, "start");
        } else {
            EXPECT_NEAR(start.x, 1000, 1e-6);
            EXPECT_NEAR(start.z, 3000, 1e-6);
        }
    }
}

// --- model check ---------------------------------------------------------------------------------

TEST_F(PillarSystemFixture, TheModelCheckNamesWhatEachTypeLacks) {
    const struct {
        const char* name;
        int type;
        bool complete;
        std::vector<std::string> findings;
    } cases[] = {
        {"structures, nothing given", JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, false,
         {"specified invalid stock data", "specified invalid orientation angle",
          "specified invalid intersecting ship structure", "specified invalid limiting ship structure",
          "specified invalid direction"}},
        {"points, nothing given", JA_PILLAR_SYSTEM_BUILDER_Types_Points, false,
         {"specified invalid stock data", "specified invalid orientation angle", "specified invalid point pairs"}},
        {"structures, all given", JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, true, {}},
        {"points, all given", JA_PILLAR_SYSTEM_BUILDER_Types_Points, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PillarSystem* s = Ship::BasicDesign::PillarSystemFactory::Create();
        s->SetType(c.type);
        if (c.complete) {
            s->SetStockData(SectionSketchFeature());
            s->SetOrientationAngle(Angle("0"));
            s->SetNthIntersectingShipStructure(0, UpperDeck());
            s->SetNthLimitingShipStructure(0, LowerDeck());
            s->SetDirection(Down());
            auto* pair =
                static_cast<Ship::BasicDesign::PointPair*>(OM_create_object(Ship::BasicDesign::PointPair::ThisClassId));
            pair->SetPoint1(Point(0, 0, 0));
            pair->SetPoint2(Point(0, 0, 100));
            s->SetNthPointPair(0, pair);
        }
        OM_check_control_s control;
        s->Check(nullptr, &control);
        std::vector<std::string> found;
        for (const auto& f : control.findings) {
            EXPECT_EQ(f.severity, 5);
            found.push_back(f.message.substr(f.message.find(' ', std::string("Feature record &").size()) + 1));
        }
        EXPECT_EQ(found, c.findings);
        OM::OM_delete_object(s);
    }
}

// --- the builder ----------------------------------------------------------------------------------

TEST_F(PillarSystemFixture, FeatureIndicesDecodeToThePairsInTheSystemsOrder) {
    const std::array<int, 2> pairs[] = {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 3}, {5, 0}};
    const int indices[] = {0, 1, 2, 3, 4, 5, 6, 9, 10};
    for (std::size_t i = 0; i < std::size(indices); ++i) {
        int k = -1, j = -1;
        PillarSystemBuilder::DecodeStructurePair(indices[i], &k, &j);
        EXPECT_EQ((std::array<int, 2>{k, j}), pairs[i]) << "feature " << indices[i];
    }
}

// Four structures give six features, one per pair; feature 4 is the pair
// (3, 1) of two parallel bulkheads, which meet nowhere: it carries no limit
// and no pillar. Each other feature carries the lower deck it reaches and
// its own section.
TEST_F(PillarSystemFixture, FourStructuresMakeSixFeaturesAndFeatureFourIsThePairThreeOne) {
    const tag_t s0 = UpperDeck(), s1 = TransverseBulkhead(1000), s2 = LongitudinalBulkhead(),
                s3 = TransverseBulkhead(3000);
    const tag_t lower = LowerDeck(), unreached = PlateFx::DatumPlane(0, 0, 5000, 0, 0, 1);
    PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure);
    for (tag_t s : {s0, s1, s2, s3}) b->GetIntersectingShipStructure()->Add(s);
    b->GetLimitingShipStructure()->Add(lower);
    b->GetLimitingShipStructure()->Add(unreached);
    b->SetDirection(Down());
    EXPECT_EQ(b->GetNumberOfDesignElements(), -6);
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);

    std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), 6u);
    const std::array<tag_t, 2> expected[] = {{s1, s0}, {s2, s0}, {s2, s1}, {s3, s0}, {s3, s1}, {s3, s2}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("feature " + std::to_string(i));
        PillarSystem* s = SystemOf(systems[i]);
        ASSERT_EQ(s->GetNumIntersectingShipStructures(), 2);
        EXPECT_EQ(Ship::BasicDesign::Utils::AskZanEidOfTaggedObject(s->GetNthIntersectingShipStructure(0)),
                  expected[i][0]);
        EXPECT_EQ(Ship::BasicDesign::Utils::AskZanEidOfTaggedObject(s->GetNthIntersectingShipStructure(1)),
                  expected[i][1]);
        if (i == 4) {
            EXPECT_EQ(s->GetNumLimitingShipStructures(), 0);
            EXPECT_TRUE(CurvesOf(systems[i]).empty());
        } else {
            ASSERT_EQ(s->GetNumLimitingShipStructures(), 1);
            EXPECT_EQ(Ship::BasicDesign::Utils::AskZanEidOfTaggedObject(s->GetNthLimitingShipStructure(0)), lower);
            EXPECT_EQ(CurvesOf(systems[i]).size(), 1u);
        }
        EXPECT_NE(PillarSystem::AskSectionSketch(s->GetStockData()), NULL_TAG);
    }

    SaveReopenAndRebuild("four_structures");
    systems = Systems();
    ASSERT_EQ(systems.size(), 6u);
    EXPECT_TRUE(CurvesOf(systems[4]).empty());
    // Feature 5 is the pillar where the bulkheads at x = 3000 and y = 500 meet.
    const std::vector<tag_t> curves = CurvesOf(systems[5]);
    ASSERT_EQ(curves.size(), 1u);
    const PillarSysEnds axis = PillarSysAxis(curves[0]);
    PillarSysExpectPoint(axis.a, {3000, 500, 2000}, "foot");
    PillarSysExpectPoint(axis.b, {3000, 500, 0}, "end");
    const double volume = 200.0 * 100 * 2000;
    EXPECT_NEAR(PlateFx::VolumeMm3(SolidOf(systems[5])), volume, 1e-6 * volume);
}

// A preview keeps the first pillar it finds for the dialog: the first foot
// and the direction, or nothing when no pillar reaches a limit.
TEST_F(PillarSystemFixture, APreviewKeepsTheFirstPillarItFinds) {
    const struct {
        const char* name;
        bool withLimit;
    } cases[] = {{"reaching the lower deck", true}, {"without a limit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure);
        b->GetIntersectingShipStructure()->Add(UpperDeck());
        b->GetIntersectingShipStructure()->Add(TransverseBulkhead(1000));
        if (c.withLimit) b->GetLimitingShipStructure()->Add(LowerDeck());
        b->SetDirection(Down());
        int count = 0;
        int* bodies = nullptr;
        b->Preview(&count, &bodies);
        for (int i = 0; i < count; ++i) {
            tag_t body = static_cast<tag_t>(bodies[i]);
            QG_ENTITY_delete(1, &body);
        }
        SM_free(bodies);
        Math::Point3 start{-1, -1, -1};
        Math::Vector3 direction{0, 0, 0};
        ASSERT_EQ(b->GetFirstPillarInfo(&start, &direction), c.withLimit);
        EXPECT_EQ(b->GetFoundFirstPillar(), c.withLimit);
        if (c.withLimit) {
            EXPECT_NEAR(start.x, 1000, 1e-6);
            EXPECT_NEAR(start.z, 3000, 1e-6);
            PillarSysExpectPoint({direction.x, direction.y, direction.z}, {0, 0, -1}, "direction");
        }
        JAX_destroy_builder(b);
    }
}

// Point pairs give one feature each; a pair with a missing point still
// gives its feature, without pillars.
TEST_F(PillarSystemFixture, EachPointPairMakesItsOwnFeature) {
    PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_Points);
    const std::array<double, 6> given[] = {{0, 0, 0, 0, 0, 1500}, {2000, 0, 0, 2000, 0, 2500}, {4000, 0, 0, 0, 0, 0}};
    for (const auto& g : given) {
        ShipJA::BasicDesign::PointPairBuilder* pair = nullptr;
        ASSERT_EQ(XJA_PILLAR_SYSTEM_BUILDER_CreatePointPairBuilder(b, &pair), 0);
        pair->SetPoint1(Point(g[0], g[1], g[2]));
        // The third pair's second point is missing.
        if (g[5] != 0) pair->SetPoint2(Point(g[3], g[4], g[5]));
        b->GetPointPairList()->Append(pair->ask_tag());
    }
    EXPECT_EQ(b->GetNumberOfDesignElements(), -3);
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);

    SaveReopenAndRebuild("point_pairs");
    const std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), 3u);
    const double lengths[] = {1500, 2500};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        ASSERT_EQ(SystemOf(systems[i])->GetNumPointPairs(), 1);
        const std::vector<tag_t> curves = CurvesOf(systems[i]);
        ASSERT_EQ(curves.size(), 1u);
        const PillarSysEnds axis = PillarSysAxis(curves[0]);
        PillarSysExpectPoint(axis.a, {given[i][3], 0, given[i][5]}, "top");
        PillarSysExpectPoint(axis.b, {given[i][0], 0, 0}, "bottom");
        const double volume = 200.0 * 100 * lengths[i];
        EXPECT_NEAR(PlateFx::VolumeMm3(SolidOf(systems[i])), volume, 1e-6 * volume);
    }
    EXPECT_EQ(SystemOf(systems[2])->GetNumPointPairs(), 0);
    EXPECT_TRUE(CurvesOf(systems[2]).empty());
}

// The orientation angle turns each pillar's 200 x 100 section about its
// axis by exactly that angle, whatever the pillar's length; every feature of
// one commit keeps an angle of its own, so editing one system's angle leaves
// the other's pillars where they were.
TEST_F(PillarSystemFixture, EachSystemTurnsItsSectionByItsOwnAngle) {
    PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_Points);
    const double lengths[] = {1200, 3000};
    for (int i = 0; i < 2; ++i) {
        ShipJA::BasicDesign::PointPairBuilder* pair = b->CreatePointPairBuilder();
        pair->SetPoint1(Point(2000.0 * i, 0, 0));
        pair->SetPoint2(Point(2000.0 * i, 0, lengths[i]));
        b->GetPointPairList()->Append(pair->ask_tag());
    }
    ASSERT_EQ(EXP_edit_exp(PartTag(), b->GetOrientationAngle(), "30"), 0);
    ASSERT_EQ(Commit(b), 0);
    JAX_destroy_builder(b);
    std::vector<FEATURE_RECORD*> systems = Systems();
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_NE(SystemOf(systems[0])->GetOrientationAngle(), SystemOf(systems[1])->GetOrientationAngle());

    PillarSystemBuilder* edit = ShipJA::BasicDesign::PillarSystemBuilderFactory::object(Cm(), systems[0]);
    ASSERT_EQ(EXP_edit_exp(PartTag(), edit->GetOrientationAngle(), "0"), 0);
    ASSERT_EQ(Commit(edit), 0);
    JAX_destroy_builder(edit);

    SaveReopenAndRebuild("own_angles");
    systems = Systems();
    ASSERT_EQ(systems.size(), 2u);
    const double c = std::cos(std::acos(-1.0) / 6), s = 0.5;
    const struct {
        double x, y;
    } extents[] = {{100, 200}, {100 * c + 200 * s, 100 * s + 200 * c}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("system " + std::to_string(i));
        const tag_t solid = SolidOf(systems[i]);
        const auto box = PlateFx::BoxMm(solid);
        EXPECT_NEAR(box[3] - box[0], extents[i].x, 1e-6 * 3000);
        EXPECT_NEAR(box[4] - box[1], extents[i].y, 1e-6 * 3000);
        EXPECT_NEAR(box[5] - box[2], lengths[i], 1e-6 * 3000);
        const double volume = 200.0 * 100 * lengths[i];
        EXPECT_NEAR(PlateFx::VolumeMm3(solid), volume, 1e-6 * volume);
    }
}

// An edit reads the section from the pillar system's spreadsheet feature,
// with the ship number it was made for, or the customer default when it
// keeps none.
TEST_F(PillarSystemFixture, AnEditTakesTheSectionsShipNumberOrTheDefault) {
    const struct {
        const char* name;
        const char* stored;
        const char* read;
    } cases[] = {{"a stored ship number", "100", "100"}, {"no ship number", "", "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_Points);
        ShipJA::BasicDesign::PointPairBuilder* pair = b->CreatePointPairBuilder();
        pair->SetPoint1(Point(0, 0, 0));
        pair->SetPoint2(Point(0, 0, 1000));
        b->GetPointPairList()->Append(pair->ask_tag());
        ASSERT_EQ(Commit(b), 0);
        JAX_destroy_builder(b);
        FEATURE_RECORD* record = Systems().back();
        FEATURE_RECORD* section = FREC_ask_frec_of_object(SystemOf(record)->GetStockData());
        auto* parms = section ? dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(section->GetParms()) : nullptr;
        ASSERT_NE(parms, nullptr);
        parms->SetShipNumber(UString(c.stored));
        PillarSystemBuilder* edit = ShipJA::BasicDesign::PillarSystemBuilderFactory::object(Cm(), record);
        ASSERT_NE(edit->GetStockData(), nullptr);
        EXPECT_EQ(edit->GetStockData()->GetShipNumber().str(), c.read);
        EXPECT_EQ(edit->GetStockData()->get_frec(), section);
        ASSERT_EQ(edit->GetPointPairList()->GetCount(), 1);
        JAX_destroy_builder(edit);
    }
}

// A journal asks for point pairs and appends them itself: each call gives a
// new, empty pair in the builder's part, and the list is left alone.
TEST_F(PillarSystemFixture, EachPointPairTheAutomationAsksForIsNewEmptyAndOutsideTheList) {
    PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_Points);
    ShipJA::BasicDesign::PointPairBuilder *first = nullptr, *second = nullptr;
    ASSERT_EQ(XJA_PILLAR_SYSTEM_BUILDER_CreatePointPairBuilder(b, &first), 0);
    ASSERT_EQ(XJA_PILLAR_SYSTEM_BUILDER_CreatePointPairBuilder(b, &second), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (const ShipJA::BasicDesign::PointPairBuilder* pair : {first, second}) {
        EXPECT_EQ(pair->GetPoint1(), NULL_TAG);
        EXPECT_EQ(pair->GetPoint2(), NULL_TAG);
        EXPECT_EQ(OM::OM_ask_object_partition(pair), OM::OM_ask_object_partition(b));
    }
    UICOMPJA_list* list = nullptr;
    ASSERT_EQ(XJA_PILLAR_SYSTEM_BUILDER_get_PointPairList(b, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    JAX_destroy_builder(b);
}

// --- the builder's checks ---------------------------------------------------------------------------

// A builder that cannot make its features refuses the commit with its code
// and text, and the part is left without a pillar system.
TEST_F(PillarSystemFixture, TheBuilderRefusesTooFewStructuresAndAnUnknownType) {
    const struct {
        const char* name;
        int type;
        int structures;
        int code;
        const char* text;
    } cases[] = {
        {"one structure", JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, 1, 3686324,
         "More than one intersecting ship structure must be supplied to create a pillar system"},
        {"no structure", JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure, 0, 3686324,
         "More than one intersecting ship structure must be supplied to create a pillar system"},
        {"an unknown type", 2, 2, 670156, "Invalid pillar system type."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PillarSystemBuilder* b = NewBuilder(c.type);
        for (int i = 0; i < c.structures; ++i) b->GetIntersectingShipStructure()->Add(TransverseBulkhead(1000 * i));
        b->SetDirection(Down());
        EXPECT_EQ(b->validate_nothrow(), c.code);
        try {
            b->ValidateBuilderData();
            ADD_FAILURE() << "no error raised";
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), c.code);
            EXPECT_EQ(e.askText(), c.text);
        }
        EXPECT_EQ(Commit(b), c.code);
        JAX_destroy_builder(b);
        EXPECT_TRUE(Systems().empty());
    }
}

// Point pairs that can give no pillar: none at all, or two points at one
// place, are refused with their code and text and make no feature; a pair
// still missing a point makes its feature, which warns that it places
// nothing.
TEST_F(PillarSystemFixture, PointPairsThatGiveNoPillarAreRefusedOrWarnAboutIt) {
    const struct {
        const char* name;
        std::vector<std::array<double, 6>> pairs;  // a second point with z < 0 is missing
        int code;
        const char* text;
    } cases[] = {
        {"no pair", {}, 3686747, "A pillar system by points needs at least one point pair."},
        {"two points at one place",
         {{0, 0, 0, 0, 0, 1500}, {2000, 0, 0, 2000, 0, 0}},
         3686748,
         "The two points of point pair 2 lie at one place: its pillar would have no length."},
        {"a pair missing a point", {{0, 0, 0, 0, 0, -1}}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_Points);
        for (const auto& g : c.pairs) {
            ShipJA::BasicDesign::PointPairBuilder* pair = b->CreatePointPairBuilder();
            pair->SetPoint1(Point(g[0], g[1], g[2]));
            if (g[5] >= 0) pair->SetPoint2(Point(g[3], g[4], g[5]));
            b->GetPointPairList()->Append(pair->ask_tag());
        }
        EXPECT_EQ(b->validate_nothrow(), c.code);
        std::string text;
        const int code = PlateFx::CodeOf([&] { JAX_commit_builder(b); }, &text);
        EXPECT_EQ(code, c.code);
        JAX_destroy_builder(b);
        if (c.code) {
            EXPECT_EQ(text, c.text);
            EXPECT_TRUE(Systems().empty());
            continue;
        }
        ASSERT_EQ(Systems().size(), 1u);
        EXPECT_TRUE(CurvesOf(Systems()[0]).empty());
        const std::vector<Diagnostic::Entry> said = Diagnostic::AskDiagnostics(OM_ask_object_tag(Systems()[0]));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].type, Diagnostic::TYPE_WARNING);
        EXPECT_EQ(said[0].code, 3686746);
        EXPECT_EQ(said[0].text, "The system places no member: its definition gives no trace curve.");
    }
}

// A sketch of another part is no object the work part can link to: the
// commit fails with the collaborative-design code and makes no feature at
// all.
TEST_F(PillarSystemFixture, AStructureThatCannotBeLinkedFailsTheCommitAndMakesNothing) {
    PART_part* other = PlateFx::NewPart((m_dir / "pillar_systems_other.prt").string());
    const tag_t elsewhere = SteelFx::RectangleSketch(PART_ask_cm_part_of_part_p(other), 200, 100);
    CONTEXT_set_work_part(m_part);
    PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure);
    b->GetIntersectingShipStructure()->Add(UpperDeck());
    b->GetIntersectingShipStructure()->Add(elsewhere);
    b->GetLimitingShipStructure()->Add(LowerDeck());
    b->SetDirection(Down());
    EXPECT_EQ(Commit(b), 3685109);
    JAX_destroy_builder(b);
    EXPECT_TRUE(Systems().empty());
}

TEST_F(PillarSystemFixture, ConversionsAndClonesRefuseWhatIsNotTheirs) {
    PillarSystemBuilder* b = NewBuilder(JA_PILLAR_SYSTEM_BUILDER_Types_Points);
    ShipJA::BasicDesign::StiffenerSystemBuilder* other =
        ShipJA::BasicDesign::StiffenerSystemBuilderFactory::object(Cm(), nullptr);
    const struct {
        const char* name;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"builder to no parameters", [&] { b->ConvertBuilderDataToParms(0, nullptr); },
         "Ship Basic Design Stiffener System Parms are NULL."},
        {"no parameters to builder", [&] { b->ConvertParmsToBuilderData(nullptr); },
         "Ship Basic Design Stiffener System parms are NULL."},
        {"a clone of another builder", [&] { b->CloneBuilder(0, other); }, "Wrong builder passed to CloneBuilder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error raised";
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 670156);
            EXPECT_EQ(e.askText(), c.text);
        }
    }
    JAX_destroy_builder(other);
    JAX_destroy_builder(b);
}

}  // namespace
