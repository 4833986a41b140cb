// Face sets bounded by edges, and trimming a sheet to some of them: which
// faces go together, what stays of the sheet with its tags and attributes,
// and the refusals that leave the sheet as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "kernel_ops_fixtures.h"
#include "vemo/kernel_face_sets.h"

using namespace kt;

namespace {

// Each inner vector holds the tags of one face set, copied out of the kernel's array so that it
// stays valid after that array is freed.
typedef std::vector<std::vector<tag_t>> Sets;

// Takes over the array the kernel returned. The tags must be copied before QG_FACE_SET_array_f
// runs, because the loop reads through sets[i].faces, and the caller's pointer is of no use
// afterwards. With n = 0 the loop reads nothing and the result is empty.
Sets TakeSets(int n, QG_FACE_SET_t* sets) {
    Sets out;
    for (int i = 0; i < n; ++i) out.emplace_back(sets[i].faces, sets[i].faces + sets[i].n_faces);
    QG_FACE_SET_array_f(n, sets);
    return out;
}

// Runs the search with edges as bounds and hands the result to TakeSets. It returns a value, so it
// can only use EXPECT, not ASSERT. n and sets start as 0 and null so that a failing call that
// writes neither still gives an empty result.
Sets FaceSets(tag_t body, const std::vector<tag_t>& edges) {
    QG_BODY_find_face_sets_o_t options = {1, QG_FACESET_bound_edges};
    int n = 0;
    QG_FACE_SET_t* sets = nullptr;
    EXPECT_EQ(0, QG_BODY_find_face_sets(body, static_cast<int>(edges.size()), edges.data(), &options, &n, &sets));
    return TakeSets(n, sets);
}

// A 4 x 1 sheet in the xy plane cut across at x = 1, 2 and 3 into four
// unit squares; `cuts[i]` is the edge at x = i + 1, faces marked by the
// x of their middle (0 to 3).
struct Strip {
    tag_t sheet = NULL_TAG;
    std::vector<tag_t> cuts;
    // Finds a square by its mark instead of a stored tag, so it reflects the sheet as it is now.
    // NULL_TAG comes back when no face carries the mark, for example after a trim removed that
    // square.
    tag_t FaceAt(int i) const {
        for (tag_t f : Faces(sheet))
            if (MarkOf(f) == i) return f;
        return NULL_TAG;
    }
};

// Builds the sheet by three imprints and then marks the squares. Marking comes last because each
// imprint splits a face, and only the final four have the middles the marks are taken from. The
// caller owns the sheet and deletes it.
Strip MakeStrip() {
    Strip s;
    s.sheet = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}});
    // Cutting from left to right means each line crosses just one face, the part not yet cut. At x
    // = 2, for instance, that is the piece from 1 to 4, so one new edge is expected each time.
    for (int x = 1; x <= 3; ++x) {
        tag_t line = LineThrough(x, 0, 0, 0, 1, 0);
        int n = 0;
        tag_t* made = nullptr;
        EXPECT_EQ(0, QG_BODY_imprint_curves_normal(s.sheet, 1, &line, 0, &n, &made));
        std::vector<tag_t> edges = Take(n, made);
        EXPECT_EQ(1u, edges.size());
        // A failed cut still takes its place as NULL_TAG, so that cuts[i] keeps meaning the edge
        // at x = i + 1.
        s.cuts.push_back(edges.empty() ? NULL_TAG : edges[0]);
        // Only the edge left in the sheet is used from here on, so the line that made it can go.
        QG_ENTITY_delete(1, &line);
    }
    for (tag_t f : Faces(s.sheet)) {
        std::vector<double> box = Box(f);
        // Elements 0 and 3 of the box are its least and greatest x. The square from 2 to 3 gives
        // 2.5, cut down to 2. The half in each middle keeps small errors of the box from changing
        // the mark.
        Mark(f, static_cast<int>((box[0] + box[3]) / 2));
    }
    return s;
}

// The marks of each set, each sorted: which squares went together.
std::vector<std::vector<int>> Squares(const Sets& sets) {
    std::vector<std::vector<int>> out;
    for (const auto& set : sets) {
        std::vector<int> m = MarksOf(set);
        std::sort(m.begin(), m.end());
        out.push_back(m);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(KernelFaceSets, EdgesBoundTheSetsOfASheet) {
    Strip s = MakeStrip();
    ASSERT_EQ(4u, Faces(s.sheet).size());
    struct Case {
        const char* name;
        std::vector<int> cuts;  // indices into s.cuts
        // With cuts 0 and 2, at x = 1 and x = 3, the edge at x = 2 still joins squares 1 and 2,
        // which gives {0}, {1, 2} and {3}.
        std::vector<std::vector<int>> squares;
    } cases[] = {
        {"no bounding edge", {}, {{0, 1, 2, 3}}},
        {"every cut", {0, 1, 2}, {{0}, {1}, {2}, {3}}},
        {"the outer cuts", {0, 2}, {{0}, {1, 2}, {3}}},
        {"one cut", {1}, {{0, 1}, {2, 3}}},
    };
    // The cases share one sheet, so they also rely on a search leaving its faces, edges and marks
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> edges;
        for (int i : c.cuts) edges.push_back(s.cuts[i]);
        Sets sets = FaceSets(s.sheet, edges);
        EXPECT_EQ(c.squares, Squares(sets));
        // Faces come in the body's kernel order, sets in the order of their first faces.
        std::vector<tag_t> order = Faces(s.sheet);
        // Turns a tag into its place in the body's face list, so that order can be compared by
        // position and not by tag value.
        auto pos = [&](tag_t f) { return std::find(order.begin(), order.end(), f) - order.begin(); };
        for (size_t i = 0; i < sets.size(); ++i) {
            EXPECT_TRUE(std::is_sorted(sets[i].begin(), sets[i].end(),
                                       [&](tag_t a, tag_t b) { return pos(a) < pos(b); }));
            if (i > 0) {
                // The comparison is strict, so the same face cannot lead two sets.
                EXPECT_LT(pos(sets[i - 1][0]), pos(sets[i][0]));
            }
        }
    }
    // Outer edges of the sheet bound nothing between its faces.
    std::vector<tag_t> all = Edges(s.sheet);
    // The sheet has 13 edges: a top and a bottom for each of four squares, two ends and three
    // cuts. The ten left here have a face on one side only, so leaving them uncrossed separates
    // nothing.
    std::vector<tag_t> outer;
    for (tag_t e : all)
        if (std::find(s.cuts.begin(), s.cuts.end(), e) == s.cuts.end()) outer.push_back(e);
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1, 2, 3}}), Squares(FaceSets(s.sheet, outer)));
    QG_ENTITY_delete(1, &s.sheet);
}

// A closed ring of bounding edges separates a face from the other five of the box, while a ring
// with a gap does not.
TEST(KernelFaceSets, EdgesRoundAFaceOfASolidCutItOff) {
    tag_t box = MakeBox();
    tag_t top = FaceFacing(box, 0, 0, 1);
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(top, &n, &edges);
    std::vector<tag_t> rim = Take(n, edges);
    Sets sets = FaceSets(box, rim);
    ASSERT_EQ(2u, sets.size());
    // Which set comes first depends on where the top stands in the body's face order, so sizes and
    // contents are accepted either way round.
    std::set<size_t> sizes = {sets[0].size(), sets[1].size()};
    EXPECT_EQ((std::set<size_t>{1, 5}), sizes);
    EXPECT_TRUE(sets[0] == std::vector<tag_t>{top} || sets[1] == std::vector<tag_t>{top});
    // Three of the four rim edges leave the top joined to a side.
    rim.pop_back();
    EXPECT_EQ(1u, FaceSets(box, rim).size());
    QG_ENTITY_delete(1, &box);
}

TEST(KernelFaceSets, TrimKeepsTheSetsTheirTagsAndAttributes) {
    struct Case {
        const char* name;
        std::vector<int> keep;  // squares kept
        // Kept squares that share no edge come back as separate pieces: {0, 3} gives {0} and {3},
        // yet both stay in the one sheet body.
        std::vector<std::vector<int>> pieces;
    } cases[] = {
        {"one square", {2}, {{2}}},
        {"two neighbours", {1, 2}, {{1, 2}}},
        {"two apart", {0, 3}, {{0}, {3}}},
        {"everything", {0, 1, 2, 3}, {{0, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A trim changes the sheet in place, so each case needs a new strip.
        Strip s = MakeStrip();
        std::vector<tag_t> keep;
        // The tags are looked up before the trim so that they can be compared with the tags that
        // survive it.
        for (int i : c.keep) keep.push_back(s.FaceAt(i));
        // 100 lies outside the face marks 0 to 3, so an edge's mark cannot be mistaken for a
        // square's.
        for (tag_t e : s.cuts) Mark(e, 100);
        int n = 0;
        QG_FACE_SET_t* pieces = nullptr;
        ASSERT_EQ(0, QG_SHEET_trim_to_face_set(s.sheet, static_cast<int>(keep.size()), keep.data(), &n, &pieces));
        Sets got = TakeSets(n, pieces);
        EXPECT_EQ(c.pieces, Squares(got));
        EXPECT_EQ(QG_BODY_type_sheet, BodyType(s.sheet));
        std::vector<tag_t> left = Faces(s.sheet);
        std::sort(left.begin(), left.end());
        std::sort(keep.begin(), keep.end());
        EXPECT_EQ(keep, left);  // the same tags, nothing else
        // The squares have unit area, so the area left equals the number kept.
        EXPECT_NEAR(static_cast<double>(keep.size()), Area(s.sheet), 1e-9);
        // A count of one shows that the attribute was neither lost nor doubled.
        for (tag_t f : keep) EXPECT_EQ(1, MarkCount(f));
        // A cut between two kept squares stays with its tag and mark; a cut
        // beside a deleted square stays as the rim of the kept one.
        for (size_t i = 0; i < s.cuts.size(); ++i) {
            // Cut i lies between squares i and i + 1 and should live while either is kept. Keeping
            // only square 2 removes cut 0, between 0 and 1, but leaves cuts 1 and 2 as its sides.
            bool left_kept = std::count(c.keep.begin(), c.keep.end(), static_cast<int>(i)) > 0;
            bool right_kept = std::count(c.keep.begin(), c.keep.end(), static_cast<int>(i) + 1) > 0;
            EXPECT_EQ(left_kept || right_kept, Alive(s.cuts[i])) << "cut " << i;
            if (Alive(s.cuts[i])) {
                EXPECT_EQ(100, MarkOf(s.cuts[i]));
            }
        }
        QG_ENTITY_delete(1, &s.sheet);
    }
}

// Feeds the result of a search into a trim. The cuts at x = 1 and 3 give {0}, {1, 2} and {3}, and
// leaving out the first keeps the sheet from x = 1 to 4.
TEST(KernelFaceSets, TrimOfTheSetsOfASearchLeavesThePickedRegions) {
    Strip s = MakeStrip();
    Sets sets = FaceSets(s.sheet, {s.cuts[0], s.cuts[2]});
    ASSERT_EQ(3u, sets.size());
    // Keep the middle region (two squares) and the last.
    std::vector<tag_t> keep;
    for (const auto& set : sets)
        if (MarksOf(set) != std::vector<int>{0}) keep.insert(keep.end(), set.begin(), set.end());
    int n = 0;
    // The pieces themselves are not wanted, so null is passed for them while the count is still
    // returned. It is 1 because squares 2 and 3 still share the edge at x = 3: bounding a search
    // does not part the sheet.
    ASSERT_EQ(0, QG_SHEET_trim_to_face_set(s.sheet, static_cast<int>(keep.size()), keep.data(), &n, nullptr));
    EXPECT_EQ(1, n);
    EXPECT_NEAR(3.0, Area(s.sheet), 1e-9);
    std::vector<double> box = Box(s.sheet);
    EXPECT_NEAR(1.0, box[0], 1e-9);
    EXPECT_NEAR(4.0, box[3], 1e-9);
    QG_ENTITY_delete(1, &s.sheet);
}

TEST(KernelFaceSets, RefusalsLeaveTheBodyAsItWas) {
    Strip s = MakeStrip();
    tag_t other = Polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    tag_t box = MakeBox();
    tag_t otherFace = Faces(other)[0];
    tag_t otherEdge = Edges(other)[0];
    tag_t square = s.FaceAt(1);
    QG_BODY_find_face_sets_o_t badOption = {1, 15950};
    struct Case {
        const char* name;
        int code;
        // The lambdas hold references to the locals above, so those entities have to live until
        // the loop has run. CodeOf runs the call and gives the code it failed with.
        std::function<void()> call;
    } cases[] = {
        {"an edge of another body", QG_ERROR_not_same_body,
         [&] {
             int n;
             QG_BODY_find_face_sets(s.sheet, 1, &otherEdge, nullptr, &n, nullptr);
         }},
        {"a face given as a bounding edge", QG_ERROR_wrong_class,
         [&] {
             int n;
             QG_BODY_find_face_sets(s.sheet, 1, &square, nullptr, &n, nullptr);
         }},
        {"an unknown bound", QG_ERROR_bad_option,
         [&] {
             int n;
             QG_BODY_find_face_sets(s.sheet, 0, nullptr, &badOption, &n, nullptr);
         }},
        {"a dead body", QG_ERROR_not_an_entity,
         [&] {
             int n;
             QG_BODY_find_face_sets(999999, 0, nullptr, nullptr, &n, nullptr);
         }},
        {"trimming a solid", QG_ERROR_wrong_class,
         [&] {
             tag_t f = Faces(box)[0];
             QG_SHEET_trim_to_face_set(box, 1, &f, nullptr, nullptr);
         }},
        {"keeping a face of another sheet", QG_ERROR_not_same_body,
         [&] { QG_SHEET_trim_to_face_set(s.sheet, 1, &otherFace, nullptr, nullptr); }},
        {"keeping nothing", QG_ERROR_bad_count,
         [&] { QG_SHEET_trim_to_face_set(s.sheet, 0, nullptr, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, CodeOf(c.call));
        // The state is checked after each refusal, so a call that changed something before failing
        // shows up under its own case name.
        EXPECT_EQ(4u, Faces(s.sheet).size());
        EXPECT_NEAR(4.0, Area(s.sheet), 1e-9);
        EXPECT_EQ(6u, Faces(box).size());
    }
    tag_t all[3] = {s.sheet, other, box};
    QG_ENTITY_delete(3, all);
}

TEST(KernelFaceSets, PlanesImprintedTogetherCutEveryRegionOnce) {
    auto plane = [](double x, double y, double z, double nx, double ny, double nz) {
        QG_AXIS2_sf_t f = {{x, y, z}, {nx, ny, nz}, {0, 0, 0}};
        // The zeros in f only hold the place of the reference direction. It has to lie across the
        // normal, and any such direction will do because only the plane's position matters here.
        QG_VECTOR_perpendicular(f.axis, nullptr, f.ref_direction);
        tag_t p;
        QG_PLANE_create(&f, &p);
        return p;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<double>> planes;  // point, normal
        size_t edges;
        // Planes at x = 1, 2 and 3.5 leave widths 1, 1, 1.5 and 0.5, whichever way their normals
        // point. Planes at x = 1 and y = 0.5 cross, so each cut is split in two: four edges, with
        // areas 0.5 twice and 1.5 twice.
        std::vector<double> areas;  // of the faces, ascending
    } cases[] = {
        {"three across", {{1, 0, 0, 1, 0, 0}, {2, 0, 0, 1, 0, 0}, {3.5, 0, 0, -1, 0, 0}}, 3, {0.5, 1, 1, 1.5}},
        {"crossing one another", {{1, 0, 0, 1, 0, 0}, {0, 0.5, 0, 0, 1, 0}}, 4, {0.5, 0.5, 1.5, 1.5}},
        {"one that misses", {{5, 0, 0, 1, 0, 0}, {2, 0, 0, 1, 0, 0}}, 1, {2, 2}},
        {"none", {}, 0, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}});
        // The single face is marked before cutting, and every piece cut from it is expected to
        // carry the mark.
        Mark(Faces(sheet)[0], 3);
        std::vector<tag_t> planes;
        for (const auto& p : c.planes) planes.push_back(plane(p[0], p[1], p[2], p[3], p[4], p[5]));
        int n = 0;
        tag_t* made = nullptr;
        ASSERT_EQ(0, QG_BODY_imprint_planes(sheet, static_cast<int>(planes.size()), planes.data(), 0, &n, &made));
        std::vector<tag_t> edges = Take(n, made);
        EXPECT_EQ(c.edges, edges.size());
        std::vector<double> areas;
        for (tag_t f : Faces(sheet)) {
            // Rounding to nine decimals removes small numerical errors, so the sorted areas can be
            // compared exactly with values such as 0.5 and 1.5.
            areas.push_back(std::round(Area(f) * 1e9) / 1e9);
            EXPECT_EQ(3, MarkOf(f));
        }
        std::sort(areas.begin(), areas.end());
        EXPECT_EQ(c.areas, areas);
        if (!planes.empty()) QG_ENTITY_delete(static_cast<int>(planes.size()), planes.data());
        QG_ENTITY_delete(1, &sheet);
    }
    tag_t sheet = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // A live entity of the wrong class must be refused with the sheet left in one piece.
    tag_t edge = Edges(sheet)[0];
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_BODY_imprint_planes(sheet, 1, &edge, 0, nullptr, nullptr); }));
    EXPECT_EQ(1u, Faces(sheet).size());
    QG_ENTITY_delete(1, &sheet);
}

TEST(KernelGroups, AGroupCollectsEdgesOfItsBodyAndDropsThoseThatDie) {
    Strip s = MakeStrip();
    tag_t other = Polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    tag_t group = NULL_TAG;
    ASSERT_EQ(0, QG_GROUP_create_empty(s.sheet, QG_CLASS_edge, &group));
    EXPECT_EQ(QG_CLASS_group, ClassOf(group));
    // Asks the group afresh at each call, so later checks see members that joined or died in the
    // meantime.
    auto members = [&] {
        int n = 0;
        tag_t* m = nullptr;
        QG_GROUP_ask_entities(group, &n, &m);
        return Take(n, m);
    };
    EXPECT_TRUE(members().empty());
    // The pointer starts inside the vector, so two entries from index 1 are cuts[1] and cuts[2].
    // The next call passes cuts[0] and cuts[1], and the resulting order is 1, 2, 0.
    ASSERT_EQ(0, QG_GROUP_add_entities(group, 2, &s.cuts[1]));
    ASSERT_EQ(0, QG_GROUP_add_entities(group, 2, &s.cuts[0]));  // cuts[1] again: stays where it is
    EXPECT_EQ((std::vector<tag_t>{s.cuts[1], s.cuts[2], s.cuts[0]}), members());
    tag_t body = NULL_TAG;
    int cls = 0;
    QG_GROUP_ask(group, &body, &cls);
    EXPECT_EQ(s.sheet, body);
    EXPECT_EQ(QG_CLASS_edge, cls);

    // Refusals add nothing.
    tag_t face = s.FaceAt(0);
    tag_t otherEdge = Edges(other)[0];
    // One edge of another body is enough to have the whole call refused, even beside an edge that
    // would be accepted.
    tag_t mixed[2] = {s.cuts[0], otherEdge};
    EXPECT_EQ(QG_ERROR_not_same_body, CodeOf([&] { QG_GROUP_add_entities(group, 2, mixed); }));
    EXPECT_EQ(QG_ERROR_wrong_class, CodeOf([&] { QG_GROUP_add_entities(group, 1, &face); }));
    EXPECT_EQ(3u, members().size());
    EXPECT_EQ(QG_ERROR_bad_value, CodeOf([&] {
                  tag_t g;
                  QG_GROUP_create_empty(s.sheet, QG_CLASS_vertex, &g);
              }));

    // Keeping the first square only: the cuts at x = 2 and 3 go with the faces.
    tag_t first = s.FaceAt(0);
    ASSERT_EQ(0, QG_SHEET_trim_to_face_set(s.sheet, 1, &first, nullptr, nullptr));
    // cuts[0] lives on as the right side of the kept square. The other two leave the group without
    // any call on the group itself.
    EXPECT_EQ((std::vector<tag_t>{s.cuts[0]}), members());

    // The group has a tag of its own and is deleted apart from the sheet. Its tag is then refused
    // like that of any dead entity.
    ASSERT_EQ(0, QG_ENTITY_delete(1, &group));
    EXPECT_FALSE(Alive(group));
    EXPECT_EQ(QG_ERROR_not_an_entity, CodeOf([&] {
                  int n;
                  QG_GROUP_ask_entities(group, &n, nullptr);
              }));
    tag_t both[2] = {s.sheet, other};
    QG_ENTITY_delete(2, both);
}

}  // namespace
