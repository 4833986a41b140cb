// Body tracking of features that build several bodies at once. For each body
// the feature hands its record match data made from a recipe: the face
// references of the body's faces. A reference to one of those faces then
// finds the body built for it, through rebuilds that replace the kernel
// bodies. The data lasts for the session and is replaced by the record's
// next build (FREC_clear_body_tracking_data before adding).
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

// A recipe: face references, in order.
struct FREC_body_recipe_s {
    std::vector<tag_t> faceRefs;
};
// Match data: the recipe's references for one body (a body object or a
// kernel body).
struct FREC_body_match_s {
    tag_t body = NULL_TAG;
    std::vector<tag_t> faceRefs;
};

// Raises ERROR_INVALID_ARGUMENT for a negative count, a null array with a
// count, or a tag that is no face reference.
FREC_body_recipe_s FREC_create_body_recipe(int count, const tag_t* faceRefs);
// A recipe of the objects a body was built for (a plane, or the feature
// itself when the body stands for no object): any tags; a body is then found
// again by the object's tag, rebuild after rebuild. Raises
// ERROR_INVALID_ARGUMENT for a negative count, a null array with a count or
// a tag of 0.
FREC_body_recipe_s FREC_create_body_recipe_of_objects(int count, const tag_t* objects);
// Raises ERROR_INVALID_ARGUMENT for a tag that is neither a body object nor
// a live kernel body.
FREC_body_match_s FREC_recipe_to_match_data(const FREC_body_recipe_s& recipe, tag_t body);
// Adds the match data to the record's tracking data.
void FREC_add_body_tracking_data(Vemo::FEATURE_RECORD* record, const FREC_body_match_s& match);
void FREC_clear_body_tracking_data(Vemo::FEATURE_RECORD* record);
std::vector<FREC_body_match_s> FREC_ask_body_tracking_data(const Vemo::FEATURE_RECORD* record);
// The body whose match data holds the face reference or recipe object (the
// first added); NULL_TAG when none does.
tag_t FREC_ask_tracked_body(const Vemo::FEATURE_RECORD* record, tag_t faceRef);
