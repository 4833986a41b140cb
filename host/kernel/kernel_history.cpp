// Carrying tags and attributes through operations (see kernel_history.h).
#include "kernel_history.h"

#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <map>
#include <set>

#include "vemo/kernel_bulletin.h"

namespace Vemo {
namespace Kernel {

namespace {

// Gives null for a class the cache has no map for, such as loops and fins. CarryFromBodies uses
// the result without a null check once HasHistory has said yes, so a class added there needs a
// case here too.
const TopTools_IndexedMapOfShape* MapFor(BodyCache& c, int cls) {
    switch (cls) {
        case QG_CLASS_face: return &c.faces;
        case QG_CLASS_edge: return &c.edges;
        case QG_CLASS_vertex: return &c.vertices;
        case QG_CLASS_shell: return &c.shells;
        default: return nullptr;
    }
}

// BRepTools_History follows faces, edges and vertices but not shells, so a shell keeps its tag
// only when the very same shell is found in the new body.
bool HasHistory(int cls) { return cls == QG_CLASS_face || cls == QG_CLASS_edge || cls == QG_CLASS_vertex; }

// The images of an old sub-shape that are present in the new body, oriented
// as the new body uses them.
std::vector<TopoDS_Shape> Images(const TopoDS_Shape& old, const TopTools_IndexedMapOfShape& map,
                                 const Handle(BRepTools_History)& history) {
    std::vector<TopoDS_Shape> out;
    if (history.IsNull()) return out;
    // Modified gives nothing for a shape the operation left alone, so callers look for the old
    // shape itself in the map first. An image missing from the map is not part of the new body and
    // is dropped. FindIndex ignores orientation; map(idx) returns the shape as the new body
    // orients it.
    for (TopTools_ListIteratorOfListOfShape it(history->Modified(old)); it.More(); it.Next()) {
        int idx = map.FindIndex(it.Value());
        if (idx > 0) out.push_back(map(idx));
    }
    return out;
}

// A loop or fin survives when its face is untouched and still uses it; its
// stored shapes take the new body's orientation.
bool Relocate(Entity& e, BodyCache& c) {
    int fi = c.faces.FindIndex(e.face);
    if (fi == 0) return false;
    TopoDS_Shape face = c.faces(fi);
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
        const TopoDS_Shape& wire = w.Value();
        if (e.cls == QG_CLASS_loop) {
            if (wire.IsSame(e.shape)) {
                e.shape = wire;
                e.face = face;
                return true;
            }
            continue;
        }
        if (!wire.IsSame(e.wire)) continue;
        for (TopoDS_Iterator ed(wire); ed.More(); ed.Next()) {
            // A seam edge lies twice in the same wire, once forward and once reversed. IsSame
            // ignores orientation and would match both, so the orientation decides which of the
            // two fins this is.
            if (ed.Value().IsSame(e.shape) && ed.Value().Orientation() == e.shape.Orientation()) {
                e.shape = ed.Value();
                e.wire = wire;
                e.face = face;
                return true;
            }
        }
    }
    return false;
}

// Finds the entry of an old entity or adds one; `kind` counts only when the entry is added. The
// reference points into the track's vector, or to the shared scratch entry when no track is kept,
// so use it before the next call.
TrackEntry& EntryFor(Track* track, std::map<tag_t, size_t>& index, tag_t old, TrackEntry::Kind kind) {
    static TrackEntry scratch;
    if (!track) {
        scratch = TrackEntry();
        return scratch;
    }
    auto it = index.find(old);
    if (it != index.end()) return (*track)[it->second];
    index[old] = track->size();
    track->push_back(TrackEntry());
    track->back().oldTag = old;
    track->back().kind = kind;
    return track->back();
}

// While the bulletin board is on it learns what the operation made of each
// entity (the track entries from `first` on); a track is kept for that when
// the caller wants none.
Track* TrackForBoard(Track* track, Track& local) { return track || !BulletinOn() ? track : &local; }
void NoteImages(const Track* track, std::size_t first) {
    if (!track) return;
    for (std::size_t i = first; i < track->size(); ++i)
        if ((*track)[i].kind == TrackEntry::MODIFIED) BulletinImages((*track)[i].oldTag, (*track)[i].newTags);
}

// Returns a copy, so the caller may clear and refill subTags while going through it. Sorting by
// tag puts the lowest tag first among the sources of a merged image, and the first source is the
// one whose tag or attributes are passed on.
std::vector<std::pair<tag_t, int>> TaggedSubEntities(Entity& body) {
    std::vector<std::pair<tag_t, int>> out;
    for (auto& kv : body.bodyData->subTags) out.push_back({kv.second, kv.first.cls});
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Works in two passes. The first settles the old entities that are still present and gathers the
// images of the others; the second hands tags to the images. Survivors must all be in subTags
// before the second pass, which looks there to see whether an image already has an owner.
void ReplaceBodyShape(tag_t bodyTag, const TopoDS_Shape& newShape, const Handle(BRepTools_History)& history,
                      Track* track) {
    Track local;
    track = TrackForBoard(track, local);
    const std::size_t first = track ? track->size() : 0;
    // Tagging everything first gives a tag to report to entities that had none yet. It has to
    // happen while the body still has its old shape and before the list of old tags is taken.
    if (BulletinOn()) {
        TagAllSubEntities(bodyTag);
        BulletinNote(bodyTag, QG_CLASS_body, bodyTag, QG_BULLETIN_event_change);
    }
    NoteBodyChange(bodyTag);
    NoteBodyRevised(bodyTag);
    Entity& body = At(bodyTag);
    std::vector<std::pair<tag_t, int>> old = TaggedSubEntities(body);
    // A boolean hands its result out as a compound even when it holds one
    // solid; the body is that solid (its sub-shapes are the same shapes).
    TopoDS_Shape shape = newShape;
    while (!shape.IsNull() && shape.ShapeType() == TopAbs_COMPOUND && shape.NbChildren() == 1) {
        TopoDS_Iterator it(shape);
        shape = it.Value();
    }
    // A compound around a single shell does not unwrap to a solid, so the body then takes newShape
    // as given, compound included.
    body.shape = !shape.IsNull() && shape.ShapeType() == TopAbs_SOLID ? shape : newShape;
    // Reset before the Cache call below, whose maps are read as those of the new shape from there
    // on.
    body.bodyData->cache.valid = false;
    body.bodyData->cache.facesValid = false;
    body.bodyData->boxedShape.Nullify();
    auto& subTags = body.bodyData->subTags;
    subTags.clear();
    BodyCache& c = Cache(body);

    std::map<tag_t, size_t> trackIndex;
    std::vector<tag_t> dying;
    // Images in the order first met, each with the old entities it came from.
    TopTools_IndexedMapOfShape imageIndex;
    std::vector<std::vector<tag_t>> imageSources;
    std::vector<int> imageClass;

    for (auto& [tag, cls] : old) {
        Entity& e = At(tag);
        // Loops and fins are matched through their face: their key includes it, and the history
        // does not follow them.
        if (cls == QG_CLASS_loop || cls == QG_CLASS_fin) {
            if (Relocate(e, c)) {
                subTags.emplace(MakeKey(cls, e.shape, e.face), tag);
                EntryFor(track, trackIndex, tag, TrackEntry::UNCHANGED).newTags.push_back(tag);
            } else {
                dying.push_back(tag);
                EntryFor(track, trackIndex, tag, TrackEntry::DELETED);
            }
            continue;
        }
        const TopTools_IndexedMapOfShape* map = MapFor(c, cls);
        int idx = map ? map->FindIndex(e.shape) : 0;
        if (idx > 0) {
            e.shape = (*map)(idx);
            subTags.emplace(MakeKey(cls, e.shape, TopoDS_Shape()), tag);
            EntryFor(track, trackIndex, tag, TrackEntry::UNCHANGED).newTags.push_back(tag);
            continue;
        }
        std::vector<TopoDS_Shape> images;
        if (map && HasHistory(cls)) images = Images(e.shape, *map, history);
        if (images.empty()) {
            dying.push_back(tag);
            EntryFor(track, trackIndex, tag, TrackEntry::DELETED);
            continue;
        }
        for (const TopoDS_Shape& img : images) {
            // Add returns the old index for a shape it already holds, so an index beyond
            // imageSources marks a new image. If faces 5 and 7 both became F, 5 adds F as index 1
            // while the list is empty and opens a slot; 7 gets index 1 again, and the slot becomes
            // {5, 7}.
            int i = imageIndex.Add(img);
            if (i > static_cast<int>(imageSources.size())) {
                imageSources.emplace_back();
                imageClass.push_back(cls);
            }
            imageSources[i - 1].push_back(tag);
        }
    }

    // Old tags already given to an image. If face 5 is split into A and B, A keeps 5 and B gets a
    // new tag, say 20; the entry for 5 then lists 5 and 20. If 5 and 7 merge into F, F keeps 5,
    // both entries list 5, and 7 dies below.
    std::set<tag_t> taken;
    for (int i = 1; i <= imageIndex.Extent(); ++i) {
        const TopoDS_Shape& img = imageIndex(i);
        int cls = imageClass[i - 1];
        std::vector<tag_t>& sources = imageSources[i - 1];
        SubKey key = MakeKey(cls, img, TopoDS_Shape());
        tag_t newTag = NULL_TAG;
        auto existing = subTags.find(key);
        if (existing != subTags.end()) {
            // Merged into an entity that survived untouched: it keeps its own.
            newTag = existing->second;
        } else if (!taken.count(sources.front())) {
            newTag = sources.front();
            taken.insert(newTag);
            Entity& e = At(newTag);
            e.shape = img;
            RefreshGeometry(e);
            subTags.emplace(key, newTag);
            BulletinNote(newTag, cls, bodyTag, QG_BULLETIN_event_change);
        } else {
            // A further piece of a split entity: a new tag with a copy.
            newTag = Create(cls);
            Entity& e = At(newTag);
            e.body = bodyTag;
            e.shape = img;
            subTags.emplace(key, newTag);
            BulletinNote(newTag, cls, bodyTag, QG_BULLETIN_event_create);
            CopyAttribs(sources.front(), newTag);
        }
        for (tag_t s : sources) EntryFor(track, trackIndex, s, TrackEntry::MODIFIED).newTags.push_back(newTag);
    }
    for (auto& sources : imageSources)
        for (tag_t s : sources)
            if (!taken.count(s)) dying.push_back(s);
    // A source with several images can be listed once for each, so duplicates are removed and each
    // tag is killed once.
    std::sort(dying.begin(), dying.end());
    dying.erase(std::unique(dying.begin(), dying.end()), dying.end());
    for (tag_t t : dying) Kill(t);
    NoteImages(track, first);
}

// The body's own attributes are copied separately from those of its sub-entities, and not at all
// when there is no source or the first one no longer exists.
tag_t CreateDerivedBody(const TopoDS_Shape& newShape, const std::vector<tag_t>& sources,
                        const Handle(BRepTools_History)& history, Track* track) {
    tag_t bodyTag = CreateBody(newShape);
    CarryFromBodies(bodyTag, sources, history, track);
    if (!sources.empty() && Find(sources.front())) CopyAttribs(sources.front(), bodyTag);
    return bodyTag;
}

// The source entities keep their tags and shapes; the images are tagged in the target body.
// Sources are taken in the given order and their entities by tag, so the first to reach an
// untagged image gives it its attributes.
void CarryFromBodies(tag_t bodyTag, const std::vector<tag_t>& sources, const Handle(BRepTools_History)& history,
                     Track* track) {
    Track local;
    track = TrackForBoard(track, local);
    const std::size_t first = track ? track->size() : 0;
    NoteBodyChange(bodyTag);
    BodyCache& c = Cache(At(bodyTag));
    std::map<tag_t, size_t> trackIndex;
    for (tag_t src : sources) {
        Entity* sb = Find(src);
        if (!sb || sb->cls != QG_CLASS_body || src == bodyTag) continue;
        for (auto& [tag, cls] : TaggedSubEntities(*sb)) {
            if (!HasHistory(cls)) continue;
            const TopTools_IndexedMapOfShape* map = MapFor(c, cls);
            Entity& e = At(tag);
            std::vector<TopoDS_Shape> images;
            // An untouched shape counts as its own image, yet its entry is MODIFIED, because it
            // goes by another tag in this body.
            int idx = map->FindIndex(e.shape);
            if (idx > 0)
                images.push_back((*map)(idx));
            else
                images = Images(e.shape, *map, history);
            TrackEntry& entry =
                EntryFor(track, trackIndex, tag, images.empty() ? TrackEntry::DELETED : TrackEntry::MODIFIED);
            for (const TopoDS_Shape& img : images) {
                // An image that already has a tag keeps its own attributes
                // (merged entities keep the first one's).
                tag_t newTag = FindSubTag(bodyTag, cls, img);
                if (!newTag) {
                    newTag = SubTag(bodyTag, cls, img);
                    CopyAttribs(tag, newTag);
                }
                entry.newTags.push_back(newTag);
            }
        }
    }
    NoteImages(track, first);
}

void CarryGenerated(tag_t source, tag_t product) {
    Entity* src = Find(source);
    Entity* dst = Find(product);
    // The link is reported even when the source has no attributes to copy.
    if (src && dst) BulletinImages(source, {product});
    if (!src || !dst || src->attribs.empty()) return;
    std::vector<tag_t> list = src->attribs;
    for (tag_t a : list) {
        const AttribData& data = *At(a).attrib;
        const AttdefData& def = *At(data.attdef).attdef;
        // One matching owner type is enough; a definition that lists none is not carried.
        bool allowed = false;
        for (int t : def.ownerTypes)
            if (IsKindOf(dst->cls, t)) allowed = true;
        if (allowed) AttachAttrib(product, data.attdef, data);
    }
}

}  // namespace Kernel
}  // namespace Vemo
