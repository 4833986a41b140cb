// The feature-method callbacks of the older profile cutout: on every update
// its slave profile takes a new guide curve of the profile body, the library
// section the body's size names, the side that section goes on and the
// face it stands on; the slave booleans then subtract the profile's sweep
// from the pierced plates. Every callback answers what it raises as a code.
#include "ship/no/ind/endcuts/Ship_ProfileCutout_method.h"

#include <string>

#include "ship/no/ind/Ship_ProfileCutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/endcuts/ship_profile_cutout_faces.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Vemo::Ship::OlderFeatureGuard;
using Vemo::Ship::OlderFeatureRecordOf;
using Vemo::Ship::Profile;
using Vemo::Ship::ProfileCutout;

namespace {

const char kProfileCutoutMethodSource[] = "src/ship/no/ind/Ship_ProfileCutout_method";
// The profile body names no section of the libraries.
const int kNoLibrarySketch = 3685059;

// Set until the callbacks are registered.
bool g_profileCutoutRegisterPending = true;

ProfileCutout* profileCutoutParmsOf(FEATURE_RECORD* record) { return static_cast<ProfileCutout*>(record->GetParms()); }

// The face a profile's section stands on, as its select-face collector's
// one rule.
void selectFace(Profile* profile, tag_t face) {
    SC_collector* collector = profile->GetSelectFace();
    if (!collector) return;
    const tag_t tag = OM_ask_object_tag(collector);
    SC_collector_reset(tag);
    if (face) SC_add_faces_rule(tag, {face});
}

// The parameter and size naming the profile body's section: the kernel
// attribute both fields of which the stiffener wrote, else the host
// attributes (a missing one empty); false when the body has none of them.
bool sectionName(tag_t body, std::string* parameter, std::string* size) {
    const tag_t kernel = body ? SOLID_ask_kernel_body(body) : NULL_TAG;
    char* first = kernel ? SHIP_UTILS_get_qg_attr_value(kernel, "RAREVIRE/VUZ_SIZE", 0) : nullptr;
    char* second = kernel ? SHIP_UTILS_get_qg_attr_value(kernel, "RAREVIRE/VUZ_SIZE", 1) : nullptr;
    const bool both = first && second;
    if (both) {
        *parameter = first;
        *size = second;
    }
    SM_free(first);
    SM_free(second);
    if (both) return true;
    UString p, s;
    const bool hasParameter = Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_PARAMETER", &p);
    const bool hasSize = Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_SIZE", &s);
    *parameter = p.str();
    *size = s.str();
    return hasParameter || hasSize;
}

int ProfileCutout_create_body(FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    return OlderFeatureGuard(kProfileCutoutMethodSource, __LINE__, true, [&] {
        ProfileCutout* c = profileCutoutParmsOf(record);
        FEATURE_RECORD* slave = OlderFeatureRecordOf(c->GetSlaveExtrude());
        if (!slave) return;
        auto* profile = static_cast<Profile*>(slave->GetParms());
        // Without a boolean the sweep is kept apart from the plates.
        if (FEATURE_RECORD* extrude = OlderFeatureRecordOf(profile->GetSlaveExtrude()))
            FREC_set_slave_setting(extrude, 3, FREC_ask_slave_features(record).size() == 1);
        // The guide curve takes the geometry of a fresh one.
        const tag_t profileBody = c->GetProfileBody();
        const tag_t guide = profile->GetGuideSection() ? OM_ask_object_tag(profile->GetGuideSection()) : NULL_TAG;
        const std::vector<tag_t> curves = guide ? SC_section_ask_all_members(guide) : std::vector<tag_t>{};
        if (!curves.empty()) {
            unsigned fresh = NULL_TAG;
            c->CreateGuideCurve(&fresh);
            RM_replace_object_data(curves.front(), fresh);
            UPDATE_log_object_to_delete(fresh);
        }
        // The library section by the body's parameter, size and the cutout size.
        std::string parameter, size;
        if (!sectionName(profileBody, &parameter, &size))
            ERROR_raise(kProfileCutoutMethodSource, __LINE__, kNoLibrarySketch,
                        "Failed to find sketches in the current ship libraries. Load a different sketch library and "
                        "try again.");
        const std::string name = parameter + "_" + size + "_" + c->GetSize();
        const bool connected =
            Ship::ShipProfile_AttributeFacesAreConnected(profileBody, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE");
        selectFace(profile, c->GetBaseLineFace());
        profile->SetFullLibString(name.c_str());
        const tag_t faces = profile->GetSelectFace() ? OM_ask_object_tag(profile->GetSelectFace()) : NULL_TAG;
        profile->SetGuideOffsetVector(c->ProfileIsFlipped(guide, faces));
        const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
        if (!profile->GetAngleOfRotation())
            profile->SetAngleOfRotation(EXP_create_sys_exp_with_units_all_errors(
                work, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
        // A profile whose base line is not one smooth run stands on
        // its moulding face, turned a right angle.
        const char* angle = "0.0";
        if (!connected) {
            selectFace(profile, c->GetMoldLineFace());
            angle = "90.0";
        }
        EXP_edit_exp(work, profile->GetAngleOfRotation(), angle);
    });
}

int ProfileCutout_ask_rm_children(FEATURE_RECORD* record, OM::Set** children) {
    return OlderFeatureGuard(kProfileCutoutMethodSource, __LINE__, true,
                             [&] { SHIP_FEATURE_ask_rm_children_empty(record, children); });
}

int ProfileCutout_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    return OlderFeatureGuard(kProfileCutoutMethodSource, __LINE__, true, [&] {
        if (BREF* reference = profileCutoutParmsOf(record)->GetProfileBref())
            parents->Insert(OM_ask_object_tag(reference));
    });
}

int ProfileCutout_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    return OlderFeatureGuard(kProfileCutoutMethodSource, __LINE__, true, [&] {
        if (record && name) *name = TEXT_create("ProfileCutout");
    });
}

// The slave profile and booleans go with the cutout through its delete; no
// construction of the profile is left to clean up here.
int ProfileCutout_process_delete_links(FEATURE_RECORD*, bool, OM::Set*) { return 0; }

int ProfileCutout_delete(FEATURE_RECORD* record) {
    return Ship::OlderFeatureDelete(record, kProfileCutoutMethodSource);
}

int ProfileCutout_ask_exps(FEATURE_RECORD*, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    if (exps) *exps = nullptr;
    if (names) *names = nullptr;
    if (count) *count = 0;
    return 0;
}

bool ProfileCutout_should_rollback(FEATURE_RECORD*) { return true; }

}  // namespace

void ProfileCutout_init_method() {
    if (!g_profileCutoutRegisterPending) return;
    const int c = Ship::ProfileCutoutClassId;
    FMI_set_create_body(c, &ProfileCutout_create_body);
    FMI_set_ask_rm_children(c, &ProfileCutout_ask_rm_children);
    FMI_set_ask_parents(c, &ProfileCutout_ask_parents);
    FMI_set_ask_name(c, &ProfileCutout_ask_name);
    FMI_set_process_delete_links(c, &ProfileCutout_process_delete_links);
    FMI_set_delete(c, &ProfileCutout_delete);
    FMI_set_ask_exps(c, &ProfileCutout_ask_exps);
    FMI_set_should_rollback_to_previous_state(c, &ProfileCutout_should_rollback);
    Ship::OlderFeatureSetAttributes(c);
    g_profileCutoutRegisterPending = false;
}
