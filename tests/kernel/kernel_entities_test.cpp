// Entity model: classes, liveness, deletion, copies and the failures every
// call reports for dead tags, wrong classes and null arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "kernel_bodies.h"
#include "vemo/error.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_session_marks.h"
#include "vemo/om_undo.h"

using namespace kt;


// Looks at a box from the body down to the geometry under its faces, edges and vertices, where
// each level has a class of its own.
TEST(KernelEntities, ClassesOfBodiesTopologyAndGeometry) {
    tag_t box = MakeBox();
    EXPECT_EQ(ClassOf(box), QG_CLASS_body);
    EXPECT_EQ(ClassOf(Faces(box)[0]), QG_CLASS_face);
    EXPECT_EQ(ClassOf(Edges(box)[0]), QG_CLASS_edge);
    EXPECT_EQ(ClassOf(Vertices(box)[0]), QG_CLASS_vertex);
    tag_t surf, curve, point;
    QG_FACE_ask_surf(Faces(box)[0], &surf);
    QG_EDGE_ask_curve(Edges(box)[0], &curve);
    QG_VERTEX_ask_point(Vertices(box)[0], &point);
    EXPECT_EQ(ClassOf(surf), QG_CLASS_plane);
    EXPECT_EQ(ClassOf(curve), QG_CLASS_line);
    EXPECT_EQ(ClassOf(point), QG_CLASS_point);
    logical sub = false;
    QG_CLASS_is_subclass(QG_CLASS_plane, QG_CLASS_surf, &sub);
    EXPECT_TRUE(sub);
    // A face lies on a surface but is not a kind of surface: topology and geometry are separate
    // branches of the classes. A plane, checked before, is one.
    QG_CLASS_is_subclass(QG_CLASS_face, QG_CLASS_surf, &sub);
    EXPECT_FALSE(sub);
    QG_ENTITY_delete(1, &box);
}

// Asking again for faces or their surfaces must return the same tags while the body lives.
// Deleting the body ends them all together.
TEST(KernelEntities, SubEntitiesKeepTheirTagsAndDieWithTheBody) {
    tag_t box = MakeBox();
    std::vector<tag_t> faces = Faces(box), again = Faces(box);
    EXPECT_EQ(faces, again);
    tag_t surf1, surf2;
    QG_FACE_ask_surf(faces[0], &surf1);
    QG_FACE_ask_surf(faces[0], &surf2);
    EXPECT_EQ(surf1, surf2);
    tag_t body;
    QG_FACE_ask_body(faces[0], &body);
    EXPECT_EQ(body, box);
    QG_ENTITY_delete(1, &box);
    EXPECT_FALSE(Alive(box));
    EXPECT_FALSE(Alive(faces[0]));
    // The surface was only asked for, not copied, so it belongs to the body and goes with it.
    EXPECT_FALSE(Alive(surf1));
    // A later entity never takes a dead tag.
    tag_t other = MakeBox();
    // Tags keep growing, so the new box lies above the last face of the deleted one. A stale tag
    // therefore cannot come to mean another entity.
    EXPECT_GT(other, faces.back());
    QG_ENTITY_delete(1, &other);
}

// An operation that cleans up after itself asks for the bodies made since its
// mark: those alive (not those gone again, not older ones, not free geometry).
TEST(KernelEntities, BodiesSinceAMarkAreTheLiveBodiesMadeAfterIt) {
    const tag_t older = MakeBox();
    tag_t mark = NULL_TAG;
    QG_SESSION_ask_mark(&mark);
    // The mark is itself a tag value, at or above those already given out. Anything made later can
    // be told by a larger tag.
    EXPECT_GE(mark, older);
    const tag_t kept = MakeBox();
    // The cylinder is made and lost after the mark, and the copied surface is newer than the mark
    // but no body. Neither may be listed.
    tag_t gone = MakeCylinder(), surf = NULL_TAG, freeSurf = NULL_TAG;
    QG_FACE_ask_surf(Faces(kept)[0], &surf);
    QG_ENTITY_copy(surf, &freeSurf);
    QG_ENTITY_delete(1, &gone);
    const tag_t last = MakeBox();
    const struct {
        const char* what;
        tag_t mark;
        std::vector<tag_t> bodies;
    } cases[] = {
        {"since the mark", mark, {kept, last}},
        {"since the last body", last, {}},
        {"since the one before it", last - 1, {last}},
    };
    for (const auto& c : cases) {
        int n = -1;
        tag_t* bodies = nullptr;
        ASSERT_EQ(QG_SESSION_ask_bodies_since(c.mark, &n, &bodies), 0) << c.what;
        EXPECT_EQ(Take(n, bodies), c.bodies) << c.what;
    }
    // The cylinder is already gone, so just the remaining bodies and the free surface are cleaned
    // up.
    for (tag_t b : {older, kept, last, freeSurf}) QG_ENTITY_delete(1, &b);
}

// A reader that keeps what it worked out from bodies asks which moved since a
// count: those made, given another shape in place, deleted, or brought back
// or taken away by undo, dead ones too; not those left alone, nor anything
// asked since a later count.
TEST(KernelEntities, BodiesRevisedSinceACountAreThoseMadeChangedDeletedOrUndone) {
    // Wraps the query and hands the returned array to Take, so each check below can compare plain
    // vectors.
    auto revisedSince = [](std::uint64_t revision) {
        int n = -1;
        tag_t* bodies = nullptr;
        EXPECT_EQ(QG_SESSION_ask_bodies_revised_since(revision, &n, &bodies), 0);
        return Take(n, bodies);
    };
    auto revision = [] {
        std::uint64_t r = 0;
        QG_SESSION_ask_body_revision(&r);
        return r;
    };
    // These boxes exist before the starting count, so they may turn up later only if something
    // happens to them.
    const tag_t untouched = MakeBox(), opened = MakeBox();
    tag_t deleted = MakeBox();
    const std::uint64_t start = revision();
    EXPECT_TRUE(revisedSince(start).empty());
    const tag_t made = MakeBox();
    const tag_t top = Faces(opened)[0];
    // Without healing, the gap left by the removed face stays open. The body keeps its tag but has
    // another shape.
    const QG_FACE_delete_o_t leaveOpen{1, QG_FACE_heal_none};
    ASSERT_EQ(QG_FACE_delete(1, &top, &leaveOpen, nullptr, nullptr), 0);
    // The tag is kept in a second variable because the delete call is given the address of the
    // first.
    const tag_t gone = deleted;
    QG_ENTITY_delete(1, &deleted);
    // The list follows the order of the tags, not of the changes: the box made last was the first
    // change, yet it stands at the end. The untouched box is missing.
    EXPECT_EQ(revisedSince(start), (std::vector<tag_t>{opened, gone, made}));
    const std::uint64_t afterEdits = revision();
    EXPECT_TRUE(revisedSince(afterEdits).empty());

    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "revised");
    tag_t madeUnderMark = MakeBox();
    tag_t again = made;
    QG_ENTITY_delete(1, &again);
    // Taken after the work under the mark, so whatever is listed since this count was moved by the
    // undo itself.
    const std::uint64_t beforeUndo = revision();
    // The undo reverses both steps under the mark: the deleted box comes back and the box made
    // there goes away.
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, "revised"));
    UNDO_ZAN_delete_mark(mark, "revised");
    ASSERT_TRUE(Alive(made));
    EXPECT_FALSE(Alive(madeUnderMark));
    EXPECT_EQ(revisedSince(beforeUndo), (std::vector<tag_t>{made, madeUnderMark}));
    // From the earlier count the same two bodies have changed twice, once by the edit and once by
    // the undo, yet each is listed once.
    EXPECT_EQ(revisedSince(afterEdits), (std::vector<tag_t>{made, madeUnderMark}));
    // A count the session has not reached yet is an error and not an empty answer.
    EXPECT_EQ(CodeOf([&] { revisedSince(revision() + 1); }), QG_ERROR_bad_value);
    for (tag_t b : {untouched, opened, made}) QG_ENTITY_delete(1, &b);
}

// The session forgets the roots it made and lost on its own, without being
// asked for them: a body deleted, and undone after many more roots came and
// went, is a root again, and a free point kept all along still is one.
TEST(KernelEntities, RootsStayListedThroughALongSessionAndUndo) {
    // The roots already in the session are counted first, because the loop below is sized by them.
    int nBodies = 0, nGeoms = 0;
    tag_t* listed = nullptr;
    QG_SESSION_ask_bodies(&nBodies, &listed);
    SM_free(listed);
    QG_SESSION_ask_geoms(&nGeoms, &listed);
    SM_free(listed);
    const tag_t body = MakeBox();
    const double at[3] = {1, 2, 3};
    tag_t kept = NULL_TAG;
    QG_POINT_create(at, &kept);
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "roots");
    // The delete comes after the mark, so the undo at the end can bring the body back.
    tag_t gone = body;
    QG_ENTITY_delete(1, &gone);
    // More roots made and lost than the session held: enough that it drops
    // the dead ones on its own at least once.
    tag_t lastLost = NULL_TAG;
    // The loop makes twice as many points as there were roots, plus 2048. A session that began
    // with 10 roots gets 2068 of them, each deleted at once.
    for (int i = 0; i < 2 * (nBodies + nGeoms) + 2048; ++i) {
        QG_POINT_create(at, &lastLost);
        tag_t p = lastLost;
        QG_ENTITY_delete(1, &p);
    }
    // By now the session may have dropped the dead body from its list, so the undo has to make it
    // a root again as well as bring it to life.
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, "roots"));
    UNDO_ZAN_delete_mark(mark, "roots");
    ASSERT_TRUE(Alive(body));
    int n = 0;
    QG_SESSION_ask_bodies(&n, &listed);
    std::vector<tag_t> bodies = Take(n, listed);
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), body), bodies.end());
    QG_SESSION_ask_geoms(&n, &listed);
    std::vector<tag_t> geoms = Take(n, listed);
    EXPECT_NE(std::find(geoms.begin(), geoms.end(), kept), geoms.end());
    // A point made and deleted under the mark must stay gone, or the undo would bring back lost
    // roots along with the wanted one.
    EXPECT_EQ(std::find(geoms.begin(), geoms.end(), lastLost), geoms.end());
    for (tag_t t : {body, kept}) QG_ENTITY_delete(1, &t);
}

TEST(KernelEntities, DeleteRefusesPartsOfBodiesAndDeletesNothingThen) {
    tag_t box = MakeBox();
    tag_t face = Faces(box)[0];
    tag_t surf;
    QG_FACE_ask_surf(face, &surf);
    // The box comes first in the array. A delete that worked through the entries without checking
    // them all beforehand would have removed it before it reached the face.
    tag_t pair[2] = {box, face};
    EXPECT_EQ(CodeOf([&] { QG_ENTITY_delete(2, pair); }), QG_ERROR_wrong_class);
    EXPECT_TRUE(Alive(box));
    // Geometry still used by a face has a code of its own, apart from the wrong class reported for
    // the face.
    EXPECT_EQ(CodeOf([&] { QG_ENTITY_delete(1, &surf); }), QG_ERROR_geometry_attached);
    QG_ENTITY_delete(1, &box);
}

// Deletes the original of each copy and goes on using the copy, first for a body and then for a
// surface taken out of it.
TEST(KernelEntities, CopiesOfBodiesAndGeometryAreIndependent) {
    tag_t box = MakeBox();
    tag_t copy;
    QG_ENTITY_copy(box, &copy);
    EXPECT_NE(copy, box);
    EXPECT_EQ(Faces(copy).size(), 6u);
    QG_ENTITY_delete(1, &box);
    EXPECT_EQ(Faces(copy).size(), 6u);
    tag_t surf, free;
    QG_FACE_ask_surf(Faces(copy)[0], &surf);
    QG_ENTITY_copy(surf, &free);
    QG_ENTITY_delete(1, &copy);
    // The copied surface outlives its body because it is free geometry, unlike a surface that was
    // only asked for.
    EXPECT_TRUE(Alive(free));
    EXPECT_EQ(ClassOf(free), QG_CLASS_plane);
    QG_ENTITY_delete(1, &free);
}

// A tracked copy names, for each asked-for original of the tracked classes,
// its image in the copy: the same place, a new tag.
TEST(KernelEntities, TrackedCopiesNameTheCopyOfEachTrackedEntity) {
    tag_t box = MakeBox();
    const tag_t vertex = Vertices(box)[3], edge = Edges(box)[2], face = Faces(box)[1];
    // Reads a vertex's coordinates, so an original and its image can be compared by place although
    // their tags differ.
    auto position = [](tag_t v) {
        tag_t p;
        QG_VERTEX_ask_point(v, &p);
        std::vector<double> at(3);
        QG_POINT_ask(p, at.data());
        return at;
    };
    struct Case {
        const char* name;
        std::vector<int> classes;
        // These entities must be among the tracked originals. Others of the same classes may
        // appear too.
        std::set<tag_t> tracked;
    };
    const Case cases[] = {
        {"vertices only", {QG_CLASS_vertex}, {vertex}},
        {"edges and faces", {QG_CLASS_edge, QG_CLASS_face}, {edge, face}},
        {"no classes named: all three", {}, {vertex, edge, face}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QG_ENTITY_copy_o_t options{1, static_cast<int>(c.classes.size()), c.classes.data()};
        QG_TRACK_r_t tracking{};
        tag_t copy = NULL_TAG;
        QG_ENTITY_copy_2(box, &options, &copy, &tracking);
        std::set<tag_t> originals;
        for (int r = 0; r < tracking.n_track_records; ++r) {
            const QG_TRACK_record_t& record = tracking.track_records[r];
            // Each record pairs one original with one image, which is what allows the first entry
            // of both arrays to be read.
            ASSERT_EQ(record.n_original_topols, 1);
            ASSERT_EQ(record.n_product_topols, 1);
            const tag_t original = record.original_topols[0], image = record.product_topols[0];
            // Every face, edge and vertex of the box has been asked for here.
            originals.insert(original);
            tag_t body = NULL_TAG;
            QG_TOPOL_ask_body(image, &body);
            // The image must belong to the new body, not to the box that was copied.
            EXPECT_EQ(body, copy);
            EXPECT_EQ(ClassOf(image), ClassOf(original));
            if (original == vertex) {
                // The coordinates are compared without a tolerance, so the copy must hold the same
                // numbers.
                EXPECT_EQ(position(image), position(vertex));
            }
        }
        for (tag_t t : c.tracked) EXPECT_TRUE(originals.count(t)) << t;
        // This is the reverse check: no record may name a class that was not asked for. An empty
        // list of classes lets all three kinds through.
        for (tag_t t : originals)
            EXPECT_TRUE(std::find(c.classes.begin(), c.classes.end(), ClassOf(t)) != c.classes.end() ||
                        c.classes.empty());
        QG_TRACK_r_f(&tracking);
        QG_ENTITY_delete(1, &copy);
    }
    const int body = QG_CLASS_body;
    // A body is not a class that can be tracked, so naming it is refused as a bad value.
    QG_ENTITY_copy_o_t bad{1, 1, &body};
    tag_t copy = NULL_TAG;
    EXPECT_EQ(CodeOf([&] { QG_ENTITY_copy_2(box, &bad, &copy, nullptr); }), QG_ERROR_bad_value);
    QG_ENTITY_delete(1, &box);
}

// Runs calls with one faulty argument each and compares the code they raise. Dead, null and
// made-up tags share one code, while a live tag of the wrong kind has another.
TEST(KernelEntities, BadArgumentsRaiseKernelCodes) {
    tag_t box = MakeBox();
    tag_t face = Faces(box)[0];
    tag_t dead = MakeBox();
    // The second box is deleted before the cases run, which leaves a tag that was once valid.
    QG_ENTITY_delete(1, &dead);
    int n;
    tag_t* out;
    tag_t curve;
    const double point[3] = {0, 0, 0};
    QG_range_1_t range;
    int result;
    struct Case {
        const char* name;
        std::function<void()> call;
        int code;
    };
    const Case cases[] = {
        {"dead body", [&] { QG_BODY_ask_faces(dead, &n, &out); }, QG_ERROR_not_an_entity},
        {"null tag", [&] { QG_BODY_ask_faces(NULL_TAG, &n, &out); }, QG_ERROR_not_an_entity},
        {"never a tag", [&] { QG_BODY_ask_faces(4000000000u, &n, &out); }, QG_ERROR_not_an_entity},
        {"face as body", [&] { QG_BODY_ask_faces(face, &n, &out); }, QG_ERROR_wrong_class},
        {"body as edge", [&] { QG_EDGE_ask_curve(box, &curve); }, QG_ERROR_wrong_class},
        {"null count", [&] { QG_BODY_ask_faces(box, nullptr, &out); }, QG_ERROR_null_argument},
        {"null array", [&] { QG_ENTITY_delete(1, nullptr); }, QG_ERROR_null_argument},
        {"negative count", [&] { QG_ENTITY_delete(-1, &box); }, QG_ERROR_bad_count},
        {"null position", [&] { QG_TOPOL_range_vector(box, nullptr, nullptr, &result, &range); }, QG_ERROR_null_argument},
        {"dead range", [&] { QG_TOPOL_range_vector(dead, point, nullptr, &result, &range); }, QG_ERROR_not_an_entity},
        {"dead copy", [&] { QG_ENTITY_copy(dead, &curve); }, QG_ERROR_not_an_entity},
        {"dead class", [&] { int c; QG_ENTITY_ask_class(dead, &c); }, QG_ERROR_not_an_entity},
    };
    // The calls run only here, one after another, on the same live box. The refused delete with a
    // negative count must leave it alive for the cases that follow.
    for (const Case& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.name;
    // A dead tag is simply not an entity for the liveness query.
    EXPECT_FALSE(Alive(dead));
    QG_ENTITY_delete(1, &box);
}

// Kernel codes have to be known to the host's error functions, which supply their texts, and the
// exception raised has to name the call that failed.
TEST(KernelEntities, KernelCodesDecodeThroughTheHostErrorSystem) {
    EXPECT_TRUE(ERROR_has_message(QG_ERROR_not_an_entity));
    EXPECT_STREQ(ERROR_decode(QG_ERROR_not_an_entity), "The tag is not a live kernel entity.");
    EXPECT_TRUE(ERROR_has_message(QG_ERROR_boolean_failed));
    try {
        // Both arguments are unusable, so the call must raise an error. Reaching the next line
        // means that it did not.
        QG_BODY_ask_type(NULL_TAG, nullptr);
        FAIL() << "no error";
    } catch (const Vemo::Error::Exception& e) {
        EXPECT_NE(e.askText().find("QG_BODY_ask_type"), std::string::npos) << e.askText();
    }
}

TEST(KernelEntities, MessagesNameClassesWithTheRightArticle) {
    tag_t box = MakeBox();
    tag_t edge = Edges(box)[0], face = Faces(box)[0], copy = NULL_TAG;
    // Returns the text of the error that a call raises. A call that succeeds gives "no error",
    // which holds none of the expected phrases and so fails its case.
    auto textOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Vemo::Error::Exception& e) {
            return e.askText();
        }
        return std::string("no error");
    };
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* says;
    };
    // The third case passes null outputs as well as an edge. The text must still be about the
    // class, so the tag is judged before the outputs.
    const Case cases[] = {
        {"edge copied alone", [&] { QG_ENTITY_copy(edge, &copy); }, "an edge cannot be copied"},
        {"face copied alone", [&] { QG_ENTITY_copy(face, &copy); }, "a face cannot be copied"},
        {"edge as body", [&] { QG_BODY_ask_faces(edge, nullptr, nullptr); }, "is an edge, not a body"},
        {"body as edge", [&] { tag_t c; QG_EDGE_ask_curve(box, &c); }, "is a body, not an edge"},
    };
    for (const Case& c : cases) EXPECT_NE(textOf(c.call).find(c.says), std::string::npos) << c.name << ": " << textOf(c.call);
    QG_ENTITY_delete(1, &box);
}
