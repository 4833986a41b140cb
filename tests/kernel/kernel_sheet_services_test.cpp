// Host services of the insulation's sheets: the sheet-sewing utility, a
// round sheet swept along a wire into a rod, booleans that close small gaps
// within their tolerance, solid compression, and where a curve meets an
// edge or a face.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_compress.h"
#include "vemo/kernel_intersect.h"
#include "vemo/kernel_sew_utility.h"

using namespace kt;

namespace {

// Checks sheet sewing, sweeping a disc along a wire, booleans with a tolerance, compression, and
// the intersection of curves with faces and edges, on bodies whose areas, volumes and counts are
// easy to work out. The tests build their own bodies, run the operation and compare tags and
// measures; refusals are read as error codes through CodeOf. Bodies are deleted at the end of a
// case or test, and the first test compares session-wide counts taken by this helper before and
// after its sewing call.
int LiveBodies() {
    int n = 0;
    QG_SESSION_ask_bodies(&n, nullptr);
    return n;
}

// Squares of side 1 in the plane z = 0, one starting at each x.
std::vector<tag_t> Squares(const std::vector<double>& xs) {
    std::vector<tag_t> sheets;
    // Starts of 0 and 1 give squares that share the side at x = 1; a start of 1 + 4e-6 leaves a
    // gap of 4e-6 instead.
    for (double x : xs) sheets.push_back(Polygon({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}));
    return sheets;
}

// With the tolerance 1e-5, gaps of 4e-6 close and gaps of 0.001 do not. In the last case three
// squares touch but the fourth is 7 away, and that alone must make the whole request fail.
TEST(KernelSewUtility, OneBodyModeSewsEverySheetIntoTheFirstOrChangesNothing) {
    struct Case {
        const char* name;
        std::vector<double> xs;
        bool joins;
    } cases[] = {
        {"touching squares", {0, 1, 2}, true},
        {"gaps inside the tolerance", {0, 1 + 4e-6, 2 + 8e-6}, true},
        {"gaps wider than the tolerance", {0, 1.001, 2.002}, false},
        {"one square apart of four", {0, 1, 2, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> sheets = Squares(c.xs);
        const int count = (int)sheets.size();
        // Taken after the squares are made, so it includes them.
        int before = LiveBodies();
        std::vector<tag_t> firstFaces = Faces(sheets[0]);
        // A value that is neither the expected tag nor NULL_TAG, so the failing cases prove that
        // the call itself clears the result.
        tag_t result = 42;
        int code = CodeOf([&] {
            QG_SHEET_sew_utility(QG_SEW_mode_into_one, count, sheets.data(), 1e-5, QG_SEW_option_keep_sheets,
                                 &result);
        });
        if (c.joins) {
            EXPECT_EQ(0, code);
            EXPECT_EQ(sheets[0], result);
            EXPECT_EQ(QG_BODY_type_sheet, BodyType(result));
            EXPECT_EQ((size_t)count, Faces(result).size());
            EXPECT_NEAR(count * 1.0, Area(result), 1e-9);
            // Starts at 1 because the first sheet lives on as the result; the others are used up.
            for (int i = 1; i < count; ++i) EXPECT_FALSE(Alive(sheets[i]));
            // Three squares become one body, so the session holds two fewer and no stray helper
            // body.
            EXPECT_EQ(before - count + 1, LiveBodies());
            QG_ENTITY_delete(1, &result);
        } else {
            EXPECT_EQ(QG_ERROR_failed, code);
            EXPECT_EQ(NULL_TAG, result);
            EXPECT_EQ(before, LiveBodies());
            for (tag_t s : sheets) {
                EXPECT_TRUE(Alive(s));
                // Still one face each: a partial join of the touching squares would show up here.
                EXPECT_EQ(1u, Faces(s).size());
                EXPECT_NEAR(1.0, Area(s), 1e-12);
            }
            EXPECT_EQ(firstFaces, Faces(sheets[0]));
            QG_ENTITY_delete(count, sheets.data());
        }
    }
}

// The first part shows that this mode accepts a sheet that stays apart, where the one-body mode
// fails. The second sews the same six cube faces under both options and compares what the closed
// shell becomes.
TEST(KernelSewUtility, AnyModeSewsWhatMeetsAndTheOptionDecidesWhatAClosedShellBecomes) {
    // Two touching squares and one far away: the first two are sewn, the
    // third stays a sheet of its own.
    std::vector<tag_t> sheets = Squares({0, 1, 10});
    tag_t result = NULL_TAG;
    ASSERT_EQ(0, QG_SHEET_sew_utility(QG_SEW_mode_any, 3, sheets.data(), 1e-5, QG_SEW_option_keep_sheets, &result));
    EXPECT_EQ(sheets[0], result);
    // The two touching faces stay separate faces of the sewn sheet; sewing does not merge them
    // although they lie in one plane.
    EXPECT_EQ(2u, Faces(result).size());
    EXPECT_FALSE(Alive(sheets[1]));
    EXPECT_TRUE(Alive(sheets[2]));
    // The second square was consumed by the sewing, so just the first and the third are left to
    // delete.
    tag_t left[2] = {sheets[0], sheets[2]};
    QG_ENTITY_delete(2, left);

    // The six faces of a unit cube as separate sheets close a shell.
    for (int option : {QG_SEW_option_keep_sheets, QG_SEW_option_solids}) {
        SCOPED_TRACE(option);
        tag_t cube = Block(0, 0, 0, 1, 1, 1);
        std::vector<tag_t> faces = Faces(cube);
        std::vector<tag_t> six;
        for (tag_t f : faces) {
            tag_t s = NULL_TAG;
            // The new sheet holds a copy of the face, which is why the cube can be deleted before
            // the sewing.
            QG_FACE_make_sheet_body(1, &f, &s);
            six.push_back(s);
        }
        QG_ENTITY_delete(1, &cube);
        ASSERT_EQ(0, QG_SHEET_sew_utility(QG_SEW_mode_into_one, 6, six.data(), 1e-5, option, &result));
        EXPECT_EQ(six[0], result);
        // The same closed shell is measured by its area, 6 unit faces, when it stays a sheet, and
        // by its volume when it becomes a solid.
        if (option == QG_SEW_option_keep_sheets) {
            EXPECT_EQ(QG_BODY_type_sheet, BodyType(result));
            EXPECT_NEAR(6.0, Area(result), 1e-9);
        } else {
            EXPECT_EQ(QG_BODY_type_solid, BodyType(result));
            EXPECT_NEAR(1.0, Volume(result), 1e-9);
        }
        QG_ENTITY_delete(1, &result);
    }
}

// Each case spoils one argument of an otherwise valid request, so the code returned can be tied to
// that argument.
TEST(KernelSewUtility, BadRequestsAreRefusedWithTheSheetsUnchanged) {
    std::vector<tag_t> sheets = Squares({0, 1});
    tag_t solid = Block(5, 5, 5, 6, 6, 6);
    // The first entry is a proper sheet, so the refusal has to come from looking at the later
    // entries too.
    tag_t withSolid[2] = {sheets[0], solid};
    tag_t result = NULL_TAG;
    struct Case {
        const char* name;
        int code;
        // The lambdas capture by reference and run in the loop below, while the sheets and the
        // result they use are still in scope.
        std::function<void()> call;
    } cases[] = {
        {"unknown mode", QG_ERROR_bad_value,
         [&] { QG_SHEET_sew_utility(3, 2, sheets.data(), 1e-5, QG_SEW_option_keep_sheets, &result); }},
        {"unknown option", QG_ERROR_bad_option,
         [&] { QG_SHEET_sew_utility(QG_SEW_mode_into_one, 2, sheets.data(), 1e-5, 18072, &result); }},
        {"zero tolerance", QG_ERROR_bad_tolerance,
         [&] { QG_SHEET_sew_utility(QG_SEW_mode_into_one, 2, sheets.data(), 0, QG_SEW_option_keep_sheets, &result); }},
        {"a solid among the sheets", QG_ERROR_wrong_class,
         [&] { QG_SHEET_sew_utility(QG_SEW_mode_into_one, 2, withSolid, 1e-5, QG_SEW_option_keep_sheets, &result); }},
        {"no sheet", QG_ERROR_bad_count,
         [&] { QG_SHEET_sew_utility(QG_SEW_mode_into_one, 0, sheets.data(), 1e-5, QG_SEW_option_keep_sheets, &result); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, CodeOf(c.call));
        EXPECT_TRUE(Alive(sheets[0]) && Alive(sheets[1]));
        // A face count of 1 shows that nothing was sewn on before the request was refused.
        EXPECT_EQ(1u, Faces(sheets[0]).size());
    }
    // One sheet is its own result.
    ASSERT_EQ(0, QG_SHEET_sew_utility(QG_SEW_mode_into_one, 1, &sheets[1], 1e-5, QG_SEW_option_keep_sheets, &result));
    // A count of 1 is valid, unlike 0: there is nothing to join, and the sheet comes back under
    // its own tag.
    EXPECT_EQ(sheets[1], result);
    tag_t all[3] = {sheets[0], sheets[1], solid};
    QG_ENTITY_delete(3, all);
}

TEST(KernelSheetServices, RoundSheetSweptAlongAWireMakesARodOfItsLength) {
    // A disc of radius r square to the path at its start, swept along a
    // straight and along a bent wire: a solid of area pi r^2 times the length.
    const double r = 0.015;
    struct Case {
        const char* name;
        std::vector<std::vector<double>> path;
        // The sum of the legs: the bent path is 1 + 1 = 2, the same as the straight one, so both
        // rods must have the same volume.
        double length;
    } cases[] = {
        {"straight", {{0, 0, 0}, {2, 0, 0}}, 2.0},
        {"two legs", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t wire = Polyline(c.path);
        // Both paths start along +x, so the disc's axis is x, which sets it square to the path.
        // The reference direction y is perpendicular to that axis, and the fields not set stay
        // zero.
        QG_AXIS2_sf_t at{};
        at.location[0] = c.path[0][0];
        at.axis[0] = 1;
        at.ref_direction[1] = 1;
        tag_t disc = NULL_TAG;
        ASSERT_EQ(0, QG_BODY_create_sheet_circle(r, &at, &disc));
        tag_t rod = NULL_TAG;
        QG_RESULT_r_t results{};
        ASSERT_EQ(0, QG_BODY_make_swept_body(1, &disc, wire, nullptr, nullptr, &rod, nullptr, &results));
        // Either status is a success; a sweep that needed a repair is accepted as long as the
        // volume below is right.
        EXPECT_TRUE(results.status == QG_sweep_ok || results.status == QG_sweep_ok_repaired);
        QG_RESULT_r_f(&results);
        EXPECT_EQ(QG_BODY_type_solid, BodyType(rod));
        // A mitred corner keeps the volume of the straight legs.
        EXPECT_NEAR(M_PI * r * r * c.length, Volume(rod), 1e-9);
        tag_t all[3] = {wire, disc, rod};
        QG_ENTITY_delete(3, all);
    }
}

TEST(KernelSheetServices, BooleanToleranceJoinsBodiesAGapInsideItApart) {
    // Two unit blocks 5e-6 apart: the unite at the session precision finds
    // no contact; at 1e-5 it joins them into one solid.
    struct Case {
        double tolerance;
        bool joins;
    } cases[] = {{0.0, false}, {1e-5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        tag_t a = Block(0, 0, 0, 1, 1, 1);
        // Only the near side is shifted, so the block is 1 - 5e-6 wide and still ends at x = 2.
        tag_t b = Block(1 + 5e-6, 0, 0, 2, 1, 1);
        QG_BODY_boolean_o_t options{1, QG_boolean_unite, c.tolerance};
        int n = 0;
        tag_t* bodies = nullptr;
        int code = CodeOf([&] { QG_BODY_boolean(a, 1, &b, &options, &n, &bodies, nullptr, nullptr); });
        if (c.joins) {
            ASSERT_EQ(0, code);
            std::vector<tag_t> out = Take(n, bodies);
            ASSERT_EQ(1u, out.size());
            EXPECT_EQ(a, out[0]);
            EXPECT_FALSE(Alive(b));
            // The tolerance must cover the gap's own volume, 5e-6 * 1 * 1, because the result may
            // or may not include it.
            EXPECT_NEAR(2.0, Volume(a), 1e-5);
            QG_ENTITY_delete(1, &a);
        } else {
            EXPECT_EQ(QG_ERROR_boolean_failed, code);
            // After the failed unite the target keeps its volume, and both blocks are still there
            // to delete.
            EXPECT_NEAR(1.0, Volume(a), 1e-12);
            tag_t both[2] = {a, b};
            QG_ENTITY_delete(2, both);
        }
    }
}

TEST(KernelCompress, FacesAndEdgesOnOneSurfaceOrCurveMergeAsTheFlagsSay) {
    // Two unit squares side by side, sewn: two faces on one plane, the long
    // sides each two edges on one line.
    struct Case {
        const char* name;
        logical faces, edges;
        // Sewn, the squares have 6 boundary edges and 1 shared edge, 7 in total. Merging the faces
        // removes the shared edge, leaving 6; merging edges as well joins the two halves of each
        // long side, leaving 4.
        size_t nFaces, nEdges;
    } cases[] = {
        {"nothing merged", 0, 0, 2, 7},
        {"faces and edges", 1, 1, 1, 4},
        {"faces only", 1, 0, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> sheets = Squares({0, 1});
        tag_t sheet = NULL_TAG;
        ASSERT_EQ(0, QG_SHEET_sew_utility(QG_SEW_mode_into_one, 2, sheets.data(), 1e-6, QG_SEW_option_keep_sheets,
                                          &sheet));
        std::vector<tag_t> before = Faces(sheet);
        // The mark goes on the first face before compressing, so that its survival on the merged
        // face can be checked by tag and by value.
        Mark(before[0], 7);
        ASSERT_EQ(0, QG_BODY_compress(1, &sheet, c.faces, c.edges, 1, 0));
        std::vector<tag_t> after = Faces(sheet);
        EXPECT_EQ(c.nFaces, after.size());
        EXPECT_EQ(c.nEdges, Edges(sheet).size());
        EXPECT_NEAR(2.0, Area(sheet), 1e-12);
        // The merged face keeps the oldest tag and its attributes.
        EXPECT_EQ(before[0], after[0]);
        EXPECT_EQ(7, MarkOf(after[0]));
        QG_ENTITY_delete(1, &sheet);
    }
    tag_t block = Block(0, 0, 0, 1, 1, 1);
    // The same body listed twice is refused as a bad value, while a negative count has a code of
    // its own.
    tag_t twice[2] = {block, block};
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_BODY_compress(2, twice, 1, 1, 1, 0); }));
    EXPECT_EQ(QG_ERROR_bad_count, CodeOf([&] { QG_BODY_compress(-1, twice, 1, 1, 1, 0); }));
    // A block has nothing to merge: its faces lie on six different planes, so compressing must
    // succeed and change nothing.
    ASSERT_EQ(0, QG_BODY_compress(1, &block, 1, 1, 1, 0));
    EXPECT_EQ(6u, Faces(block).size());
    EXPECT_NEAR(1.0, Volume(block), 1e-12);
    QG_ENTITY_delete(1, &block);
}

TEST(KernelIntersect, CurveMeetsAnEdgeOrAFaceAtPointsOrAlongStretchesGivenByTheirEnds) {
    // The unit block's top face (z = 1) and its edge from (0, 0, 1) to (1, 0, 1).
    tag_t block = Block(0, 0, 0, 1, 1, 1);
    tag_t top = FaceFacing(block, 0, 0, 1), front = FaceFacing(block, 0, -1, 0);
    int n = 0;
    tag_t* common = nullptr;
    QG_FACE_find_edges_common(top, front, &n, &common);
    // The top and the front face share a single edge; at(0) throws if none was found, rather than
    // using a bad tag.
    tag_t edge = Take(n, common).at(0);
    struct Case {
        const char* name;
        double from[3], direction[3];
        // The part of the line that counts. From y = -1 the edge at y = 0 is reached at t = 1, so
        // the range 0 to 2 meets it and 0 to 0.5 stops short.
        double t0, t1;
        tag_t topol;
        // A touching stretch is given by its two ends. Along the edge these are x = 0.5, where the
        // line's range begins, and x = 1, where the edge ends.
        std::vector<std::vector<double>> points;
    } cases[] = {
        {"through the face", {0.5, 0.5, 0}, {0, 0, 1}, 0, 2, top, {{0.5, 0.5, 1}}},
        {"beside the face", {2, 0.5, 0}, {0, 0, 1}, 0, 2, top, {}},
        {"in the face, across it", {-1, 0.5, 1}, {1, 0, 0}, 0, 3, top, {{0, 0.5, 1}, {1, 0.5, 1}}},
        {"across the edge", {0.25, -1, 1}, {0, 1, 0}, 0, 2, edge, {{0.25, 0, 1}}},
        {"along part of the edge", {0.5, 0, 1}, {1, 0, 0}, 0, 2, edge, {{0.5, 0, 1}, {1, 0, 1}}},
        {"short of the edge", {0.25, -1, 1}, {0, 1, 0}, 0, 0.5, edge, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t line = LineThrough(c.from[0], c.from[1], c.from[2], c.direction[0], c.direction[1], c.direction[2]);
        int count = 0;
        // A flat array of coordinates, three for each point, so point i starts at index 3 * i.
        double* points = nullptr;
        ASSERT_EQ(0, QG_CURVE_intersect_topol(line, QG_INTERVAL_t{{c.t0, c.t1}}, c.topol, 1e-6, &count, &points));
        // Stops the test before the loop would read past the shorter of the two lists.
        ASSERT_EQ(c.points.size(), (size_t)count);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.points[i][k], points[3 * i + k], 1e-7) << i << " " << k;
        SM_free(points);
        QG_ENTITY_delete(1, &line);
    }
    // A whole body is neither a face nor an edge, so it is refused by class even though this line
    // runs along one of its edges.
    tag_t line = LineThrough(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(QG_ERROR_wrong_class,
              CodeOf([&] { QG_CURVE_intersect_topol(line, QG_INTERVAL_t{{0, 1}}, block, 0, &n, nullptr); }));
    QG_ENTITY_delete(1, &line);
    QG_ENTITY_delete(1, &block);
}

}  // namespace
