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

std::map<tag_t, std::vector<FREC_body_match_s>>& trackingData() {
    static std::map<tag_t, std::vector<FREC_body_match_s>> data;
    return data;
}

bool isOfClass(tag_t tag, int classId) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), classId);
}

tag_t recordTag(const FEATURE_RECORD* record) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "no feature record");
    return OM_ask_object_tag(record);
}

}  // namespace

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

void FREC_add_body_tracking_data(FEATURE_RECORD* record, const FREC_body_match_s& match) {
    trackingData()[recordTag(record)].push_back(match);
}

void FREC_clear_body_tracking_data(FEATURE_RECORD* record) { trackingData().erase(recordTag(record)); }

std::vector<FREC_body_match_s> FREC_ask_body_tracking_data(const FEATURE_RECORD* record) {
    auto it = trackingData().find(recordTag(record));
    return it == trackingData().end() ? std::vector<FREC_body_match_s>{} : it->second;
}

tag_t FREC_ask_tracked_body(const FEATURE_RECORD* record, tag_t faceRef) {
    for (const FREC_body_match_s& m : FREC_ask_body_tracking_data(record))
        for (tag_t r : m.faceRefs)
            if (r == faceRef) return m.body;
    return NULL_TAG;
}
