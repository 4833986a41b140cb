// Linking a face into the part of a profile, finding the source of a linked
// body, and the minimum distance between two entities as an error code.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// The least distance between two entities (bodies, faces, edges or their
// occurrences) in part units: 0, or the code of the host's error, which is
// logged with where it was caught. With the host's checking on, a null
// entity fails an assertion.
KEELFORM_EXPORT int SHIP_UTILS_ask_min_distance(tag_t ent1, tag_t ent2, double* distance);

// Links the face (its prototype for an occurrence) into the part of the
// part occurrence as a linked face, when the face lies within the maximum
// distance (part units, 1e-10 of slack) of the first solid body of that
// part: 0 with the new feature in `linkedFeature` (when given), whose sheet
// body takes the face's colour and layer. 0 without linking anything for a
// null argument, a part without a solid body, or a face farther away; the
// measurement's or the link's error code otherwise. With the host's checking
// on, a first argument that is no part occurrence fails an assertion.
KEELFORM_EXPORT int SHIP_UTILS_LinkFaceToProfile(tag_t partOcc, tag_t face, double maximumDistance,
                                                 tag_t* linkedFeature);

// The source of the first linked-body feature of the part holding the body
// occurrence's prototype, in history order: true with the source in
// `source` (when given), false when the part has no such feature. Which
// body the feature made is not compared.
KEELFORM_EXPORT bool SHIP_UTILS_ask_source_of_ferrel_body(tag_t bodyOcc, tag_t* source);
