// Small utilities over host entities: the length of an edge, the bodies a
// feature's body references hold, the face (edge) reference standing for a
// face (edge), a coordinate system copied into the work part, and a labelled
// copy of a body.
//
// Face labels (vemo/face_label.h) name a face by its record, a number and a
// piece; the number is what the record's face stands for across rebuilds.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"

// The length of the host edge in part units; 0 for tag 0. Raises the host's
// code for a tag that has no kernel edge (a lost edge, another object).
KEELFORM_EXPORT double SHIP_UTILS_get_edge_length(tag_t edge);

// The body objects of the record's body references, in the record's order
// (references without a body are left out); the vector is cleared first.
KEELFORM_EXPORT void SHIP_UTILS_ask_bodies_of_brefs(FEATURE_RECORD* record, std::vector<tag_t>& bodies);

// A face (edge) that is alive in its body and has a reference gives its
// oldest reference; any other tag (0, a face without one, an edge given to
// the face form...) comes back unchanged.
KEELFORM_EXPORT tag_t SHIP_UTILS_face_to_fref(tag_t tag);
KEELFORM_EXPORT tag_t SHIP_UTILS_edge_to_eref(tag_t tag);

// A new coordinate system of the work part at the origin and with the axes
// of the given one; 0 for tag 0. Raises OM_ERR_WRONG_CLASS for a tag that is
// no coordinate system.
KEELFORM_EXPORT tag_t SHIP_UTILS_copy_csys_to_work_part(tag_t csys);

// A copy of the kernel body whose faces carry labels of the record: a face
// keeps the number and piece of the label it took over from its source face,
// and a face without a label gets the record's tag as its number (piece 0).
// With `stripHostData` the host's data on the copy (its face labels) is
// removed before the faces are labelled. *copy is 0 without a record or a
// body, or when the kernel cannot copy the body; raises
// FEATURE_ERR_NOT_IN_HISTORY for a record outside its part's history (its
// labels would name nothing), before anything is copied.
KEELFORM_EXPORT void SHIP_UTILS_copy_body_with_face_labels(FEATURE_RECORD* record, tag_t body, bool stripHostData,
                                                           tag_t* copy);
