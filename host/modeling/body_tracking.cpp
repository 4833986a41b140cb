// Body tracking data of feature records, kept for the session by record.
#include "vemo/body_tracking.h"

#include <map>

#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_class.h"

using namespace Vemo;

namespace {

// The list is built on the first call, so it can be used whenever that call comes. Matches stay in
// the order they were added until the record is cleared.
std::map<tag_t, std::vector<FREC_body_match_s>>& trackingData() {
    static std::map<tag_t, std::vector<FREC_body_match_s>> data;
    return data;
}

// Per record, the body of each recipe reference (the first added), so that a
// look-up does not walk every match of a feature of many bodies.
std::map<tag_t, std::map<tag_t, tag_t>>& trackingIndex() {
    // This must change together with trackingData: a match is entered in both, and clearing a
    // record empties both.
    static std::map<tag_t, std::map<tag_t, tag_t>> index;
    return index;
}

// Subclasses count as the class. Tag 0, or a tag that resolves to no object, gives false rather
// than an error.
bool isOfClass(tag_t tag, int classId) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), classId);
}

// The functions below that take a record get their key here, so a null record raises an error
// instead of looking like a record without data.
tag_t recordTag(const FEATURE_RECORD* record) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "no feature record");
    return OM_ask_object_tag(record);
}

}  // namespace

// A count of 0 gives an empty recipe, and the pointer may then be null. Order and duplicates are
// kept.
FREC_body_recipe_s FREC_create_body_recipe(int count, const tag_t* faceRefs) {
    if (count < 0 || (count > 0 && !faceRefs))
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "a recipe needs its face references");
    FREC_body_recipe_s recipe;
    for (int i = 0; i < count; ++i) {
        if (!isOfClass(faceRefs[i], FACE_REFERENCEClassId))
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%u is no face reference", faceRefs[i]);
        recipe.faceRefs.push_back(faceRefs[i]);
    }
    return recipe;
}

FREC_body_match_s FREC_recipe_to_match_data(const FREC_body_recipe_s& recipe, tag_t body) {
    logical kernelEntity = 0;
    int cls = 0;
    // A body may be a host object or a kernel entity. The kernel is asked for a class only once it
    // has confirmed that the tag is one of its entities.
    if (body && !isOfClass(body, Solid::BodyClassId)) {
        QG_ENTITY_is(body, &kernelEntity);
        if (kernelEntity) QG_ENTITY_ask_class(body, &cls);
    }
    if (!body || (!isOfClass(body, Solid::BodyClassId) && cls != QG_CLASS_body))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%u is no body", body);
    FREC_body_match_s match;
    match.body = body;
    match.faceRefs = recipe.faceRefs;
    return match;
}

// Unlike FREC_create_body_recipe, this takes objects of any class and refuses only 0. They go into
// the same faceRefs list, so matches made from them are looked up in the same way.
FREC_body_recipe_s FREC_create_body_recipe_of_objects(int count, const tag_t* objects) {
    if (count < 0 || (count > 0 && !objects))
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "a recipe needs its objects");
    FREC_body_recipe_s recipe;
    for (int i = 0; i < count; ++i) {
        if (!objects[i]) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "a recipe object is 0");
        recipe.faceRefs.push_back(objects[i]);
    }
    return recipe;
}

void FREC_add_body_tracking_data(FEATURE_RECORD* record, const FREC_body_match_s& match) {
    const tag_t key = recordTag(record);
    trackingData()[key].push_back(match);
    std::map<tag_t, tag_t>& index = trackingIndex()[key];
    // emplace leaves an existing key alone. If reference 7 is added with body 20 and later with
    // body 30, the look-up still answers 20, while both matches stay in the full list.
    for (tag_t r : match.faceRefs) index.emplace(r, match.body);
}

void FREC_clear_body_tracking_data(FEATURE_RECORD* record) {
    trackingData().erase(recordTag(record));
    trackingIndex().erase(recordTag(record));
}

std::vector<FREC_body_match_s> FREC_ask_body_tracking_data(const FEATURE_RECORD* record) {
    auto it = trackingData().find(recordTag(record));
    // The caller gets a copy, which later additions or clearing do not touch.
    return it == trackingData().end() ? std::vector<FREC_body_match_s>{} : it->second;
}

tag_t FREC_ask_tracked_body(const FEATURE_RECORD* record, tag_t faceRef) {
    // find is used instead of operator[], so a query adds no empty entry for an unknown record.
    auto it = trackingIndex().find(recordTag(record));
    if (it == trackingIndex().end()) return NULL_TAG;
    auto found = it->second.find(faceRef);
    return found == it->second.end() ? NULL_TAG : found->second;
}
