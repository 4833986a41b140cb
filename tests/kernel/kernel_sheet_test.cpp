// Sheets and topology: sheets of faces and surfaces, sewing, turning over,
// and deleting loops, faces, edges and redundant topology, with the merge
// rule of the history mechanism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel_ops_fixtures.h"
#include "vemo/sheet_loops.h"

using namespace kt;

namespace {

bool Has(const std::vector<tag_t>& v, tag_t t) { return std::find(v.begin(), v.end(), t) != v.end(); }

TEST(KernelSheet, FacesMakeSheetsOfCopiesWithTheirAttributes) {
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    tag_t top = FaceFacing(box, 0, 0, 1), front = FaceFacing(box, 0, -1, 0), bottom = FaceFacing(box, 0, 0, -1);
    Mark(top, 1);
    Mark(front, 2);
    int n = 0;
    tag_t* common = nullptr;
    QG_FACE_find_edges_common(top, front, &n, &common);
    ASSERT_EQ(1, n);
    Mark(common[0], 3);
    SM_free(common);
    tag_t pair[2] = {top, front};
    tag_t sheet = NULL_TAG;
    ASSERT_EQ(0, QG_FACE_make_sheet_body(2, pair, &sheet));
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(sheet));
    std::vector<tag_t> faces = Faces(sheet);
    ASSERT_EQ(2u, faces.size());
    EXPECT_FALSE(Has(faces, top));
    EXPECT_EQ((std::vector<int>{1, 2}), MarksOf(faces));
    QG_FACE_find_edges_common(faces[0], faces[1], &n, &common);
    ASSERT_EQ(1, n);
    EXPECT_EQ(3, MarkOf(common[0]));
    SM_free(common);
    EXPECT_EQ(6u, Faces(box).size());

    tag_t apart[2] = {top, bottom};
    tag_t none = NULL_TAG;
    EXPECT_EQ(QG_ERROR_sheet_from_faces, CodeOf([&] { QG_FACE_make_sheet_body(2, apart, &none); }));
    EXPECT_EQ(NULL_TAG, none);
    tag_t* bodies = nullptr;
    ASSERT_EQ(0, QG_FACE_make_sheet_bodies(2, apart, &n, &bodies));
    std::vector<tag_t> two = Take(n, bodies);
    EXPECT_EQ(2u, two.size());
    tag_t other = Block(5, 5, 5, 6, 6, 6);
    tag_t mixed[2] = {top, FaceFacing(other, 0, 0, 1)};
    EXPECT_EQ(QG_ERROR_sheet_from_faces, CodeOf([&] { QG_FACE_make_sheet_body(2, mixed, &none); }));
    tag_t all[5] = {box, sheet, two[0], two[1], other};
    QG_ENTITY_delete(5, all);
}

TEST(KernelSheet, SurfaceMakesASheetOverItsParameterBox) {
    QG_AXIS2_sf_t f = Frame(0, 0, 0);
    tag_t plane;
    QG_PLANE_create(&f, &plane);
    tag_t sheet;
    ASSERT_EQ(0, QG_SURF_make_sheet_body(plane, QG_UVBOX_t{{0, 0, 1, 2}}, &sheet));
    EXPECT_NEAR(2.0, Area(sheet), 1e-12);
    EXPECT_EQ(QG_ERROR_bad_parameter, CodeOf([&] { QG_SURF_make_sheet_body(plane, QG_UVBOX_t{{1, 0, 1, 2}}, &sheet); }));
    tag_t all[2] = {plane, sheet};
    QG_ENTITY_delete(2, all);
}

TEST(KernelSheet, SewnSheetsBecomeTheFirstSheetAndClosedOnesASolid) {
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    std::vector<tag_t> faces = Faces(box);
    std::vector<tag_t> sheets;
    for (size_t i = 0; i < faces.size(); ++i) {
        Mark(faces[i], static_cast<int>(i) + 1);
        tag_t s;
        ASSERT_EQ(0, QG_FACE_make_sheet_body(1, &faces[i], &s));
        sheets.push_back(s);
    }
    tag_t far = Polygon({{5, 5, 5}, {6, 5, 5}, {6, 6, 5}});
    sheets.push_back(far);
    int ns = 0, nu = 0;
    tag_t *sewn = nullptr, *unsewn = nullptr;
    ASSERT_EQ(0, QG_BODY_sew_bodies(static_cast<int>(sheets.size()), sheets.data(), 1e-6, nullptr, &ns, &sewn, &nu,
                                    &unsewn));
    EXPECT_EQ(std::vector<tag_t>{sheets[0]}, Take(ns, sewn));
    EXPECT_EQ(std::vector<tag_t>{far}, Take(nu, unsewn));
    EXPECT_EQ(QG_BODY_type_solid, BodyType(sheets[0]));
    EXPECT_NEAR(1.0, Volume(sheets[0]), 1e-12);
    for (size_t i = 1; i < 6; ++i) EXPECT_FALSE(Alive(sheets[i]));
    std::vector<int> marks = MarksOf(Faces(sheets[0]));
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), marks);
    tag_t all[3] = {box, sheets[0], far};
    QG_ENTITY_delete(3, all);
}

// Sheets turned inside out close into a shell whose faces all face inwards:
// the solid still holds its material inside, as one of faces facing out does.
TEST(KernelSheet, AClosedShellMakesASolidWithItsMaterialInsideWhicheverWayItsFacesFace) {
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "faces turned inwards" : "faces facing out");
        tag_t box = Block(0, 0, 0, 2, 1, 1);
        std::vector<tag_t> sheets;
        for (tag_t face : Faces(box)) {
            tag_t s;
            ASSERT_EQ(0, QG_FACE_make_sheet_body(1, &face, &s));
            if (turned) {
                ASSERT_EQ(0, QG_BODY_reverse_orientation(s));
            }
            sheets.push_back(s);
        }
        int ns = 0, nu = 0;
        tag_t *sewn = nullptr, *unsewn = nullptr;
        ASSERT_EQ(0, QG_BODY_sew_bodies(static_cast<int>(sheets.size()), sheets.data(), 1e-6, nullptr, &ns, &sewn,
                                        &nu, &unsewn));
        ASSERT_EQ(std::vector<tag_t>{sheets[0]}, Take(ns, sewn));
        Take(nu, unsewn);
        EXPECT_EQ(QG_BODY_type_solid, BodyType(sheets[0]));
        EXPECT_NEAR(2.0, Volume(sheets[0]), 1e-12);
        const double inside[3] = {1.5, 0.5, 0.5}, outside[3] = {2.5, 0.5, 0.5};
        int in = 0, out = 0;
        QG_BODY_contains_vector(sheets[0], inside, &in);
        QG_BODY_contains_vector(sheets[0], outside, &out);
        EXPECT_EQ(QG_TOPOL_class_inside, in);
        EXPECT_NE(QG_TOPOL_class_inside, out);
        tag_t all[2] = {box, sheets[0]};
        QG_ENTITY_delete(2, all);
    }
}

// The first sheet has several faces (an open tube): the sewing reports its
// faces only as sub-shapes, and it must still keep its tag.
TEST(KernelSheet, ASheetOfSeveralFacesKeepsItsTagWhenItsEndsAreSewnOn) {
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    std::vector<tag_t> faces = Faces(box);
    std::vector<tag_t> sides, ends;
    for (size_t i = 0; i < faces.size(); ++i) {
        Mark(faces[i], static_cast<int>(i) + 1);
        double n[3];
        Normal(faces[i], n);
        (std::fabs(n[2]) > 0.5 ? ends : sides).push_back(faces[i]);
    }
    ASSERT_EQ(4u, sides.size());
    std::vector<tag_t> sheets(3);
    ASSERT_EQ(0, QG_FACE_make_sheet_body(4, sides.data(), &sheets[0]));
    ASSERT_EQ(0, QG_FACE_make_sheet_body(1, &ends[0], &sheets[1]));
    ASSERT_EQ(0, QG_FACE_make_sheet_body(1, &ends[1], &sheets[2]));
    int ns = 0, nu = 0;
    tag_t *sewn = nullptr, *unsewn = nullptr;
    ASSERT_EQ(0, QG_BODY_sew_bodies(3, sheets.data(), 1e-6, nullptr, &ns, &sewn, &nu, &unsewn));
    EXPECT_EQ(std::vector<tag_t>{sheets[0]}, Take(ns, sewn));
    EXPECT_TRUE(Take(nu, unsewn).empty());
    EXPECT_EQ(QG_BODY_type_solid, BodyType(sheets[0]));
    EXPECT_NEAR(1.0, Volume(sheets[0]), 1e-12);
    EXPECT_FALSE(Alive(sheets[1]));
    EXPECT_FALSE(Alive(sheets[2]));
    std::vector<int> marks = MarksOf(Faces(sheets[0]));
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), marks);
    tag_t all[2] = {box, sheets[0]};
    QG_ENTITY_delete(2, all);
}

TEST(KernelSheet, TurningASheetOverReversesItsNormals) {
    tag_t sheet = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    tag_t face = Faces(sheet)[0];
    Mark(face, 1);
    ASSERT_EQ(0, QG_BODY_reverse_orientation(sheet));
    EXPECT_EQ(std::vector<tag_t>{face}, Faces(sheet));
    double n[3];
    Normal(face, n);
    EXPECT_NEAR(-1, n[2], 1e-12);
    EXPECT_EQ(1, MarkOf(face));
    tag_t box = Block(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_reverse_orientation(box); }));
    tag_t all[2] = {sheet, box};
    QG_ENTITY_delete(2, all);
}

// The holes of a face: its inner loops.
std::vector<tag_t> InnerLoops(tag_t face) {
    int n = 0;
    tag_t* loops = nullptr;
    QG_FACE_ask_loops(face, &n, &loops);
    std::vector<tag_t> holes;
    for (tag_t l : Take(n, loops)) {
        int type;
        QG_LOOP_ask_type(l, &type);
        if (type == QG_LOOP_type_inner) holes.push_back(l);
    }
    return holes;
}

TEST(KernelSheet, HolesAndFacesAreDeleted) {
    // A sheet with a hole: filling the hole restores the whole area.
    tag_t sheet = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    tag_t face = Faces(sheet)[0];
    Mark(face, 1);
    tag_t rod = Rod(1, 0.5, 0.2, -1, 1);
    QG_BODY_boolean_o_t cut = {1, QG_boolean_subtract, 0};
    int n;
    tag_t* out;
    ASSERT_EQ(0, QG_BODY_boolean(sheet, 1, &rod, &cut, &n, &out, nullptr, nullptr));
    SM_free(out);
    EXPECT_NEAR(2 - M_PI * 0.04, Area(sheet), 1e-9);
    tag_t* loops;
    std::vector<tag_t> holes = InnerLoops(face);
    ASSERT_EQ(1u, holes.size());
    tag_t outer = NULL_TAG;
    QG_FACE_ask_loops(face, &n, &loops);
    for (tag_t l : Take(n, loops))
        if (l != holes[0]) outer = l;
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_LOOP_delete_from_sheet_body(1, &outer); }));
    ASSERT_EQ(0, QG_LOOP_delete_from_sheet_body(1, holes.data()));
    EXPECT_NEAR(2.0, Area(sheet), 1e-9);
    EXPECT_EQ(std::vector<tag_t>{face}, Faces(sheet));
    EXPECT_EQ(1, MarkOf(face));

    // A turned sheet keeps its side when its hole is filled, and the filled
    // face still bounds its area: a plane across it cuts it.
    tag_t turned = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    tag_t rod2 = Rod(1, 0.5, 0.2, -1, 1);
    ASSERT_EQ(0, QG_BODY_boolean(turned, 1, &rod2, &cut, &n, &out, nullptr, nullptr));
    SM_free(out);
    ASSERT_EQ(0, QG_BODY_reverse_orientation(turned));
    tag_t turnedFace = Faces(turned)[0];
    std::vector<tag_t> turnedHoles = InnerLoops(turnedFace);
    ASSERT_EQ(1u, turnedHoles.size());
    ASSERT_EQ(0, QG_LOOP_delete_from_sheet_body(1, turnedHoles.data()));
    double turnedNormal[3];
    Normal(turnedFace, turnedNormal);
    EXPECT_NEAR(-1, turnedNormal[2], 1e-12);
    EXPECT_NEAR(2.0, Area(turned), 1e-9);
    tag_t across = Block(0.5, -1, -1, 1.5, 3, 2);
    QG_BODY_boolean_o_t common = {1, QG_boolean_intersect, 0};
    ASSERT_EQ(0, QG_BODY_boolean(turned, 1, &across, &common, &n, &out, nullptr, nullptr));
    SM_free(out);
    EXPECT_NEAR(1.0, Area(turned), 1e-9);
    QG_ENTITY_delete(1, &turned);

    // A boss on a block: deleting its faces heals the block.
    tag_t block = Block(0, 0, 0, 2, 1, 1);
    tag_t boss = Block(0.5, 0.25, 1, 1, 0.75, 1.5);
    tag_t top = FaceFacing(block, 0, 0, 1);
    Mark(top, 7);
    ASSERT_EQ(0, QG_BODY_unite_bodies(block, 1, &boss, &n, &out));
    SM_free(out);
    std::vector<tag_t> bossFaces;
    for (tag_t f : Faces(block))
        if (Box(f)[5] > 1 + 1e-9) bossFaces.push_back(f);
    ASSERT_EQ(5u, bossFaces.size());
    QG_TRACK_r_t tracking;
    ASSERT_EQ(0, QG_FACE_delete(static_cast<int>(bossFaces.size()), bossFaces.data(), nullptr, &tracking, nullptr));
    EXPECT_NEAR(2.0, Volume(block), 1e-9);
    EXPECT_EQ(6u, Faces(block).size());
    EXPECT_TRUE(Alive(top));
    EXPECT_EQ(7, MarkOf(top));
    EXPECT_GE(Records(tracking, QG_TRACK_delete).size(), 5u);
    QG_TRACK_r_f(&tracking);
    // A cap closes the opening with a new face of no attributes in the same
    // place; a face whose boundary is not planar cannot be capped.
    QG_FACE_delete_o_t cap = {1, QG_FACE_heal_cap};
    tag_t side = FaceFacing(block, 1, 0, 0);
    Mark(side, 3);
    ASSERT_EQ(0, QG_FACE_delete(1, &side, &cap, &tracking, nullptr));
    EXPECT_FALSE(Alive(side));
    tag_t capFace = FaceFacing(block, 1, 0, 0);
    EXPECT_NE(NULL_TAG, capFace);
    EXPECT_EQ(-1, MarkOf(capFace));  // no attribute
    EXPECT_NEAR(1.0, Area(capFace), 1e-9);
    EXPECT_NEAR(2.0, Volume(block), 1e-9);
    EXPECT_EQ(6u, Faces(block).size());
    std::vector<Rec> made = Records(tracking, QG_TRACK_create);
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(std::vector<tag_t>{side}, made[0].originals);
    EXPECT_EQ(std::vector<tag_t>{capFace}, made[0].products);
    QG_TRACK_r_f(&tracking);
    tag_t cylinder = Rod(0, 0, 1, 0, 1);
    tag_t round = NULL_TAG;
    for (tag_t f : Faces(cylinder))
        if (std::fabs(Box(f)[5] - Box(f)[2]) > 0.5) round = f;
    EXPECT_EQ(QG_ERROR_local_op_failed, CodeOf([&] { QG_FACE_delete(1, &round, &cap, nullptr, nullptr); }));
    EXPECT_TRUE(Alive(round));
    QG_ENTITY_delete(1, &cylinder);
    // Without healing the block opens into a sheet.
    QG_FACE_delete_o_t open = {1, QG_FACE_heal_none};
    ASSERT_EQ(0, QG_FACE_delete(1, &top, &open, nullptr, nullptr));
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(block));
    EXPECT_EQ(5u, Faces(block).size());
    EXPECT_FALSE(Alive(top));
    tag_t all[2] = {sheet, block};
    QG_ENTITY_delete(2, all);
}

TEST(KernelSheet, MergedFacesKeepTheOldestTagAndItsAttributes) {
    tag_t a = Block(0, 0, 0, 1, 1, 1);
    tag_t b = Block(1, 0, 0, 2, 1, 1);
    tag_t topA = FaceFacing(a, 0, 0, 1), topB = FaceFacing(b, 0, 0, 1);
    ASSERT_LT(topA, topB);
    Mark(topA, 1);
    Mark(topB, 2);
    int n;
    tag_t* out;
    ASSERT_EQ(0, QG_BODY_unite_bodies(a, 1, &b, &n, &out));
    SM_free(out);
    EXPECT_EQ(10u, Faces(a).size());
    tag_t topB2 = NULL_TAG;
    for (tag_t f : Faces(a))
        if (MarkOf(f) == 2) topB2 = f;
    ASSERT_NE(NULL_TAG, topB2);
    tag_t attribB;
    QG_ENTITY_ask_first_attrib(topB2, MarkDef(), &attribB);
    ASSERT_EQ(0, QG_TOPOL_delete_redundant(a));
    EXPECT_EQ(6u, Faces(a).size());
    EXPECT_TRUE(Alive(topA));
    EXPECT_EQ(1, MarkOf(topA));
    EXPECT_EQ(1, MarkCount(topA));
    EXPECT_NEAR(2.0, Area(topA), 1e-12);
    EXPECT_FALSE(Alive(topB2));
    EXPECT_FALSE(Alive(attribB));
    EXPECT_NEAR(2.0, Volume(a), 1e-12);
    QG_ENTITY_delete(1, &a);
}

TEST(KernelSheet, EdgesAreDeletedFromWiresFacesAndBetweenFacesOnOneSurface) {
    tag_t sheet = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    tag_t face = Faces(sheet)[0];
    Mark(face, 1);
    // A line across splits the face; deleting it merges the pieces back.
    const double p[3] = {1, 0, 0}, d[3] = {0, 1, 0};
    tag_t line;
    QG_LINE_create(p, d, &line);
    QG_INTERVAL_t across = {{0, 1}}, partway = {{0, 0.5}};
    int n;
    tag_t* made;
    ASSERT_EQ(0, QG_BODY_imprint_cus_normal(sheet, 1, &line, &across, nullptr, &n, &made, nullptr, nullptr));
    std::vector<tag_t> split = Take(n, made);
    ASSERT_EQ(2u, Faces(sheet).size());
    ASSERT_EQ(0, QG_EDGE_delete(1, split.data()));
    EXPECT_EQ(std::vector<tag_t>{face}, Faces(sheet));
    EXPECT_NEAR(2.0, Area(face), 1e-12);
    // A line ending inside the face dangles; it goes too.
    const double q[3] = {0.5, 0, 0};
    tag_t stub;
    QG_LINE_create(q, d, &stub);
    ASSERT_EQ(0, QG_BODY_imprint_cus_normal(sheet, 1, &stub, &partway, nullptr, &n, &made, nullptr, nullptr));
    std::vector<tag_t> dangling = Take(n, made);
    ASSERT_EQ(1u, dangling.size());
    EXPECT_EQ(1u, Faces(sheet).size());
    size_t withStub = Edges(sheet).size();
    ASSERT_EQ(0, QG_EDGE_delete(1, dangling.data()));
    EXPECT_EQ(withStub - 1, Edges(sheet).size());
    EXPECT_FALSE(Alive(dangling[0]));
    // The boundary keeps the vertices the imprints left until they are
    // cleaned up as redundant.
    ASSERT_EQ(0, QG_TOPOL_delete_redundant(sheet));
    EXPECT_EQ(4u, Edges(sheet).size());
    EXPECT_EQ(std::vector<tag_t>{face}, Faces(sheet));
    // A boundary edge would open the face.
    tag_t boundary = Edges(sheet)[0];
    EXPECT_EQ(QG_ERROR_unsupported, CodeOf([&] { QG_EDGE_delete(1, &boundary); }));
    EXPECT_EQ(4u, Edges(sheet).size());

    // Wires lose edges, and are cut at vertices.
    tag_t wire = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    std::vector<tag_t> edges = Edges(wire);
    tag_t ends[2];
    QG_EDGE_ask_vertices(edges[1], ends);
    tag_t* bodies;
    ASSERT_EQ(0, QG_VERTEX_remove_edge(ends[0], edges[1], &n, &bodies));
    std::vector<tag_t> pieces = Take(n, bodies);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ(wire, pieces[0]);
    EXPECT_NEAR(1.0, Length(pieces[0]) + Length(pieces[1]) - 2.0, 1e-12);
    std::vector<tag_t> left = Edges(pieces[0]).size() == 1 ? Edges(pieces[0]) : Edges(pieces[1]);
    ASSERT_EQ(1u, left.size());
    tag_t longer = Edges(pieces[0]).size() == 2 ? pieces[0] : pieces[1];
    tag_t lastEdge = Edges(longer).back();
    ASSERT_EQ(0, QG_EDGE_delete(1, &lastEdge));
    EXPECT_EQ(1u, Edges(longer).size());
    tag_t all[6] = {sheet, line, stub, pieces[0], pieces[1]};
    QG_ENTITY_delete(5, all);
}

// --- closing a sheet's own openings and seams --------------------------------------

// A unit cube without its top face, as a sheet of five faces.
tag_t sheetOpenBox() {
    const tag_t box = Block(0, 0, 0, 1, 1, 1);
    const tag_t top = FaceFacing(box, 0, 0, 1);
    std::vector<tag_t> rest;
    for (const tag_t f : Faces(box))
        if (f != top) rest.push_back(f);
    tag_t sheet = NULL_TAG;
    QG_FACE_make_sheet_body(static_cast<int>(rest.size()), rest.data(), &sheet);
    QG_ENTITY_delete(1, &box);
    return sheet;
}

// The edges of the body's only laminar loop.
std::vector<tag_t> sheetOpening(tag_t body) {
    std::vector<std::vector<QG_LAMINAR_edge_s>> loops;
    QG_BODY_ask_laminar_loops(body, &loops);
    std::vector<tag_t> out;
    if (loops.size() == 1)
        for (const QG_LAMINAR_edge_s& e : loops[0]) out.push_back(e.edge);
    return out;
}

// A flat opening gets a plane face where the opening lies, also when the
// sheet was moved (its shape placed by a location): the cube turned a
// quarter about x and moved is closed into a unit solid whose new face lies
// across its opening and faces out of it.
TEST(KernelSheet, AFlatOpeningOfAMovedSheetIsClosedWhereItLies) {
    struct Case {
        const char* name;
        bool moved;
    };
    for (const Case& c : {Case{"in place", false}, Case{"turned and moved", true}}) {
        SCOPED_TRACE(c.name);
        const tag_t sheet = sheetOpenBox();
        if (c.moved) {
            // A quarter turn about x (y to z, z to -y), then moved by (3, 4, 5).
            const double m[4][4] = {{1, 0, 0, 3}, {0, 0, -1, 4}, {0, 1, 0, 5}, {0, 0, 0, 1}};
            tag_t move = NULL_TAG;
            ASSERT_EQ(0, QG_TRANSF_create(m, &move));
            ASSERT_EQ(0, QG_BODY_transform(sheet, move, 1e-8));
            QG_ENTITY_delete(1, &move);
        }
        const std::vector<tag_t> opening = sheetOpening(sheet);
        ASSERT_EQ(4u, opening.size());
        tag_t face = NULL_TAG;
        ASSERT_EQ(0, QG_BODY_fill_laminar_loop(sheet, 4, opening.data(), 1e-6, &face));
        ASSERT_NE(NULL_TAG, face);
        EXPECT_EQ(QG_BODY_type_solid, BodyType(sheet));
        EXPECT_NEAR(1.0, Volume(sheet), 1e-9);
        EXPECT_NEAR(1.0, Area(face), 1e-9);
        // The opening's plane: z = 1 in place; y = 4 - 1 turned and moved,
        // its outward normal along -y.
        double n[3];
        Normal(face, n);
        const std::vector<double> box = Box(face);
        if (c.moved) {
            EXPECT_NEAR(-1.0, n[1], 1e-9);
            EXPECT_NEAR(3.0, box[1], 1e-6);
            EXPECT_NEAR(3.0, box[4], 1e-6);
        } else {
            EXPECT_NEAR(1.0, n[2], 1e-9);
            EXPECT_NEAR(1.0, box[2], 1e-6);
            EXPECT_NEAR(1.0, box[5], 1e-6);
        }
        QG_ENTITY_delete(1, &sheet);
    }
}

// The hole of a flat sheet of one face, the sheet moved up by 5: its edges
// lie on the face's own plane, which the kernel finds in the face's frame;
// the new face lies where the hole is, at the moved height, and makes the
// sheet whole.
TEST(KernelSheet, TheHoleOfAMovedFlatSheetIsFilledWhereItLies) {
    const tag_t plate = MakeBoxWithHole();
    tag_t top = FaceFacing(plate, 0, 0, 1);
    tag_t sheet = NULL_TAG;
    ASSERT_EQ(0, QG_FACE_make_sheet_body(1, &top, &sheet));
    QG_ENTITY_delete(1, &plate);
    const double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 5}, {0, 0, 0, 1}};
    tag_t move = NULL_TAG;
    ASSERT_EQ(0, QG_TRANSF_create(m, &move));
    ASSERT_EQ(0, QG_BODY_transform(sheet, move, 1e-8));
    QG_ENTITY_delete(1, &move);
    std::vector<std::vector<QG_LAMINAR_edge_s>> loops;
    QG_BODY_ask_laminar_loops(sheet, &loops);
    ASSERT_EQ(2u, loops.size());
    std::vector<tag_t> hole;
    for (const auto& loop : loops) {
        std::vector<tag_t> edges;
        for (const QG_LAMINAR_edge_s& e : loop) edges.push_back(e.edge);
        if (Box(edges.front())[0] > 1.0) hole = edges;
    }
    ASSERT_FALSE(hole.empty());
    tag_t face = NULL_TAG;
    ASSERT_EQ(0, QG_BODY_fill_laminar_loop(sheet, static_cast<int>(hole.size()), hole.data(), 1e-6, &face));
    ASSERT_NE(NULL_TAG, face);
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(sheet));
    EXPECT_NEAR(M_PI * 0.25, Area(face), 1e-6);
    EXPECT_NEAR(8.0, Area(sheet), 1e-6);
    const std::vector<double> box = Box(face);
    EXPECT_NEAR(6.0, box[2], 1e-6);
    EXPECT_NEAR(6.0, box[5], 1e-6);
    loops.clear();
    QG_BODY_ask_laminar_loops(sheet, &loops);
    EXPECT_EQ(1u, loops.size()) << "only the outer boundary is left open";
    QG_ENTITY_delete(1, &sheet);
}

// Refusals leave the body as it was: no sheet, edges that are no laminar
// edges of the body, edges that make no closed chain.
TEST(KernelSheet, AnOpeningThatCannotBeFilledLeavesTheSheetAsItWas) {
    const tag_t sheet = sheetOpenBox();
    const std::vector<tag_t> opening = sheetOpening(sheet);
    ASSERT_EQ(4u, opening.size());
    const std::vector<tag_t> faces = Faces(sheet), edges = Edges(sheet);
    tag_t inner = NULL_TAG;
    for (const tag_t e : edges)
        if (std::find(opening.begin(), opening.end(), e) == opening.end()) inner = e;
    ASSERT_NE(NULL_TAG, inner);
    const tag_t solid = Block(5, 5, 5, 6, 6, 6);
    const tag_t solidEdge = Edges(solid).front();
    const std::vector<tag_t> notLaminar = {opening[0], opening[1], opening[2], inner};
    const std::vector<tag_t> open = {opening[0], opening[1], opening[2]};
    struct Case {
        const char* name;
        tag_t body;
        std::vector<tag_t> edges;
        int code;
    };
    for (const Case& c : {Case{"a solid", solid, {solidEdge}, QG_ERROR_wrong_class},
                          Case{"an edge between two faces", sheet, notLaminar, QG_ERROR_bad_value},
                          Case{"an edge of another body", sheet, {opening[0], opening[1], opening[2], solidEdge},
                               QG_ERROR_bad_value},
                          Case{"three edges of four", sheet, open, QG_ERROR_bad_value}}) {
        SCOPED_TRACE(c.name);
        tag_t face = 7;
        EXPECT_EQ(c.code, CodeOf([&] {
                      QG_BODY_fill_laminar_loop(c.body, static_cast<int>(c.edges.size()), c.edges.data(), 1e-6, &face);
                  }));
        EXPECT_EQ(NULL_TAG, face);
        EXPECT_EQ(QG_BODY_type_sheet, BodyType(sheet));
        EXPECT_EQ(faces, Faces(sheet));
        EXPECT_EQ(edges, Edges(sheet));
        EXPECT_EQ(opening, sheetOpening(sheet));
    }
    tag_t all[2] = {sheet, solid};
    QG_ENTITY_delete(2, all);
}

// A tube of four faces with one seam left open by a gap of 1e-4: sewing its
// own edges closes the seam only at a tolerance over the gap, the body
// keeping its tag and faces; below the gap, or on a solid, nothing changes.
TEST(KernelSheet, ASheetsOwnSeamIsSewnOnlyOverItsGap) {
    const double d = 1e-4;
    std::vector<tag_t> sides = {Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                Polygon({{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}}),
                                Polygon({{1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}}),
                                Polygon({{0, 0, 1}, {0, 0, d}, {0, 1, d}, {0, 1, 1}})};
    int ns = 0, nu = 0;
    tag_t *sewn = nullptr, *unsewn = nullptr;
    ASSERT_EQ(0, QG_BODY_sew_bodies(4, sides.data(), 1e-6, nullptr, &ns, &sewn, &nu, &unsewn));
    ASSERT_EQ(std::vector<tag_t>{sides[0]}, Take(ns, sewn));
    ASSERT_TRUE(Take(nu, unsewn).empty());
    const tag_t tube = sides[0];
    const std::vector<tag_t> faces = Faces(tube), edges = Edges(tube);
    ASSERT_EQ(4u, faces.size());
    std::vector<std::vector<QG_LAMINAR_edge_s>> loops;
    QG_BODY_ask_laminar_loops(tube, &loops);
    ASSERT_EQ(1u, loops.size()) << "the two ends and the open seam make one loop";

    logical done = true;
    ASSERT_EQ(0, QG_BODY_sew_own_edges(tube, 1e-6, &done));
    EXPECT_FALSE(done);
    EXPECT_EQ(faces, Faces(tube));
    EXPECT_EQ(edges, Edges(tube));

    const tag_t solid = Block(5, 5, 5, 6, 6, 6);
    const std::vector<tag_t> solidFaces = Faces(solid);
    done = true;
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_sew_own_edges(solid, 1e-3, &done); }));
    EXPECT_FALSE(done);
    EXPECT_EQ(solidFaces, Faces(solid));

    ASSERT_EQ(0, QG_BODY_sew_own_edges(tube, 1e-3, &done));
    EXPECT_TRUE(done);
    EXPECT_TRUE(Alive(tube));
    EXPECT_EQ(QG_BODY_type_sheet, BodyType(tube));
    EXPECT_EQ(faces, Faces(tube));
    loops.clear();
    QG_BODY_ask_laminar_loops(tube, &loops);
    EXPECT_EQ(2u, loops.size()) << "the two open ends of the tube";
    EXPECT_LT(Edges(tube).size(), edges.size());
    tag_t all[2] = {tube, solid};
    QG_ENTITY_delete(2, all);
}

}  // namespace
