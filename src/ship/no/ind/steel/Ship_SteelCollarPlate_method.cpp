// The feature-method callbacks of the older collar plate: on every update its
// slave extrusion follows the penetration of the profile through the plate
// (re-placed, re-aimed and re-limited to the library's size), and afterwards
// its body carries the part identifier and type. A profile whose type the
// library has no sketch for is reported on the record every time, the slave
// left as it was. The collar plate goes when the profile's own feature or
// the plate face's feature goes.
#include "ship/no/ind/steel/Ship_SteelCollarPlate_method.h"

#include "ship/no/ind/steel/ship_collar_plate_profile.h"

#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelCollarPlate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::OlderFeatureRecordOf;
using Vemo::Ship::SteelCollarPlate;

namespace {

const char kCollarPlateMethodSource[] = "src/ship/no/ind/Ship_SteelCollarPlate_method";
const char kCollarPlateName[] = "SteelCollarPlate";
const char kCollarPlateMethodLibrary[] = "ProfileLib";
// What the record is told when the profile's type has no sketch of the size.
const int kCollarPlateNoSketch = 103;
using CollarPlateCallbacks = Ship::OlderFeatureCallbacks<SteelCollarPlate, kCollarPlateName, kCollarPlateMethodSource>;

// Set until the callbacks are registered.
bool g_collarPlateRegisterPending = true;

SteelCollarPlate* collarPlateOf(FEATURE_RECORD* record) { return CollarPlateCallbacks::ParmsOf(record); }

std::string collarTakeString(char* value) {
    std::string s = value ? value : "";
    SM_free(value);
    return s;
}

// The profile type of a profile body: its kernel attribute's two values,
// else its parameter and size texts.
std::string SteelCollarPlateProfileType(tag_t body) {
    const tag_t kernel = body ? TOPOL_ask_kernel_entity(body) : NULL_TAG;
    const std::string first = collarTakeString(SHIP_UTILS_get_qg_attr_value(kernel, "RAREVIRE/VUZ_SIZE", 0));
    const std::string second = collarTakeString(SHIP_UTILS_get_qg_attr_value(kernel, "RAREVIRE/VUZ_SIZE", 1));
    if (!first.empty() && !second.empty()) return first + "_" + second;
    char* parameter = nullptr;
    char* size = nullptr;
    const bool hasParameter = SHIPZR_get_string_attribute(body, "VUZ_PARAMETER", &parameter);
    const bool hasSize = SHIPZR_get_string_attribute(body, "VUZ_SIZE", &size);
    const std::string p = collarTakeString(parameter), s = collarTakeString(size);
    return SteelCollarPlateProfileName(hasParameter, p, hasSize, s);
}

int SteelCollarPlate_create_body(FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    SteelCollarPlate* p = collarPlateOf(record);
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude());
    if (!extrude) return 0;
    const tag_t profile = p->CurrentProfileBody();
    if (profile) {
        const std::string type = SteelCollarPlateProfileType(profile);
        if (type != p->GetProfileType()) p->SetProfileType(type.c_str());
        // The library has no plate of this size for the profile's type: the
        // record is told at every update and the plate stays as it was.
        if (!SHIP_LIBRARY_sketch_exists(kCollarPlateMethodLibrary, p->SketchName().c_str())) {
            FREC_log_diagnostic(record, kCollarPlateNoSketch,
                                FormatC("No collar plate sketch %s in the profile library", p->SketchName().c_str())
                                    .c_str(),
                                Diagnostic::TYPE_WARNING);
            return 0;
        }
    }
    const tag_t face = p->CurrentPlacementFace();
    if (!profile || !face || !TOPOL_ask_kernel_entity(profile) || !TOPOL_ask_kernel_entity(face)) return 0;
    EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude);
    if (!parms) return 0;
    double size = 10;
    Math::Vector3 z{0, 0, 1};
    p->TranslateSketch(EXTRUDE_ask_section(parms), &size, &z);
    if (p->GetIsInternal()) z = {-z.x, -z.y, -z.z};
    tag_t direction = NULL_TAG;
    EXTRUDE_SHEET_ask_inputs(extrude, &direction, nullptr, nullptr);
    const double d[3] = {z.x, z.y, z.z};
    if (direction) DIRR_set_direction(direction, d);
    SHIP_UTILS_update_mswp_parms_limits(FormatC("%f", 0.0).c_str(), FormatC("%f", size).c_str(), parms);
    FREC_mark_out_of_date(extrude);
    return 0;
}

int SteelCollarPlate_post_update(FEATURE_RECORD* record) {
    SteelCollarPlate* p = collarPlateOf(record);
    const tag_t body = p->AskOwningBody();
    if (!body) return 0;
    char* id = nullptr;
    SHIP_LIBRARY_get_mk_part_id_attribute(kCollarPlateMethodLibrary, p->SketchName().c_str(), &id);
    if (id) {
        Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_TYPE_PART_ID", UString(id));
        SM_free(id);
    } else {
        Attr::DeleteUserAttribute(body, "VUZ_TYPE_PART_ID", Attr::TYPE_STRING);
    }
    Ship::SHIP_UTILS_SetAttributeValue(body, "VUZ_TYPE",
                                       UString(Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_Sheet")));
    return 0;
}

int SteelCollarPlate_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    SteelCollarPlate* p = collarPlateOf(record);
    if (!parents) return 0;
    if (p->GetProfileBody()) parents->Insert(OM_ask_object_tag(p->GetProfileBody()));
    if (p->GetPlacementFace()) parents->Insert(OM_ask_object_tag(p->GetPlacementFace()));
    return 0;
}

int SteelCollarPlate_ask_exps(FEATURE_RECORD*, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    return Ship::OlderFeatureAskExps({}, exps, names, count);
}

// The collar plate goes with the features that made its profile body before
// it and with the feature of its plate face; later features on the profile
// do not take it along.
int SteelCollarPlate_process_delete_links(FEATURE_RECORD* record, bool, OM::Set* toDelete) {
    if (!record || !toDelete) return 0;
    return Ship::OlderFeatureGuard(kCollarPlateMethodSource, __LINE__, false, [&] {
        SteelCollarPlate* p = collarPlateOf(record);
        const tag_t self = OM_ask_object_tag(record);
        const int stamp = FREC_ask_time_stamp(record);
        if (!toDelete->Contains(self) && p->GetProfileBody()) {
            const tag_t bref = OM_ask_object_tag(p->GetProfileBody());
            std::vector<FEATURE_RECORD*> makers;
            const tag_t body = BREF_ask_zaneid_of_bref(bref);
            if (FEATURE_RECORD* creator = body ? FREC_ask_frec_of_object(body) : nullptr) makers.push_back(creator);
            // The records of this part's history that name the body reference
            // among theirs, found from the reference's own users rather than
            // a walk of the part: every update asks every collar plate this.
            for (FEATURE_RECORD* other : BREF_ask_all_frecs_of_bref(bref)) {
                if (other->GetPart() != record->GetPart() || !(FREC_ask_state(other) & FREC_STATE_INCLUDED)) continue;
                for (tag_t r : FREC_ask_body_refs(other))
                    if (r == bref) makers.push_back(other);
            }
            for (FEATURE_RECORD* maker : makers)
                if (maker != record && FREC_ask_time_stamp(maker) < stamp &&
                    toDelete->Contains(OM_ask_object_tag(maker))) {
                    toDelete->Insert(self);
                    break;
                }
        }
        if (!toDelete->Contains(self) && p->GetPlacementFace()) {
            FEATURE_RECORD* owner = FREF_ask_frec_of_fref(OM_ask_object_tag(p->GetPlacementFace()));
            if (owner && toDelete->Contains(OM_ask_object_tag(owner))) toDelete->Insert(self);
        }
        if (toDelete->Contains(self))
            if (FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude()))
                SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
    });
}

bool SteelCollarPlate_should_rollback(FEATURE_RECORD*) { return true; }

}  // namespace

void SteelCollarPlate_init_method() {
    if (!g_collarPlateRegisterPending) return;
    const int c = Ship::SteelCollarPlateClassId;
    FMI_set_create_body(c, &SteelCollarPlate_create_body);
    FMI_set_ask_rm_children(c, &SHIP_ask_no_rm_children);
    FMI_set_ask_parents(c, &SteelCollarPlate_ask_parents);
    FMI_set_ask_name(c, &CollarPlateCallbacks::AskName);
    FMI_set_process_delete_links(c, &SteelCollarPlate_process_delete_links);
    FMI_set_delete(c, &CollarPlateCallbacks::Delete);
    FMI_set_post_update(c, &SteelCollarPlate_post_update);
    FMI_set_ask_exps(c, &SteelCollarPlate_ask_exps);
    FMI_set_should_rollback_to_previous_state(c, &SteelCollarPlate_should_rollback);
    Ship::OlderFeatureSetAttributes(c);
    g_collarPlateRegisterPending = false;
}
