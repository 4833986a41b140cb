// The faces and edges of bodies as host objects, and the way between host
// objects and kernel entities.
//
// A body object (Vemo::Solid::Body, vemo/feature_body.h) stands for a kernel
// body; its faces and edges are host objects too, made when first asked for,
// so that host attributes, names and display state can be put on them, and
// so that references to them (face references, records' references) last. A
// host face stays with its kernel face for as long as the kernel keeps the
// face's tag in the body (an operation that leaves the face's shape
// untouched, or modifies it in place: the piece of a split face that keeps
// the tag). When a feature's build replaces or changes the body, the face
// finds its new kernel face through the kernel history of the build
// (vemo/kernel_bulletin.h: what the operations made of its old face), then
// through its face label (vemo/face_label.h; an edge through the labels of
// its two faces), and otherwise it is lost: it has no kernel face and is never
// bound to another one in its place (a new host face is made for a kernel
// face nobody follows). Undo brings back the kernel face a face had in a
// kernel body undo brings back. After a part is loaded, its faces and edges
// find their kernel entities again by their position in the body as saved.
//
// Occurrences: the faces of a body occurrence are the occurrences of the
// prototype's faces in the same part occurrence, and so on.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

// The body's faces and edges, in the kernel's order; empty for a body without
// a live kernel body. Raises OM_ERR_WRONG_CLASS for an object that is no body
// (nor a body occurrence).
std::vector<tag_t> BODY_ask_faces(tag_t body);
std::vector<tag_t> BODY_ask_edges(tag_t body);
// The host edges of a face, each once in the kernel's order of the face's
// edges; the edges of its peripheral (outer) loop in the loop's order; the
// host faces of an edge. An occurrence answers with the occurrences in its
// part occurrence. Empty for a face or edge without a kernel entity; raises
// OM_ERR_WRONG_CLASS for an object that is no face (respectively edge).
std::vector<tag_t> FACE_ask_edges(tag_t face);
std::vector<tag_t> FACE_ask_peripheral_edges(tag_t face);
std::vector<tag_t> EDGE_ask_faces(tag_t edge);
// The body of a face or edge (an occurrence for an occurrence); NULL_TAG for
// other objects.
tag_t TOPOL_ask_body(tag_t faceOrEdge);
// The kernel entity of a body, face or edge (an occurrence answers for its
// prototype); 0 for other objects and for a lost face or edge.
tag_t TOPOL_ask_kernel_entity(tag_t object);
// The same with the reason when there is none: 0 and the entity;
// FEATURE_ERR_TOPOLOGY_LOST for a face or edge whose kernel entity cannot be
// found (see above) and for a body without a kernel body; OM_ERR_WRONG_CLASS
// for other objects. Raises ERROR_NULL_PTR for a null output.
int TOPOL_find_kernel_entity(tag_t object, tag_t* kernel);
// The host object of a kernel body, face or edge: 0 when no body object holds
// the entity's kernel body (or the entity is of another class or dead).
tag_t TOPOL_ask_object_of_kernel(tag_t kernelEntity);
// The record that made a face or edge (an occurrence answers for its
// prototype): the record for which the kernel's bulletin board gave it its
// host object (vemo/feature_bulletin.h), else the record that builds its
// body; null for other objects.
Vemo::FEATURE_RECORD* TOPOL_ask_frec(tag_t faceOrEdge);
// The host's time-stamp check: whether a face or edge already existed before
// the record in its part's history, so that a feature can keep to what it
// was placed on and ignore what it or a later feature made. True when the
// entity was made by a record earlier in the history (a record not yet in the
// history comes after every included one), by a record of another part, or
// by no record at all; false when the record itself or a later one made it,
// and for objects that are no face or edge. Raises ERROR_NULL_PTR for a null
// record.
bool TOPOL_passes_time_stamp(tag_t faceOrEdge, const Vemo::FEATURE_RECORD* record);
