// Small utilities over host entities: the length of an edge, the bodies a
// feature's body references hold, the face (edge) reference standing for a
// face (edge), a coordinate system copied into the work part, and a labelled
// copy of a body.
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
