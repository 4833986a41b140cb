// The last slave of a profile: the attributes of the profile's body.
#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/cformat.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/profile.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {


char* LastSlave::ask_name_prefix() const {
    char* name = nullptr;
    AskName(&name);
    return name;
}

void LastSlave::AskName(char** name) const {
    if (name) *name = SM_string_copy("LastSlave");
}

tag_t LastSlave::GetSectionFromCMProfile(CM_profile* profile) {
    if (!profile || !CMP_has_section_builder(profile)) return NULL_TAG;
    return CMP_ask_section_builder(profile).front();
}

void LastSlave::SetSlaveAttrs() {
    if (!GetCoordSystem() || GetFeatureTagsCount() == 0 || !GetFeatureTags(0)) return;
    FEATURE_RECORD* body = FREC_ask_frec_of_object(GetFeatureTags(0));
    const tag_t solid = body ? FREC_ask_body(body) : NULL_TAG;
    if (!solid) return;
    OBJ_set_name(solid, GetNameAttrib());
    if (GetSectionType() == 0) {
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_TYPE", SheetTypeIdentifier().c_str());
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_SIZE",
                                     FormatC("%f", SHIP_UTILS_EvaluateExpressionRHS(GetPlateWidth())).c_str());
        return;
    }
    SHIP_UTILS_SetAttributeValue(solid, "VUZ_TYPE", ProfileTypeIdentifier().c_str());
    SHIP_UTILS_SetAttributeValue(solid, "VUZ_SIZE", GetProfileSize());
    SHIP_UTILS_SetAttributeValue(solid, "VUZ_PARAMETER", GetProfileType());
    if (tag_t kernel = FREC_ask_kernel_body(body)) {
        SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 0, GetProfileType());
        SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 1, GetProfileSize());
    }
}

}  // namespace Ship
}  // namespace Vemo
