// Making what a feature built known to the host before its update ends.
//
// A feature that changes its body's kernel faces and then wants to put host
// attributes on them, or to find them as its own, processes the kernel's
// bulletin board (vemo/kernel_bulletin.h) for its record: the new kernel
// faces and edges of the record's bodies get host objects (vemo/
// body_topology.h) that carry the record as the feature that made them.
// While a record builds, the update keeps the kernel's board on and empty at
// the start, so that it holds what the build changed.
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/om_set.h"

// Marks the record as added (FREC_STATE_ADDED, cleared when the record is
// rebuilt). Raises ERROR_NULL_PTR for a null record.
void FREC_mark_as_added(FEATURE_RECORD* record);

// What processing the kernel's board for a record found, as host objects of
// the record's bodies (its own body and the bodies of its body references).
// Each list is a new set; the caller deletes all eight with OM_delete_object.
struct FREC_bulletin_lists_s {
    Vemo::OM::TagSet* newFaces = nullptr;      // host faces of kernel faces created
    Vemo::OM::TagSet* newEdges = nullptr;
    Vemo::OM::TagSet* changedFaces = nullptr;  // kernel faces changed in place, or followed to another one
    Vemo::OM::TagSet* changedEdges = nullptr;
    Vemo::OM::TagSet* deletedFaces = nullptr;  // host faces whose kernel faces are gone (lost)
    Vemo::OM::TagSet* deletedEdges = nullptr;
    Vemo::OM::TagSet* newBodies = nullptr;     // body objects whose kernel body is new
    Vemo::OM::TagSet* changedBodies = nullptr; // body objects whose kernel body changed in place
};

// Processes the kernel's bulletin board for the record: new kernel faces and
// edges of its bodies get host objects made by the record (TOPOL_ask_frec).
// The kernel's board is left as it is (the caller empties it), and the
// bodies found changed go on the host's own board to be redrawn.
//
// With the kernel's board off nothing was recorded: every face and edge of
// the record's bodies without a host object gets one and counts as new, and
// the board is switched on so that later changes of the bodies are recorded.
// Raises ERROR_NULL_PTR for a null record, FEATURE_ERR_BAD_RECORD for a
// pointer that is no live record.
void FREC_process_kernel_bulletin_board(FEATURE_RECORD* record, FREC_bulletin_lists_s* lists);

// Deletes the eight lists and nulls them.
void FREC_delete_bulletin_lists(FREC_bulletin_lists_s* lists);

// The host's own board: body objects whose faces or edges changed, waiting to
// be redrawn. Processing redraws each (DISP_regenerate) and empties it.
void FEATURE_process_host_bulletin_board();
std::vector<tag_t> FEATURE_ask_host_bulletin_board();
