// The last slave of a profile: the attributes of the profile's body.
#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/cformat.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/profile.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {


namespace {

// What an end face says of its end: its parameter and size texts.
struct EndTexts {
    std::string parameter, size;
};

std::string CustomerDefault(const char* key) {
    std::string value;
    ReadCustomerDefault(key, &value);
    return value;
}

double ValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

// The end's texts: the end cut's library sketch, or a square end; a taper
// adds its angle and offset.
EndTexts TextsOfEnd(bool endCut, tag_t sketch, bool taper, const EXP_expression* angle,
                    const EXP_expression* offset) {
    EndTexts t;
    if (endCut) {
        if (FEATURE_RECORD* s = sketch ? FREC_ask_frec_of_object(sketch) : nullptr)
            t.parameter = SHIP_LIBRARY_get_sketch_attrib_string(s).str();
        UString name;
        if (sketch && SHIP_UTILS_GetAttributeValue(sketch, "SKETCH_NAME", &name)) t.size = name.str();
    } else {
        t.parameter = CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_value");
        t.size = CustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_size");
    }
    if (taper)
        t.parameter += ", " + CustomerDefault("PMAN_Steel_Features_end_cut_taper_angle_attr_label") + " = " +
                       FormatC("%5.2f", ValueOf(angle)) + ", " +
                       CustomerDefault("PMAN_Steel_Features_end_cut_taper_offset_attr_label") + " = " +
                       FormatC("%5.2f", ValueOf(offset));
    return t;
}

void StampFace(tag_t face, const EndTexts& t) {
    SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE", CustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut").c_str());
    SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", t.size.c_str());
    SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER", t.parameter.c_str());
}

void StampTopFaces(tag_t feature, const EndTexts& t) {
    FEATURE_RECORD* r = feature ? FREC_ask_frec_of_object(feature) : nullptr;
    if (!r) return;
    for (tag_t face : FREC_ask_top_faces(r)) StampFace(face, t);
}

}  // namespace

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
    // The body feature and the features of both ends must be listed.
    if (GetFeatureTagsCount() < 7) OM::ThrowIndexOutOfRange(6, 0, GetFeatureTagsCount() - 1);
    FEATURE_RECORD* body = FREC_ask_frec_of_object(GetFeatureTags(0));
    const tag_t solid = body ? FREC_ask_body(body) : NULL_TAG;
    if (!solid) return;
    OBJ_set_name(solid, GetNameAttrib());
    if (GetSectionType() == 0) {
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_TYPE", SheetTypeIdentifier().c_str());
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_SIZE",
                                     FormatC("%f", SHIP_UTILS_EvaluateExpressionRHS(GetPlateWidth())).c_str());
    } else {
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_TYPE", ProfileTypeIdentifier().c_str());
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_SIZE", GetProfileSize());
        SHIP_UTILS_SetAttributeValue(solid, "VUZ_PARAMETER", GetProfileType());
        if (tag_t kernel = FREC_ask_kernel_body(body)) {
            SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 0, GetProfileType());
            SHIP_UTILS_set_qg_type_attr(kernel, "RAREVIRE/VUZ_SIZE", 1, GetProfileSize());
        }
    }
    // The faces each end's features made tell how the end is cut: an end
    // cut's own faces only where an extrude has its library sketch.
    auto stampEnd = [&](int cut, int divide, int taper, tag_t sketch, const EndTexts& t) {
        if (GetFeatureTags(cut) && (!GetUseExtrude() || sketch)) StampTopFaces(GetFeatureTags(cut), t);
        if (GetFeatureTags(cut) || GetFeatureTags(taper)) {
            StampTopFaces(GetFeatureTags(taper), t);
            StampTopFaces(GetFeatureTags(divide), t);
        }
    };
    stampEnd(1, 2, 3, GetSlaveStartECSketch(),
             TextsOfEnd(GetFeatureTags(1) != NULL_TAG, GetSlaveStartECSketch(), GetFeatureTags(3) != NULL_TAG,
                        GetStartTaperAngle(), GetStartTaperOffset()));
    stampEnd(4, 5, 6, GetSlaveEndECSketch(),
             TextsOfEnd(GetFeatureTags(4) != NULL_TAG, GetSlaveEndECSketch(), GetFeatureTags(6) != NULL_TAG,
                        GetEndTaperAngle(), GetEndTaperOffset()));
}

}  // namespace Ship
}  // namespace Vemo
