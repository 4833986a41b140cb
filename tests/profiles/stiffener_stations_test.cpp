// The stiffener maker's stations: where along the path the section copies
// stand, how they are turned (face normal, vector, coordinate systems with
// their twists) and how the mounting rule pushes them onto the placement.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "stiffener_fixtures.h"
#include "vemo/csys.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

// Multiplying by this turns degrees into radians (30 * kDeg is about 0.5236), and dividing a twist
// in radians by it gives degrees back, as the twist check does.
const double kDeg = 3.14159265358979323846 / 180.0;

// A flat-bar section 100 high and 10 thick on the 1000 x 500 plate's top
// face, along the line of 800 at y = 250 from x = 100 to 900.
void FlatBarOnPlate(StiffenerMaker& m, tag_t placement) {
    m.SetType(JA_STIFFENER_BUILDER_types_Stiffener);
    m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    m.SetPlateHeightValue(100);
    m.SetPlateThicknessValue(10);
    m.SetDistanceTolerance(0.01);
    m.SetAngularTolerance(0.5);
    m.SetPlacementGeometry(placement);
    // The path runs at z = 12, the height the expected boxes below take as the placement: a
    // section resting on it has its low z at 12 and its top at 112.
    m.SetPathGeometry(PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
}

// A coordinate system at the point whose y axis leans from +z towards -y by
// the angle (degrees): a turn about the path's +x direction.
tag_t Csys(double x, double y, double z, double degrees) {
    const double o[3] = {x, y, z}, ax[3] = {1, 0, 0};
    // The y axis has unit length and stays perpendicular to the x axis for every angle. At 30
    // degrees it is (0, -0.5, 0.866); at -45 it is (0, 0.707, 0.707), leaning towards +y.
    const double ay[3] = {0, -std::sin(degrees * kDeg), std::cos(degrees * kDeg)};
    return CSYS_create(o, ax, ay);
}

// Each test gets a new part with one plate in it, and the plate has to exist before its top face
// can go into a collector. TearDown closes the part, so both tags are good for a single test.
class StiffenerStations : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_stations");
        m_plate = RolePlate();
        m_top = PlateFx::Collector({Face(m_plate, 0, 0, 1)});
    }
    void TearDown() override { PART_close_all(); }
    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

// One row of the station table: an orientation rule with its systems, and the stations, sections
// and twists expected from it.
struct StationCase {
    std::string name;
    JA_STIFFENER_BUILDER_OrientationMethod orient;
    // An empty function means the maker's list is left untouched. The systems are created when the
    // row is run, not when the table is built.
    std::function<std::vector<tag_t>()> systems;  // for DatumCSYS
    // Passed on to RunToStations. With one system at 500 and true, three stations share one
    // section and carry the twist; with false, each of the three has its own section and the
    // twists are 0.
    bool forBody;
    std::vector<double> stationsX;  // x of each path station vertex, mm
    std::size_t sections;
    std::vector<double> twists;  // degrees; empty when not checked
};

// Systems add stations between the path's two ends, and each end takes the twist of the system
// nearest to it. Systems listed as 700 (20 degrees) and 300 (-10 degrees) come out as stations
// 100, 300, 700, 900 with twists -10, -10, 20, 20. A system at x = 1200 is held at 900, where it
// coincides with the end, so two stations remain instead of three.
TEST_F(StiffenerStations, StationsStandWhereTheOrientationRulePutsThem) {
    const std::vector<StationCase> cases = {
        {"face normal: one station at the start", JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal, nullptr, true,
         {100}, 1, {0}},
        {"vector: one station at the start", JA_STIFFENER_BUILDER_OrientationMethod_Vector, nullptr, true, {100}, 1,
         {0}},
        {"one system mid-path: three stations, one section, three twists",
         JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS, [] { return std::vector<tag_t>{Csys(500, 250, 12, 30)}; },
         true, {100, 500, 900}, 1, {30, 30, 30}},
        {"one system mid-path, preview: a section at every station", JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS,
         [] { return std::vector<tag_t>{Csys(500, 250, 12, 30)}; }, false, {100, 500, 900}, 3, {0, 0, 0}},
        {"two systems at one parameter: the later wins", JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS,
         [] { return std::vector<tag_t>{Csys(500, 250, 12, 0), Csys(500, 300, 60, -45)}; }, true, {100, 500, 900},
         1, {-45, -45, -45}},
        {"systems in any order: each station takes its own", JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS,
         [] { return std::vector<tag_t>{Csys(700, 250, 12, 20), Csys(300, 250, 12, -10)}; }, true,
         {100, 300, 700, 900}, 1, {-10, -10, 20, 20}},
        {"a system past the end is held at the end", JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS,
         [] { return std::vector<tag_t>{Csys(1200, 250, 12, 10)}; }, true, {100, 900}, 1, {10, 10}},
    };
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new maker for each row keeps orientation, systems and stations of one row out of the
        // next.
        Maker m;
        FlatBarOnPlate(m, m_top);
        m.SetOrientType(c.orient);
        const double up[3] = {0, 0, 1};
        // The vector points along +z like the top face's normal, so this row expects the same
        // station and the same twist of 0 as the face normal row.
        if (c.orient == JA_STIFFENER_BUILDER_OrientationMethod_Vector) m.SetOrientVector(DIRR_create(up));
        // GetOrientCsys gives access to the maker's own list, which has to be filled before
        // RunToStations reads it.
        if (c.systems) *m.GetOrientCsys() = c.systems();
        m.RunToStations(c.forBody);
        // A wrong count must end the test here, because the loop below indexes the stations by the
        // expected list.
        ASSERT_EQ(m.PathStations().size(), c.stationsX.size());
        for (std::size_t i = 0; i < c.stationsX.size(); ++i) {
            const std::vector<double> at = VertexAt(m.PathStations()[i]);
            EXPECT_NEAR(at[0], c.stationsX[i], 1e-3) << "station " << i;
            // The y check matters for the system at (500, 300, 60), which lies off the path: its
            // station must still stand on the path at y = 250.
            EXPECT_NEAR(at[1], 250, 1e-3) << "station " << i;
        }
        EXPECT_EQ(m.CrossSections().size(), c.sections);
        EXPECT_EQ(m.SectionStations().size(), c.sections);
        // These rows expect one twist per path station, even where a single section serves them
        // all.
        ASSERT_EQ(m.Twists().size(), c.twists.size());
        for (std::size_t i = 0; i < c.twists.size(); ++i)
            EXPECT_NEAR(m.Twists()[i] / kDeg, c.twists[i], 1e-6) << "twist " << i;
        // Each section's station vertex is a vertex of that section.
        for (std::size_t i = 0; i < m.CrossSections().size(); ++i) {
            tag_t body = NULL_TAG;
            QG_TOPOL_ask_body(m.SectionStations()[i], &body);
            EXPECT_EQ(body, m.CrossSections()[i]);
        }
    }
}

// One row of the placement table. The box leaves out x, because a section at the start is flat
// across the path and both its x limits are 100.
struct PlaceCase {
    std::string name;
    // In section coordinates: x counts across the bar's thickness and y up its height. The anchor
    // is the section point that is put on the path, so {5, 0, 0} shifts the box from y 240..250 to
    // 245..255, and {0, 30, 0} lowers z 12..112 to -18..82.
    Vemo::Math::Vector3 anchor;
    bool pathReverse, faceReverse;
    double angle;
    JA_STIFFENER_BUILDER_MountingMethods mounting;
    std::vector<double> box;  // of the section at the start, mm: y low, z low, y high, z high
};

TEST_F(StiffenerStations, SectionsStandOnThePathTurnedAndMounted) {
    // The flat bar's thickness runs across the path (-y), its height up the
    // normal (+z); a positive mounting angle turns its top towards -y.
    const double c30 = std::cos(30 * kDeg), s30 = std::sin(30 * kDeg);
    // At 30 degrees turnedY is 8.660 + 50 = 58.660 and turnedTop is 86.603. The bottom corner away
    // from the path drops by 10 * s30 = 5, which is why the unmounted section reaches down to z =
    // 7.
    const double turnedY = 10 * c30 + 100 * s30, turnedTop = 100 * c30;
    // The web leans by 30 degrees, so rising 5 takes 5 / c30 = 5.774 along it, and s30 of that,
    // 2.887, goes towards -y.
    const double alongWeb = 10 * s30 / c30 * s30;  // the -y share of lifting by 5 along the web
    // Turned by 30 degrees the bar spans y 191.340..250 and z 7..98.603. Mounting along the face
    // normal lifts it by 5 to z 12..103.603 with y unchanged; mounting along the web reaches the
    // same z but moves y to 188.453..247.113. In the last row the anchor of -20 already raises the
    // low edge to 12 + 17.321 - 5 = 24.321, above the placement, so mounting must not move it.
    const std::vector<PlaceCase> cases = {
        {"anchor at the corner lands on the path", {0, 0, 0}, false, false, 0,
         JA_STIFFENER_BUILDER_MountingMethods_NoOffset, {240, 12, 250, 112}},
        {"anchor across the bar", {5, 0, 0}, false, false, 0, JA_STIFFENER_BUILDER_MountingMethods_NoOffset,
         {245, 12, 255, 112}},
        {"anchor up the molding line lands on the path", {0, 30, 0}, false, false, 0,
         JA_STIFFENER_BUILDER_MountingMethods_NoOffset, {240, -18, 250, 82}},
        {"path reversed: the mirrored anchor still lands on the path", {0, 30, 0}, true, false, 0,
         JA_STIFFENER_BUILDER_MountingMethods_NoOffset, {250, -18, 260, 82}},
        {"face reversed: the section hangs below the path", {0, 0, 0}, false, true, 0,
         JA_STIFFENER_BUILDER_MountingMethods_NoOffset, {240, -88, 250, 12}},
        {"both reversed: the mirrored anchor lands on the path", {0, 30, 0}, true, true, 0,
         JA_STIFFENER_BUILDER_MountingMethods_NoOffset, {250, -58, 260, 42}},
        {"turned, not mounted: sinks into the placement", {0, 0, 0}, false, false, 30,
         JA_STIFFENER_BUILDER_MountingMethods_NoOffset, {250 - turnedY, 12 - 10 * s30, 250, 12 + turnedTop}},
        {"turned, mounted along the face normal", {0, 0, 0}, false, false, 30,
         JA_STIFFENER_BUILDER_MountingMethods_FaceNormal, {250 - turnedY, 12, 250, 12 + turnedTop + 10 * s30}},
        {"turned, mounted along the web", {0, 0, 0}, false, false, 30, JA_STIFFENER_BUILDER_MountingMethods_AlongWeb,
         {250 - turnedY - alongWeb, 12, 250 - alongWeb, 12 + turnedTop + 10 * s30}},
        {"clear of the placement: mounting leaves it", {0, -20, 0}, false, false, 30,
         JA_STIFFENER_BUILDER_MountingMethods_FaceNormal,
         {250 - turnedY - 20 * s30, 12 + 20 * c30 - 10 * s30, 250 - 20 * s30, 12 + 20 * c30 + turnedTop}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        FlatBarOnPlate(m, m_top);
        m.SetAnchorPoint(c.anchor);
        m.SetPathReverseDirection(c.pathReverse);
        m.SetFaceReverseDirection(c.faceReverse);
        m.SetMountingAngle(c.angle);
        m.SetMountingMethod(c.mounting);
        // With true there is one section, at the path's start, whose box the row describes.
        m.RunToStations(true);
        ASSERT_EQ(m.CrossSections().size(), 1u);
        const std::vector<double> box = Box(m.CrossSections()[0]);
        // The box lists low x, y, z and then high x, y, z; both x values are the start of the
        // path.
        const double expect[6] = {100, c.box[0], c.box[1], 100, c.box[2], c.box[3]};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expect[i], 1e-3) << "box " << i;
        // The station's section is a face whose normal runs along the path.
        std::vector<tag_t> faces = PlateFx::KernelFaces(m.CrossSections()[0]);
        ASSERT_EQ(faces.size(), 1u);
        double mid[3], normal[3];
        MidNormal(faces[0], mid, normal);
        // The normal is expected along +x in the path-reversed rows too: reversing mirrors the
        // section across the path but does not turn its face round.
        EXPECT_NEAR(normal[0], 1.0, 1e-9);
    }
}

// The steps are called one by one instead of through RunToStations, so that a row can change the
// maker's state just before the sections are created. Each row then expects its code from that
// last step.
TEST_F(StiffenerStations, MissingInputsRaiseTheirCodesAndLeaveNothingBehind) {
    struct Case {
        std::string name;
        std::function<void(Maker&)> setUp;
        // Either hook may be null, which means the row changes nothing at that point.
        std::function<void(Maker&)> before;  // between the path wire and the stations
        int code;
    };
    const std::vector<Case> cases = {
        {"a system of the list not set",
         [](Maker& m) {
             m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
             *m.GetOrientCsys() = {Csys(500, 250, 12, 0), NULL_TAG};
         },
         nullptr, 3686218},
        {"an object that is no coordinate system",
         [this](Maker& m) {
             // The collector is a valid tag of the wrong kind, and it must raise the same code as
             // a tag that is not set.
             m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
             *m.GetOrientCsys() = {m_top};
         },
         nullptr, 3686218},
        {"vector orientation without a vector",
         [](Maker& m) { m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector); }, nullptr, 3686217},
        {"two systems on a path that is not G1",
         [](Maker& m) {
             // Both systems are valid and have the same angle, so the refusal comes from the path
             // flag that the second hook clears.
             m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
             *m.GetOrientCsys() = {Csys(300, 250, 12, 0), Csys(600, 250, 12, 0)};
         },
         [](Maker& m) { m.SetPathIsG1(false); }, 3686220},
        {"face normal without a placement sheet", nullptr, [](Maker& m) { m.DropSheet(); }, 3686207},
        {"base line without vertices for the complex offset", nullptr,
         [](Maker& m) {
             // Both changes come after the path wire and the thickness offset are done, so those
             // earlier steps still run on complete data.
             m.SetMountingFlags(true, false);
             m.ForgetBaseLineEdge();
         },
         3686213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        {
            // The inner scope destroys the maker before the bodies are counted again, so the
            // comparison covers what the failed step had built as well as what the maker releases
            // at its end.
            Maker m;
            FlatBarOnPlate(m, m_top);
            if (c.setUp) c.setUp(m);
            m.CreateQgAbsoluteCrossSectionWireBody();
            m.RunToPathWire();
            m.ApplyFaceThicknessOffset();
            if (c.before) c.before(m);
            // The earlier steps run outside CodeOf, so the expected code can come from the section
            // step alone.
            EXPECT_EQ(PlateFx::CodeOf([&] { m.CreateCrossSectionQgBodies(true); }), c.code);
        }
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

// An empty list of systems is no error and simply yields no stations, unlike a list that holds an
// unset entry, which raises 3686218.
TEST_F(StiffenerStations, NothingIsPlacedWithoutAPathOrSystems) {
    Maker m;
    FlatBarOnPlate(m, m_top);
    m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
    m.RunToStations(true);  // no coordinate systems
    EXPECT_TRUE(m.PathStations().empty());
    EXPECT_TRUE(m.CrossSections().empty());

    Maker noPath;
    FlatBarOnPlate(noPath, m_top);
    noPath.CreateQgAbsoluteCrossSectionWireBody();
    // RunToPathWire was left out, so the maker has path geometry but no wire yet. The call must
    // return quietly with nothing placed.
    noPath.CreateCrossSectionQgBodies(true);
    EXPECT_TRUE(noPath.PathStations().empty());
}

// The stations of a coordinate system that leans the section by 30 degrees
// sweep into the section turned that way all along: its top leans to -y.
TEST_F(StiffenerStations, ATwistedStationSweepsIntoTheTurnedSolid) {
    Maker m;
    FlatBarOnPlate(m, m_top);
    m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
    *m.GetOrientCsys() = {Csys(500, 250, 12, 30)};
    // True asks for the single section with twists that the sweep below works from.
    m.RunToStations(true);
    // The path attributes are added after the stations exist and before the sweep is made.
    m.AddAttributesToPath();
    tag_t body = m.CreateQgSweptBody(true);
    ASSERT_NE(body, NULL_TAG);
    // Turning the section does not change its area: 100 * 10 over a length of 800 gives 800000.
    EXPECT_NEAR(VolumeMm3(body), 800000.0, 1.0);
    const double c30 = std::cos(30 * kDeg), s30 = std::sin(30 * kDeg);
    const std::vector<double> box = Box(body);
    // In numbers the solid spans x 100..900, y 191.340..250 and z 7..98.603, the same y and z as a
    // section with a mounting angle of 30 and no mounting offset.
    const double expect[6] = {100, 250 - 10 * c30 - 100 * s30, 12 - 10 * s30, 900, 250, 12 + 100 * c30};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expect[i], 1e-3) << "box " << i;
    // The test deletes the swept body itself, while the maker is still alive.
    QG_ENTITY_delete(1, &body);
}

}  // namespace
