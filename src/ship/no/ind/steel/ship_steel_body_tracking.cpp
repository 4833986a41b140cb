// Body tracking of steel features that build several bodies.
#include "ship/no/ind/steel/ship_steel_body_tracking.h"

#include "vemo/body_topology.h"
#include "vemo/body_tracking.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"

// Gathers the bodies of a record and rebuilds its tracking data from them. The tracking function
// takes its list from the gathering one, clears the old data, then turns the face references of
// each body into a recipe and stores that as match data. A null record gives an empty list.
std::vector<tag_t> SHIP_STEEL_ask_feature_bodies(const Vemo::FEATURE_RECORD* record) {
    std::vector<tag_t> bodies;
    if (!record) return bodies;
    if (const tag_t own = FREC_ask_body(record)) bodies.push_back(own);
    for (tag_t b : FREC_ask_tool_bodies(record)) bodies.push_back(b);
    return bodies;
}

std::vector<tag_t> SHIP_STEEL_track_feature_bodies(Vemo::FEATURE_RECORD* record) {
    const std::vector<tag_t> bodies = SHIP_STEEL_ask_feature_bodies(record);
    if (!record) return bodies;
    // Cleared before the loop because entries are added one by one; otherwise those of the last
    // update would remain.
    FREC_clear_body_tracking_data(record);
    for (tag_t body : bodies) {
        std::vector<tag_t> references;
        for (tag_t face : BODY_ask_faces(body)) {
            // An existing reference is reused; only a face without one gets a new one.
            tag_t reference = FACEREF_ask_reference_of_face(face);
            if (!reference) reference = FACEREF_create(face);
            references.push_back(reference);
        }
        const FREC_body_recipe_s recipe =
            FREC_create_body_recipe(static_cast<int>(references.size()), references.data());
        FREC_add_body_tracking_data(record, FREC_recipe_to_match_data(recipe, body));
    }
    return bodies;
}
