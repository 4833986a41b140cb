// Geometric utilities of steel insulation: edges in the same place, the
// boundary edges of a set of faces, boundary sheets, the offset handle of a
// boundary, contact faces and the profiles standing on a plate face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "insulation_fixture.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "vemo/modeling.h"

using namespace Vemo;
using namespace Vemo::Ship;
using namespace InsulationFx;
namespace IU = Vemo::Ship::InsulationUtils;

namespace {

// Runs the geometric helpers of steel insulation on a plate and a bar of known size, so that the
// expected edges, faces, areas and directions can be worked out by hand. Each test starts from a
// new part holding that model, adds the wires, walls or copies it needs, and compares the tags or
// coordinates it gets back. Kernel geometry is given in metres, while handle points are compared
// in millimetres. Where a helper must leave the model alone, the live kernel bodies are counted
// before and after the call.
class InsulationGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("insulation_utils_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        model = MakePlateAndBar((dir / "plate.prt").string());
    }
    void TearDown() override { PART_close_all(); }

    std::filesystem::path dir;
    PlateAndBar model;
};

// A wire body of one edge on the curve over the interval; its edge.
tag_t EdgeOfCurve(tag_t curve, double t0, double t1, tag_t* body) {
    QG_INTERVAL_t interval{{t0, t1}};
    int n = 0;
    tag_t* edges = nullptr;
    QG_CURVE_make_wire_body(1, &curve, &interval, nullptr, body, &n, &edges, nullptr);
    std::vector<tag_t> e = Take(n, edges);
    // The edge belongs to the wire body handed back through the last argument, so it lasts as long
    // as that body, which the caller has to delete.
    return e.empty() ? NULL_TAG : e.front();
}

// Makes the line through a towards b and asks the line itself for the parameters of both points,
// rather than assuming they are 0 and the distance.
tag_t LineEdge(const double a[3], const double b[3], tag_t* body) {
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    tag_t line = NULL_TAG;
    QG_LINE_create(a, d, &line);
    double t = 0;
    QG_CURVE_parameterise_vector(line, a, &t);
    double u = 0;
    QG_CURVE_parameterise_vector(line, b, &u);
    // The smaller parameter goes first so that the interval is ascending.
    return EdgeOfCurve(line, std::min(t, u), std::max(t, u), body);
}

TEST_F(InsulationGeometry, EdgesAreInTheSamePlaceOnlyOnTheSameCurveWithMatchingEndsAndMiddle) {
    // A half circle of radius 1 about the origin from (1, 0, 0) to (-1, 0, 0)
    // and lines between points of the x axis.
    QG_AXIS2_sf_t frame{};
    frame.axis[2] = 1;
    frame.ref_direction[0] = 1;
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&frame, 1.0, &circle);
    std::vector<tag_t> bodies(6);
    // The arc runs from (1, 0, 0) over (0, 1, 0) to (-1, 0, 0). It shares both ends with the
    // chord, whose middle is the origin, so comparing ends alone would wrongly match the two.
    tag_t arc = EdgeOfCurve(circle, 0, M_PI, &bodies[0]);
    const double right[3] = {1, 0, 0}, left[3] = {-1, 0, 0}, mid[3] = {0, 0, 0}, far[3] = {3, 0, 0};
    tag_t chord = LineEdge(right, left, &bodies[1]);
    tag_t reversed = LineEdge(left, right, &bodies[2]);
    tag_t half = LineEdge(right, mid, &bodies[3]);
    tag_t longer = LineEdge(far, left, &bodies[4]);
    // 2e-5 m is 0.02 mm. Direction and length equal the chord's, so the sideways distance alone
    // has to tell the two apart.
    const double leftOff[3] = {-1, 2e-5, 0}, rightOff[3] = {1, 2e-5, 0};
    tag_t shifted = LineEdge(rightOff, leftOff, &bodies[5]);

    struct Case {
        const char* name;
        tag_t a, b;
        bool same;
    } cases[] = {
        {"an edge and itself", chord, chord, true},
        {"an arc and its chord", arc, chord, false},
        {"a chord and the same line made the other way", chord, reversed, true},
        {"half the chord", chord, half, false},
        {"a longer piece of the line", chord, longer, false},
        {"a parallel line 2e-5 away", chord, shifted, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.same, SHIP_INSULATION_UTILS_CheckSameEdgePosition(c.a, c.b)) << c.name;
        // The answer must not depend on which edge is given first, which matters most for the half
        // and the longer piece, where one edge contains the other.
        EXPECT_EQ(c.same, SHIP_INSULATION_UTILS_CheckSameEdgePosition(c.b, c.a)) << c.name << ", swapped";
    }
    // The wires were made straight in the kernel and belong to no body object of the part, so the
    // test deletes them itself.
    QG_ENTITY_delete((int)bodies.size(), bodies.data());
}

TEST_F(InsulationGeometry, CoincidentEdgeAndFaceAreFoundOnACopy) {
    tag_t copy = NULL_TAG;
    // The copy lies in the same place under tags of its own, so a match can come from geometry
    // only.
    QG_ENTITY_copy(model.plateKernel, &copy);
    tag_t copyTop = FaceFacing(copy, 0, 0, 1);
    EXPECT_EQ(copyTop, SHIP_INSULATION_UTILS_FindCoincidentFaceOnOtherBody(model.plateTop, copy));
    // The bar's faces lie on none of the plate's surfaces except its base,
    // which lies on the plate's top plane.
    EXPECT_EQ(NULL_TAG, SHIP_INSULATION_UTILS_FindCoincidentFaceOnOtherBody(model.barMolding, copy));
    // The base is 1000 x 10 and faces down, while the top is 2000 x 1000 and faces up: sharing the
    // plane is enough, whatever the extent or the facing.
    EXPECT_EQ(copyTop, SHIP_INSULATION_UTILS_FindCoincidentFaceOnOtherBody(model.barBase, copy));
    for (tag_t e : KernelEdges(model.plateTop)) {
        tag_t found = SHIP_INSULATION_UTILS_FindCoincidentEdgeOnOtherBody(e, copy);
        ASSERT_NE(NULL_TAG, found);
        std::vector<tag_t> topEdges = KernelEdges(copyTop);
        EXPECT_NE(topEdges.end(), std::find(topEdges.begin(), topEdges.end(), found));
    }
    // Unlike a face, an edge needs an edge of the other body in its place. This one runs through
    // the interior of the copy's top face and finds none.
    EXPECT_EQ(NULL_TAG, SHIP_INSULATION_UTILS_FindCoincidentEdgeOnOtherBody(KernelEdges(model.barBase)[0], copy));
    QG_ENTITY_delete(1, &copy);
}

TEST_F(InsulationGeometry, BoundaryEdgesOfAFaceSetAreItsOuterAndHoleEdgesAndTheModelStays) {
    // The plate with a round hole through it: its top face has two loops.
    tag_t rod = NULL_TAG;
    QG_AXIS2_sf_t at{};
    at.location[0] = 1.0;
    at.location[1] = 0.25;
    // The rod reaches from z = -10 to 40 mm, beyond both sides of the 10 mm plate, so the cut goes
    // right through and no end of the rod coincides with a plate face. In y it covers 200 to 300,
    // clear of the bar at 495.
    at.location[2] = -0.01;
    at.axis[2] = 1;
    at.ref_direction[0] = 1;
    QG_BODY_create_solid_cyl(0.05, 0.05, &at, &rod);
    int n = 0;
    tag_t* out = nullptr;
    QG_BODY_boolean_o_t subtract{1, QG_boolean_subtract, 0};
    QG_BODY_boolean(model.plateKernel, 1, &rod, &subtract, &n, &out, nullptr, nullptr);
    SM_free(out);
    // The faces are looked up after the cut, so the tags used below are those of the plate with
    // the hole.
    tag_t top = FaceFacing(model.plateKernel, 0, 0, 1);
    tag_t front = FaceFacing(model.plateKernel, 0, -1, 0);
    tag_t side = FaceFacing(model.plateKernel, 1, 0, 0);
    int loops = 0;
    QG_FACE_ask_loops(top, &loops, nullptr);
    // The cases rely on the hole having given the top face a second loop; without it the inner
    // edges would go untested.
    ASSERT_EQ(2, loops);

    auto edgesOf = [](std::vector<tag_t> faces) {
        std::set<tag_t> all;
        for (tag_t f : faces)
            for (tag_t e : KernelEdges(f)) all.insert(e);
        return all;
    };
    auto common = [](tag_t a, tag_t b) {
        int n = 0;
        tag_t* e = nullptr;
        QG_FACE_find_edges_common(a, b, &n, &e);
        return Take(n, e);
    };
    std::set<tag_t> topAndFront = edgesOf({top, front});
    // Top and front have four outer edges each and share one. The set holds that one once, so 7
    // outer edges become 6, plus those of the hole.
    for (tag_t e : common(top, front)) topAndFront.erase(e);
    std::set<tag_t> chain = edgesOf({top, front, side});
    for (tag_t e : common(top, front)) chain.erase(e);
    for (tag_t e : common(top, side)) chain.erase(e);
    // Three rectangles have 12 outer edges, 9 of them distinct because each pair of faces shares
    // one. Dropping the three shared edges, which meet at the corner (2000, 0, 10), leaves 6 and
    // the hole's.
    for (tag_t e : common(front, side)) chain.erase(e);

    struct Case {
        const char* name;
        std::vector<tag_t> faces;
        std::set<tag_t> expected;
    } cases[] = {
        {"one face with a hole: outer and inner loop", {top}, edgesOf({top})},
        {"two faces: all but the edge between them", {top, front}, topAndFront},
        {"three faces round a corner", {top, front, side}, chain},
    };
    const int bodies = LiveKernelBodies();
    // Taken before the calls, so that a scratch body left behind or a face of the plate replaced
    // by another shows up after each case.
    const std::vector<tag_t> plateFaces = KernelFaces(model.plateKernel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> edges;
        SHIP_INSULATION_UTILS_FindBoundaryEdgesOfFacesSet((int)c.faces.size(), c.faces.data(), 0.01, edges);
        EXPECT_EQ(c.expected, std::set<tag_t>(edges.begin(), edges.end()));
        // The comparison as sets above hides repeats, so the sizes are compared as well.
        EXPECT_EQ(edges.size(), std::set<tag_t>(edges.begin(), edges.end()).size()) << "an edge listed twice";
        EXPECT_EQ(bodies, LiveKernelBodies());
        EXPECT_EQ(plateFaces, KernelFaces(model.plateKernel));
    }
    std::vector<tag_t> none;
    SHIP_INSULATION_UTILS_FindBoundaryEdgesOfFacesSet(0, nullptr, 0.01, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(InsulationGeometry, BoundarySheetIsTheFacesSurfaceOverItsWholeParameterBox) {
    // The bar's side face: 1000 x 100 mm; the plate's top with the bar's
    // base as a hole-free rectangle. A boundary sheet of one face each,
    // lying on the face's surface.
    struct Case {
        const char* name;
        tag_t face;
        double area;  // m^2
    } cases[] = {
        {"bar side", model.barMolding, 1.0 * 0.1},
        {"plate top", model.plateTop, 2.0 * 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start from a value other than null, so a call that leaves them untouched is
        // noticed here and in the failing call below.
        tag_t sheet = 7, face = 7;
        ASSERT_EQ(0, SHIP_INSULATION_UTILS_CreateNewBoundarySheet(c.face, &sheet, &face));
        ASSERT_NE(NULL_TAG, sheet);
        std::vector<tag_t> faces = KernelFaces(sheet);
        ASSERT_EQ(1u, faces.size());
        EXPECT_EQ(faces[0], face);
        double area = 0;
        // The area comes in square metres, so the 1000 x 100 mm bar side gives 0.1.
        QG_TOPOL_eval_mass_props(1, &face, 1.0, nullptr, &area, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(c.area, area, 1e-9 * c.area);
        // The sheet's face must lie on the surface of the face it was made from, not merely have
        // the same area.
        EXPECT_EQ(face, SHIP_INSULATION_UTILS_FindCoincidentFaceOnOtherBody(c.face, sheet));
        QG_ENTITY_delete(1, &sheet);
    }
    tag_t sheet = 7, face = 7;
    // An edge is no face to build a sheet from: the call has to report an error and set both
    // outputs to null.
    EXPECT_NE(0, SHIP_INSULATION_UTILS_CreateNewBoundarySheet(KernelEdges(model.plateTop)[0], &sheet, &face));
    EXPECT_EQ(NULL_TAG, sheet);
    EXPECT_EQ(NULL_TAG, face);
}

TEST_F(InsulationGeometry, OffsetHandleLiesInTheFaceSquareToTheEdgeAtItsMiddle) {
    // Every edge of the plate's top and bottom face: the handle starts at the
    // edge's middle (millimetres) and points out of the face, in its plane,
    // square to the edge.
    for (tag_t face : {model.plateTop, model.plateBottom}) {
        for (tag_t edge : KernelEdges(face)) {
            double ends[2][3];
            tag_t curve = NULL_TAG;
            int cls = 0;
            QG_INTERVAL_t interval;
            logical sense;
            QG_EDGE_ask_geometry(edge, 1, &curve, &cls, ends, &interval, &sense);
            Math::Point3 p;
            Math::Vector3 v;
            SHIP_INSULATION_UTILS_GetEdgeOffsetOriginOrientation(edge, face, &p, &v);
            // The plate's edges are straight, so the mean of the two ends is the edge's middle;
            // dividing by kMm turns metres into the millimetres of the handle.
            const double middle[3] = {(ends[0][0] + ends[1][0]) / 2 / kMm, (ends[0][1] + ends[1][1]) / 2 / kMm,
                                      (ends[0][2] + ends[1][2]) / 2 / kMm};
            SCOPED_TRACE(::testing::Message() << "face " << face << " edge at " << middle[0] << ", " << middle[1]
                                              << ", " << middle[2]);
            EXPECT_NEAR(middle[0], p.x, 1e-6);
            EXPECT_NEAR(middle[1], p.y, 1e-6);
            EXPECT_NEAR(middle[2], p.z, 1e-6);
            // In the face's plane, square to the edge, and outwards: towards
            // the nearer side of the 2000 x 1000 rectangle.
            const double along[3] = {ends[1][0] - ends[0][0], ends[1][1] - ends[0][1], ends[1][2] - ends[0][2]};
            // Both faces are horizontal, so a direction within their plane has no z part.
            EXPECT_NEAR(0, v.z, 1e-12);
            // The edge vector is still in metres and not of unit length, which does not matter for
            // a product that must be zero.
            EXPECT_NEAR(0, v.x * along[0] + v.y * along[1], 1e-12);
            EXPECT_NEAR(1, std::hypot(v.x, v.y), 1e-9);
            // (1000, 500) is the plate's centre. For the edge at x = 2000 the middle is (2000,
            // 500) and this vector is (1000, 0), so the handle must have a positive x.
            const double outward[2] = {middle[0] - 1000, middle[1] - 500};
            EXPECT_GT(v.x * outward[0] + v.y * outward[1], 0) << v.x << " " << v.y << " " << v.z;
        }
    }
}

TEST_F(InsulationGeometry, EdgeOfFacesAnswersForHostFacesAndTheirReferences) {
    tag_t topFace = TOPOL_ask_object_of_kernel(model.plateTop);
    tag_t barFace = TOPOL_ask_object_of_kernel(model.barMolding);
    tag_t topEdge = TOPOL_ask_object_of_kernel(KernelEdges(model.plateTop)[0]);
    tag_t bottomOnly = NULL_TAG;
    // The loop simply ends with the last edge of the bottom face. Whichever it is, top and bottom
    // share no edge, so it cannot belong to the top.
    for (tag_t e : KernelEdges(model.plateBottom)) bottomOnly = TOPOL_ask_object_of_kernel(e);
    // The helper has to resolve such a reference to its face before it looks for the edge.
    tag_t reference = MOD_UI_ask_fref_of_disp_entity(topFace);
    ASSERT_NE(NULL_TAG, reference);
    struct Case {
        const char* name;
        tag_t edge;
        std::vector<tag_t> faces;
        bool expected;
    } cases[] = {
        {"edge of the face", topEdge, {topFace}, true},
        {"edge of the second face", topEdge, {barFace, topFace}, true},
        {"edge of a face reference's face", topEdge, {reference}, true},
        {"edge of another face", bottomOnly, {topFace}, false},
        {"no faces", topEdge, {}, false},
        {"no edge", NULL_TAG, {topFace}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, SHIP_INSULATION_UTILS_IsEdgeOfFaces(c.edge, c.faces)) << c.name;
}

TEST_F(InsulationGeometry, ContactFacesAreTheFacesCarryingTheContactAttribute) {
    std::set<tag_t> faces;
    tag_t attdef = IU::ContactFaceAttdef();
    ASSERT_NE(NULL_TAG, attdef);
    // A second call must give the same definition: faces are recognised by it, so a new one each
    // time would miss the attributes made with an earlier one.
    EXPECT_EQ(attdef, IU::ContactFaceAttdef());
    SHIP_INSULATION_UTILS_FindContactFaces(model.plateKernel, faces);
    EXPECT_TRUE(faces.empty());
    tag_t attrib = NULL_TAG;
    QG_ATTRIB_create_empty(model.plateBottom, attdef, &attrib);
    QG_ATTRIB_create_empty(model.plateTop, attdef, &attrib);
    SHIP_INSULATION_UTILS_FindContactFaces(model.plateKernel, faces);
    // Both marked faces are found although one faces up and the other down, so it is the attribute
    // that decides and not the direction.
    EXPECT_EQ((std::set<tag_t>{model.plateTop, model.plateBottom}), faces);
    EXPECT_TRUE(IU::IsContactFace(model.plateTop));
    // The base lies on the plate's marked top face but carries no attribute of its own, and
    // touching a contact face does not make it one.
    EXPECT_FALSE(IU::IsContactFace(model.barBase));
}

TEST_F(InsulationGeometry, ProfilesStandingOnTheFaceAreFoundAmongTheCandidates) {
    // A second bar standing away from the plate, in the air.
    tag_t loose = SOLID_create_free_body(model.part, BlockMm(500, 100, 300, 1500, 110, 400));
    const std::vector<tag_t> candidates{model.bar, loose};
    struct Case {
        const char* name;
        tag_t face;
        std::set<tag_t> expected;
    } cases[] = {
        {"the top face carries the bar", model.plateTop, {model.bar}},
        {"nothing stands on the bottom face", model.plateBottom, {}},
    };
    for (const Case& c : cases) {
        std::set<tag_t> result;
        SHIP_INSULATION_UTILS_FindProfileBodiesAttachedOnPlateFace(c.face, false, 0.01, &candidates, result);
        EXPECT_EQ(c.expected, result) << c.name;
    }
    // Without candidates the work part's stiffeners are tried: the bar once
    // it is typed as a profile.
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "PROFILE");
    std::set<tag_t> result;
    SHIP_INSULATION_UTILS_FindProfileBodiesAttachedOnPlateFace(model.plateTop, false, 0.01, nullptr, result);
    // The bar stands where it was found before, but without candidates its type is needed too, and
    // it has none yet.
    EXPECT_TRUE(result.empty());
    // The type is taken from the module instead of repeating the literal, so the bar gets the very
    // text the search compares with; an empty one would make the check below meaningless.
    const std::string profile = ProfileTypeIdentifier();
    ASSERT_FALSE(profile.empty());
    Attr::SetUserAttribute(model.bar, "", "VUZ_TYPE", Attr::Value(UString(profile)));
    SHIP_INSULATION_UTILS_FindProfileBodiesAttachedOnPlateFace(model.plateTop, false, 0.01, nullptr, result);
    EXPECT_EQ(std::set<tag_t>{model.bar}, result);
}

TEST_F(InsulationGeometry, EdgeLiesOnABoundaryFaceSurfaceOrAlongABoundaryEdge) {
    // The plate's front face (y = 0) and back face (y = 1000); the top
    // face's edges, and edges of a copy of the plate.
    tag_t front = FaceFacing(model.plateKernel, 0, -1, 0), back = FaceFacing(model.plateKernel, 0, 1, 0);
    auto common = [](tag_t a, tag_t b) {
        int n = 0;
        tag_t* e = nullptr;
        QG_FACE_find_edges_common(a, b, &n, &e);
        // at(0) throws if the two faces share no edge, so a badly chosen pair stops the test
        // instead of passing a null edge on.
        return Take(n, e).at(0);
    };
    tag_t topFront = common(model.plateTop, front);
    tag_t topBack = common(model.plateTop, back);
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(model.plateKernel, &copy);
    tag_t copyTopFront = common(FaceFacing(copy, 0, 0, 1), FaceFacing(copy, 0, -1, 0));
    // Half of the front edge, on the same line.
    tag_t halfBody = NULL_TAG;
    // The front edge of the top runs from x = 0 to 2000 at y = 0, z = 10; this piece covers 0 to
    // 1000 of it.
    const double a[3] = {0, 0, 10 * kMm}, b[3] = {1000 * kMm, 0, 10 * kMm};
    tag_t half = LineEdge(a, b, &halfBody);
    // The boundary may be a face or an edge. Lying along an edge works one way only: the half lies
    // on the whole front edge, but the whole one runs on to 2000 where the half has ended.
    struct Case {
        const char* name;
        tag_t edge, boundary;
        bool lies;
    } cases[] = {
        {"edge of the boundary face", topFront, front, true},
        {"edge on the far side", topBack, front, false},
        {"the same edge of a copy", topFront, copyTopFront, true},
        {"a longer edge than the boundary edge", topFront, half, false},
        {"a shorter edge on the boundary edge", half, topFront, true},
    };
    const int bodies = LiveKernelBodies();
    for (const Case& c : cases) {
        EXPECT_EQ(c.lies, IU::EdgeLiesOnBoundary(c.edge, c.boundary)) << c.name;
        EXPECT_EQ(bodies, LiveKernelBodies()) << c.name;
    }

    // Every boundary needs an edge whose middle lies on it.
    struct Many {
        const char* name;
        std::vector<tag_t> boundaries, edges;
        bool lie;
    } many[] = {
        {"one edge per boundary", {front, back}, {topFront, topBack}, true},
        {"a boundary without an edge", {front, back}, {topFront, half}, false},
        {"fewer edges than boundaries", {front, back}, {topFront}, false},
        {"no boundary", {}, {topFront}, true},
    };
    for (const Many& m : many)
        EXPECT_EQ(m.lie, IU::EdgesLieOnBoundaries(m.boundaries, m.edges, 0.01)) << m.name;
    tag_t both[2] = {copy, halfBody};
    QG_ENTITY_delete(2, both);
}

TEST_F(InsulationGeometry, BoundariesCloseALoopOnTheSteelOrLeaveAGapAndTheModelAsItWas) {
    // Walls standing across the plate: a thin block whose face on the given
    // side is the boundary (host face).
    auto wall = [&](double x0, double y0, double x1, double y1, double nx, double ny) {
        // From z = -50 to 60 the wall passes the plate's full thickness, so its face cuts across
        // the top face at z = 10.
        tag_t kernel = BlockMm(x0, y0, -50, x1, y1, 60);
        // The wall becomes a body of the part, so it goes when TearDown closes the part and needs
        // no deleting here.
        SOLID_create_free_body(model.part, kernel);
        return TOPOL_ask_object_of_kernel(FaceFacing(kernel, nx, ny, 0));
    };
    // The chosen sides look at each other and enclose x 500..1500, y 300..700. Each of these four
    // walls runs 100 mm past the plate's edges at both ends.
    const tag_t left = wall(495, -100, 500, 1100, 1, 0), right = wall(1500, -100, 1505, 1100, -1, 0);
    const tag_t near = wall(-100, 295, 2100, 300, 0, 1), far = wall(-100, 700, 2100, 705, 0, -1);
    // Ends at y = 400, so 600 mm of the plate's width remain open on that side.
    const tag_t shortRight = wall(1500, -100, 1505, 400, -1, 0);
    const std::vector<tag_t> steel{TOPOL_ask_object_of_kernel(model.plateTop)};
    // A handle is x, y, z and then the x and y of the direction. The left wall meets the region
    // along x = 500 from y = 300 to 700, so its middle is (500, 500, 10), and outwards is -x,
    // against the normal of the wall's face.
    struct Case {
        const char* name;
        std::vector<tag_t> boundaries;
        bool closed;
        // Per boundary: the middle of its stretch of the region's edge (mm)
        // and the direction pointing out of the region.
        std::vector<std::vector<double>> handles;
    } cases[] = {
        {"four walls round a region",
         {left, right, near, far},
         true,
         {{500, 500, 10, -1, 0}, {1500, 500, 10, 1, 0}, {1000, 300, 10, 0, -1}, {1000, 700, 10, 0, 1}}},
        {"one wall ends short of the plate's edge", {left, shortRight}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bodies = LiveKernelBodies();
        const std::vector<tag_t> faces = KernelFaces(model.plateKernel);
        std::vector<Math::Point3> points;
        std::vector<Math::Vector3> vectors;
        EXPECT_EQ(c.closed, SHIP_INSULATION_UTILS_CheckBoundariesClosedLoopStatus(
                                (int)c.boundaries.size(), c.boundaries.data(), steel, 0.01, points, vectors));
        EXPECT_EQ(bodies, LiveKernelBodies());
        EXPECT_EQ(faces, KernelFaces(model.plateKernel));
        // One point per boundary is expected for the open case as well; its handles list is empty,
        // so the values are not compared there.
        ASSERT_EQ(c.boundaries.size(), points.size());
        for (size_t i = 0; i < c.handles.size(); ++i) {
            const std::vector<double>& h = c.handles[i];
            EXPECT_NEAR(h[0], points[i].x, 1e-6) << i;
            EXPECT_NEAR(h[1], points[i].y, 1e-6) << i;
            EXPECT_NEAR(h[2], points[i].z, 1e-6) << i;
            EXPECT_NEAR(h[3], vectors[i].x, 1e-9) << i;
            EXPECT_NEAR(h[4], vectors[i].y, 1e-9) << i;
            EXPECT_NEAR(0, vectors[i].z, 1e-9) << i;
        }
    }
    std::vector<Math::Point3> points;
    std::vector<Math::Vector3> vectors;
    // With no boundaries, or with no steel faces to close them on, there is no loop, and the
    // answer must be false.
    EXPECT_FALSE(SHIP_INSULATION_UTILS_CheckBoundariesClosedLoopStatus(0, nullptr, steel, 0.01, points, vectors));
    EXPECT_FALSE(SHIP_INSULATION_UTILS_CheckBoundariesClosedLoopStatus(1, &left, {}, 0.01, points, vectors));
}

}  // namespace
