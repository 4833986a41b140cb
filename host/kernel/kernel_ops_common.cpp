// Shared machinery of the modelling operations (see kernel_ops_internal.h).
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>

#include "kernel_ops_internal.h"
#include "vemo/kernel_check.h"

namespace Vemo {
namespace Kernel {

// A null `out` switches the tracker off: both Add overloads then store nothing and HandOut returns
// at once, so operations use a tracker without testing whether the caller wants tracking.
Tracker::Tracker(QG_TRACK_r_t* out) : out_(out) {}

void Tracker::Add(int track, const std::vector<tag_t>& originals, const std::vector<tag_t>& products) {
    if (out_) records_.push_back({track, originals, products});
}

// Merging works by old tag and only within one call, because `index` is local. For example,
// entries "7 deleted", "7 to {12}" and "7 to {12, 15}" end as one modify record, 7 to {12, 15}.
void Tracker::Add(const Track& track) {
    if (!out_) return;
    // One record per old entity: an entity that several parts of an
    // operation report (a face split over several result bodies) gathers
    // all its images, and an image anywhere outweighs a deletion elsewhere.
    std::map<tag_t, size_t> index;
    for (const TrackEntry& e : track) {
        if (e.kind == TrackEntry::UNCHANGED) continue;
        auto it = index.find(e.oldTag);
        if (it == index.end()) {
            // The position is kept rather than a pointer, since a later push_back may move the
            // records. It is read before the push, when the size equals the index the new record
            // will get.
            index[e.oldTag] = records_.size();
            if (e.kind == TrackEntry::DELETED)
                records_.push_back({QG_TRACK_delete, {e.oldTag}, {}});
            else
                records_.push_back({QG_TRACK_modify, {e.oldTag}, e.newTags});
            continue;
        }
        Record& r = records_[it->second];
        if (e.kind == TrackEntry::DELETED) continue;
        // An image arriving after a deletion turns the delete record into a modify record.
        // Together with the skip above, this makes the outcome independent of the order of the
        // entries.
        r.track = QG_TRACK_modify;
        for (tag_t t : e.newTags)
            if (std::find(r.products.begin(), r.products.end(), t) == r.products.end()) r.products.push_back(t);
    }
}

// Copies the records into arrays that the caller then owns and releases with QG_TRACK_r_f. It
// overwrites the output structure, so it belongs after the last Add.
void Tracker::HandOut() {
    if (!out_) return;
    out_->n_track_records = static_cast<int>(records_.size());
    out_->track_records = nullptr;
    // Without records the caller gets a count of 0 and a null pointer, and nothing is allocated.
    if (records_.empty()) return;
    auto* recs = static_cast<QG_TRACK_record_t*>(SM_alloc(records_.size() * sizeof(QG_TRACK_record_t)));
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        recs[i].track = r.track;
        recs[i].n_original_topols = static_cast<int>(r.originals.size());
        recs[i].original_topols = HostArray(r.originals);
        recs[i].n_product_topols = static_cast<int>(r.products.size());
        recs[i].product_topols = HostArray(r.products);
    }
    out_->track_records = recs;
}

// The shape has to be replaced first, because that call fills the track from which the tracker's
// records are built.
void CommitInPlace(tag_t body, const TopoDS_Shape& result, const Handle(BRepTools_History)& history,
                   QG_TRACK_r_t* tracking, QG_RESULT_r_t* results, int status) {
    Track track;
    ReplaceBodyShape(body, result, history, &track);
    Tracker tracker(tracking);
    tracker.Add(track);
    tracker.HandOut();
    SetResult(results, status);
}

// Unifies faces only, not edges, and only across the edges in `seams`: every other edge of the
// shape is put on the keep list. The seams must be edges of this very shape, as the map compares
// by identity and ignores orientation; an edge that merely coincides with one has no effect.
TopoDS_Shape MergeAcross(const TopoDS_Shape& shape, const TopTools_MapOfShape& seams,
                         Handle(BRepTools_History)& history) {
    ShapeUpgrade_UnifySameDomain unify(shape, Standard_False, Standard_True, Standard_False);
    TopTools_MapOfShape keep;
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_EDGE, all);
    for (int i = 1; i <= all.Extent(); ++i)
        if (!seams.Contains(all(i))) keep.Add(all(i));
    // The edges to keep must be set before Build, which would otherwise merge any neighbouring
    // faces lying on the same surface.
    unify.KeepShapes(keep);
    // Safe input mode makes the algorithm work on copies where it has to change something, so the
    // input shape stays as it was.
    unify.SetSafeInputMode(Standard_True);
    unify.Build();
    history = unify.History();
    return unify.Shape();
}

void SetResult(QG_RESULT_r_t* results, int status, const std::vector<tag_t>& topols) {
    if (!results) return;
    results->status = status;
    results->n_topols = static_cast<int>(topols.size());
    results->topols = HostArray(topols);
}

// The old pointers are overwritten, not freed, so that structures with uninitialised fields can be
// passed in. One that still holds arrays must first go through QG_TRACK_r_f or QG_RESULT_r_f.
void ClearOutputs(QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) {
    if (tracking) {
        tracking->n_track_records = 0;
        tracking->track_records = nullptr;
    }
    if (results) {
        results->status = 0;
        results->n_topols = 0;
        results->topols = nullptr;
    }
}

// Returns the tags in the order given. `other` is a body that already has a part in the operation
// and counts as seen: with `other` 5, both {3, 5} and {3, 3} raise.
std::vector<tag_t> ExpectBodies(const char* fn, int n, const tag_t* bodies, const char* what, tag_t other) {
    ExpectCount(fn, n, what);
    if (n > 0) ExpectPtr(fn, bodies, what);
    std::set<tag_t> seen;
    std::vector<tag_t> out;
    for (int i = 0; i < n; ++i) {
        Expect(fn, bodies[i], QG_CLASS_body, "body");
        if (bodies[i] == other || !seen.insert(bodies[i]).second)
            QG_RAISE(QG_ERROR_bad_value, "%s: body %u is given twice.", fn, bodies[i]);
        out.push_back(bodies[i]);
    }
    return out;
}

bool IsValid(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return false;
    // The flag asks for geometric checks as well, such as wires that cross themselves, and not
    // just for consistent topology.
    BRepCheck_Analyzer check(shape, Standard_True);
    return check.IsValid() == Standard_True;
}

namespace {

// The repair's history from the shape fixing's record of replacements. The
// record's own history misses shapes that were replaced only as a part of a
// rebuilt parent; asking the record for each shape's final value finds those
// too.
Handle(BRepTools_History) HealingHistory(const TopoDS_Shape& before, const TopoDS_Shape& after,
                                         const Handle(ShapeBuild_ReShape)& context) {
    Handle(BRepTools_History) h = new BRepTools_History;
    Handle(BRepTools_History) recorded = context->History();
    TopTools_IndexedMapOfShape old = SubShapes(before), now = SubShapes(after);
    for (int i = 1; i <= old.Extent(); ++i) {
        const TopoDS_Shape& s = old(i);
        // A shape that survived the repair needs no entry, since Follow passes on whatever a
        // history does not mention.
        if (now.Contains(s)) continue;
        TopTools_MapOfShape added;
        // Accepts an image only if it is in the repaired shape and of the same kind as the source,
        // and only once. The map's own copy is stored, so the image has the orientation found
        // there.
        auto add = [&](const TopoDS_Shape& image) {
            int k = now.FindIndex(image);
            if (k > 0 && image.ShapeType() == s.ShapeType() && added.Add(now(k))) h->AddModified(s, now(k));
        };
        for (TopTools_ListIteratorOfListOfShape it(recorded->Modified(s)); it.More(); it.Next()) add(it.Value());
        if (added.IsEmpty()) {
            // The final value may be of another kind than the source: an edge replaced by a wire
            // of two edges gets both edges as images. If no image is found, no entry is made, and
            // Follow later drops the shape because it is absent from the result.
            TopoDS_Shape value = context->Value(s);
            if (!value.IsNull())
                for (TopExp_Explorer ex(value, s.ShapeType()); ex.More(); ex.Next()) add(ex.Current());
        }
    }
    return h;
}

}  // namespace

// Returns the shape itself if it is valid, otherwise a repaired one, and raises `code` if neither
// passes the check. `healing` stays null unless a repair took place; Follow skips a null step, so
// callers can put it in a list of steps untested.
TopoDS_Shape ValidOrHealed(const char* fn, const TopoDS_Shape& shape, int code, const char* what, bool* repaired,
                           Handle(BRepTools_History)& healing) {
    if (repaired) *repaired = false;
    healing.Nullify();
    // An operation that gave no shape at all has nothing to heal.
    if (shape.IsNull()) QG_RAISE(code, "%s: %s is empty.", fn, what);
    if (IsValid(shape)) return shape;
    Handle(ShapeFix_Shape) fix = new ShapeFix_Shape(shape);
    fix->SetPrecision(LinearPrecision());
    fix->Perform();
    TopoDS_Shape healed = fix->Shape();
    if (!IsValid(healed)) QG_RAISE(code, "%s: %s is not a valid body and cannot be healed.", fn, what);
    if (repaired) *repaired = true;
    // The history is read from the fixer's own context, which holds the replacements made during
    // Perform.
    healing = HealingHistory(shape, healed, fix->Context());
    return healed;
}

// Both paths give a history from `before` to the final shape; with no repair the operation's own
// history already is that.
Handle(BRepTools_History) ThenHealing(const Handle(BRepTools_History)& operation,
                                      const Handle(BRepTools_History)& healing, const TopoDS_Shape& before,
                                      const TopoDS_Shape& after) {
    if (healing.IsNull()) return operation;
    return Compose({operation, healing}, before, after);
}

// Traces one shape through the steps in order and returns its images in the result. If step one
// turns A into B and C, and step two turns C into D, A gives {B, D}. Only modifications are
// followed; shapes generated from A are not reported.
std::vector<TopoDS_Shape> Follow(const std::vector<Handle(BRepTools_History)>& steps, const TopoDS_Shape& shape,
                                 const TopTools_IndexedMapOfShape& result) {
    std::vector<TopoDS_Shape> current{shape};
    for (const Handle(BRepTools_History)& h : steps) {
        if (h.IsNull()) continue;
        std::vector<TopoDS_Shape> next;
        for (const TopoDS_Shape& s : current) {
            if (h->IsRemoved(s)) continue;
            const TopTools_ListOfShape& mod = h->Modified(s);
            // No entry means the step left the shape alone, so it goes on to the next step as it
            // is.
            if (mod.IsEmpty()) {
                next.push_back(s);
                continue;
            }
            for (TopTools_ListIteratorOfListOfShape it(mod); it.More(); it.Next()) next.push_back(it.Value());
        }
        current.swap(next);
    }
    std::vector<TopoDS_Shape> out;
    TopTools_MapOfShape seen;
    for (const TopoDS_Shape& s : current) {
        // Histories may name intermediate shapes that did not reach the result, so those are
        // dropped here. Images reached by two routes are returned once, with the orientation they
        // have in the result map.
        int i = result.FindIndex(s);
        if (i > 0 && seen.Add(s)) out.push_back(result(i));
    }
    return out;
}

// Indices start at 1 and run through the faces, then the edges, then the vertices. A sub-shape
// shared by several parents appears once, whatever its orientations.
TopTools_IndexedMapOfShape SubShapes(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(shape, TopAbs_FACE, m);
    TopExp::MapShapes(shape, TopAbs_EDGE, m);
    TopExp::MapShapes(shape, TopAbs_VERTEX, m);
    return m;
}

// Flattens several steps into one history from `before` to `after`. A shape without an image gets
// no entry and is not marked as removed, so a reader has to check whether it still exists in
// `after`.
Handle(BRepTools_History) Compose(const std::vector<Handle(BRepTools_History)>& steps, const TopoDS_Shape& before,
                                  const TopoDS_Shape& after) {
    Handle(BRepTools_History) h = new BRepTools_History;
    TopTools_IndexedMapOfShape old = SubShapes(before), now = SubShapes(after);
    for (int i = 1; i <= old.Extent(); ++i)
        for (const TopoDS_Shape& img : Follow(steps, old(i), now))
            if (!img.IsSame(old(i))) h->AddModified(old(i), img);
    return h;
}

// Flattens nested compounds depth first: a compound of a solid and a compound of a face and an
// edge gives solid, face, edge. The iterator applies each compound's location and orientation to
// its members, so they keep their place in space. A null shape gives an empty list.
std::vector<TopoDS_Shape> Members(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> out;
    if (shape.IsNull()) return out;
    if (shape.ShapeType() != TopAbs_COMPOUND) {
        out.push_back(shape);
        return out;
    }
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
        std::vector<TopoDS_Shape> inner = Members(it.Value());
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

// The members are shared with the compound, not copied. An empty list gives an empty compound,
// which is not a null shape.
TopoDS_Compound MakeCompound(const std::vector<TopoDS_Shape>& shapes) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    for (const TopoDS_Shape& s : shapes) b.Add(c, s);
    return c;
}

// An edge on a planar face may lack a stored parameter curve, as Open CASCADE can derive it from
// the plane. This stores the curves in the edges themselves, so the shape changes in place despite
// the const reference.
void StorePlaneCurves(const TopoDS_Shape& shape) {
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(ex.Current());
        if (BRepAdaptor_Surface(face, Standard_False).GetType() != GeomAbs_Plane) continue;
        TopTools_ListOfShape edges;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) edges.Append(e.Current());
        BRepLib::BuildPCurveForEdgesOnPlane(edges, face);
    }
}

namespace {

// Groups the members of one dimension that share a sub-shape of `link`
// kind (faces by edges, edges by vertices), keeping the members' order.
std::vector<std::vector<TopoDS_Shape>> Groups(const std::vector<TopoDS_Shape>& members, TopAbs_ShapeEnum link) {
    // A union-find over member indices: `parent` leads from each member to its group's root, and
    // `root` shortens the path as it climbs.
    std::vector<int> parent(members.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    TopTools_IndexedMapOfShape links;
    std::vector<int> firstUser;  // per link: the first member that uses it
    for (size_t i = 0; i < members.size(); ++i)
        for (TopExp_Explorer ex(members[i], link); ex.More(); ex.Next()) {
            // Add returns the old index for a known link and the next free one for a new link, so
            // an index beyond `firstUser` marks a first use. With members 0 {a, b}, 1 {c} and 2
            // {b, c}, link b joins 2 to 0, then c joins that group to 1, leaving one group of
            // three.
            int k = links.Add(ex.Current());
            if (k > static_cast<int>(firstUser.size()))
                firstUser.push_back(static_cast<int>(i));
            else
                parent[root(static_cast<int>(i))] = root(firstUser[k - 1]);
        }
    std::vector<std::vector<TopoDS_Shape>> out;
    std::vector<int> slot(members.size(), -1);
    for (size_t i = 0; i < members.size(); ++i) {
        int r = root(static_cast<int>(i));
        // A group gets its place when its first member comes up, so groups are ordered by first
        // member even if the root is a later one.
        if (slot[r] < 0) {
            slot[r] = static_cast<int>(out.size());
            out.emplace_back();
        }
        out[slot[r]].push_back(members[i]);
    }
    return out;
}

}  // namespace

// Solids and free vertices pass straight through, while faces and edges are pooled over all
// members and regrouped at the end. Connection means sharing the same edge or vertex; faces that
// only touch along coinciding edges stay apart.
std::vector<TopoDS_Shape> ConnectedPieces(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> out, faces, edges;
    BRep_Builder b;
    for (const TopoDS_Shape& m : Members(shape)) {
        switch (m.ShapeType()) {
            case TopAbs_COMPSOLID:
                // A compsolid is split into its solids even where these share faces.
                for (TopExp_Explorer ex(m, TopAbs_SOLID); ex.More(); ex.Next()) out.push_back(ex.Current());
                break;
            case TopAbs_SOLID: out.push_back(m); break;
            case TopAbs_SHELL:
                // Existing shells are taken apart, so one with two separate parts gives two
                // pieces, and shells that share an edge become one.
                for (TopoDS_Iterator it(m); it.More(); it.Next()) faces.push_back(it.Value());
                break;
            case TopAbs_FACE: faces.push_back(m); break;
            case TopAbs_WIRE:
                for (TopoDS_Iterator it(m); it.More(); it.Next()) edges.push_back(it.Value());
                break;
            case TopAbs_EDGE: edges.push_back(m); break;
            case TopAbs_VERTEX: out.push_back(m); break;
            default: break;
        }
    }
    for (auto& group : Groups(faces, TopAbs_EDGE)) {
        // A lone face stays a face, whereas a single edge is still wrapped in a wire below.
        if (group.size() == 1) {
            out.push_back(group.front());
            continue;
        }
        TopoDS_Shell shell;
        b.MakeShell(shell);
        for (const TopoDS_Shape& f : group) b.Add(shell, f);
        out.push_back(shell);
    }
    for (auto& group : Groups(edges, TopAbs_VERTEX)) {
        TopoDS_Wire wire;
        b.MakeWire(wire);
        for (const TopoDS_Shape& e : group) b.Add(wire, e);
        // A newly made wire is not flagged as closed; the flag is set from whether its edges leave
        // any free end vertex.
        wire.Closed(BRep_Tool::IsClosed(wire));
        out.push_back(wire);
    }
    return out;
}

}  // namespace Kernel
}  // namespace Vemo

using namespace Vemo::Kernel;

// The inner arrays go first, as they are reached only through the record array. The structure must
// have been cleared or filled by an operation, since the loop trusts its count; afterwards it is
// empty and can be used again.
int QG_TRACK_r_f(QG_TRACK_r_t* tracking) try {
    ExpectPtr(__func__, tracking, "the tracking record");
    for (int i = 0; i < tracking->n_track_records; ++i) {
        SM_free(tracking->track_records[i].original_topols);
        SM_free(tracking->track_records[i].product_topols);
    }
    SM_free(tracking->track_records);
    tracking->n_track_records = 0;
    tracking->track_records = nullptr;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_RESULT_r_f(QG_RESULT_r_t* results) try {
    ExpectPtr(__func__, results, "the result record");
    SM_free(results->topols);
    results->status = 0;
    results->n_topols = 0;
    results->topols = nullptr;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// An invalid body is an answer, not an error: `valid` becomes 0 and the call returns normally. It
// raises only when an argument is wrong or the check itself fails.
int QG_BODY_check(tag_t body, logical* valid) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, valid, "the result");
    *valid = IsValid(b.shape) ? 1 : 0;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
