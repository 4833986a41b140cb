// The stiffener limit sub-builder.
#include "ship/no/ind/ShipJA_StiffenerLimitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"

#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Sets up, checks, copies and tears down the builder for one limit of a stiffener. The chosen
// method decides which fields count: the value expression for a value limit, the limit object for
// the other methods, and also the clearance for a square cut. InitCreate makes both expressions up
// front, so a later change of method finds its field ready, and implement_destroy deals with both
// whatever the method is.
const int kMissingLimitGeometry = 3686216;

EXP_expression* NewLength(PART_part* part) {
    return EXP_create_sys_exp_with_units_all_errors(part ? OM_ask_object_tag(part) : NULL_TAG, "0",
                                                    UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
}

}  // namespace

void StiffenerLimitBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetLimitValue(NewLength(owner));
    SetSquareCutClearance(NewLength(owner));
    OM::SetReferencedSubObject(this, m_limitGeometryAttId, SELECT_create_object());
    SetLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_Value);
}

char* StiffenerLimitBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.StiffenerLimitBuilder");
}

int StiffenerLimitBuilder::validate_nothrow() {
    // A missing selection object counts the same as one that holds no object. A value limit passes
    // without any look at its expression.
    if (GetLimitMethod() != JA_STIFFENER_LIMIT_BUILDER_LimitType_Value &&
        (!m_limitGeometry || m_limitGeometry->GetValue() == NULL_TAG))
        return kMissingLimitGeometry;
    return 0;
}

void StiffenerLimitBuilder::CloneToWorkOcc(StiffenerLimitBuilder** target) const {
    if (!target) return;
    if (!*target) *target = StiffenerLimitBuilderFactory::Create(CONTEXT_ask_work_part());
    StiffenerLimitBuilder* to = *target;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    to->SetLimitMethod(GetLimitMethod());
    if (GetLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) {
        // CopyExpression may replace the pointer it is handed. The setter runs only when it did,
        // so an expression updated in place stays in its field.
        EXP_expression* value = to->m_limitValue;
        cpd->CopyExpression(m_limitValue, value);
        if (value != to->m_limitValue) to->SetLimitValue(value);
        return;
    }
    tag_t object = m_limitGeometry ? m_limitGeometry->GetValue() : NULL_TAG;
    PART_part* work = CONTEXT_ask_work_part();
    // Mapping is needed only in collaborative mode and for an object outside the work part. A null
    // object skips it and clears the target's selection.
    if (object && cpd->IsCollaborativeModeActive() && PART_ask_part_of_object(object) != work)
        object = cpd->MapObjectIntoElement(object);
    if (to->m_limitGeometry) to->m_limitGeometry->SetValue(object);
    if (GetLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut) {
        EXP_expression* clearance = to->m_squareCutClearance;
        cpd->CopyExpression(m_squareCutClearance, clearance);
        if (clearance != to->m_squareCutClearance) to->SetSquareCutClearance(clearance);
    }
}

// The builder's expressions go with it unless something else took them.
void StiffenerLimitBuilder::implement_destroy() {
    for (EXP_expression* e : {m_limitValue, m_squareCutClearance}) {
        if (!e) continue;
        bool held = false;
        // The builder's own hold on the expression does not count, so the top object of each
        // holder is compared with this builder. One holder elsewhere is enough to keep the
        // expression.
        for (OM::Object* holder : OM::OM_ask_holders(OM_ask_object_tag(e)))
            held = held || OM::OM_ask_top_object(holder) != this;
        if (!held) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    }
}

}  // namespace ShipJA
}  // namespace Vemo
