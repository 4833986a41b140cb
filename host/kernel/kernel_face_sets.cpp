// Face sets bounded by edges, the trim of a sheet to a face set, and groups
// of faces or edges of a body.
#include <BRepTools_ReShape.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "kernel_imprint.h"
#include "kernel_ops_internal.h"
#include "vemo/kernel_face_sets.h"

using namespace Vemo::Kernel;

namespace {

// Groups of face indices (1-based, the body cache's order) joined across the
// edges for which `crosses` answers true; each group in ascending order, the
// groups in the order of their first faces.
template <class Crosses>
std::vector<std::vector<int>> FaceGroupsOf(const BodyCache& c, Crosses crosses) {
    // This is a union-find over face indices: each face starts as its own group, and every edge
    // that may be crossed merges the groups of its faces. The root array has nf + 1 slots because
    // OCCT's indexed maps count from 1, so slot 0 stays unused.
    const int nf = c.faces.Extent();
    std::vector<int> root(nf + 1);
    std::iota(root.begin(), root.end(), 0);
    // Finds a group's root, pointing each index it passes at its grandparent on the way so that
    // later lookups are shorter. With root[4] = 3, root[3] = 2 and root[2] = 2, find(4) sets
    // root[4] to 2 and returns 2.
    auto find = [&](int i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (int e = 1; e <= c.edgeFaces.Extent(); ++e) {
        if (!crosses(c.edgeFaces.FindKey(e))) continue;
        int first = 0;
        // The first known face of the edge is the anchor and the rest are merged with it, so an
        // edge with three faces joins all three. A face listed twice on the same edge meets its
        // own root and changes nothing.
        for (const TopoDS_Shape& f : c.edgeFaces(e)) {
            int k = c.faces.FindIndex(f);
            // FindIndex answers 0 for a face that is not in the map; going on with it would pull
            // the unused slot 0 into a group.
            if (k == 0) continue;
            if (first == 0) {
                first = k;
                continue;
            }
            int a = find(first), b = find(k);
            // The smaller index stays the root, so that a group's root is its first face.
            if (a != b) root[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::vector<int>> groups;
    // A value of -1 marks a root whose group has not been opened yet. As a root is the smallest
    // index of its group, the ascending loop meets it before the other members: with 1-3 and 2-4
    // joined, the groups come out as {1, 3} and {2, 4}.
    std::vector<int> groupOfRoot(nf + 1, -1);
    for (int i = 1; i <= nf; ++i) {
        int r = find(i);
        if (groupOfRoot[r] < 0) {
            groupOfRoot[r] = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[groupOfRoot[r]].push_back(i);
    }
    return groups;
}

// Hands the groups out as face sets of the body (host memory).
void HandOutFaceSets(tag_t body, const std::vector<std::vector<int>>& groups, int* n_sets,
                     QG_FACE_SET_t** sets) {
    // The two outputs are independent: a caller may pass no sets pointer and get just the count.
    // With no groups the sets pointer comes back null.
    if (n_sets) *n_sets = static_cast<int>(groups.size());
    if (!sets) return;
    *sets = nullptr;
    if (groups.empty()) return;
    // The groups hold indices into this very map, so they must have been computed from the body's
    // present shape. Groups taken before a change of shape would pick the wrong faces here.
    const TopTools_IndexedMapOfShape& faces = Cache(At(body)).faces;
    // The caller owns both levels, the array of sets and the tag array inside each set;
    // QG_FACE_SET_array_f releases them together.
    auto* out = static_cast<QG_FACE_SET_t*>(SM_alloc(groups.size() * sizeof(QG_FACE_SET_t)));
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<tag_t> tags;
        tags.reserve(groups[g].size());
        for (int i : groups[g]) tags.push_back(SubTag(body, QG_CLASS_face, faces(i)));
        out[g].n_faces = static_cast<int>(tags.size());
        out[g].faces = HostArray(tags);
    }
    *sets = out;
}

// The shapes of faces or edges (class cls) that must all be the body's.
TopTools_MapOfShape ShapesInBody(const char* fn, tag_t body, int n, const tag_t* tags, int cls) {
    // The map compares shapes without regard to orientation, so an edge is found whichever
    // adjoining face it was reached from. Repeated tags collapse into one entry, and n = 0 gives
    // an empty map without reading the tags.
    TopTools_MapOfShape shapes;
    for (int i = 0; i < n; ++i) {
        Entity& e = Expect(fn, tags[i], cls, ClassName(cls));
        if (e.body != body)
            QG_RAISE(QG_ERROR_not_same_body, "%s: %s %u is not of body %u.", fn, ClassName(cls), tags[i], body);
        shapes.Add(e.shape);
    }
    return shapes;
}

// The members of the live groups. A group's entity holds nothing of its
// own; its entry here goes when a call finds the group dead.
struct KernelGroupData {
    tag_t body = NULL_TAG;
    int memberClass = QG_CLASS_null;
    std::vector<tag_t> members;
};
std::unordered_map<tag_t, KernelGroupData> g_kernelGroups;

// The reference points into g_kernelGroups. Adding other groups does not disturb it, but it
// dangles once this group's entry is erased, so it should not be kept beyond the current call.
KernelGroupData& ExpectGroup(const char* fn, tag_t group) {
    Expect(fn, group, QG_CLASS_group, "group");
    auto it = g_kernelGroups.find(group);
    if (it == g_kernelGroups.end())
        QG_RAISE(QG_ERROR_not_an_entity, "%s: group %u has no members' record.", fn, group);
    return it->second;
}

}  // namespace

// Two faces fall into the same set when a path leads from one to the other without crossing a
// given edge. On a box with the four edges of the top face given, the top is one set and the other
// five faces are the second; with no edges given, the whole box is one set.
int QG_BODY_find_face_sets(tag_t body, int n_edges, const tag_t* edges, const QG_BODY_find_face_sets_o_t* options,
                           int* n_sets, QG_FACE_SET_t** sets) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, n_sets, "the set count output");
    ExpectCount(fn, n_edges, "the number of edges");
    if (n_edges > 0) ExpectPtr(fn, edges, "the edge array");
    // The options may be null, and a bound of 0 is taken the same way as QG_FACESET_bound_edges:
    // the field is checked here and not read again.
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 1);
        if (options->bound != 0 && options->bound != QG_FACESET_bound_edges)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a bound of face sets.", fn, options->bound);
    }
    const TopTools_MapOfShape bounds = ShapesInBody(fn, body, n_edges, edges, QG_CLASS_edge);
    QG_TRY
    const BodyCache& c = Cache(b);
    HandOutFaceSets(body, FaceGroupsOf(c, [&](const TopoDS_Shape& e) { return !bounds.Contains(e); }), n_sets,
                    sets);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Counterpart of HandOutFaceSets. The inner arrays go first, since their addresses are stored in
// the outer one; n_sets must be the count that was handed out with the array.
int QG_FACE_SET_array_f(int n_sets, QG_FACE_SET_t* sets) try {
    ExpectCount(__func__, n_sets, "the number of sets");
    if (!sets) return 0;
    for (int i = 0; i < n_sets; ++i) SM_free(sets[i].faces);
    SM_free(sets);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SHEET_trim_to_face_set(tag_t sheet, int n_faces, const tag_t* faces, int* n_pieces,
                              QG_FACE_SET_t** pieces) try {
    const char* fn = __func__;
    if (n_pieces) *n_pieces = 0;
    if (pieces) *pieces = nullptr;
    Entity& b = Expect(fn, sheet, QG_CLASS_body, "sheet");
    if (BodyType(b.shape) != QG_BODY_type_sheet)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, sheet);
    ExpectCount(fn, n_faces, "the number of faces");
    if (n_faces == 0)
        QG_RAISE(QG_ERROR_bad_count, "%s: no face of sheet %u is to stay; the sheet would vanish.", fn, sheet);
    ExpectPtr(fn, faces, "the face array");
    const TopTools_MapOfShape keep = ShapesInBody(fn, sheet, n_faces, faces, QG_CLASS_face);
    QG_TRY
    const BodyCache& c = Cache(b);
    // Removals are only noted in the loop; the sheet's shape is rebuilt once, by Apply, so the
    // indices of the cache stay valid while it runs.
    Handle(BRepTools_ReShape) rs = new BRepTools_ReShape;
    bool removed = false;
    for (int i = 1; i <= c.faces.Extent(); ++i)
        if (!keep.Contains(c.faces(i))) {
            rs->Remove(c.faces(i));
            removed = true;
        }
    // When all faces are kept the body is not replaced at all, and the call merely reports the
    // pieces it already has.
    if (removed) {
        TopoDS_Shape result = rs->Apply(b.shape);
        // Pieces that came apart are kept as separate members, so that the
        // body never holds a shell whose faces do not hang together.
        std::vector<TopoDS_Shape> parts = ConnectedPieces(result);
        if (parts.size() > 1) result = MakeCompound(parts);
        ReplaceBodyShape(sheet, result, rs->History());
    }
    // The cache is asked for again because c was taken before the trim. HandOutFaceSets looks the
    // indices up in the current face map, so the grouping has to use the same one.
    const BodyCache& after = Cache(At(sheet));
    // Pieces are the groups of what is left joined across any edge.
    HandOutFaceSets(sheet, FaceGroupsOf(after, [](const TopoDS_Shape&) { return true; }), n_pieces, pieces);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_imprint_planes(tag_t body, int n_planes, const tag_t* planes, double tolerance, int* n_new_edges,
                           tag_t** new_edges) try {
    const char* fn = __func__;
    Expect(fn, body, QG_CLASS_body, "body");
    ExpectCount(fn, n_planes, "the number of planes");
    if (n_planes > 0) ExpectPtr(fn, planes, "the plane array");
    std::vector<gp_Pln> plns;
    // The class check makes the cast to Geom_Plane valid. The planes are gathered in the order
    // given, so entry i of plns and tag i of the array passed to ImprintPlanes describe the same
    // plane.
    for (int i = 0; i < n_planes; ++i) {
        Entity& p = Expect(fn, planes[i], QG_CLASS_plane, "plane");
        plns.push_back(Handle(Geom_Plane)::DownCast(p.surf)->Pln());
    }
    const double tol = ToleranceOf(fn, tolerance);
    QG_TRY
    Tracker tracker(nullptr);
    std::vector<tag_t> made = plns.empty() ? std::vector<tag_t>()
                                           : ImprintPlanes(fn, body, plns, std::vector<tag_t>(planes, planes + n_planes),
                                                           tol, tracker);
    // The count output decides whether anything is handed out: without it the new edges are not
    // returned, even if new_edges is given.
    if (n_new_edges) HandOut(fn, made, n_new_edges, new_edges);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_GROUP_create_empty(tag_t body, int member_class, tag_t* group) try {
    const char* fn = __func__;
    Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, group, "the group output");
    if (member_class != QG_CLASS_face && member_class != QG_CLASS_edge)
        QG_RAISE(QG_ERROR_bad_value, "%s: a group holds faces or edges, not %ss.", fn, ClassName(member_class));
    // Entries of groups that died with QG_ENTITY_delete go before a new one comes.
    for (auto it = g_kernelGroups.begin(); it != g_kernelGroups.end();)
        it = Find(it->first) ? std::next(it) : g_kernelGroups.erase(it);
    tag_t made = Create(QG_CLASS_group);
    g_kernelGroups[made] = KernelGroupData{body, member_class, {}};
    *group = made;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_GROUP_add_entities(tag_t group, int n_entities, const tag_t* entities) try {
    const char* fn = __func__;
    KernelGroupData& g = ExpectGroup(fn, group);
    ExpectCount(fn, n_entities, "the number of entities");
    if (n_entities > 0) ExpectPtr(fn, entities, "the entity array");
    // Called for its checks alone; the returned map is dropped. A bad tag raises here, before the
    // group has changed.
    ShapesInBody(fn, g.body, n_entities, entities, g.memberClass);  // all are checked before one is added
    // Members keep the order in which they were first added, and repeats are passed over, also
    // within one call: adding 7, 9, 7 to a group that holds 9 leaves 9, 7.
    for (int i = 0; i < n_entities; ++i)
        if (std::find(g.members.begin(), g.members.end(), entities[i]) == g.members.end())
            g.members.push_back(entities[i]);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_GROUP_ask_entities(tag_t group, int* n_entities, tag_t** entities) try {
    const char* fn = __func__;
    KernelGroupData& g = ExpectGroup(fn, group);
    std::vector<tag_t> live;
    // Members are filtered when asked for, not when they die: a tag counts only while it still
    // names an entity of the group's class on the group's body. The stored list is left as it is,
    // so the count can be lower than the number added.
    for (tag_t m : g.members) {
        const Entity* e = Find(m);
        if (e && e->cls == g.memberClass && e->body == g.body) live.push_back(m);
    }
    HandOut(fn, live, n_entities, entities);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_GROUP_ask(tag_t group, tag_t* body, int* member_class) try {
    const KernelGroupData& g = ExpectGroup(__func__, group);
    if (body) *body = g.body;
    if (member_class) *member_class = g.memberClass;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
