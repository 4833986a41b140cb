// The kernel's bulletin board (vemo/kernel_bulletin.h).
//
// Sub-entity tags are handed out lazily, so a face an operation generated
// has no tag until someone asks for it. To keep the board exact without
// tagging every face of every body, a body on the board counts any face,
// edge or vertex that gets its first tag as new (see NoteSubTag): while the
// board is on, every in-place change first tags the old faces, edges and
// vertices of its body (TagAllSubEntities), so what is untagged afterwards
// can only have come from changes the board saw. Such a late tag is noted
// even while the board is off: the face is new all the same.
#include <unordered_map>
#include <unordered_set>

#include "kernel_internal.h"
#include "vemo/kernel_bulletin.h"

namespace Vemo {
namespace Kernel {
namespace {

struct Board {
    bool on = false;
    std::vector<QG_BULLETIN_entry_t> entries;  // event 0: created and deleted again
    std::unordered_map<tag_t, std::size_t> index;
    // What each operation made of an entity, one list per operation in their
    // order: the images as the operation gave them, the one that continues
    // the entity first (the entity itself when it kept its tag).
    std::unordered_map<tag_t, std::vector<std::vector<tag_t>>> images;
};

Board& board() {
    static Board* b = new Board;
    return *b;
}

bool Recorded(int cls) {
    return cls == QG_CLASS_body || cls == QG_CLASS_face || cls == QG_CLASS_edge || cls == QG_CLASS_vertex;
}

int Combine(int was, int now) {
    if (was == QG_BULLETIN_event_create) return now == QG_BULLETIN_event_delete ? 0 : was;
    // Tags are never reused, but undo brings deleted entities back under
    // their tags: one that was there before is changed, one made meanwhile
    // is new again.
    if (now == QG_BULLETIN_event_create) return was == QG_BULLETIN_event_delete ? QG_BULLETIN_event_change : now;
    if (was == QG_BULLETIN_event_delete || was == 0) return was;
    return now == QG_BULLETIN_event_delete ? now : was;
}

}  // namespace

bool BulletinOn() { return board().on; }

namespace {

void RecordEvent(tag_t tag, int cls, tag_t body, int event) {
    Board& b = board();
    if (!Recorded(cls)) return;
    auto it = b.index.find(tag);
    if (it == b.index.end()) {
        b.index.emplace(tag, b.entries.size());
        b.entries.push_back({tag, cls, event, body});
    } else {
        QG_BULLETIN_entry_t& e = b.entries[it->second];
        e.event = Combine(e.event, event);
    }
}

}  // namespace

void BulletinNote(tag_t tag, int cls, tag_t body, int event) {
    if (board().on) RecordEvent(tag, cls, body, event);
}

void BulletinImages(tag_t old, const std::vector<tag_t>& images) {
    Board& b = board();
    if (b.on && !images.empty() && !(images.size() == 1 && images.front() == old)) b.images[old].push_back(images);
}

void NoteSubTag(tag_t tag, int cls, tag_t body) {
    Board& b = board();
    if (b.entries.empty()) return;
    auto it = b.index.find(body);
    if (it == b.index.end()) return;
    int bodyEvent = b.entries[it->second].event;
    if (bodyEvent == QG_BULLETIN_event_create || bodyEvent == QG_BULLETIN_event_change)
        RecordEvent(tag, cls, body, QG_BULLETIN_event_create);
}

void TagAllSubEntities(tag_t body) {
    Entity& e = At(body);
    if (e.shape.IsNull()) return;
    BodyCache& c = Cache(e);
    for (int i = 1; i <= c.faces.Extent(); ++i) SubTag(body, QG_CLASS_face, c.faces(i));
    for (int i = 1; i <= c.edges.Extent(); ++i) SubTag(body, QG_CLASS_edge, c.edges(i));
    for (int i = 1; i <= c.vertices.Extent(); ++i) SubTag(body, QG_CLASS_vertex, c.vertices(i));
}

}  // namespace Kernel
}  // namespace Vemo

using namespace Vemo::Kernel;

int QG_BULLETIN_ask_status(int* status) try {
    ExpectPtr(__func__, status, "the status output");
    *status = board().on ? QG_BULLETIN_status_on : QG_BULLETIN_status_off;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BULLETIN_set_status(int status) try {
    if (status != QG_BULLETIN_status_on && status != QG_BULLETIN_status_off)
        QG_RAISE(QG_ERROR_bad_option, "%s: %d is no bulletin board status.", __func__, status);
    board().on = status == QG_BULLETIN_status_on;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BULLETIN_ask_entries(int* n_entries, QG_BULLETIN_entry_t** entries) try {
    ExpectPtr(__func__, n_entries, "the entry count output");
    Board& b = board();
    QG_TRY
    // Faces of new or changed bodies that nobody asked for yet get their tags
    // now, which puts them on the board as created.
    std::vector<tag_t> bodies;
    for (const QG_BULLETIN_entry_t& e : b.entries)
        if (e.entity_class == QG_CLASS_body &&
            (e.event == QG_BULLETIN_event_create || e.event == QG_BULLETIN_event_change) && Find(e.entity))
            bodies.push_back(e.entity);
    for (tag_t body : bodies) TagAllSubEntities(body);
    QG_CATCH
    std::vector<QG_BULLETIN_entry_t> live;
    for (const QG_BULLETIN_entry_t& e : b.entries)
        if (e.event) live.push_back(e);
    *n_entries = static_cast<int>(live.size());
    if (entries) *entries = HostArray(live);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// An entity, then what continues it (the first image of each operation,
// followed in turn), then the other pieces each operation made of it.
void CollectImages(const Board& b, tag_t t, std::unordered_set<tag_t>& seen, std::vector<tag_t>& out) {
    if (!seen.insert(t).second) return;
    if (Find(t)) out.push_back(t);
    auto it = b.images.find(t);
    if (it == b.images.end()) return;
    std::vector<tag_t> others;
    for (const std::vector<tag_t>& op : it->second)
        for (std::size_t i = 0; i < op.size(); ++i) {
            if (op[i] == t) continue;
            if (i == 0)
                CollectImages(b, op[i], seen, out);
            else
                others.push_back(op[i]);
        }
    for (tag_t o : others) CollectImages(b, o, seen, out);
}

}  // namespace

int QG_BULLETIN_ask_images(tag_t entity, int* n_images, tag_t** images) try {
    ExpectPtr(__func__, n_images, "the image count output");
    std::vector<tag_t> out;
    std::unordered_set<tag_t> seen;
    CollectImages(board(), entity, seen, out);
    *n_images = static_cast<int>(out.size());
    if (images) *images = HostArray(out);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BULLETIN_empty() try {
    board().entries.clear();
    board().index.clear();
    board().images.clear();
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
