// Geometric kernel (QG_): the bulletin board, the record of which bodies,
// faces, edges and vertices were created, changed or deleted since it was
// last emptied.
//
// The board records only while its status is on (off at the start of a
// session). The host's feature manager switches it on while a feature builds,
// so that the faces and edges the feature made can be given host objects
// before the feature's update ends. Results and failures follow the
// conventions of vemo/kernel.h.
#pragma once
#include "vemo/kernel_types.h"

enum { QG_BULLETIN_status_off = 0, QG_BULLETIN_status_on = 1 };

// What happened to an entity since the board was emptied. Events of one
// entity combine: created then changed is created, changed then deleted is
// deleted, and an entity created and deleted again is not on the board. An
// entity deleted and brought back by undo is changed (created again when it
// was made after the board was emptied).
enum { QG_BULLETIN_event_create = 1, QG_BULLETIN_event_change = 2, QG_BULLETIN_event_delete = 3 };

typedef struct QG_BULLETIN_entry_s {
    tag_t entity;
    int entity_class;  // QG_CLASS_body, _face, _edge or _vertex
    int event;         // QG_BULLETIN_event_...
    tag_t body;        // the body the entity belonged to (the body itself for a body)
} QG_BULLETIN_entry_t;

int QG_BULLETIN_ask_status(int* status);
// Other values than on and off raise QG_ERROR_bad_option.
int QG_BULLETIN_set_status(int status);
// The entries in the order of each entity's first event, as host memory.
// Every face, edge and vertex of a body created or changed on the board is
// listed, also those nobody has asked for yet.
int QG_BULLETIN_ask_entries(int* n_entries, QG_BULLETIN_entry_t** entries);
// What the operations since the board was emptied made of an entity, as
// host memory: the entity itself while it lives, then every live entity an
// operation made of it (its images when modified, split or merged, the
// entities it was carried into in other bodies, copies, and what was
// generated from it, such as a face swept from an edge), following those in
// turn, each once. What continues an entity comes first: the piece that kept
// its tag, or the first image. An entity the board saw nothing made of gives
// itself when alive and nothing when dead; any tag may be asked (dead ones
// too). Only operations while the board was on are followed.
int QG_BULLETIN_ask_images(tag_t entity, int* n_images, tag_t** images);
int QG_BULLETIN_empty();
