// The clearance check of a placed standard part: a bracket model with a
// check sheet, placed turned and moved on a floor block of a deck part that
// the assembly places elsewhere, against walls crossing the sheet and holes
// under it or beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/stdparts/Ship_StandardPartInterferenceCheck.h"
#include "stdpart_fixture.h"
#include "ship/no/ind/ja_features_ship_design_standard_part_framework_builder_jam.h"
#include "stdpart_interference_scene.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

using StdPartFx::Hole;
using StdPartFx::Scene;
using StdPartFx::SceneSpec;

// The amount of a kernel body: a volume for the solid floor, an area for a check sheet. The other
// results are not wanted and are passed as null.
double Amount(tag_t kernelTopol) {
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, &kernelTopol, 0.9, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    return amount;
}

// The tolerance is relative for values above 1 and absolute below. A wanted 30 allows an error of
// 0.00003, a wanted 0 allows 0.000001.
bool Near(double got, double want) { return std::fabs(got - want) <= 1e-6 * std::max(1.0, std::fabs(want)); }

class StdPartInterference : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        PART_close_all();
        std::filesystem::remove_all(folder);
    }
    // Closes the scene before it builds the next, so one test can run through several scenes in
    // the same folder. Tags taken from an earlier scene are no longer valid afterwards.
    void Build(const SceneSpec& spec) {
        PART_close_all();
        scene = StdPartFx::BuildInterferenceScene(folder, spec);
    }
    // Runs the check on the placed bracket against the ship and the deck's occurrence. The caller
    // gets the records and has to delete them with DeleteStandardPartInterferences; sheets, when
    // given, receives the number of check sheets found.
    StandardPartInterferences Check(int* sheets = nullptr) {
        StandardPartInterferenceCheck check(scene.instance);
        if (sheets) *sheets = check.GetCriteriaSheetSize();
        StandardPartInterferences records;
        check.CheckSolidInterference({OM_ask_object_tag(scene.ship), scene.deckOcc}, records);
        // The ship is made the work part again, whichever part the check worked in.
        CONTEXT_set_work_part(scene.ship);
        return records;
    }

    std::string folder;
    Scene scene;
};

// One scene and the records it must give. A hole is written as x, y and radius: {80, 0, 20} has
// its nearest rim at 80 - 20 = 60 from the bracket's centre. A floorXHigh of 50 ends the floor
// under the sheet, while 500 carries it well past.
struct BodyCase {
    const char* name;
    std::vector<Hole> holes;
    double floorXHigh;
    bool wall;  // a wall piercing the sheet 30 from the bracket
    int bodyRecords;
    int holeRecords;
};

TEST_F(StdPartInterference, BodiesAndHolesUnderTheCheckSheetAreReportedOncePerInterference) {
    const BodyCase cases[] = {
        {"the face stood on", {}, 500, false, 0, 0},
        {"a hole under the sheet", {{80, 0, 20}}, 500, false, 0, 1},
        {"two holes under the sheet", {{80, 0, 20}, {-80, 0, 20}}, 500, false, 0, 2},
        {"a hole beside the sheet", {{300, 0, 20}}, 500, false, 0, 0},
        {"the sheet overhanging the floor's edge", {}, 50, false, 0, 0},
        {"a wall crossing the sheet", {}, 500, true, 1, 0},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneSpec spec;
        spec.holes = c.holes;
        spec.floorXHigh = c.floorXHigh;
        spec.wall = c.wall;
        Build(spec);
        // The tags are read after Build, as each round replaces the scene of the round before.
        const tag_t floor = scene.floor, checkSheet = scene.checkSheets.at(0);
        // Volume, area and faces are recorded before the check runs, to be compared with the same
        // measures after it.
        const double floorVolume = Amount(SOLID_ask_kernel_body(floor));
        const std::vector<tag_t> sheetFaces = Kernel::BodyFaces(SOLID_ask_kernel_body(checkSheet));
        const double sheetArea = Amount(SOLID_ask_kernel_body(checkSheet));

        int sheets = 0;
        StandardPartInterferences records = Check(&sheets);
        EXPECT_EQ(sheets, 1);
        int bodies = 0, holes = 0;
        for (const StandardPartInterference* r : records) {
            ASSERT_NE(r->stdPartSolid, NULL_TAG);
            // The solid in a record is the bracket's body as placed in the assembly, which is why
            // it is compared through its part occurrence.
            EXPECT_EQ(OCC_ask_part_occ(r->stdPartSolid), OCC_ask_part_occ_of_instance(scene.instance));
            // Nearest approach: the bracket's solid runs to 30 from its
            // centre; the wall stands from 60, the holes' rims lie at 60.
            EXPECT_TRUE(Near(r->distance, 30)) << r->distance;
            if (r->kind == kBodyInterference) {
                ++bodies;
                // A body record names the wall as seen through the deck's occurrence, not the wall
                // in the deck's own part.
                EXPECT_EQ(r->entity, OCC_find_occurrence(scene.deckOcc, scene.wall));
            } else {
                ++holes;
                // For a hole only the owner is tested: the reported entity must belong to the
                // deck's occurrence.
                EXPECT_EQ(OCC_ask_part_occ(r->entity), scene.deckOcc);
            }
        }
        // The exact counts also guard against one obstacle being reported twice, for instance once
        // for each face it touches.
        EXPECT_EQ(bodies, c.bodyRecords);
        EXPECT_EQ(holes, c.holeRecords);
        DeleteStandardPartInterferences(records);

        // The imprint test leaves every body as it was.
        EXPECT_TRUE(Near(Amount(SOLID_ask_kernel_body(floor)), floorVolume));
        EXPECT_TRUE(Near(Amount(SOLID_ask_kernel_body(checkSheet)), sheetArea));
        // Equal area alone would not show a split face. The same face tags and the four edges of
        // the rectangle show that no imprint stayed on the sheet.
        EXPECT_EQ(Kernel::BodyFaces(SOLID_ask_kernel_body(checkSheet)), sheetFaces);
        EXPECT_EQ(Kernel::BodyEdges(SOLID_ask_kernel_body(checkSheet)).size(), 4u);
    }
}

TEST_F(StdPartInterference, AModelWithoutCheckSheetsGivesNoRecords) {
    // The scene has both a hole and a wall that would be reported, so an empty result can only
    // come from the missing check sheets.
    SceneSpec spec;
    spec.holes = {{80, 0, 20}};
    spec.wall = true;
    spec.checkSheets = 0;
    Build(spec);
    // Starting from -1 shows that the 0 read below was really written by the check.
    int sheets = -1;
    StandardPartInterferences records = Check(&sheets);
    EXPECT_EQ(sheets, 0);
    EXPECT_TRUE(records.empty());
    DeleteStandardPartInterferences(records);
}

TEST_F(StdPartInterference, TheAttachmentNormalFollowsTheLinkedPlacementFace) {
    Build(SceneSpec());
    const tag_t checkSheet = scene.checkSheets.at(0);
    StandardPartInterferenceCheck check(scene.instance);
    double point[3], normal[3];
    ASSERT_TRUE(check.FindAttachmentNormal(checkSheet, point, normal));
    // The sheet faces down; the linked face it stands on faces up.
    EXPECT_TRUE(Near(normal[2], 1.0)) << normal[2];
    EXPECT_TRUE(Near(point[0], 0) && Near(point[1], 0) && Near(point[2], 0));
    // A check made without an instance has no placed part to look in, so the same sheet yields no
    // normal.
    StandardPartInterferenceCheck empty;
    EXPECT_FALSE(empty.FindAttachmentNormal(checkSheet, point, normal));
}

// Two placed brackets A and B, B 50 along x and 20 up, each crossing a check
// sheet of the other (A's at its top, B's at its bottom): the builder checks
// A against B's part but B not again against A's, so the clash between them
// is reported once, as A's.
TEST_F(StdPartInterference, TheBuilderTestsEachInstanceAgainstTheOnesAfterIt) {
    SceneSpec spec;
    spec.checkSheets = 2;
    Build(spec);
    // The builder's ship number and its registration and configuration files are supplied through
    // these settings, so they are in place before the builder is created. The end of the test
    // empties them again.
    PMAN_set_builtin("PMAN_Ship_Number", "100");
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN",
                     StdPartFx::WriteRegistrationWorkbook(folder).c_str());
    std::ofstream(folder + "/configuration.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration/>\n";
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", (folder + "/configuration.xml").c_str());
    // The rotation part is a quarter turn about z, taking the model's x axis to the assembly's y
    // axis. The fourth column holds the shift: 1050, 2000 and 20 up.
    const double besideA[16] = {0, -1, 0, 1050, 1, 0, 0, 2000, 0, 0, 1, 20, 0, 0, 0, 1};
    tag_t instanceB = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(scene.ship, scene.model, "BRACKET_B", "", -1, besideA, &instanceB), 0);
    // Both instances place the same model, so only their part occurrences can tell whose solid a
    // record is about.
    const tag_t occA = OCC_ask_part_occ_of_instance(scene.instance), occB = OCC_ask_part_occ_of_instance(instanceB);
    // The builder checks against the user's assembly.
    CONTEXT_set_user_root_part(scene.ship);
    ShipJA::StandardPartFrameworkBuilder* b = ShipJA::StandardPartFrameworkBuilderFactory::Create(scene.ship, NULL_TAG);
    // The order of the list decides the result: A is appended first, so A is checked against B and
    // the clash is recorded as A's.
    for (tag_t instance : {scene.instance, instanceB}) {
        ShipJA::StandardPartItemBuilder* item = nullptr;
        ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_CreateStandardPartItem(b, nullptr, &item), 0);
        item->SetStdPartInst(instance);
        b->GetStandardPartList()->Append(OM_ask_object_tag(item));
    }
    ASSERT_EQ(XJA_STANDARD_PART_FRAMEWORK_BUILDER_CheckInterference(b), 0);
    int aAgainstB = 0, bAgainstA = 0;
    for (const StandardPartInterference* r : *b->GetInterferenceRecords()) {
        // Hole records do not matter here; the question is which of the two brackets reports the
        // other's body.
        if (r->kind != kBodyInterference) continue;
        const tag_t own = OCC_ask_part_occ(r->stdPartSolid), other = OCC_ask_part_occ(r->entity);
        // Each comparison adds 0 or 1, so a clash reported twice would give 2 and fail.
        aAgainstB += own == occA && other == occB;
        bAgainstA += own == occB && other == occA;
    }
    EXPECT_EQ(aAgainstB, 1);
    EXPECT_EQ(bAgainstA, 0);
    EXPECT_EQ(CONTEXT_ask_work_part(), scene.ship);
    // The builder is deleted while its part is still open; TearDown closes the parts afterwards.
    OM::OM_delete_object(b);
    PMAN_set_builtin("PMAN_Ship_Number", "");
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", "");
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Configuration_WIN", "");
}

// Boundary edges and loops on a floor with a hole: its top face, alone and
// with the side face it shares an edge with.
TEST_F(StdPartInterference, BoundaryEdgesAndLoops) {
    SceneSpec spec;
    spec.holes = {{0, 0, 20}};
    Build(spec);
    const tag_t floor = scene.floor;
    // The floor's top lies at z 0, and its side is picked at x 500, 10 below the top. The boundary
    // functions work on kernel tags, so the faces are translated first.
    tag_t top = TOPOL_ask_kernel_entity(ShipFx::FaceNear(floor, 0, 0, 0));
    tag_t side = TOPOL_ask_kernel_entity(ShipFx::FaceNear(floor, 500, 0, -10));
    ASSERT_NE(top, NULL_TAG);
    ASSERT_NE(side, NULL_TAG);
    struct Case {
        const char* name;
        std::vector<tag_t> faces;
        // Edges used by just one face of the set. The top alone has 4 sides and 1 circle, 5 in
        // all. The side face brings 4 more, and the shared edge drops out on both faces: 5 + 4 - 2
        // = 7, in loops of 1 and 6.
        std::size_t edges;
        std::vector<std::size_t> loops;  // sizes, ascending
    } cases[] = {
        {"the top face: its rectangle and the hole's circle", {top}, 5, {1, 4}},
        // The shared edge is inside the set: the rest of both rectangles
        // forms one loop.
        {"top and side faces", {top, side}, 7, {1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> edges;
        StandardPartInterferenceCheck::FindBoundaryEdges(c.faces, edges);
        EXPECT_EQ(edges.size(), c.edges);
        std::vector<std::size_t> sizes;
        std::vector<tag_t> loop;
        // Each call takes one loop out of the remaining edges, and the first call that finds none
        // ends the round.
        while (StandardPartInterferenceCheck::FindEdgeLoopInBoundaries(edges, loop)) {
            sizes.push_back(loop.size());
            // Chain order: each edge shares a vertex with the next.
            for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
                // The circle is a loop of one edge with no neighbour, so this comparison is not
                // reached for it.
                tag_t a[2], b[2];
                QG_EDGE_ask_vertices(loop[i], a);
                QG_EDGE_ask_vertices(loop[i + 1], b);
                EXPECT_TRUE(a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1]) << "edge " << i;
            }
            loop.clear();
        }
        // The order in which the loops come out is not laid down, so the sizes are compared
        // sorted.
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.loops);
    }
}

TEST_F(StdPartInterference, TangentConnectedFacesOfAFace) {
    Build(SceneSpec());
    tag_t top = ShipFx::FaceNear(scene.floor, 0, 0, 0);
    struct Case {
        const char* name;
        tag_t face;
        std::size_t found;
    } cases[] = {
        {"a flat face meets its sides at right angles", top, 1},
        {"no face", NULL_TAG, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> hosts, kernels;
        // The angle limit is given as a sine, about 0.0087 for half a degree. A side at a right
        // angle has a sine of 1, so the search does not spread beyond the starting face.
        CollectTangentConnectedFaces(c.face, 0.01, std::sin(0.5 * M_PI / 180), hosts, kernels);
        EXPECT_EQ(hosts.size(), c.found);
        EXPECT_EQ(kernels.size(), c.found);
        // The two lists run in parallel, a face and its kernel entity at the same index. With the
        // null face both are empty, and reading their front would be undefined.
        if (c.found) {
            EXPECT_EQ(hosts.front(), c.face);
            EXPECT_EQ(kernels.front(), TOPOL_ask_kernel_entity(c.face));
        }
    }
}

}  // namespace
