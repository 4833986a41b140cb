// What the grid builders' row lists own and how it goes with them.
#include "ship/no/ind/definition/ship_concept_rows.h"

#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

EXP_expression* SHIP_CopyRowExpression(const EXP_expression* expression, PART_part* part) {
    if (!expression) return nullptr;
    const tag_t owner = part ? OM_ask_object_tag(part) : NULL_TAG;
    return EXP_create_sys_exp_with_units_all_errors(owner, EXP_ask_rhs(expression),
                                                    UNIT_ask_default_unit_obj_for_measure(EXP_ask_unit_type(expression)));
}

void SHIP_DeleteRowExpression(EXP_expression* expression, const OM::Object* except) {
    if (!expression) return;
    const tag_t tag = OM_ask_object_tag(expression);
    if (TAG_ask_pointer_of_tag(tag) != expression) return;
    for (OM::Object* holder : EXP_ask_holders(expression))
        if (holder != except) return;
    try {
        EXP_delete_exp(expression);
    } catch (Error::Exception& e) {
        // Named by another expression: it stays with the formula that uses it.
        e.Acknowledge();
    }
}

void SHIP_DeleteRowList(UICOMPJA_list* list) {
    if (!list) return;
    for (tag_t row : list->GetItems())
        if (OM::Object* o = row ? TAG_ask_pointer_of_tag(row) : nullptr) OM_delete_object(o);
    if (TAG_ask_pointer_of_tag(OM_ask_object_tag(list)) == list) OM_delete_object(list);
}

}  // namespace Ship
}  // namespace Vemo
