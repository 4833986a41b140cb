// The working records of a shell expansion: the plane map's tolerant keys,
// held by each map, and the joining of sections split into two pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ship/no/ind/mfgcurves/Ship_ShellExpansion_Data.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"

using namespace Vemo;
using Ship::ShellExpansionPlaneData;
using Ship::ShellExpansionPlaneMap;

namespace shell_expansion_data_test {

const double kPi = 3.14159265358979323846;
// How far a quarter arc of radius 1 is longer than high.
const double kExcess = kPi / 2 - 1;

// A girth from (x, y, z0) straight up to z1, parametrised by its length.
tag_t verticalGirth(double x, double y, double z0, double z1) {
    tag_t line = NULL_TAG, girth = NULL_TAG;
    const double p[3] = {x, y, z0}, d[3] = {0, 0, 1};
    QG_LINE_create(p, d, &line);
    QG_CURVE_make_approx_o_t o = {1, QG_approx_arc_length, 1e-7};
    QG_CURVE_make_approx(line, {{0, z1 - z0}}, &o, &girth, nullptr);
    QG_ENTITY_delete(1, &line);
    return girth;
}

// A quarter arc of radius r in the plane x from (x, 0, 0) sideways and up
// to (x, r, r), parametrised by its length: its length exceeds its height
// by r (pi / 2 - 1).
tag_t arcGirth(double x, double r) {
    tag_t arc = NULL_TAG, girth = NULL_TAG;
    QG_AXIS2_sf_t c = {{x, 0, r}, {1, 0, 0}, {0, 0, -1}};
    QG_CIRCLE_create(&c, r, &arc);
    QG_CURVE_make_approx_o_t o = {1, QG_approx_arc_length, 1e-7};
    QG_CURVE_make_approx(arc, {{0, kPi / 2}}, &o, &girth, nullptr);
    QG_ENTITY_delete(1, &arc);
    return girth;
}

// A plane record at x with one girth from z 0, or two: an upper one from
// z 2 and a lower arc of radius r from z 0.
void addPlane(ShellExpansionPlaneMap& map, double x, bool two, double r = 0) {
    ASSERT_TRUE(Ship::ShellExpansionInsertPlane(map, x, NULL_TAG, 0));
    ShellExpansionPlaneData* p = Ship::ShellExpansionFindPlane(map, x);
    if (!two) {
        p->SetGirth(0, verticalGirth(x, 0, 0, 5));
        p->DevelopedStart(0) = {x, 0, 0};
        return;
    }
    p->SetGirth(0, verticalGirth(x, 3, 2, 4));
    p->DevelopedStart(0) = {x, 3, 2};
    p->SetGirth(1, arcGirth(x, r));
    p->DevelopedStart(1) = {x, 0, 0};
    p->SetTwoPieces(true);
}

std::vector<double> startZ(ShellExpansionPlaneMap& map, int girth) {
    std::vector<double> out;
    for (auto& [at, plane] : map) out.push_back(plane->GetGirth(girth) ? plane->DevelopedStart(girth).z : NAN);
    return out;
}

TEST(ShellExpansionPlanes, EachMapKeepsItsOwnToleranceWhileAnotherLives) {
    // A dialog's map and the map of a commit's update live side by side
    // with different tolerances; neither reorders the other.
    std::unique_ptr<ShellExpansionPlaneMap> fine(Ship::ShellExpansionCreatePlaneMap(0.99e-3));
    std::unique_ptr<ShellExpansionPlaneMap> coarse(Ship::ShellExpansionCreatePlaneMap(0.99));
    EXPECT_TRUE(Ship::ShellExpansionInsertPlane(*fine, 1.0, NULL_TAG, 0));
    EXPECT_TRUE(Ship::ShellExpansionInsertPlane(*coarse, 1.0, NULL_TAG, 0));
    EXPECT_TRUE(Ship::ShellExpansionInsertPlane(*fine, 1.5, NULL_TAG, 0));
    // Within the coarse map's tolerance: the plane there stays.
    EXPECT_FALSE(Ship::ShellExpansionInsertPlane(*coarse, 1.5, NULL_TAG, 7));
    EXPECT_TRUE(Ship::ShellExpansionInsertPlane(*fine, 1.0011, NULL_TAG, 0));
    EXPECT_FALSE(Ship::ShellExpansionInsertPlane(*fine, 1.0005, NULL_TAG, 0));
    EXPECT_EQ(3u, fine->size());
    EXPECT_EQ(1u, coarse->size());
    EXPECT_EQ(0, Ship::ShellExpansionFindPlane(*coarse, 1.9)->GetAdditionalIndex());
    EXPECT_EQ(1.0, Ship::ShellExpansionFindPlane(*coarse, 1.9)->GetPosition());
    EXPECT_EQ(nullptr, Ship::ShellExpansionFindPlane(*fine, 1.2));
    std::vector<double> keys;
    for (auto& [at, plane] : *fine) keys.push_back(at);
    EXPECT_EQ((std::vector<double>{1.0, 1.0011, 1.5}), keys);
    int cls = 0;
    QG_ENTITY_ask_class(Ship::ShellExpansionFindPlane(*fine, 1.5)->GetPlane(), &cls);
    EXPECT_EQ(QG_CLASS_plane, cls);
}

TEST(ShellExpansionPlanes, ATwoPieceRunLiftsThePlanesOnOneSideByTheLowerPiecesExcess) {
    struct Case {
        const char* name;
        double beforeZ;  // start z of the single planes before the run
        double afterZ;   // ... and after it
        std::vector<double> girth1, girth2;
    } cases[] = {
        // b (before) >= h (after): the run's last plane (lower arc of
        // radius 1) and all after it.
        {"lifts forwards", 0, 0, {0, 2, 2 + kExcess, kExcess, kExcess}, {NAN, 0, 0, NAN, NAN}},
        // b < h: the run's first plane (lower arc of radius 2) and all
        // before it, backwards.
        {"lifts backwards", 0, 1, {2 * kExcess, 2 + 2 * kExcess, 2, 1, 1}, {NAN, 0, 0, NAN, NAN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ShellExpansionPlaneMap> map(Ship::ShellExpansionCreatePlaneMap(0.0099));
        addPlane(*map, 1, false);
        // A run of two two-piece planes: the lower arc at x 2 of radius 2,
        // the one at x 3 of radius 1.
        addPlane(*map, 2, true, 2);
        addPlane(*map, 3, true, 1);
        addPlane(*map, 4, false);
        addPlane(*map, 5, false);
        Ship::ShellExpansionFindPlane(*map, 1)->DevelopedStart(0).z = c.beforeZ;
        Ship::ShellExpansionFindPlane(*map, 4)->DevelopedStart(0).z = c.afterZ;
        Ship::ShellExpansionFindPlane(*map, 5)->DevelopedStart(0).z = c.afterZ;
        Ship::ShellExpansionJoinTwoPieceRuns(*map);
        std::vector<double> z1 = startZ(*map, 0), z2 = startZ(*map, 1);
        ASSERT_EQ(c.girth1.size(), z1.size());
        for (std::size_t i = 0; i < z1.size(); ++i) {
            EXPECT_NEAR(c.girth1[i], z1[i], 1e-6) << "plane " << i + 1;
            if (std::isnan(c.girth2[i]))
                EXPECT_TRUE(std::isnan(z2[i])) << "plane " << i + 1;
            else
                EXPECT_NEAR(c.girth2[i], z2[i], 1e-6) << "plane " << i + 1;
        }
    }
}

}  // namespace shell_expansion_data_test
