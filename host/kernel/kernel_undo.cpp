// Kernel changes under the host's undo marks.
//
// The kernel is a participant of the object manager's undo log: its records
// sit in the log among the objects' records, so that one undo restores
// objects and bodies together, newest change first. Open CASCADE shapes are
// immutable handles, so keeping a body's state costs no geometry: before the
// body's first change in an epoch its record copies the entities that make it
// up (the body, its tagged faces, edges, vertices, loops, fins and shells,
// their curves, surfaces and points, and the attributes on all of them), each
// holding its shape by handle. Undo puts exactly those entities back under
// their tags and drops whatever the body held instead; the body's
// sub-entity table is rebuilt from them and its lookup maps are rebuilt when
// next asked for.
//
// A body made after the mark is recorded as new and deleted by undo; a
// deleted body is recorded like a changed one and comes back. Attribute
// definitions made after the mark are deleted by undo, deleted ones come back
// with the attributes they had (those on bodies through the bodies' own
// records when these are older).
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "kernel_internal.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/om_undo.h"

namespace Vemo {
namespace Kernel {

namespace {

enum RecordKind { BODY_STATE, BODY_CREATED, ATTDEF_CREATED, ATTDEF_DELETED };

struct Saved {
    tag_t tag;
    std::unique_ptr<Entity> entity;
};

struct UndoRecord {
    RecordKind kind;
    tag_t tag;                   // the body or definition
    std::vector<Saved> entities;  // BODY_STATE, ATTDEF_DELETED
};

struct UndoRecords {
    std::unordered_map<std::uint64_t, UndoRecord> byNumber;
    std::uint64_t next = 1;
};

UndoRecords& records() {
    static UndoRecords* r = new UndoRecords;  // outlives exit actions of unloading libraries
    return *r;
}

std::unique_ptr<Entity> CloneEntity(const Entity& e) {
    std::unique_ptr<Entity> c(new Entity);
    c->cls = e.cls;
    c->body = e.body;
    c->shape = e.shape;
    c->face = e.face;
    c->wire = e.wire;
    c->geom = e.geom;
    c->owner = e.owner;
    c->curve = e.curve;
    c->paramLo = e.paramLo;
    c->paramHi = e.paramHi;
    c->paramSlack = e.paramSlack;
    c->periodic = e.periodic;
    c->surf = e.surf;
    c->point = e.point;
    c->trsf = e.trsf;
    c->general = e.general;
    c->gtrsf = e.gtrsf;
    c->attribs = e.attribs;
    if (e.attdef) c->attdef.reset(new AttdefData(*e.attdef));
    if (e.attrib) c->attrib.reset(new AttribData(*e.attrib));
    if (e.bodyData) {
        // The sub-entity table is rebuilt from the entities on undo, and the
        // lookup maps when next asked for.
        c->bodyData.reset(new BodyData);
        c->bodyData->chamfers = e.bodyData->chamfers;
        c->bodyData->undoEpoch = e.bodyData->undoEpoch;
    }
    return c;
}

// The live entities that make up a body: the body, its tagged sub-entities,
// their geometry and the attributes on all of them.
std::vector<tag_t> BodyMembers(tag_t body) {
    std::vector<tag_t> out;
    auto add = [&out](tag_t t) {
        Entity* e = Find(t);
        if (!e) return;
        out.push_back(t);
        out.insert(out.end(), e->attribs.begin(), e->attribs.end());
        if (Entity* g = Find(e->geom)) {
            out.push_back(e->geom);
            out.insert(out.end(), g->attribs.begin(), g->attribs.end());
        }
    };
    add(body);
    for (auto& kv : At(body).bodyData->subTags) add(kv.second);
    return out;
}

void InsertSorted(std::vector<tag_t>& v, tag_t t) {
    auto at = std::lower_bound(v.begin(), v.end(), t);
    if (at == v.end() || *at != t) v.insert(at, t);
}

void RemoveFromAttdef(tag_t attrib, tag_t attdef) {
    if (Entity* d = Find(attdef)) d->attdef->attribs.erase(attrib);
}

int Participant();

void Log(UndoRecord record) {
    UndoRecords& r = records();
    std::uint64_t number = r.next++;
    r.byNumber.emplace(number, std::move(record));
    try {
        OM::OM_log_undo_record(Participant(), number);
    } catch (...) {
        r.byNumber.erase(number);
        throw;
    }
}

bool IsLive(tag_t tag, int cls) {
    Entity* e = Find(tag);
    return e && e->cls == cls;
}

// Gives a body back the entities of its record, noting on the bulletin board
// what undo deletes, brings back or changes.
void RestoreBody(UndoRecord& r) {
    NoteBodyRevised(r.tag);
    std::unordered_map<tag_t, TopoDS_Shape> current;
    if (IsLive(r.tag, QG_CLASS_body))
        for (tag_t t : BodyMembers(r.tag)) current.emplace(t, At(t).shape);
    if (BulletinOn()) {
        std::unordered_set<tag_t> saved;
        for (const Saved& s : r.entities) {
            saved.insert(s.tag);
            auto now = current.find(s.tag);
            int event = now == current.end() ? QG_BULLETIN_event_create
                        : s.tag == r.tag || !now->second.IsEqual(s.entity->shape) ? QG_BULLETIN_event_change
                                                                                  : 0;
            if (event) BulletinNote(s.tag, s.entity->cls, s.entity->body, event);
        }
        for (auto& [t, shape] : current)
            if (!saved.count(t)) BulletinNote(t, At(t).cls, At(t).body, QG_BULLETIN_event_delete);
    }
    for (auto& kv : current) {
        Entity& e = At(kv.first);
        if (e.cls == QG_CLASS_attrib) RemoveFromAttdef(kv.first, e.attrib->attdef);
        g_entities[kv.first].reset();
    }
    for (Saved& s : r.entities) {
        if (s.entity->cls == QG_CLASS_attrib)
            if (Entity* d = Find(s.entity->attrib->attdef)) d->attdef->attribs.insert(s.tag);
        g_entities[s.tag] = std::move(s.entity);
    }
    NoteRootEntity(r.tag);
    BodyData& data = *At(r.tag).bodyData;
    for (const Saved& s : r.entities) {
        const Entity& e = At(s.tag);
        if (IsKindOf(e.cls, QG_CLASS_topol) && e.cls != QG_CLASS_body)
            data.subTags.emplace(MakeKey(e.cls, e.shape, e.face), s.tag);
    }
}

// Brings a deleted definition back under its tag and name, with those of its
// attributes whose owners are live (an older record of a body brings back
// the others).
void RestoreAttdef(UndoRecord& r) {
    Saved& def = r.entities.front();
    std::set<tag_t> back;
    for (std::size_t i = 1; i < r.entities.size(); ++i) {
        Saved& s = r.entities[i];
        Entity* owner = Find(s.entity->attrib->owner);
        if (!owner) continue;
        InsertSorted(owner->attribs, s.tag);
        g_entities[s.tag] = std::move(s.entity);
        back.insert(s.tag);
    }
    def.entity->attdef->attribs = std::move(back);
    g_entities[def.tag] = std::move(def.entity);
    BindAttdefName(def.tag);
}

void Undo(std::uint64_t number) {
    auto it = records().byNumber.find(number);
    if (it == records().byNumber.end()) return;
    UndoRecord& r = it->second;
    switch (r.kind) {
        case BODY_STATE: RestoreBody(r); break;
        case BODY_CREATED:
            if (IsLive(r.tag, QG_CLASS_body)) Kill(r.tag);
            break;
        case ATTDEF_CREATED:
            if (IsLive(r.tag, QG_CLASS_attdef)) Kill(r.tag);
            break;
        case ATTDEF_DELETED: RestoreAttdef(r); break;
    }
    records().byNumber.erase(it);
}

void Discard(std::uint64_t number) { records().byNumber.erase(number); }

int Participant() {
    static const int id = [] {
        OM::UndoParticipant p;
        p.undo = &Undo;
        p.discard = &Discard;
        return OM::OM_register_undo_participant(p);
    }();
    return id;
}

}  // namespace

void NoteBodyChange(tag_t body) {
    std::uint32_t epoch = OM::OM_ask_undo_epoch();
    if (!epoch) return;
    Entity* b = Find(body);
    if (!b || b->cls != QG_CLASS_body || b->bodyData->undoEpoch == epoch) return;
    // With the board on, every face, edge and vertex gets its tag first, so
    // that undo gives them back under the tags the board has seen.
    if (BulletinOn()) TagAllSubEntities(body);
    UndoRecord r{BODY_STATE, body, {}};
    std::vector<tag_t> members = BodyMembers(body);
    r.entities.reserve(members.size());
    for (tag_t t : members) r.entities.push_back(Saved{t, CloneEntity(At(t))});
    Log(std::move(r));
    b->bodyData->undoEpoch = epoch;
}

void NoteEntityChange(tag_t entity) {
    if (!OM::OM_ask_undo_epoch()) return;
    Entity* e = Find(entity);
    if (e && e->cls == QG_CLASS_attrib) e = Find(e->attrib->owner);
    if (e && e->owner != NULL_TAG) e = Find(e->owner);  // geometry of a topology
    if (e && IsKindOf(e->cls, QG_CLASS_topol)) NoteBodyChange(e->body);
}

void NoteBodyCreated(tag_t body) {
    std::uint32_t epoch = OM::OM_ask_undo_epoch();
    if (!epoch) return;
    Log(UndoRecord{BODY_CREATED, body, {}});
    At(body).bodyData->undoEpoch = epoch;
}

void NoteAttdefCreated(tag_t attdef) {
    if (OM::OM_ask_undo_epoch()) Log(UndoRecord{ATTDEF_CREATED, attdef, {}});
}

void NoteAttdefDeleted(tag_t attdef) {
    if (!OM::OM_ask_undo_epoch()) return;
    UndoRecord r{ATTDEF_DELETED, attdef, {}};
    const Entity& def = At(attdef);
    r.entities.push_back(Saved{attdef, CloneEntity(def)});
    for (tag_t a : def.attdef->attribs) r.entities.push_back(Saved{a, CloneEntity(At(a))});
    Log(std::move(r));
}

}  // namespace Kernel
}  // namespace Vemo
