// The stiffener maker's complex mounting offset: a full section mounted at
// every sample of the guide, in path order, and the path made again through
// the stations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "stiffener_fixtures.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

void FlatBar(StiffenerMaker& m, tag_t placement, tag_t path) {
    m.SetType(JA_STIFFENER_BUILDER_types_Stiffener);
    m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    m.SetPlateHeightValue(100);
    m.SetPlateThicknessValue(10);
    m.SetDistanceTolerance(0.1);
    m.SetAngularTolerance(0.5);
    m.SetPlacementGeometry(placement);
    m.SetPathGeometry(path);
    m.SetMountingMethod(JA_STIFFENER_BUILDER_MountingMethods_AlongWeb);
}

// Each section copy is a whole section (four edges) standing on the
// placement (its lowest corner at height 0 above it), its station vertex one
// of its own, and its path vertex on the path wire.
void ExpectMountedSections(const Maker& m, const std::function<double(const std::vector<double>&)>& height) {
    ASSERT_EQ(m.SectionStations().size(), m.CrossSections().size());
    ASSERT_EQ(m.PathStations().size(), m.CrossSections().size());
    EXPECT_TRUE(m.Twists().empty());
    for (std::size_t i = 0; i < m.CrossSections().size(); ++i) {
        SCOPED_TRACE("station " + std::to_string(i));
        tag_t section = m.CrossSections()[i], body = NULL_TAG;
        EXPECT_EQ(PlateFx::KernelEdges(section).size(), 4u);
        QG_TOPOL_ask_body(m.SectionStations()[i], &body);
        EXPECT_EQ(body, section);
        QG_TOPOL_ask_body(m.PathStations()[i], &body);
        EXPECT_EQ(body, m.PathWire());
        double lowest = 1e9;
        for (tag_t vertex : kt::Vertices(section)) lowest = std::min(lowest, height(VertexAt(vertex)));
        EXPECT_NEAR(lowest, 0.0, 1e-3);
    }
}

class StiffenerMounting : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_mounting");
    }
    void TearDown() override { PART_close_all(); }
};

TEST_F(StiffenerMounting, AlongTheWebOnACylinderASectionStandsAtEverySample) {
    tag_t plate = RoleCylinderPlate();
    tag_t outer = PlateFx::Collector({Face(plate, 0, 0, 1)});
    const int before = PlateFx::SessionBodyCount();
    {
        Maker m;
        FlatBar(m, outer, PlateFx::DatumPlane(0, 150, 0, 0, 1, 0));
        m.SetMountingAngle(10);
        m.RunToStations(true);
        ASSERT_TRUE(m.ApplyMounting());
        ASSERT_FALSE(m.SimpleMounting());
        const tag_t oldPath = m.PathWire();
        m.ApplyComplexMountingOffset();
        EXPECT_NE(m.TrialSweep(), NULL_TAG);
        EXPECT_NE(m.PathWire(), oldPath);
        EXPECT_DOUBLE_EQ(m.MountingAngle(), 10);
        // The arc of about 1058 sampled within 0.1: dozens of stations.
        EXPECT_GT(m.CrossSections().size(), 20u);
        ExpectMountedSections(m, [](const std::vector<double>& p) { return std::hypot(p[0], p[2]) - 1010; });
        // The stations run along the arc from its start, each further on.
        double previous = -1e9;
        for (tag_t vertex : m.PathStations()) {
            const std::vector<double> at = VertexAt(vertex);
            EXPECT_NEAR(at[1], 150, 1e-3);
            EXPECT_NEAR(std::hypot(at[0], at[2]), 1010, 1e-2);
            const double along = std::atan2(at[2], at[0]);
            EXPECT_GT(std::fabs(along - previous), 1e-6);
            previous = along;
        }
        const std::vector<double> first = VertexAt(m.PathStations().front());
        const std::vector<double> last = VertexAt(m.PathStations().back());
        EXPECT_GT(std::fabs(first[0] - last[0]), 1000);
    }
    EXPECT_EQ(PlateFx::SessionBodyCount(), before);
}

TEST_F(StiffenerMounting, SamplesOfTheSecondPathEdgeFollowTheFirstAndTheSharedEndStandsOnce) {
    tag_t plate = RolePlate();
    tag_t top = PlateFx::Collector({Face(plate, 0, 0, 1)});
    Maker m;
    FlatBar(m, top, PlateFx::LineSection({{100, 100, 12}, {800, 100, 12}}, false));
    const double up[3] = {0, 0, 1};
    m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector);
    m.SetOrientVector(DIRR_create(up));
    m.SetMountingAngle(15);  // the base line's sweep leans, and the sections with it
    m.CreateQgAbsoluteCrossSectionWireBody();
    m.RunToPathWire();
    m.ApplyFaceThicknessOffset();
    ASSERT_TRUE(m.ApplyMounting());
    ASSERT_FALSE(m.SimpleMounting());
    // A line from (100, 100) to (500, 100) whose parameters lie far above
    // those of the quarter circle that carries on from it tangentially to
    // (800, 400): ordered by parameter alone the arc would come first.
    tag_t line = NULL_TAG, arc = NULL_TAG;
    const double far[3] = {-5.0, 0.1, 0.012}, along[3] = {1, 0, 0};
    QG_LINE_create(far, along, &line);
    QG_AXIS2_sf_t basis{};
    const double centre[3] = {0.5, 0.4, 0.012}, axis[3] = {0, 0, 1}, ref[3] = {0, -1, 0};
    for (int i = 0; i < 3; ++i) {
        basis.location[i] = centre[i];
        basis.axis[i] = axis[i];
        basis.ref_direction[i] = ref[i];
    }
    QG_CIRCLE_create(&basis, 0.3, &arc);
    m.SetPathWire({line, arc}, {QG_INTERVAL_t{{5.1, 5.5}}, QG_INTERVAL_t{{0, 3.14159265358979323846 / 2}}});
    tag_t both[2] = {line, arc};
    QG_ENTITY_delete(2, both);
    m.CreateCrossSectionQgBodies(true);
    m.ApplyComplexMountingOffset();

    ExpectMountedSections(m, [](const std::vector<double>& p) { return p[2] - 12; });
    // Distance along the old path of each station: strictly growing, so
    // the line's samples come first and the shared end (500, 100) once.
    std::vector<double> distances;
    for (tag_t vertex : m.PathStations()) {
        const std::vector<double> at = VertexAt(vertex);
        if (at[0] <= 500 + 1e-6)
            distances.push_back(at[0] - 100);
        else
            distances.push_back(400 + 300 * std::atan2(at[0] - 500, 400 - at[1]));
    }
    ASSERT_GT(distances.size(), 3u);
    EXPECT_NEAR(distances.front(), 0, 1e-3);
    EXPECT_NEAR(distances.back(), 400 + 300 * 3.14159265358979323846 / 2, 1e-3);
    int atShared = 0;
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (std::fabs(distances[i] - 400) < 1e-3) ++atShared;
        if (i > 0) {
            EXPECT_GT(distances[i], distances[i - 1] + 1e-3) << "station " << i;
        }
    }
    EXPECT_EQ(atShared, 1);
}

TEST_F(StiffenerMounting, OnlyTheComplexCaseIsTouched) {
    tag_t plate = RolePlate();
    tag_t top = PlateFx::Collector({Face(plate, 0, 0, 1)});
    // Face normal on a plane with a mounting angle: the simple offset
    // already mounted the one section.
    Maker m;
    FlatBar(m, top, PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
    m.SetMountingAngle(20);
    m.RunToStations(true);
    ASSERT_TRUE(m.SimpleMounting());
    const tag_t section = m.CrossSections().at(0), path = m.PathWire();
    m.ApplyComplexMountingOffset();
    EXPECT_EQ(m.CrossSections(), std::vector<tag_t>{section});
    EXPECT_EQ(m.PathWire(), path);
    EXPECT_EQ(m.TrialSweep(), NULL_TAG);
}

// The mounted sections on the cylinder loft into one capped solid: the
// 100 x 10 section round the arc of 60 degrees, its middle at about radius 1060.
TEST_F(StiffenerMounting, MountedSectionsSweepIntoOneCappedSolid) {
    tag_t plate = RoleCylinderPlate();
    tag_t outer = PlateFx::Collector({Face(plate, 0, 0, 1)});
    Maker m;
    FlatBar(m, outer, PlateFx::DatumPlane(0, 150, 0, 0, 1, 0));
    m.RunToStations(true);
    m.AddAttributesToPath();
    m.ApplyComplexMountingOffset();
    tag_t body = m.CreateQgSweptBody(true);
    ASSERT_NE(body, NULL_TAG);
    int type = 0;
    QG_BODY_ask_type(body, &type);
    EXPECT_EQ(type, QG_BODY_type_solid);
    // The section's area turned about the cylinder's axis by the arc, to a
    // millionth: the bar runs true to the circle the stations stand on.
    const double turned = 1000.0 * 1060.0 * 3.14159265358979323846 / 3;
    EXPECT_NEAR(VolumeMm3(body), turned, 1e-6 * turned);
    // Four sides along each path edge between stations, each labelled with
    // its section edge and path edge, and the two end caps labelled 1 and 2.
    const std::size_t pathEdges = m.CrossSections().size() - 1;
    const std::vector<tag_t> faces = kt::Faces(body);
    EXPECT_EQ(faces.size(), 4 * pathEdges + 2);
    std::map<int, int> labels;
    int roles = 0;
    for (tag_t face : faces) {
        int label = 0, section = 0, path = 0, role = 0;
        ASSERT_TRUE(StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kLabel, label));
        ++labels[label];
        if (label <= 2) continue;
        ASSERT_TRUE(StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kSectionEdgeNumber, section));
        ASSERT_TRUE(StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kPathEdgeNumber, path));
        EXPECT_EQ(label, section + 10000 * path);
        if (StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kSectionRole, role)) ++roles;
    }
    // The sides of one section edge share its label all along the bar.
    ASSERT_EQ(labels.size(), 6u);
    for (const auto& [label, count] : labels) EXPECT_EQ(count, label <= 2 ? 1 : static_cast<int>(pathEdges)) << label;
    EXPECT_GT(roles, 0);
    QG_ENTITY_delete(1, &body);
}

}  // namespace
