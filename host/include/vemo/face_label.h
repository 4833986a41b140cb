// Face labels: the names features give the faces of the bodies they build or
// change, so that a face can be found again after a rebuild made it anew.
//
// A label is (feature record, number, piece). It is kept on the kernel face
// as a kernel attribute of the definition "VEMO_FACE_LABEL" (three integer
// fields: the record's time stamp, the number, the piece), so it follows the
// face wherever the kernel's attributes go: through modelling operations (a
// split face leaves a copy on every piece, faces merged into one keep the
// first one's), copies, saving and loading (kernel body blobs) and undo. The
// record is named by its time stamp, which stays the same across saving and
// loading; a label therefore means something in the part of that record.
//
// A feature numbers its faces itself (piece 0). When an operation splits a
// labelled face, its pieces share the label until the build ends; then the
// host tells them apart (Feature manager, end of every build): of the faces
// of one body sharing a label, the oldest kernel face (the piece that kept
// the face's kernel tag) keeps it, and the others, oldest first, take the
// next free pieces of that record and number. A rebuild that makes the same
// splits in the same order therefore gives the same pieces the same labels.
//
// Faces here are kernel faces (QG_ tags): features label what they build
// before the host has face objects for it. Host faces follow their labels
// (vemo/body_topology.h).
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/types.h"

// A face's label as the kernel keeps it: the record's time stamp (0 when the
// face has no label), the number and the piece.
struct FREF_face_label_t {
    int stamp = 0;
    int number = 0;
    int piece = 0;
    bool operator==(const FREF_face_label_t& o) const {
        return stamp == o.stamp && number == o.number && piece == o.piece;
    }
    bool operator!=(const FREF_face_label_t& o) const { return !(*this == o); }
};

// Gives the kernel face the label {record, number, 0}, replacing the label it
// had. Raises ERROR_NULL_PTR for a null record, FEATURE_ERR_NOT_IN_HISTORY for
// a record without a time stamp (not in its part's history),
// ERROR_INVALID_ARGUMENT for a negative number or a tag that is no live
// kernel face.
void FREF_set_face_label_of_face(tag_t face, const FEATURE_RECORD* record, int number);
// Strips the host's own data from a kernel body, so that a copy the module
// works on names no face of a feature: the face labels of its faces.
// Nothing for a tag that is no live kernel body.
void strip_zan_body(tag_t kernelBody);
// Gives the kernel face exactly this label (a stamp of 0 removes its label).
// Raises ERROR_INVALID_ARGUMENT for a negative stamp, number or piece and for
// a tag that is no live kernel face.
void FREF_set_face_label(tag_t face, const FREF_face_label_t& label);
// Whether the kernel face carries a label (false for any other tag).
bool FREF_face_has_label(tag_t face);
// The kernel face's label (stamp 0 for a face without one, or a tag that is
// no live kernel face).
FREF_face_label_t FREF_ask_face_label(tag_t face);
// The number of the kernel face's label, -1 for a face without one; with
// `record`, the record of the label's time stamp in the part of the body
// object holding the face's body (while no body object holds it, the part of
// the record being built), null when that part has no such record; with
// `piece`, the piece.
int FREF_ask_face_label_of_face(tag_t face, FEATURE_RECORD** record, int* piece);
// The faces of the kernel body carrying the label, in the body's order
// (empty for a label of stamp 0). Raises ERROR_INVALID_ARGUMENT for a tag
// that is no live kernel body.
std::vector<tag_t> FREF_ask_faces_of_label(tag_t kernelBody, const FREF_face_label_t& label);
// The same for {record, number, piece}; empty for a record without a time
// stamp.
std::vector<tag_t> FREF_ask_faces_of_record_label(tag_t kernelBody, const FEATURE_RECORD* record, int number,
                                                  int piece = 0);

// Edge labels: the numbers a feature gives the edges of a sheet it builds
// (negative numbers are theirs), kept like face labels on the kernel edge
// (definition "VEMO_EDGE_LABEL": the record's time stamp and the number).
// Raises FEATURE_ERR_NOT_IN_HISTORY for a record without a time stamp and
// ERROR_INVALID_ARGUMENT for a tag that is no kernel edge.
void FREF_set_edge_label_of_edge(tag_t edge, const Vemo::FEATURE_RECORD* record, int number);
// The edge's label: the stamp (0 for none) and the number.
FREF_face_label_t FREF_ask_edge_label(tag_t edge);
