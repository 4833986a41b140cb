// The taper and sketch block of the older end cut's builder.
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

EXP_expression* zeroIn(tag_t part, int measure) {
    return EXP_create_sys_exp_with_units_all_errors(part, "0", UNIT_ask_default_unit_obj_for_measure(measure));
}

void deleteExpression(EXP_expression* e) {
    // An expression a committed end cut (or anything else) holds is the
    // feature's now: the builder lets go of it without deleting it.
    if (!OM::OM_ask_holders(OM_ask_object_tag(e)).empty()) return;
    // A formula that names it keeps it as a plain expression.
    try {
        EXP_delete_exp(e);
    } catch (Error::Exception& caught) {
        caught.Acknowledge();
    }
}

}  // namespace

char* EndCutBlockBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

void EndCutBlockBuilder::InitCreate(PART_part* part, EXP_expression* angle, EXP_expression* offset) {
    init_base_builder(part ? part : CONTEXT_ask_work_part());
    const tag_t owning = ask_owning_part_tag();
    OM::SetReferencedObject(this, m_sketchBlockAttId, SketchExpressionModifierBuilderFactory::Create(ask_owning_part()));
    OM::SetReferencedObject(this, m_angleAttId, angle ? angle : zeroIn(owning, Exp::UNIT_ANGLE));
    OM::SetReferencedObject(this, m_offsetAttId, offset ? offset : zeroIn(owning, Exp::UNIT_LENGTH));
}

void EndCutBlockBuilder::implement_destroy() {
    EXP_expression* offset = m_offset;
    EXP_expression* angle = m_angle;
    SketchExpressionModifierBuilder* block = m_sketchBlock;
    OM::SetReferencedObject(this, m_offsetAttId, static_cast<OM::Object*>(nullptr));
    OM::SetReferencedObject(this, m_angleAttId, static_cast<OM::Object*>(nullptr));
    OM::SetReferencedObject(this, m_sketchBlockAttId, static_cast<OM::Object*>(nullptr));
    if (offset) deleteExpression(offset);
    if (angle) deleteExpression(angle);
    if (block) JAX_destroy_builder(block);
}

int EndCutBlockBuilder::GetTaperType() const { return m_taperType; }

void EndCutBlockBuilder::SetTaperType(int taperType) {
    if (taperType < 0 || taperType > 2)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "No taper type %d: Trim 0, Extend 1, TrimAndExtend 2.",
                     taperType);
    OM::OM_set_int(this, m_taperTypeAttId, taperType);
}

}  // namespace ShipJA
}  // namespace Vemo
