// The faces and edges of bodies as host objects, and the way between host
// objects and kernel entities.
//
// A body object (Vemo::Solid::Body, vemo/feature_body.h) stands for a kernel
// body; its faces and edges are host objects too, made when first asked for,
// so that host attributes, names and display state can be put on them. A
// host face stays with its kernel face for as long as the kernel keeps the
// face's tag (an operation that leaves the face's shape untouched, or modifies
// it in place); a face the kernel deleted keeps its host object, which then
// has no kernel face. After a part is loaded, its faces and edges find their
// kernel entities again by their position in the body.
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
// The body of a face or edge (an occurrence for an occurrence); NULL_TAG for
// other objects.
tag_t TOPOL_ask_body(tag_t faceOrEdge);
// The kernel entity of a body, face or edge (an occurrence answers for its
// prototype); 0 for other objects and for entities the kernel no longer has.
tag_t TOPOL_ask_kernel_entity(tag_t object);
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
