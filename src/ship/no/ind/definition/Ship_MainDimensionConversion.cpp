// Main dimensions from the earlier rule-language feature: the extents come
// from the rule's values, the planes, axes, coordinate system and positions
// from the objects its knowledge links hold, which the native feature takes
// over with their tags, so that features standing on them keep their parents.
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/ship_concept_rule_values.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Turns a main-dimension instance of the rule language into the native feature. ConvertZR reads
// the extents as numbers, matches the visited objects to rule names, stores their tags and
// expressions in this object, and then hands the parameters to the record. After that it swaps the
// record's slaves: planes that were taken over are attached, the remaining old ones released and
// logged for deletion. implement_convert_parms is the outer step, which takes over the rule data
// and then commits a builder on the same record.
const char kMainDimensionConversionSource[] = "src/ship/no/ind/Ship_MainDimensionConversion";
const char kPlanesPath[] = "Root:MainDimension:Main_Planes:";

const char* const kLimitNames[] = {"X_MIN", "X_MAX", "Y_MIN", "Y_MAX", "Z_MIN", "Z_MAX"};

// The value passes through text with six decimals, so 0.1234567 becomes 0.123457. The expression
// is created in the work part with the default length unit.
EXP_expression* lengthExpression(double value) {
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(CONTEXT_ask_work_part()),
                                                    FormatC("%f", value).c_str(), length);
}

// The number a rule of the instance holds; its reader's code is raised when
// the rule has none, so that no extent is made up.
double ruleNumber(const std::string& chain, const char* rule) {
    double value = 0;
    ConceptReadRule(chain, rule, [&](TEXT_s* t) { return SHIPZR_ask_zr_double(t, &value); });
    return value;
}

// Visit callback; client must point to the vector of tags that ConvertZR passes in.
void collectVisitedObject(tag_t object, void* client) { static_cast<std::vector<tag_t>*>(client)->push_back(object); }

}  // namespace

// Returns 0 on success, 1 when the record or instance is null, and otherwise the code
// ConceptConversionFailed gives for the caught exception.
int MainDimensions::ConvertZR(FEATURE_RECORD* record, IM::Instance* instance) {
    if (!record || !instance) return 1;
    try {
        tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
        UString gridId;
        // A grid id already on the work part is kept; only a missing one is filled from the
        // customer default, or with an empty text when that is unset.
        if (!SHIP_UTILS_GetAttributeValue(work, "SA_COMPONENT_GRID_ID", &gridId)) {
            char* text = PMAN_ask_string("PMAN_Ship_Concept_Export_Frame_Grid_ID");
            SHIP_UTILS_SetAttributeValue(work, "SA_COMPONENT_GRID_ID", UString(text ? text : ""));
            SM_free(text);
        }

        // The record's full rule name is preferred; the name chain of the instance serves when
        // there is none.
        const char* full = SHIPZR_get_object_full_rule_name(record->ask_tag());
        std::string chain = full ? full : instance->AskNameChain();
        SetXMin(lengthExpression(ruleNumber(chain, "shipXmin")));
        SetXMax(lengthExpression(ruleNumber(chain, "shipXmax")));
        // Only the positive half breadth is read, since the ship is taken as symmetric: the Y_MIN
        // plane is placed at minus this value.
        SetYMax(lengthExpression(ruleNumber(chain, "shipYmax")));
        SetZMin(lengthExpression(ruleNumber(chain, "shipZmin")));
        SetZMax(lengthExpression(ruleNumber(chain, "shipZmax")));

        // The objects are listed first: taking one over changes the links
        // the visit walks.
        std::vector<tag_t> objects;
        instance->VisitObjects(&collectVisitedObject, &objects);
        std::set<tag_t> taken;
        for (tag_t object : objects) {
            // Objects without a knowledge link cannot be matched to a rule and are passed over.
            KLINK* link = KLINK_ask_klink_of_object(object);
            if (!link) continue;
            UString name(KLINK_ask_name(link));
            // Builds the full rule path, for example
            // "Root:MainDimension:Main_Planes:MainPlane_x_min:".
            auto plane = [&](const char* rule) { return UString(std::string(kPlanesPath) + rule + ":"); };
            unsigned int tag = 0;
            for (int i = 0; i < 6; ++i) {
                static const char* const kRules[] = {"MainPlane_x_min", "MainPlane_x_max", "MainPlane_y_min",
                                                     "MainPlane_y_max", "MainPlane_z_min", "MainPlane_z_max"};
                // The order of kRules must agree with kLimitNames and with the boundary slots,
                // because the same i indexes all three.
                if (AskInstanceTagByRules(link, name, plane(kRules[i]), KLINK_KIND_DATUM_PLANE, &tag)) {
                    SetBoundaryPlaneFeature(i, tag);
                    taken.insert(tag);
                    tag_t entity = DATUM_ask_plane_of_feature(tag);
                    double o[3] = {0, 0, 0}, n[3];
                    if (entity) DPLANE_ask(entity, o, n);
                    const char* axis = i < 2 ? "X" : i < 4 ? "Y" : "Z";
                    // Limits come in pairs per axis, so i / 2 picks the coordinate: i = 3 is Y_MAX
                    // and reads o[1]. Without a plane entity the origin stays zero and the text is
                    // "0.0".
                    UString dimension = FormatC("%.1f", o[i / 2]);
                    for (tag_t t : {tag_t(tag), entity}) {
                        if (!t) continue;
                        SHIP_UTILS_SetAttributeValue(t, "GSDNAME", kLimitNames[i]);
                        SHIP_UTILS_SetAttributeValue(t, "GSDDIMENSION", dimension);
                        SHIP_UTILS_SetAttributeValue(t, "GSDDIR", axis);
                    }
                }
            }
            static const char* const kHelp[] = {"MainPlane_app", "MainPlane_fpp", "MainPlane_base", "MainPlane_cwl"};
            for (int i = 0; i < 4; ++i)
                if (AskInstanceTagByRules(link, name, plane(kHelp[i]), KLINK_KIND_DATUM_PLANE, &tag)) {
                    // Slots 0 to 3 are aft, forward, base and waterline. The fifth additional
                    // slot, midship, has no rule plane in this list.
                    SetAdditionalPlaneFeature(i, tag);
                    taken.insert(tag);
                }
            static const char* const kCsys[] = {"MainPlane_x", "MainPlane_y", "MainPlane_z"};
            for (int i = 0; i < 3; ++i)
                if (AskInstanceTagByRules(link, name, plane(kCsys[i]), KLINK_KIND_DATUM_PLANE, &tag)) {
                    SetCsysPlaneFeature(i, tag);
                    taken.insert(tag);
                }
            static const char* const kAxes[] = {"Main_xAxis", "Main_yAxis", "Main_zAxis"};
            for (int i = 0; i < 3; ++i)
                if (AskInstanceTagByRules(link, name, plane(kAxes[i]), KLINK_KIND_LINE, &tag)) SetCsysAxisFeature(i, tag);
            if (AskInstanceTagByRules(link, name, plane("Main_Origin"), KLINK_KIND_CSYS, &tag)) SetOriginFeature(tag);

            EXP_expression* e = nullptr;
            // A coordinate expression is taken over itself rather than copied by value, so it
            // stays the one that drives the position.
            if (AskExpressionByRules(link, "Root:MainDimension:cwlCoord:", &e)) SetWaterline(e);
            if (AskExpressionByRules(link, "Root:MainDimension:baseCoord:", &e)) SetBaseline(e);
            if (AskExpressionByRules(link, "Root:MainDimension:fppCoord:", &e)) SetForwardPerpendicular(e);
            if (AskExpressionByRules(link, "Root:MainDimension:appCoord:", &e)) SetAftPerpendicular(e);
        }

        FREC_replace_parms(record, this);
        // Listed before the new slaves are attached, so the deletion loop at the end works through
        // the slaves the record already had.
        std::vector<FEATURE_RECORD*> oldSlaves = FREC_ask_slave_features(record);
        for (FEATURE_RECORD* slave : oldSlaves) RemoveZRSlaveFeature(slave);

        // Midship is computed as the middle between the perpendiculars: aft 0 and forward 120 give
        // 60. It is set only when both are known.
        if (m_aftPerpendicular && m_forwardPerpendicular)
            SetMidship(lengthExpression(
                (SHIP_UTILS_EvaluateExpressionRHS(m_aftPerpendicular) + SHIP_UTILS_EvaluateExpressionRHS(m_forwardPerpendicular)) /
                2));

        for (int i = 0; i < 3; ++i)
            if (tag_t axis = GetCsysAxisFeature(i)) CM_associate_curve_with_feature(axis, record);
        if (m_originFeature) CM_associate_curve_with_feature(m_originFeature, record);
        // The last index is left out because it is the midship plane, which is not looked up
        // above; CreateGeometries places it from the midship expression.
        for (int i = 0; i < kPlaneCount - 1; ++i)
            if (FEATURE_RECORD* plane = ConceptRecordOfTag(GetPlane(i))) FREC_add_slave_feature(record, plane, false);

        // The rule feature's own slaves go; a plane taken over above stays.
        for (FEATURE_RECORD* slave : oldSlaves) {
            // Deleting a plane in this set would take away the parent of features standing on it.
            // The others are released from the record first and then logged for deletion.
            if (taken.count(slave->ask_tag())) continue;
            FREC_release_slave_feature(record, slave);
            UPDATE_log_object_to_delete(slave->ask_tag());
        }
    } catch (Error::Exception& e) {
        return ConceptConversionFailed(record, e, kMainDimensionConversionSource, __LINE__);
    }
    return 0;
}

// The rule data must be in place before the builder is created on the record, since the commit
// works on what the record then holds.
void MainDimensions::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    TakeOverRuleData(oldParms, record);
    auto* builder = ShipJA::MainDimensionsBuilderFactory::Create(record->GetPart(), record);
    CommitConversionBuilder(builder);
}

}  // namespace Ship
}  // namespace Vemo
