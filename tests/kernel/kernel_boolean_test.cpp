// Booleans: results, tags and attributes through the operation (kept,
// split, merged, removed), tracking, and failures that leave the inputs as
// they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel_ops_fixtures.h"

using namespace kt;

namespace {

// Runs one boolean and returns the resulting bodies, an empty list when nothing is left. The
// results structure is freed here once its status is copied out; a tracking structure that was
// passed in stays with the caller, who frees it with QG_TRACK_r_f. A kernel error goes straight
// through to the test, so failure cases call QG_BODY_boolean themselves inside CodeOf.
std::vector<tag_t> Boolean(tag_t target, std::vector<tag_t> tools, int function, QG_TRACK_r_t* tracking = nullptr,
                           int* status = nullptr) {
    QG_BODY_boolean_o_t o = {1, function, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_RESULT_r_t results;
    QG_BODY_boolean(target, static_cast<int>(tools.size()), tools.data(), &o, &n, &bodies, tracking, &results);
    if (status) *status = results.status;
    QG_RESULT_r_f(&results);
    std::vector<tag_t> out(bodies, bodies + n);
    SM_free(bodies);
    return out;
}

// Faces of the body carrying the mark.
std::vector<tag_t> FacesMarked(tag_t body, int mark) {
    std::vector<tag_t> out;
    for (tag_t f : Faces(body))
        if (MarkOf(f) == mark) out.push_back(f);
    return out;
}

bool Contains(const std::vector<tag_t>& v, tag_t t) { return std::find(v.begin(), v.end(), t) != v.end(); }

// The rod runs from z = -1 to 1 through a plate only 0.01 thick, so its caps lie clear of the
// plate and just its side face can end up in the result: six plate faces plus one wall make seven.
TEST(KernelBoolean, PlateMinusCutoutKeepsUntouchedFacesAndCarriesToolFaces) {
    tag_t plate = Block(0, 0, 0, 1, 0.5, 0.01);
    std::vector<tag_t> faces = Faces(plate);
    ASSERT_EQ(6u, faces.size());
    for (size_t i = 0; i < faces.size(); ++i) Mark(faces[i], static_cast<int>(i) + 1);
    tag_t top = FaceFacing(plate, 0, 0, 1), bottom = FaceFacing(plate, 0, 0, -1);
    tag_t cutout = Rod(0.5, 0.25, 0.05, -1, 1);
    std::vector<tag_t> toolFaces = Faces(cutout);
    // Tool marks start at 101 and plate marks at 1 to 6, so a mark above 100 found later can only
    // have come from the tool.
    for (size_t i = 0; i < toolFaces.size(); ++i) Mark(toolFaces[i], 101 + static_cast<int>(i));

    QG_TRACK_r_t tracking;
    int status = 0;
    std::vector<tag_t> result = Boolean(plate, {cutout}, QG_boolean_subtract, &tracking, &status);
    EXPECT_EQ(QG_boolean_result_success, status);
    ASSERT_EQ(std::vector<tag_t>{plate}, result);
    EXPECT_FALSE(Alive(cutout));
    // Plate volume 1 * 0.5 * 0.01 = 0.005, less a disc of radius 0.05 through the thickness.
    EXPECT_NEAR(0.005 - M_PI * 0.05 * 0.05 * 0.01, Volume(plate), 1e-9);

    std::vector<tag_t> after = Faces(plate);
    ASSERT_EQ(7u, after.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_TRUE(Contains(after, faces[i])) << "face " << i + 1 << " lost its tag";
        EXPECT_EQ(static_cast<int>(i) + 1, MarkOf(faces[i]));
        // A count of one shows that the operation did not attach a second copy of the mark to a
        // face that kept its tag.
        EXPECT_EQ(1, MarkCount(faces[i]));
    }
    // The hole's wall is the tool's side face, with its attribute.
    std::vector<int> marks = MarksOf(after);
    int wall = 0;
    for (int m : marks)
        if (m > 100) wall = m;
    EXPECT_GE(wall, 101);

    // Top and bottom were modified in place; the tool's caps were removed.
    std::vector<Rec> modified = Records(tracking, QG_TRACK_modify);
    // Finds the products of the record whose originals are exactly this one face. A face without
    // such a record gives an empty list, which fails the comparisons below.
    auto modifiedTo = [&](tag_t t) {
        for (const Rec& r : modified)
            if (r.originals == std::vector<tag_t>{t}) return r.products;
        return std::vector<tag_t>();
    };
    EXPECT_EQ(std::vector<tag_t>{top}, modifiedTo(top));
    EXPECT_EQ(std::vector<tag_t>{bottom}, modifiedTo(bottom));
    EXPECT_EQ(2u, Records(tracking, QG_TRACK_delete).size());
    QG_TRACK_r_f(&tracking);
    // Freeing also resets the record count, so the structure does not go on claiming records it no
    // longer holds.
    EXPECT_EQ(0, tracking.n_track_records);
    QG_ENTITY_delete(1, &plate);
}

TEST(KernelBoolean, SplitFaceGivesEveryPieceTheAttributesFirstPieceKeepsTheTag) {
    // A groove across the top splits the top face in two.
    tag_t block = Block(0, 0, 0, 2, 1, 1);
    tag_t top = FaceFacing(block, 0, 0, 1);
    Mark(top, 7);
    // The groove overshoots the block in y and above the top, so it cuts the top right across,
    // leaving x from 0 to 0.9 and from 1.1 to 2. Its floor at z = 0.5 also faces up but carries no
    // mark, so it is not counted as a piece.
    tag_t groove = Block(0.9, -1, 0.5, 1.1, 2, 2);
    Boolean(block, {groove}, QG_boolean_subtract);
    std::vector<tag_t> pieces = FacesMarked(block, 7);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_TRUE(Contains(pieces, top));
    for (tag_t p : pieces) EXPECT_EQ(1, MarkCount(p));
    QG_ENTITY_delete(1, &block);
}

TEST(KernelBoolean, PiecesThatFallApartBecomeNewBodiesWithCopies) {
    tag_t block = Block(0, 0, 0, 2, 1, 1);
    tag_t top = FaceFacing(block, 0, 0, 1);
    Mark(top, 7);
    Mark(block, 70);
    // Unlike a groove, the slab passes through the full height, so the block itself falls into two
    // bodies of 0.9 * 1 * 1 each.
    tag_t slab = Block(0.9, -1, -1, 1.1, 2, 2);
    std::vector<tag_t> bodies = Boolean(block, {slab}, QG_boolean_subtract);
    ASSERT_EQ(2u, bodies.size());
    // The target's tag stays with the first body returned, along with the original top face. The
    // second body gets a new face tag, while the marks of both the face and the body are copied to
    // it.
    EXPECT_EQ(block, bodies[0]);
    EXPECT_TRUE(Contains(Faces(block), top));
    EXPECT_EQ(7, MarkOf(top));
    std::vector<tag_t> other = FacesMarked(bodies[1], 7);
    ASSERT_EQ(1u, other.size());
    EXPECT_NE(top, other[0]);
    EXPECT_EQ(70, MarkOf(bodies[1]));
    EXPECT_NEAR(0.9, Volume(bodies[1]), 1e-9);
    QG_ENTITY_delete(2, bodies.data());
}

TEST(KernelBoolean, RemovedFaceDiesWithItsAttributes) {
    tag_t block = Block(0, 0, 0, 1, 1, 1);
    tag_t top = FaceFacing(block, 0, 0, 1);
    Mark(top, 7);
    tag_t attrib;
    // The attribute's tag has to be fetched before the cut, because afterwards the face that leads
    // to it is gone.
    QG_ENTITY_ask_first_attrib(top, MarkDef(), &attrib);
    QG_TRACK_r_t tracking;
    // The tool covers everything above z = 0.5, so no part of the old top survives. The new top at
    // z = 0.5 must not inherit its mark.
    Boolean(block, {Block(-1, -1, 0.5, 2, 2, 2)}, QG_boolean_subtract, &tracking);
    EXPECT_FALSE(Alive(top));
    EXPECT_FALSE(Alive(attrib));
    EXPECT_TRUE(FacesMarked(block, 7).empty());
    std::vector<Rec> deleted = Records(tracking, QG_TRACK_delete);
    ASSERT_EQ(1u, deleted.size());
    EXPECT_EQ(std::vector<tag_t>{top}, deleted[0].originals);
    QG_TRACK_r_f(&tracking);
    QG_ENTITY_delete(1, &block);
}

TEST(KernelBoolean, FaceMadeOfTargetAndToolFacesKeepsTheTargetsTagAndAttributes) {
    // Overlapping blocks: the common part of the two tops is one face.
    tag_t a = Block(0, 0, 0, 2, 1, 1);
    tag_t b = Block(1, 0, 0, 3, 1, 1);
    tag_t topA = FaceFacing(a, 0, 0, 1), topB = FaceFacing(b, 0, 0, 1);
    Mark(topA, 1);
    Mark(topB, 2);
    // The tops at z = 1 stay divided at x = 1 and x = 2 although they are coplanar: 0 to 1 and 1
    // to 2 carry mark 1, and 2 to 3 carries mark 2. That gives the two ones and single two counted
    // below.
    std::vector<tag_t> bodies = Boolean(a, {b}, QG_boolean_unite);
    ASSERT_EQ(std::vector<tag_t>{a}, bodies);
    EXPECT_NEAR(3.0, Volume(a), 1e-9);
    EXPECT_TRUE(Contains(Faces(a), topA));
    int ones = 0, twos = 0;
    for (tag_t f : Faces(a)) {
        EXPECT_LE(MarkCount(f), 1);
        if (MarkOf(f) == 1) ++ones;
        if (MarkOf(f) == 2) ++twos;
        // A negative value means the face has no mark, as on the sides and the bottom.
        if (MarkOf(f) < 0) continue;
        // Every marked face lies in the top plane.
        std::vector<double> box = Box(f);
        // Box lists the three minima and then the three maxima, so box[2] is the lowest z, and
        // box[0] and box[3] are the ends in x.
        EXPECT_NEAR(1.0, box[2], 1e-9);
        // The common part (x from 1 to 2) carries the target's mark.
        if (std::fabs(box[0] - 1) < 1e-9 && std::fabs(box[3] - 2) < 1e-9) {
            EXPECT_EQ(1, MarkOf(f));
        }
    }
    EXPECT_EQ(2, ones);  // the top of a split in two
    EXPECT_EQ(1, twos);  // what only the tool covered
    QG_ENTITY_delete(1, &a);
}

TEST(KernelBoolean, IntersectAndUniteHandOutTheirBodies) {
    tag_t a = Block(0, 0, 0, 2, 2, 2);
    tag_t b = Block(1, 1, 1, 3, 3, 3);
    int n = 0;
    tag_t* bodies = nullptr;
    ASSERT_EQ(0, QG_BODY_intersect_bodies(a, 1, &b, &n, &bodies));
    ASSERT_EQ(1, n);
    EXPECT_EQ(a, bodies[0]);
    SM_free(bodies);
    // The target is changed in place: after the intersection a is the cube from 1 to 2, and the
    // unite below starts from that.
    EXPECT_NEAR(1.0, Volume(a), 1e-9);
    EXPECT_FALSE(Alive(b));

    // The cubes a and d touch only at the corner (2, 2, 2). This one lies around that corner and
    // overlaps both, which is what makes the union a single solid.
    tag_t c = Block(1.5, 1.5, 1.5, 2.5, 2.5, 2.5);
    tag_t d = Block(2, 2, 2, 4, 4, 4);
    tag_t tools[2] = {c, d};
    ASSERT_EQ(0, QG_BODY_unite_bodies(a, 2, tools, &n, &bodies));
    ASSERT_EQ(1, n);
    SM_free(bodies);
    // [1,2]^3, [1.5,2.5]^3 and [2,4]^3: 1 + 1 + 8 less the two overlaps of 0.125.
    EXPECT_NEAR(9.75, Volume(a), 1e-9);
    EXPECT_EQ(QG_BODY_type_solid, BodyType(a));
    QG_ENTITY_delete(1, &a);
}

TEST(KernelBoolean, SubtractingEverythingDeletesTheTarget) {
    tag_t a = Block(0, 0, 0, 1, 1, 1);
    // An empty outcome here is a success with no bodies, not an error, and the target's tag dies
    // with it.
    std::vector<tag_t> bodies = Boolean(a, {Block(-1, -1, -1, 2, 2, 2)}, QG_boolean_subtract);
    EXPECT_TRUE(bodies.empty());
    EXPECT_FALSE(Alive(a));
}

// One failing call: the operation, the tool block as its minimum corner followed by its maximum
// corner, and the error code expected.
struct FailureCase {
    const char* name;
    int function;
    double tool[6];
    int code;
};

TEST(KernelBoolean, FailuresLeaveTargetAndToolsUnchanged) {
    const FailureCase cases[] = {
        {"subtract apart", QG_boolean_subtract, {5, 5, 5, 6, 6, 6}, QG_ERROR_boolean_failed},
        {"unite apart", QG_boolean_unite, {5, 5, 5, 6, 6, 6}, QG_ERROR_boolean_failed},
        {"intersect apart", QG_boolean_intersect, {5, 5, 5, 6, 6, 6}, QG_ERROR_boolean_failed},
        {"unknown function", 4, {0.5, 0.5, 0.5, 2, 2, 2}, QG_ERROR_bad_option},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t a = Block(0, 0, 0, 1, 1, 1);
        std::vector<tag_t> faces = Faces(a);
        Mark(faces[0], 5);
        tag_t tool = Block(c.tool[0], c.tool[1], c.tool[2], c.tool[3], c.tool[4], c.tool[5]);
        QG_BODY_boolean_o_t o = {1, c.function, 0};
        // Starts at -1 so that the zero checked below must have been written by the failing call.
        // The tracking and results structures are left unset for the same reason.
        int n = -1;
        tag_t* bodies = nullptr;
        QG_TRACK_r_t tracking;
        QG_RESULT_r_t results;
        EXPECT_EQ(c.code, CodeOf([&] { QG_BODY_boolean(a, 1, &tool, &o, &n, &bodies, &tracking, &results); }));
        EXPECT_EQ(0, n);
        EXPECT_EQ(0, tracking.n_track_records);
        EXPECT_EQ(0, results.n_topols);
        EXPECT_TRUE(Alive(tool));
        // Compares tags and their order, so a rebuilt body with the same shape would still fail.
        EXPECT_EQ(faces, Faces(a));
        EXPECT_EQ(5, MarkOf(faces[0]));
        EXPECT_NEAR(1.0, Volume(a), 1e-12);
        tag_t both[2] = {a, tool};
        QG_ENTITY_delete(2, both);
    }
}

// The two blocks overlap, so a union with proper arguments would have work to do, and each call
// spoils one thing: the target as its own tool, a tool given twice, no tools, an option block
// starting with 7, a negative tolerance, and a face in place of a body.
TEST(KernelBoolean, BadArgumentsAreRefused) {
    tag_t a = Block(0, 0, 0, 1, 1, 1);
    tag_t b = Block(0.5, 0.5, 0.5, 2, 2, 2);
    int n;
    tag_t* bodies;
    tag_t twice[2] = {b, b};
    QG_BODY_boolean_o_t v7 = {7, QG_boolean_unite, 0};
    QG_BODY_boolean_o_t negative = {1, QG_boolean_unite, -1};
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_BODY_unite_bodies(a, 1, &a, &n, &bodies); }));
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] { QG_BODY_unite_bodies(a, 2, twice, &n, &bodies); }));
    EXPECT_EQ(QG_ERROR_bad_count, CodeOf([&] { QG_BODY_unite_bodies(a, 0, &b, &n, &bodies); }));
    EXPECT_EQ(QG_ERROR_bad_option, CodeOf([&] { QG_BODY_boolean(a, 1, &b, &v7, &n, &bodies, nullptr, nullptr); }));
    EXPECT_EQ(QG_ERROR_bad_tolerance,
              CodeOf([&] { QG_BODY_boolean(a, 1, &b, &negative, &n, &bodies, nullptr, nullptr); }));
    // Asking b for its faces relies on the refused calls above not having consumed it as a tool.
    tag_t face = Faces(b)[0];
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_unite_bodies(a, 1, &face, &n, &bodies); }));
    EXPECT_NEAR(1.0, Volume(a), 1e-12);
    tag_t both[2] = {a, b};
    QG_ENTITY_delete(2, both);
}

}  // namespace
