// Processing the kernel's bulletin board for a feature record, and the host's
// own board of bodies to redraw (vemo/feature_bulletin.h).
#include "vemo/feature_bulletin.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "feature_internal.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/object.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Body objects to redraw, each once, in the order they were posted. Plain
// session memory: the board outlives any part and is never undone.
struct HostBoard {
    std::vector<tag_t> bodies;
    void Insert(tag_t body) {
        if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
    }
};

HostBoard& hostBoard() {
    static HostBoard* b = new HostBoard;
    return *b;
}

FEATURE_RECORD* checkedNonNull(FEATURE_RECORD* record) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The feature record is null");
    return Feature::CheckedRecord(record);
}

// Kernel body -> body object, for every body the record builds or uses.
std::unordered_map<tag_t, tag_t> bodiesOf(FEATURE_RECORD* record) {
    std::unordered_map<tag_t, tag_t> out;
    std::vector<tag_t> bodies = FREC_ask_body_eids(record);
    if (tag_t own = FREC_ask_body(record)) bodies.insert(bodies.begin(), own);
    for (tag_t b : bodies)
        if (tag_t k = SOLID_ask_kernel_body(b)) out.emplace(k, b);
    return out;
}

std::array<OM::TagSet**, 8> listsOf(FREC_bulletin_lists_s* l) {
    return {&l->newFaces,     &l->newEdges,     &l->changedFaces, &l->changedEdges,
            &l->deletedFaces, &l->deletedEdges, &l->newBodies,    &l->changedBodies};
}

// Without a board every unbound face and edge is new to the host; the
// record is not written on them, as the board cannot tell who made them.
void bindAll(const std::unordered_map<tag_t, tag_t>& bodies, FREC_bulletin_lists_s* lists, HostBoard& touched) {
    for (const auto& [kernel, body] : bodies) {
        if (!Feature::KernelLive(kernel)) continue;
        for (int faces = 1; faces >= 0; --faces) {
            int n = 0;
            tag_t* list = nullptr;
            if (faces)
                QG_BODY_ask_faces(kernel, &n, &list);
            else
                QG_BODY_ask_edges(kernel, &n, &list);
            std::vector<tag_t> unbound;
            for (int i = 0; i < n; ++i)
                if (!Feature::BoundObjectOfKernel(list[i])) unbound.push_back(list[i]);
            SM_free(list);
            for (tag_t k : unbound)
                if (tag_t object = TOPOL_ask_object_of_kernel(k)) {
                    (faces ? lists->newFaces : lists->newEdges)->Insert(object);
                    touched.Insert(body);
                }
        }
    }
}

}  // namespace

void FREC_mark_as_added(FEATURE_RECORD* record) {
    FEATURE_RECORD* r = checkedNonNull(record);
    Feature::SetState(r, r->GetState() | FREC_STATE_ADDED);
}

void FREC_process_kernel_bulletin_board(FEATURE_RECORD* record, FREC_bulletin_lists_s* lists) {
    FEATURE_RECORD* r = checkedNonNull(record);
    if (!lists) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The bulletin lists are null");
    for (OM::TagSet** l : listsOf(lists)) *l = OM::OM_create_tag_set();
    std::unordered_map<tag_t, tag_t> bodies = bodiesOf(r);
    // Bodies with new, changed or lost faces and edges, to be redrawn.
    HostBoard& touched = hostBoard();

    int status = QG_BULLETIN_status_off;
    QG_BULLETIN_ask_status(&status);
    if (status == QG_BULLETIN_status_off) {
        bindAll(bodies, lists, touched);
        QG_BULLETIN_set_status(QG_BULLETIN_status_on);
    } else {
        int n = 0;
        QG_BULLETIN_entry_t* entries = nullptr;
        QG_BULLETIN_ask_entries(&n, &entries);
        tag_t recordTag = OM_ask_object_tag(r);
        for (int i = 0; i < n; ++i) {
            const QG_BULLETIN_entry_t& e = entries[i];
            auto body = bodies.find(e.body);
            if (body == bodies.end()) continue;
            if (e.entity_class == QG_CLASS_body) {
                if (e.event == QG_BULLETIN_event_create) lists->newBodies->Insert(body->second);
                if (e.event == QG_BULLETIN_event_change) lists->changedBodies->Insert(body->second);
                touched.Insert(body->second);
                continue;
            }
            bool face = e.entity_class == QG_CLASS_face;
            if (!face && e.entity_class != QG_CLASS_edge) continue;  // vertices have no host objects
            touched.Insert(body->second);
            if (e.event == QG_BULLETIN_event_delete) {
                // A host face whose kernel face went may have followed it to
                // another one: then it changed.
                if (tag_t object = Feature::BoundObjectOfKernel(e.entity)) {
                    bool followed = TOPOL_ask_kernel_entity(object) != NULL_TAG;
                    if (followed)
                        (face ? lists->changedFaces : lists->changedEdges)->Insert(object);
                    else
                        (face ? lists->deletedFaces : lists->deletedEdges)->Insert(object);
                }
                continue;
            }
            tag_t object = TOPOL_ask_object_of_kernel(e.entity);
            if (!object) continue;
            if (e.event == QG_BULLETIN_event_create) {
                Feature::SetTopolRecord(object, recordTag);
                (face ? lists->newFaces : lists->newEdges)->Insert(object);
            } else {
                (face ? lists->changedFaces : lists->changedEdges)->Insert(object);
            }
        }
        SM_free(entries);
    }
}

void FREC_delete_bulletin_lists(FREC_bulletin_lists_s* lists) {
    if (!lists) return;
    for (OM::TagSet** l : listsOf(lists)) {
        if (*l) OM_delete_object(*l);
        *l = nullptr;
    }
}

void FEATURE_process_host_bulletin_board() {
    std::vector<tag_t> bodies;
    bodies.swap(hostBoard().bodies);
    for (tag_t b : bodies)
        if (OBJ_is_alive(b)) DISP_regenerate(b);
}

std::vector<tag_t> FEATURE_ask_host_bulletin_board() { return hostBoard().bodies; }
