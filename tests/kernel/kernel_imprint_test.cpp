// Imprints, face splits and sections: new edges and split faces with their
// attributes and tracking, the side a section keeps, cross sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "kernel_ops_fixtures.h"

using namespace kt;

namespace {

// Makes an infinite plane through (x, y, z) with the given normal. Callers name just the normal,
// so the reference direction starts as zeros and is then filled with some vector perpendicular to
// the axis. Which one it is does not matter to these tests, as they use position and facing and
// not the plane's parameters. The caller deletes the returned tag.
tag_t Plane(double x, double y, double z, double nx, double ny, double nz) {
    QG_AXIS2_sf_t f = {{x, y, z}, {nx, ny, nz}, {0, 0, 0}};
    double ref[3];
    QG_VECTOR_perpendicular(f.axis, nullptr, ref);
    std::copy(ref, ref + 3, f.ref_direction);
    tag_t p;
    QG_PLANE_create(&f, &p);
    return p;
}

// Runs the same cut through the face call and through the body call and expects the same outcome
// from both, so the checks after the branch are shared. A change that makes the two entry points
// differ shows up under the trace name of the pass.
TEST(KernelImprint, CurveAcrossAFaceSplitsItAndBothPiecesKeepItsAttributes) {
    tag_t plate = Block(0, 0, 0, 2, 1, 0.1);
    tag_t top = FaceFacing(plate, 0, 0, 1);
    Mark(top, 5);
    tag_t line = LineThrough(1, 0, 0.1, 0, 1, 0);
    // The line starts at y = 0 and runs along y, so parameters 0 to 1 cover exactly the width of
    // the 2 x 1 top face at x = 1. That gives one edge of length 1 and two pieces of area 1 each.
    QG_INTERVAL_t across = {{0, 1}};
    QG_TRACK_r_t tracking;
    QG_RESULT_r_t results;
    int n = 0;
    tag_t* edges = nullptr;
    for (bool onFaceOnly : {false, true}) {
        SCOPED_TRACE(onFaceOnly ? "onto the face" : "onto the body");
        tag_t body;
        // Each pass cuts a fresh copy and leaves the plate whole for the next one. The mark was
        // put on the plate's face, so the checks below also need the copy to have taken the
        // attribute along.
        QG_ENTITY_copy(plate, &body);
        tag_t face = FaceFacing(body, 0, 0, 1);
        if (onFaceOnly)
            ASSERT_EQ(0, QG_FACE_imprint_cus_normal(1, &face, 1, &line, &across, nullptr, &n, &edges, &tracking,
                                                    &results));
        else
            ASSERT_EQ(0, QG_BODY_imprint_cus_normal(body, 1, &line, &across, nullptr, &n, &edges, &tracking,
                                                    &results));
        EXPECT_EQ(QG_local_status_ok, results.status);
        // The status is read before this call, since it frees what the results hold.
        QG_RESULT_r_f(&results);
        std::vector<tag_t> made = Take(n, edges);
        ASSERT_EQ(1u, made.size());
        EXPECT_NEAR(1.0, Length(made[0]), 1e-9);
        std::vector<tag_t> pieces;
        // Only the top face was marked, so the mark alone picks out its pieces among the faces of
        // the body. Fewer than two means a piece lost the attribute.
        for (tag_t f : Faces(body))
            if (MarkOf(f) == 5) pieces.push_back(f);
        ASSERT_EQ(2u, pieces.size());
        // The face that was split must live on as one of the two pieces, so that a caller holding
        // its tag still has a valid face.
        EXPECT_TRUE(std::find(pieces.begin(), pieces.end(), face) != pieces.end());
        for (tag_t p : pieces) {
            EXPECT_NEAR(1.0, Area(p), 1e-9);
            EXPECT_EQ(1, MarkCount(p));
        }
        // The new piece is found among the body's marked entities as well.
        int nMarked = 0;
        tag_t* marked = nullptr;
        ASSERT_EQ(0, QG_TOPOL_ask_entities_by_attdef(body, MarkDef(), &nMarked, &marked));
        // The vectors are compared element by element and the pieces were gathered in the order of
        // the body's faces, so they are put in tag order first.
        std::sort(pieces.begin(), pieces.end());
        EXPECT_EQ(pieces, Take(nMarked, marked));
        // An imprint only divides faces: the volume stays 2 * 1 * 0.1 = 0.2.
        EXPECT_NEAR(0.2, Volume(body), 1e-12);
        std::vector<Rec> created = Records(tracking, QG_TRACK_create);
        ASSERT_EQ(1u, created.size());
        EXPECT_EQ(made, created[0].products);
        // A creation record names the split face first and the imprinted curve second, and the new
        // edge as its product. The order is part of what is tested here.
        ASSERT_EQ(2u, created[0].originals.size());
        EXPECT_EQ(QG_CLASS_face, ClassOf(created[0].originals[0]));
        EXPECT_EQ(line, created[0].originals[1]);
        QG_TRACK_r_f(&tracking);
        QG_ENTITY_delete(1, &body);
    }
    tag_t both[2] = {plate, line};
    QG_ENTITY_delete(2, both);
}

// Imprints one sheet twice in a row, first along a vector and then along the face normals, so the
// second call works on faces that the first one made.
TEST(KernelImprint, CurvesProjectAlongNormalsOrAheadAlongAVector) {
    tag_t sheet = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    tag_t face = Faces(sheet)[0];
    Mark(face, 9);
    // A line above the sheet along y at x = 0.5 (infinite: cut to the sheet).
    tag_t above = LineThrough(0.5, 0, 1, 0, 1, 0);
    // The line lies at z = 1 and the sheet at z = 0. Projection goes ahead along the vector and
    // not backwards, so up finds nothing and leaves one face, while down reaches the sheet and
    // splits it.
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    int n = 0;
    tag_t* edges = nullptr;
    ASSERT_EQ(0, QG_BODY_imprint_curves_vector(sheet, 1, &above, up, 0, &n, &edges));
    EXPECT_EQ(0, n);
    EXPECT_EQ(1u, Faces(sheet).size());
    ASSERT_EQ(0, QG_BODY_imprint_curves_vector(sheet, 1, &above, down, 0, &n, &edges));
    EXPECT_EQ(1u, Take(n, edges).size());
    EXPECT_EQ(2u, Faces(sheet).size());
    // The second line already lies in the plane of the sheet. It cuts the piece from x = 0.5 to 2
    // at x = 1.5, which leaves three faces of area 0.5, 1 and 0.5, together still 2.
    tag_t on = LineThrough(1.5, 0, 0, 0, 1, 0);
    ASSERT_EQ(0, QG_BODY_imprint_curves_normal(sheet, 1, &on, 0, &n, &edges));
    EXPECT_EQ(1u, Take(n, edges).size());
    std::vector<tag_t> faces = Faces(sheet);
    ASSERT_EQ(3u, faces.size());
    // The mark was set once on the undivided face, so it has to pass through both splits to reach
    // all three.
    for (tag_t f : faces) EXPECT_EQ(9, MarkOf(f));
    EXPECT_NEAR(2.0, Area(sheet), 1e-12);
    tag_t all[3] = {sheet, above, on};
    QG_ENTITY_delete(3, all);
}

// A curve over the faces is imprinted however it lies off them, as long as
// it lies over them within their own size; farther off it lies beside them
// and leaves the body as it was.
TEST(KernelImprint, CurvesBeyondTheFacesReachAreNotImprinted) {
    // The sheet's diagonal is sqrt(2 * 2 + 1 * 1), about 2.24. A height of 2 is within it and
    // still imprints; 5 and -5 are beyond it, which checks the limit on both sides of the face.
    struct Case {
        const char* name;
        double height;  // of the line above the 2 x 1 sheet
        size_t edges;
    };
    const Case cases[] = {
        {"on the sheet", 0, 1},
        {"above it, nearer than its diagonal", 2, 1},
        {"farther above than its diagonal", 5, 0},
        {"as far below", -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
        tag_t line = LineThrough(1, 0, c.height, 0, 1, 0);
        const QG_INTERVAL_t across = {{0, 1}};
        int n = 0;
        tag_t* edges = nullptr;
        QG_TRACK_r_t tracking;
        QG_RESULT_r_t results;
        ASSERT_EQ(0, QG_BODY_imprint_cus_normal(sheet, 1, &line, &across, nullptr, &n, &edges, &tracking, &results));
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
        EXPECT_EQ(c.edges, Take(n, edges).size());
        // One edge right across the sheet turns one face into two, and no edge leaves the one, so
        // the face count is the edge count plus one in every case.
        EXPECT_EQ(c.edges + 1, Faces(sheet).size());
        tag_t both[2] = {sheet, line};
        QG_ENTITY_delete(2, both);
    }
}

// Covers two kinds of tool: an unbounded plane on a solid, and a face of another body on a sheet.
// The second also hands its attribute to the new edge.
TEST(KernelImprint, PlanesAndFacesOfOtherBodiesImprintWhereTheyCross) {
    tag_t box = Block(0, 0, 0, 2, 1, 1);
    tag_t plane = Plane(1, 0, 0, 1, 0, 0);
    int n = 0;
    tag_t* edges = nullptr;
    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_BODY_imprint_plane(box, plane, 0, &n, &edges, &tracking));
    // The plane x = 1 crosses the top, bottom, front and back of the box but not the two ends.
    // Four edges split four faces, so 6 faces become 10.
    EXPECT_EQ(4u, Take(n, edges).size());
    EXPECT_EQ(10u, Faces(box).size());
    EXPECT_EQ(QG_BODY_type_solid, BodyType(box));
    EXPECT_NEAR(2.0, Volume(box), 1e-12);
    EXPECT_EQ(4u, Records(tracking, QG_TRACK_create).size());
    QG_TRACK_r_f(&tracking);

    tag_t sheet = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The wall reaches past the sheet on both sides, y from -1 to 2 and z from -1 to 1, so the
    // crossing at x = 0.5 runs the full width and really divides the face.
    tag_t wall = Polygon({{0.5, -1, -1}, {0.5, 2, -1}, {0.5, 2, 1}, {0.5, -1, 1}});
    tag_t wallFace = Faces(wall)[0];
    Mark(wallFace, 4);
    ASSERT_EQ(0, QG_BODY_imprint_faces(sheet, 1, &wallFace, 0, &n, &edges, &tracking));
    std::vector<tag_t> made = Take(n, edges);
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(4, MarkOf(made[0])) << "the new edge carries the face's attribute";
    std::vector<Rec> created = Records(tracking, QG_TRACK_create);
    ASSERT_EQ(1u, created.size());
    // The tool stands last among the originals, so it is taken from the back of the list.
    EXPECT_EQ(wallFace, created[0].originals.back());
    QG_TRACK_r_f(&tracking);
    EXPECT_EQ(2u, Faces(sheet).size());
    // Imprinting reads the wall without using it up, so the test still has to delete it.
    EXPECT_TRUE(Alive(wall));
    tag_t all[4] = {box, plane, sheet, wall};
    QG_ENTITY_delete(4, all);
}

// Imprints both walls in a single call, where their cuts cross each other in the middle of a face
// and must be divided there too.
TEST(KernelImprint, FacesOfSeveralBodiesImprintInOneSplit) {
    struct Case {
        const char* name;
        bool solid;
        std::size_t edges, faces;
    };
    // Two walls of two bodies cross the unit square at x = 0.5 and y = 0.5:
    // a sheet is split into quarters, a block's top and bottom too and each
    // of its sides in two.
    const Case cases[] = {{"sheet", false, 4, 4}, {"block", true, 12, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t body = c.solid ? Block(0, 0, 0, 1, 1, 0.2) : Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        tag_t walls[2] = {Polygon({{0.5, -1, -1}, {0.5, 2, -1}, {0.5, 2, 1}, {0.5, -1, 1}}),
                          Polygon({{-1, 0.5, -1}, {2, 0.5, -1}, {2, 0.5, 1}, {-1, 0.5, 1}})};
        tag_t wallFaces[2] = {Faces(walls[0])[0], Faces(walls[1])[0]};
        Mark(wallFaces[0], 4);
        Mark(wallFaces[1], 6);
        const double area = Area(Faces(body)[0]);
        // A face of the body itself is refused and the body stays whole.
        tag_t own[2] = {wallFaces[0], Faces(body)[0]};
        EXPECT_EQ(QG_ERROR_bad_value,
                  CodeOf([&] { QG_BODY_imprint_faces_of_bodies(body, 2, own, 0, nullptr, nullptr); }));
        // The list began with a valid wall, so an unchanged face count also shows that the refusal
        // came without the first wall having been imprinted.
        EXPECT_EQ(c.solid ? 6u : 1u, Faces(body).size());
        int n = 0;
        tag_t* edges = nullptr;
        ASSERT_EQ(0, QG_BODY_imprint_faces_of_bodies(body, 2, wallFaces, 0, &n, &edges));
        std::vector<tag_t> made = Take(n, edges);
        EXPECT_EQ(c.edges, made.size());
        for (tag_t e : made) {
            // Each new edge carries the attribute of the wall it lies on.
            const std::vector<double> box = Box(e);
            // Box holds the low corner in entries 0 to 2 and the high corner in 3 to 5. Both x
            // bounds must be 0.5: a half edge on the other wall can run from x = 0.5 to 1 and
            // would match on its low bound alone.
            const bool onFirst = std::fabs(box[0] - 0.5) < 1e-6 && std::fabs(box[3] - 0.5) < 1e-6;
            EXPECT_EQ(onFirst ? 4 : 6, MarkOf(e));
        }
        const std::vector<tag_t> faces = Faces(body);
        EXPECT_EQ(c.faces, faces.size());
        EXPECT_EQ(c.solid ? QG_BODY_type_solid : QG_BODY_type_sheet, BodyType(body));
        if (c.solid)
            EXPECT_NEAR(0.2, Volume(body), 1e-12);
        else
            for (tag_t f : faces) EXPECT_NEAR(area / 4, Area(f), 1e-12);
        EXPECT_TRUE(Alive(walls[0]) && Alive(walls[1]));
        tag_t all[3] = {body, walls[0], walls[1]};
        QG_ENTITY_delete(3, all);
    }
}

// Splits at the middle of the u range, then checks that bad arguments are refused and leave the
// two faces as they are.
TEST(KernelImprint, FaceSplitsAtAParameter) {
    tag_t sheet = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    tag_t face = Faces(sheet)[0];
    Mark(face, 3);
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(face, &box);
    tag_t edge = NULL_TAG;
    // Entries 0 and 2 of the box are the low and high u. Their mean halves the flat rectangle, so
    // both pieces must have the same area.
    ASSERT_EQ(0, QG_FACE_split_at_param(face, 0.5 * (box.param[0] + box.param[2]), QG_PARAM_u, &edge, nullptr));
    ASSERT_NE(NULL_TAG, edge);
    int n = 0;
    QG_EDGE_ask_faces(edge, &n, nullptr);
    EXPECT_EQ(2, n);
    std::vector<tag_t> faces = Faces(sheet);
    ASSERT_EQ(2u, faces.size());
    EXPECT_EQ((std::vector<int>{3, 3}), MarksOf(faces));
    EXPECT_NEAR(Area(faces[0]), Area(faces[1]), 1e-9);
    // One below the low u of the whole face lies outside either piece, so this is out of range
    // whichever piece kept the face's tag.
    EXPECT_EQ(QG_ERROR_bad_parameter,
              CodeOf([&] { QG_FACE_split_at_param(face, box.param[0] - 1, QG_PARAM_u, nullptr, nullptr); }));
    EXPECT_EQ(QG_ERROR_bad_option, CodeOf([&] { QG_FACE_split_at_param(face, 0, 7, nullptr, nullptr); }));
    EXPECT_EQ(2u, Faces(sheet).size());
    QG_ENTITY_delete(1, &sheet);
}

// Runs surface and sheet cutters with the normal both ways. The 2 x 1 x 1 box is cut at x = 1, so
// the kept half always has volume 1 and its low x tells which half it is.
TEST(KernelSection, CutKeepsWhatLiesInFrontOfTheSheetOrSurface) {
    struct Case {
        const char* name;
        double normal;      // +1: the cutting normal along +x
        bool sheet;
        double keptLowX;    // where the kept half starts
    };
    const Case cases[] = {
        {"surface facing +x", 1, false, 1},
        {"surface facing -x", -1, false, 0},
        {"sheet facing +x", 1, true, 1},
        {"sheet facing -x", -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t box = Block(0, 0, 0, 2, 1, 1);
        // The far face is the end that the cutting normal points to and must survive with its
        // mark. The near face lies behind the cut and must be gone.
        tag_t far = FaceFacing(box, c.normal, 0, 0), near = FaceFacing(box, -c.normal, 0, 0);
        Mark(far, 1);
        // The order of the corners sets which way the sheet faces. The first list goes along +y
        // and then +z, which gives a normal along +x; the second goes +z and then +y and faces -x.
        tag_t tool = c.sheet ? Polygon(c.normal > 0 ? std::vector<std::vector<double>>{{1, -1, -1}, {1, 2, -1},
                                                                                       {1, 2, 2}, {1, -1, 2}}
                                                    : std::vector<std::vector<double>>{{1, -1, -1}, {1, -1, 2},
                                                                                       {1, 2, 2}, {1, 2, -1}})
                             : Plane(1, 0, 0, c.normal, 0, 0);
        int n = 0;
        tag_t* bodies = nullptr;
        if (c.sheet)
            ASSERT_EQ(0, QG_BODY_section_with_sheet(box, tool, nullptr, &n, &bodies, nullptr));
        else
            ASSERT_EQ(0, QG_BODY_section_with_surf(box, tool, nullptr, &n, &bodies, nullptr));
        // The section works in place: the returned body is the box under its own tag and not a new
        // one.
        EXPECT_EQ(std::vector<tag_t>{box}, Take(n, bodies));
        EXPECT_NEAR(1.0, Volume(box), 1e-12);
        EXPECT_NEAR(c.keptLowX, Box(box)[0], 1e-9);
        EXPECT_TRUE(Alive(far));
        EXPECT_EQ(1, MarkOf(far));
        EXPECT_FALSE(Alive(near));
        EXPECT_EQ(c.sheet, !Alive(tool)) << "a cutting sheet is used up";
        QG_ENTITY_delete(1, &box);
        // The surface outlives the cut and the sheet does not, so the tool is deleted only where
        // it is still there.
        if (Alive(tool)) QG_ENTITY_delete(1, &tool);
    }
}

// Gives the solid's faces and the cutting sheet different marks, so that the section shows where
// each of its parts took its attributes from: the face from the sheet, the edges from the solid.
TEST(KernelSection, CrossSectionsAreNewSheetsWhoseEdgesComeFromTheSolidsFaces) {
    tag_t box = Block(0, 0, 0, 2, 1, 1);
    for (tag_t f : Faces(box)) Mark(f, 100);
    tag_t cut = Polygon({{-1, -1, 0.5}, {3, -1, 0.5}, {3, 2, 0.5}, {-1, 2, 0.5}});
    Mark(Faces(cut)[0], 7);
    int n = 0;
    tag_t* bodies = nullptr;
    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_BODY_make_section(box, 1, &cut, nullptr, &n, &bodies, &tracking));
    std::vector<tag_t> sections = Take(n, bodies);
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(sections[0]));
    EXPECT_NEAR(2.0, Area(sections[0]), 1e-12);
    EXPECT_EQ(7, MarkOf(Faces(sections[0])[0]));
    std::vector<Rec> created = Records(tracking, QG_TRACK_create);
    // The sheet at z = 0.5 meets the four upright faces and neither top nor bottom, so there are
    // four edges, each recorded as made from a face of the box.
    EXPECT_EQ(4u, created.size());
    for (const Rec& r : created) {
        EXPECT_EQ(QG_CLASS_face, ClassOf(r.originals[0]));
        EXPECT_EQ(QG_CLASS_edge, ClassOf(r.products[0]));
        EXPECT_EQ(100, MarkOf(r.products[0]));
    }
    QG_TRACK_r_f(&tracking);
    EXPECT_TRUE(Alive(cut));
    // Unlike a cut that keeps one side, a cross section leaves the solid at its full volume and
    // the sheet alive.
    EXPECT_NEAR(2.0, Volume(box), 1e-12);
    tag_t plane = Plane(0, 0.5, 0, 0, 1, 0);
    ASSERT_EQ(0, QG_BODY_make_section_with_surfs(box, 1, &plane, nullptr, &n, &bodies, nullptr));
    std::vector<tag_t> more = Take(n, bodies);
    ASSERT_EQ(1u, more.size());
    EXPECT_NEAR(2.0, Area(more[0]), 1e-12);
    // The roles are swapped here, with the sheet as target and the solid as cutter, and the call
    // must refuse it.
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_make_section(cut, 1, &box, nullptr, &n, &bodies, nullptr); }));
    tag_t all[5] = {box, cut, sections[0], plane, more[0]};
    QG_ENTITY_delete(5, all);
}

}  // namespace

TEST(KernelSection, ACutAlongTheSeamOfTwoFacesTakesItsEdgesFromTheFirstFace) {
    // A swept bar whose side faces meet at x = 1 (one face per path edge):
    // the cut at x = 1 runs along those seams.
    tag_t profile = Polygon({{0, -0.1, -0.1}, {0, 0.1, -0.1}, {0, 0.1, 0.1}, {0, -0.1, 0.1}});
    int mark = 11;
    // The four profile edges get the marks 11 to 14. They pass to the side faces swept from them,
    // so a mark tells later which profile edge a section edge goes back to.
    for (tag_t e : Edges(profile)) Mark(e, mark++);
    tag_t path = Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    tag_t bar = NULL_TAG;
    QG_BODY_make_swept_body(1, &profile, path, nullptr, nullptr, &bar, nullptr, nullptr);
    ASSERT_NE(NULL_TAG, bar);
    // Two path edges times four profile edges give 8 side faces, and the two caps make 10. Had the
    // straight path been merged into one edge there would be no seam at x = 1 to test.
    ASSERT_EQ(10u, Faces(bar).size()) << "four side faces along each path edge, two caps";
    tag_t cut = Polygon({{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}});
    int n = 0;
    tag_t* bodies = nullptr;
    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_BODY_make_section(bar, 1, &cut, nullptr, &n, &bodies, &tracking));
    std::vector<tag_t> sections = Take(n, bodies);
    ASSERT_EQ(1u, sections.size());
    EXPECT_NEAR(0.04, Area(sections[0]), 1e-12);
    std::vector<Rec> created = Records(tracking, QG_TRACK_create);
    // Two faces meet at each seam, yet there must be one record for each section edge, so four and
    // not eight.
    ASSERT_EQ(4u, created.size());
    std::set<int> marks;
    for (const Rec& r : created) {
        EXPECT_EQ(QG_CLASS_face, ClassOf(r.originals[0]));
        EXPECT_EQ(MarkOf(r.originals[0]), MarkOf(r.products[0]));
        marks.insert(MarkOf(r.products[0]));
    }
    // A set drops repeats, so finding all four marks among four records means that each profile
    // edge is represented exactly once.
    EXPECT_EQ(marks, (std::set<int>{11, 12, 13, 14}));
    QG_TRACK_r_f(&tracking);
    tag_t all[5] = {profile, path, bar, cut, sections[0]};
    QG_ENTITY_delete(5, all);
}
