// One row of the bulkheads builder: the bulkhead's name, its reference frame
// and the offset from it. A new row starts with the automatic name of its
// kind and the first frame of the kind's frames.
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_concept_rows.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

void BulkHeadListItemBuilder::InitCreate(PART_part* part, int type, bool isNew) {
    PART_part* owner = part ? part : CONTEXT_ask_work_part();
    init_base_builder(owner);
    if (isNew) {
        SetFrameOffset(EXP_create_sys_exp_with_units_all_errors(owner ? OM_ask_object_tag(owner) : NULL_TAG, "0.0",
                                                               UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
        char* name = PMAN_ask_string(type == 0 ? "PMAN_Ship_Concept_Transverse_Bulkheads_Automatic_Name"
                                               : "PMAN_Ship_Concept_Longitudinal_Bulkheads_Automatic_Name");
        TEXT_p_t text = UString(name ? name : "").copy();
        SetBulkHeadName(text);
        TEXT_free(text);
        SM_free(name);
        std::vector<UString> frames;
        if (Ship::ConceptParms::GetFeatureFrameIdentifiers(Ship::Bulkheads::FramesConceptNameOfType(type), frames) == 0 &&
            !frames.empty()) {
            TEXT_p_t frame = frames[0].copy();
            SetFrameName(frame);
            TEXT_free(frame);
        }
    }
    SetBulkheadsType(type);
}

// The row's offset goes with it, unless the feature it was loaded from still
// holds it.
void BulkHeadListItemBuilder::implement_destroy() { Ship::SHIP_DeleteRowExpression(GetFrameOffset(), this); }

char* BulkHeadListItemBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.BulkHeadListItemBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
