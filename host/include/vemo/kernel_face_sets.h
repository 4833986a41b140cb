// Geometric kernel (QG_): face sets of a body bounded by edges, and the trim
// of a sheet to a face set.
//
// A face set is a group of faces of one body joined across edges: two faces
// belong to one set when a chain of faces, each sharing an edge with the
// next, leads from one to the other without crossing a bounding edge. Faces
// that only touch at a vertex are not joined. Imprinted edges cut a sheet
// into regions this way; a caller keeps some regions and trims the rest.
//
// Conventions as in vemo/kernel.h: 0 on success, failures raise a host error
// with a QG_ERROR_* code and a text and leave the body as it was.
#pragma once
#include "vemo/kernel_types.h"

// The option token of the face-set search that bounds sets by given edges
// (the only bound this kernel knows).
enum {
    QG_FACESET_bound_edges = 15949
};

typedef struct QG_BODY_find_face_sets_o_s {
    int o_t_version;  // 1
    int bound;        // 0 or QG_FACESET_bound_edges
} QG_BODY_find_face_sets_o_t;

// One face set: its faces in the body's kernel order (host memory).
typedef struct QG_FACE_SET_s {
    int n_faces;
    tag_t* faces;
} QG_FACE_SET_t;

// Splits the faces of the body into face sets separated by the edges (each
// a live edge of the body; an edge of another body raises
// QG_ERROR_not_same_body). No edges: one set per connected group of faces.
// The sets come in the kernel order of their first faces. The array and
// every set's faces are host memory: free them with QG_FACE_SET_array_f.
// Options may be null.
int QG_BODY_find_face_sets(tag_t body, int n_edges, const tag_t* edges, const QG_BODY_find_face_sets_o_t* options,
                           int* n_sets, QG_FACE_SET_t** sets);
int QG_FACE_SET_array_f(int n_sets, QG_FACE_SET_t* sets);

// Trims a sheet body to the faces (a face set, or several): every other face
// of the sheet is deleted, in place. The faces, edges and vertices that stay
// keep their tags and attributes. What is left may fall apart into several
// connected pieces, which all stay in the sheet; they are handed out as face
// sets (in the kernel order of their first faces; outputs may be null, free
// with QG_FACE_SET_array_f). A body that is not a sheet raises
// QG_ERROR_wrong_class, a face of another body QG_ERROR_not_same_body, no
// faces QG_ERROR_bad_count (the sheet would vanish).
int QG_SHEET_trim_to_face_set(tag_t sheet, int n_faces, const tag_t* faces, int* n_pieces, QG_FACE_SET_t** pieces);

// Imprints where the planes cross the body, all in one operation: each
// plane is intersected with the body as it is before the call, and the
// edges of every plane go onto the faces together, split where they cross
// one another (a face crossed by many planes is split once, not once per
// plane); split faces keep their attributes on every piece. The new edges
// are handed out (outputs may be null); a plane that misses the body makes
// none. Tolerance 0: the session precision. A failed
// intersection raises QG_ERROR_imprint_failed and leaves the body as it was.
int QG_BODY_imprint_planes(tag_t body, int n_planes, const tag_t* planes, double tolerance, int* n_new_edges,
                           tag_t** new_edges);

// ---------------------------------------------------------------------------
// Groups: a kernel entity (class QG_CLASS_group, beside the classes of
// vemo/kernel_types.h) naming faces or edges of one body, so that an
// operation can collect what it makes for its caller. A group lives until
// QG_ENTITY_delete deletes it; it is the working state of one operation and
// is neither stored with parts nor recorded for undo. Members that die
// (their body deleted, their face or edge gone in an operation) drop out.
enum {
    QG_CLASS_group = 2005
};

// A new empty group of the body's faces (member_class QG_CLASS_face) or
// edges (QG_CLASS_edge).
int QG_GROUP_create_empty(tag_t body, int member_class, tag_t* group);
// Adds faces or edges of the group's body (those already in it stay where
// they are). A dead tag, another class or another body raises and adds none.
int QG_GROUP_add_entities(tag_t group, int n_entities, const tag_t* entities);
// The live members in the order they were added (host memory).
int QG_GROUP_ask_entities(tag_t group, int* n_entities, tag_t** entities);
// The group's body and member class.
int QG_GROUP_ask(tag_t group, tag_t* body, int* member_class);
