// Older rule-language plate preparations converted into the feature: the
// rule instance's two factors become its expressions, and the converted
// feature keeps algorithm version 0 (developed only by the sheet-metal
// method, never re-placed).
#include <string>

#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// An expression found under ruleName is returned as it is, keeping its own name; newName is given
// only to one made here. The made value of 1.0 is neutral: with both factors at 1, NeedsToBeScaled
// is false.
EXP_expression* PlatePrepFactorOrOne(const std::string& instance, const char* ruleName, const char* newName) {
    if (EXP_expression* found = SHIPZR_ask_zr_expression(instance.c_str(), ruleName)) return found;
    PART_part* work = CONTEXT_ask_work_part();
    EXP_expression* made =
        EXP_create_sys_exp_with_units_all_errors(work ? OM_ask_object_tag(work) : NULL_TAG, "1.0", nullptr);
    PlatePrep::NameFactor(made, newName);
    return made;
}

}  // namespace

void PlatePreparation::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    // Null parameters fail here too, and the test comes before the record is touched.
    if (!oldParms || !OM::IsSubClass(oldParms->GetClassId(), ZR_feature_parmsClassId))
        ERROR_raisef(PlatePrep::kPrepSource, __LINE__, PlatePrep::kPrepNotConvertible, "Can't convert from type %s",
                     oldParms ? OM::OM_ask_class_name(oldParms->GetClassId()) : "(none)");
    FREC_replace_parms(record, this);
    // Both tolerances are taken from the settings in force at conversion, not from oldParms.
    SetDistanceTolerance(TOLER_ask_distance_tol());
    SetAngleTolerance(MODL_ask_angle_tolerance());
    ConvertZrParms(record);
    // A record that already has body references keeps them; the call is made only when there are
    // none.
    if (!FREC_ask_body_refs(record).size()) CM_create_frec_mbf(record, 0, nullptr, false);
    SHIP_UTILS_detach_brefs_of_feature_tree(record, -1, false);
}

void PlatePreparation::ConvertZrParms(FEATURE_RECORD* record) {
    // FlattenPlateUsingSheetMetal combines this number with 4 when not forced: 0 | 4 = 4 leaves
    // bit 2 clear, so PlaceFlatBody is skipped. Forced, the flags are 0, and marking curves raise
    // an error.
    SetAlgorithmVersion(0);
    char* name = record ? SHIPZR_get_object_rule_name(OM_ask_object_tag(record)) : nullptr;
    // Copied before the name is freed, since both lookups below still need it; a null name must
    // not reach std::string.
    const std::string instance = name ? name : "";
    SM_free(name);
    SetLengthFactor(PlatePrepFactorOrOne(instance, "LengthFactor", "lengthfactor"));
    SetWidthFactor(PlatePrepFactorOrOne(instance, "WidthFactor", "widthfactor"));
}

}  // namespace Ship
}  // namespace Vemo
