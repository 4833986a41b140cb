// The feature-method callbacks of the custom bracket: on every update its
// measure follows the two planes and its extrusion the frame they give
// (its trim turned to keep the bracket's side); afterwards its body carries
// the plate type and the thickness.
#include "ship/no/ind/endcuts/Ship_Bracket_method.h"

#include <string>

#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/body_feature_builders.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"
#include "vemo/sweep_extruded.h"

using namespace Vemo;
using Vemo::Ship::Bracket;
using Vemo::Ship::OlderFeatureRecordOf;

namespace {

const char kBracketMethodSource[] = "src/ship/no/ind/Ship_Bracket_method";
const char kBracketName[] = "Bracket";
using BracketCallbacks = Ship::OlderFeatureCallbacks<Bracket, kBracketName, kBracketMethodSource>;

// Set until the callbacks are registered.
bool g_bracketRegisterPending = true;

Bracket* bracketParmsOf(FEATURE_RECORD* record) { return BracketCallbacks::ParmsOf(record); }

int Bracket_create_body(FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    Bracket* p = bracketParmsOf(record);
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude());
    // Planes that are gone leave every slave as it is.
    if (!p->IsPlacementValid() || !extrude) return 0;
    if (p->GetSlaveMeasure())
        MEASURE_edit_angle_feature(p->GetSlaveMeasure(), p->GetPlacementPlane(), p->GetReferencePlane());
    if (SWEEP_is_an_extruded_frec(extrude)) {
        // A converted bracket keeps the rule language's extrusion: its
        // profile's section takes the moved sketch, its direction the unit z.
        const Math::Vector3 z = p->TranslateSketch(SHIP_UTILS_get_section_builder_of_profile(SWEEP_ask_profile(extrude)));
        const double d[3] = {z.x, z.y, z.z};
        Ship::OlderFeatureSetSweepDirection(extrude, d);
    } else {
        EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude);
        if (!parms) return 0;
        const Math::Vector3 z = p->TranslateSketch(EXTRUDE_ask_section(parms));
        const double d[3] = {z.x, z.y, z.z};
        Ship::OlderFeatureSetExtrudeDirection(extrude, d);
    }
    FREC_mark_out_of_date(extrude);
    p->UpdateTrimDirection(nullptr);
    return 0;
}

int Bracket_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    Bracket* p = bracketParmsOf(record);
    for (tag_t t : {p->GetPlacementPlane(), p->GetReferencePlane(), p->GetHeelPoint(), p->GetCoordSystem()})
        SHIP_add_tag_parents_to_set(t, parents, record, mode);
    return 0;
}

int Bracket_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    Bracket* p = bracketParmsOf(record);
    return Ship::OlderFeatureAskExps({{p->GetThickness(), "Thickness"}, {p->GetHeelOffset(), "Offset"}}, exps, names,
                                     count);
}

// The body is a plate of the bracket's thickness for the parts list.
int Bracket_post_update(FEATURE_RECORD* record) {
    Bracket* p = bracketParmsOf(record);
    if (!p->GetSlaveExtrude()) return 0;
    const tag_t body = p->AskOwningBody();
    if (!body) return 0;
    const double thickness = p->GetThickness() ? EXP_ask_value_of_exp(p->GetThickness()) : 0.0;
    SHIP_UTILS_Set_Attr_Value_No_Update(body, "VUZ_TYPE",
                                        Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_Sheet").c_str());
    SHIP_UTILS_Set_Attr_Value_No_Update(body, "VUZ_SIZE", FormatC("%f", thickness).c_str());
    return 0;
}

}  // namespace

void Bracket_init_method() {
    if (!g_bracketRegisterPending) return;
    const int c = Ship::BracketClassId;
    FMI_set_create_body(c, &Bracket_create_body);
    FMI_set_ask_rm_children(c, &SHIP_FEATURE_ask_rm_children_empty);
    FMI_set_ask_parents(c, &Bracket_ask_parents);
    FMI_set_ask_name(c, &BracketCallbacks::AskName);
    FMI_set_process_delete_links(c, &BracketCallbacks::ProcessDeleteLinks);
    FMI_set_delete(c, &BracketCallbacks::Delete);
    FMI_set_post_update(c, &Bracket_post_update);
    FMI_set_ask_exps(c, &Bracket_ask_exps);
    Ship::OlderFeatureSetAttributes(c);
    g_bracketRegisterPending = false;
}
